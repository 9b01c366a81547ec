// From a brush point to a pixel of the decoded image, for both image brush
// families: the tile-mode wraps, the sample mappers of the writer fills, the
// image-pixel mapper of a rectangle's colour image, and the strip averages
// that stand in for one pixel when a tile is thinner than a device pixel.
//
// A brush point (u, v) is in brush units measured from the viewbox origin, so
// the viewport's own tile spans 0 <= u < viewbox width, 0 <= v < viewbox
// height. A mapper answers an image column and row holding whole numbers, or
// (-1, -1): the device pixel is painted transparent.
#pragma once

#include "platform/base/types.h"

class XPS_ImageReader;

namespace zeprip {

// Tile modes of the image and visual brushes.
enum ImageTileMode : UINT {
  kImageTileNone = 0,
  kImageTileTile = 1,
  kImageTileFlipX = 2,
  kImageTileFlipY = 3,
  kImageTileFlipXY = 4,
};

// What the mappers read of an image brush once it is prepared.
struct ImageSampleFrame {
  double viewboxX = 0, viewboxY = 0, viewboxWidth = 0, viewboxHeight = 0;  // brush units
  double viewboxPixelX = 0, viewboxPixelY = 0, viewboxPixelWidth = 0, viewboxPixelHeight = 0;
  double scaleX = 1, scaleY = 1;                 // image resolution / 96
  double resolutionX = 96, resolutionY = 96;     // working resolution
  UINT tileMode = kImageTileNone;
  // Device lengths of the viewport's two edges.
  double extentX = 0, extentY = 0;
};

struct ImagePixel {
  double column;
  double row;

  bool Rejected() const { return column == -1.0 && row == -1.0; }
};

inline constexpr ImagePixel kNoImagePixel = {-1.0, -1.0};

// x wrapped into [0, period).
double TileWrap(double x, double period);
// x mirrored into [0, period] about 0 and every multiple of the period.
double FlipWrap(double x, double period);

using SampleMapper = ImagePixel (*)(const ImageSampleFrame& frame, double u, double v, double imageWidth,
                                    double imageHeight);

// Chosen once per fill: the thin-tile mapper when either extent is at most
// one device pixel, else the mapper of the tile mode.
SampleMapper SelectSampleMapper(UINT tileMode, double extentX, double extentY);

ImagePixel MapSampleNone(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight);
ImagePixel MapSampleTile(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight);
ImagePixel MapSampleFlipX(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight);
ImagePixel MapSampleFlipY(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight);
ImagePixel MapSampleFlipXY(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight);
// Only the coordinate across the strip is meaningful: the caller averages the
// strip along the thin direction.
ImagePixel MapSampleThinTile(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight);
// The last step of the five tile-mode mappers, for an already wrapped point.
ImagePixel ViewboxToImagePixel(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight);

// For the colour image of a rectangle: u, v in image pixels from the viewbox
// pixel origin.
ImagePixel MapImagePoint(const ImageSampleFrame& f, double u, double v, double imageWidth, double imageHeight);

// Means over the image pixels of [start, end) clamped to the image; the part
// of the strip outside the image counts as transparent. A reader without an
// image gives 0 and alpha 0.
void AverageImageColor(XPS_ImageReader* reader, double startX, double startY, double endX, double endY, UINT* color,
                       BYTE* alpha);
void AverageImageMono(XPS_ImageReader* reader, double startX, double startY, double endX, double endY, BYTE* value,
                      BYTE* alpha);
void AverageImageAlpha(XPS_ImageReader* reader, double startX, double startY, double endX, double endY, BYTE* alpha);

}  // namespace zeprip
