#pragma once
// Page markup bytes through the SAX reader into the page builder, on a small
// colour page whose output is dropped: the drive of the markup benchmark and
// fuzz target.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/com/com_object.h"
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

// Reads the caller's bytes where they are, as a part stream hands out what it
// holds: the page is not copied whole before it is parsed.
class BorrowedBytesStream final : public ze::ComObject<ISequentialStream> {
 public:
  BorrowedBytesStream(const void* data, size_t size) : data_(static_cast<const char*>(data)), size_(size) {}
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    const size_t n = std::min<size_t>(count, size_ - at_);
    if (n) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    if (read) *read = static_cast<ULONG>(n);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

 private:
  const char* data_;
  size_t size_, at_ = 0;
};

inline ParsedPage ParsePageMarkupBytes(const void* data, size_t size) {
  ParsedPage result;
  ComPtr<IPrintWriteStream> write;
  if (FAILED(result.hr = ze::xps::CreateDiscardWriteStream(write.ReleaseAndGetAddressOf()))) return result;
  ComPtr<ISequentialStream> markup;
  markup.Attach(new BorrowedBytesStream(data, size));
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
