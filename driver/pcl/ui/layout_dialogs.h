#pragma once
// The PCL module's side of the page layout and custom poster dialogs: its
// DEVMODE offsets, help topics and the sheet's services handed to the
// shared dialogs of driver/common/dialogs.

#include "driver/common/dialogs/page_layout.h"
#include "driver/pcl/ui/ui_state.h"

extern const PageLayoutTable kPclPageLayout;

// Template 700 from the setup page's button 122; the dialog's answer.
INT_PTR RunPageLayoutDialog(HWND page, UiState* state);
// The gutter edge combo 730 of a page or dialog, for the state's DEVMODE.
int FillGutterEdgeCombo(HWND dialog, UiState* state);
