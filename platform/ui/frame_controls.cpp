/*
 * Draws classic bevels and frame controls in the system colours, and supplies the small rectangle
 * helpers that go with them. DrawEdge and DrawFrameControl turn their flags into calls of the
 * local helpers: Ring paints a one-pixel bevel and shrinks its rectangle, so that successive calls
 * nest, and Fill paints what remains. No drawing state is kept between calls. Later strokes cover
 * earlier ones, so the order of calls decides the picture.
 */
#include "platform/ui/frame_controls.h"

#include <algorithm>
#include <cmath>

namespace {

// Right and bottom are exclusive, and an empty or inverted rectangle draws nothing, so callers may
// pass what is left of a very small control. The brush lives for this one call.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  if (r <= l || b <= t) return;
  const RECT rect{l, t, r, b};
  HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, &rect, brush);
  DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
}

// One ring: the top and left sides in `light`, the bottom and right ones
// in `dark` (which own the corners they share).
void Ring(HDC dc, RECT& r, COLORREF light, COLORREF dark, UINT flags) {
  if (flags & BF_TOP) Fill(dc, r.left, r.top, r.right, r.top + 1, light);
  if (flags & BF_LEFT) Fill(dc, r.left, r.top, r.left + 1, r.bottom, light);
  if (flags & BF_BOTTOM) Fill(dc, r.left, r.bottom - 1, r.right, r.bottom, dark);
  if (flags & BF_RIGHT) Fill(dc, r.right - 1, r.top, r.right, r.bottom, dark);
  // Shrinks only the sides that were drawn, and only after the drawing, since the four strips
  // share the same starting rectangle. The caller's next ring then lies directly inside this one.
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_BOTTOM) --r.bottom;
  if (flags & BF_RIGHT) --r.right;
}

// A small picture of rows of characters: '#' in `ink`, anything else left.
void Glyph(HDC dc, int x, int y, const char* const* rows, int count, COLORREF ink) {
  for (int j = 0; j < count; ++j)
    for (int i = 0; rows[j][i]; ++i)
      if (rows[j][i] == '#') SetPixel(dc, x + i, y + j, ink);
}

void Arrow(HDC dc, const RECT& r, UINT which, COLORREF ink) {
  // A triangle of 4 rows, 7 pixels at its base, centred.
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int k = 0; k < 4; ++k) {
    const int half = 3 - k;
    switch (which) {
      case DFCS_SCROLLUP: Fill(dc, cx - half, cy - 2 + k + 0, cx + half + 1, cy - 1 + k, ink); break;
      case DFCS_SCROLLDOWN: Fill(dc, cx - half, cy - 1 + k, cx + half + 1, cy + k, ink); break;
      case DFCS_SCROLLLEFT: Fill(dc, cx - 2 + k, cy - half, cx - 1 + k, cy + half + 1, ink); break;
      default: Fill(dc, cx - 1 + k, cy - half, cx + k, cy + half + 1, ink); break;
    }
  }
}

// A disabled arrow: the highlight copy goes one pixel down and right, and the shadow copy is drawn
// second so that it stays whole where the two overlap.
void Emboss(HDC dc, const RECT& r, UINT which) {
  RECT shifted{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
  Arrow(dc, shifted, which, GetSysColor(COLOR_3DHILIGHT));
  Arrow(dc, r, which, GetSysColor(COLOR_3DSHADOW));
}

// The rectangle is taken by value because the two rings shrink it; a 16 x 16 button leaves a 12 x
// 12 face to fill. The pushed look swaps dark colours to the top left.
void PushFace(HDC dc, RECT r, bool pushed) {
  if (pushed) {
    Ring(dc, r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DHILIGHT), BF_RECT);
    Ring(dc, r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DLIGHT), BF_RECT);
  } else {
    Ring(dc, r, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DDKSHADOW), BF_RECT);
    Ring(dc, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DSHADOW), BF_RECT);
  }
  Fill(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_3DFACE));
}

void CheckBox(HDC dc, int x, int y, UINT state) {
  RECT box{x, y, x + 13, y + 13};
  Ring(dc, box, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT), BF_RECT);
  Ring(dc, box, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), BF_RECT);
  // Grey stands for disabled and also for the third state, which arrives as DFCS_BUTTON3STATE
  // together with DFCS_CHECKED.
  const bool grey = (state & DFCS_INACTIVE) || (state & DFCS_BUTTON3STATE && state & DFCS_CHECKED);
  Fill(dc, box.left, box.top, box.right, box.bottom, grey ? GetSysColor(COLOR_3DFACE) : GetSysColor(COLOR_WINDOW));
  if (!(state & DFCS_CHECKED)) return;
  static const char* const kTick[] = {"      #", "     ##", "#   ###", "## ###", "#####", " ###", "  #"};
  // The two rings leave a 9 x 9 inside starting at offset 2, so a 7 x 7 tick at offset 3 has one
  // pixel of margin all round.
  Glyph(dc, x + 3, y + 3, kTick, 7, grey ? GetSysColor(COLOR_3DSHADOW) : GetSysColor(COLOR_WINDOWTEXT));
}

void RadioButton(HDC dc, int x, int y, UINT state) {
  // Two rings of a 12-pixel circle, lit from the top left, around a white
  // inside; a dot when checked.
  const COLORREF inside = (state & DFCS_INACTIVE) ? GetSysColor(COLOR_3DFACE) : GetSysColor(COLOR_WINDOW);
  for (int j = 0; j < 12; ++j)
    for (int i = 0; i < 12; ++i) {
      // The centre lies between pixels 5 and 6, which keeps the circle symmetric over 12 pixels.
      const double d = std::hypot(i - 5.5, j - 5.5);
      const bool upper = i + j < 11;
      COLORREF c;
      // Corners outside the circle are left as they are, so the background must already be
      // painted.
      if (d >= 6.0) continue;
      if (d >= 5.0) c = upper ? GetSysColor(COLOR_3DSHADOW) : GetSysColor(COLOR_3DHILIGHT);
      else if (d >= 4.0) c = upper ? GetSysColor(COLOR_3DDKSHADOW) : GetSysColor(COLOR_3DLIGHT);
      else c = inside;
      // Of the centre pixels, offsets (0.5, 1.5) are 1.58 away and pass, while (1.5, 1.5) are 2.12
      // away and fail: the dot is a 4 x 4 square without its corners.
      if ((state & DFCS_CHECKED) && d < 2.0) c = (state & DFCS_INACTIVE) ? GetSysColor(COLOR_3DSHADOW) : 0;
      SetPixel(dc, x + i, y + j, c);
    }
}

}  // namespace

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = {left, top, right, bottom};
  return TRUE;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx, rect->right += dx, rect->top += dy, rect->bottom += dy;
  return TRUE;
}

// Each side moves, so the width changes by 2 * dx and the height by 2 * dy; negative values shrink
// the rectangle and can invert it.
BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left -= dx, rect->right += dx, rect->top -= dy, rect->bottom += dy;
  return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) { return !rect || rect->right <= rect->left || rect->bottom <= rect->top; }

// The result is computed in full before it is stored, so `out` may be one of the inputs.
// Rectangles that only touch, such as 0 to 10 and 10 to 20, give a zero width and count as not
// meeting.
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  *out = {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
          std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(out)) {
    *out = RECT{};
    return FALSE;
  }
  return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT p) {
  return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom;
}

BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags) {
  if (!rect) return FALSE;
  // The rings shrink this copy; the caller's rectangle changes only with BF_ADJUST. EDGE_SUNKEN
  // with BF_RECT turns 20 x 20 into 16 x 16.
  RECT r = *rect;
  const COLORREF hilight = GetSysColor(COLOR_3DHILIGHT), light = GetSysColor(COLOR_3DLIGHT),
                 shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
  if (flags & (BF_FLAT | BF_MONO)) {
    const COLORREF c = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOWFRAME) : shadow;
    // The masks cover both outer bits and both inner bits: without relief, raised and sunken look
    // the same. BF_MONO takes precedence over BF_FLAT for the colours.
    if (edge & 0x3u) Ring(dc, r, c, c, flags);
    if (edge & 0xCu) Ring(dc, r, (flags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_3DFACE),
                          (flags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_3DFACE), flags);
  } else {
    // The outer border, then the inner; a soft raised edge keeps white outside.
    if (edge & BDR_RAISEDOUTER) Ring(dc, r, (flags & BF_SOFT) ? hilight : light, dark, flags);
    else if (edge & BDR_SUNKENOUTER) Ring(dc, r, shadow, hilight, flags);
    if (edge & BDR_RAISEDINNER) Ring(dc, r, (flags & BF_SOFT) ? light : hilight, shadow, flags);
    else if (edge & BDR_SUNKENINNER) Ring(dc, r, dark, light, flags);
  }
  // Must follow the rings, because `r` is by now the area inside them.
  if (flags & BF_MIDDLE) Fill(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_3DFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state) {
  if (!rect) return FALSE;
  const RECT r = *rect;
  const int w = r.right - r.left, h = r.bottom - r.top;
  switch (type) {
    case DFC_BUTTON: {
      // The low byte holds the kind of button; pushed, checked and inactive are higher bits. A
      // kind other than push or radio is drawn as a check box.
      const UINT kind = state & 0xFFu;
      if (kind == DFCS_BUTTONPUSH) {
        PushFace(dc, r, state & DFCS_PUSHED);
        return TRUE;
      }
      const int x = r.left + (w - (kind == DFCS_BUTTONRADIO ? 12 : 13)) / 2, y = r.top + (h - 13) / 2;
      if (kind == DFCS_BUTTONRADIO) RadioButton(dc, x, y, state);
      else CheckBox(dc, x, y, state | kind);
      return TRUE;
    }
    case DFC_SCROLL: {
      PushFace(dc, r, state & DFCS_PUSHED);
      RECT inner = r;
      // The arrow is centred in its rectangle, so moving that by one pixel makes it sink with the
      // pushed face.
      if (state & DFCS_PUSHED) OffsetRect(&inner, 1, 1);
      if (state & DFCS_INACTIVE) Emboss(dc, inner, state & 0x3u);
      else Arrow(dc, inner, state & 0x3u, GetSysColor(COLOR_BTNTEXT));
      return TRUE;
    }
    case DFC_CAPTION: {
      PushFace(dc, r, state & DFCS_PUSHED);
      const int cx = r.left + (w - 8) / 2, cy = r.top + (h - 7) / 2;
      if ((state & 0xFFu) == DFCS_CAPTIONHELP) {
        static const char* const kHelp[] = {" #### ", "##  ##", "    ##", "   ## ", "  ##  ", "      ", "  ##  "};
        // The question mark is 6 pixels wide in a space of 8, hence the extra pixel on the left.
        Glyph(dc, cx + 1, cy, kHelp, 7, GetSysColor(COLOR_BTNTEXT));
      } else {
        static const char* const kClose[] = {"##    ##", " ##  ## ", "  ####  ", "   ##   ", "  ####  ", " ##  ## ",
                                             "##    ##"};
        Glyph(dc, cx, cy, kClose, 7, GetSysColor(COLOR_BTNTEXT));
      }
      return TRUE;
    }
    default: return FALSE;
  }
}
