// DrvDocumentPropertySheets: without the host's information the document
// DEVMODE is filled without a sheet (its size first); with it the sheet's
// reasons run over a StrataUiState. A printer default of another driver or
// of older model data is rebuilt first, whenever a caller wants a DEVMODE.

#include <cstring>

#include "driver/core/lookups.h"
#include "driver/strata/ui/sheet_state.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/base/exceptions.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"

namespace {

bool SameBytes(const DEVMODEW* a, const DEVMODEW* b) {
  const DWORD n = ze::spooler::DevmodeSize(a);
  return n && n == ze::spooler::DevmodeSize(b) && std::memcmp(a, b, n) == 0;
}

// Stores a fresh default in place of a stale one; `block` becomes the
// printer information read again after the store (empty when that re-read
// fails). A store that fails keeps the old default: the information never
// points at the fresh block once this returns.
void RebuildStaleDefault(DOCUMENTPROPERTYHEADER* h, ze::GlobalBlock& block, const DataStamp& stamp) {
  auto* printer = static_cast<PRINTER_INFO_2W*>(block.get());
  if (!(h->fMode & DM_OUT_BUFFER) || !printer->pDevMode || HasCurrentStrataStamp(printer->pDevMode, stamp))
    return;
  HANDLE admin = nullptr;
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!h->pszPrinterName || !OpenPrinterW(h->pszPrinterName, &admin, &access) || !admin) return;
  StrataDevmode fresh;
  LPCWSTR name = h->pszPrinterName ? h->pszPrinterName : printer->pPrinterName;
  if (!BuildStrataDefaultForPrinter(&fresh, name, h->hPrinter, stamp)) {
    ClosePrinter(admin);
    return;
  }
  DEVMODEW* old = printer->pDevMode;
  // The application handed back the old default: nothing of its own in it.
  if ((h->fMode & DM_IN_BUFFER) && h->pdmIn && SameBytes(h->pdmIn, old)) {
    h->pdmIn = nullptr;
    h->fMode &= ~DM_IN_BUFFER;
  }
  printer->pDevMode = &fresh.pub;
  const BOOL stored = SetPrinterW(admin, 2, reinterpret_cast<LPBYTE>(printer), 0);
  printer->pDevMode = old;
  ClosePrinter(admin);
  if (stored) block.reset(AllocPrinterInfo(h->hPrinter, 2));
}

}  // namespace

static LONG DrvDocumentPropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lparam) {
  auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : lparam);
  if (!h) return -1;
  ze::GlobalBlock block(AllocPrinterInfo(h->hPrinter, 2));
  if (!block) return -1;
  const DataStamp stamp = CurrentStrataStamp(static_cast<const PRINTER_INFO_2W*>(block.get())->pDriverName);
  RebuildStaleDefault(h, block, stamp);
  if (!block) return -1;
  const auto* printer = static_cast<const PRINTER_INFO_2W*>(block.get());
  LONG result;
  if (!info) {
    const DWORD outBytes = h->cbOut;
    h->cbOut = kStrataDevmodeSize;
    result = h->fMode == 0 ? static_cast<LONG>(kStrataDevmodeSize)
                           : StrataFillDocumentDevmode(h, printer, stamp, outBytes);
  } else {
    result = DocumentSheetReason(info, lparam, h, printer, stamp);
  }
  return result;
}

extern "C" ZE_EXPORT LONG WINAPI DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam) {
  return ze::NoExceptionOut<LONG>(-1, [&] { return DrvDocumentPropertySheetsBody(info, lparam); });
}
