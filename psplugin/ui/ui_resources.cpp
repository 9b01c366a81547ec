#include "psplugin/ui/ui_resources.h"

#include <string>

#include "platform/module/resource.h"
#include "platform/strings/locale.h"
#include "platform/ui/controls.h"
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

void ShowDlgItemRange(HWND window, UINT first, UINT last, BOOL show) {
  first &= 0xFFFF;
  last &= 0xFFFF;
  for (UINT id = first; id <= last; ++id) {
    if (HWND item = GetDlgItem(window, static_cast<int>(id))) {
      ShowWindow(item, show ? SW_SHOW : SW_HIDE);
      EnableWindow(item, show);
    }
  }
}

void DestroyDlgItemRange(HWND window, UINT first, UINT last) {
  first &= 0xFFFF;
  last &= 0xFFFF;
  for (UINT id = first; id <= last; ++id)
    if (HWND item = GetDlgItem(window, static_cast<int>(id))) DestroyWindow(item);
}

namespace {

bool IsSign(WCHAR c) { return c == u'+' || c == u'-'; }

// The character before the caret, just typed: may it stay?
bool TypedCharacterPasses(const std::u16string& text, size_t at, bool allow_sign) {
  const WCHAR c = text[at];
  if (c >= u'1' && c <= u'9') return true;
  if (c == u'0') return !(at == 0 && text.size() > 1);
  return allow_sign && IsSign(c) && at == 0 && !(text.size() > 1 && IsSign(text[1]));
}

}  // namespace

void NumericEditGuard(HWND window, UINT code, int id, int empty_value, int minimum, int maximum, WCHAR saved[12],
                      BOOL allow_sign) {
  switch (code) {
    case EN_SETFOCUS:
    case EN_CHANGE: GetDlgItemTextW(window, id, saved, 12); return;
    case EN_KILLFOCUS:
      if (GetWindowTextLengthW(GetDlgItem(window, id)) == 0)
        SetDlgItemInt(window, id, static_cast<UINT>(empty_value), allow_sign);
      return;
    case EN_UPDATE: break;
    default: return;
  }
  HWND edit = GetDlgItem(window, id);
  if (!edit) return;
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(edit)), u'\0');
  GetWindowTextW(edit, text.data(), static_cast<int>(text.size() + 1));
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (start > 0 && start <= text.size() && !TypedCharacterPasses(text, start - 1, allow_sign)) {
    MessageBeep(0);
    SetWindowTextW(edit, saved);
    SendMessageW(edit, EM_SETSEL, start - 1, static_cast<LPARAM>(start - 1));
    return;
  }
  BOOL number = FALSE;
  const int value = static_cast<int>(GetDlgItemInt(window, id, &number, allow_sign));
  if (!number) return;
  if (value < minimum) SetDlgItemInt(window, id, static_cast<UINT>(minimum), allow_sign);
  else if (value > maximum) SetDlgItemInt(window, id, static_cast<UINT>(maximum), allow_sign);
}

HPROPSHEETPAGE AddPageByLanguage(HANDLE sheet, PFNCOMPROPSHEET sheet_function, UINT template_id, DLGPROC procedure,
                                 LPARAM parameter) {
  if (!sheet_function) return nullptr;
  HMODULE module = UiState().pluginModule;
  PROPSHEETPAGEW page{};
  page.dwSize = sizeof page;
  page.hInstance = module;
  page.pfnDlgProc = procedure;
  page.lParam = parameter;
  const LANGID language = PickDialogLanguage(module, template_id, GetUserDefaultLangID());
  HRSRC found = FindResourceExW(module, MAKEINTRESOURCEW(RT_DIALOG_ID), MAKEINTRESOURCEW(template_id), language);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  if (const void* bytes = loaded ? LockResource(loaded) : nullptr) {
    page.dwFlags = PSP_DLGINDIRECT;
    page.pResource = static_cast<LPCDLGTEMPLATEW>(bytes);
  } else {
    page.pszTemplate = MAKEINTRESOURCEW(template_id);
  }
  return reinterpret_cast<HPROPSHEETPAGE>(sheet_function(sheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0));
}
