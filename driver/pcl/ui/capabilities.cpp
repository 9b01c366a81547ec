// DrvDeviceCapabilities and DrvQueryJobAttributes: what the printer can do
// and how the spooler lays out a job, answered from the model data and a
// DEVMODE built and merged as the property sheet would.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/core/data_items.h"
#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/device_options.h"
#include "driver/core/exception_report.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/model_lists.h"
#include "driver/pcl/ui/ui_exports.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"

namespace {

// The arrays of one call are filled into buffers sized by an earlier call
// without a buffer; the paper lists can grow between the two (another
// process adds a user paper), so a filling call writes no more entries than
// the last counting call for the same device and list answered.
enum class ArrayList { kPapers, kBins, kResolutions };
// One remembered count for a device and list. The device name is part of the key because one
// process can ask about several printers, and the list because papers, bins and resolutions are
// counted apart.
struct CountAnswer {
  std::u16string device;
  ArrayList list;
  size_t count;
};
// The callers must hold the module lock while they use the returned reference, as the vector is
// shared by every thread of the process. Bound does so for its whole body.
std::vector<CountAnswer>& CountAnswers() {
  static std::vector<CountAnswer> answers;
  return answers;
}

// A call that counts stores its number; a call that fills takes the smaller of that number and the
// present one. If 40 papers were counted and one was added since, the fill writes 40 of 41; if the
// list shrank to 38, it writes 38. Without an earlier count the full number is used. Filling never
// changes the stored number, so repeated fills stay under the same bound.
size_t Bound(const std::u16string& device, ArrayList list, size_t count, bool counting) {
  ModuleLockHold hold;
  for (CountAnswer& a : CountAnswers()) {
    if (a.list != list || !ze::EqualsNoCase(a.device, device)) continue;
    if (counting) {
      a.count = count;
      return count;
    }
    return std::min(a.count, count);
  }
  if (counting) CountAnswers().push_back({device, list, count});
  return count;
}

// Sizes are in 0.1 mm, the unit of DC_PAPERSIZE. The name array has the exact size of one output
// record, so DC_PAPERNAMES can copy it whole.
struct PaperEntry {
  WORD id;
  LONG width, length;
  WCHAR name[kCapPaperNameChars];
};

struct SourceEntry {
  WORD id;
  WCHAR name[kCapBinNameChars];
};

// What every code is answered from.
struct Query {
  DriverDevmode d;
  // A private copy of the model's entry, because DeviceCapabilitiesBody changes the finisher bit
  // in it for this one printer.
  ModelCaps caps;
  HMODULE strings = nullptr;
  std::u16string device;
};


// User papers or long papers of one list, in list order: ids, sizes and
// names read under one hold of the module lock, so the three agree.
template <typename Query3>
void AppendUserPapers(std::vector<PaperEntry>& out, Query3 query) {
  ModuleLockHold hold;
  WORD count = 0;
  // The query takes an operation number and a WORD buffer: 15 gives the count, 2 the ids, 12 the
  // sizes and 3 the names. The same numbers work for both the user paper and the long paper list.
  query(15, &count);
  if (count == 0) return;
  // Each entry takes one word for its id, four for its size and 64 characters for its name. There
  // is room for one entry beyond the count.
  std::vector<WORD> ids(count + 1u), sizes(4u * count + 4), names(64u * count + 64);
  // An answer that differs from the count drops the whole list, since ids, sizes and names of
  // different lengths could no longer be matched by index.
  if (query(2, ids.data()) != count || query(12, sizes.data()) != count || query(3, names.data()) != count) return;
  for (WORD i = 0; i < count; ++i) {
    PaperEntry e{};
    e.id = ids[i];
    // Each dimension comes as a low word followed by a high word, so lengths above 65535 survive:
    // low 4464 and high 1 give 65536 + 4464 = 70000, which is 7 m.
    e.width = static_cast<LONG>(sizes[4 * i] | (sizes[4 * i + 1] << 16));
    e.length = static_cast<LONG>(sizes[4 * i + 2] | (sizes[4 * i + 3] << 16));
    std::memcpy(e.name, names.data() + 64 * i, sizeof e.name);
    // The copy takes the slot as it is, so the last character is set to null for a name that fills
    // it.
    e.name[kCapPaperNameChars - 1] = 0;
    out.push_back(e);
  }
}

// Builds the list in a fixed order: model papers, user papers, long papers. DC_PAPERS,
// DC_PAPERSIZE and DC_PAPERNAMES each build it anew, and the caller matches their arrays by index,
// so the order must not depend on the code asked for.
std::vector<PaperEntry> Papers(const Query& q) {
  const ModelCaps* c = &q.caps;
  std::vector<PaperEntry> out;
  // Both lists are read again first, so that papers added by another process since the last call
  // appear.
  ReloadUserPaperList();
  ReloadLongPaperList();
  // These sizes come from the merged DEVMODE, so the list can only be built after
  // DeviceCapabilitiesBody has finished merging.
  const PaperSizeSource sizes{q.d.customWidth.get(), q.d.customLength.get(), q.d.longPaperWidth.get(),
                              q.d.longPaperLength.get(), q.d.letterCountry.get()};
  for (const ModelPaper& m : ModelPaperRows(c, sizes, q.strings)) {
    PaperEntry e{};
    e.id = m.id;
    e.width = m.width;
    e.length = m.length;
    lstrcpynW(e.name, m.name, kCapPaperNameChars);
    out.push_back(e);
  }
  AppendUserPapers(out, [&](WORD op, WORD* o) { return QueryUserPaperList(c, op, o, 0, q.strings); });
  AppendUserPapers(out, [&](WORD op, WORD* o) { return QueryLongPaperList(c, op, o, 0); });
  return out;
}

// Lists the model's own sources that the DEVMODE's source option lets through, then the extra
// sources. DC_BINS and DC_BINNAMES both use this order, so id i and name i describe the same
// source.
std::vector<SourceEntry> Sources(const Query& q) {
  const ModelCaps* c = &q.caps;
  std::vector<SourceEntry> out;
  auto add = [&](LONG index, bool extra) {
    SourceEntry e{};
    e.id = extra ? GetExtraPaperSourceId(c, index) : GetPaperSourceId(c, index);
    // The name is read into a larger buffer, whose size is passed in bytes, and then cut to the
    // record's length by lstrcpynW, which also terminates it.
    WCHAR name[80] = {};
    if (extra)
      GetExtraPaperSourceName(c, index, name, sizeof name);
    else
      GetPaperSourceName(c, index, name, sizeof name);
    lstrcpynW(e.name, name, kCapBinNameChars);
    out.push_back(e);
  };
  for (LONG i : OfferedSourceIndexes(c, q.d.sourceOption.get())) add(i, false);
  // The count comes from the model data, so it is capped here; zero or a negative count adds no
  // entries.
  const LONG extras = std::min<LONG>(c->extraSources.count.get(), kMaxListEntries);
  for (LONG i = 0; i < extras; ++i) add(i, true);
  return out;
}

// -1 for a model whose default quality is a level; else the distinct dpi
// of the offered levels from -4 up, ascending.
LONG Resolutions(const ModelCaps* c, std::vector<LONG>& dpi) {
  if (GetDefaultResolution(c) < 0) return -1;
  // The walk ends at the first level that is not offered, so later levels are not asked about.
  for (SHORT level = -4; level <= -1 && IsQualityOffered(c, level); ++level) {
    // ResolveResolution takes the level by pointer, so it gets a copy and the loop counter stays
    // its own. If the levels resolve to 600, 300 and 600, the list becomes 300, 600 and the answer
    // 2.
    SHORT l = level;
    const LONG r = ResolveResolution(c, &l);
    if (std::find(dpi.begin(), dpi.end(), r) == dpi.end()) dpi.push_back(r);
  }
  std::sort(dpi.begin(), dpi.end());
  return static_cast<LONG>(dpi.size());
}

// A null output means the caller only wants the number, which Bound then remembers. Otherwise
// exactly the returned number of entries is written; `fill` works out the position of entry i
// itself, because the record size differs from code to code.
template <typename T, typename Fill>
DWORD WriteArray(const Query& q, ArrayList list, const std::vector<T>& entries, void* output, Fill fill) {
  const size_t n = Bound(q.device, list, entries.size(), output == nullptr);
  if (output)
    for (size_t i = 0; i < n; ++i) fill(output, i, entries[i]);
  return static_cast<DWORD>(n);
}

DWORD Answer(Query& q, WORD code, void* output) {
  const ModelCaps* c = &q.caps;
  const DWORD flags = c->flags.get();
  const DEVMODEW& p = q.d.pub;
  switch (code) {
    case DC_FIELDS: return p.dmFields.get();
    case DC_PAPERS:
      return WriteArray(q, ArrayList::kPapers, Papers(q), output, [](void* o, size_t i, const PaperEntry& e) {
        ze::StoreLe<WORD>(static_cast<BYTE*>(o) + 2 * i, e.id);
      });
    case DC_PAPERSIZE:
      return WriteArray(q, ArrayList::kPapers, Papers(q), output, [](void* o, size_t i, const PaperEntry& e) {
        ze::StoreLe<LONG>(static_cast<BYTE*>(o) + 8 * i, e.width);
        ze::StoreLe<LONG>(static_cast<BYTE*>(o) + 8 * i + 4, e.length);
      });
    case DC_PAPERNAMES:
      return WriteArray(q, ArrayList::kPapers, Papers(q), output, [](void* o, size_t i, const PaperEntry& e) {
        std::memcpy(static_cast<WCHAR*>(o) + kCapPaperNameChars * i, e.name, sizeof e.name);
      });
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
      const SizeLimits* l = GetCustomSizeLimits(c);
      if (!l) return 0;
      // The width goes into the low word and the height into the high word, as in a POINTS value:
      // 100 by 148 gives 0x00940064.
      const WORD w = static_cast<WORD>(code == DC_MINEXTENT ? l->minWidthMm.get() : l->maxWidthMm.get());
      const WORD h = static_cast<WORD>(code == DC_MINEXTENT ? l->minHeightMm.get() : l->maxHeightMm.get());
      return static_cast<DWORD>(w) | (static_cast<DWORD>(h) << 16);
    }
    case DC_BINS:
      return WriteArray(q, ArrayList::kBins, Sources(q), output, [](void* o, size_t i, const SourceEntry& e) {
        ze::StoreLe<WORD>(static_cast<BYTE*>(o) + 2 * i, e.id);
      });
    case DC_BINNAMES:
      return WriteArray(q, ArrayList::kBins, Sources(q), output, [](void* o, size_t i, const SourceEntry& e) {
        std::memcpy(static_cast<WCHAR*>(o) + kCapBinNameChars * i, e.name, sizeof e.name);
      });
    case DC_DUPLEX: return (q.d.installedOptions.get() & kOptDuplexUnit) ? 1 : 0;
    case DC_SIZE: return p.dmSize.get();
    case DC_EXTRA: return p.dmDriverExtra.get();
    case DC_VERSION: return p.dmSpecVersion.get();
    case DC_DRIVER: return p.dmDriverVersion.get();
    case DC_ENUMRESOLUTIONS: {
      std::vector<LONG> dpi;
      if (Resolutions(c, dpi) < 0) return static_cast<DWORD>(-1);
      return WriteArray(q, ArrayList::kResolutions, dpi, output, [](void* o, size_t i, LONG r) {
        // Each entry is a pair of LONGs, horizontal then vertical, 8 bytes in all. Both get the
        // same number, so 600 dpi is written as 600, 600.
        ze::StoreLe<LONG>(static_cast<BYTE*>(o) + 8 * i, r);
        ze::StoreLe<LONG>(static_cast<BYTE*>(o) + 8 * i + 4, r);
      });
    }
    // Its answer is 0: a buffer sized by it holds nothing, so nothing is
    // written into it.
    case DC_FILEDEPENDENCIES: return 0;
    // 15 is the sum of the four DCTT flags: bitmap 1, download 2, substitute device font 4 and
    // download outline 8. A model without resident fonts answers 1, bitmap only.
    case DC_TRUETYPE: return (flags & kCapResidentFont) ? 15 : 1;
    // The answer is the angle in degrees by which portrait is turned to become landscape.
    case DC_ORIENTATION: return q.d.landscapeDirection.get() ? 90 : 270;
    // The same limit is given as the driver's copy count in DrvQueryJobAttributesBody; the two
    // must agree.
    case DC_COPIES: return 999;
    case DC_EMF_COMPLIANT: return 1;
    case DC_COLLATE: return DriverSystemVersion().dwMajorVersion == 4 ? static_cast<DWORD>(-1) : 1;
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM: return c->pagesPerMinute.get();
    case DC_PRINTRATEUNIT: return PRINTRATEUNIT_PPM;
    // One name is reported, picked by country rather than asked of the printer. The answer is 1
    // with or without a buffer, so the count needs no Bound.
    case DC_MEDIAREADY:
      if (output) {
        WCHAR name[kCapPaperNameChars] = {};
        LoadResString(q.strings, IsLetterCountry() ? 305 : 300, name, kCapPaperNameChars);
        std::memcpy(output, name, sizeof name);
      }
      return 1;
    case DC_STAPLE: return (q.d.installedOptions.get() & kOptFinisher) ? 1 : 0;
    case DC_COLORDEVICE: return 1;
    case DC_NUP: return 0;
    default: return static_cast<DWORD>(-1);
  }
}

// The printer's information, read and freed with the query.
struct PrinterInfo {
  // The strings and the DEVMODE that the information points to lie inside this block, so the
  // object must outlive every use of them.
  explicit PrinterInfo(HANDLE printer) : block(AllocPrinterInfo(printer, 2)) {}
  const PRINTER_INFO_2W* get() const { return static_cast<const PRINTER_INFO_2W*>(block.get()); }
  ze::GlobalBlock block;
};

}  // namespace

// Builds the printer's default DEVMODE, merges one other into it, applies the installed options
// and lets Answer reply from the result. The caller's DEVMODE wins over the stored one. A refused
// DEVMODE or faulty model data answers -1; missing printer information or a failed default DEVMODE
// answers 0.
DWORD DeviceCapabilitiesBody(HANDLE printer, LPWSTR deviceName, WORD code, void* output, DEVMODEW* devmode) {
  if (devmode && !CheckedDevmodeSize(devmode)) return static_cast<DWORD>(-1);
  PrinterInfo info(printer);
  if (!info.get()) return 0;
  const PRINTER_INFO_2W& pi = *info.get();
  const std::u16string model = pi.pDriverName ? pi.pDriverName : u"";
  const DEVMODEW* stored = pi.pDevMode;
  // Only a stored DEVMODE of exactly this driver's size is known to hold a stamp at the offset
  // read below, so any other size leaves the stamp zero.
  const bool storedOwn = stored && ze::spooler::DevmodeSize(stored) == kDriverDevmodeSize;
  DataStamp stamp;
  std::memset(&stamp, 0, sizeof stamp);
  if (storedOwn) std::memcpy(&stamp, reinterpret_cast<const BYTE*>(stored) + offsetof(DriverDevmode, stamp), sizeof stamp);
  const bool changed = LoadModelData(model.c_str(), &stamp, FALSE);
  if (ModelDataFaultOf(model.c_str())) return static_cast<DWORD>(-1);

  auto q = std::make_unique<Query>();
  // This name is also the key under which Bound remembers counts, so the counting and the filling
  // call must arrive at the same one.
  q->device = deviceName ? deviceName : pi.pPrinterName ? pi.pPrinterName : u"";
  if (!BuildDefaultDevmodeForPrinter(&q->d, q->device.c_str(), printer)) return 0;
  WriteStamp(q->d, stamp);
  const ModelCaps* shared = GetModelCaps(model.c_str());
  if (shared) q->caps = *shared;
  else std::memset(&q->caps, 0, sizeof q->caps);
  if (devmode)
    MergeDevmode(&q->d, devmode, &q->caps);
  else if (storedOwn && !changed)
    MergeDevmode(&q->d, stored, &q->caps);
  ApplyDeviceOptions(printer, q->d.bytes());
  const WORD finisher = q->caps.finisherType.get();
  // The model's finisher bit is made to follow the printer's installed option. This must come
  // after ApplyDeviceOptions and before Answer, whose lists are built from these capabilities.
  q->caps.finisherType.set(static_cast<WORD>((q->d.installedOptions.get() & kOptFinisher) ? finisher | kFinisherInstalled
                                                                                           : finisher & ~kFinisherInstalled));
  // The name tables are loaded before Answer because the paper and source lists read them. Without
  // a string library the query still runs.
  q->strings = LoadModelStrings(model.c_str());
  if (q->strings) {
    LoadAllPaperNames(q->strings);
    LoadPaperSourceNames(q->strings);
    LoadExtraSourceNames(q->strings);
  }
  const DWORD answer = Answer(*q, code, output);
  if (q->strings) FreeResourceLibrary(q->strings);
  return answer;
}

extern "C" ZE_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability,
                                                        void* output, DEVMODEW* devmode) {
  return GuardedEntry<DWORD>(kCategoryDeviceCapabilities, kIdDeviceCapabilities, static_cast<DWORD>(-1),
                             [&] { return DeviceCapabilitiesBody(printer, deviceName, capability, output, devmode); });
}

static BOOL DrvQueryJobAttributesBody(HANDLE printer, DEVMODEW* devmode, DWORD level, LPBYTE out) {
  if (!printer || !devmode || !out || level < 1 || level > 3 || !CheckedDevmodeSize(devmode)) return FALSE;
  PrinterInfo info(printer);
  if (!info.get()) return FALSE;
  const PRINTER_INFO_2W& pi = *info.get();
  DataStamp stamp;
  // The stored DEVMODE plays no part here, so the stamp starts at zero; the caller's DEVMODE is
  // required and is the only one merged.
  std::memset(&stamp, 0, sizeof stamp);
  LoadModelData(pi.pDriverName, &stamp, FALSE);
  auto d = std::make_unique<DriverDevmode>();
  if (!BuildDefaultDevmodeForPrinter(d.get(), pi.pPrinterName, printer)) return FALSE;
  WriteStamp(*d, stamp);
  MergeDevmode(d.get(), devmode);
  ATTRIBUTE_INFO_3 a{};
  // Job and driver get the same number of pages per side, so the print processor has no pages of
  // its own to combine.
  a.dwJobNumberOfPagesPerSide = a.dwDrvNumberOfPagesPerSide = static_cast<DWORD>(d->pagesPerSheet.get());
  a.dwJobNumberOfCopies = static_cast<DWORD>(d->pub.dmCopies.get());
  a.dwDrvNumberOfCopies = 999;
  if (d->layoutMode.get() == 1) {
    // The driver puts two pages on each side; the order of the folded
    // sheets' sides is the print processor's.
    a.dwJobPageOrderFlags = BOOKLET_PRINT;
  } else if (d->layoutMode.get() == 2) {
    // Each page prints once a tile: the processor plays it that often, the
    // driver makes the copies of the whole job.
    const LONG sheets = d->posterSheets.get();
    // -1 stands for the whole grid: 3 columns by 2 rows give 6 tiles. The result is held between 1
    // and 16, so 5 by 4 gives 16 and 0 gives 1.
    const LONG tiles = sheets == -1 ? d->posterColumns.get() * d->posterRows.get() : sheets;
    a.dwJobNumberOfCopies = static_cast<DWORD>(std::clamp<LONG>(tiles, 1, 16));
    a.dwDrvNumberOfCopies = 1;
  }
  a.dmPrintQuality = d->pub.dmPrintQuality.get();
  a.dmYResolution = d->pub.dmYResolution.get();
  // The structures of levels 1 and 2 are the leading fields of the one for level 3, so a single
  // one is filled and only the part that the level covers is copied. The caller's buffer must hold
  // that many bytes.
  const size_t bytes = level == 1 ? sizeof(ATTRIBUTE_INFO_1) : level == 2 ? sizeof(ATTRIBUTE_INFO_2) : sizeof a;
  std::memcpy(out, &a, bytes);
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI DrvQueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level, LPBYTE out) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&] { return DrvQueryJobAttributesBody(printer, devmode, level, out); });
}
