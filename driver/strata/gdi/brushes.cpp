/*
 * Turns a GDI brush into one self-contained memory block: pattern rows, palette, up to eight
 * halftone tiles and a mask copy, each reached by a byte offset from the block's start.
 * RealizeStrataBrush finds the PDEV, sizes and lays out the block, then fills the tiles from the
 * brush cache or, on a miss, by asking the colour module for ink levels and screening them. Tile
 * sizes and contents both depend on the PDEV's current colour group and screens, so
 * ForgetScreenedBrushes has to run when those change. A separate path answers dither requests from
 * the threshold matrix and touches neither cache nor brushes.
 */
#include "driver/strata/gdi/brushes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "driver/strata/gdi/modules.h"
#include "platform/memory/memory.h"

namespace {

std::atomic<ULONG> g_skip{0}, g_fail{0};

typedef BOOL(WINAPI* PFN_TranslateColors)(HANDLE transform, const WORD* in, DWORD count, DWORD inType, WORD* out,
                                          DWORD outType);

// Rounds up to a multiple of eight, so 13 becomes 16 and 16 stays; the structures placed inside
// the brush block rely on it for alignment.
constexpr size_t Align8(size_t n) { return (n + 7) & ~size_t{7}; }

// A device surface carries the PDEV in dhsurf, any other surface in dhpdev; the pointer is used
// only once ValidPdev accepts it.
StrataPdev* PdevOfTarget(SURFOBJ* target) {
  if (!target) return nullptr;
  auto* p = reinterpret_cast<StrataPdev*>(target->iType == STYPE_DEVICE ? static_cast<void*>(target->dhsurf)
                                                                         : static_cast<void*>(target->dhpdev));
  return ValidPdev(p) ? p : nullptr;
}

// Stored bits a row: 16-, 24- and 32-bpp patterns are kept at 24 bpp.
DWORD PatternRowBytes(const SURFOBJ* s) {
  if (!s) return 0;
  const uint64_t w = static_cast<uint64_t>(std::max<LONG>(s->sizlBitmap.cx, 0));
  uint64_t bits;
  switch (s->iBitmapFormat) {
    case BMF_1BPP: bits = w; break;
    case BMF_4BPP: bits = 4 * w; break;
    case BMF_8BPP: bits = 8 * w; break;
    default: bits = 24 * w; break;
  }
  // Rows are padded to whole 32-bit words: 10 pixels at 24 bpp are 240 bits, which gives 8 words
  // or 32 bytes. The arithmetic is 64-bit and capped so that a huge width cannot wrap the DWORD.
  return static_cast<DWORD>(std::min<uint64_t>((bits + 31) / 32 * 4, 0x10000000));
}

// Screens and repeats are both picked by ColourGroup; taking them from different groups would give
// tiles whose row length does not fit the cells.
const ScreenSet& GroupScreens(const StrataPdev* p) {
  return p->screenSets[ColourGroup(p) ? kColourScreens : kMonoScreens];
}
const LONG* GroupRepeats(const StrataPdev* p) { return ColourGroup(p) ? p->colorScreenRepeats : p->monoScreenRepeats; }

// Tile (s, plane) screened at `level`: each screen row repeated across.
void ScreenTile(const StrataPdev* p, int plane, BYTE level, BYTE* tile) {
  const ScreenPlane& sp = GroupScreens(p).planes[plane];
  DWORD rows, rowBytes;
  TileGeometry(p, plane, &rows, &rowBytes);
  if (!sp.cells || !rowBytes) return;
  const bool twoBit = p->resolutionFlags & 0x2;
  // A byte holds four pixels at two bits or eight at one bit, leftmost pixel in the high bits.
  // TileGeometry rounds down to whole bytes, so the pixel count comes from the bytes and not from
  // repeat times width.
  const DWORD pixels = rowBytes * (twoBit ? 4 : 8);
  for (DWORD y = 0; y < rows; ++y) {
    BYTE* out = tile + static_cast<size_t>(y) * rowBytes;
    std::memset(out, 0, rowBytes);
    const BYTE* cells = sp.cells + static_cast<size_t>(y) * sp.rowBytes;
    for (DWORD x = 0; x < pixels; ++x) {
      const BYTE c = cells[x % sp.width];
      if (twoBit) {
        // The level table has one row of classCount entries per ink level, and the cell value
        // picks the column. Pixel 5 lands in byte 1, shifted left by 4.
        const int v = sp.levelTable ? sp.levelTable[level * sp.classCount + c] & 3 : 0;
        out[x >> 2] |= static_cast<BYTE>(v << (6 - 2 * (x & 3)));
      } else if (c < level) {
        out[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      }
    }
  }
}

// Set 0 uses transform 1 and set 1 uses transform 2; in the application's plane mode 1 the same
// pair is taken three places on, at 4 and 5.
HANDLE TransformFor(const StrataPdev* p, int set) {
  const bool alt = p->appEscapeMode && p->appPlaneMode == 1;
  return p->transforms[(alt ? 3 : 0) + (set ? 2 : 1)];
}

BOOL InkFromModule(const StrataPdev* p, HANDLE transform, DWORD rgb, DWORD outType, WORD out[4]) {
  auto translate = reinterpret_cast<PFN_TranslateColors>(p->colorEntries[kTranslateColors]);
  // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0x80 becomes 0x8080 and 255
  // becomes 65535. Red is the low byte of rgb. The output is cleared first, so a missing module
  // entry yields zero ink.
  const WORD in[3] = {static_cast<WORD>((rgb & 0xFF) * 257), static_cast<WORD>(((rgb >> 8) & 0xFF) * 257),
                      static_cast<WORD>(((rgb >> 16) & 0xFF) * 257)};
  std::fill(out, out + 4, 0);
  return translate && translate(transform, in, 1, 2, out, outType);
}

// The pattern rows as stored: 16 and 32 bpp through the translation into
// three bytes; a trivially translated top-down 24-bpp pattern with red and
// blue exchanged; the rest unchanged.
void StorePattern(StrataBrush* b, SURFOBJ* pattern, XLATEOBJ* xlate) {
  const LONG w = pattern->sizlBitmap.cx;
  const LONG h = b->patternHeight;
  const DWORD fmt = pattern->iBitmapFormat;
  const bool bottomUp = pattern->lDelta < 0;
  const size_t srcRow = static_cast<size_t>(bottomUp ? -static_cast<int64_t>(pattern->lDelta) : pattern->lDelta);
  const bool swap = fmt == BMF_24BPP && !bottomUp && xlate && xlate->iUniq == 1 && (xlate->flXlate & XO_TRIVIAL);
  for (LONG y = 0; y < h; ++y) {
    // Stepping by the signed lDelta from pvScan0 visits rows top to bottom in either orientation,
    // so the stored copy is always top-down.
    const BYTE* in = static_cast<const BYTE*>(pattern->pvScan0) + static_cast<int64_t>(y) * pattern->lDelta;
    BYTE* out = b->PatternRows() + static_cast<size_t>(y) * b->patternRowBytes;
    if (fmt == BMF_16BPP || fmt == BMF_32BPP) {
      for (LONG x = 0; x < w; ++x) {
        ULONG v = 0;
        if (fmt == BMF_16BPP) std::memcpy(&v, in + 2 * x, 2);
        else std::memcpy(&v, in + 4 * x, 4);
        v = XLATEOBJ_iXlate(xlate, v);
        out[3 * x] = v & 0xFF, out[3 * x + 1] = (v >> 8) & 0xFF, out[3 * x + 2] = (v >> 16) & 0xFF;
      }
      continue;
    }
    // Source and stored strides may differ, so the shorter one bounds the copy; the rest of the
    // row keeps the zeros the block was cleared to.
    std::memcpy(out, in, std::min<size_t>(b->patternRowBytes, srcRow));
    if (swap)
      for (LONG x = 0; x < w; ++x) std::swap(out[3 * x], out[3 * x + 2]);
  }
  b->patternFormat = (fmt == BMF_16BPP || fmt == BMF_32BPP) ? BMF_24BPP : fmt;
}

}  // namespace

void* KernelAlloc(size_t bytes) {
  // The skip count is used up before the fail count: with skip 2 and count 1, two allocations
  // succeed and the third returns null. A request for zero bytes still gets one byte, so null
  // means failure only.
  if (g_skip) {
    --g_skip;
  } else if (g_fail) {
    --g_fail;
    return nullptr;
  }
  return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes ? bytes : 1);
}
void KernelFree(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}
void FailKernelAllocations(ULONG skip, ULONG count) {
  g_skip = skip;
  g_fail = count;
}

bool ColourGroup(const StrataPdev* p) { return DmGet16(p->devmode, dmo::colourMode) == 1 && p->appPlaneMode != 2; }

// Render flag 0x200 is required in every case; with it, either a patternSets value of 0 or render
// flag 1 turns the second set on.
bool TwoPatternSets(const StrataPdev* p) {
  const LONG render = DmGet16(p->devmode, dmo::renderFlags);
  return (DmGet16(p->devmode, dmo::patternSets) == 0 || (render & 1)) && (render & 0x200);
}

// Gives the height of one screen and the bytes of the screen's width repeated across. A width of
// 16 repeated 4 times is 64 pixels: 8 bytes at one bit, 16 at two. A plane without a screen
// reports 0 by 0, and its tile then takes no room.
void TileGeometry(const StrataPdev* p, int plane, DWORD* rows, DWORD* rowBytes) {
  const ScreenPlane& sp = GroupScreens(p).planes[plane];
  const LONG* repeats = GroupRepeats(p);
  const DWORD repeat = repeats ? static_cast<DWORD>(std::max<LONG>(repeats[plane], 0)) : 0;
  *rows = sp.height;
  *rowBytes = (repeat * sp.width) >> ((p->resolutionFlags & 0x2) ? 2 : 3);
  if (!sp.width || !sp.height) *rows = *rowBytes = 0;
}

void ForgetScreenedBrushes(StrataPdev* p) {
  ClearBrushCache(p->brushCache);
  p->ownBrushColor = 0xFFFFFFFF;
}

// ---- cache ----

BrushCache* CreateBrushCache() {
  auto* c = static_cast<BrushCache*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(BrushCache)));
  if (!c) return nullptr;
  for (BrushCacheEntry& e : c->entries) e.key = 0xFFFFFFFF;
  return c;
}

// Entries are handed out from the front of the array, so the first count of them are the ones that
// can own tile buffers. The order list points into the same array and is wiped along with them.
BrushCache* ClearBrushCache(BrushCache* c) {
  if (!c) return nullptr;
  for (LONG i = 0; i < c->count; ++i) {
    BrushCacheEntry& e = c->entries[i];
    for (BYTE*& t : e.tiles) {
      KernelFree(t);
      t = nullptr;
    }
    std::fill(std::begin(e.tileSizes), std::end(e.tileSizes), 0);
    e.key = 0xFFFFFFFF;
  }
  c->count = 0;
  std::fill(std::begin(c->order), std::end(c->order), nullptr);
  return c;
}

void FreeBrushCache(BrushCache* c) {
  if (!c) return;
  ClearBrushCache(c);
  HeapFree(GetProcessHeap(), 0, c);
}

// On a hit, fills the brush's tiles, ink levels and flags from the entry. The brush's tile offsets
// and sizes must already be set, since they decide where and how much is copied.
BOOL LookupBrushCache(DWORD key, BrushCache* c, StrataBrush* b) {
  if (!c) return FALSE;
  ++c->lookups;
  for (LONG i = 0; i < c->count; ++i) {
    BrushCacheEntry* e = c->order[i];
    if (e->key != key) continue;
    for (int t = 0; t < 8; ++t) {
      const DWORD n = std::min(e->tileSizes[t], b->tileSizes[t]);
      if (n && e->tiles[t]) std::memcpy(b->Tile(t), e->tiles[t], n);
    }
    std::memcpy(b->inkLevels, e->inkLevels, 8);
    b->inkFlags = e->inkFlags;
    ++c->hits;
    // Moves the hit to the front: for a hit at position 3, entries 0 to 2 shift to 1 to 3 and the
    // hit takes slot 0. This keeps the last slot the least recently used one, which
    // StoreBrushCache reuses.
    std::memmove(c->order + 1, c->order, sizeof(c->order[0]) * i);
    c->order[0] = e;
    return TRUE;
  }
  ++c->misses;
  return FALSE;
}

// Adds a freshly screened brush at the front of the order; TRUE means an older colour was
// displaced. Existing keys are not looked for, so call it only after LookupBrushCache has missed,
// or the key would be held twice.
BOOL StoreBrushCache(DWORD key, BrushCache* c, StrataBrush* b, const DWORD sizes[8]) {
  if (!c) return FALSE;
  BrushCacheEntry* e;
  BOOL replaced = FALSE;
  LONG used = c->count;
  if (c->count < kBrushCacheSize) {
    e = &c->entries[c->count++];
    for (int t = 0; t < 8; ++t) {
      e->tileSizes[t] = sizes[t];
      // An entry whose tile buffer is missing keeps its size and no copy:
      // a later hit leaves that tile as the brush screened it.
      e->tiles[t] = sizes[t] ? static_cast<BYTE*>(KernelAlloc(sizes[t])) : nullptr;
    }
    e->inkFlags = 0;
  } else {
    // A full cache recycles the least recently used entry with its buffers and their sizes as they
    // are, so the copy below is bounded by the smaller of the entry's and the brush's tile size.
    e = c->order[kBrushCacheSize - 1];
    used = kBrushCacheSize - 1;
    replaced = TRUE;
  }
  std::memmove(c->order + 1, c->order, sizeof(c->order[0]) * used);
  e->key = key;
  std::memcpy(e->inkLevels, b->inkLevels, 8);
  for (int t = 0; t < 8; ++t)
    if (e->tiles[t]) std::memcpy(e->tiles[t], b->Tile(t), std::min(e->tileSizes[t], b->tileSizes[t]));
  e->inkFlags = b->inkFlags;
  c->order[0] = e;
  return replaced;
}

// ---- realisation ----

void* RealizeStrataBrush(BRUSHOBJ* bo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                         DWORD style) {
  StrataPdev* p = PdevOfTarget(target);
  if (!p) return nullptr;
  const bool colour = ColourGroup(p);
  // Plane 3, black, is the one plane that both groups need, so realisation stops here without its
  // screen.
  if (!GroupRepeats(p) || !GroupScreens(p).planes[3].cells) return nullptr;
  if (pattern && (pattern->sizlBitmap.cx < 0 || pattern->sizlBitmap.cx > 0x100000)) return nullptr;
  const bool twoSets = TwoPatternSets(p);
  const DWORD rowBytes = PatternRowBytes(pattern);
  const LONG patternRows = pattern ? std::min<LONG>(std::abs(pattern->sizlBitmap.cy), 0x4000) : 0;
  const bool withMask = mask && mask->iBitmapFormat == BMF_1BPP && mask->pvScan0;
  const DWORD maskRowBytes = withMask ? static_cast<DWORD>((std::max<LONG>(mask->sizlBitmap.cx, 0) + 31) / 32 * 4) : 0;
  const LONG maskRows = withMask ? std::min<LONG>(std::abs(mask->sizlBitmap.cy), 0x4000) : 0;
  const DWORD paletteCount = xlate && (xlate->flXlate & XO_TABLE) && xlate->pulXlate ? std::min<ULONG>(xlate->cEntries, 256) : 0;

  DWORD sizes[8] = {};
  // With a single set, sizes 4 to 7 stay zero and those tiles take no space, though their offsets
  // are still valid.
  for (int s = 0; s < (twoSets ? 2 : 1); ++s)
    for (int i = 0; i < 4; ++i) {
      DWORD rows, rb;
      TileGeometry(p, i, &rows, &rb);
      sizes[4 * s + i] = rows * rb;
    }
  size_t at = Align8(sizeof(StrataBrush));
  const size_t patternAt = at;
  at += static_cast<size_t>(rowBytes) * patternRows + 4;
  const size_t paletteAt = at;
  at += 4 * static_cast<size_t>(paletteCount) + 4;
  size_t tileAt[8];
  for (int t = 0; t < 8; ++t) tileAt[t] = at, at += sizes[t];
  at = Align8(at + 4);
  const size_t maskObjAt = at;
  if (withMask) at += Align8(sizeof(SURFOBJ));
  const size_t maskBitsAt = at;
  at += static_cast<size_t>(maskRowBytes) * maskRows;
  // The total must fit the ULONG passed to the allocator and the DWORD offsets, so it is tested
  // before anything is allocated or the old own brush is freed.
  if (at > 0x7FFFFFFF) return nullptr;

  StrataBrush* b;
  if (bo) {
    // GDI owns this memory and releases it with the brush, so it is never passed to KernelFree.
    // The block made without a BRUSHOBJ belongs to the PDEV, and its pointer is cleared before the
    // new allocation so that a failure leaves no stale one behind.
    b = static_cast<StrataBrush*>(BRUSHOBJ_pvAllocRbrush(bo, static_cast<ULONG>(at)));
  } else {
    if (p->ownBrush) KernelFree(p->ownBrush);
    p->ownBrush = nullptr;
    b = static_cast<StrataBrush*>(KernelAlloc(at));
  }
  if (!b) return nullptr;
  std::memset(b, 0, at);
  b->brushObject = bo;
  b->target = target;
  b->patternSurface = pattern;
  b->styleWord = style;
  b->patternRowBytes = rowBytes;
  b->maskRowBytes = maskRowBytes;
  b->paletteCount = paletteCount;
  b->paletteOffset = static_cast<DWORD>(paletteAt);
  b->patternOffset = static_cast<DWORD>(patternAt);
  b->maskBitsOffset = static_cast<DWORD>(maskBitsAt);
  for (int t = 0; t < 8; ++t) b->tileOffsets[t] = static_cast<DWORD>(tileAt[t]), b->tileSizes[t] = sizes[t];
  if (withMask) {
    // The copied SURFOBJ is redirected to the block's own bits with a positive stride, because the
    // caller's mask bits need not outlive this call.
    auto* m = reinterpret_cast<SURFOBJ*>(b->Bytes() + maskObjAt);
    *m = *mask;
    m->pvBits = m->pvScan0 = b->Bytes() + maskBitsAt;
    m->lDelta = static_cast<LONG>(maskRowBytes);
    m->cjBits = maskRowBytes * static_cast<ULONG>(maskRows);
    m->sizlBitmap.cy = maskRows;
    m->fjBitmap |= BMF_TOPDOWN;
    b->maskSurface = m;
  }
  if (paletteCount) std::memcpy(b->Bytes() + paletteAt, xlate->pulXlate, 4 * static_cast<size_t>(paletteCount));

  // A two-entry palette is keyed by its first colour with the top bit set, for example 0x800000FF,
  // which keeps it apart from plain 24-bit colours in the cache. The colour conversion reads only
  // the low 24 bits, so the mark does not alter the ink.
  const DWORD key = xlate && xlate->cEntries == 2 && paletteCount == 2 ? (b->Palette()[0] | 0x80000000u)
                                                                        : (style & 0xFFFFFF);
  if (colour) {
    // All ink bypasses both cache and colour module. The style bit is removed from the record once
    // the tiles are filled.
    if (style & kAllInk) {
      b->styleWord &= ~kAllInk;
      b->inkFlags |= 0x10;
      for (int t = 0; t < 8; ++t) {
        std::memset(b->Tile(t), 0xFF, sizes[t]);
        b->inkLevels[t] = 255;
      }
    } else if (!LookupBrushCache(key, p->brushCache, b)) {
      for (int s = 0; s < (twoSets ? 2 : 1); ++s) {
        WORD out[4];
        InkFromModule(p, TransformFor(p, s), key, s ? 8 : 7, out);
        for (int i = 0; i < 4; ++i) {
          const BYTE level = static_cast<BYTE>(out[i] & 0xFF);
          // Ink i sets bit i + 1, so cyan gives 0x2 and black 0x10, and both sets share these
          // flags. A tile of level 0 is left as the zeros from the memset.
          if (out[i]) b->inkFlags |= 0x2u << i;
          b->inkLevels[4 * s + i] = level;
          if (level) ScreenTile(p, i, level, b->Tile(4 * s + i));
        }
      }
      StoreBrushCache(key, p->brushCache, b, sizes);
    }
  } else {
    // The weights add up to 256, so white gives 255 and black 0. Pure red gives 77 * 255 >> 8 =
    // 76, hence level 179 on the direct path, where neutral settings make the colour module
    // unnecessary. Mono brushes do not go through the cache.
    const DWORD y = (77 * (key & 0xFF) + 151 * ((key >> 8) & 0xFF) + 28 * ((key >> 16) & 0xFF)) >> 8;
    BYTE level;
    if (DmGet16(p->devmode, dmo::graphicsMode) == 0 && DmGet16(p->devmode, dmo::monoBrightness) == 128 &&
        DmGet16(p->devmode, dmo::monoContrast) == 128) {
      level = static_cast<BYTE>(255 - y);
    } else {
      WORD out[4];
      InkFromModule(p, p->transforms[1], y | y << 8 | y << 16, 7, out);
      level = static_cast<BYTE>(out[3] & 0xFF);
    }
    b->styleWord &= ~kAllInk;
    b->inkLevels[3] = level;
    if (level) b->inkFlags |= 0x10, ScreenTile(p, 3, level, b->Tile(3));
  }
  if (withMask)
    for (LONG y = 0; y < maskRows; ++y)
      std::memcpy(b->Bytes() + maskBitsAt + static_cast<size_t>(y) * maskRowBytes,
                  static_cast<const BYTE*>(mask->pvScan0) + static_cast<int64_t>(y) * mask->lDelta,
                  std::min<size_t>(maskRowBytes, static_cast<size_t>(std::abs(mask->lDelta))));
  // The height and row bytes have to be in the record before StorePattern, which reads them and
  // sets the stored format itself.
  if (pattern && pattern->pvScan0 && rowBytes) {
    b->patternWidth = pattern->sizlBitmap.cx;
    b->patternHeight = patternRows;
    b->patternFlags = pattern->fjBitmap | BMF_TOPDOWN;
    StorePattern(b, pattern, xlate);
  }
  if (bo) {
    // GDI finds the realisation through pvRbrush, so the return value only has to be non-null
    // here.
    bo->pvRbrush = b;
    return reinterpret_cast<void*>(1);
  }
  p->ownBrush = b;
  return b;
}

BOOL StrataRealizeBrush(BRUSHOBJ* bo, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                        ULONG hatch) {
  return RealizeStrataBrush(bo, target, pattern, mask, xlate, hatch) ? TRUE : FALSE;
}

// Answers 0, leaving the colour to the engine, for colour jobs or when no matrix is loaded.
// Otherwise it writes one matrix-sized cell, setting a bit where the luminance is below the
// threshold, so darker colours set more bits. The caller's buffer must hold stride times height
// bytes.
ULONG StrataDitherColor(StrataPdev* p, ULONG mode, ULONG rgb, ULONG* out) {
  if (!ValidPdev(p) || p->devmode.pub.dmColor.get() == 2 || DmGet16(p->devmode, dmo::reversedFeed) == 0 || !out ||
      !p->thresholdMatrix)
    return 0;
  const DWORD y = (77 * (rgb & 0xFF) + 151 * ((rgb >> 8) & 0xFF) + 28 * ((rgb >> 16) & 0xFF)) >> 8;
  const LONG w = p->thresholdWidth, h = p->thresholdHeight;
  const size_t stride = mode == 2 ? static_cast<size_t>((w + 31) >> 5) * 4 : static_cast<size_t>((24 * w + 31) >> 5) * 4;
  BYTE* bytes = reinterpret_cast<BYTE*>(out);
  std::memset(bytes, 0, stride * h);
  for (LONG r = 0; r < h; ++r)
    for (LONG c = 0; c < w; ++c)
      if (y < p->thresholdMatrix[r * w + c]) bytes[r * stride + (c >> 3)] |= static_cast<BYTE>(0x80 >> (c & 7));
  return 1;
}
