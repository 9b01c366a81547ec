/*
 * Tests the layout preview at three levels: the page numbering and geometry as plain data, the
 * booklet and poster plans as lists of picture operations, and the live control through its
 * messages, pixels and menu. The geometry tests start from one A4 block and change a few fields,
 * so a failure points at those fields. One test holds the geometry against the plan of the sheet
 * preview, which should place the same sheet. The control tests share a fixture that supplies a
 * page, a font and a window that has already been painted.
 */
#include "driver/common/controls/layout_preview.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/memory/memory.h"
#include "platform/tests/raster_oracle.h"

namespace {

// Orders 1 and 3 run along the rows, from the left and from the right; 2 and 4 run down the
// columns, again from the left and from the right. Six pages in order 4 on 3 columns start in the
// right column, so the top row reads 5, 3, 1.
TEST(LayoutPreview, PageNumbersOfEveryOrderAndGrid) {
  struct Case {
    int code, orientation, order;
    std::vector<int> pages;  // rows top to bottom, columns left to right
  } cases[] = {
      {4, 1, 1, {1, 2, 3, 4}},
      {4, 1, 2, {1, 3, 2, 4}},
      {4, 1, 3, {2, 1, 4, 3}},
      {4, 1, 4, {3, 1, 4, 2}},
      {6, 1, 1, {1, 2, 3, 4, 5, 6}},        // 3 columns, 2 rows
      {6, 2, 2, {1, 4, 2, 5, 3, 6}},        // 2 columns, 3 rows
      {6, 1, 3, {3, 2, 1, 6, 5, 4}},
      {6, 1, 4, {5, 3, 1, 6, 4, 2}},
      {9, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {2, 1, 1, {1, 2}},
      {2, 1, 3, {2, 1}},
      {2, 2, 4, {2, 1}},
      {0x102, 1, 3, {2, 1}},                // 1 x 2: the two-page rule
      {0x203, 1, 2, {1, 4, 2, 5, 3, 6}},    // 2 columns, 3 rows
  };
  for (const auto& c : cases) {
    NupLayout l{};
    ASSERT_TRUE(FindNupLayout(c.code, c.orientation, &l)) << c.code;
    std::vector<int> got;
    for (int y = 0; y < l.rows; ++y)
      for (int x = 0; x < l.columns; ++x) got.push_back(GetNupCellPageNumber(l, c.order, y, x));
    EXPECT_EQ(got, c.pages) << c.code << " order " << c.order;
  }
  NupLayout l{};
  // The high byte is the columns and the low byte the rows, so 0x102 is 1 column of 2 rows. Plain
  // codes need a layout of their own, which 3 and 0 lack.
  ASSERT_TRUE(FindNupLayout(0x102, 1, &l));
  EXPECT_EQ(l.columns, 1);
  EXPECT_EQ(l.rows, 2);
  EXPECT_TRUE(l.rotated);
  EXPECT_FALSE(FindNupLayout(3, 1, &l));
  EXPECT_FALSE(FindNupLayout(0, 1, &l));
}

// Sizes are in 0.1 mm: an A4 sheet upright, with A3 as the largest paper. Fields not set here stay
// 0, which means no binding, duplex, staple or punch.
LayoutPreviewData A4(int nup, int order) {
  LayoutPreviewData d{};
  d.orientation = 1;
  d.maxWidth = 2970, d.maxHeight = 4200;
  d.outputWidth = 2100, d.outputHeight = 2970;
  d.nup = WORD(nup), d.pageOrder = WORD(order);
  return d;
}

TEST(LayoutPreview, SheetCellsAndMarksByTheGeometry) {
  // 1-up A4 in a 124 x 124 control: scale 4200 / 100, A4 drawn 50 x 70.
  NupGeometry g = ComputeNupGeometry(A4(1, 0), 124, 124);
  ASSERT_TRUE(g.drawn);
  // The rectangle reaches one pixel past the drawn size: 2100 / 42 = 50 gives 51, and 2970 / 42 =
  // 70, cut to a whole number, gives 71.
  EXPECT_EQ(g.sheet.right - g.sheet.left, 51);
  EXPECT_EQ(g.sheet.bottom - g.sheet.top, 71);
  ASSERT_EQ(g.cells.size(), 1u);
  EXPECT_EQ(g.cells[0].page, 1);
  EXPECT_EQ(g.sheetStyle, -1);
  // 4-up: four cells inside the sheet, numbered by the order.
  g = ComputeNupGeometry(A4(4, 2), 124, 124);
  ASSERT_EQ(g.cells.size(), 4u);
  for (const auto& c : g.cells) {
    EXPECT_GE(c.picture.left, g.sheet.left);
    EXPECT_LE(c.picture.right, g.sheet.right);
  }
  EXPECT_LT(g.cells[0].picture.right, g.cells[1].picture.left);
  // Cells are listed row by row, and order 2 numbers down the columns, so the second cell of the
  // top row is page 3.
  EXPECT_EQ(g.cells[1].page, 3);
  // Binding on the left: the margin and a narrower page area.
  LayoutPreviewData bound = A4(4, 1);
  bound.bindingEdge = 1, bound.bindingMargin = 200;
  g = ComputeNupGeometry(bound, 124, 124);
  EXPECT_GT(g.margin.right, g.margin.left);
  EXPECT_GE(g.cells[0].picture.left, g.margin.right - 2);
  // Duplex gives the corner style by binding edge.
  for (auto [edge, style] : {std::pair{3, 1}, {4, 2}, {1, 0}}) {
    LayoutPreviewData d = A4(1, 0);
    d.duplex = 1, d.bindingEdge = WORD(edge);
    EXPECT_EQ(ComputeNupGeometry(d, 124, 124).sheetStyle, style) << edge;
  }
  // Every staple code: one or two staples on the right side of the sheet.
  struct Staple {
    int code;
    size_t count;
    bool horizontal, rightHalf;
  } staples[] = {{16, 1, false, false}, {32, 1, true, false}, {64, 1, false, true}, {128, 1, true, true},
                 {256, 2, true, false}, {512, 2, false, true}, {1024, 2, false, false}};
  for (const auto& s : staples) {
    LayoutPreviewData d = A4(1, 0);
    d.staple = WORD(s.code);
    g = ComputeNupGeometry(d, 124, 124);
    ASSERT_EQ(g.staples.size(), s.count) << s.code;
    EXPECT_EQ(g.stapleHorizontal[0], s.horizontal) << s.code;
    const int middle = (g.sheet.left + g.sheet.right) / 2;
    // 256 is the only horizontal pair, and the half its first staple falls in would not tell its
    // edge.
    if (s.code != 256) { EXPECT_EQ(g.staples[0].left > middle, s.rightHalf) << s.code; }
  }
  // Punch holes: count by code, on the edge the bits name.
  struct Punch {
    WORD wparam;
    size_t holes;
    int edge;  // 0 left, 1 top, 2 right
  } punches[] = {{0x12, 3, 1}, {0x44, 4, 2}, {0x01, 2, 0}, {0x31, 2, 0}};
  for (const auto& p : punches) {
    LayoutPreviewData d = A4(1, 0);
    // The punch bits sit in the high word. Their low digit gives the count, 1 for two holes, 2 for
    // three, 4 for four; the next digit gives the edge, 1 top and 4 right. In 0x31 that digit is
    // 3, which goes to the left edge just as 0 does.
    d.punch = DWORD(p.wparam) << 16;
    g = ComputeNupGeometry(d, 124, 124);
    ASSERT_EQ(g.holes.size(), p.holes) << p.wparam;
    if (p.edge == 1) { EXPECT_EQ(g.holes[0].y, g.sheet.top + 5); }
    if (p.edge == 2) { EXPECT_EQ(g.holes[0].x, g.sheet.left + (g.sheet.right - g.sheet.left - 1) - 11); }
    if (p.edge == 0) { EXPECT_EQ(g.holes[0].x, g.sheet.left + 5); }
  }
  // Above 420 mm the model's largest sheet is the reference: it fills the control.
  LayoutPreviewData big = A4(1, 0);
  // The scale becomes 12000 / 100 = 120 for a pixel, so the sheet is 100 high. At the 42 used for
  // A3 it would be 285, more than the control's 124.
  big.maxWidth = 3300, big.maxHeight = 12000;
  big.outputWidth = 3300, big.outputHeight = 12000;
  g = ComputeNupGeometry(big, 124, 124);
  EXPECT_EQ(g.sheet.bottom - g.sheet.top - 1, 100);
  LayoutPreviewData a3 = A4(1, 0);
  a3.outputWidth = 2970, a3.outputHeight = 4200;
  EXPECT_EQ(ComputeNupGeometry(a3, 124, 124).sheet.bottom - ComputeNupGeometry(a3, 124, 124).sheet.top - 1, 100);
  // Zero-sized controls and sheets, and codes of no layout, draw nothing.
  EXPECT_FALSE(ComputeNupGeometry(A4(4, 1), 24, 200).drawn);
  LayoutPreviewData none = A4(4, 1);
  none.outputWidth = 0;
  EXPECT_FALSE(ComputeNupGeometry(none, 124, 124).drawn);
  EXPECT_FALSE(ComputeNupGeometry(A4(0, 0), 124, 124).drawn);
  // A sheet this long takes its scale from the largest paper, so a height of 0 there leaves
  // nothing to divide by.
  LayoutPreviewData zeroMax = big;
  zeroMax.maxHeight = 0;
  EXPECT_FALSE(ComputeNupGeometry(zeroMax, 124, 124).drawn);
}

// The sheet preview places the same sheet, strip and cells; it parts only
// on 1 x n grids of more than two pages (drawn) and on binding edges above
// 4 (a bottom strip).
TEST(LayoutPreview, SheetPreviewPlacesTheSameSheet) {
  struct Case {
    WORD nup, edge;
    bool layoutDrawn, layoutStrip, sheetStrip;
  } cases[] = {
      {4, 1, true, true, true},   {4, 4, true, true, true},     {6, 2, true, true, true},
      {1, 0, true, false, false}, {0x103, 0, false, false, false}, {4, 5, true, false, true},
  };
  // RECT has no equality operator, so the sides are compared one by one.
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  for (const Case& c : cases) {
    LayoutPreviewData d = A4(c.nup, 1);
    d.bindingEdge = c.edge, d.bindingMargin = 150;
    SheetPreviewData s{};
    s.orientation = 1, s.refWidth = 2970, s.refHeight = 4200, s.sheetWidth = 2100, s.sheetHeight = 2970;
    // The fixed scale draws sheets up to A3 at the scale of A3, the rule the layout geometry
    // follows as well; the two can only agree under the same scale.
    s.nupCode = c.nup, s.nupOrder = 1, s.bindEdge = c.edge, s.bindMargin = 150, s.fixedScale = 1;
    const NupGeometry g = ComputeNupGeometry(d, 124, 124);
    // A null extent leaves out the page numbers, so the comparison needs no font or DC.
    const SheetPreviewPlan plan = PlanNupPreview(s, 124, 124, nullptr, nullptr);
    ASSERT_FALSE(plan.empty()) << c.nup;
    EXPECT_EQ(g.drawn, c.layoutDrawn) << c.nup;
    const auto strip = std::find_if(plan.begin(), plan.end(), [](const SheetPreviewOp& op) { return op.id == 606; });
    EXPECT_EQ(strip != plan.end(), c.sheetStrip) << c.nup << " " << c.edge;
    // The 0x103 grid has no layout geometry, so there is no sheet to compare.
    if (!g.drawn) continue;
    EXPECT_EQ(g.margin.right > g.margin.left, c.layoutStrip) << c.edge;
    // The sheet is the first operation of the plan, and the comparison relies on that.
    const RECT& sheet = plan.front().rect;
    EXPECT_TRUE(same(g.sheet, sheet)) << c.nup << " " << c.edge;
    // With binding edge 5 only the sheet preview has a strip, so there is no pair to compare.
    if (c.layoutStrip && c.sheetStrip) {
      EXPECT_TRUE(same(g.margin, strip->rect)) << c.edge;
    }
  }
}

// Answers as GlobalAlloc does when memory runs out.
HGLOBAL NoMemory(UINT, SIZE_T) { return nullptr; }

LRESULT CALLBACK Page(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Owns one 124 x 124 control on a page, the same size as in the geometry tests, so a computed cell
// can be looked up directly in the control's pixels.
class LayoutControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
    // The page's font writes the numbers.
    face_ = ze::testing::ReadWhole(ze::testing::TestFontPath());
    DWORD faces = 0;
    // Adding the font from memory lets the name below be found on a machine where it is not
    // installed.
    resource_ = AddFontMemResourceEx(face_.data(), DWORD(face_.size()), nullptr, &faces);
    font_ = CreateFontW(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
    WNDCLASSW c{};
    c.lpfnWndProc = Page;
    c.lpszClassName = u"ZeLayoutTestPage";
    RegisterClassW(&c);
    page_ = CreateWindowExW(0, u"ZeLayoutTestPage", u"", 0, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    SendMessageW(page_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
    w_ = CreateWindowExW(0, ZE_LAYOUT_CLASS, u"", WS_CHILD, 0, 0, 124, 124, page_, nullptr, nullptr, nullptr);
    ASSERT_NE(w_, nullptr);
    UpdateWindow(w_);
    // Discards the count of the first paint, so each test counts from zero.
    ze::ui::TakePaints();
  }
  // Puts the allocator back even after a failed test, or later controls would get no block.
  // Destroying the page takes the control with it, and the font goes before the resource it came
  // from.
  void TearDown() override {
    ze::controls::SetLayoutBlockAllocForTests(nullptr);
    DestroyWindow(page_);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font_));
    RemoveFontMemResourceEx(resource_);
  }
  // Returns a copy, since the locked pointer must not be used after the unlock.
  LayoutPreviewData Block() {
    HGLOBAL h = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w_, 0));
    LayoutPreviewData d = *static_cast<LayoutPreviewData*>(GlobalLock(h));
    GlobalUnlock(h);
    return d;
  }
  DWORD Pixel(int x, int y) {
    int w = 0, h = 0;
    std::vector<DWORD> px;
    ze::ui::BitmapPixels(ze::ui::WindowSurface(w_), &w, &h, &px);
    return px[size_t(y * w + x)];
  }
  HWND page_ = nullptr, w_ = nullptr;
  std::string face_;
  HANDLE resource_ = nullptr;
  HFONT font_ = nullptr;
};

TEST_F(LayoutControlTest, SettersStoreAndOnlyARepaintWithNonzeroWparamPaints) {
  SendMessageW(w_, 0x1118, 0, 1);
  // Pairs travel in one LPARAM, the width in the low word and the height in the high word; for
  // 0x111B these are the page count and the order.
  SendMessageW(w_, 0x111A, 0, MAKELPARAM(2970, 4200));
  SendMessageW(w_, 0x1120, 0, MAKELPARAM(2100, 2970));
  SendMessageW(w_, 0x111B, 0, MAKELPARAM(4, 1));
  SendMessageW(w_, 0x1122, 0x42, 256);
  // This handle is no real module. It only proves that the value is stored, and is cleared again
  // before anything is painted.
  SendMessageW(w_, 0x112E, reinterpret_cast<WPARAM>(reinterpret_cast<HMODULE>(0x1234)), 0);
  SendMessageW(w_, 0x1121, 0, 7);
  UpdateWindow(w_);
  // UpdateWindow paints only an invalid window, so a count of 0 shows that no setter invalidated
  // it.
  EXPECT_EQ(ze::ui::TakePaints(), 0);
  SendMessageW(w_, 0x111C, 0, 0);
  UpdateWindow(w_);
  EXPECT_EQ(ze::ui::TakePaints(), 0);
  const LayoutPreviewData d = Block();
  EXPECT_EQ(d.nup, 4);
  EXPECT_EQ(d.pageOrder, 1);
  // The wParam of 0x1122 lands in the high word of punch, while its lParam is the staple code.
  EXPECT_EQ(d.punch, 0x420000u);
  EXPECT_EQ(d.staple, 256);
  EXPECT_EQ(d.noOrderPath, 7u);
  EXPECT_EQ(d.resources, reinterpret_cast<HMODULE>(0x1234));
  SendMessageW(w_, 0x112E, 0, 0);  // no pictures: only the numbers' boxes show
  SendMessageW(w_, 0x111C, 1, 0);
  UpdateWindow(w_);
  EXPECT_EQ(ze::ui::TakePaints(), 1);
  // The sunken edge, and each numbered cell's opaque white number box.
  EXPECT_EQ(Pixel(0, 50), 0x808080u);
  EXPECT_EQ(Pixel(123, 50), 0xFFFFFFu);
  const NupGeometry g = ComputeNupGeometry(Block(), 124, 124);
  ASSERT_EQ(g.cells.size(), 4u);
  for (const auto& c : g.cells) EXPECT_EQ(Pixel(c.picture.left + 1, c.picture.top + 1), 0xFFFFFFu);
  // Page order 0: no numbers.
  SendMessageW(w_, 0x111B, 0, MAKELPARAM(4, 0));
  SendMessageW(w_, 0x111C, 1, 0);
  UpdateWindow(w_);
  // The cells worked out before are used again, as only the order has changed and not the grid.
  for (const auto& c : g.cells) EXPECT_NE(Pixel(c.picture.left + 1, c.picture.top + 1), 0xFFFFFFu);
}

TEST_F(LayoutControlTest, TheDeveloperMenuOpensOnlyWithCtrlAndShift) {
  for (WPARAM keys : {WPARAM(0), WPARAM(MK_SHIFT), WPARAM(MK_CONTROL)}) {
    SendMessageW(w_, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(5, 5));
    EXPECT_TRUE(ze::ui::TakeTrackedMenus().empty()) << keys;
  }
  // The choice has to be queued first, because the menu opens and closes within the SendMessage
  // below.
  ze::ui::PickNextMenuItem(20);  // "Border"
  SendMessageW(w_, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, MAKELPARAM(5, 5));
  auto menus = ze::ui::TakeTrackedMenus();
  ASSERT_EQ(menus.size(), 1u);
  ASSERT_EQ(menus[0].size(), 31u);
  EXPECT_EQ(menus[0][6].flags, MF_SEPARATOR);
  EXPECT_EQ(menus[0][7].text, u"1x2");
  EXPECT_EQ(menus[0][30].text, u"Bainding Bottom");
  EXPECT_EQ(Block().border, 1u);
  ze::ui::PickNextMenuItem(66);
  SendMessageW(w_, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, MAKELPARAM(5, 5));
  EXPECT_EQ(Block().nup, 0x102);
  // The border item is a switch: the first pick set it to 1, and this one brings it back to 0.
  ze::ui::PickNextMenuItem(20);
  SendMessageW(w_, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, MAKELPARAM(5, 5));
  EXPECT_EQ(Block().border, 0u);
  // Empties the record of menus so that nothing is left for another test.
  ze::ui::TakeTrackedMenus();
}

TEST_F(LayoutControlTest, ABlockThatCannotBeHadClosesTheControl) {
  ze::controls::SetLayoutBlockAllocForTests(NoMemory);
  CREATESTRUCTW cs{};
  HWND w = CreateWindowExW(0, ZE_LAYOUT_CLASS, u"", WS_CHILD, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(w, 0), 0);
  // Only -1 from WM_CREATE makes CreateWindowExW fail. The answer here is 1, so the window exists
  // with an empty slot, and the messages below must cope with that.
  EXPECT_EQ(SendMessageW(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)), 1);
  // Messages and paints without a block do nothing.
  SendMessageW(w, 0x111B, 0, MAKELPARAM(4, 1));
  SendMessageW(w, 0x111C, 1, 0);
  UpdateWindow(w);
  DestroyWindow(w);
}

}  // namespace

namespace {

// Picture 456 is a leg along a row and 457 one along a column; 459 to 462 are the arrows up, down,
// left and right. In order 4 page 2 is at the bottom right and page 3 at the top left, so the
// diagonal between them falls to the right, direction 2. In order 1 it joins the top right to the
// bottom left and has direction 1.
TEST(LayoutPreview, ReadingOrderPathAndItsSlopedStroke) {
  // 4-up, rows left to right: across the top, down the diagonal, across the bottom.
  NupGeometry g = ComputeNupGeometry(A4(4, 1), 124, 124);
  ASSERT_EQ(g.path.points.size(), 4u);
  EXPECT_LT(g.path.points[0].x, g.path.points[1].x);
  EXPECT_EQ(g.path.points[0].y, g.path.points[1].y);
  ASSERT_EQ(g.path.legs.size(), 2u);
  EXPECT_EQ(g.path.legs[0].id, 456);
  EXPECT_TRUE(g.path.diagonal);
  EXPECT_EQ(g.path.slopeDirection, 1);
  EXPECT_EQ(g.path.arrow.id, 462);
  EXPECT_EQ(g.path.start.id, 458);
  // Columns first, right column first: vertical legs, falling diagonal, arrow down.
  g = ComputeNupGeometry(A4(4, 4), 124, 124);
  EXPECT_EQ(g.path.legs[0].id, 457);
  EXPECT_EQ(g.path.slopeDirection, 2);
  EXPECT_EQ(g.path.arrow.id, 460);
  EXPECT_EQ(g.path.start.rect.left, g.path.points[0].x - 4);  // vertical first leg, order 4
  // Two pages in order 3, portrait: from the other cell back to the first, arrow left.
  g = ComputeNupGeometry(A4(2, 3), 124, 124);
  ASSERT_EQ(g.path.points.size(), 2u);
  EXPECT_FALSE(g.path.diagonal);
  EXPECT_EQ(g.path.arrow.id, 461);
  EXPECT_EQ(g.cells[0].page, 2);
  // Landscape: up.
  LayoutPreviewData wide = A4(2, 4);
  wide.orientation = 2;
  // The sheet is turned along with the orientation. The pages now lie above each other with page 1
  // at the bottom, so the arrow points up.
  wide.outputWidth = 2970, wide.outputHeight = 2100;
  EXPECT_EQ(ComputeNupGeometry(wide, 124, 124).path.arrow.id, 459);
  // Order 0 or one page: no path.
  EXPECT_TRUE(ComputeNupGeometry(A4(4, 0), 124, 124).path.points.empty());
  EXPECT_TRUE(ComputeNupGeometry(A4(1, 1), 124, 124).path.points.empty());
}

// A stroke 4 wide fits into a box 7 wide at the offsets 0 to 3, which makes four slices, and the
// height of 8 gives each of them 2. Rising starts at the bottom, with tops 6, 4, 2 and 0; falling
// runs the other way and ends at 6.
TEST(LayoutPreview, SlopedStrokeSlices) {
  const RECT box{0, 0, 7, 8};
  const std::vector<RECT> rising = SlopedStrokeSlices(true, box, 1, 4, 8);
  ASSERT_EQ(rising.size(), 4u);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(rising[size_t(j)].left, j);
    EXPECT_EQ(rising[size_t(j)].right - rising[size_t(j)].left, 4);
    EXPECT_EQ(rising[size_t(j)].top, 6 - 2 * j);
    EXPECT_EQ(rising[size_t(j)].bottom - rising[size_t(j)].top, 2);
  }
  const std::vector<RECT> falling = SlopedStrokeSlices(true, box, 2, 4, 8);
  EXPECT_EQ(falling[3].top, 6);
  EXPECT_EQ(SlopedStrokeSlices(true, {0, 0, 3, 8}, 1, 4, 8).size(), 1u);  // narrow: one blit
  EXPECT_TRUE(SlopedStrokeSlices(true, box, 1, 3, 8).empty());              // picture too small
  EXPECT_TRUE(SlopedStrokeSlices(false, {0, 0, 0, 5}, 1, 10, 10).empty());  // empty box
  const std::vector<RECT> across = SlopedStrokeSlices(false, {0, 0, 8, 7}, 1, 8, 4);
  // The same rule with the axes exchanged: four slices, each 2 wide, share the width of 8.
  ASSERT_EQ(across.size(), 4u);
  EXPECT_EQ(across[0].top, 7 - 0 - 3);
  EXPECT_EQ(across[3].right, 8);
}

}  // namespace

namespace booklet {

using Op = SheetPreviewOp;

// A booklet block built on the A4 one. Landscape swaps the sheet sizes too, since they are given
// as the sheet is oriented.
LayoutPreviewData Of(int orientation, bool four, bool rightToLeft) {
  LayoutPreviewData d = A4(1, 0);
  d.kind = 1, d.orientation = WORD(orientation), d.fourPage = four, d.rightToLeft = rightToLeft;
  d.stackCode = 1;
  if (orientation == 2) std::swap(d.outputWidth, d.outputHeight);
  return d;
}
// Plans may carry the ids of the sheet preview, so each is translated to this module's picture
// before it is compared.
std::vector<Op> OpsOf(const SheetPreviewPlan& plan, int picture) {
  std::vector<Op> out;
  for (const Op& op : plan)
    if (LayoutPreviewPicture(op.id) == picture) out.push_back(op);
  return out;
}
// The range covers the two legs, the start mark and the four arrows.
bool IsPath(const Op& op) {
  const int p = LayoutPreviewPicture(op.id);
  return p >= 456 && p <= 462;
}

}  // namespace booklet

TEST(LayoutPreview, BookletFromThisModulesPicturesWithItsSaddleStitchAndPath) {
  using namespace booklet;
  // Portrait, two pages side by side: the frame of stack code 1, two
  // vertical staples on the fold, drawn before the reading order.
  LayoutPreviewData d = Of(1, false, false);
  d.staple = 4096;
  SheetPreviewPlan plan = PlanLayoutBookletPreview(d, 240, 200);
  ASSERT_FALSE(plan.empty());
  EXPECT_EQ(LayoutPreviewPicture(plan.front().id), 469);
  const RECT frame = plan.front().rect;
  const std::vector<Op> staples = OpsOf(plan, 395);
  ASSERT_EQ(staples.size(), 2u);
  const int w = frame.right - frame.left - 13;
  for (const Op& s : staples) {
    // The frame is 13 wider than w, and the fold lies at half the frame's width, rounded up: a
    // frame of 101 puts the staples 51 from its left.
    EXPECT_EQ(s.rect.left, frame.left + (w + 13) / 2 + ((w + 13) % 2 ? 1 : 0));
    EXPECT_EQ(s.rect.right - s.rect.left, 2);
  }
  const auto firstPath = std::find_if(plan.begin(), plan.end(), IsPath);
  ASSERT_NE(firstPath, plan.end());
  EXPECT_LT(std::find_if(plan.begin(), plan.end(), [](const Op& op) { return op.id == 395; }), firstPath);
  EXPECT_EQ(OpsOf(plan, 462).size(), 1u);  // the arrow to the right
  // Right to left: the first page on the right, the arrow to the left.
  plan = PlanLayoutBookletPreview(Of(1, false, true), 240, 200);
  ASSERT_EQ(OpsOf(plan, 350).size(), 1u);
  // Picture 350 is the first page and 370 stands for the others, so its larger left edge means
  // that reading starts on the right.
  EXPECT_GT(OpsOf(plan, 350)[0].rect.left, OpsOf(plan, 370)[0].rect.left);
  EXPECT_EQ(OpsOf(plan, 461).size(), 1u);
  // Landscape, pages above each other: the other frame, staples across.
  d = Of(2, false, false);
  d.staple = 4096;
  plan = PlanLayoutBookletPreview(d, 240, 200);
  EXPECT_EQ(LayoutPreviewPicture(plan.front().id), 470);
  EXPECT_EQ(OpsOf(plan, 394).size(), 2u);
  // Four pages with the fold; no path when the host says so.
  d = Of(1, true, false);
  d.noOrderPath = 1;
  plan = PlanLayoutBookletPreview(d, 240, 200);
  EXPECT_EQ(OpsOf(plan, 465).size(), 1u);
  // Only the sum is checked: four page pictures, however they are split between the two ids.
  EXPECT_EQ(OpsOf(plan, 350).size() + OpsOf(plan, 370).size(), 4u);
  EXPECT_EQ(std::find_if(plan.begin(), plan.end(), IsPath), plan.end());
  // A sheet beyond A3 still fits the control.
  d = Of(1, false, false);
  d.outputWidth = 3300, d.outputHeight = 4830;
  plan = PlanLayoutBookletPreview(d, 240, 200);
  ASSERT_FALSE(plan.empty());
  EXPECT_GE(plan.front().rect.left, 0);
  EXPECT_LE(plan.front().rect.right, 240);
  EXPECT_LE(plan.front().rect.bottom, 200);
}

TEST(LayoutPreview, PosterCutIconsAtTheirSizeAndCrossingMarksWithCutMarks) {
  using namespace booklet;
  LayoutPreviewData d = A4(1, 0);
  d.kind = 2, d.posterCode = 4, d.posterColumns = 2, d.posterRows = 2, d.tileOrientation = 1;
  d.documentWidth = 2100, d.documentHeight = 2970;
  SheetPreviewPlan plan = PlanLayoutPosterPreview(d, 200, 200);
  ASSERT_EQ(OpsOf(plan, 450).size(), 1u);
  EXPECT_TRUE(OpsOf(plan, 480).empty());
  ASSERT_EQ(OpsOf(plan, 484).size(), 1u);
  EXPECT_GT(OpsOf(plan, 484)[0].rect.right - OpsOf(plan, 484)[0].rect.left, 100);  // its own size
  d.cutMarks = 1;
  // A plan is a finished list, so a changed block shows only in a new one.
  plan = PlanLayoutPosterPreview(d, 200, 200);
  // Two columns and two rows have one inner line each way, so one crossing mark is expected, in
  // the column of the vertical mark and the row of the horizontal one.
  const std::vector<Op> marks = OpsOf(plan, 480), down = OpsOf(plan, 482), across = OpsOf(plan, 481);
  ASSERT_EQ(marks.size(), 1u);
  ASSERT_EQ(down.size(), 1u);
  ASSERT_EQ(across.size(), 1u);
  EXPECT_EQ(marks[0].rect.left, down[0].rect.left);
  EXPECT_EQ(marks[0].rect.top, across[0].rect.top);
  EXPECT_EQ(marks[0].style, 3);
  EXPECT_EQ(down[0].style, 5);
  // Every picture is one of this module's.
  for (const Op& op : plan) EXPECT_TRUE(LayoutPreviewPicture(op.id) >= 340 && LayoutPreviewPicture(op.id) <= 484) << op.id;
}
