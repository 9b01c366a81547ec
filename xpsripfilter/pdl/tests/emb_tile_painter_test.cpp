// The tile painters: uniform brushes repeat one value, others fill in rows;
// an image source given to the painter is back in its place afterwards.
#include <gtest/gtest.h>

#include "emb_test_writer.h"
#include "xpsripfilter/pdl/emb_brush.h"

namespace {

using namespace zeprip_emb;
using embtest::CollectingWriter;

// A brush that paints its pixel coordinates, or one value when uniform, and
// notes which image source it saw where.
class ProbeBrush : public RIP_Brush {
 public:
  void FillColor(double x0, double y0, double x1, double y1, XPS_OutputWriter* w) override
  {
    // Noted on entry, so a source installed by the painter shows here even if it is taken away
    // again after the call.
    seenInFill = source;
    for (double y = y0; y < y1; ++y) {
      // The word holds the row above the column: pixel (2, 3) gives 0x302. A swapped axis or a
      // wrong row order therefore changes the values and not only the count.
      for (double x = x0; x < x1; ++x) w->AppendColorPixel(static_cast<UINT>(y) << 8 | static_cast<UINT>(x), 255);
    }
  }
  void FillMono(double x0, double y0, double x1, double y1, XPS_OutputWriter* w) override
  {
    for (double y = y0; y < y1; ++y) {
      for (double x = x0; x < x1; ++x) w->AppendMonoPixel(static_cast<BYTE>(x), 255);
    }
  }
  void FillAlpha(double x0, double y0, double x1, double y1, XPS_OutputWriter* w) override
  {
    for (double n = (x1 - x0) * (y1 - y0); n > 0; --n) w->AppendAlpha(7);
  }
  bool UniformColor(UINT* c, BYTE* a) override
  {
    // Recorded before the answer is given, so the probe also tells what was installed when it goes
    // on to say that it is not uniform.
    seenInUniform = source;
    *c = 0xABCDu;
    *a = 9;
    return uniform;
  }
  bool UniformMono(BYTE* i, BYTE* a) override
  {
    *i = 3;
    *a = 4;
    return uniform;
  }
  bool UniformAlpha(BYTE* a) override
  {
    *a = 5;
    return uniform;
  }
  bool IsUniform() override { return uniform; }
  bool Prepare(const AffineMatrix&) override
  {
    ++prepares;
    return true;
  }
  XPS_ImageReader* ImageSource() const override { return source; }
  void SetImageSource(XPS_ImageReader* s) override { source = s; }

  bool uniform = false;
  int prepares = 0;
  XPS_ImageReader* source = nullptr;
  XPS_ImageReader* seenInFill = nullptr;
  XPS_ImageReader* seenInUniform = nullptr;
};

TEST(EmbTilePainters, UniformBrushesRepeatOneValue)
{
  ProbeBrush b;
  b.uniform = true;
  CollectingWriter all, some(5), none;
  // The numbers are edges, not sizes: columns 2 to 5 and rows 3 to 4 make 4 * 2 = 8 pixels.
  FillEmbTileColor(&b, nullptr, 2, 3, 6, 5, &all);
  ASSERT_EQ(all.pixels.size(), 8u);
  for (const auto& p : all.pixels) EXPECT_TRUE(p.value == 0xABCDu && p.alpha == 9);
  FillEmbTileMono(&b, nullptr, 0, 0, 4, 4, &some);
  EXPECT_EQ(some.pixels.size(), 5u);
  // Five pixels are kept and the sixth call is refused; a painter that ignored the result would
  // reach 16 calls for the 4 x 4 tile.
  EXPECT_EQ(some.calls, 6);  // stops at the first refusal
  EXPECT_EQ(some.pixels[0].value, 3u);
  FillEmbTileAlpha(&b, nullptr, 4, 0, 4, 9, &none);  // width 0
  EXPECT_EQ(none.calls, 0);
}

TEST(EmbTilePainters, OtherBrushesFillInRows)
{
  ProbeBrush b;
  CollectingWriter w;
  FillEmbTileColor(&b, nullptr, 2, 3, 4, 5, &w);
  ASSERT_EQ(w.pixels.size(), 4u);
  // Row 3 comes out complete before row 4 starts, with x running fastest.
  const UINT want[4] = {0x302, 0x303, 0x402, 0x403};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w.pixels[i].value, want[i]);
  CollectingWriter a;
  FillEmbTileAlpha(&b, nullptr, 0, 0, 3, 1, &a);
  EXPECT_EQ(a.pixels.size(), 3u);
}

class NullReader : public XPS_ImageReader {
 public:
  INT GetWidth() const override { return 0; }
  INT GetHeight() const override { return 0; }
  double GetDpiX() const override { return 96; }
  double GetDpiY() const override { return 96; }
  XPS_ImageReader* Clone() const override { return nullptr; }
  bool HasAlpha() const override { return false; }
};

TEST(EmbTilePainters, TheGivenSourceIsInstalledForTheCallOnly)
{
  NullReader own, given;
  // Both answers are tried because the painter takes different ways for them, and the brush's own
  // source has to be back after either.
  for (bool uniform : {true, false}) {
    ProbeBrush b;
    b.uniform = uniform;
    b.source = &own;
    CollectingWriter w;
    FillEmbTileColor(&b, &given, 0, 0, 2, 2, &w);
    EXPECT_EQ(b.source, &own) << uniform;
    // Holds for both values of uniform: the painter asks for the uniform colour first, with the
    // given source already in place.
    EXPECT_EQ(b.seenInUniform, &given) << uniform;
    if (!uniform) { EXPECT_EQ(b.seenInFill, &given); }
    EXPECT_EQ(w.pixels.size(), 4u);
  }
  // Without a source the brush keeps its own throughout.
  ProbeBrush b;
  b.source = &own;
  CollectingWriter w;
  FillEmbTileColor(&b, nullptr, 0, 0, 1, 1, &w);
  EXPECT_EQ(b.seenInFill, &own);
}

TEST(EmbTilePainters, RectanglesRoundHalfUp)
{
  // With false as the last argument the origin drops its fraction, so 1.6 gives y 1, while the
  // size is still the difference of rounded edges: round(2.4) - round(1.6) = 2 - 2 = 0.
  const EmbPixelRect r = EmbPixels(0.4, 1.6, 3.5, 2.4, false);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 1);
  EXPECT_EQ(r.width, 4);  // round(3.5) - round(0.4)
  EXPECT_EQ(r.height, 0);
  // With true the origin is rounded as well, so 0.5 becomes 1.
  EXPECT_EQ(EmbPixels(0.5, 0, 2, 1, true).x, 1);
  // Halves go towards positive infinity, not away from zero, which is why -2.5 gives -2 and 2.5
  // gives 3.
  EXPECT_EQ(EmbRound(-2.5), -2);
  EXPECT_EQ(EmbRound(2.5), 3);
  RIP_Brush* base = nullptr;
  ProbeBrush probe;
  base = &probe;
  EXPECT_TRUE(base->IsTransformInvertible());
}

}  // namespace
