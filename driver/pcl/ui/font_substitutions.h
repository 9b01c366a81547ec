#pragma once
// The PCL module's font substitutions and font dialog (template 1600) over
// the shared ones of driver/common/dialogs: the machine INI section
// "<model>,TrueType Substitutions" and the DEVMODE's TrueType words.

#include "driver/common/dialogs/font_substitution.h"
#include "driver/pcl/fontdata/font_resources.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

extern const FontDialogTable kPclFontDialog;

// The section's keys, then the model's default substitution of each
// substituting printer font whose default face has no key. FALSE when the
// state has no font table or memory runs out (items read before stay).
BOOL LoadFontSubstitutions(UiState* state);
// Rewrites the section from the list, in list order.
BOOL SaveFontSubstitutions(UiState* state);

// Template 1600 from the job options page; the parameter is the UiState.
INT_PTR CALLBACK FontDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Every control of the font dialog filled; `fromSetting` 0 also refills
// the driver-setting combo.
void InitFontDlgControls(HWND dialog, UiState* state, int fromSetting);
