#include "driver/common/job/job_info.h"

#include <algorithm>
#include <cstring>

#include "platform/module/module.h"
#include "platform/strings/wide.h"
#include "xpsripfilter/records/job_info_call.h"

namespace {
typedef int(WINAPI* PFN_GetPrintingApplication)(DWORD reserved, char* buffer, DWORD* size);
}

BOOL CallJobInfoModule(LPCWSTR modulePath, char (&record)[kPrintingApplicationBytes]) {
  std::memset(record, 0, sizeof record);
  const ze::LoadedModule m(modulePath);
  if (!m) return FALSE;
  auto get = m.Export<PFN_GetPrintingApplication>("GetPrintingApplication");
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
  return ok;
}

namespace {
typedef int(WINAPI* PFN_GetJobInfoAccessCtrlCmd)(int mode, const void* request, char* buffer1, DWORD* size1,
                                                 char* buffer2, DWORD* size2);
}  // namespace

bool CallJobInfoCmd(LPCWSTR modulePath, int mode, const void* request, size_t extra, std::vector<BYTE>& out) {
  out.clear();
  ze::LoadedModule m(modulePath);
  JobInfoCmdText text;
  auto call = m.Export<PFN_GetJobInfoCmd>("GetJobInfoCmd");
  if (!request || !CallJobInfoCmdTwice(call, mode, request, 0xFFFFFFFFu, extra, text)) return false;
  out.assign(text.bytes.begin(), text.bytes.begin() + std::min<size_t>(text.answered, text.bytes.size()));
  return true;
}

bool CallJobInfoAccessCtrlCmd(LPCWSTR modulePath, const JobInfoAccessRequest& request, std::vector<BYTE>& command,
                              std::vector<BYTE>& access) {
  command.clear();
  access.clear();
  ze::LoadedModule m(modulePath);
  auto call = m.Export<PFN_GetJobInfoAccessCtrlCmd>("GetJobInfoAccessCtrlCmd");
  if (!call) return false;
  DWORD size1 = 0, size2 = 0;
  if (call(4, &request, nullptr, &size1, nullptr, &size2) != 1 || size1 == 0 || size2 == 0) return false;
  std::vector<BYTE> one(size1, 0), two(size2, 0);
  DWORD answered1 = size1, answered2 = size2;
  if (call(4, &request, reinterpret_cast<char*>(one.data()), &answered1, reinterpret_cast<char*>(two.data()),
           &answered2) != 0)
    return false;
  one.resize(std::min<size_t>(answered1, one.size()));
  two.resize(std::min<size_t>(answered2, two.size()));
  command = std::move(one);
  access = std::move(two);
  return true;
}

int JobInfoWatermarkIsOn(LPCWSTR modulePath, LPCWSTR printerName) {
  typedef int(WINAPI * PFN_IsOn)(LPCWSTR printerName);
  ze::LoadedModule m(modulePath);
  auto on = m.Export<PFN_IsOn>("JobInfoWMK_IsJobInfoWMK_ONW");
  return on ? on(printerName) : -1;
}
