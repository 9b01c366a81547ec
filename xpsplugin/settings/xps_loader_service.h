#pragma once
// The density-calibration loader service for a shared printer of the XPS
// driver, named by the plug-in's data file.

#include "platform/base/types.h"
#include "platform/spooler/spooler.h"

// 1 when the service exists (made when missing, its program's path quoted)
// and is registered for the printer's driver; 0 when the service manager
// cannot be opened, the service cannot be made or the driver's value cannot
// be written (then nothing is left behind).
int RegisterXpsDcsLoaderService(const PRINTER_INFO_2W* info);
// The same for the printer behind `printer` when it is shared.
void RegisterXpsDcsLoaderServiceWhenShared(HANDLE printer);
