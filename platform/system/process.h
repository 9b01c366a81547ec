#pragma once
// Processes, tokens and the console session.
//
// A process is started by posix_spawn from an absolute path, never through
// a shell: the arguments are handed over as they are, the program's folder
// (or the one given) is its working folder, standard input and output are
// /dev/null and no other descriptor is inherited. Its handle tells whether
// it ended (GetExitCodeProcess, a wait on the handle).
//
// The console session and its user come from a session provider: by
// default session 1 with the calling process's own user; a test sets
// another or "no console user". A token stands for a user id; this layer
// cannot switch users, so a process for another user's token is refused.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/sync/sync.h"

struct SECURITY_ATTRIBUTES;

#define STILL_ACTIVE 259u
#define CREATE_NEW_CONSOLE 0x00000010u
#define STARTF_USESTDHANDLES 0x00000100u
#define SEM_FAILCRITICALERRORS 0x0001u
#define TOKEN_ASSIGN_PRIMARY 0x0001u
#define TOKEN_DUPLICATE 0x0002u
#define TOKEN_IMPERSONATE 0x0004u
#define TOKEN_QUERY 0x0008u
#define TOKEN_READ 0x00020008u
#define ERROR_BAD_PATHNAME 161L
#define ERROR_NO_TOKEN 1008L
#define ERROR_PRIVILEGE_NOT_HELD 1314L
#define ERROR_CANT_OPEN_ANONYMOUS 1347L

enum SECURITY_IMPERSONATION_LEVEL { SecurityAnonymous, SecurityIdentification, SecurityImpersonation, SecurityDelegation };
enum TOKEN_TYPE { TokenPrimary = 1, TokenImpersonation };
// Only the session id is answered here.
enum TOKEN_INFORMATION_CLASS { TokenUser = 1, TokenSessionId = 12 };

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
static_assert(sizeof(STARTUPINFOA) == 104);

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

DWORD WTSGetActiveConsoleSessionId();  // 0xFFFFFFFF without a console session
// ERROR_NO_TOKEN when no user is at that session's console.
BOOL WTSQueryUserToken(ULONG session_id, PHANDLE token);
BOOL DuplicateTokenEx(HANDLE token, DWORD access, SECURITY_ATTRIBUTES* attributes, SECURITY_IMPERSONATION_LEVEL level,
                      TOKEN_TYPE type, PHANDLE new_token);
// A thread has a token of its own only while it impersonates; RevertToSelf
// ends that.
BOOL ImpersonateLoggedOnUser(HANDLE token);
BOOL RevertToSelf();
// The pseudo handle of the calling thread (-2); the process's is -1
// (platform/module/process_modules.h).
HANDLE GetCurrentThread();
// ERROR_NO_TOKEN when the thread does not impersonate.
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL open_as_self, PHANDLE token);
BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
// TokenSessionId: a DWORD.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID out, DWORD size, PDWORD needed);
BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id);
UINT SetErrorMode(UINT mode);
// The command line is split at blanks, double quotes grouping; the
// application must be an absolute path (ERROR_BAD_PATHNAME otherwise).
BOOL CreateProcessA(LPCSTR application, LPSTR command_line, SECURITY_ATTRIBUTES* process_attributes,
                    SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles, DWORD flags, LPVOID environment,
                    LPCSTR folder, STARTUPINFOA* startup, PROCESS_INFORMATION* info);
BOOL CreateProcessAsUserA(HANDLE token, LPCSTR application, LPSTR command_line, SECURITY_ATTRIBUTES* process_attributes,
                          SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles, DWORD flags, LPVOID environment,
                          LPCSTR folder, STARTUPINFOA* startup, PROCESS_INFORMATION* info);
struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
static_assert(sizeof(STARTUPINFOW) == 104);
#define CREATE_NO_WINDOW 0x08000000u
#define STARTF_FORCEOFFFEEDBACK 0x00000080u
// The command line is split by the program-argument rules
// (platform/strings/arguments.h). Without `application` its first word is
// the program (an absolute path) and the rest its arguments; with it, every
// word is an argument after the program's path, so the program finds the
// line's first word where a Windows program would find it, first of its
// words.
BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, SECURITY_ATTRIBUTES* process_attributes,
                    SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles, DWORD flags, LPVOID environment,
                    LPCWSTR folder, STARTUPINFOW* startup, PROCESS_INFORMATION* info);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD code);
DWORD GetProcessId(HANDLE process);
// Programs here have no message queue: idle at once.
DWORD WaitForInputIdle(HANDLE process, DWORD milliseconds);

namespace ze::system {

struct ConsoleSession {
  DWORD id = 1;
  uid_t uid = 0;
};

// nullopt: a console session without a user at it. Reset: the default.
void SetConsoleSession(std::optional<ConsoleSession> session);
void ResetConsoleSession();

// The session this process runs in: by default the console session's id
// (1), the same for every process; a test sets another (0 for a process
// that stands for the spooler).
DWORD ProcessSessionId();
void SetProcessSessionId(std::optional<DWORD> id);

// Starts `application` (an absolute Windows or native path) with exactly
// these arguments after the program name, in `folder` (empty: the
// program's own), for the token's user (null: this process's).
BOOL StartProcess(HANDLE token, const std::string& application, const std::vector<std::string>& arguments,
                  const std::string& folder, PROCESS_INFORMATION* info);

}  // namespace ze::system

