#pragma once
// The plug-in's side of the page layout and custom poster dialogs: where
// its part keeps the layout block and gutter words, its help topics and
// rules, and the sheet's services handed to the shared dialogs.

#include "driver/common/dialogs/page_layout.h"
#include "xpsplugin/settings/xps_sheet_state.h"

extern const PageLayoutTable kXpsPageLayout;

// Template 700 on the sheet's DEVMODE: IDOK or IDCANCEL (everything it
// changed put back).
INT_PTR XpsRunPageLayoutDialog(HWND page, XpsSheetState* sheet);
