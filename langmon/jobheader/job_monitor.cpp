// The monitor object and the port entry points: open, close, read, the
// device-control pass-through and shutdown.

#include <cstring>
#include <new>

#include "langmon/jobheader/job_monitor.h"
#include "platform/base/last_error.h"
#include "platform/spooler/language_monitor.h"
#include "platform/strings/wide.h"

namespace {

JobLmMonitor* MonitorOf(HANDLE h) { return static_cast<JobLmMonitor*>(h); }

bool IsNt5OrLater(const OSVERSIONINFOA& v) { return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion >= 5; }

void Unlink(JobLmMonitor* m, JobLmPort* port) {
  for (JobLmPort** at = &m->ports; *at; at = &(*at)->next) {
    if (*at == port) {
      *at = port->next;
      return;
    }
  }
}

}  // namespace

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool IsLptPort(const std::u16string& name) {
  return name.size() >= 3 && ze::EqualsNoCase(std::u16string_view(name).substr(0, 3), u"LPT");
}

constexpr ze::LanguageMonitorEntries kEntries = {
    JobLmOpenPortEx, JobLmStartDocPort, JobLmWritePort, JobLmReadPort, JobLmEndDocPort, JobLmClosePort,
    JobLmGetPrinterDataFromPort, JobLmShutdown};

LPMONITOR2 CreateJobMonitor(PMONITORINIT init, PHANDLE monitor) {
  auto* m = ze::NewLanguageMonitor<JobLmMonitor>(init, kEntries);
  if (!m) return nullptr;
  if (monitor) *monitor = m;
  return &m->table;
}

BOOL WINAPI JobLmOpenPortEx(HANDLE monitor, HANDLE port_monitor, LPWSTR portName, LPWSTR, PHANDLE handle,
                            MONITOR2* lower) {
  JobLmMonitor* m = MonitorOf(monitor);
  if (!m || !portName || !handle || !lower) return Fail(ERROR_INVALID_PARAMETER);
  if (!lower->pfnOpenPort || !lower->pfnStartDocPort || !lower->pfnWritePort || !lower->pfnReadPort ||
      !lower->pfnClosePort)
    return Fail(ERROR_INVALID_PRINT_MONITOR);
  JobLmPort* port = nullptr;
  {
    EnterCriticalSection(&m->lock);
    for (JobLmPort* p = m->ports; p; p = p->next) {
      if (ze::EqualsNoCase(p->name, std::u16string_view(portName))) {
        LeaveCriticalSection(&m->lock);
        return Fail(ERROR_BUSY);
      }
    }
    port = new (std::nothrow) JobLmPort();
    if (!port) {
      LeaveCriticalSection(&m->lock);
      return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    port->monitor = m;
    port->name = portName;
    port->ansiName = ze::Utf16ToCodePage(CP_ACP, port->name);
    port->next = m->ports;
    m->ports = port;
    LeaveCriticalSection(&m->lock);
  }
  port->version.dwOSVersionInfoSize = sizeof port->version;
  GetVersionExA(&port->version);
  std::memcpy(&port->lower, lower, sizeof(MONITOR2));

  if (!port->lower.pfnOpenPort(port_monitor, portName, &port->lowerPort)) {
    // A port that did not open leaves the list, or its name would stay busy.
    DWORD error = GetLastError();
    EnterCriticalSection(&m->lock);
    Unlink(m, port);
    LeaveCriticalSection(&m->lock);
    delete port;
    return Fail(error);
  }
  if (IsLptPort(port->name)) {
    BYTE modes[4] = {};
    DWORD returned = 0;
    if (IsNt5OrLater(port->version) && port->lower.pfnGetPrinterDataFromPort &&
        port->lower.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_PAR_GET_DEFAULT_MODES, nullptr, nullptr, 0,
                                              reinterpret_cast<LPWSTR>(modes), sizeof modes, &returned) &&
        returned >= 4) {
      port->defaultRead = static_cast<WORD>(modes[0] | (modes[1] << 8));
      port->defaultWrite = static_cast<WORD>(modes[2] | (modes[3] << 8));
    }
    port->currentRead = port->defaultRead;
    port->currentWrite = port->defaultWrite;
  }
  *handle = port;
  return TRUE;
}

BOOL WINAPI JobLmReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read) {
  JobLmPort* port = PortOf(handle);
  if (!port || !buffer || !read) return Fail(ERROR_INVALID_PARAMETER);
  if (!port->lowerPort) return Fail(ERROR_INVALID_HANDLE);
  return port->lower.pfnReadPort(port->lowerPort, buffer, size, read);
}

BOOL WINAPI JobLmGetPrinterDataFromPort(HANDLE handle, DWORD control, LPWSTR valueName, LPWSTR in, DWORD in_size,
                                        LPWSTR out, DWORD out_size, LPDWORD returned) {
  JobLmPort* port = PortOf(handle);
  if (!port || control == 0 || !port->lower.pfnGetPrinterDataFromPort) return Fail(ERROR_INVALID_PARAMETER);
  return port->lower.pfnGetPrinterDataFromPort(port->lowerPort, control, valueName, in, in_size, out, out_size,
                                               returned);
}

BOOL WINAPI JobLmClosePort(HANDLE handle) {
  JobLmPort* port = PortOf(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  port->jobRunning = false;
  BOOL result = TRUE;
  if (!port->lowerPort)
    result = Fail(ERROR_INVALID_HANDLE);
  else
    port->lower.pfnClosePort(port->lowerPort);
  JobLmMonitor* m = port->monitor;
  EnterCriticalSection(&m->lock);
  Unlink(m, port);
  LeaveCriticalSection(&m->lock);
  while (JobLmJob* job = port->jobs) {
    port->jobs = job->next;
    FreeJob(job);
  }
  if (port->jobInfoModule) FreeLibrary(port->jobInfoModule);
  if (port->accountModule) FreeLibrary(port->accountModule);
  port->signature = 0;
  delete port;
  return result;
}

VOID WINAPI JobLmShutdown(HANDLE monitor) { ze::DeleteLanguageMonitor<JobLmMonitor>(monitor); }
