// The exports the maker's installer calls: the installed options found out
// again, and the install-time duplex choice handed to the printer.

#include <string>

#include "driver/core/lookups.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/settings/xps_installed_options.h"

extern "C" ZE_EXPORT int WINAPI ConfigDeviceOptionExp(HANDLE printer, LPCWSTR driverName) {
  try {
    if (!driverName) return 0;
    if (!XpsGetModelDefaults(driverName)) XpsLoadModelData(driverName, nullptr, FALSE);
    XpsUpdateDeviceOptionsFromPrinter(printer, driverName, FALSE, TRUE);
  } catch (...) {
  }
  return 0;
}

// `driverName` names the model whose option modules and data files apply.
extern "C" ZE_EXPORT int WINAPI NotifyDrvInstToPrinter(HANDLE printer, LPCWSTR driverName) {
  try {
    HGLOBAL block = AllocPrinterInfo(printer, 2);
    if (!block) return 0;
    const auto* info = static_cast<const PRINTER_INFO_2W*>(block);
    const std::u16string name = info->pPrinterName ? info->pPrinterName : u"";
    const std::u16string port = info->pPortName ? info->pPortName : u"";
    GlobalFree(block);
    int value = 0;
    if (port.size() >= 3 && ze::EqualsNoCase(std::u16string_view(port).substr(0, 3), u"USB")) {
      WCHAR module[MAX_PATH] = {};
      XpsGetUsbExtModulePath(printer, driverName, module);
      HMODULE usb = module[0] ? LoadLibraryW(module) : nullptr;
      if (!usb) return 0;
      char data[MAX_PATH] = {};
      XpsGetUsbExtDataPath(printer, driverName, data);
      // The printer's name is a section of the option file, never a path.
      value = static_cast<int>(GetPrivateProfileIntW(name.c_str(), u"DrvInst_DuplexPrinting", 0,
                                                     ze::Utf8ToUtf16(data).c_str()));
      FreeLibrary(usb);
    }
    return ApplyDrvInstDuplex(printer, name.c_str(), value);
  } catch (...) {
    return 0;
  }
}
