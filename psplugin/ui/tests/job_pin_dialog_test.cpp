// The JOB PIN dialog of the module's own template, run as a modal dialog
// that a scripted user fills in.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/job_pin_dialog.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

#include "psplugin/ui/tests/module_fixture.h"

namespace {

std::u16string Text(HWND dialog, int id) {
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, id, text, 64);
  return text;
}

// Chains the sheet state to the OEM parameters and those to the devmode part, which is how the
// dialog procedure reaches the stored PIN and job name. A test sets part_ before Run and reads it
// afterwards.
class JobPinDialog : public PsUiModuleTest {
 protected:
  void SetUp() override {
    PsUiModuleTest::SetUp();
    // An ASSERT that fails in the base set-up returns from that function alone, so the failure has
    // to be asked for here.
    if (HasFatalFailure()) return;
    init_.cbSize = sizeof init_;
    init_.pOEMDM = &part_;
    state_.init = &init_;
  }
  void TearDown() override {
    // The handle is open only after SharedPrinter, and must be closed before the base class
    // deletes the printer's folder.
    if (init_.hPrinter) ClosePrinter(init_.hPrinter);
    PsUiModuleTest::TearDown();
  }
  void SharedPrinter() {
    const std::string dir = root_ + "/printers/P1";
    std::filesystem::create_directories(dir);
    // Attribute 8 is the spooler's flag for a shared printer.
    std::ofstream(dir + "/printer.ini") << "[Printer]\nAttributes=8\n[Driver]\nName=ZE Colour PS\n";
    std::u16string name = u"P1";
    ASSERT_TRUE(OpenPrinterW(name.data(), &init_.hPrinter, nullptr));
  }
  INT_PTR Run(std::function<void(HWND)> user) {
    // The answer is queued first because DialogBoxByLanguage does not return until the dialog
    // ends. Capturing user by reference works for the same reason: this frame is still alive when
    // the script runs.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) { user(d.window); });
    return DialogBoxByLanguage(kJobPinDialog, nullptr, PsJobPinDlgProc, reinterpret_cast<LPARAM>(&state_));
  }
  PsOemDevmode part_{};
  OEMUIPSPARAM init_{};
  PsUiSheetState state_{};
};

TEST_F(JobPinDialog, ThePinMustBeFourDigitsAndANameOrTheAskGiven) {
  bool open_after_short = false, open_after_nameless = false;
  int beeps = -1;
  const INT_PTR answer = Run([&](HWND d) {
    // Of the four characters typed, the two letters are refused, leaving "12" and two beeps.
    ze::ui::TypeText(d, kJobPinPin, u"1a2b");  // each letter goes at once, with its beep
    beeps = ze::ui::TakeBeeps();
    EXPECT_EQ(Text(d, kJobPinPin), u"12");
    ze::ui::TypeText(d, kJobPinPin, u"3");
    // With "123" the PIN is one digit short, so OK shows the first message box and leaves the
    // dialog up.
    ze::ui::PressButton(d, IDOK);
    open_after_short = IsWindow(d);
    ze::ui::TypeText(d, kJobPinPin, u"4");
    ze::ui::PressButton(d, IDOK);
    open_after_nameless = IsWindow(d);
    // The quote and the accented letter are both filtered out of the name.
    ze::ui::TypeText(d, kJobPinName, u"Q\"4 report\u00e9");
    EXPECT_EQ(Text(d, kJobPinName), u"Q4 report");
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(beeps, 2);
  EXPECT_TRUE(open_after_short);
  EXPECT_TRUE(open_after_nameless);
  const auto boxes = ze::ui::TakeMessageBoxes();
  // Two refusals for three presses of OK: the last one was accepted without a message.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"Please enter a 4 digit PIN number.");
  EXPECT_EQ(boxes[1].text, u"Please enter a Job Name.");
  EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
  WCHAR name[17], pin[5];
  part_.jobName.copy(name, 17);
  part_.pin.copy(pin, 5);
  EXPECT_EQ(std::u16string(name), u"Q4 report");
  EXPECT_EQ(std::u16string(pin), u"1234");
  EXPECT_EQ(part_.askJobNameAtPrint.get(), 0u);
}

TEST_F(JobPinDialog, CancelStoresNothingAndASharedPrinterNeverAsksAtPrint) {
  part_.pin.set(u"9876");
  part_.askJobNameAtPrint.set(1);
  SharedPrinter();
  // Both start as the opposite of what is expected, so a script that never ran would fail the
  // test.
  bool ask_checked = true, ask_enabled = true;
  std::u16string shown_pin;
  const INT_PTR answer = Run([&](HWND d) {
    ask_checked = IsDlgButtonChecked(d, kJobPinAskName) == BST_CHECKED;
    ask_enabled = IsWindowEnabled(GetDlgItem(d, kJobPinAskName));
    shown_pin = Text(d, kJobPinPin);
    // The edit is there to be thrown away: Cancel must leave the stored PIN at 9876.
    ze::ui::TypeText(d, kJobPinPin, u"5");
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(ask_checked);
  EXPECT_FALSE(ask_enabled);
  EXPECT_EQ(shown_pin, u"9876");
  WCHAR pin[5];
  part_.pin.copy(pin, 5);
  EXPECT_EQ(std::u16string(pin), u"9876");
  // The box was shown unchecked for the shared printer, but after Cancel the stored flag is still
  // 1.
  EXPECT_EQ(part_.askJobNameAtPrint.get(), 1u);
}

}  // namespace
