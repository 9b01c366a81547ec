#include "driver/pcl/gdi/nup.h"

#include <algorithm>
#include <cstring>

#include "driver/common/gdi/frame_pattern.h"
#include "driver/pcl/gdi/geometry.h"

namespace {

// Rows of the placement table: the order code's bit; columns: the mirror bits.
const BYTE kRule[4][4] = {{0, 3, 2, 6}, {1, 5, 3, 7}, {2, 6, 0, 4}, {3, 7, 1, 5}};

int OrderRow(DWORD order) {
  switch (order) {
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return 0;
  }
}

// Frame lengths in pixels at the resolution.
using Pattern = FramePattern;
Pattern LinePattern(DWORD style, DWORD dpi) { return FramePatternAt(style, dpi, kFramePeriods); }
bool PatternOn(const Pattern& p, DWORD at) { return p.Ink(at); }

DWORD SheetWidth(const PclPdev* p) { return p->bandWidth; }
DWORD SheetHeight(const PclPdev* p) { return p->bandHeight; }

}  // namespace

NupGrid PclNupGrid(const PclPdev* p) {
  NupGrid g;
  g.columns = std::max<DWORD>(p->rotated ? p->nupRows : p->nupColumns, 1);
  g.rows = std::max<DWORD>(p->rotated ? p->nupColumns : p->nupRows, 1);
  const DWORD w = (p->nupMode & 1) ? p->sheetWidth : p->printableWidth;
  const DWORD h = (p->nupMode & 1) ? p->sheetHeight : p->printableHeight;
  g.cellWidth = w / g.columns;
  g.cellHeight = h / g.rows;
  return g;
}

void PclNupCellPosition(const PclPdev* p, DWORD a, LONG* x, LONG* y) {
  const NupGrid g = PclNupGrid(p);
  const DWORD C = g.columns, R = g.rows;
  DWORD cx = 0, cy = 0;
  switch (kRule[OrderRow(p->nupOrder)][p->devmode.optionBits424.get() & 3]) {
    case 0: cx = a % C, cy = a / C; break;
    case 1: cx = a / R, cy = a % R; break;
    case 2: cx = C - a % C - 1, cy = a / C; break;
    case 3: cx = C - a / R - 1, cy = a % R; break;
    case 4: cx = a % C, cy = R - a / C - 1; break;
    case 5: cx = a / R, cy = R - a % R - 1; break;
    case 6: cx = C - a % C - 1, cy = R - a / C - 1; break;
    default: cx = C - a / R - 1, cy = R - a % R - 1; break;
  }
  // A cell index past the grid wraps (the unsigned arithmetic above would
  // otherwise reach past the sheet).
  cx %= C, cy %= R;
  if (x) *x = static_cast<LONG>(cx * g.cellWidth);
  if (y) *y = static_cast<LONG>(cy * g.cellHeight);
}

namespace {

bool Booklet(const PclPdev* p) { return p->devmode.layoutMode.get() == 1; }

}  // namespace

POINTL PclNupPagePosition(const PclPdev* p, DWORD cell) {
  const NupGrid g = PclNupGrid(p);
  const DWORD cells = g.columns * g.rows;
  // Right to left, a booklet side's first page takes the half that reads
  // first from the right.
  if (Booklet(p) && (p->devmode.bookletFlags.get() & 0x2) && cells == 2) cell = cells - 1 - cell % cells;
  POINTL at{};
  PclNupCellPosition(p, cell, &at.x, &at.y);
  if (!Booklet(p) || !g.cellWidth || !g.cellHeight) return at;
  // A booklet page is centred in its half, as on the vector road.
  return PclBookletPageOrigin(p, static_cast<LONG>(g.columns), static_cast<LONG>(g.rows),
                              at.x / static_cast<LONG>(g.cellWidth), at.y / static_cast<LONG>(g.cellHeight));
}

SIZEL PclNupDrawingSize(const PclPdev* p) {
  const NupGrid g = PclNupGrid(p);
  SIZEL size{static_cast<LONG>(g.cellWidth), static_cast<LONG>(g.cellHeight)};
  if (Booklet(p)) {
    size.cx = std::clamp<LONG>(p->pageImageWidth, 1, std::max<LONG>(size.cx, 1));
    size.cy = std::clamp<LONG>(p->pageImageHeight, 1, std::max<LONG>(size.cy, 1));
  }
  return size;
}

POINTL PclNupDrawingArea(const PclPdev* p) {
  const NupGrid g = PclNupGrid(p);
  return PclNupPagePosition(p, g.columns * g.rows - 1);
}

void PclNupClearRect(PclPdev* p, const RECTL& rect) {
  if (!p->bandBuffer) return;
  const LONG w = static_cast<LONG>(SheetWidth(p)), h = static_cast<LONG>(SheetHeight(p));
  const LONG left = std::clamp<LONG>(rect.left, 0, w), right = std::clamp<LONG>(rect.right, 0, w);
  const LONG top = std::clamp<LONG>(rect.top, 0, h), bottom = std::clamp<LONG>(rect.bottom, 0, h);
  if (left >= right) return;
  for (LONG row = top; row < bottom; ++row)
    std::memset(p->bandBuffer + (static_cast<size_t>(row) * w + left) * 3, 0xFF, static_cast<size_t>(right - left) * 3);
}

void PclNupMoveCell(PclPdev* p, POINTL to, POINTL from) {
  if (!p->bandBuffer || (to.x == from.x && to.y == from.y)) return;
  const SIZEL area = PclNupDrawingSize(p);
  const LONG right = std::max<LONG>(to.x, from.x) + area.cx;
  if (to.x < 0 || from.x < 0 || right > static_cast<LONG>(SheetWidth(p))) return;
  const size_t stride = static_cast<size_t>(SheetWidth(p)) * 3, bytes = static_cast<size_t>(area.cx) * 3;
  for (LONG row = 0; row < area.cy; ++row) {
    const LONG s = from.y + row, d = to.y + row;
    if (s < 0 || d < 0 || static_cast<DWORD>(s) >= SheetHeight(p) || static_cast<DWORD>(d) >= SheetHeight(p)) continue;
    std::memmove(p->bandBuffer + d * stride + static_cast<size_t>(to.x) * 3,
                 p->bandBuffer + s * stride + static_cast<size_t>(from.x) * 3, bytes);
  }
  PclNupClearRect(p, {from.x, from.y, from.x + area.cx, from.y + area.cy});
}

void PclDrawNupBorders(PclPdev* p, BYTE* planeRow, DWORD rowBytes, DWORD sheetRow) {
  const DWORD style = static_cast<DWORD>(p->devmode.pageBorder.get());
  if (!style || !planeRow) return;
  const NupGrid g = PclNupGrid(p);
  const Pattern pattern = LinePattern(style, p->resolution ? p->resolution : 600);
  // The group decides once for its eight rows (its last row when mirrored
  // top to bottom).
  const DWORD first = sheetRow & ~7u;
  const DWORD test = (p->devmode.optionBits424.get() & 0x2) ? first + 7 : first;
  bool horizontal = test == g.rows * g.cellHeight - 1;
  for (DWORD k = 0; k < g.rows && !horizontal; ++k) horizontal = test == k * g.cellHeight;
  if (horizontal) {
    for (DWORD byte = 0; byte < rowBytes; ++byte)
      if (PatternOn(pattern, byte * 8)) planeRow[byte] = 0xFF;
  }
  if (!PatternOn(pattern, sheetRow)) return;
  auto set = [&](DWORD x) {
    if (x / 8 < rowBytes) planeRow[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  };
  for (DWORD k = 0; k < g.columns; ++k) set(k * g.cellWidth);
  set(std::min(rowBytes * 8, SheetWidth(p)) - 1);
}

void PclDrawPosterMarks(PclPdev* p, BYTE* const planes[3], DWORD rowBytes, LONG sheetX, LONG sheetRow) {
  if (p->devmode.layoutMode.get() != 2 || !(p->devmode.posterFlags.get() & 0x4) || !p->pageCount) return;
  PosterMark marks[8];
  const int n = PclPosterCutMarks(p, p->pageCount - 1, {p->marginX / 2, p->marginY / 2}, marks);
  // The lines as thick as the vector road's (0.08 mm), a pixel at least;
  // ink in the planes of the registration colour's absent primaries.
  const LONG thick = std::max<LONG>(1, static_cast<LONG>(p->resolution) * 8 / 2540);
  const DWORD colour = p->devmode.registrationColor.get();
  bool ink[3];
  for (int c = 0; c < 3; ++c) ink[c] = ((colour >> (8 * c)) & 0xFF) < 0x80;
  const LONG width = static_cast<LONG>(rowBytes * 8);
  auto set = [&](LONG from, LONG to) {  // sheet columns [from, to)
    from = std::max<LONG>(from - sheetX, 0), to = std::min<LONG>(to - sheetX, width);
    for (LONG x = from; x < to; ++x)
      for (int c = 0; c < 3; ++c)
        if (ink[c] && planes[c]) planes[c][x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  };
  for (int k = 0; k < n; ++k) {
    const PosterMark& m = marks[k];
    // A line is drawn from its corner inwards; one at the far edge of the
    // tile keeps inside it.
    const LONG x0 = std::min(m.from.x, m.to.x), x1 = std::max(m.from.x, m.to.x);
    const LONG y0 = std::min(m.from.y, m.to.y), y1 = std::max(m.from.y, m.to.y);
    LONG left = x0 == x1 ? std::min(x0, static_cast<LONG>(p->posterTileWidth) - thick) : x0;
    // The rows are sent in whole bytes: a line at the tile's far edge keeps
    // inside the last band's sent pixels.
    const bool lastBand = sheetX + static_cast<LONG>(p->bandWidth) + 8 > p->posterTileWidth;
    if (x0 == x1 && lastBand && left + thick > sheetX + width) left = sheetX + width - thick;
    const LONG top = y0 == y1 ? std::min(y0, static_cast<LONG>(p->posterTileHeight) - thick) : y0;
    const LONG right = x0 == x1 ? left + thick : x1, bottom = y0 == y1 ? top + thick : y1;
    if (sheetRow >= top && sheetRow < bottom) set(left, right);
  }
}
