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

void SetJobContext(StatusLmPort* port, DWORD jobId, DWORD level, LPBYTE doc_info) {
  port->jobId = jobId;
  port->level = level;
  auto* info2 = reinterpret_cast<DOC_INFO_2W*>(doc_info);
  port->docMode = level == 2 && info2->JobId == 0 ? info2->dwMode : kDocModeSpooler;
}

void ReadStatusIntervals(StatusLmPort* port, LPBYTE doc_info) {
  port->requestBytesWritten = 0;
  port->requestSent = 0;
  port->firstWriteFailed = 0;
  {
    BlockAccess b(port);
    if (b) {
      std::memset(b->DocumentName, 0, sizeof b->DocumentName);
      // Both document records begin with the name.
      LPWSTR name = reinterpret_cast<DOC_INFO_1W*>(doc_info)->pDocName;
      std::string ansi = name ? ze::Utf16ToUtf8(name) : std::string();
      std::memcpy(b->DocumentName, ansi.data(), std::min(ansi.size(), kDocumentNameBytes - 1));
      if (b->StatusSnapshotValid.get() != 0) {
        port->snapMain = b->StatusCode.get();
        port->snapSub = b->StatusSubCode.get();
        port->snapOnline = b->Online.get() ? 1 : 0;
      } else {
        port->snapMain = port->snapSub = port->snapOnline = 0;
      }
    } else {
      port->snapMain = port->snapSub = port->snapOnline = 0;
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
  port->snapMain = main;
  port->snapSub = 0;
  port->snapOnline = 0;
  WriteBlockStatus(port, main, 0, 0);
}

BOOL SendStatusRequestOnce(StatusLmPort* port) {
  if (!Has(port, kDialogue)) DetectPrinterLanguages(port);
  if (!Has(port, kDialogue)) {
    SetSnapshot(port, kStatusNoAnswer);
    if (port->docMode == kDocModeSpooler) ApplyPrinterStatus(port, kStatusNoAnswer, 0);
    // A network printer that gives no status over SNMP (no live network,
    // agent silent) still takes the job: nothing is sent to it but the job.
    if (port->network) return TRUE;
    return Fail(ERROR_IO_DEVICE);
  }
  if (!(port->languages & kLangPjl)) return TRUE;
  MonitorLock lock(port->monitor);
  if (port->network) return TRUE;
  if (SendStatusRequest(port, port->requestBytesWritten)) {
    if (port->snapMain != 0 && port->docMode == kDocModeSpooler)
      ApplyPrinterStatus(port, MapStatusCodeRange(port->snapMain, port->snapSub, port->snapOnline), port->snapOnline);
    Set(port, kRequestSent);
    port->requestSent = 1;
    return TRUE;
  }
  DWORD error = GetLastError();
  if (port->snapMain == 0) SetSnapshot(port, kStatusRequestFailed);
  if (port->docMode == kDocModeSpooler)
    ApplyPrinterStatus(port, MapStatusCodeRange(port->snapMain, port->snapSub, port->snapOnline), port->snapOnline);
  return Fail(error);
}

}  // namespace

void DetectPrinterLanguages(StatusLmPort* port) {
  if (port->noDialogue) {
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
  GetJobW(port->printer, port->jobId, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return FALSE;
  std::vector<BYTE> buffer(needed);
  if (!GetJobW(port->printer, port->jobId, 1, buffer.data(), needed, &needed)) return FALSE;
  return (reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status & JOB_STATUS_DELETING) != 0;
}

void ClearJobNoticeWords(StatusLmPort* port) {
  BlockAccess b(port);
  if (!b) return;
  b->JobNoticeWord1.set(0);
  b->JobNoticeWord2.set(0);
  b->JobNoticeWord3.set(0);
}

BOOL WINAPI StatusLmStartDocPort(HANDLE handle, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE doc_info) {
  StatusLmPort* port = PortOf(handle);
  if (!port || !doc_info || !printerName || !*printerName || (level != 1 && level != 2))
    return Fail(ERROR_INVALID_PARAMETER);
  std::string ansi = ze::Utf16ToUtf8(printerName);
  if (ansi.size() >= 260) return Fail(ERROR_INVALID_PARAMETER);
  StatusLmMonitor* m = port->monitor;
  {
    MonitorLock lock(m);
    if (ansi != port->printerName) {
      port->printerName = ansi;
      port->widePrinter = printerName;
    }
    ClosePrinterForStatus(port);
    OpenPrinterForStatus(port);
  }
  if (ResolvePortAddress(port)) {
    port->network = 1;
    port->kind = port->subKind = kKindNetwork;
    port->noDialogue = 0;
  }
  if (port->kind != kKindNetwork && !IsLocalKind(port->kind)) port->noDialogue = 1;
  if (Has(port, kJobRunning)) return Fail(ERROR_BUSY);
  {
    MonitorLock lock(m);
    std::u16string driver;
    if (port->printer && GetPrinterDriverName(port, driver)) {
      if (!ReadCapabilityFile(port, driver)) port->noDialogue = 1;
      port->requestKind = port->statusRequest == 1 || port->statusRequest == 2 ? port->statusRequest : 0;
    } else {
      port->noDialogue = 1;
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
  if (!port->lower.pfnStartDocPort(port->lowerPort, printerName, jobId, level, doc_info)) {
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
  SetJobContext(port, jobId, level, doc_info);
  ClearJobNoticeWords(port);
  {
    MonitorLock lock(m);
    port->lastSpoolerStatus = 0;
    // The XPS drivers ask for the density value whenever the model has one.
    bool ask = m->xpsFlavour ? port->adjustDcs != 0 : port->adjustDcs == 2;
    if ((port->languages & kLangPjl) && ask && port->kind == kKindUsb) {
      BYTE value[256];
      QueryAdjustDcs(port, value, sizeof value, nullptr);
    }
  }
  if (port->requestKind == 0 || port->noDialogue) return TRUE;
  if (Has(port, kThreadKeepRunning)) {
    SetEvent(port->wakeEvent);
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
    if ((port->languages & kLangPjl) && port->adjustDcs && port->kind == kKindUsb && size == kDensityJobLength &&
        std::memcmp(buffer, kDensityJob, kDensityJobLength) == 0) {
      // The driver's density inquiry is answered here, never printed.
      MonitorLock lock(m);
      BYTE value[256];
      QueryAdjustDcs(port, value, sizeof value, nullptr);
      Set(port, kDensityInquiryJob);
      *written = kDensityJobLength;
      return TRUE;
    }
    if (!port->noDialogue) {
      if (!port->requestSent && !SendStatusRequestOnce(port)) {
        DWORD error = GetLastError();
        port->firstWriteFailed = 1;
        return Fail(error);
      }
      if (port->firstWriteFailed) {
        // The spooler writes the same data again.
        port->firstWriteFailed = 0;
        return TRUE;
      }
      if (port->requestKind != 0 && !RunWarningCheck(port)) return Fail(ERROR_IO_DEVICE);
    }
    {
      MonitorLock lock(m);
      Clear(port, kFirstWritePending);
    }
    if (port->requestKind != 0 && !port->noDialogue) SetEvent(port->wakeEvent);
  }

  if (!Has(port, kWriteFailing)) port->writeSeriesStart = GetTickCount();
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
    if (GetTickCount() - port->writeSeriesStart >= port->busyTimeout) return Fail(error);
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
  if (port->wakeEvent && !Has(port, kThreadRunning)) {
    CloseHandle(port->wakeEvent);
    port->wakeEvent = nullptr;
  }
  bool data_written = !Has(port, kFirstWritePending);
  if (port->kind == kKindUsb && data_written && port->usbBufferClear == 1 && IsJobDeleting(port))
    ClearUsbBuffer(port);
  {
    MonitorLock lock(m);
    if (!data_written && port->portName.size() >= 3 && ze::EqualsNoCase(port->portName.substr(0, 3), "WSD")) {
      DWORD none = 0;
      BYTE empty = 0;
      WriteLowerPort(port, &empty, 0, none);
    }
    if (port->lower.pfnEndDocPort) port->lower.pfnEndDocPort(port->lowerPort);
    RestoreParallelMode(port);
    if (port->docMode == kDocModeSpooler) {
      if (!port->printer) OpenPrinterForStatus(port);
      if (port->printer) {
        if (Has(port, kSpoolerStatusSet) && port->printerAccess == 2)
          SetPrinterW(port->printer, 0, nullptr, PRINTER_CONTROL_SET_STATUS);
        Clear(port, kSpoolerStatusSet);
        SetJobW(port->printer, port->jobId, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER);
        ClosePrinterForStatus(port);
      }
    }
    if (data_written && !Has(port, kDensityInquiryJob)) port->lastJobEnd = GetTickCount();
  }
  if (port->network && port->snmpSession > 0) CloseSnmpClient(port);
  {
    MonitorLock lock(m);
    FreeCapabilityValues(port);
    ClearJobFlag(port);
    Clear(port, kJobRunning | kPjlWritten);
  }
  return TRUE;
}
