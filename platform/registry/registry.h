#pragma once
// The registry: a file-backed store under the machine root
// (registry/HKEY_LOCAL_MACHINE.ini and registry/HKEY_CURRENT_USER.ini), one
// INI section per key path, one typed value per line
// (platform/files/typed_value.h). Key paths and value names compare without
// regard to case. A key exists when it or one of its subkeys holds a value.

#include <string_view>

#include "platform/base/types.h"
#include "platform/files/typed_value.h"

typedef struct HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_ALL_ACCESS 0xF003Fu

// ERROR_FILE_NOT_FOUND for a key that does not exist; ERROR_INVALID_HANDLE
// for a key handle that is not open. A null or empty subkey opens the key
// again.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);
// With data null: the size in *size. A buffer smaller than the value:
// ERROR_MORE_DATA with the size needed in *size, nothing copied. REG_SZ and
// REG_MULTI_SZ values come back with their terminators as stored.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);

namespace ze::registry {

// Stores a value under root\path, creating the key (the setter of tests and
// of the spooler's own keys). ERROR_INVALID_PARAMETER for a root that is not
// predefined, an empty path or name, or a name the store cannot keep.
LONG SetValue(HKEY root, std::u16string_view path, std::u16string_view name, DWORD type, const void* data,
              DWORD size);
// Removes root\path, its values and its subkeys.
LONG DeleteKey(HKEY root, std::u16string_view path);

}  // namespace ze::registry
