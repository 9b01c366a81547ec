#include "driver/strata/gdi/nup_frames.h"

#include <algorithm>

#include "driver/common/gdi/frame_pattern.h"

bool StrataSheetFramed(const StrataPdev* p) {
  const StrataDevmode& dm = p->devmode;
  const LONG cells = std::max<LONG>(1, DmGet32(dm, dmo::nupColumns)) * std::max<LONG>(1, DmGet32(dm, dmo::nupRows));
  return DmGet32(dm, dmo::layoutMode) == 0 && cells > 1 && DmGet16(dm, dmo::pageFrames) != 0;
}

void DrawNupFrames(StrataPdev* p, BYTE* k, LONG phase) {
  if (!k || !p->bytesPerLine) return;
  const StrataDevmode& dm = p->devmode;
  const bool fine600 = p->resolution == 600 && (p->resolutionFlags & 0x1);
  const bool fine300 = p->resolution == 300 && (p->resolutionFlags & 0x10);
  const bool twoBit = (p->resolutionFlags & 0x2) != 0;
  LONG nx = std::max<LONG>(1, DmGet32(dm, dmo::nupColumns)), ny = std::max<LONG>(1, DmGet32(dm, dmo::nupRows));
  if (p->rotate180) std::swap(nx, ny);
  LONG cellW = p->pageWidth, cellH = p->pageHeight;
  if (p->bandsAcross) std::swap(cellW, cellH);
  // Plane lines a pixel row and plane pixels a pixel.
  const LONG vs = twoBit ? 4 : (fine600 || fine300) ? 2 : 1;
  const LONG hs = fine300 ? 2 : 1;
  const bool doubled = fine600 || fine300;
  const LONG r = p->resolution;
  const LONG style = DmGet32(dm, dmo::borderStyle);
  // Horizontal lines count their pattern in bytes, vertical ones in plane
  // lines, twice as long where a pixel takes two.
  const FramePattern across = FramePatternAt(style, r, kFramePeriods, true);
  const FramePattern down = FramePatternAt(style, r, doubled ? kDoubledFramePeriods : kFramePeriods);
  const LONG bpl = static_cast<LONG>(p->bytesPerLine);
  const LONG planeLines = static_cast<LONG>(p->pagePlaneBytes / p->bytesPerLine);
  const LONG planePixels = bpl * 8;
  const LONG left = p->gutterOffsetX * hs, top = p->gutterOffsetY * vs;
  const LONG width = nx * cellW * hs, height = ny * cellH * vs;
  auto line = [&](LONG y) -> BYTE* { return y >= 0 && y < planeLines ? k + static_cast<size_t>(y) * bpl : nullptr; };

  // A horizontal line: its pattern counted in whole bytes from its first byte,
  // partial end bytes masked to the line's own pixels.
  auto horizontal = [&](LONG y) {
    BYTE* row = line(y);
    if (!row) return;
    const LONG x0 = std::max<LONG>(left, 0), x1 = std::min(left + width, planePixels);
    if (x0 >= x1) return;
    const LONG b0 = x0 / 8, b1 = (x1 - 1) / 8;
    for (LONG b = b0; b <= b1; ++b) {
      if (!across.Ink(b - left / 8)) continue;
      BYTE mask = 0xFF;
      if (b == b0) mask &= static_cast<BYTE>(0xFF >> (x0 & 7));
      if (b == b1) mask &= static_cast<BYTE>(0xFF << (7 - ((x1 - 1) & 7)));
      row[b] |= mask;
    }
  };
  // A vertical line one plane pixel wide; its pattern counted in plane
  // lines (pixel rows in the two-bit layout, both bit lines inked).
  auto vertical = [&](LONG x) {
    if (x < 0 || x >= planePixels) return;
    const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
    if (twoBit) {
      for (LONG row = 0; row < ny * cellH; ++row) {
        if (!down.Ink(phase + row)) continue;
        for (LONG j = 0; j < 2; ++j)
          if (BYTE* l = line(top + 4 * row + j)) l[x >> 3] |= bit;
      }
      return;
    }
    for (LONG y = 0; y < height; ++y)
      if (down.Ink(phase + y))
        if (BYTE* l = line(top + y)) l[x >> 3] |= bit;
  };

  // The top line and the last line of each cell row; doubled modes draw
  // them two lines thick, the two-bit layout on a row's two bit lines.
  const LONG thick = (doubled || twoBit) ? 2 : 1;
  for (LONG j = 0; j < thick; ++j) horizontal(top + j);
  for (LONG i = 1; i <= ny; ++i) {
    const LONG last = twoBit ? top + i * cellH * 4 - 4 : top + i * cellH * vs - thick;
    for (LONG j = 0; j < thick; ++j) horizontal(last + j);
  }
  for (LONG j = 0; j < hs; ++j) vertical(left + j);
  for (LONG i = 1; i <= nx; ++i)
    for (LONG j = 0; j < hs; ++j) vertical(left + i * cellW * hs - hs + j);
}
