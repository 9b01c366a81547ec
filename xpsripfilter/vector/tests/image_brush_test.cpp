#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/image/prepared_image_cache.h"
#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/vector/brush_base.h"
#include "xpsripfilter/vector/tests/image_brush_test_support.h"

namespace zeprip {
namespace {

using namespace imagebrushtest;

// ImageBuffer::Delete takes the address of a pointer, so it is given the parameter, a local copy
// of what the unique_ptr held.
struct ImageDeleter {
  void operator()(ImageBuffer* b) const { ImageBuffer::Delete(&b); }
};
using Image = std::unique_ptr<ImageBuffer, ImageDeleter>;

// A page whose image cache holds one image (or none); counts registrations.
class OneImagePage final : public wdkw::XPSDrvPPM {
 public:
  // Takes ownership of the image. A null image stands for one that cannot be decoded.
  explicit OneImagePage(ImageBuffer* image) : XPSDrvPPM(nullptr, zepxps::PageColorParams{}, zepxps::PageRenderParams{}), image_(image) {}
  // The comma expression counts the call and then returns index 0, so repeated registrations share
  // one index.
  int RegisterImage(std::u16string_view, std::u16string_view) override { return ++registered, 0; }
  // Lends the image without giving it up, so the page must outlive the brushes drawn from it.
  // Failed attempts are counted too, which lets a test see whether a failure is retried.
  HRESULT GetImage(int, ImageBuffer** out) override {
    ++fetched;
    *out = image_.get();
    return image_ ? S_OK : E_FAIL;
  }
  void ReleaseImage(std::u16string_view, std::u16string_view, int) override { ++released; }
  const ImageBuffer* Cached() const { return image_.get(); }
  int registered = 0, fetched = 0, released = 0;

 private:
  Image image_;
};

// Builds a brush that finds its image through the page instead of owning it. The registration made
// here is the one the brush has to release when it dies.
std::unique_ptr<RIP_ImageBrushSP> BrushOverPage(const BrushSpec& s, OneImagePage* page) {
  auto b = std::make_unique<RIP_ImageBrushSP>();
  b->viewbox = {{s.vbX, s.vbY}, {s.vbW, s.vbH}};
  b->viewport = {{s.vpX, s.vpY}, {s.vpW, s.vpH}};
  b->tile_mode = s.tileMode;
  b->opacity = s.opacity;
  b->image = std::make_unique<ImageSourceRef>();
  b->image->image_uri = u"/img.png";
  b->image->manager = page;
  b->image->cache_index = page->RegisterImage(u"/img.png", u"");
  return b;
}

UINT Distinct(int x, int y) {
  UINT c;
  BYTE a;
  DistinctPixel(x, y, &c, &a);
  return c;
}

TEST(ImageBrush, UniformAnswersFollowTheTileMode) {
  struct Case {
    const char* name;
    BrushSpec spec;
    // The two answers are separate: a brush can report itself uniform and still decline to give a
    // colour, as the thin untiled viewport does.
    bool uniform, answered;
    UINT colour;
    BYTE alpha;
  } cases[] = {
      // Byte means over the 4 x 2 image: x 1, y 0 (integer division), the
      // mixes (0+7+14+21+13+20+27+34)/8 = 17 and (0+1+2+3+3+4+5+6)/8 = 3.
      {"thin tiled viewport averages the viewbox", {0, 0, 4, 2, 0, 0, 0.5, 0.5, kTileTile}, true, true, 0x03110001u, 255},
      {"thin untiled viewport is not answered", {0, 0, 4, 2, 0, 0, 0.5, 0.5, kTileNone}, true, false, 0, 0},
      {"zero opacity is empty", {0, 0, 4, 2, 0, 0, 8, 8, kTileTile, kIdentity, kIdentity, 0.0}, true, true, 0, 0},
      {"zero viewport is empty", {0, 0, 4, 2, 0, 0, 0, 8, kTileNone}, true, true, 0, 0},
      {"sub-pixel viewbox takes its pixel", {1.2, 1.1, 0.5, 0.5, 0, 0, 8, 8, kTileFlipX, kIdentity, kIdentity, 0.5}, true, true,
       Distinct(1, 1), 127},
      {"sub-pixel viewbox outside the image", {6, 1, 0.5, 0.5, 0, 0, 8, 8, kTileTile}, true, true, 0, 0},
      {"ordinary brush", {0, 0, 4, 2, 0, 0, 8, 8, kTileTile}, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    auto b = MakeBrush(c.spec, MakeImage(4, 2, DistinctPixel, false));
    ASSERT_TRUE(b->Prepare(&b->deviceMatrix)) << c.name;
    EXPECT_EQ(b->IsUniform(), c.uniform) << c.name;
    // Both outputs start at 1, so the cases that expect 0 pass only if the brush really writes its
    // empty answer.
    UINT colour = 1;
    BYTE alpha = 1;
    EXPECT_EQ(b->UniformColor(&colour, &alpha), c.answered) << c.name;
    if (c.answered) {
      EXPECT_EQ(colour, c.colour) << c.name;
      EXPECT_EQ(alpha, c.alpha) << c.name;
    }
  }
}

TEST(ImageBrush, FlipXMirrorsTheTileBeforeTheViewport) {
  auto b = MakeBrush({0, 0, 4, 1, 4, 0, 4, 1, kTileFlipX}, MakeImage(4, 1, DistinctPixel, false));
  const Pixels p = SlowFill(*b, 0, 0, 12, 1);
  // The viewport covers columns 4 to 7 and the tiles on either side of it are mirrored. Column 0
  // lies in the tile before and shows image column 3, column 4 starts the viewport with image
  // column 0, and column 8 starts the next mirrored tile with 3 again.
  const int expected[12] = {3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(p.colour[i], Distinct(expected[i], 0)) << i;
  // ColorAt wraps in integer arithmetic to the same pixels.
  for (int i = 0; i < 12; ++i) {
    BYTE a = 0;
    EXPECT_EQ(b->ColorAt(i + 0.5, 0.5, &a), Distinct(expected[i], 0)) << i;
    EXPECT_EQ(a, 255);
  }
}

TEST(ImageBrush, OpacityIsTruncatedIntoEverySample) {
  auto b = MakeBrush({0, 0, 4, 4, 0, 0, 4, 4, kTileTile, kIdentity, kIdentity, 0.5}, MakeImage(4, 4, DistinctPixel, false));
  const Pixels p = SlowFill(*b, 0, 0, 8, 8);
  // 255 x 0.5 = 127.5, cut to 127; rounding would give 128.
  for (BYTE a : p.alpha) EXPECT_EQ(a, 127);
  EXPECT_TRUE(b->HasTransparency());
  auto grey = MakeBrush({0, 0, 4, 4, 0, 0, 4, 4, kTileTile, kIdentity, kIdentity, 0.5},
                        MakeImage(4, 4, DistinctPixel, false, 96, 1));
  const Pixels mono = SlowFill(*grey, 0, 0, 4, 4, Kind::kMono);
  // Index 5 of a fill 4 pixels wide is pixel (1, 1), and the mono value is the top byte of its
  // colour word.
  EXPECT_EQ(mono.value[5], static_cast<BYTE>(Distinct(1, 1) >> 24));
  EXPECT_EQ(mono.alpha[5], 127);
}

TEST(ImageBrush, BinaryAlphaWhereTheBrushMayLeaveGaps) {
  struct Case {
    const char* name;
    BrushSpec spec;
    double x0, y0, x1, y1;
    bool binary;
  } cases[] = {
      {"untiled viewport covers the rectangle", {0, 0, 10, 10, 0, 0, 10, 10, kTileNone}, 0, 0, 10, 10, false},
      {"rectangle one pixel below the viewport", {0, 0, 10, 10, 0, 0, 10, 10, kTileNone}, 0, 1, 10, 11, true},
      {"tiled inside viewbox", {0, 0, 10, 10, 0, 0, 10, 10, kTileTile}, 0, 0, 30, 30, false},
      {"viewbox one pixel beyond the image", {0, 0, 11, 10, 0, 0, 10, 10, kTileTile}, 0, 0, 10, 10, true},
      {"rotated untiled", {0, 0, 10, 10, 0, 0, 10, 10, kTileNone, {0, 1, -1, 0, 10, 0}}, 0, 0, 10, 10, true},
  };
  // Binary alpha is a cautious answer about one rectangle. The untiled brush gives false for rows
  // 0 to 9 but true for rows 1 to 10, because row 10 lies below the viewport. The rotated case
  // maps the 10 x 10 square onto itself, (x, y) to (10 - y, x), and still answers true.
  for (const Case& c : cases) {
    auto b = MakeBrush(c.spec, MakeImage(10, 10, DistinctPixel, false));
    ASSERT_TRUE(b->Prepare(&b->deviceMatrix));
    // The answer depends on the rectangle, so it has to be set before HasBinaryAlpha is asked.
    b->Inner().SetDeviceRect(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(b->HasBinaryAlpha(), c.binary) << c.name;
  }
}

TEST(ImageBrush, ColourImageOfARectangleSamplesPixelCorners) {
  auto b = MakeBrush({0, 0, 4, 4, 0, 0, 8, 8, kTileTile}, MakeImage(4, 4, DistinctPixel, true));
  ASSERT_TRUE(b->Prepare(&b->deviceMatrix));
  Image image(b->RenderColorImage(0, 0, 16, 16));
  ASSERT_TRUE(image);
  ASSERT_EQ(ImageBuffer::Width(image.get()), 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      UINT c;
      std::memcpy(&c, image->colorPlane->data + (y * 16 + x) * 4, 4);
      // A 4 pixel viewbox on an 8 pixel viewport doubles each pixel, and the tile repeats after 8
      // columns. Device (9, 5) gives 9 / 2 = 4, wrapped to 0, and 5 / 2 = 2, so it shows image
      // pixel (0, 2).
      ASSERT_EQ(c, Distinct((x / 2) % 4, (y / 2) % 4)) << x << "," << y;
    }
  }
  // No allocation for an absurd rectangle.
  EXPECT_EQ(b->RenderColorImage(0, 0, 1 << 20, 1 << 20), nullptr);
  // A width of 2e300 fits no integer type, so it has to be refused before any conversion to a
  // pixel count.
  EXPECT_EQ(b->RenderColorImage(-1e300, 0, 1e300, 4), nullptr);
}

TEST(ImageBrush, AbsurdRectanglesStopWithTheWriter) {
  auto b = MakeBrush({0, 0, 4, 4, 0, 0, 4, 4, kTileTile}, MakeImage(4, 4, DistinctPixel, false));
  ASSERT_TRUE(b->Prepare(&b->deviceMatrix));
  // The writer has room for 16 pixels. A fill that walked the whole 2e300 range would never
  // return, so finishing at all is part of what is tested.
  XPS_OutputWriterInDrv writer(4, 4, 1);
  EXPECT_TRUE(b->FillColor(-1e300, -1e300, 1e300, 1e300, &writer));
  // A NaN edge counts as success here, whereas the linear gradient's fill returns false for one.
  EXPECT_TRUE(b->FillColor(std::nan(""), 0, 4, 4, &writer));
}

TEST(ImageBrush, UndecodableImagePaintsNothing) {
  OneImagePage page(nullptr);
  auto b = BrushOverPage({0, 0, 4, 4, 0, 0, 4, 4, kTileTile}, &page);
  EXPECT_FALSE(b->Prepare(&b->deviceMatrix));
  EXPECT_EQ(RenderBrushImageColor(b.get(), 0, 0, 8, 8), nullptr);
  EXPECT_EQ(RenderBrushImageMono(b.get(), 0, 0, 8, 8), nullptr);
  EXPECT_EQ(RenderBrushImageAlpha(b.get(), 0, 0, 8, 8), nullptr);
  // Filled anyway, the writer's pixels stay transparent.
  for (Kind kind : {Kind::kColor, Kind::kMono, Kind::kAlpha}) {
    const Pixels p = FastFill(*b, 0, 0, 8, 8, kind);
    for (BYTE a : p.alpha) ASSERT_EQ(a, 0);
    for (UINT c : p.colour) ASSERT_EQ(c, 0u);
  }
  // Starts at a nonzero value so that the 0 expected below must have been written by ColorAt.
  BYTE a = 7;
  EXPECT_EQ(b->ColorAt(1, 1, &a), 0u);
  EXPECT_EQ(a, 0);
  // The failure is remembered across Prepare, the three renders, the three fills and ColorAt.
  EXPECT_EQ(page.fetched, 1);  // one attempt, not one per pixel
}

TEST(ImageBrush, CachedImageIsBorrowedAndEveryHolderReleasesWhatItRegistered) {
  OneImagePage page(MakeImage(4, 4, DistinctPixel, true));
  // A copy of the 4 x 4 pixels at 4 bytes each, taken before any painting and compared at the end.
  const std::vector<BYTE> cached(page.Cached()->colorPlane->data, page.Cached()->colorPlane->data + 4 * 4 * 4);
  {
    auto b = BrushOverPage({0, 0, 4, 4, 0, 0, 8, 8, kTileTile}, &page);
    Image first(RenderBrushImageColor(b.get(), 0, 0, 16, 16));  // enlarged: the fast path resamples a copy
    ASSERT_TRUE(first);
    std::unique_ptr<RIP_Brush> clone(b->Clone());
    ASSERT_TRUE(clone);
    // The source goes before the clone paints, so the clone cannot be leaning on anything the
    // source owned.
    b.reset();
    EXPECT_LT(page.released, page.registered);  // the clone still holds the image
    Image second(RenderBrushImageColor(clone.get(), 0, 0, 16, 16));
    ASSERT_TRUE(second);
    EXPECT_EQ(std::memcmp(first->colorPlane->data, second->colorPlane->data, 16 * 16 * 4), 0);
    EXPECT_EQ(second->alphaKind, AlphaGraded);
  }
  // Compares the two counters rather than a fixed number, so a clone may add registrations of its
  // own as long as they are given back.
  EXPECT_EQ(page.released, page.registered);
  // A brush that never painted lets its registration go too.
  const int fetched = page.fetched;
  BrushOverPage({0, 0, 4, 4, 0, 0, 4, 4, kTileTile}, &page).reset();
  EXPECT_EQ(page.released, page.registered);
  // The image is fetched only when needed: building and destroying a brush leaves the count alone.
  EXPECT_EQ(page.fetched, fetched);
  // The cache's pixels are never written.
  EXPECT_EQ(std::memcmp(page.Cached()->colorPlane->data, cached.data(), cached.size()), 0);
}

// Pages that draw the same image the same way share its preparation: kept
// from the second, found from the third, painting what a fresh preparation
// paints; an image that cannot be decoded leaves nothing behind.
TEST(ImageBrush, PreparedImagesAreSharedAcrossPagesAndPaintTheSame) {
  PreparedImageCache& cache = JobPreparedImages();
  const size_t budget = cache.Budget();
  struct Case {
    const char* name;
    BrushSpec spec;
    int w, h;
  };
  const Case cases[] = {
      {"enlarged placement", {1, 0, 3, 4, 2, 1, 21, 26, kTileNone}, 24, 30},
      {"enlarged tiles", {0, 0, 4, 4, 0.5, 0.5, 7, 7, kTileFlipXY}, 24, 30},
      {"shrunk tiles", {0, 0, 4, 4, 0, 0, 3, 3, kTileTile}, 24, 30},
      {"mirrored placement", {0, 0, 4, 4, 0, 0, 20, 20, kTileNone, {-1, 0, 0, 1, 22, 0}}, 24, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cache.Clear();
    // With no budget the cache keeps nothing, so the expected pixels come from a fresh
    // preparation.
    cache.SetBudget(0);
    OneImagePage fresh(MakeImage(4, 4, DistinctPixel, true));
    const Pixels expected = FastFill(*BrushOverPage(c.spec, &fresh), 0, 0, c.w, c.h);
    EXPECT_EQ(cache.Count(), 0u);
    // The budget must be back before the pages below are painted, or none of them could leave a
    // preparation for the next.
    cache.SetBudget(budget);
    const long long hits = cache.hits;
    for (int page = 0; page < 3; ++page) {
      // Each page its own decoded image of the same part.
      OneImagePage on(MakeImage(4, 4, DistinctPixel, true));
      // Starts at -1 so that the 0 expected below has to come from FastFill.
      long long appended = -1;
      const Pixels p = FastFill(*BrushOverPage(c.spec, &on), 0, 0, c.w, c.h, Kind::kColor, &appended);
      EXPECT_EQ(appended, 0);
      EXPECT_EQ(p.colour, expected.colour) << "page " << page;
      EXPECT_EQ(p.alpha, expected.alpha) << "page " << page;
      // Page 0 leaves nothing in the cache, page 1 leaves one entry without a hit, and page 2
      // makes the first hit. The earlier pages and their images are gone by then, so the kept
      // preparation must not point into them.
      EXPECT_EQ(cache.hits - hits, page == 2 ? 1 : 0) << "page " << page;
      EXPECT_EQ(cache.Count(), page == 0 ? 0u : 1u) << "page " << page;
    }
    // Another picture under the same part name is another image.
    OneImagePage other(MakeImage(4, 4, [](int x, int y, UINT* col, BYTE* a) { DistinctPixel(y, x, col, a); }, true));
    const Pixels p = FastFill(*BrushOverPage(c.spec, &other), 0, 0, c.w, c.h);
    EXPECT_NE(p.colour, expected.colour);
    EXPECT_EQ(cache.hits - hits, 1);
  }
  cache.Clear();
  OneImagePage broken(nullptr);
  // Three pages, because a preparation is kept from the second one on; a single failed attempt
  // would prove nothing.
  for (int page = 0; page < 3; ++page) FastFill(*BrushOverPage(cases[0].spec, &broken), 0, 0, 24, 30);
  EXPECT_EQ(cache.Count(), 0u);
  cache.Clear();
}

TEST(ImageBrush, WrapperForwardsToTheImageBrush) {
  auto b = MakeBrush({1, 1, 2, 2, 0.5, 0.5, 6, 6, kTileFlipXY, {1, 0, 0, 1, 3, 2}}, MakeImage(5, 5, DistinctPixel, true));
  ASSERT_TRUE(b->Prepare(&b->deviceMatrix));
  for (double x = 0.5; x < 20; x += 1.7) {
    BYTE a1 = 0, a2 = 0;
    EXPECT_EQ(b->ColorAt(x, x * 0.7, &a1), b->Inner().ColorAt(x, x * 0.7, &a2));
    EXPECT_EQ(a1, a2);
  }
  // Kind 1 answers binary and not transparent even though this image has an alpha plane, so the
  // field overrides what the image would say.
  b->coverageKind = 1;
  EXPECT_TRUE(b->HasBinaryAlpha());
  EXPECT_FALSE(b->HasTransparency());
  b->coverageKind = 2;
  EXPECT_TRUE(b->HasTransparency());
  std::unique_ptr<RIP_Brush> clone(b->Clone());
  // The clone does not inherit the 2 set on its source; it starts at 3, where the image decides
  // about transparency.
  EXPECT_EQ(static_cast<RIP_ImageBrushSP*>(clone.get())->coverageKind, 3);
  EXPECT_TRUE(clone->HasTransparency());  // the image has an alpha plane
  EXPECT_FALSE(clone->IsOpaqueBlack());
}

TEST(ImageBrush, MarkupDumpWritesTheRectangleAndItsImages) {
  auto b = MakeBrush({0, 0, 4, 4, 0, 0, 8, 8, kTileTile, kIdentity, kIdentity, 0.5}, MakeImage(4, 4, DistinctPixel, true));
  ASSERT_TRUE(b->Prepare(&b->deviceMatrix));
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ze_image_brush_dump";
  std::filesystem::create_directories(dir);
  const std::string base = (dir / "brush").string();
  std::ostringstream out;
  // The path is widened character by character, which is right only for ASCII paths.
  EXPECT_TRUE(b->DumpMarkup(2, 3, 12, 9, std::u16string(base.begin(), base.end()), 1, out));
  // The viewport keeps the position (2, 3) and the size 12 - 2 = 10 by 9 - 3 = 6, while the
  // viewbox has the same size from the origin of the written image. Level 1 indents by two spaces.
  EXPECT_EQ(out.str(), "  <ImageBrush ImageSource=\"" + base +
                           ".tiff\" ViewboxUnits=\"Absolute\" ViewportUnits=\"Absolute\" Opacity=\"0.5\" "
                           "Viewbox=\"0, 0 10, 6\" Viewport=\"2,3 10,6\"/>\n");
  // These checks do not end the test when they fail, so the directory is still removed below.
  for (const char* suffix : {"_r.tiff", "_o.tiff", ".tiff"})
    EXPECT_TRUE(std::filesystem::exists(base + suffix)) << suffix;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zeprip
