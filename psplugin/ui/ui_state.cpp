/*
 * Holds the one state object that the plug-in's UI code shares, and fills or reads it in two
 * run-once steps: a WinHelp probe guarded by a once flag, and a page refresh guarded by a bit in
 * the state's flags.
 */
#include "psplugin/ui/ui_state.h"

#include <mutex>
#include <vector>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/module/version.h"
#include "platform/system/version.h"
#include "platform/ui/sheet_pages.h"

PsUiState& UiState() {
  static PsUiState state;
  return state;
}

void CheckWinHelpOnce() {
  static std::once_flag once;
  // An early return still uses up the once flag, so a failed probe isn't retried and winHelpUsable
  // keeps its prior value.
  std::call_once(once, [] {
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof os;
    if (!GetVersionExW(&os) || os.dwMajorVersion < 6) return;
    UiState().isWindows6OrLater = true;
    WCHAR windows[MAX_PATH + 1] = {};
    if (!GetWindowsDirectoryW(windows, MAX_PATH)) return;
    const std::u16string program = std::u16string(windows) + u"\\WINHLP32.EXE";
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    if (size == 0) return;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(program.c_str(), handle, size, block.data())) return;
    // Will point into `block`, so it is valid only while that vector lives.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The high word is the major version: 0x00060001 (6.1) gives 6 and clears the flag.
    if (VerQueryValueW(block.data(), u"\\", reinterpret_cast<void**>(&fixed), &length) && fixed &&
        length >= sizeof(VS_FIXEDFILEINFO) && HIWORD(fixed->dwProductVersionMS) >= 6)
      UiState().winHelpUsable = false;
  });
}

void RefreshPageOnce(HWND page) {
  PsUiState& state = UiState();
  if (state.printerDataWritable || !(state.uiStateFlags & kUiPageInitialised) ||
      (state.uiStateFlags & kUiPageActivated))
    return;
  // Set before the messages below, so a nested call made while they are handled returns at the
  // test above.
  state.uiStateFlags |= kUiPageActivated;
  HWND sheet = GetParent(page);
  const LRESULT current = SendMessageW(sheet, PSM_HWNDTOINDEX, SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
  SendMessageW(sheet, PSM_SETCURSEL, 0, 2);
  SendMessageW(sheet, PSM_SETCURSEL, 0, current);
}
