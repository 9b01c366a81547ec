#include "platform/spooler/printer_ansi.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  DWORD wideSize = 0;
  GetPrinterW(printer, 2, nullptr, 0, &wideSize);
  if (wideSize == 0) return FALSE;
  std::vector<BYTE> wide(wideSize);
  if (!GetPrinterW(printer, 2, wide.data(), wideSize, &wideSize)) return FALSE;
  const auto* w = reinterpret_cast<const PRINTER_INFO_2W*>(wide.data());
  const LPCWSTR texts[] = {w->pServerName, w->pPrinterName, w->pShareName,  w->pPortName,
                           w->pDriverName, w->pComment,     w->pLocation,   w->pSepFile,
                           w->pPrintProcessor, w->pDatatype, w->pParameters};
  std::vector<std::string> ansi;
  DWORD total = sizeof(PRINTER_INFO_2A);
  for (LPCWSTR t : texts) {
    ansi.push_back(ze::Utf16ToCodePage(CP_ACP, t));
    if (t) total += static_cast<DWORD>(ansi.back().size() + 1);
  }
  if (needed) *needed = total;
  if (!buffer || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* a = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
  std::memset(a, 0, sizeof *a);
  char* at = reinterpret_cast<char*>(buffer) + sizeof(PRINTER_INFO_2A);
  LPSTR* fields[] = {&a->pServerName, &a->pPrinterName, &a->pShareName,      &a->pPortName,
                     &a->pDriverName, &a->pComment,     &a->pLocation,       &a->pSepFile,
                     &a->pPrintProcessor, &a->pDatatype, &a->pParameters};
  for (size_t i = 0; i < ansi.size(); ++i) {
    if (!texts[i]) continue;
    std::memcpy(at, ansi[i].c_str(), ansi[i].size() + 1);
    *fields[i] = at;
    at += ansi[i].size() + 1;
  }
  a->Attributes = w->Attributes;
  a->Priority = w->Priority;
  a->DefaultPriority = w->DefaultPriority;
  a->StartTime = w->StartTime;
  a->UntilTime = w->UntilTime;
  a->Status = w->Status;
  a->cJobs = w->cJobs;
  a->AveragePPM = w->AveragePPM;
  return TRUE;
}
