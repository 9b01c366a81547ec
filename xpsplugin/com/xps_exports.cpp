// The exports the maker's installer calls: the installed options found out
// again, and the install-time duplex choice handed to the printer.

#include <string>

#include "driver/common/dialogs/device_settings.h"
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

// The USB option module and data file of the model `driverName` names.
static InstallDuplexFiles XpsUsbFiles(HANDLE printer, LPCWSTR driverName) {
  WCHAR module[MAX_PATH] = {};
  XpsGetUsbExtModulePath(printer, driverName, module);
  char data[MAX_PATH] = {};
  XpsGetUsbExtDataPath(printer, driverName, data);  // in the system code page
  return {module, ze::CodePageToUtf16(CP_ACP, data)};
}

extern "C" ZE_EXPORT int WINAPI NotifyDrvInstToPrinter(HANDLE printer, LPCWSTR driverName) {
  try {
    return NotifyInstallDuplex(printer, driverName, {true, true, XpsUsbFiles}, ApplyDrvInstDuplex);
  } catch (...) {
    return 0;
  }
}
