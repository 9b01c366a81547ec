// The PCL flavour's page output: the frame's PJL text, then the PCL page
// set-up and the halftoned, compressed page raster.

#include "xpsripfilter/records/page_output.h"
#include "xpsripfilter/records/jbig_module.h"
#include "xpsripfilter/pcl/pcl_raster.h"

namespace zepxps {

namespace {

// Gathers the PCL view of a page job. The pointers are borrowed, so the result must not outlive
// the records that the job points to. The two halftones arrive untyped and are cast back here, so
// the caller must have stored HalftoneSet pointers in them. A missing jbig record counts as
// inactive, and so does an active value other than 1.
PclPageJob PclJob(const PageOutputJob& job)
{
  PclPageJob pcl;
  pcl.job = job.job;
  pcl.page = job.page;
  pcl.colorPage = job.color_page;
  pcl.jbigActive = job.jbig != nullptr && job.jbig->active == 1;
  pcl.colorHalftone = static_cast<const HalftoneSet*>(job.color_halftone);
  pcl.monoHalftone = static_cast<const HalftoneSet*>(job.mono_halftone);
  return pcl;
}

class PclPageOutput final : public PageOutput {
 public:
  void WritePageHeader(const PageOutputJob& job) override {
    WritePjlPageHeader(*job.out, *job.job, *job.page, job.color_page, job.job_info, job.header_written);
  }
  void WritePageSetup(const PageOutputJob& job, const PageRenderParams& params) override {
    WritePclPageSetup(*job.out, PclJob(job), params);
  }
  HRESULT WritePageRaster(const PageOutputJob& job, const RenderedPage& page, const PageRenderParams& params) override {
    // The qualified name is needed: inside the class the member of the same name hides the free
    // function.
    zepxps::WritePageRaster(*job.out, PclJob(job), page, params);
    return S_OK;
  }
  void WriteJobEnd(const PageOutputJob& job) override { WritePjlJobEnd(*job.out, job.header_written); }
};

}  // namespace

std::unique_ptr<PageOutput> CreatePageOutput() { return std::make_unique<PclPageOutput>(); }

}  // namespace zepxps
