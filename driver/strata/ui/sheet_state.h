#pragma once
// The document and device sheets' reasons over a StrataUiState.

#include "driver/strata/ui/strata_ui.h"

// INIT, GET_INFO_HEADER, DESTROY and SET_RESULT of the document sheet; -1
// for any other reason or a failed INIT.
LONG DocumentSheetReason(PROPSHEETUI_INFO* info, LPARAM lparam, DOCUMENTPROPERTYHEADER* h,
                         const PRINTER_INFO_2W* printer, const DataStamp& stamp);

// A page in the sheet from the dialogs module's template `templateId`
// (after its language offset) titled by string `titleId`; false when the
// module lacks the template or the host refuses the page.
bool AddStrataTemplatePage(StrataUiState* s, WORD templateId, UINT titleId, DLGPROC procedure, DWORD flags,
                           LPFNPSPCALLBACKW callback);

// The page procedure of the pages still to come: PSN_APPLY sets the applied
// bit and makes the settings the revert point, PSN_RESET clears it.
INT_PTR CALLBACK StrataPlaceholderPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
