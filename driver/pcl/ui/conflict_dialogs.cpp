// The conflict dialogs' procedures, in the least form their callers need:
// the dialog reads the masks of the UiState it is given and ends with the
// button pressed. Showing the proposed changes and applying them on OK
// belongs to the property pages' own dialog code, which replaces these.
#include "driver/pcl/ui/option_constraints.h"

namespace {

INT_PTR EndOnButton(HWND dialog, UINT message, WPARAM wparam) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK SettingConflictDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  return EndOnButton(dialog, message, wparam);
}

INT_PTR CALLBACK ResolutionConflictDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  return EndOnButton(dialog, message, wparam);
}
