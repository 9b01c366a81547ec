#include "platform/registry/registry.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/handles.h"
#include "platform/files/ini_edit.h"
#include "platform/files/paths.h"
#include "platform/files/printer_data.h"
#include "platform/files/printer_folders.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace ze::registry {
namespace {

class OpenKey final : public ze::KernelObject {
 public:
  OpenKey(HKEY root, std::u16string path, bool volatile_key = false)
      : root(root), path(std::move(path)), volatile_key(volatile_key) {}
  HKEY root;
  std::u16string path;
  bool volatile_key;  // lives in the store of this boot
};

bool IsRoot(HKEY key) { return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER; }

// This boot's name: volatile keys of an earlier boot are gone.
std::string BootId() {
  static const std::string id = [] {
    std::string s;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> s;
    std::string safe;
    for (char c : s)
      if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-') safe.push_back(c);
    return safe.empty() ? std::string("boot") : safe;
  }();
  return id;
}

std::string StoreFile(HKEY root, bool volatile_store = false) {
  std::string folder = ze::files::MachineRoot() + "/registry";
  if (volatile_store) {
    std::string boots = folder + "/volatile";
    folder = boots + "/" + BootId();
    if (!ze::files::MakeFolders(folder)) return {};
    // The stores of earlier boots are dropped when this one is first used.
    static std::once_flag swept;
    std::call_once(swept, [&] {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(boots, ec))
        if (e.path().filename() != BootId()) std::filesystem::remove_all(e.path(), ec);
    });
  } else {
    ze::files::MakeFolders(folder);
  }
  return folder + (root == HKEY_LOCAL_MACHINE ? "/HKEY_LOCAL_MACHINE.ini" : "/HKEY_CURRENT_USER.ini");
}

// "a\\b\\\\c\\" -> "a\\b\\c"; false for a component the store cannot name.
bool NormalPath(std::u16string_view path, std::u16string& out) {
  out.clear();
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != u'\\') continue;
    std::u16string_view part = path.substr(start, i - start);
    start = i + 1;
    if (part.empty()) continue;
    if (!ze::files::IsStorableIniSection(part)) return false;
    if (!out.empty()) out += u'\\';
    out += part;
  }
  return true;
}

// The root and the path an open key (or a predefined root) stands for.
bool Resolve(HKEY key, HKEY& root, std::u16string& path, bool* volatile_key = nullptr) {
  if (volatile_key) *volatile_key = false;
  if (IsRoot(key)) {
    root = key;
    path.clear();
    return true;
  }
  auto open = ze::FindHandleAs<OpenKey>(static_cast<HANDLE>(key));
  if (!open) return false;
  root = open->root;
  path = open->path;
  if (volatile_key) *volatile_key = open->volatile_key;
  return true;
}

bool KeyExists(const ze::files::IniFile& ini, const std::u16string& path) {
  if (path.empty()) return true;
  for (const auto& s : ini.Sections()) {
    if (s.name.size() < path.size() || !ze::EqualsNoCase(std::u16string_view(s.name).substr(0, path.size()), path))
      continue;
    if (s.name.size() == path.size() || s.name[path.size()] == u'\\') return true;
  }
  return false;
}

// The file and section that hold a key.
struct Location {
  std::string file;  // empty: the key cannot exist
  std::u16string section;
};

// A printer's data is its PrinterDriverData key below HKLM
// System\CurrentControlSet\Control\Print\Printers\<name>, as on Windows:
// the values GetPrinterDataW reads, kept in the data.ini of the printer's
// machine-root folder (platform/files/printer_folders.h).
Location Locate(HKEY root, const std::u16string& path, bool volatile_key) {
  static constexpr std::u16string_view kPrinters = u"System\\CurrentControlSet\\Control\\Print\\Printers\\";
  static constexpr std::u16string_view kData = u"PrinterDriverData";
  std::u16string_view p(path);
  if (root == HKEY_LOCAL_MACHINE && p.size() > kPrinters.size() && ze::EqualsNoCase(p.substr(0, kPrinters.size()), kPrinters)) {
    std::u16string_view rest = p.substr(kPrinters.size());
    size_t cut = rest.find(u'\\');
    std::u16string_view below = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
    if (below.size() >= kData.size() && ze::EqualsNoCase(below.substr(0, kData.size()), kData) &&
        (below.size() == kData.size() || below[kData.size()] == u'\\')) {
      std::string file = ze::files::PrinterDataFile(rest.substr(0, cut));
      return {file, std::u16string(below)};
    }
  }
  return {StoreFile(root, volatile_key), path};
}

// Where a key lives: this boot's volatile store first, then the lasting one.
bool FindKey(HKEY root, const std::u16string& path, bool& volatile_key) {
  for (bool v : {true, false}) {
    if (v && path.empty()) continue;
    Location at = Locate(root, path, v);
    ze::files::IniFile ini;
    if (at.file.empty()) continue;
    ze::files::IniFile::Load(at.file, ini);
    if (KeyExists(ini, at.section)) {
      volatile_key = v;
      return true;
    }
  }
  return false;
}

}  // namespace

LONG SetValue(HKEY root, std::u16string_view path, std::u16string_view name, DWORD type, const void* data,
              DWORD size) {
  std::u16string key;
  if (!IsRoot(root) || !NormalPath(path, key) || key.empty() || !ze::files::IsStorableIniKey(name) ||
      (size && !data))
    return ERROR_INVALID_PARAMETER;
  ze::files::TypedValue v;
  v.type = type;
  if (size) v.bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
  Location at = Locate(root, key, false);
  if (at.file.empty()) return ERROR_FILE_NOT_FOUND;
  return ze::files::EditIniFile(at.file,
                                {{ze::files::IniEdit::kSet, at.section, std::u16string(name), ze::files::StoreTypedValue(v)}},
                                u"\n");
}

LONG DeleteKey(HKEY root, std::u16string_view path) {
  std::u16string key;
  if (!IsRoot(root) || !NormalPath(path, key) || key.empty()) return ERROR_INVALID_PARAMETER;
  ze::files::IniFile ini;
  Location at = Locate(root, key, false);
  std::string file = at.file;
  key = at.section;
  if (file.empty() || !ze::files::IniFile::Load(file, ini) || !KeyExists(ini, key)) return ERROR_FILE_NOT_FOUND;
  std::vector<ze::files::IniEdit> edits;
  for (const auto& s : ini.Sections()) {
    bool inside = s.name.size() >= key.size() &&
                  ze::EqualsNoCase(std::u16string_view(s.name).substr(0, key.size()), key) &&
                  (s.name.size() == key.size() || s.name[key.size()] == u'\\');
    if (inside) edits.push_back({ze::files::IniEdit::kDeleteSection, s.name, u"", u""});
  }
  return ze::files::EditIniFile(file, edits, u"\n");
}

}  // namespace ze::registry

LONG RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  HKEY root;
  std::u16string base;
  if (!ze::registry::Resolve(key, root, base)) return ERROR_INVALID_HANDLE;
  std::u16string path = base;
  if (subkey && *subkey) {
    std::u16string tail;
    if (!ze::registry::NormalPath(subkey, tail)) return ERROR_FILE_NOT_FOUND;
    if (!tail.empty()) path = path.empty() ? tail : path + u"\\" + tail;
  }
  bool volatile_key = false;
  if (!ze::registry::FindKey(root, path, volatile_key)) return ERROR_FILE_NOT_FOUND;
  *result = static_cast<HKEY>(ze::AddHandle(std::make_shared<ze::registry::OpenKey>(root, path, volatile_key)));
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (ze::registry::IsRoot(key)) return ERROR_SUCCESS;
  if (!ze::FindHandleAs<ze::registry::OpenKey>(static_cast<HANDLE>(key))) return ERROR_INVALID_HANDLE;
  ze::RemoveHandle(static_cast<HANDLE>(key));
  return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  HKEY root;
  std::u16string path;
  bool volatile_key = false;
  if (!ze::registry::Resolve(key, root, path, &volatile_key)) return ERROR_INVALID_HANDLE;
  ze::files::IniFile ini;
  ze::registry::Location at = ze::registry::Locate(root, path, volatile_key);
  if (at.file.empty() || !ze::files::IniFile::Load(at.file, ini)) return ERROR_FILE_NOT_FOUND;
  const std::u16string* text = ini.Value(at.section, name ? std::u16string_view(name) : std::u16string_view());
  ze::files::TypedValue v;
  if (!text || !ze::files::ParseTypedValue(*text, v)) return ERROR_FILE_NOT_FOUND;
  DWORD needed = 0;
  DWORD e = ze::files::HandOutTypedValue(v, type, data, data ? *size : 0, &needed);
  if (size) *size = needed;
  if (!data) return ERROR_SUCCESS;
  return static_cast<LONG>(e);
}

// Creating keys, setting and deleting values through handles: the calls
// behind the monitor registry functions (platform/registry/monitor_registry.h).

LONG RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD, LPWSTR, DWORD options, REGSAM, SECURITY_ATTRIBUTES*,
                     PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  HKEY root;
  std::u16string path;
  bool parent_volatile = false;
  if (!ze::registry::Resolve(key, root, path, &parent_volatile)) return ERROR_INVALID_HANDLE;
  std::u16string tail;
  if (!ze::registry::NormalPath(subkey ? std::u16string_view(subkey) : std::u16string_view(), tail))
    return ERROR_INVALID_PARAMETER;
  if (!tail.empty()) path = path.empty() ? tail : path + u"\\" + tail;
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  bool volatile_key = false;
  bool existed = ze::registry::FindKey(root, path, volatile_key);
  if (!existed) {
    // A key below a volatile one is volatile too, as on Windows.
    volatile_key = (options & REG_OPTION_VOLATILE) != 0 || parent_volatile;
    ze::registry::Location at = ze::registry::Locate(root, path, volatile_key);
    if (at.file.empty()) return ERROR_FILE_NOT_FOUND;
    LONG e = ze::files::EditIniFile(at.file, {{ze::files::IniEdit::kAddSection, at.section, u"", u""}}, u"\n");
    if (e != ERROR_SUCCESS) return e;
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = static_cast<HKEY>(ze::AddHandle(std::make_shared<ze::registry::OpenKey>(root, path, volatile_key)));
  return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  HKEY root;
  std::u16string path;
  bool volatile_key = false;
  if (!ze::registry::Resolve(key, root, path, &volatile_key)) return ERROR_INVALID_HANDLE;
  if (path.empty() || !name || !ze::files::IsStorableIniKey(name) || (size && !data)) return ERROR_INVALID_PARAMETER;
  ze::files::TypedValue v;
  v.type = type;
  if (size) v.bytes.assign(data, data + size);
  ze::registry::Location at = ze::registry::Locate(root, path, volatile_key);
  if (at.file.empty()) return ERROR_FILE_NOT_FOUND;
  return ze::files::EditIniFile(at.file, {{ze::files::IniEdit::kSet, at.section, name, ze::files::StoreTypedValue(v)}},
                                u"\n");
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  HKEY root;
  std::u16string path;
  bool volatile_key = false;
  if (!ze::registry::Resolve(key, root, path, &volatile_key)) return ERROR_INVALID_HANDLE;
  if (!name) return ERROR_INVALID_PARAMETER;
  ze::registry::Location at = ze::registry::Locate(root, path, volatile_key);
  ze::files::IniFile ini;
  if (path.empty() || at.file.empty() || !ze::files::IniFile::Load(at.file, ini) || !ini.Value(at.section, name))
    return ERROR_FILE_NOT_FOUND;
  return ze::files::EditIniFile(at.file, {{ze::files::IniEdit::kDeleteKey, at.section, name, u""}}, u"\n");
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD chars, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD) {
  if (!name || !chars || reserved || type || data) return ERROR_INVALID_PARAMETER;
  HKEY root;
  std::u16string path;
  bool volatile_key = false;
  if (!ze::registry::Resolve(key, root, path, &volatile_key)) return ERROR_INVALID_HANDLE;
  ze::registry::Location at = ze::registry::Locate(root, path, volatile_key);
  ze::files::IniFile ini;
  const ze::files::IniFile::Section* section =
      at.file.empty() || !ze::files::IniFile::Load(at.file, ini) ? nullptr : ini.Find(at.section);
  if (!section || index >= section->entries.size()) return ERROR_NO_MORE_ITEMS;
  const std::u16string& found = section->entries[index].first;
  if (found.size() + 1 > *chars) {
    *chars = static_cast<DWORD>(found.size());
    return ERROR_MORE_DATA;
  }
  std::memcpy(name, found.c_str(), (found.size() + 1) * sizeof(WCHAR));
  *chars = static_cast<DWORD>(found.size());
  return ERROR_SUCCESS;
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subkey) {
  HKEY root;
  std::u16string path, tail;
  if (!ze::registry::Resolve(key, root, path)) return ERROR_INVALID_HANDLE;
  if (!subkey || !*subkey || !ze::registry::NormalPath(subkey, tail) || tail.empty()) return ERROR_INVALID_PARAMETER;
  path = path.empty() ? tail : path + u"\\" + tail;
  bool volatile_key = false;
  if (!ze::registry::FindKey(root, path, volatile_key)) return ERROR_FILE_NOT_FOUND;
  ze::registry::Location at = ze::registry::Locate(root, path, volatile_key);
  ze::files::IniFile ini;
  if (at.file.empty() || !ze::files::IniFile::Load(at.file, ini)) return ERROR_FILE_NOT_FOUND;
  const std::u16string below = at.section + u"\\";
  for (const auto& s : ini.Sections())
    if (s.name.size() > below.size() && ze::EqualsNoCase(std::u16string_view(s.name).substr(0, below.size()), below))
      return ERROR_ACCESS_DENIED;
  return ze::files::EditIniFile(at.file, {{ze::files::IniEdit::kDeleteSection, at.section, u"", u""}}, u"\n");
}
