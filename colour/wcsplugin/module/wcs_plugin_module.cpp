// The COM server of the device-model plug-in: one class, its class factory
// and the module exports. On this platform "registration" enters the class
// into the process's class table, which stands in for the registry's
// in-process servers.

#include <mutex>

#include "colour/wcsplugin/module/wcs_build_params.h"
#include "colour/wcsplugin/module/wcs_device_model_plugin.h"
#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/module/module.h"

namespace zewcs {

// The generated tables of this build's printer family.
extern const WcsTablePair kWcsTablePairs[kTablePairCount];

namespace {

const WcsTableSet kTables = {kWcsTablePairs, kWhiteSnapTolerance};

class PluginClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return ze::QueryOwnInterface<IClassFactory>(this, riid, ppv);
  }
  // The factory is a module global; its references keep the module loaded.
  ULONG STDMETHODCALLTYPE AddRef() override {
    LockModule();
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    UnlockModule();
    return 1;
  }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An aggregating caller must ask for the inner unknown.
    if (outer && !IsEqualIID(riid, IUnknown::iid)) return CLASS_E_NOAGGREGATION;
    IUnknown* inner = nullptr;
    HRESULT hr = CDeviceModelPluginSample::Create(outer, kTables, &inner);
    if (FAILED(hr)) return hr;
    hr = inner->QueryInterface(riid, ppv);
    inner->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      LockModule();
    } else {
      UnlockModule();
    }
    return S_OK;
  }
};

PluginClassFactory g_factory;

std::mutex g_registration_lock;
DWORD g_registration_cookie = 0;

}  // namespace
}  // namespace zewcs

extern "C" ZE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(clsid, zewcs::CLSID_ZepDeviceModelPlugin)) return CLASS_E_CLASSNOTAVAILABLE;
  return zewcs::g_factory.QueryInterface(riid, ppv);
}

extern "C" ZE_EXPORT HRESULT DllCanUnloadNow() { return zewcs::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

extern "C" ZE_EXPORT HRESULT DllRegisterServer() {
  std::lock_guard<std::mutex> hold(zewcs::g_registration_lock);
  if (zewcs::g_registration_cookie != 0) return S_OK;
  // The class table holds the factory of this module's data: the module
  // stays loaded however often its registrar frees it.
  if (!ze::module::KeepModuleLoaded(&zewcs::g_factory)) return E_FAIL;
  return CoRegisterClassObject(zewcs::CLSID_ZepDeviceModelPlugin, &zewcs::g_factory, CLSCTX_INPROC_SERVER,
                               REGCLS_MULTIPLEUSE, &zewcs::g_registration_cookie);
}

extern "C" ZE_EXPORT HRESULT DllUnregisterServer() {
  std::lock_guard<std::mutex> hold(zewcs::g_registration_lock);
  if (zewcs::g_registration_cookie == 0) return S_OK;
  HRESULT hr = CoRevokeClassObject(zewcs::g_registration_cookie);
  if (SUCCEEDED(hr)) zewcs::g_registration_cookie = 0;
  return hr;
}
