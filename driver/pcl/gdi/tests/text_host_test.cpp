// The sample text script through gdijob, as a user prints it: the user
// interface's default DEVMODE (then with printer-font substitution and with
// outline soft fonts), the module from the printer's driver folder; the job
// read back by the strict reader and its HP-GL/2 plotted by hp2xx, an
// independent reader of the language.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "driver/core/tests/printer_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"

namespace ze::testing {
namespace {

class TextHostTest : public PrinterTest {
 protected:
  // The job of the text script under a DEVMODE with `patch` applied.
  ParsedJob Print(const std::vector<std::pair<size_t, int>>& patch, const std::string& name) {
    const char* bin = std::getenv("ZE_BUILD_BIN");
    EXPECT_NE(bin, nullptr);
    if (!bin) return {};
    const std::string printer = SourceDir() + "/samples/printer-zebj-c8850", dm = root_ + "/" + name + ".dm",
                      out = root_ + "/" + name + ".pcl";
    const std::string defaults = std::string(bin) + "/drvui defaults " + printer + " -o " + dm + " > /dev/null";
    EXPECT_EQ(std::system(defaults.c_str()), 0);
    {
      std::fstream f(dm, std::ios::in | std::ios::out | std::ios::binary);
      for (auto [at, value] : patch) {
        f.seekp(static_cast<std::streamoff>(at));
        const char v[2] = {static_cast<char>(value), static_cast<char>(value >> 8)};
        f.write(v, 2);
      }
    }
    const std::string run = std::string(bin) + "/gdijob --printer " + printer + " --devmode " + dm + " " + SourceDir() +
                            "/tools/gdijob/tests/vector_text.txt -o " + out + " > " + root_ + "/" + name + ".log 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0) << run << "\n" << Slurp(root_ + "/" + name + ".log");
    return ReadJob(Slurp(out));
  }
  static size_t Count(const ParsedJob& job, JobItem::Kind kind, const std::string& prefix) {
    size_t n = 0;
    for (const JobItem& i : job.items) n += i.kind == kind && i.text.rfind(prefix, 0) == 0;
    return n;
  }
  static size_t Headers(const ParsedJob& job, int format) {
    size_t n = 0;
    for (const JobItem& i : job.items)
      n += i.kind == JobItem::kEscape && i.text.rfind(")s", 0) == 0 && i.text.back() == 'W' && i.data.size() > 2 &&
           static_cast<unsigned char>(i.data[2]) == format;
    return n;
  }
  void Plot(const ParsedJob& job, const std::string& name) {
    if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
    std::string hpgl;
    for (const JobItem& i : job.items)
      if (i.kind == JobItem::kHpgl) hpgl += i.text + (i.text.rfind("LB", 0) == 0 ? "" : ";");
    const std::string base = root_ + "/" + name;
    std::ofstream(base + ".hpgl", std::ios::binary) << hpgl;
    const std::string plot = "hp2xx -m png -f " + base + ".png " + base + ".hpgl < /dev/null > " + base + ".plot 2>&1";
    ASSERT_EQ(std::system(plot.c_str()), 0) << plot;
    const std::string log = Slurp(base + ".plot");
    EXPECT_NE(log.find("Unexpected event(s):  0"), std::string::npos) << log;
  }
};

TEST_F(TextHostTest, SampleTextPrintsOnEveryRoad) {
  // Bitmap soft fonts and printer fonts; no substitution.
  ParsedJob job = Print({{812, 0}}, "plain");
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_GE(Count(job, JobItem::kHpgl, "SD1,629,2,0,3,"), 1u);  // Courier
  EXPECT_GE(Count(job, JobItem::kHpgl, "DI0,1"), 1u);          // the turned printer font
  EXPECT_GE(Headers(job, 20), 4u);                             // a bitmap soft font per face and size
  EXPECT_GE(Count(job, JobItem::kHpgl, "RR"), 3u);             // underline, strike-out, the white box
  Plot(job, "plain");

  // The default DEVMODE substitutes: DejaVu Sans printed with Helvetica
  // (and its bold with Helvetica Bold), character by character at the
  // cursor; its macron left to a soft font.
  job = Print({}, "substituted");
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_GE(Count(job, JobItem::kHpgl, "SD1,629,2,1,4,12,5,0,6,0,7,24580"), 1u);
  EXPECT_GE(Count(job, JobItem::kHpgl, "SD1,629,2,1,4,12,5,0,6,3,7,24580"), 1u);
  EXPECT_GE(Count(job, JobItem::kText, ""), 40u);

  // Outline soft fonts (the sample printer turns characters, so the turned
  // face is one too); the glyph-index text goes as a bitmap font; the
  // collection's face, whose tables are too large for a single-byte font,
  // and the spaces (no outline) as glyph bitmaps.
  job = Print({{98, 4}, {812, 0}}, "outline");
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(Headers(job, 15), 5u);
  EXPECT_EQ(Headers(job, 20), 1u);
  EXPECT_GE(Count(job, JobItem::kHpgl, "DI0."), 1u);  // the turn as a fraction
  EXPECT_FALSE(job.rasters.empty());
  Plot(job, "outline");
}

}  // namespace
}  // namespace ze::testing
