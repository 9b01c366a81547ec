/*
 * Does the control work the pages and dialogs share: combos and labels filled from string
 * resources, fonts, notice boxes and edit fields kept within limits. The edit handlers work across
 * notifications: EN_SETFOCUS and EN_CHANGE save the text in the caller's buffer, EN_UPDATE checks
 * new text and puts the saved text back if it is refused, and EN_KILLFOCUS fills an empty field
 * with the default. The buffer must therefore live as long as the field is in use. The notice
 * dialogs write their bit straight into the working DEVMODE.
 */
#include "driver/pcl/ui/dialog_routines.h"

#include <string>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/language.h"
#include "platform/gdi/gdi.h"
#include "platform/module/resource.h"
#include "platform/ui/controls.h"
#include "platform/ui/property_sheet.h"

// In portrait a 2 x 2 grid gives TRUE and 2 x 1 gives FALSE; in landscape the answers swap.
BOOL IsNupCellUnrotated(const UiState* state) {
  const DriverDevmode& dm = *state->working;
  const bool square = dm.nupColumns.get() == dm.nupRows.get();
  return dm.pub.dmOrientation.get() == 1 ? square : !square;
}

// "70000" stores 4464 (70000 - 65536) and returns 5. Text without a leading digit, or null, stores
// 0 and returns 0, so the count tells a missing number from a real zero.
int ParseDecimalShort(LPCWSTR text, SHORT* out) {
  int n = 0;
  WORD value = 0;
  while (text && text[n] >= u'0' && text[n] <= u'9') value = static_cast<WORD>(value * 10 + (text[n++] - u'0'));
  if (out) *out = static_cast<SHORT>(value);
  return n;
}

// The count stops at the comma, not past it: "-15,7" stores -15 and returns 3. The sign comes from
// the first character alone, so "12-3" stores 123.
int ParseSignedDecimalW(LPCWSTR text, LONG* out) {
  int n = 0;
  // Unsigned, so that too many digits wrap instead of overflowing a signed type.
  DWORD value = 0;
  for (; text && text[n] && text[n] != u','; ++n) {
    if (text[n] == u'-') continue;
    if (text[n] < u'0' || text[n] > u'9') break;
    value = value * 10 + static_cast<DWORD>(text[n] - u'0');
  }
  const LONG v = static_cast<LONG>(value);
  if (out) *out = text && text[0] == u'-' ? -v : v;
  return n;
}

namespace {

LONG SelectionStart(HWND dialog, int itemId) {
  DWORD start = 0;
  SendDlgItemMessageW(dialog, itemId, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return static_cast<LONG>(start);
}

// A refused character: beep, the saved text back, the caret one place back.
void Refuse(HWND dialog, int itemId, LPCWSTR saved, LONG start) {
  MessageBeep(0xFFFFFFFFu);
  SetDlgItemTextW(dialog, itemId, saved);
  // Setting the text puts the caret at the start, so it is moved back by hand. After a refused
  // character typed as the third one, start is 3 and the caret goes to 2, where it stood before
  // the key.
  const LONG caret = start > 0 ? start - 1 : 0;
  SendDlgItemMessageW(dialog, itemId, EM_SETSEL, static_cast<WPARAM>(caret), caret);
}

std::u16string ItemTextOf(HWND dialog, int itemId) {
  HWND edit = GetDlgItem(dialog, itemId);
  // One more than the reported length, for the terminator; the string is then cut to what was
  // really copied, and a failed read gives empty text.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
  const int n = GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(n > 0 ? n : 0));
  return text;
}

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
  SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
  return TRUE;
}

constexpr int kNoticePicture = 2411;
constexpr UINT kPictureSet = 1025;  // the picture control's (module, resource id)
constexpr LPARAM kPrinterPicture = 294;

// The box shows the opposite of the bit: checked means the bit is clear. A click flips the bit in
// the working DEVMODE at once, so both IDOK and IDCANCEL merely close the dialog.
INT_PTR Notice(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, UINT title, int box, DWORD bit) {
  auto* state = reinterpret_cast<UiState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<UiState*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      if (!state) return TRUE;
      SendDlgItemMessageW(dialog, kNoticePicture, kPictureSet, reinterpret_cast<WPARAM>(state->dialogs),
                          kPrinterPicture);
      WCHAR text[256];
      if (LoadResString(state->strings, title, text, 256) > 0) SetWindowTextW(dialog, text);
      SetDialogFont(dialog, state->dialogFont);
      CheckDlgButton(dialog, box, (state->working->noticeBits.get() & bit) ? BST_UNCHECKED : BST_CHECKED);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == box && state) {
        const DWORD bits = state->working->noticeBits.get() ^ bit;
        state->working->noticeBits.set(bits);
        CheckDlgButton(dialog, box, (bits & bit) ? BST_UNCHECKED : BST_CHECKED);
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id);
        return TRUE;
      }
      return FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace

void FillComboWithStringIds(HWND dialog, int comboId, UINT first, UINT last, const LONG* values, LONG key,
                            HMODULE strings) {
  SendDlgItemMessageW(dialog, comboId, CB_RESETCONTENT, 0, 0);
  LONG select = -1;
  // The second test ends the loop when `last` is the largest UINT and ++id wraps to 0, provided
  // `first` is above 0.
  for (UINT id = first; id <= last && id >= first; ++id) {
    WCHAR text[81] = {};
    LoadResString(strings, id, text, 81);
    const LRESULT at = SendDlgItemMessageW(dialog, comboId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (values) {
      // The index the combo reports is used, not the loop position, because a sorted combo may
      // insert the text elsewhere.
      SendDlgItemMessageW(dialog, comboId, CB_SETITEMDATA, static_cast<WPARAM>(at), values[id - first]);
      if (select < 0 && values[id - first] == key) select = static_cast<LONG>(at);
    }
  }
  // With values {1, 5, 9}, key 5 selects the second entry of an unsorted combo, while key 2
  // matches nothing and selects index 2.
  if (select < 0) select = key;
  SendDlgItemMessageW(dialog, comboId, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

int FillComboFromStringRange(HWND dialog, UiState* state, int comboId, int count, UINT first, int wanted) {
  return FillComboFromStrings(dialog, state ? state->strings : nullptr, comboId, count, first, wanted);
}

void SetDlgItemTextsFromTable(HWND dialog, const ItemText* table, HMODULE strings) {
  for (const ItemText* t = table; t && t->item != 0xFFFFFFFFu; ++t) {
    // Items the dialog lacks are skipped, so one table can serve dialogs with different sets of
    // controls.
    if (!GetDlgItem(dialog, static_cast<int>(t->item))) continue;
    WCHAR text[257] = {};
    LoadResString(strings, t->text, text, 257);
    SetDlgItemTextW(dialog, static_cast<int>(t->item), text);
  }
}

void SetDialogFont(HWND dialog, WPARAM font) {
  SendMessageW(dialog, WM_SETFONT, font, TRUE);
  EnumChildWindows(dialog, SetChildFont, static_cast<LPARAM>(font));
}

void NotifyPageChanged(HWND page) {
  SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void HandleNumericEditNotify(HWND dialog, int code, int itemId, LONG defaultValue, LONG minimum, LONG maximum,
                             LPWSTR saved, BOOL signedField) {
  switch (code) {
    case EN_SETFOCUS:
    case EN_CHANGE: GetDlgItemTextW(dialog, itemId, saved, kSavedEditChars); return;
    case EN_KILLFOCUS:
      if (GetWindowTextLengthW(GetDlgItem(dialog, itemId)) == 0)
        SetDlgItemInt(dialog, itemId, static_cast<UINT>(defaultValue), signedField);
      return;
    case EN_UPDATE: {
      const LONG start = SelectionStart(dialog, itemId);
      // A caret at 0 means no character has just been typed in front of it. Text set from code
      // leaves the caret there too, so the corrections below do not set off another round.
      if (start <= 0) return;
      const std::u16string text = ItemTextOf(dialog, itemId);
      if (!IsNumericEditCharAccepted(text.c_str(), start, signedField)) {
        Refuse(dialog, itemId, saved, start);
        return;
      }
      BOOL ok = FALSE;
      const UINT v = GetDlgItemInt(dialog, itemId, &ok, signedField);
      // Text that does not convert, for instance because it is too large for the type, is left as
      // it stands.
      if (!ok) return;
      // The comparison uses the field's own signedness: 4000000000 in an unsigned field would turn
      // negative as a LONG and pass for too small. With limits 1 to 999, 1000 becomes 999 and 0
      // becomes 1.
      const bool below = signedField ? static_cast<LONG>(v) < minimum : v < static_cast<UINT>(minimum);
      const bool above = signedField ? static_cast<LONG>(v) > maximum : v > static_cast<UINT>(maximum);
      if (below) SetDlgItemInt(dialog, itemId, static_cast<UINT>(minimum), signedField);
      else if (above) SetDlgItemInt(dialog, itemId, static_cast<UINT>(maximum), signedField);
      return;
    }
    default: return;
  }
}

void HandleTextEditNotify(HWND dialog, int code, int itemId, LPCWSTR defaultText, WCHAR lowest, WCHAR highest,
                          int maxLength, LPWSTR saved, int savedSize, int kind) {
  switch (code) {
    case EN_SETFOCUS:
    case EN_CHANGE: GetDlgItemTextW(dialog, itemId, saved, savedSize); return;
    case EN_KILLFOCUS:
      if (GetWindowTextLengthW(GetDlgItem(dialog, itemId)) == 0) SetDlgItemTextW(dialog, itemId, defaultText);
      return;
    case EN_UPDATE: {
      const LONG start = SelectionStart(dialog, itemId);
      const std::u16string text = ItemTextOf(dialog, itemId);
      const bool tooLong = static_cast<int>(text.size()) > maxLength;
      // Text that is too long is refused wherever the caret stands; other refusals need a
      // character before the caret.
      if (!IsTextEditAccepted(text.c_str(), start, lowest, highest, maxLength, kind) && (tooLong || start > 0))
        Refuse(dialog, itemId, saved, start);
      return;
    }
    default: return;
  }
}

INT_PTR CALLBACK NoticeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return Notice(dialog, message, wparam, lparam, 11600, 2410, 0x2);
}

INT_PTR CALLBACK NoticeDlgProcAlt(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return Notice(dialog, message, wparam, lparam, 11800, 2434, 0x1);
}

void TakeOwnerFont(HWND d, UiState* s) {
  WPARAM font = GetParent(d) ? static_cast<WPARAM>(SendMessageW(GetParent(d), WM_GETFONT, 0, 0)) : 0;
  if (!font) font = s->dialogFont;
  s->dialogFont = font;
  SetFontOnDialog(d, font);
}
