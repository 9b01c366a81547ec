#pragma once
// The double-byte code pages of East Asian fonts (932 Shift-JIS, 936 GBK,
// 949 Unified Hangul, 950 Big5, 1361 Johab) for WideCharToMultiByte and
// MultiByteToWideChar (and CP_ACP under a Japanese system locale),
// converted through iconv.

#include "platform/base/types.h"

namespace ze {

bool IsCjkCodePage(UINT code_page);
// WideCharToMultiByte for a CJK code page: a character the code page lacks
// becomes the default character ("?" unless given) and sets used_default.
int CjkWideCharToMultiByte(UINT code_page, LPCWSTR text, int length, LPSTR out, int out_size, LPCSTR default_char,
                           BOOL* used_default);

// MultiByteToWideChar for a CJK code page: a byte sequence the code page
// does not define becomes U+FFFD, or fails with MB_ERR_INVALID_CHARS.
int CjkMultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR text, int length, LPWSTR out, int out_size);

}  // namespace ze

// Whether `c` begins a double-byte character of the code page (CP_ACP: the
// system's ANSI code page). FALSE for single-byte code pages and UTF-8,
// whose multi-byte sequences never reuse ASCII bytes.
BOOL IsDBCSLeadByteEx(UINT code_page, BYTE c);
