#pragma once
// The PCL module's PC environment dialog (template 1700, opened from the
// device settings page) over the shared check.

#include "platform/base/types.h"
#include "platform/ui/window.h"

// The parameter of WM_INITDIALOG is the UiState.
INT_PTR CALLBACK PcEnvironmentDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
