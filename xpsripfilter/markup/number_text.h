#pragma once
// Locale-independent reading of decimal numbers in UTF-16 text, with the
// syntax of the classic "C" locale's wide-string conversion: an optional
// sign, digits with at most one ".", at least one digit, and an optional
// exponent introduced by "e", "E", "d" or "D". No hexadecimal, infinity or
// NaN forms. Overflow reads as an infinity of the number's sign, underflow as
// zero; the result is correctly rounded.

#include <cstddef>
#include <string_view>

namespace zepxps {

// Reads the longest number at the start of `text` (no white space skipped).
// Answers the number of code units read, 0 when no number starts there
// (then *out is 0).
size_t ConvertNumber(std::u16string_view text, double* out);

// The same for a decimal integer with an optional sign (a long, saturated).
size_t ConvertInteger(std::u16string_view text, long* out);

// White space as the conversion functions skip it.
inline bool IsConversionSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x3000 || c == 0x00A0 || c == 0x2028 || c == 0x2029 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x0085;
}

}  // namespace zepxps
