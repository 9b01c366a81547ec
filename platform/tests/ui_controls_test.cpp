// Edits, list boxes, radio groups, spins and help as a user drives them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/help.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/paint.h"
#include "platform/ui/spin.h"

namespace {

constexpr int kEdit = 10, kNumber = 11, kList = 12, kRadioA = 20, kRadioB = 21, kRadioC = 22, kRadioD = 23;
constexpr int kUpDown = 30, kBar = 31, kTrack = 32, kVertBar = 33;

// A null cls means the class is named by its atom; with a cls given, atom is not used.
ze::ui::DialogItem Item(DWORD id, const char16_t* cls, WORD atom, DWORD style) {
  ze::ui::DialogItem i;
  i.id = id;
  if (cls) i.window_class.text = cls;
  else i.window_class.ordinal = atom;
  i.style = WS_CHILD | WS_VISIBLE | style;
  return i;
}

// Order matters for the radio buttons: WS_GROUP on kRadioA and kRadioC starts a group at each,
// which makes A with B and C with D the two sets the radio test presses.
std::vector<BYTE> ControlsDialog() {
  ze::ui::DialogTemplate t;
  t.cx = 200;
  t.cy = 100;
  t.items = {Item(kEdit, nullptr, ZE_CLASS_EDIT, 0),
             Item(kNumber, nullptr, ZE_CLASS_EDIT, ES_NUMBER),
             Item(kList, nullptr, ZE_CLASS_LISTBOX, 0),
             Item(kRadioA, nullptr, ZE_CLASS_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP),
             Item(kRadioB, nullptr, ZE_CLASS_BUTTON, BS_AUTORADIOBUTTON),
             Item(kRadioC, nullptr, ZE_CLASS_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP),
             Item(kRadioD, nullptr, ZE_CLASS_BUTTON, BS_AUTORADIOBUTTON),
             Item(kUpDown, u"msctls_updown32", 0, 0),
             Item(kBar, nullptr, ZE_CLASS_SCROLLBAR, SBS_HORZ),
             Item(kTrack, u"msctls_trackbar32", 0, 0),
             Item(kVertBar, nullptr, ZE_CLASS_SCROLLBAR, SBS_VERT)};
  return ze::ui::BuildDialogTemplate(t);
}

// What the dialog heard, one line a message.
std::vector<std::string> g_heard;

// Turns each message of interest into a line. A command becomes its id and notice code, with the
// current text added for kEdit: in "10 1024 abc" the code is EN_UPDATE, while 768 is EN_CHANGE and
// 1281 is EN_MAXTEXT. A scroll becomes h or v, the control's id, the scroll code and the position.
// It is a plain callback with no object behind it, so the lines go to the global g_heard.
INT_PTR CALLBACK Recorder(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto text = [&](int id) {
    WCHAR buf[64] = {};
    GetDlgItemTextW(dialog, id, buf, 64);
    std::string s;
    for (const WCHAR* p = buf; *p; ++p) s += static_cast<char>(*p);
    return s;
  };
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      g_heard.push_back(std::to_string(id) + " " + std::to_string(code) + (id == kEdit ? " " + text(kEdit) : ""));
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The high word is signed: a position of -1 arrives as 0xFFFF and would read 65535 without
      // the cast to SHORT.
      g_heard.push_back(std::string(message == WM_HSCROLL ? "h " : "v ") +
                        std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(lparam))) + " " +
                        std::to_string(LOWORD(wparam)) + " " + std::to_string(static_cast<SHORT>(HIWORD(wparam))));
      return TRUE;
    default: return FALSE;
  }
}

// Gives each test a fresh dialog. The log is cleared after creation, so notices sent while the
// controls were being made do not reach the first check.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    tpl_ = ControlsDialog();
    dialog_ = CreateDialogIndirectParamW(nullptr, tpl_.data(), nullptr, Recorder, 0);
    ASSERT_NE(dialog_, nullptr);
    g_heard.clear();
  }
  void TearDown() override { DestroyWindow(dialog_); }
  // Hands over the lines and leaves the log empty, so each check sees just what came since the
  // last call; some calls below serve only to discard.
  std::vector<std::string> Heard() {
    std::vector<std::string> h;
    h.swap(g_heard);
    return h;
  }
  std::vector<BYTE> tpl_;
  HWND dialog_ = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(Controls, EditsNotifyPerCharacterKeepTheirLimitAndModifyFlag) {
  SendDlgItemMessageW(dialog_, kEdit, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kEdit, EM_GETLIMITTEXT, 0, 0), 3);
  // A program's text: one update and one change, not modified; the limit
  // only binds typing.
  SetDlgItemTextW(dialog_, kEdit, u"wxyz");
  EXPECT_EQ(Heard(), (Lines{"10 1024 wxyz", "10 768 wxyz"}));
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kEdit, EM_GETMODIFY, 0, 0), FALSE);

  // Puts the text back under the limit of 3; the Heard call after it throws away the two notices
  // this causes.
  SetDlgItemTextW(dialog_, kEdit, u"ab");
  Heard();
  SendDlgItemMessageW(dialog_, kEdit, EM_SETSEL, 2, 2);
  ASSERT_TRUE(ze::ui::TypeText(dialog_, kEdit, u"cd"));  // d passes the limit
  // c brings the text to 3 characters and gives the usual pair; d is refused with EN_MAXTEXT alone
  // and the text stays.
  EXPECT_EQ(Heard(), (Lines{"10 1024 abc", "10 768 abc", "10 1281 abc"}));
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kEdit, EM_GETMODIFY, 0, 0), TRUE);
  // Backspace at the caret, then typing over a selection.
  ASSERT_TRUE(ze::ui::TypeText(dialog_, kEdit, u"\b"));
  SendDlgItemMessageW(dialog_, kEdit, EM_SETSEL, 0, 1);
  ASSERT_TRUE(ze::ui::TypeText(dialog_, kEdit, u"Z"));
  // Typing over the selected a gives one pair of notices for the replacement, with no separate
  // pair for the removal.
  EXPECT_EQ(Heard(), (Lines{"10 1024 ab", "10 768 ab", "10 1024 Zb", "10 768 Zb"}));
  // Both start at 9 so that the 1s must come from the control: the caret stands behind the new Z
  // with nothing selected.
  DWORD start = 9, end = 9;
  SendDlgItemMessageW(dialog_, kEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 1u);
  // Backspace at the start erases nothing and says nothing.
  SendDlgItemMessageW(dialog_, kEdit, EM_SETSEL, 0, 0);
  ASSERT_TRUE(ze::ui::TypeText(dialog_, kEdit, u"\b"));
  EXPECT_TRUE(Heard().empty());
  SendDlgItemMessageW(dialog_, kEdit, EM_SETMODIFY, FALSE, 0);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kEdit, EM_GETMODIFY, 0, 0), FALSE);

  // A number edit refuses other characters with a beep.
  ze::ui::TakeBeeps();
  ASSERT_TRUE(ze::ui::TypeText(dialog_, kNumber, u"1-2"));
  WCHAR buf[8];
  GetDlgItemTextW(dialog_, kNumber, buf, 8);
  EXPECT_EQ(std::u16string(buf), u"12");
  EXPECT_EQ(ze::ui::TakeBeeps(), 1);

  // Focus notices go to the edit entered and the one left.
  Heard();
  ze::ui::FocusEdit(dialog_, kEdit);
  ze::ui::FocusEdit(dialog_, kNumber);
  ze::ui::LeaveEdit(dialog_, kNumber);
  // Leaving comes before entering: 512, EN_KILLFOCUS, for the old edit precedes 256, EN_SETFOCUS,
  // for the new. Recorder adds text for kEdit only, so the lines of 11 have none.
  EXPECT_EQ(Heard(), (Lines{"10 256 Zb", "10 512 Zb", "11 256", "11 512"}));
  // A disabled edit takes no typing.
  EnableWindow(GetDlgItem(dialog_, kEdit), FALSE);
  EXPECT_FALSE(ze::ui::TypeText(dialog_, kEdit, u"x"));
}

TEST_F(Controls, ListBoxesKeepItemsAndReportSelectionAndDoubleClick) {
  for (const char16_t* t : {u"A4", u"Letter", u"Legal"})
    SendDlgItemMessageW(dialog_, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendDlgItemMessageW(dialog_, kList, LB_SETITEMDATA, 1, 356);
  // B5 goes in front and moves Letter from index 1 to 2; its item data 356 must move along with
  // it. Legal moves to 3.
  SendDlgItemMessageW(dialog_, kList, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"B5"));
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kList, LB_GETITEMDATA, 2, 0), 356);
  // A start of -1 searches the whole list; the match is on the full string but ignores case.
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(u"legal")),
            3);
  WCHAR buf[16];
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kList, LB_GETTEXTLEN, 2, 0), 6);
  SendDlgItemMessageW(dialog_, kList, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf));
  EXPECT_EQ(std::u16string(buf), u"Letter");
  // Setting the selection is silent; a user's choice is not.
  SendDlgItemMessageW(dialog_, kList, LB_SETCURSEL, 1, 0);
  EXPECT_TRUE(Heard().empty());
  ASSERT_TRUE(ze::ui::ChooseListItem(dialog_, kList, 2, true));
  EXPECT_EQ(Heard(), (Lines{"12 1", "12 2"}));
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kList, LB_GETCURSEL, 0, 0), 2);
  EXPECT_FALSE(ze::ui::ChooseListItem(dialog_, kList, 4));
  SendDlgItemMessageW(dialog_, kList, LB_DELETESTRING, 0, 0);
  // The item removed stood before the selection, so the index drops from 2 to 1 and still means
  // Letter.
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kList, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kList, LB_GETCOUNT, 0, 0), 3);
}

// A subclassed control: its procedure sees every message first and passes
// it on to the control's own, whose behaviour stays; the update area is the
// union of what was invalidated, and the paint takes it. A dialog's
// procedure is not a window procedure to replace.
WNDPROC g_listProcedure = nullptr;
std::vector<UINT> g_subclassHeard;
// Logs the message before passing it on. It forwards through g_listProcedure, so that must hold
// the control's own procedure before this one is installed.
LRESULT CALLBACK Subclass(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  g_subclassHeard.push_back(message);
  return CallWindowProcW(g_listProcedure, w, message, wparam, lparam);
}

TEST_F(Controls, SubclassedControlsAndTheirUpdateAreas) {
  HWND list = GetDlgItem(dialog_, kList);
  g_listProcedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(list, GWLP_WNDPROC));
  ASSERT_NE(g_listProcedure, nullptr);
  EXPECT_EQ(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)),
            reinterpret_cast<LONG_PTR>(g_listProcedure));
  g_subclassHeard.clear();
  SendDlgItemMessageW(dialog_, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"A4"));
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kList, LB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(g_subclassHeard, (std::vector<UINT>{LB_ADDSTRING, LB_GETCOUNT}));

  MoveWindow(list, 0, 0, 100, 40, FALSE);
  RECT client{};
  ASSERT_TRUE(GetClientRect(list, &client));
  // Paints whatever is pending, so the update area starts empty and holds only the two rectangles
  // invalidated next.
  UpdateWindow(list);
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(list, &update, FALSE));
  const RECT a{2, 3, 10, 8}, b{6, 1, 20, 5};
  InvalidateRect(list, &a, FALSE);
  InvalidateRect(list, &b, FALSE);
  // The smallest rectangle around both: left min(2, 6) = 2, top min(3, 1) = 1, right max(10, 20) =
  // 20, bottom max(8, 5) = 8.
  ASSERT_TRUE(GetUpdateRect(list, &update, FALSE));
  EXPECT_EQ(update.left, 2);
  EXPECT_EQ(update.top, 1);
  EXPECT_EQ(update.right, 20);
  EXPECT_EQ(update.bottom, 8);
  // Sends WM_PAINT at once, through the subclass as well, and the paint leaves no update area
  // behind.
  UpdateWindow(list);
  EXPECT_EQ(g_subclassHeard.back(), static_cast<UINT>(WM_PAINT));
  EXPECT_EQ(ze::ui::LastPaintRect(list).right, 20);
  EXPECT_FALSE(GetUpdateRect(list, &update, FALSE));
  InvalidateRect(list, nullptr, FALSE);
  ASSERT_TRUE(GetUpdateRect(list, &update, FALSE));
  EXPECT_EQ(update.right, client.right);

  // Put back, the control's own procedure is the one.
  SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProcedure));
  g_subclassHeard.clear();
  SendDlgItemMessageW(dialog_, kList, LB_GETCOUNT, 0, 0);
  EXPECT_TRUE(g_subclassHeard.empty());
  EXPECT_EQ(SetWindowLongPtrW(dialog_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)), 0);
}

TEST_F(Controls, RadioButtonsClearOnlyTheirOwnGroup) {
  ze::ui::PressButton(dialog_, kRadioA);
  ze::ui::PressButton(dialog_, kRadioD);
  // B clears A, its partner, and leaves D alone, which belongs to the group begun at C.
  ze::ui::PressButton(dialog_, kRadioB);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioA), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioB), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioD), static_cast<UINT>(BST_CHECKED));
  // Works on the ids from C to D, so B, outside that range, stays checked.
  CheckRadioButton(dialog_, kRadioC, kRadioD, kRadioC);
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioC), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioD), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog_, kRadioB), static_cast<UINT>(BST_CHECKED));
}

TEST_F(Controls, SpinsReportAsTheRealControlsDo) {
  // An up-down control with the range lower -1, upper 0 only reports a
  // direction: up gives 0 every time, down -1 every time.
  SendDlgItemMessageW(dialog_, kUpDown, UDM_SETRANGE, 0, static_cast<LPARAM>(0xFFFF0000u));
  // The low word is the upper bound and the high word the lower one, so 0xFFFF is -1 as 16 bits.
  const LRESULT range = SendDlgItemMessageW(dialog_, kUpDown, UDM_GETRANGE, 0, 0);
  EXPECT_EQ(LOWORD(range), 0);
  EXPECT_EQ(HIWORD(range), 0xFFFF);
  for (int code : {SB_LINEUP, SB_LINEUP, SB_LINEDOWN, SB_LINEDOWN, SB_LINEUP})
    ASSERT_TRUE(ze::ui::Scroll(dialog_, kUpDown, code));
  // Each step sends two messages: code 4, SB_THUMBPOSITION, with the new position, then code 8,
  // SB_ENDSCROLL. The repeated up and down steps stay at 0 and -1.
  EXPECT_EQ(Heard(), (Lines{"v 30 4 0", "v 30 8 0", "v 30 4 0", "v 30 8 0", "v 30 4 -1", "v 30 8 -1", "v 30 4 -1",
                            "v 30 8 -1", "v 30 4 0", "v 30 8 0"}));
  EXPECT_FALSE(ze::ui::Scroll(dialog_, kUpDown, SB_PAGEUP));
  // With a wider range it counts and stays at its bounds.
  SendDlgItemMessageW(dialog_, kUpDown, UDM_SETRANGE, 0, MAKELPARAM(2, 0));
  SendDlgItemMessageW(dialog_, kUpDown, UDM_SETPOS, 0, MAKELPARAM(1, 0));
  ze::ui::Scroll(dialog_, kUpDown, SB_LINEUP);
  ze::ui::Scroll(dialog_, kUpDown, SB_LINEUP);
  EXPECT_EQ(LOWORD(SendDlgItemMessageW(dialog_, kUpDown, UDM_GETPOS, 0, 0)), 2);
  Heard();

  // A scroll bar sends the code and leaves its position to the dialog.
  HWND bar = GetDlgItem(dialog_, kBar);
  SetScrollRange(bar, SB_CTL, 0, 1, FALSE);
  // Returns the old position, 0; the 5 asked for is cut to the range's upper end of 1.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 5, FALSE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);
  ASSERT_TRUE(ze::ui::Scroll(dialog_, kBar, SB_LINERIGHT));
  ASSERT_TRUE(ze::ui::Scroll(dialog_, kVertBar, SB_THUMBPOSITION, 7));
  EXPECT_EQ(Heard(), (Lines{"h 31 1 0", "h 31 8 0", "v 33 4 7", "v 33 8 0"}));
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1);

  // A trackbar moves itself first, by its page, within its range.
  SendDlgItemMessageW(dialog_, kTrack, TBM_SETRANGE, TRUE, MAKELPARAM(1, 600));
  SendDlgItemMessageW(dialog_, kTrack, TBM_SETPAGESIZE, 0, 10);
  SendDlgItemMessageW(dialog_, kTrack, TBM_SETPOS, TRUE, 595);
  ASSERT_TRUE(ze::ui::Scroll(dialog_, kTrack, TB_PAGEDOWN));
  // 595 + 10 = 605 passes the end, so it stops at 600.
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kTrack, TBM_GETPOS, 0, 0), 600);
  ASSERT_TRUE(ze::ui::Scroll(dialog_, kTrack, TB_THUMBTRACK, -5));
  // The -5 is raised to the lower bound 1 before the message goes out. The paging line carries 0,
  // since here the position travels with the thumb code only.
  EXPECT_EQ(Heard(), (Lines{"h 32 3 0", "h 32 8 0", "h 32 5 1", "h 32 8 0"}));
  EXPECT_EQ(ze::ui::SpinPosition(dialog_, kTrack), 1);
}

TEST(Keyboard, KeyStateFollowsPressAndRelease) {
  // The sign bit tells that a key is down; the low bit is a toggle state, so the test looks at the
  // sign and not for an exact 0.
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  ze::ui::SetKeyDown(VK_SHIFT, true);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  ze::ui::SetKeyDown(VK_SHIFT, false);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_EQ(GetKeyState(-1), 0);
}

TEST(Help, HtmlHelpAndWinHelpAreRecorded) {
  ze::ui::TakeHelpCalls();
  HWND viewer = HtmlHelpW(GetDesktopWindow(), u"/x/help.chm>popup", HH_HELP_CONTEXT, 5020);
  EXPECT_NE(viewer, nullptr);
  // Gives back no window but is recorded all the same, which makes WinHelp the third entry,
  // calls[2].
  EXPECT_EQ(HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0), nullptr);
  EXPECT_TRUE(WinHelpW(nullptr, u"old.hlp", HELP_CONTEXT, 7));
  auto calls = ze::ui::TakeHelpCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].html);
  EXPECT_EQ(calls[0].caller, GetDesktopWindow());
  EXPECT_EQ(calls[0].file, u"/x/help.chm>popup");
  EXPECT_EQ(calls[0].data, 5020u);
  EXPECT_FALSE(calls[2].html);
  EXPECT_EQ(calls[2].command, static_cast<UINT>(HELP_CONTEXT));
}

TEST(ModalDialogs, StrictModeRecordsAnUnscriptedDialog) {
  std::vector<BYTE> tpl = ControlsDialog();
  // A scripted answer left from elsewhere would be used up here and the dialog would not count as
  // unscripted.
  ze::ui::ClearDialogAnswers();
  ze::ui::RequireDialogScripts(true);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.data(), nullptr, Recorder, 0), IDCANCEL);
  ze::ui::RequireDialogScripts(false);
  // Both runs end in IDCANCEL; only the strict one leaves an entry. It is 0, as a template in
  // memory brings no resource id.
  EXPECT_EQ(ze::ui::TakeUnscriptedDialogs(), std::vector<UINT>{0});
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.data(), nullptr, Recorder, 0), IDCANCEL);
  EXPECT_TRUE(ze::ui::TakeUnscriptedDialogs().empty());
}

}  // namespace


TEST(CommonDialogs, PickersTakeTheScriptedChoiceOrChangeNothing) {
  LOGFONTW font{};
  font.lfWeight = 400;
  CHOOSEFONTW f{};
  f.lStructSize = sizeof f;
  f.lpLogFont = &font;
  f.iPointSize = 720;
  EXPECT_FALSE(ChooseFontW(&f));  // nobody answered: cancelled
  ze::ui::QueueFontAnswer([](CHOOSEFONTW& c) {
    c.lpLogFont->lfWeight = 700;
    c.iPointSize = 125;  // 12.5 points
    return false;      // then cancelled
  });
  EXPECT_FALSE(ChooseFontW(&f));
  // The answer wrote 700 through lpLogFont, yet the caller's font is as before, so a cancelled
  // picker's edits must not reach it.
  EXPECT_EQ(font.lfWeight, 400);
  EXPECT_EQ(f.iPointSize, 720);
  ze::ui::QueueFontAnswer([](CHOOSEFONTW& c) {
    c.lpLogFont->lfWeight = 700;
    c.iPointSize = 125;
    return true;
  });
  EXPECT_TRUE(ChooseFontW(&f));
  EXPECT_EQ(font.lfWeight, 700);
  EXPECT_EQ(f.iPointSize, 125);
  // Cancelled pickers count too: one unanswered, one cancelled by its answer and one accepted.
  EXPECT_EQ(ze::ui::TakeFontPickers(), 3);

  COLORREF custom[16] = {};
  CHOOSECOLORW c{};
  c.lStructSize = sizeof c;
  c.lpCustColors = custom;
  ze::ui::QueueColorAnswer([](CHOOSECOLORW& k) {
    k.rgbResult = 0x01FF8040;  // the picker keeps to 24 bits
    k.lpCustColors[15] = 0x123456;
    return true;
  });
  EXPECT_TRUE(ChooseColorW(&c));
  EXPECT_EQ(c.rgbResult, 0xFF8040u);
  EXPECT_EQ(custom[15], 0x123456u);
  // The array of custom colours is required; without it the picker fails.
  c.lpCustColors = nullptr;
  EXPECT_FALSE(ChooseColorW(&c));
}

TEST_F(Controls, APasswordEditShowsOnlyMasks) {
  SendDlgItemMessageW(dialog_, kEdit, EM_SETPASSWORDCHAR, u'*', 0);
  ASSERT_TRUE(ze::ui::TypeText(dialog_, kEdit, u"s3cr"));
  EXPECT_EQ(ze::ui::ShownText(dialog_, kEdit), u"****");
  WCHAR buf[8] = {};
  GetDlgItemTextW(dialog_, kEdit, buf, 8);  // its owner reads the text
  EXPECT_EQ(std::u16string(buf), u"s3cr");
  EXPECT_EQ(SendDlgItemMessageW(dialog_, kEdit, EM_GETPASSWORDCHAR, 0, 0), u'*');
}
