// DrvDocumentPropertySheets and DrvDevicePropertySheets: with the host's
// information they run the sheets; without it the document DEVMODE is
// filled without showing a sheet (DocumentPropertiesW's path).

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/core/devmode_builder.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/device_options.h"
#include "driver/core/exception_report.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/ui_exports.h"
#include "platform/base/last_error.h"
#include "platform/memory/memory.h"


LONG FillDocumentDevmode(DOCUMENTPROPERTYHEADER* h, const PRINTER_INFO_2W* printer, const DataStamp& stamp) {
  if (!h || !printer) return -1;
  // The caller's buffer is as large as it said; the header then says what
  // this driver needs.
  const DWORD outBytes = h->cbOut;
  h->cbOut = kDriverDevmodeSize;
  if (h->fMode == 0 || !h->pdmOut) return static_cast<LONG>(kDriverDevmodeSize);
  // An input that cannot be read as a DEVMODE is refused, not half taken.
  if ((h->fMode & DM_IN_BUFFER) && h->pdmIn && !CheckedDevmodeSize(h->pdmIn)) return -1;

  LPCWSTR name = h->pszPrinterName ? h->pszPrinterName : printer->pPrinterName;
  DriverDevmode d;
  if (!BuildDefaultDevmodeForPrinter(&d, name, h->hPrinter)) return -1;
  WriteStamp(d, stamp);
  if (HasCurrentStamp(printer->pDevMode, stamp)) {
    MergeDevmode(&d, printer->pDevMode);
    KeepPaper82LongSide(d);
  }
  DWORD fields = d.pub.dmFields.get();
  if ((h->fMode & DM_IN_BUFFER) && h->pdmIn) {
    // The input without DM_SCALE when the driver scales: a copy of its own
    // bytes, never more than its header says.
    const DWORD size = CheckedDevmodeSize(h->pdmIn);
    std::vector<BYTE> input(reinterpret_cast<const BYTE*>(h->pdmIn), reinterpret_cast<const BYTE*>(h->pdmIn) + size);
    if (size >= sizeof(DEVMODEW::dmFields) + offsetof(DEVMODEW, dmFields) &&
        (d.detailBits.get() & kDetailDriverScaling)) {
      auto* in = reinterpret_cast<DEVMODEW*>(input.data());
      in->dmFields.set(in->dmFields.get() & ~DM_SCALE);
    }
    if (size) MergeDevmode(&d, reinterpret_cast<const DEVMODEW*>(input.data()));
    KeepPaper82LongSide(d);
    fields |= d.pub.dmFields.get();
    d.pub.dmFields.set(fields);
  }
  ApplyDeviceOptions(h->hPrinter, d.bytes());
  if (!(h->fMode & (DM_UPDATE | DM_COPY))) return 1;
  if ((h->fMode & DM_IN_BUFFER) && CarriesOwnHeader(h->pdmOut, outBytes, d))
    std::memcpy(h->pdmOut, &d, sizeof d);
  else
    ConvertDevmodeMerge(&d, (h->fMode & DM_IN_BUFFER) ? h->pdmIn : nullptr, h->pdmOut, outBytes);
  return 1;
}

extern "C" ZE_EXPORT LONG WINAPI DrvDocumentPropertySheets(void* info, LONG_PTR lparam) {
  return GuardedEntry<LONG>(kCategoryDocumentPropertySheets, kIdDocumentPropertySheets, -1, [&]() -> LONG {
    if (info) return DocumentPropertySheetsBody(static_cast<PROPSHEETUI_INFO*>(info), lparam);
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lparam);
    if (!header) return -1;
    const ze::GlobalBlock block(AllocPrinterInfo(header->hPrinter, 2));
    if (!block) return -1;
    const auto* printer = static_cast<const PRINTER_INFO_2W*>(block.get());
    DataStamp stamp;
    std::memset(&stamp, 0, sizeof stamp);
    LoadModelData(printer->pDriverName, &stamp, FALSE);
    if (const ModelDataFault* fault = ModelDataFaultOf(printer->pDriverName)) {
      SetLastError(fault->error);
      return -1;
    }
    return FillDocumentDevmode(header, printer, stamp);
  });
}

static LONG DrvDevicePropertySheetsBody(void* info, LONG_PTR lparam) {
  if (!info) return -1;
  return DevicePropertySheetsBody(static_cast<PROPSHEETUI_INFO*>(info), lparam);
}

extern "C" ZE_EXPORT LONG WINAPI DrvDevicePropertySheets(void* info, LONG_PTR lparam) {
  return ze::NoExceptionOut<LONG>(-1, [&] { return DrvDevicePropertySheetsBody(info, lparam); });
}
