#pragma once
// The state of one open property sheet: the DEVMODE copies the pages edit,
// the model's capability record, the conflict masks of the option check and
// the saved-setting copies. It lives in this process only; the pages,
// dialogs and shared routines all receive it.

#include "driver/core/devmode.h"
#include "driver/core/model_layout.h"
#include "platform/base/types.h"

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
};
