/*
 * Checks the solid brush and the free helpers that turn any brush into an image. A stub manager
 * supplies fixed device words, and a ramp brush numbers its colour pixels in the order the writer
 * accepts them, so results can be compared with exact values. The helpers hand back an owned
 * ImageBuffer or null, and the tests read its planes, alpha kind and pool flags. The brushes only
 * point at the manager, so a test declares the manager first and it outlives them.
 */
#include <climits>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/vector/solid_brush.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zeprip {
namespace {

// A manager whose converted colours are given.
class FixedColours final : public wdkw::XPSDrvPPM {
 public:
  FixedColours() : XPSDrvPPM(nullptr, zepxps::PageColorParams{}, zepxps::PageRenderParams{}) {}
  // An index outside the list gives 0, which as a device word means no ink, instead of reading
  // past the vector. The list is read at each call, so a test may fill it after construction.
  uint32_t GetColor(int index) override {
    return index >= 0 && static_cast<size_t>(index) < words.size() ? words[static_cast<size_t>(index)] : 0;
  }
  std::vector<uint32_t> words;
};

struct ImageDeleter {
  // Delete wants the address of a pointer; b is a by-value parameter, so it is this local copy
  // that gets passed.
  void operator()(ImageBuffer* b) const { ImageBuffer::Delete(&b); }
};
using Image = std::unique_ptr<ImageBuffer, ImageDeleter>;

// Sets the four fields the tests vary and leaves the others as constructed. The brush keeps the
// pointer m, so the manager must live as long as the brush and its clones.
RIP_SolidColorBrush Solid(FixedColours* m, int index, BYTE alpha, double opacity) {
  RIP_SolidColorBrush b;
  b.manager = m;
  b.colorIndex = index;
  b.alpha = alpha;
  b.opacity = opacity;
  return b;
}

// A brush that paints a ramp, for the rectangle rules of the helpers.
class RampBrush final : public RIP_Brush {
 public:
  // The Render methods give nothing, so an image the helpers return for this brush was painted
  // through the Fill methods.
  ImageBuffer* RenderColorImage(double, double, double, double) override { return nullptr; }
  bool FillColor(double, double, double, double, XPS_OutputWriter* w) override {
    if (!fill) return false;
    // The counter advances only after an accepted append, so pixel n holds the value n. The loop
    // ends when the writer refuses a pixel, so the writer must have a limit.
    UINT i = 0;
    while (w->AppendColorPixel(i, 255)) ++i;
    return true;
  }
  ImageBuffer* RenderMonoImage(double, double, double, double) override { return nullptr; }
  bool FillMono(double, double, double, double, XPS_OutputWriter* w) override {
    while (w->AppendMonoPixel(7, 255)) {
    }
    // Unlike FillColor, this has written its pixels before it reports failure, so a helper must go
    // by the result and not by what the writer holds.
    return fill;
  }
  ImageBuffer* RenderAlphaImage(double, double, double, double) override { return nullptr; }
  bool FillAlpha(double, double, double, double, XPS_OutputWriter* w) override {
    while (w->AppendAlpha(9)) {
    }
    return fill;
  }
  bool UniformColor(UINT*, BYTE*) override { return false; }
  bool UniformMono(BYTE*, BYTE*) override { return false; }
  bool UniformAlpha(BYTE*) override { return false; }
  bool IsUniform() override { return false; }
  bool Prepare(const AffineMatrix*) override { return prepare; }
  RIP_Brush* Clone() const override { return nullptr; }
  bool HasTransparency() const override { return false; }
  bool HasBinaryAlpha() const override { return true; }
  UINT ColorAt(double, double, BYTE* a) override {
    *a = 255;
    return 0;
  }
  bool fill = true, prepare = true;
};

// The colour word a brush paints is the manager's device word: the 1 x 1
// image holds its bytes C, M, Y, K in that order and the mono value is K.
TEST(SolidBrush, PaintsTheDeviceWordByteForByte) {
  FixedColours m;
  // The low byte comes first in memory on a little-endian machine, so 0x11 is C and the top byte
  // 0x44 is K.
  m.words = {0x44332211u};
  RIP_SolidColorBrush b = Solid(&m, 0, 255, 1.0);
  Image c(RenderBrushImageColor(&b, 0, 0, 10, 10));
  ASSERT_TRUE(c);
  ASSERT_EQ(c->colorPlane->width, 1);
  EXPECT_EQ(c->colorPlane->bytesPerPixel, 4);
  EXPECT_EQ(std::vector<BYTE>(c->colorPlane->data, c->colorPlane->data + 4), (std::vector<BYTE>{0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(c->alphaPlane->data[0], 255);
  EXPECT_EQ(c->alphaKind, 0);
  Image g(RenderBrushImageMono(&b, 0, 0, 10, 10));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->colorPlane->bytesPerPixel, 1);
  EXPECT_EQ(g->colorPlane->data[0], 0x44);
  Image own(b.RenderColorImage(0, 0, 1, 1));
  ASSERT_TRUE(own);
  EXPECT_EQ(own->colorPlane->data[3], 0x44);
}

TEST(SolidBrush, AlphaOpacityAndTransparency) {
  FixedColours m;
  m.words = {0xFF000000u};
  // The painted alpha is alpha times opacity with the fraction dropped: 128 * 0.5 gives 64, and
  // 255 * 0.999 = 254.745 gives 254. Anything below 255 counts as transparent.
  struct Case {
    BYTE alpha;
    double opacity;
    BYTE painted;
    bool transparent;
  } cases[] = {{128, 0.5, 64, true}, {255, 1.0, 255, false}, {255, 0.999, 254, true}, {0, 1.0, 0, true}};
  for (const Case& c : cases) {
    RIP_SolidColorBrush b = Solid(&m, 0, c.alpha, c.opacity);
    // Starts at a value no case expects, so the alpha 0 case shows that the brush really wrote its
    // result.
    BYTE a = 1;
    UINT word = 0;
    EXPECT_TRUE(b.UniformAlpha(&a));
    EXPECT_EQ(a, c.painted);
    EXPECT_TRUE(b.UniformColor(&word, &a));
    // Opacity goes into the alpha byte alone; the colour word is not premultiplied.
    EXPECT_EQ(word, 0xFF000000u);
    EXPECT_EQ(b.HasTransparency(), c.transparent);
    EXPECT_EQ(b.ColorAt(3, 4, &a), 0xFF000000u);
    EXPECT_EQ(a, c.alpha);  // not multiplied by the opacity
    Image image(RenderBrushImageColor(&b, 0, 0, 1, 1));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->alphaKind, c.transparent ? 2 : 0);
    Image mask(RenderBrushImageAlpha(&b, 0, 0, 1, 1));
    ASSERT_TRUE(mask);
  }
  // Comparisons with NaN are false, so a plain test for opacity below 1 would take this brush for
  // opaque.
  RIP_SolidColorBrush nan = Solid(&m, 0, 255, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(nan.HasTransparency());
}

TEST(SolidBrush, OpaqueBlackIsBlackInkOnly) {
  FixedColours m;
  // Only the first word is K at 255 with no other ink; the second adds 1 to C and the third has no
  // ink at all.
  m.words = {0xFF000000u, 0xFF000001u, 0x00000000u};
  EXPECT_TRUE(Solid(&m, 0, 255, 1.0).IsOpaqueBlack());
  EXPECT_FALSE(Solid(&m, 0, 254, 1.0).IsOpaqueBlack());
  EXPECT_FALSE(Solid(&m, 1, 255, 1.0).IsOpaqueBlack());
  EXPECT_FALSE(Solid(&m, 2, 255, 1.0).IsOpaqueBlack());
  RIP_SolidColorBrush none;
  EXPECT_FALSE(none.IsOpaqueBlack());
}

TEST(SolidBrush, CloneAndDumps) {
  FixedColours m;
  m.words = {0, 0xFF000000u, 0x000000FFu};
  RIP_SolidColorBrush b = Solid(&m, 2, 0x80, 0.25);
  b.originX = 3;
  std::unique_ptr<RIP_Brush> copy(b.Clone());
  ASSERT_TRUE(copy);
  auto* s = static_cast<RIP_SolidColorBrush*>(copy.get());
  EXPECT_EQ(s->colorIndex, 2);
  EXPECT_EQ(s->alpha, 0x80);
  EXPECT_EQ(s->opacity, 0.25);
  EXPECT_EQ(s->originX, 3);
  std::ostringstream out;
  // Depth 2 indents by four spaces. The alpha shown is the brush's own 0x80, which the 0.25
  // opacity does not scale.
  b.DumpMarkup(0, 0, 1, 1, u"x", 2, out);
  EXPECT_EQ(out.str(), "    <SolidColorBrush Color=\"#8000FFFF\" />\n");  // full cyan: no red
  std::ostringstream none, black, base;
  Solid(&m, 0, 255, 1).DumpMarkup(0, 0, 1, 1, u"x", 0, none);
  Solid(&m, 1, 255, 1).DumpMarkup(0, 0, 1, 1, u"x", 0, black);
  EXPECT_EQ(none.str(), "<SolidColorBrush Color=\"#FFFFFFFF\" />\n");
  EXPECT_EQ(black.str(), "<SolidColorBrush Color=\"#FF000000\" />\n");
  RampBrush ramp;
  ramp.DumpPlaceholder(0, 1, base);
  EXPECT_EQ(base.str(), "  <SolidColorBrush Color=\"#888888\"/>\n");
  // Components own and release their brushes.
  zepvector::DeleteComponentBrush(b.Clone());
}

TEST(BrushHelpers, RectanglesRoundHalfUpAndNeverVanish) {
  // Each edge is rounded half up first, then the edges are subtracted and the result is raised to
  // at least 1. From 0.4 to 3.5 is 4 - 0 = 4 wide; -2.5 rounds to -2, so up to 1 it is 3 wide, not
  // 4.
  struct Case {
    double x0, y0, x1, y1;
    int w, h;
  } cases[] = {{0, 0, 0, 0, 1, 1}, {0.4, 0.4, 3.5, 2.49, 4, 2}, {1.5, 0, 1.5, 2, 1, 2}, {-2.5, 0, 1, 1, 3, 1}};
  for (const Case& c : cases) {
    RampBrush ramp;
    Image col(RenderBrushImageColor(&ramp, c.x0, c.y0, c.x1, c.y1));
    ASSERT_TRUE(col);
    EXPECT_EQ(ImageBuffer::Width(col.get()), c.w);
    EXPECT_EQ(ImageBuffer::Height(col.get()), c.h);
    EXPECT_EQ(col->alphaKind, 1);
    // Row by row from the first pixel.
    const UINT* px = reinterpret_cast<const UINT*>(col->colorPlane->data);
    // The last pixel holds w * h - 1, for instance 7 for 4 x 2, only if the pixels were taken in
    // order with none skipped.
    EXPECT_EQ(px[c.w * c.h - 1], UINT(c.w * c.h - 1));
    Image mono(RenderBrushImageMono(&ramp, c.x0, c.y0, c.x1, c.y1));
    ASSERT_TRUE(mono);
    EXPECT_EQ(ImageBuffer::Width(mono.get()), c.w);
    Image alpha(RenderBrushImageAlpha(&ramp, c.x0, c.y0, c.x1, c.y1));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->alphaPlane->data[0], 9);
  }
  // A failed fill, a refused Prepare and a null brush each give null, not a partly painted image.
  RampBrush failing;
  failing.fill = false;
  EXPECT_EQ(RenderBrushImageColor(&failing, 0, 0, 2, 2), nullptr);
  EXPECT_EQ(RenderBrushImageMono(&failing, 0, 0, 2, 2), nullptr);
  RampBrush unprepared;
  unprepared.prepare = false;
  EXPECT_EQ(RenderBrushImageColor(&unprepared, 0, 0, 2, 2), nullptr);
  EXPECT_EQ(RenderBrushImageAlpha(&unprepared, 0, 0, 2, 2), nullptr);
  EXPECT_EQ(RenderBrushImageColor(nullptr, 0, 0, 2, 2), nullptr);
}

TEST(BrushHelpers, PixelSpansOfExtremeEdgesStayDefined) {
  // Edges far outside any page, infinite or NaN never overflow the span.
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  // The span itself is not raised to 1 and may be negative. A NaN edge counts as 0, so 5 to NaN
  // gives -5, and differences beyond the int range stop at INT_MAX or INT_MIN.
  struct Case {
    double lo, hi;
    int span;
  };
  for (const Case& c : {Case{0.4, 10.5, 11}, Case{-0.5, 0.5, 1}, Case{-1e300, 1e300, INT_MAX},
                        Case{1e300, -1e300, INT_MIN}, Case{0, inf, INT_MAX}, Case{-inf, 0, INT_MAX},
                        Case{nan, 5, 5}, Case{5, nan, -5}})
    EXPECT_EQ(BrushPixelSpan(c.lo, c.hi), c.span) << c.lo << " " << c.hi;
}

TEST(BrushHelpers, MonoPlanesMoveToTheLargePoolPastAMegapixel) {
  RampBrush ramp;
  // 1024 x 1024 is 1048576 pixels, which still stays in pool 9; the second image has one pixel
  // more and moves to pool 12.
  Image small(RenderBrushImageMono(&ramp, 0, 0, 1024, 1024));
  ASSERT_TRUE(small);
  EXPECT_TRUE(small->planesInPool9);
  EXPECT_FALSE(small->planesInPool12);
  Image large(RenderBrushImageMono(&ramp, 0, 0, 1048577, 1));
  ASSERT_TRUE(large);
  EXPECT_TRUE(large->planesInPool12);
}

}  // namespace
}  // namespace zeprip
