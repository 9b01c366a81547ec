#pragma once
// Property sheets without a screen. Pages are dialogs made from templates
// (PROPSHEETPAGEW); the common property-sheet host calls a driver's sheet
// function (PFNPROPSHEETUI) with its reasons and offers it services
// through its function (CPSFUNC_*). RunPropertySheetUI plays the host:
// INIT, GET_INFO_HEADER, every added page created and sent WM_INITDIALOG
// with its PROPSHEETPAGEW copy, the first page activated (WM_CHILDACTIVATE,
// then PSN_SETACTIVE); then a script
// acts on the open pages as a user would and answers OK or Cancel; OK as
// PressOk plays it (the pages get PSN_APPLY), Cancel or an OK refused the
// pages get PSN_RESET; SET_RESULT; the pages are destroyed and their
// release callbacks run; DESTROY. The frame is a window of its own, laid
// out as the system lays out a sheet in its font's dialog units: the tabs
// with the page titles (a page without one shows its template's caption),
// the page in front in the tabs' display area (the others hidden) and the
// buttons below; choosing a tab or pressing a button of the frame acts as
// ActivatePage and the `pressed` answer do.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

typedef struct HPROPSHEETPAGE__* HPROPSHEETPAGE;
struct PROPSHEETPAGEW;
typedef UINT(CALLBACK* LPFNPSPCALLBACKW)(HWND window, UINT message, PROPSHEETPAGEW* page);

#define PSP_DLGINDIRECT 0x0001u
#define PSP_USEHICON 0x0002u
#define PSP_USEICONID 0x0004u
#define PSP_USETITLE 0x0008u
#define PSP_HASHELP 0x0020u
#define PSP_USECALLBACK 0x0080u
#define PSPCB_RELEASE 1u
#define PSPCB_CREATE 2u

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATEW pResource;
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;
  UINT* pcRefParent;
};

// A copy of the page description (its title text too); null for a missing
// size or procedure.
HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

#define PSN_FIRST (0u - 200u)
#define PSN_SETACTIVE (PSN_FIRST - 0u)
#define PSN_KILLACTIVE (PSN_FIRST - 1u)
#define PSN_APPLY (PSN_FIRST - 2u)
#define PSN_RESET (PSN_FIRST - 3u)
#define PSN_HELP (PSN_FIRST - 5u)
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2
// Page to sheet: the page has changes (wParam the page window).
#define PSM_CHANGED (WM_USER + 104u)
#define PSM_UNCHANGED (WM_USER + 109u)

// The common property-sheet host's interface.
typedef LONG_PTR(CALLBACK* PFNCOMPROPSHEET)(HANDLE sheet, UINT function, LPARAM lparam1, LPARAM lparam2);

struct PROPSHEETUI_INFO {
  WORD cbSize;
  WORD Version;
  WORD Flags;
  WORD Reason;
  HANDLE hComPropSheet;
  PFNCOMPROPSHEET pfnComPropSheet;
  LPARAM lParamInit;
  ULONG_PTR UserData;
  ULONG_PTR Result;
};
typedef LONG(CALLBACK* PFNPROPSHEETUI)(PROPSHEETUI_INFO* info, LPARAM lparam);

struct PROPSHEETUI_INFO_HEADER {
  WORD cbSize;
  WORD Flags;
  LPCWSTR pTitle;
  HWND hWndParent;
  HINSTANCE hInst;
  union {
    HICON hIcon;
    ULONG_PTR IconID;
  };
};

struct SETRESULT_INFO {
  WORD cbSize;
  WORD wReserved;
  HANDLE hSetResult;
  LRESULT Result;
};

#define PROPSHEETUI_INFO_VERSION 0x0100
#define PROPSHEETUI_REASON_INIT 0
#define PROPSHEETUI_REASON_GET_INFO_HEADER 1
#define PROPSHEETUI_REASON_DESTROY 2
#define PROPSHEETUI_REASON_SET_RESULT 3
#define PROPSHEETUI_REASON_GET_ICON 4
#define PROPSHEETUI_REASON_BEFORE_INIT 5

#define PSUIHDRF_NOAPPLYNOW 0x0002u
#define PSUIHDRF_PROPTITLE 0x0004u
#define PSUIHDRF_USEHICON 0x0008u

#define CPSFUNC_ADD_HPROPSHEETPAGE 0
#define CPSFUNC_ADD_PROPSHEETPAGEW 1  // answers the page handle
#define CPSFUNC_GET_PAGECOUNT 8
#define CPSFUNC_SET_RESULT 9

#define CPSUI_CANCEL 0
#define CPSUI_OK 1
#define ERR_CPSUI_GETLASTERROR (-1)

// The icon the host shows for printers.
#define IDI_CPSUI_PRINTER 64082

namespace ze::ui {

struct SheetPage {
  HWND window;
  std::u16string title;
  PROPSHEETPAGEW description;  // the host's copy
};

// What the script sees and acts on.
struct OpenSheet {
  HWND frame;
  std::u16string title;
  WORD header_flags;
  ULONG_PTR icon;
  std::vector<SheetPage> pages;
  bool changed;  // some page sent PSM_CHANGED
  size_t active = 0;  // the page in front
  // The frame's button the user pressed (IDOK, IDCANCEL), 0 before any.
  int pressed = 0;
  // The page whose template has control `id`, or null.
  HWND PageWith(int id) const;
};

struct SheetOutcome {
  LONG init;              // the sheet function's answer to INIT
  bool shown;             // pages were made and the script ran
  bool accepted;          // the script answered OK and the pages took it
  bool ok_refused;        // the script answered OK and a page refused it
  size_t active;          // the page in front when the sheet closed
  size_t pages;           // pages created
  std::vector<std::u16string> titles;  // the tabs': a page's own, else its template's caption
  std::u16string title;   // of the info header
  WORD header_flags;
  ULONG_PTR icon;
  LONG_PTR result;        // the last CPSFUNC_SET_RESULT value, or -1 when none
  ULONG_PTR info_result;  // PROPSHEETUI_INFO.Result after DESTROY
  std::vector<LONG> answers;  // the sheet function's answer to each reason after INIT
};

// The frame's controls: the tabs and the buttons below them (Apply is
// left out with PSUIHDRF_NOAPPLYNOW, Help shown when a page has help).
#define ZE_SHEET_TABS 0x3020
#define ZE_SHEET_APPLY 0x3021
#define ZE_SHEET_HELP 9

// The user brings page `index` to the front: PSN_KILLACTIVE to the page in
// front when it is another one, then WM_CHILDACTIVATE and PSN_SETACTIVE
// (the first page at opening too); false past the pages or when the page in
// front refuses to be left (it stays in front). OK leaves the page in front
// the same way.
bool ActivatePage(OpenSheet& sheet, size_t index);
// The user presses OK: PSN_KILLACTIVE to the page in front, then PSN_APPLY
// to every page in order. False, with the sheet still open, when the page in
// front refuses to be left (it stays in front, no page gets PSN_APPLY) or a
// page answers PSN_APPLY with PSNRET_INVALID (that page comes to the front)
// or PSNRET_INVALID_NOCHANGEPAGE (the page in front stays); the pages after
// it get no PSN_APPLY.
bool PressOk(OpenSheet& sheet);
// Plays the host for the sheet function `entry` with `lparam` (its
// lParamInit). `script` acts on the open sheet and answers true for OK,
// false for Cancel.
SheetOutcome RunPropertySheetUI(PFNPROPSHEETUI entry, LPARAM lparam, const std::function<bool(OpenSheet&)>& script);

}  // namespace ze::ui
