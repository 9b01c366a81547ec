#pragma once
// The pattern-tile brushes of the display-list engine: gradients and images
// that the pattern creator paints over the pixel rectangles of a pattern tile,
// one pixel at a time into an output writer, in colour, mono (one ink byte per
// pixel) or alpha only. A leaner sibling of the page brushes: no image
// buffers, no clones, no dumps.
//
// Colour words of this family hold C in bits 24-31, M 16-23, Y 8-15 and K
// 0-7 (the page raster's word); the mono ink of a word is its K byte.

#include "platform/base/types.h"
#include "xpsripfilter/records/vector_types.h"

class XPS_OutputWriter;
class XPS_ImageReader;

namespace zeprip_emb {

using ::AffineMatrix;

// What a kernel writes per pixel: a colour word, a mono ink, or alpha only.
enum EmbForm : INT { kEmbFormColor = 0, kEmbFormMono = 1, kEmbFormAlpha = 4, kEmbFormNone = 5 };

// Round half up in magnitude: trunc(v), plus 1 when v - trunc(v) >= 0.5.
double EmbRound(double v);
// inner applied first, then outer.
AffineMatrix EmbFollowedBy(const AffineMatrix& inner, const AffineMatrix& outer);
inline double EmbDeterminant(const AffineMatrix& m) { return m.m11 * m.m22 - m.m12 * m.m21; }

class RIP_Brush {
 public:
  RIP_Brush() = default;
  virtual ~RIP_Brush() = default;
  RIP_Brush(const RIP_Brush&) = delete;
  RIP_Brush& operator=(const RIP_Brush&) = delete;

  // Writes the rectangle's pixels row by row, top row first.
  virtual void FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) = 0;
  virtual void FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) = 0;
  virtual void FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) = 0;
  // True when one value is painted everywhere; the alpha is reported without
  // the opacity.
  virtual bool UniformColor(UINT* color, BYTE* alpha) = 0;
  virtual bool UniformMono(BYTE* ink, BYTE* alpha) = 0;
  virtual bool UniformAlpha(BYTE* alpha) = 0;
  virtual bool IsUniform() = 0;
  virtual bool IsTransformInvertible() { return true; }
  // Computes the derived matrices for the device matrix; false when nothing
  // can be painted.
  virtual bool Prepare(const AffineMatrix& device) = 0;

  // The image brush reads its pixels here; the other brushes have none.
  virtual XPS_ImageReader* ImageSource() const { return nullptr; }
  virtual void SetImageSource(XPS_ImageReader*) {}

  double originX = 0.0;
  double originY = 0.0;
  double opacity = 1.0;
  AffineMatrix deviceMatrix = AffineMatrix::Identity();
  AffineMatrix brushMatrix = AffineMatrix::Identity();

 protected:
  // The subclasses' shared test: the brush matrix is not singular.
  bool BrushMatrixInvertible() const { return EmbDeterminant(brushMatrix) != 0.0; }
  // alpha x opacity, truncated.
  BYTE Fade(BYTE alpha) const { return static_cast<BYTE>(alpha * opacity); }
};

// A rectangle in pixels as the kernels take it.
struct EmbPixelRect {
  double x;  // first pixel, by the class's own rule
  double y;
  long long width;
  long long height;
};
// trunc (gradients) or round (image brush) for the first pixel.
EmbPixelRect EmbPixels(double x0, double y0, double x1, double y1, bool roundOrigin);

// Up to w x h pixels of one value; stops at the writer's first refusal.
void RepeatColorPixel(unsigned long long w, unsigned long long h, UINT color, BYTE alpha, XPS_OutputWriter* writer);
void RepeatMonoPixel(unsigned long long w, unsigned long long h, BYTE ink, BYTE alpha, XPS_OutputWriter* writer);
void RepeatAlphaPixel(unsigned long long w, unsigned long long h, BYTE alpha, XPS_OutputWriter* writer);

// The pattern creator's painters, once per tile rectangle. An image source,
// when given, is installed in the brush for the call and put back after it.
void FillEmbTileColor(RIP_Brush* brush, XPS_ImageReader* source, UINT x0, UINT y0, UINT x1, UINT y1,
                      XPS_OutputWriter* writer);
void FillEmbTileMono(RIP_Brush* brush, XPS_ImageReader* source, UINT x0, UINT y0, UINT x1, UINT y1,
                     XPS_OutputWriter* writer);
void FillEmbTileAlpha(RIP_Brush* brush, XPS_ImageReader* source, UINT x0, UINT y0, UINT x1, UINT y1,
                      XPS_OutputWriter* writer);

}  // namespace zeprip_emb
