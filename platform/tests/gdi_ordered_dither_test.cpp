// The ordered-dither matrix the gray and Strata dither tables and the job
// information watermark are made from.

#include "platform/gdi/ordered_dither.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OrderedDither, FourByFourIsTheClassicMatrix) {
  const int expected[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ze::BayerRank(x, y, 2), expected[y][x]) << x << "," << y;
}

// Every size ranks each cell once, and each level's first quarter of ranks
// falls one to a 2 x 2 block (the dots spread before they cluster).
TEST(OrderedDither, RanksArePermutationsThatSpread) {
  for (int bits = 1; bits <= 5; ++bits) {
    const int n = 1 << bits;
    std::vector<int> seen(n * n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) ++seen[ze::BayerRank(x, y, bits)];
    for (int r = 0; r < n * n; ++r) EXPECT_EQ(seen[r], 1) << bits << ": " << r;
    std::vector<int> blocks((n / 2) * (n / 2));
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        if (ze::BayerRank(x, y, bits) < n * n / 4) ++blocks[(y / 2) * (n / 2) + x / 2];
    for (int b : blocks) EXPECT_EQ(b, 1) << bits;
  }
}

TEST(OrderedDither, ThresholdsSpanTheByte) {
  EXPECT_EQ(ze::RankThreshold(0, 1024), 0);
  EXPECT_EQ(ze::RankThreshold(1023, 1024), 255);
  EXPECT_EQ(ze::RankThreshold(512, 1024), 127);
  EXPECT_EQ(ze::RankThreshold(63, 64), 255);
}

}  // namespace
