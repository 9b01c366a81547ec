// The road of one job: StartDocPort, WritePort for every block of data,
// EndDocPort.

#include <cstring>
#include <vector>

#include "langmon/status/pjl.h"
#include "langmon/status/status_block.h"
#include "langmon/status/status_codes.h"
#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"
#include "platform/spooler/jobs.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kBusyWaitMs = 120001;
constexpr char kDensityJob[] = "ZepXferAdjustDCS";
constexpr DWORD kDensityJobLength = 16;
static_assert(sizeof kDensityJob - 1 == kDensityJobLength);
constexpr size_t kDocumentNameBytes = 256;

bool IsLocalKind(DWORD kind) { return kind == kKindUsb || kind == kKindLpt; }

void SetJobContext(StatusLmPort* port, DWORD job_id, DWORD level, LPBYTE doc_info) {
  port->job_id = job_id;
  port->level = level;
  auto* info2 = reinterpret_cast<DOC_INFO_2W*>(doc_info);
  port->doc_mode = level == 2 && info2->JobId == 0 ? info2->dwMode : kDocModeSpooler;
}

void ReadStatusIntervals(StatusLmPort* port, LPBYTE doc_info) {
  port->request_bytes_written = 0;
  port->request_sent = 0;
  port->first_write_failed = 0;
  {
    BlockAccess b(port);
    if (b) {
      std::memset(b->DocumentName, 0, sizeof b->DocumentName);
      // Both document records begin with the name.
      LPWSTR name = reinterpret_cast<DOC_INFO_1W*>(doc_info)->pDocName;
      std::string ansi = name ? ze::Utf16ToUtf8(name) : std::string();
      std::memcpy(b->DocumentName, ansi.data(), std::min(ansi.size(), kDocumentNameBytes - 1));
      if (b->StatusSnapshotValid.get() != 0) {
        port->snap_main = b->StatusCode.get();
        port->snap_sub = b->StatusSubCode.get();
        port->snap_online = b->Online.get() ? 1 : 0;
      } else {
        port->snap_main = port->snap_sub = port->snap_online = 0;
      }
    } else {
      port->snap_main = port->snap_sub = port->snap_online = 0;
    }
  }
  ReadStatusIntervalValues(port);
}

// A block whose Busy word stays set holds the start 120 s at most.
bool WaitWhileStatusBusy(StatusLmPort* port) {
  if (!port->block) return false;
  {
    BlockAccess b(port);
    if (!b) return false;
    b->JobFlags.set(b->JobFlags.get() | 1);
    if (b->Busy.get() == 0) return false;
  }
  DWORD start = GetTickCount();
  while (GetTickCount() - start < kBusyWaitMs) {
    Sleep(100);
    BlockAccess b(port);
    if (!b || b->Busy.get() == 0) return false;
  }
  BlockAccess b(port);
  if (b) b->JobFlags.set(b->JobFlags.get() & ~1u);
  return true;
}

void ClearJobFlag(StatusLmPort* port) {
  BlockAccess b(port);
  if (b) b->JobFlags.set(b->JobFlags.get() & ~1u);
}

void SetSnapshot(StatusLmPort* port, DWORD main) {
  port->snap_main = main;
  port->snap_sub = 0;
  port->snap_online = 0;
  WriteBlockStatus(port, main, 0, 0);
}

BOOL SendStatusRequestOnce(StatusLmPort* port) {
  if (!Has(port, kDialogue)) DetectPrinterLanguages(port);
  if (!Has(port, kDialogue)) {
    SetSnapshot(port, kStatusNoAnswer);
    if (port->doc_mode == kDocModeSpooler) ApplyPrinterStatus(port, kStatusNoAnswer, 0);
    // A network printer that gives no status over SNMP (no live network,
    // agent silent) still takes the job: nothing is sent to it but the job.
    if (port->network) return TRUE;
    return Fail(ERROR_IO_DEVICE);
  }
  if (!(port->languages & kLangPjl)) return TRUE;
  MonitorLock lock(port->monitor);
  if (port->network) return TRUE;
  if (SendStatusRequest(port, port->request_bytes_written)) {
    if (port->snap_main != 0 && port->doc_mode == kDocModeSpooler)
      ApplyPrinterStatus(port, MapStatusCodeRange(port->snap_main, port->snap_sub, port->snap_online), port->snap_online);
    Set(port, kRequestSent);
    port->request_sent = 1;
    return TRUE;
  }
  DWORD error = GetLastError();
  if (port->snap_main == 0) SetSnapshot(port, kStatusRequestFailed);
  if (port->doc_mode == kDocModeSpooler)
    ApplyPrinterStatus(port, MapStatusCodeRange(port->snap_main, port->snap_sub, port->snap_online), port->snap_online);
  return Fail(error);
}

}  // namespace

void DetectPrinterLanguages(StatusLmPort* port) {
  if (port->no_dialogue) {
    Clear(port, kDialogue);
    return;
  }
  BOOL pjl = FALSE;
  if (!port->network) {
    MonitorLock lock(port->monitor);
    pjl = ReadLocalCapability(port) != 0;
  } else {
    pjl = ReadNetworkCapability(port);
  }
  if (pjl)
    Set(port, kDialogue);
  else
    Clear(port, kDialogue);
}

BOOL IsJobDeleting(StatusLmPort* port) {
  if (!port->printer && !OpenPrinterForStatus(port)) return FALSE;
  DWORD needed = 0;
  GetJobW(port->printer, port->job_id, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return FALSE;
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(port->printer, port->job_id, 1, buffer.data(), needed, &needed)) return FALSE;
  return (reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status & JOB_STATUS_DELETING) != 0;
}

void ClearJobNoticeWords(StatusLmPort* port) {
  BlockAccess b(port);
  if (!b) return;
  b->JobNoticeWord1.set(0);
  b->JobNoticeWord2.set(0);
  b->JobNoticeWord3.set(0);
}

BOOL WINAPI StatusLmStartDocPort(HANDLE handle, LPWSTR printer_name, DWORD job_id, DWORD level, LPBYTE doc_info) {
  StatusLmPort* port = PortOf(handle);
  if (!port || !doc_info || !printer_name || !*printer_name || (level != 1 && level != 2))
    return Fail(ERROR_INVALID_PARAMETER);
  std::string ansi = ze::Utf16ToUtf8(printer_name);
  if (ansi.size() >= 260) return Fail(ERROR_INVALID_PARAMETER);
  StatusLmMonitor* m = port->monitor;
  {
    MonitorLock lock(m);
    if (ansi != port->printer_name) {
      port->printer_name = ansi;
      port->wide_printer = printer_name;
    }
    ClosePrinterForStatus(port);
    OpenPrinterForStatus(port);
  }
  if (ResolvePortAddress(port)) {
    port->network = 1;
    port->kind = port->sub_kind = kKindNetwork;
    port->no_dialogue = 0;
  }
  if (port->kind != kKindNetwork && !IsLocalKind(port->kind)) port->no_dialogue = 1;
  if (Has(port, kJobRunning)) return Fail(ERROR_BUSY);
  {
    MonitorLock lock(m);
    std::u16string driver;
    if (port->printer && GetPrinterDriverName(port, driver)) {
      if (!ReadCapabilityFile(port, driver)) port->no_dialogue = 1;
      port->request_kind = port->status_request == 1 || port->status_request == 2 ? port->status_request : 0;
    } else {
      port->no_dialogue = 1;
    }
  }
  ReadStatusIntervals(port, doc_info);
  if (WaitWhileStatusBusy(port)) {
    FreeCapabilityValues(port);
    return Fail(ERROR_BUSY);
  }
  {
    MonitorLock lock(m);
    Set(port, kJobRunning);
    SwitchParallelModeForJob(port);
  }
  if (!port->lower.pfnStartDocPort(port->lower_port, printer_name, job_id, level, doc_info)) {
    DWORD error = GetLastError();
    Clear(port, kJobRunning);
    ClearJobFlag(port);
    FreeCapabilityValues(port);
    return Fail(error);
  }
  ReadBusyTimeOut(port);
  SetPortTimeouts(port);
  if (port->network) LoadSnmpClient(port);
  DetectPrinterLanguages(port);
  Set(port, kFirstWritePending);
  Clear(port, kWriteFailing | kPjlWritten | kRequestSent | kSpoolerStatusSet | kPollRequested | kStopState |
                  kJobCancelled | kThreadWaiting | kDensityInquiryJob | kDayMark);
  SetJobContext(port, job_id, level, doc_info);
  ClearJobNoticeWords(port);
  {
    MonitorLock lock(m);
    port->last_spooler_status = 0;
    // The XPS drivers ask for the density value whenever the model has one.
    bool ask = m->xps_flavour ? port->adjust_dcs != 0 : port->adjust_dcs == 2;
    if ((port->languages & kLangPjl) && ask && port->kind == kKindUsb) {
      BYTE value[256];
      QueryAdjustDcs(port, value, sizeof value, nullptr);
    }
  }
  if (port->request_kind == 0 || port->no_dialogue) return TRUE;
  if (Has(port, kThreadKeepRunning)) {
    SetEvent(port->wake_event);
  } else if (StartStatusThread(port)) {
    while (!Has(port, kThreadRunning)) Sleep(100);
  }
  return TRUE;
}

BOOL WINAPI StatusLmWritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written) {
  StatusLmPort* port = PortOf(handle);
  if (!port || !buffer || !written || size == 0) return Fail(ERROR_INVALID_PARAMETER);
  *written = 0;
  if (!Has(port, kPortOpen)) return Fail(ERROR_INVALID_PARAMETER);
  StatusLmMonitor* m = port->monitor;
  // A job the user cancelled at the warning sends nothing more, however
  // often the spooler offers its data again.
  if (Has(port, kJobCancelled)) return Fail(ERROR_IO_DEVICE);

  if (Has(port, kFirstWritePending)) {
    EnsureStatusMonitorProgram(port);
    {
      MonitorLock lock(m);
      BlockAccess b(port);
      if (b) b->FirstWriteSeen.set(1);
    }
    if ((port->languages & kLangPjl) && port->adjust_dcs && port->kind == kKindUsb && size == kDensityJobLength &&
        std::memcmp(buffer, kDensityJob, kDensityJobLength) == 0) {
      // The driver's density inquiry is answered here, never printed.
      MonitorLock lock(m);
      BYTE value[256];
      QueryAdjustDcs(port, value, sizeof value, nullptr);
      Set(port, kDensityInquiryJob);
      *written = kDensityJobLength;
      return TRUE;
    }
    if (!port->no_dialogue) {
      if (!port->request_sent && !SendStatusRequestOnce(port)) {
        DWORD error = GetLastError();
        port->first_write_failed = 1;
        return Fail(error);
      }
      if (port->first_write_failed) {
        // The spooler writes the same data again.
        port->first_write_failed = 0;
        return TRUE;
      }
      if (port->request_kind != 0 && !RunWarningCheck(port)) return Fail(ERROR_IO_DEVICE);
    }
    {
      MonitorLock lock(m);
      Clear(port, kFirstWritePending);
    }
    if (port->request_kind != 0 && !port->no_dialogue) SetEvent(port->wake_event);
  }

  if (!Has(port, kWriteFailing)) port->write_series_start = GetTickCount();
  // The write side alone: a status poll waiting for the printer's answer
  // under the monitor lock holds up none of the job's data.
  BOOL ok = WriteLowerPort(port, buffer, size, *written);
  if (ok) {
    // The lock only when a failing series ends: a poll holds it while it
    // waits for the printer.
    if (Has(port, kWriteFailing)) {
      MonitorLock lock(m);
      Clear(port, kWriteFailing);
    }
  } else {
    DWORD error = GetLastError();
    Set(port, kWriteFailing);
    if (GetTickCount() - port->write_series_start >= port->busy_timeout) return Fail(error);
    // Within the window a failure stays hidden while the printer shows no
    // stop state: the spooler writes the rest again.
    if (!WaitForStatusRecheck(port)) {
      Clear(port, kWriteFailing);
      return Fail(error);
    }
    ok = TRUE;
  }
  Sleep(0);
  return ok;
}

BOOL WINAPI StatusLmEndDocPort(HANDLE handle) {
  StatusLmPort* port = PortOf(handle);
  if (!port) return Fail(ERROR_INVALID_PARAMETER);
  StatusLmMonitor* m = port->monitor;
  StopStatusThread(port, 100);
  if (port->wake_event && !Has(port, kThreadRunning)) {
    CloseHandle(port->wake_event);
    port->wake_event = nullptr;
  }
  bool data_written = !Has(port, kFirstWritePending);
  if (port->kind == kKindUsb && data_written && port->usb_buffer_clear == 1 && IsJobDeleting(port))
    ClearUsbBuffer(port);
  {
    MonitorLock lock(m);
    if (!data_written && port->port_name.size() >= 3 && ze::EqualsNoCase(port->port_name.substr(0, 3), "WSD")) {
      DWORD none = 0;
      BYTE empty = 0;
      WriteLowerPort(port, &empty, 0, none);
    }
    if (port->lower.pfnEndDocPort) port->lower.pfnEndDocPort(port->lower_port);
    RestoreParallelMode(port);
    if (port->doc_mode == kDocModeSpooler) {
      if (!port->printer) OpenPrinterForStatus(port);
      if (port->printer) {
        if (Has(port, kSpoolerStatusSet) && port->printer_access == 2)
          SetPrinterW(port->printer, 0, nullptr, PRINTER_CONTROL_SET_STATUS);
        Clear(port, kSpoolerStatusSet);
        SetJobW(port->printer, port->job_id, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
        ClosePrinterForStatus(port);
      }
    }
    if (data_written && !Has(port, kDensityInquiryJob)) port->last_job_end = GetTickCount();
  }
  if (port->network && port->snmp_session > 0) CloseSnmpClient(port);
  {
    MonitorLock lock(m);
    FreeCapabilityValues(port);
    ClearJobFlag(port);
    Clear(port, kJobRunning | kPjlWritten);
  }
  return TRUE;
}
