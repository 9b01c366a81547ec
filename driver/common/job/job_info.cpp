#include "driver/common/job/job_info.h"

#include "platform/module/module.h"

namespace {
typedef BOOL(WINAPI* PFN_GetPrintingApplication)(DWORD reserved, char* buffer, DWORD* size);
}

BOOL CallJobInfoModule(LPCWSTR modulePath, char* application, DWORD size) {
  if (!application || !size) return FALSE;
  application[0] = 0;
  if (!modulePath || !*modulePath) return FALSE;
  HMODULE m = LoadLibraryW(modulePath);
  if (!m) return FALSE;
  auto get = reinterpret_cast<PFN_GetPrintingApplication>(GetProcAddress(m, "GetPrintingApplication"));
  BOOL ok = FALSE;
  if (get) {
    DWORD n = size;
    ok = get(0, application, &n);
    application[size - 1] = 0;
    if (!ok) application[0] = 0;
  }
  FreeLibrary(m);
  return ok;
}
