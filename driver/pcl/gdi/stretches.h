#pragma once
// The stretch entries: a source that keeps or grows its size (or any 1-bpp
// source) on a vector page is a raster image the printer scales to the
// destination; everything else goes to the engine's stretch (colour on
// colour), in tiles of at most `Division` pixels.

#include "driver/pcl/gdi/pdev.h"

BOOL PclStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect, POINTL* maskPoint,
                   ULONG mode);
BOOL PclStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                      COLORADJUSTMENT* adjust, POINTL* halftoneOrigin, RECTL* dest, RECTL* sourceRect,
                      POINTL* maskPoint, ULONG mode, BRUSHOBJ* brush, DWORD rop4);

// The engine's stretch in tiles: each tile cut along the larger of the two
// rectangles in each direction, the other's edges by proportion (flips
// kept). A failing tile ends its row.
BOOL StretchInTiles(PclPdev* pdev, SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                    const RECTL& dest, const RECTL& sourceRect, POINTL* maskPoint, BRUSHOBJ* brush, DWORD rop4,
                    bool withRop);
