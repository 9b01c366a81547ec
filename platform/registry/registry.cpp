#include "platform/registry/registry.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/base/handles.h"
#include "platform/files/ini_edit.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace ze::registry {
namespace {

class OpenKey final : public ze::KernelObject {
 public:
  OpenKey(HKEY root, std::u16string path) : root(root), path(std::move(path)) {}
  HKEY root;
  std::u16string path;
};

bool IsRoot(HKEY key) { return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER; }

std::string StoreFile(HKEY root) {
  std::string folder = ze::files::MachineRoot() + "/registry";
  ze::files::MakeFolders(folder);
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
bool Resolve(HKEY key, HKEY& root, std::u16string& path) {
  if (IsRoot(key)) {
    root = key;
    path.clear();
    return true;
  }
  auto open = ze::FindHandleAs<OpenKey>(static_cast<HANDLE>(key));
  if (!open) return false;
  root = open->root;
  path = open->path;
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
  return ze::files::EditIniFile(StoreFile(root),
                                {{ze::files::IniEdit::kSet, key, std::u16string(name), ze::files::StoreTypedValue(v)}},
                                u"\n");
}

LONG DeleteKey(HKEY root, std::u16string_view path) {
  std::u16string key;
  if (!IsRoot(root) || !NormalPath(path, key) || key.empty()) return ERROR_INVALID_PARAMETER;
  ze::files::IniFile ini;
  std::string file = StoreFile(root);
  if (!ze::files::IniFile::Load(file, ini) || !KeyExists(ini, key)) return ERROR_FILE_NOT_FOUND;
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
  ze::files::IniFile ini;
  ze::files::IniFile::Load(ze::registry::StoreFile(root), ini);
  if (!ze::registry::KeyExists(ini, path)) return ERROR_FILE_NOT_FOUND;
  *result = static_cast<HKEY>(ze::AddHandle(std::make_shared<ze::registry::OpenKey>(root, path)));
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
  if (!ze::registry::Resolve(key, root, path)) return ERROR_INVALID_HANDLE;
  ze::files::IniFile ini;
  if (!ze::files::IniFile::Load(ze::registry::StoreFile(root), ini)) return ERROR_FILE_NOT_FOUND;
  const std::u16string* text = ini.Value(path, name ? std::u16string_view(name) : std::u16string_view());
  ze::files::TypedValue v;
  if (!text || !ze::files::ParseTypedValue(*text, v)) return ERROR_FILE_NOT_FOUND;
  DWORD needed = 0;
  DWORD e = ze::files::HandOutTypedValue(v, type, data, data ? *size : 0, &needed);
  if (size) *size = needed;
  if (!data) return ERROR_SUCCESS;
  return static_cast<LONG>(e);
}
