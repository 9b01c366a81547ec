#pragma once
// Small routines the pages and dialogs share: the N-up cell's rotation,
// the two number parsers of data-file and INI values, and the edit fields'
// notifications.

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/edit_rules.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

// 1 when the N-up cell keeps the sheet's orientation.
BOOL IsNupCellUnrotated(const UiState* state);
// Leading decimal digits into *out (16 bits, wrapping); the digits read.
int ParseDecimalShort(LPCWSTR text, SHORT* out);
// Up to ',' or the end: digits accumulate, '-' is passed over, anything
// else stops; negative when the text begins with '-'. The characters read.
int ParseSignedDecimalW(LPCWSTR text, LONG* out);

// The control side, for the pages and dialogs.
typedef struct HFONT__* HFONT;
typedef struct HICON__* HICON;

// Empties the combo and adds strings first..last; entry i gets value[i -
// first] as item data when a table is given. Selects the entry whose value
// is `key`, else (no table or no match) the index `key`.
void FillComboWithStringIds(HWND dialog, int comboId, UINT first, UINT last, const LONG* values, LONG key,
                            HMODULE strings);
// Empties the combo and adds `count` strings from `first` (item data 0,
// 1, ...); the combo index of the entry at position `wanted` (0 when none).
int FillComboFromStringRange(HWND dialog, UiState* state, int comboId, int count, UINT first, int wanted);
// Pairs {item id, string id} ended by item id 0xFFFFFFFF.
struct ItemText {
  DWORD item;
  UINT text;
};
void SetDlgItemTextsFromTable(HWND dialog, const ItemText* table, HMODULE strings);
void SetDialogFont(HWND dialog, WPARAM font);
// PSM_CHANGED to the page's sheet.
void NotifyPageChanged(HWND page);
constexpr int kSavedEditChars = 64;  // the saved-text buffers of the edit handlers
// Edit notifications of a numeric field (`saved` holds kSavedEditChars).
void HandleNumericEditNotify(HWND dialog, int code, int itemId, LONG defaultValue, LONG minimum, LONG maximum,
                             LPWSTR saved, BOOL signedField);
void HandleTextEditNotify(HWND dialog, int code, int itemId, LPCWSTR defaultText, WCHAR lowest, WCHAR highest,
                          int maxLength, LPWSTR saved, int savedSize, int kind);

// The notices of templates 2400 (bit 0x2 of the notice bits, box 2410) and
// 2430 (bit 0x1, box 2434); the parameter is the UiState.
INT_PTR CALLBACK NoticeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK NoticeDlgProcAlt(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The owner's font (WM_GETFONT), else the state's dialog font: kept as the
// state's dialog font and set on the dialog and every control.
void TakeOwnerFont(HWND dialog, UiState* state);

// WM_INITDIALOG of a modal dialog that edits copies of the sheet's state:
// a new `T` (with its `s` the state) in DWLP_USER and the owner's font on
// every control. Null, the dialog ended with IDCANCEL, when the parameter
// holds no state.
template <typename T>
T* AttachDialogState(HWND dialog, LPARAM lparam) {
  auto* s = reinterpret_cast<UiState*>(lparam);
  if (!s || !s->working) {
    EndDialog(dialog, IDCANCEL);
    return nullptr;
  }
  T* t = new T;
  t->s = s;
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(t));
  TakeOwnerFont(dialog, s);
  return t;
}
// WM_DESTROY: the dialog's `T` deleted.
template <typename T>
void DetachDialogState(HWND dialog) {
  delete reinterpret_cast<T*>(GetWindowLongPtrW(dialog, DWLP_USER));
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
}
