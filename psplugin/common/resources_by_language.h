#pragma once
// Strings and dialog templates of a plug-in's own module in one language.

#include "platform/base/types.h"
#include "platform/strings/locale.h"
#include "platform/ui/window.h"

// The string from the string block of exactly `language`: the entry (0,
// with the buffer untouched, for an empty or missing one); without that
// block, the system's LoadStringW.
int LoadStringInLanguage(HMODULE module, UINT id, LPWSTR out, int capacity, LANGID language);

// The language of the dialog template closest to `wanted` (the exact one,
// else one of its primary language), or 0.
LANGID PickDialogLanguage(HMODULE module, UINT dialog_id, LANGID wanted);

// The dialog from the module's template in the language closest to
// `wanted`, else from the template the system chooses.
INT_PTR DialogBoxInLanguage(HMODULE module, UINT dialog_id, HWND parent, DLGPROC procedure, LPARAM parameter,
                            LANGID wanted);
