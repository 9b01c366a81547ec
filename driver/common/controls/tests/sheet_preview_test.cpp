/*
 * Checks the sheet preview in two stages. The first tests build plans, which are lists of drawing
 * ops with an id, a kind and a rectangle, from plain numbers and without a window; they pick ops
 * out by id or kind and compare positions with hand-worked integer arithmetic. The A4 data is the
 * common start, which Booklet and Poster turn into the other two preview kinds. The fixture tests
 * then send the same settings to a real control as messages and read back its data block, its
 * pixels or a stored PNG.
 */
#include "driver/common/controls/sheet_preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "driver/common/controls/layout_preview.h"
#include "driver/common/controls/watermark_preview.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/tests/raster_oracle.h"

namespace {

using Op = SheetPreviewOp;

// RECT has no comparison operator of its own, so rectangles are compared as tuples, which gtest
// can also print when they differ.
std::tuple<LONG, LONG, LONG, LONG> T(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Returns copies in plan order, so element 0 is the first op drawn with that id. Check that the id
// is present before indexing, because the result may be empty.
std::vector<Op> OpsOf(const SheetPreviewPlan& plan, int id) {
  std::vector<Op> out;
  for (const Op& op : plan)
    if (op.id == id) out.push_back(op);
  return out;
}
bool Has(const SheetPreviewPlan& plan, int id) { return !OpsOf(plan, id).empty(); }
int Count(const SheetPreviewPlan& plan, Op::Kind kind) {
  return int(std::count_if(plan.begin(), plan.end(), [&](const Op& o) { return o.kind == kind; }));
}
// Of the ids in this range, the tests below meet 607 and 608 as strokes, 609 as the start marker
// and 611, 612 and 613 as arrowheads pointing down, left and right.
bool HasPath(const SheetPreviewPlan& plan) {
  for (int id = 607; id <= 613; ++id)
    if (Has(plan, id)) return true;
  return false;
}

// Stands in for measuring a font, so number positions do not depend on installed fonts: 6 pixels
// wide for one digit, 12 from 10 upwards, and 9 high.
SIZE FixedExtent(void*, int n) { return {n >= 10 ? 12 : 6, 9}; }

// Lengths are in tenths of a millimetre, so the sheet is 2100 x 2970. Orientation 2 swaps the
// sheet and document sides but not the reference size. Fields not set here stay 0, which leaves
// previewKind, fixedScale, duplex and binding off.
SheetPreviewData A4(WORD nup = 1, WORD order = 0, WORD orientation = 1) {
  SheetPreviewData d{};
  d.orientation = orientation;
  d.refWidth = 2970, d.refHeight = 4200;
  d.sheetWidth = orientation == 2 ? 2970 : 2100, d.sheetHeight = orientation == 2 ? 2100 : 2970;
  d.docWidth = d.sheetWidth, d.docHeight = d.sheetHeight;
  d.nupCode = nup, d.nupOrder = order;
  return d;
}

TEST(SheetPreview, DiagonalBlocksStepAlongTheLongSide) {
  // 7 x 10 steep: step 2500, ends 3, 5, 8, 10.
  const RECT r{0, 0, 7, 10};
  // The ends are multiples of 2.5 rounded half up, so the heights run 3, 2, 3, 2. Falling slices
  // start at the previous end: 0, 3, 5, 8. Rising ones start at 10 minus their own end: 7, 5, 2,
  // 0.
  const std::vector<RECT> rising = SlopedStrokeSlices(true, r, 1, 4, 400);
  const std::vector<RECT> falling = SlopedStrokeSlices(true, r, 2, 4, 400);
  const std::vector<std::pair<int, int>> up = {{7, 3}, {5, 2}, {2, 3}, {0, 2}}, down = {{0, 3}, {3, 2}, {5, 3}, {8, 2}};
  ASSERT_EQ(rising.size(), 4u);
  ASSERT_EQ(falling.size(), 4u);
  for (size_t j = 0; j < 4; ++j) {
    // A stroke 4 wide has 7 - 4 + 1 = 4 positions in 7 columns. That gives the slice count, and
    // the last slice spans 3 to 7, exactly reaching the right side.
    EXPECT_EQ(rising[j].left, LONG(j));
    EXPECT_EQ(rising[j].right - rising[j].left, 4);
    EXPECT_EQ(std::make_pair(int(rising[j].top), int(rising[j].bottom - rising[j].top)), up[j]) << j;
    EXPECT_EQ(std::make_pair(int(falling[j].top), int(falling[j].bottom - falling[j].top)), down[j]) << j;
  }
  // A picture too small for the rectangle draws nothing.
  EXPECT_TRUE(SlopedStrokeSlices(true, r, 1, 4, 9).empty());
  // The other direction is refused too: a picture extent of 4 is below both the rectangle's width
  // of 7 and the stroke's 6.
  EXPECT_TRUE(SlopedStrokeSlices(false, r, 1, 6, 4).empty());
}

TEST(SheetPreview, OnePagePerSheetFillsTheOnlyCell) {
  SheetPreviewData d = A4();
  const SheetPreviewPlan plan = PlanNupPreview(d, 200, 200, FixedExtent, nullptr);
  // S = 4200 x 100 / 176 = 2386; the sheet brought to the reference length: 3000 x 4200.
  ASSERT_TRUE(Has(plan, 601));
  // The factor 2970 x 100 / 4200 truncates to 70, and 210000 / 70 gives the width of 3000. On
  // screen that is 300000 / 2386 = 125 by 420000 / 2386 = 176. Centring gives (200 - 125) / 2 = 37
  // and (200 - 176) / 2 = 12. The rectangle is one pixel larger each way than the scaled sheet.
  EXPECT_EQ(T(OpsOf(plan, 601)[0].rect), T(RECT{37, 12, 37 + 125 + 1, 12 + 176 + 1}));
  EXPECT_FALSE(Has(plan, 602));
  EXPECT_EQ(Count(plan, Op::Number), 0);
  EXPECT_FALSE(HasPath(plan));
  ASSERT_EQ(OpsOf(plan, 350).size(), 1u);
  // Order 0 with four pages: frames and samples, no numbers, no path.
  d.nupCode = 4;
  // Only the page count changed; nupOrder is still 0, and it is the order that brings numbers and
  // a path.
  const SheetPreviewPlan four = PlanNupPreview(d, 200, 200, FixedExtent, nullptr);
  EXPECT_EQ(OpsOf(four, 602).size(), 4u);
  EXPECT_EQ(Count(four, Op::Stretch), 4);
  EXPECT_EQ(Count(four, Op::Number), 0);
  EXPECT_FALSE(HasPath(four));
}

TEST(SheetPreview, TwoPagesInPortraitAreTurnedWithAnArrowByOrder) {
  for (WORD order : {1, 3, 4}) {
    const SheetPreviewPlan plan = PlanNupPreview(A4(2, order), 200, 200, FixedExtent, nullptr);
    // The RECT must be copied out here, since the vector OpsOf returns is gone at the end of the
    // statement. A reference to its element would dangle.
    const RECT sheet = OpsOf(plan, 601)[0].rect;
    EXPECT_GT(sheet.right - sheet.left, sheet.bottom - sheet.top) << "shown turned";
    ASSERT_EQ(OpsOf(plan, 602).size(), 2u);
    EXPECT_EQ(OpsOf(plan, 607).size(), 1u);
    // Orders 3 and 4 run to the left and order 1 to the right, which decides the arrowhead id, the
    // page number in the left cell and the side the arrow lies on.
    const bool left = order == 3 || order == 4;
    EXPECT_TRUE(Has(plan, left ? 612 : 613)) << order;
    EXPECT_TRUE(Has(plan, 609));
    // The left cell shows page 2 for orders 3 and 4.
    std::vector<Op> numbers;
    for (const Op& o : plan)
      if (o.kind == Op::Number) numbers.push_back(o);
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0].number, left ? 2 : 1);
    // The arrowhead sits at the end slot: right of the start for order 1.
    const RECT start = OpsOf(plan, 609)[0].rect, arrow = OpsOf(plan, left ? 612 : 613)[0].rect;
    EXPECT_EQ(start.bottom - start.top, 10);
    EXPECT_EQ(left, arrow.left < start.left) << order;
  }
  // Four pages: the path crosses the top row, runs back diagonally and crosses the bottom row.
  const SheetPreviewPlan four = PlanNupPreview(A4(4, 1), 200, 200, FixedExtent, nullptr);
  int straight = 0;
  // The kind is checked as well as the id, so a 607 op that is not a straight Sheet stroke does
  // not count towards the two rows.
  for (const Op& o : OpsOf(four, 607)) straight += o.kind == Op::Sheet;
  EXPECT_EQ(straight, 2);
  EXPECT_EQ(Count(four, Op::Diagonal), 1);
}

// With fixedScale set, a sheet is no longer stretched to the reference length, so A4 comes out
// smaller than A3. Only a sheet longer than the reference is still brought down to it.
TEST(SheetPreview, FixedScaleDrawsA4AgainstA3AndABannerToTheReferenceLength) {
  SheetPreviewData a4 = A4();
  a4.fixedScale = 1;
  SheetPreviewData a3 = a4;
  a3.sheetWidth = 2970, a3.sheetHeight = 4200;
  const RECT s4 = OpsOf(PlanNupPreview(a4, 200, 200, nullptr, nullptr), 601)[0].rect;
  const RECT s3 = OpsOf(PlanNupPreview(a3, 200, 200, nullptr, nullptr), 601)[0].rect;
  // S is 2386. A4 becomes 210000 / 2386 = 88 by 297000 / 2386 = 124, and A3 becomes 124 by 176.
  // The expected values must divide in the same order as the plan, because each integer division
  // truncates. The -1 below removes the rectangle's extra pixel.
  const int S = 4200 * 100 / 176;
  EXPECT_EQ(s4.right - s4.left - 1, 2100 * 100 / S);
  EXPECT_EQ(s3.right - s3.left - 1, 2970 * 100 / S);
  EXPECT_EQ(s4.bottom - s4.top - 1, 2970 * 100 / S);
  // A 1200 mm banner: its length becomes the reference's.
  SheetPreviewData banner = a4;
  banner.sheetHeight = 12000;
  const RECT b = OpsOf(PlanNupPreview(banner, 200, 200, nullptr, nullptr), 601)[0].rect;
  EXPECT_EQ(b.bottom - b.top - 1, 4200 * 100 / S);
  // Worked through: 1200000 / 4200 = 285, 210000 / 285 = 736 and 73600 / 2386 = 30 pixels.
  EXPECT_EQ(b.right - b.left - 1, (2100 * 100 / (12000 * 100 / 4200)) * 100 / S);
}

TEST(SheetPreview, CurlCornerAndGridCode) {
  // Duplex, binding on the right: the bottom-left corner is open and holds curl 604.
  SheetPreviewData d = A4(1, 0);
  d.duplex = 1, d.bindEdge = 3, d.bindMargin = 100;
  const SheetPreviewPlan plan = PlanNupPreview(d, 200, 200, nullptr, nullptr);
  const Op sheet = OpsOf(plan, 601)[0];
  EXPECT_EQ(sheet.style, 1);
  ASSERT_TRUE(Has(plan, 604));
  EXPECT_EQ(T(OpsOf(plan, 604)[0].rect), T(RECT{sheet.rect.left, sheet.rect.bottom - 22, sheet.rect.left + 21, sheet.rect.bottom}));
  ASSERT_TRUE(Has(plan, 606));
  // The binding line ends three pixels in from the rectangle's right side, the first of which is
  // the extra pixel beyond the scaled sheet.
  EXPECT_EQ(OpsOf(plan, 606)[0].rect.right, sheet.rect.right - 1 - 2);
  // 0x403 in landscape: turned, 4 columns and 3 rows.
  const SheetPreviewPlan grid = PlanNupPreview(A4(0x403, 1, 2), 200, 200, nullptr, nullptr);
  std::set<LONG> xs, ys;
  // Distinct left edges count the columns and distinct tops count the rows, whatever order the
  // frames are drawn in.
  for (const Op& f : OpsOf(grid, 602)) xs.insert(f.rect.left), ys.insert(f.rect.top);
  EXPECT_EQ(xs.size(), 4u);
  EXPECT_EQ(ys.size(), 3u);
  const RECT gs = OpsOf(grid, 601)[0].rect;
  EXPECT_LT(gs.right - gs.left, gs.bottom - gs.top) << "landscape pages on a turned sheet";
}

// Each case would leave the scale or the grid with a zero to divide by, and the answer must be an
// empty plan. A control of 24 pixels is one of them: the margins of 12 on both sides use it up,
// where 200 leaves 176.
TEST(SheetPreview, ZeroDivisorsAndSmallControlsDrawNothing) {
  SheetPreviewData d = A4(4, 1);
  EXPECT_TRUE(PlanNupPreview(d, 24, 200, FixedExtent, nullptr).empty());
  EXPECT_TRUE(PlanPosterPreview(d, 200, 24).empty());
  SheetPreviewData noRef = d;
  noRef.refWidth = noRef.refHeight = 0;
  EXPECT_TRUE(PlanNupPreview(noRef, 200, 200, FixedExtent, nullptr).empty());
  EXPECT_TRUE(PlanPosterPreview(noRef, 200, 200).empty());
  SheetPreviewData noSheet = d;
  noSheet.sheetWidth = noSheet.sheetHeight = 0;
  EXPECT_TRUE(PlanNupPreview(noSheet, 200, 200, FixedExtent, nullptr).empty());
  EXPECT_TRUE(PlanBookletPreview(noSheet, 200, 200).empty());
  SheetPreviewData badGrid = d;
  badGrid.nupCode = 0x400;  // no rows
  EXPECT_TRUE(PlanNupPreview(badGrid, 200, 200, FixedExtent, nullptr).empty());
  SheetPreviewData noGrid = d;
  // Code 0xFFFF goes with a grid given by posterCols and posterRows, so zeros there mean a poster
  // without any cells.
  noGrid.previewKind = 2, noGrid.posterCode = 0xFFFF, noGrid.posterCols = noGrid.posterRows = 0;
  EXPECT_TRUE(PlanPosterPreview(noGrid, 200, 200).empty());
}

// previewKind 1 selects the booklet, as 2 selects the poster further down. Orientation goes
// through A4 and so also swaps the sheet's sides.
SheetPreviewData Booklet(WORD orientation, WORD twoUp, WORD reverse) {
  SheetPreviewData d = A4(1, 0, orientation);
  d.previewKind = 1, d.bookletTwoUp = twoUp, d.bookletReverse = reverse, d.bookletSignature = 0xFFFFFFFF;
  return d;
}

TEST(SheetPreview, BookletSpreadsSamplesAndReadingOrder) {
  // Portrait: pages side by side, first on the left; reversed on the right with the arrow left.
  const SheetPreviewPlan plain = PlanBookletPreview(Booklet(1, 0, 0), 240, 200);
  ASSERT_TRUE(Has(plain, 614));
  ASSERT_EQ(OpsOf(plain, 350).size(), 1u);
  ASSERT_EQ(OpsOf(plain, 370).size(), 1u);
  // In portrait 350 is the sample of the first page and 370 that of the second; landscape uses 351
  // and 371. Comparing their positions therefore shows the reading direction.
  EXPECT_LT(OpsOf(plain, 350)[0].rect.left, OpsOf(plain, 370)[0].rect.left);
  EXPECT_TRUE(Has(plain, 613));
  const SheetPreviewPlan reversed = PlanBookletPreview(Booklet(1, 0, 1), 240, 200);
  EXPECT_GT(OpsOf(reversed, 350)[0].rect.left, OpsOf(reversed, 370)[0].rect.left);
  EXPECT_TRUE(Has(reversed, 612));
  EXPECT_GT(OpsOf(reversed, 609)[0].rect.left, OpsOf(reversed, 612)[0].rect.left);
  // Landscape: above each other, the arrow down with the vertical marker placement.
  const SheetPreviewPlan land = PlanBookletPreview(Booklet(2, 0, 0), 240, 200);
  ASSERT_TRUE(Has(land, 615));
  EXPECT_LT(OpsOf(land, 351)[0].rect.top, OpsOf(land, 371)[0].rect.top);
  ASSERT_TRUE(Has(land, 611));
  const RECT arrow = OpsOf(land, 611)[0].rect, start = OpsOf(land, 609)[0].rect;
  EXPECT_EQ(arrow.right - arrow.left, 10);
  EXPECT_GT(arrow.top, start.top);
  // Two-up in portrait: four samples in two rows, the band 616 and a diagonal.
  const SheetPreviewPlan two = PlanBookletPreview(Booklet(1, 1, 0), 240, 200);
  // Only the sum is fixed, so the test does not say how the four samples divide between the two
  // ids.
  EXPECT_EQ(OpsOf(two, 350).size() + OpsOf(two, 370).size(), 4u);
  EXPECT_TRUE(Has(two, 616));
  EXPECT_EQ(Count(two, Op::Diagonal), 1);
  int straight = 0;
  for (const Op& o : OpsOf(two, 607)) straight += o.kind == Op::Sheet;
  EXPECT_EQ(straight, 2);
}

TEST(SheetPreview, BookletBindingBandAndClampedSheets) {
  SheetPreviewData d = Booklet(1, 0, 0);
  d.bindEdge = 1, d.bindMargin = 0;
  const SheetPreviewPlan plan = PlanBookletPreview(d, 240, 200);
  ASSERT_TRUE(Has(plan, 618));
  const RECT band = OpsOf(plan, 618)[0].rect;
  // A margin of 0 would scale to no width at all, but the band keeps at least one pixel and stays
  // visible.
  EXPECT_EQ(band.right - band.left, 1);
  // a3 copies big before big gets its size, so both start as the same booklet and differ only in
  // sheet dimensions. 5000 x 6000 is over the reference in both directions and must be drawn
  // exactly like 2970 x 4200.
  SheetPreviewData big = Booklet(1, 0, 0), a3 = big;
  big.sheetWidth = 5000, big.sheetHeight = 6000;
  a3.sheetWidth = 2970, a3.sheetHeight = 4200;
  const SheetPreviewPlan pb = PlanBookletPreview(big, 240, 200), pa = PlanBookletPreview(a3, 240, 200);
  // Equal sizes are asserted first because the loop indexes both plans with one counter.
  ASSERT_EQ(pb.size(), pa.size());
  for (size_t i = 0; i < pb.size(); ++i) EXPECT_EQ(T(pb[i].rect), T(pa[i].rect)) << i;
}

// The arguments after the id are the target width and height, then the picture's width and height.
// Pieces come row by row, three to a row for 614.
TEST(SheetPreview, SlicedPicturesKeepTheMiddleAndTheEnds) {
  // 614: columns lw | 13 | rw, rows 4 | h - 4.
  const std::vector<SlicedPiece> p = SlicedPicturePieces(614, 41, 30, 100, 60);
  ASSERT_EQ(p.size(), 6u);
  // For a width of 41 the side columns are (41 - 13) / 2 = 14 each. The middle is taken from the
  // picture's centre at 43 and the right end from 86, so the ends are not distorted.
  EXPECT_EQ(p[1].x, 14);
  EXPECT_EQ(p[1].sx, (100 - 13) / 2);
  EXPECT_EQ(p[2].sx, 100 - 14);
  EXPECT_EQ(p[3].y, 4);
  // The lower row is 30 - 4 = 26 high and comes from the bottom of the picture, at 60 - 26 = 34.
  EXPECT_EQ(p[3].sy, 60 - 26);
  // 618 is centred, one column further for an even width; nothing below 21 rows.
  EXPECT_EQ(SlicedPicturePieces(618, 2, 30, 100, 60)[0].sx, 50);
  EXPECT_TRUE(SlicedPicturePieces(618, 2, 20, 100, 60).empty());
  // A width of 141 exceeds the picture's 100, so no pieces can be cut. The next id, 600, is not a
  // sliced picture and gives none either.
  EXPECT_TRUE(SlicedPicturePieces(614, 141, 30, 100, 60).empty());
  EXPECT_TRUE(SlicedPicturePieces(600, 41, 30, 100, 60).empty());
}

SheetPreviewData Poster(WORD code, WORD cols, WORD rows) {
  SheetPreviewData d = A4();
  d.previewKind = 2, d.posterCode = code, d.posterCols = cols, d.posterRows = rows, d.posterSheetOrient = 1;
  return d;
}

TEST(SheetPreview, PosterGridsBoundariesAndPath) {
  // Two sheets in portrait: one wide, two high; one row boundary; an arrow down.
  const SheetPreviewPlan two = PlanPosterPreview(Poster(2, 1, 2), 200, 200);
  EXPECT_EQ(OpsOf(two, 630).size(), 1u);
  EXPECT_EQ(OpsOf(two, 632).size(), 1u);
  EXPECT_FALSE(Has(two, 631));
  EXPECT_EQ(OpsOf(two, 608).size(), 1u);
  EXPECT_TRUE(Has(two, 611));
  const RECT area = OpsOf(two, 601)[0].rect;
  EXPECT_LT(area.right - area.left, area.bottom - area.top);
  // 3 x 3: two boundaries each way, across, back diagonally, across, arrow right.
  SheetPreviewData nine = Poster(9, 3, 3);
  nine.posterOverlap = 1, nine.posterOverlapWidth = 100;
  const SheetPreviewPlan p9 = PlanPosterPreview(nine, 200, 200);
  EXPECT_EQ(OpsOf(p9, 631).size(), 2u);
  EXPECT_EQ(OpsOf(p9, 630).size(), 2u);
  // Each of the two row and two column boundaries gets one overlap band, which makes four.
  EXPECT_EQ(OpsOf(p9, 606).size(), 4u);
  EXPECT_EQ(Count(p9, Op::Diagonal), 1);
  EXPECT_TRUE(Has(p9, 613));
  // 1 x 1: the area and the picture only.
  const SheetPreviewPlan one = PlanPosterPreview(Poster(0xFFFF, 1, 1), 200, 200);
  EXPECT_TRUE(Has(one, 601) && Has(one, 628) && Has(one, 340 + 10));
  EXPECT_FALSE(Has(one, 630) || Has(one, 631) || Has(one, 606) || HasPath(one));
  // Overlap width 0 with the fixed scale: the bands have no width.
  SheetPreviewData none = nine;
  none.posterOverlapWidth = 0, none.fixedScale = 1;
  // Vertical bands collapse in width and horizontal ones in height, so either is accepted. The
  // loop keeps only the vector from OpsOf alive, which is enough because its ops are copies and do
  // not point into the plan.
  for (const Op& band : OpsOf(PlanPosterPreview(none, 200, 200), 606))
    EXPECT_TRUE(band.rect.right == band.rect.left || band.rect.bottom == band.rect.top);
}

// The control, with the Strata classes and pictures.
LRESULT CALLBACK Page(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Each test gets the Strata classes with the dialog module and a parent page. The classes are
// process-wide, so teardown has to put the plain set back for tests that run later.
class StrataPreviewControls : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs_ = LoadLibraryW(u"ZEHSRLOC.DLL");
    ASSERT_NE(dialogs_, nullptr);
    ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, dialogs_, kStrataPreviewClasses));
    WNDCLASSW c{};
    c.lpfnWndProc = Page;
    c.lpszClassName = u"ZeStrataPreviewPage";
    // The page class is never unregistered. From the second test on this call fails because the
    // name exists, and the class already registered is used.
    RegisterClassW(&c);
    page_ = CreateWindowExW(0, u"ZeStrataPreviewPage", u"", 0, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // The page goes first and takes its child controls along, since a class cannot be unregistered
    // while windows of it exist. The module is freed last, after the classes registered with it.
    DestroyWindow(page_);
    UnregisterPreviewControlClasses(nullptr, kStrataPreviewClasses);
    RegisterPreviewControlClasses(nullptr, nullptr);
    FreeLibrary(dialogs_);
  }
  // The control keeps a global memory handle in its window data at offset 0. T must be the struct
  // that window's class stores, as nothing checks it; inside this template it hides the function
  // T. The block is copied while locked, so the caller holds a snapshot that later messages do not
  // change.
  template <typename T>
  T Block(HWND w) {
    HGLOBAL h = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0));
    T d = *static_cast<T*>(GlobalLock(h));
    GlobalUnlock(h);
    return d;
  }
  HMODULE dialogs_ = nullptr;
  HWND page_ = nullptr;
};

TEST_F(StrataPreviewControls, LayoutMessagesAndTheFaceFilledBeforeEveryPaint) {
  HWND w = CreateWindowExW(0, ZE_LAYOUT_CLASS, u"", WS_CHILD, 0, 0, 120, 120, page_, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  SendMessageW(w, 0x1122, 0x35, 3);
  SendMessageW(w, 0x1126, 0xFFFF, MAKELPARAM(3, 2));
  // Only the low word counts: 0x10001 has to arrive as 1 in fixedScale.
  SendMessageW(w, 0x1131, 0x10001, 0);
  const SheetPreviewData before = Block<SheetPreviewData>(w);
  SendMessageW(w, 0x1121, 2, 0x12345678);
  SheetPreviewData after = Block<SheetPreviewData>(w);
  EXPECT_EQ(after.previewKind, 2);
  // With the one expected change undone, memcmp finds a difference in any other field.
  after.previewKind = before.previewKind;
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "0x1121's lParam is ignored";
  EXPECT_EQ(before.finishingCode, 0x35);
  EXPECT_EQ(before.stapleEdge, 3);
  EXPECT_EQ(before.posterCode, 0xFFFF);
  EXPECT_EQ(before.posterCols, 3);
  EXPECT_EQ(before.posterRows, 2);
  EXPECT_EQ(before.fixedScale, 1u);
  // Ink over the client area, then a paint without an erase: all face again
  // where no picture is drawn (no module: nothing but the frame).
  UpdateWindow(w);
  HDC dc = GetDC(w);
  HBRUSH ink = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 120, 120};
  FillRect(dc, &all, ink);
  EXPECT_EQ(PaintSheetPreview(w, dc), 1);
  ReleaseDC(w, dc);
  DeleteObject(reinterpret_cast<HGDIOBJ>(ink));
  int width = 0, height = 0;
  std::vector<DWORD> px;
  ASSERT_TRUE(ze::ui::BitmapPixels(ze::ui::WindowSurface(w), &width, &height, &px));
  // Pixels read as 0xRRGGBB while GetSysColor returns blue in the high byte, so this direct
  // comparison relies on a face colour with equal red and blue.
  EXPECT_EQ(px[size_t(60 * width + 60)], GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
  EXPECT_EQ(px[size_t(60 * width)], 0x808080u);  // the sunken edge's shadow
  DestroyWindow(w);
}

TEST_F(StrataPreviewControls, NupPictureOnTheControl) {
  HWND w = CreateWindowExW(0, ZE_LAYOUT_CLASS, u"", WS_CHILD, 0, 0, 200, 200, page_, nullptr, nullptr, nullptr);
  // These messages build the same data as A4(): orientation 1, the reference size, the sheet size,
  // then one page with order 0. The picture must therefore match the rectangle worked out for the
  // plan above.
  SendMessageW(w, 0x112E, reinterpret_cast<WPARAM>(dialogs_), 0);
  SendMessageW(w, 0x1118, 0, 1);
  SendMessageW(w, 0x111A, 0, MAKELPARAM(2970, 4200));
  SendMessageW(w, 0x1120, 0, MAKELPARAM(2100, 2970));
  SendMessageW(w, 0x111B, 0, MAKELPARAM(1, 0));
  // No message loop runs in these tests, so UpdateWindow is what gets the pending paint done
  // before the surface is read.
  UpdateWindow(w);
  int width = 0, height = 0;
  std::vector<DWORD> px;
  ASSERT_TRUE(ze::ui::BitmapPixels(ze::ui::WindowSurface(w), &width, &height, &px));
  // The sheet (37, 12)-(163, 189): white inside, its shadow grey, face outside.
  EXPECT_EQ(px[size_t(100 * width + 40)], 0xFFFFFFu);
  EXPECT_EQ(px[size_t(100 * width + 20)], GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
  // Column 161 is the last but one of a rectangle that ends before 163, so it falls in the shadow.
  EXPECT_EQ(px[size_t(100 * width + 161)], 0x808080u);
  DestroyWindow(w);
}

// The control's picture against its reviewed PNG (ZE_UPDATE_GOLDENS=1
// writes it): ours written and Pillow decoding both to the same pixels.
void ExpectGolden(HWND w, const std::string& name) {
  HBITMAP surface = ze::ui::WindowSurface(w);
  const std::string golden = ze::testing::SourcePath("driver/common/controls/tests/goldens/" + name + ".png");
  // In update mode the golden is replaced first and the comparison below then runs against the new
  // file.
  if (std::getenv("ZE_UPDATE_GOLDENS")) { ASSERT_TRUE(ze::ui::WriteBitmapPng(surface, golden)); }
  // The process id and the case name keep test processes running at the same time from overwriting
  // each other's file.
  const std::string mine = "/tmp/ze-golden-" + std::to_string(getpid()) + "-" + name + ".png";
  ASSERT_TRUE(ze::ui::WriteBitmapPng(surface, mine));
  const ze::testing::DecodedPng ours = ze::testing::DecodeWithPillow(mine), want = ze::testing::DecodeWithPillow(golden);
  // Both pictures are already decoded into memory, and removing the file before the assertions
  // means a failure there cannot leave it behind.
  std::remove(mine.c_str());
  int width = 0, height = 0;
  std::vector<DWORD> px;
  ASSERT_TRUE(ze::ui::BitmapPixels(surface, &width, &height, &px));
  ASSERT_EQ(ours.mode, "RGB");
  // Three bytes per pixel are confirmed before the loop indexes by 3 * i. The loop then shows that
  // the PNG writer lost nothing, so a later mismatch with the golden comes from the drawing.
  ASSERT_EQ(ours.bytes.size(), px.size() * 3);
  for (size_t i = 0; i < px.size(); ++i)
    ASSERT_EQ((DWORD(ours.bytes[3 * i]) << 16) | (DWORD(ours.bytes[3 * i + 1]) << 8) | ours.bytes[3 * i + 2], px[i]) << i;
  // Equal bytes alone would not notice a changed shape: 100 x 200 and 200 x 100 have the same byte
  // count.
  EXPECT_EQ(want.width, width) << name;
  EXPECT_TRUE(ours.bytes == want.bytes) << name << " differs from its golden";
}

TEST_F(StrataPreviewControls, PicturesMatchTheirGoldens) {
  if (!ze::testing::PillowMissing().empty()) GTEST_SKIP() << ze::testing::PillowMissing();
  struct Case {
    const char* name;
    // Each entry is the message followed by its wParam and lParam.
    std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> messages;
  } cases[] = {
      {"nup-4-order-1-duplex",
       {{0x1118, {0, 1}}, {0x111B, {0, MAKELPARAM(4, 1)}}, {0x111E, {1, 0}}, {0x111F, {1, 100}}}},
      {"booklet-two-up", {{0x1121, {1, 0}}, {0x1118, {0, 1}}, {0x112D, {1, 0}}, {0x111F, {1, 50}}, {0x1130, {0, -1}}}},
      {"poster-3x3-overlap",
       {{0x1121, {2, 0}}, {0x1118, {0, 1}}, {0x1126, {9, MAKELPARAM(3, 3)}}, {0x1129, {1, 0}}, {0x112A, {100, 0}},
        {0x1128, {1, 0}}, {0x112B, {1, 0}}}},
  };
  for (const Case& c : cases) {
    HWND w = CreateWindowExW(0, ZE_LAYOUT_CLASS, u"", WS_CHILD, 0, 0, 200, 200, page_, nullptr, nullptr, nullptr);
    SendMessageW(w, 0x112E, reinterpret_cast<WPARAM>(dialogs_), 0);
    SendMessageW(w, 0x112F, 1, 0);
    SendMessageW(w, 0x111A, 0, MAKELPARAM(2970, 4200));
    SendMessageW(w, 0x1120, 0, MAKELPARAM(2100, 2970));
    SendMessageW(w, 0x1117, 0, MAKELPARAM(2100, 2970));
    // The case's own messages come after the shared setup and before the single UpdateWindow, so
    // the golden shows the final state.
    for (const auto& [m, args] : c.messages) SendMessageW(w, m, args.first, args.second);
    UpdateWindow(w);
    ExpectGolden(w, c.name);
    DestroyWindow(w);
  }
}

TEST_F(StrataPreviewControls, WatermarkModuleComesWithItsOwnMessage) {
  HWND w = CreateWindowExW(0, ZE_WATERMARK_CLASS, u"", WS_CHILD, 0, 0, 120, 120, page_, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  // Resets the paint counter, so the later calls count only the paints caused by the message just
  // sent: none for 0x1131, one for 0x1132.
  ze::ui::TakePaints();
  const WatermarkPreviewData before = Block<WatermarkPreviewData>(w);
  EXPECT_EQ(SendMessageW(w, 0x1131, reinterpret_cast<WPARAM>(dialogs_), 0), 0);
  const WatermarkPreviewData same = Block<WatermarkPreviewData>(w);
  EXPECT_EQ(std::memcmp(&before, &same, sizeof before), 0);
  UpdateWindow(w);
  EXPECT_EQ(ze::ui::TakePaints(), 0);
  SendMessageW(w, 0x1132, reinterpret_cast<WPARAM>(dialogs_), 0);
  EXPECT_EQ(Block<WatermarkPreviewData>(w).resources, dialogs_);
  UpdateWindow(w);
  EXPECT_EQ(ze::ui::TakePaints(), 1);
  // The circle strip of the Strata pictures.
  WatermarkPreviewData d = before;
  d.paperWidth = 595, d.paperHeight = 842, d.size = 40, d.frame = 1;
  // The strip depends on the picture set: for the same portrait paper the default set gives 486.
  EXPECT_EQ(ComputeWatermarkPreview(d, 120, 120, 40, 10, kStrataWatermarkPictures).circleStrip, 635);
  DestroyWindow(w);
}

}  // namespace
