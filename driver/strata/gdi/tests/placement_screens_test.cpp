/*
 * Checks page placement, halftone screens, paper lookup and duplex side order of a printer driver
 * by calling its functions on a bare device record. A small fixture supplies that record, zeroed
 * except for the fields the code needs, and releases the screen memory hung on it. A typical test
 * fills in DEVMODE words and record fields, makes one call and reads the result from the record or
 * from output arguments. Results stay in the record between calls, so most cases build a fresh
 * one; the duplex test reuses one on purpose, because each call there continues from the side the
 * last one left. Expected values are worked out by hand or from the source screens, mostly in
 * tables of cases.
 */
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/gdi/threshold_matrix.h"
#include "driver/strata/gdi/pdev.h"
#include "driver/strata/gdi/placement.h"
#include "driver/strata/gdi/screens.h"

namespace {

// A device record as the set-up leaves it, with only what a case sets.
struct Pdev {
  std::unique_ptr<StrataPdev> p{new StrataPdev()};
  // Everything is zeroed first, then given the few values that stand for a plain job: both
  // signatures, orientation 1, duplex 1, a 1 x 1 sheet and 100 percent. A case that leaves these
  // alone gets an unscaled page alone on its sheet.
  Pdev() {
    std::memset(p.get(), 0, sizeof *p);
    p->signature = p->signature2 = kPdevTag;
    p->devmode.pub.dmOrientation.set(1);
    p->devmode.pub.dmDuplex.set(1);
    DmSet32(p->devmode, dmo::nupColumns, 1);
    DmSet32(p->devmode, dmo::nupRows, 1);
    DmSet32(p->devmode, dmo::scalePercent, 100);
  }
  // The body runs before the unique_ptr releases the record, which is needed because both calls
  // still read pointers stored in it.
  ~Pdev() {
    for (ScreenSet& s : p->screenSets) FreeScreenSet(&s);
    FreeThresholdMatrix(p.get());
  }
  StrataPdev* operator->() { return p.get(); }
  StrataPdev* get() { return p.get(); }
  // Duplex needs the value and its DM_DUPLEX field bit. The constructor sets only the value, so a
  // case that skips this call has no valid duplex field; the other field bits are kept.
  void Duplex(SHORT d) {
    p->devmode.pub.dmFields.set(p->devmode.pub.dmFields.get() | DM_DUPLEX);
    p->devmode.pub.dmDuplex.set(d);
  }
};

// An order code may stand in the low or the high 16 bits: 1 and 0x10000 give the same cell. On 3 x
// 2 cells, page 1 goes to (1, 0) under code 1, filling along the row, but to (0, 1) under code 2,
// filling down the column. With two bits set, 3 acts as 1 and 0x30 as 0x10.
TEST(StrataPlacement, OrdersAndTheirAliases) {
  struct Case {
    DWORD code;
    LONG g, nx, ny, column, row;
  } cases[] = {
      {1, 2, 2, 2, 0, 1},        {4, 2, 2, 2, 1, 1},        {0x10000, 2, 2, 2, 0, 1}, {0x40000, 2, 2, 2, 1, 1},
      {1, 1, 3, 2, 1, 0},        {2, 1, 3, 2, 0, 1},        {4, 1, 3, 2, 1, 0},       {8, 1, 3, 2, 2, 1},
      {0x10, 1, 3, 2, 1, 1},     {0x20, 1, 3, 2, 0, 0},     {0x30, 1, 3, 2, 1, 1},    {0x40, 1, 3, 2, 2, 0},
      {0x20000, 1, 3, 2, 0, 1},  {0x80000, 1, 3, 2, 2, 1},  {0x100000, 1, 3, 2, 1, 1}, {0x200000, 1, 3, 2, 0, 0},
      {0x300000, 1, 3, 2, 1, 1}, {0x400000, 1, 3, 2, 2, 0}, {3, 1, 3, 2, 1, 0},       {0x50000, 4, 3, 2, 1, 1},
  };
  for (const Case& c : cases) {
    // No expected cell is negative, so a call that leaves an output unwritten fails here instead
    // of matching a 0 by chance.
    LONG column = -1, row = -1;
    PlacementCell(c.code, c.g, c.nx, c.ny, &column, &row);
    EXPECT_EQ(column, c.column) << std::hex << c.code;
    EXPECT_EQ(row, c.row) << std::hex << c.code;
  }
}

// Two steps are checked apart: ComputeBindingEdge returns the gutter in pixels and stores the
// edge, then ComputeGutterOffsets turns stored edge, gutter and shift into x and y offsets.
TEST(StrataPlacement, BindingEdgeAndGutterOffsets) {
  struct Edge {
    LONG side;
    bool rotate180, duplex, swap;
    LONG edge;
  } edges[] = {{1, false, false, false, 1}, {1, true, false, false, 2}, {4, true, false, false, 1},
               {1, true, true, true, 4},    {2, true, true, true, 1},   {1, false, true, true, 3},
               {4, false, true, true, 2},   {1, false, true, false, 1}, {5, false, false, false, 0}};
  // The table fits two moves in order: a half turn steps the edge on by one (1 to 2, 4 to 1), then
  // duplex with the swap byte takes the opposite edge (1 to 3, 4 to 2). Both together send 1 to 2
  // to 4, and 2 to 3 to 1. Side 5 is no edge and gives 0.
  for (const Edge& e : edges) {
    Pdev p;
    p->resolution = 600;
    // The low bits carry the side and 0x10 switches the gutter on; the block after this loop drops
    // 0x10 and gets 0 pixels from the same width.
    DmSet16(p->devmode, dmo::bindingFlags, e.side | 0x10);
    DmSet16(p->devmode, dmo::gutterWidth, 100);
    // dmo::bindingByte is a byte offset, so the swap flag is written through a byte pointer and
    // leaves its neighbours untouched.
    reinterpret_cast<BYTE*>(&p->devmode)[dmo::bindingByte] = e.swap ? 1 : 0;
    p->rotate180 = e.rotate180;
    if (e.duplex) p.Duplex(2);
    // The width is in tenths of a millimetre: 100 is 10 mm, and 10 / 25.4 * 600 = 236.2, cut to
    // 236.
    EXPECT_EQ(ComputeBindingEdge(p.get()), 236) << e.side;  // 10 mm at 600 dpi
    EXPECT_EQ(p->bindingEdge, e.edge) << e.side << e.rotate180 << e.duplex << e.swap;
  }
  {
    Pdev p;
    p->resolution = 600;
    DmSet16(p->devmode, dmo::bindingFlags, 1);  // no gutter
    DmSet16(p->devmode, dmo::gutterWidth, 100);
    EXPECT_EQ(ComputeBindingEdge(p.get()), 0);
    DmSet16(p->devmode, dmo::bindingFlags, 0x11);
    DmSet32(p->devmode, dmo::layoutMode, 1);
    EXPECT_EQ(ComputeBindingEdge(p.get()), 472);  // doubled for a booklet
  }
  // Two different non-zero values show which of gutter and shift reached which axis, which equal
  // numbers would hide.
  const LONG G = 50, S = 7;
  struct Offsets {
    LONG edge;
    bool duplex;
    LONG sheet, x, y;
  } offsets[] = {{1, false, 1, G, S}, {1, true, 2, G, S}, {2, false, 2, S, G}, {2, true, 1, S, G},
                 {2, true, 2, S, 0},  {3, true, 2, 0, S}, {4, false, 2, S, 0}, {4, true, 1, S, 0},
                 {4, true, 2, S, G},  {0, true, 1, 0, 0}};
  // Sheet 2 counts as a back side only with duplex on: edge 2 keeps its gutter on sheet 2 in a
  // simplex job and loses it in a duplex one. Edge 4 is the reverse, with the gutter in y only on
  // the duplex back.
  for (const Offsets& o : offsets) {
    Pdev p;
    p->gutterPixels = G;
    p->gutterShift = S;
    p->bindingEdge = o.edge;
    if (o.duplex) p.Duplex(2);
    EXPECT_TRUE(ComputeGutterOffsets(p.get(), o.sheet));
    EXPECT_EQ(p->gutterOffsetX, o.x) << o.edge << o.duplex << o.sheet;
    EXPECT_EQ(p->gutterOffsetY, o.y) << o.edge << o.duplex << o.sheet;
  }
}

TEST(StrataPlacement, FourUpPlacesPagesByOrder) {
  for (DWORD order : {1u, 4u}) {
    Pdev p;
    DmSet32(p->devmode, dmo::nupColumns, 2);
    DmSet32(p->devmode, dmo::nupRows, 2);
    // The high word holds a different order from the low one. Order 2 would put page 2 of a 2 x 2
    // sheet at (1, 0), so the expected y of 1500 shows that the low word is used in mode 1.
    DmSet32(p->devmode, dmo::nupOrder, static_cast<LONG>(order | 0x20000));
    p->nupMode = 1;
    // The spans cover the whole sheet, so two columns and two rows make cells of 1000 x 1500. Page
    // index 2 lands in row 1, in column 0 under order 1 and in column 1 under order 4.
    p->cellSpanX = 2000;
    p->cellSpanY = 3000;
    p->logicalPageIndex = 2;
    PlaceLogicalPage(p.get());
    EXPECT_EQ(p->cellOriginX, order == 1 ? 0 : 1000) << order;
    EXPECT_EQ(p->cellOriginY, 1500) << order;
  }
  // A page shrunk to 50 % with the enlarge word is centred in its cell.
  Pdev p;
  p->cellSpanX = 4000;
  p->cellSpanY = 6000;
  DmSet32(p->devmode, dmo::scalePercent, 50);
  DmSet16(p->devmode, dmo::enlargeSurface, 1);
  // Half of 4000 x 6000 is 2000 x 3000; the margin left over is split evenly, (4000 - 2000) / 2 =
  // 1000 and (6000 - 3000) / 2 = 1500.
  PlaceLogicalPage(p.get());
  EXPECT_EQ(p->bandOriginOffsetX, 1000);
  EXPECT_EQ(p->bandOriginOffsetY, 1500);
}

TEST(StrataPlacement, SurfaceRectanglesIntoThePlanes) {
  struct Case {
    bool across, turned;
    WORD flags;
    SHORT dpi;
    RECTL out;
  } cases[] = {
      {false, false, 0, 600, {15, 26, 35, 66}},  {false, true, 0, 600, {75, 146, 95, 186}},
      {true, false, 0, 600, {25, 76, 65, 96}},   {true, true, 0, 600, {145, 16, 185, 36}},
      {false, false, 1, 600, {15, 52, 35, 132}}, {false, false, 0x10, 300, {30, 52, 70, 132}},
  };
  // A turned page mirrors both axes in 100 x 200: left is 100 - 30 + 5 = 75. Banding across swaps
  // the axes and mirrors x: left is 20 + 5 = 25, top is 100 - 30 + 6 = 76. The fine modes double
  // after the cell origin is added: top is (20 + 6) * 2 = 52.
  for (const Case& c : cases) {
    Pdev p;
    p->pageWidth = 100;
    p->pageHeight = 200;
    p->bandsAcross = c.across;
    p->resolution = c.dpi;
    p->resolutionFlags = c.flags;
    p->cellOriginX = 5;
    p->cellOriginY = 6;
    if (c.turned) DmSet16(p->devmode, dmo::rotationFlags, 3);
    RECTL r{10, 20, 30, 60};
    PageRectToPlaneRect(p.get(), &r);
    EXPECT_EQ(r.left, c.out.left) << c.across << c.turned << c.flags;
    EXPECT_EQ(r.top, c.out.top) << c.across << c.turned << c.flags;
    EXPECT_EQ(r.right, c.out.right) << c.across << c.turned << c.flags;
    EXPECT_EQ(r.bottom, c.out.bottom) << c.across << c.turned << c.flags;
  }
}

// The source is cut in proportion to the destination. With 50 of 100 columns off the right edge, a
// 10-wide source keeps 5; with 20 of 100 off the left edge, a 100-wide source starts at 20. FALSE
// means that nothing is left to draw.
TEST(StrataPlacement, StretchRectanglesClippedToTheSurface) {
  Pdev p;
  const SIZEL size{100, 100};
  RECTL dst{50, 0, 150, 100}, src{0, 0, 10, 10};
  EXPECT_TRUE(ClipStretchRects(p.get(), size, &dst, &src));
  EXPECT_EQ(dst.right, 100);
  EXPECT_EQ(src.right, 5);
  // Both rectangles are rewritten by the call, so they are set again before the next case.
  dst = {-20, 0, 80, 10};
  src = {0, 0, 100, 10};
  EXPECT_TRUE(ClipStretchRects(p.get(), size, &dst, &src));
  EXPECT_EQ(dst.left, 0);
  EXPECT_EQ(src.left, 20);
  dst = {100, 0, 120, 10};
  EXPECT_FALSE(ClipStretchRects(p.get(), size, &dst, &src));  // wholly right of the surface
  dst = {0, -30, 10, -1};
  EXPECT_FALSE(ClipStretchRects(p.get(), size, &dst, &src));
  EXPECT_TRUE(ClipStretchRects(p.get(), size, nullptr, &src));
}

TEST(StrataScreens, TheBuiltInSetsByResolutionAndMode) {
  struct Case {
    SHORT dpi;
    WORD flags;
    DWORD c, y, kw, kh, mono, classes;
    LONG colourRepeatK, monoRepeatK;
  } cases[] = {
      {300, 0, 52, 16, 40, 40, 16, 0, 1, 1},      {600, 2, 52, 16, 20, 20, 12, 128, 2, 2},
      {600, 1, 116, 16, 16, 20, 32, 0, 5, 1},     {600, 0, 52, 16, 40, 40, 16, 0, 1, 1},
      {300, 0x10, 52, 16, 40, 40, 16, 0, 1, 1},   {1200, 0, 52, 16, 40, 40, 16, 0, 1, 1},
  };
  // This record stays alive through the loop, so the two 300-dpi sets taken from it can be
  // compared with the set chosen for each case.
  Pdev reference;
  reference->resolution = 300;
  const ScreenSet* at300 = SelectColorScreens(reference.get());
  const ScreenSet* mono300 = SelectMonoScreens(reference.get());
  for (const Case& c : cases) {
    Pdev p;
    p->resolution = c.dpi;
    p->resolutionFlags = c.flags;
    const ScreenSet* colour = SelectColorScreens(p.get());
    const ScreenSet* mono = SelectMonoScreens(p.get());
    EXPECT_EQ(colour->sense, 1u);
    EXPECT_EQ(colour->planes[0].width, c.c) << c.dpi << " " << c.flags;
    EXPECT_EQ(colour->planes[1].width, c.c);
    EXPECT_EQ(colour->planes[2].width, c.y);
    EXPECT_EQ(colour->planes[3].width, c.kw);
    EXPECT_EQ(colour->planes[3].height, c.kh);
    EXPECT_EQ(colour->planes[0].classCount, c.classes);
    EXPECT_EQ(mono->planes[3].width, c.mono);
    EXPECT_EQ(mono->planes[0].width, 0u);
    EXPECT_EQ(p->colorScreenRepeats[3], c.colourRepeatK);
    EXPECT_EQ(p->monoScreenRepeats[3], c.monoRepeatK);
    EXPECT_EQ(p->colorScreenRepeats[0], 2);
    // Only a set that differs from the 300-dpi one but has its cell size can be compared byte for
    // byte; other sizes would make the lengths wrong.
    const bool other = colour != at300 && c.classes == 0 && c.c == 52;
    if (other) {
      // The default row keeps the 300-dpi M and mono cells; C differs.
      EXPECT_EQ(std::memcmp(colour->planes[1].cells, at300->planes[1].cells, 52 * 52), 0);
      EXPECT_NE(std::memcmp(colour->planes[0].cells, at300->planes[0].cells, 52 * 52), 0);
      EXPECT_EQ(std::memcmp(mono->planes[3].cells, mono300->planes[3].cells, 256), 0);
    }
    for (int plane = 0; plane < 4; ++plane) {
      const ScreenPlane& s = colour->planes[plane];
      for (DWORD i = 0; i < s.width * s.height; ++i) {
        // A two-bit set's cell is a class number that indexes a row of the level table, so it must
        // stay below classCount. Other sets hold thresholds, which start at 1.
        if (c.classes) {
          ASSERT_LT(s.cells[i], c.classes);
        } else {
          ASSERT_GE(s.cells[i], 1);
        }
      }
      // A level's row starts at level * classCount. Level 0 must give 0 and level 255 the full
      // two-bit value 3. Sets without classes skip the loop.
      for (DWORD k = 0; c.classes && k < 104; ++k) {
        EXPECT_EQ(s.levelTable[k], 0);
        EXPECT_EQ(s.levelTable[255 * c.classes + k], 3);
      }
    }
  }
}

TEST(StrataScreens, BuildTurnsMapsAndPhases) {
  Pdev p;
  p->resolution = 600;
  p->resolutionFlags = 1;
  const ScreenSet* fine = SelectColorScreens(p.get());
  const ScreenPlane& k = fine->planes[3];  // 16 wide, 20 high
  ScreenSet turned{};
  // Mode 1 is a quarter turn, so a cell 16 wide and 20 high comes out 20 wide and 16 high.
  ASSERT_TRUE(BuildScreenSet(&turned, fine, kNoCurves, 1, 37, 0));
  ASSERT_EQ(turned.planes[3].width, 20u);
  ASSERT_EQ(turned.planes[3].height, 16u);
  for (DWORD y = 0; y < 16; ++y)
    for (DWORD x = 0; x < 20; ++x) {
      // 37 wraps to 5 in a width of 16, and the source column runs backwards from there: y = 0
      // reads column 5, y = 7 reads -2, which becomes 14. The added 16 is needed because % keeps
      // the sign in C++.
      const DWORD c = ((37 % 16 - static_cast<LONG>(y)) % 16 + 16) % 16;
      ASSERT_EQ(turned.planes[3].cells[y * 20 + x], k.cells[x * 16 + c]) << x << "," << y;
    }
  FreeScreenSet(&turned);
  EXPECT_EQ(turned.planes[3].cells, nullptr);
  ScreenSet half{};
  // 48 and 60 are whole multiples of this plane's 16 x 20 cell, so the phase drops out and the
  // half turn alone shows.
  BuildScreenSet(&half, fine, kNoCurves, 2, 16 * 3, 20 * 3);
  EXPECT_EQ(half.planes[3].cells[0], k.cells[19 * 16 + 15]);  // (0, 0) from (W - 1, H - 1)
  FreeScreenSet(&half);

  // Tone mapping: the default, a curve of all 255, a curve of all 0.
  std::vector<BYTE> full(1024, 255), none(1024, 0);
  ScreenSet mapped{};
  BuildScreenSet(&mapped, fine, kDefaultCurves, 0, 0, 0);
  // The default curves lower a threshold by one. Cells of this set start at 1, so the subtraction
  // cannot wrap below 0.
  EXPECT_EQ(mapped.planes[0].cells[5], fine->planes[0].cells[5] - 1);
  FreeScreenSet(&mapped);
  // The curves are four tables of 256 bytes. A constant table flattens the cells to its opposite
  // end: all 255 gives 0, and all 0 gives 255.
  BuildScreenSet(&mapped, fine, full.data(), 0, 0, 0);
  for (DWORD i = 0; i < 116 * 116; ++i) ASSERT_EQ(mapped.planes[0].cells[i], 0);
  FreeScreenSet(&mapped);
  BuildScreenSet(&mapped, fine, none.data(), 0, 0, 0);
  for (DWORD i = 0; i < 116 * 116; ++i) ASSERT_EQ(mapped.planes[0].cells[i], 255);
  FreeScreenSet(&mapped);

  // Phases wrap into the cells, negative origins included; the mono set's
  // planes without a screen stay empty through a build and a phase.
  Pdev q;
  q->resolution = 300;
  ScreenSet colour{};
  BuildScreenSet(&colour, SelectColorScreens(q.get()), kNoCurves, 0, 0, 0);
  // -5 wraps to 11 in 16 columns and to 35 in 40; 45 wraps to 5 in 40 rows. A phase stays below
  // the cell size, so -16 must become 0 and not 16.
  SetScreenPhase(&colour, -5, 45);
  EXPECT_EQ(colour.planes[2].phaseX, 11u);  // 16 wide
  EXPECT_EQ(colour.planes[3].phaseX, 35u);  // 40 wide
  EXPECT_EQ(colour.planes[3].phaseY, 5u);
  SetScreenPhase(&colour, -16, 0);
  EXPECT_EQ(colour.planes[2].phaseX, 0u);
  FreeScreenSet(&colour);
  ScreenSet mono{};
  // Planes 0 to 2 have width 0 here, so taking a remainder by their width would be a division by
  // zero; their phase has to stay 0.
  BuildScreenSet(&mono, SelectMonoScreens(q.get()), kDefaultCurves, 3, 100, 100);
  SetScreenPhase(&mono, 3, 3);
  for (int plane = 0; plane < 3; ++plane) {
    EXPECT_EQ(mono.planes[plane].width, 0u);
    EXPECT_EQ(mono.planes[plane].cells, nullptr);
    EXPECT_EQ(mono.planes[plane].phaseX, 0u);
  }
  FreeScreenSet(&mono);
}

TEST(StrataScreens, TwoBitLevelTablesThroughTheCurves) {
  Pdev p;
  p->resolution = 600;
  p->resolutionFlags = 2;
  const ScreenSet* src = SelectColorScreens(p.get());
  std::vector<BYTE> curves(1024);
  // A falling curve in all four tables: level i must come out as the source's row 255 - i, so
  // level 51 equals source row 204. Only the level table passes through the curves; the cells are
  // copied as they are.
  for (int i = 0; i < 1024; ++i) curves[i] = static_cast<BYTE>(255 - i % 256);
  ScreenSet dst{};
  BuildTwoBitScreenSet(p.get(), src, &dst, curves.data(), 0, 0, 0);
  EXPECT_EQ(p->twoBitScreenClass, 3);
  const DWORD n = src->planes[1].classCount;
  for (DWORD i = 0; i < 256; i += 51)
    EXPECT_EQ(std::memcmp(dst.planes[1].levelTable + i * n, src->planes[1].levelTable + (255 - i) * n, n), 0) << i;
  EXPECT_EQ(std::memcmp(dst.planes[1].cells, src->planes[1].cells, 52 * 52), 0);
  FreeScreenSet(&dst);
}

TEST(StrataScreens, TheMonoThresholdMatrix) {
  struct Case {
    SHORT dpi;
    WORD flags;
    LONG across, width, height;
  } cases[] = {{600, 1, 0, 32, 32}, {600, 0, 0, 16, 16}, {1200, 1, 0, 32, 16}, {1200, 1, 1, 16, 32}};
  for (const Case& c : cases) {
    Pdev p;
    p->resolution = c.dpi;
    p->resolutionFlags = c.flags;
    p->bandsAcross = c.across;
    p->screenTable = c.dpi == 600 && (c.flags & 1) ? ThresholdSource32() : ThresholdSource16();
    DmSet16(p->devmode, dmo::monoBrightness, 128);
    DmSet16(p->devmode, dmo::monoContrast, 128);
    ASSERT_TRUE(PrepareThresholdMatrix(p.get()));
    EXPECT_EQ(p->thresholdWidth, c.width) << c.dpi << c.across;
    EXPECT_EQ(p->thresholdHeight, c.height);
    for (LONG i = 0; i < c.width * c.height; ++i) ASSERT_GE(p->thresholdMatrix[i], 1);
  }
  // Brightness 0 and contrast 255 forced by the DEVMODE: 255 everywhere;
  // a brightness out of range: all zero.
  for (LONG brightness : {LONG{-1}, LONG{300}}) {
    for (bool fixed : {true, false}) {
      Pdev p;
      p->resolution = 600;
      p->screenTable = ThresholdSource16();
      DmSet16(p->devmode, dmo::monoBrightness, brightness);
      DmSet16(p->devmode, dmo::monoContrast, 128);
      if (fixed) DmSet16(p->devmode, dmo::monoFixed, 2);
      ASSERT_TRUE(PrepareThresholdMatrix(p.get()));
      for (int i = 0; i < 256; ++i) ASSERT_EQ(p->thresholdMatrix[i], fixed ? 255 : 0) << brightness << fixed;
    }
  }
}

TEST(StrataScreens, TheSharedMatrixBuilder) {
  const ThresholdSource* s = ThresholdSource16();
  // The filler byte shows whether a refused call wrote anything. Refused are a contrast of 256, a
  // null curve and a second size of 15 x 16 against the first one's 16 x 16.
  std::vector<BYTE> out(256, 0x5A);
  EXPECT_FALSE(BuildThresholdMatrix(0, 256, s->curve, {16, 16}, s->cells, {16, 16}, out.data(), FALSE, 0));
  EXPECT_FALSE(BuildThresholdMatrix(0, 128, nullptr, {16, 16}, s->cells, {16, 16}, out.data(), FALSE, 0));
  EXPECT_FALSE(BuildThresholdMatrix(0, 128, s->curve, {16, 16}, s->cells, {15, 16}, out.data(), FALSE, 0));
  EXPECT_EQ(out[0], 0x5A);  // refusals leave the destination alone
  // Full contrast with any brightness has no zero divisor.
  for (DWORD a : {1u, 128u, 255u}) {
    EXPECT_TRUE(BuildThresholdMatrix(a, 255, s->curve, {16, 16}, s->cells, {16, 16}, out.data(), FALSE, 0)) << a;
    for (BYTE v : out) ASSERT_GE(v, 1);
  }
}

}  // namespace

#include "driver/strata/gdi/data_files.h"

namespace {

// The lookup has to fail cleanly on an empty list, on a list whose one row does not match paper 9,
// and on null capabilities.
TEST(StrataPaperRecord, APaperTheListLacksIsNotFound) {
  StrataModelCaps caps{};
  PaperRow record{};
  StrataPaperSize size{};
  EXPECT_FALSE(FindStrataPaperRecord(&caps, 9, &record, &size));
  caps.papers.count.set(1);  // one entry: an empty row of the common table
  EXPECT_FALSE(FindStrataPaperRecord(&caps, 9, &record, &size));
  EXPECT_FALSE(FindStrataPaperRecord(nullptr, 9, &record, &size));
}

}  // namespace

namespace {

TEST(StrataPlacement, SidesAndSheetOrderBits) {
  // One record serves all four calls, since the side and the turn bits carry over from one to the
  // next.
  Pdev p;
  p.Duplex(2);
  AdvanceDuplexSide(p.get());  // the first side is the front, not turned
  EXPECT_EQ(p->duplexSide, 0x10000u);
  EXPECT_EQ(DmGet16(p->devmode, dmo::rotationFlags) & 3, 0);
  AdvanceDuplexSide(p.get());  // the back of a long-edge sheet is turned
  EXPECT_EQ(p->duplexSide, 0x20000u);
  EXPECT_EQ(DmGet16(p->devmode, dmo::rotationFlags) & 3, 3);
  AdvanceDuplexSide(p.get());
  EXPECT_EQ(p->duplexSide, 0x10000u);
  p->paperInfo.attributes.set(0x2);  // a reverse feed turns every page
  AdvanceDuplexSide(p.get());
  // The fourth call is a back side again: the long-edge turn and the reverse-feed turn cancel out,
  // leaving the bits at 0.
  EXPECT_EQ(DmGet16(p->devmode, dmo::rotationFlags) & 3, 0);  // turned, and turned back on the back side

  struct Case {
    LONG order, rows, columns;
    bool landscape;
    DWORD bits;
  } cases[] = {{1, 2, 2, false, 0}, {1, 2, 1, false, 0x10}, {1, 2, 2, true, 0}, {1, 3, 2, true, 0x1},
               {4, 2, 2, false, 0x10}, {4, 3, 2, true, 0}, {0x10, 2, 2, false, 0}};
  for (const Case& c : cases) {
    Pdev q;
    // A landscape sheet reads its order from the high word and is marked by bit 4 of nupMode, so
    // both are set together. The bit found in orderBits differs as well: 0x10 for portrait cases
    // and 0x1 for landscape.
    DmSet32(q->devmode, dmo::nupOrder, c.landscape ? c.order << 16 : c.order);
    DmSet32(q->devmode, dmo::nupRows, c.rows);
    DmSet32(q->devmode, dmo::nupColumns, c.columns);
    q->nupMode = 1 | (c.landscape ? 4 : 0);
    StartSheetLayout(q.get());
    EXPECT_EQ(q->orderBits, c.bits) << c.order << " " << c.rows << "x" << c.columns << c.landscape;
  }
}

}  // namespace
