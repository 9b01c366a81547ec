#pragma once
// The Strata flavour of the XPS filter's page output: the Strata PJL block in
// front of a page and the page's Strata records through the band pipeline.

#include <memory>

#include "platform/base/types.h"
#include "xpsripfilter/devicecolour/halftone_set.h"
#include "xpsripfilter/records/output_buffer.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/records/rendered_page.h"
#include "xpsripfilter/strata/strata_band_pipeline.h"

namespace zepxps {

struct JbigModule;

// What the Strata records of one page read beside the rendered page.
struct StrataPageJob {
  COutputBuffer* out = nullptr;
  const JobSettings* job = nullptr;
  const PageSettings* page = nullptr;
  const HalftoneSet* color_halftone = nullptr;
  const HalftoneSet* mono_halftone = nullptr;
  // The 5-byte dither information of the page's resolution and depth: the
  // plane attribute bytes.
  const BYTE* dither_info = nullptr;
  DWORD page_counter = 1;  // 1 the front of a sheet, 2 the back
  StrataJbigEntries jbig;
};

// The entry points of a bound JBIG module record; none unless it is active
// with all three.
StrataJbigEntries StrataJbigFrom(const JbigModule* jbig);

// The duplex side bits of a page's plane attribute words.
DWORD StrataDuplexSide(const JobSettings& job, DWORD page_counter);

// The page's Strata records. E_FAIL without any record when its halftone set
// or dither information is missing; otherwise the band pipeline's answer.
HRESULT WriteStrataPageRaster(const StrataPageJob& job, const RenderedPage& page, const PageRenderParams& params);

// The same records begun while the page is drawn (StrataEarlyBands); none
// where WriteStrataPageRaster would refuse the page or gain nothing.
std::unique_ptr<StrataEarlyBands> StartStrataPageRaster(const StrataPageJob& job, const RenderedPage& page,
                                                        const PageRenderParams& params, RasterRowMark* finished);

// Counts pages the way the frame's page counter does (1, 2, 1, 2 ...; a new
// PJL block or the end of a job starts again at 1), for the duplex side.
class StrataPageCounter {
 public:
  DWORD Advance(DWORD page_flags) {
    if (page_flags & kPageFlagNewBlock) value_ = 0;
    if (value_ == 2) value_ = 0;
    return ++value_;
  }
  void Reset() { value_ = 0; }
  DWORD Value() const { return value_; }

 private:
  DWORD value_ = 0;
};

}  // namespace zepxps
