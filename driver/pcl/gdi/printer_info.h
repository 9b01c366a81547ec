#pragma once
// What the graphics module asks the spooler about its printer.

#include "platform/base/types.h"
#include "platform/spooler/spooler.h"

// The printer's level-2 information in a block from the global heap (the
// caller frees it), or null.
PRINTER_INFO_2W* GetPrinterInfo2(HANDLE printer);
// The driver's data file (driver information level 2); an empty path when
// the query fails or the path does not fit.
void GetDriverDataFile(HANDLE printer, LPWSTR out, DWORD size);
// The first dependent file ending in ".CAP" (any case, a name longer than
// four characters); FALSE when there is none.
BOOL GetCapFileName(HANDLE printer, LPWSTR out, DWORD size);
