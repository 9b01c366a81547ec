// Processes by posix_spawn, tokens as user ids, the console session from a
// provider the tests may replace.

#include "platform/system/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/strings/arguments.h"
#include "platform/strings/wide.h"
#include "platform/sync/clock.h"

extern char** environ;

namespace {

struct Token : ze::KernelObject {
  Token(uid_t u, DWORD s) : uid(u), session(s) {}
  uid_t uid;
  DWORD session;
};

std::mutex process_session_lock;
std::optional<DWORD> process_session;

// The token the calling thread impersonates, if any.
thread_local std::shared_ptr<Token> thread_token;

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Waits run on the machine's clock: the program does not see a test clock.
struct Process : ze::KernelObject, ze::sync::ForeignWaitable {
  explicit Process(pid_t p) : pid(p) {}
  ~Process() override { Poll(); }

  // True once the process ended (it is then reaped).
  bool Poll() {
    std::lock_guard<std::mutex> lock(m);
    if (ended) return true;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      ended = true;
      code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status)) : 0xC000013Au;
    } else if (r < 0) {
      ended = true;  // not our child any more
    }
    return ended;
  }

  DWORD Wait(DWORD milliseconds) override {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      if (Poll()) return WAIT_OBJECT_0;
      if (milliseconds != 0xFFFFFFFFu && std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::mutex m;
  pid_t pid;
  bool ended = false;
  DWORD code = 0;
};

std::mutex session_lock;
bool session_set = false;
std::optional<ze::system::ConsoleSession> session;

std::optional<ze::system::ConsoleSession> CurrentSession(bool& exists) {
  std::lock_guard<std::mutex> lock(session_lock);
  exists = true;
  if (!session_set) return ze::system::ConsoleSession{1, geteuid()};
  return session;
}

std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> words;
  if (!line) return words;
  std::string word;
  bool quoted = false, any = false;
  for (const char* p = line; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      any = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word.push_back(*p);
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

bool IsAbsoluteWindowsPath(const std::string& p) {
  return (p.size() >= 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/')) || (!p.empty() && (p[0] == '/' || p[0] == '\\'));
}

}  // namespace

namespace ze::system {

void SetConsoleSession(std::optional<ConsoleSession> s) {
  std::lock_guard<std::mutex> lock(session_lock);
  session_set = true;
  session = s;
}

DWORD ProcessSessionId() {
  std::lock_guard<std::mutex> lock(process_session_lock);
  return process_session ? *process_session : WTSGetActiveConsoleSessionId();
}

void SetProcessSessionId(std::optional<DWORD> id) {
  std::lock_guard<std::mutex> lock(process_session_lock);
  process_session = id;
}

void ResetConsoleSession() {
  std::lock_guard<std::mutex> lock(session_lock);
  session_set = false;
  session.reset();
}

BOOL StartProcess(HANDLE token, const std::string& application, const std::vector<std::string>& arguments,
                  const std::string& folder, PROCESS_INFORMATION* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *info = PROCESS_INFORMATION{};
  if (token) {
    auto t = ze::FindHandleAs<Token>(token);
    if (!t) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (t->uid != geteuid()) {
      SetLastError(ERROR_PRIVILEGE_NOT_HELD);
      return FALSE;
    }
  }
  // A relative path would depend on the working folder: refused.
  std::string native, native_folder;
  if (!IsAbsoluteWindowsPath(application)) {
    SetLastError(ERROR_BAD_PATHNAME);
    return FALSE;
  }
  if (application[0] == '/')
    native = application;
  else if (!ze::files::ToNativePath(application, native) || native.empty() || native[0] != '/') {
    SetLastError(ERROR_BAD_PATHNAME);
    return FALSE;
  }
  if (folder.empty()) {
    native_folder = native.substr(0, native.find_last_of('/'));
    if (native_folder.empty()) native_folder = "/";
  } else if (folder[0] == '/') {
    native_folder = folder;
  } else if (!ze::files::ToNativePath(folder, native_folder)) {
    SetLastError(ERROR_BAD_PATHNAME);
    return FALSE;
  }
  if (access(native.c_str(), X_OK) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::vector<std::string> args = {native};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawn_file_actions_addchdir_np(&actions, native_folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int r = posix_spawn(&pid, native.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (r != 0) {
    SetLastError(r == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  info->hProcess = ze::AddHandle(std::make_shared<Process>(pid));
  info->hThread = nullptr;
  info->dwProcessId = static_cast<DWORD>(pid);
  info->dwThreadId = static_cast<DWORD>(pid);
  return TRUE;
}

}  // namespace ze::system

DWORD WTSGetActiveConsoleSessionId() {
  bool exists = false;
  std::lock_guard<std::mutex> lock(session_lock);
  (void)exists;
  if (!session_set) return 1;
  return session ? session->id : 1;
}

BOOL WTSQueryUserToken(ULONG session_id, PHANDLE token) {
  if (!token) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = nullptr;
  bool exists = false;
  std::optional<ze::system::ConsoleSession> s = CurrentSession(exists);
  if (!s || s->id != session_id) {
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
  }
  *token = ze::AddHandle(std::make_shared<Token>(s->uid, s->id));
  return TRUE;
}

BOOL DuplicateTokenEx(HANDLE token, DWORD, SECURITY_ATTRIBUTES*, SECURITY_IMPERSONATION_LEVEL, TOKEN_TYPE,
                      PHANDLE new_token) {
  auto t = ze::FindHandleAs<Token>(token);
  if (!t || !new_token) {
    SetLastError(t ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *new_token = ze::AddHandle(std::make_shared<Token>(t->uid, t->session));
  return TRUE;
}

BOOL ImpersonateLoggedOnUser(HANDLE token) {
  auto t = ze::FindHandleAs<Token>(token);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // This layer cannot switch users: another user's token is refused.
  if (t->uid != geteuid()) {
    SetLastError(ERROR_CANT_OPEN_ANONYMOUS);
    return FALSE;
  }
  thread_token = std::make_shared<Token>(t->uid, t->session);
  return TRUE;
}

BOOL RevertToSelf() {
  thread_token.reset();
  return TRUE;
}

HANDLE GetCurrentThread() { return kCurrentThread; }

BOOL OpenThreadToken(HANDLE thread, DWORD, BOOL, PHANDLE token) {
  if (!token || thread != kCurrentThread) {
    SetLastError(token ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = nullptr;
  if (!thread_token) {
    SetLastError(ERROR_NO_TOKEN);
    return FALSE;
  }
  *token = ze::AddHandle(std::make_shared<Token>(thread_token->uid, thread_token->session));
  return TRUE;
}

BOOL OpenProcessToken(HANDLE process, DWORD, PHANDLE token) {
  if (!token || process != kCurrentProcess) {
    SetLastError(token ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *token = ze::AddHandle(std::make_shared<Token>(geteuid(), ze::system::ProcessSessionId()));
  return TRUE;
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID out, DWORD size, PDWORD needed) {
  auto t = ze::FindHandleAs<Token>(token);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (kind != TokenSessionId) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (needed) *needed = sizeof(DWORD);
  if (!out || size < sizeof(DWORD)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *static_cast<DWORD*>(out) = t->session;
  return TRUE;
}

BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id) {
  if (!session_id || process_id != static_cast<DWORD>(getpid())) {
    SetLastError(session_id ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *session_id = ze::system::ProcessSessionId();
  return TRUE;
}

UINT SetErrorMode(UINT mode) {
  static std::atomic<UINT> current{0};
  return current.exchange(mode);
}

BOOL CreateProcessAsUserA(HANDLE token, LPCSTR application, LPSTR command_line, SECURITY_ATTRIBUTES*,
                          SECURITY_ATTRIBUTES*, BOOL, DWORD, LPVOID, LPCSTR folder, STARTUPINFOA*,
                          PROCESS_INFORMATION* info) {
  // ANSI text, as the W form's after its conversion: the program sees UTF-8.
  auto utf8 = [](LPCSTR text) { return text ? ze::Utf16ToUtf8(ze::CodePageToUtf16(CP_ACP, text)) : std::string(); };
  const std::string line = utf8(command_line);
  std::vector<std::string> words = SplitCommandLine(command_line ? line.c_str() : nullptr);
  std::string app;
  if (application) {
    app = utf8(application);
  } else if (!words.empty()) {
    app = words.front();
    words.erase(words.begin());
  }
  return ze::system::StartProcess(token, app, words, utf8(folder), info);
}

BOOL CreateProcessA(LPCSTR application, LPSTR command_line, SECURITY_ATTRIBUTES* pa, SECURITY_ATTRIBUTES* ta,
                    BOOL inherit, DWORD flags, LPVOID environment, LPCSTR folder, STARTUPINFOA* startup,
                    PROCESS_INFORMATION* info) {
  return CreateProcessAsUserA(nullptr, application, command_line, pa, ta, inherit, flags, environment, folder, startup,
                              info);
}

BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL, DWORD,
                    LPVOID, LPCWSTR folder, STARTUPINFOW*, PROCESS_INFORMATION* info) {
  std::vector<std::u16string> words = command_line ? ze::SplitProgramArguments(command_line) : std::vector<std::u16string>();
  // With the program given apart, every word of the line is the program's
  // (its first is what the program takes for its own name).
  std::string app;
  size_t first = 0;
  if (application) {
    app = ze::Utf16ToUtf8(application);
  } else if (!words.empty()) {
    app = ze::Utf16ToUtf8(words.front());
    first = 1;
  }
  std::vector<std::string> arguments;
  for (size_t i = first; i < words.size(); ++i) arguments.push_back(ze::Utf16ToUtf8(words[i]));
  return ze::system::StartProcess(nullptr, app, arguments, folder ? ze::Utf16ToUtf8(folder) : "", info);
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD code) {
  auto p = ze::FindHandleAs<Process>(process);
  if (!p || !code) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *code = p->Poll() ? p->code : STILL_ACTIVE;
  return TRUE;
}

DWORD GetProcessId(HANDLE process) {
  auto p = ze::FindHandleAs<Process>(process);
  return p ? static_cast<DWORD>(p->pid) : 0;
}

DWORD WaitForInputIdle(HANDLE process, DWORD) { return ze::FindHandleAs<Process>(process) ? 0 : WAIT_FAILED; }

