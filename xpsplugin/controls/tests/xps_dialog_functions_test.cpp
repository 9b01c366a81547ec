/*
 * Drives the edit checks and dialog helpers through a real dialog that holds one edit and one
 * combo. Host passes the edit's notifications to the numeric or the text handler, as g_check says,
 * so a test sets g_check first, then types and reads back the text, the beeps and sometimes the
 * caret. Both handlers share g_kept as the text to restore. The combo and the range message are
 * tested by direct calls that do not go through Host.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "xpsplugin/controls/xps_dialog_functions.h"

namespace {

constexpr int kEdit = 100, kCombo = 101;

// What the host dialog checks its edit with.
struct Check {
  // True routes to the numeric handler, false to the text filter; the bounds and signedField serve
  // the first, the remaining fields the second.
  bool numeric = true;
  LONG minimum = 1, maximum = 5;
  BOOL signedField = FALSE;
  WCHAR lowest = 32, highest = 126;
  int maxLength = 16, kind = 0;
};
Check g_check;
// Must last between notifications: EN_CHANGE stores the accepted text here, and the next EN_UPDATE
// puts it back if it refuses a character.
WCHAR g_kept[kXpsKeptEditChars];

INT_PTR CALLBACK Host(HWND d, UINT m, WPARAM wp, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m != WM_COMMAND || LOWORD(wp) != kEdit) return FALSE;
  const Check& c = g_check;
  if (c.numeric)
    XpsHandleNumericEditNotify(d, HIWORD(wp), kEdit, 3, c.minimum, c.maximum, g_kept, c.signedField);
  else
    XpsFilterEditInput(d, HIWORD(wp), kEdit, u"none", c.lowest, c.highest, c.maxLength, g_kept, kXpsKeptEditChars,
                       c.kind);
  return TRUE;
}

class XpsEditCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ze::ui::DialogTemplate t;
    t.cx = 100;
    t.cy = 40;
    ze::ui::DialogItem edit;
    edit.id = kEdit;
    edit.window_class.ordinal = ZE_CLASS_EDIT;
    edit.style = WS_CHILD | WS_VISIBLE;
    edit.cx = 60;
    edit.cy = 12;
    ze::ui::DialogItem combo = edit;
    combo.id = kCombo;
    combo.window_class.ordinal = ZE_CLASS_COMBOBOX;
    t.items = {edit, combo};
    bytes_ = ze::ui::BuildDialogTemplate(t);
    dialog_ = CreateDialogIndirectParamW(nullptr, bytes_.data(), nullptr, Host, 0);
    ASSERT_NE(dialog_, nullptr);
    ze::ui::TakeBeeps();
  }
  void TearDown() override { DestroyWindow(dialog_); }
  std::u16string Text() {
    WCHAR t[64] = {};
    GetDlgItemTextW(dialog_, kEdit, t, 64);
    return t;
  }
  // Starts from `start` (focus taken, so that it is the kept text), then
  // types `typed` at the end.
  void Type(const std::u16string& start, const std::u16string& typed) {
    SetDlgItemTextW(dialog_, kEdit, start.c_str());
    ze::ui::FocusEdit(dialog_, kEdit);
    // Typing goes in at the caret, and the handlers judge the text by the caret position, so the
    // caret is first set behind the last character. Beeps from this preparation are then dropped,
    // so that only the typing counts.
    SendDlgItemMessageW(dialog_, kEdit, EM_SETSEL, start.size(), static_cast<LPARAM>(start.size()));
    ze::ui::TakeBeeps();
    ze::ui::TypeText(dialog_, kEdit, typed);
  }
  std::vector<BYTE> bytes_;
  HWND dialog_ = nullptr;
};

TEST_F(XpsEditCheckTest, NumbersAreBoundedAndBadCharactersUndone) {
  struct Case {
    BOOL signedField;
    const char16_t *start, *typed, *result;
    int beeps;
    // -1 leaves the caret unchecked for that row.
    LONG caret;
  };
  const Case cases[] = {
      {FALSE, u"", u"7", u"5", 0, -1},     // above the maximum: the maximum
      {FALSE, u"", u"0", u"1", 0, -1},     // "0" alone: below the minimum
      {FALSE, u"2", u"x", u"2", 1, 1},     // a letter: refused, caret back where it was
      {FALSE, u"", u"-", u"", 1, 0},       // no sign in an unsigned field
      {TRUE, u"", u"-", u"-", 0, -1},      // a leading sign
      {TRUE, u"", u"--", u"-", 1, 1},      // a second sign refused
      {FALSE, u"1", u"0", u"5", 0, -1},    // "10": a 0 after the first character counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed " << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    g_check = Check{};
    g_check.signedField = c.signedField;
    // With the default minimum of 1 no negative number could stand, so signed rows run from -5 to
    // 5.
    if (c.signedField) g_check.minimum = -5;
    Type(c.start, c.typed);
    EXPECT_EQ(Text(), c.result);
    EXPECT_EQ(ze::ui::TakeBeeps(), c.beeps);
    if (c.caret >= 0) {
      DWORD start = 0;
      SendDlgItemMessageW(dialog_, kEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
      EXPECT_EQ(static_cast<LONG>(start), c.caret);
    }
  }
  // Left empty: the default.
  g_check = Check{};
  // Leaving the field sends EN_KILLFOCUS, which finds a length of 0 and writes the 3 that Host
  // passes as the default.
  SetDlgItemTextW(dialog_, kEdit, u"");
  ze::ui::LeaveEdit(dialog_, kEdit);
  EXPECT_EQ(Text(), u"3");
}

TEST_F(XpsEditCheckTest, TextKeepsToItsCharactersKindAndLength) {
  g_check = Check{};
  g_check.numeric = false;
  // The quote typed next is code 34, inside 32 to 126, and the text stays far below 16 characters,
  // so neither range nor length accounts for its refusal.
  g_check.kind = 4;
  Type(u"ab", u"\"");
  EXPECT_EQ(Text(), u"ab");
  EXPECT_EQ(ze::ui::TakeBeeps(), 1);
  Type(u"ab", u"\x7f");  // above the range
  EXPECT_EQ(Text(), u"ab");
  Type(std::u16string(16, u'x'), u"y");
  EXPECT_EQ(Text(), std::u16string(16, u'x'));
  EXPECT_EQ(ze::ui::TakeBeeps(), 1);
  g_check.kind = 8;
  // The comma is undone and the caret returns to its place behind the a, so the b that follows
  // joins it.
  Type(u"a", u",b");
  EXPECT_EQ(Text(), u"ab");
  SetDlgItemTextW(dialog_, kEdit, u"");
  ze::ui::LeaveEdit(dialog_, kEdit);
  EXPECT_EQ(Text(), u"none");
}

TEST_F(XpsEditCheckTest, ComboEntriesCarryTheirPositionAndTheRangeMessageFallsBack) {
  // No string module: empty texts, item data still 0, 1, 2.
  EXPECT_EQ(XpsFillComboFromStringRange(dialog_, nullptr, kCombo, 3, 10100, 2), 2);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kCombo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kCombo, CB_GETITEMDATA, 1, 0), 1);
  // The three entries have positions 0 to 2, so a wanted 3 matches none and 0 comes back.
  EXPECT_EQ(XpsFillComboFromStringRange(dialog_, nullptr, kCombo, 3, 10100, 3), 0);
  ze::ui::TakeMessageBoxes();
  // No sheet state means no string module: the built-in pattern is filled with an empty name, then
  // -180 and 180.
  XpsShowRangeMessage(nullptr, dialog_, 2707, -180, 180);
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Number Error\n -180 -- 180");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONWARNING));
}

}  // namespace
