#include "psplugin/ui/pictures.h"

#include "driver/common/controls/picture.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/paint.h"
#include "platform/ui/raster_dc.h"

namespace {

HGDIOBJ Obj(HANDLE h) { return static_cast<HGDIOBJ>(h); }

// A child's window rectangle is kept in its parent's client coordinates.
bool ControlOrigin(HWND window, int control_id, POINT& at) {
  HWND control = GetDlgItem(window, control_id);
  RECT r{};
  if (!control || !GetWindowRect(control, &r)) return false;
  at = {r.left, r.top};
  return true;
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(Obj(brush));
}

// The bitmap loaded, drawn by `draw` at the control's corner onto the
// window's surface, then freed.
template <typename Draw>
BOOL DrawAtControl(HWND window, HMODULE module, int control_id, int bitmap_id, Draw draw) {
  POINT at{};
  int w = 0, h = 0;
  if (!ControlOrigin(window, control_id, at)) return FALSE;
  HBITMAP picture = ze::controls::LoadResourcePicture(module, bitmap_id, &w, &h);
  if (!picture) return FALSE;
  HDC dc = GetWindowDC(window);
  if (dc) {
    draw(dc, picture, at, w, h);
    ReleaseDC(window, dc);
  }
  DeleteObject(Obj(picture));
  return dc != nullptr;
}

}  // namespace

BOOL DrawTransparentBitmap(HWND window, HMODULE module, int control_id, int bitmap_id) {
  return DrawAtControl(window, module, control_id, bitmap_id, [](HDC dc, HBITMAP picture, POINT at, int w, int h) {
    const ze::controls::TransparentPicture t(picture, w, h);
    t.Draw(dc, at.x, at.y, w, h, 0, 0, w, h);
  });
}

// The colour table becomes the picture's colours: the window surfaces are
// true colour, so no palette is selected.
BOOL DrawFramedDib(HWND window, HMODULE module, int bitmap_id, int control_id) {
  return DrawAtControl(window, module, control_id, bitmap_id, [](HDC dc, HBITMAP picture, POINT at, int w, int h) {
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, Obj(picture));
    BitBlt(dc, at.x + 2, at.y + 2, w, h, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    // Outer ring from the control's corner, inner ring one pixel in.
    const int left = at.x, top = at.y, right = at.x + w + 4, bottom = at.y + h + 4;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    Fill(dc, left, top, right - 1, top + 1, shadow);
    Fill(dc, left, top, left + 1, bottom - 1, shadow);
    Fill(dc, left + 1, top + 1, right - 2, top + 2, RGB(0, 0, 0));
    Fill(dc, left + 1, top + 1, left + 2, bottom - 2, RGB(0, 0, 0));
    Fill(dc, left, bottom - 1, right, bottom, light);
    Fill(dc, right - 1, top, right, bottom, light);
  });
}
