#pragma once
// The install-time defaults of a new printer's DEVMODEs: the driver's
// PostScript output option, paper and source from the capability file, and
// two-sided printing from the installer's files.

#include "platform/base/types.h"

// The global default DEVMODE (that of level 2 when there is none) with the
// model's defaults and zepopt.dat's duplex default, written back as level
// 8. 1 when written.
int ApplyInstallDefaults(HANDLE printer);

// The installer's duplex default (DrvInst_DuplexPrinting of `section` in
// the file USBExtDAT names in the user's application-data folder) into the
// user's and the global default DEVMODE: 0 done, 1 no install file, 2 a
// DEVMODE not written (the export NotifyDrvInstToPrinter).
int ApplyInstallerDuplex(HANDLE printer, LPCWSTR section);
