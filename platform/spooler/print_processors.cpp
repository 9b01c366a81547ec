#include "platform/spooler/print_processors.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/files/ini_edit.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"

namespace {

constexpr char16_t kFolder[] = u"C:\\Windows\\System32\\spool\\prtprocs\\x64";
constexpr char16_t kBuiltIn[] = u"winprint";

std::string NativeFolder() {
  std::string native;
  ze::files::ToNativePath(std::u16string_view(kFolder), native);
  std::error_code ec;
  std::filesystem::create_directories(native, ec);
  return native;
}

std::vector<std::u16string> Installed() {
  std::vector<std::u16string> names{kBuiltIn};
  ze::files::IniFile ini;
  if (ze::files::IniFile::Load(NativeFolder() + "/processors.ini", ini))
    if (const auto* s = ini.Find(u"Processors"))
      for (const auto& [name, file] : s->entries)
        if (!ze::EqualsNoCase(name, kBuiltIn)) names.push_back(name);
  return names;
}

bool BareName(LPCWSTR s) {
  if (!s || !*s || wcslen(s) > 255) return false;
  for (LPCWSTR p = s; *p; ++p)
    if (*p == u'\\' || *p == u'/' || *p == u':' || *p == u'=' || *p == u'[' || *p == u']' || *p < 0x20) return false;
  return !(s[0] == u'.' && (s[1] == 0 || (s[1] == u'.' && s[2] == 0)));
}

}  // namespace

namespace ze::spooler {

bool IsPrintProcessorInstalled(std::u16string_view name) {
  for (const auto& n : Installed())
    if (ze::EqualsNoCase(n, name)) return true;
  return false;
}

}  // namespace ze::spooler

BOOL EnumPrintProcessorsW(LPWSTR, LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (level != 1 || !needed || !returned) {
    SetLastError(level != 1 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::u16string> names = Installed();
  size_t fixed = names.size() * sizeof(PRINTPROCESSOR_INFO_1W), total = fixed;
  for (const auto& n : names) total += (n.size() + 1) * sizeof(WCHAR);
  *needed = static_cast<DWORD>(total);
  *returned = 0;
  if (!buffer || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* info = reinterpret_cast<PRINTPROCESSOR_INFO_1W*>(buffer);
  size_t at = fixed;
  for (size_t i = 0; i < names.size(); ++i) {
    auto* text = reinterpret_cast<LPWSTR>(buffer + at);
    std::memcpy(text, names[i].c_str(), (names[i].size() + 1) * sizeof(WCHAR));
    info[i].pName = text;
    at += (names[i].size() + 1) * sizeof(WCHAR);
  }
  *returned = static_cast<DWORD>(names.size());
  return TRUE;
}

BOOL AddPrintProcessorW(LPWSTR, LPWSTR, LPWSTR path, LPWSTR name) {
  if (!BareName(path) || !BareName(name)) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  std::string folder = NativeFolder();
  if (!std::filesystem::is_regular_file(folder + "/" + ze::Utf16ToUtf8(path))) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  DWORD rc = ze::files::EditIniFile(folder + "/processors.ini",
                                    {{ze::files::IniEdit::kSet, u"Processors", name, path}}, u"\n");
  if (rc != ERROR_SUCCESS) {
    SetLastError(rc);
    return FALSE;
  }
  return TRUE;
}

BOOL GetPrintProcessorDirectoryW(LPWSTR, LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  NativeFolder();
  DWORD bytes = static_cast<DWORD>(sizeof kFolder);
  if (needed) *needed = bytes;
  if (!buffer || size < bytes) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, kFolder, bytes);
  return TRUE;
}
