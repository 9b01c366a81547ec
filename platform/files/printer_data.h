#pragma once
// Where a printer is installed in the machine root and where its printer
// data live. A printer registered from a folder elsewhere
// (RegisterPrinterFolder) is installed into <machine root>/printers/<name>,
// as a spooler adds a printer; the folder given is only read.

#include <string>
#include <string_view>

namespace ze::files {

// The printer's folder in the machine root, <machine root>/printers/<name>
// (found without regard to case; it need not exist yet): where it keeps its
// stored DEVMODEs, its driver folder and its printer data. Empty for a name
// that is not a bare name.
std::string InstalledPrinterFolder(std::u16string_view name);
// The file of the printer's data (GetPrinterDataW, its PrinterDriverData
// key): data.ini of its installed folder, or empty for no such printer. The
// data.ini of the folder given for a registered printer is its first data:
// copied into the installed folder when the printer is first used and again
// whenever that file changes (the printer added anew from it).
std::string PrinterDataFile(std::u16string_view name);

}  // namespace ze::files
