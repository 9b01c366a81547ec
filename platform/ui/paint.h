#pragma once
// Windows that paint: a window of a registered class has a rectangle and a
// surface (a colour bitmap of its client size) that its WM_PAINT draws
// into through BeginPaint's DC; the host composes surfaces and writes them
// as PNG. Painting is synchronous: InvalidateRect marks the window and
// UpdateWindow (or the scripted input below) sends the WM_PAINT it owes.
// The mouse and keyboard are scripted.

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/raster_dc.h"

#ifndef WM_CREATE
#define WM_CREATE 0x0001u
#endif
#define WM_PAINT 0x000Fu
#define WM_ERASEBKGND 0x0014u
#define WM_NCCREATE 0x0081u
#define WM_NCDESTROY 0x0082u
#define WM_GETDLGCODE 0x0087u
#ifndef WM_KEYDOWN
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#endif
#ifndef WM_MOUSEMOVE
#define WM_MOUSEMOVE 0x0200u
#define WM_LBUTTONDOWN 0x0201u
#define WM_LBUTTONUP 0x0202u
#endif
#define WM_QUERYNEWPALETTE 0x030Fu
#define WM_NCPAINT 0x0085u
#define WM_THEMECHANGED 0x031Au
#define DLGC_WANTARROWS 0x0001u
#ifndef VK_LEFT
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#endif
#ifndef MK_LBUTTON
#define MK_LBUTTON 0x0001u
#endif
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))

struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HANDLE hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// A window of a registered class: WM_NCCREATE (0 refuses the window),
// then WM_CREATE (-1 refuses it), both with the CREATESTRUCTW.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HANDLE menu, HINSTANCE instance, LPVOID parameter);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// The update area is the union of the rectangles invalidated (null: the
// whole client area) until a paint takes it: BeginPaint's rcPaint.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// The update area; FALSE (and an empty rectangle) when none is owed.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
// rcPaint is the update area (the whole client area when none was owed).
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A DC on the window's surface until ReleaseDC; a null window gives the
// screen DC that cannot draw (platform/gdi).
HDC GetWindowDC(HWND window);
// A registered class's procedure (the other fields are not kept); FALSE
// for a class not registered.
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR name, WNDCLASSW* out);
// Position, size and z-order: SWP_NOSIZE keeps the size, SWP_NOMOVE the
// place, SWP_NOZORDER the z-order; HWND_TOPMOST and HWND_NOTOPMOST set and
// clear the window's topmost state (the other z-orders are not kept).
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOACTIVATE 0x0010u
#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The screen is a fixed 1024 x 768 pixels: SM_CXSCREEN and SM_CYSCREEN;
// 0 for any other index.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
int GetSystemMetrics(int index);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

namespace ze::ui {

// The window's surface (its client area's pixels), made on first use.
HBITMAP WindowSurface(HWND window);
bool WriteWindowPng(HWND window, const std::string& path);
// What a user does with the mouse and keys, at client coordinates: each
// sends the window its messages (to the capture, while one holds it), then
// the paints they caused. Disabled windows get nothing.
void MouseDown(HWND window, int x, int y);
void MouseMove(HWND window, int x, int y);
void MouseUp(HWND window, int x, int y);
void KeyPress(HWND window, UINT key);
// Whether SetWindowPos made the window topmost.
bool IsTopmostWindow(HWND window);
// Paints owed and done since the last take (all windows).
int TakePaints();
// The area the window's last paint covered: BeginPaint's rcPaint, or what a
// predefined control (which draws nothing here) validated.
RECT LastPaintRect(HWND window);
// What a predefined control's WM_PAINT does: the update area is taken.
void ValidateWithoutDrawing(HWND window);

}  // namespace ze::ui

// Popup menus: built, tracked and destroyed; a scripted pick answers the
// tracking (WM_COMMAND to the owner with the item's id), no pick cancels.
typedef struct HMENU__* HMENU;
#define MF_STRING 0x0000u
#define MF_SEPARATOR 0x0800u
#define MK_SHIFT 0x0004u
#define MK_CONTROL 0x0008u
HMENU CreatePopupMenu();
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
BOOL DestroyMenu(HMENU menu);
BOOL ClientToScreen(HWND window, POINT* point);

namespace ze::ui {

struct MenuItem {
  UINT flags;
  UINT_PTR id;
  std::u16string text;
};
// The next tracked menu picks the item with this id (0: it is cancelled).
void PickNextMenuItem(UINT_PTR id);
// The items of the menus tracked since the last take, in order.
std::vector<std::vector<MenuItem>> TakeTrackedMenus();

}  // namespace ze::ui
