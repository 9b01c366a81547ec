/*
 * Plans and paints a print layout preview as n-up, booklet or poster. The planning functions turn
 * the settings block and the client size into an ordered list of drawing operations and touch no
 * device context, apart from the callback that measures page numbers. Execute then replays the
 * list in order, so an operation pushed later paints over an earlier one. On a paint,
 * PaintSheetPreview locks the window's block, draws the frame and lets previewKind choose the
 * preview. The block is filled through the setter table and the menu command, both handed to the
 * shared window procedure in kSheetLayout.
 */
#include "driver/common/controls/sheet_preview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/common/controls/layout_preview.h"
#include "driver/common/controls/picture.h"
#include "driver/common/controls/preview_drawing.h"
#include "platform/memory/memory.h"
#include "platform/strings/wide.h"

namespace {

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

// The drawings' 16-bit narrowing.
int S16(long v) { return static_cast<SHORT>(v); }

// The kind, id and rectangle are set by position and the rest by name, so the first three members
// of SheetPreviewOp must keep their order. Callers pass style -1 when they want no particular
// style.
SheetPreviewOp SheetOp(int id, RECT r, int edge, int style, bool transparent) {
  SheetPreviewOp op{SheetPreviewOp::Sheet, id, r};
  op.edge = edge, op.style = style, op.transparent = transparent;
  return op;
}
SheetPreviewOp PlainOp(int id, RECT r) { return SheetOp(id, r, 0, -1, false); }
SheetPreviewOp StretchOp(int id, RECT r, DWORD rop) {
  SheetPreviewOp op{SheetPreviewOp::Stretch, id, r};
  op.rop = rop;
  return op;
}
SheetPreviewOp DiagonalOp(int id, RECT r, int direction) {
  SheetPreviewOp op{SheetPreviewOp::Diagonal, id, r};
  op.direction = direction;
  return op;
}
SheetPreviewOp SlicedOp(int id, RECT r) { return {SheetPreviewOp::Sliced, id, r}; }
SheetPreviewOp FaceOp(int id, RECT r) { return {SheetPreviewOp::ButtonFace, id, r}; }

// Straight order segments, 3 pixels thick, and the 10 x 10 markers.
SheetPreviewOp Across(int id, int x1, int x2, int y) { return PlainOp(id, {x1, y - 1, x2, y + 2}); }
// The line covers x - 1 to x + 1, as the right edge is exclusive: y 10 to 50 at x 30 gives {29,
// 10, 32, 50}.
SheetPreviewOp Down(int id, int y1, int y2, int x) { return PlainOp(id, {x - 1, y1, x + 2, y2}); }
// An even size of 10 has no middle pixel, so the square reaches one pixel further right or down
// across the line: for a horizontal path at y 50 it covers rows 46 to 55.
SheetPreviewOp Marker(int id, POINT p, bool horizontal) {
  if (horizontal) return PlainOp(id, {p.x - 5, p.y - 4, p.x + 5, p.y + 6});
  return PlainOp(id, {p.x - 4, p.y - 5, p.x + 6, p.y + 5});
}

// The sample picture for page 1; the one for the other pages is 20 ids higher in each of the four
// cases.
int FirstSample(const SheetPreviewData& d, bool landscape) {
  return d.samplePicSet ? (landscape ? 341 : 340) : (landscape ? 351 : 350);
}
int OtherSample(const SheetPreviewData& d, bool landscape) {
  return d.samplePicSet ? (landscape ? 361 : 360) : (landscape ? 371 : 370);
}

}  // namespace

// With a null extent no page numbers are planned, but the order path still is. An undrawable
// geometry gives an empty plan, and one without cells gives just the sheet and its binding strip.
SheetPreviewPlan PlanNupPreview(const SheetPreviewData& d, int cw, int ch, NumberExtent extent, void* context) {
  SheetPreviewPlan plan;
  const bool landscape = d.orientation == 2;
  // The binding edge wins over the staple edge. The result matters only for duplex, where it is
  // the sheet's style and also picks the corner patch at the end: 1 bottom left, 2 top right, 0
  // bottom right.
  const int curl = d.bindEdge == 3 ? 1 : d.bindEdge == 4 ? 2 : d.stapleEdge == 3 ? 1 : 0;
  const NupSheetInput in{landscape ? 2 : 1, d.refWidth,    d.refHeight,    d.sheetWidth, d.sheetHeight,
                         d.nupCode,         d.nupOrder,    d.bindEdge,     d.bindMargin, d.fixedScale != 0,
                         true,              false,         true,           true};
  const NupSheetGeometry g = PlanNupSheet(in, cw, ch);
  if (!g.drawn) return plan;
  const NupLayout& grid = g.layout;
  plan.push_back(SheetOp(601, g.sheet, 1, d.duplex ? curl : -1, true));
  if (g.bound) plan.push_back(SheetOp(606, g.strip, 0, -1, true));
  if (g.cells.empty()) return plan;
  // Page numbers and the order path need more than one page on the sheet and a nonzero order.
  const bool ordered = grid.pages != 1 && d.nupOrder != 0;
  const int cols = grid.columns, rows = grid.rows;
  // The order path's slots: page 1 and 2, or the corner cells by order.
  POINT slots[4]{};
  int recorded = 0;
  // The row is the order and the column the step along the path; the value is the corner visited.
  // Row 2 is {0, 2, 1, 3}: down the left side, then down the right. Row 3 starts at the top right
  // and goes left.
  static const char kCorners[5][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 2, 1, 3}, {1, 0, 3, 2}, {1, 3, 0, 2}};  // TL TR BL BR
  for (size_t c = 0; c < g.cells.size(); ++c) {
    // Cells are stored row by row, so i is the row and j the column: with 3 columns, cell 4 is row
    // 1, column 1. The page shown there comes from the geometry and need not follow that sequence.
    const int i = int(c) / cols, j = int(c) % cols;
    const RECT& cell = g.cells[c].picture;
    const int x = cell.left, y = cell.top, pw = cell.right - cell.left, ph = cell.bottom - cell.top;
    const int n = g.cells[c].page;
    // Right and bottom are exclusive, so the extra pixel puts the frame on the cell's far edges.
    // The sample that follows is inset by one pixel to leave the frame visible.
    if (grid.pages != 1) plan.push_back(SheetOp(602, {x, y, x + pw + 1, y + ph + 1}, 1, -1, true));
    plan.push_back(StretchOp(n == 1 ? FirstSample(d, landscape) : OtherSample(d, landscape),
                             {x + 1, y + 1, x + 1 + pw - 2, y + 1 + ph - 2}, SRCCOPY));
    if (!ordered) continue;
    if (extent) {
      const SIZE t = extent(context, n);
      SheetPreviewOp op{SheetPreviewOp::Number, 0, {x + 1, y + 1, x + 1 + t.cx, y + 1 + t.cy}};
      op.number = n;
      // The text keeps its full rectangle, but the clip stops at the cell's edge: in a cell 12
      // wide at x 10, a number 16 wide is cut at x 22 instead of running into the next cell.
      op.clip = {x + 1, y + 1, std::min(x + pw, x + 1 + int(t.cx)), std::min(y + ph, y + 1 + int(t.cy))};
      plan.push_back(op);
    }
    const POINT centre{x + pw / 2, y + ph / 2};
    // Two pages have no four corners, so the slot follows the page number and the corner search is
    // skipped.
    if (grid.pages == 2) {
      slots[n == 1 ? 0 : 1] = centre;
      recorded = std::max(recorded, n == 1 ? 1 : 2);
      continue;
    }
    // Only the grid's corner cells take part in the path. In a grid of 3 columns and 2 rows, cell
    // 3 is row 1, column 0, so corner 2; order 1 visits it third (slot 2) and order 2 second (slot
    // 1).
    int corner = -1;
    if (j == 0 && i == 0) corner = 0;
    else if (j == 0 && i == rows - 1) corner = 2;
    else if (i == 0 && j == cols - 1) corner = 1;
    else if (i == rows - 1 && j == cols - 1) corner = 3;
    if (corner < 0) continue;
    const int order = d.nupOrder <= 4 ? d.nupOrder : 1;
    for (int k = 0; k < 4; ++k)
      if (kCorners[order][k] == corner) slots[k] = centre, recorded = std::max(recorded, k + 1);
  }
  // recorded is the highest filled slot plus one. From 2 on there is a first leg to draw; exactly
  // 4 adds the second leg and the diagonal that joins them.
  if (recorded >= 2) {
    const int order = d.nupOrder;
    int arrow;
    if (grid.pages == 2) arrow = landscape ? ((order == 3 || order == 4) ? 610 : 611) : ((order == 3 || order == 4) ? 612 : 613);
    else arrow = (order == 2 || order == 4) ? 611 : order == 3 ? 612 : 613;
    const POINT s0 = slots[0], s1 = slots[1], s2 = slots[2], s3 = slots[3];
    // The first two stops decide the direction of both legs: different x values mean the path runs
    // along rows.
    const bool horizontal = s0.x != s1.x;
    const bool four = recorded == 4;
    // Arrow 612 goes with a path from right to left, so the ends are swapped to keep the
    // rectangle's left below its right: a.x 90 and b.x 30 become a line from 30 to 90.
    auto segment = [&](POINT a, POINT b) {
      if (horizontal) plan.push_back(arrow == 612 ? Across(607, b.x, a.x, a.y) : Across(607, a.x, b.x, a.y));
      else plan.push_back(Down(608, a.y, b.y, a.x));
    };
    segment(s0, s1);
    if (four) {
      segment(s2, s3);
      const int dx = std::abs(s2.x - s1.x), dy = std::abs(s2.y - s1.y);
      // A diagonal at least as wide as it is high uses line picture 607, a steeper one 608. The id
      // also tells DrawDiagonalPathLine which of the two it has.
      const bool flat = dx >= dy;
      RECT r{};
      // Each order finds the top left and bottom right of the same box in different slots: s0 and
      // s3 for orders 1 and 2, s1 and s2 for order 3, s2 and s1 for order 4. Direction 1 goes with
      // a link between top right and bottom left, direction 2 with the opposite one.
      switch (order) {
        case 1: r = flat ? RECT{s0.x, s0.y - 1, s3.x, s3.y + 1} : RECT{s0.x, s0.y + 1, s3.x, s3.y - 1}; break;
        case 2: r = flat ? RECT{s0.x + 1, s0.y, s3.x - 1, s3.y} : RECT{s0.x - 1, s0.y, s3.x + 1, s3.y}; break;
        case 3: r = flat ? RECT{s1.x, s1.y - 1, s2.x, s2.y + 1} : RECT{s1.x, s1.y + 1, s2.x, s2.y - 1}; break;
        default: r = flat ? RECT{s2.x + 1, s2.y, s1.x - 1, s1.y} : RECT{s2.x - 1, s2.y, s1.x + 1, s1.y};
      }
      plan.push_back(DiagonalOp(flat ? 607 : 608, r, (order == 1 || order == 2) ? 1 : 2));
    }
    const bool across = horizontal || order == 1 || order == 3;
    // The markers come after the lines so that they cover the line ends.
    plan.push_back(Marker(609, s0, across));
    plan.push_back(Marker(arrow, four ? s3 : s1, across));
  }
  // The corner patch goes in last, over whatever sample or path already reaches into that corner.
  if (d.duplex) {
    const int x0 = g.sheet.left, y0 = g.sheet.top, x1 = g.sheet.right, y1 = g.sheet.bottom;
    if (curl == 1) plan.push_back(FaceOp(604, {x0, y1 - 22, x0 + 21, y1}));
    else if (curl == 2) plan.push_back(FaceOp(605, {x1 - 22, y0, x1, y0 + 21}));
    else plan.push_back(FaceOp(603, {x1 - 22, y1 - 22, x1, y1}));
  }
  return plan;
}

// Fits a bitmap into a smaller rectangle without scaling: the ends and, for some ids, the middle
// are copied as they are, and the surplus between them is left out. A rectangle larger than the
// bitmap in either direction gives no pieces, as does an unknown id.
std::vector<SlicedPiece> SlicedPicturePieces(int id, int w, int h, int bw, int bh) {
  struct Span {
    int at, length, source;
  };
  std::vector<SlicedPiece> out;
  if (w <= 0 || h <= 0 || bw < w || bh < h) return out;
  // The 13 middle pixels stay whole and the sides share the rest. With w 113 and a bitmap 213
  // wide, the spans are 50 from source 0, 13 from source 100 and 50 from source 163.
  const int lw = (w - 13) / 2, rw = w - lw - 13, th = (h - 13) / 2, bh2 = h - th - 13;
  const int mx = (bw - 13) / 2, my = (bh - 13) / 2;
  const std::vector<Span> acrossThree{{0, lw, 0}, {lw, 13, mx}, {lw + 13, rw, bw - rw}};
  // Keeps the top 4 rows and takes all the others from the bitmap's bottom end. acrossTwo does the
  // reverse, with its last 17 columns fixed to the right end.
  const std::vector<Span> downFour{{0, 4, 0}, {4, h - 4, bh - (h - 4)}};
  const std::vector<Span> downThree{{0, th, 0}, {th, 13, my}, {th + 13, bh2, bh - bh2}};
  const std::vector<Span> acrossTwo{{0, w - 17, 0}, {w - 17, 17, bw - 17}};
  std::vector<Span> across, down;
  switch (id) {
    case 614: case 620: case 622: case 624: case 626: across = acrossThree, down = downFour; break;
    case 615: case 621: case 623: case 625: case 627: across = acrossTwo, down = downThree; break;
    case 616: across = {{0, w, 0}}, down = downThree; break;
    case 617: across = acrossThree, down = {{0, h, 0}}; break;
    // One span out of the bitmap's middle, started a pixel later for an even width: 11 out of 41
    // starts at 15, 10 out of 41 at 16. The booklet's binding strip is 2 * bm + 1 wide, so it
    // takes the odd case.
    case 618:
      if (h < 21) return out;
      across = {{0, w, (bw - w) / 2 + (w % 2 == 0 ? 1 : 0)}}, down = downFour;
      break;
    case 619:
      if (w < 21) return out;
      across = acrossTwo, down = {{0, h, (bh - h) / 2}};
      break;
    default: return out;
  }
  // Spans that are empty or would read outside the bitmap are dropped here. A width of 13, for
  // example, leaves the outer spans at length 0 and keeps just the middle one.
  for (const Span& y : down)
    for (const Span& x : across)
      if (x.length > 0 && y.length > 0 && x.source >= 0 && y.source >= 0 && x.source + x.length <= bw &&
          y.source + y.length <= bh)
        out.push_back({x.at, y.at, x.length, y.length, x.source, y.source});
  return out;
}

// Takes over the bitmap and deletes it even when there are no pieces to draw, so the caller must
// not use the handle afterwards. The rectangle's corners may come in either order.
void DrawSlicedPicture(HDC dc, int id, const RECT& rect, HBITMAP bitmap) {
  if (!bitmap) return;
  BITMAP bm{};
  GetObjectW(Obj(bitmap), sizeof bm, &bm);
  const int w = std::abs(rect.right - rect.left), h = std::abs(rect.bottom - rect.top);
  const std::vector<SlicedPiece> pieces = SlicedPicturePieces(id, w, h, bm.bmWidth, bm.bmHeight);
  if (!pieces.empty()) {
    // The mask is 1 where the picture is magenta; the copy is black there.
    HDC src = CreateCompatibleDC(dc), maskDc = CreateCompatibleDC(dc), copyDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 1, nullptr);
    HDC screen = GetDC(nullptr);
    // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
    // bitmap compatible with that would lose the colours.
    HBITMAP copy = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ o1 = SelectObject(src, Obj(bitmap)), o2 = SelectObject(maskDc, Obj(mask)), o3 = SelectObject(copyDc, Obj(copy));
    // A blit from colour to monochrome sets a pixel to 1 where the source equals the source
    // context's background colour, so magenta must be set before the mask is made.
    SetBkColor(src, RGB(255, 0, 255));
    BitBlt(maskDc, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
    BitBlt(copyDc, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
    // Going back from monochrome to colour, 0 takes the text colour and 1 the background colour.
    // Black and white must therefore be set on copyDc before the next blit, and likewise on dc
    // before the pieces are drawn.
    SetTextColor(copyDc, RGB(0, 0, 0));
    SetBkColor(copyDc, RGB(255, 255, 255));
    BitBlt(copyDc, 0, 0, bm.bmWidth, bm.bmHeight, maskDc, 0, 0, 0x220326);
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), bk = SetBkColor(dc, RGB(255, 255, 255));
    const int left = std::min(rect.left, rect.right), top = std::min(rect.top, rect.bottom);
    for (const SlicedPiece& p : pieces) {
      // The AND keeps the target where the mask is white and blackens it under the picture; the OR
      // then adds the picture, whose masked pixels are black and change nothing. The two must run
      // in this order for each piece.
      BitBlt(dc, left + p.x, top + p.y, p.w, p.h, maskDc, p.sx, p.sy, SRCAND);
      BitBlt(dc, left + p.x, top + p.y, p.w, p.h, copyDc, p.sx, p.sy, SRCPAINT);
    }
    SetTextColor(dc, text), SetBkColor(dc, bk);
    // A bitmap still selected into a context cannot be deleted, so the old objects go back in
    // first. This also frees the caller's bitmap for the delete at the end.
    SelectObject(src, o1), SelectObject(maskDc, o2), SelectObject(copyDc, o3);
    DeleteDC(src), DeleteDC(maskDc), DeleteDC(copyDc);
    DeleteObject(Obj(mask)), DeleteObject(Obj(copy));
  }
  DeleteObject(Obj(bitmap));
}

void DrawDiagonalPathLine(HDC dc, int lineBitmapId, const RECT& rect, int direction, HBITMAP bitmap) {
  if (!bitmap) return;
  ze::controls::DrawSteppedDiagonal(dc, lineBitmapId == 608, rect, direction, bitmap);
}

// Sizes the open spread for the control, then adds the page samples, the strips and the reading
// path. The plan is empty when a sheet side is 0 or no room is left inside the 24 pixel margin.
SheetPreviewPlan PlanBookletPreview(const SheetPreviewData& d, int cw, int ch, bool sheetsUpToA3) {
  SheetPreviewPlan plan;
  const bool landscape = d.orientation == 2;
  const int two = d.bookletTwoUp ? 1 : 0;
  // 1 is portrait, 2 portrait two-up, 3 landscape and 4 landscape two-up. The two-up cases swap
  // the sheet's sides below.
  const int Y = (landscape ? 3 : 1) + two;
  const bool stacked = Y == 2 || Y == 3;  // pages above each other
  long a = d.sheetWidth, z = d.sheetHeight;
  if (sheetsUpToA3) a = std::min<long>(a, 2970), z = std::min<long>(z, 4200);
  if (Y == 2 || Y == 4) std::swap(a, z);
  const long X = d.bindMargin;
  long v, hz, mp, g, s;
  // Both branches cap the spread's one side at 1.8 times the other, then fit by height or by
  // width. An A4 sheet of 2100 x 2970 in case 1, in a 200 x 200 control, is fitted by width: hz =
  // 176, v = 176 * 2100 / 2970 = 124, g = 2. The zero tests must stay ahead of the divisions.
  if (stacked) {
    const long zc = std::min<long>(z, S16(a * 18 / 10));
    if (a == 0 || zc == 0) return plan;
    if (long(S16(zc * 171 / 141)) * ch < long(cw) * a) {
      v = ch - 24, hz = S16(v * zc / a), mp = S16(v * X / a), g = S16(v * 50 / a);
    } else {
      hz = S16(long(cw - 24) * 141 / 171), v = S16(hz * a / zc), mp = S16(hz * X / zc), g = S16(hz * 50 / zc);
    }
    s = a;
  } else {
    const long ac = std::min<long>(a, S16(z * 18 / 10));
    if (z == 0 || ac == 0) return plan;
    if (long(ch) * z < long(S16(ac * 171 / 141)) * cw) {
      v = S16(long(ch - 24) * 141 / 171), hz = S16(v * z / ac), mp = S16(v * X / ac), g = S16(v * 50 / ac);
    } else {
      hz = S16(cw - 24), v = S16(hz * ac / z), mp = S16(hz * X / z), g = S16(hz * 50 / z);
    }
    s = z;
  }
  if (v <= 0 || hz <= 0) return plan;
  // Sheets up to A3 in proportion to A3; longer ones fill the control.
  const long scale = s <= 4200 ? s : 4200;
  // Continuing the A4 example, scale is 2970, so SW = 176 * 2970 / 4200 = 124, SH = 87 and G5 = 1.
  long SW = hz * scale / 4200, SH = v * scale / 4200;
  const int M = S16(mp * scale / 4200), G5 = S16(g * scale / 4200);
  const int bm = d.bindEdge ? M : 0;
  if (Y == 1 && SW == 110 && SH == 78) SW = 119, SH = 81;
  // k shifts the centring and nothing else; the spread is 21 pixels larger than the sheet in that
  // direction whatever its value. With SH 87 and k 15 in a height of 200, y0 is 49 and the bottom
  // 157.
  int k;
  switch (d.bookletSignature) {
    case 1: k = 9; break;
    case 2: k = 13; break;
    case 3: k = 17; break;
    case 4: k = 21; break;
    default: k = 15;
  }
  int x0, y0;
  RECT spread;
  if (!stacked) {
    x0 = S16((cw - SW - 13) / 2), y0 = S16((ch - SH - k) / 2);
    spread = {x0, y0, int(x0 + SW + 13), int(y0 + SH + 21)};
  } else {
    x0 = S16((cw - SW - k) / 2), y0 = S16((ch - SH - 13) / 2);
    spread = {x0, y0, int(x0 + SW + 21), int(y0 + SH + 13)};
  }
  const int R = spread.right, B = spread.bottom;
  int picture;
  switch (d.bookletSignature) {
    case 1: picture = 620; break;
    case 2: picture = 622; break;
    case 3: picture = 624; break;
    case 4: picture = 626; break;
    default: picture = 614;
  }
  // Each picture for side-by-side pages has its stacked partner at the next id.
  // SlicedPicturePieces relies on the same pairing to choose the cuts.
  plan.push_back(SlicedOp(stacked ? picture + 1 : picture, spread));
  const bool turned = Y == 3 || Y == 4;
  const int first = FirstSample(d, turned), other = OtherSample(d, turned);
  // SRCAND leaves the spread's picture visible wherever the sample is white.
  auto sample = [&](int id, long x, long y, long pw, long ph) {
    plan.push_back(StretchOp(id, {int(x), int(y), int(x + pw), int(y + ph)}, SRCAND));
  };
  const int sw = int(SW), sh = int(SH);
  if (Y == 1) {
    // In the A4 example without binding, pw is 57 and ph 77; the pages cover x 36 to 93 and 106 to
    // 163 in a spread from 31 to 168, so the outer margins are equal.
    const int pw = (sw - 2 * (G5 + 4 + bm)) / 2, ph = sh - 2 * (G5 + 4) - bm, y = y0 + G5 + 4 + bm / 2;
    const int left = x0 + G5 + 4, right = R - pw - G5 - 4;
    sample(d.bookletReverse ? other : first, left, y, pw, ph);
    sample(d.bookletReverse ? first : other, right, y, pw, ph);
  } else if (Y == 3) {
    // The reversed setting has no effect for a landscape booklet that is not two-up, neither here
    // nor in its reading path.
    const int pw = sw - 2 * (G5 + 4) - bm, ph = (sh - 2 * (G5 + 4 + bm)) / 2, x = x0 + G5 + bm / 2 + 4;
    sample(first, x, y0 + G5 + 4, pw, ph);
    sample(other, x, B - ph - G5 - 4, pw, ph);
  } else {
    int pw, ph, x1, x2, y1, y2;
    if (Y == 4) {
      pw = (sw - 2 * (bm + 4 + G5)) / 2, ph = (sh - 4 * G5 - 8 - bm) / 2;
      x1 = x0 + G5 + 4, x2 = R - pw - G5 - 4, y1 = y0 + (bm + 4 + G5) / 2, y2 = B - ph - G5 - 21;
    } else {
      pw = (sw - 4 * G5 - 8 - bm) / 2, ph = (sh - 2 * (bm + 4 + G5)) / 2;
      x1 = x0 + (bm + 4 + G5) / 2, x2 = R - pw - G5 - 21, y1 = y0 + G5 + 4, y2 = B - ph - G5 - 4;
    }
    // Top left, top right, bottom left, bottom right. Page 1 is in the top row, on the right when
    // reversed.
    const POINT places[4] = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}};
    const int firstAt = d.bookletReverse ? 1 : 0;
    for (int i = 0; i < 4; ++i) sample(i == firstAt ? first : other, places[i].x, places[i].y, pw, ph);
  }
  if (two) {
    if (Y == 4) plan.push_back(SlicedOp(617, {x0 + 1, y0 + (sh - 4) / 2 + 4, x0 + sw + 12, y0 + (sh - 4) / 2 + 8}));
    else plan.push_back(SlicedOp(616, {x0 + (sw - 4) / 2 + 4, y0 + 1, x0 + (sw - 4) / 2 + 8, y0 + sh + 12}));
  }
  // The binding strip is 2 * bm + 1 pixels thick, around the middle where the pages meet, and runs
  // the spread's full length.
  if (d.bindEdge) {
    if (stacked) plan.push_back(SlicedOp(619, {x0, y0 + sh / 2 - bm + 6, x0 + sw + 21, y0 + sh / 2 + bm + 7}));
    else plan.push_back(SlicedOp(618, {x0 + sw / 2 - bm + 6, y0, x0 + sw / 2 + bm + 7, y0 + sh + 21}));
  }
  // The reading order; here only the exact value 1 counts as set.
  const bool twoUp = d.bookletTwoUp == 1, reverse = d.bookletReverse == 1;
  const bool vertical = landscape;
  // The path's ends lie a quarter of the sheet in from each side. The spread is 13 pixels longer
  // than the sheet in this direction, hence the 13 added to the far end.
  if (landscape && !twoUp) {
    const int x = x0 + sw / 2 + 4, ya = y0 + sh / 4, yb = y0 + sh - sh / 4 + 13;
    plan.push_back(Down(608, ya, yb, x));
    plan.push_back(Marker(609, {x, ya}, !vertical));
    plan.push_back(Marker(611, {x, yb}, !vertical));
  } else if (landscape) {
    const int xl = x0 + sw / 4, xr = x0 + sw - sw / 4 + 13, ya = y0 + sh / 4 + 4, yb = y0 + sh - sh / 4 + 4;
    plan.push_back(Down(608, ya, yb, xl));
    plan.push_back(Down(608, ya, yb, xr));
    // The box grows by a pixel on the two sides along the line's thickness and shrinks or stays
    // put on the others; the picture id follows the same test.
    const bool steep = xr - xl < yb - ya;
    plan.push_back(DiagonalOp(steep ? 608 : 607, steep ? RECT{xl - 1, ya, xr + 1, yb} : RECT{xl + 1, ya, xr - 1, yb},
                              reverse ? 2 : 1));
    plan.push_back(Marker(609, reverse ? POINT{xr, ya} : POINT{xl, ya}, !vertical));
    plan.push_back(Marker(611, reverse ? POINT{xl, yb} : POINT{xr, yb}, !vertical));
  } else if (!twoUp) {
    const int y = y0 + sh / 2 + 4, xa = x0 + sw / 4, xb = x0 + 3 * sw / 4 + 13;
    plan.push_back(Across(607, xa, xb, y));
    // Reversing leaves the line as it is, swaps the start and arrow markers and changes the arrow
    // from 613 to 612.
    plan.push_back(Marker(609, reverse ? POINT{xb, y} : POINT{xa, y}, true));
    plan.push_back(Marker(reverse ? 612 : 613, reverse ? POINT{xa, y} : POINT{xb, y}, true));
  } else {
    const int xl = x0 + sw / 4 + 4, xr = x0 + 3 * sw / 4 + 4, ya = y0 + sh / 4, yb = y0 + 3 * sh / 4 + 13;
    plan.push_back(Across(607, xl, xr, ya));
    plan.push_back(Across(607, xl, xr, yb));
    const bool steep = xr - xl < yb - ya;
    plan.push_back(DiagonalOp(steep ? 608 : 607, steep ? RECT{xl, ya + 1, xr, yb - 1} : RECT{xl, ya - 1, xr, yb + 1},
                              reverse ? 2 : 1));
    plan.push_back(Marker(609, reverse ? POINT{xr, ya} : POINT{xl, ya}, true));
    plan.push_back(Marker(reverse ? 612 : 613, reverse ? POINT{xl, yb} : POINT{xr, yb}, true));
  }
  return plan;
}

// Scales the assembled poster into the control, lays the page sample over it, then marks the sheet
// joints and the path through the sheets. The size comes from posterCode, but the joints and path
// come from posterCols and posterRows, so a caller must keep them consistent.
SheetPreviewPlan PlanPosterPreview(const SheetPreviewData& d, int cw, int ch) {
  SheetPreviewPlan plan;
  const bool landscape = d.orientation == 2;
  const long K = d.sheetWidth, L = d.sheetHeight;
  unsigned long PWmm, PHmm;
  int c1, r1;
  if (d.posterCode == 0xFFFF) {
    // A sheet orientation different from the document's swaps the sides of each sheet before they
    // are multiplied by the grid.
    const bool same = d.posterSheetOrient == d.orientation;
    const long A = same ? K : L, B = same ? L : K;
    PWmm = d.posterCols * A, PHmm = d.posterRows * B;
    // c1 and r1 count the joints between columns and between rows, one fewer than the sheets.
    c1 = d.posterCols - 1, r1 = d.posterRows - 1;
  } else if (d.posterCode == 4) {
    PWmm = 2 * K, PHmm = 2 * L, c1 = r1 = 1;
  } else if (d.posterCode == 9) {
    PWmm = 3 * K, PHmm = 3 * L, c1 = r1 = 2;
  } else if (landscape) {
    PWmm = 2 * L, PHmm = K, c1 = 1, r1 = 0;
  } else {
    PWmm = L, PHmm = 2 * K, c1 = 0, r1 = 1;
  }
  const long P = landscape ? d.refWidth : d.refHeight;
  if (P == 0) return plan;
  long q, width, height;
  // q is the poster's longer side as a percentage of P. Four A4 sheets in portrait measure 4200 x
  // 5940; with P 2970, q is 200 and the poster shrinks to 2100 x 2970.
  if (PHmm < PWmm) {
    q = long(PWmm) * 100 / P;
    if (q == 0) return plan;
    width = P, height = S16(long(PHmm) * 100 / q);
  } else {
    q = long(PHmm) * 100 / P;
    if (q == 0) return plan;
    width = S16(long(PWmm) * 100 / q), height = P;
  }
  const long dW = S16(long(d.docWidth) * 100 / q), dH = S16(long(d.docHeight) * 100 / q);
  const int span = S16(std::min(cw, ch)) - 24;
  if (span <= 0) return plan;
  // S is the number of units per 100 pixels. For a reference of 2970 and a 200 x 200 control, span
  // is 176 and S 1687, which makes the poster 124 x 176 pixels.
  const int S = S16(long(std::max(d.refWidth, d.refHeight)) * 100 / span);
  if (S <= 0) return plan;
  int PW = S16(width * 100 / S), PH = S16(height * 100 / S);
  const bool beyondA3 = (!landscape && L > 4200) || (landscape && K > 4200);
  long f = q;
  // With a fixed scale the drawing also shrinks with the sheet, relative to a longest side of
  // 4200: A4 gives f = 70 and turns 124 x 176 into 86 x 123. Sheets beyond that length keep the
  // full size.
  if (d.fixedScale && !beyondA3) {
    f = std::max(K, L) * 100 / 4200;
    PW = S16(long(PW) * f / 100), PH = S16(long(PH) * f / 100);
  }
  // Overlaps are turned into pixels as width * 10000 / Q, so Q must not be 0. With S 1687 and q
  // 200, an overlap of 200 becomes 5 pixels.
  const long Q = long(S) * f;
  if (PW <= 0 || PH <= 0 || Q == 0) return plan;
  const int x0 = S16((cw - PW) / 2), y0 = S16((ch - PH) / 2);
  plan.push_back(SheetOp(601, {x0, y0, x0 + PW + 1, y0 + PH + 1}, 1, -1, true));
  const int dWp = S16(dW * 100 / S), dHp = S16(dH * 100 / S);
  if (dWp <= 0 || dHp <= 0) return plan;
  // The largest percentage at which the page fits both ways. A page of 62 x 88 on a poster of 124
  // x 176 gets 200 and fills it.
  const int p = std::min(S16(long(PW) * 100 / dWp), S16(long(PH) * 100 / dHp));
  int pw = S16(long(p) * dWp / 100), ph = S16(long(p) * dHp / 100);
  if (d.posterOverlap && pw > 0 && ph > 0) {
    const int ov = S16(long(d.posterOverlapWidth) * 10000 / Q);
    // Half an overlap is taken off for each joint. Only the direction with more joints is
    // corrected: when the page already fills it, the other side shrinks in proportion, otherwise
    // the page grows by one overlap. Equal joint counts leave the page as it is.
    const int A2 = pw - S16(long(c1) * ov / 2), B2 = ph - S16(long(r1) * ov / 2);
    if (r1 < c1) {
      if (PW - pw < 2) ph = S16(long(B2) * A2 / pw);
      else pw += ov;
    } else if (c1 < r1) {
      if (PH - ph < 2) pw = S16(long(B2) * A2 / ph);
      else ph += ov;
    }
  }
  const int px = (cw - pw) / 2, py = S16((ch - ph) / 2);
  plan.push_back(StretchOp(FirstSample(d, landscape), {px + 2, py + 2, px + 2 + pw - 4, py + 2 + ph - 4}, SRCCOPY));
  // Inner sheet boundaries of the grid's columns and rows (2 to 4 each).
  auto boundaries = [](int count, int origin, int length) {
    // Multiplying before dividing keeps rounding errors from adding up: 3 columns over 124 pixels
    // from x 38 have their joints at 79 and 120. Other counts give no joints.
    std::vector<int> at;
    if (count >= 2 && count <= 4)
      for (int i = 1; i < count; ++i) at.push_back(origin + i * length / count);
    return at;
  };
  const std::vector<int> bx = boundaries(d.posterCols, x0, PW), by = boundaries(d.posterRows, y0, PH);
  if (d.posterOverlap) {
    const int o2 = (!d.fixedScale || beyondA3) ? S16(long(d.posterOverlapWidth) * 10000 / Q)
                                                : S16(long(d.posterOverlapWidth) * 100 / S);
    const int g5 = S16(500000 / Q);
    int lo = 0, hi = 0;
    // The overlap band reaches equally far to both sides of the joint. With o2 5 and g5 1 it runs
    // from -8 to 8; a fixed scale whose overlap rounds to 0 leaves it without width.
    if (!d.fixedScale || o2) lo = -2 - g5 - o2, hi = g5 + o2 + 2;
    for (int x : bx) plan.push_back(PlainOp(606, {x + lo, y0 + 1, x + hi, y0 + PH - 1}));
    for (int y : by) plan.push_back(PlainOp(606, {x0 + 1, y + lo, x0 + PW - 1, y + hi}));
  }
  for (int x : bx) plan.push_back(SheetOp(631, {x - 5, y0, x + 5, y0 + PH + 1}, 0, d.posterCropMarks ? 5 : 7, true));
  for (int y : by) plan.push_back(SheetOp(630, {x0, y - 5, x0 + PW + 1, y + 5}, 0, d.posterCropMarks ? 4 : 6, true));
  // The one-pixel joint lines follow the bands so that they stay visible on top of them.
  for (int x : bx) plan.push_back(FaceOp(633, {x, y0, x + 1, y0 + PH + 1}));
  for (int y : by) plan.push_back(FaceOp(632, {x0, y, x0 + PW + 1, y + 1}));
  plan.push_back(SheetOp(628, {px + 1, py + 1, px + pw - 2, py + ph - 2}, 0, -1, true));
  // Gives the middle of the first and last cell, where the path starts and ends. For 3 cells over
  // 124 pixels from 38 these are 58 and 142; a count outside 2 to 4 puts both in the middle of the
  // whole length.
  auto centres = [](int count, int origin, int length, int* first, int* last) {
    if (count >= 2 && count <= 4) {
      const int cell = length / count;
      *first = origin + cell / 2, *last = origin + length - cell / 2;
    } else {
      *first = *last = origin + length / 2;
    }
  };
  int xl, xr, yt, yb;
  centres(d.posterCols, x0, PW, &xl, &xr);
  centres(d.posterRows, y0, PH, &yt, &yb);
  // A single sheet has no order to show, so the path is left out.
  if (d.posterCols == 1 && d.posterRows == 1) return plan;
  if (d.posterCols == 1) {
    plan.push_back(Down(608, yt, yb, xl));
    plan.push_back(Marker(609, {xl, yt}, false));
    plan.push_back(Marker(611, {xr, yb}, false));
    return plan;
  }
  plan.push_back(Across(607, xl, xr, yt));
  if (d.posterRows != 1) {
    plan.push_back(Across(607, xl, xr, yb));
    const bool flat = std::abs(yb - yt) < std::abs(xr - xl);
    plan.push_back(DiagonalOp(flat ? 607 : 608, flat ? RECT{xl, yt - 1, xr, yb + 1} : RECT{xl, yt + 1, xr, yb - 1}, 1));
  }
  plan.push_back(Marker(609, {xl, yt}, true));
  plan.push_back(Marker(613, {xr, yb}, true));
  return plan;
}

namespace {

// Carries the device context through the untyped context pointer of the extent callback.
struct NumberFont {
  HDC dc;
};

// Measures with whatever font is selected in the context, so the font must be selected before the
// plan is made.
SIZE MeasureNumber(void* context, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  const std::u16string t(text, text + std::char_traits<char>::length(text));
  SIZE size{};
  GetTextExtentPoint32W(static_cast<NumberFont*>(context)->dc, reinterpret_cast<LPCWSTR>(t.data()), int(t.size()), &size);
  return size;
}

// picture, when given, maps a plan's id to the resource id to load. A picture that fails to load
// skips its own operation and the rest of the plan goes on.
void Execute(HDC dc, HMODULE module, const SheetPreviewPlan& plan, int (*picture)(int id) = nullptr) {
  for (const SheetPreviewOp& op : plan) {
    const RECT& r = op.rect;
    const int id = picture ? picture(op.id) : op.id;
    switch (op.kind) {
      case SheetPreviewOp::Sheet:
        ze::controls::DrawPaperSheetBitmap(module, dc, id, r, op.edge, op.style, op.transparent);
        break;
      case SheetPreviewOp::Stretch:
        ze::controls::StretchPicture(module, dc, id, r.left, r.top, r.right - r.left, r.bottom - r.top, op.rop);
        break;
      case SheetPreviewOp::ButtonFace:
        ze::controls::DrawBitmapOnButtonFace(module, dc, id, r.left, r.top, r.right - r.left, r.bottom - r.top);
        break;
      case SheetPreviewOp::Diagonal:
      case SheetPreviewOp::Sliced: {
        int bw = 0, bh = 0;
        HBITMAP b = ze::controls::LoadResourcePicture(module, id, &bw, &bh);
        if (!b) break;
        // The drawing functions get the plan's id and not the mapped one, because they choose
        // their cuts and line type by it.
        if (op.kind == SheetPreviewOp::Diagonal) DrawDiagonalPathLine(dc, op.id, r, op.direction, b);
        else DrawSlicedPicture(dc, op.id, r, b);
        break;
      }
      case SheetPreviewOp::Number: {
        // At most 8 wide characters: a page number is short.
        WCHAR text[8] = {};
        char narrow[8];
        // snprintf returns the full length even when it cuts the text, so both the copy and the
        // count passed on are limited to 7 characters.
        const int n = std::snprintf(narrow, sizeof narrow, "%d", op.number);
        for (int i = 0; i < n && i < 7; ++i) text[i] = static_cast<WCHAR>(narrow[i]);
        ExtTextOutW(dc, r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &op.clip, text, UINT(std::min(n, 7)), nullptr);
        break;
      }
    }
  }
}

}  // namespace

void ExecuteSheetPreviewPlan(HDC dc, HMODULE module, const SheetPreviewPlan& plan, int (*picture)(int id)) {
  Execute(dc, module, plan, picture);
}

// The client rectangle is filled in even when there is no data.
void DrawNupPreview(HWND window, HDC dc, const SheetPreviewData* d, RECT* client) {
  GetClientRect(window, client);
  if (!d) return;
  // Numbers in the parent's font, left-top, on white.
  const bool numbered = d->nupCode != 1 && d->nupOrder != 0;
  // WM_GETFONT returns null when the parent uses the system font; the preview then has no page
  // numbers. The font is selected here because planning already measures with it.
  HGDIOBJ font = numbered ? reinterpret_cast<HGDIOBJ>(SendMessageW(GetParent(window), WM_GETFONT, 0, 0)) : nullptr;
  if (font) {
    SelectObject(dc, font);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBkColor(dc, RGB(255, 255, 255));
  }
  NumberFont measure{dc};
  Execute(dc, d->resModule, PlanNupPreview(*d, client->right, client->bottom, font ? MeasureNumber : nullptr, &measure));
}

void DrawBookletPreview(HWND window, HDC dc, const SheetPreviewData* d, RECT* client) {
  GetClientRect(window, client);
  if (d) Execute(dc, d->resModule, PlanBookletPreview(*d, client->right, client->bottom));
}

void DrawPosterPreview(HWND window, HDC dc, const SheetPreviewData* d, RECT* client) {
  GetClientRect(window, client);
  if (d) Execute(dc, d->resModule, PlanPosterPreview(*d, client->right, client->bottom));
}

// Returns 0 with nothing drawn when the window has no block, otherwise 1. The block stays locked
// until the preview is finished.
int PaintSheetPreview(HWND w, HDC dc) {
  ze::controls::LockedBlock<SheetPreviewData> d(w);
  if (!d) return 0;
  RECT client{};
  GetClientRect(w, &client);
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)), light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  // The whole client area first, erased or not.
  HGDIOBJ oldPen = SelectObject(dc, Obj(shadow)), oldBrush = SelectObject(dc, Obj(face));
  Rectangle(dc, 0, 0, client.right, client.bottom);
  SelectObject(dc, oldBrush);
  const int r = client.right - 1, b = client.bottom - 1;
  // LineTo leaves out its end pixel and moves the current position there, so the light pen carries
  // on from the top right corner. Left and top end up in the shadow colour, right and bottom in
  // the highlight.
  MoveToEx(dc, 0, b, nullptr);
  LineTo(dc, 0, 0);
  LineTo(dc, r, 0);
  SelectObject(dc, Obj(light));
  LineTo(dc, r, b);
  LineTo(dc, 0, b);
  // The pen must be out of the context before it is deleted below. A preview kind other than 0 to
  // 2 leaves the empty frame.
  SelectObject(dc, oldPen);
  RECT rect{};
  switch (d->previewKind) {
    case 0: DrawNupPreview(w, dc, &*d, &rect); break;
    case 1: DrawBookletPreview(w, dc, &*d, &rect); break;
    case 2: DrawPosterPreview(w, dc, &*d, &rect); break;
    default: break;
  }
  DeleteObject(Obj(shadow)), DeleteObject(Obj(light)), DeleteObject(Obj(face));
  return 1;
}

namespace {

// 0x1121's lParam carries nothing here.
#define SET(message, part, field) ZE_PREVIEW_SETTER(message, part, SheetPreviewData, field)
// Each row ties one part of a message's parameters to a field of the block. A message that carries
// two values has two rows, as 0x111F has for bindEdge and bindMargin.
const ze::controls::PreviewSetter kSheetSetters[] = {
    SET(0x1117, kLow, docWidth),           SET(0x1117, kHigh, docHeight),      SET(0x1118, kLow, orientation),
    SET(0x1119, kLow, borderFlag),         SET(0x111A, kLow, refWidth),        SET(0x111A, kHigh, refHeight),
    SET(0x111B, kLow, nupCode),            SET(0x111B, kHigh, nupOrder),       SET(0x111D, kWLow, paperKind),
    SET(0x111E, kWLow, duplex),            SET(0x111F, kWLow, bindEdge),       SET(0x111F, kLow, bindMargin),
    SET(0x1120, kLow, sheetWidth),         SET(0x1120, kHigh, sheetHeight),    SET(0x1121, kWLow, previewKind),
    SET(0x1122, kWLow, finishingCode),     SET(0x1122, kLow, stapleEdge),      SET(0x1126, kWLow, posterCode),
    SET(0x1126, kLow, posterCols),         SET(0x1126, kHigh, posterRows),     SET(0x1128, kWParam, posterCropMarks),
    SET(0x1129, kWParam, posterOverlap),   SET(0x112A, kWLow, posterOverlapWidth),
    SET(0x112B, kWLow, posterSheetOrient), SET(0x112C, kWLow, bookletReverse), SET(0x112D, kWLow, bookletTwoUp),
    SET(0x112E, kWParam, resModule),       SET(0x112F, kWLow, samplePicSet),   SET(0x1130, kLParam, bookletSignature),
    SET(0x1131, kWLow, fixedScale),
};
#undef SET

}  // namespace

namespace {

void SheetMenuCommand(HWND w, UINT id) {
  ze::controls::LockedBlock<SheetPreviewData> d(w);
  if (d) ze::controls::ApplyLayoutMenuCommand(id, d->nupCode, d->nupOrder, d->borderFlag, d->duplex, d->bindEdge);
}
// GHND memory is movable and zeroed, so it has to be locked for use, and a new block starts as an
// n-up preview with all sizes 0.
HGLOBAL SheetBlock() { return GlobalAlloc(GHND, sizeof(SheetPreviewData)); }
void PaintSheet(HWND w, HDC dc) { PaintSheetPreview(w, dc); }

// What sets this preview apart for the shared window procedure: how to create its block, paint it,
// store settings and apply menu commands. The final value equals the highest message number in the
// setter table.
const ze::controls::LayoutPreviewFlavour kSheetLayout{SheetBlock, PaintSheet, kSheetSetters,
                                                     sizeof kSheetSetters / sizeof kSheetSetters[0], SheetMenuCommand,
                                                     0x1131};

}  // namespace

LRESULT CALLBACK StrataLayoutPreviewProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return ze::controls::LayoutPreviewWindowProc(kSheetLayout, w, m, wp, lp);
}
