#pragma once
// The document and device property sheets of the XPS plug-in: one sheet
// state per sheet, which every page works on, the two sheet callbacks the
// plug-in object's slots hand over to, and the apply step that writes the
// settings back when the user confirms.

#include "platform/base/types.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/ui/property_sheet.h"
#include "xpsplugin/settings/xps_sheet_state.h"

// The state of a new sheet for the information block's parameter block; null
// when it cannot be made. The device flag picks the device sheet.
XpsSheetState* GetSheetState(PROPSHEETUI_INFO* info, BOOL device);
// Everything the state holds, then the state; nothing for null.
void FreeSheetState(XpsSheetState* state);
// Writes the settings back when the sheet was confirmed; 1 (-1 for null).
LONG ApplySheetChanges(XpsSheetState* state);

// The plug-in object's sheet slots.
HRESULT OemDocumentPropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam, IPrintCoreHelper* helper);
HRESULT OemDevicePropertySheets(PROPSHEETUI_INFO* info, LPARAM lparam, IPrintCoreHelper* helper);
