#pragma once
// Typing filters of the plug-ins' edit fields: what the field must not hold
// goes at once, with one beep, the caret staying where the user typed.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/ui/window.h"

// Printable ASCII without the double quote: a job name goes into a quoted
// PJL value in the printer's single-byte code.
bool IsJobNameChar(WCHAR c);
bool IsDigitChar(WCHAR c);

// Removes from edit `id` of `dialog` each character `keep` refuses and cuts
// the text to `max_chars`; one beep when anything was removed, and the
// caret moves back by the number removed.
void FilterEditText(HWND dialog, int id, bool (*keep)(WCHAR), size_t max_chars);
