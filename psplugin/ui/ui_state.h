#pragma once
// The user-interface plug-in's process-wide state: its own module, the
// driver files it found, and the flags its pages share. One instance per
// process; every writer runs on the thread that shows the property sheet or
// raises the printer event, so nothing here is locked.

#include <string>

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct PsUiState {
  HMODULE pluginModule = nullptr;  // the source of the plug-in's resources
  std::u16string pluginIniPath;
  std::u16string capabilityFilePath;  // cleared at the start of every search
  std::u16string helpFilePath;
  bool printerDataWritable = false;
  bool isWindows6OrLater = false;
  bool winHelpUsable = true;
  DWORD uiStateFlags = 0;  // kUiPageActivated, kUiPageInitialised
  HMODULE supportResourceModule = nullptr;
  // The job-type dialogs: none open, the last one accepted (or Normal
  // chosen), the copies warning not shown since Normal was last chosen.
  bool jobDialogIdle = true;
  bool jobTypeAccepted = true;
  bool copiesWarning = true;
};

inline constexpr DWORD kUiPageActivated = 1;
inline constexpr DWORD kUiPageInitialised = 2;

PsUiState& UiState();

// Once per process: on Windows 6 or later, whether the system's WinHelp
// program is the version-6 stub (then WinHelp is not usable). An unreadable
// version resource leaves WinHelp usable.
void CheckWinHelpOnce();

// A page whose sheet cannot write printer data, once after it has been
// initialised and before any page became active: marks a page active and
// selects page index 2, then the current page again, so that the pages
// redraw what they offer.
void RefreshPageOnce(HWND page);
