/*
 * Converts between decimal text and integers, with fixed-point values held as scaled whole
 * numbers.
 */
#include "psplugin/ui/number_text.h"

#include <cstdlib>

#include "platform/strings/format.h"

namespace {

bool IsDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Returns 0 on success and 1 on a bad character, leaving the result unwritten. Null or empty text
// gives 0.
int ParseFixedPoint2(LPCWSTR text, LPVOID, DWORD* result) {
  DWORD whole = 0, fraction = 0;
  int decimals = 0;
  bool point = false;
  for (const WCHAR* p = text; p && *p; ++p) {
    if (*p == u'.' && !point) {
      point = true;
      continue;
    }
    if (!IsDigit(*p)) return 1;
    if (!point) {
      whole = whole * 10 + static_cast<DWORD>(*p - u'0');
    } else if (decimals < 2) {
      fraction = fraction * 10 + static_cast<DWORD>(*p - u'0');
      ++decimals;
    }
  }
  // Pads to hundredths: "12.5" has fraction 5, becomes 50, and yields 1250. Further decimals are
  // cut, not rounded.
  while (decimals < 2) {
    fraction *= 10;
    ++decimals;
  }
  if (result) *result = whole * 100 + fraction;
  return 0;
}

std::u16string FormatFixedPoint(LONG value, int decimals) {
  if (decimals < 1) decimals = 1;
  if (decimals > 3) decimals = 3;
  static constexpr LONG kScale[] = {1, 10, 100, 1000};
  const LONG magnitude = std::labs(value);
  const LONG scale = kScale[decimals];
  std::u16string fraction = ze::FormatW(u"%0*d", decimals, static_cast<int>(magnitude % scale));
  // The sign comes from the value because the whole part may be zero: -5 with two decimals gives
  // "-0.05".
  return ze::FormatW(u"%s%d.", value < 0 ? u"-" : u"", static_cast<int>(magnitude / scale)) + fraction;
}

// Stops at the first non-digit, so " -12pt" gives -12.
LONG ParseDecimalA(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  LONG value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
  return negative ? -value : value;
}
