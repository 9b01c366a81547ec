// The library's exports. This file is compiled once per module: the XPS
// flavour is chosen here, everything else is shared.

#include "langmon/status/status_monitor.h"

#ifndef ZE_STATUS_MONITOR_XPS
#error "ZE_STATUS_MONITOR_XPS must be 0 or 1"
#endif

namespace {
HINSTANCE g_module = nullptr;
constexpr DWORD kProcessAttach = 1;
}  // namespace

extern "C" ZE_EXPORT BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == kProcessAttach) g_module = module;
  return TRUE;
}

extern "C" ZE_EXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor) {
  return CreateStatusMonitor(init, monitor, ZE_STATUS_MONITOR_XPS != 0);
}
