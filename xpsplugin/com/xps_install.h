#pragma once
// The printer's events (installation work) and the DeviceCapabilities slot
// of the XPS plug-in.

#include "platform/base/types.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/spooler/spooler.h"

// PRINTER_EVENT_INITIALIZE and PRINTER_EVENT_ATTRIBUTES_CHANGED for the
// named printer; any other event, or a printer that cannot be opened or
// read, does nothing.
void XpsHandlePrinterEvent(LPCWSTR printer, INT event);

// The printer data the render filters read, and the module INI (UTF-16,
// created when missing). 1 after a full initialisation, 0 when the printer
// has its data already (only the INI is checked then).
BOOL InitXpsPrinterData(HANDLE printer, const PRINTER_INFO_2W* info);
// `Installed` of the printer's section of ZEPOPT.DAT (the Windows folder)
// as the printer's device options; the model's defaults when it is 0.
void ReadInstalledOptionsFile(HANDLE printer, const PRINTER_INFO_2W* info);
// DllRegisterServer of the model's colour device-model plug-in, when named.
void CallDllRegisterServer(HANDLE printer, const PRINTER_INFO_2W* info);

// The core driver's answer to `capability`, corrected for the model and the
// printer's installed options.
HRESULT OemDeviceCapabilities(POEMUIOBJ obj, HANDLE printer, PWSTR device, WORD capability, PVOID output,
                              PDEVMODEW pub, PVOID oem, DWORD old, DWORD* result);

struct XpsModelCaps;
struct XpsDeviceOptions;
// The bins in their order (automatic selection first, installed trays,
// the extra sources): their number; ids (DC_BINS) or 24-character names
// (DC_BINNAMES) into `out` when given.
DWORD BuildBinList(WORD capability, void* out, const XpsModelCaps* caps, const XpsDeviceOptions& options);
// The core driver's paper names (64 characters each) renamed after the
// model's papers by the printer's forms; unchanged without forms.
void ReplacePaperNames(HANDLE printer, const XpsModelCaps* caps, LPWSTR names, DWORD count);
