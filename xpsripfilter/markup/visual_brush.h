#pragma once
// The visual brush: a piece of page content (its visual) rendered once per
// fill into a tile image at a resolution chosen from the device scale, then
// painted over the fill rectangle with the brush's tile mode.

#include <memory>

#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/markup/element_base.h"
#include "xpsripfilter/vector/image_brushes.h"

namespace zeprip {

class RIP_VisualBrush final : public RIP_Brush {
 public:
  RIP_VisualBrush();
  ~RIP_VisualBrush() override;

  ImageBuffer* RenderColorImage(double x0, double y0, double x1, double y1) override;
  bool FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  ImageBuffer* RenderMonoImage(double, double, double, double) override { return nullptr; }
  bool FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  ImageBuffer* RenderAlphaImage(double, double, double, double) override { return nullptr; }
  bool FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  // Bands of rows where the tile's painter gives them: the tile is rendered
  // for the first band and kept until the last.
  bool FillColorRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) override;
  bool FillMonoRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) override;
  bool PaintsRowBands() const override { return true; }
  bool UniformColor(UINT* color, BYTE* alpha) override;
  bool UniformMono(BYTE* grey, BYTE* alpha) override;
  bool UniformAlpha(BYTE* alpha) override;
  bool IsUniform() override { return false; }
  bool IsOpaqueBlack() const override { return false; }
  bool IsTransformInvertible() override;
  bool Prepare(const AffineMatrix* device) override;
  RIP_Brush* Clone() const override;
  bool HasTransparency() const override;
  bool HasBinaryAlpha() const override { return true; }
  UINT ColorAt(double x, double y, BYTE* alpha) override;

  // Renders the visual into the tile (mono: one grey byte per pixel, else
  // colour words); false when the visual cannot be rendered or rasterized.
  bool RenderTile(bool mono);
  const ImageBuffer* Tile() const { return tile_.get(); }

  // Set by Prepare: tile pixels per viewbox unit.
  double tileScaleX = 1, tileScaleY = 1;
  AffineMatrix brush_transform = AffineMatrix::Identity();
  AffineMatrix deviceToTile = AffineMatrix::Identity();
  // As the markup gives them; the tile's own box is kept apart, so that a
  // second fill renders the same tile again.
  BrushBox viewbox, viewport;
  int tile_mode = kTileNone;
  std::unique_ptr<zepxps::XPS_PageElement> visual;
  uint8_t tileTransparent = 1;
  uint8_t tileDecided = 0;

 private:
  struct TileDeleter {
    void operator()(ImageBuffer* image) const;
  };
  enum class Channel { kColor, kMono, kAlpha };

  // The image brush that paints the rendered tile; null when the tile
  // cannot be had.
  std::unique_ptr<RIP_ImageBrushSP> MakePainter(bool mono);
  bool TileFill(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer, Channel channel);
  bool FillRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer, Channel channel);
  // `rows` of the rectangle's pixels (-1 all) from the image's first row.
  static void AppendImage(const ImageBuffer& image, double x0, double y0, double x1, double y1,
                          XPS_OutputWriter* writer, Channel channel, long long rows = -1);
  static void AppendColourRows(const ImageBuffer& image, long long width, long long height,
                               XPS_OutputWriterInDrv* writer);
  // The tile pixel under a device point, wrapped by the tile mode; false
  // where the brush paints nothing.
  bool TilePixel(double x, double y, INT* column, INT* row) const;
  bool Paints() const;

  AffineMatrix brushToDevice_ = AffineMatrix::Identity();  // set by Prepare
  std::unique_ptr<ImageBuffer, TileDeleter> tile_;
  // The painter of a fill painted in bands, from its first band to its last.
  std::unique_ptr<RIP_ImageBrushSP> bandPainter_;
  bool bandPainterMono_ = false;
  double tileWidth_ = 0, tileHeight_ = 0;  // tile pixels
};

}  // namespace zeprip
