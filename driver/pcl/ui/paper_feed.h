#pragma once
// The paper feed dialog (template 600), opened from the setup page: the
// fit-to-page output paper, the cover sheet, the tray switches and checks,
// long-edge feed. Changes go into the working DEVMODE at once, each offered
// to the option check first and undone whole when refused; Cancel puts back
// what the dialog may have changed.

#include "driver/pcl/ui/ui_state.h"
#include "platform/ui/window.h"

// WM_INITDIALOG's parameter is the sheet's UiState.
INT_PTR CALLBACK PaperFeedDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Every control from the working DEVMODE.
void RefreshPaperFeedDialog(HWND dialog, UiState* state);
