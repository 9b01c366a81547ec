// The density-calibration loader service that the colour download's sensor
// depends on: registered for a shared printer's driver (the service made
// when missing, started when not running), a REG_DWORD value per driver in
// its key; a deleted driver takes its value away, and the last one the
// service with it.

#include "driver/strata/ui/dcs_service.h"

#include <string>
#include <string_view>
#include <vector>

#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_items.h"
#include "platform/base/exceptions.h"
#include "platform/base/last_error.h"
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

BOOL WINAPI IsDcsDriverInUse(HKEY key) {
  if (!key) return FALSE;
  DWORD needed = 0, count = 0;
  constexpr DWORD kFlags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  if (!EnumPrintersW(kFlags, nullptr, 2, nullptr, 0, &needed, &count) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    return FALSE;
  if (!needed) return FALSE;
  // The printers may change between the two calls: a list that grew is
  // asked for again with the new size.
  std::vector<BYTE> buffer;
  for (int tries = 0; tries < 3; ++tries) {
    buffer.resize(needed);
    if (EnumPrintersW(kFlags, nullptr, 2, buffer.data(), needed, &needed, &count)) break;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return FALSE;
    count = 0;
  }
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  WCHAR name[256];
  for (DWORD index = 0;; ++index) {
    DWORD chars = 256;
    const LONG e = RegEnumValueW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (e == ERROR_NO_MORE_ITEMS) return FALSE;
    if (e != ERROR_SUCCESS) continue;  // a name too long for any driver
    for (DWORD p = 0; p < count; ++p)
      if ((printers[p].Attributes & PRINTER_ATTRIBUTE_SHARED) && printers[p].pDriverName &&
          ze::EqualsNoCase(std::u16string_view(printers[p].pDriverName), std::u16string_view(name, chars)))
        return TRUE;
  }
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
  // and no shared printer on a driver it names, the service goes too.
  WCHAR name[256];
  DWORD chars = 256;
  const bool empty = RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
  const bool inUse = IsDcsDriverInUse(key);
  RegCloseKey(key);
  if (!empty || inUse) return TRUE;
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, names.key.c_str());
  return DeleteService(service.get());
}

static BOOL DrvDriverEventBody(DWORD event, DWORD level, LPBYTE info, LONG_PTR) {
  if (event != kDriverEventDelete || !info) return TRUE;
  LPCWSTR name = level == 1 ? reinterpret_cast<const DRIVER_INFO_1W*>(info)->pName
                            : reinterpret_cast<const DRIVER_INFO_2W*>(info)->pName;
  UnregisterDcsLoaderService(name);
  return TRUE;
}

extern "C" ZE_EXPORT BOOL WINAPI DrvDriverEvent(DWORD event, DWORD level, LPBYTE info, LONG_PTR unused3) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&] { return DrvDriverEventBody(event, level, info, unused3); });
}
