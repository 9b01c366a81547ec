// DrvConvertDevMode: the spooler converts DEVMODEs between versions and
// asks for the driver's default through it.

#include <cstring>

#include "driver/core/cap_ini.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/base/exceptions.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"

namespace {

// Settings of other sizes or other model data are not carried over.
bool OtherData(const DEVMODEW* in, const DEVMODEW* out) {
  const DWORD a = ze::spooler::DevmodeSize(in), b = ze::spooler::DevmodeSize(out);
  // Equal sizes below the full Strata size count as the same data, because such a block is too
  // short to hold the stamp compared below.
  if (a != b) return true;
  if (a < kStrataDevmodeSize) return false;
  const BYTE* x = reinterpret_cast<const BYTE*>(in) + offsetof(StrataDevmode, dataStamp);
  const BYTE* y = reinterpret_cast<const BYTE*>(out) + offsetof(StrataDevmode, dataStamp);
  return std::memcmp(x, y, 4 * sizeof(WORD)) != 0;
}

}  // namespace

static BOOL DrvConvertDevModeBody(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* size, DWORD mode) {
  // Reports success but leaves the output and the size untouched, so the caller keeps the settings
  // already in its output block.
  if (mode == CDM_CONVERT && in && out && OtherData(in, out)) return TRUE;
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A negative size is taken as 0 before the conversion to an unsigned count, where it would look
  // huge.
  DWORD bytes = *size > 0 ? static_cast<DWORD>(*size) : 0;
  int r = StrataConvertDevmodeStep(in, out, &bytes, mode);
  *size = static_cast<LONG>(bytes);
  // Result 2 on a request for the default means the block has to be built here from the printer
  // itself. In any other mode a 2 ends as FALSE.
  if (r == 2 && mode == CDM_DRIVER_DEFAULT) {
    r = 0;
    HANDLE printer = nullptr;
    if (printerName && OpenPrinterW(printerName, &printer, nullptr) && printer) {
      if (const ze::GlobalBlock info{GetPrinterDriverAlloc(printer, 2)}) {
        const DataStamp stamp = CurrentStrataStamp(static_cast<const DRIVER_INFO_2W*>(info.get())->pName);
        StrataDevmode built;
        if (BuildStrataDefaultForPrinter(&built, printerName, printer, stamp)) {
          // Built in a local block and copied only on success, so a failed build leaves the output
          // as it was.
          std::memcpy(out, &built, sizeof built);
          r = 1;
        }
      }
      ClosePrinter(printer);
    }
  }
  return r == 1 ? TRUE : FALSE;
}

// Stops exceptions at the exported boundary, where they turn into FALSE.
extern "C" ZE_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* size,
                                                   DWORD mode) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&] { return DrvConvertDevModeBody(printerName, in, out, size, mode); });
}
