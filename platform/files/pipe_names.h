#pragma once
// Named pipes' names and their client end. A pipe is a Unix-domain
// SOCK_SEQPACKET socket (one message per write) in the user's own run
// folder, /tmp/ze.<uid>.<machine root tag>, mode 0700. "\\.\pipe\NAME" and
// "\\SERVER\pipe\NAME" name the same local socket: no pipe reaches another
// machine. The server end is in platform/ipc/pipes.h.

#include <string>
#include <string_view>

#include <sys/un.h>

#include "platform/base/handles.h"
#include "platform/base/types.h"

#define ERROR_BROKEN_PIPE 109L
#define ERROR_PIPE_BUSY 231L
#define ERROR_NO_DATA 232L
#define ERROR_PIPE_CONNECTED 535L
#define ERROR_PIPE_LISTENING 536L
#define ERROR_OPERATION_ABORTED 995L
#define ERROR_IO_INCOMPLETE 996L
#define ERROR_IO_PENDING 997L

// What a pending read or connect reports into; the event is set when it
// ends (platform/ipc/pipes.h).
struct OVERLAPPED {
  ULONG_PTR Internal;      // the result code
  ULONG_PTR InternalHigh;  // the bytes moved
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;

namespace ze::files {

// A handle that ReadFile and WriteFile hand on rather than read as a file.
class Channel : public ze::KernelObject {
 public:
  virtual BOOL Read(void* buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped) = 0;
  virtual BOOL Write(const void* buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped) = 0;
};

// The hash that tells one machine root's objects from another's (eight hex
// digits).
std::string MachineRootTag();

// True for "\\<server or .>\pipe\<name>" ("pipe" in any case, a name of at
// least one character).
bool IsPipeName(std::u16string_view windows_name);
// The socket of a pipe name, or empty when it is none. The name (its first
// 1024 characters) is escaped byte by byte outside A-Z a-z 0-9 _ - .; one
// that would not fit a socket's path keeps its start and ends in a hash of
// the whole, so both ends always meet at one path.
std::string PipeSocketPath(std::u16string_view windows_name);
// Makes the run folder when it is missing; false when it is not the user's
// own folder with mode 0700 (it is never used then).
bool EnsureRunFolder();

// Each byte outside A-Z a-z 0-9 _ - . as %XX: a name of any bytes as one
// file name component.
std::string EscapeObjectName(std::string_view name);

// The pipe's socket path and address, and a new non-blocking socket for it;
// -1 with the last error set for a name that is no pipe's or a run folder
// that is not the user's own.
int NewPipeSocket(std::u16string_view windows_name, std::string& path, sockaddr_un& address);

// The client end: a connection to the pipe's server, one message per
// WriteFile. ERROR_FILE_NOT_FOUND when nobody serves the name,
// ERROR_PIPE_BUSY when the server takes no more connections.
HANDLE OpenPipeClient(std::u16string_view windows_name);

}  // namespace ze::files
