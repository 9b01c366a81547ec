#pragma once
// Who may read and write a file, in place of access-control lists: the
// owner's, the group's and everyone else's read and write rights of the
// file's mode. This layer never makes a file writable by everyone: a file
// one user can write and another user's jobs read lets the first steer the
// second's output.

#include "platform/base/types.h"

#define ZE_MODE_INVALID 0xFFFFFFFFu

// The permission bits of the file's mode (0644 and so on), or
// ZE_MODE_INVALID with the last error set.
DWORD GetFileModeW(LPCWSTR path);
// Read for everyone, write for the owner alone (0644, execute bits kept).
// FALSE with the last error set when the file is missing or its mode
// cannot be changed.
BOOL SetFileReadableByAllW(LPCWSTR path);
