/*
 * Splits band bitmaps into three 1-bit planes, compresses them row by row and frames the result
 * with the page and job text of the header functions. A document start allocates the spool, the
 * adaptive block and the row buffers; the bands then use them, and the document end writes the job
 * end and frees them. The two row buffers swap roles from row to row, so that each plane is
 * encoded against the row above it. Progress between calls lives in the status bits and in
 * groupsDone and nupCell of the shared PclPdev. With n-up, sending a page merely moves it to its
 * cell until the sheet is full.
 */
#include "driver/pcl/gdi/raster_road.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/halftone.h"
#include "driver/pcl/gdi/nup.h"
#include "driver/pcl/gdi/pdev_lifecycle.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/raster_header.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_road.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"

namespace {

// Null for a missing surface or a device that fails ValidPdev; the entry points below answer FALSE
// on it before they touch any state.
PclPdev* PdevOf(SURFOBJ* so) {
  auto* p = so ? reinterpret_cast<PclPdev*>(so->dhpdev) : nullptr;
  return ValidPdev(p) ? p : nullptr;
}

// The colour module writes 16-bit sheet widths.
constexpr DWORD kMaxSheetWidth = 0xFFFF;

void FreeDocumentBuffers(PclPdev* p) {
  ze::FreeGlobalBlock(p->docName);
  PclFreeSpool(p);
  PclFreeAdaptiveBlock(p);
  ze::FreeGlobalBlock(p->rows[0]);
  ze::FreeGlobalBlock(p->rows[1]);
  ze::FreeGlobalBlock(p->workRows[0]);
  ze::FreeGlobalBlock(p->workRows[1]);
}

// Zero-filled memory. A request for 0 bytes or for more than 0x7FFFFFFF answers null, so an empty
// printable width fails the document start just as lack of memory does.
BYTE* Alloc(ULONGLONG bytes) {
  if (!bytes || bytes > 0x7FFFFFFF) return nullptr;
  return static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes)));
}

// One bit per pixel: a band 4800 pixels wide takes 600 bytes a plane, 1800 for the three planes of
// a row.
DWORD PlaneBytes(const PclPdev* p) { return p->bandWidth / 8; }

bool Nup(const PclPdev* p) { return p->nupMode & 1; }

DWORD Cells(const PclPdev* p) {
  const NupGrid g = PclNupGrid(p);
  return g.columns * g.rows;
}

BOOL EraseBand(PclPdev* p) { return p->bandObject && EngEraseSurface(p->bandObject, nullptr, 0xFFFFFF); }


// The drawing area of an n-up sheet once its page is on the sheet: the
// page moves to its cell unless it is the sheet's last.
void PlaceNupPage(PclPdev* p) {
  // nupCell counts from 1. On a sheet of four cells, nupCell 3 gives cell 2 and the page is moved;
  // nupCell 4 gives cell 3 and the page stays where it was drawn.
  const DWORD cell = p->nupCell ? p->nupCell - 1 : 0;
  if (cell + 1 >= Cells(p)) return;
  PclNupMoveCell(p, PclNupPagePosition(p, cell), PclNupDrawingArea(p));
}

}  // namespace

BOOL PclEndOfPageFlush(PclPdev* p) {
  if (p->devmode.pub.dmYResolution.get() != static_cast<SHORT>(p->resolution))
    p->devmode.pub.dmYResolution.set(static_cast<SHORT>(p->resolution));
  // The status bit is tested beside the flush, so a write lost earlier in the sheet fails it even
  // when this last flush succeeds.
  if (!PclFlushSpool(p) || (p->status & kStatusWriteFailed)) {
    p->status |= kStatusWriteFailed;
    return FALSE;
  }
  return TRUE;
}

void LoadImageModule(PclPdev* p) {
  if (p->imageModule) return;
  std::u16string path = PclDriverPath();
  // The cut keeps the trailing backslash. The bare name, which leaves the folder to the system's
  // search order, is tried when the full path fails or has no folder.
  const size_t slash = path.find_last_of(u'\\');
  HMODULE m = nullptr;
  if (slash != std::u16string::npos) m = LoadLibraryW((path.substr(0, slash + 1) + u"ZRASLSCU.DLL").c_str());
  if (!m) m = LoadLibraryW(u"ZRASLSCU.DLL");
  if (!m) return;
  p->imageProcess = ze::ProcAddress<PFN_ImageProcess>(m, "KVT_img_proc_ex_2");
  if (!p->imageProcess) {
    FreeLibrary(m);
    return;
  }
  p->imageModule = m;
}

void UnloadImageModule(PclPdev* p) {
  if (p->imageModule) FreeLibrary(p->imageModule);
  p->imageModule = nullptr;
  p->imageProcess = nullptr;
  // The work block goes together with its size, its uniqueness value and the cache, so that a
  // module loaded later starts with none of them.
  ze::FreeGlobalBlock(p->imageWork);
  p->imageWorkSize = 0;
  p->imageUniq = 0;
  p->imageCache = {};
}

BOOL PclStartDoc(SURFOBJ* so, LPWSTR docName, DWORD jobId) {
  PclPdev* p = PdevOf(so);
  if (!p) return FALSE;
  // The vector road without a device surface has nothing to start yet: success, with no module
  // loaded and no job id taken.
  if (!p->raster && !so->dhsurf) return TRUE;
  if (p->devmode.colorOutput.get() == 1 && p->devmode.superColor.get()) LoadImageModule(p);
  // The first nonzero job id stays; a later start on the same device does not replace it.
  if (!p->jobId) p->jobId = jobId;
  return p->raster ? PclStartDocRaster(so, docName) : PclStartDocVector(so, docName);
}

BOOL PclStartDocRaster(SURFOBJ* so, LPWSTR docName) {
  PclPdev* p = PdevOf(so);
  if (!p) return FALSE;
  p->status |= kStatusDocStarted | kStatusFirstBand;
  // A continued document keeps its counters, its n-up cell and its name; the buffers further down
  // are allocated anew either way.
  if (!(p->status & kStatusContinued)) {
    p->pageCount = 0;
    p->nupCell = 0;
    p->jobPageCount = 0;
    ze::FreeGlobalBlock(p->docName);
    const size_t n = docName ? std::char_traits<char16_t>::length(docName) : 0;
    // The block is zeroed and one character longer than the name, so the copy needs no terminator
    // of its own; a null name becomes an empty string.
    p->docName = reinterpret_cast<WCHAR*>(Alloc((n + 1) * sizeof(WCHAR)));
    if (!p->docName) return FALSE;
    if (n) std::memcpy(p->docName, docName, n * sizeof(WCHAR));
  }
  // Row buffers hold the three planes of one row; the work rows the
  // printable width rounded up to whole bytes.
  const ULONGLONG longest = std::max<ULONGLONG>({p->printableWidth, p->printableHeight, p->bandWidth});
  const ULONGLONG work = (static_cast<ULONGLONG>(p->printableWidth) + 7) & ~7ull;
  ze::FreeGlobalBlock(p->rows[0]);
  ze::FreeGlobalBlock(p->rows[1]);
  ze::FreeGlobalBlock(p->workRows[0]);
  ze::FreeGlobalBlock(p->workRows[1]);
  const bool fits = p->bandWidth <= kMaxSheetWidth;
  // The chain stops at the first failure and the branch below frees whatever was obtained, the
  // document name included. With a longest side of 6800 pixels each row buffer takes 20400 bytes.
  const bool ok = fits && PclAllocSpool(p) && PclAllocAdaptiveBlock(p, PlaneBytes(p)) &&
                  (p->rows[0] = Alloc(3 * longest)) && (p->rows[1] = Alloc(3 * longest)) &&
                  (p->workRows[0] = Alloc(work)) && (p->workRows[1] = Alloc(work));
  if (!ok) {
    FreeDocumentBuffers(p);
    return FALSE;
  }
  ResetEmitterCaches(p);
  p->language = 0;
  p->lastFinal = TRUE;
  return LoadDitherModule(p);
}

BOOL PclOutputRasterPage(SURFOBJ* so) {
  PclPdev* p = PdevOf(so);
  if (!p) return FALSE;
  if (EngCheckAbort(so)) {
    WritePclReset(p);
    return FALSE;
  }
  // Without band groups there is nothing to send, which counts as success.
  return p->bandGroups ? PclOutputBand(so) : TRUE;
}

BOOL PclOutputBand(SURFOBJ* so) {
  PclPdev* p = PdevOf(so);
  if (!p || !p->rows[0] || !p->rows[1] || !p->bandBuffer) return FALSE;
  const DWORD planes = PlaneBytes(p);
  // Both rows start at zero, so the band's first row is encoded against an empty one and does not
  // depend on the band before.
  std::memset(p->rows[0], 0, 3 * static_cast<size_t>(planes));
  std::memset(p->rows[1], 0, 3 * static_cast<size_t>(planes));
  // kStatusHeaderWritten outlasts the band: it keeps StartRasterPage from running again here and
  // tells PclEndDocRaster that a job end is owed.
  if (p->status & kStatusFirstBand) {
    if (!(p->status & kStatusHeaderWritten)) {
      if (!StartRasterPage(p)) return FALSE;
      p->status |= kStatusHeaderWritten;
    }
    p->status &= ~kStatusFirstBand;
  }
  if (p->groupsDone == 0 && !StartRasterGraphics(p)) return FALSE;
  if (!StartRasterBand(p)) return FALSE;
  const DWORD rows = PclBandRows(p);
  BOOL ok = TRUE;
  for (DWORD row = 0; ok && row < rows; ++row) ok = PclOutputColorRow(so, row);
  // These steps run after a failed row too: the pending row header must precede the block's flush,
  // and the escape then ends raster graphics, so the printer is not left waiting for rows.
  FlushPendingRowHeader(p);
  ok = FlushRasterBlock(p) && ok;
  PclEmitEscape(p, "\x1B*r", 'c', "0", TRUE);
  p->block.count = 0;
  ok = ok && !(p->status & kStatusWriteFailed);
  // While the banding bit is set more bands of the page are to come, and the page end is left to
  // the last of them.
  if (p->status & kStatusBanding) return ok;
  return ok ? EndRasterPage(p) : FALSE;
}

BOOL PclOutputColorRow(SURFOBJ* so, DWORD row) {
  PclPdev* p = PdevOf(so);
  if (!p || !p->makeDDBitmap) return FALSE;
  // Indexed by the engine's BMF_ value: BMF_24BPP is 5 and gives 24. Index 0 is a filler the range
  // check below keeps out.
  static const DWORD kBits[] = {0, 1, 4, 8, 16, 24, 32};
  const ULONG format = so->iBitmapFormat;
  if (format < 1 || format > 6) return FALSE;
  const DWORD bits = kBits[format];
  const DWORD planes = PlaneBytes(p);
  // Row 5 is written to rows[1] and encoded against row 4 in rows[0]; the next row swaps them.
  BYTE* current = p->rows[row & 1];
  BYTE* previous = p->rows[(row & 1) ^ 1];
  BYTE* out[3] = {current, current + planes, current + 2 * planes};
  // The band buffer has 3 bytes a pixel whatever the surface format: at 4800 pixels, row 2 starts
  // at byte 28800.
  const BYTE* source = p->bandBuffer + static_cast<size_t>(row) * p->bandWidth * 3;
  if (!p->makeDDBitmap(p->ditherWork, source, p->bandWidth, out)) return FALSE;
  if (Nup(p) && p->devmode.pageBorder.get())
    for (BYTE* plane : out) PclDrawNupBorders(p, plane, planes, static_cast<DWORD>(p->bandY) + row);
  // Borders and marks go into the planes before encoding, so they are also part of the seed for
  // the next row.
  PclDrawPosterMarks(p, out, planes, p->bandX, p->bandY + static_cast<LONG>(row));
  for (int c = 0; c < 3; ++c) {
    const DWORD flushes = p->block.flushes;
    if (!EncodeColorRow(out[c], planes, previous + c * planes, p, bits)) return FALSE;
    if (p->block.flushes != flushes) {
      // A new transfer starts every plane from a zero seed: the planes of
      // this row already sent seed the next row with zeros, the planes
      // still to come are encoded against zeros.
      std::memset(current, 0, static_cast<size_t>(c) * planes);
      // With c = 1, plane 0 of the current row and plane 2 of the previous one are cleared, and
      // plane 1 of the current row stays as the next row's seed.
      std::memset(previous + (c + 1) * planes, 0, static_cast<size_t>(2 - c) * planes);
    }
  }
  return TRUE;
}

BOOL PclSendPageRaster(SURFOBJ* so) {
  PclPdev* p = PdevOf(so);
  if (!p) return FALSE;
  if (Nup(p) && p->nupCell < Cells(p)) {
    PlaceNupPage(p);
    return TRUE;
  }
  ++p->sheetCount;
  ++p->jobPageCount;
  BOOL ok = PclOutputRasterPage(so);
  // Erasing and flushing go ahead after a failed output as well, so the next sheet starts on a
  // white band; the failure is still reported.
  const BOOL erased = EraseBand(p);
  if (Nup(p)) PclNupClearRect(p, {0, 0, static_cast<LONG>(p->bandWidth), static_cast<LONG>(p->bandHeight)});
  ok = PclEndOfPageFlush(p) && ok;
  p->nupCell = 0;
  return ok && erased;
}

BOOL PclEndDocRaster(SURFOBJ* so) {
  PclPdev* p = PdevOf(so);
  if (!p) return FALSE;
  BOOL ok = TRUE;
  if (Nup(p) && p->nupCell && !(p->status & kStatusWriteFailed)) {
    // A sheet left partly filled: its pages are in their cells.
    ++p->sheetCount;
    ++p->jobPageCount;
    // Back to the first group, so that PclOutputBand starts raster graphics for this extra sheet.
    p->groupsDone = 0;
    ok = PclOutputRasterPage(so) && PclEndOfPageFlush(p);
    p->nupCell = 0;
  }
  // A document that never wrote its header gets no job end either. The flush stands first in the
  // condition and so runs even when the job end failed.
  if (p->status & kStatusHeaderWritten) {
    const BOOL end = WriteRasterJobEnd(p);
    ok = PclEndOfPageFlush(p) && end && ok;
  }
  // The spool goes with the other buffers, so this has to follow the last flush.
  FreeDocumentBuffers(p);
  p->status &= ~(kStatusDocStarted | kStatusHeaderWritten | kStatusContinued);
  UnloadDitherModule(p);
  return ok && !(p->status & kStatusWriteFailed);
}
