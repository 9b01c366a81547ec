#pragma once
// The printer-level entries of ZEBJ_UI: a printer was installed, a new
// driver version replaced the old one, a job may print. They prepare the
// per-machine folder and INI, register the print processor, store the
// install-time printer data and copy the installed options the installer
// left in ZEPOPT.DAT (Windows folder, a section per printer) into the
// printer's data.

#include "platform/base/types.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"

extern "C" {
ZE_EXPORT BOOL WINAPI DevQueryPrintEx(DEVQUERYPRINT_INFO* info);
// INITIALIZE sets the printer up; every other event (CACHE_REFRESH only
// concerned systems this one is not) answers TRUE at once.
ZE_EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LONG_PTR parameter);
ZE_EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info);
}

// The install-time work both entries share; 1 done, 0 when stopped early
// (no printer information, the substitutions could not be seeded, or the
// printer was set up before).
int InstallTimeSetup(HANDLE printer, BOOL upgrade);
// A local printer not handled last in this process gets "ZRLAPP3".
void SetupPrintProcessor(HANDLE printer);
// Puts a local printer back on "ZRLAPP3" when that processor is installed
// and the printer uses another.
void RestorePrintProcessor(const PRINTER_INFO_2W* info);
// Readable by every user. Writes stay the owner's: a file others can write
// would let one user steer what every user's jobs send.
BOOL GrantEveryoneReadWrite(LPCWSTR file);
// The options of the printer's ZEPOPT.DAT section into its data and the
// machine INI mirror.
void ApplyInstalledOptionsFile(HANDLE printer, const PRINTER_INFO_2W* info);
// The section "<model>,TrueType Substitutions" read with the model's default
// substitutions added and written back, through a scratch sheet state over
// the printer's font table; FALSE when the printer's data file is no font
// module or its table does not load (nothing is written then).
BOOL SeedFontSubstitutions(LPCWSTR printer, LPCWSTR model);

// For tests: the printer last handed to the print processor set-up is
// forgotten.
void ForgetPrintProcessorPrinterForTests();

// Strings of the module's own table.
constexpr UINT kStrFontSubstSection = 2041;  // "TrueType Substitutions"
constexpr UINT kStrOverlaySection = 2044;    // "Defined Overlay"
