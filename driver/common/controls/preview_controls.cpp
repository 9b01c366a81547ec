// The watermark preview control as far as it is built: it keeps its slot-0
// block and paints its sunken edge.

#include "driver/common/controls/control_classes.h"
#include "platform/memory/memory.h"

namespace {

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

LRESULT Common(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool edge = true;
  switch (message) {
    case WM_NCCREATE: {
      // GHND gives movable, zeroed memory; the window class must reserve extra bytes for the
      // handle in slot 0.
      HGLOBAL block = GlobalAlloc(GHND, 64);
      // FALSE here makes the window's creation fail. The slot is still 0 then, so WM_NCDESTROY has
      // nothing to free.
      if (!block) return FALSE;
      SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(block));
      return TRUE;
    }
    case WM_NCDESTROY:
      if (HGLOBAL block = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0))) GlobalFree(block);
      SetWindowLongPtrW(w, 0, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      if (dc && edge) {
        RECT r{};
        GetClientRect(w, &r);
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HGDIOBJ old = SelectObject(dc, Obj(shadow));
        // LineTo leaves out its end pixel and the next line starts there, so the four lines join
        // without gaps: up the left and along the top in shadow, then down the right and back
        // along the bottom in highlight.
        MoveToEx(dc, 0, r.bottom - 1, nullptr);
        LineTo(dc, 0, 0);
        LineTo(dc, r.right - 1, 0);
        SelectObject(dc, Obj(light));
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, 0, r.bottom - 1);
        // A pen still selected into a DC cannot be deleted, so the old one returns first.
        SelectObject(dc, old);
        DeleteObject(Obj(shadow));
        DeleteObject(Obj(light));
      }
      if (dc) EndPaint(w, &ps);
      return 0;
    }
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}

}  // namespace

extern "C" LRESULT CALLBACK WatermarkProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return Common(w, m, wp, lp); }
