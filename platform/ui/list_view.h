#pragma once
// The list view in report mode ("SysListView32"): columns with headings
// and widths, rows of texts, one per column. Registered when the layer
// loads; a dialog template that names the class gets one. It is drawn with
// the predefined controls (platform/ui/control_paint.h).

#include "platform/base/types.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"

#define WC_LISTVIEWW u"SysListView32"

#define LVM_FIRST 0x1000u
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)

#define LVCF_FMT 0x1u
#define LVCF_WIDTH 0x2u
#define LVCF_TEXT 0x4u
#define LVCF_SUBITEM 0x8u
#define LVIF_TEXT 0x1u
#define LVIF_PARAM 0x4u
#define LVIF_STATE 0x8u
#define LVIS_FOCUSED 0x1u
#define LVIS_SELECTED 0x2u
#define LVNI_ALL 0x0u
#define LVNI_SELECTED 0x2u
#define LVS_REPORT 0x1u

struct LVCOLUMNW {
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
};

struct LVITEMW {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

// Notifications to the parent (WM_NOTIFY, wParam the list's id).
#define LVN_ITEMCHANGED (0u - 101u)
#define NM_CLICK (0u - 2u)
#define NM_DBLCLK (0u - 3u)
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  LONG ptAction[2];
  LPARAM lParam;
};

// LVM_INSERTCOLUMNW (wParam the position): the new column's index, -1 on
// failure. LVM_GETCOLUMNW: TRUE with the heading copied (at most
// cchTextMax - 1 characters) and the width; FALSE past the last column.
// LVM_INSERTITEMW: the new row's index (iItem, at most the row count),
// its first column's text given. LVM_SETITEMTEXTW (wParam the row):
// iSubItem's text. LVM_GETITEMTEXTW (wParam the row): the characters
// copied. LVM_GETITEMCOUNT, LVM_DELETEITEM, LVM_DELETEALLITEMS,
// LVM_GET/SETCOLUMNWIDTH. A row keeps its parameter (LVIF_PARAM) and its
// state bits: LVM_SETITEMSTATE (wParam the row, -1 every row) changes the
// bits of stateMask and tells the parent LVN_ITEMCHANGED for each row whose
// bits changed; LVM_GETITEMSTATE answers the bits of lParam; LVM_GETITEMW
// fills the parameter and state; LVM_GETNEXTITEM (wParam the row after
// which to look, -1 from the start) finds the next row, LVNI_SELECTED the
// next selected one, -1 for none; LVM_GETSELECTEDCOUNT; LVM_ENSUREVISIBLE
// answers TRUE for a row.
LRESULT CALLBACK ListViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

namespace ze::ui {
// What a user does with the mouse: a click on row `row` selects it alone
// (LVN_ITEMCHANGED for the rows that changed) and tells the parent NM_CLICK;
// a double click then adds NM_DBLCLK. False for a missing or disabled list
// or a row outside it.
bool ClickListRow(HWND dialog, int id, int row, bool double_click = false);
}  // namespace ze::ui
