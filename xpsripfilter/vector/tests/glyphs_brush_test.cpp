#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/pdl/output_writers.h"
#include "xpsripfilter/vector/glyphs_brush.h"
#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/vector/solid_brush.h"

namespace zeprip {
namespace {

// Paints pixel i of its rectangle with the value i: the glyphs brush must
// take the inner image's pixel at every mask position, set or not.
class RampBrush final : public RIP_Brush {
 public:
  ImageBuffer* RenderColorImage(double, double, double, double) override { return nullptr; }
  bool FillColor(double, double, double, double, XPS_OutputWriter* w) override {
    UINT i = 0;
    while (w->AppendColorPixel(i + 1, 200)) ++i;
    return true;
  }
  ImageBuffer* RenderMonoImage(double, double, double, double) override { return nullptr; }
  bool FillMono(double, double, double, double, XPS_OutputWriter* w) override {
    BYTE i = 0;
    while (w->AppendMonoPixel(BYTE(++i), 255)) {
    }
    return true;
  }
  ImageBuffer* RenderAlphaImage(double, double, double, double) override { return nullptr; }
  bool FillAlpha(double, double, double, double, XPS_OutputWriter* w) override {
    while (w->AppendAlpha(9)) {
    }
    return true;
  }
  bool UniformColor(UINT*, BYTE*) override { return false; }
  bool UniformMono(BYTE*, BYTE*) override { return false; }
  bool UniformAlpha(BYTE*) override { return false; }
  bool IsUniform() override { return false; }
  bool Prepare(const AffineMatrix*) override { return true; }
  RIP_Brush* Clone() const override { return nullptr; }
  bool HasTransparency() const override { return transparent; }
  UINT ColorAt(double, double, BYTE* a) override {
    *a = 255;
    return 0;
  }
  bool transparent = false;
};

struct Pixel {
  UINT value;
  BYTE alpha;
  bool operator==(const Pixel&) const = default;
};

class Recorder final : public XPS_OutputWriter {
 public:
  bool AppendColorPixel(UINT v, BYTE a) override { return pixels.push_back({v, a}), true; }
  bool AppendMonoPixel(BYTE v, BYTE a) override { return pixels.push_back({v, a}), true; }
  bool AppendAlpha(BYTE a) override { return pixels.push_back({0, a}), true; }
  std::vector<Pixel> pixels;
};

// A 16 x 2 mask at (10, 20): row 0 = 0xF0 0x0F, row 1 = 0x81 0x80.
struct MaskedRamp {
  BYTE bits[4] = {0xF0, 0x0F, 0x81, 0x80};
  RIP_GlyphsBrush brush;
  RampBrush* ramp;
  MaskedRamp() {
    auto inner = std::make_unique<RampBrush>();
    ramp = inner.get();
    brush.inner = std::move(inner);
    brush.mask = std::make_unique<GlyphMaskRecord>(GlyphMaskRecord{bits, 16, 2, 10, 20, nullptr});
  }
  bool Bit(int x, int y) const {
    int bx = x - 10, by = y - 20;
    if (bx < 0 || bx >= 16 || by < 0 || by >= 2) return false;
    return (bits[by * 2 + bx / 8] >> (7 - bx % 8)) & 1;
  }
};

TEST(GlyphsBrush, MaskBitsPickTheInnerImage) {
  struct Case {
    double x0, y0, x1, y1;
  };
  // Larger than the mask on all sides; the mask's left edge 3 pixels left of
  // the rectangle; inside the mask with fractions that round.
  for (Case c : {Case{5, 18, 30, 24}, Case{13, 20, 26, 22}, Case{10.4, 19.6, 17.5, 21.2}}) {
    MaskedRamp m;
    Recorder out;
    ASSERT_TRUE(m.brush.FillColor(c.x0, c.y0, c.x1, c.y1, &out));
    const int X0 = int(c.x0 + 0.5), Y0 = int(c.y0 + 0.5), X1 = int(c.x1 + 0.5), Y1 = int(c.y1 + 0.5);
    ASSERT_EQ(out.pixels.size(), size_t((X1 - X0) * (Y1 - Y0)));
    const int left = std::max(10, X0), top = std::max(20, Y0), right = std::min(X1, 26);
    size_t i = 0;
    for (int y = Y0; y < Y1; ++y) {
      for (int x = X0; x < X1; ++x, ++i) {
        Pixel expected{0, 0};
        if (m.Bit(x, y)) expected = {UINT((y - top) * (right - left) + (x - left) + 1), 200};
        EXPECT_EQ(out.pixels[i], expected) << x << "," << y;
      }
    }
  }
}

TEST(GlyphsBrush, MonoAlphaAndFlags) {
  MaskedRamp m;
  Recorder mono, alpha;
  ASSERT_TRUE(m.brush.FillMono(10, 20, 26, 22, &mono));
  ASSERT_TRUE(m.brush.FillAlpha(10, 20, 26, 22, &alpha));
  ASSERT_EQ(mono.pixels.size(), 32u);
  ASSERT_EQ(alpha.pixels.size(), 32u);
  EXPECT_EQ(mono.pixels[0], (Pixel{1, 255}));
  EXPECT_EQ(mono.pixels[4], (Pixel{0, 0}));
  EXPECT_EQ(alpha.pixels[16], (Pixel{0, 9}));
  EXPECT_EQ(alpha.pixels[17], (Pixel{0, 0}));

  EXPECT_FALSE(m.brush.HasTransparency());
  m.ramp->transparent = true;
  EXPECT_TRUE(m.brush.HasTransparency());
  EXPECT_TRUE(m.brush.HasBinaryAlpha());
  EXPECT_FALSE(m.brush.IsUniform());
  EXPECT_EQ(m.brush.Clone(), nullptr);

  // Beyond the mask or without one: only transparent pixels.
  Recorder far;
  ASSERT_TRUE(m.brush.FillColor(100, 100, 104, 102, &far));
  EXPECT_EQ(far.pixels, std::vector<Pixel>(8, Pixel{0, 0}));
  m.brush.mask.reset();
  Recorder none;
  ASSERT_TRUE(m.brush.FillColor(10, 20, 12, 21, &none));
  EXPECT_EQ(none.pixels, std::vector<Pixel>(2, Pixel{0, 0}));
}

// Into our own image writer the colour fill writes the rows in place: the
// same pixels as through the append calls, also where the writer's buffer
// ends inside a row or holds fewer rows, and nothing into a grey buffer.
TEST(GlyphsBrush, OwnWriterTakesThePixelsTheAppendsWould) {
  struct Case {
    const char* name;
    double x0, y0, x1, y1;
    INT width, height, kind;  // of the writer's buffer
  };
  const Case cases[] = {
      {"larger than the mask", 5, 18, 30, 24, 25, 6, 1},
      {"the mask's left edge left of the rectangle", 13, 20, 26, 22, 13, 2, 1},
      {"fractions that round", 10.4, 19.6, 17.5, 21.2, 7, 2, 1},
      {"the buffer ends inside a row", 5, 18, 30, 24, 25, 3, 1},
      {"the buffer ends inside the mask's row", 10, 20, 26, 22, 5, 5, 1},
      {"a grey buffer takes no colour", 10, 20, 26, 22, 16, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaskedRamp slow_ramp, fast_ramp;
    Recorder appended;
    ASSERT_TRUE(slow_ramp.brush.FillColor(c.x0, c.y0, c.x1, c.y1, &appended));
    XPS_OutputWriterInDrv own(c.width, c.height, c.kind);
    ASSERT_TRUE(fast_ramp.brush.FillColor(c.x0, c.y0, c.x1, c.y1, &own));
    const ImageBuffer* image = own.Image();
    ASSERT_NE(image, nullptr);
    const size_t room = size_t(c.width) * size_t(c.height);
    for (size_t i = 0; i < room; ++i) {
      Pixel expected{0, 0};
      if (c.kind == 1 && i < appended.pixels.size()) expected = appended.pixels[i];
      Pixel got{0, image->alphaPlane ? image->alphaPlane->data[i] : BYTE(0)};
      if (c.kind == 1) std::memcpy(&got.value, image->colorPlane->data + 4 * i, 4);
      EXPECT_EQ(got, expected) << "pixel " << i;
    }
    // The writer counts the pixels as taken: a further append lands after them.
    const size_t taken = c.kind == 1 ? std::min(room, appended.pixels.size()) : 0;
    EXPECT_EQ(own.AppendColorPixel(7, 7), c.kind == 1 && taken < room);
  }
}

// A uniform inner brush: its one pixel serves every set bit.
class OneColour final : public wdkw::XPSDrvPPM {
 public:
  OneColour() : XPSDrvPPM(nullptr, zepxps::PageColorParams{}, zepxps::PageRenderParams{}) {}
  uint32_t GetColor(int) override { return 0x44332211u; }
};

TEST(GlyphsBrush, UniformInnerBrush) {
  OneColour manager;
  MaskedRamp m;
  auto solid = std::make_unique<RIP_SolidColorBrush>();
  solid->manager = &manager;
  solid->alpha = 255;
  m.brush.inner = std::move(solid);
  Recorder out;
  ASSERT_TRUE(m.brush.FillColor(10, 20, 26, 22, &out));
  ASSERT_EQ(out.pixels.size(), 32u);
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(out.pixels[i], m.Bit(10 + i % 16, 20 + i / 16) ? (Pixel{0x44332211u, 255}) : (Pixel{0, 0})) << i;
  EXPECT_FALSE(m.brush.HasTransparency());
}

}  // namespace
}  // namespace zeprip
