#pragma once
// The Strata module's about box (template 1800) over the shared one: the
// version text, the model's data files from the Strata data file, the
// notice of the module's own strings and the old or new logo.

#include "driver/common/dialogs/about_dialog.h"
#include "driver/strata/ui/strata_ui.h"
#include "platform/module/module.h"

// The box's contents for the sheet's printer and model.
AboutRequest StrataAboutRequestFor(const StrataUiState* state);
// The dialog procedure; the parameter is the StrataUiState.
extern "C" ZE_EXPORT INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
