#include "driver/pcl/gdi/nup.h"

#include <algorithm>
#include <cstring>

#include "driver/common/gdi/frame_pattern.h"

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
  switch (kRule[OrderRow(p->nupOrder)][DmBytes(p)[424] & 3]) {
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

POINTL PclNupDrawingArea(const PclPdev* p) {
  const NupGrid g = PclNupGrid(p);
  POINTL at{};
  PclNupCellPosition(p, g.columns * g.rows - 1, &at.x, &at.y);
  return at;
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
  const NupGrid g = PclNupGrid(p);
  const size_t stride = static_cast<size_t>(SheetWidth(p)) * 3, bytes = static_cast<size_t>(g.cellWidth) * 3;
  for (DWORD row = 0; row < g.cellHeight; ++row) {
    const LONG s = from.y + static_cast<LONG>(row), d = to.y + static_cast<LONG>(row);
    if (s < 0 || d < 0 || static_cast<DWORD>(s) >= SheetHeight(p) || static_cast<DWORD>(d) >= SheetHeight(p)) continue;
    std::memmove(p->bandBuffer + d * stride + static_cast<size_t>(to.x) * 3,
                 p->bandBuffer + s * stride + static_cast<size_t>(from.x) * 3, bytes);
  }
  PclNupClearRect(p, {from.x, from.y, from.x + static_cast<LONG>(g.cellWidth), from.y + static_cast<LONG>(g.cellHeight)});
}

void PclDrawNupBorders(PclPdev* p, BYTE* planeRow, DWORD rowBytes, DWORD sheetRow) {
  const DWORD style = static_cast<DWORD>(p->devmode.pageBorder.get());
  if (!style || !planeRow) return;
  const NupGrid g = PclNupGrid(p);
  const Pattern pattern = LinePattern(style, p->resolution ? p->resolution : 600);
  // The group decides once for its eight rows (its last row when mirrored
  // top to bottom).
  const DWORD first = sheetRow & ~7u;
  const DWORD test = (DmBytes(p)[424] & 0x2) ? first + 7 : first;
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
