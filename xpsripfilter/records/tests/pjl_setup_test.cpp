// The page set-up writer that the filters and the Strata graphics driver
// share: the order of its lines and each road's differences.

#include "xpsripfilter/records/pjl_setup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zepxps {
namespace {

// Both test styles start from this setup, source 1 with the A4 row and every other field at its
// default. The exact test spells out the whole text those defaults give, and the case table then
// changes a few fields and looks only for the lines that should appear or vanish. A changed
// default therefore shows up in the exact test first.
PjlPageSetup A4FromTray1() {
  PjlPageSetup s;
  s.source = 1;
  s.paper = FindPjlPaper(9);
  return s;
}

TEST(PjlPageSetup, StrataAndPclBlocksAreExact) {
  PjlPageSetup s = A4FromTray1();
  s.effectiveBlockSize = 152340;
  EXPECT_EQ(PjlPageSetupLines(s),
            "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n@PJL SET ZEPPAPERSIZECHECK=DISABLE\n"
            "@PJL SET ZEPAUTOTRAYSWITCH=OFF\n@PJL SET QTY=1\n@PJL SET COPIES=1\n@PJL SET DUPLEX=OFF\n"
            "@PJL SET ZEPDRUMCLEANINGMODE=OFF\n@PJL SET RESOLUTION=600\n@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n"
            "@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY\n@PJL SET ZEPPAPERFEED=TRAY1\n@PJL SET PAPER=A4\n"
            "@PJL SET STRATAEFFECTIVEBLOCKSIZE=152340\n@PJL ENTER LANGUAGE=STRATA\n");
  // The same setup is reused, so effectiveBlockSize is still 152340 here, yet the PCL text has no
  // block size line. The resolution line also moves: Strata writes it before the margin line, PCL
  // after the paper line.
  s.language = PjlLanguage::kPcl;
  s.v1200 = s.twoBitsPerPixel = s.colour = true;
  EXPECT_EQ(PjlPageSetupLines(s),
            "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n@PJL SET ZEPPAPERSIZECHECK=DISABLE\n"
            "@PJL SET ZEPAUTOTRAYSWITCH=OFF\n@PJL SET QTY=1\n@PJL SET COPIES=1\n@PJL SET DUPLEX=OFF\n"
            "@PJL SET ZEPDRUMCLEANINGMODE=OFF\n@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n"
            "@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY\n@PJL SET ZEPPAPERFEED=TRAY1\n@PJL SET PAPER=A4\n"
            "@PJL SET RESOLUTION=V1200\n@PJL SET BITSPERPIXEL=2\n@PJL SET RENDERMODE=COLOR\n"
            "@PJL ENTER LANGUAGE=PCL\n");
}

TEST(PjlPageSetup, RoadDifferencesAreFields) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*set)(PjlPageSetup&);
    // Matched as one unbroken substring, so a value of several lines also pins their order and
    // that nothing comes between them.
    const char* present;  // "" for none
    const char* absent;   // "" for none
  };
  const Case cases[] = {
      {"no duplex field", [](PjlPageSetup& s) { s.writeDuplex = false; }, "", "DUPLEX"},
      {"lower bin from tray 2", [](PjlPageSetup& s) { s.source = 258, s.mediaWeight = "HEAVY\n"; }, "ZEPPAPERFEED=TRAY2\n@PJL SET ZEPMEDIAINTRAY4", ""},
      {"lower bin without feed",
       [](PjlPageSetup& s) { s.source = 2, s.lowerBinsFeedTray2 = false; }, "", "ZEPPAPERFEED"},
      {"front tray: manual feed before the feed lines, custom check off",
       [](PjlPageSetup& s) { s.source = 257, s.manualFeed = s.sizeCheck = true, s.paper = &PjlCustomPaper(); },
       "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n", ""},
      {"manual feed line", [](PjlPageSetup& s) { s.source = 4, s.manualFeed = true; },
       "@PJL SET MANUALFEED=ON\n@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY\n@PJL SET ZEPPAPERFEED=FRONTTRAY\n", ""},
      {"inches below one, filters",
       [](PjlPageSetup& s) { s.paper = FindPjlPaper(275), s.customInches = true, s.customX = 5, s.customY = 50; },
       "@PJL SET ZEPUNITOFMEASURE=INCH\n@PJL SET ZEPXDIMENSIONINCH=.5\n@PJL SET ZEPYDIMENSIONINCH=5.0\n", ""},
      {"inches below one, driver",
       [](PjlPageSetup& s) {
         // Custom sizes in inches count tenths: 5 is written as 0.5 with inchLeadingZero and as .5
         // without it, and 50 gives 5.0 in the row above.
         s.paper = FindPjlPaper(275), s.customInches = s.inchLeadingZero = true, s.customX = 5, s.customY = 50;
       },
       "@PJL SET ZEPXDIMENSIONINCH=0.5\n", ""},
      {"millimetres", [](PjlPageSetup& s) { s.paper = &PjlCustomPaper(), s.customX = 100, s.customY = -1; },
       "@PJL SET ZEPUNITOFMEASURE=MILLIMETER\n@PJL SET ZEPXDIMENSIONMILLIMETER=100\n"
       "@PJL SET ZEPYDIMENSIONMILLIMETER=-1\n@PJL SET PAPER=CUSTOM\n", ""},
      {"listed paper has no size lines", [](PjlPageSetup& s) { s.customX = 100; }, "", "ZEPUNITOFMEASURE"},
      {"weight over the installed trays",
       [](PjlPageSetup& s) { s.source = 7, s.mediaWeight = "HEAVY\n", s.installedTrays = 0x102; },
       "=HEAVY\n@PJL SET ZEPMEDIAINTRAY2=HEAVY\n@PJL SET ZEPMEDIAINTRAY3=HEAVY\n@PJL SET ZEPMEDIAINTRAY4=HEAVY\n"
       "@PJL SET ZEPMEDIAINTRAY5=HEAVY\n@PJL SET PAPER",
       "ZEPMEDIAINTRAY6"},
      {"enhanced media needs a tray", [](PjlPageSetup& s) { s.source = 7, s.enhancedMedia = "GLOSSY\n"; }, "",
       "ENHANCED"},
      {"enhanced media", [](PjlPageSetup& s) { s.source = 259, s.enhancedMedia = "GLOSSY\n"; },
       "@PJL SET ZEPENHANCEDMEDIATYPEINTRAY3=GLOSSY\n", ""},
      {"long edge, fast mono", [](PjlPageSetup& s) { s.longEdge = s.fastMono = true; },
       "@PJL SET PAPER=A4LONGEDGE\n@PJL SET ZEPMONOPRINTSPEED=FASTMONO\n@PJL SET STRATAEFFECTIVEBLOCKSIZE=0\n", ""},
  };
  for (const Case& c : cases) {
    // A fresh setup for each row, so fields set by one case can't leak into the next.
    PjlPageSetup s = A4FromTray1();
    c.set(s);
    const std::string text = PjlPageSetupLines(s);
    if (*c.present) { EXPECT_NE(text.find(c.present), std::string::npos) << c.name << "\n" << text; }
    // The guard is needed because find("") answers 0 rather than npos, which would fail every row
    // that has nothing to rule out.
    if (*c.absent) { EXPECT_EQ(text.find(c.absent), std::string::npos) << c.name << "\n" << text; }
  }
}

TEST(PjlPaperTable, RowsAreConsistent) {
  std::set<WORD> codes;
  for (WORD code = 0; code < 1024; ++code) {
    const PjlPaper* row = FindPjlPaper(code);
    if (!row) continue;
    // Fails when two lookup codes lead to rows with the same code, so the set's size below counts
    // distinct rows.
    EXPECT_TRUE(codes.insert(row->code).second);
    const std::string word = row->word, longEdge = row->longEdgeWord;
    // Each word carries its own line end, as in "A4LONGEDGE\n". An empty word would make back()
    // undefined, so both words of a row need at least the newline.
    EXPECT_EQ(word.back(), '\n') << code;
    EXPECT_EQ(longEdge.back(), '\n') << code;
    // This holds one way only: the row with code 256 is custom without being a user form.
    if (row->userForm) { EXPECT_TRUE(row->custom) << code; }
  }
  // Adding or removing a row with a code below 1024 means changing this count too.
  EXPECT_EQ(codes.size(), 42u);
  EXPECT_STREQ(PjlA4Paper().longEdgeWord, "A4LONGEDGE\n");
  EXPECT_EQ(PjlCustomPaper().code, 256);
  EXPECT_TRUE(PjlCustomPaper().custom);
  EXPECT_FALSE(PjlCustomPaper().userForm);
  EXPECT_EQ(FindPjlPaper(283), nullptr);
  EXPECT_STREQ(FindPjlPaper(280)->word, "ROC16K\n");
  EXPECT_STREQ(FindPjlPaper(264)->word, "ENVELOPECUSTOM\n");
  // Being custom belongs to the row and doesn't follow from the code's range: 264 is custom, 272
  // is not.
  EXPECT_TRUE(FindPjlPaper(264)->custom);
  EXPECT_FALSE(FindPjlPaper(272)->custom);
}

TEST(PjlPageSetup, MediaTrays) {
  // Tray numbers don't follow the order of the source codes: 259 is tray 3 but 258 is tray 4, and
  // 4 and 257 share tray 1. Source 1 gives media tray 2 although its feed line says TRAY1. Zero
  // means no single tray, which is why source 7 gets no enhanced media line in the table above.
  const std::pair<WORD, int> cases[] = {{4, 1}, {257, 1}, {1, 2}, {259, 3}, {258, 4}, {260, 5},
                                        {261, 6}, {262, 7}, {7, 0},  {2, 0},   {0, 0}};
  for (const auto& [source, tray] : cases) EXPECT_EQ(PjlMediaTrayOfSource(source), tray) << source;
}

}  // namespace
}  // namespace zepxps
