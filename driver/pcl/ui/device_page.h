#pragma once
// The PCL module's device settings page (template 400 of the printer's
// sheet) and its installer entries over the shared installed-options code.

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

// lParam of WM_INITDIALOG is the PROPSHEETPAGEW whose lParam is the UiState.
INT_PTR CALLBACK DeviceSettingsPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Asks the printer for its installed options and stores what it reports, or
// writes back the stored ones (the model's defaults when none are stored).
void UpdateDeviceOptionsFromPrinter(HANDLE printer, LPCWSTR model, BOOL readNetwork, BOOL allowUsb);

extern "C" {
// The printer installer's entries: the stored options refreshed from the
// printer (no network read) and the install-time duplex default; 0. The
// second only applies the duplex default: 0, or 2 when the printer's
// default DEVMODE could not be stored.
ZE_EXPORT int WINAPI ConfigDeviceOptionExp(HANDLE printer, LPCWSTR model);
ZE_EXPORT int WINAPI NotifyDrvInstToPrinter(HANDLE printer, LPCWSTR model);
}
