/*
 * Drives property sheets and dialog controls from scripts and checks the exact order of the
 * messages they produce. SheetFunction adds two pages that share PageProc. PageProc, Release and
 * SheetFunction append lines to g_log, which each sheet test clears before a run and then compares
 * with an expected list. The g_refusing, g_invalid and g_silent globals pick a page by number to
 * misbehave, so the tests that set them put them back to 0 at the end. The remaining tests work on
 * dialogs without a sheet: combo, edit, number, message box, window class and icon calls.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/module/resource.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace {

// Three controls with consecutive ids: a combo box at first_id, an edit at first_id + 1 and a
// check box at first_id + 2. The tests rely on this numbering, so 201 is the edit of the page
// built from 200.
std::vector<BYTE> PageTemplate(DWORD first_id) {
  ze::ui::DialogTemplate t;
  t.cx = 200;
  t.cy = 100;
  auto item = [](DWORD id, WORD atom, DWORD style) {
    ze::ui::DialogItem i;
    i.id = id;
    i.window_class.ordinal = atom;
    i.style = WS_CHILD | WS_VISIBLE | style;
    return i;
  };
  t.items = {item(first_id, ZE_CLASS_COMBOBOX, 0), item(first_id + 1, ZE_CLASS_EDIT, 0),
             item(first_id + 2, ZE_CLASS_BUTTON, BS_AUTOCHECKBOX)};
  return ze::ui::BuildDialogTemplate(t);
}

// What the pages and the sheet function saw, in order.
std::vector<std::string> g_log;
// The page that refuses to be left, or 0.
LONG_PTR g_refusing = 0;
// The page that answers PSN_APPLY with g_apply_answer, or 0.
LONG_PTR g_invalid = 0, g_apply_answer = PSNRET_NOERROR;
// The page that handles PSN_APPLY without setting an answer, and whose
// combo selection left a non-zero one, or 0.
LONG_PTR g_silent = 0;

// Answers to notifications travel through DWLP_MSGRESULT, with TRUE returned to say that the
// message was handled. The page's number, 1 or 2, is kept in DWLP_USER from WM_INITDIALOG on and
// is what the g_ selectors are compared with.
INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      // A property page gets its own PROPSHEETPAGEW here, not the bare lParam as a plain dialog
      // would, so the number has to be read out of the structure.
      const auto* d = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
      g_log.push_back("init " + std::to_string(d->lParam));
      SetWindowLongPtrW(page, DWLP_USER, d->lParam);
      return TRUE;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) == CBN_SELCHANGE) {
        g_log.push_back("select " + std::to_string(SendMessageW(reinterpret_cast<HWND>(lparam), CB_GETCURSEL, 0, 0)));
        SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
        // Plants a stale 1, the value of PSNRET_INVALID, in the result slot. If the host read it
        // after a PSN_APPLY that set no answer, OK would be taken as refused.
        if (GetWindowLongPtrW(page, DWLP_USER) == g_silent) SetWindowLongPtrW(page, DWLP_MSGRESULT, 1);
      }
      return TRUE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      const char* what = n->code == PSN_SETACTIVE ? "active" : n->code == PSN_KILLACTIVE ? "leave"
                         : n->code == PSN_APPLY   ? "apply"
                         : n->code == PSN_RESET   ? "reset"
                                                  : "other";
      const LONG_PTR number = GetWindowLongPtrW(page, DWLP_USER);
      g_log.push_back(std::string(what) + " " + std::to_string(number));
      // Returns before the slot is written, so whatever it held when the notification was sent is
      // still there.
      if (n->code == PSN_APPLY && number == g_silent) return TRUE;
      // For PSN_KILLACTIVE a non-zero answer means the page refuses to be left. For PSN_APPLY the
      // answer is one of the PSNRET_ codes.
      const LONG_PTR answer = n->code == PSN_KILLACTIVE ? number == g_refusing
                              : n->code == PSN_APPLY    ? (number == g_invalid ? g_apply_answer : PSNRET_NOERROR)
                                                        : 0;
      SetWindowLongPtrW(page, DWLP_MSGRESULT, answer);
      return TRUE;
    }
  }
  return FALSE;
}

// The return value counts for PSPCB_CREATE, where 0 would keep the page from being created; for
// PSPCB_RELEASE it is ignored.
UINT CALLBACK Release(HWND, UINT message, PROPSHEETPAGEW* page) {
  if (message == PSPCB_RELEASE) g_log.push_back("release " + std::to_string(page->lParam));
  return 1;
}

// PSP_DLGINDIRECT makes a page point at these bytes instead of a resource, so they live as long as
// the program and must not be resized while a sheet is open.
std::vector<BYTE> g_first = PageTemplate(100), g_second = PageTemplate(200);

// Positive returns mean success and -1 means failure or a reason not handled. The lparam changes
// its meaning with the reason: the caller's value for INIT, a header to fill for GET_INFO_HEADER,
// a SETRESULT_INFO for SET_RESULT.
LONG CALLBACK SheetFunction(PROPSHEETUI_INFO* info, LPARAM lparam) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
      g_log.push_back("INIT");
      for (int k = 1; k <= 2; ++k) {
        PROPSHEETPAGEW p{};
        p.dwSize = sizeof p;
        // Both pages name Release, but the flag that enables it is set for the first alone. That
        // is why the expected logs hold "release 1" and no "release 2".
        p.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE | (k == 1 ? PSP_USECALLBACK : 0);
        p.pResource = (k == 1 ? g_first : g_second).data();
        std::u16string title = k == 1 ? u"First" : u"Second";
        p.pszTitle = title.c_str();  // copied by the host
        p.pfnDlgProc = PageProc;
        // Numbers start at 1 so that 0 in g_refusing, g_invalid or g_silent matches no page.
        p.lParam = k;
        p.pfnCallback = Release;
        HPROPSHEETPAGE h = CreatePropertySheetPageW(&p);
        if (!info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(h), 0))
          return -1;
      }
      // A caller passing 0 makes INIT fail after both pages were already added, which is the
      // harder case for the host to undo.
      return lparam == 0 ? -1 : 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* h = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam);
      h->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      h->pTitle = u"Printer";
      h->IconID = IDI_CPSUI_PRINTER;
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* r = reinterpret_cast<const SETRESULT_INFO*>(lparam);
      g_log.push_back("SET_RESULT " + std::to_string(r->Result));
      // Comes back as info_result in the outcome, 1 after OK and 0 after a cancel.
      info->Result = static_cast<ULONG_PTR>(r->Result);
      return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
      g_log.push_back("DESTROY");
      // Sets the sheet's own result during DESTROY. The 7 comes back as result, apart from the
      // info->Result stored earlier, so a mix-up of the two would show.
      info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(info->hComPropSheet),
                            7);
      return 1;
  }
  return -1;
}

// Runs the same script twice, ending once with OK and once with Cancel. Up to "select 1" the logs
// agree; then OK leaves the front page and applies both pages, while Cancel resets both without
// asking to leave.
TEST(PropertySheetHost, ReasonsPagesAndNotificationsInOrder) {
  struct Case {
    bool accept;
    std::vector<std::string> log;
  } cases[] = {
      {true,
       {"INIT", "init 1", "init 2", "active 1", "select 1", "leave 1", "apply 1", "apply 2", "SET_RESULT 1",
        "release 1", "DESTROY"}},
      {false,
       {"INIT", "init 1", "init 2", "active 1", "select 1", "reset 1", "reset 2", "SET_RESULT 0", "release 1",
        "DESTROY"}},
  };
  for (const Case& c : cases) {
    g_log.clear();
    bool changed_seen = false;
    ze::ui::SheetOutcome out = ze::ui::RunPropertySheetUI(SheetFunction, 1, [&](ze::ui::OpenSheet& s) {
      EXPECT_EQ(s.pages.size(), 2u);
      // Id 201 belongs to the second page, which has not been in front yet. Finding it shows that
      // pages are created up front, as "init 2" before "active 1" also says.
      HWND page = s.PageWith(201);
      EXPECT_EQ(page, s.pages[1].window);
      HWND first = s.PageWith(100);
      SendDlgItemMessageW(first, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
      SendDlgItemMessageW(first, 100, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b"));
      // Index 1 is the entry "b"; the page hears CBN_SELCHANGE and logs "select 1". The refused
      // index 2 below must add no further line.
      EXPECT_TRUE(ze::ui::ChooseComboItem(first, 100, 1));
      EXPECT_FALSE(ze::ui::ChooseComboItem(first, 100, 2));  // outside the list
      // Read inside the script, while the frame still exists.
      changed_seen = GetWindowLongPtrW(s.frame, DWLP_USER) != 0;
      return c.accept;
    });
    EXPECT_EQ(g_log, c.log);
    EXPECT_TRUE(changed_seen);  // PSM_CHANGED reached the sheet
    EXPECT_EQ(out.titles, (std::vector<std::u16string>{u"First", u"Second"}));
    EXPECT_EQ(out.title, u"Printer");
    // The two PSUIHDRF_ flags set by SheetFunction, combined.
    EXPECT_EQ(out.header_flags, 6);
    EXPECT_EQ(out.icon, static_cast<ULONG_PTR>(IDI_CPSUI_PRINTER));
    EXPECT_EQ(out.result, 7);
    EXPECT_EQ(out.info_result, c.accept ? 1u : 0u);
  }
  // A sheet function that fails INIT shows nothing and gets no other reason.
  g_log.clear();
  bool ran = false;
  // The 0 reaches SheetFunction as lparam and fails INIT. The log must then hold no "init",
  // "release" or "DESTROY", although two pages had been added.
  ze::ui::SheetOutcome out = ze::ui::RunPropertySheetUI(SheetFunction, 0, [&](ze::ui::OpenSheet&) { return ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_FALSE(out.shown);
  EXPECT_EQ(g_log, (std::vector<std::string>{"INIT"}));
}

// Turning to another page leaves the one in front first, and OK leaves the
// page then in front; a page that refuses to be left stays in front.
TEST(PropertySheetHost, TurningPagesLeavesThePageInFront) {
  // The refusing field is a page number counted from 1, while ActivatePage and active use indexes
  // from 0: index 1 is page 2.
  struct Case {
    LONG_PTR refusing;
    bool turned;
    std::vector<std::string> log;
  } cases[] = {
      {0, true, {"active 1", "leave 1", "active 2", "leave 2", "apply 1", "apply 2"}},
      {1, false, {"active 1", "leave 1", "leave 1", "reset 1", "reset 2"}},
  };
  // With page 1 refusing, "leave 1" appears twice: once for the attempted turn and once for OK.
  // Both are turned down, so no "apply" follows and the sheet ends with the resets.
  for (const Case& c : cases) {
    g_log.clear();
    g_refusing = c.refusing;
    ze::ui::RunPropertySheetUI(SheetFunction, 1, [&](ze::ui::OpenSheet& s) {
      EXPECT_EQ(ze::ui::ActivatePage(s, 1), c.turned);
      EXPECT_EQ(s.active, c.turned ? 1u : 0u);
      return true;
    });
    std::vector<std::string> pages;
    // Searching backwards from position 0 yields 0 just when the line begins with the prefix, so a
    // non-zero result means it does not. "INIT" and "DESTROY" drop out because they hold no space.
    for (const std::string& line : g_log)
      if (line.find(' ') != std::string::npos && line.rfind("init", 0) && line.rfind("release", 0) &&
          line.rfind("SET_RESULT", 0))
        pages.push_back(line);
    EXPECT_EQ(pages, c.log) << c.refusing;
  }
  // The globals outlive the test; a value left here would make a page refuse in the next one.
  g_refusing = 0;
}

// OK that a page refuses keeps the sheet open: the page in front refusing
// to be left stops it before any PSN_APPLY; a PSN_APPLY answered
// PSNRET_INVALID stops it at that page, which comes to the front
// (PSNRET_INVALID_NOCHANGEPAGE: the page in front stays). The pages after
// it get no PSN_APPLY, and the script being done, the sheet is cancelled.
TEST(PropertySheetHost, OkThatAPageRefusesAppliesNothingMore) {
  struct Case {
    const char* name;
    size_t front;  // the page the script turns to
    // Page numbers from 1, with 0 for no page, except answer, which is the PSNRET_ code the
    // invalid page gives. The front and active fields are indexes from 0.
    LONG_PTR refusing, invalid, answer, silent;
    bool accepted;
    size_t active;  // in front at the end
    std::vector<std::string> log;
  } cases[] = {
      {"the page in front refuses to be left", 0, 1, 0, 0, 0, false, 0,
       {"active 1", "leave 1", "reset 1", "reset 2", "SET_RESULT 0"}},
      {"the second page in front refuses", 1, 2, 0, 0, 0, false, 1,
       {"active 1", "leave 1", "active 2", "leave 2", "reset 1", "reset 2", "SET_RESULT 0"}},
      {"an invalid first page comes to the front", 1, 0, 1, PSNRET_INVALID, 0, false, 0,
       {"active 1", "leave 1", "active 2", "leave 2", "apply 1", "leave 2", "active 1", "reset 1", "reset 2",
        "SET_RESULT 0"}},
      {"invalid without a change of page", 0, 0, 2, PSNRET_INVALID_NOCHANGEPAGE, 0, false, 0,
       {"active 1", "leave 1", "apply 1", "apply 2", "reset 1", "reset 2", "SET_RESULT 0"}},
      {"a page that applies without an answer", 0, 0, 0, 0, 2, true, 0,
       {"active 1", "leave 1", "apply 1", "apply 2", "SET_RESULT 1"}},
  };
  // In the third case the script turns to page 2 and OK gets leave from it. Page 1 then answers
  // PSNRET_INVALID, so page 2 is left a second time and page 1 becomes active. Page 2 never sees
  // "apply", and active ends as 0.
  for (const Case& c : cases) {
    g_log.clear();
    g_refusing = c.refusing;
    g_invalid = c.invalid;
    g_apply_answer = c.answer;
    g_silent = c.silent;
    ze::ui::SheetOutcome out = ze::ui::RunPropertySheetUI(SheetFunction, 1, [&](ze::ui::OpenSheet& s) {
      // Selecting an entry on page 2 while page 1 is in front leaves the 1 in page 2's result
      // slot. Since page 2 gets no other notification before PSN_APPLY, nothing overwrites it, and
      // the host has to clear it for OK to succeed.
      if (c.silent) {
        HWND page = s.PageWith(200);
        SendDlgItemMessageW(page, 200, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
        ze::ui::ChooseComboItem(page, 200, 0);
      }
      // Index 0 is in front from the start, so turning is needed for other pages alone.
      if (c.front) {
        EXPECT_TRUE(ze::ui::ActivatePage(s, c.front));
      }
      return true;
    });
    std::vector<std::string> seen;
    // Unlike the filter in the previous test this one keeps SET_RESULT, which shows whether the
    // sheet ended accepted or cancelled. The "select" line of the silent case is dropped.
    for (const std::string& line : g_log)
      if (line.rfind("init", 0) && line.rfind("release", 0) && line.rfind("select", 0) && line != "INIT" &&
          line != "DESTROY")
        seen.push_back(line);
    EXPECT_EQ(seen, c.log) << c.name;
    EXPECT_EQ(out.accepted, c.accepted) << c.name;
    // The script asks for OK in every case, so a sheet that was not accepted must have been
    // refused.
    EXPECT_EQ(out.ok_refused, !c.accepted) << c.name;
    EXPECT_EQ(out.active, c.active) << c.name;
    EXPECT_EQ(out.info_result, c.accepted ? 1u : 0u) << c.name;
  }
  g_refusing = g_invalid = g_silent = 0;
  g_apply_answer = PSNRET_NOERROR;
}

// Logs an edit's notifications. On EN_UPDATE it also logs the caret and the character before it,
// which proves that the text and caret are already up to date when the program is told. Codes
// below EN_SETFOCUS, such as those of the combo box, are not logged.
INT_PTR CALLBACK EditProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND && HIWORD(wparam) == EN_UPDATE) {
    DWORD start = 0;
    SendDlgItemMessageW(dialog, LOWORD(wparam), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    if (start == 0) return TRUE;  // a program's text: the caret at its start
    WCHAR text[16];
    GetDlgItemTextW(dialog, LOWORD(wparam), text, 16);
    // The caret stands after the typed character, so that character is at start - 1. For "-5" the
    // starts are 1 and 2, well inside the buffer.
    g_log.push_back("update " + std::to_string(start) + " " + std::string(1, static_cast<char>(text[start - 1])));
  }
  if (message == WM_COMMAND && HIWORD(wparam) >= EN_SETFOCUS)
    g_log.push_back("code " + std::to_string(HIWORD(wparam)));
  return TRUE;
}

TEST(DialogControls, CombosEditsNumbersAndBoxes) {
  std::vector<BYTE> t = PageTemplate(10);
  HWND d = CreateDialogIndirectParamW(nullptr, t.data(), nullptr, EditProc, 0);
  ASSERT_NE(d, nullptr);
  // Combo: entries with item data, insert moves the selection, delete.
  for (const char16_t* s : {u"Letter", u"A4", u"A3"}) SendDlgItemMessageW(d, 10, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  // The 325 marks "A3" at index 2. After "B5" goes in at 0, both the mark and the selection must
  // be found at index 3.
  SendDlgItemMessageW(d, 10, CB_SETITEMDATA, 2, 325);
  EXPECT_EQ(SendDlgItemMessageW(d, 10, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendDlgItemMessageW(d, 10, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"B5")), 0);
  EXPECT_EQ(SendDlgItemMessageW(d, 10, CB_GETCURSEL, 0, 0), 3);
  EXPECT_EQ(SendDlgItemMessageW(d, 10, CB_GETITEMDATA, 3, 0), 325);
  // A start of -1 searches from the top, and the match ignores case. The list is now B5, Letter,
  // A4, A3, hence 2.
  EXPECT_EQ(SendDlgItemMessageW(d, 10, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"a4")), 2);
  EXPECT_EQ(SendDlgItemMessageW(d, 10, CB_GETITEMDATA, 9, 0), CB_ERR);
  EXPECT_EQ(SendDlgItemMessageW(d, 10, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendDlgItemMessageW(d, 10, CB_GETCURSEL, 0, 0), CB_ERR);  // no selection after a bad index
  // Returns the number of entries left, 3 of 4. With "B5" gone, "Letter" is first again.
  EXPECT_EQ(SendDlgItemMessageW(d, 10, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(ze::ui::ComboText(d, 10, 0), u"Letter");
  // Edit: each typed character is shown at its caret, then reported.
  g_log.clear();
  ze::ui::FocusEdit(d, 11);
  ze::ui::TypeText(d, 11, u"-5");
  ze::ui::LeaveEdit(d, 11);
  // 256 is EN_SETFOCUS, 1024 EN_UPDATE, 768 EN_CHANGE and 512 EN_KILLFOCUS. Each character gives
  // an "update" line, then its 1024 from the second test in EditProc, then 768.
  EXPECT_EQ(g_log, (std::vector<std::string>{"code 256", "update 1 -", "code 1024", "code 768", "update 2 5",
                                             "code 1024", "code 768", "code 512"}));
  // The limits sit on both sides of the range: 4294967295 is the largest UINT and one more fails;
  // 2147483648 is one past the largest signed int. A failure gives 0 and FALSE, also for empty
  // text and for trailing letters.
  struct Number {
    const char16_t* text;
    BOOL isSigned;
    UINT value;
    BOOL ok;
  } numbers[] = {{u"-5", TRUE, static_cast<UINT>(-5), TRUE}, {u"-5", FALSE, 0, FALSE}, {u"4294967295", FALSE, 0xFFFFFFFFu, TRUE},
                 {u"4294967296", FALSE, 0, FALSE}, {u"2147483648", TRUE, 0, FALSE}, {u"", TRUE, 0, FALSE},
                 {u"12a", FALSE, 0, FALSE}};
  for (const Number& n : numbers) {
    SetDlgItemTextW(d, 11, n.text);
    // Neither TRUE nor FALSE, so a call that left ok unwritten would fail the check.
    BOOL ok = 2;
    EXPECT_EQ(GetDlgItemInt(d, 11, &ok, n.isSigned), n.value) << std::string(n.text, n.text + std::char_traits<char16_t>::length(n.text));
    EXPECT_EQ(ok, n.ok);
  }
  SetDlgItemInt(d, 11, static_cast<UINT>(-12), TRUE);
  WCHAR text[16];
  GetDlgItemTextW(d, 11, text, 16);
  EXPECT_EQ(std::u16string(text), u"-12");
  // Children enumerated; the beep and message boxes recorded.
  int children = 0;
  // The count becomes 1 and the walk goes on, then 2 and the callback returns FALSE. The dialog
  // has three controls, so a walk that ignored the answer would give 3.
  EnumChildWindows(d, [](HWND, LPARAM p) -> BOOL { return ++*reinterpret_cast<int*>(p) < 2; }, reinterpret_cast<LPARAM>(&children));
  EXPECT_EQ(children, 2);  // the callback stopped the walk
  // Empties the record first, so that beeps from earlier tests are not counted. The same is done
  // for message boxes below.
  ze::ui::TakeBeeps();
  MessageBeep(MB_OK);
  EXPECT_EQ(ze::ui::TakeBeeps(), 1);
  ze::ui::TakeMessageBoxes();
  // One answer for three boxes: the first box uses it up, and the other two fall back on what
  // closing them gives.
  ze::ui::QueueMessageBoxAnswer(IDYES);
  EXPECT_EQ(MessageBoxW(d, u"Delete?", u"Setting", MB_YESNO | MB_ICONWARNING), IDYES);
  EXPECT_EQ(MessageBoxW(d, u"Delete?", u"Setting", MB_YESNO), IDNO);  // closed: No
  EXPECT_EQ(MessageBoxW(d, u"Full", u"Setting", MB_OK), IDOK);
  auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, u"Setting");
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONWARNING);
  DestroyWindow(d);
  EXPECT_FALSE(IsWindow(d));
}

// Returns the sum for messages from WM_USER up, so a reply shows that both parameters arrived. The
// rest goes to DefWindowProcW, which stores the text that the test reads back.
LRESULT CALLBACK Recorder(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= WM_USER) return static_cast<LRESULT>(wparam + lparam);
  return DefWindowProcW(w, message, wparam, lparam);
}

TEST(DialogControls, RegisteredClassesAndIcons) {
  WNDCLASSW c{};
  c.lpfnWndProc = Recorder;
  c.lpszClassName = u"ZeRecorder";
  ASSERT_NE(RegisterClassW(&c), 0);
  EXPECT_EQ(RegisterClassW(&c), 0);  // once
  ze::ui::DialogTemplate t;
  ze::ui::DialogItem i;
  i.id = 30;
  // Named by text instead of an ordinal, and in lower case, since class names are matched without
  // regard to case.
  i.window_class.text = u"zerecorder";
  t.items = {i};
  std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
  HWND d = CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr, EditProc, 0);
  EXPECT_EQ(SendDlgItemMessageW(d, 30, WM_USER + 1, 2, 3), 5);
  SetDlgItemTextW(d, 30, u"kept");  // the default behaviour behind the class
  WCHAR text[8];
  GetDlgItemTextW(d, 30, text, 8);
  EXPECT_EQ(std::u16string(text), u"kept");
  DestroyWindow(d);
  // Must come after DestroyWindow, because a class with a living window cannot be unregistered.
  EXPECT_TRUE(UnregisterClassW(u"ZeRecorder", nullptr));

  // Compared with a starting count, as icons from elsewhere may be alive. The second DestroyIcon
  // must fail without lowering the count again.
  const size_t before = ze::ui::LiveIcons();
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(13));
  EXPECT_EQ(ze::ui::LiveIcons(), before + 1);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_EQ(ze::ui::LiveIcons(), before);
}

}  // namespace
