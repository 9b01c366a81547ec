/*
 * An in-memory IPrintWriteStream for tests: each write succeeds in full and is added to one
 * string, while counters and a flag record the calls made on it.
 */
#pragma once
// A write stream that keeps what it is given.

#include <string>

#include "xpsripfilter/records/pipeline_interfaces.h"

namespace zepxps::testing {

class FakeWriteStream : public IPrintWriteStream {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IUnknown::iid || riid == IPrintWriteStream::iid) {
      *ppv = static_cast<IPrintWriteStream*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Only counts and never deletes, so a test can keep the object on its stack.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE WriteBytes(const void* buffer, ULONG count, ULONG* written) override {
    bytes.append(static_cast<const char*>(buffer), count);
    ++writes;
    if (written) *written = count;
    return S_OK;
  }
  void STDMETHODCALLTYPE Close() override { closed = true; }

  std::string bytes;
  int writes = 0;
  // Starts at 1 for the test itself; one more holder makes it 2.
  ULONG refs = 1;
  bool closed = false;
};

}  // namespace zepxps::testing
