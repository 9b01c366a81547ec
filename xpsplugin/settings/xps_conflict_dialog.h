#pragma once
// The setting conflict dialog (template 2200): from the sheet's conflict
// mask and the change just made, the settings that would have to change
// (proposal sets P and Q), their rows in list view 2212, and at IDOK the
// proposals applied to the DEVMODE being edited.

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

struct XpsSheetState;

struct XpsConflictProposals {
  DWORD p = 0;  // bit n: proposal Pn (0 to 14)
  DWORD q = 0;  // bit n: proposal Qn (2, 3, 8, 9, 10)
};

// The proposals of a mask for the change `code` to `value`.
XpsConflictProposals XpsDeriveConflictProposals(const XpsSheetState* sheet, ULONGLONG mask, WORD code, WORD value);
// Applies the proposals to the sheet's DEVMODE, in the dialog's order.
void XpsApplyConflictProposals(XpsSheetState* sheet, const XpsConflictProposals& proposals);

// The three columns of list view 2212 (setting, current, proposed), unless
// it has them already; one row of texts, each a string of the string module
// or, for -1, the text given.
void XpsInitChangeListColumns(HWND dialog, XpsSheetState* sheet);
void XpsAddChangeListRow(HWND dialog, XpsSheetState* sheet, int row, UINT setting, int currentId, LPCWSTR current,
                         int proposedId, LPCWSTR proposed);

// lParam at WM_INITDIALOG: the sheet state. Ends with IDOK (changes applied) or IDCANCEL.
INT_PTR CALLBACK XpsSettingConflictDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
