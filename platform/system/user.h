#pragma once
// The name of the user the calling process runs as.

#include "platform/base/types.h"

// The login name of the process's user (the account database's, else
// $USER, else "user"), with its NUL. *size counts characters with the NUL:
// too small gives FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
