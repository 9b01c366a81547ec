// The status-monitor program: found through the registry, started for the
// user at the console from the port's program-start thread, one program per
// console session and port.
//
// The program is started directly from its registry path (an absolute path
// only), with "EXEC2LM" and the printer name as its two arguments, so a name
// with blanks stays one argument, in its own folder. Nothing of the
// spooler's window station or desktop is opened to the user here: there are
// none to widen.

#include <chrono>
#include <thread>
#include <vector>

#include "langmon/status/status_block.h"
#include "langmon/status/status_monitor.h"
#include "platform/base/last_error.h"
#include "platform/strings/wide.h"

namespace {

constexpr char kCommandWord[] = "EXEC2LM";
constexpr DWORD kStartThreadStack = 16 * 1024;
constexpr DWORD kInputIdleMs = 10000;

void ClearStarted(StatusLmPort* port) { port->started = PROCESS_INFORMATION{}; }

// Starts the program for the token's user (null: the monitor's own).
DWORD StartProgram(StatusLmPort* port, HANDLE token) {
  std::string path = port->programPath;
  port->programPath.clear();
  size_t cut = path.find_last_of('\\');
  std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
  ClearStarted(port);
  if (folder.empty()) {
    SetLastError(ERROR_BAD_PATHNAME);  // a relative path is never started
    return 0;
  }
  PROCESS_INFORMATION info{};
  if (!ze::system::StartProcess(token, path, {kCommandWord, port->printerName}, folder, &info)) return 0;
  port->started = info;
  return 1;
}

DWORD WINAPI ProgramStartThreadProc(LPVOID parameter) {
  auto* port = static_cast<StatusLmPort*>(parameter);
  Lock(port);
  Set(port, kStartThreadRunning);
  for (;;) {
    Unlock(port);
    Lock(port);
    if (!Has(port, kStartThreadKeepRunning)) break;
    Unlock(port);
    Set(port, kStartThreadWaiting);
    WaitForSingleObject(port->startEvent, INFINITE);
    Clear(port, kStartThreadWaiting);
    Lock(port);
    if (!Has(port, kStartRequested)) continue;
    if (!port->block) {
      // Nothing to start for: the request is over.
      port->startResult = 0;
      Clear(port, kStartRequested);
      continue;
    }
    port->startResult = 0;
    if (IsOsAtLeast(port, VER_PLATFORM_WIN32_NT, 5, 1, 0)) {
      if (StartStatusMonitorAsUser(port) == 1) port->startResult = 1;
    } else if (StartStatusMonitor(port) == 1) {
      port->startResult = WaitForInputIdle(port->started.hProcess, kInputIdleMs) == 0 ? 1 : 0;
      if (port->started.hThread) CloseHandle(port->started.hThread);
      port->started.hThread = nullptr;
    }
    Clear(port, kStartRequested);
  }
  Unlock(port);
  Clear(port, kStartThreadRunning);
  return 0;
}

}  // namespace

BOOL GetStatusMonitorPath(StatusLmPort* port) {
  port->programPath.clear();
  if (port->statusMonitorPath.empty() || port->printerCode.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  PMONITORINIT init = port->monitor->init;
  if (!init || !init->pMonitorReg) return Fail(ERROR_INVALID_PARAMETER);
  PMONITORREG reg = init->pMonitorReg;
  HANDLE key = nullptr;
  LONG e = reg->fpOpenKey(HKEY_LOCAL_MACHINE, ze::Utf8ToUtf16(port->statusMonitorPath).c_str(), KEY_READ, &key,
                          init->hSpooler);
  if (e != ERROR_SUCCESS) return Fail(static_cast<DWORD>(e));
  std::u16string name = ze::Utf8ToUtf16(port->printerCode);
  DWORD type = 0, size = 0;
  e = reg->fpQueryValue(key, name.c_str(), &type, nullptr, &size, init->hSpooler);
  std::vector<BYTE> data;
  if (e == ERROR_SUCCESS && size >= sizeof(char16_t)) {
    data.resize(size + sizeof(char16_t));
    e = reg->fpQueryValue(key, name.c_str(), &type, data.data(), &size, init->hSpooler);
  } else if (e == ERROR_SUCCESS) {
    e = ERROR_FILE_NOT_FOUND;
  }
  reg->fpCloseKey(key, init->hSpooler);
  if (e != ERROR_SUCCESS) return Fail(static_cast<DWORD>(e));
  std::u16string wide(reinterpret_cast<const char16_t*>(data.data()), size / sizeof(char16_t));
  while (!wide.empty() && wide.back() == 0) wide.pop_back();
  port->programPath = ze::Utf16ToUtf8(wide);
  if (port->programPath.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  return TRUE;
}

DWORD StartStatusMonitorAsUser(StatusLmPort* port) {
  if (!GetStatusMonitorPath(port)) return 0;
  SetErrorMode(SEM_FAILCRITICALERRORS);
  HANDLE user = nullptr, primary = nullptr;
  DWORD session = GetConsoleSessionId(port);
  if (!QuerySessionUserToken(port, session, &user)) {
    port->programPath.clear();
    ClearStarted(port);
    return 0;
  }
  BOOL duplicated = DuplicateTokenEx(user, TOKEN_READ | TOKEN_IMPERSONATE | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY,
                                     nullptr, SecurityImpersonation, TokenPrimary, &primary);
  RevertToSelf();
  CloseHandle(user);
  DWORD result = 0;
  if (duplicated) {
    result = StartProgram(port, primary);
    CloseHandle(primary);
  } else {
    port->programPath.clear();
    ClearStarted(port);
  }
  return result;
}

DWORD StartStatusMonitor(StatusLmPort* port) {
  if (!GetStatusMonitorPath(port)) return 0;
  return StartProgram(port, nullptr);
}

BOOL StartProgramStartThread(StatusLmPort* port) {
  Set(port, kStartThreadKeepRunning);
  port->startEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (port->startEvent)
    port->startThread = CreateThread(nullptr, kStartThreadStack, ProgramStartThreadProc, port, 0, nullptr);
  if (port->startThread) return TRUE;
  if (port->startEvent) CloseHandle(port->startEvent);
  port->startEvent = nullptr;
  Clear(port, kStartThreadKeepRunning);
  return FALSE;
}

void EnsureProgramStartThread(StatusLmPort* port) {
  if (Has(port, kStartThreadKeepRunning)) return;
  if (!StartProgramStartThread(port)) return;
  while (!Has(port, kStartThreadRunning)) Sleep(100);
}

void StopProgramStartThread(StatusLmPort* port) {
  if (!Has(port, kStartThreadRunning) && !port->startThread) return;
  Clear(port, kStartThreadKeepRunning);
  if (port->startEvent) SetEvent(port->startEvent);
  while (Has(port, kStartThreadRunning)) Sleep(100);
  if (port->startThread) {
    WaitForSingleObject(port->startThread, INFINITE);
    CloseHandle(port->startThread);
  }
  port->startThread = nullptr;
  if (port->startEvent) CloseHandle(port->startEvent);
  port->startEvent = nullptr;
}

DWORD RequestStatusMonitorStart(StatusLmPort* port) {
  MonitorLock lock(port->monitor);
  if (!Has(port, kStartThreadRunning)) return 0;
  Set(port, kStartRequested);
  SetEvent(port->startEvent);
  while (Has(port, kStartRequested)) {
    Unlock(port);
    Sleep(1);
    Lock(port);
    if (!Has(port, kStartThreadRunning)) {
      Clear(port, kStartRequested);
      return 0;
    }
  }
  return port->startResult;
}

DWORD GetConsoleSessionId(StatusLmPort* port) {
  if (!IsOsAtLeast(port, VER_PLATFORM_WIN32_NT, 5, 1, 0)) return 0;
  return WTSGetActiveConsoleSessionId();
}

BOOL QuerySessionUserToken(StatusLmPort* port, DWORD session, HANDLE* token) {
  if (!IsOsAtLeast(port, VER_PLATFORM_WIN32_NT, 5, 1, 0)) return FALSE;
  return WTSQueryUserToken(session, token);
}

bool ProgramRunning(HANDLE process) {
  DWORD code = 0;
  return process && GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
}

void ForgetStartedPrograms(StatusLmPort* port) {
  for (auto& p : port->startedPrograms)
    if (p.process) CloseHandle(p.process);
  port->startedPrograms.clear();
  port->monitorProcess = nullptr;
}

void EnsureStatusMonitorProgram(StatusLmPort* port) {
  DWORD session = 0;
  {
    MonitorLock lock(port->monitor);
    port->monitorProcess = nullptr;
    if (port->supportCode.empty() ||
        (port->kind != kKindUsb && port->kind != kKindNetwork && port->kind != kKindLpt))
      return;
    auto& list = port->startedPrograms;
    for (size_t i = 0; i < list.size();) {
      if (!ProgramRunning(list[i].process)) {
        CloseHandle(list[i].process);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    session = GetConsoleSessionId(port);
    for (auto& p : list)
      if (p.session == session) {
        port->monitorProcess = p.process;
        return;
      }
  }
  if (!RequestStatusMonitorStart(port)) return;
  HANDLE process = port->started.hProcess;
  if (IsOsAtLeast(port, VER_PLATFORM_WIN32_NT, 6, 0, 0) && port->block) {
    // The program fills WarningModeText soon after it starts. It runs on
    // the machine's clock, so this wait does too; it ends early when the
    // program ends.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWarningModeWaitMs);
    for (;;) {
      {
        BlockAccess b(port);
        if (b && b->WarningModeText[0] != 0) break;
      }
      if (!ProgramRunning(process) || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  MonitorLock lock(port->monitor);
  if (process) {
    port->startedPrograms.push_back({session, process});
    port->monitorProcess = process;
  }
  port->started = PROCESS_INFORMATION{};
}
