#pragma once
// The user-interface plug-in interface of the system's printer drivers
// (IPrintOemUI2, one declaration that every plug-in answers), the core
// driver's helper interface it is handed, and the codes of its slots.
// Slots are in table order: a plug-in built here is called by position.

#include "platform/base/types.h"
#include "platform/com/unknown.h"
#include "platform/gdi/gdi.h"
#include "platform/oemplugin/oem_devmode.h"
#include "platform/spooler/devmode.h"
#include "platform/ui/window.h"

typedef ULONG FLONG;
typedef INT* PINT;

// Records the core driver owns; a plug-in only passes them on.
struct OEMUIOBJ;
typedef OEMUIOBJ* POEMUIOBJ;
struct OEMCUIPPARAM;
typedef OEMCUIPPARAM* POEMCUIPPARAM;
struct DEVQUERYPRINT_INFO;
typedef DEVQUERYPRINT_INFO* PDEVQUERYPRINT_INFO;
struct PROPSHEETUI_INFO;  // the property-sheet host's record
typedef PROPSHEETUI_INFO* PPROPSHEETUI_INFO;

// What the core driver hands a plug-in's property-sheet slots (their
// LPARAM): the printer, the heap for the plug-in's own records and the
// DEVMODE being edited, the public part and the plug-in's part.
struct OEMUIPSPARAM {
  DWORD cbSize;
  POEMUIOBJ poemuiobj;
  HANDLE hPrinter;
  PWSTR pPrinterName;
  HANDLE hModule;
  HANDLE hOEMHeap;
  PDEVMODEW pPublicDM;
  PVOID pOEMDM;
  PVOID pOEMUserData;
  DWORD dwFlags;  // DM_NOPERMISSION (document), DPS_NOPERMISSION (device)
  PVOID pOemEntry;
};
typedef OEMUIPSPARAM* POEMUIPSPARAM;

// GetInfo modes (platform/oemplugin/oem_ps.h has the same).
#ifndef OEMGI_GETSIGNATURE
#define OEMGI_GETSIGNATURE 1
#define OEMGI_GETINTERFACEVERSION 2
#define OEMGI_GETVERSION 3
#define OEMGI_GETPUBLISHERINFO 4
#endif
#define OEMGI_GETREQUESTEDHELPERINTERFACES 5
// The helper interfaces a plug-in may ask for (mode 5's answer).
#define OEMPUBLISH_IPRINTCOREHELPER 0x00000001

// Printer events (DrvPrinterEvent).
#define PRINTER_EVENT_ADD_CONNECTION 1
#define PRINTER_EVENT_DELETE_CONNECTION 2
#define PRINTER_EVENT_INITIALIZE 3
#define PRINTER_EVENT_DELETE 4
#define PRINTER_EVENT_CACHE_REFRESH 5
#define PRINTER_EVENT_CACHE_DELETE 6
#define PRINTER_EVENT_ATTRIBUTES_CHANGED 7

// QueryColorProfile: the data names a profile file.
#define QCP_DEVICEPROFILE 0x0000
#define QCP_PROFILEMEMORY 0x0001
#define QCP_PROFILEDISK 0x0002

// DeviceCapabilities: the plug-in's answer replaces the core driver's.
#define S_DEVCAP_OUTPUT_FULL_REPLACEMENT ze_hr(0x0004DC01u)

// A feature of the core driver and one of its options, by keyword.
struct PRINT_FEATURE_OPTION {
  LPCSTR pszFeature;
  LPCSTR pszOption;
};
typedef PRINT_FEATURE_OPTION* PPRINT_FEATURE_OPTION;

// SetOptions: what became of the conflicts among the options.
#define SETOPTIONS_RESULT_NO_CONFLICT 0
#define SETOPTIONS_RESULT_CONFLICT_RESOLVED 1
#define SETOPTIONS_RESULT_CONFLICT_REMAINED 2

// The core driver's helper: its features and their options. Keyword lists
// and texts it hands out are its own, valid while it lives. A helper that
// plays only part of a core answers E_NOTIMPL for the rest.
struct IPrintCoreHelper : IUnknown {
  ZE_INTERFACE_IID(0xA89EC53E, 0x3905, 0x49C6, 0x9C, 0x1A, 0xC0, 0xA8, 0x81, 0x17, 0xFD, 0xB6);
  // The option of `feature` in `devmode` (cbSize bytes), or in the core's
  // own current DEVMODE when `devmode` is null.
  virtual HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW* devmode, DWORD cbSize, LPCSTR feature, LPCSTR* option) {
    (void)devmode, (void)cbSize, (void)feature;
    if (option) *option = nullptr;
    return E_NOTIMPL;
  }
  // The pairs applied to `devmode` (null: the core's own); with
  // `resolveConflicts` the core settles what the pairs leave in conflict.
  virtual HRESULT STDMETHODCALLTYPE SetOptions(DEVMODEW* devmode, DWORD cbSize, BOOL resolveConflicts,
                                               const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                               DWORD* result) {
    (void)devmode, (void)cbSize, (void)resolveConflicts, (void)pairs, (void)count;
    if (written) *written = 0;
    if (result) *result = SETOPTIONS_RESULT_NO_CONFLICT;
    return E_NOTIMPL;
  }
  // The keywords of every feature the core has.
  virtual HRESULT STDMETHODCALLTYPE EnumFeatures(LPCSTR** features, DWORD* count) {
    if (features) *features = nullptr;
    if (count) *count = 0;
    return E_NOTIMPL;
  }
};

// The older interface: a plug-in answering IPrintOemUI2 refuses it.
struct IPrintOemUI : IUnknown {
  ZE_INTERFACE_IID(0xC6A7A9D0, 0x774C, 0x11D1, 0x94, 0x7F, 0x00, 0xA0, 0xC9, 0x06, 0x43, 0x8C);
};

struct IPrintOemUI2 : IUnknown {
  ZE_INTERFACE_IID(0x292515F9, 0xB54B, 0x489B, 0x92, 0x75, 0xBA, 0xB5, 0x68, 0x21, 0x39, 0x5E);
  virtual HRESULT STDMETHODCALLTYPE GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) = 0;
  virtual HRESULT STDMETHODCALLTYPE DevMode(DWORD mode, POEMDMPARAM param) = 0;
  virtual HRESULT STDMETHODCALLTYPE PublishDriverInterface(IUnknown* driver) = 0;
  virtual HRESULT STDMETHODCALLTYPE CommonUIProp(DWORD mode, POEMCUIPPARAM param) = 0;
  virtual HRESULT STDMETHODCALLTYPE DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE DevQueryPrintEx(POEMUIOBJ obj, PDEVQUERYPRINT_INFO info, PDEVMODEW pub,
                                                    PVOID oem) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeviceCapabilities(POEMUIOBJ obj, HANDLE printer, PWSTR device, WORD capability,
                                                       PVOID output, PDEVMODEW pub, PVOID oem, DWORD old,
                                                       DWORD* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpgradePrinter(DWORD level, PBYTE info) = 0;
  virtual HRESULT STDMETHODCALLTYPE PrinterEvent(PWSTR printer, INT event, DWORD flags, LPARAM lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE DriverEvent(DWORD event, DWORD level, LPBYTE info, LPARAM lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryColorProfile(HANDLE printer, POEMUIOBJ obj, PDEVMODEW pub, PVOID oem,
                                                      ULONG queryMode, VOID* data, ULONG* size, FLONG* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE FontInstallerDlgProc(HWND window, UINT message, WPARAM wparam,
                                                         LPARAM lparam) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateExternalFonts(HANDLE printer, HANDLE heap, PWSTR cartridges) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryJobAttributes(HANDLE printer, PDEVMODEW dm, DWORD level, LPBYTE output) = 0;
  virtual HRESULT STDMETHODCALLTYPE HideStandardUI(DWORD mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE DocumentEvent(HANDLE printer, HDC dc, INT escape, ULONG inSize, PVOID in,
                                                  ULONG outSize, PVOID out, PINT result) = 0;
};
