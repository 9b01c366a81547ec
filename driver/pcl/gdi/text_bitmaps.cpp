// The last road of a text call: each glyph the other roads left is drawn
// into a page-sized 1-bit work bitmap and the text's rectangle of it goes
// out as a PCL raster image whose white pixels stay transparent.

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/text.h"
#include "platform/memory/memory.h"

namespace {

// Prints glyphs one at a time through a shared 1-bit surface. For each glyph and clip rectangle,
// GlyphBitmapText has OrGlyphBits set the visible pixels, SendGlyphRaster send the text box
// holding just that glyph, and ClearBitsRect wipe it again. The bits are therefore zero between
// glyphs, and the sender relies on this when it takes the rows outside the glyph for white without
// reading them. MakeWorkSurface hangs the bits on the text state, and FreeGlyphSurface must
// release them on each way out after that.
bool Halved(const PclPdev* p) { return p->resolution == 1200 && !p->capTrue1200; }

// A view of the bits the text state owns, built for one call; it frees nothing.
struct Work {
  BYTE* bits;
  size_t stride;  // bytes, rows padded to 32 bits
  LONG width, height;
};

// Rectangles that don't meet give an inverted result rather than a zero one, so callers test it
// with Empty, which accepts both.
RECTL Cut(const RECTL& a, const RECTL& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool Empty(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// ORs the glyph's pixels inside `cut` (device coordinates) into the work
// bits; the glyph's top-left lies at `at`.
void OrGlyphBits(const GLYPHBITS* gb, const RECTL& cut, Work& w, POINTL at) {
  // Glyph rows are padded to a byte, unlike the work rows: a glyph 13 pixels wide takes 2 bytes a
  // row.
  const size_t gstride = (static_cast<size_t>(gb->sizlBitmap.cx) + 7) / 8;
  // Columns counted from the glyph's own left edge. The caller has cut the rectangle to the glyph
  // and to the page, so neither pointer below is range-checked.
  const LONG gx0 = cut.left - at.x, gx1 = cut.right - at.x;
  for (LONG y = cut.top; y < cut.bottom; ++y) {
    const BYTE* src = gb->aj + gstride * static_cast<size_t>(y - at.y);
    BYTE* dst = w.bits + w.stride * static_cast<size_t>(y);
    // Whole glyph bytes inside the cut go in shifted to the target's bit
    // phase; the edges bit by bit.
    LONG gx = gx0;
    // Runs until gx is a multiple of 8, from where source bytes can be taken whole.
    for (; gx < gx1 && (gx & 7); ++gx)
      if ((src[gx >> 3] >> (7 - (gx & 7))) & 1) dst[(gx + at.x) >> 3] |= static_cast<BYTE>(0x80 >> ((gx + at.x) & 7));
    // at.x is negative for a glyph that starts left of the page, and % keeps that sign; adding 8
    // turns -3 into phase 5.
    const int phase = static_cast<int>(((at.x % 8) + 8) % 8);
    for (; gx + 8 <= gx1; gx += 8) {
      const BYTE b = src[gx >> 3];
      if (!b) continue;
      const LONG x = gx + at.x;
      // With phase 3 the upper five bits land in this byte and the lower three, shifted left by 5,
      // in the next. That next byte is in the row, because the pixel x + 7 inside the cut lies in
      // it.
      dst[x >> 3] |= static_cast<BYTE>(b >> phase);
      if (phase) dst[(x >> 3) + 1] |= static_cast<BYTE>(b << (8 - phase));
    }
    for (; gx < gx1; ++gx)
      if ((src[gx >> 3] >> (7 - (gx & 7))) & 1) dst[(gx + at.x) >> 3] |= static_cast<BYTE>(0x80 >> ((gx + at.x) & 7));
  }
}

// Clears more than the rectangle: pixels that share an edge byte with it go too, so nothing else
// may be drawn there. Left 13 and right 30 clear bytes 1 to 3, which are pixels 8 to 31.
void ClearBitsRect(Work& w, const RECTL& r) {
  const LONG left = std::max<LONG>(0, r.left), right = std::min(w.width, r.right);
  for (LONG y = std::max<LONG>(0, r.top); y < std::min(w.height, r.bottom); ++y) {
    // Whole bytes from the left edge's byte through the right edge's.
    const size_t from = static_cast<size_t>(left) / 8, to = (static_cast<size_t>(right) + 7) / 8;
    if (to > from) std::memset(w.bits + w.stride * static_cast<size_t>(y) + from, 0, to - from);
  }
}

// The work surface's rectangle `r` as one raster image; rows outside
// [inkTop, inkBottom) are known to be white.
BOOL SendGlyphRaster(PclPdev* p, const Work& w, const RECTL& r, LONG merge, LONG inkTop, LONG inkBottom) {
  SetMergeControl(p, merge);
  SetCursorPage(p, r.left, r.top);
  const LONG width = std::min(r.right, w.width) - r.left, height = r.bottom - r.top;
  // Nothing to send counts as success, so the caller goes on with its next glyph.
  if (width <= 0 || height <= 0) return TRUE;
  const LONG res = p->resolution ? p->resolution : 600;
  if ((p->devmode.detailBits.get() & kDetailDriverScaling) && p->scale != 1000) {
    // The destination size is in 7200ths of an inch and the scale in thousandths: 600 pixels at
    // 600 dpi and scale 500 give 500 * 600 * 72 / 6000 = 3600, half an inch. The product is formed
    // in 64 bits because it can outgrow a LONG.
    const LONG dw = static_cast<LONG>(static_cast<int64_t>(p->scale) * width * 72 / (res * 10));
    const LONG dh = static_cast<LONG>(static_cast<int64_t>(p->scale) * height * 72 / (res * 10));
    if (dw <= 0 || dh <= 0) return TRUE;
    SetDestinationSize(p, dh, dw);
    if (!StartRasterImage(p, height, width, 3, 1)) return FALSE;
  } else if (Halved(p)) {
    // The same unit at 1200 dpi, where each pixel is 6 units; height goes first, then width.
    SetDestinationSize(p, static_cast<LONG>(static_cast<int64_t>(height) * 7200 / 1200),
                       static_cast<LONG>(static_cast<int64_t>(width) * 7200 / 1200));
    if (!StartRasterImage(p, height, width, 3, 1)) return FALSE;
  } else if (!StartRasterImage(p, height, width, 1, 1)) {
    return FALSE;
  }
  const size_t bytes = (static_cast<size_t>(width) + 7) / 8;
  // The seed is the previous row, which the encoder gets beside the current one; before the first
  // row it is all white.
  std::vector<BYTE> row(bytes, 0), seed(bytes, 0);
  for (LONG y = 0; y < height; ++y) {
    // The row's pixels from the origin on, a byte at a time; the last
    // byte's bits past the width stay clear.
    if (r.top + y < inkTop || r.top + y >= inkBottom) {
      std::fill(row.begin(), row.end(), 0);
      // White rows are encoded like the others, so the image keeps its full height and the seed
      // stays in step.
      if (!EncodeColorRow(row.data(), static_cast<DWORD>(bytes), seed.data(), p, 1)) return FALSE;
      row.swap(seed);
      continue;
    }
    const BYTE* src = w.bits + w.stride * static_cast<size_t>(r.top + y) + static_cast<size_t>(r.left) / 8;
    // For r.left = 13 the source starts at byte 1 with shift 5, and each output byte joins the low
    // three bits of one byte to the high five of the next.
    const int shift = r.left & 7;
    // Bytes left in the work row from the start byte on; reads past them yield 0 instead of
    // running into the next row.
    const size_t have = w.stride - static_cast<size_t>(r.left) / 8;
    for (size_t i = 0; i < bytes; ++i) {
      const BYTE hi = i < have ? src[i] : 0, lo = i + 1 < have ? src[i + 1] : 0;
      row[i] = shift ? static_cast<BYTE>(hi << shift | lo >> (8 - shift)) : hi;
    }
    // For width 13, 0xFF00 >> 5 has the low byte 0xF8, which keeps the five pixels that belong to
    // the row.
    if (width & 7) row[bytes - 1] &= static_cast<BYTE>(0xFF00 >> (width & 7));
    if (!EncodeColorRow(row.data(), static_cast<DWORD>(bytes), seed.data(), p, 1)) return FALSE;
    row.swap(seed);  // this row seeds the next
  }
  return EndRasterImage(p);
}

bool MakeWorkSurface(PclPdev* p, SURFOBJ* s) {
  PclTextState& t = p->text;
  if (t.workBits) return true;
  const LONG w = s->sizlBitmap.cx, h = s->sizlBitmap.cy;
  if (w <= 0 || h <= 0) return false;
  // GlyphBitmapText computes the same stride when it builds its Work, so the two formulas must
  // change together. A width of 4961 pixels gives 156 * 4 = 624 bytes.
  const uint64_t stride = (static_cast<uint64_t>(w) + 31) / 32 * 4, total = stride * static_cast<uint64_t>(h);
  if (total > 0x7FFFFFFF) return false;
  // The bits alone: the glyphs are ORed in here and read back row by row,
  // so no engine bitmap is made over them.
  t.workBits = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(total)));
  return t.workBits != nullptr;
}

}  // namespace

void FreeGlyphSurface(PclPdev* p) {
  PclTextState& t = p->text;
  // The lock is released before the surface it belongs to is deleted.
  if (t.workObject) EngUnlockSurface(t.workObject);
  if (t.workSurface) EngDeleteSurface(t.workSurface);
  ze::FreeGlobalBlock(t.workBits);
  t.workObject = nullptr;
  t.workSurface = nullptr;
}

// A null `done` draws every glyph; otherwise those with a nonzero flag are skipped. The flags are
// only read here, not set.
BOOL GlyphBitmapText(SURFOBJ* s, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                     BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* origin, MIX mix, BYTE* done) {
  PclPdev* p = PdevOfSurface(s);
  if (!p || !text) return FALSE;
  PclTextState& t = p->text;
  const bool complexClip = clip && clip->iDComplexity != DC_TRIVIAL;
  // The window covers just the clip's bounding box; the exact shape comes from cutting each glyph
  // against the clip rectangles further down.
  SetInputWindowClip(p, complexClip ? &clip->rclBounds : nullptr);
  RECTL box = text->rclBkGround;
  if (complexClip) box = Cut(box, clip->rclBounds);
  if (Empty(box)) {
    p->status &= ~kStatusTextBitmap;
    return FALSE;
  }
  if (p->devmode.layoutMode.get() == 2 && p->scale != 1000 && p->scale) {
    // Finds the first page column that stays on the sheet once scaled and shifted: offset -100 at
    // scale 500 gives 200, since 200 halved and moved by -100 is 0.
    const LONG ox = p->offsetX < 0 ? static_cast<LONG>(static_cast<int64_t>(p->offsetX) * -1000 / p->scale) : 0;
    const LONG oy = p->offsetY < 0 ? static_cast<LONG>(static_cast<int64_t>(p->offsetY) * -1000 / p->scale) : 0;
    box.left = std::max(box.left, ox), box.top = std::max(box.top, oy);
    if (Empty(box)) return TRUE;
  }
  BOOL result = TRUE;
  if (opaque && opaqueBrush) {
    const bool overprint = p->devmode.overprint.get() & 1;
    if (fore && fore->iSolidColor == 0 && (overprint || p->devmode.pub.dmPrintQuality.get() == -4))
      t.blackMerge = true;
    if (!FillTextRect(s, clip, opaque, opaqueBrush, origin, mix)) return FALSE;
  }
  p->status &= ~kStatusTextBitmap;
  // Without a foreground brush the background was the whole job.
  if (!fore) return result;
  if (!MakeWorkSurface(p, s)) return FALSE;
  Work w{t.workBits, (static_cast<size_t>(s->sizlBitmap.cx) + 31) / 32 * 4, s->sizlBitmap.cx, s->sizlBitmap.cy};
  // Keeps the box inside the bits; the drawing and sending routines index by its coordinates
  // unchecked.
  box = Cut(box, {0, 0, w.width, w.height});
  SelectPalette(p, 6);
  // 0xFFFFFFFF is the engine's mark for a brush without a solid colour; such text prints black.
  SetPenPair(p, fore->iSolidColor == 0xFFFFFFFF ? 0 : fore->iSolidColor, TRUE);
  SetCurrentPattern(p, 0);
  // Entry 0 colours the clear bits white and entry 1 the set bits black.
  SetPaletteEntry(p, 0xFFFFFF, 0, TRUE);
  SetPaletteEntry(p, 0x000000, 1, TRUE);
  const LONG merge = (p->status & kStatusWatermarkBracket) ? 168 : 184;
  std::vector<RECTL> rects;
  if (!clip || clip->iDComplexity == DC_TRIVIAL) {
    rects.push_back(box);
  } else if (clip->iDComplexity == DC_RECT) {
    rects.push_back(clip->rclBounds);
  } else {
    CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
    struct {
      ULONG c;
      RECTL r[50];
    } e;
    for (BOOL more = TRUE; more;) {
      // The local struct has the engine's ENUMRECTS layout, a count followed by rectangles, so one
      // call fills up to 50 and returns nonzero while more remain.
      more = CLIPOBJ_bEnum(clip, sizeof e, &e.c);
      for (ULONG i = 0; i < e.c && i < 50; ++i) rects.push_back(e.r[i]);
    }
  }
  GLYPHPOS* glyphs = nullptr;
  ULONG count = 0;
  // Holds the gathered positions, if any, until the function returns; `glyphs` may point into it.
  ze::GlobalBlock owned;
  if (!CollectGlyphs(text, &glyphs, &count, &owned)) {
    FreeGlyphSurface(p);
    return FALSE;
  }
  const bool horizontal = text->flAccel & SO_HORIZONTAL, reversed = text->flAccel & SO_REVERSED;
  const bool bitmapInc = text->flAccel & SO_CHAR_INC_EQUAL_BM_BASE;
  for (const RECTL& cr : rects) {
    // The running position restarts for each clip rectangle, because the whole string is walked
    // again.
    LONG runX = count ? glyphs[0].ptl.x : 0, runY = count ? glyphs[0].ptl.y : 0;
    for (ULONG i = 0; i < count && result; ++i) {
      GLYPHBITS* gb = nullptr;
      if (font) {
        GLYPHDATA* gd = nullptr;
        HGLYPH hg = glyphs[i].hg;
        // Asked for singly, since the engine's glyph data is only good until the next request; the
        // position's own data is the fallback.
        if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, reinterpret_cast<PVOID*>(&gd)) == 1 && gd) gb = gd->gdf.pgb;
      }
      if (!gb && glyphs[i].pgdf) gb = glyphs[i].pgdf->pgb;
      LONG x = glyphs[i].ptl.x, y = glyphs[i].ptl.y;
      // Strings with an even advance only place their first glyph, so the rest are computed. From
      // x = 100 with an advance of 60, glyph 2 lies at 220, or at -20 when reversed. This comes
      // before the `done` test so that skipped glyphs still move the run on.
      if (text->ulCharInc || bitmapInc) {
        const LONG inc = text->ulCharInc ? static_cast<LONG>(text->ulCharInc)
                                         : gb ? (horizontal ? gb->sizlBitmap.cx : gb->sizlBitmap.cy) : 0;
        if (i) (horizontal ? runX : runY) += reversed ? -inc : inc;
        x = horizontal ? runX : glyphs[0].ptl.x;
        y = horizontal ? glyphs[0].ptl.y : runY;
      }
      if ((done && done[i]) || !gb) continue;
      // ptlOrigin leads from the pen position to the bitmap's top-left: y = 500 with origin -40
      // starts at row 460.
      const POINTL at{x + gb->ptlOrigin.x, y + gb->ptlOrigin.y};
      const RECTL glyph{at.x, at.y, at.x + gb->sizlBitmap.cx, at.y + gb->sizlBitmap.cy};
      const RECTL cut = Cut(Cut(glyph, cr), box);
      if (Empty(cut)) continue;
      OrGlyphBits(gb, cut, w, at);
      result = SendGlyphRaster(p, w, box, merge, cut.top, cut.bottom);
      ClearBitsRect(w, cut);  // only the glyph was drawn there
    }
  }
  FreeGlyphSurface(p);
  ForgetStandardFont(p);
  // Tried even after a failed image; underlines and the like take the text's own brush.
  if (extra && !FillExtraRects(s, clip, extra, fore, origin, mix)) result = FALSE;
  return result;
}
