/*
 * Implements a window that shows a picture with an optional caption and can act as a push button.
 * Its state lives in a global memory block whose handle sits in the window's extra bytes:
 * WM_NCCREATE makes it, WM_NCDESTROY frees it, and the messages in between lock it while they
 * work. Painting and mouse hit tests both go through Layout and LayoutBitmapCtl, so what is drawn
 * and what reacts to a click share one geometry. Clicks and the space key reach the parent through
 * Notify.
 */
#include "driver/common/controls/bitmap_control.h"

#include <algorithm>
#include <string>

#include "driver/common/controls/control_block.h"
#include "driver/common/controls/picture.h"
#include "driver/common/controls/theme_functions.h"
#include "platform/memory/memory.h"
#include "platform/module/resource.h"

namespace {

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

// The state of one control. down is the lasting state set by BMP_SET_DOWN; pressed means a mouse
// press began on the picture, and pressedInside that the pointer is still on it. adjustment holds
// the latest settings, applied the table built from them when the picture was last set.
struct BitmapCtlData {
  HANDLE picture;  // a loaded resource (module set) or a bitmap
  DWORD style;
  int32_t down, disabled, focus, pressed, pressedInside, hover;
  HMODULE module;
  int32_t pictureId;
  ColorAdjustmentSettings adjustment;
  ColorAdjustment applied;  // made when the picture was set
  int32_t adjusted;
  HTHEME theme;  // "Button" theme data while themes are on
  int32_t hot;   // the pointer is over the control (leave tracking armed)
  HPALETTE palette;  // of a module's picture with a colour table
};

// Both are needed: a handle opened earlier does not count once themes are switched off.
bool Themed(const BitmapCtlData& d) { return d.theme && ze::controls::Themes().themed; }

void OpenTheme(HWND w, BitmapCtlData& d) {
  const auto& t = ze::controls::Themes();
  // An earlier handle is closed first, so the same function serves creation and every later theme
  // change.
  if (d.theme && t.close) t.close(d.theme);
  d.theme = t.themed ? t.open(w, u"Button") : nullptr;
}

void CloseTheme(BitmapCtlData& d) {
  if (d.theme && ze::controls::Themes().close) ze::controls::Themes().close(d.theme);
  d.theme = nullptr;
}

HGLOBAL BlockOf(HWND w) { return reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0)); }

using Locked = ze::controls::LockedBlock<BitmapCtlData>;

void FreePicture(BitmapCtlData& d) { ze::controls::FreeControlPicture(d); }

// The picture as a colour bitmap (a copy), with its size and bit depth.
HBITMAP Picture(const BitmapCtlData& d, int* w, int* h, int* bits) {
  if (!d.picture) return nullptr;
  // A module's picture is loaded anew at each call, with the colour adjustment if one applies; a
  // bitmap handed over by handle is copied as it is. The caller must delete the result.
  if (d.module)
    return ze::controls::LoadResourcePicture(d.module, d.pictureId, w, h, d.adjusted ? &d.applied : nullptr, bits);
  return ze::controls::CopyPictureBitmap(d.picture, w, h, bits);
}

std::u16string Caption(HWND w) {
  WCHAR text[64] = {};
  GetWindowTextW(w, text, 64);  // at most 63 characters
  return text;
}

// Measures in the parent's font, the one Paint draws with, so that the reserved space fits the
// text. If the parent reports no font, the default font of the DC is used in both places.
SIZE CaptionExtent(HWND w, const std::u16string& text) {
  SIZE size{};
  if (text.empty()) return size;
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = nullptr;
  if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(GetParent(w), WM_GETFONT, 0, 0))) old = SelectObject(screen, font);
  GetTextExtentPoint32W(screen, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), &size);
  if (old) SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return size;
}

BitmapCtlLayout Layout(HWND w, const BitmapCtlData& d) {
  // Without a picture these sizes stay, so the layout is worked out for a 2 x 2 picture.
  int pw = 2, ph = 2, bits = 0;
  if (HBITMAP p = Picture(d, &pw, &ph, &bits)) DeleteObject(Obj(p));
  RECT c{};
  GetClientRect(w, &c);
  // The caption takes up room only when one of its placement bits is set.
  const SIZE caption = (d.style & 0xF0) ? CaptionExtent(w, Caption(w)) : SIZE{0, 0};
  return LayoutBitmapCtl(d.style, pw, ph, caption.cx, caption.cy, c.right, c.bottom, Themed(d), RegisteredBitmapRules());
}

// LOWORD and HIWORD are unsigned: during capture a pointer one pixel left of the window arrives as
// 65535 and so counts as outside. The right and bottom edges are exclusive.
bool Inside(const RECT& r, LPARAM lp) {
  const int x = LOWORD(lp), y = HIWORD(lp);
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The parent gets the control's id in wParam and the number 2 in lParam, where standard controls
// pass their window handle. The message is sent, not posted, so the parent's handler has finished
// when this returns.
void Notify(HWND w) { SendMessageW(GetParent(w), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(w)), 2); }
void Repaint(HWND w) { InvalidateRect(w, nullptr, TRUE); }

// LineTo leaves out the end point: a line from L to R paints L to R - 1. Face therefore passes B +
// 1 where the corner pixel must be drawn too.
void Line(HDC dc, HPEN pen, int x0, int y0, int x1, int y1) {
  HGDIOBJ old = SelectObject(dc, Obj(pen));
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
}

void Face(HDC dc, const BitmapCtlData& d, const RECT& f) {
  const bool down = d.down || d.pressedInside;
  // The face: a checkerboard of the face and highlight colours when down.
  HBRUSH brush;
  HBITMAP bits = nullptr;
  if (down) {
    WORD rows[8];
    // Alternating rows 10101010 and 01010101 make the checkerboard.
    for (int i = 0; i < 8; ++i) rows[i] = (i & 1) ? 0x55 : 0xAA;
    bits = CreateBitmap(8, 8, 1, 1, rows);
    brush = CreatePatternBrush(bits);
    // A monochrome pattern brush takes its colours from the DC at the time of the fill: 0 bits get
    // the text colour, 1 bits the background colour. Both must be set before FillRect.
    SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  } else {
    brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  }
  FillRect(dc, &f, brush);
  DeleteObject(Obj(brush));
  if (bits) DeleteObject(Obj(bits));
  HPEN face = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE)), light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)),
       shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)), frame = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWFRAME));
  // The last column and row inside the rectangle, as right and bottom are exclusive.
  const int L = f.left, T = f.top, R = f.right - 1, B = f.bottom - 1;
  // Style 0x400 adds an outer frame that Paint draws itself, so the edges here leave out the
  // window frame colour.
  if (d.style & 0x400) {
    if (!down) {
      Line(dc, light, L, T, R, T), Line(dc, light, L, T, L, B);
      Line(dc, shadow, L, B, R, B), Line(dc, shadow, R, T, R, B + 1);
      Line(dc, shadow, L + 1, B - 1, R - 1, B - 1), Line(dc, shadow, R - 1, T + 1, R - 1, B);
    } else {
      Line(dc, shadow, L, T, R, T), Line(dc, shadow, L, T, L, B);
    }
  } else if (!down) {
    Line(dc, face, L, T, R, T), Line(dc, face, L, T, L, B);
    Line(dc, frame, L, B, R, B), Line(dc, frame, R, T, R, B + 1);
    Line(dc, light, L + 1, T + 1, R - 1, T + 1), Line(dc, light, L + 1, T + 1, L + 1, B - 1);
    Line(dc, shadow, L + 1, B - 1, R - 1, B - 1), Line(dc, shadow, R - 1, T + 1, R - 1, B);
  } else {
    Line(dc, shadow, L, T, R, T), Line(dc, shadow, L, T, L, B);
    Line(dc, light, L, B, R, B), Line(dc, light, R, T, R, B + 1);
    Line(dc, frame, L + 1, T + 1, R - 1, T + 1), Line(dc, frame, L + 1, T + 1, L + 1, B - 1);
    Line(dc, face, L + 1, B - 1, R - 1, B - 1), Line(dc, face, R - 1, T + 1, R - 1, B);
  }
  for (HPEN p : {face, light, shadow, frame}) DeleteObject(Obj(p));
}

// Composes everything on an off-screen canvas and copies it to the window in one step, which
// avoids flicker. The order matters: background, face, picture, marks, caption.
void Paint(HWND w, BitmapCtlData& d) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT c{};
  GetClientRect(w, &c);
  const BitmapCtlLayout l = Layout(w, d);
  HDC memory = CreateCompatibleDC(dc);
  HDC screen = GetDC(nullptr);
  // Made from a screen DC because a new memory DC holds a monochrome bitmap, and a canvas
  // compatible with that would have no colours. The minimum of 1 covers an empty client area.
  HBITMAP canvas = CreateCompatibleBitmap(screen, std::max<LONG>(1, c.right), std::max<LONG>(1, c.bottom));
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldCanvas = SelectObject(memory, Obj(canvas));
  // The picture's colours are claimed before it is made a device bitmap.
  HPALETTE memoryPalette = nullptr;
  if (d.palette) {
    memoryPalette = SelectPalette(memory, d.palette, FALSE);
    RealizePalette(memory);
  }
  // Starts from what the window shows after erasing, so areas that nothing below paints keep their
  // background.
  BitBlt(memory, 0, 0, c.right, c.bottom, dc, 0, 0, SRCCOPY);
  SetBkMode(memory, OPAQUE);
  if (Themed(d)) {
    if (d.style & 0x200) {
      // The first match wins: a held press beats hot, and hot beats down, so a down button under
      // the pointer looks hot. A disabled button that is down still looks pressed.
      const int state = d.pressedInside            ? PBS_PRESSED
                        : d.hot && !d.disabled     ? PBS_HOT
                        : d.disabled               ? (d.down ? PBS_PRESSED : PBS_DISABLED)
                        : d.down                   ? PBS_PRESSED
                                                   : PBS_NORMAL;
      ze::controls::Themes().drawBackground(d.theme, memory, BP_PUSHBUTTON, state, &l.face, nullptr);
    }
  } else {
    if (d.style & 0x200) Face(memory, d, l.face);
    if (d.style & 0x400) FrameRect(memory, &l.frame, GetSysColorBrush(COLOR_WINDOWFRAME));
  }
  int pw = 0, ph = 0, bits = 0;
  HBITMAP picture = Picture(d, &pw, &ph, &bits);
  const int x = l.picture.left, y = l.picture.top;
  // With no placement bits this area can be larger or smaller than the picture; an empty one skips
  // the picture altogether.
  const int W = l.picture.right - l.picture.left, H = l.picture.bottom - l.picture.top;
  if (picture && W > 0 && H > 0) {
    const bool mono = bits == 1 && !d.module;
    const ze::controls::TransparentPicture t(picture, pw, ph);
    HDC src = CreateCompatibleDC(memory);
    if (d.disabled) {
      // The silhouette, embossed: highlight one pixel down and right, then grey.
      HDC maskDc = CreateCompatibleDC(memory), maskedDc = CreateCompatibleDC(memory);
      HGDIOBJ m1 = SelectObject(maskDc, Obj(t.mask)), m2 = SelectObject(maskedDc, Obj(t.masked));
      // When a colour bitmap is copied to a monochrome one, pixels equal to the source's
      // background colour become 1 and all others 0. White therefore marks what lies outside the
      // silhouette.
      SetBkColor(maskedDc, RGB(255, 255, 255));
      BitBlt(maskDc, 0, 0, pw, ph, maskedDc, 0, 0, SRCCOPY);
      SetTextColor(memory, RGB(0, 0, 0));
      SetBkColor(memory, RGB(255, 255, 255));
      HGDIOBJ ob = SelectObject(memory, Obj(GetSysColorBrush(COLOR_BTNHIGHLIGHT)));
      // One pixel narrower and lower than the grey pass, so that the shifted copy stays within the
      // picture's area. Grey comes second and covers the overlap, which leaves the highlight along
      // the lower right edges.
      BitBlt(memory, x + 1, y + 1, W - 1, H - 1, maskDc, l.source.x, l.source.y, 0xB8074A);
      SelectObject(memory, Obj(GetSysColorBrush(COLOR_GRAYTEXT)));
      BitBlt(memory, x, y, W, H, maskDc, l.source.x, l.source.y, 0xB8074A);
      SelectObject(memory, ob);
      // The bitmaps are selected out again because GDI does not delete one that is still selected
      // into a DC.
      SelectObject(maskDc, m1), SelectObject(maskedDc, m2);
      DeleteDC(maskDc), DeleteDC(maskedDc);
    } else {
      // A clickable picture moves one pixel right and down while it is down or held, and loses a
      // row and a column at the far edges to stay inside its area.
      const bool shifted = (d.style & 0x100) && (d.down || d.pressedInside);
      const int dx = shifted ? 1 : 0;
      SetTextColor(memory, RGB(0, 0, 0));
      SetBkColor(memory, RGB(255, 255, 255));
      // One-bit pictures given by handle, and all pictures in style 0x8000, are copied whole; the
      // others are drawn through their mask.
      if (mono || (d.style & 0x8000)) {
        HGDIOBJ o = SelectObject(src, Obj(picture));
        BitBlt(memory, x + dx, y + dx, W - dx, H - dx, src, l.source.x, l.source.y, SRCCOPY);
        SelectObject(src, o);
      } else {
        t.Draw(memory, x + dx, y + dx, W - dx, H - dx, l.source.x, l.source.y, W - dx, H - dx);
      }
      if ((d.style & 0x800) && d.focus) DrawFocusRect(memory, &l.focus);
    }
    // For a disabled control t.mask by now holds the silhouette copied into it above.
    if ((d.style & 0x2000) && d.down) {
      HGDIOBJ o = SelectObject(src, Obj(t.mask));
      BitBlt(memory, x, y, W, H, src, l.source.x, l.source.y, 0x990066);
      SelectObject(src, o);
    }
    DeleteDC(src);
  }
  const bool marks = picture || !RegisteredBitmapRules().markOnlyWithPicture;
  if (picture) DeleteObject(Obj(picture));
  // Drawing the caption takes a vertical placement bit; the horizontal bits alone only affect the
  // layout.
  if (marks && (d.style & 0x30)) {
    const std::u16string text = Caption(w);
    HGDIOBJ old = nullptr;
    if (HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(GetParent(w), WM_GETFONT, 0, 0))) old = SelectObject(memory, font);
    // The background mode is opaque, so the text stands black on white.
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkColor(memory, RGB(255, 255, 255));
    ExtTextOutW(memory, l.captionAt.x, l.captionAt.y, ETO_CLIPPED, &l.caption, reinterpret_cast<LPCWSTR>(text.data()),
                UINT(text.size()), nullptr);
    if (old) SelectObject(memory, old);
  }
  HPALETTE oldPalette = nullptr;
  // The window DC needs the palette as well before the finished canvas is copied to it.
  if (d.palette) {
    oldPalette = SelectPalette(dc, d.palette, FALSE);
    RealizePalette(dc);
  }
  BitBlt(dc, 0, 0, c.right, c.bottom, memory, 0, 0, SRCCOPY);
  if (d.palette) SelectPalette(dc, oldPalette, FALSE), SelectPalette(memory, memoryPalette, FALSE);
  // The canvas must leave the DC before it can be deleted.
  SelectObject(memory, oldCanvas);
  DeleteObject(Obj(canvas));
  DeleteDC(memory);
  EndPaint(w, &ps);
}

}  // namespace

// Works in three steps: place the picture, place the caption relative to it, then cut both to the
// inner area. For style 0x20A, a 16 x 16 picture and a 40 x 30 window without themes, f and m are
// 2, the picture is (12, 7, 28, 23) and the face (10, 5, 30, 25).
BitmapCtlLayout LayoutBitmapCtl(DWORD style, int w, int h, int cx, int cy, int cw, int ch, bool themed,
                                const BitmapCtlRules& rules) {
  const int f = themed ? 5 : 2;
  // The margin kept free on every side: the edge f for a face (0x200) and one pixel for a frame
  // (0x400), so at most 6 with themes and 3 without.
  const int m = ((style & 0x200) ? f : 0) + ((style & 0x400) ? 1 : 0);
  int top, bottom, left, right;
  // Bits 0 and 1 place the picture at the top, centre or bottom; with neither, it takes the full
  // inner height. Bits 2 and 3 do the same for left, centre and right.
  switch (style & 3) {
    case 1: top = m, bottom = m + h; break;
    case 2: top = (ch - h) / 2, bottom = top + h; break;
    case 3: bottom = ch - m, top = bottom - h; break;
    default: top = m, bottom = ch - m;
  }
  switch (style & 0xC) {
    case 4: left = m, right = m + w; break;
    case 8: left = (cw - w) / 2, right = left + w; break;
    case 12: right = cw - m, left = right - w; break;
    default: left = m, right = cw - m;
  }
  int ctop = 0, cbottom = 0, cleft = 0, cright = 0;
  switch (style & 0x30) {
    case 0x10:
      // A picture at the top makes room for a caption above it. With m = 2, h = 16 and cy = 13 it
      // moves from 2..18 to 16..32, the caption takes 2..15, and one pixel row stays free between
      // them. Elsewhere the picture stays put and the caption goes into the space above.
      if ((style & 3) == 1) top += cy + 1, bottom += cy + 1, ctop = m, cbottom = m + cy;
      else ctop = top - cy - 1, cbottom = top - 1;
      break;
    case 0x20: ctop = top + (bottom - cy - top) / 2, cbottom = ctop + cy; break;
    case 0x30:
      // The mirror case: a picture at the bottom moves up to let the caption sit on the margin.
      if ((style & 3) == 3) ctop = ch - m - cy, cbottom = ch - m, top -= cy + 1, bottom -= cy + 1;
      else ctop = bottom + 1, cbottom = bottom + cy + 1;
      break;
  }
  switch (style & 0xC0) {
    case 0x40:
      // The same rule for columns: 0x40 puts the caption to the left, 0x80 centres it on the
      // picture, 0xC0 puts it to the right.
      if ((style & 0xC) == 4) left += cx + 1, right += cx + 1, cleft = m, cright = m + cx;
      else cleft = left - cx - 1, cright = left - 1;
      break;
    case 0x80: cleft = left + (right - cx - left) / 2, cright = cleft + cx; break;
    case 0xC0:
      if ((style & 0xC) == 12) cleft = cw - m - cx, cright = cw - m, left -= cx + 1, right -= cx + 1;
      else cleft = right + 1, cright = right + cx + 1;
      break;
  }
  BitmapCtlLayout l{};
  // Cut to the inner area; with a placement, the cut-off part is skipped in the source.
  if (top < m) {
    if (style & 0xF) l.source.y = m - top;
    top = m;
  }
  if (left < m) {
    l.source.x = m - left;
    left = m;
  }
  // Has to come after the caption steps, which measure from the uncut picture.
  bottom = std::min(bottom, ch - m), right = std::min(right, cw - m);
  l.picture = {left, top, right, bottom};
  l.face = {left - f, top - f, right + f, bottom + f};
  l.frame = {left - m, top - m, right + m, bottom + m};
  // The focus rectangle sits either 4 pixels inside the face or 1 pixel inside the picture,
  // depending on the registered rules.
  if (rules.focusInFace && (style & 0x200)) l.focus = {l.face.left + 4, l.face.top + 4, l.face.right - 4, l.face.bottom - 4};
  else l.focus = {left + 1, top + 1, right - 1, bottom - 1};
  // The start point is not cut: it may lie left of or above the clip rectangle below, and
  // ETO_CLIPPED then removes what sticks out.
  l.captionAt = {cleft, ctop};
  l.caption = {std::max(cleft, m), std::max(ctop, m), std::min(cright, cw - m), std::min(cbottom, ch - m)};
  return l;
}

bool ReadBitmapCtl(HWND window, BitmapCtlContent* out) {
  WCHAR name[64] = {};
  WNDCLASSW c{};
  // Other windows may keep something else at offset 0 of their extra bytes, so the class must have
  // this window procedure. The class is asked, not the window, so a subclassed control is still
  // recognised.
  if (!out || !GetClassNameW(window, name, 64) || !GetClassInfoW(nullptr, name, &c) || c.lpfnWndProc != MemBmpWndProc)
    return false;
  Locked d(window);
  if (!d) return false;
  *out = {d->module, d->pictureId, d->adjustment};
  return true;
}

// Locks are kept in inner scopes where a message goes on to call something that can send messages
// back here, such as SetFocus or the parent's handler.
extern "C" LRESULT CALLBACK MemBmpWndProc(HWND w, UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_NCCREATE: return ze::controls::CreateControlBlock<BitmapCtlData>(w);
    case WM_CREATE: {
      Locked d(w);
      if (d) {
        // The style is taken once; later changes to the window's style do not reach the control.
        d->style = static_cast<DWORD>(reinterpret_cast<const CREATESTRUCTW*>(lp)->style);
        OpenTheme(w, *d);
      }
      return 0;
    }
    case WM_THEMECHANGED: {
      {
        Locked d(w);
        if (d) OpenTheme(w, *d);
      }
      Repaint(w);
      return 0;
    }
    case WM_MOUSELEAVE: {
      Locked d(w);
      // Clearing hot lets the next mouse move arm the leave tracking again.
      if (d && d->hot) {
        d->hot = 0;
        Repaint(w);
      }
      return 0;
    }
    case WM_NCDESTROY:
      // The contents are released while the block is locked, then the block itself. The zeroed
      // slot keeps a late message from finding the freed handle.
      if (HGLOBAL block = BlockOf(w)) {
        if (auto* d = static_cast<BitmapCtlData*>(GlobalLock(block))) {
          FreePicture(*d);
          CloseTheme(*d);
          GlobalUnlock(block);
        }
        GlobalFree(block);
        SetWindowLongPtrW(w, 0, 0);
      }
      return 0;
    case WM_PAINT: {
      Locked d(w);
      if (d) Paint(w, *d);
      return 0;
    }
    case BMP_SET_PICTURE: {
      {
        Locked d(w);
        if (!d) return 0;
        // The old picture goes before the new one is stored. A non-zero wParam is a module with
        // the resource id in the low word of lParam; with zero, lParam is a bitmap handle.
        FreePicture(*d);
        if (wp) {
          HMODULE module = reinterpret_cast<HMODULE>(wp);
          const WORD id = LOWORD(lp);
          if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP))
            if (HGLOBAL loaded = LoadResource(module, found)) d->picture = loaded, d->module = module, d->pictureId = id;
        } else {
          d->picture = reinterpret_cast<HANDLE>(lp);
        }
        // The adjustment as it stands now: later 1032s show from the next picture on.
        d->adjusted = (d->style & 0x4000) ? 1 : 0;
        // Must precede the palette below, which is made with the applied adjustment.
        BuildColorAdjustment(&d->applied, &d->adjustment);
        if (d->module)
          d->palette = ze::controls::ResourcePicturePalette(d->module, d->pictureId, d->adjusted ? &d->applied : nullptr);
      }
      Repaint(w);
      return 0;
    }
    case BMP_GET_PICTURE: {
      Locked d(w);
      // The answer is the low word of the stored handle, and 0 when there is no picture.
      return d ? static_cast<LRESULT>(LOWORD(reinterpret_cast<UINT_PTR>(d->picture))) : 0;
    }
    case BMP_SET_DOWN:
    case BMP_SET_DISABLED: {
      {
        Locked d(w);
        if (!d) return 0;
        (message == BMP_SET_DOWN ? d->down : d->disabled) = static_cast<int32_t>(wp);
      }
      // lParam says whether to repaint, so a caller can change several states and have them drawn
      // once.
      if (lp) Repaint(w);
      return 0;
    }
    case BMP_GET_DOWN: {
      Locked d(w);
      return d ? d->down : 0;
    }
    case BMP_PING: return 1;
    case BMP_SET_ADJUSTMENT: {
      {
        Locked d(w);
        if (d && lp) d->adjustment = *reinterpret_cast<const ColorAdjustmentSettings*>(lp);
      }
      Repaint(w);
      return 0;
    }
    case WM_QUERYNEWPALETTE: return ze::controls::RealizeControlPalette<BitmapCtlData>(w);
    case WM_LBUTTONDOWN: {
      bool take = false;
      {
        Locked d(w);
        if (!d || d->disabled || !(d->style & 0x100)) return 0;
        // Only the picture's own area takes a press, not the face or caption around it.
        if (Inside(Layout(w, *d).picture, lp)) d->focus = d->pressed = d->pressedInside = 1, take = true;
      }
      if (take) {
        // A focus change sends WM_SETFOCUS back to this procedure, hence the lock has been
        // released above. If the focus is here already, no such message comes and the repaint is
        // asked for directly.
        if (GetFocus() == w) Repaint(w);
        else SetFocus(w);
        // With the capture held, moves and the button release arrive even when the pointer has
        // left the window.
        SetCapture(w);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      Locked d(w);
      // Leave tracking fires once, so it is armed only when the control is not hot yet; unthemed
      // controls have no hot look.
      if (d && Themed(*d) && !d->hot && ze::controls::Themes().trackMouse) {
        // Hot until the pointer leaves: the leave message resets it.
        TRACKMOUSEEVENT e{sizeof(TRACKMOUSEEVENT), TME_LEAVE, w, 0};
        if (ze::controls::Themes().trackMouse(&e)) {
          d->hot = 1;
          Repaint(w);
        }
      }
      if (!d || d->disabled || !(d->style & 0x100) || !d->pressed || !d->focus) return 0;
      const int inside = Inside(Layout(w, *d).picture, lp) ? 1 : 0;
      // Repaints only when the pointer crosses the picture's edge, not at every move.
      if (inside != d->pressedInside) {
        d->pressedInside = inside;
        Repaint(w);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      bool click = false;
      {
        Locked d(w);
        if (!d || d->disabled || (!(d->style & 0x100) && !d->focus)) return 0;
        if (GetCapture() == w) ReleaseCapture();
        // A click needs a press that began here, the focus still held and the pointer back on the
        // picture at release; dragging off before releasing cancels it.
        click = Inside(Layout(w, *d).picture, lp) && d->focus && d->pressed;
        d->pressedInside = d->pressed = 0;
      }
      // Sent after the lock is released, since the parent's handler may send messages to this
      // control.
      if (click) Notify(w);
      Repaint(w);
      return 0;
    }
    case WM_KEYUP: {
      {
        Locked d(w);
        // Space acts on release and reports the same notification as a mouse click, without
        // changing the pressed look.
        if (!d || d->disabled || !(d->style & 0x100) || wp != VK_SPACE) return 0;
      }
      Notify(w);
      Repaint(w);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle goes with the focus only in style 0x800.
      return ze::controls::ControlFocusChanged<BitmapCtlData>(w, message == WM_SETFOCUS,
                                                              [](const BitmapCtlData& d) { return (d.style & 0x800) != 0; });
    default: return DefWindowProcW(w, message, wp, lp);
  }
}
