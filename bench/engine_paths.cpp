// The engine's path drawing on a 24-bpp band of a 600 dpi A4 page (4960 x
// 1024 pixels): a page of 10,000 small filled stars (winding), 10,000 small
// ellipses and 10,000 short wide lines with round joins, each path one call.
// The peer is cairo drawing the same figures, antialiasing off, into an
// RGB24 surface of the same size in the same run; prints paths per second
// and the ratios (above 1: ours faster).

#include <cairo/cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/gdi/engine.h"

namespace {

// Draws one list of pseudo-random shapes with the engine and with cairo and compares the two rates
// for stars, ellipses and open polylines. Both sides derive their geometry from the same centres
// and sizes. The engine's paths are made beforehand in sixteenths of a pixel and drawn into a
// memory band, while cairo builds each path inside its timed loop. Each of the six timings is a
// single pass over the list.
constexpr LONG kWidth = 4960, kHeight = 1024;
constexpr int kPaths = 10000;

// Centre and size in pixels. r is the star's radius, the ellipse's half width and the polyline's
// reach to the right and down.
struct Shape {
  double cx, cy, r;
};

std::vector<Shape> Shapes() {
  std::vector<Shape> out;
  uint32_t seed = 12345;
  // The fixed seed gives the same shapes on each run. Unsigned overflow wraps, and the shift drops
  // the low bits, which repeat with short periods in such a generator.
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int i = 0; i < kPaths; ++i)
    out.push_back({static_cast<double>(next() % kWidth), static_cast<double>(next() % kHeight),
                   6 + static_cast<double>(next() % 20)});
  return out;
}

// A five-pointed star through every second point of a pentagon.
void StarPoints(const Shape& s, double* xs, double* ys) {
  for (int k = 0; k < 5; ++k) {
    // Starts at the top, as y grows downwards, and turns 144 degrees per point. Five steps make
    // two full turns, so the middle pentagon has winding number 2: the winding rule fills it, the
    // alternate rule would leave it empty.
    const double a = -M_PI / 2 + k * 4 * M_PI / 5;
    xs[k] = s.cx + s.r * std::cos(a), ys[k] = s.cy + s.r * std::sin(a);
  }
}

// FIX counts sixteenths of a pixel, rounded to the nearest: 10.3 becomes 164.8, then 165, or
// 10.3125 pixels.
POINTFIX Fx(double x, double y) { return {static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))}; }

template <typename F>
double PerSecond(int count, F f) {
  const auto t = std::chrono::steady_clock::now();
  f();
  return count / std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main() {
  const std::vector<Shape> shapes = Shapes();
  std::vector<BYTE> bits(static_cast<size_t>(kWidth) * 3 * kHeight, 0xFF);
  SURFOBJ band{};
  band.sizlBitmap = {kWidth, kHeight};
  band.iBitmapFormat = BMF_24BPP;
  band.iType = STYPE_BITMAP;
  band.pvBits = band.pvScan0 = bits.data();
  // 4960 * 3 = 14880 is a multiple of 4, so the rows need no padding to meet DIB alignment.
  band.lDelta = kWidth * 3;
  band.cjBits = static_cast<ULONG>(bits.size());
  band.fjBitmap = BMF_TOPDOWN;
  BRUSHOBJ* brush = ze::gdi::MakeSolidBrush(0x336699);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // 0.6, 0.4 and 0.2 of 255 are 0x99, 0x66 and 0x33, the three bytes of the brush colour.
  cairo_set_source_rgb(cr, 0.6, 0.4, 0.2);

  // Paths are built outside the timing, as a module receives them made.
  std::vector<PATHOBJ*> stars, ellipses, lines;
  for (const Shape& s : shapes) {
    double xs[5], ys[5];
    StarPoints(s, xs, ys);
    PATHOBJ* star = ze::gdi::CreatePath();
    ze::gdi::MovePath(star, Fx(xs[0], ys[0]));
    POINTFIX rest[4];
    for (int k = 1; k < 5; ++k) rest[k - 1] = Fx(xs[k], ys[k]);
    ze::gdi::LinePath(star, rest, 4);
    ze::gdi::ClosePathFigure(star);
    stars.push_back(star);
    PATHOBJ* ellipse = ze::gdi::CreatePath();
    // Fx converts a point, so each edge takes one member and passes 0 for the other. Centre (100,
    // 50) with r = 10 gives 90, 45, 110, 55 in pixels, or 1440, 720, 1760, 880.
    ze::gdi::EllipsePath(ellipse, {Fx(s.cx - s.r, 0).x, Fx(0, s.cy - s.r / 2).y, Fx(s.cx + s.r, 0).x,
                                   Fx(0, s.cy + s.r / 2).y});
    ellipses.push_back(ellipse);
    PATHOBJ* line = ze::gdi::CreatePath();
    ze::gdi::MovePath(line, Fx(s.cx, s.cy));
    const POINTFIX to[2] = {Fx(s.cx + s.r, s.cy + s.r / 3), Fx(s.cx + s.r / 2, s.cy + s.r)};
    ze::gdi::LinePath(line, to, 2);
    lines.push_back(line);
  }
  LINEATTRS wide{};
  wide.fl = LA_GEOMETRIC;
  wide.iJoin = JOIN_ROUND;
  wide.iEndCap = ENDCAP_ROUND;
  wide.elWidth.e = 3;
  wide.eMiterLimit = 10;

  const double ourStars = PerSecond(kPaths, [&] {
    for (PATHOBJ* p : stars) EngFillPath(&band, p, nullptr, brush, nullptr, 0x0D0D, FP_WINDINGMODE);
  });
  const double ourEllipses = PerSecond(kPaths, [&] {
    for (PATHOBJ* p : ellipses) EngFillPath(&band, p, nullptr, brush, nullptr, 0x0D0D, FP_ALTERNATEMODE);
  });
  const double ourLines = PerSecond(kPaths, [&] {
    for (PATHOBJ* p : lines) EngStrokePath(&band, p, nullptr, nullptr, brush, nullptr, &wide, 0x0D0D);
  });
  ze::gdi::ClearEngineCalls();

  const double peerStars = PerSecond(kPaths, [&] {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const Shape& s : shapes) {
      double xs[5], ys[5];
      StarPoints(s, xs, ys);
      cairo_move_to(cr, xs[0], ys[0]);
      for (int k = 1; k < 5; ++k) cairo_line_to(cr, xs[k], ys[k]);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  });
  const double peerEllipses = PerSecond(kPaths, [&] {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (const Shape& s : shapes) {
      // Points are transformed as they are added, so the path stays an ellipse after the restore;
      // the fill then clears it for the next shape.
      cairo_save(cr);
      cairo_translate(cr, s.cx, s.cy);
      cairo_scale(cr, s.r, s.r / 2);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
      cairo_fill(cr);
    }
  });
  const double peerLines = PerSecond(kPaths, [&] {
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const Shape& s : shapes) {
      cairo_move_to(cr, s.cx, s.cy);
      cairo_line_to(cr, s.cx + s.r, s.cy + s.r / 3);
      cairo_line_to(cr, s.cx + s.r / 2, s.cy + s.r);
      cairo_stroke(cr);
    }
  });
  // Comes after the last timing, so no cairo rate includes it.
  cairo_surface_flush(surface);

  std::printf("band %ld x %ld, 24 bpp; %d paths each, sizes 6..25 pixels\n", static_cast<long>(kWidth),
              static_cast<long>(kHeight), kPaths);
  std::printf("filled stars      ours %9.0f /s  cairo %9.0f /s  ratio %.2f\n", ourStars, peerStars,
              ourStars / peerStars);
  std::printf("filled ellipses   ours %9.0f /s  cairo %9.0f /s  ratio %.2f\n", ourEllipses, peerEllipses,
              ourEllipses / peerEllipses);
  std::printf("wide polylines    ours %9.0f /s  cairo %9.0f /s  ratio %.2f\n", ourLines, peerLines,
              ourLines / peerLines);

  for (PATHOBJ* p : stars) EngDeletePath(p);
  for (PATHOBJ* p : ellipses) EngDeletePath(p);
  for (PATHOBJ* p : lines) EngDeletePath(p);
  ze::gdi::DeleteBrush(brush);
  // The context holds its own reference to the surface, so the pixels are freed once both calls
  // are made.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
