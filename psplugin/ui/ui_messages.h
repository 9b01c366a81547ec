#pragma once
// Message boxes and the "don't show again" notices of the plug-in's pages.

#include <string>

#include "platform/base/types.h"
#include "platform/ui/window.h"

inline constexpr UINT kSharedPrinterAlert = 301;
inline constexpr int kShowNextTimeBox = 6005;
inline constexpr int kAlertIcon = 6006;
inline constexpr UINT kAlertIconId = 7000;
// A static control's icon (STM_SETICON).
inline constexpr UINT kStmSetIcon = 0x0170;

// A message box with texts of the plug-in's module in the user's language:
// caption up to 159 characters (0 for the system's), text up to 599.
int ShowResourceMessage(HWND owner, UINT text_id, UINT caption_id, UINT style);

struct PsUiSheetState;

// The shared-printer notice (dialog 301), unless the plug-in INI the sheet
// state names records in DisplayAllert/AllertFlag1 that it was dismissed
// for good; a dialog ended with 0 records that.
void ShowAlertOnce(HWND owner, const PsUiSheetState& state);

// Dialogs 301-303: OK answers 1 while "Show this message next time" stays
// checked, else 0; Cancel answers 0.
INT_PTR CALLBACK DontShowAgainDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
