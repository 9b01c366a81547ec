#pragma once
// What the Strata document pages answer alike: the sheet's notifications
// (help, reset, apply, leaving), the sheet state kept on the page, and the
// scroll bar a template may have in place of a trackbar.

#include "driver/strata/ui/strata_ui.h"
#include "platform/ui/window.h"

// The page's state from the page description of WM_INITDIALOG, kept in the
// page's user data; the state kept there otherwise.
StrataUiState* StrataAttachPageState(HWND page, LPARAM initParam);
StrataUiState* StrataPageState(HWND page);
// WM_NOTIFY of a page: PSN_HELP opens `helpContext`, PSN_RESET clears and
// PSN_APPLY sets the applied bit (and applies the sheet); `leave` (may be
// null) answers PSN_KILLACTIVE: false keeps the page.
INT_PTR StrataAnswerPageNotify(HWND page, StrataUiState* s, LPARAM lparam, DWORD helpContext,
                               bool (*leave)(HWND, StrataUiState*));
bool StrataIsScrollBar(HWND control);
