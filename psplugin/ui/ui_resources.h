#pragma once
// Strings and dialogs of the plug-in's own module in the user's language.

#include "platform/base/types.h"
#include "platform/strings/locale.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "psplugin/common/resources_by_language.h"

// The string in the user's default UI language: when the module has the
// string block in that language, the entry (0, with the buffer untouched,
// for an empty or missing one); otherwise the system's LoadStringW.
int LoadStringByLanguage(HMODULE module, UINT id, LPWSTR out, int capacity);

// The dialog from the template in the user's language, else the system's
// choice of template; always from the plug-in's module.
INT_PTR DialogBoxByLanguage(UINT dialog_id, HWND parent, DLGPROC procedure, LPARAM parameter);

// A page of the plug-in's template in the user's language (else the
// system's choice) added to the sheet with `parameter`; its handle or null.
HPROPSHEETPAGE AddPageByLanguage(HANDLE sheet, PFNCOMPROPSHEET sheet_function, UINT template_id, DLGPROC procedure,
                                 LPARAM parameter);

// Dialog controls first..last (16-bit ids; nothing when first > last).
void EnableDlgItemRange(HWND window, UINT first, UINT last, BOOL enable);
// A control stays enabled only if it is now and `enable` is set.
void RestrictDlgItemRange(HWND window, UINT first, UINT last, BOOL enable);
// Shown and enabled, or hidden and disabled.
void ShowDlgItemRange(HWND window, UINT first, UINT last, BOOL show);
void DestroyDlgItemRange(HWND window, UINT first, UINT last);

// The filter of a numeric edit field, called with each notification it
// sends. Focus and change save its text (up to 11 characters) in `saved`;
// leaving it empty puts `empty_value` in. A typed character that is no
// digit, a leading 0 of a longer number, or (with `allow_sign`) a sign
// not first or before another sign, is refused: a beep, the saved text
// back, the caret where it was. A number outside min..max becomes the
// nearer bound.
void NumericEditGuard(HWND window, UINT code, int id, int empty_value, int minimum, int maximum, WCHAR saved[12],
                      BOOL allow_sign);
