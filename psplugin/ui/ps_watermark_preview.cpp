/*
 * Draws a thumbnail of the page with its watermark, scaled to fit a dialog control. The paint
 * routine looks up the paper size, derives one scale for page, text and offsets, and composes
 * frame and text on a memory bitmap that uses the control's own coordinates. Only the page
 * rectangle is then copied to the screen, so the shadow strips drawn around it directly stay
 * intact. Angles run from -180 to 180, and sines and cosines are integers scaled by 10000, which
 * is why products with them are divided by 10000.
 */
#include "psplugin/ui/ps_watermark_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "driver/common/controls/picture.h"
#include "platform/ui/raster_dc.h"

namespace {

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

// |sin a| and |cos a| from the table for -180 <= a <= 180.
void SineCosine(int a, int& s, int& c) {
  // Each branch folds the angle into 0..90 before the table is asked. For 120 the sine comes from
  // 60 and the cosine from 30, and -120 gives the same pair because signs are dropped.
  if (a >= 0 && a < 90) s = WatermarkSine(a), c = WatermarkSine(90 - a);
  else if (a >= 90) s = WatermarkSine(180 - a), c = WatermarkSine(a - 90);
  else if (a >= -90) s = WatermarkSine(-a), c = WatermarkSine(90 + a);
  else s = WatermarkSine(a + 180), c = WatermarkSine(-a - 90);
}

}  // namespace

std::vector<PreviewRun> PreviewFrameEdgeRuns(bool vertical, int left, int top, int right, int bottom, int mode, int t) {
  return WatermarkLineRuns(vertical, {left, top, right, bottom}, mode, t, kPsStripStyle);
}

// The flag here means runs by rows, the opposite sense of the vertical flag for frame edges, hence
// the negation.
std::vector<PreviewRun> PreviewRingRuns(bool rows, int xc, int yc, int r, int R) {
  return WatermarkRingRuns(!rows, xc, yc, r, R, kPsStripStyle);
}

// Edges are copied over what is there (SRCCOPY), so a later edge replaces an earlier one, while
// the ring is combined with SRCAND and can only darken the white surface. Both ignore a strip
// other than the two named.
void DrawPreviewFrameEdge(HMODULE module, HDC dc, UINT strip, int left, int top, int right, int bottom, int mode,
                          int t, LONG color) {
  if (strip != kStripDown && strip != kStripAcross) return;
  DrawWatermarkRuns(module, dc, static_cast<int>(strip), color, kPsStripStyle,
                    PreviewFrameEdgeRuns(strip == kStripDown, left, top, right, bottom, mode, t), SRCCOPY);
}

void DrawPreviewRing(HMODULE module, HDC dc, UINT strip, int xc, int yc, int r, int R, LONG color) {
  if (strip != kStripDown && strip != kStripAcross) return;
  DrawWatermarkRuns(module, dc, static_cast<int>(strip), color, kPsStripStyle,
                    PreviewRingRuns(strip == kStripAcross, xc, yc, r, R), SRCAND);
}

// Takes ownership of the bitmap: it is deleted even when its size cannot be read, and the picture
// built on it has left scope by then. A null bitmap draws nothing, so the result of a loader can
// be passed straight in.
void DrawBitmapTransparent(HDC dc, const RECT& rect, HBITMAP bitmap) {
  if (!bitmap) return;
  BITMAP bm{};
  if (GetObjectW(Obj(bitmap), sizeof bm, &bm)) {
    const ze::controls::TransparentPicture picture(bitmap, bm.bmWidth, bm.bmHeight);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    picture.Draw(dc, rect.left, rect.top, w, h, 0, 0, w, h);
  }
  DeleteObject(Obj(bitmap));
}

// Gives the paper's sides in tenths of a millimetre, A4 being 2100 x 2970. Names are matched by a
// prefix or by single characters at fixed places; a place past the end reads as zero, so short
// names simply fail the test. A null, empty or unmatched name gets the A4 size.
void GetPreviewPaperSize(const WCHAR* form, short orientation, int& width, int& height) {
  const std::u16string f = form ? form : u"";
  auto at = [&](size_t i) { return i < f.size() ? f[i] : u'\0'; };
  auto begins = [&](std::u16string_view p) { return f.compare(0, p.size(), p) == 0; };
  struct Shape {
    int w, h;
  };
  const Shape shape = [&]() -> Shape {
    if (begins(u"A4")) return {2100, 2970};
    if (begins(u"A5")) return {1480, 2100};
    if (begins(u"A6")) return {1050, 1480};
    if (begins(u"B5")) return {1820, 2570};
    if (begins(u"C5")) return {1620, 2290};
    if (begins(u"Co") && at(4) == u'1') return {1050, 2410};
    if (begins(u"Co") && at(4) == u'9') return {980, 2250};
    if (begins(u"DL")) return {970, 2200};
    if (begins(u"Ex")) return {1840, 2660};
    if (begins(u"Mo")) return {856, 1905};
    if (at(0) == u'L' && at(2) == u't') return {2150, 2790};
    if (at(0) == u'L' && at(2) == u'g' && at(6) == u'3') return {2030, 3300};
    if (at(0) == u'L' && at(2) == u'g' && at(6) == u'4') return {2030, 3550};
    if (begins(u"Po")) return {1000, 1480};
    if (begins(u"\u306F\u304C")) return {1000, 1480};
    if (begins(u"\uFF74\uFF78")) return {1840, 2660};
    if (at(0) == u'\uFF98' && at(7) == u'3') return {2030, 3300};
    if (at(0) == u'\uFF98' && at(7) == u'4') return {2030, 3550};
    if (begins(u"\u30EC\u30BF")) return {2150, 2790};
    if (begins(u"\u5F80\u5FA9")) return {2000, 1480};
    if (at(0) == u'\u5C01' && at(2) == u'\uFF11') return {2349, 1199};
    if (at(0) == u'\u5C01' && at(2) == u'\uFF12') return {2049, 899};
    if (at(0) == u'\u5C01' && at(2) == u'\uFF13') return {2349, 1051};
    if (at(0) == u'\u5C01' && at(2) == u'\uFF14') return {2970, 2159};
    return {2100, 2970};
  }();
  width = shape.w, height = shape.h;
  // The table holds the sides for orientation 1; another value swaps them, so A4 becomes 2970 x
  // 2100.
  if (orientation != 1) std::swap(width, height);
}

namespace {

struct Layout {
  int S, C;        // |sin|, |cos| of the angle
  int tw, th;      // the text's extent
  int BW, BH;      // its rotated box
  // The sides of the frame and of the larger second frame, then the boxes that enclose each once
  // rotated.
  int FW, FH, FW2, FH2, FBW, FBH, F2BW, F2BH;
};

// One rectangle of a frame: sides P x Q (P the width for the upright
// quadrants), rotated box PB x QB at (rx, ry).
void DrawFrameRectangle(HMODULE module, HDC dc, int angle, int fw, int fh, int pb, int qb, int rx, int ry, int t,
                        LONG color, bool white_pass) {
  // The tilt within a quarter turn: -30 gives 60. 180 must give 90 and not 0, because P is then
  // the height and has to stand vertically.
  const int a1 = angle == 180 ? 90 : (angle + 180) % 90;
  const int s1 = WatermarkSine(a1), c1 = WatermarkSine(90 - a1);
  const bool upright = (angle >= 0 && angle < 90) || angle < -90;
  const int P = upright ? fw : fh, Q = upright ? fh : fw;
  // The four corners touch the sides of the rotated box. With a1 = 30, P = 100 and Q = 40, top
  // lies 86 right of rx, left 50 below ry, bottom 20 right of rx and right 34 below ry.
  const POINT top{rx + P * c1 / 10000, ry}, left{rx, ry + P * s1 / 10000}, bottom{rx + Q * s1 / 10000, ry + qb},
      right{rx + pb, ry + Q * c1 / 10000};
  const bool p_across = a1 <= 45;  // the P side's edges in horizontal runs
  struct Edge {
    POINT from, to;
    int mode;
    bool across;
  };
  // Mode 1 marks edges that rise to the right, mode 2 those that fall. It has to be passed along
  // because the minimum and maximum below reduce an edge to its bounding box, which loses the
  // direction.
  const Edge edges[] = {{left, top, 1, p_across}, {bottom, right, 1, p_across}, {top, right, 2, !p_across},
                        {left, bottom, 2, !p_across}};
  const int cx = rx + pb / 2, cy = ry + qb / 2;
  for (int pass = 0; pass < (white_pass ? 2 : 1); ++pass) {
    for (const Edge& e : edges) {
      int l = std::min(e.from.x, e.to.x), r = std::max(e.from.x, e.to.x);
      int tp = std::min(e.from.y, e.to.y), b = std::max(e.from.y, e.to.y);
      // Spreads the line's thickness around the edge, the odd pixel going after it: t = 4 adds 1
      // before and 2 after.
      const int before = (t - 1) / 2, after = (t - 1) - before;
      if (e.across) {
        tp -= before, b += after;
        // The second pass repeats the edge with colour -1, moved by one line width away from the
        // centre, so it lies along the outer side of the coloured line.
        if (pass) {
          const int shift = (tp + b) / 2 < cy ? -t : t;
          tp += shift, b += shift;
        }
      } else {
        l -= before, r += after;
        if (pass) {
          const int shift = (l + r) / 2 < cx ? -t : t;
          l += shift, r += shift;
        }
      }
      DrawPreviewFrameEdge(module, dc, e.across ? kStripAcross : kStripDown, l, tp, r, b, e.mode, t,
                           pass ? -1 : color);
    }
  }
}

void DrawFrames(HMODULE module, HDC dc, const PsWatermarkRecord& wm, const Layout& L, int bx, int by, int pw, int ph,
                int CD) {
  const int angle = wm.angle;
  const LONG color = static_cast<LONG>(wm.color & 0xFFFFFF);
  if (wm.frameStyle == 1) {
    // The ring's inner circle fills the CD box whose corner is (bx, by); the ring's width is added
    // outside that box.
    const int r = CD / 2, R = r + WatermarkRingWidth(wm.size);
    DrawPreviewRing(module, dc, pw >= ph ? kStripAcross : kStripDown, bx + r, by + r, r, R, color);
    return;
  }
  if (wm.frameStyle != 2 && wm.frameStyle != 3) return;
  const int a1 = angle == 180 ? 90 : (angle + 180) % 90;
  const int t = WatermarkFrameLineWidth(wm.frameStyle, wm.size, a1);
  if (wm.frameStyle == 2) {
    DrawFrameRectangle(module, dc, angle, L.FW, L.FH, L.FBW, L.FBH, bx, by, t, color, true);
    return;
  }
  // Half the difference of the two boxes centres the inner frame in the outer one. The outer frame
  // is drawn second, so its lines win where the inner frame's second pass reaches them.
  DrawFrameRectangle(module, dc, angle, L.FW, L.FH, L.FBW, L.FBH, bx + L.F2BW / 2 - L.FBW / 2,
                     by + L.F2BH / 2 - L.FBH / 2, t, color, true);
  DrawFrameRectangle(module, dc, angle, L.FW2, L.FH2, L.F2BW, L.F2BH, bx, by, t, color, !(a1 <= 45 && t == 1));
}

}  // namespace

void PaintPsWatermarkPreview(HMODULE module, HDC dc, int cx, int cy, const PsWatermarkRecord& wm,
                             const DEVMODEW* devmode, const std::u16string& font_file) {
  DrawPreviewSunkenEdge(dc, cx, cy);

  // The page, scaled to the control.
  WCHAR form[CCHFORMNAME + 1] = {};
  // Without a DEVMODE the form name stays empty and the page is shown as upright A4.
  short orientation = 1;
  if (devmode) {
    devmode->dmFormName.copy(form, CCHFORMNAME + 1);
    orientation = devmode->dmOrientation.get();
  }
  int W = 0, H = 0;
  GetPreviewPaperSize(form, orientation, W, H);
  const int D = std::min(cx, cy) - 16;
  if (D <= 0) return;
  // The scale s is 28 times the page units per pixel, from the longer side. A 116 x 116 control
  // leaves D = 100; for A4, s = 831 and the page becomes 70 x 100 pixels.
  const short s = static_cast<short>(std::max(W, H) * 28 / D);
  if (s <= 0) return;
  const short pw = static_cast<short>(W * 28 / s), ph = static_cast<short>(H * 28 / s);
  const int px = (cx - pw) / 2, py = (cy - ph) / 2;
  auto strip = [&](UINT id) {
    int width = 0, height = 0;
    return ze::controls::LoadResourcePicture(module, static_cast<int>(id), &width, &height);
  };
  DrawBitmapTransparent(dc, {px - 1, py - 1, px + pw, py}, strip(kShadowAcross));
  DrawBitmapTransparent(dc, {px + pw, py - 1, px + pw + 2, py + ph + 2}, strip(kShadowDown));
  DrawBitmapTransparent(dc, {px - 1, py + ph, px + pw, py + ph + 2}, strip(kShadowAcross));
  DrawBitmapTransparent(dc, {px - 1, py, px, py + ph}, strip(kShadowDown));

  HDC memory = CreateCompatibleDC(dc);
  // Made from the screen DC, since a new memory DC holds a monochrome bitmap. It has the full
  // control size so that positions need no translation between the two DCs.
  HBITMAP surface = CreateCompatibleBitmap(dc, cx, cy);
  HGDIOBJ old_surface = SelectObject(memory, Obj(surface));
  PatBlt(memory, 0, 0, cx, cy, WHITENESS);

  // The font of the watermark, at the thumbnail's scale.
  const std::vector<std::u16string> entry = PsWatermarkFontEntry(font_file, wm.fontNumber + 1);
  const bool japanese = IsJapanesePsFontEntry(entry);
  // Size times 100 / s, rounded to the nearest pixel: size 48 at s = 831 gives 6. The minimum of 1
  // matters because CreateFontW takes a height of 0 as a request for a default size.
  const int height = std::max(1, static_cast<int>((wm.size * 200 + s) / (2 * s)));
  HFONT font = CreateFontW(height, 0, wm.angle * 10, 0, static_cast<int>(wm.weight), wm.italic, 0, 0,
                           japanese ? 128 : wm.charSet, 0, 0, 0, 0, (japanese ? entry[1] : entry[4]).c_str());
  HGDIOBJ old_font = SelectObject(memory, Obj(font));
  const int old_mode = SetBkMode(memory, TRANSPARENT);
  const UINT old_align = SetTextAlign(memory, TA_LEFT | TA_BOTTOM);
  // A palette device that cannot show the colour gets it in the middle
  // entry of a palette of its own entries; the text takes that entry.
  HPALETTE palette = ze::controls::CreateColourPalette(dc, wm.color);
  HPALETTE old_palette = nullptr;
  if (palette) {
    old_palette = SelectPalette(memory, palette, FALSE);
    RealizePalette(memory);
  }
  const COLORREF old_color =
      SetTextColor(memory, palette ? PALETTEINDEX(GetDeviceCaps(dc, SIZEPALETTE) / 2) : wm.color & 0xFFFFFF);

  // The adjustments use the same 100 / s factor as the text size, not the page's 28 / s, so 72 at
  // s = 831 moves the watermark by 8 pixels.
  const short ox = static_cast<short>(wm.adjustX * 100 / s), oy = static_cast<short>(wm.adjustY * 100 / s);
  Layout L{};
  SineCosine(wm.angle, L.S, L.C);
  const int length = static_cast<int>(std::char_traits<char16_t>::length(wm.text));
  SIZE extent{};
  GetTextExtentPoint32W(memory, wm.text, length, &extent);
  L.tw = extent.cx, L.th = extent.cy;
  // The box around the rotated text: 60 x 10 pixels at 30 degrees needs 56 x 38.
  L.BW = (L.C * L.tw + L.S * L.th) / 10000;
  L.BH = (L.S * L.tw + L.C * L.th) / 10000;
  int DX = 0, DY = 0;
  const int a = wm.angle;
  // TextOutW turns the text about its bottom left corner, so DX and DY locate that corner inside
  // the rotated box. In the 30 degree example it is 5 from the left, at the bottom edge.
  if (a >= 0 && a < 90) DX = L.S * L.th / 10000, DY = L.BH;
  else if (a >= 90) DX = L.BW, DY = L.S * L.tw / 10000;
  else if (a >= -90) DX = 0, DY = L.C * L.th / 10000;
  else DX = L.C * L.tw / 10000, DY = 0;
  // The frame's margin grows with the text height: 60 x 10 text gets a frame of 68 x 16. The
  // second frame is 3 or 4 pixels larger on each side.
  L.FH = L.th * 120 / 100 + 4;
  L.FW = L.tw + 2 * (L.FH - L.th) - 4;
  const int grow = wm.size < 222 ? 6 : 8;
  L.FW2 = L.FW + grow, L.FH2 = L.FH + grow;
  L.FBW = (L.S * L.FH + L.C * L.FW) / 10000, L.FBH = (L.S * L.FW + L.C * L.FH) / 10000;
  L.F2BW = (L.S * L.FH2 + L.C * L.FW2) / 10000, L.F2BH = (L.S * L.FW2 + L.C * L.FH2) / 10000;
  // The text's diagonal plus a tenth, so the circle clears the corners at whatever angle: 60 x 10
  // gives 66.
  const int CD = static_cast<int>(std::sqrt(double(L.tw) * L.tw + double(L.th) * L.th)) * 11 / 10;
  int w = L.BW, h = L.BH;
  if (wm.frameStyle == 1) w = h = CD;
  else if (wm.frameStyle == 2) w = L.FBW, h = L.FBH;
  else if (wm.frameStyle == 3) w = L.F2BW, h = L.F2BH;

  const int aw = pw - 4, ah = ph - 4;
  int column = 1, row = 1;  // centre
  // Values 0 to 2 are the top row and 4 to 6 the bottom row, left to right; 3 and other values
  // stay in the centre.
  switch (wm.position) {
    case 0: column = 0, row = 0; break;
    case 1: column = 1, row = 0; break;
    case 2: column = 2, row = 0; break;
    case 4: column = 0, row = 2; break;
    case 5: column = 1, row = 2; break;
    case 6: column = 2, row = 2; break;
    default: break;
  }
  // An offset turns negative when the watermark is larger than the area within the 2 pixel margin;
  // what passes the page's edge is cut off later.
  const int hoff = column == 0 ? 0 : column == 1 ? aw / 2 - w / 2 : aw - w;
  const int voff = row == 0 ? 0 : row == 1 ? ah / 2 - h / 2 : ah - h;
  const int bx = px + 2 + ox + hoff, by = py + 2 + oy + voff;
  const int tx = bx + (w / 2 - L.BW / 2), ty = by + (h / 2 - L.BH / 2);

  // Empty text has no width and gets no frame. Size 0 still produced a one pixel font above, so
  // the text is held back by its own test.
  if (L.tw != 0) DrawFrames(module, memory, wm, L, bx, by, pw, ph, CD);
  if (wm.size >= 1) {
    const int saved = SaveDC(memory);
    IntersectClipRect(memory, px, py, px + pw, py + ph);
    TextOutW(memory, tx + DX, ty + DY, wm.text, length);
    RestoreDC(memory, saved);
  }

  // Font, palette and bitmap each have to be out of a DC before they are deleted, so the old
  // objects go back first.
  SetTextColor(memory, old_color);
  SetTextAlign(memory, old_align);
  SetBkMode(memory, old_mode);
  SelectObject(memory, old_font);
  DeleteObject(Obj(font));
  HPALETTE screen_palette = nullptr;
  if (palette) {
    SelectPalette(memory, old_palette, FALSE);
    // The screen DC needs the same palette during the copy so that the watermark's entry shows its
    // colour there too.
    screen_palette = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  BitBlt(dc, px, py, pw, ph, memory, px, py, SRCCOPY);
  if (palette) {
    SelectPalette(dc, screen_palette, FALSE);
    DeleteObject(Obj(palette));
  }
  SelectObject(memory, old_surface);
  DeleteObject(Obj(surface));
  DeleteDC(memory);
}
