#pragma once
// The list view in report mode ("SysListView32"): columns with headings
// and widths, rows of texts, one per column. Registered when the layer
// loads; a dialog template that names the class gets one. Nothing is drawn.

#include "platform/base/types.h"
#include "platform/ui/window.h"

#define WC_LISTVIEWW u"SysListView32"

#define LVM_FIRST 0x1000u
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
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
};

// LVM_INSERTCOLUMNW (wParam the position): the new column's index, -1 on
// failure. LVM_GETCOLUMNW: TRUE with the heading copied (at most
// cchTextMax - 1 characters) and the width; FALSE past the last column.
// LVM_INSERTITEMW: the new row's index (iItem, at most the row count),
// its first column's text given. LVM_SETITEMTEXTW (wParam the row):
// iSubItem's text. LVM_GETITEMTEXTW (wParam the row): the characters
// copied. LVM_GETITEMCOUNT, LVM_DELETEALLITEMS, LVM_GET/SETCOLUMNWIDTH.
LRESULT CALLBACK ListViewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
