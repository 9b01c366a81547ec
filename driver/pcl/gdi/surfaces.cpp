#include "driver/pcl/gdi/surfaces.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "driver/pcl/gdi/geometry.h"
#include "driver/pcl/gdi/nup.h"
#include "driver/pcl/gdi/raster_header.h"
#include "driver/pcl/gdi/raster_road.h"
#include "driver/pcl/gdi/spool.h"
#include "platform/memory/memory.h"

namespace {

PclPdev* PdevOf(SURFOBJ* so) {
  auto* p = so ? reinterpret_cast<PclPdev*>(so->dhpdev) : nullptr;
  return ValidPdev(p) ? p : nullptr;
}

bool Poster(const PclPdev* p) { return p->devmode.layoutMode.get() == 2 && p->posterColumns * p->posterRows > 1; }

// A poster's sheets band: the engine draws each tile by its band origins.
bool Whole(const PclPdev* p) { return (p->nupMode & 1) || (p->devmode.watermarkFlags.get() && !Poster(p)); }

// The sheet the bands cover, in pixels: a poster's, one tile.
void SheetSize(const PclPdev* p, DWORD& w, DWORD& h) {
  w = (p->nupMode & 1) ? p->sheetWidth : p->printableWidth;
  h = (p->nupMode & 1) ? p->sheetHeight : p->printableHeight;
  if (Poster(p)) w = static_cast<DWORD>(p->posterTileWidth), h = static_cast<DWORD>(p->posterTileHeight);
}

// Where the band at (bandX, bandY) of the sheet lies on the page the engine
// draws: a poster sheet shows its tile, the tile of the page counted last.
POINTL BandOrigin(const PclPdev* p) {
  if (!Poster(p) || !p->pageCount) return {p->bandX, p->bandY};
  const POINTL tile = PclPosterTileOrigin(p, p->pageCount - 1);
  return {p->bandX + tile.x, p->bandY + tile.y};
}

BOOL EraseBand(PclPdev* p) { return p->bandObject && EngEraseSurface(p->bandObject, nullptr, 0xFFFFFF); }

}  // namespace

HSURF PclEnableDeviceSurface(PclPdev* p) {
  LONG w = static_cast<LONG>(p->printableWidth), h = static_cast<LONG>(p->printableHeight);
  if (p->nupMode & 1) {
    const DWORD across = p->rotated ? p->nupRows : p->nupColumns, down = p->rotated ? p->nupColumns : p->nupRows;
    w = static_cast<LONG>(p->sheetWidth / std::max<DWORD>(across, 1));
    h = static_cast<LONG>(p->sheetHeight / std::max<DWORD>(down, 1));
  }
  if ((p->devmode.detailBits.get() & kDetailDriverScaling) && p->scale) {
    w = static_cast<LONG>(static_cast<int64_t>(w) * 1000 / p->scale + 1);
    h = static_cast<LONG>(static_cast<int64_t>(h) * 1000 / p->scale + 1);
  }
  p->hpglClipSet = false;
  p->penState1 = 4095;
  HSURF s = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(p), {w, h}, BMF_24BPP);
  if (!s) return nullptr;
  if (!EngAssociateSurface(s, p->engineDevice, kDeviceSurfaceHooks)) {
    EngDeleteSurface(s);
    return nullptr;
  }
  p->deviceSurface = p->surface = s;
  return s;
}

namespace {

void ReleaseBandBitmap(PclPdev* p) {
  if (p->bandObject) EngUnlockSurface(p->bandObject);
  p->bandObject = nullptr;
  if (p->surface == p->bandBitmap) p->surface = nullptr;
  if (p->bandBitmap) EngDeleteSurface(p->bandBitmap);
  p->bandBitmap = nullptr;
}

// The band buffer is the surface's unless a reset handed it on to the next
// instance, which then owns it.
void FreeBandBuffer(PclPdev* p) {
  if (!(p->status & kStatusBandBufferTaken)) {
    ze::FreeGlobalBlock(p->bandBuffer);
  }
}

}  // namespace

HSURF PclEnableBandSurface(PclPdev* p) {
  // A buffer handed on by a reset holds the n-up sheet in progress; without
  // one, a surface enabled before gives back its bitmap and buffer.
  ze::GlobalBlock handed;
  if (p->status & kStatusBandBufferTaken) {
    handed.reset(p->bandBuffer);
    p->status &= ~kStatusBandBufferTaken;
  } else {
    FreeBandBuffer(p);
  }
  p->bandBuffer = nullptr;
  ReleaseBandBitmap(p);
  if (Whole(p)) p->bandDivisor = 0;
  DWORD sheetW, sheetH;
  SheetSize(p, sheetW, sheetH);
  if (!sheetW || !sheetH) return nullptr;
  const bool fresh = !handed;
  ze::GlobalBlock buffer;
  DWORD w = sheetW, h = sheetH;
  do {
    ++p->bandDivisor;
    if (p->rotated) w = sheetW / p->bandDivisor, h = sheetH;
    else w = sheetW, h = sheetH / p->bandDivisor;
    const ULONGLONG bytes = static_cast<ULONGLONG>(w) * h * 3;
    if (handed) buffer = std::move(handed);
    else if (w && h && bytes <= kMaxBandBytes) buffer.reset(GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes)));
    p->bandBytes = bytes;
  } while (!buffer && w > 32 && h > 8 && !Whole(p) && p->bandDivisor < 8);
  if (!buffer) return nullptr;
  p->bandBuffer = static_cast<BYTE*>(buffer.release());
  // A new sheet buffer starts white: a page drawn smaller than its cell (a
  // booklet's) leaves the rest of the sheet without ink.
  if (fresh && Whole(p)) std::memset(p->bandBuffer, 0xFF, static_cast<size_t>(p->bandBytes));
  p->bandWidth = w;
  p->bandHeight = h;
  p->leftoverX = static_cast<LONG>(static_cast<int64_t>(w) * (p->rotated ? p->bandDivisor : 1) - sheetW);
  p->leftoverY = static_cast<LONG>(static_cast<int64_t>(h) * (p->rotated ? 1 : p->bandDivisor) - sheetH);
  auto fail = [&]() -> HSURF {
    ReleaseBandBitmap(p);
    FreeBandBuffer(p);
    return nullptr;
  };
  SIZEL size{static_cast<LONG>(w), static_cast<LONG>(h)};
  BYTE* bits = p->bandBuffer;
  if (p->nupMode & 1) {
    // The bitmap is the sheet's drawing area, one cell of the sheet buffer.
    size = PclNupDrawingSize(p);
    const POINTL at = PclNupDrawingArea(p);
    bits = p->bandBuffer + (static_cast<size_t>(at.y) * w + at.x) * 3;
  }
  p->bandBitmap = EngCreateBitmap(size, static_cast<LONG>(w * 3), BMF_24BPP, BMF_TOPDOWN, bits);
  if (!p->bandBitmap || !EngAssociateSurface(p->bandBitmap, p->engineDevice, kBandSurfaceHooks)) return fail();
  p->bandObject = EngLockSurface(p->bandBitmap);
  if (!p->bandObject) return fail();
  p->bandObject->dhpdev = reinterpret_cast<DHPDEV>(p);
  if (!EraseBand(p)) return fail();
  if (Whole(p)) {
    p->bandRows = p->rotated ? sheetW : sheetH;
    p->bandGroups = (p->bandRows + 7) / 8;
  } else {
    EngMarkBandingSurface(p->bandBitmap);
    p->status |= kStatusBanding;
  }
  p->surface = p->bandBitmap;
  return p->bandBitmap;
}

void PclDisableBandSurface(PclPdev* p) {
  ReleaseBandBitmap(p);
  if (p->deviceSurface) EngDeleteSurface(p->deviceSurface);
  p->deviceSurface = nullptr;
  FreeBandBuffer(p);
  ze::FreeGlobalBlock(p->overlayWork);
  p->surface = nullptr;
}

HSURF DrvEnableSurface(DHPDEV dhpdev) {
  auto* p = reinterpret_cast<PclPdev*>(dhpdev);
  if (!ValidPdev(p)) return nullptr;
  return p->raster ? PclEnableBandSurface(p) : PclEnableDeviceSurface(p);
}

VOID DrvDisableSurface(DHPDEV dhpdev) {
  auto* p = reinterpret_cast<PclPdev*>(dhpdev);
  if (!ValidPdev(p)) return;
  if (p->raster) {
    PclDisableBandSurface(p);
  } else if (p->deviceSurface) {
    EngDeleteSurface(p->deviceSurface);
    p->deviceSurface = p->surface = nullptr;
  }
}

namespace {

// The band at `done` rows into the sheet along the banding axis: forwards
// from the top (left), or backwards from the bottom (right). Its origin
// and the rows it sends; every band but the last sends all its rows.
void PlaceBand(PclPdev* p, DWORD extent, DWORD done, bool reverse) {
  const DWORD step = p->rotated ? p->bandWidth : p->bandHeight;
  const DWORD rows = std::min(step, extent - done);
  const LONG at = static_cast<LONG>(reverse ? extent - done - rows : done);
  (p->rotated ? p->bandX : p->bandY) = at;
  p->bandRows = rows;
  p->bandGroups = (rows + 7) / 8;
}

}  // namespace

BOOL DrvStartBanding(SURFOBJ* so, POINTL* origin) {
  PclPdev* p = PdevOf(so);
  if (!p || !origin) return FALSE;
  if (!p->raster) return TRUE;
  DWORD sheetW, sheetH;
  SheetSize(p, sheetW, sheetH);
  p->bandX = p->bandY = 0;
  p->groupsDone = 0;
  p->rowsDone = 0;
  const DWORD extent = p->rotated ? sheetW : sheetH;
  const bool reverse = p->devmode.optionBits424.get() & (p->rotated ? 0x2 : 0x1);
  if (reverse && p->bandDivisor != 1) {
    // The first reversed band sends nothing: the first DrvNextBand places
    // the last band (ending at the sheet's end) and erases it, and the
    // engine draws there again.
    (p->rotated ? p->bandX : p->bandY) =
        static_cast<LONG>((p->bandDivisor - 1) * (p->rotated ? p->bandWidth : p->bandHeight));
    p->bandRows = 0;
    p->bandGroups = 0;
  } else {
    PlaceBand(p, extent, 0, false);
  }
  *origin = BandOrigin(p);
  return TRUE;
}

BOOL DrvNextBand(SURFOBJ* so, POINTL* origin) {
  PclPdev* p = PdevOf(so);
  if (!p || !origin) return FALSE;
  if (!p->raster) return TRUE;
  // The band just drawn goes out through the raster road; an abort ends here.
  if (!PclOutputRasterPage(so)) return FALSE;
  DWORD sheetW, sheetH;
  SheetSize(p, sheetW, sheetH);
  const DWORD extent = p->rotated ? sheetW : sheetH;
  p->groupsDone += p->bandGroups;
  p->rowsDone += p->bandRows;
  if (p->rowsDone >= extent) {
    *origin = {-1, -1};
    p->bandGroups = 0;  // nothing is left for the end of the page
    p->bandRows = 0;
    EndRasterPage(p);
    return PclEndOfPageFlush(p);
  }
  PlaceBand(p, extent, p->rowsDone, p->devmode.optionBits424.get() & (p->rotated ? 0x2 : 0x1));
  *origin = BandOrigin(p);
  return EraseBand(p);
}
