/*
 * Paints an image as a brush by mapping device pixels back through the inverse of the viewport,
 * brush and device matrices and sampling the image there. Reader loads the image on first use;
 * Prepare then derives the viewbox in pixels, the inverse matrix and the viewport extents, so it
 * has to run before painting. The three fills share FillPixels and differ in their sample type and
 * writer callback, while the uniform queries share Uniformity. RenderColorImage and ColorAt do
 * their own mapping, so a change to FillPixels does not reach them. Fills leave their rounded
 * rectangle in lastRect, which HasBinaryAlpha later compares with the viewport.
 */
#include "xpsripfilter/vector/image_brushes.h"
#include "xpsripfilter/vector/image_brush_support.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/image/image_dump.h"
#include "xpsripfilter/vector/vector_geometry.h"

namespace zeprip {
namespace {

// Image requests of 2^30 pixels or more count as an allocation failure.
constexpr unsigned long long kMaxImagePixels = 1ull << 30;

// Rounding in the matrix product can leave a start such as -1e-9 where 0 is meant; without the
// snap that point would count as lying before the viewbox edge.
double SnapToZero(double v) { return std::fabs(v) < 1.1920928955078125e-7 ? 0.0 : v; }

// A whole number held in a 64-bit integer, or false when it is not finite or
// too large for the integer arithmetic of ColorAt.
bool WholeInt(double v, long long* out) {
  // The negated test also catches NaN, for which the comparison is false. The cast below then
  // stays within range and cuts toward zero, so -0.5 becomes 0.
  if (!(std::fabs(v) < 4.0e15)) return false;
  *out = static_cast<long long>(v);
  return true;
}

// The column (or row) of a brush point in ColorAt's integer arithmetic.
bool WrapIndex(double u, double period, bool flip, long long* index) {
  // The period is cut to a whole number, so a viewbox less than one unit wide gives p = 0 and is
  // refused before the modulo divides by it.
  long long p;
  if (!WholeInt(period, &p) || p <= 0) return false;
  if (!flip) {
    // With period 4, u = -0.25 has floor -1 and becomes 3.75, which gives index 3, the last column
    // of the tile before.
    if (u < 0.0) u -= std::floor(u / period) * period;  // the period added until it is not negative
    long long t;
    if (!WholeInt(u, &t)) return false;
    *index = t % p;
    return true;
  }
  // Dividing and cutting toward zero would put both -1 and 1 in tile 0. Moving negative points one
  // period further down gives the tile left of the origin an odd k, so it is mirrored.
  if (u < 0.0) u -= period;
  long long k;
  if (!WholeInt(u / period, &k)) return false;
  if (u < 0.0) u -= std::floor(u / period) * period;
  long long t;
  if (!WholeInt(u, &t)) return false;
  long long last;
  // Even tiles run forward and odd ones backward. With period 4, u = 5 has k = 1 and 5 % 4 = 1,
  // giving 3 - 1 = 2; u = -1 becomes -5, k = -1, wraps to 3 and gives 0.
  if (!WholeInt(period - 1.0, &last)) return false;
  *index = k % 2 == 0 ? (t < 0 ? -t : t) % p : last - t % p;
  return true;
}

}  // namespace

// 2.5 gives 3, while -2.7 gives -2, because the difference from the truncated value is then
// negative and never reaches 0.5. NaN fails the first test and comes out as INT_MIN.
INT RoundDevice(double v) {
  if (!(v > -2147483648.0)) return INT_MIN;
  if (!(v < 2147483647.0)) return INT_MAX;
  const long long t = static_cast<long long>(v);
  return static_cast<INT>(v - static_cast<double>(t) >= 0.5 ? t + 1 : t);
}

DeviceRect RoundDeviceRect(double x0, double y0, double x1, double y1) {
  DeviceRect r;
  r.x0 = RoundDevice(x0);
  r.y0 = RoundDevice(y0);
  // The 64-bit subtraction holds even INT_MAX - INT_MIN, which still fits a UINT. Since edges are
  // rounded and not sizes, rectangles that share an edge meet without gap or overlap: 0.4 to 2.6
  // is 0 to 3, width 3. Reversed corners give size 0.
  const long long w = static_cast<long long>(RoundDevice(x1)) - r.x0;
  const long long h = static_cast<long long>(RoundDevice(y1)) - r.y0;
  r.width = w > 0 ? static_cast<UINT>(w) : 0;
  r.height = h > 0 ? static_cast<UINT>(h) : 0;
  return r;
}

// A missing manager, a failed allocation and a failed load all come back as null, so the caller
// has one case to test.
std::unique_ptr<XPS_ImageReaderInDrv> LoadImageSource(const ImageSourceRef& source) {
  if (!source.manager) return nullptr;
  std::unique_ptr<XPS_ImageReaderInDrv> reader(
      new (std::nothrow) XPS_ImageReaderInDrv(source.image_uri, source.profile_uri, source.manager));
  if (!reader || !reader->LoadImage()) return nullptr;
  return reader;
}

// ---- RIP_ImageBrush ----

RIP_ImageBrush::RIP_ImageBrush() = default;

// The reader goes first, then the registration is given back. A negative cache_index means that
// there is none to release.
RIP_ImageBrush::~RIP_ImageBrush() {
  reader_.reset();
  if (source_ && source_->manager && source_->cache_index >= 0)
    source_->manager->ReleaseImage(source_->image_uri, source_->profile_uri, source_->cache_index);
}

// viewboxPixels, the viewport origin and extents, viewboxOutsideImage and lastRect are not taken
// over and start at their defaults, so a copy needs its own Prepare before it paints.
RIP_ImageBrush::RIP_ImageBrush(const RIP_ImageBrush& o)
    : RIP_Brush(o),
      transform(o.transform),
      inverseDevice(o.inverseDevice),
      viewbox(o.viewbox),
      viewport(o.viewport),
      tileMode(o.tileMode),
      resolutionX(o.resolutionX),
      resolutionY(o.resolutionY),
      imageScaleX(o.imageScaleX),
      imageScaleY(o.imageScaleY) {
  if (o.source_) {
    source_.reset(new (std::nothrow) ImageSourceRef(*o.source_));
    // Each holder keeps its own reference on the cached image.
    if (source_ && source_->manager)
      source_->cache_index = source_->manager->RegisterImage(source_->image_uri, source_->profile_uri);
  }
  // The fast path leaves the reader as loaded, so its clone (with a cache
  // reference of its own for an image of the document) reads the same.
  if (o.reader_) {
    reader_.reset(static_cast<XPS_ImageReaderInDrv*>(o.reader_->Clone()));
    // If the clone fails, loaded_ stays false and the first Reader call loads the image from the
    // copied source instead.
    loaded_ = reader_ != nullptr;
  }
}

// Clearing loaded_ makes the next Reader call load from the new source. The old registration has
// to be released before source_ is replaced, as its names and index are lost with it.
void RIP_ImageBrush::SetSource(std::unique_ptr<ImageSourceRef> source) {
  reader_.reset();
  loaded_ = false;
  if (source_ && source_->manager && source_->cache_index >= 0)
    source_->manager->ReleaseImage(source_->image_uri, source_->profile_uri, source_->cache_index);
  source_ = std::move(source);
}

void RIP_ImageBrush::SetReader(std::unique_ptr<XPS_ImageReaderInDrv> reader) {
  reader_ = std::move(reader);
  // Set even for a null reader, after which Reader returns null and does not turn to the source.
  loaded_ = true;
}

XPS_ImageReaderInDrv* RIP_ImageBrush::Reader() const {
  if (!loaded_) {
    // Set ahead of the load, so an image that cannot be decoded is tried once and not again for
    // each query.
    loaded_ = true;
    if (source_) reader_ = LoadImageSource(*source_);
  }
  return reader_.get();
}

RIP_Brush* RIP_ImageBrush::Clone() const { return new (std::nothrow) RIP_ImageBrush(*this); }

// Gathers what Prepare has derived into the form the sample mappers take. It is a snapshot: a
// Prepare made later does not change a frame already handed out.
ImageSampleFrame RIP_ImageBrush::Frame() const {
  ImageSampleFrame f;
  f.viewboxX = viewbox.x;
  f.viewboxY = viewbox.y;
  f.viewboxWidth = viewbox.width;
  f.viewboxHeight = viewbox.height;
  f.viewboxPixelX = viewboxPixels.x;
  f.viewboxPixelY = viewboxPixels.y;
  f.viewboxPixelWidth = viewboxPixels.width;
  f.viewboxPixelHeight = viewboxPixels.height;
  f.scaleX = imageScaleX;
  f.scaleY = imageScaleY;
  f.resolutionX = resolutionX;
  f.resolutionY = resolutionY;
  f.tileMode = tileMode;
  f.extentX = ExtentX();
  f.extentY = ExtentY();
  return f;
}

// Length of the first two extents taken as a vector, so a rotation does not make the tile look
// smaller: width 50 with m11 = 0.6 and m21 = -0.8 gives (30, -40) and length 50.
double RIP_ImageBrush::ExtentX() const { return std::sqrt(viewportExtent[0] * viewportExtent[0] + viewportExtent[1] * viewportExtent[1]); }
double RIP_ImageBrush::ExtentY() const { return std::sqrt(viewportExtent[2] * viewportExtent[2] + viewportExtent[3] * viewportExtent[3]); }

// Derives everything the painting reads from the public attributes, so it must run again after one
// of them changes. A null device matrix counts as identity. The deviceMatrix member, which IsEmpty
// tests, is not set here.
bool RIP_ImageBrush::Prepare(const AffineMatrix* device) {
  XPS_ImageReaderInDrv* reader = Reader();
  // Without a decoded image the brush paints nothing.
  if (!reader || reader->GetWidth() <= 0 || reader->GetHeight() <= 0) return false;
  // Viewbox units are 1/96 inch, so an image of 192 dpi has a scale of 2 and a viewbox 50 wide
  // covers 100 of its pixels.
  const double sx = reader->GetDpiX() / 96.0, sy = reader->GetDpiY() / 96.0;
  if (sx < 0.0 || sy < 0.0) return false;
  viewboxPixels = {viewbox.x * sx, viewbox.y * sy, sx * viewbox.width, sy * viewbox.height};
  resolutionX = resolutionY = 96.0;
  imageScaleX = sx;
  imageScaleY = sy;
  const AffineMatrix w = device ? *device : AffineMatrix::Identity();
  // Also keeps the divisions by the viewbox size below from dividing by zero. The zero matrix
  // sends every device point to (0, 0).
  if (viewboxPixels.width == 0.0 || viewboxPixels.height == 0.0) {
    inverseDevice = {0, 0, 0, 0, 0, 0};
  } else {
    // Maps units counted from the viewbox origin onto the viewport; viewbox.x and viewbox.y are
    // left out and have to be added by whoever samples. With a viewbox 10 wide and a viewport at
    // 100 and 20 wide, 5 goes to 110, and the inverse takes 110 back to 5.
    const AffineMatrix r = {viewport.width / viewbox.width, 0, 0, viewport.height / viewbox.height, viewport.x,
                            viewport.y};
    inverseDevice = zepvector::InvertMatrix(ComposeImageMatrix(ComposeImageMatrix(r, transform), w));
  }
  const AffineMatrix m = ComposeImageMatrix(transform, w);
  viewportOriginX = viewport.x * m.m11 + viewport.y * m.m21 + m.dx;
  viewportOriginY = viewport.x * m.m12 + viewport.y * m.m22 + m.dy;
  viewportExtent[0] = viewport.width * m.m11;
  viewportExtent[1] = viewport.width * m.m21;
  viewportExtent[2] = viewport.height * m.m12;
  viewportExtent[3] = viewport.height * m.m22;
  const double iw = reader->GetWidth(), ih = reader->GetHeight();
  // Where the viewbox reaches past the image, parts of a tile have no pixel behind them;
  // HasBinaryAlpha answers from this flag first.
  viewboxOutsideImage = !(viewboxPixels.x >= 0 && viewboxPixels.x + viewboxPixels.width <= iw &&
                          viewboxPixels.y >= 0 && viewboxPixels.y + viewboxPixels.height <= ih);
  return true;
}

bool RIP_ImageBrush::IsTransformInvertible() { return transform.m11 * transform.m22 - transform.m21 * transform.m12 != 0.0; }

bool RIP_ImageBrush::IsEmpty() {
  return !IsTransformInvertible() || deviceMatrix.m22 * deviceMatrix.m11 - deviceMatrix.m21 * deviceMatrix.m12 == 0.0 ||
         opacity == 0.0 || viewbox.width == 0.0 || viewbox.height == 0.0 || viewport.width == 0.0 ||
         viewport.height == 0.0;
}

void RIP_ImageBrush::SetDeviceRect(double x0, double y0, double x1, double y1) { lastRect = RoundDeviceRect(x0, y0, x1, y1); }

// Both ends must truncate to the same number: 3.2 to 3.7 qualifies, but 3.0 to 4.0 does not, as
// its end already counts as pixel 4.
bool RIP_ImageBrush::ViewboxWithinOnePixel() const {
  return std::trunc(viewboxPixels.x + viewboxPixels.width) == std::trunc(viewboxPixels.x) &&
         std::trunc(viewboxPixels.y + viewboxPixels.height) == std::trunc(viewboxPixels.y);
}

bool RIP_ImageBrush::IsUniform() {
  if (IsEmpty()) return true;
  if (ExtentX() <= 1.0 && ExtentY() <= 1.0) return true;
  return Reader() && tileMode != kImageTileNone && ViewboxWithinOnePixel();
}

namespace {

// The pixel of one image position when it lies inside the image.
bool PixelIndex(XPS_ImageReader* reader, double x, double y, UINT* index) {
  const double w = reader->GetWidth(), h = reader->GetHeight();
  // The range test comes before the casts, as a negative or NaN value could not be converted.
  // Fractions are dropped: in an image 100 wide, (7.9, 2.3) gives 2 * 100 + 7 = 207.
  if (!(x >= 0.0 && x < w && y >= 0.0 && y < h)) return false;
  const unsigned long long i = static_cast<unsigned long long>(y) * static_cast<unsigned long long>(w) +
                               static_cast<unsigned long long>(x);
  if (i > UINT_MAX) return false;
  *index = static_cast<UINT>(i);
  return true;
}

}  // namespace

// The order of the tests matters: an empty brush is clear whatever its image, and a viewbox inside
// one pixel is answered by that pixel before an average is considered. kPixel is returned only
// with a reader present, so the callers may use reader_ directly.
RIP_ImageBrush::UniformCase RIP_ImageBrush::Uniformity(UINT* index) {
  if (IsEmpty()) return UniformCase::kClear;
  XPS_ImageReaderInDrv* reader = Reader();
  if (reader && tileMode != kImageTileNone && ViewboxWithinOnePixel())
    return PixelIndex(reader, viewboxPixels.x, viewboxPixels.y, index) ? UniformCase::kPixel : UniformCase::kClear;
  if (ExtentX() <= 1.0 && ExtentY() <= 1.0 && tileMode != kImageTileNone) {
    // The whole tile falls into one device pixel: its mean over the viewbox
    // at the image's own scale.
    const AffineMatrix identity = AffineMatrix::Identity();
    // This overwrites inverseDevice and the viewport values with those for the identity, so the
    // brush needs Prepare with its device matrix again before a fill.
    Prepare(&identity);
    return UniformCase::kAverage;
  }
  return UniformCase::kNone;
}

// A true result with alpha 0 means uniformly clear; false means that the brush has no single
// colour and must be filled. Opacity is applied last: alpha 200 at 0.5 gives 100.
bool RIP_ImageBrush::UniformColor(UINT* color, BYTE* alpha) {
  UINT index = 0;
  const UniformCase c = Uniformity(&index);
  *color = 0;
  *alpha = 0;
  // A reference and not a copy, though either would serve here, since Uniformity has already run
  // any Prepare that changes the box.
  const Box& b = viewboxPixels;
  if (c == UniformCase::kPixel) reader_->ReadColorPixel(color, alpha, index);
  if (c == UniformCase::kAverage) AverageImageColor(Reader(), b.x, b.y, b.x + b.width, b.y + b.height, color, alpha);
  *alpha = ScaleAlpha(*alpha, opacity);
  return c != UniformCase::kNone;
}

bool RIP_ImageBrush::UniformMono(BYTE* value, BYTE* alpha) {
  UINT index = 0;
  const UniformCase c = Uniformity(&index);
  *value = 0;
  *alpha = 0;
  const Box& b = viewboxPixels;
  if (c == UniformCase::kPixel) reader_->ReadMonoPixel(value, alpha, index);
  if (c == UniformCase::kAverage) AverageImageMono(Reader(), b.x, b.y, b.x + b.width, b.y + b.height, value, alpha);
  *alpha = ScaleAlpha(*alpha, opacity);
  return c != UniformCase::kNone;
}

bool RIP_ImageBrush::UniformAlpha(BYTE* alpha) {
  UINT index = 0;
  const UniformCase c = Uniformity(&index);
  *alpha = 0;
  const Box& b = viewboxPixels;
  if (c == UniformCase::kPixel) reader_->ReadAlpha(alpha, index);
  if (c == UniformCase::kAverage) AverageImageAlpha(Reader(), b.x, b.y, b.x + b.width, b.y + b.height, alpha);
  *alpha = ScaleAlpha(*alpha, opacity);
  return c != UniformCase::kNone;
}

// Walks the rectangle row by row and appends one value for each pixel, clear ones included, so the
// writer's position stays in step with the walk. It ends early once append returns false.
template <class Sample, class Append>
void RIP_ImageBrush::FillPixels(double x0, double y0, double x1, double y1, Sample sample, Append append) {
  SetDeviceRect(x0, y0, x1, y1);
  const DeviceRect r = lastRect;
  const AffineMatrix& i = inverseDevice;
  // Pixels are sampled at their centres, relative to the brush origin: x0 = 10 with originX = 4
  // gives 6.5.
  const double xc = r.x0 + 0.5 - originX, yc = r.y0 + 0.5 - originY;
  const double su = SnapToZero(i.m11 * xc + i.m21 * yc + i.dx);
  const double sv = SnapToZero(i.m12 * xc + i.m22 * yc + i.dy);
  XPS_ImageReaderInDrv* reader = Reader();
  const double iw = reader ? reader->GetWidth() : 0, ih = reader ? reader->GetHeight() : 0;
  const ImageSampleFrame f = Frame();
  // Tile mode and extents are the same for the whole fill, so the mapper is chosen once, outside
  // the loops.
  const SampleMapper map = SelectSampleMapper(tileMode, f.extentX, f.extentY);
  for (UINT row = 0; row < r.height; ++row) {
    for (UINT column = 0; column < r.width; ++column) {
      // Computed from the start point each time, not by adding steps, so rounding errors do not
      // build up along a wide row.
      const double u = su + row * i.m21 + column * i.m11;
      const double v = sv + row * i.m22 + column * i.m12;
      const ImagePixel p = reader ? map(f, u, v, iw, ih) : kNoImagePixel;
      if (p.Rejected()) {
        if (!append(0u, 0)) return;
        continue;
      }
      UINT value = 0;
      BYTE alpha = 0;
      // A tile at most one device pixel wide shows its whole viewbox width in that pixel, so one
      // image row is averaged across it; the next branch does the same for height. When both are
      // that small, this branch wins and averages along the row.
      if (f.extentX <= 1.0) {
        sample.Average(reader, viewboxPixels.x, p.row, viewboxPixels.x + viewboxPixels.width, p.row + 1, &value, &alpha);
      } else if (f.extentY <= 1.0) {
        sample.Average(reader, p.column, viewboxPixels.y, p.column + 1, viewboxPixels.y + viewboxPixels.height, &value,
                       &alpha);
      } else {
        UINT index;
        // A position outside the image leaves value and alpha at 0, so a clear pixel is still
        // appended.
        if (PixelIndex(reader, p.column, p.row, &index)) sample.Read(reader, index, &value, &alpha);
      }
      if (!append(value, ScaleAlpha(alpha, opacity))) return;
    }
  }
}

namespace {

// The sample types give colour, mono and alpha one signature, so that FillPixels is written once
// and the choice is made at compile time.
struct ColorSample {
  void Read(XPS_ImageReader* r, UINT index, UINT* value, BYTE* alpha) const { r->ReadColorPixel(value, alpha, index); }
  void Average(XPS_ImageReader* r, double x0, double y0, double x1, double y1, UINT* value, BYTE* alpha) const {
    AverageImageColor(r, x0, y0, x1, y1, value, alpha);
  }
};

struct MonoSample {
  void Read(XPS_ImageReader* r, UINT index, UINT* value, BYTE* alpha) const {
    // The mono value is a BYTE, so it is read into a local and widened into the UINT that
    // FillPixels carries.
    BYTE v = 0;
    r->ReadMonoPixel(&v, alpha, index);
    *value = v;
  }
  void Average(XPS_ImageReader* r, double x0, double y0, double x1, double y1, UINT* value, BYTE* alpha) const {
    BYTE v = 0;
    AverageImageMono(r, x0, y0, x1, y1, &v, alpha);
    *value = v;
  }
};

struct AlphaSample {
  // The value is left at the 0 that FillPixels gave it, and FillAlpha's callback drops it.
  void Read(XPS_ImageReader* r, UINT index, UINT*, BYTE* alpha) const { r->ReadAlpha(alpha, index); }
  void Average(XPS_ImageReader* r, double x0, double y0, double x1, double y1, UINT*, BYTE* alpha) const {
    AverageImageAlpha(r, x0, y0, x1, y1, alpha);
  }
};

}  // namespace

// The writer stops taking pixels once its rectangle is full, which also
// bounds the walk of an absurd rectangle.
bool RIP_ImageBrush::FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  if (!writer) return false;
  FillPixels(x0, y0, x1, y1, ColorSample{}, [&](UINT v, BYTE a) { return writer->AppendColorPixel(v, a); });
  // True means that the fill was run, not that the writer took every pixel; only a missing writer
  // gives false.
  return true;
}

bool RIP_ImageBrush::FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  if (!writer) return false;
  FillPixels(x0, y0, x1, y1, MonoSample{},
             [&](UINT v, BYTE a) { return writer->AppendMonoPixel(static_cast<BYTE>(v), a); });
  return true;
}

bool RIP_ImageBrush::FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  if (!writer) return false;
  FillPixels(x0, y0, x1, y1, AlphaSample{}, [&](UINT, BYTE a) { return writer->AppendAlpha(a); });
  return true;
}

ImageBuffer* RIP_ImageBrush::RenderColorImage(double x0, double y0, double x1, double y1) {
  const DeviceRect rounded = RoundDeviceRect(x0, y0, x1, y1);
  lastRect = rounded;
  // The size comes from the rounded edges but the origin is truncated: 2.6 to 5.6 gives width 3
  // starting at 2. The clamp keeps the cast within INT, and fmin turns NaN into INT_MAX.
  lastRect.x0 = static_cast<INT>(std::fmax(std::fmin(std::trunc(x0), INT_MAX), INT_MIN));
  lastRect.y0 = static_cast<INT>(std::fmax(std::fmin(std::trunc(y0), INT_MAX), INT_MIN));
  const unsigned long long n = static_cast<unsigned long long>(lastRect.width) * lastRect.height;
  // The limit also keeps width and height below 2^30, since neither can exceed a nonzero product,
  // so the casts to INT further down cannot overflow.
  if (n == 0 || n >= kMaxImagePixels) return nullptr;
  std::unique_ptr<BYTE[]> colour(new (std::nothrow) BYTE[n * 4]);
  std::unique_ptr<BYTE[]> alpha(new (std::nothrow) BYTE[n]);
  if (!colour || !alpha) return nullptr;
  const AffineMatrix& i = inverseDevice;
  // Unlike FillPixels, this samples at the pixel's corner, without the half-pixel offset, and
  // reads single pixels without averaging thin tiles.
  const double cx = lastRect.x0 - originX, cy = lastRect.y0 - originY;
  const double su = i.m11 * cx + i.m21 * cy + i.dx, sv = i.m12 * cx + i.m22 * cy + i.dy;
  XPS_ImageReaderInDrv* reader = Reader();
  const double iw = reader ? reader->GetWidth() : 0, ih = reader ? reader->GetHeight() : 0;
  const ImageSampleFrame f = Frame();
  size_t at = 0;
  for (UINT row = 0; row < lastRect.height; ++row) {
    for (UINT column = 0; column < lastRect.width; ++column, ++at) {
      const double u = su + row * i.m21 + column * i.m11;
      const double v = sv + row * i.m22 + column * i.m12;
      UINT value = 0;
      BYTE a = 0;
      const ImagePixel p = reader ? MapImagePoint(f, u, v, iw, ih) : kNoImagePixel;
      UINT index;
      if (!p.Rejected() && PixelIndex(reader, p.column, p.row, &index)) {
        reader->ReadColorPixel(&value, &a, index);
        a = ScaleAlpha(a, opacity);
      }
      std::memcpy(colour.get() + at * 4, &value, 4);
      alpha[at] = a;
    }
  }
  ImageBuffer* image = nullptr;
  try {
    image = ImageBuffer::CreateColor(colour.get(), alpha.get(), static_cast<INT>(lastRect.width),
                                     static_cast<INT>(lastRect.height));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The image takes over both buffers only when it was made. On a null result or an exception the
  // unique_ptrs still own and free them.
  if (image) {
    colour.release();
    alpha.release();
  }
  return image;
}

// Point query in whole brush units; every failure returns 0 with alpha 0. The alpha is the image's
// own, without the brush's opacity.
UINT RIP_ImageBrush::ColorAt(double x, double y, BYTE* alpha) {
  *alpha = 0;
  const AffineMatrix& i = inverseDevice;
  x -= originX;
  y -= originY;
  const double u = i.m11 * x + i.m21 * y + i.dx, v = i.m12 * x + i.m22 * y + i.dy;
  long long column = 0, row = 0;
  switch (tileMode) {
    case kImageTileNone:
      // The far edges count as inside here, and NaN is turned away by the negated test.
      if (!(u >= 0 && v >= 0 && u <= viewbox.width && v <= viewbox.height)) return 0;
      if (!WholeInt(u, &column) || !WholeInt(v, &row)) return 0;
      break;
    case kImageTileTile:
    case kImageTileFlipX:
    case kImageTileFlipY:
    case kImageTileFlipXY: {
      const bool flipX = tileMode == kImageTileFlipX || tileMode == kImageTileFlipXY;
      const bool flipY = tileMode == kImageTileFlipY || tileMode == kImageTileFlipXY;
      if (!WrapIndex(u, viewbox.width, flipX, &column) || !WrapIndex(v, viewbox.height, flipY, &row)) return 0;
      break;
    }
    default: return 0;
  }
  XPS_ImageReaderInDrv* reader = Reader();
  if (!reader) return 0;
  // The index counts from the viewbox origin, which is added here: column 3 with viewbox.x = 2 and
  // the 96 that Prepare sets gives image column 5.
  const double imageColumn = std::trunc((column + viewbox.x) * resolutionX / 96.0);
  const double imageRow = std::trunc(std::trunc(row + viewbox.y) * resolutionY / 96.0);
  UINT index;
  if (!PixelIndex(reader, imageColumn, imageRow, &index)) return 0;
  UINT colour = 0;
  BYTE a = 0;
  if (!reader->ReadColorPixel(&colour, &a, index)) return 0;
  *alpha = a;
  return colour;
}

// Can load the image although it is const. An image that cannot be loaded adds no transparency,
// which leaves the answer to the opacity.
bool RIP_ImageBrush::HasTransparency() const {
  const XPS_ImageReaderInDrv* reader = Reader();
  return (reader && reader->HasAlpha()) || opacity != 1.0;
}

// Tells whether parts of the last rectangle may stay unpainted. It relies on Prepare for the
// viewport values and on a fill or SetDeviceRect for lastRect.
bool RIP_ImageBrush::HasBinaryAlpha() const {
  if (viewboxOutsideImage) return true;
  if (tileMode != kImageTileNone) return false;
  if (lastRect.width == 0 && lastRect.height == 0) return false;
  // With a rotation or skew the tile's edges do not follow the pixel grid, so the comparison of
  // upright edges below would not hold.
  if (viewportExtent[1] != 0.0 || viewportExtent[2] != 0.0) return true;
  // A viewport from 10 to 110 covers a rectangle from 20 to 100. A mirrored tile has a negative
  // extent and so never counts as covering a rectangle of some width. The sums are made in double,
  // so they cannot overflow an INT.
  const bool covers = viewportOriginX <= lastRect.x0 &&
                      viewportOriginX + viewportExtent[0] >= static_cast<double>(lastRect.x0) + lastRect.width &&
                      viewportOriginY <= lastRect.y0 &&
                      viewportOriginY + viewportExtent[3] >= static_cast<double>(lastRect.y0) + lastRect.height;
  return !covers;
}

bool RIP_ImageBrush::DumpMarkup(double x0, double y0, double x1, double y1, const std::u16string& baseName, int indent,
                                std::ostream& out) {
  ImageBuffer* image = RenderColorImage(x0, y0, x1, y1);
  if (!image) return DumpPlaceholder(0, indent, out);
  const auto name = [&](const char16_t* suffix) { return baseName + suffix; };
  DumpPlaneTiff(name(u"_r.tiff").c_str(), 96, 96, image->colorPlane);
  DumpAlphaPlaneTiff(name(u"_o.tiff").c_str(), 96, 96, image->alphaPlane);
  DumpColorBufferTiff(image->colorPlane, image->alphaPlane, name(u".tiff").c_str(), 96, 96);
  std::string file;
  // The markup is written as bytes, so each UTF-16 unit from 0x80 up becomes one underscore in the
  // name.
  for (char16_t c : baseName + u".tiff") file.push_back(c < 0x80 ? static_cast<char>(c) : '_');
  // Two spaces for each level, so indent 3 gives six; a negative indent counts as 0. The viewbox
  // is the rendered size in pixels, while the viewport keeps the unrounded rectangle.
  out << std::string(2 * static_cast<size_t>(indent > 0 ? indent : 0), ' ') << "<ImageBrush ImageSource=\"" << file
      << "\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\" Opacity=\"" << opacity << "\" Viewbox=\"0, 0 "
      << ImageBuffer::Width(image) << ", " << ImageBuffer::Height(image) << "\" Viewport=\"" << x0 << "," << y0 << " "
      << x1 - x0 << "," << y1 - y0 << "\"/>\n";
  // The rendered image belongs to this method, and is freed only after the markup has read its
  // width and height.
  ImageBuffer::Delete(&image);
  return true;
}

}  // namespace zeprip
