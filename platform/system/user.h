#pragma once
// The name of the user the calling process runs as.

#include <optional>
#include <string>

#include "platform/base/types.h"

// The login name of the process's user (the account database's, else
// $USER, else "user"), with its NUL. *size counts characters with the NUL:
// too small gives FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);

// The folder that holds the users' profiles ("C:\Users") and the profile
// of a token's user ("C:\Users\User", the one user of the machine root).
// *size counts characters with the NUL, as GetUserNameW's.
BOOL GetProfilesDirectoryW(LPWSTR buffer, LPDWORD size);
BOOL GetUserProfileDirectoryW(HANDLE token, LPWSTR buffer, LPDWORD size);

namespace ze::system {

// The full name the account database gives the process's user (its
// comment up to the first comma); none when it gives none.
std::optional<std::u16string> AccountFullName();

}  // namespace ze::system
