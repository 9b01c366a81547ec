#pragma once
// The registry functions a spooler lends its monitors (MONITORREG, handed
// over in MONITORINIT of platform/spooler/monitor.h), over the store of
// platform/registry/registry.h: create, open and close keys; query, set and
// delete values; HKEY_CURRENT_USER and volatile keys included. Key handles
// are the predefined roots or keys these functions opened. Enumeration, key
// information and key deletion are not offered (ERROR_CALL_NOT_IMPLEMENTED).

#include "platform/registry/registry.h"

// The registry as the spooler lends it to a monitor. The key handles are
// predefined roots (HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER) or keys these
// functions opened; every call carries the spooler handle.
struct MONITORREG {
  DWORD cbSize;
  LONG(WINAPI* fpCreateKey)(HANDLE key, LPCWSTR subkey, DWORD options, REGSAM access,
                            SECURITY_ATTRIBUTES* attributes, PHANDLE result, PDWORD disposition, HANDLE spooler);
  LONG(WINAPI* fpOpenKey)(HANDLE key, LPCWSTR subkey, REGSAM access, PHANDLE result, HANDLE spooler);
  LONG(WINAPI* fpCloseKey)(HANDLE key, HANDLE spooler);
  LONG(WINAPI* fpDeleteKey)(HANDLE key, LPCWSTR subkey, HANDLE spooler);
  LONG(WINAPI* fpEnumKey)(HANDLE key, DWORD index, LPWSTR name, PDWORD name_size, FILETIME* last_write,
                          HANDLE spooler);
  LONG(WINAPI* fpQueryInfoKey)(HANDLE key, PDWORD subkeys, PDWORD key_size, PDWORD values, PDWORD value_size,
                               PDWORD data_size, PDWORD security_size, FILETIME* last_write, HANDLE spooler);
  LONG(WINAPI* fpSetValue)(HANDLE key, LPCWSTR value, DWORD type, const BYTE* data, DWORD size, HANDLE spooler);
  LONG(WINAPI* fpDeleteValue)(HANDLE key, LPCWSTR value, HANDLE spooler);
  LONG(WINAPI* fpEnumValue)(HANDLE key, DWORD index, LPWSTR value, PDWORD value_size, PDWORD type, PBYTE data,
                            PDWORD data_size, HANDLE spooler);
  LONG(WINAPI* fpQueryValue)(HANDLE key, LPCWSTR value, PDWORD type, PBYTE data, PDWORD data_size, HANDLE spooler);
};
typedef MONITORREG* PMONITORREG;
static_assert(sizeof(MONITORREG) == 88);

namespace ze::registry {

PMONITORREG MonitorRegistry();

}  // namespace ze::registry
