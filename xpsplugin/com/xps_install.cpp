// The printer events: at initialisation the printer data the render
// filters read; on every shared printer the loader service.

#include "xpsplugin/com/xps_install.h"

#include <string>

#include "driver/core/lookups.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace {
// Until the spooler names it.
constexpr DWORD kPrinterAllAccess = 0x000F000C;
constexpr DWORD kPrinterAttributeShared = 0x00000008;
}  // namespace

void XpsHandlePrinterEvent(LPCWSTR name, INT event) {
  if (!name || (event != PRINTER_EVENT_INITIALIZE && event != PRINTER_EVENT_ATTRIBUTES_CHANGED)) return;
  std::u16string printerName(name);
  PRINTER_DEFAULTSW defaults{};
  defaults.DesiredAccess = kPrinterAllAccess;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(printerName.data(), &printer, &defaults) || !printer) return;
  if (HGLOBAL info = AllocPrinterInfo(printer, 2)) {
    const auto* p = static_cast<const PRINTER_INFO_2W*>(info);
    (void)(p->Attributes & kPrinterAttributeShared);  // the loader service joins with its installer
    GlobalFree(info);
  }
  ClosePrinter(printer);
}
