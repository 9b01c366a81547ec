#include "driver/strata/gdi/text.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "driver/common/gdi/clip_rects.h"
#include "driver/strata/gdi/blits.h"
#include "driver/strata/gdi/lines.h"
#include "driver/strata/gdi/placement.h"
#include "platform/memory/memory.h"

namespace {

bool EmptyRect(const RECTL& r) { return r.left >= r.right || r.top >= r.bottom; }

// The one-bit mask of a string, over its background rectangle: rows start
// on a 32-pixel word of the surface.
struct TextMask {
  ze::GlobalBlock bits;  // first member: outlives the bitmap made over it
  HSURF handle = nullptr;
  SURFOBJ* so = nullptr;
  RECTL area{};  // in surface coordinates
  TextMask(StrataPdev* p, const RECTL& b) {
    const LONG left = b.left & ~31;
    const int64_t width = ((int64_t{b.right} + 31) & ~int64_t{31}) - left;
    area = {left, b.top, static_cast<LONG>(left + width), b.bottom};
    const int64_t bytes = width / 8 * (int64_t{b.bottom} - b.top);
    if (width <= 0 || bytes <= 0 || bytes > INT32_MAX) return;
    bits.reset(GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes)));
    if (bits)
      handle = EngCreateBitmap({static_cast<LONG>(width), b.bottom - b.top}, static_cast<LONG>(width / 8), BMF_1BPP,
                               BMF_TOPDOWN, bits.get());
    if (handle) so = EngLockSurface(handle);
    if (so) so->dhpdev = reinterpret_cast<DHPDEV>(p);  // the blit finds the device through it
  }
  ~TextMask() {
    if (so) EngUnlockSurface(so);
    if (handle) EngDeleteSurface(handle);
  }
  TextMask(const TextMask&) = delete;
  TextMask& operator=(const TextMask&) = delete;
};

// The rectangles the glyphs are composed against: the blit clips the ink
// to the region, so bounds serve where the region's rectangles are unknown.
std::vector<RECTL> ComposeRects(CLIPOBJ* clip, const RECTL& background) {
  if (!clip || clip->iDComplexity == DC_TRIVIAL) return {background};
  if (clip->iDComplexity != DC_COMPLEX) return {clip->rclBounds};
  if (CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0) == 0xFFFFFFFFu) return {clip->rclBounds};
  std::vector<RECTL> rects;
  struct {
    ULONG c;
    RECTL r[50];
  } e;
  BOOL more;
  do {
    e.c = 0;
    more = CLIPOBJ_bEnum(clip, sizeof e, reinterpret_cast<ULONG*>(&e));
    rects.insert(rects.end(), e.r, e.r + std::min<ULONG>(e.c, 50));
  } while (more);
  return rects;
}

// One walk of the string against the rectangle r; false when its glyphs
// cannot be had.
bool ComposeGlyphs(STROBJ* text, FONTOBJ* font, const RECTL& r, const TextMask& mask) {
  bool first = true;
  int64_t penX = 0, penY = 0;
  auto place = [&](const GLYPHPOS& gp) -> bool {
    const GLYPHBITS* gb = nullptr;
    if (font) {
      HGLYPH hg = gp.hg;
      PVOID data = nullptr;
      if (FONTOBJ_cGetGlyphs(font, FO_GLYPHBITS, 1, &hg, &data) != 1 || !data) return false;
      gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
    } else if (gp.pgdf) {
      gb = gp.pgdf->pgb;
    }
    if (!gb) return false;
    if (first) penX = gp.ptl.x, penY = gp.ptl.y, first = false;
    int64_t dx, dy;
    if (text->ulCharInc) {
      dx = dy = text->ulCharInc;
    } else if (text->flAccel & SO_CHAR_INC_EQUAL_BM_BASE) {
      dx = gb->sizlBitmap.cx, dy = gb->sizlBitmap.cy;
    } else {
      penX = gp.ptl.x, penY = gp.ptl.y;
      dx = dy = 0;
    }
    if (!(text->flAccel & SO_HORIZONTAL)) dx = 0;
    if (!(text->flAccel & SO_VERTICAL)) dy = 0;
    if (text->flAccel & SO_REVERSED) dx = -dx, dy = -dy;
    const int64_t gl = penX + gb->ptlOrigin.x, gt = penY + gb->ptlOrigin.y;
    penX += dx, penY += dy;
    // Glyphs far off the surface cannot reach the mask.
    if (gl < INT32_MIN / 2 || gl > INT32_MAX / 2 || gt < INT32_MIN / 2 || gt > INT32_MAX / 2) return true;
    RECTL g{static_cast<LONG>(gl), static_cast<LONG>(gt), static_cast<LONG>(gl + gb->sizlBitmap.cx),
            static_cast<LONG>(gt + gb->sizlBitmap.cy)};
    if (EmptyRect(g)) return true;
    RECTL c;
    if (!IntersectRectAdjustOrigin(&g, &r, &c, nullptr, nullptr)) return true;
    // Glyphs reaching past the background rectangle are cut to the mask.
    if (!IntersectRectAdjustOrigin(&c, &mask.area, &c, nullptr, nullptr)) return true;
    const LONG ox = mask.area.left, oy = mask.area.top;
    const RECTL cm{c.left - ox, c.top - oy, c.right - ox, c.bottom - oy};
    const RECTL gm{g.left - ox, g.top - oy, g.right - ox, g.bottom - oy};
    OrGlyphBits(gb, cm, mask.so, gm);
    return true;
  };
  if (text->pgp) {
    for (ULONG i = 0; i < text->cGlyphs; ++i)
      if (!place(text->pgp[i])) return false;
    return true;
  }
  STROBJ_vEnumStart(text);
  BOOL more;
  do {
    ULONG count = 0;
    GLYPHPOS* at = nullptr;
    more = STROBJ_bEnum(text, &count, &at);
    if (more == static_cast<BOOL>(DDI_ERROR)) return false;
    for (ULONG i = 0; at && i < count; ++i)
      if (!place(at[i])) return false;
  } while (more);
  return true;
}

// The module's blit with the text flag set around it: the kernels take the
// brush's first pattern set.
BOOL TextBlit(StrataPdev* p, SURFOBJ* s, SURFOBJ* mask, CLIPOBJ* clip, RECTL* dest, POINTL* maskPoint,
              BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
  p->drawFlags |= 1;
  const BOOL r = StrataBitBlt(s, nullptr, mask, clip, nullptr, dest, nullptr, maskPoint, brush, brushOrigin, rop4);
  p->drawFlags &= ~DWORD{1};
  return r;
}

}  // namespace

BOOL OrGlyphBits(const GLYPHBITS* glyph, const RECTL& c, SURFOBJ* mask, const RECTL& g) {
  static const BYTE kFirst[8] = {0xFF, 0x7F, 0x3F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
  static const BYTE kLast[8] = {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
  if (EmptyRect(c)) return TRUE;
  const LONG gb = (glyph->sizlBitmap.cx + 7) / 8;
  const LONG firstByte = c.left / 8, lastByte = (c.right - 1) / 8;
  for (LONG y = c.top; y < c.bottom; ++y) {
    const BYTE* src = glyph->aj + static_cast<int64_t>(y - g.top) * gb;
    BYTE* dst = static_cast<BYTE*>(mask->pvScan0) + static_cast<int64_t>(y) * mask->lDelta;
    // The glyph's 8 bits under mask byte k start at glyph column 8k - g.left.
    for (LONG k = firstByte; k <= lastByte; ++k) {
      const LONG off = 8 * k - g.left, at = off >> 3, shift = off & 7;
      const unsigned hi = at >= 0 && at < gb ? src[at] : 0, lo = at + 1 >= 0 && at + 1 < gb ? src[at + 1] : 0;
      BYTE v = static_cast<BYTE>(((hi << 8 | lo) << shift) >> 8);
      if (k == firstByte) v &= kFirst[c.left & 7];
      if (k == lastByte) v &= kLast[(c.right - 1) & 7];
      dst[k] |= v;
    }
  }
  return TRUE;
}

BOOL DeviceTextOut(SURFOBJ* s, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                   BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix) {
  if (!s || s->iType != STYPE_DEVICE || !text || !fore) return FALSE;
  auto* p = reinterpret_cast<StrataPdev*>(s->dhsurf);
  if (!ValidPdev(p)) return FALSE;
  // The background rectangle, cut to the clip's bounds: FALSE when they cut
  // it away. Without a clip it is cut to the surface, which may leave
  // nothing to draw.
  RECTL b = text->rclBkGround;
  const bool clipped = clip && clip->iDComplexity != DC_TRIVIAL;
  const RECTL bounds = clipped ? clip->rclBounds : RECTL{0, 0, s->sizlBitmap.cx, s->sizlBitmap.cy};
  b = {std::max(b.left, bounds.left), std::max(b.top, bounds.top), std::min(b.right, bounds.right),
       std::min(b.bottom, bounds.bottom)};
  if (b.left > b.right || b.top > b.bottom) {
    if (clipped) return FALSE;
    b = {0, 0, 0, 0};
  }
  // Glyphs are composed (and blitted) only over a background with pixels.
  std::unique_ptr<TextMask> mask;
  if (!EmptyRect(b)) {
    mask = std::make_unique<TextMask>(p, b);
    if (!mask->so) return FALSE;
    for (const RECTL& r : ComposeRects(clip, text->rclBkGround))
      if (!ComposeGlyphs(text, font, r, *mask)) return FALSE;
  }
  if (opaque && opaqueBrush &&
      !TextBlit(p, s, nullptr, clip, opaque, nullptr, opaqueBrush, brushOrigin, static_cast<ROP4>(MixToRop4(mix))))
    return FALSE;
  // Black text merges into the ink beneath when the job asks for it.
  const bool merge = fore->iSolidColor == 0 && (DmGet16(p->devmode, 1070) & 1);
  const BYTE foreground = merge ? 0xA0 : 0xF0;
  BOOL result = TRUE;
  if (mask) {
    POINTL at = TextMaskPoint(b);
    result = TextBlit(p, s, mask->so, clip, &b, &at, fore, brushOrigin, static_cast<ROP4>(0xAA00 | foreground));
  }
  // Underline and strike-out: the foreground brush over each rectangle.
  for (RECTL* r = extra; result && r && !EmptyRect(*r); ++r) {
    RECTL e = *r;
    result = TextBlit(p, s, nullptr, clip, &e, nullptr, fore, brushOrigin, static_cast<ROP4>(foreground << 8 | foreground));
  }
  return result;
}

BOOL StrataTextOut(SURFOBJ* s, STROBJ* text, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                   BRUSHOBJ* fore, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix) {
  if (!s) return FALSE;
  if (s->iType == STYPE_DEVICE) {
    auto* p = reinterpret_cast<StrataPdev*>(s->dhsurf);
    if (!ValidPdev(p)) return FALSE;
    if (clip) ClampClipToSurface(p, s->sizlBitmap, &clip->rclBounds);
    if (!UsesBandingModel(p)) return DeviceTextOut(s, text, font, clip, extra, opaque, fore, opaqueBrush, brushOrigin, mix);
    Band band(p);
    return band.so && EngTextOut(band.so, text, font, clip, extra, opaque, band.Ink(fore), band.Ink(opaqueBrush),
                                 brushOrigin, mix);
  }
  // An engine bitmap: the engine draws in the banding model; the planes
  // know nothing of it in the device-surface model.
  StrataPdev* p = PdevOf(s);
  if (p && !UsesBandingModel(p)) return TRUE;
  return EngTextOut(s, text, font, clip, extra, opaque, fore, opaqueBrush, brushOrigin, mix);
}
