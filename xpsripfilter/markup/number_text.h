#pragma once
// Locale-independent reading of decimal numbers in UTF-16 text, with the
// syntax of the classic "C" locale's wide-string conversion: an optional
// sign, digits with at most one ".", at least one digit, and an optional
// exponent introduced by "e", "E", "d" or "D". No hexadecimal, infinity or
// NaN forms. Overflow reads as an infinity of the number's sign, underflow as
// zero; the result is correctly rounded.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zepxps {

// Reads the longest number at the start of `text` (no white space skipped).
// Answers the number of code units read, 0 when no number starts there
// (then *out is 0).
size_t ConvertNumber(std::u16string_view text, double* out);

namespace number_text_detail {
inline constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline bool IsDigit(char16_t c) { return static_cast<unsigned>(c - u'0') < 10u; }
}  // namespace number_text_detail

// ConvertNumber over [p, end), for the scanners of long attribute values:
// answers the end of the number, p when none starts there (then *out is 0).
// Inline for the usual short decimal without exponent; everything else goes
// through ConvertNumber.
inline const char16_t* ScanNumber(const char16_t* p, const char16_t* end, double* out) {
  using number_text_detail::IsDigit;
  const char16_t* q = p;
  bool negative = false;
  if (q < end && (*q == u'+' || *q == u'-')) negative = *q++ == u'-';
  // Wraps harmlessly past 19 digits: it is used only for at most 15.
  uint64_t m = 0;
  const char16_t* const digits_begin = q;
  while (q < end && IsDigit(*q)) m = m * 10 + static_cast<unsigned>(*q++ - u'0');
  size_t fraction = 0;
  size_t digits = static_cast<size_t>(q - digits_begin);
  if (q < end && *q == u'.') {
    const char16_t* const fraction_begin = ++q;
    while (q < end && IsDigit(*q)) m = m * 10 + static_cast<unsigned>(*q++ - u'0');
    fraction = static_cast<size_t>(q - fraction_begin);
    digits += fraction;
  }
  // m < 10^15 is exact in a double and so is 10^fraction: one division, the
  // correctly rounded quotient, as ConvertNumber's own short path gives. An
  // integer is its own quotient by 1 and needs no division.
  const bool exponent = q < end && ((*q | 0x20) == u'e' || (*q | 0x20) == u'd');
  if (digits != 0 && digits <= 15 && !exponent) {
    const auto whole = static_cast<double>(m);
    const double v = fraction == 0 ? whole : whole / number_text_detail::kExactPow10[fraction];
    *out = negative ? -v : v;
    return q;
  }
  return p + ConvertNumber(std::u16string_view(p, static_cast<size_t>(end - p)), out);
}

// The same for a decimal integer with an optional sign (a long, saturated).
size_t ConvertInteger(std::u16string_view text, long* out);

// White space as the conversion functions skip it.
inline bool IsConversionSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x3000 || c == 0x00A0 || c == 0x2028 || c == 0x2029 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x0085;
}

}  // namespace zepxps
