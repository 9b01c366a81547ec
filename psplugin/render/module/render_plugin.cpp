// The rendering plug-in module: its one COM class, the class factory and
// the exports the PostScript driver loads it by.

#include <atomic>
#include <new>

#include "platform/base/last_error.h"
#include "platform/com/class_factory.h"
#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/module/module.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/render/render_pdev.h"

namespace {

// Live plug-in objects and class factory locks; DllCanUnloadNow agrees to unloading only when both
// are zero.
std::atomic<LONG> g_objects{0};
std::atomic<LONG> g_locks{0};
HMODULE g_module = nullptr;

// The object the PostScript driver calls for rendering. It starts with one reference, owned by its
// creator, and counts itself in g_objects while it lives. PublishDriverInterface has to come
// before Command and WritePrinter if these are to have the driver's callback, since they pass on
// driver_ as it stands, null included.
class CPsRenderPlugin final : public IPrintOemPS2 {
 public:
  CPsRenderPlugin() { ++g_objects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintOemPS::iid) || IsEqualIID(riid, IPrintOemPS2::iid)) {
      *ppv = static_cast<IPrintOemPS2*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) {
      if (driver_) driver_->Release();
      --g_objects;
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override {
    if (!needed) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return E_FAIL;
    }
    switch (mode) {
      case OEMGI_GETSIGNATURE:
      case OEMGI_GETVERSION: {
        *needed = sizeof(DWORD);
        // The needed size is already stored here, so a caller can ask with a null buffer, read the
        // size from the failed call and call again.
        if (!buffer || size < sizeof(DWORD)) {
          SetLastError(ERROR_INSUFFICIENT_BUFFER);
          return E_FAIL;
        }
        ze::Le32 value;
        value.set(mode == OEMGI_GETSIGNATURE ? kPsOemSignature : kPsOemVersion);
        // Copied as bytes, so the caller's buffer needs no particular alignment.
        std::memcpy(buffer, &value, sizeof value);
        return S_OK;
      }
      case OEMGI_GETPUBLISHERINFO:
        *needed = 8;
        return E_FAIL;
      default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
  }
  HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM param) override {
    return HandlePsRenderDevMode(mode, param, DriverPaperList);
  }
  HRESULT STDMETHODCALLTYPE EnableDriver(DWORD, DWORD, DRVENABLEDATA* data) override {
    if (!data) return E_FAIL;
    data->iDriverVersion = PRINTER_OEMINTF_VERSION;
    // The count and the table belong together: the driver reads this many entries from
    // PsDdiHookTable, which is handed over by address and not copied.
    data->c = kPsHookCount;
    data->pdrvfn = PsDdiHookTable;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DisableDriver() override {
    if (driver_) driver_->Release();
    // Cleared so that the final Release does not give the same reference back twice, and so that a
    // later PublishDriverInterface can store a new callback.
    driver_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnablePDEV(PDEVOBJ pdevobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO* gdi_info, ULONG,
                                       DEVINFO*, DRVENABLEDATA* driver_data, PDEVOEM* pdev) override {
    PsRenderPdev* made = CreatePsOemPdev(pdevobj, gdi_info, driver_data);
    // On failure the caller's pointer is set to null as well, so it never holds a stale value.
    if (pdev) *pdev = made;
    return made ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE DisablePDEV(PDEVOBJ pdevobj) override {
    if (pdevobj) {
      DeletePsOemPdev(static_cast<PsRenderPdev*>(pdevobj->pdevOEM));
      // The driver's structure outlives this call, so it must not keep a pointer to the deleted
      // data.
      pdevobj->pdevOEM = nullptr;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ResetPDEV(PDEVOBJ, PDEVOBJ) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* driver) override {
    // The first callback stays: a repeated call succeeds without taking another reference or
    // replacing it.
    if (driver_) return S_OK;
    if (!driver) return E_FAIL;
    IPrintOemDriverPS* callback = nullptr;
    if (FAILED(driver->QueryInterface(IPrintOemDriverPS::iid, reinterpret_cast<void**>(&callback))) || !callback)
      return E_FAIL;
    // QueryInterface has already added the reference that driver_ now owns, so no AddRef follows.
    driver_ = callback;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Command(PDEVOBJ pdevobj, DWORD index, PVOID, DWORD, DWORD* result) override {
    const bool ok = InjectPostScript(pdevobj, index, driver_, g_module);
    // Read directly after the failed injection, before another system call can overwrite the error
    // code. The S_FALSE returned next still passes a SUCCEEDED test, so the failure shows in the
    // result value and in a comparison with S_OK.
    if (result) *result = ok ? 0 : GetLastError();
    return ok ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE WritePrinter(PDEVOBJ pdevobj, PVOID buffer, DWORD size, PDWORD written) override {
    return PsRenderWritePrinter(pdevobj, buffer, size, written, driver_);
  }
  HRESULT STDMETHODCALLTYPE GetPDEVAdjustment(PDEVOBJ, DWORD, PVOID, DWORD, BOOL*) override { return E_NOTIMPL; }

 private:
  std::atomic<ULONG> refs_{1};
  IPrintOemDriverPS* driver_ = nullptr;  // one reference, from PublishDriverInterface
};

}  // namespace

extern "C" ZE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return ze::GetPlainClassObject<CPsRenderPlugin>(clsid, CLSID_OEMRENDER, &g_locks, riid, ppv);
}

extern "C" ZE_EXPORT HRESULT DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  // Kept from process attach, so that Command can pass InjectPostScript this module's own handle.
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}
