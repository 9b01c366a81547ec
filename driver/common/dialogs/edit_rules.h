#pragma once
// The rules by which an edit field of the driver dialogs and the XPS
// plug-in's pages keeps the character just typed; each module's
// notification handler beeps and restores the field on a refusal.

#include "platform/base/types.h"

// Whether the character before `caret` (the selection start) may stay in
// a numeric field; a caret at 0 has typed nothing and is accepted.
BOOL IsNumericEditCharAccepted(LPCWSTR text, int caret, BOOL signedField);
// The same for a text field: characters in [lowest, highest], kind 4
// refusing '"' and kind 8 ','; a text past maxLength is refused.
BOOL IsTextEditAccepted(LPCWSTR text, int caret, WCHAR lowest, WCHAR highest, int maxLength, int kind);
