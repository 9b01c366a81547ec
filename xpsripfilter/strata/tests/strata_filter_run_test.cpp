// The real filter over the sample document with the sample Strata printer:
// the frame renders, the Strata output writes the job. The halftone sets and
// dither information come from the test (the frame does not hand them over
// yet); every band of the job must decode to the halftoned rendered pages.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/pipeline/pipeline_host.h"
#include "platform/spooler/spooler.h"
#include "xpsripfilter/frame/halftone.h"
#include "xpsripfilter/frame/page_output.h"
#include "xpsripfilter/frame/xps_filter.h"
#include "xpsripfilter/strata/strata_page_handler.h"
#include "xpsripfilter/strata/strata_stream.h"
#include "xpsripfilter/strata/tests/strata_stream_reader.h"
#include "xpsripfilter/strata/tests/strata_test_fixtures.h"

namespace zepxps {
namespace {

using strata_test::Bytes;
using strata_test::HalftonePtr;

struct CapturedPage {
  std::vector<BYTE> raster;
  RenderedPage page;
  DWORD bits = 1;
};

// The halftone sets the frame will hand over, for both depths.
struct TestHalftones {
  HalftonePtr color[2] = {strata_test::MakeHalftone(kHalftoneColor, 1), strata_test::MakeHalftone(kHalftoneColor, 2)};
  HalftonePtr mono[2] = {strata_test::MakeHalftone(kHalftoneMono, 1), strata_test::MakeHalftone(kHalftoneMono, 2)};
  const HalftoneSet* Set(bool is_color, DWORD bits) const { return (is_color ? color : mono)[bits - 1].get(); }
};

// The Strata page output with those halftones.
class TestStrataOutput final : public PageOutput {
 public:
  TestStrataOutput(std::vector<CapturedPage>* pages, const TestHalftones* halftones, std::vector<HRESULT>* results)
      : pages_(pages), halftones_(halftones), results_(results) {}
  void WritePageHeader(const PageOutputJob& job) override {
    counter_.Advance(job.page->flags);
    inner_->WritePageHeader(job);
  }
  void WritePageSetup(const PageOutputJob& job, const PageRenderParams& params) override {
    inner_->WritePageSetup(job, params);
  }
  void WritePageRaster(const PageOutputJob& job, const RenderedPage& page, const PageRenderParams& params) override {
    const DWORD bits = job.page->bits_per_pixel == 2 ? 2 : 1;
    CapturedPage c;
    c.raster.assign(page.data, page.data + size_t(page.printable_width) * page.printable_height * page.bytes_per_pixel);
    c.page = page;
    c.page.data = nullptr;
    c.bits = bits;
    pages_->push_back(std::move(c));
    StrataPageJob strata;
    strata.out = job.out;
    strata.job = job.job;
    strata.page = job.page;
    strata.color_halftone = halftones_->Set(true, bits);
    strata.mono_halftone = halftones_->Set(false, bits);
    strata.dither_info = kDitherInfo;
    strata.page_counter = counter_.Value();
    strata.jbig = StrataJbigFrom(job.jbig);
    results_->push_back(WriteStrataPageRaster(strata, page, params));
  }
  void WriteJobEnd(const PageOutputJob& job) override {
    inner_->WriteJobEnd(job);
    counter_.Reset();
  }

  static constexpr BYTE kDitherInfo[5] = {13, 13, 16, 20, 12};

 private:
  std::unique_ptr<PageOutput> inner_ = CreatePageOutput();
  std::vector<CapturedPage>* pages_;
  const TestHalftones* halftones_;
  std::vector<HRESULT>* results_;
  StrataPageCounter counter_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(StrataFilterRunTest, SampleDocumentBecomesAStrataJobThatDecodes) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  char tmpl[] = "/tmp/ze_strata_run_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  setenv("ZE_MACHINE_ROOT", (dir + "/root").c_str(), 1);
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
  std::vector<HRESULT> results;
  const TestHalftones halftones;
  auto* filter = new CXpsRenderFilter(std::make_unique<TestStrataOutput>(&pages, &halftones, &results));
  std::u16string folder(bin, bin + std::strlen(bin));
  filter->SetModuleFolder(folder + u"/");
  EXPECT_EQ(host->Run(filter, &message), S_OK) << message;
  filter->Release();
  host.reset();
  ClosePrinter(printer);

  const std::string job = Read(options.output_path);
  std::filesystem::remove_all(dir);
  const strata_test::ParsedJob parsed = strata_test::ParseJob(Bytes(job.begin(), job.end()));
  ASSERT_EQ(parsed.error, "");
  ASSERT_FALSE(pages.empty());
  ASSERT_EQ(parsed.pages.size(), pages.size());
  for (HRESULT hr : results) EXPECT_EQ(hr, S_OK);

  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    CapturedPage& c = pages[i];
    c.page.data = c.raster.data();
    const bool color = c.page.bytes_per_pixel == 4;
    const strata_test::ParsedPage& p = parsed.pages[i];
    EXPECT_EQ(p.end_type, kStrataEndPrinted);
    StrataPlaneGeometry g;
    ASSERT_TRUE(ComputeStrataPlaneGeometry(c.page, c.bits, &g));
    ASSERT_EQ(p.planes.size(), color ? 4u : 1u);
    ASSERT_EQ(p.blocks.size(), p.planes.size() * (g.plane_height / 256));
    const std::vector<Bytes> reference = strata_test::ReferencePlanes(c.page, c.bits, halftones.Set(color, c.bits));
    for (size_t k = 0; k < p.planes.size(); ++k) {
      EXPECT_TRUE(p.planes[k].Jbig()) << "ZEHSSQMU was not bound";
      EXPECT_EQ(p.planes[k].plane_width, g.width);
      EXPECT_EQ(p.planes[k].plane_height, g.plane_height);
      std::string error;
      const Bytes decoded = strata_test::DecodePlane(p, k, &error);
      ASSERT_EQ(error, "");
      const size_t plane = color ? k : 3;
      EXPECT_TRUE(decoded == reference[plane]) << "plane " << plane << " differs";
    }
  }
}

}  // namespace
}  // namespace zepxps
