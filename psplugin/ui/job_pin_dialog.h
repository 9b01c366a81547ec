#pragma once
// The JOB PIN dialog (template 202): the job name and the four-digit PIN of
// Secure Print and Store for Re-print jobs, kept in the private DEVMODE
// part for the rendering side.

#include "platform/base/types.h"
#include "platform/ui/window.h"

inline constexpr UINT kJobPinDialog = 202;
inline constexpr int kJobPinName = 1006;
inline constexpr int kJobPinAskName = 1007;
inline constexpr int kJobPinPin = 1008;
inline constexpr UINT kPinMessage = 8000;      // "Please enter a 4 digit PIN number."
inline constexpr UINT kJobNameMessage = 8001;  // "Please enter a Job Name."

// lParam: the sheet state (PsUiSheetState), whose sheet parameter carries
// the printer and the part. 1 for OK (the name, PIN and ask flag stored),
// 0 for Cancel (nothing stored).
INT_PTR CALLBACK PsJobPinDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
