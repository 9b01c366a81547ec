#pragma once
// The tile brushes' common attributes (viewbox, viewport, tile mode,
// transform) and the image brush over an image of the page's image cache.
//
// RIP_ImageBrushSP is what an ImageBrush element hands to the renderer. It
// keeps the element's attributes, owns one RIP_ImageBrush that paints pixel
// by pixel, and takes a fast path of its own when the brush transform under
// the device matrix is a pure scale, mirror or quarter-turn: the image is
// resampled once to the device size of a tile and the tiles are copied as
// blocks.

#include <memory>
#include <string>
#include <vector>

#include "xpsripfilter/records/xps_matrix.h"
#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/image/prepared_image_cache.h"
#include "xpsripfilter/pdl/image_sample_mapping.h"

class XPS_ImageReaderInDrv;
class XPS_OutputWriterInDrv;

namespace zeprip {

struct ScaledImageSize;
struct TilePlacement;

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

// The image of an image brush, registered with the page's image cache as
// the markup is parsed, so that the part is fetched ahead of the rendering.
// The brush that holds it releases the registration.
struct ImageSourceRef {
  std::u16string image_uri, profile_uri;
  int cache_index = -1;
  wdkw::XPSDrvPPM* manager = nullptr;  // not owned
};

// A reader of the source's image from the page's image cache; null when the
// image cannot be decoded.
std::unique_ptr<XPS_ImageReaderInDrv> LoadImageSource(const ImageSourceRef& source);

// The integer device rectangle of a fill: corners rounded half up (negative
// values only truncated), width and height as differences of rounded edges.
struct DeviceRect {
  INT x0 = 0, y0 = 0;
  UINT width = 0, height = 0;
};

// Rounds half up as the device rectangles do; the result is held within
// the 32-bit range.
INT RoundDevice(double v);
DeviceRect RoundDeviceRect(double x0, double y0, double x1, double y1);

// Per-pixel image brush: maps every device pixel back into brush space and
// samples the image there.
class RIP_ImageBrush final : public RIP_Brush {
 public:
  RIP_ImageBrush();
  ~RIP_ImageBrush() override;
  RIP_ImageBrush& operator=(const RIP_ImageBrush&) = delete;

  ImageBuffer* RenderColorImage(double x0, double y0, double x1, double y1) override;
  bool FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  ImageBuffer* RenderMonoImage(double, double, double, double) override { return nullptr; }
  bool FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  ImageBuffer* RenderAlphaImage(double, double, double, double) override { return nullptr; }
  bool FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  bool UniformColor(UINT* color, BYTE* alpha) override;
  bool UniformMono(BYTE* value, BYTE* alpha) override;
  bool UniformAlpha(BYTE* alpha) override;
  bool IsUniform() override;
  bool IsTransformInvertible() override;
  // False for a negative image resolution, and for an image that cannot be
  // decoded: such a brush paints nothing.
  bool Prepare(const AffineMatrix* device) override;
  RIP_Brush* Clone() const override;
  bool HasTransparency() const override;
  bool HasBinaryAlpha() const override;
  bool DumpMarkup(double x0, double y0, double x1, double y1, const std::u16string& baseName, int indent,
                  std::ostream& out) override;
  UINT ColorAt(double x, double y, BYTE* alpha) override;

  bool IsEmpty();
  void SetDeviceRect(double x0, double y0, double x1, double y1);

  // The source is loaded on first use; a reader given directly is used as
  // it is.
  void SetSource(std::unique_ptr<ImageSourceRef> source);
  void SetReader(std::unique_ptr<XPS_ImageReaderInDrv> reader);
  // Loads the image when it is not loaded; null when there is none.
  XPS_ImageReaderInDrv* Reader() const;

  struct Box {
    double x = 0, y = 0, width = 0, height = 0;
  };

  AffineMatrix transform = AffineMatrix::Identity();
  // Device point to brush units from the viewbox origin.
  AffineMatrix inverseDevice = AffineMatrix::Identity();
  Box viewbox;
  Box viewboxPixels;
  Box viewport;
  double viewportOriginX = 0, viewportOriginY = 0;
  // Vw M11, Vw M21, Vh M12, Vh M22 of the combined matrix.
  double viewportExtent[4] = {0, 0, 0, 0};
  UINT tileMode = kImageTileNone;
  double resolutionX = 96, resolutionY = 96;
  double imageScaleX = 1, imageScaleY = 1;
  bool viewboxOutsideImage = true;
  DeviceRect lastRect;

 private:
  friend class RIP_ImageBrushSP;
  RIP_ImageBrush(const RIP_ImageBrush& other);

  enum class UniformCase { kNone, kClear, kPixel, kAverage };
  // Which uniform answer the brush gives; kPixel with the pixel's index.
  UniformCase Uniformity(UINT* index);
  ImageSampleFrame Frame() const;
  double ExtentX() const;
  double ExtentY() const;
  bool ViewboxWithinOnePixel() const;
  template <class Sample, class Append>
  void FillPixels(double x0, double y0, double x1, double y1, Sample sample, Append append);

  std::unique_ptr<ImageSourceRef> source_;
  // Loaded on first use, also from the const queries.
  mutable std::unique_ptr<XPS_ImageReaderInDrv> reader_;
  mutable bool loaded_ = false;
};

class RIP_ImageBrushSP final : public RIP_TileBrush {
 public:
  RIP_ImageBrushSP();
  ~RIP_ImageBrushSP() override;

  ImageBuffer* RenderColorImage(double x0, double y0, double x1, double y1) override;
  bool FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  ImageBuffer* RenderMonoImage(double x0, double y0, double x1, double y1) override;
  bool FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  ImageBuffer* RenderAlphaImage(double x0, double y0, double x1, double y1) override;
  bool FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) override;
  // Bands of rows for a uniform image, tiles or a placement of the scaled
  // image and a general placement; false for the per-pixel road (its whole
  // image is painted).
  bool FillColorRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) override;
  bool FillMonoRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) override;
  bool PaintsRowBands() const override { return true; }
  bool UniformColor(UINT* color, BYTE* alpha) override;
  bool UniformMono(BYTE* value, BYTE* alpha) override;
  bool UniformAlpha(BYTE* alpha) override;
  bool IsUniform() override;
  bool IsTransformInvertible() override;
  bool Prepare(const AffineMatrix* device) override;
  bool IsOpaqueBlack() const override { return false; }
  RIP_Brush* Clone() const override;
  bool HasTransparency() const override;
  bool HasBinaryAlpha() const override;
  bool DumpMarkup(double x0, double y0, double x1, double y1, const std::u16string& baseName, int indent,
                  std::ostream& out) override;
  UINT ColorAt(double x, double y, BYTE* alpha) override;

  // The element's image source; moved into the inner brush on its first
  // use, which may come from a const query.
  mutable std::unique_ptr<ImageSourceRef> image;
  // 1 binary alpha, 2 transparency, 3 ask the inner brush.
  INT coverageKind = 3;

  // The inner brush with the element's attributes and this brush's opacity,
  // origin and device matrix brought in.
  RIP_ImageBrush& Inner() const;

 private:
  enum class Plane { kColor, kMono, kAlpha };
  RIP_ImageBrushSP(const RIP_ImageBrushSP& other);
  bool Fill(Plane plane, double x0, double y0, double x1, double y1, XPS_OutputWriter* writer);
  bool FillRows(Plane plane, double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer);
  bool FillUniformImage(Plane plane, ImageBuffer* target);
  // A `first` of 0 or more: the target holds rows [first, first + its
  // height) of the rectangle.
  bool FillTiled(Plane plane, ImageBuffer* target, int first = -1);
  bool FillTransformed(Plane plane, ImageBuffer* target, int first = -1);
  // One placement of the image enlarged to `size` into the target (the
  // whole rectangle, or its rows from a `first` of 0 or more), from the
  // scaled pixels it shows alone; false (nothing drawn) where the image is
  // not enlarged whole or those pixels cannot be made.
  bool DrawEnlargedWindow(Plane plane, XPS_ImageReaderInDrv& reader, int orientation, UINT tileMode,
                          const ScaledImageSize& size, TilePlacement placement, int first, ImageBuffer* target) const;
  bool ScaleImages(XPS_ImageReaderInDrv& reader, int orientation, UINT tileMode,
                   const std::vector<ScaledImageSize>& sizes,
                   std::vector<std::unique_ptr<XPS_ImageReaderInDrv>>* scaled) const;

  PreparedImageKey PreparedKey(const XPS_ImageReaderInDrv& reader, const ScaledImageSize& size, INT edgeMode,
                               int orientation, INT road) const;
  // The digest of the image last keyed, and which image (and pixels) it was.
  mutable ImageDigest digest_;
  mutable const ImageBuffer* digestOf_ = nullptr;
  mutable const BYTE* digestData_ = nullptr;

  // The scaled images of a fill painted in bands, made for its first band
  // and kept until its last; what they were made from is the key.
  struct BandImages;
  std::unique_ptr<BandImages> bandImages_;

  mutable RIP_ImageBrush inner_;
};

}  // namespace zeprip
