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

std::string WideToCodePageText(UINT code_page, std::u16string_view text) {
  if (text.empty()) return std::string();
  const int n = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(code_page, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(code_page, 0, text.data(), n, out.data(), size, nullptr, nullptr);
  return out;
}
