#pragma once
// The support page: a document page whose template (800) and icon (1102)
// come from the support resource module the capability value AskZepRES
// names, offering one button that opens the AskZepURL address.

#include "platform/ui/property_sheet.h"
#include "psplugin/ui/sheet_state.h"

// Adds the page to the sheet when both capability values are set and the
// module (a bare name in the plug-in INI's folder, loaded once per process)
// loads; the page's handle, or null.
HPROPSHEETPAGE AddSupportPage(PsUiSheetState& state);

// The address opens only as a web address (http or https); anything else
// the capability file holds is never handed on.
INT_PTR CALLBACK PsSupportPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
