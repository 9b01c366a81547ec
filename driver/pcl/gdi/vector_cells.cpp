#include "driver/pcl/gdi/vector_cells.h"

#include <algorithm>
#include <utility>

#include "driver/common/gdi/format_text.h"
#include "driver/pcl/gdi/binding.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/geometry.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_fills.h"
#include "driver/pcl/gdi/vector_paths.h"
#include "driver/pcl/gdi/vector_road.h"

namespace {

constexpr const char* kCellLine = "LA1,4,2,4,3,32767PW0.08";

bool Nup(const PclPdev* p) { return p->nupMode & 1; }
bool Turned(const PclPdev* p) { return p->nupMode & 4; }

// Columns and rows across and down the sheet as it lies: the grid's
// columns and rows describe a portrait sheet, a landscape one has the rows
// across.
void Grid(const PclPdev* p, LONG* g, LONG* f) {
  *g = std::max<LONG>(1, p->devmode.nupColumns.get());
  *f = std::max<LONG>(1, p->devmode.nupRows.get());
  if (p->rotated) std::swap(*g, *f);
}

// Whether page e is in the first column (m) and the first row (l) of the
// reading order `code`.
void FirstColumnRow(DWORD code, LONG e, LONG g, LONG f, bool* m, bool* l) {
  switch (code) {
    case 2: *m = e / f == 0, *l = e % f == 0; break;
    case 4: *m = g - e % g == 1, *l = e / g == 0; break;
    case 8: *m = g - e / f == 1, *l = e % f == 0; break;
    case 16: *m = e % g == 0, *l = f - e / g == 1; break;
    case 32: *m = e / f == 0, *l = f - e % f == 1; break;
    case 48: *m = g - e % g == 1, *l = f - e / g == 1; break;
    case 64: *m = g - e / f == 1, *l = f - e % f == 1; break;
    default: *m = e % g == 0, *l = e / g == 0; break;
  }
}

POINTL TwoUpOrigin(const PclPdev* p, LONG g, LONG f, LONG e) {
  const DWORD flags = p->devmode.bookletFlags.get();
  const bool booklet = flags & 0x20, reverse = flags & 0x2;
  DWORD order;
  if (!booklet) order = reverse ? 0x200001 : 0x20001;
  else if (Turned(p)) order = reverse ? 0x20010 : 0x20004;
  else order = reverse ? 0x200030 : 0x200001;
  const DWORD code = p->nupOrderOrientation == 1 ? order & 0xFF : (order >> 16) & 0xFF;
  bool m, l;
  FirstColumnRow(code, e, g, f, &m, &l);
  // Right to left, upright pages: the side is printed turned round, so the
  // first page goes to the far half for it to read first from the right.
  if (reverse && !booklet && p->devmode.pub.dmOrientation.get() != 2) m = !m;
  // Each page centred in its cell of the sheet (its half, or its quarter
  // of a two-up booklet), the halves side by side along the sheet's
  // length: the page keeps to the printable area, the fold runs down the
  // middle.
  const POINTL at = PclBookletPageOrigin(p, g, f, m || g == 1 ? 0 : 1, l || f == 1 ? 0 : 1);
  return {at.x + p->marginX, at.y + p->marginY};
}

POINTL NupOrigin(const PclPdev* p, LONG g, LONG f, LONG e) {
  const DWORD word = p->devmode.nupOrder.get();
  DWORD code = Turned(p) ? (word >> 16) & 0xF : word & 0xFFFF;
  const DWORD direction = p->nupOrderOrientation;
  if ((!Turned(p) && direction == 2) || (Turned(p) && direction == 1)) {
    const bool first = direction == 1;
    switch (code) {
      case 1: code = first ? 32 : 8; break;
      case 2: code = first ? 16 : 4; break;
      case 4: code = first ? 64 : 2; break;
      case 8: code = first ? 48 : 1; break;
      default: break;
    }
  }
  LONG column, row;
  switch (code) {
    case 2: column = e / f, row = e % f; break;
    case 4: column = g - e % g - 1, row = e / g; break;
    case 8: column = g - e / f - 1, row = e % f; break;
    case 16: column = e % g, row = f - e / g - 1; break;
    case 32: column = e / f, row = f - e % f - 1; break;
    case 48: column = g - e % g - 1, row = f - e / g - 1; break;
    case 64: column = g - e / f - 1, row = f - e % f - 1; break;
    default: column = e % g, row = e / g; break;
  }
  const LONG cw = static_cast<LONG>(p->sheetWidth) / g, ch = static_cast<LONG>(p->sheetHeight) / f;
  return {column * cw + p->marginX, row * ch + p->marginY};
}

// One short line: PU to the start, a single encoded point to the end.
void Line(PclPdev* p, POINTL from, POINTL to) {
  MovePenUp(p, from.x, from.y);
  WriteHpgl(p, "PE");
  WriteEncodedPoint(p, to);
  WriteHpgl(p, ";");
}

// Merge, palette, window, pen and screen of the sheet's lines.
void LineSetup(PclPdev* p, ULONG colour) {
  SetMergeControl(p, 0xF0);
  SelectPalette(p, 5);
  SetInputWindowClip(p, nullptr);
  WriteHpgl(p, kCellLine);
  for (LONG& v : p->vec.hpgl.lineCache) v = kUnsent;
  p->penWidthKind = 0;
  SelectFillColor(p, colour, FALSE);
  p->cache.screened[0] = kUnsent;
  SetScreenedVectors(p, 0, 0);
}

void Borders(PclPdev* p) {
  LONG g, f;
  Grid(p, &g, &f);
  const LONG w = static_cast<LONG>(p->sheetWidth), h = static_cast<LONG>(p->sheetHeight);
  const LONG cw = w / g, ch = h / f;
  const LONG dpi = std::max<LONG>(p->resolution, 1);
  // The sheet as one page: no turn, no cell offsets, the sheet's extents.
  const DWORD status = p->status;
  const DWORD pw = p->printableWidth, ph = p->printableHeight;
  const LONG saved[6] = {p->cellOriginX, p->cellOriginY, p->cellHpglX, p->cellHpglY, p->cellPclX, p->cellPclY};
  p->status &= ~kStatusPageRotated;
  p->printableWidth = p->sheetWidth, p->printableHeight = p->sheetHeight;
  p->cellOriginX = p->cellOriginY = p->cellHpglX = p->cellHpglY = p->cellPclX = p->cellPclY = 0;
  SetMergeControl(p, 0xF0);
  SwitchToPcl(p);
  // The frame in decipoints with their tenth, as the page set-up writes it.
  char v[24];
  FormatDecimalTenths(static_cast<int>(static_cast<LONGLONG>(w) * 7200 / dpi), v);
  PclEmitEscape(p, "\x1B*c", 'x', v, FALSE);
  FormatDecimalTenths(static_cast<int>(static_cast<LONGLONG>(h) * 7200 / dpi), v);
  PclEmitEscape(p, "\x1B*c", 'y', v, TRUE);
  const LONG frameHeight = p->frameHeight;
  p->frameHeight = h;
  const LONG xo = p->xOffset, yo = p->yOffset;  // the anchor is the sheet's corner
  p->xOffset = p->yOffset = 0;
  SetCursorPage(p, 0, 0);
  p->xOffset = xo, p->yOffset = yo;
  PclEmitEscape(p, "\x1B*c", 't', "0", TRUE);
  SetScalingPoints(p, 0, 0, 1016, 1016);
  SetScale(p, dpi, dpi);
  SelectPalette(p, 5);
  if ((p->devmode.detailBits.get() & 0x2) && p->matrixHeight) SetAnchorCorner(p, h % static_cast<LONG>(p->matrixHeight));
  if (p->devmode.pub.dmDuplex.get() == 1) SetInputWindowClip(p, nullptr);
  WriteHpgl(p, kCellLine);
  for (LONG& c : p->vec.hpgl.lineCache) c = kUnsent;
  p->penWidthKind = 0;
  SelectFillColor(p, 0, FALSE);
  p->cache.screened[0] = kUnsent;
  SetScreenedVectors(p, 0, 0);
  struct Kind {
    LONG type, mm;
  };
  static const Kind kKinds[6] = {{0, 0}, {0, 0}, {2, 5}, {2, 2}, {5, 8}, {6, 10}};
  const LONG style = p->devmode.pageBorder.get();
  const Kind k = style >= 0 && style < 6 ? kKinds[style] : Kind{0, 0};
  p->cache.lineType[0] = kUnsent;
  SetLineType(p, k.type, k.mm << 8, k.type ? 1 : 0);
  for (LONG c = 0; c <= g; ++c) {
    const LONG x = c == 0 ? 1 : c == g ? g * cw - 2 : c * cw;
    Line(p, {x, h - 1}, {x, 0});
  }
  for (LONG r = 0; r <= f; ++r) {
    const LONG y = r == 0 ? h - 2 : r == f ? 1 : h - r * ch - 1;
    Line(p, {w - 1, y}, {0, y});
  }
  p->status = (p->status & ~kStatusPageRotated) | (status & kStatusPageRotated);
  p->printableWidth = pw, p->printableHeight = ph;
  p->cellOriginX = saved[0], p->cellOriginY = saved[1], p->cellHpglX = saved[2], p->cellHpglY = saved[3];
  p->cellPclX = saved[4], p->cellPclY = saved[5];
  p->frameHeight = frameHeight;
}

void CutMarks(PclPdev* p) {
  const LONG ox = p->originX, oy = p->originY;
  p->originX = p->originY = 0;
  LineSetup(p, p->devmode.registrationColor.get() & 0xFFFFFF);
  const DWORD tiles = static_cast<DWORD>(std::max<LONG>(1, p->posterColumns * p->posterRows));
  // The sheet now ending is the tile of the page counted last.
  PosterMark marks[8];
  const int n = PclPosterCutMarks(p, (p->pageCount + tiles - 1) % tiles, {p->marginX / 2, p->marginY / 2}, marks);
  for (int k = 0; k < n; ++k) Line(p, marks[k].from, marks[k].to);
  p->originX = ox, p->originY = oy;
}

}  // namespace

BOOL PlaceVectorCell(PclPdev* p, BOOL noOutput) {
  BOOL placed = TRUE;
  POINTL at{p->marginX, p->marginY};
  if (Nup(p)) {
    LONG g, f;
    Grid(p, &g, &f);
    const LONG e = static_cast<LONG>(p->vec.cellIndex);
    at = p->devmode.layoutMode.get() == 1 ? TwoUpOrigin(p, g, f, e) : NupOrigin(p, g, f, e);
  } else if (LongPaperActive(p)) {
    const LONG k = static_cast<LONG>(p->vec.longCounter);
    const LONGLONG overlap = static_cast<LONGLONG>(p->resolution) * p->devmode.lpUiMargin.get() / 600;
    const bool landscape = p->devmode.pub.dmOrientation.get() == 2;
    const LONGLONG step = k * (overlap + (landscape ? p->sheetWidth : p->sheetHeight));
    at = landscape ? POINTL{static_cast<LONG>(step), 0} : POINTL{0, static_cast<LONG>(step)};
  } else {
    placed = FALSE;
  }
  p->cellOriginX = at.x, p->cellOriginY = at.y;
  ComputePageShift(p, FALSE);
  if (Nup(p) && !noOutput) {
    SetCursorCell(p, 0, 0);
    SwitchToPcl(p);
    PclEmitEscape(p, "\x1B*c", 't', "0", TRUE);
    SetScalingPoints(p, 0, 0, 1016, 1016);
    SetScale(p, p->resolution, p->resolution);
  }
  return placed;
}

BOOL DrawCellBorders(PclPdev* p) {
  const WORD flags = p->devmode.detailBits.get();
  p->devmode.detailBits.set(static_cast<WORD>(flags & ~kDetailDriverScaling));
  if (Nup(p) && p->devmode.pageBorder.get()) Borders(p);
  if (p->devmode.layoutMode.get() == 2 && (p->devmode.posterFlags.get() & 0x4)) CutMarks(p);
  p->devmode.detailBits.set(flags);
  SwitchToPcl(p);
  p->lastFinal = TRUE;
  DWORD written;
  return PclWriteSpool(p, "\f", 1, &written);
}
