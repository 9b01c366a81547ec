#pragma once
// The two measurements of the PC-environment check: free space on the
// spooler's drive and free memory.

#include "platform/base/types.h"

// The free megabytes of the volume holding the spool folder (the registry's
// "DefaultSpoolDirectory"; the current folder's volume when it cannot be
// read). Nonzero when measured; `flag` is cleared.
BOOL GetSpoolDriveFreeMB(DWORD* megabytes, DWORD* flag);
// The available physical memory and page file in megabytes; 1, or 0 when
// `pageFile` is missing.
BOOL GetFreeMemoryMB(DWORD* physical, DWORD* pageFile);
