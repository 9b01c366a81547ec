// drvui sheet: the sheets opened without a screen on both sample printers,
// played by scripts, with what they leave in the DEVMODE and printer data.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/drvui/tests/drvui_fixture.h"

namespace ze::testing {
namespace {

class DrvuiSheet : public DrvuiRun {
 protected:
  RunResult Sheet(const std::string& printer, const std::string& script, const std::string& options = "") {
    std::ofstream(dir_ + "/script.txt") << script;
    return Run("sheet " + printer + " --script script.txt " + options);
  }
  static bool Has(const RunResult& r, const std::string& line) {
    return r.out.find("\n" + line + "\n") != std::string::npos || r.out.rfind(line + "\n", 0) == 0;
  }
  // The user's saved setting files.
  std::vector<std::filesystem::path> SettingFiles() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_ + "/machine"))
      if (e.path().extension().string().rfind(".B", 0) == 0) out.push_back(e.path());
    return out;
  }
};

TEST_F(DrvuiSheet, DocumentSheetsOfBothModelsApplyAndCancel) {
  struct Case {
    const char* printer;
    const char* script;
    std::vector<std::string> lines;
  } cases[] = {
      // The colour model's capability file names a support module: a fourth page.
      {"printer-zebj-c8850", "paper 9\naccept\n",
       {"sheet \"printer-zebj-c8850\": 4 pages \"Setup\" \"Job Options\" \"Color\" \"Support\"", "accepted, result 1",
        "dmPaperSize 9", "dmPaperLength 2970", "dmPaperWidth 2100", "driverSettingIndex 1"}},
      {"printer-zebj-m3100", "paper 5\naccept\n",
       {"sheet \"printer-zebj-m3100\": 3 pages \"Setup\" \"Job Options\" \"Color\"", "dmPaperSize 5"}},
      // Cancel with DM_IN_PROMPT: the settings the sheet started from.
      {"printer-zebj-c8850", "paper 9\ntray 7\ncancel\n", {"cancelled, result 0", "dmPaperSize 1", "dmDefaultSource 7"}},
      // A conflict refused keeps the paper; accepted, the choice stands.
      {"printer-zebj-c8850", "conflict cancel\npaper 8\naccept\n", {"dmPaperSize 1"}},
      {"printer-zebj-c8850", "conflict ok\npaper 8\naccept\n", {"dmPaperSize 8"}},
      // Stapling into finisher bin 1 moves the output to bin 2.
      {"printer-zebj-c8850", "bin 17\nstaple on\naccept\n", {"outputBin 18"}},
  };
  for (const Case& c : cases) {
    const RunResult r = Sheet(c.printer, c.script, "-o out.dm");
    EXPECT_EQ(r.status, 0) << c.script << r.out;
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(r, line)) << c.script << ": " << line << "\n" << r.out;
    EXPECT_TRUE(Exists("out.dm"));
  }
}

TEST_F(DrvuiSheet, PrinterSheetWritesInstalledOptionsOnlyWhenAccepted) {
  const RunResult before = Sheet("printer-zebj-c8850", "accept\n", "--device");
  ASSERT_EQ(before.status, 0) << before.out;
  EXPECT_TRUE(Has(before, "sheet \"printer-zebj-c8850\": 1 pages \"Device Settings\"")) << before.out;
  EXPECT_TRUE(Has(before, "printer data DeviceOption 11")) << before.out;  // finisher, storage, duplex

  const RunResult mono = Sheet("printer-zebj-m3100", "accept\n", "--device");
  EXPECT_TRUE(Has(mono, "sheet \"printer-zebj-m3100\": 1 pages \"Device Settings\"")) << mono.out;

  const RunResult cancelled = Sheet("printer-zebj-c8850", "option finisher\ncancel\n", "--device");
  EXPECT_TRUE(Has(cancelled, "printer data DeviceOption 11")) << cancelled.out;

  const RunResult written = Sheet("printer-zebj-c8850", "option finisher\noption duplex\naccept\n", "--device -o p.dm");
  EXPECT_EQ(written.status, 0) << written.out;
  EXPECT_TRUE(Has(written, "printer data DeviceOption 2 (written)")) << written.out;
  // The printer's default DEVMODE carries them from now on.
  EXPECT_TRUE(Has(written, "installedOptions 2")) << written.out;
  EXPECT_TRUE(Has(written, "dmDuplex 1")) << written.out;
}

TEST_F(DrvuiSheet, SavedSettingsRoundTripThroughTheirFiles) {
  RunResult r = Sheet("printer-zebj-c8850", "paper 9\nsave Office A4 paper\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "driverSettingName \"Office A4\"")) << r.out;
  EXPECT_TRUE(Has(r, "driverSettingIndex 2")) << r.out;
  const auto files = SettingFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename().string(), "ZEBJC885.B3");
  EXPECT_EQ(std::filesystem::file_size(files[0]), 4650u);

  // A new sheet from the defaults picks it: the setting's paper comes back.
  r = Sheet("printer-zebj-c8850", "setting Office A4\naccept\n");
  EXPECT_TRUE(Has(r, "dmPaperSize 9")) << r.out;
  // The same name again is refused by the name dialog: nothing saved.
  r = Sheet("printer-zebj-c8850", "setting Office A4\nsave Office A4\naccept\n");
  EXPECT_TRUE(Has(r, "driverSettingCount 3")) << r.out;
  // Delete, answered No, keeps it; Yes removes it and selects the current settings.
  r = Sheet("printer-zebj-c8850", "setting Office A4\ndelete no\naccept\n");
  EXPECT_TRUE(Has(r, "driverSettingIndex 2")) << r.out;
  r = Sheet("printer-zebj-c8850", "setting Office A4\ndelete yes\naccept\n");
  EXPECT_TRUE(Has(r, "driverSettingIndex 1")) << r.out;
  EXPECT_TRUE(Has(r, "driverSettingCount 2")) << r.out;
  r = Sheet("printer-zebj-c8850", "setting Office A4\naccept\n");
  EXPECT_EQ(r.status, 1) << r.out;  // no longer listed
}

// On a machine that never ran the installer (no common data folder of the
// family) the first use makes the folder: a saved setting is listed for
// the next sheet.
TEST_F(DrvuiSheet, SavedSettingsSurviveAMachineWithoutTheInstaller) {
  std::filesystem::remove_all(dir_ + "/machine/drives/c/ProgramData/Zepdata");
  RunResult r = Sheet("printer-zebj-c8850", "paper 9\nsave Office A4 paper\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Has(r, "message box \"\": \"The driver setting could not be saved.\"")) << r.out;
  r = Sheet("printer-zebj-c8850", "setting Office A4\naccept\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "dmPaperSize 9")) << r.out;
}

TEST_F(DrvuiSheet, SetupPageScenarios) {
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> lines, absent;
  } cases[] = {
      {"layout, orientation and duplex", "select 121 4\npress 232\nselect 131 2\naccept\n",
       {"layoutMode 0", "nupIndex 2", "pagesPerSheet 4", "nupRows 2", "nupColumns 2", "dmOrientation 2", "dmDuplex 3"},
       {"unscripted dialog"}},
      {"booklet", "select 121 1\naccept\n", {"layoutMode 1"}, {"message box"}},
      // Tray 1 with 2-sided printing: the notice once; its box keeps it away.
      {"the duplex tray notice, box ticked", "tray 1\ndialog 3912 press 3911; press 1\nselect 131 0\nselect 131 1\naccept\n",
       {"printer data DuplexTray 1 (written)", "dmDefaultSource 1", "dmDuplex 2"}, {"unscripted dialog"}},
      {"the notice is not asked again", "tray 7\ntray 1\nselect 131 0\nselect 131 1\naccept\n",
       {"printer data DuplexTray 1", "dmDuplex 2"}, {"unscripted dialog", "(written)"}},
  };
  for (const Case& c : cases) {
    const RunResult r = Sheet("printer-zebj-c8850", c.script, "-o out.dm");
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.out;
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(r, line)) << c.what << ": " << line << "\n" << r.out;
    for (const std::string& text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << c.what << ": " << text;
  }
}

TEST_F(DrvuiSheet, TheDuplexNoticeStoresItsBoxAndOnlyTrayOneAsks) {
  // The box left clear stores 0: the notice comes back.
  RunResult r = Sheet("printer-zebj-c8850", "tray 1\ndialog 3912 press 1\nselect 131 0\nselect 131 1\naccept\n");
  EXPECT_TRUE(Has(r, "printer data DuplexTray 0 (written)")) << r.out;
  r = Sheet("printer-zebj-c8850", "tray 1\nselect 131 0\nselect 131 1\naccept\n");
  EXPECT_TRUE(Has(r, "unscripted dialog 3912 (cancelled)")) << r.out;
  // Another tray never asks.
  r = Sheet("printer-zebj-c8850", "tray 7\nselect 131 0\nselect 131 1\naccept\n");
  EXPECT_EQ(r.out.find("unscripted dialog 3912"), std::string::npos) << r.out;
}

TEST_F(DrvuiSheet, BookletAndPosterAreRefusedOnAPrinterThatPrintsDirect) {
  // The printer prints directly to its port: the spooler cannot impose pages.
  std::string ini = Slurp(dir_ + "/printer-zebj-c8850/printer.ini");
  const size_t at = ini.find("[Printer]");
  ASSERT_NE(at, std::string::npos);
  ini.insert(at + 9, "\nAttributes=2");
  std::ofstream(dir_ + "/printer-zebj-c8850/printer.ini", std::ios::trunc) << ini;
  for (const char* script : {"select 121 1\naccept\n", "select 121 2\naccept\n"}) {
    const RunResult r = Sheet("printer-zebj-c8850", script);
    EXPECT_TRUE(Has(r, "layoutMode 0")) << script << r.out;
    EXPECT_NE(r.out.find("message box \"Driver Settings\": \"Booklet and poster printing need the spooler"), std::string::npos)
        << script << r.out;
    EXPECT_EQ(r.out.find("unscripted dialog"), std::string::npos) << r.out;
  }
}

TEST_F(DrvuiSheet, BadScriptsFailClearlyAndWriteNothing) {
  struct Case {
    const char* script;
    const char* options;
    int status;
    const char* message;
  } cases[] = {
      {"jump 3\n", "", 2, "script.txt:1: unknown action jump"},
      {"\x01\xff" "go 3\n", "", 2, "script.txt:1: unknown action \\x01\\xffgo"},  // no raw bytes echoed
      {"staple maybe\n", "", 2, "on or off"},
      {"press 9999\n", "", 1, "script line 1 (press): no such control"},
      {"paper 9\n", "--device", 1, "script line 1 (paper): no such control"},
      {"accept\n", "--device --in nothing.dm", 2, "cannot read nothing.dm"},
  };
  for (const Case& c : cases) {
    const RunResult r = Sheet("printer-zebj-c8850", c.script, std::string(c.options) + " -o out.dm");
    EXPECT_EQ(r.status, c.status) << c.script << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.script << r.out;
    EXPECT_FALSE(Exists("out.dm")) << c.script;
  }
  EXPECT_EQ(Run("sheet printer-zebj-c8850").status, 2);  // no script
}

TEST_F(DrvuiSheet, TheCodePrintPasswordIsStoredScrambledAndKeptWhenReopened) {
  // Button 265 of the job options (offered to Japanese users) opens 3300
  // (the sample's dialog type 2), whose security button opens 3400.
  setenv("ZE_USER_LOCALE", "1041", 1);
  struct Restore {
    ~Restore() { unsetenv("ZE_USER_LOCALE"); }
  } restore;
  RunResult r = Sheet("printer-zebj-c8850",
                      "dialog 3300 press 3311; press 1\n"
                      "dialog 3400 press 3412; press 3417; type 3414 Sesame1234; press 1\n"
                      "press 265\naccept\n",
                      "-o first.dm");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* line : {"codePrintPassword 1", "codePrintMode 1", "codePrintScrambled set"})
    EXPECT_TRUE(Has(r, line)) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("Sesame"), std::string::npos) << "the password is never shown";
  const std::string first = Slurp(dir_ + "/first.dm");
  ASSERT_GT(first.size(), 2434u);
  EXPECT_EQ(first.substr(2414, 20), "65D464F494D4766E665E");
  // Opened again and accepted without typing: the stored password stays.
  r = Sheet("printer-zebj-c8850", "dialog 3300 press 3311; press 1\ndialog 3400 press 1\npress 265\naccept\n",
            "--in first.dm -o second.dm");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("message box"), std::string::npos) << r.out;
  EXPECT_EQ(Slurp(dir_ + "/second.dm").substr(2414, 20), "65D464F494D4766E665E");
}

TEST_F(DrvuiSheet, PaperFeedStoresTheUserAndLongPapersItsListsAdd) {
  // The paper feed dialog (600, button 117) opens the user paper list
  // (2000, button 650) and the long paper list (3100, button 651); what they
  // add is stored at once. The sample printer has its finisher, so the
  // long paper is one the finisher's limits take (400.0 mm).
  const RunResult r = Sheet("printer-zebj-c8850",
                            "dialog 2000 press 2031; type 2012 Mine; type 2014 100.0; type 2016 200.0; press 2050; press 1\n"
                            "dialog 3100 press 3151; type 3112 Roll; type 3124 400.0; press 3180; press 1\n"
                            "dialog 600 press 650; press 651; press 631; press 1\n"
                            "press 117\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("message box"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("unscripted dialog"), std::string::npos) << r.out;
  EXPECT_TRUE(Has(r, "autoTray 0")) << r.out;
  const std::string ini = Slurp(dir_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ/ZEBJ.INI");
  EXPECT_NE(ini.find("Paper358=Mine,1000,2000,0,0"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Paper617=Roll,2970,4000,0,0,0,0,1,50000,50000,0,0,0,0,11693,15748,0,0"), std::string::npos) << ini;
}

TEST_F(DrvuiSheet, TheLongPaperSettingsMakeItTheDocumentPaper) {
  // Without the finisher the long paper is offered; its settings dialog
  // (3000) confirms it.
  std::string data = Slurp(dir_ + "/printer-zebj-c8850/data.ini");
  const size_t at = data.find("DeviceOption=DWORD:11");
  ASSERT_NE(at, std::string::npos);
  data.replace(at, 21, "DeviceOption=DWORD:10");
  std::ofstream(dir_ + "/printer-zebj-c8850/data.ini", std::ios::trunc) << data;
  RunResult r = Sheet("printer-zebj-c8850",
                      "conflict ok\ndialog 3000 press 3041; type 3015 300.0; type 3051 25.40; press 1\npaper 278\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* line : {"dmPaperSize 278", "dmPaperLength 3000", "longPaperLength 3000", "lpUiStart 600",
                           "lpUiLengthInch 11811", "longPaperStart 50000", "lpCustomStart 2540"})
    EXPECT_TRUE(Has(r, line)) << line << "\n" << r.out;
  // A length past the model's limit is refused and the paper stays as it was.
  r = Sheet("printer-zebj-c8850", "conflict ok\ndialog 3000 type 3015 1200.1; press 1; press 2\npaper 278\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(Has(r, "dmPaperSize 278")) << r.out;
  EXPECT_NE(r.out.find("The length lies outside the limits."), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ze::testing
