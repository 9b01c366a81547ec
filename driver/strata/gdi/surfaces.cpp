/*
 * Sets up the drawing surface for one of two models and, for banding, moves the band over the page
 * until its end. Enabling sizes the cell, allocates buffers and creates the surfaces;
 * StrataStartBanding then places the first band, and each StrataNextBand outputs the band just
 * drawn before it moves on. All state sits in the StrataPdev: bandStep and bandProgress count in
 * units of 8 pixels, and a bandStep of 0 marks a band that is handed out but not output. Enabling
 * flips bandsAcross for a page turned by 180 degrees and disabling flips it back, so the two calls
 * must pair up.
 */
#include "driver/strata/gdi/surfaces.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "driver/strata/gdi/band_output.h"
#include "driver/strata/gdi/job_stream.h"
#include "driver/strata/gdi/placement.h"
#include "platform/memory/memory.h"
#include "platform/trace/trace.h"

namespace {

// Counts down by one for each refused attempt in BandAllocation. As EnableBandSurface retries with
// one band more, a count of 2 makes it settle on its third geometry rather than fail, unless the
// band is already at its smallest.
std::atomic<ULONG> g_failBands{0};

// Columns and Rows are divisors in CellSize, so a setting of 0 or less counts as 1.
LONG Columns(const StrataPdev* p) { return std::max<LONG>(1, DmGet32(p->devmode, dmo::nupColumns)); }
LONG Rows(const StrataPdev* p) { return std::max<LONG>(1, DmGet32(p->devmode, dmo::nupRows)); }
// Rounds up to a multiple of m, for v of 0 or more: Up(244, 8) is 251 / 8 * 8 = 248.
LONG Up(LONG v, LONG m) { return (v + m - 1) / m * m; }

// Takes the band direction as it was before the 180 degree flip, since that decides whether the
// cell's sides are swapped against the sheet. The band area is multiplied back from the cell, so
// the remainder of the division drops out: a width of 4961 in 2 columns gives cells of 2480 and an
// area of 4960.
void CellSize(StrataPdev* p, bool acrossBefore) {
  if (p->nupMode) {
    if (!acrossBefore) {
      p->cellWidth = p->physicalWidth / Columns(p), p->cellHeight = p->physicalLength / Rows(p);
      p->bandAreaWidth = p->cellWidth * Columns(p), p->bandAreaHeight = p->cellHeight * Rows(p);
    } else {
      p->cellWidth = p->physicalLength / Rows(p), p->cellHeight = p->physicalWidth / Columns(p);
      p->bandAreaWidth = p->cellWidth * Rows(p), p->bandAreaHeight = p->cellHeight * Columns(p);
    }
  } else {
    p->cellWidth = p->pageWidth, p->cellHeight = p->pageHeight;
    p->bandAreaWidth = p->pageWidth, p->bandAreaHeight = p->pageHeight;
  }
}

bool AllocatePagePlanes(StrataPdev* p, DWORD bytes) {
  const bool keep = p->pdevFlags & kPdevKeepPlanes;
  // The keep flag holds for one enabling only, so it is cleared before any return.
  p->pdevFlags &= ~kPdevKeepPlanes;
  const bool colour = StrataColourJob(p);
  if (keep && p->pagePlanes[3]) return true;
  p->pagePlaneBytes = bytes;
  // A black-only job gets plane 3 alone, which is also why plane 3 is the one tested above. GPTR
  // hands out zeroed memory, so new planes start without ink.
  for (int i = colour ? 0 : 3; i < 4; ++i) {
    if (p->pagePlanes[i]) continue;
    p->pagePlanes[i] = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
    if (!p->pagePlanes[i]) {
      FreePagePlanes(p);
      return false;
    }
  }
  return true;
}

BYTE* BandAllocation(size_t bytes) {
  if (g_failBands) {
    --g_failBands;
    return nullptr;
  }
  return static_cast<BYTE*>(GlobalAlloc(GPTR, bytes));
}

// Goes in reverse order of creation: unlock, delete the surfaces, and free the pixels last,
// because the band bitmap is built directly on bandBits.
void ReleaseBand(StrataPdev* p) {
  if (p->bandSurfobj) EngUnlockSurface(p->bandSurfobj);
  p->bandSurfobj = nullptr;
  if (p->bandSurface) EngDeleteSurface(p->bandSurface);
  p->bandSurface = nullptr;
  if (p->deviceSurface) EngDeleteSurface(p->deviceSurface);
  p->deviceSurface = nullptr;
  ze::FreeGlobalBlock(p->bandBits);
}

HSURF EnableBandSurface(StrataPdev* p) {
  const bool acrossBefore = p->bandsAcross != 0;
  // The old direction is saved first because CellSize needs it, while the band geometry below uses
  // the flipped one.
  if (p->rotate180) p->bandsAcross ^= 1;
  CellSize(p, acrossBefore);
  // The loop adds one more before its first use. With a cellHeight of 6600 and blockLines of 128
  // this gives 25 + 1 = 26, so the first try is 27 bands, each Up(6600 / 27, 8) = 248 lines high.
  p->bandCount = p->cellHeight / static_cast<LONG>(2 * p->blockLines) + 1;
  p->bandWidth = p->bandAreaWidth, p->bandHeight = p->bandAreaHeight;
  if (p->nupMode &&
      !AllocatePagePlanes(p, static_cast<DWORD>(p->pageHeightPixels) * p->bytesPerLine * StrataPlaneFactor(p, true)))
    return nullptr;
  // Without n-up AllocatePagePlanes is not called, so the keep flag has to be cleared here as
  // well.
  p->pdevFlags &= ~kPdevKeepPlanes;
  // Every failed allocation adds a band and so asks for a smaller buffer, until the band is down
  // to 32 pixels wide or 8 high. A buffer that already exists is taken as it is, after one pass
  // for the geometry.
  for (;;) {
    ++p->bandCount;
    if (p->bandsAcross) {
      p->bandWidth = Up(p->surfaceWidth / p->bandCount, 8);
      p->bandHeight = Up(p->surfaceHeight, 32);
    } else {
      p->bandWidth = Up(p->surfaceWidth, 32);
      p->bandHeight = Up(p->surfaceHeight / p->bandCount, 8);
    }
    // With a width that is a multiple of 4, a 24-bit row of bandWidth * 3 bytes is already DWORD
    // aligned. The bitmap's stride and the row arithmetic in FillBandWhite both rest on that.
    p->bandWidth = Up(p->bandWidth, 4);
    if (p->bandBits) break;
    p->bandBits = BandAllocation(static_cast<size_t>(p->bandHeight) * p->bandWidth * 3);
    if (p->bandBits || p->bandWidth <= 32 || p->bandHeight <= 8) break;
  }
  if (!p->bandBits) {
    FreePagePlanes(p);
    return nullptr;
  }
  const SIZEL size{p->bandWidth, p->bandHeight};
  p->bandSurface = EngCreateBitmap(size, p->bandWidth * 3, BMF_24BPP, BMF_TOPDOWN, p->bandBits);
  if (p->bandSurface && EngAssociateSurface(p->bandSurface, p->hdev, kBandHooks))
    p->bandSurfobj = EngLockSurface(p->bandSurface);
  if (p->bandSurfobj) {
    // Must come before the fill, which finds the device record through dhpdev.
    p->bandSurfobj->dhpdev = reinterpret_cast<DHPDEV>(p);
    const RECTL all{0, 0, p->bandWidth, p->bandHeight};
    FillBandWhite(p->bandSurfobj, &all, 0xFFFFFF);
    EngMarkBandingSurface(p->bandSurface);
    p->pdevFlags |= kPdevBandSurface;
    // The engine is given this device surface, while the bitmap stays locked as bandSurfobj for
    // the driver's own use.
    p->deviceSurface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), size, BMF_24BPP);
    p->bandStep = p->printableLength / 8;
    if (p->deviceSurface && EngAssociateSurface(p->deviceSurface, p->hdev, kBandHooks) &&
        EngMarkBandingSurface(p->deviceSurface))
      return p->deviceSurface;
  }
  ReleaseBand(p);
  FreePagePlanes(p);
  p->pdevFlags &= ~kPdevBandSurface;
  return nullptr;
}

HSURF EnableDeviceSurface(StrataPdev* p) {
  const bool acrossBefore = p->bandsAcross != 0;
  if (p->rotate180) p->bandsAcross ^= 1;
  CellSize(p, acrossBefore);
  if (!AllocatePagePlanes(p, static_cast<DWORD>(p->pageHeightPixels + 1) * p->bytesPerLine * StrataPlaneFactor(p, false)))
    return nullptr;
  SIZEL size{p->cellWidth, p->cellHeight};
  const LONG scale = DmGet32(p->devmode, dmo::scalePercent);
  // Half of the enlargement is added to each side length: a cellWidth of 4800 at 150 percent grows
  // by 4800 * 0.5 * 0.5 = 1200 to 6000.
  if (DmGet16(p->devmode, dmo::enlargeSurface) && scale > 100) {
    p->surfaceGrowX = static_cast<LONG>(p->cellWidth * (scale - 100.0) / 100.0 * 0.5);
    p->surfaceGrowY = static_cast<LONG>(p->cellHeight * (scale - 100.0) / 100.0 * 0.5);
    size.cx += p->surfaceGrowX, size.cy += p->surfaceGrowY;
  }
  // This model keeps its only surface in bandSurface, so ReleaseBand deletes it on disabling.
  p->bandSurface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), size, BMF_24BPP);
  if (p->bandSurface && EngAssociateSurface(p->bandSurface, p->hdev, kDeviceHooks)) return p->bandSurface;
  if (p->bandSurface) EngDeleteSurface(p->bandSurface);
  p->bandSurface = nullptr;
  FreePagePlanes(p);
  return nullptr;
}

}  // namespace

void FailStrataBandAllocations(ULONG count) { g_failBands = count; }

// The order of the tests matters. At 600 with flags 0x3 the first one wins and both models get 2;
// with 0x2 alone banding gets 4 and the device surface 1.
DWORD StrataPlaneFactor(const StrataPdev* p, bool banding) {
  if (p->resolution == 600 && (p->resolutionFlags & 0x1)) return 2;
  if (banding && (p->resolutionFlags & 0x2)) return 4;
  if (p->resolution == 300 && (p->resolutionFlags & 0x10)) return 4;
  return 1;
}

// Also called after a partly failed allocation, when some of the planes are still null.
void FreePagePlanes(StrataPdev* p) {
  for (BYTE*& plane : p->pagePlanes) ze::FreeGlobalBlock(plane);
  ze::FreeGlobalBlock(p->savedPagePlaneK);
}

HSURF StrataEnableSurface(StrataPdev* p) {
  if (!ValidPdev(p)) return nullptr;
  return UsesBandingModel(p) ? EnableBandSurface(p) : EnableDeviceSurface(p);
}

void StrataDisableSurface(StrataPdev* p) {
  if (!ValidPdev(p)) return;
  ReleaseBand(p);
  if (!(p->pdevFlags & kPdevKeepPlanes)) FreePagePlanes(p);
  p->pdevFlags &= ~kPdevBandSurface;
  if (p->rotate180) p->bandsAcross ^= 1;
}

void StrataSheetBookkeeping(StrataPdev* p, bool deviceModel) {
  const DEVMODEW& pub = p->devmode.pub;
  const bool landscape = pub.dmOrientation.get() == 2;
  if (p->sheetsOutput == 0 && !(p->pdevFlags & kPdevJobBegun)) {
    if (p->nupMode && landscape) p->nupMode |= 4;
    p->pdevFlags |= kPdevJobBegun;
  }
  // Index 0 is the first logical page of a sheet. Its orientation is recorded for the sheet, and
  // the landscape bit 4 can only be cleared again while no sheet has been output.
  if (p->logicalPageIndex == 0) {
    if (p->nupMode) {
      if (p->sheetsOutput == 0) p->nupMode = landscape ? (p->nupMode | 4) : (p->nupMode & ~4);
      p->nupFirstOrientation = pub.dmOrientation.get();
      StartSheetLayout(p);
    } else {
      p->nupMode = 0;
    }
  }
  if (p->nupMode) {
    // The placement runs before the index is raised, so it sees a zero-based page index, whereas
    // the gutter gets a sheet number that starts at 1.
    ComputeBindingEdge(p);
    ComputeGutterOffsets(p, static_cast<LONG>(p->sheetsOutput) + 1);
    PlaceLogicalPage(p);
    if (deviceModel) ShiftRotatedPage(p);
    ++p->logicalPageIndex;
  }
  p->bandProgress = 0;
  p->perPageByte = static_cast<BYTE>(DmGet16(p->devmode, dmo::perPageByte));
}

namespace {

// The first band of a page, or of a poster page's sheet: the band order
// the page's turn asks for.
void FirstBand(StrataPdev* p) {
  p->bandProgress = 0;
  p->bandOriginX = p->bandOriginY = 0;
  const LONG turns = DmGet16(p->devmode, dmo::rotationFlags);
  // When banding starts from the far end, the first band gets a step of 0: FinishStrataBand skips
  // its output, and StrataNextBand hands out the same origin again with a real step.
  if (p->bandsAcross) {
    if (p->bandCount != 1 && !(turns & 2)) p->bandOriginX = p->pageWidth - p->bandWidth, p->bandStep = 0;
    else p->bandStep = p->bandWidth / 8;
  } else {
    if (p->bandCount != 1 && (turns & 1)) p->bandOriginY = p->pageHeight - p->bandHeight, p->bandStep = 0;
    else p->bandStep = p->bandHeight / 8;
  }
  p->bandStep = std::min(p->bandStep, (p->bandsAcross ? p->pageWidth : p->pageHeight) / 8);
  p->bandsHandedOut = 1;
}

// A band's origin on the page GDI draws: a poster page's sheets lie side by
// side on it, across first.
void BandOrigin(const StrataPdev* p, POINTL* origin) {
  LONG columns = 1, rows = 1;
  StrataPosterTiles(p, &columns, &rows);
  // With 2 columns, tile 3 lies in column 1 and row 1, one page to the right and one down.
  origin->x = p->bandOriginX - p->bandOriginOffsetX + (p->posterTile % columns) * p->pageWidth;
  origin->y = p->bandOriginY - p->bandOriginOffsetY + (p->posterTile / columns) * p->pageHeight;
}

}  // namespace

BOOL StrataStartBanding(StrataPdev* p, POINTL* origin) {
  if (!ValidPdev(p) || !origin) return FALSE;
  if (IsDuplexJob(p) && p->duplexSide == 0) AdvanceDuplexSide(p);
  StrataSheetBookkeeping(p, false);
  p->posterTile = 0;
  FirstBand(p);
  BandOrigin(p, origin);
  p->bandOriginGiven = 1;
  return TRUE;
}

namespace {

// The bands a page can hold: its extent over the band's, the band handed
// out twice when banding from the far end, and one for a last part band.
LONG BandsOfPage(const StrataPdev* p) {
  const LONG extent = p->bandsAcross ? p->pageWidth : p->pageHeight;
  const LONG band = std::max<LONG>(1, p->bandsAcross ? p->bandWidth : p->bandHeight);
  return extent / band + 3;
}

}  // namespace

BOOL StrataNextBand(StrataPdev* p, SURFOBJ* surface, POINTL* origin) {
  if (!ValidPdev(p) || !origin) return FALSE;
  const bool banding = UsesBandingModel(p);
  // The finished band is output first, while bandStep and the origin still describe it.
  if (!(banding ? FinishStrataBand(p->bandSurfobj) : OutputStrataDevicePage(surface))) return FALSE;
  p->bandProgress += p->bandStep;
  const LONG turns = DmGet16(p->devmode, dmo::rotationFlags);
  // A step of 0 leaves the origin where it is and only sets the real step. Otherwise the origin
  // moves by one band and is held at 0: a page 1000 wide with bands of 304 gives 696 twice, then
  // 392, 88 and 0 in place of -216.
  if (p->bandsAcross) {
    if (p->bandStep) {
      p->bandOriginX += (turns & 2) ? p->bandWidth : -p->bandWidth;
      p->bandStep = p->bandWidth / 8;
    } else {
      p->bandStep = (p->pageWidth - p->bandOriginX) / 8;
    }
    p->bandOriginX = std::max<LONG>(p->bandOriginX, 0);
  } else {
    if (p->bandStep) {
      p->bandOriginY += (turns & 1) ? -p->bandHeight : p->bandHeight;
      p->bandStep = p->bandHeight / 8;
    } else {
      p->bandStep = (p->pageHeight - p->bandOriginY) / 8;
    }
    p->bandOriginY = std::max<LONG>(p->bandOriginY, 0);
  }
  const LONG extent = p->bandsAcross ? p->pageWidth : p->pageHeight;
  // Every page ends within the bands it can hold: a band geometry that does
  // not advance (a page less than a step high) fails the page rather than
  // banding it forever.
  if (++p->bandsHandedOut > BandsOfPage(p) && p->bandProgress * 8 < extent) {
    OutputDebugStringA("ZEHS_UM: the page's bands do not reach its end; the page geometry is damaged\n");
    return FALSE;
  }
  BandOrigin(p, origin);
  p->bandOriginGiven = 1;
  LONG columns = 1, rows = 1;
  StrataPosterTiles(p, &columns, &rows);
  // A page of 6600 lines with bands of 248 has a step of 31: 26 bands reach 6448, and the 27th
  // reaches 6696 and ends the page.
  if (p->bandProgress * 8 >= extent && p->posterTile + 1 < columns * rows) {
    // The next sheet of the poster page: its bands start over.
    ++p->posterTile;
    FirstBand(p);
    BandOrigin(p, origin);
  } else if (p->bandProgress * 8 >= extent) {
    // An origin of -1, -1 tells GDI that the page has no more bands.
    origin->x = origin->y = -1;
    p->devmode.pub.dmYResolution.set(p->resolution);
    if (!StrataFlushSpool(p)) {
      p->pdevFlags |= kPdevWriteFailed;
      return FALSE;
    }
  }
  RECTL all{0, 0, p->bandWidth, p->bandHeight};
  return EngEraseSurface(banding ? p->bandSurfobj : surface, &all, 0xFFFFFF);
}

BOOL FinishStrataBand(SURFOBJ* band) {
  if (!band) return FALSE;
  auto* p = reinterpret_cast<StrataPdev*>(band->dhpdev);
  if (!ValidPdev(p)) return FALSE;
  // The abort check comes before any output, so an aborted job gets its abort record instead of
  // the band.
  if (EngCheckAbort(band)) {
    WriteStrataAbortRecord(p);
    return FALSE;
  }
  return p->bandStep ? OutputStrataBand(band, FALSE) : TRUE;
}

// Ignores the colour and reports TRUE even when there is nothing to fill. The rectangle is clamped
// to the band, and the left < right test keeps a negative width from becoming a huge byte count.
BOOL FillBandWhite(SURFOBJ* band, const RECTL* r, ULONG) {
  if (!band || !r) return TRUE;
  auto* p = reinterpret_cast<StrataPdev*>(band->dhpdev);
  if (!ValidPdev(p) || !p->bandBits) return TRUE;
  const LONG left = std::clamp<LONG>(r->left, 0, p->bandWidth), right = std::clamp<LONG>(r->right, 0, p->bandWidth);
  const LONG top = std::clamp<LONG>(r->top, 0, p->bandHeight), bottom = std::clamp<LONG>(r->bottom, 0, p->bandHeight);
  for (LONG y = top; y < bottom && left < right; ++y)
    std::memset(p->bandBits + static_cast<size_t>(y) * p->bandWidth * 3 + 3 * left, 0xFF, 3 * static_cast<size_t>(right - left));
  return TRUE;
}
