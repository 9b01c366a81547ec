/*
 * Checks the PJL text of pages and job ends against what a fake stream received. One test compares
 * a whole default A4 block, and the table tests then change single settings and look for the lines
 * these affect. They start from A4Page and go through Header, so a case states only how it differs
 * from that page. The last tests cover the job-end flag and the length limit of a joined line.
 */
#include "xpsripfilter/records/pjl_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xpsripfilter/records/tests/fake_write_stream.h"

namespace zepxps {
namespace {

using testing::FakeWriteStream;

// Renders one page block into a stream of its own, so calls share nothing except the flag the
// caller passes in.
std::string Header(const JobSettings& job, const PageSettings& page, bool color, bool* written,
                   const JobInfoWriter& info = {}) {
  FakeWriteStream stream;
  COutputBuffer out(&stream);
  WritePjlPageHeader(out, job, page, color, info, written);
  // The buffer does not flush when it is destroyed, so without this call the returned text would
  // be empty.
  out.Flush();
  return stream.bytes;
}

// The base page of the tests, with its size in micrometres: 210000 by 297000 is 210 by 297 mm.
PageSettings A4Page() {
  PageSettings p;
  p.paper_code = 9;
  p.paper_width = 210000;
  p.paper_height = 297000;
  // Source 7 maps to no feed tray and to media tray 0, so the base page has no feed lines.
  p.pjl_source = 7;
  p.x_resolution = p.y_resolution = 600;
  p.bits_per_pixel = 1;
  // These flags must include the job start, since the exact test expects a job header from this
  // page.
  p.flags = kPageFlagsFirstPage | kPageFlagNewBlock;
  return p;
}

TEST(PjlPageHeader, JobHeaderOfADefaultA4PageIsExact) {
  bool written = false;
  // The job-information line must come out after the RDYMSG line and before the first check line.
  const std::string text = Header(JobSettings{}, A4Page(), true, &written, [](COutputBuffer& out) {
    out.Append("@PJL SET JOBINFO=1\n");
  });
  EXPECT_TRUE(written);
  // The whole block is compared, so an added, missing or moved line fails here. The checks and the
  // tray switch are on because a default JobSettings has them on.
  EXPECT_EQ(text,
            "\x1B%-12345X@PJL\r\n"
            "@PJL JOB NAME = \"WindowsNT\"\n"
            "@PJL RDYMSG DISPLAY = \"\"\n"
            "@PJL SET JOBINFO=1\n"
            "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n"
            "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE\n"
            "@PJL SET ZEPAUTOTRAYSWITCH=ON\n"
            "@PJL SET QTY=1\n"
            "@PJL SET COPIES=1\n"
            "@PJL SET DUPLEX=OFF\n"
            "@PJL SET ZEPDRUMCLEANINGMODE=OFF\n"
            "@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6\n"
            "@PJL SET PAPER=A4\n"
            "@PJL SET RESOLUTION=600\n"
            "@PJL SET BITSPERPIXEL=1\n"
            "@PJL SET RENDERMODE=COLOR\n"
            "@PJL ENTER LANGUAGE=PCL\n");
}

TEST(PjlPageHeader, FlagsZeroWritesNothingAndResetKeepsTheHeaderFlag) {
  bool written = false;
  PageSettings page = A4Page();
  page.flags = 0;
  EXPECT_EQ(Header(JobSettings{}, page, true, &written), "");
  // Without the job-start flag the block opens with a reset, and the caller's flag keeps the value
  // it had.
  page.flags = kPageFlagNewBlock;
  const std::string text = Header(JobSettings{}, page, false, &written);
  EXPECT_FALSE(written);
  // With position 0, rfind can match only at the very start, so this tests the opening of the
  // text.
  EXPECT_EQ(text.rfind("\x1B%-12345X@PJL\r\n@PJL RESET\n@PJL SET ZEPPAPERSIZECHECK", 0), 0u);
  EXPECT_NE(text.find("RENDERMODE=GRAYSCALE\n"), std::string::npos);
}

// The lines between the margin line and PAPER= (feed, media, custom size)
// and the few that depend on one setting, case by case.
struct LineCase {
  const char* name;
  // A lambda without captures converts to this pointer; it receives fresh settings and changes
  // only what the case is about.
  void (*setup)(JobSettings&, PageSettings&);
  std::vector<std::string> lines;  // must appear, in this order, consecutively
};

// Splits at line feeds and drops them, so expected lines are given without one. A carriage return
// stays part of its line, and a final line feed adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed is still kept.
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// True when the whole run stands in the text without a gap, so a case that names the lines on both
// sides also proves that nothing was written between them.
bool ContainsRun(const std::vector<std::string>& all, const std::vector<std::string>& run) {
  // Adding on the left, instead of subtracting on the right, keeps the unsigned sizes from
  // wrapping when the run is longer than the text.
  for (size_t i = 0; i + run.size() <= all.size(); ++i) {
    size_t k = 0;
    while (k < run.size() && all[i + k] == run[k]) ++k;
    if (k == run.size()) return true;
  }
  return false;
}

TEST(PjlPageHeader, LinesFollowTheSettings) {
  // Some cases rest on arithmetic. Width 88900 gives 350, then 35 tenths, printed as 3.5; height
  // 12700 gives 50, then 5 tenths, printed as .5. For the unknown code, 150050 gives 1500, then
  // 150 mm. With option 0x102 the low nibble 2 adds trays 3 and 5, and bit 0x100 adds tray 4.
  const LineCase cases[] = {
      {"collated 3 copies", [](JobSettings& j, PageSettings&) { j.collate = 1, j.copies = 3; },
       {"@PJL SET QTY=3", "@PJL SET COPIES=1"}},
      {"uncollated 3 copies", [](JobSettings& j, PageSettings&) { j.copies = 3; },
       {"@PJL SET QTY=1", "@PJL SET COPIES=3"}},
      {"front tray, MPT check, custom paper",
       [](JobSettings& j, PageSettings& p) { p.pjl_source = 257, p.paper_code = 256; },
       {"@PJL SET ZEPPAPERSIZECHECK=ENABLE", "@PJL SET ZEPCUPAPERSIZECHECK=DISABLE"}},
      {"front tray, MPT check, A4", [](JobSettings&, PageSettings& p) { p.pjl_source = 4; },
       {"@PJL SET ZEPPAPERSIZECHECK=ENABLE", "@PJL SET ZEPCUPAPERSIZECHECK=ENABLE"}},
      {"front tray, MPT check off",
       [](JobSettings& j, PageSettings& p) { p.pjl_source = 257, j.media_check_mpt = 0; },
       {"@PJL SET ZEPCUPAPERSIZECHECK=DISABLE", "@PJL SET ZEPPAPERSIZECHECK=DISABLE"}},
      {"media check off", [](JobSettings& j, PageSettings&) { j.media_check = 0; },
       {"@PJL SET ZEPCUPAPERSIZECHECK=DISABLE", "@PJL SET ZEPPAPERSIZECHECK=DISABLE"}},
      {"auto tray switch off", [](JobSettings& j, PageSettings&) { j.auto_tray_switch = 0; },
       {"@PJL SET ZEPAUTOTRAYSWITCH=OFF"}},
      {"duplex", [](JobSettings& j, PageSettings&) { j.duplex = 2; }, {"@PJL SET DUPLEX=ON"}},
      {"booklet", [](JobSettings& j, PageSettings&) { j.layout_type = 1; }, {"@PJL SET DUPLEX=ON"}},
      {"poster", [](JobSettings& j, PageSettings&) { j.layout_type = 2; }, {"@PJL SET DUPLEX=OFF"}},
      {"drum cleaning", [](JobSettings& j, PageSettings&) { j.maintenance_cycle = 1; },
       {"@PJL SET ZEPDRUMCLEANINGMODE=ON"}},
      {"tray 1", [](JobSettings&, PageSettings& p) { p.pjl_source = 1; },
       {"@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6", "@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY",
        "@PJL SET ZEPPAPERFEED=TRAY1", "@PJL SET PAPER=A4"}},
      {"bin 2 is tray 2", [](JobSettings&, PageSettings& p) { p.pjl_source = 2; },
       {"@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY", "@PJL SET ZEPPAPERFEED=TRAY2"}},
      {"tray 5", [](JobSettings&, PageSettings& p) { p.pjl_source = 262; },
       {"@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY", "@PJL SET ZEPPAPERFEED=TRAY5"}},
      {"front tray manual feed",
       [](JobSettings& j, PageSettings& p) { p.pjl_source = 257, j.manual_feed_mpt = 1; },
       {"@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6", "@PJL SET MANUALFEED=ON",
        "@PJL SET ZEPTRAYSEQUENCE=PAPERFEEDTRAY", "@PJL SET ZEPPAPERFEED=FRONTTRAY", "@PJL SET PAPER=A4"}},
      {"automatic source writes no feed line", [](JobSettings&, PageSettings&) {},
       {"@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6", "@PJL SET PAPER=A4"}},
      {"weight, source 7, option 0", [](JobSettings&, PageSettings& p) { p.media_weight = "HEAVY\n"; },
       {"@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6", "@PJL SET ZEPMEDIAINTRAY1=HEAVY",
        "@PJL SET ZEPMEDIAINTRAY2=HEAVY", "@PJL SET PAPER=A4"}},
      {"weight, source 7, option 0x102",
       [](JobSettings& j, PageSettings& p) { p.media_weight = "HEAVY\n", j.source_option = 0x102; },
       {"@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6", "@PJL SET ZEPMEDIAINTRAY1=HEAVY",
        "@PJL SET ZEPMEDIAINTRAY2=HEAVY", "@PJL SET ZEPMEDIAINTRAY3=HEAVY", "@PJL SET ZEPMEDIAINTRAY4=HEAVY",
        "@PJL SET ZEPMEDIAINTRAY5=HEAVY", "@PJL SET PAPER=A4"}},
      {"weight, source 7, option 4",
       [](JobSettings& j, PageSettings& p) { p.media_weight = "LIGHT\n", j.source_option = 4; },
       {"@PJL SET ZEPMEDIAINTRAY1=LIGHT", "@PJL SET ZEPMEDIAINTRAY2=LIGHT", "@PJL SET ZEPMEDIAINTRAY3=LIGHT",
        "@PJL SET ZEPMEDIAINTRAY5=LIGHT", "@PJL SET ZEPMEDIAINTRAY6=LIGHT", "@PJL SET ZEPMEDIAINTRAY7=LIGHT",
        "@PJL SET PAPER=A4"}},
      {"weight and enhanced on tray 3 (259)",
       [](JobSettings&, PageSettings& p) {
         // Source 259 feeds from TRAY2 but counts as media tray 3, so both numberings show up in
         // one case.
         p.pjl_source = 259, p.media_weight = "HEAVY\n", p.enhanced_media = "LABELS\n";
       },
       {"@PJL SET ZEPPAPERFEED=TRAY2", "@PJL SET ZEPMEDIAINTRAY3=HEAVY",
        "@PJL SET ZEPENHANCEDMEDIATYPEINTRAY3=LABELS", "@PJL SET PAPER=A4"}},
      {"enhanced on the automatic source writes nothing",
       [](JobSettings&, PageSettings& p) { p.enhanced_media = "GLOSSY\n"; },
       {"@PJL SET LPARM:PCL ZEPPRINTMARGIN=INCH1D6", "@PJL SET PAPER=A4"}},
      {"user size 4x6 inch",
       [](JobSettings&, PageSettings& p) { p.paper_code = 276, p.paper_width = 101600, p.paper_height = 152400; },
       {"@PJL SET ZEPUNITOFMEASURE=INCH", "@PJL SET ZEPXDIMENSIONINCH=4.0", "@PJL SET ZEPYDIMENSIONINCH=6.0",
        "@PJL SET PAPER=CUSTOM"}},
      {"user size 3.5 inch",
       [](JobSettings&, PageSettings& p) { p.paper_code = 275, p.paper_width = 88900, p.paper_height = 12700; },
       {"@PJL SET ZEPXDIMENSIONINCH=3.5", "@PJL SET ZEPYDIMENSIONINCH=.5"}},
      {"unknown paper code is custom millimetres",
       [](JobSettings&, PageSettings& p) { p.paper_code = 999, p.paper_width = 100049, p.paper_height = 150050; },
       {"@PJL SET ZEPUNITOFMEASURE=MILLIMETER", "@PJL SET ZEPXDIMENSIONMILLIMETER=100",
        "@PJL SET ZEPYDIMENSIONMILLIMETER=150", "@PJL SET PAPER=CUSTOM"}},
      {"long edge feed", [](JobSettings& j, PageSettings&) { j.long_edge_feed_mpt = 1; },
       {"@PJL SET PAPER=A4LONGEDGE"}},
      {"letter", [](JobSettings&, PageSettings& p) { p.paper_code = 1; }, {"@PJL SET PAPER=LETTER"}},
      {"1200 x 600", [](JobSettings&, PageSettings& p) { p.x_resolution = 1200; },
       {"@PJL SET RESOLUTION=600"}},
      {"600 x 1200 two bits",
       [](JobSettings&, PageSettings& p) { p.y_resolution = 1200, p.bits_per_pixel = 2; },
       {"@PJL SET RESOLUTION=V1200", "@PJL SET BITSPERPIXEL=2", "@PJL SET RENDERMODE=COLOR",
        "@PJL ENTER LANGUAGE=PCL"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New settings for each case keep one case's changes out of the next.
    JobSettings job;
    PageSettings page = A4Page();
    c.setup(job, page);
    bool written = false;
    const auto lines = Lines(Header(job, page, true, &written));
    // The failure message prints all the lines, which shows what was written instead.
    EXPECT_TRUE(ContainsRun(lines, c.lines)) << ::testing::PrintToString(lines);
  }
}

// The filters print a paper no row lists as a custom size.
TEST(PjlPageHeader, PaperWordsAndSizes) {
  // The page keeps the A4 measurements while only the code changes, so the size lines show how the
  // code picks the unit. For 277 the 210000 by 297000 give 83 and 117 tenths, printed as 8.3 and
  // 11.7; for 256 they give 210 and 297 mm.
  const struct {
    WORD code;
    const char* present;
    // Whether any size lines may appear. The codes 12345 and 283 are in no row and so fall back to
    // the custom paper, which has them.
    bool sizeLines;
  } cases[] = {
      {9, "@PJL SET PAPER=A4\n", false},
      {259, "@PJL SET PAPER=ENVELOPE8\n", false},
      {277, "@PJL SET ZEPUNITOFMEASURE=INCH\n@PJL SET ZEPXDIMENSIONINCH=8.3\n@PJL SET ZEPYDIMENSIONINCH=11.7\n", true},
      {256, "@PJL SET ZEPXDIMENSIONMILLIMETER=210\n@PJL SET ZEPYDIMENSIONMILLIMETER=297\n@PJL SET PAPER=CUSTOM\n", true},
      {12345, "@PJL SET ZEPUNITOFMEASURE=MILLIMETER\n", true},
      {283, "@PJL SET PAPER=CUSTOM\n", true},
  };
  for (const auto& c : cases) {
    PageSettings page = A4Page();
    page.paper_code = c.code;
    bool written = false;
    const std::string text = Header(JobSettings{}, page, false, &written);
    // The fragments hold complete lines with their line feeds, so a longer word such as A4LONGEDGE
    // would not pass for A4.
    EXPECT_NE(text.find(c.present), std::string::npos) << c.code << "\n" << text;
    EXPECT_EQ(text.find("ZEPUNITOFMEASURE") != std::string::npos, c.sizeLines) << c.code;
  }
}

// Calls the job end before a header, after one, and once more, with the same flag throughout.
TEST(PjlJobEnd, WritesOnceAfterAHeader) {
  FakeWriteStream stream;
  COutputBuffer out(&stream);
  bool written = false;
  WritePjlJobEnd(out, &written);
  // With the flag false nothing may reach the buffer.
  EXPECT_EQ(out.Used(), 0u);
  written = true;
  WritePjlJobEnd(out, &written);
  // The call before has cleared the flag, so this one must add nothing to the single job end
  // expected below.
  WritePjlJobEnd(out, &written);
  out.Flush();
  EXPECT_FALSE(written);
  EXPECT_EQ(stream.bytes, "\x1B%-12345X@PJL\r\n@PJL EOJ NAME = \"End \"\n\x1B%-12345X");
}

TEST(PjlText, JoinIsBoundedByTheLine) {
  FakeWriteStream stream;
  COutputBuffer out(&stream);
  std::string longer(300, 'x');
  // The first part takes 1 of the 255 bytes, the second is cut from 300 to 254, and the third
  // finds no room left.
  WritePjlText(out, "a", longer.c_str(), "b");
  EXPECT_EQ(out.Used(), 255u);
}

}  // namespace
}  // namespace zepxps
