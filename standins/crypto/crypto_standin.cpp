// Stand-in of the maker's encryption module: the defaults of its settings
// record, as the PostScript plug-ins ask for them when they make a new
// DEVMODE part.

#include <cstring>

#include "platform/base/types.h"

namespace {

// The settings record: mode, level, a 16-byte password (left empty), the
// ask-at-print flag, the keeping time (hours in the upper 16 bits) and one
// word this module does not use.
struct Settings {
  DWORD mode;
  DWORD level;
  char password[16];
  DWORD askAtPrint;
  DWORD time;
  DWORD reserved;
};
static_assert(sizeof(Settings) == 36);

constexpr DWORD kDefaultsKind = 1;

}  // namespace

// Non-zero with the defaults filled for the settings kind 1; 0 for any
// other kind or no record.
extern "C" ZE_EXPORT BOOL WINAPI GetDefaultSetting(void* record, DWORD kind) {
  if (!record || kind != kDefaultsKind) return FALSE;
  Settings s{};
  s.mode = 1;
  s.level = 2;
  s.askAtPrint = 0;
  s.time = 0x00020000;  // two hours
  std::memcpy(record, &s, sizeof s);
  return TRUE;
}
