#include "driver/strata/gdi/blits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "driver/common/gdi/clip_rects.h"
#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/placement.h"
#include "driver/strata/gdi/render.h"
#include "driver/strata/gdi/turning.h"

namespace {

bool IsDeviceSurface(const SURFOBJ* s, const StrataPdev* p) {
  return s && p && s->iType == STYPE_DEVICE && reinterpret_cast<const StrataPdev*>(s->dhsurf) == p;
}

XLATEOBJ* Meaningful(XLATEOBJ* x) { return x && (x->flXlate & XO_TRIVIAL) ? nullptr : x; }

RECTL Drawable(const StrataPdev* p, bool copyBits) {
  if (copyBits) return {-p->bandOriginOffsetX, -p->bandOriginOffsetY, p->surfaceWidth, p->surfaceHeight};
  return {-p->bandOriginOffsetX, -p->bandOriginOffsetY, p->surfaceWidth - p->bandOriginOffsetX,
          p->surfaceHeight - p->bandOriginOffsetY};
}

RECTL ClipOf(const StrataPdev* p, CLIPOBJ* pco, bool copyBits) {
  RECTL clip = Drawable(p, copyBits);
  if (pco) IntersectRectAdjustOrigin(&clip, &pco->rclBounds, &clip, nullptr, nullptr);
  return clip;
}

bool Touches(const RECTL& a, const RECTL& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The clip region cut into one-pixel column strips over `span`: each
// column's runs of stacked rectangles drawn as one strip (pages banded
// across draw down the columns).
BOOL ColumnStrips(CLIPOBJ* pco, const RECTL& span, const std::function<BOOL(const RECTL&)>& draw) {
  const int64_t width = int64_t{span.right} - span.left;
  if (width <= 0 || span.bottom <= span.top) return TRUE;
  if (width > 0x1000000) return FALSE;
  struct Run {
    LONG top, bottom;
  };
  auto* runs = static_cast<Run*>(KernelAlloc(sizeof(Run) * static_cast<size_t>(width)));
  if (!runs) return FALSE;
  BOOL ok = ForEachClipRect(pco, CD_RIGHTDOWN, [&](const RECTL& r) {
    if (r.top > span.bottom || r.bottom < span.top) return TRUE;
    for (LONG x = std::max(r.left, span.left); x < std::min(r.right, span.right); ++x) {
      Run& run = runs[x - span.left];
      if (run.bottom != r.top) {
        if (run.bottom && !draw({x, run.top, x + 1, run.bottom})) return FALSE;
        run.top = r.top;
      }
      run.bottom = r.bottom;
    }
    return TRUE;
  });
  for (int64_t i = 0; ok && i < width; ++i)
    if (runs[i].bottom) ok = draw({span.left + static_cast<LONG>(i), runs[i].top, span.left + static_cast<LONG>(i) + 1, runs[i].bottom});
  KernelFree(runs);
  return ok;
}

// Inside the application bracket every blit merges its ink (0xA0A0); a
// source merges by the source form of that code, which the stretch kernels
// serve.
WORD PairOf(const StrataPdev* p, ULONG rop4, const SURFOBJ* src) {
  if (p->pdevFlags & kPdevAppBracket) return src ? 0x2020 : 0xA0A0;
  return RopPairOf(rop4);
}

BOOL BlitPiece(SURFOBJ* so, SURFOBJ* src, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL* rect, const POINTL* srcPt,
               const POINTL* maskPt, BRUSHOBJ* brush, const POINTL* brushOrg, WORD pair, DWORD flags) {
  if (src) {
    if (!so) return FALSE;
    const POINTL s = srcPt ? *srcPt : POINTL{0, 0};
    RECTL srcRect{s.x, s.y, src->sizlBitmap.cx, std::abs(src->sizlBitmap.cy)};
    RECTL bounds{};
    if (rect) {
      srcRect.right = s.x + std::abs(rect->right - rect->left);
      srcRect.bottom = s.y + std::abs(rect->bottom - rect->top);
      bounds = {std::max<LONG>(rect->left, 0), std::max<LONG>(rect->top, 0), rect->right, rect->bottom};
    }
    return DispatchStretchBlt(so, src, mask, xlate, rect, &srcRect, &bounds, maskPt, brush, pair, 0, flags);
  }
  BRUSHOBJ black{0, nullptr, 0};
  if (!brush) {
    if (pair != 0x0808 && pair != 0x0C0C && pair != 0x0D0D) return FALSE;
    brush = &black;
  }
  return DispatchBrushFill(so, mask, xlate, rect, maskPt, brush, brushOrg, pair);
}

BOOL DeviceBitBlt(StrataPdev* p, SURFOBJ* so, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlate, RECTL* dest,
                  POINTL* srcPt, POINTL* maskPt, BRUSHOBJ* brush, POINTL* brushOrg, ROP4 rop4) {
  const WORD pair = PairOf(p, rop4, src);
  const DWORD flags = NeedsSourceTranslation(src, xlate) ? 0 : 2;
  if (!dest) return FALSE;
  if (!BlitPiece(so, src, mask, xlate, nullptr, srcPt, maskPt, brush, brushOrg, pair, flags))
    return EngBitBlt(so, src, mask, pco, xlate, dest, srcPt, maskPt, brush, brushOrg, rop4);
  xlate = Meaningful(xlate);
  const POINTL* maskUse = mask ? maskPt : nullptr;
  const RECTL clip = ClipOf(p, pco, false);
  const BYTE complexity = pco ? pco->iDComplexity : DC_TRIVIAL;
  if (complexity == DC_TRIVIAL || complexity == DC_RECT) {
    POINTL s = srcPt ? *srcPt : POINTL{0, 0};
    POINTL m = maskUse ? *maskUse : POINTL{0, 0};
    RECTL piece;
    if (!IntersectRectAdjustOrigin(dest, &clip, &piece, &s, &m)) return TRUE;
    return BlitPiece(so, src, mask, xlate, &piece, &s, maskUse ? &m : nullptr, brush, brushOrg, pair, flags);
  }
  if (complexity != DC_COMPLEX) return FALSE;
  if (src || !brush) {
    return ForEachClipRect(pco, CD_ANY, [&](const RECTL& r) {
      if (!Touches(r, clip)) return TRUE;
      RECTL piece;
      if (!IntersectRectAdjustOrigin(&r, &clip, &piece, nullptr, nullptr)) return TRUE;
      POINTL s = srcPt ? *srcPt : POINTL{0, 0};
      POINTL m = maskUse ? *maskUse : POINTL{0, 0};
      if (!IntersectRectAdjustOrigin(dest, &piece, &piece, &s, &m)) return TRUE;
      return BlitPiece(so, src, mask, xlate, &piece, &s, maskUse ? &m : nullptr, brush, brushOrg, pair, flags);
    });
  }
  // A brush over a complex region: a pattern brush is widened once for all
  // of its rectangles.
  BrushTileCache* cache = nullptr;
  if (brush->iSolidColor == 0xFFFFFFFF) {
    auto* rb = static_cast<StrataBrush*>(brush->pvRbrush ? brush->pvRbrush : BRUSHOBJ_pvGetRbrush(brush));
    if (rb && !(rb->styleWord & kDitherColour)) {
      cache = static_cast<BrushTileCache*>(KernelAlloc(sizeof(BrushTileCache)));
      if (cache && !PrepareBrushTile(p, &pco->rclBounds, brush, pair, brushOrg, cache)) {
        FreeBrushTile(p, cache);
        KernelFree(cache);
        cache = nullptr;
      }
    }
  }
  auto draw = [&](const RECTL& r) {
    RECTL piece;
    POINTL m = maskUse ? *maskUse : POINTL{0, 0};
    if (!IntersectRectAdjustOrigin(dest, &r, &piece, nullptr, &m)) return TRUE;
    return cache ? DispatchPatternBlt(so, xlate, &piece, brush, brushOrg, pair, cache)
                 : DispatchBrushFill(so, mask, xlate, &piece, maskUse ? &m : nullptr, brush, brushOrg, pair);
  };
  BOOL ok;
  if (!p->bandsAcross) {
    ok = ForEachClipRect(pco, CD_ANY, [&](const RECTL& r) {
      RECTL piece;
      if (!Touches(r, clip) || !IntersectRectAdjustOrigin(&r, &clip, &piece, nullptr, nullptr)) return TRUE;
      return draw(piece);
    });
  } else {
    const RECTL span{std::max(dest->left, clip.left), std::max(dest->top, clip.top), std::min(dest->right, clip.right),
                     std::min(dest->bottom, clip.bottom)};
    ok = ColumnStrips(pco, span, draw);
  }
  if (cache) {
    FreeBrushTile(p, cache);
    KernelFree(cache);
  }
  return ok;
}

// A 1-bpp mask of the source's size: 1 where the brush goes.
void BuildMaskFromSource(const SURFOBJ* src, SURFOBJ* mask, XLATEOBJ* xlate, bool invert) {
  const LONG w = src->sizlBitmap.cx, h = std::abs(src->sizlBitmap.cy);
  const DWORD bits = FormatBits(src->iBitmapFormat);
  for (LONG y = 0; y < h; ++y) {
    BYTE* out = static_cast<BYTE*>(mask->pvScan0) + static_cast<int64_t>(y) * mask->lDelta;
    const BYTE* in = static_cast<const BYTE*>(src->pvScan0) + static_cast<int64_t>(y) * src->lDelta;
    if (bits == 1) {
      const size_t n = std::min<size_t>(std::abs(src->lDelta), std::abs(mask->lDelta));
      for (size_t i = 0; i < n; ++i) out[i] = invert ? static_cast<BYTE>(~in[i]) : in[i];
      continue;
    }
    for (LONG x = 0; x < w; ++x) {
      ULONG v = SourcePixel(src, x, y, bits);
      if (xlate) v = XLATEOBJ_iXlate(xlate, v);
      if (invert ? v == 0 : v != 0) out[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
  }
}

// ROP4 B8B8 and E2E2 (the brush where the source is black, or white): the
// source becomes a mask for a transparent pattern copy.
BOOL MaskedBrushBlt(StrataPdev* p, SURFOBJ* so, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* xlate, RECTL* dest,
                    POINTL* srcPt, BRUSHOBJ* brush, POINTL* brushOrg, ROP4 rop4) {
  if (!src || !src->pvScan0 || !FormatBits(src->iBitmapFormat)) return FALSE;
  const LONG w = src->sizlBitmap.cx, h = std::abs(src->sizlBitmap.cy);
  const LONG pitch = static_cast<LONG>(PackedPitch(w, 1));
  BYTE* bits = static_cast<BYTE*>(KernelAlloc(static_cast<size_t>(pitch) * std::max<LONG>(h, 1)));
  // Without the mask nothing can be drawn: say so rather than report a
  // drawing that never happened.
  if (!bits) return FALSE;
  SURFOBJ mask{};
  mask.sizlBitmap = {w, h};
  mask.iBitmapFormat = BMF_1BPP;
  mask.iType = STYPE_BITMAP;
  mask.lDelta = pitch;
  mask.cjBits = static_cast<ULONG>(pitch) * static_cast<ULONG>(h);
  mask.pvBits = mask.pvScan0 = bits;
  mask.fjBitmap = BMF_TOPDOWN;
  bool invert = rop4 == 0xB8B8;
  if (src->iBitmapFormat == BMF_1BPP && xlate && XLATEOBJ_iXlate(xlate, 0) == 0xFFFFFF && XLATEOBJ_iXlate(xlate, 1) == 0)
    invert = !invert;
  BuildMaskFromSource(src, &mask, xlate, invert);
  const BOOL ok = DeviceBitBlt(p, so, nullptr, &mask, pco, xlate, dest, nullptr, srcPt, brush, brushOrg, 0xAAF0);
  KernelFree(bits);
  return ok;
}

BOOL DeviceCopyBits(StrataPdev* p, SURFOBJ* so, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* xlate, RECTL* dest,
                    POINTL* srcPt) {
  const WORD pair = PairOf(p, 0xCCCC, src);
  const DWORD flags = NeedsSourceTranslation(src, xlate) ? 0 : 2;
  XLATEOBJ* x = Meaningful(xlate);
  if (dest && BlitPiece(so, src, nullptr, x, nullptr, srcPt, nullptr, nullptr, nullptr, pair, flags)) {
    const RECTL clip = ClipOf(p, pco, true);
    const BYTE complexity = pco ? pco->iDComplexity : DC_TRIVIAL;
    if (complexity == DC_TRIVIAL || complexity == DC_RECT) {
      POINTL s = srcPt ? *srcPt : POINTL{0, 0};
      RECTL piece;
      if (!IntersectRectAdjustOrigin(dest, &clip, &piece, &s, nullptr)) return TRUE;
      return BlitPiece(so, src, nullptr, x, &piece, &s, nullptr, nullptr, nullptr, pair, flags);
    }
    if (complexity != DC_COMPLEX) return FALSE;
    return ForEachClipRect(pco, CD_ANY, [&](const RECTL& r) {
      RECTL piece;
      if (!Touches(r, clip) || !IntersectRectAdjustOrigin(&r, &clip, &piece, nullptr, nullptr)) return TRUE;
      POINTL s = srcPt ? *srcPt : POINTL{0, 0};
      if (!IntersectRectAdjustOrigin(dest, &piece, &piece, &s, nullptr)) return TRUE;
      return BlitPiece(so, src, nullptr, x, &piece, &s, nullptr, nullptr, nullptr, pair, flags);
    });
  }
  const BOOL r = EngCopyBits(so, src, pco, xlate, dest, srcPt);
  if (r && dest && so->iBitmapFormat == BMF_24BPP && src && src->iBitmapFormat == BMF_1BPP && !xlate &&
      so->pvScan0) {
    // The engine's copy of an untranslated 1-bpp source: bit 0 of each
    // pixel's first byte says black or white.
    RECTL area = *dest;
    if (pco && pco->iDComplexity != DC_TRIVIAL && !IntersectRectAdjustOrigin(&area, &pco->rclBounds, &area, nullptr, nullptr))
      return r;
    area.left = std::max<LONG>(area.left, 0), area.top = std::max<LONG>(area.top, 0);
    area.right = std::min(area.right, so->sizlBitmap.cx), area.bottom = std::min<LONG>(area.bottom, std::abs(so->sizlBitmap.cy));
    for (LONG y = area.top; y < area.bottom; ++y) {
      BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<int64_t>(y) * so->lDelta;
      for (LONG xx = area.left; xx < area.right; ++xx) {
        const BYTE v = (row[3 * xx] & 1) ? 0x00 : 0xFF;
        row[3 * xx] = row[3 * xx + 1] = row[3 * xx + 2] = v;
      }
    }
  }
  return r;
}

// ---- stretches in pieces ----

DWORD RowBytesAt(DWORD bits, int64_t w) {
  w = std::max<int64_t>(w, 0);
  int64_t v;
  if (bits == 1) v = ((w + 31) >> 3) & ~int64_t{3};
  else if (bits == 4) v = ((w + 7) >> 1) & ~int64_t{3};
  else v = (static_cast<int64_t>(bits / 8) * w + 3) & ~int64_t{3};
  return static_cast<DWORD>(std::min<int64_t>(v, 0x7FFFFFFF));
}

bool Turned(const StrataPdev* p) {
  return p->bandsAcross || (DmGet16(p->devmode, dmo::rotationFlags) & 3) == 3;
}

bool EnginePath(StrataPdev* p, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, const RECTL& dest, DWORD rop4, bool withRop) {
  if (!p || (p->pdevFlags & kPdevAppBracket) || !src) return true;
  if (pco && pco->iDComplexity == DC_COMPLEX && IsUnpackedSurface(src)) return true;
  if (!p->colorEntries[kTranslateStretchRGBBitmapToBinary] || mask || dest.right < dest.left) return true;
  return withRop && (rop4 == 0xB8B8 || rop4 == 0xBBBB || rop4 == 0xE2E2 || rop4 == 0xEEEE);
}

BOOL StretchPiece(StrataPdev* p, SURFOBJ* so, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlate,
                  const RECTL& destIn, const RECTL& srcIn, const POINTL* maskPt, BRUSHOBJ* brush, DWORD rop4,
                  DWORD mode) {
  const WORD pair = RopPairOf(rop4);
  if (!DispatchStretchBlt(so, src, mask, xlate, nullptr, &srcIn, nullptr, maskPt, brush, pair, 0, mode)) return FALSE;
  const POINTL* maskUse = mask ? maskPt : nullptr;
  xlate = Meaningful(xlate);
  RECTL dest = destIn, srcRect = srcIn;
  SURFOBJ copy = *src;
  SURFOBJ* source = src;
  BYTE* turnedBits = nullptr;
  if (Turned(p) && !(p->rotate180 && p->nupMode)) {
    const LONG height = std::abs(src->sizlBitmap.cy);
    RECTL r = srcRect;
    const bool upward = p->bandsAcross && dest.bottom < dest.top;
    if (upward && src->pvScan0) {
      copy.pvScan0 = static_cast<BYTE*>(src->pvScan0) + static_cast<int64_t>(height - 1) * src->lDelta;
      copy.lDelta = -src->lDelta;
      r.top = height - srcRect.bottom, r.bottom = height - srcRect.top;
    }
    DWORD pitch = 0;
    turnedBits = RotateSourceRect(p, &copy, r, &pitch);
    if (turnedBits) {
      const LONG w = std::min(r.right, src->sizlBitmap.cx) - std::max<LONG>(r.left, 0);
      const LONG h = std::min(r.bottom, height) - std::max<LONG>(r.top, 0);
      copy.sizlBitmap = p->bandsAcross ? SIZEL{h, w} : SIZEL{w, h};
      copy.lDelta = static_cast<LONG>(pitch);
      copy.cjBits = pitch * static_cast<ULONG>(copy.sizlBitmap.cy);
      copy.pvBits = copy.pvScan0 = turnedBits;
      copy.fjBitmap |= BMF_TOPDOWN;
      srcRect = {0, 0, copy.sizlBitmap.cx, copy.sizlBitmap.cy};
      if (upward) std::swap(dest.top, dest.bottom);
      mode |= 4;
      source = &copy;
    } else {
      copy = *src;
    }
  }
  const RECTL clip = ClipOf(p, pco, false);
  const BYTE complexity = pco ? pco->iDComplexity : DC_TRIVIAL;
  auto draw = [&](RECTL piece) {
    if (!NormalizeAndClip(&piece, dest)) return TRUE;
    POINTL m = maskUse ? *maskUse : POINTL{0, 0};
    return DispatchStretchBlt(so, source, mask, xlate, &dest, &srcRect, &piece, maskUse ? &m : nullptr, brush, pair, 0,
                              mode);
  };
  BOOL ok;
  if (complexity == DC_TRIVIAL || complexity == DC_RECT) {
    RECTL piece = clip;
    ok = NormalizeAndClip(&piece, dest) ? DispatchStretchBlt(so, source, mask, xlate, &dest, &srcRect, &piece, maskUse,
                                                            brush, pair, 0, mode)
                                        : FALSE;
  } else if (complexity != DC_COMPLEX) {
    ok = FALSE;
  } else if (!p->bandsAcross) {
    ok = ForEachClipRect(pco, CD_ANY, [&](const RECTL& r) {
      RECTL piece;
      if (!Touches(r, clip) || !IntersectRectAdjustOrigin(&r, &clip, &piece, nullptr, nullptr)) return TRUE;
      return draw(piece);
    });
  } else {
    RECTL span = dest;
    ok = NormalizeAndClip(&span, clip) ? ColumnStrips(pco, span, draw) : TRUE;
  }
  if (turnedBits && turnedBits != p->scratchBuffer) KernelFree(turnedBits);
  return ok;
}

}  // namespace

BOOL NeedsSourceTranslation(const SURFOBJ* s, XLATEOBJ* xlate) {
  return s && s->iBitmapFormat == BMF_24BPP && xlate && XLATEOBJ_iXlate(xlate, 0x123456) != 0x123456;
}

BOOL NormalizeAndClip(RECTL* a, const RECTL& b) {
  if (a->left > a->right) std::swap(a->left, a->right);
  if (a->top > a->bottom) std::swap(a->top, a->bottom);
  a->left = std::max(a->left, std::min(b.left, b.right));
  a->right = std::min(a->right, std::max(b.left, b.right));
  a->top = std::max(a->top, std::min(b.top, b.bottom));
  a->bottom = std::min(a->bottom, std::max(b.top, b.bottom));
  return a->left < a->right && a->top < a->bottom;
}

void PieceEdges(LONG s0, LONG s1, LONG d0, LONG d1, LONG k, LONG i, LONG* s, LONG* d) {
  // The last edges are the caller's own: rounding must not leave a line
  // of the destination undrawn.
  if (i >= k) {
    *s = s1, *d = d1;
    return;
  }
  const int64_t S0 = s0, S1 = s1, D0 = d0, D1 = d1;
  int64_t sv, dv;
  if (std::abs(S1 - S0) >= std::abs(D1 - D0)) {
    dv = D0 + i * (D1 - D0) / k;
    sv = D1 == D0 ? S0 : S0 + ((dv - D0) * (S1 - S0) + (D1 - D0 + 1) / 2) / (D1 - D0);
  } else {
    sv = S0 + i * (S1 - S0) / k;
    dv = S1 == S0 ? D0 : D0 + ((sv - S0) * (D1 - D0) + (S1 - S0 + 1) / 2) / (S1 - S0);
  }
  *s = static_cast<LONG>(std::clamp(sv, std::min(S0, S1), std::max(S0, S1)));
  *d = static_cast<LONG>(std::clamp(dv, std::min(D0, D1), std::max(D0, D1)));
}

StretchGrid StretchGridOf(StrataPdev* p, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, const RECTL& dest,
                          const RECTL& srcRect, DWORD rop4, bool withRop) {
  StretchGrid g{1, 1, EnginePath(p, src, mask, pco, dest, rop4, withRop)};
  if (!p) return g;
  uint64_t dw = std::abs(int64_t{dest.right} - dest.left), dh = std::abs(int64_t{dest.bottom} - dest.top);
  uint64_t sw = std::abs(int64_t{srcRect.right} - srcRect.left), sh = std::abs(int64_t{srcRect.bottom} - srcRect.top);
  if (p->bandsAcross) std::swap(dw, dh), std::swap(sw, sh);
  uint64_t H = 1, I = 1;
  const uint64_t limit = std::max<DWORD>(p->divisionLimit, 1);
  if (g.engine || mask)
    while (dw / H * dh / I > limit && H < dw + 1 && I < dh + 1) {
      if (dw / H > dh / I) ++H;
      else ++I;
    }
  uint64_t N = 1, M = 1;
  if (src && (g.engine || IsUnpackedSurface(src) || Turned(p))) {
    DWORD bits = 24;
    if (!g.engine && !IsUnpackedSurface(src)) {
      const DWORD f = FormatBits(src->iBitmapFormat);
      bits = f == 1 || f == 4 || f == 8 || f == 16 || f == 32 ? f : 24;
    }
    const uint64_t need = uint64_t{RowBytesAt(bits, static_cast<int64_t>(sw))} * sh * (bits == 4 ? 2 : 1);
    if (p->scratchSize < need) {
      KernelFree(p->scratchBuffer);
      p->scratchBuffer = nullptr, p->scratchSize = 0;
      for (uint64_t size = std::min<uint64_t>(need, p->divisionLimit); size; size /= 2)
        if ((p->scratchBuffer = static_cast<BYTE*>(KernelAlloc(size)))) {
          p->scratchSize = static_cast<DWORD>(size);
          break;
        }
      if (p->scratchSize && p->scratchSize < need)
        while (uint64_t{RowBytesAt(bits, static_cast<int64_t>(sw / N))} * sh / M > p->scratchSize && N < sw + 1 && M < sh + 1) {
          if (sw / N > sh / M) ++N;
          else ++M;
        }
    }
  }
  g.across = static_cast<LONG>(std::min<uint64_t>(std::max(H, N), 0x10000));
  g.down = static_cast<LONG>(std::min<uint64_t>(std::max(I, M), 0x10000));
  return g;
}

BOOL DeviceStretchBlt(SURFOBJ* so, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                      POINTL* htOrg, RECTL* dest, RECTL* srcRect, POINTL* maskPt, ULONG, BRUSHOBJ* brush, DWORD rop4,
                      bool withRop) {
  StrataPdev* p = PdevOf(so);
  if (!dest || !srcRect) return FALSE;
  const StretchGrid g = StretchGridOf(p, src, mask, pco, *dest, *srcRect, rop4, withRop);
  auto one = [&](RECTL* d, RECTL* s, POINTL* m) -> BOOL {
    if (g.engine || (withRop && rop4 == 0xB8B8))
      return withRop ? EngStretchBltROP(so, src, mask, pco, xlate, ca, htOrg, d, s, m, COLORONCOLOR, brush, rop4)
                     : EngStretchBlt(so, src, mask, pco, xlate, ca, htOrg, d, s, m, COLORONCOLOR);
    if (!withRop) return StretchPiece(p, so, src, mask, pco, xlate, *d, *s, m, nullptr, 0xCCCC, 0);
    return StretchPiece(p, so, src, mask, pco, xlate, *d, *s, m, brush, rop4, NeedsSourceTranslation(src, xlate) ? 0 : 2);
  };
  if ((g.across == 1 && g.down == 1) || (withRop && rop4 == 0xB8B8)) return one(dest, srcRect, maskPt);
  LONG sy0 = srcRect->top, dy0 = dest->top;
  for (LONG row = 1; row <= g.down; ++row) {
    LONG sy1, dy1;
    PieceEdges(srcRect->top, srcRect->bottom, dest->top, dest->bottom, g.down, row, &sy1, &dy1);
    LONG sx0 = srcRect->left, dx0 = dest->left;
    for (LONG col = 1; col <= g.across; ++col) {
      LONG sx1, dx1;
      PieceEdges(srcRect->left, srcRect->right, dest->left, dest->right, g.across, col, &sx1, &dx1);
      RECTL d{dx0, dy0, dx1, dy1}, s{sx0, sy0, sx1, sy1};
      POINTL m = maskPt ? POINTL{maskPt->x + sx0 - srcRect->left, maskPt->y + sy0 - srcRect->top} : POINTL{0, 0};
      if (d.left != d.right && d.top != d.bottom && !one(&d, &s, maskPt ? &m : nullptr)) return FALSE;
      sx0 = sx1, dx0 = dx1;
    }
    sy0 = sy1, dy0 = dy1;
  }
  return TRUE;
}

namespace {

// A device colour (0x00BBGGRR) as the band bitmap's pixel word (0x00RRGGBB).
ULONG BlueLow(ULONG c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

}  // namespace

Band::~Band() {
  for (BRUSHOBJ* b : patterns_) ze::gdi::DeleteBrush(b);
  for (XLATEOBJ* x : xlates_) ze::gdi::DeleteXlate(x);
  if (so) EngUnlockSurface(so);
}

BRUSHOBJ* Band::Ink(BRUSHOBJ* brush) {
  if (!brush) return brush;
  if (brush->iSolidColor != 0xFFFFFFFFu) {
    BRUSHOBJ& copy = solids_.emplace_back(*brush);
    copy.iSolidColor = BlueLow(brush->iSolidColor);
    return &copy;
  }
  const SURFOBJ *pattern, *mask;
  XLATEOBJ* xlate;
  // A brush the engine does not hold goes on as it is: the engine refuses it.
  if (!ze::gdi::BrushPatternOf(brush, &pattern, &mask, &xlate)) return brush;
  bool ok;
  XLATEOBJ* x = Source(pattern, xlate, &ok);
  BRUSHOBJ* copy = ok ? ze::gdi::MakePatternBrush(pattern, mask, x) : nullptr;
  if (copy) patterns_.push_back(copy);
  return copy;
}

XLATEOBJ* Band::Source(const SURFOBJ* source, XLATEOBJ* xlate, bool* ok) {
  *ok = true;
  if (!source) return xlate;
  if (xlate && (xlate->flXlate & XO_TABLE)) {
    if (!xlate->pulXlate) return xlate;
    Table& t = tables_.emplace_back();
    t.entries.assign(xlate->pulXlate, xlate->pulXlate + xlate->cEntries);
    for (ULONG& e : t.entries) e = BlueLow(e);
    t.obj = *xlate;
    t.obj.iUniq = 0;  // a translation of this call only: nothing caches it
    t.obj.iDstType = PAL_BGR;
    t.obj.pulXlate = t.entries.data();
    return &t.obj;
  }
  XLATEOBJ* made = nullptr;
  if (!xlate || (xlate->flXlate & XO_TRIVIAL)) {
    // Pixels already in the device's colours; only direct colours turn.
    if (source->iBitmapFormat != BMF_24BPP && source->iBitmapFormat != BMF_32BPP) return xlate;
    made = ze::gdi::MakeXlate({PAL_RGB, nullptr, 0, {}}, PAL_BGR);
  } else if (xlate->iSrcType == PAL_BGR) {
    return nullptr;  // a GDI bitmap's bytes go onto the band as they are
  } else if (xlate->iSrcType == PAL_BITFIELDS) {
    ULONG masks[3] = {};
    if (XLATEOBJ_cGetPalette(xlate, XO_SRCBITFIELDS, 3, masks) == 3)
      made = ze::gdi::MakeXlate({PAL_BITFIELDS, nullptr, 0, {masks[0], masks[1], masks[2]}}, PAL_BGR);
  } else if (xlate->iSrcType == PAL_RGB) {
    made = ze::gdi::MakeXlate({PAL_RGB, nullptr, 0, {}}, PAL_BGR);
  }
  if (made) xlates_.push_back(made);
  *ok = made != nullptr;
  return made;
}

BOOL StrataBitBlt(SURFOBJ* so, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlate, RECTL* dest, POINTL* srcPt,
                  POINTL* maskPt, BRUSHOBJ* brush, POINTL* brushOrg, ROP4 rop4) {
  StrataPdev* p = PdevOf(so);
  if (so && pco) ClampClipToSurface(p, so->sizlBitmap, &pco->rclBounds);
  if (!IsDeviceSurface(so, p)) return EngBitBlt(so, src, mask, pco, xlate, dest, srcPt, maskPt, brush, brushOrg, rop4);
  if (UsesBandingModel(p)) {
    Band band(p);
    bool ok;
    XLATEOBJ* x = band.Source(src, xlate, &ok);
    return band.so && ok && EngBitBlt(band.so, src, mask, pco, x, dest, srcPt, maskPt, band.Ink(brush), brushOrg, rop4);
  }
  if (rop4 == 0xB8B8 || rop4 == 0xE2E2) return MaskedBrushBlt(p, so, src, pco, xlate, dest, srcPt, brush, brushOrg, rop4);
  return DeviceBitBlt(p, so, src, mask, pco, xlate, dest, srcPt, maskPt, brush, brushOrg, rop4);
}

BOOL StrataCopyBits(SURFOBJ* so, SURFOBJ* src, CLIPOBJ* pco, XLATEOBJ* xlate, RECTL* dest, POINTL* srcPt) {
  StrataPdev* p = PdevOf(so);
  const bool targetIsDevice = IsDeviceSurface(so, p);
  if (!targetIsDevice && src) {
    auto* sp = reinterpret_cast<StrataPdev*>(src->dhsurf);
    if (src->iType == STYPE_DEVICE && ValidPdev(sp)) p = sp;
  }
  if (so && pco) ClampClipToSurface(p, so->sizlBitmap, &pco->rclBounds);
  if (targetIsDevice) {
    if (UsesBandingModel(p)) {
      Band band(p);
      bool ok;
      XLATEOBJ* x = band.Source(src, xlate, &ok);
      return band.so && ok && EngCopyBits(band.so, src, pco, x, dest, srcPt);
    }
    return DeviceCopyBits(p, so, src, pco, xlate, dest, srcPt);
  }
  if (p && IsDeviceSurface(src, p)) {
    if (UsesBandingModel(p)) {
      // The band bitmap holds what was drawn: it is read back.
      // Its B, G, R bytes go back as the device's colours the translation
      // starts from.
      Band band(p);
      bool ok;
      XLATEOBJ* x = band.Source(band.so, xlate, &ok);
      return band.so && ok && EngCopyBits(so, band.so, pco, x, dest, srcPt);
    }
    // No pixels to read back from the planes: the target reads white.
    if (so && so->pvBits) std::memset(so->pvBits, 0xFF, so->cjBits);
    return TRUE;
  }
  return EngCopyBits(so, src, pco, xlate, dest, srcPt);
}

namespace {

BOOL Stretch(SURFOBJ* so, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
             POINTL* htOrg, RECTL* dest, RECTL* srcRect, POINTL* maskPt, ULONG mode, BRUSHOBJ* brush, DWORD rop4,
             bool withRop) {
  StrataPdev* p = PdevOf(so);
  if (!IsDeviceSurface(so, p))
    return withRop ? EngStretchBltROP(so, src, mask, pco, xlate, ca, htOrg, dest, srcRect, maskPt, mode, brush, rop4)
                   : EngStretchBlt(so, src, mask, pco, xlate, ca, htOrg, dest, srcRect, maskPt, mode);
  if (UsesBandingModel(p)) {
    Band band(p);
    bool ok;
    XLATEOBJ* x = band.Source(src, xlate, &ok);
    if (!band.so || !ok) return FALSE;
    return withRop ? EngStretchBltROP(band.so, src, mask, pco, x, ca, htOrg, dest, srcRect, maskPt, mode,
                                      band.Ink(brush), rop4)
                   : EngStretchBlt(band.so, src, mask, pco, x, ca, htOrg, dest, srcRect, maskPt, mode);
  }
  if (pco) ClampClipToSurface(p, so->sizlBitmap, &pco->rclBounds);
  if (!dest || !srcRect) return FALSE;
  RECTL d = *dest, s = *srcRect;
  if (!ClipStretchRects(p, so->sizlBitmap, &d, &s)) return TRUE;
  return DeviceStretchBlt(so, src, mask, pco, xlate, ca, htOrg, &d, &s, maskPt, mode, brush, rop4, withRop);
}

}  // namespace

BOOL StrataStretchBlt(SURFOBJ* so, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                      POINTL* htOrg, RECTL* dest, RECTL* srcRect, POINTL* maskPt, ULONG mode) {
  return Stretch(so, src, mask, pco, xlate, ca, htOrg, dest, srcRect, maskPt, mode, nullptr, 0xCCCC, false);
}

BOOL StrataStretchBltROP(SURFOBJ* so, SURFOBJ* src, SURFOBJ* mask, CLIPOBJ* pco, XLATEOBJ* xlate, COLORADJUSTMENT* ca,
                         POINTL* htOrg, RECTL* dest, RECTL* srcRect, POINTL* maskPt, ULONG mode, BRUSHOBJ* brush,
                         DWORD rop4) {
  return Stretch(so, src, mask, pco, xlate, ca, htOrg, dest, srcRect, maskPt, mode, brush, rop4, true);
}
