#pragma once
// The dialog functions the pages share with the rest of the plug-in:
// combos filled from a run of strings, the numeric edit check, the layout
// preview feed and the summary texts beside it.

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct XpsSheetState;

// Entries first .. first + count - 1 with item data 0, 1, ...; the index of
// the entry at `wanted` (0 when `wanted` is not below count).
int XpsFillComboFromStringRange(HWND dialog, XpsSheetState* sheet, int comboId, int count, UINT first, int wanted);
// One edit notification of a number field kept within minimum..maximum;
// `kept` (64 characters) holds the last accepted text. The code back: the
// caller takes the value on EN_CHANGE only.
int XpsHandleNumericEditNotify(HWND dialog, int code, int editId, LONG emptyDefault, LONG minimum, LONG maximum,
                               LPWSTR kept, BOOL isSigned);
void XpsRefreshLayoutPreview(HWND dialog, XpsSheetState* sheet);
void XpsShowPaperSizeSummary(HWND dialog, XpsSheetState* sheet);
void XpsShowCoverPrintSummary(HWND dialog, XpsSheetState* sheet);
void XpsUpdateSettingsSummary(HWND dialog, XpsSheetState* sheet, int parts);
