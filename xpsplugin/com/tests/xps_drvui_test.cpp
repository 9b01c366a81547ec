// `drvui xps devmode` on copies of the fixture printers, its files read
// back by the table-driven decoder (xps_devmode_oracle.py).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/tests/test_files.h"

namespace {

using ze::testing::SourceDir;

class XpsDrvuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_xps_drvui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    program_ = std::string(bin) + "/drvui";
    for (const char* id : {"xc9600", "xm2400", "xv5500"}) {
      const std::string to = dir_ + "/printer-" + id;
      std::filesystem::copy(SourceDir() + "/xpsplugin/testdata/printer-" + id, to,
                            std::filesystem::copy_options::recursive);
      std::filesystem::create_directories(to + "/driver");
      for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/xpsplugin/testdata/driver"))
        std::filesystem::copy_file(e.path(), to + "/driver/" + e.path().filename().string());
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int Run(const std::string& args, std::string* out = nullptr) {
    const std::string log = dir_ + "/log.txt";
    const std::string cmd = "cd '" + dir_ + "' && ZE_MACHINE_ROOT='" + dir_ + "/machine' XDG_DATA_HOME='" + dir_ +
                            "/home' " + args + " > '" + log + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    if (out) *out = std::string(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  int Drvui(const std::string& args, std::string* out = nullptr) { return Run("'" + program_ + "' " + args, out); }
  // The oracle's fields of a DEVMODE file; empty when it finds a broken rule.
  std::map<std::string, std::string> Decode(const std::string& file) {
    std::string text;
    if (Run("python3 '" + SourceDir() + "/xpsplugin/com/tests/xps_devmode_oracle.py' '" + file + "'", &text) != 0) {
      ADD_FAILURE() << text;
      return {};
    }
    std::map<std::string, std::string> v;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      const std::string line = text.substr(at, end - at);
      if (const size_t eq = line.find('='); eq != std::string::npos) v[line.substr(0, eq)] = line.substr(eq + 1);
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return v;
  }
  std::vector<char> Bytes(const std::string& file) {
    std::ifstream in(dir_ + "/" + file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& file, const std::vector<char>& b) {
    std::ofstream(dir_ + "/" + file, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
  }
  std::string dir_, program_;
};

TEST_F(XpsDrvuiTest, DefaultPartsOfBothBuilds) {
  const struct {
    const char* id;
    const char* model;
    const char* colorMode;
  } rows[] = {{"xc9600", "ZEPHYR XC9600 XPS", "1"}, {"xm2400", "ZEPHYR XM2400 XPS", "0"}, {"xv5500", "ZEPHYR XV5500 PCL", "1"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    const std::string out = std::string(r.id) + ".dm";
    ASSERT_EQ(Drvui(std::string("xps devmode printer-") + r.id + " default -o " + out), 0);
    auto v = Decode(dir_ + "/" + out);
    EXPECT_EQ(v["modelName"], r.model);
    EXPECT_EQ(v["colorMode"], r.colorMode);
    EXPECT_EQ(Bytes(out).size(), 220u + 16 + 1448);
  }
}

TEST_F(XpsDrvuiTest, MergeAndConvertOfAStoredDevmode) {
  ASSERT_EQ(Drvui("xps devmode printer-xc9600 default -o d.dm"), 0);
  std::vector<char> b = Bytes("d.dm");
  const size_t part = b.size() - 1448;
  auto put32 = [&](size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[part + off + i] = static_cast<char>(v >> (8 * i));
  };
  auto put16 = [&](size_t off, uint16_t v) { b[part + off] = static_cast<char>(v), b[part + off + 1] = static_cast<char>(v >> 8); };
  put32(44, 7);
  put32(52, 0);
  put16(220, 0x0604);
  put16(762, 0x0004);
  put16(1402, 0xFFFF);
  Put("in.dm", b);
  ASSERT_EQ(Drvui("xps devmode printer-xc9600 merge --in in.dm -o m.dm"), 0);
  auto v = Decode(dir_ + "/m.dm");
  EXPECT_EQ(v["multipage"], "0");
  EXPECT_EQ(v["bookletSignature"], "-1");
  EXPECT_EQ(v["dizaling"], std::to_string(0xFD04));
  EXPECT_EQ(v["detailFlags"], std::to_string(0x8018));
  EXPECT_EQ(v["ccmRecord2Length"], "255");
  // A part of another signature: the defaults.
  put32(4, 0x11223344);
  Put("foreign.dm", b);
  ASSERT_EQ(Drvui("xps devmode printer-xc9600 convert --in foreign.dm -o c.dm"), 0);
  EXPECT_EQ(Bytes("c.dm"), Bytes("d.dm"));
}

TEST_F(XpsDrvuiTest, InitializeWritesThePrinterDataOnce) {
  const struct {
    const char* id;
    const char* colour;  // ColorModule3 as the data file stores REG_SZ: UTF-16LE hex, no NUL
  } rows[] = {{"xc9600", "5a00450058004b0043004d00530055002e0044004c004c00"},
              {"xv5500", "5a0045005800510043004d00530055002e0044004c004c00"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    // Installed into the machine root: the printer data live there.
    const std::string data = "machine/printers/printer-" + std::string(r.id) + "/data.ini";
    ASSERT_EQ(Drvui(std::string("xps event printer-") + r.id + " initialize"), 0);
    const std::vector<char> first = Bytes(data);
    const std::string text(first.begin(), first.end());
    EXPECT_NE(text.find(std::string("ColorModule3=SZH:") + r.colour + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ZepPrinterData=DWORD:"), std::string::npos);
    ASSERT_EQ(Drvui(std::string("xps event printer-") + r.id + " initialize"), 0);
    EXPECT_EQ(Bytes(data), first);
  }
  EXPECT_NE(Drvui("xps event printer-xc9600 sideways"), 0);
}

TEST_F(XpsDrvuiTest, CapsCorrectTheCoreDriversAnswerPerModel) {
  struct Row {
    const char* args;
    std::vector<std::string> wanted;  // lines the output holds
  } rows[] = {
      // The bins are the plug-in's own list, automatic selection first.
      {"printer-xc9600 DC_BINS", {"(replaced)", "  0: 7\n"}},
      {"printer-xm2400 DC_BINS", {"(replaced)", "  0: 7\n"}},
      {"printer-xv5500 DC_BINS", {"(replaced)", "  0: 7\n"}},
      // Paper names: the forms matched to model papers; a name no form has stays.
      {"printer-xc9600 DC_PAPERNAMES", {"(replaced)", "  2: A4\n", "  1: Legal\n", "  6: Index Card\n"}},
      {"printer-xc9600 17", {"DC_ORIENTATION: core -1, result 90\n"}},
      {"printer-xc9600 DC_COLORDEVICE", {"result 1\n"}},
      {"printer-xm2400 DC_COLORDEVICE", {"result 0\n"}},
      {"printer-xm2400 DC_COPIES", {"core 999, result 999\n"}},
      {"printer-xc9600 DC_PAPERSIZE", {"core 7, result 7\n", "  0: 2159 x 2794\n"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args);
    std::string text;
    ASSERT_EQ(Drvui(std::string("xps caps ") + r.args, &text), 0) << text;
    for (const std::string& w : r.wanted) EXPECT_NE(text.find(w), std::string::npos) << text;
  }
  std::string text;
  EXPECT_EQ(Drvui("xps caps printer-xc9600 DC_NOSUCH", &text), 2);
  EXPECT_EQ(Drvui("xps caps printer-none DC_BINS", &text), 1);
}

TEST_F(XpsDrvuiTest, SheetsOpenAndEnd) {
  std::ofstream(dir_ + "/accept.txt") << "# confirm\naccept\n";
  std::ofstream(dir_ + "/cancel.txt") << "cancel\n";
  std::ofstream(dir_ + "/bad.txt") << "paper 9\nfold twice\n";
  std::string text;
  ASSERT_EQ(Drvui("xps sheet printer-xc9600 --script accept.txt -o doc.dm", &text), 0) << text;
  // The pages come with the dialog module's templates, the support page
  // with the model's support module (its tab takes the template's caption).
  EXPECT_NE(text.find("sheet \"OEM UI Page\": 4 pages \"Setup\" \"Job Options\" \"Image\" \"Support\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("accepted"), std::string::npos);
  EXPECT_EQ(Decode(dir_ + "/doc.dm")["modelName"], "ZEPHYR XC9600 XPS");
  ASSERT_EQ(Drvui("xps sheet printer-xv5500 --device --script cancel.txt", &text), 0) << text;
  EXPECT_EQ(text.find("SetPrinter"), std::string::npos);  // a cancelled sheet writes nothing
  EXPECT_EQ(Drvui("xps sheet printer-xc9600 --script bad.txt -o bad.dm"), 2);
  EXPECT_EQ(Drvui("xps sheet printer-xc9600 -o bad.dm"), 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/bad.dm"));
}

TEST_F(XpsDrvuiTest, InstallerExportsMirrorTheOptions) {
  // Stored options survive the installer's export (it never asks the
  // network), masked, and land in the printer data and the module INI.
  std::ofstream(dir_ + "/printer-xc9600/data.ini") << "[PrinterDriverData]\nDeviceOption=DWORD:255\nSourceOption=DWORD:2\n";
  std::string text;
  ASSERT_EQ(Drvui("xps export printer-xc9600 config", &text), 0) << text;
  EXPECT_NE(text.find("ConfigDeviceOptionExp: result 0"), std::string::npos) << text;
  EXPECT_NE(text.find("printer data DeviceOption 43"), std::string::npos) << text;
  EXPECT_NE(text.find("printer data SourceOption 2"), std::string::npos);
  ASSERT_EQ(Drvui("xps export printer-xv5500 notify", &text), 0) << text;
  EXPECT_NE(text.find("NotifyDrvInstToPrinter: result 0"), std::string::npos) << text;
  EXPECT_EQ(Drvui("xps export printer-xc9600 install", &text), 2);
}

TEST_F(XpsDrvuiTest, FailuresWriteNothing) {
  std::string text;
  EXPECT_NE(Drvui("xps devmode printer-none default -o x.dm", &text), 0);
  EXPECT_NE(text.find("no printer"), std::string::npos);
  EXPECT_NE(Drvui("xps devmode printer-xc9600 merge -o x.dm"), 0);
  EXPECT_NE(Drvui("xps devmode printer-xc9600 sideways -o x.dm"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.dm"));
}

// Scripted runs of the setup and image pages on each fixture printer: the
// DEVMODE written holds what the run chose, conflicts answered as scripted.
TEST_F(XpsDrvuiTest, SheetScriptsChangeTheSetupSidePages) {
  const struct {
    const char* printer;
    const char* script;
    const char* ending;
    std::map<std::string, std::string> fields;
  } runs[] = {
      // A3, then the multi-purpose tray and long-edge duplex, each a
      // conflict the dialog's changes settle (the tray takes no A3, duplex
      // not from that tray); 4 pages per sheet, fit to page, grey scale.
      {"xc9600",
       "choose 112 8\nconflict ok\nchoose 114 4\nconflict ok\nchoose 131 2\nchoose 121 4\n"
       "dialog 600 press 611; press 1\npress 117\npage 2\npress 313\npress 2595\naccept\n",
       "accepted",
       {{"dmPaperSize", "1"}, {"dmDefaultSource", "7"}, {"dmDuplex", "2"}, {"pagesPerSheet", "4"},
        {"multipage", "2"}, {"fitPageFlags", "1"}, {"colorMode", "0"}, {"dmColor", "1"}, {"dizaling", "3"},
        {"settingIndex", "1"}, {"coreOrientation", "1"}, {"coreDuplex", "2"}}},
      // The same conflicts refused: A3 from tray 1, one-sided.
      {"xc9600", "choose 112 8\nconflict cancel\nchoose 114 4\nconflict cancel\nchoose 131 2\naccept\n", "accepted",
       {{"dmPaperSize", "8"}, {"dmPaperWidth", "2970"}, {"dmPaperLength", "4200"}, {"dmDefaultSource", "1"},
        {"dmDuplex", "1"}, {"coreDuplex", "1"}}},
      {"xm2400", "choose 121 3\nchoose 116 1\npage 2\npress 2595\naccept\n", "accepted",
       {{"pagesPerSheet", "2"}, {"nupColumns", "1"}, {"nupRows", "2"}, {"multipage", "1"}, {"mediaType", "1"},
        {"dizaling", "3"}}},
      {"xv5500", "choose 121 7\npage 2\npress 315\naccept\n", "accepted",
       {{"pagesPerSheet", "9"}, {"multipage", "5"}, {"colorProcess", "2"}, {"effectiveColorProcess", "2"}}},
      // The page layout dialog from button 122: nine up with a dashed border;
      // then a custom poster of 3 x 2 sheets through its own dialog.
      {"xc9600", "choose 121 4\ndialog 700 select 721 5; select 723 2; press 1\npress 122\naccept\n", "accepted",
       {{"pagesPerSheet", "9"}, {"nupColumns", "3"}, {"nupRows", "3"}, {"multipage", "5"}, {"dwPageBorder", "2"}}},
      {"xm2400",
       "choose 121 2\ndialog 800 select 822 2; select 824 1; press 1\ndialog 700 select 761 3; press 762; press 1\n"
       "press 122\naccept\n",
       "accepted", {{"dwFinishingMode", "2"}, {"enlarge", "3"}, {"enlargeFactor", "-1"}, {"cstmX", "3"}, {"cstmY", "2"}}},
  };
  int n = 0;
  for (const auto& r : runs) {
    SCOPED_TRACE(r.script);
    const std::string script = "run" + std::to_string(n) + ".txt", out = "run" + std::to_string(n++) + ".dm";
    std::ofstream(dir_ + "/" + script) << r.script;
    std::string text;
    ASSERT_EQ(Drvui(std::string("xps sheet printer-") + r.printer + " --script " + script + " -o " + out, &text), 0)
        << text;
    EXPECT_NE(text.find(" pages \"Setup\" \"Job Options\" \"Image\""), std::string::npos) << text;
    EXPECT_NE(text.find(r.ending), std::string::npos) << text;
    EXPECT_EQ(text.find("unscripted"), std::string::npos) << text;
    auto v = Decode(dir_ + "/" + out);
    for (const auto& [name, value] : r.fields) EXPECT_EQ(v[name], value) << name;
  }
  // An entry the page does not offer stops the script and writes nothing.
  std::ofstream(dir_ + "/none.txt") << "choose 121 1\naccept\n";
  std::string text;
  EXPECT_EQ(Drvui("xps sheet printer-xm2400 --script none.txt -o none.dm", &text), 1) << text;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/none.dm"));
}

}  // namespace

namespace {

// The job option page played through drvui: toner saving, one overlay
// defined, chosen and switched on, confirmed; the DEVMODE written holds
// exactly those choices.
TEST_F(XpsDrvuiTest, SheetScriptsChangeTheJobOptions) {
  std::ofstream(dir_ + "/job.txt") << "page 1\npress 219\n"
                                      "dialog 1400 type 1421 Memo; type 1423 7, 12; press 1412; press 1\n"
                                      "dialog 1300 press 1322; select 1321 0; press 1313; press 1310; press 1\n"
                                      "press 261\naccept\n";
  std::string text;
  ASSERT_EQ(Drvui("xps sheet printer-xc9600 --script job.txt -o job.dm", &text), 0) << text;
  EXPECT_NE(text.find("accepted"), std::string::npos) << text;
  EXPECT_EQ(text.find("unscripted"), std::string::npos) << text;
  auto v = Decode(dir_ + "/job.dm");
  EXPECT_EQ(v["tonerSave"], "1");
  EXPECT_EQ(v["overlay1"], "1");
  EXPECT_EQ(v["overlay2"], "0");
  EXPECT_EQ(v["overlayMode"], "1");
}

}  // namespace
