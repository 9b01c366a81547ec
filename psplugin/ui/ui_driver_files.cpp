#include "psplugin/ui/ui_driver_files.h"

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/common/spooler_info.h"
#include "psplugin/ui/ui_state.h"

namespace {

typedef BOOL(WINAPI* GetDefaultSettingFn)(CryptoSettings* settings, DWORD kind);

std::u16string DriverDirectory() {
  WCHAR directory[MAX_PATH + 1] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory, &needed))
    return std::u16string();
  return directory;
}

std::mutex g_accessLock;
std::vector<std::u16string> g_accessCalls;

}  // namespace

BOOL FindDriverIniFiles(HANDLE printer, std::u16string& plugin_ini) {
  PsDriverIniFiles files;
  files.pluginIni = plugin_ini;
  const BOOL found = FindDriverIniFiles(printer, files);
  UiState().capabilityFilePath = files.capabilityFile;
  plugin_ini = files.pluginIni;
  return found;
}

BOOL FindDriverVerFile(HANDLE printer, std::u16string& path) {
  std::vector<BYTE> info = DriverInfoOf(printer, 3);
  if (info.empty()) return FALSE;
  BOOL found = FALSE;
  for (LPCWSTR p = reinterpret_cast<const DRIVER_INFO_3W*>(info.data())->pDependentFiles; p && *p; p += wcslen(p) + 1) {
    const std::u16string_view name(p);
    if (name.size() >= 4 && ze::EqualsNoCase(name.substr(name.size() - 4), u".ver")) {
      path = name;
      found = TRUE;
    }
  }
  return found;
}

BOOL BuildDriverFilePath(LPWSTR out, DWORD* capacity, LPCWSTR file_name) {
  if (!out || !capacity || !file_name) return FALSE;
  const std::u16string directory = DriverDirectory();
  if (directory.empty()) return FALSE;
  const std::u16string folder = directory + u"\\3";
  const std::u16string whole = folder + u"\\" + file_name;
  const DWORD room = *capacity / sizeof(WCHAR);
  if (whole.size() + 1 > room) {
    if (folder.size() + 1 <= room) std::memcpy(out, folder.c_str(), (folder.size() + 1) * sizeof(WCHAR));
    return FALSE;
  }
  std::memcpy(out, whole.c_str(), (whole.size() + 1) * sizeof(WCHAR));
  *capacity = static_cast<DWORD>((whole.size() + 1) * sizeof(WCHAR));
  return TRUE;
}

BOOL IsSharedOrNetworkPrinter(HANDLE printer) {
  std::vector<BYTE> info = PrinterInfoOf(printer, 2);
  if (info.empty()) return 0;
  return (reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->Attributes &
          (PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK)) != 0;
}

std::optional<CryptoSettings> ReadCryptoDefaults(HANDLE printer, const std::u16string& capability_file) {
  const std::u16string name = ReadCapabilityString(printer, capability_file, u"CryptoDll");
  if (name.empty() || !ze::files::IsSafeFileName(name)) return std::nullopt;
  WCHAR path[MAX_PATH + 1];
  DWORD capacity = sizeof path;
  if (!BuildDriverFilePath(path, &capacity, name.c_str())) return std::nullopt;
  HMODULE module = LoadLibraryW(path);
  if (!module) return std::nullopt;
  std::optional<CryptoSettings> settings;
  if (auto get = reinterpret_cast<GetDefaultSettingFn>(GetProcAddress(module, "GetDefaultSetting"))) {
    CryptoSettings record{};
    if (get(&record, 1)) settings = record;
  }
  FreeLibrary(module);
  return settings;
}

PsUiDefaultSource PsUiDefaultsOf(HANDLE printer) {
  PsUiDefaultSource source;
  std::u16string ini;
  if (FindDriverIniFiles(printer, ini) && !ini.empty()) source.pluginIniPath = ini;
  source.driverDirectory = DriverDirectory();
  source.capabilityFilePath = UiState().capabilityFilePath;
  source.compressionCapability = ReadCompressionCapability(printer, source.capabilityFilePath);
  source.crypto = ReadCryptoDefaults(printer, source.capabilityFilePath);
  return source;
}

BOOL OpenFileAccess(LPCWSTR path, PVOID) {
  if (!path) return FALSE;
  std::lock_guard<std::mutex> hold(g_accessLock);
  g_accessCalls.emplace_back(path);
  return TRUE;
}

BOOL SetTakeOwnershipPrivilege(BOOL) { return TRUE; }

namespace ze::psui {

std::vector<std::u16string> TakeFileAccessCalls() {
  std::lock_guard<std::mutex> hold(g_accessLock);
  return std::exchange(g_accessCalls, {});
}

}  // namespace ze::psui
