#pragma once
// Source bitmaps, masks and freshly converted planes turned into the page
// planes' orientation (they lie along the paper feed), sources read as 24-bit
// colour, and the turned, enlarged and origin-aligned copies of pattern
// brushes. Buffers made here belong to the caller; a routine that may hand
// back the PDEV's scratch buffer or a surface's own rows says so.

#include "driver/strata/gdi/brushes.h"
#include "driver/strata/gdi/pdev.h"
#include "driver/strata/gdi/render.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

// ((w * bits + 31) / 32) * 4, clamped to 32 bits.
DWORD PackedPitch(LONG width, DWORD bitsPerPixel);
DWORD FormatBits(DWORD format);  // 1, 4, 8, 16, 24, 32; 0 for anything else

// The rectangle of `source` turned with the page into a packed buffer (the
// PDEV's scratch buffer when it is large enough, else a new KernelAlloc
// block); its pitch in `pitch`. Null without a turn, for another format or
// when no block can be had.
BYTE* RotateSourceRect(StrataPdev* pdev, const SURFOBJ* source, const RECTL& rect, DWORD* pitch);
BYTE* RotateSourceRectAs(StrataPdev* pdev, const SURFOBJ* source, const RECTL& rect, PageTurn turn, DWORD* pitch);

// A surface of the routines' own (a SURFOBJ record and its pixel block,
// both KernelAlloc'd; see FreeOwnSurface).
SURFOBJ* TileSurface(const SURFOBJ* source, const SIZEL* repeats);
SURFOBJ* PreparePatternSurface(StrataPdev* pdev, StrataBrush* brush, const POINTL* origin);
SURFOBJ* PreparePatternMask(StrataPdev* pdev, StrataBrush* brush, const POINTL* origin);
// Frees the record and its pixels unless they are `keep` (the brush's own).
void FreeOwnSurface(SURFOBJ* surface, const void* keep);

// Two-bit planes turned with the page; the input block is freed when a new
// one is made. Null when it cannot be, with the input kept.
BYTE* RotatePlanes2(StrataPdev* pdev, BYTE* block, LONG width, LONG height, const RECTL& mapped, LONG planes);

// size.cx x size.cy pixels of `source` from `point`, as 24-bit rows
// ((3w + 3) & ~3 bytes apart), each value through the translation.
void SourceTo24(const SURFOBJ* source, BYTE* out, XLATEOBJ* xlate, POINTL point, DWORD bitsPerPixel, SIZEL size);
// `planes` one-bit planes of w x h ((w + 7) >> 3 bytes a row, back to back)
// turned for the page and the mapped piece: a new block with the old one
// freed, the old block without a turn, or null (old kept) without memory.
// The turned planes' geometry goes to `outW`, `outH`, `outPitch`.
BYTE* TurnPlanes(StrataPdev* pdev, BYTE* block, LONG w, LONG h, const RECTL& rect, LONG planes, LONG* outW,
                 LONG* outH, DWORD* outPitch);
// Mask rows such that plane pixel (rect.left + x, rect.top + y) uses bit
// (origin.x + x, origin.y + y): the mask's own rows (pitch may be negative)
// or a new buffer the caller frees (KernelFree). Null without memory. The
// row count readable from the result goes to `rows`.
BYTE* FetchMask(StrataPdev* pdev, const SURFOBJ* mask, LONG* pitch, POINTL* origin, const RECTL& rect, LONG* rows);
// The same with every mask bit doubled; always a new buffer.
BYTE* FetchMaskTwoBit(StrataPdev* pdev, const SURFOBJ* mask, LONG* pitch, POINTL* origin, const RECTL& rect,
                      LONG* rows);
BOOL IsBlackWhiteSource(const SURFOBJ* source, XLATEOBJ* xlate);
// One pixel's raw value.
ULONG SourcePixel(const SURFOBJ* source, LONG x, LONG y, DWORD bitsPerPixel);
