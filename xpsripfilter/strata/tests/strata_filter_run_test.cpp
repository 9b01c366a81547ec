// The real filter over the sample document with the sample Strata printer:
// the frame renders and halftones, the Strata output writes the job; every
// band of the job must decode to the frame's halftone sets applied to the
// rendered pages.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/pipeline/pipeline_host.h"
#include "platform/spooler/spooler.h"
#include "xpsripfilter/devicecolour/halftone.h"
#include "xpsripfilter/records/page_output.h"
#include "xpsripfilter/frame/xps_filter.h"
#include "xpsripfilter/strata/strata_page_handler.h"
#include "xpsripfilter/records/strata_stream.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"
#include "xpsripfilter/strata/tests/strata_test_fixtures.h"

namespace zepxps {
namespace {

using strata_test::Bytes;
using strata_test::TestPage;

// What the test keeps of a page: the planes the frame's halftone sets make of
// the rendered raster, computed while the sets exist.
struct CapturedPage {
  // Holds the sizes and pixel layout for the checks after the run. Its data pointer is null by
  // then, so nothing may read pixels through it.
  RenderedPage page;
  DWORD bits = 1;
  // One entry per plane. It stays empty when the job carried no halftone set for this kind of
  // page, which the test reports as a failure. The plane of a mono page is looked up at index 3,
  // not 0.
  std::vector<Bytes> reference;
};

// The real Strata page output, watched.
class WatchedStrataOutput final : public PageOutput {
 public:
  // The vector is borrowed, not owned. It has to outlive the filter that holds this output,
  // because each raster call appends to it.
  explicit WatchedStrataOutput(std::vector<CapturedPage>* pages) : pages_(pages) {}
  void WritePageHeader(const PageOutputJob& job) override { inner_->WritePageHeader(job); }
  void WritePageSetup(const PageOutputJob& job, const PageRenderParams& params) override {
    inner_->WritePageSetup(job, params);
  }
  // Works out the expected planes before passing the page on, since the halftone sets can be
  // relied on only during this call. The reference and the inner writer get the same pixels, the
  // substitute ones included, so a later mismatch points at the writing or the decoding and not at
  // the input.
  HRESULT WritePageRaster(const PageOutputJob& job, const RenderedPage& rendered, const PageRenderParams& params) override {
    CapturedPage c;
    c.bits = job.page->bits_per_pixel;
    // Casting the first factor makes the whole product size_t, so a large page at four bytes per
    // pixel is not multiplied in a narrower type.
    const size_t size = size_t(rendered.printable_width) * rendered.printable_height * rendered.bytes_per_pixel;
    size_t inked_bytes = 0;
    for (size_t i = 0; i < size; ++i) inked_bytes += rendered.data[i] != 0;
    // Pages that render white say little about the bands: ink them.
    RenderedPage page = rendered;
    // Declared outside the if because page.data points into it until the inner call at the end has
    // returned.
    std::unique_ptr<TestPage> inked;
    if (inked_bytes == 0) {
      inked = std::make_unique<TestPage>(page.printable_width, page.printable_height, page.bytes_per_pixel, 21);
      page.data = inked->page.data;
    }
    c.page = page;
    // The copy outlives this call and the substitute raster does not, so keeping the pointer would
    // leave it dangling.
    c.page.data = nullptr;
    // Four bytes per pixel marks a colour page, and other depths take the mono set. The test picks
    // its expected plane count by the same rule.
    const void* set = page.bytes_per_pixel == 4 ? job.color_halftone : job.mono_halftone;
    if (set) c.reference = strata_test::ReferencePlanes(page, c.bits, static_cast<const HalftoneSet*>(set));
    pages_->push_back(std::move(c));
    return inner_->WritePageRaster(job, page, params);
  }
  void WriteJobEnd(const PageOutputJob& job) override { inner_->WriteJobEnd(job); }

 private:
  std::unique_ptr<PageOutput> inner_ = CreatePageOutput();
  std::vector<CapturedPage>* pages_;
};

// A file that cannot be opened gives an empty string and no error, so a missing job shows up
// later, when the parsed result is checked.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StrataFilterRunTest, SampleDocumentBecomesAStrataJobThatDecodes) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/ze_strata_run_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  // Set before the printer is registered, so that calls from here on see the temporary directory
  // as the machine root. The value stays set for later tests in the same process.
  setenv("ZE_MACHINE_ROOT", (dir + "/root").c_str(), 1);
  // The sample paths are relative, so the test has to run from the directory that contains
  // samples.
  const std::filesystem::path printer_folder = std::filesystem::absolute("samples/printer-strata");
  ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(u"printer-strata", printer_folder.string()));
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"printer-strata"), &printer, nullptr) && printer);

  ze::xps::PipelineHostOptions options;
  options.package_path = "samples/sample.xps";
  options.output_path = dir + "/sample.strata";
  options.printer_name = u"printer-strata";
  options.printer_handle = printer;
  std::unique_ptr<ze::xps::PipelineHost> host;
  std::string message;
  ASSERT_EQ(ze::xps::PipelineHost::Create(options, &host, &message), S_OK) << message;

  std::vector<CapturedPage> pages;
  auto* filter = new CXpsRenderFilter(std::make_unique<WatchedStrataOutput>(&pages));
  // Widens the path one byte to one UTF-16 unit, so it is taken to be ASCII.
  std::u16string folder(bin, bin + std::strlen(bin));
  filter->SetModuleFolder(folder + u"/");
  EXPECT_EQ(host->Run(filter, &message), S_OK) << message;
  // The order matters: the filter reference goes first, then the host, and the printer handle last
  // because the host was created with it.
  filter->Release();
  host.reset();
  ClosePrinter(printer);

  // The output has to be read before the next line deletes its directory.
  const std::string job = Read(options.output_path);
  std::filesystem::remove_all(dir);
  const strata_test::ParsedJob parsed = strata_test::ParseJob(Bytes(job.begin(), job.end()));
  ASSERT_EQ(parsed.error, "");
  ASSERT_FALSE(pages.empty());
  // Fatal on purpose, because the loop below uses one index for both lists.
  ASSERT_EQ(parsed.pages.size(), pages.size());

  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const CapturedPage& c = pages[i];
    ASSERT_FALSE(c.reference.empty()) << "the frame handed over no halftone set";
    const bool color = c.page.bytes_per_pixel == 4;
    const strata_test::ParsedPage& p = parsed.pages[i];
    EXPECT_EQ(p.end_type, kStrataEndPrinted);
    StrataPlaneGeometry g;
    // The data pointer in c.page is null here, so the geometry has to come from the sizes and the
    // bit depth alone.
    ASSERT_TRUE(ComputeStrataPlaneGeometry(c.page, c.bits, &g));
    ASSERT_EQ(p.planes.size(), color ? 4u : 1u);
    // Each plane is cut into bands of 256 rows with one block per plane and band. A colour page
    // with a plane height of 512 therefore has 4 * 2 = 8 blocks.
    ASSERT_EQ(p.blocks.size(), p.planes.size() * (g.plane_height / 256));
    for (size_t k = 0; k < p.planes.size(); ++k) {
      EXPECT_TRUE(p.planes[k].Jbig()) << "ZEHSSQMU was not bound";
      EXPECT_EQ(p.planes[k].plane_width, g.width);
      EXPECT_EQ(p.planes[k].plane_height, g.plane_height);
      // Colour planes match the reference by position, while the one plane of a mono page is
      // compared with reference plane 3.
      const size_t plane = color ? k : 3;
      // The low byte is 8 on the first plane of a colour page and 0 on the rest, the single plane
      // of a mono page included.
      EXPECT_EQ(p.planes[k].attribute & 0xFF, k == 0 && color ? 8u : 0u) << "the stand-in's AT offsets";
      std::string error;
      const Bytes decoded = strata_test::DecodePlane(p, k, &error);
      ASSERT_EQ(error, "");
      // Compared inside EXPECT_TRUE so that a failure names the plane and does not print its whole
      // contents.
      EXPECT_TRUE(decoded == c.reference[plane]) << "plane " << plane << " differs";
    }
  }
}

// The command-line host with the Strata filter module: a Strata job whose
// every record parses and every plane decodes, and every page carries ink.
TEST(StrataFilterRunTest, XpsripWritesAStrataJob) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  const std::string xpsrip = std::string(bin) + "/xpsrip";
  if (!std::filesystem::exists(xpsrip)) GTEST_SKIP() << "xpsrip is not built";
  char tmpl[] = "/tmp/ze_strata_xpsrip_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string out = dir + "/sample.strata";
  // The variable assignment in front of the command applies to the child process alone. Both
  // output streams go to console.txt, which becomes the failure message if the run does not
  // succeed.
  const std::string cmd = "ZE_MACHINE_ROOT='" + dir + "/root' '" + xpsrip +
                          "' --printer samples/printer-strata --filter strata samples/sample.xps -o '" + out +
                          "' > '" + dir + "/console.txt' 2>&1";
  // std::system returns a wait status and not the exit code, hence the WIFEXITED and WEXITSTATUS
  // macros below.
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << Read(dir + "/console.txt");
  const std::string job = Read(out);
  std::filesystem::remove_all(dir);

  const strata_test::ParsedJob parsed = strata_test::ParseJob(Bytes(job.begin(), job.end()));
  ASSERT_EQ(parsed.error, "");
  // Document 1: an A4 colour page and a Letter grey page (a reset), its job
  // end; document 2: two A4 colour pages (paths, then text) and its job end.
  // The reader cuts the PJL text at each switch into Strata.
  ASSERT_EQ(parsed.pages.size(), 4u);
  // Four blocks do not mean one per page: they precede pages 1, 2 and 3, and the last one closes
  // the job. Page 4 follows page 3 with no PJL between them.
  ASSERT_EQ(parsed.pjl_blocks.size(), 4u);
  EXPECT_NE(parsed.pjl_blocks[0].find("@PJL JOB NAME"), std::string::npos);
  EXPECT_NE(parsed.pjl_blocks[1].find("@PJL RESET\n"), std::string::npos);
  EXPECT_NE(parsed.pjl_blocks[1].find("@PJL SET PAPER=LETTER\n"), std::string::npos);
  // One search string spans the end of the first document and the start of the second, so any text
  // between the two would fail it.
  EXPECT_NE(parsed.pjl_blocks[2].find("@PJL EOJ NAME = \"End \"\n\x1B%-12345X\x1B%-12345X@PJL\r\n@PJL JOB NAME"),
            std::string::npos);
  EXPECT_EQ(parsed.pjl_blocks[3], "\x1B%-12345X@PJL\r\n@PJL EOJ NAME = \"End \"\n\x1B%-12345X");
  const size_t planes[] = {4, 1, 4, 4};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const strata_test::ParsedPage& p = parsed.pages[i];
    EXPECT_EQ(p.end_type, kStrataEndPrinted);
    ASSERT_EQ(p.planes.size(), planes[i]);
    // Gathered over all planes of the page: a single nonzero byte in one plane is enough, so a
    // colour page may have blank planes.
    bool inked = false;
    for (size_t k = 0; k < p.planes.size(); ++k) {
      const auto& h = p.planes[k];
      EXPECT_TRUE(h.Jbig());
      EXPECT_EQ(p.blocks.size(), p.planes.size() * (h.plane_height / 256));
      std::string error;
      const Bytes plane = strata_test::DecodePlane(p, k, &error);
      EXPECT_EQ(error, "");
      // A decoded row takes plane_width / 8 bytes, and the padding rows up to plane_height count
      // as well.
      EXPECT_EQ(plane.size(), size_t{h.plane_width} / 8 * h.plane_height);
      if (std::any_of(plane.begin(), plane.end(), [](uint8_t b) { return b != 0; })) inked = true;
    }
    EXPECT_TRUE(inked) << "the page's paths or text print";
  }
}

}  // namespace
}  // namespace zepxps
