/*
 * Keeps a rectangle, a bitmap surface and an update area for each window, and paints by sending
 * messages synchronously. InvalidateRect grows the update area and marks the window; UpdateWindow
 * sends WM_PAINT, and BeginPaint takes the area, erases the background and hands out a DC on the
 * surface, which EndPaint deletes. Scripted input sends its messages and then paints the windows
 * still marked. Window records, class brushes and the paint count share one lock, released before
 * messages are sent because window procedures call back into these functions; the mouse capture
 * and menu state are used without it.
 */
#include "platform/ui/paint.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"
#include "platform/ui/window_object.h"

namespace ze::ui {
namespace {

struct Painting {
  RECT rect{};  // in the parent's client coordinates
  HBITMAP surface = nullptr;
  // erase outlives validation: a paint that draws nothing leaves it set for the next BeginPaint.
  bool invalid = false, erase = false;
  bool topmost = false;
  RECT update{};   // the union of what was invalidated since the last paint
  RECT painted{};  // the area of the last paint
};

// Right and bottom are exclusive, so equal or inverted edges hold no pixels.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Empty sides are skipped, or the zero rectangle of a window with nothing owed would stretch the
// union to the origin: {0,0,0,0} with {10,10,20,20} must give {10,10,20,20}, not {0,0,20,20}.
RECT Union(const RECT& a, const RECT& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// What a paint covers: the update area, or the whole client area when
// nothing was invalidated (a WM_PAINT sent by hand); it is then validated.
RECT TakeUpdate(Painting& p) {
  const RECT client{0, 0, p.rect.right - p.rect.left, p.rect.bottom - p.rect.top};
  const RECT area = Empty(p.update) ? client : p.update;
  p.painted = area;
  p.update = {};
  p.invalid = false;
  return area;
}

// Folds ASCII letters only; class names are stored and looked up in this form.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return s;
}

// Not recursive: code that holds it must not call a function here that takes it, nor send a
// message.
std::mutex g_lock;
std::map<HWND, Painting> g_windows;
// Classes register from other files' static initialisers: the table is
// made on first use.
std::map<std::u16string, HANDLE>& Backgrounds() {
  static std::map<std::u16string, HANDLE> backgrounds;
  return backgrounds;
}
HWND g_capture = nullptr;
int g_paints = 0;

// The window's record; stale records of destroyed windows are dropped.
Painting* Record(HWND window) {
  // The caller holds g_lock. A live window without a record gets one with an empty rectangle, so
  // null means the window is gone.
  if (!IsWindow(window)) {
    auto it = g_windows.find(window);
    if (it != g_windows.end()) {
      if (it->second.surface) DeleteObject(reinterpret_cast<HGDIOBJ>(it->second.surface));
      g_windows.erase(it);
    }
    return nullptr;
  }
  return &g_windows[window];
}

// Collects the marked windows under the lock and paints them after releasing it, since
// UpdateWindow takes the lock again. A window outside the list that is marked during these paints
// is left for a later call.
void PaintOwed() {
  std::vector<HWND> owed;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto it = g_windows.begin(); it != g_windows.end();) {
      if (!IsWindow(it->first)) {
        if (it->second.surface) DeleteObject(reinterpret_cast<HGDIOBJ>(it->second.surface));
        it = g_windows.erase(it);
        continue;
      }
      if (it->second.invalid) owed.push_back(it->first);
      ++it;
    }
  }
  for (HWND w : owed) UpdateWindow(w);
}

// The capture, while its window exists, replaces the window named, and it is then the capture that
// must be enabled.
void Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND target = g_capture && IsWindow(g_capture) ? g_capture : window;
  if (!IsWindowEnabled(target)) return;
  SendMessageW(target, message, wparam, lparam);
  PaintOwed();
}

// The casts keep negative coordinates: -5 is stored as 0xFFFB, which GET_X_LPARAM reads back as
// -5.
LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

}  // namespace


void RememberClassBackground(const std::u16string& name, HANDLE brush) {
  std::lock_guard<std::mutex> hold(g_lock);
  Backgrounds()[Upper(name)] = brush;
}

// A bitmap of the right size is reused. After a resize the old one is deleted with its pixels, so
// a handle from an earlier call must not be kept across a size change.
HBITMAP WindowSurface(HWND window) {
  std::lock_guard<std::mutex> hold(g_lock);
  Painting* p = Record(window);
  if (!p) return nullptr;
  // A bitmap needs at least one pixel each way, so an empty window gets a 1 x 1 surface.
  const int w = std::max<LONG>(1, p->rect.right - p->rect.left), h = std::max<LONG>(1, p->rect.bottom - p->rect.top);
  int bw = 0, bh = 0;
  if (p->surface && BitmapPixels(p->surface, &bw, &bh, nullptr) && bw == w && bh == h) return p->surface;
  if (p->surface) DeleteObject(reinterpret_cast<HGDIOBJ>(p->surface));
  HDC screen = GetDC(nullptr);
  p->surface = CreateCompatibleBitmap(screen, w, h);
  ReleaseDC(nullptr, screen);
  return p->surface;
}

bool WriteWindowPng(HWND window, const std::string& path) {
  HBITMAP s = WindowSurface(window);
  return s && WriteBitmapPng(s, path);
}

void MouseDown(HWND window, int x, int y) { Send(window, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)); }
void MouseMove(HWND window, int x, int y) { Send(window, WM_MOUSEMOVE, MK_LBUTTON, At(x, y)); }
void MouseUp(HWND window, int x, int y) { Send(window, WM_LBUTTONUP, 0, At(x, y)); }
void KeyPress(HWND window, UINT key) {
  if (!IsWindowEnabled(window)) return;
  SendMessageW(window, WM_KEYDOWN, key, 1);
  // The lParam has a repeat count of 1 with bits 30 and 31 set: the key was down and is now
  // released.
  SendMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  PaintOwed();
}

bool IsTopmostWindow(HWND window) {
  std::lock_guard<std::mutex> hold(g_lock);
  Painting* p = Record(window);
  return p && p->topmost;
}

int TakePaints() {
  std::lock_guard<std::mutex> hold(g_lock);
  return std::exchange(g_paints, 0);
}

// Records the area as painted without adding to the paint count.
void ValidateWithoutDrawing(HWND window) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Painting* p = Record(window)) TakeUpdate(*p);
}

RECT LastPaintRect(HWND window) {
  std::lock_guard<std::mutex> hold(g_lock);
  Painting* p = Record(window);
  return p ? p->painted : RECT{};
}

}  // namespace ze::ui

using namespace ze::ui;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HANDLE menu, HINSTANCE instance, LPVOID parameter) {
  if (!className || !RegisteredClassProcedure(className)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND h = CreateChild(parent, className, name ? name : u"", static_cast<DWORD>(reinterpret_cast<UINT_PTR>(menu)),
                       style);
  if (auto w = WindowOf(h)) w->instance = instance;
  {
    // The rectangle is stored before the creation messages go out, so their handlers can already
    // ask for the client size.
    std::lock_guard<std::mutex> hold(g_lock);
    g_windows[h].rect = {x, y, x + width, y + height};
  }
  // The structure lists height before width and y before x.
  CREATESTRUCTW cs{parameter, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), name, className,
                   exStyle};
  // A refused WM_NCCREATE means WM_CREATE is not sent; either refusal destroys the window.
  if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  // The first paint is owed here, not sent: it waits for UpdateWindow or scripted input.
  InvalidateRect(h, nullptr, TRUE);
  return h;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  std::lock_guard<std::mutex> hold(g_lock);
  Painting* p = Record(window);
  if (!p || !rect) return FALSE;
  *rect = {0, 0, p->rect.right - p->rect.left, p->rect.bottom - p->rect.top};
  return TRUE;
}

// The result is in the parent's client coordinates, not the screen's; ClientToScreen relies on
// this when it adds up the chain.
BOOL GetWindowRect(HWND window, RECT* rect) {
  std::lock_guard<std::mutex> hold(g_lock);
  Painting* p = Record(window);
  if (!p || !rect) return FALSE;
  *rect = p->rect;
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Painting* p = Record(window);
    if (!p) return FALSE;
    p->rect = {x, y, x + width, y + height};
  }
  // InvalidateRect takes g_lock itself, so the block above has to end first.
  if (repaint) InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Painting* p = Record(window);
    if (!p) return FALSE;
    RECT& r = p->rect;
    // Kept values are read through r before it is overwritten. With SWP_NOSIZE, moving {0,0,30,20}
    // to 10,5 gives {10,5,40,25}.
    if (flags & SWP_NOMOVE) x = r.left, y = r.top;
    if (flags & SWP_NOSIZE) width = r.right - r.left, height = r.bottom - r.top;
    r = {x, y, x + width, y + height};
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
      p->topmost = insertAfter == HWND_TOPMOST;
  }
  // Changing just the z-order owes no paint.
  if (!((flags & SWP_NOMOVE) && (flags & SWP_NOSIZE))) InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
      return 1024;
    case SM_CYSCREEN:
      return 768;
    default:
      return 0;
  }
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  std::lock_guard<std::mutex> hold(g_lock);
  Painting* p = Record(window);
  if (!p) return FALSE;
  const RECT client{0, 0, p->rect.right - p->rect.left, p->rect.bottom - p->rect.top};
  RECT area = client;
  if (rect) {
    area = {std::max(rect->left, client.left), std::max(rect->top, client.top), std::min(rect->right, client.right),
            std::min(rect->bottom, client.bottom)};
    // A rectangle wholly outside the client area succeeds without marking the window.
    if (Empty(area)) return TRUE;
  }
  p->update = Union(p->update, area);
  p->invalid = true;
  p->erase = p->erase || erase;
  return TRUE;
}

BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
  std::lock_guard<std::mutex> hold(g_lock);
  Painting* p = Record(window);
  const RECT none{};
  if (rect) *rect = p && p->invalid ? p->update : none;
  return p && p->invalid && !Empty(p->update);
}

BOOL UpdateWindow(HWND window) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Painting* p = Record(window);
    if (!p) return FALSE;
    if (!p->invalid) return TRUE;
  }
  SendMessageW(window, WM_PAINT, 0, 0);
  // The record is looked up again because the procedure may have destroyed the window. Anything it
  // invalidated during its own paint is dropped here too.
  std::lock_guard<std::mutex> hold(g_lock);
  // A window procedure that does not paint leaves nothing owed.
  if (Painting* p = Record(window)) p->invalid = false, p->update = {};
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  // Called before the lock below, which it takes itself; a destroyed window ends the paint here.
  HBITMAP surface = WindowSurface(window);
  if (!surface) return nullptr;
  HDC dc = CreateSurfaceDc(surface);
  bool erase;
  HANDLE background = nullptr;
  *paint = PAINTSTRUCT{};
  paint->hdc = dc;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Painting* p = Record(window);
    erase = p && p->erase;
    if (p) {
      p->erase = false;
      paint->rcPaint = TakeUpdate(*p);
    }
    auto it = Backgrounds().find(Upper(ClassOf(window)));
    if (it != Backgrounds().end()) background = it->second;
    ++g_paints;
  }
  // Unless the window erases itself, the class's brush does (a brush
  // handle, or a system colour index plus 1).
  if (erase && !SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) && background) {
    // Values 1 to 31 are read as colour indices 0 to 30, so 6 selects index 5; larger ones are
    // brush handles.
    const UINT_PTR value = reinterpret_cast<UINT_PTR>(background);
    HBRUSH brush = value > 0 && value <= 31 ? GetSysColorBrush(static_cast<int>(value - 1))
                                            : reinterpret_cast<HBRUSH>(background);
    FillRect(dc, &paint->rcPaint, brush);
  }
  return dc;
}

// BeginPaint has already validated the window, so just the DC is left to delete.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) { return paint && DeleteDC(paint->hdc); }

HDC GetWindowDC(HWND window) {
  if (!window) return GetDC(nullptr);
  HBITMAP surface = WindowSurface(window);
  return surface ? CreateSurfaceDc(surface) : nullptr;
}

// Returns the earlier handle as stored, even if its window is gone; GetCapture filters such a
// handle out.
HWND SetCapture(HWND window) { return std::exchange(g_capture, window); }
BOOL ReleaseCapture() {
  g_capture = nullptr;
  return TRUE;
}
HWND GetCapture() { return g_capture && IsWindow(g_capture) ? g_capture : nullptr; }

BOOL GetClassInfoW(HINSTANCE, LPCWSTR name, WNDCLASSW* out) {
  WNDPROC procedure = name ? RegisteredClassProcedure(name) : nullptr;
  if (!procedure || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = WNDCLASSW{};
  out->lpfnWndProc = procedure;
  // The caller's pointer is stored, not a copy, so the result is good for as long as that string.
  out->lpszClassName = name;
  return TRUE;
}

namespace {

struct Menu final : ze::KernelObject {
  std::vector<ze::ui::MenuItem> items;
};
// 0 stands for no pick, so an item with id 0 cannot be picked.
UINT_PTR g_pick = 0;
std::vector<std::vector<ze::ui::MenuItem>> g_tracked;

}  // namespace

namespace ze::ui {

void PickNextMenuItem(UINT_PTR id) { g_pick = id; }
std::vector<std::vector<MenuItem>> TakeTrackedMenus() { return std::exchange(g_tracked, {}); }

}  // namespace ze::ui

HMENU CreatePopupMenu() { return reinterpret_cast<HMENU>(ze::AddHandle(std::make_shared<Menu>())); }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
  auto m = ze::FindHandleAs<Menu>(reinterpret_cast<HANDLE>(menu));
  if (!m) return FALSE;
  m->items.push_back({flags, id, text && !(flags & MF_SEPARATOR) ? std::u16string(text) : std::u16string()});
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT, int, int, int, HWND owner, const RECT*) {
  auto m = ze::FindHandleAs<Menu>(reinterpret_cast<HANDLE>(menu));
  if (!m) return FALSE;
  // The items are copied, so the record outlives the menu.
  g_tracked.push_back(m->items);
  // The pick is spent on this menu even when no item matches, so it cannot reach a later one.
  const UINT_PTR pick = std::exchange(g_pick, 0);
  for (const auto& item : m->items)
    if (pick && item.id == pick && !(item.flags & MF_SEPARATOR)) {
      // The command carries the low 16 bits of the id and is handled before this call returns.
      SendMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(pick), 0), 0);
      return TRUE;
    }
  return FALSE;
}

BOOL DestroyMenu(HMENU menu) {
  if (!ze::FindHandleAs<Menu>(reinterpret_cast<HANDLE>(menu))) return FALSE;
  ze::RemoveHandle(reinterpret_cast<HANDLE>(menu));
  return TRUE;
}

// A point 1,2 in a child at 10,20 of a top window at 100,50 becomes 111,72.
BOOL ClientToScreen(HWND window, POINT* point) {
  if (!point) return FALSE;
  // The screen's origin is the top window's: each window adds its place.
  for (HWND w = window; w; w = GetParent(w)) {
    RECT r{};
    if (!GetWindowRect(w, &r)) return FALSE;
    point->x += r.left, point->y += r.top;
  }
  return TRUE;
}
