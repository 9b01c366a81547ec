#pragma once
// The frame of the plug-in's dialogs that work on the sheet state: the
// state kept with the window from WM_INITDIALOG on, the title bar's help
// button by the system's version, the dialog's own set-up and commands
// once the state is ready, and the context help.

#include "platform/ui/dialog.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/ui/sheet_state.h"

// `ready` says whether the state holds what the dialog works on (its
// commands get nothing before; Cancel still closes it); `other` answers the
// messages the frame leaves, FALSE for those it leaves too.
template <typename Ready, typename Init, typename Command, typename Other>
INT_PTR SheetDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, Ready ready, Init init,
                        Command command, Other other) {
  auto* s = reinterpret_cast<PsUiSheetState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      ShowTitleHelpButton(dialog);
      s = reinterpret_cast<PsUiSheetState*>(lparam);
      if (s) init(dialog, *s);
      return TRUE;
    case WM_COMMAND:
      if (!s || !ready(*s)) {
        if (LOWORD(wparam) == IDCANCEL) EndDialog(dialog, 0);
        return FALSE;
      }
      return command(dialog, *s, LOWORD(wparam), HIWORD(wparam));
    case WM_HELP:
    case WM_CONTEXTMENU: return AnswerPsContextHelp(message, wparam, lparam);
    default: return s && ready(*s) ? other(dialog, *s, message, wparam, lparam) : FALSE;
  }
}
