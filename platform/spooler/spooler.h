#pragma once
// Printers of this machine.
//
// A printer is a folder, <machine root>/printers/<name>/, or any folder the
// host registers for a name (RegisterPrinterFolder, for `--printer DIR`):
//   printer.ini   [Printer] ServerName, ShareName, PortName, DriverName,
//                 Comment, Location, PrintProcessor, Datatype, Attributes;
//                 [Driver] Name, Version, Environment, DriverPath, DataFile,
//                 ConfigFile, HelpFile, MonitorName, DefaultDataType,
//                 DependentFiles (names separated by ';'). Driver file names
//                 are bare names of files in driver/ and come back as full
//                 paths.
//   data.ini      printer data: one section per key ("PrinterDriverData"
//                 for GetPrinterDataW), one line per value:
//                 Name=SZ:text | SZH:hex | DWORD:number | BINARY:hex |
//                 MULTI_SZ:hex | EXPAND_SZ:hex (hex of the value's bytes).
//   driver/       the driver files (capability file, data files).
//   forms/        forms.

#include <string>

#include "platform/base/types.h"
#include "platform/files/typed_value.h"

struct DEVMODEW;
typedef void* PSECURITY_DESCRIPTOR;

struct PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  DEVMODEW* pDevMode;
  DWORD DesiredAccess;
};
typedef PRINTER_DEFAULTSW* LPPRINTER_DEFAULTSW;

struct PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  DEVMODEW* pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
};

struct DRIVER_INFO_2W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
};

struct DRIVER_INFO_3W {
  DWORD cVersion;
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDriverPath;
  LPWSTR pDataFile;
  LPWSTR pConfigFile;
  LPWSTR pHelpFile;
  LPWSTR pDependentFiles;  // double-NUL-terminated list of full paths
  LPWSTR pMonitorName;
  LPWSTR pDefaultDataType;
};

// FALSE with ERROR_INVALID_PRINTER_NAME for a name that is not a bare name
// or names no printer folder.
BOOL OpenPrinterW(LPWSTR name, HANDLE* printer, LPPRINTER_DEFAULTSW defaults);
BOOL ClosePrinter(HANDLE printer);

// Levels 2 (GetPrinterW) and 2, 3 (GetPrinterDriverW). The strings are
// packed into the buffer after the structure. A buffer smaller than
// *needed: FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                       LPDWORD needed);

// ERROR_FILE_NOT_FOUND for a missing value; ERROR_MORE_DATA with *needed
// set when the buffer is too small (nothing copied). REG_SZ values come
// back with their terminator.
DWORD GetPrinterDataW(HANDLE printer, LPWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed);
DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                        LPDWORD needed);
// The ANSI forms hand string values over in the ANSI code page (UTF-8).
DWORD GetPrinterDataA(HANDLE printer, LPSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed);
DWORD SetPrinterDataW(HANDLE printer, LPWSTR name, DWORD type, LPBYTE data, DWORD size);
DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, DWORD type, LPBYTE data, DWORD size);

namespace ze::spooler {

// The printer `name` lives in `native_folder` for the rest of the process.
// False for a name that is not a bare name.
bool RegisterPrinterFolder(std::u16string_view name, const std::string& native_folder);
// The folder of a printer (registered or under the machine root), or empty.
std::string PrinterFolder(std::u16string_view name);
// The printer's driver/ folder behind an open handle, or empty.
std::string DriverFolder(HANDLE printer);

}  // namespace ze::spooler
