// drvui sheet: the overlay dialogs from the job options page, the test page
// through the graphics module, and the printer sheet's device page.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <cstdio>
#include "tools/drvui/tests/drvui_fixture.h"

namespace ze::testing {
namespace {

class DrvuiOptionDialogs : public DrvuiRun {
 protected:
  RunResult Sheet(const std::string& script, const std::string& options = "",
                  const std::string& printer = "printer-zebj-c8850") {
    std::ofstream(dir_ + "/script.txt") << script;
    return Run("sheet " + printer + " --script script.txt " + options);
  }
  // What the option modules' stand-ins report for the printer.
  void Report(const std::string& lines) {
    std::filesystem::create_directories(dir_ + "/machine/drives/c/Windows");
    std::ofstream(dir_ + "/machine/drives/c/Windows/ZRNETOPT.INI") << "[printer-zebj-c8850]\n" << lines;
  }
  static bool Has(const RunResult& r, const std::string& line) {
    return r.out.find("\n" + line + "\n") != std::string::npos || r.out.rfind(line + "\n", 0) == 0;
  }
  // What a command prints ("<no output>" when it cannot start).
  static std::string Output(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return "<no output>";
    std::string out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    return out;
  }
  // Python's configparser on the machine INI: the value of section/key.
  std::string IniValue(const std::string& section, const std::string& key) {
    const std::string cmd = "/usr/bin/python3 '" + SourceDir() + "/driver/core/tests/ini_oracle.py' '" + MachineIni() +
                            "' '" + section + "' 2>&1";
    const std::string out = Output(cmd);
    const std::string prefix = section + "\t" + key + "\t";
    for (size_t at = 0; at < out.size();) {
      const size_t end = out.find('\n', at);
      const std::string line = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return "<missing>";
  }
  std::string MachineIni() { return dir_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ/ZEBJ.INI"; }
};

TEST_F(DrvuiOptionDialogs, OverlaysAreDefinedChosenAndCancelled) {
  const std::string define =
      "dialog 1400 type 1421 Logo; type 1423  3, 12 40; press 1412; type 1421 Pages; type 1427 5,1-3; press 1412; press 1\n";
  RunResult r = Sheet(define + "dialog 1300 press 1322; select 1321 1; press 1313; press 1310; press 1\npress 261\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "overlayIds 2 0 0 0")) << r.out;
  EXPECT_TRUE(Has(r, "overlayPrinting 1")) << r.out;
  EXPECT_EQ(r.out.find("unscripted dialog"), std::string::npos) << r.out;
  EXPECT_EQ(IniValue("Defined Overlay", "1"), "Logo!3,12,40!0!");
  EXPECT_EQ(IniValue("Defined Overlay", "2"), "Pages!3,12,40!4!1-3,5");

  // Cancelled, the choice goes; the definitions stay (the definition dialog
  // wrote them).
  r = Sheet("dialog 1300 select 1321 0; press 1313; press 2\npress 261\naccept\n");
  EXPECT_TRUE(Has(r, "overlayIds 0 0 0 0")) << r.out;
  EXPECT_EQ(IniValue("Defined Overlay", "1"), "Logo!3,12,40!0!");
}

TEST_F(DrvuiOptionDialogs, TheTestPageIsOneJobOfTwoEscapeBytes) {
  RunResult r = Sheet(
      "dialog 1400 type 1421 Logo; type 1423 7; press 1412; press 1\n"
      "dialog 1300 press 1322; select 1321 0; press 1313; select 1321 0; press 1323; press 1\npress 261\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("message box \"Overlay Test Print\": \"The test page was sent to the printer.\""), std::string::npos)
      << r.out;
  // The chosen overlay and the mode are the job's again.
  EXPECT_TRUE(Has(r, "overlayIds 1 0 0 0")) << r.out;
  std::vector<std::filesystem::path> spooled;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/machine/spool"))
    if (e.path().extension() == ".spl") spooled.push_back(e.path());
  ASSERT_EQ(spooled.size(), 1u);
  const std::string job = Slurp(spooled[0].string());
  EXPECT_NE(job.find("@PJL JOB NAME = \"Overlay Test Print\""), std::string::npos);
  size_t count = 0;
  for (size_t at = job.find("\x1b\x1b"); at != std::string::npos; at = job.find("\x1b\x1b", at + 2)) ++count;
  EXPECT_EQ(count, 1u);
}

TEST_F(DrvuiOptionDialogs, TheDevicePageReadsThePrintersOptionsThroughTheNetworkModule) {
  // Opening the page reads them without a window: trays 1, 2 and 4 and
  // storage (0x100): three trays, storage only; punch type 3.
  Report("Port=1\nCapable=1\nInstalled=267\nPunchType=3\n");
  RunResult r = Sheet("accept\n", "--device");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "printer data DeviceOption 2 (written)")) << r.out;
  EXPECT_TRUE(Has(r, "printer data SourceOption 2")) << r.out;
  EXPECT_TRUE(Has(r, "printer data PunchUnit 8 (written)")) << r.out;
  // The read button asks again (with the module's window): duplex and
  // finisher now, four trays.
  Report("Port=1\nCapable=1\nInstalled=103\nPunchType=1\n");
  r = Sheet("press 432\naccept\n", "--device -o p.dm");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "printer data DeviceOption 9 (written)")) << r.out;
  EXPECT_TRUE(Has(r, "printer data SourceOption 3 (written)")) << r.out;
  EXPECT_TRUE(Has(r, "printer data PunchUnit 6 (written)")) << r.out;
  // Without a module that serves the port, the stored values stand.
  Report("Port=0\n");
  r = Sheet("accept\n", "--device");
  EXPECT_TRUE(Has(r, "printer data DeviceOption 9")) << r.out;
  EXPECT_EQ(r.out.find("unscripted dialog"), std::string::npos) << r.out;
}

TEST_F(DrvuiOptionDialogs, ThePcEnvironmentDialogSetsTheKindAndTheWarning) {
  // The monochrome model offers the check; its defaults: DTP documents,
  // the warning on.
  RunResult r = Sheet("dialog 1700 press 1721; press 1723; press 1\npress 440\naccept\n", "--device", "printer-zebj-m3100");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "printer data EnvDocContents 0 (written)")) << r.out;
  EXPECT_TRUE(Has(r, "printer data EnvWarningDisplay 0 (written)")) << r.out;
  r = Sheet("dialog 1700 press 1722; press 1723; press 2\npress 440\naccept\n", "--device", "printer-zebj-m3100");
  EXPECT_TRUE(Has(r, "printer data EnvDocContents 0")) << r.out;
  EXPECT_TRUE(Has(r, "printer data EnvWarningDisplay 0")) << r.out;
  // The colour model does not offer it.
  r = Sheet("press 440\naccept\n", "--device");
  EXPECT_EQ(r.status, 1) << r.out;
}

// The watermark list's New opens the edit dialog; its definition becomes
// the job's watermark and is stored under the key its text's sum names.
TEST_F(DrvuiOptionDialogs, AWatermarkIsDefinedInTheEditDialogAndChosen) {
  RunResult r = Sheet("dialog 1000 type 1011 Draft; type 1013 48; press 1\ndialog 901 press 913; press 1\npress 260\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "watermarkName \"W0000497\"")) << r.out;
  EXPECT_TRUE(Has(r, "watermarkText \"Draft\"")) << r.out;
  EXPECT_TRUE(Has(r, "watermarkSize 48")) << r.out;
  EXPECT_TRUE(Has(r, "watermarkFace \"Arial\"")) << r.out;  // the new definition's face
  EXPECT_TRUE(Has(r, "watermarkFlags 1")) << r.out;
  const std::string stored = IniValue("Watermark", "w0000497");
  EXPECT_NE(stored.find("Draft"), std::string::npos) << stored;
  EXPECT_NE(stored.find(",Arial,,Draft,"), std::string::npos) << stored;
  EXPECT_EQ(r.out.find("unscripted dialog"), std::string::npos) << r.out;
}

// Button 268 hands the DEVMODE's block to the capability file's
// user-authentication module: its defaults only while the block is empty,
// then its dialog; a cancelled dialog leaves the block as it was.
TEST_F(DrvuiOptionDialogs, TheUserAuthenticationModuleFillsItsBlock) {
  const std::string log = dir_ + "/ua.txt";
  setenv("ZE_STANDIN_UA_LOG", log.c_str(), 1);
  setenv("ZE_STANDIN_UA", "accept:Dept 7", 1);
  RunResult r = Sheet("press 268\naccept\n", "-o ua.dm");
  ASSERT_EQ(r.status, 0) << r.out;
  auto hex = [](const std::string& t) {
    std::string out;
    char b[3];
    for (unsigned char c : t) std::snprintf(b, sizeof b, "%02x", c), out += b;
    return out;
  };
  auto field = [&](const std::string& name) {
    const size_t at = r.out.find("\n" + name + " ");
    return at == std::string::npos ? std::string("<none>") : r.out.substr(at + name.size() + 2, r.out.find('\n', at + 1) - at - name.size() - 2);
  };
  EXPECT_TRUE(Has(r, "uaAccessControl 1")) << r.out;
  EXPECT_EQ(field("uaText1").rfind(hex("guest") + "00", 0), 0u) << field("uaText1");
  EXPECT_EQ(field("uaText2").rfind(hex("Dept 7") + "00", 0), 0u) << field("uaText2");
  std::string calls = Slurp(log);
  EXPECT_NE(calls.find("defaults cap="), std::string::npos) << calls;
  EXPECT_NE(calls.find("ZEBJ.CAP printer=printer-zebj-c8850"), std::string::npos) << calls;
  EXPECT_NE(calls.find("dialog window=yes"), std::string::npos) << calls;
  EXPECT_NE(calls.find("user=guest answer=accept"), std::string::npos) << calls;
  EXPECT_LT(calls.find("defaults"), calls.find("dialog")) << calls;

  // Started from the filled DEVMODE: no defaults; cancelled: nothing changes.
  std::filesystem::remove(log);
  setenv("ZE_STANDIN_UA", "cancel", 1);
  r = Sheet("press 268\naccept\n", "--in ua.dm");
  unsetenv("ZE_STANDIN_UA");
  unsetenv("ZE_STANDIN_UA_LOG");
  ASSERT_EQ(r.status, 0) << r.out;
  calls = Slurp(log);
  EXPECT_EQ(calls.find("defaults"), std::string::npos) << calls;
  EXPECT_NE(calls.find("answer=cancel"), std::string::npos) << calls;
  EXPECT_EQ(field("uaText2").rfind(hex("Dept 7") + "00", 0), 0u) << field("uaText2");
}

// The advanced dialog from the job page and the colour settings dialog
// from the image page write what their scripts chose.
TEST_F(DrvuiOptionDialogs, TheAdvancedAndColourSettingsDialogsWriteOnOk) {
  RunResult r = Sheet("dialog 1201 press 1225; press 1\npress 262\npage 2\npress 388\n"
                      "dialog 304 press 2351; press 1\npress 392\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "colorTab 2")) << r.out;
  EXPECT_TRUE(Has(r, "colorMode 1")) << r.out;
  EXPECT_NE(r.out.find("\ngproColor 01"), std::string::npos) << r.out;  // matching mode 1
  const size_t at = r.out.find("\ndetailBits ");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_TRUE(std::stoul(r.out.substr(at + 12)) & 0x8) << r.out;
  // Cancelled, the advanced dialog writes nothing.
  r = Sheet("dialog 1201 press 1225; press 2\npress 262\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const size_t again = r.out.find("\ndetailBits ");
  ASSERT_NE(again, std::string::npos) << r.out;
  EXPECT_FALSE(std::stoul(r.out.substr(again + 12)) & 0x8) << r.out;
}

// --png: the pages as Pillow reads them back, the image page showing its
// colour-mode pictures (the generated red quadrant and grey ramp).
TEST_F(DrvuiOptionDialogs, PngPicturesShowThePagesWithTheirControls) {
  RunResult r = Sheet("page 2\npage 0\naccept\n", "--png shots");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* name : {"page0.png", "page1.png", "page2.png"}) EXPECT_TRUE(Exists(std::string("shots/") + name)) << name;
  const std::string cmd = "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1]).convert('RGB')\n"
                          "c = set(v for n, v in im.getcolors(1 << 20))\nprint(im.size[0] > 0, (210, 40, 40) in c, "
                          "(192, 192, 192) in c, len([v for v in c if v[0] == v[1] == v[2]]) > 20)\" '" +
                          dir_ + "/shots/page2.png' 2>&1";
  EXPECT_EQ(Output(cmd), "True True True True\n");
}

// The PCL sample's pages as drvui draws them, against reviewed goldens
// (tools/drvui/tests/testdata): the setup page's layout preview, the job
// option page's quality picture and the image page's colour modes, the
// same on the palette device, where the pictures bring their colours. A
// mismatch leaves the drawn picture and a difference picture in
// ZE_GOLDEN_OUT (else /tmp).
TEST_F(DrvuiOptionDialogs, PngPagesMatchTheirReviewedGoldens) {
  const char* out = std::getenv("ZE_GOLDEN_OUT");
  const std::string artefacts = out && *out ? out : "/tmp/ze-drvui-goldens";
  for (const std::string& mode : {std::string(""), std::string("--palette")}) {
    RunResult r = Sheet("page 2\npage 0\naccept\n", "--png shots " + mode);
    ASSERT_EQ(r.status, 0) << r.out;
    for (int page = 0; page < 3; ++page) {
      if (!mode.empty() && page != 2) continue;
      // The palette device shows the same picture: every colour of the
      // module's pictures is realized from their own table.
      const std::string name = "pcl-page" + std::to_string(page);
      const std::string cmd = "/usr/bin/python3 '" + SourceDir() + "/tools/drvui/tests/png_golden.py' '" + dir_ +
                              "/shots/page" + std::to_string(page) + ".png' '" + SourceDir() +
                              "/tools/drvui/tests/testdata/" + name + ".png' '" + artefacts + "' '" + name + "' 2>&1";
      EXPECT_EQ(Output(cmd), "same\n") << name << " (drawn and difference pictures in " << artefacts << ")";
    }
  }
}

}  // namespace
}  // namespace ze::testing
