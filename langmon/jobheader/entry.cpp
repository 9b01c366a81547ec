// The library's exports.

#include "langmon/jobheader/job_monitor.h"

// Does no work for any reason code; FALSE on attach would fail the load.
extern "C" ZE_EXPORT BOOL WINAPI DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" ZE_EXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT init, PHANDLE monitor) {
  return CreateJobMonitor(init, monitor);
}
