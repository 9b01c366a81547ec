// The Strata flavour's page output: the Strata PJL text, no page set-up of
// its own, then the page's Strata records.

#include "xpsripfilter/strata/strata_page_handler.h"

#include "xpsripfilter/devicecolour/colortable.h"
#include "xpsripfilter/records/jbig_module.h"
#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/devicecolour/halftone.h"
#include "xpsripfilter/records/page_output.h"
#include "xpsripfilter/strata/strata_pjl.h"
#include "xpsripfilter/records/strata_stream.h"

namespace zepxps {

namespace {

// The two refusals of WriteStrataPageRaster both answer E_FAIL; only these trace codes tell a
// missing halftone set from missing dither information.
constexpr int kTraceNoHalftones = 10;
constexpr int kTraceNoDitherInfo = 11;

// The dither information of the page's resolution and depth. The seam does
// not carry it yet; the frame has just built the page's halftone sets from the
// same loaded tables, so they answer it.
const BYTE* LoadedDitherInfo(const PageSettings& page) {
  const CMS_TableManager* tables = CMS_TableManager::Instance();
  // A depth other than 1 or 2 has no dither information here. The null travels through
  // StrataPageJob, so no early bands start and WriteStrataPageRaster fails the page before any
  // record.
  if (!tables || (page.bits_per_pixel != 1 && page.bits_per_pixel != 2)) return nullptr;
  return tables->DitherInfo(page.bits_per_pixel == 1 ? 0 : 2,
                            HT_ResolutionClass(static_cast<LONG>(page.x_resolution), static_cast<LONG>(page.y_resolution)));
}

// Holds what lasts between the calls for one page: the sheet-side counter and the bands begun
// early. StartPageRaster may run before WritePageHeader has counted the page, so the duplex side
// is taken afresh in WritePageRaster.
class StrataPageOutput final : public PageOutput {
 public:
  void WritePageHeader(const PageOutputJob& job) override {
    // Advanced even when the page flags are 0 and no PJL is written, because the page still takes
    // a side: without a new block, 1 is followed by 2 and 2 by 1.
    counter_.Advance(job.page->flags);
    WriteStrataFilterJobHeader(*job.out, *job.job, *job.page, job.job_info, job.header_written);
  }
  void WritePageSetup(const PageOutputJob&, const PageRenderParams&) override {}
  bool StartPageRaster(const PageOutputJob& job, const RenderedPage& page, const PageRenderParams& params,
                       RasterRowMark* finished) override {
    // The page's side is counted by its header, written once it is drawn.
    early_ = StartStrataPageRaster(StrataJob(job), page, params, finished);
    return early_ != nullptr;
  }
  // Destroying the bands stops their thread, so the raster is no longer read once this returns.
  void StopPageRaster() override { early_.reset(); }
  HRESULT WritePageRaster(const PageOutputJob& job, const RenderedPage& page, const PageRenderParams& params) override {
    const StrataPageJob strata = StrataJob(job);
    // Early bands belong to one raster, told by its address. Their records are used only when this
    // page has that same raster.
    if (early_ && early_->Raster() == page.data) {
      const HRESULT hr = early_->Write(StrataDuplexSide(*job.job, strata.page_counter));
      early_.reset();
      return hr;
    }
    // Bands begun on a different raster are stopped here, before the page is halftoned and coded
    // whole.
    early_.reset();
    return WriteStrataPageRaster(strata, page, params);
  }
  void WriteJobEnd(const PageOutputJob& job) override {
    WritePjlJobEnd(*job.out, job.header_written);
    counter_.Reset();
  }

 private:
  // Built anew for each call so that page_counter is the value of that moment. The pointers are
  // borrowed from the frame's job.
  StrataPageJob StrataJob(const PageOutputJob& job) const {
    StrataPageJob strata;
    strata.out = job.out;
    strata.job = job.job;
    strata.page = job.page;
    strata.color_halftone = static_cast<const HalftoneSet*>(job.color_halftone);
    strata.mono_halftone = static_cast<const HalftoneSet*>(job.mono_halftone);
    strata.dither_info = LoadedDitherInfo(*job.page);
    strata.page_counter = counter_.Value();
    strata.jbig = StrataJbigFrom(job.jbig);
    return strata;
  }

  StrataPageCounter counter_;
  // Null unless StartPageRaster succeeded and the page has been neither written nor stopped.
  std::unique_ptr<StrataEarlyBands> early_;
};

}  // namespace

StrataJbigEntries StrataJbigFrom(const JbigModule* jbig) {
  StrataJbigEntries e;
  // One missing entry drops all three, which leaves the result inactive and sends the page out as
  // raw band blocks.
  if (!jbig || jbig->active != 1 || !jbig->init_encode || !jbig->do_encode || !jbig->end_encode) return e;
  e.init_encode = reinterpret_cast<PFN_JBIGlibInitEncode>(jbig->init_encode);
  e.do_encode = reinterpret_cast<PFN_JBIGlibDoEncode>(jbig->do_encode);
  e.end_encode = reinterpret_cast<PFN_JBIGlibEndEncode>(jbig->end_encode);
  return e;
}

DWORD StrataDuplexSide(const JobSettings& job, DWORD page_counter) {
  // A booklet has two sides even when job.duplex is 0. Any counter other than 1 answers the back,
  // including the 0 before a first page; early bands get the final side through Write.
  if (job.duplex == 0 && job.layout_type != kLayoutBooklet) return 0;
  return page_counter == 1 ? kStrataSideFront : kStrataSideBack;
}

namespace {

// The band job of a page whose halftone set and dither information are there.
StrataBandJob BandJob(const StrataPageJob& job, const RenderedPage& page, const PageRenderParams& params,
                      const HalftoneSet* halftone) {
  StrataBandJob bands;
  bands.out = job.out;
  // Only the address is kept, so the rendered page must outlive the band job;
  // StrataEarlyBands::Start makes its own copy.
  bands.page = &page;
  bands.x_resolution = params.x_resolution;
  bands.bits_per_pixel = job.page->bits_per_pixel;
  bands.media_name = job.page->pcl_media_name;
  bands.duplex_side = StrataDuplexSide(*job.job, job.page_counter);
  bands.halftone = halftone;
  // Reads five bytes through dither_info, so callers must have ruled out null.
  for (size_t i = 0; i < kStrataPlaneFlagCount; ++i) bands.plane_flags[i] = job.dither_info[i];
  bands.jbig = job.jbig;
  return bands;
}

}  // namespace

std::unique_ptr<StrataEarlyBands> StartStrataPageRaster(const StrataPageJob& job, const RenderedPage& page,
                                                        const PageRenderParams& params, RasterRowMark* finished) {
  // What WriteStrataPageRaster refuses it refuses itself, with its trace.
  if (!job.out || !job.job || !job.page || !job.dither_info || !job.color_halftone || !job.mono_halftone)
    return nullptr;
  return StrataEarlyBands::Start(
      BandJob(job, page, params, page.bytes_per_pixel == 4 ? job.color_halftone : job.mono_halftone), finished);
}

HRESULT WriteStrataPageRaster(const StrataPageJob& job, const RenderedPage& page, const PageRenderParams& params) {
  if (!job.out || !job.job || !job.page) return E_POINTER;
  const bool color = page.bytes_per_pixel == 4;
  const HalftoneSet* halftone = color ? job.color_halftone : job.mono_halftone;
  // Both sets are required although the page uses just one: a mono page without the colour set is
  // refused too. StartStrataPageRaster applies the same condition.
  if (!job.color_halftone || !job.mono_halftone || !halftone) {
    FilterTrace(TraceSource::kPageRun, kTraceNoHalftones);
    return E_FAIL;
  }
  if (!job.dither_info) {
    FilterTrace(TraceSource::kPageRun, kTraceNoDitherInfo);
    return E_FAIL;
  }
  return RunStrataBandPipeline(BandJob(job, page, params, halftone));
}

std::unique_ptr<PageOutput> CreatePageOutput() { return std::make_unique<StrataPageOutput>(); }

}  // namespace zepxps
