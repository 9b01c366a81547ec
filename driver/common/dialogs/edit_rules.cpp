/*
 * Both checks run after the edit and look at the one character before the caret, with a null text
 * taken as empty.
 */
#include "driver/common/dialogs/edit_rules.h"

namespace {

int Length(LPCWSTR text) {
  int n = 0;
  while (text && text[n]) ++n;
  return n;
}

bool IsSign(WCHAR c) { return c == u'-' || c == u'+'; }

}  // namespace

BOOL IsNumericEditCharAccepted(LPCWSTR text, int caret, BOOL signedField) {
  const int length = Length(text);
  if (caret <= 0 || caret > length) return TRUE;
  const WCHAR c = text[caret - 1];
  if (c >= u'1' && c <= u'9') return TRUE;
  // A 0 typed in front of other text is refused: "05" with the caret at 1 fails, while "0" and
  // "10" pass.
  if (c == u'0') return length == 1 || caret >= 2;
  if (signedField && IsSign(c) && caret == 1) return length < 2 || !IsSign(text[1]);
  return FALSE;
}

BOOL IsTextEditAccepted(LPCWSTR text, int caret, WCHAR lowest, WCHAR highest, int maxLength, int kind) {
  const int length = Length(text);
  // Tested before the caret, so overlong text fails wherever the caret stands.
  if (length > maxLength) return FALSE;
  if (length == 0 || caret <= 0 || caret > length) return TRUE;
  const WCHAR c = text[caret - 1];
  if (c < lowest || c > highest) return FALSE;
  if (kind == 4 && c == u'"') return FALSE;
  if (kind == 8 && c == u',') return FALSE;
  return TRUE;
}
