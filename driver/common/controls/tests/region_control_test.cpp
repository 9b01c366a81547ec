/*
 * Drives the region control through messages and simulated mouse and key input, then checks its
 * data block, the commands its parent receives and the pixels on its surface. Regions are numbered
 * from 1 in the block, where 0 means none, but from 0 in messages and commands. The control takes
 * over the region handles it is given, even when it refuses them. The last tests need no window:
 * they check which picture and outlines belong to a printer's options, and that those outlines hit
 * the right pixels.
 */
#include "driver/common/controls/region_control.h"

#include <gtest/gtest.h>

#include <sstream>

#include "driver/common/controls/printer_picture.h"
#include "platform/memory/memory.h"
#include "platform/tests/raster_oracle.h"

namespace {

// WM_COMMAND as the page got it: the control id in wParam and the zero-based region index in
// lParam, where a standard control would put its window handle. It outlives each test, so SetUp
// clears it.
std::vector<std::pair<WPARAM, LPARAM>> g_commands;

LRESULT CALLBACK Parent(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_commands.emplace_back(wp, lp);
  return DefWindowProcW(w, m, wp, lp);
}

// The control is 60 x 40 with id 150 on a plain page. Mouse positions in the tests are relative to
// the control, not to the page.
class RegionControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
    WNDCLASSW c{};
    c.lpfnWndProc = Parent;
    c.lpszClassName = u"ZeRegionTestPage";
    RegisterClassW(&c);
    page_ = CreateWindowExW(0, u"ZeRegionTestPage", u"", 0, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    control_ = CreateWindowExW(0, ZE_REGION_CLASS, u"", WS_CHILD | WS_VISIBLE, 10, 10, 60, 40, page_,
                               reinterpret_cast<HANDLE>(150), nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
    g_commands.clear();
  }
  void TearDown() override {
    // The hook is process-wide, so it is reset even when a test ends early on an ASSERT.
    ze::controls::SetRegionBlockReallocForTests(nullptr);
    SetFocus(nullptr);
    // Destroying the page destroys its child, the control, with it.
    DestroyWindow(page_);
  }
  // Regions of rectangles, handed to the control.
  void Regions(const std::vector<RECT>& rects) {
    std::vector<HRGN> r;
    for (const RECT& x : rects) r.push_back(CreateRectRgnIndirect(&x));
    // The handles now belong to the control and are not deleted here. An ASSERT in a helper leaves
    // only the helper, so the calling test would go on after a failure.
    ASSERT_EQ(SendMessageW(control_, RGN_SET_REGIONS, r.size(), reinterpret_cast<LPARAM>(r.data())), TRUE);
  }
  // Looks the handle up on each call, since growing the block may change it, and returns a copy so
  // that no lock is held while messages run. The copy covers only sizeof(RegionCtlData) bytes.
  RegionCtlData Block() {
    HGLOBAL h = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(control_, 0));
    auto* d = static_cast<RegionCtlData*>(GlobalLock(h));
    RegionCtlData copy = *d;
    GlobalUnlock(h);
    return copy;
  }
  // Surface pixels hold 0xRRGGBB while COLORREF has red in the low byte, so 0xC80000 is taken
  // apart and returned as RGB(200, 0, 0).
  COLORREF Surface(int x, int y) {
    int w = 0, h = 0;
    std::vector<DWORD> px;
    ze::ui::BitmapPixels(ze::ui::WindowSurface(control_), &w, &h, &px);
    const DWORD p = px[size_t(y * w + x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  HWND page_ = nullptr, control_ = nullptr;
};

TEST_F(RegionControlTest, ClicksPickTheHighestRegionAndOnlyOnARelease) {
  Regions({{0, 0, 30, 30}, {10, 10, 40, 40}, {50, 0, 60, 10}});
  ze::ui::MouseDown(control_, 15, 15);  // in regions 1 and 2
  EXPECT_EQ(Block().pressed, 2);
  EXPECT_EQ(GetFocus(), control_);
  EXPECT_EQ(GetCapture(), control_);
  // The press is kept while the pointer is away: only pressedInside falls to 0, and it returns
  // when the pointer does.
  ze::ui::MouseMove(control_, 45, 45);  // outside
  EXPECT_EQ(Block().pressedInside, 0);
  ze::ui::MouseMove(control_, 20, 20);
  EXPECT_EQ(Block().pressedInside, 2);
  ze::ui::MouseUp(control_, 20, 20);
  EXPECT_EQ(Block().selected, 2);
  ASSERT_EQ(g_commands.size(), 1u);
  // Region 2 is reported as index 1, once, on the release.
  EXPECT_EQ(g_commands[0], std::make_pair(WPARAM(150), LPARAM(1)));
  EXPECT_EQ(GetCapture(), nullptr);
  // A release outside the pressed region picks nothing and says nothing.
  g_commands.clear();
  // Pressed in region 3 and released in region 1: neither is picked, so region 2 stays selected.
  ze::ui::MouseDown(control_, 55, 5);
  ze::ui::MouseUp(control_, 5, 5);
  EXPECT_EQ(Block().selected, 2);
  EXPECT_TRUE(g_commands.empty());
  // A press outside every region neither focuses nor captures.
  SetFocus(nullptr);
  ze::ui::MouseDown(control_, 45, 5);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(RegionControlTest, ArrowsWrapAndSelectionMessagesAnswerAsTheyShould) {
  Regions({{0, 0, 5, 5}, {5, 0, 10, 5}, {10, 0, 15, 5}});
  EXPECT_EQ(SendMessageW(control_, WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTARROWS));
  SendMessageW(control_, RGN_SELECT, 0, 0);
  // Left from region 1 wraps to 3, and down from 3 wraps to 1.
  ze::ui::KeyPress(control_, VK_LEFT);
  EXPECT_EQ(Block().selected, 3);
  ze::ui::KeyPress(control_, VK_DOWN);
  EXPECT_EQ(Block().selected, 1);
  // Two keys, two commands: the RGN_SELECT before them sent none. Only the user's own choices are
  // reported.
  ASSERT_EQ(g_commands.size(), 2u);
  EXPECT_EQ(g_commands[0].second, 2);
  EXPECT_EQ(g_commands[1].second, 0);
  // 1028 out of range selects region 1 and says nothing.
  g_commands.clear();
  // 3 is one past the last index, and -1 becomes the largest WPARAM. Region 3 is selected first
  // each time, so ending at region 1 is a real change.
  for (WPARAM i : {WPARAM(3), WPARAM(-1)}) {
    SendMessageW(control_, RGN_SELECT, 2, 0);
    SendMessageW(control_, RGN_SELECT, i, 0);
    EXPECT_EQ(Block().selected, 1);
  }
  EXPECT_TRUE(g_commands.empty());
  // The refusal value is 32 bits of ones without sign extension, so in a 64-bit LRESULT it is
  // 4294967295 and not -1.
  EXPECT_EQ(SendMessageW(control_, RGN_SET_STYLE, 0, 2), LRESULT(0xFFFFFFFFu));
  EXPECT_EQ(SendMessageW(control_, RGN_SET_STYLE, 1, 0), TRUE);
  EXPECT_EQ(Block().style & 3, 0);
  SendMessageW(control_, RGN_SET_STYLE, 1, 2);
  EXPECT_EQ(Block().style & 3, 2);
}

TEST_F(RegionControlTest, ASinglePointRegionIsSelectableButNeverClicked) {
  // Outline 6 is a single point and opens some of the tray lists tested below, so a control can
  // hold a first region without any area that a click could hit.
  const std::vector<POINT> dot = PrinterPicturePolygon(6);
  ASSERT_EQ(dot.size(), 1u);
  HRGN regions[2] = {CreatePolygonRgn(dot.data(), 1, WINDING), CreateRectRgn(0, 0, 20, 20)};
  SendMessageW(control_, RGN_SET_REGIONS, 2, reinterpret_cast<LPARAM>(regions));
  ze::ui::MouseDown(control_, 0, 0);
  ze::ui::MouseUp(control_, 0, 0);
  EXPECT_EQ(Block().selected, 2);
  SendMessageW(control_, RGN_SELECT, 0, 0);
  UpdateWindow(control_);
  EXPECT_EQ(Block().selected, 1);
  EXPECT_EQ(Surface(0, 0), GetSysColor(COLOR_BTNFACE));  // nothing drawn for it
}

// Fails as GlobalReAlloc does, with null and the old block left valid, so the control can still be
// read afterwards.
HGLOBAL Refuse(HGLOBAL, SIZE_T, UINT) { return nullptr; }

// Going from one region to three needs a larger block. When that fails the control must drop the
// old regions and the new ones alike, because the caller has already given them up.
TEST_F(RegionControlTest, ABlockThatCannotGrowKeepsNoRegionsAndFreesTheNewOnes) {
  Regions({{0, 0, 5, 5}});
  const HRGN old = Block().regions[0];
  ze::controls::SetRegionBlockReallocForTests(Refuse);
  std::vector<HRGN> fresh = {CreateRectRgn(0, 0, 1, 1), CreateRectRgn(1, 1, 2, 2), CreateRectRgn(2, 2, 3, 3)};
  EXPECT_EQ(SendMessageW(control_, RGN_SET_REGIONS, fresh.size(), reinterpret_cast<LPARAM>(fresh.data())), FALSE);
  EXPECT_EQ(Block().count, 0);
  RECT box;
  // GetRgnBox returns ERROR for a handle that no longer exists, which is how the test sees that a
  // region was deleted.
  EXPECT_EQ(GetRgnBox(old, &box), ERROR);  // deleted once, never again
  for (HRGN r : fresh) EXPECT_EQ(GetRgnBox(r, &box), ERROR);
  // Later messages find a consistent control.
  ze::ui::KeyPress(control_, VK_RIGHT);
  EXPECT_TRUE(g_commands.empty());
}

TEST_F(RegionControlTest, PaintsThePictureTransparentTheSelectionCheckeredAndThePressFramed) {
  // A 60 x 40 picture, the control's size: red, magenta on the left, drawn unscaled.
  HDC screen = GetDC(nullptr);
  HBITMAP picture = CreateCompatibleBitmap(screen, 60, 40);
  ReleaseDC(nullptr, screen);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(picture));
  RECT left{0, 0, 10, 40}, right{10, 0, 60, 40};
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255)), red = CreateSolidBrush(RGB(200, 0, 0));
  FillRect(dc, &left, magenta);
  FillRect(dc, &right, red);
  // A bitmap can be selected into only one device context at a time, so it has to leave this one
  // before the control can draw it.
  SelectObject(dc, old);
  DeleteDC(dc);
  SendMessageW(control_, RGN_SET_STYLE, 1, 2);
  // With wParam 0 the picture is a bitmap handle in lParam, not a module and a resource id.
  SendMessageW(control_, RGN_SET_PICTURE, 0, reinterpret_cast<LPARAM>(picture));
  SendMessageW(control_, RGN_SET_BACKGROUND, 0, RGB(0, 0, 255));
  Regions({{30, 0, 40, 10}, {40, 20, 50, 30}});
  SendMessageW(control_, RGN_SELECT, 0, 0);
  UpdateWindow(control_);
  EXPECT_EQ(Surface(5, 5), RGB(0, 0, 255));   // magenta shows the background
  EXPECT_EQ(Surface(15, 5), RGB(200, 0, 0));
  // The selected tray: every other pixel black.
  int black = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 30; x < 40; ++x) black += Surface(x, y) == RGB(0, 0, 0);
  // Half of the 10 x 10 region. The picture there is red, so black can come only from the pattern.
  EXPECT_EQ(black, 50);
  // The count alone would also fit stripes; differing neighbours and equal diagonals make it a
  // checkerboard.
  EXPECT_NE(Surface(30, 0), Surface(31, 0));
  EXPECT_EQ(Surface(30, 0), Surface(31, 1));
  // While pressed inside, a region gets a 2-pixel black frame.
  ze::ui::MouseDown(control_, 45, 25);
  EXPECT_EQ(Surface(40, 20), RGB(0, 0, 0));
  EXPECT_EQ(Surface(41, 21), RGB(0, 0, 0));
  // Region 2 is pressed but not yet selected, so no pattern covers it and the first pixel inside
  // the frame keeps the picture's colour.
  EXPECT_NE(Surface(42, 22), RGB(0, 0, 0));
  ze::ui::MouseUp(control_, 45, 25);
  DeleteObject(reinterpret_cast<HGDIOBJ>(magenta));
  DeleteObject(reinterpret_cast<HGDIOBJ>(red));
}

// The order of the outlines matters as well as their choice, and comparing the vectors checks
// both. Wherever hasAuto is set, the list starts with 6 or 21, ahead of the trays.
TEST(PrinterPicture, RegionListsAndPicturesByFamilyAndOptions) {
  struct Case {
    int family;
    unsigned option;
    bool hasAuto, hasManual, deviceOption;
    int picture;
    std::vector<int> polygons;
  } cases[] = {
      {5, 2, true, true, false, 413, {21, 15, 16, 17, 18}},
      {0, 2 | 8, false, false, false, 326, {5, 2, 3, 4}},
      {0, 3, true, false, false, 321, {6, 1, 2}},      // more trays than family 0 has
      {2, 0x101, false, false, false, 380, {7, 8}},    // bit 8 set
      {9, 2, true, false, false, 303, {21, 15, 16, 17}},  // no manual feed: the last goes
      {3, 2, true, false, true, 303, {21, 15, 16, 17, 18}},
      {5, 3 | 8, false, false, true, 428, {15, 16, 17, 18, 19}},
      {9, 4, false, false, true, 306, {15, 16, 17, 18, 19, 20}},
      {7, 1 | 8, true, true, false, 441, {6, 31, 28, 29}},
      {6, 0, false, false, false, 431, {22, 23}},
  };
  for (const auto& c : cases) {
    const PrinterPictureChoice got = ChoosePrinterPicture(c.family, c.option, c.hasAuto, c.hasManual, c.deviceOption);
    EXPECT_EQ(got.pictureId, c.picture) << c.family << " " << c.option;
    EXPECT_EQ(got.polygons, c.polygons) << c.family << " " << c.option;
  }
  // Checks the id lookup alone. For family 5 a t of 2 gives 417 or 412 depending on the bit, while
  // option 2 above gives 413, so an option cannot be passed on as t.
  struct Id {
    int family, t;
    bool bit;
    int id;
  } ids[] = {{0, 1, false, 321}, {2, 3, true, 382}, {5, 3, true, 413}, {5, 2, true, 417}, {5, 7, true, 416},
             {5, 2, false, 412}, {6, 2, false, 432}, {7, 1, false, 437}, {9, 4, true, 308}, {9, 4, false, 304}};
  for (const auto& i : ids) EXPECT_EQ(PrinterPictureIdFor(i.family, i.t, i.bit), i.id) << i.family << " " << i.t;
}

TEST(PrinterPicture, OutlinesHitWhereAWindingTestAtPixelCentresSays) {
  // The oracle needs the Python library Pillow; without it the test is skipped, not failed.
  if (auto why = ze::testing::PillowMissing(); !why.empty()) GTEST_SKIP() << why;
  for (int polygon = 1; polygon <= 31; ++polygon) {
    const std::vector<POINT> points = PrinterPicturePolygon(polygon);
    // Fewer than three points enclose no area, so there is nothing to compare.
    if (points.size() < 3) continue;
    HRGN r = CreatePolygonRgn(points.data(), int(points.size()), WINDING);
    std::string args = "winding 180 140";
    for (const POINT& p : points) args += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    std::istringstream rows(ze::testing::RunOracle(args));
    std::string row;
    int y = 0, wrong = 0;
    for (; std::getline(rows, row); ++y)
      for (int x = 0; x < int(row.size()); ++x) wrong += (row[size_t(x)] == '1') != bool(PtInRegion(r, x, y));
    // Without this check an oracle that printed nothing would pass with no mismatches.
    EXPECT_EQ(y, 140) << polygon;
    EXPECT_EQ(wrong, 0) << polygon;
    DeleteObject(reinterpret_cast<HGDIOBJ>(r));
  }
}

}  // namespace
