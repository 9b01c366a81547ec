#pragma once
// The seam between the filter frame and its flavour (PCL or Strata): what the
// flavour writes for a page and at the end of a PJL job. The frame decides
// when; the flavour decides the bytes. Each flavour folder implements
// CreatePageOutput().

#include <memory>

#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/records/pjl_header.h"
#include "xpsripfilter/records/raster_rows.h"
#include "xpsripfilter/records/rendered_page.h"

namespace zepxps {

struct JbigModule;

// Everything of the job that the page output reads. Owned by the filter;
// valid for the call only.
struct PageOutputJob {
  COutputBuffer* out = nullptr;
  const JobSettings* job = nullptr;
  const PageSettings* page = nullptr;
  bool color_page = false;  // the colour flag of the page being written
  const JbigModule* jbig = nullptr;
  // The halftone sets of the page (HalftoneSet*), once halftoning exists.
  void* color_halftone = nullptr;
  void* mono_halftone = nullptr;
  // Set by the header when it opens a PJL job; cleared by the job end.
  bool* header_written = nullptr;
  JobInfoWriter job_info;  // the job-information lines of a job header
};

class PageOutput {
 public:
  virtual ~PageOutput() = default;
  // The PJL block before a page (nothing when the page flags are 0).
  virtual void WritePageHeader(const PageOutputJob& job) = 0;
  // The page-language set-up of a page (nothing when the page flags are 0).
  virtual void WritePageSetup(const PageOutputJob& job, const PageRenderParams& params) = 0;
  // While the page is drawn: work on the raster's rows as `finished`
  // declares them final, writing nothing before WritePageRaster. False when
  // the flavour waits for the whole page instead. The raster stays until
  // WritePageRaster or StopPageRaster, and the mark ends before either.
  virtual bool StartPageRaster(const PageOutputJob&, const RenderedPage&, const PageRenderParams&,
                               RasterRowMark* /*finished*/) {
    return false;
  }
  // A started page that will not be written: its work stops and nothing is
  // written. Nothing happens without one.
  virtual void StopPageRaster() {}
  // The page raster, then a flush of the output buffer; a started page is
  // finished and written as it would have been written whole. A failure
  // fails the page, and with it the job.
  virtual HRESULT WritePageRaster(const PageOutputJob& job, const RenderedPage& page,
                               const PageRenderParams& params) = 0;
  // The end of a PJL job (nothing unless a header was written).
  virtual void WriteJobEnd(const PageOutputJob& job) = 0;
};

std::unique_ptr<PageOutput> CreatePageOutput();

}  // namespace zepxps
