// Stand-in of the maker's encryption module, as the PostScript plug-ins
// call it: the defaults of its settings record, and the encryption of a
// secure job.
//
// The transform is simple and reversible, for tests to undo:
// - the seed is the 32-bit FNV-1a hash of the key block as handed over
//   (InitEncryption: the 41-byte block; the Ex forms: its 8 bytes of mode
//   and level and `key_size` bytes of key text);
// - the initialisation's output is "ZEJA" and the seed (little-endian);
// - each byte of UpdateEncryption's data is XORed with the next low byte of
//   a xorshift32 stream (x ^= x << 13, x ^= x >> 17, x ^= x << 5, taken
//   after each step) that starts at seed | 1;
// - EndEncryption's output is the count of bytes encrypted (32-bit,
//   little-endian).
// An encrypted password is its text XORed with 0x5A. DispPasswordUI
// answers with the setting ZE_CRYPTO_PASSWORD of the environment (empty
// when unset). DispCryptoUIEx, the module's security dialog, is answered
// by the setting ZE_CRYPTO_UI: "accept:PASSWORD" fills the record (mode 1,
// level 2, the password, not asked at print) and accepts, anything else
// cancels; the mode it was shown with is kept for ZeCryptoLastUiMode. The
// build ZECRYPT2 has no EncryptPassword.

#include <cstdlib>
#include <cstring>
#include <string>
#include <new>
#include <vector>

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
constexpr DWORD kKeyBlockBytes = 41;
constexpr DWORD kKeyTextBytes = 33;
constexpr BYTE kPasswordMask = 0x5A;

struct Encryption {
  DWORD x = 1;
  DWORD total = 0;
  std::vector<BYTE> out;
};

DWORD Fnv1a(const BYTE* data, size_t n) {
  DWORD h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

int Start(void* handle, const BYTE* key, DWORD size, BYTE** out, DWORD* out_size) {
  auto* e = static_cast<Encryption*>(handle);
  if (!e || !key || !out || !out_size) return 1;
  const DWORD seed = Fnv1a(key, size);
  e->x = seed | 1;
  e->total = 0;
  e->out = {'Z', 'E', 'J', 'A', static_cast<BYTE>(seed), static_cast<BYTE>(seed >> 8), static_cast<BYTE>(seed >> 16),
            static_cast<BYTE>(seed >> 24)};
  *out = e->out.data();
  *out_size = static_cast<DWORD>(e->out.size());
  return 0;
}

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

extern "C" ZE_EXPORT void* WINAPI CreateEncryption() { return new (std::nothrow) Encryption; }

extern "C" ZE_EXPORT void WINAPI DeleteEncryption(void* handle) { delete static_cast<Encryption*>(handle); }

extern "C" ZE_EXPORT int WINAPI InitEncryption(void* handle, const BYTE* key, BYTE** out, DWORD* out_size) {
  return Start(handle, key, kKeyBlockBytes, out, out_size);
}

extern "C" ZE_EXPORT int WINAPI InitEncryptionEx(void* handle, const BYTE* key, DWORD key_size, BYTE** out,
                                                 DWORD* out_size) {
  if (key_size > kKeyTextBytes) return 1;
  return Start(handle, key, 8 + key_size, out, out_size);
}

#ifndef ZE_CRYPTO_WITHOUT_EX2
extern "C" ZE_EXPORT int WINAPI InitEncryptionEx2(void* handle, DWORD mode, const BYTE* key, DWORD key_size,
                                                  BYTE** out, DWORD* out_size) {
  if (mode != 2 || key_size > kKeyTextBytes) return 1;
  return Start(handle, key, 8 + key_size, out, out_size);
}
#endif

extern "C" ZE_EXPORT int WINAPI UpdateEncryption(void* handle, const BYTE* data, DWORD size, BYTE** out,
                                                 DWORD* out_size) {
  auto* e = static_cast<Encryption*>(handle);
  if (!e || (!data && size) || !out || !out_size) return 1;
  e->out.resize(size);
  for (DWORD i = 0; i < size; ++i) {
    e->x ^= e->x << 13;
    e->x ^= e->x >> 17;
    e->x ^= e->x << 5;
    e->out[i] = data[i] ^ static_cast<BYTE>(e->x);
  }
  e->total += size;
  *out = e->out.data();
  *out_size = size;
  return 0;
}

extern "C" ZE_EXPORT int WINAPI EndEncryption(void* handle, BYTE** out, DWORD* out_size) {
  auto* e = static_cast<Encryption*>(handle);
  if (!e || !out || !out_size) return 1;
  e->out = {static_cast<BYTE>(e->total), static_cast<BYTE>(e->total >> 8), static_cast<BYTE>(e->total >> 16),
            static_cast<BYTE>(e->total >> 24)};
  *out = e->out.data();
  *out_size = 4;
  return 0;
}

extern "C" ZE_EXPORT BOOL WINAPI DecryptPassword(const BYTE* encrypted, DWORD length, char* out, DWORD* size) {
  if (!encrypted || !out || !size || length == 0 || length >= *size) return FALSE;
  for (DWORD i = 0; i < length; ++i) out[i] = static_cast<char>(encrypted[i] ^ kPasswordMask);
  out[length] = 0;
  *size = length;
  return TRUE;
}

extern "C" ZE_EXPORT void WINAPI DispPasswordUI(char* text) {
  if (!text) return;
  const char* setting = std::getenv("ZE_CRYPTO_PASSWORD");
  std::memset(text, 0, kKeyTextBytes);
  if (setting) std::strncpy(text, setting, kKeyTextBytes - 1);
}

namespace {
DWORD g_lastUiMode = 0;
}  // namespace

extern "C" ZE_EXPORT BOOL WINAPI DispCryptoUIEx(void* window, void* record, DWORD mode) {
  (void)window;
  g_lastUiMode = mode;
  const char* setting = std::getenv("ZE_CRYPTO_UI");
  const std::string answer = setting ? setting : "";
  if (!record || answer.rfind("accept:", 0) != 0) return FALSE;
  BYTE* r = static_cast<BYTE*>(record);
  const DWORD mode_value = 1, level = 2, ask = 0;
  std::memcpy(r, &mode_value, 4);
  std::memcpy(r + 4, &level, 4);
  std::memset(r + 8, 0, 16);
  std::strncpy(reinterpret_cast<char*>(r + 8), answer.c_str() + 7, 15);
  std::memcpy(r + 24, &ask, 4);
  return TRUE;
}

extern "C" ZE_EXPORT DWORD ZeCryptoLastUiMode() { return g_lastUiMode; }

#ifndef ZE_CRYPTO_WITHOUT_ENCRYPT
extern "C" ZE_EXPORT BOOL WINAPI EncryptPassword(const char* text, DWORD length, BYTE* out, DWORD* size) {
  if (!text || !out || !size || length > *size) return FALSE;
  for (DWORD i = 0; i < length; ++i) out[i] = static_cast<BYTE>(text[i] ^ kPasswordMask);
  *size = length;
  return TRUE;
}
#endif
