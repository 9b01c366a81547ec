#include "driver/common/job/job_info.h"

#include <cstring>

#include "platform/module/module.h"

namespace {
typedef int(WINAPI* PFN_GetPrintingApplication)(DWORD reserved, char* buffer, DWORD* size);
}

BOOL CallJobInfoModule(LPCWSTR modulePath, char (&record)[kPrintingApplicationBytes]) {
  std::memset(record, 0, sizeof record);
  if (!modulePath || !*modulePath) return FALSE;
  HMODULE m = LoadLibraryW(modulePath);
  if (!m) return FALSE;
  auto get = reinterpret_cast<PFN_GetPrintingApplication>(GetProcAddress(m, "GetPrintingApplication"));
  BOOL ok = FALSE;
  if (get) {
    DWORD n = kPrintingApplicationBytes;
    ok = get(0, record, &n) == 0;
    if (ok) {
      record[kPrintingExecutableAt - 1] = 0;
      record[kPrintingApplicationBytes - 1] = 0;
    } else {
      std::memset(record, 0, sizeof record);
    }
  }
  FreeLibrary(m);
  return ok;
}
