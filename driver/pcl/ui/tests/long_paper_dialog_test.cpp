// The long paper settings dialog driven as a user drives it, on the colour
// sample (custom widths 90.0-304.8 mm, lengths up to 1200.0 mm): the units,
// the ranges, OK writing nothing until every value passes, and the long
// paper made the document paper.

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "driver/core/language.h"
#include "driver/pcl/ui/long_paper_dialog.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace {

using namespace long_paper_units;

// Each row sends one number through one converter, so the table fixes both the sign and the
// rounding. -52625 thousandths of an inch are exactly -133667.5 hundredths of a millimetre and
// must give -133667. At 600 dots per inch, 52001 thousandths are 31200.6 dots and must give 31201.
// -32768 dots are about -138717.87 hundredths and must give -138717.
TEST(LongPaperUnits, ConversionsRoundAsTheDialogShowsThem) {
  struct Case {
    const char* what;
    LONG (*convert)(LONG);
    LONG in, out;
  } cases[] = {
      {"inch minimum start as millimetres", MilliInchToHundredthMm, -52625, -133667},
      {"other negative inches", MilliInchToHundredthMm, -1000, -2540},
      {"0.01 mm to inch keeps the sign", HundredthMmToMilliInch, -2540, -1000},
      {"52 in of dots", MilliInchToDots, 52000, 31200},
      {"one thousandth more", MilliInchToDots, 52001, 31201},
      {"negative start dots: -1 in, exactly", StartDotsToHundredthMm, -600, -2540},
      {"the dots of the millimetre minimum", StartDotsToHundredthMm, -32768, -138717},
      {"cut dots do not", CutDotsToHundredthMm, 600, 2540},
      {"12.7 mm", TenthMmToMilliInch, 127, 500},
  };
  for (const Case& c : cases) EXPECT_EQ(c.convert(c.in), c.out) << c.what;
}

// Runs the dialog procedure against state_, whose sheet is the DEVMODE behind dm_. A test prepares
// dm_, lets Run open the dialog, acts as the user in the callback, and reads dm_ again afterwards.
class LongPaperDialogTest : public ze::testing::UiDialogTest {
 protected:
  void SetUp() override {
    UiDialogTest::SetUp();
    // 210.0 x 1000.0 mm in millimetres, positions in user units, no margin.
    dm_->longPaperWidth.set(2100);
    // Tenths of a millimetre, so 10000 is 1000.0 mm.
    dm_->longPaperLength.set(10000);
    // The inch fields must agree with the metric ones: 2100 tenths are 8267.7 thousandths of an
    // inch, rounded to 8268, the "8.268" that the unit switch test expects to see.
    dm_->lpWidthInch.set(static_cast<SHORT>(TenthMmToMilliInch(2100)));
    // 10000 tenths become 39370 thousandths, which is above the 32767 a SHORT can hold, hence the
    // WORD.
    dm_->lpLengthInch.set(static_cast<WORD>(TenthMmToMilliInch(10000)));
    dm_->lpDisplayUnit.set(0);
    dm_->longPaperAdjustMode.set(0);
    dm_->longPaperStart.set(50000);
    dm_->longPaperCutAt.set(50000);
    dm_->lpCustomStart.set(0);
    dm_->lpCustomCut.set(0);
    dm_->longPaperMargin.set(0);
    dm_->lpMarginConverted.set(0);
  }
  // The answer has to be queued before the dialog opens, because ResDialogBox returns only once
  // the dialog has ended. The callback must therefore end it itself with OK or Cancel. Callbacks
  // may capture a test's locals by reference, since they run inside this call. The result is the
  // id of the button that ended the dialog.
  INT_PTR Run(std::function<void(HWND)> answer) {
    ze::ui::QueueDialogAnswerFor(3000, [answer](const ze::ui::ModalDialog& d) { answer(d.window); });
    return ResDialogBox(state_.dialogs, 3000, nullptr, LongPaperSettingsDlgProc, reinterpret_cast<LPARAM>(&state_));
  }
  // Selecting the whole text first makes the typed text replace what is there instead of adding to
  // it.
  static void Type(HWND d, int id, const std::u16string& text) {
    SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
    ze::ui::TypeText(d, id, text);
  }
  static std::u16string Shown(HWND d, int id) {
    WCHAR t[32] = {};
    GetDlgItemTextW(d, id, t, 32);
    return t;
  }
  // OK pressed; the text of the message it raised ("" for none), the
  // dialog cancelled when it stayed open.
  std::u16string Ok(HWND d) {
    ze::ui::PressButton(d, IDOK);
    auto boxes = ze::ui::TakeMessageBoxes();
    // No message means that OK was accepted, so the window is not touched again. After a refusal
    // the dialog is still open, and without the Cancel below Run would not return.
    if (boxes.empty()) return u"";
    ze::ui::PressButton(d, IDCANCEL);
    return boxes[0].text;
  }
  // Copies four byte ranges of the DEVMODE, 44 bytes in all, so that a snapshot can be compared
  // with a later state. The offsets follow the structure's layout and must move with it. A change
  // outside these ranges goes unnoticed here, so other fields need a check of their own.
  std::vector<BYTE> Pending() const {
    const BYTE* b = reinterpret_cast<const BYTE*>(dm_.get());
    std::vector<BYTE> v(b + 1722, b + 1742);
    v.insert(v.end(), b + 3996, b + 4016);
    v.insert(v.end(), b + 4356, b + 4358);
    v.insert(v.end(), b + 4380, b + 4382);
    return v;
  }
};

// The rows come in pairs just inside and just outside a limit where both sides matter. The lower
// limit of the start depends on the adjust mode: -52.625 in for mode 0 and -54.613 in for mode 1,
// the latter being -32768 dots at 600 per inch. The fixture is not reset between rows, so an
// accepted value stays in dm_ for the rows after it.
TEST_F(LongPaperDialogTest, EachRangeAtItsBounds) {
  struct Case {
    const char* what;
    bool inch;
    SHORT adjust;
    int edit;
    const char16_t* text;
    bool accepted;
  } cases[] = {
      {"12.6 mm", false, 0, kLpLength, u"12.6", false},
      {"12.7 mm", false, 0, kLpLength, u"12.7", true},
      {"0.499 in", true, 0, kLpLength, u"0.499", false},
      {"0.500 in", true, 0, kLpLength, u"0.500", true},
      {"1200.1 mm", false, 0, kLpLength, u"1200.1", false},
      {"width 89.9 mm", false, 0, kLpWidth, u"89.9", false},
      {"width 304.8 mm", false, 0, kLpWidth, u"304.8", true},
      {"mode 1: -54.613 in", true, 1, kLpStart, u"-54.613", true},
      {"mode 1: -54.614 in", true, 1, kLpStart, u"-54.614", false},
      {"mode 0: -52.625 in", true, 0, kLpStart, u"-52.625", true},
      {"mode 0: -52.626 in", true, 0, kLpStart, u"-52.626", false},
      {"mode 0: 1437.65 mm", false, 0, kLpStart, u"1437.65", false},
      {"cut 1387.14 mm", false, 0, kLpCutAt, u"1387.14", true},
      {"cut 1387.15 mm", false, 0, kLpCutAt, u"1387.15", false},
  };
  for (const Case& c : cases) {
    dm_->lpDisplayUnit.set(c.inch ? 1 : 0);
    dm_->longPaperAdjustMode.set(c.adjust);
    // Taken after the unit and mode are set, so that only writes made by the dialog can show up as
    // a difference.
    const std::vector<BYTE> before = Pending();
    std::u16string message;
    const INT_PTR r = Run([&](HWND d) {
      Type(d, c.edit, c.text);
      message = Ok(d);
    });
    // Ok cancels a dialog that refused its values, so a refusal arrives here as IDCANCEL.
    EXPECT_EQ(r, c.accepted ? IDOK : IDCANCEL) << c.what;
    EXPECT_EQ(message.empty(), c.accepted) << c.what;
    if (!c.accepted) { EXPECT_TRUE(Pending() == before) << c.what << ": a refusal writes nothing"; }
  }
}

// The limit applies to the sum: 47.000 + 5.000 is exactly 52 in and passes, 5.001 is one
// thousandth too much. The length stays at 47 in because it has its own limit of 1200.0 mm, and 47
// in are 1193.8 mm.
TEST_F(LongPaperDialogTest, MarginAndLengthMayReachFiftyTwoInchesExactly) {
  dm_->lpDisplayUnit.set(1);
  for (auto [margin, accepted] : {std::pair{u"5.000", true}, {u"5.001", false}}) {
    const INT_PTR r = Run([&](HWND d) {
      Type(d, kLpLength, u"47.000");
      Type(d, kLpMargin, margin);
      EXPECT_EQ(Ok(d).empty(), accepted);
    });
    EXPECT_EQ(r, accepted ? IDOK : IDCANCEL);
  }
  // These are the values of the first pass, which the refused second pass must not have touched.
  // The 5.000 in margin is kept twice, as 3000 dots and as 5000 thousandths of an inch.
  EXPECT_EQ(dm_->longPaperMargin.get(), 3000);
  EXPECT_EQ(dm_->lpMarginConverted.get(), 5000);
  EXPECT_EQ(dm_->lpLengthInch.get(), 47000);
  EXPECT_EQ(dm_->longPaperLength.get(), MilliInchToTenthMm(47000));
}

TEST_F(LongPaperDialogTest, ALaterRefusalLeavesTheEarlierFieldsUnwritten) {
  const std::vector<BYTE> before = Pending();
  Run([&](HWND d) {
    Type(d, kLpWidth, u"250.0");   // good
    Type(d, kLpLength, u"900.0");  // good
    Type(d, kLpCutAt, u"9999.99"); // out of range
    // Pressed directly and not through Ok, which would cancel the dialog; here it must stay open
    // so that the cut position can be corrected and OK pressed again.
    ze::ui::PressButton(d, IDOK);
    auto boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The cut position lies outside its range.");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONWARNING);
    // The focus goes to the field that was refused, so the user can correct it at once.
    EXPECT_EQ(GetFocus(), GetDlgItem(d, kLpCutAt));
    EXPECT_TRUE(Pending() == before) << "nothing is written before every value passes";
    Type(d, kLpCutAt, u"100.00");
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(dm_->longPaperWidth.get(), 2500);
  EXPECT_EQ(dm_->longPaperLength.get(), 9000);
  EXPECT_EQ(dm_->lpWidthInch.get(), TenthMmToMilliInch(2500));
  // The 100.00 mm go to lpCustomCut as 10000 hundredths, while longPaperCutAt keeps the 50000 from
  // SetUp.
  EXPECT_EQ(dm_->lpCustomCut.get(), 10000);
  EXPECT_EQ(dm_->longPaperCutAt.get(), 50000);
}

TEST_F(LongPaperDialogTest, UnitSwitchesConvertEditedTextsAndChangeNothingElse) {
  // Twice without editing: the same texts and, on OK, the same values.
  const std::vector<BYTE> before = Pending();
  // 210.0 mm show as 8.268 in, and 8.268 in are 210.007 mm, which shows as 210.0 again. The
  // snapshot also proves that OK after the two switches stores no rounded value.
  Run([&](HWND d) {
    const std::u16string width = Shown(d, kLpWidth), margin = Shown(d, kLpMargin);
    ze::ui::PressButton(d, kLpInches);
    EXPECT_EQ(IsDlgButtonChecked(d, kLpInches), BST_CHECKED);
    EXPECT_EQ(Shown(d, kLpWidth), u"8.268");
    ze::ui::PressButton(d, kLpMillimetres);
    EXPECT_EQ(Shown(d, kLpWidth), width);
    EXPECT_EQ(Shown(d, kLpMargin), margin);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_TRUE(Pending() == before);
  // The inch minimum start is shown as the millimetre minimum.
  dm_->lpDisplayUnit.set(1);
  Run([&](HWND d) {
    Type(d, kLpStart, u"-52.625");
    ze::ui::PressButton(d, kLpMillimetres);
    EXPECT_EQ(Shown(d, kLpStart), u"-1336.67");
    // A value that fails its range keeps the unit.
    Type(d, kLpWidth, u"50.0");
    // The dialog shows millimetres by now, and 50.0 mm is below the 90.0 mm minimum width. The
    // switch has to read the texts to convert them, so it warns and stays in millimetres.
    ze::ui::PressButton(d, kLpInches);
    EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);
    EXPECT_EQ(IsDlgButtonChecked(d, kLpMillimetres), BST_CHECKED);
    ze::ui::PressButton(d, IDCANCEL);
  });
  // The switch to millimetres had succeeded in the dialog, yet Cancel leaves the unit at the 1 set
  // before it opened.
  EXPECT_EQ(dm_->lpDisplayUnit.get(), 1);
  EXPECT_EQ(dm_->lpCustomStart.get(), 0);
}

TEST_F(LongPaperDialogTest, CancelPutsBackEverySwitch) {
  dm_->longPaperCut.set(0);
  dm_->lpCutOnFly.set(0);
  dm_->longPaperPrintMode.set(0);
  const std::vector<BYTE> before = Pending();
  // Buttons and combo boxes write to the DEVMODE while the dialog is still open, as the two checks
  // inside show; the edit fields wait for OK. Cancel therefore has real changes to undo.
  Run([&](HWND d) {
    ze::ui::PressButton(d, kLpCutFly);
    ze::ui::PressButton(d, kLpPrintMode1);
    ze::ui::ChooseComboItem(d, kLpAdjust, 2);
    ze::ui::ChooseComboItem(d, kLpCutMode, 1);
    EXPECT_EQ(dm_->longPaperPrintMode.get(), 1);
    EXPECT_EQ(dm_->longPaperAdjustMode.get(), 2);
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_TRUE(Pending() == before);
}

// Another sheet's dialog opened over the first and closed again, by OK or
// Cancel, leaves the first its own sheet: the first one's switch, OK and
// Cancel act on its own DEVMODE and never on the other's.
TEST_F(LongPaperDialogTest, ADialogKeepsItsSheetWhileAnotherComesAndGoes) {
  for (const int secondEnd : {IDOK, IDCANCEL})
    for (const int firstEnd : {IDOK, IDCANCEL}) {
      SCOPED_TRACE(testing::Message() << "second " << secondEnd << ", first " << firstEnd);
      // An earlier pass that ended with OK has changed these two fields. They are reset before the
      // copy is made, so both sheets start each pass with 2100 and 0.
      dm_->longPaperWidth.set(2100);
      dm_->lpCutOnFly.set(0);
      auto otherDm = std::make_unique<DriverDevmode>(*dm_);
      // The second state shares everything with the first except the DEVMODE it works on, so a
      // mix-up of the two sheets shows in the values.
      UiState other = state_;
      other.working = otherDm.get();
      const INT_PTR r = Run([&](HWND d) {
        Type(d, kLpWidth, u"250.0");
        // Queued from inside the first dialog's callback, because both dialogs use the id 3000 and
        // the first has already taken its own answer.
        ze::ui::QueueDialogAnswerFor(3000, [&](const ze::ui::ModalDialog& e) {
          Type(e.window, kLpWidth, u"200.0");
          ze::ui::PressButton(e.window, secondEnd);
        });
        EXPECT_EQ(ResDialogBox(state_.dialogs, 3000, d, LongPaperSettingsDlgProc, reinterpret_cast<LPARAM>(&other)),
                  secondEnd);
        // Pressed after the second dialog has closed. A procedure that still remembered the other
        // sheet would set the switch in otherDm.
        ze::ui::PressButton(d, kLpCutFly);
        EXPECT_EQ(dm_->lpCutOnFly.get(), 1);
        ze::ui::PressButton(d, firstEnd);
      });
      EXPECT_EQ(r, firstEnd);
      EXPECT_EQ(dm_->longPaperWidth.get(), firstEnd == IDOK ? 2500 : 2100);
      EXPECT_EQ(dm_->lpCutOnFly.get(), firstEnd == IDOK ? 1 : 0);
      EXPECT_EQ(otherDm->longPaperWidth.get(), secondEnd == IDOK ? 2000 : 2100);
      EXPECT_EQ(otherDm->lpCutOnFly.get(), 0);
    }
}

TEST_F(LongPaperDialogTest, TheConfirmedLongPaperBecomesTheDocumentPaper) {
  dm_->pub.dmCopies.set(3);
  dm_->pub.dmPrintQuality.set(-2);
  Run([&](HWND d) {
    Type(d, kLpLength, u"200.0");
    Type(d, kLpStart, u"25.40");
    ze::ui::PressButton(d, IDOK);
  });
  // OK in the dialog only fills the long paper fields; this call carries them over to the public
  // paper size, length and copies.
  TakeDialogLongPaper(nullptr, &state_);
  EXPECT_EQ(dm_->pub.dmPaperSize.get(), 278);
  EXPECT_EQ(dm_->pub.dmPaperLength.get(), 2000);
  EXPECT_EQ(dm_->pub.dmCopies.get(), 1) << "three copies of 200 mm do not fit the cutter";
  // No box was taken while the dialog ran, so the single one counted here also shows that OK
  // itself raised none.
  EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);
  EXPECT_EQ(dm_->lpUiStart.get(), 600) << "25.40 mm in dots";
  EXPECT_EQ(dm_->lpUiLengthInch.get(), TenthMmToMilliInch(2000));
  EXPECT_EQ(dm_->longPaperFlags.get() & 1, 1);
}

}  // namespace
