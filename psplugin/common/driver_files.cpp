#include "psplugin/common/driver_files.h"

#include <vector>

#include "platform/files/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "psplugin/common/spooler_info.h"

namespace {

bool EndsWithNoCase(std::u16string_view path, std::u16string_view tail) {
  return path.size() >= tail.size() && ze::EqualsNoCase(path.substr(path.size() - tail.size()), tail);
}

// The model's section of the capability file, or empty.
std::u16string ModelSection(HANDLE printer, const std::u16string& capability_file) {
  std::vector<BYTE> info = DriverInfoOf(printer, 2);
  if (info.empty() || capability_file.empty()) return {};
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  WCHAR section[520] = {};
  GetPrivateProfileStringW(u"Capability", driver->pName ? driver->pName : u"", u"", section, 520,
                           capability_file.c_str());
  return section;
}

}  // namespace

BOOL FindDriverIniFiles(HANDLE printer, PsDriverIniFiles& files) {
  files.capabilityFile.clear();
  std::vector<BYTE> info = DriverInfoOf(printer, 3);
  if (info.empty()) return FALSE;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
  BOOL found = FALSE;
  for (LPCWSTR path = driver->pDependentFiles; path && *path; path += wcslen(path) + 1) {
    std::u16string_view p(path);
    if (EndsWithNoCase(p, u".ini")) {
      WCHAR value[128] = {};
      GetPrivateProfileStringW(u"OEMFiles", u"OEMConfigFile1", u"", value, 128, path);
      if (value[0]) files.pluginIni = p;
      found = TRUE;
    } else if (EndsWithNoCase(p, u".cap")) {
      files.capabilityFile = p;
      found = TRUE;
    }
  }
  return found;
}

std::u16string ReadCapabilityString(HANDLE printer, const std::u16string& capability_file, LPCWSTR key) {
  std::u16string section = ModelSection(printer, capability_file);
  if (section.empty()) return {};
  WCHAR value[520] = {};
  GetPrivateProfileStringW(section.c_str(), key, u"", value, 520, capability_file.c_str());
  return value;
}

UINT ReadCompressionCapability(HANDLE printer, const std::u16string& capability_file) {
  std::u16string section = ModelSection(printer, capability_file);
  if (section.empty()) return 0;
  return GetPrivateProfileIntW(section.c_str(), u"Compression", 0, capability_file.c_str());
}
