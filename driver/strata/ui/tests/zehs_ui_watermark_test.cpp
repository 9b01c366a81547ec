// The Strata watermark dialogs on the sample printer's model, scripted:
// ZEHS.INI [Watermark] written and read back by Python's configparser.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/modeldata/strata_devmode.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"

namespace {

using BuildFn = int(WINAPI*)(LPCWSTR, LPCWSTR, BYTE*, DataStamp*);
using HostFn = int(WINAPI*)(BYTE*, HWND, int, int);

// Controls of the list dialog, which Run scripts as dialog 901. kEdit opens dialog 1000, whose
// controls the tests address by number.
constexpr int kList = 911, kNew = 913, kDelete = 914, kEdit = 915;

// An empty variable counts as unset; the fallback is the working directory.
std::string Source() {
  const char* src = std::getenv("ZE_SOURCE_DIR");
  return src && *src ? src : ".";
}

// Runs the list dialog through the module's exported host function on the DEVMODE in dm_. A test
// writes ZEHS.INI, scripts the dialogs, then checks both dm_ and the file. dm_ is not reset
// between two Run calls of a test, so the second dialog opens on what the first one accepted.
class StrataWatermarkTest : public ::testing::Test {
 protected:
  // The order matters: the machine root and its folder exist before the module is loaded, and dm_
  // holds the model's default before a dialog opens. A skip returns before anything is created,
  // leaving root_ empty and the handles null, which TearDown allows for.
  void SetUp() override {
    if (std::system("/usr/bin/python3 -c 'import configparser' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    char tmpl[] = "/tmp/ze_zehs_watermark_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    folder_ = root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS";
    std::filesystem::create_directories(folder_);
    ini_ = folder_ + "/ZEHS.INI";
    ze::locale::SetUserDefaultLocale(1033);
    const std::string printer = root_ + "/printer";
    // The printer is registered from a copy, so whatever is written to its folder stays out of the
    // sample.
    std::filesystem::copy(Source() + "/samples/printer-strata-gdi", printer, std::filesystem::copy_options::recursive);
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(u"strata-watermarks", printer));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"strata-watermarks"), &printer_, nullptr));
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 2, info.data(), 8192, &needed));
    const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
    ui_ = LoadLibraryW(driver->pConfigFile);
    ASSERT_NE(ui_, nullptr);
    host_ = ze::ProcAddress<HostFn>(ui_, "StrataWatermarkDialogHost");
    ASSERT_NE(host_, nullptr);
    auto build = ze::ProcAddress<BuildFn>(ui_, "StrataBuildModelDefault");
    const std::u16string model = driver->pName;
    ASSERT_EQ(build(model.c_str(), u"strata-watermarks", reinterpret_cast<BYTE*>(&dm_), nullptr), 1);
    // From here on a dialog that opens without a queued script counts as a failure, which TearDown
    // collects.
    ze::ui::RequireDialogScripts(true);
  }
  // Leftover answers and message boxes are drained first so that they cannot reach the next test.
  // The printer and the module are let go before their files are deleted.
  void TearDown() override {
    ze::ui::ClearDialogAnswers();
    ze::ui::TakeMessageBoxes();
    EXPECT_TRUE(ze::ui::TakeUnscriptedDialogs().empty());
    ze::ui::RequireDialogScripts(false);
    if (printer_) ClosePrinter(printer_);
    if (ui_) FreeLibrary(ui_);
    ze::locale::SetUserDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }
  // Returns what the script prints. If the pipe cannot be opened the result is empty, which Read
  // turns into an empty map, so a caller's comparison of a row fails.
  std::string Oracle(const std::string& args) {
    const std::string command =
        "/usr/bin/python3 '" + Source() + "/driver/strata/ui/tests/watermark_ini.py' " + args;
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (p && std::fgets(buffer, sizeof buffer, p)) out += buffer;
    if (p) pclose(p);
    return out;
  }
  // Rows are wrapped in single quotes for the shell, so a row must not contain one itself.
  void Write(const std::vector<std::string>& rows) {
    std::string args = "write '" + ini_ + "'";
    for (const auto& r : rows) args += " '" + r + "'";
    Oracle(args);
  }
  // Splits each line at its first '=', so a value may contain more of them. A line without one is
  // skipped, because the next '=' found lies past the line's end or is npos; a last line without a
  // newline is still taken whole.
  std::map<std::string, std::string> Read() {
    std::map<std::string, std::string> rows;
    const std::string out = Oracle("read '" + ini_ + "'");
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = out.find('\n', at), eq = out.find('=', at);
      if (eq < end) rows[out.substr(at, eq - at)] = out.substr(eq + 1, end - eq - 1);
      at = end == std::string::npos ? out.size() : end + 1;
    }
    return rows;
  }
  // The list dialog with `script` acting on it; the dialog's result.
  int Run(std::function<void(HWND)> script, int infoModule = 1, int infoDefault = 0) {
    // Queued before the host is called because the call returns only once the dialog has closed.
    // The script therefore has to end by pressing OK or Cancel, and what it captures by reference
    // is still alive while it runs.
    ze::ui::QueueDialogAnswerFor(901, [script](const ze::ui::ModalDialog& d) { script(d.window); });
    return host_(reinterpret_cast<BYTE*>(&dm_), nullptr, infoModule, infoDefault);
  }
  // LB_GETTEXT takes no buffer length, so the array must be longer than any text the tests store.
  // It starts zeroed, so a bad index reads as an empty string.
  static std::u16string ListText(HWND d, int i) {
    WCHAR text[128] = {};
    SendDlgItemMessageW(d, kList, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }

  std::string root_, folder_, ini_;
  HANDLE printer_ = nullptr;
  HMODULE ui_ = nullptr;
  HostFn host_ = nullptr;
  StrataDevmode dm_{};
};

// Loads a row whose first five values each break a limit, and expects the limited values in the
// DEVMODE and, after OK, in the file.
TEST_F(StrataWatermarkTest, OutOfRangeValuesReadClampedAndStoredBack) {
  // The fields, as the checks below show: size, angle, color, two offsets, weight, then after the
  // font and the text the position, trim and options. Size 0 becomes 1, angle -200 becomes -180,
  // color 16777216 becomes 16777215 (0xFFFFFF), and the offsets of 5000 either way stop at 1000.
  // Weight 700 is in range and stays.
  Write({"W0000001=0,-200,16777216,5000,-5000,700,1,0,Arial,,Draft,,,3,2,0"});
  ASSERT_EQ(Run([](HWND d) {
              // One stored row gives two items: item 0 stands for no watermark, so stored ones
              // start at 1.
              ASSERT_EQ(SendDlgItemMessageW(d, kList, LB_GETCOUNT, 0, 0), 2);
              ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(dm_.watermarkSize.get(), 1);
  EXPECT_EQ(dm_.watermarkAngle.get(), -180);
  EXPECT_EQ(dm_.watermarkColor.get(), 0xFFFFFFu);
  EXPECT_EQ(dm_.watermarkOffsetX.get(), 1000);
  EXPECT_EQ(dm_.watermarkOffsetY.get(), -1000);
  EXPECT_EQ(dm_.watermarkWeight.get(), 700);
  EXPECT_EQ(dm_.watermarkTrim.get(), 2);
  // Bit 0 tells that a watermark is chosen; it is clear when item 0 is.
  EXPECT_EQ(dm_.watermarkFlags.get() & 1, 1);
  WCHAR key[21] = {};
  // The DEVMODE refers to its watermark by the key in the file, not by the text shown in the list.
  dm_.watermarkName.copy(key, 21);
  EXPECT_EQ(std::u16string(key), u"W0000001");
  EXPECT_EQ(Read()["W0000001"], "1,-180,16777215,1000,-1000,700,1,0,Arial,,Draft,,,3,2,0");
}

// Button 20 puts the watermark back to the model's default (here none): the
// list follows the DEVMODE at once, and OK keeps it.
TEST_F(StrataWatermarkTest, DefaultsButtonChoosesTheModelsWatermark) {
  Write({"W0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,0"});
  ASSERT_EQ(Run([](HWND d) {
              ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  ASSERT_EQ(dm_.watermarkFlags.get() & 1, 1);
  // Starts as -1, which no item has, so the check below fails if the script stops early. The
  // selection is read inside the script because the list is gone once OK closes it.
  LRESULT chosen = -1;
  ASSERT_EQ(Run([&](HWND d) {
              // The dialog opens on the entry that the first run left in dm_.
              EXPECT_EQ(SendDlgItemMessageW(d, kList, LB_GETCURSEL, 0, 0), 1);
              ASSERT_TRUE(ze::ui::PressButton(d, 20));
              chosen = SendDlgItemMessageW(d, kList, LB_GETCURSEL, 0, 0);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(dm_.watermarkFlags.get() & 1, 0);
}

// The edit dialog's button 20 does what the list's does: the DEVMODE's
// watermark goes back to the model's default (kept by the list's OK) while
// the stored entry stays.
TEST_F(StrataWatermarkTest, TheEditDialogsDefaultsButtonResetsTheDevmodesWatermark) {
  Write({"W0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,0"});
  ASSERT_EQ(Run([](HWND d) {
              ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  ASSERT_EQ(dm_.watermarkFlags.get() & 1, 1);
  // Queued ahead because the edit dialog opens inside the list's script: the press of kEdit
  // returns only when this script has closed it.
  ze::ui::QueueDialogAnswerFor(1000, [&](const ze::ui::ModalDialog& e) {
    EXPECT_TRUE(ze::ui::PressButton(e.window, 20));
    // Cancel drops edits to the entry but does not bring back the DEVMODE's watermark, which
    // button 20 has already reset.
    ze::ui::PressButton(e.window, IDCANCEL);
  });
  ASSERT_EQ(Run([](HWND d) {
              ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
              ze::ui::PressButton(d, kEdit);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(dm_.watermarkFlags.get() & 1, 0);
  EXPECT_EQ(Read()["W0000001"], "72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,0");
}

// Takes one file through three hosts by way of Run's last two arguments: 0, 1 keeps a stored
// information watermark and puts it first, 1, 1 drops it, and 0, 1 again, now with none stored,
// makes one.
TEST_F(StrataWatermarkTest, TheInformationWatermarkLeadsAndEveryKeySurvivesOk) {
  // The row ending in 4103 is the one treated as the information watermark. It is stored second
  // but listed first.
  Write({"W0000001=72,45,0,0,0,400,0,0,Arial,,First,,,3,0,0", "W0000002=50,45,0,0,0,400,0,0,Arial,,Info,,,3,0,4103",
         "W0000003=72,45,0,0,0,400,0,0,Arial,,Second,,,3,0,0"});
  ASSERT_EQ(Run(
                [](HWND d) {
                  // Three stored rows and the item for none.
                  ASSERT_EQ(SendDlgItemMessageW(d, kList, LB_GETCOUNT, 0, 0), 4);
                  EXPECT_EQ(ListText(d, 1), u"Info");
                  EXPECT_EQ(ListText(d, 2), u"First");
                  EXPECT_EQ(ListText(d, 3), u"Second");
                  // The information watermark cannot be deleted while the model prints it.
                  ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
                  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kDelete)));
                  ze::ui::PressButton(d, IDOK);
                },
                0, 1),
            IDOK);
  const auto rows = Read();
  EXPECT_EQ(rows.size(), 3u);
  // The list's order differs from the file's, yet OK must keep the old keys, since a DEVMODE saved
  // earlier names its watermark by key.
  EXPECT_EQ(rows.count("W0000001") + rows.count("W0000002") + rows.count("W0000003"), 3u);
  // With the information module installed, stored information watermarks are dropped.
  ASSERT_EQ(Run(
                [](HWND d) {
                  EXPECT_EQ(SendDlgItemMessageW(d, kList, LB_GETCOUNT, 0, 0), 3);
                  ze::ui::PressButton(d, IDOK);
                },
                1, 1),
            IDOK);
  EXPECT_EQ(Read().count("W0000002"), 0u);
  // Without the module and without one stored, the model's own is made.
  ASSERT_EQ(Run(
                [](HWND d) {
                  // The two remaining rows, the one just made and the item for none.
                  EXPECT_EQ(SendDlgItemMessageW(d, kList, LB_GETCOUNT, 0, 0), 4);
                  EXPECT_EQ(ListText(d, 1), u"Job Information");
                  ze::ui::PressButton(d, IDOK);
                },
                0, 1),
            IDOK);
  int made = 0;
  // The new entry's key is not known beforehand, so it is looked for by its first and last fields.
  // The length test keeps size() - 5 from wrapping on a short value.
  for (const auto& [key, value] : Read())
    if (value.rfind("50,", 0) == 0 && value.size() > 5 && value.substr(value.size() - 5) == ",4103") ++made;
  EXPECT_EQ(made, 1);
}

// Changes one entry through the edit dialog and follows position, information items, text and size
// into the list, the file and the DEVMODE.
TEST_F(StrataWatermarkTest, EditDialogPositionsInformationItemsAndCommas) {
  Write({"W0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,1"});
  int ended = 0;
  ze::ui::QueueDialogAnswerFor(1000, [&](const ze::ui::ModalDialog& e) {
    HWND d = e.window;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1034)));
    // The repeated position has no offsets and no frame.
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 1031, 7));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1034)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1022)));
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 1031, 2));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 1037)));
    // The last information item stays checked.
    EXPECT_EQ(IsDlgButtonChecked(d, 1041), BST_CHECKED);
    // Box 1041 is the one item checked, so this press is refused. Once 1043 is checked too, 1041
    // can be cleared, which turns the options from 1 into 4.
    ze::ui::PressButton(d, 1041);
    EXPECT_EQ(IsDlgButtonChecked(d, 1041), BST_CHECKED);
    ze::ui::PressButton(d, 1043);
    ze::ui::PressButton(d, 1041);
    EXPECT_EQ(IsDlgButtonChecked(d, 1041), BST_UNCHECKED);
    // A comma never enters the text (typed at the caret, the start).
    ze::ui::TypeText(d, 1011, u",X");
    WCHAR text[64] = {};
    GetDlgItemTextW(d, 1011, text, 64);
    EXPECT_EQ(std::u16string(text), u"XDraft");
    // Above the largest size: OK stores 600.
    SetDlgItemTextW(d, 1013, u"900");
    ze::ui::PressButton(d, IDOK);
    // A failed ASSERT returns from this lambda alone and not from the test, so the count shows
    // that the script reached its end.
    ++ended;
  });
  ASSERT_EQ(Run(
                [](HWND d) {
                  ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
                  ze::ui::PressButton(d, kEdit);
                  // The edit dialog's OK updates the list at once; the file follows with the
                  // list's own OK.
                  EXPECT_EQ(ListText(d, 1), u"XDraft");
                  ze::ui::PressButton(d, IDOK);
                },
                0, 1),
            IDOK);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(Read()["W0000001"], "600,45,0,0,0,400,0,0,Arial,,XDraft,,,2,0,4");
  EXPECT_EQ(dm_.watermarkPosition.get(), 2);
  EXPECT_EQ(dm_.watermarkOptions.get(), 4);
}

// Each edit dialog keeps its own entry and marks: a second one opened and
// closed over the first (as a host showing it as a page while the list
// opens its own) leaves the first one editing its definition.
TEST_F(StrataWatermarkTest, AnEditDialogKeepsItsStateWhileAnotherComesAndGoes) {
  Write({"W0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,0"});
  // Filled in by the list's script, so that the edit dialog's script can press a button in the
  // window beneath it.
  HWND list = nullptr;
  int inner = 0;
  ze::ui::QueueDialogAnswerFor(1000, [&](const ze::ui::ModalDialog& outer) {
    HWND d = outer.window;
    // Queued while the outer script is already running, so it answers the second dialog 1000, the
    // one opened by the press below.
    ze::ui::QueueDialogAnswerFor(1000, [&](const ze::ui::ModalDialog& e) {
      ze::ui::TypeText(e.window, 1011, u"Inner ");
      ze::ui::PressButton(e.window, IDCANCEL);
      ++inner;
    });
    ze::ui::PressButton(list, kEdit);
    // Typed after the inner dialog has come and gone. If the two shared their state, this text and
    // size would go to the cancelled entry or be lost.
    ze::ui::TypeText(d, 1011, u"Outer ");
    SetDlgItemTextW(d, 1013, u"48");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 2715)));  // the change is marked
    ze::ui::PressButton(d, IDOK);
  });
  ASSERT_EQ(Run(
                [&](HWND d) {
                  list = d;
                  ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
                  ze::ui::PressButton(d, kEdit);
                  EXPECT_EQ(ListText(d, 1), u"Outer Draft");
                  ze::ui::PressButton(d, IDOK);
                },
                0, 0),
            IDOK);
  // Proves that a second dialog really opened over the first; without it the test would pass
  // without testing anything.
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(Read()["W0000001"], "48,45,0,0,0,400,0,0,Arial,,Outer Draft,,,3,0,0");
}

// The bars stand at the values; a spin wraps at its range's ends, a bar's
// position reaches the edit and the definition.
TEST_F(StrataWatermarkTest, EditDialogBarsAndSpins) {
  Write({"W0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,1"});
  ze::ui::QueueDialogAnswerFor(1000, [&](const ze::ui::ModalDialog& e) {
    HWND d = e.window;
    EXPECT_EQ(SendDlgItemMessageW(d, 1014, TBM_GETPOS, 0, 0), 72);
    EXPECT_EQ(SendDlgItemMessageW(d, 1017, TBM_GETPOS, 0, 0), 45);
    SetDlgItemTextW(d, 1016, u"180");
    // One step up from 180, the top of the range, lands on -180, and the bar follows. The message
    // carries the spin's window, which tells the dialog which value to step.
    SendMessageW(d, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(GetDlgItem(d, 2718)));
    BOOL ok = FALSE;
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(d, 1016, &ok, TRUE)), -180);
    EXPECT_EQ(SendDlgItemMessageW(d, 1017, TBM_GETPOS, 0, 0), -180);
    // The other spin steps down inside its range, from 72 to 71.
    SendMessageW(d, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(GetDlgItem(d, 2717)));
    EXPECT_EQ(GetDlgItemInt(d, 1013, &ok, FALSE), 71u);
    SendDlgItemMessageW(d, 2721, TBM_SETPOS, TRUE, 250);
    // TBM_SETPOS moves the bar without telling its parent, so the scroll message a user's drag
    // would cause is sent by hand.
    SendMessageW(d, WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(GetDlgItem(d, 2721)));
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(d, 1034, &ok, TRUE)), 250);
    ze::ui::PressButton(d, IDOK);
  });
  ASSERT_EQ(Run(
                [](HWND d) {
                  ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
                  ze::ui::PressButton(d, kEdit);
                  ze::ui::PressButton(d, IDOK);
                },
                0, 1),
            IDOK);
  // rfind with position 0 tests the start of the row: size 71, angle -180, color 0, offsets 250
  // and 0.
  EXPECT_EQ(Read()["W0000001"].rfind("71,-180,0,250,0,", 0), 0u) << Read()["W0000001"];
}

// The sheet's notices, as a host that places the edit dialog on a page
// sends them: help opens its topic; leaving with a changed text asks to
// keep it (Yes stores it in the list, No keeps the definition as stored)
// and never holds the page; nothing changed asks nothing.
TEST_F(StrataWatermarkTest, LeavingTheEditDialogAsAPageOffersToKeepTheChanges) {
  Write({"W0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,0"});
  // A dialog procedure hands the answer to a notice back through DWLP_MSGRESULT, not as
  // SendMessage's result. For PSN_KILLACTIVE, FALSE lets the page be left.
  auto notify = [](HWND d, int code) {
    NMHDR n{d, 0, static_cast<UINT>(code)};
    SendMessageW(d, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    return GetWindowLongPtrW(d, DWLP_MSGRESULT);
  };
  for (int answer : {IDYES, IDNO}) {
    ze::ui::QueueDialogAnswerFor(1000, [&](const ze::ui::ModalDialog& e) {
      HWND d = e.window;
      // Emptied first so that the count below covers this one notice; the message boxes are
      // treated the same way.
      ze::ui::TakeHelpCalls();
      notify(d, PSN_HELP);
      const auto help = ze::ui::TakeHelpCalls();
      ASSERT_EQ(help.size(), 1u);
      EXPECT_EQ(help[0].data, 5170u);
      ze::ui::TakeMessageBoxes();
      EXPECT_EQ(notify(d, PSN_KILLACTIVE), FALSE);  // unchanged: no question
      EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 2715)));
      ze::ui::TypeText(d, 1011, u"Late ");
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 2715)));
      // Queued before the notice because the question is asked, and answered, inside the
      // SendMessage call.
      ze::ui::QueueMessageBoxAnswer(answer);
      EXPECT_EQ(notify(d, PSN_KILLACTIVE), FALSE);
      const auto boxes = ze::ui::TakeMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, u"Save the changes?");
      EXPECT_EQ(notify(d, PSN_KILLACTIVE), FALSE);  // asked once
      EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
      // Cancel does not take back an answer of Yes: the text kept by it is in the list already and
      // goes to the file with the list's OK.
      ze::ui::PressButton(d, IDCANCEL);
    });
    ASSERT_EQ(Run(
                  [](HWND d) {
                    ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
                    ze::ui::PressButton(d, kEdit);
                    ze::ui::PressButton(d, IDOK);
                  },
                  0, 0),
              IDOK);
    const std::string stored = Read()["W0000001"];
    // The commas on both sides matter: ",Draft," does not match inside ",Late Draft,", where a
    // space comes before the word.
    EXPECT_NE(stored.find(answer == IDYES ? ",Late Draft," : ",Draft,"), std::string::npos) << stored;
    // Yes has changed the stored text, so the row is put back for the next answer.
    Write({"W0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,0"});
  }
}

// A host's WM_USER before it leaves the list dialog: check box 916 as the
// host left it becomes the DEVMODE's first-page bit.
TEST_F(StrataWatermarkTest, WmUserTakesTheCheckBoxIntoTheDevmode) {
  Write({"W0000001=72,45,0,0,0,400,0,0,Arial,,Draft,,,3,0,0"});
  // Cleared so that both bits checked at the end come from this run.
  dm_.watermarkFlags.set(0);
  ASSERT_EQ(Run(
                [](HWND d) {
                  ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 1));
                  // CheckDlgButton sends the dialog no click, so it learns of the new state from
                  // the WM_USER that follows.
                  CheckDlgButton(d, 916, BST_CHECKED);
                  SendMessageW(d, WM_USER, 0, 0);
                  ze::ui::PressButton(d, IDOK);
                },
                0, 0),
            IDOK);
  // Bit 0 is the chosen watermark, bit 1 the first-page box.
  EXPECT_EQ(dm_.watermarkFlags.get() & 0x3, 0x3);
}

// Sixteen definitions are the limit: New is refused with a message. A deletion confirmed in the
// list but followed by Cancel leaves the file as it was.
TEST_F(StrataWatermarkTest, AFullListRefusesAndCancelBringsADeletionBack) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 16; ++i) {
    char row[96];
    // Seven digits with leading zeros give keys like W0000001.
    std::snprintf(row, sizeof row, "W%07d=72,45,0,0,0,400,0,0,Arial,,Mark %d,,,3,0,0", i, i);
    rows.push_back(row);
  }
  Write(rows);
  ASSERT_EQ(Run([](HWND d) {
              ASSERT_EQ(SendDlgItemMessageW(d, kList, LB_GETCOUNT, 0, 0), 17);
              // No script is queued for dialog 1000, so if New opened the edit dialog here,
              // TearDown would report it.
              ze::ui::PressButton(d, kNew);
              ASSERT_TRUE(ze::ui::ChooseListItem(d, kList, 5));
              // Queued after the press of New, so that the refusal's message box cannot use up the
              // answer meant for the deletion.
              ze::ui::QueueMessageBoxAnswer(IDYES);
              ze::ui::PressButton(d, kDelete);
              EXPECT_EQ(SendDlgItemMessageW(d, kList, LB_GETCOUNT, 0, 0), 16);
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
  bool full = false;
  // Searches the whole record, since the question about the deletion may be in it too.
  for (const auto& shown : ze::ui::TakeMessageBoxes()) full = full || shown.text == u"No more watermarks can be defined.";
  EXPECT_TRUE(full);
  EXPECT_EQ(Read().size(), 16u);
  ASSERT_EQ(Run([](HWND d) {
              EXPECT_EQ(SendDlgItemMessageW(d, kList, LB_GETCOUNT, 0, 0), 17);
              // The entry is back at its old place, not appended at the end.
              EXPECT_EQ(ListText(d, 5), u"Mark 5");
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
}

// OK writes the definitions back; where the machine's settings file cannot
// be written the user hears that they will be gone from the next sheet.
TEST_F(StrataWatermarkTest, OkTellsTheUserWhenTheDefinitionsCannotBeSaved) {
  // A first run with a writable file shows that OK is normally silent, so the message below comes
  // from the failed write.
  ASSERT_EQ(Run([](HWND d) { ze::ui::PressButton(d, IDOK); }), IDOK);
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  std::filesystem::remove(ini_);
  // A folder of that name cannot be opened for writing even by a privileged user, whom file
  // permissions might not stop.
  std::filesystem::create_directories(ini_);  // a folder where the file belongs
  // The result is still IDOK: the failed save is reported but does not keep the dialog open.
  ASSERT_EQ(Run([](HWND d) { ze::ui::PressButton(d, IDOK); }), IDOK);
  const std::vector<ze::ui::MessageBoxShown> shown = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"The watermark definitions could not be saved.");
  EXPECT_EQ(shown[0].caption, u"Driver Settings");
}

}  // namespace
