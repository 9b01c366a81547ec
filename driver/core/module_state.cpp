#include "driver/core/module_state.h"

#include <mutex>
#include <string>

#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/user_papers.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"

namespace {

struct ModuleState {
  HMODULE module = nullptr;
  DriverModuleConfig config{u"ZEBJ", u"ZEBJ_UI", u"ZEBJ.DAT", ModelDataReader::kUserInterface};
  std::u16string moduleFolder;
  OSVERSIONINFOW version{};
  WCHAR iniPath[MAX_PATH] = {};
};

ModuleState& State() {
  static ModuleState s;
  return s;
}

CRITICAL_SECTION& Lock() {
  static CRITICAL_SECTION cs;
  static std::once_flag once;
  std::call_once(once, [] { InitializeCriticalSection(&cs); });
  return cs;
}

std::u16string FolderOfModule(HMODULE module) {
  WCHAR path[MAX_PATH];
  DWORD n = module ? GetModuleFileNameW(module, path, MAX_PATH) : 0;
  std::u16string p(path, n < MAX_PATH ? n : 0);
  size_t cut = p.rfind(u'\\');
  if (cut != std::u16string::npos) return p.substr(0, cut + 1);
  // Without the module's path: the system folder.
  WCHAR system[MAX_PATH];
  UINT m = GetSystemDirectoryW(system, MAX_PATH);
  return std::u16string(system, m < MAX_PATH ? m : 0) + u"\\";
}

}  // namespace

void EnterModuleLock() { EnterCriticalSection(&Lock()); }
void LeaveModuleLock() { LeaveCriticalSection(&Lock()); }

HMODULE DriverModule() { return State().module; }
const DriverModuleConfig& DriverConfig() { return State().config; }
const OSVERSIONINFOW& DriverSystemVersion() { return State().version; }
LPCWSTR MachineIniPath() { return State().iniPath; }
LPCWSTR DriverModuleFolder() { return State().moduleFolder.c_str(); }

int LoadModuleString(UINT id, LPWSTR out, int size) { return LoadStringW(State().module, id, out, size); }

void DriverModuleAttach(HMODULE module, const DriverModuleConfig& config) {
  ModuleState& s = State();
  Lock();
  s.module = module;
  s.config = config;
  s.moduleFolder = config.moduleFolder ? std::u16string(config.moduleFolder) + u"\\" : FolderOfModule(module);
  s.version = {};
  s.version.dwOSVersionInfoSize = sizeof s.version;
  GetVersionExW(&s.version);
  LoadAllPaperNames(module);

  // The machine INI: <common application data>\Zepdata\Drv\<family>\ + string 2102.
  s.iniPath[0] = 0;
  WCHAR common[MAX_PATH], name[MAX_PATH];
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)) &&
      LoadModuleString(kStrMachineIni, name, MAX_PATH) > 0) {
    std::u16string path = std::u16string(common) + u"\\Zepdata\\Drv\\" + config.family + u"\\" + name;
    if (path.size() < MAX_PATH) std::char_traits<char16_t>::copy(s.iniPath, path.c_str(), path.size() + 1);
  }
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, s.iniPath);
  if (config.reader == ModelDataReader::kUserInterface) {
    // The family's common data folder, as the installation makes it: on a
    // machine that never ran the installer (nor the printer event) every
    // store of the machine INI and the model caches would be lost without
    // it. An existing folder stays as it is.
    if (s.iniPath[0]) {
      std::u16string folder(s.iniPath);
      folder.resize(folder.rfind(u'\\'));
      SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    }
    ReloadUserPaperList();
    LoadUserLongPaperList();
  }
}

void DriverModuleDetach() {
  ModuleLockHold hold;
  FreeModelTable();
  FreeUserPaperLists();
  State().module = nullptr;
}
