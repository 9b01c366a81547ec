#pragma once
// The frame of the document and device property sheets: the sheet state,
// its DEVMODE copies, the resource modules and pages, and what is written
// back to the caller and the printer when the sheet ends.

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/property_sheet.h"

// The sheet functions behind the exports (PROPSHEETUI_INFO present; the
// property header is its lParamInit, `lparam` the reason's argument).
LONG DocumentPropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lparam);
LONG DevicePropertySheetsBody(PROPSHEETUI_INFO* info, LPARAM lparam);

// A DEVMODE whose data stamp is the current one.
bool HasCurrentStamp(const DEVMODEW* dm, const DataStamp& stamp);
// Paper 82 keeps its long side as the width.
void KeepPaper82LongSide(DriverDevmode& d);
// An output of `outBytes` that already holds this driver's DEVMODE of the
// same model as `d`.
bool CarriesOwnHeader(const DEVMODEW* out, DWORD outBytes, const DriverDevmode& d);

// Writes the working DEVMODE to the caller (whole into its own DEVMODE,
// else converted), and with a change the installed options and the ICM
// defaults, telling the host the sheet was accepted. With `save` the
// working copy becomes the starting copy first. 1, or -1 without a valid
// state.
LONG ApplyUiStateToDevmode(UiState* state, BOOL save);
UINT CALLBACK DocumentPageReleaseCallback(HWND window, UINT message, PROPSHEETPAGEW* page);
void FreeUiState(UiState* state);
// The model's string and dialog modules (else the default names; the
// strings stand in for missing dialogs) and the help file of the sheets.
void ChooseResourceModules(UiState* state, LPCWSTR model);
// Check box 642 (long-edge feed): shown and enabled only on A3 models
// feeding papers 1, 9 or 13 from sources 4 or 257; ticked by bit 0x2 of
// the feed word.
void UpdateLongEdgeFeedCheckbox(HWND dialog, UiState* state);
// The printer's name as stored and in the ANSI code page; both empty when
// the printer cannot be read.
void GetPrinterNameWideAndAnsi(UiState* state, LPWSTR wide, DWORD wideChars, LPSTR ansi, DWORD ansiBytes);
// At most n - 1 characters and the terminator; null (out untouched) for a
// null text.
LPWSTR CopyWideStringN(LPWSTR out, LPCWSTR text, int n);
// The help file the sheets chose, process-wide ("" before any sheet).
LPCWSTR SheetHelpFile();
