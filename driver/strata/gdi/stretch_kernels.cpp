// Stretch kernels: a source bitmap converted, scaled and screened by the
// colour module, straight into the page planes for a plain copy onto an
// unturned page, else into temporary planes that are turned with the page,
// corrected for the black of some raster operations and merged under the
// pair and an optional mask.

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/strata/gdi/placement.h"
#include "driver/strata/gdi/render.h"
#include "driver/strata/gdi/turning.h"

namespace {

// A surface rectangle into plane coordinates, edges ordered, not cut to the
// planes (the colour module scales by the whole destination).
RECTL MapRect(StrataPdev* p, const RECTL& s, bool shifted) {
  RECTL r{std::min(s.left, s.right), std::min(s.top, s.bottom), std::max(s.left, s.right), std::max(s.top, s.bottom)};
  if (shifted) PageRectToPlaneRectShifted(p, &r);
  else PageRectToPlaneRect(p, &r);
  return r;
}

// The source for the colour module: a 24-bpp top-down image of the source
// rectangle (cut to the surface), B, G, R bytes.
struct Source24 {
  // Filled only when pixels had to be converted; it stays empty while bits points into the surface
  // itself, which must then outlive this struct.
  std::vector<BYTE> copy;
  const BYTE* bits = nullptr;
  StrataBitmapHeader info{};
  RECTL rect{};
};

// Takes red in the low byte, as translated colours carry it: 0x0000FF becomes the bytes 0, 0, FF.
void PutBgr(BYTE* o, ULONG c) { o[0] = (c >> 16) & 0xFF, o[1] = (c >> 8) & 0xFF, o[2] = c & 0xFF; }

// False when no source pixel lies on the surface or the converted copy would pass 0x40000000
// bytes; Stretch then draws nothing and still answers TRUE.
bool MakeSource(const SURFOBJ* s, XLATEOBJ* xlate, const RECTL& want, Source24* out) {
  const DWORD bits = FormatBits(s->iBitmapFormat);
  const LONG sw = s->sizlBitmap.cx, sh = std::abs(s->sizlBitmap.cy);
  RECTL r{std::min(want.left, want.right), std::min(want.top, want.bottom), std::max(want.left, want.right),
          std::max(want.top, want.bottom)};
  r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
  r.right = std::min(r.right, sw), r.bottom = std::min(r.bottom, sh);
  if (r.left >= r.right || r.top >= r.bottom || !s->pvScan0) return false;
  out->info.size = 40;
  out->info.planes = 1;
  out->info.bitCount = 24;
  // A translation that leaves the probe colour 0x123456 alone is taken as identity, which lets
  // packed 24-bpp rows pass without a copy.
  const bool trivial = !xlate || (xlate->flXlate & XO_TRIVIAL) || XLATEOBJ_iXlate(xlate, 0x123456) == 0x123456;
  if (bits == 24 && trivial && !IsUnpackedSurface(s)) {
    // Packed 24-bpp rows go to the module as they are.
    out->bits = s->lDelta > 0 ? static_cast<const BYTE*>(s->pvScan0)
                              : static_cast<const BYTE*>(s->pvScan0) + static_cast<int64_t>(sh - 1) * s->lDelta;
    out->info.width = sw;
    // A negative height means the rows run top-down. For a bottom-up surface (lDelta -300, 100
    // rows) bits was set to the lowest address, pvScan0 - 29700, and the height stays +100.
    out->info.height = s->lDelta > 0 ? -sh : sh;
    out->info.imageSize = static_cast<DWORD>(std::abs(s->lDelta)) * static_cast<DWORD>(sh);
    out->rect = r;
    return true;
  }
  const LONG w = r.right - r.left, h = r.bottom - r.top;
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (stride * static_cast<size_t>(h) > 0x40000000) return false;
  out->copy.assign(stride * static_cast<size_t>(h), 0xFF);
  for (LONG y = 0; y < h; ++y) {
    BYTE* o = out->copy.data() + static_cast<size_t>(y) * stride;
    for (LONG x = 0; x < w; ++x) {
      ULONG v = SourcePixel(s, r.left + x, r.top + y, bits);
      if (!trivial) {
        PutBgr(o + 3 * x, XLATEOBJ_iXlate(xlate, v));
        continue;
      }
      // Untranslated: DIB colours for 24 and 32 bpp, 5-5-5 for 16, levels
      // of gray for indexes (1 bpp: 0 black, 1 white).
      if (bits == 16) v = (v >> 7 & 0xF8) << 16 | (v >> 2 & 0xF8) << 8 | (v << 3 & 0xF8);
      else if (bits == 1) v = v ? 0xFFFFFF : 0;
      else if (bits == 4) v *= 0x111111;
      else if (bits == 8) v *= 0x010101;
      o[3 * x] = v & 0xFF, o[3 * x + 1] = (v >> 8) & 0xFF, o[3 * x + 2] = (v >> 16) & 0xFF;
    }
  }
  out->bits = out->copy.data();
  out->info.width = w;
  out->info.height = -h;
  out->info.imageSize = static_cast<DWORD>(out->copy.size());
  out->rect = {0, 0, w, h};
  return true;
}

bool BlackAt(const Source24& s, LONG x, LONG y) {
  const LONG w = s.info.width, h = std::abs(s.info.height);
  if (x < 0 || y < 0 || x >= w || y >= h) return false;
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  // Bottom-up images store the top row last: of 100 rows, y = 0 is row 99 in memory. Points
  // outside the image have already counted as not black.
  const LONG row = s.info.height < 0 ? y : h - 1 - y;
  const BYTE* px = s.bits + static_cast<size_t>(row) * stride + 3 * static_cast<size_t>(x);
  return !px[0] && !px[1] && !px[2];
}

// Temporary bits aligned to plane bytes from the byte of pixel `left`
// (whose first bit is temporary bit `t0`).
void AlignedRow(const BYTE* t, LONG tBytes, int64_t t0, LONG left, LONG n, BYTE* out, bool twoBit) {
  auto get = [&](int64_t i) -> unsigned { return i >= 0 && i < tBytes ? t[i] : 0; };
  // The start is negative when left is not on a byte boundary and t0 is small. With t0 = 0 and a
  // bit offset of 2, bit is -2, so the first byte is get(-1) << 6 | get(0) >> 2, where get gives
  // zeros outside the row.
  int64_t bit = t0 - PixelBit(left, twoBit);
  for (LONG j = 0; j < n; ++j, bit += 8) {
    const int64_t at = bit >> 3;
    const int s = static_cast<int>(bit & 7);
    out[j] = static_cast<BYTE>(s ? (get(at) << s | get(at + 1) >> (8 - s)) : get(at));
  }
}

BOOL Stretch(SURFOBJ* surface, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
             const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, WORD pair, DWORD mode, bool mono) {
  StrataPdev* p = KernelPdev(surface);
  if (!p || !source || !FormatBits(source->iBitmapFormat)) return FALSE;
  const BYTE hi = pair >> 8, lo = pair & 0xFF;
  // Both codes must be non-zero with bit 7 clear, and they may differ only with a mask, which
  // chooses between them: hi where its bits are set, lo elsewhere.
  if (!hi || !lo || (pair & 0x8080) || (hi != lo && !mask)) return FALSE;
  if (mask && mask->iBitmapFormat != BMF_1BPP) return FALSE;
  if (!dest) return TRUE;
  if (!sourceRect || !piece) return FALSE;
  const PageTurn turn = PageTurnOf(p);
  const bool preTurned = mode & 4;
  // This route skips the merge, so it needs the pair that takes the source as it is, no mask, and
  // no turn left to do.
  const bool direct = pair == 0x0404 && !mask && (preTurned || turn == kNoTurn);
  const bool plain = preTurned || turn == kNoTurn;
  // The turned set follows the plain one and is used when screening happens before the page turn.
  // The sets belong to the device and each call overwrites their phase, so it has to be set again
  // before every conversion.
  ScreenSet* screens = &p->screenSets[(mono ? kMonoScreens : kColourScreens) + (plain ? 0 : 1)];
  Source24 src;
  if (!MakeSource(source, xlate, *sourceRect, &src)) return TRUE;  // nothing of the source lies on it
  // The module scales by the whole destination, so for the surface's own rows the uncut source
  // rectangle goes back in; a converted copy holds only the cut part.
  if (src.bits != src.copy.data()) src.rect = *sourceRect;
  const DWORD bits = FormatBits(source->iBitmapFormat);
  // IsBlackWhiteSource is asked only for 24 bpp under 0x2020 and for translated 1 bpp; the
  // condition covers both cases, and other sources count as not black-and-white.
  const bool bwSource = (bits == 24 && pair == 0x2020) || (bits == 1 && xlate) ? IsBlackWhiteSource(source, xlate) : false;
  const bool alt = !mono && p->appEscapeMode && p->appPlaneMode == 1;
  // Colour uses slot 0 by default, 1 for 1-bpp or black-and-white sources and 2 for those under
  // the second pattern set, each plus 3 in the alternate mode. Mono stays on slot 0.
  HANDLE transform = p->transforms[alt ? 3 : 0];
  if (!mono && (bits == 1 || (bits == 24 && pair == 0x2020 && bwSource))) {
    transform = p->transforms[alt ? 4 : 1];
    const HANDLE second = p->transforms[alt ? 5 : 2];
    if (TwoPatternSets(p) && PatternSetOf(p) && second) transform = second;
  }
  const PagePlanes pp = PagePlanesOf(p);
  const bool two = TwoBitPlanes(p);
  const DWORD depth = two ? 2 : 1;
  const RECTL planeArea{0, 0, pp.width, pp.lines};
  auto cut = [&](RECTL r) {
    r.left = std::max(r.left, planeArea.left), r.top = std::max(r.top, planeArea.top);
    r.right = std::min(r.right, planeArea.right), r.bottom = std::min(r.bottom, planeArea.bottom);
    return r;
  };

  if (direct) {
    const RECTL d = MapRect(p, *dest, true);
    // Only the piece is cut to the page; the destination stays whole, so every piece of one
    // stretch is scaled alike.
    const RECTL clip = cut(MapRect(p, *piece, true));
    if (clip.left >= clip.right || clip.top >= clip.bottom) return TRUE;
    StrataPlaneSet set{static_cast<DWORD>(pp.width), static_cast<DWORD>(pp.lines), pp.bytesPerLine,
                       mono ? 1u : 4u, depth, 0, {}};
    for (int i = mono ? 3 : 0; i < 4; ++i) set.planes[i] = pp.planes[i];
    // A copy replaces what lies under it: the module only adds ink.
    const SpanMasks sm = SpanMasksOf(clip.left, clip.right, two);
    for (int i = mono ? 3 : 0; i < 4; ++i)
      for (LONG y = clip.top; pp.planes[i] && y < clip.bottom; ++y) {
        BYTE* row = pp.planes[i] + static_cast<size_t>(y) * pp.bytesPerLine + PixelByte(clip.left, two);
        row[0] &= static_cast<BYTE>(~sm.first);
        if (sm.bytes > 2) std::memset(row + 1, 0, static_cast<size_t>(sm.bytes - 2));
        if (sm.bytes > 1 && sm.last) row[sm.bytes - 1] &= static_cast<BYTE>(~sm.last);
      }
    // Taken from the whole destination, so pieces of one stretch share one phase.
    SetScreenPhase(screens, d.left, d.top);
    const DWORD ink = ConvertToPlanes(p, !mono, transform, src.bits, &src.info, src.rect, d, &set, clip, screens);
    if (!mono) p->pageInkMask |= ink;
    return TRUE;
  }

  // Temporary planes over the piece, in surface orientation (plane
  // orientation when the source came turned).
  RECTL d = preTurned ? MapRect(p, *dest, true) : *dest;
  RECTL pc = preTurned ? MapRect(p, *piece, false) : *piece;
  auto order = [](RECTL r) {
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
  };
  d = order(d), pc = order(pc);
  if (!preTurned) {
    // Surface units are doubled to reach the plane grid: in both directions for Fine300, and for
    // Fine600 along x with bands across, else along y. A pre-turned source already came through
    // MapRect and needs none of this.
    const bool f300 = Fine300(p), f600 = Fine600(p);
    auto twice = [&](RECTL& r) {
      if (f300) r = {2 * r.left, 2 * r.top, 2 * r.right, 2 * r.bottom};
      else if (f600 && p->bandsAcross) r.left *= 2, r.right *= 2;
      else if (f600) r.top *= 2, r.bottom *= 2;
    };
    twice(d), twice(pc);
  }
  // 64-bit products keep large pieces from overflowing; an empty piece or one beyond 0x40000000
  // pixels ends here with nothing drawn.
  const int64_t W64 = int64_t{pc.right} - pc.left, H64 = int64_t{pc.bottom} - pc.top;
  if (W64 <= 0 || H64 <= 0 || W64 * H64 > 0x40000000) return TRUE;
  const LONG W = static_cast<LONG>(W64), H = static_cast<LONG>(H64);
  // Rows hold a multiple of four pixels: W = 10 counts as 12, taking 3 bytes at two bits a pixel
  // and 2 bytes at one.
  const size_t pitch = two ? static_cast<size_t>((W + 3) & ~3) / 4 : static_cast<size_t>((((W + 3) & ~3) + 7) >> 3);
  const size_t planeBytes = pitch * static_cast<size_t>(H);
  const int planes = mono ? 1 : 4;
  BYTE* temp = static_cast<BYTE*>(KernelAlloc(planeBytes * planes));
  if (!temp) return FALSE;
  StrataPlaneSet set{static_cast<DWORD>(W), static_cast<DWORD>(H), static_cast<DWORD>(pitch), static_cast<DWORD>(planes), depth, 0,
                     {}};
  // A mono block holds one plane, so K (index 3) sits at its start; colour planes follow each
  // other in C, M, Y, K order.
  auto planeOf = [&](BYTE* block, int i, size_t bytes) { return block + (mono ? 0 : i * bytes); };
  for (int i = mono ? 3 : 0; i < 4; ++i) set.planes[i] = planeOf(temp, i, planeBytes);
  // The destination relative to the piece may start below zero: 100 .. 500 with a piece at 200 ..
  // 300 becomes -100 .. 300 under a clip of 0 .. 100, and the scale stays that of the whole.
  const RECTL rel{d.left - pc.left, d.top - pc.top, d.right - pc.left, d.bottom - pc.top};
  const RECTL clip{0, 0, W, H};
  // On an unturned page the temporary planes share the page's grid.
  const RECTL mappedPiece = preTurned ? pc : MapRect(p, *piece, false);
  if (plain) SetScreenPhase(screens, mappedPiece.left, mappedPiece.top);
  else SetScreenPhase(screens, pc.left, pc.top);
  const DWORD ink = ConvertToPlanes(p, !mono, transform, src.bits, &src.info, src.rect, rel, &set, clip, screens);
  if (!mono) p->pageInkMask |= ink;

  // Black source pixels keep the destination in every plane under the
  // AND-like pairs.
  if (pair == 0x1616 || pair == 0x5454) {
    const LONG dw = rel.right - rel.left, dh = rel.bottom - rel.top;
    const LONG sw = src.rect.right - src.rect.left, sh = src.rect.bottom - src.rect.top;
    for (LONG y = 0; y < H && dw > 0 && dh > 0; ++y) {
      // Each temporary row goes back to its source row, rounded down: with 400 rows made from 200,
      // offset 101 gives source row 50. The product is 64-bit because large rectangles would
      // overflow a LONG.
      const LONG sy = src.rect.top + static_cast<LONG>(int64_t{y - rel.top} * sh / dh);
      for (LONG x = 0; x < W; ++x) {
        const LONG sx = src.rect.left + static_cast<LONG>(int64_t{x - rel.left} * sw / dw);
        if (!BlackAt(src, sx, sy)) continue;
        for (int i = mono ? 3 : 0; i < 4; ++i)
          planeOf(temp, i, planeBytes)[static_cast<size_t>(y) * pitch + PixelByte(x, two)] |=
              static_cast<BYTE>((two ? 0xC0 : 0x80) >> PixelBit(x, two));
      }
    }
  }

  // Into page orientation.
  LONG tw = W, th = H;
  DWORD tpitch = static_cast<DWORD>(pitch);
  BYTE* turned = temp;
  if (!preTurned && turn != kNoTurn && two) {
    // On success the block in temp has been handed over and must not be freed here; on failure it
    // is still owned. TurnPlanes below follows the same rule with packed.
    turned = RotatePlanes2(p, temp, W, H, mappedPiece, planes);
    if (!turned) {
      KernelFree(temp);
      return FALSE;
    }
    temp = nullptr;
    // A quarter turn swaps the sides, and the old width comes back rounded up to four pixels: 10 x
    // 7 becomes 7 x 12.
    if (turn != kHalfTurn) tw = H, th = (W + 3) & ~3;
    tpitch = static_cast<DWORD>(PixelByte(tw + 3, true));
  } else if (!preTurned && turn != kNoTurn) {
    // TurnPlanes reads rows of (w + 7) >> 3 bytes: repack first.
    const size_t n = static_cast<size_t>(W + 7) >> 3;
    BYTE* packed = static_cast<BYTE*>(KernelAlloc(n * H * planes));
    if (!packed) {
      KernelFree(temp);
      return FALSE;
    }
    for (int k = 0; k < planes; ++k)
      for (LONG y = 0; y < H; ++y) std::memcpy(packed + (k * H + y) * n, temp + k * planeBytes + y * pitch, n);
    KernelFree(temp);
    temp = nullptr;
    turned = TurnPlanes(p, packed, W, H, mappedPiece, planes, &tw, &th, &tpitch);
    if (!turned) {
      KernelFree(packed);
      return FALSE;
    }
  }
  const size_t tPlaneBytes = static_cast<size_t>(tpitch) * static_cast<size_t>(th);

  if (!mono && pair == 0x2020 && bwSource) {
    p->blackCleanupPending = TRUE;
    const LONG render = DmGet16(p->devmode, dmo::renderFlags);
    BYTE* k = turned + 3 * tPlaneBytes;
    // K must collect C, M and Y before the next loop overwrites them with copies of K. This is for
    // colour only, as a mono block has no fourth plane to address.
    if ((render & 0x2) && !(render & 0x20))
      for (int i = 0; i < 3; ++i) OrBytes(k, turned + i * tPlaneBytes, tPlaneBytes);
    for (int i = 0; i < 3; ++i) std::memcpy(turned + i * tPlaneBytes, k, tPlaneBytes);
  }

  MaskRows m;
  bool masked = mask != nullptr;
  const RECTL merge = cut(mappedPiece);
  // The mask is fetched before the first page byte changes, so a failure leaves the page planes
  // untouched.
  if (masked && !FetchKernelMask(p, mask, maskOrigin, mappedPiece, &m)) {
    KernelFree(turned);
    return FALSE;
  }
  if (merge.left < merge.right && merge.top < merge.bottom) {
    const SpanMasks sm = SpanMasksOf(merge.left, merge.right, two);
    const LONG n = sm.bytes;
    std::vector<BYTE> tb(static_cast<size_t>(n)), mb(static_cast<size_t>(n), 0xFF);
    const bool needD = ReadsDest(hi) || ReadsDest(lo);
    for (LONG y = merge.top; y < merge.bottom; ++y) {
      const LONG ty = y - mappedPiece.top;
      if (masked) AlignedMask(m, y - mappedPiece.top, merge.left, n, mb.data());
      for (int i = mono ? 3 : pp.firstPlane; i < 4; ++i) {
        if (!pp.planes[i]) continue;
        BYTE* dRow = pp.planes[i] + static_cast<size_t>(y) * pp.bytesPerLine + PixelByte(merge.left, two);
        if (ty < 0 || ty >= th) continue;
        const BYTE* t = turned + (mono ? 0 : i * tPlaneBytes) + static_cast<size_t>(ty) * tpitch;
        // Pixels cut off at the left page edge are skipped: a piece starting at -6 is read from 6
        // pixels in, which is bit 12 at two bits a pixel.
        AlignedRow(t, static_cast<LONG>(tpitch), int64_t{merge.left - mappedPiece.left} * depth, merge.left, n, tb.data(),
                   two);
        for (LONG j = 0; j < n; ++j) {
          BYTE w = j == 0 ? sm.first : j == n - 1 ? sm.last : 0xFF;
          if (!w) continue;
          const BYTE D = needD ? dRow[j] : 0, T = tb[static_cast<size_t>(j)], M = mb[static_cast<size_t>(j)];
          // Where M is set hi applies, else lo: M = F0 with results AA and 55 gives A5. Without a
          // mask hi equals lo, so hi alone is enough.
          const BYTE v = masked ? static_cast<BYTE>((M & RopByte(hi, T, D)) | (~M & RopByte(lo, T, D))) : RopByte(hi, T, D);
          dRow[j] = static_cast<BYTE>((dRow[j] & ~w) | (v & w));
        }
      }
    }
  }
  KernelFree(m.owned);
  KernelFree(turned);
  return TRUE;
}

}  // namespace

// The brush and the DWORD before mode are ignored. Pixel depth comes from the device inside
// Stretch, not from the entry called, so the two-bit entries pass the same arguments.
BOOL StretchBltCmyk1(SURFOBJ* s, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                     const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ*, WORD pair, DWORD,
                     DWORD mode) {
  return Stretch(s, source, mask, xlate, dest, sourceRect, piece, maskOrigin, pair, mode, false);
}
// Mono touches plane 3 alone and leaves pageInkMask unchanged.
BOOL StretchBltMono1(SURFOBJ* s, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                     const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ*, WORD pair, DWORD,
                     DWORD mode) {
  return Stretch(s, source, mask, xlate, dest, sourceRect, piece, maskOrigin, pair, mode, true);
}
// Two-bit pages: both bits of every pixel alike, temporary planes four
// pixels a byte, turned by the two-bit plane turn.
BOOL StretchBltCmyk2(SURFOBJ* s, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                     const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ*, WORD pair, DWORD,
                     DWORD mode) {
  return Stretch(s, source, mask, xlate, dest, sourceRect, piece, maskOrigin, pair, mode, false);
}
BOOL StretchBltMono2(SURFOBJ* s, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* dest,
                     const RECTL* sourceRect, const RECTL* piece, const POINTL* maskOrigin, BRUSHOBJ*, WORD pair, DWORD,
                     DWORD mode) {
  return Stretch(s, source, mask, xlate, dest, sourceRect, piece, maskOrigin, pair, mode, true);
}
