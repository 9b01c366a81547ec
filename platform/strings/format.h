#pragma once
// printf-style formatting in the "C" locale, with the Windows meaning of
// %s: in the W functions %s and %ls take a wide string and %S and %hs a
// narrow one; in the A functions %s takes a narrow string and %S a wide one.
// Conversions: d i u x X o c s S p %, flags - 0 + space #, width and
// precision (also *), lengths h l ll I64 z.
//
// A format read from a file must be checked with FormatConversionsAre
// before it is used: a conversion without its argument reads garbage.

#include <cstdarg>
#include <string>

#include "platform/base/types.h"

#define STRSAFE_MAX_CCH 2147483647u
#define STRSAFE_E_INSUFFICIENT_BUFFER ze_hr(0x8007007Au)
#define STRSAFE_E_INVALID_PARAMETER ze_hr(0x80070057u)

// S_OK; STRSAFE_E_INSUFFICIENT_BUFFER with the text cut and terminated;
// STRSAFE_E_INVALID_PARAMETER for a size of 0 or above STRSAFE_MAX_CCH.
HRESULT StringCchPrintfW(LPWSTR out, size_t size, LPCWSTR format, ...);
HRESULT StringCchVPrintfW(LPWSTR out, size_t size, LPCWSTR format, va_list args);
HRESULT StringCchPrintfA(LPSTR out, size_t size, LPCSTR format, ...);
HRESULT StringCchVPrintfA(LPSTR out, size_t size, LPCSTR format, va_list args);
HRESULT StringCchCopyW(LPWSTR out, size_t size, LPCWSTR text);
HRESULT StringCchCopyA(LPSTR out, size_t size, LPCSTR text);
HRESULT StringCchCatW(LPWSTR out, size_t size, LPCWSTR text);
HRESULT StringCchCatA(LPSTR out, size_t size, LPCSTR text);
// The length below `max`; STRSAFE_E_INVALID_PARAMETER when no NUL is found.
HRESULT StringCchLengthW(LPCWSTR text, size_t max, size_t* length);
HRESULT StringCchLengthA(LPCSTR text, size_t max, size_t* length);

namespace ze {

std::u16string FormatW(LPCWSTR format, ...);
std::u16string VFormatW(LPCWSTR format, va_list args);
std::string FormatA(LPCSTR format, ...);
std::string VFormatA(LPCSTR format, va_list args);

// True when the format's conversions are exactly `expected` in order (one
// letter each, e.g. "sd"), with no '*' and no %n: then it is safe to call
// with those arguments.
bool FormatConversionsAre(std::u16string_view format, std::string_view expected);
bool FormatConversionsAre(std::string_view format, std::string_view expected);

}  // namespace ze
