#include "platform/registry/monitor_registry.h"

#include "platform/registry/registry.h"

namespace ze::registry {
namespace {

HKEY Key(HANDLE h) { return static_cast<HKEY>(h); }

LONG WINAPI CreateKey(HANDLE key, LPCWSTR subkey, DWORD options, REGSAM access, SECURITY_ATTRIBUTES* attributes,
                      PHANDLE result, PDWORD disposition, HANDLE) {
  if (!result) return ERROR_INVALID_PARAMETER;
  HKEY opened = nullptr;
  LONG e = RegCreateKeyExW(Key(key), subkey, 0, nullptr, options, access, attributes, &opened, disposition);
  *result = opened;
  return e;
}

LONG WINAPI OpenKey(HANDLE key, LPCWSTR subkey, REGSAM access, PHANDLE result, HANDLE) {
  if (!result) return ERROR_INVALID_PARAMETER;
  HKEY opened = nullptr;
  LONG e = RegOpenKeyExW(Key(key), subkey, 0, access, &opened);
  *result = opened;
  return e;
}

LONG WINAPI CloseKey(HANDLE key, HANDLE) { return RegCloseKey(Key(key)); }

LONG WINAPI SetValue(HANDLE key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size, HANDLE) {
  return RegSetValueExW(Key(key), name, 0, type, data, size);
}

LONG WINAPI DeleteValue(HANDLE key, LPCWSTR name, HANDLE) { return RegDeleteValueW(Key(key), name); }

LONG WINAPI QueryValue(HANDLE key, LPCWSTR name, PDWORD type, PBYTE data, PDWORD size, HANDLE) {
  return RegQueryValueExW(Key(key), name, nullptr, type, data, size);
}

LONG WINAPI DeleteKey(HANDLE, LPCWSTR, HANDLE) { return ERROR_CALL_NOT_IMPLEMENTED; }
LONG WINAPI EnumKey(HANDLE, DWORD, LPWSTR, PDWORD, FILETIME*, HANDLE) { return ERROR_CALL_NOT_IMPLEMENTED; }
LONG WINAPI QueryInfoKey(HANDLE, PDWORD, PDWORD, PDWORD, PDWORD, PDWORD, PDWORD, FILETIME*, HANDLE) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}
LONG WINAPI EnumValue(HANDLE, DWORD, LPWSTR, PDWORD, PDWORD, PBYTE, PDWORD, HANDLE) {
  return ERROR_CALL_NOT_IMPLEMENTED;
}

}  // namespace

PMONITORREG MonitorRegistry() {
  static MONITORREG table = {sizeof(MONITORREG), CreateKey, OpenKey,  CloseKey,    DeleteKey, EnumKey,
                             QueryInfoKey,       SetValue,  DeleteValue, EnumValue, QueryValue};
  return &table;
}

}  // namespace ze::registry
