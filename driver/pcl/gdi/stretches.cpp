#include "driver/pcl/gdi/stretches.h"

#include <algorithm>
#include <cstdlib>

#include "driver/common/gdi/clip_rects.h"
#include "driver/pcl/gdi/blits.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/vector_images.h"

namespace {

constexpr DWORD kSrcInvert = 0x6666;

bool Scaled(const PclPdev* p) { return DmBytes(p)[1060] & 1; }

// a + (b - a) * num / den, rounded to the nearest, in 64 bits.
LONG Proportion(LONG a, LONG b, LONGLONG num, LONGLONG den) {
  if (!den) return a;
  const LONGLONG span = static_cast<LONGLONG>(b) - a, scaled = span * num;
  const LONGLONG q = (scaled >= 0 ? scaled + std::llabs(den) / 2 : scaled - std::llabs(den) / 2) / den;
  return static_cast<LONG>(a + q);
}

// The destination kept on the surface, one axis: an edge beyond it moves to
// it and the source edge by the share kept. FALSE when both lie beyond.
bool ClampAxis(LONG size, LONG& d0, LONG& d1, LONG s0, LONG& s1) {
  if (d0 >= size && d1 >= size) return false;
  const LONG far = std::max(d0, d1);
  if (far > size) {
    const LONGLONG extent = std::llabs(static_cast<LONGLONG>(d1) - d0);
    const LONGLONG kept = extent - (far - size);
    s1 = static_cast<LONG>(s0 + (static_cast<LONGLONG>(s1) - s0) * kept / std::max<LONGLONG>(extent, 1));
    (d1 > d0 ? d1 : d0) = size;
  }
  return true;
}

// The engine's call for one rectangle pair.
BOOL Engine(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* d, RECTL* s,
            POINTL* maskPoint, BRUSHOBJ* brush, DWORD rop4, bool withRop) {
  return withRop ? EngStretchBltROP(target, source, mask, clip, xlate, nullptr, nullptr, d, s, maskPoint, COLORONCOLOR,
                                    brush, rop4)
                 : EngStretchBlt(target, source, mask, clip, xlate, nullptr, nullptr, d, s, maskPoint, COLORONCOLOR);
}

// Edges of tile k of n on one axis: cut along the longer of the two spans,
// the other by proportion, each inside its own span.
void TileEdges(LONG d0, LONG d1, LONG s0, LONG s1, LONGLONG k, LONGLONG n, LONG* de0, LONG* de1, LONG* se0,
               LONG* se1) {
  const LONGLONG dl = static_cast<LONGLONG>(d1) - d0, sl = static_cast<LONGLONG>(s1) - s0;
  auto at = [&](LONGLONG i, LONG* d, LONG* s) {
    if (std::llabs(dl) >= std::llabs(sl)) {
      *d = static_cast<LONG>(d0 + dl * i / n);
      *s = Proportion(s0, s1, static_cast<LONGLONG>(*d) - d0, dl);
    } else {
      *s = static_cast<LONG>(s0 + sl * i / n);
      *d = Proportion(d0, d1, static_cast<LONGLONG>(*s) - s0, sl);
    }
    *d = std::clamp(*d, std::min(d0, d1), std::max(d0, d1));
    *s = std::clamp(*s, std::min(s0, s1), std::max(s0, s1));
  };
  at(k, de0, se0);
  at(k + 1, de1, se1);
  if (k + 1 == n) *de1 = d1, *se1 = s1;
}

bool WellOrdered(const RECTL& r) { return r.left < r.right && r.top < r.bottom; }

// The vector stretch of a growing source (or any 1-bpp one) as a scaled
// raster image; FALSE when the case is the engine's.
bool StretchVector(PclPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   const RECTL& d, const RECTL& src, BRUSHOBJ* brush, DWORD rop4, bool withRop, BOOL* result) {
  if (!source || mask || !WellOrdered(d) || !WellOrdered(src) || (clip && clip->iDComplexity == DC_COMPLEX))
    return false;
  const bool mono = source->iBitmapFormat == BMF_1BPP;
  if (!mono && (d.right - d.left < src.right - src.left || d.bottom - d.top < src.bottom - src.top)) return false;
  RECTL D = d;
  if (clip && clip->iDComplexity != DC_TRIVIAL && !IntersectRectAdjustOrigin(&d, &clip->rclBounds, &D, nullptr, nullptr)) {
    *result = TRUE;
    return true;
  }
  auto edge = [&](LONG v) { return Scaled(p) ? static_cast<LONG>(static_cast<LONGLONG>(v) * p->scale / 1000) : v; };
  const LONGLONG dpi = std::max<LONG>(p->resolution, 1);
  const LONG height = static_cast<LONG>((static_cast<LONGLONG>(edge(D.bottom)) - edge(D.top)) * 7200 / dpi);
  const LONG width = static_cast<LONG>((static_cast<LONGLONG>(edge(D.right)) - edge(D.left)) * 7200 / dpi);
  // The source inside its bitmap, and the part of it the clipped
  // destination shows.
  RECTL s{std::max<LONG>(src.left, 0), std::max<LONG>(src.top, 0), 0, 0};
  s.right = std::min<LONG>(src.right, source->sizlBitmap.cx);
  s.bottom = std::min<LONG>(src.bottom, source->sizlBitmap.cy);
  if (s.right <= s.left || s.bottom <= s.top) {
    *result = TRUE;
    return true;
  }
  const LONGLONG dw = d.right - d.left, dh = d.bottom - d.top;
  LONG x0 = Proportion(s.left, s.right, D.left - d.left, dw), x1 = Proportion(s.left, s.right, D.right - d.left, dw);
  LONG y0 = Proportion(s.top, s.bottom, D.top - d.top, dh), y1 = Proportion(s.top, s.bottom, D.bottom - d.top, dh);
  if (x1 <= x0) x1 = x0 + 1;
  if (y1 <= y0) y1 = y0 + 1;
  p->blitHeight = static_cast<LONG>(dh);
  p->blitWidth = static_cast<LONG>(dw);
  if (!height || !width) {
    *result = TRUE;
    return true;
  }
  SetDestinationSize(p, height, width);
  const ImagePiece piece{D, {x0, y0}, {x1 - x0, y1 - y0}};
  *result = withRop ? VectorBlitBrushROP(target, source, mask, xlate, piece, brush, rop4)
                    : VectorStretchSource(target, source, xlate, piece, 0xCC);
  return true;
}

BOOL Stretch(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, COLORADJUSTMENT* adjust,
             POINTL* halftone, RECTL* dest, RECTL* sourceRect, POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush,
             DWORD rop4, bool withRop) {
  PclPdev* p = PdevOfDevice(target);
  if (!p || !dest || !sourceRect) {
    return withRop ? EngStretchBltROP(target, source, mask, clip, xlate, adjust, halftone, dest, sourceRect, maskPoint,
                                      mode, brush, rop4)
                   : EngStretchBlt(target, source, mask, clip, xlate, adjust, halftone, dest, sourceRect, maskPoint,
                                   mode);
  }
  RECTL d = *dest, s = *sourceRect;
  if (Scaled(p)) {
    ClampScaledClip(p, target, clip);
    if (!ClampAxis(target->sizlBitmap.cx, d.left, d.right, s.left, s.right) ||
        !ClampAxis(target->sizlBitmap.cy, d.top, d.bottom, s.top, s.bottom))
      return TRUE;
  }
  RECTL saved{};
  bool made = false;
  CLIPOBJ* limited = LimitClipToPage(p, &d, clip, &saved, &made);
  if (!limited) return (p->originX || p->originY) ? TRUE : FALSE;
  BOOL ok = FALSE;
  if (p->raster) {
    ok = StretchInTiles(p, p->bandObject ? p->bandObject : target, source, mask, clip, xlate, d, s, maskPoint, brush,
                        rop4, withRop);
  } else {
    if (withRop) {
      if (rop4 == kSrcInvert) p->lastXorX = std::min(d.left, d.right), p->lastXorY = std::min(d.top, d.bottom);
      p->lastRop4 = rop4;
    }
    if (p->status & kStatusWriteFailed) ok = FALSE;
    else if (!StretchVector(p, target, source, mask, limited, xlate, d, s, brush, rop4, withRop, &ok))
      ok = StretchInTiles(p, target, source, mask, clip, xlate, d, s, maskPoint, brush, rop4, withRop);
  }
  RestoreClip(limited, saved, made);
  return ok;
}

}  // namespace

BOOL StretchInTiles(PclPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    const RECTL& dest, const RECTL& src, POINTL* maskPoint, BRUSHOBJ* brush, DWORD rop4,
                    bool withRop) {
  const LONGLONG w = std::llabs(static_cast<LONGLONG>(dest.right) - dest.left);
  const LONGLONG h = std::llabs(static_cast<LONGLONG>(dest.bottom) - dest.top);
  const LONGLONG division = p->printerData.division ? p->printerData.division : 0x80000;
  RECTL d = dest, s = src;
  if (w * h <= division) return Engine(target, source, mask, clip, xlate, &d, &s, maskPoint, brush, rop4, withRop);
  LONGLONG columns, rows;
  TileCounts(w, h, division, &columns, &rows);
  if (columns > std::llabs(static_cast<LONGLONG>(src.right) - src.left)) columns = 1;
  if (rows > std::llabs(static_cast<LONGLONG>(src.bottom) - src.top)) rows = 1;
  for (LONGLONG r = 0; r < rows; ++r) {
    for (LONGLONG c = 0; c < columns; ++c) {
      RECTL td, ts;
      TileEdges(dest.left, dest.right, src.left, src.right, c, columns, &td.left, &td.right, &ts.left, &ts.right);
      TileEdges(dest.top, dest.bottom, src.top, src.bottom, r, rows, &td.top, &td.bottom, &ts.top, &ts.bottom);
      if (td.left == td.right || td.top == td.bottom || ts.left == ts.right || ts.top == ts.bottom) continue;
      POINTL mp = maskPoint ? POINTL{maskPoint->x + (ts.left - src.left), maskPoint->y + (ts.top - src.top)} : POINTL{};
      if (!Engine(target, source, mask, clip, xlate, &td, &ts, maskPoint ? &mp : nullptr, brush, rop4, withRop))
        break;  // the rest of this row
    }
  }
  return TRUE;
}

BOOL PclStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect, POINTL* maskPoint,
                   ULONG mode) {
  return Stretch(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint, mode, nullptr,
                 0xCCCC, false);
}

BOOL PclStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
  return Stretch(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint, mode, brush,
                 rop4, true);
}
