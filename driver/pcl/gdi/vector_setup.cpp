/*
 * Turns the DEVMODE and the page counters into the commands that stand before a page's drawing,
 * and closes the job. WriteVectorPageSetup takes plain duplex pages and leaves out what the
 * printer already holds, judged by the cached source and orientation in p->vec; other layouts go
 * to WriteVectorSettingsChange, which writes the orientation each time. Both go from paper source
 * to media, orientation, page size, picture frame and cell, and end with the HP-GL/2 scaling.
 * SourceAndFeedSide raises kStatusPaperChanged, the later steps read it to decide what to send,
 * and it is cleared once used.
 */
#include "driver/pcl/gdi/vector_setup.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "driver/common/gdi/format_text.h"
#include "driver/core/lookups.h"
#include "driver/pcl/gdi/binding.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/geometry.h"
#include "driver/pcl/gdi/raster_header.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/text.h"
#include "driver/pcl/gdi/vector_cells.h"
#include "driver/pcl/gdi/vector_header.h"
#include "driver/pcl/gdi/vector_road.h"
#include "driver/pcl/gdi/vector_settings.h"

namespace {

constexpr const char* kUel = kPjlUel;

bool EnvMode(const PclPdev* p) { return IsEnvModeModel(p); }
bool ShortMenu(const PclPdev* p) { return IsShortMenuModel(p); }
SHORT Paper(const PclPdev* p) { return DevmodePaper(p); }
SHORT Orientation(const PclPdev* p) { return p->devmode.pub.dmOrientation.get(); }
bool Simplex(const PclPdev* p) { return p->devmode.pub.dmDuplex.get() == 1; }
bool Colour(const PclPdev* p) { return ColourOutput(p); }
LONG Dpi(const PclPdev* p) { return p->devmode.pub.dmYResolution.get(); }
bool LongPaper(const PclPdev* p) { return IsLongPaper(&p->caps, static_cast<WORD>(Paper(p))); }
bool WiderThanLong(const PclPdev* p) { return PaperWiderThanLong(p); }

// Length comes from the terminating NUL, so the text cannot hold zero bytes. The outcome of the
// write is not passed back.
void Raw(PclPdev* p, const char* text) {
  DWORD written;
  PclWriteSpool(p, text, static_cast<DWORD>(std::strlen(text)), &written);
}

// Callers pass final as FALSE while more parameters with the same prefix follow, and TRUE on the
// last one, as PageSize does for its size, spacing, margin and text length.
BOOL Escape(PclPdev* p, const char* prefix, char letter, long value, BOOL final) {
  char v[16];
  FormatText(v, sizeof v, "%d", static_cast<int>(value));
  return PclEmitEscape(p, prefix, letter, v, final);
}

// The decipoint value of a pixel count, with one decimal.
void FrameValue(PclPdev* p, char letter, LONG pixels, BOOL final) {
  char v[16];
  // 720 decipoints to the inch times ten for the decimal: 4801 pixels at 600 dpi give 57612,
  // written as 5761.2. The product is taken in 64 bits because it passes 32 bits from about
  // 298,000 pixels, and the lower bound of 1 keeps a zero resolution from dividing.
  FormatDecimalTenths(static_cast<int>(static_cast<int64_t>(pixels) * 7200 / std::max<LONG>(1, Dpi(p))), v);
  PclEmitEscape(p, "\x1B*c", letter, v, final);
}
// frameHeight keeps the height in pixels, while the printer is told decipoints. Width and height
// leave as one combined sequence, so the width must come first with final FALSE.
void PictureFrame(PclPdev* p, LONG x, LONG y) {
  p->frameHeight = y;
  SwitchToPcl(p);
  FrameValue(p, 'x', x, FALSE);
  FrameValue(p, 'y', y, TRUE);
}

// source is the number sent with ESC&l#H. It starts as map.source and differs from it where
// WorkOutSource overrides it.
struct PageSource {
  WORD bin, media;
  MediaMapping map;
  int source;
};

// Asks for the page's bin and media, then maps them to a source and a media name. withManualFlag
// FALSE leaves the manual tray setting out of the mapping, as the separator sheet's check needs.
PageSource WorkOutSource(const PclPdev* p, bool withManualFlag = true) {
  PageSource s{};
  PageBinAndMedia(p, &s.bin, &s.media);
  s.map = PclMediaTypeName(p, s.bin, s.media, withManualFlag && p->devmode.mpTrayIsManual.get());
  s.source = s.map.source;
  // On the envelope models these three papers take source 4 whatever the mapping returned;
  // MediaAndPclState and ResetVectorMedia test the same three, so the lists must stay alike.
  if (EnvMode(p) && OneOf(Paper(p), {71, 72, 274})) s.source = 4;
  return s;
}

void SourceAndFeedSide(PclPdev* p, const PageSource& s, bool settingsChange) {
  VectorState& v = p->vec;
  const bool manualDuplex = ManualDuplexPages(p) != 0;
  // An unchanged source sends nothing and leaves kStatusPaperChanged as it was. A settings change
  // under manual duplex goes on regardless, because RestartPclState has just run and the source
  // has to be written again.
  if (v.sourceKnown && v.lastSource == s.source && !(settingsChange && manualDuplex)) return;
  v.sourceKnown = true;
  v.lastSource = s.source;
  SwitchToPcl(p);
  Escape(p, "\x1B&l", 'h', s.source, TRUE);
  // A cleared cache cannot equal a digit with bit 0x80 set, so WriteVectorPageSetup writes the
  // orientation again after a change of source.
  if (!settingsChange && !Simplex(p)) v.orientationCache = 0;
  const bool shortMenu1 = ShortMenu(p) && p->caps.modelId.get() == 1;
  const SHORT paper = Paper(p);
  // Stays -1 when no rule below applies, and then no feed command is sent.
  int feed = -1;
  if (p->devmode.outputBin.get() == 18) {
    if (OneOf(paper, {9, 1, 13})) {
      if (shortMenu1) feed = 2;
      else if (p->devmode.finishing.get() & 0x7717F1) feed = (v.bindingEdge & 2) ? 2 : 1;
    } else if (shortMenu1) {
      feed = 1;
    }
  } else if ((p->devmode.pub.dmFields.get() & DM_DEFAULTSOURCE) && OneOf(p->caps.modelId.get(), {1, 3, 4, 5, 8})) {
    const LONG layout = p->devmode.layoutMode.get();
    if (IsCoverPage(p) || !p->devmode.coverPrint.get() || (layout != 1 && layout != 2)) {
      if (s.source == 2 || s.source == 4) {
        // Envelope models take the edge from longEdgeState for any paper; the others take it from
        // paperFeed, and just for the three papers listed.
        const bool longEdge = EnvMode(p) ? (p->devmode.longEdgeState.get() & 0x2)
                                         : ((p->devmode.paperFeed.get() & 0x2) && OneOf(paper, {9, 13, 1}));
        feed = longEdge ? 2 : 1;
      } else if (shortMenu1) {
        if (OneOf(paper, {1, 9, 13})) feed = 2;
        else if (paper >= 260 && paper <= 262) feed = 1;
      }
    } else {
      // A booklet or poster with covers: the body pages leave the page
      // size as it is.
      if (!shortMenu1) Raw(p, "\x1B/l0O");
      return;
    }
  }
  if (feed >= 0) Escape(p, "\x1B/l", 'o', feed, TRUE);
  // Makes the page set-up that follows write the page size code, and in WriteVectorPageSetup also
  // ends a continuation by zeroing jobId.
  p->status |= kStatusPaperChanged;
}

void MediaAndPclState(PclPdev* p, const PageSource& s, bool settingsChange) {
  SetPatternOpaque(p);
  SetSourceOpaque(p);
  if (settingsChange) SwitchToPcl(p);
  if (EnvMode(p) && OneOf(Paper(p), {71, 72, 274})) {
    SwitchToPcl(p);
    // The 1 counts the data bytes after the W, here the single letter d.
    Raw(p, "\x1B&n1Wd");
    p->lastFinal = TRUE;
  } else {
    WriteAlphanumericId(p, s.map.name);
  }
  if (!ShortMenu(p)) {
    SwitchToPcl(p);
    PclEmitEscape(p, "\x1B&c", 't', "0", TRUE);
    PclEmitEscape(p, "\x1B&t", 'p', "0", TRUE);
    p->cache.printDirection = 0;
    // DI without parameters puts HP-GL/2 label direction back to its default, so no turn from an
    // earlier page carries over; the PCL commands before it and the cached direction go to zero
    // with it.
    WriteHpgl(p, "DI;");
    SwitchToPcl(p);
  }
}

// ESC&l<v>Z after the page size of an envelope page turned to side o'.
void EnvelopeTopOffset(PclPdev* p, int side) {
  if (!EnvMode(p) || (side != 1 && side != 2)) return;
  const SHORT paper = Paper(p);
  long v = 0;
  if (OneOf(paper, {73, 74, 91, 259, 271})) {
    const long width = p->paper.width.get();
    if (width >= 1500) return;
    // 72/30 is 2.4, the decipoints in 1/300 inch, so the offset is what the width lacks of 1500
    // such units: a width of 1200 gives -720. At 1500 nothing is lacking, hence the return above.
    v = -((108000 - width * 72) / 30);
  } else if (paper == 263) {
    if (WiderThanLong(p) || !(p->devmode.longEdgeState.get() & 0x2)) return;
    const long r = std::max<LONG>(10, static_cast<LONG>(p->resolution));
    const long e = side == 1 ? p->physWidth : p->physHeight;
    if (e >= 5 * r) return;
    // The same five inch rule in device pixels: at 600 dpi an edge of 2400 is 600 short of 3000,
    // and 600 * 72 / 60 gives -720. The lower bound of 10 on r keeps r / 10 from being zero.
    v = -((5 * r - e) * 72 / (r / 10));
  } else if (paper == 274) {
    v = -226;
  } else {
    return;
  }
  SwitchToPcl(p);
  Escape(p, "\x1B&l", 'z', v, TRUE);
}

// The page size group: the PCL code when the paper changed, then lines,
// top margin and text length.
void PageSize(PclPdev* p, bool writeCode, int topMargin) {
  const PclPaper& row = FindPclPaper(Paper(p));
  SwitchToPcl(p);
  if (writeCode) {
    const int code = EnvMode(p) && OneOf(Paper(p), {73, 74, 91, 271}) ? 101 : row.pclCode;
    Escape(p, "\x1B&l", 'a', code, FALSE);
  }
  // A PCL orientation or page size command puts margins and text length back to their defaults, so
  // these three go out after either one, even when the size code itself is left out.
  Escape(p, "\x1B&l", 'd', 6, FALSE);
  Escape(p, "\x1B&l", 'e', topMargin, FALSE);
  Escape(p, "\x1B&l", 'f', row.lines, TRUE);
}

// pageCount holds the pages before this one. The first page names its side, 2 for the back when
// bit 0 of firstPageBack is set; later pages send 0, which means the next side.
void PageSide(PclPdev* p) {
  const int side = p->pageCount == 0 ? ((p->devmode.firstPageBack.get() & 1) ? 2 : 1) : 0;
  SwitchToPcl(p);
  Escape(p, "\x1B&a", 'g', side, TRUE);
}

// 1016 plotter units make one inch, so scaling that square to the resolution makes one HP-GL/2
// unit one pixel.
void HpglSetup(PclPdev* p) {
  SetScalingPoints(p, 0, 0, 1016, 1016);
  SetScale(p, Dpi(p), Dpi(p));
  if ((p->devmode.detailBits.get() & 0x2) || p->devmode.colorOutput.get() == 0) {
    LONG w, h;
    PortraitPrintable(p, &w, &h);
    // Undoes the exchange PortraitPrintable made, which gives printableHeight again. The anchor is
    // its remainder by the pattern height: 6605 with a 16 row matrix gives 13; a matrix height of
    // 0 gives 0.
    const LONG height = p->rotated ? w : h;
    SetAnchorCorner(p, p->matrixHeight ? height % static_cast<LONG>(p->matrixHeight) : 0);
  }
  SwitchToPcl(p);
}

// The same angle goes to PCL and to HP-GL/2, so that text, pictures and vectors turn together; PCL
// is selected on return.
void Directions(PclPdev* p, LONG angle) {
  SwitchToPcl(p);
  SetPrintDirection(p, angle);
  SetRotation(p, angle);
  SwitchToPcl(p);
}

// Exchanges the two landscape digits, which is negation modulo 4; Swap02 is the same with a half
// turn added.
int Swap13(int o) { return o == 1 ? 3 : o == 3 ? 1 : o; }
int Swap02(int o) { return o == 0 ? 2 : o == 2 ? 0 : o; }

void SetPageWindow(PclPdev* p, LONG w, LONG h) {
  LONG* r = p->vec.pageWindow;
  r[0] = 0, r[1] = 0, r[2] = w, r[3] = h;
}

}  // namespace

void PortraitPrintable(const PclPdev* p, LONG* width, LONG* height) {
  // The instance keeps the printable size of the page as it lies.
  const LONG w = static_cast<LONG>(p->printableWidth), h = static_cast<LONG>(p->printableHeight);
  *width = p->rotated ? h : w;
  *height = p->rotated ? w : h;
}

// Other models get the digit back untouched. Envelope models reduce it to 0..3 and turn it by
// paper: the half table adds two (1 becomes 3), the quarter table steps back one (0 becomes 3).
// Paper 263 depends on its shape and the long edge bit, and stays as it is when neither holds.
int RemapSideDigit(const PclPdev* p, int d) {
  if (!EnvMode(p)) return d;
  static const int kHalf[4] = {2, 3, 0, 1}, kQuarter[4] = {3, 0, 1, 2};
  const SHORT paper = Paper(p);
  d &= 3;
  if (paper == 71 || paper == 72) return kHalf[d];
  if (OneOf(paper, {73, 74, 91, 259, 271, 274})) return kQuarter[d];
  if (paper == 263) {
    const bool wider = WiderThanLong(p), bit = p->devmode.longEdgeState.get() & 0x2;
    if (wider && bit) return Swap13(d);
    if (wider) return d ^ 1;
    if (bit) return kQuarter[d];
  }
  return d;
}

// Flipping bit 1 is a half turn: 0 and 2 change places, as do 1 and 3.
int FinishingTurn(const PclPdev* p, int d) {
  return (p->devmode.finishing.get() && (p->vec.bindingEdge & 1)) ? d ^ 2 : d;
}

BOOL WriteVectorPageSetup(PclPdev* p) {
  VectorState& v = p->vec;
  if ((p->nupMode & 1) || p->devmode.manualDuplex.get() || Simplex(p) || p->devmode.layoutMode.get() == 2 ||
      (p->devmode.fitFlags.get() & 1) || LongPaper(p)) {
    WriteVectorSettingsChange(p);
    return TRUE;
  }
  const PageSource s = WorkOutSource(p);
  SwitchToPcl(p);
  SourceAndFeedSide(p, s, false);
  MediaAndPclState(p, s, false);
  if (p->status & kStatusPaperChanged) p->jobId = 0;
  int o = static_cast<int>(DuplexPageSide(p, p->pageCount + 1) & 0xFF) & 3;
  enum { kContinuation, kNewOrientation, kUnchanged } which;
  // A continued sheet keeps the orientation last written and turns by print direction instead.
  // jobId must still be set, which a paper change above prevents.
  if (p->jobId && v.continuation && !Simplex(p)) {
    which = kContinuation;
    o = Orientation(p) == v.previousOrientation ? Swap13(o) : Swap02(o);
    // o was negated above, so this is the written side minus this page's, plus a half turn when
    // the page orientation changed: written 1 and now 1 gives 90 + 270, that is 0; written 1 and
    // now 3 gives 180.
    v.pageAngle = (v.orientationAngle + 90 * o) % 360;
  } else if ((o | 0x80) != v.orientationCache) {
    which = kNewOrientation;
    // Bit 0x80 marks a digit as written, so that side 0 differs from an empty cache.
    v.orientationCache = static_cast<BYTE>(o | 0x80);
    if (p->pageCount == 0) v.firstOrientation = v.orientationCache;
    v.orientationAngle = 90 * o;
  } else {
    which = kUnchanged;
    o = Swap13(o);
    v.pageAngle = (v.orientationAngle + 90 * o) % 360;
  }
  int side = -1;
  if (which == kNewOrientation) {
    side = RemapSideDigit(p, o);
    SwitchToPcl(p);
    // Left open because PageSize goes on with the same prefix and closes the sequence.
    Escape(p, "\x1B&l", 'o', FinishingTurn(p, side), FALSE);
    v.pageAngle = 0;
    v.cellAngle = v.nupRotation;
  } else {
    Directions(p, 0);
    v.cellAngle = (v.nupRotation + v.pageAngle) % 360;
  }
  v.previousOrientation = Orientation(p);
  const bool changed = p->status & kStatusPaperChanged;
  if (changed || which == kNewOrientation) {
    PageSize(p, changed, 1);
    if (which == kNewOrientation) EnvelopeTopOffset(p, side);
  }
  ComputeVectorPageOffsets(p, p->pageCount + 1);
  LONG w, h;
  PortraitPrintable(p, &w, &h);
  // Exchanging again when rotated gives back the surface's own width and height.
  SetPageWindow(p, p->rotated ? h : w, p->rotated ? w : h);
  if (changed || which == kNewOrientation) {
    const bool landscape = Orientation(p) == 2;
    PictureFrame(p, (landscape ? h : w) + 1, landscape ? w : h);
  }
  p->cellOriginX = p->cellOriginY = 0;
  PlaceVectorCell(p, TRUE);
  p->clip[0] = p->shiftX;
  p->clip[1] = p->shiftY;
  if (changed || which == kNewOrientation) {
    // The picture frame's anchor at the page's own corner.
    const LONG ox = p->originX, oy = p->originY, xo = p->xOffset, yo = p->yOffset;
    // The cursor must land on the page's bare corner, so the offsets are taken out for this one
    // call and put back for the drawing that follows.
    p->originX = p->originY = p->xOffset = p->yOffset = 0;
    SetCursorPage(p, 0, 0);
    p->originX = ox, p->originY = oy, p->xOffset = xo, p->yOffset = yo;
    PclEmitEscape(p, "\x1B*c", 't', "0", TRUE);
    p->status &= ~kStatusPaperChanged;
  }
  if (which == kContinuation) {
    if (v.pageAngle != p->cache.printDirection) {
      const LONG dpi = Dpi(p);
      // Nudges a turned page. At 600 dpi a landscape page moves 110 pixels at 90 degrees and 100
      // otherwise, a portrait one 100, and both move 10 down.
      if (Orientation(p) == 2) p->xOffset += v.pageAngle == 90 ? dpi * 55 / 300 : dpi * 50 / 300;
      else p->xOffset += dpi / 6;
      p->yOffset += dpi / 60;
    }
    Directions(p, v.pageAngle);
  } else {
    Directions(p, 0);
  }
  if (!Simplex(p)) PageSide(p);
  HpglSetup(p);
  v.continuation = false;
  return TRUE;
}

// Writes source, media, orientation and frame for layouts whose pages cannot rely on the cached
// state. Under manual duplex it may first tell the printer about the paper side, and it restarts
// the PCL state before anything else is sent.
BOOL WriteVectorSettingsChange(PclPdev* p) {
  VectorState& v = p->vec;
  const DWORD n = ManualDuplexPages(p);
  const bool manualDuplex = n != 0;
  const PageSource s = WorkOutSource(p);
  if (manualDuplex) {
    const DWORD page = p->pageCount;
    const WORD kind = s.map.kind;
    const char* notify = nullptr;
    // page counts the pages done, so with n = 5 the message comes after three, before the second
    // pass begins. Kind 4 switches on each odd count instead, and off again on even ones from 2.
    if ((kind == 1 || kind == 259) && page == n / 2 + n % 2) notify = "ON";
    else if (kind == 4 && page % 2 == 1) notify = "ON";
    else if (kind == 4 && page >= 2) notify = "OFF";
    if (notify) {
      SwitchToPcl(p);
      // PJL is read outside the PCL language, so the exit sequence leads, the language is entered
      // again after the setting, and a printer reset follows.
      Raw(p, kUel);
      PclWritePjlLine(p, "@PJL SET ZEPNOTIFYPAPERSIDE=", "\n", notify);
      Raw(p, "@PJL ENTER LANGUAGE=PCL\n");
      Raw(p, "\x1B" "E");
      p->lastFinal = TRUE;
    }
    RestartPclState(p);
  }
  SourceAndFeedSide(p, s, true);
  MediaAndPclState(p, s, true);
  const int o = static_cast<int>(DuplexPageSide(p, p->pageCount + 1) & 0xFF) & 3;
  // Without bit 0x80 this never matches in WriteVectorPageSetup, so a page set up there next
  // writes its own orientation.
  v.orientationCache = static_cast<BYTE>(o & 0x7F);
  if (p->pageCount == 0) v.firstOrientation = v.orientationCache;
  const int side = RemapSideDigit(p, o);
  int digit = FinishingTurn(p, side);
  const bool longPaper = LongPaper(p);
  if (longPaper && (digit == 1 || digit == 3)) {
    // Long paper is sent in portrait digits, 1 as 0 and 3 as 2, and the 270 degree rotation does
    // the turning.
    digit -= 1;
    v.nupRotation = 270;
  }
  SwitchToPcl(p);
  Escape(p, "\x1B&l", 'o', digit, FALSE);
  v.pageAngle = v.cellAngle = v.nupRotation;
  const bool changed = p->status & kStatusPaperChanged;
  p->status &= ~kStatusPaperChanged;
  PageSize(p, changed, longPaper ? 0 : 1);
  EnvelopeTopOffset(p, side);
  LONG w, h;
  PortraitPrintable(p, &w, &h);
  if (p->devmode.layoutMode.get() == 2) {
    // A poster tile is a whole sheet of the model's paper.
    const PrintableArea& a = (o % 2 == 0) ? p->paper.portrait : p->paper.landscape;
    const LONG dpi = static_cast<LONG>(p->resolution ? p->resolution : 600);
    // The paper's area is held in 1/300 inch: 2400 at 600 dpi is 4800 pixels.
    const LONG first = a.width.get() * dpi / 300, second = a.height.get() * dpi / 300;
    SetPageWindow(p, o % 2 == 0 ? first : second, o % 2 == 0 ? second : first);
  } else {
    SetPageWindow(p, p->rotated ? h : w, p->rotated ? w : h);
  }
  const LONG right = v.pageWindow[2], bottom = v.pageWindow[3];
  ComputeRasterPageOffsets(p, p->pageCount + 1);
  // A poster tile's frame reaches the printable area's far edges: its
  // anchor is the paper's corner, the tile starts at the page offsets.
  const LONG tileX = p->devmode.layoutMode.get() == 2 ? std::max<LONG>(0, p->xOffset) : 0;
  const LONG tileY = p->devmode.layoutMode.get() == 2 ? std::max<LONG>(0, p->yOffset) : 0;
  if (longPaper && Orientation(p) == 2) PictureFrame(p, bottom + 1, right);
  else PictureFrame(p, right + 1 + tileX, bottom + tileY);
  p->cellOriginX = p->cellOriginY = 0;
  if (p->devmode.layoutMode.get() == 2) {
    // The sheet shows its tile of the poster page, the tiles across the
    // page first: the page moves up and left by the tiles before it, less
    // their overlap, and what lies outside the sheet's frame is left off.
    const POINTL tile = PclPosterTileOrigin(p, p->pageCount);
    p->originX = -tile.x, p->originY = -tile.y;
  }
  PlaceVectorCell(p, TRUE);
  p->cache.penX = p->cache.penY = 0;
  LONG sx = p->shiftX, sy = p->shiftY;
  RotatePoint(p, &sx, &sy);
  SwitchToPcl(p);
  // The frame's anchor at the page's own corner (an n-up page's cell, as
  // the later pages of the sheet have it): the page offsets are in every
  // coordinate drawn in it, as they are in the pictures' cursor.
  if (p->nupMode & 1) {
    SetCursorCell(p, 0, 0);
    SwitchToPcl(p);
  } else {
    // PCL reads a signed value as a relative move, so a negative shift is held at 0 to keep the
    // cursor absolute.
    Escape(p, "\x1B*p", 'x', std::max<LONG>(0, sx), FALSE);
    Escape(p, "\x1B*p", 'y', std::max<LONG>(0, sy), TRUE);
  }
  PclEmitEscape(p, "\x1B*c", 't', "0", TRUE);
  Directions(p, longPaper && Orientation(p) == 2 ? 270 : 0);
  if (!Simplex(p) && !manualDuplex) PageSide(p);
  HpglSetup(p);
  return TRUE;
}

// Sends frame, anchor and scaling but no source, media or orientation, as the sheet in progress
// already has them.
BOOL InitHpglPage(PclPdev* p) {
  SwitchToPcl(p);
  const LONG w = static_cast<LONG>(p->printableWidth), h = static_cast<LONG>(p->printableHeight);
  SetPageWindow(p, w, h);
  const bool exchange = LongPaper(p) ? Orientation(p) == 2 : (p->status & kStatusPageRotated) != 0;
  if (exchange) PictureFrame(p, h + 1, w);
  else PictureFrame(p, w + 1, h);
  ComputeRasterPageOffsets(p, p->pageCount + 1);
  PlaceVectorCell(p, FALSE);
  // Later sheets of a landscape long page stop here: the frame size and offsets are renewed, the
  // anchor and scaling in force stay.
  if (LongPaper(p) && Orientation(p) == 2 && p->vec.longCounter) return TRUE;
  SetCursorCell(p, 0, 0);
  PclEmitEscape(p, "\x1B*c", 't', "0", TRUE);
  WriteHpgl(p, "IP0,0,1016,1016");
  SetScale(p, Dpi(p), Dpi(p));
  return TRUE;
}

// For use after a printer reset: forgets the cached drawing state, then sends again the units,
// raster resolution, copies and duplex that the reset dropped.
void RestartPclState(PclPdev* p) {
  ResetDrawingCaches(p);
  FreeSoftFonts(p);  // the printer reset before this dropped them
  WritePclStateStart(p);
  const LONG dpi = Dpi(p);
  SwitchToPcl(p);
  Escape(p, "\x1B&u", 'd', dpi, TRUE);
  Escape(p, dpi == 1200 ? "\x1B/t" : "\x1B*t", 'r', dpi, TRUE);
  if (ShortMenu(p) && p->devmode.colorMode.get()) PclEmitEscape(p, "\x1B*t", 'i', "1.000", TRUE);
  Escape(p, "\x1B&u", 'd', dpi, TRUE);
  WriteJobCopiesAndDuplex(p);
}

// Does nothing unless kStatusResolutionChanged is set. Resolution is a PJL setting, so the job
// leaves PCL, sets it, comes back and rebuilds what the reset loses; zeroing jobId keeps the next
// page from being taken as a continuation.
BOOL WriteVectorResolutionChange(PclPdev* p) {
  const PageSource s = WorkOutSource(p);
  if (!(p->status & kStatusResolutionChanged)) return TRUE;
  p->jobId = 0;
  SwitchToPcl(p);
  Raw(p, kUel);
  const LONG dpi = Dpi(p);
  const WORD q = p->resolutionClass;
  const char* word = nullptr;
  if (dpi == 300) word = (q & 0x10) ? "600" : "300";
  else if (dpi == 600)
    word = (q & 0x20) ? "FAST1200" : (q & 0x40) ? "FAST1200X2400" : (q & 0x2) ? "X600Y2400" : (q & 0x1) ? "X600Y1200" : "600";
  else if (dpi == 1200)
    word = (q & 0x2) ? "X1200Y2400" : (q & 0x1) ? "X600Y1200" : "1200";
  if (word) PclWritePjlLine(p, "@PJL SET ZEPRESOLUTION=", "\n", word);
  Raw(p, "@PJL ENTER LANGUAGE=PCL\n");
  p->lastFinal = TRUE;
  PclEmitEscape(p, "\x1B&b", 'm', Colour(p) ? "0" : "1", TRUE);
  Raw(p, "\x1B" "E");
  p->lastFinal = TRUE;
  // The printer reset drops the orientation written before it, and the
  // soft fonts.
  p->vec.orientationCache = 0;
  FreeSoftFonts(p);
  PclEmitEscape(p, "\x1B*r", 'f', "0", TRUE);
  WriteHpglInit(p);
  SwitchToPcl(p);
  if (p->devmode.colorOutput.get()) InitPalettes(p);
  // Remembered because the source is sent just below; a page set-up with the same source then need
  // not repeat it.
  p->vec.sourceKnown = true;
  p->vec.lastSource = s.source;
  SwitchToPcl(p);
  Escape(p, "\x1B&l", 'h', s.source, TRUE);
  Escape(p, "\x1B&u", 'd', dpi, TRUE);
  Escape(p, "\x1B*t", 'r', dpi, TRUE);
  WriteJobCopiesAndDuplex(p);
  return TRUE;
}

BOOL ResetVectorMedia(PclPdev* p) {
  DrawCellBorders(p);
  if (!p->devmode.defaultsCopy310.get()) return TRUE;
  const PageSource page = WorkOutSource(p, false);
  // Only the first eight letters count, so any media name that begins this way gets a separator
  // sheet.
  if (std::strncmp(page.map.name, "Transpar", 8) != 0) return TRUE;
  // The separator sheet after a transparency: one blank from the
  // interleave source.
  const MediaMapping m = PclMediaTypeName(p, p->devmode.defaultsCopy312.get(), 0, false);
  const bool envelope = EnvMode(p) && OneOf(Paper(p), {71, 72, 274});
  const int source = envelope ? 4 : m.source;
  p->vec.sourceKnown = true;
  p->vec.lastSource = source;
  SwitchToPcl(p);
  Escape(p, "\x1B&l", 'h', source, TRUE);
  if (envelope) {
    Raw(p, "\x1B&n1Wd");
    p->lastFinal = TRUE;
  } else {
    WriteAlphanumericId(p, m.name);
  }
  DWORD written;
  // When this write fails the closing borders call is skipped, and the result is still TRUE.
  if (!PclWriteSpool(p, " ", 1, &written)) return TRUE;
  DrawCellBorders(p);
  return TRUE;
}

// The reset comes while PCL is still active and ends the last page; the exit sequence then opens
// PJL for the job lines, so WritePrePrintInfo must stay between the two exits. The second EOJ line
// depends on the application having sent escape 11054.
BOOL WriteVectorJobEnd(PclPdev* p) {
  SetInputWindowClip(p, nullptr);
  SwitchToPcl(p);
  Raw(p, "\x1B" "E");
  Raw(p, kUel);
  Raw(p, "@PJL RDYMSG DISPLAY = \"\"\n");
  WritePrePrintInfo(p);
  Raw(p, "@PJL EOJ NAME = \"End \"\n");
  if (p->escapes[kEsc11054].data) Raw(p, "@PJL EOJ\r\n");
  Raw(p, kUel);
  p->lastFinal = TRUE;
  return TRUE;
}
