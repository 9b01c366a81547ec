#pragma once
// The Strata module's side of the page layout (template 700) and custom
// poster (800) dialogs: its DEVMODE offsets, help topics and the sheet's
// services handed to the shared dialogs of driver/common/dialogs.

#include "driver/common/dialogs/page_layout.h"
#include "driver/strata/ui/strata_ui.h"

extern const PageLayoutTable kStrataPageLayout;

// Both take the StrataUiState as their parameter.
INT_PTR CALLBACK StrataPageLayoutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK StrataCustomPosterDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Every control of the open page layout dialog from the working DEVMODE.
BOOL StrataInitPageLayoutDlg(HWND dialog, StrataUiState* state);
// Combo 730 of a page or dialog refilled for the state's DEVMODE; the
// position of the gutter in force.
int StrataFillGutterPositionCombo(HWND dialog, StrataUiState* state);
// Whether the paper counts as landscape-shaped for the pages-per-sheet grid
// (the custom size at 436/438, or the double postcard) or, `forGrid` false,
// for the duplex edge pairs (the paper's own width and length).
bool StrataLayoutLandscapeShaped(const BYTE* devmode, bool forGrid);
