// libFuzzer target: fixed-page markup through the SAX reader into the page
// builder.

#include <algorithm>

#include "platform/com/stream.h"
#include "xpsripfilter/frame/page_builder.h"

namespace {

class BytesStream final : public ISequentialStream {
 public:
  BytesStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = IsEqualIID(riid, ISequentialStream::iid) || IsEqualIID(riid, IUnknown::iid) ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
    const size_t n = std::min<size_t>(count, size_ - at_);
    std::copy_n(data_ + at_, n, static_cast<uint8_t*>(buffer));
    at_ += n;
    *read = static_cast<ULONG>(n);
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

class NullWriteStream final : public IPrintWriteStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE WriteBytes(const void*, ULONG size, ULONG* written) override {
    *written = size;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zepxps::PageRenderParams render;
  render.x_resolution = render.y_resolution = 96;
  render.printable_width = render.printable_height = 8;
  render.color = TRUE;
  zepxps::PageColorParams color;
  NullWriteStream write;
  auto* handler = new zepxps::CFixedPageSaxHandler(&write, nullptr, render, color, 0, 1, u"", 0);
  BytesStream stream(data, size);
  zepxps::ParsePageMarkup(&stream, handler);
  handler->Release();
  return 0;
}
