/*
 * Exercises the registration of the four control classes as one set, then the data slot and the
 * painted edge of their windows. The classes are shared by the whole process, so the steps of the
 * first test build on each other and must keep their order. A registrar that notes each name and
 * can fail at a chosen position shows which registrations were tried.
 */
#include "driver/common/controls/control_classes.h"

#include <gtest/gtest.h>

namespace {

const char16_t* const kNames[] = {ZE_BITMAP_CLASS, ZE_REGION_CLASS, ZE_WATERMARK_CLASS, ZE_LAYOUT_CLASS};

WNDPROC ProcedureOf(const char16_t* name) {
  WNDCLASSW c{};
  return GetClassInfoW(nullptr, name, &c) ? c.lpfnWndProc : nullptr;
}

LRESULT CALLBACK Other(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

std::vector<std::u16string> g_tried;
int g_failAt = -1;
// The position counts from 0 since g_tried was last cleared, and -1 matches none. A 0 is how
// RegisterClassW reports failure.
WORD Failing(const WNDCLASSW* c) {
  g_tried.push_back(c->lpszClassName);
  if (int(g_tried.size()) - 1 == g_failAt) return 0;
  return RegisterClassW(c);
}

TEST(ControlClasses, RegisterOnceReplaceAForeignProcedureAndUndoAFailure) {
  // Another test may have left the classes registered, and the calls below need to start from
  // none.
  UnregisterPreviewControlClasses(nullptr);
  ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
  EXPECT_EQ(ProcedureOf(ZE_REGION_CLASS), &RgnSelectWndProc);
  EXPECT_EQ(ProcedureOf(ZE_LAYOUT_CLASS), &LayoutPreviewProc);
  // Twice: the classes of the first call stay.
  ze::controls::SetClassRegistrarForTests(Failing);
  g_failAt = -1;
  g_tried.clear();
  EXPECT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
  EXPECT_TRUE(g_tried.empty());
  // A class of the name with another procedure is replaced.
  UnregisterClassW(ZE_WATERMARK_CLASS, nullptr);
  WNDCLASSW foreign{};
  foreign.lpfnWndProc = Other;
  foreign.lpszClassName = ZE_WATERMARK_CLASS;
  ASSERT_NE(RegisterClassW(&foreign), 0);
  // False here means the name is free and still has to be registered: the foreign class is gone
  // afterwards.
  EXPECT_FALSE(PrepareControlClass(nullptr, ZE_WATERMARK_CLASS, WatermarkProc));
  EXPECT_EQ(ProcedureOf(ZE_WATERMARK_CLASS), nullptr);
  // The call above removed the foreign class, so it is put back to let the registration of the
  // whole set replace it.
  ASSERT_NE(RegisterClassW(&foreign), 0);
  EXPECT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
  EXPECT_EQ(ProcedureOf(ZE_WATERMARK_CLASS), &WatermarkProc);
  // The third registration fails: it and those before it go.
  UnregisterPreviewControlClasses(nullptr);
  g_tried.clear();
  g_failAt = 2;
  EXPECT_FALSE(RegisterPreviewControlClasses(nullptr, nullptr));
  // The list ends with the class that failed, so the fourth was not tried.
  EXPECT_EQ(g_tried, (std::vector<std::u16string>{ZE_BITMAP_CLASS, ZE_REGION_CLASS, ZE_WATERMARK_CLASS}));
  for (const char16_t* n : kNames) EXPECT_EQ(ProcedureOf(n), nullptr);
  ze::controls::SetClassRegistrarForTests(nullptr);
  EXPECT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
}

TEST(ControlClasses, EachKeepsItsBlockInSlotZeroAndPaintsItsEdge) {
  ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
  for (const char16_t* n : kNames) {
    HWND w = CreateWindowExW(0, n, u"", WS_CHILD, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(GetWindowLongPtrW(w, 0), 0);
    UpdateWindow(w);
    DestroyWindow(w);
  }
  // The previews' sunken edge: shadow on the left and top, light on the right and bottom.
  HWND w = CreateWindowExW(0, ZE_LAYOUT_CLASS, u"", WS_CHILD, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
  UpdateWindow(w);
  int width = 0, height = 0;
  std::vector<DWORD> px;
  ASSERT_TRUE(ze::ui::BitmapPixels(ze::ui::WindowSurface(w), &width, &height, &px));
  EXPECT_EQ(px[size_t(5 * width)], 0x808080u);           // left
  // Pixels are stored row by row, so 29 is the last column of the 30 wide window.
  EXPECT_EQ(px[size_t(5 * width + 29)], 0xFFFFFFu);      // right
  EXPECT_EQ(px[size_t(5 * width + 10)], 0xC0C0C0u);      // erased with the button face
  DestroyWindow(w);
}

}  // namespace
