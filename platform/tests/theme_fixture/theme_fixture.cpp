// Visual-style and mouse-tracking functions for the tests that ask for the
// themed paths, built as "UxTheme" and "user32" into a folder of their own
// so that no other program finds them. A push-button background is a fill
// of RGB(40 x state, 100, 200); each call is counted.

#include "platform/ui/raster_dc.h"
#include "platform/ui/theme.h"

namespace {
int g_lastState = 0, g_tracked = 0;
char g_theme = 0;
}  // namespace

extern "C" {
ZE_EXPORT HTHEME WINAPI OpenThemeData(HWND, LPCWSTR) { return &g_theme; }
ZE_EXPORT HRESULT WINAPI CloseThemeData(HTHEME) { return 0; }
ZE_EXPORT HRESULT WINAPI DrawThemeBackground(HTHEME, HDC dc, int, int state, const RECT* r, const RECT*) {
  g_lastState = state;
  HBRUSH b = CreateSolidBrush(RGB(40 * state, 100, 200));
  FillRect(dc, r, b);
  DeleteObject(reinterpret_cast<HGDIOBJ>(b));
  return 0;
}
ZE_EXPORT HRESULT WINAPI GetThemeBackgroundContentRect(HTHEME, HDC, int, int, const RECT* r, RECT* out) {
  *out = {r->left + 3, r->top + 3, r->right - 3, r->bottom - 3};
  return 0;
}
ZE_EXPORT HRESULT WINAPI DrawThemeText(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*) { return 0; }
ZE_EXPORT HRESULT WINAPI DrawThemeEdge(HTHEME, HDC, int, int, const RECT*, UINT, UINT, RECT*) { return 0; }
ZE_EXPORT BOOL WINAPI TrackMouseEvent(TRACKMOUSEEVENT* e) {
  if (e && (e->dwFlags & TME_LEAVE)) ++g_tracked;
  return TRUE;
}
// For the tests: the last background state drawn, the leave requests.
ZE_EXPORT int ZeThemeLastState() { return g_lastState; }
ZE_EXPORT int ZeThemeTrackCount() { return g_tracked; }
}
