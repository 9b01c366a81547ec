#include "psplugin/common/spooler_info.h"

#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

template <typename Call>
std::vector<BYTE> Query(Call call) {
  DWORD needed = 0;
  call(nullptr, 0, &needed);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!call(buffer.data(), needed, &needed)) return {};
  return buffer;
}

}  // namespace

std::vector<BYTE> PrinterInfoOf(HANDLE printer, DWORD level) {
  return Query([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterW(printer, level, b, n, need); });
}

std::vector<BYTE> DriverInfoOf(HANDLE printer, DWORD level) {
  return Query([&](LPBYTE b, DWORD n, LPDWORD need) { return GetPrinterDriverW(printer, nullptr, level, b, n, need); });
}

std::vector<BYTE> JobInfoOf(HANDLE printer, DWORD job_id, DWORD level) {
  return Query([&](LPBYTE b, DWORD n, LPDWORD need) { return GetJobW(printer, job_id, level, b, n, need); });
}
