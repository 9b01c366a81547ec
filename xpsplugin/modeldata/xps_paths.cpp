/*
 * Finds the driver's files and resource modules by name and loads the modules. Names come from
 * numbered items in the .DAT file beside the driver module, looked up in the model's section first
 * and in General after that, with built-in names standing in for the modules when an item is
 * missing. A resource module's name then passes through the UI folder, a registry replacement and
 * a language abbreviation before it is loaded. The INI path is the one piece of changing state:
 * XpsInitIniPath sets it and XpsIniPath only returns it, so the former has to run first.
 */
#include "xpsplugin/modeldata/xps_paths.h"

#include <cstring>
#include <string>

#include "driver/core/language.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/strings/locale.h"
#include "xpsplugin/modeldata/xps_family.h"

namespace {

struct Item {
  int item;
  const char16_t* key;
  bool namesFile;  // a file or module: bare names only
};
// Callers use the numbers, so a number must keep its key. ItemOf scans the whole table, so gaps
// and order do not matter.
const Item kItems[] = {
    {1, u"VersionINFFile", true},          {2, u"CommonVerInfDLL", true},
    {11, u"StringResDLL", true},           {12, u"DialogResDLL", true},
    {21, u"NetworkExtensionFile", true},   {22, u"JobAccountingFile", true},
    {23, u"DCSLoadFile", true},            {24, u"DCSExeFile", true},
    {25, u"DCSService", false},            {26, u"DCSDisplay", false},
    {27, u"RegKey_DCS", false},            {31, u"ColorModuleCommonFile", true},
    {32, u"ColorModuleUserModeFile", true}, {33, u"ColorModuleKernelModeFile", true},
    {34, u"DCSModuleFile", true},          {35, u"DCSDataTableFile", true},
    {36, u"JBIG_W9x", true},               {37, u"JBIG_NT4", true},
    {38, u"JBIG_W2k", true},               {39, u"ColorModuleCacheFile", true},
    {40, u"PrintProcessor_V0", false},     {41, u"PrintProcessor_V2", false},
    {42, u"PrintProcessor_V3", false},     {47, u"SuperColorUserModeFile", true},
    {48, u"SuperColorKernelModeFile", true}, {49, u"CCMFile", true},
    {50, u"DataFolder", true},             {51, u"Help File", true},
    {52, u"CTSPOOL.DLL", true},            {53, u"CTPRINT.INI", true},
    {70, u"UserDefineInfo", false},        {71, u"UserDefPaperInfo", false},
    {72, u"WatermarkInfo", false},         {73, u"WatermarkDir", false},
    {74, u"MediatypeInfo", false},         {75, u"CustomPrinterInfo", false},
    {90, u"UsermodeDriverName", false},    {101, u"OptionInf_Tray", false},
    {110, u"OptionInf_Duplex", false},     {111, u"OptionInf_HD", false},
    {112, u"OptionInf_Finisher", false},   {120, u"OptionInf_RAM", false},
    {121, u"OptionInf_Flash", false},      {130, u"RegKey_Zuvuva", false},
    {131, u"ZuvuvaFile", true},
};

const Item* ItemOf(int item) {
  for (const Item& i : kItems)
    if (i.item == item) return &i;
  return nullptr;
}

// Copies all or nothing: text that does not fit with its terminator leaves an empty string, never
// a cut path. Four characters need a size of at least 5.
void CopyOut(const std::u16string& text, LPWSTR out, DWORD size) {
  if (!out || size == 0) return;
  out[0] = 0;
  if (text.size() >= size) return;
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
}

std::u16string ModuleFileName() {
  // The name is appended with no separator, so the folder has to end in its own backslash.
  const std::u16string folder(DriverModuleFolder());
  // The data file and INI take their names from the module's first four
  // characters; the module's own name is fixed per build.
  return folder + XpsFamily().moduleName + u".DLL";
}

// "%s" replaced literally by `token` (file text is never a format).
std::u16string WithToken(const std::u16string& pattern, const std::u16string& token) {
  // Only the first "%s" is replaced, and the 2 skips its two characters: "AB%s.DLL" with "ENU"
  // becomes "ABENU.DLL". A pattern without it comes back unchanged.
  const size_t at = pattern.find(u"%s");
  if (at == std::u16string::npos) return pattern;
  return pattern.substr(0, at) + token + pattern.substr(at + 2);
}

bool Abbreviation(LONG locale, std::u16string& out) {
  WCHAR text[16] = {};
  // A locale Windows does not know, or one with an empty abbreviation, gives false and leaves
  // `out` as it was.
  if (GetLocaleInfoW(static_cast<LCID>(locale), LOCALE_SABBREVLANGNAME, text, 16) <= 0 || !text[0]) return false;
  out = text;
  return true;
}

// The registry's replacement of a module path: a non-empty REG_SZ under the
// language key named by the full path (at most 1024 bytes), taken only as a
// bare name in the path's own folder.
std::u16string Replaced(const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return path;
  WCHAR value[512] = {};
  // One character less than the buffer is offered, so the zeroed last one terminates the value
  // even if the registry data does not. A longer value makes the query fail, and the original path
  // is kept.
  DWORD type = 0, bytes = sizeof value - sizeof(WCHAR);
  const LONG rc = RegQueryValueExW(key, path.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ || !value[0]) return path;
  const std::u16string name(value);
  // A name that carries a path is refused, so a replacement cannot lead out of the folder that
  // `path` names.
  if (!ze::files::IsSafeFileName(name)) return path;
  const size_t cut = path.rfind(u'\\');
  return (cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1)) + name;
}

// Takes the item's name from the data file, or `fallback` when there is none, and places it in the
// UI module's folder. `fallback` must fit in MAX_PATH characters.
HMODULE LoadNamed(LPCWSTR model, int item, LPCWSTR fallback) {
  WCHAR name[MAX_PATH] = {};
  if (!XpsReadModuleDataItem(item, model, name, MAX_PATH)) std::memcpy(name, fallback, (std::char_traits<char16_t>::length(fallback) + 1) * sizeof(WCHAR));
  WCHAR path[MAX_PATH] = {};
  XpsModuleRelativePath(name, path, MAX_PATH);
  // The path is empty when folder and name together were too long, and then nothing is loaded.
  return path[0] ? XpsLoadResourceLibrary(path) : nullptr;
}

// XpsIniPath hands out a pointer into this string, which holds only until XpsInitIniPath assigns
// it again. Before the first assignment the path is empty.
std::u16string g_iniPath;

}  // namespace

LPCWSTR XpsDataItemKey(int item) {
  const Item* i = ItemOf(item);
  return i ? i->key : nullptr;
}

// `modulePath` is both input and output: it arrives as the module's path and leaves as the data
// file's. Its buffer must hold 512 characters, because the new path is checked against that size
// and not against the caller's.
DWORD XpsReadDataFileItem(int item, LPCWSTR section, LPWSTR out, DWORD size, LPWSTR modulePath) {
  constexpr DWORD kPathChars = 512;
  if (!out || size == 0) return 0;
  out[0] = 0;
  if (!modulePath) return 0;
  // The module's name cut after its fourth character, then ".DAT".
  std::u16string file(modulePath);
  const size_t slash = file.rfind(u'\\');
  const size_t stem = slash == std::u16string::npos ? 0 : slash + 1;
  // Keeps the folder and four characters of the name: "C:\D\ABCDEF.DLL" becomes "C:\D\ABCD.DAT".
  file = file.substr(0, std::min(file.size(), stem + 4)) + u".DAT";
  if (file.size() >= kPathChars) return 0;
  std::memcpy(modulePath, file.c_str(), (file.size() + 1) * sizeof(WCHAR));
  // The path is rewritten before this test, so even an unknown item leaves the data file's path
  // with the caller.
  const Item* d = ItemOf(item);
  if (!d) return 0;
  if (!section) section = u"General";
  // An empty value counts as missing, since both return length 0, and so General is asked next.
  DWORD n = GetPrivateProfileStringW(section, d->key, u"", out, size, modulePath);
  if (n == 0 && std::u16string_view(section) != u"General")
    n = GetPrivateProfileStringW(u"General", d->key, u"", out, size, modulePath);
  // Checked after the fallback to General: a model's entry that is not a bare name gives no value
  // at all, and General is not tried in its place.
  if (n && d->namesFile && !ze::files::IsSafeFileName(std::u16string_view(out, n))) n = 0;
  if (n == 0) out[0] = 0;
  return n;
}

DWORD XpsReadModuleDataItem(int item, LPCWSTR section, LPWSTR out, DWORD size) {
  WCHAR path[512] = {};
  const std::u16string module = ModuleFileName();
  // The copy below needs room for the terminator. On this early exit `out` is still emptied, as
  // XpsReadDataFileItem would do.
  if (module.size() >= 512) {
    if (out && size) out[0] = 0;
    return 0;
  }
  std::memcpy(path, module.c_str(), (module.size() + 1) * sizeof(WCHAR));
  return XpsReadDataFileItem(item, section, out, size, path);
}

void XpsModuleRelativePath(LPCWSTR name, LPWSTR out, DWORD size) {
  WCHAR folder[MAX_PATH] = {};
  GetUiModuleDirectory(folder, MAX_PATH);
  CopyOut(std::u16string(folder) + (name ? name : u""), out, size);
}

int XpsGetCommonDataFolder(LPWSTR out, DWORD size) {
  WCHAR common[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common))) common[0] = 0;
  // The result is empty when it does not fit in `size`, although the function returns 1 either
  // way.
  CopyOut(std::u16string(common) + u"\\Zepdata\\Drv\\" + XpsFamily().family, out, size);
  return 1;
}

LPCWSTR XpsInitIniPath() {
  WCHAR folder[MAX_PATH] = {};
  XpsGetCommonDataFolder(folder, MAX_PATH);
  std::u16string path = std::u16string(folder) + u"\\" + XpsFamily().iniName;
  // A path too long for MAX_PATH is dropped whole, so callers see an empty string and not a cut
  // one.
  g_iniPath = path.size() < MAX_PATH ? path : std::u16string();
  return g_iniPath.c_str();
}

LPCWSTR XpsIniPath() { return g_iniPath.c_str(); }

void XpsGetHelpFilePath(LPCWSTR model, LPWSTR out, DWORD size) {
  WCHAR name[MAX_PATH] = {};
  if (!out || size == 0) return;
  out[0] = 0;
  if (!XpsReadModuleDataItem(51, model, name, MAX_PATH)) return;
  // The size is capped at MAX_PATH, so a longer path gives an empty result even in a larger
  // buffer.
  XpsModuleRelativePath(name, out, size < MAX_PATH ? size : MAX_PATH);
}

int XpsGetLanguageCandidates(LONG* out) { return GetLanguageCandidates(out); }

HMODULE XpsLoadResourceLibrary(LPCWSTR path) {
  if (!path || !*path) return nullptr;
  // The replacement is looked up by the path with "%s" still in it, so one registry value serves
  // all languages, and it may contain a "%s" of its own.
  const std::u16string pattern = Replaced(path);
  // One "%s" at most; any other '%' makes no name.
  const size_t token = pattern.find(u"%s");
  const size_t percent = pattern.find(u'%');
  // The first '%' must begin the "%s" and no other may follow: "A%s.DLL" passes, while "A%d.DLL"
  // and "A%s%s.DLL" give null.
  if (percent != std::u16string::npos && (percent != token || pattern.find(u'%', token + 2) != std::u16string::npos))
    return nullptr;
  LONG candidates[kMaxLanguageCandidates + 1];
  XpsGetLanguageCandidates(candidates);
  // Candidates are tried in list order up to the -1 that ends it, and the array has one slot
  // beyond the maximum for that mark. For each one the language's own module is tried before the
  // "LOC" one, and the first that loads wins. The caller owns the returned handle.
  for (int i = 0; candidates[i] != -1; ++i) {
    std::u16string abbreviation;
    if (!Abbreviation(candidates[i], abbreviation)) continue;
    for (const std::u16string& t : {abbreviation, std::u16string(u"LOC")}) {
      const std::u16string full = WithToken(pattern, t);
      if (full.size() > 511) continue;
      if (HMODULE m = LoadLibraryW(full.c_str())) return m;
    }
  }
  return nullptr;
}

HMODULE XpsLoadStringLibrary(LPCWSTR model) { return LoadNamed(model, 11, XpsFamily().stringModule); }
HMODULE XpsLoadDialogLibrary(LPCWSTR model) { return LoadNamed(model, 12, XpsFamily().dialogModule); }

HMODULE XpsLoadNetOptionModule(LPCWSTR model) {
  WCHAR system[MAX_PATH] = {}, name[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  const std::u16string folder = std::u16string(system) + u"\\";
  // The array's sizeof includes the terminator, so the copied name is complete.
  if (!XpsReadModuleDataItem(21, model, name, MAX_PATH))
    std::memcpy(name, kXpsNetOptionModule, sizeof kXpsNetOptionModule);
  const std::u16string path = folder + name;
  // Needs the full path built above, because the flag makes Windows look for the module's
  // dependencies in the module's own folder. A path that is too long or a failed load falls
  // through to the built-in name.
  if (path.size() < MAX_PATH)
    if (HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR)) return m;
  return LoadLibraryExW((folder + kXpsNetOptionModule).c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR);
}

const void* XpsFindResDialogResource(HMODULE module, WORD templateId, const void** locked) {
  const void* t = FindResDialogResource(module, templateId, -1);
  // Receives the same pointer as the return value, null included when no template was found.
  if (locked) *locked = t;
  return t;
}
