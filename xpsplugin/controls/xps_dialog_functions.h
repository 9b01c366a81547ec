#pragma once
// What the XPS plug-in's pages and dialogs share: a combo filled from a run
// of strings, the checks every edit notification of a number or text field
// goes through, and the warning for a number out of range.

#include "platform/base/types.h"
#include "platform/ui/window.h"
#include "xpsplugin/settings/xps_sheet_state.h"

constexpr int kXpsKeptEditChars = 64;  // the kept text of a numeric field

// Strings first .. first + count - 1 with item data 0, 1, ...; the combo
// index of the entry at position `wanted` (0 when it is not below count).
int XpsFillComboFromStringRange(HWND dialog, const XpsSheetState* state, int comboId, int count, UINT first,
                                int wanted);
// Every edit notification of a number field; `kept` (kXpsKeptEditChars)
// holds the last accepted text. A refused character beeps and puts the
// kept text back with the caret one place back; a number out of range is
// replaced by the bound; a field left empty gets `emptyDefault`. The code.
int XpsHandleNumericEditNotify(HWND dialog, int code, int editId, LONG emptyDefault, LONG minimum, LONG maximum,
                               LPWSTR kept, BOOL signedField);
// The same for text: characters in [lowest, highest] (kind 4 also refuses
// '"', kind 8 ','), at most `maxLength`; an empty field gets `defaultText`.
int XpsFilterEditInput(HWND dialog, int code, int editId, LPCWSTR defaultText, WCHAR lowest, WCHAR highest,
                       int maxLength, LPWSTR kept, int keptChars, int kind);
// "Number Error" with the item name and the range (string 3804, title 3801).
int XpsShowRangeMessage(const XpsSheetState* state, HWND owner, UINT itemNameId, LONG minimum, LONG maximum);
