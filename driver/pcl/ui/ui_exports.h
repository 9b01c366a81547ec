#pragma once
// The printer-interface exports of ZEBJ_UI that the spooler and
// DocumentPropertiesW call, and the bodies behind them.

#include "driver/core/devmode.h"
#include "platform/base/types.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"

extern "C" {
// CDM_CONVERT, CDM_CONVERT351, CDM_DRIVER_DEFAULT (Windows' semantics of
// *needed: the output's size in, the size needed out).
ZE_EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode);
// Without host information (`info` null) `lparam` is a
// DOCUMENTPROPERTYHEADER and the output DEVMODE is filled without a sheet.
ZE_EXPORT LONG WINAPI DrvDocumentPropertySheets(void* info, LONG_PTR lparam);
// `info` is the host's PROPSHEETUI_INFO, whose lParamInit is a
// DEVICEPROPERTYHEADER.
ZE_EXPORT LONG WINAPI DrvDevicePropertySheets(void* info, LONG_PTR lparam);
ZE_EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                             DEVMODEW* devmode);
ZE_EXPORT BOOL WINAPI DrvQueryJobAttributes(HANDLE printer, DEVMODEW* devmode, DWORD level, LPBYTE info);
}

// 1 when done, 2 when the driver's default must be built for the printer
// (mode 4), 0 on failure with the last error set (none for an unknown
// mode).
int ConvertDevmodeBody(DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode);
// The no-sheet path: 4424 for a query (mode 0 or no output), else 1.
LONG FillDocumentDevmode(DOCUMENTPROPERTYHEADER* header, const PRINTER_INFO_2W* printer, const DataStamp& stamp);
DWORD DeviceCapabilitiesBody(HANDLE printer, LPWSTR deviceName, WORD capability, void* output, DEVMODEW* devmode);
