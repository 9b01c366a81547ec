// Vector jobs through the module's entries, as the engine runs them, read
// back by the test reader: whole documents, simplex pages, long paper,
// resets inside a document, cancels and lost writes; and the page set-up
// writers on their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "driver/core/devmode_builder.h"
#include "driver/core/lookups.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/pdev.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "driver/pcl/gdi/tests/module_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"
#include "driver/pcl/gdi/vector_road.h"
#include "driver/pcl/gdi/vector_setup.h"

namespace ze::testing {
namespace {

using Lines = std::vector<std::string>;

size_t Controls(const ParsedJob& job, char c) {
  return static_cast<size_t>(std::count_if(job.items.begin(), job.items.end(), [&](const JobItem& i) {
    return i.kind == JobItem::kControl && i.text == std::string(1, c);
  }));
}

class VectorJobTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    ASSERT_TRUE(BuildDefaultDevmodeForPrinter(&dm_, kPrinterName, printer_));
    dm_.pub.dmDuplex.set(2);
  }
  void TearDown() override {
    ze::gdi::SetAbortAt(0);
    ze::spooler::SetWriteFaults({});
    Close();
    if (job_) EndDocPrinter(printer_);
    ModuleTest::TearDown();
  }
  // A vector instance on the DEVMODE as it stands, with its device surface.
  void Open() {
    GDIINFO gdi{};
    DEVINFO dev{};
    pdev_ = EnablePdev(&dm_.pub, &gdi, &dev);
    ASSERT_NE(pdev_, nullptr);
    p_ = reinterpret_cast<PclPdev*>(pdev_);
    ASSERT_FALSE(p_->raster);
    surface_ = Entry<PFN_EnableSurface>(INDEX_DrvEnableSurface)(pdev_);
    ASSERT_NE(surface_, nullptr);
    so_ = EngLockSurface(surface_);
    so_->dhpdev = pdev_;
    if (!job_) {
      DOC_INFO_1W doc{const_cast<LPWSTR>(u"vector"), nullptr, nullptr};
      job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
    }
  }
  void Close() {
    if (so_) EngUnlockSurface(so_);
    so_ = nullptr;
    if (surface_) Entry<PFN_DisableSurface>(INDEX_DrvDisableSurface)(pdev_);
    surface_ = nullptr;
    if (pdev_) Entry<PFN_DisablePdev>(INDEX_DrvDisablePDEV)(pdev_);
    pdev_ = nullptr;
  }
  BOOL StartDoc(const char16_t* name = u"doc") {
    return Entry<PFN_StartDoc>(INDEX_DrvStartDoc)(so_, const_cast<LPWSTR>(name), 5);
  }
  BOOL Page() {
    return Entry<PFN_Page>(INDEX_DrvStartPage)(so_) && Entry<PFN_Page>(INDEX_DrvSendPage)(so_);
  }
  BOOL EndDoc() { return Entry<PFN_EndDoc>(INDEX_DrvEndDoc)(so_, 0); }
  DWORD ManualDuplexPagesOf() const { return DmWord(p_, 412) ? DmDword(p_, 408) : 0; }
  ParsedJob Job() {
    EndDocPrinter(printer_);
    const ParsedJob job = ReadJob(Slurp(ze::spooler::SpoolFilePath(job_)));
    job_ = 0;
    return job;
  }

  DriverDevmode dm_{};
  DHPDEV pdev_ = nullptr;
  PclPdev* p_ = nullptr;
  HSURF surface_ = nullptr;
  SURFOBJ* so_ = nullptr;
  DWORD job_ = 0;
};

TEST_F(VectorJobTest, ThreePagesReadBackClean) {
  Open();
  ASSERT_TRUE(StartDoc());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Page()) << i;
  ASSERT_TRUE(EndDoc());
  const ParsedJob job = Job();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(job.PjlBlock(0).back(), "@PJL ENTER LANGUAGE=PCL");
  const Lines end = job.PjlBlock(1);
  ASSERT_FALSE(end.empty());
  EXPECT_EQ(end.front(), "@PJL RDYMSG DISPLAY = \"\"");
  EXPECT_TRUE(std::find(end.begin(), end.end(), "@PJL COMMENT PREPRINTINFO : PRINTPAGES=3") != end.end());
  EXPECT_EQ(end.back(), "@PJL EOJ NAME = \"End \"");
  EXPECT_EQ(Controls(job, '\f'), 3u);  // a sheet each
  // The job start once: reset, palettes 0..6, resolution; then the first
  // page's orientation, size and frame; later pages keep them.
  EXPECT_EQ(job.Count("E"), 2u);  // the job start and the job end
  EXPECT_EQ(job.Count("&p6C"), 7u);
  EXPECT_EQ(job.Count("&u600D"), 1u);
  EXPECT_EQ(job.Count("&l0O"), 1u);
  EXPECT_EQ(job.Count("&l6D"), 1u);
  // Duplex: the first page's side, then 0.
  EXPECT_EQ(job.Count("&a1G"), 1u);
  EXPECT_EQ(job.Count("&a0G"), 2u);
  EXPECT_EQ(p_->status & (kStatusDocStarted | kStatusHeaderWritten), 0u);
}

TEST_F(VectorJobTest, SimplexPagesWriteTheirOrientationEachTime) {
  dm_.pub.dmDuplex.set(1);
  Open();
  ASSERT_TRUE(StartDoc());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Page());
  ASSERT_TRUE(EndDoc());
  const ParsedJob job = Job();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(job.Count("&l0O"), 3u);
  EXPECT_EQ(job.Count("&l6D"), 3u);
  EXPECT_EQ(job.Count("&a1G") + job.Count("&a0G"), 0u);  // no page side
}

// Manual duplex of four pages from tray 1: the header announces it; the
// third page (the first of the back half) asks the user to turn the stack
// and restarts the PCL state; the other pages restart it alone.
TEST_F(VectorJobTest, ManualDuplexTurnsTheStackOnce) {
  BYTE* b = reinterpret_cast<BYTE*>(&dm_);
  b[412] = 1, b[413] = 0;
  b[408] = 4, b[409] = b[410] = b[411] = 0;
  dm_.pub.dmDefaultSource.set(1);
  Open();
  ASSERT_EQ(ManualDuplexPagesOf(), 4u);
  ASSERT_TRUE(StartDoc());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Page()) << i;
  ASSERT_TRUE(EndDoc());
  const ParsedJob job = Job();
  ASSERT_TRUE(job.ok()) << job.error;
  const Lines header = job.PjlBlock(0);
  EXPECT_TRUE(std::find(header.begin(), header.end(), "@PJL SET ZEPMANUALDUPLEX=ON") != header.end());
  EXPECT_EQ(job.PjlBlock(1), (Lines{"@PJL SET ZEPNOTIFYPAPERSIDE=ON", "@PJL ENTER LANGUAGE=PCL"}));
  EXPECT_EQ(job.PjlBlock(2).back(), "@PJL EOJ NAME = \"End \"");
  // Each page restarts the PCL state: the job start's and four more.
  EXPECT_EQ(job.Count("*r0F"), 5u);
  EXPECT_EQ(Controls(job, '\f'), 4u);
}

TEST_F(VectorJobTest, TwoDocumentsAndAResetInside) {
  dm_.pub.dmOrientation.set(2);
  Open();
  ASSERT_TRUE(StartDoc());
  ASSERT_TRUE(Page());
  ASSERT_TRUE(EndDoc());
  ASSERT_TRUE(StartDoc());
  ASSERT_TRUE(Page());
  // The application changes nothing but starts a new DC: the document goes
  // on in the new instance.
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV next = EnablePdev(&dm_.pub, &gdi, &dev);
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(Entry<PFN_ResetPdev>(INDEX_DrvResetPDEV)(pdev_, next));
  Close();
  pdev_ = next;
  p_ = reinterpret_cast<PclPdev*>(next);
  surface_ = Entry<PFN_EnableSurface>(INDEX_DrvEnableSurface)(pdev_);
  so_ = EngLockSurface(surface_);
  so_->dhpdev = pdev_;
  ASSERT_TRUE(StartDoc());
  ASSERT_TRUE(Page());
  ASSERT_TRUE(EndDoc());
  const ParsedJob job = Job();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(Controls(job, '\f'), 3u);
  size_t eoj = 0;
  for (size_t b = 0; !job.PjlBlock(b).empty(); ++b)
    for (const std::string& l : job.PjlBlock(b)) eoj += l == "@PJL EOJ NAME = \"End \"";
  EXPECT_EQ(eoj, 2u);  // one job end per document
  // One header per document, none for the reset; each document's first
  // page writes its orientation after the header's printer reset, and the
  // new instance knows the one written.
  size_t headers = 0, orientations = 0;
  for (size_t b = 0; !job.PjlBlock(b).empty(); ++b) headers += job.PjlBlock(b)[0].rfind("@PJL JOB NAME", 0) == 0;
  for (const std::string& e : job.Escapes())
    orientations += e.size() == 4 && e.rfind("&l", 0) == 0 && e.back() == 'O';
  EXPECT_EQ(headers, 2u);
  EXPECT_EQ(orientations, 2u);
}

// A reset to another print quality inside the document: the new instance
// writes the resolution block before its first page, and no second header.
TEST_F(VectorJobTest, ResetToAnotherResolutionWritesItsBlock) {
  Open();
  ASSERT_TRUE(StartDoc());
  ASSERT_TRUE(Page());
  DriverDevmode other = dm_;
  other.pub.dmPrintQuality.set(static_cast<SHORT>(dm_.pub.dmPrintQuality.get() == 1200 ? 600 : 1200));
  other.pub.dmYResolution.set(other.pub.dmPrintQuality.get());
  GDIINFO gdi{};
  DEVINFO dev{};
  DHPDEV next = EnablePdev(&other.pub, &gdi, &dev);
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(Entry<PFN_ResetPdev>(INDEX_DrvResetPDEV)(pdev_, next));
  Close();
  pdev_ = next;
  p_ = reinterpret_cast<PclPdev*>(next);
  ASSERT_TRUE(p_->status & kStatusResolutionChanged);
  surface_ = Entry<PFN_EnableSurface>(INDEX_DrvEnableSurface)(pdev_);
  so_ = EngLockSurface(surface_);
  so_->dhpdev = pdev_;
  ASSERT_TRUE(StartDoc());
  ASSERT_TRUE(Page());
  ASSERT_TRUE(EndDoc());
  const ParsedJob job = Job();
  ASSERT_TRUE(job.ok()) << job.error;
  const Lines change = job.PjlBlock(1);
  ASSERT_FALSE(change.empty());
  EXPECT_EQ(change[0].rfind("@PJL SET ZEPRESOLUTION=", 0), 0u) << change[0];
  EXPECT_EQ(change.back(), "@PJL ENTER LANGUAGE=PCL");
  EXPECT_EQ(job.PjlBlock(2).back(), "@PJL EOJ NAME = \"End \"");
  EXPECT_EQ(Controls(job, '\f'), 2u);
  // The block's printer reset lost the orientation and page size: the page
  // after it writes them again.
  EXPECT_EQ(job.Count("&l0O"), 2u);
  EXPECT_EQ(job.Count("&l6D"), 2u);
}

TEST_F(VectorJobTest, CancelAtThePageEnd) {
  Open();
  ASSERT_TRUE(StartDoc());
  ASSERT_TRUE(Page());
  ze::gdi::SetAbortAt(1);  // the next abort check: the second page's end
  EXPECT_FALSE(Page());
  EXPECT_TRUE(EndDoc());
  const ParsedJob job = Job();
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(Controls(job, '\f'), 1u);
  // ESC E of the cancel, then the job end's own and its PJL.
  EXPECT_EQ(job.Count("E"), 3u);
  EXPECT_EQ(job.PjlBlock(1).back(), "@PJL EOJ NAME = \"End \"");
}

TEST_F(VectorJobTest, LostWriteFailsThePageAndEveryLaterOne) {
  Open();
  ze::spooler::SetWriteFaults({1, true, 0});
  ASSERT_TRUE(StartDoc());
  EXPECT_FALSE(Page());
  EXPECT_FALSE(Entry<PFN_Page>(INDEX_DrvStartPage)(so_));
  EXPECT_FALSE(EndDoc());
}

TEST_F(VectorJobTest, LongPaperPutsTwentyPagesOfFortyMillimetresOnASheet) {
  dm_.pub.dmPaperSize.set(278);
  dm_.pub.dmPaperWidth.set(2100);
  dm_.pub.dmPaperLength.set(400);
  dm_.pub.dmOrientation.set(1);
  reinterpret_cast<BYTE*>(&dm_)[3992] = reinterpret_cast<BYTE*>(&dm_)[3993] = 0;
  Open();
  ASSERT_TRUE(IsLongPaper(&p_->caps, 278));
  ASSERT_TRUE(StartDoc());
  for (int i = 0; i < 21; ++i) ASSERT_TRUE(Page()) << i;
  ASSERT_TRUE(EndDoc());
  const ParsedJob job = Job();
  ASSERT_TRUE(job.ok()) << job.error;
  // The twentieth page ends the first sheet; the last sheet holds one page
  // and ends with the document.
  EXPECT_EQ(Controls(job, '\f'), 2u);
}

// Every page's HP-GL/2 through hp2xx, an independent reader of the
// language, which plots it as a PNG with no unexpected instruction.
void PlotPages(const ParsedJob& job, size_t expected) {
  if (std::system("command -v hp2xx > /dev/null 2>&1") != 0) GTEST_SKIP() << "hp2xx is not installed";
  std::vector<std::string> pages(1);
  for (const JobItem& i : job.items) {
    if (i.kind == JobItem::kHpgl) pages.back() += i.text + i.data + ";";
    if (i.kind == JobItem::kControl && i.text == "\f") pages.emplace_back();
  }
  pages.pop_back();  // after the last form feed: the job end
  ASSERT_EQ(pages.size(), expected);
  const std::string dir = ::testing::TempDir();
  for (size_t n = 0; n < pages.size(); ++n) {
    const std::string base = dir + "/plot-page" + std::to_string(n + 1);
    std::ofstream(base + ".hpgl") << pages[n];
    const std::string plot = "hp2xx -m png -f " + base + ".png " + base + ".hpgl < /dev/null > " + base + ".log 2>&1";
    ASSERT_EQ(std::system(plot.c_str()), 0) << plot;
    const std::string log = Slurp(base + ".log");
    EXPECT_NE(log.find("Unexpected event(s):  0"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(base + ".png"));
  }
}

// The bundled GDI sample as scripts/sample.sh prints it in vector mode: the
// user interface's default DEVMODE, gdijob, the module from the printer's
// driver folder. Every page's HP-GL/2 also goes through hp2xx, an
// independent reader of the language, which plots it as a PNG.
TEST_F(VectorJobTest, BundledSampleThroughTheHost) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string printer = SourceDir() + "/samples/printer-zebj-c8850", out = root_ + "/sample-vector.pcl";
  const std::string run = std::string(bin) + "/drvui defaults " + printer + " -o " + root_ + "/dm.bin > /dev/null && " +
                          bin + "/gdijob --printer " + printer + " --devmode " + root_ + "/dm.bin " + SourceDir() +
                          "/samples/gdi/sample-page.txt -o " + out + " > /dev/null";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  const ParsedJob job = ReadJob(Slurp(out));
  ASSERT_TRUE(job.ok()) << job.error;
  EXPECT_EQ(Controls(job, '\f'), 2u);
  EXPECT_EQ(job.PjlBlock(1).back(), "@PJL EOJ NAME = \"End \"");

  PlotPages(job, 2);
}

// Rectangles of solid, grey, hatch and pattern brushes under rectangle and
// complex clips, a blackness and a no-op blit: vector pages as HP-GL/2
// fills, raster pages through the engine in the bands.
TEST_F(VectorJobTest, ShapesThroughTheHost) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string script = SourceDir() + "/tools/gdijob/tests/vector_shapes.txt";
  const std::string printer = SourceDir() + "/samples/printer-zebj-c8850", out = root_ + "/shapes.pcl";
  const std::string run = std::string(bin) + "/drvui defaults " + printer + " -o " + root_ + "/dm.bin > /dev/null && " +
                          bin + "/gdijob --printer " + printer + " --devmode " + root_ + "/dm.bin " + script + " -o " +
                          out + " > /dev/null";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  const ParsedJob job = ReadJob(Slurp(out));
  ASSERT_TRUE(job.ok()) << job.error;
  std::vector<std::string> fills;
  for (const JobItem& i : job.items)
    if (i.kind == JobItem::kHpgl && (i.text.rfind("RR", 0) == 0 || i.text.rfind("FT", 0) == 0 ||
                                     i.text.rfind("MC", 0) == 0 || i.text.rfind("FP", 0) == 0))
      fills.push_back(i.text);
  // Each fill once; a downloaded pattern sends its fill type again; the
  // complex clip's region as one polygon, the rectangle clip's one
  // rectangle; the no-op blit nothing.
  const std::vector<std::string> expected = {
      "MC1,240",  "FT1",          "RR2000,-1000", "RR2000,-1000", "FT22,256",   "RR2000,-1000",
      "FT22,256", "RR2000,-1000", "FT22,256",     "RR2000,-1000", "FT1",        "FP0",
      "RR4100,-100", "MC1,0",     "RR4800,-100"};
  EXPECT_EQ(fills, expected);
  EXPECT_EQ(job.Count("*c256G"), 3u);  // two hatches and the pattern, each new
  for (const JobItem& i : job.items)
    if (i.kind == JobItem::kEscape && i.text == "*c20W") {
      ASSERT_EQ(i.data.size(), 20u);  // 8 x 8 hatches and pattern at 300 dpi
      EXPECT_EQ(static_cast<BYTE>(i.data[9]), 300 & 0xFF);
    }
  PlotPages(job, 1);

  const std::string raster = root_ + "/shapes-raster.pcl";
  const std::string again = std::string(bin) + "/gdijob --printer " + SourceDir() + "/samples/printer-zebj-m3100 " +
                            script + " -o " + raster + " > /dev/null";
  ASSERT_EQ(std::system(again.c_str()), 0) << again;
  const ParsedJob rasterJob = ReadJob(Slurp(raster));
  ASSERT_TRUE(rasterJob.ok()) << rasterJob.error;
  ASSERT_FALSE(rasterJob.rasters.empty());
}

// Every vector page plotted with cairo against cairo's own drawing of the
// script that made it: on each page at most 0.4 % of the inked 16-pixel
// blocks differ (edges that fall into other blocks). The mixed page with
// pictures is compared in MixedPageThroughTheHost.
std::string CairoVerdict(const std::string& job, const std::string& script) {
  return FirstLineOf("/usr/bin/python3 " + SourceDir() + "/driver/pcl/gdi/tests/cairo_oracle.py " + job + " " + script +
                     " 4800 6600 0.004");
}

TEST_F(VectorJobTest, ScriptsAgreeWithCairo) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string printer = SourceDir() + "/samples/printer-zebj-c8850";
  const std::string defaults = std::string(bin) + "/drvui defaults " + printer + " -o " + root_ + "/dm.bin > /dev/null";
  ASSERT_EQ(std::system(defaults.c_str()), 0);
  for (const char* name : {"tools/gdijob/tests/vector_shapes", "tools/gdijob/tests/vector_paths", "samples/gdi/sample-page"}) {
    SCOPED_TRACE(name);
    const std::string script = SourceDir() + "/" + name + ".txt",
                      out = root_ + "/" + std::filesystem::path(name).filename().string() + ".pcl";
    const std::string run = std::string(bin) + "/gdijob --printer " + printer + " --devmode " + root_ + "/dm.bin " +
                            script + " -o " + out + " > /dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    const std::string verdict = CairoVerdict(out, script);
    EXPECT_EQ(verdict.substr(0, 3), "ok ") << verdict;
  }
}

// A BMP of `bits` a pixel (bottom-up, BI_RGB), pixel (x, y) from `value`
// (an index for 8 bits and less, else 0x00RRGGBB), with `colours` as its
// table.
void WriteBmp(const std::string& path, LONG w, LONG h, int bits, const std::vector<ULONG>& colours,
              const std::function<ULONG(LONG, LONG)>& value) {
  const ULONG stride = (static_cast<ULONG>(w) * bits + 31) / 32 * 4, table = 4 * static_cast<ULONG>(colours.size());
  std::string b(54 + table + stride * h, '\0');
  auto put = [&](size_t at, ULONG v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, static_cast<ULONG>(b.size()), 4), put(10, 54 + table, 4), put(14, 40, 4), put(18, w, 4), put(22, h, 4);
  put(26, 1, 2), put(28, bits, 2), put(46, static_cast<ULONG>(colours.size()), 4);
  for (size_t i = 0; i < colours.size(); ++i) put(54 + 4 * i, colours[i], 4);
  for (LONG y = 0; y < h; ++y) {
    const size_t row = 54 + table + static_cast<size_t>(h - 1 - y) * stride;
    for (LONG x = 0; x < w; ++x) {
      const ULONG v = value(x, y);
      switch (bits) {
        case 1: b[row + x / 8] = static_cast<char>(b[row + x / 8] | (v & 1) << (7 - x % 8)); break;
        case 4: b[row + x / 2] = static_cast<char>(b[row + x / 2] | (v & 0xF) << (x % 2 ? 0 : 4)); break;
        case 8: b[row + x] = static_cast<char>(v); break;
        case 16:  // 5-5-5
          put(row + 2 * x, ((v >> 19 & 0x1F) << 10) | ((v >> 11 & 0x1F) << 5) | (v >> 3 & 0x1F), 2);
          break;
        default: put(row + static_cast<size_t>(bits / 8) * x, v, bits / 8); break;
      }
    }
  }
  std::ofstream(path, std::ios::binary) << b;
}

// A whole page as documents mix them: filled, edged and stroked paths
// (curves, an ellipse, styles, a complex clip), brush fills and pictures of
// every depth copied, blitted and stretched. In vector mode the strict
// reader reads it whole and hp2xx plots its HP-GL/2; on the raster printer
// the engine draws the same page into the bands.
TEST_F(VectorJobTest, MixedPageThroughTheHost) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string dir = root_ + "/mixed";
  std::filesystem::create_directories(dir);
  const std::vector<ULONG> two = {0x00FFFFFF, 0x00003399}, sixteen = [] {
    std::vector<ULONG> c;
    for (ULONG i = 0; i < 16; ++i) c.push_back(i * 0x00111111);
    return c;
  }();
  std::vector<ULONG> ramp;
  for (ULONG i = 0; i < 256; ++i) ramp.push_back(i << 16 | (255 - i));
  auto rgb = [](LONG x, LONG y) { return static_cast<ULONG>((x * 4) << 16 | (y * 4) << 8 | 0x80); };
  WriteBmp(dir + "/mono.bmp", 40, 20, 1, two, [](LONG x, LONG y) { return static_cast<ULONG>((x / 5 + y / 5) % 2); });
  WriteBmp(dir + "/nibbles.bmp", 16, 16, 4, sixteen, [](LONG x, LONG) { return static_cast<ULONG>(x); });
  WriteBmp(dir + "/ramp.bmp", 64, 8, 8, ramp, [](LONG x, LONG) { return static_cast<ULONG>(x * 4); });
  WriteBmp(dir + "/fifteen.bmp", 32, 32, 16, {}, rgb);
  WriteBmp(dir + "/true.bmp", 48, 30, 24, {}, rgb);
  WriteBmp(dir + "/wide.bmp", 20, 20, 32, {}, rgb);
  std::ofstream(dir + "/page.txt") << R"(# every drawing kind on one page
startdoc Mixed
page
rect 300 300 2300 800 FFCC00
hatch 2400 300 4400 800 4 0000FF FFFFFF
fillpath 00AA00 alternate : M 400 1000 L 1400 1000 1400 1600 Z M 600 1200 L 1000 1200 1000 1400 Z
fillpath CC0000 winding : E 1600 1000 2400 1600
strokefill 000000 66CCFF 1 winding : M 2600 1000 B 3000 900 3400 1700 3800 1000 Z
stroke 000000 1 : M 300 1800 L 100.5 1900 4400 1900
stroke 0000FF 1 style:3,1 : M 300 1950 L 4400 1950
stroke 800080 12 geometric butt miterjoin : M 300 2100 L 1300 2100 1300 2600
stroke 000000 1 : M 1500 2100 L 2500 2100 2500 2400 1500 2400 Z
picture mono.bmp 300 2800
picture nibbles.bmp 800 2800 1120 3120
picture ramp.bmp 1300 2800
picture fifteen.bmp 1500 2800 1820 3120
picture true.bmp 2000 2800 2480 3100
picture wide.bmp 2600 2800
picture true.bmp 3000 2800 3048 2830 6666
clip 300 3400 1300 3600 1500 3500 2500 3800
stroke FF0000 1 : M 200 3500 L 2600 3700
rect 300 3300 2500 3900 00FFFF
clip
endpage
enddoc
)";
  for (const char* printerName : {"printer-zebj-c8850", "printer-zebj-m3100"}) {
    SCOPED_TRACE(printerName);
    const std::string printer = SourceDir() + "/samples/" + printerName, out = dir + "/" + printerName + ".pcl";
    const bool vector = std::string(printerName) == "printer-zebj-c8850";
    const std::string run =
        (vector ? std::string(bin) + "/drvui defaults " + printer + " -o " + dir + "/dm.bin > /dev/null && " : "") +
        bin + "/gdijob --printer " + printer + (vector ? " --devmode " + dir + "/dm.bin " : " ") + dir +
        "/page.txt -o " + out + " > " + dir + "/gdijob.log 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << run << Slurp(dir + "/gdijob.log");
    const ParsedJob job = ReadJob(Slurp(out));
    ASSERT_TRUE(job.ok()) << job.error;
    if (!vector) {
      EXPECT_FALSE(job.rasters.empty());
      continue;
    }
    std::map<std::string, size_t> counts;
    for (const JobItem& i : job.items)
      if (i.kind == JobItem::kHpgl) ++counts[i.text.substr(0, 2)];
    EXPECT_EQ(counts["CI"], 1u);   // the ellipse
    EXPECT_GE(counts["BZ"], 1u);   // the curve
    // The stroked and filled path, the clipped stroke in each of the four
    // bands of its two overlapping clip rectangles.
    EXPECT_EQ(counts["EP"], 5u);
    EXPECT_EQ(counts["FP"], 4u);   // two filled paths, the edged one, the complex-clip fill
    EXPECT_EQ(counts["UL"], 1u);   // the styled line
    // Six pictures at their sizes or stretched up, the XOR one too.
    EXPECT_EQ(job.rasters.size(), 7u);
    for (const RasterArea& a : job.rasters) EXPECT_EQ(a.rows.size(), static_cast<size_t>(a.declaredRows));
    // The pictures where the vectors of the page put them, at their sizes.
    const std::string verdict = CairoVerdict(out, dir + "/page.txt");
    EXPECT_EQ(verdict.substr(0, 3), "ok ") << verdict;
    PlotPages(job, 1);
  }
}

class VectorSetupTest : public ModelPdevTest {
 protected:
  void SetUp() override {
    ModelPdevTest::SetUp();
    ASSERT_TRUE(AllocVectorBuffers(pdev_));
    ResetEmitterCaches(pdev_);
    auto& d = pdev_->devmode.pub;
    d.dmPaperSize.set(9);
    d.dmOrientation.set(1);
    d.dmYResolution.set(600);
    d.dmDuplex.set(2);
    SetDmWord(pdev_, 412, 0);
    pdev_->devmode.layoutMode.set(0);
    pdev_->printableWidth = 4800;
    pdev_->printableHeight = 6600;
  }
  void TearDown() override {
    FreeVectorBuffers(pdev_);
    ModelPdevTest::TearDown();
  }
};

TEST_F(VectorSetupTest, PortraitPictureFrame) {
  pdev_->status |= kStatusPaperChanged;
  ASSERT_TRUE(WriteVectorPageSetup(pdev_));
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  // x from 4801 pixels, y from 6600, in decipoints with one decimal.
  EXPECT_EQ(job.Count("*c5761.2X"), 1u);
  EXPECT_EQ(job.Count("*c7920.0Y"), 1u);
  EXPECT_EQ(job.Count("&l26A"), 1u);
}

TEST_F(VectorSetupTest, ResolutionChangeAndRestart) {
  struct Case {
    SHORT dpi;
    WORD quality;
    const char* line;
  } cases[] = {{1200, 0x2, "@PJL SET ZEPRESOLUTION=X1200Y2400"},
               {600, 0x1, "@PJL SET ZEPRESOLUTION=X600Y1200"},
               {600, 0x20, "@PJL SET ZEPRESOLUTION=FAST1200"}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    pdev_->devmode.pub.dmYResolution.set(c.dpi);
    pdev_->resolutionClass = c.quality;
    pdev_->status |= kStatusResolutionChanged;
    ASSERT_TRUE(WriteVectorResolutionChange(pdev_));
    RestartPclState(pdev_);
    const ParsedJob job = ReadJob(Job());
    ASSERT_TRUE(job.ok()) << job.error;
    const Lines pjl = job.PjlBlock(0);
    EXPECT_TRUE(std::find(pjl.begin(), pjl.end(), c.line) != pjl.end()) << c.line;
    // The change block sends ESC*t#R at every resolution, the restart
    // ESC/t1200R at 1200 dpi.
    const std::string star = std::string("*t") + std::to_string(c.dpi) + "R";
    EXPECT_EQ(job.Count(star), c.dpi == 1200 ? 1u : 2u);
    EXPECT_EQ(job.Count("/t1200R"), c.dpi == 1200 ? 1u : 0u);
  }
  // Without a resolution change nothing is written.
  TearDown();
  SetUp();
  ASSERT_TRUE(WriteVectorResolutionChange(pdev_));
  EXPECT_EQ(ReadJob(Job()).items.size(), 0u);
}

TEST_F(VectorSetupTest, JobEndResetsTheInputWindow) {
  pdev_->vec.pageWindow[2] = 4800;
  pdev_->vec.pageWindow[3] = 6600;
  RECTL clip{100, 200, 300, 400};
  SetInputWindowClip(pdev_, &clip);
  ASSERT_TRUE(WriteVectorJobEnd(pdev_));
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  size_t windows = 0;
  std::string last;
  for (const JobItem& i : job.items)
    if (i.kind == JobItem::kHpgl && i.text.rfind("IW", 0) == 0) ++windows, last = i.text;
  EXPECT_EQ(windows, 2u);
  // Duplex: the whole page in pixels.
  EXPECT_EQ(last, "IW0,0,4800,6600");
  EXPECT_FALSE(pdev_->cache.windowSet);
}

TEST_F(VectorSetupTest, PaletteRenderAlgorithmsFromTheModel) {
  ModelDefaults& d = pdev_->model->defaults;
  const ModelDefaults saved = d;
  ze::LeI16* keys[] = {&d.UDMonoRender,       &d.UDBitmapDRTRender, &d.UDBitmapIDX1Render, &d.UDBitmapIDX4Render,
                       &d.UDBitmapIDX8Render, &d.UDGraphicsRender,  &d.UDTextRender};
  for (int i = 0; i < 7; ++i) keys[i]->set(static_cast<int16_t>(10 + i));
  ForgetPalettes(pdev_);
  ASSERT_TRUE(InitPalettes(pdev_));
  d = saved;
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  Lines render;
  for (const std::string& e : job.Escapes())
    if (e.rfind("*t", 0) == 0 && e.back() == 'J') render.push_back(e);
  EXPECT_EQ(render, (Lines{"*t10J", "*t11J", "*t12J", "*t13J", "*t14J", "*t15J", "*t16J"}));
  // Without a model record: 5 for the mono palette, 3 for the others.
  pdev_->model = nullptr;
  EXPECT_EQ(PaletteRenderAlgorithm(pdev_, 0), 5);
  EXPECT_EQ(PaletteRenderAlgorithm(pdev_, 6), 3);
}

// The envelope models' top offset follows a new orientation whose turned
// side digit is 1 or 2; an unchanged orientation gets none.
TEST_F(VectorSetupTest, EnvelopeTopOffset) {
  bool seen = false;
  for (WORD across : {0, 1}) {
    SCOPED_TRACE(across);
    TearDown();
    SetUp();
    pdev_->caps.flags.set(pdev_->caps.flags.get() | kCapEnvMode);
    pdev_->devmode.pub.dmPaperSize.set(274);
    SetDmWord(pdev_, 1058, across);
    SetDmWord(pdev_, 804, across);
    pdev_->status |= kStatusPaperChanged;
    ASSERT_TRUE(WriteVectorPageSetup(pdev_));
    ++pdev_->pageCount;
    ASSERT_TRUE(WriteVectorPageSetup(pdev_));  // the same orientation again
    const ParsedJob job = ReadJob(Job());
    ASSERT_TRUE(job.ok()) << job.error;
    std::string digit;
    for (const std::string& e : job.Escapes())
      if (e.size() == 4 && e.rfind("&l", 0) == 0 && e.back() == 'O') digit += e[2];
    ASSERT_EQ(digit.size(), 1u);
    const bool turned = digit == "1" || digit == "2";
    seen = seen || turned;
    EXPECT_EQ(job.Count("&l-226Z"), turned ? 1u : 0u) << digit;
  }
  EXPECT_TRUE(seen);
}

// After a transparency with interleave on, a separator sheet from the
// interleave source, holding one space.
TEST_F(VectorSetupTest, SeparatorSheetAfterATransparency) {
  pdev_->devmode.pub.dmDefaultSource.set(1);
  DmBytes(pdev_)[458] = 6;
  SetDmWord(pdev_, 458, 6);
  SetDmWord(pdev_, 1084, 0);
  SetDmWord(pdev_, 1090, 1);
  SetDmWord(pdev_, 1092, 259);
  ASSERT_TRUE(ResetVectorMedia(pdev_));
  SetDmWord(pdev_, 458, 1);  // plain paper: no separator
  ASSERT_TRUE(ResetVectorMedia(pdev_));
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  std::string kinds;
  for (const JobItem& i : job.items)
    kinds += i.kind == JobItem::kControl ? (i.text == "\f" ? "F" : "c") : i.kind == JobItem::kText ? "[" + i.text + "]"
             : i.text == "&l5H"                                          ? "S"
                                                                         : "";
  EXPECT_EQ(kinds, "FS[ ]FF");
  EXPECT_EQ(job.Count("&l5H"), 1u);
}

// Manual duplex from the multi-purpose tray: odd page counters ask for the
// front side, even ones from 2 on for the back.
TEST_F(VectorSetupTest, ManualDuplexNoticesFromTheManualTray) {
  SetDmWord(pdev_, 412, 1);
  SetDmDword(pdev_, 408, 4);
  pdev_->devmode.pub.dmDefaultSource.set(4);
  for (DWORD page = 0; page < 4; ++page) {
    pdev_->pageCount = page;
    ASSERT_TRUE(WriteVectorSettingsChange(pdev_));
  }
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  Lines notices;
  for (size_t b = 0; !job.PjlBlock(b).empty(); ++b) notices.push_back(job.PjlBlock(b)[0]);
  EXPECT_EQ(notices, (Lines{"@PJL SET ZEPNOTIFYPAPERSIDE=ON", "@PJL SET ZEPNOTIFYPAPERSIDE=OFF",
                            "@PJL SET ZEPNOTIFYPAPERSIDE=ON"}));
  EXPECT_EQ(job.Count("E"), 3u);  // each block resets the printer
}

TEST_F(VectorSetupTest, SideDigitsOfEnvelopes) {
  pdev_->caps.flags.set(pdev_->caps.flags.get() | kCapEnvMode);
  struct Case {
    SHORT paper;
    SHORT width, length;  // 0.1 mm
    WORD feed;            // DEVMODE 1712
    const char* digits;   // of 0, 1, 2, 3
  } cases[] = {
      {71, 1000, 2000, 0, "2301"},  {274, 1000, 2000, 0, "3012"}, {263, 2000, 1000, 2, "0321"},
      {263, 2000, 1000, 0, "1032"}, {263, 1000, 2000, 2, "3012"}, {263, 1000, 2000, 0, "0123"},
      {9, 2100, 2970, 0, "0123"},
  };
  for (const Case& c : cases) {
    pdev_->devmode.pub.dmPaperSize.set(c.paper);
    pdev_->devmode.pub.dmPaperWidth.set(c.width);
    pdev_->devmode.pub.dmPaperLength.set(c.length);
    SetDmWord(pdev_, 1712, c.feed);
    std::string got;
    for (int d = 0; d < 4; ++d) got += static_cast<char>('0' + RemapSideDigit(pdev_, d));
    EXPECT_EQ(got, c.digits) << c.paper << " " << c.width << "x" << c.length << " feed " << c.feed;
  }
  // The finishing turn: with a finishing bit and the long-edge binding.
  SetDmDword(pdev_, 1068, 0x40);
  pdev_->vec.bindingEdge = 1;
  EXPECT_EQ(FinishingTurn(pdev_, 1), 3);
  pdev_->vec.bindingEdge = 2;
  EXPECT_EQ(FinishingTurn(pdev_, 1), 1);
}

TEST(VectorRoad, ScreenCodesAndGreyObjects) {
  PclPdev p{};
  struct Case {
    DWORD type;
    SHORT select, halftone, fine, screen;
    bool shortMenu;
    BYTE expected[3];
  } cases[] = {
      {0, 0, 0, 0, 0, false, {255, 2, 1}}, {1, 0, 0, 0, 0, false, {6, 0, 8}},  {3, 0, 0, 0, 0, false, {6, 0, 4}},
      {5, 0, 0, 0, 0, false, {5, 0, 1}},   {4, 1, 2, 0, 0, false, {255, 1, 8}}, {2, 1, 0, 1, 3, true, {7, 0, 1}},
      {2, 1, 0, 0, 0, true, {255, 1, 1}},  {2, 0, 0, 0, 0, true, {6, 0, 1}},
  };
  for (const Case& c : cases) {
    SetDmWord(&p, 936, static_cast<WORD>(c.select));
    SetDmWord(&p, 910, static_cast<WORD>(c.halftone));
    SetDmWord(&p, 902, static_cast<WORD>(c.fine));
    SetDmWord(&p, 912, static_cast<WORD>(c.screen));
    p.caps.flags.set(c.shortMenu ? kCapShortMenu : 0);
    BYTE out[3];
    SelectScreenCode(&p, c.type, out);
    EXPECT_EQ(std::vector<BYTE>(out, out + 3), std::vector<BYTE>(c.expected, c.expected + 3)) << c.type;
  }
  // Grey objects, asked for with colour output and the neutral-grey bit.
  SetDmWord(&p, 898, 1);
  DmBytes(&p)[1060] = 0x2;
  const ULONG grey = 0x808080, red = 0x0000FF, white = 0xFFFFFF;
  EXPECT_EQ(GetEffectiveColorMode(&p, nullptr, nullptr, &grey, 1), 0u);
  EXPECT_EQ(GetEffectiveColorMode(&p, nullptr, nullptr, &red, 1), 1u);
  EXPECT_EQ(GetEffectiveColorMode(&p, nullptr, nullptr, &white, 1), 1u);
  BYTE bits[4] = {0x80, 0, 0, 0};  // 1 bpp, 2 x 1: index 1 then 0
  SURFOBJ brush{};
  brush.sizlBitmap = {2, 1};
  brush.pvScan0 = bits;
  brush.lDelta = 4;
  brush.iBitmapFormat = 1;
  const ULONG greys[2] = {0x202020, 0xC0C0C0}, mixed[2] = {0x202020, 0x00FF00};
  ULONG two[2];
  EXPECT_EQ(FindTwoColors(&brush, greys, two), 1);
  EXPECT_EQ(two[0], 0xC0C0C0u);
  EXPECT_EQ(two[1], 0x202020u);
  EXPECT_EQ(GetEffectiveColorMode(&p, &brush, greys, nullptr, 1), 0u);
  EXPECT_EQ(GetEffectiveColorMode(&p, &brush, mixed, nullptr, 1), 1u);
  brush.sizlBitmap = {1, 1};  // one colour
  EXPECT_EQ(FindTwoColors(&brush, greys, two), 0);
  EXPECT_EQ(two[1], static_cast<ULONG>(-1));
  DmBytes(&p)[1060] = 0;  // not asked for: the colour word
  EXPECT_EQ(GetEffectiveColorMode(&p, nullptr, nullptr, &grey, 1), 1u);
}

}  // namespace
}  // namespace ze::testing
