#include "platform/ui/window_view.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/strings/wide.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/frame_controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/paint.h"
#include "platform/ui/spin.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/window_object.h"

namespace ze::ui {
namespace {

constexpr int kBorder = 3, kCaption = 18;

bool HasCaption(const Window& w) { return (w.style & WS_CAPTION) == WS_CAPTION; }

RECT PlaceOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, &r, brush);
  DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
}

// The caption: its colour, the title in the bold system font, the close
// button and, with WS_EX_CONTEXTHELP, the help button beside it.
void PaintFrame(const Window& w, HDC dc, int width, int height) {
  RECT all{0, 0, width, height};
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT | BF_ADJUST);
  Fill(dc, all, GetSysColor(COLOR_3DFACE));
  const RECT caption{kBorder, kBorder, width - kBorder, kBorder + kCaption};
  Fill(dc, caption, GetSysColor(2 /* COLOR_ACTIVECAPTION */));
  RECT close{caption.right - 2 - 16, caption.top + 2, caption.right - 2, caption.top + 2 + 14};
  DrawFrameControl(dc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
  int textRight = close.left - 2;
  if (w.ex_style & WS_EX_CONTEXTHELP) {
    RECT help{close.left - 2 - 16, close.top, close.left - 2, close.bottom};
    DrawFrameControl(dc, &help, DFC_CAPTION, DFCS_CAPTIONHELP);
    textRight = help.left - 2;
  }
  HFONT bold = CreateTemplateFont(u"MS Shell Dlg", 8, FW_BOLD, false, DEFAULT_CHARSET);
  HGDIOBJ was = SelectObject(dc, reinterpret_cast<HGDIOBJ>(bold));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  RECT title{caption.left + 3, caption.top, textRight, caption.bottom};
  DrawTextW(dc, w.text.c_str(), static_cast<int>(w.text.size()), &title,
            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (was) SelectObject(dc, was);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bold));
}

struct Composer {
  HDC dc;
  std::vector<std::pair<HWND, POINT>> dropped;
};

void Clip(HDC dc, const RECT& device) {
  HRGN region = CreateRectRgn(device.left, device.top, device.right, device.bottom);
  SelectClipRgn(dc, region);
  DeleteObject(reinterpret_cast<HGDIOBJ>(region));
}

// A window of a registered class paints itself into its surface, over the
// face its parent shows around it.
void PaintRegistered(HWND child, const RECT& place, Composer& c, POINT at) {
  if (HDC face = GetWindowDC(child)) {
    const RECT all{0, 0, place.right - place.left, place.bottom - place.top};
    Fill(face, all, GetSysColor(COLOR_3DFACE));
    ReleaseDC(child, face);
  }
  InvalidateRect(child, nullptr, TRUE);
  UpdateWindow(child);
  HBITMAP surface = WindowSurface(child);
  if (!surface) return;
  HDC source = CreateCompatibleDC(c.dc);
  HGDIOBJ was = SelectObject(source, reinterpret_cast<HGDIOBJ>(surface));
  BitBlt(c.dc, at.x, at.y, place.right - place.left, place.bottom - place.top, source, 0, 0, SRCCOPY);
  SelectObject(source, was);
  DeleteDC(source);
}

// The children of `window`, whose client area starts at `origin` of the
// picture and is seen through `clip`; the last child first, so that the
// first lies on top.
void PaintChildren(HWND window, POINT origin, const RECT& clip, Composer& c) {
  auto w = WindowOf(window);
  if (!w) return;
  const std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto child = WindowOf(*it);
    if (!child || !(child->style & WS_VISIBLE) || child->parent != window) continue;
    const RECT place = PlaceOf(*it);
    const POINT at{origin.x + place.left, origin.y + place.top};
    RECT seen{at.x, at.y, at.x + place.right - place.left, at.y + place.bottom - place.top};
    if (!IntersectRect(&seen, &seen, &clip)) continue;
    Clip(c.dc, seen);
    SetViewportOrgEx(c.dc, at.x, at.y, nullptr);
    if (PaintPredefinedControl(*it, c.dc)) {
      if (child->dropped) c.dropped.emplace_back(*it, at);
    } else if (child->window_procedure) {
      SetViewportOrgEx(c.dc, 0, 0, nullptr);
      PaintRegistered(*it, place, c, at);
    } else if (child->procedure) {
      Fill(c.dc, RECT{0, 0, place.right - place.left, place.bottom - place.top}, GetSysColor(COLOR_3DFACE));
    }
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    if (!child->children.empty()) PaintChildren(*it, at, seen, c);
  }
}

std::string Quoted(const std::u16string& text) {
  std::string out = "\"";
  for (char c : ze::Utf16ToUtf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out + "\"";
}

void Describe(HWND window, POINT origin, int depth, std::string& out) {
  auto w = WindowOf(window);
  if (!w) return;
  for (HWND h : std::vector<HWND>(w->children)) {
    auto child = WindowOf(h);
    if (!child || child->parent != window) continue;
    const RECT place = PlaceOf(h);
    const RECT shown{origin.x + place.left, origin.y + place.top, origin.x + place.right, origin.y + place.bottom};
    char line[160];
    std::snprintf(line, sizeof line, "%*sid %lu %s ", depth * 2, "", static_cast<unsigned long>(child->id),
                  ze::Utf16ToUtf8(child->window_class).c_str());
    out += line;
    // What the screen shows as its text: a password as its mask.
    std::u16string text = child->text;
    if (ze::EqualsNoCase(child->window_class, u"Edit") && (child->style & ES_PASSWORD))
      text.assign(child->text.size(), child->password_char ? child->password_char : u'*');
    out += Quoted(text);
    std::snprintf(line, sizeof line, " (%ld,%ld)-(%ld,%ld) %s %s", static_cast<long>(shown.left),
                  static_cast<long>(shown.top), static_cast<long>(shown.right), static_cast<long>(shown.bottom),
                  (child->style & WS_VISIBLE) ? "visible" : "hidden", (child->style & WS_DISABLED) ? "disabled" : "enabled");
    out += line;
    const bool button = ze::EqualsNoCase(child->window_class, u"Button");
    const UINT kind = child->style & BS_TYPEMASK;
    if (button && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_GROUPBOX && kind != BS_OWNERDRAW)
      out += child->check == BST_CHECKED ? " checked" : child->check == BST_INDETERMINATE ? " indeterminate" : " unchecked";
    const bool listed = ze::EqualsNoCase(child->window_class, u"ComboBox") ||
                        ze::EqualsNoCase(child->window_class, u"ListBox") ||
                        ze::EqualsNoCase(child->window_class, WC_TABCONTROLW);
    if (listed) {
      std::snprintf(line, sizeof line, " selection %d of %zu", child->selection, child->items.size());
      out += line;
      if (child->selection >= 0 && child->selection < static_cast<int>(child->items.size()))
        out += " " + Quoted(child->items[size_t(child->selection)].text);
      RECT list{};
      int row = 0;
      if (DroppedListRect(h, &list, &row)) {
        // The rows start inside the list's one-pixel frame.
        std::snprintf(line, sizeof line, " dropped (%ld,%ld)-(%ld,%ld) row %d", static_cast<long>(shown.left + list.left),
                      static_cast<long>(shown.top + list.top), static_cast<long>(shown.left + list.right),
                      static_cast<long>(shown.top + list.bottom), row);
        out += line;
      }
    }
    if (ze::EqualsNoCase(child->window_class, WC_LISTVIEWW)) {
      const LRESULT rows = SendMessageW(h, LVM_GETITEMCOUNT, 0, 0);
      const LRESULT selected = SendMessageW(h, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
      std::snprintf(line, sizeof line, " selection %ld of %ld", static_cast<long>(selected), static_cast<long>(rows));
      out += line;
    }
    const bool spin = ze::EqualsNoCase(child->window_class, TRACKBAR_CLASSW) ||
                      ze::EqualsNoCase(child->window_class, UPDOWN_CLASSW) ||
                      ze::EqualsNoCase(child->window_class, u"ScrollBar");
    if (spin) {
      std::snprintf(line, sizeof line, " position %ld of %ld..%ld", static_cast<long>(child->position),
                    static_cast<long>(child->range_min), static_cast<long>(child->range_max));
      out += line;
    }
    out += "\n";
    // A hidden page (of a sheet, behind the one in front) shows nothing.
    const bool hidden_dialog = child->procedure && !(child->style & WS_VISIBLE);
    if (!child->children.empty() && !hidden_dialog) Describe(h, POINT{shown.left, shown.top}, depth + 1, out);
  }
}

HWND Deepest(HWND window, POINT p, POINT* client) {
  auto w = WindowOf(window);
  if (!w) return nullptr;
  for (HWND h : std::vector<HWND>(w->children)) {
    auto child = WindowOf(h);
    if (!child || !(child->style & WS_VISIBLE) || child->parent != window) continue;
    const RECT place = PlaceOf(h);
    if (!PtInRect(&place, p)) continue;
    const POINT inside{p.x - place.left, p.y - place.top};
    return Deepest(h, inside, client);
  }
  *client = p;
  return window;
}

}  // namespace

FrameSize FrameOf(HWND window) {
  auto w = WindowOf(window);
  if (!w || !HasCaption(*w)) return {};
  return {kBorder, kBorder + kCaption + 1, kBorder, kBorder};
}

HBITMAP RenderWindow(HWND window) {
  auto w = WindowOf(window);
  if (!w) return nullptr;
  RECT client{};
  GetClientRect(window, &client);
  const FrameSize f = FrameOf(window);
  const int width = std::max<LONG>(1, client.right + f.left + f.right);
  const int height = std::max<LONG>(1, client.bottom + f.top + f.bottom);
  HBITMAP picture = CreateBitmap(width, height, 1, 32, nullptr);
  HDC screen = GetWindowDC(nullptr);
  Composer c{CreateCompatibleDC(screen), {}};
  ReleaseDC(nullptr, screen);
  HGDIOBJ was = SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(picture));
  if (HasCaption(*w)) PaintFrame(*w, c.dc, width, height);
  const RECT inside{f.left, f.top, f.left + client.right, f.top + client.bottom};
  Fill(c.dc, inside, GetSysColor(COLOR_3DFACE));
  PaintChildren(window, POINT{f.left, f.top}, inside, c);
  // A dropped list lies over every window.
  SelectClipRgn(c.dc, nullptr);
  for (const auto& [combo, at] : c.dropped) {
    SetViewportOrgEx(c.dc, at.x, at.y, nullptr);
    PaintDroppedList(combo, c.dc);
  }
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  SelectObject(c.dc, was);
  DeleteDC(c.dc);
  return picture;
}

bool WriteRenderedPng(HWND window, const std::string& path) {
  HBITMAP picture = RenderWindow(window);
  if (!picture) return false;
  const bool written = WriteBitmapPng(picture, path);
  DeleteObject(reinterpret_cast<HGDIOBJ>(picture));
  return written;
}

std::string DescribeWindow(HWND window) {
  auto w = WindowOf(window);
  if (!w) return {};
  RECT client{};
  GetClientRect(window, &client);
  const FrameSize f = FrameOf(window);
  std::string out = "window " + ze::Utf16ToUtf8(w->window_class) + " " + Quoted(w->text);
  char line[96];
  std::snprintf(line, sizeof line, " client (%d,%d)-(%ld,%ld)\n", f.left, f.top, static_cast<long>(f.left + client.right),
                static_cast<long>(f.top + client.bottom));
  out += line;
  Describe(window, POINT{f.left, f.top}, 1, out);
  return out;
}

HWND ChildAtPoint(HWND window, POINT picture, POINT* client) {
  const FrameSize f = FrameOf(window);
  POINT inside{picture.x - f.left, picture.y - f.top}, dummy{};
  return Deepest(window, inside, client ? client : &dummy);
}

bool ClientOrigin(HWND top, HWND descendant, POINT* origin) {
  if (!origin) return false;
  const FrameSize f = FrameOf(top);
  POINT p{f.left, f.top};
  for (HWND h = descendant; h && h != top; h = GetParent(h)) {
    const RECT place = PlaceOf(h);
    p.x += place.left, p.y += place.top;
    if (!GetParent(h)) return false;
  }
  *origin = p;
  return true;
}

}  // namespace ze::ui
