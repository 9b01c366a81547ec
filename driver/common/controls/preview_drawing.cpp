// The pieces every layout preview draws with, whichever module's block it
// shows: the fitted sheet pictures, stretched samples, button-face
// pictures, the N-up grid and its page numbers, the stepped diagonal and
// the developer menu.
#include "driver/common/controls/layout_preview.h"

#include <algorithm>
#include <cstdlib>

#include "driver/common/controls/picture.h"
#include "driver/common/controls/preview_drawing.h"
#include "platform/memory/memory.h"
#include "platform/module/resource.h"
#include "platform/ui/window.h"

namespace {

// For 2 and 6 pages the sheet is turned: 2 pages on a portrait sheet stand side by side in 2
// columns and 1 row. A count without a row, such as 8, is not found.
const struct {
  int pages, orientation;
  bool rotated;
  int columns, rows;
} kNupTable[] = {{1, 1, false, 1, 1}, {1, 2, false, 1, 1}, {2, 1, true, 2, 1},  {2, 2, true, 1, 2},
                 {4, 1, false, 2, 2}, {4, 2, false, 2, 2}, {6, 1, true, 3, 2},  {6, 2, true, 2, 3},
                 {9, 1, false, 3, 3}, {9, 2, false, 3, 3}, {16, 1, false, 4, 4}, {16, 2, false, 4, 4}};

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

HBITMAP LoadPicture(HMODULE module, int id, int* width, int* height) {
  return ze::controls::LoadResourcePicture(module, id, width, height);
}

// Pieces of a picture: (dest x, dest y, width, height, source x, source y).
struct Piece {
  int x, y, w, h, sx, sy;
};

// Cuts the picture so that its far edges keep their own size, whatever the rectangle. With edge 4,
// W 100, H 140 and a picture 200 wide, the default style takes a 95 x 135 body from the top left
// and a 5 pixel strip for x 95 from source x 195.
std::vector<Piece> SheetPieces(int W, int H, int bw, int bh, int edge, int style) {
  const int e = edge + 1, k = edge + 21;
  std::vector<Piece> p;
  switch (style) {
    case 3: p = {{0, 0, W, H, 0, 0}}; break;
    case 4: p = {{0, 0, W - 6, H, 0, 0}, {W - 6, 0, 6, H, bw - 6, 0}}; break;
    case 5: p = {{0, 0, W, H - 6, 0, 0}, {0, H - 6, W, 6, 0, bh - 6}}; break;
    case 6: p = {{0, 0, W, H, 5, 0}}; break;
    case 7: p = {{0, 0, W, H, 0, 5}}; break;
    // Styles 0, 1 and 2 leave the bottom right, bottom left and top right corner undrawn. When one
    // side is shorter than k, a whole band is left out instead; when both are, the list is empty
    // and nothing is drawn.
    case 0:
      if (W >= k && H >= k) p = {{0, 0, W - k, H - k, 0, 0}, {W - k, 0, k, H - k, bw - k, 0}, {0, H - k, W - k, k, 0, bh - k}};
      else if (W >= k) p = {{0, 0, W - k, H - e, 0, 0}, {0, H - e, W - k, e, 0, bh - e}};
      else if (H >= k) p = {{0, 0, W - e, H - k, 0, 0}, {W - e, 0, e, H - k, bw - e, 0}};
      break;
    case 1:
      if (W < k && H < k) break;
      if (H < k) p = {{21, 0, W - 21, H - e, 21, 0}, {21, H - e, W - 21, e, 21, bh - e}};
      else p = {{0, 0, W - e, H - k, 0, 0}, {W - e, 0, e, H, bw - e, 0}, {21, H - k, W - e - 21, k, 21, bh - k}};
      break;
    case 2:
      if (W >= k) p = {{0, 0, W - k, H - e, 0, 0}, {W - k, 21, k, H - 21, bw - k, 21}, {0, H - e, W - 1, e, 0, bh - e}};
      else if (H >= k) p = {{0, 21, W - e, H - e - 21, 0, 21}, {W - e, 21, e, H - 21, bw - e, 21}, {0, H - e, W - 1, e, 0, bh - e}};
      break;
    default: p = {{0, 0, W - e, H - e, 0, 0}, {W - e, 0, e, H, bw - e, 0}, {0, H - e, W - 1, e, 0, bh - e}};
  }
  return p;
}

}  // namespace

void ze::controls::DrawPaperSheetBitmap(HMODULE module, HDC dc, int id, const RECT& r, int edge, int style, bool transparent) {
  int bw = 0, bh = 0;
  HBITMAP b = LoadPicture(module, id, &bw, &bh);
  if (!b) return;
  const int W = r.right - r.left, H = r.bottom - r.top;
  HDC src = CreateCompatibleDC(dc);
  HGDIOBJ o1 = SelectObject(src, Obj(b));
  if (!transparent) {
    BitBlt(dc, r.left, r.top, W, H, src, 0, 0, SRCAND);
  } else {
    HDC maskDc = CreateCompatibleDC(dc), copyDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(bw, bh, 1, 1, nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP copy = CreateCompatibleBitmap(screen, bw, bh);
    ReleaseDC(nullptr, screen);
    HGDIOBJ o2 = SelectObject(maskDc, Obj(mask)), o3 = SelectObject(copyDc, Obj(copy));
    // Magenta becomes 1 in the mask and other colours 0, as the blit compares with the source DC's
    // background colour.
    SetBkColor(src, RGB(255, 0, 255));
    BitBlt(maskDc, 0, 0, bw, bh, src, 0, 0, SRCCOPY);
    BitBlt(copyDc, 0, 0, bw, bh, src, 0, 0, SRCCOPY);
    // The copy black where the picture is magenta: D & ~S with the mask.
    SetTextColor(copyDc, RGB(0, 0, 0));
    SetBkColor(copyDc, RGB(255, 255, 255));
    BitBlt(copyDc, 0, 0, bw, bh, maskDc, 0, 0, 0x220326);
    // The monochrome mask takes its black and white from these colours of the target DC, which
    // keeps them after the call.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    for (const Piece& p : SheetPieces(W, H, bw, bh, edge, style)) {
      // A small rectangle makes body sizes negative: W 3 with edge 4 gives 3 - 5 = -2.
      if (p.w <= 0 || p.h <= 0) continue;
      // The mask first blackens the screen under opaque pixels and keeps it under magenta; the
      // copy, black where magenta was, is then ORed in. In the other order the AND would wipe out
      // the picture.
      BitBlt(dc, r.left + p.x, r.top + p.y, p.w, p.h, maskDc, p.sx, p.sy, SRCAND);
      BitBlt(dc, r.left + p.x, r.top + p.y, p.w, p.h, copyDc, p.sx, p.sy, SRCPAINT);
    }
    SelectObject(maskDc, o2), SelectObject(copyDc, o3);
    DeleteDC(maskDc), DeleteDC(copyDc);
    DeleteObject(Obj(mask)), DeleteObject(Obj(copy));
  }
  SelectObject(src, o1);
  DeleteDC(src);
  DeleteObject(Obj(b));
}

// A picture stretched colour-on-colour into a rectangle by `rop`.
void ze::controls::StretchPicture(HMODULE module, HDC dc, int id, int x, int y, int w, int h, DWORD rop) {
  int bw = 0, bh = 0;
  HBITMAP b = LoadPicture(module, id, &bw, &bh);
  if (!b) return;
  HDC src = CreateCompatibleDC(dc);
  HGDIOBJ o = SelectObject(src, Obj(b));
  StretchBlt(dc, x, y, w, h, src, 0, 0, bw, bh, rop);
  SelectObject(src, o);
  DeleteDC(src);
  DeleteObject(Obj(b));
}

// A picture at its own size, its colour 0 the button face (8-bit pictures).
void ze::controls::DrawBitmapOnButtonFace(HMODULE module, HDC dc, int id, int x, int y, int maxWidth, int maxHeight) {
  int w = 0, h = 0;
  // The button-face colour is read at each call, so a changed colour scheme shows with the next
  // paint.
  HBITMAP section = ze::controls::LoadPictureWithColour0(module, id, GetSysColor(COLOR_BTNFACE), &w, &h);
  if (!section) return;
  HDC src = CreateCompatibleDC(dc);
  HGDIOBJ o = SelectObject(src, Obj(section));
  // A picture larger than the limits is cut at the right and bottom, not scaled.
  BitBlt(dc, x, y, std::min(w, maxWidth), std::min(h, maxHeight), src, 0, 0, SRCCOPY);
  SelectObject(src, o);
  DeleteDC(src);
  DeleteObject(Obj(section));
}

bool FindNupLayout(int code, int orientation, NupLayout* out) {
  if (code > 255) {
    // 0x204 is 2 columns and 4 rows, so 8 pages, and turned because the counts differ; 0x505 is 25
    // pages, not turned. The orientation plays no part for such codes.
    const int c = (code >> 8) & 0xFF, r = code & 0xFF;
    // A zero count is refused because the counts become divisors in PlanNupSheet; `out` is left
    // untouched.
    if (c == 0 || r == 0) return false;
    *out = {c * r, c, r, c != r};
    return true;
  }
  for (const auto& row : kNupTable)
    if (row.pages == code && row.orientation == orientation) {
      *out = {row.pages, row.columns, row.rows, row.rotated};
      return true;
    }
  return false;
}

int GetNupCellPageNumber(const NupLayout& l, int order, int y, int x) {
  // Two pages may stand side by side or one above the other. The general formulas would keep page
  // 1 on top of a 1 x 2 grid in orders 3 and 4, so the swap is made here.
  if (l.pages == 2) {
    const bool first = y == 0 && x == 0;
    return (order == 3 || order == 4) ? (first ? 2 : 1) : (first ? 1 : 2);
  }
  // For 3 columns and 2 rows the top left cell shows page 1 by default and in order 2, page 3 in
  // order 3 (rows from the right) and (3 - 0 - 1) * 2 + 0 + 1 = 5 in order 4 (columns from the
  // right).
  switch (order) {
    case 2: return y + x * l.rows + 1;
    case 3: return l.columns * (y + 1) - x;
    case 4: return (l.columns - x - 1) * l.rows + y + 1;
    default: return l.columns * y + x + 1;
  }
}

NupSheetGeometry PlanNupSheet(const NupSheetInput& in, int cw, int ch) {
  NupSheetGeometry g;
  auto N = [&](int v) { return in.narrow16 ? int(static_cast<SHORT>(v)) : v; };
  const int O = in.orientation, E = in.bindEdge, P = in.order;
  NupLayout l{};
  // Every divisor below must be nonzero: otherwise only the sunken edge.
  if (in.sheetWidth == 0 || in.sheetHeight == 0 || !FindNupLayout(in.nupCode, O, &l)) return g;
  if (!in.lineGrids && l.pages > 2 && (l.columns == 1 || l.rows == 1)) return g;
  int W = in.sheetWidth, H = in.sheetHeight, RW = 2970, RH = 4200, t = 100;
  if (!in.fixedScale || (O == 1 && H > 4200) || (O == 2 && W > 4200)) {
    const int Y = O == 2 ? in.refWidth : in.refHeight;
    if (Y == 0) return g;
    if (H >= W) {
      // t is the sheet's longer side in percent of the model's limit: 6000 against 4800 gives 125.
      // The sheet is shrunk by it, and ToPixels divides by it too, so lengths on the sheet shrink
      // alike.
      t = H * 100 / Y;
      if (t == 0) return g;
      W = W * 100 / t, H = Y;
    } else {
      t = W * 100 / Y;
      if (t == 0) return g;
      H = H * 100 / t, W = Y;
    }
    RW = in.refWidth, RH = in.refHeight;
  }
  // The page keeps the sheet's size from before the swap: on a turned sheet the grid lies the
  // other way while its pages stay as oriented.
  const int PW = W, PH = H, bm = in.bindMargin * 100 / t;
  if (l.rotated) std::swap(W, H), std::swap(RW, RH);
  const int span = N(std::min(cw, ch)) - 24;
  if (span <= 0) return g;
  // s is 0.1 mm per pixel times 100. A 224 x 224 control leaves a span of 200, so A3 gives 4200 *
  // 100 / 200 = 2100, and an A4 sheet of 2100 x 2970 becomes 100 x 141 pixels at (62, 41).
  const int s = N(std::max(RW, RH) * 100 / span);
  if (s <= 0) return g;
  const int sw = N(W * 100 / s), sh = N(H * 100 / s);
  if (sw <= 0 || sh <= 0) return g;
  const int left = N((cw - sw) / 2), top = N((ch - sh) / 2), m = N(bm) * 100 / s;
  g.drawn = true;
  g.layout = l;
  g.percent = t, g.scale = s;
  g.sheet = {left, top, left + sw + 1, top + sh + 1};
  if (E != 0 && (E <= 4 || in.stripAnyEdge)) {
    // The strip starts 2 pixels inside the sheet and is gap - 2 + m thick, so it stays visible
    // with a margin of 0.
    const int gap = (l.pages == 1 || P == 0) ? 4 : 3;
    g.bound = true;
    switch (E) {
      case 1: g.strip = {left + 2, top + 2, left + gap + m, top + sh - 2}; break;
      case 2: g.strip = {left + 2, top + 2, left + sw - 2, top + gap + m}; break;
      case 3: g.strip = {left + sw - gap - m, top + 2, left + sw - 2, top + sh - 2}; break;
      default: g.strip = {left + 2, top + sh - gap - m, left + sw - 2, top + sh - 2};
    }
  }
  // The page area beside the binding, in the sheet's proportions.
  int AL = left, AT = top, AW = sw, AH = sh;
  // With a sheet of 100 x 141 pixels and m 10, a left binding leaves a width of 90 and a height of
  // 90 * 141 / 100 = 126, moved down by 7 to stay centred. An edge above 4 takes nothing from the
  // page area.
  if (E == 1 || E == 3) {
    AW = sw - m;
    AH = N(N(AW * 100 / sw) * sh / 100);
    AT = top + (sh - AH) / 2;
    if (E == 1) AL = left + m;
  } else if (E == 2 || E == 4) {
    AH = sh - m;
    AW = N(AH * 100 / sh) * sw / 100;
    AL = left + (sw - AW) / 2;
    if (E == 2) AT = top + m;
  }
  const int cols = l.columns, rows = l.rows;
  // Cells have 3 pixels between them and at both ends: a width of 100 with 2 columns gives (100 -
  // 9) / 2 = 45 and 1 pixel left over. The minimum of 1 keeps the divisions below from dividing by
  // 0.
  const int cellW = std::max(1, N((AW - (3 * cols + 3)) / cols)), cellH = std::max(1, N((AH - (3 * rows + 3)) / rows));
  const int remW = AW - (cellW + 3) * cols - 3, remH = AH - (cellH + 3) * rows - 3;
  // The larger of the two ratios is the scale at which the page fits the cell both ways.
  const int k = std::max(PW * 100 / cellW, PH * 100 / cellH);
  // `drawn` is already true here, so the result is a sheet without cells.
  if (k <= 0) return g;
  const int pw = PW * 100 / k, ph = PH * 100 / k;
  // With 2 pixels left over in 3 columns, spreading moves the columns by 1, 2 and 2; otherwise
  // each moves by 1.
  auto shift = [&](int i, int rem) { return in.spreadRemainder ? std::min(i + 1, rem) : (rem > 0 ? 1 : 0); };
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      const int px = AL + 3 + (cellW + 3) * x + (cellW - pw) / 2 + shift(x, remW);
      const int py = AT + 3 + (cellH + 3) * y + (cellH - ph) / 2 + shift(y, remH);
      g.cells.push_back({{px, py, px + pw, py + ph}, l.pages == 1 ? 1 : GetNupCellPageNumber(l, P, y, x)});
    }
  return g;
}

std::vector<RECT> SlopedStrokeSlices(bool vertical, const RECT& r, int direction, int bw, int bh) {
  std::vector<RECT> out;
  const int dx = std::abs(r.right - r.left), dy = std::abs(r.bottom - r.top);
  if (dx < 1 || dy < 1) return out;
  const bool rising = direction == 1;
  if (vertical) {
    if (bw < 4 || bh < dy) return out;
    // Up to 3 pixels across, the step's divisor would be 0 or negative, so one upright bar stands
    // for the stroke.
    if (dx <= 3) return {{r.left, r.top, r.left + 3, r.top + dy}};
    const int step = dy * 1000 / (dx - 3);
    // f(j) is the height covered after slice j, rounded from thousandths. For 10 x 50 the step is
    // 7142 and f runs 7, 14, 21, 29 up to 50: rounding the running total, not each slice, leaves
    // no gaps and meets the far end.
    auto f = [&](int j) { return j < 0 ? 0 : ((j + 1) * step + 500) / 1000; };
    for (int j = 0; j <= dx - 4; ++j) {
      const int x = r.left + j;
      if (rising) {
        const int y = std::max<int>(r.top, r.bottom - f(j));
        out.push_back({x, y, x + 4, y + f(j) - f(j - 1)});
      } else {
        const int y = r.top + f(j - 1);
        out.push_back({x, y, x + 4, y + std::min(f(j), dy) - f(j - 1)});
      }
    }
  } else {
    if (bh < 4 || bw < dx) return out;
    if (dy <= 3) return {{r.left, r.top, r.left + dx, r.top + 3}};
    const int step = dx * 1000 / (dy - 3);
    // The same with the axes exchanged: slices 4 high, one row apart. For 30 x 13 the step is
    // 3000, which gives ten slices, each 3 wide.
    auto gg = [&](int i) { return i < 0 ? 0 : ((i + 1) * step + 500) / 1000; };
    for (int i = 0; i <= dy - 4; ++i) {
      const int x = r.left + gg(i - 1);
      const int y = rising ? r.bottom - i - 3 : r.bottom - (dy - i);
      out.push_back({x, y, x + gg(i) - gg(i - 1), y + 4});
    }
  }
  return out;
}

namespace {
// The developer menu: each item sets one field of the block.
const struct {
  // The ids are decoded by number in ApplyLayoutMenuCommand, so both must change together. An
  // entry without text becomes a separator.
  UINT id;
  const char16_t* text;
} kMenu[] = {{60, u"1-UP"}, {61, u"2-UP"}, {62, u"4-UP"}, {63, u"6-UP"}, {64, u"9-UP"}, {65, u"16-UP"}, {0, nullptr},
             {66, u"1x2"}, {67, u"4x2"}, {68, u"2x4"}, {69, u"3x4"}, {70, u"4x3"}, {71, u"5x5"}, {0, nullptr},
             {10, u"N-UP DEFAULT"}, {11, u"N-UP LRLR"}, {12, u"N-UP LLRR"}, {13, u"N-UP RLRL"}, {14, u"N-UP RRLL"},
             {0, nullptr}, {20, u"Border"}, {0, nullptr}, {30, u"Duplex None"}, {31, u"Duplex Vert."},
             {32, u"Duplex Hori."}, {0, nullptr}, {40, u"Bainding none"}, {41, u"Bainding Left"},
             {42, u"Bainding Top"}, {43, u"Bainding Right"}, {44, u"Bainding Bottom"}};

}  // namespace

void ze::controls::ShowLayoutDeveloperMenu(HWND w, LPARAM at) {
  HMENU menu = CreatePopupMenu();
  for (const auto& item : kMenu)
    AppendMenuW(menu, item.text ? MF_STRING : MF_SEPARATOR, item.id, reinterpret_cast<LPCWSTR>(item.text));
  POINT p{LOWORD(at), HIWORD(at)};
  ClientToScreen(w, &p);
  // The choice comes back to the window as WM_COMMAND, which LayoutPreviewWindowProc passes to the
  // flavour's menu function.
  TrackPopupMenu(menu, 0, p.x, p.y, 0, w, nullptr);
  DestroyMenu(menu);
}

// Takes over `line` and deletes it at the end, even when there are no slices to draw; the caller
// must not use it afterwards.
void ze::controls::DrawSteppedDiagonal(HDC dc, bool steep, const RECT& rect, int direction, HBITMAP line) {
  BITMAP bm{};
  GetObjectW(Obj(line), sizeof bm, &bm);
  HDC src = CreateCompatibleDC(dc);
  HGDIOBJ o = SelectObject(src, Obj(line));
  for (const RECT& s : SlopedStrokeSlices(steep, rect, direction, bm.bmWidth, bm.bmHeight))
    BitBlt(dc, s.left, s.top, s.right - s.left, s.bottom - s.top, src, 0, 0, SRCAND);
  SelectObject(src, o);
  DeleteDC(src);
  DeleteObject(Obj(line));
}

void ze::controls::ApplyLayoutMenuCommand(UINT id, WORD& nup, WORD& order, DWORD& border, WORD& duplex,
                                          WORD& bindingEdge) {
  // Indexed by id - 60, in the order of the menu: id 67, "4x2", gives 0x402, 4 columns and 2 rows.
  // Ids outside the ranges below change nothing.
  static const WORD kNup[] = {1, 2, 4, 6, 9, 16, 0x102, 0x402, 0x204, 0x304, 0x403, 0x505};
  if (id >= 60 && id <= 71) nup = kNup[id - 60];
  else if (id >= 10 && id <= 14) order = WORD(id - 10);
  else if (id == 20) border = border == 0 ? 1 : 0;
  else if (id >= 30 && id <= 32) duplex = WORD(id - 30);
  else if (id >= 40 && id <= 44) bindingEdge = WORD(id - 40);
}

void ze::controls::StorePreviewMessage(BYTE* block, const PreviewSetter* setters, size_t count, UINT m, WPARAM wp,
                                       LPARAM lp) {
  for (size_t i = 0; i < count; ++i) {
    const PreviewSetter& s = setters[i];
    // The search goes on after a match, so one message can fill several fields, such as one from
    // each half of lParam.
    if (s.message != m) continue;
    uint64_t v = 0;
    switch (s.part) {
      case PreviewPart::kLow: v = LOWORD(lp); break;
      case PreviewPart::kHigh: v = HIWORD(lp); break;
      case PreviewPart::kWLow: v = LOWORD(wp); break;
      // A wParam of 2 becomes 0x20000, stored in a 4-byte field as 00 00 02 00.
      case PreviewPart::kWLowHigh: v = uint64_t(LOWORD(wp)) << 16; break;
      case PreviewPart::kWParam: v = static_cast<uint64_t>(wp); break;
      case PreviewPart::kLParam: v = static_cast<uint64_t>(lp); break;
    }
    // Stores the low `width` bytes, lowest first, and drops the rest: 0x12345 in 2 bytes leaves
    // 0x2345. Offset and width are not checked against the block, so the setter table must match
    // its layout.
    for (WORD b = 0; b < s.width && b < 8; ++b) block[s.offset + b] = static_cast<BYTE>(v >> (8 * b));
  }
}

LRESULT ze::controls::LayoutPreviewWindowProc(const LayoutPreviewFlavour& f, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    case WM_CREATE: {
      HGLOBAL block = f.allocate();
      if (!block) {
        // DefWindowProcW answers WM_CLOSE by destroying the window; the slot is still 0, so
        // WM_DESTROY frees nothing.
        SendMessageW(w, WM_CLOSE, 0, 0);
        return 1;
      }
      SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(block));
      return 0;
    }
    case WM_DESTROY:
      if (HGLOBAL block = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0))) GlobalFree(block);
      SetWindowLongPtrW(w, 0, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(w, &ps)) {
        f.paint(w, dc);
        EndPaint(w, &ps);
      }
      return 0;
    }
    case 0x111C:
      // Storing a value does not repaint, so the host can push many values and pay for one repaint
      // with this message.
      if (wp) InvalidateRect(w, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      // Only with both Ctrl and Shift held: a plain click does nothing.
      if ((wp & (MK_CONTROL | MK_SHIFT)) == (MK_CONTROL | MK_SHIFT)) ShowLayoutDeveloperMenu(w, lp);
      return 0;
    case WM_COMMAND:
      f.menu(w, LOWORD(wp));
      InvalidateRect(w, nullptr, TRUE);
      return 0;
    default:
      // The four excluded messages go to DefWindowProcW. The others in the range return 0 even
      // when no setter matches or the window has no block.
      if (m >= 0x1117 && m <= f.lastMessage && m != 0x1123 && m != 0x1124 && m != 0x1125 && m != 0x1127) {
        if (HGLOBAL block = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0)))
          if (auto* bytes = static_cast<BYTE*>(GlobalLock(block))) {
            StorePreviewMessage(bytes, f.setters, f.setterCount, m, wp, lp);
            GlobalUnlock(block);
          }
        return 0;
      }
      return DefWindowProcW(w, m, wp, lp);
  }
}
