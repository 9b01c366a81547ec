#pragma once
// The server end of named pipes, message type only: each instance is a
// listening Unix-domain SOCK_SEQPACKET socket in the user's run folder
// (platform/files/pipe_names.h), which only the user can reach; a client of
// another user id (SO_PEERCRED) is turned away as if it never came. One
// instance per name; the client end is CreateFileW of the name.
//
// Overlapped connects and reads run on a worker of the pipe: they answer
// ERROR_IO_PENDING and set the OVERLAPPED's event when done;
// GetOverlappedResult gives the result, CancelIo (or DisconnectNamedPipe,
// CloseHandle) ends what is pending with ERROR_OPERATION_ABORTED.

#include "platform/base/types.h"
#include "platform/files/pipe_names.h"
#include "platform/ipc/ipc.h"

#define PIPE_ACCESS_INBOUND 0x00000001u
#define PIPE_ACCESS_OUTBOUND 0x00000002u
#define PIPE_ACCESS_DUPLEX 0x00000003u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define PIPE_TYPE_BYTE 0x00000000u
#define PIPE_TYPE_MESSAGE 0x00000004u
#define PIPE_READMODE_BYTE 0x00000000u
#define PIPE_READMODE_MESSAGE 0x00000002u
#define PIPE_WAIT 0x00000000u
#define PIPE_NOWAIT 0x00000001u
#define PIPE_UNLIMITED_INSTANCES 255u

// INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER (not a pipe name, byte
// type, no-wait mode), ERROR_PIPE_BUSY (a live instance of the name exists)
// or ERROR_ACCESS_DENIED (the run folder is not the user's own). A socket
// left by a server that died is taken over.
HANDLE CreateNamedPipeW(LPCWSTR name, DWORD open_mode, DWORD pipe_mode, DWORD max_instances, DWORD out_size,
                        DWORD in_size, DWORD default_timeout, LPSECURITY_ATTRIBUTES attributes);
// Waits for a client. With an OVERLAPPED: FALSE with ERROR_PIPE_CONNECTED
// when one is connected already, else FALSE with ERROR_IO_PENDING.
BOOL ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped);
BOOL DisconnectNamedPipe(HANDLE pipe);
// ERROR_IO_INCOMPLETE when not waiting and it is still pending.
BOOL GetOverlappedResult(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD bytes, BOOL wait);
BOOL CancelIo(HANDLE handle);
