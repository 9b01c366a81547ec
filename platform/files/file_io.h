#pragma once
// Files by handle: CreateFileW, ReadFile, WriteFile, GetFileSize and
// CloseHandle (platform/base/handles.h). A pipe name opens the client end of
// a named pipe (platform/files/pipe_names.h); ReadFile and WriteFile pass a
// pipe's handle on to it, one message at a time. Paths are Windows paths
// (platform/files/paths.h). Share modes are accepted and not enforced:
// readers of files that others rewrite check what they read.

#include "platform/base/handles.h"
#include "platform/base/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_SIZE 0xFFFFFFFFu

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_FILE_EXISTS, ERROR_ACCESS_DENIED or ERROR_INVALID_PARAMETER.
// Files are created with mode 0666 less the umask.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security, DWORD disposition,
                   DWORD flags, HANDLE template_file);
// Reads up to `count` bytes (fewer at the end of the file). Overlapped I/O
// is offered only on the server end of a pipe.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, OVERLAPPED* overlapped);
// The low 32 bits of the size, the high ones in *high when given;
// INVALID_FILE_SIZE with ERROR_INVALID_HANDLE for a handle that is not a file.
DWORD GetFileSize(HANDLE file, LPDWORD high);
