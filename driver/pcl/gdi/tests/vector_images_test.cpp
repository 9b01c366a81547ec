// Source bitmaps on vector pages as PCL raster images and the stretch
// entries, read back through the strict job reader, which decodes every
// raster row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "driver/pcl/gdi/blits.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/raster_road.h"
#include "driver/pcl/gdi/stretches.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"
#include "driver/pcl/gdi/vector_images.h"
#include "platform/gdi/engine_objects.h"

namespace ze::testing {
namespace {

// A bitmap of `bits` a pixel, rows padded to 32 bits.
struct Bitmap : TestBitmap {
  Bitmap(ULONG format, LONG w, LONG h, LONG bits) : TestBitmap(format, w, h, (w * bits + 31) / 32 * 4) {}
};

class ImageTest : public ModelPdevTest {
 protected:
  void SetUp() override {
    ModelPdevTest::SetUp();
    ASSERT_TRUE(PclAllocAdaptiveBlock(pdev_, 3 * 4800));
    ResetEmitterCaches(pdev_);
    pdev_->printableWidth = 4800;
    pdev_->printableHeight = 6600;
    SetDmWord(pdev_, 1056, 100);  // no reduction unless a test asks
    device_.iType = STYPE_DEVICE;
    device_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    device_.sizlBitmap = {4800, 6600};
    ASSERT_TRUE(InitPalettes(pdev_));
    bgr_ = ze::gdi::MakeXlate({PAL_BGR, nullptr, 0, {}}, PAL_RGB);
    ASSERT_NE(bgr_, nullptr);
  }
  void TearDown() override {
    ze::gdi::DeleteXlate(bgr_);
    for (XLATEOBJ* x : xlates_) ze::gdi::DeleteXlate(x);
    ModelPdevTest::TearDown();
  }
  XLATEOBJ* Table(std::vector<ULONG> colours) {
    tables_.push_back(std::move(colours));
    xlates_.push_back(ze::gdi::MakeXlate(
        {PAL_INDEXED, tables_.back().data(), static_cast<ULONG>(tables_.back().size()), {}}, PAL_RGB));
    return xlates_.back();
  }
  ParsedJob Read() {
    SwitchToPcl(pdev_);
    ParsedJob job = ReadJob(Job());
    EXPECT_TRUE(job.ok()) << job.error;
    return job;
  }
  BOOL Copy(Bitmap& b, XLATEOBJ* x, RECTL dest, POINTL from = {0, 0}) {
    return PclCopyBitsVector(&device_, &b.so, nullptr, x, &dest, &from);
  }
  static std::vector<std::string> Since(const std::vector<std::string>& all, const std::string& first) {
    return {std::find(all.begin(), all.end(), first), all.end()};
  }

  SURFOBJ device_{};
  XLATEOBJ* bgr_ = nullptr;
  std::vector<std::vector<ULONG>> tables_;
  std::vector<XLATEOBJ*> xlates_;
};

// 12000 pixels across go out as two images of 10000 and 2000 pixels, the
// second where the first ends, each the size of its pixels; 24-bit pixels
// of a blue-first bitmap arrive red first.
TEST_F(ImageTest, WideImageInStripsOfTenThousand) {
  Bitmap b(BMF_24BPP, 12000, 2, 24);
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 12000; ++x) {
      BYTE* px = b.Row(y) + 3 * x;
      px[0] = static_cast<BYTE>(x), px[1] = static_cast<BYTE>(x >> 8), px[2] = static_cast<BYTE>(y + 1);
    }
  ASSERT_TRUE(Copy(b, bgr_, {100, 200, 12100, 202}));
  const ParsedJob job = Read();
  ASSERT_EQ(job.rasters.size(), 2u);
  EXPECT_EQ(job.rasters[0].width, 10000);
  EXPECT_EQ(job.rasters[1].width, 2000);
  EXPECT_EQ(job.rasters[0].x, 100);
  EXPECT_EQ(job.rasters[1].x, 10100);
  EXPECT_EQ(job.rasters[1].y, 200);
  EXPECT_EQ(job.Count("*t12000.0H"), 1u);
  EXPECT_EQ(job.Count("*t2400.0H"), 1u);
  for (const RasterArea& a : job.rasters) {
    ASSERT_EQ(a.bitsPerPixel, 24);
    ASSERT_EQ(a.rows.size(), 2u);
  }
  for (LONG x = 0; x < 12000; ++x) {  // every pixel: the byte order is reversed in steps of five
    const RasterArea& a = job.rasters[x < 10000 ? 0 : 1];
    const std::string& row = a.rows[1][0];
    const size_t at = 3 * static_cast<size_t>(x % 10000);
    EXPECT_EQ(static_cast<BYTE>(row[at]), 2) << x;  // red: the source's third byte
    EXPECT_EQ(static_cast<BYTE>(row[at + 1]), static_cast<BYTE>(x >> 8)) << x;
    EXPECT_EQ(static_cast<BYTE>(row[at + 2]), static_cast<BYTE>(x)) << x;
  }
}

// DrvCopyBits keeps to the printable page as the other blits do: a copy
// wholly beside the page draws nothing (and fails, unless a print-position
// offset moved the page), one across its edge is cut at the edge.
TEST_F(ImageTest, CopyEntryKeepsToThePage) {
  Bitmap b(BMF_24BPP, 200, 2, 24);
  POINTL from{0, 0};
  RECTL beside{4900, 0, 5100, 2};
  EXPECT_FALSE(PclCopyBits(&device_, &b.so, nullptr, bgr_, &beside, &from));
  pdev_->originX = 30;
  EXPECT_TRUE(PclCopyBits(&device_, &b.so, nullptr, bgr_, &beside, &from));
  pdev_->originX = 0;
  RECTL across{4700, 0, 4900, 2};
  ASSERT_TRUE(PclCopyBits(&device_, &b.so, nullptr, bgr_, &across, &from));
  EXPECT_EQ(across.right, 4900);  // the caller's rectangle kept
  const ParsedJob job = Read();
  ASSERT_EQ(job.rasters.size(), 1u);
  EXPECT_EQ(job.rasters[0].x, 4700);
  EXPECT_EQ(job.rasters[0].width, 100);
}

// In grey mode direct colours become grey levels; pure black is level 2,
// which the printer still prints black, since 0 and 1 are no ink.
TEST_F(ImageTest, GreyModeLevels) {
  SetDmWord(pdev_, 898, 8);
  Bitmap b(BMF_24BPP, 4, 1, 24);
  const BYTE px[4][3] = {{0, 0, 0}, {255, 255, 255}, {100, 100, 100}, {0, 0, 255}};  // blue first
  std::memcpy(b.Row(0), px, sizeof px);
  ASSERT_TRUE(Copy(b, bgr_, {0, 0, 4, 1}));
  const ParsedJob job = Read();
  ASSERT_EQ(job.rasters.size(), 1u);
  ASSERT_EQ(job.rasters[0].bitsPerPixel, 8);
  const std::string& row = job.rasters[0].rows.at(0).at(0);
  EXPECT_EQ(std::vector<BYTE>(row.begin(), row.end()), (std::vector<BYTE>{2, 255, 100, 76}));
}

// An indexed source's colours are in the palette before its rows; a table
// longer than the indices the depth holds is not read past them.
TEST_F(ImageTest, IndexedColoursLoadedFirst) {
  Bitmap b(BMF_8BPP, 3, 1, 8);
  b.Row(0)[0] = 0, b.Row(0)[1] = 1, b.Row(0)[2] = 2;
  std::vector<ULONG> colours(300, 0x00AABBCC);
  colours[0] = 0x000000FF, colours[1] = 0x0000FF00, colours[2] = 0x00FF0000;
  ASSERT_TRUE(Copy(b, Table(colours), {0, 0, 3, 1}));
  Bitmap mono(BMF_1BPP, 10, 1, 1);
  mono.Row(0)[0] = 0xA5, mono.Row(0)[1] = 0x80;
  ASSERT_TRUE(Copy(mono, Table({0x00FFFFFF, 0x00000000}), {0, 10, 10, 11}, {0, 0}));
  const ParsedJob job = Read();
  const std::vector<std::string> all = job.Escapes();
  const std::vector<std::string> image = Since(all, "&p4S");
  const auto start = std::find(image.begin(), image.end(), "*r3A");
  ASSERT_NE(start, image.end());
  const std::vector<std::string> colourSet(image.begin(), start);
  // Index 0 red, 1 green, 2 blue (palette values 0x00RRGGBB in, R first out).
  for (const char* e : {"*v255A", "*v0B", "*v0C", "*v0I", "*v255B", "*v1I", "*v255C", "*v2I"})
    EXPECT_NE(std::find(colourSet.begin(), colourSet.end(), e), colourSet.end()) << e;
  EXPECT_EQ(std::count(all.begin(), all.end(), "*v255I"), 1);  // 256 indices at most
  ASSERT_EQ(job.rasters.size(), 2u);
  EXPECT_EQ(job.rasters[0].rows.at(0).at(0), std::string("\x00\x01\x02", 3));
  EXPECT_EQ(job.rasters[1].bitsPerPixel, 1);
  EXPECT_EQ(job.rasters[1].rows.at(0).at(0), std::string("\xA5\x80", 2));
}

// A 1-bpp source of one colour is a rectangle in that colour.
TEST_F(ImageTest, OneColourMonoSourceIsARectangle) {
  Bitmap b(BMF_1BPP, 16, 16, 1);
  b.Row(3)[0] = 0xFF;
  ASSERT_TRUE(Copy(b, Table({0x00336699, 0x00336699}), {50, 60, 66, 76}));
  const ParsedJob job = Read();
  EXPECT_TRUE(job.rasters.empty());
  std::vector<std::string> hpgl;
  for (const JobItem& i : job.items)
    if (i.kind == JobItem::kHpgl) hpgl.push_back(i.text);
  EXPECT_NE(std::find(hpgl.begin(), hpgl.end(), "MC1,240"), hpgl.end());
  EXPECT_NE(std::find(hpgl.begin(), hpgl.end(), "RR16,-16"), hpgl.end());
  EXPECT_EQ(job.Count("*v51A"), 2u);  // entries 0 and 1 both the colour
}

// Stretches: a growing source and a shrinking 1-bpp one are scaled raster
// images of the destination's size; a shrinking or mirrored colour source
// is sampled at the destination's size here (the engine cannot draw on the
// device surface) and printed the same way; a source format the module does
// not know is refused before any output.
TEST_F(ImageTest, StretchRoads) {
  Bitmap grow(BMF_24BPP, 2, 2, 24), mono(BMF_1BPP, 64, 64, 1), shrink(BMF_24BPP, 64, 64, 24);
  RECTL d1{0, 0, 60, 30}, s1{0, 0, 2, 2};
  ASSERT_TRUE(PclStretchBlt(&device_, &grow.so, nullptr, nullptr, bgr_, nullptr, nullptr, &d1, &s1, nullptr,
                            COLORONCOLOR));
  RECTL d2{100, 100, 132, 116}, s2{0, 0, 64, 64};
  ASSERT_TRUE(PclStretchBlt(&device_, &mono.so, nullptr, nullptr, Table({0, 0xFFFFFF}), nullptr, nullptr, &d2, &s2,
                            nullptr, COLORONCOLOR));
  ze::gdi::ClearEngineCalls();
  EXPECT_TRUE(PclStretchBlt(&device_, &shrink.so, nullptr, nullptr, bgr_, nullptr, nullptr, &d2, &s2, nullptr,
                            COLORONCOLOR));
  RECTL mirrored{132, 100, 100, 116};
  EXPECT_TRUE(PclStretchBlt(&device_, &shrink.so, nullptr, nullptr, bgr_, nullptr, nullptr, &mirrored, &s2, nullptr,
                            COLORONCOLOR));
  EXPECT_TRUE(ze::gdi::EngineCalls().empty());
  Bitmap odd(BMF_24BPP, 4, 4, 24);
  odd.so.iBitmapFormat = 0x77;
  RECTL d3{0, 0, 8, 8}, s3{0, 0, 4, 4};
  EXPECT_FALSE(PclStretchBlt(&device_, &odd.so, nullptr, nullptr, nullptr, nullptr, nullptr, &d3, &s3, nullptr,
                             COLORONCOLOR));
  const ParsedJob job = Read();
  ASSERT_EQ(job.rasters.size(), 4u);
  EXPECT_EQ(job.rasters[0].width, 2);
  EXPECT_EQ(job.rasters[0].rows.size(), 2u);
  EXPECT_EQ(job.rasters[1].width, 64);
  EXPECT_EQ(job.rasters[1].rows.size(), 64u);
  // The shrunk and the mirrored colour pictures, sampled at 32 x 16.
  for (size_t k : {2u, 3u}) {
    EXPECT_EQ(job.rasters[k].width, 32);
    EXPECT_EQ(job.rasters[k].rows.size(), 16u);
  }
  // 60 x 30 pixels at 600 dpi; 32 x 16.
  EXPECT_EQ(job.Count("*t36.0V"), 1u);
  EXPECT_EQ(job.Count("*t72.0H"), 1u);
  EXPECT_EQ(job.Count("*t19.2V"), 1u);
  EXPECT_EQ(job.Count("*t38.4H"), 1u);
}

// The raster commands count rows in 16 bits: a piece of more source rows
// is refused before any of its raster data (no wrapped count), one of
// 65535 rows prints whole.
TEST_F(ImageTest, RowCountsNeverWrap) {
  auto stretch = [&](LONG rows) {
    Bitmap tall(BMF_1BPP, 8, rows, 1);
    for (LONG y = 0; y < rows; y += 2) tall.Row(y)[0] = 0xF0;
    RECTL d{0, 0, 16, 6000}, s{0, 0, 8, rows};
    return PclStretchBlt(&device_, &tall.so, nullptr, nullptr, Table({0, 0xFFFFFF}), nullptr, nullptr, &d, &s, nullptr,
                         COLORONCOLOR);
  };
  EXPECT_FALSE(stretch(70000));
  ASSERT_TRUE(stretch(65535));
  const ParsedJob job = Read();
  EXPECT_EQ(job.Count("*r4464T"), 0u);  // 70000 in 16 bits
  ASSERT_EQ(job.rasters.size(), 1u);
  ASSERT_EQ(job.rasters[0].rows.size(), 65535u);
  EXPECT_EQ(static_cast<BYTE>(job.rasters[0].rows[65534][0][0]), 0xF0);
}

// A stretch clipped to a rectangle sends only the source rows and columns
// the clip shows.
TEST_F(ImageTest, ClippedStretchTakesItsPartOfTheSource) {
  Bitmap b(BMF_8BPP, 10, 10, 8);
  for (LONG y = 0; y < 10; ++y)
    for (LONG x = 0; x < 10; ++x) b.Row(y)[x] = static_cast<BYTE>(10 * y + x);
  std::vector<ULONG> grey(256);
  for (ULONG i = 0; i < 256; ++i) grey[i] = i * 0x010101;
  RECTL bounds{0, 0, 500, 500};
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(&bounds, 1);
  clip->rclBounds = {200, 300, 600, 700};
  RECTL dest{0, 0, 1000, 1000}, source{0, 0, 10, 10};
  ASSERT_TRUE(PclStretchBlt(&device_, &b.so, nullptr, clip, Table(grey), nullptr, nullptr, &dest, &source, nullptr,
                            COLORONCOLOR));
  EngDeleteClip(clip);
  const ParsedJob job = Read();
  ASSERT_EQ(job.rasters.size(), 1u);
  const RasterArea& a = job.rasters[0];
  EXPECT_EQ(a.x, 200);
  EXPECT_EQ(a.y, 300);
  ASSERT_EQ(a.width, 4);
  ASSERT_EQ(a.rows.size(), 4u);
  EXPECT_EQ(a.rows[0][0], std::string("\x20\x21\x22\x23", 4));
  EXPECT_EQ(job.Count("*t480.0V"), 1u);  // 400 pixels
}

// With image processing the source goes through the image module over the
// part the blit shows; a second blit of the same source reuses the result
// unless the source may not be cached; a module whose answer describes more
// than the buffer it was given is not trusted (the source prints as it is).
TEST_F(ImageTest, ImageProcessingCachedAndChecked) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  SetDmWord(pdev_, 898, 1);
  SetDmWord(pdev_, 2788, 1);
  auto bind = [&](const char* module) {
    UnloadImageModule(pdev_);
    const std::string folder = ::testing::TempDir() + "/k39images-" + module;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(std::string(bin) + "/" + module + ".so", folder + "/ZRASLSCU.so");
    setenv("ZE_MODULE_PATH", folder.c_str(), 1);
    LoadImageModule(pdev_);
    unsetenv("ZE_MODULE_PATH");
    ASSERT_NE(pdev_->imageProcess, nullptr);
  };
  Bitmap b(BMF_24BPP, 8, 4, 24);
  for (size_t i = 0; i < b.bytes.size(); ++i) b.bytes[i] = static_cast<BYTE>(i);
  b.so.iUniq = 77;
  RECTL bounds{102, 201, 106, 203};  // source columns 2..5, rows 1..2
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(&bounds, 1);
  auto blit = [&] {
    RECTL dest{100, 200, 108, 204};
    POINTL from{0, 0};
    return PclCopyBitsVector(&device_, &b.so, clip, bgr_, &dest, &from);
  };
  auto sourceRow = [&](LONG y) {  // columns 2..5 of row y, red first
    std::string row;
    for (LONG x = 2; x < 6; ++x) {
      const BYTE* px = b.Row(y) + 3 * x;
      row += {static_cast<char>(px[2]), static_cast<char>(px[1]), static_cast<char>(px[0])};
    }
    return row;
  };
  bind("ZRASLSCU");
  ASSERT_TRUE(blit());
  ASSERT_NE(pdev_->imageWork, nullptr);
  EXPECT_EQ(pdev_->imageCache.sizlBitmap.cx, 4);  // the clip's part of the source only
  EXPECT_EQ(pdev_->imageCache.sizlBitmap.cy, 2);
  // A mark in the kept result shows that the next blit prints it again.
  static_cast<BYTE*>(pdev_->imageCache.pvScan0)[0] = 0xEE;
  ASSERT_TRUE(blit());
  b.so.fjBitmap |= BMF_DONTCACHE;
  ASSERT_TRUE(blit());
  bind("ZRasOversize");
  b.so.fjBitmap &= ~BMF_DONTCACHE;
  b.so.iUniq = 78;
  ASSERT_TRUE(blit());
  EXPECT_EQ(pdev_->imageWork, nullptr);
  UnloadImageModule(pdev_);
  EngDeleteClip(clip);
  const ParsedJob job = Read();
  ASSERT_EQ(job.rasters.size(), 4u);
  for (size_t n = 0; n < 4; ++n) {
    ASSERT_EQ(job.rasters[n].rows.size(), 2u) << n;
    EXPECT_EQ(job.rasters[n].rows[1][0], sourceRow(2)) << n;
    std::string first = sourceRow(1);
    if (n == 1) first[2] = static_cast<char>(0xEE);  // the mark: the first byte in memory is blue
    EXPECT_EQ(job.rasters[n].rows[0][0], first) << n;
  }
}

// The reduction keeps its share of pixels and rows evenly: three of four at
// 75 %, one of four at 25 %, every other at 50 %.
TEST(ImageReduction, SharesAndPatterns) {
  struct Case {
    LONG share;
    const char* pattern;
  } cases[] = {{75, "1110111011"}, {50, "1010101010"}, {25, "1000100010"}, {0, "1111111111"}};
  for (const Case& c : cases) {
    std::string got;
    for (LONG i = 0; i < 10; ++i) got += ReductionKeeps(c.share, i) ? '1' : '0';
    EXPECT_EQ(got, c.pattern) << c.share;
  }
  EXPECT_EQ(ReductionShare(1000, 50, 1000, 20000), 50);
  EXPECT_EQ(ReductionShare(1000, 50, 1000, 9000), 0);    // small pieces are sent whole
  EXPECT_EQ(ReductionShare(1000, 100, 1000, 20000), 0);  // 100 % is none
  EXPECT_EQ(ReductionShare(4000, 50, 1000, 20000), 0);   // the piece is already smaller
}

}  // namespace
}  // namespace ze::testing
