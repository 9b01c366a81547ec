#pragma once
// UTF-16 strings: code-page conversions and the C-library style helpers the
// modules call on WCHAR text. The ANSI and OEM code pages are those of the
// system locale (`GetACP`, `GetOEMCP`: 1252 and 437 unless it says
// otherwise); UTF-8 is CP_UTF8, as on Windows.
// Case-insensitive comparisons fold ASCII letters only, as the "C" locale
// does.

#include <string>
#include <string_view>

#include "platform/base/types.h"

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF8 65001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_ERR_INVALID_CHARS 0x00000080u
// Accepted and always in effect: a character a page lacks becomes the
// default character, never a look-alike.
#define WC_NO_BEST_FIT_CHARS 0x00000400u
// Accepted and without effect: the texts met here are precomposed, so there
// is nothing to compose before the conversion.
#define WC_COMPOSITECHECK 0x00000200u

// Windows semantics: CP_ACP and CP_OEMCP are the system locale's pages; a
// length of -1 means NUL-terminated, the terminator included in the count;
// an output size of 0 asks for the size needed; a too-small buffer answers
// 0 with ERROR_INSUFFICIENT_BUFFER. Invalid input becomes U+FFFD unless the
// ERR_INVALID_CHARS flag asks for failure (ERROR_NO_UNICODE_TRANSLATION).
// Into a code page, a character it lacks becomes the default character
// (`default_char`, else "?") and sets `used_default`; CP_UTF8 takes neither
// and refuses both (ERROR_INVALID_PARAMETER).
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR out, int out_size);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR text, int length, LPSTR out, int out_size,
                        LPCSTR default_char, BOOL* used_default);

int lstrlenW(LPCWSTR s);
int lstrlenA(LPCSTR s);
// Copies at most max-1 characters and always terminates (max >= 1).
LPWSTR lstrcpynW(LPWSTR out, LPCWSTR s, int max);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);

// The wide C-library functions, as overloads for char16_t.
size_t wcslen(const WCHAR* s);
size_t wcsnlen(const WCHAR* s, size_t max);
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t n);
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t n);
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
WCHAR towupper_c(WCHAR c);
WCHAR towlower_c(WCHAR c);

namespace ze {

// Whole texts to and from a code page (CP_ACP: the system's ANSI page):
// what a printer's text goes out in. Characters the page lacks become "?".
std::string Utf16ToCodePage(UINT code_page, std::u16string_view text);
std::u16string CodePageToUtf16(UINT code_page, std::string_view text);
// NUL-terminated texts; a null text is empty.
std::string Utf16ToCodePage(UINT code_page, const WCHAR* text);
std::u16string CodePageToUtf16(UINT code_page, const char* text);
// At most `max_bytes` of the converted text, cut before the first character
// that does not fit whole: a double-byte character is never split, since a
// lone lead byte would take the byte after it at the printer.
std::string Utf16ToCodePage(UINT code_page, std::u16string_view text, size_t max_bytes);

// Invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
inline std::u16string Utf8ToUtf16(const char* text) { return text ? Utf8ToUtf16(std::string_view(text)) : std::u16string(); }
inline std::string Utf16ToUtf8(const WCHAR* text) { return text ? Utf16ToUtf8(std::u16string_view(text)) : std::string(); }

// ASCII-folding comparison of two views.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::u16string_view a, std::u16string_view b) { return CompareNoCase(a, b) == 0; }
inline bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }

}  // namespace ze
