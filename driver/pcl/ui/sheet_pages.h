#pragma once
// The property pages, dialogs and lists the sheets open and fill. These
// are the least forms the sheet frame and its tests need: each page takes
// the UiState, applies what the user chose to the working DEVMODE through
// the shared checks and routines, and reports changes to the sheet. The
// full pages replace them in place.

#include "driver/pcl/ui/font_substitutions.h"
#include "driver/pcl/ui/device_page.h"
#include "driver/pcl/ui/overlay_dialogs.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "driver/common/controls/control_classes.h"
#include "platform/ui/window.h"

INT_PTR CALLBACK SetupDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK JobOptionDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ImageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK SupportPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Template 2100: a new name (at most 31 characters, not listed yet) into
// DEVMODE 1114 and box 2112 into 1180; ends with 1 on accept.
INT_PTR CALLBACK DriverSettingNameDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The lists of the state: 1 when loaded (an empty list counts).
BOOL LoadWatermarkList(UiState* state);
// The four control classes (RegisterPreviewControlClasses and its
// unregistration at unload) are driver/common/controls'.

