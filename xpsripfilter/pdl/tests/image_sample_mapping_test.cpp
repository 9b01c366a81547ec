/*
 * Checks how a sample position, counted from the viewbox of an image tile, becomes a pixel of the
 * image, and how strips of pixels are averaged. Frame96 builds the frame for a case, and
 * SelectSampleMapper picks the mapping function from the tile mode and the tile's extents. The
 * results are compared with hand-worked pixels and with MapImagePoint, which has to agree with the
 * mappers. Positions that have no pixel must come back as rejected. CountingImage supplies pixels
 * that carry their own coordinates, so that an average can be worked out by hand.
 */
#include "xpsripfilter/pdl/image_sample_mapping.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/image/image_buffer.h"

namespace zeprip {
namespace {

// A colour image whose pixel (x, y) has colour word x | y << 8 | 0x40 << 16
// and the given alpha.
std::unique_ptr<XPS_ImageReaderInDrv> CountingImage(int w, int h, BYTE alpha) {
  const size_t n = static_cast<size_t>(w) * h;
  BYTE* colour = new BYTE[n * 4];
  BYTE* a = new BYTE[n];
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const UINT word = static_cast<UINT>(x) | static_cast<UINT>(y) << 8 | 0x40u << 16;
      // Copied bytewise, as a BYTE array need not be aligned for a UINT. Pixel (1, 1) gets the
      // word 0x400101.
      std::memcpy(colour + (static_cast<size_t>(y) * w + x) * 4, &word, 4);
      a[static_cast<size_t>(y) * w + x] = alpha;
    }
  }
  // The arrays are not freed here; they are passed on to the image buffer.
  return std::make_unique<XPS_ImageReaderInDrv>(ImageBuffer::CreateColor(colour, a, w, h));
}

ImageSampleFrame Frame96(double vx, double vy, double vw, double vh, UINT mode) {
  ImageSampleFrame f;
  f.viewboxX = vx;
  f.viewboxY = vy;
  f.viewboxWidth = vw;
  f.viewboxHeight = vh;
  // At 96 per inch the viewbox and its pixel version have the same numbers, so the expected pixels
  // can be read straight off the arguments.
  f.viewboxPixelX = vx;
  f.viewboxPixelY = vy;
  f.viewboxPixelWidth = vw;
  f.viewboxPixelHeight = vh;
  f.tileMode = mode;
  // Far above one pixel, so a frame starts out as an ordinary tile and not as a thin one.
  f.extentX = f.extentY = 50.0;
  return f;
}

TEST(ImageSampleMapping, WrapsPeriodicAndMirrored) {
  struct Case {
    const char* name;
    double (*wrap)(double, double);
    double x, period, expected;
  } cases[] = {
      {"tile negative quarter", TileWrap, -0.25, 1, 0.75},
      {"tile negative whole", TileWrap, -1, 1, 0},
      {"tile positive", TileWrap, 7.5, 3, 1.5},
      {"tile on period", TileWrap, 3, 3, 0},
      {"flip past one", FlipWrap, 1.25, 1, 0.75},
      {"flip negative", FlipWrap, -0.25, 1, 0.25},
      {"flip two periods", FlipWrap, 2, 1, 0},
      {"flip odd period end", FlipWrap, 1, 1, 1},
  };
  // TileWrap subtracts whole periods rounded down, so -0.25 becomes 0.75 and not -0.25. FlipWrap
  // repeats after two periods and runs backwards in the second: 1.25 becomes 2 - 1.25 = 0.75, and
  // 1 stays 1.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.wrap(c.x, c.period), c.expected) << c.name;
}

TEST(ImageSampleMapping, FarEdgeOfUntiledViewboxIsTheLastPixel) {
  const ImageSampleFrame f = Frame96(0, 0, 10, 8, kImageTileNone);
  // Position 10 would be column 10, one past the image, so the exact far edge is drawn back to
  // column 9; 10.001 is already outside.
  const ImagePixel p = MapSampleNone(f, 10.0, 8.0, 10, 8);
  EXPECT_EQ(p.column, 9);
  EXPECT_EQ(p.row, 7);
  EXPECT_TRUE(MapSampleNone(f, 10.001, 4, 10, 8).Rejected());
  // Before the near edges nothing of the image shows, even where the image
  // goes on beyond the viewbox.
  const ImageSampleFrame g = Frame96(2, 1, 4, 4, kImageTileNone);
  // -0.5 + 2 = 1.5 would be a real column of the image, but it lies before the viewbox.
  EXPECT_TRUE(MapSampleNone(g, -0.5, 1, 10, 8).Rejected());
  EXPECT_TRUE(MapSampleNone(g, 1, -0.5, 10, 8).Rejected());
  EXPECT_EQ(MapSampleNone(g, 0, 0, 10, 8).column, 2);
}

TEST(ImageSampleMapping, TileModesWrapIntoTheViewbox) {
  // Viewbox columns 2..5 of a 10-wide image; u counted from the viewbox.
  struct Case {
    const char* name;
    UINT mode;
    double u;
    double column;
  } cases[] = {
      {"tile first", kImageTileTile, 0.5, 2},   {"tile next", kImageTileTile, 4.5, 2},
      {"tile before", kImageTileTile, -0.5, 5}, {"flipx mirrored", kImageTileFlipX, 4.5, 5},
      {"flipx before", kImageTileFlipX, -0.5, 2}, {"flipy keeps x", kImageTileFlipY, 4.5, 2},
      {"flipxy mirrored", kImageTileFlipXY, 7.5, 2},
  };
  for (const Case& c : cases) {
    const ImageSampleFrame f = Frame96(2, 0, 4, 4, c.mode);
    // Worked for width 4 and origin 2: tiled 4.5 wraps to 0.5 and gives column 2; mirrored 4.5
    // becomes 8 - 4.5 = 3.5 and gives column 5.
    const ImagePixel p = SelectSampleMapper(c.mode, 50, 50)(f, c.u, 0.5, 10, 8);
    EXPECT_EQ(p.column, c.column) << c.name;
  }
}

TEST(ImageSampleMapping, DegenerateInputsAreRejectedNotConverted) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ImageSampleFrame zero = Frame96(0, 0, 0, 0, kImageTileTile);
  // Six values against five named modes, so at least one number that is not a named mode is tried
  // too.
  for (UINT mode = 0; mode <= 5; ++mode) {
    ImageSampleFrame f = zero;
    f.tileMode = mode;
    // A viewbox of size zero has no period to wrap by.
    EXPECT_TRUE(SelectSampleMapper(mode, 50, 50)(f, 3, 3, 10, 8).Rejected()) << mode;
    EXPECT_TRUE(MapImagePoint(f, 3, 3, 10, 8).Rejected()) << mode;
    f = Frame96(0, 0, 4, 4, mode);
    EXPECT_TRUE(SelectSampleMapper(mode, 50, 50)(f, nan, 1, 10, 8).Rejected()) << mode;
    EXPECT_TRUE(MapImagePoint(f, nan, 1, 10, 8).Rejected()) << mode;
    EXPECT_TRUE(SelectSampleMapper(mode, 50, 50)(f, 1, 1, 0, 0).Rejected()) << mode;
    // Only the untiled mode has to reject so distant a point. For the others the condition holds
    // anyway, but the call is still made with the huge value.
    EXPECT_TRUE(MapSampleThinTile(f, 1e300, 1e300, 10, 8).Rejected() || mode != kImageTileNone);
  }
}

TEST(ImageSampleMapping, ImagePointAndSampleMappersAgreeInsideTiles) {
  for (UINT mode = kImageTileNone; mode <= kImageTileFlipXY; ++mode) {
    const ImageSampleFrame f = Frame96(3, 2, 8, 6, mode);
    const SampleMapper mapper = SelectSampleMapper(mode, 50, 50);
    // Without tiling only the viewbox itself has pixels. With tiling three viewboxes are walked in
    // both directions, which takes in a mirrored tile and the plain one after it.
    const double limit = mode == kImageTileNone ? 1 : 3;
    // Steps of one from 0.5 stay on pixel centres, away from the edges where rounding could
    // decide.
    for (double u = 0.5; u < 8 * limit; u += 1.0) {
      for (double v = 0.5; v < 6 * limit; v += 1.0) {
        const ImagePixel a = mapper(f, u, v, 16, 12);
        const ImagePixel b = MapImagePoint(f, u, v, 16, 12);
        ASSERT_FALSE(a.Rejected());
        EXPECT_EQ(a.column, b.column) << "mode " << mode << " u " << u;
        EXPECT_EQ(a.row, b.row) << "mode " << mode << " v " << v;
      }
    }
  }
}

TEST(ImageSampleMapping, ThinTileAnswersTheCoordinateAcrossTheStrip) {
  ImageSampleFrame f = Frame96(0, 0, 10, 8, kImageTileTile);
  f.extentX = 0.5;  // the tile is thinner than a pixel across x
  const ImagePixel p = SelectSampleMapper(kImageTileTile, 0.5, 40)(f, 3.5, 13.5, 10, 8);
  // Across y the tile is ordinary: 13.5 - 8 = 5.5, hence row 5. The column is left unchecked, as
  // the tile is thinner than a pixel there.
  EXPECT_EQ(p.row, 5);
  f.tileMode = kImageTileNone;
  EXPECT_TRUE(MapSampleThinTile(f, -0.5, 2, 10, 8).Rejected());
}

TEST(ImageSampleMapping, StripAveragesCountTheOutsideAsTransparent) {
  auto reader = CountingImage(4, 2, 200);
  UINT colour;
  BYTE alpha;
  // Columns 0..3 of row 1: x mean 1 (6 / 4), y 1.
  AverageImageColor(reader.get(), 0, 1, 4, 2, &colour, &alpha);
  // The far edges are exclusive, so the strip is row 1 alone. The mean 6 / 4 = 1.5 is cut to 1.
  EXPECT_EQ(colour, 0x400101u);
  EXPECT_EQ(alpha, 200);
  // Columns 2..5: half of it lies outside the image.
  AverageImageColor(reader.get(), 2, 0, 6, 1, &colour, &alpha);
  EXPECT_EQ(colour & 0xFF, 2u);  // (2 + 3) / 2
  // The colour is averaged over the two pixels inside, but the alpha over all four: (200 + 200) /
  // 4 = 100.
  EXPECT_EQ(alpha, 100);
  BYTE value;
  AverageImageMono(reader.get(), 2, 0, 6, 1, &value, &alpha);
  EXPECT_EQ(alpha, 100);
  AverageImageAlpha(reader.get(), -5, -5, -1, -1, &alpha);
  EXPECT_EQ(alpha, 0);
  AverageImageColor(nullptr, 0, 0, 4, 2, &colour, &alpha);
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(alpha, 0);
}

}  // namespace
}  // namespace zeprip
