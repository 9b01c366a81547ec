#pragma once
// The context help of a dialog's controls: each page and dialog has a table
// of {control id, help id} pairs ended by a 0 control id, and F1 or the
// context menu on a control opens that topic as a popup of the help file.

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct ContextHelpId {
  int control;
  DWORD help;
};

// The popup of `control`'s topic (<help file>">popup", HH_HELP_CONTEXT,
// owned by the desktop); null, showing nothing, when the table has no pair
// for the control or there is no help file.
HWND ShowContextHelpPopup(HWND control, const ContextHelpId* table, LPCWSTR helpFile);
// WM_HELP (the control of its HELPINFO) and WM_CONTEXTMENU (the control in
// wParam) answered with the table's popup; false for any other message, and
// for a context menu on `noMenuControl` (0: none).
bool AnswerContextHelp(UINT message, WPARAM wparam, LPARAM lparam, const ContextHelpId* table, LPCWSTR helpFile,
                       int noMenuControl = 0);
