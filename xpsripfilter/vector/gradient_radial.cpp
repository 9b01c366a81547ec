/*
 * Paints gradients that run from a focus out to an ellipse. A fill works in device space:
 * PrepareGeometry squares the radii, MakeDeviceEllipse carries the ellipse through
 * gradientToDevice, and OffsetAt solves for one pixel at a time, independently of its neighbours.
 * ColorAt instead maps its point back to gradient space and solves there, with values that an
 * earlier PrepareGeometry must have left.
 */
#include <cmath>
#include <new>

#include "xpsripfilter/vector/gradient_brushes.h"
#include "xpsripfilter/vector/gradient_fill_support.h"

namespace zeprip {
// The ellipse carried into device space as the zero set of the quadratic
// Q(x, y) = J x^2 + M x y + P y^2 + 2 W1 x + 2 W2 y + K (negative inside),
// the focus f in device space and C = Q(f). Along a ray f + s u,
// Q = A s^2 + 2 B s + C, so each pixel solves one quadratic in s.
struct RIP_RadialGradientBrush::DeviceEllipse {
  double fx, fy;
  double j, m, p, w1, w2;
  double c;
  bool originOnEllipse;
};

void RIP_RadialGradientBrush::PrepareGeometry() {
  focusOffsetX_ = center.x - gradient_origin.x;
  focusOffsetY_ = center.y - gradient_origin.y;
  radiusXSquared_ = radius_x * radius_x;
  radiusYSquared_ = radius_y * radius_y;
  focusOffsetXTimesRy2_ = focusOffsetX_ * radiusYSquared_;
  focusOffsetYTimesRx2_ = focusOffsetY_ * radiusXSquared_;
  // The ellipse equation at the focus, free of divisions: negative inside, 0 on the ellipse,
  // positive outside. With radii 5, centre (0, 0) and origin (3, 0) it is 9 * 25 + 0 - 625 = -400.
  focusTerm_ = focusOffsetX_ * focusOffsetX_ * radiusYSquared_ + focusOffsetY_ * focusOffsetY_ * radiusXSquared_ -
               radiusXSquared_ * radiusYSquared_;
  SyncTable();
}

// Multiplies the equation through by the determinant `g` instead of inverting the matrix; `r` and
// `s` are the constant parts of `g` times the x and y distances from the centre. With the identity
// matrix, centre (0, 0) and radii 5, Q is 25 x^2 + 25 y^2 - 625, and a focus at (3, 0) has c =
// -400.
RIP_RadialGradientBrush::DeviceEllipse RIP_RadialGradientBrush::MakeDeviceEllipse() const {
  const AffineMatrix& t = gradientToDevice;
  const double g = t.m11 * t.m22 - t.m21 * t.m12;
  const double h = radius_y * g, i = radius_x * g;
  const double r = t.m21 * t.dy - t.m22 * t.dx - g * center.x;
  const double s = t.m12 * t.dx - t.m11 * t.dy - g * center.y;
  const double h2 = h * h, i2 = i * i;
  DeviceEllipse e;
  e.j = t.m22 * t.m22 * h2 + t.m12 * t.m12 * i2;
  e.m = -2 * (t.m22 * t.m21 * h2 + t.m12 * t.m11 * i2);
  e.p = t.m21 * t.m21 * h2 + t.m11 * t.m11 * i2;
  e.w1 = h2 * t.m22 * r - i2 * t.m12 * s;
  e.w2 = i2 * t.m11 * s - h2 * t.m21 * r;
  const VectorPoint f = t.Map({gradient_origin.x, gradient_origin.y});
  e.fx = f.x;
  e.fy = f.y;
  const double terms[6] = {e.j * f.x * f.x, e.m * f.x * f.y, e.p * f.y * f.y,
                           2 * e.w1 * f.x,  2 * e.w2 * f.y,  h2 * r * r + i2 * s * s - i2 * h2};
  double c = 0, positive = 0, negative = 0;
  for (double v : terms) {
    c += v;
    (v > 0 ? positive : negative) += v;
  }
  // A focus that only cancels to 0 by rounding is not on the ellipse.
  if (c == 0 && positive != -negative) c = 1.1920928955078125e-7;
  e.c = c;
  const double oy = gradient_origin.y - center.y, ox = gradient_origin.x - center.x;
  // An exact test in gradient space on the squares that PrepareGeometry stored, so that has to run
  // first.
  e.originOnEllipse = oy * oy / radiusYSquared_ + ox * ox / radiusXSquared_ == 1.0;
  return e;
}

// The parameter is the pixel's distance from the focus over the ellipse's distance along the same
// ray. For the circle of radius 5 with its focus at (3, 0), pixel (4, 0) has d = 1, a = 25, b = 75
// and disc = 15625, so s = (125 - 75) / 25 = 2 and t = 0.5.
double RIP_RadialGradientBrush::OffsetAt(const DeviceEllipse& e, double x, double y, bool onEllipseRules) const {
  enum { kAtFocus, kNoIntersection, kParameter } where = kParameter;
  const double ex = x - e.fx, ey = y - e.fy;
  const double d = std::sqrt(ex * ex + ey * ey);
  double t = 0;
  if (d == 0) {
    where = kAtFocus;
  } else {
    const double ux = ex / d, uy = ey / d;
    const double a = e.j * ux * ux + e.m * ux * uy + e.p * uy * uy;
    const double b = ux * (e.j * e.fx + e.m / 2 * e.fy + e.w1) + uy * (e.m / 2 * e.fx + e.p * e.fy + e.w2);
    const double disc = b * b - a * e.c;
    if (disc < 0) {
      where = kNoIntersection;
    } else {
      const double s = (std::sqrt(disc) - b) / a;
      // A negative distance puts the ellipse behind the ray. With the focus inside, c is negative
      // and the root exceeds b, so misses belong to a focus on or outside the ellipse.
      if (s < 0)
        where = kNoIntersection;
      else if (s == 0)
        where = kAtFocus;
      else
        t = d / s;
    }
  }
  if (where == kParameter && t == 0) where = kAtFocus;
  const bool on = onEllipseRules && e.originOnEllipse;
  // A pixel whose ray misses the ellipse takes the end of the table with pad and repeat, but its
  // start with reflect.
  switch (spread_method) {
    case kSpreadPad:
      if (where == kAtFocus) return on ? kGradientHighClamp : 0.0;
      if (where == kNoIntersection) return kGradientHighClamp;
      return t > 0 && t <= 1 ? t : kGradientHighClamp;  // beyond the ellipse; NaN too
    case kSpreadReflect:
      if (where != kParameter || t < 0) return 0.0;
      return GradientSpreadOffset(kSpreadReflect, t);
    default:
      if (where == kAtFocus) return on ? 1.0 : 0.0;
      if (where == kNoIntersection || t < 0) return 1.0;
      return t <= 1 ? t : GradientSpreadOffset(kSpreadRepeat, t);
  }
}

template <class Pixel>
bool RIP_RadialGradientBrush::Fill(double x0, double y0, double x1, double y1, XPS_OutputWriter* writer, int form,
                                   Pixel pixel, int first, int rows) {
  PrepareGeometry();
  GradientRect r;
  if (!writer || !stops || !ValidSpread() || !GradientPixelRect(x0, y0, x1, y1, &r)) return false;
  GradientRect band = r;
  if (rows >= 0) {
    if (first < 0 || r.width <= 0 || rows > r.height - first) return false;
    // Pixels are evaluated at absolute coordinates, so moving the first row is all a band needs to
    // match the whole fill.
    band.row += first;
    band.height = rows;
  }
  const DeviceEllipse e = MakeDeviceEllipse();
  const auto at = [&](int i, int j) {
    return pixel(OffsetAt(e, static_cast<double>(band.column) + j, static_cast<double>(band.row) + i, true));
  };
  WriterPlanes planes;
  if (WriterPlanesOf(writer, band, form, &planes)) {
    at(0, 0);  // builds the stop table here; the workers only read it
    const bool shared = FillRowsOnWorkers(band, [&](int i) {
      // Each pixel stored where the writer would have appended it.
      const size_t start = static_cast<size_t>(i) * static_cast<size_t>(band.width);
      for (int j = 0; j < band.width; ++j) at(i, j).FillRow(writer, &planes, start + j, 1);
    });
    if (shared) return true;
  }
  for (int i = 0; i < band.height; ++i)
    for (int j = 0; j < band.width; ++j) at(i, j).Append(writer);
  return true;
}

bool RIP_RadialGradientBrush::FillForm(int form, double x0, double y0, double x1, double y1, XPS_OutputWriter* writer,
                                       int first, int rows) {
  return WithFormLookup(form, stops.get(), opacity,
                        [&](auto pixel) { return Fill(x0, y0, x1, y1, writer, form, pixel, first, rows); });
}

ImageBuffer* RIP_RadialGradientBrush::RenderColorImage(double x0, double y0, double x1, double y1) {
  PrepareGeometry();
  GradientRect r;
  if (!stops || !ValidSpread() || !GradientPixelRect(x0, y0, x1, y1, &r)) return nullptr;
  const DeviceEllipse e = MakeDeviceEllipse();
  return NewGradientColorImage(r, [&](int column, int row) {
    // With the on-ellipse rules off, the focus reads offset 0 here even when the origin lies on
    // the ellipse.
    return GradientLookup(stops.get(), kTableColor, OffsetAt(e, column, row, false), opacity);
  });
}

RIP_Brush* RIP_RadialGradientBrush::Clone() const {
  auto* copy = new (std::nothrow) RIP_RadialGradientBrush(*this);
  if (copy && stops && !copy->stops) {
    delete copy;
    return nullptr;
  }
  return copy;
}

UINT RIP_RadialGradientBrush::ColorAt(double x, double y, BYTE* alpha) {
  *alpha = 0;
  if (!stops) return 0;
  const VectorPoint g = deviceToGradient.Map({x - originX, y - originY});
  const double cx = center.x, cy = center.y, ox = gradient_origin.x, oy = gradient_origin.y;
  const bool outside = (g.y - cy) * (g.y - cy) / radiusYSquared_ + (g.x - cx) * (g.x - cx) / radiusXSquared_ > 1;
  const bool originInside = (oy - cy) * (oy - cy) / radiusYSquared_ + (ox - cx) * (ox - cx) / radiusXSquared_ <= 1;
  // Past the ellipse with the focus within it the parameter exceeds 1, where pad shows the last
  // colour, so the quadratic can be skipped.
  if (outside && originInside && spread_method == kSpreadPad) return stops->LookupColor(1.0, alpha);
  const double ex = g.x - ox, ey = g.y - oy;
  const double a = ex * ex * radiusYSquared_ + ey * ey * radiusXSquared_;
  const double b = -2 * (ey * focusOffsetYTimesRx2_ + ex * focusOffsetXTimesRy2_);
  const double c = focusTerm_;
  // The parameter solves c t^2 + b t + a = 0. With radii 5, centre (0, 0), origin (3, 0) and point
  // (4, 0), a = 25, b = 150, c = -400 and the root of disc is 250, so t = (-150 - 250) / -800 =
  // 0.5.
  const double disc = b * b - 4 * c * a;
  const bool reflect = spread_method == kSpreadReflect;
  double t;
  if (disc < 0) {
    t = reflect ? 0.0 : 1.0;
  } else if (disc < 1.1920928955078125e-7) {
    t = 0;
  } else if (c != 0) {
    t = (-b - std::sqrt(disc)) / (2 * c);
    if (t < 0) t = reflect ? 0.0 : 1.0;
  } else {
    // With the origin on the ellipse c is 0 and the equation is linear; the formula above would
    // divide by zero.
    t = b != 0 ? -a / b : 0.0;
    if (t < 0) t = 0;
  }
  // Reflect takes 1.25 to 0.75, repeat takes it to 0.25.
  if (t > 1) t = spread_method == kSpreadPad ? 1.0 : ColorAtOffset(spread_method, t);
  return stops->LookupColor(t, alpha);
}

}  // namespace zeprip
