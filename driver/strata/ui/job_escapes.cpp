#include "driver/strata/ui/job_escapes.h"

#include <cstring>
#include <string>
#include <vector>

#include "driver/common/job/job_info.h"
#include "driver/core/cap_ini.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/files/paths.h"
#include "platform/module/resource.h"
#include "platform/spooler/printer_dc.h"
#include "platform/strings/wide.h"
#include "platform/system/user.h"
#include "platform/system/version.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/raster_dc.h"

namespace {

constexpr UINT kOverlayBitmap = 420;
constexpr UINT kOverlayX = 11500, kOverlayY = 11501, kKeyCommand = 11502;
constexpr UINT kRawWatermarkText = 11702, kRawWatermarkCaption = 3801;
constexpr DWORD kBitfields = 3;

int Escape(HDC dc, int code, const void* data, size_t size, void* out = nullptr, int outSize = 0) {
  return ExtEscape(dc, code, static_cast<int>(size), static_cast<LPCSTR>(data), outSize, static_cast<LPSTR>(out));
}

std::u16string String(HMODULE module, UINT id, int capacity) {
  std::vector<WCHAR> buffer(static_cast<size_t>(capacity) + 1, 0);
  if (StrataLoadResString(module, id, buffer.data(), capacity + 1) <= 0) return {};
  return std::u16string(buffer.data());
}

// The string or dialog module of the model, released when it goes.
class ResourceModule {
 public:
  ResourceModule(LPCWSTR model, bool dialogs) : m_(LoadStrataResourceModules(model, dialogs)) {}
  ~ResourceModule() { FreeStrataResourceModules(m_); }
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;
  HMODULE strings() const { return m_.strings; }
  HMODULE dialogs() const { return m_.dialogs; }

 private:
  StrataResourceModules m_;
};

}  // namespace

DWORD WINAPI StrataOverlayInputLength(const void* dib, DWORD size) {
  BITMAPINFOHEADER h;
  if (!dib || size < sizeof h) return 0;
  std::memcpy(&h, dib, sizeof h);
  if (h.biSize < sizeof h || h.biWidth <= 0 || h.biBitCount == 0 || h.biBitCount > 32) return 0;
  // The table the rows follow: as many entries as the header says it
  // holds, the whole table of a palette format when it says 0.
  uint64_t entries = h.biClrUsed;
  if (h.biBitCount <= 8) {
    const uint64_t full = uint64_t{1} << h.biBitCount;
    if (entries == 0 || entries > full) entries = full;
  } else if (h.biCompression == kBitfields) {
    entries += 3;
  }
  const uint64_t rowBytes = (uint64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  const uint64_t total = uint64_t{h.biSize} + entries * 4 + rowBytes * uint64_t(height);
  return total > size ? size : static_cast<DWORD>(total);
}

LONG WINAPI StrataKeyCommandFlag(LPCWSTR text) {
  return text && std::u16string_view(text) == u"KeyCommandEnable" ? 1 : 0;
}

void WINAPI SendOsVersionEscape(HDC dc) {
  OSVERSIONINFOA os{};
  os.dwOSVersionInfoSize = sizeof os;
  GetVersionExA(&os);
  DWORD answer = 0;
  Escape(dc, 10200, &os, sizeof os, &answer, sizeof answer);
}

void WINAPI SendJobInfoCommand(HANDLE printer, HDC dc, const PRINTER_INFO_2W* info, const StrataDevmode* dm, DWORD jobId) {
  if (!info || !dm) return;
  WCHAR user[256] = {};
  DWORD userChars = 256;
  if (GetUserNameW(user, &userChars) && ClassifyTestAccount(user) == 1) return;
  WCHAR module[MAX_PATH] = {}, cap[MAX_PATH] = {};
  GetJobInfoDllPath(printer, info->pDriverName, module, MAX_PATH);
  if (!*module) return;
  FindDriverCapFile(printer, cap, MAX_PATH);
  const std::string printerName = ToAnsi(info->pPrinterName ? info->pPrinterName : u"", 511);
  const std::string capPath = ToAnsi(cap, 259);
  WCHAR app[64] = {};
  const size_t appChars = dm->appName.copy(app, 64);
  const std::string appAnsi = ToAnsi(std::u16string_view(app, appChars), 511);
  const LONG pages = dm->pagesPerSheet.get();
  std::vector<BYTE> command;
  bool ok;
  if (!appAnsi.empty()) {
    const JobInfoRequestWithApp r{printerName.c_str(), capPath.c_str(), static_cast<LONG>(jobId), pages,
                                  appAnsi.c_str(), 0};
    ok = CallJobInfoCmd(module, 2, &r, 1, command);
  } else {
    const JobInfoRequest r{printerName.c_str(), capPath.c_str(), static_cast<LONG>(jobId), pages, 0};
    ok = CallJobInfoCmd(module, 0, &r, 1, command);
  }
  // The size the module answered goes as the input length; the one zero
  // byte allocated beyond it stays out.
  if (!ok || command.empty() || command.size() > kJobInfoCommandCap) return;
  Escape(dc, 11060, command.data(), command.size());
}

int WINAPI SendPermanentOverlay(HDC dc, LPCWSTR model) {
  ResourceModule m(model, true);
  HMODULE dialogs = m.dialogs();
  if (!dialogs) return 0;
  HRSRC found = FindResourceW(dialogs, MAKEINTRESOURCEW(kOverlayBitmap), RT_BITMAP);
  if (!found) return 0;
  const void* dib = LockResource(LoadResource(dialogs, found));
  const DWORD length = StrataOverlayInputLength(dib, SizeofResource(dialogs, found));
  if (!length) return 0;
  return Escape(dc, 11050, dib, length);
}

int WINAPI SendOverlayParams(HDC dc, LPCWSTR model) {
  ResourceModule m(model, false);
  if (!m.strings()) return 0;
  const std::u16string x = String(m.strings(), kOverlayX, 15), y = String(m.strings(), kOverlayY, 15);
  const int32_t params[2] = {static_cast<int32_t>(ParseIntW(x.c_str())), static_cast<int32_t>(ParseIntW(y.c_str()))};
  return Escape(dc, 11051, params, sizeof params);
}

int WINAPI SendKeyCommandFlag(HDC dc, LPCWSTR model) {
  ResourceModule m(model, false);
  if (!m.strings()) return 0;
  const int32_t flag = StrataKeyCommandFlag(String(m.strings(), kKeyCommand, 63).c_str());
  return Escape(dc, 11052, &flag, sizeof flag);
}

void WINAPI WarnRawJobWatermark(HANDLE, LPCWSTR model) {
  ResourceModule m(model, false);
  if (!m.strings()) return;
  const std::u16string text = String(m.strings(), kRawWatermarkText, 519);
  const std::u16string caption = String(m.strings(), kRawWatermarkCaption, 63);
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}
