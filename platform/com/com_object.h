#pragma once
// Reference counting and interface lookup for the heap objects of this
// layer and of the modules: one definition instead of one per class.

#include <atomic>

#include "platform/com/unknown.h"

namespace ze {

// An object implementing `Interface`. QueryInterface answers IUnknown,
// `Interface` and the interfaces `Interface` derives from that are listed in
// `Bases` (IStream's ISequentialStream, say). The count starts at 1: the
// creator holds the first reference; the last Release deletes the object.
template <class Interface, class... Bases>
class ComObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, Interface::iid) || (IsEqualIID(riid, Bases::iid) || ...)) {
      *ppv = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

// QueryInterface of an object that answers IUnknown and `Interface` alone
// and keeps its own count (the static class factories of the modules).
template <class Interface>
HRESULT QueryOwnInterface(Interface* self, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, Interface::iid)) {
    *ppv = self;
    self->AddRef();
    return S_OK;
  }
  *ppv = nullptr;
  return E_NOINTERFACE;
}

}  // namespace ze
