#pragma once
// The printer-level entries of ZEHS_UI that its other parts call.

#include "platform/base/types.h"
#include "platform/spooler/spooler.h"

// 1 after a full initialisation, 0 when the printer was set up before or
// its driver cannot be read.
extern "C" ZE_EXPORT int WINAPI InitStrataPrinterData(HANDLE printer);
// Switches a local printer to the driver's own print processor (data-file
// item 42) when that processor is installed and the printer uses another.
extern "C" ZE_EXPORT void WINAPI SelectStrataPrintProcessor(const PRINTER_INFO_2W* info);
