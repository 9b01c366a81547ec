#pragma once
// Typed values (REG_SZ, REG_DWORD, ...) kept as text on an INI line, the
// form of printer data and of the registry store:
//   SZ:text | SZH:hex | DWORD:number | BINARY:hex | MULTI_SZ:hex |
//   EXPAND_SZ:hex | NONE:hex   (hex of the value's bytes; SZ text is UTF-8)

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_MULTI_SZ 7u

namespace ze::files {

struct TypedValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
};

// False for a line that does not parse.
bool ParseTypedValue(std::u16string_view text, TypedValue& v);
// The stored form; SZ text only when it reads back byte for byte.
std::u16string StoreTypedValue(const TypedValue& v);

// Answers a typed value the way the registry and printer-data readers do:
// the size in *needed (and the type); ERROR_MORE_DATA when `size` is too
// small (nothing copied); ERROR_SUCCESS otherwise.
DWORD HandOutTypedValue(const TypedValue& v, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed);

}  // namespace ze::files
