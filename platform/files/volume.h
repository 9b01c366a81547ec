#pragma once
// Free space of the volume that holds a folder, and the memory status of
// the machine. Tests script them through the environment: every volume has
// ZE_SCRIPTED_DISK_FREE_MB megabytes free (its size twice that), the memory
// ZE_SCRIPTED_MEMORY_FREE_MB="PHYSICAL,PAGEFILE" megabytes available (the
// totals twice those); "fail" makes the measurement fail.

#include "platform/base/types.h"

// The bytes free to this caller, the volume's size and its free bytes (each
// output may be null) for the volume of `folder` (a Windows path of the
// machine root; null: the current folder). FALSE with ERROR_PATH_NOT_FOUND
// for a folder that cannot be mapped or reached.
BOOL GetDiskFreeSpaceExW(LPCWSTR folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFree);

struct MEMORYSTATUSEX {
  DWORD dwLength;  // sizeof(MEMORYSTATUSEX), set by the caller
  DWORD dwMemoryLoad;
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;  // physical memory and swap
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
};
struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  SIZE_T dwTotalPhys;
  SIZE_T dwAvailPhys;
  SIZE_T dwTotalPageFile;
  SIZE_T dwAvailPageFile;
  SIZE_T dwTotalVirtual;
  SIZE_T dwAvailVirtual;
};

// FALSE with ERROR_INVALID_PARAMETER when dwLength is not the record's size.
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status);
void GlobalMemoryStatus(MEMORYSTATUS* status);
