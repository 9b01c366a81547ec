/*
 * Formats printf-style text in UTF-16 or UTF-8 from one set of templates, and copies, joins and
 * measures strings in buffers of a given size. VFormat walks the format, has ReadSpec parse each
 * conversion and take '*' values from the argument list, then hands the value to PutNumber or
 * PutText, which append to a growing string. The buffer functions pass that string to CopyOut,
 * which cuts it to fit and terminates it. ConversionsAre runs the same ReadSpec without arguments
 * to compare a format with an expected list.
 */
#include "platform/strings/format.h"

#include <cstring>

#include "platform/strings/wide.h"

namespace {

// One parsed conversion. A width or precision of -1 means none was given; for precision this
// differs from 0, which cuts text to nothing and prints the number 0 as no digits.
template <typename C>
struct Spec {
  bool left = false, zero = false, plus = false, space = false, alt = false;
  int width = -1, precision = -1;
  bool star = false;
  int length = 0;  // 0 none, 'h', 'l', 'L' (ll / I64), 'z'
  C conv = 0;
};

template <typename Out>
void Pad(Out& out, size_t n, char c) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<typename Out::value_type>(c));
}

template <typename Out>
void PutText(Out& out, const std::u16string& text16, const std::string& text8, bool wide_text, const Spec<typename Out::value_type>& s) {
  // Precision counts characters of the output type.
  Out body;
  if constexpr (sizeof(typename Out::value_type) == 2)
    body = wide_text ? text16 : ze::Utf8ToUtf16(text8);
  else
    body = wide_text ? ze::Utf16ToUtf8(text16) : text8;
  // Cut before the padding is worked out, so "%-5.2s" with "abc" gives "ab" and three blanks.
  if (s.precision >= 0 && body.size() > static_cast<size_t>(s.precision)) body.resize(static_cast<size_t>(s.precision));
  size_t pad = s.width > 0 && body.size() < static_cast<size_t>(s.width) ? static_cast<size_t>(s.width) - body.size() : 0;
  if (!s.left) Pad(out, pad, ' ');
  out += body;
  if (s.left) Pad(out, pad, ' ');
}

// Takes the sign apart from the magnitude, so that zero padding can go between the sign and the
// digits.
template <typename Out>
void PutNumber(Out& out, uint64_t magnitude, bool negative, int base, bool upper, const Spec<typename Out::value_type>& s) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string body;
  if (!(magnitude == 0 && s.precision == 0)) {
    do {
      body.insert(body.begin(), digits[magnitude % static_cast<unsigned>(base)]);
      magnitude /= static_cast<unsigned>(base);
    } while (magnitude);
  }
  // Precision is a minimum count of digits and leaves the sign out: "%.4d" with -42 gives "-0042".
  if (s.precision > 0 && body.size() < static_cast<size_t>(s.precision)) body.insert(0, static_cast<size_t>(s.precision) - body.size(), '0');
  std::string prefix;
  if (negative)
    prefix = "-";
  else if (s.plus && (s.conv == 'd' || s.conv == 'i'))
    prefix = "+";
  else if (s.space && (s.conv == 'd' || s.conv == 'i'))
    prefix = " ";
  if (s.alt && base == 16 && !body.empty() && body != "0") prefix += upper ? "0X" : "0x";
  // The octal mark is a leading zero, added only where precision has not already put one there.
  if (s.alt && base == 8 && (body.empty() || body[0] != '0')) body.insert(body.begin(), '0');
  size_t len = prefix.size() + body.size();
  size_t pad = s.width > 0 && len < static_cast<size_t>(s.width) ? static_cast<size_t>(s.width) - len : 0;
  // A left-aligned field or an explicit precision turns the 0 flag off. Otherwise "%08d" with -42
  // has a length of 3 and a pad of 5, written after the prefix: "-0000042".
  bool zero_pad = s.zero && !s.left && s.precision < 0;
  if (!s.left && !zero_pad) Pad(out, pad, ' ');
  for (char c : prefix) out.push_back(static_cast<typename Out::value_type>(c));
  if (zero_pad) Pad(out, pad, '0');
  for (char c : body) out.push_back(static_cast<typename Out::value_type>(c));
  if (s.left) Pad(out, pad, ' ');
}

// Reads one conversion spec after '%'; answers the position after it.
template <typename C>
size_t ReadSpec(const C* f, size_t i, Spec<C>& s, va_list* args) {
  for (;; ++i) {
    C c = f[i];
    if (c == '-') s.left = true;
    else if (c == '0') s.zero = true;
    else if (c == '+') s.plus = true;
    else if (c == ' ') s.space = true;
    else if (c == '#') s.alt = true;
    else break;
  }
  if (f[i] == '*') {
    s.star = true;
    s.width = args ? va_arg(*args, int) : 0;
    // A negative '*' width asks for left alignment: -8 acts as "%-8".
    if (s.width < 0) {
      s.left = true;
      s.width = -s.width;
    }
    ++i;
  } else {
    while (f[i] >= '0' && f[i] <= '9') s.width = (s.width < 0 ? 0 : s.width) * 10 % 100000000 + (f[i++] - '0');
  }
  // A '.' with no digits after it means precision 0.
  if (f[i] == '.') {
    ++i;
    s.precision = 0;
    if (f[i] == '*') {
      s.star = true;
      s.precision = args ? va_arg(*args, int) : 0;
      // A negative '*' precision counts as none given.
      if (s.precision < 0) s.precision = -1;
      ++i;
    } else {
      while (f[i] >= '0' && f[i] <= '9') s.precision = s.precision * 10 % 100000000 + (f[i++] - '0');
    }
  }
  if (f[i] == 'h') {
    s.length = 'h';
    ++i;
    if (f[i] == 'h') ++i;
  } else if (f[i] == 'l') {
    s.length = 'l';
    ++i;
    if (f[i] == 'l') {
      s.length = 'L';
      ++i;
    }
  } else if (f[i] == 'I' && f[i + 1] == '6' && f[i + 2] == '4') {
    // Must be tested before the bare 'I' below, which would take "I64d" as a pointer-sized length
    // and leave '6' as the conversion. The && chain stops at the terminator, so nothing past it is
    // read.
    s.length = 'L';
    i += 3;
  } else if (f[i] == 'z' || f[i] == 'I') {
    s.length = 'z';
    ++i;
  } else if (f[i] == 'w') {
    s.length = 'l';
    ++i;
  }
  s.conv = f[i];
  // At the end of the format the position stays on the terminator, so that the caller's loop stops
  // there instead of stepping over it.
  return f[i] ? i + 1 : i;
}

template <typename C>
std::basic_string<C> VFormat(const C* f, va_list args_in) {
  std::basic_string<C> out;
  if (!f) return out;
  va_list args;
  // Works on a copy, so the caller's list is not advanced. ReadSpec gets the copy's address
  // because a '*' value it takes must also move the list on for the value read here.
  va_copy(args, args_in);
  constexpr bool kWide = sizeof(C) == 2;
  size_t i = 0;
  while (f[i]) {
    if (f[i] != '%') {
      out.push_back(f[i++]);
      continue;
    }
    Spec<C> s;
    i = ReadSpec(f, i + 1, s, &args);
    switch (s.conv) {
      case '%': out.push_back(static_cast<C>('%')); break;
      case 'd': case 'i': {
        int64_t v = s.length == 'L' ? va_arg(args, long long) : s.length == 'z' ? static_cast<int64_t>(va_arg(args, ptrdiff_t)) : va_arg(args, int);
        // A short arrives promoted to int, so it is read as int and narrowed afterwards: 65535
        // under "%hd" prints -1.
        if (s.length == 'h') v = static_cast<short>(v);
        // Negated as unsigned, since the lowest int64_t has no positive counterpart and negating
        // it as signed would overflow.
        uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        PutNumber(out, m, v < 0, 10, false, s);
        break;
      }
      case 'u': case 'x': case 'X': case 'o': {
        uint64_t v = s.length == 'L' ? va_arg(args, unsigned long long) : s.length == 'z' ? va_arg(args, size_t) : va_arg(args, unsigned);
        if (s.length == 'h') v = static_cast<unsigned short>(v);
        PutNumber(out, v, false, s.conv == 'o' ? 8 : (s.conv == 'u' ? 10 : 16), s.conv == 'X', s);
        break;
      }
      case 'p': {
        Spec<C> p = s;
        // Pointers print as 16 upper-case digits filled with zeros, whatever precision the format
        // gave.
        p.precision = 16;
        PutNumber(out, reinterpret_cast<uintptr_t>(va_arg(args, void*)), false, 16, true, p);
        break;
      }
      case 'c': case 'C': {
        // The lower-case letter means the output's own character type and the capital the other
        // one. In wide output 'h' makes %c narrow and 'l' makes %C wide; in narrow output 'l'
        // makes %c wide.
        bool wide_char = kWide ? (s.conv == 'c' ? s.length != 'h' : s.length == 'l') : (s.conv == 'C' || s.length == 'l');
        unsigned v = va_arg(args, unsigned);
        std::u16string t16(1, static_cast<char16_t>(v));
        std::string t8(1, static_cast<char>(v));
        PutText(out, t16, t8, wide_char, s);
        break;
      }
      case 's': case 'S': {
        // Same choice as for %c, but here it also decides the pointer type read from the list, so
        // a caller's argument must match it: "%s" in a wide format takes UTF-16, "%hs" and "%S"
        // take UTF-8.
        bool wide_text = kWide ? (s.conv == 's' ? s.length != 'h' : s.length == 'l') : (s.conv == 'S' || s.length == 'l');
        if (wide_text) {
          const char16_t* p = va_arg(args, const char16_t*);
          PutText(out, std::u16string(p ? p : u"(null)"), std::string(), true, s);
        } else {
          const char* p = va_arg(args, const char*);
          PutText(out, std::u16string(), std::string(p ? p : "(null)"), false, s);
        }
        break;
      }
      default:
        // An unknown conversion (and %n) is written out as it stands.
        out.push_back(static_cast<C>('%'));
        // A format that ends in '%' has a conversion of 0; skipping it keeps a stray terminator
        // out of the text.
        if (s.conv) out.push_back(s.conv);
        break;
    }
  }
  va_end(args);
  return out;
}

// Sizes count characters, not bytes, and include the terminator. Text that does not fit is still
// copied in part: "hello" into a size of 4 leaves "hel" and answers STRSAFE_E_INSUFFICIENT_BUFFER.
template <typename C>
HRESULT CopyOut(C* out, size_t size, const std::basic_string<C>& text) {
  if (!out || size == 0 || size > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n * sizeof(C));
  out[n] = 0;
  return n == text.size() ? S_OK : STRSAFE_E_INSUFFICIENT_BUFFER;
}

// The terminator must lie within the first max characters, so a max of 0 fails even for an empty
// string. On failure *length is left at 0.
template <typename C>
HRESULT Length(const C* text, size_t max, size_t* length) {
  if (length) *length = 0;
  if (!text || max > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  for (size_t i = 0; i < max; ++i) {
    if (text[i] == 0) {
      if (length) *length = i;
      return S_OK;
    }
  }
  return STRSAFE_E_INVALID_PARAMETER;
}

template <typename C>
HRESULT Cat(C* out, size_t size, const C* text) {
  size_t have;
  if (!out || size == 0 || size > STRSAFE_MAX_CCH || FAILED(Length(out, size, &have))) return STRSAFE_E_INVALID_PARAMETER;
  std::basic_string<C> add(text ? text : std::basic_string<C>());
  // The terminator was found inside the buffer, so size - have is at least 1. With "abc" in a size
  // of 6, "def" gets 3 places: the buffer ends as "abcde" and the call reports the cut.
  return CopyOut(out + have, size - have, add);
}

// Compares conversion letters in order, so "%d of %s" matches "ds"; "%%" is passed over, and
// flags, widths and lengths are not compared.
template <typename C>
bool ConversionsAre(std::basic_string_view<C> f, std::string_view expected) {
  std::basic_string<C> z(f);  // terminated for the reader
  size_t i = 0, k = 0;
  while (i < z.size()) {
    if (z[i] != '%') {
      ++i;
      continue;
    }
    Spec<C> s;
    i = ReadSpec(z.c_str(), i + 1, s, nullptr);
    if (s.conv == '%') continue;
    // A '*' is refused because it would take an int from the arguments that the expected list does
    // not show.
    if (s.star || k >= expected.size() || static_cast<C>(expected[k]) != s.conv) return false;
    ++k;
  }
  return k == expected.size();
}

}  // namespace

HRESULT StringCchVPrintfW(LPWSTR out, size_t size, LPCWSTR format, va_list args) {
  // Checked before formatting, so a bad buffer is refused without reading the arguments.
  if (!out || size == 0 || size > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  return CopyOut(out, size, VFormat(format, args));
}

HRESULT StringCchPrintfW(LPWSTR out, size_t size, LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  HRESULT hr = StringCchVPrintfW(out, size, format, args);
  va_end(args);
  return hr;
}

HRESULT StringCchVPrintfA(LPSTR out, size_t size, LPCSTR format, va_list args) {
  if (!out || size == 0 || size > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  return CopyOut(out, size, VFormat(format, args));
}

HRESULT StringCchPrintfA(LPSTR out, size_t size, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  HRESULT hr = StringCchVPrintfA(out, size, format, args);
  va_end(args);
  return hr;
}

// A null text is copied as an empty string.
HRESULT StringCchCopyW(LPWSTR out, size_t size, LPCWSTR text) { return CopyOut(out, size, std::u16string(text ? text : u"")); }
HRESULT StringCchCopyA(LPSTR out, size_t size, LPCSTR text) { return CopyOut(out, size, std::string(text ? text : "")); }
HRESULT StringCchCatW(LPWSTR out, size_t size, LPCWSTR text) { return Cat(out, size, text); }
HRESULT StringCchCatA(LPSTR out, size_t size, LPCSTR text) { return Cat(out, size, text); }
HRESULT StringCchLengthW(LPCWSTR text, size_t max, size_t* length) { return Length(text, max, length); }
HRESULT StringCchLengthA(LPCSTR text, size_t max, size_t* length) { return Length(text, max, length); }

namespace ze {

// These forms return the whole text, with no buffer size to cut it; a null format gives an empty
// string.
std::u16string VFormatW(LPCWSTR format, va_list args) { return VFormat(format, args); }
std::string VFormatA(LPCSTR format, va_list args) { return VFormat(format, args); }

std::u16string FormatW(LPCWSTR format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string s = VFormat(format, args);
  va_end(args);
  return s;
}

std::string FormatA(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  return s;
}

bool FormatConversionsAre(std::u16string_view format, std::string_view expected) { return ConversionsAre(format, expected); }
bool FormatConversionsAre(std::string_view format, std::string_view expected) { return ConversionsAre(format, expected); }

}  // namespace ze
