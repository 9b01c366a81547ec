/*
 * Checks watermark geometry, the dither brush and the job text against values worked out by hand
 * or by a second method. The geometry tests start from one shared A4 page with a 2000 x 600 text
 * box and change the size, angle, position, frame or offset. The dither test builds its own
 * threshold matrix and compares whole rows of bits.
 */
#include "driver/pcl/ui/watermark_layout.h"

#include <gtest/gtest.h>

#include "driver/pcl/ui/job_info_watermark.h"

namespace {

// 210 x 297 mm at 600 dpi is 4960 x 7016 dots. The 100-dot origin counts as a margin on both
// sides, leaving 4760 x 6816.
WatermarkGeometryInput A4(LONG size, LONG angle, LONG position) {
  WatermarkGeometryInput in{};
  in.size = size, in.angle = angle, in.position = position;
  in.resolution = in.penResolution = 600;
  in.cx = 2000, in.cy = 600;
  in.pw = 4960, in.ph = 7016, in.ox = 100, in.oy = 100;
  return in;
}

TEST(WatermarkGeometry, FontHeightAndEscapement) {
  // Height is the negated size x 600 / 72, truncated: 10 points gives -83. Escapement is in tenths
  // of a degree, with one tenth more at the right angles here: 0 gives 1 and -90 gives -899, but
  // 45 stays 450.
  struct {
    LONG size, angle, height, escapement;
  } cases[] = {{72, 0, -600, 1}, {72, 45, -600, 450}, {72, -90, -600, -899}, {36, 180, -300, 1801},
               {10, 30, -83, 300}};
  for (const auto& c : cases) {
    WatermarkGeometry g = ComputeWatermarkGeometry(A4(c.size, c.angle, 3));
    EXPECT_EQ(g.fontHeight, c.height) << c.size << " " << c.angle;
    EXPECT_EQ(g.escapement, c.escapement) << c.size << " " << c.angle;
  }
}

TEST(WatermarkGeometry, SineTableAndBox) {
  EXPECT_EQ(SineTable(0), 0);
  EXPECT_EQ(SineTable(30), 5000);
  EXPECT_EQ(SineTable(45), 7071);
  EXPECT_EQ(SineTable(90), 10000);
  WatermarkGeometry g = ComputeWatermarkGeometry(A4(72, 0, 3));
  EXPECT_EQ(g.boxWidth, 2000);
  EXPECT_EQ(g.boxHeight, 600);
  // Centred on the printable area: the text's bottom-left.
  EXPECT_EQ(g.start.x, (4960 - 200) / 2 - 1000);
  // The box's top is 3408 - 300 = 3108; adding its full height of 600 moves down to the bottom
  // edge, 3708.
  EXPECT_EQ(g.start.y, (7016 - 200) / 2 - 300 + 600);
}

TEST(WatermarkGeometry, OffsetsOffThePaperSkipTheMark) {
  WatermarkGeometryInput in = A4(72, 0, 0);
  in.xOffset = -in.pw * 72 / 600;  // minus the page width, in points
  EXPECT_TRUE(ComputeWatermarkGeometry(in).skipped);
  // Ten points is about 83 dots, so most of the 2000-dot mark stays on the page.
  in.xOffset = -10;
  EXPECT_FALSE(ComputeWatermarkGeometry(in).skipped);
  in = A4(72, 0, 6);
  in.yOffset = 7016 * 72 / 600;
  EXPECT_TRUE(ComputeWatermarkGeometry(in).skipped);
}

TEST(WatermarkGeometry, FramesAndTiles) {
  WatermarkGeometryInput in = A4(72, 0, 3);
  in.frame = 1;
  WatermarkGeometry g = ComputeWatermarkGeometry(in);
  EXPECT_EQ(g.placementWidth, 2088);  // the diagonal of 2000 x 600
  EXPECT_EQ(g.penWidth, 600 * 18 / 300);
  in.frame = 2;
  g = ComputeWatermarkGeometry(in);
  // The frame's height is 600 x 1.2 = 720, and the width swaps two 600s for two 720s, giving 2240.
  EXPECT_EQ(g.placementWidth, 2000 + 2 * 720 - 2 * 600);
  EXPECT_EQ(g.placementHeight, 720);
  // Tiled: marks cover the page and every one meets it.
  in = A4(72, 0, 7);
  g = ComputeWatermarkGeometry(in);
  // An empty lattice would let the loop below pass without checking a mark.
  ASSERT_FALSE(g.lattice.empty());
  for (const auto& p : g.lattice) {
    EXPECT_LT(p.x, in.pw);
    EXPECT_GT(p.x + g.advance.x, 0);
  }
  // Whole marks that fit without overlap: 11 down by 2 across, so at least 22.
  EXPECT_GE(g.lattice.size(), static_cast<size_t>((7016 / 600) * (4960 / 2000)));
}

// The 8 x 8 ordered dither, computed independently: the recursive matrix
// M(2n) = [[4M, 4M+2], [4M+3, 4M+1]].
TEST(JobInfoWatermarkPattern, BayerLevels) {
  int m[8][8] = {{0}};
  for (int n = 1; n < 8; n *= 2)
    for (int y = n - 1; y >= 0; --y)
      for (int x = n - 1; x >= 0; --x) {
        int v = m[y][x] * 4;
        m[y][x] = v, m[y][x + n] = v + 2, m[y + n][x] = v + 3, m[y + n][x + n] = v + 1;
      }
  // Level 0 sets every bit of a row, 0xFF, while 64 and -1 lie outside 0 to 63 and expect zero
  // rows.
  for (int level : {0, 1, 32, 50, 63, 64, -1}) {
    WORD pattern[8];
    BuildDitherBrushPattern(level, pattern);
    for (int y = 0; y < 8; ++y) {
      WORD want = 0;
      for (int x = 0; x < 8; ++x)
        if (level >= 0 && level <= 63 && m[y][x] >= level) want |= static_cast<WORD>(0x80 >> x);
      EXPECT_EQ(pattern[y], want) << level << " row " << y;
    }
  }
  WORD half[8];
  BuildDitherBrushPattern(50 * 64 / 100, half);  // density 50: a checkerboard
  // Level 32 against the matrix's first row 0 32 8 40 2 34 10 42 sets every second bit, 0x55. A
  // set bit is a white dot.
  EXPECT_EQ(half[0], 0x55);
  EXPECT_EQ(half[1], 0xAA);
  WORD full[8];
  BuildDitherBrushPattern(100 * 64 / 100, full);  // density 100: all black
  EXPECT_EQ(full[0], 0);
}

TEST(JobInfoWatermarkText, Parts) {
  JOB_INFO_1W job{};
  job.pUserName = const_cast<LPWSTR>(u"ann");
  job.pDocument = const_cast<LPWSTR>(u"memo");
  // The third value is the day of the week, so the day of the month is the 4.
  job.Submitted = {2026, 3, 0, 4, 5, 6, 7, 0};
  WCHAR out[64];
  FormatJobInfoText(job, out, 3);
  EXPECT_EQ(std::u16string(out), u"ann memo");
  // The expected hour equals the submitted one, so the zone is fixed here instead of taken from
  // the machine.
  setenv("TZ", "UTC", 1);
  FormatJobInfoText(job, out, 0xC);
  EXPECT_EQ(std::u16string(out), u"2026/03/04 05:06:07");
}

}  // namespace
