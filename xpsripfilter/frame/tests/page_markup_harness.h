#pragma once
// Page markup bytes through the SAX reader into the page builder, on a small
// colour page whose output is dropped: the drive of the markup benchmark and
// fuzz target.

#include <cstddef>

#include "platform/com/stream.h"
#include "platform/pipeline/xps_parts.h"
#include "xpsripfilter/frame/page_builder.h"

namespace zepxps::testing {

struct ParsedPage {
  HRESULT hr = E_FAIL;
  DWORD failure_code = 0;
  bool rendered = false;
  bool ok() const { return SUCCEEDED(hr) && failure_code == 0 && rendered; }
};

inline ParsedPage ParsePageMarkupBytes(const void* data, size_t size) {
  ParsedPage result;
  ComPtr<IPrintWriteStream> write;
  ComPtr<IStream> markup;
  if (FAILED(result.hr = ze::xps::CreateDiscardWriteStream(write.ReleaseAndGetAddressOf()))) return result;
  if (FAILED(result.hr = ZeCreateMemoryStream(data, size, markup.ReleaseAndGetAddressOf()))) return result;
  PageRenderParams render;
  render.x_resolution = render.y_resolution = 96;
  render.printable_width = render.printable_height = 8;
  render.color = TRUE;
  PageColorParams color;
  auto* handler = new CFixedPageSaxHandler(write.Get(), nullptr, render, color, 0, 1, u"", 0);
  result.hr = ParsePageMarkup(markup.Get(), handler);
  result.failure_code = handler->Builder().FailureCode();
  result.rendered = handler->Builder().Rendered();
  handler->Release();
  return result;
}

}  // namespace zepxps::testing
