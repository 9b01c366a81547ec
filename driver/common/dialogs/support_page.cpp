/*
 * Paints and serves a property sheet page whose pictures come from a support module's resources.
 * The dialog procedure keeps the caller's request in DWLP_USER without owning it, and paints when
 * the page is initialised, activated or asked to draw an item. Both painting functions find their
 * place through ItemOrigin and draw on the window DC, so coordinates count from the window's
 * corner, not the client area's.
 */
#include "driver/common/dialogs/support_page.h"

#include "driver/common/controls/picture.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/help.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/shell_execute.h"

#ifndef WM_CHILDACTIVATE
#define WM_CHILDACTIVATE 0x0022u
#endif
#ifndef WM_ACTIVATE
#define WM_ACTIVATE 0x0006u
#endif
#ifndef WM_DRAWITEM
#define WM_DRAWITEM 0x002Bu
#endif

namespace {

constexpr DWORD kHelpSupport = 1000;

SupportPageRequest* RequestOf(HWND page) {
  return reinterpret_cast<SupportPageRequest*>(GetWindowLongPtrW(page, DWLP_USER));
}

// The item's place relative to the page.
bool ItemOrigin(HWND page, int itemId, int* x, int* y) {
  HWND item = GetDlgItem(page, itemId);
  // Both rectangles are in screen coordinates, so the difference is the offset in the page: page
  // left 100 and item left 130 give x = 30. On failure the outputs are not written.
  RECT p{}, i{};
  if (!item || !GetWindowRect(page, &p) || !GetWindowRect(item, &i)) return false;
  *x = i.left - p.left;
  *y = i.top - p.top;
  return true;
}

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

// Joins the points in order with a one-pixel pen. The list needs at least one point, since the
// first is read without a test; LineTo leaves out the end pixel of each stretch.
void Line(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, Obj(pen));
  const POINT* first = points.begin();
  MoveToEx(dc, first->x, first->y, nullptr);
  for (const POINT* p = first + 1; p != points.end(); ++p) LineTo(dc, p->x, p->y);
  // The old pen goes back first, because a pen still selected into a DC must not be deleted.
  SelectObject(dc, old);
  DeleteObject(Obj(pen));
}

void PaintAll(HWND page, SupportPageRequest* r) {
  PaintSupportPageBackground(page, r->support, kSupportBackgroundBitmap, kSupportBackground);
}

}  // namespace

int PaintSupportPageBackground(HWND page, HMODULE module, int bitmapId, int itemId) {
  int w = 0, h = 0, bits = 0, x = 0, y = 0;
  if (!ItemOrigin(page, itemId, &x, &y)) return -1;
  HBITMAP picture = ze::controls::LoadResourcePicture(module, bitmapId, &w, &h, nullptr, &bits);
  if (!picture) return -1;
  HDC dc = GetWindowDC(page);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, Obj(picture));
  BitBlt(dc, x + 2, y + 2, w, h, memory, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(Obj(picture));
  // With x = y = 10 and a picture of 100 by 50, the picture covers 12 to 111 across and 12 to 61
  // down. Black runs along column and row 11, the shadow along column and row 10, and the
  // highlight along column 113 and row 63.
  Line(dc, RGB(0, 0, 0), {{x + 1, y + h + 1}, {x + 1, y + 1}, {x + w + 2, y + 1}});
  Line(dc, GetSysColor(COLOR_BTNSHADOW), {{x, y + h + 2}, {x, y}, {x + w + 3, y}});
  Line(dc, GetSysColor(COLOR_BTNHIGHLIGHT), {{x + w + 3, y}, {x + w + 3, y + h + 3}, {x, y + h + 3}});
  ReleaseDC(page, dc);
  // A picture of 8 bits or fewer brings its palette; the page's DC here is
  // true colour, so it is drawn through its colour table.
  return bits;
}

bool DrawSupportPageLogo(HWND page, HMODULE module, int itemId, int bitmapId) {
  int w = 0, h = 0, x = 0, y = 0;
  if (!ItemOrigin(page, itemId, &x, &y)) return false;
  HBITMAP picture = ze::controls::LoadResourcePicture(module, bitmapId, &w, &h);
  if (!picture) return false;
  {
    // The block ends the life of `logo` before the bitmap it was built from is deleted.
    const ze::controls::TransparentPicture logo(picture, w, h);
    HDC dc = GetWindowDC(page);
    logo.Draw(dc, x, y, w, h, 0, 0, w, h);
    ReleaseDC(page, dc);
  }
  DeleteObject(Obj(picture));
  return true;
}

bool IsSupportAddress(const std::u16string& a) {
  auto starts = [&](const char16_t* p) {
    const std::u16string s(p);
    if (a.size() <= s.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if ((a[i] | 0x20) != s[i]) return false;
    return true;
  };
  return starts(u"https://") || starts(u"http://");
}

INT_PTR CALLBACK SupportPictureDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  SupportPageRequest* r = RequestOf(page);
  switch (message) {
    case WM_INITDIALOG:
      r = reinterpret_cast<SupportPageRequest*>(lparam);
      // Only the pointer is stored, so the request has to outlive the page.
      SetWindowLongPtrW(page, DWLP_USER, lparam);
      if (r) PaintAll(page, r);
      return FALSE;
    case WM_ACTIVATE:
      if (r) PaintAll(page, r);
      return TRUE;
    case WM_CHILDACTIVATE:
      if (r && !r->mayChange) EnableWindow(GetDlgItem(page, kSupportBackground), FALSE);
      return FALSE;
    case WM_DRAWITEM:
      if (!r) return FALSE;
      if (wparam == kSupportBackground) PaintAll(page, r);
      if (wparam == kSupportLogo) DrawSupportPageLogo(page, r->support, kSupportLogo, kSupportLogoBitmap);
      return TRUE;
    case WM_COMMAND:
      if (r && LOWORD(wparam) == kSupportButton) {
        // Asked for on each press, so a changed address counts at once; a request without the step
        // gives an empty string, which is refused below.
        const std::u16string address = r->address ? r->address(r->context) : std::u16string();
        // The address comes from a data file: a web address goes to the
        // browser, anything else (a program, a path) is not started.
        if (IsSupportAddress(address)) ShellExecuteW(page, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      if (!r || !n) return FALSE;
      switch (n->code) {
        case PSN_SETACTIVE: PaintAll(page, r); return TRUE;
        case PSN_APPLY:
          if (r->applied) r->applied(r->context, true);
          return TRUE;
        case PSN_RESET:
          if (r->applied) r->applied(r->context, false);
          return TRUE;
        // The sheet reads the answer from DWLP_MSGRESULT, where FALSE lets the page lose
        // activation; the returned TRUE only says that the message was handled.
        case PSN_KILLACTIVE: SetWindowLongPtrW(page, DWLP_MSGRESULT, FALSE); return TRUE;
        case PSN_HELP:
          if (!r->helpFile.empty()) HtmlHelpW(page, r->helpFile.c_str(), HH_HELP_CONTEXT, kHelpSupport);
          return TRUE;
        default: return TRUE;
      }
    }
    default: return FALSE;
  }
}
