// The N-up frame patterns: where each style inks along its line, in both
// families' units.

#include "driver/common/gdi/frame_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FramePattern, StylesInkTheirDashesAndDotsAtTheResolution) {
  struct Case {
    const char* what;
    int64_t style, resolution;
    FramePeriods periods;
    bool inBytes;
    std::vector<int64_t> inked, blank;
  };
  // 600 dpi: gap 64, dash 104, dot 32 pixels (60, 100 and 28 to the
  // nearest eight); in bytes 8, 13 and 4; doubled 120, 200 and 64.
  const Case cases[] = {
      {"dashes", 2, 600, kFramePeriods, false, {0, 103, 168, 271, -65}, {104, 167, 272, -1}},
      {"dots", 3, 600, kFramePeriods, false, {0, 31, 96}, {32, 95}},
      {"dash dot", 4, 600, kFramePeriods, false, {103, 168, 199, 264}, {104, 167, 200, 263}},
      {"dash dot dot", 5, 600, kFramePeriods, false, {103, 168, 199, 264, 295, 360}, {104, 200, 263, 296, 359}},
      {"solid styles", 1, 600, kFramePeriods, false, {0, 104, 1000, -7}, {}},
      {"an unknown style is solid", 9, 600, kFramePeriods, false, {0, 104, 1000}, {}},
      {"counted in bytes", 2, 600, kFramePeriods, true, {0, 12, 21, 33}, {13, 20, 34}},
      {"counted in bytes, dash dot", 4, 600, kFramePeriods, true, {12, 21, 24, 33}, {13, 20, 25, 32}},
      {"doubled lengths", 3, 600, kDoubledFramePeriods, false, {0, 63, 184}, {64, 183}},
      {"lengths too short for a byte: solid", 5, 10, kFramePeriods, false, {0, 1, 2, 3}, {}},
      {"dots too short to print, gaps not: nothing", 3, 60, kFramePeriods, false, {}, {0, 1, 7, 8}},
  };
  for (const Case& c : cases) {
    const FramePattern p = FramePatternAt(c.style, c.resolution, c.periods, c.inBytes);
    for (int64_t at : c.inked) EXPECT_TRUE(p.Ink(at)) << c.what << " at " << at;
    for (int64_t at : c.blank) EXPECT_FALSE(p.Ink(at)) << c.what << " at " << at;
  }
}

TEST(FramePattern, PiecesFollowEachOtherWithOneGapEach) {
  const FramePattern p = MakeFramePattern(5, 3, 5, 2);  // 5 on, 3 off, 2 on, 3 off, 2 on, 3 off
  std::string line;
  for (int64_t at = 0; at < 2 * p.period; ++at) line += p.Ink(at) ? '#' : '.';
  EXPECT_EQ(line, "#####...##...##...#####...##...##...");
  EXPECT_EQ(MakeFramePattern(2, -4, 2, 0).period, 0);  // no length: solid
}

}  // namespace
