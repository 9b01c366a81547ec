// The status thread of a port and the port reads and writes the whole
// monitor uses. The thread holds the monitor lock for a whole poll cycle;
// every wait inside a cycle is bounded (port time-outs, the 10 s reply
// completion, the 3 s retries, the block mutex), so a cycle always ends.
// Its reads hold the monitor lock but not the port's write side: the job's
// data goes on while a poll waits for the printer's answer.

#include <algorithm>
#include <memory>

#include "langmon/status/pjl.h"
#include "langmon/status/status_block.h"
#include "langmon/status/status_codes.h"
#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"

namespace {

constexpr DWORD kNoCode = 0xFFFFFFFFu;  // no status this cycle
constexpr DWORD kCycleInterval = 0x1;
constexpr DWORD kCyclePoll = 0x8;
constexpr DWORD kCycleIdentify = 0x10;
constexpr DWORD kCycleFixed = 0x2;
constexpr DWORD kRetryMs = 3000;
constexpr DWORD kCompleteReplyMs = 10000;
constexpr DWORD kRecheckMs = 5000;
// A printer that keeps giving its device ID but no status would otherwise
// be identified again without end, under the monitor lock.
constexpr int kMaxIdentifications = 3;

struct Cycle {
  DWORD flags = 0;
  bool fast = false;
  DWORD main = kNoCode, secondary = 0, online = 0;
};

// The job's end (or the port's close) has told the status thread to stop:
// a poll in progress need not wait for the printer any longer.
bool StopRequested(const StatusLmPort* port) { return Has(port, kThreadRunning) && !Has(port, kThreadKeepRunning); }

BOOL RedetectLocalCapability(StatusLmPort* port) {
  if (port->kind == kKindLpt) {
    RestoreParallelMode(port);
    Sleep(100);
    SwitchParallelModeForJob(port);
  }
  return ReadLocalCapability(port) != 0;
}

void PollLocalStatus(StatusLmPort* port, Cycle& c) {
  DWORD read_result = ERROR_DEVICE_NOT_CONNECTED;
  c.main = kNoCode;
  c.secondary = 0;
  if (!Has(port, kDialogue) && RedetectLocalCapability(port)) {
    Set(port, kDialogue);
    c.main = kStatusReady;
    c.secondary = 0;
    c.online = 1;
    // The block shows the printer back, not the "no answer" that went before.
    WriteBlockStatus(port, kStatusReady, 0, 1);
  }
  if (port->languages & kLangPjl) {
    DWORD count = 0;
    BYTE* buffer = port->monitor->receive;
    read_result = ReadPortReply(port, buffer, kReceiveBufferSize, count);
    if (count) {
      if (port->adjustDcs && port->kind == kKindUsb) ParseAdjustDcsReply(port, buffer, count, nullptr, 0, nullptr);
      DWORD main = 0, secondary = 0, online = c.online;
      if (ApplyPjlStatusReply(port, buffer, count, main, secondary, online)) {
        c.main = main;
        c.secondary = secondary;
        c.online = online;
      }
    }
  }
  if (read_result == ERROR_DEVICE_NOT_CONNECTED) {
    c.main = kStatusNoAnswer;
    c.secondary = 0;
    WriteBlockStatus(port, kStatusNoAnswer, 0, 0);
  }
}

void PollNetworkStatus(StatusLmPort* port, Cycle& c) {
  c.main = kNoCode;
  c.secondary = 0;
  if (!Has(port, kDialogue) && ReadNetworkCapability(port)) {
    Set(port, kDialogue);
    c.main = kStatusReady;
    c.online = 1;
  }
  // The SNMP call runs without the monitor lock.
  DWORD main = 0, secondary = 0, online = 0;
  Unlock(port);
  BOOL ok = ReadSnmpStatus(port, main, secondary, online);
  Lock(port);
  if (ok) {
    c.main = main;
    c.secondary = secondary;
    c.online = online;
  } else {
    // A printer that stopped answering is shown so, as a local one is when
    // its read fails, never with the last status it gave.
    c.main = kStatusNoAnswer;
    c.secondary = 0;
    c.online = 0;
    WriteBlockStatus(port, kStatusNoAnswer, 0, 0);
  }
}

void Poll(StatusLmPort* port, Cycle& c) {
  if (port->network)
    PollNetworkStatus(port, c);
  else
    PollLocalStatus(port, c);
}

BOOL Redetect(StatusLmPort* port) {
  return port->network ? ReadNetworkCapability(port) : RedetectLocalCapability(port);
}

void StatusRound(StatusLmPort* port, Cycle& c) {
  const DWORD asked = kCycleFixed | kCyclePoll | kCycleIdentify;
  if (!Has(port, kDialogue)) {
    if (c.flags & asked) {
      Poll(port, c);
      c.flags &= ~(kCyclePoll | kCycleIdentify);
    }
    if (c.main == kNoCode) c.main = Has(port, kDialogue) ? port->snapMain : kStatusNotIdentified;
    return;
  }
  if (c.flags & asked) {
    Poll(port, c);
    c.flags &= ~kCyclePoll;
    if (c.main != kNoCode) c.flags &= ~kCycleIdentify;
    bool retry = (c.flags & kCycleIdentify) || c.main == kStatusNoAnswer;
    for (int round = 0; retry; ++round) {
      DWORD start = GetTickCount();
      for (;;) {
        Poll(port, c);
        if (c.main != kStatusNoAnswer || GetTickCount() - start >= kRetryMs || StopRequested(port)) break;
        Sleep(100);
      }
      if (c.flags & kCycleIdentify) {
        c.flags &= ~kCycleIdentify;
        c.main = kStatusNoAnswer;
        WriteBlockStatus(port, kStatusNoAnswer, c.secondary, 0);
      }
      if (c.main != kStatusNoAnswer) break;
      if (round == kMaxIdentifications || !Redetect(port)) {
        Clear(port, kDialogue | kPjlWritten);
        break;
      }
      c.main = kNoCode;
    }
  }
  if (c.main == kNoCode) {
    c.main = port->snapMain;
    c.secondary = port->snapSub;
  }
}

void ApplyStatusRound(StatusLmPort* port, Cycle& c) {
  DWORD combined = MapStatusCodeRange(c.main, c.secondary, c.online);
  StatusClassEntry e;
  LookupStatusCode(combined, c.online, e);
  bool stop = IsStopClass(e.cls);
  if (c.main == port->snapMain && c.secondary == port->snapSub) {
    if (!stop) return;
    c.fast = true;
    Set(port, kStopState);
    // Set once per stop, not every fast cycle; but a stop that replaced
    // another within one reply (the snapshot already moved on) still shows.
    if (!Has(port, kSpoolerStatusSet) || port->lastSpoolerStatus != SpoolerStatusFor(port, combined, c.online))
      ApplyPrinterStatus(port, combined, c.online);
    return;
  }
  ApplyPrinterStatus(port, combined, c.online);
  c.fast = stop;
  if (stop)
    Set(port, kStopState);
  else
    Clear(port, kStopState);
  port->snapMain = c.main;
  port->snapSub = c.secondary;
}

DWORD WINAPI StatusThreadProc(LPVOID parameter) {
  auto* port = static_cast<StatusLmPort*>(parameter);
  Lock(port);
  Set(port, kThreadRunning);
  const DWORD interval = port->network ? port->networkInterval : port->localInterval;
  DWORD last_poll = GetTickCount() - interval - 1;
  Cycle c;
  for (;;) {
    if (!Has(port, kThreadKeepRunning)) break;
    if (!Has(port, kPortOpen) || Has(port, kFirstWritePending)) {
      Unlock(port);
      Set(port, kThreadWaiting);
      WaitForSingleObject(port->wakeEvent, INFINITE);
      Clear(port, kThreadWaiting);
      Lock(port);
      last_poll = GetTickCount() - interval - 1;
      c = Cycle();
    } else {
      c.flags = GetTickCount() - last_poll > interval ? c.flags | kCycleInterval : c.flags & ~kCycleInterval;
      if (c.flags & kCycleInterval) {
        if (Has(port, kDialogue)) {
          c.flags |= kCyclePoll;
          StatusRound(port, c);
        } else {
          c.flags |= kCyclePoll | kCycleIdentify;
          StatusRound(port, c);
          if (Has(port, kDialogue) && c.main == kStatusNotIdentified) {
            c.flags &= ~kCycleIdentify;
            c.main = kStatusReady;
            c.secondary = 0;
            WriteBlockStatus(port, kStatusReady, 0, 1);
          }
        }
        ApplyStatusRound(port, c);
        last_poll = GetTickCount();
        Clear(port, kPollRequested);
      }
    }
    bool fast = c.fast;
    Unlock(port);
    // The pause between cycles; a job's end sets the wake event and ends it
    // at once, so EndDocPort waits for no more than a cycle in progress.
    WaitForSingleObject(port->wakeEvent, fast ? 10 : 300);
    Lock(port);
  }
  Unlock(port);
  // The last touch of the port: its owner may free it from here on.
  Clear(port, kThreadRunning);
  return 0;
}

}  // namespace

BOOL StartStatusThread(StatusLmPort* port) {
  Set(port, kThreadKeepRunning);
  if (!port->wakeEvent) port->wakeEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread = port->wakeEvent ? CreateThread(nullptr, 16384, StatusThreadProc, port, 0, nullptr) : nullptr;
  if (!thread) {
    Clear(port, kThreadKeepRunning);
    return FALSE;
  }
  CloseHandle(thread);
  return TRUE;
}

void StopStatusThread(StatusLmPort* port, DWORD sleep_ms) {
  if (!Has(port, kThreadRunning)) return;
  Clear(port, kThreadKeepRunning);
  SetEvent(port->wakeEvent);
  while (Has(port, kThreadRunning)) Sleep(sleep_ms);
}

BOOL WaitForStatusRecheck(StatusLmPort* port) {
  if (!Has(port, kThreadRunning)) return TRUE;
  Lock(port);
  if (Has(port, kStopState)) {
    Unlock(port);
    return FALSE;
  }
  Set(port, kPollRequested);
  DWORD start = GetTickCount();
  while (Has(port, kPollRequested) && GetTickCount() - start < kRecheckMs) {
    Unlock(port);
    if (Has(port, kThreadWaiting)) SetEvent(port->wakeEvent);
    Sleep(0);
    Lock(port);
  }
  BOOL free_of_errors = !Has(port, kStopState);
  Unlock(port);
  return free_of_errors;
}

BOOL RefreshStatusNow(StatusLmPort* port) {
  if (port->network) {
    DWORD main = 0, secondary = 0, online = 0;
    Unlock(port);
    BOOL ok = ReadSnmpStatus(port, main, secondary, online);
    Lock(port);
    if (!ok || (main == port->snapMain && secondary == port->snapSub && online == port->snapOnline)) return FALSE;
    port->snapMain = main;
    port->snapSub = secondary;
    port->snapOnline = online;
    if (port->docMode == kDocModeSpooler) ApplyPrinterStatus(port, MapStatusCodeRange(main, secondary, online), online);
    return TRUE;
  }
  DWORD count = 0;
  BYTE* buffer = port->monitor->receive;
  if (ReadPortReply(port, buffer, kReceiveBufferSize, count) != 0 || count == 0) return FALSE;
  if (port->adjustDcs && port->kind == kKindUsb) ParseAdjustDcsReply(port, buffer, count, nullptr, 0, nullptr);
  return ProcessPjlReply(port, buffer, count);
}

DWORD ReadPortChunks(StatusLmPort* port, BYTE* buffer, DWORD size, DWORD& count) {
  count = 0;
  BOOL ok = FALSE;
  DWORD error = 0;
  for (;;) {
    DWORD chunk = std::min(port->readChunk, size - count);
    DWORD got = 0;
    ok = port->lower.pfnReadPort(port->lowerPort, buffer + count, chunk, &got);
    if (!ok) error = GetLastError();
    got = std::min(got, chunk);  // never trust a count beyond what was asked
    if (ok && got == 0 && port->kind == kKindLpt && !LptConnected(port)) {
      ok = FALSE;
      error = ERROR_DEVICE_NOT_CONNECTED;
    }
    count += got;
    if (!ok || count >= size || got != chunk) break;
  }
  return ok || count > 0 ? 0 : error;
}

DWORD ReadPortReply(StatusLmPort* port, BYTE* buffer, DWORD size, DWORD& count) {
  DWORD r = ReadPortChunks(port, buffer, size, count);
  if (r != 0 || count == 0 || count >= size || !(port->languages & kLangPjl)) return r;
  // A reply ends with a form feed; a printer that never sends one costs at
  // most this wait and one buffer, or less when the job ends meanwhile.
  DWORD start = GetTickCount();
  while (buffer[count - 1] != 0x0C && count < size && GetTickCount() - start < kCompleteReplyMs &&
         !StopRequested(port)) {
    Sleep(200);
    DWORD more = 0;
    ReadPortChunks(port, buffer + count, size - count, more);
    count += more;
  }
  return 0;
}

BOOL ReadPortWithTimeout(StatusLmPort* port, BYTE* buffer, DWORD size, DWORD& count, DWORD timeout_ms) {
  count = 0;
  if (!Has(port, kPortOpen)) return FALSE;
  DWORD start = GetTickCount();
  while (GetTickCount() - start < timeout_ms) {
    if (ReadPortReply(port, buffer, size, count) != 0) return FALSE;
    if (count) break;
    Sleep(1);
  }
  return TRUE;
}

BOOL WritePortAll(StatusLmPort* port, const BYTE* data, DWORD size) {
  if (!Has(port, kPortOpen)) return FALSE;
  DWORD written = 0;
  WriteLowerPort(port, data, size, written);
  return written == size;
}

BOOL WriteLowerPort(StatusLmPort* port, const BYTE* data, DWORD size, DWORD& written) {
  EnterCriticalSection(&port->writeLock);
  BOOL ok = port->lower.pfnWritePort(port->lowerPort, const_cast<LPBYTE>(data), size, &written);
  DWORD error = ok ? 0 : GetLastError();
  LeaveCriticalSection(&port->writeLock);
  if (written > size) written = size;
  if (!ok) SetLastError(error);
  return ok;
}

BOOL LptConnected(StatusLmPort* port) {
  if (port->kind != kKindLpt || !port->lower.pfnGetPrinterDataFromPort) return TRUE;
  BYTE status = 0;
  DWORD got = 0;
  if (port->lower.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_PAR_QUERY_INFORMATION, nullptr, nullptr, 0,
                                            reinterpret_cast<LPWSTR>(&status), 1, &got) &&
      got && (status & (PARALLEL_POWER_OFF | PARALLEL_NOT_CONNECTED)))
    return FALSE;
  return TRUE;
}

BOOL ClearUsbBuffer(StatusLmPort* port) {
  if (!port->lower.pfnGetPrinterDataFromPort) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BYTE command[4] = {1, 0, 0, 0};
  WCHAR empty[1] = {0};
  DWORD got = 0;
  return port->lower.pfnGetPrinterDataFromPort(port->lowerPort, IOCTL_USBPRINT_VENDOR_SET_COMMAND, empty,
                                               reinterpret_cast<LPWSTR>(command), sizeof command, nullptr, 0, &got);
}
