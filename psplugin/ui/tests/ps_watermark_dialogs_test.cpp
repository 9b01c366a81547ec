// The Watermarks, Watermark edit and Font dialogs of the module's own
// templates, run modally with a scripted user over a plug-in INI and a
// watermark font file of ours.

#include "psplugin/ui/ps_watermark_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/spin.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/ps_watermark_list.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

#include "psplugin/ui/tests/module_fixture.h"

namespace {

std::u16string Text(HWND dialog, int id) {
  WCHAR text[300] = {};
  GetDlgItemTextW(dialog, id, text, 300);
  return text;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }

// The backspace deletes the selected text before the new text is typed, so the field is emptied by
// a keystroke and not by setting its text.
void Retype(HWND dialog, int id, const std::u16string& text) {
  SendDlgItemMessageW(dialog, id, EM_SETSEL, 0, -1);
  ze::ui::TypeText(dialog, id, u"\b" + text);
}

// Gives the dialogs a sheet state of their own, with an INI of two watermarks, a font file of two
// families and an upright A4 devmode. The scripted helpers Run, Edit and Font each answer one
// opening of their dialog.
class WatermarkDialogs : public PsUiModuleTest {
 protected:
  void SetUp() override {
    PsUiModuleTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this test
    // the code below would run on a half-built fixture.
    if (HasFatalFailure()) return;
    // A font's line lists its regular, italic, bold and bold italic names in that order, then one
    // more name. The INI written below refers to this file by its WMFONT entry.
    Put(DriverFolder() + "/wmfont.ini", "[PrinterFont]\n1=Sans,Sans-Oblique,Sans-Bold,Sans-BoldOblique,Arial\n"
                                        "2=Serif,Serif-Italic,Serif-Bold,Serif-BoldItalic,Times\n");
    ini_ = std::u16string(root_.begin(), root_.end()) + u"/zeps.ini";
    Ini("[DependentFiles]\nWMFONT=wmfont.ini\n[Watermark]\nWTMK001=72,0,45,0,0,12632256,Draft,Sans,0,0,0,3,0,0,0,0\n"
        "WTMK002=48,1,30,0,0,255,Copy,Serif,700,0,0,3,1,0,0,0\n");
    init_.cbSize = sizeof init_;
    init_.pOEMDM = &part_;
    public_.dmSize.set(sizeof(DEVMODEW));
    public_.dmOrientation.set(1);
    public_.dmFormName.set(u"A4");
    init_.pPublicDM = &public_;
    state_.init = &init_;
    state_.pluginIniPath = ini_.c_str();
  }
  void TearDown() override {
    // The list hangs on state_, so it is freed before the base class takes its part of the fixture
    // down. It is read again when a test needs it after this call.
    FreePsWatermarkList(state_);
    PsUiModuleTest::TearDown();
  }
  void Ini(const std::string& text) { std::ofstream(std::string(ini_.begin(), ini_.end())) << text; }
  std::u16string Value(const char16_t* section, const char16_t* key) {
    WCHAR out[300] = {};
    // The default of a single hyphen tells a missing key from one with an empty value.
    GetPrivateProfileStringW(section, key, u"-", out, 300, ini_.c_str());
    return out;
  }
  INT_PTR Run(std::function<void(HWND)> user) {
    // The script must be queued before the dialog opens, because the modal call returns only after
    // the dialog has ended. That is also why user can be captured by reference here.
    ze::ui::QueueDialogAnswerFor(kWatermarksDialog, [&](const ze::ui::ModalDialog& d) { user(d.window); });
    return DialogBoxByLanguage(kWatermarksDialog, nullptr, PsWatermarksDlgProc, reinterpret_cast<LPARAM>(&state_));
  }
  static void Edit(std::function<void(HWND)> user) {
    // Edit and Font return before their dialog opens, so the script is copied into the queued
    // answer. A reference would be dead by the time it runs.
    ze::ui::QueueDialogAnswerFor(kWatermarkEditDialog, [user](const ze::ui::ModalDialog& d) { user(d.window); });
  }
  static void Font(std::function<void(HWND)> user) {
    ze::ui::QueueDialogAnswerFor(kWatermarkFontDialog, [user](const ze::ui::ModalDialog& d) { user(d.window); });
  }
  std::u16string ini_;
  PsOemDevmode part_{};
  DEVMODEW public_{};
  OEMUIPSPARAM init_{};
  PsUiSheetState state_{};
};

// The Font and Edit scripts are queued first and run later, nested inside Run: New opens the edit
// dialog, whose font button opens the Font dialog. The locals collect what the fields showed on
// the way and are checked after everything has closed.
TEST_F(WatermarkDialogs, NewFromNoneTypesItsFieldsAndTheChoiceReachesTheDevmodeAndOnApplyTheIni) {
  std::vector<std::u16string> x_fields;
  std::vector<DWORD> carets;
  bool ok_while_empty = true;
  std::u16string x_after_position, y_after_arrows;
  Font([&](HWND f) {
    EXPECT_EQ(Text(f, kWmFontName), u"Sans");
    ze::ui::ChooseListItem(f, kWmFontList, 1);
    ze::ui::ChooseListItem(f, kWmStyleList, 3);  // bold italic
    // Above the largest size. The edit dialog shows 600 after the Font dialog's OK.
    Retype(f, kWmSizeField, u"700");
    ze::ui::PressButton(f, IDOK);
  });
  Edit([&](HWND e) {
    ok_while_empty = Enabled(e, IDOK);
    ze::ui::TypeText(e, kWmText, u"a,b;c\\d");
    // The letter in 12a is dropped, the inner hyphen in 5-5 is dropped so that 55 remains, and
    // -1500 is held at -1000.
    for (const char16_t* typed : {u"12a", u"5-5", u"-1500"}) {
      Retype(e, kWmX, typed);
      x_fields.push_back(Text(e, kWmX));
      DWORD start = 0, end = 0;
      SendDlgItemMessageW(e, kWmX, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      carets.push_back(start);
    }
    Retype(e, kWmY, u"40");
    // Choosing a position replaces the typed offsets with 0. This is why two steps up from there
    // leave 2 in the Y field and not 42. X is typed again afterwards, and the chosen position 6
    // still reaches the devmode.
    ze::ui::ChooseComboItem(e, kWmPosition, 6);
    x_after_position = Text(e, kWmX);
    Retype(e, kWmX, u"-7");
    // The arrows step what the fields show.
    ze::ui::Scroll(e, kWmYSpin, SB_LINEUP);
    ze::ui::Scroll(e, kWmYSpin, SB_LINEUP);
    // One step down and one up cancel out, so X ends at the typed -7.
    ze::ui::Scroll(e, kWmXSpin, SB_LINEDOWN);
    ze::ui::Scroll(e, kWmXSpin, SB_LINEUP);
    y_after_arrows = Text(e, kWmY);
    ze::ui::PressButton(e, kWmFrameFirst + 2);
    ze::ui::Scroll(e, kWmAngleBar, SB_PAGELEFT);  // 45 - 10
    ze::ui::PressButton(e, kWmFontButton);
    EXPECT_EQ(Text(e, kWmSize), u"600");
    ze::ui::PressButton(e, IDOK);
  });
  const INT_PTR answer = Run([&](HWND d) {
    ze::ui::PressButton(d, kWmFirstPageOnly);  // on the None entry: the new one starts with it
    ze::ui::PressButton(d, kWmNew);
    // The None entry, the two from the INI and the new one.
    EXPECT_EQ(SendDlgItemMessageW(d, kWmList, LB_GETCOUNT, 0, 0), 4);
    EXPECT_TRUE(Enabled(d, kWmEdit));
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_FALSE(ok_while_empty);
  EXPECT_EQ(x_fields, (std::vector<std::u16string>{u"12", u"55", u"-1000"}));
  EXPECT_EQ(carets[0], 2u);  // after what was kept
  EXPECT_EQ(x_after_position, u"0");
  EXPECT_EQ(y_after_arrows, u"2");
  EXPECT_EQ(part_.watermarkIndex.get(), 3u);
  EXPECT_EQ(part_.wmField1.get(), 600u);
  EXPECT_EQ(part_.wmField2.get(), 1u);
  EXPECT_EQ(part_.wmField3.get(), 35);
  EXPECT_EQ(part_.wmField4.get(), -7);
  EXPECT_EQ(part_.wmField5.get(), 2);
  EXPECT_EQ(part_.wmField9.get(), 700u);
  EXPECT_EQ(part_.wmField10, 1);
  EXPECT_EQ(part_.wmField12.get(), 6);
  EXPECT_EQ(part_.wmField13.get(), 2);
  EXPECT_EQ(part_.wmField15, 1);
  EXPECT_EQ(part_.wmField16.get(), 5);  // a Latin font in italic
  WCHAR face[33] = {}, text[129] = {};
  part_.wmFaceName.copy(face, 33);
  part_.wmText.copy(text, 129);
  EXPECT_EQ(std::u16string(face), u"Serif-BoldItalic");
  EXPECT_EQ(std::u16string(text), u"a,b;c\\d");
  // The default colour 12632256 is 0xC0C0C0, and 192 / 255 is 0.753, written with two decimals.
  EXPECT_EQ(std::string(part_.wmColorText), "0.75 0.75 0.75");
  EXPECT_EQ(Value(u"Watermark", u"WTMK003"), u"-");  // the INI waits for the sheet's apply
  // Writes the list to the INI and also releases it, leaving the pointer in the state null.
  SavePsWatermarkList(state_);
  EXPECT_EQ(state_.watermarks, nullptr);
  // The comma, the semicolon and the backslash in the text are escaped with a backslash. Commas
  // separate the fields of a record, so a bare one would shift the fields after it.
  EXPECT_EQ(Value(u"Watermark", u"WTMK003"), u"600,1,35,-7,2,12632256,a\\,b\\;c\\\\d,Serif-BoldItalic,700,1,0,6,2,0,1,5");
}

// The first run ends with OK and sets the state that Cancel must return to: None selected, with
// its background flag on. The second run deletes an entry, flips both None flags and cancels.
TEST_F(WatermarkDialogs, CancelGivesBackTheListTheSelectionAndTheNoneFlagsOfTheLastOk) {
  part_.watermarkIndex.set(2);
  Run([&](HWND d) {
    EXPECT_EQ(SendDlgItemMessageW(d, kWmList, LB_GETCURSEL, 0, 0), 2);
    ze::ui::ChooseListItem(d, kWmList, 0);
    ze::ui::PressButton(d, kWmBackground);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(part_.watermarkIndex.get(), 0u);
  EXPECT_EQ(part_.wmField14.get(), 1);
  bool edit_after_delete = true;
  std::u16string second_after_delete;
  Run([&](HWND d) {
    ze::ui::ChooseListItem(d, kWmList, 1);
    ze::ui::PressButton(d, kWmDelete);
    // Deleting moves the selection to the None entry, which can be neither edited nor deleted, so
    // both buttons must be off.
    edit_after_delete = Enabled(d, kWmEdit) || Enabled(d, kWmDelete);
    EXPECT_EQ(SendDlgItemMessageW(d, kWmList, LB_GETCURSEL, 0, 0), 0);
    WCHAR text[64] = {};
    SendDlgItemMessageW(d, kWmList, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    second_after_delete = text;
    ze::ui::PressButton(d, kWmFirstPageOnly);
    ze::ui::PressButton(d, kWmBackground);
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_FALSE(edit_after_delete);
  EXPECT_EQ(second_after_delete, u"Copy");
  PsWatermarkList& list = *state_.watermarks;
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(std::u16string(list.entry(1).text), u"Draft");
  EXPECT_EQ(list.selection(), 0u);
  EXPECT_EQ(list.entry(0).background, 1);  // as of the last OK
  EXPECT_EQ(list.entry(0).firstPageOnly, 0);
}

TEST_F(WatermarkDialogs, TheSixteenthIsAddedAndASeventeenthRefused) {
  std::string records = "[DependentFiles]\nWMFONT=wmfont.ini\n[Watermark]\n";
  for (int n = 1; n <= 15; ++n) records += "WTMK00" + std::to_string(n) + "=72,0,45,0,0,0,W" + std::to_string(n) + ",Sans,0,0,0,3,0,0,0,0\n";
  Ini(records);
  // Just one edit dialog is scripted. If the second New opened another, it would turn up among the
  // unscripted dialogs, which are checked to be none.
  Edit([](HWND e) {
    ze::ui::TypeText(e, kWmText, u"Sixteen");
    ze::ui::PressButton(e, IDOK);
  });
  Run([&](HWND d) {
    ze::ui::PressButton(d, kWmNew);
    ze::ui::PressButton(d, kWmNew);  // no edit dialog: the message
    ze::ui::PressButton(d, IDOK);
  });
  // None is not counted: it is entry 0, and the watermarks are entries 1 to 16.
  EXPECT_EQ(state_.watermarks->count(), 16u);
  EXPECT_EQ(ze::ui::TakeUnscriptedDialogs().size(), 0u);
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.substr(0, 30), u"A maximum number of 16 waterma");
  EXPECT_EQ(boxes[0].caption, u"Warning");
  EXPECT_TRUE(boxes[0].type & MB_ICONWARNING);
}

TEST_F(WatermarkDialogs, TheFontDialogHoldsItsSizesAndChangesNothingOnCancel) {
  struct Case {
    const char16_t* typed;
    DWORD size;
    LRESULT line;
  };
  const Case cases[] = {{u"700", 600, -1}, {u"0", 1, -1}, {u"13", 13, -1}, {u"14", 14, 5}};
  for (const Case& c : cases) {
    // Neither a list line nor the -1 for no selection, so a script that never ran would be
    // noticed.
    LRESULT line = -2;
    Font([&](HWND f) {
      Retype(f, kWmSizeField, c.typed);
      line = SendDlgItemMessageW(f, kWmSizeList, LB_GETCURSEL, 0, 0);
      ze::ui::PressButton(f, IDOK);
    });
    Edit([](HWND e) {
      ze::ui::PressButton(e, kWmFontButton);
      ze::ui::PressButton(e, IDOK);
    });
    Run([](HWND d) {
      ze::ui::ChooseListItem(d, kWmList, 1);
      ze::ui::PressButton(d, kWmEdit);
      ze::ui::PressButton(d, IDOK);
    });
    EXPECT_EQ(state_.watermarks->entry(1).size, c.size) << std::u16string(c.typed).size();
    EXPECT_EQ(line, c.line);
  }
  // The edit and list dialogs are both ended with OK, so nothing but the Font dialog's Cancel can
  // hold the size back. It must still be the 14 that the last case above left in the list.
  Font([](HWND f) {
    ze::ui::ChooseListItem(f, kWmSizeList, 0);
    ze::ui::PressButton(f, IDCANCEL);
  });
  Edit([](HWND e) {
    ze::ui::PressButton(e, kWmFontButton);
    ze::ui::PressButton(e, IDOK);
  });
  Run([](HWND d) {
    ze::ui::ChooseListItem(d, kWmList, 1);
    ze::ui::PressButton(d, kWmEdit);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(state_.watermarks->entry(1).size, 14u);
  EXPECT_EQ(FontSizeToListIndex(72), 15);
  // A size without a line gives 255 here, while the list box itself reports -1.
  EXPECT_EQ(FontSizeToListIndex(13), 255);
}

// A second Font dialog opened over the first and closed again leaves the
// first one's choices to it, whichever way the second one ends.
TEST_F(WatermarkDialogs, AFontDialogKeepsItsChoicesWhileAnotherComesAndGoes) {
  for (const int second_end : {IDOK, IDCANCEL}) {
    Font([&](HWND f) {
      ze::ui::ChooseListItem(f, kWmFontList, 1);  // Serif
      ze::ui::ChooseListItem(f, kWmStyleList, 2);  // bold
      ze::ui::ChooseListItem(f, kWmSizeList, 8);   // 20
      // Queued from inside the running first dialog and used up by the call that follows. That
      // call opens the second Font dialog on the same sheet state, with the first one as its
      // owner.
      Font([&](HWND g) {
        EXPECT_EQ(Text(g, kWmFontName), u"Sans");  // the entry's own font, not the first dialog's choice
        ze::ui::ChooseListItem(g, kWmSizeList, 0);
        ze::ui::PressButton(g, second_end);
      });
      DialogBoxByLanguage(kWatermarkFontDialog, f, PsWatermarkFontDlgProc, reinterpret_cast<LPARAM>(&state_));
      EXPECT_EQ(Text(f, kWmFontName), u"Serif");
      ze::ui::PressButton(f, IDOK);
    });
    Edit([](HWND e) {
      ze::ui::PressButton(e, kWmFontButton);
      ze::ui::PressButton(e, IDOK);
    });
    Run([](HWND d) {
      ze::ui::ChooseListItem(d, kWmList, 1);
      ze::ui::PressButton(d, kWmEdit);
      ze::ui::PressButton(d, IDOK);
    });
    const PsWatermarkRecord& w = state_.watermarks->entry(1);
    EXPECT_EQ(w.fontNumber, 1u) << second_end;
    EXPECT_EQ(w.size, 20u) << second_end;
    EXPECT_EQ(w.weight, 700u) << second_end;
    EXPECT_EQ(w.italic, 0) << second_end;
    // Drops the accepted changes, so that the next round reads entry 1 from the INI again.
    // Otherwise the nested dialog would start with Serif and not with the Sans it is checked for.
    FreePsWatermarkList(state_);
  }
}

}  // namespace
