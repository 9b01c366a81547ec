// The wrapper of the image brush: the element's attributes, forwarding to the
// per-pixel brush, and the fast path that resamples the image once per tile
// size and copies tiles as blocks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/image/prepared_image_cache.h"
#include "xpsripfilter/vector/image_brushes.h"
#include "xpsripfilter/vector/image_brush_support.h"
#include "xpsripfilter/vector/image_tile_copy.h"
#include "xpsripfilter/vector/image_tile_layout.h"
#include "xpsripfilter/vector/vector_geometry.h"

namespace zeprip {
namespace {

// A scaled image larger than this is not made: such a brush (a tiny
// viewbox blown up onto a large tile) is painted per pixel instead.
constexpr long long kMaxScaledPixels = 1LL << 26;

// The writer's buffer, its pixels undefined, taken out of the writer for
// direct plane writes and put back when done: filled once a fill has
// written every pixel of every plane.
class WriterImage {
 public:
  explicit WriterImage(XPS_OutputWriterInDrv* writer) : writer_(writer), image_(writer->TakeImageToFill()) {}
  ~WriterImage() { writer_->ReturnImage(image_, filled_); }
  WriterImage(const WriterImage&) = delete;
  WriterImage& operator=(const WriterImage&) = delete;
  ImageBuffer* get() const { return image_; }
  void Filled() { filled_ = true; }

 private:
  XPS_OutputWriterInDrv* writer_;
  ImageBuffer* image_;
  bool filled_ = false;
};

void ClearPlane(ImagePlane* p) {
  if (p && p->data) std::memset(p->data, 0, static_cast<size_t>(p->width) * p->height * p->bytesPerPixel);
}

size_t PlanePixels(const ImagePlane* p) {
  return p && p->data ? static_cast<size_t>(p->width) * static_cast<size_t>(p->height) : 0;
}

void MultiplyAlpha(ImageBuffer* target, double opacity) {
  if (!(opacity < 1.0)) return;
  ImagePlane* a = target->alphaPlane;
  const size_t n = PlanePixels(a);
  for (size_t i = 0; i < n; ++i) a->data[i] = ScaleAlpha(a->data[i], opacity);
}

// Whether a writer's buffer has the plane a fill writes: its alpha plane, or
// a value plane of the fill's pixel size.
bool HasPlane(const ImageBuffer* image, bool alpha, INT bytes) {
  const ImagePlane* p = !image ? nullptr : alpha ? image->alphaPlane : image->colorPlane;
  return p && p->data && (alpha || p->bytesPerPixel == bytes);
}

std::unique_ptr<XPS_ImageReaderInDrv> CloneReader(const XPS_ImageReaderInDrv& reader) {
  return std::unique_ptr<XPS_ImageReaderInDrv>(static_cast<XPS_ImageReaderInDrv*>(reader.Clone()));
}

bool SameSpan(const ScaledSpan& a, const ScaledSpan& b) {
  return a.size == b.size && a.nearMargin == b.nearMargin && a.farMargin == b.farMargin;
}

bool SameSizes(const std::vector<ScaledImageSize>& a, const std::vector<ScaledImageSize>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameSpan(a[i].x, b[i].x) || !SameSpan(a[i].y, b[i].y)) return false;
  return true;
}

// Which preparation made a prepared image (part of its key).
enum PreparedRoad : INT { kRoadEnlargeWhole = 1, kRoadShrinkWhole = 2, kRoadStrip = 3, kRoadWindow = 4 };

}  // namespace

struct RIP_ImageBrushSP::BandImages {
  Plane plane;
  int orientation;
  UINT tileMode;
  std::vector<ScaledImageSize> sizes;
  std::vector<std::unique_ptr<XPS_ImageReaderInDrv>> scaled;
};

RIP_ImageBrushSP::RIP_ImageBrushSP() = default;

// A source never used still holds its registration, which the inner brush
// releases.
RIP_ImageBrushSP::~RIP_ImageBrushSP() {
  if (image) inner_.SetSource(std::move(image));
}

RIP_ImageBrushSP::RIP_ImageBrushSP(const RIP_ImageBrushSP& o) : RIP_TileBrush(o), inner_(o.Inner()) {}

RIP_Brush* RIP_ImageBrushSP::Clone() const { return new (std::nothrow) RIP_ImageBrushSP(*this); }

RIP_ImageBrush& RIP_ImageBrushSP::Inner() const {
  if (image) inner_.SetSource(std::move(image));
  inner_.transform = brush_transform;
  inner_.viewbox = {viewbox.position.x, viewbox.position.y, viewbox.size.x, viewbox.size.y};
  inner_.viewport = {viewport.position.x, viewport.position.y, viewport.size.x, viewport.size.y};
  inner_.tileMode = static_cast<UINT>(tile_mode);
  inner_.originX = originX;
  inner_.originY = originY;
  inner_.deviceMatrix = deviceMatrix;
  if (opacity >= 0.0 && opacity <= 1.0) inner_.opacity = opacity;
  return inner_;
}

ImageBuffer* RIP_ImageBrushSP::RenderColorImage(double x0, double y0, double x1, double y1) {
  return Inner().RenderColorImage(x0, y0, x1, y1);
}
ImageBuffer* RIP_ImageBrushSP::RenderMonoImage(double x0, double y0, double x1, double y1) {
  return Inner().RenderMonoImage(x0, y0, x1, y1);
}
ImageBuffer* RIP_ImageBrushSP::RenderAlphaImage(double x0, double y0, double x1, double y1) {
  return Inner().RenderAlphaImage(x0, y0, x1, y1);
}
bool RIP_ImageBrushSP::UniformColor(UINT* color, BYTE* alpha) { return Inner().UniformColor(color, alpha); }
bool RIP_ImageBrushSP::UniformMono(BYTE* value, BYTE* alpha) { return Inner().UniformMono(value, alpha); }
bool RIP_ImageBrushSP::UniformAlpha(BYTE* alpha) { return Inner().UniformAlpha(alpha); }
bool RIP_ImageBrushSP::IsUniform() { return Inner().IsUniform(); }
bool RIP_ImageBrushSP::IsTransformInvertible() { return Inner().IsTransformInvertible(); }
bool RIP_ImageBrushSP::Prepare(const AffineMatrix* device) { return Inner().Prepare(device); }
UINT RIP_ImageBrushSP::ColorAt(double x, double y, BYTE* alpha) { return Inner().ColorAt(x, y, alpha); }

bool RIP_ImageBrushSP::HasTransparency() const { return coverageKind == 2 || (coverageKind == 3 && Inner().HasTransparency()); }
bool RIP_ImageBrushSP::HasBinaryAlpha() const { return coverageKind == 1 || (coverageKind == 3 && Inner().HasBinaryAlpha()); }

bool RIP_ImageBrushSP::DumpMarkup(double x0, double y0, double x1, double y1, const std::u16string& baseName,
                                  int indent, std::ostream& out) {
  return Inner().DumpMarkup(x0, y0, x1, y1, baseName, indent, out);
}

bool RIP_ImageBrushSP::FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  return Fill(Plane::kColor, x0, y0, x1, y1, writer);
}
bool RIP_ImageBrushSP::FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  return Fill(Plane::kMono, x0, y0, x1, y1, writer);
}
bool RIP_ImageBrushSP::FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  return Fill(Plane::kAlpha, x0, y0, x1, y1, writer);
}

bool RIP_ImageBrushSP::FillColorRows(double x0, double y0, double x1, double y1, int first,
                                     XPS_OutputWriter* writer) {
  return FillRows(Plane::kColor, x0, y0, x1, y1, first, writer);
}
bool RIP_ImageBrushSP::FillMonoRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) {
  return FillRows(Plane::kMono, x0, y0, x1, y1, first, writer);
}

// The steps of Fill that leave each row as the whole fill leaves it, and
// only those: where Fill would take another road the band is refused.
bool RIP_ImageBrushSP::FillRows(Plane plane, double x0, double y0, double x1, double y1, int first,
                                XPS_OutputWriter* writer) {
  if (first < 0) return Fill(plane, x0, y0, x1, y1, writer);
  RIP_ImageBrush& inner = Inner();
  inner.SetDeviceRect(x0, y0, x1, y1);
  auto* own = dynamic_cast<XPS_OutputWriterInDrv*>(writer);
  if (!own || !HasPlane(own->Planes(), false, plane == Plane::kColor ? 4 : 1) || !inner.Reader()) return false;
  WriterImage target(own);
  if (FillUniformImage(plane, target.get())) {
    target.Filled();
    return true;
  }
  if (!FillTiled(plane, target.get(), first) && !FillTransformed(plane, target.get(), first)) return false;
  MultiplyAlpha(target.get(), opacity);
  target.Filled();
  return true;
}

bool RIP_ImageBrushSP::Fill(Plane plane, double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  RIP_ImageBrush& inner = Inner();
  inner.SetDeviceRect(x0, y0, x1, y1);
  // The fast paths write the planes of our own writers directly; any other
  // writer, and an image that cannot be decoded, go the per-pixel way (which
  // paints an undecodable image transparent).
  auto* own = dynamic_cast<XPS_OutputWriterInDrv*>(writer);
  if (own && HasPlane(own->Planes(), plane == Plane::kAlpha, plane == Plane::kColor ? 4 : 1) && inner.Reader()) {
    WriterImage target(own);
    if (plane != Plane::kAlpha && FillUniformImage(plane, target.get())) {
      target.Filled();
      return true;
    }
    if (FillTiled(plane, target.get()) || FillTransformed(plane, target.get())) {
      // An alpha fill leaves the value plane as a cleared buffer had it.
      if (plane == Plane::kAlpha) ClearPlane(target.get()->colorPlane);
      MultiplyAlpha(target.get(), opacity);
      target.Filled();
      return true;
    }
  }
  switch (plane) {
    case Plane::kColor: return inner.FillColor(x0, y0, x1, y1, writer);
    case Plane::kMono: return inner.FillMono(x0, y0, x1, y1, writer);
    case Plane::kAlpha: return inner.FillAlpha(x0, y0, x1, y1, writer);
  }
  return false;
}

// A small image whose pixels are all equal fills the writer with its value
// when every tile shows only that image.
bool RIP_ImageBrushSP::FillUniformImage(Plane plane, ImageBuffer* target) {
  XPS_ImageReaderInDrv* reader = inner_.Reader();
  const ImageBuffer* image = reader->Image();
  if (!image || !image->uniform || inner_.tileMode == kImageTileNone) return false;
  const double dpiX = reader->GetDpiX(), dpiY = reader->GetDpiY();
  if (!(dpiX > 0.0 && dpiY > 0.0)) return false;
  const RIP_ImageBrush::Box& vb = inner_.viewbox;
  const BoundsRect viewboxBounds = {vb.x + vb.width, vb.y + vb.height, vb.x, vb.y};
  const BoundsRect imageBounds = {reader->GetWidth() * 96.0 / dpiX, reader->GetHeight() * 96.0 / dpiY, 0.0, 0.0};
  const int relation = zepvector::CompareBounds(viewboxBounds, imageBounds);
  if (relation != 1 && relation != 2) return false;
  ImagePlane* value = target->colorPlane;
  const INT bytes = plane == Plane::kColor ? 4 : 1;
  if (!value || !value->data || value->bytesPerPixel != bytes) return false;
  UINT colour = 0;
  BYTE grey = 0, alpha = 0;
  if (plane == Plane::kColor ? !reader->ReadColorPixel(&colour, &alpha, 0) : !reader->ReadMonoPixel(&grey, &alpha, 0))
    return false;
  const size_t n = PlanePixels(value);
  if (bytes == 4) {
    for (size_t i = 0; i < n; ++i) std::memcpy(value->data + 4 * i, &colour, 4);
  } else {
    std::memset(value->data, grey, n);
  }
  if (PlanePixels(target->alphaPlane) != 0)
    std::memset(target->alphaPlane->data, ScaleAlpha(alpha, opacity), PlanePixels(target->alphaPlane));
  return true;
}

bool RIP_ImageBrushSP::FillTiled(Plane plane, ImageBuffer* target, int first) {
  XPS_ImageReaderInDrv& reader = *inner_.Reader();
  // Brush units to device pixels; the device rectangle is in pixels of the
  // render origin's frame.
  AffineMatrix m = ComposeImageMatrix(inner_.transform, deviceMatrix);
  m.dx += originX;
  m.dy += originY;
  const int orientation = OrientationClass(m);
  if (orientation == 8) return false;
  const INT iw = reader.GetWidth(), ih = reader.GetHeight();
  const double dpiX = reader.GetDpiX(), dpiY = reader.GetDpiY();
  if (iw <= 0 || ih <= 0 || !(dpiX > 0.0 && dpiY > 0.0)) return false;
  const DeviceRect& r = inner_.lastRect;
  if (r.width == 0 || r.height == 0 || r.width > INT32_MAX || r.height > INT32_MAX) return false;
  const TileRect device = {r.x0, r.y0, static_cast<INT>(r.width), static_cast<INT>(r.height)};
  const RIP_ImageBrush::Box& vb = inner_.viewbox;
  const RIP_ImageBrush::Box& vp = inner_.viewport;
  TileGeometry g;
  OrientTileGeometry(orientation, m, vb.x, vb.y, vb.width, vb.height, vp.x, vp.y, vp.width, vp.height, dpiX, dpiY,
                     static_cast<UINT>(iw), static_cast<UINT>(ih), inner_.tileMode, device, &g);
  if (!(g.viewportWidth > 0.0 && g.viewportHeight > 0.0)) return false;

  const bool tiled = g.tileMode != kImageTileNone;
  const bool band = first >= 0;
  if (!tiled) {
    const bool overlaps = g.viewportX < static_cast<double>(device.x0) + device.width &&
                          g.viewportX + g.viewportWidth > device.x0 &&
                          g.viewportY < static_cast<double>(device.y0) + device.height &&
                          g.viewportY + g.viewportHeight > device.y0;
    if (!overlaps) return false;
  }
  if (!(g.viewboxX < g.imageWidth && g.viewboxY < g.imageHeight && std::trunc(g.viewboxWidth) + g.viewboxX > 0 &&
        std::trunc(g.viewboxHeight) + g.viewboxY > 0))
    return false;

  // The sizes to which the whole image is scaled, one per tile size.
  const double farX = g.imageWidth - (g.viewboxX + g.viewboxWidth);
  const double farY = g.imageHeight - (g.viewboxY + g.viewboxHeight);
  TileLayout layout;
  TilePlacement placement;
  std::vector<ScaledImageSize> sizes;
  if (tiled) {
    if (!LayoutTiles(g, &layout)) return false;
    const auto rounded = [](double v) { return static_cast<INT>(std::trunc(v + 0.5)); };
    for (const TileSize& t : layout.variants) {
      ScaledImageSize s;
      if (!ScaledImageSpan(t.width != 0 ? t.width : rounded(g.viewportWidth), g.imageWidth, g.viewboxX, farX, &s.x) ||
          !ScaledImageSpan(t.height != 0 ? t.height : rounded(g.viewportHeight), g.imageHeight, g.viewboxY, farY, &s.y))
        return false;
      sizes.push_back(s);
    }
  } else {
    const double left = std::floor(g.viewportX), top = std::floor(g.viewportY);
    const double width = std::ceil(g.viewportX + g.viewportWidth) - left;
    const double height = std::ceil(g.viewportY + g.viewportHeight) - top;
    if (!(width < INT32_MAX && height < INT32_MAX)) return false;
    placement = {static_cast<long long>(left) - device.x0, static_cast<long long>(top) - device.y0};
    ScaledImageSize s;
    if (!ScaledImageSpan(static_cast<INT>(width), g.imageWidth, g.viewboxX, farX, &s.x) ||
        !ScaledImageSpan(static_cast<INT>(height), g.imageHeight, g.viewboxY, farY, &s.y))
      return false;
    sizes.push_back(s);
  }
  for (const ScaledImageSize& s : sizes)
    if (static_cast<long long>(s.x.size) * s.y.size > kMaxScaledPixels) return false;

  // The value plane must be of the kind the fill writes.
  const ImageBuffer* source = reader.Image();
  const ImagePlane* value = source ? source->colorPlane : nullptr;
  if (plane != Plane::kAlpha && (!value || value->bytesPerPixel != (plane == Plane::kColor ? 4 : 1))) return false;

  // One placement of an enlarged image needs only the scaled pixels it
  // shows (of this band, when banded): those alone are made.
  if (!tiled && DrawEnlargedWindow(plane, reader, orientation, g.tileMode, sizes[0], placement, first, target))
    return true;

  // Later bands of a fill draw from the images its first band made.
  const bool kept = band && bandImages_ && bandImages_->plane == plane && bandImages_->orientation == orientation &&
                    bandImages_->tileMode == g.tileMode && SameSizes(bandImages_->sizes, sizes);
  std::vector<std::unique_ptr<XPS_ImageReaderInDrv>> made;
  if (!kept) {
    bandImages_.reset();
    if (!ScaleImages(reader, orientation, g.tileMode, sizes, &made)) return false;
  }
  std::vector<std::unique_ptr<XPS_ImageReaderInDrv>>& scaled = kept ? bandImages_->scaled : made;
  std::vector<ScaledTileImage> images;
  for (size_t i = 0; i < sizes.size(); ++i) images.push_back({scaled[i]->Image(), sizes[i]});

  if (tiled) {
    // Tiles need not reach every pixel.
    ClearPlane(target->colorPlane);
    ClearPlane(target->alphaPlane);
    // A band is the rows of the whole region from `first`.
    const TileRows rows = {first, r.height};
    const TileRows* in = band ? &rows : nullptr;
    if (plane == Plane::kColor) DrawTiledColor(layout, images, target, in);
    if (plane == Plane::kMono) DrawTiledMono(layout, images, target, in);
    DrawTiledAlpha(layout, images, target, in);
  } else {
    // A band is the rows of the whole rectangle from `first`.
    if (band) placement.y -= first;
    if (plane == Plane::kColor) DrawSingleColor(placement, images[0], target);
    if (plane == Plane::kMono) DrawSingleMono(placement, images[0], target);
    DrawSingleAlpha(placement, images[0], target);
  }
  if (band && !kept) bandImages_.reset(new (std::nothrow) BandImages{plane, orientation, g.tileMode, sizes, std::move(made)});
  // The last band lets the images go.
  if (band && static_cast<long long>(first) + ImageBuffer::Height(target) >= r.height) bandImages_.reset();
  return true;
}

bool RIP_ImageBrushSP::DrawEnlargedWindow(Plane plane, XPS_ImageReaderInDrv& reader, int orientation, UINT tileMode,
                                          const ScaledImageSize& size, TilePlacement placement, int first,
                                          ImageBuffer* target) const {
  const INT iw = reader.GetWidth(), ih = reader.GetHeight();
  const long long height = size.y.size;
  // ScaleImages' enlargement of a whole image (not a strip).
  if (iw <= 1 || ih <= 1 || !(height * height > static_cast<long long>(iw) * ih) || height <= 0) return false;
  // The scaled pixels DrawSingle reads for the target's rows and columns.
  const bool band = first >= 0;
  if (band) placement.y -= first;
  long long dx, sx, cx, dy, sy, cy;
  if (!SingleSpan(placement.x, size.x, ImageBuffer::Width(target), &dx, &sx, &cx) ||
      !SingleSpan(placement.y, size.y, ImageBuffer::Height(target), &dy, &sy, &cy))
    return false;
  const ScaleWindow window = {static_cast<INT>(sy), static_cast<INT>(cy), static_cast<INT>(sx), static_cast<INT>(cx)};
  // A band's rows are a slice of a large image, whose slices would only
  // push each other out: bands are made afresh, whole placements kept.
  PreparedImageKey key;
  std::shared_ptr<ImageBuffer> kept;
  if (!band) {
    key = PreparedKey(reader, size, static_cast<INT>(tileMode), orientation, kRoadWindow);
    key.firstRow = window.firstRow, key.rowCount = window.rowCount;
    key.firstColumn = window.firstColumn, key.columnCount = window.columnCount;
    kept = JobPreparedImages().Find(key);
  }
  std::unique_ptr<XPS_ImageReaderInDrv> part;
  if (kept) {
    part.reset(new (std::nothrow) XPS_ImageReaderInDrv(std::move(kept)));
    if (!part) return false;
  } else {
    part = CloneReader(reader);
    if (!part || !part->ApplyOrientation(orientation) ||
        !part->ResizeWindow(size.y.size, size.x.size, static_cast<INT>(tileMode), window))
      return false;
    if (!band && part->GetWidth() == cx && part->GetHeight() == cy) JobPreparedImages().Insert(key, *part->Image());
  }
  if (part->GetWidth() != cx || part->GetHeight() != cy) return false;
  const ScaledTileImage image = {part->Image(), size, true, sy, sx};
  if (plane == Plane::kColor) DrawSingleColor(placement, image, target);
  if (plane == Plane::kMono) DrawSingleMono(placement, image, target);
  DrawSingleAlpha(placement, image, target);
  return true;
}

// The key of what a preparation makes of the reader's image: its part
// names, the digest of its pixels (worked out once per image the brush
// draws) and the preparation.
PreparedImageKey RIP_ImageBrushSP::PreparedKey(const XPS_ImageReaderInDrv& reader, const ScaledImageSize& size,
                                               INT edgeMode, int orientation, INT road) const {
  const ImageBuffer* image = reader.Image();
  const ImagePlane* value = image ? image->colorPlane : nullptr;
  const BYTE* data = value ? value->data : nullptr;
  if (image != digestOf_ || data != digestData_) {
    digest_ = image ? DigestImage(*image) : ImageDigest{};
    digestOf_ = image;
    digestData_ = data;
  }
  PreparedImageKey key;
  key.imageUri = reader.ImageUri();
  key.profileUri = reader.ProfileUri();
  key.source = digest_;
  key.width = size.x.size;
  key.height = size.y.size;
  key.edgeMode = edgeMode;
  key.orientation = orientation;
  key.road = road;
  return key;
}

// Scaled, upright images of the reader, one per size. Orientation goes to
// whichever is smaller: the source before an enlargement, the scaled copies
// otherwise. The reader stays as decoded; the copies share its pixels until
// changed.
bool RIP_ImageBrushSP::ScaleImages(XPS_ImageReaderInDrv& reader, int orientation, UINT tileMode,
                                   const std::vector<ScaledImageSize>& sizes,
                                   std::vector<std::unique_ptr<XPS_ImageReaderInDrv>>* scaled) const {
  const INT iw = reader.GetWidth(), ih = reader.GetHeight();
  const bool quarter = IsQuarterTurnClass(orientation);
  const long long firstHeight = sizes[0].y.size;
  const bool enlarge = firstHeight * firstHeight > static_cast<long long>(iw) * ih;
  std::unique_ptr<XPS_ImageReaderInDrv> upright = CloneReader(reader);
  if (!upright) return false;
  if (enlarge && !upright->ApplyOrientation(orientation)) return false;
  // An enlarged strip is resampled along its length only; the copies repeat
  // it across the other axis as they draw, instead of a page-sized copy.
  const INT uw = upright->GetWidth(), uh = upright->GetHeight();
  const bool strip = enlarge && (uw == 1) != (uh == 1);
  for (const ScaledImageSize& s : sizes) {
    const INT width = strip && uw == 1 ? 1 : s.x.size, height = strip && uh == 1 ? 1 : s.y.size;
    const INT edgeMode = static_cast<INT>(strip || enlarge ? tileMode : inner_.tileMode);
    const INT road = strip ? kRoadStrip : enlarge ? kRoadEnlargeWhole : kRoadShrinkWhole;
    const PreparedImageKey key = PreparedKey(reader, s, edgeMode, orientation, road);
    if (std::shared_ptr<ImageBuffer> kept = JobPreparedImages().Find(key)) {
      std::unique_ptr<XPS_ImageReaderInDrv> hit(new (std::nothrow) XPS_ImageReaderInDrv(std::move(kept)));
      if (!hit || hit->GetWidth() != width || hit->GetHeight() != height) return false;
      scaled->push_back(std::move(hit));
      continue;
    }
    std::unique_ptr<XPS_ImageReaderInDrv> copy = CloneReader(*upright);
    if (!copy) return false;
    if (strip) {
      if (!copy->ResizeStrip(s.y.size, s.x.size, static_cast<INT>(tileMode))) return false;
    } else if (enlarge) {
      if (!copy->Resize(s.y.size, s.x.size, static_cast<INT>(tileMode))) return false;
    } else {
      const INT w = quarter ? s.y.size : s.x.size, h = quarter ? s.x.size : s.y.size;
      if (!copy->Resize(h, w, static_cast<INT>(inner_.tileMode)) || !copy->ApplyOrientation(orientation)) return false;
    }
    if (copy->GetWidth() != width || copy->GetHeight() != height) return false;
    JobPreparedImages().Insert(key, *copy->Image());
    scaled->push_back(std::move(copy));
  }
  return true;
}

// A general affine placement: the image resampled in one piece onto the
// device rectangle.
bool RIP_ImageBrushSP::FillTransformed(Plane plane, ImageBuffer* target, int first) {
  const AffineMatrix m0 = ComposeImageMatrix(inner_.transform, deviceMatrix);
  if (OrientationClass(m0) != 8) return false;
  const RIP_ImageBrush::Box& vb = inner_.viewbox;
  const RIP_ImageBrush::Box& vp = inner_.viewport;
  if (vb.width == 0.0 || vb.height == 0.0) return false;
  // Absolute viewbox units onto the viewport, then the brush and device
  // matrices, in pixels of the render origin's frame.
  const double kx = vp.width / vb.width, ky = vp.height / vb.height;
  const AffineMatrix place = {kx, 0, 0, ky, vp.x - vb.x * kx, vp.y - vb.y * ky};
  AffineMatrix m = ComposeImageMatrix(place, m0);
  m.dx += originX;
  m.dy += originY;
  const DeviceRect& r = inner_.lastRect;
  ImageTransformRecord t;
  t.m11 = static_cast<float>(m.m11);
  t.m12 = static_cast<float>(m.m12);
  t.m21 = static_cast<float>(m.m21);
  t.m22 = static_cast<float>(m.m22);
  t.dx = static_cast<float>(m.dx);
  t.dy = static_cast<float>(m.dy);
  t.viewboxX = static_cast<float>(vb.x);
  t.viewboxY = static_cast<float>(vb.y);
  t.viewboxWidth = static_cast<float>(vb.width);
  t.viewboxHeight = static_cast<float>(vb.height);
  t.tileWidth = static_cast<float>(vp.width);
  t.tileHeight = static_cast<float>(vp.height);
  t.tileMode = static_cast<INT>(inner_.tileMode);
  const long long right = static_cast<long long>(r.x0) + r.width, bottom = static_cast<long long>(r.y0) + r.height;
  if (right > INT32_MAX || bottom > INT32_MAX) return false;
  t.left = r.x0;
  t.top = r.y0;
  t.right = static_cast<INT>(right);
  t.bottom = static_cast<INT>(bottom);
  // Each pixel is resampled from its own device position: a band is the
  // whole rectangle's rows from `first`, once the whole would be made.
  size_t rows = r.height;
  if (first >= 0) {
    if (static_cast<long long>(r.width) * r.height > XPS_ImageReaderInDrv::kMaxTransformPixels) return false;
    rows = static_cast<size_t>(ImageBuffer::Height(target));
    if (first + rows > r.height) return false;
    t.top = r.y0 + first;
    t.bottom = t.top + static_cast<INT>(rows);
  }

  std::unique_ptr<XPS_ImageReaderInDrv> copy = CloneReader(*inner_.Reader());
  if (!copy || !copy->TransformImage(t)) return false;
  const ImageBuffer* out = copy->Image();
  const size_t n = static_cast<size_t>(r.width) * rows;
  ImagePlane* alpha = target->alphaPlane;
  if (PlanePixels(alpha) != 0 && PlanePixels(alpha) != n) return false;
  // A resampled image without alpha is opaque only where tiles cover the
  // whole plane; an untiled one, or one whose viewbox leaves the image,
  // would paint its uncovered pixels opaque.
  const bool covered = inner_.tileMode != kImageTileNone && !inner_.viewboxOutsideImage;
  if (PlanePixels(out->alphaPlane) != n && !covered) return false;
  if (plane != Plane::kAlpha) {
    const ImagePlane* from = out->colorPlane;
    ImagePlane* to = target->colorPlane;
    if (!from || !to || PlanePixels(from) != n || PlanePixels(to) != n || from->bytesPerPixel != to->bytesPerPixel)
      return false;
    std::memcpy(to->data, from->data, n * static_cast<size_t>(to->bytesPerPixel));
  }
  if (PlanePixels(alpha) != 0) {
    if (PlanePixels(out->alphaPlane) == n) {
      std::memcpy(alpha->data, out->alphaPlane->data, n);
    } else {
      std::memset(alpha->data, 255, n);
    }
  }
  return true;
}

}  // namespace zeprip
