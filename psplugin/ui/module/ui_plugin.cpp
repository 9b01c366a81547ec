// The user-interface plug-in module: its one COM class with the twenty
// slots the PostScript driver calls, the class factory and the exports the
// driver loads it by.

#include <atomic>
#include <cstring>
#include <new>

#include "platform/base/last_error.h"
#include "platform/com/class_factory.h"
#include "platform/com/com.h"
#include "platform/com/com_object.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/oemplugin/oem_cui.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/ui/doc_event.h"
#include "psplugin/ui/feature_keywords.h"
#include "psplugin/ui/install_defaults.h"
#include "psplugin/ui/color_page.h"
#include "psplugin/ui/job_options_page.h"
#include "psplugin/ui/printer_items.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/support_page.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_state.h"

namespace {

// Counts the live plug-in objects: the constructor raises it and the last Release lowers it.
// g_locks below is handed to the class object, and DllCanUnloadNow lets the module go only when
// both stand at zero.
std::atomic<LONG> g_objects{0};
std::atomic<LONG> g_locks{0};

constexpr DWORD kPsUiVersion = 1;
constexpr DWORD kHelpChars = 520;
constexpr char16_t kDeviceHeaderTitle[] = u"OEM UI Page";

// A null heap or a null block is simply skipped, so Release can pass both sheet blocks without
// checking whether either was ever made.
void FreeHeapBlock(HANDLE heap, void* block) {
  if (heap && block && HeapValidate(heap, 0, block)) HeapFree(heap, 0, block);
}

// The HRESULT is the same E_FAIL for each error, so the reason travels only through the thread's
// last error. Nothing that could change the last error may run between this call and the return to
// the driver.
HRESULT Fail(DWORD error) {
  SetLastError(error);
  return E_FAIL;
}

// The answer to the reasons after INIT, the same for both sheets.
LONG SheetReason(PPROPSHEETUI_INFO info, LPARAM lparam) {
  // Both sheet methods write the returned LONG into info->Result afterwards, so the return value
  // is what decides the final content. Reasons without a case answer 0.
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
    case PROPSHEETUI_REASON_DESTROY: return 1;
    case PROPSHEETUI_REASON_SET_RESULT: {
      const auto* set = reinterpret_cast<const SETRESULT_INFO*>(lparam);
      // A null lparam counts as a result of 0.
      info->Result = set ? static_cast<ULONG_PTR>(set->Result) : 0;
      return static_cast<LONG>(info->Result);
    }
    default: return 0;
  }
}

// One object serves a whole exchange with the driver. PublishDriverInterface and CommonUIProp fill
// state_, and DocumentPropertySheets later reads the sheet block from it; the device sheet keeps
// its own few handles in device_. The count starts at 1, so the creator already owns a reference.
class CPsUiPlugin final : public IPrintOemUI2 {
 public:
  CPsUiPlugin() { ++g_objects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    // The interfaces form one inheritance chain, so a single pointer answers all three, and asking
    // for IUnknown gives the same identity each time.
    if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPrintOemUI::iid) || IsEqualIID(riid, IPrintOemUI2::iid)) {
      *ppv = static_cast<IPrintOemUI2*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The decision rests on the value this very subtraction returned. Reading refs_ again could
    // show another thread's change, and two threads might both see zero.
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) {
      // This gives back the reference that QueryInterface handed out in PublishDriverInterface.
      if (state_.driver) state_.driver->Release();
      // The blocks are the heap's: freed only when the heap knows them.
      FreeHeapBlock(state_.heap, state_.sheet);
      FreeHeapBlock(state_.heap, state_.printerItems);
      --g_objects;
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override {
    // needed is required in each mode, since the size is reported through it even when the call
    // fails. A caller can pass a null buffer to learn the size: it gets E_FAIL,
    // ERROR_INSUFFICIENT_BUFFER and 4 in *needed.
    if (!needed || (mode != OEMGI_GETSIGNATURE && mode != OEMGI_GETVERSION && mode != OEMGI_GETPUBLISHERINFO))
      return Fail(ERROR_INVALID_PARAMETER);
    *needed = sizeof(DWORD);
    if (mode == OEMGI_GETPUBLISHERINFO) {
      *needed = 0;
      return Fail(ERROR_NOT_SUPPORTED);
    }
    if (!buffer || size < sizeof(DWORD)) return Fail(ERROR_INSUFFICIENT_BUFFER);
    ze::Le32 value;
    value.set(mode == OEMGI_GETSIGNATURE ? kPsOemSignature : kPsUiVersion);
    // Copied as bytes, so the driver's buffer needs no DWORD alignment.
    std::memcpy(buffer, &value, sizeof value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM param) override {
    CheckWinHelpOnce();
    // The defaults are passed as a callable, so the printer is asked for them only if
    // HandlePsUiDevMode calls it. The lambda itself copes with a null param by passing a null
    // printer handle.
    return HandlePsUiDevMode(mode, param, [param] { return PsUiDefaultsOf(param ? param->hPrinter : nullptr); });
  }
  HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* driver) override {
    // The first interface is kept for the object's life. A repeated call succeeds without querying
    // again, so no second reference is taken that Release would not give back.
    if (state_.driver) return S_OK;
    IPrintOemDriverUI* callback = nullptr;
    if (!driver || FAILED(driver->QueryInterface(IPrintOemDriverUI::iid, reinterpret_cast<void**>(&callback))) ||
        !callback) {
      state_.driver = nullptr;
      return E_FAIL;
    }
    state_.driver = callback;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD mode, POEMCUIPPARAM param) override {
    if ((mode != OEMCUIP_DOCPROP && mode != OEMCUIP_PRNPROP) || !param) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string ini;
    // Without the INI the call ends here, before the shared UI state or state_ has been changed.
    if (!FindDriverIniFiles(param->hPrinter, ini)) return E_FAIL;
    UiState().pluginIniPath = ini;
    WCHAR help[kHelpChars] = {};
    GetPrivateProfileStringW(u"DependentFiles", u"HELP", u"", help, kHelpChars, ini.c_str());
    // help holds 520 characters, but path holds 520 / 2 = 260 of them. The capacity handed to
    // BuildDriverFilePath is therefore the size in bytes, 520, not a count of characters.
    WCHAR path[kHelpChars / sizeof(WCHAR)] = {};
    DWORD capacity = sizeof path;
    // With no HELP entry, or a path that cannot be built, the shared path becomes empty, so a help
    // file found for an earlier printer does not linger.
    UiState().helpFilePath = *help && BuildDriverFilePath(path, &capacity, help) ? path : u"";
    if (mode == OEMCUIP_DOCPROP) {
      // Only the pointer is stored; the parameter block still belongs to the driver.
      state_.documentParam = param;
      return AddDocumentOptItems(state_, param);
    }
    state_.printerParam = param;
    return AddPrinterOptItems(state_, param);
  }
  HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lparam) override {
    CheckWinHelpOnce();
    if (!info || info->Version != PROPSHEETUI_INFO_VERSION) return Fail(ERROR_INVALID_PARAMETER);
    LONG result = 0;
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
      // The answer is 1 once the pages were added and 0 when state_ holds no sheet block to attach
      // them to.
      result = AddDocumentPages(info);
    } else {
      result = SheetReason(info, lparam);
    }
    info->Result = static_cast<ULONG_PTR>(result);
    return result;
  }
  HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lparam) override {
    CheckWinHelpOnce();
    if (!info || info->Version != PROPSHEETUI_INFO_VERSION) return Fail(ERROR_INVALID_PARAMETER);
    LONG result = 0;
    switch (info->Reason) {
      case PROPSHEETUI_REASON_INIT:
        // The handles arrive only with INIT, so they are kept in device_ for later calls on the
        // same object.
        device_.sheet = info->hComPropSheet;
        device_.sheetFunction = info->pfnComPropSheet;
        device_.init = reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit);
        result = 1;
        break;
      case PROPSHEETUI_REASON_GET_INFO_HEADER:
        // The title is a constant with static storage, so the pointer stays valid after this
        // method has returned.
        if (auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lparam)) header->pTitle = kDeviceHeaderTitle;
        result = 1;
        break;
      default: result = SheetReason(info, lparam); break;
    }
    info->Result = static_cast<ULONG_PTR>(result);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ, PDEVQUERYPRINT_INFO, PDEVMODEW, PVOID) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ, HANDLE, PWSTR, WORD, PVOID, PDEVMODEW, PVOID, DWORD,
                                               DWORD*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD, PBYTE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR printer, INT event, DWORD, LPARAM) override {
    // A positive answer from OnPrinterInitialize means failure; zero and negative values count as
    // success, as do all other events.
    if (event == PRINTER_EVENT_INITIALIZE) return OnPrinterInitialize(printer) > 0 ? E_FAIL : S_OK;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DriverEvent(DWORD, DWORD, LPBYTE, LPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG query, VOID* data,
                                              ULONG* size, FLONG* flags) override {
    constexpr char16_t kProfile[] = u"OEMPROFILE.icm";
    // The name takes 14 characters and a terminator, 30 bytes in all. The record is cleared first,
    // so its last two bytes are zero rather than left-over memory.
    constexpr ULONG kProfileBytes = 32;
    if (query != 0 || !size) return E_FAIL;
    // The usual two-step query: a call without a buffer, or with one under 32 bytes, fails but
    // leaves the needed size in *size.
    if (!data || *size < kProfileBytes) {
      *size = kProfileBytes;
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memset(data, 0, kProfileBytes);
    std::memcpy(data, kProfile, sizeof kProfile);
    *size = kProfileBytes;
    // Tells the caller that the data is the name of a profile file, not the profile itself.
    if (flags) *flags = QCP_PROFILEDISK;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE, HANDLE, PWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE, PDEVMODEW, DWORD, LPBYTE) override { return E_NOTIMPL; }
  // The driver's own pages stay: the flag only tells the pages.
  HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD mode) override {
    if (mode == 1 || mode == 2) state_.hideStandardUI = true;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE printer, HDC dc, INT event, ULONG in_size, PVOID in, ULONG out_size,
                                          PVOID out, PINT result) override {
    // The handler works on a local copy, so it can rely on a valid pointer when result is null.
    // The copy starts from *result and is written back even on failure, so an untouched answer
    // returns unchanged.
    ULONG answer = result ? static_cast<ULONG>(*result) : 0;
    const HRESULT hr = HandlePsDocumentEvent(printer, dc, event, in_size, in, out_size, out, &answer);
    if (result) *result = static_cast<INT>(answer);
    return hr;
  }

 private:
  LONG AddDocumentPages(PPROPSHEETUI_INFO info) {
    PsUiSheetState* state = state_.sheet;
    if (!state) return 0;
    // These three fields must be set before the pages are added, because each Add function
    // receives only the state.
    state->sheet = info->hComPropSheet;
    state->sheetFunction = info->pfnComPropSheet;
    state->init = reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit);
    state->jobOptionsPage = AddJobOptionsPage(*state);
    state->colorPage = AddColorPage(*state);
    state->supportPage = AddSupportPage(*state);
    return 1;
  }

  std::atomic<ULONG> refs_{1};
  PsUiObjectState state_;
  struct {
    HANDLE sheet = nullptr;
    PFNCOMPROPSHEET sheetFunction = nullptr;
    OEMUIPSPARAM* init = nullptr;
  } device_;
};

}  // namespace

extern "C" ZE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return ze::GetPlainClassObject<CPsUiPlugin>(clsid, CLSID_OEMUI, &g_locks, riid, ppv);
}

extern "C" ZE_EXPORT HRESULT DllCanUnloadNow() { return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE; }

extern "C" ZE_EXPORT int NotifyDrvInstToPrinter(HANDLE printer, LPCWSTR section) {
  std::u16string ini;
  // When no INI is found the earlier path stays in place, and the duplex setting is applied all
  // the same.
  if (FindDriverIniFiles(printer, ini)) UiState().pluginIniPath = ini;
  return ApplyInstallerDuplex(printer, section);
}

// The installer's detection of the installed options through the maker's
// option modules.
extern "C" ZE_EXPORT BOOL ConfigDeviceOptionExp(HANDLE printer) { return DetectInstalledOptions(printer); }

extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    UiState().pluginModule = module;
    UiState().supportResourceModule = nullptr;
  } else if (reason == DLL_PROCESS_DETACH && UiState().supportResourceModule) {
    FreeLibrary(UiState().supportResourceModule);
    UiState().supportResourceModule = nullptr;
  }
  return TRUE;
}
