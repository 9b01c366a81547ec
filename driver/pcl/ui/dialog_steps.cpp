/*
 * Adapts the module's saved-setting functions to the callback table of the shared dialogs, with
 * lambdas that capture nothing and find the UiState in the context pointer.
 */
#include "driver/pcl/ui/dialog_steps.h"

#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_defaults.h"

namespace {
UiState* StateOf(void* c) { return static_cast<UiState*>(c); }
}  // namespace

DriverSettingSteps PclDriverSettingSteps() {
  DriverSettingSteps s;
  s.fill = [](HWND d, void* c) { FillDriverSettingCombo(d, StateOf(c)); };
  s.selected = [](HWND d, void* c) { return OnDriverSettingSelected(d, StateOf(c)) != FALSE; };
  s.save = [](HWND d, void* c) { SaveDriverSettingAs(d, StateOf(c)); };
  s.remove = [](HWND d, void* c) { DeleteDriverSetting(d, StateOf(c)); };
  s.resetAll = [](void* c) { ResetAllPagesToDefaults(StateOf(c)); };
  return s;
}

// The dialog's parent is taken as the page; NotifyPageChanged then messages that page's own
// parent, the sheet.
void PclDialogChanged(HWND dialog, void*) { NotifyPageChanged(GetParent(dialog)); }
