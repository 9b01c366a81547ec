/*
 * Gives the sheets' dialogs their shared helpers: filling a combo from string resources, checking
 * edits while the user types, and reporting a number out of range. The two edit handlers are
 * called with the notification code of WM_COMMAND and rely on the order in which an edit sends
 * them: EN_UPDATE comes before EN_CHANGE, so during EN_UPDATE the caller's kept buffer still holds
 * the text before the keystroke. The caller has to keep one such buffer for each edit between
 * calls.
 */
#include "xpsplugin/controls/xps_dialog_functions.h"

#include <string>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/edit_rules.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "platform/strings/format.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"

namespace {

// limit counts characters without the terminator, so it must not exceed 255.
std::u16string FieldText(HWND dialog, int id, int limit) {
  WCHAR text[256] = {};
  GetDlgItemTextW(dialog, id, text, limit + 1);
  return text;
}

DWORD SelectionStart(HWND dialog, int id, DWORD* end = nullptr) {
  DWORD start = 0, stop = 0;
  SendDlgItemMessageW(dialog, id, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&stop));
  if (end) *end = stop;
  return start;
}

// Puts the kept text back with the caret one place earlier, where it stood before the refused
// character: "2x" with the caret at 2 becomes "2" with the caret at 1. The selection is read first
// because setting the text resets it. The tests for 0 keep the unsigned subtraction from wrapping.
void Refuse(HWND dialog, int id, LPCWSTR kept) {
  DWORD end = 0;
  const DWORD start = SelectionStart(dialog, id, &end);
  MessageBeep(0xFFFFFFFFu);
  SetDlgItemTextW(dialog, id, kept);
  SendDlgItemMessageW(dialog, id, EM_SETSEL, static_cast<WPARAM>(end ? end - 1 : 0), start ? start - 1 : 0);
}

bool Sign(WCHAR c) { return c == u'-' || c == u'+'; }

}  // namespace

int XpsFillComboFromStringRange(HWND dialog, const XpsSheetState* s, int comboId, int count, UINT first, int wanted) {
  return FillComboFromStrings(dialog, s ? s->stringModule : nullptr, comboId, count, first, wanted);
}

// The bounds apply to each keystroke, not just on leaving: with 1 to 5, typing 0 after 1 reads as
// 10 and turns into 5 at once. The code is returned unchanged.
int XpsHandleNumericEditNotify(HWND dialog, int code, int id, LONG emptyDefault, LONG minimum, LONG maximum,
                               LPWSTR kept, BOOL signedField) {
  switch (code) {
    case EN_SETFOCUS:
    case EN_CHANGE: GetDlgItemTextW(dialog, id, kept, kXpsKeptEditChars); break;
    case EN_KILLFOCUS:
      if (GetWindowTextLengthW(GetDlgItem(dialog, id)) == 0)
        SetDlgItemInt(dialog, id, static_cast<UINT>(emptyDefault), signedField);
      break;
    case EN_UPDATE: {
      DWORD end = 0;
      const DWORD start = SelectionStart(dialog, id, &end);
      // With the caret at the start there is no character before it to judge, as when the field
      // has just been emptied.
      if (start == 0 && end == 0) break;
      const std::u16string text = FieldText(dialog, id, 254);
      if (!IsNumericEditCharAccepted(text.c_str(), static_cast<int>(start), signedField)) {
        Refuse(dialog, id, kept);
        break;
      }
      // A lone sign reads as nothing yet: the field stays as typed.
      if (text.empty() || (signedField && text.size() == 1 && Sign(text[0]))) break;
      const LONG v = ParseIntW(text.c_str());
      // A negative bound passes through UINT unchanged in its bits, and signedField makes it
      // appear with its sign again.
      if (v < minimum) SetDlgItemInt(dialog, id, static_cast<UINT>(minimum), signedField);
      else if (v > maximum) SetDlgItemInt(dialog, id, static_cast<UINT>(maximum), signedField);
      break;
    }
    default: break;
  }
  return code;
}

int XpsFilterEditInput(HWND dialog, int code, int id, LPCWSTR defaultText, WCHAR lowest, WCHAR highest, int maxLength,
                       LPWSTR kept, int keptChars, int kind) {
  switch (code) {
    case EN_SETFOCUS:
    case EN_CHANGE: GetDlgItemTextW(dialog, id, kept, keptChars); break;
    case EN_KILLFOCUS:
      // A null default leaves the field empty.
      if (GetWindowTextLengthW(GetDlgItem(dialog, id)) == 0) SetDlgItemTextW(dialog, id, defaultText ? defaultText : u"");
      break;
    case EN_UPDATE: {
      const DWORD start = SelectionStart(dialog, id);
      const std::u16string text = FieldText(dialog, id, 254);
      if (!IsTextEditAccepted(text.c_str(), static_cast<int>(start), lowest, highest, maxLength, kind))
        Refuse(dialog, id, kept);
      break;
    }
    default: break;
  }
  return code;
}

int XpsShowRangeMessage(const XpsSheetState* s, HWND owner, UINT itemNameId, LONG minimum, LONG maximum) {
  const HMODULE strings = s ? s->stringModule : nullptr;
  const std::u16string low = ze::FormatW(u"%d", static_cast<int>(minimum));
  const std::u16string high = ze::FormatW(u"%d", static_cast<int>(maximum));
  WCHAR format[256] = {}, name[256] = {};
  std::u16string pattern;
  // The loaded pattern has to take three strings: name, minimum and maximum. Without it the
  // built-in one is used and the name stays empty.
  if (LoadResString(strings, 3804, format, 256) > 0) {
    pattern = format;
    LoadResString(strings, itemNameId, name, 256);
  } else {
    pattern = u"Number Error\n %s%s -- %s";
  }
  std::u16string message = ze::FormatW(pattern.c_str(), name, low.c_str(), high.c_str());
  // Keeps the message to what a buffer of 256 characters holds with its terminator.
  if (message.size() > 255) message.resize(255);
  WCHAR title[128] = {};
  LoadResString(strings, 3801, title, 128);
  return MessageBoxW(owner, message.c_str(), title, MB_ICONWARNING);
}
