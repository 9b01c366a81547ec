/*
 * Answers the Windows calls for free disk space and memory status from statvfs and sysinfo. Both
 * first look at an environment variable that can replace the measurement with given numbers or
 * make it fail; only when it is not set is the system asked. The older memory call is a copy of
 * the extended one's results into the smaller record. Nothing is cached, so each call reads the
 * environment and the system anew.
 */
#include "platform/files/volume.h"

#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"

namespace {

constexpr ULONGLONG kMegabyte = 1024ull * 1024ull;

// A scripted measurement: the variable's numbers (comma-separated), or
// "fail"; not set: measured.
enum class Scripted { kNo, kFail, kYes };
// The outputs are written only for kYes. "512,1024" gives 512 and 1024, while "512" alone gives
// 512 for both; text that is no number counts as 0.
Scripted ScriptedNumbers(const char* variable, ULONGLONG* first, ULONGLONG* second) {
  const char* v = std::getenv(variable);
  if (!v) return Scripted::kNo;
  if (std::strcmp(v, "fail") == 0) return Scripted::kFail;
  char* end = nullptr;
  *first = std::strtoull(v, &end, 10);
  *second = end && *end == ',' ? std::strtoull(end + 1, nullptr, 10) : *first;
  return Scripted::kYes;
}

}  // namespace

BOOL GetDiskFreeSpaceExW(LPCWSTR folder, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFree) {
  // Only the first number matters for a disk; the second is read and ignored.
  ULONGLONG freeMb = 0, unused = 0;
  switch (ScriptedNumbers("ZE_SCRIPTED_DISK_FREE_MB", &freeMb, &unused)) {
    case Scripted::kFail: SetLastError(ERROR_PATH_NOT_FOUND); return FALSE;
    // The folder is not looked at here, so even one that does not exist gets the scripted answer.
    // With 100, free is 104857600 bytes and the total 209715200.
    case Scripted::kYes:
      if (freeToCaller) freeToCaller->QuadPart = freeMb * kMegabyte;
      if (totalBytes) totalBytes->QuadPart = 2 * freeMb * kMegabyte;
      if (totalFree) totalFree->QuadPart = freeMb * kMegabyte;
      return TRUE;
    case Scripted::kNo: break;
  }
  // A null or empty folder measures the current one.
  std::string native = ".";
  if (folder && *folder && !ze::files::ToNativePath(std::u16string_view(folder), native)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  struct statvfs st;
  if (::statvfs(native.c_str(), &st) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // statvfs counts blocks in units of f_frsize; the block size stands in when that is 0.
  const ULONGLONG unit = st.f_frsize ? st.f_frsize : st.f_bsize;
  // f_bavail leaves out blocks reserved for privileged users, so this can be less than totalFree.
  if (freeToCaller) freeToCaller->QuadPart = static_cast<ULONGLONG>(st.f_bavail) * unit;
  if (totalBytes) totalBytes->QuadPart = static_cast<ULONGLONG>(st.f_blocks) * unit;
  if (totalFree) totalFree->QuadPart = static_cast<ULONGLONG>(st.f_bfree) * unit;
  return TRUE;
}

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  // The caller must set dwLength first; a record of another size is refused before anything is
  // written to it.
  if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ULONGLONG physicalMb = 0, pageFileMb = 0;
  switch (ScriptedNumbers("ZE_SCRIPTED_MEMORY_FREE_MB", &physicalMb, &pageFileMb)) {
    case Scripted::kFail: SetLastError(ERROR_NOT_SUPPORTED); return FALSE;
    // The load is 50 because the totals are twice what is available.
    case Scripted::kYes:
      *status = {sizeof(MEMORYSTATUSEX), 50, 2 * physicalMb * kMegabyte, physicalMb * kMegabyte,
                 2 * pageFileMb * kMegabyte, pageFileMb * kMegabyte, 1ull << 47, 1ull << 47, 0};
      return TRUE;
    case Scripted::kNo: break;
  }
  struct sysinfo si;
  if (::sysinfo(&si) != 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // sysinfo reports in multiples of mem_unit. The 64-bit unit also makes the products below 64
  // bits wide.
  const ULONGLONG unit = si.mem_unit ? si.mem_unit : 1;
  status->ullTotalPhys = si.totalram * unit;
  status->ullAvailPhys = (static_cast<ULONGLONG>(si.freeram) + si.bufferram) * unit;
  status->ullTotalPageFile = (static_cast<ULONGLONG>(si.totalram) + si.totalswap) * unit;
  status->ullAvailPageFile = (static_cast<ULONGLONG>(si.freeram) + si.bufferram + si.freeswap) * unit;
  // The percentage in use, guarded against a total of 0: 2000 available of 8000 gives 100 - 25 =
  // 75.
  status->dwMemoryLoad = status->ullTotalPhys
                             ? static_cast<DWORD>(100 - status->ullAvailPhys * 100 / status->ullTotalPhys)
                             : 0;
  // A 64-bit process: the user half of a 47-bit address space.
  status->ullTotalVirtual = 1ull << 47;
  status->ullAvailVirtual = status->ullTotalVirtual;
  status->ullAvailExtendedVirtual = 0;
  return TRUE;
}

// Returns nothing, so a failure shows only in the last error and in a record left unchanged.
void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  MEMORYSTATUSEX ex{};
  // Required by the length check in GlobalMemoryStatusEx. The caller's own dwLength is not checked
  // but filled in.
  ex.dwLength = sizeof ex;
  if (!GlobalMemoryStatusEx(&ex)) return;
  status->dwLength = sizeof(MEMORYSTATUS);
  status->dwMemoryLoad = ex.dwMemoryLoad;
  status->dwTotalPhys = ex.ullTotalPhys;
  status->dwAvailPhys = ex.ullAvailPhys;
  status->dwTotalPageFile = ex.ullTotalPageFile;
  status->dwAvailPageFile = ex.ullAvailPageFile;
  status->dwTotalVirtual = ex.ullTotalVirtual;
  status->dwAvailVirtual = ex.ullAvailVirtual;
}
