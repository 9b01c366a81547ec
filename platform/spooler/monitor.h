#pragma once
// The print monitor interface: what the spooler hands a language monitor
// (MONITORINIT with the monitor registry functions), the MONITOR2 table a
// monitor answers and that the port monitor below it offers, job and
// document records, printer status bits and the device-control codes of
// parallel and USB ports. The port monitor that stands below a language
// monitor here is platform/spooler/port_monitor.h; the registry functions
// are platform/registry/monitor_registry.h.

#include "platform/base/types.h"
#include "platform/spooler/doc_info.h"
#include "platform/ipc/ipc.h"
#include "platform/registry/monitor_registry.h"
#include "platform/registry/registry.h"

typedef struct HWND__* HWND;
typedef DWORD ACCESS_MASK;

struct COMMTIMEOUTS {
  DWORD ReadIntervalTimeout;
  DWORD ReadTotalTimeoutMultiplier;
  DWORD ReadTotalTimeoutConstant;
  DWORD WriteTotalTimeoutMultiplier;
  DWORD WriteTotalTimeoutConstant;
};
typedef COMMTIMEOUTS* LPCOMMTIMEOUTS;
static_assert(sizeof(COMMTIMEOUTS) == 20);

struct MONITOR2 {
  DWORD cbSize;
  BOOL(WINAPI* pfnEnumPorts)(HANDLE monitor, LPWSTR name, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed,
                             LPDWORD returned);
  BOOL(WINAPI* pfnOpenPort)(HANDLE monitor, LPWSTR name, PHANDLE port);
  BOOL(WINAPI* pfnOpenPortEx)(HANDLE monitor, HANDLE monitor_port, LPWSTR port_name, LPWSTR printer_name,
                              PHANDLE port, MONITOR2* port_monitor);
  BOOL(WINAPI* pfnStartDocPort)(HANDLE port, LPWSTR printer_name, DWORD job_id, DWORD level, LPBYTE doc_info);
  BOOL(WINAPI* pfnWritePort)(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written);
  BOOL(WINAPI* pfnReadPort)(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD read);
  BOOL(WINAPI* pfnEndDocPort)(HANDLE port);
  BOOL(WINAPI* pfnClosePort)(HANDLE port);
  BOOL(WINAPI* pfnAddPort)(HANDLE monitor, LPWSTR name, HWND window, LPWSTR monitor_name);
  BOOL(WINAPI* pfnAddPortEx)(HANDLE monitor, LPWSTR name, DWORD level, LPBYTE buffer, LPWSTR monitor_name);
  BOOL(WINAPI* pfnConfigurePort)(HANDLE monitor, LPWSTR name, HWND window, LPWSTR port_name);
  BOOL(WINAPI* pfnDeletePort)(HANDLE monitor, LPWSTR name, HWND window, LPWSTR port_name);
  BOOL(WINAPI* pfnGetPrinterDataFromPort)(HANDLE port, DWORD control_id, LPWSTR value_name, LPWSTR in_buffer,
                                          DWORD in_size, LPWSTR out_buffer, DWORD out_size, LPDWORD returned);
  BOOL(WINAPI* pfnSetPortTimeOuts)(HANDLE port, LPCOMMTIMEOUTS timeouts, DWORD reserved);
  BOOL(WINAPI* pfnXcvOpenPort)(HANDLE monitor, LPCWSTR object, ACCESS_MASK access, PHANDLE xcv);
  DWORD(WINAPI* pfnXcvDataPort)(HANDLE xcv, LPCWSTR data_name, PBYTE in, DWORD in_size, PBYTE out, DWORD out_size,
                                PDWORD needed);
  BOOL(WINAPI* pfnXcvClosePort)(HANDLE xcv);
  VOID(WINAPI* pfnShutdown)(HANDLE monitor);
  DWORD(WINAPI* pfnSendRecvBidiDataFromPort)(HANDLE port, DWORD access, void* request, void** response);
};
typedef MONITOR2* LPMONITOR2;
typedef MONITOR2* PMONITOR2;

// The cbSize a monitor gives its table: Windows 2000's spooler knows the
// table without its last entry (148 bytes), every later one all of it.
DWORD MonitorTableSize();
static_assert(sizeof(MONITOR2) == 160);
static_assert(offsetof(MONITOR2, pfnOpenPortEx) == 24 && offsetof(MONITOR2, pfnGetPrinterDataFromPort) == 104 &&
              offsetof(MONITOR2, pfnSetPortTimeOuts) == 112 && offsetof(MONITOR2, pfnShutdown) == 144);

typedef HANDLE HKEYMONITOR;
struct MONITORINIT {
  DWORD cbSize;
  HANDLE hSpooler;
  HKEYMONITOR hckRegistryRoot;
  PMONITORREG pMonitorReg;
  BOOL bLocal;
  LPCWSTR pszServerName;
};
typedef MONITORINIT* PMONITORINIT;
static_assert(sizeof(MONITORINIT) == 48);

// The one export of a monitor library.
typedef LPMONITOR2(WINAPI* PFN_InitializePrintMonitor2)(PMONITORINIT init, PHANDLE monitor);

struct DOC_INFO_2W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
  DWORD dwMode;
  DWORD JobId;
};
#define DI_CHANNEL 1u

#define PRINTER_STATUS_ERROR 0x00000002u
#define PRINTER_STATUS_PAPER_JAM 0x00000008u
#define PRINTER_STATUS_PAPER_OUT 0x00000010u
#define PRINTER_STATUS_MANUAL_FEED 0x00000020u
#define PRINTER_STATUS_PAPER_PROBLEM 0x00000040u
#define PRINTER_STATUS_OFFLINE 0x00000080u
#define PRINTER_STATUS_PRINTING 0x00000400u
#define PRINTER_STATUS_OUTPUT_BIN_FULL 0x00000800u
#define PRINTER_STATUS_NOT_AVAILABLE 0x00001000u
#define PRINTER_STATUS_PROCESSING 0x00004000u
#define PRINTER_STATUS_WARMING_UP 0x00010000u
#define PRINTER_STATUS_TONER_LOW 0x00020000u
#define PRINTER_STATUS_NO_TONER 0x00040000u
#define PRINTER_STATUS_USER_INTERVENTION 0x00100000u
#define PRINTER_STATUS_OUT_OF_MEMORY 0x00200000u
#define PRINTER_STATUS_DOOR_OPEN 0x00400000u
#define PRINTER_STATUS_POWER_SAVE 0x01000000u

// Device-control codes a language monitor sends down through
// GetPrinterDataFromPort.
#define IOCTL_PAR_QUERY_INFORMATION 0x00160004u
#define IOCTL_PAR_QUERY_DEVICE_ID 0x0016000Cu
#define IOCTL_IEEE1284_GET_MODE 0x00160014u
#define IOCTL_IEEE1284_NEGOTIATE 0x00160018u
#define IOCTL_PAR_GET_DEVICE_CAPS 0x00160024u
#define IOCTL_PAR_GET_DEFAULT_MODES 0x00160028u
#define IOCTL_SERIAL_SET_TIMEOUTS 0x001B001Cu
#define IOCTL_SERIAL_GET_TIMEOUTS 0x001B0020u
#define IOCTL_USBPRINT_VENDOR_SET_COMMAND 0x00220038u
#define IOCTL_USBPRINT_SOFT_RESET 0x00220040u
// Bits of the IOCTL_PAR_QUERY_INFORMATION status byte.
#define PARALLEL_POWER_OFF 0x10u
#define PARALLEL_NOT_CONNECTED 0x20u

#define ERROR_BUSY 170L
#define ERROR_INVALID_BLOCK_LENGTH 1106L
#define ERROR_IO_DEVICE 1117L
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#define ERROR_INVALID_PRINT_MONITOR 3007L
#define ERROR_GEN_FAILURE 31L
