/*
 * Rewrites bitmaps to match the orientation PageTurnOf reports, through packed-pixel accessors or
 * small bit readers over one-bit and two-bit planes. Pattern brushes take a longer path: Prepare
 * rotates the tile, enlarges it and rolls it to the brush origin in one new surface. The PDEV's
 * scratch buffer is shared state, so a rotated rectangle has to be consumed before the next
 * rotation may overwrite it. New blocks have to start zeroed, because several routines only set
 * bits in them.
 */
#include "driver/strata/gdi/turning.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Pixel access of packed rows by bits a pixel.
ULONG GetPixel(const BYTE* row, int64_t x, DWORD bits) {
  switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0xF : row[x >> 1] >> 4;
    case 8: return row[x];
    case 16: return static_cast<ULONG>(row[2 * x] | row[2 * x + 1] << 8);
    case 24: return static_cast<ULONG>(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    case 32: {
      ULONG v;
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    default: return 0;
  }
}
// Below 8 bits the byte is read, changed and written back, so the neighbouring pixels survive and
// pixels can be written in any order.
void PutPixel(BYTE* row, int64_t x, DWORD bits, ULONG v) {
  switch (bits) {
    case 1: {
      const BYTE m = static_cast<BYTE>(0x80 >> (x & 7));
      row[x >> 3] = static_cast<BYTE>(v & 1 ? row[x >> 3] | m : row[x >> 3] & ~m);
      break;
    }
    case 4:
      row[x >> 1] = static_cast<BYTE>((x & 1) ? (row[x >> 1] & 0xF0) | (v & 0xF) : (row[x >> 1] & 0x0F) | (v & 0xF) << 4);
      break;
    case 8: row[x] = static_cast<BYTE>(v); break;
    case 16: row[2 * x] = v & 0xFF, row[2 * x + 1] = (v >> 8) & 0xFF; break;
    case 24: row[3 * x] = v & 0xFF, row[3 * x + 1] = (v >> 8) & 0xFF, row[3 * x + 2] = (v >> 16) & 0xFF; break;
    case 32: std::memcpy(row + 4 * x, &v, 4); break;
    default: break;
  }
}

const BYTE* RowOf(const SURFOBJ* s, int64_t y) { return static_cast<const BYTE*>(s->pvScan0) + y * s->lDelta; }

bool Inside(const SURFOBJ* s, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < s->sizlBitmap.cx && y < std::abs(static_cast<int64_t>(s->sizlBitmap.cy));
}

// A zeroed block, the scratch buffer when it is large enough.
BYTE* ScratchOrNew(StrataPdev* p, size_t bytes) {
  if (p && p->scratchBuffer && p->scratchSize >= bytes) {
    std::memset(p->scratchBuffer, 0, bytes);
    return p->scratchBuffer;
  }
  return static_cast<BYTE*>(KernelAlloc(bytes));
}

// The new record inherits from `like` each field not set below, the bitmap format among them, so
// `bits` must be the depth of that format.
SURFOBJ* NewSurface(const SURFOBJ* like, LONG w, LONG h, DWORD bits) {
  const DWORD pitch = PackedPitch(w, bits);
  const uint64_t bytes = uint64_t{pitch} * static_cast<uint64_t>(h);
  if (w <= 0 || h <= 0 || bytes > 0x40000000) return nullptr;
  auto* s = static_cast<SURFOBJ*>(KernelAlloc(sizeof(SURFOBJ)));
  if (!s) return nullptr;
  BYTE* px = static_cast<BYTE*>(KernelAlloc(static_cast<size_t>(bytes)));
  if (!px) {
    KernelFree(s);
    return nullptr;
  }
  *s = *like;
  s->sizlBitmap = {w, h};
  s->lDelta = static_cast<LONG>(pitch);
  s->cjBits = static_cast<ULONG>(bytes);
  s->pvBits = s->pvScan0 = px;
  s->fjBitmap |= BMF_TOPDOWN;
  return s;
}

struct Scale {
  LONG sx, sy;
};

// Hatch styles keep their size. For other patterns a stored scale of 2 at resolution 600 gives s =
// 2 * 2 = 4, unless option bit 0x8 turns the resolution factor off; Fine600 then yields 4 by 8.
// The cap of 64 comes before that doubling, so a side can reach 128.
Scale PatternScale(const StrataPdev* p, const StrataBrush* b) {
  if (b->styleWord < HS_DDI_MAX) return {1, 1};
  LONG s = std::max<LONG>(DmGet16(p->devmode, dmo::patternScale), 1);
  if (!(DmGet16(p->devmode, dmo::optionWord) & 0x8)) s *= std::max<LONG>(p->resolution / 300, 1);
  s = std::min<LONG>(s, 64);
  if (Fine600(p)) return {s, 2 * s};
  if (Fine300(p)) return {2 * s, 2 * s};
  return {s, s};
}

LONG Mod(LONG a, LONG m) { return m ? a % m : 0; }  // truncating, as the roll rules have it
// The remainder is non-negative, unlike Mod's: Wrap(-3, 8) is 5 where Mod(-3, 8) is -3.
LONG Wrap(int64_t a, int64_t m) {
  if (m <= 0) return 0;
  const int64_t r = a % m;
  return static_cast<LONG>(r < 0 ? r + m : r);
}

// The turned, scaled and rolled copy of `src` (pw x ph at `bits`).
SURFOBJ* Prepare(StrataPdev* p, const StrataBrush* b, const SURFOBJ& src, DWORD bits, const POINTL* origin) {
  LONG pw = src.sizlBitmap.cx, ph = src.sizlBitmap.cy;
  if (pw <= 0 || ph <= 0) return nullptr;
  const Scale sc = PatternScale(p, b);
  const PageTurn turn = PageTurnOf(p);
  SURFOBJ turned = src;
  DWORD pitch = 0;
  BYTE* rotated = turn == kNoTurn ? nullptr : RotateSourceRect(p, &src, RECTL{0, 0, pw, ph}, &pitch);
  LONG bx = origin ? origin->x : 0, by = origin ? origin->y : 0;
  if (rotated) {
    if (turn != kHalfTurn) std::swap(pw, ph);
    turned.sizlBitmap = {pw, ph};
    turned.pvBits = turned.pvScan0 = rotated;
    turned.lDelta = static_cast<LONG>(pitch);
  }
  if (turn == kQuarterA || turn == kQuarterB) std::swap(bx, by);
  // The roll is the tile pixel that lands on plane pixel 0. Without a turn, a tile 8 wide with
  // origin 3 and scale 1 gets 8 - 3 = 5, so pixel 3 shows column (3 + 5) % 8 = 0. Origin -3 gives
  // 8 + 3 = 11, which the wrapping below brings to 3.
  LONG rx = sc.sx * (Mod(bx, pw) == 0 ? 0 : pw - Mod(bx, pw));
  LONG ry = sc.sy * (Mod(by, ph) == 0 ? 0 : ph - Mod(by, ph));
  const LONG W = pw * sc.sx, H = ph * sc.sy;
  switch (turn) {
    case kQuarterB: rx = Wrap(int64_t{rx} + p->pageHeight, W), ry = Wrap(ry, H); break;
    // The roll is measured from the far page edges. With that tile, origin 3 and pageWidth 100, rx
    // starts at 5, v is 105 % 8 = 1 and the roll becomes 8 - 1 = 7. Page pixel 3 is plane pixel
    // 96, and (96 + 7) % 8 = 7 is the turned tile's last column, the source's first.
    case kHalfTurn: {
      const LONG v = Wrap(int64_t{rx} + p->pageWidth, W), u = Wrap(int64_t{ry} + p->pageHeight, H);
      rx = v ? W - v : 0, ry = u ? H - u : 0;
      break;
    }
    case kQuarterA: {
      const LONG u = Wrap(int64_t{ry} + p->pageWidth, H);
      rx = Wrap(rx, W), ry = u ? H - u : 0;
      break;
    }
    default: rx = Wrap(rx, W), ry = Wrap(ry, H); break;
  }
  SURFOBJ* out = NewSurface(&src, W, H, bits);
  if (out) {
    for (LONG r = 0; r < H; ++r) {
      const BYTE* in = RowOf(&turned, ((r + ry) / sc.sy) % ph);
      BYTE* o = static_cast<BYTE*>(out->pvScan0) + static_cast<size_t>(r) * out->lDelta;
      for (LONG x = 0; x < W; ++x) PutPixel(o, x, bits, GetPixel(in, ((x + rx) / sc.sx) % pw, bits));
    }
  }
  if (rotated && rotated != p->scratchBuffer) KernelFree(rotated);
  return out;
}

// The copy shares its pixel rows with `s`, so whoever frees it must pass those rows as `keep` to
// FreeOwnSurface.
SURFOBJ* CopyRecord(const SURFOBJ& s) {
  auto* r = static_cast<SURFOBJ*>(KernelAlloc(sizeof(SURFOBJ)));
  if (r) *r = s;
  return r;
}

}  // namespace

DWORD FormatBits(DWORD f) {
  switch (f) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

// Rows end on 32-bit boundaries: 5 pixels of 24 bits take (120 + 31) / 32 * 4 = 16 bytes. The
// clamp is still a multiple of 4 and fits the signed LONG that NewSurface converts it to.
DWORD PackedPitch(LONG w, DWORD bits) {
  const uint64_t v = (static_cast<uint64_t>(std::max<LONG>(w, 0)) * bits + 31) / 32 * 4;
  return static_cast<DWORD>(std::min<uint64_t>(v, 0x7FFFFFFC));
}

ULONG SourcePixel(const SURFOBJ* s, LONG x, LONG y, DWORD bits) { return GetPixel(RowOf(s, y), x, bits); }

BYTE* RotateSourceRect(StrataPdev* p, const SURFOBJ* s, const RECTL& rect, DWORD* pitch) {
  return RotateSourceRectAs(p, s, rect, p ? PageTurnOf(p) : kNoTurn, pitch);
}

// Null stands both for no turn and for failure, and `pitch` is written only on success, so callers
// test the pointer first.
BYTE* RotateSourceRectAs(StrataPdev* p, const SURFOBJ* s, const RECTL& rect, PageTurn turn, DWORD* pitch) {
  if (!s || !s->pvScan0 || turn == kNoTurn) return nullptr;
  const DWORD bits = FormatBits(s->iBitmapFormat);
  if (!bits) return nullptr;
  // The rectangle is clipped to the surface, so the result can be smaller than `rect`, and its
  // size is not reported.
  const LONG left = std::max<LONG>(rect.left, 0), top = std::max<LONG>(rect.top, 0);
  const LONG right = std::min(rect.right, s->sizlBitmap.cx);
  const LONG bottom = std::min<LONG>(rect.bottom, std::abs(s->sizlBitmap.cy));
  const LONG w = right - left, h = bottom - top;
  if (w <= 0 || h <= 0) return nullptr;
  const bool quarter = turn != kHalfTurn;
  const LONG outW = quarter ? h : w, outH = quarter ? w : h;
  const DWORD outPitch = PackedPitch(outW, bits);
  const uint64_t bytes = uint64_t{outPitch} * static_cast<uint64_t>(outH);
  if (bytes > 0x40000000) return nullptr;
  BYTE* out = ScratchOrNew(p, static_cast<size_t>(bytes));
  if (!out) return nullptr;
  // Each output pixel looks up its source. For a 3 x 2 rectangle kQuarterA makes 3 rows of 2, row
  // 0 being the rightmost column read downwards. kQuarterB starts with the leftmost column read
  // upwards, and a half turn reverses both axes.
  for (LONG i = 0; i < outH; ++i) {
    BYTE* o = out + static_cast<size_t>(i) * outPitch;
    for (LONG j = 0; j < outW; ++j) {
      LONG x, y;
      if (turn == kQuarterA) x = right - 1 - i, y = top + j;
      else if (turn == kQuarterB) x = left + i, y = bottom - 1 - j;
      else x = right - 1 - j, y = bottom - 1 - i;
      PutPixel(o, j, bits, GetPixel(RowOf(s, y), x, bits));
    }
  }
  *pitch = outPitch;
  return out;
}

SURFOBJ* TileSurface(const SURFOBJ* src, const SIZEL* repeats) {
  if (!src || !src->pvScan0) return nullptr;
  const LONG nx = repeats ? repeats->cx : 1, ny = repeats ? repeats->cy : 1;
  const LONG cx = src->sizlBitmap.cx, cy = std::abs(src->sizlBitmap.cy);
  const DWORD bits = FormatBits(src->iBitmapFormat);
  if (!bits || nx <= 0 || ny <= 0 || cx <= 0 || cy <= 0 || int64_t{nx} * cx > 0x100000 || int64_t{ny} * cy > 0x100000)
    return nullptr;
  SURFOBJ* out = NewSurface(src, nx * cx, ny * cy, bits);
  if (!out) return nullptr;
  auto* px = static_cast<BYTE*>(out->pvScan0);
  // Copies can be placed with memcpy only if a source row fills whole bytes. A row of 12 one-bit
  // pixels does not: its second copy starts in mid-byte and goes pixel by pixel.
  const bool whole = bits >= 8 || (bits == 1 && cx % 8 == 0) || (bits == 4 && cx % 2 == 0);
  const size_t rowBytes = static_cast<size_t>(cx) * bits / 8;
  for (LONG y = 0; y < cy; ++y) {
    const BYTE* in = RowOf(src, y);
    BYTE* o = px + static_cast<size_t>(y) * out->lDelta;
    for (LONG k = 0; k < nx; ++k) {
      if (whole) {
        std::memcpy(o + k * rowBytes, in, rowBytes);
      } else {
        for (LONG x = 0; x < cx; ++x) PutPixel(o, int64_t{k} * cx + x, bits, GetPixel(in, x, bits));
      }
    }
  }
  for (LONG k = 1; k < ny; ++k)
    std::memcpy(px + static_cast<size_t>(k) * cy * out->lDelta, px, static_cast<size_t>(cy) * out->lDelta);
  return out;
}

// On success the pixels are new; in the fallback they are the brush's own rows. Passing
// PatternRows() as `keep` to FreeOwnSurface suits both cases.
SURFOBJ* PreparePatternSurface(StrataPdev* p, StrataBrush* b, const POINTL* origin) {
  if (!p || !b || b->patternWidth <= 0 || b->patternHeight <= 0) return nullptr;
  SURFOBJ own{};
  own.sizlBitmap = {b->patternWidth, b->patternHeight};
  own.iBitmapFormat = b->patternFormat;
  own.lDelta = static_cast<LONG>(b->patternRowBytes);
  own.pvBits = own.pvScan0 = b->PatternRows();
  own.cjBits = b->patternRowBytes * static_cast<ULONG>(b->patternHeight);
  own.iType = STYPE_BITMAP;
  own.fjBitmap = BMF_TOPDOWN;
  const DWORD bits = FormatBits(b->patternFormat);
  if (!bits) return nullptr;
  if (SURFOBJ* s = Prepare(p, b, own, bits, origin)) return s;
  // Without pixel memory the brush's own pattern stands in, unconverted.
  return CopyRecord(own);
}

// A mask smaller than the pattern is first extended to the pattern's size, so that both repeat
// with one period and get the same scale and roll. The fallback record shares the brush mask's
// rows.
SURFOBJ* PreparePatternMask(StrataPdev* p, StrataBrush* b, const POINTL* origin) {
  if (!p || !b || !b->maskSurface || b->patternWidth <= 0 || b->patternHeight <= 0) return nullptr;
  const SURFOBJ& m = *b->maskSurface;
  // The mask over the pattern's size (what lies outside the mask reads 0).
  SURFOBJ sized = m;
  sized.sizlBitmap = {b->patternWidth, b->patternHeight};
  SURFOBJ* canvas = NewSurface(&sized, b->patternWidth, b->patternHeight, 1);
  if (!canvas) return CopyRecord(m);
  const LONG w = std::min(m.sizlBitmap.cx, b->patternWidth), h = std::min<LONG>(std::abs(m.sizlBitmap.cy), b->patternHeight);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      PutPixel(static_cast<BYTE*>(canvas->pvScan0) + static_cast<size_t>(y) * canvas->lDelta, x, 1,
               GetPixel(RowOf(&m, y), x, 1));
  SURFOBJ* out = Prepare(p, b, *canvas, 1, origin);
  FreeOwnSurface(canvas, nullptr);
  return out ? out : CopyRecord(m);
}

void FreeOwnSurface(SURFOBJ* s, const void* keep) {
  if (!s) return;
  if (s->pvBits && s->pvBits != keep) KernelFree(s->pvBits);
  KernelFree(s);
}

// The turned geometry is not returned, so callers have to derive it. A quarter turn of a 10 x 6
// block gives 12 rows of (6 + 3) >> 2 = 2 bytes a plane; a half turn keeps the input's 6 rows of 3
// bytes.
BYTE* RotatePlanes2(StrataPdev* p, BYTE* block, LONG width, LONG height, const RECTL& mapped, LONG planes) {
  const PageTurn turn = p ? PageTurnOf(p) : kNoTurn;
  if (turn == kNoTurn || !block || width <= 0 || height <= 0 || planes <= 0) return block;
  const size_t R = static_cast<size_t>(width + 3) >> 2;
  const size_t planeIn = R * static_cast<size_t>(height);
  auto get = [&](const BYTE* plane, LONG x, LONG y) -> unsigned {
    if (x < 0 || y < 0 || x >= 4 * static_cast<LONG>(R) || y >= height) return 0;
    return (plane[static_cast<size_t>(y) * R + (x >> 2)] >> (6 - 2 * (x & 3))) & 3;
  };
  // This only ORs, so the target has to be zeroed and each pixel written once.
  auto put = [](BYTE* row, LONG x, unsigned v) { row[x >> 2] |= static_cast<BYTE>(v << (6 - 2 * (x & 3))); };
  const LONG rw = std::min<LONG>(mapped.right - mapped.left, 4 * static_cast<LONG>(R));
  const LONG rh = std::min<LONG>(mapped.bottom - mapped.top, height);
  BYTE* out;
  if (turn == kHalfTurn) {
    out = static_cast<BYTE*>(KernelAlloc(planeIn * planes));
    if (!out) return nullptr;
    // The mirror runs within the mapped width, not the padded row: with rw = 10, column 9 goes to
    // column 0 and the image still starts at the left edge.
    for (LONG k = 0; k < planes; ++k)
      for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < rw; ++x)
          put(out + k * planeIn + static_cast<size_t>(y) * R, x, get(block + k * planeIn, rw - 1 - x, height - 1 - y));
  } else {
    const LONG rows = (width + 3) & ~3;
    const size_t outR = static_cast<size_t>(height + 3) >> 2, planeOut = outR * static_cast<size_t>(rows);
    out = static_cast<BYTE*>(KernelAlloc(planeOut * planes));
    if (!out) return nullptr;
    for (LONG k = 0; k < planes; ++k)
      for (LONG i = 0; i < rows; ++i)
        for (LONG j = 0; j < height; ++j) {
          const unsigned v = turn == kQuarterA ? get(block + k * planeIn, rh - 1 - i, j)
                                               : get(block + k * planeIn, i, rw - 1 - j);
          if (v) put(out + k * planeOut + static_cast<size_t>(i) * outR, j, 3);
        }
  }
  KernelFree(block);
  return out;
}

void SourceTo24(const SURFOBJ* s, BYTE* out, XLATEOBJ* xlate, POINTL point, DWORD bits, SIZEL size) {
  const size_t stride = (static_cast<size_t>(std::max<LONG>(size.cx, 0)) * 3 + 3) & ~size_t{3};
  for (LONG y = 0; y < size.cy; ++y) {
    BYTE* o = out + static_cast<size_t>(y) * stride;
    for (LONG x = 0; x < size.cx; ++x) {
      // Pixels off the surface are skipped and leave `out` as it was, so the caller has to fill
      // the buffer beforehand if they matter.
      if (!Inside(s, int64_t{point.x} + x, int64_t{point.y} + y)) continue;
      ULONG v = GetPixel(RowOf(s, point.y + y), point.x + x, bits);
      if (xlate) v = XLATEOBJ_iXlate(xlate, v);
      o[3 * x] = v & 0xFF, o[3 * x + 1] = (v >> 8) & 0xFF, o[3 * x + 2] = (v >> 16) & 0xFF;
    }
  }
}

BYTE* TurnPlanes(StrataPdev* p, BYTE* block, LONG w, LONG h, const RECTL& r, LONG planes, LONG* outW, LONG* outH,
                 DWORD* outPitch) {
  const PageTurn turn = PageTurnOf(p);
  const size_t n = static_cast<size_t>(w + 7) >> 3;
  *outW = w, *outH = h, *outPitch = static_cast<DWORD>(n);
  if (turn == kNoTurn || !block) return block;
  const size_t planeIn = n * static_cast<size_t>(h);
  auto get = [&](const BYTE* plane, LONG x, LONG y) -> bool {
    return x >= 0 && y >= 0 && x < w && y < h && ((plane[static_cast<size_t>(y) * n + (x >> 3)] >> (7 - (x & 7))) & 1);
  };
  LONG ow, oh;
  if (turn == kHalfTurn) ow = w, oh = h;
  else ow = h, oh = (w + 7) & ~7;
  const size_t on = static_cast<size_t>(ow + 7) >> 3, planeOut = on * static_cast<size_t>(oh);
  BYTE* out = static_cast<BYTE*>(KernelAlloc(planeOut * planes));
  if (!out) return nullptr;
  // `r` is measured in turned coordinates, so under a quarter turn its height spans the block's
  // columns. With w = 10 and rh = 10, kQuarterA fills row 0 from column 9 and row 9 from column 0;
  // rows 10 to 15, there because the count is rounded up to 8, stay 0.
  const LONG rw = r.right - r.left, rh = r.bottom - r.top;
  for (LONG k = 0; k < planes; ++k) {
    const BYTE* in = block + k * planeIn;
    BYTE* o = out + k * planeOut;
    for (LONG y = 0; y < oh; ++y)
      for (LONG x = 0; x < ow; ++x) {
        bool v;
        if (turn == kQuarterA) v = x < h && y < rh && get(in, rh - 1 - y, x);
        else if (turn == kQuarterB) v = x < rw && get(in, y, rw - 1 - x);
        else v = x < rw && get(in, rw - 1 - x, h - 1 - y);
        if (v) o[static_cast<size_t>(y) * on + (x >> 3)] |= static_cast<BYTE>(0x80 >> (x & 7));
      }
  }
  KernelFree(block);
  *outW = ow, *outH = oh, *outPitch = static_cast<DWORD>(on);
  return out;
}

// `origin` goes in as the mask point of the rectangle and comes out matched to the returned rows.
// The caller may free the result only if it differs from pvScan0, as FetchMaskTwoBit does.
BYTE* FetchMask(StrataPdev* p, const SURFOBJ* m, LONG* pitch, POINTL* origin, const RECTL& r, LONG* rows) {
  if (!m || !m->pvScan0) return nullptr;
  const PageTurn turn = PageTurnOf(p);
  const LONG H = std::abs(m->sizlBitmap.cy);
  const LONG P = std::abs(m->lDelta);
  const LONG mx = origin->x, my = origin->y;
  // The limit is the row's bytes, not the mask's width, so padding bits count; beyond them the
  // mask reads as 0.
  auto bit = [&](int64_t x, int64_t y) -> bool {
    return x >= 0 && y >= 0 && x < int64_t{P} * 8 && y < H && ((RowOf(m, y)[x >> 3] >> (7 - (x & 7))) & 1);
  };
  if (turn == kNoTurn) {
    *pitch = m->lDelta;
    *rows = H;
    return static_cast<BYTE*>(m->pvScan0);
  }
  // The entire mask is reversed, padding included, so bit x moves to 8P - 1 - x. With P = 4, mx =
  // 2 and a rectangle 10 wide the new origin is 32 - 10 - 2 = 20, and bit 20 holds old bit 11, the
  // rectangle's last.
  if (turn == kHalfTurn) {
    BYTE* out = static_cast<BYTE*>(KernelAlloc(static_cast<size_t>(P) * H + 1));
    if (!out) return nullptr;
    for (LONG i = 0; i < H; ++i) {
      const BYTE* in = RowOf(m, H - 1 - i);
      BYTE* o = out + static_cast<size_t>(i) * P;
      for (LONG k = 0; k < P; ++k) {
        BYTE v = in[P - 1 - k], rev = 0;
        for (int b = 0; b < 8; ++b) rev |= static_cast<BYTE>(((v >> b) & 1) << (7 - b));
        o[k] = rev;
      }
    }
    *pitch = P;
    *rows = H;
    *origin = {8 * P + r.left - r.right - mx, r.top + H - r.bottom - my};
    return out;
  }
  const LONG rh = r.bottom - r.top, rw = r.right - r.left;
  const LONG count = (rh + 7) & ~7;
  // This leaves room for the rectangle at its own bit offset: left 5 and right 20 give (28 >> 3) -
  // 0 = 3 bytes, enough for 5 + 15 = 20 bits. Keeping left & 7 as the offset lines the mask's
  // bytes up with the plane's.
  const LONG outPitch = ((r.right + 8) >> 3) - (r.left >> 3);
  if (rh <= 0 || rw <= 0 || outPitch <= 0 || int64_t{count} * outPitch > 0x10000000) return nullptr;
  BYTE* out = static_cast<BYTE*>(KernelAlloc(static_cast<size_t>(count) * outPitch));
  if (!out) return nullptr;
  const LONG ox = r.left & 7;
  for (LONG y = 0; y < rh; ++y)
    for (LONG x = 0; x < rw; ++x) {
      const bool v = turn == kQuarterA ? bit(int64_t{mx} + rh - 1 - y, int64_t{my} + x)
                                       : bit(int64_t{mx} + y, int64_t{my} + rw - 1 - x);
      if (v) out[static_cast<size_t>(y) * outPitch + ((ox + x) >> 3)] |= static_cast<BYTE>(0x80 >> ((ox + x) & 7));
    }
  *pitch = outPitch;
  *rows = count;
  *origin = {ox, 0};
  return out;
}

// `origin` stays in mask pixels, so pixel x of the doubled rows starts at bit 2x. It may already
// have been changed when the second allocation fails and null is returned.
BYTE* FetchMaskTwoBit(StrataPdev* p, const SURFOBJ* m, LONG* pitch, POINTL* origin, const RECTL& r, LONG* rows) {
  LONG onePitch = 0, count = 0;
  BYTE* one = FetchMask(p, m, &onePitch, origin, r, &count);
  if (!one) return nullptr;
  const LONG P = std::abs(onePitch);
  BYTE* out = static_cast<BYTE*>(KernelAlloc(static_cast<size_t>(2) * P * count + 1));
  if (out) {
    static const BYTE kDouble[16] = {0x00, 0x03, 0x0C, 0x0F, 0x30, 0x33, 0x3C, 0x3F,
                                     0xC0, 0xC3, 0xCC, 0xCF, 0xF0, 0xF3, 0xFC, 0xFF};
    for (LONG y = 0; y < count; ++y) {
      const BYTE* in = one + static_cast<int64_t>(y) * onePitch;
      BYTE* o = out + static_cast<size_t>(y) * 2 * P;
      for (LONG k = 0; k < P; ++k) o[2 * k] = kDouble[in[k] >> 4], o[2 * k + 1] = kDouble[in[k] & 0xF];
    }
    *pitch = 2 * P;
    *rows = count;
  }
  if (one != m->pvScan0) KernelFree(one);
  return out;
}

// Without a translation raw values are compared, so a set pixel of a one-bit source is 1, not
// 0xFFFFFF, and gives FALSE. A surface of zero width or height gives TRUE.
BOOL IsBlackWhiteSource(const SURFOBJ* s, XLATEOBJ* xlate) {
  if (!s || !s->pvScan0) return FALSE;
  const DWORD bits = FormatBits(s->iBitmapFormat);
  if (!bits) return FALSE;
  const LONG h = std::abs(s->sizlBitmap.cy);
  for (LONG y = 0; y < h; ++y) {
    const BYTE* row = RowOf(s, y);
    for (LONG x = 0; x < s->sizlBitmap.cx; ++x) {
      ULONG v = GetPixel(row, x, bits);
      if (xlate) v = XLATEOBJ_iXlate(xlate, v);
      v &= 0xFFFFFF;
      if (v != 0 && v != 0xFFFFFF) return FALSE;
    }
  }
  return TRUE;
}
