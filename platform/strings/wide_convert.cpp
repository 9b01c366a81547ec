// UTF-16 <-> UTF-8 and the Windows code pages, with the Windows call
// conventions.

#include <cstring>

#include "platform/base/last_error.h"
#include "platform/strings/cjk_codepages.h"
#include "platform/strings/sbcs_codepages.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence starting at s[i]; advances i. Overlong forms,
// surrogates and values above U+10FFFF are invalid.
char32_t DecodeUtf8(const unsigned char* s, size_t n, size_t& i, bool& bad) {
  unsigned char c = s[i++];
  if (c < 0x80) return c;
  int extra;
  char32_t cp, min;
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    bad = true;
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= n || (s[i] & 0xC0) != 0x80) {
      bad = true;
      return kReplacement;
    }
    cp = (cp << 6) | (s[i++] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    bad = true;
    return kReplacement;
  }
  return cp;
}

// Decodes one code point from UTF-16; a lone surrogate is invalid.
char32_t DecodeUtf16(const WCHAR* s, size_t n, size_t& i, bool& bad) {
  char32_t c = s[i++];
  if (c >= 0xD800 && c <= 0xDBFF) {
    if (i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    bad = true;
    return kReplacement;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) {
    bad = true;
    return kReplacement;
  }
  return c;
}

template <typename Sink>
bool Utf8To16(const unsigned char* s, size_t n, bool strict, Sink put) {
  size_t i = 0;
  while (i < n) {
    bool bad = false;
    char32_t cp = DecodeUtf8(s, n, i, bad);
    if (bad && strict) return false;
    if (cp >= 0x10000) {
      put(static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10)));
      put(static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      put(static_cast<WCHAR>(cp));
    }
  }
  return true;
}

template <typename Sink>
bool Utf16To8(const WCHAR* s, size_t n, bool strict, Sink put) {
  size_t i = 0;
  while (i < n) {
    bool bad = false;
    char32_t cp = DecodeUtf16(s, n, i, bad);
    if (bad && strict) return false;
    if (cp < 0x80) {
      put(static_cast<char>(cp));
    } else if (cp < 0x800) {
      put(static_cast<char>(0xC0 | (cp >> 6)));
      put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      put(static_cast<char>(0xE0 | (cp >> 12)));
      put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      put(static_cast<char>(0xF0 | (cp >> 18)));
      put(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      put(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      put(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// CP_ACP and CP_OEMCP stand for the system locale's pages.
UINT Resolve(UINT code_page) {
  if (code_page == CP_ACP) return GetACP();
  if (code_page == CP_OEMCP) return GetOEMCP();
  return code_page;
}

// Runs a converter whose sink takes one character at a time into the
// caller's buffer of out_size characters (0: count only), and answers the
// way the Windows calls do: the count written or needed, or 0 with the
// last error set.
template <typename Char, typename Convert>
int EmitConverted(Char* out, int out_size, Convert convert) {
  size_t needed = 0;
  bool overflow = false;
  const bool ok = convert([&](Char c) {
    if (out_size > 0) {
      if (needed < static_cast<size_t>(out_size))
        out[needed] = c;
      else
        overflow = true;
    }
    ++needed;
  });
  if (!ok) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  if (overflow) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (needed > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return static_cast<int>(needed);
}

}  // namespace

int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR out, int out_size) {
  code_page = Resolve(code_page);
  if (ze::IsCjkCodePage(code_page)) return ze::CjkMultiByteToWideChar(code_page, flags, text, length, out, out_size);
  if (ze::IsSingleByteCodePage(code_page))
    return ze::SbcsMultiByteToWideChar(code_page, flags, text, length, out, out_size);
  if (code_page != CP_UTF8 || !text || length == 0 || length < -1 || out_size < 0 ||
      (out_size > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
  return EmitConverted(out, out_size, [&](auto emit) {
    return Utf8To16(reinterpret_cast<const unsigned char*>(text), n, flags & MB_ERR_INVALID_CHARS, emit);
  });
}

int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int length, LPSTR out, int out_size,
                        LPCSTR default_char, BOOL* used_default) {
  code_page = Resolve(code_page);
  if (ze::IsCjkCodePage(code_page))
    return ze::CjkWideCharToMultiByte(code_page, text, length, out, out_size, default_char, used_default);
  if (ze::IsSingleByteCodePage(code_page))
    return ze::SbcsWideCharToMultiByte(code_page, text, length, out, out_size, default_char, used_default);
  // UTF-8 has no default character: Windows refuses one for CP_UTF8.
  if (code_page != CP_UTF8 || !text || length == 0 || length < -1 || out_size < 0 ||
      (out_size > 0 && !out) || default_char || used_default) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = length == -1 ? wcslen(text) + 1 : static_cast<size_t>(length);
  return EmitConverted(out, out_size, [&](auto emit) { return Utf16To8(text, n, flags & WC_ERR_INVALID_CHARS, emit); });
}

namespace ze {

std::string Utf16ToCodePage(UINT code_page, std::u16string_view text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return std::string();
  const int n = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(code_page, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), n, out.data(), size, nullptr, nullptr);
  return out;
}

std::string Utf16ToCodePage(UINT code_page, const WCHAR* text) {
  return text ? Utf16ToCodePage(code_page, std::u16string_view(text)) : std::string();
}

std::string Utf16ToCodePage(UINT code_page, std::u16string_view text, size_t max_bytes) {
  std::string out = Utf16ToCodePage(code_page, text);
  if (out.size() <= max_bytes) return out;
  size_t at = 0;
  while (at < out.size()) {
    const size_t n = IsDBCSLeadByteEx(code_page, static_cast<BYTE>(out[at])) && at + 1 < out.size() ? 2 : 1;
    if (at + n > max_bytes) break;
    at += n;
  }
  out.resize(at);
  return out;
}

std::u16string CodePageToUtf16(UINT code_page, const char* text) {
  return text ? CodePageToUtf16(code_page, std::string_view(text)) : std::u16string();
}

std::u16string CodePageToUtf16(UINT code_page, std::string_view text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return std::u16string();
  const int n = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(code_page, 0, text.data(), n, nullptr, 0);
  if (size <= 0) return std::u16string();
  std::u16string out(static_cast<size_t>(size), u'\0');
  MultiByteToWideChar(code_page, 0, text.data(), n, out.data(), size);
  return out;
}

// Both run through ASCII a unit at a time into storage sized for the worst
// case (a UTF-8 byte never gives more than one UTF-16 unit, a UTF-16 unit
// never more than three bytes), then trim.
std::u16string Utf8ToUtf16(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::u16string out(n, u'\0');
  WCHAR* w = out.data();
  size_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      *w++ = s[i++];
      continue;
    }
    bool bad = false;
    const char32_t cp = DecodeUtf8(s, n, i, bad);
    if (cp >= 0x10000) {
      *w++ = static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10));
      *w++ = static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      *w++ = static_cast<WCHAR>(cp);
    }
  }
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  const size_t n = text.size();
  size_t ascii = 0;
  while (ascii < n && text[ascii] < 0x80) ++ascii;
  std::string out(ascii == n ? n : ascii + (n - ascii) * 3, '\0');
  char* w = out.data();
  for (size_t i = 0; i < ascii; ++i) *w++ = static_cast<char>(text[i]);
  if (ascii < n) {
    Utf16To8(text.data() + ascii, n - ascii, false, [&](char c) { *w++ = c; });
    out.resize(static_cast<size_t>(w - out.data()));
  }
  return out;
}

}  // namespace ze
