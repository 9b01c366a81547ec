// ZEXW_UI (ZEXV_UI) as the XPS driver's user-interface plug-in: the module
// entry, the exports the system calls by ordinal, the class factory and the
// plug-in object with the slots of IPrintOemUI2. No C++ exception leaves a
// slot: each answers E_FAIL instead.

#include "xpsplugin/com/xps_com.h"

#include <new>

#include "driver/core/lookups.h"
#include "driver/core/module_state.h"
#include "platform/base/last_error.h"
#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/com/interlocked.h"
#include "platform/memory/memory.h"
#include "platform/module/exports.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/com/xps_install.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_family.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_paths.h"
#include "xpsplugin/settings/xps_form_lists.h"
#include "xpsplugin/sheet/xps_sheet.h"

namespace {

// Raised and lowered through XpsObjectCreated and XpsObjectDestroyed by the constructors and
// destructors below. Interlocked, because COM objects may be made and released on different
// threads.
LONG volatile g_live = 0;
// Kept apart from the object count because a lock outlasts the factory it was taken through.
LONG volatile g_locks = 0;
// Entry points filled in from outside through XpsComSeamTable. An empty one is allowed: the event
// slot then answers E_NOTIMPL and the factory E_NOINTERFACE.
XpsComSeams g_seams;

// Whatever f returns passes through unchanged; only a throw becomes E_FAIL. The last error is not
// set on that path, so a caller may find an older value there.
template <typename F>
HRESULT Guarded(F&& f) {
  try {
    return f();
  } catch (...) {
    return E_FAIL;
  }
}

// E_FAIL carries no detail, so the reason travels in the thread's last error.
HRESULT Fail(DWORD error) {
  SetLastError(error);
  return E_FAIL;
}

// Lives by its reference count: the destructor is private, so outside code can end it only through
// Release. It counts itself as live from construction to destruction, which keeps DllCanUnloadNow
// at S_FALSE meanwhile.
class OemUiPlugin final : public ze::ComObject<IPrintOemUI2> {
 public:
  OemUiPlugin() { XpsObjectCreated(); }
  OemUiPlugin(const OemUiPlugin&) = delete;
  OemUiPlugin& operator=(const OemUiPlugin&) = delete;

  HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override {
    // Checked before anything is written, so a bad mode leaves both the buffer and the needed size
    // alone.
    if (!needed || (mode != OEMGI_GETSIGNATURE && mode != OEMGI_GETVERSION && mode != OEMGI_GETREQUESTEDHELPERINTERFACES))
      return Fail(ERROR_INVALID_PARAMETER);
    *needed = sizeof(DWORD);
    // Also serves as the size query: a null buffer gets 4 in needed along with this error, and the
    // caller can come back with room for one DWORD.
    if (!buffer || size < sizeof(DWORD)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    const DWORD value = mode == OEMGI_GETSIGNATURE ? kXpsUiSignature : mode == OEMGI_GETVERSION ? 1 : OEMPUBLISH_IPRINTCOREHELPER;
    *static_cast<DWORD*>(buffer) = value;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM param) override {
    return Guarded([&]() -> HRESULT {
      // Relies on the four modes being consecutive, from OEMDM_SIZE up to OEMDM_MERGE. The default
      // branch below can then only mean a merge.
      if (!param || mode < OEMDM_SIZE || mode > OEMDM_MERGE) return Fail(ERROR_INVALID_PARAMETER);
      switch (mode) {
        case OEMDM_SIZE: param->cbBufSize = kOemDevmodeSize; return S_OK;
        case OEMDM_DEFAULT: return BuildDefaultOemDevmode(param) ? S_OK : E_FAIL;
        // A conversion that leaves no valid part is a failure, not a success.
        case OEMDM_CONVERT: return ConvertOemDevmode(param) ? S_OK : E_FAIL;
        default:
          // A merge is a conversion followed by validation of the result. The order matters:
          // without a converted part there is nothing to validate.
          if (!ConvertOemDevmode(param)) return E_FAIL;
          ValidateOemDevmode(param);
          return S_OK;
      }
    });
  }

  // Keeps the first helper offered and ignores later ones with S_OK. The reference that
  // QueryInterface hands over belongs to helper_ until the destructor releases it.
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* driver) override {
    if (helper_) return S_OK;
    if (!driver) return E_FAIL;
    void* helper = nullptr;
    const HRESULT hr = driver->QueryInterface(IPrintCoreHelper::iid, &helper);
    // Success with a null pointer counts as failure too, so helper_ is set only to something
    // usable.
    if (FAILED(hr) || !helper) return E_FAIL;
    helper_ = static_cast<IPrintCoreHelper*>(helper);
    return hr;
  }

  HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD, POEMCUIPPARAM) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lparam) override {
    // helper_ is still null here if no driver interface has been published.
    return Guarded([&] { return OemDocumentPropertySheets(info, lparam, helper_); });
  }
  HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lparam) override {
    return Guarded([&] { return OemDevicePropertySheets(info, lparam, helper_); });
  }
  HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, PDEVMODEW, PVOID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ obj, HANDLE printer, PWSTR device, WORD capability, PVOID output,
                                               PDEVMODEW pub, PVOID oem, DWORD old, DWORD* result) override {
    return Guarded([&] { return OemDeviceCapabilities(obj, printer, device, capability, output, pub, oem, old, result); });
  }
  HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD, PBYTE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR printer, INT event, DWORD, LPARAM) override {
    // The guarded result is dropped on purpose: even an exception in the handler ends as S_OK for
    // the caller.
    Guarded([&] {
      XpsHandlePrinterEvent(printer, event);
      return S_OK;
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DriverEvent(DWORD, DWORD, LPBYTE, LPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG queryMode, VOID* data,
                                              ULONG* size, FLONG* flags) override {
    static constexpr char16_t kProfile[] = u"OEMPROFILE.icm";
    constexpr ULONG kBytes = 32;
    if (queryMode != QCP_DEVICEPROFILE || !size) return E_FAIL;
    // The size is in bytes, both ways. With 31 the call fails and sets 32, the value to repeat it
    // with.
    if (!data || *size < kBytes) {
      *size = kBytes;
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // Bytes to UTF-16 units: 32 bytes give 16. The loop keeps one unit free for the NUL; here it
    // stops at the end of the name, after 14 units, and the NUL goes to out[14].
    const ULONG chars = *size / 2;
    auto* out = static_cast<char16_t*>(data);
    ULONG i = 0;
    for (; i + 1 < chars && kProfile[i]; ++i) out[i] = kProfile[i];
    out[i] = 0;
    *size = kBytes;
    if (flags) *flags = QCP_PROFILEDISK;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE, HANDLE, PWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE, PDEVMODEW, DWORD, LPBYTE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inSize, PVOID in, ULONG outSize,
                                          PVOID out, PINT result) override {
    return Guarded([&] {
      return g_seams.documentEvent ? g_seams.documentEvent(printer, dc, escape, inSize, in, outSize, out, result, helper_)
                                   : E_NOTIMPL;
    });
  }

 private:
  // The helper goes before the live count drops. The other way round, the module could report
  // itself free to unload while this object was still calling out.
  ~OemUiPlugin() override {
    if (helper_) helper_->Release();
    XpsObjectDestroyed();
  }
  IPrintCoreHelper* helper_ = nullptr;
};

class OemClassFactory final : public ze::ComObject<IClassFactory> {
 public:
  // The id is copied into a member, since the factory can outlive the caller's reference to it.
  explicit OemClassFactory(const CLSID& clsid) : clsid_(clsid) { XpsObjectCreated(); }
  OemClassFactory(const OemClassFactory&) = delete;
  OemClassFactory& operator=(const OemClassFactory&) = delete;

  // The interface asked for decides which object is made; for IUnknown,
  // which both answer, the class does.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return Guarded([&]() -> HRESULT {
      // True only for IUnknown from the provider class. IPrintOemUI2 from that same class gives
      // false and so a UI object.
      const bool providerFirst = IsEqualIID(riid, IUnknown::iid) && IsEqualCLSID(clsid_, kXpsPtProviderClsid);
      if (!providerFirst) {
        auto* ui = new (std::nothrow) OemUiPlugin;
        if (!ui) return E_OUTOFMEMORY;
        // On success the caller holds the reference QueryInterface took, and the Release below
        // gives up the maker's own. On failure that Release destroys the object.
        const HRESULT hr = ui->QueryInterface(riid, ppv);
        ui->Release();
        if (SUCCEEDED(hr)) return hr;
      }
      // Reached for the provider's IUnknown and for an interface the UI object turned down,
      // whichever class was asked.
      return g_seams.createProvider ? g_seams.createProvider(riid, ppv) : E_NOINTERFACE;
    });
  }
  // Each lock needs its own unlock, but any factory of the module may do it, as the count is
  // global.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      InterlockedIncrement(&g_locks);
    else
      InterlockedDecrement(&g_locks);
    return S_OK;
  }

 private:
  ~OemClassFactory() override { XpsObjectDestroyed(); }
  CLSID clsid_;
};

}  // namespace

// Hands out the table itself, not a copy. The entries are read at each call, so a change takes
// effect for objects that already exist.
XpsComSeams& XpsComSeamTable() { return g_seams; }
LONG XpsLiveObjects() { return g_live; }
void XpsObjectCreated() { InterlockedIncrement(&g_live); }
void XpsObjectDestroyed() { InterlockedDecrement(&g_live); }

extern "C" ZE_EXPORT HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Both classes share one factory type, which remembers the id it was made for and uses it in
  // CreateInstance.
  if (!IsEqualCLSID(clsid, kXpsUiPluginClsid) && !IsEqualCLSID(clsid, kXpsPtProviderClsid))
    return CLASS_E_CLASSNOTAVAILABLE;
  return Guarded([&]() -> HRESULT {
    auto* factory = new (std::nothrow) OemClassFactory(clsid);
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
  });
}

extern "C" ZE_EXPORT HRESULT STDMETHODCALLTYPE DllCanUnloadNow() {
  // Factories count as objects here, so a client holding only a factory still keeps the module
  // loaded.
  return (g_live > 0 || g_locks > 0) ? S_FALSE : S_OK;
}

// Sets up the model family and module state on process attach and frees the tables and state on
// process detach; thread notices are ignored. It returns TRUE on every path, even after an
// exception, so the load is not refused from here.
extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  try {
    if (reason == DLL_PROCESS_ATTACH) {
      const XpsFamilyRecord& family = XpsModuleFamily();
      XpsSelectFamily(family);
      DriverModuleAttach(instance, {family.family, family.moduleName, family.dataFile, ModelDataReader::kUserInterface});
      XpsInitIniPath();
    } else if (reason == DLL_PROCESS_DETACH) {
      XpsFreeModelTable();
      FreeUserPaperTable();
      DriverModuleDetach();
    }
  } catch (...) {
  }
  return TRUE;
}

namespace {
// The numbers the system calls the exports by. 1 to 5 (the installer
// entries and the controls' window procedures) come with their modules.
const ZeOrdinalExport kOrdinals[] = {{1, "ConfigDeviceOptionExp"}, {2, "LayoutPreviewProc"},
                                     {3, "MemBmpWndProc"},         {4, "NotifyDrvInstToPrinter"},
                                     {5, "RgnSelectWndProc"},      {6, "DllCanUnloadNow"},
                                     {7, "DllGetClassObject"}};
}  // namespace
// Callers bind by number, so an entry must keep its ordinal; the tests look up 6 and 7 this way.
ZE_DEFINE_ORDINALS(kOrdinals);
