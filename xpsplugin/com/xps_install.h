#pragma once
// The printer's events (installation work) and the DeviceCapabilities slot
// of the XPS plug-in.

#include "platform/base/types.h"
#include "platform/oemplugin/oem_ui.h"

// PRINTER_EVENT_INITIALIZE and PRINTER_EVENT_ATTRIBUTES_CHANGED for the
// named printer; any other event, or a printer that cannot be opened or
// read, does nothing.
void XpsHandlePrinterEvent(LPCWSTR printer, INT event);

HRESULT OemDeviceCapabilities(POEMUIOBJ obj, HANDLE printer, PWSTR device, WORD capability, PVOID output,
                              PDEVMODEW pub, PVOID oem, DWORD old, DWORD* result);
