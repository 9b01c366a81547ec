// Gradient images a band of rows at a time: every band holds exactly the
// rows of the whole image (values, alpha and alpha kind), for linear and
// radial gradients under each spread, transforms, opacities and fractional
// rectangles, in colour and grey.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/vector/gradient_brushes.h"
#include "xpsripfilter/vector/tests/gradient_test_support.h"

namespace {

using namespace gradienttest;

constexpr uint32_t kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255);

struct Case {
  const char* name;
  bool radial;
  int spread;
  AffineMatrix transform;
  double opacity;
  double x0, y0, x1, y1;
};

// Builds the linear or radial part first, then sets the fields both kinds share through the base
// pointer.
std::unique_ptr<zeprip::RIP_GradientBrush> Make(wdkw::XPSDrvPPM* m, const Case& k) {
  std::unique_ptr<zeprip::RIP_GradientBrush> b;
  if (k.radial) {
    auto r = std::make_unique<zeprip::RIP_RadialGradientBrush>();
    r->center = {150, 90};
    // The origin lies off the centre but inside the ellipse: (-30 / 60)^2 + (-20 / 35)^2 is about
    // 0.58, below 1.
    r->gradient_origin = {120, 70};
    r->radius_x = 60;
    r->radius_y = 35;
    b = std::move(r);
  } else {
    auto l = std::make_unique<zeprip::RIP_LinearGradientBrush>();
    l->start_point = {20, 10};
    l->end_point = {120, 75};
    b = std::move(l);
  }
  b->spread_method = k.spread;
  // The table gets the same spread as the brush, so the two agree. The stops differ in alpha, so
  // the alpha plane varies too and comparing it means something.
  b->stops = MakeTable(m, {{0, kRed, 255}, {0.4, kGreen, 90}, {1, kBlue, 200}}, 0, k.spread);
  b->brush_transform = {k.transform.m11, k.transform.m12, k.transform.m21,
                        k.transform.m22, k.transform.dx,  k.transform.dy};
  b->opacity = k.opacity;
  return b;
}

// The plane's rows [first, first + count).
std::vector<BYTE> Rows(const ImagePlane* p, int first, int count) {
  // Treats the rows as packed with no padding between them. The cast comes before the
  // multiplication so that the sizes are computed in size_t.
  const size_t row = static_cast<size_t>(p->width) * p->bytesPerPixel;
  return {p->data + first * row, p->data + (first + count) * row};
}

TEST(GradientBands, EveryBandHoldsTheRowsOfTheWholeImage) {
  const AffineMatrix identity = AffineMatrix::Identity();
  // A pure rotation plus a shift, since 0.8^2 + 0.6^2 = 1.
  const AffineMatrix turned = {0.8, 0.6, -0.6, 0.8, 90, -40};
  const AffineMatrix skewed = {1.5, 0.0, 0.7, 0.9, -12.25, 3.5};
  const AffineMatrix flipped = {-1.0, 0.0, 0.0, 1.0, 300, 0};
  const AffineMatrix columns = {0.0, 1.0, 1.0, 0.0, 0, 0};  // constant along rows for the linear gradient
  const Case cases[] = {
      {"linear pad", false, zeprip::kSpreadPad, identity, 1.0, 0, 0, 310, 230},
      {"linear reflect turned", false, zeprip::kSpreadReflect, turned, 1.0, 0.4, 1.6, 310.4, 231.6},
      {"linear repeat skewed at 0.6", false, zeprip::kSpreadRepeat, skewed, 0.6, -20.5, 7.5, 290.2, 240.7},
      {"linear pad flipped", false, zeprip::kSpreadPad, flipped, 0.35, 3, 4, 303, 214},
      {"linear rows of one value", false, zeprip::kSpreadReflect, columns, 1.0, 0, 0, 300, 220},
      {"radial pad", true, zeprip::kSpreadPad, identity, 1.0, 0, 0, 310, 230},
      {"radial reflect skewed", true, zeprip::kSpreadReflect, skewed, 0.8, 0.4, 1.6, 310.4, 231.6},
      {"radial repeat turned at 0.3", true, zeprip::kSpreadRepeat, turned, 0.3, -7.6, -3.2, 300.1, 225.9},
  };
  IdentityColours m;
  for (const Case& k : cases) {
    for (const bool mono : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (mono ? " (grey)" : " (colour)"));
      auto b = Make(&m, k);
      // Asked before any band is rendered, because a brush that paints one uniform pixel has no
      // rows to split.
      ASSERT_TRUE(zeprip::BrushPaintsRowBands(b.get(), mono));
      Image whole(mono ? zeprip::RenderBrushImageMono(b.get(), k.x0, k.y0, k.x1, k.y1)
                       : zeprip::RenderBrushImageColor(b.get(), k.x0, k.y0, k.x1, k.y1));
      ASSERT_TRUE(whole);
      const int h = ImageBuffer::Height(whole.get());
      // Keeps the bands of 64 from being trivial: with more than 200 rows there are at least four
      // of them.
      ASSERT_GT(h, 200);
      // Single rows, sizes that can leave a short last band, and the whole height as one band.
      for (const int rows : {1, 7, 64, h}) {
        for (int first = 0; first < h; first += rows) {
          // The last band takes what is left: with 230 rows in bands of 64, the one from row 192
          // holds 38.
          const int n = std::min(rows, h - first);
          // Every band gets the edges of the whole rectangle, and first and n pick rows counted
          // from its rounded top. Passing a band's own edges would round them anew and could shift
          // the samples.
          Image band(zeprip::RenderBrushRows(b.get(), mono, k.x0, k.y0, k.x1, k.y1, first, n));
          ASSERT_TRUE(band) << first;
          ASSERT_EQ(ImageBuffer::Width(band.get()), ImageBuffer::Width(whole.get()));
          ASSERT_EQ(ImageBuffer::Height(band.get()), n);
          // The alpha kind must be that of the whole image, even where a band's own rows might
          // suggest another.
          EXPECT_EQ(band->alphaKind, whole->alphaKind);
          ASSERT_EQ(Rows(band->colorPlane, 0, n), Rows(whole->colorPlane, first, n)) << "rows from " << first;
          ASSERT_EQ(Rows(band->alphaPlane, 0, n), Rows(whole->alphaPlane, first, n)) << "rows from " << first;
        }
      }
    }
  }
}

TEST(GradientBands, BandsOutsideTheRectangleOrOfAUniformBrushAreRefused) {
  IdentityColours m;
  const Case k = {"linear", false, zeprip::kSpreadPad, AffineMatrix::Identity(), 1.0, 0, 0, 100, 50};
  auto b = Make(&m, k);
  // The rectangle has 50 rows, numbered 0 to 49. The pairs are a negative start, an empty band,
  // one that ends a row too late (46 + 5 = 51) and one that starts just past the end.
  for (const auto& [first, count] : std::vector<std::pair<int, int>>{{-1, 5}, {0, 0}, {46, 5}, {50, 1}}) {
    SCOPED_TRACE(std::to_string(first) + " + " + std::to_string(count));
    Image band(zeprip::RenderBrushRows(b.get(), false, 0, 0, 100, 50, first, count));
    EXPECT_FALSE(band);
  }
  // Equal end points make the gradient one colour: its whole image is one
  // pixel, which bands would not give.
  auto flat = std::make_unique<zeprip::RIP_LinearGradientBrush>();
  flat->start_point = flat->end_point = {5, 5};
  flat->stops = MakeTable(&m, {{0, kRed}, {1, kBlue}});
  // The answer is false here although the stops differ in colour, so it depends on the geometry
  // and not just on the brush's type. A null brush gets the same answer.
  EXPECT_FALSE(zeprip::BrushPaintsRowBands(flat.get(), false));
  EXPECT_FALSE(zeprip::BrushPaintsRowBands(nullptr, false));
}

}  // namespace
