// The pattern-tile image brush: tile modes, resolutions and the uniform
// cases, through the tile painter with the reader it is given.
#include <gtest/gtest.h>

#include <vector>

#include "emb_test_writer.h"
#include "xpsripfilter/pdl/emb_image_brush.h"

namespace {

using namespace zeprip_emb;
using embtest::CollectingWriter;

// Pixel (x, y) reads x | y << 8 | 0x7700_0000, alpha 255.
UINT At(int x, int y) { return 0x77000000u | static_cast<UINT>(y) << 8 | static_cast<UINT>(x); }

class TestImage : public XPS_ImageReader {
 public:
  TestImage(int w, int h, double dpi) : w_(w), h_(h), dpi_(dpi) {}
  bool ReadColorPixel(UINT* value, BYTE* alpha, UINT index) override
  {
    *value = At(static_cast<int>(index % w_), static_cast<int>(index / w_));
    *alpha = 255;
    return true;
  }
  bool ReadMonoPixel(BYTE* value, BYTE* alpha, UINT index) override
  {
    *value = static_cast<BYTE>(index % w_);
    *alpha = 255;
    return true;
  }
  bool ReadAlpha(BYTE* alpha, UINT) override
  {
    *alpha = 200;
    return true;
  }
  INT GetWidth() const override { return w_; }
  INT GetHeight() const override { return h_; }
  double GetDpiX() const override { return dpi_; }
  double GetDpiY() const override { return dpi_; }
  XPS_ImageReader* Clone() const override { return nullptr; }
  bool HasAlpha() const override { return false; }

 private:
  int w_, h_;
  double dpi_;
};

void Shape(RIP_ImageBrush& b, UINT tileMode, double viewbox, double viewport)
{
  b.frame.viewboxWidth = b.frame.viewboxHeight = viewbox;
  b.viewportWidth = b.viewportHeight = viewport;
  b.frame.tileMode = tileMode;
}

// The pixel the painter writes at tile pixel (x, y).
embtest::Pixel TilePixel(RIP_ImageBrush& b, XPS_ImageReader& image, UINT x, UINT y)
{
  CollectingWriter w;
  FillEmbTileColor(&b, &image, x, y, x + 1, y + 1, &w);
  EXPECT_EQ(w.pixels.size(), 1u);
  EXPECT_EQ(b.imageSource, nullptr);  // the reader went back out
  return w.pixels.empty() ? embtest::Pixel{0, 0} : w.pixels[0];
}

TEST(EmbImageBrush, TileModes)
{
  TestImage image(10, 10, 96);
  struct Case {
    const char* name;
    UINT mode;
    UINT x, y;
    int wantX, wantY;  // -1: transparent
  } cases[] = {
      {"none inside", zeprip::kImageTileNone, 3, 4, 3, 4},
      {"none beyond", zeprip::kImageTileNone, 12, 4, -1, -1},
      {"tile", zeprip::kImageTileTile, 12, 4, 2, 4},
      {"flip x", zeprip::kImageTileFlipX, 12, 4, 7, 4},
      {"flip y", zeprip::kImageTileFlipY, 3, 14, 3, 5},
      {"flip xy", zeprip::kImageTileFlipXY, 12, 14, 7, 5},
  };
  for (const Case& c : cases) {
    RIP_ImageBrush b;
    Shape(b, c.mode, 10, 10);
    const embtest::Pixel p = TilePixel(b, image, c.x, c.y);
    if (c.wantX < 0) {
      EXPECT_EQ(p.alpha, 0) << c.name;
      EXPECT_EQ(p.value, 0u) << c.name;
    } else {
      EXPECT_EQ(p.value, At(c.wantX, c.wantY)) << c.name;
      EXPECT_EQ(p.alpha, 255) << c.name;
    }
  }
}

TEST(EmbImageBrush, ViewboxInInchUnitsOfTheImageResolution)
{
  TestImage image(10, 10, 192);
  RIP_ImageBrush b;
    Shape(b, zeprip::kImageTileNone, 5, 10);
  EXPECT_EQ(TilePixel(b, image, 7, 3).value, At(7, 3));
  EXPECT_EQ(TilePixel(b, image, 9, 9).value, At(9, 9));
  EXPECT_EQ(TilePixel(b, image, 10, 0).alpha, 0);
}

TEST(EmbImageBrush, MatrixAndStretch)
{
  // The viewbox's 4 pixels from (2, 0) stretched onto 8 device pixels, the
  // tile moved by the brush matrix to (5, 1).
  TestImage image(10, 10, 96);
  RIP_ImageBrush b;
    Shape(b, zeprip::kImageTileNone, 4, 8);
  b.frame.viewboxX = 2;
  b.frame.viewboxHeight = 4;
  b.viewportHeight = 4;
  b.brushMatrix = {1, 0, 0, 1, 5, 1};
  CollectingWriter w;
  FillEmbTileColor(&b, &image, 5, 1, 13, 2, &w);
  ASSERT_EQ(w.pixels.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w.pixels[i].value, At(2 + i / 2, 0)) << i;
}

TEST(EmbImageBrush, UniformCases)
{
  TestImage image(10, 10, 96);
  // A viewbox inside one image pixel: uniform with that pixel when tiled.
  RIP_ImageBrush single;
    Shape(single, zeprip::kImageTileTile, 0.5, 20);
  single.frame.viewboxX = 6.2;
  single.frame.viewboxY = 3.1;
  single.imageSource = &image;
  single.Prepare(single.deviceMatrix);
  EXPECT_TRUE(single.IsSingleImagePixel());
  EXPECT_TRUE(single.IsUniform());
  UINT c;
  BYTE a;
  ASSERT_TRUE(single.UniformColor(&c, &a));
  EXPECT_EQ(c, At(6, 3));
  single.frame.tileMode = zeprip::kImageTileNone;
  EXPECT_FALSE(single.UniformColor(&c, &a));
  // Without an image source nothing is uniform.
  single.imageSource = nullptr;
  EXPECT_FALSE(single.UniformColor(&c, &a));

  // A tiny tile averages its viewbox; the half outside the image is
  // transparent.
  RIP_ImageBrush tiny;
    Shape(tiny, zeprip::kImageTileTile, 4, 0.5);
  tiny.frame.viewboxX = 8;
  tiny.frame.viewboxHeight = 2;
  CollectingWriter w;
  FillEmbTileColor(&tiny, &image, 0, 0, 3, 1, &w);
  ASSERT_EQ(w.pixels.size(), 3u);
  EXPECT_EQ(w.pixels[0].value & 0xFF, (8u + 9u) / 2);  // columns 8 and 9 of 8..11
  EXPECT_EQ((w.pixels[0].value >> 8) & 0xFF, 0u);      // rows 0 and 1
  EXPECT_EQ(w.pixels[0].alpha, 127);

  // A viewbox of width 0 is uniform transparent.
  RIP_ImageBrush empty;
    Shape(empty, zeprip::kImageTileTile, 0, 10);
  CollectingWriter e;
  FillEmbTileColor(&empty, &image, 0, 0, 2, 2, &e);
  ASSERT_EQ(e.pixels.size(), 4u);
  EXPECT_EQ(e.pixels[3].alpha, 0);
}

TEST(EmbImageBrush, MonoAndAlphaFormsWithOpacity)
{
  TestImage image(10, 10, 96);
  RIP_ImageBrush b;
    Shape(b, zeprip::kImageTileTile, 10, 10);
  b.opacity = 0.5;
  CollectingWriter mono, alpha;
  FillEmbTileMono(&b, &image, 4, 0, 6, 1, &mono);
  FillEmbTileAlpha(&b, &image, 4, 0, 6, 1, &alpha);
  ASSERT_EQ(mono.pixels.size(), 2u);
  EXPECT_EQ(mono.pixels[1].value, 5u);
  EXPECT_EQ(mono.pixels[1].alpha, 127);
  ASSERT_EQ(alpha.pixels.size(), 2u);
  EXPECT_EQ(alpha.pixels[0].alpha, 100);
  // Without any image source the kernel writes nothing.
  CollectingWriter none;
  b.FillColor(0, 0, 2, 2, &none);
  EXPECT_EQ(none.calls, 0);
}

}  // namespace
