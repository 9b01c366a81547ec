// DrvDeviceCapabilities: what applications and the spooler ask of the
// Strata printer, answered from the DEVMODE in force (the caller's, else the
// printer's current default, over the model default and the installed
// options) and the model's capability record. A null output gives the
// count the filled call writes.

#include <cstring>
#include <string>

#include "driver/core/cap_ini.h"
#include "driver/core/lookups.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/base/exceptions.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"
#include "platform/strings/wide.h"

namespace {

constexpr WORD kHiddenPaper = 264;
constexpr DWORD kFinisherOutputs = 0xe0000;

// What the answers draw on. It refers to the caller's DEVMODE and capability record without owning
// them, so it must not outlive the call.
struct Query {
  const StrataDevmode& dm;
  const StrataModelCaps* caps;
  HMODULE strings;
};

bool FinisherInstalled(const StrataDevmode& dm) { return dm.installedOptions.get() & 0x1; }

// The model rows listed: with the finisher only those it can deliver, and
// never the hidden paper.
template <typename Each>
DWORD EachModelPaper(const Query& q, Each each) {
  // Counts the rows listed, not those read, and serves as the output slot. If row 1 of three is
  // skipped, rows 0 and 2 get slots 0 and 1, with no gap.
  DWORD n = 0;
  const WORD rows = q.caps->papers.count.get();
  // The count comes from model data, so it is capped at the table's size.
  for (WORD row = 0; row < rows && row < kMaxPapers; ++row) {
    if (FinisherInstalled(q.dm) && !(StrataGetPaperSourceMask(q.caps, row) & kFinisherOutputs)) continue;
    const WORD id = StrataGetPaperSizeId(q.caps, row);
    if (id == kHiddenPaper) continue;
    each(row, id, n++);
  }
  return n;
}

// Answers the three paper queries with one walk, so ids, sizes and names come in the same order
// and number. Model papers come first, user papers after them.
DWORD Papers(const Query& q, WORD code, void* output) {
  RefreshUserPaperList();
  // The count of the listed user papers comes in the first word (nothing
  // written without a list).
  WORD users = 0;
  StrataQueryUserPaperList(q.caps, 15, &users, 0, nullptr);
  auto* out = static_cast<BYTE*>(output);
  const DWORD rows = EachModelPaper(q, [&](WORD row, WORD id, DWORD i) {
    // Without a buffer the walk still counts, which gives the caller the size to allocate.
    if (!out) return;
    switch (code) {
      case DC_PAPERS: ze::StoreLe<WORD>(out + 2 * i, id); break;
      case DC_PAPERSIZE: {
        WORD size[2] = {};
        // Bit 0 marks a paper whose size is not fixed by the model; its size comes from the
        // DEVMODE.
        if (StrataGetPaperSizeFlags(q.caps, row) & 1) {
          size[0] = q.dm.customWidth.get();
          size[1] = q.dm.customLength.get();
        } else {
          StrataGetPaperDimensions(q.caps, row, size);
        }
        // One entry is a POINT, two LONGs: the width at byte 0 and the height at byte 4.
        ze::StoreLe<LONG>(out + 8 * i, size[0]);
        ze::StoreLe<LONG>(out + 8 * i + 4, size[1]);
        break;
      }
      default: {
        WCHAR name[kCapPaperNameChars] = {};
        StrataFormatPaperSizeName(q.caps, row, name, sizeof name, q.dm.customWidth.get(), q.dm.customLength.get(),
                                  q.dm.dispType.get() == 1, q.strings);
        // Names fill fixed-width slots, and the last character is forced to zero so that a long
        // name still ends inside its slot.
        name[kCapPaperNameChars - 1] = 0;
        std::memcpy(out + 2 * kCapPaperNameChars * i, name, sizeof name);
      }
    }
  });
  if (out && users) {
    const WORD op = code == DC_PAPERS ? 2 : code == DC_PAPERSIZE ? 12 : 3;
    const size_t element = code == DC_PAPERS ? 2 : code == DC_PAPERSIZE ? 8 : 2 * kCapPaperNameChars;
    // User papers start right after the model rows: with 10 rows, DC_PAPERS continues at byte 20
    // and DC_PAPERSIZE at byte 80. The strings module is passed for names only.
    StrataQueryUserPaperList(q.caps, op, out + element * rows, 0, code == DC_PAPERNAMES ? q.strings : nullptr);
  }
  return rows + users;
}

// Sources 7 first, then the others the printer has (258 with its bit, 259
// to 262 with that many optional trays), then the extra sources.
DWORD Bins(const Query& q, WORD code, void* output) {
  auto* out = static_cast<BYTE*>(output);
  const WORD trays = q.dm.sourceOption.get();
  // The low byte is the number of optional trays and bit 0x100 stands for source 258. With 0x0102,
  // sources 258, 259 and 260 are listed while 261 and 262 are not.
  const int optional = trays & 0xFF;
  DWORD n = 0;
  // Writes an entry if there is a buffer and counts it in either case, so ids and names share one
  // numbering.
  auto put = [&](SHORT id, const WCHAR* name) {
    if (out && code == DC_BINS) ze::StoreLe<WORD>(out + 2 * n, static_cast<WORD>(id));
    if (out && code == DC_BINNAMES) {
      WCHAR text[kCapBinNameChars] = {};
      lstrcpynW(text, name, kCapBinNameChars);
      std::memcpy(out + 2 * kCapBinNameChars * n, text, sizeof text);
    }
    ++n;
  };
  const WORD count = q.caps->sources.count.get();
  auto row = [&](WORD i) -> const StrataSourceRow& { return StrataSourceRowAt(q.caps->sources.rows[i].get()); };
  WCHAR name[32];
  for (int pass = 0; pass < 2; ++pass) {
    for (WORD i = 0; i < count && i < kMaxListEntries; ++i) {
      const SHORT id = row(i).id.get();
      // The first pass takes id 7 alone and the second takes the rest, which keeps the model's
      // order among them.
      if ((id == 7) != (pass == 0)) continue;
      if (id == 258 && !(trays & 0x100)) continue;
      if (id >= 259 && id <= 262 && optional < id - 258) continue;
      row(i).name.copy(name, 32);
      put(id, name);
    }
  }
  // Extra sources are listed without regard to the installed trays.
  const WORD extras = q.caps->extraSources.count.get();
  for (WORD i = 0; i < extras && i < kMaxListEntries; ++i) {
    const StrataSourceRow& r = StrataExtraSourceRowAt(q.caps->extraSources.rows[i].get());
    r.name.copy(name, 32);
    put(r.id.get(), name);
  }
  return n;
}

// Maps a capability code to its result. Codes not handled here give -1, the interface's value for
// unsupported or failed.
LONG Answer(const Query& q, WORD code, void* output, bool emf) {
  const StrataDevmode& dm = q.dm;
  const StrataModelCaps* caps = q.caps;
  switch (code) {
    case DC_FIELDS: return static_cast<LONG>(dm.pub.dmFields.get());
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES: return static_cast<LONG>(Papers(q, code, output));
    case DC_MINEXTENT:
    case DC_MAXEXTENT: {
      const SizeLimits* l = StrataGetCustomSizeLimits(caps);
      if (!l) return 0;
      const WORD w = code == DC_MINEXTENT ? l->minWidthMm.get() : l->maxWidthMm.get();
      const WORD h = code == DC_MINEXTENT ? l->minHeightMm.get() : l->maxHeightMm.get();
      // Width goes in the low word and height in the high word: 100 by 148 gives 0x00940064.
      return static_cast<LONG>(static_cast<DWORD>(w) | (static_cast<DWORD>(h) << 16));
    }
    case DC_BINS:
    case DC_BINNAMES: return static_cast<LONG>(Bins(q, code, output));
    // Bit 0x8 of the installed options stands for the duplex unit.
    case DC_DUPLEX: return (dm.installedOptions.get() & 0x8) ? 1 : 0;
    case DC_SIZE: return dm.pub.dmSize.get();
    case DC_EXTRA: return dm.pub.dmDriverExtra.get();
    case DC_VERSION: return dm.pub.dmSpecVersion.get();
    case DC_DRIVER: return dm.pub.dmDriverVersion.get();
    case DC_ENUMRESOLUTIONS: {
      if (StrataGetDefaultResolution(caps) < 0) return -1;
      if (auto* out = static_cast<BYTE*>(output)) {
        // Writes two resolutions, for the print qualities DMRES_LOW (-2) and DMRES_DRAFT (-1),
        // with equal x and y values. The count of 2 returned below must match this loop.
        for (int i = 0; i < 2; ++i) {
          const LONG r = StrataResolveResolution(caps, i == 0 ? -2 : -1);
          ze::StoreLe<LONG>(out + 8 * i, r);
          ze::StoreLe<LONG>(out + 8 * i + 4, r);
        }
      }
      return 2;
    }
    case DC_FILEDEPENDENCIES:
      if (output) static_cast<WCHAR*>(output)[0] = 0;
      return 0;
    // 15 combines the DCTT bits for bitmap, download, substitution and outline download; 1 is
    // bitmap alone.
    case DC_TRUETYPE: return (caps->flags.get() & kCapResidentFont) ? 15 : 1;
    case DC_ORIENTATION: return dm.landDirect.get() ? 90 : 270;
    case DC_COPIES: return 999;
    case DC_EMF_COMPLIANT: return emf ? 1 : -1;
    // The low byte of the platform version is its major number; on major 4 collation is reported
    // as unsupported.
    case DC_COLLATE: return (GetPlatformVersion() & 0xFF) == 4 ? -1 : 1;
    case DC_PRINTRATE:
    case DC_PRINTRATEPPM: return caps->pagesPerMinute.get();
    // 1 is PRINTRATEUNIT_PPM, in keeping with the pages per minute returned above.
    case DC_PRINTRATEUNIT:
    case DC_COLORDEVICE: return 1;
    case DC_MEDIAREADY:
      // One fixed name is reported, chosen by country and not by what the trays hold.
      if (output)
        lstrcpynW(static_cast<WCHAR*>(output), IsLetterCountry() ? u"Letter 8.5 x 11in" : u"A4 210 x 297mm",
                  kCapPaperNameChars);
      return 1;
    case DC_STAPLE: return FinisherInstalled(dm) ? 1 : 0;
    case DC_NUP: return 0;
    default: return -1;
  }
}

}  // namespace

// Builds the DEVMODE in layers, then a private capability record, then asks Answer. The order of
// the layers decides which value wins.
static DWORD DrvDeviceCapabilitiesBody(HANDLE printer, LPWSTR device, WORD code, void* output, DEVMODEW* devmode) {
  const DWORD version = GetPlatformVersion();
  const DWORD major = version & 0xFF, minor = (version >> 8) & 0xFF;
  // EMF counts from version 3.95 on: 0x5F03 has major 3 and minor 95 and passes.
  const bool emf = major > 3 || (major == 3 && minor >= 95);
  ze::GlobalBlock block(AllocPrinterInfo(printer, 2));
  if (!block) return 0;
  const auto* info = static_cast<const PRINTER_INFO_2W*>(block.get());
  const DataStamp stamp = CurrentStrataStamp(info->pDriverName);
  StrataDevmode dm;
  if (!BuildStrataDefaultForPrinter(&dm, device, printer, stamp)) {
    // No model to answer for (its data files are damaged or do not name
    // it): a failure, not an empty list.
    return static_cast<DWORD>(-1);
  }
  // A DEVMODE from the caller takes the place of the printer's default, which is not merged as
  // well. The printer's own is used only if it carries the current stamp.
  if (devmode)
    MergeStrataDevmode(&dm, devmode, ze::spooler::DevmodeSize(devmode));
  else if (HasCurrentStrataStamp(info->pDevMode, stamp))
    MergeStrataDevmode(&dm, info->pDevMode, kStrataDevmodeSize);
  // The info and the strings and DEVMODE it points to live in this block, so it is released only
  // after their last use.
  block.reset();
  // Runs after the merges so that neither DEVMODE can overwrite the options it sets.
  StrataApplyDeviceOptions(printer, &dm);

  WCHAR model[32] = {};
  dm.modelName.copy(model, 32);
  StrataResourceModules modules = LoadStrataResourceModules(model, false);
  StrataModelCaps caps{};
  // A copy is taken because finisherType is changed below and the shared record must stay as it
  // is. An unknown model leaves the record zeroed, with empty paper and source lists.
  if (const StrataModelCaps* shared = StrataGetModelCaps(model)) caps = *shared;
  if (modules.strings) {
    StrataLoadAllPaperNames(modules.strings);
    LoadStrataSourceNames(modules.strings);
    LoadExtraPaperSourceNames(modules.strings);
  }
  // The top bit of finisherType tells whether the finisher is installed, the rest is its type:
  // type 3 becomes 0x8003 with it and 3 without it.
  const WORD finisher = caps.finisherType.get() & 0x7FFF;
  caps.finisherType.set(FinisherInstalled(dm) ? finisher | 0x8000 : finisher);
  const LONG answer = Answer(Query{dm, &caps, modules.strings}, code, output, emf);
  // Must follow Answer, which may still format paper names from the strings module.
  FreeStrataResourceModules(modules);
  return static_cast<DWORD>(answer);
}

extern "C" ZE_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR device, WORD code, void* output,
                                                        DEVMODEW* devmode) {
  // Keeps C++ exceptions from reaching the caller through the C interface; -1 reports the failure
  // instead.
  return ze::NoExceptionOut<DWORD>(static_cast<DWORD>(-1), [&] {
    return DrvDeviceCapabilitiesBody(printer, device, code, output, devmode);
  });
}
