/*
 * Draws the predefined controls in the classic raised and sunken look from the state in their
 * Window objects. PaintPredefinedControl finds the painter for the window's class in a table and
 * runs it between SaveDC and RestoreDC, so painters may change the DC's font, colours and
 * background mode. Row, field and tab heights all derive from CellHeight, which the exported
 * measuring functions use as well, so painted rows and reported rectangles agree. A dropped combo
 * list has its own entry point, because it lies below the combo box's client area.
 */
#include "platform/ui/control_paint.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame_controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/paint.h"
#include "platform/ui/spin.h"
#include "platform/ui/window_object.h"

namespace ze::ui {
namespace {

COLORREF Sys(int index) { return GetSysColor(index); }

// The right and bottom edges of the rectangle are excluded, so one that is a pixel wide draws a
// one-pixel line; the caret, the track bar's ticks and the tab borders are made that way.
void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, &r, brush);
  DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
}

// Null means that the control has no font set: Text and Extent then keep the font already on the
// DC, and CellHeight falls back to its default.
HFONT FontOf(const Window& w) {
  return w.font ? reinterpret_cast<HFONT>(w.font) : nullptr;
}

// The cell height of a font (ascent plus descent); 13 for one that has no
// face to measure, the 8-point system font's.
int CellHeight(HFONT font) {
  int height = 13;
  if (!font) return height;
  // Measures on the screen DC, so the height can be asked for outside painting, where no DC is at
  // hand.
  HDC screen = GetDC(nullptr);
  HGDIOBJ was = SelectObject(screen, reinterpret_cast<HGDIOBJ>(font));
  // The first call, without a buffer, returns the number of bytes needed. That is more than the
  // structure's own size, as the font's name strings follow it, hence the byte vector. A result of
  // 0 leaves the default height in place.
  if (const UINT size = GetOutlineTextMetricsW(screen, 0, nullptr)) {
    std::vector<BYTE> buffer(size);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (GetOutlineTextMetricsW(screen, size, otm) && otm->otmTextMetrics.tmHeight > 0)
      height = otm->otmTextMetrics.tmHeight;
  }
  // The old font goes back before the release, so the DC does not keep hold of the control's font.
  if (was) SelectObject(screen, was);
  ReleaseDC(nullptr, screen);
  return height;
}

// Text in the control's font, greyed (embossed, as classic buttons and
// statics are) when disabled.
void Text(HDC dc, HFONT font, const std::u16string& text, RECT r, UINT format, COLORREF colour, bool disabled,
          bool emboss = true) {
  if (text.empty()) return;
  HGDIOBJ was = font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(font)) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  if (disabled && emboss) {
    // The highlight copy is drawn first, one pixel right and down, and the shadow-coloured text
    // then goes over it. In the other order the highlight would cover parts of the text itself.
    RECT lit = r;
    OffsetRect(&lit, 1, 1);
    SetTextColor(dc, Sys(COLOR_3DHILIGHT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &lit, format);
    SetTextColor(dc, Sys(COLOR_3DSHADOW));
  } else {
    // Lists, edit fields and combo boxes pass false for `emboss` and get flat grey text when
    // disabled.
    SetTextColor(dc, disabled ? Sys(COLOR_GRAYTEXT) : colour);
  }
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  if (was) SelectObject(dc, was);
}

// DT_CALCRECT measures without drawing and sets the rectangle to the text's size. With
// DT_WORDBREAK, `width` is where lines wrap; for a single line it does not matter, so callers may
// pass 0. Empty text is not measured and gives `width` by 0.
SIZE Extent(HDC dc, HFONT font, const std::u16string& text, UINT format, int width) {
  RECT r{0, 0, width, 0};
  HGDIOBJ was = font ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(font)) : nullptr;
  if (!text.empty()) DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  if (was) SelectObject(dc, was);
  return {r.right - r.left, r.bottom - r.top};
}

bool Disabled(const Window& w) { return (w.style & WS_DISABLED) != 0; }
bool Focused(const Window& w) { return GetFocus() == w.self; }

// The parent's colours for a control (WM_CTLCOLOR*): the brush it answers
// fills the background, the text colour it sets on the DC is kept.
HBRUSH AskColours(const Window& w, UINT message, HDC dc) {
  if (!w.parent) return nullptr;
  // The defaults are set before the message goes out, so a parent that sets no colours leaves the
  // usual ones. Callers read the text colour back from the DC after this call. They must not
  // delete the brush returned, which is the parent's.
  SetTextColor(dc, Sys(COLOR_WINDOWTEXT));
  SetBkColor(dc, message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? Sys(COLOR_WINDOW) : Sys(COLOR_3DFACE));
  return reinterpret_cast<HBRUSH>(
      SendMessageW(w.parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(w.self)));
}

// BF_ADJUST moves `r` in by the width of the border, so on return the caller's rectangle is the
// inside of the field, where its text or rows go.
void SunkenField(HDC dc, RECT& r, COLORREF inside) {
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  Fill(dc, r, inside);
}

RECT ClientOf(const Window& w) {
  RECT r{};
  GetClientRect(w.self, &r);
  return r;
}

// A vertical scroll bar in `r` for rows `top` .. `top + shown` of `total`.
void VerticalBar(HDC dc, const RECT& r, int top, int shown, int total, bool disabled) {
  // The arrow buttons are squares, as high as the bar is wide. In a bar shorter than the two
  // together the track comes out negative, and the check below leaves the thumb out.
  const int w = r.right - r.left;
  RECT up{r.left, r.top, r.right, r.top + w}, down{r.left, r.bottom - w, r.right, r.bottom};
  DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | (disabled ? DFCS_INACTIVE : 0));
  DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | (disabled ? DFCS_INACTIVE : 0));
  // The track is a dither of the face and white.
  for (int y = up.bottom; y < down.top; ++y)
    for (int x = r.left; x < r.right; ++x) SetPixel(dc, x, y, ((x + y) & 1) ? Sys(COLOR_3DHILIGHT) : Sys(COLOR_3DFACE));
  const int track = down.top - up.bottom;
  // No thumb when everything fits or the track is too short for the smallest one. Past this line
  // `total` exceeds `shown`, which the clamp below needs for its upper bound.
  if (disabled || total <= 0 || shown >= total || track < 8) return;
  // The thumb takes the share of the track that the visible rows have of all rows, but at least 8
  // pixels. With a track of 100, 5 rows shown of 20 give a thumb of 25; `top` 5 puts it 25 pixels
  // down, and `top` 15, the last possible, 75 pixels down, right against the lower arrow.
  const int thumb = std::max(8, track * shown / total);
  const int at = up.bottom + (track - thumb) * std::clamp(top, 0, total - shown) / std::max(1, total - shown);
  RECT t{r.left, at, r.right, at + thumb};
  DrawFrameControl(dc, &t, DFC_BUTTON, DFCS_BUTTONPUSH);
}

// Unlike VerticalBar, this takes the control's raw range and position and shifts them to zero
// itself.
void HorizontalBar(HDC dc, const RECT& r, int position, int page, int lo, int hi, bool disabled) {
  const int h = r.bottom - r.top;
  RECT left{r.left, r.top, r.left + h, r.bottom}, right{r.right - h, r.top, r.right, r.bottom};
  DrawFrameControl(dc, &left, DFC_SCROLL, DFCS_SCROLLLEFT | (disabled ? DFCS_INACTIVE : 0));
  DrawFrameControl(dc, &right, DFC_SCROLL, DFCS_SCROLLRIGHT | (disabled ? DFCS_INACTIVE : 0));
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = left.right; x < right.left; ++x)
      SetPixel(dc, x, y, ((x + y) & 1) ? Sys(COLOR_3DHILIGHT) : Sys(COLOR_3DFACE));
  const int track = right.left - left.right;
  if (disabled || hi <= lo || track < 8) return;
  // Both ends of the range count: 0 to 99 is a span of 100. With a page of 10 there is room for 90
  // steps, so the thumb touches the right arrow at position 90, and later positions are clamped
  // there.
  const int span = hi - lo + 1;
  // Without a page size the thumb is a square as wide as the bar is high, cut to the track if that
  // is shorter.
  const int thumb = page > 0 ? std::max(8, track * std::min(page, span) / span) : std::min(h, track);
  const int room = std::max(1, span - std::max(page, 1));
  const int at = left.right + (track - thumb) * std::clamp(position - lo, 0, room) / room;
  RECT t{at, r.top, at + thumb, r.bottom};
  DrawFrameControl(dc, &t, DFC_BUTTON, DFCS_BUTTONPUSH);
}

// Rows of a list (a list box or a dropped combo list) from `top`.
void ListRows(HDC dc, const Window& w, RECT r, int top, int selection, bool disabled) {
  const int row = ListRowHeight(FontOf(w));
  // Ten rows of 13 pixels need 130, so a field 120 high gets a bar, which takes 16 pixels from the
  // width of the rows.
  const bool bar = static_cast<int>(w.items.size()) * row > r.bottom - r.top;
  RECT inside = r;
  if (bar) inside.right -= 16;
  // Starts at the first visible row, taking a negative `top` as 0, and stops at the first row that
  // would begin below the field. A last row that fits in part is cut at the field's bottom edge.
  for (int i = std::max(0, top), y = inside.top; i < static_cast<int>(w.items.size()) && y < inside.bottom; ++i, y += row) {
    RECT line{inside.left, y, inside.right, std::min<LONG>(y + row, inside.bottom)};
    const bool selected = i == selection;
    // A disabled list shows no selection bar; its selected row is greyed like the others.
    if (selected && !disabled) Fill(dc, line, Sys(COLOR_HIGHLIGHT));
    RECT text = line;
    text.left += 2;
    Text(dc, FontOf(w), w.items[size_t(i)].text, text, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER,
         selected && !disabled ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_WINDOWTEXT), disabled, false);
  }
  if (bar) {
    // Counts whole rows, and at least one, so that a field lower than a single row still gives the
    // bar a usable page.
    const int shown = std::max(1, (r.bottom - r.top) / row);
    VerticalBar(dc, RECT{inside.right, r.top, r.right, r.bottom}, top, shown, static_cast<int>(w.items.size()), disabled);
  }
}

// The etched, filled, framed and owner-drawn types paint and return inside the switch, without
// asking the parent for colours. Text and picture types go on to the shared background code below
// it.
void PaintStatic(const Window& w, HDC dc) {
  RECT r = ClientOf(w);
  const UINT type = w.style & SS_TYPEMASK;
  switch (type) {
    case SS_ETCHEDHORZ: {
      RECT line{r.left, r.top, r.right, r.top + 2};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
      return;
    }
    case SS_ETCHEDVERT: {
      RECT line{r.left, r.top, r.left + 2, r.bottom};
      DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
      return;
    }
    case SS_ETCHEDFRAME: DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT); return;
    case SS_BLACKRECT: Fill(dc, r, Sys(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: Fill(dc, r, Sys(COLOR_3DSHADOW)); return;
    case SS_WHITERECT: Fill(dc, r, Sys(COLOR_WINDOW)); return;
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
      HBRUSH b = CreateSolidBrush(type == SS_BLACKFRAME ? Sys(COLOR_WINDOWFRAME)
                                  : type == SS_GRAYFRAME ? Sys(COLOR_3DSHADOW)
                                                         : Sys(COLOR_WINDOW));
      FrameRect(dc, &r, b);
      DeleteObject(reinterpret_cast<HGDIOBJ>(b));
      return;
    }
    case SS_OWNERDRAW: {
      // The parent does the drawing, with the whole client area as the item. Without a parent
      // nothing is drawn.
      DRAWITEMSTRUCT item{ODT_STATIC, w.id, 0, ODA_DRAWENTIRE, Disabled(w) ? UINT(ODS_DISABLED) : 0u, w.self, dc, r, 0};
      if (w.parent) SendMessageW(w.parent, WM_DRAWITEM, w.id, reinterpret_cast<LPARAM>(&item));
      return;
    }
    default: break;
  }
  if (w.style & SS_SUNKEN) DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if (HBRUSH b = AskColours(w, WM_CTLCOLORSTATIC, dc)) FillRect(dc, &r, b);
  // Read after AskColours, because the parent may have set its own text colour while answering.
  const COLORREF ink = GetTextColor(dc);
  if (type == SS_BITMAP || type == SS_ICON) {
    if (type == SS_BITMAP && w.image) {
      BITMAP bm{};
      if (GetObjectW(reinterpret_cast<HGDIOBJ>(w.image), sizeof bm, &bm)) {
        // BitBlt needs a DC as its source, so the bitmap is selected into a memory DC for the
        // copy. It is taken out again before that DC is deleted, because the bitmap stays with the
        // control.
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ was = SelectObject(source, reinterpret_cast<HGDIOBJ>(w.image));
        // Centred, a bitmap 16 wide in a client area of 50 starts at 17. A bitmap larger than the
        // control gets a negative offset, so it loses about the same amount on both sides.
        const int x = (w.style & SS_CENTERIMAGE) ? (r.right - r.left - bm.bmWidth) / 2 : 0;
        const int y = (w.style & SS_CENTERIMAGE) ? (r.bottom - r.top - bm.bmHeight) / 2 : 0;
        BitBlt(dc, r.left + x, r.top + y, bm.bmWidth, bm.bmHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, was);
        DeleteDC(source);
      }
    }
    return;
  }
  UINT format = DT_NOCLIP;
  if (w.style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (type == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
  else if (type == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
  else if (type == SS_LEFT) format |= DT_WORDBREAK;
  else format |= DT_SINGLELINE;
  // For text this style means one line centred vertically. DT_VCENTER works only together with
  // DT_SINGLELINE, so word wrapping has to go.
  if (w.style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  Text(dc, FontOf(w), w.text, r, format & ~DT_NOCLIP, ink, Disabled(w));
}

// Each kind has its own branch that returns; what falls through to the end is drawn as a check box
// or radio button. Only that last group asks the parent for colours.
void PaintButton(const Window& w, HDC dc) {
  RECT r = ClientOf(w);
  const UINT kind = w.style & BS_TYPEMASK;
  const HFONT font = FontOf(w);
  const bool disabled = Disabled(w), focused = Focused(w);
  if (kind == BS_OWNERDRAW) {
    UINT state = (disabled ? ODS_DISABLED : 0u) | (focused ? ODS_FOCUS : 0u);
    DRAWITEMSTRUCT item{ODT_BUTTON, w.id, 0, ODA_DRAWENTIRE, state, w.self, dc, r, 0};
    if (w.parent) SendMessageW(w.parent, WM_DRAWITEM, w.id, reinterpret_cast<LPARAM>(&item));
    return;
  }
  if (kind == BS_GROUPBOX) {
    // The frame's top edge runs through the middle of the caption: with a cell height of 13 it
    // lies 6 pixels down.
    const int half = CellHeight(font) / 2;
    RECT frame{r.left, r.top + half, r.right, r.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!w.text.empty()) {
      const SIZE size = Extent(dc, font, w.text, DT_SINGLELINE, 0);
      RECT label{r.left + 8, r.top, r.left + 8 + size.cx + 2, r.top + size.cy};
      // Filled after the frame, so that the etched line is broken behind the caption. The label
      // reaches 2 pixels past the text, one of which becomes a margin on the left.
      Fill(dc, label, Sys(COLOR_3DFACE));
      label.left += 1;
      Text(dc, font, w.text, label, DT_SINGLELINE, Sys(COLOR_BTNTEXT), disabled);
    }
    return;
  }
  if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
    RECT face = r;
    // The default button gets a dark outline, and the face moves in by one pixel. Label and focus
    // rectangle are derived from the face, so they move with it.
    if (kind == BS_DEFPUSHBUTTON) {
      HBRUSH frame = CreateSolidBrush(Sys(COLOR_WINDOWFRAME));
      FrameRect(dc, &face, frame);
      DeleteObject(reinterpret_cast<HGDIOBJ>(frame));
      InflateRect(&face, -1, -1);
    }
    DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
    RECT label = face;
    InflateRect(&label, -3, -3);
    const UINT format = DT_CENTER | ((w.style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
    // DT_VCENTER does not apply to wrapped text, so the block is measured and moved down by half
    // the spare height: 26 pixels of text in a label of 30 start 2 lower. Text higher than the
    // label stays at the top, because the shift is never negative.
    if (w.style & BS_MULTILINE) {
      const SIZE size = Extent(dc, font, w.text, format, label.right - label.left);
      label.top += std::max<LONG>(0, (label.bottom - label.top - size.cy) / 2);
    }
    Text(dc, font, w.text, label, format, Sys(COLOR_BTNTEXT), disabled);
    if (focused) {
      RECT f = face;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
    return;
  }
  // Check boxes and radio buttons: the box at the left (at the right with
  // BS_LEFTTEXT), the text beside it.
  const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
  const bool three = kind == BS_3STATE || kind == BS_AUTO3STATE;
  if (HBRUSH b = AskColours(w, WM_CTLCOLORBTN, dc)) FillRect(dc, &r, b);
  const int box = radio ? 12 : 13;
  const bool right = (w.style & BS_LEFTTEXT) != 0;
  // The box is centred vertically: 13 pixels in a control 20 high start 3 down. The right and
  // bottom edges are filled in on the next line, once the corner is known.
  RECT mark{right ? r.right - box : r.left, r.top + (r.bottom - r.top - box) / 2, 0, 0};
  mark.right = mark.left + box, mark.bottom = mark.top + box;
  UINT state = radio ? DFCS_BUTTONRADIO : three ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK;
  // Only the three-state kinds show BST_INDETERMINATE; on another kind that value draws as an
  // empty box.
  if (w.check == BST_CHECKED || (three && w.check == BST_INDETERMINATE)) state |= DFCS_CHECKED;
  if (three && w.check == BST_INDETERMINATE) state |= DFCS_BUTTON3STATE;
  if (disabled) state |= DFCS_INACTIVE;
  DrawFrameControl(dc, &mark, DFC_BUTTON, state);
  // The label takes what the box leaves, with a gap of 4 pixels between them on either side.
  RECT label{right ? r.left : mark.right + 4, r.top, right ? mark.left - 4 : r.right, r.bottom};
  const UINT format = (w.style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER;
  // Wrapped text is centred by measuring, as for push buttons.
  if (w.style & BS_MULTILINE) {
    const SIZE size = Extent(dc, font, w.text, format, label.right - label.left);
    label.top += std::max<LONG>(0, (label.bottom - label.top - size.cy) / 2);
  }
  Text(dc, font, w.text, label, format, GetTextColor(dc), disabled);
  // The focus rectangle goes round the text, not round the control, so a button without text shows
  // none.
  if (focused && !w.text.empty()) {
    const SIZE size = Extent(dc, font, w.text, format, label.right - label.left);
    // Finds the text again inside the label. A single line was centred by DT_VCENTER, so the same
    // half of the spare height is added here: 13 pixels of text in 20 start 3 down, and the
    // rectangle one pixel above that. For wrapped text label.top has already been moved.
    RECT f{label.left - 1, label.top + (format & DT_VCENTER ? (label.bottom - label.top - size.cy) / 2 : 0) - 1, 0, 0};
    f.right = f.left + size.cx + 2, f.bottom = f.top + size.cy + 2;
    DrawFocusRect(dc, &f);
  }
}

void PaintEdit(const Window& w, HDC dc) {
  RECT r = ClientOf(w);
  const bool disabled = Disabled(w), locked = (w.style & ES_READONLY) != 0;
  // A disabled or read-only field asks with the static control's message, so the parent can colour
  // it like a label; its default background is the face colour to match.
  HBRUSH asked = AskColours(w, disabled || locked ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
  const COLORREF ink = GetTextColor(dc);
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // The parent's brush wins over the default background. The fill comes after the edge, whose
  // BF_ADJUST has reduced `r` to the inside.
  if (asked) FillRect(dc, &r, asked);
  else Fill(dc, r, disabled || locked ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW));
  std::u16string shown = w.text;
  // One mark for each UTF-16 unit, so `shown` keeps the length of the text and sel_end is a valid
  // index into both.
  if (w.style & ES_PASSWORD) shown.assign(w.text.size(), w.password_char ? w.password_char : u'*');
  RECT text{r.left + 1, r.top + 1, r.right - 1, r.bottom};
  UINT format = DT_NOPREFIX;
  if (w.style & ES_MULTILINE) format |= DT_WORDBREAK;
  else format |= DT_SINGLELINE;
  if (w.style & ES_RIGHT) format |= DT_RIGHT;
  else if (w.style & ES_CENTER) format |= DT_CENTER;
  Text(dc, FontOf(w), shown, text, format, ink, disabled, false);
  // Measures `shown` and not the stored text, so in a password field the caret follows the marks.
  // A sel_end past the end is cut to the text's length.
  if (Focused(w) && !disabled && !(w.style & ES_MULTILINE)) {
    // The caret after the selection's end.
    const SIZE before = Extent(dc, FontOf(w), shown.substr(0, std::min<size_t>(w.sel_end, shown.size())),
                               DT_SINGLELINE | DT_NOPREFIX, 0);
    const int height = CellHeight(FontOf(w));
    const RECT caret{text.left + before.cx, text.top, text.left + before.cx + 1, text.top + height};
    Fill(dc, caret, Sys(COLOR_WINDOWTEXT));
  }
}

// The two low style bits hold the combo box type; whatever is not CBS_SIMPLE counts as a
// drop-down.
bool DropDown(const Window& w) { return (w.style & 0x3u) != CBS_SIMPLE; }

void PaintCombo(const Window& w, HDC dc) {
  RECT r = ClientOf(w);
  const bool disabled = Disabled(w);
  const HFONT font = FontOf(w);
  if (!DropDown(w)) {
    // A simple combo box: its field, and the list always shown below it.
    const int field = ComboFieldHeight(font);
    // With a cell height of 13 the field takes the top 21 pixels and the list gets the rest of the
    // client area.
    RECT top{r.left, r.top, r.right, r.top + field}, list{r.left, r.top + field, r.right, r.bottom};
    SunkenField(dc, top, disabled ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW));
    Text(dc, font, w.text, RECT{top.left + 2, top.top, top.right, top.bottom}, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
         Sys(COLOR_WINDOWTEXT), disabled, false);
    SunkenField(dc, list, disabled ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW));
    ListRows(dc, w, list, w.top_index, w.selection, disabled);
    return;
  }
  SunkenField(dc, r, disabled ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW));
  // The arrow button is at most 16 pixels wide, and no wider than the field is high. SunkenField
  // has already moved `r` inside the border, so the button sits within the edge.
  const int arrow = std::min<LONG>(16, r.bottom - r.top);
  RECT button{r.right - arrow, r.top, r.right, r.bottom};
  DrawFrameControl(dc, &button, DFC_SCROLL, DFCS_SCROLLDOWN | (disabled ? DFCS_INACTIVE : 0) |
                                                (w.dropped ? DFCS_PUSHED | DFCS_FLAT : 0));
  RECT field{r.left, r.top, button.left, r.bottom};
  // The field is highlighted only for a focused, closed drop-down list. The other drop-down type
  // holds edit text there, and while the list is open ListRows marks the selected row instead.
  const bool highlight = Focused(w) && !disabled && (w.style & 0x3u) == CBS_DROPDOWNLIST && !w.dropped;
  RECT inner = field;
  InflateRect(&inner, -1, -1);
  if (w.style & CBS_OWNERDRAWFIXED) {
    // The parent draws the entry and learns of the highlight through the state flags. With nothing
    // selected the field stays empty.
    if (w.selection >= 0)
      DrawComboItem(w.parent, static_cast<int>(w.id), w.selection, ODA_DRAWENTIRE,
                    (highlight ? ODS_SELECTED | ODS_FOCUS : 0u), dc, inner);
    return;
  }
  if (highlight) Fill(dc, inner, Sys(COLOR_HIGHLIGHT));
  // The selection field: the selected entry, or the edit text of a
  // drop-down combo box.
  const std::u16string shown = (w.style & 0x3u) == CBS_DROPDOWNLIST && w.selection >= 0 &&
                                       w.selection < static_cast<int>(w.items.size())
                                   ? w.items[size_t(w.selection)].text
                                   : w.text;
  Text(dc, font, shown, RECT{inner.left + 1, inner.top, inner.right, inner.bottom},
       DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, highlight ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_WINDOWTEXT), disabled,
       false);
  if (highlight) DrawFocusRect(dc, &inner);
}

void PaintListBox(const Window& w, HDC dc) {
  RECT r = ClientOf(w);
  const bool disabled = Disabled(w);
  SunkenField(dc, r, disabled ? Sys(COLOR_3DFACE) : Sys(COLOR_WINDOW));
  ListRows(dc, w, r, w.top_index, w.selection, disabled);
}

// Columns, item texts and selection are fetched by sending the control its own list-view messages,
// not read from the Window, so the painting shows what a program asking the control would get.
void PaintListView(const Window& w, HDC dc) {
  RECT r = ClientOf(w);
  const bool disabled = Disabled(w);
  const HFONT font = FontOf(w);
  SunkenField(dc, r, Sys(COLOR_WINDOW));
  const int row = ListRowHeight(font) + 1;
  std::vector<std::pair<std::u16string, int>> columns;
  // The number of columns is not asked for: the loop runs until LVM_GETCOLUMNW fails for an index.
  // A heading is cut to the 128-unit buffer, terminator included.
  for (int c = 0;; ++c) {
    WCHAR heading[128] = {};
    LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 0, heading, 128, 0};
    if (!SendMessageW(w.self, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column))) break;
    columns.emplace_back(heading, column.cx);
  }
  int y = r.top;
  if ((w.style & 0x3u) == LVS_REPORT && !columns.empty()) {
    // The header: a raised button per column.
    const int header = ListRowHeight(font) + 4;
    int x = r.left;
    for (const auto& [heading, width] : columns) {
      // A column that crosses the right edge is cut there, and one that starts beyond it is
      // skipped, while `x` still adds up the full widths.
      RECT cell{x, y, std::min<LONG>(x + width, r.right), y + header};
      if (cell.right > cell.left) {
        DrawFrameControl(dc, &cell, DFC_BUTTON, DFCS_BUTTONPUSH);
        Text(dc, font, heading, RECT{cell.left + 6, cell.top, cell.right - 2, cell.bottom},
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS, Sys(COLOR_BTNTEXT), false);
      }
      x += width;
    }
    // The header goes on as one blank button to the right edge: columns of 60 and 80 in a field
    // 200 wide leave 60 for it.
    if (x < r.right) {
      RECT rest{x, y, r.right, y + header};
      DrawFrameControl(dc, &rest, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    y += header;
  }
  const int rows = static_cast<int>(SendMessageW(w.self, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < rows && y < r.bottom; ++i, y += row) {
    const bool selected = SendMessageW(w.self, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) != 0;
    int x = r.left;
    // Without columns the inner loop still runs once, with the full width, so each item's own text
    // appears.
    const size_t count = std::max<size_t>(1, columns.size());
    for (size_t c = 0; c < count; ++c) {
      const int width = columns.empty() ? r.right - r.left : columns[c].second;
      // Cleared for each cell, so a message that writes nothing leaves an empty text and not that
      // of the cell before.
      WCHAR text[256] = {};
      LVITEMW item{};
      item.iSubItem = static_cast<int>(c);
      item.pszText = text;
      item.cchTextMax = 256;
      SendMessageW(w.self, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      RECT cell{x, y, std::min<LONG>(x + width, r.right), std::min<LONG>(y + row, r.bottom)};
      // Only the first column is marked, and just behind its text. A text 30 wide is drawn from 4
      // to 34 in the cell and the bar runs from 2 to 36, a margin of 2 on each side.
      const bool lit = selected && c == 0;
      if (lit) {
        const SIZE size = Extent(dc, font, text, DT_SINGLELINE | DT_NOPREFIX, 0);
        Fill(dc, RECT{cell.left + 2, cell.top, std::min<LONG>(cell.left + 6 + size.cx, cell.right), cell.bottom},
             disabled ? Sys(COLOR_3DFACE) : Sys(COLOR_HIGHLIGHT));
      }
      Text(dc, font, text, RECT{cell.left + 4, cell.top, cell.right - 2, cell.bottom},
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS,
           lit && !disabled ? Sys(COLOR_HIGHLIGHTTEXT) : Sys(COLOR_WINDOWTEXT), false);
      x += width;
    }
  }
}

void PaintTrackbar(const Window& w, HDC dc) {
  RECT r = ClientOf(w);
  const bool vertical = (w.style & TBS_VERT) != 0, disabled = Disabled(w);
  // A range given the wrong way round is put in order, since the clamp below needs lo <= hi.
  const LONG lo = std::min(w.range_min, w.range_max), hi = std::max(w.range_min, w.range_max);
  const int length = vertical ? r.bottom - r.top : r.right - r.left;
  const int across = vertical ? r.right - r.left : r.bottom - r.top;
  // The channel runs between the thumb's half widths; the thumb is 11 by
  // up to 21 pixels, pointing to the ticks below (or right).
  const int thumbLong = std::min(21, across), thumbShort = 11;
  const int from = 8, to = length - 8;
  // A control of 16 pixels or less along its length has no room for a channel, and nothing is
  // painted.
  if (to <= from) return;
  // Maps the position onto the channel: with a length of 116 it runs from 8 to 108, so position 25
  // of 0 to 100 lands at 33. The product is taken in 64 bits, as a wide range could overflow an
  // int. An empty range puts the thumb at the start.
  const int place = hi > lo ? from + static_cast<int>(int64_t(to - from) * (std::clamp(w.position, lo, hi) - lo) / (hi - lo))
                            : from;
  // Across a control of 30 pixels, the thumb with its point covers 4 to 25, the channel 10 to 14
  // and the ticks 26 to 29. These offsets depend on one another, so a new thumb size has to be
  // carried through all of them.
  const int c0 = std::max(2, (across - thumbLong) / 2 + 6);
  RECT channel = vertical ? RECT{r.left + c0, r.top + from - 2, r.left + c0 + 4, r.top + to + 2}
                          : RECT{r.left + from - 2, r.top + c0, r.left + to + 2, r.top + c0 + 4};
  DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  Fill(dc, channel, Sys(COLOR_WINDOW));
  if (!(w.style & TBS_NOTICKS) && hi > lo) {
    // A range of up to 40 gets a tick for each value. For a longer one the step is the whole
    // range, so 0 to 100 draws ticks at 0 and 100.
    const LONG step = (hi - lo) > 40 ? (hi - lo) : 1;
    const int tick = (across + thumbLong) / 2 + 1;
    for (LONG v = lo; v <= hi; v += step) {
      const int at = from + static_cast<int>(int64_t(to - from) * (v - lo) / (hi - lo));
      const RECT mark = vertical ? RECT{r.left + tick, r.top + at, r.left + tick + 3, r.top + at + 1}
                                 : RECT{r.left + at, r.top + tick, r.left + at + 1, r.top + tick + 3};
      // Ticks that would cross the edge of the client area are left out, not cut.
      if (mark.right <= r.right && mark.bottom <= r.bottom) Fill(dc, mark, Sys(COLOR_BTNTEXT));
      if (step == hi - lo && v == lo) v = hi - step;  // only the ends of a long range
    }
  }
  const int t0 = (across - thumbLong) / 2;
  // The body is 5 pixels shorter than the whole thumb, because the point drawn further down adds
  // those 5. It is drawn after the channel, which passes beneath it.
  RECT thumb = vertical ? RECT{r.left + t0, r.top + place - thumbShort / 2, r.left + t0 + thumbLong - 5,
                               r.top + place - thumbShort / 2 + thumbShort}
                        : RECT{r.left + place - thumbShort / 2, r.top + t0, r.left + place - thumbShort / 2 + thumbShort,
                               r.top + t0 + thumbLong - 5};
  DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
  // A disabled thumb is dithered: every second pixel inside its border turns to the highlight
  // colour.
  if (disabled) {
    RECT inside = thumb;
    InflateRect(&inside, -2, -2);
    for (int y = inside.top; y < inside.bottom; ++y)
      for (int x = inside.left; x < inside.right; ++x)
        if ((x + y) & 1) SetPixel(dc, x, y, Sys(COLOR_3DHILIGHT));
  }
  // The point towards the ticks.
  const COLORREF light = Sys(COLOR_3DHILIGHT), dark = Sys(COLOR_3DDKSHADOW), shadow = Sys(COLOR_3DSHADOW);
  // Builds the point from five lines, each one pixel shorter at both ends than the one before:
  // below a body 11 wide they are 11, 9, 7, 5 and 3 pixels long. The first pixel of a line is
  // light and the last dark, which carries the raised edge on to the tip.
  for (int k = 0; k < 5; ++k) {
    if (vertical) {
      const int x = thumb.right + k;
      for (int y = thumb.top + k; y < thumb.bottom - k; ++y)
        SetPixel(dc, x, y, y == thumb.top + k ? light : y >= thumb.bottom - k - 1 ? dark : Sys(COLOR_3DFACE));
    } else {
      const int y = thumb.bottom + k;
      for (int x = thumb.left + k; x < thumb.right - k; ++x)
        SetPixel(dc, x, y, x == thumb.left + k ? light : x >= thumb.right - k - 1 ? dark
                           : x == thumb.right - k - 2                         ? shadow
                                                                               : Sys(COLOR_3DFACE));
    }
  }
}

// Splits the client area into two arrow buttons. With an odd size the second one gets the extra
// pixel: 17 high gives 8 for up and 9 for down.
void PaintUpDown(const Window& w, HDC dc) {
  RECT r = ClientOf(w);
  const bool horizontal = (w.style & UDS_HORZ) != 0, disabled = Disabled(w);
  const UINT inactive = disabled ? DFCS_INACTIVE : 0;
  if (horizontal) {
    const int half = (r.right - r.left) / 2;
    RECT left{r.left, r.top, r.left + half, r.bottom}, right{r.left + half, r.top, r.right, r.bottom};
    DrawFrameControl(dc, &left, DFC_SCROLL, DFCS_SCROLLLEFT | inactive);
    DrawFrameControl(dc, &right, DFC_SCROLL, DFCS_SCROLLRIGHT | inactive);
  } else {
    const int half = (r.bottom - r.top) / 2;
    RECT up{r.left, r.top, r.right, r.top + half}, down{r.left, r.top + half, r.right, r.bottom};
    DrawFrameControl(dc, &up, DFC_SCROLL, DFCS_SCROLLUP | inactive);
    DrawFrameControl(dc, &down, DFC_SCROLL, DFCS_SCROLLDOWN | inactive);
  }
}

void PaintScrollBar(const Window& w, HDC dc) {
  const RECT r = ClientOf(w);
  if (w.style & SBS_VERT) {
    // VerticalBar counts rows from 0, so the range is shifted: 10 to 109 with position 30 and page
    // 10 becomes row 20, 10 shown, 100 in total. A page of 0 counts as one row, and a reversed
    // range becomes a total of 1, which draws no thumb.
    const int span = w.range_max - w.range_min + 1;
    VerticalBar(dc, r, w.position - w.range_min, std::max<LONG>(w.page, 1), std::max(span, 1), Disabled(w));
  } else {
    HorizontalBar(dc, r, w.position, w.page, w.range_min, w.range_max, Disabled(w));
  }
}

void PaintTabs(const Window& w, HDC dc) {
  RECT r = ClientOf(w);
  RECT first{};
  // With no items TabRect fails, the strip is 0 high and the body takes the whole client area.
  const int strip = TabRect(w.self, 0, &first) ? first.bottom - first.top : 0;
  // The body starts above the lower ends of the tabs: with a cell height of 13 the strip is 19
  // high, while the tabs run from 2 to 21. Drawn after the body, they cover its top edge where
  // they meet it.
  RECT body{r.left, r.top + strip, r.right, r.bottom};
  DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
  const HFONT font = FontOf(w);
  for (int i = 0; i < static_cast<int>(w.items.size()); ++i) {
    RECT tab{};
    TabRect(w.self, i, &tab);
    const bool front = i == w.selection;
    // The selected tab grows by 2 pixels to each side and at the top, and by 1 at the bottom, so
    // it stands out from its neighbours.
    if (front) InflateRect(&tab, 2, 0), tab.top -= 2, tab.bottom += 1;
    tab.right = std::min(tab.right, r.right);
    // The rounded top corners of the classic tab.
    const COLORREF light = Sys(COLOR_3DHILIGHT), shadow = Sys(COLOR_3DSHADOW), dark = Sys(COLOR_3DDKSHADOW);
    Fill(dc, RECT{tab.left, tab.top + 2, tab.right, tab.bottom}, Sys(COLOR_3DFACE));
    Fill(dc, RECT{tab.left, tab.top + 2, tab.left + 1, tab.bottom}, light);
    SetPixel(dc, tab.left + 1, tab.top + 1, light);
    Fill(dc, RECT{tab.left + 2, tab.top, tab.right - 2, tab.top + 1}, light);
    Fill(dc, RECT{tab.left + 2, tab.top + 1, tab.right - 2, tab.top + 2}, Sys(COLOR_3DFACE));
    Fill(dc, RECT{tab.right - 2, tab.top + 2, tab.right - 1, tab.bottom}, shadow);
    Fill(dc, RECT{tab.right - 1, tab.top + 2, tab.right, tab.bottom}, dark);
    SetPixel(dc, tab.right - 2, tab.top + 1, dark);
    if (front) Fill(dc, RECT{tab.left + 1, tab.bottom - 1, tab.right - 2, tab.bottom + 1}, Sys(COLOR_3DFACE));
    RECT label = tab;
    label.top += front ? 2 : 1;
    Text(dc, font, w.items[size_t(i)].text, label, DT_SINGLELINE | DT_CENTER | DT_VCENTER, Sys(COLOR_BTNTEXT), false);
    if (front && Focused(w)) {
      RECT f = label;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  }
}

// Ties a window class name to the function that paints it. Track bar and up-down control are
// listed under two names each, with the same painter.
struct Painter {
  const char16_t* window_class;
  void (*paint)(const Window&, HDC);
};
const Painter kPainters[] = {
    {u"Static", PaintStatic},           {u"Button", PaintButton},
    {u"Edit", PaintEdit},               {u"ComboBox", PaintCombo},
    {u"ListBox", PaintListBox},         {WC_LISTVIEWW, PaintListView},
    {TRACKBAR_CLASSW, PaintTrackbar},   {u"msctls_trackbar", PaintTrackbar},
    {UPDOWN_CLASSW, PaintUpDown},       {u"msctls_updown", PaintUpDown},
    {u"ScrollBar", PaintScrollBar},     {u"SysTabControl32", PaintTabs},
};

}  // namespace

int ListRowHeight(HFONT font) { return CellHeight(font); }
// The extra 8 pixels make room for the border and some space round the text: a cell height of 13
// gives a field of 21.
int ComboFieldHeight(HFONT font) { return CellHeight(font) + 8; }

// Tab widths depend on their texts, so the rectangle is found by adding up those of all tabs
// before it. Text widths of 50 and 20 give a first tab from 2 to 64 and a second from 64 to 104,
// as a tab is at least 40 wide. On failure `out` is not written.
bool TabRect(HWND tabs, int index, RECT* out) {
  auto w = WindowOf(tabs);
  if (!w || !out || index < 0 || index >= static_cast<int>(w->items.size())) return false;
  const HFONT font = FontOf(*w);
  const int height = CellHeight(font) + 6;
  // A memory DC serves for measuring, so this can also be called outside painting.
  HDC measure = CreateCompatibleDC(nullptr);
  int x = 2;
  for (int i = 0; i <= index; ++i) {
    const int width = std::max<int>(Extent(measure, font, w->items[size_t(i)].text, DT_SINGLELINE, 0).cx + 12, 40);
    if (i == index) *out = {x, 2, x + width, 2 + height};
    x += width;
  }
  DeleteDC(measure);
  return true;
}

// False means that nothing was drawn, because the handle is no window or its class has no painter
// here. Class names are compared without regard to case.
bool PaintPredefinedControl(HWND control, HDC dc) {
  auto w = WindowOf(control);
  if (!w) return false;
  for (const Painter& p : kPainters)
    if (ze::EqualsNoCase(w->window_class, p.window_class)) {
      const int saved = SaveDC(dc);
      p.paint(*w, dc);
      RestoreDC(dc, saved);
      return true;
    }
  return false;
}

bool DroppedListRect(HWND combo, RECT* list, int* row) {
  auto w = WindowOf(combo);
  // A closed or simple combo box has no dropped list, and neither output is written for it.
  if (!w || !w->dropped || !DropDown(*w) || !list || !row) return false;
  RECT field{};
  GetClientRect(combo, &field);
  *row = ListRowHeight(FontOf(*w));
  // list_height covers the field and the list together, and 2 pixels go to the list's frame. With
  // a height of 121, a field of 21 and rows of 13, 98 pixels hold 7 rows; 4 items reduce that to
  // 4, so the list runs from 21 to 75. An empty list still shows one blank row.
  const int rows = std::max(1, std::min<int>(static_cast<int>(w->items.size()),
                                             (w->list_height - (field.bottom - field.top) - 2) / *row));
  *list = {0, field.bottom, field.right, field.bottom + rows * *row + 2};
  return true;
}

// The rectangle is in the combo box's client coordinates but starts at its bottom edge, so `dc`
// must have its origin there and allow drawing below the client area.
void PaintDroppedList(HWND combo, HDC dc) {
  auto w = WindowOf(combo);
  RECT list{};
  int row = 0;
  if (!DroppedListRect(combo, &list, &row)) return;
  const int saved = SaveDC(dc);
  HBRUSH frame = CreateSolidBrush(Sys(COLOR_WINDOWFRAME));
  FrameRect(dc, &list, frame);
  DeleteObject(reinterpret_cast<HGDIOBJ>(frame));
  // Removes the 2 pixels that DroppedListRect added for the frame. What is left is an exact number
  // of rows, so ListRows shows a scroll bar just when there are more items than rows.
  InflateRect(&list, -1, -1);
  Fill(dc, list, Sys(COLOR_WINDOW));
  ListRows(dc, *w, list, w->top_index, w->selection, false);
  RestoreDC(dc, saved);
}

}  // namespace ze::ui
