/*
 * Turns the job's DEVMODE and the model's paper record into page geometry in device pixels, and
 * reports it to the engine as GDIINFO and DEVINFO. SetupStrataPaper has to come first: it finds
 * the record, settles the turn and grid flags, stores the extents in the pdev and ends with
 * ApplyPaperOrientation. FillStrataGdiInfo builds the engine's numbers from those extents through
 * ComputeStrataGdiInfo, and builds them again from smaller extents when a gutter does not fit.
 * Several steps also change the DEVMODE, so later ones read the altered values.
 */
#include "driver/strata/gdi/paper_setup.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/common/gdi/module_entries.h"
#include "driver/strata/gdi/data_files.h"
#include "driver/strata/gdi/placement.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "platform/strings/wide.h"
#include "platform/trace/trace.h"

namespace {

// Integer division that a zero divisor (an empty printable area of a
// broken record) turns into 0 rather than a fault.
LONGLONG Div(LONGLONG a, LONGLONG b) { return b ? a / b : 0; }

// A missing or negative percentage counts as 100, so callers can divide by the result without a
// zero check.
LONG Scale(const StrataPdev* p) {
  const LONG s = DmGet32(p->devmode, dmo::scalePercent);
  return s > 0 ? s : 100;
}

bool Booklet(const StrataPdev* p) { return DmGet32(p->devmode, dmo::layoutMode) == 1; }
bool Poster(const StrataPdev* p) { return DmGet32(p->devmode, dmo::layoutMode) == 2; }
LONG Columns(const StrataPdev* p) { return std::max<LONG>(1, DmGet32(p->devmode, dmo::nupColumns)); }
LONG Rows(const StrataPdev* p) { return std::max<LONG>(1, DmGet32(p->devmode, dmo::nupRows)); }
bool Portrait(const StrataPdev* p) { return p->devmode.pub.dmOrientation.get() != 2; }

void Swap(ze::Le16& a, ze::Le16& b) {
  const WORD t = a.get();
  a.set(b.get());
  b.set(t);
}
void SwapArea(PrintableArea& a) {
  Swap(a.width, a.height);
  Swap(a.marginX, a.marginY);
}

// The record's words are read as signed: a stored 40000 comes out as -25536 and fails the
// kMinPrintable test instead of passing as a huge page.
LONG W16(const ze::Le16& v) { return static_cast<SHORT>(v.get()); }

// The smallest printable side a paper row may give, 1/300 inch: a quarter
// of an inch, less than any paper the models take leaves.
constexpr LONG kMinPrintable = 75;

}  // namespace

// Converts the DEVMODE's 0.1 mm into the record's 1/300 inch: a width of 2100 becomes 2100 * 300 /
// 254 = 2480, and with a margin of 50 on both sides 2380 are printable. The record must arrive
// with its portrait margins filled, since only the sizes are replaced.
void ApplyCustomPaperSize(StrataPdev* p, PaperRow* record, StrataPaperSize* size) {
  DEVMODEW& pub = p->devmode.pub;
  // The size a caller gave reaches the planes only within the model's
  // limits: no page is larger (or emptier) than the model can print.
  LONG width = pub.dmPaperWidth.get(), length = pub.dmPaperLength.get();
  if (const SizeLimits* l = StrataGetCustomSizeLimits(p->modelCaps)) {
    width = std::clamp<LONG>(width, std::max<LONG>(1, l->minWidthMm.get()), std::max<LONG>(1, l->maxWidthMm.get()));
    length = std::clamp<LONG>(length, std::max<LONG>(1, l->minHeightMm.get()), std::max<LONG>(1, l->maxHeightMm.get()));
  }
  // The clamped size goes back into the DEVMODE, so later readers see the same paper as the record
  // describes.
  pub.dmPaperWidth.set(static_cast<int16_t>(width));
  pub.dmPaperLength.set(static_cast<int16_t>(length));
  const LONG w = width * 300 / 254, l = length * 300 / 254;
  const LONG mx = W16(record->portrait.marginX), my = W16(record->portrait.marginY);
  record->width.set(static_cast<WORD>(w));
  record->height.set(static_cast<WORD>(l));
  // Margins wider than the paper would give a negative size; the floor of 1 prevents that, and
  // SetupStrataPaper still refuses so small an area.
  record->portrait.width.set(static_cast<WORD>(std::max<LONG>(1, w - 2 * mx)));
  record->portrait.height.set(static_cast<WORD>(std::max<LONG>(1, l - 2 * my)));
  record->landscape = record->portrait;
  SwapArea(record->landscape);
  if (size) {
    size->printableWidth = W16(record->portrait.width) * 254 / 30;
    size->printableLength = W16(record->portrait.height) * 254 / 30;
  }
}

// Some DEVMODE flags are toggled here rather than set, so a second run over the same DEVMODE would
// turn them back. On a late FALSE the pdev already holds the new record and flags but not the
// matching extents, and its geometry must not be used.
BOOL SetupStrataPaper(StrataPdev* p) {
  StrataDevmode& dm = p->devmode;
  DEVMODEW& pub = dm.pub;
  const bool fit = DmGet32(dm, dmo::fitFlags) & 1;
  LONG a = pub.dmPaperSize.get();
  if (fit) {
    a = DmGet32(dm, dmo::outputPaper);
    if (a == 263 || a == 264 || a == 275 || a == 276 || a == 277) {
      pub.dmPaperWidth.set(static_cast<int16_t>(DmGet16(dm, dmo::outputWidth)));
      pub.dmPaperLength.set(static_cast<int16_t>(DmGet16(dm, dmo::outputLength)));
    }
  }
  PaperRow record{}, printed{};
  StrataPaperSize size{}, printedSize{};
  if (!FindStrataPaperRecord(p->modelCaps, a, &record, &size)) return FALSE;
  if (record.attributes.get() & 1) ApplyCustomPaperSize(p, &record, &size);
  // dmPaperSize still names the document's own paper here. That paper needs a record too, or setup
  // fails although the output paper was found.
  if (!FindStrataPaperRecord(p->modelCaps, pub.dmPaperSize.get(), &printed, &printedSize)) return FALSE;
  if (printed.attributes.get() & 1) ApplyCustomPaperSize(p, &printed, &printedSize);
  pub.dmPaperSize.set(static_cast<int16_t>(a));

  // 1 when the page's width runs along the sheet's length. Orientation counts only when dmFields
  // marks it as set, and a turned poster or an unequal grid flips the value again.
  p->bandsAcross = (pub.dmFields.get() & DM_ORIENTATION) && pub.dmOrientation.get() == 2 ? 1 : 0;
  // A poster's turned sheets each print their part of the page as a page
  // of the other orientation.
  if (StrataPosterSheetsTurned(p)) p->bandsAcross ^= 1;
  const DWORD feed = record.paperValue.get();
  const WORD attributes = record.attributes.get();
  p->rotate180 = 0;
  if (attributes & 0x20) {
    p->rotate180 = 1;
    if ((feed == 1 || feed == 9 || feed == 13) && !(DmGet16(dm, dmo::paperChecks) & 0x2) &&
        (pub.dmDefaultSource.get() == 4 || p->caps.infoType.get() == 25 || (p->caps.infoType.get() == 24 && feed == 9)))
      p->rotate180 = 0;
    if (fit && feed == 69) DmSet16(dm, dmo::rotationFlags, DmGet16(dm, dmo::rotationFlags) ^ 0x3);
    if (p->rotate180 && Booklet(p)) DmSet16(dm, dmo::landscapeFlip, DmGet16(dm, dmo::landscapeFlip) ? 0 : 1);
  }
  p->paperFlag6 = (attributes >> 6) & 1;
  p->paperFlag7 = (attributes >> 7) & 1;
  p->nupMode = 0;
  // Equal columns and rows give 1, other grids 3, a single page or a poster 0. So 2 x 2 gives 1,
  // while one column of two rows gives 3, whose bit 0x2 turns the page against the sheet.
  if (!Poster(p) && (Columns(p) != 1 || Rows(p) != 1)) p->nupMode = Rows(p) != Columns(p) ? 3 : 1;
  if (p->nupMode & 2) p->bandsAcross ^= 1;
  p->paperInfo = record;
  p->paperSize = size;
  const LONG h = p->resolution * W16(record.portrait.width) / 300, o = p->resolution * W16(record.portrait.height) / 300;
  // A paper row without a printable area (a data file that gave none), or
  // with one too small to band (a damaged table), is no page to print on:
  // bands of no lines never reach the page's end.
  if (W16(record.portrait.width) < kMinPrintable || W16(record.portrait.height) < kMinPrintable || h <= 0 || o <= 0) {
    const std::string text = "ZEHS_UM: paper " + std::to_string(record.paperId.get()) + ": printable area " +
                             std::to_string(W16(record.portrait.width)) + " x " +
                             std::to_string(W16(record.portrait.height)) +
                             " (1/300 inch) is too small to print on; the paper table is damaged\n";
    OutputDebugStringA(text.c_str());
    return FALSE;
  }
  p->printableWidth = p->rotate180 ? o : h;
  p->printableLength = p->rotate180 ? h : o;
  p->physicalLength = o;
  p->physicalWidth = h;
  // If the turn flag was set, the printable extents above already have their sides exchanged;
  // exchanging the physical ones makes both agree without the flag. This must precede
  // ApplyPaperOrientation, which reads the flag.
  if (fit && feed == 69) {
    p->rotate180 = 0;
    std::swap(p->physicalLength, p->physicalWidth);
  }
  p->pageWidthPixels = p->printableWidth;
  p->pageHeightPixels = p->printableLength;
  ApplyPaperOrientation(p);
  return TRUE;
}

void ApplyPaperOrientation(StrataPdev* p) {
  StrataDevmode& dm = p->devmode;
  DEVMODEW& pub = dm.pub;
  PaperRow& r = p->paperInfo;
  const bool landscape = p->bandsAcross != 0;
  if (DmGet16(dm, dmo::reversedFeed)) {
    // The tests count turns, and only an odd number flips the rotation bits: attribute bit 0x2
    // together with an unflipped landscape page cancels out.
    bool invert = (r.attributes.get() & 0x2) != 0;
    if (landscape && !DmGet16(dm, dmo::landscapeFlip)) invert = !invert;
    if (!landscape && DmGet16(dm, dmo::portraitFlip)) invert = !invert;
    if (!landscape && p->rotate180) invert = !invert;
    if (invert) DmSet16(dm, dmo::rotationFlags, DmGet16(dm, dmo::rotationFlags) ^ 0x3);
  }
  // An unequal grid has already flipped bandsAcross, so the sizes are exchanged only when exactly
  // one of the two is set, which is when the page was landscape before that flip.
  const bool across = (p->nupMode & 2) != 0;
  // Width and length exchanged in the record's sizes, the DEVMODE and the
  // printable size in 0.01 mm.
  auto exchange = [&] {
    Swap(r.width, r.height);
    const int16_t w = pub.dmPaperWidth.get();
    pub.dmPaperWidth.set(pub.dmPaperLength.get());
    pub.dmPaperLength.set(w);
    std::swap(p->paperSize.printableWidth, p->paperSize.printableLength);
  };
  if (landscape) {
    r.portrait = r.landscape;
    if (!across) exchange();
  } else {
    if (across) exchange();
    if (pub.dmFields.get() & DM_ORIENTATION) r.landscape = r.portrait;
  }
}

void BuildStrataGdiInfo(StrataPdev* p, GDIINFO* g, const PaperRow* record, BOOL fit) {
  StrataDevmode& dm = p->devmode;
  const LONG dmScale0 = dm.pub.dmScale.get();
  if (dmScale0 < 25 || dmScale0 > 400) dm.pub.dmScale.set(100);
  const LONG dmScale = dm.pub.dmScale.get();
  const LONG res = p->resolution;
  const PrintableArea& first = record->portrait;
  const PrintableArea& second = record->landscape;
  const LONG fw = W16(first.width), fl = W16(first.height), sw = W16(second.width), sl = W16(second.height);
  // Hundredths of a millimetre over a percentage give millimetres: 20997 at 100 is 209. At 50 it
  // is 419, because a page printed at half size has twice the room.
  g->ulHorzSize = static_cast<ULONG>(Div(p->paperSize.printableWidth, dmScale));
  g->ulVertSize = static_cast<ULONG>(Div(p->paperSize.printableLength, dmScale));
  LONGLONG l = 0, h = 0;
  // A grid's page is its cell whether or not the job fits its printable
  // area to the paper: a whole-page logical page would run off the sheet.
  if (fit && !p->nupMode) {
    l = res * sw / 300;
    h = res * sl / 300;
    p->pageWidth = static_cast<LONG>(l);
    p->pageHeight = static_cast<LONG>(h);
  } else if (p->nupMode) {
    // Columns and rows are counted on the sheet. A portrait page on a 4960 x 7016 sheet with one
    // column and two rows has bandsAcross 1, so it is 7016 / 2 = 3508 wide and 4960 high.
    if (!p->bandsAcross) {
      l = p->physicalWidth / Columns(p);
      h = p->physicalLength / Rows(p);
    } else {
      l = p->physicalLength / Rows(p);
      h = p->physicalWidth / Columns(p);
    }
    p->pageWidth = static_cast<LONG>(l);
    p->pageHeight = static_cast<LONG>(h);
    // A grid's or booklet's page is its whole cell: a page shrunk to the
    // paper's aspect left the rest of the cell blank and the drawing that
    // the application made for it past the page's edge.
  } else if (Poster(p)) {
    l = p->bandsAcross ? p->printableLength : p->printableWidth;
    h = p->bandsAcross ? p->printableWidth : p->printableLength;
    p->pageWidth = static_cast<LONG>(l);
    p->pageHeight = static_cast<LONG>(h);
  } else {
    const LONGLONG pw = p->bandsAcross ? p->physicalLength : p->physicalWidth;
    const LONGLONG ph = p->bandsAcross ? p->physicalWidth : p->physicalLength;
    // The side with fewer pixels per record unit limits the page and is used in full; the other
    // follows from the record's aspect. A tie goes to the height.
    if (Div(pw * 100, fw) < Div(ph * 100, fl)) {
      l = pw;
      h = Div(pw * fl, fw);
    } else {
      h = ph;
      l = Div(ph * fw, fl);
    }
    // Ratios cut to hundredths can tie although the width is slightly tighter; the computed side
    // would then overrun the sheet.
    l = std::min(l, pw);
    h = std::min(h, ph);
    p->pageWidth = static_cast<LONG>(l);
    p->pageHeight = static_cast<LONG>(h);
  }
  const LONG scale = Scale(p);
  g->ulHorzRes = static_cast<ULONG>(l * scale / 100);
  g->ulVertRes = static_cast<ULONG>(h * scale / 100);
  const LONGLONG vert = g->ulVertRes;
  // Vertical pixels over the area's length serve as the unit for both axes: a margin of 50 with
  // 7016 pixels over 3508 units becomes 100 pixels.
  g->ptlPhysOffset.x = static_cast<LONG>(Div(W16(first.marginX) * vert, sl));
  g->ptlPhysOffset.y = static_cast<LONG>(Div(W16(first.marginY) * vert, sl));
  g->szlPhysSize.cx = static_cast<LONG>(Div(W16(record->width) * vert, sl));
  g->szlPhysSize.cy = static_cast<LONG>(Div(W16(record->height) * vert, sl));
  // The size is in 0.01 mm, so 4960 pixels at scale 100 over 20997 give 6000 tenths, hence 600
  // dpi.
  g->ulLogPixelsX = g->ulLogPixelsY =
      static_cast<ULONG>(Div(static_cast<LONGLONG>(g->ulHorzRes) * dmScale * 254, p->paperSize.printableWidth) / 10);

  g->ulVersion = 0x500;
  g->ulTechnology = DT_RASPRINTER;
  g->cBitsPixel = 24;
  g->cPlanes = 1;
  g->ulNumColors = 8;
  g->flRaster = 0;
  g->ulDACRed = g->ulDACGreen = g->ulDACBlue = 0;
  g->ulAspectX = g->ulAspectY = 500;
  g->ulAspectXY = 707;
  g->xStyleStep = g->yStyleStep = 1;
  g->denStyleStep = res / 25;
  g->ulDevicePelsDPI = 0;
  FillDeviceColorInfo(g->ciDevice);
  g->ulPrimaryOrder = 0;
  g->ulHTPatternSize = 5;
  g->ulHTOutputFormat = 6;
  g->flHTFlags = 2;
}

// Fills both structures alike because the caller enlarges a for posters and needs b as the single
// sheet. For a booklet it returns half of what two pages leave along the length: 7016 with pages
// of 3400 gives (7016 - 6800) / 2 = 108.
LONG ComputeStrataGdiInfo(StrataPdev* p, GDIINFO* a, GDIINFO* b, LONG physicalLength) {
  const BOOL fit = (DmGet16(p->devmode, dmo::pageFlags) & 1) ? TRUE : FALSE;
  BuildStrataGdiInfo(p, a, &p->paperInfo, fit);
  BuildStrataGdiInfo(p, b, &p->paperInfo, fit);
  if (!Booklet(p)) return 0;
  const bool four = DmGet32(p->devmode, dmo::bookletFlags) & 0x20;
  const LONGLONG along = (four && Portrait(p)) || (!four && !Portrait(p)) ? b->ulVertRes : b->ulHorzRes;
  return static_cast<LONG>((physicalLength - 2 * along * 100 / Scale(p)) / 2);
}

void FillStrataGdiInfo(StrataPdev* p, ULONG size, ULONG* info) {
  GDIINFO a{}, b{};
  const size_t n = std::min<size_t>(size, sizeof(GDIINFO));
  if (info) std::memcpy(&a, info, n);
  const LONG scale = Scale(p);
  const LONG gap = ComputeStrataGdiInfo(p, &a, &b, p->physicalLength);
  p->gutterPixels = ComputeBindingEdge(p);
  const WORD binding = static_cast<WORD>(DmGet16(p->devmode, dmo::bindingFlags));
  const bool widthwise = binding & 1;
  LONGLONG m = 0;
  // The blank room already there in the gutter's direction, in sheet pixels once the job's scale
  // is divided out. It stays 0 for a grid, whose cells take up the sheet.
  if (!p->nupMode) {
    m = !widthwise ? p->physicalLength - static_cast<LONGLONG>(p->bandsAcross ? b.ulHorzRes : b.ulVertRes) * 100 / scale
                   : p->physicalWidth - static_cast<LONGLONG>(p->bandsAcross ? b.ulVertRes : b.ulHorzRes) * 100 / scale;
  }
  const bool gutterOn = binding & 0x10;
  LONG& alongExtent = widthwise ? p->physicalWidth : p->physicalLength;
  LONG& otherExtent = widthwise ? p->physicalLength : p->physicalWidth;
  const LONG alongBefore = alongExtent;
  const bool booklet = Booklet(p);
  if ((booklet && 2 * gap < p->gutterPixels) || (!booklet && gutterOn && m < p->gutterPixels)) {
    if (booklet) {
      // Spare room covers part of the gutter: with length 7000, gutter 200 and gap 50 it is 6800 *
      // 100 / 7000 = 97, leaving a gutter of 103.
      p->bookletShrink = static_cast<LONG>(Div(static_cast<LONGLONG>(p->physicalLength - p->gutterPixels) * 2 * gap,
                                               p->physicalLength));
      p->gutterPixels -= p->bookletShrink;
    }
    const LONGLONG k = std::min<LONGLONG>(p->gutterPixels, m);
    const LONGLONG extent = alongExtent;
    // The smaller extent is chosen so that the page laid out in it ends up at extent minus gutter.
    // For 7000 with 100 free and a gutter of 200 it is 6800 * 7000 / 6900 = 6898, whose page is
    // about 6800 long.
    const LONGLONG shrunk = p->nupMode ? extent - p->gutterPixels : Div((extent - p->gutterPixels) * extent, extent - k);
    otherExtent = static_cast<LONG>(Div(static_cast<LONGLONG>(otherExtent) * shrunk, extent));
    alongExtent = static_cast<LONG>(std::max<LONGLONG>(1, shrunk));
    otherExtent = std::max<LONG>(1, otherExtent);
    p->printableWidth = p->rotate180 ? p->physicalLength : p->physicalWidth;
    p->printableLength = p->rotate180 ? p->physicalWidth : p->physicalLength;
    // The second pass starts again from the caller's bytes. Its return value is dropped, so
    // bookletSpare comes from the gap before the shrink.
    if (info) std::memcpy(&a, info, n);
    ComputeStrataGdiInfo(p, &a, &b, p->physicalLength);
  }
  if (booklet) p->bookletSpare = gap / 2;
  // The job's scale is undone here, so the surface stays in sheet pixels however large a page the
  // application sees.
  p->surfaceWidth = static_cast<LONG>(static_cast<LONGLONG>(b.ulHorzRes) * 100 / scale);
  p->surfaceHeight = static_cast<LONG>(static_cast<LONGLONG>(b.ulVertRes) * 100 / scale);
  p->gutterShift = 0;
  if ((booklet || gutterOn) && p->gutterPixels) {
    const LONGLONG used = p->nupMode ? alongExtent
                                     : static_cast<LONGLONG>(widthwise == (p->bandsAcross != 0) ? b.ulVertRes : b.ulHorzRes) *
                                           100 / scale;
    p->gutterShift = static_cast<LONG>((alongBefore - used) / 2);
  }
  // Spans follow the sheet's axes: with bandsAcross the page width counts along Y, so two rows of
  // 3508 span 7016.
  if (!p->bandsAcross) {
    p->cellSpanX = p->pageWidth * Columns(p);
    p->cellSpanY = p->pageHeight * Rows(p);
  } else {
    p->cellSpanY = p->pageWidth * Rows(p);
    p->cellSpanX = p->pageHeight * Columns(p);
  }
  // A poster page is its sheets side by side: the application draws the
  // whole poster, at the device's resolution times the enlargement, and
  // each sheet prints its part of it. Turned sheets make a page of the
  // document's shape from sheets of the other one: the enlargement is then
  // the poster's over the page a sheet would hold upright.
  LONG posterColumns = 1, posterRows = 1;
  StrataPosterTiles(p, &posterColumns, &posterRows);
  if (posterColumns * posterRows > 1) {
    const double w = std::max<ULONG>(1, a.ulHorzRes), h = std::max<ULONG>(1, a.ulVertRes);
    const bool turned = StrataPosterSheetsTurned(p);
    // One column of two turned 7016 x 4960 sheets gives min(7016 / 4960, 9920 / 7016) = 1.414, so
    // 600 dpi become 848. A 2 x 2 poster of upright sheets gives 2.
    const double k = turned ? std::min(posterColumns * w / h, posterRows * h / w)
                            : static_cast<double>(std::min(posterColumns, posterRows));
    a.ulHorzRes *= static_cast<ULONG>(posterColumns);
    a.ulVertRes *= static_cast<ULONG>(posterRows);
    a.ulHorzSize *= static_cast<ULONG>(posterColumns);
    a.ulVertSize *= static_cast<ULONG>(posterRows);
    a.szlPhysSize.cx *= posterColumns;
    a.szlPhysSize.cy *= posterRows;
    a.ulLogPixelsX = a.ulLogPixelsY = static_cast<ULONG>(a.ulLogPixelsX * k);
  }
  a.ulPrimaryOrder = 0;
  a.ulHTPatternSize = 5;
  a.ulHTOutputFormat = 6;
  a.flHTFlags = 2;
  if (info) std::memcpy(info, &a, n);
}

BOOL FillStrataDevInfo(StrataPdev* p, ULONG size, DEVINFO* info, LPCWSTR defaultFont) {
  const StrataDevmode& dm = p->devmode;
  DEVINFO d{};
  d.flGraphicsCaps = GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_MONO_DITHER | GCAPS_DITHERONREALIZE;
  const bool plain = DmGet32(dm, dmo::layoutMode) == 0;
  if (plain && DmGet32(dm, dmo::journalWord) == 0 && !(reinterpret_cast<const BYTE*>(&dm)[dmo::journalByte] & 1) &&
      !(static_cast<WORD>(DmGet16(dm, dmo::pageFlags)) & 0x8000) && DmGet32(dm, dmo::keepJournal) != 1)
    d.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  if (defaultFont && *defaultFont) {
    lstrcpynW(d.lfDefaultFont.lfFaceName, defaultFont, LF_FACESIZE);
    d.lfDefaultFont.lfCharSet = 1;  // DEFAULT_CHARSET
  }
  d.iDitherFormat = BMF_24BPP;
  d.cxDither = static_cast<USHORT>(p->thresholdWidth);
  d.cyDither = static_cast<USHORT>(p->thresholdHeight);
  // The new palette is made before the old one is deleted, so a failure leaves the pdev with a
  // usable handle. The pdev owns it; DEVINFO only passes it on.
  HPALETTE palette = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
  if (!palette) return FALSE;
  if (p->palette) EngDeletePalette(p->palette);
  p->palette = palette;
  d.hpalDefault = palette;
  if (info) std::memcpy(info, &d, std::min<size_t>(size, sizeof d));
  return TRUE;
}
