// Until the page builder exists, a page whose markup is well-formed renders
// as a blank raster of its printable size; a page that does not parse has no
// raster.

#include <libxml/parser.h>

#include <string>

#include "xpsripfilter/frame/page_render_session.h"
#include "xpsripfilter/frame/print_ticket_manager.h"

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
    std::string markup;
    hr = ReadWholeStream(read.Get(), &markup);
    if (SUCCEEDED(hr)) {
      xmlDoc* doc = xmlReadMemory(markup.data(), static_cast<int>(markup.size()), "page.fpage", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
      xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
      const bool fixed_page = root && xmlStrcmp(root->name, BAD_CAST "FixedPage") == 0 && (!root->ns || !root->ns->prefix);
      if (doc) xmlFreeDoc(doc);
      if (!fixed_page) hr = ze_hr(0xC00CE000u);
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
