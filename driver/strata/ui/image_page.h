#pragma once
// The image page of the Strata document sheet (template 301).

#include "driver/strata/ui/strata_ui.h"
#include "platform/ui/window.h"

INT_PTR CALLBACK ImageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Every control from the working DEVMODE; `keepDriverSetting` leaves the
// driver setting combo alone.
void RefreshStrataImagePage(HWND page, StrataUiState* s, bool keepDriverSetting);
