#include "driver/core/cap_ini.h"

#include <cstring>
#include <string>
#include <vector>

#include "driver/core/model_files.h"
#include "driver/core/module_state.h"
#include "platform/files/file_io.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kSectionChars = 129;
constexpr DWORD kCapValueChars = 521;

LONG g_colorIds[kColorSettings];
LONG g_gammaIds[kColorSettings];
const bool g_idsCleared = [] {
  for (int i = 0; i < kColorSettings; ++i) g_colorIds[i] = g_gammaIds[i] = -1;
  return true;
}();

void CopyOut(const std::u16string& text, LPWSTR out, DWORD size) {
  if (!out || size == 0) return;
  if (text.size() >= size) {
    out[0] = 0;
    return;
  }
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
}

bool EndsInExtension(std::u16string_view name, std::u16string_view extension) {
  return name.size() > 4 && ze::EqualsNoCase(name.substr(name.size() - 4), extension);
}

bool FindDependentFile(HANDLE printer, std::u16string_view extension, LPWSTR out, DWORD size) {
  if (out && size) out[0] = 0;
  const ze::GlobalBlock block(GetPrinterDriverAlloc(printer, 3));
  if (!block) return false;
  const auto* info = static_cast<const DRIVER_INFO_3W*>(block.get());
  bool found = false;
  for (const WCHAR* f = info->pDependentFiles; f && *f && !found; f += wcslen(f) + 1) {
    std::u16string_view path(f);
    size_t slash = path.rfind(u'\\');
    if (!EndsInExtension(slash == std::u16string_view::npos ? path : path.substr(slash + 1), extension)) continue;
    CopyOut(std::u16string(path), out, size);
    found = out && out[0];
  }
  return found;
}

// The section the capability INI's [Capability] names for the model.
std::u16string ModelSection(const std::u16string& capFile, LPCWSTR model) {
  if (capFile.empty() || !model) return {};
  WCHAR section[kSectionChars];
  GetPrivateProfileStringW(u"Capability", model, u"", section, kSectionChars, capFile.c_str());
  return section;
}

std::u16string CapValue(const std::u16string& capFile, LPCWSTR model, LPCWSTR key) {
  std::u16string section = ModelSection(capFile, model);
  if (section.empty()) return {};
  WCHAR value[kCapValueChars];
  GetPrivateProfileStringW(section.c_str(), key, u"", value, kCapValueChars, capFile.c_str());
  return value;
}

std::u16string CapFileOf(HANDLE printer) {
  WCHAR path[MAX_PATH];
  return FindDriverCapFile(printer, path, MAX_PATH) ? std::u16string(path) : std::u16string();
}

// Module folder + a module or file name the capability INI gives; empty
// for a missing value or one that is not a bare name.
void ModulePath(HANDLE printer, LPCWSTR model, LPCWSTR key, LPWSTR out, DWORD size) {
  CopyOut(DriverFilePath(CapValue(CapFileOf(printer), model, key)), out, size);
}

BOOL ReadSetting(HANDLE printer, LPCWSTR model, LPCWSTR section, LONG* table, int n, LONG* id, LPWSTR name,
                 DWORD size) {
  if (name && size) name[0] = 0;
  if (n < 0 || n >= kColorSettings) return FALSE;
  WCHAR file[MAX_PATH];
  GetColorInfoFilePath(printer, model, file, MAX_PATH);
  std::u16string key = u"SettingID" + ze::Utf8ToUtf16(std::to_string(n));
  const LONG setting = static_cast<LONG>(GetPrivateProfileIntW(section, key.c_str(), -1, file));
  if (setting == -1) return FALSE;
  table[n] = setting;
  if (id) *id = setting;
  if (name && size) {
    std::u16string nameKey = u"SettingName" + ze::Utf8ToUtf16(std::to_string(setting));
    GetPrivateProfileStringW(section, nameKey.c_str(), u"", name, size, file);
  }
  return TRUE;
}

thread_local WCHAR t_copyUpTo[129];
thread_local WCHAR t_helpFile[MAX_PATH];

}  // namespace

BOOL FindDriverCapFile(HANDLE printer, LPWSTR out, DWORD size) {
  return FindDependentFile(printer, u".CAP", out, size) ? TRUE : FALSE;
}

BOOL FindVersionFile(HANDLE printer, LPWSTR out, DWORD size) {
  return FindDependentFile(printer, u".VER", out, size) ? TRUE : FALSE;
}

BOOL FindCapFileByRegistry(LPCWSTR driverName, LPWSTR out, DWORD size) {
  if (out && size) out[0] = 0;
  if (!driverName || !*driverName) return FALSE;
  SYSTEM_INFO si;
  GetNativeSystemInfo(&si);
  // The platform is of version 6 or later: version-3 drivers of its processor.
  std::u16string prefix =
      si.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_INTEL
          ? u"System\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\"
          : u"System\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3\\";
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (prefix + driverName).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return FALSE;
  std::vector<BYTE> list(4096 + 4, 0);
  DWORD bytes = 4096, type = 0;
  LONG e = RegQueryValueExW(key, u"Dependent Files", nullptr, &type, list.data(), &bytes);
  RegCloseKey(key);
  if (e != ERROR_SUCCESS || type != REG_MULTI_SZ) return FALSE;
  const auto* text = reinterpret_cast<const WCHAR*>(list.data());
  const size_t chars = bytes / sizeof(WCHAR);
  for (size_t at = 0; at < chars && text[at];) {
    size_t end = at;
    while (end < chars && text[end]) ++end;
    std::u16string name(text + at, end - at);
    if (EndsInExtension(name, u".CAP")) {
      std::u16string path = DriverFilePath(name);
      CopyOut(path, out, size);
      return out && out[0] ? TRUE : FALSE;
    }
    at = end + 1;
  }
  return FALSE;
}

void GetColorInfoFilePath(HANDLE printer, LPCWSTR model, LPWSTR out, DWORD size) {
  std::u16string value = CapValue(CapFileOf(printer), model, u"CCMInfoFile");
  CopyOut(value.empty() ? std::u16string(DriverModuleFolder()) : DriverFilePath(value), out, size);
}

void GetColorInfoFilePathByDriver(LPCWSTR driverName, LPWSTR out, DWORD size) {
  WCHAR cap[MAX_PATH];
  std::u16string value = FindCapFileByRegistry(driverName, cap, MAX_PATH) ? CapValue(cap, driverName, u"CCMInfoFile")
                                                                          : std::u16string();
  CopyOut(value.empty() ? std::u16string(DriverModuleFolder()) : DriverFilePath(value), out, size);
}

void GetJobInfoWmkPath(HANDLE p, LPCWSTR m, LPWSTR out, DWORD size) { ModulePath(p, m, u"JobInfoWMK", out, size); }
void GetUserAuthDllPath(HANDLE p, LPCWSTR m, LPWSTR out, DWORD size) { ModulePath(p, m, u"EFI_UserAuthDLL", out, size); }
void GetUaDllPath(HANDLE p, LPCWSTR m, LPWSTR out, DWORD size) { ModulePath(p, m, u"UA_DLL", out, size); }
void GetJobInfoDllPath(HANDLE p, LPCWSTR m, LPWSTR out, DWORD size) { ModulePath(p, m, u"JobInfoDll", out, size); }

void GetSupportModulePath(HANDLE p, LPCWSTR m, LPWSTR out, DWORD size) {
  if (out && size) out[0] = 0;
  const std::u16string cap = CapFileOf(p);
  if (CapValue(cap, m, u"AskZepURL").empty() || CapValue(cap, m, u"AskZepRES").empty()) return;
  CopyOut(DriverFilePath(CapValue(cap, m, u"AskZepRES")), out, size);
}

void GetPreviewProgramPath(LPWSTR out, DWORD size) { CopyOut(DriverFilePath(u"ZEPRE.EXE"), out, size); }

DWORD ReadCompressionCap(LPCWSTR driverName) {
  WCHAR cap[MAX_PATH];
  if (!FindCapFileByRegistry(driverName, cap, MAX_PATH)) return 0;
  std::u16string v = CapValue(cap, driverName, u"Compression");
  // Decimal or "0x" hexadecimal, ending at a blank, ';' or the end.
  DWORD value = 0;
  size_t i = 0;
  bool hex = v.size() > 1 && v[0] == u'0' && (v[1] == u'x' || v[1] == u'X');
  if (hex) i = 2;
  for (; i < v.size() && v[i] != u' ' && v[i] != u';'; ++i) {
    WCHAR c = v[i];
    int d = c >= u'0' && c <= u'9' ? c - u'0' : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                                              : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                                              : -1;
    if (d < 0) break;
    value = value * (hex ? 16 : 10) + static_cast<DWORD>(d);
  }
  return value;
}

BOOL ReadColorSetting(HANDLE printer, LPCWSTR model, int n, LONG* id, LPWSTR name, DWORD size) {
  return ReadSetting(printer, model, u"Color", g_colorIds, n, id, name, size);
}

BOOL ReadGammaSetting(HANDLE printer, LPCWSTR model, int n, LONG* id, LPWSTR name, DWORD size) {
  return ReadSetting(printer, model, u"Gamma", g_gammaIds, n, id, name, size);
}

LONG ColorSettingId(int n) { return n >= 0 && n < kColorSettings ? g_colorIds[n] : -1; }
LONG GammaSettingId(int n) { return n >= 0 && n < kColorSettings ? g_gammaIds[n] : -1; }

void ResolveColorMatchingPreset(LPCWSTR model, LPCWSTR preset, LPWSTR out, DWORD size) {
  static const char16_t* kWords[] = {u"DigitalCamera", u"Light", u"Natural", u"sRGB", u"Vivid"};
  if (!preset) return;
  for (const WCHAR* p = preset; *p && *p != u';'; ++p) {
    for (const char16_t* word : kWords) {
      if (towupper_c(*p) != towupper_c(word[0])) continue;
      // The word that this letter begins: complete, or misspelt.
      size_t n = std::char_traits<char16_t>::length(word);
      if (ze::EqualsNoCase(std::u16string_view(p, wcsnlen(p, n)), word)) {
        std::u16string file;
        if (ReadModelKey(GetModelFiles(model), u"COLORMATCHING_FILE", word, file) && file.size() < 512 &&
            ze::files::IsSafeFileName(file))
          CopyOut(file, out, size);
      }
      return;
    }
  }
}

void GetColorMatchingFiles(LPCWSTR model, int kind, LPWSTR file1, LPWSTR file2, DWORD size) {
  static const char16_t* kKinds[] = {u"Auto", u"StdMonitor", u"Vivid", u"HighBrightness", u"DigitalCamera", u"sRGB"};
  if (kind < 0 || kind > 5) return;
  const ModelFiles files = GetModelFiles(model);
  std::u16string preset;
  if (ReadModelKey(files, u"COLORMATCHING", (std::u16string(kKinds[kind]) + u"_NT").c_str(), preset))
    ResolveColorMatchingPreset(model, preset.c_str(), file1, size);
  if (ReadModelKey(files, u"COLORMATCHING", (std::u16string(kKinds[kind]) + u"_NV").c_str(), preset))
    ResolveColorMatchingPreset(model, preset.c_str(), file2, size);
}

BOOL FileExists(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return FALSE;
  CloseHandle(f);
  return TRUE;
}

BOOL GetUserSettingsFolder(LPWSTR out, DWORD size) {
  WCHAR local[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local))) {
    CopyOut(u"", out, size);
    return TRUE;
  }
  std::u16string path = std::u16string(local) + u"\\Zepdata\\Drv\\" + DriverConfig().family;
  SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
  CopyOut(path, out, size);
  return TRUE;
}

HGLOBAL GetPrinterDriverAlloc(HANDLE printer, DWORD level) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed);
  if (needed == 0) return nullptr;
  ze::GlobalBlock block(GlobalAlloc(GPTR, needed));
  if (block && !GetPrinterDriverW(printer, nullptr, level, static_cast<LPBYTE>(block.get()), needed, &needed))
    return nullptr;
  return block.release();
}

LPCWSTR GetDriverHelpFile(HANDLE printer) {
  t_helpFile[0] = 0;
  if (const ze::GlobalBlock block{GetPrinterDriverAlloc(printer, 3)}) {
    const auto* info = static_cast<const DRIVER_INFO_3W*>(block.get());
    if (info->pHelpFile) lstrcpynW(t_helpFile, info->pHelpFile, MAX_PATH);
  }
  return t_helpFile;
}

DWORD GetPlatformVersion() {
  // This platform reports version 6 or later: the older systems' reading
  // does not arise.
  return GetVersion() & 0xFFFF;
}

int ClassifyTestAccount(LPCWSTR user) {
  if (!user) return 0;
  if (std::u16string_view(user) == u"DTMLLUAdminUser") return 1;
  if (std::u16string_view(user) == u"WDKLclStdUsr") return 2;
  return 0;
}

int IntToDecimalW(LONG value, LPWSTR out) {
  if (!out) return 0;
  std::u16string text = ze::Utf8ToUtf16(std::to_string(value));
  std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
  return static_cast<int>(text.size());
}

LONG ParseIntW(LPCWSTR text) {
  if (!text) return 0;
  const WCHAR* p = text;
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = *p == u'-';
  if (*p == u'-' || *p == u'+') ++p;
  uint32_t v = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) v = v * 10u + static_cast<uint32_t>(*p - u'0');
  return negative ? static_cast<LONG>(0u - v) : static_cast<LONG>(v);
}

LPCWSTR CopyUpToChar(LPCWSTR text, WCHAR stop) {
  size_t n = 0;
  for (; text && n < 128 && text[n] && text[n] != stop; ++n) t_copyUpTo[n] = text[n];
  t_copyUpTo[n] = 0;
  return t_copyUpTo;
}

BOOL TrimWhitespaceW(LPWSTR text) {
  if (!text) return TRUE;
  constexpr size_t kMax = 1023;
  size_t n = wcsnlen(text, kMax);
  if (n == kMax && text[kMax]) return TRUE;  // longer than it looks at: left as it is
  size_t start = 0;
  while (start < n && (text[start] == u' ' || text[start] == u'\t')) ++start;
  size_t end = n;
  while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  std::memmove(text, text + start, (end - start) * sizeof(WCHAR));
  text[end - start] = 0;
  return TRUE;
}
