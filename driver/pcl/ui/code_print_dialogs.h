#pragma once
// The code print dialogs: the settings of the code texts, the code list
// file, the density and the password (3200, or 3300 with its security
// dialog 3400), the printer access (3500, from the device page), and the
// print-time confirmation (3600) and password (3700). Each takes the
// UiState as its parameter and edits its working DEVMODE directly; a
// cancel puts back what the dialog changed. The stored password stays in
// its scrambled form (code_print_scramble.h): the dialogs keep it until the
// user types a new one or turns the password off.

#include "platform/base/types.h"
#include "platform/ui/window.h"

// Controls the tests and the pages name.
constexpr int kCpOn = 3210, kCpPasswordOn = 3211, kCpRegions = 3212, kCpPassword = 3213, kCpText1On = 3221,
              kCpText1 = 3222, kCpText2On = 3223, kCpText2 = 3224, kCpText3On = 3225, kCpText3 = 3226,
              kCpDensity = 3231, kCpBrowse = 3240, kCpListPath = 3241;
constexpr int kCpSecurity = 3311, kCpLite = 3321;
constexpr int kCpsPasswordOn = 3412, kCpsPassword = 3414, kCpsRelease0 = 3416, kCpsRelease1 = 3417,
              kCpsRelease2 = 3418;
constexpr int kCpdAccess = 3512;
constexpr int kCpcRelease = 3612;
constexpr int kCppRelease = 3712, kCppPassword = 3714;

// The string shown when a code text file cannot be written (its path follows).
constexpr UINT kStrCodeFileUnwritable = 12215;
// The string shown when the chosen code list file lies where jobs may not read it.
constexpr UINT kStrCodeListRefused = 12216;

INT_PTR CALLBACK CodePrintCustomDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);  // 3200
INT_PTR CALLBACK CodePrintDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);        // 3300
INT_PTR CALLBACK CodePrintSecurityDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);  // 3400
INT_PTR CALLBACK CodePrintDeviceDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);    // 3500
INT_PTR CALLBACK CodePrintConfirmDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);   // 3600
INT_PTR CALLBACK CodePrintPasswordDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);  // 3700

struct UiState;
// Button 265 of the job option page: 3200 when the DEVMODE's dialog type is
// 1, else 3300. TRUE when the dialog ended with OK.
BOOL RunCodePrintDialog(HWND page, UiState* state);
