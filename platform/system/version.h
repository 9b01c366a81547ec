#pragma once
// The system version a module sees: this layer stands in for Windows 6.2
// (what the system reports to modules without a compatibility manifest),
// NT platform, no service pack.

#include "platform/base/types.h"

#define VER_PLATFORM_WIN32_WINDOWS 1u
#define VER_PLATFORM_WIN32_NT 2u

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;
static_assert(sizeof(OSVERSIONINFOA) == 148);

// FALSE with ERROR_INSUFFICIENT_BUFFER unless dwOSVersionInfoSize is the
// record's size.
BOOL GetVersionExA(LPOSVERSIONINFOA info);
