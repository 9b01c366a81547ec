#pragma once
// Per-user data protection: what one user protects opens only for that
// user, and any change to the protected bytes is detected.
//
// The key is 32 random bytes in the user's own data folder
// ($XDG_DATA_HOME, else ~/.local/share: coraltype-keys/protect.key), never
// in the machine root, whose folders every user of a shared root can write.
// It is created on first use, exclusively and with mode 0600, in a folder
// of mode 0700; a key file that is a link, is not the user's own, can be
// read by others or has another size is refused, never replaced.
//
// Two forms:
// - CryptProtectData: authenticated encryption with a random nonce (a
//   4-byte header, 24-byte nonce, the data, a 16-byte tag), so that equal
//   data never protect alike.
// - SealFixedField: a deterministic form without a nonce for fields too
//   small for that header (16-byte tag, then the data): the tag is a keyed
//   hash of the data and the cipher's nonce; equal data under one key seal
//   alike, nothing else leaks.

#include <string>

#include "platform/base/types.h"

struct DATA_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
typedef DATA_BLOB* PDATA_BLOB;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1u

// The protected bytes in out->pbData (LocalAlloc; the caller frees them
// with LocalFree). `entropy`, when given, must be given again to
// unprotect. `description`, `reserved` and `prompt` are not used. FALSE
// with ERROR_INVALID_PARAMETER for missing arguments, ERROR_ACCESS_DENIED
// when the user's key cannot be had.
BOOL CryptProtectData(DATA_BLOB* in, LPCWSTR description, DATA_BLOB* entropy, void* reserved, void* prompt,
                      DWORD flags, DATA_BLOB* out);
// FALSE with ERROR_INVALID_DATA for bytes that are not a protected value of
// this user's key (changed, cut, another user's, or other entropy).
// *description, when asked for, is set to null.
BOOL CryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, void* reserved, void* prompt,
                        DWORD flags, DATA_BLOB* out);

// Clears memory that held a secret; the compiler keeps the stores.
void SecureZeroMemory(void* memory, SIZE_T bytes);

namespace ze::protect {

constexpr size_t kProtectOverhead = 4 + 24 + 16;  // CryptProtectData's bytes beyond the data
constexpr size_t kFixedOverhead = 16;             // SealFixedField's

// Whether `n` bytes have the shape of CryptProtectData's output (its
// header and room for nonce and tag); says nothing of whose key made them.
bool IsProtectedForm(const BYTE* bytes, size_t n);

// The key file of the user running the process (native path), or empty
// when the user has no data folder.
std::string UserKeyFile();

// `plain` (n bytes) into `sealed` (n + kFixedOverhead bytes). False when
// the key cannot be had.
bool SealFixedField(const BYTE* plain, size_t n, BYTE* sealed);
// The inverse into `plain` (n - kFixedOverhead bytes); false, with `plain`
// cleared, for bytes this user's key did not seal.
bool OpenFixedField(const BYTE* sealed, size_t n, BYTE* plain);

}  // namespace ze::protect
