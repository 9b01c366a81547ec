/*
 * Works out where a page lies on its sheet: the bound edge and margin, the offsets for raster and
 * vector output, the side code, rotated points and the clipping caused by a moved origin. The
 * functions communicate through PclPdev. ComputeBindingState must come first, since both offset
 * functions go through PlacePage, which reads bindingState and bindingMargin; ComputePageShift in
 * turn builds on xOffset and yOffset. Binding edges are coded 1 left, 2 top, 3 right, 4 bottom,
 * and 0 for none.
 */
#include "driver/pcl/gdi/binding.h"

#include <algorithm>
#include <iterator>

namespace {

bool Duplex(const PclPdev* p) {
  const SHORT d = p->devmode.pub.dmDuplex.get();
  return d == 2 || d == 3;
}

// Swaps left with right and top with bottom; 0 and unknown codes pass through unchanged.
DWORD Opposite(DWORD state) {
  switch (state) {
    case 1: return 3;
    case 3: return 1;
    case 2: return 4;
    case 4: return 2;
    default: return state;
  }
}

// Side codes run from 0 to 3, so toggling bit 1 swaps 0 with 2 and 1 with 3.
DWORD Flip(DWORD side) { return side ^ 2; }

bool SheetTurnedAgainstOrientation(const PclPdev* p) {
  const SHORT o = p->devmode.pub.dmOrientation.get();
  return ((p->nupMode & 4) && o == 1) || (!(p->nupMode & 4) && o == 2);
}

// Whether a duplex sheet turns over the page's top edge: short-edge
// duplex for an upright page, long-edge for a turned one.
bool TurnedOverTop(const PclPdev* p) { return (p->devmode.pub.dmDuplex.get() == 3) != p->rotated; }

// A left or top margin pushes the page away from that edge. For a right or bottom one the page
// starts at 0, which leaves the space at the far end. The other axis gets halfOffset.
void SimplexOffsets(const PclPdev* p, DWORD state, LONG& x, LONG& y) {
  const LONG m = p->bindingMargin, h = p->halfOffset;
  switch (state) {
    case 1: x = m, y = h; break;
    case 2: x = h, y = m; break;
    case 3: x = 0, y = h; break;
    case 4: x = h, y = 0; break;
    default: x = 0, y = 0; break;
  }
}

// Shared by both roads: the offsets before the road's own additions.
void PlacePage(PclPdev* p, DWORD page, bool nupStep, LONG& x, LONG& y) {
  DWORD state = p->bindingState;
  if (nupStep && (p->nupMode & 1)) {
    const DWORD perSheet = std::max<DWORD>(1, p->nupColumns * p->nupRows);
    // The first page of a sheet saves the edge and the rest reuse it, so one sheet has one binding
    // edge: with 4 pages per sheet, pages 1, 5 and 9 save it. The minimum of 1 above avoids a
    // division by zero.
    if ((page - 1) % perSheet == 0) p->savedBindingState = state;
    else state = p->savedBindingState;
    const DWORD order = p->nupOrder;
    if (SheetTurnedAgainstOrientation(p) &&
        (((p->nupMode & 4) && (order == 1 || order == 4)) || (!(p->nupMode & 4) && (order == 2 || order == 8))))
      state = Opposite(state);
  }
  const LONG m = p->bindingMargin, h = p->halfOffset;
  if (p->devmode.layoutMode.get() == 1) {
    // A booklet's pages are centred in their halves by their cell origin.
    (void)m, (void)h;
    x = y = 0;
    return;
  }
  if (const DWORD c = ManualDuplexPages(p)) {
    // Manual duplex prints the fronts as the first half: with a count of 8, pages 5 to 8 are
    // backs. Turning over the short edge swaps top and bottom margins, over the long edge left and
    // right ones.
    const bool back = page > c / 2;
    const bool shortEdge = p->devmode.pub.dmDuplex.get() == 3;
    if (back) state = shortEdge ? (state == 2 || state == 4 ? Opposite(state) : state)
                                : (state == 1 || state == 3 ? Opposite(state) : state);
    SimplexOffsets(p, state, x, y);
    return;
  }
  if (!Duplex(p)) {
    SimplexOffsets(p, state, x, y);
    return;
  }
  // A sheet turned over its long edge brings a side edge's margin to the
  // other side of the back, one turned over its short edge a top or bottom
  // margin; the other margins stay where they are.
  const bool odd = page % 2 == 1;
  const bool overTop = TurnedOverTop(p);
  const bool sideFlips = !overTop, endFlips = overTop;
  // For a left margin on sheets turned over the side, page 1 gets x = m and page 2 gets x = 0.
  switch (state) {
    case 1: x = odd || !sideFlips ? m : 0, y = h; break;
    case 3: x = odd || !sideFlips ? 0 : m, y = h; break;
    case 2: y = odd || !endFlips ? m : 0, x = h; break;
    case 4: y = odd || !endFlips ? 0 : m, x = h; break;
    default: x = 0, y = 0; break;
  }
}

}  // namespace

// Number of pages in a manual duplex job, or 0 when it is off. A count of 1 is also off, since
// there is no second half.
DWORD ManualDuplexPages(const PclPdev* p) {
  // The count is signed: a negative one leaves manual duplex off.
  const LONG c = p->devmode.manualDuplexPages.get();
  return p->devmode.manualDuplex.get() && c > 1 ? static_cast<DWORD>(c) : 0;
}

LONG ComputeBindingState(PclPdev* p) {
  const WORD word = p->devmode.bandArea.get();
  LONG m = 0;
  if (word & 0x10) {
    // The width is in 0.1 mm, 254 to the inch: 100 at 600 dpi gives 60000 / 254 = 236 dots. The
    // product is formed in 64 bits so that it cannot overflow.
    m = static_cast<LONG>(static_cast<int64_t>(static_cast<WORD>(p->devmode.bandWidth.get())) * p->resolution / 254);
    if (p->devmode.layoutMode.get() == 1) m *= 2;
  }
  p->bindingMargin = m;
  const bool singleSided = !Duplex(p) || ManualDuplexPages(p) || !(p->devmode.firstPageBack.get() & 1);
  DWORD c = word & 0xF;
  if (p->raster || !p->rotated) {
    const bool flip = p->devmode.portraitDirection.get() ? singleSided : !singleSided;
    if (flip) c = Opposite(c);
  } else {
    const bool forward = p->devmode.landscapeDirection.get() ? singleSided : !singleSided;
    // A rotated page moves the edge by a quarter turn: forward takes 1 to 2 and 4 to 1, back takes
    // 1 to 4 and 2 to 1. Entry 0 just fills the index.
    static const DWORD kForward[5] = {0, 2, 3, 4, 1}, kBack[5] = {0, 4, 1, 2, 3};
    if (c >= 1 && c <= 4) c = forward ? kForward[c] : kBack[c];
  }
  // The four-bit field can hold up to 15; values above 4 become 0, for which PlacePage starts from
  // zero offsets.
  p->bindingState = c >= 1 && c <= 4 ? c : 0;
  return m;
}

BOOL ComputeRasterPageOffsets(PclPdev* p, DWORD page) {
  LONG x = 0, y = 0;
  PlacePage(p, page, true, x, y);
  x += (!p->raster && p->rotated) ? p->baseY : p->baseX;
  if (p->devmode.layoutMode.get() != 1) {
    if (p->nupMode & 1) {
      // N-up pages are moved by 1/75 inch, 8 dots at 600 dpi.
      x += p->resolution / 75;
      y += p->resolution / 75;
    }
  }
  p->xOffset = x;
  p->yOffset = y;
  return TRUE;
}

BOOL ComputeVectorPageOffsets(PclPdev* p, DWORD page) {
  LONG x = 0, y = 0;
  PlacePage(p, page, false, x, y);
  x += p->rotated ? p->baseY : p->baseX;
  p->xOffset = x;
  p->yOffset = y;
  p->farX = x;
  p->farY = y;
  if (Duplex(p) && !ManualDuplexPages(p) && p->devmode.layoutMode.get() != 1) {
    const DWORD s = p->bindingState;
    const bool odd = page % 2 == 1;
    if (s == 1 || s == 3) {
      p->farX = x;
      p->farY = p->halfOffset;
    } else if (s == 2 || s == 4) {
      // The margin at the top of the page whose bound edge is its top, the
      // page centred across the bound edge as on a simplex page.
      const bool marginPage = TurnedOverTop(p) ? (s == 2) == odd : s == 2;
      p->xOffset = p->farX = x;
      p->yOffset = marginPage ? p->bindingMargin : 0;
      p->farY = marginPage ? 0 : p->bindingMargin;
    }
  }
  return TRUE;
}

DWORD DuplexPageSide(PclPdev* p, DWORD page) {
  const DWORD r = p->rotated ? 1 : 0;
  const LONG layout = p->devmode.layoutMode.get();
  if (layout == 1) {
    // Bit 0 of firstPageBack shifts the parity, so the first page can count as a back.
    const DWORD s = page + (p->devmode.firstPageBack.get() & 1);
    if (p->devmode.bookletFlags.get() & 0x2) return s % 2 ? 2 + r : r;
    const bool turned = p->nupMode & 4;
    return ((s % 2 == 1) == turned) ? (r ? 3 : 0) : (r ? 1 : 2);
  }
  if (layout == 2) {
    DWORD side = (r == (p->posterTurned ? 1u : 0u)) ? (p->devmode.portraitDirection.get() ? 2 : 0) : (p->devmode.landscapeDirection.get() ? 1 : 3);
    if (p->paperId == 71) side = Flip(side);
    return side;
  }
  DWORD side = r ? (p->devmode.landscapeDirection.get() ? 1 : 3) : (p->devmode.portraitDirection.get() ? 2 : 0);
  if (SheetTurnedAgainstOrientation(p) && (p->nupMode & 1)) side = Flip(side);
  if (p->capA3) {
    if (p->paperId == 71 || p->paperId == 72) side = Flip(side);
  } else if ((p->paper.attributes.get() & 0x2) && (p->caps.flags.get() & 0x200)) {
    switch (p->paperId) {
      case 71: case 72: case 73: case 74: case 91: case 271: case 274: side = Flip(side); break;
      // Other paper sizes on such a model ignore the direction settings and get a fixed side.
      default: side = r ? 3 : 2; break;
    }
  }
  if (const DWORD c = ManualDuplexPages(p)) {
    const WORD source = static_cast<WORD>(p->devmode.pub.dmDefaultSource.get());
    const SHORT kind = p->devmode.pub.dmDuplex.get();
    const bool turned = ((source == 1 || source == 259) && kind == 3) || (source == 4 && kind == 2);
    if (turned && page > c / 2) side = Flip(side);
  }
  return side & 0xFF;
}

// Scales the point in thousandths (500 halves it), then turns it within the printable area.
// Scaling applies even if the page is not rotated. With a width of 4800, 90 degrees takes (100,
// 200) to (200, 4700).
BOOL RotatePoint(PclPdev* p, LONG* x, LONG* y) {
  if (!x || !y) return FALSE;
  if (p->devmode.detailBits.get() & kDetailDriverScaling) {
    *x = static_cast<LONG>(static_cast<int64_t>(*x) * p->scale / 1000);
    *y = static_cast<LONG>(static_cast<int64_t>(*y) * p->scale / 1000);
  }
  if (!(p->status & kStatusPageRotated)) return TRUE;
  const LONG w = static_cast<LONG>(p->printableWidth), h = static_cast<LONG>(p->printableHeight);
  const LONG px = *x, py = *y;
  switch (p->rotation) {
    case 90: *x = py, *y = w - px; break;
    case 180: *x = w - px, *y = h - py; break;
    case 270: *x = h - py, *y = px; break;
    default: break;
  }
  return TRUE;
}

void ComputePageShift(PclPdev* p, BOOL ignoreRotation) {
  const LONG ox = p->originX, oy = p->originY;
  // Cleared before the early return, so values from a previous page do not survive.
  p->shiftX = p->shiftY = 0;
  std::fill(std::begin(p->clip), std::end(p->clip), 0);
  // A poster tile's origin moves the page itself, not the sheet's frame.
  if ((!ox && !oy) || p->devmode.layoutMode.get() == 2) return;
  const LONG rotation = ignoreRotation ? 0 : p->rotation;
  // Difference in quarter turns between sheet and page side. It may be negative, and -1 is the
  // same turn as 3, hence the paired tests below.
  const int q = static_cast<int>(p->sheetQuarterTurn) - static_cast<int>(p->pageSide & 3);
  LONG a = ox, b = oy;
  if (q == 1 || q == -3) a = -oy, b = ox;
  else if (q == 2 || q == -2) a = -ox, b = -oy;
  else if (q == 3 || q == -1) a = oy, b = -ox;
  LONG sx = a, sy = b;
  if (rotation == 90) sx = -b, sy = a;
  else if (rotation == 180) sx = -a, sy = -b;
  else if (rotation == 270) sx = b, sy = -a;
  if (p->devmode.layoutMode.get() == 1 && p->pageCount % 2 == 1) sx = -sx, sy = -sy, a = -a, b = -b;
  p->shiftX = sx;
  p->shiftY = sy;
  LONG w = static_cast<LONG>(p->printableWidth), h = static_cast<LONG>(p->printableHeight);
  LONG left, top;
  if (rotation == 0 || p->rotated) {
    if (rotation == 90 || rotation == 270) std::swap(w, h);
    left = p->xOffset + a, top = p->yOffset + b;
  } else {
    left = p->xOffset + sx, top = p->yOffset + sy;
  }
  // Beyond the sheet: left and top as negative distances, right and bottom
  // as positive ones; 0 inside.
  const LONG sheetW = static_cast<LONG>(p->sheetWidth), sheetH = static_cast<LONG>(p->sheetHeight);
  // With left = -30, clip[0] is -30. With left = 100, a width of 4800 and a sheet of 4850, clip[2]
  // is 50.
  p->clip[0] = std::min<LONG>(left, 0);
  p->clip[1] = std::min<LONG>(top, 0);
  p->clip[2] = std::max<LONG>(left + w - sheetW, 0);
  p->clip[3] = std::max<LONG>(top + h - sheetH, 0);
}
