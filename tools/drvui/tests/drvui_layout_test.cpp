// drvui sheet scripts through the page layout, custom poster, font and
// about dialogs of the PCL sample printer: the DEVMODE fields and the
// machine INI section they leave.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tools/drvui/tests/drvui_fixture.h"

namespace ze::testing {
namespace {

class DrvuiLayout : public DrvuiRun {
 protected:
  RunResult Sheet(const std::string& script) {
    std::ofstream(dir_ + "/script.txt") << script;
    return Run("sheet printer-zebj-c8850 --script script.txt -o out.dm");
  }
  static bool Has(const RunResult& r, const std::string& line) {
    return r.out.find("\n" + line + "\n") != std::string::npos || r.out.rfind(line + "\n", 0) == 0;
  }
};

TEST_F(DrvuiLayout, PageLayoutDialogWritesTheGridOrderAndGutter) {
  // Four pages per sheet, columns top to bottom then leftwards, a gutter on
  // the first edge half an inch wide (the sample user measures in inches).
  const RunResult r = Sheet(
      "dialog 700 select 721 2; select 727 3; select 730 1; type 750 0.50; press 1\n"
      "press 122\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* line : {"pagesPerSheet 4", "nupColumns 2", "nupRows 2", "nupIndex 2", "bandWidthNup 127"})
    EXPECT_TRUE(Has(r, line)) << line << "\n" << r.out;
  EXPECT_EQ(r.out.find("unscripted dialog"), std::string::npos) << r.out;

  // A gutter past 1.18 in (30 mm) keeps the dialog open with the range
  // warning; the script then cancels it and nothing of it stays.
  const RunResult refused = Sheet("dialog 700 select 721 1; select 730 1; type 750 1.19; press 1; press 2\npress 122\naccept\n");
  ASSERT_EQ(refused.status, 0) << refused.out;
  EXPECT_NE(refused.out.find("Number Error\n Gutter0.00 -- 1.18"), std::string::npos) << refused.out;
  EXPECT_TRUE(Has(refused, "pagesPerSheet 1")) << refused.out;
  const RunResult untouched = Sheet("accept\n");
  const size_t at = untouched.out.find("\nbandWidthNup ");
  ASSERT_NE(at, std::string::npos) << untouched.out;
  const std::string width = untouched.out.substr(at + 1, untouched.out.find('\n', at + 1) - at - 1);
  EXPECT_TRUE(Has(refused, width)) << width << "\n" << refused.out;
}

TEST_F(DrvuiLayout, CustomPosterThroughThePageLayoutDialog) {
  const RunResult r = Sheet(
      "select 121 2\n"
      "dialog 800 select 822 2; select 824 3; press 1\n"
      "dialog 700 select 761 3; press 762; press 1\n"
      "press 122\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* line : {"layoutMode 2", "posterSizeIndex 3", "posterSheets -1", "posterColumns 3", "posterRows 4"})
    EXPECT_TRUE(Has(r, line)) << line << "\n" << r.out;
}

TEST_F(DrvuiLayout, FontDialogStoresTheModelDefaultsAndTheDownloadChoice) {
  const RunResult r = Sheet("dialog 1600 press 1612; press 1\npress 441\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r, "dmTTOption 2")) << r.out;
  const std::string ini = Slurp(dir_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ/ZEBJ.INI");
  EXPECT_NE(ini.find(",TrueType Substitutions]"), std::string::npos) << ini;
}

TEST_F(DrvuiLayout, AboutBoxOpensFromTheSetupPage) {
  const RunResult r = Sheet("dialog 1800 press 1\npress 442\naccept\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("unscripted dialog"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace ze::testing
