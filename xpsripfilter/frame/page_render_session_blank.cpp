// Until the page builder exists, a page whose markup is well-formed renders
// as a blank raster of its printable size; a page that does not parse has no
// raster.

#include <string>

#include "xpsripfilter/frame/page_render_session.h"
#include "xpsripfilter/frame/print_ticket_document.h"
#include "xpsripfilter/frame/xps_stream_adapter.h"

namespace zepxps {

HRESULT PageRenderSession::ParseMarkup(const PageRenderParams& render, const PageColorParams& color) {
  ReleaseHandler();
  if (!page_) return E_POINTER;
  ComPtr<IPrintWriteStream> write;
  HRESULT hr = page_->GetWriteStream(write.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  ComPtr<IPrintReadStream> read;
  hr = page_->GetStream(read.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) {
    ComPtr<ISequentialStream> markup;
    hr = wdkw::CXpsStreamToSequentialStream::Create(read.Get(), markup.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) {
      ComPtr<IXMLDOMElement> root = DocumentElement(LoadTicketDocument(markup.Get()));
      ZeBstr name;
      if (root) root->get_nodeName(name.ReleaseAndGetAddressOf());
      if (!name.Get() || std::u16string_view(name.Get(), name.Length()) != u"FixedPage") hr = ze_hr(0xC00CE000u);
    }
  }
  if (write) write->Close();  // the render filter passes no markup on
  if (FAILED(hr)) return hr;
  const LONG bpp = color.color ? 4 : 1;
  if (render.printable_width <= 0 || render.printable_height <= 0) return E_FAIL;
  raster_.assign(size_t(render.printable_width) * size_t(render.printable_height) * size_t(bpp), 0);
  rendered_ = RenderedPage{raster_.data(), render.printable_width, render.printable_height, bpp,
                           render.x_resolution, render.y_resolution, render.printable_width,
                           render.printable_height};
  parsed_ = true;
  return S_OK;
}

bool PageRenderSession::TakeRenderedPage(RenderedPage* out) {
  if (!parsed_ || taken_) return false;
  *out = rendered_;
  taken_ = true;
  return true;
}

}  // namespace zepxps
