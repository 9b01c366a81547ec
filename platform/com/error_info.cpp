/*
 * Implements the error object and the per-thread slot that carries it from a failing server to its
 * caller. A server gets an ErrorObject from CreateErrorInfo, fills it through ICreateErrorInfo,
 * asks it for IErrorInfo and passes that to SetErrorInfo. GetErrorInfo on the same thread then
 * takes it out of the slot. References decide the lifetime: the creator, the slot and the final
 * taker each hold their own.
 */
#include "platform/com/error_info.h"

#include <atomic>
#include <new>
#include <string>

#include "platform/com/com.h"

namespace {

class ErrorObject final : public IErrorInfo, public ICreateErrorInfo {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // Both bases derive from IUnknown separately, so the object has two such subobjects. IUnknown
    // is answered through the IErrorInfo one whichever side is asked, which keeps COM's rule that
    // an object has one identity pointer.
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IErrorInfo::iid)) {
      *ppv = static_cast<IErrorInfo*>(this);
    } else if (IsEqualIID(riid, ICreateErrorInfo::iid)) {
      *ppv = static_cast<ICreateErrorInfo*>(this);
    } else {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
    if (!guid) return E_INVALIDARG;
    *guid = guid_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* out) override { return Copy(source_, out); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* out) override { return Copy(description_, out); }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* out) override { return Copy(help_file_, out); }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* out) override {
    if (!out) return E_INVALIDARG;
    *out = help_context_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSource(LPCOLESTR text) override { return Keep(text, &source_); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPCOLESTR text) override { return Keep(text, &description_); }
  HRESULT STDMETHODCALLTYPE SetHelpFile(LPCOLESTR text) override { return Keep(text, &help_file_); }
  HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD context) override {
    help_context_ = context;
    return S_OK;
  }

 private:
  // Private, so outside code cannot delete the object or put it on the stack; it ends through
  // Release.
  ~ErrorObject() = default;
  // Hands out a fresh BSTR that the caller must free. A text that was never set comes back as an
  // allocated string of length 0, so null means only that memory is short.
  static HRESULT Copy(const std::u16string& text, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  // Null text clears the field. The exception is turned into an HRESULT here because it must not
  // cross a COM interface. The new string is built before the assignment, so the old text survives
  // a failure.
  static HRESULT Keep(LPCOLESTR text, std::u16string* to) {
    try {
      *to = text ? std::u16string(text) : std::u16string();
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  std::atomic<ULONG> refs_{1};
  GUID guid_ = {};
  std::u16string source_, description_, help_file_;
  DWORD help_context_ = 0;
};

// The thread's error object holds one reference.
struct ThreadError {
  IErrorInfo* info = nullptr;
  // Runs at thread exit and releases an error that nobody took.
  ~ThreadError() {
    if (info) info->Release();
  }
};
thread_local ThreadError t_error;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
  if (!out) return E_INVALIDARG;
  auto* object = new (std::nothrow) ErrorObject();
  if (!object) {
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  *out = static_cast<ICreateErrorInfo*>(object);
  return S_OK;
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
  if (reserved != 0) return E_INVALIDARG;
  // Taken before the old reference is released, so setting the object that is already in the slot
  // cannot destroy it.
  if (info) info->AddRef();
  if (t_error.info) t_error.info->Release();
  t_error.info = info;
  return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  if (!t_error.info) return S_FALSE;
  *out = t_error.info;
  // The slot's reference moves to the caller, hence no AddRef. A second call in a row answers
  // S_FALSE.
  t_error.info = nullptr;
  return S_OK;
}
