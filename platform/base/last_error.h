#pragma once
// The thread's last Win32 error, as BOOL-returning functions leave it.

#include "platform/base/types.h"

void SetLastError(DWORD error);
DWORD GetLastError();
