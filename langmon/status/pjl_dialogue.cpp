// The PJL dialogue with a local printer: its device ID, the requests the
// monitor writes and how replies become the port's status. Callers hold the
// monitor lock: the shared receive buffer and the port monitor are used here.

#include <algorithm>
#include <cstring>

#include "langmon/status/pjl.h"
#include "langmon/status/status_block.h"
#include "langmon/status/status_codes.h"
#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"
#include "platform/spooler/jobs.h"

namespace {

constexpr DWORD kDeviceIdSize = 1024;
constexpr DWORD kRequestBuffer = 256;
constexpr DWORD kReplyWaitMs = 10000;
constexpr DWORD kMemoryWaitMs = 19999;
constexpr DWORD kNoValue = 0xFFFFFFFFu;

DWORD QueryMemory(StatusLmPort* port, bool available) {
  const char* line = available ? kInfoMemoryLine : kInfoConfigLine;
  {
    // The two writes of the request stay together: no job data between them.
    EnterCriticalSection(&port->writeLock);
    bool uel = WritePortAll(port, reinterpret_cast<const BYTE*>(kUel), kUelLength);
    if (uel) Set(port, kPjlWritten);
    bool sent = uel && WritePortAll(port, reinterpret_cast<const BYTE*>(line), static_cast<DWORD>(std::strlen(line)));
    LeaveCriticalSection(&port->writeLock);
    if (!sent) return kNoValue;
  }
  DWORD start = GetTickCount();
  BYTE* buffer = port->monitor->receive;
  while (GetTickCount() - start <= kMemoryWaitMs) {
    Sleep(100);
    DWORD count = 0;
    if (!ReadPortWithTimeout(port, buffer, kReceiveBufferSize, count, kReplyWaitMs)) return kNoValue;
    if (count == 0) continue;
    ProcessPjlReply(port, buffer, count);
    DWORD value = 0;
    switch (ParseMemoryReply(buffer, count, available, value)) {
      case MemoryReply::kNoEcho: continue;
      case MemoryReply::kValue: return value;
      case MemoryReply::kInvalid: return kNoValue;
    }
  }
  return kNoValue;
}

}  // namespace

DWORD ReadLocalCapability(StatusLmPort* port) {
  port->languages = 0;
  if (!Has(port, kPortOpen)) return 0;
  if (!port->lower.pfnGetPrinterDataFromPort) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BYTE id[kDeviceIdSize];
  DWORD got = 0;
  if (!port->lower.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                             reinterpret_cast<LPWSTR>(id), kDeviceIdSize, &got) ||
      got == 0)
    return 0;
  got = std::min(got, kDeviceIdSize);
  {
    BlockAccess b(port);
    if (b) {
      std::memset(b->DeviceIdText, 0, sizeof b->DeviceIdText);
      std::memcpy(b->DeviceIdText, id, got);
    }
  }
  return ParseDeviceIdPjl(std::string_view(reinterpret_cast<const char*>(id), got), port->languages);
}

BOOL SendStatusRequest(StatusLmPort* port, DWORD& written) {
  BYTE request[kRequestBuffer] = {};
  DWORD length = BuildStatusRequest(port->requestKind, port->adjustDcs, port->docMode, request, sizeof request);
  if (length == 0 || written > length) return FALSE;
  DWORD now = 0;
  BOOL ok = WriteLowerPort(port, request + written, length - written, now);
  DWORD error = ok ? 0 : GetLastError();
  written += std::min(now, length - written);
  if (written == length) {
    Set(port, kPjlWritten);
    return TRUE;
  }
  // A later call goes on where this one stopped.
  SetLastError(error);
  return FALSE;
}

BOOL SendStatusInquiry(StatusLmPort* port) {
  BYTE inquiry[kRequestBuffer];
  DWORD length = BuildStatusInquiry(port->requestKind, port->docMode, inquiry, sizeof inquiry);
  if (length == 0 || !WritePortAll(port, inquiry, length)) return FALSE;
  Set(port, kPjlWritten);
  return TRUE;
}

BOOL QueryAdjustDcs(StatusLmPort* port, BYTE* out, DWORD size, DWORD* length) {
  if (port->docMode == kDocModeChannel) return FALSE;
  DWORD written = 0;
  WriteLowerPort(port, reinterpret_cast<const BYTE*>(kAdjustDcsInquiry), kAdjustDcsInquiryLength, written);
  if (written != kAdjustDcsInquiryLength) {
    SetLastError(0);
    return FALSE;
  }
  Set(port, kPjlWritten);
  DWORD start = GetTickCount();
  BYTE* buffer = port->monitor->receive;
  while (GetTickCount() - start < kReplyWaitMs) {
    Sleep(100);
    DWORD count = 0;
    if (!ReadPortWithTimeout(port, buffer, kReceiveBufferSize, count, kReplyWaitMs)) return FALSE;
    if (count == 0) continue;
    ProcessPjlReply(port, buffer, count);
    if (ParseAdjustDcsReply(port, buffer, count, out, size, length)) return TRUE;
  }
  return FALSE;
}

DWORD QueryInstalledMemory(StatusLmPort* port) { return QueryMemory(port, false); }
DWORD QueryAvailableMemory(StatusLmPort* port) { return QueryMemory(port, true); }

BOOL ParseAdjustDcsReply(StatusLmPort* port, const BYTE* data, DWORD length, BYTE* out, DWORD size, DWORD* out_length) {
  std::string_view value;
  if (!FindAdjustDcsValue(data, length, value)) return FALSE;
  if (out && size < value.size()) return FALSE;
  if (out) std::memcpy(out, value.data(), value.size());
  if (out_length) *out_length = static_cast<DWORD>(value.size());
  StoreAdjustDcsValue(port, value);
  return TRUE;
}

BOOL ApplyPjlStatusReply(StatusLmPort* port, const BYTE* data, DWORD length, DWORD& main, DWORD& secondary,
                         DWORD& online) {
  std::vector<PjlStatusRecord> records;
  PjlStatusSummary s;
  if (!ParsePjlStatusReply(data, length, records) || !SummarizePjlStatus(records, s)) return FALSE;
  if (s.changedWithin) {
    port->snapMain = s.main;
    port->snapSub = s.lastSecondary;
    port->snapOnline = s.online;
  }
  // A reply without details clears the list: the details it no longer
  // carries are gone.
  WriteDetailCodes(port, s.main, s.secondary, s.hasDetails ? s.details : std::vector<DWORD>());
  main = s.main;
  secondary = s.secondary;
  online = s.online;
  WriteBlockStatus(port, main, secondary, online);
  return TRUE;
}

BOOL ProcessPjlReply(StatusLmPort* port, const BYTE* data, DWORD length) {
  DWORD main = 0, secondary = 0, online = port->snapOnline;
  BOOL ok = ApplyPjlStatusReply(port, data, length, main, secondary, online);
  if (ok && (main != port->snapMain || secondary != port->snapSub)) {
    port->snapMain = main;
    port->snapSub = secondary;
    port->snapOnline = online;
    if (port->docMode == kDocModeSpooler) ApplyPrinterStatus(port, MapStatusCodeRange(main, secondary, online), online);
  }
  return ok;
}

DWORD SpoolerStatusFor(StatusLmPort* port, DWORD code, DWORD online) {
  if (!Has(port, kDialogue)) return PRINTER_STATUS_NOT_AVAILABLE;
  StatusClassEntry e;
  LookupStatusCode(code, online, e);
  return e.bits;
}

void ApplyPrinterStatus(StatusLmPort* port, DWORD code, DWORD online) {
  DWORD status = SpoolerStatusFor(port, code, online);
  if (port->docMode == kDocModeSpooler) {
    if (!port->printer) OpenPrinterForStatus(port);
    if (port->printer && port->printerAccess == 2 &&
        SetPrinterW(port->printer, 0, reinterpret_cast<LPBYTE>(static_cast<ULONG_PTR>(status)), PRINTER_CONTROL_SET_STATUS))
      Set(port, kSpoolerStatusSet);
  }
  port->lastSpoolerStatus = status;
}
