#pragma once
// The long paper settings dialog (template 3000): width and length, print
// and adjustment modes, start and cut positions, margin and cutting, shown
// in millimetres or inches. Its values are the DEVMODE's pending long paper
// fields; OK checks every value first and writes them only when all are
// within their ranges, Cancel puts back what the dialog changed.

#include "driver/common/dialogs/long_paper_limits.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

constexpr int kLpCut = 3010, kLpWidth = 3012, kLpLength = 3015, kLpPrintMode0 = 3021, kLpPrintMode1 = 3022,
              kLpAdjust = 3031, kLpMillimetres = 3041, kLpInches = 3042, kLpStart = 3051, kLpCutAt = 3054,
              kLpMargin = 3061, kLpCutFly = 3071, kLpCutMode = 3073, kLpDefaults = 3080, kLpLimits = 3090;

INT_PTR CALLBACK LongPaperSettingsDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The pending long paper made the document paper (paper 278), after the
// copies and quality rules.
void TakeDialogLongPaper(HWND owner, UiState* state);
