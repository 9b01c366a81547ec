#include "driver/strata/ui/job_escapes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/common/job/job_info.h"
#include "driver/core/cap_ini.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/base/little_endian.h"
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

DWORD WINAPI StrataOverlayEscapeInput(const void* dib, DWORD size, BYTE* out, DWORD outSize) {
  const auto* d = static_cast<const BYTE*>(dib);
  if (!d || size < 40) return 0;
  const uint32_t headerSize = ze::LoadLe<uint32_t>(d);
  const int32_t width = ze::LoadLe<int32_t>(d + 4), height = ze::LoadLe<int32_t>(d + 8);
  const uint16_t bits = ze::LoadLe<uint16_t>(d + 14);
  const uint32_t compression = ze::LoadLe<uint32_t>(d + 16), used = ze::LoadLe<uint32_t>(d + 32);
  if (headerSize < 40 || headerSize > size || width <= 0 || bits == 0 || bits > 32) return 0;
  // The graphics module reads the whole table of a palette format, and
  // none above 8 bits, whatever the header says it holds: the escape is
  // laid out so, from the table and the rows where the resource has them.
  const uint64_t full = bits <= 8 ? uint64_t{1} << bits : 0;
  uint64_t held = used;
  if (bits <= 8 && (held == 0 || held > full)) held = full;
  if (bits > 8 && compression == kBitfields) held += 3;
  const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
  const uint64_t rows = rowBytes * uint64_t(height < 0 ? -int64_t(height) : int64_t(height));
  const uint64_t bitsAt = uint64_t{headerSize} + held * 4;
  if (bitsAt + rows > size) return 0;  // a resource shorter than its own rows is not sent
  const uint64_t length = 40 + full * 4 + rows;
  if (length > 0x7FFFFFFF) return 0;
  if (!out || outSize < length) return static_cast<DWORD>(length);
  std::memcpy(out, d, 40);
  ze::StoreLe<uint32_t>(out, 40);
  if (bits <= 8) ze::StoreLe<uint32_t>(out + 32, 0);  // the table is whole now
  BYTE* table = out + 40;
  std::memset(table, 0, static_cast<size_t>(full * 4));
  std::memcpy(table, d + headerSize, static_cast<size_t>(std::min(held, full) * 4));
  std::memcpy(table + full * 4, d + bitsAt, static_cast<size_t>(rows));
  return static_cast<DWORD>(length);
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
  const std::string printerName = ze::Utf16ToCodePage(CP_ACP, info->pPrinterName).substr(0, 511);
  const std::string capPath = ze::Utf16ToCodePage(CP_ACP, cap).substr(0, 259);
  WCHAR app[64] = {};
  const size_t appChars = dm->appName.copy(app, 64);
  const std::string appAnsi = ze::Utf16ToCodePage(CP_ACP, std::u16string_view(app, appChars)).substr(0, 511);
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
  const DWORD size = SizeofResource(dialogs, found);
  std::vector<BYTE> input(StrataOverlayEscapeInput(dib, size, nullptr, 0));
  if (input.empty() || StrataOverlayEscapeInput(dib, size, input.data(), static_cast<DWORD>(input.size())) != input.size())
    return 0;
  return Escape(dc, 11050, input.data(), input.size());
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
