#pragma once
// The image pattern of the pattern-tile family: an image read through an
// image reader, its viewbox stretched onto the viewport that one tile
// occupies, tiled by the tile mode and placed by the brush matrix. Sampling
// goes through the image brushes' shared sample mappers.

#include "xpsripfilter/pdl/emb_brush.h"
#include "xpsripfilter/pdl/image_sample_mapping.h"

namespace zeprip_emb {

class RIP_ImageBrush : public RIP_Brush {
 public:
  void FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  void FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  void FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  bool UniformColor(UINT* color, BYTE* alpha) override;
  bool UniformMono(BYTE* ink, BYTE* alpha) override;
  bool UniformAlpha(BYTE* alpha) override;
  bool IsUniform() override;
  bool IsTransformInvertible() override { return BrushMatrixInvertible(); }
  // Needs the image source for its resolutions; always succeeds.
  bool Prepare(const AffineMatrix& device) override;
  XPS_ImageReader* ImageSource() const override { return imageSource; }
  void SetImageSource(XPS_ImageReader* source) override { imageSource = source; }

  bool IsSingleImagePixel() const;
  bool IsTinyTile() const;

  // Tile pixels to viewbox coordinates relative to the viewbox origin.
  AffineMatrix inverse = AffineMatrix::Identity();
  // Viewbox (image units of 1/96 inch), its image pixels, the scales and the
  // tile mode, as the sample mappers read them; extentX and extentY are the
  // device lengths of the viewport's width and height sides.
  zeprip::ImageSampleFrame frame;
  double viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
  // The viewport in device pixels: its origin and its two side vectors.
  VectorPoint deviceOrigin = {0, 0}, widthSide = {0, 0}, heightSide = {0, 0};
  XPS_ImageReader* imageSource = nullptr;  // not owned

 private:
  bool Degenerate() const;
  template <int Form>
  bool Uniform(UINT* value, BYTE* alpha);
  template <int Form>
  void Kernel(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer);
};

}  // namespace zeprip_emb
