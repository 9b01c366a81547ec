// The option dialogs of the Strata sheet: the overlays chosen and defined
// from the job options page with ZEHS.INI read and written by Python's
// configparser, the overlay test page printed through the graphics module,
// the PC environment check over the Strata thresholds, and the colour and
// gamma settings list of the image page.

#include <cstdio>
#include <map>

#include "driver/strata/ui/tests/zehs_ui_sheet_fixture.h"
#include "platform/spooler/jobs.h"
#include "platform/ui/list_view.h"
#include "platform/ui/shell_execute.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"

namespace {

using HostFn = int(WINAPI*)(BYTE*, WORD, HWND, HANDLE);

std::string Source() {
  const char* src = std::getenv("ZE_SOURCE_DIR");
  return src && *src ? src : ".";
}

std::u16string Text(HWND d, int id) {
  WCHAR t[300] = {};
  GetDlgItemTextW(d, id, t, 300);
  return t;
}
void Retype(HWND d, int id, const std::u16string& text) {
  SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
  ze::ui::TypeText(d, id, text.empty() ? u"\b" : text);
}
int Rows(HWND d, int id) { return static_cast<int>(SendDlgItemMessageW(d, id, LVM_GETITEMCOUNT, 0, 0)); }
LPARAM RowId(HWND d, int id, int row) {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  SendDlgItemMessageW(d, id, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}
// The row of list `id` whose definition is `definition`, selected alone or
// added to the selection.
void Select(HWND d, int id, LPARAM definition, bool alone = true) {
  for (int row = 0; row < Rows(d, id); ++row) {
    const bool on = RowId(d, id, row) == definition;
    if (!on && !alone) continue;
    LVITEMW s{};
    s.stateMask = LVIS_SELECTED;
    s.state = on ? LVIS_SELECTED : 0;
    SendDlgItemMessageW(d, id, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&s));
  }
}

class ZehsUiOptionTest : public StrataSheetTest {
 protected:
  void SetUp() override {
    if (std::system("/usr/bin/python3 -c 'import configparser' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    StrataSheetTest::SetUp();
    ini_ = root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS/ZEHS.INI";
  }
  // The model's colour matching information file, `settings` its text, and
  // the sheet's DEVMODE on its "Setting" choice with gamma setting 7 stored.
  std::vector<BYTE> UseColourInfo(const std::string& settings) {
    std::ofstream(folder_ + "/driver/ZEHS.CAP")
        << "[Capability]\nCORALTYPE S7200 STRATA=S7200\n[S7200]\nCCMInfoFile=ZEHSCCM.INI\n";
    std::ofstream(folder_ + "/driver/ZEHSCCM.INI") << settings;
    EditDriverFile("../printer.ini", "DependentFiles=ZEHS.DAT;", "DependentFiles=ZEHS.CAP;ZEHS.DAT;");
    Open();
    std::vector<BYTE> in = dm_;
    As(in).colorMode.set(1);
    As(in).colorProcess.set(0);
    As(in).colorAdjust.set(3);
    As(in).field918.set(1);
    As(in).field920.set(7);
    return in;
  }
  std::string Oracle(const std::string& args) {
    const std::string command = "/usr/bin/python3 '" + Source() +
                                "/driver/strata/ui/tests/watermark_ini.py' --section 'Defined Overlay' " + args;
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buffer[1024];
    while (p && std::fgets(buffer, sizeof buffer, p)) out += buffer;
    if (p) pclose(p);
    return out;
  }
  void WriteOverlays(const std::vector<std::string>& rows) {
    std::string args = "write '" + ini_ + "'";
    for (const auto& r : rows) args += " '" + r + "'";
    Oracle(args);
  }
  std::map<std::string, std::string> ReadOverlays() {
    std::map<std::string, std::string> rows;
    const std::string out = Oracle("read '" + ini_ + "'");
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = out.find('\n', at);
      const std::string line = out.substr(at, end - at);
      const size_t eq = line.find('=');
      if (eq != std::string::npos) rows[line.substr(0, eq)] = line.substr(eq + 1);
      at = end == std::string::npos ? out.size() : end + 1;
    }
    return rows;
  }
  // The overlay dialog opened from the job options page with `script`.
  std::vector<BYTE> RunOverlays(const std::vector<BYTE>& in, const std::function<void(HWND)>& script) {
    int opened = 0;
    std::vector<BYTE> out = Run(&in, [&](HWND page) {
      ze::ui::QueueDialogAnswerFor(1300, [&](const ze::ui::ModalDialog& d) {
        ++opened;
        script(d.window);
      });
      ASSERT_TRUE(ze::ui::PressButton(page, 261));
    });
    EXPECT_EQ(opened, 1);
    return out;
  }
  static std::vector<LONG> Slots(std::vector<BYTE>& dm) {
    std::vector<LONG> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(As(dm).overlaySelect[i].get());
    return ids;
  }
  static std::vector<std::u16string> BoxTexts() {
    std::vector<std::u16string> texts;
    for (const auto& b : ze::ui::TakeMessageBoxes()) texts.push_back(b.text);
    return texts;
  }
  std::string ini_;
};

// The definition dialog checks the fields in order and stores what passes
// in canonical form under the lowest free id; the section is rewritten
// with the hand-edited name cut at its 63 characters.
TEST_F(ZehsUiOptionTest, DefinitionsAreCheckedAndStored) {
  WriteOverlays({"1=" + std::string(200, 'N') + "!3!0!", "2=Two!4!0!", "8=Eight!5!1!"});
  Open();
  struct Case {
    const char16_t* forms;
    const char16_t* pages;
    const char16_t* refused;  // the warning, or null when stored
  } const cases[] = {
      {u"1,2,3,4", u"", u"At most three form numbers can be given."},
      {u"40000", u"", u"A form number is at most 32767."},
      {u"7a", u"", u"Form numbers take digits, blanks and commas only."},
      {u"5", u"1000", u"Pages go up to 999."},
      {u"7, 12 ,3", u"", nullptr},
      {u"5", u"5,3-4", nullptr},
  };
  RunOverlays(dm_, [&](HWND chooser) {
    EXPECT_EQ(Rows(chooser, 1321), 3);
    ze::ui::QueueDialogAnswerFor(1400, [&](const ze::ui::ModalDialog& d) {
      int n = 0;
      for (const Case& c : cases) {
        Retype(d.window, 1421, u"Row" + std::u16string(1, static_cast<char16_t>(u'0' + n++)));
        Retype(d.window, 1423, c.forms);
        Retype(d.window, 1427, c.pages);
        // A typed page list chooses the listed-pages mode.
        EXPECT_EQ(SendDlgItemMessageW(d.window, 1425, CB_GETCURSEL, 0, 0), *c.pages ? 4 : 0) << n;
        BoxTexts();
        ASSERT_TRUE(ze::ui::PressButton(d.window, 1412));
        const auto boxes = BoxTexts();
        if (c.refused) {
          ASSERT_EQ(boxes.size(), 1u) << n;
          EXPECT_EQ(boxes[0], c.refused);
        } else {
          EXPECT_TRUE(boxes.empty()) << n;
        }
      }
      EXPECT_EQ(Text(d.window, 1423), u"5");
      EXPECT_EQ(Text(d.window, 1427), u"3-5");
      ze::ui::PressButton(d.window, IDOK);
    });
    ASSERT_TRUE(ze::ui::PressButton(chooser, 1322));
    EXPECT_EQ(Rows(chooser, 1321), 5);
    ze::ui::PressButton(chooser, IDOK);
  });
  const auto stored = ReadOverlays();
  EXPECT_EQ(stored.size(), 5u);
  EXPECT_EQ(stored.at("1"), std::string(63, 'N') + "!3!0!");
  EXPECT_EQ(stored.at("4"), "Row4!7,12,3!0!");  // the lowest bit 1, 2 and 8 leave
  EXPECT_EQ(stored.at("16"), "Row5!5!4!3-5");
  EXPECT_EQ(stored.at("8"), "Eight!5!1!");
}

// At most four overlays for the job: three more beside two chosen are
// refused as a whole; one is added to the first free slot. Deleting a
// chosen definition answered No keeps it and its slot. Cancel puts back the
// overlay switch but keeps the slots.
TEST_F(ZehsUiOptionTest, ChoosingOverlaysAndCancel) {
  WriteOverlays({"1=One!1!0!", "2=Two!2!0!", "4=Four!4!0!", "8=Eight!8!0!"});
  Open();
  std::vector<BYTE> in = dm_;
  As(in).overlaySelect[0].set(1);
  As(in).overlaySelect[1].set(2);
  As(in).overlayMode.set(1);
  std::vector<BYTE> out = RunOverlays(in, [&](HWND d) {
    EXPECT_EQ(Rows(d, 1312), 2);
    EXPECT_TRUE(Checked(d, 1310));
    // The add and remove buttons hold their pictures (the control's
    // picture handle, WM_USER + 2, is 0 without one).
    for (int button : {1313, 1314}) EXPECT_NE(SendDlgItemMessageW(d, button, WM_USER + 2, 0, 0), 0) << button;
    Select(d, 1321, 1);
    Select(d, 1321, 4, false);
    Select(d, 1321, 8, false);
    BoxTexts();
    ASSERT_TRUE(ze::ui::PressButton(d, 1313));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"At most four overlays can be chosen."});
    EXPECT_EQ(Rows(d, 1312), 2);
    Select(d, 1321, 4);
    ASSERT_TRUE(ze::ui::PressButton(d, 1313));
    EXPECT_EQ(Rows(d, 1312), 3);

    ze::ui::QueueDialogAnswerFor(1400, [&](const ze::ui::ModalDialog& e) {
      Select(e.window, 1411, 1);
      ze::ui::QueueMessageBoxAnswer(IDNO);
      ASSERT_TRUE(ze::ui::PressButton(e.window, 1413));
      EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"This overlay is chosen for the job. Delete it?"});
      EXPECT_EQ(Rows(e.window, 1411), 4);
      ze::ui::PressButton(e.window, IDOK);
    });
    ASSERT_TRUE(ze::ui::PressButton(d, 1322));
    ASSERT_TRUE(ze::ui::PressButton(d, 1310));
    EXPECT_FALSE(Checked(d, 1310));
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_EQ(As(out).overlayMode.get(), 1);
  EXPECT_EQ(Slots(out), (std::vector<LONG>{1, 2, 4, 0}));
  EXPECT_EQ(ReadOverlays().size(), 4u);
}

// A second overlay chooser, opened by a host over its own DEVMODE while the
// sheet's is open, and closed again leaves the first one its request: the
// first one's Cancel still puts back its own overlay switch.
TEST_F(ZehsUiOptionTest, AChooserKeepsItsRequestWhileAnotherComesAndGoes) {
  WriteOverlays({"1=One!1!0!", "2=Two!2!0!"});
  Open();
  auto host = ze::ProcAddress<HostFn>(ui_, "StrataOptionDialogHost");
  ASSERT_NE(host, nullptr);
  for (const int second_end : {IDOK, IDCANCEL}) {
    std::vector<BYTE> in = dm_;
    As(in).overlaySelect[0].set(1);
    As(in).overlayMode.set(1);
    std::vector<BYTE> other = dm_;
    As(other).overlaySelect[0].set(2);
    As(other).overlayMode.set(0);
    std::vector<BYTE> out = RunOverlays(in, [&](HWND d) {
      ASSERT_TRUE(ze::ui::PressButton(d, 1310));
      EXPECT_FALSE(Checked(d, 1310));
      ze::ui::QueueDialogAnswerFor(1300, [&](const ze::ui::ModalDialog& e) {
        EXPECT_EQ(Rows(e.window, 1312), 1);
        ze::ui::PressButton(e.window, 1310);  // 0 -> 1
        ze::ui::PressButton(e.window, second_end);
      });
      EXPECT_EQ(host(other.data(), 1300, d, printer_), second_end);
      ze::ui::PressButton(d, IDCANCEL);
    });
    EXPECT_EQ(As(out).overlayMode.get(), 1) << second_end;
    EXPECT_EQ(Slots(out), (std::vector<LONG>{1, 0, 0, 0})) << second_end;
    EXPECT_EQ(As(other).overlayMode.get(), second_end == IDOK ? 1 : 0) << second_end;
    EXPECT_EQ(Slots(other), (std::vector<LONG>{2, 0, 0, 0})) << second_end;
  }
}

// The test page goes through the graphics module as a job of its own: one
// page holding the two ESC bytes; the DEVMODE the sheet hands back carries
// the choice, the switch and the watermark flags as they were.
TEST_F(ZehsUiOptionTest, TestPrintIsOneJobAndLeavesTheDevmode) {
  WriteOverlays({"1=One!1!0!", "2=Two!2!0!"});
  Open();
  std::vector<BYTE> in = dm_;
  As(in).overlaySelect[0].set(2);
  As(in).overlayMode.set(1);
  As(in).watermarkFlags.set(3);
  const DWORD before = ze::spooler::AddJob(kName, u"before");
  std::vector<BYTE> out = RunOverlays(in, [&](HWND d) {
    EXPECT_FALSE(Enabled(d, 1323));  // nothing selected
    BoxTexts();
    Select(d, 1321, 1);
    ASSERT_TRUE(ze::ui::PressButton(d, 1323));
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"The test page was sent to the printer."});
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(Slots(out), (std::vector<LONG>{2, 0, 0, 0}));
  EXPECT_EQ(As(out).overlayMode.get(), 1);
  EXPECT_EQ(As(out).watermarkFlags.get(), 3);

  std::ifstream f(ze::spooler::SpoolFilePath(before + 1), std::ios::binary);
  const strata_test::Bytes job((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(job.empty());
  const strata_test::ParsedJob parsed = strata_test::ParseJob(job);
  EXPECT_TRUE(parsed.error.empty()) << parsed.error;
  EXPECT_EQ(parsed.pages.size(), 1u);
  const std::string text(job.begin(), job.end());
  const size_t at = text.find("\x1B\x1B");
  ASSERT_NE(at, std::string::npos);
  // The module sends escape data as it comes, ahead of the job's header.
  EXPECT_EQ(text.compare(at + 2, 9, "\x1B%-12345X"), 0);
  EXPECT_EQ(text.find("\x1B\x1B", at + 2), std::string::npos) << "the two bytes once";
  std::ifstream none(ze::spooler::SpoolFilePath(before + 2));
  EXPECT_FALSE(none.good()) << "one job";
}

// Documents of kind 1 are measured against the DTP thresholds at 1110 and
// 1112; the general ones at 1104 and 1106. Cancel puts the kind back.
TEST_F(ZehsUiOptionTest, PcEnvironmentUsesTheStrataThresholds) {
  Open();
  setenv("ZE_SCRIPTED_DISK_FREE_MB", "2000", 1);
  setenv("ZE_SCRIPTED_MEMORY_FREE_MB", "512,1024", 1);
  std::vector<BYTE> dm = dm_;
  auto set = [&](size_t at, WORD v) { std::memcpy(dm.data() + at, &v, 2); };
  set(1100, 1);
  set(1104, 1000);
  set(1106, 256);
  set(1110, 4000);
  set(1112, 2048);
  std::u16string dtp, general;
  ze::ui::QueueDialogAnswerFor(1700, [&](const ze::ui::ModalDialog& d) {
    EXPECT_TRUE(Checked(d.window, 1722));
    dtp = Text(d.window, 1731);
    ze::ui::PressButton(d.window, 1721);
    general = Text(d.window, 1731);
    ze::ui::PressButton(d.window, IDCANCEL);
  });
  auto host = ze::ProcAddress<HostFn>(ui_, "StrataOptionDialogHost");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host(dm.data(), 1700, nullptr, printer_), IDCANCEL);
  unsetenv("ZE_SCRIPTED_DISK_FREE_MB");
  unsetenv("ZE_SCRIPTED_MEMORY_FREE_MB");
  EXPECT_EQ(dtp, u"The spool drive has too little free space.\r\nThe computer has too little free memory.\r\n"
                 u"Large documents may not print.");
  EXPECT_EQ(general, u"This computer meets the printing requirements.");
  EXPECT_EQ(As(dm).envDocContents.get(), 1);
}

// The image page's list of colour and gamma settings from the colour
// matching information file: a colour list whose second entry is missing
// ends there; the stored gamma setting is selected; a choice stores its
// kind and id; without the file the list and its button are hidden.
TEST_F(ZehsUiOptionTest, ColourAndGammaSettingsList) {
  const std::vector<BYTE> in =
      UseColourInfo("[Color]\nSettingNum=3\nSettingID0=5\nSettingName5=Office\nSettingID2=6\nSettingName6=Never\n"
                    "[Gamma]\nSettingNum=1\nSettingID0=7\nSettingName7=Gamma 1.8\n[Config]\nUpdate=1\n");
  std::vector<BYTE> out = Run(&in, [](HWND page) {
    EXPECT_EQ(SendDlgItemMessageW(page, 347, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageW(page, 347, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(Enabled(page, 347));
    SendDlgItemMessageW(page, 347, CB_SETCURSEL, 0, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(347, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, 347)));
    ASSERT_TRUE(ze::ui::PressButton(page, 341));
    EXPECT_FALSE(Enabled(page, 347));
  }, true, 2610);
  EXPECT_EQ(As(out).field918.get(), 0);
  EXPECT_EQ(As(out).field920.get(), 5);
  EXPECT_EQ(As(out).colorAdjust.get(), 0);
  // The printer's driver files as the spooler installed them.
  const std::string installed = ze::spooler::DriverFolder(printer_) + "/ZEHSCCM.INI";
  std::ifstream info(installed);
  const std::string text((std::istreambuf_iterator<char>(info)), {});
  EXPECT_NE(text.find("Update=0"), std::string::npos) << text;

  std::filesystem::remove(installed);
  out = Run(&in, [](HWND page) {
    EXPECT_FALSE(Shown(page, 347));
    EXPECT_FALSE(Shown(page, 345));
    EXPECT_TRUE(Checked(page, 341));
  }, true, 2610);
  EXPECT_EQ(As(out).colorAdjust.get(), 0);
}

// Another sheet's image page shown while the first is open, over another
// colour matching file of the printer's: the first one's choice in its own
// list still names its own file's setting.
TEST_F(ZehsUiOptionTest, AnImagePageKeepsItsSettingsListWhileAnotherSheetsComesAndGoes) {
  const std::vector<BYTE> in = UseColourInfo(
      "[Color]\nSettingNum=1\nSettingID0=5\nSettingName5=Office\n[Gamma]\nSettingNum=1\nSettingID0=7\nSettingName7=Gamma 1.8\n");
  const std::string installed = ze::spooler::DriverFolder(printer_) + "/ZEHSCCM.INI";
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    ASSERT_EQ(SendDlgItemMessageW(page, 347, CB_GETCOUNT, 0, 0), 2);
    std::ofstream(installed, std::ios::trunc) << "[Color]\nSettingNum=2\nSettingID0=8\nSettingName8=Photo\n"
                                              << "SettingID1=9\nSettingName9=Vivid\n";
    Run(&in, [](HWND other) { EXPECT_EQ(SendDlgItemMessageW(other, 347, CB_GETCOUNT, 0, 0), 2); }, false, 2610);
    SendDlgItemMessageW(page, 347, CB_SETCURSEL, 0, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(347, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, 347)));
  }, true, 2610);
  EXPECT_EQ(As(out).field918.get(), 0);
  EXPECT_EQ(As(out).field920.get(), 5);
}

// The capability file's support link on the job options page: shown with
// its name, a click hands the address to the shell; button 264 is there
// with the job information module and opens its settings for this printer.
TEST_F(ZehsUiOptionTest, SupportLinkAndJobInformationButton) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_TRUE(bin && *bin);
  std::ofstream(folder_ + "/driver/ZEHS.CAP") << "[Capability]\nCORALTYPE S7200 STRATA=S7200\n[S7200]\n"
                                                 "TabLinkName=Support\nTabURL=https://support.example/s7200\n"
                                                 "JobInfoWMK=ZEHSWMK.DLL\n";
  std::ofstream(folder_ + "/driver/ZEHSWMK.DLL") << "marker";
  std::filesystem::copy_file(std::string(bin) + "/ZEBJWMK.so", folder_ + "/driver/ZEHSWMK.so");
  EditDriverFile("../printer.ini", "DependentFiles=ZEHS.DAT;", "DependentFiles=ZEHS.CAP;ZEHS.DAT;");
  Open();
  const std::string log = root_ + "/settings.txt";
  setenv("ZE_STANDIN_WMK_SETTING", log.c_str(), 1);
  ze::system::RecordShellExecute(true);
  ze::system::TakeShellCalls();
  Run(&dm_, [&](HWND page) {
    EXPECT_TRUE(Shown(page, 70));
    EXPECT_EQ(Text(page, 70), u"Support");
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(70, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, 70)));
    EXPECT_TRUE(Shown(page, 264));
    ASSERT_TRUE(ze::ui::PressButton(page, 264));
  });
  const auto calls = ze::system::TakeShellCalls();
  ze::system::RecordShellExecute(false);
  unsetenv("ZE_STANDIN_WMK_SETTING");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"https://support.example/s7200");
  std::ifstream settings(log);
  const std::string opened((std::istreambuf_iterator<char>(settings)), {});
  EXPECT_EQ(opened, "strata-job\n");
}

// The whole document sheet as drvui plays a user's round of every page and
// dialog; the applied DEVMODE prints the sample page through the graphics
// module as a Strata job whose every plane jbigkit decodes, and the overlay
// defined on the way is in ZEHS.INI.
TEST_F(ZehsUiOptionTest, WholeSheetThroughDrvuiPrintsThroughGdijob) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_TRUE(bin && *bin);
  const std::string out = root_ + "/out.dm", job = root_ + "/job.bin", log = root_ + "/log.txt";
  const std::string env = "ZE_MACHINE_ROOT='" + root_ + "/machine' ";
  const std::string sheet = env + "'" + bin + "/drvui' sheet '" + folder_ + "' --script '" + Source() +
                            "/driver/strata/ui/tests/whole_sheet.txt' -o '" + out + "' > '" + log + "' 2>&1";
  ASSERT_EQ(std::system(sheet.c_str()), 0) << sheet;
  std::ifstream f(out, std::ios::binary);
  std::vector<BYTE> dm((std::istreambuf_iterator<char>(f)), {});
  ASSERT_EQ(dm.size(), 1868u);
  EXPECT_EQ(As(dm).pub.dmPaperSize.get(), 9);
  EXPECT_EQ(Slots(dm), (std::vector<LONG>{1, 0, 0, 0}));
  EXPECT_EQ(As(dm).overlayMode.get(), 1);
  EXPECT_EQ(As(dm).colorProcess.get(), 0);
  EXPECT_EQ(As(dm).colorAdjust.get(), 1);
  EXPECT_EQ(ReadOverlays().at("1"), "Letterhead!12,3!0!");

  const std::string print = env + "'" + bin + "/gdijob' --printer '" + folder_ + "' --module ZEHS_UM --devmode '" +
                            out + "' '" + Source() + "/samples/gdi/sample-page.txt' -o '" + job + "' > '" + log +
                            "' 2>&1";
  ASSERT_EQ(std::system(print.c_str()), 0) << print;
  std::ifstream j(job, std::ios::binary);
  const strata_test::Bytes bytes((std::istreambuf_iterator<char>(j)), std::istreambuf_iterator<char>());
  const strata_test::ParsedJob parsed = strata_test::ParseJob(bytes);
  ASSERT_TRUE(parsed.error.empty()) << parsed.error;
  ASSERT_FALSE(parsed.pages.empty());
  for (const strata_test::ParsedPage& page : parsed.pages) {
    ASSERT_FALSE(page.planes.empty());
    for (size_t plane = 0; plane < page.planes.size(); ++plane) {
      std::string error;
      EXPECT_FALSE(strata_test::DecodePlane(page, plane, &error).empty()) << plane << ": " << error;
    }
  }
}

}  // namespace
