/*
 * Draws block transfers, copies and paints on a PCL device surface whose page is either raster or
 * vector. PclBitBlt and PclCopyBits narrow the clip to the page, hand it to the raster or the
 * vector routine, then put the clip and the destination back; PclPaintVector turns a mix into a
 * ROP4 and joins the same path. Raster pages end in engine calls on the band, vector pages in
 * fills or source images, with some operations left to the engine. The device record carries the
 * last ROP4 and the last XOR corner from one vector blit to the next.
 */
#include "driver/pcl/gdi/blits.h"

#include <algorithm>
#include <cstring>

#include "driver/common/gdi/clip_rects.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/vector_fills.h"
#include "driver/pcl/gdi/vector_images.h"
#include "driver/pcl/gdi/vector_paths.h"

namespace {

// The high byte applies where a mask is 0, and AA there keeps the destination; the low bytes A0,
// F0 and FA mean P and D, P alone, and P or D.
constexpr ROP4 kTransparentBrush[] = {0xAAA0, 0xAAF0, 0xAAFA};
constexpr ROP4 kSrcInvert = 0x6666, kSrcPaint = 0xEEEE, kSrcAnd = 0x8888, kNoop = 0xCCAA;

bool Transparent(ROP4 rop) { return std::find(std::begin(kTransparentBrush), std::end(kTransparentBrush), rop) != std::end(kTransparentBrush); }

RECTL Normalised(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// The scale is in thousandths, and the product is widened to 64 bits before the division: at scale
// 500, v = 300 with offset 20 gives 170.
LONG ToPage(const PclPdev* p, LONG v, LONG offset) {
  return static_cast<LONG>(static_cast<LONGLONG>(p->scale) * v / 1000 + offset);
}
// Inverse of ToPage for a distance, so no offset enters; a scale of 0 counts as 1 to keep the
// division defined.
LONG FromPage(const PclPdev* p, LONGLONG delta) {
  return static_cast<LONG>(delta * 1000 / std::max<LONG>(1, p->scale));
}

BOOL BitBltRaster(PclPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                  RECTL* dest, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                  ROP4 rop4) {
  SURFOBJ* band = p->bandObject ? p->bandObject : target;
  RECTL area = Normalised(*dest);
  // Nothing left inside the clip is a finished drawing, not a failure.
  if (clip && clip->iDComplexity != DC_TRIVIAL && !IntersectRectAdjustOrigin(&area, &clip->rclBounds, &area, nullptr, nullptr))
    return TRUE;
  LONGLONG columns, rows;
  const LONGLONG w = area.right - area.left, h = area.bottom - area.top;
  // With the default of 0x80000 (524288) pixels, 2000 x 1000 first gets a second column, then a
  // second row, and ends as four tiles of 500000 pixels.
  TileCounts(w, h, p->printerData.division ? p->printerData.division : 0x80000, &columns, &rows);
  const POINTL origin = brushOrigin ? *brushOrigin : POINTL{0, 0};
  for (LONGLONG r = 0; r < rows; ++r)
    for (LONGLONG c = 0; c < columns; ++c) {
      // Each edge is computed from the whole extent, so neighbours share it without gap or
      // overlap: width 10 in 3 columns cuts at 0, 3, 6 and 10.
      RECTL tile{static_cast<LONG>(area.left + w * c / columns), static_cast<LONG>(area.top + h * r / rows),
                 static_cast<LONG>(c + 1 == columns ? area.right : area.left + w * (c + 1) / columns),
                 static_cast<LONG>(r + 1 == rows ? area.bottom : area.top + h * (r + 1) / rows)};
      if (tile.left >= tile.right || tile.top >= tile.bottom) continue;
      // Measured from the caller's corner, not from the clipped area, so the source and mask
      // points also skip what the clip cut off.
      const LONG dx = tile.left - dest->left, dy = tile.top - dest->top;
      POINTL sp = sourcePoint ? POINTL{sourcePoint->x + dx, sourcePoint->y + dy} : POINTL{0, 0};
      POINTL mp = maskPoint ? POINTL{maskPoint->x + dx, maskPoint->y + dy} : POINTL{0, 0};
      POINTL bo = origin;
      // Drawing on a separate band with a matrix replaces the caller's brush origin, tile by tile:
      // tile.left 100 and bandX 30 with a matrix 16 wide give 2.
      if (p->matrixWidth && p->matrixHeight && band != target)
        bo = {static_cast<LONG>((tile.left + p->bandX) % static_cast<LONG>(p->matrixWidth)),
              static_cast<LONG>((tile.top + p->bandY) % static_cast<LONG>(p->matrixHeight))};
      if (!EngBitBlt(band, source, mask, clip, xlate, &tile, sourcePoint ? &sp : nullptr, maskPoint ? &mp : nullptr,
                     brush, &bo, rop4))
        return FALSE;
    }
  return TRUE;
}

BOOL BitBltVector(PclPdev* p, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                  RECTL* dest, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
                  ROP4 rop4) {
  const BYTE fg = static_cast<BYTE>(rop4), bg = static_cast<BYTE>(rop4 >> 8);
  // Different foreground and background bytes need a mask, which the fills below do not handle,
  // except for the brush operations that leave the background alone. This way out does not touch
  // lastRop4.
  if (fg != bg && !Transparent(rop4)) {
    return EngBitBlt(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, brushOrigin, rop4);
  }
  BRUSHOBJ black{0, nullptr, 0};
  // With neither brush nor source only blackness (0) becomes a fill, using a solid brush of colour
  // 0. Any other operation goes to the engine, with enginePass raised for just that call.
  if (!brush && !source) {
    if (rop4 != 0) {
      SetMergeControl(p, fg);
      p->enginePass = true;
      const BOOL ok =
          EngBitBlt(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, brushOrigin, rop4);
      p->enginePass = false;
      return ok;
    }
    brush = &black;
  }
  if (p->status & kStatusWriteFailed) return FALSE;
  // A solid colour of 0xFFFFFFFF marks a brush that is not solid; asking for its realization here
  // lets PatternOf find the pattern below.
  if (brush && brush->iSolidColor == 0xFFFFFFFF && !brush->pvRbrush) BRUSHOBJ_pvGetRbrush(brush);

  ROP4 rop = rop4;
  const RECTL d = Normalised(*dest);
  // An XOR right after an AND closes an XOR-AND-XOR triple only at the corner of the last XOR.
  // Anywhere else it follows a plain AND mask and is drawn as OR: after an XOR at (10,10) and an
  // AND, an XOR at (50,10) becomes SRCPAINT, one at (10,10) stays XOR.
  if (source && !mask && rop4 == kSrcInvert && p->lastRop4 == kSrcAnd && (d.left != p->lastXorX || d.top != p->lastXorY))
    rop = kSrcPaint;

  BOOL ok;
  PclRealizedBrush* pattern = PatternOf(brush);
  // A complex clip is filled as a region of its own, unless the pattern at 3 bytes a pixel exceeds
  // kPatternBlock; 3ull keeps that product in 64 bits.
  if (!source && clip && clip->iDComplexity == DC_COMPLEX &&
      !(pattern && 3ull * pattern->width * pattern->height > kPatternBlock)) {
    const LONG index[2] = {Rop3Index(rop & 0xFF), Rop3Index(rop >> 8 & 0xFF)};
    // An area under 16 units in either direction is filled by the clip's rectangles, a larger one
    // by its outline.
    if (d.right - d.left < 16 || d.bottom - d.top < 16) {
      ok = FillClipRegionRects(target, &d, clip, brush, brushOrigin, index);
    } else {
      PATHOBJ* region = CLIPOBJ_ppoGetPath(clip);
      ok = region && FillClipRegionPath(target, &d, region, clip, brush, brushOrigin, index);
      // The path from CLIPOBJ_ppoGetPath belongs to this code and must be deleted whether or not
      // the fill succeeded.
      if (region) EngDeletePath(region);
    }
  } else {
    p->blitHeight = d.bottom - d.top;
    p->blitWidth = d.right - d.left;
    ok = VectorBlitBrush(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, brushOrigin, rop);
  }
  // The caller's operation is remembered, not the OR put in its place, so the test above sees the
  // sequence as it was asked for.
  if (rop4 == kSrcInvert) p->lastXorX = d.left, p->lastXorY = d.top;
  p->lastRop4 = rop4;
  return ok;
}

}  // namespace

void TileCounts(LONGLONG w, LONGLONG h, LONGLONG division, LONGLONG* columns, LONGLONG* rows) {
  *columns = *rows = 1;
  division = std::max<LONGLONG>(division, 1);
  // Once there is a column for each pixel of width and a row for each pixel of height the loop
  // ends, even if the limit is still not met.
  while (h * (w / *columns) / *rows > division && (*columns < w || *rows < h)) {
    if (h / *rows < w / *columns) ++*columns;
    else ++*rows;
  }
}

// The bounds are changed in place and not saved. It runs before LimitClipToPage, so RestoreClip
// brings back the lowered bounds.
void ClampScaledClip(const PclPdev* p, SURFOBJ* s, CLIPOBJ* clip) {
  if (!clip || !s || !(p->devmode.detailBits.get() & kDetailDriverScaling)) return;
  RECTL& b = clip->rclBounds;
  b.left = std::min(b.left, s->sizlBitmap.cx);
  b.right = std::min(b.right, s->sizlBitmap.cx);
  b.top = std::min(b.top, s->sizlBitmap.cy);
  b.bottom = std::min(b.bottom, s->sizlBitmap.cy);
}

// The bounds are tested in page units but narrowed in the units of the drawing, so each overhang
// is converted back before it is applied.
CLIPOBJ* LimitClipToPage(PclPdev* p, const RECTL* dest, CLIPOBJ* clip, RECTL* saved, bool* made) {
  *made = false;
  CLIPOBJ* c = clip;
  if (c && c->iDComplexity != DC_TRIVIAL) {
    *saved = c->rclBounds;
  } else {
    c = EngCreateClip();
    // Null also stands for a clip that could not be created.
    if (!c) return nullptr;
    *made = true;
    c->iDComplexity = DC_RECT;
    c->rclBounds = Normalised(*dest);
    *saved = c->rclBounds;
  }
  RECTL& b = c->rclBounds;
  const LONG ox = p->originX + p->shiftX, oy = p->originY + p->shiftY;
  const LONGLONG l = ToPage(p, b.left, ox), t = ToPage(p, b.top, oy), r = ToPage(p, b.right, ox),
                 btm = ToPage(p, b.bottom, oy);
  // A poster sheet holds its tile of the page.
  const bool poster = p->devmode.layoutMode.get() == 2;
  const LONGLONG width = poster ? p->posterTileWidth : p->printableWidth;
  const LONGLONG height = poster ? p->posterTileHeight : p->printableHeight;
  if (l > width || t > height || r <= 0 || btm <= 0) {
    RestoreClip(c, *saved, *made);
    return nullptr;
  }
  // At scale 500 and offset -50, a left bound of 40 lies at -30 on the page; adding 60 makes it
  // 100, which lands exactly on 0.
  if (l < 0) b.left += FromPage(p, -l);
  if (t < 0) b.top += FromPage(p, -t);
  // The difference is negative here, so the addition pulls the right bound in.
  if (r > width) b.right += FromPage(p, width - r);
  if (btm > height) b.bottom += FromPage(p, height - btm);
  return c;
}

void RestoreClip(CLIPOBJ* c, const RECTL& saved, bool made) {
  if (!c) return;
  // A clip made here is deleted; the caller's clip stays alive and only gets its bounds back.
  if (made) EngDeleteClip(c);
  else c->rclBounds = saved;
}

BOOL PclBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  if (rop4 == kNoop && !mask) return TRUE;  // the destination itself everywhere
  PclPdev* p = PdevOfDevice(target);
  if (!p || !dest) {
    PclPdev* owner = PdevOfSurface(target);
    // A8 is D and (P or S), in both bytes, so drawing inside the watermark bracket can only clear
    // bits of the destination.
    if (owner && owner->raster && (owner->status & kStatusWatermarkBracket)) rop4 = 0xA8A8;
    return EngBitBlt(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, brushOrigin, rop4);
  }
  ClampScaledClip(p, target, clip);
  RECTL saved{};
  bool made = false;
  CLIPOBJ* limited = LimitClipToPage(p, dest, clip, &saved, &made);
  // With a page origin or on a poster, drawings that miss the page are expected and count as done;
  // otherwise the call reports failure.
  if (!limited) return (p->originX || p->originY || p->devmode.layoutMode.get() == 2) ? TRUE : FALSE;
  // The routines below get the rectangle by pointer, so its values are put back for the caller
  // afterwards.
  const RECTL callerDest = *dest;
  const BOOL ok = p->raster ? BitBltRaster(p, target, source, mask, limited, xlate, dest, sourcePoint, maskPoint,
                                           brush, brushOrigin, rop4)
                            : BitBltVector(p, target, source, mask, limited, xlate, dest, sourcePoint, maskPoint,
                                           brush, brushOrigin, rop4);
  *dest = callerDest;
  RestoreClip(limited, saved, made);
  return ok;
}

namespace {

// Each pixel of a 24-bit bitmap inside `area` to black or white by `black`.
template <typename Black>
void ForceBlackWhite(SURFOBJ* s, RECTL area, Black black) {
  const RECTL whole{0, 0, s->sizlBitmap.cx, s->sizlBitmap.cy};
  // A surface without pixel memory, or an area wholly outside it, is left alone.
  if (!s->pvScan0 || !IntersectRectAdjustOrigin(&area, &whole, &area, nullptr, nullptr)) return;
  for (LONG y = area.top; y < area.bottom; ++y) {
    // lDelta can be negative for bottom-up bitmaps, so the row offset is computed signed.
    BYTE* px = static_cast<BYTE*>(s->pvScan0) + static_cast<ptrdiff_t>(y) * s->lDelta + 3 * area.left;
    for (LONG x = area.left; x < area.right; ++x, px += 3) std::memset(px, black(px) ? 0x00 : 0xFF, 3);
  }
}

bool TrivialXlate(const XLATEOBJ* x) { return !x || (x->flXlate & XO_TRIVIAL); }

}  // namespace

BOOL PclCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest, POINTL* sourcePoint) {
  PclPdev* p = PdevOfDevice(target);
  if (!p || !dest) {
    // Not drawn on this module's device: a copy from it, or onto a bitmap.
    PclPdev* owner = PdevOfSurface(target);
    // The target's owner decides; the source's counts only when the target has none. No page limit
    // is applied on this road.
    if (!owner) owner = PdevOfSurface(source);
    if (!owner) return EngCopyBits(target, source, clip, xlate, dest, sourcePoint);
    return owner->raster ? PclCopyBitsRaster(target, source, clip, xlate, dest, sourcePoint)
                         : PclCopyBitsVector(target, source, clip, xlate, dest, sourcePoint);
  }
  ClampScaledClip(p, target, clip);
  RECTL saved{};
  bool made = false;
  CLIPOBJ* limited = LimitClipToPage(p, dest, clip, &saved, &made);
  if (!limited) return (p->originX || p->originY || p->devmode.layoutMode.get() == 2) ? TRUE : FALSE;
  const RECTL callerDest = *dest;
  const BOOL ok = p->raster ? PclCopyBitsRaster(target, source, limited, xlate, dest, sourcePoint)
                            : PclCopyBitsVector(target, source, limited, xlate, dest, sourcePoint);
  *dest = callerDest;
  RestoreClip(limited, saved, made);
  return ok;
}

BOOL PclCopyBitsRaster(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                       POINTL* sourcePoint) {
  PclPdev* p = PdevOfDevice(target);
  if (!p) return EngCopyBits(target, source, clip, xlate, dest, sourcePoint);
  SURFOBJ* band = p->bandObject ? p->bandObject : target;
  // The device surface as source means what is already drawn, and on a raster page that is in the
  // band.
  if (PdevOfDevice(source)) source = band;
  if (!EngCopyBits(band, source, clip, xlate, dest, sourcePoint)) return FALSE;
  // Copied untranslated, a source bit arrives as colour value 0 or 1, so the low bit of the first
  // byte tells them apart: 1 turns black, 0 white.
  if (band->iBitmapFormat == BMF_24BPP && source && source->iBitmapFormat == BMF_1BPP && TrivialXlate(xlate)) {
    RECTL area = Normalised(*dest);
    if (clip && clip->iDComplexity != DC_TRIVIAL) IntersectRectAdjustOrigin(&area, &clip->rclBounds, &area, nullptr, nullptr);
    ForceBlackWhite(band, area, [](const BYTE* px) { return px[0] & 1; });
  }
  return TRUE;
}

BOOL PclCopyBitsVector(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                       POINTL* sourcePoint) {
  if (!target || !dest) return FALSE;
  if (PclPdev* p = PdevOfDevice(target)) {
    if (p->status & kStatusWriteFailed) return FALSE;
    const RECTL d = Normalised(*dest);
    p->blitHeight = d.bottom - d.top;
    p->blitWidth = d.right - d.left;
    return VectorBlitSource(target, source, clip, xlate, dest, sourcePoint, 0xCC);
  }
  // The source is not read here: the target's own pixels are rewritten in place, and any other
  // format or clip returns FALSE with nothing changed.
  if (target->iBitmapFormat != BMF_24BPP || (clip && clip->iDComplexity != DC_TRIVIAL)) return FALSE;
  ForceBlackWhite(target, Normalised(*dest), [](const BYTE* px) { return px[0] || px[1] || px[2]; });
  return TRUE;
}

BOOL PclPaintVector(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
  RECTL area{0, 0, target ? target->sizlBitmap.cx : 0, target ? target->sizlBitmap.cy : 0};
  // Empty clip bounds fall back to the whole surface.
  if (clip && clip->rclBounds.left < clip->rclBounds.right && clip->rclBounds.top < clip->rclBounds.bottom)
    area = clip->rclBounds;
  // The low byte of the mix is the foreground, the next the background. Mixes run from 1 to 16, so
  // the mask sends R2_WHITE (16) to slot 0.
  const ROP4 rop = kRop3Table[mix & 0xF] | static_cast<ROP4>(kRop3Table[(mix >> 8) & 0xF]) << 8;
  return PclBitBlt(target, nullptr, nullptr, clip, nullptr, &area, nullptr, nullptr, brush, brushOrigin, rop);
}

BOOL VectorBlitBrush(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                     POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  (void)brushOrigin;
  PclPdev* p = PdevOfDevice(target);
  if (!p) return FALSE;
  if (source) return VectorBlitSourceBrush(target, source, mask, clip, xlate, dest, sourcePoint, maskPoint, brush, rop4);
  const bool transparent = Transparent(rop4);
  SetMergeControl(p, static_cast<BYTE>(rop4));
  // No clip window is set, because the clip is applied by cutting the destination into pieces.
  SetInputWindowClip(p, nullptr);
  SelectPalette(p, 5);
  PclRealizedBrush* pattern = PatternOf(brush);
  // A pattern brush without a realization draws nothing, yet the call succeeds.
  if (brush && brush->iSolidColor == 0xFFFFFFFF && !pattern) return TRUE;
  if (!SelectBrushFill(p, brush)) return FALSE;
  auto piece = [&](const RECTL& r) {
    return pattern ? FillRectScaled(target, &r, transparent) : FillRectCorners(target, &r);
  };
  // The inner p is the piece and hides the device record of the same name.
  return ForEachBlitPiece(clip, Normalised(*dest), {0, 0}, [&](const ImagePiece& p) { return piece(p.dest); });
}
