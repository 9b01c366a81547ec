#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/vector/gradient_brushes.h"
#include "xpsripfilter/vector/tests/gradient_test_support.h"

namespace {

using namespace gradienttest;
using zeprip::RIP_LinearGradientBrush;

constexpr uint32_t kRed = Rgb(255, 0, 0), kBlue = Rgb(0, 0, 255);

// A writer that is not a page writer: fills must reach it through its
// append operations.
class CollectingWriter final : public XPS_OutputWriter {
 public:
  bool AppendMonoPixel(BYTE v, BYTE a) override { return Add(v, a); }
  bool AppendColorPixel(UINT v, BYTE a) override { return Add(v, a); }
  bool AppendAlpha(BYTE a) override { return Add(0, a); }
  std::vector<std::pair<UINT, BYTE>> pixels;

 private:
  bool Add(UINT v, BYTE a) {
    pixels.emplace_back(v, a);
    return true;
  }
};

std::unique_ptr<RIP_LinearGradientBrush> Linear(wdkw::XPSDrvPPM* m, zepxps::XpsPoint start, zepxps::XpsPoint end,
                                                int spread = 0, std::vector<StopSpec> stops = {{0, kRed}, {1, kBlue}}) {
  auto b = std::make_unique<RIP_LinearGradientBrush>();
  b->start_point = {start.x, start.y};
  b->end_point = {end.x, end.y};
  b->spread_method = spread;
  b->stops = MakeTable(m, stops, 0, spread);
  b->Prepare(&b->deviceMatrix);
  return b;
}

// Row 0 of the brush from column x0 to x1 (exclusive) through the colour
// helper.
Image Row(RIP_LinearGradientBrush* b, double x0, double x1) {
  return Image(zeprip::RenderBrushImageColor(b, x0, 0, x1, 1));
}

TEST(LinearGradient, ColumnsAlongAHorizontalGradient) {
  IdentityColours m;
  auto pad = Linear(&m, {0, 0}, {100, 0});
  Image img = Row(pad.get(), -10, 170);
  ASSERT_TRUE(img);
  ASSERT_EQ(ImageBuffer::Width(img.get()), 180);
  auto at = [&](const Image& i, int column) { return ColorPixel(i.get(), column + 10, 0); };
  EXPECT_EQ(at(img, 0), kRed);
  EXPECT_EQ(at(img, 50), EntryColor(pad->stops.get(), 128));
  EXPECT_EQ(at(img, 100), kBlue);  // t = 1 reads entry 256
  EXPECT_EQ(at(img, 150), kBlue);
  EXPECT_EQ(at(img, -10), kRed);  // the low clamp
  EXPECT_EQ(img->alphaKind, 0);

  auto reflect = Linear(&m, {0, 0}, {100, 0}, 1);
  Image r = Row(reflect.get(), -10, 170);
  // The parameter is accumulated along the row: columns away from entry
  // boundaries compare exactly.
  EXPECT_EQ(at(r, 153), at(r, 47));
  EXPECT_EQ(at(r, 159), at(r, 41));
  EXPECT_EQ(at(r, -10), at(r, 10));
  auto repeat = Linear(&m, {0, 0}, {100, 0}, 2);
  Image p = Row(repeat.get(), -10, 170);
  EXPECT_EQ(at(p, 153), at(p, 53));
  EXPECT_EQ(at(p, 99), EntryColor(repeat->stops.get(), 253));  // floor(256 x 0.99)
  EXPECT_EQ(at(p, 100), kRed);
  EXPECT_EQ(at(p, -10), at(p, 90));
}

// A gradient along y is constant along rows: its fills write whole rows
// from one lookup, directly into a page writer or through any other writer,
// and give the pixels of the per-pixel image in all three forms.
TEST(LinearGradient, RowFastPathMatchesThePerPixelPath) {
  IdentityColours m;
  for (int spread : {0, 1, 2}) {
    SCOPED_TRACE(spread);
    auto b = Linear(&m, {3, 10}, {3, 30}, spread, {{0, kRed, 255}, {0.6, Rgb(0, 255, 0), 100}, {1, kBlue, 200}});
    b->opacity = 0.5;
    const double x0 = 2.3, y0 = -5.2, x1 = 9.6, y1 = 41.5;
    Image perPixel(b->RenderColorImage(x0, y0, x1, y1));
    ASSERT_TRUE(perPixel);
    const int w = ImageBuffer::Width(perPixel.get()), h = ImageBuffer::Height(perPixel.get());
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 47);
    XPS_OutputWriterInDrv colour(w, h, 1), mono(w, h, 3), alpha(w, h, 4);
    ASSERT_TRUE(b->FillColor(x0, y0, x1, y1, &colour));
    ASSERT_TRUE(b->FillMono(x0, y0, x1, y1, &mono));
    ASSERT_TRUE(b->FillAlpha(x0, y0, x1, y1, &alpha));
    CollectingWriter collected, collectedAlpha;
    ASSERT_TRUE(b->FillColor(x0, y0, x1, y1, &collected));
    ASSERT_TRUE(b->FillAlpha(x0, y0, x1, y1, &collectedAlpha));
    ASSERT_EQ(collected.pixels.size(), static_cast<size_t>(w * h));
    int distinct = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t k = static_cast<size_t>(y * w + x);
        const uint32_t c = ColorPixel(perPixel.get(), x, y);
        const uint8_t a = AlphaPixel(perPixel.get(), x, y);
        if (y > 0 && c != ColorPixel(perPixel.get(), x, y - 1)) ++distinct;
        ASSERT_EQ(ColorPixel(colour.Image(), x, y), c) << x << "," << y;
        ASSERT_EQ(AlphaPixel(colour.Image(), x, y), a);
        ASSERT_EQ(collected.pixels[k], std::make_pair(c, a));
        ASSERT_EQ(mono.Image()->colorPlane->data[k], c >> 24);
        ASSERT_EQ(AlphaPixel(mono.Image(), x, y), a);
        // Alpha-only builds truncate their interpolated alphas.
        ASSERT_NEAR(AlphaPixel(alpha.Image(), x, y), a, 1);
        ASSERT_EQ(collectedAlpha.pixels[k].second, AlphaPixel(alpha.Image(), x, y));
      }
    EXPECT_GT(distinct, 10);
  }
}

// A large slanted fill into a page writer runs in bands of rows on several
// threads; it stores what the appends of a plain writer receive, in all
// three forms.
TEST(LinearGradient, LargeFillsOnWorkersMatchTheAppends) {
  IdentityColours m;
  auto b = Linear(&m, {10, 20}, {300, 240}, 1, {{0, kRed, 255}, {0.6, Rgb(0, 255, 0), 100}, {1, kBlue, 200}});
  b->opacity = 0.75;
  const double x0 = 0.4, y0 = 1.6, x1 = 420.4, y1 = 331.6;
  constexpr int kW = 420, kH = 330;
  for (int kind : {1, 3, 4}) {
    SCOPED_TRACE(kind);
    XPS_OutputWriterInDrv page(kW, kH, kind);
    CollectingWriter appended;
    ASSERT_TRUE(kind == 1 ? b->FillColor(x0, y0, x1, y1, &page)
                          : kind == 3 ? b->FillMono(x0, y0, x1, y1, &page) : b->FillAlpha(x0, y0, x1, y1, &page));
    ASSERT_TRUE(kind == 1   ? b->FillColor(x0, y0, x1, y1, &appended)
                : kind == 3 ? b->FillMono(x0, y0, x1, y1, &appended)
                            : b->FillAlpha(x0, y0, x1, y1, &appended));
    ASSERT_EQ(appended.pixels.size(), static_cast<size_t>(kW) * kH);
    const ImageBuffer* image = page.Image();
    for (size_t k = 0; k < appended.pixels.size(); ++k) {
      const auto [value, alpha] = appended.pixels[k];
      if (kind == 1) { ASSERT_EQ(ColorPixel(image, k % kW, k / kW), value) << k; }
      if (kind == 3) { ASSERT_EQ(image->colorPlane->data[k], value) << k; }
      ASSERT_EQ(image->alphaPlane->data[k], alpha) << k;
    }
  }
}

// Opacity 0.5 halves every alpha (truncating), in the per-pixel and the row
// paths and in the uniform value.
TEST(LinearGradient, OpacityHalvesAlphas) {
  IdentityColours m;
  for (bool alongY : {false, true}) {
    auto b = alongY ? Linear(&m, {0, 0}, {0, 10}) : Linear(&m, {0, 0}, {10, 0});
    b->stops = MakeTable(&m, {{0, kRed, 201}, {1, kBlue, 201}});
    b->opacity = 0.5;
    Image img(zeprip::RenderBrushImageColor(b.get(), 0, 0, 4, 4));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->alphaKind, 2);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(img->alphaPlane->data[i], 100);
    Image mono(zeprip::RenderBrushImageMono(b.get(), 0, 0, 4, 4));
    ASSERT_TRUE(mono);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(mono->alphaPlane->data[i], 100);
    Image alpha(zeprip::RenderBrushImageAlpha(b.get(), 0, 0, 4, 4));
    ASSERT_TRUE(alpha);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(alpha->alphaPlane->data[i], 100, 1);  // alpha builds truncate
  }
}

TEST(LinearGradient, UniformCases) {
  IdentityColours m;
  UINT c = 1;
  BYTE a = 1;
  // Start equal to end: the high clamp under pad, the mean entry otherwise.
  auto pad = Linear(&m, {5, 5}, {5, 5});
  EXPECT_TRUE(pad->IsUniform());
  ASSERT_TRUE(pad->UniformColor(&c, &a));
  EXPECT_EQ(c, kBlue);
  EXPECT_EQ(a, 255);
  Image one(zeprip::RenderBrushImageColor(pad.get(), 0, 0, 50, 50));
  ASSERT_TRUE(one);
  EXPECT_EQ(ImageBuffer::Width(one.get()), 1);
  EXPECT_EQ(ColorPixel(one.get(), 0, 0), kBlue);
  auto repeat = Linear(&m, {5, 5}, {5, 5}, 2, {{0, Rgb(0, 0, 0)}, {1, Rgb(255, 255, 255)}});
  ASSERT_TRUE(repeat->UniformColor(&c, &a));
  EXPECT_EQ(Red(c), 127);  // floor of the mean of 257 entries
  // A singular device matrix or opacity 0 paints nothing.
  auto flat = Linear(&m, {0, 0}, {10, 0});
  EXPECT_FALSE(flat->UniformColor(&c, &a));
  flat->deviceMatrix = {1, 0, 2, 0, 0, 0};
  ASSERT_TRUE(flat->UniformColor(&c, &a));
  EXPECT_EQ(a, 0);
  flat->deviceMatrix = AffineMatrix::Identity();
  flat->opacity = 0;
  ASSERT_TRUE(flat->UniformAlpha(&a));
  EXPECT_EQ(a, 0);
  // A singular brush transform paints the uniform value.
  auto squashed = Linear(&m, {0, 0}, {10, 0});
  squashed->brush_transform = {1, 0, 1, 0, 0, 0};
  EXPECT_FALSE(squashed->IsTransformInvertible());
  ASSERT_TRUE(squashed->UniformColor(&c, &a));
  EXPECT_EQ(c, kBlue);
}

TEST(LinearGradient, BadSpreadAndRectanglesPaintNothing) {
  IdentityColours m;
  auto b = Linear(&m, {0, 0}, {10, 0});
  b->spread_method = 3;
  XPS_OutputWriterInDrv w(4, 4, 1);
  EXPECT_FALSE(b->FillColor(0, 0, 4, 4, &w));
  UINT c;
  BYTE a;
  EXPECT_FALSE(b->UniformColor(&c, &a));
  EXPECT_FALSE(Image(zeprip::RenderBrushImageColor(b.get(), 0, 0, 4, 4)));
  b->spread_method = 0;
  const double nan = std::nan("");
  EXPECT_FALSE(b->FillColor(nan, 0, 4, 4, &w));
  EXPECT_FALSE(b->FillColor(0, 0, 1e300, 4, &w));
  EXPECT_FALSE(b->RenderColorImage(0, -1e30, 4, 4));
  EXPECT_TRUE(b->FillColor(0, 0, 4, 4, &w));
}

// Brush transform first, then the device matrix; the origin offset moves
// the device point back before it is mapped.
TEST(LinearGradient, TransformDeviceMatrixAndOrigin) {
  IdentityColours m;
  auto b = Linear(&m, {0, 0}, {10, 0});
  b->brush_transform = {0, 1, -1, 0, 0, 0};  // gradient x becomes brush y
  b->deviceMatrix = {2, 0, 0, 2, 4, 0};
  b->Prepare(&b->deviceMatrix);
  auto* table = b->stops.get();
  Image img(b->RenderColorImage(0, 0, 8, 24));
  ASSERT_TRUE(img);
  // Device y = 2 * gradient x: t = y / 20 along every column.
  EXPECT_EQ(ColorPixel(img.get(), 0, 11), EntryColor(table, 140));  // t = 0.55
  EXPECT_EQ(ColorPixel(img.get(), 7, 11), EntryColor(table, 140));
  EXPECT_EQ(ColorPixel(img.get(), 3, 7), EntryColor(table, 89));  // t = 0.35
  b->originY = 5;
  Image moved(b->RenderColorImage(0, 0, 8, 24));
  EXPECT_EQ(ColorPixel(moved.get(), 3, 16), EntryColor(table, 140));
  BYTE a = 0;
  EXPECT_EQ(b->ColorAt(3, 16, &a), EntryColor(table, 140));
  EXPECT_EQ(a, 255);
}

// Clones own a copy of the table, in the source's place with the manager,
// and paint the same.
TEST(LinearGradient, ClonePaintsTheSame) {
  IdentityColours m;
  auto b = Linear(&m, {0, 0}, {20, 7}, 1);
  b->opacity = 0.75;
  std::unique_ptr<zeprip::RIP_Brush> clone(b->Clone());
  ASSERT_TRUE(clone);
  auto* c = dynamic_cast<RIP_LinearGradientBrush*>(clone.get());
  ASSERT_TRUE(c && c->stops);
  EXPECT_NE(c->stops.get(), b->stops.get());
  EXPECT_EQ(m.Objects(), std::vector<void*>{c->stops.get()});
  EXPECT_TRUE(c->HasTransparency());
  Image x(zeprip::RenderBrushImageColor(b.get(), 0, 0, 30, 9)), y(zeprip::RenderBrushImageColor(c, 0, 0, 30, 9));
  ASSERT_TRUE(x && y);
  for (int i = 0; i < 30 * 9; ++i) {
    ASSERT_EQ(ColorPixel(x.get(), i % 30, i / 30), ColorPixel(y.get(), i % 30, i / 30));
    ASSERT_EQ(x->alphaPlane->data[i], y->alphaPlane->data[i]);
  }
}

}  // namespace

namespace {

// The debug dump writes the rendered rectangle as TIFF files and describes
// it as an image brush over them.
TEST(LinearGradient, DumpMarkupAsImageBrush) {
  gradienttest::IdentityColours m;
  auto b = Linear(&m, {0, 0}, {10, 0});
  b->opacity = 0.5;
  char dir[] = "/tmp/gradient_dump_XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string base = std::string(dir) + "/fill";
  std::ostringstream out;
  ASSERT_TRUE(b->DumpMarkup(2, 3, 12, 7, std::u16string(base.begin(), base.end()), 2, out));
  EXPECT_EQ(out.str(), "    <ImageBrush ImageSource=\"" + base +
                           ".tiff\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\" Opacity=\"0.5\" "
                           "Viewbox=\"0, 0 10, 4\" Viewport=\"2, 3 10, 4\" />\n");
  for (const char* suffix : {"_r.tiff", "_o.tiff", ".tiff"}) {
    const std::string name = base + suffix;
    FILE* f = std::fopen(name.c_str(), "rb");
    EXPECT_TRUE(f) << name;
    if (f) std::fclose(f);
    std::remove(name.c_str());
  }
  rmdir(dir);
}

}  // namespace
