#include "psplugin/ui/ui_resources.h"

#include "platform/module/resource.h"
#include "platform/strings/locale.h"
#include "psplugin/common/resources_by_language.h"
#include "psplugin/ui/ui_state.h"

int LoadStringByLanguage(HMODULE module, UINT id, LPWSTR out, int capacity) {
  return LoadStringInLanguage(module, id, out, capacity, GetUserDefaultUILanguage());
}

INT_PTR DialogBoxByLanguage(UINT dialog_id, HWND parent, DLGPROC procedure, LPARAM parameter) {
  return DialogBoxInLanguage(UiState().pluginModule, dialog_id, parent, procedure, parameter,
                             GetUserDefaultUILanguage());
}

void EnableDlgItemRange(HWND window, UINT first, UINT last, BOOL enable) {
  first &= 0xFFFF;
  last &= 0xFFFF;
  for (UINT id = first; id <= last; ++id)
    if (HWND item = GetDlgItem(window, static_cast<int>(id))) EnableWindow(item, enable);
}

void RestrictDlgItemRange(HWND window, UINT first, UINT last, BOOL enable) {
  first &= 0xFFFF;
  last &= 0xFFFF;
  for (UINT id = first; id <= last; ++id)
    if (HWND item = GetDlgItem(window, static_cast<int>(id))) EnableWindow(item, IsWindowEnabled(item) && enable);
}

void DestroyDlgItemRange(HWND window, UINT first, UINT last) {
  first &= 0xFFFF;
  last &= 0xFFFF;
  for (UINT id = first; id <= last; ++id)
    if (HWND item = GetDlgItem(window, static_cast<int>(id))) DestroyWindow(item);
}
