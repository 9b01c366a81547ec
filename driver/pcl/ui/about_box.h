#pragma once
// The PCL module's about box (template 1800) over the shared one: the
// driver's version file, the model's data files and its logo.

#include "driver/common/dialogs/about_dialog.h"
#include "driver/pcl/ui/ui_state.h"

// The box's contents for the sheet's printer and model.
AboutRequest AboutRequestFor(const UiState* state);
// The dialog procedure; the parameter is the UiState.
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
