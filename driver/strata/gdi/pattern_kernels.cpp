// Pattern blits: a hatch or pattern brush widened over the span, converted
// and screened piece by piece into temporary planes, and merged into the
// page planes under the pair (and the brush's own mask).

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/strata/gdi/render.h"
#include "driver/strata/gdi/turning.h"

namespace {

// Fills a rectangle of the page planes with a realised pattern brush. The cache is prepared first:
// the pattern, and its mask if it has one, is repeated sideways to cover the span. The fill then
// cuts the rectangle at the tile's edges, converts and screens each piece into cleared temporary
// planes, and merges them with the page by the pair's high code, or pixel by pixel by either code
// where a mask decides. A caller may keep a cache across calls and must free it; otherwise one is
// built and freed within the call.
StrataBrush* RealisedOf(BRUSHOBJ* bo) {
  if (!bo) return nullptr;
  auto* b = static_cast<StrataBrush*>(bo->pvRbrush);
  if (!b && bo->iSolidColor == 0xFFFFFFFF) b = static_cast<StrataBrush*>(BRUSHOBJ_pvGetRbrush(bo));
  return b;
}

// Both codes must be nonzero and have bit 3 or bit 7 set, and two different codes need a mask to
// choose between them. So 0xA0A0 passes without a mask, 0xA05A passes only with one, and 0x5050 is
// refused because 0x50 & 0x88 is 0.
bool PairServed(WORD pair, bool hasMask) {
  const BYTE lo = pair & 0xFF, hi = pair >> 8;
  return lo && hi && (lo & 0x88) && (hi & 0x88) && (lo == hi || hasMask);
}

// A device colour (red in the low byte) as the B, G, R bytes of a DIB.
void PutBgr(BYTE* o, ULONG c) { o[0] = (c >> 16) & 0xFF, o[1] = (c >> 8) & 0xFF, o[2] = c & 0xFF; }

// The wide pattern as a 24-bpp top-down image for the colour module: the
// brush's palette (device colours) for indexed patterns; stored 24-bpp rows
// hold device colours too.
std::vector<BYTE> PatternTo24(const SURFOBJ* s, StrataBrush* b, DWORD bits) {
  const LONG w = s->sizlBitmap.cx, h = std::abs(s->sizlBitmap.cy);
  // Rows are padded to four bytes as a DIB requires: a width of 5 takes 15 bytes and gets a stride
  // of 16.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  std::vector<BYTE> out(stride * static_cast<size_t>(h), 0xFF);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) {
      ULONG v = SourcePixel(s, x, y, bits);
      if (bits <= 8) {
        // An index past the palette becomes white. Without a palette the value is spread as grey,
        // so 4-bpp 0xA gives 0xAAAAAA.
        if (b->paletteCount) v = v < b->paletteCount ? b->Palette()[v] : 0xFFFFFF;
        else v = bits == 1 ? (v ? 0xFFFFFF : 0) : v * (bits == 4 ? 0x111111 : 0x010101);
      }
      PutBgr(out.data() + static_cast<size_t>(y) * stride + 3 * x, v);
    }
  return out;
}

BOOL PatternBlt(SURFOBJ* s, const RECTL* rect, BRUSHOBJ* bo, const POINTL* brushOrigin, WORD pair,
                BrushTileCache* given, bool mono) {
  StrataPdev* p = KernelPdev(s);
  if (!bo || !s || !p) return FALSE;
  // Without a rectangle nothing is drawn; the answer only tells whether this brush and pair can be
  // served.
  if (!rect) return PrepareBrushTile(p, nullptr, bo, pair, brushOrigin, nullptr);
  RECTL r;
  if (!MapToPlanes(p, *rect, &r)) return TRUE;
  BrushTileCache own{};
  BrushTileCache* cache = given;
  // A given cache is used as it stands, so it must already have been prepared with a rectangle;
  // the test further down fails the call if no wide pattern is there.
  if (!cache) {
    cache = &own;
    if (!PrepareBrushTile(p, rect, bo, pair, brushOrigin, cache)) {
      FreeBrushTile(p, cache);
      return FALSE;
    }
  }
  BOOL ok = TRUE;
  const SURFOBJ* wide = cache->widePattern;
  const BYTE hi = pair >> 8, lo = pair & 0xFF;
  // With equal codes the mask could change nothing, so it is dropped and the faster byte merge is
  // used.
  const SURFOBJ* wideMask = hi != lo ? cache->wideMask : nullptr;
  if (!wide || !cache->brush || !cache->bitsPerPixel || (hi != lo && !wideMask)) {
    ok = FALSE;
  } else {
    const LONG tw = wide->sizlBitmap.cx, th = std::abs(wide->sizlBitmap.cy);
    const bool two = TwoBitPlanes(p);
    const DWORD depth = two ? 2 : 1;
    const LONG perByte = two ? 4 : 8;
    // Room for the piece's pixel offset in the first byte.
    const DWORD pitch = PackedPitch(tw + perByte, depth);
    const size_t planeBytes = static_cast<size_t>(th) * pitch;
    const int planes = mono ? 1 : 4;
    BYTE* temp = static_cast<BYTE*>(KernelAlloc(planeBytes * planes));
    std::vector<BYTE> rgb = PatternTo24(wide, cache->brush, cache->bitsPerPixel);
    if (!temp) {
      ok = FALSE;
    } else {
      StrataBitmapHeader info{};
      info.size = 40;
      info.width = tw;
      info.height = -th;
      info.planes = 1;
      info.bitCount = 24;
      info.imageSize = static_cast<DWORD>(rgb.size());
      const bool alt = p->appEscapeMode && p->appPlaneMode == 1;
      HANDLE transform = p->transforms[alt ? 3 : 0];
      // Colour fills with a 1-bpp pattern have transforms of their own: 1 normally, 4 in the
      // alternate mode, and 2 or 5 instead when the second pattern set is selected and its handle
      // exists. Mono overrides all of this with transform 0.
      if (!mono && cache->bitsPerPixel == 1) {
        transform = p->transforms[alt ? 4 : 1];
        const HANDLE second = p->transforms[alt ? 5 : 2];
        if (TwoPatternSets(p) && PatternSetOf(p) && second) transform = second;
      }
      if (mono) transform = p->transforms[0];
      ScreenSet* screens = &p->screenSets[mono ? kMonoScreens : kColourScreens];
      const PagePlanes pp = PagePlanesOf(p);
      // For these pairs the black bits are also set in C, M and Y, so that the code combines a
      // black pattern pixel with the page in all four planes and not in K alone.
      const bool fold = !mono && (pair == 0x9696 || (pair == 0xA0A0 && !(DmGet16(p->devmode, dmo::optionWord) & 0x8)));
      for (LONG y = r.top; y < r.bottom;) {
        // Tiles are anchored at row 0 of the page, and a piece ends where its tile ends. With th
        // 8, top 13 and bottom 30 the phase is 5 and the pieces have 3, 8 and 6 rows.
        const LONG rowPhase = y % th;
        const LONG rows = std::min(r.bottom, y - rowPhase + th) - y;
        for (LONG x = r.left; x < r.right;) {
          const LONG colPhase = x % tw;
          const LONG w = std::min(r.right, x - colPhase + tw) - x;
          // For the byte merge the piece is placed at the same pixel offset within its byte as on
          // the page, so temporary and page bytes line up without shifting. The masked merge moves
          // single pixels and starts at 0.
          const LONG dx = wideMask ? 0 : x % perByte;
          std::memset(temp, 0, planeBytes * planes);
          StrataPlaneSet set{static_cast<DWORD>(tw + perByte), static_cast<DWORD>(th), pitch, static_cast<DWORD>(planes),
                             depth, 0, {}};
          if (mono) set.planes[3] = temp;
          else
            for (int i = 0; i < 4; ++i) set.planes[i] = temp + i * planeBytes;
          // The screen phase follows the page position, not the temporary plane, and must be set
          // before the conversion so that the screen runs on unbroken from piece to piece.
          SetScreenPhase(screens, x, y);
          const RECTL src{colPhase, rowPhase, colPhase + w, rowPhase + rows};
          const RECTL dst{dx, 0, dx + w, rows};
          const DWORD ink = ConvertToPlanes(p, !mono, transform, rgb.data(), &info, src, dst, &set, dst, screens);
          if (!mono) p->pageInkMask |= ink;
          if (fold)
            for (int i = 0; i < 3; ++i) OrBytes(set.planes[i], set.planes[3], planeBytes);
          for (int i = mono ? 3 : pp.firstPlane; i < 4; ++i) {
            if (!pp.planes[i] || !set.planes[i]) continue;
            for (LONG k = 0; k < rows; ++k) {
              const BYTE* t = set.planes[i] + static_cast<size_t>(k) * pitch;
              BYTE* d = pp.planes[i] + static_cast<size_t>(y + k) * pp.bytesPerLine;
              if (!wideMask) {
                const LONG b0 = PixelByte(x, two), b1 = PixelByte(x + w - 1, two);
                const int f = PixelBit(x, two), l = PixelBit(x + w, two);
                // These bits of the edge bytes belong to neighbouring pixels and must survive. At
                // one bit a pixel, x 13 and w 6 give f 5 and l 3: the first byte keeps 0xF8 and
                // the last 0x1F. An offset of 0 keeps nothing, and a span within one byte applies
                // both masks.
                const BYTE keepFirst = f ? static_cast<BYTE>(0xFF << (8 - f)) : 0;
                const BYTE keepLast = l ? static_cast<BYTE>(0xFF >> l) : 0;
                for (LONG j = b0; j <= b1; ++j) {
                  BYTE keep = 0;
                  if (j == b0) keep |= keepFirst;
                  if (j == b1) keep |= keepLast;
                  const BYTE T = t[j - b0], D = d[j];
                  // Codes 0x04 and 0x84 store the pattern directly; the others combine it with the
                  // page byte.
                  const BYTE v = (hi == 0x04 || hi == 0x84) ? T : RopByte(hi, T, D);
                  d[j] = static_cast<BYTE>((D & keep) | (v & ~keep));
                }
              } else {
                const BYTE* mrow = static_cast<const BYTE*>(wideMask->pvScan0) +
                                   static_cast<int64_t>(rowPhase + k) * wideMask->lDelta;
                for (LONG j = 0; j < w; ++j) {
                  const LONG mx = colPhase + j;
                  // Pixels beyond the mask's own size count as 0 and take the low code.
                  const bool m = mx < wideMask->sizlBitmap.cx && rowPhase + k < std::abs(wideMask->sizlBitmap.cy) &&
                                 ((mrow[mx >> 3] >> (7 - (mx & 7))) & 1);
                  const BYTE code = m ? hi : lo;
                  // The pixel's bits (one or two) under the one code its
                  // mask bit selects.
                  const LONG X = x + j;
                  BYTE* at = d + PixelByte(X, two);
                  const BYTE pixelMask = static_cast<BYTE>((two ? 0xC0 : 0x80) >> PixelBit(X, two));
                  const int from = PixelBit(j, two), to = PixelBit(X, two);
                  // The source pixel is moved to the top of the byte, isolated, then shifted to
                  // its page position. At two bits, j 1 and X 7 give from 2 and to 6, so 0x30
                  // becomes 0xC0 and then 0x03.
                  const unsigned tv = (t[PixelByte(j, two)] << from & (two ? 0xC0 : 0x80));
                  const BYTE T = static_cast<BYTE>(tv >> to);
                  *at = static_cast<BYTE>((*at & ~pixelMask) | (RopByte(code, T, *at) & pixelMask));
                }
              }
            }
          }
          x += w;
        }
        y += rows;
      }
    }
    KernelFree(temp);
  }
  if (!given) FreeBrushTile(p, cache);
  return ok;
}

}  // namespace

// Works in stages: without a cache it only checks the brush and pair, without a rectangle it stops
// once pattern and mask are ready, and with one it also widens them and fills the bitmap header. A
// later call with the same cache keeps the pattern and redoes only the widening. After a failure
// the cache may be partly filled, so the caller still has to free it.
BOOL PrepareBrushTile(StrataPdev* p, const RECTL* rect, BRUSHOBJ* bo, WORD pair, const POINTL* origin,
                      BrushTileCache* c) {
  StrataBrush* b = RealisedOf(bo);
  if (!p || !b) return FALSE;
  const DWORD bits = FormatBits(b->patternFormat);
  if (!b->patternSurface || b->patternWidth <= 0 || !PairServed(pair, b->maskSurface != nullptr)) return FALSE;
  if (!c) return TRUE;
  if (!c->brush) c->brush = b;
  c->bitsPerPixel = bits;
  if (!c->pattern) {
    c->pattern = PreparePatternSurface(p, b, origin);
    if (!c->pattern) return FALSE;
    if (b->maskSurface) c->mask = PreparePatternMask(p, b, origin);
  }
  if (!rect) return TRUE;
  // The wide surface may be the pattern itself; freeing it here would leave the cache's pattern
  // dangling.
  if (c->widePattern && c->widePattern != c->pattern) FreeOwnSurface(c->widePattern, nullptr);
  if (c->wideMask && c->wideMask != c->mask) FreeOwnSurface(c->wideMask, nullptr);
  c->widePattern = c->wideMask = nullptr;
  RECTL r;
  // A rectangle that misses the page still gets a valid tile, sized for a single pixel.
  if (!MapToPlanes(p, *rect, &r)) r = {0, 0, 1, 1};
  const int64_t d = std::max<LONG>(c->pattern->sizlBitmap.cx, 1);
  // Rounds up the span plus its phase in the tile: d 8, left 13 and right 30 give (8 + 30 + 5 - 13
  // - 1) / 8 = 3 repeats. The variant below does the same with doubled horizontal positions and
  // gives 5.
  int64_t k = (d + r.right + (r.left % d) - r.left - 1) / d;
  if (Fine300(p)) k = (d + (2 * r.left % d) + 2 * int64_t{r.right} - 2 * r.left - 1) / d;
  // A span wider than the page needs no more than the page's width.
  k = std::clamp<int64_t>(k, 1, std::max<int64_t>(1, (PagePlanesOf(p).width + 2 * d) / d));
  const SIZEL repeats{static_cast<LONG>(k), 1};
  c->widePattern = TileSurface(c->pattern, &repeats);
  // If widening fails, the single pattern serves; the fill takes its tile width from the surface
  // and just makes more pieces.
  if (!c->widePattern) c->widePattern = c->pattern;
  if (c->mask) {
    c->wideMask = TileSurface(c->mask, &repeats);
    // One column phase indexes both surfaces, so if the mask cannot be widened the pattern goes
    // back to its single width too.
    if (!c->wideMask) {
      if (c->widePattern != c->pattern) FreeOwnSurface(c->widePattern, nullptr);
      c->widePattern = c->pattern, c->wideMask = c->mask;
    }
  }
  if (!c->bitmapInfo) {
    c->bitmapInfo = static_cast<StrataBitmapHeader*>(KernelAlloc(sizeof(StrataBitmapHeader) + 256 * 4));
    if (!c->bitmapInfo) return FALSE;
  }
  StrataBitmapHeader& h = *c->bitmapInfo;
  h.size = 40;
  h.width = c->widePattern->sizlBitmap.cx;
  // A positive lDelta means the rows run top-down, which a DIB header expresses as a negative
  // height.
  h.height = c->widePattern->lDelta > 0 ? -std::abs(c->widePattern->sizlBitmap.cy) : std::abs(c->widePattern->sizlBitmap.cy);
  h.planes = 1;
  h.bitCount = static_cast<WORD>(bits);
  h.compression = bits == 16 || bits == 32 ? 3 : 0;
  h.imageSize = c->widePattern->cjBits;
  // The entries go directly behind the header, limited to the 256 that were allocated.
  if (bits != 24) std::memcpy(c->bitmapInfo + 1, b->Palette(), 4 * static_cast<size_t>(std::min<DWORD>(b->paletteCount, 256)));
  return TRUE;
}

void FreeBrushTile(StrataPdev* p, BrushTileCache* c) {
  if (!c) return;
  KernelFree(c->bitmapInfo);
  // The wide surfaces are compared and freed before the originals, and a shared one is freed only
  // once, as the pattern or mask. The final reset leaves the cache empty and ready for reuse.
  if (c->widePattern && c->widePattern != c->pattern) FreeOwnSurface(c->widePattern, nullptr);
  if (c->wideMask && c->wideMask != c->mask) FreeOwnSurface(c->wideMask, nullptr);
  const void* scratch = p ? p->scratchBuffer : nullptr;
  if (c->pattern) {
    const void* own = c->brush ? c->brush->PatternRows() : nullptr;
    // The pattern's bits may lie in the device's scratch buffer or in the brush's own rows; the
    // second argument names the one that applies.
    FreeOwnSurface(c->pattern, c->pattern->pvBits == scratch ? scratch : own);
  }
  if (c->mask) {
    const void* own = c->brush && c->brush->maskSurface ? c->brush->maskSurface->pvBits : nullptr;
    FreeOwnSurface(c->mask, c->mask->pvBits == scratch ? scratch : own);
  }
  *c = BrushTileCache{};
}

// The colour translation is not used. The plane depth comes from the device, not from the entry
// point, so the one-bit and two-bit entries run the same code.
BOOL PatternBltCmyk1(SURFOBJ* s, XLATEOBJ*, const RECTL* rect, BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair,
                     BrushTileCache* cache) {
  return PatternBlt(s, rect, brush, brushOrigin, pair, cache, false);
}
// Mono converts into the K plane alone and leaves the page's ink mask untouched.
BOOL PatternBltMono1(SURFOBJ* s, XLATEOBJ*, const RECTL* rect, BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair,
                     BrushTileCache* cache) {
  return PatternBlt(s, rect, brush, brushOrigin, pair, cache, true);
}
// Two-bit pages: the same pieces, temporary planes and merges two bits a
// pixel.
BOOL PatternBltCmyk2(SURFOBJ* s, XLATEOBJ*, const RECTL* rect, BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair,
                     BrushTileCache* cache) {
  return PatternBlt(s, rect, brush, brushOrigin, pair, cache, false);
}
BOOL PatternBltMono2(SURFOBJ* s, XLATEOBJ*, const RECTL* rect, BRUSHOBJ* brush, const POINTL* brushOrigin, WORD pair,
                     BrushTileCache* cache) {
  return PatternBlt(s, rect, brush, brushOrigin, pair, cache, true);
}
