// The drvui command on the sample printers of the PCL driver, in a machine
// root of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/devmode.h"
#include "tools/drvui/tests/drvui_fixture.h"

namespace {

using ze::testing::DrvuiRun;
using ze::testing::RunResult;
using ze::testing::Slurp;

// Each model's defaults go to a file and come back through show, so both the size on disk and the
// decoded fields are checked. The second half feeds an edited file back in as an application
// would.
TEST_F(DrvuiRun, DefaultsAreBuiltStampedAndShownForBothModels) {
  struct Case {
    const char* printer;
    const char* model;
    const char* stamp;
    const char* color;
  } cases[] = {
      {"printer-zebj-c8850", "\"CORALTYPE C8850 PCL\"", "3 5 12 2 0 0", "2"},
      {"printer-zebj-m3100", "\"CORALTYPE M3100 PCL\"", "3 5 4 1 0 0", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    RunResult r = Run(std::string("defaults ") + c.printer + " -o d.bin");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string bytes = Slurp(dir_ + "/d.bin");
    ASSERT_EQ(bytes.size(), kDriverDevmodeSize);
    r = Run("show d.bin");
    ASSERT_EQ(r.status, 0) << r.out;
    // The two parts add up to the file's size: 220 public bytes and 4204 private ones make 4424.
    EXPECT_NE(r.out.find("size 4424 (public 220, private 4204)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("\nmodelName ") + c.model + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("\nstamp ") + c.stamp + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("\ndmColor ") + c.color + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ndmDeviceName \"" + std::string(c.printer) + "\"\n"), std::string::npos) << r.out;
  }
  // An application's DEVMODE merged in: its copies are taken.
  RunResult r = Run("defaults printer-zebj-c8850 -o d.bin");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string app = Slurp(dir_ + "/d.bin");
  // The cast points into the string's own buffer, so the edits below land in the bytes written to
  // app.bin; the string must not be resized while d is in use.
  auto* d = reinterpret_cast<DriverDevmode*>(app.data());
  d->pub.dmCopies.set(7);
  // dmFields tells which public members carry a value, so the copies need their bit as well as the
  // number. Or-ing it in keeps the bits the defaults had set.
  d->pub.dmFields.set(d->pub.dmFields.get() | DM_COPIES);
  std::ofstream(dir_ + "/app.bin", std::ios::binary) << app;
  r = Run("defaults printer-zebj-c8850 --in app.bin -o merged.bin");
  ASSERT_EQ(r.status, 0) << r.out;
  r = Run("show merged.bin");
  EXPECT_NE(r.out.find("\ndmCopies 7\n"), std::string::npos) << r.out;
}

// Settings that merge into themselves come back as they were: the defaults
// handed back as the input, and a sheet saved and reopened with nothing
// changed, give the same settings on both models. The render mode is the
// one field a merge always sets (device drawing), whatever it is given.
TEST_F(DrvuiRun, DefaultsAndAnAcceptedSheetComeBackUnchanged) {
  // Run changes into the test folder first, so scripts and DEVMODE files are named without a path
  // on the command line but need dir_ here.
  std::ofstream(dir_ + "/accept.txt") << "accept\n";
  // The decoded fields of a DEVMODE file, the render mode left out.
  auto fields = [&](const std::string& file) {
    RunResult r = Run("show " + file);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a lambda that returns the lines.
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("renderMode ", 0) != 0) lines.push_back(line);
    return lines;
  };
  // Pairs the lines by position and returns an empty string when nothing differs, so a failed
  // comparison prints the differing fields themselves, such as "dmCopies 1 -> dmCopies 7". A line
  // only one side has is set against "-", and one extra line shifts all that follow it.
  auto changed = [](const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::string out;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
      if (i >= a.size() || i >= b.size() || a[i] != b[i])
        out += (i < a.size() ? a[i] : "-") + " -> " + (i < b.size() ? b[i] : "-") + "\n";
    return out;
  };
  for (const char* printer : {"printer-zebj-c8850", "printer-zebj-m3100"}) {
    SCOPED_TRACE(printer);
    ASSERT_EQ(Run(std::string("defaults ") + printer + " -o d.bin").status, 0);
    ASSERT_EQ(Run(std::string("defaults ") + printer + " --in d.bin -o again.bin").status, 0);
    EXPECT_EQ(changed(fields("d.bin"), fields("again.bin")), "") << "defaults merged into themselves";
    // This first sheet starts without an input file; its result is the baseline for the reopened
    // one. It is not compared with d.bin, so what the sheet itself settles on opening does not
    // count as a change.
    RunResult r = Run(std::string("sheet ") + printer + " --script accept.txt -o sheet.bin");
    ASSERT_EQ(r.status, 0) << r.out;
    r = Run(std::string("sheet ") + printer + " --in sheet.bin --script accept.txt -o reopened.bin");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(changed(fields("sheet.bin"), fields("reopened.bin")), "") << "a saved sheet reopened and accepted";
    // Byte for byte, the render mode (810) aside.
    for (const auto& [first, second] : {std::pair{"d.bin", "again.bin"}, std::pair{"sheet.bin", "reopened.bin"}}) {
      std::string a = Slurp(dir_ + "/" + first), b = Slurp(dir_ + "/" + second);
      ASSERT_EQ(a.size(), kDriverDevmodeSize);
      ASSERT_EQ(b.size(), kDriverDevmodeSize);
      // The render mode takes two bytes, cleared in both copies so that it cannot decide the
      // comparison. The size checks above keep these indexes inside the strings. Comparing raw
      // bytes also catches a change in a field that show does not print.
      a[810] = b[810] = a[811] = b[811] = 0;
      EXPECT_TRUE(a == b) << first << " and " << second;
    }
  }
}

// The monochrome model says the same about its qualities everywhere: the
// resolutions it lists hold the 600 dpi of its default, the quality chosen
// in the sheet is one it offers and the summary names it; and its stacker
// takes the default output bin, so the first changes on its setup page
// raise no conflict.
TEST_F(DrvuiRun, TheMonochromeModelsQualitiesAndOutputAgree) {
  RunResult r = Run("caps printer-zebj-m3100 DC_ENUMRESOLUTIONS");
  ASSERT_EQ(r.status, 0) << r.out;
  // The first line is the capability code and the number of entries, 13 being DC_ENUMRESOLUTIONS,
  // then one horizontal and vertical pair per line. The whole output is compared, so an added
  // resolution fails too.
  EXPECT_EQ(r.out, "13 2\n  300 300\n  600 600\n");
  ASSERT_EQ(Run("defaults printer-zebj-m3100 -o d.bin").status, 0);
  r = Run("show d.bin");
  EXPECT_NE(r.out.find("\ndmPrintQuality 600\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nuiQuality -3\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\noutputBin 0\n"), std::string::npos) << r.out;
  struct Case {
    const char* name;
    const char* script;
  } cases[] = {
      {"nothing changed", "accept\n"},
      {"a paper", "paper 5\naccept\n"},
      {"landscape", "press 232\naccept\n"},
      {"2-up", "select 121 1\naccept\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before drvui reads it. Opening it again replaces the previous case's script.
    std::ofstream(dir_ + "/script.txt") << c.script;
    r = Run("sheet printer-zebj-m3100 --script script.txt --dump");
    ASSERT_EQ(r.status, 0) << r.out;
    // A conflict would bring up a dialog the script has no answer for, and drvui reports that with
    // these words.
    EXPECT_EQ(r.out.find("unscripted dialog"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\noutputBin 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\ndmPrintQuality 600\n"), std::string::npos) << r.out;
  }
  // script.txt still holds the last case, 2-up, so the summary and the quality button are read
  // from a sheet with that change made.
  r = Run("sheet printer-zebj-m3100 --script script.txt --dump");
  // The backslashes are doubled because the dump prints the summary's line breaks as the visible
  // characters \r\n.
  EXPECT_NE(r.out.find("Print Quality: Standard\\r\\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("id 212 Button \"Standard\""), std::string::npos) << r.out;
  const size_t radio = r.out.find("id 212 Button");
  ASSERT_NE(radio, std::string::npos);
  // Takes the eight characters before the end of the button's line, the length of " checked". The
  // assertion above has to come first: with no such button the position would be out of range and
  // substr would throw.
  EXPECT_EQ(r.out.substr(r.out.find('\n', radio) - 8, 8), " checked") << "the quality of 932, which is offered";
}

// Damaged model data: the document DEVMODE and the sheet are refused with
// the file and the line, never settings without a paper.
TEST_F(DrvuiRun, DamagedModelDataRefusesTheSheetAndTheDefaults) {
  const std::string driver = dir_ + "/printer-zebj-m3100/driver/";
  // The undamaged texts are kept in memory so that each case can start from them; the files are
  // the test's own copies, not the samples.
  const std::string papers = Slurp(driver + "ZEBJPAPR.DAT"), data = Slurp(driver + "ZEBJ.DAT");
  std::ofstream(dir_ + "/accept.txt") << "accept\n";
  struct Case {
    const char* name;
    // The damage is a function so that it runs inside the loop, after the files are restored, and
    // not while the table is built. The lambdas capture driver and papers by reference, which both
    // outlive the table.
    std::function<void()> damage;
    std::string fault;
    int error;
  } cases[] = {
      {"no driver data file", [&] { std::filesystem::remove(driver + "ZEBJ.DAT"); },
       "ZEBJ.DAT: missing beside the driver", ERROR_FILE_NOT_FOUND},
      {"a printable width of 99999",
       [&] {
         std::string text = papers;
         // 19 is the length of the text replaced. The new value is one character longer but stays
         // on its line, so the reported line number holds. Only the width is at fault: 99999
         // exceeds 2480, while the height 3388 still fits in 3508. If the entry is not in the
         // file, replace throws and the test fails.
         text.replace(text.find("AllPaper_port1=2360"), 19, "AllPaper_port1=99999");
         std::ofstream(driver + "ZEBJPAPR.DAT", std::ios::trunc) << text;
       },
       "ZEBJPAPR.DAT line 11: AllPaper_port1: the printable area 99999 x 3388 is larger than the paper (2480 x 3508)",
       ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores both files before the next damage, recreating ZEBJ.DAT where the previous case
    // removed it; otherwise the second case would report the missing file instead of the width.
    std::ofstream(driver + "ZEBJ.DAT", std::ios::trunc) << data;
    std::ofstream(driver + "ZEBJPAPR.DAT", std::ios::trunc) << papers;
    c.damage();
    RunResult r = Run("defaults printer-zebj-m3100 -o d.bin");
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("drvui: event ZEBJ_UI: " + c.fault + "\n"), std::string::npos) << r.out;
    // The Win32 code is printed as a number: 2 for the missing file, 13 for the invalid data.
    EXPECT_NE(r.out.find("(error " + std::to_string(c.error) + ")"), std::string::npos) << r.out;
    EXPECT_FALSE(Exists("d.bin"));
    r = Run("sheet printer-zebj-m3100 --script accept.txt -o s.bin");
    EXPECT_NE(r.status, 0) << r.out;
    // The sheet shows the same fault text in a message box titled with the printer's name, where
    // the defaults command reports it as an event.
    EXPECT_NE(r.out.find("message box \"printer-zebj-m3100\": \"" + c.fault + "\"\n"), std::string::npos) << r.out;
    EXPECT_FALSE(Exists("s.bin"));
  }
}

TEST_F(DrvuiRun, ConvertCapsAndJobAttributesAnswerThroughTheExports) {
  // The dash stands for no input file: mode 4 builds the defaults from the printer alone, and so
  // needs --printer.
  ASSERT_EQ(Run("convert - default.bin --mode 4 --printer printer-zebj-c8850").status, 0);
  EXPECT_EQ(Slurp(dir_ + "/default.bin").size(), kDriverDevmodeSize);
  RunResult r = Run("convert default.bin old.bin --mode 2");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string old = Slurp(dir_ + "/old.bin");
  // Mode 2 writes an older layout with a public part of 188 bytes, 32 fewer than the current 220,
  // and the same 4204 private bytes.
  ASSERT_EQ(old.size(), 188u + 4204u);
  // The file's public part is shorter than DEVMODEW, so only members near its start may be read
  // through this pointer, as the two versions are.
  const auto* h = reinterpret_cast<const DEVMODEW*>(old.data());
  EXPECT_EQ(h->dmSpecVersion.get(), 0x320);
  EXPECT_EQ(h->dmDriverVersion.get(), 0x350);
  // Back into this driver's sizes: like the default.
  r = Run("convert old.bin back.bin --mode 1 --like default.bin");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Slurp(dir_ + "/back.bin").size(), kDriverDevmodeSize);

  // The colour model's default quality is a level: no list.
  EXPECT_EQ(Run("caps printer-zebj-c8850 DC_ENUMRESOLUTIONS").out, "13 -1\n");
  // The code may be given as a number as well as by name; 13 asks the same as DC_ENUMRESOLUTIONS.
  r = Run("caps printer-zebj-m3100 13");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("13 ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n  300 300\n"), std::string::npos) << r.out;
  r = Run("caps printer-zebj-c8850 DC_BINS");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\n  7 \""), std::string::npos) << "the automatic source first, named:\n" << r.out;
  r = Run("caps printer-zebj-c8850 DC_PAPERS");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n  264 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  1 \"Letter\"\n"), std::string::npos) << r.out;
  EXPECT_EQ(Run("caps printer-zebj-c8850 19").out, "19 -1\n");
  EXPECT_EQ(Run("caps printer-zebj-c8850 DC_COPIES").out, "18 999\n");

  r = Run("jobattrs printer-zebj-c8850 default.bin");
  ASSERT_EQ(r.status, 0) << r.out;
  // The same limit that DC_COPIES gave above, this time through the job attributes.
  EXPECT_NE(r.out.find("driverCopies 999\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("jobPagesPerSide 1\n"), std::string::npos) << r.out;
}

TEST_F(DrvuiRun, BadArgumentsAndMissingPiecesFailClearlyAndWriteNothing) {
  // A valid file for the convert cases, made before the folder is listed so that it does not count
  // as something left behind.
  ASSERT_EQ(Run("defaults printer-zebj-c8850 -o good.bin").status, 0);
  // A printer whose driver names a module that is not there.
  std::filesystem::create_directories(dir_ + "/broken/driver");
  std::filesystem::copy_file(dir_ + "/printer-zebj-c8850/data.ini", dir_ + "/broken/data.ini");
  std::string ini = Slurp(dir_ + "/printer-zebj-c8850/printer.ini");
  // 22 is the length of the entry replaced. The driver folder of this printer stays empty, so the
  // module named here cannot be found.
  ini.replace(ini.find("ConfigFile=ZEBJ_UI.DLL"), 22, "ConfigFile=ZENOSUCH.DLL");
  std::ofstream(dir_ + "/broken/printer.ini") << ini;
  // Forty bytes end before dmSize at offset 68, so not even the sizes can be read from this file.
  std::ofstream(dir_ + "/short.bin", std::ios::binary) << std::string(40, 'x');
  std::string lying(220, '\0');
  lying[68] = static_cast<char>(220);  // dmSize 220, dmDriverExtra 4204: more than the file holds
  // dmDriverExtra is stored low byte first: 0x6C and 0x10 make 0x106C, which is 4204. With the 220
  // of dmSize the header claims 4424 bytes in a file of 220.
  lying[70] = 0x6C;
  lying[71] = 0x10;
  std::ofstream(dir_ + "/lying.bin", std::ios::binary) << lying;
  // Listed after the last input is written and before the first failing run. Files leaves out
  // out.txt, which each Run rewrites, and does not look into subfolders.
  const std::vector<std::string> made = Files();

  // In this table status 1 means that the printer or its module could not serve the request, and
  // status 2 that an argument or a DEVMODE file was at fault.
  struct Case {
    const char* args;
    int status;
    const char* message;
  } cases[] = {
      {"defaults no-such-printer -o x.bin", 1, "no printer no-such-printer"},
      {"defaults broken -o x.bin", 1, "ZENOSUCH.DLL"},
      {"caps printer-zebj-c8850 DC_PAPERS --module ZEBJSENU", 1, "has no export DrvDeviceCapabilities"},
      {"defaults printer-zebj-c8850", 2, "-o DEVMODE is required"},
      {"show short.bin", 2, "too short"},
      {"show lying.bin", 2, "claims 4424 bytes, the file holds 220"},
      {"show missing.bin", 2, "cannot read missing.bin"},
      {"convert good.bin x.bin --mode 3", 2, "none of 1, 2, 4"},
      {"convert good.bin x.bin --mode 1", 2, "--like DEVMODE"},
      {"convert - x.bin --mode 4", 2, "needs --printer"},
      {"caps printer-zebj-c8850 DC_NOSUCH", 2, "not a capability code"},
      {"frobnicate", 2, "unknown command"},
      {"defaults printer-zebj-c8850 -o sub/none/x.bin", 2, "cannot write"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.args << "\n" << r.out;
  }
  // Both lists are sorted, so they differ only when a run added or removed a file in the test
  // folder.
  EXPECT_EQ(Files(), made) << "no output, no temporary file left";
  EXPECT_EQ(Slurp(dir_ + "/good.bin").size(), kDriverDevmodeSize);

  RunResult help = Run("--help");
  EXPECT_EQ(help.status, 0);
  // Looks for the name after "drvui ", so a usage line has to be there and not just the word
  // somewhere in the text.
  for (const char* sub : {"defaults", "convert", "caps", "jobattrs", "show"})
    EXPECT_NE(help.out.find(std::string("drvui ") + sub), std::string::npos) << sub;
}

}  // namespace
