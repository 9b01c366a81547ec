/*
 * Answers questions about one printer from the spooler: its level-2 information in an allocated
 * block, the driver's data file path in the caller's buffer, and the .CAP file, whose search is
 * left to the core lookup.
 */
#include "driver/pcl/gdi/printer_info.h"

#include <vector>

#include "driver/core/cap_ini.h"
#include "driver/core/lookups.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"

PRINTER_INFO_2W* GetPrinterInfo2(HANDLE printer) {
  return static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
}

void GetDriverDataFile(HANDLE printer, LPWSTR out, DWORD size) {
  if (!out || !size) return;
  out[0] = 0;
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (!needed) return;
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (!info->pDataFile) return;
  const size_t n = std::char_traits<char16_t>::length(info->pDataFile);
  // `size` counts characters, not bytes: 260 admits a path of up to 259 and its null. A longer
  // path is left out, not cut.
  if (n + 1 > size) return;
  std::char_traits<char16_t>::copy(out, info->pDataFile, n + 1);
}

BOOL GetCapFileName(HANDLE printer, LPWSTR out, DWORD size) { return FindDriverCapFile(printer, out, size); }
