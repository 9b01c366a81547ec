#pragma once
// Locales from a table of ours: the user's and the system's default locale
// (1033, English (United States), unless env ZE_USER_LOCALE or
// ZE_SYSTEM_LOCALE gives a locale id of the table, or a test sets one), the
// thread locale, GetLocaleInfoW, and the ANSI and OEM code pages of the
// system locale (1252 and 437 for English (United States), 932 for Japanese;
// CP_ACP and CP_OEMCP conversions follow them).

#include "platform/base/types.h"

typedef DWORD LCID;
typedef WORD LANGID;
typedef DWORD LCTYPE;

#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(l) (static_cast<WORD>(l) & 0x3FF)
#define SUBLANGID(l) (static_cast<WORD>(l) >> 10)
#define MAKELCID(l, sort) (static_cast<DWORD>((static_cast<DWORD>(static_cast<WORD>(sort)) << 16) | static_cast<DWORD>(static_cast<WORD>(l))))
#define LANGIDFROMLCID(l) (static_cast<WORD>(l))
#define LANG_NEUTRAL 0x00
#define LANG_CHINESE 0x04
#define LANG_GERMAN 0x07
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SORT_DEFAULT 0x0

#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_NEUTRAL 0x0000u

#define LOCALE_SABBREVLANGNAME 0x00000003u
#define LOCALE_ICOUNTRY 0x00000005u
#define LOCALE_IDEFAULTCODEPAGE 0x0000000Bu
#define LOCALE_IMEASURE 0x0000000Du
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004u
#define LOCALE_SISO639LANGNAME 0x00000059u
#define LOCALE_SISO3166CTRYNAME 0x0000005Au

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
// The calling thread's locale: the user's default until set.
LCID GetThreadLocale();
// FALSE with ERROR_INVALID_PARAMETER for a locale the table lacks.
BOOL SetThreadLocale(LCID locale);
// The text of one item, size 0 asking for the size needed (with the NUL);
// 0 with ERROR_INVALID_PARAMETER for an unknown locale or item, with
// ERROR_INSUFFICIENT_BUFFER when it does not fit.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR out, int size);
UINT GetACP();
UINT GetOEMCP();

namespace ze::locale {

// For tests and hosts: the defaults for the rest of the process (0: back to
// the environment's). False for a locale the table lacks.
bool SetUserDefaultLocale(LCID locale);
bool SetSystemDefaultLocale(LCID locale);
bool IsKnownLocale(LCID locale);

}  // namespace ze::locale
