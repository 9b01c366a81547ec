#include "driver/pcl/gdi/pdev_lifecycle.h"
#include "driver/pcl/gdi/text.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "driver/common/gdi/module_entries.h"
#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/font_directory.h"
#include "driver/pcl/gdi/geometry.h"
#include "driver/pcl/gdi/binding.h"
#include "driver/pcl/gdi/halftone.h"
#include "driver/pcl/gdi/printer_info.h"
#include "driver/pcl/gdi/raster_header.h"
#include "driver/pcl/gdi/raster_road.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_setup.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"

namespace {

std::u16string g_driverPath;

// Carries the DEVMODE's fields from `first` up to `end` over to a new PDEV.
void CopyDevmodeFields(PclPdev* n, const PclPdev* o, size_t first, size_t end) {
  std::memcpy(reinterpret_cast<BYTE*>(&n->devmode) + first, reinterpret_cast<const BYTE*>(&o->devmode) + first,
              end - first);
}

bool CopyText(LPCWSTR from, WCHAR* to, size_t size) {
  if (!from) return false;
  const size_t n = std::char_traits<char16_t>::length(from);
  if (n + 1 > size) return false;
  std::char_traits<char16_t>::copy(to, from, n + 1);
  return true;
}

void FreeEscapes(PclPdev* p) {
  for (EscapeBuffer& e : p->escapes) {
    ze::FreeGlobalBlock(e.data);
    e.size = 0;
  }
  p->overlayCount = 0;
  p->fontSubstCount = 0;
}

// A copy of an escape buffer (exactly its bytes), or false when memory is short.
bool CopyEscape(const EscapeBuffer& from, EscapeBuffer& to) {
  if (!from.data) return true;
  to.data = static_cast<BYTE*>(GlobalAlloc(GPTR, from.size ? from.size : 1));
  if (!to.data) return false;
  std::memcpy(to.data, from.data, from.size);
  to.size = from.size;
  return true;
}

void MoveEscape(EscapeBuffer& from, EscapeBuffer& to) {
  ze::FreeGlobalBlock(to.data);
  to = from;
  from = {};
}

}  // namespace

LPCWSTR PclDriverPath() { return g_driverPath.c_str(); }

void PclSettleLayout(PclPdev* p) {
  DriverDevmode& dm = p->devmode;
  if (dm.layoutMode.get() == 2) {
    if (!(p->savedPaper.flags & 1))
      p->savedPaper = {dm.pub.dmPaperSize.get(), dm.pub.dmPaperWidth.get(), dm.pub.dmPaperLength.get(),
                       static_cast<DWORD>(1 | (dm.paper264Option.get() ? 0x10 : 0))};
    dm.bandArea.set(static_cast<SHORT>(dm.bandArea.get() & ~0x10));
    dm.detailBits.set(static_cast<WORD>(dm.detailBits.get() | 1));
    dm.driverScale.set(100);
    dm.nupColumns.set(1);
    dm.nupRows.set(1);
  } else if (dm.layoutMode.get() == 1) {
    dm.pub.dmDuplex.set(2);
    dm.nupRows.set(2);
    const bool four = dm.bookletFlags.get() & 0x20;
    dm.pagesPerSheet.set(four ? 4 : 2);
    dm.nupColumns.set(four ? 2 : 1);
    dm.pageBorder.set(0);
    dm.portraitDirection.set(0);
    if (dm.bookletFlags.get() & 0x2) {
      dm.landscapeDirection.set(1);
      dm.nupOrder.set(dm.pub.dmOrientation.get() == 2 ? 0x80004 : 0x20001);
    } else {
      dm.nupOrder.set(0x10001);
      dm.landscapeDirection.set(0);
    }
    if (dm.bandArea.get() & 0x10) dm.bandArea.set(18);
  }
}

BOOL PclInitPdev(PclPdev* p, const DEVMODEW* devmode, LPCWSTR driverName) {
  p->scale = 1000;
  p->penState1 = 4095;
  p->penState2 = 256;
  p->brushCounter = 256;
  // A DEVMODE whose header cannot be read as one makes no device.
  if (devmode && !CheckedDevmodeSize(devmode)) return FALSE;
  p->signature1 = p->signature2 = kPdevSignature;
  p->lastFinal = TRUE;
  p->model = FindModelEntry(driverName);
  // No device from a model whose data the user interface has not read
  // (or refused): its record would have no paper.
  if (!p->model || !p->model->loaded.get()) return FALSE;
  p->caps = p->model->caps;
  CopyText(driverName, p->modelName, 65);
  // A second set-up of the same device keeps its block.
  if (!p->work4) p->work4 = static_cast<DWORD*>(GlobalAlloc(GPTR, 4));
  if (!p->work4) return FALSE;
  p->status = 0;
  const ze::GlobalBlock info(GetPrinterInfo2(p->printer));
  const auto* printerInfo = static_cast<const PRINTER_INFO_2W*>(info.get());
  if (!printerInfo || !BuildDefaultDevmodeForPrinter(&p->devmode, printerInfo->pPrinterName, p->printer)) return FALSE;
  if (devmode) MergeDevmode(&p->devmode, devmode, &p->caps);
  const WORD finisher = p->caps.finisherType.get();
  p->caps.finisherType.set(static_cast<WORD>((p->devmode.installedOptions.get() & kOptFinisher) ? finisher | kFinisherInstalled
                                                                     : finisher & ~kFinisherInstalled));
  SHORT quality = p->devmode.pub.dmPrintQuality.get();
  const SHORT asked = quality;
  p->resolution = static_cast<WORD>(ResolveResolution(&p->caps, &quality));
  if (asked >= -4 && asked <= -1) {
    const LONG cls = GetResolutionFlags(&p->caps, asked, (p->caps.flags.get() & kCapTrue1200) && p->devmode.blackFinishDerived.get());
    p->resolutionClass = static_cast<WORD>(cls);
  }
  DriverDevmode& dm = p->devmode;
  if (dm.jobType.get() == 1 && dm.pub.dmCopies.get() == 1) dm.jobType.set(0);
  if (dm.colorOutput.get() == 0) dm.colorOutput.set(8);
  PclSettleLayout(p);
  if (p->savedPaper.flags & 1) {
    const SHORT saved = p->savedPaper.paper;
    p->pjlPaper = static_cast<WORD>(saved > 355 || saved == 256 ? ((p->savedPaper.flags & 0x10) ? 264 : 263) : saved);
  } else {
    p->pjlPaper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  }
  if (dm.reductionByGraphics.get() && dm.pub.dmScale.get() < 100) {
    p->scale = static_cast<WORD>(std::max<int>(dm.pub.dmScale.get(), 0) * 10);
    dm.pub.dmScale.set(100);
  }
  const SHORT paper = dm.pub.dmPaperSize.get();
  if (paper >= 616 && paper <= 656) dm.pub.dmPaperSize.set(278);
  else if (paper > 355 || paper == 256) dm.pub.dmPaperSize.set(static_cast<SHORT>(dm.paper264Option.get() ? 264 : 263));
  dm.pub.dmYResolution.set(static_cast<SHORT>(p->resolution));
  p->raster = dm.renderMode.get() != 0;
  if (!PclComputePaperGeometry(p)) return FALSE;
  p->pageCount = 0;
  const SHORT copies = dm.pub.dmCopies.get();
  p->copies = copies > 0 ? copies : 1;
  return TRUE;
}

PclPdev* PclEnablePdev(DEVMODEW* devmode, LPWSTR deviceName, ULONG patternCount, HSURF* patterns, ULONG gdiInfoSize,
                       ULONG* gdiInfo, ULONG devInfoSize, DEVINFO* devInfo, HDEV engine, HANDLE printer) {
  if (!printer || !engine || !deviceName) return nullptr;
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (!needed) return nullptr;
  std::vector<BYTE> driver(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, driver.data(), needed, &needed)) return nullptr;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(driver.data());
  if (!info->pName) return nullptr;
  if (info->pDriverPath) g_driverPath = info->pDriverPath;
  const std::u16string driverName = info->pName;
  {
    ModuleLockHold hold;
    LoadModelData(driverName.c_str(), nullptr, FALSE);
  }
  // An entry the caches could not fill is no model.
  const ModelEntry* entry = FindModelEntry(driverName.c_str());
  if (!entry || !entry->loaded.get()) return nullptr;
  auto* p = static_cast<PclPdev*>(GlobalAlloc(GPTR, sizeof(PclPdev)));
  if (!p) return nullptr;
  p->printer = printer;
  p->engineDevice = engine;
  // Paper 82 (double postcard, rotated) is built with the other orientation;
  // the caller's DEVMODE reads as before afterwards.
  SHORT savedOrientation = 0;
  const bool flip = devmode && ze::spooler::DevmodeSize(devmode) >= 220 && devmode->dmPaperSize.get() == 82;
  if (flip) {
    savedOrientation = devmode->dmOrientation.get();
    devmode->dmOrientation.set(savedOrientation == 1 ? 2 : 1);
  }
  const BOOL init = PclInitPdev(p, devmode, driverName.c_str());
  if (flip) devmode->dmOrientation.set(savedOrientation);
  if (!init) {
    PclFreePdev(p);
    return nullptr;
  }
  p->capA3 = p->caps.flags.get() & kCapA3Printer;
  p->capTrue1200 = p->caps.flags.get() & kCapTrue1200;
  p->capBit25 = p->caps.flags.get() & (1u << 25);
  ReadPclPrinterData(p);
  ComputeBindingState(p);
  bool ok;
  if (p->raster) {
    p->screen = ChooseHalftoneScreen(p);
    ok = p->screen && SetupHalftoneScreen(p) &&
         PclFillRasterGdiInfo(p, gdiInfoSize, reinterpret_cast<GDIINFO*>(gdiInfo));
    p->bandDivisor = p->printerData.banding;
    ok = ok && PclFillRasterDevInfo(p, devInfoSize, devInfo);
  } else {
    p->fonts = LoadDeviceFontDirectory(printer, p->model);
    InitDeviceFontLists(p);
    ok = p->fonts || !(p->caps.flags.get() & kCapResidentFont);
    if (ok) {
      p->selfModule = LoadLibraryW(g_driverPath.c_str());
      ok = p->selfModule != nullptr;
    }
    if (ok && (p->devmode.detailBits.get() & 0x2)) {
      p->screen = ChooseHalftoneScreen(p);
      ok = p->screen && SetupHalftoneScreen(p);
    }
    ok = ok && PclFillVectorGdiInfo(p, gdiInfoSize, reinterpret_cast<GDIINFO*>(gdiInfo));
    p->bandDivisor = p->printerData.banding;
    ok = ok && PclFillDevInfo(p, devInfoSize, devInfo);
  }
  if (!ok) {
    DrvDisablePDEV(reinterpret_cast<DHPDEV>(p));
    return nullptr;
  }
  if (patterns) std::memset(patterns, 0, sizeof(HSURF) * patternCount);
  return p;
}

VOID DrvCompletePDEV(DHPDEV dhpdev, HDEV engine) {
  auto* p = reinterpret_cast<PclPdev*>(dhpdev);
  if (ValidPdev(p)) p->engineDevice = engine;
}

namespace {

// What both resets share: the document's name and counters, the status
// bits, and the special-mode values once the old instance wrote its header.
void ResetCommon(PclPdev* o, PclPdev* n) {
  if (o->status & kStatusDocStarted) {
    ze::FreeGlobalBlock(n->docName);
    n->docName = o->docName;  // moved: one owner
    o->docName = nullptr;
    PclFlushSpool(o);
    PclFreeSpool(o);
    ze::FreeGlobalBlock(o->rows[0]);
    ze::FreeGlobalBlock(o->rows[1]);
    n->pageCount = o->pageCount;
    n->status |= (o->status & (kStatusDocStarted | kStatusHeaderWritten)) | kStatusContinued;
  }
  if (o->status & kStatusHeaderWritten)
    CopyDevmodeFields(n, o, offsetof(DriverDevmode, manualDuplexPages), offsetof(DriverDevmode, imageMode));
}

}  // namespace

namespace {

// The settings an n-up sheet in progress must keep to go on in the new
// instance.
bool SameSheet(const PclPdev* o, const PclPdev* n) {
  const DEVMODEW& a = o->devmode.pub;
  const DEVMODEW& b = n->devmode.pub;
  return a.dmOrientation.get() == b.dmOrientation.get() && a.dmPaperSize.get() == b.dmPaperSize.get() &&
         a.dmPrintQuality.get() == b.dmPrintQuality.get() && a.dmDefaultSource.get() == b.dmDefaultSource.get() &&
         o->nupMode == n->nupMode && o->nupColumns == n->nupColumns && o->nupRows == n->nupRows;
}

}  // namespace

BOOL PclResetPdevRaster(PclPdev* o, PclPdev* n) {
  if (!ValidPdev(o) || !ValidPdev(n)) return FALSE;
  BOOL ok = TRUE;
  if ((o->status & kStatusDocStarted) && (o->nupMode & 1) && o->nupCell && o->bandBuffer) {
    if (SameSheet(o, n) && (n->nupMode & 1)) {
      // The sheet goes on in the new instance: its buffer and cell index.
      n->bandBuffer = o->bandBuffer;
      n->nupCell = o->nupCell;
      o->status |= kStatusBandBufferTaken;
      n->status |= kStatusBandBufferTaken;
    } else if (o->bandObject) {
      // The old sheet is finished as it stands.
      ++o->sheetCount;
      ++o->jobPageCount;
      o->groupsDone = 0;
      ok = PclOutputRasterPage(o->bandObject);
      o->nupCell = 0;
      ++o->pageCount;
    }
  }
  ResetCommon(o, n);
  return ok;
}

BOOL PclResetPdevVector(PclPdev* o, PclPdev* n) {
  if (!ValidPdev(o) || !ValidPdev(n)) return FALSE;
  const bool started = o->status & kStatusDocStarted;
  // An n-up sheet in progress goes on in the new instance when the sheet
  // stays the same; otherwise it is finished as it stands.
  const bool sheetGoesOn = SameSheet(o, n) && (n->nupMode & 1);
  if (started && (o->nupMode & 1) && o->vec.cellIndex && !sheetGoesOn && o->spool) {
    ResetVectorMedia(o);
    ++o->sheetCount;
    ++o->jobPageCount;
    o->vec.cellIndex = 0;
  }
  // A new paper or print quality: the next page writes its page size, and
  // a new quality its resolution block (whose printer reset loses the page
  // size too).
  if (o->devmode.pub.dmPaperSize.get() != n->devmode.pub.dmPaperSize.get()) n->status |= kStatusPaperChanged;
  if (o->devmode.pub.dmPrintQuality.get() != n->devmode.pub.dmPrintQuality.get())
    n->status |= kStatusResolutionChanged | kStatusPaperChanged;
  ResetCommon(o, n);
  // The document data is copied (the new instance keeps its own where it
  // has one); the PJL-related buffers move, so each has exactly one owner.
  static const EscapeSlot kCopied[] = {kEscJobName, kEscPrintFile, kEscColour1, kEscColour2};
  for (EscapeSlot s : kCopied)
    if (!n->escapes[s].data && !CopyEscape(o->escapes[s], n->escapes[s])) return FALSE;
  static const EscapeSlot kMoved[] = {kEscDocName, kEscPort, kEsc11050, kEsc11054, kEsc11029, kEsc11032, kEsc11033,
                                      kEsc11034, kEsc11035, kEsc11036, kEscTime, kEscHost, kEscMac, kEsc11042,
                                      kEsc11043, kEsc11051, kEsc11052, kEsc11053, kEsc11057};
  for (EscapeSlot s : kMoved)
    if (o->escapes[s].data) MoveEscape(o->escapes[s], n->escapes[s]);
  std::memcpy(n->overlays, o->overlays, sizeof n->overlays);
  n->overlayCount = o->overlayCount;
  n->copies = o->copies;
  n->jobId = o->jobId;
  n->paperCode11100 = o->paperCode11100;
  n->sheetCount = o->sheetCount;
  // The watermark's settings, its flags through its character set.
  CopyDevmodeFields(n, o, offsetof(DriverDevmode, watermarkFlags), offsetof(DriverDevmode, selector794));
  n->pageSide = o->pageSide;
  n->savedPaper = o->savedPaper;  // the poster's own paper stays saved
  // The page set-up's state (last source, orientation written, angles),
  // the sheet in progress and the HP-GL/2 drawing state: the printer
  // keeps them across the reset.
  n->vec = o->vec;
  // The soft fonts stay in the printer: their list moves.
  n->text.softFonts = o->text.softFonts;
  n->text.idSet = o->text.idSet;
  o->text.softFonts = nullptr;
  o->text.idSet = 0;
  n->originX = o->originX;
  n->originY = o->originY;
  n->frameHeight = o->frameHeight;  // the frame stays the printer's
  if (started) n->status |= kStatusContinued;
  n->status |= kStatusContinued;
  return TRUE;
}

void PclFreePdev(PclPdev* p) {
  if (!p) return;
  FreeEscapes(p);
  ze::FreeGlobalBlock(p->docName);
  ze::FreeGlobalBlock(p->work4);
  PclFreeSpool(p);
  PclFreeAdaptiveBlock(p);
  ze::FreeGlobalBlock(p->rows[0]);
  ze::FreeGlobalBlock(p->rows[1]);
  ze::FreeGlobalBlock(p->workRows[0]);
  ze::FreeGlobalBlock(p->workRows[1]);
  ze::FreeGlobalBlock(p->overlayWork);
  if (!(p->status & kStatusBandBufferTaken)) ze::FreeGlobalBlock(p->bandBuffer);
  p->signature1 = p->signature2 = 0;
  GlobalFree(p);
}

VOID DrvDisablePDEV(DHPDEV dhpdev) {
  auto* p = reinterpret_cast<PclPdev*>(dhpdev);
  if (!ValidPdev(p)) return;
  FreeSoftFonts(p);
  FreeGlyphSurface(p);
  FreeDeviceFontDirectory(p->fonts);
  p->fonts = nullptr;
  ze::FreeGlobalBlock(p->matrix);
  if (p->selfModule) FreeLibrary(p->selfModule);
  p->selfModule = nullptr;
  UnloadDitherModule(p);
  UnloadImageModule(p);
  if (p->palette) EngDeletePalette(p->palette);
  p->palette = nullptr;
  PclFreePdev(p);
}
