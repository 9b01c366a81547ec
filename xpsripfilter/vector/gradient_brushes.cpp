/*
 * Answers a brush's uniform-value questions and paints linear gradients. Prepare has to come
 * first, because painting maps device pixels back through the matrix it stores. A linear fill
 * enters FillForm, which fixes the lookup for one form and hands it to Fill; there PrepareGeometry
 * derives the axis and synchronises the stop table before the first lookup. Fill then steps a
 * parameter from pixel to pixel, lets the spread method turn it into a table offset, and stores or
 * appends the result.
 */
#include "xpsripfilter/vector/gradient_brushes.h"

#include <cmath>
#include <new>
#include <string>

#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/image/image_dump.h"
#include "xpsripfilter/vector/gradient_fill_support.h"
#include "xpsripfilter/vector/vector_geometry.h"

namespace zeprip {

// ---- what both gradients share ----

RIP_GradientBrush::RIP_GradientBrush(const RIP_GradientBrush& o)
    : RIP_Brush(o),
      spread_method(o.spread_method),
      interpolation_mode(o.interpolation_mode),
      brush_transform(o.brush_transform),
      gradientToDevice(o.gradientToDevice),
      deviceToGradient(o.deviceToGradient) {
  if (o.stops) {
    stops.reset(o.stops->Copy());
    if (stops) stops->Sync(spread_method, interpolation_mode);
  }
}

// A zero determinant means the device matrix flattens the plane to a line or a point, leaving no
// area to paint.
bool RIP_GradientBrush::DeviceSingular() const {
  return deviceMatrix.m11 * deviceMatrix.m22 - deviceMatrix.m12 * deviceMatrix.m21 == 0;
}

bool RIP_GradientBrush::IsTransformInvertible() {
  return brush_transform.m11 * brush_transform.m22 - brush_transform.m12 * brush_transform.m21 != 0;
}

// Looks at neither the stops nor the spread method, so Uniform can still return false after a true
// answer here.
bool RIP_GradientBrush::IsUniform() {
  return DeviceSingular() || opacity == 0 || !IsTransformInvertible() || !HasExtent();
}

// The way back undoes the two steps in the opposite order: with a brush scale of 2 and a device
// shift of 10, gradient 3 goes to 16, and the inverse subtracts 10 before it halves. A null
// `device` means the brush's deviceMatrix; a given one is used but not stored.
bool RIP_GradientBrush::Prepare(const AffineMatrix* device) {
  const AffineMatrix m = device ? *device : deviceMatrix;
  gradientToDevice = ThenMatrix(brush_transform, m);
  deviceToGradient = ThenMatrix(zepvector::InvertMatrix(m), zepvector::InvertMatrix(brush_transform));
  return true;
}

// Both settings are public fields that can change between paints, so they are passed on again
// before lookups.
void RIP_GradientBrush::SyncTable() {
  if (stops) stops->Sync(spread_method, interpolation_mode);
}

bool RIP_GradientBrush::HasTransparency() const { return (stops && stops->HasAlpha()) || opacity != 1.0; }

// True with value and alpha 0 means that nothing is painted. False means the gradient varies, or
// that it has no stops or no valid spread method.
bool RIP_GradientBrush::Uniform(int form, UINT* value, BYTE* alpha) {
  *value = 0;
  *alpha = 0;
  if (DeviceSingular() || opacity == 0) return true;
  if (IsTransformInvertible() && HasExtent()) return false;
  if (!stops || !ValidSpread()) return false;
  SyncTable();
  // With no extent the whole plane counts as beyond the end, so pad shows the last colour
  // everywhere.
  if (spread_method == kSpreadPad) {
    const GradientPixel p = GradientLookup(stops.get(), form, kGradientHighClamp, opacity);
    *value = p.value;
    *alpha = p.alpha;
    return true;
  }
  // Reflect and repeat show every entry equally often: their mean, byte by
  // byte.
  unsigned sums[4] = {}, alphaSum = 0;
  for (int i = 0; i < kGradientEntries; ++i) {
    // Opacity is 1.0 here because Painted applies it once to the mean alpha; a mean of 255 at
    // opacity 0.5 ends as 127.
    const GradientPixel p = GradientLookup(stops.get(), form, i / 256.0, 1.0);
    for (int b = 0; b < 4; ++b) sums[b] += (p.value >> (8 * b)) & 0xFF;
    alphaSum += p.alpha;
  }
  for (int b = 0; b < 4; ++b) *value |= (sums[b] / kGradientEntries) << (8 * b);
  *alpha = Painted(static_cast<BYTE>(alphaSum / kGradientEntries));
  return true;
}

bool RIP_GradientBrush::UniformColor(UINT* color, BYTE* alpha) { return Uniform(kTableColor, color, alpha); }

bool RIP_GradientBrush::UniformMono(BYTE* grey, BYTE* alpha) {
  UINT v = 0;
  const bool uniform = Uniform(kTableMono, &v, alpha);
  *grey = static_cast<BYTE>(v);
  return uniform;
}

bool RIP_GradientBrush::UniformAlpha(BYTE* alpha) {
  UINT v = 0;
  return Uniform(kTableAlpha, &v, alpha);
}

// The element refers to the file that holds colour and alpha together. It is written even when no
// image could be rendered, then with a 0 by 0 viewbox.
bool RIP_GradientBrush::DumpMarkup(double x0, double y0, double x1, double y1, const std::u16string& baseName,
                                   int indent, std::ostream& out) {
  PrepareGeometry();
  ImageBuffer* image = RenderColorImage(x0, y0, x1, y1);
  if (image) {
    auto name = [&](const char16_t* suffix) { return baseName + suffix; };
    const std::u16string colour = name(u"_r.tiff"), alpha = name(u"_o.tiff"), both = name(u".tiff");
    DumpPlaneTiff(reinterpret_cast<const WCHAR*>(colour.c_str()), 96.0, 96.0, image->colorPlane);
    DumpAlphaPlaneTiff(reinterpret_cast<const WCHAR*>(alpha.c_str()), 96.0, 96.0, image->alphaPlane);
    DumpColorBufferTiff(image->colorPlane, image->alphaPlane, reinterpret_cast<const WCHAR*>(both.c_str()), 96.0,
                        96.0);
  }
  std::string source;
  for (char16_t c : baseName) source.push_back(c < 0x80 ? static_cast<char>(c) : '_');
  out << std::string(2 * static_cast<size_t>(indent > 0 ? indent : 0), ' ') << "<ImageBrush ImageSource=\"" << source
      << ".tiff\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\" Opacity=\"" << opacity << "\" Viewbox=\"0, 0 "
      << (image ? ImageBuffer::Width(image) : 0) << ", " << (image ? ImageBuffer::Height(image) : 0)
      << "\" Viewport=\"" << x0 << ", " << y0 << " " << x1 - x0 << ", " << y1 - y0 << "\" />\n";
  if (image) ImageBuffer::Delete(&image);
  return true;
}

bool RIP_GradientBrush::FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  return FillForm(kTableColor, x0, y0, x1, y1, writer, 0, -1);
}

bool RIP_GradientBrush::FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  return FillForm(kTableMono, x0, y0, x1, y1, writer, 0, -1);
}

bool RIP_GradientBrush::FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer) {
  return FillForm(kTableAlpha, x0, y0, x1, y1, writer, 0, -1);
}

// Paints one band of a taller fill: the corners stay those of the whole rectangle and the writer's
// buffer height gives the row count. For 100 rows in buffers of 32, `first` runs 0, 32, 64, 96,
// and the last buffer must be 4 rows high, since a band reaching past the bottom is refused.
bool RIP_GradientBrush::FillColorRows(double x0, double y0, double x1, double y1, int first,
                                      XPS_OutputWriter* writer) {
  return first < 0 ? FillColor(x0, y0, x1, y1, writer)
                   : FillForm(kTableColor, x0, y0, x1, y1, writer, first, WriterRows(writer));
}

bool RIP_GradientBrush::FillMonoRows(double x0, double y0, double x1, double y1, int first, XPS_OutputWriter* writer) {
  return first < 0 ? FillMono(x0, y0, x1, y1, writer)
                   : FillForm(kTableMono, x0, y0, x1, y1, writer, first, WriterRows(writer));
}

// ---- linear gradient ----

void RIP_LinearGradientBrush::PrepareGeometry() {
  // Scales the projection so that the start is 0 and the end 1. From (0, 0) to (200, 0) the
  // direction is (1, 0) and the scale 1/200, so x = 50 gives 0.25. Coinciding points get zeros
  // instead of a division by zero.
  const double dx = end_point.x - start_point.x, dy = end_point.y - start_point.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  directionX_ = length != 0 ? dx / length : 0.0;
  directionY_ = length != 0 ? dy / length : 0.0;
  normalX_ = -directionY_;
  normalY_ = directionX_;
  directionNorm_ = directionX_ * directionX_ + directionY_ * directionY_;
  parameterScale_ = length != 0 ? directionNorm_ / length : 0.0;
  SyncTable();
}

double RIP_LinearGradientBrush::ParameterAt(double x, double y) const {
  const VectorPoint g = deviceToGradient.Map({x - originX, y - originY});
  return ((g.x - start_point.x) * directionX_ + (g.y - start_point.y) * directionY_) * parameterScale_;
}

// Takes one of three routes: one lookup per row when the parameter is constant along it, rows
// shared among workers for large page buffers, or pixels appended in order. The map is affine, so
// constant steps per column and row replace a matrix mapping per pixel.
template <class Pixel>
bool RIP_LinearGradientBrush::Fill(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer, int form,
                                   Pixel pixel, int first, int rows) {
  PrepareGeometry();
  GradientRect r;
  if (!writer || !stops || !ValidSpread() || !GradientPixelRect(x0, y0, x1, y1, &r)) return false;
  if (r.width <= 0 || r.height <= 0) return true;
  // The parameter steps from the whole rectangle's first pixel, so that a
  // band of rows gets the values the whole fill gives them.
  const double t00 = ParameterAt(r.column, r.row);
  const double dx = ParameterAt(r.column + 1.0, r.row) - t00;
  const double dy = ParameterAt(r.column, r.row + 1.0) - t00;
  GradientRect band = r;
  if (rows >= 0) {
    // The subtraction keeps first + rows from overflowing. This refusal must precede
    // WriterPlanesOf, which tells the writer that its whole buffer will be written.
    if (first < 0 || rows > r.height - first) return false;
    band.height = rows;
  } else {
    first = 0;
  }
  if (dx == 0) {
    // The parameter is constant along rows: one lookup per row, block writes.
    WriterPlanes planes;
    const bool direct = WriterPlanesOf(writer, band, form, &planes);
    for (int i = 0; i < band.height; ++i) {
      const GradientPixel p = pixel(GradientSpreadOffset(spread_method, t00 + (first + i) * dy));
      p.FillRow(writer, direct ? &planes : nullptr, static_cast<size_t>(i) * static_cast<size_t>(r.width), r.width);
    }
    return true;
  }
  WriterPlanes planes;
  if (WriterPlanesOf(writer, band, form, &planes)) {
    pixel(t00);  // builds the stop table here; the workers only read it
    // Each row steps its own parameter from its start, as below.
    const bool shared = FillRowsOnWorkers(band, [&](int i) {
      double t = t00 + (first + i) * dy;
      const size_t start = static_cast<size_t>(i) * static_cast<size_t>(r.width);
      for (int j = 0; j < r.width; ++j, t += dx)
        pixel(GradientSpreadOffset(spread_method, t)).FillRow(writer, &planes, start + j, 1);
    });
    if (shared) return true;
  }
  // Appended pixels carry no position, so they must go row by row, left to right.
  for (int i = 0; i < band.height; ++i) {
    double t = t00 + (first + i) * dy;
    for (int j = 0; j < r.width; ++j, t += dx) pixel(GradientSpreadOffset(spread_method, t)).Append(writer);
  }
  return true;
}

bool RIP_LinearGradientBrush::FillForm(int form, double x0, double y0, double x1, double y1, XPS_OutputWriter* writer,
                                       int first, int rows) {
  return WithFormLookup(form, stops.get(), opacity,
                        [&](auto pixel) { return Fill(x0, y0, x1, y1, writer, form, pixel, first, rows); });
}

ImageBuffer* RIP_LinearGradientBrush::RenderColorImage(double x0, double y0, double x1, double y1) {
  PrepareGeometry();
  GradientRect r;
  if (!stops || !ValidSpread() || !GradientPixelRect(x0, y0, x1, y1, &r)) return nullptr;
  // The parameter walks as in the fills, so that both give the same pixels.
  const double t00 = ParameterAt(r.column, r.row);
  const double dx = ParameterAt(r.column + 1.0, r.row) - t00;
  const double dy = ParameterAt(r.column, r.row + 1.0) - t00;
  double t = t00;
  return NewGradientColorImage(r, [&](int column, int row) {
    // `t` lives across calls, so this relies on pixels being asked for row by row, left to right.
    // Restarting at the first column keeps rounding from carrying into the next row.
    if (column == r.column) t = t00 + (row - r.row) * dy;
    const GradientPixel p = GradientLookup(stops.get(), kTableColor, GradientSpreadOffset(spread_method, t), opacity);
    t += dx;
    return p;
  });
}

RIP_Brush* RIP_LinearGradientBrush::Clone() const {
  auto* copy = new (std::nothrow) RIP_LinearGradientBrush(*this);
  // The copy constructor cannot report a failed table copy; without this test the caller would get
  // a brush with no colours.
  if (copy && stops && !copy->stops) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// Gives the table's alpha without the brush's opacity. It uses the direction and scale left by the
// last PrepareGeometry and refreshes neither them nor the table.
UINT RIP_LinearGradientBrush::ColorAt(double x, double y, BYTE* alpha) {
  *alpha = 0;
  if (!stops) return 0;
  const VectorPoint g = deviceToGradient.Map({x - originX, y - originY});
  auto half = [](double v) { return std::floor(v + 0.5); };  // rounds half up
  double t = ((g.x - half(start_point.x)) * directionX_ + (g.y - half(start_point.y)) * directionY_) * parameterScale_;
  t = ColorAtOffset(spread_method, t);
  return stops->LookupColor(t, alpha);
}

}  // namespace zeprip
