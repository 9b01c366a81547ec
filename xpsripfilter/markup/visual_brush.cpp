#include "xpsripfilter/markup/visual_brush.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <new>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/markup/polygon_composite.h"
#include "xpsripfilter/pdl/output_writers.h"
#include "xpsripfilter/vector/vector_geometry.h"

namespace zeprip {
namespace {

// A tile beyond this many pixels is rendered at a lower scale (and stretched
// by the fill), so that a huge viewbox cannot ask for unbounded memory.
constexpr double kMaxTilePixels = 16.0 * 1024 * 1024;

long long RoundHalfUp(double v) {
  const long long t = static_cast<long long>(v);
  return v - static_cast<double>(t) >= 0.5 ? t + 1 : t;
}

// Held to the long long range before it is truncated.
double Clamped(double v) { return std::fmax(std::fmin(v, 9.0e15), -9.0e15); }

// A tile position or size in pixels, held well inside the int range.
INT RoundToInt(double v) { return static_cast<INT>(RoundHalfUp(std::fmax(std::fmin(v, 1.0e9), -1.0e9))); }

// x mod p into [0, p).
double Wrap(double x, double p) {
  const double r = std::fmod(x, p);
  return r < 0 ? r + p : r;
}

// The mirrored coordinate: every other period runs backwards.
double Mirror(double x, double p) {
  const double t = Wrap(x, 2 * p);
  return t < p ? t : 2 * p - t;
}

// Tile pixel to device: the tile spans the viewport, the viewport lies in
// brush space and brush space maps to the device by `toDevice`.
AffineMatrix TileToDevice(const AffineMatrix& toDevice, const BrushBox& viewport, double tileWidth,
                          double tileHeight) {
  const double sx = viewport.size.x / tileWidth, sy = viewport.size.y / tileHeight;
  const double px = viewport.position.x, py = viewport.position.y;
  return {sx * toDevice.m11,
          sx * toDevice.m12,
          sy * toDevice.m21,
          sy * toDevice.m22,
          px * toDevice.m11 + py * toDevice.m21 + toDevice.dx,
          px * toDevice.m12 + py * toDevice.m22 + toDevice.dy};
}

// The composite drawn into a width x height image whose first pixel lies at
// (left, top), transparent where the visual draws nothing. The composite
// renders through its group layer, the road the page's own content takes.
ImageBuffer* RasterizeTile(zepvector::Vector_PolygonComposite* composite, double width, double height,
                           double left, double top, bool mono) {
  const double content = (composite->maxX - composite->minX) * (composite->maxY - composite->minY);
  if (!(content <= kMaxTilePixels * 4)) return nullptr;
  if (!(width * height <= kMaxTilePixels * 2)) return nullptr;
  const INT w = RoundToInt(width), h = RoundToInt(height);
  const INT x0 = RoundToInt(left), y0 = RoundToInt(top);
  if (w <= 0 || h <= 0) return nullptr;
  ImageBuffer* raw = nullptr;
  const ResultPair status = composite->RenderToLayer(0, 0, mono, &raw);
  std::unique_ptr<ImageBuffer, void (*)(ImageBuffer*)> layer(raw, [](ImageBuffer* i) { ImageBuffer::Delete(&i); });
  if (status.code != 0) return nullptr;

  const size_t bpp = mono ? 1 : 4, n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::unique_ptr<BYTE[]> values(new (std::nothrow) BYTE[n * bpp]());
  std::unique_ptr<BYTE[]> alphas(new (std::nothrow) BYTE[n]());
  if (!values || !alphas) return nullptr;
  const ImagePlane* lv = layer ? layer->colorPlane : nullptr;
  const ImagePlane* la = layer ? layer->alphaPlane : nullptr;
  if (la && lv && (!la->data || la->width != lv->width || la->height != lv->height)) la = nullptr;
  if (lv && lv->data && static_cast<size_t>(lv->bytesPerPixel) == bpp) {
    const long long lx = static_cast<long long>(layer->originX) - x0, ly = static_cast<long long>(layer->originY) - y0;
    for (INT r = 0; r < lv->height; ++r) {
      const long long ty = ly + r;
      if (ty < 0 || ty >= h) continue;
      for (INT c = 0; c < lv->width; ++c) {
        const long long tx = lx + c;
        if (tx < 0 || tx >= w) continue;
        const size_t from = static_cast<size_t>(r) * static_cast<size_t>(lv->width) + static_cast<size_t>(c);
        const size_t to = static_cast<size_t>(ty) * static_cast<size_t>(w) + static_cast<size_t>(tx);
        for (size_t k = 0; k < bpp; ++k) values[to * bpp + k] = lv->data[from * bpp + k];
        alphas[to] = la ? la->data[from] : 255;
      }
    }
  }
  ImageBuffer* image = mono ? ImageBuffer::CreateGray(values.get(), alphas.get(), w, h)
                            : ImageBuffer::CreateColor(values.get(), alphas.get(), w, h);
  if (image) {
    values.release();
    alphas.release();
  }
  return image;
}

// One transparent pixel: a grey byte or a colour word, and alpha 0.
ImageBuffer* TransparentPixel(bool mono) {
  BYTE* value = new (std::nothrow) BYTE[4]();
  BYTE* alpha = new (std::nothrow) BYTE[1]();
  ImageBuffer* image = nullptr;
  if (value && alpha) image = mono ? ImageBuffer::CreateGray(value, alpha, 1, 1) : ImageBuffer::CreateColor(value, alpha, 1, 1);
  if (!image) {
    delete[] value;
    delete[] alpha;
  }
  return image;
}

}  // namespace

void RIP_VisualBrush::TileDeleter::operator()(ImageBuffer* image) const { ImageBuffer::Delete(&image); }

RIP_VisualBrush::RIP_VisualBrush() = default;
RIP_VisualBrush::~RIP_VisualBrush() = default;

RIP_Brush* RIP_VisualBrush::Clone() const {
  auto copy = std::unique_ptr<RIP_VisualBrush>(new (std::nothrow) RIP_VisualBrush());
  if (!copy) return nullptr;
  copy->originX = originX;
  copy->originY = originY;
  copy->opacity = opacity;
  copy->deviceMatrix = deviceMatrix;
  copy->tileScaleX = tileScaleX;
  copy->tileScaleY = tileScaleY;
  copy->brush_transform = brush_transform;
  copy->deviceToTile = deviceToTile;
  copy->viewbox = viewbox;
  copy->viewport = viewport;
  copy->tile_mode = tile_mode;
  copy->tileTransparent = tileTransparent;
  copy->tileDecided = tileDecided;
  if (visual) {
    std::unique_ptr<zepxps::XPS_Element> v = visual->Clone(0);
    if (!v) return nullptr;
    copy->visual.reset(static_cast<zepxps::XPS_PageElement*>(v.release()));
  }
  return copy.release();
}

bool RIP_VisualBrush::IsTransformInvertible() {
  const AffineMatrix& t = brush_transform;
  return t.m11 * t.m22 - t.m12 * t.m21 != 0;
}

bool RIP_VisualBrush::Paints() const {
  return opacity != 0 && viewbox.size.x != 0 && viewbox.size.y != 0 && viewport.size.x != 0 &&
         viewport.size.y != 0;
}

bool RIP_VisualBrush::UniformColor(UINT* color, BYTE* alpha) {
  if (IsTransformInvertible() && Paints()) return IsUniform();
  *color = 0;
  *alpha = 0;
  return true;
}

bool RIP_VisualBrush::UniformMono(BYTE* grey, BYTE* alpha) {
  if (IsTransformInvertible() && Paints()) return IsUniform();
  *grey = 0;
  *alpha = 0;
  return true;
}

bool RIP_VisualBrush::UniformAlpha(BYTE* alpha) {
  if (IsTransformInvertible() && Paints()) return IsUniform();
  *alpha = 0;
  return true;
}

bool RIP_VisualBrush::HasTransparency() const {
  if (!visual) return true;
  if (tileDecided) return tileTransparent || opacity != 1.0;
  return visual->opacity != 1.0 || visual->opacity_mask || visual->HasTransparentBrush() || opacity != 1.0;
}

bool RIP_VisualBrush::Prepare(const AffineMatrix* device) {
  const AffineMatrix tm = zepxps::MultiplyMatrix(brush_transform, device ? *device : deviceMatrix);
  const double sx = std::sqrt(tm.m11 * tm.m11 + tm.m21 * tm.m21);
  const double sy = std::sqrt(tm.m12 * tm.m12 + tm.m22 * tm.m22);
  double s = std::fmax(std::trunc(Clamped(sx)), std::trunc(Clamped(sy)));
  if (s == 0 || s != s) s = 1;
  auto scale = [&](double ratio) {
    double k = ratio * s;
    if (k >= 20) k = std::sqrt(k);  // beyond 20 tile pixels per unit the tile only grows by the root
    if (!(k >= 1) || !std::isfinite(k)) k = 1;
    return k;
  };
  const double kx = scale(viewport.size.x / viewbox.size.x), ky = scale(viewport.size.y / viewbox.size.y);
  tileScaleX = tileScaleY = std::fmax(kx, ky);
  brushToDevice_ = tm;
  const double w = tile_ ? tileWidth_ : viewbox.size.x * tileScaleX;
  const double h = tile_ ? tileHeight_ : viewbox.size.y * tileScaleY;
  deviceToTile = zepvector::InvertMatrix(TileToDevice(tm, viewport, w, h));
  return true;
}

bool RIP_VisualBrush::RenderTile(bool mono) {
  if (tile_) return true;
  std::unique_ptr<zepvector::Vector_PolygonComposite> composite(zepvector::Vector_PolygonComposite::Create());
  if (!composite) return false;
  double kx = tileScaleX, ky = tileScaleY;
  const double pixels = std::fabs(viewbox.size.x * kx) * std::fabs(viewbox.size.y * ky);
  if (pixels > kMaxTilePixels) {
    const double f = std::sqrt(kMaxTilePixels / pixels);
    kx *= f;
    ky *= f;
  }
  if (visual) {
    tileTransparent =
        visual->opacity == 1.0 && !visual->opacity_mask ? (visual->HasTransparentBrush() ? 1 : 0) : 1;
    tileDecided = 1;
    // A copy renders, so that the next fill finds the visual whole: a path
    // hands its brushes to the components it makes. The copy has no parent
    // and so reaches nothing of a page tree that may be gone by now.
    std::unique_ptr<zepxps::XPS_Element> copy = visual->Clone(0);
    if (!copy) return false;
    const zepxps::AffineMatrix scale(kx, 0, 0, ky, 0, 0);
    if (zepxps::RenderElementTree(static_cast<zepxps::XPS_PageElement*>(copy.get()), scale, composite.get(), 0).failed())
      return false;
  }
  ImageBuffer* image = nullptr;
  const double width = viewbox.size.x * kx, height = viewbox.size.y * ky;
  if (visual && width >= 1 && height >= 1 && composite->maxX - composite->minX >= 1 &&
      composite->maxY - composite->minY >= 1) {
    image = RasterizeTile(composite.get(), width, height, viewbox.position.x * kx, viewbox.position.y * ky, mono);
    if (!image) return false;
  } else {
    image = TransparentPixel(mono);
    if (!image) return false;
  }
  image->resolutionX = image->resolutionY = 96;
  tile_.reset(image);
  tileWidth_ = ImageBuffer::Width(image);
  tileHeight_ = ImageBuffer::Height(image);
  // The tile as rendered, so that a tile made smaller than planned still
  // spans the viewport.
  deviceToTile = zepvector::InvertMatrix(TileToDevice(brushToDevice_, viewport, tileWidth_, tileHeight_));
  return tileWidth_ > 0 && tileHeight_ > 0;
}

bool RIP_VisualBrush::TilePixel(double x, double y, INT* column, INT* row) const {
  if (!tile_ || tileWidth_ <= 0 || tileHeight_ <= 0) return false;
  const VectorPoint p = deviceToTile.Map({x - originX, y - originY});
  double u = p.x, v = p.y;
  if (!std::isfinite(u) || !std::isfinite(v)) return false;
  const double w = tileWidth_, h = tileHeight_;
  switch (tile_mode) {
    case kTileTile: u = Wrap(u, w), v = Wrap(v, h); break;
    case kTileFlipX: u = Mirror(u, w), v = Wrap(v, h); break;
    case kTileFlipY: u = Wrap(u, w), v = Mirror(v, h); break;
    case kTileFlipXY: u = Mirror(u, w), v = Mirror(v, h); break;
    default: break;  // None: one tile, transparent around it
  }
  if (!(u >= 0 && u < w && v >= 0 && v < h)) return false;
  *column = static_cast<INT>(u);
  *row = static_cast<INT>(v);
  // A mirrored coordinate can land exactly on the far edge.
  if (*column >= static_cast<INT>(w)) *column = static_cast<INT>(w) - 1;
  if (*row >= static_cast<INT>(h)) *row = static_cast<INT>(h) - 1;
  return true;
}

UINT RIP_VisualBrush::ColorAt(double x, double y, BYTE* alpha) {
  *alpha = 0;
  INT column = 0, row = 0;
  if (!TilePixel(x, y, &column, &row)) return 0;
  const ImagePlane* values = tile_->colorPlane;
  const ImagePlane* alphas = tile_->alphaPlane;
  const size_t at = static_cast<size_t>(row) * static_cast<size_t>(tileWidth_) + static_cast<size_t>(column);
  *alpha = alphas && alphas->data ? alphas->data[at] : 255;
  if (!values || !values->data) return 0;
  if (values->bytesPerPixel == 4) {
    const BYTE* b = values->data + 4 * at;
    return UINT(b[0]) | UINT(b[1]) << 8 | UINT(b[2]) << 16 | UINT(b[3]) << 24;
  }
  return UINT(values->data[at]) << 24;  // grey is the colour word's black byte
}

std::unique_ptr<RIP_ImageBrushSP> RIP_VisualBrush::MakePainter(bool mono) {
  if (!RenderTile(mono)) return nullptr;
  // The tile paints through an image brush over it: the same tiling,
  // flipping and resampling as image brushes. The tile's box is its pixels
  // at 96 dpi, spread over the viewport.
  auto reader = std::unique_ptr<XPS_ImageReaderInDrv>(new (std::nothrow) XPS_ImageReaderInDrv(tile_.release()));
  if (!reader || !reader->Image()) return nullptr;
  std::unique_ptr<RIP_ImageBrushSP> painter(new (std::nothrow) RIP_ImageBrushSP());
  if (!painter) return nullptr;
  if (opacity >= 0.0 && opacity <= 1.0) painter->opacity = opacity;
  painter->originX = originX;
  painter->originY = originY;
  painter->deviceMatrix = deviceMatrix;
  painter->brush_transform = brush_transform;
  if (tile_mode >= kTileNone && tile_mode <= kTileFlipXY) painter->tile_mode = tile_mode;
  painter->viewbox = {{0, 0}, {tileWidth_, tileHeight_}};
  painter->viewport = viewport;
  painter->Inner().SetReader(std::move(reader));
  return painter;
}

bool RIP_VisualBrush::TileFill(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer,
                               Channel channel) {
  if (!writer) return false;
  std::unique_ptr<RIP_ImageBrushSP> painter = MakePainter(channel != Channel::kColor);
  if (!painter) return false;
  std::unique_ptr<ImageBuffer, TileDeleter> image;
  switch (channel) {
    case Channel::kColor: image.reset(RenderBrushImageColor(painter.get(), x0, y0, x1, y1)); break;
    case Channel::kMono: image.reset(RenderBrushImageMono(painter.get(), x0, y0, x1, y1)); break;
    case Channel::kAlpha: image.reset(RenderBrushImageAlpha(painter.get(), x0, y0, x1, y1)); break;
  }
  if (!image) return false;
  AppendImage(*image, x0, y0, x1, y1, writer, channel);
  return true;
}

bool RIP_VisualBrush::FillRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer,
                               Channel channel) {
  if (first < 0) return TileFill(x0, y0, x1, y1, writer, channel);
  const auto* own = dynamic_cast<XPS_OutputWriterInDrv*>(writer);
  const INT rows = own && own->Planes() ? ImageBuffer::Height(own->Planes()) : 0;
  if (rows <= 0) return false;
  const bool mono = channel != Channel::kColor;
  // The painter, with its tile, serves the fill from its first band to its
  // last; a band without one comes first.
  if (first == 0 || !bandPainter_ || bandPainterMono_ != mono) {
    bandPainter_ = MakePainter(mono);
    bandPainterMono_ = mono;
  }
  if (!bandPainter_) return false;
  // A painter of one value gives a one-pixel image, not bands.
  std::unique_ptr<ImageBuffer, TileDeleter> band(
      RenderBrushRows(bandPainter_.get(), mono, x0, y0, x1, y1, first, rows));
  const long long height = RoundHalfUp(Clamped(y1)) - RoundHalfUp(Clamped(y0));
  if (!band || first + rows >= height) bandPainter_.reset();
  if (!band) return false;
  AppendImage(*band, x0, y0, x1, y1, writer, channel, rows);
  return true;
}

namespace {

// One row of a plane as AppendImage reads it: every column of a 1 x 1 plane
// is its one pixel; past the plane's width or height there is none.
struct PlaneRow {
  const BYTE* data = nullptr;
  long long columns = 0;  // columns that have a pixel
  INT bytes = 0;          // per pixel
  bool one = false;

  PlaneRow(const ImagePlane* p, long long r) {
    if (!p || !p->data) return;
    bytes = p->bytesPerPixel;
    one = p->width == 1 && p->height == 1;
    if (one) {
      data = p->data;
    } else if (r < p->height) {
      data = p->data + static_cast<size_t>(r) * static_cast<size_t>(p->width) * static_cast<size_t>(bytes);
      columns = p->width;
    }
  }
  const BYTE* At(long long c) const {
    if (one) return data;
    return data && c < columns ? data + static_cast<size_t>(c) * static_cast<size_t>(bytes) : nullptr;
  }
};

}  // namespace

// AppendImage's colour pixels written in place in our own writer's buffer,
// row by row: the same words and alphas the appends would write, up to the
// same pixel when the buffer fills.
void RIP_VisualBrush::AppendColourRows(const ImageBuffer& image, long long width, long long height,
                                       XPS_OutputWriterInDrv* writer) {
  const ImagePlane* values = image.colorPlane;
  const ImagePlane* alphas = image.alphaPlane;
  const bool alphaPlane = alphas && alphas->data;
  for (long long r = 0; r < height; ++r) {
    BYTE* out = nullptr;
    BYTE* outAlpha = nullptr;
    const unsigned long long got = writer->NextColourPixels(static_cast<unsigned long long>(width), &out, &outAlpha);
    if (got == 0) return;  // the writer is full
    const PlaneRow v(values, r), a(alphaPlane ? alphas : nullptr, r);
    const long long n = static_cast<long long>(got);
    // A full row of four-byte values with alphas: the words are the value
    // bytes in order, as UINT(v[0]) | v[1] << 8 | ... stores them.
    if (std::endian::native == std::endian::little && v.bytes == 4 && !v.one && n <= v.columns && alphaPlane &&
        a.bytes == 1 && !a.one && n <= a.columns) {
      std::memcpy(out, v.data, static_cast<size_t>(4 * n));
      if (outAlpha) std::memcpy(outAlpha, a.data, static_cast<size_t>(n));
      continue;
    }
    for (long long c = 0; c < n; ++c) {
      const BYTE* pv = v.At(c);
      const BYTE* pa = a.At(c);
      // Without an alpha plane the value plane's pixels are opaque.
      const BYTE alpha = alphaPlane ? (pa ? *pa : 0) : (pv ? 255 : 0);
      UINT word = 0;
      if (pv) word = v.bytes == 4 ? UINT(pv[0]) | UINT(pv[1]) << 8 | UINT(pv[2]) << 16 | UINT(pv[3]) << 24
                                  : UINT(pv[0]) << 24;
      std::memcpy(out + 4 * c, &word, 4);
      if (outAlpha) outAlpha[c] = alpha;
    }
  }
}

// Writes the fill rectangle's pixels from a painted image of it; a 1 x 1
// image (a uniform answer) serves every pixel.
void RIP_VisualBrush::AppendImage(const ImageBuffer& image, double x0, double y0, double x1, double y1,
                                  XPS_OutputWriter* writer, Channel channel, long long rows) {
  const ImagePlane* values = image.colorPlane;
  const ImagePlane* alphas = image.alphaPlane;
  const long long width = RoundHalfUp(Clamped(x1)) - RoundHalfUp(Clamped(x0));
  const long long height = rows >= 0 ? rows : RoundHalfUp(Clamped(y1)) - RoundHalfUp(Clamped(y0));
  auto at = [&](const ImagePlane* p, long long c, long long r) -> const BYTE* {
    if (!p || !p->data) return nullptr;
    if (p->width == 1 && p->height == 1) return p->data;
    if (c >= p->width || r >= p->height) return nullptr;
    return p->data + (static_cast<size_t>(r) * static_cast<size_t>(p->width) + static_cast<size_t>(c)) *
                         static_cast<size_t>(p->bytesPerPixel);
  };
  if (channel == Channel::kColor && width > 0 && typeid(*writer) == typeid(XPS_OutputWriterInDrv)) {
    AppendColourRows(image, width, height, static_cast<XPS_OutputWriterInDrv*>(writer));
    return;
  }
  bool more = true;
  for (long long r = 0; r < height && more; ++r) {
    for (long long c = 0; c < width && more; ++c) {
      const BYTE* a = at(alphas, c, r);
      const BYTE* v = at(values, c, r);
      // Without an alpha plane the value plane's pixels are opaque.
      const BYTE alpha = alphas && alphas->data ? (a ? *a : 0) : (v ? 255 : 0);
      UINT word = 0;
      if (v) word = values->bytesPerPixel == 4 ? UINT(v[0]) | UINT(v[1]) << 8 | UINT(v[2]) << 16 | UINT(v[3]) << 24
                                               : UINT(v[0]) << 24;
      switch (channel) {
        case Channel::kColor: more = writer->AppendColorPixel(word, alpha); break;
        case Channel::kMono: more = writer->AppendMonoPixel(static_cast<BYTE>(word >> 24), alpha); break;
        case Channel::kAlpha: more = writer->AppendAlpha(alpha); break;
      }
    }
  }
}

bool RIP_VisualBrush::FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  return TileFill(x0, y0, x1, y1, writer, Channel::kColor);
}

bool RIP_VisualBrush::FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  return TileFill(x0, y0, x1, y1, writer, Channel::kMono);
}

bool RIP_VisualBrush::FillColorRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) {
  return FillRows(x0, y0, x1, y1, first, writer, Channel::kColor);
}

bool RIP_VisualBrush::FillMonoRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) {
  return FillRows(x0, y0, x1, y1, first, writer, Channel::kMono);
}

bool RIP_VisualBrush::FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  return TileFill(x0, y0, x1, y1, writer, Channel::kAlpha);
}

ImageBuffer* RIP_VisualBrush::RenderColorImage(double x0, double y0, double x1, double y1) {
  // Reads the tile present, rendering one first when there is none.
  if (!tile_ && !RenderTile(false)) return nullptr;
  long long w = RoundHalfUp(Clamped(x1)) - RoundHalfUp(Clamped(x0));
  long long h = RoundHalfUp(Clamped(y1)) - RoundHalfUp(Clamped(y0));
  if (w <= 0) w = 1;
  if (h <= 0) h = 1;
  if (double(w) * double(h) > kMaxTilePixels * 4) return nullptr;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::unique_ptr<BYTE[]> values(new (std::nothrow) BYTE[n * 4]);
  std::unique_ptr<BYTE[]> alphas(new (std::nothrow) BYTE[n]);
  if (!values || !alphas) return nullptr;
  const long long column0 = static_cast<long long>(Clamped(x0)), row0 = static_cast<long long>(Clamped(y0));
  const double o = opacity >= 0 && opacity <= 1 ? opacity : 1;
  for (long long r = 0; r < h; ++r) {
    for (long long c = 0; c < w; ++c) {
      const size_t i = static_cast<size_t>(r * w + c);
      BYTE alpha = 0;
      const UINT v = ColorAt(double(column0 + c) + 0.5, double(row0 + r) + 0.5, &alpha);
      BYTE* b = values.get() + 4 * i;
      b[0] = BYTE(v), b[1] = BYTE(v >> 8), b[2] = BYTE(v >> 16), b[3] = BYTE(v >> 24);
      alphas[i] = static_cast<BYTE>(alpha * o);
    }
  }
  ImageBuffer* image = ImageBuffer::CreateColor(values.get(), alphas.get(), static_cast<INT>(w), static_cast<INT>(h));
  if (image) {
    values.release();
    alphas.release();
  }
  return image;
}

}  // namespace zeprip
