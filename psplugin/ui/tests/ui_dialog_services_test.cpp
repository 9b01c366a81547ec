/*
 * Exercises the plug-in's dialog helpers in a headless user interface: message boxes from
 * resources, a notice that can be dismissed, showing and hiding control ranges, number fields and
 * a sheet refresh. The fixture loads a module with the test's resources and resets the shared UI
 * state around each test. Open builds modeless dialogs in memory, and their procedures work on
 * file-level globals that a test fills before it sends messages. The outcome is read back from
 * recorded boxes and beeps, from control states and from an INI file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sheet_pages.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_messages.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

class UiDialogServices : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(u"ZePsUiFixture.dll");
    ASSERT_TRUE(module_);
    // Reset first, then store the module: the other way round, the reset would wipe the handle.
    UiState() = PsUiState{};
    UiState().pluginModule = module_;
    // 2057 is English (United Kingdom), so the texts expected below do not depend on the machine's
    // own locale.
    ASSERT_TRUE(ze::locale::SetUserDefaultLocale(2057));
    // The results are dropped on purpose: taking a record empties it, so each test counts its own
    // boxes and beeps from zero.
    ze::ui::TakeMessageBoxes();
    ze::ui::TakeBeeps();
  }
  void TearDown() override {
    // Windows go while the module is still loaded, and the state lets go of the handle before the
    // library is freed.
    for (HWND w : windows_) DestroyWindow(w);
    ze::ui::ClearDialogAnswers();
    ze::locale::SetUserDefaultLocale(0);
    UiState() = PsUiState{};
    FreeLibrary(module_);
  }
  // A modeless dialog with these controls and procedure, closed at the end.
  HWND Open(const std::vector<std::pair<DWORD, WORD>>& controls, DLGPROC procedure, HWND owner = nullptr) {
    ze::ui::DialogTemplate t;
    for (auto [id, window_class] : controls) {
      ze::ui::DialogItem item;
      item.id = id;
      item.window_class.ordinal = window_class;
      // Without WS_VISIBLE a control would start hidden, and a check that an untouched control is
      // still visible would fail.
      item.style = WS_CHILD | WS_VISIBLE;
      t.items.push_back(item);
    }
    const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
    // The creation parameter is 0, so a procedure gets no context of its own and has to use the
    // globals.
    HWND w = CreateDialogIndirectParamW(nullptr, bytes.data(), owner, procedure, 0);
    // An owned dialog is not listed: Windows destroys it with its owner, and TearDown would
    // otherwise destroy it twice.
    if (w && !owner) windows_.push_back(w);
    return w;
  }
  HMODULE module_ = nullptr;
  std::vector<HWND> windows_;
};

TEST_F(UiDialogServices, ResourceMessagesAreCutToTheBoxesLimits) {
  // The one queued answer goes to the first box; the second has none and returns IDOK.
  ze::ui::QueueMessageBoxAnswer(IDCANCEL);
  EXPECT_EQ(ShowResourceMessage(nullptr, 10060, 10061, MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
  // Caption id 0: the system's caption.
  EXPECT_EQ(ShowResourceMessage(nullptr, 8001, 0, MB_OK), IDOK);
  // A caption longer than 159 characters.
  ShowResourceMessage(nullptr, 8001, 10062, MB_OK);
  auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, std::u16string(599, u't'));
  EXPECT_EQ(boxes[0].caption, u"Error");
  EXPECT_EQ(boxes[0].type, MB_OKCANCEL | MB_ICONWARNING);
  EXPECT_EQ(boxes[1].text, u"Input Job Name");
  EXPECT_EQ(boxes[1].caption, u"");
  EXPECT_EQ(boxes[2].caption, std::u16string(159, u'c'));
}

TEST_F(UiDialogServices, TheSharedPrinterNoticeUntilItIsDismissedForGood) {
  // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/ze_psui_alert_XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string ini = std::string(folder) + "/ZEPS.INI";
  // Widening character by character works only because the path is plain ASCII.
  const std::u16string ini16(ini.begin(), ini.end());
  struct Row {
    const char* flag;                             // AllertFlag1 before, or null
    std::function<void(HWND)> user;               // what the user does, when shown
    bool shown;
    UINT flag_after;
  };
  // Box 6005 starts checked. OK with it still checked leaves the flag at 0, clearing it before OK
  // stores 1, and IDCANCEL stores 1 with the box untouched. Both 1 and 7 keep the notice away, and
  // 7 stays 7 because a notice that is not shown writes nothing.
  const Row rows[] = {
      {nullptr, [](HWND d) { ze::ui::PressButton(d, IDOK); }, true, 0},
      {"0", [](HWND d) { ze::ui::PressButton(d, 6005), ze::ui::PressButton(d, IDOK); }, true, 1},
      {nullptr, [](HWND d) { ze::ui::PressButton(d, IDCANCEL); }, true, 1},
      {"1", [](HWND d) { ze::ui::PressButton(d, IDOK); }, false, 1},
      {"7", [](HWND d) { ze::ui::PressButton(d, IDOK); }, false, 7},
  };
  // Counted before the first row, so an icon left behind by a row shows up as a difference.
  const size_t icons = ze::ui::LiveIcons();
  for (const Row& row : rows) {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the notice reads it.
    std::ofstream(ini, std::ios::trunc) << "[OEMFiles]\nOEMConfigFile1=Zew_r04I.dll\n"
                                        << (row.flag ? std::string("[DisplayAllert]\nAllertFlag1=") + row.flag + "\n"
                                                     : std::string());
    bool shown = false, checked = false;
    // The answer runs only if the notice opens, which is how the test learns whether it was shown.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      shown = true;
      checked = IsDlgButtonChecked(d.window, 6005) == BST_CHECKED;
      row.user(d.window);
    });
    PsUiSheetState state{};
    // The state holds a bare pointer into ini16, which has to outlive the call.
    state.pluginIniPath = ini16.c_str();
    ShowAlertOnce(nullptr, state);
    // A notice that was not shown leaves its answer queued, with references to this row's locals;
    // it must not reach the next row.
    ze::ui::ClearDialogAnswers();
    EXPECT_EQ(shown, row.shown) << row.flag_after;
    if (shown) {
      EXPECT_TRUE(checked);
    }
    // The default of 0 lets the first row pass whether OK writes a 0 or leaves the key missing.
    EXPECT_EQ(GetPrivateProfileIntW(u"DisplayAllert", u"AllertFlag1", 0, ini16.c_str()), row.flag_after);
    EXPECT_EQ(ze::ui::LiveIcons(), icons);  // the notice's icon goes with it
  }
  std::filesystem::remove_all(folder);
}

TEST_F(UiDialogServices, ShownRangesAreEnabledAndHiddenOnesDisabled) {
  HWND d = Open({{10, ZE_CLASS_BUTTON}, {11, ZE_CLASS_EDIT}, {12, ZE_CLASS_BUTTON}, {13, ZE_CLASS_STATIC}},
                [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; });
  ASSERT_TRUE(d);
  // Both ends belong to the range: 12 is hidden with it, 13 is not.
  ShowDlgItemRange(d, 10, 12, FALSE);
  for (int id : {10, 11, 12}) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, id))) << id;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
  }
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 13)));
  // This range overlaps the hidden one: 11 and 12 come back, 13 was visible all along, and 10
  // stays hidden because it lies outside.
  ShowDlgItemRange(d, 11, 13, TRUE);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 10)));
  for (int id : {11, 12, 13}) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, id))) << id;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, id))) << id;
  }
}

// The guard's settings for the dialog below.
struct Guard {
  int empty_value, minimum, maximum;
  BOOL allow_sign;
};
// Has to be set before a test types, since NumberDialog reads it at each notification of the edit.
Guard g_guard;
// File scope keeps the contents from one notification to the next.
WCHAR g_saved[12];

INT_PTR CALLBACK NumberDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  // For a control, the low word of wparam is its id and the high word the notification code, which
  // the guard gets below.
  if (message != WM_COMMAND || LOWORD(wparam) != 20) return FALSE;
  NumericEditGuard(dialog, HIWORD(wparam), 20, g_guard.empty_value, g_guard.minimum, g_guard.maximum, g_saved,
                   g_guard.allow_sign);
  return TRUE;
}

TEST_F(UiDialogServices, NumericFieldsTakeDigitsAndKeepTheirRange) {
  struct Row {
    Guard guard;
    const char16_t* before;
    DWORD caret;  // where the user types
    const char16_t* typed;
    const char16_t* after;
    DWORD caret_after;
    int beeps;
  };
  // In "12a" the 1 and the 2 are taken and the a is refused with one beep, so the caret stays at
  // 2. A value out of range is replaced without a beep and the caret goes to 0: 1 and 15 fit under
  // 100, then 150 becomes 100.
  const Row rows[] = {
      {{0, 0, 999, FALSE}, u"", 0, u"123", u"123", 3, 0},
      {{0, 0, 999, FALSE}, u"", 0, u"12a", u"12", 2, 1},
      {{0, 0, 999, FALSE}, u"", 0, u"0", u"0", 1, 0},
      // A 0 in front of a number is refused; after it, not.
      {{0, 0, 999, FALSE}, u"5", 0, u"0", u"5", 0, 1},
      {{0, 0, 999, FALSE}, u"5", 1, u"0", u"50", 2, 0},
      {{0, 0, 999, FALSE}, u"12", 1, u"x", u"12", 1, 1},
      // Signs: only where allowed, only first, never before another sign.
      {{0, -10, 10, FALSE}, u"", 0, u"-", u"", 0, 1},
      {{0, -10, 10, TRUE}, u"", 0, u"-5", u"-5", 2, 0},
      {{0, -10, 10, TRUE}, u"", 0, u"+-", u"+", 1, 1},
      {{0, -10, 10, TRUE}, u"-5", 0, u"+", u"-5", 0, 1},
      {{0, -10, 10, TRUE}, u"5", 1, u"-", u"5", 1, 1},
      // Out of range: the nearer bound.
      {{0, 0, 100, FALSE}, u"", 0, u"150", u"100", 0, 0},
      {{0, 10, 100, FALSE}, u"", 0, u"5", u"10", 0, 0},
      {{0, -10, 10, TRUE}, u"", 0, u"-50", u"-10", 0, 0},
  };
  HWND d = Open({{20, ZE_CLASS_EDIT}}, NumberDialog);
  ASSERT_TRUE(d);
  HWND edit = GetDlgItem(d, 20);
  for (const Row& row : rows) {
    g_guard = row.guard;
    // Focus is taken away first, so that FocusEdit makes a real focus change for every row.
    SetFocus(nullptr);
    SetWindowTextW(edit, row.before);
    ASSERT_TRUE(ze::ui::FocusEdit(d, 20));
    // Equal start and end place the caret without selecting anything, so typing inserts and does
    // not replace.
    SendMessageW(edit, EM_SETSEL, row.caret, static_cast<LPARAM>(row.caret));
    ze::ui::TypeText(d, 20, row.typed);
    WCHAR text[32] = {};
    GetWindowTextW(edit, text, 32);
    DWORD caret = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    const std::u16string label = std::u16string(row.before) + u"|" + row.typed;
    EXPECT_EQ(std::u16string(text), row.after) << std::string(label.begin(), label.end());
    EXPECT_EQ(caret, row.caret_after) << std::string(label.begin(), label.end());
    EXPECT_EQ(ze::ui::TakeBeeps(), row.beeps) << std::string(label.begin(), label.end());
  }

  // Left empty: the value for an emptied field, signed where signs are allowed.
  for (const Guard& guard : {Guard{-3, -10, 10, TRUE}, Guard{7, 0, 10, FALSE}}) {
    g_guard = guard;
    SetWindowTextW(edit, u"");
    ze::ui::FocusEdit(d, 20);
    ze::ui::LeaveEdit(d, 20);
    // Read as signed, because -3 would not convert as an unsigned number.
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(d, 20, nullptr, TRUE)), guard.empty_value);
  }
  // A filled field keeps its text when left.
  SetWindowTextW(edit, u"4");
  ze::ui::FocusEdit(d, 20);
  ze::ui::LeaveEdit(d, 20);
  EXPECT_EQ(GetDlgItemInt(d, 20, nullptr, FALSE), 4u);
}

// A sheet that reports page index 4 as its current page and records the
// pages it is asked to select.
std::vector<LPARAM> g_selected;
HWND g_current_page;

INT_PTR CALLBACK SheetFrame(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT answer = 0;
  switch (message) {
    case PSM_GETCURRENTPAGEHWND: answer = reinterpret_cast<LRESULT>(g_current_page); break;
    case PSM_HWNDTOINDEX: answer = reinterpret_cast<HWND>(wparam) == g_current_page ? 4 : -1; break;
    case PSM_SETCURSEL: g_selected.push_back(lparam); break;
    default: return FALSE;
  }
  // A dialog procedure's return value only says that the message was handled; the answer for the
  // sender goes through DWLP_MSGRESULT.
  SetWindowLongPtrW(frame, DWLP_MSGRESULT, answer);
  return TRUE;
}

TEST_F(UiDialogServices, ARestrictedSheetIsRefreshedOnceAfterItsPagesInitialise) {
  auto none = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  HWND frame = Open({}, SheetFrame);
  ASSERT_TRUE(frame);
  // RefreshPageOnce is given only the page, so the frame has to be reachable from it as its owner.
  HWND page = Open({{1, ZE_CLASS_BUTTON}}, none, frame);
  ASSERT_TRUE(page);
  g_current_page = page;
  struct Row {
    bool writable;
    DWORD flags;
    std::vector<LPARAM> selected;
  };
  // A refresh needs a sheet that is not writable, is initialised and is not yet activated. Only
  // the first row has all three: it selects 2 and then returns to 4, the index SheetFrame gives
  // for the current page.
  const Row rows[] = {
      {false, kUiPageInitialised, {2, 4}},
      {false, 0, {}},
      {false, kUiPageInitialised | kUiPageActivated, {}},
      {true, kUiPageInitialised, {}},
  };
  for (const Row& row : rows) {
    UiState().printerDataWritable = row.writable;
    UiState().uiStateFlags = row.flags;
    g_selected.clear();
    RefreshPageOnce(page);
    EXPECT_EQ(g_selected, row.selected) << row.writable << row.flags;
    const bool refreshed = !row.selected.empty();
    // kUiPageActivated is what stops the second call after a refresh; a call that refreshes
    // nothing leaves the flags as they were.
    EXPECT_EQ(UiState().uiStateFlags, refreshed ? row.flags | kUiPageActivated : row.flags);
    // Once only: the second call does nothing.
    g_selected.clear();
    RefreshPageOnce(page);
    EXPECT_TRUE(g_selected.empty());
  }
}

}  // namespace
