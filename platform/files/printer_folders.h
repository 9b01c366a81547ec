#pragma once
// Where each printer's folder is (platform/spooler/spooler.h describes what
// it holds). Here, below the spooler and the registry, because both reach
// a printer's data through it: GetPrinterDataW and the printer's
// PrinterDriverData key are one store.

#include <string>
#include <string_view>
#include <vector>

namespace ze::files {

// The printer `name` lives in `native_folder` for the rest of the process.
// False for a name that is not a bare name.
bool RegisterPrinterFolder(std::u16string_view name, const std::string& native_folder);
// The folder of a printer (registered or under the machine root), or empty.
std::string PrinterFolder(std::u16string_view name);
// Every printer of the process: the registered ones whose folder still
// exists, in the order registered, then those under the machine root; one
// entry per name (ignoring case).
std::vector<std::u16string> PrinterNames();

}  // namespace ze::files
