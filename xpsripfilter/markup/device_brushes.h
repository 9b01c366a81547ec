#pragma once
// The device brushes that the brush elements create and fill: what painting
// a fill, stroke or mask needs to know of a brush. This is the least of the
// brush family that the element tree relies on (values, clone, the
// transparency and opaque-black queries); painting belongs to the vector
// renderer, which takes these classes over with the same fields.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xpsripfilter/markup/element_base.h"

namespace zeprip {

using zepxps::AffineMatrix;
using zepxps::ColorRef;
using zepxps::XpsPoint;

class RIP_Brush {
 public:
  virtual ~RIP_Brush() = default;
  RIP_Brush& operator=(const RIP_Brush&) = delete;
  // Null when memory is short.
  virtual std::unique_ptr<RIP_Brush> Clone() const = 0;
  virtual bool Dump(std::u16string_view, int, std::u16string*) const { return true; }
  // True when painting can leave anything not fully opaque.
  virtual bool HasTransparency() const { return true; }
  virtual bool IsOpaquePureBlack() const { return false; }
  void SetDeviceTransform(const AffineMatrix& m) { device_transform = m; }

  double opacity = 1.0;
  AffineMatrix brush_transform;
  AffineMatrix device_transform;

 protected:
  RIP_Brush() = default;
  RIP_Brush(const RIP_Brush&) = default;
};

class RIP_SolidColorBrush final : public RIP_Brush {
 public:
  std::unique_ptr<RIP_Brush> Clone() const override;
  bool HasTransparency() const override { return !(color.alpha == 0xFF && opacity == 1.0); }
  bool IsOpaquePureBlack() const override;

  ColorRef color;
  wdkw::XPSDrvPPM* manager = nullptr;  // not owned
};

// The stops of one gradient, in document order.
class GradientStopTable {
 public:
  struct Stop {
    ColorRef color;
    double offset = 0;
  };
  std::vector<Stop> stops;
  int spread_method = 0;
  int interpolation_mode = 0;
  bool built = false;
  bool has_transparency = false;
  wdkw::XPSDrvPPM* manager = nullptr;  // not owned
};

enum SpreadMethod : int { kSpreadPad = 0, kSpreadReflect = 1, kSpreadRepeat = 2 };
enum TileMode : int { kTileNone = 0, kTileTile = 1, kTileFlipX = 2, kTileFlipY = 3, kTileFlipXY = 4 };

class RIP_GradientBrush : public RIP_Brush {
 public:
  bool HasTransparency() const override {
    return opacity != 1.0 || !stops || stops->has_transparency;
  }

  int spread_method = kSpreadPad;
  int interpolation_mode = 0;
  std::unique_ptr<GradientStopTable> stops;

 protected:
  RIP_GradientBrush() = default;
  RIP_GradientBrush(const RIP_GradientBrush& o);
};

class RIP_LinearGradientBrush final : public RIP_GradientBrush {
 public:
  std::unique_ptr<RIP_Brush> Clone() const override;
  XpsPoint start_point, end_point;
};

class RIP_RadialGradientBrush final : public RIP_GradientBrush {
 public:
  std::unique_ptr<RIP_Brush> Clone() const override;
  XpsPoint center, gradient_origin;
  double radius_x = 0, radius_y = 0;
};

// A position and a size; the size is written only when both values are at
// least 0.
struct BrushBox {
  XpsPoint position, size;
};

class RIP_TileBrush : public RIP_Brush {
 public:
  BrushBox viewbox, viewport;
  int tile_mode = kTileNone;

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
  std::unique_ptr<RIP_Brush> Clone() const override;
  std::unique_ptr<ImageSourceRef> image;
};

class RIP_VisualBrush final : public RIP_TileBrush {
 public:
  RIP_VisualBrush() = default;
  ~RIP_VisualBrush() override;
  std::unique_ptr<RIP_Brush> Clone() const override;
  // The scale of viewport to viewbox under the matrix, kept for the visual
  // tree's effective transform.
  void Prepare(const AffineMatrix& matrix);

  std::unique_ptr<zepxps::XPS_PageElement> visual;
  double scale_x = 1, scale_y = 1;
};

// One glyph as a bitmap at device resolution: a row width A in pixels, a
// height, a fourth value C (the drawn width is C + 1 when C differs from A,
// else A) and the device position.
struct GlyphImageRecord {
  std::vector<uint8_t> bits;
  uint32_t row_width = 0;
  uint32_t height = 0;
  uint32_t c = 0;
  double x = 0, y = 0;
};

// Paints one glyph image through an inner brush.
class RIP_GlyphsBrush final : public RIP_Brush {
 public:
  std::unique_ptr<RIP_Brush> Clone() const override;
  bool HasTransparency() const override { return true; }

  GlyphImageRecord glyph;
  std::unique_ptr<RIP_Brush> inner;
};

}  // namespace zeprip
