#pragma once
// The state of one property sheet of the XPS plug-in, which every page,
// dialog and settings routine works on (made and freed by the sheet
// callbacks, xpsplugin/sheet).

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

// The paper feed settings the paper feed dialog puts back on Cancel.
struct XpsSavedPaperFeed {
  SHORT coverPrint, coverSource, coverPrintThick, autoTray;
  WORD installedOptions;
  SHORT mpfIsManual;
  WORD paperCheckFlags;
  SHORT defaultSource, paperSize, paperWidth, paperLength, duplex;
  WORD mediaType;
};

// The image page's working values, taken at each refresh.
struct XpsImagePageValues {
  SHORT grayBrightness, grayContrast, colorBrightness, colorSaturation;
  WCHAR keptText[64];  // the adjustment edits' last accepted text
  LONG colorCount, gammaCount;  // the lists shown in combo 347
  int anyUserSetting;
  LONG colorIds[100], gammaIds[100];
};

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
  // The setup page's media list (indexes into the model's media list, id 18
  // never among them), read by the paper feed dialog too.
  LONG* listedMedia;
  LONG listedMediaIndexes[32];
  WORD listedMediaCount;
  LONG defaultMediaPosition;
  // What the paper feed dialog opened with: the part's layout block
  // (200 bytes from dwFinishingMode) and the paper feed settings.
  BYTE savedLayoutBlock[200];
  XpsSavedPaperFeed savedPaperFeed;
  XpsImagePageValues image;
  // The sheet's apply step, which the page that receives PSN_APPLY runs.
  LONG (*applyChanges)(XpsSheetState* sheet);
  // Rebuilds watermarkList from the machine INI (0 when loaded); the
  // watermark store sits above these settings, so the sheet hands it in.
  int (*loadWatermarkList)(XpsSheetState* sheet);
  // The overlay definitions of the module INI, read when the document sheet
  // is made and kept in step with it by the overlay dialogs.
  HandleList overlayList;
};
