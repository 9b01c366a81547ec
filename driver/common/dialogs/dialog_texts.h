#pragma once
// The texts of a dialog's controls from the string module: a table of
// {control id, string id} pairs ended by a 0 control id. Controls the
// dialog does not have are passed over.

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct DialogItemText {
  int control;
  UINT text;
};

void SetDialogItemTexts(HWND dialog, const DialogItemText* table, HMODULE strings);
