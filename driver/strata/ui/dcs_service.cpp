// The density-calibration loader service that the colour download's sensor
// depends on: registered for a shared printer's driver (the service made
// when missing, started when not running), a REG_DWORD value per driver in
// its key; a deleted driver takes its value away, and the last one the
// service with it.

#include "driver/strata/ui/dcs_service.h"

#include <string>

#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "platform/registry/registry.h"
#include "platform/strings/wide.h"

namespace {

constexpr int kItemService = 25, kItemDisplay = 26, kItemKey = 27, kItemExe = 24;
constexpr DWORD kDriverEventDelete = 2;

std::u16string Item(int item, LPCWSTR section, const char16_t* fallback, DWORD chars) {
  std::u16string value(chars + 1, u'\0');
  if (!StrataReadDataItem(item, DriverModule(), section, value.data(), chars + 1) || !value[0]) return fallback;
  value.resize(std::char_traits<char16_t>::length(value.c_str()));
  return value;
}

LoaderServiceNames NamesOf(LPCWSTR driver) {
  return {Item(kItemService, driver, u"DCSLoader", 63), Item(kItemDisplay, driver, u"DCS Loader", 63),
          Item(kItemKey, driver, kDcsLoaderDefaultKey, 511)};
}

}  // namespace

int WINAPI RegisterDcsLoaderService(const PRINTER_INFO_2W* info) {
  if (!info || !info->pDriverName) return 0;
  LPCWSTR folder = DriverModuleFolder();
  return RegisterLoaderService(NamesOf(info->pDriverName),
                               std::u16string(folder ? folder : u"") + Item(kItemExe, info->pDriverName, u"ZEHSLDCS.EXE", 63),
                               info->pDriverName);
}

BOOL WINAPI UnregisterDcsLoaderService(LPCWSTR driver) {
  if (!driver || !*driver) return FALSE;
  const LoaderServiceNames names = NamesOf(driver);
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager.get()) return FALSE;
  ScHandle service(OpenServiceW(manager.get(), names.service.c_str(), SERVICE_ALL_ACCESS));
  if (!service.get()) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, names.key.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return TRUE;
  RegDeleteValueW(key, driver);
  // The key names every driver that still uses the service; with none left
  // the service goes too.
  WCHAR name[256];
  DWORD chars = 256;
  const bool empty = RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
  RegCloseKey(key);
  if (!empty) return TRUE;
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, names.key.c_str());
  return DeleteService(service.get());
}

extern "C" ZE_EXPORT BOOL WINAPI DrvDriverEvent(DWORD event, DWORD level, LPBYTE info, LONG_PTR) {
  if (event != kDriverEventDelete || !info) return TRUE;
  LPCWSTR name = level == 1 ? reinterpret_cast<const DRIVER_INFO_1W*>(info)->pName
                            : reinterpret_cast<const DRIVER_INFO_2W*>(info)->pName;
  UnregisterDcsLoaderService(name);
  return TRUE;
}
