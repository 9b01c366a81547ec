#pragma once
// The advanced settings of the job option page: template 1201, or 1202
// with the job compression level where the model compresses jobs. Both
// edit copies of their fields and write them only when OK finds every
// value readable.

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

INT_PTR CALLBACK AdvancedDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK AdvancedDlgProcAlt(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Button 262: the twin the DEVMODE's compression switch names; true when
// accepted.
bool RunAdvancedDialog(HWND page, UiState* state);

// An offset text in the unit shown (0.1 mm, or 0.01 in when `usUnits`)
// into 0.1 mm: `atOk` truncates as OK reads it, else it rounds as typing
// does. False when the text is not a number (a sign only where `signedText`).
bool ReadOffsetText(LPCWSTR text, bool usUnits, bool signedText, bool atOk, LONG* tenthsMm);
