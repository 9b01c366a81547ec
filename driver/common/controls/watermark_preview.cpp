/*
 * Draws a small preview of a watermark on a sheet of paper and handles the window messages that
 * set it up. WatermarkWindowProc stores the settings in a block held by the window, and WM_PAINT
 * hands that block to Paint. Paint measures the text, lets ComputeWatermarkPreview turn paper
 * units into pixels, draws paper, frame and text into a memory bitmap and copies the sheet to the
 * window. Frame lines and rings are first worked out as plain lists of runs, which
 * DrawWatermarkRuns then fills from a coloured strip picture.
 */
#include "driver/common/controls/watermark_preview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "driver/common/controls/picture.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "platform/ui/paint.h"
#include "platform/ui/palette.h"

namespace {

using Locked = ze::controls::LockedBlock<WatermarkPreviewData>;

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

// The angle reduced to 0-90 degrees by the symmetries of its quadrant.
int Reduced(int a) {
  // % keeps the sign in C++, so 360 is added before the second %: -30 becomes 330, then 360 - 330
  // = 30.
  a = ((a % 360) + 360) % 360;
  if (a <= 90) return a;
  if (a <= 180) return 180 - a;
  if (a <= 270) return a - 180;
  return 360 - a;
}

// The bottom-left of the text cell inside its rotated bounding box, and the
// box, for a cx x cy cell turned counter-clockwise by `angle`.
void TurnedCell(int angle, int cx, int cy, POINT* reference, SIZE* box) {
  // The origin is the cell's bottom-left corner and y runs down, so the text goes along (c, -s)
  // and its top lies toward (-s, -c). The lowest x and y, negated, place that corner inside the
  // box: 40 x 10 turned by 90 spans (0, 0) to (-10, -40), giving reference (10, 40) and box 10 x
  // 40.
  const double t = angle * M_PI / 180, c = std::cos(t), s = std::sin(t);
  const double xs[4] = {0, cx * c, -cy * s, cx * c - cy * s}, ys[4] = {0, -cx * s, -cy * c, -cx * s - cy * c};
  const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
  const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
  *reference = {LONG(std::lround(-minX)), LONG(std::lround(-minY))};
  *box = {LONG(std::lround(maxX - minX)), LONG(std::lround(maxY - minY))};
}

// The font's own height is ignored in favour of `height`; a negative one, as Paint passes, asks
// GDI for character height instead of cell height. Escapement and orientation are in tenths of a
// degree, hence angle * 10.
HFONT PreviewFont(const WatermarkPreviewData& d, LONG height) {
  const LOGFONTW& f = d.font;
  return CreateFontW(height, 0, d.angle * 10, d.angle * 10, f.lfWeight, f.lfItalic, f.lfUnderline, f.lfStrikeOut,
                     f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily, f.lfFaceName);
}

SIZE Extent(HDC dc, const std::u16string& text) {
  SIZE size{};
  if (!text.empty()) GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), &size);
  return size;
}

// A frame strip (an 8-bit DIB) with its entry `entry` made `colour` (white
// for -1), as a DIB section selected into a new DC; null without the picture.
struct Strip {
  HDC dc = nullptr;
  HBITMAP section = nullptr;
  HGDIOBJ old = nullptr;
  int width = 0, height = 0;
  // A missing or empty picture leaves `dc` null, which must be tested before Blit: a width or
  // height of 0 would keep its loops from advancing.
  Strip(HMODULE module, int id, int entry, LONG colour) {
    const COLORREF ink = colour < 0 ? RGB(255, 255, 255) : static_cast<COLORREF>(colour);
    section = ze::controls::LoadPictureWithColour(module, id, entry, ink, &width, &height);
    if (!section || width < 1 || height < 1) return;
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, Obj(section));
  }
  ~Strip() {
    // The old bitmap goes back first, as GDI does not delete a bitmap still selected into a DC.
    if (dc) SelectObject(dc, old), DeleteDC(dc);
    if (section) DeleteObject(Obj(section));
  }
  // A copy would free the same DC and bitmap twice.
  Strip(const Strip&) = delete;
  Strip& operator=(const Strip&) = delete;
  // (x, y, w, h) from the strip, tiled where the piece is longer than it.
  void Blit(HDC target, int x, int y, int w, int h, DWORD rop) const {
    // The last tile is cut to fit: a strip 20 wide covers 50 as 20, 20 and 10.
    for (int oy = 0; oy < h; oy += height)
      for (int ox = 0; ox < w; ox += width)
        BitBlt(target, x + ox, y + oy, std::min(width, w - ox), std::min(height, h - oy), dc, 0, 0, rop);
  }
};

// Half the chord of a circle of radius `big` at distance k from its centre, cut to a whole pixel:
// Root(5, 3) = 4. Beyond the radius the max gives 0 instead of the root of a negative number.
int Root(int big, int k) { return static_cast<int>(std::sqrt(std::max(0.0, double(big) * big - double(k) * k))); }

}  // namespace

int WatermarkSine(int d) {
  // Built once, in ten-thousandths: 30 degrees gives 5000. Degrees outside 0-90 are clamped, not
  // folded, so an angle has to go through Reduced first.
  static const std::vector<int> table = [] {
    std::vector<int> t(91);
    for (int i = 0; i <= 90; ++i) t[size_t(i)] = static_cast<int>(std::lround(10000 * std::sin(i * M_PI / 180)));
    return t;
  }();
  return table[size_t(std::clamp(d, 0, 90))];
}

int WatermarkFrameLineWidth(int frame, DWORD size, int quadrantAngle) {
  // Sides near the diagonal get one pixel more, except in frame 3 at small sizes: frame 2 at size
  // 300 and 45 degrees gives 3 + 1 = 4. The angle must already be folded into its quadrant.
  const bool large = size > 221, diagonal = quadrantAngle >= 40 && quadrantAngle <= 50;
  if (frame == 2) return (large ? 3 : 2) + (diagonal ? 1 : 0);
  if (frame == 3) return !large ? 1 : diagonal ? 3 : 2;
  return 0;
}

int WatermarkRingWidth(DWORD size) { return size > 221 ? 3 : 2; }

void DrawPreviewSunkenEdge(HDC dc, int cw, int ch) {
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT)), shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  // LineTo leaves out its end pixel and the pen position survives SelectObject, so the light pen
  // starts on the top-right corner pixel, and the bottom-left one stays in shadow.
  HGDIOBJ oldPen = SelectObject(dc, Obj(shadow));
  MoveToEx(dc, 0, ch - 1, nullptr);
  LineTo(dc, 0, 0);
  LineTo(dc, cw - 1, 0);
  SelectObject(dc, Obj(light));
  LineTo(dc, cw - 1, ch - 1);
  LineTo(dc, 0, ch - 1);
  SelectObject(dc, oldPen);
  DeleteObject(Obj(light)), DeleteObject(Obj(shadow));
}

std::vector<WatermarkRun> WatermarkLineRuns(bool columns, const RECT& r, int direction, int c,
                                            const WatermarkStripStyle& style) {
  std::vector<WatermarkRun> runs;
  if (c < 1) return runs;
  // With 0 here, runs whose length rounds to 0 stay in the list and DrawWatermarkRuns skips them.
  const int least = style.runAtLeastOnePixel ? 1 : 0;
  const int dx = std::abs(r.right - r.left), dy = std::abs(r.bottom - r.top);
  const int along = columns ? dx : dy, across = columns ? dy : dx;
  // Too short for a slice of thickness c to move along, so one block stands for the line: an
  // upright side with dx = 0 and c = 2 becomes 2 wide and dy high.
  if (along < c) {
    runs.push_back(columns ? WatermarkRun{r.left, r.top, c, std::max(least, dy)}
                           : WatermarkRun{r.left, r.top, std::max(least, dx), c});
    return runs;
  }
  // Step i ends ((i + 1) x step + 500) / 1000 across, the slope in thousandths.
  const int steps = along - c + 1;
  // Each end is computed from the line's start, so rounding errors do not add up: 10 across in 3
  // steps gives 3333 and ends at 3, 7 and 10, hence runs of 3, 4 and 3. `steps` is at least 1 here
  // because along >= c.
  const long long step = 1000LL * across / steps;
  const bool rising = direction == 1;
  int prev = 0;
  for (int i = 0; i < steps; ++i) {
    const int next = static_cast<int>(((i + 1) * step + 500) / 1000);
    if (!columns)
      runs.push_back({r.left + prev, rising ? r.bottom - i - c + 1 : r.top + i, std::max(least, next - prev), c});
    else if (rising)
      runs.push_back({r.left + i, std::max<int>(r.top, r.bottom - next), c, std::max(least, next - prev)});
    else  // a falling column never has length 0: steep runs share rows
      runs.push_back({r.left + i, r.top + prev, c, std::max(1, std::min(next, dy) - prev)});
    prev = next;
  }
  return runs;
}

std::vector<WatermarkRun> WatermarkRingRuns(bool columns, int x, int y, int inner, int outer,
                                            const WatermarkStripStyle& style) {
  std::vector<WatermarkRun> runs;
  // A line's place `along`, where its run starts `from`.
  auto add = [&](int along, int from, int length) {
    if (columns) runs.push_back({along, from, 1, length});
    else runs.push_back({from, along, length, 1});
  };
  const int a = columns ? x : y, b = columns ? y : x;
  // From the outer radius down to the inner one a line does not cut the inner circle, so it is a
  // whole chord on either side of the centre. With outer 5 and inner 3, k = 4 has h = 3: 6 pixels
  // from b - 3, or 7 with oddChords.
  for (int k = outer; k >= inner; --k) {
    const int h = Root(outer, k), length = style.oddChords ? 2 * h + 1 : 2 * h;
    add(a - k, b - h, length);
    add(a + k, b - h, length);
  }
  // Inside the inner radius two segments a line, between the circles.
  const int last = style.centreRepeatsFirstLine ? 1 : 0;
  // Declared outside the loop because the centre line below may reuse the last pair.
  int o = 0, i = 0;
  // With outer 5 and inner 3, k = 2 gives o = 4 and i = 2: two pixels from b - 4 and two from b +
  // 2.
  for (int k = inner - 1; k >= last; --k) {
    o = Root(outer, k), i = Root(inner, k);
    for (int line : {a - k, a + k}) {
      add(line, b - o, std::abs(o - i));
      add(line, b + i, std::abs(o - i));
      // At k = 0 both lines coincide, so the centre is added once.
      if (k == 0) break;
    }
  }
  // The loop stopped at k = 1 and its o and i serve the centre line too. With inner at 1 or less
  // it never ran, and there is no pair to repeat.
  if (style.centreRepeatsFirstLine && inner > 1) {
    add(a, b - o, std::abs(o - i));
    add(a, b + i, std::abs(o - i));
  }
  return runs;
}

void DrawWatermarkRuns(HMODULE module, HDC dc, int id, LONG colour, const WatermarkStripStyle& style,
                       const std::vector<WatermarkRun>& runs, DWORD rop) {
  // One strip serves the whole list, so the picture is loaded and coloured once per call; without
  // it nothing is drawn.
  const Strip strip(module, id, style.tintedEntry, colour);
  if (!strip.dc) return;
  for (const WatermarkRun& run : runs)
    if (run.width > 0 && run.height > 0) strip.Blit(dc, run.x, run.y, run.width, run.height, rop);
}

void DrawWatermarkFrameLine(HMODULE module, HDC dc, int id, const RECT& r, int direction, int c, LONG colour,
                            const WatermarkPictures& pictures) {
  // The picture id also chooses the slicing: `down` cuts the line into columns, any other id into
  // rows.
  DrawWatermarkRuns(module, dc, id, colour, kDriverStripStyle,
                    WatermarkLineRuns(id == pictures.down, r, direction, c, kDriverStripStyle), SRCCOPY);
}

// A ring of one-pixel slices ANDed onto the picture.
void DrawWatermarkCircle(HMODULE module, HDC dc, int id, int x, int y, int ri, int ro, LONG colour,
                         const WatermarkPictures& pictures) {
  DrawWatermarkRuns(module, dc, id, colour, kDriverStripStyle,
                    WatermarkRingRuns(id == pictures.down, x, y, ri, ro, kDriverStripStyle), SRCAND);
}

// The four sides of a w x h box turned by `angle`, its turned bounding box
// centred on (mx, my), each side in `colour`; `inset` moves every side that
// far toward the box's inside.
namespace {

void DrawTurnedBox(HMODULE module, HDC dc, int w, int h, int angle, int mx, int my, int c, LONG colour, int inset,
                   const WatermarkPictures& pictures) {
  const double t = angle * M_PI / 180, cs = std::cos(t), sn = std::sin(t);
  // Corners about the centre, y down, turned counter-clockwise.
  const double hx = w / 2.0, hy = h / 2.0;
  // The corners go round the box in order, so corner i and the next one bound a side.
  const double px[4] = {-hx, hx, hx, -hx}, py[4] = {-hy, -hy, hy, hy};
  POINT corner[4];
  for (int i = 0; i < 4; ++i)
    corner[i] = {LONG(std::lround(mx + px[i] * cs + py[i] * sn)), LONG(std::lround(my - px[i] * sn + py[i] * cs))};
  for (int i = 0; i < 4; ++i) {
    POINT a = corner[i], b = corner[(i + 1) % 4];
    // Runs step along the shorter extent and stretch along the longer: a side 10 across and 40
    // down with c = 1 becomes ten columns 4 high.
    const bool steep = std::abs(b.y - a.y) > std::abs(b.x - a.x);
    // Only one axis moves: a steep side shifts sideways, a flat one up or down, and its midpoint
    // tells which way the centre lies.
    if (inset) {
      // Toward the centre across the side.
      const LONG sx = ((a.x + b.x) / 2 < mx ? 1 : -1) * inset, sy = ((a.y + b.y) / 2 < my ? 1 : -1) * inset;
      if (steep) a.x += sx, b.x += sx;
      else a.y += sy, b.y += sy;
    }
    // With the ends ordered left to right, b above a means a rising line, direction 1, and the
    // rectangle below keeps left <= right.
    if (a.x > b.x) std::swap(a, b);
    const int direction = b.y < a.y ? 1 : 2;
    DrawWatermarkFrameLine(module, dc, steep ? pictures.down : pictures.across,
                           {a.x, std::min(a.y, b.y), b.x, std::max(a.y, b.y)}, direction, c, colour, pictures);
  }
}

// On a palette device that cannot show the colour: a palette of the
// device's entries with the colour in the middle, kept until the colour
// changes.
void MakeColourPalette(HDC dc, WatermarkPreviewData& d) {
  if (!d.palette) d.palette = ze::controls::CreateColourPalette(dc, d.colour);
}

void Paint(HWND w, HDC dc, WatermarkPreviewData& d, const WatermarkPictures& pictures) {
  RECT client{};
  GetClientRect(w, &client);
  const int cw = client.right, ch = client.bottom;
  DrawPreviewSunkenEdge(dc, cw, ch);
  const int scale = WatermarkPreviewScale(d, cw, ch);
  // Without a paper size, or in too small a window, only the sunken edge is shown.
  if (!scale) return;
  const int entries = GetDeviceCaps(dc, SIZEPALETTE);
  MakeColourPalette(dc, d);
  const auto palette = static_cast<HPALETTE>(d.palette);
  // Measure in the preview's font, then place.
  const std::u16string text(reinterpret_cast<const char16_t*>(d.text), wcsnlen(d.text, 63));
  // Rounds to the nearest pixel: size 146 at scale 1000 is 14.6, and (1000 + 29200) / 2000 gives
  // 15. ComputeWatermarkPreview has the same sum for fontHeight but needs the text measured in
  // this font first, so change both together.
  const LONG height = std::max<LONG>(1, (scale + LONG(d.size) * 200) / (2 * scale));
  HFONT font = PreviewFont(d, -height);
  HDC memory = CreateCompatibleDC(dc);
  HDC screen = GetDC(nullptr);
  // Made from a screen DC because a fresh memory DC holds a monochrome bitmap, and a bitmap
  // compatible with that would be monochrome too.
  HBITMAP canvas = CreateCompatibleBitmap(screen, cw, ch);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldCanvas = SelectObject(memory, Obj(canvas));
  PatBlt(memory, 0, 0, cw, ch, WHITENESS);
  HGDIOBJ oldFont = SelectObject(memory, Obj(font));
  SIZE extent = Extent(memory, text);
  // The added space becomes the gap between neighbouring copies on a tiled line.
  if (d.position == 7) extent.cx += Extent(memory, u" ").cx;
  const WatermarkPreviewGeometry g = ComputeWatermarkPreview(d, cw, ch, extent.cx, extent.cy, pictures);
  const RECT& p = g.paper;
  // The edges lie outside the paper, one pixel at the left and top and two at the right and
  // bottom; the final BitBlt starts one pixel early and adds 3 to take them in.
  ze::controls::DrawPaperSheetBitmap(d.resources, memory, pictures.edgeAcross, {p.left - 1, p.top - 1, p.right, p.top}, 1, 3, true);
  ze::controls::DrawPaperSheetBitmap(d.resources, memory, pictures.edgeDown, {p.right, p.top - 1, p.right + 2, p.bottom + 2}, 1, 3, true);
  ze::controls::DrawPaperSheetBitmap(d.resources, memory, pictures.edgeAcross, {p.left - 1, p.bottom, p.right, p.bottom + 2}, 1, 3, true);
  ze::controls::DrawPaperSheetBitmap(d.resources, memory, pictures.edgeDown, {p.left - 1, p.top, p.left, p.bottom}, 1, 3, true);
  if (!text.empty() && d.position != 7 && d.frame >= 1 && d.frame <= 3) {
    const RECT& f = g.frameBox;
    const int mx = f.left + (f.right - f.left) / 2, my = f.top + (f.bottom - f.top) / 2;
    const LONG colour = static_cast<LONG>(d.colour & 0xFFFFFF);
    if (d.frame == 1) {
      // The frame box is a square with the text's diagonal as its side, so the inner circle goes
      // round the text at any angle and the ring grows outward from it.
      const int R = f.right - f.left;
      DrawWatermarkCircle(d.resources, memory, g.circleStrip, f.left + R / 2, f.top + R / 2, R / 2,
                          R / 2 + WatermarkRingWidth(d.size), colour, pictures);
    } else {
      // These sums repeat those in ComputeWatermarkPreview and must stay in step with them, or the
      // lines no longer match frameBox. A 100 x 20 text gives Q = 24 and a box of 112 x 28.
      const int C = g.lineThickness, Q = int(extent.cy) * 120 / 100;
      const int bw = int(extent.cx) + 2 * (Q - int(extent.cy)) + 4, bh = Q + 4;
      DrawTurnedBox(d.resources, memory, bw, bh, d.angle, mx, my, C, colour, 0, pictures);
      // Colour -1 is white, and the inset of C puts this line directly inside the coloured one.
      DrawTurnedBox(d.resources, memory, bw, bh, d.angle, mx, my, C, -1, C, pictures);
      // Frame 3 adds a larger box round the first: 112 x 28 gets one of 118 x 34, or 120 x 36
      // above size 221.
      if (d.frame == 3) {
        const bool large = d.size > 221;
        const int ow = bw + (large ? 8 : 6), oh = Q + (large ? 12 : 10);
        DrawTurnedBox(d.resources, memory, ow, oh, d.angle, mx, my, C, colour, 0, pictures);
        DrawTurnedBox(d.resources, memory, ow, oh, d.angle, mx, my, C, -1, C, pictures);
      }
    }
  }
  if (!text.empty() && d.size) {
    SetBkMode(memory, TRANSPARENT);
    // With bottom alignment the point given to ExtTextOutW is the cell's bottom-left corner, the
    // same point TurnedCell returns as `reference`.
    const UINT align = SetTextAlign(memory, TA_BOTTOM);
    HPALETTE oldPalette = nullptr;
    if (palette) {
      oldPalette = SelectPalette(memory, palette, FALSE);
      RealizePalette(memory);
    }
    // The palette holds the colour in its middle entry, so the text names that entry; without a
    // palette the RGB value is used directly.
    SetTextColor(memory, palette ? PALETTEINDEX(entries / 2) : d.colour & 0xFFFFFF);
    WCHAR glyphs[64] = {};
    GCP_RESULTSW r{};
    r.lStructSize = sizeof r;
    r.lpGlyphs = glyphs;
    r.nGlyphs = 64;
    // Needs the font already selected. The glyph indices are found once and reused for each copy,
    // and nGlyphs comes back as the number filled in.
    GetCharacterPlacementW(memory, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), 0, &r, 0);
    if (palette) RealizePalette(memory);
    POINT reference{};
    SIZE box{};
    TurnedCell(d.angle, int(extent.cx), int(extent.cy), &reference, &box);
    if (d.position == 7) {
      // Copies on the lattice of the advance and the line, wherever their
      // turned box touches the clip.
      const double t = d.angle * M_PI / 180, c = std::cos(t), s = std::sin(t);
      // (ax, ay) leads to the next copy along the line and (bx, by) to the line below: at 90
      // degrees they are (0, -cx) and (cy, 0).
      const double ax = extent.cx * c, ay = -extent.cx * s, bx = extent.cy * s, by = extent.cy * c;
      // Width plus height is at least the paper's diagonal, so this many steps cross it at any
      // angle: paper 150 x 200 with a 60 x 15 cell gives 350 / 15 + 2 = 25. The max with 1 avoids
      // dividing by a zero extent.
      const int span = int((p.right - p.left + p.bottom - p.top) / std::max<LONG>(1, std::min(extent.cx, extent.cy))) + 2;
      for (int i = -span; i <= span; ++i)
        for (int j = -span; j <= span; ++j) {
          const LONG x = g.frameBox.left + LONG(std::lround(i * ax + j * bx));
          const LONG y = g.frameBox.top + LONG(std::lround(i * ay + j * by));
          const RECT copy{x - reference.x, y - reference.y, x - reference.x + box.cx, y - reference.y + box.cy};
          if (copy.right <= g.clip.left || copy.left >= g.clip.right || copy.bottom <= g.clip.top || copy.top >= g.clip.bottom)
            continue;
          ExtTextOutW(memory, x, y, ETO_GLYPH_INDEX, nullptr, glyphs, r.nGlyphs, nullptr);
        }
    } else {
      const RECT& f = g.frameBox;
      // Going back half the turned box from the frame's centre finds the box's corner, and
      // `reference` leads from there to where the text starts.
      const LONG x = f.left + (f.right - f.left) / 2 - box.cx / 2 + reference.x;
      const LONG y = f.top + (f.bottom - f.top) / 2 - box.cy / 2 + reference.y;
      ExtTextOutW(memory, x, y, ETO_GLYPH_INDEX | ETO_CLIPPED, &g.clip, glyphs, r.nGlyphs, nullptr);
    }
    SetTextAlign(memory, align);
    // The palette belongs to the window's data and outlives this DC, so it is taken out again.
    if (palette) SelectPalette(memory, oldPalette, FALSE);
  }
  SelectObject(memory, oldFont);
  DeleteObject(Obj(font));
  // Only the paper (with its edges) reaches the screen.
  HPALETTE screenPalette = nullptr;
  if (palette) {
    // The window DC needs the same palette realized for the copied pixels to keep their colour.
    screenPalette = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  BitBlt(dc, p.left - 1, p.top - 1, p.right - p.left + 3, p.bottom - p.top + 3, memory, p.left - 1, p.top - 1, SRCCOPY);
  if (palette) SelectPalette(dc, screenPalette, FALSE);
  SelectObject(memory, oldCanvas);
  DeleteObject(Obj(canvas));
  DeleteDC(memory);
}

}  // namespace

int WatermarkPreviewScale(const WatermarkPreviewData& d, int cw, int ch) {
  // 0 means nothing can be drawn; a window side of 16 would otherwise divide by zero below.
  if (!d.paperWidth || !d.paperHeight || std::min(cw, ch) <= 16) return 0;
  // Paper units per pixel times 100, fitting the longer paper side into the shorter window side
  // less 16. Paper 2100 x 2970 in a 116 x 200 window gives 297000 / 100 = 2970, so a sheet of 70 x
  // 100 pixels.
  return std::max(1, std::max(d.paperWidth, d.paperHeight) * 100 / (std::min(cw, ch) - 16));
}

WatermarkPreviewGeometry ComputeWatermarkPreview(const WatermarkPreviewData& d, int cw, int ch, int cx, int cy,
                                                 const WatermarkPictures& pictures) {
  WatermarkPreviewGeometry g;
  const int scale = WatermarkPreviewScale(d, cw, ch);
  if (!scale) return g;
  g.drawn = true;
  const int pw = d.paperWidth * 100 / scale, ph = d.paperHeight * 100 / scale;
  const int left = (cw - pw) / 2, top = (ch - ph) / 2;
  g.paper = {left, top, left + pw, top + ph};
  g.fontHeight = std::max(1, (scale + int(d.size) * 200) / (2 * scale));
  const bool tiled = d.position == 7;
  auto px = [&](int v) { return v * 100 / scale; };
  const int mX = px(d.marginX), mY = px(d.marginY);
  // Placement keeps the larger of the two margins, while the clip uses the first alone: at scale
  // 3000, marginX 300 and secondX 600 give mX = 10 but hm = 20. Tiled text ignores the second
  // margins and the offsets.
  const int hm = std::max(mX, tiled ? 0 : px(d.secondX)), vm = std::max(mY, tiled ? 0 : px(d.secondY));
  const int x0 = left + hm + (tiled ? 0 : px(d.xOffset)), y0 = top + vm + (tiled ? 0 : px(d.yOffset));
  const int AW = pw - 2 * hm, AH = ph - 2 * vm;
  g.clip = {left + mX, top + mY, left + pw - mX, top + ph - mY};
  // The turned box has the same size in each quadrant, so the reduced angle is enough. A 100 x 20
  // text at 150 degrees uses 30: s = 5000, c = 8660, Wt = 96 and Ht = 67.
  const int a = Reduced(d.angle), s = WatermarkSine(a), c = WatermarkSine(90 - a);
  const int Wt = (s * cy + c * cx) / 10000, Ht = (s * cx + c * cy) / 10000;
  const int Q = cy * 120 / 100, bw = cx + 2 * (Q - cy) + 4, bh = Q + 4;
  const bool large = d.size > 221;
  const int ow = bw + (large ? 8 : 6), oh = Q + (large ? 12 : 10);
  int fw = Wt, fh = Ht;
  // Tiled text has an empty box, which leaves frameBox as the lattice's starting point. The other
  // cases must enclose what Paint draws for that frame.
  if (tiled) fw = fh = 0;
  else if (d.frame == 1) fw = fh = static_cast<int>(std::sqrt(double(cx) * cx + double(cy) * cy));
  else if (d.frame == 2) fw = (s * bh + c * bw) / 10000, fh = (s * bw + c * bh) / 10000;
  else if (d.frame == 3) fw = (s * oh + c * ow) / 10000, fh = (s * ow + c * oh) / 10000;
  int column = AW / 2 - fw / 2, row = AH / 2 - fh / 2;  // centre, also for codes above 7
  // Code 3 has no case and keeps the centre; 0 to 2 run along the top and 4 to 6 along the bottom,
  // left to right.
  switch (d.position) {
    case 0: case 7: column = 0, row = 0; break;
    case 1: row = 0; break;
    case 2: column = AW - fw, row = 0; break;
    case 4: column = 0, row = AH - fh; break;
    case 5: row = AH - fh; break;
    case 6: column = AW - fw, row = AH - fh; break;
  }
  g.frameBox = {x0 + column, y0 + row, x0 + column + fw, y0 + row + fh};
  // Folds larger angles into 1-90, so the diagonal test works in each quadrant: 135 and 315 both
  // give 45, and 180 gives 90.
  const int t = d.angle <= 90 ? d.angle : ((d.angle - 91) % 90) + 1;
  g.lineThickness = WatermarkFrameLineWidth(d.frame, d.size, t);
  g.circleStrip = d.paperHeight > d.paperWidth ? pictures.down : pictures.across;
  return g;
}

LRESULT WatermarkWindowProc(const WatermarkPictures& pictures, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_CREATE: {
      // GHND zeroes the block, so the paper size is 0 and painting stops at the edge until 0x1107
      // arrives. The window class must reserve extra bytes for the handle at offset 0.
      HGLOBAL block = GlobalAlloc(GHND, sizeof(WatermarkPreviewData));
      if (!block) {
        SendMessageW(w, WM_CLOSE, 0, 0);
        return 1;
      }
      SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(block));
      return 0;
    }
    case WM_DESTROY:
      if (HGLOBAL block = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0))) {
        {
          // The inner braces end `d` before GlobalFree releases the block it refers to.
          Locked d(w);
          if (d && d->palette) DeleteObject(reinterpret_cast<HGDIOBJ>(d->palette));
        }
        GlobalFree(block);
      }
      SetWindowLongPtrW(w, 0, 0);
      return 0;
    case WM_ERASEBKGND: return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(w, &ps)) {
        Locked d(w);
        if (d) Paint(w, dc, *d, pictures);
        EndPaint(w, &ps);
      }
      return 0;
    }
    default: break;
  }
  // 0x1126 is not in the list and goes to DefWindowProcW; a new message needs an entry here as
  // well as a case below.
  const bool ours = (m >= 0x1107 && m <= 0x110F) || m == 0x1123 || m == 0x1124 || m == 0x1125 || m == 0x1127 ||
                    m == pictures.moduleMessage;
  if (!ours) return DefWindowProcW(w, m, wp, lp);
  LRESULT result = 0;
  {
    Locked d(w);
    if (!d) return 0;
    const WORD lo = LOWORD(lp), hi = HIWORD(lp);
    switch (m) {
      case 0x1107: d->paperWidth = lo, d->paperHeight = hi; break;
      // The cast keeps the sign, so 0xFFFF is an offset of -1; the other words are read unsigned.
      case 0x1108: d->xOffset = SHORT(lo), d->yOffset = SHORT(hi); break;
      case 0x1109:
        // The structure is copied, so the sender's LOGFONTW need only last for the call; null
        // leaves the font as it was.
        if (lp) d->font = *reinterpret_cast<const LOGFONTW*>(lp);
        break;
      case 0x110A: d->angle = lo; break;
      case 0x110B: d->size = lo; break;
      case 0x110C: d->colour = lo == 0 ? RGB(255, 255, 255) : lo == 50 ? RGB(128, 128, 128) : RGB(0, 0, 0); break;
      case 0x110D:
        // The palette was built around the old colour, so a real change drops it and the next
        // Paint makes another.
        if (d->palette && static_cast<DWORD>(lp) != d->colour) {
          DeleteObject(reinterpret_cast<HGDIOBJ>(d->palette));
          d->palette = nullptr;
        }
        d->colour = static_cast<DWORD>(lp);
        break;
      case 0x110E:
        // Realizes the palette again and repaints if any entries were mapped anew. The colour is
        // returned with or without a palette.
        if (d->palette) {
          HDC window = GetDC(w);
          HPALETTE old = SelectPalette(window, static_cast<HPALETTE>(d->palette), FALSE);
          const UINT changed = RealizePalette(window);
          SelectPalette(window, old, FALSE);
          ReleaseDC(w, window);
          if (changed) InvalidateRect(w, nullptr, TRUE);
        }
        result = static_cast<LRESULT>(d->colour);
        break;
      case 0x110F: {
        const auto* s = reinterpret_cast<LPCWSTR>(lp);
        // Null or a lone "!" empties the text, and Paint then draws neither frame nor letters.
        const bool bang = s && s[0] == u'!' && s[1] == 0;
        const size_t n = s && !bang ? wcsnlen(s, 63) : 0;  // longer texts are cut at 63
        std::fill(std::begin(d->text), std::end(d->text), WCHAR(0));
        if (n) std::copy(s, s + n, d->text);
        break;
      }
      case 0x1123: d->position = lo; break;
      case 0x1124: d->marginX = lo, d->marginY = hi; break;
      case 0x1125: d->secondX = lo, d->secondY = hi; break;
      case 0x1127: d->frame = lo; break;
      default:
        // This number comes from `pictures` at run time, so it cannot be a case label.
        if (m == pictures.moduleMessage) d->resources = reinterpret_cast<HMODULE>(wp);
    }
  }
  // wp doubles as the redraw flag, so a sender can pass 0 for several settings and nonzero with
  // the last. For moduleMessage it is the handle itself, so a non-null module also repaints.
  if (wp) InvalidateRect(w, nullptr, TRUE);
  return result;
}
