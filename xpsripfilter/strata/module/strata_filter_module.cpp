// The COM entry points of the Strata render filter. The pipeline asks
// DllGetClassObject for the filter interface directly: there is no class
// factory. The Strata filter object is the same filter class as the PCL
// one, with the Strata page output; the module that serves it tells them
// apart.

#include <atomic>
#include <new>

#include "xpsripfilter/frame/filter_trace.h"
#include "xpsripfilter/frame/xps_filter.h"

namespace {
std::atomic<LONG> g_module_locks{0};
constexpr const CLSID& kStrataFilterClass = zepxps::CLSID_ZEXVFilterPCL;
}  // namespace

extern "C" ZE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  zepxps::FilterTrace(zepxps::TraceSource::kClassObject, 0);
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(clsid, kStrataFilterClass)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* filter = new (std::nothrow) zepxps::CXpsRenderFilter(zepxps::CreatePageOutput());
  if (!filter) return E_OUTOFMEMORY;
  HRESULT hr = filter->QueryInterface(riid, ppv);
  filter->Release();
  // Nothing lowers the count: the engine's pools and tables live in module globals.
  if (SUCCEEDED(hr)) ++g_module_locks;
  return hr;
}

extern "C" ZE_EXPORT HRESULT DllCanUnloadNow() { return g_module_locks.load() == 0 ? S_OK : S_FALSE; }
