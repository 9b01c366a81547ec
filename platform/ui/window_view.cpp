/*
 * Turns a window tree into a bitmap, a text listing, a hit test or a list of layout complaints.
 * All of these walk the same tree through WindowOf and take child rectangles from PlaceOf, adding
 * origins level by level to get from a child's place to picture pixels. FrameOf links client
 * coordinates to picture coordinates, so rendering, listing and hit testing agree only while they
 * share it. Rendering goes from back to front: frame, face, children from last to first, and
 * dropped lists at the end. The layout check stays in each parent's own client coordinates and
 * uses a DC only to measure text.
 */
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
#include "platform/ui/owner_draw.h"
#include "platform/ui/paint.h"
#include "platform/ui/spin.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/window_object.h"

namespace ze::ui {
namespace {

// Both are in pixels. PaintFrame draws with them and FrameOf reports them, so the client area
// moves along when they change.
constexpr int kBorder = 3, kCaption = 18;

// An overlapped window (neither popup nor child) always has its caption.
bool HasCaption(const Window& w) {
  // WS_CAPTION is made of two bits, so both must be set; WS_BORDER alone does not count as a
  // caption.
  return (w.style & WS_CAPTION) == WS_CAPTION || !(w.style & (WS_POPUP | WS_CHILD));
}

// The callers take a child's rectangle as relative to its parent's client area: they add it to the
// parent's origin and never subtract the parent's own place.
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
  // BF_ADJUST shrinks `all` to the inside of the edge, so the fill that follows leaves the raised
  // edge standing.
  DrawEdge(dc, &all, EDGE_RAISED, BF_RECT | BF_ADJUST);
  Fill(dc, all, GetSysColor(COLOR_3DFACE));
  const RECT caption{kBorder, kBorder, width - kBorder, kBorder + kCaption};
  Fill(dc, caption, GetSysColor(2 /* COLOR_ACTIVECAPTION */));
  // The buttons are laid out from the right. With a width of 206 the caption spans 3 to 203, the
  // close button 185 to 201 and the help button 167 to 183; the title then ends at 165, or at 183
  // without the help button.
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
  // The old font goes back first, because a font must not be deleted while a DC still has it
  // selected.
  if (was) SelectObject(dc, was);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bold));
}

// What one rendering carries through the recursion: the picture's DC, and the combo boxes whose
// list is open, each with its top left corner in the picture. Their lists are painted only after
// the whole tree, or later siblings would cover them.
struct Composer {
  HDC dc;
  std::vector<std::pair<HWND, POINT>> dropped;
};

// Replaces the clip of the DC instead of narrowing it, so callers pass a rectangle already cut to
// the parent's. The rectangle is in device pixels, whatever the viewport origin is. SelectClipRgn
// works with a copy, so the region can go at once.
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
  // Invalidating and then updating sends WM_PAINT before UpdateWindow returns, so the surface is
  // complete when it is read below.
  InvalidateRect(child, nullptr, TRUE);
  UpdateWindow(child);
  HBITMAP surface = WindowSurface(child);
  if (!surface) return;
  HDC source = CreateCompatibleDC(c.dc);
  HGDIOBJ was = SelectObject(source, reinterpret_cast<HGDIOBJ>(surface));
  // `at` is already in picture pixels, so the viewport origin of c.dc must be zero here. The clip
  // set by the caller cuts off what lies outside the parent.
  BitBlt(c.dc, at.x, at.y, place.right - place.left, place.bottom - place.top, source, 0, 0, SRCCOPY);
  SelectObject(source, was);
  DeleteDC(source);
}

// The type bits hold a number, not independent flags, so they are masked and compared as a whole.
// Only these two classes are recognised as owner-drawn here.
bool OwnerDrawn(const Window& w) {
  if (ze::EqualsNoCase(w.window_class, u"Static")) return (w.style & SS_TYPEMASK) == SS_OWNERDRAW;
  if (ze::EqualsNoCase(w.window_class, u"Button")) return (w.style & BS_TYPEMASK) == BS_OWNERDRAW;
  return false;
}

// Builds the dialog's picture on its own surface, then copies it. The order matters: the face
// colour first, then the dialog's WM_PAINT, then its owner-drawn controls, and the copy last, so
// that it holds all three. Of `place` only the size counts; `at` gives the position in the
// picture.
void PaintDialogFace(HWND dialog, const RECT& place, Composer& c, POINT at) {
  const RECT all{0, 0, place.right - place.left, place.bottom - place.top};
  if (HDC face = GetWindowDC(dialog)) {
    Fill(face, all, GetSysColor(COLOR_3DFACE));
    ReleaseDC(dialog, face);
  }
  InvalidateRect(dialog, nullptr, TRUE);
  UpdateWindow(dialog);
  auto w = WindowOf(dialog);
  // A copy of the list is walked, because drawing runs the dialog's code, which may create or
  // destroy children; each handle is looked up again for the same reason.
  for (HWND h : std::vector<HWND>(w->children)) {
    auto child = WindowOf(h);
    if (!child || child->parent != dialog || !(child->style & WS_VISIBLE) || !OwnerDrawn(*child)) continue;
    HDC dc = GetWindowDC(dialog);
    const RECT r = PlaceOf(h);
    // Moves the origin to the control's corner, so that the control can draw from (0,0) although
    // the DC belongs to the dialog.
    SetViewportOrgEx(dc, r.left, r.top, nullptr);
    PaintPredefinedControl(h, dc);
    ReleaseDC(dialog, dc);
  }
  HBITMAP surface = WindowSurface(dialog);
  if (!surface) return;
  HDC source = CreateCompatibleDC(c.dc);
  HGDIOBJ was = SelectObject(source, reinterpret_cast<HGDIOBJ>(surface));
  BitBlt(c.dc, at.x, at.y, all.right, all.bottom, source, 0, 0, SRCCOPY);
  SelectObject(source, was);
  DeleteDC(source);
}

// The children of `window`, whose client area starts at `origin` of the
// picture and is seen through `clip`; the last child first, so that the
// first lies on top.
void PaintChildren(HWND window, POINT origin, const RECT& clip, Composer& c) {
  auto w = WindowOf(window);
  if (!w) return;
  // Copied, since painting a child runs window procedures that may change the list during the
  // walk.
  const std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto child = WindowOf(*it);
    if (!child || !(child->style & WS_VISIBLE) || child->parent != window) continue;
    const RECT place = PlaceOf(*it);
    const POINT at{origin.x + place.left, origin.y + place.top};
    // The child's rectangle in the picture, cut to what its parent shows. With an origin of (3,22)
    // and a clip ending at x = 203, a child placed from 150 to 250 covers 153 to 253 and is seen
    // from 153 to 203. A child that falls wholly outside is skipped together with everything in
    // it.
    RECT seen{at.x, at.y, at.x + place.right - place.left, at.y + place.bottom - place.top};
    if (!IntersectRect(&seen, &seen, &clip)) continue;
    Clip(c.dc, seen);
    SetViewportOrgEx(c.dc, at.x, at.y, nullptr);
    // PaintDialogFace has already drawn these for a parent that is a dialog, and painting them
    // again would lose what the dialog drew. Under any other parent an owner-drawn control goes on
    // to the next branch.
    if (OwnerDrawn(*child) && w->procedure) {
      // Drawn with its dialog's face.
    } else if (PaintPredefinedControl(*it, c.dc)) {
      if (child->dropped) c.dropped.emplace_back(*it, at);
    } else if (child->window_procedure) {
      // The two surface painters copy to absolute picture positions, so the shift made for
      // predefined controls has to be undone first.
      SetViewportOrgEx(c.dc, 0, 0, nullptr);
      PaintRegistered(*it, place, c, at);
    } else if (child->procedure) {
      // A dialog paints its own face; its owner-drawn controls are drawn
      // there too, since a dialog may draw them on its own window's DC.
      SetViewportOrgEx(c.dc, 0, 0, nullptr);
      PaintDialogFace(*it, place, c, at);
    }
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    // The children come after their parent so that they lie over it, and get `seen` as their clip,
    // so that a grandchild cannot show outside any of its ancestors. They change the clip of the
    // DC, which is harmless because each sibling sets its own before drawing.
    if (!child->children.empty()) PaintChildren(*it, at, seen, c);
  }
}

// Escapes quotes, backslashes and line ends, so that a text with several lines still takes one
// line of the listing. Going byte by byte is enough: in UTF-8 the bytes of a longer sequence are
// all above the ASCII range and cannot be mistaken for these characters.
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

// Lists siblings from first to last, so the topmost comes first, the opposite of the painting
// order. Hidden children are listed too. `origin` is the picture position of the parent's client
// area.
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
    // Leaves the kinds of button that have a check state, such as check boxes and radio buttons.
    if (button && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON && kind != BS_GROUPBOX && kind != BS_OWNERDRAW)
      out += child->check == BST_CHECKED ? " checked" : child->check == BST_INDETERMINATE ? " indeterminate" : " unchecked";
    const bool listed = ze::EqualsNoCase(child->window_class, u"ComboBox") ||
                        ze::EqualsNoCase(child->window_class, u"ListBox") ||
                        ze::EqualsNoCase(child->window_class, WC_TABCONTROLW);
    if (listed) {
      std::snprintf(line, sizeof line, " selection %d of %zu", child->selection, child->items.size());
      out += line;
      // With nothing selected the index is -1; the line then gives the number and the count but no
      // text.
      if (child->selection >= 0 && child->selection < static_cast<int>(child->items.size()))
        out += " " + Quoted(child->items[size_t(child->selection)].text);
      RECT list{};
      int row = 0;
      // The list's rectangle is relative to the control, so the control's corner is added to bring
      // it into picture pixels.
      if (DroppedListRect(h, &list, &row)) {
        // The rows start inside the list's one-pixel frame.
        std::snprintf(line, sizeof line, " dropped (%ld,%ld)-(%ld,%ld) row %d", static_cast<long>(shown.left + list.left),
                      static_cast<long>(shown.top + list.top), static_cast<long>(shown.left + list.right),
                      static_cast<long>(shown.top + list.bottom), row);
        out += line;
      }
    }
    if (ze::EqualsNoCase(child->window_class, WC_LISTVIEWW)) {
      // The rows are asked for by message instead of being read from `items`. A start of -1
      // searches from the first row on, and the answer is -1 when no row is selected.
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

// Takes the first visible child under the point, which is the one on top, and goes down into it
// without trying later siblings. At each level the point is shifted into the child's coordinates,
// and only the last level writes `client`. PtInRect leaves out the right and bottom edges, so two
// controls side by side never both match.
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

// With a caption the frame is 3 pixels left, right and below, and 3 + 18 + 1 = 22 above, so a
// client area of 200 x 100 gives a picture of 206 x 125. Without a caption, or without a window,
// all sides are zero and picture and client coordinates are the same.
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
  // At least one pixel each way, so that a window with an empty client area still gets a bitmap.
  const int width = std::max<LONG>(1, client.right + f.left + f.right);
  const int height = std::max<LONG>(1, client.bottom + f.top + f.bottom);
  HBITMAP picture = CreateBitmap(width, height, 1, 32, nullptr);
  HDC screen = GetWindowDC(nullptr);
  Composer c{CreateCompatibleDC(screen), {}};
  ReleaseDC(nullptr, screen);
  HGDIOBJ was = SelectObject(c.dc, reinterpret_cast<HGDIOBJ>(picture));
  if (HasCaption(*w)) PaintFrame(*w, c.dc, width, height);
  const RECT inside{f.left, f.top, f.left + client.right, f.top + client.bottom};
  // Only a dialog is asked to paint here; any other top window gets a plain face under its
  // children.
  if (w->procedure) PaintDialogFace(window, RECT{0, 0, client.right, client.bottom}, c, POINT{f.left, f.top});
  else Fill(c.dc, inside, GetSysColor(COLOR_3DFACE));
  PaintChildren(window, POINT{f.left, f.top}, inside, c);
  // A dropped list lies over every window.
  SelectClipRgn(c.dc, nullptr);
  // The combos were collected from back to front, so among several open lists the one of the
  // topmost combo is painted last.
  for (const auto& [combo, at] : c.dropped) {
    SetViewportOrgEx(c.dc, at.x, at.y, nullptr);
    PaintDroppedList(combo, c.dc);
  }
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  // Taken out of the DC before the DC goes, since the bitmap lives on and passes to the caller.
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

// The top window's line gives its client area in picture pixels; the lines of its children follow,
// one level deeper. No window gives an empty string.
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

// Takes off the frame before searching. A point on the caption, such as (10,10), becomes (7,-12)
// in a window with a frame and yields the window itself when no child lies there. `client` may be
// null.
HWND ChildAtPoint(HWND window, POINT picture, POINT* client) {
  const FrameSize f = FrameOf(window);
  POINT inside{picture.x - f.left, picture.y - f.top}, dummy{};
  return Deepest(window, inside, client ? client : &dummy);
}

// Adds up the places from the descendant to `top`. With a caption, a page at (10,20) and a control
// at (5,6) in it, the result is (3,22) + (5,6) + (10,20) = (18,48). A chain that ends without
// meeting `top` gives false, and `origin` is then left as it was.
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

namespace ze::ui {
namespace {

// The controls that may enclose siblings without this counting as an overlap.
bool IsFrame(const Window& w) {
  // The tab control holds the page in front.
  if (ze::EqualsNoCase(w.window_class, WC_TABCONTROLW)) return true;
  if (ze::EqualsNoCase(w.window_class, u"Button")) return (w.style & BS_TYPEMASK) == BS_GROUPBOX;
  if (!ze::EqualsNoCase(w.window_class, u"Static")) return false;
  const UINT type = w.style & SS_TYPEMASK;
  return type == SS_ETCHEDFRAME || type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME;
}

// Shared edges still count as inside.
bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

std::string Name(const Window& w) { return "control " + std::to_string(w.id) + " (" + ze::Utf16ToUtf8(w.window_class) + ")"; }

// DT_CALCRECT only computes the rectangle and draws nothing. `width` is the room for wrapping; the
// height comes from the text. The previous font is put back, because one DC serves the whole
// check.
SIZE Measure(HDC dc, const Window& w, const std::u16string& text, UINT format, int width) {
  RECT r{0, 0, width, 0};
  HGDIOBJ was = w.font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(w.font)) : nullptr;
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  if (was) SelectObject(dc, was);
  return {r.right - r.left, r.bottom - r.top};
}

// The text a control shows and the room it has for it; false for one whose
// text is not drawn in its client area as a label.
bool Label(const Window& w, std::u16string* text, int* width, int* height, UINT* format, bool* needs_text) {
  // Only the size is used, so the room below does not depend on where the control lies.
  const RECT r = PlaceOf(w.self);
  const int cw = r.right - r.left, ch = r.bottom - r.top;
  *needs_text = false;
  if (ze::EqualsNoCase(w.window_class, u"Static")) {
    const UINT type = w.style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP)
      return false;
    *text = w.text, *width = cw, *height = ch;
    *format = (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
    // Decides whether an ampersand is measured as a character or as the mark of an access key.
    if (w.style & SS_NOPREFIX) *format |= DT_NOPREFIX;
    *needs_text = true;
    return true;
  }
  if (ze::EqualsNoCase(w.window_class, u"Button")) {
    const UINT kind = w.style & BS_TYPEMASK;
    if (kind == BS_OWNERDRAW) return false;
    *text = w.text, *height = ch, *needs_text = true;
    *format = (w.style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // The room is smaller than the control: a push button of 75 x 23 leaves 69 x 19 for its text,
    // while the other kinds lose width only, to the box or the frame. In a very narrow control the
    // width can come out negative.
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) *width = cw - 6, *height = ch - 4;
    else if (kind == BS_GROUPBOX) *width = cw - 12, *format = DT_SINGLELINE;
    else *width = cw - 17;
    return true;
  }
  if (ze::EqualsNoCase(w.window_class, u"ComboBox") && (w.style & 0x3u) == CBS_DROPDOWNLIST &&
      !(w.style & CBS_OWNERDRAWFIXED)) {
    // With nothing selected there is no text to measure. A combo also leaves `needs_text` false,
    // so an empty item is not reported.
    if (w.selection < 0 || w.selection >= static_cast<int>(w.items.size())) return false;
    *text = w.items[size_t(w.selection)].text;
    *width = cw - 16 - 6, *height = ch, *format = DT_SINGLELINE | DT_NOPREFIX;
    return true;
  }
  return false;
}

// Checks the visible children of one window, then goes down into each of them. Nothing inside a
// hidden child is looked at. The ids in `allowed` apply at every level, not just the first.
void Check(HWND window, HDC dc, const std::vector<AllowedOverlap>& allowed, std::vector<std::string>& out) {
  auto w = WindowOf(window);
  if (!w) return;
  RECT client{};
  GetClientRect(window, &client);
  std::vector<std::shared_ptr<Window>> shown;
  for (HWND h : std::vector<HWND>(w->children)) {
    auto child = WindowOf(h);
    if (child && child->parent == window && (child->style & WS_VISIBLE)) shown.push_back(child);
  }
  // A pair matches in either order, so the caller needs to name it once.
  const auto permitted = [&](DWORD a, DWORD b) {
    for (const AllowedOverlap& p : allowed)
      if ((DWORD(p.a) == a && DWORD(p.b) == b) || (DWORD(p.a) == b && DWORD(p.b) == a)) return true;
    return false;
  };
  for (size_t i = 0; i < shown.size(); ++i) {
    const Window& c = *shown[i];
    const RECT r = PlaceOf(c.self);
    if (!Contains(client, r)) out.push_back(Name(c) + " leaves its dialog " + std::to_string(w->id));
    // Starting after i compares each pair once and never a control with itself.
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const Window& d = *shown[j];
      const RECT s = PlaceOf(d.self);
      RECT both{};
      // Controls that merely touch share no pixel, so the intersection is empty and they pass.
      if (!IntersectRect(&both, &r, &s)) continue;
      // The frame must hold the other control completely; one that crosses the frame's edge is
      // still reported.
      if ((IsFrame(c) && Contains(r, s)) || (IsFrame(d) && Contains(s, r)) || permitted(c.id, d.id)) continue;
      // A copy beneath its like (same class, place and text) shows as one.
      if (r.left == s.left && r.top == s.top && r.right == s.right && r.bottom == s.bottom &&
          ze::EqualsNoCase(c.window_class, d.window_class) && c.text == d.text && !c.text.empty())
        continue;
      out.push_back(Name(c) + " overlaps " + Name(d));
    }
    std::u16string text;
    int width = 0, height = 0;
    UINT format = 0;
    bool needs = false;
    if (Label(c, &text, &width, &height, &format, &needs)) {
      if (text.empty()) {
        if (needs) out.push_back(Name(c) + " shows no text");
      } else if (!c.font) {
        // Drawn in no font, nothing of it shows.
        out.push_back(Name(c) + " \"" + ze::Utf16ToUtf8(text) + "\" has no font");
      } else {
        // Measured as one line without wrapping; of the control's format only the treatment of
        // ampersands is kept.
        const SIZE single = Measure(dc, c, text, DT_SINGLELINE | (format & DT_NOPREFIX), 0);
        const SIZE wrapped = Measure(dc, c, text, format, std::max(width, 1));
        // Wrapped text is checked for width as well, since a single word wider than the control is
        // not broken and widens the rectangle. A single line may be 2 pixels taller than its room:
        // in a button 18 high the room is 14, and a line of 16 still passes.
        const bool fits = (format & DT_WORDBREAK) ? wrapped.cx <= width && wrapped.cy <= height
                                                  : single.cx <= width && single.cy <= height + 2;
        if (!fits)
          out.push_back(Name(c) + " \"" + ze::Utf16ToUtf8(text) + "\" does not fit: " + std::to_string(single.cx) +
                        " x " + std::to_string((format & DT_WORDBREAK) ? wrapped.cy : single.cy) + " in " +
                        std::to_string(width) + " x " + std::to_string(height));
      }
    }
    if (c.procedure || !c.children.empty()) Check(c.self, dc, allowed, out);
  }
}

}  // namespace

std::vector<std::string> LayoutProblems(HWND window, const std::vector<AllowedOverlap>& allowed) {
  std::vector<std::string> out;
  // A memory DC is enough, because text is only measured and nothing is drawn.
  HDC dc = CreateCompatibleDC(nullptr);
  Check(window, dc, allowed, out);
  DeleteDC(dc);
  return out;
}

}  // namespace ze::ui
