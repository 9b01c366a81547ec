#pragma once
// The class factory of a module that serves one class whose objects are
// made with a plain `new`, and the DllGetClassObject over it.

#include <atomic>
#include <new>

#include "platform/com/com.h"
#include "platform/com/com_object.h"

namespace ze {

// `locks` counts LockServer for the module's DllCanUnloadNow.
template <class Object>
class PlainClassFactory final : public ComObject<IClassFactory> {
 public:
  explicit PlainClassFactory(std::atomic<LONG>* locks) : locks_(locks) {}
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) Object;
    if (!object) return E_OUTOFMEMORY;
    // A refused interface lets the new object go again.
    const HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      ++*locks_;
    else
      --*locks_;
    return S_OK;
  }

 private:
  std::atomic<LONG>* locks_;
};

// DllGetClassObject of a module whose one class is `served`.
template <class Object>
HRESULT GetPlainClassObject(REFCLSID clsid, REFCLSID served, std::atomic<LONG>* locks, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(clsid, served)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) PlainClassFactory<Object>(locks);
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

}  // namespace ze
