// The pattern-tile gradients: the spread and end cases pixel by pixel, and
// whole tiles against cairo's gradients of the same geometry.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "emb_test_writer.h"
#include "xpsripfilter/pdl/emb_gradient_brushes.h"

namespace {

using namespace zeprip_emb;
using embtest::CollectingWriter;

struct StopSpec {
  double offset;
  UINT word;
  BYTE alpha = 0xFF;
};

std::unique_ptr<EmbGradientStopTable> MakeTable(std::initializer_list<StopSpec> specs)
{
  auto t = std::make_unique<EmbGradientStopTable>();
  auto* stops = new EmbGradientStop[specs.size()]();
  size_t i = 0;
  for (const StopSpec& s : specs) stops[i++] = {s.alpha, s.word, kEmbDevice, s.offset};
  EXPECT_TRUE(t->SetStops(specs.size(), stops));
  return t;
}

// Entry i of a ramp: the top byte counts the entry, so a pixel shows which
// entry it took (256 reads 0xFF in the top byte with 0x01 below).
std::unique_ptr<EmbGradientStopTable> Ramp() { return MakeTable({{0.0, 0x00000000u}, {1.0, 0xFF010000u}}); }
UINT RampEntry(int i)
{
  EmbGradientStopTable& t = *Ramp().release();
  t.Sync(0, 2);
  UINT w;
  BYTE a;
  t.LookupIndex(i, &w, &a);
  delete &t;
  return w;
}

std::unique_ptr<RIP_LinearGradientBrush> Linear(UINT spread, double x0, double x1)
{
  auto b = std::make_unique<RIP_LinearGradientBrush>();
  b->table = Ramp();
  b->startX = x0;
  b->endX = x1;
  b->spreadMethod = spread;
  b->interpolationMode = 2;
  return b;
}

// The colour of pixel x of row y through the tile painter.
UINT LinearPixel(RIP_LinearGradientBrush& b, int x)
{
  CollectingWriter w;
  b.Prepare(b.deviceMatrix);
  b.FillColor(x, 0, x + 1, 1, &w);
  EXPECT_EQ(w.pixels.size(), 1u);
  return w.pixels.empty() ? 0 : w.pixels[0].value;
}

TEST(EmbLinearGradient, PadSpreadAndEnds)
{
  auto b = Linear(kEmbPad, 0, 100);
  EXPECT_EQ(LinearPixel(*b, 50), RampEntry(128));
  EXPECT_EQ(LinearPixel(*b, -10), 0x00000000u);   // before
  EXPECT_EQ(LinearPixel(*b, 120), 0xFF010000u);   // after
}

TEST(EmbLinearGradient, RepeatAndReflect)
{
  auto repeat = Linear(kEmbRepeat, 0, 100);
  EXPECT_EQ(LinearPixel(*repeat, 100), RampEntry(0));  // t = 1.0 wraps to 0
  EXPECT_EQ(LinearPixel(*repeat, 125), RampEntry(64));
  auto reflect = Linear(kEmbReflect, 0, 100);
  EXPECT_EQ(LinearPixel(*reflect, 150), RampEntry(128));
  EXPECT_EQ(LinearPixel(*reflect, -30), RampEntry(76));
}

TEST(EmbLinearGradient, UniformCases)
{
  // Start = end: pad gives the colour at 1, the others the mean of all entries.
  auto pad = Linear(kEmbPad, 10, 10);
  EXPECT_TRUE(pad->IsUniform());
  UINT w;
  BYTE a;
  ASSERT_TRUE(pad->UniformColor(&w, &a));
  EXPECT_EQ(w, 0xFF010000u);
  EXPECT_EQ(a, 255);
  auto repeat = Linear(kEmbRepeat, 10, 10);
  ASSERT_TRUE(repeat->UniformColor(&w, &a));
  unsigned sum = 0;
  for (int i = 0; i <= 256; ++i) sum += RampEntry(i) >> 24;
  EXPECT_EQ(w >> 24, sum / 257);
  // Opacity 0 is transparent; a proper gradient is not uniform.
  auto faded = Linear(kEmbPad, 0, 100);
  faded->opacity = 0;
  EXPECT_TRUE(faded->IsUniform());
  ASSERT_TRUE(faded->UniformColor(&w, &a));
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(a, 0);
  auto proper = Linear(kEmbPad, 0, 100);
  EXPECT_FALSE(proper->IsUniform());
  EXPECT_FALSE(proper->UniformColor(&w, &a));
  proper->brushMatrix = {1, 2, 2, 4, 0, 0};
  EXPECT_FALSE(proper->IsTransformInvertible());
  EXPECT_FALSE(proper->Prepare(AffineMatrix::Identity()));
}

TEST(EmbLinearGradient, MonoAndAlphaFormsWithOpacity)
{
  RIP_LinearGradientBrush b;
  b.table = MakeTable({{0.0, 0x000000FFu, 0xFF}, {1.0, 0x00000000u, 0x00}});
  b.endX = 4;
  b.opacity = 0.5;
  b.Prepare(b.deviceMatrix);
  CollectingWriter mono, alpha;
  b.FillMono(-1, 0, 5, 1, &mono);
  b.FillAlpha(-1, 0, 5, 1, &alpha);
  ASSERT_EQ(mono.pixels.size(), 6u);
  ASSERT_EQ(alpha.pixels.size(), 6u);
  const BYTE inks[6] = {255, 255, 191, 127, 63, 0};
  const BYTE alphas[6] = {127, 127, 95, 63, 31, 0};  // x opacity 0.5, truncated
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(mono.pixels[i].value, inks[i]) << i;
    EXPECT_EQ(mono.pixels[i].alpha, alphas[i]) << i;
    EXPECT_EQ(alpha.pixels[i].alpha, alphas[i]) << i;
  }
}

std::unique_ptr<RIP_RadialGradientBrush> Radial(UINT spread, double ox, double oy)
{
  auto b = std::make_unique<RIP_RadialGradientBrush>();
  b->table = Ramp();
  b->centreX = 50;
  b->centreY = 50;
  b->gradientOriginX = ox;
  b->gradientOriginY = oy;
  b->radiusX = b->radiusY = 10;
  b->spreadMethod = spread;
  b->interpolationMode = 2;
  return b;
}

UINT RadialPixel(RIP_RadialGradientBrush& b, int x, int y)
{
  CollectingWriter w;
  b.Prepare(b.deviceMatrix);
  b.FillColor(x, y, x + 1, y + 1, &w);
  EXPECT_EQ(w.pixels.size(), 1u);
  return w.pixels.empty() ? 0 : w.pixels[0].value;
}

TEST(EmbRadialGradient, CentredCircle)
{
  auto b = Radial(kEmbPad, 50, 50);
  EXPECT_EQ(RadialPixel(*b, 55, 50), RampEntry(128));
  EXPECT_EQ(RadialPixel(*b, 50, 50), RampEntry(0));
  EXPECT_EQ(RadialPixel(*b, 50, 62), 0xFF010000u);  // beyond the radius: after
  auto repeat = Radial(kEmbRepeat, 50, 50);
  EXPECT_EQ(RadialPixel(*repeat, 60, 50), RampEntry(256));  // t exactly 1
  EXPECT_EQ(RadialPixel(*repeat, 65, 50), RampEntry(128));
}

TEST(EmbRadialGradient, OriginOnTheEllipse)
{
  struct Case {
    const char* name;
    UINT spread;
    UINT want;
  } cases[] = {{"pad", kEmbPad, 0xFF010000u}, {"repeat", kEmbRepeat, RampEntry(256)}, {"reflect", kEmbReflect, RampEntry(0)}};
  for (const Case& c : cases) {
    auto b = Radial(c.spread, 60, 50);
    EXPECT_EQ(RadialPixel(*b, 60, 50), c.want) << c.name;
  }
}

TEST(EmbRadialGradient, ZeroRadiusIsUniform)
{
  auto b = Radial(kEmbPad, 50, 50);
  b->radiusY = 0;
  EXPECT_TRUE(b->IsUniform());
  UINT w;
  BYTE a;
  ASSERT_TRUE(b->UniformColor(&w, &a));
  EXPECT_EQ(w, 0xFF010000u);
}

// ---- against cairo -------------------------------------------------------------

// Stop colours with C, M, Y as cairo's red, green, blue and no K.
constexpr UINT kStopA = 0x10E04000u, kStopB = 0xF0209000u, kStopC = 0x60FF0000u;

void AddCairoStop(cairo_pattern_t* p, double offset, UINT word)
{
  cairo_pattern_add_color_stop_rgb(p, offset, (word >> 24) / 255.0, ((word >> 16) & 255) / 255.0,
                                   ((word >> 8) & 255) / 255.0);
}

// The largest channel difference between the brush's tile and cairo's
// picture of the pattern; pixel (x, y) of the brush is sampled at its corner,
// cairo's at its centre, so cairo's picture is shifted by half a pixel.
int WorstDifference(RIP_Brush& brush, cairo_pattern_t* pattern, const AffineMatrix& m, int size)
{
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m.m11, m.m12, m.m21, m.m22, m.dx + 0.5, m.dy + 0.5);
  cairo_matrix_invert(&cm);
  cairo_pattern_set_matrix(pattern, &cm);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  brush.brushMatrix = m;
  CollectingWriter w;
  FillEmbTileColor(&brush, nullptr, 0, 0, size, size, &w);
  EXPECT_EQ(w.pixels.size(), static_cast<size_t>(size * size));
  int worst = 0;
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < size && !w.pixels.empty(); ++y) {
    for (int x = 0; x < size; ++x) {
      UINT c;
      std::memcpy(&c, data + y * stride + 4 * x, 4);
      const UINT ours = w.pixels[static_cast<size_t>(y) * size + x].value;
      for (int k = 0; k < 3; ++k) {
        const int theirs = static_cast<int>((c >> (16 - 8 * k)) & 255);
        worst = std::max(worst, std::abs(static_cast<int>((ours >> (24 - 8 * k)) & 255) - theirs));
      }
    }
  }
  cairo_surface_destroy(s);
  return worst;
}

TEST(EmbGradientOracle, LinearTilesMatchCairo)
{
  const AffineMatrix matrices[] = {{1, 0, 0, 1, 0, 0}, {0.8, 0.6, -0.6, 0.8, 20, 5}, {1.5, 0, 0.4, 0.7, -10, 12}};
  for (const AffineMatrix& m : matrices) {
    RIP_LinearGradientBrush b;
    b.table = MakeTable({{0.0, kStopA}, {0.4, kStopB}, {1.0, kStopC}});
    b.startX = 8;
    b.startY = 10;
    b.endX = 50;
    b.endY = 40;
    b.interpolationMode = 2;
    cairo_pattern_t* p = cairo_pattern_create_linear(8, 10, 50, 40);
    AddCairoStop(p, 0.0, kStopA);
    AddCairoStop(p, 0.4, kStopB);
    AddCairoStop(p, 1.0, kStopC);
    // One table step (1/256 of the range) and the truncations.
    EXPECT_LE(WorstDifference(b, p, m, 64), 3) << m.m11 << " " << m.m12;
    cairo_pattern_destroy(p);
  }
}

TEST(EmbGradientOracle, RadialTilesMatchCairo)
{
  const AffineMatrix matrices[] = {{1, 0, 0, 1, 0, 0}, {0.8, 0.6, -0.6, 0.8, 30, -10}, {1.3, 0, 0, 0.6, 4, 10}};
  for (const AffineMatrix& m : matrices) {
    RIP_RadialGradientBrush b;
    b.table = MakeTable({{0.0, kStopA}, {0.5, kStopB}, {1.0, kStopC}});
    b.centreX = 32;
    b.centreY = 30;
    b.gradientOriginX = 24;
    b.gradientOriginY = 36;
    b.radiusX = b.radiusY = 22;
    b.interpolationMode = 2;
    // A focal circle of radius 0 at the origin growing into the outer circle.
    cairo_pattern_t* p = cairo_pattern_create_radial(24, 36, 0, 32, 30, 22);
    AddCairoStop(p, 0.0, kStopA);
    AddCairoStop(p, 0.5, kStopB);
    AddCairoStop(p, 1.0, kStopC);
    EXPECT_LE(WorstDifference(b, p, m, 64), 3) << m.m11 << " " << m.m12;
    cairo_pattern_destroy(p);
  }
}

}  // namespace
