/*
 * Turns the colour settings of a job into tables and sends them to a device context through
 * private escapes. DownloadColorTables drives the work: it binds the entry points of one or two
 * loaded modules, works out the resolution and adjustment values, and walks a fixed table of
 * transforms, each built, copied, sent and deleted in turn. One tone curve per pass follows, for
 * which colour jobs may first read the density sensor and question the user. The modules have to
 * stay loaded while their entry points are in use, and a failed setup ends the download quietly
 * instead of cancelling the job.
 */
#include "driver/strata/ui/colour_download.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/common/job/job_info.h"
#include "driver/core/cap_ini.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_dc.h"
#include "platform/strings/wide.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace {

constexpr UINT kMbRetryCancel = 0x5, kMbTopmost = 0x40000;
constexpr int kIdTryAgain = 10;
constexpr UINT kCaption = 3801;
// The module calls that fill these buffers are given no length, so the sizes are part of the
// interface and cannot shrink on this side alone.
constexpr size_t kDensityBytes = 512, kCurveBytes = 1024, kMonoCurveBytes = 256;

using CreateTransformFn = HGLOBAL (*)(const void* params, const void* adjust, DWORD unused, int32_t flag,
                                      const char* cachePath);
using CopyTransformFn = BOOL (*)(HGLOBAL transform, void* out, DWORD* size);
using DeleteTransformFn = BOOL (*)(HGLOBAL transform);
using CurvesFn = int32_t (*)(const void* request, const void* density, BYTE* out);
using MonoCurveFn = int32_t (*)(const void* request, BYTE* out);
using SensorFn = WORD (*)(LPCWSTR printer, BYTE* density, DWORD jobId);

// A module of this module's folder, named by a data-file item; freed when
// it goes.
class ItemModule {
 public:
  // The name comes from the data item, or from the fallback when the item cannot be read or is
  // empty. With both empty nothing is loaded and get() stays null, which is how an optional module
  // is expressed. Folder and name are joined without a separator, so the folder has to end in one.
  ItemModule(int item, LPCWSTR model, const char16_t* fallback) {
    WCHAR name[41] = {};
    if (!StrataReadDataItem(item, DriverModule(), model, name, 41) || !name[0]) lstrcpynW(name, fallback, 41);
    if (!name[0]) return;
    LPCWSTR folder = DriverModuleFolder();
    const std::u16string path = std::u16string(folder ? folder : u"") + name;
    module_ = LoadLibraryW(path.c_str());
  }
  // Pointers obtained through Entry lead into the module and become invalid here, so an ItemModule
  // has to outlive each call made through them.
  ~ItemModule() {
    if (module_) FreeLibrary(module_);
  }
  // A copy would hold the same handle and free it a second time for a single load.
  ItemModule(const ItemModule&) = delete;
  ItemModule& operator=(const ItemModule&) = delete;
  HMODULE get() const { return module_; }
  template <typename F>
  F Entry(const char* name) const {
    return ze::ProcAddress<F>(module_, name);
  }

 private:
  HMODULE module_ = nullptr;
};

struct TransformEntries {
  CreateTransformFn create = nullptr;
  CopyTransformFn copy = nullptr;
  DeleteTransformFn destroy = nullptr;
  // Succeeds only with the full set, because a transform that could be created but not copied or
  // deleted would be of no use and would leak.
  bool Bind(const ItemModule& m) {
    create = m.Entry<CreateTransformFn>("CreateColorTransformCCMCache");
    copy = m.Entry<CopyTransformFn>("CopyColorTransformHToM");
    destroy = m.Entry<DeleteTransformFn>("DeleteColorTransform");
    return create && copy && destroy;
  }
};

int Escape(HDC dc, int code, const void* data, size_t size, void* out = nullptr, int outSize = 0) {
  return ExtEscape(dc, code, static_cast<int>(size), static_cast<LPCSTR>(data), outSize, static_cast<LPSTR>(out));
}

// One table of a document: its module, escape, cache-name suffix and kind.
struct ColorTable {
  // Picks the entry points of the second module instead of the first.
  bool second;
  int escape;
  const char* suffix;
  int kind;
  // The row is skipped unless the job's flags ask for graphics black.
  bool graphicsBlackOnly;
};
// The position of a row carries meaning: odd rows belong to the second module, rows 6 to 11 are
// reached only when the cover needs tables of its own, and BlackModeOf tests for rows 0, 2, 6 and
// 8 by number. Each suffix is distinct, so no table overwrites the cache file of another.
// Reordering the rows means changing those tests too.
constexpr ColorTable kTables[12] = {
    {false, 11040, "0.BIN", 0, false}, {true, 11070, "6.BIN", 0, false}, {false, 11041, "1.BIN", 1, false},
    {true, 11071, "7.BIN", 1, false},  {false, 11047, "2.BIN", 1, true}, {true, 11072, "8.BIN", 1, true},
    {false, 11042, "3.BIN", 0, false}, {true, 11073, "9.BIN", 0, true},  {false, 11043, "4.BIN", 1, false},
    {true, 11074, "A.BIN", 1, false},  {false, 11048, ".BIN", 1, true},  {true, 11075, "B.BIN", 1, true},
};

LONG TonerSaving(LONG tonerSave) {
  switch (tonerSave) {
    case 2: return 15;
    case 3: return 35;
    case 4: return 50;
    default: return 0;
  }
}

// The job's resolution pair and its attribute word; a page longer than the
// model's resolution-change limit falls back to the default quality.
struct Resolution {
  LONG dpi;
  WORD attributes;
};
Resolution JobResolution(const StrataModelCaps* caps, const StrataDevmode& dm) {
  const LONG quality = dm.pub.dmPrintQuality.get();
  Resolution r{StrataResolveResolution(caps, quality),
               StrataGetResolutionFlags(caps, quality, dm.blackFinishBit.get(), dm.uiQuality.get())};
  const StrataModelRecord* record = StrataRecordOf(caps);
  // The fallback applies only when the resolution has attribute bits, bit 0 of fitPageFlags is
  // clear and the model has a record. Only the print quality is replaced; the black finish and the
  // UI quality still take part in the second lookup.
  if (r.attributes && !(dm.fitPageFlags.get() & 1) && record &&
      dm.pub.dmPaperLength.get() > record->limits.dpiChangePortrait.maxHeightMm.get()) {
    const SHORT fallback = StrataGetDefaultPrintQuality(caps);
    r = {StrataResolveResolution(caps, fallback),
         StrataGetResolutionFlags(caps, fallback, dm.blackFinishBit.get(), dm.uiQuality.get())};
  }
  return r;
}
// The order of the tests decides: bit 0x2 wins over bit 0x1, so attributes 0x3 give 600 x 600 and
// 0x1 alone gives 600 x 1200. A 300 dpi job with attributes 0 gives 300 x 300 with keep300 and 600
// x 600 without it.
void ResolutionPair(const Resolution& r, bool keep300, LONG* x, LONG* y) {
  if (keep300 && r.dpi == 300) *x = *y = 300;
  else if (r.attributes & 0x2) *x = *y = 600;
  else if (r.attributes & 0x1) *x = 600, *y = 1200;
  else *x = *y = 600;
}

// What the colour and monochrome curve blocks share: zero but for the
// resolution pair (300 dpi counts as 600), the depth and the toner saving.
template <typename Block>
void FillCurveBlock(Block& block, const Resolution& res, LONG depth, LONG tonerSaving) {
  // Clears the unused bytes as well, since the whole block is read by the module. Callers
  // therefore set their own fields, such as keepLastEntry, after this call and not before.
  std::memset(&block, 0, sizeof block);
  LONG x = 0, y = 0;
  ResolutionPair(res, false, &x, &y);
  block.xResolution.set(static_cast<WORD>(x));
  block.yResolution.set(static_cast<WORD>(y));
  block.depth.set(depth);
  block.tonerSaving.set(tonerSaving);
}

// Starts from a value that depends on the row, then lets two job-wide conditions raise it to 1;
// neither can lower it. Row 4 with colorMode 1 and no toner saving stays 0, while row 2 without
// the user switch is already 1.
LONG BlackModeOf(int index, const StrataDevmode& dm) {
  const bool user = dm.userColorSwitch.get() == 1;
  const WORD flags = dm.colorFlags.get();
  LONG mode = 0;
  // Bit 2 of the flags counts only with the user switch on: flags 0x4 give (4 >> 2) & 1 = 1, and 0
  // when the switch is off.
  if (index == 0 || index == 6) mode = user ? (flags >> 2) & 1 : 0;
  else if (index == 2 || index == 8) mode = !user || !(flags & 0x2) ? 1 : 0;
  if (dm.colorMode.get() != 1) mode = 1;
  const LONG process = dm.colorProcess.get();
  if ((process == 3 || (process == 0 && (flags & 1))) && dm.trueBlackTonerSave.get() == 0 && dm.tonerSave.get() != 0)
    mode = 1;
  return mode;
}

// The user colour data of a table: the first record for the first module's
// kind-0 tables, the second for all others; its length bounded by the
// record and the block.
void CopyUserColor(const StrataDevmode& dm, bool firstRecord, BYTE* out) {
  const BYTE* data = firstRecord ? dm.userColorData1 : dm.userColorData2;
  const LONG length = firstRecord ? dm.userColorData1Size.get() : dm.userColorData2Size.get();
  // A negative length copies nothing and 300 is cut to 228, the size of userColor in the parameter
  // block.
  const size_t n = static_cast<size_t>(std::clamp<LONG>(length, 0, 228));
  std::memcpy(out, data, n);
}

// Builds a table in its module, copies it into a block of ours, sends that
// and deletes the module's transform.
void SendTransform(HDC dc, const TransformEntries& e, const ColorTable& t, const ColorTransformParams& params,
                   const ColorAdjustBlock& adjust, const char* prefix) {
  std::string path;
  // The sum must leave room for the terminator: a prefix of 254 characters with "0.BIN" makes 259
  // and is used, one of 255 makes 260 and is not. Without a path the transform is still built,
  // just not cached.
  const bool cached = *prefix && std::strlen(prefix) + std::strlen(t.suffix) < kColorCachePrefixBytes;
  if (cached) path = std::string(prefix) + t.suffix;
  HGLOBAL transform = e.create(&params, &adjust, 3, 1, cached ? path.c_str() : nullptr);
  // A table that cannot be built is left out; the caller carries on with the next row.
  if (!transform) return;
  DWORD size = 0;
  // The first call, without a buffer, only asks for the size; the second fills the block.
  if (e.copy(transform, nullptr, &size) && size) {
    std::vector<BYTE> block(size);
    if (e.copy(transform, block.data(), &size)) {
      DWORD answer = 0;
      Escape(dc, t.escape, block.data(), block.size(), &answer, sizeof answer);
    }
  }
  // Reached whether or not the copy worked, because the handle belongs to the module and has to go
  // back to it.
  e.destroy(transform);
}

// The sensor's flags for the job: 0 without the sensor; a question the
// user cancels clears `*go`.
WORD ReadDensity(HANDLE printer, const PRINTER_INFO_2W* info, DWORD jobId, BYTE* density, bool* go) {
  ItemModule sensor(23, info->pDriverName, u"ZEHSLDCS.DLL");
  auto read = sensor.Entry<SensorFn>("DCS_GetSensorDensityW");
  if (!read) return 0;
  for (;;) {
    const WORD flags = read(info->pPrinterName, density, jobId);
    // Bit 0 ends the loop without a question; any other result is put to the user.
    if (flags & 1) return flags;
    const int answer = AskUserInSession(printer, info->pDriverName, jobId, flags);
    // Each retry reads the sensor again, with no limit on the number of rounds.
    if (answer == IDRETRY || answer == kIdTryAgain) continue;
    // Cancelling only clears the flag. The sensor's flags are returned either way, so the caller
    // still sends its curves and reports the cancellation at the end.
    if (answer == IDCANCEL || answer == IDABORT) *go = false;
    return flags;
  }
}

// The lowest of the bits 0x2, 0x4 and 0x8 chooses the text, and 0x10 shifts it by 4: 0x2 gives
// 11400, 0x12 gives 11404. Bit 0x10 alone has 11403, and no bit at all gives 0, which ResString
// turns into an empty text.
UINT DensityTextId(WORD flags) {
  const UINT plus = (flags & 0x10) ? 4 : 0;
  if (flags & 0x2) return 11400 + plus;
  if (flags & 0x4) return 11401 + plus;
  if (flags & 0x8) return 11402 + plus;
  return (flags & 0x10) ? 11403 : 0;
}

// The capacity counts characters without the terminator, for which one more is reserved.
std::u16string ResString(HMODULE module, UINT id, int capacity) {
  std::vector<WCHAR> buffer(static_cast<size_t>(capacity) + 1, 0);
  if (!id || StrataLoadResString(module, id, buffer.data(), capacity + 1) <= 0) return {};
  return buffer.data();
}

}  // namespace

int WINAPI GetColorCacheFilePrefix(char* out, const StrataModelCaps* caps) {
  if (!out) return 0;
  // Set first so that each later failure leaves an empty prefix. DownloadColorTables ignores the
  // return value and relies on this: SendTransform takes an empty prefix to mean no caching.
  out[0] = 0;
  WCHAR model[64] = {};
  if (caps) caps->modelName.copy(model, 64);
  WCHAR name[64] = {};
  if (!StrataReadDataItem(39, DriverModule(), model, name, 64) || !name[0]) lstrcpynW(name, u"ZEHSCMS", 64);
  // This system reports version 6 or later: the per-user driver folder.
  WCHAR folder[MAX_PATH] = {};
  GetUserSettingsFolder(folder, MAX_PATH);
  if (!folder[0]) return 0;
  // Cutting at 260 bytes serves only to detect an overlong path, which the next test refuses
  // instead of using it shortened; 259 bytes is the longest accepted.
  const std::string ansi =
      ze::Utf16ToCodePage(CP_ACP, std::u16string(folder) + u"\\" + name).substr(0, kColorCachePrefixBytes);
  if (ansi.size() >= kColorCachePrefixBytes) return 0;
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
  return static_cast<int>(ansi.size());
}

int WINAPI AskUserInSession(HANDLE, LPCWSTR model, DWORD, WORD flags) {
  StrataResourceModules modules = LoadStrataResourceModules(model, false);
  std::u16string caption, text;
  if (modules.strings) {
    caption = ResString(modules.strings, kCaption, 63);
    text = ResString(modules.strings, DensityTextId(flags), 519);
  }
  // Terminal services are not part of this system: the question is asked
  // in this process, on top of every window.
  const UINT buttons = (flags & 0x8) ? MB_OKCANCEL : kMbRetryCancel;
  // Flag 0x8 offers OK and Cancel, so that state cannot be retried; the others offer Retry and
  // Cancel. If the box cannot be shown the answer is 0, which ReadDensity treats like OK, and the
  // job goes on.
  const int answer = MessageBoxW(nullptr, text.c_str(), caption.c_str(), buttons | MB_ICONWARNING | kMbTopmost);
  FreeStrataResourceModules(modules);
  return answer;
}

int WINAPI DownloadColorTables(HANDLE printer, HDC dc, const PRINTER_INFO_2W* info, const StrataDevmode* dmIn,
                               void*, DWORD jobId) {
  // The result 1 means the job may continue, so missing input or a missing module does not stop
  // printing.
  if (!info || !dmIn) return 1;
  ModuleLockHold hold;
  const StrataDevmode& dm = *dmIn;
  LPCWSTR model = info->pDriverName;
  ItemModule first(31, model, u"ZEHSCMSC.DLL");
  const bool anoto = dm.anoto.get() != 0;
  ItemModule second(anoto ? 140 : 0, model, u"");
  TransformEntries e1, e2;
  if (!first.get() || !e1.Bind(first)) return 1;
  auto curves = first.Entry<CurvesFn>("DCS_GetGammaResource2Ex");
  auto mono = first.Entry<MonoCurveFn>("DCS_GetGammaResource2ExMono");
  if (!first.Entry<CurvesFn>("DCS_GetGammaResource2") || !curves || !mono) return 1;
  const bool withSecond = second.get() != nullptr;
  // Both modules are bound before the first escape, so a missing entry point ends the download
  // with nothing sent.
  if (withSecond && !e2.Bind(second)) return 1;

  const StrataModelCaps* caps = StrataGetModelCaps(model);
  if (!caps) return 1;
  const Resolution res = JobResolution(caps, dm);
  // The cover gets tables of its own only when its thickness setting differs from the media type.
  // The count drives both loops below: 2 gives six table rows and two curve passes, 4 gives twelve
  // rows and four passes.
  const int count = dm.coverPrint.get() != 0 && dm.coverPrintThick.get() != dm.mediaType.get() ? 4 : 2;
  const int32_t coverFlag = count == 4 ? 1 : 0;
  DWORD answer = 0;
  Escape(dc, 11046, &coverFlag, sizeof coverFlag, &answer, sizeof answer);

  const bool user = dm.userColorSwitch.get() == 1;
  const LONG adjustChoice = dm.colorAdjust.get();
  const bool colour = dm.colorMode.get() != 0;
  const LONG tonerSave = dm.tonerSave.get();
  const WORD flags = dm.colorFlags.get();
  LONG x = 0, y = 0;
  // The transforms keep 300 dpi as it is, unlike the curve blocks, which pass false here.
  ResolutionPair(res, true, &x, &y);
  const LONG depth = (res.attributes & 0x2) ? 2 : 0;

  ColorTransformParams params{};
  std::memset(&params, 0, sizeof params);
  params.matching.set(adjustChoice == 2 && user ? 0 : 1);
  params.xResolution.set(x);
  params.yResolution.set(y);
  params.one.set(1);
  params.three.set(3);
  params.depth.set(depth);

  ColorAdjustBlock adjust{};
  std::memset(&adjust, 0, sizeof adjust);
  // Monochrome settings are centred on 128, so 128 becomes 0 and 178 becomes 50. The colour
  // settings are used as they stand, and only with the user switch on.
  LONG lightness = colour ? (user ? dm.colorDarkness.get() : 0) : dm.darkness.get() - 128;
  if (tonerSave != 0 || ((caps->flags.get() & kStrataCapOfficeDocument) && dm.colorDensity.get() != 0 &&
                         dm.colorProcess.get() == 3))
    lightness = std::min<LONG>(lightness, 50);
  adjust.lightness.set(lightness);
  adjust.contrast.set(colour ? (user ? dm.colorContrast.get() : 0) : dm.contrast.get() - 128);
  // A monochrome job passes 0 here and carries its toner saving in the curve block instead.
  adjust.tonerSaving.set(colour ? TonerSaving(tonerSave) : 0);

  char prefix[kColorCachePrefixBytes] = {};
  GetColorCacheFilePrefix(prefix, caps);

  // With the user switch on, bit 0 is needed as well: flags 0x200 are not enough, 0x201 are.
  const bool graphicsBlack = (flags & 0x200) && (!user || (flags & 1));
  const bool copyUserColor = user && (adjustChoice == 1 || adjustChoice == 3);
  for (int i = 0; i < 3 * count; ++i) {
    // Without anoto and its module only the even rows remain, so a count of 2 sends rows 0, 2 and
    // 4.
    if (!(withSecond && anoto) && (i & 1)) continue;
    const ColorTable& t = kTables[i];
    // The same block serves each row. The fields set in this loop change from row to row; those
    // set above it hold for the whole job.
    params.kind.set(t.kind);
    params.blackMode.set(BlackModeOf(i, dm));
    params.matte.set(t.second ? 0 : (flags >> 5) & 1);
    params.mediaFlag.set((i < 6 ? dm.mediaType.get() : dm.coverPrintThick.get()) == 7 ? 1 : 0);
    if (copyUserColor) CopyUserColor(dm, !t.second && t.kind == 0, params.userColor);
    if (t.graphicsBlackOnly && !graphicsBlack) continue;
    SendTransform(dc, t.second ? e2 : e1, t, params, adjust, prefix);
  }

  bool go = true;
  if (!colour) {
    MonoCurveBlock block{};
    FillCurveBlock(block, res, depth, TonerSaving(tonerSave));
    block.keepLastEntry.set(dm.trueBlackTonerSave.get() == 0 ? 1 : 0);
    for (int pass = 0; pass < count; ++pass) {
      // Starts from zero on each pass, because the result of the curve call is not checked and the
      // buffer is sent regardless.
      BYTE curve[kMonoCurveBytes] = {};
      mono(&block, curve);
      Escape(dc, pass == 1 ? 11081 : 11080, curve, sizeof curve, &answer, sizeof answer);
    }
    return 1;
  }
  std::vector<BYTE> density(kDensityBytes, 0);
  // The sensor is read once, before the passes, so the user is not questioned again for each
  // curve.
  const WORD sensor = dm.ignoreDcs.get() == 0 ? ReadDensity(printer, info, jobId, density.data(), &go) : 0;
  ToneCurveBlock block{};
  FillCurveBlock(block, res, depth, TonerSaving(tonerSave));
  block.mediaFlag = dm.mediaType.get() == 7 ? 1 : 0;
  block.one8.set(1);
  block.one16.set(1);
  // The colour block also requires toner saving to be on, unlike the monochrome one.
  block.keepLastEntry.set(dm.trueBlackTonerSave.get() == 0 && tonerSave != 0 ? 1 : 0);
  // Either bit 0 or bit 5 makes the reading usable. A result of 0x20 therefore still goes through
  // the question in ReadDensity, but its density is applied afterwards.
  const bool withDensity = sensor & 0x21;
  for (int pass = 0; pass < count; ++pass) {
    // Pass 0 follows the media type; from pass 1 on the flag follows the cover's thickness
    // setting.
    if (pass == 1) block.mediaFlag = dm.coverPrintThick.get() == 7 ? 1 : 0;
    std::vector<BYTE> out(kCurveBytes, 0);
    curves(&block, withDensity ? density.data() : nullptr, out.data());
    Escape(dc, pass == 1 ? 11045 : 11044, out.data(), out.size(), &answer, sizeof answer);
  }
  return go ? 1 : 0;
}
