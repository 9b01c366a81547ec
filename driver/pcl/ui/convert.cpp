// DrvConvertDevMode: the spooler converts DEVMODEs between versions and
// asks for the driver's default through it.

#include <cstring>
#include <vector>

#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/ui_exports.h"
#include "platform/base/exceptions.h"
#include "platform/base/last_error.h"

namespace {

constexpr LONG kSize351 = kDevmodeSize320 + kDriverExtra;

DWORD TotalSize(const DEVMODEW* d) { return ze::spooler::DevmodeSize(d); }

// Whether two DEVMODEs were written for different data files; a record too
// short to hold a stamp counts as without one.
bool OtherData(const DEVMODEW* in, const DEVMODEW* out) {
  const DWORD a = TotalSize(in), b = TotalSize(out);
  if (a != b) return true;
  constexpr DWORD kStampEnd = offsetof(DriverDevmode, stamp) + 4 * sizeof(WORD);
  if (a < kStampEnd) return false;
  const BYTE* x = reinterpret_cast<const BYTE*>(in) + offsetof(DriverDevmode, stamp);
  const BYTE* y = reinterpret_cast<const BYTE*>(out) + offsetof(DriverDevmode, stamp);
  return std::memcmp(x, y, 4 * sizeof(WORD)) != 0;
}

}  // namespace

int ConvertDevmodeBody(DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode) {
  // Settings written for other data files are not carried over: the
  // device name alone, into an output that is a DEVMODE (its header holds
  // more than the name) and, when the caller says its size, no smaller.
  constexpr LONG kNameBytes = sizeof(DEVMODEW::dmDeviceName);
  // An input that cannot be read as a DEVMODE gives nothing, not a part.
  if ((mode == CDM_CONVERT || mode == CDM_CONVERT351) && in && !CheckedDevmodeSize(in)) return 0;
  if (mode == CDM_CONVERT && in && out && OtherData(in, out) && TotalSize(in) > 0 && TotalSize(out) > 0 &&
      (!needed || *needed >= kNameBytes)) {
    std::memmove(out->dmDeviceName.b, in->dmDeviceName.b, kNameBytes);
    return 1;
  }
  if (!needed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (mode) {
    case CDM_CONVERT: {
      const LONG size = out ? static_cast<LONG>(TotalSize(out)) : 0;
      if (!out || size == 0 || *needed < size || ConvertDevmodeCopy(in, out) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      *needed = size;
      return 1;
    }
    case CDM_CONVERT351:
      if (!out || *needed < kSize351) {
        *needed = kSize351;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      out->dmSpecVersion.set(0x320);
      out->dmSize.set(kDevmodeSize320);
      out->dmDriverVersion.set(0x350);
      out->dmDriverExtra.set(kDriverExtra);
      if (ConvertDevmodeCopy(in, out) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      *needed = kSize351;
      return 1;
    case CDM_DRIVER_DEFAULT:
      if (!out || *needed < static_cast<LONG>(kDriverDevmodeSize)) {
        *needed = kDriverDevmodeSize;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      return 2;
    default:
      return 0;
  }
}

static BOOL DrvConvertDevModeBody(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode) {
  const int r = ConvertDevmodeBody(in, out, needed, mode);
  if (r != 2) return r == 1 ? TRUE : FALSE;
  HANDLE printer = nullptr;
  if (!printerName || !OpenPrinterW(printerName, &printer, nullptr)) return FALSE;
  DriverDevmode built;
  BOOL ok = FALSE;
  DWORD bytes = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &bytes);
  std::vector<BYTE> info(bytes ? bytes : 1);
  if (bytes && GetPrinterDriverW(printer, nullptr, 2, info.data(), bytes, &bytes)) {
    DataStamp stamp;
    std::memset(&stamp, 0, sizeof stamp);
    LPCWSTR model = reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pName;
    LoadModelData(model, &stamp, FALSE);
    if (const ModelDataFault* fault = ModelDataFaultOf(model)) {
      SetLastError(fault->error);
    } else if (BuildDefaultDevmodeForPrinter(&built, printerName, printer)) {
      WriteStamp(built, stamp);
      std::memcpy(out, &built, sizeof built);
      *needed = kDriverDevmodeSize;
      ok = TRUE;
    }
  }
  ClosePrinter(printer);
  return ok;
}

extern "C" ZE_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* needed,
                                                   DWORD mode) {
  return ze::NoExceptionOut<BOOL>(FALSE, [&] { return DrvConvertDevModeBody(printerName, in, out, needed, mode); });
}
