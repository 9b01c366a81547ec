#include "driver/common/job/loader_service.h"

#include "platform/registry/registry.h"

namespace {

// A key this call made goes again when the value cannot be set.
bool SetDriverValue(const std::u16string& keyName, LPCWSTR driver) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return false;
  const DWORD one = 1;
  const bool set =
      RegSetValueExW(key, driver, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!set && disposition == REG_CREATED_NEW_KEY) RegDeleteKeyW(HKEY_LOCAL_MACHINE, keyName.c_str());
  return set;
}

}  // namespace

int RegisterLoaderService(const LoaderServiceNames& names, const std::u16string& program, LPCWSTR driver) {
  if (!driver || !*driver) return 0;
  ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  if (!manager.get()) return 0;
  ScHandle service(OpenServiceW(manager.get(), names.service.c_str(), SERVICE_ALL_ACCESS));
  bool made = false;
  if (!service.get()) {
    // The folder may hold blanks: the path goes quoted, so the service
    // manager cannot start a program named by its first word.
    const std::u16string path = u"\"" + program + u"\"";
    service.reset(CreateServiceW(manager.get(), names.service.c_str(), names.display.c_str(), SERVICE_ALL_ACCESS,
                                 SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, path.c_str(),
                                 nullptr, nullptr, nullptr, nullptr, nullptr));
    if (!service.get()) return 0;
    made = true;
  }
  if (!SetDriverValue(names.key, driver)) {
    // Nobody would ever remove a service no driver is listed for.
    if (made) DeleteService(service.get());
    return 0;
  }
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.get(), &status) || status.dwCurrentState != SERVICE_RUNNING) {
    ChangeServiceConfigW(service.get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, names.display.c_str());
    StartServiceW(service.get(), 0, nullptr);
  }
  return 1;
}
