/*
 * Loads resource modules and finds their strings and dialogs, as well as language-specific files,
 * in the language that suits the user. An ordered list of candidate locales, from the registry and
 * the user's settings and ending in 1033, drives the search. A module loaded under a plain name
 * takes a slot that records how it stores languages: one id in several languages, or one id range
 * per language. Later lookups find the slot by module handle and try its entries in order; modules
 * without a slot go by the languages enumerated for the resource. Freeing through
 * FreeResourceLibrary gives the slot back.
 */
#include "driver/core/language.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/core/module_state.h"
#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/registry/registry.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/ui/dialog.h"

namespace {

constexpr int kSlotEntries = 9;

// A null module marks a free slot. The meaning of the entries depends on `several`, so the two
// must be set together; the extra element leaves room for the closing -1.
struct ResourceSlot {
  HMODULE module = nullptr;
  LONG several = 0;  // 1: the module holds its first resource in two or more languages
  LONG entries[kSlotEntries + 1] = {-1};  // locales (several) or resource-id offsets, ended by -1
};

ResourceSlot g_slots[kResourceSlots];

// The built-in offsets: the language at position i has offset 1000 x i.
const LONG kLanguageOffsets[] = {1033, 1041, 1030, 1043, 2057, 1035, 1036, 1031, 1032, 1037, 1040, 1044, 2070,
                                 1034, 1053, 1055, 1026, 1029, 1038, 1045, 1049, 1058, 2052, 1028, 1042};

// Keeps the ten bits of the primary language and sets sublanguage 1: 3079 (0xC07) becomes 1031
// (0x407).
LONG PrimaryForm(LONG locale) { return (locale & 0x3FF) | 0x400; }

// Gives the system's short language name, such as "ENU" for 1033. Zero, negative and unknown
// locales fail, which is also how KnownLocale tests a locale.
bool AbbreviationOf(LONG locale, WCHAR (&out)[16]) {
  return locale > 0 && GetLocaleInfoW(static_cast<LCID>(locale), LOCALE_SABBREVLANGNAME, out, 16) > 0;
}

bool KnownLocale(LONG locale) {
  WCHAR abbreviation[16];
  return AbbreviationOf(locale, abbreviation);
}

// `value` may have been written even when the result is false, so callers use it only after true.
bool ReadDword(LPCWSTR subkey, LPCWSTR name, DWORD& value) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof value;
  LONG e = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return e == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value;
}

// A registry value that replaces a module name: a text of one character
// or more, and only a bare file name.
bool ReplacementName(LPCWSTR name, std::u16string& out) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  WCHAR value[MAX_PATH];
  DWORD type = 0, size = sizeof value;
  LONG e = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  // The size is in bytes: one character and its terminator make four.
  if (e != ERROR_SUCCESS || type != REG_SZ || size < 2 * sizeof(WCHAR)) return false;
  // Registry text need not be terminated, so its length comes from the returned size and is then
  // cut at the first null.
  std::u16string text(value, std::min<size_t>(size / sizeof(WCHAR), MAX_PATH));
  text = text.substr(0, text.find(u'\0'));
  if (text.empty() || !ze::files::IsSafeFileName(text)) return false;
  out = text;
  return true;
}

// The first "%s" replaced by the text (literally: the name is no format).
std::u16string WithToken(const std::u16string& pattern, const std::u16string& text) {
  // Later "%s" marks stay as they are. "X%s.DLL" with "ENU" gives "XENU.DLL".
  size_t at = pattern.find(u"%s");
  return at == std::u16string::npos ? pattern : pattern.substr(0, at) + text + pattern.substr(at + 2);
}

// The best language of a resource for the user's default language, or 0.
WORD BestLanguageOf(HMODULE module, LPCWSTR type, LPCWSTR name) {
  BestLanguage state{GetUserDefaultLangID(), 0, 0};
  EnumResourceLanguagesW(module, type, name, EnumBestLanguageProc, reinterpret_cast<LONG_PTR>(&state));
  return state.chosen;
}

// The returned memory belongs to the module and lasts only while the module stays loaded.
const void* LockTemplate(HMODULE module, HRSRC r) { return r ? LockResource(LoadResource(module, r)) : nullptr; }

// A dialog template in the best language for the user, else the system's
// own choice.
const void* TemplateInBestLanguage(HMODULE module, WORD id) {
  WORD language = BestLanguageOf(module, RT_DIALOG, MAKEINTRESOURCEW(id));
  HRSRC r = language ? FindResourceExW(module, RT_DIALOG, MAKEINTRESOURCEW(id), language) : nullptr;
  // FindResourceW takes the name before the type, the reverse of FindResourceExW above.
  if (!r) r = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
  return LockTemplate(module, r);
}

}  // namespace

// Writes up to seven entries: five looked-up locales at most, then 1033 and the closing -1.
// Duplicates are kept. With no registry values and a user locale of 3079, the list is 3079, 1031,
// 1033, -1. The result does not count the -1.
int GetLanguageCandidates(LONG* out) {
  if (!out) return 0;
  int n = 0;
  auto add = [&](LONG locale) {
    if (n < kMaxLanguageCandidates && KnownLocale(locale)) out[n++] = locale;
  };
  DWORD preferred = 0;
  if (ReadDword(kLanguageKey, u"LanguageID", preferred)) {
    add(static_cast<LONG>(preferred & 0xFFFF));
    add(PrimaryForm(static_cast<LONG>(preferred & 0xFFFF)));
  }
  const LONG user = static_cast<LONG>(GetUserDefaultLCID() & 0xFFFF);
  add(user);
  add(PrimaryForm(user));
  DWORD fallback = 0;
  if (ReadDword(kLanguageKey, u"DefaultLanguageID", fallback)) add(static_cast<LONG>(fallback & 0xFFFF));
  // Added without a check, so the list has a locale even when each lookup fails.
  out[n++] = 1033;
  out[n] = -1;
  return n;
}

// Gives the number added to a resource id to reach a language's copy. A registry value under the
// module's key, named by the decimal locale, comes before the built-in table; both try the exact
// locale first and then its primary form. Without an override, 3079 is not in the table, but 1031
// is at position 7, so the result is 7000. An unknown language gives 0, the same as 1033.
WORD GetLanguageResourceBase(LONG locale, LPCWSTR moduleName) {
  // The name becomes part of a registry path, so one that fails the file-name check skips the
  // registry and goes straight to the table.
  if (moduleName && ze::files::IsSafeFileName(std::u16string_view(moduleName))) {
    std::u16string subkey = std::u16string(kLanguageKey) + u"\\" + moduleName;
    for (LONG l : {locale, PrimaryForm(locale)}) {
      DWORD value = 0;
      if (ReadDword(subkey.c_str(), ze::Utf8ToUtf16(std::to_string(l)).c_str(), value)) return static_cast<WORD>(value);
    }
  }
  for (LONG l : {locale, PrimaryForm(locale)}) {
    for (size_t i = 0; i < sizeof kLanguageOffsets / sizeof kLanguageOffsets[0]; ++i) {
      if (kLanguageOffsets[i] != l) continue;
      WORD offset = static_cast<WORD>(1000 * i);
      return offset == 0xFFFF ? 0 : offset;
    }
  }
  return 0;
}

namespace {

// Takes a free slot for a module loaded under a plain name; null when the
// eight slots are in use or the module does not load.
HMODULE LoadIntoSlot(const std::u16string& name, const LONG* candidates) {
  ResourceSlot* slot = nullptr;
  for (ResourceSlot& s : g_slots)
    if (!s.module) {
      slot = &s;
      break;
    }
  // Checked before loading, so a module is not loaded when there is no slot to record it in.
  if (!slot) return nullptr;
  HMODULE m = LoadLibraryW(name.c_str());
  if (!m) return nullptr;
  UINT type = 0;
  // One sample resource decides the layout: the first numbered type other than version data, then
  // its first numbered name. If either is missing, `languages` stays -1 and the module counts as
  // using offsets.
  EnumResourceTypesW(m, EnumFirstResourceTypeProc, reinterpret_cast<LONG_PTR>(&type));
  UINT first = 0;
  if (type) EnumResourceNamesW(m, MAKEINTRESOURCEW(type), EnumFirstResourceNameProc, reinterpret_cast<LONG_PTR>(&first));
  // Starting at -1 makes the callback's count one less than the languages seen: one language gives
  // 0, a second gives 1 and ends the enumeration.
  LONG languages = -1;
  if (type && first)
    EnumResourceLanguagesW(m, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(first), EnumLanguageExistsProc,
                           reinterpret_cast<LONG_PTR>(&languages));
  slot->several = languages >= 1 ? 1 : 0;
  int n = 0;
  // For candidates 3079, 1031, 1033 the entries are those locales when `several` is set, otherwise
  // 7000, 7000, 0 unless the registry overrides them.
  for (; n < kSlotEntries && candidates[n] != -1; ++n)
    slot->entries[n] = slot->several ? candidates[n] : GetLanguageResourceBase(candidates[n], name.c_str());
  slot->entries[n] = -1;
  // Set last, because a non-null module is what makes the slot count as taken and lets lookups
  // find it.
  slot->module = m;
  return m;
}

}  // namespace

// The registry may replace the name, and the replacement may itself hold a "%s". Modules loaded
// through a pattern get no slot, so later lookups treat them by their enumerated languages.
HMODULE LoadResourceLibrary(LPCWSTR nameOrPattern) {
  if (!nameOrPattern || !ze::files::IsSafeFileName(std::u16string_view(nameOrPattern))) return nullptr;
  std::u16string name = nameOrPattern;
  std::u16string replaced;
  if (ReplacementName(nameOrPattern, replaced)) name = replaced;
  LONG candidates[kMaxLanguageCandidates + 1];
  GetLanguageCandidates(candidates);

  if (name.find(u"%s") != std::u16string::npos) {
    for (int i = 0; candidates[i] != -1; ++i) {
      WCHAR abbreviation[16];
      if (!AbbreviationOf(candidates[i], abbreviation)) continue;
      if (HMODULE m = LoadLibraryW(WithToken(name, abbreviation).c_str())) return m;
      // "LOC" is tried after each abbreviation, not after the whole list: with candidates 1031 and
      // 1033 the order is DEU, LOC, ENU, LOC.
      if (HMODULE m = LoadLibraryW(WithToken(name, u"LOC").c_str())) return m;
    }
    return nullptr;
  }
  return LoadIntoSlot(name, candidates);
}

// Accepts a folder in front of the name; a replacement changes only the file name, and the folder
// is kept. For a pattern, "LOC" is the only token tried, and that module gets no slot.
HMODULE LoadResourceLibraryAsLoc(LPCWSTR path) {
  if (!path) return nullptr;
  std::u16string full = path;
  const size_t cut = full.rfind(u'\\');
  // Keeps the trailing backslash, so its length is also where the file name starts.
  const std::u16string folder = cut == std::u16string::npos ? std::u16string() : full.substr(0, cut + 1);
  if (!ze::files::IsSafeFileName(std::u16string_view(full).substr(folder.size()))) return nullptr;
  std::u16string replaced;
  if (ReplacementName(path, replaced)) full = folder + replaced;
  if (full.find(u'%') != std::u16string::npos) {
    // One "%s" only, replaced literally; any other '%' is no name.
    const size_t at = full.find(u"%s");
    if (at == std::u16string::npos || full.find(u'%', at + 2) != std::u16string::npos || full.find(u'%') != at)
      return nullptr;
    return LoadLibraryW(WithToken(full, u"LOC").c_str());
  }
  LONG candidates[kMaxLanguageCandidates + 1];
  GetLanguageCandidates(candidates);
  return LoadIntoSlot(full, candidates);
}

// Returns the number of characters from the first entry that yields text, or 0 with an empty
// buffer. A module without a slot gets one plain LoadStringW.
int LoadSlotResString(HMODULE module, UINT id, LPWSTR out, int capacity) {
  if (!out || capacity <= 0) return 0;
  out[0] = 0;
  const int slot = FindResourceSlot(module);
  if (slot < 0) return module ? LoadStringW(module, id, out, capacity) : 0;
  const ResourceSlot& s = g_slots[slot];
  for (int i = 0; i < kSlotEntries && s.entries[i] != -1; ++i) {
    int n = 0;
    if (s.several) {
      const LCID saved = GetThreadLocale();
      // The locale belongs to the whole thread, so it is put back right after the call, whether or
      // not the string was found.
      SetThreadLocale(static_cast<LCID>(s.entries[i]));
      n = LoadStringW(module, id, out, capacity);
      SetThreadLocale(saved);
    } else if (id + static_cast<UINT>(s.entries[i]) <= 0xFFFF) {
      n = LoadStringW(module, id + static_cast<UINT>(s.entries[i]), out, capacity);
    }
    if (n > 0) return n;
  }
  out[0] = 0;
  return 0;
}

BOOL FreeResourceLibrary(HMODULE module) {
  if (!module) return FALSE;
  // The slot is cleared before the module is released, so it cannot match a later module loaded at
  // the same handle.
  for (ResourceSlot& s : g_slots)
    if (s.module == module) s = ResourceSlot{};
  return FreeLibrary(module);
}

int FindResourceSlot(HMODULE module) {
  // The null test matters because free slots hold a null module and would otherwise match.
  for (int i = 0; module && i < kResourceSlots; ++i)
    if (g_slots[i].module == module) return i;
  return -1;
}

// Reads the string table directly so that it can choose the language, and falls back to
// LoadStringW when no suitable block or text is found.
int LoadResString(HMODULE module, UINT id, LPWSTR out, int capacity) {
  if (!out || capacity <= 0) return 0;
  out[0] = 0;
  if (!module || id > 0xFFFF) return 0;
  // String resources are stored in blocks of 16 numbered from 1: id 100 is entry 4 of block 7.
  const WORD block = static_cast<WORD>(id / 16 + 1);
  BestLanguage state{GetUserDefaultLangID(), 0, 0};
  EnumResourceLanguagesW(module, RT_STRING, MAKEINTRESOURCEW(block), EnumBestLanguageProc,
                         reinterpret_cast<LONG_PTR>(&state));
  // `exact` is tested as well because a matching language may be 0, which `chosen` alone cannot
  // tell from no match.
  HRSRC r = state.chosen || state.exact ? FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(block), state.chosen)
                                        : nullptr;
  if (!r) return LoadStringW(module, id, out, capacity);
  const auto* p = static_cast<const BYTE*>(LockResource(LoadResource(module, r)));
  const BYTE* end = p + SizeofResource(module, r);
  // Each entry is a 16-bit length followed by that many characters without a terminator, so
  // reaching an entry means stepping over those before it. Both the length and the text are
  // checked against the block's end before they are read.
  for (UINT i = 0; p && p + 2 <= end; ++i) {
    const size_t n = p[0] | (p[1] << 8);
    if (static_cast<size_t>(end - p - 2) < 2 * n) break;
    if (i == id % 16) {
      if (n == 0) break;
      // Leaves room for the terminator: a text of 8 characters in a buffer of 5 is cut to 4, and 4
      // is returned.
      size_t copy = n < static_cast<size_t>(capacity - 1) ? n : static_cast<size_t>(capacity - 1);
      for (size_t c = 0; c < copy; ++c) out[c] = static_cast<WCHAR>(p[2 + 2 * c] | (p[3 + 2 * c] << 8));
      out[copy] = 0;
      return static_cast<int>(copy);
    }
    p += 2 + 2 * n;
  }
  // An empty entry of its block: the module has no such string (asked the
  // platform's way, so that the miss is recorded where misses are).
  return LoadStringW(module, id, out, capacity);
}

// Returns the id under which the dialog exists, or 0. Only the slot's first entry is used:
// template 100 with a first offset of 7000 is looked up as 7100 and no other language is tried,
// unlike in FindResDialogResource.
WORD FindResDialogTemplate(HMODULE module, WORD templateId) {
  int slot = FindResourceSlot(module);
  WORD id = templateId;
  if (slot >= 0 && !g_slots[slot].several) {
    if (g_slots[slot].entries[0] == -1) return 0;
    id = static_cast<WORD>(templateId + g_slots[slot].entries[0]);
  }
  return FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG) ? id : 0;
}

const void* FindResDialogResource(HMODULE module, WORD templateId, int slot) {
  if (!module) return nullptr;
  // The slot must really belong to this module; -1 from FindResourceSlot also ends up here.
  if (slot < 0 || slot >= kResourceSlots || g_slots[slot].module != module) return TemplateInBestLanguage(module, templateId);
  const ResourceSlot& s = g_slots[slot];
  for (int i = 0; i < kSlotEntries && s.entries[i] != -1; ++i) {
    const void* t = nullptr;
    if (s.several) {
      const LCID saved = GetThreadLocale();
      SetThreadLocale(static_cast<LCID>(s.entries[i]));
      t = LockTemplate(module, FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG));
      SetThreadLocale(saved);
    } else {
      const WORD id = static_cast<WORD>(templateId + s.entries[i]);
      // The shifted id selects the language's copy, and the best-language search then settles
      // which version of that id is used.
      if (FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG)) t = TemplateInBestLanguage(module, id);
    }
    if (t) return t;
  }
  return nullptr;
}

INT_PTR ResDialogBox(HMODULE module, WORD templateId, HWND parent, DLGPROC procedure, LPARAM parameter) {
  // The template is found in the resource module, while the dialog is created with the driver's
  // own module as its instance.
  const void* t = FindResDialogResource(module, templateId, FindResourceSlot(module));
  if (!t) return 0;
  return DialogBoxIndirectParamW(DriverModule(), t, parent, procedure, parameter);
}

// Replaces the pattern in place and returns 1 only when a file could be opened; on 0 the buffer is
// unchanged. A path without "%s" is merely tested for existence. Here "LOC" is tried once, after
// all candidates.
int ResolveLanguageFileName(LPWSTR pathPattern, DWORD size) {
  if (!pathPattern || size == 0) return 0;
  auto exists = [](const std::u16string& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    return true;
  };
  const std::u16string pattern = pathPattern;
  if (pattern.find(u"%s") == std::u16string::npos) return exists(pattern) ? 1 : 0;
  LONG candidates[kMaxLanguageCandidates + 1];
  GetLanguageCandidates(candidates);
  std::u16string found;
  for (int i = 0; candidates[i] != -1 && found.empty(); ++i) {
    WCHAR abbreviation[16];
    if (AbbreviationOf(candidates[i], abbreviation) && exists(WithToken(pattern, abbreviation)))
      found = WithToken(pattern, abbreviation);
  }
  if (found.empty() && exists(WithToken(pattern, u"LOC"))) found = WithToken(pattern, u"LOC");
  // `size` counts characters and must include the terminator: a path of 12 characters needs a size
  // of at least 13.
  if (found.empty() || found.size() >= size) return 0;
  std::memcpy(pathPattern, found.c_str(), (found.size() + 1) * sizeof(WCHAR));
  return 1;
}

// Returning TRUE continues the enumeration. Types identified by text and version data are passed
// over, and the caller's value stays 0 when nothing else turns up.
BOOL CALLBACK EnumFirstResourceTypeProc(HMODULE, LPWSTR type, LONG_PTR param) {
  if (!IS_INTRESOURCE(type)) return TRUE;
  const UINT t = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(type));
  if (t == RT_VERSION_ID) return TRUE;
  *reinterpret_cast<UINT*>(param) = t;
  return FALSE;
}

BOOL CALLBACK EnumFirstResourceNameProc(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) {
  if (!IS_INTRESOURCE(name)) return TRUE;
  *reinterpret_cast<UINT*>(param) = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
  return FALSE;
}

BOOL CALLBACK EnumLanguageExistsProc(HMODULE, LPCWSTR, LPCWSTR, WORD, LONG_PTR param) {
  LONG& count = *reinterpret_cast<LONG*>(param);
  ++count;
  // Stops as soon as a second language has been seen, since the caller needs only "one" or "more
  // than one".
  return count < 1;
}

// An exact match ends the search; otherwise a language with the same primary part is kept, and a
// later one replaces it, except for the Chinese rule below.
BOOL CALLBACK EnumBestLanguageProc(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) {
  BestLanguage& s = *reinterpret_cast<BestLanguage*>(param);
  if (s.exact) return FALSE;
  if (language == s.wanted) {
    s.chosen = language;
    s.exact = 1;
    return FALSE;
  }
  if (PRIMARYLANGID(language) == PRIMARYLANGID(s.wanted)) {
    // For Chinese, bit 0x400 of the id must agree before a choice is replaced. With 0xC04 wanted,
    // 0x404 agrees and 0x804 does not, so 0x404 wins in either order of enumeration.
    if (PRIMARYLANGID(language) != LANG_CHINESE || s.chosen < 1024 || ((language ^ s.wanted) & 0x400) == 0)
      s.chosen = language;
  }
  return TRUE;
}
