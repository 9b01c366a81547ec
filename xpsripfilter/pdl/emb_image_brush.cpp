/*
 * Fills rectangles from a tiled image by mapping the centre of each output pixel back into the
 * viewbox and reading, or averaging, the image there. Prepare derives the inverse matrix, the
 * viewbox in image pixels and the device size of a tile, which the queries and fills then read, so
 * it has to run after the image source is set and before them. One template body serves the
 * colour, mono and alpha forms, with Sample supplying the reader and writer calls. The Uniform
 * methods settle the cases in which one value stands for the whole area.
 */
#include "xpsripfilter/pdl/emb_image_brush.h"

#include <cmath>
#include <cstdint>

#include "xpsripfilter/pdl/output_writers.h"
#include "xpsripfilter/records/vector_types.h"

namespace zeprip_emb {

namespace {

constexpr double kTiny = 0x1p-23;

double Length(const VectorPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Image index of a pixel; false when it does not fit the readers' index.
bool PixelIndex(const XPS_ImageReader& r, double x, double y, UINT* index)
{
  // Computed in 64 bits so that a large image is detected and not wrapped: row 70000 of an image
  // 70000 wide gives 4900000000, above the 32-bit limit. x and y must not be negative, since they
  // are converted to unsigned.
  const uint64_t i = static_cast<uint64_t>(y) * static_cast<uint64_t>(r.GetWidth()) + static_cast<uint64_t>(x);
  if (i > UINT32_MAX) return false;
  *index = static_cast<UINT>(i);
  return true;
}

// One value of the form read at an image pixel, or averaged over a strip.
template <int Form>
struct Sample;

template <>
struct Sample<kEmbFormColor> {
  static void Read(XPS_ImageReader& r, UINT index, UINT* value, BYTE* alpha) { r.ReadColorPixel(value, alpha, index); }
  static void Average(XPS_ImageReader& r, double sx, double sy, double ex, double ey, UINT* value, BYTE* alpha)
  {
    zeprip::AverageImageColor(&r, sx, sy, ex, ey, value, alpha);
  }
  static bool Put(XPS_OutputWriter* w, UINT value, BYTE alpha) { return w->AppendColorPixel(value, alpha); }
};

// The shared code carries a UINT while the mono calls use a BYTE, so the ink passes through a
// local that starts at 0.
template <>
struct Sample<kEmbFormMono> {
  static void Read(XPS_ImageReader& r, UINT index, UINT* value, BYTE* alpha)
  {
    BYTE v = 0;
    r.ReadMonoPixel(&v, alpha, index);
    *value = v;
  }
  static void Average(XPS_ImageReader& r, double sx, double sy, double ex, double ey, UINT* value, BYTE* alpha)
  {
    BYTE v = 0;
    zeprip::AverageImageMono(&r, sx, sy, ex, ey, &v, alpha);
    *value = v;
  }
  static bool Put(XPS_OutputWriter* w, UINT value, BYTE alpha)
  {
    return w->AppendMonoPixel(static_cast<BYTE>(value), alpha);
  }
};

// The value is kept at 0 and Put ignores it; only alpha reaches the writer.
template <>
struct Sample<kEmbFormAlpha> {
  static void Read(XPS_ImageReader& r, UINT index, UINT* value, BYTE* alpha)
  {
    *value = 0;
    r.ReadAlpha(alpha, index);
  }
  static void Average(XPS_ImageReader& r, double sx, double sy, double ex, double ey, UINT* value, BYTE* alpha)
  {
    *value = 0;
    zeprip::AverageImageAlpha(&r, sx, sy, ex, ey, alpha);
  }
  static bool Put(XPS_OutputWriter* w, UINT, BYTE alpha) { return w->AppendAlpha(alpha); }
};

}  // namespace

bool RIP_ImageBrush::Prepare(const AffineMatrix& device)
{
  zeprip::ImageSampleFrame& f = frame;
  if (imageSource != nullptr) {
    // Viewbox units are 1/96 inch, so a 192 dpi image has scale 2 and a viewbox 48 wide covers 96
    // image pixels.
    f.scaleX = imageSource->GetDpiX() / 96.0;
    f.scaleY = imageSource->GetDpiY() / 96.0;
    f.viewboxPixelX = f.viewboxX * f.scaleX;
    f.viewboxPixelY = f.viewboxY * f.scaleY;
    f.viewboxPixelWidth = f.viewboxWidth * f.scaleX;
    f.viewboxPixelHeight = f.viewboxHeight * f.scaleY;
    // The pixel fields already include the image's resolution; 96 makes the resolution / 96 factor
    // in MapImagePoint equal to 1.
    f.resolutionX = f.resolutionY = 96.0;
  }
  if (f.viewboxPixelWidth == 0.0 || f.viewboxPixelHeight == 0.0) {
    // An empty viewbox has no inverse, and its size is a divisor below; the zero matrix sends
    // every point to (0, 0).
    inverse = {0, 0, 0, 0, 0, 0};
  } else {
    // Stretch of the viewbox onto the viewport: a viewbox 48 wide on a viewport 96 wide gives 2.
    // Inverting the whole chain of stretch, brush matrix and device matrix leads from pixels back
    // to the viewbox.
    const double kx = viewportWidth / f.viewboxWidth, ky = viewportHeight / f.viewboxHeight;
    const AffineMatrix toBrush = EmbFollowedBy({kx, 0, 0, ky, viewportX, viewportY}, brushMatrix);
    inverse = zepvector::InvertMatrix(EmbFollowedBy(toBrush, device));
  }
  const AffineMatrix g = EmbFollowedBy(brushMatrix, device);
  deviceOrigin = g.Map({viewportX, viewportY});
  // Side vectors leave out the translation, so their lengths hold under rotation too: a viewport
  // 48 wide, turned by 90 degrees and doubled, has an extent of 96.
  widthSide = {viewportWidth * g.m11, viewportWidth * g.m12};
  heightSide = {viewportHeight * g.m21, viewportHeight * g.m22};
  f.extentX = Length(widthSide);
  f.extentY = Length(heightSide);
  return true;
}

bool RIP_ImageBrush::IsSingleImagePixel() const
{
  const zeprip::ImageSampleFrame& f = frame;
  // Both edges fall in the same pixel: a start of 3.2 with width 0.5 truncates to 3 twice, with
  // width 0.9 to 3 and 4.
  return imageSource != nullptr && std::trunc(f.viewboxPixelX + f.viewboxPixelWidth) == std::trunc(f.viewboxPixelX) &&
         std::trunc(f.viewboxPixelY + f.viewboxPixelHeight) == std::trunc(f.viewboxPixelY);
}

bool RIP_ImageBrush::IsTinyTile() const { return Length(widthSide) <= 1.0 && Length(heightSide) <= 1.0; }

// Cases that leave nothing to paint or a matrix without an inverse; Uniform reports them as value
// 0 with alpha 0.
bool RIP_ImageBrush::Degenerate() const
{
  return !BrushMatrixInvertible() || EmbDeterminant(deviceMatrix) == 0.0 || opacity == 0.0 ||
         frame.viewboxWidth == 0.0 || frame.viewboxHeight == 0.0 || viewportWidth == 0.0 || viewportHeight == 0.0;
}

bool RIP_ImageBrush::IsUniform()
{
  return Degenerate() || IsTinyTile() || (IsSingleImagePixel() && frame.tileMode != zeprip::kImageTileNone);
}

template <int Form>
bool RIP_ImageBrush::Uniform(UINT* value, BYTE* alpha)
{
  *value = 0;
  *alpha = 0;
  if (imageSource == nullptr) return false;
  if (Degenerate()) return true;
  // An untiled image shows nothing outside its viewbox, so a single value cannot stand for the
  // whole area.
  if (frame.tileMode == zeprip::kImageTileNone) return false;
  const zeprip::ImageSampleFrame& f = frame;
  if (IsSingleImagePixel()) {
    const double x = f.viewboxPixelX, y = f.viewboxPixelY;
    UINT index;
    // A pixel outside the image is still a uniform answer: the zeros set at the top stay, meaning
    // transparent. The bounds are tested before PixelIndex converts to unsigned.
    if (x >= 0 && y >= 0 && x < imageSource->GetWidth() && y < imageSource->GetHeight() &&
        PixelIndex(*imageSource, x, y, &index)) {
      Sample<Form>::Read(*imageSource, index, value, alpha);
    }
    return true;
  }
  if (IsTinyTile()) {
    Prepare(AffineMatrix::Identity());
    // f refers to the frame, so these are the values that the Prepare call has just recomputed.
    Sample<Form>::Average(*imageSource, f.viewboxPixelX, f.viewboxPixelY, f.viewboxPixelX + f.viewboxPixelWidth,
                          f.viewboxPixelY + f.viewboxPixelHeight, value, alpha);
    return true;
  }
  return false;
}

bool RIP_ImageBrush::UniformColor(UINT* color, BYTE* alpha) { return Uniform<kEmbFormColor>(color, alpha); }

bool RIP_ImageBrush::UniformMono(BYTE* ink, BYTE* alpha)
{
  // Uniform writes its value before any return, so v is set even when the answer is false.
  UINT v;
  const bool uniform = Uniform<kEmbFormMono>(&v, alpha);
  *ink = static_cast<BYTE>(v);
  return uniform;
}

bool RIP_ImageBrush::UniformAlpha(BYTE* alpha)
{
  UINT v;
  return Uniform<kEmbFormAlpha>(&v, alpha);
}

template <int Form>
void RIP_ImageBrush::Kernel(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  if (imageSource == nullptr) return;
  const EmbPixelRect r = EmbPixels(x0, y0, x1, y1, true);
  // Pixel centres.
  VectorPoint pq = inverse.Map({r.x + 0.5 - originX, r.y + 0.5 - originY});
  // Rounding can put a start that belongs on the viewbox edge slightly below 0, where an untiled
  // image rejects it and a tiled one wraps to the opposite side.
  if (std::fabs(pq.x) < kTiny) pq.x = 0.0;
  if (std::fabs(pq.y) < kTiny) pq.y = 0.0;
  const zeprip::ImageSampleFrame& f = frame;
  const zeprip::SampleMapper map = zeprip::SelectSampleMapper(f.tileMode, f.extentX, f.extentY);
  const double width = imageSource->GetWidth(), height = imageSource->GetHeight();
  // The same limit as in SelectSampleMapper, so a thin tile is both mapped and averaged as one.
  const bool thinWidth = f.extentX <= 1.0, thinHeight = f.extentY <= 1.0;
  for (long long i = 0; i < r.height; ++i) {
    // Positions are multiplied out from the start and not accumulated, so rounding errors do not
    // grow across a row or down the rows.
    const double rowU = pq.x + static_cast<double>(i) * inverse.m21;
    const double rowV = pq.y + static_cast<double>(i) * inverse.m22;
    for (long long j = 0; j < r.width; ++j) {
      const double u = rowU + static_cast<double>(j) * inverse.m11;
      const double v = rowV + static_cast<double>(j) * inverse.m12;
      const zeprip::ImagePixel p = map(f, u, v, width, height);
      UINT value = 0;
      BYTE alpha = 0;
      if (!p.Rejected()) {
        UINT index;
        if (thinWidth) {
          // A tile at most one device pixel wide shows its full viewbox width at once, so one
          // image row is averaged across it and p.column is not used. This case also wins when
          // both sides are thin.
          Sample<Form>::Average(*imageSource, f.viewboxPixelX, p.row, f.viewboxPixelX + f.viewboxPixelWidth, p.row + 1,
                                &value, &alpha);
        } else if (thinHeight) {
          Sample<Form>::Average(*imageSource, p.column, f.viewboxPixelY, p.column + 1,
                                f.viewboxPixelY + f.viewboxPixelHeight, &value, &alpha);
        } else if (PixelIndex(*imageSource, p.column, p.row, &index)) {
          Sample<Form>::Read(*imageSource, index, &value, &alpha);
        }
      }
      // Rejected points are written too, with value 0 and alpha 0 passed through Fade, so that the
      // writer's position stays in step with the loops. A false result from the writer ends the
      // fill.
      if (!Sample<Form>::Put(writer, value, Fade(alpha))) return;
    }
  }
}

void RIP_ImageBrush::FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  Kernel<kEmbFormColor>(x0, y0, x1, y1, writer);
}
void RIP_ImageBrush::FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  Kernel<kEmbFormMono>(x0, y0, x1, y1, writer);
}
void RIP_ImageBrush::FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer)
{
  Kernel<kEmbFormAlpha>(x0, y0, x1, y1, writer);
}

}  // namespace zeprip_emb
