/*
 * Sets control texts from a zero-ended id table; a null table does nothing and an unloadable
 * string leaves its control's text alone.
 */
#include "driver/common/dialogs/dialog_texts.h"

#include "driver/core/language.h"

void SetDialogItemTexts(HWND dialog, const DialogItemText* table, HMODULE strings) {
  for (const DialogItemText* t = table; t && t->control; ++t) {
    HWND item = GetDlgItem(dialog, t->control);
    if (!item) continue;
    WCHAR text[256] = {};
    if (LoadResString(strings, t->text, text, 256) > 0) SetWindowTextW(item, text);
  }
}
