/*
 * Checks dialog templates, modal dialogs and window placement. NameDialog builds a template whose
 * controls NameDialogProc serves, copying results into an Answer that the test owns. Modal dialogs
 * are driven by queued callbacks: each is queued before the DialogBoxIndirectParamW call that will
 * use it, runs after WM_INITDIALOG, and a dialog it leaves open is cancelled. The queue is shared
 * by the whole program, so the modal tests clear it first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/paint.h"

namespace {

// DS_SETFONT is what puts the point size and face into the template; without it those fields have
// no place in the layout.
std::vector<BYTE> NameDialog() {
  ze::ui::DialogTemplate t;
  t.style = DS_SETFONT;
  t.cx = 200;
  t.cy = 80;
  t.title = u"Driver setting name";
  t.point_size = 9;
  t.face = u"MS Shell Dlg";
  auto item = [](DWORD id, WORD atom, const char16_t* text, DWORD style) {
    ze::ui::DialogItem i;
    i.id = id;
    i.window_class.ordinal = atom;
    i.title.text = text;
    i.style = WS_CHILD | WS_VISIBLE | style;
    return i;
  };
  t.items = {item(10, ZE_CLASS_EDIT, u"", 0), item(11, ZE_CLASS_BUTTON, u"Keep", BS_AUTOCHECKBOX),
             item(IDOK, ZE_CLASS_BUTTON, u"OK", BS_DEFPUSHBUTTON), item(IDCANCEL, ZE_CLASS_BUTTON, u"Cancel", 0)};
  return ze::ui::BuildDialogTemplate(t);
}

// Shared by a test and its dialog through DWLP_USER. It must outlive the window, since WM_DESTROY
// still writes to it.
struct Answer {
  std::u16string name = u"initial";
  UINT keep = 0;
  bool destroyed = false;
  bool refuse_cancel = false;
};

INT_PTR CALLBACK NameDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until WM_INITDIALOG has stored the pointer, which is why that case works from lparam
  // instead.
  auto* a = reinterpret_cast<Answer*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      SetDlgItemTextW(dialog, 10, reinterpret_cast<Answer*>(lparam)->name.c_str());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        WCHAR buf[32];
        // Holds 31 characters and the terminator; a longer name is cut.
        GetDlgItemTextW(dialog, 10, buf, 32);
        a->name = buf;
        a->keep = IsDlgButtonChecked(dialog, 11);
        EndDialog(dialog, IDOK);
      } else if (LOWORD(wparam) == IDCANCEL && !a->refuse_cancel) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_DESTROY: a->destroyed = true; return TRUE;
  }
  return FALSE;
}

}  // namespace

TEST(DialogTemplates, BothLayoutsParse) {
  std::vector<BYTE> ex = NameDialog();
  ze::ui::DialogTemplate t;
  ASSERT_TRUE(ze::ui::ParseDialogTemplate(ex.data(), ex.size(), t));
  EXPECT_EQ(t.title, u"Driver setting name");
  EXPECT_EQ(t.face, u"MS Shell Dlg");
  ASSERT_EQ(t.items.size(), 4u);
  EXPECT_EQ(ze::ui::ClassName(t.items[1].window_class), u"Button");
  EXPECT_EQ(t.items[1].title.text, u"Keep");
  // Building from the parsed form must give the same bytes, so no field is lost or reordered on
  // the way.
  EXPECT_EQ(ze::ui::BuildDialogTemplate(t), ex);
  // Tries each shorter length from 0 up, so every field is at some point the one cut off.
  for (size_t cut = 0; cut < ex.size(); ++cut)
    EXPECT_FALSE(ze::ui::ParseDialogTemplate(ex.data(), cut, t)) << cut;  // ends inside: refused

  // The classic layout: style first, WORD ids, one static item.
  const WORD classic[] = {0x0000, 0x8000 /* style WS_POPUP */, 0, 0, 1, 0, 0, 100, 50, 0, 0, u'T', 0, 0 /* align */,
                          /* item */ 0, 0x5000, 0, 0, 5, 5, 50, 10, 7, 0xFFFF, 0x0082, u'H', u'i', 0, 0};
  // The header up to the title takes 13 WORDs, 26 bytes, so one WORD of padding brings the item to
  // the DWORD boundary at 28. In the item, 0xFFFF announces an ordinal instead of a class name,
  // and 0x0082 is the one for Static.
  ASSERT_TRUE(ze::ui::ParseDialogTemplate(classic, sizeof classic, t));
  // Two little-endian WORDs, 0x0000 and then 0x8000, make this DWORD.
  EXPECT_EQ(t.style, 0x80000000u);
  EXPECT_EQ(t.title, u"T");
  ASSERT_EQ(t.items.size(), 1u);
  EXPECT_EQ(t.items[0].id, 7u);
  EXPECT_EQ(ze::ui::ClassName(t.items[0].window_class), u"Static");
  EXPECT_EQ(t.items[0].title.text, u"Hi");
}

TEST(ModalDialogs, ScriptedAnswersAndTheCancelledDefault) {
  std::vector<BYTE> tpl = NameDialog();
  // Answers left by an earlier test would otherwise be taken by the first dialog here.
  ze::ui::ClearDialogAnswers();

  // An answer types, ticks and presses OK.
  Answer a;
  HWND seen = nullptr;
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
    seen = d.window;
    EXPECT_EQ(d.title, u"Driver setting name");
    WCHAR buf[32];
    GetDlgItemTextW(d.window, 10, buf, 32);
    EXPECT_EQ(std::u16string(buf), u"initial");  // WM_INITDIALOG ran first
    SetDlgItemTextW(d.window, 10, u"Office");
    // Pressing the automatic check box ticks it, which is later read as BST_CHECKED. Pressing IDOK
    // makes the procedure copy the name and end the dialog.
    EXPECT_TRUE(ze::ui::PressButton(d.window, 11));
    EXPECT_TRUE(ze::ui::PressButton(d.window, IDOK));
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.data(), nullptr, NameDialogProc, reinterpret_cast<LPARAM>(&a)), IDOK);
  EXPECT_EQ(a.name, u"Office");
  EXPECT_EQ(a.keep, static_cast<UINT>(BST_CHECKED));
  EXPECT_TRUE(a.destroyed);
  EXPECT_FALSE(IsWindow(seen));

  // No answer queued, or one that leaves it open: cancelled.
  Answer b;
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.data(), nullptr, NameDialogProc, reinterpret_cast<LPARAM>(&b)),
            IDCANCEL);
  EXPECT_EQ(b.name, u"initial");
  // An answer that does nothing is used up all the same, and the dialog is then cancelled.
  ze::ui::QueueDialogAnswer([](const ze::ui::ModalDialog&) {});
  Answer c;
  c.refuse_cancel = true;  // even when the procedure ignores the cancel
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.data(), nullptr, NameDialogProc, reinterpret_cast<LPARAM>(&c)),
            IDCANCEL);
  EXPECT_TRUE(c.destroyed);

  // A dialog opened from an answer takes the next answer.
  Answer outer, inner;
  // Both answers are queued before the outer dialog opens. It takes this one, and the dialog
  // opened inside takes the next. The inner ends with IDOK and the outer with IDCANCEL, so swapped
  // results would show.
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.data(), d.window, NameDialogProc, reinterpret_cast<LPARAM>(&inner)),
              IDOK);
    ze::ui::PressButton(d.window, IDCANCEL);
  });
  ze::ui::QueueDialogAnswer([](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDOK); });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.data(), nullptr, NameDialogProc, reinterpret_cast<LPARAM>(&outer)),
            IDCANCEL);
  EXPECT_EQ(ze::ui::ClearDialogAnswers(), 0u);
  // Without a dialog procedure the call fails with -1 instead of opening and being cancelled.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.data(), nullptr, nullptr, 0), -1);
}

// A modal dialog knows its owner from WM_INITDIALOG on (dialogs take the
// owner's font there), and is not one of the owner's children.
HWND g_parentAtInit = nullptr;
// Records the parent while WM_INITDIALOG is being handled, because a parent set later would come
// too late for code that reads it there. It handles nothing else, so the dialog ends by the
// default cancel.
INT_PTR CALLBACK ParentAtInitProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) g_parentAtInit = GetParent(dialog);
  return message == WM_INITDIALOG;
}

TEST(ModalDialogs, TheOwnerIsTheParentFromInitialisationOn) {
  std::vector<BYTE> tpl = NameDialog();
  Answer a;
  HWND owner = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(tpl.data()), nullptr,
                                          NameDialogProc, reinterpret_cast<LPARAM>(&a));
  ASSERT_NE(owner, nullptr);
  // The owner needs a font of its own for a dialog to be able to take it over.
  ASSERT_NE(SendMessageW(owner, WM_GETFONT, 0, 0), 0);
  size_t children = 0;
  const auto count = [](HWND, LPARAM n) -> BOOL {
    ++*reinterpret_cast<size_t*>(n);
    return TRUE;
  };
  EnumChildWindows(owner, count, reinterpret_cast<LPARAM>(&children));
  ze::ui::ClearDialogAnswers();
  size_t during = 0;
  // Counts the owner's children again while the modal dialog is open; the number must equal the
  // one taken before.
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog&) {
    EnumChildWindows(owner, count, reinterpret_cast<LPARAM>(&during));
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, tpl.data(), owner, ParentAtInitProc, 0), IDCANCEL);
  EXPECT_EQ(g_parentAtInit, owner);
  EXPECT_EQ(during, children);
  DestroyWindow(owner);
}

// Each flag keeps its part of the window's place; only the two topmost
// orders change the topmost state.
TEST(WindowPlacement, SetWindowPosKeepsWhatItsFlagsSay) {
  std::vector<BYTE> t = NameDialog();
  Answer a;
  HWND d = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), nullptr, NameDialogProc,
                                      reinterpret_cast<LPARAM>(&a));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  // A 300 by 100 window on the 1024 by 768 screen is centred at (1024 - 300) / 2 = 362 and (768 -
  // 100) / 2 = 334, the position used next.
  ASSERT_TRUE(MoveWindow(d, 10, 20, 300, 100, FALSE));
  RECT r{};
  // SWP_NOSIZE makes the two zeros for the size count for nothing: right is 362 + 300 = 662 and
  // bottom 334 + 100 = 434.
  ASSERT_TRUE(SetWindowPos(d, HWND_TOPMOST, 362, 334, 0, 0, SWP_NOSIZE));
  GetWindowRect(d, &r);
  EXPECT_EQ(r.left, 362);
  EXPECT_EQ(r.top, 334);
  EXPECT_EQ(r.right, 662);
  EXPECT_EQ(r.bottom, 434);
  EXPECT_TRUE(ze::ui::IsTopmostWindow(d));
  // Here the position is ignored and the size taken: right is 362 + 50 = 412 and bottom 334 + 40 =
  // 374.
  ASSERT_TRUE(SetWindowPos(d, HWND_TOP, 0, 0, 50, 40, SWP_NOMOVE));
  GetWindowRect(d, &r);
  EXPECT_EQ(r.left, 362);
  EXPECT_EQ(r.right, 412);
  EXPECT_EQ(r.bottom, 374);
  EXPECT_TRUE(ze::ui::IsTopmostWindow(d));  // HWND_TOP is not kept
  // SWP_NOZORDER cancels the order argument, so the window stays topmost until the same call is
  // made without that flag.
  ASSERT_TRUE(SetWindowPos(d, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER));
  EXPECT_TRUE(ze::ui::IsTopmostWindow(d));
  ASSERT_TRUE(SetWindowPos(d, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_FALSE(ze::ui::IsTopmostWindow(d));
  DestroyWindow(d);
  // A destroyed window can neither be placed nor keep its topmost state.
  EXPECT_FALSE(SetWindowPos(d, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE));
  EXPECT_FALSE(ze::ui::IsTopmostWindow(d));
}
