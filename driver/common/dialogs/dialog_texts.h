#pragma once
// What every dialog does on opening: its title, its controls' texts from
// {control, string} pairs and the sheet's font on every control.

#include <initializer_list>

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct DialogText {
  int control;
  UINT text;
};

// Controls the template lacks and strings the module lacks are skipped.
void SetDialogTexts(HWND dialog, std::initializer_list<DialogText> texts, HMODULE strings);
void SetDialogTitle(HWND dialog, UINT text, HMODULE strings);
// The font on the dialog and each of its children; 0 changes nothing.
void SetFontOnDialog(HWND dialog, WPARAM font);
// PSM_CHANGED to the dialog's parent.
void NotifyParentChanged(HWND dialog);
