#pragma once
// The registry: a file-backed store under the machine root
// (registry/HKEY_LOCAL_MACHINE.ini and registry/HKEY_CURRENT_USER.ini), one
// INI section per key path, one typed value per line
// (platform/files/typed_value.h). Key paths and value names compare without
// regard to case. A key exists when it or one of its subkeys holds a value,
// or when RegCreateKeyExW made it.
//
// A printer's data is its key under HKEY_LOCAL_MACHINE
// "System\CurrentControlSet\Control\Print\Printers\<name>\PrinterDriverData",
// as on Windows: those keys and values are the ones GetPrinterDataW and
// SetPrinterDataW see (platform/spooler/spooler.h).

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

#define REG_OPTION_NON_VOLATILE 0x00000000u
#define REG_OPTION_VOLATILE 0x00000001u
#define REG_CREATED_NEW_KEY 0x00000001u
#define REG_OPENED_EXISTING_KEY 0x00000002u

// ERROR_FILE_NOT_FOUND for a key that does not exist; ERROR_INVALID_HANDLE
// for a key handle that is not open. A null or empty subkey opens the key
// again.
LONG RegOpenKeyExW(HKEY key, LPCWSTR subkey, DWORD options, REGSAM access, PHKEY result);
LONG RegCloseKey(HKEY key);
// With data null: the size in *size. A buffer smaller than the value:
// ERROR_MORE_DATA with the size needed in *size, nothing copied. REG_SZ and
// REG_MULTI_SZ values come back with their terminators as stored.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);

// Opens the key, creating it (and nothing else: a key may stand empty) when
// it is missing. With REG_OPTION_VOLATILE, or
// below a volatile key, a new key and its values last until the machine
// restarts: they are kept in a store of this boot alone.
struct SECURITY_ATTRIBUTES;
LONG RegCreateKeyExW(HKEY key, LPCWSTR subkey, DWORD reserved, LPWSTR class_name, DWORD options, REGSAM access,
                     SECURITY_ATTRIBUTES* attributes, PHKEY result, LPDWORD disposition);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// ERROR_FILE_NOT_FOUND when the key has no such value.
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// The name of the key's value at `index` (in the order stored) into `name`
// (*chars in, the characters without the NUL out); ERROR_NO_MORE_ITEMS past
// the last, ERROR_MORE_DATA when the name does not fit. Types and data are
// not handed out here: pass null for them.
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD chars, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD size);
// Removes the subkey with its values; ERROR_FILE_NOT_FOUND when it is
// missing, ERROR_ACCESS_DENIED when it has subkeys of its own.
LONG RegDeleteKeyW(HKEY key, LPCWSTR subkey);

namespace ze::registry {

// Stores a value under root\path, creating the key (the setter of tests and
// of the spooler's own keys). ERROR_INVALID_PARAMETER for a root that is not
// predefined, an empty path or name, or a name the store cannot keep.
LONG SetValue(HKEY root, std::u16string_view path, std::u16string_view name, DWORD type, const void* data,
              DWORD size);
// Removes root\path, its values and its subkeys.
LONG DeleteKey(HKEY root, std::u16string_view path);

}  // namespace ze::registry
