#include "driver/pcl/ui/dialog_routines.h"

namespace {

int Length(LPCWSTR text) {
  int n = 0;
  while (text && text[n]) ++n;
  return n;
}

bool IsSign(WCHAR c) { return c == u'-' || c == u'+'; }

}  // namespace

BOOL IsNupCellUnrotated(const UiState* state) {
  const DriverDevmode& dm = *state->working;
  const bool square = dm.nupColumns.get() == dm.nupRows.get();
  return dm.pub.dmOrientation.get() == 1 ? square : !square;
}

int ParseDecimalShort(LPCWSTR text, SHORT* out) {
  int n = 0;
  WORD value = 0;
  while (text && text[n] >= u'0' && text[n] <= u'9') value = static_cast<WORD>(value * 10 + (text[n++] - u'0'));
  if (out) *out = static_cast<SHORT>(value);
  return n;
}

int ParseSignedDecimalW(LPCWSTR text, LONG* out) {
  int n = 0;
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

BOOL IsNumericEditCharAccepted(LPCWSTR text, int caret, BOOL signedField) {
  const int length = Length(text);
  if (caret <= 0 || caret > length) return TRUE;
  const WCHAR c = text[caret - 1];
  if (c >= u'1' && c <= u'9') return TRUE;
  if (c == u'0') return length == 1 || caret >= 2;
  if (signedField && IsSign(c) && caret == 1) return length < 2 || !IsSign(text[1]);
  return FALSE;
}

BOOL IsTextEditAccepted(LPCWSTR text, int caret, WCHAR lowest, WCHAR highest, int maxLength, int kind) {
  const int length = Length(text);
  if (length > maxLength) return FALSE;
  if (length == 0 || caret <= 0 || caret > length) return TRUE;
  const WCHAR c = text[caret - 1];
  if (c < lowest || c > highest) return FALSE;
  if (kind == 4 && c == u'"') return FALSE;
  if (kind == 8 && c == u',') return FALSE;
  return TRUE;
}
