#pragma once
// The state of one open property sheet: the DEVMODE copies the pages edit,
// the model's capability record, the conflict masks of the option check and
// the saved-setting copies. It lives in this process only; the pages,
// dialogs and shared routines all receive it.

#include "driver/core/data_items.h"
#include "driver/core/devmode.h"
#include "driver/core/handle_list.h"
#include "driver/core/model_layout.h"
#include "platform/base/types.h"
#include "platform/ui/property_sheet.h"

// The copies a saved driver setting carries: the capability record and the
// default-settings block with the setting's values written as defaults.
struct DriverSettingCopies {
  ModelCaps caps;
  ModelDefaults defaults;
};

// State flags.
constexpr WORD kUiSettingsChanged = 0x0001;
constexpr WORD kUiOptionsChanged = 0x8000;

struct UiState {
  DriverDevmode* working = nullptr;  // the working copy, or the starting copy after a cancel
  HMODULE strings = nullptr;  // the language resource modules
  HMODULE dialogs = nullptr;  // the strings module when there is no other
  WORD flags = 0;
  ModelCaps caps{};  // the model's record; bit 15 of the finisher word mirrors the DEVMODE's finisher
  DWORD mayChange = 1;
  DWORD conflictQ = 0;  // the option check's first mask
  DWORD conflictB = 0;  // and its second
  DWORD changedSetting = 0;  // low word the setting the page changed, high word its new value
  HANDLE printer = nullptr;
  WCHAR printerName[64] = {};
  LONG valid = 0;
  DriverDevmode defaultDm{};
  DriverDevmode startDm{};
  DriverDevmode workCopy{};
  DriverSettingCopies setting{};  // the selected saved setting's copies

  // The sheet: this module, the host and the caller's DEVMODEs.
  HMODULE module = nullptr;
  HANDLE host = nullptr;
  PFNCOMPROPSHEET hostFunction = nullptr;
  DEVMODEW* output = nullptr;  // the caller's output, `outputBytes` long
  DWORD outputBytes = 0;
  DWORD mode = 0;  // DM_UPDATE, DM_COPY, DM_IN_PROMPT, DM_IN_BUFFER, DM_NOPERMISSION
  const DEVMODEW* input = nullptr;
  LONG measurement = 0;  // the user's measurement system: 0 metric, 1 U.S.
  UiFontDirectory* fontDirectory = nullptr;
  HMODULE support = nullptr;  // the support page's module
  LONG fontAliasOff = 0;      // the model's UDbDisableFontAlias
  SHORT patternSize = 0;      // and UDPatternSize
  HandleList* watermarks = nullptr;  // point at the heads below
  HandleList* fontSubstitutions = nullptr;
  HandleList* overlays = nullptr;
  HandleList watermarkHead{};
  HandleList fontSubstitutionHead{};
  HandleList overlayHead{};
  WPARAM dialogFont = 0;  // the sheet's font, given to dialogs the pages open
  // The media rows the lists offer (BuildVisibleMediaList): model media row
  // indexes, their count, the list position of the model's default row and
  // the machine INI's switches (bit 0 custom media shown).
  WORD visibleMedia[32] = {};
  WORD visibleMediaCount = 0;
  WORD visibleMediaDefault = 0;
  WORD mediaSwitches = 0;
  // The watermark the DEVMODE named when the list was loaded (its key).
  WCHAR namedWatermark[64] = {};
};
