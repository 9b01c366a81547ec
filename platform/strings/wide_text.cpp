// The C-library style helpers over WCHAR text.

#include <cstring>

#include "platform/strings/wide.h"

// Length, search, copy and comparison for text, in zero-terminated and counted forms. Case folding
// touches ASCII letters only, so the result doesn't depend on a locale. The zero-terminated
// comparisons share one loop and differ in the fold and limit they pass. The lstr functions add
// null handling on top, while the wcs ones read their pointers unchecked.
WCHAR towupper_c(WCHAR c) { return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - 32) : c; }
WCHAR towlower_c(WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; }

namespace {
char UpperA(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

template <typename C, typename Fold>
int CompareN(const C* a, const C* b, size_t n, Fold fold) {
  for (size_t i = 0; i < n; ++i) {
    auto x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
    // Testing x alone is enough, since x equals y here. A shorter string has already lost above:
    // "ab" against "abc" compares 0 with 'c' and gives -1.
    if (x == 0) return 0;
  }
  return 0;
}
auto kSame = [](WCHAR c) { return static_cast<uint32_t>(c); };
// Folding up decides where the characters between 'Z' and 'a' sort: '_' (95) comes after 'a',
// which folds to 65.
auto kFoldW = [](WCHAR c) { return static_cast<uint32_t>(towupper_c(c)); };
auto kFoldA = [](char c) { return static_cast<uint32_t>(static_cast<unsigned char>(UpperA(c))); };
}  // namespace

size_t wcslen(const WCHAR* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

size_t wcsnlen(const WCHAR* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

int wcscmp(const WCHAR* a, const WCHAR* b) { return CompareN(a, b, SIZE_MAX, kSame); }
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n) { return CompareN(a, b, n, kSame); }
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return CompareN(a, b, SIZE_MAX, kFoldW); }
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n) { return CompareN(a, b, n, kFoldW); }
int _stricmp(const char* a, const char* b) { return CompareN(a, b, SIZE_MAX, kFoldA); }
int _strnicmp(const char* a, const char* b, size_t n) { return CompareN(a, b, n, kFoldA); }

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
  for (;; ++s) {
    // Tested before the terminator, so searching for 0 returns the end of the string, not null.
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}
WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
  const WCHAR* hit = nullptr;
  for (;; ++s) {
    if (*s == c) hit = s;
    if (*s == 0) return hit;
  }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c)); }

int lstrlenW(LPCWSTR s) { return s ? static_cast<int>(wcslen(s)) : 0; }
int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// max counts the terminator: with max 4, "hello" becomes "hel". A null source gives an empty
// string; max of 0 or less leaves out untouched.
LPWSTR lstrcpynW(LPWSTR out, LPCWSTR s, int max) {
  if (!out || max <= 0) return out;
  int i = 0;
  if (s)
    for (; i < max - 1 && s[i]; ++i) out[i] = s[i];
  out[i] = 0;
  return out;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  // A null string sorts before every other, as on Windows.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return wcscmp(a, b);
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  // Two nulls are equal, and null sorts before even an empty string.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return _wcsicmp(a, b);
}

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return _stricmp(a, b);
}

namespace ze {

// Lengths bound the loop, so embedded zeros compare like other characters. When the common part
// matches, the shorter view sorts first: "ab" against "ABC" gives -1.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    WCHAR x = towupper_c(a[i]), y = towupper_c(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
    unsigned char x = static_cast<unsigned char>(UpperA(a[i])), y = static_cast<unsigned char>(UpperA(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace ze
