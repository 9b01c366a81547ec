#include "psplugin/common/edit_filter.h"

#include <string>

#include "platform/ui/controls.h"

bool IsJobNameChar(WCHAR c) { return c >= 0x20 && c <= 0x7E && c != u'"'; }

bool IsDigitChar(WCHAR c) { return c >= u'0' && c <= u'9'; }

void FilterEditText(HWND dialog, int id, bool (*keep)(WCHAR), size_t max_chars) {
  HWND edit = GetDlgItem(dialog, id);
  WCHAR all[256] = {};
  GetWindowTextW(edit, all, 256);
  DWORD caret = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  std::u16string kept;
  DWORD removed = 0;
  for (const WCHAR* p = all; *p; ++p) {
    if (keep(*p)) {
      kept.push_back(*p);
    } else {
      ++removed;
    }
  }
  if (removed) MessageBeep(0xFFFFFFFFu);
  const bool cut = kept.size() > max_chars;
  if (cut) kept.resize(max_chars);
  if (!removed && !cut) return;
  SetWindowTextW(edit, kept.c_str());
  caret = caret > removed ? caret - removed : 0;
  SendMessageW(edit, EM_SETSEL, caret, static_cast<LPARAM>(caret));
}
