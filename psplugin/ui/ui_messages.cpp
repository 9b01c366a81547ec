#include "psplugin/ui/ui_messages.h"

#include "platform/files/profile.h"
#include "platform/module/resource.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"


int ShowResourceMessage(HWND owner, UINT text_id, UINT caption_id, UINT style) {
  WCHAR text[600] = {};
  WCHAR caption[160] = {};
  LoadStringByLanguage(UiState().pluginModule, text_id, text, 600);
  if (caption_id != 0) LoadStringByLanguage(UiState().pluginModule, caption_id, caption, 160);
  return MessageBoxW(owner, text, caption_id != 0 ? caption : nullptr, style);
}

void ShowAlertOnce(HWND owner, const PsUiSheetState& state) {
  const WCHAR* ini = state.pluginIniPath;
  if (!ini || !*ini || GetPrivateProfileIntW(u"DisplayAllert", u"AllertFlag1", 0, ini) != 0) return;
  if (DialogBoxByLanguage(kSharedPrinterAlert, owner, DontShowAgainDlgProc, 0) == 0)
    WritePrivateProfileStringW(u"DisplayAllert", u"AllertFlag1", u"1", ini);
}

INT_PTR CALLBACK DontShowAgainDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      HICON icon = LoadIconW(UiState().pluginModule, MAKEINTRESOURCEW(kAlertIconId));
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(icon));
      if (icon) SendDlgItemMessageW(dialog, kAlertIcon, kStmSetIcon, reinterpret_cast<WPARAM>(icon), 0);
      CheckDlgButton(dialog, kShowNextTimeBox, BST_CHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        EndDialog(dialog, IsDlgButtonChecked(dialog, kShowNextTimeBox) == BST_CHECKED ? 1 : 0);
      } else if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(dialog, 0);
      }
      return TRUE;
    case WM_DESTROY:
      if (auto icon = reinterpret_cast<HICON>(GetWindowLongPtrW(dialog, DWLP_USER))) DestroyIcon(icon);
      return TRUE;
    default: return FALSE;
  }
}
