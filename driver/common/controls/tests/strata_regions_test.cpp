/*
 * Checks which printer picture and clickable outlines belong to a model, a panel flag and a code,
 * and that the outlines fit and work. Table cases cover the choice, the dialog module's bitmaps
 * bound the coordinates, and an external script confirms the filled shapes. The last test clicks
 * on a real region control and collects the commands its parent page receives.
 */
#include "driver/common/controls/strata_printer_picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "driver/common/controls/region_control.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/tests/raster_oracle.h"

namespace {

TEST(StrataRegions, PictureAndRegionCountByModelFlagAndCode) {
  // Codes without a picture of their own fall back to the basic one: for model 20, codes 7 and 10
  // give 391 just as code 0 does. The panel flag matters only for some models: model 5 with code 1
  // changes from 392 to 322.
  struct Case {
    int model;
    bool panel;
    int code;
    int picture;
    size_t regions;
  } cases[] = {
      {20, false, 0, 391, 3}, {20, false, 1, 392, 4}, {20, true, 2, 391, 3},  {20, false, 9, 394, 4},
      {24, false, 2, 443, 5}, {25, true, 10, 446, 5}, {24, false, 8, 444, 3}, {17, false, 1, 412, 4},
      {17, true, 1, 402, 4},  {17, true, 9, 404, 4},  {19, true, 8, 324, 3},  {21, false, 0, 431, 3},
      {23, false, 1, 432, 4}, {22, false, 0, 431, 3}, {30, false, 9, 455, 4}, {5, false, 1, 392, 4},
      {5, true, 1, 322, 4},   {20, false, 7, 391, 3}, {20, false, 10, 391, 3},
  };
  for (const Case& c : cases) {
    const StrataPrinterPicture p = ChooseStrataPrinterPicture(c.model, c.panel, c.code);
    EXPECT_EQ(p.bitmapId, c.picture) << c.model << " code " << c.code;
    EXPECT_EQ(p.regions.size(), c.regions) << c.model << " code " << c.code;
    ASSERT_FALSE(p.regions.empty());
    EXPECT_EQ(p.regions[0].size(), 1u) << "region 1 is a point";
  }
  // Model 20's outlines as they stand; 22 shares 21's pictures, not its outlines.
  const StrataPrinterPicture m20 = ChooseStrataPrinterPicture(20, false, 1);
  EXPECT_EQ(m20.regions[0][0].x, 31);
  EXPECT_EQ(m20.regions[0][0].y, 34);
  EXPECT_EQ(m20.regions[3][3].y, 112);
  EXPECT_EQ(ChooseStrataPrinterPicture(20, false, 8).regions[1].size(), 16u);
  // Both models show picture 431, so the outlines cannot be looked up by bitmap id alone.
  EXPECT_NE(ChooseStrataPrinterPicture(21, false, 0).regions[1][0].x, ChooseStrataPrinterPicture(22, false, 0).regions[1][0].x);
  // One more tray repeats the smaller picture's regions; a variant keeps all but region 2.
  const StrataPrinterPicture base = ChooseStrataPrinterPicture(24, false, 1), more = ChooseStrataPrinterPicture(24, false, 2),
                             open = ChooseStrataPrinterPicture(24, false, 9);
  // Bounded by the smaller picture's list, so a region that the larger one adds at the end is not
  // compared.
  for (size_t i = 0; i < base.regions.size(); ++i) {
    EXPECT_EQ(base.regions[i].size(), more.regions[i].size());
    // Index 1 is region 2, the one outline that the variant may change.
    if (i != 1) { EXPECT_EQ(base.regions[i][0].y, open.regions[i][0].y); }
  }
}

TEST(StrataRegions, EveryOutlineLiesInsideItsPictureOfTheDialogModule) {
  HMODULE dialogs = LoadLibraryW(u"ZEHSRLOC.DLL");
  ASSERT_NE(dialogs, nullptr);
  for (const StrataPrinterPicture& p : AllStrataPrinterPictures()) {
    HRSRC found = FindResourceW(dialogs, MAKEINTRESOURCEW(p.bitmapId), RT_BITMAP);
    ASSERT_NE(found, nullptr) << p.bitmapId;
    // A bitmap resource starts directly with its info header, without the file header a .bmp file
    // has. The pointer leads into the module, so the module is freed only after the loop.
    const auto* h = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(dialogs, found)));
    for (const auto& polygon : p.regions)
      for (const POINT& q : polygon) {
        EXPECT_TRUE(q.x >= 0 && q.x < h->biWidth && q.y >= 0 && q.y < h->biHeight)
            << p.bitmapId << " (" << q.x << ", " << q.y << ")";
      }
  }
  FreeLibrary(dialogs);
}

TEST(StrataRegions, RegionsMatchAWindingOracleAtPixelCentres) {
  if (std::system("/usr/bin/python3 -c 'import sys' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  const StrataPrinterPicture p = ChooseStrataPrinterPicture(20, false, 9);
  // Starts at 1 because region 1 is a single point and encloses no area to compare.
  for (size_t r = 1; r < p.regions.size(); ++r) {
    std::string args = "winding 128 136";
    for (const POINT& q : p.regions[r]) args += " " + std::to_string(q.x) + "," + std::to_string(q.y);
    const std::string rows = ze::testing::RunOracle(args);
    HRGN region = CreatePolygonRgn(p.regions[r].data(), int(p.regions[r].size()), WINDING);
    std::string got;
    // Builds the text in the oracle's form, 136 rows of 128 digits each ended by a newline, so a
    // plain string comparison covers every pixel.
    for (int y = 0; y < 136; ++y) {
      for (int x = 0; x < 128; ++x) got += PtInRegion(region, x, y) ? '1' : '0';
      got += '\n';
    }
    DeleteObject(reinterpret_cast<HGDIOBJ>(region));
    // Without this, two empty shapes would agree and the comparison would prove nothing.
    EXPECT_NE(rows.find('1'), std::string::npos);
    EXPECT_EQ(got, rows) << "region " << r + 1;
  }
}

// Holds the lParam of each WM_COMMAND in order of arrival. It is global because the window
// procedure has no other link to the test.
std::vector<LPARAM> g_picks;
LRESULT CALLBACK Page(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_picks.push_back(lp);
  return DefWindowProcW(w, m, wp, lp);
}

TEST(StrataRegions, AClickNeverChoosesTheFirstRegion) {
  ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
  HMODULE dialogs = LoadLibraryW(u"ZEHSRLOC.DLL");
  WNDCLASSW c{};
  c.lpfnWndProc = Page;
  c.lpszClassName = u"ZeStrataRegionPage";
  RegisterClassW(&c);
  HWND page = CreateWindowExW(0, u"ZeStrataRegionPage", u"", 0, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  HWND control = CreateWindowExW(0, ZE_REGION_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 128, 136, page,
                                 reinterpret_cast<HANDLE>(150), nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  const StrataPrinterPicture p = ChooseStrataPrinterPicture(20, false, 1);
  SendPictureRegions(page, dialogs, p.bitmapId, p.regions);
  // Drops anything sent while the control was set up, so only the clicks below are counted.
  g_picks.clear();
  // The first point is exactly region 1's own point of this picture. The picks are zero-based, so
  // the expected 1, 2, 3 stand for regions 2, 3 and 4, and 0 never appears.
  for (POINT at : {POINT{31, 34}, POINT{60, 80}, POINT{70, 110}}) {
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  // Region 1's point lies inside the feeder: the click picks region 2.
  EXPECT_EQ(g_picks, (std::vector<LPARAM>{1, 2, 3}));
  DestroyWindow(page);
  FreeLibrary(dialogs);
}

}  // namespace
