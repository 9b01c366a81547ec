// The warning check before a job's first data: when the printer reports a
// warning and the user's display mode asks for it, the status-monitor
// program shows the warning codes through the block and the user's answer
// lets the job go on or cancels it.
//
// The program is outside input: once it has said the warning is on display,
// the answer is waited for at most the answer time (a printer setting, by
// default the confirmation time), and the wait ends as soon as the program
// of this session has ended. Either way the job prints.

#include <cstring>
#include <string_view>

#include "langmon/status/status_block.h"
#include "langmon/status/status_codes.h"
#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"
#include "platform/spooler/jobs.h"
#include "platform/strings/wide.h"

namespace {

constexpr DWORD kPassMs = 300;
constexpr DWORD kInquiryWaitMs = 5000;
constexpr DWORD kInquiryStepMs = 10;
constexpr DWORD kCancelAnswer = 2;
constexpr DWORD kModeTextSize = 16;

enum class WarningState { kChecking, kWaiting, kAnswered };

DWORD ModeFromText(std::string_view text) {
  if (ze::EqualsNoCase(text, "PerDay")) return kWarningPerDay;
  if (ze::EqualsNoCase(text, "PerDoc")) return kWarningPerDoc;
  if (ze::EqualsNoCase(text, "FirstDoc")) return kWarningFirstDoc;
  return kWarningNoDisplay;
}

void WithdrawRequest(StatusLmPort* port) {
  BlockAccess b(port);
  if (!b) return;
  b->WarningSeen.set(0);
  b->WarningRequest.set(0);
}

void RaiseRequest(StatusLmPort* port) {
  BlockAccess b(port);
  if (!b) return;
  b->WarningAnswer.set(0);
  b->WarningSeen.set(0);
  b->WarningRequest.set(1);
}

// The block's word, or `missing` when the block cannot be had.
DWORD ReadWord(StatusLmPort* port, ze::Le32 RezoviMonSheardInf::*field, DWORD missing) {
  BlockAccess b(port);
  return b ? (b.get()->*field).get() : missing;
}

void WaitOnePass(StatusLmPort* port) {
  Unlock(port);
  Sleep(kPassMs);
  Lock(port);
}

bool ShowWarning(StatusLmPort* port) {
  switch (port->warningMode) {
    case kWarningFirstDoc:
      return port->lastJobEnd == 0 || GetTickCount() - port->lastJobEnd > port->continuousJobInterval;
    case kWarningPerDoc:
      return true;
    case kWarningPerDay:
      return CheckNewWarningDay(port) == 1;
    default:
      return false;
  }
}

BOOL ReadWarningMode(StatusLmPort* port) {
  if (IsOsAtLeast(port, VER_PLATFORM_WIN32_NT, 6, 0, 0) && ReadWarningModeFromBlock(port)) return TRUE;
  return ReadWarningModeFromRegistry(port, port->printerName);
}

}  // namespace

DWORD CollectWarningCodes(StatusLmPort* port, DWORD current) {
  BlockAccess b(port);
  if (!b) return 0;
  b->WarningCodeCount.set(0);
  DWORD count = b->DetailCodeCount.get();
  if (count > kCodeSlots) return 0;
  DWORD stored = 0;
  auto append = [&](DWORD code) {
    if (IsWarningCode(code)) b->WarningCodes[stored++].set(code);
  };
  // A list shorter than main, secondary, separator and two closing zeros
  // holds no detail code: the current code alone decides.
  if (count >= 5) {
    DWORD start = 2;
    if (b->DetailCodes[1].get() != 0) {
      if (b->DetailCodes[2].get() != 0) return 0;
      start = 3;
    }
    for (DWORD i = start; i < count - 2; ++i) append(b->DetailCodes[i].get());
  }
  if (stored == 0) append(current);
  b->WarningCodeCount.set(stored);
  return stored != 0;
}

BOOL ReadWarningModeFromBlock(StatusLmPort* port) {
  char text[kModeTextSize];
  {
    BlockAccess b(port);
    if (!b) return FALSE;
    std::memcpy(text, b->WarningModeText, kModeTextSize);
  }
  size_t length = strnlen(text, kModeTextSize);
  if (length == 0 || length == kModeTextSize) return FALSE;
  port->warningMode = ModeFromText(std::string_view(text, length));
  return TRUE;
}

BOOL ReadWarningModeFromRegistry(StatusLmPort* port, const std::string& printerName) {
  PMONITORINIT init = port->monitor->init;
  if (!init || !init->pMonitorReg || printerName.empty()) return Fail(ERROR_INVALID_PARAMETER);
  PMONITORREG reg = init->pMonitorReg;
  HANDLE key = nullptr;
  std::u16string path = u"Software\\Zepdata\\" + ze::Utf8ToUtf16(printerName);
  LONG e = reg->fpOpenKey(HKEY_LOCAL_MACHINE, path.c_str(), KEY_READ, &key, init->hSpooler);
  if (e != ERROR_SUCCESS) return Fail(static_cast<DWORD>(e));
  char16_t value[kModeTextSize] = {};
  DWORD type = 0, size = sizeof value - sizeof(char16_t);
  e = reg->fpQueryValue(key, u"Mode", &type, reinterpret_cast<BYTE*>(value), &size, init->hSpooler);
  reg->fpCloseKey(key, init->hSpooler);
  if (e != ERROR_SUCCESS) return Fail(static_cast<DWORD>(e));
  if (type != REG_SZ) return Fail(ERROR_INVALID_DATA);
  std::u16string text(value, size / sizeof(char16_t));
  while (!text.empty() && text.back() == 0) text.pop_back();
  port->warningMode = ModeFromText(ze::Utf16ToUtf8(text));
  return TRUE;
}

DWORD EnsureStatusKnown(StatusLmPort* port) {
  RefreshStatusNow(port);
  if (port->network || port->snapMain != 0) return 0;
  if (!SendStatusInquiry(port)) return 1;
  DWORD start = GetTickCount();
  while (port->snapMain == 0 && GetTickCount() - start < kInquiryWaitMs) {
    Unlock(port);
    Sleep(kInquiryStepMs);
    Lock(port);
    RefreshStatusNow(port);
  }
  return 0;
}

DWORD CancelCurrentJob(StatusLmPort* port) {
  MonitorLock lock(port->monitor);
  if (!port->printer && !OpenPrinterForStatus(port)) return GetLastError();
  return SetJobW(port->printer, port->jobId, 0, nullptr, JOB_CONTROL_CANCEL) ? 0 : GetLastError();
}

DWORD RunWarningCheck(StatusLmPort* port) {
  if (!port->block || !port->monitorProcess) return 1;
  if (port->network && !port->snmpModule && !SnmpClientPresent(port)) return 1;
  HANDLE program = port->monitorProcess;
  Lock(port);
  if (EnsureStatusKnown(port)) {
    Unlock(port);
    return 0;
  }
  if (port->snapMain == 0) {
    Unlock(port);
    return 1;
  }
  Unlock(port);

  WarningState state = WarningState::kChecking;
  DWORD since = 0;
  for (;;) {
    MonitorLock lock(port->monitor);
    if (IsJobDeleting(port)) {
      if (Has(port, kDayMark)) DeleteValueDay(port);
      WithdrawRequest(port);
      return 0;
    }
    if (state == WarningState::kChecking) {
      DWORD combined = MapStatusCodeRange(port->snapMain, port->snapSub, port->snapOnline);
      StatusClassEntry e;
      LookupStatusCode(combined, port->snapOnline, e);
      if (IsStopClass(e.cls)) return 0;
      if (e.cls != kClassWarning && e.cls != kClassWarningToner) return 1;
      if (!CollectWarningCodes(port, combined)) return 1;
      port->warningMode = kWarningNoDisplay;
      {
        BlockAccess b(port);
        if (b) b->WarningRequest.set(0);
      }
      if (!ReadWarningMode(port) || !ShowWarning(port)) return 1;
      RaiseRequest(port);
      since = GetTickCount();
      state = WarningState::kWaiting;
      continue;
    }
    // The program that is to answer has ended: nobody will.
    if (!ProgramRunning(program)) {
      WithdrawRequest(port);
      return 1;
    }
    if (state == WarningState::kWaiting) {
      if (ReadWord(port, &RezoviMonSheardInf::WarningSeen, 0) == 1) {
        state = WarningState::kAnswered;
        since = GetTickCount();
        continue;
      }
      if (GetTickCount() - since > port->warningDispConfirmTime) {
        WithdrawRequest(port);
        return 1;
      }
      WaitOnePass(port);
      continue;
    }
    if (ReadWord(port, &RezoviMonSheardInf::WarningRequest, 1) == 1) {
      if (GetTickCount() - since > port->warningAnswerTime) {
        WithdrawRequest(port);
        return 1;
      }
      WaitOnePass(port);
      continue;
    }
    if (ReadWord(port, &RezoviMonSheardInf::WarningAnswer, 0) == kCancelAnswer) {
      CancelCurrentJob(port);
      Set(port, kJobCancelled);
      return 0;
    }
    return 1;
  }
}
