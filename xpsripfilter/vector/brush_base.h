#pragma once
// The painting brushes: what a fill, a stroke or an opacity mask is painted
// with. A component asks its brush either for one uniform value or for the
// pixels of a device rectangle; the three helpers below turn any brush into
// an ImageBuffer of a rectangle.
//
// Colour words are device words as the page part manager converts them:
// cyan in bits 0-7, magenta 8-15, yellow 16-23, black 24-31, 0 no ink; the
// mono value of a colour word is its top byte.

#include <ostream>
#include <string>

#include "platform/base/types.h"
#include "xpsripfilter/records/vector_types.h"

struct ImageBuffer;
class XPS_OutputWriter;
namespace wdkw {
class XPSDrvPPM;
}

namespace zeprip {

using ::AffineMatrix;

// A rectangle's pixel size: round(hi) - round(lo), rounding half up.
int BrushPixelSpan(double lo, double hi);

class RIP_Brush {
 public:
  virtual ~RIP_Brush() = default;
  RIP_Brush& operator=(const RIP_Brush&) = delete;

  // Rectangles are two corners in device units.
  virtual ImageBuffer* RenderColorImage(double x0, double y0, double x1, double y1) = 0;
  virtual bool FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) = 0;
  virtual ImageBuffer* RenderMonoImage(double x0, double y0, double x1, double y1) = 0;
  virtual bool FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) = 0;
  virtual ImageBuffer* RenderAlphaImage(double x0, double y0, double x1, double y1) = 0;
  virtual bool FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) = 0;
  // True when one value is painted everywhere; the outputs then hold it.
  virtual bool UniformColor(UINT* color, BYTE* alpha) = 0;
  virtual bool UniformMono(BYTE* grey, BYTE* alpha) = 0;
  virtual bool UniformAlpha(BYTE* alpha) = 0;
  virtual bool IsUniform() = 0;
  virtual bool IsTransformInvertible() { return true; }
  // False: nothing can be painted.
  virtual bool Prepare(const AffineMatrix* device) = 0;
  virtual bool IsOpaqueBlack() const { return false; }
  // A new brush the caller owns, or null.
  virtual RIP_Brush* Clone() const = 0;
  virtual bool HasTransparency() const = 0;
  virtual bool HasBinaryAlpha() const { return false; }
  virtual bool DumpMarkup(double x0, double y0, double x1, double y1, const std::u16string& baseName, int indent,
                          std::ostream& out);
  virtual bool DumpPlaceholder(int ignored, int indent, std::ostream& out);
  virtual UINT ColorAt(double x, double y, BYTE* alpha) = 0;
  // Rows [first, first + the writer's height) of what FillColor or FillMono
  // paints over the same rectangle, into a writer of that many rows: a
  // large fill is then painted a band at a time. False for a brush that
  // paints only whole rectangles (the default).
  virtual bool FillColorRows(double, double, double, double, int, XPS_OutputWriter*) { return false; }
  virtual bool FillMonoRows(double, double, double, double, int, XPS_OutputWriter*) { return false; }
  virtual bool PaintsRowBands() const { return false; }

  double originX = 0.0;
  double originY = 0.0;
  double opacity = 1.0;
  AffineMatrix deviceMatrix = AffineMatrix::Identity();

 protected:
  RIP_Brush() = default;
  RIP_Brush(const RIP_Brush&) = default;
};

// A brush kind whose painting is not built yet: it keeps its attributes and
// paints nothing (uniform, alpha 0), so a page that uses it still prints.
class RIP_UnpaintedBrush : public RIP_Brush {
 public:
  ImageBuffer* RenderColorImage(double, double, double, double) override { return nullptr; }
  bool FillColor(double, double, double, double, XPS_OutputWriter*) override { return false; }
  ImageBuffer* RenderMonoImage(double, double, double, double) override { return nullptr; }
  bool FillMono(double, double, double, double, XPS_OutputWriter*) override { return false; }
  ImageBuffer* RenderAlphaImage(double, double, double, double) override { return nullptr; }
  bool FillAlpha(double, double, double, double, XPS_OutputWriter*) override { return false; }
  bool UniformColor(UINT* color, BYTE* alpha) override { return *color = 0, *alpha = 0, true; }
  bool UniformMono(BYTE* grey, BYTE* alpha) override { return *grey = 0, *alpha = 0, true; }
  bool UniformAlpha(BYTE* alpha) override { return *alpha = 0, true; }
  bool IsUniform() override { return true; }
  bool Prepare(const AffineMatrix*) override { return true; }
  bool HasTransparency() const override { return true; }
  UINT ColorAt(double, double, BYTE* alpha) override { return *alpha = 0, 0u; }

 protected:
  RIP_UnpaintedBrush() = default;
  RIP_UnpaintedBrush(const RIP_UnpaintedBrush&) = default;
};

// Null when the brush cannot be prepared or filled. A zero width or height
// still gives one pixel.
ImageBuffer* RenderBrushImageColor(RIP_Brush* brush, double x0, double y0, double x1, double y1);
ImageBuffer* RenderBrushImageMono(RIP_Brush* brush, double x0, double y0, double x1, double y1);
ImageBuffer* RenderBrushImageAlpha(RIP_Brush* brush, double x0, double y0, double x1, double y1);

// A brush whose mono or colour image over a rectangle can be had a band of
// rows at a time: it prepares, is not uniform and paints row bands.
bool BrushPaintsRowBands(RIP_Brush* brush, bool mono);
// Rows [first, first + count) of the image RenderBrushImageMono or Color
// gives for the rectangle (the same pixels and alpha kind), for a brush
// that paints row bands; null when it does not (a uniform brush neither:
// its image is one pixel), when the brush refuses the band or memory is
// short.
ImageBuffer* RenderBrushRows(RIP_Brush* brush, bool mono, double x0, double y0, double x1, double y1, int first,
                             int count);

}  // namespace zeprip
