/*
 * Runs a print job from start to end for both drawing models, the band bitmap and the device page.
 * The document start fills the buffers, modules and screens that the page calls rely on. A page
 * send then either leaves an n-up sheet open for its next cell or puts the sheet out and flushes
 * the spool buffer. The document end sends a sheet left partly filled, writes the job end and
 * releases everything. The flag word ties the calls together: a failed flush sets
 * kPdevWriteFailed, after which page calls fail and the job end reports failure.
 */
#include "driver/strata/gdi/document.h"

#include <algorithm>
#include <cstring>

#include "driver/strata/gdi/band_output.h"
#include "driver/strata/gdi/blits.h"
#include "driver/strata/gdi/escapes.h"
#include "driver/strata/gdi/job_header.h"
#include "driver/strata/gdi/job_stream.h"
#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/placement.h"
#include "driver/strata/gdi/surfaces.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"

namespace {

void FreeBuffers(StrataPdev* p) {
  ze::FreeGlobalBlock(p->spoolBuffer);
  p->spoolFill = 0;
  for (PlaneBuffer& b : p->planes) {
    ze::FreeGlobalBlock(b.buffer);
    b = {};
  }
  ze::FreeGlobalBlock(p->lineBufferA);
  ze::FreeGlobalBlock(p->lineBufferB);
}

// On false, whatever was already allocated stays in the device; the caller frees it through
// StrataReleaseDocument.
bool AllocateBuffers(StrataPdev* p, bool banding) {
  p->spoolBuffer = static_cast<BYTE*>(GlobalAlloc(GPTR, kSpoolBufferSize));
  if (!p->spoolBuffer) return false;
  p->spoolFill = 0;
  p->spoolCapacity = kSpoolBufferSize;
  // Every model keeps the four block buffers: the page end fills the last
  // block of each plane from them.
  const bool twoBitDevice = !banding && (p->resolutionFlags & 0x2);
  // One line more than a block holds, doubled for two-bit output: 128 lines of 600 bytes give 129
  // * 600 = 77400 bytes, or 154800.
  const DWORD bytes = (p->blockLines + 1) * p->bytesPerLine * (twoBitDevice ? 2 : 1);
  // A job without colour starts at index 3, so the last plane alone gets a buffer.
  for (int i = StrataColourJob(p) ? 0 : 3; i < 4; ++i) {
    PlaneBuffer& b = p->planes[i];
    b.buffer = b.cursor = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
    if (!b.buffer) return false;
    b.fill = 0;
    b.size = bytes;
  }
  if (banding) {
    // The larger of four bytes per printable line and the width rounded up to a multiple of 8:
    // length 7016 and width 4961 compare 28064 with 4968, so 28064 is taken.
    p->lineBufferBytes = std::max<DWORD>(4 * static_cast<DWORD>(p->printableLength),
                                         static_cast<DWORD>((p->printableWidth + 7) / 8 * 8));
    p->lineBufferA = static_cast<BYTE*>(GlobalAlloc(GPTR, p->lineBufferBytes));
    p->lineBufferB = static_cast<BYTE*>(GlobalAlloc(GPTR, p->lineBufferBytes));
    if (!p->lineBufferA || !p->lineBufferB) return false;
  }
  return true;
}

}  // namespace

void StrataReleaseDocumentBuffers(StrataPdev* p) { FreeBuffers(p); }

// The encoders are ended first, while the buffers and the JBIG module still exist.
void StrataReleaseDocument(StrataPdev* p) {
  EndStrataEncoders(p);
  ze::FreeGlobalBlock(p->docName);
  FreeBuffers(p);
  FreeStrataJbigModule(p);
  UnloadColorModules(p);
}

BOOL StrataStartDoc(SURFOBJ* s, LPCWSTR docName, DWORD jobId) {
  StrataPdev* p = PdevOf(s);
  if (!p) return FALSE;
  if (p->jobId == 0) p->jobId = jobId;
  p->pdevFlags |= kPdevDocOpen | kPdevHeaderPending;
  bool ok = true;
  // A device reset within a job keeps its sheet count, page index and document name.
  if (!(p->pdevFlags & kPdevReset)) {
    p->sheetsOutput = 0;
    p->logicalPageIndex = 0;
    ze::FreeGlobalBlock(p->docName);
    if (docName) {
      const size_t n = static_cast<size_t>(lstrlenW(docName)) + 1;
      p->docName = static_cast<LPWSTR>(GlobalAlloc(GPTR, n * sizeof(WCHAR)));
      if (p->docName) std::memcpy(p->docName, docName, n * sizeof(WCHAR));
      ok = p->docName != nullptr;
    }
  }
  // The steps are chained on `ok`, so the first failure skips the rest, and a module that is
  // already loaded is used again.
  ok = ok && AllocateBuffers(p, UsesBandingModel(p));
  // Both modules are needed whatever the printer data says of compression.
  ok = ok && (p->jbigModule || LoadStrataJbigModule(p));
  ok = ok && (p->colorModule || LoadColorModules(p));
  if (ok) EnsureStrataScreens(p);
  if (!ok) {
    StrataReleaseDocument(p);
    p->pdevFlags &= ~(kPdevDocOpen | kPdevHeaderPending);
    return FALSE;
  }
  return TRUE;
}

BOOL StrataStartPage(SURFOBJ* s) {
  StrataPdev* p = PdevOf(s);
  if (!p || (p->pdevFlags & kPdevWriteFailed) || !(p->pdevFlags & kPdevDocOpen)) return FALSE;
  // The device page model books each page as it starts; the banding model does so while no band
  // has been counted.
  if (!UsesBandingModel(p) || p->bandCount == 0) StrataSheetBookkeeping(p, !UsesBandingModel(p));
  return TRUE;
}

BOOL StrataSendPage(SURFOBJ* s) {
  StrataPdev* p = PdevOf(s);
  if (!p || (p->pdevFlags & kPdevWriteFailed)) return FALSE;
  // Counts of zero or below become 1, so the product is at least 1; 2 columns by 2 rows give 4
  // cells.
  const LONG cells = std::max<LONG>(1, DmGet32(p->devmode, dmo::nupColumns)) * std::max<LONG>(1, DmGet32(p->devmode, dmo::nupRows));
  if (UsesBandingModel(p)) {
    if (p->nupMode && p->logicalPageIndex < cells) {
      // The sheet goes on: the band is white again for the next cell.
      const RECTL all{0, 0, p->bandWidth, p->bandHeight};
      return FillBandWhite(p->bandSurfobj, &all, 0xFFFFFF);
    }
    if (IsDuplexJob(p) && p->duplexSide == 0) AdvanceDuplexSide(p);
    // A cancel or a failure caught here fails the page.
    if (!FinishStrataBand(p->bandSurfobj)) return FALSE;
    RECTL all{0, 0, p->bandWidth, p->bandHeight};
    // The sheet has gone out, so the bitmap must be white before the next one draws into it.
    const BOOL erased = p->nupMode ? FillBandWhite(p->bandSurfobj, &all, 0xFFFFFF)
                                   : EngEraseSurface(p->bandSurfobj, &all, 0xFFFFFF);
    if (!erased) return FALSE;
    if (!StrataFlushSpool(p)) {
      p->pdevFlags |= kPdevWriteFailed;
      return FALSE;
    }
    p->devmode.pub.dmYResolution.set(p->resolution);
    p->logicalPageIndex = 0;
    return erased;
  }
  if (p->nupMode) {
    if (p->logicalPageIndex < cells) return TRUE;
    p->cellOriginX = p->gutterOffsetX;
    p->cellOriginY = p->gutterOffsetY;
  }
  if (IsDuplexJob(p) && p->duplexSide == 0) AdvanceDuplexSide(p);
  // The result is held back so that the spool is flushed even when the output failed; a failed
  // flush overrides it.
  const BOOL out = OutputStrataDevicePage(s);
  if (!StrataFlushSpool(p)) {
    p->pdevFlags |= kPdevWriteFailed;
    return FALSE;
  }
  p->devmode.pub.dmYResolution.set(p->resolution);
  p->logicalPageIndex = 0;
  p->blackCleanupPending = FALSE;
  return out;
}

BOOL StrataEndDoc(SURFOBJ* s, FLONG) {
  StrataPdev* p = PdevOf(s);
  if (!p) return FALSE;
  BOOL ok = TRUE;
  // An n-up sheet with free cells was held back by StrataSendPage: five pages at four per sheet
  // leave the fifth to be put out here.
  if (p->logicalPageIndex && p->nupMode && !(p->pdevFlags & kPdevWriteFailed)) {
    ok = UsesBandingModel(p) ? OutputStrataBand(p->bandSurfobj, TRUE) : OutputStrataDevicePage(s);
    if (ok && !StrataFlushSpool(p)) p->pdevFlags |= kPdevWriteFailed, ok = FALSE;
    p->logicalPageIndex = 0;
  }
  // The job end closes a job header: a job whose every sheet was skipped
  // as blank sends nothing at all.
  const bool headerWritten = !(p->pdevFlags & kPdevHeaderPending) || p->sheetsOutput > 0;
  if (ok && (p->pdevFlags & kPdevJobBegun) && headerWritten) {
    WriteStrataJobEnd(p);
    if (!StrataFlushSpool(p)) p->pdevFlags |= kPdevWriteFailed;
  }
  // A job whose bytes did not all reach the printer never ends as printed.
  if (p->pdevFlags & kPdevWriteFailed) ok = FALSE;
  StrataReleaseDocument(p);
  // StrataReleaseDocument leaves the overlay alone, so it is freed here; a document start that
  // fails keeps it.
  ze::FreeGlobalBlock(p->overlayDib.data);
  p->overlayDib = {};
  p->pdevFlags &= ~(kPdevDocOpen | kPdevJobBegun | kPdevReset | kPdevHeaderPending);
  return ok;
}
