#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/vector/gradient_brushes.h"
#include "xpsripfilter/vector/tests/gradient_test_support.h"

namespace {

using namespace gradienttest;
using zeprip::RIP_RadialGradientBrush;

constexpr uint32_t kRed = Rgb(255, 0, 0), kBlue = Rgb(0, 0, 255);

std::unique_ptr<RIP_RadialGradientBrush> Radial(wdkw::XPSDrvPPM* m, zepxps::XpsPoint centre, zepxps::XpsPoint origin,
                                                double rx, double ry, int spread = 0) {
  auto b = std::make_unique<RIP_RadialGradientBrush>();
  b->center = centre;
  b->gradient_origin = origin;
  b->radius_x = rx;
  b->radius_y = ry;
  b->spread_method = spread;
  b->stops = MakeTable(m, {{0, kRed}, {1, kBlue}}, 0, spread);
  b->Prepare(&b->deviceMatrix);
  return b;
}

// The pixels of the fills through a page writer of the rectangle.
Image Filled(RIP_RadialGradientBrush* b, int x0, int y0, int x1, int y1) {
  Image img(zeprip::RenderBrushImageColor(b, x0, y0, x1, y1));
  return img;
}

uint32_t Entry(RIP_RadialGradientBrush* b, int i) { return EntryColor(b->stops.get(), i); }
uint32_t High(RIP_RadialGradientBrush* b) {
  uint8_t a;
  return b->stops->LookupColor(2.0, &a);
}

TEST(RadialGradient, CentredCircle) {
  IdentityColours m;
  auto b = Radial(&m, {50, 50}, {50, 50}, 50, 50);
  Image img = Filled(b.get(), 0, 0, 101, 101);
  ASSERT_TRUE(img);
  EXPECT_EQ(ColorPixel(img.get(), 50, 50), kRed);
  EXPECT_EQ(ColorPixel(img.get(), 75, 50), Entry(b.get(), 128));
  EXPECT_EQ(ColorPixel(img.get(), 50, 25), Entry(b.get(), 128));
  EXPECT_EQ(ColorPixel(img.get(), 100, 50), High(b.get()));
  EXPECT_EQ(ColorPixel(img.get(), 0, 0), High(b.get()));
  // The heap image of RenderColorImage and the fill agree.
  Image direct(b->RenderColorImage(0, 0, 101, 101));
  ASSERT_TRUE(direct);
  for (int y = 0; y < 101; ++y)
    for (int x = 0; x < 101; ++x) ASSERT_EQ(ColorPixel(direct.get(), x, y), ColorPixel(img.get(), x, y));
  // Reflect and repeat beyond the circle: 1.5 radii out reads offset 0.5
  // (reflected) and 0.5 (repeated).
  for (int spread : {1, 2}) {
    auto s = Radial(&m, {50, 50}, {50, 50}, 20, 20, spread);
    Image i = Filled(s.get(), 0, 0, 101, 101);
    EXPECT_EQ(ColorPixel(i.get(), 80, 50), Entry(s.get(), 128)) << spread;
    EXPECT_EQ(ColorPixel(i.get(), 50, 55), Entry(s.get(), spread == 1 ? 64 : 64)) << spread;
    EXPECT_EQ(ColorPixel(i.get(), 50, 85), Entry(s.get(), spread == 1 ? 64 : 192)) << spread;
  }
}

// Where the origin lies on, just inside and outside the ellipse.
TEST(RadialGradient, FocusOnInsideAndOutsideTheEllipse) {
  IdentityColours m;
  struct Case {
    const char* name;
    double ox;
    int spread;
    int atFocus;   // entry index, 257 = high clamp
    int missing;   // a pixel whose ray misses the ellipse (-1: none)
  } cases[] = {
      {"on, pad", 10, 0, 257, -1},   {"on, repeat", 10, 2, 256, -1}, {"on, reflect", 10, 1, 0, -1},
      {"inside, pad", 11, 0, 0, -1}, {"inside, repeat", 11, 2, 0, -1},
      {"outside, pad", 5, 0, 0, 257}, {"outside, reflect", 5, 1, 0, 0}, {"outside, repeat", 5, 2, 0, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Circle of radius 10 about (20, 20); the origin on its axis y = 20.
    auto b = Radial(&m, {20, 20}, {c.ox, 20}, 10, 10, c.spread);
    Image img = Filled(b.get(), 0, 0, 40, 40);
    ASSERT_TRUE(img);
    const int fx = static_cast<int>(c.ox);
    const uint32_t want = c.atFocus == 257 ? High(b.get()) : Entry(b.get(), c.atFocus);
    EXPECT_EQ(ColorPixel(img.get(), fx, 20), want);
    if (c.missing >= 0) {
      // Straight away from the circle: the ray never meets it.
      const uint32_t want = c.missing == 257 ? High(b.get()) : Entry(b.get(), c.missing);
      EXPECT_EQ(ColorPixel(img.get(), 0, 20), want);
    }
    // From the focus to the far side of the circle the offset grows
    // linearly with the distance.
    if (c.ox >= 10)
      for (int x = fx + 1; x < 30; ++x) {
        const double t = (x - c.ox) / (30 - c.ox);
        EXPECT_NEAR(Red(ColorPixel(img.get(), x, 20)), Red(Entry(b.get(), static_cast<int>(256 * t))), 2) << x;
      }
  }
}

TEST(RadialGradient, ZeroRadiusIsUniform) {
  IdentityColours m;
  auto b = Radial(&m, {20, 20}, {20, 20}, 0, 10);
  EXPECT_TRUE(b->IsUniform());
  UINT c = 0;
  BYTE a = 0;
  ASSERT_TRUE(b->UniformColor(&c, &a));
  EXPECT_EQ(c, kBlue);
  Image one = Filled(b.get(), 0, 0, 40, 40);
  ASSERT_TRUE(one);
  EXPECT_EQ(ImageBuffer::Width(one.get()), 1);
  auto round = Radial(&m, {20, 20}, {20, 20}, 10, 10);
  EXPECT_FALSE(round->IsUniform());
  EXPECT_FALSE(round->UniformColor(&c, &a));
}

// Mono and alpha fills read the same offsets as the colour fill.
TEST(RadialGradient, MonoAndAlphaFills) {
  IdentityColours m;
  auto b = Radial(&m, {16, 16}, {12, 14}, 12, 8, 1);
  b->stops = MakeTable(&m, {{0, kRed, 255}, {1, kBlue, 55}}, 0, 1);
  b->opacity = 0.5;
  b->brush_transform = {0.8, 0.6, -0.6, 0.8, 3, 1};
  b->Prepare(&b->deviceMatrix);
  Image colour = Filled(b.get(), 0, 0, 32, 32);
  Image mono(zeprip::RenderBrushImageMono(b.get(), 0, 0, 32, 32));
  Image alpha(zeprip::RenderBrushImageAlpha(b.get(), 0, 0, 32, 32));
  ASSERT_TRUE(colour && mono && alpha);
  EXPECT_EQ(colour->alphaKind, 2);
  for (int i = 0; i < 32 * 32; ++i) {
    const uint32_t c = ColorPixel(colour.get(), i % 32, i / 32);
    ASSERT_EQ(mono->colorPlane->data[i], c >> 24);
    ASSERT_EQ(mono->alphaPlane->data[i], colour->alphaPlane->data[i]);
    ASSERT_NEAR(alpha->alphaPlane->data[i], colour->alphaPlane->data[i], 1);
    ASSERT_LE(colour->alphaPlane->data[i], 127);
  }
}

// ColorAt solves in gradient space; it agrees with the device-space fill
// under a rotated and stretched transform (on a grid that meets no point of
// integer parameter, where the two may wrap to opposite ends).
TEST(RadialGradient, ColorAtAgreesWithTheFill) {
  IdentityColours m;
  for (int spread : {0, 1, 2}) {
    auto b = Radial(&m, {10, 8}, {12, 9}, 9, 5, spread);
    b->brush_transform = {1.5, 0.5, -0.8, 1.2, 20, 10};
    b->deviceMatrix = {1.25, 0, 0, 1.25, -3, 2};
    b->Prepare(&b->deviceMatrix);
    Image img(b->RenderColorImage(0, 0, 60, 60));
    ASSERT_TRUE(img);
    int compared = 0;
    for (int y = 1; y < 60; y += 3)
      for (int x = 1; x < 60; x += 3) {
        BYTE a = 0;
        const uint32_t at = b->ColorAt(x, y, &a);
        const uint32_t filled = ColorPixel(img.get(), x, y);
        EXPECT_NEAR(Red(at), Red(filled), 3) << spread << " at " << x << "," << y;
        ++compared;
      }
    EXPECT_EQ(compared, 400);
  }
}

// A large fill runs in bands of rows on several threads; each of its rows
// is what a fill of that row alone (small enough for the plain loop) gives,
// in all three forms.
TEST(RadialGradient, LargeFillsEqualTheirRowsFilledAlone) {
  IdentityColours m;
  auto b = Radial(&m, {160, 120}, {130, 100}, 150, 90, 1);
  b->stops = MakeTable(&m, {{0, kRed, 255}, {1, kBlue, 55}}, 0, 1);
  b->opacity = 0.75;
  b->brush_transform = {0.8, 0.6, -0.6, 0.8, 90, -40};
  b->Prepare(&b->deviceMatrix);
  constexpr int kW = 420, kH = 330;
  using Render = ImageBuffer* (*)(zeprip::RIP_Brush*, double, double, double, double);
  const struct {
    const char* name;
    Render render;
  } forms[] = {{"colour", zeprip::RenderBrushImageColor},
               {"mono", zeprip::RenderBrushImageMono},
               {"alpha", zeprip::RenderBrushImageAlpha}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    Image whole(f.render(b.get(), 0, 0, kW, kH));
    ASSERT_TRUE(whole);
    for (int y = 0; y < kH; ++y) {
      Image row(f.render(b.get(), 0, y, kW, y + 1));
      ASSERT_TRUE(row);
      for (const auto plane : {&ImageBuffer::colorPlane, &ImageBuffer::alphaPlane}) {
        const ImagePlane* big = whole.get()->*plane;
        const ImagePlane* one = row.get()->*plane;
        ASSERT_EQ(big == nullptr, one == nullptr);
        if (big == nullptr) continue;
        const size_t n = static_cast<size_t>(kW) * big->bytesPerPixel;
        ASSERT_EQ(std::vector<BYTE>(big->data + y * n, big->data + (y + 1) * n),
                  std::vector<BYTE>(one->data, one->data + n))
            << "row " << y;
      }
    }
  }
}

}  // namespace
