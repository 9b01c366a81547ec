#include "driver/core/environment.h"

#include "platform/files/volume.h"
#include "platform/registry/registry.h"

namespace {

constexpr char16_t kPrintersKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
constexpr DWORD kSpoolValueBytes = 260;

DWORD Megabytes(ULONGLONG bytes) {
  const ULONGLONG mb = bytes >> 20;
  return mb > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(mb);
}

}  // namespace

BOOL GetSpoolDriveFreeMB(DWORD* megabytes, DWORD* flag) {
  if (flag) *flag = 0;
  if (!megabytes) return FALSE;
  WCHAR folder[kSpoolValueBytes / sizeof(WCHAR) + 1] = {};
  bool haveFolder = false;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintersKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, size = kSpoolValueBytes;
    haveFolder = RegQueryValueExW(key, u"DefaultSpoolDirectory", nullptr, &type, reinterpret_cast<LPBYTE>(folder),
                                  &size) == ERROR_SUCCESS &&
                 (type == REG_SZ || type == REG_EXPAND_SZ) && folder[0];
    RegCloseKey(key);
  }
  ULARGE_INTEGER free{};
  if (!GetDiskFreeSpaceExW(haveFolder ? folder : nullptr, &free, nullptr, nullptr)) return FALSE;
  *megabytes = Megabytes(free.QuadPart);
  return TRUE;
}

BOOL GetFreeMemoryMB(DWORD* physical, DWORD* pageFile) {
  if (!pageFile) return FALSE;
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return FALSE;
  if (physical) *physical = Megabytes(status.ullAvailPhys);
  *pageFile = Megabytes(status.ullAvailPageFile);
  return TRUE;
}
