#pragma once
// A language monitor's object as the spooler holds it, made and ended the
// same way by every monitor: `Monitor` has `MONITOR2 table` first (the
// object is the table the spooler holds), then `PMONITORINIT init` and a
// `CRITICAL_SECTION lock`. Each monitor gives its own entry points.

#include <new>

#include "platform/base/last_error.h"
#include "platform/spooler/monitor.h"
#include "platform/sync/sync.h"

namespace ze {

// The entry points a language monitor answers; the rest of its table is the
// port monitor's.
struct LanguageMonitorEntries {
  decltype(MONITOR2::pfnOpenPortEx) openPortEx;
  decltype(MONITOR2::pfnStartDocPort) startDocPort;
  decltype(MONITOR2::pfnWritePort) writePort;
  decltype(MONITOR2::pfnReadPort) readPort;
  decltype(MONITOR2::pfnEndDocPort) endDocPort;
  decltype(MONITOR2::pfnClosePort) closePort;
  decltype(MONITOR2::pfnGetPrinterDataFromPort) getPrinterDataFromPort;
  decltype(MONITOR2::pfnShutdown) shutdown;
};

// The object with `entries` in its table (the size this spooler knows set
// here) and its lock ready; null, with ERROR_NOT_ENOUGH_MEMORY, when there
// is no memory.
template <class Monitor>
Monitor* NewLanguageMonitor(PMONITORINIT init, const LanguageMonitorEntries& entries) {
  static_assert(offsetof(Monitor, table) == 0);
  auto* m = new (std::nothrow) Monitor();
  if (!m) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  m->table.cbSize = MonitorTableSize();
  m->table.pfnOpenPortEx = entries.openPortEx;
  m->table.pfnStartDocPort = entries.startDocPort;
  m->table.pfnWritePort = entries.writePort;
  m->table.pfnReadPort = entries.readPort;
  m->table.pfnEndDocPort = entries.endDocPort;
  m->table.pfnClosePort = entries.closePort;
  m->table.pfnGetPrinterDataFromPort = entries.getPrinterDataFromPort;
  m->table.pfnShutdown = entries.shutdown;
  m->init = init;
  InitializeCriticalSection(&m->lock);
  return m;
}

// Shutdown: the object and its lock gone; ERROR_INVALID_PARAMETER for none.
template <class Monitor>
void DeleteLanguageMonitor(HANDLE monitor) {
  auto* m = static_cast<Monitor*>(monitor);
  if (!m) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  DeleteCriticalSection(&m->lock);
  delete m;
}

}  // namespace ze
