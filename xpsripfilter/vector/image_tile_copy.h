#pragma once
// Block copies of the tiled image brush's fast path: with the tile layout
// and one scaled, upright image per tile size, each tile piece is copied
// into the target plane with one block copy (or one reversing loop) per row,
// mirrored per tile where the tile mode asks for it. Nothing is written
// outside the destination plane; pixels no tile covers keep their content.

#include <vector>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/vector/image_tile_layout.h"

namespace zeprip {

// Mirror codes of a tile: 0 none, 2 left-right, 3 top-bottom, 4 both.
enum TileMirror : INT { kMirrorNone = 0, kMirrorX = 2, kMirrorY = 3, kMirrorXY = 4 };

// row and column count the tiles of the region from its first (partial)
// tile.
INT TileMirrorCode(const TileLayout& layout, INT row, INT column);

// Strides in pixels. A source stride of 0 is a constant source: every
// destination byte takes the source's first byte.
void CopyTile32(INT rows, INT destinationStride, INT columns, BYTE* destination, const BYTE* source,
                INT sourceStride, INT mirror);
void CopyTile8(INT rows, INT destinationStride, INT columns, BYTE* destination, const BYTE* source,
               INT sourceStride, INT mirror);

// One scaled image per size variant, with its margins. An image one pixel
// high (or wide) where the size is taller (or wider) is a strip, drawn as if
// repeated across that axis.
struct ScaledTileImage {
  const ImageBuffer* image = nullptr;
  ScaledImageSize size;
  // A window (single placements only): the image holds only the scaled
  // image's rectangle from (firstColumn, firstRow); what the placement
  // draws must lie inside it, else nothing is drawn.
  bool window = false;
  long long firstRow = 0, firstColumn = 0;
};

// The one placement of an untiled brush: the image's device box relative to
// the destination's corner.
struct TilePlacement {
  long long x = 0, y = 0;
};

// A destination that holds only rows [first, first + its height) of the
// layout's region, which is regionHeight rows high.
struct TileRows {
  long long first = 0, regionHeight = 0;
};

// The tiled families draw the leading row band, the full rows and the
// trailing row band of the layout into the destination's colour plane (4
// bytes per pixel), one-byte plane, or alpha plane: the whole region, or
// the rows `rows` names. A source without the plane a family reads is
// taken as the constant 255.
void DrawTiledColor(const TileLayout& layout, const std::vector<ScaledTileImage>& images, ImageBuffer* destination,
                    const TileRows* rows = nullptr);
void DrawTiledMono(const TileLayout& layout, const std::vector<ScaledTileImage>& images, ImageBuffer* destination,
                   const TileRows* rows = nullptr);
void DrawTiledAlpha(const TileLayout& layout, const std::vector<ScaledTileImage>& images, ImageBuffer* destination,
                    const TileRows* rows = nullptr);

// The one placement along an axis: the image's first pixel lands at
// at - near; the viewbox part and what the image has beyond a negative far
// margin are drawn, the scaled pixels [source, source + count) at dest.
// False when nothing of the axis is drawn.
bool SingleSpan(long long at, const ScaledSpan& span, long long planeExtent, long long* dest, long long* source,
                long long* count);

// The single families draw the one placed image into the same planes and
// clear the rest of the plane, so its former contents do not matter.
void DrawSingleColor(const TilePlacement& at, const ScaledTileImage& image, ImageBuffer* destination);
void DrawSingleMono(const TilePlacement& at, const ScaledTileImage& image, ImageBuffer* destination);
void DrawSingleAlpha(const TilePlacement& at, const ScaledTileImage& image, ImageBuffer* destination);

}  // namespace zeprip
