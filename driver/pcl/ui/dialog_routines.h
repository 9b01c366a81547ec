#pragma once
// Small routines the pages and dialogs share: the N-up cell's rotation,
// the two number parsers of data-file and INI values, and the rules by
// which an edit field accepts the character just typed.

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"

// 1 when the N-up cell keeps the sheet's orientation.
BOOL IsNupCellUnrotated(const UiState* state);
// Leading decimal digits into *out (16 bits, wrapping); the digits read.
int ParseDecimalShort(LPCWSTR text, SHORT* out);
// Up to ',' or the end: digits accumulate, '-' is passed over, anything
// else stops; negative when the text begins with '-'. The characters read.
int ParseSignedDecimalW(LPCWSTR text, LONG* out);

// Whether the character before `caret` (the selection start) may stay in
// a numeric field; a caret at 0 has typed nothing and is accepted.
BOOL IsNumericEditCharAccepted(LPCWSTR text, int caret, BOOL signedField);
// The same for a text field: characters in [lowest, highest], kind 4
// refusing '"' and kind 8 ','; a text past maxLength is refused.
BOOL IsTextEditAccepted(LPCWSTR text, int caret, WCHAR lowest, WCHAR highest, int maxLength, int kind);
