// Frame lines of n-up cells on a hand-made device: where each line style
// puts ink in the one-bit, 600 x 1200 and two-bit stream layouts.

#include <gtest/gtest.h>

#include <vector>

#include "driver/strata/gdi/nup_frames.h"

namespace {

struct Sheet {
  StrataPdev p{};
  std::vector<BYTE> k;
  explicit Sheet(WORD flags, LONG style, LONG linesPerRow) {
    p.resolution = 600;
    p.resolutionFlags = flags;
    p.pageWidth = 400, p.pageHeight = 300;
    p.gutterOffsetX = 4, p.gutterOffsetY = 2;
    p.bytesPerLine = 104;
    DmSet32(p.devmode, dmo::layoutMode, 0);
    DmSet32(p.devmode, dmo::nupColumns, 2);
    DmSet32(p.devmode, dmo::nupRows, 2);
    DmSet16(p.devmode, dmo::pageFrames, 1);
    DmSet32(p.devmode, dmo::borderStyle, style);
    k.assign(static_cast<size_t>(p.bytesPerLine) * (700 * linesPerRow), 0);
    p.pagePlaneBytes = static_cast<DWORD>(k.size());
  }
  bool Ink(LONG x, LONG y) const { return (k[static_cast<size_t>(y) * p.bytesPerLine + x / 8] >> (7 - x % 8)) & 1; }
  BYTE At(LONG byte, LONG y) const { return k[static_cast<size_t>(y) * p.bytesPerLine + byte]; }
};

TEST(NupFrames, OneBitDashesAndSolidLines) {
  // Dashed at 600 dpi: 104 lines of ink, 64 of gap down; 13 bytes and 8 across.
  Sheet s(0, 2, 1);
  DrawNupFrames(&s.p, s.k.data(), 0);
  for (const LONG x : {4L, 403L, 803L}) {
    EXPECT_TRUE(s.Ink(x, 2) && s.Ink(x, 2 + 103) && s.Ink(x, 2 + 168)) << x;
    EXPECT_FALSE(s.Ink(x, 2 + 104) || s.Ink(x, 2 + 167)) << x;
  }
  EXPECT_FALSE(s.Ink(4, 1) || s.Ink(4, 602));  // nothing past the grid
  EXPECT_EQ(s.At(0, 2), 0x0F);                 // the left end masked to the grid
  EXPECT_EQ(s.At(12, 2), 0xFF);
  EXPECT_EQ(s.At(13, 2), 0x00);
  EXPECT_EQ(s.At(21, 2), 0xFF);
  EXPECT_EQ(s.At(100, 2), 0x10);  // in a gap: only the right vertical line's pixel
  EXPECT_TRUE(s.Ink(10, 301) && s.Ink(10, 601) && !s.Ink(10, 300) && !s.Ink(10, 302));

  // A phase shifts the vertical pattern, not the horizontal one.
  Sheet shifted(0, 2, 1);
  DrawNupFrames(&shifted.p, shifted.k.data(), 104);
  EXPECT_FALSE(shifted.Ink(4, 3));
  EXPECT_TRUE(shifted.Ink(4, 2 + 64));
  EXPECT_EQ(shifted.At(12, 2), 0xFF);

  for (const LONG style : {0L, 1L, 7L}) {
    Sheet solid(0, style, 1);
    DrawNupFrames(&solid.p, solid.k.data(), 0);
    LONG down = 0, across = 0;
    for (LONG y = 0; y < 700; ++y) down += solid.Ink(403, y);
    for (LONG x = 0; x < 832; ++x) across += solid.Ink(x, 301);
    EXPECT_EQ(down, 600) << style;
    EXPECT_EQ(across, 800) << style;
  }
}

TEST(NupFrames, DoubledAndTwoBitLayouts) {
  // 600 x 1200: distances and thickness doubled, the vertical pattern in
  // doubled units (200 on, 120 off).
  Sheet fine(0x1, 2, 2);
  DrawNupFrames(&fine.p, fine.k.data(), 0);
  EXPECT_TRUE(fine.Ink(10, 4) && fine.Ink(10, 5) && !fine.Ink(10, 6) && !fine.Ink(10, 3));
  EXPECT_TRUE(fine.Ink(10, 602) && fine.Ink(10, 603) && !fine.Ink(10, 604) && !fine.Ink(10, 601));
  EXPECT_TRUE(fine.Ink(4, 4 + 199) && !fine.Ink(4, 4 + 200) && fine.Ink(4, 4 + 320));
  EXPECT_FALSE(fine.Ink(4, 4 + 1200));

  // Two-bit stream: four lines a pixel row; ink only on a row's bit lines.
  Sheet two(0x2, 1, 4);
  DrawNupFrames(&two.p, two.k.data(), 0);
  EXPECT_TRUE(two.Ink(10, 8) && two.Ink(10, 9) && !two.Ink(10, 10) && !two.Ink(10, 11));
  EXPECT_TRUE(two.Ink(10, 8 + 299 * 4) && two.Ink(10, 9 + 299 * 4) && !two.Ink(10, 10 + 299 * 4));
  LONG down = 0, stray = 0;
  for (LONG y = 0; y < 2800; ++y) {
    down += two.Ink(403, y);
    stray += two.Ink(403, y) && y % 4 >= 2;
  }
  EXPECT_EQ(down, 1200);
  EXPECT_EQ(stray, 0);
}

TEST(NupFrames, OnlyPlainSheetsOfSeveralCells) {
  struct Case {
    LONG layout, columns, rows, frames;
    bool framed;
  } cases[] = {{0, 2, 2, 1, true}, {0, 2, 1, 1, true}, {0, 1, 1, 1, false}, {1, 2, 1, 1, false},
               {2, 2, 2, 1, false}, {0, 2, 2, 0, false}};
  for (const Case& c : cases) {
    StrataPdev p{};
    DmSet32(p.devmode, dmo::layoutMode, c.layout);
    DmSet32(p.devmode, dmo::nupColumns, c.columns);
    DmSet32(p.devmode, dmo::nupRows, c.rows);
    DmSet16(p.devmode, dmo::pageFrames, c.frames);
    EXPECT_EQ(StrataSheetFramed(&p), c.framed) << c.layout << " " << c.columns << "x" << c.rows;
  }
}

}  // namespace
