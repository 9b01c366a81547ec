#pragma once
// The tile brushes' common attributes (viewbox, viewport, tile mode,
// transform) and the image brush over an image of the page's image cache.

#include <memory>
#include <string>

#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/vector/brush_base.h"

namespace zeprip {

enum TileMode : int { kTileNone = 0, kTileTile = 1, kTileFlipX = 2, kTileFlipY = 3, kTileFlipXY = 4 };

// A position and a size; the size is written only when both values are at
// least 0.
struct BrushBox {
  zepxps::XpsPoint position, size;
};

class RIP_TileBrush : public RIP_UnpaintedBrush {
 public:
  BrushBox viewbox, viewport;
  int tile_mode = kTileNone;
  zepxps::AffineMatrix brush_transform;

 protected:
  RIP_TileBrush() = default;
  RIP_TileBrush(const RIP_TileBrush&) = default;
};

// The image of an image brush, read through the page's image cache.
struct ImageSourceRef {
  std::u16string image_uri, profile_uri;
  int cache_index = -1;
  wdkw::XPSDrvPPM* manager = nullptr;  // not owned
};

class RIP_ImageBrushSP final : public RIP_TileBrush {
 public:
  RIP_ImageBrushSP() = default;
  RIP_Brush* Clone() const override;
  std::unique_ptr<ImageSourceRef> image;
};

}  // namespace zeprip
