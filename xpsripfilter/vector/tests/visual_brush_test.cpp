// The visual brush: tile scales chosen from the device scale, the visual
// rendered into a tile and painted with each tile mode, transparent tiles
// for visuals that draw nothing, and a tile rendered again for every fill.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/markup/element_path.h"
#include "xpsripfilter/markup/tests/markup_fragment.h"
#include "xpsripfilter/pdl/pdl_surface.h"
#include "xpsripfilter/vector/visual_brush.h"

namespace {

using markuptest::ChildAs;
using markuptest::FragmentBuilder;
using zeprip::RIP_VisualBrush;

struct ImageDeleter {
  // ImageBuffer::Delete takes the address of a pointer, so it gets the address of the deleter's
  // own parameter, not of the pointer held in the unique_ptr.
  void operator()(ImageBuffer* image) const { ImageBuffer::Delete(&image); }
};
using Image = std::unique_ptr<ImageBuffer, ImageDeleter>;

// A brush over the visual of the page's first path.
struct BuiltBrush {
  FragmentBuilder fb;
  markuptest::Built built;
  // Borrowed from the path's fill inside built, so it must not be used once the BuiltBrush is
  // gone. It stays null when the markup fails or the fill is not a visual brush.
  RIP_VisualBrush* brush = nullptr;
};

// Puts the visual in the brush of a single path, then takes the device brush back out of that
// path. The checks are EXPECTs because ASSERT cannot be used in a function that returns a value.
// The result is never null but its brush can be, so the tests assert the brush first.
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

// The raw scale is viewport over viewbox times the device scale, and is then limited: 100/10 stays
// 10, 100/1 is cut to its square root 10, 5/10 is raised to 1, 30/10 and 50/10 give the larger 5,
// and 6.25 is truncated to 6. The rotated matrix has a zero diagonal, so its 3 has to come from
// the other two entries.
TEST(VisualBrush, TileScalesFollowTheDeviceScale) {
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
    ASSERT_TRUE(b->brush->Prepare(&c.device));
    EXPECT_EQ(b->brush->tileScaleX, c.scale);
    EXPECT_EQ(b->brush->tileScaleY, c.scale);
  }
}

TEST(VisualBrush, UniformAnswersAndTransparency) {
  auto opaque = Build("Viewbox=\"0,0,10,10\" Viewport=\"0,0,10,10\"",
                      "<Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#000000\"/>");
  ASSERT_TRUE(opaque->brush);
  UINT colour = 1;
  BYTE alpha = 1;
  EXPECT_FALSE(opaque->brush->UniformColor(&colour, &alpha));
  EXPECT_FALSE(opaque->brush->HasTransparency());
  EXPECT_TRUE(opaque->brush->HasBinaryAlpha());
  // Set on the finished brush: the answer has to follow the current opacity without a new build.
  opaque->brush->opacity = 0.5;
  EXPECT_TRUE(opaque->brush->HasTransparency());

  // A viewbox of no width paints nothing, as a uniform transparent value.
  auto empty = Build("Viewbox=\"0,0,0,10\" Viewport=\"0,0,10,10\"", "<Path Data=\"M 0,0 L 10,0 10,10 Z\" Fill=\"#000000\"/>");
  ASSERT_TRUE(empty->brush);
  EXPECT_TRUE(empty->brush->UniformColor(&colour, &alpha));
  EXPECT_EQ(alpha, 0);
  // Starts at 1 so that the zero expected below shows that the call wrote it.
  BYTE grey = 1;
  EXPECT_TRUE(empty->brush->UniformMono(&grey, &alpha));
  EXPECT_EQ(grey, 0);

  // No opacity is set on the brush here. The half opacity sits on the path inside the visual, so
  // the answer has to take the visual's content into account.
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
    // Expects one byte per pixel and rows exactly width bytes apart: pixel (2, 1) of a plane 6
    // wide is byte 8. A value between 0 and 255 becomes '?', so partial alpha fails a comparison.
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
  b->brush->deviceMatrix = AffineMatrix::Identity();
  Image image(zeprip::RenderBrushImageColor(b->brush, 0, 0, 6, 3));
  ASSERT_TRUE(image);
  // AlphaPicture reads the plane without a null check, so the test has to stop here if there is
  // none.
  ASSERT_TRUE(image->alphaPlane);
  EXPECT_EQ(AlphaPicture(image.get()), "......\n......\n......\n");
}

}  // namespace
