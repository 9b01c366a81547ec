/*
 * Works out where each logical page lands on the sheet and converts page rectangles to plane
 * coordinates. The binding edge and gutter come first, then the side's turn and the sheet's order
 * bits; from these PlaceLogicalPage picks the cell, its turn and its origin, leaving them in the
 * device record. The rectangle functions later read that state, so a page must be placed before
 * anything is drawn on it. Throughout, rotate180 exchanges the roles of columns and rows, and of
 * width and height. The last two functions trim clips and stretches to the surface.
 */
#include "driver/strata/gdi/placement.h"

#include <algorithm>

namespace {

const StrataDevmode& Dm(const StrataPdev* p) { return p->devmode; }
// Counts below 1 read as 1, here and in Rows, so the divisions by them elsewhere cannot meet a
// zero.
LONG Columns(const StrataPdev* p) { return std::max<LONG>(1, DmGet32(Dm(p), dmo::nupColumns)); }
LONG Rows(const StrataPdev* p) { return std::max<LONG>(1, DmGet32(Dm(p), dmo::nupRows)); }
bool Booklet(const StrataPdev* p) { return DmGet32(Dm(p), dmo::layoutMode) == 1; }
DWORD BookletFlags(const StrataPdev* p) { return static_cast<DWORD>(DmGet32(Dm(p), dmo::bookletFlags)); }
bool LandscapeSheet(const StrataPdev* p) { return (p->nupMode & 4) != 0; }
// The two low bits act as one switch: SetTurned sets or clears both, and an XOR with 3 flips the
// turn only because they agree.
bool Turned(const StrataPdev* p) { return (DmGet16(Dm(p), dmo::rotationFlags) & 3) == 3; }
void SetTurned(StrataPdev* p, bool on) {
  const LONG f = DmGet16(Dm(p), dmo::rotationFlags);
  DmSet16(p->devmode, dmo::rotationFlags, on ? f | 3 : f & ~3);
}
bool ReverseFeed(const StrataPdev* p) { return (p->paperInfo.attributes.get() & 0x2) != 0; }
LONG Duplex(const StrataPdev* p) { return Dm(p).pub.dmDuplex.get(); }
// The back of a duplex sheet that is turned about its long edge.
bool TurningBack(const StrataPdev* p) {
  // Rotation exchanges the sheet's long and short edges, which is why mode 2 counts unrotated and
  // mode 3 counts rotated.
  return p->duplexSide == 0x20000 && ((Duplex(p) == 2 && !p->rotate180) || (Duplex(p) == 3 && p->rotate180));
}
// The order code of the sheet: the landscape half on a landscape sheet.
DWORD OrderCode(const StrataPdev* p) {
  // An order of 0x20004 reads as 4 on a portrait sheet and as 0x20000 on a landscape one.
  const DWORD order = static_cast<DWORD>(DmGet32(Dm(p), dmo::nupOrder));
  return LandscapeSheet(p) ? order & 0xF0000 : order & 0xF;
}
DWORD BaseCode(DWORD o) { return o >= 0x10000 ? o >> 16 : o; }
bool CellTurn(const StrataPdev* p, bool back);

}  // namespace

bool IsDuplexJob(const StrataPdev* p) {
  // A duplex value counts only if dmFields declares it; 1 is simplex and 0 is unset.
  return (Dm(p).pub.dmFields.get() & DM_DUPLEX) && Duplex(p) != 1 && Duplex(p) != 0;
}

// Turns a page number g, counted from 0, into a column and row. With 3 columns, 2 rows and g = 4,
// code 1 (by rows) gives column 1, row 1; code 2 (by columns) gives column 2, row 0; code 0x30
// (rows from the far corner) gives column 1, row 0. There is no range check: g must stay below nx
// * ny, or the cell lies outside the grid.
void PlacementCell(DWORD code, LONG g, LONG nx, LONG ny, LONG* column, LONG* row) {
  nx = std::max<LONG>(1, nx);
  ny = std::max<LONG>(1, ny);
  if (code >= 0x10000) {
    // Codes from the landscape half are brought down to their low equivalents; an unlisted one
    // falls back to 1, just as unknown low codes do in the second switch.
    switch (code) {
      case 0x10000: code = 1; break;
      case 0x20000: code = 2; break;
      case 0x40000: code = 4; break;
      case 0x80000: code = 8; break;
      case 0x100000: code = 0x10; break;
      case 0x200000: code = 0x20; break;
      case 0x300000: code = 0x30; break;
      case 0x400000: code = 0x40; break;
      default: code = 1; break;
    }
  }
  LONG c, r;
  switch (code) {
    case 2: c = g / ny; r = g % ny; break;
    case 4: c = nx - 1 - g % nx; r = g / nx; break;
    case 8: c = nx - 1 - g / ny; r = g % ny; break;
    case 0x10: c = g % nx; r = ny - 1 - g / nx; break;
    case 0x20: c = g / ny; r = ny - 1 - g % ny; break;
    case 0x30: c = nx - 1 - g % nx; r = ny - 1 - g / nx; break;
    case 0x40: c = nx - 1 - g / ny; r = ny - 1 - g % ny; break;
    default: c = g % nx; r = g / nx; break;
  }
  *column = c;
  *row = r;
}

// Stores the edge as it lies on the physical sheet and returns the gutter in pixels. The edge is
// stored even when the gutter is off and the result is 0.
LONG ComputeBindingEdge(StrataPdev* p) {
  const WORD flags = static_cast<WORD>(DmGet16(Dm(p), dmo::bindingFlags));
  LONG s = flags & 0xF;
  if (s < 1 || s > 4) s = 0;
  const bool swapSides = IsDuplexJob(p) && (reinterpret_cast<const BYTE*>(&p->devmode)[dmo::bindingByte] & 1);
  if (s) {
    // Rotation moves an edge one step on (1 to 2, 4 to 1), the duplex swap moves it to the
    // opposite edge (1 to 3), and the first table does both: 1 goes to 2, then to 4.
    static const LONG kTurnedDuplex[5] = {0, 4, 1, 2, 3}, kTurned[5] = {0, 2, 3, 4, 1}, kDuplex[5] = {0, 3, 4, 1, 2};
    if (p->rotate180) s = swapSides ? kTurnedDuplex[s] : kTurned[s];
    else if (swapSides) s = kDuplex[s];
  }
  p->bindingEdge = s;
  if (!(flags & 0x10)) return 0;
  // The width is in tenths of a millimetre, 254 to the inch: 100 at 600 dpi gives 236 pixels. A
  // booklet doubles it before the division, giving 472. Dividing last keeps the precision.
  return DmGet16(Dm(p), dmo::gutterWidth) * p->resolution * (Booklet(p) ? 2 : 1) / 254;
}

BOOL ComputeGutterOffsets(StrataPdev* p, LONG sheet) {
  // The first page of an N-up sheet fixes the edge for the whole sheet; later pages take it back,
  // so settings changed in between cannot move the gutter halfway through.
  if (p->nupMode) {
    if (p->logicalPageIndex == 0) p->sheetBindingEdge = p->bindingEdge;
    else p->bindingEdge = p->sheetBindingEdge;
  }
  const LONG G = p->gutterPixels, S = p->gutterShift;
  LONG x = 0, y = 0;
  if (Booklet(p)) {
    x = S;
    y = G;
  } else {
    const bool duplex = IsDuplexJob(p);
    // Edges 2 and 4 alternate in duplex so the gutter stays on the same physical edge. With edge 2
    // and G = 236, an odd sheet number gets y = 236 and an even one y = 0; edge 4 does the
    // reverse.
    switch (p->bindingEdge) {
      case 1: x = G; y = S; break;
      case 2: x = S; y = duplex && sheet % 2 == 0 ? 0 : G; break;
      case 3: x = 0; y = S; break;
      case 4: x = S; y = duplex && sheet % 2 == 0 ? G : 0; break;
      default: break;
    }
  }
  p->gutterOffsetX = x;
  p->gutterOffsetY = y;
  return TRUE;
}

// Called once per side: it first settles the turn from the flip settings, then for duplex jobs
// steps from front (0x10000) to back (0x20000) and round again. Simplex jobs leave duplexSide
// alone.
void AdvanceDuplexSide(StrataPdev* p) {
  const bool portrait = Dm(p).pub.dmOrientation.get() != 2;
  bool turned;
  // True when the cells stand upright: a square grid on a portrait sheet, or an uneven one on a
  // landscape sheet. For N-up this replaces the page's own orientation.
  const bool keepsShape = (Rows(p) == Columns(p)) != LandscapeSheet(p);
  if (p->nupMode ? keepsShape : portrait) turned = (DmGet16(Dm(p), dmo::portraitFlip) == 1) != (p->rotate180 != 0);
  else turned = DmGet16(Dm(p), dmo::landscapeFlip) == 0;
  if (ReverseFeed(p)) turned = !turned;
  SetTurned(p, turned);
  if (!IsDuplexJob(p)) return;
  if (p->duplexSide != 0x10000) {
    p->duplexSide = 0x10000;
    return;
  }
  p->duplexSide = 0x20000;
  bool again;
  if (p->rotate180) {
    again = Duplex(p) == 3;
  } else if (Dm(p).pub.dmPaperSize.get() == 263) {
    // For a custom size the longer dimension decides which duplex mode binds on the long edge;
    // equal sides count as long.
    const bool longWay = DmGet16(Dm(p), dmo::customLength) >= DmGet16(Dm(p), dmo::customWidth);
    again = Duplex(p) == (longWay ? 2 : 3);
  } else {
    again = Duplex(p) == 2;
  }
  // The back gets one more half turn on top of what the front rules produced.
  if (again) DmSet16(p->devmode, dmo::rotationFlags, DmGet16(Dm(p), dmo::rotationFlags) ^ 3);
}

void StartSheetLayout(StrataPdev* p) {
  const DWORD o = OrderCode(p);
  DWORD base = 0;
  // Each base packs four bytes, one per combination of sheet direction and square or uneven grid.
  // In the chosen byte, bit 0x1 turns portrait pages and bit 0x10 landscape ones. Code 1 on a
  // portrait sheet with 1 column and 2 rows shifts 0x1100000 by 16 to 0x110, and the mask leaves
  // 0x10. Orders not listed turn nothing.
  if (o == 1 || o == 2 || o == 0x10000 || o == 0x20000) base = 0x1100000;
  else if (o == 4 || o == 8 || o == 0x40000 || o == 0x80000) base = 0x110;
  if (Booklet(p) && (BookletFlags(p) & 2))
    base = LandscapeSheet(p) ? 0x110101 : (BookletFlags(p) & 0x20) ? 0x11001010 : 0x110101;
  const bool square = Rows(p) == Columns(p);
  const int shift = LandscapeSheet(p) ? (square ? 8 : 24) : (square ? 0 : 16);
  p->orderBits = (base >> shift) & 0x11;
}

DWORD NupPlacementCode(StrataPdev* p) {
  // The codes are worked out once and kept until frontCode is set to 0. CellTurn below reads
  // orderBits, so StartSheetLayout has to run before the first call for a sheet.
  if (p->frontCode == 0) {
    const DWORD o = OrderCode(p);
    const bool across = (Rows(p) == Columns(p)) == LandscapeSheet(p);
    const int column = p->rotate180 ? (across ? 0 : 1) : (across ? 2 : 3);
    // Rows stand for order codes 1, 2, 4 and 8, columns for the four mixes of rotation and cell
    // direction, and each pair holds the front and back codes. A front entry of 0 keeps the order
    // code itself. Order 1, unrotated, on a portrait sheet with two rows uses column 2: 0x200000
    // in front and 0x80000 behind.
    static const DWORD kTable[4][4][2] = {
        {{0, 0x300000}, {0x20, 8}, {0x200000, 0x80000}, {0, 0x30}},
        {{0, 0x400000}, {0x10, 4}, {0x100000, 0x40000}, {0, 0x40}},
        {{0, 0x100000}, {2, 0x40}, {0x20000, 0x400000}, {0, 0x10}},
        {{0, 0x200000}, {1, 0x300000}, {0x10000, 0x300000}, {0, 0x20}},
    };
    // Brings a landscape code down to the low range so that one table serves both halves.
    const DWORD b = BaseCode(o);
    const int index = b == 1 ? 0 : b == 2 ? 1 : b == 4 ? 2 : b == 8 ? 3 : -1;
    DWORD front = o, back = 0;
    if (index >= 0) {
      front = kTable[index][column][0] ? kTable[index][column][0] : o;
      back = kTable[index][column][1];
    }
    // The cells run in the turned order exactly when the pages are turned
    // in them. The side's turn at this moment (which the duplex side sets)
    // is not the pages' turn: a landscape booklet filled its cells bottom
    // up with upright pages.
    if (CellTurn(p, false)) std::swap(front, back);
    p->frontCode = front;
    p->backCode = back;
  }
  return TurningBack(p) ? p->backCode : p->frontCode;
}

namespace {

// Whether a logical page is turned in its cell; `back` on the back of a
// sheet turned about its edge, which inverts the sheet's order bits.
bool CellTurn(const StrataPdev* p, bool back) {
  const DWORD orderBits = back ? p->orderBits ^ 0x11 : p->orderBits;
  bool t;
  if ((LandscapeSheet(p) && Rows(p) == Columns(p)) || (!LandscapeSheet(p) && Rows(p) != Columns(p)))
    t = DmGet16(Dm(p), dmo::landscapeFlip) == 0;
  else
    t = (DmGet16(Dm(p), dmo::portraitFlip) != 0) != (p->rotate180 != 0);
  const bool portraitPage = Dm(p).pub.dmOrientation.get() != 2;
  // Each condition flips the turn independently, so an order bit and a reverse feed together
  // cancel out.
  if (orderBits & (portraitPage ? 0x1 : 0x10)) t = !t;
  if (ReverseFeed(p)) t = !t;
  return t;
}

}  // namespace

// The stored order bits stay the sheet's: inverting them at every page of a
// back side turned every other page of the side against its cells.
void SetCellRotation(StrataPdev* p) { SetTurned(p, CellTurn(p, TurningBack(p))); }

void PlaceLogicalPage(StrataPdev* p) {
  if (!p->nupMode) {
    p->cellOriginX = p->gutterOffsetX;
    p->cellOriginY = p->gutterOffsetY;
  } else {
    LONG g = p->logicalPageIndex;
    const DWORD bf = BookletFlags(p);
    if (Booklet(p) && (bf & 2)) {
      // These booklets are filled from the other end: with four pages 0 becomes 3, with two pages
      // 0 becomes 1. The other combinations keep their numbering.
      if ((bf & 0x20) && !LandscapeSheet(p)) g = 3 - g;
      else if (!(bf & 0x20) && LandscapeSheet(p)) g = 1 - g;
    }
    const LONG nx = p->rotate180 ? Rows(p) : Columns(p), ny = p->rotate180 ? Columns(p) : Rows(p);
    // Under rotation the cell is measured along the other axis. Spans of 4800 by 6600 with 1
    // column and 2 rows give cells of 4800 by 3300, or of 3300 by 4800 when rotated, matching the
    // exchanged nx and ny.
    const LONG cw = p->rotate180 ? p->cellSpanY / Rows(p) : p->cellSpanX / Columns(p);
    const LONG ch = p->rotate180 ? p->cellSpanX / Columns(p) : p->cellSpanY / Rows(p);
    LONG column = 0, row = 0;
    PlacementCell(NupPlacementCode(p), g, nx, ny, &column, &row);
    // Has to precede the booklet arithmetic, which reads the resulting turn through Turned.
    SetCellRotation(p);
    LONG x = column * cw, y = row * ch;
    if (!Booklet(p)) {
      x += p->gutterOffsetX;
      y += p->gutterOffsetY;
    } else {
      const LONG GX = p->gutterOffsetX, GY = p->gutterOffsetY;
      const bool r180 = p->rotate180 != 0, across = p->bandsAcross != 0;
      // From here on lengths are in the sheet's own frame, with PW and PH exchanged for a rotated
      // sheet; ax and ay are exchanged back at the end.
      const LONG PW = r180 ? p->pageHeightPixels : p->pageWidthPixels;
      const LONG PH = r180 ? p->pageWidthPixels : p->pageHeightPixels;
      const bool swapSurface = r180 != across;
      const LONG SA = swapSurface ? p->surfaceHeight : p->surfaceWidth;
      const LONG SB = swapSurface ? p->surfaceWidth : p->surfaceHeight;
      const LONG spare = p->bookletSpare, shrink = p->bookletShrink;
      const bool turned = Turned(p), back = p->duplexSide == 0x20000, bit2 = LandscapeSheet(p);
      LONG ax = 0, ay = 0;
      if (!(bf & 0x20)) {
        LONG u = (PW - 2 * GX - SA) / 2;
        const LONG v = (PH - 2 * SB - GY) / 2;
        ay = spare;
        // When the spare room is less than half the gutter, the offset is set from the fold. An
        // inner page ends half a gutter before the middle: PH = 6600, GY = 200 and SB = 3000 give
        // 3300 - 100 - 3000 = 200.
        if (2 * spare < GY) {
          const bool inner = !r180 ? g % 2 == 0 : ((bit2 != back) ? g % 2 == 1 : g % 2 == 0);
          if (inner) ay = PH / 2 - (GY >> 1) - SB;
          else ay = shrink == 0 && u <= v ? GY / 2 : GY - (shrink >> 1);
        }
        // Mirrors the offset within the half sheet: a half of 3300 around a surface of 3000 leaves
        // 300, so an offset of 200 becomes 100.
        if (bf & 2) ay = (PH - SB - (r180 ? cw : ch)) - ay;
        const bool negate = r180 && across ? turned : !turned;
        if (negate) u = -u;
        ax = GX - u;
      } else {
        const LONG w = PW - 2 * SA - GX;
        LONG g2 = g;
        if (bit2) {
          // g2 serves the left and right choice by its parity, while g itself trades pairs (0 with
          // 2, 1 with 3), because the tests on g & 2 below choose the half of the sheet.
          if (!(bf & 2)) g2 = g + 1;
          else g = (g & 2) ? g - 2 : g + 2;
        }
        if (w / 4 < (PH - 2 * (GY + SB)) / 2) {
          // t is a quarter of the free height, and d is what remains of it beyond half a gutter.
          // If at least one pixel remains, all four pages take the even spacing t; otherwise they
          // are set against the gutter.
          const LONG t = (PH - 2 * SB) / 4, d = t - GY / 2;
          if (!across || !(bf & 2)) ay = d >= 1 ? t : (!(g & 2) ? 2 * t - GY / 2 : (PH + GY - p->cellSpanY) / 2);
          else ay = d >= 1 ? -t : (!(g & 2) ? -((GY - PH + p->cellSpanY) / 2) : -((2 * t - GY / 2 - PH) + p->cellSpanY));
        } else {
          const bool swapped = r180 && ((!bit2 && !back) || (bit2 && back));
          ay = (g & 2) ? (swapped ? 0 : GY) : (swapped ? GY : 0);
        }
        bool triple;
        if (!r180) triple = g2 % 2 == 1;
        else triple = ((!bit2 && !back) || (bit2 && back)) ? g2 % 2 == 1 : g2 % 2 == 0;
        const LONG F = triple ? 3 * GX : GX;
        // Pages beyond the fold get one and a half gutters, the others half of one, plus a quarter
        // of the free width. A span of 4800, surfaces of 2200 and GX = 100 give 250 and 150.
        ax = F / 2 + ((p->cellSpanX - 2 * SA) >> 2);
      }
      if (!r180) {
        x += ax;
        y += ay;
      } else {
        x += ay;
        y += ax;
      }
    }
    p->cellOriginX = x;
    p->cellOriginY = y;
  }
  const LONG scale = DmGet32(Dm(p), dmo::scalePercent);
  if (DmGet16(Dm(p), dmo::enlargeSurface) && scale != 100 && scale > 0) {
    // Centres a scaled page by moving it half of the change in size: at 50 percent k is 0.25, so a
    // 4800 pixel cell shifts by 1200. Above 100 percent the offset turns negative.
    const double k = (scale - 100) / -100.0 * 0.5;
    LONG cw = p->cellSpanX, ch = p->cellSpanY;
    if (p->nupMode) {
      cw = p->rotate180 ? p->cellSpanY / Rows(p) : p->cellSpanX / Columns(p);
      ch = p->rotate180 ? p->cellSpanX / Columns(p) : p->cellSpanY / Rows(p);
    } else if (p->rotate180) {
      std::swap(cw, ch);
    }
    if (p->bandsAcross) std::swap(cw, ch);
    p->bandOriginOffsetX = static_cast<LONG>(cw * k);
    p->bandOriginOffsetY = static_cast<LONG>(ch * k);
  }
}

// Pushes a rotated single page that is narrower than the sheet to the far side. It overwrites the
// origin set by PlaceLogicalPage, so it must run after it.
void ShiftRotatedPage(StrataPdev* p) {
  if (!p->rotate180 || !(DmGet32(Dm(p), dmo::fitFlags) & 1) || p->nupMode || p->cellSpanY >= p->pageWidthPixels) return;
  LONG a = p->pageWidthPixels - p->cellSpanY;
  if (p->gutterPixels) {
    // A gutter on edge 2 or 4, or one that uses up all the free room, leaves the origin alone.
    // With 600 pixels free and a gutter of 100, edge 1 shifts by 600 and edge 3 by 500.
    if ((p->bindingEdge != 1 && p->bindingEdge != 3) || p->gutterPixels >= a) return;
    if (p->bindingEdge == 3) a -= p->gutterPixels;
  }
  p->cellOriginX = a;
}

void LogicalPageCellOrigin(StrataPdev* p, LONG index, POINTL* origin) {
  if (!origin) return;
  const LONG pages = std::max<LONG>(1, DmGet32(Dm(p), dmo::pagesPerSide));
  // The index is a running page number modulo the pages per side, so 1 is the first cell and 0 the
  // last: with four pages, 0 selects cell 3.
  const LONG i = index == 0 ? pages - 1 : index - 1;
  const LONG nx = p->bandsAcross ? Rows(p) : Columns(p), ny = p->bandsAcross ? Columns(p) : Rows(p);
  const DWORD order = static_cast<DWORD>(DmGet32(Dm(p), dmo::nupOrder));
  const bool landscape = Dm(p).pub.dmOrientation.get() == 2;
  DWORD half = landscape ? order & 0xFFFF0000u : order & 0xFFFF;
  // Keeps the lowest set bit alone, so several bits in one half still name a single order; an
  // empty half means code 1.
  const DWORD code = half ? half & (~half + 1) : 1;
  LONG column = 0, row = 0;
  PlacementCell(code, i, nx, ny, &column, &row);
  origin->x = column * p->pageWidth;
  origin->y = row * p->pageHeight;
}

void PagePlaneExtent(const StrataPdev* p, LONG* ex, LONG* ey) {
  // Tested before nupMode because a booklet is an N-up layout too, yet its extent is the surface
  // and not a share of the printable area.
  if (Booklet(p)) {
    *ex = p->bandsAcross ? p->surfaceHeight : p->surfaceWidth;
    *ey = p->bandsAcross ? p->surfaceWidth : p->surfaceHeight;
  } else if (p->nupMode) {
    *ex = p->printableWidth / (p->rotate180 ? Rows(p) : Columns(p));
    *ey = p->printableLength / (p->rotate180 ? Columns(p) : Rows(p));
  } else {
    *ex = p->bandsAcross ? p->pageHeight : p->pageWidth;
    *ey = p->bandsAcross ? p->pageWidth : p->pageHeight;
  }
}

namespace {

void ToPlane(StrataPdev* p, RECTL* rect, bool shifted) {
  if (!rect) return;
  LONG ex, ey;
  PagePlaneExtent(p, &ex, &ey);
  const RECTL in = *rect;
  const bool turned = Turned(p);
  RECTL r = in;
  // With bands across the page is turned a quarter. An extent of 3000 by 4000 takes {100, 200,
  // 300, 500} to {200, 3700, 500, 3900}; a turned page adds a half turn and gives {2500, 100,
  // 2800, 300}.
  if (p->bandsAcross) r = turned ? RECTL{ex - in.bottom, in.left, ex - in.top, in.right}
                                 : RECTL{in.top, ey - in.right, in.bottom, ey - in.left};
  else if (turned) r = RECTL{ex - in.right, ey - in.bottom, ex - in.left, ey - in.top};
  // The band offset is left out once bandOriginGiven is set, unless the caller asks for it through
  // the shifted variant.
  if (shifted || !p->bandOriginGiven) {
    LONG dx, dy;
    if (p->bandsAcross) {
      dx = turned ? -p->bandOriginOffsetY : p->bandOriginOffsetY;
      // The offset is turned with the page, hence the exchanged axes and signs.
      dy = turned ? p->bandOriginOffsetX : -p->bandOriginOffsetX;
    } else {
      dx = turned ? -p->bandOriginOffsetX : p->bandOriginOffsetX;
      dy = turned ? -p->bandOriginOffsetY : p->bandOriginOffsetY;
    }
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  // Clipping to the page's own extent comes before the move to the cell, which keeps drawing out
  // of the neighbouring cells. A rectangle wholly outside comes out empty or inverted and is not
  // normalised.
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min(r.right, ex);
  r.bottom = std::min(r.bottom, ey);
  r.left += p->cellOriginX;
  r.right += p->cellOriginX;
  r.top += p->cellOriginY;
  r.bottom += p->cellOriginY;
  // Scaling comes last, as extents and origins are in page pixels. The first mode doubles rows
  // only, the second both directions, matching the plane sizes set by PlaneGeometry.
  if (p->resolution == 600 && (p->resolutionFlags & 0x1)) {
    r.top *= 2;
    r.bottom *= 2;
  } else if (p->resolution == 300 && (p->resolutionFlags & 0x10)) {
    r.left *= 2;
    r.right *= 2;
    r.top *= 2;
    r.bottom *= 2;
  }
  *rect = r;
}

}  // namespace

void PageRectToPlaneRect(StrataPdev* p, RECTL* rect) { ToPlane(p, rect, false); }
void PageRectToPlaneRectShifted(StrataPdev* p, RECTL* rect) { ToPlane(p, rect, true); }

void ClampClipToSurface(const StrataPdev* p, SIZEL size, RECTL* b) {
  if (!b) return;
  if (p) {
    // The band offset moves the drawable window: a width of 5000, growth of 200 and offset of 50
    // allow -50 to 4750. Without a device the plain surface bounds apply.
    b->bottom = std::min(b->bottom, size.cy - p->surfaceGrowY - p->bandOriginOffsetY);
    b->right = std::min(b->right, size.cx - p->surfaceGrowX - p->bandOriginOffsetX);
    b->top = std::max(b->top, -p->bandOriginOffsetY);
    b->left = std::max(b->left, -p->bandOriginOffsetX);
  } else {
    b->left = std::max<LONG>(b->left, 0);
    b->top = std::max<LONG>(b->top, 0);
    b->right = std::min(b->right, size.cx);
    b->bottom = std::min(b->bottom, size.cy);
  }
}

// FALSE means nothing is left to draw. Missing arguments give TRUE with the rectangles untouched.
BOOL ClipStretchRects(const StrataPdev* p, SIZEL size, RECTL* dst, RECTL* src) {
  if (!p || !dst || !src) return TRUE;
  const LONG right = size.cx - p->surfaceGrowX - p->bandOriginOffsetX;
  const LONG bottom = size.cy - p->surfaceGrowY - p->bandOriginOffsetY;
  const LONG left = -p->bandOriginOffsetX, top = -p->bandOriginOffsetY;
  // Both edges are compared because a mirrored destination may have its right edge left of its
  // left one.
  if ((dst->left >= right && dst->right >= right) || (dst->top >= bottom && dst->bottom >= bottom) ||
      (dst->left < left && dst->right < left) || (dst->top < top && dst->bottom < top))
    return FALSE;
  const LONGLONG dw = static_cast<LONGLONG>(dst->right) - dst->left, dh = static_cast<LONGLONG>(dst->bottom) - dst->top;
  const LONGLONG sw = static_cast<LONGLONG>(src->right) - src->left, sh = static_cast<LONGLONG>(src->bottom) - src->top;
  // Converts a destination overhang into source units, in 64 bits so the product cannot overflow;
  // a zero extent yields 0 instead of a division by zero. A destination of 0 to 1000 cut at 800
  // with a source 500 wide takes 200 * 500 / 1000 = 100 off the source.
  auto part = [](LONGLONG over, LONGLONG s, LONGLONG d) { return d ? static_cast<LONG>(over * s / d) : 0; };
  if (dst->right > right) {
    // The source is trimmed before the destination edge moves, since the overhang is measured from
    // that edge. Extents were taken before any cut, so all four sides use the original ratio.
    src->right -= part(dst->right - right, sw, dw);
    dst->right = right;
  }
  if (dst->bottom > bottom) {
    src->bottom -= part(dst->bottom - bottom, sh, dh);
    dst->bottom = bottom;
  }
  if (dst->left < left) {
    src->left += part(left - dst->left, sw, dw);
    dst->left = left;
  }
  if (dst->top < top) {
    src->top += part(top - dst->top, sh, dh);
    dst->top = top;
  }
  return TRUE;
}
