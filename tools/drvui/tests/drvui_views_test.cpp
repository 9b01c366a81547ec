// The windows of the user interfaces as a person sees them: every page and
// the main dialogs, checked for what a person would find wrong (drvui
// --check: resources looked up and not found, texts that do not fit or are
// missing, controls that overlap or leave their dialog), and their reviewed
// pictures compared pixel for pixel (tools/drvui/tests/testdata). A picture
// that differs is left, with a difference picture, in ZE_GOLDEN_OUT (else
// /tmp/ze-drvui-goldens); ZE_UPDATE_GOLDENS=1 writes new goldens for a
// person to review.

#include <set>
#include <sstream>

#include "tools/drvui/tests/drvui_fixture.h"

namespace ze::testing {
namespace {

// Statics that stay empty until the settings give them something to say:
// the summary lines, the web link without an address and the XPS image
// page's texts between a slider's end pictures.
bool MayBeEmpty(const std::string& problem) {
  for (const char* id : {"31", "32", "33", "70", "802", "144", "2608", "2612", "2615", "2618"})
    if (problem.find("control " + std::string(id) + " (Static) shows no text") != std::string::npos) return true;
  return false;
}

// On the Strata image page the colour and the grey-scale slider ends share
// their places and pictures, and the page shows both pairs in automatic
// colour: one picture over its like.
bool SharedSliderEnds(const std::string& problem) {
  return problem.find("control 2616 (ZEPBITMAP_CTL) overlaps control 354") != std::string::npos ||
         problem.find("control 2617 (ZEPBITMAP_CTL) overlaps control 355") != std::string::npos;
}

// The scripts that open every page (each one comes to the front in turn)
// and the dialogs of the PCL pages: paper feed, page layout, about, the
// watermark list with a definition chosen and opened in the edit dialog,
// overlays, fonts, advanced and code print.
const char kPclScript[] =
    "dialog 600 press 2\npress 117\n"
    "dialog 700 press 2\npress 122\n"
    "dialog 1800 press 1\npress 442\n"
    "page 1\n"
    "dialog 1000 press 2\n"
    "dialog 901 select 911 1;press 915;press 2\npress 260\n"
    "dialog 1300 press 2\npress 261\n"
    "dialog 1600 press 2\npress 441\n"
    "dialog 1201 press 2\npress 262\n"
    "page 0\naccept\n";

class DrvuiViews : public DrvuiRun {
 protected:
  void SetUp() override {
    DrvuiRun::SetUp();
    // The Strata sample, copied so that its caches stay in the test's folder.
    std::filesystem::copy(SourceDir() + "/samples/printer-strata-gdi", dir_ + "/printer-strata-gdi",
                          std::filesystem::copy_options::recursive);
    // An XPS printer of the plug-in's test data, with its driver files.
    const std::string xps = dir_ + "/printer-xc9600";
    std::filesystem::copy(SourceDir() + "/xpsplugin/testdata/printer-xc9600", xps, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(xps + "/driver");
    for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/xpsplugin/testdata/driver"))
      std::filesystem::copy_file(e.path(), xps + "/driver/" + e.path().filename().string(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<std::string> Problems(const std::string& sheet, const std::string& script, const std::string& more = "") {
    std::ofstream(dir_ + "/views.txt") << script;
    RunResult r = Run(sheet + " --script views.txt --check" + more);
    last_ = r.out;
    std::vector<std::string> out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("problem: ", 0) == 0 && !MayBeEmpty(line)) out.push_back(line);
    return out;
  }
  // The push buttons of the dialogs a --dump shows (template, id), but OK,
  // Cancel and Help.
  static std::vector<std::pair<int, int>> DialogButtons(const std::string& dump) {
    std::vector<std::pair<int, int>> out;
    int dialog = 0;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("dialog-", 0) == 0) dialog = std::atoi(line.c_str() + 7);
      else if (line.rfind("sheet page ", 0) == 0) dialog = 0;
      if (!dialog || line.rfind("  id ", 0) != 0 || line.find(" Button \"") == std::string::npos) continue;
      if (line.find(" visible enabled") == std::string::npos || line.find("checked") != std::string::npos) continue;
      const int id = std::atoi(line.c_str() + 5);
      if (id == 1 || id == 2 || line.find("\"Help\"") != std::string::npos) continue;
      out.push_back({dialog, id});
    }
    return out;
  }
  // Every push button a page of `sheet` shows enabled, pressed alone:
  // the dialog it opens (answered with Cancel when no step is scripted),
  // the dialogs its buttons open and theirs, and the pages it changes show
  // nothing a person would find wrong. Help buttons and the support link
  // leave the process, and are not pressed.
  void PressEveryButton(const std::string& sheet) {
    std::ofstream(dir_ + "/look.txt") << "accept\n";
    const RunResult dump = Run(sheet + " --script look.txt --dump");
    ASSERT_EQ(dump.status, 0) << dump.out;
    std::vector<std::pair<int, int>> buttons;  // page, id
    int page = -1;
    std::istringstream lines(dump.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("sheet page ", 0) == 0) page = std::atoi(line.c_str() + 11);
      // A page's own controls stand four deep; check boxes and radios show their state.
      if (line.rfind("    id ", 0) != 0 || line.find(" Button \"") == std::string::npos) continue;
      if (line.find(" visible enabled") == std::string::npos || line.find("checked") != std::string::npos) continue;
      if (line.find("\"Help\"") != std::string::npos || line.find("support site") != std::string::npos) continue;
      buttons.push_back({page, std::atoi(line.c_str() + 7)});
    }
    ASSERT_GE(buttons.size(), 4u) << sheet << "\n" << dump.out;
    std::set<std::pair<int, int>> pressed;  // (dialog template, button) pressed two dialogs deep
    for (const auto& [at, id] : buttons) {
      const std::string script = "page " + std::to_string(at) + "\npress " + std::to_string(id) + "\naccept\n";
      std::string all;
      for (const std::string& p : Problems(sheet, script, " --dump"))
        if (!SharedSliderEnds(p)) all += p + "\n";
      EXPECT_TRUE(all.empty()) << sheet << ", page " << at << ", button " << id << ":\n" << all;
      // Further: each push button of the dialog it opened, then Cancel;
      // and each push button of a dialog that one opened, then Cancel (the
      // dialogs those open are answered with Cancel). A dialog's button
      // reached on several roads is pressed on the first.
      for (const auto& [dialog, inner] : DialogButtons(last_)) {
        const std::string deeper = "dialog " + std::to_string(dialog) + " press " + std::to_string(inner) +
                                   ";press 2\n" + script;
        std::string found;
        for (const std::string& p : Problems(sheet, deeper, " --dump"))
          if (!SharedSliderEnds(p)) found += p + "\n";
        EXPECT_TRUE(found.empty()) << sheet << ", page " << at << ", button " << id << ", dialog " << dialog
                                   << " button " << inner << ":\n" << found;
        for (const auto& [nested, button] : DialogButtons(last_)) {
          if (nested == dialog || !pressed.insert({nested, button}).second) continue;
          const std::string deepest = "dialog " + std::to_string(nested) + " press " + std::to_string(button) +
                                      ";press 2\n" + deeper;
          std::string more;
          for (const std::string& p : Problems(sheet, deepest))
            if (!SharedSliderEnds(p)) more += p + "\n";
          EXPECT_TRUE(more.empty()) << sheet << ", page " << at << ", button " << id << ", dialog " << dialog
                                    << " button " << inner << ", dialog " << nested << " button " << button << ":\n"
                                    << more;
        }
      }
    }
  }
  std::string last_;
  // The drawn picture against its golden: "same", or what differs.
  std::string Golden(const std::string& drawn, const std::string& name) {
    const char* out = std::getenv("ZE_GOLDEN_OUT");
    const std::string artefacts = out && *out ? out : "/tmp/ze-drvui-goldens";
    return CommandOutput("/usr/bin/python3 '" + SourceDir() + "/tools/drvui/tests/png_golden.py' '" + dir_ + "/" + drawn + "' '" +
                  SourceDir() + "/tools/drvui/tests/testdata/" + name + ".png' '" + artefacts + "' '" + name + "' 2>&1");
  }
};

TEST_F(DrvuiViews, PclPagesAndDialogsShowNothingAPersonWouldFindWrong) {
  for (const char* printer : {"printer-zebj-c8850", "printer-zebj-m3100"}) {
    const std::vector<std::string> problems = Problems(std::string("sheet ") + printer, kPclScript);
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    EXPECT_TRUE(problems.empty()) << printer << ":\n" << all;
  }
  // The colour page's office, colour matching and grey-scale dialogs, each
  // behind its mode.
  for (const char* mode : {"page 2\npress 387\npress 391\naccept\n", "page 2\npress 388\npress 392\naccept\n",
                           "page 2\npress 390\npress 394\naccept\n"}) {
    std::string all;
    for (const std::string& p : Problems("sheet printer-zebj-c8850", mode)) all += p + "\n";
    EXPECT_TRUE(all.empty()) << mode << all;
  }
  // Code print is offered to Japanese users of the models that have it.
  setenv("ZE_USER_LOCALE", "1041", 1);
  const std::vector<std::string> problems =
      Problems("sheet printer-zebj-c8850", "page 1\ndialog 3300 press 2\npress 265\naccept\n");
  unsetenv("ZE_USER_LOCALE");
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
}

// The XPS plug-in's pages and the dialogs of its setup and job option
// pages: paper feed, page layout, about, watermarks, overlays, advanced.
TEST_F(DrvuiViews, XpsPagesAndDialogsShowNothingAPersonWouldFindWrong) {
  const std::vector<std::string> problems =
      Problems("xps sheet printer-xc9600",
               "press 117\npress 122\npress 442\npage 1\npress 260\npress 261\npress 262\npage 2\npage 3\naccept\n");
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << all;
  // The image page in each colour mode: detailed colour shows the matching
  // and adjustment groups, grey scale its own adjustments and the copies of
  // the halftone radios beneath theirs.
  for (const char* mode : {"311", "312", "313", "314", "315"}) {
    const std::vector<std::string> shown = Problems("xps sheet printer-xc9600", std::string("page 2\npress ") + mode + "\naccept\n");
    std::string list;
    for (const std::string& p : shown) list += p + "\n";
    EXPECT_TRUE(shown.empty()) << "mode " << mode << ":\n" << list;
  }
}

// The Strata pages.
TEST_F(DrvuiViews, StrataPagesShowNothingAPersonWouldFindWrong) {
  std::vector<std::string> problems = Problems("sheet printer-strata-gdi", "page 1\npage 2\naccept\n");
  // The image page in each colour mode (monochrome shows the copies of the
  // image mode and screen radios in their originals' places).
  for (const char* mode : {"311", "313", "314", "315"})
    for (const std::string& p : Problems("sheet printer-strata-gdi", std::string("page 2\npress ") + mode + "\naccept\n"))
      problems.push_back(std::string("mode ") + mode + ": " + p);
  std::string all;
  for (const std::string& p : problems)
    if (!SharedSliderEnds(p)) all += p + "\n";
  EXPECT_TRUE(all.empty()) << all;
}

// Every button of every page, of the dialogs they open and of theirs.
TEST_F(DrvuiViews, EveryButtonOfEveryPageOpensWhatAPersonCanRead) {
  for (const char* sheet : {"sheet printer-zebj-c8850", "sheet printer-strata-gdi", "xps sheet printer-xc9600",
                            "sheet printer-zebj-c8850 --device", "sheet printer-strata-gdi --device",
                            "xps sheet printer-xc9600 --device"})
    PressEveryButton(sheet);
}

// The PCL stand-in's other languages: Japanese in the colour model's own
// modules and the monochrome model's one module, French in that module and
// in the colour model given the same module (a copy whose data file names
// it), so that the colour dialogs show their French texts too. Every page,
// the main dialogs, the colour dialogs and every button pressed as above.
TEST_F(DrvuiViews, PclPagesAndDialogsInEveryLanguageShowNothingAPersonWouldFindWrong) {
  const std::string mul = dir_ + "/printer-zebj-c8850-mul";
  std::filesystem::copy(dir_ + "/printer-zebj-c8850", mul, std::filesystem::copy_options::recursive);
  std::string data = Slurp(mul + "/driver/ZEBJ.DAT");
  const std::string at = "CustomFile=ZEBJC885.CUS\n";
  ASSERT_NE(data.find(at), std::string::npos);
  data.insert(data.find(at) + at.size(), "StringResDLL=ZEBJSMUL.DLL\nDialogResDLL=ZEBJSMUL.DLL\n");
  std::ofstream(mul + "/driver/ZEBJ.DAT") << data;
  std::string ini = Slurp(mul + "/printer.ini");
  ASSERT_NE(ini.find("ZEXAJOBI.DLL"), std::string::npos);
  ini.insert(ini.find("ZEXAJOBI.DLL"), "ZEBJSMUL.DLL;");
  std::ofstream(mul + "/printer.ini") << ini;
  struct Restore {
    ~Restore() { unsetenv("ZE_USER_LOCALE"); }
  } restore;
  const std::pair<const char*, const char*> runs[] = {{"1041", "printer-zebj-c8850"},
                                                      {"1041", "printer-zebj-m3100"},
                                                      {"1036", "printer-zebj-c8850-mul"},
                                                      {"1036", "printer-zebj-m3100"}};
  for (const auto& [locale, printer] : runs) {
    setenv("ZE_USER_LOCALE", locale, 1);
    const std::string sheet = std::string("sheet ") + printer;
    std::string all;
    for (const char* script : {kPclScript, "page 2\npress 387\npress 391\naccept\n",
                               "page 2\npress 388\npress 392\naccept\n", "page 2\npress 390\npress 394\naccept\n"})
      for (const std::string& p : Problems(sheet, script)) all += p + "\n";
    EXPECT_TRUE(all.empty()) << locale << " " << printer << ":\n" << all;
    // The pages say what they are in the module's language.
    std::ofstream(dir_ + "/look.txt") << "accept\n";
    const RunResult shown = Run(sheet + " --script look.txt --dump");
    EXPECT_EQ(shown.out.find("\"Job Options\""), std::string::npos) << locale << " " << printer;
    PressEveryButton(sheet);
    PressEveryButton(sheet + " --device");
  }
}

TEST_F(DrvuiViews, PclPagesAndMainDialogsMatchTheirReviewedPictures) {
  std::ofstream(dir_ + "/views.txt") << kPclScript;
  RunResult r = Run("sheet printer-zebj-c8850 --script views.txt --png shots");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* shot : {"page0", "page1", "page2", "page3", "dialog-600-1", "dialog-700-1", "dialog-901-1",
                           "dialog-1000-1", "dialog-1201-1", "dialog-1800-1"})
    EXPECT_EQ(Golden(std::string("shots/") + shot + ".png", std::string("pcl-") + shot), "same\n")
        << shot << " (drawn and difference pictures in ZE_GOLDEN_OUT or /tmp/ze-drvui-goldens)";
}

// drvui xps sheet --in: the sheet starts from the DEVMODE file it is given
// (merged as the core driver merges a stored one), not from the default:
// the quality chosen in one run is the one checked in the next.
TEST_F(DrvuiViews, XpsSheetStartsFromTheGivenDevmode) {
  std::ofstream(dir_ + "/choose.txt") << "page 1\npress 212\naccept\n";
  std::ofstream(dir_ + "/look.txt") << "page 1\naccept\n";
  ASSERT_EQ(Run("xps sheet printer-xc9600 --script choose.txt -o chosen.dm").status, 0);
  const auto checked = [](const RunResult& r, int id) {
    const size_t at = r.out.find("\n    id " + std::to_string(id) + " Button ");
    return at != std::string::npos && r.out.find(" checked", at) < r.out.find('\n', at + 1);
  };
  RunResult plain = Run("xps sheet printer-xc9600 --script look.txt --dump");
  RunResult given = Run("xps sheet printer-xc9600 --in chosen.dm --script look.txt --dump");
  ASSERT_EQ(given.status, 0) << given.out;
  EXPECT_FALSE(checked(plain, 212)) << plain.out;
  EXPECT_TRUE(checked(given, 212)) << given.out;
  EXPECT_EQ(Run("xps sheet printer-xc9600 --in missing.dm --script look.txt -o x.dm").status, 2);
  EXPECT_FALSE(Exists("x.dm"));
}

TEST_F(DrvuiViews, XpsPagesAndAdvancedDialogMatchTheirReviewedPictures) {
  std::ofstream(dir_ + "/views.txt") << "dialog 1201 press 2\npage 1\npress 262\naccept\n";
  RunResult r = Run("xps sheet printer-xc9600 --script views.txt --png shots");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* shot : {"page0", "page1", "page2", "dialog-1201-1"})
    EXPECT_EQ(Golden(std::string("shots/") + shot + ".png", std::string("xps-") + shot), "same\n") << shot;
}

// The printer sheets' device pages: installed options, the printer as they
// make it, the option list and the buttons to the other dialogs.
TEST_F(DrvuiViews, DevicePagesMatchTheirReviewedPictures) {
  std::ofstream(dir_ + "/views.txt") << "accept\n";
  const std::pair<const char*, const char*> sheets[] = {{"sheet printer-zebj-c8850", "pcl-device0"},
                                                        {"sheet printer-strata-gdi", "strata-device0"},
                                                        {"xps sheet printer-xc9600", "xps-device0"}};
  for (const auto& [sheet, golden] : sheets) {
    std::filesystem::remove_all(dir_ + "/shots");
    RunResult r = Run(std::string(sheet) + " --device --script views.txt --png shots");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Golden("shots/page0.png", golden), "same\n") << sheet;
  }
}

TEST_F(DrvuiViews, StrataPagesMatchTheirReviewedPictures) {
  std::ofstream(dir_ + "/views.txt") << "page 1\npage 2\naccept\n";
  RunResult r = Run("sheet printer-strata-gdi --script views.txt --png shots");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const char* shot : {"page0", "page1", "page2"})
    EXPECT_EQ(Golden(std::string("shots/") + shot + ".png", std::string("strata-") + shot), "same\n") << shot;
}

}  // namespace
}  // namespace ze::testing
