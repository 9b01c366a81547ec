/*
 * Checks the PJL text that precedes the Strata data of a page. A small fixture holds the settings,
 * runs the header writer into a fake stream and returns the text. One test compares a complete
 * header, a table of variants looks for lines that must or must not appear, and the last test
 * checks the block size arithmetic by itself.
 */
#include "xpsripfilter/strata/strata_pjl.h"

#include <gtest/gtest.h>

#include <string>

#include "xpsripfilter/records/tests/fake_write_stream.h"

namespace zepxps {
namespace {

// The defaults describe the first page of an A4 job from source 1 at one bit per pixel. Each test
// changes just what it is about.
struct Header {
  JobSettings job;
  PageSettings page;
  bool written = false;
  Header() {
    page.flags = kPageFlagsFirstPage;
    page.paper_code = 9;
    page.paper_width = 210000;
    page.paper_height = 297000;
    page.pjl_source = 1;
    page.bits_per_pixel = 1;
  }
  // Each call uses a new stream, but written belongs to the object and carries over to a second
  // call.
  std::string Text() {
    testing::FakeWriteStream stream;
    COutputBuffer out(&stream);
    // The callback adds a marker line, which lets the tests see where the job information goes and
    // that a reset leaves it out.
    WriteStrataFilterJobHeader(out, job, page, [](COutputBuffer& o) { o.Append("@PJL JOBINFO\n"); }, &written);
    out.Flush();
    return stream.bytes;
  }
};

TEST(StrataJobHeaderTest, FirstPageOfAJob) {
  Header h;
  // Collated copies go out as QTY=3 with COPIES=1. Without collation the two values swap, as a
  // case in the next test shows.
  h.job.copies = 3;
  h.job.collate = 1;
  // The value brings its own line feed, and the expected text has just one after HEAVY.
  h.page.media_weight = "HEAVY\n";
  // The full text is compared, so the order of the lines is checked along with their content.
  EXPECT_EQ(h.Text(),
            "\x1B%-12345X@PJL\r\n"
            "@PJL JOB NAME = \"WindowsNT\"\n"
            "@PJL RDYMSG DISPLAY = \"\"\n"
            "@PJL JOBINFO\n"
            "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n"
            "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE\n"
            "@PJL SET ZEPAUTOTRAYSWITCH=ON\n"
            "@PJL SET QTY=3\n"
            "@PJL SET COPIES=1\n"
            "@PJL SET DUPLEX=OFF\n"
            "@PJL SET ZEPDRUMCLEANINGMODE=OFF\n"
            "@PJL SET RESOLUTION=600\n"
            "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n"
            "@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY\n"
            "@PJL SET ZEPPAPERFEED=TRAY1\n"
            "@PJL SET ZEPMEDIAINTRAY2=HEAVY\n"
            "@PJL SET PAPER=A4\n"
            "@PJL SET STRATAEFFECTIVEBLOCKSIZE=152340\n"
            "@PJL ENTER LANGUAGE=STRATA\n");
  EXPECT_TRUE(h.written);
}

TEST(StrataJobHeaderTest, Variants) {
  const struct {
    const char* name;
    void (*change)(Header&);
    // Entries that hold several lines also fix their order and that nothing comes between them.
    // Paper sizes are given in thousandths of a millimetre: 100000 is written as 100 millimetres,
    // 215900 as 8.5 inches and 12700 as .5, without a leading zero.
    std::vector<std::string> present;
    // Fragments that must not occur anywhere in the text, so a short one such as "@PJL" rules out
    // the whole header.
    std::vector<std::string> absent;
  } cases[] = {
      {"unchanged settings write nothing", [](Header& h) { h.page.flags = 0; }, {}, {"@PJL"}},
      {"changed page resets",
       [](Header& h) { h.page.flags = kPageFlagNewBlock; },
       {"\x1B%-12345X@PJL\r\n@PJL RESET\n@PJL SET ZEPPAPERSIZECHECK"},
       {"JOB NAME", "JOBINFO"}},
      {"two bits: block size 304660", [](Header& h) { h.page.bits_per_pixel = 2; },
       {"@PJL SET STRATAEFFECTIVEBLOCKSIZE=304660\n", "@PJL SET RESOLUTION=600\n"}, {"BITSPERPIXEL", "RENDERMODE"}},
      {"1200 dpi still sends 600", [](Header& h) { h.page.y_resolution = h.page.x_resolution = 1200; },
       {"@PJL SET RESOLUTION=600\n"}, {"V1200"}},
      {"custom 100 x 150 mm",
       [](Header& h) { h.page.paper_code = 256, h.page.paper_width = 100000, h.page.paper_height = 150000; },
       {"@PJL SET ZEPUNITOFMEASURE=MILLIMETER\n@PJL SET ZEPXDIMENSIONMILLIMETER=100\n"
        "@PJL SET ZEPYDIMENSIONMILLIMETER=150\n@PJL SET PAPER=CUSTOM\n"},
       {"INCH\n"}},
      {"user size in inches",
       [](Header& h) { h.page.paper_code = 276, h.page.paper_width = 215900, h.page.paper_height = 12700; },
       {"@PJL SET ZEPUNITOFMEASURE=INCH\n@PJL SET ZEPXDIMENSIONINCH=8.5\n@PJL SET ZEPYDIMENSIONINCH=.5\n"}, {}},
      {"uncollated copies", [](Header& h) { h.job.copies = 3; }, {"@PJL SET QTY=1\n@PJL SET COPIES=3\n"}, {}},
      {"front tray, custom paper, manual feed",
       [](Header& h) {
         // The source number decides both the feed name and the media tray, and the two numberings
         // differ: 1 gives TRAY1 with media tray 2, 257 gives FRONTTRAY with media tray 1, and 258
         // gives TRAY2 with media tray 4.
         h.page.pjl_source = 257, h.page.paper_code = 256, h.job.manual_feed_mpt = 1;
         h.page.media_weight = "LIGHT\n";
       },
       {"@PJL SET ZEPPAPERSIZECHECK=ENABLE\n@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n",
        "@PJL SET MANUALFEED=ON\n@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY\n@PJL SET ZEPPAPERFEED=FRONTTRAY\n",
        "@PJL SET ZEPMEDIAINTRAY1=LIGHT\n"},
       {}},
      {"checks off, duplex, drum cleaning, no tray switch",
       [](Header& h) { h.job.media_check = 0, h.job.duplex = 1, h.job.maintenance_cycle = 1, h.job.auto_tray_switch = 0; },
       {"@PJL SET ZEPCUPAPERSIZECHECK=DISABLE\n@PJL SET ZEPPAPERSIZECHECK=DISABLE\n",
        "ZEPAUTOTRAYSWITCH=OFF\n", "DUPLEX=ON\n", "ZEPDRUMCLEANINGMODE=ON\n"},
       {}},
      {"bin 258: TRAY2, media tray 4", [](Header& h) { h.page.pjl_source = 258, h.page.media_weight = "HEAVY\n"; },
       {"ZEPPAPERFEED=TRAY2\n", "ZEPMEDIAINTRAY4=HEAVY\n"}, {}},
      {"automatic bin: the installed trays",
       [](Header& h) { h.page.pjl_source = 7, h.job.source_option = 0x102, h.page.media_weight = "HEAVY\n"; },
       {"ZEPMEDIAINTRAY1=HEAVY\n@PJL SET ZEPMEDIAINTRAY2=HEAVY\n@PJL SET ZEPMEDIAINTRAY3=HEAVY\n"
        "@PJL SET ZEPMEDIAINTRAY4=HEAVY\n@PJL SET ZEPMEDIAINTRAY5=HEAVY\n@PJL SET PAPER"},
       {"ZEPPAPERFEED", "INTRAY6"}},
      {"glossy media names its tray", [](Header& h) { h.page.media_type = 11, h.page.enhanced_media = "GLOSSY\n"; },
       {"@PJL SET ZEPENHANCEDMEDIATYPEINTRAY2=GLOSSY\n"}, {}},
      {"other enhanced media write no line", [](Header& h) { h.page.media_type = 9, h.page.enhanced_media = "LABELS\n"; },
       {}, {"ENHANCED"}},
      {"long-edge feed", [](Header& h) { h.job.long_edge_feed_mpt = 1; }, {"PAPER=A4LONGEDGE\n"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so neither the changes nor the written flag leak into the next
    // one.
    Header h;
    c.change(h);
    const std::string text = h.Text();
    for (const std::string& s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s << "\nin\n" << text;
    for (const std::string& s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s << "\nin\n" << text;
  }
}

TEST(StrataJobHeaderTest, EffectiveBlockSize) {
  // 210000 * 6 / 254 gives 4960 dots at 600 dpi. Less 193 that is 4767, which shifted right by 3
  // is 595 whole bytes, and 595 * 256 + 20 = 152340.
  EXPECT_EQ(StrataEffectiveBlockSize(210000, 1), 152340u);
  // The second bit doubles the 595 whole bytes, not the dots: 1190 * 256 + 20 = 304660. Doubling
  // 4767 before the shift would give 1191 bytes and a different size.
  EXPECT_EQ(StrataEffectiveBlockSize(210000, 2), 304660u);
  // Letter width comes to exactly 5100 dots, then 613 bytes, so the expected value is 156948.
  EXPECT_EQ(StrataEffectiveBlockSize(215900, 1), (((215900u * 6 / 254) - 193) >> 3) * 256 + 20);
}

}  // namespace
}  // namespace zepxps
