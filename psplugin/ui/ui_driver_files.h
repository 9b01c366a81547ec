#pragma once
// The driver files and printer facts the user-interface plug-in reads, the
// crypto module's defaults, and the rights it grants on files it writes.

#include <optional>
#include <vector>
#include <string>

#include "platform/base/types.h"
#include "psplugin/common/ps_oem_devmode.h"

// The plug-in INI and capability file of the printer's driver, into the
// process-wide state (the capability path is cleared first). 1 when a file
// of either kind is among the dependent files.
BOOL FindDriverIniFiles(HANDLE printer, std::u16string& plugin_ini);

// The last dependent file whose name ends in ".ver" (any case); 1 when found.
BOOL FindDriverVerFile(HANDLE printer, std::u16string& path);

// The local printer-driver directory, "\3" and "\" and the file name.
// `capacity` is in bytes on the way in and the result's bytes (its NUL
// included) on the way out. 0 when the directory cannot be had, or when
// the whole path does not fit: `out` then holds the directory and "\3".
BOOL BuildDriverFilePath(LPWSTR out, DWORD* capacity, LPCWSTR file_name);

// Non-zero for a shared printer or a printer connection.
BOOL IsSharedOrNetworkPrinter(HANDLE printer);

// The crypto module's defaults: its GetDefaultSetting, looked up in the
// module the capability key CryptoDll names (a bare name in the driver
// file directory), loaded for the call only. Nothing without the key, the
// module, the export or a zero answer.
std::optional<CryptoSettings> ReadCryptoDefaults(HANDLE printer, const std::u16string& capability_file);

// What the defaults of a new part take from the installed driver.
PsUiDefaultSource PsUiDefaultsOf(HANDLE printer);

// The plug-in asks that every user may read and write a file it made. The
// files of this machine keep the rights they have; the asks are recorded.
BOOL OpenFileAccess(LPCWSTR path, PVOID security_descriptor);
BOOL SetTakeOwnershipPrivilege(BOOL enable);
namespace ze::psui {
// The paths OpenFileAccess was asked for since the last take.
std::vector<std::u16string> TakeFileAccessCalls();
}  // namespace ze::psui
