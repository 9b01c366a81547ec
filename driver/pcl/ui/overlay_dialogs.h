#pragma once
// The PCL module's overlay dialog (template 1300, opened from button 261 of
// the job options page) over the shared overlay dialogs, and the sheet's
// overlay definitions.

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

// The parameter of WM_INITDIALOG is the UiState; a result of 1 marks the
// driver setting modified.
extern "C" ZE_EXPORT INT_PTR CALLBACK OverlayDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The sheet's definitions from the machine INI: TRUE when read.
BOOL LoadOverlayDefinitions(UiState* state);
