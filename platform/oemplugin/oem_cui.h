#pragma once
// What the system's drivers hand a user-interface plug-in for their settings
// trees: the common property-sheet interface's option items (OPTITEM with
// its OPTTYPE, OPTPARAM and OIEXT), the PostScript driver's USERDATA
// behind each item, the CommonUIProp and sheet records, and the driver's
// callback interface (IPrintOemDriverUI). Layouts are those of 64-bit
// Windows: the driver and the plug-in share these arrays.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/com/unknown.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/spooler/devmode.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"

// Public DEVMODE settings an item stands for (OPTITEM.DMPubID).
#define DMPUB_NONE 0
#define DMPUB_ORIENTATION 1
#define DMPUB_SCALE 2
#define DMPUB_COPIES_COLLATE 3
#define DMPUB_DEFSOURCE 4
#define DMPUB_PRINTQUALITY 5
#define DMPUB_COLOR 6
#define DMPUB_DUPLEX 7
#define DMPUB_TTOPTION 8
#define DMPUB_FORMNAME 9
#define DMPUB_ICMMETHOD 10
#define DMPUB_ICMINTENT 11
#define DMPUB_MEDIATYPE 12
#define DMPUB_DITHERTYPE 13
#define DMPUB_OUTPUTBIN 14
#define DMPUB_QUALITY 15
#define DMPUB_NUP 16
#define DMPUB_PAGEORDER 17

// Option types (OPTTYPE.Type): a number in a range with its arrows.
#define TVOT_UDARROW 2

#define OPTIF_COLLAPSE 0x00000001u
#define OPTIF_HIDE 0x00000002u
#define OPTIF_CALLBACK 0x00000004u
#define OPTIF_CHANGED 0x00000008u
#define OPTIF_DISABLED 0x00000020u
#define OPTIF_HAS_POIEXT 0x00010000u
#define OPTPF_HIDE 0x01u
#define OPTPF_DISABLED 0x02u

#define CPSUICB_REASON_SEL_CHANGED 0
#define CPSUICB_REASON_APPLYNOW 6
#define CPSUICB_REASON_OPTITEM_SETFOCUS 7
#define CPSUICB_REASON_SETACTIVE 10
#define CPSUICB_REASON_KILLACTIVE 11
#define CPSUICB_ACTION_NONE 0
#define CPSUICB_ACTION_OPTIF_CHANGED 1

#define OEMCUIP_DOCPROP 1
#define OEMCUIP_PRNPROP 2

// The common property-sheet strings a driver may name its items by.
#define IDS_CPSUI_INSTALLABLE_OPTION 64798

struct OPTPARAM {
  WORD cbSize;
  BYTE Flags;
  BYTE Style;
  LPWSTR pData;  // the option's display name
  ULONG_PTR IconID;
  LPARAM lParam;
  ULONG_PTR dwReserved[2];
};
typedef OPTPARAM* POPTPARAM;
static_assert(sizeof(OPTPARAM) == 48 && offsetof(OPTPARAM, pData) == 8);

struct OPTTYPE {
  WORD cbSize;
  BYTE Type;
  BYTE Flags;
  WORD Count;
  WORD BegCtrlID;
  POPTPARAM pOptParam;
  WORD Style;
  WORD wReserved[3];
  ULONG_PTR dwReserved[3];
};
typedef OPTTYPE* POPTTYPE;
static_assert(sizeof(OPTTYPE) == 48 && offsetof(OPTTYPE, pOptParam) == 8);

struct OIEXT {
  WORD cbSize;
  WORD Flags;
  HINSTANCE hInstCaller;
  LPWSTR pHelpFile;
  ULONG_PTR dwReserved[4];
};
typedef OIEXT* POIEXT;
static_assert(sizeof(OIEXT) == 56);

struct OPTITEM {
  WORD cbSize;
  BYTE Level;
  BYTE DlgPageIdx;
  DWORD Flags;
  ULONG_PTR UserData;  // the driver's USERDATA
  LPWSTR pName;        // a text, or a string resource id of the driver below 0x10000
  union {
    LONG Sel;
    LPWSTR pSel;
  };
  union {
    void* pExtChkBox;
    void* pExtPush;
  };
  POPTTYPE pOptType;
  DWORD HelpIndex;
  BYTE DMPubID;
  BYTE UserItemID;
  WORD wReserved;
  POIEXT pOIExt;
  ULONG_PTR dwReserved[3];
};
typedef OPTITEM* POPTITEM;
static_assert(sizeof(OPTITEM) == 88 && offsetof(OPTITEM, Sel) == 24 && offsetof(OPTITEM, HelpIndex) == 48 &&
              offsetof(OPTITEM, DMPubID) == 52 && offsetof(OPTITEM, pOIExt) == 56);

// The PostScript driver's record behind each of its items.
struct USERDATA {
  DWORD dwSize;
  ULONG_PTR dwItemID;
  LPSTR pKeyWordName;  // the PPD keyword; null for items that are no PPD feature
  DWORD dwReserved[8];
};
static_assert(sizeof(USERDATA) == 56 && offsetof(USERDATA, pKeyWordName) == 16);

struct CPSUICBPARAM;
typedef CPSUICBPARAM* PCPSUICBPARAM;
typedef LONG(APIENTRY* OEMCUIPCALLBACK)(PCPSUICBPARAM param, POEMCUIPPARAM oem);

struct OEMCUIPPARAM {
  DWORD cbSize;
  POEMUIOBJ poemuiobj;
  HANDLE hPrinter;
  PWSTR pPrinterName;
  HANDLE hModule;
  HANDLE hOEMHeap;
  PDEVMODEW pPublicDM;
  PVOID pOEMDM;
  DWORD dwFlags;
  POPTITEM pDrvOptItems;
  DWORD cDrvOptItems;
  POPTITEM pOEMOptItems;
  DWORD cOEMOptItems;
  PVOID pOEMUserData;
  OEMCUIPCALLBACK OEMCUIPCallback;
};
static_assert(sizeof(OEMCUIPPARAM) == 120 && offsetof(OEMCUIPPARAM, pDrvOptItems) == 72);

struct CPSUICBPARAM {
  WORD cbSize;
  WORD Reason;
  HWND hDlg;
  POPTITEM pOptItem;
  WORD Count;
  WORD BegCtrlID;
  POPTITEM pCurItem;
  union {
    LONG OldSel;
    LPWSTR pOldSel;
  };
  ULONG_PTR UserData;
  ULONG_PTR Result;
};

// OEMUIPSPARAM, the sheet functions' lParamInit, is in oem_ui.h.

// The PostScript driver's services to a user-interface plug-in.
struct IPrintOemDriverUI : IUnknown {
  ZE_INTERFACE_IID(0x92B05D50, 0x78BC, 0x11D1, 0x94, 0x80, 0x00, 0xA0, 0xC9, 0x06, 0x40, 0xB8);
  virtual HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID object, LPCSTR feature, PVOID output, DWORD size,
                                                        PDWORD needed, PDWORD options) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE printer, LPCSTR feature, LPCSTR option) = 0;
  // The item's new selection is in its Sel; a failure answer when it breaks
  // a constraint of the printer's features.
  virtual HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID object, PVOID item, DWORD previous, DWORD mode) = 0;
};

// The class id under which the driver asks a user-interface plug-in module
// for its factory.
constexpr CLSID CLSID_OEMUI = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
