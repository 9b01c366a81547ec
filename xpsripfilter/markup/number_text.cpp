#include "xpsripfilter/markup/number_text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace zepxps {
namespace {

using number_text_detail::IsDigit;
using number_text_detail::kExactPow10;

// Digits beyond this many significant ones only decide ties, so they are
// folded into one sticky digit; the result stays correctly rounded.
constexpr size_t kMaxSignificant = 800;
constexpr long long kExponentCap = 1000000000;

}  // namespace

size_t ConvertNumber(std::u16string_view s, double* out) {
  *out = 0;
  const size_t n = s.size();
  size_t i = 0;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  // The digits are gathered into an integer while they are scanned; it is
  // used only when at most 15 of them make it up, so it cannot overflow then.
  unsigned long long m = 0;
  const size_t int_begin = i;
  for (; i < n && IsDigit(s[i]); ++i) m = m * 10 + static_cast<unsigned>(s[i] - u'0');
  const size_t int_end = i;
  size_t frac_begin = i, frac_end = i;
  if (i < n && s[i] == u'.') {
    frac_begin = ++i;
    for (; i < n && IsDigit(s[i]); ++i) m = m * 10 + static_cast<unsigned>(s[i] - u'0');
    frac_end = i;
  }
  if (int_end == int_begin && frac_end == frac_begin) return 0;
  long long exponent = 0;
  if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < n && (s[j] == u'+' || s[j] == u'-')) exp_negative = s[j++] == u'-';
    if (j < n && IsDigit(s[j])) {
      while (j < n && IsDigit(s[j])) {
        if (exponent < kExponentCap) exponent = exponent * 10 + (s[j] - u'0');
        ++j;
      }
      if (exp_negative) exponent = -exponent;
      i = j;
    }
  }
  const size_t consumed = i;

  // Short numbers, the usual case: the digits fit an integer that a double
  // holds exactly, so the digit copy below is not needed.
  const size_t digits = (int_end - int_begin) + (frac_end - frac_begin);
  if (digits <= 15) {
    const long long short_scale = exponent - static_cast<long long>(frac_end - frac_begin);
    if (short_scale >= -22 && short_scale <= 22) {
      const double dm = static_cast<double>(m);
      double v = m == 0 ? 0.0 : short_scale < 0 ? dm / kExactPow10[-short_scale] : dm * kExactPow10[short_scale];
      *out = negative ? -v : v;
      return consumed;
    }
  }

  // Significant digits: integer then fraction digits, leading zeros dropped.
  // value = digits x 10^(exponent - fraction digits kept or dropped).
  char small[kMaxSignificant + 32];
  size_t count = 0;
  bool sticky = false;
  long long scale = exponent - static_cast<long long>(frac_end - frac_begin);
  auto take = [&](char16_t c) {
    if (count == 0 && c == u'0') return;
    if (count < kMaxSignificant) {
      small[count++] = static_cast<char>(c);
    } else {
      ++scale;
      if (c != u'0') sticky = true;
    }
  };
  for (size_t k = int_begin; k < int_end; ++k) take(s[k]);
  for (size_t k = frac_begin; k < frac_end; ++k) take(s[k]);
  if (count == 0) {
    *out = negative ? -0.0 : 0.0;
    return consumed;
  }
  if (sticky) {
    small[count++] = '1';
    --scale;
  }

  // Exact in double arithmetic: at most 15 digits and a power of ten that is
  // itself exact, so one rounding, as the full conversion would give.
  if (count <= 15 && scale >= -22 && scale <= 22) {
    double m = 0;
    for (size_t k = 0; k < count; ++k) m = m * 10 + (small[k] - '0');
    double v = scale < 0 ? m / kExactPow10[-scale] : m * kExactPow10[scale];
    *out = negative ? -v : v;
    return consumed;
  }

  // Magnitude bound first: the exponent of the leading digit.
  const long long leading = scale + static_cast<long long>(count) - 1;
  double v;
  if (leading > 400) {
    v = std::numeric_limits<double>::infinity();
  } else if (leading < -400) {
    v = 0;
  } else {
    small[count++] = 'e';
    auto [end, ec] = std::to_chars(small + count, small + sizeof small, scale);
    (void)ec;
    auto [p, err] = std::from_chars(small, end, v, std::chars_format::scientific);
    (void)p;
    if (err == std::errc::result_out_of_range) v = leading > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  *out = negative ? -v : v;
  return consumed;
}

size_t ConvertInteger(std::u16string_view s, long* out) {
  *out = 0;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  const size_t begin = i;
  long v = 0;
  bool saturated = false;
  while (i < s.size() && IsDigit(s[i])) {
    if (v > (LONG_MAX - 9) / 10) saturated = true;
    else v = v * 10 + (s[i] - u'0');
    ++i;
  }
  if (i == begin) return 0;
  if (saturated) *out = negative ? LONG_MIN : LONG_MAX;
  else *out = negative ? -v : v;
  return i;
}

}  // namespace zepxps
