// The line kernels: one clipped cosmetic segment into the page planes, by
// the brush's page-anchored halftone tiles, replacing or ORing, one or two
// bits a pixel; the style walked pixel by pixel along the major axis.

#include <algorithm>

#include "driver/strata/gdi/lines.h"
#include "driver/strata/gdi/render.h"
#include "platform/gdi/engine_paths.h"

namespace {

struct LinePlanes {
  BYTE* planes[4] = {};
  const BYTE* tiles[4] = {};  // null: the tile holds no bits
  DWORD rows[4] = {}, rowBytes[4] = {};
  DWORD bytesPerLine = 0;
  LONG width = 0, lines = 0;
  bool two = false, orInk = false;
};

LinePlanes PlanesFor(StrataPdev* p, StrataBrush* b, bool mono, bool two, bool orInk) {
  LinePlanes lp;
  const PagePlanes pp = PagePlanesOf(p);
  lp.bytesPerLine = pp.bytesPerLine;
  lp.width = pp.width;
  lp.lines = pp.lines;
  lp.two = two;
  lp.orInk = orInk;
  const int set = mono ? 0 : PatternSetOf(p);
  for (int i = mono ? 3 : 0; i < 4; ++i) {
    lp.planes[i] = pp.planes[i];
    const int k = 4 * set + i;
    DWORD rows = 0, rowBytes = 0;
    TileGeometry(p, i, &rows, &rowBytes);
    if (b && rows && rowBytes && b->tileSizes[k] && uint64_t{rows} * rowBytes <= b->tileSizes[k]) {
      lp.tiles[i] = b->Tile(k);
      lp.rows[i] = rows, lp.rowBytes[i] = rowBytes;
    }
  }
  return lp;
}

// The tile's byte for plane byte column `column` of line y.
BYTE PatternByte(const LinePlanes& lp, int i, LONG column, LONG y) {
  if (!lp.tiles[i]) return 0;
  return lp.tiles[i][static_cast<size_t>(y % static_cast<LONG>(lp.rows[i])) * lp.rowBytes[i] +
                     static_cast<size_t>(column % static_cast<LONG>(lp.rowBytes[i]))];
}

// Byte `column` of line y under write mask m in every plane.
void Put(const LinePlanes& lp, LONG column, LONG y, BYTE m) {
  for (int i = 0; i < 4; ++i) {
    if (!lp.planes[i]) continue;
    BYTE& d = lp.planes[i][static_cast<size_t>(y) * lp.bytesPerLine + static_cast<size_t>(column)];
    const BYTE pat = PatternByte(lp, i, column, y);
    d = lp.orInk ? static_cast<BYTE>(d | (pat & m)) : static_cast<BYTE>((d & ~m) | (pat & m));
  }
}

void PutPixel(const LinePlanes& lp, LONG x, LONG y) {
  // The clip keeps segments on the planes; a stray pixel is dropped.
  if (x < 0 || y < 0 || x >= lp.width || y >= lp.lines) return;
  Put(lp, PixelByte(x, lp.two), y, static_cast<BYTE>((lp.two ? 0xC0 : 0x80) >> PixelBit(x, lp.two)));
}

LONG StyleEntry(const LINEATTRS* la, DWORD i) {
  return la && la->pstyle && la->cstyle ? la->pstyle[i % la->cstyle].l : 0;
}

// One unit of the style used up.
void CountDown(const LINEATTRS* la, LineStyleState* s) {
  if (--s->styleRemaining > 0) return;
  const DWORD n = la && la->cstyle ? la->cstyle : 1;
  s->styleIndex = (s->styleIndex + 1) % n;
  s->styleRemaining = StyleEntry(la, s->styleIndex);
}

bool InDash(const LINEATTRS* la, const LineStyleState* s) {
  const DWORD gapFirst = la && (la->fl & LA_STARTGAP) ? 1 : 0;
  return (s->styleIndex & 1) == gapFirst;
}

// The minor coordinate at major coordinate m, rounded as the line equation
// gives it.
LONG Minor(int64_t a1, int64_t b1, int64_t a2, int64_t b2, int64_t m) {
  return static_cast<LONG>((((b1 * a2 - a1 * b2 + (b2 - b1) * m) * 10) / (a2 - a1) + 5) / 10);
}

BOOL Line(StrataPdev* p, POINTL s, POINTL e, StrataBrush* b, bool xMajor, bool vertical, bool horizontal,
          bool reversed, const LINEATTRS* la, LineStyleState* st, bool mono, bool two, bool orInk) {
  const LinePlanes lp = PlanesFor(p, b, mono, two, orInk);
  if (horizontal && s.y == e.y) {
    if (s.y < 0 || s.y >= lp.lines) return TRUE;
    const LONG x0 = std::max<LONG>(std::min(s.x, e.x), 0), x1 = std::min<LONG>(std::max(s.x, e.x), lp.width - 1);
    if (x0 > x1) return TRUE;
    const SpanMasks sm = SpanMasksOf(x0, x1 + 1, two);
    const LONG first = PixelByte(x0, two);
    for (LONG j = 0; j < sm.bytes; ++j) {
      const BYTE m = j == 0 ? sm.first : j == sm.bytes - 1 ? sm.last : 0xFF;
      if (m) Put(lp, first + j, s.y, m);
    }
    return TRUE;
  }
  if (vertical && s.x == e.x) {
    for (LONG y = std::min(s.y, e.y); y < std::max(s.y, e.y); ++y) PutPixel(lp, s.x, y);
    return TRUE;
  }
  // Stepped: the major coordinate from S up to E - 1, or reversed from E
  // down to S; each pixel's minor coordinate from the line through the ends.
  const LONG S = xMajor ? s.x : s.y, E = xMajor ? e.x : e.y;
  if (S == E) return TRUE;
  const LONG F = static_cast<LONG>(std::min<DWORD>(st ? st->stepPixels : 0, 0x7FFFFFFF));
  LONG count = F && st ? static_cast<LONG>(int64_t{F} * st->phasePercent / 100) : 0;
  const LONG from = reversed ? E : S, to = reversed ? S - 1 : E, step = reversed ? -1 : 1;
  for (LONG m = from; m != to; m += step) {
    const bool draw = !F || InDash(la, st);
    if (draw) {
      if (xMajor) PutPixel(lp, m, Minor(s.x, s.y, e.x, e.y, m));
      else PutPixel(lp, Minor(s.y, s.x, e.y, e.x, m), m);
    }
    if (F && ++count >= F) {
      count = 0;
      CountDown(la, st);
    }
  }
  if (F) st->phasePercent = static_cast<LONG>(int64_t{count} * 100 / F);
  return TRUE;
}

}  // namespace

#define ZE_LINE_BODY(name, mono, two, orInk)                                                                      \
  BOOL name(StrataPdev* p, POINTL s, POINTL e, StrataBrush* b, bool xMajor, bool vertical, bool horizontal,      \
            bool reversed, const LINEATTRS* la, LineStyleState* st) {                                            \
    return Line(p, s, e, b, xMajor, vertical, horizontal, reversed, la, st, mono, two, orInk);                    \
  }
ZE_LINE_BODY(LineCmyk1, false, false, false)
ZE_LINE_BODY(LineMono1, true, false, false)
ZE_LINE_BODY(LineOrCmyk1, false, false, true)
ZE_LINE_BODY(LineOrMono1, true, false, true)
ZE_LINE_BODY(LineCmyk2, false, true, false)
ZE_LINE_BODY(LineMono2, true, true, false)
ZE_LINE_BODY(LineOrCmyk2, false, true, true)
ZE_LINE_BODY(LineOrMono2, true, true, true)
#undef ZE_LINE_BODY

BOOL DispatchLineKernel(StrataPdev* p, POINTL s, POINTL e, StrataBrush* b, bool xMajor, bool vertical, bool horizontal,
                        bool reversed, const LINEATTRS* la, LineStyleState* st, MIX mix) {
  if (!p || !b) return FALSE;
  const bool orInk = (mix & 0xFFFF) == 0x0909, colour = ColourGroup(p);
  using Kernel = BOOL (*)(StrataPdev*, POINTL, POINTL, StrataBrush*, bool, bool, bool, bool, const LINEATTRS*,
                          LineStyleState*);
  static const Kernel kKernels[2][2][2] = {
      {{LineMono1, LineOrMono1}, {LineCmyk1, LineOrCmyk1}},
      {{LineMono2, LineOrMono2}, {LineCmyk2, LineOrCmyk2}},
  };
  return kKernels[TwoBitPlanes(p)][colour][orInk](p, s, e, b, xMajor, vertical, horizontal, reversed, la, st);
}
