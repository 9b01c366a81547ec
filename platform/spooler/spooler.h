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
//
// A printer registered from a folder elsewhere is installed into
// <machine root>/printers/<name> when it is opened, as a spooler adds a
// printer, and the folder given is only read: printer.ini and the driver
// files are copied there, and its data.ini becomes the installed printer's
// first printer data, which GetPrinterDataW and SetPrinterDataW then read
// and write there (copied again only when the given data.ini changes:
// platform/files/printer_folders.h). The driver folder of every printer is
// <machine root>/printers/<name>/driver. The modules printer.ini names that
// the folder given lacks are linked there to the modules this build loads
// (beside its platform library, or on ZE_MODULE_PATH), checked at every
// open: a link to another build's module, left by a printer installed from
// another tree, is made anew and the host told so on stderr ("printer X was
// installed from another build: reinstalled"). A module loaded from the
// driver folder finds its data files beside itself. Opening a printer also
// records its driver's dependent files in the registry ("Dependent Files",
// bare names, under HKLM
// System\CurrentControlSet\Control\Print\Environments\<environment>\Drivers
// \Version-3\<driver name>) and the spool folder ("DefaultSpoolDirectory"
// under HKLM SYSTEM\CurrentControlSet\Control\Print\Printers).
//
// Stored DEVMODEs: the printer's global default in devmode.bin of its
// machine-root folder, the user's own in the user's local application data
// (Printers\<name>.devmode).

#include <string>

#include "platform/base/types.h"
#include "platform/spooler/doc_info.h"
#include "platform/files/printer_folders.h"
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

struct PRINTER_INFO_8W {
  DEVMODEW* pDevMode;  // the global default
};
// The printer's publication in the directory.
struct PRINTER_INFO_7W {
  LPWSTR pszObjectGUID;
  DWORD dwAction;
};
#define DSPRINT_PUBLISH 0x00000001u
#define DSPRINT_UPDATE 0x00000002u
#define DSPRINT_UNPUBLISH 0x00000004u
#define DSPRINT_REPUBLISH 0x00000008u
struct PRINTER_INFO_9W {
  DEVMODEW* pDevMode;  // the user's default
};

// PRINTER_INFO_2W::Attributes bits.
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000u
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002u
#define PRINTER_ATTRIBUTE_SHARED 0x00000008u
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010u

struct DRIVER_INFO_1W {
  LPWSTR pName;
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

// Levels 2, 5, 8, 9 (GetPrinterW; PRINTER_INFO_5W in platform/spooler/jobs.h)
// and 1, 2, 3 (GetPrinterDriverW). The strings and DEVMODEs are packed into the
// buffer after the structure; a DEVMODE the printer does not have is null. A
// buffer smaller than *needed: FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);

#define PRINTER_ENUM_LOCAL 0x00000002u
#define PRINTER_ENUM_CONNECTIONS 0x00000004u
// The printers of this machine at level 2 (ERROR_INVALID_LEVEL otherwise):
// PRINTER_ENUM_LOCAL those without a server name, PRINTER_ENUM_CONNECTIONS
// those with one; `name` must be null or empty (no remote servers). The
// structures come first, their strings and DEVMODEs packed after them; a
// buffer smaller than *needed: FALSE with ERROR_INSUFFICIENT_BUFFER and
// *returned 0.
BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);
// Levels 2 and 8 store the global default DEVMODE (level 2 only its
// pDevMode, when not null), level 9 the user's; a null DEVMODE at level 8 or
// 9 removes it. The DEVMODE's size is its dmSize + dmDriverExtra.
// `command` must be 0. Level 0 is a printer control instead
// (ze::spooler::SetPrinterControl in platform/spooler/jobs.h): with
// PRINTER_CONTROL_SET_STATUS, `buffer` carries the status value itself, as
// the system's callers pass it. Level 7 (PRINTER_INFO_7W) is recorded
// (ze::spooler::TakeSpoolerCalls).
BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command);
BOOL GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                       LPDWORD needed);

// Level 1: the local printer-driver directory of an environment (null:
// "Windows x64"), C:\Windows\System32\spool\drivers\x64; its subfolder
// "3" holds the files of the installed drivers: opening a printer links its
// driver files there. `size` and *needed count bytes. A server name other
// than the local one: ERROR_INVALID_NAME; an unknown environment:
// ERROR_INVALID_ENVIRONMENT.
#define ERROR_INVALID_ENVIRONMENT 1805L
BOOL GetPrinterDriverDirectoryW(LPWSTR server, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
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

// DocumentPropertiesW modes.
#define DM_UPDATE 1u
#define DM_COPY 2u
#define DM_PROMPT 4u
#define DM_MODIFY 8u
#define DM_OUT_DEFAULT DM_UPDATE
#define DM_OUT_BUFFER DM_COPY
#define DM_IN_PROMPT DM_PROMPT
#define DM_IN_BUFFER DM_MODIFY
#define DM_NOPERMISSION 0x20u

// What DocumentPropertiesW hands the printer's user-interface module.
struct DOCUMENTPROPERTYHEADER {
  WORD cbSize;
  WORD Reserved;
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
  DEVMODEW* pdmIn;
  DEVMODEW* pdmOut;
  DWORD cbOut;
  DWORD fMode;
};
typedef DOCUMENTPROPERTYHEADER* PDOCUMENTPROPERTYHEADER;

// What the printer's properties hand the user-interface module.
struct DEVICEPROPERTYHEADER {
  WORD cbSize;
  WORD Flags;  // DPS_NOPERMISSION
  HANDLE hPrinter;
  LPWSTR pszPrinterName;
};
#define DPS_NOPERMISSION 0x0001u

// Calls DrvDocumentPropertySheets of the printer's user-interface module
// (its ConfigFile, loaded from the driver folder) without sheet information:
// with mode 0 the DEVMODE size it needs, otherwise IDOK (1) or a negative
// value; `out` must hold the size mode 0 answers. -1 with
// ERROR_PROC_NOT_FOUND when the module has no such export.
LONG DocumentPropertiesW(void* window, HANDLE printer, LPWSTR device, DEVMODEW* out, DEVMODEW* in, DWORD mode);

namespace ze::spooler {

// Where printers live (platform/files/printer_folders.h).
using ze::files::PrinterFolder;
using ze::files::RegisterPrinterFolder;
// The printer's driver folder behind an open handle (native), or empty.
std::string DriverFolder(HANDLE printer);
// The size of a DEVMODE as its header gives it (dmSize + dmDriverExtra),
// 0 for one too short to hold its header.
DWORD DevmodeSize(const DEVMODEW* devmode);

// Tests: OpenPrinterW refuses PRINTER_ALL_ACCESS (ERROR_ACCESS_DENIED), as
// for a user without the right to change the printer.
void RefuseFullAccess(bool refuse);

}  // namespace ze::spooler

// Jobs: one per document, its spool file in <machine root>/spool/<id>.spl.
#define ERROR_WRITE_FAULT 29L
// The job id, or 0 (ERROR_INVALID_HANDLE, or ERROR_ALREADY_EXISTS while the
// handle has a job open). Only level 1.
DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo);
// written receives what was taken; FALSE with the last error on failure.
BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written);
BOOL EndDocPrinter(HANDLE printer);
// Ends the job and deletes its spool file.
BOOL AbortPrinter(HANDLE printer);

namespace ze::spooler {

// The spool file of a job (native path); it stays after EndDocPrinter.
std::string SpoolFilePath(DWORD jobId);

// Tests and hosts: WritePrinter call number failAt (counted from 1 over the
// process, 0: never) fails with ERROR_WRITE_FAULT, and calls from then on fail
// when failAll; every call takes at most shortWrite bytes (0: all).
struct WriteFaults {
  DWORD failAt = 0;
  bool failAll = false;
  DWORD shortWrite = 0;
};
void SetWriteFaults(const WriteFaults& faults);
DWORD WritePrinterCalls();

}  // namespace ze::spooler
