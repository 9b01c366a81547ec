/*
 * Turns rendered 24-bit page content into halftoned planes and writes them to the job stream in
 * blocks of plane lines. OutputStrataBand takes one band at a time: a plain page is converted and
 * written as it comes, while a page of an N-up sheet is drawn into the sheet's page planes, which
 * go out once the last cell is done. OutputStrataDevicePage instead writes page planes that are
 * already drawn. The device state carries the work from call to call: bandProgress in units of
 * eight lines, the plane buffers, the halftone phase and the ink mask. The job header has to come
 * first, then the page start, then plane data.
 */
#include "driver/strata/gdi/band_output.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "driver/strata/gdi/job_header.h"
#include "driver/strata/gdi/job_stream.h"
#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/nup_frames.h"
#include "driver/strata/gdi/overlay.h"
#include "driver/strata/gdi/placement.h"
#include "driver/strata/gdi/surfaces.h"
#include "platform/memory/memory.h"

namespace {

bool Fine600(const StrataPdev* p) { return p->resolution == 600 && (p->resolutionFlags & 0x1); }
// Doubles both ways: 100 source pixels become 200 plane pixels and each row two lines. The 600
// mode above doubles the lines only.
bool Fine300(const StrataPdev* p) { return p->resolution == 300 && (p->resolutionFlags & 0x10); }
bool TwoBit(const StrataPdev* p) { return (p->resolutionFlags & 0x2) != 0; }
LONG Rows(const StrataPdev* p) { return std::max<LONG>(1, DmGet32(p->devmode, dmo::nupRows)); }
LONG Columns(const StrataPdev* p) { return std::max<LONG>(1, DmGet32(p->devmode, dmo::nupColumns)); }

int FirstPlane(const StrataPdev* p) { return StrataColourJob(p) ? 0 : 3; }

// The call into the colour module for one piece: the colour screens and the
// plain or super-colour entry for colour jobs, the gray entry for black.
// Without a delivered transform the band is still converted, with a null
// transform (the module's own conversion): skipping it would print a blank
// page reported as printed.
DWORD Translate(StrataPdev* p, const BYTE* bits, LONG stridePixels, LONG width, LONG rows, const RECTL& dst,
                StrataPlaneSet& set, const RECTL& clip) {
  StrataBitmapHeader h{};
  h.size = 40;
  h.width = stridePixels;
  // A negative height marks the rows as top-down, as the band holds them.
  h.height = -rows;
  h.planes = 1;
  h.bitCount = 24;
  h.compression = 0x10000;
  h.imageSize = static_cast<DWORD>(rows) * stridePixels * 3;
  const RECTL src{0, 0, width, rows};
  const HANDLE t = p->transforms[0];
  if (StrataColourJob(p)) {
    const ScreenSet* screens = &p->screenSets[kColourScreens];
    if (p->superColorModule && p->superColorEntries[kTranslateStretchRGBBitmapToBinarySC])
      return reinterpret_cast<PFN_TranslateStretchToBinarySC>(p->superColorEntries[kTranslateStretchRGBBitmapToBinarySC])(
          t, bits, &h, &src, &dst, &set, &clip, screens, 0, p->superColorModule);
    return reinterpret_cast<PFN_TranslateStretchToBinary>(p->colorEntries[kTranslateStretchRGBBitmapToBinary])(
        t, bits, &h, &src, &dst, &set, &clip, screens, 0);
  }
  // Black-only output goes to plane 3 alone. This changes the caller's set.
  set.planeCount = 1;
  for (int i = 0; i < 3; ++i) set.planes[i] = nullptr;
  return reinterpret_cast<PFN_TranslateStretchToBinary>(p->colorEntries[kTranslateStretchRGBBitmapToGrayBinary])(
      t, bits, &h, &src, &dst, &set, &clip, &p->screenSets[kMonoScreens], 0);
}

// The source rows of plane lines [first, first + count) of this page, as
// the band holds them: the page read in its own orientation, turned into
// the planes' (a quarter turn for pages banded across, a half turn for
// pages printed turned).
struct Source {
  const BYTE* bits;
  LONG stridePixels;
  LONG width;
  // Holds turned rows; bits points into it unless the band is read in place. Returning or moving a
  // Source keeps the pointer good, but a copy would still point into the original's buffer.
  std::vector<BYTE> copy;
};
Source SourceRows(const StrataPdev* p, LONG first, LONG count) {
  const BYTE* band = p->bandBits;
  const size_t stride = static_cast<size_t>(p->bandWidth) * 3;
  const LONG turns = DmGet16(p->devmode, dmo::rotationFlags);
  Source s{};
  // A grid's band holds one logical page: its rows are a cell wide, not the
  // sheet's band area (which would squeeze the page into part of its cell).
  const LONG across = p->nupMode ? std::min(p->pageHeight, p->bandHeight) : p->bandAreaHeight;
  const LONG along = p->nupMode ? std::min(p->pageWidth, p->bandWidth) : p->bandAreaWidth;
  if (!p->bandsAcross && !(turns & 1)) {
    // Unturned rows are read in place. The clamp keeps the start inside the band, and the caller's
    // row count has to fit in what follows it.
    const LONG row = std::clamp<LONG>(first - p->bandOriginY, 0, p->bandHeight - 1);
    s.bits = band + row * stride;
    s.stridePixels = p->bandWidth;
    s.width = along;
    return s;
  }
  s.width = p->bandsAcross ? across : along;
  // A multiple of four pixels makes each row a multiple of four bytes, as bitmap rows need: 101
  // pixels become 104, or 312 bytes.
  s.stridePixels = (s.width + 3) / 4 * 4;
  // White, so lines that lie outside the band print as bare paper.
  s.copy.assign(static_cast<size_t>(s.stridePixels) * 3 * count, 0xFF);
  for (LONG i = 0; i < count; ++i) {
    BYTE* out = s.copy.data() + static_cast<size_t>(i) * s.stridePixels * 3;
    const LONG line = first + i;
    if (!p->bandsAcross) {
      const LONG y = p->pageHeight - 1 - line - p->bandOriginY;
      if (y < 0 || y >= p->bandHeight) continue;
      const BYTE* in = band + y * stride;
      for (LONG c = 0; c < s.width && c < p->bandWidth; ++c) std::memcpy(out + 3 * c, in + 3 * (s.width - 1 - c), 3);
    } else {
      const bool rightFirst = !(turns & 2);
      const LONG x = (rightFirst ? p->pageWidth - 1 - line : line) - p->bandOriginX;
      if (x < 0 || x >= p->bandWidth) continue;
      for (LONG c = 0; c < s.width && c < p->bandHeight; ++c) {
        const LONG y = rightFirst ? c : s.width - 1 - c;
        if (y >= 0 && y < p->bandHeight) std::memcpy(out + 3 * c, band + y * stride + 3 * x, 3);
      }
    }
  }
  s.bits = s.copy.data();
  return s;
}

// Sends blank lines at the top of a page. With blocks of 256 lines, 300 lines go out as one full
// block, and the other 44 stay pending ahead of the first converted rows. No bytes are written to
// the buffers here, so they must already be zero.
BOOL WriteBlankBlocks(StrataPdev* p, LONG lines) {
  p->blockFill = p->blockLines;
  while (lines >= static_cast<LONG>(p->blockLines)) {
    for (int i = FirstPlane(p); i < 4; ++i) {
      p->planes[i].fill = p->blockLines * p->bytesPerLine;
      if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, &p->planes[i], nullptr, 0)) return FALSE;
    }
    lines -= static_cast<LONG>(p->blockLines);
  }
  p->blockFill = static_cast<DWORD>(lines);
  for (int i = FirstPlane(p); i < 4; ++i) {
    p->planes[i].cursor = p->planes[i].buffer + static_cast<size_t>(lines) * p->bytesPerLine;
    p->planes[i].fill = static_cast<DWORD>(lines) * p->bytesPerLine;
  }
  return TRUE;
}

// Moves the halftone phase on by the lines just converted, so that the next piece continues the
// pattern without a seam. It wraps at the screen height: phase 10 plus 8 lines in a screen of 16
// gives 2.
void AdvanceScreenRows(ScreenSet& set, DWORD n) {
  for (ScreenPlane& sp : set.planes)
    if (sp.height) sp.phaseY = (sp.phaseY + n) % sp.height;
}

// Must pick the same set as Translate, or the phase would be moved on screens that are not in use.
ScreenSet& ActiveScreens(StrataPdev* p) {
  return p->screenSets[StrataColourJob(p) ? kColourScreens : kMonoScreens];
}

// The job header with the first output of the job's first sheet.
BOOL WriteHeaderWhenDue(StrataPdev* p, BOOL* justWritten) {
  *justWritten = FALSE;
  if (!(p->pdevFlags & kPdevHeaderPending)) return TRUE;
  // A header is only written before the first sheet; later the pending flag is just dropped. If
  // writing fails the flag stays set.
  if (p->sheetsOutput == 0) {
    if (!WriteStrataJobHeader(p)) return FALSE;
    p->pdevFlags |= kPdevJobBegun;
    *justWritten = TRUE;
  }
  p->pdevFlags &= ~kPdevHeaderPending;
  return TRUE;
}

// Plane line pointers of the job's planes (C, M, Y only for colour jobs).
OverlayTarget Target(const StrataPdev* p, BYTE* const planes[4], DWORD rowStride, bool bothBitLines) {
  OverlayTarget t{{}, rowStride, bothBitLines};
  for (int i = FirstPlane(p); i < 4; ++i) t.planes[i] = planes[i];
  return t;
}

// Frames and overlay over a whole sheet or device page of L plane lines.
void FinishPackedTwoBitPlanes(StrataPdev* p, LONG L);

void FinishPagePlanes(StrataPdev* p, LONG L) {
  if (TwoBit(p) && !(p->pdevFlags & kPdevBandSurface)) return FinishPackedTwoBitPlanes(p, L);
  if (StrataSheetFramed(p)) DrawNupFrames(p, p->pagePlanes[3], p->pageWidthPixels);
  const LONG perRow = TwoBit(p) ? 4 : Fine600(p) ? 2 : 1;
  const RECTL all{0, 0, p->printableWidth, std::min<LONG>(p->printableLength, L / perRow)};
  MergeOverlayPage(p, all, Target(p, p->pagePlanes, p->bytesPerLine * (TwoBit(p) ? 4 : 1), TwoBit(p)));
}

// A device-surface page of packed two-bit planes (four pixels a byte): the
// frames and the overlay are drawn one bit a pixel into planes of the same
// lines, then each set bit inks both bits of its pixel.
void FinishPackedTwoBitPlanes(StrataPdev* p, LONG L) {
  const bool framed = StrataSheetFramed(p);
  if ((!framed && !StrataHasOverlay(p)) || L <= 0 || !p->bytesPerLine) return;
  const size_t bytes = static_cast<size_t>(p->bytesPerLine) * static_cast<size_t>(L);
  std::vector<BYTE> block;
  try {
    block.assign(4 * bytes, 0);
  } catch (const std::bad_alloc&) {
    // Out of memory, the page goes on without frames and overlay, its planes untouched.
    return;
  }
  BYTE* one[4];
  for (int i = 0; i < 4; ++i) one[i] = block.data() + static_cast<size_t>(i) * bytes;
  if (framed) {
    // The flag is cleared only for the frame drawing; later steps test it again, so it has to be
    // put back.
    const WORD flags = p->resolutionFlags;
    p->resolutionFlags = static_cast<WORD>(flags & ~0x2);  // the one-bit layout of the same lines
    DrawNupFrames(p, one[3], p->pageWidthPixels);
    p->resolutionFlags = flags;
  }
  const RECTL all{0, 0, p->printableWidth, std::min<LONG>(p->printableLength, L)};
  MergeOverlayPage(p, all, Target(p, one, p->bytesPerLine, false));
  // Doubles each bit of a byte: 0xA0, pixels 0 and 2, becomes 0xCC00.
  static const auto kDouble = [] {
    std::array<WORD, 256> t{};
    for (int v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b)
        if (v & (0x80 >> b)) t[v] |= static_cast<WORD>(0xC000 >> (2 * b));
    return t;
  }();
  // A two-bit line of 5 bytes holds 20 pixels, which 3 one-bit bytes cover; the last of them has
  // only one target byte, hence the check on 2 * j + 1.
  const DWORD half = (p->bytesPerLine + 1) / 2;  // one-bit bytes that cover the line's pixels
  for (int i = FirstPlane(p); i < 4; ++i) {
    if (!p->pagePlanes[i]) continue;
    for (LONG y = 0; y < L; ++y) {
      const BYTE* from = one[i] + static_cast<size_t>(y) * p->bytesPerLine;
      BYTE* to = p->pagePlanes[i] + static_cast<size_t>(y) * p->bytesPerLine;
      for (DWORD j = 0; j < half; ++j) {
        if (!from[j]) continue;
        const WORD w = kDouble[from[j]];
        to[2 * j] |= static_cast<BYTE>(w >> 8);
        if (2 * j + 1 < p->bytesPerLine) to[2 * j + 1] |= static_cast<BYTE>(w);
      }
    }
  }
}

// Lines of the current band, cut at the page end. With an extent of 1000, a step of 16 and
// progress at 112, the band would reach 1024, so 1000 - 896 = 104 lines are left. Past the end the
// result is 0 or negative, which callers have to test.
LONG BandLines(const StrataPdev* p, LONG extent) {
  return (p->bandProgress + p->bandStep) * 8 < extent ? p->bandStep * 8 : extent - p->bandProgress * 8;
}

}  // namespace

// For black-only jobs the caller's set comes back with one plane and planes 0 to 2 null.
DWORD TranslateToPlanes(StrataPdev* p, const BYTE* bits, LONG stridePixels, LONG width, LONG rows, const RECTL& dst,
                        StrataPlaneSet& set, const RECTL& clip) {
  return Translate(p, bits, stridePixels, width, rows, dst, set, clip);
}

// Separates packed two-bit pixels into a line of low bits and a line of high bits, two input bytes
// to one output byte. For a lone 0xD8, pixels 3, 1, 2, 0, the low bits give 0xC0 and the high bits
// 0xA0. Each output needs rowBytes / 2 bytes, rounded up.
void SplitTwoBitRow(const BYTE* row, DWORD rowBytes, BYTE* bit0, BYTE* bit1) {
  for (DWORD i = 0; i < rowBytes; i += 2) {
    BYTE a0 = 0, a1 = 0;
    for (DWORD k = 0; k < 2 && i + k < rowBytes; ++k) {
      const BYTE v = row[i + k];
      for (int px = 0; px < 4; ++px) {
        const int bits = (v >> (6 - 2 * px)) & 3;
        const int at = 7 - (4 * static_cast<int>(k) + px);
        a0 |= static_cast<BYTE>((bits & 1) << at);
        a1 |= static_cast<BYTE>(((bits >> 1) & 1) << at);
      }
    }
    bit0[i / 2] = a0;
    bit1[i / 2] = a1;
  }
}

// Converts a one-bit band piece by piece, each piece ending at the latest where the current block
// fills up, and writes a block as soon as it is full. A part-filled block waits in the plane
// buffers for the next band, or for the page end.
BOOL ConvertBandToPlanes(StrataPdev* p, SURFOBJ*) {
  const LONG extent = (p->bandsAcross ? p->pageWidth : p->pageHeight) * (p->nupMode ? Rows(p) : 1);
  LONG lines = BandLines(p, extent);
  // Past the page's last line (the page's end already went out).
  if (lines <= 0 && p->bandProgress > 0) return TRUE;
  const LONG first = p->bandProgress * 8;
  const bool fine = Fine600(p) || Fine300(p);
  const LONG scale = fine ? 2 : 1;
  LONG gutterX = p->gutterOffsetX * (Fine300(p) ? 2 : 1);
  ScreenSet& screens = ActiveScreens(p);
  if (p->bandProgress == 0) {
    if (!WriteBlankBlocks(p, p->gutterOffsetY * scale)) return FALSE;
    SetScreenPhase(&screens, gutterX, p->gutterOffsetY * scale);
  }
  LONG done = 0;
  lines *= scale;
  while (lines > 0) {
    // Fine modes need an even n, since n / 2 rows are read. The gutter and the band are doubled,
    // so an even blockLines ensures it.
    const LONG n = std::min<LONG>(lines, static_cast<LONG>(p->blockLines - p->blockFill));
    const LONG rows = n / scale;
    Source src = SourceRows(p, first + done / scale, rows);
    StrataPlaneSet set{};
    set.width = p->planeWidthPixels;
    set.height = static_cast<DWORD>(n);
    set.rowBytes = p->bytesPerLine;
    set.planeCount = 4;
    set.bitsPerPixel = 1;
    for (int i = 0; i < 4; ++i) set.planes[i] = p->planes[i].cursor;
    const RECTL dst{gutterX, 0, gutterX + src.width * (Fine300(p) ? 2 : 1), n};
    const DWORD mask = Translate(p, src.bits, src.stridePixels, src.width, rows, dst, set, dst);
    p->pageInkMask |= mask;
    // The overlay counts page lines in pixel rows, the gutter included.
    const LONG perRow = Fine600(p) ? 2 : 1;
    const LONG at = (p->gutterOffsetY * scale + first * scale + done) / perRow;
    MergeOverlayBand(p, at, at + n / perRow, static_cast<LONG>(p->planeWidthPixels),
                     Target(p, set.planes, p->bytesPerLine, false));
    AdvanceScreenRows(screens, static_cast<DWORD>(n));
    for (int i = FirstPlane(p); i < 4; ++i) {
      p->planes[i].cursor += static_cast<size_t>(n) * p->bytesPerLine;
      p->planes[i].fill += static_cast<DWORD>(n) * p->bytesPerLine;
    }
    p->blockFill += static_cast<DWORD>(n);
    if (p->blockFill == p->blockLines) {
      for (int i = FirstPlane(p); i < 4; ++i)
        if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, &p->planes[i], nullptr, 0)) return FALSE;
      // Only the line count restarts here; the loop relies on WriteStrataBand to rewind the
      // cursors and fills.
      p->blockFill = 0;
    }
    done += n;
    lines -= n;
  }
  if ((p->bandProgress + p->bandStep) * 8 >= extent) return EndStrataPage(p);
  return TRUE;
}

// Converts a two-bit band in one go rather than block by block. Each pixel row takes four plane
// lines in the stream: low bits, high bits and two empty ones.
BOOL ConvertBandToTwoBitPlanes(StrataPdev* p, SURFOBJ*) {
  const LONG extent = p->bandsAcross ? p->pageWidth : p->pageHeight;
  const LONG rows = BandLines(p, extent);
  if (rows <= 0 && p->bandProgress > 0) return TRUE;
  const LONG first = p->bandProgress * 8;
  ScreenSet& screens = ActiveScreens(p);
  const DWORD bpl = p->bytesPerLine;
  const LONG gutterX = p->gutterOffsetX;
  if (p->bandProgress == 0) {
    LONG gutterRows = p->gutterOffsetY;
    // A gutter of 70 rows goes out as one blank block for the first 64 and a short one of 6 rows,
    // 24 lines.
    while (gutterRows >= 64) {
      if (!WriteBlankBlocks(p, static_cast<LONG>(p->blockLines))) return FALSE;
      gutterRows -= 64;
    }
    if (gutterRows) {
      p->blockFill = static_cast<DWORD>(gutterRows) * 4;
      for (int i = FirstPlane(p); i < 4; ++i) {
        p->planes[i].fill = p->blockFill * bpl;
        if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, &p->planes[i], nullptr, 0)) return FALSE;
      }
    }
    p->blockFill = 0;
    // Counted in pixel rows, not in plane lines, because the conversion draws one two-bit line for
    // each row.
    SetScreenPhase(&screens, gutterX, p->gutterOffsetY);
  }
  if (rows <= 0) return TRUE;
  // The band's rows in two-bit pixels, then four plane lines a row.
  const DWORD tmpBytes = (p->planeWidthPixels + 3) / 4;
  const size_t need = static_cast<size_t>(rows) * bpl * 4;
  std::vector<BYTE> tmp(static_cast<size_t>(rows) * tmpBytes * 4, 0);
  for (int i = FirstPlane(p); i < 4; ++i) {
    PlaneBuffer& b = p->planes[i];
    // The whole band has to fit. The new buffer is allocated before the old one is freed, so a
    // failure leaves the old one valid.
    if (b.size < need) {
      auto* bigger = static_cast<BYTE*>(GlobalAlloc(GPTR, need));
      if (!bigger) return FALSE;
      GlobalFree(b.buffer);
      b.buffer = b.cursor = bigger;
      b.size = static_cast<DWORD>(need);
      b.fill = 0;
    }
  }
  Source src = SourceRows(p, first, rows);
  StrataPlaneSet set{};
  set.width = p->planeWidthPixels;
  set.height = static_cast<DWORD>(rows);
  set.rowBytes = tmpBytes;
  set.planeCount = 4;
  set.bitsPerPixel = 2;
  for (int i = 0; i < 4; ++i) set.planes[i] = tmp.data() + static_cast<size_t>(i) * rows * tmpBytes;
  const RECTL dst{gutterX, 0, gutterX + src.width, rows};
  const DWORD mask = Translate(p, src.bits, src.stridePixels, src.width, rows, dst, set, dst);
  p->pageInkMask |= mask;
  AdvanceScreenRows(screens, static_cast<DWORD>(rows));
  for (int i = FirstPlane(p); i < 4; ++i) {
    PlaneBuffer& b = p->planes[i];
    std::memset(b.buffer, 0, b.size);
    // Bit i + 1 of the mask stands for plane i: 0x2 is cyan, 0x10 black.
    if (mask & (0x2u << i))
      for (LONG r = 0; r < rows; ++r) {
        BYTE* line0 = b.buffer + static_cast<size_t>(4 * r) * bpl;
        SplitTwoBitRow(set.planes[i] + static_cast<size_t>(r) * tmpBytes, std::min<DWORD>(tmpBytes, 2 * bpl), line0,
                       line0 + bpl);
      }
    b.fill = static_cast<DWORD>(4 * rows) * bpl;
  }
  BYTE* lines[4] = {p->planes[0].buffer, p->planes[1].buffer, p->planes[2].buffer, p->planes[3].buffer};
  MergeOverlayBand(p, p->gutterOffsetY + first, p->gutterOffsetY + first + rows,
                   static_cast<LONG>(p->planeWidthPixels), Target(p, lines, 4 * bpl, true));
  p->blockFill = static_cast<DWORD>(4 * rows);
  for (int i = FirstPlane(p); i < 4; ++i)
    if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, &p->planes[i], nullptr, 0)) return FALSE;
  // Lines of the current block so far: the page end fills up the rest.
  p->blockFill = p->linesWritten[3] % p->blockLines;
  if ((p->bandProgress + p->bandStep) * 8 >= extent) return EndStrataPage(p);
  return TRUE;
}

// Draws one band of a cell into the sheet's page planes. Each return gives a non-zero value, the
// ink mask with bit 0 set or plain 1, because the caller takes 0 as a failure.
DWORD ConvertBandToPagePlanes(StrataPdev* p, SURFOBJ*, BOOL* sheetComplete) {
  *sheetComplete = FALSE;
  const LONG extent = p->bandsAcross ? p->pageWidth : p->pageHeight;
  const LONG rows = BandLines(p, extent);
  if (rows <= 0) return 1;  // past the page's last line: nothing more of it
  if ((p->bandProgress + p->bandStep) * 8 >= extent && p->logicalPageIndex >= Columns(p) * Rows(p))
    *sheetComplete = TRUE;
  const LONG first = p->bandProgress * 8;
  Source src = SourceRows(p, first, rows);
  // The band's rows are already turned into plane order (SourceRows): the
  // rectangle handed to the mapping is the one it turns onto plane lines
  // [first, first + rows) of the cell, or a turned page's bands would land
  // in reverse order.
  LONG ex = 0, ey = 0;
  PagePlaneExtent(p, &ex, &ey);
  const bool turned = (DmGet16(p->devmode, dmo::rotationFlags) & 3) == 3;
  RECTL r;
  if (p->bandsAcross) r = turned ? RECTL{first, ex - src.width, first + rows, ex}
                                 : RECTL{ey - first - rows, 0, ey - first, src.width};
  else r = turned ? RECTL{ex - src.width, ey - first - rows, ex, ey - first} : RECTL{0, first, src.width, first + rows};
  PageRectToPlaneRect(p, &r);
  const LONG top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
  RECTL dst{std::min(r.left, r.right), 0, std::max(r.left, r.right), bottom - top};
  StrataPlaneSet set{};
  set.width = p->planeWidthPixels;
  set.height = static_cast<DWORD>(std::max<LONG>(0, bottom - std::max<LONG>(top, 0)));
  set.rowBytes = p->bytesPerLine;
  set.planeCount = 4;
  set.bitsPerPixel = 1;
  const LONG lineFactor = static_cast<LONG>(StrataPlaneFactor(p, true));
  const LONG planeLines = p->pageHeightPixels * lineFactor;
  if (top >= planeLines) return 1;
  for (int i = 0; i < 4; ++i)
    set.planes[i] = p->pagePlanes[i] ? p->pagePlanes[i] + static_cast<size_t>(std::max<LONG>(top, 0)) * p->bytesPerLine : nullptr;
  if (top < 0) dst.top = top, dst.bottom = bottom - std::max<LONG>(top, 0) + top;
  set.height = static_cast<DWORD>(std::min<LONG>(set.height, planeLines - std::max<LONG>(top, 0)));
  RECTL clip{dst.left, 0, dst.right, static_cast<LONG>(set.height)};
  ScreenSet& screens = ActiveScreens(p);
  // Set from the cell's place on the sheet, not moved on, because successive bands may belong to
  // different cells.
  SetScreenPhase(&screens, dst.left, std::max<LONG>(top, 0));
  if (!TwoBit(p)) {
    const DWORD mask = Translate(p, src.bits, src.stridePixels, src.width, rows, dst, set, clip);
    p->pageInkMask |= mask;
    return mask | 1;
  }
  // Two-bit sheets: the cell's rows in two-bit pixels, then each row into
  // the sheet planes' four lines (bit 0, bit 1, two empty).
  const LONG w = dst.right - dst.left;
  const LONG visible = std::min<LONG>(bottom, p->pageHeightPixels) - std::max<LONG>(top, 0);
  if (w <= 0 || visible <= 0) return 1;
  const DWORD tmpBytes = static_cast<DWORD>(w + 3) / 4;
  std::vector<BYTE> tmp(static_cast<size_t>(4) * visible * tmpBytes, 0);
  StrataPlaneSet two{static_cast<DWORD>(w), static_cast<DWORD>(visible), tmpBytes, 4, 2, 0, {}};
  for (int i = 0; i < 4; ++i) two.planes[i] = tmp.data() + static_cast<size_t>(i) * visible * tmpBytes;
  const RECTL cellDst{0, dst.top, w, dst.bottom};
  const RECTL cellClip{0, 0, w, visible};
  const DWORD mask = Translate(p, src.bits, src.stridePixels, src.width, rows, cellDst, two, cellClip);
  p->pageInkMask |= mask;
  const LONG firstRow = std::max<LONG>(top, 0);
  for (int i = FirstPlane(p); i < 4; ++i) {
    if (!(mask & (0x2u << i)) || !p->pagePlanes[i]) continue;
    for (LONG r = 0; r < visible; ++r) {
      const BYTE* row = two.planes[i] + static_cast<size_t>(r) * tmpBytes;
      BYTE* line0 = p->pagePlanes[i] + static_cast<size_t>(4 * (firstRow + r)) * p->bytesPerLine;
      BYTE* line1 = line0 + p->bytesPerLine;
      for (LONG x = 0; x < w; ++x) {
        const int v = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        const LONG at = dst.left + x;
        if (!v || at < 0 || at >= static_cast<LONG>(p->planeWidthPixels)) continue;
        // A cell may begin in the middle of a byte, so pixels are set one by one, and OR keeps the
        // neighbouring cell's bits in a shared byte. Plane pixel 13 is bit 0x04 of byte 1.
        if (v & 1) line0[at >> 3] |= static_cast<BYTE>(0x80 >> (at & 7));
        if (v & 2) line1[at >> 3] |= static_cast<BYTE>(0x80 >> (at & 7));
      }
    }
  }
  return mask | 1;
}

BOOL OutputStrataNupSheet(StrataPdev* p) {
  const LONG L = p->pageHeightPixels * static_cast<LONG>(StrataPlaneFactor(p, true));
  const DWORD bpl = p->bytesPerLine;
  // Frames and overlay need the whole sheet, and have to be in the planes before any of them is
  // written.
  FinishPagePlanes(p, L);
  for (int i = FirstPlane(p); i < 4; ++i) {
    const BYTE* plane = p->pagePlanes[i];
    if (!plane) continue;
    if (p->jbigEnabled) {
      p->blockFill = static_cast<DWORD>(L);
      if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, nullptr, plane, static_cast<DWORD>(L) * bpl)) return FALSE;
    } else {
      for (LONG at = 0; at < L; at += static_cast<LONG>(p->blockLines)) {
        const LONG n = std::min<LONG>(L - at, static_cast<LONG>(p->blockLines));
        PlaneBuffer& b = p->planes[i];
        std::memcpy(b.buffer, plane + static_cast<size_t>(at) * bpl, static_cast<size_t>(n) * bpl);
        b.fill = static_cast<DWORD>(n) * bpl;
        if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, &b, nullptr, 0)) return FALSE;
      }
    }
  }
  p->blackCleanupPending = FALSE;
  p->blockFill = 0;
  for (BYTE* plane : p->pagePlanes)
    if (plane) std::memset(plane, 0, static_cast<size_t>(L) * bpl);
  return EndStrataPage(p);
}

// Entry for each band. The ready flag tells whether a page or sheet may be written now: plain
// pages have it set throughout, N-up only once the sheet is complete. In N-up, final skips the
// conversion and sends the sheet as it stands.
BOOL OutputStrataBand(SURFOBJ* band, BOOL final) {
  if (!band) return FALSE;
  auto* p = reinterpret_cast<StrataPdev*>(band->dhpdev);
  if (!ValidPdev(p)) return FALSE;
  if (p->lineBufferA) std::memset(p->lineBufferA, 0, p->lineBufferBytes);
  if (p->lineBufferB) std::memset(p->lineBufferB, 0, p->lineBufferBytes);
  BOOL ready = TRUE;
  if (p->nupMode && !final) {
    ready = FALSE;
    if (!ConvertBandToPagePlanes(p, band, &ready)) return FALSE;
  }
  if (ready) {
    BOOL headerJustWritten = FALSE;
    if (!WriteHeaderWhenDue(p, &headerJustWritten)) return FALSE;
    // An N-up sheet starts its page just before it is written, a plain page with its first band.
    if ((p->nupMode || p->bandProgress == 0) && !StartStrataPage(p, headerJustWritten)) return FALSE;
  }
  BOOL ok = TRUE;
  if (p->nupMode) {
    if (ready) ok = OutputStrataNupSheet(p);
  } else {
    ok = TwoBit(p) ? ConvertBandToTwoBitPlanes(p, band) : ConvertBandToPlanes(p, band);
  }
  // With a band surface the converters end the page themselves at its last band.
  if (p->pdevFlags & kPdevBandSurface) return ok;
  return ok ? EndStrataPage(p) : FALSE;
}

// A plane whose mask bit is clear is not scanned, so with 0x10 only black is read. A set bit does
// not settle it: the bytes still decide.
BOOL PagePlanesBlank(const StrataPdev* p, const BYTE* c, const BYTE* m, const BYTE* y, const BYTE* k, DWORD bytes) {
  const BYTE* planes[4] = {c, m, y, k};
  for (int i = 0; i < 4; ++i) {
    if (!(p->pageInkMask & (0x2u << i)) || !planes[i]) continue;
    for (DWORD b = 0; b < bytes; ++b)
      if (planes[i][b]) return FALSE;
  }
  return TRUE;
}

// Takes C, M and Y out of pixels where all four planes are inked, leaving K alone. A pixel
// qualifies if the one below it is four-colour too, or if the horizontal run test keeps it. The
// planes are read as 32-pixel words with the leftmost pixel in bit 31.
void RemoveProcessBlack(StrataPdev* p, BYTE* C, BYTE* M, BYTE* Y, BYTE* K, DWORD bytes) {
  const DWORD line = p->bytesPerLine;
  auto word = [](const BYTE* b, DWORD at) {
    return DWORD{b[at]} << 24 | DWORD{b[at + 1]} << 16 | DWORD{b[at + 2]} << 8 | b[at + 3];
  };
  auto black = [&](DWORD at) { return word(C, at) & word(M, at) & word(Y, at) & word(K, at); };
  auto clear = [&](DWORD at, DWORD bits) {
    for (int i = 0; i < 4; ++i) {
      const BYTE keep = static_cast<BYTE>(~(bits >> (24 - 8 * i)));
      C[at + i] &= keep, M[at + i] &= keep, Y[at + i] &= keep;
    }
  };
  const DWORD words = bytes / 4 * 4;
  // Going left to right and top to bottom matters: the next word and the line below are examined
  // before their own colour is cleared.
  for (DWORD at = 0; at < words; at += 4) {
    DWORD c = black(at);
    if (!c) continue;
    const DWORD below = at + line;
    const DWORD d = (line && below + 4 <= words) ? c & black(below) : 0;
    if (!(c & (c << 1))) {
      c = 0;
    } else {
      // Runs of one or two pixels stay four-colour: drop a run's leftmost bit.
      const bool nextInLine = line && (at + 4) % line != 0 && at + 4 < words;
      // 0 at a line's end, so a run never carries over to the next line.
      const DWORD next = nextInLine ? black(at + 4) : 0;
      int k = 0;
      DWORD out = c;
      // Traced for 0x68000000: the run at bits 30 and 29 loses bit 30 and the single pixel at bit
      // 27 is dropped, so 0x20000000 is left to be cleared.
      for (int bit = 31; bit >= 0; --bit) {
        if (c & (1u << bit)) {
          ++k;
          // A run that reaches the word's end is judged with the next word: a single pixel needs
          // two more there, a pair needs one, to count as a run of three.
          if (bit == 0 && (k == 1 || k == 2)) {
            if (k == 1 && (next & 0xC0000000u) != 0xC0000000u) out &= ~1u;
            if (k == 2 && !(next & 0x80000000u)) out &= ~2u;
          }
        } else {
          if (k == 1 || k == 2) out &= ~(1u << (bit + k));
          k = 0;
        }
      }
      c = out;
    }
    if (c | d) clear(at, c | d);
  }
  // Bytes left over after the last full word are cleared without a run test.
  for (DWORD at = words; at < bytes; ++at) {
    const BYTE all = C[at] & M[at] & Y[at] & K[at];
    C[at] &= static_cast<BYTE>(~all), M[at] &= static_cast<BYTE>(~all), Y[at] &= static_cast<BYTE>(~all);
  }
}

BOOL WriteStrataPagePlanes(StrataPdev* p) {
  const StrataDevmode& dm = p->devmode;
  const LONG L = p->pageHeightPixels * ((Fine600(p) || Fine300(p)) ? 2 : 1);
  const DWORD bpl = p->bytesPerLine;
  const size_t bytes = static_cast<size_t>(L) * bpl;
  const bool plainNup = DmGet32(dm, dmo::layoutMode) == 0 && DmGet32(dm, dmo::pagesPerSide) > 1;
  // A blank N-up sheet is dropped before the header and the page start, so it leaves no trace in
  // the stream. Only single-sided jobs do this.
  if (plainNup && dm.pub.dmDuplex.get() == 1 && DmGet16(dm, dmo::skipBlankPages) &&
      PagePlanesBlank(p, p->pagePlanes[0], p->pagePlanes[1], p->pagePlanes[2], p->pagePlanes[3], static_cast<DWORD>(bytes)))
    return TRUE;
  BOOL headerJustWritten = FALSE;
  if (!WriteHeaderWhenDue(p, &headerJustWritten)) return FALSE;
  if (p->bandProgress == 0 && !StartStrataPage(p, headerJustWritten)) return FALSE;
  // The saved black plane takes the place of the current one, which is freed, and this has to
  // happen before frames and overlay are drawn into it.
  if (p->savedPagePlaneK) {
    GlobalFree(p->pagePlanes[3]);
    p->pagePlanes[3] = p->savedPagePlaneK;
    p->savedPagePlaneK = nullptr;
  }
  FinishPagePlanes(p, L);
  // 0xE covers the ink bits of C, M and Y: a colour page without any of them sends black only.
  const bool four = StrataColourJob(p) && (p->pageInkMask & 0xE);
  // Runs after the overlay merge, so black from the overlay is treated as well.
  if (p->blackCleanupPending && four)
    RemoveProcessBlack(p, p->pagePlanes[0], p->pagePlanes[1], p->pagePlanes[2], p->pagePlanes[3], static_cast<DWORD>(bytes));
  for (int i = four ? 0 : 3; i < 4; ++i) {
    const BYTE* plane = p->pagePlanes[i];
    if (!plane) continue;
    if (p->jbigEnabled && !TwoBit(p)) {
      p->blockFill = static_cast<DWORD>(L);
      if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, nullptr, plane, static_cast<DWORD>(bytes))) return FALSE;
      continue;
    }
    if (TwoBit(p)) {
      // Each two-bit row becomes four stream lines: bit 0, bit 1, two empty.
      const DWORD line = StrataLineBytes(p);
      PlaneBuffer& b = p->planes[i];
      // 64 rows make 256 stream lines, which the plane buffer has to hold.
      for (LONG row = 0; row < L; row += 64) {
        const LONG rows = std::min<LONG>(64, L - row);
        std::memset(b.buffer, 0, b.size);
        for (LONG r = 0; r < rows; ++r) {
          BYTE* out = b.buffer + static_cast<size_t>(4 * r) * line;
          SplitTwoBitRow(plane + static_cast<size_t>(row + r) * bpl, std::min<DWORD>(bpl, 2 * line), out, out + line);
        }
        b.fill = static_cast<DWORD>(4 * rows) * line;
        p->blockFill = static_cast<DWORD>(4 * rows);
        if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, &b, nullptr, 0)) return FALSE;
      }
      continue;
    }
    for (LONG at = 0; at < L; at += static_cast<LONG>(p->blockLines)) {
      const LONG n = std::min<LONG>(L - at, static_cast<LONG>(p->blockLines));
      PlaneBuffer& b = p->planes[i];
      std::memcpy(b.buffer, plane + static_cast<size_t>(at) * bpl, static_cast<size_t>(n) * bpl);
      b.fill = static_cast<DWORD>(n) * bpl;
      p->blockFill = static_cast<DWORD>(n);
      if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, &b, nullptr, 0)) return FALSE;
    }
  }
  p->blackCleanupPending = FALSE;
  p->blockFill = 0;
  for (BYTE* plane : p->pagePlanes)
    if (plane) std::memset(plane, 0, bytes);
  return EndStrataPage(p);
}

BOOL OutputStrataDevicePage(SURFOBJ* surface) {
  if (!surface) return FALSE;
  auto* p = reinterpret_cast<StrataPdev*>(surface->dhpdev);
  if (!ValidPdev(p)) return FALSE;
  // Checked before anything of the page is written; an aborted job gets its record in the stream
  // instead.
  if (EngCheckAbort(surface)) {
    WriteStrataAbortRecord(p);
    return FALSE;
  }
  return WriteStrataPagePlanes(p);
}
