#pragma once
// What the PrintTicket providers of this system's GDI drivers share as COM
// objects: the module's object and lock counts, the class factory the print
// system reaches through DllGetClassObject, and the slots that answer the
// same for every driver. Each module instantiates these with its own
// provider type; the counts are the module's own.

#include <atomic>
#include <new>

#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/memory/memory.h"
#include "platform/spooler/print_ticket_provider.h"

namespace printschema {

struct ProviderCounts {
  std::atomic<LONG> objects{0};  // live providers and references on the factory
  std::atomic<LONG> locks{0};    // LockServer
};

// The slots a driver's provider answers alike; `Derived` is allocated in
// one fixed global-memory block by Create() and freed by the last Release.
template <class Derived>
class TicketProviderBase : public IPrintTicketProvider {
 public:
  static Derived* Create() {
    void* block = GlobalAlloc(GPTR, sizeof(Derived));
    return block ? new (block) Derived() : nullptr;
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return ze::QueryOwnInterface<IPrintTicketProvider>(this, riid, ppv);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) {
      // Every object freed was handed out by the factory, and counted.
      auto* self = static_cast<Derived*>(this);
      self->~Derived();
      GlobalFree(self);
      Derived::Counts().objects.fetch_sub(1);
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetSupportedVersions(HANDLE, INT** versions, INT* count) override {
    if (!versions || !count) return E_INVALIDARG;
    *count = 0;
    *versions = static_cast<INT*>(CoTaskMemAlloc(sizeof(INT)));
    if (!*versions) return E_OUTOFMEMORY;
    (*versions)[0] = 1;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryDeviceNamespace(BSTR* deviceNamespace) override {
    if (!deviceNamespace) return E_INVALIDARG;
    *deviceNamespace = SysAllocString(Derived::kNamespace);
    return *deviceNamespace ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE ValidatePrintTicket(IXMLDOMDocument2* ticket) override {
    return ticket ? S_PT_NO_CONFLICT : E_INVALIDARG;
  }

 protected:
  TicketProviderBase() = default;
  ~TicketProviderBase() = default;
  // BindPrinter's outputs: options 0 and the one private namespace (none
  // when the array cannot be allocated).
  static void PublishNamespace(SHIMOPTS* options, INT* count, BSTR** namespaces) {
    *options = SHIMOPTS_DEFAULT;
    auto* array = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
    if (!array) return;
    array[0] = SysAllocString(Derived::kNamespace);
    if (!array[0]) {
      CoTaskMemFree(array);
      return;
    }
    *namespaces = array;
    *count = 1;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// The factory is static: its references count for the module.
template <class Provider>
class ProviderClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return ze::QueryOwnInterface<IClassFactory>(this, riid, ppv);
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    Provider::Counts().objects.fetch_add(1);
    return 1;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    return static_cast<ULONG>(Provider::Counts().objects.fetch_sub(1) - 1);
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Provider* p = Provider::Create();
    if (!p) return E_OUTOFMEMORY;
    // Counted once it is handed out; a failed query frees it again and the
    // count is as before.
    Provider::Counts().objects.fetch_add(1);
    const HRESULT hr = p->QueryInterface(riid, ppv);
    p->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      Provider::Counts().locks.fetch_add(1);
    else
      Provider::Counts().locks.fetch_sub(1);
    return S_OK;
  }
};

// DllGetClassObject and DllCanUnloadNow of a module serving `factory`.
inline HRESULT ProviderGetClassObject(IClassFactory& factory, REFCLSID clsid, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(clsid, CLSID_PTProvider)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, ppv);
}
inline HRESULT ProviderCanUnloadNow(const ProviderCounts& counts) {
  return counts.objects.load() != 0 || counts.locks.load() != 0 ? S_FALSE : S_OK;
}

}  // namespace printschema
