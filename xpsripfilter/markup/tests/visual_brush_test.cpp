// The visual brush: tile scales chosen from the device scale, the visual
// rendered into a tile and painted with each tile mode, transparent tiles
// for visuals that draw nothing, and a tile rendered again for every fill.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/markup/element_path.h"
#include "xpsripfilter/markup/tests/markup_fragment.h"
#include "xpsripfilter/vector/pdl_surface.h"
#include "xpsripfilter/markup/visual_brush.h"
#include "xpsripfilter/vector/image_writer_reader.h"

namespace {

using markuptest::ChildAs;
using markuptest::FragmentBuilder;
using zeprip::RIP_VisualBrush;

// Delete takes the address of a pointer, which here is the parameter's local copy, so the
// unique_ptr's own pointer is not touched.
struct ImageDeleter {
  void operator()(ImageBuffer* image) const { ImageBuffer::Delete(&image); }
};
using Image = std::unique_ptr<ImageBuffer, ImageDeleter>;

// A brush over the visual of the page's first path.
struct BuiltBrush {
  // Members are destroyed in reverse order, so the tree in built goes while the builder and its
  // manager still exist. Keep this one declared first.
  FragmentBuilder fb;
  markuptest::Built built;
  // Borrowed from the path's fill inside built, so it is valid only as long as this object lives.
  RIP_VisualBrush* brush = nullptr;
};

// The result comes back even when parsing fails or the fill is not a visual brush. The brush then
// stays null, and the tests check it before use.
std::unique_ptr<BuiltBrush> Build(const std::string& brush_attributes, const std::string& visual) {
  PdlSurface::InstallDrawCalls();
  auto b = std::make_unique<BuiltBrush>();
  b->built = b->fb.Build("<Path Data=\"M 0,0 L 100,0 100,100 0,100 Z\"><Path.Fill><VisualBrush " + brush_attributes +
                         " ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\"><VisualBrush.Visual>" + visual +
                         "</VisualBrush.Visual></VisualBrush></Path.Fill></Path>");
  EXPECT_TRUE(b->built.status.ok()) << std::hex << b->built.status.code;
  if (!b->built.root) return b;
  auto* path = ChildAs<zepxps::XPS_Path>(*b->built.root, 0);
  if (path && path->fill) b->brush = dynamic_cast<RIP_VisualBrush*>(path->fill->device_brush.get());
  EXPECT_NE(b->brush, nullptr);
  return b;
}

TEST(VisualBrush, TileScalesFollowTheDeviceScale) {
  // The expected scale is viewport over viewbox times the device scale, with the larger direction
  // used for both axes. Examples: 100 / 10 gives 10; 100 / 1 gives 100, cut to its root 10; 5 / 10
  // is raised to 1; 30 / 10 and 50 / 10 give 5; and 6.25 is truncated to 6.
  struct Case {
    const char* name;
    const char* attributes;
    AffineMatrix device;
    double scale;
  } cases[] = {
      {"ten units over a hundred", "Viewbox=\"0,0,10,10\" Viewport=\"0,0,100,100\"", AffineMatrix::Identity(), 10},
      {"a hundred per unit is cut to its root", "Viewbox=\"0,0,1,1\" Viewport=\"0,0,100,100\"",
       AffineMatrix::Identity(), 10},
      {"never below one", "Viewbox=\"0,0,10,10\" Viewport=\"0,0,5,5\"", AffineMatrix::Identity(), 1},
      {"the larger of the two directions", "Viewbox=\"0,0,10,10\" Viewport=\"0,0,30,50\"", AffineMatrix::Identity(),
       5},
      {"the device scale truncated", "Viewbox=\"0,0,10,10\" Viewport=\"0,0,10,10\"", {6.25, 0, 0, 6.25, 0, 0}, 6},
      {"a rotation keeps its scale", "Viewbox=\"0,0,10,10\" Viewport=\"0,0,10,10\"", {0, 3, -3, 0, 0, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = Build(c.attributes, "<Path Data=\"M 0,0 L 1,0 1,1 Z\" Fill=\"#000000\"/>");
    ASSERT_TRUE(b->brush);
    // Prepare is handed the matrix as an argument, whereas the fill tests below set it on the
    // brush.
    ASSERT_TRUE(b->brush->Prepare(&c.device));
    EXPECT_EQ(b->brush->tileScaleX, c.scale);
    EXPECT_EQ(b->brush->tileScaleY, c.scale);
  }
}

// The triangle covers only half of the viewbox, yet the brush does not report transparency: the
// uncovered part counts as binary alpha, where a pixel is either painted or clear.
TEST(VisualBrush, UniformAnswersAndTransparency) {
  auto opaque = Build("Viewbox=\"0,0,10,10\" Viewport=\"0,0,10,10\"",
                      "<Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#000000\"/>");
  ASSERT_TRUE(opaque->brush);
  // Both start at 1, so the zero alpha checked further down must really have been written by the
  // call.
  UINT colour = 1;
  BYTE alpha = 1;
  EXPECT_FALSE(opaque->brush->UniformColor(&colour, &alpha));
  EXPECT_FALSE(opaque->brush->HasTransparency());
  EXPECT_TRUE(opaque->brush->HasBinaryAlpha());
  // The opacity is changed after the brush has already answered once, so the answer has to follow
  // the current value and not a remembered one.
  opaque->brush->opacity = 0.5;
  EXPECT_TRUE(opaque->brush->HasTransparency());

  // A viewbox of no width paints nothing, as a uniform transparent value.
  auto empty = Build("Viewbox=\"0,0,0,10\" Viewport=\"0,0,10,10\"", "<Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#000000\"/>");
  ASSERT_TRUE(empty->brush);
  EXPECT_TRUE(empty->brush->UniformColor(&colour, &alpha));
  EXPECT_EQ(alpha, 0);
  BYTE grey = 1;
  EXPECT_TRUE(empty->brush->UniformMono(&grey, &alpha));
  EXPECT_EQ(grey, 0);

  // Here the brush itself is fully opaque; the opacity of an element inside the visual is enough
  // to make it transparent.
  auto translucent = Build("Viewbox=\"0,0,10,10\" Viewport=\"0,0,10,10\"",
                           "<Path Opacity=\"0.5\" Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#000000\"/>");
  ASSERT_TRUE(translucent->brush);
  EXPECT_TRUE(translucent->brush->HasTransparency());
}

// Alpha of each pixel of the image, row by row ('#' painted, '.' clear).
std::string AlphaPicture(const ImageBuffer* image) {
  std::string s;
  const ImagePlane* a = image->alphaPlane;
  for (INT y = 0; y < a->height; ++y) {
    // The alpha plane is read as one byte per pixel with no padding between rows. Values between 0
    // and 255 become a question mark, which no expected picture contains, so partial coverage
    // fails the comparison.
    for (INT x = 0; x < a->width; ++x) s += a->data[y * a->width + x] == 255 ? '#' : a->data[y * a->width + x] == 0 ? '.' : '?';
    s += '\n';
  }
  return s;
}

TEST(VisualBrush, AVisualThatDrawsNothingPaintsTransparent) {
  // Thinner than one unit: the tile is one transparent pixel.
  auto b = Build("Viewbox=\"0,0,10,10\" Viewport=\"0,0,10,10\" TileMode=\"Tile\"",
                 "<Path Data=\"M 0,0 L 10,0 10,0.2 Z\" Fill=\"#000000\"/>");
  ASSERT_TRUE(b->brush);
  // The render calls take only a brush and a box, so the device matrix has to be on the brush
  // before them.
  b->brush->deviceMatrix = AffineMatrix::Identity();
  // The last four numbers are two corners and not a corner and a size; the box from 0,0 to 6,3
  // gives three rows of six pixels.
  Image image(zeprip::RenderBrushImageColor(b->brush, 0, 0, 6, 3));
  ASSERT_TRUE(image);
  ASSERT_TRUE(image->alphaPlane);
  EXPECT_EQ(AlphaPicture(image.get()), "......\n......\n......\n");
}

// The tile of a visual 4 x 4 units with a 3 x 2 rectangle in its top-left
// corner, placed at (1, 2) and scaled by 2: the rectangle covers device
// offsets [0, 6) x [0, 4) of each 8 x 8 tile.
char Expected(int mode, int x, int y) {
  const double period = 8;
  // The half samples the centre of the pixel, and 1 and 2 are the viewport's origin. All edges
  // fall on whole pixels, so no centre lies on an edge.
  double u = x + 0.5 - 1, v = y + 0.5 - 2;
  // Rounding down, unlike truncation, also wraps positions left of or above the origin: -0.5
  // becomes 7.5.
  auto wrap = [&](double w) { return w - std::floor(w / period) * period; };
  auto mirror = [&](double w) {
    // A mirrored pattern repeats after two tiles, 16 pixels, with the second half read backwards:
    // 9.5 becomes 6.5, and -0.5 first becomes 15.5 and then 0.5.
    const double t = w - std::floor(w / (2 * period)) * 2 * period;
    return t < period ? t : 2 * period - t;
  };
  switch (mode) {
    case zeprip::kTileNone:
      if (u < 0 || u >= period || v < 0 || v >= period) return '.';
      break;
    case zeprip::kTileTile: u = wrap(u), v = wrap(v); break;
    case zeprip::kTileFlipX: u = mirror(u), v = wrap(v); break;
    case zeprip::kTileFlipY: u = wrap(u), v = mirror(v); break;
    case zeprip::kTileFlipXY: u = mirror(u), v = mirror(v); break;
  }
  return u < 6 && v < 4 ? '#' : '.';
}

TEST(VisualBrush, TilesPaintWithEachTileMode) {
  // The index is passed to Expected as the tile mode, so the order of these names must match the
  // values of the kTile constants.
  const char* modes[] = {"None", "Tile", "FlipX", "FlipY", "FlipXY"};
  for (int mode = 0; mode < 5; ++mode) {
    SCOPED_TRACE(modes[mode]);
    auto b = Build(std::string("Viewbox=\"0,0,4,4\" Viewport=\"1,2,8,8\" TileMode=\"") + modes[mode] + "\"",
                   "<Path Data=\"M 0,0 L 3,0 3,2 0,2 Z\" Fill=\"#000000\"/>");
    ASSERT_TRUE(b->brush);
    b->brush->deviceMatrix = AffineMatrix::Identity();
    std::string expected;
    // The window is 32 pixels wide and high, four tile periods, and begins before the viewport's
    // origin, so negative positions are checked too. The same corners go to the render call below.
    for (int y = -6; y < 26; ++y) {
      for (int x = -6; x < 26; ++x) expected += Expected(mode, x, y);
      expected += '\n';
    }
    // Twice: each fill renders its own tile.
    for (int pass = 0; pass < 2; ++pass) {
      Image image(zeprip::RenderBrushImageColor(b->brush, -6, -6, 26, 26));
      ASSERT_TRUE(image) << "pass " << pass;
      ASSERT_TRUE(image->alphaPlane && image->colorPlane);
      EXPECT_EQ(AlphaPicture(image.get()), expected) << "pass " << pass;
      // Painted pixels carry the visual's ink.
      const ImagePlane* c = image->colorPlane;
      const ImagePlane* a = image->alphaPlane;
      for (INT i = 0; i < c->width * c->height; ++i) {
        // Clear pixels are skipped and the loop ends after the first painted one. That pixel must
        // have ink in at least one of its four bytes, although the visual is black, because the
        // plane holds ink and not light.
        if (a->data[i] != 255) continue;
        const BYTE* p = c->data + 4 * i;
        EXPECT_NE(p[0] | p[1] | p[2] | p[3], 0) << "pixel " << i;
        break;
      }
    }
  }
}

// Grey and alpha fills must cover the same pixels as the colour fill, so both are held against the
// same expected picture. The window starts one pixel left of and two above the viewport, so parts
// of neighbouring tiles are in it.
TEST(VisualBrush, MonoAndAlphaFillsFollowTheTile) {
  auto b = Build("Viewbox=\"0,0,4,4\" Viewport=\"1,2,8,8\" TileMode=\"Tile\"",
                 "<Path Data=\"M 0,0 L 3,0 3,2 0,2 Z\" Fill=\"#000000\"/>");
  ASSERT_TRUE(b->brush);
  b->brush->deviceMatrix = AffineMatrix::Identity();
  Image mono(zeprip::RenderBrushImageMono(b->brush, 0, 0, 16, 16));
  ASSERT_TRUE(mono && mono->alphaPlane);
  Image alpha(zeprip::RenderBrushImageAlpha(b->brush, 0, 0, 16, 16));
  ASSERT_TRUE(alpha && alpha->alphaPlane);
  std::string expected;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) expected += Expected(zeprip::kTileTile, x, y);
    expected += '\n';
  }
  EXPECT_EQ(AlphaPicture(mono.get()), expected);
  EXPECT_EQ(AlphaPicture(alpha.get()), expected);
}

// Bands of rows hold the rows of the whole image for each tile mode, in
// colour and grey, with a transform and opacity; the tile's painter is kept
// from the first band to the last.
TEST(VisualBrush, BandsHoldTheRowsOfTheWholeImage) {
  const char* modes[] = {"None", "Tile", "FlipX", "FlipY", "FlipXY"};
  for (int mode = 0; mode < 5; ++mode) {
    for (const bool mono : {false, true}) {
      SCOPED_TRACE(std::string(modes[mode]) + (mono ? " (grey)" : " (colour)"));
      const std::string attributes = std::string("Viewbox=\"0,0,4,4\" Viewport=\"1.3,2.2,7.5,6.5\" Opacity=\"0.6\" ") +
                                     "Transform=\"1.5,0,0,1.25,0.4,0\" TileMode=\"" + modes[mode] + "\"";
      const char* visual = "<Canvas><Path Data=\"M 0,0 L 3,0 3,2 0,2 Z\" Fill=\"#80402010\"/>"
                           "<Path Data=\"M 1,1 L 4,4 0,4 Z\" Fill=\"#FF10A040\"/></Canvas>";
      // Two brushes are built from the same markup, so nothing the whole fill leaves in its brush
      // can help the banded one.
      auto whole = Build(attributes, visual), banded = Build(attributes, visual);
      ASSERT_TRUE(whole->brush && banded->brush);
      whole->brush->deviceMatrix = banded->brush->deviceMatrix = AffineMatrix::Identity();
      // The corners are fractions on purpose of the comparison: the pixel size is read from the
      // whole image below and not worked out here.
      const double x0 = -6.4, y0 = -5.2, x1 = 27.6, y1 = 24.8;
      Image all(mono ? zeprip::RenderBrushImageMono(whole->brush, x0, y0, x1, y1)
                     : zeprip::RenderBrushImageColor(whole->brush, x0, y0, x1, y1));
      ASSERT_TRUE(all && all->colorPlane && all->alphaPlane);
      const INT w = all->colorPlane->width, h = all->colorPlane->height;
      // Row rendering is used only after the brush has said that it supports bands for this kind
      // of fill.
      ASSERT_TRUE(zeprip::BrushPaintsRowBands(banded->brush, mono));
      // One band for everything, bands of 7 rows, and single rows. The same brush serves all three
      // rounds, so starting again at row 0 after the last band must work.
      for (const INT rows : {h, 7, 1}) {
        for (INT first = 0; first < h; first += rows) {
          // The last band is shorter when the height is not a multiple of the band size.
          const INT n = std::min(rows, h - first);
          // Each call gets the full box and picks its rows by first and n. Passing a smaller box
          // instead could shift the sampling positions, as the corners are not whole numbers.
          Image band(zeprip::RenderBrushRows(banded->brush, mono, x0, y0, x1, y1, first, n));
          ASSERT_TRUE(band) << first;
          EXPECT_EQ(band->alphaKind, all->alphaKind);
          for (const auto plane : {&ImageBuffer::colorPlane, &ImageBuffer::alphaPlane}) {
            const ImagePlane* a = all.get()->*plane;
            const ImagePlane* b = band.get()->*plane;
            ASSERT_EQ(b->width, w);
            ASSERT_EQ(b->height, n);
            const size_t row = static_cast<size_t>(w) * a->bytesPerPixel;
            // Both planes are compared byte for byte, with the band's row 0 set against row first
            // of the whole image.
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(b->data), n * row),
                      std::string(reinterpret_cast<const char*>(a->data) + first * row, n * row))
                << "rows from " << first;
          }
        }
      }
    }
  }
}

// Outside boxes: a fill succeeds or fails, within bounded memory and time.
// A writer of our own kind that takes every pixel through the appends.
class AppendingWriter final : public XPS_OutputWriterInDrv {
 public:
  using XPS_OutputWriterInDrv::XPS_OutputWriterInDrv;
  // Counts the call and then lets the base class store the pixel, so the planes are filled by the
  // usual code. The count rises even when the base refuses the pixel.
  bool AppendColorPixel(UINT v, BYTE a) override { return ++appended, XPS_OutputWriterInDrv::AppendColorPixel(v, a); }
  long long appended = 0;
};

std::string PlaneBytes(const ImagePlane* p) {
  // A missing plane gets a text of its own, so a plane present in only one of the two writers is a
  // mismatch, while two missing ones are equal.
  if (!p || !p->data) return "none";
  return std::string(reinterpret_cast<const char*>(p->data), static_cast<size_t>(p->width) * p->height * p->bytesPerPixel);
}

// Colour fills written straight into our own writer's planes hold what the
// appends write, pixel for pixel: with each tile mode, into a writer that
// fills up part way through a row, and band by band.
TEST(VisualBrush, ColourFillsIntoOurWriterMatchTheAppends) {
  struct Case {
    const char* name;
    const char* mode;
    int writerW, writerH;  // the writer; the fill is 32 x 32
  };
  // The 7 x 5 writer holds 35 pixels, which is one fill row of 32 and 3 more. The fill must still
  // report success when the writer is full.
  for (const Case c : {Case{"whole, none", "None", 32, 32}, Case{"whole, flip xy", "FlipXY", 32, 32},
                       Case{"fills mid-row, tile", "Tile", 7, 5}}) {
    SCOPED_TRACE(c.name);
    auto b = Build(std::string("Viewbox=\"0,0,4,4\" Viewport=\"1,2,8,8\" Opacity=\"0.6\" TileMode=\"") + c.mode + "\"",
                   "<Canvas><Path Data=\"M 0,0 L 3,0 3,2 0,2 Z\" Fill=\"#80336699\"/>"
                   "<Path Data=\"M 1,1 L 4,1 4,4 1,4 Z\" Fill=\"#FFCC2211\"/></Canvas>");
    ASSERT_TRUE(b->brush);
    b->brush->deviceMatrix = AffineMatrix::Identity();
    XPS_OutputWriterInDrv fast(c.writerW, c.writerH, 1);
    AppendingWriter slow(c.writerW, c.writerH, 1);
    ASSERT_TRUE(b->brush->FillColor(0, 0, 32, 32, &fast));
    ASSERT_TRUE(b->brush->FillColor(0, 0, 32, 32, &slow));
    // Without this check the test could pass with both writers filled the direct way, comparing
    // that path with itself.
    EXPECT_GT(slow.appended, 0);
    EXPECT_EQ(PlaneBytes(fast.Image()->colorPlane), PlaneBytes(slow.Image()->colorPlane));
    EXPECT_EQ(PlaneBytes(fast.Image()->alphaPlane), PlaneBytes(slow.Image()->alphaPlane));
  }
  auto b = Build("Viewbox=\"0,0,4,4\" Viewport=\"1,2,8,8\" TileMode=\"FlipX\"",
                 "<Path Data=\"M 0,0 L 3,0 3,2 0,2 Z\" Fill=\"#80336699\"/>");
  ASSERT_TRUE(b->brush);
  b->brush->deviceMatrix = AffineMatrix::Identity();
  // Each band gets new writers of 10 rows, while the box stays 30 x 30 and only the first row
  // moves. Each band is asked for twice in succession, once for each writer.
  for (int first = 0; first < 30; first += 10) {
    SCOPED_TRACE("band at " + std::to_string(first));
    XPS_OutputWriterInDrv fast(30, 10, 1);
    AppendingWriter slow(30, 10, 1);
    ASSERT_TRUE(b->brush->FillColorRows(0, 0, 30, 30, first, &fast));
    ASSERT_TRUE(b->brush->FillColorRows(0, 0, 30, 30, first, &slow));
    EXPECT_EQ(PlaneBytes(fast.Image()->colorPlane), PlaneBytes(slow.Image()->colorPlane));
    EXPECT_EQ(PlaneBytes(fast.Image()->alphaPlane), PlaneBytes(slow.Image()->alphaPlane));
  }
}

TEST(VisualBrush, AbsurdBoxesPaintWithinBounds) {
  // These cover boxes far too large, far too small and far away, and a transform of zeros that
  // cannot be inverted. Each is combined with FlipXY, so tiling in both directions is involved.
  const char* cases[] = {
      "Viewbox=\"0,0,1e300,1e300\" Viewport=\"0,0,10,10\"",
      "Viewbox=\"1e300,-1e300,10,10\" Viewport=\"0,0,10,10\"",
      "Viewbox=\"0,0,10,10\" Viewport=\"0,0,1e300,1e300\"",
      "Viewbox=\"0,0,1e-300,1e-300\" Viewport=\"0,0,10,10\"",
      "Viewbox=\"0,0,10,10\" Viewport=\"1e300,1e300,1e-300,10\"",
      "Viewbox=\"0,0,10,10\" Viewport=\"0,0,10,10\" Transform=\"0,0,0,0,0,0\"",
  };
  for (const char* attributes : cases) {
    SCOPED_TRACE(attributes);
    auto b = Build(std::string(attributes) + " TileMode=\"FlipXY\"", "<Path Data=\"M 0,0 L 3,0 3,2 Z\" Fill=\"#000000\"/>");
    ASSERT_TRUE(b->brush);
    b->brush->deviceMatrix = AffineMatrix::Identity();
    Image image(zeprip::RenderBrushImageColor(b->brush, 0, 0, 40, 40));
    // No image at all is an accepted outcome. If there is one, it must be no wider than the 40
    // pixels asked for, whatever the size of the viewbox or viewport.
    if (image) {
      EXPECT_LE(ImageBuffer::Width(image.get()), 40);
    }
  }
}

}  // namespace
