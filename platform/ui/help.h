#pragma once
// Help without a help viewer: HTML help and WinHelp calls are recorded for
// tests and answered as a viewer that opened would.

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"

#define WM_HELP 0x0053u
#define WM_CONTEXTMENU 0x007Bu
#define HELPINFO_WINDOW 1

struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};

#define HH_DISPLAY_TOPIC 0x0000u
#define HH_HELP_CONTEXT 0x000Fu
#define HH_CLOSE_ALL 0x0012u
#define HELP_CONTEXT 0x0001u
#define HELP_QUIT 0x0002u
#define HELP_CONTENTS 0x0003u
#define HELP_CONTEXTMENU 0x000Au
#define HELP_WM_HELP 0x000Cu
#define HELP_CONTEXTPOPUP 0x0008u

// The desktop: a window of its own, never destroyed.
HWND GetDesktopWindow();
// A viewer window for a file, null for none (HH_CLOSE_ALL answers null).
HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
BOOL WinHelpW(HWND window, LPCWSTR file, UINT command, ULONG_PTR data);

namespace ze::ui {

struct HelpCall {
  bool html;  // HtmlHelpW, else WinHelpW
  HWND caller;
  std::u16string file;
  UINT command;
  ULONG_PTR data;
};
std::vector<HelpCall> TakeHelpCalls();

}  // namespace ze::ui
