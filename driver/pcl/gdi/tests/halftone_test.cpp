// The halftone screen of an instance, the engine's dither patterns and the
// binding of the colour module.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "driver/pcl/gdi/halftone.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"

namespace ze::testing {
namespace {

class HalftoneTest : public PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    screen_.width.set(4);
    screen_.height.set(2);
    for (int i = 0; i < 256; ++i) screen_.ramp[i] = static_cast<BYTE>(i);
    const BYTE m[8] = {16, 48, 80, 112, 144, 176, 208, 240};
    std::memcpy(screen_.matrix, m, 8);
    pdev_->screen = &screen_;
    pdev_->raster = true;
    pdev_->resolution = 600;
    SetDmWord(pdev_, 422, 128);
    SetDmWord(pdev_, 432, 128);
  }
  void TearDown() override {
    UnloadDitherModule(pdev_);
    if (pdev_->matrix) GlobalFree(pdev_->matrix);
    PdevTest::TearDown();
  }
  GrayTable screen_{};
};

TEST_F(HalftoneTest, ScreenFromToneValues) {
  ASSERT_TRUE(SetupHalftoneScreen(pdev_));
  EXPECT_EQ(pdev_->matrixWidth, 4u);
  EXPECT_EQ(pdev_->matrixHeight, 2u);
  for (int i = 1; i < 8; ++i) EXPECT_LE(pdev_->matrix[i - 1], pdev_->matrix[i]);

  // Tone x 300: no curve, the matrix stays zero-filled.
  SetDmWord(pdev_, 422, 300);
  ASSERT_TRUE(SetupHalftoneScreen(pdev_));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(pdev_->matrix[i], 0);

  // Bit 1 of byte 430 forces tone x 0 and tone y 255.
  DmBytes(pdev_)[430] = 0x2;
  ASSERT_TRUE(SetupHalftoneScreen(pdev_));
  EXPECT_EQ(DmWord(pdev_, 422), 0);
  EXPECT_EQ(DmWord(pdev_, 432), 255);

  // 1200 dpi, class 1: each threshold twice across; a rotated page turns it.
  DmBytes(pdev_)[430] = 0;
  SetDmWord(pdev_, 422, 128);
  pdev_->resolution = 1200;
  pdev_->resolutionClass = 1;
  ASSERT_TRUE(SetupHalftoneScreen(pdev_));
  EXPECT_EQ(pdev_->matrixWidth, 8u);
  EXPECT_EQ(pdev_->matrix[0], pdev_->matrix[1]);
  pdev_->rotated = true;
  ASSERT_TRUE(SetupHalftoneScreen(pdev_));
  EXPECT_EQ(pdev_->matrixWidth, 2u);
  EXPECT_EQ(pdev_->matrixHeight, 8u);
}

// A gray table whose sides are 0 or whose cells would run past its 256
// matrix bytes is refused, never read.
TEST_F(HalftoneTest, BadScreensAreRefused) {
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {20, 20}, {257, 1}}) {
    screen_.width.set(static_cast<WORD>(w));
    screen_.height.set(static_cast<WORD>(h));
    EXPECT_FALSE(SetupHalftoneScreen(pdev_)) << w << "x" << h;
  }
  pdev_->screen = nullptr;
  EXPECT_FALSE(SetupHalftoneScreen(pdev_));
}

TEST_F(HalftoneTest, DitherPatterns) {
  ASSERT_TRUE(SetupHalftoneScreen(pdev_));
  ULONG pattern[64];
  const auto* bytes = reinterpret_cast<const BYTE*>(pattern);
  // Mode 2: 1-bit rows of 4 bytes.
  ASSERT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(pdev_), DM_MONOCHROME, 0xFFFFFF, pattern), DCR_DRIVER);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[4], 0);
  ASSERT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(pdev_), DM_MONOCHROME, 0x000000, pattern), DCR_DRIVER);
  EXPECT_EQ(bytes[0], 0xF0);
  EXPECT_EQ(bytes[4], 0xF0);
  // Other modes: 24-bit cells, rows of (24 x 4 + 31) / 32 x 4 = 12 bytes.
  ASSERT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(pdev_), 0, 0xFFFFFF, pattern), DCR_DRIVER);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], 0xFF);
  ASSERT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(pdev_), 0, 0x000000, pattern), DCR_DRIVER);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], 0);
  // A middle gray is dark only in the cells of the higher levels (the
  // second row of this screen).
  ASSERT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(pdev_), DM_MONOCHROME, 0x808080, pattern), DCR_DRIVER);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[4], 0xF0);
  // Vector instances and bad signatures leave it to the engine.
  pdev_->raster = false;
  EXPECT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(pdev_), 0, 0, pattern), DCR_SOLID);
  pdev_->raster = true;
  pdev_->signature2 = 0;
  EXPECT_EQ(DrvDitherColor(reinterpret_cast<DHPDEV>(pdev_), 0, 0, pattern), DCR_SOLID);
  pdev_->signature2 = kPdevSignature;
}

TEST_F(HalftoneTest, ColourModule) {
  pdev_->sheetWidth = 16;
  ASSERT_TRUE(LoadDitherModule(pdev_));
  EXPECT_EQ(pdev_->colourParams[11], 16);
  // White gives no ink, black every bit; 16 pixels: 2 bytes a plane.
  BYTE row[48], c[2], m[2], y[2];
  BYTE* planes[3] = {c, m, y};
  std::memset(row, 0xFF, sizeof row);
  ASSERT_TRUE(pdev_->makeDDBitmap(pdev_->ditherWork, row, 16, planes));
  EXPECT_EQ(c[0] | c[1] | m[0] | m[1] | y[0] | y[1], 0);
  std::memset(row, 0, sizeof row);
  ASSERT_TRUE(pdev_->makeDDBitmap(pdev_->ditherWork, row, 16, planes));
  EXPECT_EQ(c[0] & c[1] & m[0] & m[1] & y[0] & y[1], 0xFF);
  // Pure red: no cyan ink needed... red has full magenta and yellow.
  for (int x = 0; x < 16; ++x) row[3 * x] = 0, row[3 * x + 1] = 0, row[3 * x + 2] = 0xFF;
  ASSERT_TRUE(pdev_->makeDDBitmap(pdev_->ditherWork, row, 16, planes));
  EXPECT_EQ(c[0] | c[1], 0);
  EXPECT_EQ(m[0] & y[1], 0xFF);
  UnloadDitherModule(pdev_);

  // A colour module without ExtractBlackPlane is refused.
  const std::string folder = root_ + "/nopcolor";
  std::filesystem::create_directories(folder);
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  std::filesystem::create_symlink(std::string(bin) + "/ZePColorNoBlack.so", folder + "/ZEPCOLOR.so");
  const char* saved = std::getenv("ZE_MODULE_PATH");
  const std::string keep = saved ? saved : "";
  setenv("ZE_MODULE_PATH", folder.c_str(), 1);
  EXPECT_FALSE(LoadDitherModule(pdev_));
  EXPECT_EQ(pdev_->colourModule, nullptr);
  if (saved) setenv("ZE_MODULE_PATH", keep.c_str(), 1);
  else unsetenv("ZE_MODULE_PATH");
}

}  // namespace
}  // namespace ze::testing
