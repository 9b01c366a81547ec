#pragma once
// The dialogs' warnings: caption 3801 and the text from the string module,
// with the warning icon; the focus then goes to the control to correct.

#include "platform/base/types.h"
#include "platform/ui/window.h"

int ShowDialogWarning(HWND owner, HMODULE strings, UINT textId, int focusId = 0);
