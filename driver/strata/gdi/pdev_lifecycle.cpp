/*
 * Creates, resets and frees the device record a print job runs on. StrataEnablePdev finds the
 * model data under the module lock, allocates a zeroed record and hands it to StrataInitPdev,
 * which lays the caller's DEVMODE over the model defaults and lets StrataSetUpJob derive
 * resolution, paper and plane geometry; the screens and what the engine is told follow from those
 * results. StrataResetPdev passes an open document from an old record to a new one by moving
 * ownership of buffers and modules. StrataFreePdev also serves as the cleanup for an enable that
 * fails after the allocation.
 */
#include "driver/strata/gdi/pdev_lifecycle.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>

#include "driver/core/module_state.h"
#include "driver/strata/gdi/band_output.h"
#include "driver/strata/gdi/brushes.h"
#include "driver/strata/gdi/data_files.h"
#include "driver/strata/gdi/document.h"
#include "driver/strata/gdi/escapes.h"
#include "driver/strata/gdi/job_stream.h"
#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/surfaces.h"
#include "driver/strata/gdi/paper_setup.h"
#include "driver/strata/gdi/placement.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

// Shared by all devices and rewritten by each enable whose driver information carries a path. The
// text keeps its trailing separator, so a file name can be appended as it is.
WCHAR g_driverDirectory[MAX_PATH];

// A level of the printer's driver or printer information in a block of its
// own; the size query must ask for a larger buffer.
ze::GlobalBlock DriverInfo(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  // Clears a stale error first: the test below relies on the last error to tell a genuine size
  // answer from some other failure.
  SetLastError(0);
  if (GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return {};
  ze::GlobalBlock block(GlobalAlloc(GPTR, needed));
  if (block && !GetPrinterDriverW(printer, nullptr, level, static_cast<LPBYTE>(block.get()), needed, &needed)) return {};
  return block;
}
ze::GlobalBlock PrinterInfo(HANDLE printer, DWORD level) {
  // Here the returned size alone decides: it stays 0 when the query fails for any reason other
  // than a short buffer.
  DWORD needed = 0;
  GetPrinterW(printer, level, nullptr, 0, &needed);
  if (!needed) return {};
  ze::GlobalBlock block(GlobalAlloc(GPTR, needed));
  if (block && !GetPrinterW(printer, level, static_cast<LPBYTE>(block.get()), needed, &needed)) return {};
  return block;
}

// Brings settings that depend on each other into agreement before paper and geometry are computed
// from them. It writes p->resolution back into the DEVMODE, so the resolution must already be
// resolved.
void FixUps(StrataPdev* p) {
  StrataDevmode& dm = p->devmode;
  DEVMODEW& pub = dm.pub;
  if (DmGet16(dm, dmo::jobType) == 1 && pub.dmCopies.get() == 1) DmSet16(dm, dmo::jobType, 0);
  // Colour mode 1 survives only together with a public dmColor of 2 (colour); every other
  // combination becomes 8.
  if (!(DmGet16(dm, dmo::colourMode) == 1 && pub.dmColor.get() == 2)) DmSet16(dm, dmo::colourMode, 8);
  const LONG layout = DmGet32(dm, dmo::layoutMode);
  if (layout == 2) {
    // A poster needs an output paper. If fitting was off, it is switched on with the page's own
    // paper as the output, so the output fields never hold leftovers from an earlier choice.
    if (!(DmGet32(dm, dmo::fitFlags) & 1)) {
      DmSet32(dm, dmo::fitFlags, DmGet32(dm, dmo::fitFlags) | 1);
      DmSet32(dm, dmo::outputPaper, pub.dmPaperSize.get());
      DmSet16(dm, dmo::outputWidth, pub.dmPaperWidth.get());
      DmSet16(dm, dmo::outputLength, pub.dmPaperLength.get());
    }
    // Without bit 0x10 ComputeBindingEdge returns a gutter of 0, so a poster gets no binding
    // margin; the 1 by 1 grid below likewise rules out N-up cells.
    DmSet16(dm, dmo::bindingFlags, DmGet16(dm, dmo::bindingFlags) & ~0x10);
    DmSet16(dm, dmo::pageFlags, DmGet16(dm, dmo::pageFlags) | 1);
    DmSet32(dm, dmo::nupColumns, 1);
    DmSet32(dm, dmo::nupRows, 1);
  } else if (layout == 1) {
    // A booklet dictates its own duplex mode and grid, whatever the user chose: one column of two
    // rows, or with flag 0x20 two columns of two rows.
    pub.dmDuplex.set(3);
    DmSet32(dm, dmo::nupRows, 2);
    const DWORD flags = static_cast<DWORD>(DmGet32(dm, dmo::bookletFlags));
    DmSet32(dm, dmo::pagesPerSide, (flags & 0x20) ? 4 : 2);
    DmSet32(dm, dmo::nupColumns, (flags & 0x20) ? 2 : 1);
    DmSet32(dm, dmo::borderStyle, 0);
    // The order packs two codes: the low half for a portrait sheet, the high half for a landscape
    // one. 0x20001 therefore means code 1 upright and code 2 landscape, while 0x20004 changes just
    // the upright code to 4.
    LONG flip = 0, order = 0x20001;
    if (flags & 2) {
      if (pub.dmOrientation.get() != 2) order = (flags & 0x20) ? 0x20001 : 0x20004;
      else flip = 1, order = 0x20004;
    }
    DmSet16(dm, dmo::landscapeFlip, flip);
    DmSet16(dm, dmo::portraitFlip, flip);
    DmSet32(dm, dmo::nupOrder, order);
    // Keeps the gutter bit but forces the edge in the low four bits to 2.
    if (DmGet16(dm, dmo::bindingFlags) & 0x10) DmSet16(dm, dmo::bindingFlags, 0x12);
  }
  if (DmGet32(dm, dmo::fitFlags) & 1) {
    const LONG out = DmGet32(dm, dmo::outputPaper);
    // Ids from 284 up, and 256, are folded into 263 or 264. AdvanceDuplexSide compares the paper
    // id with 263 before it reads the custom length and width, so it depends on this folding.
    if (out >= 284 || out == 256) DmSet32(dm, dmo::outputPaper, (DmGet32(dm, dmo::fitFlags) & 0x10) ? 264 : 263);
  }
  const LONG paper = pub.dmPaperSize.get();
  if (paper >= 284 || paper == 256) pub.dmPaperSize.set(DmGet16(dm, dmo::envelopeCustom) ? 264 : 263);
  pub.dmYResolution.set(p->resolution);
}

// Rounds up to whole blocks of 256 lines: 6600 becomes 6656, 256 stays 256 and 0 stays 0.
DWORD Align256(LONG lines) { return static_cast<DWORD>((lines + 255) / 256 * 256); }

void PlaneGeometry(StrataPdev* p) {
  const bool fine300 = p->resolution == 300 && (p->resolutionFlags & 0x10);
  // A row must fill whole bytes, so the width goes up to a multiple of 8: 4961 pixels become 4968,
  // or 9936 when the 300 dpi mode doubles both directions.
  p->planeWidthPixels = static_cast<DWORD>((p->pageWidthPixels + 7) / 8 * 8) * (fine300 ? 2 : 1);
  // Two-bit pixels double the row, 4968 pixels taking 1242 bytes instead of 621, except in the
  // banding model, which keeps one bit's worth per row.
  p->bytesPerLine = p->planeWidthPixels / 8 * ((p->resolutionFlags & 0x2) && !UsesBandingModel(p) ? 2 : 1);
  p->blockLines = 256;
  p->blockFill = 0;
  const LONG H = p->pageHeightPixels;
  const bool twoBit = p->resolutionFlags & 0x2;
  // The banding case comes first because it holds at any resolution. Where the result is 2 *
  // Align256(H), each half is aligned by itself: 6500 lines give 13312, while aligning the doubled
  // height would give 13056.
  if (twoBit && UsesBandingModel(p)) p->pageBufferLines = Align256(4 * H);
  else if (p->resolution == 600 && (p->resolutionFlags & 0x1)) p->pageBufferLines = 2 * Align256(H);
  else if (p->resolution == 600 && twoBit) p->pageBufferLines = Align256(4 * H);
  else if (fine300) p->pageBufferLines = 2 * Align256(H);
  else p->pageBufferLines = Align256(H);
}

// The document's modules, transforms, escape data and settings move to the
// new device; the old one keeps no buffers of the job.
void CarryJobOver(StrataPdev* o, StrataPdev* n) {
  StrataReleaseDocumentBuffers(o);
  if (o->colorModule) {
    // The new device's own modules go first; overwriting their handles would leave them loaded
    // with no owner.
    UnloadColorModules(n);
    n->colorModule = o->colorModule;
    n->superColorModule = o->superColorModule;
    std::memcpy(n->colorEntries, o->colorEntries, sizeof o->colorEntries);
    std::memcpy(n->superColorEntries, o->superColorEntries, sizeof o->superColorEntries);
    std::memcpy(n->transforms, o->transforms, sizeof o->transforms);
    // The old record gives up its handles, entries and transforms, so exactly one device owns them
    // and freeing the old one cannot pull them from under the running job.
    o->colorModule = o->superColorModule = nullptr;
    std::memset(o->colorEntries, 0, sizeof o->colorEntries);
    std::memset(o->superColorEntries, 0, sizeof o->superColorEntries);
    std::memset(o->transforms, 0, sizeof o->transforms);
  }
  // The curves are plain data and are copied, so the old device keeps its set; the module below is
  // moved instead.
  std::memcpy(n->keptCurves, o->keptCurves, sizeof o->keptCurves);
  n->keptCurvesSet = o->keptCurvesSet;
  if (o->jbigModule) {
    FreeStrataJbigModule(n);
    n->jbigModule = o->jbigModule;
    n->jbigInit = o->jbigInit, n->jbigEncode = o->jbigEncode, n->jbigEnd = o->jbigEnd;
    o->jbigModule = nullptr;
    o->jbigInit = o->jbigEncode = o->jbigEnd = nullptr;
  }
  MoveStrataEscapeData(o, n);
  n->divisionLimit = o->divisionLimit;
  n->colorDownload = o->colorDownload;
  n->customUnitsInch = o->customUnitsInch;
}

}  // namespace

// StrataInitPdev sets both tags as its first step and StrataFreePdev clears them, so a record
// allocated but not yet initialised fails this test, as does null.
bool ValidPdev(const StrataPdev* p) { return p && p->signature == kPdevTag && p->signature2 == kPdevTag; }

// The tests run in order of precedence: render flag 0x100 wins, then a poster, and only then can a
// nonzero device model refuse banding. A poster is thus banded even with a device model set.
// PlaneGeometry sizes the planes by this answer.
BOOL UsesBandingModel(const StrataPdev* p) {
  const StrataDevmode& dm = p->devmode;
  if (DmGet16(dm, dmo::renderFlags) & 0x100) return TRUE;
  // A poster page spans several sheets: it is banded sheet by sheet, as no
  // page planes could hold all of them at once.
  if (DmGet32(dm, dmo::layoutMode) == 2) return TRUE;
  if (DmGet32(dm, dmo::deviceModel)) return FALSE;
  const LONG mode = DmGet16(dm, dmo::graphicsMode);
  return mode != 0 && mode != 1;
}

// Anything but a poster yields 1 by 1. A count of -1 takes the user's own grid with each side held
// to 1 through 4, so 0 becomes 1 and 7 becomes 4; any count not listed, 0 included, means two
// sheets.
void StrataPosterTiles(const StrataPdev* p, LONG* columns, LONG* rows) {
  *columns = *rows = 1;
  const StrataDevmode& dm = p->devmode;
  if (DmGet32(dm, dmo::layoutMode) != 2) return;
  switch (DmGet32(dm, dmo::posterCount)) {
    case 4: *columns = *rows = 2; break;
    case 9: *columns = *rows = 3; break;
    case -1:
      *columns = std::clamp<LONG>(DmGet32(dm, dmo::posterColumns), 1, 4);
      *rows = std::clamp<LONG>(DmGet32(dm, dmo::posterRows), 1, 4);
      break;
    default:
      // Two sheets along the page's long side, each turned: the page
      // enlarged to twice its area keeps its shape.
      if (dm.pub.dmOrientation.get() == 2) *columns = 2;
      else *rows = 2;
      break;
  }
}

bool StrataPosterSheetsTurned(const StrataPdev* p) {
  const StrataDevmode& dm = p->devmode;
  if (DmGet32(dm, dmo::layoutMode) != 2) return false;
  switch (DmGet32(dm, dmo::posterCount)) {
    case 4:
    case 9: return false;
    case -1: {
      // The sheet direction the settings chose (portrait sheets with the
      // flag), against the page's.
      const bool portraitSheets = DmGet32(dm, dmo::posterFlags) & 0x2;
      // Turned when the directions differ: portrait sheets under a landscape page, or landscape
      // sheets under a portrait page.
      return portraitSheets == (dm.pub.dmOrientation.get() == 2);
    }
    // Pairs with the two-sheet default of StrataPosterTiles; the two switches must treat the same
    // counts alike.
    default: return true;
  }
}

// Returns the shared buffer itself, not a copy: a later enable can change the text a caller holds
// on to. It is empty until a path has been stored.
LPCWSTR StrataDriverDirectory() { return g_driverDirectory; }

BOOL StrataInitPdev(StrataPdev* p, const DEVMODEW* dm, LPCWSTR driverName, LPCWSTR deviceName) {
  p->signature = p->signature2 = kPdevTag;
  p->docName = nullptr;
  p->pdevFlags = 0;
  p->modelCaps = nullptr;
  if (const StrataModelCaps* shared = StrataGetModelCaps(driverName)) {
    // The device works on a private copy because the job changes it, here and for the finisher.
    // modelCaps then points inside this very record, so a record must not be duplicated or
    // relocated bytewise.
    p->caps = *shared;
    p->caps.infoType.set(p->caps.infoType.get() & ~1u);
    p->modelCaps = &p->caps;
  }
  if (!p->modelCaps) return FALSE;
  const ze::GlobalBlock info = PrinterInfo(p->hPrinter, 2);
  if (!info) return FALSE;
  const auto* printer = static_cast<const PRINTER_INFO_2W*>(info.get());
  const std::u16string model = printer->pDriverName ? printer->pDriverName : u"";
  // The defaults follow the driver name the spooler reports for the printer. When it equals
  // driverName the private copy serves; otherwise the other model's data is looked up just for the
  // defaults.
  const StrataModelCaps* modelCaps = ze::EqualsNoCase(model, std::u16string_view(driverName)) ? p->modelCaps
                                                                                             : StrataGetModelCaps(model.c_str());
  if (!BuildStrataDefaultDevmode(&p->devmode, modelCaps, deviceName, model.c_str())) return FALSE;
  if (dm) {
    // The whole length of the caller's record: the public part plus the private data that follows
    // it.
    const size_t size = static_cast<size_t>(dm->dmSize.get()) + dm->dmDriverExtra.get();
    MergeStrataDevmode(&p->devmode, dm, size);
  }
  return StrataSetUpJob(p);
}

BOOL StrataSetUpJob(StrataPdev* p) {
  StrataDevmode& d = p->devmode;
  // The installed finisher selects the custom-size limits of this device's
  // copy only.
  const WORD finisher = p->caps.finisherType.get();
  // The bit is set or cleared outright, so running the setup again after the option changed leaves
  // no stale state.
  p->caps.finisherType.set((DmGet16(d, dmo::options) & 1) ? finisher | kFinisherInstalled
                                                         : finisher & static_cast<WORD>(~kFinisherInstalled));
  p->resolution = StrataResolveResolution(p->modelCaps, d.pub.dmPrintQuality.get());
  p->resolutionFlags = StrataGetResolutionFlags(p->modelCaps, d.pub.dmPrintQuality.get(), DmGet16(d, dmo::qualityWord),
                                                DmGet16(d, dmo::specialQuality));
  // Must stand between the resolution, which it stores, and the paper setup, since it may replace
  // paper ids, grid and duplex mode. PlaneGeometry comes after both because it reads the page size
  // in pixels.
  FixUps(p);
  if (!SetupStrataPaper(p)) return FALSE;
  p->sheetsOutput = 0;
  p->copies = d.pub.dmCopies.get();
  if (p->resolution == 300 && (p->resolutionFlags & 0x10)) DmSet16(d, dmo::pageFlags, DmGet16(d, dmo::pageFlags) | 0x8);
  PlaneGeometry(p);
  // Zero means no side has begun; AdvanceDuplexSide turns it into the front at the first page of a
  // duplex job.
  p->duplexSide = 0;
  const WORD render = static_cast<WORD>(DmGet16(d, dmo::renderFlags));
  if ((render & 0x200) && (DmGet16(d, dmo::patternSets) == 0 || (render & 1))) p->drawFlags |= 0x10000;
  p->appEscapeMode = DmGet16(d, dmo::appEscapes);
  p->appPlaneMode = 0;
  return TRUE;
}

StrataPdev* StrataEnablePdev(const DEVMODEW* dm, ULONG patterns, HSURF* patternArray, ULONG gdiInfoSize,
                             ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV engine, LPCWSTR deviceName,
                             HANDLE printer) {
  if (!printer || !deviceName || !engine) return nullptr;
  const ze::GlobalBlock driver = DriverInfo(printer, 2);
  if (!driver) return nullptr;
  const auto* info = static_cast<const DRIVER_INFO_2W*>(driver.get());
  if (info->pDriverPath) {
    std::u16string path(info->pDriverPath);
    // Cuts after the last separator of either kind; a path with none leaves the directory empty.
    const size_t slash = path.find_last_of(u"\\/");
    path = slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
    lstrcpynW(g_driverDirectory, path.c_str(), MAX_PATH);
  }
  const std::u16string driverName = info->pName ? info->pName : u"";

  // The model data is read and looked up under the module lock: a reload by
  // another device rewrites the table's records in place.
  ModuleLockHold hold;
  RefreshUserPaperList();
  LoadStrataDataFiles(driverName.c_str());
  // Unknown models are refused before the allocation, so this exit has nothing to release.
  if (!StrataFindModelCaps(driverName.c_str())) return nullptr;
  // The zeroed memory is what lets StrataFreePdev run on a half-built record: pointers not yet
  // filled in read as null.
  auto* p = static_cast<StrataPdev*>(GlobalAlloc(GPTR, sizeof(StrataPdev)));
  if (!p) return nullptr;
  p->hPrinter = printer;
  p->ownBrushColor = 0xFFFFFFFF;
  p->brushCache = CreateBrushCache();
  if (!p->brushCache) {
    StrataFreePdev(p);
    return nullptr;
  }
  ReadStrataPrinterData(p);
  if (!StrataInitPdev(p, dm, driverName.c_str(), deviceName)) {
    StrataFreePdev(p);
    return nullptr;
  }
  p->modelCapBit25 = (p->caps.flags.get() >> 25) & 1;
  // The choice needs the resolution and flags that StrataInitPdev has just settled.
  p->screenTable = p->resolution == 600 && (p->resolutionFlags & 0x1) ? ThresholdSource32() : ThresholdSource16();
  if (!PrepareThresholdMatrix(p)) {
    StrataFreePdev(p);
    return nullptr;
  }
  FillStrataGdiInfo(p, gdiInfoSize, gdiInfo);
  WCHAR font[LF_FACESIZE] = {};
  lstrcpynW(font, p->defaultFontName, LF_FACESIZE);
  if (!FillStrataDevInfo(p, devInfoSize, devInfo, font)) {
    StrataFreePdev(p);
    return nullptr;
  }
  // Null handles mean the driver offers no pattern surfaces of its own. A null array skips the
  // loop.
  for (ULONG i = 0; patternArray && i < patterns; ++i) patternArray[i] = nullptr;
  return p;
}

void StrataCompletePdev(StrataPdev* p, HDEV engine) {
  // StrataEnablePdev only checks its engine handle for null; this is where the handle gets stored.
  if (ValidPdev(p)) p->hdev = engine;
}

// With no document open, just the screens and a few settings pass over. A FALSE return can leave
// both records partly changed, since ownership moves step by step.
BOOL StrataResetPdev(StrataPdev* o, StrataPdev* n) {
  if (!ValidPdev(o) || !ValidPdev(n)) return FALSE;
  ForgetScreenedBrushes(o);
  ForgetScreenedBrushes(n);
  n->appPlaneMode = o->appPlaneMode;
  n->appEscapeMode = o->appEscapeMode;
  StrataDevmode& od = o->devmode;
  StrataDevmode& nd = n->devmode;
  const bool nup = o->nupMode != 0;
  if (o->pdevFlags & kPdevDocOpen) {
    n->docName = o->docName;
    o->docName = nullptr;
    DmSet16(nd, dmo::renderFlags, DmGet16(od, dmo::renderFlags));
    const bool samePaper = od.pub.dmPaperSize.get() == nd.pub.dmPaperSize.get();
    const bool sameSource = od.pub.dmDefaultSource.get() == nd.pub.dmDefaultSource.get();
    const bool sameDuplex = od.pub.dmDuplex.get() == nd.pub.dmDuplex.get();
    const bool sameMedia = DmGet16(od, dmo::mediaType) == DmGet16(nd, dmo::mediaType);
    if (o->logicalPageIndex > 0 && nup) {
      // A half-filled N-up sheet goes on only if the new settings still describe the same sheet
      // and grid. A booklet tolerates a different paper id, but not a new source, duplex mode,
      // media or grid.
      const bool continues = (samePaper || DmGet32(nd, dmo::layoutMode) == 1) && sameSource && sameDuplex &&
                             sameMedia && DmGet32(od, dmo::nupColumns) == DmGet32(nd, dmo::nupColumns) &&
                             DmGet32(od, dmo::nupRows) == DmGet32(nd, dmo::nupRows);
      if (continues) {
        n->logicalPageIndex = o->logicalPageIndex;
        o->pdevFlags |= kPdevKeepPlanes;
        n->pdevFlags |= kPdevKeepPlanes;
        for (int i = 0; i < 4; ++i) {
          // The new device's planes are freed before the old ones replace them, and the old slots
          // are cleared so that FreePagePlanes will not release the same memory twice.
          ze::FreeGlobalBlock(n->pagePlanes[i]);
          n->pagePlanes[i] = o->pagePlanes[i];
          o->pagePlanes[i] = nullptr;
        }
        n->pagePlaneBytes = o->pagePlaneBytes;
        // Swapped rather than moved: each record ends up owning one of the two buffers.
        std::swap(n->savedPagePlaneK, o->savedPagePlaneK);
        n->pageInkMask = o->pageInkMask;
        n->blackCleanupPending = o->blackCleanupPending;
        // The planes already hold pixels placed by the old geometry, so spans, origins, offsets
        // and page size must come along or the remaining cells would not line up.
        n->cellSpanX = o->cellSpanX;
        n->cellSpanY = o->cellSpanY;
        n->cellOriginX = o->cellOriginX;
        n->cellOriginY = o->cellOriginY;
        n->bandOriginOffsetX = o->bandOriginOffsetX;
        n->bandOriginOffsetY = o->bandOriginOffsetY;
        n->bandOriginGiven = o->bandOriginGiven;
        n->gutterOffsetX = o->gutterOffsetX;
        n->gutterOffsetY = o->gutterOffsetY;
        n->pageWidthPixels = o->pageWidthPixels;
        n->pageHeightPixels = o->pageHeightPixels;
      } else {
        // The old sheet cannot go on: it is output now.
        BOOL done;
        if (UsesBandingModel(o)) {
          done = OutputStrataBand(o->bandSurfobj, TRUE);
        } else {
          SURFOBJ page{};
          page.dhpdev = reinterpret_cast<DHPDEV>(o);
          done = OutputStrataDevicePage(&page);
        }
        // Reset before the result is checked, so a sheet whose output failed is not taken for
        // half-filled again.
        o->logicalPageIndex = 0;
        if (!done) return FALSE;
      }
    }
    if (nup) {
      // When both devices are rotated and the page direction changed, the flips are inverted; in
      // any other case the old values pass unchanged.
      const bool flip = o->rotate180 && n->rotate180 && od.pub.dmOrientation.get() != nd.pub.dmOrientation.get();
      DmSet16(nd, dmo::landscapeFlip, flip ? !DmGet16(od, dmo::landscapeFlip) : DmGet16(od, dmo::landscapeFlip));
      DmSet16(nd, dmo::portraitFlip, flip ? !DmGet16(od, dmo::portraitFlip) : DmGet16(od, dmo::portraitFlip));
      DmSet32(nd, dmo::nupOrder, DmGet32(od, dmo::nupOrder));
      n->sheetBindingEdge = o->sheetBindingEdge;
      n->nupFirstOrientation = o->nupFirstOrientation;
      n->frontCode = o->frontCode;
      n->backCode = o->backCode;
      n->orderBits = o->orderBits;
      // Called for the bindingEdge it stores; the gutter it returns is not needed here.
      ComputeBindingEdge(n);
    }
    // The new settings decide whether N-up is on, but the sheet's direction, bit 4, stays that of
    // the old device. New 5 with old 1 gives 1: still N-up, now on a portrait sheet.
    n->nupMode = (n->nupMode & 1) ? (n->nupMode & ~4) | (o->nupMode & 4) : 0;
    if (samePaper && sameSource && sameDuplex && sameMedia) {
      n->duplexSide = o->duplexSide;
      if (od.pub.dmOrientation.get() == nd.pub.dmOrientation.get()) {
        DmSet16(nd, dmo::rotationFlags, DmGet16(od, dmo::rotationFlags));
        n->rotate180 = o->rotate180;
      } else if (n->duplexSide == 0x20000 && nd.pub.dmDuplex.get() == (n->rotate180 ? 3 : 2)) {
        // The document stands on the back of a sheet whose binding needs a second turn, so both
        // turn bits are flipped, under the same condition as TurningBack in placement.cpp.
        DmSet16(nd, dmo::rotationFlags, DmGet16(nd, dmo::rotationFlags) ^ 3);
      }
    } else {
      o->pdevFlags |= kPdevResend;
      n->pdevFlags |= kPdevResend;
      const bool turnChanged = o->rotate180 != n->rotate180;
      // Different paper, source, duplex mode or media cannot share a sheet: the side count
      // restarts, so the next duplex page begins a front.
      o->duplexSide = n->duplexSide = 0;
      // A front code of 0 makes NupPlacementCode work out both codes afresh.
      if (turnChanged && !samePaper && DmGet32(od, dmo::layoutMode) != 1 && n->nupMode) n->frontCode = 0;
    }
    // The old device's output has to be flushed before the new one continues the same job, or the
    // two would get out of order.
    if (!StrataFlushSpool(o)) return FALSE;
    n->sheetsOutput = o->sheetsOutput;
    n->jobId = o->jobId;
    CarryJobOver(o, n);
    n->pdevFlags |= kPdevReset | (o->pdevFlags & (kPdevDocOpen | kPdevJobBegun));
  }
  // Screen sets in use move as copies of their own.
  const bool twoBit = n->resolutionFlags & 0x2;
  for (int i = 0; i < 4; ++i) {
    // A set counts as in use if plane 3 or plane 0 has cells; for an unused one the new device
    // keeps its own.
    if (!o->screenSets[i].planes[3].cells && !o->screenSets[i].planes[0].cells) continue;
    FreeScreenSet(&n->screenSets[i]);
    if (twoBit) BuildTwoBitScreenSet(n, &o->screenSets[i], &n->screenSets[i], kNoCurves, 0, 0, 0);
    else BuildScreenSet(&n->screenSets[i], &o->screenSets[i], kNoCurves, 0, 0, 0);
  }
  n->colorScreenRepeats = o->colorScreenRepeats;
  n->monoScreenRepeats = o->monoScreenRepeats;
  n->twoBitScreenClass = o->twoBitScreenClass;
  // Bit 0x2 in the new settings protects their option word; without it the old word carries over.
  if (!(DmGet16(nd, dmo::optionWord) & 0x2)) DmSet16(nd, dmo::optionWord, DmGet16(od, dmo::optionWord));
  DmSet32(nd, dmo::scalePercent, DmGet32(od, dmo::scalePercent));
  return TRUE;
}

// Does not test the tags, since an enable can fail before StrataInitPdev has set them.
// StrataDisablePdev does test them.
void StrataFreePdev(StrataPdev* p) {
  if (!p) return;
  StrataReleaseDocument(p);
  FreeStrataEscapeData(p);
  FreePagePlanes(p);
  for (ScreenSet& s : p->screenSets) FreeScreenSet(&s);
  FreeThresholdMatrix(p);
  FreeBrushCache(p->brushCache);
  KernelFree(p->ownBrush);
  KernelFree(p->scratchBuffer);
  p->brushCache = nullptr, p->ownBrush = nullptr, p->scratchBuffer = nullptr, p->scratchSize = 0;
  p->signature = p->signature2 = 0;
  GlobalFree(p);
}

void StrataDisablePdev(StrataPdev* p) {
  if (!ValidPdev(p)) return;
  // StrataFreePdev calls this a second time, so it has to accept a matrix already released.
  FreeThresholdMatrix(p);
  if (p->palette) EngDeletePalette(p->palette);
  p->palette = nullptr;
  StrataFreePdev(p);
}
