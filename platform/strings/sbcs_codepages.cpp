#include "platform/strings/sbcs_codepages.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

namespace ze {
namespace {

// The ANSI pages, then the OEM pages of the locale table.
constexpr UINT kPages[] = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258,
                           437, 737,  850,  852,  857,  862,  866,  CP_SYMBOL};
constexpr WCHAR kUndefined = 0xFFFF;

struct Table {
  std::array<WCHAR, 256> toWide{};
  std::vector<std::pair<WCHAR, BYTE>> toByte;  // sorted by character
};

int PageIndex(UINT code_page) {
  for (size_t i = 0; i < std::size(kPages); ++i)
    if (kPages[i] == code_page) return static_cast<int>(i);
  return -1;
}

void Build(UINT code_page, Table& t) {
  t.toWide.fill(kUndefined);
  if (code_page == CP_SYMBOL) {
    for (int b = 0; b < 0x20; ++b) t.toWide[b] = static_cast<WCHAR>(b);
    for (int b = 0x20; b < 256; ++b) t.toWide[b] = static_cast<WCHAR>(0xF000 + b);
  } else {
    const std::string name = "CP" + std::to_string(code_page);
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return;
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b), out[8];
      char* in_p = &in;
      char* out_p = out;
      size_t in_left = 1, out_left = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // The Hebrew and Vietnamese converters hold a letter back for the
      // marks that may follow it: the flush lets it out.
      if (iconv(cd, &in_p, &in_left, &out_p, &out_left) != static_cast<size_t>(-1) &&
          iconv(cd, nullptr, nullptr, &out_p, &out_left) != static_cast<size_t>(-1) && out_p - out == 2)
        t.toWide[b] = static_cast<WCHAR>(static_cast<BYTE>(out[0]) | static_cast<BYTE>(out[1]) << 8);
    }
    iconv_close(cd);
  }
  for (int b = 255; b >= 0; --b)  // the lowest byte of a character stays
    if (t.toWide[b] != kUndefined) t.toByte.push_back({t.toWide[b], static_cast<BYTE>(b)});
  std::stable_sort(t.toByte.begin(), t.toByte.end(), [](auto& a, auto& b) { return a.first < b.first; });
  t.toByte.erase(std::unique(t.toByte.begin(), t.toByte.end(), [](auto& a, auto& b) { return a.first == b.first; }),
                 t.toByte.end());
}

const Table* TableFor(UINT code_page) {
  static Table tables[std::size(kPages)];
  static std::once_flag built[std::size(kPages)];
  const int i = PageIndex(code_page);
  if (i < 0) return nullptr;
  std::call_once(built[i], [&] { Build(code_page, tables[i]); });
  return &tables[i];
}

}  // namespace

bool IsSingleByteCodePage(UINT code_page) { return PageIndex(code_page) >= 0; }

int SbcsWideCharToMultiByte(UINT code_page, LPCWSTR text, int length, LPSTR out, int out_size, LPCSTR default_char,
                            BOOL* used_default) {
  const Table* t = TableFor(code_page);
  if (!t || t->toByte.empty() || !text || length == 0 || length < -1 || out_size < 0 || (out_size > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = length == -1 ? wcslen(text) + 1 : static_cast<size_t>(length);
  if (n > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char fallback = default_char && *default_char ? *default_char : '?';
  bool defaulted = false;
  size_t written = 0;
  for (size_t i = 0; i < n; ++i) {
    auto it = std::lower_bound(t->toByte.begin(), t->toByte.end(), text[i],
                               [](const std::pair<WCHAR, BYTE>& e, WCHAR c) { return e.first < c; });
    char b;
    if (it != t->toByte.end() && it->first == text[i]) {
      b = static_cast<char>(it->second);
    } else {
      // A character outside the page is one default character, a
      // surrogate pair included.
      if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) ++i;
      b = fallback;
      defaulted = true;
    }
    if (out_size > 0) {
      if (written == static_cast<size_t>(out_size)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      out[written] = b;
    }
    ++written;
  }
  if (used_default) *used_default = defaulted ? TRUE : FALSE;
  return static_cast<int>(written);
}

int SbcsMultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR out, int out_size) {
  const Table* t = TableFor(code_page);
  if (!t || t->toByte.empty() || !text || length == 0 || length < -1 || out_size < 0 || (out_size > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = length == -1 ? std::strlen(text) + 1 : static_cast<size_t>(length);
  if (n > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (out_size > 0 && n > static_cast<size_t>(out_size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (size_t i = 0; i < n; ++i) {
    WCHAR c = t->toWide[static_cast<BYTE>(text[i])];
    if (c == kUndefined) {
      if (flags & MB_ERR_INVALID_CHARS) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
      }
      c = 0xFFFD;
    }
    if (out_size > 0) out[i] = c;
  }
  return static_cast<int>(n);
}

}  // namespace ze
