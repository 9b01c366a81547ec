#pragma once
// The single-byte Windows code pages (874 Thai, 1250-1258), the OEM pages
// of the locale table (437, 737, 850, 852, 857, 862, 866) and the symbol
// code page (CP_SYMBOL: bytes 0x20..0xFF are U+F020..U+F0FF) for
// WideCharToMultiByte and MultiByteToWideChar. The tables come from iconv
// once per code page; conversions then read them without a lock.

#include "platform/base/types.h"

#define CP_SYMBOL 42u

namespace ze {

bool IsSingleByteCodePage(UINT code_page);
// A character the code page lacks becomes the default character ("?"
// unless given) and sets used_default; no best-fit look-alike is taken
// (a full-width quotation mark stays "?", never a quotation mark).
int SbcsWideCharToMultiByte(UINT code_page, LPCWSTR text, int length, LPSTR out, int out_size, LPCSTR default_char,
                            BOOL* used_default);
// A byte the code page leaves undefined becomes U+FFFD, or fails with
// MB_ERR_INVALID_CHARS.
int SbcsMultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR out, int out_size);

}  // namespace ze
