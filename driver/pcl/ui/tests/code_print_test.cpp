// The code print dialogs driven as a user drives them, on the colour
// sample's default DEVMODE and the language module's templates: the
// password in its scrambled form only, the code text files and the code
// list path, and the print-time dialogs on a copy of the job's DEVMODE.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "driver/core/language.h"
#include "driver/core/tests/oracle.h"
#include "driver/pcl/ui/code_print_dialogs.h"
#include "driver/pcl/ui/code_print_scramble.h"
#include "driver/pcl/ui/document_events.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/files/paths.h"
#include "platform/system/shell.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/spin.h"

namespace {

// The scrambled field has no terminating null, so its length is given explicitly.
std::string Scrambled(const BYTE* b) { return std::string(reinterpret_cast<const char*>(b), kCodePrintScrambledChars); }

// Each byte of the password becomes two characters and the rest is filled to 20, so ten bytes fill
// the field exactly and the four of "quiz" leave twelve characters of fill. These literal results
// anchor the later tests, whose expected values come from the scrambler itself.
TEST(CodePrintScramble, TextsGiveTwentyHexCharactersPaddedAndSubstituted) {
  struct Case {
    const char* what;
    const char* plain;
    const char* want;
  } cases[] = {
      {"ten characters: no pad", "Sesame1234", "65D464F494D4766E665E"},
      {"one character: 2 + 18 of pad", "A", "F5FFFFFFFFFFFFFFFFFF"},
      {"the substituted letter", "quiz", "0754B42CFFFFFFFFFFFF"},
  };
  for (const Case& c : cases) {
    BYTE out[kCodePrintScrambledChars];
    ScrambleCodePrintBytes(c.plain, std::strlen(c.plain), out);
    EXPECT_EQ(Scrambled(out), c.want) << c.what;
  }
  // The pad and the replacement are bytes no key types: no typed text
  // scrambles like a shorter one or like the letter it stands for.
  BYTE a[kCodePrintScrambledChars], b[kCodePrintScrambledChars];
  const char padded[] = {'A', static_cast<char>(kCodePrintScramble.pad)};
  ScrambleCodePrintBytes(padded, 2, a);
  ScrambleCodePrintBytes("A", 1, b);
  EXPECT_EQ(Scrambled(a), Scrambled(b)) << "the pad byte is what fills a short text";
  // A space is the lowest printable character, so a value below it is a control code.
  EXPECT_GT(static_cast<unsigned char>(' '), kCodePrintScramble.pad);
  EXPECT_GT(static_cast<unsigned char>(' '), kCodePrintScramble.replacement);
}

class CodePrintTest : public ze::testing::UiDialogTest {
 protected:
  void SetUp() override {
    UiDialogTest::SetUp();
    // Taking the recorded file chooser calls empties the list, so a test that counts them starts
    // from none.
    ze::system::TakeOpenFileCalls();
    system_ = root_ + "/machine/drives/c/Windows/System32";
    std::filesystem::create_directories(system_);
    // Every test starts with code printing off and an all-null scrambled field; 20 null bytes are
    // what the tests below take to mean that no password was stored.
    dm_->codePrint.set(0);
    dm_->codePrintPassword.set(0);
    dm_->codePrintMode.set(0);
    dm_->driverSettingIndex.set(0);
    std::memset(dm_->codePrintScrambled, 0, sizeof dm_->codePrintScrambled);
  }
  // The answer is queued first because ResDialogBox returns only after the dialog has closed. The
  // result is the id the dialog ended with, so tests can tell OK from Cancel.
  INT_PTR Run(WORD id, DLGPROC procedure, std::function<void(HWND)> answer) {
    ze::ui::QueueDialogAnswerFor(id, [answer](const ze::ui::ModalDialog& d) { answer(d.window); });
    return ResDialogBox(state_.dialogs, id, nullptr, procedure, reinterpret_cast<LPARAM>(&state_));
  }
  INT_PTR Custom(std::function<void(HWND)> answer) { return Run(3200, CodePrintCustomDlgProc, answer); }
  std::string TextFile(int n) { return system_ + "/ZEVCODE" + std::to_string(n) + ".DAT"; }
  // Python's reading of a file, as hex.
  std::string FileHex(const std::string& path) {
    // The file is read by another process, so the test compares the bytes on disk without using
    // the driver's own file code. An empty file prints a bare newline and gives an empty string,
    // while a file that cannot be read prints nothing and gives "<unread>"; the two cases stay
    // distinct.
    std::string cmd = "/usr/bin/python3 -c 'import sys; print(open(sys.argv[1], \"rb\").read().hex())' '" + path + "'";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[1024] = {};
    std::string out = p && fgets(buf, sizeof buf, p) ? buf : "<unread>";
    if (p) pclose(p);
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  static std::string Hex(const std::string& bytes) {
    std::string h;
    char b[3];
    // The loop variable is unsigned so that a byte of 0x80 or more prints as its own two digits
    // instead of being sign-extended.
    for (unsigned char c : bytes) std::snprintf(b, sizeof b, "%02x", c), h += b;
    return h;
  }
  std::string Stored() const { return Scrambled(dm_->codePrintScrambled); }
  std::string Expected(const char* plain) {
    BYTE out[kCodePrintScrambledChars];
    ScrambleCodePrintBytes(plain, std::strlen(plain), out);
    return Scrambled(out);
  }
  std::u16string Edit(HWND d, int id) {
    WCHAR t[300] = {};
    GetDlgItemTextW(d, id, t, 300);
    return t;
  }
  // Sets the switch together with the bytes, as a DEVMODE with a password in use would have them.
  void StorePassword(const char* plain) {
    BYTE out[kCodePrintScrambledChars];
    ScrambleCodePrintBytes(plain, std::strlen(plain), out);
    std::memcpy(dm_->codePrintScrambled, out, sizeof out);
    dm_->codePrintPassword.set(1);
  }
  std::string system_;
};

TEST_F(CodePrintTest, ReopeningKeepsThePasswordAndTypingReplacesIt) {
  StorePassword("Before1");
  const std::string before = Stored();
  // Opened again: the switch shows on and OK keeps the stored password.
  EXPECT_EQ(Custom([&](HWND d) {
              EXPECT_EQ(IsDlgButtonChecked(d, kCpPasswordOn), BST_CHECKED);
              EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kCpPassword)));
              // This unrelated change gives OK something to write, so the test can see both that
              // the settings are marked as changed and that an untouched password field does not
              // overwrite the stored password.
              ze::ui::PressButton(d, kCpOn);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(dm_->codePrintPassword.get(), 1);
  EXPECT_EQ(Stored(), before);
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  EXPECT_EQ(dm_->codePrint.get(), 1);
  EXPECT_EQ(dm_->driverSettingIndex.get(), 1) << "a change selects the current settings";

  // A typed password replaces it, scrambled; the plain text is nowhere in the
  // DEVMODE, and the password text field stays the driver core's.
  const std::string textField(reinterpret_cast<const char*>(dm_->codePrintPasswordText), 32);
  Custom([&](HWND d) {
    ze::ui::TypeText(d, kCpPassword, u"Sesame1234");
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(Stored(), "65D464F494D4766E665E");
  const std::string all(reinterpret_cast<const char*>(dm_.get()), sizeof *dm_);
  EXPECT_EQ(all.find("Sesame"), std::string::npos);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(dm_->codePrintPasswordText), 32), textField);
}

TEST_F(CodePrintTest, APasswordTurnedOnMustBeTypedAndCancelPutsTheSwitchesBack) {
  // Values that differ from the fixture's zeros, so that restoring them can be told apart from
  // clearing them: the press on the second text switch turns a 1 off, and Cancel has to bring the
  // 1 back.
  dm_->codePrintCustom[1].set(1);
  dm_->codePrintDensity.set(3);
  const INT_PTR r = Custom([&](HWND d) {
    ze::ui::PressButton(d, kCpPasswordOn);
    ze::ui::PressButton(d, kCpText2On);
    ze::ui::PressButton(d, IDOK);  // no password typed: refused
    auto boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Enter the password.");
    EXPECT_EQ(boxes[0].caption, u"");
    EXPECT_EQ(boxes[0].type, MB_ICONINFORMATION);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, kCpPassword));
    EXPECT_TRUE(IsWindow(d));
    // The density is written while the slider moves, as position plus one: position 6 gives 7.
    // Cancel therefore has to undo a change that has already reached the DEVMODE.
    ze::ui::Scroll(d, kCpDensity, TB_THUMBTRACK, 6);
    EXPECT_EQ(dm_->codePrintDensity.get(), 7);
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(dm_->codePrintPassword.get(), 0);
  EXPECT_EQ(dm_->codePrintCustom[1].get(), 1);
  EXPECT_EQ(dm_->codePrintDensity.get(), 3);
  EXPECT_EQ(Stored(), std::string(20, '\0'));
}

// Positions 0 to 7 stand for densities 1 to 8, and a stored 0 is shown like 8, at position 7.
// Opening the dialog must not turn that 0 into 8; only a movement of the slider writes, so
// dragging to 7 gives 8 and jumping to the top gives 1.
TEST_F(CodePrintTest, DensityZeroShowsTheRightEndAndStoresEightAtTheEndOfADrag) {
  dm_->codePrintDensity.set(0);
  Custom([&](HWND d) {
    EXPECT_EQ(ze::ui::SpinPosition(d, kCpDensity), 7);
    EXPECT_EQ(dm_->codePrintDensity.get(), 0);
    ze::ui::Scroll(d, kCpDensity, TB_THUMBTRACK, 7);
    EXPECT_EQ(dm_->codePrintDensity.get(), 8);
    ze::ui::Scroll(d, kCpDensity, TB_TOP);
    EXPECT_EQ(dm_->codePrintDensity.get(), 1);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(dm_->codePrintDensity.get(), 1);
}

TEST_F(CodePrintTest, CodeTextsAreReadAtOpeningAndWrittenExactlyOnOk) {
  std::ofstream(TextFile(1), std::ios::binary) << std::string(300, 'x');  // only 256 bytes are read
  std::ofstream(TextFile(3), std::ios::binary) << "third";
  // Only the first text's switch is on, so the second field is disabled until its switch is
  // pressed below; typing into it comes after that press.
  dm_->codePrintCustom[0].set(1);
  Custom([&](HWND d) {
    EXPECT_EQ(Edit(d, kCpText1), std::u16string(256, u'x'));
    EXPECT_EQ(Edit(d, kCpText2), u"");
    EXPECT_EQ(Edit(d, kCpText3), u"third");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kCpText1)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kCpText2)));
    // The quotes and the comma show that the text goes to the file as it stands, with nothing
    // quoted, escaped or appended.
    SetDlgItemTextW(d, kCpText1, u"Lot 42, line \"A\"");
    ze::ui::PressButton(d, kCpText2On);
    ze::ui::TypeText(d, kCpText2, u"second");
    SetDlgItemTextW(d, kCpText3, u"");
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(FileHex(TextFile(1)), Hex("Lot 42, line \"A\""));
  EXPECT_EQ(FileHex(TextFile(2)), Hex("second"));
  // An empty result means that the file exists with no bytes in it; a deleted file would read as
  // "<unread>".
  EXPECT_EQ(FileHex(TextFile(3)), "");
}

TEST_F(CodePrintTest, AnUnwritableCodeFileIsReportedAndNothingIsReplaced) {
  std::ofstream(TextFile(1), std::ios::binary) << "old one";
  // The blocked file is the second of the three, so a dialog that wrote them one after another
  // would already have replaced the first. The old content of file 1 shows that nothing is
  // replaced unless all the files can be written.
  std::filesystem::create_directories(TextFile(2));  // cannot be opened as a file, even by root
  const INT_PTR r = Custom([&](HWND d) {
    ze::ui::PressButton(d, kCpPasswordOn);
    ze::ui::TypeText(d, kCpPassword, u"Sesame1234");
    SetDlgItemTextW(d, kCpText1, u"new one");
    ze::ui::PressButton(d, IDOK);
    EXPECT_TRUE(IsWindow(d));
    auto boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"cannot be written"), std::u16string::npos);
    EXPECT_NE(boxes[0].text.find(u"ZEVCODE2.DAT"), std::u16string::npos);
    // The password was typed before the refused OK, so the test makes sure that the error text
    // does not repeat it.
    EXPECT_EQ(boxes[0].text.find(u"Sesame"), std::u16string::npos);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, kCpText2));
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_EQ(FileHex(TextFile(1)), Hex("old one"));
  EXPECT_EQ(Stored(), std::string(20, '\0')) << "the password of a refused OK is not stored";
  EXPECT_EQ(dm_->codePrintPassword.get(), 0);
}

TEST_F(CodePrintTest, TheCodeListPathIsStoredAtOnceAndCancelPutsItBack) {
  const std::u16string ini = ze::files::ToWindowsPath(MachineIni());
  WritePrivateProfileStringW(u"VALCODE", u"PATH", u"C:\\ProgramData\\Zepdata\\Drv\\ZEBJ\\old.csv", ini.c_str());
  std::ofstream(cache_ + "/codes.csv") << "1,2\r\n";
  const std::u16string chosen = u"C:\\ProgramData\\Zepdata\\Drv\\ZEBJ\\codes.csv";
  // Reads the ini file itself at each call, so the checks inside the dialog see what has been
  // stored at that moment, before OK or Cancel.
  auto path = [&] { return ze::testing::ValueOf(ze::testing::ReadIni(MachineIni(), "VALCODE"), "VALCODE", "path"); };

  Custom([&](HWND d) {
    EXPECT_EQ(Edit(d, kCpListPath), u"C:\\ProgramData\\Zepdata\\Drv\\ZEBJ\\old.csv");
    EXPECT_FALSE(ze::ui::TypeText(d, kCpListPath, u"x")) << "the path is read-only";
    // The chooser's answer is queued before the button is pressed, because the press returns only
    // after the choice has been handled.
    ze::system::QueueOpenFileAnswer(chosen);
    ze::ui::PressButton(d, kCpBrowse);
    EXPECT_EQ(path(), "C:\\ProgramData\\Zepdata\\Drv\\ZEBJ\\codes.csv");
    EXPECT_EQ(Edit(d, kCpListPath), chosen);
    // A file jobs would not send is refused, the choice kept.
    std::ofstream(root_ + "/machine/drives/c/elsewhere.csv") << "9\r\n";
    ze::system::QueueOpenFileAnswer(u"C:\\elsewhere.csv");
    ze::ui::PressButton(d, kCpBrowse);
    auto boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"C:\\elsewhere.csv"), std::u16string::npos);
    EXPECT_EQ(Edit(d, kCpListPath), chosen);
    ze::ui::PressButton(d, kCpBrowse);  // the chooser cancelled: nothing changes
    EXPECT_EQ(path(), "C:\\ProgramData\\Zepdata\\Drv\\ZEBJ\\codes.csv");
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_EQ(path(), "C:\\ProgramData\\Zepdata\\Drv\\ZEBJ\\old.csv");
  auto calls = ze::system::TakeOpenFileCalls();
  // Each press of Browse opened the chooser, including the one whose file was refused and the one
  // that was cancelled. The first call starts from the stored path, split into its folder and its
  // full name.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].call.defaultExtension, u"csv");
  EXPECT_EQ(calls[0].call.filter, u"Code lists (*.csv)|*.csv");
  EXPECT_EQ(calls[0].initialDir, u"C:\\ProgramData\\Zepdata\\Drv\\ZEBJ\\");
  EXPECT_EQ(calls[0].startName, u"C:\\ProgramData\\Zepdata\\Drv\\ZEBJ\\old.csv");
  EXPECT_EQ(calls[0].call.flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON);
}

TEST_F(CodePrintTest, TheLiteSwitchChangesTheDevmodeWithoutMarkingTheSheet) {
  dm_->codePrintLite.set(0);
  EXPECT_EQ(Run(3300, CodePrintDlgProc, [&](HWND d) {
              ze::ui::PressButton(d, kCpLite);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(dm_->codePrintLite.get(), 1);
  // Unlike the custom dialog, where a change sets this index to 1, the plain dialog leaves it at 0
  // even after OK.
  EXPECT_EQ(dm_->driverSettingIndex.get(), 0);
  Run(3300, CodePrintDlgProc, [&](HWND d) {
    ze::ui::PressButton(d, kCpLite);
    ze::ui::PressButton(d, IDCANCEL);
  });
  // The first run left the value at 1 and the second turned it off before cancelling, so 1 here is
  // the restored value.
  EXPECT_EQ(dm_->codePrintLite.get(), 1);
}

TEST_F(CodePrintTest, SecurityDialogAsksForAPasswordOnlyWhereOneIsTypedHere) {
  // `password` is the plain text whose scrambled form must be stored at the end, or null for an
  // empty field. Release 2 passes with the password on and nothing typed; release 0 does not,
  // unless a password is already stored.
  struct Case {
    const char* what;
    bool stored;
    int release;
    const char16_t* typed;
    bool accepted;
    const char* password;  // stored afterwards (null: none)
  } cases[] = {
      {"release 2 asks at print time", false, kCpsRelease2, u"", true, nullptr},
      {"release 0 without a password", false, kCpsRelease0, u"", false, nullptr},
      {"release 1 typed", false, kCpsRelease1, u"quiz", true, "quiz"},
      {"a stored password is kept", true, kCpsRelease0, u"", true, "Before1"},
  };
  for (const Case& c : cases) {
    std::memset(dm_->codePrintScrambled, 0, 20);
    dm_->codePrintPassword.set(0);
    dm_->codePrintMode.set(0);
    if (c.stored) StorePassword("Before1");
    ze::ui::QueueDialogAnswerFor(3400, [&](const ze::ui::ModalDialog& m) {
      HWND d = m.window;
      // A stored password opens with its switch on, and another press would turn it off.
      if (!c.stored) ze::ui::PressButton(d, kCpsPasswordOn);
      ze::ui::PressButton(d, c.release);
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, kCpsPassword)) != 0, c.release != kCpsRelease2) << c.what;
      if (*c.typed) ze::ui::TypeText(d, kCpsPassword, c.typed);
      ze::ui::PressButton(d, IDOK);
      // A refused OK leaves the window open, so the case has to end it with Cancel. Taking the
      // message box here also lets the end of the loop insist that no other box appeared.
      if (IsWindow(d) && !c.accepted) {
        EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u) << c.what;
        ze::ui::PressButton(d, IDCANCEL);
      }
    });
    const INT_PTR r = ResDialogBox(state_.dialogs, 3400, nullptr, CodePrintSecurityDlgProc,
                                   reinterpret_cast<LPARAM>(&state_));
    EXPECT_EQ(r, c.accepted ? IDOK : IDCANCEL) << c.what;
    EXPECT_EQ(Stored(), c.password ? Expected(c.password) : std::string(20, '\0')) << c.what;
    if (!c.accepted) {
      EXPECT_EQ(dm_->codePrintPassword.get(), 0) << c.what << ": cancel puts the switch back";
      EXPECT_EQ(dm_->codePrintMode.get(), 0) << c.what;
    } else {
      // The stored mode is the button's distance from the first release button, so the three
      // control ids have to stay consecutive: release 2 is stored as 2.
      EXPECT_EQ(dm_->codePrintMode.get(), c.release - kCpsRelease0) << c.what;
    }
    EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty()) << c.what;
  }
}

TEST_F(CodePrintTest, TheJobPageOpensTheDialogOfTheDevmodesType) {
  for (SHORT type : {0, 1}) {
    dm_->codePrintType.set(type);
    const UINT want = type == 1 ? 3200 : 3300;
    UINT opened = 0;
    // Queued without a template id, so the answer is given whichever dialog opens, and the
    // template can be recorded and compared: type 1 must open 3200 and type 0 must open 3300.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& m) {
      opened = m.template_id;
      ze::ui::PressButton(m.window, IDOK);
    });
    EXPECT_TRUE(RunCodePrintDialog(nullptr, &state_));
    EXPECT_EQ(opened, want);
  }
  // 3300's security button opens 3400; the device dialog puts the access back on cancel.
  Run(3300, CodePrintDlgProc, [&](HWND d) {
    // The answer for 3400 is queued from inside 3300, since pressing the security button runs the
    // inner dialog to its end before the press returns.
    ze::ui::QueueDialogAnswerFor(3400, [](const ze::ui::ModalDialog& m) { ze::ui::PressButton(m.window, IDCANCEL); });
    ze::ui::PressButton(d, kCpSecurity);
    ze::ui::PressButton(d, IDOK);
  });
  dm_->codePrintAccess.set(0);
  Run(3500, CodePrintDeviceDlgProc, [&](HWND d) {
    ze::ui::PressButton(d, kCpdAccess);
    EXPECT_EQ(dm_->codePrintAccess.get(), 1);
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_EQ(dm_->codePrintAccess.get(), 0);
}

TEST_F(CodePrintTest, PrintTimeDialogsChangeTheJobOnlyAsTheUserDecided) {
  // The mode chooses the dialog: 1 asks for a confirmation in 3600 and 2 for a password in 3700.
  // The answer becomes 1 only when the box is checked and OK is pressed. A typed password replaces
  // the old one under the same condition, so a text typed with the box left clear is ignored even
  // on OK.
  struct Case {
    const char* what;
    SHORT mode;
    bool check;
    const char16_t* typed;
    bool ok;
    INT_PTR result;
    SHORT answer;
    const char* password;
  } cases[] = {
      {"confirmed", 1, true, u"", true, IDOK, 1, "Before1"},
      {"confirmation cancelled", 1, true, u"", false, IDCANCEL, 0, "Before1"},
      {"password given", 2, true, u"Sesame1234", true, IDOK, 1, "Sesame1234"},
      {"password box left clear", 2, false, u"Sesame1234", true, IDOK, 0, "Before1"},
      {"password cancelled", 2, true, u"Sesame1234", false, IDCANCEL, 0, "Before1"},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy of the DEVMODE, so the answer and password left by one case
    // cannot reach the next.
    auto job = std::make_unique<DriverDevmode>(*dm_);
    BYTE old[kCodePrintScrambledChars];
    ScrambleCodePrintBytes("Before1", 7, old);
    std::memcpy(job->codePrintScrambled, old, sizeof old);
    job->codePrintPassword.set(1);
    job->codePrintMode.set(c.mode);
    job->codePrintAnswer.set(0);
    ze::ui::QueueDialogAnswerFor(c.mode == 1 ? 3600 : 3700, [&](const ze::ui::ModalDialog& m) {
      HWND d = m.window;
      if (c.check) ze::ui::PressButton(d, c.mode == 1 ? kCpcRelease : kCppRelease);
      if (c.mode == 2) ze::ui::TypeText(d, kCppPassword, c.typed);
      ze::ui::PressButton(d, c.ok ? IDOK : IDCANCEL);
    });
    EXPECT_EQ(PrintTimeCodePrintDialogs(nullptr, job.get()), c.result) << c.what;
    EXPECT_EQ(job->codePrintAnswer.get(), c.answer) << c.what;
    EXPECT_EQ(Scrambled(job->codePrintScrambled), Expected(c.password)) << c.what;
  }
}

// A dialog of another sheet opened over the first and closed again leaves
// the first one's copy and its sheet to it: its switch and its Cancel or OK
// still reach its own DEVMODE, and never the other's.
TEST_F(CodePrintTest, ADialogKeepsItsSheetWhileAnotherSheetsDialogComesAndGoes) {
  struct Case {
    const char* what;
    WORD id;
    DLGPROC procedure;
    int button;  // pressed in both, turning the word on
    // A pointer to the DEVMODE word the button switches, so the one loop can clear and compare
    // that word in both sheets.
    ze::LeI16 DriverDevmode::*word;
    int secondEnd;  // Security's OK would ask for a password
    int firstEnd;
    SHORT firstAfter;
  } cases[] = {
      {"custom", 3200, CodePrintCustomDlgProc, kCpOn, &DriverDevmode::codePrint, IDOK, IDCANCEL, 0},
      {"plain", 3300, CodePrintDlgProc, kCpLite, &DriverDevmode::codePrintLite, IDOK, IDCANCEL, 0},
      {"security", 3400, CodePrintSecurityDlgProc, kCpsPasswordOn, &DriverDevmode::codePrintPassword, IDCANCEL,
       IDCANCEL, 0},
      {"device", 3500, CodePrintDeviceDlgProc, kCpdAccess, &DriverDevmode::codePrintAccess, IDOK, IDCANCEL, 0},
      {"confirm", 3600, CodePrintConfirmDlgProc, kCpcRelease, &DriverDevmode::codePrintAnswer, IDOK, IDOK, 1},
  };
  for (const Case& c : cases) {
    auto other_dm = std::make_unique<DriverDevmode>(*dm_);
    // The second sheet shares the first one's modules and printer and differs only in its DEVMODE,
    // so a mix-up between the two shows up as a wrong word in one of them.
    UiState other = state_;
    other.working = other_dm.get();
    (dm_.get()->*c.word).set(0);
    (other_dm.get()->*c.word).set(0);
    const SHORT otherAfter = c.secondEnd == IDOK ? 1 : 0;
    const INT_PTR r = Run(c.id, c.procedure, [&](HWND d) {
      ze::ui::PressButton(d, c.button);
      // Queued from inside the first dialog, so both windows are alive at once on the same dialog
      // procedure. Anything that procedure kept in a single static would now belong to the second
      // sheet.
      ze::ui::QueueDialogAnswerFor(c.id, [&](const ze::ui::ModalDialog& m) {
        ze::ui::PressButton(m.window, c.button);
        ze::ui::PressButton(m.window, c.secondEnd);
      });
      EXPECT_EQ(ResDialogBox(state_.dialogs, c.id, d, c.procedure, reinterpret_cast<LPARAM>(&other)), c.secondEnd)
          << c.what;
      // Pressed only after the second dialog has gone. In the custom case the first word must
      // return to 0 by Cancel while the other sheet keeps the 1 it confirmed; in the confirm case
      // both end with OK and both hold 1.
      ze::ui::PressButton(d, c.firstEnd);
    });
    EXPECT_EQ(r, c.firstEnd) << c.what;
    EXPECT_EQ((dm_.get()->*c.word).get(), c.firstAfter) << c.what;
    EXPECT_EQ((other_dm.get()->*c.word).get(), otherAfter) << c.what;
    EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty()) << c.what;
  }
}

}  // namespace
