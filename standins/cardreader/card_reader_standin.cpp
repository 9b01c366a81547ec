// Stand-in of the maker's IC-card reader module. The reader is in use for
// every printer unless the environment's ZE_CARD_READER is "off"; the card
// holds the 14 bytes "CARD-7F3A-0001", or, with ZE_CARD set to "none",
// there is no card in the reader.

#include <cstdlib>
#include <cstring>

#include "platform/base/types.h"

namespace {

constexpr char kCard[] = "CARD-7F3A-0001";

bool Setting(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

}  // namespace

extern "C" ZE_EXPORT BOOL WINAPI QueryCardDriver(const char*, const char*) { return !Setting("ZE_CARD_READER", "off"); }

// Fills at most *size bytes and sets *size; FALSE without a card.
extern "C" ZE_EXPORT BOOL WINAPI GetCardData(const char*, const char*, BYTE* data, DWORD* size) {
  if (!data || !size || Setting("ZE_CARD", "none")) return FALSE;
  const DWORD n = sizeof kCard - 1 < *size ? sizeof kCard - 1 : *size;
  std::memcpy(data, kCard, n);
  *size = n;
  return TRUE;
}
