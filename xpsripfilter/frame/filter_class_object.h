#pragma once
// The COM entry points of a render filter module, shared by both flavours:
// the pipeline asks DllGetClassObject for the filter interface directly
// (there is no class factory). Inline, so that each module compiles them
// against its own flavour's page output.

#include <atomic>
#include <new>

#include "platform/com/unknown.h"
#include "xpsripfilter/records/filter_trace.h"
#include "xpsripfilter/frame/xps_filter.h"

namespace zepxps {

// Nothing lowers the count: the engine's pools and tables live in module globals.
inline std::atomic<LONG> g_filter_module_locks{0};

inline HRESULT FilterGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  FilterTrace(TraceSource::kClassObject, 0);
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Both flavours serve the one filter class; the module decides the output.
  if (!IsEqualCLSID(clsid, CLSID_ZEXVFilterPCL)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* filter = new (std::nothrow) CXpsRenderFilter(CreatePageOutput());
  if (!filter) return E_OUTOFMEMORY;
  const HRESULT hr = filter->QueryInterface(riid, ppv);
  filter->Release();
  if (SUCCEEDED(hr)) ++g_filter_module_locks;
  return hr;
}

inline HRESULT FilterCanUnloadNow() { return g_filter_module_locks.load() == 0 ? S_OK : S_FALSE; }

}  // namespace zepxps
