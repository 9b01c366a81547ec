// The threshold-matrix builder at the tone corners its curve passes through,
// and the placement of the turned layouts.

#include "driver/common/gdi/threshold_matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

std::array<BYTE, 256> Ramp(BYTE low, BYTE high) {
  std::array<BYTE, 256> r{};
  for (int i = 0; i < 256; ++i) r[i] = static_cast<BYTE>(low + (high - low) * i / 255);
  return r;
}

// 3 columns x 2 rows.
const BYTE kScreen[6] = {10, 60, 110, 160, 210, 250};

TEST(ThresholdMatrix, ToneCornersReadOneEndOfTheRamp) {
  const auto ramp = Ramp(40, 200);
  struct Case {
    const char* name;
    DWORD a, b;
    std::vector<BYTE> want;
  } cases[] = {
      // D is 0 at every level: each level reads ramp[0] = 40, so only cells
      // at or below 40 are reached, all by level 1.
      {"(0, 255)", 0, 255, {1, 255, 255, 255, 255, 255}},
      // D is 65025 everywhere: ramp[255] = 200.
      {"(255, 0)", 255, 0, {1, 1, 1, 1, 255, 255}},
      // (a, 255): levels below 255 - a read ramp[0], the rest ramp[255].
      {"(200, 255)", 200, 255, {1, 55, 55, 55, 255, 255}},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> out(6, 0xEE);
    ASSERT_TRUE(BuildThresholdMatrix(c.a, c.b, ramp.data(), {3, 2}, kScreen, {3, 2}, out.data(), FALSE, 0)) << c.name;
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST(ThresholdMatrix, LevelsRiseWithTheThresholds) {
  const auto ramp = Ramp(0, 255);
  std::vector<BYTE> out(6);
  ASSERT_TRUE(BuildThresholdMatrix(128, 128, ramp.data(), {3, 2}, kScreen, {3, 2}, out.data(), FALSE, 0));
  for (int i = 1; i < 6; ++i) EXPECT_LE(out[i - 1], out[i]);
  std::vector<BYTE> inverted(6);
  ASSERT_TRUE(BuildThresholdMatrix(128, 128, ramp.data(), {3, 2}, kScreen, {3, 2}, inverted.data(), TRUE, 0));
  EXPECT_NE(out, inverted);
}

TEST(ThresholdMatrix, TurnedLayouts) {
  const auto ramp = Ramp(0, 255);
  std::vector<BYTE> plain(6), one(6, 0), two(6, 0);
  ASSERT_TRUE(BuildThresholdMatrix(100, 100, ramp.data(), {3, 2}, kScreen, {3, 2}, plain.data(), FALSE, 0));
  // Turned: 2 columns x 3 rows.
  ASSERT_TRUE(BuildThresholdMatrix(100, 100, ramp.data(), {3, 2}, kScreen, {2, 3}, one.data(), FALSE, 1));
  ASSERT_TRUE(BuildThresholdMatrix(100, 100, ramp.data(), {3, 2}, kScreen, {2, 3}, two.data(), FALSE, 2));
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(one[k * 2 + (1 - i)], plain[i * 3 + k]);
      EXPECT_EQ(two[(2 - k) * 2 + (1 - i)], plain[i * 3 + k]);
    }
}

TEST(ThresholdMatrix, RefusesWithoutWriting) {
  const auto ramp = Ramp(0, 255);
  std::vector<BYTE> out(6, 7);
  EXPECT_FALSE(BuildThresholdMatrix(0, 256, ramp.data(), {3, 2}, kScreen, {3, 2}, out.data(), FALSE, 0));
  EXPECT_FALSE(BuildThresholdMatrix(0, 0, nullptr, {3, 2}, kScreen, {3, 2}, out.data(), FALSE, 0));
  EXPECT_FALSE(BuildThresholdMatrix(0, 0, ramp.data(), {3, 2}, kScreen, {2, 2}, out.data(), FALSE, 0));
  EXPECT_FALSE(BuildThresholdMatrix(0, 0, ramp.data(), {3, 2}, kScreen, {3, 2}, out.data(), FALSE, 1));
  EXPECT_EQ(out, std::vector<BYTE>(6, 7));
}

}  // namespace
