#pragma once
// Realised brushes of the device-surface model: a copy of the brush's
// pattern and mask, and its colour screened once into per-plane halftone
// tiles that the fill kernels repeat over the page planes. A cache of the
// last 128 screened colours spares the colour module and the screening; the
// mono threshold matrix answers the engine's dither requests.

#include <cstddef>

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

constexpr DWORD kDitherColour = 0x80000000u;  // RB_DITHERCOLOR: a screened solid colour
constexpr DWORD kAllInk = 0x40000000u;        // style bit: every tile all ink

// The record's fixed part; the pattern rows, palette, tiles and mask follow
// it, at the byte offsets it names from the record's start.
struct StrataBrush {
  BRUSHOBJ* brushObject;
  SURFOBJ* target;
  SURFOBJ* patternSurface;
  SURFOBJ* maskSurface;  // the record's own copy
  DWORD styleWord;
  DWORD patternRowBytes;
  LONG patternWidth;
  LONG patternHeight;
  DWORD patternFormat;
  DWORD patternFlags;
  DWORD maskRowBytes;
  DWORD paletteCount;
  DWORD paletteOffset;
  DWORD tileOffsets[8];  // set 0 C, M, Y, K, then set 1
  DWORD maskBitsOffset;
  BYTE inkLevels[8];
  DWORD inkFlags;  // bit 1 C, 2 M, 3 Y, 4 K
  DWORD patternOffset;
  DWORD tileSizes[8];

  BYTE* Bytes() { return reinterpret_cast<BYTE*>(this); }
  BYTE* Tile(int i) { return Bytes() + tileOffsets[i]; }
  BYTE* PatternRows() { return Bytes() + patternOffset; }
  const ULONG* Palette() { return reinterpret_cast<const ULONG*>(Bytes() + paletteOffset); }
};

constexpr int kBrushCacheSize = 128;
struct BrushCacheEntry {
  DWORD key;  // 0xFFFFFFFF while never used
  BYTE* tiles[8];
  BYTE inkLevels[8];
  DWORD tileSizes[8];
  DWORD inkFlags;
};
struct BrushCache {
  LONG count, hits, misses, lookups;
  BrushCacheEntry* order[kBrushCacheSize];  // most recently used first
  BrushCacheEntry entries[kBrushCacheSize];
};

BrushCache* CreateBrushCache();
// Empties the cache (the counters stay); null passes through.
BrushCache* ClearBrushCache(BrushCache* cache);
void FreeBrushCache(BrushCache* cache);
BOOL LookupBrushCache(DWORD key, BrushCache* cache, StrataBrush* brush);
BOOL StoreBrushCache(DWORD key, BrushCache* cache, StrataBrush* brush, const DWORD tileSizes[8]);

// With a BRUSHOBJ: TRUE with the record as its realisation, or FALSE.
// Without one: the record (the PDEV's ownBrush, which it replaces), or null.
void* RealizeStrataBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                         DWORD style);
BOOL StrataRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                        ULONG hatch);
ULONG StrataDitherColor(StrataPdev* pdev, ULONG mode, ULONG rgb, ULONG* out);
// Screened tiles made earlier are stale: the cache is emptied and the own
// solid colour forgotten (new screens, transforms or plane mode).
void ForgetScreenedBrushes(StrataPdev* pdev);
// The brush carries a second pattern set.
bool TwoPatternSets(const StrataPdev* pdev);
// The colour group: a colour job not switched to black-only.
bool ColourGroup(const StrataPdev* pdev);
// Tile geometry of plane i in the device's group: height and row bytes.
void TileGeometry(const StrataPdev* pdev, int plane, DWORD* rows, DWORD* rowBytes);

// The render code's allocations (zeroed), with failures injectable by
// tests: the next `count` allocations after `skip` fail.
void* KernelAlloc(size_t bytes);
void KernelFree(void* block);
void FailKernelAllocations(ULONG skip, ULONG count);
