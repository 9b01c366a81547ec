#pragma once
// The installed options of the printer as the PostScript driver keeps them
// in its printer data: FeatureKeyword, a list of "keyword\0option\0\n"
// entries ended by two zero bytes, and FeatureKeywordSize, the bytes used.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/types.h"
#include "platform/ui/window.h"

inline constexpr DWORD kFeatureKeywordBytes = 256;

// What an option data file says of one printer.
struct InstalledOptions {
  DWORD installed = 0;  // bits 0-3 trays, 4 feeder, 5 duplex, 6 finisher
  DWORD memoryMb = 0;
  bool storage = false;
  DWORD punchType = 0;
  DWORD jobLimitation = 0;
  DWORD spotColor = 0;
};

// The option of `keyword` in the list's first `count` bytes set to
// `option`; the new byte count. A keyword the list lacks leaves it as it
// is (cut after its two zero bytes); a rewrite that would not fit
// `capacity` is skipped.
DWORD SetFeatureKeywordOption(BYTE* buffer, DWORD capacity, DWORD count, std::string_view keyword,
                              std::string_view option);

// The keywords and options to write, in their order: InstalledMemory only
// for a known size, ZESpecialTonerInstalled only for a known toner.
std::vector<std::pair<std::string, std::string>> OptionKeywords(const InstalledOptions& options, bool windows6);

// The printer's section of the option data file (Random Access Memory and
// SD Card as the machine-wide file and the network module's file have
// them).
InstalledOptions ReadInstalledOptions(const std::u16string& file, const std::u16string& printer);

// From zepopt.dat in the Windows folder, when it is there: the user paper
// names into the plug-in INI's [Usertype] and the options into
// FeatureKeyword, when the printer data has one of at most 256 bytes.
void WriteInstalledOptionKeywords(HANDLE printer);

// Which read of the printer's own report: by its port (the USB module for
// a port named USB..., else the network module, at the page's activation
// and for the installer), or on the user's request (the network module).
enum class OptionRead { kByPort, kOnRequest };

// The options the printer reports through the option module the road
// chooses (a bare name of the capability file, loaded from the plug-in's
// folder), the user paper names of its data file copied into the plug-in
// INI. False, with nothing changed, when a module is missing or fails.
bool ReadReportedOptions(HANDLE printer, OptionRead road, HWND window, InstalledOptions& options);

// Whether the network option module can be loaded and says the printer can
// report its options (the printer sheet offers the request only then).
bool NetworkOptionsOffered(HANDLE printer);
// The network option module's IsValidPort for the printer; FALSE without
// the module.
BOOL IsNetworkPortValid(HANDLE printer);

// The printer event of a new printer: the user-mode driver's name in the
// printer data, the installed options. 1 when that name cannot be written.
int OnPrinterInitialize(LPCWSTR printer_name);
// The installer's detection: the options the printer reports through the
// USB option module (a port named USB...) or the network option module,
// both bare names of the capability file loaded from the plug-in's folder,
// into FeatureKeyword. FALSE, with nothing changed, when a module is
// missing or fails.
BOOL DetectInstalledOptions(HANDLE printer);
