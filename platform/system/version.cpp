/*
 * Reports a fixed system version, and processor facts that are partly fixed and partly read from
 * the host. The version calls share one set of constants, so they agree with each other.
 * ZeWorkerThreads starts from the same core count as GetSystemInfo but lets the environment lower
 * it.
 */
#include "platform/system/version.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/base/last_error.h"

namespace {

constexpr DWORD kMajor = 10, kMinor = 0, kBuild = 19045;

// Serves the wide and the narrow structure through their common field names. It leaves
// dwOSVersionInfoSize alone, which GetVersionExW reads again afterwards.
template <typename Info>
void Fill(Info* info) {
  info->dwMajorVersion = kMajor;
  info->dwMinorVersion = kMinor;
  info->dwBuildNumber = kBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
}

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Fill(info);
  // Only this size shows that the caller's memory reaches past the shorter structure.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
    ex->wServicePackMajor = ex->wServicePackMinor = ex->wSuiteMask = 0;
    ex->wProductType = 1;  // a workstation
    ex->wReserved = 0;
  }
  return TRUE;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Fill(info);
  return TRUE;
}

// Gives 0x4A65000A, as 19045 is 0x4A65.
DWORD GetVersion() { return kMajor | (kMinor << 8) | (kBuild << 16); }

void GetSystemInfo(LPSYSTEM_INFO info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwPageSize = static_cast<DWORD>(sysconf(_SC_PAGESIZE));
  info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFull);
  unsigned n = std::thread::hardware_concurrency();
  info->dwNumberOfProcessors = n ? n : 1;
  // Sets one bit per processor: 8 give 0xFF. Shifting a 64-bit value by 64 is undefined, so 64 or
  // more take the full mask.
  info->dwActiveProcessorMask = n >= 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << info->dwNumberOfProcessors) - 1;
  info->dwProcessorType = 8664;
  info->dwAllocationGranularity = 65536;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info) { GetSystemInfo(info); }

int ZeWorkerThreads() {
  int n = static_cast<int>(std::thread::hardware_concurrency());
  if (n <= 0) n = 1;
  if (const char* cap = std::getenv("ZE_THREADS"); cap && *cap) {
    char* end = nullptr;
    const long v = std::strtol(cap, &end, 10);
    // With 8 cores, "4" gives 4 and "16" stays 8; "4x", "0" and negative numbers are ignored.
    if (end && *end == 0 && v > 0) n = static_cast<int>(std::min<long>(v, n));
  }
  return n;
}
