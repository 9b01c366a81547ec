/*
 * Both stretch entries run through Stretch, which copies the rectangles, limits them and the clip
 * to the page and then picks a way to print. A raster page goes straight to the engine in tiles.
 * On a vector page StretchVector is tried first and StretchInTiles takes what it declines; a
 * colour picture that shrinks or is mirrored is first sampled into a temporary bitmap of its
 * printed size. The clip may be changed on the way, so it is restored after drawing. A failed
 * spool write, seen in the instance's status, stops further vector output.
 */
#include "driver/pcl/gdi/stretches.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/trace/trace.h"

#include "driver/common/gdi/clip_rects.h"
#include "driver/pcl/gdi/blits.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/vector_images.h"

namespace {

// SRCINVERT (0x66) as both the foreground and the background half of a ROP4.
constexpr DWORD kSrcInvert = 0x6666;

bool Scaled(const PclPdev* p) { return p->devmode.detailBits.get() & kDetailDriverScaling; }

// a + (b - a) * num / den, rounded to the nearest, in 64 bits.
LONG Proportion(LONG a, LONG b, LONGLONG num, LONGLONG den) {
  // A zero-length span has no proportion; its start stands for every point.
  if (!den) return a;
  const LONGLONG span = static_cast<LONGLONG>(b) - a, scaled = span * num;
  // Half the divisor is added away from zero before the truncating division, so 2.5 becomes 3 and
  // -2.5 becomes -3. A negative den works as well, as for a mirrored tile, where num is negative
  // too.
  const LONGLONG q = (scaled >= 0 ? scaled + std::llabs(den) / 2 : scaled - std::llabs(den) / 2) / den;
  return static_cast<LONG>(a + q);
}

// The destination kept on the surface, one axis: an edge beyond it moves to
// it and the source edge by the share kept. FALSE when both lie beyond.
bool ClampAxis(LONG size, LONG& d0, LONG& d1, LONG s0, LONG& s1) {
  if (d0 >= size && d1 >= size) return false;
  // Only the far side is cut; negative edges stay as they are. With size 1000, a destination of
  // 800 to 1200 and a source of 0 to 100, 200 of 400 pixels are kept, so the source ends at 50 and
  // the destination at 1000.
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
  // The caller's stretch mode, colour adjustment and halftone origin aren't used here: each call
  // drops surplus pixels (COLORONCOLOR) without halftoning.
  return withRop ? EngStretchBltROP(target, source, mask, clip, xlate, nullptr, nullptr, d, s, maskPoint, COLORONCOLOR,
                                    brush, rop4)
                 : EngStretchBlt(target, source, mask, clip, xlate, nullptr, nullptr, d, s, maskPoint, COLORONCOLOR);
}

// Edges of tile k of n on one axis: cut along the longer of the two spans,
// the other by proportion, each inside its own span.
void TileEdges(LONG d0, LONG d1, LONG s0, LONG s1, LONGLONG k, LONGLONG n, LONG* de0, LONG* de1, LONG* se0,
               LONG* se1) {
  // Signed spans, so a mirrored rectangle is cut in its own direction. For a destination of 0 to
  // 100, a source of 0 to 30 and three tiles, the cuts fall at 33 and 66 in the destination and at
  // 10 and 20 in the source.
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
  // Tile k's end and tile k+1's start come from the same calculation, so neighbours meet without a
  // gap or an overlap.
  at(k, de0, se0);
  at(k + 1, de1, se1);
  if (k + 1 == n) *de1 = d1, *se1 = s1;
}

// False for an empty rectangle as well as for a mirrored one.
bool WellOrdered(const RECTL& r) { return r.left < r.right && r.top < r.bottom; }

// Zero stands for formats without a fixed pixel size, such as the compressed ones; Resampled::Make
// refuses those.
ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// A picture drawn smaller than its pixels, or mirrored: its pixels sampled
// at the destination's size and in its direction, in the source's own format
// (so the colour translation still applies), as a growing source the vector
// road prints. Only the destination part inside `limit` is sampled.
struct Resampled {
  // The bitmap surface is created over these bytes, so they must outlive it. The destructor body
  // deletes the surface before the vector is freed.
  std::vector<BYTE> bits;
  HSURF surface = nullptr;
  SURFOBJ* object = nullptr;
  RECTL dest{};
  ~Resampled() {
    if (object) EngUnlockSurface(object);
    if (surface) EngDeleteSurface(surface);
  }
  // On success, object holds the sampled pixels and dest the well-ordered, clipped rectangle they
  // fill, one sample per destination pixel. False means an unusable source, an empty rectangle,
  // nothing inside limit, or a bitmap that could not be created or locked.
  bool Make(SURFOBJ* source, const RECTL& d, const RECTL& src, const RECTL& limit) {
    const ULONG bpp = BitsPerPixel(source->iBitmapFormat);
    if (!bpp || !source->pvScan0) return false;
    dest = {std::min(d.left, d.right), std::min(d.top, d.bottom), std::max(d.left, d.right),
            std::max(d.top, d.bottom)};
    // The scale comes from the full destination, not from the kept part, so clipping doesn't shift
    // or resize the picture.
    const LONG fullW = dest.right - dest.left, fullH = dest.bottom - dest.top;
    const LONG sw = src.right - src.left, sh = src.bottom - src.top;
    if (fullW <= 0 || fullH <= 0 || !sw || !sh) return false;
    // The mirrored axes: one of the two rectangles runs backwards.
    const bool flipX = (d.right < d.left) != (src.right < src.left);
    // If source and destination both run backwards, the two mirrorings cancel out.
    const bool flipY = (d.bottom < d.top) != (src.bottom < src.top);
    const LONG sx0 = std::min(src.left, src.right), sy0 = std::min(src.top, src.bottom);
    const LONG asw = std::labs(sw), ash = std::labs(sh);
    RECTL kept = dest;
    kept.left = std::max(kept.left, limit.left), kept.top = std::max(kept.top, limit.top);
    kept.right = std::min(kept.right, limit.right), kept.bottom = std::min(kept.bottom, limit.bottom);
    if (kept.right <= kept.left || kept.bottom <= kept.top) return false;
    const LONG w = kept.right - kept.left, h = kept.bottom - kept.top;
    // Scan lines are padded to 32 bits: 5 pixels at 24 bpp are 120 bits and take 16 bytes.
    const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    bits.assign(stride * static_cast<size_t>(h), 0);
    const BYTE* in = static_cast<const BYTE*>(source->pvScan0);
    for (LONG y = 0; y < h; ++y) {
      const LONG dy = kept.top + y - dest.top;
      // Samples at the centre of each destination row. Ten source rows onto four give rows 1, 3, 6
      // and 8, and 8, 6, 3 and 1 when flipped.
      LONG sy = static_cast<LONG>((static_cast<LONGLONG>(dy) * 2 + 1) * ash / (2LL * fullH));
      if (flipY) sy = ash - 1 - sy;
      // A source rectangle that reaches past the bitmap repeats the edge row instead of reading
      // outside the pixels.
      sy = std::clamp<LONG>(sy0 + sy, 0, source->sizlBitmap.cy - 1);
      // lDelta is negative for a bottom-up bitmap, so the offset is calculated signed.
      const BYTE* row = in + static_cast<LONGLONG>(sy) * source->lDelta;
      BYTE* outRow = bits.data() + static_cast<size_t>(y) * stride;
      for (LONG x = 0; x < w; ++x) {
        const LONG dx = kept.left + x - dest.left;
        LONG sx = static_cast<LONG>((static_cast<LONGLONG>(dx) * 2 + 1) * asw / (2LL * fullW));
        if (flipX) sx = asw - 1 - sx;
        sx = std::clamp<LONG>(sx0 + sx, 0, source->sizlBitmap.cx - 1);
        if (bpp >= 8) {
          std::memcpy(outRow + static_cast<size_t>(x) * (bpp / 8), row + static_cast<size_t>(sx) * (bpp / 8), bpp / 8);
        } else {
          // Packed pixels start in the high bits: at 4 bpp, pixel 0 is the upper half of byte 0
          // and pixel 3 the lower half of byte 1. The output was zeroed above, so each pixel can
          // be ORed in.
          const size_t perByte = 8 / bpp;
          const BYTE mask = static_cast<BYTE>((1u << bpp) - 1);
          const BYTE v = static_cast<BYTE>(row[sx / perByte] >> ((perByte - 1 - sx % perByte) * bpp)) & mask;
          outRow[x / perByte] |= static_cast<BYTE>(v << ((perByte - 1 - x % perByte) * bpp));
        }
      }
    }
    surface = EngCreateBitmap({w, h}, static_cast<LONG>(stride), source->iBitmapFormat, BMF_TOPDOWN, bits.data());
    object = surface ? EngLockSurface(surface) : nullptr;
    // Narrowed only now, because the loops measure from the unclipped corner.
    dest = kept;
    return object != nullptr;
  }
};

// The vector stretch of a growing source (or any 1-bpp one) as a scaled
// raster image; FALSE when the case is the engine's.
bool StretchVector(PclPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   const RECTL& d, const RECTL& src, BRUSHOBJ* brush, DWORD rop4, bool withRop, BOOL* result) {
  // The return value tells whether the case was handled here, and *result how it went. Masks,
  // mirrored or empty rectangles and complex clips are left to the caller.
  if (!source || mask || !WellOrdered(d) || !WellOrdered(src) || (clip && clip->iDComplexity == DC_COMPLEX))
    return false;
  const bool mono = source->iBitmapFormat == BMF_1BPP;
  // Shrinking on either axis is enough to decline, except for a 1-bpp source.
  if (!mono && (d.right - d.left < src.right - src.left || d.bottom - d.top < src.bottom - src.top)) return false;
  RECTL D = d;
  // A destination wholly outside the clip counts as printed.
  if (clip && clip->iDComplexity != DC_TRIVIAL && !IntersectRectAdjustOrigin(&d, &clip->rclBounds, &D, nullptr, nullptr)) {
    *result = TRUE;
    return true;
  }
  // Driver scaling is in thousandths and is applied to each edge rather than to the size, so
  // pictures that share an edge still share it after rounding. At scale 500, edges 101 and 301
  // become 50 and 150.
  auto edge = [&](LONG v) { return Scaled(p) ? static_cast<LONG>(static_cast<LONGLONG>(v) * p->scale / 1000) : v; };
  const LONGLONG dpi = std::max<LONG>(p->resolution, 1);
  // The printed size in 1/7200 inch: 600 pixels at 600 dpi give 7200.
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
  // The visible part of the destination picks the matching part of the source: with 50 to 150
  // showing of a destination of 0 to 200, a source of 0 to 100 gives 25 to 75.
  LONG x0 = Proportion(s.left, s.right, D.left - d.left, dw), x1 = Proportion(s.left, s.right, D.right - d.left, dw);
  LONG y0 = Proportion(s.top, s.bottom, D.top - d.top, dh), y1 = Proportion(s.top, s.bottom, D.bottom - d.top, dh);
  // Under strong enlargement a narrow strip can round to the same source edge twice; the piece
  // must not be empty.
  if (x1 <= x0) x1 = x0 + 1;
  if (y1 <= y0) y1 = y0 + 1;
  // These keep the unclipped size, unlike the height and width worked out above.
  p->blitHeight = static_cast<LONG>(dh);
  p->blitWidth = static_cast<LONG>(dw);
  // A picture that rounds to no printed size at all is done, not failed.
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
  // A surface that isn't this driver's, or a missing rectangle, goes to the engine with its
  // arguments unchanged.
  if (!p || !dest || !sourceRect) {
    return withRop ? EngStretchBltROP(target, source, mask, clip, xlate, adjust, halftone, dest, sourceRect, maskPoint,
                                      mode, brush, rop4)
                   : EngStretchBlt(target, source, mask, clip, xlate, adjust, halftone, dest, sourceRect, maskPoint,
                                   mode);
  }
  // Works on copies, so the caller's rectangles stay as they were.
  RECTL d = *dest, s = *sourceRect;
  if (Scaled(p)) {
    ClampScaledClip(p, target, clip);
    // A destination wholly beyond the surface's right or bottom edge has nothing to print, which
    // is a success.
    if (!ClampAxis(target->sizlBitmap.cx, d.left, d.right, s.left, s.right) ||
        !ClampAxis(target->sizlBitmap.cy, d.top, d.bottom, s.top, s.bottom))
      return TRUE;
  }
  RECTL saved{};
  bool made = false;
  // From here on, each path must reach RestoreClip, so the branches below set ok instead of
  // returning.
  CLIPOBJ* limited = LimitClipToPage(p, &d, clip, &saved, &made);
  // With a shifted origin or a poster, a picture that misses this page is normal and succeeds;
  // otherwise it is refused.
  if (!limited) return (p->originX || p->originY || p->devmode.layoutMode.get() == 2) ? TRUE : FALSE;
  BOOL ok = FALSE;
  if (p->raster) {
    ok = StretchInTiles(p, p->bandObject ? p->bandObject : target, source, mask, clip, xlate, d, s, maskPoint, brush,
                        rop4, withRop);
  } else {
    if (withRop) {
      // The smaller coordinates give the top left corner even when the destination is mirrored.
      if (rop4 == kSrcInvert) p->lastXorX = std::min(d.left, d.right), p->lastXorY = std::min(d.top, d.bottom);
      p->lastRop4 = rop4;
    }
    // 1-bpp sources are left out because StretchVector takes them at any size.
    const bool shrunkOrMirrored = source && !mask && source->iBitmapFormat != BMF_1BPP &&
                                  (!WellOrdered(d) || !WellOrdered(s) ||
                                   std::labs(d.right - d.left) < std::labs(s.right - s.left) ||
                                   std::labs(d.bottom - d.top) < std::labs(s.bottom - s.top));
    // Declared outside the branches so that its surface lives until drawing is over.
    Resampled r;
    if (p->status & kStatusWriteFailed) {
      ok = FALSE;
    } else if (shrunkOrMirrored) {
      // The device surface has no pixels for the engine to stretch into:
      // the picture is sampled at its printed size here instead.
      const RECTL page{0, 0, target->sizlBitmap.cx, target->sizlBitmap.cy};
      // Only the part inside both the page and the clip bounds is sampled, which keeps the
      // temporary bitmap no larger than what can show.
      RECTL limit = page;
      if (limited && limited->iDComplexity != DC_TRIVIAL) {
        limit.left = std::max(limit.left, limited->rclBounds.left);
        limit.top = std::max(limit.top, limited->rclBounds.top);
        limit.right = std::min(limit.right, limited->rclBounds.right);
        limit.bottom = std::min(limit.bottom, limited->rclBounds.bottom);
      }
      if (!r.Make(source, d, s, limit)) {
        ok = TRUE;  // nothing of it lies on the page
      } else {
        const RECTL whole{0, 0, r.object->sizlBitmap.cx, r.object->sizlBitmap.cy};
        // Source and destination now have equal size and normal direction, so the tests for
        // shrinking and mirroring pass.
        if (!StretchVector(p, target, r.object, mask, limited, xlate, r.dest, whole, brush, rop4, withRop, &ok))
          ok = StretchInTiles(p, target, r.object, mask, clip, xlate, r.dest, whole, maskPoint, brush, rop4, withRop);
      }
    } else if (!StretchVector(p, target, source, mask, limited, xlate, d, s, brush, rop4, withRop, &ok)) {
      ok = StretchInTiles(p, target, source, mask, clip, xlate, d, s, maskPoint, brush, rop4, withRop);
    }
    // A failed write is already recorded in the status, so only other failures are traced.
    if (!ok && !(p->status & kStatusWriteFailed)) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "ZEBJ_UM: %s of a %ldx%ld picture to (%ld,%ld)-(%ld,%ld) cannot be printed\n",
                    withRop ? "DrvStretchBltROP" : "DrvStretchBlt", static_cast<long>(s.right - s.left),
                    static_cast<long>(s.bottom - s.top), static_cast<long>(d.left), static_cast<long>(d.top),
                    static_cast<long>(d.right), static_cast<long>(d.bottom));
      OutputDebugStringA(text);
    }
  }
  RestoreClip(limited, saved, made);
  return ok;
}

}  // namespace

BOOL StretchInTiles(PclPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    const RECTL& dest, const RECTL& src, POINTL* maskPoint, BRUSHOBJ* brush, DWORD rop4,
                    bool withRop) {
  // Absolute lengths, since a mirrored rectangle has its edges reversed.
  const LONGLONG w = std::llabs(static_cast<LONGLONG>(dest.right) - dest.left);
  const LONGLONG h = std::llabs(static_cast<LONGLONG>(dest.bottom) - dest.top);
  // Without a configured division, a tile holds up to 0x80000 (524288) pixels.
  const LONGLONG division = p->printerData.division ? p->printerData.division : 0x80000;
  RECTL d = dest, s = src;
  // A picture within the limit takes one call and returns the engine's own result, unlike the
  // tiled path, which ends in TRUE.
  if (w * h <= division) return Engine(target, source, mask, clip, xlate, &d, &s, maskPoint, brush, rop4, withRop);
  LONGLONG columns, rows;
  TileCounts(w, h, division, &columns, &rows);
  // More tiles than source pixels would leave some tiles without a source, so that axis isn't cut
  // at all: 4 columns over a 3-pixel source become 1.
  if (columns > std::llabs(static_cast<LONGLONG>(src.right) - src.left)) columns = 1;
  if (rows > std::llabs(static_cast<LONGLONG>(src.bottom) - src.top)) rows = 1;
  for (LONGLONG r = 0; r < rows; ++r) {
    for (LONGLONG c = 0; c < columns; ++c) {
      RECTL td, ts;
      TileEdges(dest.left, dest.right, src.left, src.right, c, columns, &td.left, &td.right, &ts.left, &ts.right);
      TileEdges(dest.top, dest.bottom, src.top, src.bottom, r, rows, &td.top, &td.bottom, &ts.top, &ts.bottom);
      // Rounding can still leave a tile with no width or height on one side; it is skipped, and
      // the row goes on.
      if (td.left == td.right || td.top == td.bottom || ts.left == ts.right || ts.top == ts.bottom) continue;
      // The mask origin moves with the tile's source offset: with the mask at 5 and a tile
      // starting 30 pixels into the source, it is 35. Without a mask point, null is passed on.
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
  // 0xCCCC is a plain source copy. With withRop false the engine calls without a ROP are used, so
  // neither it nor the null brush reaches the engine.
  return Stretch(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint, mode, nullptr,
                 0xCCCC, false);
}

BOOL PclStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4) {
  return Stretch(target, source, mask, clip, xlate, adjust, halftoneOrigin, dest, sourceRect, maskPoint, mode, brush,
                 rop4, true);
}
