#pragma once
// Which options are installed on a printer: asked of the printer through
// the maker's network or USB option module when its port allows, else the
// stored values; written as the printer data SourceOption and DeviceOption
// and mirrored into the module INI. Also the install-time duplex default.

#include "platform/base/types.h"

// Callers: the printer-initialisation event (network 1, USB 0), the device
// sheet (1, 1), ConfigDeviceOptionExp (0, 1).
void XpsUpdateDeviceOptionsFromPrinter(HANDLE printer, LPCWSTR driverName, BOOL askNetwork, BOOL allowUsb);

// The options an option data file reports for a printer ("Installed" of its
// section, or'ed with the model's InstalledOptions) over the start flags.
struct XpsReportedOptions {
  WORD sourceOption;
  WORD deviceOption;
};
XpsReportedOptions XpsOptionsFromInstalled(UINT installed, WORD startFlags, BOOL duplexFromInstalled);

// The printer's global default DEVMODE (else that of its level-2
// information, else the driver's default) stored again, with duplex
// (DMDUP_VERTICAL) for value 2, when the model's default duplex becomes 2
// in its cache too. 0, or 2 when the DEVMODE cannot be stored.
int ApplyDrvInstDuplex(HANDLE printer, LPCWSTR printerName, int value);
