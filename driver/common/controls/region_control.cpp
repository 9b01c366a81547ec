#include "driver/common/controls/region_control.h"

#include <cstring>

#include "platform/memory/memory.h"
#include "platform/module/resource.h"

namespace {

ze::controls::ReallocFn g_realloc = GlobalReAlloc;

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

HGLOBAL BlockOf(HWND w) { return reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0)); }

// The block locked for one message.
class Locked {
 public:
  explicit Locked(HWND w) : handle_(BlockOf(w)), data_(handle_ ? static_cast<RegionCtlData*>(GlobalLock(handle_)) : nullptr) {}
  ~Locked() {
    if (data_) GlobalUnlock(handle_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  RegionCtlData* operator->() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  HGLOBAL handle_;
  RegionCtlData* data_;
};

void FreePicture(RegionCtlData& d) {
  if (d.picture) {
    if (d.module) FreeResource(d.picture);
    else DeleteObject(Obj(d.picture));
  }
  d.picture = nullptr;
  d.module = nullptr;
  d.pictureId = 0;
}

void Notify(HWND w, int region) {
  SendMessageW(GetParent(w), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(w)),
               static_cast<LPARAM>(static_cast<WORD>(region - 1)));
}

// The picture as a colour bitmap of its own size, or null. A resource DIB
// is drawn only when its header, colour table and bits fit the resource.
HBITMAP PictureBitmap(const RegionCtlData& d, int* width, int* height) {
  if (!d.picture) return nullptr;
  if (!d.module) {
    BITMAP bm{};
    if (!GetObjectW(Obj(d.picture), sizeof bm, &bm)) return nullptr;
    *width = bm.bmWidth, *height = bm.bmHeight;
    HDC screen = GetDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
    ReleaseDC(nullptr, screen);
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ a = SelectObject(from, Obj(d.picture)), b = SelectObject(to, Obj(copy));
    BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
    SelectObject(from, a), SelectObject(to, b);
    DeleteDC(from), DeleteDC(to);
    return copy;
  }
  HRSRC found = FindResourceW(d.module, MAKEINTRESOURCEW(d.pictureId), RT_BITMAP);
  const DWORD size = found ? SizeofResource(d.module, found) : 0;
  const auto* info = static_cast<const BITMAPINFO*>(LockResource(d.picture));
  if (!info || size < sizeof(BITMAPINFOHEADER)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biWidth > 4096 ||
      h.biHeight > 4096 || h.biHeight < -4096)
    return nullptr;
  const DWORD bits = h.biBitCount;
  const size_t colours = bits <= 8 ? (h.biClrUsed ? std::min<size_t>(h.biClrUsed, size_t(1) << bits) : size_t(1) << bits) : 0;
  const size_t stride = ((size_t(h.biWidth) * bits + 31) / 32) * 4;
  const size_t rows = size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  const size_t header = h.biSize + colours * sizeof(RGBQUAD);
  if (header > size || stride * rows > size - header) return nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, h.biWidth, int(rows));
  ReleaseDC(nullptr, screen);
  if (!bitmap) return nullptr;
  if (SetDIBits(nullptr, bitmap, 0, UINT(rows), reinterpret_cast<const BYTE*>(info) + header, info, DIB_RGB_COLORS) <= 0) {
    DeleteObject(Obj(bitmap));
    return nullptr;
  }
  *width = h.biWidth, *height = int(rows);
  return bitmap;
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
    // Magenta is transparent: a mask white there, and a copy white there.
    HDC source = CreateCompatibleDC(memory), maskDc = CreateCompatibleDC(memory), maskedDc = CreateCompatibleDC(memory);
    HBITMAP mask = CreateBitmap(pw, ph, 1, 1, nullptr), masked = CreateCompatibleBitmap(dc, pw, ph);
    HGDIOBJ o1 = SelectObject(source, Obj(picture)), o2 = SelectObject(maskDc, Obj(mask)),
            o3 = SelectObject(maskedDc, Obj(masked));
    SetBkColor(source, RGB(255, 0, 255));
    BitBlt(maskDc, 0, 0, pw, ph, source, 0, 0, SRCCOPY);
    BitBlt(maskedDc, 0, 0, pw, ph, source, 0, 0, SRCCOPY);
    SetBkColor(maskedDc, RGB(255, 255, 255));
    SetTextColor(maskedDc, RGB(0, 0, 0));
    BitBlt(maskedDc, 0, 0, pw, ph, maskDc, 0, 0, SRCPAINT);
    SetBkColor(memory, RGB(255, 255, 255));
    SetTextColor(memory, RGB(0, 0, 0));
    StretchBlt(memory, 0, 0, tw, th, maskDc, 0, 0, sw, sh, MERGEPAINT);
    StretchBlt(memory, 0, 0, tw, th, maskedDc, 0, 0, sw, sh, SRCAND);
    SelectObject(source, o1), SelectObject(maskDc, o2), SelectObject(maskedDc, o3);
    DeleteDC(source), DeleteDC(maskDc), DeleteDC(maskedDc);
    DeleteObject(Obj(mask)), DeleteObject(Obj(masked)), DeleteObject(Obj(picture));
  }
  BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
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
    FreePicture(*d.operator->());
    if (wparam) {
      HMODULE module = reinterpret_cast<HMODULE>(wparam);
      const WORD id = static_cast<WORD>(lparam);
      if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP))
        if (HGLOBAL loaded = LoadResource(module, found)) {
          d->picture = loaded;
          d->module = module;
          d->pictureId = id;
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

namespace ze::controls {

void SetRegionBlockReallocForTests(ReallocFn fn) { g_realloc = fn ? fn : GlobalReAlloc; }

}  // namespace ze::controls

extern "C" LRESULT CALLBACK RgnSelectWndProc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      HGLOBAL block = GlobalAlloc(GHND, sizeof(RegionCtlData));
      if (!block) return FALSE;
      SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(block));
      return TRUE;
    }
    case WM_CREATE: {
      Locked d(w);
      if (d) d->style = reinterpret_cast<const CREATESTRUCTW*>(lparam)->style;
      return 0;
    }
    case WM_NCDESTROY: Destroyed(w); return 0;
    case WM_PAINT: {
      Locked d(w);
      if (d) Paint(w, *d.operator->());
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
    case WM_QUERYNEWPALETTE: return 0;  // no palette device here
    case WM_LBUTTONDOWN: {
      bool hit;
      {
        Locked d(w);
        if (!d) return 0;
        const int region = RegionAt(*d.operator->(), LOWORD(lparam), HIWORD(lparam));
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
    case WM_SETFOCUS: {
      Locked d(w);
      if (d) d->focus = 1;
      Repaint(w);
      return 0;
    }
    case WM_KILLFOCUS: {
      Locked d(w);
      if (!d) return 0;
      d->focus = d->pressed = d->pressedInside = 0;
      if (!(d->style & 0x10)) Repaint(w);
      return 0;
    }
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}
