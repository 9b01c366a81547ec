/*
 * Works out the paper, page and poster sizes of an instance and reports them to the engine in
 * GDIINFO and DEVINFO. PclComputePaperGeometry comes first: it stores the paper row, the rotation,
 * the n-up grid and the poster grid in the PclPdev. The raster and vector fill functions then
 * derive the page's pixel size from that state and store it back as the page image size, which the
 * booklet placement reads; poster tiles use the tile size and overlap kept there too. Paper rows
 * are in 1/300 inch, and the results are mostly device pixels.
 */
#include "driver/pcl/gdi/geometry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "driver/common/gdi/module_entries.h"
#include "driver/common/job/job_info.h"
#include "driver/core/cap_ini.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/gdi/font_directory.h"
#include "driver/pcl/gdi/printer_info.h"
#include "platform/files/paths.h"
#include "platform/spooler/devmode.h"

namespace {

constexpr LONG kMaxPixels = 1 << 20;  // no page side is longer (64 m at 1200 dpi... and far beyond paper)

// Converts 1/300 inch to device pixels, rounding down: 2480 units at 600 dpi give 4960. The
// product is formed in 64 bits, and a negative size becomes 0.
LONG Pixels(DWORD dpi, LONG units) {
  const int64_t v = static_cast<int64_t>(dpi) * units / 300;
  return static_cast<LONG>(std::clamp<int64_t>(v, 0, kMaxPixels));
}

// Computes a * b / c, truncated toward zero, and answers 0 for a zero divisor, so callers can pass
// an empty page length. The clamp to the LONG range acts on the quotient; the product itself must
// fit in 64 bits.
LONG MulDivSafe(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  return static_cast<LONG>(std::clamp<int64_t>(a * b / c, INT32_MIN, INT32_MAX));
}

// The built-in logical-page offset table: one row per row of the common
// paper table, {paper id, x, y} in 1/300 inch.
struct OffsetRow {
  // The row's position matters as much as its id: GetLogicalPageShift uses one index for this
  // table and for the common paper table.
  WORD paperId;
  SHORT x, y;
};
const OffsetRow* LogicalOffsets() {
  static OffsetRow rows[kMaxPapers] = {};
  // The static initialiser fills the table once, on the first call. Rows past the list stay
  // zeroed, and their paper id 0 never matches because the lookup refuses id 0.
  static const bool filled = [] {
    const WORD ids[] = {9,   11,  70,  13,  263, 1,   5,   14,  7,   43,  82,  73,  74,  91,  264, 27,  28,  20, 37,
                        256, 19,  30,  266, 8,   12,  267, 268, 3,   269, 270, 271, 30,  256, 71,  72,  274, 257, 258,
                        259, 260, 261, 262, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 6};
    for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i) rows[i] = {ids[i], 50, 50};
    // These two rows are replaced by position, counted from 0, so inserting an id earlier in the
    // list means moving both indexes.
    rows[31] = {30, 128, 50};   // the second row of paper 30
    rows[45] = {278, 37, 0};
    return true;
  }();
  (void)filled;
  return rows;
}

bool HasDriverScaling(const PclPdev* p) { return p->devmode.detailBits.get() & kDetailDriverScaling; }
// A missing or negative percentage counts as 100, so the result can be used as a divisor.
LONG ScalePercent(const PclPdev* p) {
  const LONG s = static_cast<LONG>(p->devmode.driverScale.get());
  return s > 0 ? s : 100;
}

// The printable size kept inside the paper's aspect ratio.
void FitAspect(LONG& w, LONG& h, LONG paperW, LONG paperL) {
  if (paperW <= 0 || paperL <= 0 || w <= 0 || h <= 0) return;
  // Finds the width that the height allows and shrinks whichever side is too long, so neither side
  // ever grows. With a 4800 x 6600 area on 2480 x 3508 paper the allowed width is 4665, so w drops
  // to 4665 and h stays.
  const int64_t fitW = static_cast<int64_t>(h) * paperW / paperL;
  if (fitW <= w) w = static_cast<LONG>(fitW);
  else h = static_cast<LONG>(static_cast<int64_t>(w) * paperL / paperW);
}

// Landscape exchanges the paper's two sides, while the printable size and the margins come from
// the row's own landscape block and are not exchanged.
void CopyBlock(const PaperRow& r, PaperRecord& out, bool landscape) {
  const PrintableArea& a = landscape ? r.landscape : r.portrait;
  out.width = landscape ? r.height.get() : r.width.get();
  out.length = landscape ? r.width.get() : r.height.get();
  out.printableWidth = a.width.get();
  out.printableLength = a.height.get();
  out.offsetX = a.marginX.get();
  out.offsetY = a.marginY.get();
}

// Reads the paper row and the rotation kept in the instance, so it is valid only after
// PclComputePaperGeometry has stored them.
PaperRecord CurrentRecord(const PclPdev* p) {
  PaperRecord r{};
  CopyBlock(p->paper, r, p->rotated);
  return r;
}

void SetFont(LOGFONTW& f, LONG height, BYTE pitch, BYTE charset, const char16_t* face) {
  f = {};
  f.lfHeight = height;
  f.lfWeight = 400;
  f.lfPitchAndFamily = pitch;
  f.lfCharSet = charset;
  // Copying stops one short of the array, so the cleared structure supplies the terminating null.
  // A null face leaves the name empty.
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) f.lfFaceName[i] = face[i];
}

// The printer data DefaultFont, read with the others at creation.
void ReadDefaultFont(const PclPdev* p, WCHAR* face, DWORD chars) {
  DWORD i = 0;
  for (; i + 1 < chars && p->printerData.defaultFont[i]; ++i) face[i] = p->printerData.defaultFont[i];
  face[i] = 0;
}

HPALETTE NewPalette(PclPdev* p) {
  // The instance owns a single palette, so an earlier one is deleted before its handle is
  // overwritten. When creation fails the field holds null, and the callers return FALSE.
  if (p->palette) EngDeletePalette(p->palette);
  p->palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  return p->palette;
}

}  // namespace

// Turns the halftone matrix width into the code for ulHTPatternSize. Widths 24 and 32 share a
// code, and a width not listed gets 17.
ULONG HalftonePatternSize(DWORD w) {
  switch (w) {
    case 8: return 7;
    case 12: return 11;
    case 16: return 15;
    case 24:
    case 32: return 18;
    default: return 17;
  }
}

DWORD LeastCommonMultiple(DWORD a, DWORD b) {
  if (!a || !b) return 0;
  DWORD x = a, y = b;
  while (y) {
    const DWORD t = x % y;
    x = y;
    y = t;
  }
  // Euclid's loop leaves the greatest common divisor in x. Dividing before multiplying keeps the
  // intermediate value small: for 12 and 8, x ends as 4 and 12 / 4 * 8 gives 24. A zero operand
  // was answered with 0 above.
  return a / x * b;
}

// Compares the four scale and rotation terms exactly and ignores any translation. A null matrix is
// not an identity.
BOOL IsIdentityScaleXform(PclPdev*, const FLOAT* m) {
  return m && m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[3] == 1.0f;
}

// Returns 1 whether or not a paper was found. On a miss the row stays untouched, so a caller must
// clear it first and test its paperId afterwards, as PclComputePaperGeometry does.
int CopyPaperRowForPdev(LPCWSTR model, const ModelCaps* caps, WORD paperId, PaperRow* row, WORD size[3]) {
  if (!caps || !row) return 1;
  // Ids 263 and 264 have no search of their own: both are looked up under 256, the custom size
  // row, and get their id back further down.
  const WORD look = paperId == 263 || paperId == 264 ? 256 : paperId;
  const PaperRow* found = nullptr;
  const DWORD count = std::min<DWORD>(caps->papers.count.get(), kMaxPapers);
  for (DWORD i = 0; i < count && !found; ++i) {
    const DWORD r = caps->papers.rows[i].get();
    // The model lists its papers as indexes into the common table. An index out of range is
    // skipped, and the first match ends the search.
    if (r < kMaxPapers && CommonPaperRows()[r].paperId.get() == look) found = &CommonPaperRows()[r];
  }
  if (!found) return 1;
  *row = *found;
  if ((caps->flags.get() & kCapShortMenu) && caps->modelId.get() == 1) {
    const WORD id = row->nameId.get();
    row->nameId.set(id == 300 ? 346 : id == 303 ? 348 : id == 305 ? 347 : id);
  }
  if (look == 256) {
    // The custom row takes its paper size from the model's limits when there are any and otherwise
    // keeps the table's. The printable size is then rebuilt as the paper less the margin on both
    // sides, so a width of 2550 with a margin of 50 leaves 2450.
    const SizeLimits* limits = GetCustomSizeLimits(caps);
    if (limits) {
      row->width.set(static_cast<WORD>(limits->maxWidthDots.get()));
      row->height.set(static_cast<WORD>(limits->maxHeightDots.get()));
    }
    const int w = row->width.get() - 2 * row->portrait.marginX.get();
    const int h = row->height.get() - 2 * row->portrait.marginY.get();
    row->portrait.width.set(static_cast<WORD>(std::max(w, 0)));
    row->portrait.height.set(static_cast<WORD>(std::max(h, 0)));
    row->landscape = row->portrait;
    std::memcpy(row->landscapeText, row->portraitText, sizeof row->landscapeText);
    const bool asked = paperId == 263 || paperId == 264;
    // A request for 263 or 264 keeps its id, with attributes 1. A request for 256 itself becomes
    // 264 with attributes 7, which includes the 0x2 bit that PclComputePaperGeometry tests for
    // raster instances.
    row->paperId.set(asked ? paperId : 264);
    row->attributes.set(asked ? 1 : 7);
  }
  if (size) {
    // Reports the printable size, not the paper size, in hundredths of a millimetre: 300 units are
    // one inch and give 300 * 254 / 30 = 2540.
    size[0] = row->paperId.get();
    size[1] = static_cast<WORD>(row->portrait.width.get() * 254 / 30);
    size[2] = static_cast<WORD>(row->portrait.height.get() * 254 / 30);
  }
  (void)model;
  return 1;
}

POINT GetLogicalPageShift(const ModelCaps* caps, SHORT orientation, WORD paperId) {
  POINT out{0, 0};
  if (!caps) return out;
  const WORD look = paperId == 263 || paperId == 264 ? 256 : paperId;
  const OffsetRow* table = LogicalOffsets();
  // There is no early exit, so when a model lists two rows of one paper the later one supplies the
  // shift. This differs from CopyPaperRowForPdev, where the first one wins.
  for (size_t i = 0; i < kMaxPapers; ++i) {
    const DWORD r = caps->papers.rows[i].get();
    if (r >= kMaxPapers || table[r].paperId != look || !look) continue;
    const PaperRow& row = CommonPaperRows()[r];
    const PrintableArea& a = orientation == 1 ? row.portrait : row.landscape;
    // The shift is the row's margin less the built-in offset: a margin of 60 against an offset of
    // 50 moves the page by 10. Without a match it stays at 0, 0.
    out = {a.marginX.get() - table[r].x, a.marginY.get() - table[r].y};
  }
  return out;
}

// Must run after the n-up grid and the final rotation are known, because it reads both. Booklets
// and one-up jobs leave the order fields as they were.
void PclSetNupOrder(PclPdev* p) {
  if (p->devmode.layoutMode.get() == 1 || !(p->nupMode & 1)) return;
  const DWORD word = p->devmode.nupOrder.get();
  DWORD portrait = word & 0xFFFF, landscape = word >> 16;
  // With two pages on a sheet, the landscape orders 4 and 1 are replaced by 8 and 2 before the
  // choice is made. The portrait order stays as given.
  if (p->nupColumns * p->nupRows == 2) {
    if (landscape == 4) landscape = 8;
    else if (landscape == 1) landscape = 2;
  }
  const bool landscapePage = p->devmode.pub.dmOrientation.get() == 2;
  p->nupOrder = landscapePage ? landscape : portrait;
  p->nupOrderOrientation = landscapePage ? 2 : 1;
  const SHORT across = p->devmode.landscapeDirection.get();
  // The direction is inverted when the sheet's rotation agrees with the order being 2 or 4. On an
  // unturned sheet, order 8 is neither, so both sides are false and a direction of 0 becomes 1;
  // order 2 there keeps the 0.
  if (p->rotated == (p->nupOrder == 2 || p->nupOrder == 4))
    p->devmode.portraitDirection.set(static_cast<SHORT>(1 - across));
  else
    p->devmode.portraitDirection.set(across);
}

// Must come before the GDIINFO functions, which read what it stores. FALSE means an unknown paper,
// a user size of zero or less, or a poster overlap as large as a tile; by the last case the
// instance has already been changed.
BOOL PclComputePaperGeometry(PclPdev* p) {
  DriverDevmode& dm = p->devmode;
  const bool saved = dm.layoutMode.get() == 2 && (p->savedPaper.flags & 1);
  const WORD paperId = static_cast<WORD>(saved ? p->savedPaper.paper : dm.pub.dmPaperSize.get());
  // The saved custom sizes keep their saved width and length.
  const bool savedSize = saved && (paperId == 263 || paperId == 264 || (paperId >= 275 && paperId <= 277) ||
                                   paperId == 279);
  // Cleared so that a paper the model lacks shows as paperId 0. Paper 278 may go on without a row,
  // since its size comes from the DEVMODE.
  PaperRow row{};
  CopyPaperRowForPdev(p->modelName, &p->caps, paperId, &row, nullptr);
  const bool longPaper = paperId == 278;
  if (!row.paperId.get() && !longPaper) return FALSE;
  if (longPaper || (row.attributes.get() & kPaperUserSized)) {
    // Sizes from the DEVMODE (0.1 mm); the printable size less the margins.
    const LONG w = (savedSize ? p->savedPaper.width : dm.pub.dmPaperWidth.get()) * 300 / 254;
    const LONG l = (savedSize ? p->savedPaper.length : dm.pub.dmPaperLength.get()) * 300 / 254;
    if (w <= 0 || l <= 0) return FALSE;
    row.paperId.set(paperId);
    row.width.set(static_cast<WORD>(std::min<LONG>(w, 0xFFFF)));
    row.height.set(static_cast<WORD>(std::min<LONG>(l, 0xFFFF)));
    for (PrintableArea* a : {&row.portrait, &row.landscape}) {
      a->width.set(static_cast<WORD>(std::max<LONG>(0, w - 2 * a->marginX.get())));
      a->height.set(static_cast<WORD>(std::max<LONG>(0, l - 2 * a->marginY.get())));
    }
    p->longPaper = longPaper;
  }
  p->paper = row;
  p->paperId = paperId;
  // The orientation counts only when dmFields declares it; otherwise the page is taken as
  // portrait.
  p->rotated = (dm.pub.dmFields.get() & DM_ORIENTATION) && dm.pub.dmOrientation.get() == 2;
  const LONG columns = dm.nupColumns.get(), rows = dm.nupRows.get();
  p->nupColumns = columns > 0 ? columns : 1;
  p->nupRows = rows > 0 ? rows : 1;
  p->nupMode = 0;
  // Posters never use n-up. The mode ends as 0 for one page, 1 for a square grid and 3 for an
  // oblong one.
  if (dm.layoutMode.get() != 2 && (p->nupColumns != 1 || p->nupRows != 1)) {
    p->nupMode = 1;
    if (p->nupColumns != p->nupRows) p->nupMode |= 2;
  }
  // An oblong grid turns the sheet against the pages, so that its cells
  // take the pages' shape (two portrait pages side by side on a landscape
  // sheet).
  if (p->nupMode & 2) p->rotated = !p->rotated;
  if (p->rotated) p->status |= kStatusPageRotated;
  // The order depends on the rotation, so this call has to follow the turn for an oblong grid
  // above.
  PclSetNupOrder(p);
  const PaperRecord r = CurrentRecord(p);
  const DWORD dpi = p->resolution ? p->resolution : 600;
  // Kept in hundredths of a millimetre, unlike the pixel sizes below: 2480 units give 20997.
  p->paperWidth = static_cast<DWORD>(static_cast<int64_t>(r.width) * 254 / 30);
  p->paperHeight = static_cast<DWORD>(static_cast<int64_t>(r.length) * 254 / 30);
  p->physWidth = Pixels(dpi, r.width);
  p->physHeight = Pixels(dpi, r.length);
  p->printableWidth = Pixels(dpi, r.printableWidth);
  p->printableHeight = Pixels(dpi, r.printableLength);
  p->offsetX = p->baseX = Pixels(dpi, r.offsetX);
  p->offsetY = p->baseY = Pixels(dpi, r.offsetY);
  // The sheet and tile sizes are taken before the poster branch enlarges the printable size, so
  // they describe a single sheet.
  p->sheetWidth = p->printableWidth;
  p->sheetHeight = p->printableHeight;
  p->posterColumns = p->posterRows = 1;
  p->posterTileWidth = static_cast<LONG>(p->printableWidth), p->posterTileHeight = static_cast<LONG>(p->printableHeight);
  if (dm.layoutMode.get() == 2) {
    // The poster page is its sheets' printable areas side by side, each
    // overlapping the next by the overlap width (one 1/300 inch without it).
    LONG columns = 1, rows = 1;
    switch (dm.posterSheets.get()) {
      case 4: columns = rows = 2; break;
      case 9: columns = rows = 3; break;
      case -1:
        columns = std::clamp<LONG>(dm.posterColumns.get(), 1, 4);
        rows = std::clamp<LONG>(dm.posterRows.get(), 1, 4);
        break;
      // Other values mean two sheets, side by side for landscape and one above the other for
      // portrait.
      default: (dm.pub.dmOrientation.get() == 2 ? columns : rows) = 2; break;
    }
    const LONG width = (dm.posterFlags.get() & 0x8) ? dm.overlapWidth.get() : 0;
    // The overlap setting is in tenths of a millimetre: 100 at 600 dpi gives 236 pixels, and
    // without a setting 600 / 300 gives 2.
    const LONG d = width > 0 ? MulDivSafe(width, static_cast<LONG>(dpi), 254) : static_cast<LONG>(dpi) / 300;
    p->posterOverlap = static_cast<DWORD>(d);
    p->posterColumns = columns, p->posterRows = rows;
    const LONG w = p->posterTileWidth, h = p->posterTileHeight;
    // Each tile advances by its size less the overlap, so the overlap has to be smaller than both
    // sides.
    if (d >= w || d >= h) return FALSE;
    // Every seam is counted once: two tiles of 4800 with an overlap of 236 span 9364.
    p->printableWidth = static_cast<DWORD>(columns * w - (columns - 1) * d);
    p->printableHeight = static_cast<DWORD>(rows * h - (rows - 1) * d);
  }
  if (p->raster && (row.attributes.get() & 0x2) && !p->rotated)
    p->devmode.optionBits424.set(static_cast<WORD>(p->devmode.optionBits424.get() ^ 0x3));
  return TRUE;
}

namespace {

// A poster's page: the application draws the whole poster, at the device's
// resolution, the sheets' printable areas (each the page a one-up job draws
// on, the GDIINFO size given) side by side, less their overlaps. FALSE
// when the job is no poster of more than one sheet.
bool PosterPage(PclPdev* p, GDIINFO* a) {
  if (p->devmode.layoutMode.get() != 2 || p->posterColumns * p->posterRows <= 1) return false;
  const LONG d = static_cast<LONG>(p->posterOverlap);
  // The tile takes the final GDIINFO size here, replacing the value set by
  // PclComputePaperGeometry. Two tiles of 4665 with an overlap of 236 then give 2 * 4429 + 236 =
  // 9094. Call it once per filled structure, because the physical size is multiplied in place.
  p->posterTileWidth = static_cast<LONG>(a->ulHorzRes), p->posterTileHeight = static_cast<LONG>(a->ulVertRes);
  p->printableWidth = static_cast<DWORD>(std::max<LONG>(1, p->posterColumns * (p->posterTileWidth - d) + d));
  p->printableHeight = static_cast<DWORD>(std::max<LONG>(1, p->posterRows * (p->posterTileHeight - d) + d));
  a->ulHorzRes = p->printableWidth, a->ulVertRes = p->printableHeight;
  a->szlPhysSize.cx *= p->posterColumns, a->szlPhysSize.cy *= p->posterRows;
  return true;
}

}  // namespace

// Centres a page image in its cell of a g by f grid and returns the cell's offset plus half the
// free space. The image size must already have been stored by a GDIINFO function.
POINTL PclBookletPageOrigin(const PclPdev* p, LONG g, LONG f, LONG column, LONG row) {
  LONG w = p->pageImageWidth, h = p->pageImageHeight;
  if (p->rotation == 90 || p->rotation == 270) std::swap(w, h);
  LONG sw = static_cast<LONG>(p->sheetWidth), sh = static_cast<LONG>(p->sheetHeight);
  // Turns the sheet so that its longer side carries the longer side of the grid. For a 2 x 1 grid
  // a 4800 x 6600 sheet becomes 6600 x 4800 with cells 3300 wide; an image 3200 wide in column 1
  // starts at 3300 + 50 = 3350.
  if (g != f && (g > f) != (sw > sh)) std::swap(sw, sh);
  g = std::max<LONG>(g, 1), f = std::max<LONG>(f, 1);
  const LONG cw = sw / g, ch = sh / f;
  // Columns and rows outside the grid are pulled to its edge, and an image larger than its cell
  // starts at the cell's corner instead of before it.
  return {std::clamp<LONG>(column, 0, g - 1) * cw + std::max<LONG>(0, (cw - w) / 2),
          std::clamp<LONG>(row, 0, f - 1) * ch + std::max<LONG>(0, (ch - h) / 2)};
}

POINTL PclPosterTileOrigin(const PclPdev* p, DWORD tile) {
  const LONG columns = std::max<LONG>(1, p->posterColumns), rows = std::max<LONG>(1, p->posterRows);
  // Tiles run row by row, and numbers beyond the last sheet start over: on a 2 x 2 poster both 3
  // and 7 mean the second tile of the second row.
  const LONG t = static_cast<LONG>(tile % static_cast<DWORD>(columns * rows));
  const LONG d = static_cast<LONG>(p->posterOverlap);
  return {(t % columns) * (p->posterTileWidth - d), (t / columns) * (p->posterTileHeight - d)};
}

// Writes two short lines for each tile corner that borders another sheet and returns how many were
// written. A tile with neighbours on all sides fills all eight places, so the array may not be
// smaller. The first tile of a 2 x 2 poster gets six.
int PclPosterCutMarks(const PclPdev* p, DWORD tile, POINTL inset, PosterMark marks[8]) {
  const LONG columns = std::max<LONG>(1, p->posterColumns), rows = std::max<LONG>(1, p->posterRows);
  const LONG t = static_cast<LONG>(tile % static_cast<DWORD>(columns * rows));
  const LONG column = t % columns, row = t / columns;
  // The marks are 3 mm long, which is 70 pixels at 600 dpi.
  const LONG length = static_cast<LONG>(p->resolution) * 30 / 254;
  const LONG w = p->posterTileWidth, h = p->posterTileHeight;
  int n = 0;
  for (int corner = 0; corner < 4; ++corner) {
    // Bit 0 of the corner number selects the right side and bit 1 the bottom. The signs below make
    // both lines run from the corner into the tile.
    const bool right = corner & 1, bottom = corner & 2;
    const bool neighbourAcross = right ? column + 1 < columns : column > 0;
    const bool neighbourDown = bottom ? row + 1 < rows : row > 0;
    if (!neighbourAcross && !neighbourDown) continue;  // a corner of the whole poster
    const LONG sx = right ? -1 : 1, sy = bottom ? -1 : 1;
    // On the tile, not on its edge: a line along the frame's edge is cut
    // by the frame (the sheet's borders keep in by as much).
    const POINTL at{right ? w - inset.x - 2 : inset.x + 1, bottom ? h - inset.y - 2 : inset.y + 1};
    marks[n++] = {at, {at.x + sx * length, at.y}};
    marks[n++] = {at, {at.x, at.y + sy * length}};
  }
  return n;
}

// Fills the fields common to both kinds of instance and sets several to neutral values, among them
// flTextCaps and flRaster, so callers must set their own afterwards. With scaled set, the driver's
// percentage is applied to the page size.
void PclFillGdiInfo(PclPdev* p, GDIINFO* g, const PaperRecord& paper, BOOL scaled) {
  const DWORD dpi = p->resolution ? p->resolution : 600;
  const LONG dmScale = p->devmode.pub.dmScale.get() > 0 ? p->devmode.pub.dmScale.get() : 100;
  g->ulVersion = 0x500;
  g->ulTechnology = DT_RASPRINTER;
  // Hundredths of a millimetre divided by the percentage give millimetres: 20997 at 100 is 209,
  // and at 50 it is 419, the larger page that the application lays out.
  g->ulHorzSize = p->paperWidth / dmScale;
  g->ulVertSize = p->paperHeight / dmScale;
  LONG w = Pixels(dpi, paper.printableWidth), h = Pixels(dpi, paper.printableLength);
  if (p->nupMode & 1) {
    // N-up pages give up a small strip of the sheet before it is divided, 16 pixels at 600 dpi;
    // booklets give up none.
    const LONG edge = p->devmode.layoutMode.get() == 1 ? 0 : static_cast<LONG>(dpi * 2 / 75);
    // The grid as the sheet lies: a turned sheet has the rows across.
    const LONG across = static_cast<LONG>(p->rotated ? p->nupRows : p->nupColumns);
    const LONG down = static_cast<LONG>(p->rotated ? p->nupColumns : p->nupRows);
    w = std::max<LONG>(0, (w - edge)) / std::max<LONG>(across, 1);
    h = std::max<LONG>(0, (h - edge)) / std::max<LONG>(down, 1);
  }
  // A page on a sheet turned against it has the sheet's sides exchanged.
  if (p->nupMode & 2) FitAspect(w, h, paper.length, paper.width);
  else FitAspect(w, h, paper.width, paper.length);
  if (scaled && HasDriverScaling(p)) {
    w = MulDivSafe(w, ScalePercent(p), 100);
    h = MulDivSafe(h, ScalePercent(p), 100);
  }
  g->ulHorzRes = static_cast<ULONG>(w);
  g->ulVertRes = static_cast<ULONG>(h);
  g->cBitsPixel = 24;
  g->cPlanes = 1;
  g->ulNumColors = 8;
  g->flRaster = 0;
  // Pixels per inch from the page and paper sizes: 4960 pixels over 20997 at scale 100 give 6000,
  // and the last division makes 600. An n-up or reduced page reports a lower value. Paper without
  // a size gives 0.
  const LONG logX = p->paperWidth ? MulDivSafe(static_cast<int64_t>(dmScale) * g->ulHorzRes, 254, p->paperWidth) / 10 : 0;
  const LONG logY = p->paperHeight ? MulDivSafe(static_cast<int64_t>(dmScale) * g->ulVertRes, 254, p->paperHeight) / 10 : 0;
  g->ulLogPixelsX = static_cast<ULONG>(logX);
  g->ulLogPixelsY = static_cast<ULONG>(logY);
  g->flTextCaps = 0;
  g->ulDACRed = g->ulDACGreen = g->ulDACBlue = 0;
  g->ulAspectX = g->ulAspectY = 500;
  g->ulAspectXY = 707;
  g->xStyleStep = g->yStyleStep = 1;
  g->denStyleStep = static_cast<LONG>(dpi / 25);
  // Offsets and paper size on both axes use the vertical ratio of page pixels to printable length.
  // With 6600 pixels over 3300 units an offset of 50 becomes 100.
  const LONG len = paper.printableLength;
  g->ptlPhysOffset = {MulDivSafe(paper.offsetX, g->ulVertRes, len), MulDivSafe(paper.offsetY, g->ulVertRes, len)};
  g->szlPhysSize = {MulDivSafe(paper.width, g->ulVertRes, len), MulDivSafe(paper.length, g->ulVertRes, len)};
  FillDeviceColorInfo(g->ciDevice);
  g->ulDevicePelsDPI = 0;
}

BOOL PclFillRasterGdiInfo(PclPdev* p, ULONG size, GDIINFO* out) {
  if (!out) return FALSE;
  GDIINFO g{};
  // Works on a full local copy and moves at most size bytes each way, so a caller with a shorter
  // structure is not overrun and fields not set here keep their values.
  std::memcpy(&g, out, std::min<size_t>(size, sizeof g));
  PclFillGdiInfo(p, &g, CurrentRecord(p), TRUE);
  // The poster enlargement must follow the fill, and the image size is recorded last so that it
  // covers the whole poster.
  PosterPage(p, &g);
  p->pageImageWidth = static_cast<LONG>(g.ulHorzRes), p->pageImageHeight = static_cast<LONG>(g.ulVertRes);
  g.ulPrimaryOrder = 4;
  g.ulHTOutputFormat = 6;
  g.flHTFlags = 0;
  g.ulHTPatternSize = HalftonePatternSize(p->matrixWidth);
  std::memcpy(out, &g, std::min<size_t>(size, sizeof g));
  return TRUE;
}

// Computes the page with driver scaling in a and without it in b, then makes room for the binding
// margin. If the free space is too small, the paper record is reduced and a second pass recomputes
// everything from it; otherwise the first pass is final.
BOOL PclFillVectorGdiInfo(PclPdev* p, ULONG size, GDIINFO* out) {
  if (!out) return FALSE;
  GDIINFO a{}, b{};
  std::memcpy(&a, out, std::min<size_t>(size, sizeof a));
  a.flTextCaps = 0x1817;
  a.ulPrimaryOrder = 0;
  a.ulHTPatternSize = 5;
  a.ulHTOutputFormat = 6;
  a.flHTFlags = 2;
  PaperRecord paper = CurrentRecord(p);
  const bool booklet = p->devmode.layoutMode.get() == 1;
  // The page's own printable length and width: the reduction for a binding
  // margin below shrinks the record, not the paper the image is placed on.
  const LONG L = Pixels(p->resolution, paper.printableLength), W = Pixels(p->resolution, paper.printableWidth);
  for (int pass = 0; pass < 2; ++pass) {
    const GDIINFO keep = a;
    PclFillGdiInfo(p, &a, paper, TRUE);
    // PclFillGdiInfo has just overwritten or cleared these fields, so the vector values go back in
    // after each fill.
    a.flTextCaps = keep.flTextCaps, a.ulPrimaryOrder = 0, a.ulHTPatternSize = 5, a.ulHTOutputFormat = 6, a.flHTFlags = 2;
    PclFillGdiInfo(p, &b, paper, FALSE);
    if (a.ulHorzRes && a.ulVertRes)
      p->scale = static_cast<WORD>(std::min<int64_t>(
          {static_cast<int64_t>(b.ulHorzRes) * 1000 / a.ulHorzRes, static_cast<int64_t>(b.ulVertRes) * 1000 / a.ulVertRes,
           0xFFFF}));
    LONG o = 0;
    if (booklet) {
      const bool four = p->devmode.bookletFlags.get() & 0x20;
      const bool landscape = p->devmode.pub.dmOrientation.get() == 2;
      LONG e = (!four && landscape) || (four && !landscape) ? static_cast<LONG>(b.ulVertRes) : static_cast<LONG>(b.ulHorzRes);
      if (HasDriverScaling(p)) e = MulDivSafe(e, 100, ScalePercent(p));
      // Half of what the sheet's length has left beside two pages.
      o = (L - 2 * e) / 2;
    }
    LONG m = p->bindingMargin;
    const WORD binding = p->devmode.bandArea.get();
    const bool lengthAxis = !(binding & 1);
    LONG image = lengthAxis ? static_cast<LONG>(p->rotated ? b.ulHorzRes : b.ulVertRes)
                            : static_cast<LONG>(p->rotated ? b.ulVertRes : b.ulHorzRes);
    if (HasDriverScaling(p)) image = MulDivSafe(image, 100, ScalePercent(p));
    // With n-up the page keeps no spare: the margin always reduces it.
    LONG s = (p->nupMode & 1) ? 0 : (lengthAxis ? L : W) - image;
    // Reduces only in the first pass, so the loop cannot reduce twice. A booklet is reduced when
    // its spare is less than the margin; other jobs need bit 0x10 set and too little spare on the
    // binding axis.
    if (pass == 0 && m > 0 && (2 * o < m || (!booklet && (binding & 0x10) && s < m))) {
      if (booklet) m -= 2 * o;
      s = std::min(s, m);
      LONG& side = lengthAxis ? paper.printableLength : paper.printableWidth;
      LONG& other = lengthAxis ? paper.printableWidth : paper.printableLength;
      const LONG side0 = side;
      const LONG mUnits = MulDivSafe(m, 300, p->resolution ? p->resolution : 600);
      const LONG sUnits = MulDivSafe(s, 300, p->resolution ? p->resolution : 600);
      // Reduces the side so that the image, not the sheet, gives way by the missing part. For a
      // side of 3300, a margin of 100 and a spare of 40, the image goes from 3260 to 3200 and the
      // side becomes 3200 * 3300 / 3260 = 3239. The other side follows in the same ratio, keeping
      // the page's shape.
      side = (p->nupMode & 1) ? side - mUnits : (side0 - sUnits ? MulDivSafe(side0 - mUnits, side0, side0 - sUnits) : side0);
      other = side0 ? MulDivSafe(other, side, side0) : other;
      continue;  // step 2 again with the reduced sizes
    }
    if (booklet) {
      // With a length of 6600, a spare of 50 and a margin of 80, the offset is 50 - 40 = 10 and
      // the centre 3300 + 40 = 3340.
      p->halfOffset = o < m ? o - m / 2 : o / 2;
      p->halfCentre = L / 2 + (o < m ? m / 2 : o / 2);
    } else {
      p->halfOffset = (!(binding & 0x10) || !m) ? 0 : (lengthAxis ? (W - static_cast<LONG>(a.ulHorzRes)) / 2 : (L - static_cast<LONG>(a.ulVertRes)) / 2);
    }
    break;
  }
  if (HasDriverScaling(p)) {
    // Takes the percentage out of the reported size again, after p->scale has recorded the ratio:
    // 2400 at 50 percent goes back to 4800.
    a.ulHorzRes = static_cast<ULONG>(MulDivSafe(a.ulHorzRes, 100, ScalePercent(p)));
    a.ulVertRes = static_cast<ULONG>(MulDivSafe(a.ulVertRes, 100, ScalePercent(p)));
  }
  // The poster multiplies the physical size in a only, so it is copied to b, from which the final
  // value is taken below.
  if (PosterPage(p, &a)) b.szlPhysSize = a.szlPhysSize;
  p->pageImageWidth = static_cast<LONG>(a.ulHorzRes), p->pageImageHeight = static_cast<LONG>(a.ulVertRes);
  if (!p->capBit25) a.szlPhysSize = {0, 0};
  else a.szlPhysSize = b.szlPhysSize;
  // The n-up sheet is the paper's printable area; its cells divide it.
  p->sheetWidth = p->printableWidth;
  p->sheetHeight = p->printableHeight;
  std::memcpy(out, &a, std::min<size_t>(size, sizeof a));
  return TRUE;
}

BOOL PclFillRasterDevInfo(PclPdev* p, ULONG size, DEVINFO* out) {
  if (!out) return FALSE;
  DEVINFO d{};
  std::memcpy(&d, out, std::min<size_t>(size, sizeof d));
  d.flGraphicsCaps = GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_MONO_DITHER | GCAPS_DITHERONREALIZE;
  WCHAR face[LF_FACESIZE];
  ReadDefaultFont(p, face, LF_FACESIZE);
  if (face[0]) {
    for (int i = 0; i < LF_FACESIZE; ++i) d.lfDefaultFont.lfFaceName[i] = face[i];
    d.lfDefaultFont.lfCharSet = 1;
  }
  d.iDitherFormat = BMF_24BPP;
  d.cxDither = static_cast<USHORT>(p->matrixWidth);
  d.cyDither = static_cast<USHORT>(p->matrixHeight);
  d.hpalDefault = NewPalette(p);
  // Without a palette the caller's structure is left untouched, because the local copy is written
  // back only at the end.
  if (!d.hpalDefault) return FALSE;
  std::memcpy(out, &d, std::min<size_t>(size, sizeof d));
  return TRUE;
}

BOOL PclFillDevInfo(PclPdev* p, ULONG size, DEVINFO* out) {
  if (!out) return FALSE;
  DEVINFO d{};
  std::memcpy(&d, out, std::min<size_t>(size, sizeof d));
  WCHAR path[MAX_PATH];
  char application[kPrintingApplicationBytes];
  GetJobInfoDllPath(p->printer, p->modelName, path, MAX_PATH);
  CallJobInfoModule(path, application);
  GetJobInfoWmkPath(p->printer, p->modelName, path, MAX_PATH);
  std::string native;
  struct stat st;
  // True only for a nonempty path that converts to a native one and names a regular file; a folder
  // does not count.
  const bool wmkExists = path[0] && ze::files::ToNativePath(std::u16string_view(path), native) &&
                         ::stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  d.flGraphicsCaps = 0x2000011F;
  const DriverDevmode& dm = p->devmode;
  const LONG layout = dm.layoutMode.get();
  // Journaling is switched off only for plain jobs: one special layout, watermark, manual duplex,
  // preview or similar setting is enough to leave this bit unset here.
  if (layout == 0 && !(dm.longPaperFlags.get() & 1) && !dm.flag400.get() && !(dm.watermarkFlags.get() & 1) &&
      !dm.manualDuplex.get() && !(dm.detailBits.get() & 0x8000) && !dm.preview.get())
    d.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  // The order of these tests matters. This clears the bit for the named host process when the file
  // exists, but the next line can set it again for a booklet.
  if (std::strcmp(application + kPrintingExecutableAt, "splwow64.exe") == 0 && wmkExists) d.flGraphicsCaps &= ~GCAPS_DONTJOURNAL;
  if (layout == 1 && dm.zero264.get()) d.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  if (p->fonts && p->fontCount) {
    // Ten points in pixels, rounded: (6000 + 36) / 72 gives 83 at 600 dpi. The minus sign asks for
    // character height instead of cell height.
    const LONG height = -static_cast<LONG>((p->resolution * 10 + 36) / 72);
    WCHAR face[LF_FACESIZE];
    ReadDefaultFont(p, face, LF_FACESIZE);
    SetFont(d.lfDefaultFont, height, 0x31, 1, face);
    SetFont(d.lfAnsiVarFont, height, 0x22, 0, u"Helvetica");
    SetFont(d.lfAnsiFixFont, height, 0x31, 0, u"Courier");
    // Substitute fonts are held in the same count but are not announced to the engine as device
    // fonts.
    d.cFonts = p->fontCount - p->substituteFontCount;
  }
  d.iDitherFormat = BMF_24BPP;
  d.hpalDefault = NewPalette(p);
  if (!d.hpalDefault) return FALSE;
  std::memcpy(out, &d, std::min<size_t>(size, sizeof d));
  return TRUE;
}
