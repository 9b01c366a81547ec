// One fixed page through the page builder: the markup is streamed from the
// page part into the SAX reader; a page that parses without a recorded
// failure has a raster.

#include "platform/com/stream.h"
#include "xpsripfilter/frame/page_builder.h"
#include "xpsripfilter/frame/page_render_session.h"
#include "xpsripfilter/frame/print_ticket_document.h"
#include "xpsripfilter/page/xps_stream_adapter.h"

namespace zepxps {

HRESULT PageRenderSession::ParseMarkup(const PageRenderParams& render, const PageColorParams& color,
                                       PageDrawingHooks* hooks) {
  // Clears the previous page's result before the first early return, so a call that fails leaves
  // no old raster for TakeRenderedPage to give out.
  ReleaseHandler();
  failure_ = 0;
  failure_detail_ = PageFailure();
  if (!page_) return E_POINTER;
  ComPtr<IPrintWriteStream> write;
  HRESULT hr = page_->GetWriteStream(write.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  CFixedPageSaxHandler* handler = nullptr;
  try {
    handler = new CFixedPageSaxHandler(write.Get(), page_, render, color, 0, 1, u"", 0);
  } catch (const CXDException& e) {
    return e.Result();
  }
  // Set before parsing starts, because the raster is drawn before ParsePageMarkup returns.
  handler->Builder().SetDrawingHooks(hooks);
  ComPtr<IPrintReadStream> read;
  hr = page_->GetStream(read.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) {
    ComPtr<ISequentialStream> markup;
    hr = wdkw::CXpsStreamToSequentialStream::Create(read.Get(), markup.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = ParsePageMarkup(markup.Get(), handler);
  }
  write->Close();  // the render filter passes no markup on
  PageBuilder& builder = handler->Builder();
  // Copied while this call still holds its reference, since the builder belongs to the handler
  // released below.
  failure_ = builder.FailureCode();
  failure_detail_ = builder.Failure();
  // A success HRESULT alone does not mean a raster: when the builder has none, hr is still
  // returned and parsed_ stays false.
  if (SUCCEEDED(hr) && builder.Rendered()) {
    // The data pointer starts null and is filled in once raster_ owns the memory.
    rendered_ = RenderedPage{nullptr, handler->PrintableWidth(), handler->PrintableHeight(), builder.GetBytesPerPixel(),
                             builder.GetResolutionX(), builder.GetResolutionY(), builder.GetRasterWidth(),
                             builder.GetRasterHeight()};
    raster_ = builder.TakeRasterMemory();
    rendered_.data = raster_.Data();
    parsed_ = true;
  }
  handler->Release();
  return hr;
}

// The copy shares its data pointer with raster_, so the pixels last only until ReleaseHandler or
// the next ParseMarkup.
bool PageRenderSession::TakeRenderedPage(RenderedPage* out) {
  if (!parsed_ || taken_) return false;
  *out = rendered_;
  taken_ = true;
  return true;
}

}  // namespace zepxps
