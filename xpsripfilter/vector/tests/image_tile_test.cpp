// The tiled image brush's fast path: its layout arithmetic, the block-copy
// kernels, agreement with the per-pixel path on the same brushes, and both
// paths against cairo's surface patterns (nearest filter) on the same
// placements.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/image/image_scaling.h"
#include "xpsripfilter/vector/image_tile_copy.h"
#include "xpsripfilter/vector/image_tile_layout.h"
#include "xpsripfilter/vector/tests/image_brush_test_support.h"

namespace zeprip {
namespace {

using namespace imagebrushtest;

// Checks the tiled image brush from its arithmetic up to finished fills. The first tests lay out
// tiles and compare positions, sizes and margins with worked numbers; the next ones send hand-made
// tiles through the copy and drawing functions. The brush tests then fill the same rectangle by
// the direct and the per-pixel road, in bands or at random placements, and CairoFill supplies an
// independent picture of the same brush. Many images come from DistinctPixel, so a pixel taken
// from the wrong column or row shows as a wrong colour.
UINT Distinct(int x, int y) {
  UINT c;
  BYTE a;
  DistinctPixel(x, y, &c, &a);
  return c;
}

// ---- layout ----

TEST(ImageTileLayout, RoundedCumulativePositionsGiveTheTileSizes) {
  // The tile edges lie at 0, 33.3, 66.6 and 99.9 and round to 0, 33, 67 and 100, so the sizes are
  // the differences 33, 34 and 33. Rounding the size itself would give 33 three times and leave a
  // column over.
  TileAxis axis;
  ASSERT_TRUE(LayoutTileAxis(0, 100, 0.0, 33.3, &axis));
  EXPECT_EQ(axis.lead, 0);
  EXPECT_EQ(axis.trail, 0);
  EXPECT_EQ(axis.tiles, (std::vector<INT>{33, 34, 33}));
  TileGeometry g;
  g.region = {0, 0, 100, 50};
  g.viewportX = 0;
  g.viewportWidth = 33.3;
  g.viewportY = 0;
  g.viewportHeight = 50;
  TileLayout layout;
  ASSERT_TRUE(LayoutTiles(g, &layout));
  // Columns of equal width share one variant, so three columns need only the widths 33 and 34, and
  // the third column points back to variant 0.
  ASSERT_EQ(layout.variants.size(), 2u);
  EXPECT_EQ(layout.variants[0].width, 33);
  EXPECT_EQ(layout.variants[1].width, 34);
  EXPECT_EQ(layout.columnVariant, (std::vector<INT>{0, 1, 0}));
}

TEST(ImageTileLayout, AxesAddUpToTheRegion) {
  struct Case {
    const char* name;
    // Lead and trail are the cut pieces before and after the whole tiles. In these rows parity is
    // 1 where the tile holding the region's start is an odd number of tiles away from the
    // viewport's own: with the viewport at 25 and tiles of 10, position 0 falls in the third tile
    // to the left.
    INT start, extent;
    double origin, size;
    INT lead, trail, parity;
    size_t tiles;
  } cases[] = {
      {"first tile at the edge", 0, 100, 0, 33.3, 0, 0, 0, 3},
      {"tile straddles the start", 10, 50, 3.5, 10, 4, 6, 0, 4},  // 3.5 rounds up; the trail gives way
      {"viewport one tile to the left", 0, 30, -10, 10, 10, 0, 1, 2},
      {"viewport two and a half tiles right", 0, 40, 25, 10, 5, 5, 1, 3},
      {"region inside one tile", 3, 4, 0, 10, 7, -3, 0, 0},
  };
  for (const Case& c : cases) {
    TileAxis a;
    ASSERT_TRUE(LayoutTileAxis(c.start, c.extent, c.origin, c.size, &a)) << c.name;
    EXPECT_EQ(a.lead, c.lead) << c.name;
    EXPECT_EQ(a.trail, c.trail) << c.name;
    EXPECT_EQ(a.parity, c.parity) << c.name;
    EXPECT_EQ(a.tiles.size(), c.tiles) << c.name;
    long long sum = a.lead + a.trail;
    for (INT t : a.tiles) sum += t;
    // A negative trail means that the lead runs past the region's end. The region from 3 to 7
    // inside a tile from 0 to 10 has 10 - 3 = 7 pixels of lead, and 4 - 7 = -3 is left for the
    // trail.
    if (a.trail >= 0) { EXPECT_EQ(sum, c.extent) << c.name; }
  }
  TileAxis a;
  // A zero size, an origin far outside the integer range and a NaN have no usable pixel positions,
  // so the layout has to refuse them instead of rounding them.
  EXPECT_FALSE(LayoutTileAxis(0, 10, 0, 0, &a));
  EXPECT_FALSE(LayoutTileAxis(0, 10, 1e300, 1, &a));
  EXPECT_FALSE(LayoutTileAxis(0, 10, std::nan(""), 1, &a));
}

// The four numbers after the matrix are the viewbox and the next four the viewport, followed by
// the resolutions, the image size and the tile mode.
TEST(ImageTileLayout, GeometryOrientation) {
  TileGeometry g;
  const TileRect device = {0, 0, 50, 50};
  // A viewport 0.4 device pixels wide counts as one.
  OrientTileGeometry(0, {0.1, 0, 0, 1, 0, 0}, 0, 0, 4, 4, 0, 0, 4, 4, 96, 96, 4, 4, kTileTile, device, &g);
  EXPECT_EQ(g.viewportWidth, 1.0);
  // A quarter turn exchanges the axes and FlipX with FlipY.
  OrientTileGeometry(OrientationClass({0, 1, -1, 0, 20, 0}), {0, 1, -1, 0, 20, 0}, 1, 2, 3, 4, 0, 0, 8, 6, 96, 96, 10,
                     20, kTileFlipX, device, &g);
  EXPECT_EQ(g.tileMode, static_cast<UINT>(kTileFlipY));
  // The image is 10 wide and 20 high before the turn, so the turned image is 20 wide and 10 high.
  EXPECT_EQ(g.imageWidth, 20u);
  EXPECT_EQ(g.imageHeight, 10u);
  EXPECT_DOUBLE_EQ(g.viewboxWidth, 4);
  EXPECT_DOUBLE_EQ(g.viewboxX, 20 - (2 + 4));  // mirrored after the exchange
  // The matrix sends y to x = 20 - y. The viewport spans y from 0 to 6, so it lands on x from 14
  // to 20.
  EXPECT_DOUBLE_EQ(g.viewportX, 14);
  EXPECT_DOUBLE_EQ(g.viewportWidth, 6);
  // A turn by 0.5 radians keeps the image axes off the pixel axes, so it belongs to none of the
  // mirrored or quarter-turned classes.
  EXPECT_EQ(OrientationClass({std::cos(0.5), std::sin(0.5), -std::sin(0.5), std::cos(0.5), 0, 0}), 8);
}

TEST(ImageTileLayout, ScaledSpanKeepsTheTileExact) {
  struct Case {
    INT tile;
    // The gaps are the distances from the image's edges to the viewbox, in image pixels. They are
    // negative where the viewbox reaches beyond the image: 10 pixels with gaps of -2 and -3 make a
    // viewbox 15 wide.
    double image, nearGap, farGap;
  } cases[] = {{33, 100, 10, 20}, {34, 100, 10.5, 19.5}, {7, 3, 0.3, 0.4}, {100, 10, -2, -3}, {5, 5, 0, 0}};
  for (const Case& c : cases) {
    ScaledSpan s;
    ASSERT_TRUE(ScaledImageSpan(c.tile, c.image, c.nearGap, c.farGap, &s));
    // Rounding the three numbers separately would not keep this sum. For a tile of 34 and gaps of
    // 10.5 and 19.5 the viewbox is 70, and the scaled values 48.57, 5.1 and 9.47 would round to
    // 49, 5 and 9, which leaves 35.
    EXPECT_EQ(s.size - s.nearMargin - s.farMargin, c.tile) << c.tile << " " << c.image;
  }
  ScaledSpan s;
  EXPECT_FALSE(ScaledImageSpan(10, 5, 2.5, 2.5, &s));  // empty viewbox
}

// ---- kernels ----

std::vector<BYTE> Run8(INT mirror, INT stride) {
  const BYTE source[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
  std::vector<BYTE> out(6, 0);
  CopyTile8(2, 3, 3, out.data(), source, stride, mirror);
  return out;
}

TEST(ImageTileCopy, MirrorCodesReverseRowsAndColumns) {
  EXPECT_EQ(Run8(kMirrorNone, 3), (std::vector<BYTE>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Run8(kMirrorX, 3), (std::vector<BYTE>{3, 2, 1, 6, 5, 4}));
  EXPECT_EQ(Run8(kMirrorY, 3), (std::vector<BYTE>{4, 5, 6, 1, 2, 3}));
  EXPECT_EQ(Run8(kMirrorXY, 3), (std::vector<BYTE>{6, 5, 4, 3, 2, 1}));
  // With stride 0 the source is one value for the whole tile, so the mirror code makes no
  // difference and the first byte fills all six places.
  EXPECT_EQ(Run8(kMirrorX, 0), (std::vector<BYTE>(6, 1)));
  UINT out[4] = {};
  // A single byte, not a four-byte pixel: with stride 0 the 32-bit kernel has to spread this one
  // byte over the whole word, and reading four bytes here would run past the constant.
  const BYTE constant = 255;
  CopyTile32(2, 2, 2, reinterpret_cast<BYTE*>(out), &constant, 0, kMirrorNone);
  for (UINT v : out) EXPECT_EQ(v, 0xFFFFFFFFu);
}

// A target that starts out as zeros in both planes, so a pixel that no draw call touched reads 0.
// It deletes its buffer at the end of the scope and should therefore not be copied.
struct Planes {
  explicit Planes(int w, int h) : buffer(MakeImage(w, h, [](int, int, UINT* c, BYTE* a) { *c = 0, *a = 0; }, true)) {}
  ~Planes() { ImageBuffer::Delete(&buffer); }
  UINT At(int x, int y) const {
    UINT c;
    // The plane is a byte array, so the word is copied out instead of being read through a UINT
    // pointer.
    std::memcpy(&c, buffer->colorPlane->data + (y * buffer->colorPlane->width + x) * 4, 4);
    return c;
  }
  BYTE Alpha(int x, int y) const { return buffer->alphaPlane->data[y * buffer->alphaPlane->width + x]; }
  ImageBuffer* buffer;
};

TEST(ImageTileCopy, FlipXLeadingHalfTileIsMirrored) {
  // Tiles 4 wide, the viewport's own tile starting 2 pixels in.
  ImageBuffer* tile = MakeImage(4, 1, DistinctPixel, false);
  TileGeometry g;
  g.region = {0, 0, 10, 1};
  g.viewportX = 2;
  g.viewportWidth = 4;
  g.viewportHeight = 1;
  g.tileMode = kTileFlipX;
  TileLayout layout;
  ASSERT_TRUE(LayoutTiles(g, &layout));
  // Each axis gives the scaled size, then the near and the far margin that lie outside the
  // viewbox. With both margins 0 the whole 4 x 1 image is the tile.
  std::vector<ScaledTileImage> images = {{tile, {{4, 0, 0}, {1, 0, 0}}}};
  Planes out(10, 1);
  DrawTiledColor(layout, images, out.buffer);
  DrawTiledAlpha(layout, images, out.buffer);
  // The tile left of the viewport is mirrored and reads 3 2 1 0; only its last two columns fall
  // inside the region. The viewport's own tile follows unmirrored, then one more mirrored tile.
  const int expected[10] = {1, 0, 0, 1, 2, 3, 3, 2, 1, 0};
  for (int x = 0; x < 10; ++x) {
    EXPECT_EQ(out.At(x, 0), Distinct(expected[x], 0)) << x;
    EXPECT_EQ(out.Alpha(x, 0), 255) << x;  // no alpha plane: opaque
  }
  ImageBuffer::Delete(&tile);
}

// An untiled image is drawn into a plane whose former bytes do not matter:
// everything the image does not cover reads 0, as in a cleared plane.
TEST(ImageTileCopy, SinglePlacementClearsThePlaneAroundTheImage) {
  // One image serves every placement. The draw calls only read it, so it is deleted once, after
  // the loop.
  ImageBuffer* image = MakeImage(3, 2, DistinctPixel, true);
  struct Case {
    const char* name;
    long long x, y;
  } cases[] = {{"inside", 2, 1}, {"off the left and top", -1, -1}, {"off the right and bottom", 5, 4},
               {"outside", 9, 0}, {"at the origin", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Planes out(7, 5);
    // Filled with a non-zero byte so that a place the draw calls fail to clear cannot pass for a
    // cleared one.
    std::memset(out.buffer->colorPlane->data, 0x5C, 7 * 5 * 4);
    std::memset(out.buffer->alphaPlane->data, 0x5C, 7 * 5);
    const ScaledTileImage scaled = {image, {{3, 0, 0}, {2, 0, 0}}};
    DrawSingleColor({c.x, c.y}, scaled, out.buffer);
    DrawSingleAlpha({c.x, c.y}, scaled, out.buffer);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 7; ++x) {
        // The image is 3 x 2, placed at (c.x, c.y). At (-1, -1) only its columns 1 and 2 of row 1
        // remain, at (0, 0) and (1, 0); at (9, 0) nothing remains and the plane has to be all
        // zeros.
        const bool inside = x >= c.x && x < c.x + 3 && y >= c.y && y < c.y + 2;
        UINT colour = 0;
        BYTE alpha = 0;
        if (inside) DistinctPixel(static_cast<int>(x - c.x), static_cast<int>(y - c.y), &colour, &alpha);
        EXPECT_EQ(out.At(x, y), colour) << x << "," << y;
        EXPECT_EQ(out.Alpha(x, y), alpha) << x << "," << y;
      }
    }
  }
  ImageBuffer::Delete(&image);
}

TEST(ImageTileCopy, ViewboxBeyondTheImageLeavesTileColumnsUntouched) {
  // A 6-wide scaled image whose viewbox reaches 2 columns beyond it: tiles
  // of 8, the last 2 columns of each untouched.
  ImageBuffer* scaled = MakeImage(6, 2, DistinctPixel, true);
  TileGeometry g;
  g.region = {0, 0, 16, 2};
  g.viewportWidth = 8;
  g.viewportHeight = 2;
  g.tileMode = kTileTile;
  TileLayout layout;
  ASSERT_TRUE(LayoutTiles(g, &layout));
  // The far margin of -2 stands for the two columns the viewbox reaches beyond the image, so the
  // tile width is 6 - 0 + 2 = 8.
  std::vector<ScaledTileImage> images = {{scaled, {{6, 0, -2}, {2, 0, 0}}}};
  Planes out(16, 2);
  DrawTiledColor(layout, images, out.buffer);
  DrawTiledAlpha(layout, images, out.buffer);
  for (int x = 0; x < 16; ++x) {
    // Columns 6, 7, 14 and 15 keep the zeros that Planes started with, in colour as well as in
    // alpha.
    const bool inside = x % 8 < 6;
    EXPECT_EQ(out.Alpha(x, 1), inside ? 255 : 0) << x;
    EXPECT_EQ(out.At(x, 1), inside ? Distinct(x % 8, 1) : 0u) << x;
  }
  ImageBuffer::Delete(&scaled);
}

TEST(ImageTileCopy, RegionInsideOneTileDrawsTheShortenedLeadingPiece) {
  ImageBuffer* scaled = MakeImage(10, 1, DistinctPixel, false);
  TileGeometry g;
  // The region covers x from 3 to 7 of a tile that spans 0 to 10, so it holds neither edge of the
  // tile and the layout has no whole column to list.
  g.region = {3, 0, 4, 1};
  g.viewportWidth = 10;
  g.viewportHeight = 1;
  g.tileMode = kTileTile;
  TileLayout layout;
  ASSERT_TRUE(LayoutTiles(g, &layout));
  EXPECT_TRUE(layout.columns.tiles.empty());
  std::vector<ScaledTileImage> images = {{scaled, {{10, 0, 0}, {1, 0, 0}}}};
  Planes out(4, 1);
  DrawTiledColor(layout, images, out.buffer);
  // The leading piece starts at the tile's column 3. It is 7 columns long but has to stop after 4,
  // where the target ends.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(out.At(x, 0), Distinct(3 + x, 0)) << x;
  ImageBuffer::Delete(&scaled);
}

// ---- fast path against the per-pixel path ----

struct PathCase {
  const char* name;
  // In the braces below a spec reads viewbox, viewport, tile mode, brush transform, device matrix
  // and opacity; those left out keep the defaults of BrushSpec.
  BrushSpec spec;
  int imageW, imageH;
  // Size of the filled rectangle, whose corner is at (0, 0). Most of these are larger than one
  // tile, so repeats and cut edges occur.
  int w, h;
};

// Compares two fills of the same Kind. The kind matters because the vectors of slow are read
// wherever those of fast are not empty.
void ExpectSame(const Pixels& fast, const Pixels& slow, const std::string& name) {
  // A fill that stopped early is shorter; the check ends the comparison here, before the loop
  // could index past the end of slow.
  ASSERT_EQ(fast.alpha.size(), slow.alpha.size()) << name;
  int differ = 0;
  for (size_t i = 0; i < fast.alpha.size(); ++i) {
    // A transparent pixel's value does not matter.
    const bool valueSame = (fast.colour.empty() || fast.colour[i] == slow.colour[i]) &&
                           (fast.value.empty() || fast.value[i] == slow.value[i]);
    const bool same = fast.alpha[i] == slow.alpha[i] && (fast.alpha[i] == 0 || valueSame);
    // Only the first three differing pixels are reported for one comparison, since a shifted tile
    // would otherwise report nearly every pixel.
    if (!same && differ++ < 3)
      ADD_FAILURE() << name << ": pixel " << i % fast.width << "," << i / fast.width << " fast "
                    << (fast.colour.empty() ? 0 : fast.colour[i]) << "/" << int(fast.alpha[i]) << " slow "
                    << (slow.colour.empty() ? 0 : slow.colour[i]) << "/" << int(slow.alpha[i]);
  }
}

// Viewbox and viewport have the same size in every row, and the transforms only shift, mirror or
// turn by quarters. One image pixel thus stays one device pixel, nothing has to be interpolated,
// and the two roads can be compared for exact equality.
const PathCase kExactCases[] = {
    {"tile at fractional origin", {0, 0, 5, 4, 0.3, 0.2, 5, 4, kTileTile}, 5, 4, 23, 17},
    {"viewbox part, tiled", {1, 1, 3, 2, 2.3, -1.6, 3, 2, kTileTile}, 5, 4, 19, 13},
    {"flip x", {1, 1, 3, 2, 2.3, -1.6, 3, 2, kTileFlipX}, 5, 4, 19, 13},
    {"flip y", {1, 1, 3, 2, 2.3, -1.6, 3, 2, kTileFlipY}, 5, 4, 19, 13},
    {"flip both", {1, 1, 3, 2, -7.2, 4.3, 3, 2, kTileFlipXY}, 5, 4, 19, 13},
    {"x mirror", {0, 0, 5, 4, 0.3, 0.2, 5, 4, kTileFlipX, {-1, 0, 0, 1, 20, 0}}, 5, 4, 23, 17},
    {"y mirror", {0, 1, 5, 3, 0.3, 0.2, 5, 3, kTileFlipXY, {1, 0, 0, -1, 0, 15}}, 5, 4, 23, 17},
    {"both mirrored", {1, 0, 4, 4, 0.3, 0.2, 4, 4, kTileTile, {-1, 0, 0, -1, 20, 15}}, 5, 4, 23, 17},
    {"transposed", {0, 0, 5, 4, 0.3, 0.2, 5, 4, kTileFlipX, {0, 1, 1, 0, 0, 0}}, 5, 4, 23, 17},
    {"quarter turn", {1, 0, 4, 3, 0.3, 0.2, 4, 3, kTileFlipX, {0, 1, -1, 0, 20, 0}}, 5, 4, 23, 17},
    {"quarter turn the other way", {0, 0, 5, 4, 0.3, 0.2, 5, 4, kTileFlipY, {0, -1, 1, 0, 0, 20}}, 5, 4, 23, 17},
    {"quarter turn mirrored", {0, 0, 5, 4, 0.3, 0.2, 5, 4, kTileFlipXY, {0, -1, -1, 0, 20, 20}}, 5, 4, 23, 17},
    {"untiled at whole pixels", {0, 0, 5, 4, 3, 2, 5, 4, kTileNone}, 5, 4, 12, 10},
    {"untiled viewbox part", {1, 1, 3, 2, 3, 2, 3, 2, kTileNone, kIdentity, {1, 0, 0, 1, -1, 2}}, 5, 4, 12, 10},
    {"untiled partly off the region", {0, 0, 5, 4, -2, -1, 5, 4, kTileNone}, 5, 4, 12, 10},
    {"viewbox beyond the image", {0, 0, 7, 4, 0.3, 0.2, 7, 4, kTileTile}, 5, 4, 23, 17},
    {"device offset and opacity", {0, 0, 5, 4, 0, 0, 5, 4, kTileFlipY, kIdentity, {1, 0, 0, 1, 0.25, 0.4}, 0.5}, 5, 4, 23, 17},
};

TEST(ImageTiledBrush, FastPathPaintsWhatThePerPixelPathPaints) {
  for (const PathCase& c : kExactCases) {
    auto brush = MakeBrush(c.spec, MakeImage(c.imageW, c.imageH, DistinctPixel, false));
    // Starts at -1 so that the check for 0 cannot pass unless FastFill really stored its count.
    long long appended = -1;
    const Pixels fast = FastFill(*brush, 0, 0, c.w, c.h, Kind::kColor, &appended);
    EXPECT_EQ(appended, 0) << c.name << ": the fast path was not taken";
    // The brush is used a second time here; SlowFill calls Prepare again before it paints.
    ExpectSame(fast, SlowFill(*brush, 0, 0, c.w, c.h), c.name);
  }
}

TEST(ImageTiledBrush, MonoAndAlphaFastPathsAgreeToo) {
  // Alpha differs from pixel to pixel and stays between 40 and 129 on a 5 x 4 image. It never
  // reaches 0, where ExpectSame would stop looking at the value.
  const auto graded = [](int x, int y, UINT* c, BYTE* a) {
    DistinctPixel(x, y, c, a);
    *a = static_cast<BYTE>(40 + 20 * x + 3 * y);
  };
  for (const PathCase& c : kExactCases) {
    auto mono = MakeBrush(c.spec, MakeImage(c.imageW, c.imageH, graded, true, 96, 1));
    long long appended = -1;
    // C++ leaves open which of the two argument fills runs first. Each one prepares the brush
    // itself, so neither relies on the other.
    ExpectSame(FastFill(*mono, 0, 0, c.w, c.h, Kind::kMono, &appended), SlowFill(*mono, 0, 0, c.w, c.h, Kind::kMono),
               std::string(c.name) + " mono");
    EXPECT_EQ(appended, 0) << c.name;
    auto alpha = MakeBrush(c.spec, MakeImage(c.imageW, c.imageH, graded, true));
    ExpectSame(FastFill(*alpha, 0, 0, c.w, c.h, Kind::kAlpha, &appended),
               SlowFill(*alpha, 0, 0, c.w, c.h, Kind::kAlpha), std::string(c.name) + " alpha");
  }
}

TEST(ImageTiledBrush, ScaledTilesCoverWhatThePerPixelPathCovers) {
  // Resampled tiles differ in value at the tile's inner edges (bilinear), so
  // only coverage and the colour of a flat image are compared.
  const auto flat = [](int, int, UINT* c, BYTE* a) { *c = 0x11223344u, *a = 255; };
  // Sizes change here, so the uncovered parts matter most. In the tripled case the viewbox is 6
  // wide on a 5 wide image, and each 18 wide tile therefore has 3 empty columns.
  const PathCase cases[] = {
      {"doubled", {0, 0, 5, 4, 0, 0, 10, 8, kTileNone}, 5, 4, 30, 20},
      {"tripled, tiled, viewbox beyond", {0, 0, 6, 4, 3, 2, 18, 12, kTileTile}, 5, 4, 50, 40},
      {"halved, untiled", {0, 0, 8, 6, 2, 2, 4, 3, kTileNone}, 8, 6, 10, 10},
      {"33.3 tiles", {0, 0, 5, 5, 0, 0, 33.3, 40, kTileFlipXY}, 5, 5, 100, 50},
      {"quarter turn doubled, tiled", {0, 0, 6, 4, 1, 2, 12, 8, kTileFlipX, {0, 1, -1, 0, 40, 0}}, 5, 4, 50, 40},
      {"mirrored, shrunk, untiled", {0, 0, 8, 6, 2, 2, 4, 3, kTileNone, {-1, 0, 0, 1, 20, 0}}, 8, 6, 20, 10},
  };
  for (const PathCase& c : cases) {
    auto brush = MakeBrush(c.spec, MakeImage(c.imageW, c.imageH, flat, false));
    long long appended = -1;
    ExpectSame(FastFill(*brush, 0, 0, c.w, c.h, Kind::kColor, &appended), SlowFill(*brush, 0, 0, c.w, c.h), c.name);
    EXPECT_EQ(appended, 0) << c.name;
  }
}

TEST(ImageTiledBrush, WritersOfAnotherPlaneKindArePaintedPerPixel) {
  // A colour fill into a grey writer takes nothing, on either path.
  auto brush = MakeBrush({0, 0, 5, 4, 0, 0, 5, 4, kTileTile}, MakeImage(5, 4, DistinctPixel, false));
  // Plane kind 3 is the grey writer, and the brush is asked for a colour fill.
  CountingWriter grey(10, 8, 3);
  brush->Prepare(&brush->deviceMatrix);
  brush->FillColor(0, 0, 10, 8, &grey);
  // The first append is counted and then refused, and the brush gives up instead of trying the
  // other 79 pixels.
  EXPECT_EQ(grey.appended, 1);
  for (int i = 0; i < 80; ++i) ASSERT_EQ(grey.Image()->alphaPlane->data[i], 0);
}

TEST(ImageTiledBrush, UniformImageFillsWithoutSampling) {
  const auto one = [](int, int, UINT* c, BYTE* a) { *c = 0x01020304u, *a = 200; };
  ImageBuffer* image = MakeImage(1, 1, one, true);
  // MakeImage does not set this flag, so the test marks the one-pixel image as uniform itself.
  image->uniform = 1;
  auto brush = MakeBrush({0, 0, 1, 1, 0, 0, 3, 3, kTileTile, kIdentity, kIdentity, 0.5}, image);
  long long appended = -1;
  const Pixels p = FastFill(*brush, 0, 0, 7, 5, Kind::kColor, &appended);
  EXPECT_EQ(appended, 0);
  for (size_t i = 0; i < p.alpha.size(); ++i) {
    ASSERT_EQ(p.colour[i], 0x01020304u);
    // The image's alpha of 200 at opacity 0.5 gives 100. The colour is not scaled along with it.
    ASSERT_EQ(p.alpha[i], 100);
  }
}

TEST(ImageTiledBrush, StripsRepeatedOnDemandPaintWhatTheirFullEnlargementPaints) {
  // A strip brush (one pixel high or wide) enlarged along both axes against
  // the same brush on the strip already repeated to the tile's size.
  const auto graded = [](int x, int y, UINT* c, BYTE* a) {
    // The strips are at most 6 wide or 5 high, so alpha runs from 40 to 160 and no pixel becomes
    // transparent.
    DistinctPixel(x, y, c, a);
    *a = static_cast<BYTE>(40 + 20 * x + 30 * y);
  };
  struct StripCase {
    const char* name;
    int imageW, imageH;
    double vpX, vpY, vpW, vpH;
    int tileMode;
    AffineMatrix transform;
  };
  const StripCase cases[] = {
      {"row, tiled", 6, 1, 0.3, 0.2, 13, 7, kTileTile, kIdentity},
      {"row, flip x", 6, 1, 2.3, -1.6, 13, 7, kTileFlipX, kIdentity},
      {"row, flip y", 6, 1, 2.3, -1.6, 13, 7, kTileFlipY, kIdentity},
      {"row, flip both", 6, 1, -7.2, 4.3, 13, 7, kTileFlipXY, kIdentity},
      {"row, same width, tiled", 6, 1, 1, 1, 6, 9, kTileTile, kIdentity},
      {"row, untiled, partly off", 6, 1, -3, -2, 17, 9, kTileNone, kIdentity},
      // Mirrored before it is resampled, so only at its own length.
      {"row, mirrored", 6, 1, 0.3, 0.2, 6, 7, kTileFlipX, {-1, 0, 0, 1, 20, 0}},
      {"row, upside down", 6, 1, 0.3, 0.2, 13, 7, kTileFlipXY, {1, 0, 0, -1, 0, 15}},
      {"column, tiled", 1, 5, 0.3, 0.2, 9, 11, kTileTile, kIdentity},
      {"column, flip x", 1, 5, 2.3, -1.6, 9, 11, kTileFlipX, kIdentity},
      {"column, flip y", 1, 5, 2.3, -1.6, 9, 11, kTileFlipY, kIdentity},
      {"column, flip both", 1, 5, -7.2, 4.3, 9, 11, kTileFlipXY, kIdentity},
      {"column, untiled, partly off", 1, 5, -2, -3, 9, 13, kTileNone, kIdentity},
      {"column, both mirrored", 1, 5, 0.3, 0.2, 9, 5, kTileTile, {-1, 0, 0, -1, 20, 15}},
  };
  for (const StripCase& c : cases) {
    const BrushSpec spec = {0, 0, double(c.imageW), double(c.imageH), c.vpX, c.vpY, c.vpW, c.vpH, c.tileMode,
                            c.transform};
    // The comparison brush has a viewbox as large as its viewport, so the strip is already at its
    // final size and this brush only has to place, mirror and repeat it.
    const BrushSpec full = {0, 0, c.vpW, c.vpH, c.vpX, c.vpY, c.vpW, c.vpH, c.tileMode, c.transform};
    for (const Kind kind : {Kind::kColor, Kind::kMono, Kind::kAlpha}) {
      const int bytes = kind == Kind::kMono ? 1 : 4;
      auto strip = MakeBrush(spec, MakeImage(c.imageW, c.imageH, graded, true, 96, bytes));
      // A reader with an image of its own, needed only to make the enlarged copy; the strip brush
      // keeps its separate image.
      XPS_ImageReaderInDrv source(MakeImage(c.imageW, c.imageH, graded, true, 96, bytes));
      // The viewport sizes in the table are whole numbers, so the casts lose nothing and the copy
      // fits the viewbox of full exactly.
      std::unique_ptr<XPS_ImageReaderInDrv> enlarged(
          source.CloneResized(static_cast<INT>(c.vpW), static_cast<INT>(c.vpH), c.tileMode));
      ASSERT_TRUE(enlarged) << c.name;
      // The 1 x 1 image is only there because MakeBrush needs one; the enlarged reader replaces it
      // on the next line, before any fill.
      auto whole = MakeBrush(full, MakeImage(1, 1, graded, true, 96, bytes));
      whole->Inner().SetReader(std::move(enlarged));
      long long appended = -1, wholeAppended = -1;
      const std::string name = std::string(c.name) + (kind == Kind::kColor ? "" : kind == Kind::kMono ? " mono" : " alpha");
      const Pixels on = FastFill(*strip, 0, 0, 23, 17, kind, &appended);
      ExpectSame(on, FastFill(*whole, 0, 0, 23, 17, kind, &wholeAppended), name);
      // The per-pixel road is taken on the enlarged brush, where it reads pixels one to one and
      // does not resample the strip.
      ExpectSame(on, SlowFill(*whole, 0, 0, 23, 17, kind), name + " per pixel");
      EXPECT_EQ(appended, 0) << name << ": the fast path was not taken";
      EXPECT_EQ(wholeAppended, 0) << name;
    }
  }
}

// One untiled placement of an enlarged image is made only where it shows:
// the fill holds what drawing the whole enlargement would draw, for a
// placement inside, across and beyond the region's edges, cropped or not.
TEST(ImageTiledBrush, EnlargedPlacementPaintsWhatTheWholeEnlargementPaints) {
  // On the 5 x 4 image alpha runs from 40 to 210 and differs for every pixel, so a shifted or
  // wrongly cropped enlargement shows in the alpha plane too.
  const auto graded = [](int x, int y, UINT* c, BYTE* a) {
    DistinctPixel(x, y, c, a);
    *a = static_cast<BYTE>(40 + 20 * x + 30 * y);
  };
  struct Case {
    const char* name;
    double vbX, vbY, vbW, vbH;
    // Whole numbers, because the same values serve as the pixel position and as the tile size in
    // the reference drawing below.
    int vpX, vpY, vpW, vpH;
  };
  const Case cases[] = {
      {"inside the region", 0, 0, 5, 4, 3, 2, 17, 13},
      {"across the top left corner", 0, 0, 5, 4, -6, -5, 21, 17},
      {"beyond every edge", 0, 0, 5, 4, -9, -7, 45, 40},
      {"cropped, inside", 1, 1, 3, 2, 2, 3, 19, 11},
      {"cropped, across the bottom right corner", 1.5, 0.5, 3, 3, 8, 9, 24, 21},
  };
  constexpr int kW = 23, kH = 19, kImageW = 5, kImageH = 4;
  for (const Case& c : cases) {
    for (const Kind kind : {Kind::kColor, Kind::kMono, Kind::kAlpha}) {
      const int bytes = kind == Kind::kMono ? 1 : 4;
      SCOPED_TRACE(std::string(c.name) + (kind == Kind::kColor ? "" : kind == Kind::kMono ? " (grey)" : " (alpha)"));
      const BrushSpec spec = {c.vbX, c.vbY, c.vbW, c.vbH, double(c.vpX), double(c.vpY), double(c.vpW), double(c.vpH),
                              kTileNone};
      auto brush = MakeBrush(spec, MakeImage(kImageW, kImageH, graded, true, 96, bytes));
      long long appended = -1;
      const Pixels fill = FastFill(*brush, 0, 0, kW, kH, kind, &appended);
      EXPECT_EQ(appended, 0) << "the fast path was not taken";

      // The whole image enlarged so that its viewbox part spans the viewport,
      // drawn at the viewport's place.
      ScaledImageSize size;
      // The viewbox part has to span the viewport, so the whole image becomes larger than that. In
      // the case that is cropped and inside, 3 image columns take 19 pixels, and all 5 columns
      // come to about 32 with a margin on either side.
      ASSERT_TRUE(ScaledImageSpan(c.vpW, kImageW, c.vbX, kImageW - c.vbX - c.vbW, &size.x));
      ASSERT_TRUE(ScaledImageSpan(c.vpH, kImageH, c.vbY, kImageH - c.vbY - c.vbH, &size.y));
      ImageBuffer* source = MakeImage(kImageW, kImageH, graded, true, 96, bytes);
      ImageBuffer* whole = ScaleImage(source, size.x.size, size.y.size, kEdgeNone);
      ASSERT_NE(whole, nullptr);
      XPS_OutputWriterInDrv writer(kW, kH, kind == Kind::kColor ? 1 : kind == Kind::kMono ? 3 : 4);
      // The target is borrowed from the writer: it is filled and compared here and goes back
      // through ReturnImage, so it is not deleted like the two images above.
      ImageBuffer* target = writer.TakeImageToFill();
      const TilePlacement at = {c.vpX, c.vpY};
      if (kind == Kind::kColor) DrawSingleColor(at, {whole, size}, target);
      if (kind == Kind::kMono) DrawSingleMono(at, {whole, size}, target);
      // Alpha is drawn for every kind, also after the colour or grey values, because the value
      // calls are separate from it.
      DrawSingleAlpha(at, {whole, size}, target);
      const size_t n = static_cast<size_t>(kW) * kH;
      if (kind == Kind::kColor) {
        const UINT* colour = reinterpret_cast<const UINT*>(target->colorPlane->data);
        // Stricter than ExpectSame: the values under transparent pixels have to agree as well, so
        // both sides must hold the same bytes where the image does not reach.
        EXPECT_EQ(fill.colour, std::vector<UINT>(colour, colour + n));
      }
      if (kind == Kind::kMono) {
        EXPECT_EQ(fill.value, std::vector<BYTE>(target->colorPlane->data, target->colorPlane->data + n));
      }
      EXPECT_EQ(fill.alpha, std::vector<BYTE>(target->alphaPlane->data, target->alphaPlane->data + n));
      writer.ReturnImage(target, true);
      ImageBuffer::Delete(&whole);
      ImageBuffer::Delete(&source);
    }
  }
}

// A brush painted a band of rows at a time: where the brush gives bands they
// hold the rows of its whole image (values, alpha and alpha kind), bands of
// any size; where the whole image takes the per-pixel road the first band is
// refused.
TEST(ImageTiledBrush, BandsHoldTheRowsOfTheWholeImageOrAreRefused) {
  // On the 40 x 30 image this sum passes 255 and wraps in the cast. That does no harm, since the
  // test only compares two paintings of the same image.
  const auto graded = [](int x, int y, UINT* c, BYTE* a) {
    DistinctPixel(x, y, c, a);
    *a = static_cast<BYTE>(40 + 20 * x + 3 * y);
  };
  const auto one = [](int, int, UINT* c, BYTE* a) { *c = 0x01020304u, *a = 200; };
  struct BandCase {
    const char* name;
    BrushSpec spec;
    int imageW, imageH;
    // uniform sets the image's flag of that name; banded tells whether the first band is expected
    // at all.
    bool uniform, banded;
  };
  // Cosine and sine of 30 degrees, for the placements that are turned off the pixel axes.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const BandCase cases[] = {
      {"enlarged, untiled, partly off", {0, 0, 5, 4, -3.4, 2.6, 41, 33, kTileNone}, 5, 4, false, true},
      {"shrunk, untiled", {0, 0, 40, 30, 3, 2, 20, 15, kTileNone}, 40, 30, false, true},
      {"viewbox part, mirrored, at half opacity",
       {1, 1, 3, 2, 2, 3, 30, 20, kTileNone, {-1, 0, 0, 1, 40, 0}, kIdentity, 0.5}, 5, 4, false, true},
      {"quarter turn, device offset", {0, 0, 5, 4, 1, 1, 25, 20, kTileNone, {0, 1, -1, 0, 30, 0}, {1, 0, 0, 1, 0.4, 0.3}},
       5, 4, false, true},
      {"row strip stretched", {0, 0, 6, 1, 0, 0, 40, 30, kTileNone}, 6, 1, false, true},
      {"column strip stretched", {0, 0, 1, 5, -1, 2, 40, 30, kTileNone}, 1, 5, false, true},
      {"uniform image, tiled", {0, 0, 1, 1, 0, 0, 3, 3, kTileTile, kIdentity, kIdentity, 0.5}, 1, 1, true, true},
      {"tiled at a fractional origin", {0, 0, 5, 4, 0.3, 0.2, 5, 4, kTileTile}, 5, 4, false, true},
      {"viewbox part, flipped both ways", {1, 1, 3, 2, -7.2, 4.3, 3, 2, kTileFlipXY}, 5, 4, false, true},
      {"enlarged tiles flipped in y", {0, 0, 5, 4, 2.3, -1.6, 11.5, 7.3, kTileFlipY}, 5, 4, false, true},
      {"quarter-turned tiles flipped in x", {1, 0, 4, 3, 0.3, 0.2, 4, 3, kTileFlipX, {0, 1, -1, 0, 20, 0}}, 5, 4,
       false, true},
      {"viewbox beyond the image, tiled", {0, 0, 7, 4, 0.3, 0.2, 7, 4, kTileTile}, 5, 4, false, true},
      {"row strip tiled", {0, 0, 6, 1, 0.3, 0.2, 13, 7, kTileFlipXY}, 6, 1, false, true},
      {"rotated", {0, 0, 10, 10, 0, 0, 30, 30, kTileNone, {c, s, -s, c, 15, 2}}, 10, 10, false, true},
      {"rotated and tiled", {0, 0, 10, 10, 0, 0, 12, 9, kTileTile, {c, s, -s, c, 15, 2}}, 10, 10, false, true},
      {"skewed, flipped tiles", {1, 1, 8, 6, 0, 0, 9, 7, kTileFlipXY, {1, 0, 0.4, 1, 3, 2}}, 10, 10, false, true},
      {"untiled, off the rectangle", {0, 0, 5, 4, 50, 50, 5, 4, kTileNone}, 5, 4, false, false},
  };
  constexpr int kW = 37, kH = 29;
  for (const BandCase& k : cases) {
    for (const bool mono : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (mono ? " (grey)" : " (colour)"));
      // Builds a fresh brush with its own image on each call, so that the whole image and the
      // bands come from separate brushes and share no prepared state.
      const auto make = [&] {
        ImageBuffer* image = MakeImage(k.imageW, k.imageH, k.uniform ? PixelFn(one) : PixelFn(graded), true, 96,
                                       mono ? 1 : 4);
        image->uniform = k.uniform ? 1 : 0;
        return MakeBrush(k.spec, image);
      };
      auto wholeBrush = make();
      auto bandBrush = make();
      // This holds for the last case too. The answer only says that bands may be asked for;
      // whether a placement gives them is known once the first band is requested.
      ASSERT_TRUE(BrushPaintsRowBands(bandBrush.get(), mono));
      // Held by a smart pointer because a failing ASSERT returns from the middle of the test.
      std::unique_ptr<ImageBuffer, void (*)(ImageBuffer*)> whole(
          mono ? RenderBrushImageMono(wholeBrush.get(), 0.2, 0.4, kW + 0.2, kH + 0.4)
               : RenderBrushImageColor(wholeBrush.get(), 0.2, 0.4, kW + 0.2, kH + 0.4),
          [](ImageBuffer* b) { ImageBuffer::Delete(&b); });
      ASSERT_TRUE(whole);
      // The rectangle from 0.4 to 29.4 has to come out as 29 rows; the loops below count on that.
      ASSERT_EQ(ImageBuffer::Height(whole.get()), kH);
      // One band for everything, bands of 5 and single rows. The same brush begins again at row 0
      // for each size.
      for (const int rows : {kH, 5, 1}) {
        for (int first = 0; first < kH; first += rows) {
          // The last band may be shorter: 29 rows in fives make five full bands and one of 4.
          const int n = std::min(rows, kH - first);
          ImageBuffer* band = RenderBrushRows(bandBrush.get(), mono, 0.2, 0.4, kW + 0.2, kH + 0.4, first, n);
          if (!k.banded) {
            EXPECT_EQ(band, nullptr);
            // EXPECT lets the test go on, so a band that was given against expectation is released
            // here. No further band of this size is requested.
            ImageBuffer::Delete(&band);
            break;
          }
          ASSERT_NE(band, nullptr) << first;
          EXPECT_EQ(band->alphaKind, whole->alphaKind);
          // The loop runs over pointers to members, so the value plane and the alpha plane pass
          // through the same checks.
          for (const auto plane : {&ImageBuffer::colorPlane, &ImageBuffer::alphaPlane}) {
            const ImagePlane* w = whole.get()->*plane;
            const ImagePlane* b = band->*plane;
            // Bytes in one row, with 1 or 4 bytes per pixel depending on the plane. Multiplied by
            // first it finds the band's place in the whole image.
            const size_t row = static_cast<size_t>(kW) * w->bytesPerPixel;
            ASSERT_EQ(b->width, kW);
            ASSERT_EQ(b->height, n);
            ASSERT_EQ(std::vector<BYTE>(b->data, b->data + n * row),
                      std::vector<BYTE>(w->data + first * row, w->data + (first + n) * row))
                << "rows from " << first;
          }
          ImageBuffer::Delete(&band);
        }
      }
    }
  }
}

TEST(ImageTiledBrush, GeneralPlacementIsResampledInOnePiece) {
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const auto flat = [](int, int, UINT* v, BYTE* a) { *v = 0x10203040u, *a = 255; };
  // A 10 x 10 square turned by 30 degrees about its corner and moved to (15, 2). Its corners lie
  // between x = 10 and 23.7 and between y = 2 and 15.7, well inside the 30 x 30 fill.
  const BrushSpec rotated = {0, 0, 10, 10, 0, 0, 10, 10, kTileNone, {c, s, -s, c, 15, 2}};
  // Without an alpha plane the resampled image cannot say what it leaves
  // uncovered: painted per pixel.
  auto opaque = MakeBrush(rotated, MakeImage(10, 10, flat, false));
  long long appended = -1;
  FastFill(*opaque, 0, 0, 30, 30, Kind::kColor, &appended);
  // All 900 pixels come through the append calls, including those the square does not cover.
  EXPECT_EQ(appended, 30 * 30);
  auto brush = MakeBrush(rotated, MakeImage(10, 10, flat, true));
  const Pixels fast = FastFill(*brush, 0, 0, 30, 30, Kind::kColor, &appended);
  EXPECT_EQ(appended, 0);
  const Pixels slow = SlowFill(*brush, 0, 0, 30, 30);
  // The rotated square covers the same pixels up to its anti-aliased rim.
  int covered = 0, disagree = 0;
  for (size_t i = 0; i < slow.alpha.size(); ++i) {
    covered += slow.alpha[i] != 0;
    disagree += (slow.alpha[i] != 0) != (fast.alpha[i] != 0);
    // The image has one colour, so it has to survive resampling unchanged wherever both roads are
    // opaque. Partly covered rim pixels are left out.
    if (slow.alpha[i] == 255 && fast.alpha[i] == 255) { ASSERT_EQ(fast.colour[i], 0x10203040u); }
  }
  // The square has an area of 100 pixels and an edge 40 pixels long. At least 91 covered pixels
  // show that something was painted, and the limit of 45 leaves room for about one differing pixel
  // per pixel of edge.
  EXPECT_GT(covered, 90);
  EXPECT_LT(disagree, 45);
}

TEST(ImageTiledBrush, ArbitraryBrushesStayInsideTheWriter) {
  // Placements from ordinary to absurd: both paths must stay within the
  // writer's planes and finish (the sanitizer build checks the former).
  uint32_t seed = 12345;
  // A fixed seed and unsigned arithmetic that wraps give the same sequence in every run, so a
  // failing brush can be found again by its index.
  const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const double values[] = {0, 1, -1, 0.5, 3, 7.25, -13.7, 1e-9, 1e9, -1e12, 1e300, std::nan(""), 4096, 0.01};
  const auto pick = [&] { return values[next() % (sizeof values / sizeof values[0])]; };
  // Half steps from -10 to 10, zero included.
  const auto small = [&] { return static_cast<double>(static_cast<int>(next() % 41) - 20) / 2; };
  for (int i = 0; i < 3000; ++i) {
    const bool wild = i % 3 == 0;
    const auto v = [&] { return wild ? pick() : small(); };
    // Sizes are made non-negative, though they may still be 0, infinite in effect or NaN. Values
    // in braces are evaluated from left to right, which keeps the random sequence the same
    // everywhere.
    BrushSpec spec = {v(), v(), std::fabs(v()), std::fabs(v()), v(), v(), std::fabs(v()), std::fabs(v()),
                      static_cast<int>(next() % 6)};
    const int orientation = static_cast<int>(next() % 4);
    // A factor may come out as 0 or negative, so matrices without an inverse and mirrored ones are
    // tried too. Orientation 0 keeps the identity.
    if (orientation == 1) spec.transform = {small(), 0, 0, small(), small(), small()};
    if (orientation == 2) spec.transform = {0, small(), small(), 0, small(), small()};
    // A true rotation without scaling, as 0.8 and 0.6 squared add up to 1.
    if (orientation == 3) spec.transform = {0.8, 0.6, -0.6, 0.8, small(), small()};
    auto brush = MakeBrush(spec, MakeImage(5, 4, DistinctPixel, i % 2 == 0, i % 5 == 0 ? 300 : 96));
    const int x0 = static_cast<int>(small()), y0 = static_cast<int>(small());
    // The remainder 0, 1 or 2 selects colour, mono or alpha, in the order in which Kind lists
    // them.
    FastFill(*brush, x0, y0, 13, 9, static_cast<Kind>(i % 3));
    SlowFill(*brush, x0, y0, 13, 9);
    UINT colour;
    BYTE alpha;
    // The results of these calls are not compared with anything; for such placements it is enough
    // that they return.
    brush->UniformColor(&colour, &alpha);
    brush->ColorAt(small(), small(), &alpha);
    ImageBuffer* image = brush->RenderColorImage(x0, y0, x0 + 13, y0 + 9);
    ImageBuffer::Delete(&image);
  }
}

// ---- against cairo ----

// Cairo's pattern of one tile: the viewbox cut out of the image (mirrored
// halves added for FlipX and FlipY, reflection for FlipXY), placed by the
// viewport, the brush transform and the device matrix.
Pixels CairoFill(const BrushSpec& s, int imageW, int imageH, int w, int h) {
  // The viewbox is cut out in whole pixels, so only specs with a whole-numbered viewbox lying
  // inside the image can be drawn here.
  const int vx = static_cast<int>(s.vbX), vy = static_cast<int>(s.vbY);
  const int tw = static_cast<int>(s.vbW), th = static_cast<int>(s.vbH);
  // Cairo can repeat a pattern or reflect it along both axes, but not mirror it along one. For
  // FlipX and FlipY the tile is therefore made twice as long, with its mirror image in the second
  // half, and then simply repeated.
  const int sw = s.tileMode == kTileFlipX ? 2 * tw : tw, sh = s.tileMode == kTileFlipY ? 2 * th : th;
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
  cairo_surface_flush(tile);
  BYTE* data = cairo_image_surface_get_data(tile);
  const int stride = cairo_image_surface_get_stride(tile);
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < sw; ++x) {
      // For a tile 4 wide the columns 4, 5, 6 and 7 read 3, 2, 1 and 0. Where the size was not
      // doubled the second branch is not reached.
      const int ix = x < tw ? x : 2 * tw - 1 - x, iy = y < th ? y : 2 * th - 1 - y;
      // ARGB32 keeps alpha in the top byte and colours multiplied by it. With alpha at 255 the
      // lower three bytes stay as they are, while the fourth byte of the image's colour has no
      // room.
      const UINT v = 0xFF000000u | (Distinct(vx + ix, vy + iy) & 0xFFFFFFu);
      (void)imageW, (void)imageH;
      std::memcpy(data + y * stride + x * 4, &v, 4);
    }
  }
  // The pixels were written behind cairo's back, so it has to be told before it reads the surface.
  cairo_surface_mark_dirty(tile);
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(out);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern, s.tileMode == kTileNone     ? CAIRO_EXTEND_NONE
                                    : s.tileMode == kTileFlipXY ? CAIRO_EXTEND_REFLECT
                                                                : CAIRO_EXTEND_REPEAT);
  // Tile space (viewbox units from its origin) to the device, inverted.
  cairo_matrix_t place, transform, device, m;
  // Scales viewbox units to viewport units and moves them to the viewport's corner: a viewbox 6
  // wide in a viewport 18 wide gives a factor of 3.
  cairo_matrix_init(&place, s.vpW / s.vbW, 0, 0, s.vpH / s.vbH, s.vpX, s.vpY);
  cairo_matrix_init(&transform, s.transform.m11, s.transform.m12, s.transform.m21, s.transform.m22, s.transform.dx,
                    s.transform.dy);
  cairo_matrix_init(&device, s.device.m11, s.device.m12, s.device.m21, s.device.m22, s.device.dx, s.device.dy);
  // cairo_matrix_multiply applies its second argument first, so a tile point passes through the
  // placement, then the brush transform and last the device matrix. Another order would scale the
  // shifts as well.
  cairo_matrix_multiply(&m, &place, &transform);
  cairo_matrix_multiply(&m, &m, &device);
  // A pattern matrix leads from the page to the pattern, the opposite of the way composed above.
  cairo_matrix_invert(&m);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_set_source(cr, pattern);
  // SOURCE replaces the target, transparent pixels included, so alpha outside an untiled image
  // reads 0.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  // Drawing has to be finished before the bytes are read directly.
  cairo_surface_flush(out);
  Pixels p;
  p.width = w;
  p.height = h;
  const BYTE* od = cairo_image_surface_get_data(out);
  const int os = cairo_image_surface_get_stride(out);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      UINT v;
      std::memcpy(&v, od + y * os + x * 4, 4);
      p.colour.push_back(v & 0xFFFFFFu);
      p.alpha.push_back(static_cast<BYTE>(v >> 24));
    }
  }
  // Cairo counts references; these calls give up the ones taken here, and the context releases its
  // own hold on pattern and target.
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_destroy(out);
  cairo_surface_destroy(tile);
  return p;
}

// Takes a copy and drops the top colour byte, which the cairo picture cannot carry, so that both
// sides hold the same three bytes.
Pixels LowBytes(Pixels p) {
  for (UINT& c : p.colour) c &= 0xFFFFFFu;
  return p;
}

TEST(ImageTiledBrush, TiledFillsMatchCairoSurfacePatterns) {
  struct Case {
    const char* name;
    BrushSpec spec;
    bool fastToo;  // whole-pixel tiles: the fast path copies without resampling
  } cases[] = {
      {"repeat", {0, 0, 6, 5, 0.3, 0.2, 6, 5, kTileTile}, true},
      {"repeat of a viewbox part", {2, 1, 3, 3, -4.3, 2.2, 3, 3, kTileTile}, true},
      {"reflect", {1, 1, 4, 3, 2.3, 1.2, 4, 3, kTileFlipXY}, true},
      {"mirrored halves across", {1, 0, 4, 5, 0.3, 0.2, 4, 5, kTileFlipX}, true},
      {"mirrored halves down", {0, 1, 6, 3, 0.3, -5.8, 6, 3, kTileFlipY}, true},
      {"untiled", {0, 0, 6, 5, 4, 3, 6, 5, kTileNone}, true},
      {"repeat tripled", {0, 0, 6, 5, 0.3, 0.2, 18, 15, kTileTile}, false},
      {"reflect enlarged 2.5", {1, 1, 4, 3, 1.1, 0.3, 10, 7.5, kTileFlipXY}, false},
      {"repeat shrunk", {0, 0, 6, 5, 0.13, 0.37, 4.2, 3.1, kTileTile}, false},
      {"reflect quarter turned", {0, 0, 6, 5, 0.3, 0.2, 6, 5, kTileFlipXY, {0, 1, -1, 0, 40, 0.1}}, true},
      {"repeat rotated 30 degrees", {0, 0, 6, 5, 0.3, 0.2, 12, 10, kTileTile,
                                     {std::cos(M_PI / 6), std::sin(M_PI / 6), -std::sin(M_PI / 6), std::cos(M_PI / 6), 3.3, 1.1}},
       false},
      {"untiled scaled under a device matrix", {0, 0, 6, 5, 1, 1, 9, 7.5, kTileNone, kIdentity, {2, 0, 0, 2, 0.3, 0.1}}, false},
  };
  const int w = 41, h = 37;
  for (const auto& c : cases) {
    // Every viewbox in the table lies within 8 x 7, the size of the image made for the brush
    // below.
    const Pixels expected = CairoFill(c.spec, 8, 7, w, h);
    auto brush = MakeBrush(c.spec, MakeImage(8, 7, DistinctPixel, false));
    ExpectSame(LowBytes(SlowFill(*brush, 0, 0, w, h)), expected, std::string(c.name) + " per pixel");
    // Only for tiles that keep their size. Enlarged tiles are interpolated on the fast road, while
    // cairo takes the nearest pixel, so their values would differ.
    if (c.fastToo) ExpectSame(LowBytes(FastFill(*brush, 0, 0, w, h)), expected, std::string(c.name) + " fast");
  }
}

}  // namespace
}  // namespace zeprip
