#pragma once
// Owner-drawn combo boxes (CBS_OWNERDRAWFIXED): the control draws nothing
// itself; each item is drawn by its dialog on WM_DRAWITEM, here into any DC
// the caller gives (the rasterising DC in tests and previews).

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

#define WM_DRAWITEM 0x002Bu
#define CBS_OWNERDRAWFIXED 0x0010u
#define ODT_COMBOBOX 3u
#define ODA_DRAWENTIRE 0x1u
#define ODA_SELECT 0x2u
#define ODA_FOCUS 0x4u
#define ODS_SELECTED 0x1u
#define ODS_GRAYED 0x2u
#define ODS_DISABLED 0x4u
#define ODS_FOCUS 0x10u

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};

namespace ze::ui {

// What the combo does to show entry `index`: WM_DRAWITEM to its dialog
// with the entry's item data, `action` and `state` (ODS_DISABLED added
// for a disabled combo), drawing into `dc` over `rect`. The dialog's
// answer; 0 for a missing combo or entry.
LRESULT DrawComboItem(HWND dialog, int id, int index, UINT action, UINT state, HDC dc, const RECT& rect);

}  // namespace ze::ui
