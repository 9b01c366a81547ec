/*
 * Answers the questions that several property pages share: filling a combo from consecutive
 * strings, policing a number field while it is typed in, and writing the paper and cover texts.
 * The functions keep no state of their own; they read the sheet state and the dialog's controls at
 * each call. A number field's guard depends on the order in which an edit control reports:
 * EN_UPDATE judges the new text while `kept` still holds the former one, and EN_CHANGE then
 * refreshes `kept`. The caller supplies that buffer and must keep it alive between notifications.
 */
#include "xpsplugin/pages/xps_dialog_shared.h"

#include <algorithm>
#include <string>

#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "platform/ui/controls.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/pages/xps_page_common.h"

namespace {

bool IsSign(WCHAR c) { return c == u'-' || c == u'+'; }

// The character before the caret may stay in a number field.
bool NumberCharAccepted(const std::u16string& text, size_t caret, BOOL isSigned) {
  // With the caret at the start, or beyond the text that was read, no typed character can be
  // judged, so the edit stands.
  if (text.empty() || caret == 0 || caret > text.size()) return true;
  const WCHAR c = text[caret - 1];
  if (c >= u'1' && c <= u'9') return true;
  // A zero may stand alone or follow something: "0", "10" and "-0" pass, but a zero typed in front
  // of 5 gives "05" with the caret at 1 and is refused.
  if (c == u'0') return text.size() == 1 || caret >= 2;
  // A sign is valid only as the first character of a signed field, and not in front of another
  // sign.
  return isSigned && IsSign(c) && caret == 1 && (text.size() < 2 || !IsSign(text[1]));
}

// `capacity` leaves out the terminator, which gets one extra place; the resize then cuts the
// buffer to the characters really copied.
std::u16string TextOf(HWND dialog, int id, int capacity) {
  std::u16string text(static_cast<size_t>(capacity) + 1, u'\0');
  const UINT n = GetDlgItemTextW(dialog, id, text.data(), capacity + 1);
  text.resize(n);
  return text;
}

}  // namespace

int XpsFillComboFromStringRange(HWND dialog, XpsSheetState* s, int comboId, int count, UINT first, int wanted) {
  XpsResetCombo(dialog, comboId);
  int found = 0;
  for (int i = 0; i < count; ++i) {
    WCHAR text[128] = {};
    // Without a string module the entries are still added with empty text, so positions and item
    // data keep their meaning.
    if (s && s->stringModule) LoadResString(s->stringModule, first + static_cast<UINT>(i), text, 128);
    const int at = XpsAddComboItem(dialog, comboId, text, i);
    if (i == wanted) found = at;
  }
  return found;
}

int XpsHandleNumericEditNotify(HWND dialog, int code, int editId, LONG emptyDefault, LONG minimum, LONG maximum,
                               LPWSTR kept, BOOL isSigned) {
  switch (code) {
    case EN_SETFOCUS:
    case EN_CHANGE:
      GetDlgItemTextW(dialog, editId, kept, 64);
      break;
    case EN_KILLFOCUS:
      // One character is enough here, as the only question is whether the field is empty.
      if (TextOf(dialog, editId, 1).empty()) SetDlgItemInt(dialog, editId, static_cast<UINT>(emptyDefault), isSigned);
      break;
    case EN_UPDATE: {
      DWORD start = 0, end = 0;
      SendDlgItemMessageW(dialog, editId, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      // Replacing the text from code puts the caret at 0, so the nested EN_UPDATE that this causes
      // ends here instead of being checked again.
      if (start == 0 && end == 0) break;
      const std::u16string text = TextOf(dialog, editId, 254);
      if (!NumberCharAccepted(text, start, isSigned)) {
        MessageBeep(0xFFFFFFFFu);
        SetDlgItemTextW(dialog, editId, kept);
        // The refused character is gone, so the caret moves back by one: "12x" with the caret at 3
        // becomes "12" with the caret at 2.
        SendDlgItemMessageW(dialog, editId, EM_SETSEL, end > 0 ? end - 1 : 0, start > 0 ? start - 1 : 0);
        break;
      }
      const LONG value = text.empty() ? 0 : ParseIntW(text.c_str());
      // The limits apply at each keystroke, not on leaving: with a range of -50 to 50, typing 77
      // turns into 50 at once.
      if (value < minimum)
        SetDlgItemInt(dialog, editId, static_cast<UINT>(minimum), isSigned);
      else if (value > maximum)
        SetDlgItemInt(dialog, editId, static_cast<UINT>(maximum), isSigned);
      break;
    }
    default:
      break;
  }
  return code;
}

// The preview control takes its settings from the pages; until the
// control's own feed is in place it is asked to repaint only.
void XpsRefreshLayoutPreview(HWND dialog, XpsSheetState* s) {
  if (!s) return;
  SendDlgItemMessageW(dialog, 30, 0x1121, static_cast<WPARAM>(XpsPart(s)->dwFinishingMode.get()), 0);
  SendDlgItemMessageW(dialog, 30, 0x1118, 0, XpsPublic(s)->dmOrientation.get());
  SendDlgItemMessageW(dialog, 30, 0x111C, 1, 0);
}

void XpsShowPaperSizeSummary(HWND dialog, XpsSheetState* s) {
  if (!s || !GetDlgItem(dialog, 31)) return;
  const OemDevmodePart* p = XpsPart(s);
  WCHAR text[128] = {};
  const LONG row = XpsFindPaperSizeIndex(&s->modelCaps, XpsPublic(s)->dmPaperSize.get());
  // A row of 0 or more is formatted from the model's table and -2 is looked up in the user's paper
  // list; for another negative result the text stays empty and the control is cleared.
  if (row >= 0)
    XpsFormatPaperSizeName(&s->modelCaps, row, text, nullptr, static_cast<WORD>(p->customWidth.get()),
                           static_cast<WORD>(p->customLength.get()), p->dispType.get());
  else if (row == -2)
    XpsQueryUserPaperList(&s->modelCaps, 3, text, XpsPublic(s)->dmPaperSize.get());
  text[63] = 0;
  SetDlgItemTextW(dialog, 31, text);
}

void XpsShowCoverPrintSummary(HWND dialog, XpsSheetState* s) {
  if (!s || !GetDlgItem(dialog, 33)) return;
  const OemDevmodePart* p = XpsPart(s);
  std::u16string text;
  if (p->coverPrint.get()) {
    const SHORT c = p->coverSource.get();
    // Codes 512 to 519 map onto eight consecutive strings, so 514 gives 9802; a code that fits no
    // case gets string 2112.
    const UINT name = c == 1                           ? 206
                      : c == 4 || c == 257 || c == 258 ? 2108
                      : c == 259                       ? 2104
                      : c == 260                       ? 2107
                      : c == 261                       ? 2110
                      : c == 262                       ? 2111
                      : c >= 512 && c <= 519           ? 9800 + static_cast<UINT>(c - 512)
                                                       : 2112;
    text = XpsString(s, 4400) + u" : " + XpsString(s, name);
    text.resize(std::min<size_t>(text.size(), 63));
  }
  SetDlgItemTextW(dialog, 33, text.c_str());
}

void XpsUpdateSettingsSummary(HWND, XpsSheetState*, int) {}
