#include "driver/common/controls/region_control.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "driver/common/controls/control_block.h"
#include "driver/common/controls/picture.h"
#include "platform/memory/memory.h"
#include "platform/module/resource.h"

namespace {

ze::controls::ReallocFn g_realloc = GlobalReAlloc;

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

HGLOBAL BlockOf(HWND w) { return reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0)); }

using Locked = ze::controls::LockedBlock<RegionCtlData>;

void FreePicture(RegionCtlData& d) { ze::controls::FreeControlPicture(d); }

void Notify(HWND w, int region) {
  SendMessageW(GetParent(w), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(w)),
               static_cast<LPARAM>(static_cast<WORD>(region - 1)));
}

// The picture as a colour bitmap of its own size, or null. A resource DIB
// is drawn only when its header, colour table and bits fit the resource.
HBITMAP PictureBitmap(const RegionCtlData& d, int* width, int* height) {
  if (!d.picture) return nullptr;
  if (d.module) return ze::controls::LoadResourcePicture(d.module, d.pictureId, width, height);
  return ze::controls::CopyPictureBitmap(d.picture, width, height);
}

void Paint(HWND w, const RegionCtlData& d) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(w, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP canvas = CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ oldCanvas = SelectObject(memory, Obj(canvas));
  // The picture's colours are claimed before it is made a device bitmap.
  HPALETTE memoryPalette = nullptr;
  if (d.palette) {
    memoryPalette = SelectPalette(memory, static_cast<HPALETTE>(d.palette), FALSE);
    RealizePalette(memory);
  }
  BitBlt(memory, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  SetBkMode(memory, OPAQUE);
  int pw = 0, ph = 0;
  HBITMAP picture = PictureBitmap(d, &pw, &ph);
  int tw = client.right, th = client.bottom, sw = pw, sh = ph;
  if (d.style & 2) tw = sw = std::min<int>(pw, client.right), th = sh = std::min<int>(ph, client.bottom);
  const COLORREF background = d.background ? d.background : GetSysColor(COLOR_BTNFACE);
  HBRUSH fill = CreateSolidBrush(background);
  HPEN edge = CreatePen(PS_SOLID, 1, background);
  HGDIOBJ oldBrush = SelectObject(memory, Obj(fill)), oldPen = SelectObject(memory, Obj(edge));
  Rectangle(memory, 0, 0, tw, th);
  SelectObject(memory, oldBrush), SelectObject(memory, oldPen);
  if (picture) {
    // Magenta is transparent.
    const ze::controls::TransparentPicture t(picture, pw, ph);
    t.Draw(memory, 0, 0, tw, th, 0, 0, sw, sh);
    DeleteObject(Obj(picture));
  }
  HPALETTE oldPalette = nullptr;
  if (d.palette) {
    oldPalette = SelectPalette(dc, static_cast<HPALETTE>(d.palette), FALSE);
    RealizePalette(dc);
  }
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  if (d.palette) SelectPalette(dc, oldPalette, FALSE), SelectPalette(memory, memoryPalette, FALSE);
  SelectObject(memory, oldCanvas);
  DeleteObject(Obj(canvas)), DeleteObject(Obj(fill)), DeleteObject(Obj(edge));
  DeleteDC(memory);
  if (d.count > 0) {
    if (d.focus && !(d.style & 0x10)) {
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      // Inside the drawn picture, one pixel in.
      RECT focus{1, 1, tw - 1, th - 1};
      DrawFocusRect(dc, &focus);
    }
    if (d.selected >= 1 && d.selected <= d.count && d.regions[d.selected - 1]) {
      // A 50 % checkerboard that blackens every other pixel of the tray.
      WORD rows[8];
      for (int i = 0; i < 8; ++i) rows[i] = (i & 1) ? 0x55 : 0xAA;
      HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
      HBRUSH checker = CreatePatternBrush(bits);
      SetTextColor(dc, RGB(0, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      SelectClipRgn(dc, d.regions[d.selected - 1]);
      HGDIOBJ old = SelectObject(dc, Obj(checker));
      const int rop = SetROP2(dc, R2_MASKPEN);
      PaintRgn(dc, d.regions[d.selected - 1]);
      SetROP2(dc, rop);
      SelectObject(dc, old);
      DeleteObject(Obj(checker)), DeleteObject(Obj(bits));
    }
    if (d.pressedInside >= 1 && d.pressedInside <= d.count && d.regions[d.pressedInside - 1]) {
      SelectClipRgn(dc, d.regions[d.pressedInside - 1]);
      FrameRgn(dc, d.regions[d.pressedInside - 1], reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 2, 2);
    }
    SelectClipRgn(dc, nullptr);
  }
  EndPaint(w, &ps);
}

void Repaint(HWND w) { InvalidateRect(w, nullptr, TRUE); }

// The highest-numbered region holding the point, or 0.
int RegionAt(const RegionCtlData& d, int x, int y) {
  int found = 0;
  for (int i = 1; i <= d.count; ++i)
    if (d.regions[i - 1] && PtInRegion(d.regions[i - 1], x, y)) found = i;
  return found;
}

LRESULT SetRegions(HWND w, WPARAM wparam, LPARAM lparam) {
  HGLOBAL handle = BlockOf(w);
  const int n = static_cast<int>(wparam);
  const auto* given = reinterpret_cast<const HRGN*>(lparam);
  {
    Locked d(w);
    if (!d) return FALSE;
    for (int i = 0; i < d->count; ++i)
      if (d->regions[i]) DeleteObject(Obj(d->regions[i]));
    // The old regions are gone: the block names none until the new ones are in.
    d->count = 0;
  }
  const SIZE_T bytes = kRegionCtlHeader + sizeof(HRGN) * static_cast<SIZE_T>(std::max(1, n));
  HGLOBAL grown = GlobalSize(handle) >= bytes ? handle : g_realloc(handle, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!grown) {
    // The new handles were the control's to keep: none may outlive the failure.
    for (int i = 0; i < n && given; ++i)
      if (given[i]) DeleteObject(Obj(given[i]));
    return FALSE;
  }
  SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(grown));
  Locked d(w);
  for (int i = 0; i < n; ++i) d->regions[i] = given ? given[i] : nullptr;
  d->count = n;
  return TRUE;
}

LRESULT SetPicture(HWND w, WPARAM wparam, LPARAM lparam) {
  {
    Locked d(w);
    if (!d) return FALSE;
    FreePicture(*d);
    if (wparam) {
      HMODULE module = reinterpret_cast<HMODULE>(wparam);
      const WORD id = static_cast<WORD>(lparam);
      if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP))
        if (HGLOBAL loaded = LoadResource(module, found)) {
          d->picture = loaded;
          d->module = module;
          d->pictureId = id;
          d->palette = CreateRegionCtlPalette(&*d);
        }
    } else {
      d->picture = reinterpret_cast<HANDLE>(lparam);
    }
  }
  Repaint(w);
  return TRUE;
}

void Destroyed(HWND w) {
  HGLOBAL handle = BlockOf(w);
  if (!handle) return;
  if (auto* d = static_cast<RegionCtlData*>(GlobalLock(handle))) {
    for (int i = 0; i < d->count; ++i)
      if (d->regions[i]) DeleteObject(Obj(d->regions[i]));
    FreePicture(*d);
    GlobalUnlock(handle);
  }
  GlobalFree(handle);
  SetWindowLongPtrW(w, 0, 0);
}

}  // namespace

HPALETTE CreateRegionCtlPalette(const RegionCtlData* d) {
  if (!d || !d->picture || !d->module) return nullptr;
  return ze::controls::ResourcePicturePalette(d->module, d->pictureId);
}

namespace ze::controls {

void SetRegionBlockReallocForTests(ReallocFn fn) { g_realloc = fn ? fn : GlobalReAlloc; }

}  // namespace ze::controls

extern "C" LRESULT CALLBACK RgnSelectWndProc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: return ze::controls::CreateControlBlock<RegionCtlData>(w);
    case WM_CREATE: {
      Locked d(w);
      if (d) d->style = reinterpret_cast<const CREATESTRUCTW*>(lparam)->style;
      return 0;
    }
    case WM_NCDESTROY: Destroyed(w); return 0;
    case WM_PAINT: {
      Locked d(w);
      if (d) Paint(w, *d);
      return 0;
    }
    case RGN_SET_REGIONS: return SetRegions(w, wparam, lparam);
    case RGN_SET_PICTURE: return SetPicture(w, wparam, lparam);
    case RGN_SET_BACKGROUND: {
      Locked d(w);
      if (d) d->background = static_cast<COLORREF>(lparam);
      Repaint(w);
      return TRUE;
    }
    case RGN_SELECT: {
      Locked d(w);
      if (d) {
        const auto i = static_cast<INT_PTR>(wparam);
        d->selected = i >= 0 && i < d->count ? static_cast<int>(i) + 1 : 1;
      }
      Repaint(w);
      return TRUE;
    }
    case RGN_SET_STYLE: {
      if (wparam != 1) return static_cast<LRESULT>(0xFFFFFFFFu);
      if (lparam & 3) {
        Locked d(w);
        if (d) d->style = (d->style & ~3) | static_cast<int32_t>(lparam & 3);
      }
      Repaint(w);
      return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_QUERYNEWPALETTE: return ze::controls::RealizeControlPalette<RegionCtlData>(w);
    case WM_LBUTTONDOWN: {
      bool hit;
      {
        Locked d(w);
        if (!d) return 0;
        const int region = RegionAt(*d, LOWORD(lparam), HIWORD(lparam));
        d->pressed = d->pressedInside = region;
        hit = region != 0;
      }
      if (hit) {
        if (GetFocus() == w) Repaint(w);
        else SetFocus(w);
        SetCapture(w);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      Locked d(w);
      if (!d || !d->pressed) return 0;
      const int inside = d->regions[d->pressed - 1] && PtInRegion(d->regions[d->pressed - 1], LOWORD(lparam), HIWORD(lparam))
                             ? d->pressed
                             : 0;
      if (inside != d->pressedInside) {
        d->pressedInside = inside;
        Repaint(w);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      int picked = 0;
      {
        Locked d(w);
        if (!d) return 0;
        if (d->pressedInside && PtInRegion(d->regions[d->pressedInside - 1], LOWORD(lparam), HIWORD(lparam))) {
          picked = d->selected = d->pressedInside;
          d->pressedInside = 0;
        }
        d->pressed = d->pressedInside = 0;
      }
      if (picked) Notify(w, picked);
      Repaint(w);
      if (GetCapture() == w) ReleaseCapture();
      return 0;
    }
    case WM_KEYUP: {
      int picked = 0;
      {
        Locked d(w);
        if (!d || d->count <= 0) return 0;
        if (wparam == VK_LEFT || wparam == VK_UP) picked = d->selected <= 1 ? d->count : d->selected - 1;
        else if (wparam == VK_RIGHT || wparam == VK_DOWN) picked = d->selected >= d->count ? 1 : d->selected + 1;
        else return 0;
        d->selected = picked;
      }
      Notify(w, picked);
      Repaint(w);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Style bit 4 draws no focus rectangle: its loss changes nothing.
      return ze::controls::ControlFocusChanged<RegionCtlData>(w, message == WM_SETFOCUS,
                                                              [](const RegionCtlData& d) { return !(d.style & 0x10); });
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}
