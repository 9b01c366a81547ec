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

enum SECURITY_IMPERSONATION_LEVEL { SecurityAnonymous, SecurityIdentification, SecurityImpersonation, SecurityDelegation };
enum TOKEN_TYPE { TokenPrimary = 1, TokenImpersonation };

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
BOOL RevertToSelf();
UINT SetErrorMode(UINT mode);
// The command line is split at blanks, double quotes grouping; the
// application must be an absolute path (ERROR_BAD_PATHNAME otherwise).
BOOL CreateProcessA(LPCSTR application, LPSTR command_line, SECURITY_ATTRIBUTES* process_attributes,
                    SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles, DWORD flags, LPVOID environment,
                    LPCSTR folder, STARTUPINFOA* startup, PROCESS_INFORMATION* info);
BOOL CreateProcessAsUserA(HANDLE token, LPCSTR application, LPSTR command_line, SECURITY_ATTRIBUTES* process_attributes,
                          SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles, DWORD flags, LPVOID environment,
                          LPCSTR folder, STARTUPINFOA* startup, PROCESS_INFORMATION* info);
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

// Starts `application` (an absolute Windows or native path) with exactly
// these arguments after the program name, in `folder` (empty: the
// program's own), for the token's user (null: this process's).
BOOL StartProcess(HANDLE token, const std::string& application, const std::vector<std::string>& arguments,
                  const std::string& folder, PROCESS_INFORMATION* info);

}  // namespace ze::system

// The calling process's token (the process handle is not checked beyond
// being given). A thread here never impersonates, so OpenThreadToken
// answers FALSE with ERROR_NO_TOKEN and callers fall back to the process.
HANDLE GetCurrentThread();
BOOL OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
BOOL OpenThreadToken(HANDLE thread, DWORD access, BOOL openAsSelf, PHANDLE token);
