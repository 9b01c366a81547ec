#include "platform/strings/locale.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

namespace {

struct LocaleRow {
  LCID id;
  const char16_t* abbreviation;  // LOCALE_SABBREVLANGNAME
  const char16_t* country;       // LOCALE_ICOUNTRY: the international dialling code
  const char16_t* measure;       // LOCALE_IMEASURE: 0 metric, 1 U.S.
  UINT ansi_cp;
  UINT oem_cp;
  const char16_t* english;
  const char16_t* iso_language;
  const char16_t* iso_country;
};

// The locales the drivers' language tables name, and a few of their kin.
const LocaleRow kLocales[] = {
    {1033, u"ENU", u"1", u"1", 1252, 437, u"English", u"en", u"US"},
    {2057, u"ENG", u"44", u"0", 1252, 850, u"English", u"en", u"GB"},
    {3081, u"ENA", u"61", u"0", 1252, 850, u"English", u"en", u"AU"},
    {4105, u"ENC", u"2", u"0", 1252, 850, u"English", u"en", u"CA"},
    {1041, u"JPN", u"81", u"0", 932, 932, u"Japanese", u"ja", u"JP"},
    {1030, u"DAN", u"45", u"0", 1252, 850, u"Danish", u"da", u"DK"},
    {1043, u"NLD", u"31", u"0", 1252, 850, u"Dutch", u"nl", u"NL"},
    {1035, u"FIN", u"358", u"0", 1252, 850, u"Finnish", u"fi", u"FI"},
    {1036, u"FRA", u"33", u"0", 1252, 850, u"French", u"fr", u"FR"},
    {3084, u"FRC", u"2", u"0", 1252, 850, u"French", u"fr", u"CA"},
    {1031, u"DEU", u"49", u"0", 1252, 850, u"German", u"de", u"DE"},
    {1032, u"ELL", u"30", u"0", 1253, 737, u"Greek", u"el", u"GR"},
    {1037, u"HEB", u"972", u"0", 1255, 862, u"Hebrew", u"he", u"IL"},
    {1040, u"ITA", u"39", u"0", 1252, 850, u"Italian", u"it", u"IT"},
    {1044, u"NOR", u"47", u"0", 1252, 850, u"Norwegian", u"nb", u"NO"},
    {2070, u"PTG", u"351", u"0", 1252, 850, u"Portuguese", u"pt", u"PT"},
    {1046, u"PTB", u"55", u"0", 1252, 850, u"Portuguese", u"pt", u"BR"},
    {1034, u"ESP", u"34", u"0", 1252, 850, u"Spanish", u"es", u"ES"},
    {2058, u"ESM", u"52", u"0", 1252, 850, u"Spanish", u"es", u"MX"},
    {1053, u"SVE", u"46", u"0", 1252, 850, u"Swedish", u"sv", u"SE"},
    {1055, u"TRK", u"90", u"0", 1254, 857, u"Turkish", u"tr", u"TR"},
    {1026, u"BGR", u"359", u"0", 1251, 866, u"Bulgarian", u"bg", u"BG"},
    {1029, u"CSY", u"420", u"0", 1250, 852, u"Czech", u"cs", u"CZ"},
    {1038, u"HUN", u"36", u"0", 1250, 852, u"Hungarian", u"hu", u"HU"},
    {1045, u"PLK", u"48", u"0", 1250, 852, u"Polish", u"pl", u"PL"},
    {1049, u"RUS", u"7", u"0", 1251, 866, u"Russian", u"ru", u"RU"},
    {1058, u"UKR", u"380", u"0", 1251, 866, u"Ukrainian", u"uk", u"UA"},
    {2052, u"CHS", u"86", u"0", 936, 936, u"Chinese", u"zh", u"CN"},
    {1028, u"CHT", u"886", u"0", 950, 950, u"Chinese", u"zh", u"TW"},
    {1042, u"KOR", u"82", u"0", 949, 949, u"Korean", u"ko", u"KR"},
};

const LocaleRow* Find(LCID id) {
  id &= 0xFFFF;  // the sort order does not change these items
  for (const LocaleRow& r : kLocales)
    if (r.id == id) return &r;
  return nullptr;
}

LCID FromEnvironment(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return 1033;
  char* end = nullptr;
  unsigned long id = std::strtoul(v, &end, 0);
  return end && !*end && Find(static_cast<LCID>(id)) ? static_cast<LCID>(id) : 1033;
}

std::atomic<LCID> g_user{0};
std::atomic<LCID> g_system{0};
thread_local LCID t_thread = 0;

LCID Effective(std::atomic<LCID>& set, const char* env) {
  LCID v = set.load(std::memory_order_acquire);
  if (v == 0) {
    v = FromEnvironment(env);
    LCID expected = 0;
    set.compare_exchange_strong(expected, v);
  }
  return v;
}

}  // namespace

namespace ze::locale {

bool IsKnownLocale(LCID locale) { return Find(locale) != nullptr; }

bool SetUserDefaultLocale(LCID locale) {
  if (locale && !Find(locale)) return false;
  g_user.store(locale ? (locale & 0xFFFF) : FromEnvironment("ZE_USER_LOCALE"), std::memory_order_release);
  return true;
}

bool SetSystemDefaultLocale(LCID locale) {
  if (locale && !Find(locale)) return false;
  g_system.store(locale ? (locale & 0xFFFF) : FromEnvironment("ZE_SYSTEM_LOCALE"), std::memory_order_release);
  return true;
}

}  // namespace ze::locale

LCID GetUserDefaultLCID() { return Effective(g_user, "ZE_USER_LOCALE"); }
LCID GetSystemDefaultLCID() { return Effective(g_system, "ZE_SYSTEM_LOCALE"); }
LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(GetSystemDefaultLCID()); }
LANGID GetUserDefaultUILanguage() { return GetUserDefaultLangID(); }

LCID GetThreadLocale() { return t_thread ? t_thread : GetUserDefaultLCID(); }

BOOL SetThreadLocale(LCID locale) {
  if (!Find(locale)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_thread = locale;
  return TRUE;
}

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR out, int size) {
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_NEUTRAL) locale = GetUserDefaultLCID();
  if (locale == LOCALE_SYSTEM_DEFAULT) locale = GetSystemDefaultLCID();
  const LocaleRow* row = Find(locale);
  if (!row || size < 0 || (size > 0 && !out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string text;
  switch (type & 0x0FFFFFFF) {  // LOCALE_NOUSEROVERRIDE and friends change nothing here
    case LOCALE_SABBREVLANGNAME: text = row->abbreviation; break;
    case LOCALE_ICOUNTRY: text = row->country; break;
    case LOCALE_IMEASURE: text = row->measure; break;
    case LOCALE_SENGLANGUAGE: text = row->english; break;
    case LOCALE_SISO639LANGNAME: text = row->iso_language; break;
    case LOCALE_SISO3166CTRYNAME: text = row->iso_country; break;
    case LOCALE_IDEFAULTANSICODEPAGE: text = ze::Utf8ToUtf16(std::to_string(row->ansi_cp)); break;
    case LOCALE_IDEFAULTCODEPAGE: text = ze::Utf8ToUtf16(std::to_string(row->oem_cp)); break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
  int needed = static_cast<int>(text.size()) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(out, text.c_str(), static_cast<size_t>(needed) * sizeof(WCHAR));
  return needed;
}

// Both follow the system locale, as Windows does: the user's locale changes
// texts and formats, never the code page of ANSI text.
UINT GetACP() {
  const LocaleRow* row = Find(GetSystemDefaultLCID());
  return row ? row->ansi_cp : 1252u;
}

UINT GetOEMCP() {
  const LocaleRow* row = Find(GetSystemDefaultLCID());
  return row ? row->oem_cp : 437u;
}
