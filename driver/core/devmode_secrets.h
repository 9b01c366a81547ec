#pragma once
// The DEVMODE's two password fields hold passwords protected for the user
// who stored them (platform/protect), never as typed:
// - the user-authentication password (3328, 512 bytes): a 16-bit byte
//   count n, then the n bytes CryptProtectData makes of the password's
//   UTF-16, the rest zero; n is at most 508, so the field's last character
//   stays zero;
// - the code-print password text (2456, 32 bytes): the fixed form of the
//   password's UTF-8 padded with zeros to 16 bytes (16 bytes of tag, 16 of
//   cipher); a password longer than 16 UTF-8 bytes is not stored.
// A field of zeros holds no password. Plain copies are wiped after use
// (SecureZeroMemory); none is ever logged, traced or shown.

#include "driver/core/devmode.h"
#include "platform/base/types.h"

constexpr size_t kMaxCodePrintPasswordBytes = 16;

// A null or empty password clears the field. FALSE, with the field
// cleared, when the password does not fit or the user's key cannot be had.
BOOL StoreUserAuthPassword(DriverDevmode& dm, LPCWSTR password);
BOOL StoreCodePrintPassword(DriverDevmode& dm, LPCWSTR password);
// The password into `out` (`capacity` characters, terminated; the caller
// wipes it). TRUE with an empty text for an empty field; FALSE, `out`
// empty, for a field that does not open for this user or was changed.
BOOL ReadUserAuthPassword(const DriverDevmode& dm, LPWSTR out, DWORD capacity);
BOOL ReadCodePrintPassword(const DriverDevmode& dm, LPWSTR out, DWORD capacity);

// Clears a user-authentication password field that is neither empty nor in
// the protected form (a password a writer stored as typed).
void DropUnprotectedPassword(DriverDevmode& dm);
