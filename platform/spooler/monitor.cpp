/*
 * The size is worked out on each call from what GetVersionExA reports, with nothing cached between
 * calls.
 */
#include "platform/spooler/monitor.h"

#include "platform/system/version.h"

DWORD MonitorTableSize() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExA(&v);
  const bool windows2000 = v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 5 && v.dwMinorVersion == 0;
  return windows2000 ? 148 : sizeof(MONITOR2);
}
