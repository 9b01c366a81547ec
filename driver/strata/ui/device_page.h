#pragma once
// The Strata device settings page (template 400) on the shared page of
// driver/common/dialogs, and the installer entries. The source-option word
// (DEVMODE byte 938) holds the optional-tray count in bits 0-2 and a
// further feeder in bit 8: the tray edit writes the count and keeps bit 8,
// check 2749 stands for the first optional tray, check 2750 for bit 8.

#include "driver/common/dialogs/device_settings.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/module/module.h"

extern const DevicePageStyle kStrataDevicePage;

INT_PTR CALLBACK StrataDeviceSettingsPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// The picture of item 420 for the source-option word: the count and the
// feeder bit through the printer picture table of the model.
int StrataGetPrinterPictureId(const StrataUiState* state, WORD sourceOption);
// The options data file's rows of list 431.
void StrataFillInstalledOptionList(HWND page, StrataUiState* state, LPCWSTR printer, LPCWSTR dataFile);

// The install-time duplex default: mode 2 sets dmDuplex 2 in the printer's
// global default DEVMODE; 0 done (or no DEVMODE to be had), 2 when it
// cannot be stored.
int StrataApplyInstallDuplexDefault(HANDLE printer, LPCWSTR printerName, int mode);
// The printer's options asked through the option module of its port and
// stored (printer data and the machine INI's mirror); nothing is written
// when the printer does not answer.
void StrataUpdateDeviceOptionsFromPrinter(HANDLE printer, LPCWSTR model);
extern "C" ZE_EXPORT int WINAPI ConfigDeviceOptionExp(HANDLE printer, LPCWSTR model, LPVOID unused);
extern "C" ZE_EXPORT int WINAPI NotifyDrvInstToPrinter(HANDLE printer, LPCWSTR model);
