// The monitor object and the entry points that open, serve and close a port.

#include "langmon/status/status_monitor.h"

#include <cstring>
#include <new>

#include "langmon/status/pjl.h"
#include "langmon/status/status_block.h"
#include "platform/base/last_error.h"
#include "platform/spooler/language_monitor.h"
#include "platform/strings/wide.h"

namespace {

constexpr size_t kNameBytes = 260;  // ANSI names, terminator included
constexpr DWORD kUsbSoftResetRequest = 7;
constexpr DWORD kNoValue = 0xFFFFFFFFu;

StatusLmMonitor* MonitorOf(HANDLE h) { return static_cast<StatusLmMonitor*>(h); }

void DeletePortContext(StatusLmPort* port) {
  StatusLmMonitor* m = port->monitor;
  for (StatusLmPort** link = &m->ports; *link; link = &(*link)->next) {
    if (*link == port) {
      *link = port->next;
      break;
    }
  }
  StopRegistryWriteThread(port);
  ReleaseNetworkState(port);
  ForgetStartedPrograms(port);
  ClosePrinterForStatus(port);
  if (port->wakeEvent) CloseHandle(port->wakeEvent);
  port->signature = 0;
  delete port;
}

}  // namespace

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

constexpr ze::LanguageMonitorEntries kEntries = {
    StatusLmOpenPortEx, StatusLmStartDocPort, StatusLmWritePort, StatusLmReadPort, StatusLmEndDocPort, StatusLmClosePort,
    StatusLmGetPrinterDataFromPort, StatusLmShutdown};

LPMONITOR2 CreateStatusMonitor(PMONITORINIT init, PHANDLE monitor, bool xpsFlavour) {
  auto* m = ze::NewLanguageMonitor<StatusLmMonitor>(init, kEntries);
  if (!m) return nullptr;
  m->xpsFlavour = xpsFlavour;
  if (monitor) *monitor = m;
  return &m->table;
}

BOOL WINAPI StatusLmOpenPortEx(HANDLE monitor, HANDLE port_monitor, LPWSTR portName, LPWSTR printerName,
                               PHANDLE handle, MONITOR2* lower) {
  StatusLmMonitor* m = MonitorOf(monitor);
  std::string port_ansi, printer_ansi;
  if (!m || !portName || !*portName || !handle || !lower) return Fail(ERROR_INVALID_PARAMETER);
  // Names that do not fit the name buffers are refused, never cut: a cut
  // name could be another port's.
  port_ansi = ze::Utf16ToCodePage(CP_ACP, portName);
  printer_ansi = ze::Utf16ToCodePage(CP_ACP, printerName);
  if (port_ansi.size() >= kNameBytes || printer_ansi.size() >= kNameBytes) return Fail(ERROR_INVALID_PARAMETER);
  MonitorLock lock(m);
  if (!lower->pfnOpenPort || !lower->pfnStartDocPort || !lower->pfnWritePort || !lower->pfnReadPort ||
      !lower->pfnClosePort)
    return Fail(ERROR_INVALID_PRINT_MONITOR);
  for (StatusLmPort* p = m->ports; p; p = p->next)
    if (ze::EqualsNoCase(p->portName, port_ansi)) return Fail(ERROR_BUSY);

  auto* port = new (std::nothrow) StatusLmPort();
  if (!port) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  port->monitor = m;
  port->portName = port_ansi;
  port->printerName = printer_ansi;
  port->widePort = portName;
  port->widePrinter = printerName ? printerName : u"";
  port->version.dwOSVersionInfoSize = sizeof port->version;
  GetVersionExA(&port->version);
  port->readChunk = IsOsAtLeast(port, VER_PLATFORM_WIN32_NT, 5, 1, 0) ? kReceiveBufferSize : 4096;
  if (StatusBlockName(port, port_ansi).empty() || PortMutexName(port_ansi).empty()) {
    delete port;
    return Fail(ERROR_INVALID_PARAMETER);
  }
  port->continuousJobInterval = ReadContinuousJobInterval(port);
  port->warningDispConfirmTime = ReadWarningDispConfirmTime(port);
  port->warningAnswerTime = ReadWarningAnswerTime(port);
  StatusLmPort** tail = &m->ports;
  while (*tail) tail = &(*tail)->next;
  *tail = port;

  if (!lower->pfnOpenPort(port_monitor, portName, &port->lowerPort)) {
    DWORD error = GetLastError();
    DeletePortContext(port);
    return Fail(error);
  }
  Set(port, kPortOpen);
  *handle = port;
  port->lower = *lower;

  if (ResolvePortAddress(port)) {
    port->network = 1;
    port->kind = port->subKind = kKindNetwork;
  } else {
    port->network = 0;
    ClassifyPort(port_ansi, port->kind, port->subKind);
    if (port->kind == kKindNetwork && port->subKind == kSubKindDottedIp) port->noDialogue = 1;
  }

  port->mutex = OpenPortMutex(port);
  InitParallelModes(port);
  if (port->mutex && OpenSharedStatusBlock(port)) {
    LeaveCriticalSection(&m->lock);
    StartRegistryWriteThread(port);
    EnsureProgramStartThread(port);
    EnterCriticalSection(&m->lock);
    BlockAccess b(port);
    if (b) b->PortOpenFlags.set(b->PortOpenFlags.get() | 1);
  }
  return TRUE;
}

BOOL WINAPI StatusLmClosePort(HANDLE handle) {
  StatusLmPort* port = PortOf(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  StatusLmMonitor* m = port->monitor;
  StopStatusThread(port, 500);
  StopProgramStartThread(port);
  port->lower.pfnClosePort(port->lowerPort);
  MonitorLock lock(m);
  Clear(port, kPortOpen);
  {
    BlockAccess b(port);
    if (b) {
      b->PortOpenFlags.set(b->PortOpenFlags.get() & ~1u);
      b->WarningSeen.set(0);
      b->WarningRequest.set(0);
    }
  }
  CloseSharedStatusBlock(port);
  if (port->mutex) CloseHandle(port->mutex);
  port->mutex = nullptr;
  DeletePortContext(port);
  return TRUE;
}

BOOL WINAPI StatusLmReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read) {
  StatusLmPort* port = PortOf(handle);
  if (!port || !buffer || !read || size == 0) return Fail(ERROR_INVALID_PARAMETER);
  *read = 0;
  if (!Has(port, kPortOpen)) return FALSE;
  MonitorLock lock(port->monitor);
  return port->lower.pfnReadPort(port->lowerPort, buffer, size, read);
}

BOOL WINAPI StatusLmGetPrinterDataFromPort(HANDLE handle, DWORD control, LPWSTR valueName, LPWSTR in, DWORD in_size,
                                           LPWSTR out, DWORD out_size, LPDWORD returned) {
  StatusLmPort* port = PortOf(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  if (control != 0) {
    MonitorLock lock(port->monitor);
    if (!port->lower.pfnGetPrinterDataFromPort) return Fail(ERROR_INVALID_PARAMETER);
    if (port->kind == kKindUsb && control == kUsbSoftResetRequest)
      return port->lower.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_USBPRINT_SOFT_RESET, nullptr, nullptr, 0,
                                                   nullptr, 0, returned);
    return port->lower.pfnGetPrinterDataFromPort(port->lowerPort, control, valueName, in, in_size, out, out_size,
                                                 returned);
  }
  std::string name = valueName ? ze::Utf16ToUtf8(valueName) : std::string();
  if (name.size() > 256) return Fail(ERROR_INVALID_PARAMETER);
  bool dcs = ze::EqualsNoCase(name, "ZepXferAdjustDCS");
  bool installed = ze::EqualsNoCase(name, "Installed Memory");
  bool available = ze::EqualsNoCase(name, "Available Memory");
  if (!dcs && !installed && !available) return Fail(ERROR_INVALID_PARAMETER);
  MonitorLock lock(port->monitor);
  if (Has(port, kDialogue)) {
    if (dcs) {
      if ((port->languages & kLangPjl) && port->adjustDcs)
        return QueryAdjustDcs(port, reinterpret_cast<BYTE*>(out), out_size, returned);
    } else {
      DWORD value = kNoValue;
      if ((port->languages & kLangPjl) && !port->network)
        value = installed ? QueryInstalledMemory(port) : QueryAvailableMemory(port);
      if (out && out_size >= 4 && value != kNoValue) {
        BYTE le[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                      static_cast<BYTE>(value >> 24)};
        std::memcpy(out, le, 4);
        if (returned) *returned = 4;
        WritePrinterDriverData(port, valueName, le, 4);
        return TRUE;
      }
    }
  }
  return Fail(ERROR_INVALID_PARAMETER);
}

VOID WINAPI StatusLmShutdown(HANDLE monitor) { ze::DeleteLanguageMonitor<StatusLmMonitor>(monitor); }
