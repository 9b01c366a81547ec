#include "psplugin/common/resources_by_language.h"

#include "driver/core/language.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog.h"

int LoadStringInLanguage(HMODULE module, UINT id, LPWSTR out, int capacity, LANGID language) {
  HRSRC block = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
  if (!block) return LoadStringW(module, id, out, capacity);
  const auto* p = static_cast<const BYTE*>(LockResource(LoadResource(module, block)));
  if (!p) return 0;
  const BYTE* end = p + SizeofResource(module, block);
  for (UINT i = 0; p + 2 <= end; ++i) {
    const size_t length = p[0] | (p[1] << 8);
    p += 2;
    if (p + 2 * length > end) return 0;
    if (i == id % 16) {
      if (length == 0 || !out || capacity <= 0) return 0;
      const size_t n = length < static_cast<size_t>(capacity - 1) ? length : static_cast<size_t>(capacity - 1);
      for (size_t c = 0; c < n; ++c) out[c] = static_cast<WCHAR>(p[2 * c] | (p[2 * c + 1] << 8));
      out[n] = 0;
      return static_cast<int>(n);
    }
    p += 2 * length;
  }
  return 0;
}

LANGID PickDialogLanguage(HMODULE module, UINT dialog_id, LANGID wanted) {
  BestLanguage state{wanted, 0, 0};
  EnumResourceLanguagesW(module, RT_DIALOG, MAKEINTRESOURCEW(dialog_id), EnumBestLanguageProc,
                         reinterpret_cast<LONG_PTR>(&state));
  return state.chosen;
}

INT_PTR DialogBoxInLanguage(HMODULE module, UINT dialog_id, HWND parent, DLGPROC procedure, LPARAM parameter,
                            LANGID wanted) {
  const LANGID language = PickDialogLanguage(module, dialog_id, wanted);
  if (language) {
    HRSRC found = FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(dialog_id), language);
    const void* dialog = found ? LockResource(LoadResource(module, found)) : nullptr;
    if (dialog)
      return DialogBoxIndirectParamW(module, static_cast<LPCDLGTEMPLATEW>(dialog), parent, procedure, parameter);
  }
  return DialogBoxParamW(module, MAKEINTRESOURCEW(dialog_id), parent, procedure, parameter);
}
