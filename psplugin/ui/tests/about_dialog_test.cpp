// The About dialog's texts: the version from the version file's keys, the
// PPD's version and copyright lines, and where the PPD is looked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "psplugin/ui/about_dialog.h"

namespace {

class AboutTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_psabout_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::u16string Put(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    return ze::files::ToWindowsPath(dir_ + "/" + name);
  }
  std::string dir_;
};

TEST_F(AboutTexts, TheVersionTextFromTheVersionFile) {
  struct Case {
    std::string keys;
    std::u16string text;
  } cases[] = {
      {"OptionVer=2.1\nDriverVer=07/01/2015,1.0.3.12\nInternalVer=PS-W64-0815\n", u"2.1"},
      {"DriverVer=07/01/2015,1.0.3.12\nInternalVer=PS-W64-0815\n", u"1.0.30815"},
      {"DriverVer=07/01/2015,1.0.3.12\nInternalVer=\"P-S\"-W64-0815\n", u"1.0.30815"},  // a quoted hyphen is none
      {"DriverVer=07/01/2015,1.0.3.12\nInternalVer=PS-W64-\"08-15\"\n", u"1.0.308-15"},
      {"DriverVer=07/01/2015,1.0.3.12\nInternalVer=PS-W64-" + std::string(250, 'x') + "\n", u"1.0.3"},  // too long
      {"DriverVer=1.0\n", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AboutVersionText(Put("ZEPS.VER", "[Version]\n" + c.keys)), c.text) << c.keys;
}

TEST_F(AboutTexts, ThePpdsLinesAndWhereItLies) {
  const std::u16string ini = Put("ZEPS.INI", "[OEMFiles]\n");
  const std::u16string ppd = PpdPathOf(ini);
  EXPECT_EQ(ppd.substr(ppd.size() - 8), u"ZEPS.PPD");
  Put("ZEPS.PPD", "*PPD-Adobe: \"4.3\"\r\n*FileVersion: \"1.2.0\"\r\n*% Copyright 2014 Example Printing Ltd.\r\n");
  EXPECT_EQ(PpdFileVersion(ppd), "1.2.0");
  EXPECT_EQ(PpdCopyright(ppd), "Copyright 2014 Example Printing Ltd.");
  // No dot, or text outside ASCII: no PPD is looked for.
  EXPECT_EQ(PpdPathOf(u"C:\\drivers\\3\\ZEPS"), u"");
  EXPECT_EQ(PpdPathOf(u"C:\\dr\u00efvers\\ZEPS.INI"), u"");
  EXPECT_EQ(PpdFileVersion(PpdPathOf(Put("OTHER.INI", ""))), "");  // no PPD beside it
}

}  // namespace
