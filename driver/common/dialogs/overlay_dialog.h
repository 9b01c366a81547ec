#pragma once
// The overlay dialog (template 1300): up to four of the defined overlays
// chosen for the job, overlay printing on or off, a test page of one
// definition; and the definition dialog (template 1400) it opens, which
// adds, changes and deletes definitions. Each module hands its store, its
// DEVMODE offsets and the steps that are its own (driver settings, reset,
// the sheet's notice).

#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/overlay_store.h"
#include "driver/common/dialogs/setting_steps.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

struct OverlayDialogRequest {
  OverlayStore store;
  OverlayOffsets offsets = kPclOverlayOffsets;
  HandleList* list = nullptr;  // the sheet's definitions, loaded by the caller
  BYTE* devmode = nullptr;     // the working DEVMODE
  HMODULE strings = nullptr;
  HMODULE dialogs = nullptr;   // template 1400 and the button pictures 290, 291
  WPARAM font = 0;
  bool mayChange = true;
  WORD defaultMode = 0;        // the model's overlay setting (button 20)
  std::u16string helpFile;
  // Cancel puts back only the overlay mode; the chosen slots stay as the
  // user left them (the Strata module's rule).
  bool cancelKeepsChoice = false;
  // The definition the definition dialog shows first (id 0: none).
  OverlayDefinition current{};
  void* context = nullptr;
  DriverSettingSteps settings;  // combo 141, buttons 142, 143, 21
  void (*pageChanged)(HWND dialog, void* context) = nullptr;
  // The module's help: the two dialogs' topic tables (null: the PCL ones)
  // and the topics of their help buttons (0: the PCL ones).
  const ContextHelpId* chooserHelp = nullptr;
  const ContextHelpId* definitionHelp = nullptr;
  DWORD chooserTopic = 0, definitionTopic = 0;
};

constexpr int kOverlayPrinting = 1310, kOverlayChosen = 1312, kOverlayAdd = 1313, kOverlayRemove = 1314,
              kOverlayDefined = 1321, kOverlayDefinitions = 1322, kOverlayTest = 1323;
constexpr int kOverlayEditList = 1411, kOverlayEditAdd = 1412, kOverlayEditDelete = 1413, kOverlayEditSave = 1414,
              kOverlayEditName = 1421, kOverlayEditForms = 1423, kOverlayEditMode = 1425, kOverlayEditPages = 1427;

// The parameter of WM_INITDIALOG is the request. 1300 ends with IDOK (the
// chosen slots stay) or IDCANCEL (the slots and the mode as they were, less
// the definitions that vanished or were renamed; only the mode with
// cancelKeepsChoice); 1400 writes the INI
// whichever way it ends.
INT_PTR CALLBACK OverlayChooserDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK OverlayDefinitionDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
