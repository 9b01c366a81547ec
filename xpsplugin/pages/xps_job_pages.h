#pragma once
// The job-side pages and dialogs of the sheets: the job option page
// (template 200) with the overlay (1300, 1400) and advanced (1201) dialogs
// it opens, the device settings page (400) with its about box (1800), and
// the support page of a model's support module (800).

#include <string>

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

struct XpsSheetState;

INT_PTR CALLBACK XpsJobOptionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
// Every control of the job option page from the sheet's DEVMODE.
void InitXpsJobOptionPage(HWND page, XpsSheetState* sheet);
// Radios 215-218 (four qualities) or 212-214.
void ShowXpsQualityRadios(HWND page, bool four);
void ShowXpsCollateCheckBox(HWND page, bool show);
// The finishing entry of that value, searched from the last.
void SelectXpsFinishingItem(HWND page, LONG_PTR value);
// The output bins the finisher allows; the index of the stored bin (0 when none).
int FillXpsOutputBinCombo(HWND page, XpsSheetState* sheet);
// The job-information watermark module's settings for the printer: its
// answer, 0 when the module or its entry is missing.
int OpenXpsJobInfoWatermarkSettings(HWND page, HANDLE printer, LPCWSTR model);

INT_PTR CALLBACK XpsOverlayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK XpsAdvancedDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The sheet's overlay definitions from the module INI (0, or 1 when memory
// or an item could not be had).
int XpsLoadOverlayDefinitions(XpsSheetState* sheet);

// The device sheet's page and the about box it opens.
INT_PTR CALLBACK XpsDeviceSettingsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK XpsAboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The printer picture of the model with `trays` trays (a bitmap of the dialog module).
int XpsGetPrinterPictureId(const XpsSheetState* sheet, int trays);
// Every control of the device page from the sheet's device options.
void XpsRefreshDeviceSettingsPage(HWND page, XpsSheetState* sheet);
// The device page added to the device sheet: 1, or 0 without its template.
int XpsAddDeviceSettingsPage(XpsSheetState* sheet);

// The support page of the model's support module, added to the document
// sheet when the model names both its address and its module: 1, else 0.
INT_PTR CALLBACK XpsSupportPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
int XpsAddSupportPage(XpsSheetState* sheet);
// A page of `module`'s template on the sheet, titled `title` (empty: the
// template's own): 1 when the sheet took it.
int XpsAddSheetPage(XpsSheetState* sheet, HMODULE module, WORD templateId, std::u16string title, DLGPROC procedure);
