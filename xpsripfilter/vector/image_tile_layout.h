#pragma once
// The integer geometry of the tiled image brush's fast path: the orientation
// class of a brush matrix, the device placement of the viewport, the layout
// of whole-pixel tiles over a device rectangle, and the sizes to which the
// image is scaled so that its viewbox becomes exactly one tile.

#include <vector>

#include "platform/base/types.h"
#include "xpsripfilter/records/vector_types.h"

namespace zeprip {

// 0-3 axis scales (1 x mirrored, 2 y mirrored, 3 both), 4-7 the
// quarter-turn forms (x and y exchanged, then mirrored as 0-3), 8 anything
// else. The comparisons with zero are exact.
int OrientationClass(const AffineMatrix& m);
inline bool IsQuarterTurnClass(int c) { return c >= 4 && c <= 7; }
inline bool MirrorsX(int c) { return c == 1 || c == 3 || c == 5 || c == 7; }
inline bool MirrorsY(int c) { return c == 2 || c == 3 || c == 6 || c == 7; }

struct TileRect {
  INT x0 = 0, y0 = 0, width = 0, height = 0;
};

// The working record of one fast-path fill, oriented so that tiles are
// copied upright from a re-oriented image.
struct TileGeometry {
  UINT imageWidth = 0, imageHeight = 0;
  TileRect device;
  TileRect region;
  double viewboxX = 0, viewboxY = 0, viewboxWidth = 0, viewboxHeight = 0;  // image pixels
  double viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;  // device
  UINT tileMode = 0;
};

// Fills the oriented geometry: the viewport's device box under m, the
// viewbox in image pixels (viewbox times resolution / 96), the tile mode
// with FlipX and FlipY exchanged for the quarter-turn classes.
void OrientTileGeometry(int orientationClass, const AffineMatrix& m, double vbX, double vbY, double vbW, double vbH,
                        double vpX, double vpY, double vpW, double vpH, double dpiX, double dpiY, UINT imageWidth,
                        UINT imageHeight, UINT tileMode, const TileRect& device, TileGeometry* g);

// The tiles along one axis of the region.
struct TileAxis {
  INT lead = 0;    // width of the partial tile at the start; 0 when none
  INT trail = 0;   // width at the end; negative when the region lies in one tile
  INT parity = 0;  // 1: the first tile has an odd distance from the viewport's own
  std::vector<INT> tiles;  // full tiles, in order
};

// False when the whole-pixel sizes cannot be made to add up to the extent.
bool LayoutTileAxis(INT start, INT extent, double origin, double size, TileAxis* axis);

struct TileSize {
  INT width = 0, height = 0;
};

struct TileLayout {
  TileAxis columns, rows;
  UINT tileMode = 0;
  std::vector<TileSize> variants;     // one to four distinct full-tile sizes
  std::vector<INT> columnVariant;     // per full column: 0 narrower, 1 wider
  std::vector<INT> rowVariant;        // per full row: 0 lower, else 1 or 2
};

bool LayoutTiles(const TileGeometry& g, TileLayout* layout);

// One axis of a scaled image: its size and the parts outside the viewbox,
// negative where the viewbox reaches beyond the image. size - near - far is
// the tile span.
struct ScaledSpan {
  INT size = 0, nearMargin = 0, farMargin = 0;
};

// tile: the tile's span in device pixels; image: the image's size; nearGap
// and farGap: the viewbox's distances from the two image edges.
bool ScaledImageSpan(INT tile, double image, double nearGap, double farGap, ScaledSpan* span);

struct ScaledImageSize {
  ScaledSpan x, y;
};

}  // namespace zeprip
