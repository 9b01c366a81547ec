#pragma once
// Source bitmaps on vector pages as PCL raster images at the destination:
// palettes by source depth, strips of at most 10000 pixels, the printer
// scaling each strip to its destination size (ESC*t#V/H and start mode 3),
// rows through the adaptive coder. A 1-bpp source of one colour is a
// rectangle fill instead.

#include <functional>

#include "driver/pcl/gdi/pdev.h"

constexpr LONG kImageStripPixels = 10000;
constexpr LONG kImageCopy = 1;     // DrvCopyBits and blits: one source pixel a device pixel
constexpr LONG kImageStretch = 3;  // stretches: the source piece scaled to the destination

// A piece of a blit: where it prints (page pixels) and the source pixels
// it takes (in copies the same size as the destination).
struct ImagePiece {
  RECTL dest;
  POINTL source;
  SIZEL sourceSize;
};

// The pieces of a destination under a clip (trivial: the destination; a
// rectangle: their intersection; complex: each rectangle's), with the
// source pixels each takes; the first FALSE ends the walk.
BOOL ForEachBlitPiece(CLIPOBJ* clip, const RECTL& dest, POINTL source,
                      const std::function<BOOL(const ImagePiece&)>& piece);

// A copy of the source at the destination, piece by clip piece (merged by
// `rop3` unless an engine pass set the merge already).
BOOL VectorBlitSource(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* dest,
                      POINTL* sourcePoint, ULONG rop3);
// A blit of a source with a brush: the brush as the PCL pattern the image
// is merged with.
BOOL VectorBlitSourceBrush(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                           RECTL* dest, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, ROP4 rop4);
// A stretch: the source piece scaled by the printer to the destination
// size already sent (ESC*t#V/H). With `brush` (DrvStretchBltROP) the brush
// is merged as in VectorBlitSourceBrush.
BOOL VectorStretchSource(SURFOBJ* target, SURFOBJ* source, XLATEOBJ* xlate, const ImagePiece& piece, ULONG rop3);
BOOL VectorBlitBrushROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const ImagePiece& piece,
                        BRUSHOBJ* brush, ROP4 rop4);
// One piece as raster images, strip by strip.
BOOL WriteRasterImage(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const ImagePiece& piece,
                      POINTL* maskPoint, LONG mode);

// The image-reduction share: 0 (none) or the percentage of pixels and
// rows kept, and whether pixel `i` of a run is kept at that share.
LONG ReductionShare(LONG destWidth, LONG percent, LONG pieceWidth, LONGLONG piecePixels);
bool ReductionKeeps(LONG share, LONG i);
