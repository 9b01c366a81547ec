#pragma once
// Visual styles and mouse-leave tracking, as modules find them by name at
// run time: "UxTheme.dll" (OpenThemeData, CloseThemeData,
// DrawThemeBackground, GetThemeBackgroundContentRect, DrawThemeText,
// DrawThemeEdge) and "user32.dll" (TrackMouseEvent). Neither module exists
// here, so callers take their classic path; the test fixture of the same
// names (platform/tests/theme_fixture) provides both when a test puts its
// folder on ZE_MODULE_PATH.

#include "platform/base/types.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/window.h"

typedef HANDLE HTHEME;

#define BP_PUSHBUTTON 1
#define PBS_NORMAL 1
#define PBS_HOT 2
#define PBS_PRESSED 3
#define PBS_DISABLED 4

#define WM_MOUSELEAVE 0x02A3u
#define TME_LEAVE 0x00000002u
#define TME_CANCEL 0x80000000u

struct TRACKMOUSEEVENT {
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};

using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
using CloseThemeDataFn = HRESULT(WINAPI*)(HTHEME);
using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
using GetThemeBackgroundContentRectFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, RECT*);
using DrawThemeTextFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*);
using DrawThemeEdgeFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*);
using TrackMouseEventFn = BOOL(WINAPI*)(TRACKMOUSEEVENT*);

// The activation context a module registers its classes through: recorded,
// nothing more (there is one set of classes here).
BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
namespace ze::ui {
// How many activations are open now (tests: each activation is undone).
int OpenActivationCount();
}  // namespace ze::ui
