// The plane model, the dispatch and the fill kernels.

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/strata/gdi/placement.h"
#include "driver/strata/gdi/render.h"
#include "driver/strata/gdi/turning.h"

// The 28 ROP3s that read at most the destination and one of source or
// pattern; every other entry is 0 (the engine draws it).
namespace {
// Filled at compile time, with v() zeroing the slots that the list does not set. The codes work in
// ink sense, the inverse of the ROP3's light sense, so AND and OR trade places: 0x88 (source AND
// destination) becomes 0x20, an OR of ink, and 0x00 (black) becomes 0x08, which RopByte turns into
// 0xFF. No listed operation has code 0, so 0 can stand for "not drawn here".
struct RopTable {
  BYTE v[256];
  constexpr RopTable() : v() {
    constexpr BYTE kCodes[][2] = {
        {0x00, 0x08}, {0x05, 0x91}, {0x0A, 0xE2}, {0x0F, 0xC4}, {0x11, 0x11}, {0x22, 0x62}, {0x33, 0x44},
        {0x44, 0x53}, {0x50, 0xD3}, {0x55, 0x0D}, {0x5A, 0xB6}, {0x5F, 0xA7}, {0x66, 0x36}, {0x77, 0x27},
        {0x88, 0x20}, {0x99, 0x31}, {0xA0, 0xA0}, {0xA5, 0xB1}, {0xAA, 0x0A}, {0xAF, 0xD4}, {0xBB, 0x54},
        {0xCC, 0x04}, {0xDD, 0x65}, {0xEE, 0x16}, {0xF0, 0x84}, {0xF5, 0xE5}, {0xFA, 0x96}, {0xFF, 0x0C},
    };
    for (const auto& c : kCodes) v[c[0]] = c[1];
  }
};
constexpr RopTable kRopTable;
}  // namespace

const BYTE* const kRop3ToRopCode = kRopTable.v;

namespace {

bool TwoBit(const StrataPdev* p) { return TwoBitPlanes(p); }

// One tile of a brush for a plane: null when it holds no ink.
struct PlaneTile {
  const BYTE* bits = nullptr;
  DWORD rows = 0, rowBytes = 0;
};
// Index 4 * set + plane picks the brush's entry. An entry without ink or without stored bytes
// gives the empty tile, which FillPlane paints as zero bits, so a missing tile still clears the
// area under a copy.
PlaneTile TileOf(const StrataPdev* p, StrataBrush* b, int set, int plane) {
  PlaneTile t;
  const int i = 4 * set + plane;
  if (!b->inkLevels[i] || !b->tileSizes[i]) return t;
  TileGeometry(p, plane, &t.rows, &t.rowBytes);
  // The geometry comes from the device and the size from the brush; a brush holding fewer bytes
  // than the geometry asks for is treated as empty, because FillPlane would read past its end.
  if (!t.rows || !t.rowBytes || t.rows * t.rowBytes > b->tileSizes[i]) return PlaneTile{};
  t.bits = b->Tile(i);
  return t;
}

// One plane's rectangle under the pair: the pattern page-anchored, the mask
// (when given) choosing the foreground code.
void FillPlane(const StrataPdev* p, const PagePlanes& pp, int plane, const RECTL& r, const PlaneTile& tile, WORD pair,
               const MaskRows* mask) {
  // The rectangle must already be cut to the planes, as MapToPlanes does: no bounds are checked
  // from here on, and the modulo steps below need coordinates that are not negative.
  const bool two = TwoBit(p);
  const SpanMasks sm = SpanMasksOf(r.left, r.right, two);
  if (!sm.first && sm.bytes == 1) return;
  const BYTE lo = pair & 0xFF, hi = pair >> 8;
  const LONG n = sm.bytes;
  const LONG firstByte = PixelByte(r.left, two);
  // The bytes the span touches and their write masks; each tile row laid
  // out once over the span's bytes, when a line first needs it.
  std::vector<BYTE> zeros, wide, wm(static_cast<size_t>(n), 0xFF), mk;
  std::vector<bool> built;
  // wm holds one write mask per byte of the span: 0xFF inside, the edge masks at the ends. With n
  // = 1, sm.first already combines both edges, so sm.last must not overwrite it.
  wm[0] = sm.first;
  if (n > 1) wm[static_cast<size_t>(n - 1)] = sm.last;
  if (mask) mk.resize(static_cast<size_t>(n));
  // The band's origin is added to the tile phase so that a pattern runs on unbroken from one band
  // to the next. Negative origins count as 0, which keeps both modulo results inside the tile.
  const LONG px = PixelByte(std::max<LONG>(p->bandOriginX, 0), two), py = std::max<LONG>(p->bandOriginY, 0);
  if (tile.bits) wide.resize(static_cast<size_t>(tile.rows) * n), built.assign(tile.rows, false);
  else zeros.assign(static_cast<size_t>(n), 0);
  for (LONG y = r.top; y < r.bottom; ++y) {
    BYTE* d = pp.planes[plane] + static_cast<size_t>(y) * pp.bytesPerLine + firstByte;
    const BYTE* pat = zeros.data();
    if (tile.bits) {
      const DWORD ty = static_cast<DWORD>((y + py) % static_cast<LONG>(tile.rows));
      BYTE* w = wide.data() + static_cast<size_t>(ty) * n;
      if (!built[ty]) {
        const BYTE* row = tile.bits + static_cast<size_t>(ty) * tile.rowBytes;
        // The horizontal phase counts whole bytes, so tile bytes are copied without shifting. With
        // rowBytes = 4, px = 0 and firstByte = 6 the row starts at its byte 2.
        DWORD at = static_cast<DWORD>((firstByte + px) % static_cast<LONG>(tile.rowBytes));
        for (LONG j = 0; j < n; ++j) {
          w[j] = row[at];
          if (++at == tile.rowBytes) at = 0;
        }
        built[ty] = true;
      }
      pat = w;
    }
    if (mask) {
      AlignedMask(*mask, y - r.top, r.left, n, mk.data());
      for (LONG j = 0; j < n; ++j) {
        const BYTE w = wm[static_cast<size_t>(j)];
        // A zero mask has to be skipped before d[j] is touched: when the span ends on a byte
        // boundary, the last counted byte lies past the span and may even lie past the plane.
        if (!w) continue;
        const BYTE P = pat[j], D = d[j], M = mk[static_cast<size_t>(j)];
        // Both codes are evaluated and the mask picks bit by bit. With pair 0x840A, P = 0xFF, D =
        // 0x01 and M = 0xC0, the foreground gives 0xFF and the background keeps 0x01, so the
        // result is 0xC1.
        const BYTE res = static_cast<BYTE>((M & RopByte(hi, P, D)) | (~M & RopByte(lo, P, D)));
        d[j] = static_cast<BYTE>((D & ~w) | (res & w));
      }
      continue;
    }
    // Without a mask only the low code is used; BrushFill lets such a call through only when both
    // codes are equal.
    BYTE c = lo;
    if (c == 0x04 || c == 0x84) {
      // Copies: the middle bytes as one run.
      const BYTE* P = pat;
      d[0] = static_cast<BYTE>((d[0] & ~wm[0]) | (P[0] & wm[0]));
      if (n > 2) std::memcpy(d + 1, P + 1, static_cast<size_t>(n - 2));
      // sm.last is 0 when the span ends on a byte boundary; that byte is outside the span and is
      // neither read nor written.
      if (n > 1 && sm.last) d[n - 1] = static_cast<BYTE>((d[n - 1] & ~sm.last) | (P[n - 1] & sm.last));
      continue;
    }
    for (LONG j = 0; j < n; ++j) {
      const BYTE w = wm[static_cast<size_t>(j)];
      if (!w) continue;
      const BYTE D = d[j];
      d[j] = static_cast<BYTE>((D & ~w) | (RopByte(c, pat[j], D) & w));
    }
  }
}

// The fill's planes in the family, the pair and the optional mask.
void FillPlanes(StrataPdev* p, const RECTL& r, StrataBrush* b, WORD pair, const MaskRows* mask, bool mono) {
  // Black-only fills touch plane 3 alone and read pattern set 0. Colour fills start at the
  // family's first plane and use the set PatternSetOf picks. Planes without a buffer are skipped.
  const PagePlanes pp = PagePlanesOf(p);
  const int set = mono ? 0 : PatternSetOf(p);
  for (int i = mono ? 3 : pp.firstPlane; i < 4; ++i)
    if (pp.planes[i]) FillPlane(p, pp, i, r, TileOf(p, b, set, i), pair, mask);
}

}  // namespace

// The mask bytes aligned to the plane bytes of [left, left + 8n).
void AlignedMask(const MaskRows& m, LONG line, LONG left, LONG n, BYTE* out) {
  const LONG row = m.firstRow + (m.twice ? (line + m.parity) >> 1 : line);
  // Rows outside the fetched mask read as zeros, which selects the background code.
  if (row < 0 || row >= m.count) {
    std::memset(out, 0, static_cast<size_t>(n));
    return;
  }
  const BYTE* r = m.rows + static_cast<int64_t>(row) * m.pitch;
  // A negative pitch means rows stored bottom-up; only its magnitude bounds the reads within a
  // row, and bytes beyond either end count as 0.
  const LONG bytes = m.pitch < 0 ? -m.pitch : m.pitch;
  auto get = [&](int64_t i) -> unsigned { return i >= 0 && i < bytes ? r[i] : 0; };
  // Steps back to the mask bit under bit 0 of the first plane byte, which may be negative. With
  // bit0 = 0 and left = 3 it is -3, so at = -1 and s = 5, and out[0] becomes get(0) >> 3: the
  // first mask bit lands on pixel 3.
  int64_t bit = static_cast<int64_t>(m.bit0) - PixelBit(left, m.twoBit);
  for (LONG j = 0; j < n; ++j, bit += 8) {
    const int64_t at = bit >> 3;  // floor
    const int s = static_cast<int>(bit & 7);
    out[j] = static_cast<BYTE>(s ? (get(at) << s | get(at + 1) >> (8 - s)) : get(at));
  }
}

bool FetchKernelMask(StrataPdev* p, SURFOBJ* mask, const POINTL* origin, const RECTL& r, MaskRows* m) {
  RECTL q = r;
  const bool f300 = Fine300(p), f600 = Fine600(p), two = TwoBit(p);
  if (f600) q.top /= 2, q.bottom = (q.bottom + 1) / 2;
  if (f300) q = {q.left / 2, q.top / 2, (q.right + 1) / 2, (q.bottom + 1) / 2};
  POINTL o = origin ? *origin : POINTL{0, 0};
  LONG pitch = 0, rows = 0;
  BYTE* bits = f300 || two ? FetchMaskTwoBit(p, mask, &pitch, &o, q, &rows) : FetchMask(p, mask, &pitch, &o, q, &rows);
  if (!bits) return false;
  m->rows = bits;
  m->pitch = pitch;
  m->count = rows;
  m->twice = f300 || f600;
  m->twoBit = two;
  // A pointer equal to the surface's own bits is not recorded as owned, since the caller frees
  // whatever owned holds.
  m->owned = bits != mask->pvScan0 ? bits : nullptr;
  // Plane pixel left is mask pixel origin.x (doubled: two row bits each);
  // rows start at origin.y.
  // Two-bit planes: the doubled rows line up pixel for pixel.
  m->bit0 = two ? 2 * o.x : f300 ? 2 * o.x + (r.left & 1) : o.x;
  m->firstRow = o.y;
  m->parity = m->twice ? (r.top & 1) : 0;
  return true;
}

// The five sub-kernels share one plane loop: spans and single-byte columns
// differ only in their write masks, the masked kinds in the mask's bytes.
void FillSpans(StrataPdev* p, const RECTL& r, StrataBrush* b, WORD pair, bool mono) {
  FillPlanes(p, r, b, pair, nullptr, mono);
}

// The dhpdev is tried first, then dhsurf, and the first one ValidPdev accepts wins. The
// dispatchers and BrushFill answer FALSE on a null result.
StrataPdev* KernelPdev(SURFOBJ* s) {
  if (!s) return nullptr;
  auto* p = reinterpret_cast<StrataPdev*>(s->dhpdev);
  if (ValidPdev(p)) return p;
  p = reinterpret_cast<StrataPdev*>(s->dhsurf);
  return ValidPdev(p) ? p : nullptr;
}

// Span masks, tile phase, mask fetch and dispatch all depend on this one flag, so they agree on
// how many pixels a byte holds.
bool TwoBitPlanes(const StrataPdev* p) { return (p->resolutionFlags & 0x2) != 0; }

// Pixels 3 to 12 (left 3, right 13) give bytes = 2, first = 0x1F, last = 0xF8. With right = 8
// there are still 2 bytes but last is 0. Pixels 10 to 12 fit one byte, where 0x3F & 0xF8 = 0x38.
// Equal edges give one byte with first = 0.
SpanMasks SpanMasksOf(LONG left, LONG right, bool twoBit) {
  SpanMasks m;
  const LONG perByte = twoBit ? 4 : 8;
  m.bytes = PixelByte(right + perByte, twoBit) - PixelByte(left, twoBit);
  m.first = static_cast<BYTE>(0xFF >> PixelBit(left, twoBit));
  m.last = static_cast<BYTE>((0xFF << (8 - PixelBit(right, twoBit))) & 0xFF);
  if (m.bytes == 1) m.first &= m.last;
  return m;
}

// The limits that MapToPlanes cuts to. The width is capped by what a line can hold, computed in 64
// bits: 600 bytes hold 4800 one-bit or 2400 two-bit pixels. A zero pitch gives 0 lines, so nothing
// maps.
PagePlanes PagePlanesOf(const StrataPdev* p) {
  PagePlanes pp{};
  for (int i = 0; i < 4; ++i) pp.planes[i] = p->pagePlanes[i];
  pp.firstPlane = ColourGroup(p) ? 0 : 3;
  pp.bytesPerLine = p->bytesPerLine;
  pp.width = static_cast<LONG>(std::min<uint64_t>(p->planeWidthPixels, uint64_t{p->bytesPerLine} * 8));
  pp.lines = p->bytesPerLine ? static_cast<LONG>(p->pagePlaneBytes / p->bytesPerLine) : 0;
  if (TwoBit(p)) pp.width = static_cast<LONG>(std::min<uint64_t>(pp.width, uint64_t{p->bytesPerLine} * 4));
  return pp;
}

BOOL MapToPlanes(StrataPdev* p, const RECTL& s, RECTL* out, bool shifted) {
  // The corners are put in order first, so mirrored rectangles are accepted.
  RECTL r{std::min(s.left, s.right), std::min(s.top, s.bottom), std::max(s.left, s.right), std::max(s.top, s.bottom)};
  if (shifted) PageRectToPlaneRectShifted(p, &r);
  else PageRectToPlaneRect(p, &r);
  // The cut comes after the turn because the limits are in plane coordinates. The fill kernels
  // rely on it to stay inside the plane buffers. The rectangle is stored even when the answer is
  // FALSE, and is then empty or inverted.
  const PagePlanes pp = PagePlanesOf(p);
  r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
  r.right = std::min(r.right, pp.width), r.bottom = std::min(r.bottom, pp.lines);
  *out = r;
  return r.left < r.right && r.top < r.bottom;
}

PageTurn PageTurnOf(const StrataPdev* p) {
  // Both low bits of rotationFlags must be set to count; one alone changes nothing. bandsAcross
  // then decides between a quarter turn and none or a half turn.
  const bool both = (DmGet16(p->devmode, dmo::rotationFlags) & 3) == 3;
  if (p->bandsAcross) return both ? kQuarterB : kQuarterA;
  return both ? kHalfTurn : kNoTurn;
}
bool Fine600(const StrataPdev* p) { return p->resolution == 600 && (p->resolutionFlags & 0x1); }
bool Fine300(const StrataPdev* p) { return p->resolution == 300 && (p->resolutionFlags & 0x10); }
int PatternSetOf(const StrataPdev* p) { return (p->drawFlags & 0x10000) && !(p->drawFlags & 1) ? 1 : 0; }

DWORD ConvertToPlanes(StrataPdev* p, bool colour, HANDLE t, const BYTE* bits, const StrataBitmapHeader* info,
                      const RECTL& src, const RECTL& dst, StrataPlaneSet* set, const RECTL& clip, ScreenSet* screens) {
  if (colour) {
    // The super-colour entry is used only when both its module and the entry are loaded, and it
    // takes the module as an extra last argument. Otherwise the plain colour entry runs. A missing
    // entry yields 0.
    if (p->superColorModule && p->superColorEntries[kTranslateStretchRGBBitmapToBinarySC])
      return reinterpret_cast<PFN_TranslateStretchToBinarySC>(p->superColorEntries[kTranslateStretchRGBBitmapToBinarySC])(
          t, bits, info, &src, &dst, set, &clip, screens, 0, p->superColorModule);
    auto f = reinterpret_cast<PFN_TranslateStretchToBinary>(p->colorEntries[kTranslateStretchRGBBitmapToBinary]);
    return f ? f(t, bits, info, &src, &dst, set, &clip, screens, 0) : 0;
  }
  auto f = reinterpret_cast<PFN_TranslateStretchToBinary>(p->colorEntries[kTranslateStretchRGBBitmapToGrayBinary]);
  return f ? f(t, bits, info, &src, &dst, set, &clip, screens, 0) : 0;
}

// ---- dispatch ----

BOOL DispatchBrushFill(SURFOBJ* s, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                       BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair) {
  StrataPdev* p = KernelPdev(s);
  if (!p) return FALSE;
  // Two questions pick one of four kernels: two-bit or one-bit planes, then colour or black-only.
  // The arguments pass through unchanged, so a null rectangle reaches the kernel as a query.
  if (TwoBit(p))
    return ColourGroup(p) ? BrushFillCmyk2(s, mask, xlate, rect, maskOrigin, brush, brushOrigin, pair)
                          : BrushFillMono2(s, mask, xlate, rect, maskOrigin, brush, brushOrigin, pair);
  return ColourGroup(p) ? BrushFillCmyk1(s, mask, xlate, rect, maskOrigin, brush, brushOrigin, pair)
                        : BrushFillMono1(s, mask, xlate, rect, maskOrigin, brush, brushOrigin, pair);
}

BOOL DispatchPatternBlt(SURFOBJ* s, XLATEOBJ* xlate, const RECTL* rect, BRUSHOBJ* brush, const POINTL* brushOrigin,
                        WORD pair, BrushTileCache* cache) {
  StrataPdev* p = KernelPdev(s);
  if (!p) return FALSE;
  if (TwoBit(p))
    return ColourGroup(p) ? PatternBltCmyk2(s, xlate, rect, brush, brushOrigin, pair, cache)
                          : PatternBltMono2(s, xlate, rect, brush, brushOrigin, pair, cache);
  return ColourGroup(p) ? PatternBltCmyk1(s, xlate, rect, brush, brushOrigin, pair, cache)
                        : PatternBltMono1(s, xlate, rect, brush, brushOrigin, pair, cache);
}

BOOL DispatchStretchBlt(SURFOBJ* s, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                        const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ* brush,
                        WORD pair, DWORD reserved, DWORD mode) {
  StrataPdev* p = KernelPdev(s);
  if (!p) return FALSE;
  if (TwoBit(p))
    return ColourGroup(p) ? StretchBltCmyk2(s, source, mask, xlate, dest, sourceRect, piece, maskOrigin, brush, pair,
                                            reserved, mode)
                          : StretchBltMono2(s, source, mask, xlate, dest, sourceRect, piece, maskOrigin, brush, pair,
                                            reserved, mode);
  return ColourGroup(p) ? StretchBltCmyk1(s, source, mask, xlate, dest, sourceRect, piece, maskOrigin, brush, pair,
                                          reserved, mode)
                        : StretchBltMono1(s, source, mask, xlate, dest, sourceRect, piece, maskOrigin, brush, pair,
                                          reserved, mode);
}

// ---- fill fronts ----

namespace {

// Returns the device's single cached brush, with ownBrushColor as its key. The brush belongs to
// the device, is not freed by the caller, and is replaced when another colour is realized.
StrataBrush* SolidBrush(StrataPdev* p, SURFOBJ* s, DWORD colour, WORD pair, bool mono) {
  if (!mono && colour == 0 && (pair == 0xA0A0 || pair == 0x8484) && !TwoPatternSets(p)) {
    // Black merged or copied on a one-set colour page: ink in every plane,
    // and the band output takes process black back out.
    p->blackCleanupPending = TRUE;
    // 0x8FFFFFFF keys the all-ink black, keeping it apart from colour 0 realized in the ordinary
    // way below.
    if (p->ownBrushColor == 0x8FFFFFFF && p->ownBrush) return p->ownBrush;
    p->ownBrushColor = 0xFFFFFFFF;
    if (!RealizeStrataBrush(nullptr, s, nullptr, nullptr, nullptr, kDitherColour | kAllInk)) return nullptr;
    p->ownBrushColor = 0x8FFFFFFF;
    return p->ownBrush;
  }
  if (colour == p->ownBrushColor && p->ownBrush) return p->ownBrush;
  // The key is invalidated before realizing, so a failure cannot leave the old colour matching a
  // brush that was half replaced. BrushFill never asks for 0xFFFFFFFF here, so that key cannot
  // match.
  p->ownBrushColor = 0xFFFFFFFF;
  if (!RealizeStrataBrush(nullptr, s, nullptr, nullptr, nullptr, kDitherColour | (colour & 0xFFFFFF))) return nullptr;
  p->ownBrushColor = colour;
  return p->ownBrush;
}

BOOL BrushFill(SURFOBJ* s, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
               BRUSHOBJ* bo, const POINTL* brushOrigin, WORD pair, bool mono) {
  StrataPdev* p = KernelPdev(s);
  if (!s || !bo || !p) return FALSE;
  // An already realized brush is used as it is. Otherwise iSolidColor 0xFFFFFFFF, GDI's mark for a
  // brush that is not solid, has the engine realize it, and any other value goes through the solid
  // cache.
  StrataBrush* b = static_cast<StrataBrush*>(bo->pvRbrush);
  if (!b && bo->iSolidColor == 0xFFFFFFFF) b = static_cast<StrataBrush*>(BRUSHOBJ_pvGetRbrush(bo));
  else if (!b) b = SolidBrush(p, s, bo->iSolidColor, pair, mono);
  if (!b) return FALSE;
  if (!mono) p->pageInkMask |= b->inkFlags;
  // Brushes that are neither solid nor dithered go to the pattern kernels before the pair is
  // tested, so the checks below do not apply to them.
  if (bo->iSolidColor == 0xFFFFFFFF && !(b->styleWord & kDitherColour))
    return TwoBit(p) ? (mono ? PatternBltMono2 : PatternBltCmyk2)(s, xlate, rect, bo, brushOrigin, pair, nullptr)
                     : (mono ? PatternBltMono1 : PatternBltCmyk1)(s, xlate, rect, bo, brushOrigin, pair, nullptr);
  const BYTE lo = pair & 0xFF, hi = pair >> 8;
  // Each code must be known and must use the pattern, the destination or a constant, as a fill has
  // no source: 0x04, a source copy, is refused. Two different codes need a mask to choose between
  // them.
  if (!lo || !hi || !(lo & 0x88) || !(hi & 0x88) || (lo != hi && !mask)) return FALSE;
  if (mask && mask->iBitmapFormat != BMF_1BPP) return FALSE;
  // Queries end here, after every refusal, so TRUE means the operation would be drawn. A rectangle
  // entirely off the planes also counts as done.
  if (!rect) return TRUE;
  RECTL r;
  if (!MapToPlanes(p, *rect, &r)) return TRUE;
  // Whitening, or copying a plain white brush, leaves no ink, so the planes are cleared with
  // constant 0 and no tile is looked up.
  if (!mask && (lo == 0x0C || (lo == 0x84 && (b->styleWord & 0xFFFFFF) == 0xFFFFFF && !b->patternSurface &&
                               !b->maskSurface))) {
    const PagePlanes pp = PagePlanesOf(p);
    for (int i = mono ? 3 : pp.firstPlane; i < 4; ++i)
      if (pp.planes[i]) FillPlane(p, pp, i, r, PlaneTile{}, 0x0C0C, nullptr);
    return TRUE;
  }
  if (!mask) {
    FillSpans(p, r, b, pair, mono);
    return TRUE;
  }
  // The mask is fetched for the mapped piece, since its rows are read in plane coordinates. The
  // same rows serve every plane and are released only after the last one.
  MaskRows m;
  // Without the mask's rows nothing is drawn: the glyph or image would come
  // out as a solid block.
  if (!FetchKernelMask(p, mask, maskOrigin, r, &m)) return TRUE;
  FillPlanes(p, r, b, pair, &m, mono);
  KernelFree(m.owned);
  return TRUE;
}

}  // namespace

BOOL BrushFillCmyk1(SURFOBJ* s, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                    BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair) {
  // The last argument is all that separates the colour front from the black-only one; the bit
  // depth is read from the device inside.
  return BrushFill(s, mask, xlate, rect, maskOrigin, brush, brushOrigin, pair, false);
}
BOOL BrushFillMono1(SURFOBJ* s, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                    BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair) {
  return BrushFill(s, mask, xlate, rect, maskOrigin, brush, brushOrigin, pair, true);
}
// The two-bit families share the plane loop: spans, tiles and masks are
// measured by the job's pixel depth.
BOOL BrushFillCmyk2(SURFOBJ* s, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                    BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair) {
  return BrushFill(s, mask, xlate, rect, maskOrigin, brush, brushOrigin, pair, false);
}
BOOL BrushFillMono2(SURFOBJ* s, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* maskOrigin,
                    BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair) {
  return BrushFill(s, mask, xlate, rect, maskOrigin, brush, brushOrigin, pair, true);
}

size_t OrBytes(BYTE* dst, const BYTE* src, size_t n) {
  for (size_t i = 0; i < n; ++i) dst[i] |= src[i];
  return n;
}

// Rows of a packed DIB are padded to 4 bytes: 33 one-bit pixels take 8 bytes, 5 pixels of 24 bits
// take 16. A format not listed has packed = 0, so it counts as unpacked whenever its pitch is not
// 0.
BOOL IsUnpackedSurface(const SURFOBJ* s, const void*) {
  if (!s) return FALSE;
  const int64_t w = s->sizlBitmap.cx;
  int64_t packed;
  switch (s->iBitmapFormat) {
    case BMF_1BPP: packed = ((w + 31) >> 3) & ~int64_t{3}; break;
    case BMF_4BPP: packed = ((w + 7) >> 3) * 4; break;
    case BMF_8BPP: packed = (w + 3) & ~int64_t{3}; break;
    case BMF_16BPP: packed = (2 * w + 3) & ~int64_t{3}; break;
    case BMF_24BPP: packed = (3 * w + 3) & ~int64_t{3}; break;
    case BMF_32BPP: packed = 4 * w; break;
    default: packed = 0; break;
  }
  // Bottom-up surfaces have a negative lDelta, so magnitudes are compared; widening before the
  // negation keeps the smallest LONG from overflowing.
  const int64_t pitch = s->lDelta < 0 ? -static_cast<int64_t>(s->lDelta) : s->lDelta;
  return pitch != packed;
}
