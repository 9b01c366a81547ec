#pragma once
// The Strata forms of the shared option dialogs: the overlay chooser (1300)
// and definition dialog (1400) with the overlay test page, the PC
// environment check (1700) and the support page, over the Strata DEVMODE
// and sheet state.

#include "driver/common/dialogs/overlay_store.h"
#include "driver/common/dialogs/pc_environment.h"
#include "driver/common/dialogs/setting_steps.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/ui/window.h"

constexpr OverlayOffsets kStrataOverlayOffsets{1036, 1052, 472, 820};
constexpr PcEnvironmentOffsets kStrataPcEnvironmentOffsets{1100, 1102, 1104, 1106, 1110, 1112};

// The machine INI's "Defined Overlay" section (the module's string 2044).
OverlayStore StrataOverlayStore();
// The section into the sheet's list: 0, or 1 when memory ran out.
int LoadStrataOverlayDefinitions(StrataUiState* s);
// The list back into the section; false, writing nothing, for a
// definition that cannot be written as it is read.
bool SaveStrataOverlayDefinitions(StrataUiState* s);
// A test page of definition `id` on the sheet's printer: 1 when every step
// printed, else 0; the working DEVMODE is as it was afterwards.
int StrataOverlayTestPrint(StrataUiState* s, DWORD id);

// Combo 141, its buttons and button 21 over the Strata saved settings.
DriverSettingSteps StrataDriverSettingSteps();

extern "C" {
// The parameter of WM_INITDIALOG is the sheet state.
INT_PTR CALLBACK OverlayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK StrataOverlayEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK StrataPcEnvironmentDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// A sheet page: the parameter of WM_INITDIALOG is its page description.
INT_PTR CALLBACK StrataSupportPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
}
