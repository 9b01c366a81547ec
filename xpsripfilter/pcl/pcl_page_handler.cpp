// The PCL flavour's page output. The PJL text is the frame's; the PCL page
// set-up and raster are not written yet.

#include "xpsripfilter/frame/page_output.h"

namespace zepxps {

namespace {

class PclPageOutput final : public PageOutput {
 public:
  void WritePageHeader(const PageOutputJob& job) override {
    WritePjlPageHeader(*job.out, *job.job, *job.page, job.color_page, job.job_info, job.header_written);
  }
  void WritePageSetup(const PageOutputJob&, const PageRenderParams&) override {}
  void WritePageRaster(const PageOutputJob& job, const RenderedPage&, const PageRenderParams&) override {
    job.out->Flush();
  }
  void WriteJobEnd(const PageOutputJob& job) override { WritePjlJobEnd(*job.out, job.header_written); }
};

}  // namespace

std::unique_ptr<PageOutput> CreatePageOutput() { return std::make_unique<PclPageOutput>(); }

}  // namespace zepxps
