#pragma once
// One fixed page from markup to rendered raster.

#include <memory>
#include <vector>

#include "xpsripfilter/frame/failure_text.h"
#include "xpsripfilter/memory/page_raster_memory.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/records/pipeline_interfaces.h"
#include "xpsripfilter/records/raster_rows.h"
#include "xpsripfilter/records/rendered_page.h"

namespace zepxps {

class PageRenderSession {
 public:
  void Init(IFixedPage* page) { page_ = page, parsed_ = false, taken_ = false; }
  // Parses the page's markup and renders it, telling `hooks` (when given)
  // how the drawing goes.
  HRESULT ParseMarkup(const PageRenderParams& render, const PageColorParams& color,
                      PageDrawingHooks* hooks = nullptr);
  // Once per page; false when nothing was parsed or the page was taken.
  bool TakeRenderedPage(RenderedPage* out);
  void ReleaseRenderedPage() { taken_ = false; }
  void ReleaseHandler() { raster_.Reset(), parsed_ = false; }
  // The code the page builder recorded when the page failed to build or to
  // render (0 when it did not, or when the markup could not be read).
  uint32_t BuilderFailure() const { return failure_; }
  // Where the page failed, for its message.
  const PageFailure& Failure() const { return failure_detail_; }

 private:
  IFixedPage* page_ = nullptr;
  bool parsed_ = false;
  bool taken_ = false;
  uint32_t failure_ = 0;
  PageFailure failure_detail_;
  RenderedPage rendered_;
  PageRasterMemory raster_;
};

}  // namespace zepxps
