#pragma once
// The document and device property sheets of the XPS plug-in: one sheet
// state per sheet, which every page works on, the two sheet callbacks the
// plug-in object's slots hand over to, and the apply step that writes the
// settings back when the user confirms.

#include "driver/core/handle_list.h"
#include "platform/base/types.h"
#include "platform/oemplugin/oem_ui.h"
#include "platform/ui/property_sheet.h"
#include "xpsplugin/devmode/xps_devmode.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_layout.h"
#include "xpsplugin/settings/xps_form_lists.h"

constexpr WORD kSheetConfirmed = 0x0001;
constexpr WORD kSheetDevice = 0x8000;

// Zero-filled when made, from the core driver's heap for plug-ins.
struct XpsSheetState {
  HANDLE comPropSheet;
  OEMUIPSPARAM* psParam;
  PFNCOMPROPSHEET comPropSheetFn;
  int canEdit;
  IPrintCoreHelper* coreHelper;  // not counted: the plug-in object outlives the sheet
  HMODULE stringModule;
  HMODULE dialogModule;
  HMODULE netOptionModule;  // device sheet
  HMODULE supportModule;    // document sheet
  HANDLE dialogFont;
  ULONGLONG lastChange;     // (new value << 16) | setting code, for the option check
  ULONGLONG conflictMask;
  XpsModelCaps modelCaps;   // bit 15 of the finisher type: the finisher is installed
  WORD sheetFlags;          // kSheetConfirmed, kSheetDevice
  HandleList watermarkList;
  DWORD measureSystem;      // 0 metric, 1 U.S.
  XpsDeviceOptions deviceOptions;
  WCHAR modelName[32];
  XpsFormPaperEntry* formMap;
  DWORD formMapCount;
  WCHAR helpFile[260];
  // The saved-setting copies this sheet captured or loaded (the model's
  // shared entry is never written).
  XpsModelCaps savedCaps;
  XpsModelDefaults savedDefaults;
};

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
