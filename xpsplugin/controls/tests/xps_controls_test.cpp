#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/common/controls/control_classes.h"
#include "driver/common/controls/region_control.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/ui/controls.h"
#include "platform/ui/raster_dc.h"
#include "xpsplugin/controls/xps_control_classes.h"
#include "xpsplugin/controls/xps_printer_picture.h"

namespace {

bool ClassExists(LPCWSTR name) {
  WNDCLASSW c{};
  return GetClassInfoW(nullptr, name, &c) != FALSE;
}

WORD Refuse(const WNDCLASSW*) { return 0; }

TEST(XpsControlClassesTest, ClassesLiveFromTheFirstSheetToTheLastRelease) {
  ASSERT_EQ(XpsPreviewClassCount(), 0);
  ASSERT_TRUE(XpsRegisterPreviewControlClasses(nullptr, nullptr));
  // Neither themes nor TrackMouseEvent exist here: the unthemed path.
  EXPECT_FALSE(XpsThemeFunctionsAvailable());
  EXPECT_FALSE(XpsTrackMouseEventAvailable());
  // A second sheet only counts, even when a registration would now fail.
  ze::controls::SetClassRegistrarForTests(Refuse);
  EXPECT_TRUE(XpsRegisterPreviewControlClasses(nullptr, nullptr));
  ze::controls::SetClassRegistrarForTests(nullptr);
  EXPECT_EQ(XpsPreviewClassCount(), 2);
  XpsUnregisterPreviewControlClasses(nullptr, nullptr);
  for (LPCWSTR name : {ZE_BITMAP_CLASS, ZE_REGION_CLASS, ZE_WATERMARK_CLASS, ZE_LAYOUT_CLASS})
    EXPECT_TRUE(ClassExists(name)) << "closing the first sheet keeps the classes";
  XpsUnregisterPreviewControlClasses(nullptr, nullptr);
  for (LPCWSTR name : {ZE_BITMAP_CLASS, ZE_REGION_CLASS, ZE_WATERMARK_CLASS, ZE_LAYOUT_CLASS})
    EXPECT_FALSE(ClassExists(name));
  // A release too many leaves the count at 0.
  XpsUnregisterPreviewControlClasses(nullptr, nullptr);
  EXPECT_EQ(XpsPreviewClassCount(), 0);
  // The first registration failing: nothing counted, nothing left.
  ze::controls::SetClassRegistrarForTests(Refuse);
  EXPECT_FALSE(XpsRegisterPreviewControlClasses(nullptr, nullptr));
  ze::controls::SetClassRegistrarForTests(nullptr);
  EXPECT_EQ(XpsPreviewClassCount(), 0);
  EXPECT_FALSE(ClassExists(ZE_BITMAP_CLASS));
}

TEST(XpsPrinterPictureTest, PicturesAndRegionCountsFollowTheModelRow) {
  struct Case {
    int model;
    bool panel;
    int code;
    int picture;
    size_t regions;
  };
  const Case cases[] = {
      {6, false, 0, 301, 3},   {6, false, 2, 303, 5},    {6, false, 10, 313, 5},
      {6, false, 3, 301, 3},   // both extra-tray bits: the base picture
      {6, false, 11, 301, 3},  {17, false, 2, 411, 3},  // at most one extra tray: 2 counts as 0
      {17, true, 9, 404, 4},   {17, false, 9, 414, 4},   {4, false, 8, 311, 2},
      {4, false, 9, 301, 2},   {24, false, 0, 321, 2},   {59, false, 1, 461, 4},
      {99, false, 8, 393, 3},  {99, true, 8, 324, 3},    {1, true, -1, 321, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "model " << c.model << " code " << c.code);
    const XpsPrinterPicture p = XpsChoosePrinterPicture(c.model, c.panel, c.code);
    EXPECT_EQ(p.pictureId, c.picture);
    EXPECT_EQ(p.regions.size(), c.regions);
  }
  // The example row: trays added below, the first feeder's other outline
  // in the variant pictures, the trays kept.
  const XpsPrinterPicture base = XpsChoosePrinterPicture(6, false, 0), more = XpsChoosePrinterPicture(6, false, 2),
                          open = XpsChoosePrinterPicture(6, false, 8);
  ASSERT_EQ(base.regions[1].size(), 4u);
  EXPECT_EQ(base.regions[1][0].x, 36);
  EXPECT_EQ(base.regions[2][3].y, 75);
  EXPECT_EQ(more.regions[4][2].y, 129);
  EXPECT_EQ(open.regions[1].size(), 18u);
  EXPECT_EQ(open.regions[2][0].x, base.regions[2][0].x);
  EXPECT_EQ(base.regions[0].size(), 1u);  // the point no click can hit
  // Rows that share picture ids keep their own outlines; model 17's two
  // picture sets share one; model 22's variant outline is its base one.
  EXPECT_NE(XpsChoosePrinterPicture(3, false, 0).regions[1][0].x, base.regions[1][0].x);
  EXPECT_EQ(XpsChoosePrinterPicture(17, true, 0).regions[1][0].x, XpsChoosePrinterPicture(17, false, 0).regions[1][0].x);
  EXPECT_EQ(XpsChoosePrinterPicture(22, false, 8).regions[1].size(), 4u);
}

std::vector<LPARAM> g_picked;
LRESULT CALLBACK Page(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND && LOWORD(wp) == 150) g_picked.push_back(lp);
  return DefWindowProcW(w, m, wp, lp);
}

TEST(XpsPrinterPictureTest, TheSetupPicturePicksFeedersByClickAndKey) {
  ASSERT_TRUE(XpsRegisterPreviewControlClasses(nullptr, nullptr));
  WNDCLASSW c{};
  c.lpfnWndProc = Page;
  c.lpszClassName = u"ZeXpsPicturePage";
  RegisterClassW(&c);
  HWND page = CreateWindowExW(0, u"ZeXpsPicturePage", u"", 0, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND control = CreateWindowExW(0, ZE_REGION_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 160, 140, page,
                                 reinterpret_cast<HANDLE>(150), nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  XpsSheetState state{};
  state.modelCaps.modelId.set(6);
  SetPrinterPictureRegions(page, 1, &state);
  HGLOBAL h = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(control, 0));
  auto* d = static_cast<RegionCtlData*>(GlobalLock(h));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->count, 4);
  GlobalUnlock(h);
  g_picked.clear();
  const auto click = [&](int x, int y) {
    SendMessageW(control, WM_LBUTTONDOWN, 1, MAKELPARAM(x, y));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  };
  click(20, 20);  // region 1 is a single point: never hit
  click(70, 50);  // the first feeder
  click(70, 90);  // tray 2 (region 4)
  ASSERT_EQ(g_picked, (std::vector<LPARAM>{1, 3}));
  // The last region and Right: round to region 1 (index 0).
  SendMessageW(control, WM_KEYUP, 39, 0);
  EXPECT_EQ(g_picked.back(), 0);
  DestroyWindow(page);
  XpsUnregisterPreviewControlClasses(nullptr, nullptr);
}

// Every picture the table can choose is in both builds' dialog modules, and
// each outline lies on the printer drawn there: at least nine in ten of the
// pixels a click can hit are the picture's own, none beyond its edge.
TEST(XpsPrinterPictureTest, EveryChosenPictureExistsAndItsOutlinesLieOnIt) {
  for (LPCWSTR name : {u"ZEXWR511.DLL", u"ZEXVR531.DLL"}) {
    HMODULE module = LoadLibraryW(name);
    ASSERT_NE(module, nullptr);
    for (int model = 0; model <= 70; ++model)
      for (bool panel : {false, true})
        for (int code : {0, 1, 2, 8, 9, 10}) {
          const XpsPrinterPicture p = XpsChoosePrinterPicture(model, panel, code);
          SCOPED_TRACE(testing::Message() << "model " << model << " code " << code << " picture " << p.pictureId);
          HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(p.pictureId), RT_BITMAP);
          ASSERT_NE(found, nullptr);
          const auto* dib = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
          ASSERT_NE(dib, nullptr);
          BITMAPINFOHEADER h{};
          std::memcpy(&h, dib, sizeof h);
          ASSERT_EQ(h.biBitCount, 8);
          ASSERT_GT(h.biHeight, 0);
          const BYTE* bits = dib + h.biSize + 256 * sizeof(RGBQUAD);
          const LONG stride = (h.biWidth + 3) / 4 * 4;
          for (size_t r = 0; r < p.regions.size(); ++r) {
            const auto& polygon = p.regions[r];
            if (polygon.size() < 3) continue;  // the point no click hits
            HRGN region = CreatePolygonRgn(polygon.data(), static_cast<int>(polygon.size()), WINDING);
            int inside = 0, onPicture = 0;
            for (int y = -4; y < h.biHeight + 4; ++y)
              for (int x = -4; x < h.biWidth + 4; ++x) {
                if (!PtInRegion(region, x, y)) continue;
                ++inside;
                if (x >= 0 && y >= 0 && x < h.biWidth && y < h.biHeight &&
                    bits[static_cast<size_t>((h.biHeight - 1 - y) * stride + x)] != 0)
                  ++onPicture;
              }
            DeleteObject(reinterpret_cast<HGDIOBJ>(region));
            EXPECT_GT(inside, 0) << "region " << r + 1;
            EXPECT_GE(onPicture * 10, inside * 9) << "region " << r + 1;
          }
        }
    FreeLibrary(module);
  }
}

}  // namespace
