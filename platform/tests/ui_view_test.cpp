// Windows as a person sees them: controls placed in the template font's
// dialog units, what the check finds wrong, the list of controls, the
// rendered picture and clicks on it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/control_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/paint.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/window_view.h"

namespace {

constexpr auto Item = ze::ui::ChildItem;

std::vector<BYTE> Template(std::vector<ze::ui::DialogItem> items) {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.point_size = 9;
  t.face = u"MS Shell Dlg";
  t.title = u"Test";
  t.cx = 200;
  t.cy = 100;
  t.items = std::move(items);
  return ze::ui::BuildDialogTemplate(t);
}

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// A modeless dialog of the template, destroyed at the end of the test.
class Shown {
 public:
  explicit Shown(const std::vector<BYTE>& bytes)
      : window_(CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr, Quiet, 0)) {}
  ~Shown() { DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

bool Has(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

TEST(UiView, ControlsLieWhereTheTemplateFontsDialogUnitsPutThem) {
  Shown d(Template({Item(10, ZE_CLASS_BUTTON, u"Press", 0, 10, 20, 50, 14)}));
  ASSERT_TRUE(d.get());
  RECT units{10, 20, 60, 34};
  ASSERT_TRUE(MapDialogRect(d.get(), &units));
  RECT placed{};
  GetWindowRect(GetDlgItem(d.get(), 10), &placed);
  EXPECT_EQ(placed.left, units.left);
  EXPECT_EQ(placed.top, units.top);
  EXPECT_EQ(placed.right, units.right);
  EXPECT_EQ(placed.bottom, units.bottom);
  // The 9-point face is measured, not taken as the 8-point system font's.
  const ze::ui::BaseUnits own = ze::ui::DialogUnitsOf(d.get()), system = ze::ui::DialogUnitsOf(nullptr);
  EXPECT_GT(own.y, system.y);
  // A drop-down list is as tall as its field, whatever height the template
  // gives its list.
  Shown c(Template({Item(11, ZE_CLASS_COMBOBOX, u"", CBS_DROPDOWNLIST, 10, 10, 80, 100)}));
  RECT combo{};
  GetClientRect(GetDlgItem(c.get(), 11), &combo);
  EXPECT_LT(combo.bottom, 40);
}

TEST(UiView, TheCheckFindsOverlapsEscapesAndTextsThatDoNotFit) {
  Shown d(Template({Item(1, ZE_CLASS_BUTTON, u"One", 0, 10, 10, 50, 14),
                    Item(2, ZE_CLASS_BUTTON, u"Two", 0, 40, 12, 50, 14),  // over One
                    Item(3, ZE_CLASS_BUTTON, u"Group", BS_GROUPBOX, 100, 10, 90, 60),
                    Item(4, ZE_CLASS_BUTTON, u"Inside", BS_AUTOCHECKBOX, 106, 24, 70, 10),  // held by the group
                    Item(5, ZE_CLASS_STATIC, u"A label far too long for its place", 0, 10, 40, 30, 8),
                    Item(6, ZE_CLASS_BUTTON, u"Out", 0, 170, 80, 50, 14),  // past the right edge
                    Item(7, ZE_CLASS_BUTTON, u"", BS_AUTOCHECKBOX, 10, 60, 60, 10)}));
  const std::vector<std::string> p = ze::ui::LayoutProblems(d.get());
  EXPECT_TRUE(Has(p, "control 1 (Button) overlaps control 2 (Button)"));
  EXPECT_FALSE(Has(p, "control 4 (Button) overlaps"));
  EXPECT_FALSE(Has(p, "overlaps control 4 (Button)"));
  EXPECT_TRUE(Has(p, "control 5 (Static) \"A label far too long for its place\" does not fit"));
  EXPECT_TRUE(Has(p, "control 6 (Button) leaves its dialog"));
  EXPECT_TRUE(Has(p, "control 7 (Button) shows no text"));
  EXPECT_EQ(p.size(), 4u);
  // A text drawn in no font shows nothing, however short.
  SendMessageW(GetDlgItem(d.get(), 4), WM_SETFONT, 0, FALSE);
  EXPECT_TRUE(Has(ze::ui::LayoutProblems(d.get()), "control 4 (Button) \"Inside\" has no font"));
  // A pair the caller names as meant to overlap is left out.
  EXPECT_FALSE(Has(ze::ui::LayoutProblems(d.get(), {{2, 1}}), "overlaps"));
  // A copy in the very place of its like shows as one control; moved by a
  // unit, or with another text, it overlaps.
  Shown copies(Template({Item(1, ZE_CLASS_BUTTON, u"Fine", BS_AUTORADIOBUTTON, 10, 10, 60, 10),
                         Item(2, ZE_CLASS_BUTTON, u"Fine", BS_AUTORADIOBUTTON, 10, 10, 60, 10),
                         Item(3, ZE_CLASS_BUTTON, u"Fine", BS_AUTORADIOBUTTON, 10, 30, 60, 10),
                         Item(4, ZE_CLASS_BUTTON, u"Fine", BS_AUTORADIOBUTTON, 11, 30, 60, 10),
                         Item(5, ZE_CLASS_BUTTON, u"Fine", BS_AUTORADIOBUTTON, 10, 50, 60, 10),
                         Item(6, ZE_CLASS_BUTTON, u"Coarse", BS_AUTORADIOBUTTON, 10, 50, 60, 10)}));
  const std::vector<std::string> c = ze::ui::LayoutProblems(copies.get());
  EXPECT_FALSE(Has(c, "control 1 (Button) overlaps"));
  EXPECT_TRUE(Has(c, "control 3 (Button) overlaps control 4 (Button)"));
  EXPECT_TRUE(Has(c, "control 5 (Button) overlaps control 6 (Button)"));
  EXPECT_EQ(c.size(), 2u);
}

TEST(UiView, ClicksOnThePictureDriveTheControlsAndTheListShowsTheirState) {
  Shown d(Template({Item(1, ZE_CLASS_BUTTON, u"Switch", BS_AUTOCHECKBOX, 10, 10, 80, 10),
                    Item(2, ZE_CLASS_COMBOBOX, u"", CBS_DROPDOWNLIST, 10, 30, 80, 60)}));
  for (const char16_t* entry : {u"First", u"Second", u"Third"})
    SendDlgItemMessageW(d.get(), 2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  SendDlgItemMessageW(d.get(), 2, CB_SETCURSEL, 0, 0);
  POINT box{}, combo{};
  ASSERT_TRUE(ze::ui::ClientOrigin(d.get(), GetDlgItem(d.get(), 1), &box));
  ASSERT_TRUE(ze::ui::ClientOrigin(d.get(), GetDlgItem(d.get(), 2), &combo));
  EXPECT_TRUE(ze::ui::ClickAt(d.get(), POINT{box.x + 4, box.y + 4}));
  EXPECT_EQ(IsDlgButtonChecked(d.get(), 1), static_cast<UINT>(BST_CHECKED));
  // The first click drops the list, the second chooses its third row.
  ze::ui::ClickAt(d.get(), POINT{combo.x + 10, combo.y + 5});
  RECT list{};
  int row = 0;
  ASSERT_TRUE(ze::ui::DroppedListRect(GetDlgItem(d.get(), 2), &list, &row));
  ze::ui::ClickAt(d.get(), POINT{combo.x + 10, combo.y + list.top + 1 + 2 * row + row / 2});
  EXPECT_EQ(SendDlgItemMessageW(d.get(), 2, CB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(ze::ui::DroppedListRect(GetDlgItem(d.get(), 2), &list, &row));
  const std::string listed = ze::ui::DescribeWindow(d.get());
  EXPECT_NE(listed.find("id 1 Button \"Switch\""), std::string::npos) << listed;
  EXPECT_NE(listed.find("visible enabled checked"), std::string::npos) << listed;
  EXPECT_NE(listed.find("selection 2 of 3 \"Third\""), std::string::npos) << listed;
  // The picture: the caption's colour at the top, the face inside.
  HBITMAP picture = ze::ui::RenderWindow(d.get());
  int w = 0, h = 0;
  std::vector<DWORD> pixels;
  ASSERT_TRUE(ze::ui::BitmapPixels(picture, &w, &h, &pixels));
  DeleteObject(reinterpret_cast<HGDIOBJ>(picture));
  const ze::ui::FrameSize f = ze::ui::FrameOf(d.get());
  EXPECT_GT(f.top, f.left);
  EXPECT_EQ(pixels[size_t(8) * size_t(w) + size_t(w / 2)], 0x000080u);  // navy caption
  EXPECT_EQ(pixels[size_t(h - 6) * size_t(w) + size_t(w - 8)], 0xC0C0C0u);  // the face
}

}  // namespace
