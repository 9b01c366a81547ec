// The Overlays and Define Overlays dialogs of the module's own templates,
// run modally with a scripted user over a plug-in INI of ours.

#include "psplugin/ui/overlay_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/ui/overlay_records.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

#include "psplugin/ui/tests/module_fixture.h"

namespace {

std::u16string Text(HWND dialog, int id) {
  WCHAR text[300] = {};
  GetWindowTextW(GetDlgItem(dialog, id), text, 300);
  return text;
}

// A control that the dialog does not have counts as disabled, so no separate check for its
// presence is needed.
bool Enabled(HWND dialog, int id) { return GetDlgItem(dialog, id) && IsWindowEnabled(GetDlgItem(dialog, id)); }

int Rows(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, LVM_GETITEMCOUNT, 0, 0)); }

// Reads one cell as the list view displays it; column 0 is the overlay's name and column 1 its
// pages. The row travels in wParam, the column in the item structure.
std::u16string Cell(HWND dialog, int id, int row, int column) {
  WCHAR text[300] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 300;
  SendDlgItemMessageW(dialog, id, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

// Adds rows to the selection. Rows already selected stay so, which is why a test that wants a
// different selection calls Deselect first.
void Select(HWND dialog, int id, std::initializer_list<int> rows) {
  for (int row : rows) {
    LVITEMW item{};
    item.state = item.stateMask = LVIS_SELECTED;
    SendDlgItemMessageW(dialog, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  }
}

void Deselect(HWND dialog, int id) {
  LVITEMW item{};
  // The mask names the selected bit while state stays 0, which clears it; row -1 applies the
  // change to all rows.
  item.stateMask = LVIS_SELECTED;
  SendDlgItemMessageW(dialog, id, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

// Gives each test an INI file of its own in the machine root and a sheet state that points to it.
// The dialogs change three things that the tests then read: the overlay ids in part_, the edit
// state in state_, and the sections of the INI file.
class OverlayDialogs : public PsUiModuleTest {
 protected:
  void SetUp() override {
    PsUiModuleTest::SetUp();
    if (HasFatalFailure()) return;
    // Must follow the base set-up, which replaces the whole UiState with a fresh one.
    UiState().printerDataWritable = true;
    ini_ = std::u16string(root_.begin(), root_.end()) + u"/zeps.ini";
    init_.cbSize = sizeof init_;
    init_.pOEMDM = &part_;
    // Id 0 is a real overlay, the first one, so a merely zeroed part would have overlay 0 active
    // in every slot.
    for (auto& id : part_.overlayIds) id.set(kNoOverlay);
    state_.init = &init_;
    state_.pluginIniPath = ini_.c_str();
    for (DWORD& index : state_.itemIndex) index = kNoItem;
  }
  void TearDown() override {
    // The fixture's own code never allocates this; what a dialog run leaves here is freed with the
    // test, and deleting null does nothing.
    delete state_.overlays;
    PsUiModuleTest::TearDown();
  }
  void Ini(const std::string& text) { std::ofstream(std::string(ini_.begin(), ini_.end())) << text; }
  std::u16string Value(const char16_t* section, const char16_t* key) {
    WCHAR out[300] = {};
    // A missing key or section reads as "-", so a test can tell "never written" from an empty
    // value.
    GetPrivateProfileStringW(section, key, u"-", out, 300, ini_.c_str());
    return out;
  }
  INT_PTR Run(std::function<void(HWND)> user) {
    // The answer is tied to the dialog's id because the Define dialog can open while this one is
    // still running, and each needs its own script.
    ze::ui::QueueDialogAnswerFor(kOverlaysDialog, [&](const ze::ui::ModalDialog& d) { user(d.window); });
    return DialogBoxByLanguage(kOverlaysDialog, nullptr, PsOverlayDlgProc, reinterpret_cast<LPARAM>(&state_));
  }
  static void Define(std::function<void(HWND)> user) {
    // Called before Run, and the script runs later, when a button in the outer dialog opens this
    // one. By then Define has returned, so user is captured by value, unlike in Run.
    ze::ui::QueueDialogAnswerFor(kDefineOverlayDialog, [user](const ze::ui::ModalDialog& d) { user(d.window); });
  }
  // Ids 0, 1 and 2 are A, B and C with one form each. B has custom pages "1,3"; C's page mode 2 is
  // shown as "Odd Pages".
  void ThreeOverlays() {
    Ini("[OverlaySetting]\nOverlay_Num=3\nHistory_Num=0\n"
        "[Overlay_Info 0]\nOverlay_Name=A\nPageMode=0\nForm_Num=1\nForm_Name 0=FA\n"
        "[Overlay_Info 1]\nOverlay_Name=B\nPageMode=4\nCustomPage=1,3\nForm_Num=1\nForm_Name 0=FB\n"
        "[Overlay_Info 2]\nOverlay_Name=C\nPageMode=2\nForm_Num=1\nForm_Name 0=FC\n");
  }
  std::u16string ini_;
  PsOemDevmode part_{};
  OEMUIPSPARAM init_{};
  PsUiSheetState state_{};
};

TEST_F(OverlayDialogs, ANewOverlayIsTypedThroughTheFiltersAndLandsInTheShadowSections) {
  int beeps_pages = -1, beeps_form = -1;
  std::u16string pages, mode_after_digit, mode_after_clear, form, caret_form;
  bool add_after_point = true, add_with_three = true;
  // Queued here, but it runs inside the press of kNewOverlay further down.
  Define([&](HWND d) {
    EXPECT_EQ(Text(d, kOverlayName), u"New Overlay");
    // The 0 that would begin a page number after the comma is refused with one beep, so "1,03"
    // becomes "1,3".
    ze::ui::TypeText(d, kOverlayCustomPages, u"1,03");
    beeps_pages = ze::ui::TakeBeeps();
    pages = Text(d, kOverlayCustomPages);
    mode_after_digit = Text(d, kOverlayPageMode);
    // Selecting all the text and typing a backspace empties the field, which sends the page mode
    // from Custom back to All Pages.
    SendDlgItemMessageW(d, kOverlayCustomPages, EM_SETSEL, 0, -1);
    ze::ui::TypeText(d, kOverlayCustomPages, u"\b");
    mode_after_clear = Text(d, kOverlayPageMode);
    // A range without an end is accepted, and is stored and listed as typed.
    ze::ui::TypeText(d, kOverlayCustomPages, u"5-");
    ze::ui::TypeText(d, kOverlayFormName, u"Lo go/1.");
    beeps_form = ze::ui::TakeBeeps();
    form = Text(d, kOverlayFormName);
    ze::ui::PressButton(d, kAddForm);  // ends with a point: refused
    add_after_point = SendDlgItemMessageW(d, kOverlayForms, LB_GETCOUNT, 0, 0) != 0;
    // The backspace takes off the refused point, so the name added is "Logo1X".
    ze::ui::TypeText(d, kOverlayFormName, u"\bX");
    ze::ui::PressButton(d, kAddForm);
    // Together with Logo1X these make three forms. With a fourth name typed, the Add button is
    // then expected to be disabled.
    for (const char16_t* name : {u"F2", u"F3"}) {
      SetWindowTextW(GetDlgItem(d, kOverlayFormName), u"");
      ze::ui::TypeText(d, kOverlayFormName, name);
      ze::ui::PressButton(d, kAddForm);
    }
    SetWindowTextW(GetDlgItem(d, kOverlayFormName), u"");
    ze::ui::TypeText(d, kOverlayFormName, u"F4");
    add_with_three = Enabled(d, kAddForm);
    ze::ui::PressButton(d, IDOK);
  });
  const INT_PTR answer = Run([&](HWND d) {
    EXPECT_EQ(Text(d, kDefinedMax), u"(Max. 32)");
    // The press returns only once the Define dialog has closed, so the new row can be checked on
    // the next line.
    ze::ui::PressButton(d, kNewOverlay);
    EXPECT_EQ(Rows(d, kDefinedOverlays), 1);
    EXPECT_EQ(Cell(d, kDefinedOverlays, 0, 1), u"5-");
    Select(d, kDefinedOverlays, {0});
    ze::ui::PressButton(d, kAddActive);
    EXPECT_EQ(Rows(d, kActiveOverlays), 1);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(beeps_pages, 1);
  EXPECT_EQ(pages, u"1,3");
  EXPECT_EQ(mode_after_digit, u"Custom");
  EXPECT_EQ(mode_after_clear, u"All Pages");
  EXPECT_EQ(beeps_form, 2);  // the blank and the slash, each as typed
  EXPECT_EQ(form, u"Logo1.");
  EXPECT_FALSE(add_after_point);
  EXPECT_FALSE(add_with_three);
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Invalid character '.'");
  // State 1 marks edits that are in the shadow sections and not yet applied.
  EXPECT_EQ(state_.overlayEditState, 1u);
  EXPECT_EQ(part_.overlayIds[0].get(), 0);
  EXPECT_EQ(part_.overlayIds[1].get(), kNoOverlay);
  EXPECT_EQ(Value(u"OverlaySetting_Sv", u"Overlay_Num"), u"1");
  EXPECT_EQ(Value(u"Overlay_Info_Sv 0", u"Overlay_Name"), u"New Overlay");
  // 4 is the custom page mode, as for overlay B in ThreeOverlays, and goes with a CustomPage
  // value.
  EXPECT_EQ(Value(u"Overlay_Info_Sv 0", u"PageMode"), u"4");
  EXPECT_EQ(Value(u"Overlay_Info_Sv 0", u"CustomPage"), u"5-");
  EXPECT_EQ(Value(u"Overlay_Info_Sv 0", u"Form_Num"), u"3");
  EXPECT_EQ(Value(u"Overlay_Info_Sv 0", u"Form_Name 0"), u"Logo1X");
  // The form added last comes first in the history.
  EXPECT_EQ(Value(u"OverlaySetting_Sv", u"History 0"), u"F3");
  EXPECT_EQ(Value(u"OverlaySetting", u"Overlay_Num"), u"-");  // live sections wait for the apply
  // Applying carries the shadow sections over to the live ones and moves the state from 1 to 2.
  ApplyPsOverlayEdits(ini_, state_.overlayEditState, true);
  EXPECT_EQ(state_.overlayEditState, 2u);
  EXPECT_EQ(Value(u"Overlay_Info 0", u"Form_Name 2"), u"F3");
}

// Three presses of OK are each refused for a different reason: no name, a name already taken, no
// form. The overlay being edited is B, row 1.
TEST_F(OverlayDialogs, DefinitionsRefusedKeepTheDialogOpen) {
  ThreeOverlays();
  std::vector<bool> open;
  Define([&](HWND d) {
    SetDlgItemTextW(d, kOverlayName, u"");
    ze::ui::PressButton(d, IDOK);
    open.push_back(IsWindow(d));
    SetDlgItemTextW(d, kOverlayName, u"C");  // overlay 2's name
    ze::ui::PressButton(d, IDOK);
    open.push_back(IsWindow(d));
    // B has a single form, FB, so deleting it leaves the list empty.
    ze::ui::ChooseListItem(d, kOverlayForms, 0);
    ze::ui::PressButton(d, kDeleteForm);
    // A name that is free, so the missing form is the one reason left for a refusal.
    SetDlgItemTextW(d, kOverlayName, u"B2");
    ze::ui::PressButton(d, IDOK);  // no forms
    open.push_back(IsWindow(d));
    ze::ui::PressButton(d, IDCANCEL);
  });
  Run([&](HWND d) {
    Select(d, kDefinedOverlays, {1});
    ze::ui::PressButton(d, kEditOverlay);
    EXPECT_EQ(Cell(d, kDefinedOverlays, 1, 0), u"B");  // Cancel puts the record back
    EXPECT_EQ(Cell(d, kDefinedOverlays, 1, 1), u"1,3");
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_EQ(open, (std::vector<bool>{true, true, true}));
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, u"Please enter a name for the overlay.");
  EXPECT_EQ(boxes[1].text.substr(0, 28), u"A defined overlay with that ");
  EXPECT_EQ(boxes[2].text.substr(0, 22), u"Please enter the name ");
  EXPECT_EQ(state_.overlayEditState, 2u);  // opened from 0, flipped and flipped back
  // Refused definitions and a cancelled dialog leave no shadow sections behind.
  EXPECT_EQ(Value(u"OverlaySetting_Sv", u"Overlay_Num"), u"-");
}

TEST_F(OverlayDialogs, DeletingADefinedOverlayRenumbersTheActiveOnes) {
  ThreeOverlays();
  // Slot order differs from id order on purpose: C (2) is first and A (0) second, so the test
  // shows renumbering apart from sorting.
  part_.overlayIds[0].set(2);
  part_.overlayIds[1].set(0);
  bool add_with_active_chosen = true;
  Run([&](HWND d) {
    EXPECT_EQ(Rows(d, kActiveOverlays), 2);
    EXPECT_EQ(Cell(d, kActiveOverlays, 0, 0), u"C");
    EXPECT_EQ(Cell(d, kActiveOverlays, 0, 1), u"Odd Pages");
    Select(d, kDefinedOverlays, {0, 1});
    // One row that is already active is enough to disable Add for the whole selection, even though
    // B could be added.
    add_with_active_chosen = Enabled(d, kAddActive);  // A is already active
    // Without this A would still be selected along with B when Delete is pressed.
    Deselect(d, kDefinedOverlays);
    Select(d, kDefinedOverlays, {1});
    ze::ui::PressButton(d, kDeleteOverlay);
    EXPECT_EQ(Rows(d, kDefinedOverlays), 2);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_FALSE(add_with_active_chosen);
  // With overlay 1 gone, id 2 becomes 1 and id 0 stays; the slots keep their order and the third
  // remains empty.
  EXPECT_EQ(part_.overlayIds[0].get(), 1);
  EXPECT_EQ(part_.overlayIds[1].get(), 0);
  EXPECT_EQ(part_.overlayIds[2].get(), kNoOverlay);
  EXPECT_EQ(Value(u"OverlaySetting_Sv", u"Overlay_Num"), u"2");
  // The sections are renumbered in the same way, so C is now written as section 1.
  EXPECT_EQ(Value(u"Overlay_Info_Sv 1", u"Overlay_Name"), u"C");
}

TEST_F(OverlayDialogs, WithoutWriteAccessOverlaysAreChosenButNothingIsWritten) {
  ThreeOverlays();
  // Set before Run, since the choice of dialog content depends on it: the New and Delete buttons
  // are expected to be absent, not just disabled.
  UiState().printerDataWritable = false;
  // The defined ids are 0 to 2, so 7 has no row to show and the active list starts empty.
  part_.overlayIds[0].set(7);  // names no defined overlay: never a row
  bool has_new = true;
  Run([&](HWND d) {
    has_new = GetDlgItem(d, kNewOverlay) != nullptr || GetDlgItem(d, kDeleteOverlay) != nullptr;
    EXPECT_EQ(Rows(d, kActiveOverlays), 0);
    Select(d, kDefinedOverlays, {0, 1, 2});
    ze::ui::PressButton(d, kAddActive);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_FALSE(has_new);
  // The three added overlays fill slots 0 to 2, so slot 2 holds id 2 and slot 3 stays empty.
  EXPECT_EQ(part_.overlayIds[2].get(), 2);
  EXPECT_EQ(part_.overlayIds[3].get(), kNoOverlay);
  EXPECT_EQ(Value(u"OverlaySetting_Sv", u"Overlay_Num"), u"-");
}

// Both overlay lists run through the dialog's own procedure, which widens
// every paint to the list's full width before the list view paints; their
// messages still reach the list view. A control left alone paints what was
// invalidated.
TEST_F(OverlayDialogs, TheListsRepaintTheirWholeWidth) {
  ThreeOverlays();
  Run([&](HWND d) {
    for (int id : {kActiveOverlays, kDefinedOverlays}) {
      HWND list = GetDlgItem(d, id);
      RECT client{};
      ASSERT_TRUE(GetClientRect(list, &client));
      // The part invalidated below ends at 30, so the list must be wider than that for the
      // widening to show.
      ASSERT_GT(client.right, 40);
      UpdateWindow(list);  // what the dialog's set-up left owed
      // Only the width may grow: 10 to 30 becomes 0 to the client width, while 4 to 12 stays as it
      // is.
      const RECT part{10, 4, 30, 12};
      InvalidateRect(list, &part, FALSE);
      UpdateWindow(list);
      const RECT painted = ze::ui::LastPaintRect(list);
      EXPECT_EQ(painted.left, 0) << id;
      EXPECT_EQ(painted.right, client.right) << id;
      EXPECT_EQ(painted.top, 4) << id;
      EXPECT_EQ(painted.bottom, 12) << id;
    }
    EXPECT_EQ(Rows(d, kDefinedOverlays), 3);  // the list view still answers
    // The counter-check: a button outside the two lists must paint just the 2 to 6 that was
    // invalidated.
    HWND other = GetDlgItem(d, kNewOverlay);
    UpdateWindow(other);
    const RECT part{2, 2, 6, 6};
    InvalidateRect(other, &part, FALSE);
    UpdateWindow(other);
    EXPECT_EQ(ze::ui::LastPaintRect(other).left, 2);
    EXPECT_EQ(ze::ui::LastPaintRect(other).right, 6);
    ze::ui::PressButton(d, IDCANCEL);
  });
}

// Context help of the plug-in's dialogs: a popup of the control's topic
// from Windows 6 on, the help program with the whole table before, nothing
// without help.
TEST_F(OverlayDialogs, ContextHelpByTheTableAndTheSystem) {
  // One system and help file, with the number of help calls a context menu request should cause.
  // Either unusable help or an empty file name gives none.
  struct Case {
    bool windows6, usable;
    const char16_t* help_file;
    size_t calls;
  };
  const Case cases[] = {{true, true, u"C:\\d\\ZEPS.CHM", 1}, {false, true, u"C:\\d\\ZEPS.HLP", 1},
                        {true, false, u"C:\\d\\ZEPS.CHM", 0}, {true, true, u"", 0}};
  for (const Case& c : cases) {
    UiState().isWindows6OrLater = c.windows6;
    UiState().winHelpUsable = c.usable;
    UiState().helpFilePath = c.help_file;
    // Empties the record, so that each case counts its own calls.
    ze::ui::TakeHelpCalls();
    Run([&](HWND d) {
      // wParam of WM_CONTEXTMENU is the window that was clicked, which is how the dialog knows the
      // control to explain.
      SendMessageW(d, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(d, kNewOverlay)), 0);
      ze::ui::PressButton(d, IDCANCEL);
    });
    const auto calls = ze::ui::TakeHelpCalls();
    ASSERT_EQ(calls.size(), c.calls) << c.windows6 << c.usable;
    // The cases without help have no first call to look at.
    if (calls.empty()) continue;
    EXPECT_EQ(calls[0].html, c.windows6);
    if (c.windows6) {
      // For HTML Help the part after ">" names the window type to show the topic in.
      EXPECT_EQ(calls[0].file, std::u16string(c.help_file) + u">popup");
      EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
      EXPECT_EQ(calls[0].data, 1103u);
    } else {
      EXPECT_EQ(calls[0].command, HELP_CONTEXTMENU);
      // Here the whole table is passed and the help program looks up the control, whereas the
      // popup above gets the topic already found, 1103 for the New button.
      EXPECT_EQ(calls[0].data, reinterpret_cast<ULONG_PTR>(PsHelpTopicTable()));
    }
  }
  // First match wins: the rows of every dialog sit in one table.
  const ContextHelpId* t = PsHelpTopicTable();
  // Walks the table as a lookup does, up to the row whose control is 0, and gives 0 for a control
  // without a row, such as 4242.
  auto topic = [&](int id) {
    for (const ContextHelpId* p = t; p->control; ++p)
      if (p->control == id) return p->help;
    return DWORD{0};
  };
  EXPECT_EQ(topic(1535), 811u);
  EXPECT_EQ(topic(1436), 1006u);
  EXPECT_EQ(topic(1655), 1777u);
  EXPECT_EQ(topic(10000), 1u);
  EXPECT_EQ(topic(4242), 0u);
}

}  // namespace
