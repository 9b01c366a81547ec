/*
 * Takes a vector document from start to end through start-doc, start-page, send-page and end-doc
 * calls that share one PclPdev. Starting the document sets its counters and allocates buffers; the
 * first page writes the job header, and a page setup goes out only when a page begins a new sheet.
 * Sending a page ejects the sheet once cellIndex or longCounter shows it full, so ending the
 * document has to eject a part-filled one before the job end. Failed writes collect in the status
 * bit kStatusWriteFailed, which these calls test. The remaining functions choose overlays, clip
 * rectangles and pick colour and screen settings.
 */
#include "driver/pcl/gdi/vector_road.h"
#include "driver/pcl/gdi/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "driver/common/gdi/format_text.h"
#include "driver/core/lookups.h"
#include "driver/pcl/gdi/binding.h"
#include "driver/pcl/gdi/compression.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/raster_header.h"
#include "driver/pcl/gdi/raster_road.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_header.h"
#include "driver/pcl/gdi/vector_setup.h"
#include "platform/memory/memory.h"

namespace {

// Little-endian and sign-extended, so the bytes FF FF read as -1, the value that ends a macro list
// in WriteOverlays.
SHORT Short(const BYTE* at) { return static_cast<SHORT>(at[0] | at[1] << 8); }

constexpr DWORD kMaskWords = 64;

}  // namespace

// The record holds its selector at byte 10 and, for selector 4, a page bit mask from byte 12. Page
// 17 is bit 1 of mask word 1, read at byte 14.
bool OverlaySelectsPage(const BYTE* r, DWORD page) {
  switch (Short(r + 10)) {
    case 0: return true;
    case 1: return page == 1;
    case 2: return page % 2 == 1;
    case 3: return page % 2 == 0;
    case 4: {
      // The mask covers pages up to 1023; page 1024 would read past its 64 words.
      if (page / 16 >= kMaskWords) return false;
      const WORD word = static_cast<WORD>(Short(r + 12 + 2 * (page / 16)));
      return word & (1u << (page % 16));
    }
    default: return false;
  }
}

BOOL WriteOverlays(PclPdev* p) {
  // PclStartPageVector raises pageCount only after this call, so the page being started is one
  // more. On 4-up the second sheet is therefore matched as page 5, not 2.
  const DWORD page = p->pageCount + 1;
  bool called = false;
  for (DWORD i = 0; i < p->overlayCount && i < kMaxOverlays; ++i) {
    const BYTE* r = p->overlays[i];
    if (!OverlaySelectsPage(r, page)) continue;
    for (int m = 0; m < 3; ++m) {
      const SHORT id = Short(r + 4 + 2 * m);
      if (id == -1) break;
      SwitchToPcl(p);
      char v[8];
      FormatText(v, sizeof v, "%d", static_cast<int>(id));
      // The id has to precede the x parameter: y names the macro and x with 3 calls it.
      PclEmitEscape(p, "\x1B&f", 'y', v, FALSE);
      PclEmitEscape(p, "\x1B&f", 'x', "3", TRUE);
      called = true;
    }
  }
  if (!called) return TRUE;
  // A macro leaves the printer's state unknown.
  ResetDrawingCaches(p);
  SwitchToPcl(p);
  PclEmitEscape(p, "\x1B*c", 'f', "0", TRUE);
  if (p->devmode.colorOutput.get() == 1) {
    // The cached palettes no longer hold after a macro, so pens 0 and 1 are defined again as white
    // and black.
    ForgetPalettes(p);
    SetPenColor(p, 0xFFFFFF, 0);
    SetPenColor(p, 0x000000, 1);
  }
  if (!(p->caps.flags.get() & 0x4000000)) {
    SwitchToPcl(p);
    PclEmitEscape(p, "\x1B&c", 't', "0", TRUE);
    PclEmitEscape(p, "\x1B&t", 'p', "0", TRUE);
    WriteHpgl(p, "DI;");
    SwitchToPcl(p);
  }
  return !(p->status & kStatusWriteFailed);
}

namespace {

// One axis: lo..hi of the destination (either may be the far one).
bool ClipAxis(LONG limit, LONG& a, LONG& b, LONG& source) {
  // A reference to the larger edge, so the clip lands in the caller's own variable and a mirrored
  // rectangle stays mirrored.
  LONG& far = a > b ? a : b;
  const LONG near = a > b ? b : a;
  if (near >= limit) return false;
  if (far > limit) {
    // The source shrinks in proportion: edges 20 and 120 with limit 100 keep 80 of 100, so a
    // source of 50 becomes 40. Since near is below the limit and far above it, full is never zero;
    // 64 bits hold the product.
    const int64_t full = static_cast<int64_t>(far) - near, kept = static_cast<int64_t>(limit) - near;
    source = static_cast<LONG>(source * kept / full);
    far = limit;
  }
  return true;
}

}  // namespace

bool LongPaperActive(const PclPdev* p) {
  return IsLongPaper(&p->caps, static_cast<WORD>(p->devmode.pub.dmPaperSize.get())) || (p->paper.attributes.get() & kPaperLong);
}

BOOL ClipToPage(SIZEL page, RECTL* d, SIZEL* s) {
  if (!d || !s) return FALSE;
  // Works on copies, so a rectangle rejected on the second axis leaves the caller's values
  // untouched. Only the far edges are clipped; negative near edges stay as they are.
  RECTL r = *d;
  SIZEL src = *s;
  if (!ClipAxis(page.cx, r.left, r.right, src.cx) || !ClipAxis(page.cy, r.top, r.bottom, src.cy)) return FALSE;
  *d = r;
  *s = src;
  return TRUE;
}

namespace {

PclPdev* PdevOf(SURFOBJ* so) {
  auto* p = so ? reinterpret_cast<PclPdev*>(so->dhpdev) : nullptr;
  return ValidPdev(p) ? p : nullptr;
}

bool Nup(const PclPdev* p) { return p->nupMode & 1; }
bool LongPaper(const PclPdev* p) { return LongPaperActive(p); }

void LongPaperDirections(PclPdev* p) {
  if (p->devmode.pub.dmOrientation.get() != 2) return;
  SwitchToPcl(p);
  SetPrintDirection(p, 0);
  SetRotation(p, 0);
  SwitchToPcl(p);
}

}  // namespace

long LongSheetLength(const PclPdev* p) {
  const auto& d = p->devmode.pub;
  const long along = d.dmOrientation.get() == 2 ? d.dmPaperWidth.get() : d.dmPaperLength.get();
  // 127/300 equals 254/600, so a margin of 600 adds 254, one inch in the tenths of a millimetre
  // that DEVMODE paper sizes use. Adding 150 rounds to nearest.
  return along + (static_cast<long>(p->devmode.lpUiMargin.get()) * 127 + 150) / 300;
}

// The longer the sheet length, the fewer pages PclSendPageVector collects before ejecting: a
// length of 1000 gives 5.
int LongSheetPages(long length) { return length <= 507 ? 20 : length <= 1269 ? 5 : length <= 2539 ? 2 : 1; }

// Overwrites the cached values with kUnsent so that none of them passes for one already sent. The
// tables are wiped only when `all` is set.
void ResetHpglState(PclPdev* p, BOOL all) {
  HpglDrawingState& h = p->vec.hpgl;
  for (LONG& v : h.lineCache) v = kUnsent;
  p->penWidthKind = 0;
  for (LONG& v : h.fillCache) v = kUnsent;
  h.polygonLimit = 512;
  h.pathLimit = 8192;
  h.count = 6;
  h.value = 2560;
  h.scaleX = h.scaleY = 1.0f;
  h.colourByte = 255;
  h.colour = 0xFFFFFF;
  if (all) std::memset(h.tables, 0xFF, sizeof h.tables);
  h.inputWindowSet = true;
}

BOOL AllocVectorBuffers(PclPdev* p) {
  // Three bytes for each pixel of the longer printable side: 4800 by 6400 gives 19200. The 64-bit
  // sum is checked before it is narrowed to DWORD.
  const ULONGLONG s = 3ull * std::max(p->printableWidth, p->printableHeight);
  if (s + 15360 > 0x7FFFFFFF) return FALSE;
  const DWORD n = static_cast<DWORD>(s);
  auto row = [&] { return static_cast<BYTE*>(GlobalAlloc(GPTR, n + 1)); };
  ze::FreeGlobalBlock(p->rows[0]);
  ze::FreeGlobalBlock(p->rows[1]);
  // The chain stops at the first failed allocation, and FreeVectorBuffers then gives back the
  // whole set, so callers never keep a partial one.
  const bool ok = PclAllocSpool(p) && PclAllocAdaptiveBlock(p, n) && (p->rows[0] = row()) && (p->rows[1] = row());
  if (!ok) FreeVectorBuffers(p);
  return ok;
}

void FreeVectorBuffers(PclPdev* p) {
  PclFreeSpool(p);
  PclFreeAdaptiveBlock(p);
  ze::FreeGlobalBlock(p->rows[0]);
  ze::FreeGlobalBlock(p->rows[1]);
}

BOOL PclStartDocVector(SURFOBJ* so, LPWSTR docName) {
  PclPdev* p = PdevOf(so);
  if (!p) return FALSE;
  VectorState& v = p->vec;
  p->status |= kStatusDocStarted;
  // A continued document keeps its counters, origin and name; only the buffers are allocated anew.
  const bool continued = p->status & kStatusContinued;
  if (!continued) {
    p->pageCount = 0;
    v.cellIndex = v.longCounter = 0;
    v.oddPage = false;
    const bool poster = p->devmode.layoutMode.get() == 2;
    const int64_t offsetX = p->devmode.printOffsetX.get(), offsetY = p->devmode.printOffsetY.get();
    // Tenths of a millimetre to pixels: an offset of 127 at resolution 600 gives 300. Posters
    // ignore the offset.
    p->originX = poster ? 0 : static_cast<LONG>(offsetX * p->resolution / 254);
    p->originY = poster ? 0 : static_cast<LONG>(offsetY * p->resolution / 254);
    ResetEmitterCaches(p);
    ResetTextState(p);
    if (!(p->caps.flags.get() & kCapShortMenu)) {
      ForgetPalettes(p);
      const bool scaled = (p->devmode.detailBits.get() & kDetailDriverScaling) && p->scale > 1000;
      v.directChars = !(poster || scaled || p->originX || p->originY);
    }
    ze::FreeGlobalBlock(p->docName);
    const size_t n = docName ? std::char_traits<char16_t>::length(docName) : 0;
    // One extra character in zero-filled memory supplies the terminator, and a null name becomes
    // an empty string.
    p->docName = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    if (!p->docName) return FALSE;
    if (n) std::memcpy(p->docName, docName, n * sizeof(WCHAR));
  }
  if (!AllocVectorBuffers(p)) {
    ze::FreeGlobalBlock(p->docName);
    return FALSE;
  }
  if (p->devmode.colorOutput.get() == 1 && p->devmode.superColor.get()) LoadImageModule(p);
  p->language = 0;
  p->lastFinal = TRUE;
  if (continued && v.cellIndex == 0) {
    v.continuation = true;
    return WriteVectorResolutionChange(p);
  }
  return TRUE;
}

BOOL PclStartPageVector(SURFOBJ* so) {
  if (!so || !so->dhsurf) return TRUE;
  PclPdev* p = PdevOf(so);
  if (!p || (p->status & kStatusWriteFailed)) return FALSE;
  VectorState& v = p->vec;
  const bool landscape = p->devmode.pub.dmOrientation.get() == 2;
  // Both conditions hold only before the document's first page, so the header is written once.
  if (p->pageCount == 0 && !(p->status & kStatusHeaderWritten)) {
    if (!WriteVectorJobHeader(p) || (p->status & kStatusWriteFailed)) return FALSE;
    // The job start's ESC E resets the printer: the source and orientation
    // written for an earlier document are gone.
    v.sourceKnown = false;
    v.orientationCache = 0;
    if (Nup(p) && landscape) p->nupMode |= 4;
    p->status |= kStatusHeaderWritten | kStatusPaperChanged;
    if (p->devmode.layoutMode.get() == 1 && (p->originX || p->originY)) {
      const LONG ox = p->originX, oy = p->originY;
      const bool flag = p->devmode.bookletFlags.get() & 0x40000000;
      const SHORT o = p->devmode.pub.dmOrientation.get();
      // A quarter turn of the offset, one way or the other: (30, 10) becomes (10, -30) here and
      // (-10, 30) in the other case.
      if (flag && o == 1) p->originX = oy, p->originY = -ox;
      else if (!flag && o == 2) p->originX = -oy, p->originY = ox;
    }
  }
  // The sheet already carries a page, so only the HP-GL/2 state is set up; another page setup or
  // overlay belongs to a new sheet.
  if (v.cellIndex || v.longCounter) {
    if (!InitHpglPage(p)) return FALSE;
  } else {
    if (Nup(p)) {
      if (p->pageCount == 0) {
        if (landscape) p->nupMode |= 4;
        else p->nupMode &= ~4u;
        v.previousOrientation = p->devmode.pub.dmOrientation.get();
      }
    } else {
      p->nupMode = 0;
    }
    if (!WriteVectorPageSetup(p)) return FALSE;
    // The result can be dropped because a failed write stays in the status, which the final return
    // tests.
    WriteOverlays(p);
  }
  if (Nup(p)) {
    ++v.cellIndex;
    ComputeBindingState(p);
  }
  if (LongPaper(p)) ++v.longCounter;
  ++p->pageCount;
  v.oddPage = !v.oddPage;
  return !(p->status & kStatusWriteFailed);
}

BOOL PclSendPageVector(SURFOBJ* so) {
  PclPdev* p = PdevOf(so);
  if (!p) return FALSE;
  VectorState& v = p->vec;
  if (Nup(p)) {
    // On 4-up the first three pages return here and the fourth ejects the sheet. The maximum keeps
    // a zero grid from counting as less than one page.
    if (v.cellIndex < std::max<DWORD>(1, p->nupColumns * p->nupRows)) return TRUE;
    v.cellIndex = 0;
  }
  if (LongPaper(p)) {
    LongPaperDirections(p);
    // longCounter is not cleared until after the eject, unlike cellIndex, which is cleared as soon
    // as the grid is full.
    if (v.longCounter < static_cast<DWORD>(LongSheetPages(LongSheetLength(p)))) return TRUE;
  }
  if (p->status & kStatusWriteFailed) return FALSE;
  if (EngCheckAbort(so)) {
    WritePclReset(p);
    PclFlushSpool(p);
    return FALSE;
  }
  ResetVectorMedia(p);
  ++p->sheetCount;
  ++p->jobPageCount;
  const BOOL ok = PclEndOfPageFlush(p);
  v.longCounter = 0;
  p->rotation = 0;
  p->status &= ~kStatusPageRotated;
  if (p->rotated) p->status |= kStatusPageRotated;
  return ok;
}

BOOL PclEndDocVector(SURFOBJ* so) {
  PclPdev* p = PdevOf(so);
  if (!p) return FALSE;
  VectorState& v = p->vec;
  BOOL ok = TRUE;
  const bool writing = p->spool && !(p->status & kStatusWriteFailed);
  // Five pages on 4-up leave cellIndex at 1, so the last sheet still needs its eject; 0 means it
  // has already gone out.
  if (writing && Nup(p) && v.cellIndex) {
    ResetVectorMedia(p);
    ++p->sheetCount;
    ++p->jobPageCount;
    ok = PclEndOfPageFlush(p);
    v.cellIndex = 0;
  }
  if (writing && LongPaper(p)) {
    LongPaperDirections(p);
    if (v.longCounter) {
      ResetVectorMedia(p);
      ++p->sheetCount;
      ++p->jobPageCount;
      // The flush stands first so that it runs even when an earlier one failed.
      ok = PclEndOfPageFlush(p) && ok;
    }
    v.longCounter = 0;
  }
  if ((p->status & kStatusHeaderWritten) && p->spool) {
    WriteVectorJobEnd(p);
    ok = PclEndOfPageFlush(p) && ok;
  }
  ze::FreeGlobalBlock(p->docName);
  FreeVectorBuffers(p);
  FreeSoftFonts(p);
  FreeGlyphSurface(p);
  p->status &= ~(kStatusDocStarted | kStatusHeaderWritten | kStatusContinued);
  return ok && !(p->status & kStatusWriteFailed);
}

// Returns 1 as soon as a second colour turns up, with the larger value in out[0]: black and white
// give 0xFFFFFF, then 0. A bitmap of one colour returns 0 and leaves out[1] all ones.
int FindTwoColors(const SURFOBJ* b, const ULONG* palette, ULONG out[2]) {
  static const int kBits[] = {0, 1, 4, 8, 16, 24, 32};
  out[0] = 0, out[1] = static_cast<ULONG>(-1);
  if (!b || !b->pvScan0 || b->iBitmapFormat < 1 || b->iBitmapFormat > 6) return 0;
  const int bits = kBits[b->iBitmapFormat];
  bool first = true;
  for (LONG y = 0; y < b->sizlBitmap.cy; ++y) {
    // The signed offset lets a negative lDelta walk a bottom-up bitmap.
    const BYTE* row = static_cast<const BYTE*>(b->pvScan0) + static_cast<ptrdiff_t>(y) * b->lDelta;
    for (LONG x = 0; x < b->sizlBitmap.cx; ++x) {
      ULONG c;
      switch (bits) {
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
        case 1: c = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: c = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF; break;
        case 8: c = row[x]; break;
        case 16: c = row[2 * x] | row[2 * x + 1] << 8; break;
        case 24: c = row[3 * x] | row[3 * x + 1] << 8 | static_cast<ULONG>(row[3 * x + 2]) << 16; break;
        default: c = row[4 * x] | row[4 * x + 1] << 8 | static_cast<ULONG>(row[4 * x + 2]) << 16; break;
      }
      if (palette && bits <= 8) c = palette[c];
      c &= 0xFFFFFF;
      if (first) {
        out[0] = c;
        first = false;
      } else if (c != out[0]) {
        out[1] = c;
        if (out[1] > out[0]) std::swap(out[0], out[1]);
        return 1;
      }
    }
  }
  return 0;
}

namespace {

bool NeutralGrey(ULONG c) { return (c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF); }

}  // namespace

// Returns either `colour` unchanged or 0 for neutral grey. A brush bitmap takes precedence over
// the solid colour.
DWORD GetEffectiveColorMode(PclPdev* p, const SURFOBJ* brush, const ULONG* palette, const ULONG* solid, DWORD colour) {
  if (p->raster || p->devmode.colorOutput.get() != 1 || !(p->devmode.detailBits.get() & 0x2)) return colour;
  if (brush && brush->pvScan0) {
    ULONG two[2];
    if (FindTwoColors(brush, palette, two) && NeutralGrey(two[0]) && NeutralGrey(two[1])) return 0;
    return colour;
  }
  if (solid) {
    const ULONG c = *solid & 0xFFFFFF;
    // Pure black and white keep `colour`; 0x808080 gives 0, while 0xFF0000 keeps it.
    if (c != 0 && c != 0xFFFFFF) return NeutralGrey(c) ? 0 : colour;
  }
  return colour;
}

void SelectScreenCode(const PclPdev* p, DWORD type, BYTE out[3]) {
  type &= 0xFF;
  if (type == 0) {
    out[0] = 255, out[1] = 2, out[2] = 1;
    return;
  }
  const bool shortMenu = p->caps.flags.get() & kCapShortMenu;
  BYTE screen = type < 5 ? 6 : 5, flag = 0;
  if (p->devmode.colorMode.get() == 1) {
    if (p->devmode.colorAdjust.get() == 2 || shortMenu) screen = 255, flag = 1;
    // Overrides the 255 and flag 1 just set for a short menu. Type 3 with option 3 ends as 7, 0,
    // 4.
    if (p->devmode.colorAdjust.get() != 2 && shortMenu && p->devmode.colorImageSmooth.get()) {
      const SHORT v = p->devmode.colorAdjustOption.get();
      screen = v == 1 ? 6 : v == 2 ? 2 : v == 3 ? 7 : 8;
      flag = 0;
    }
  } else if (p->devmode.colorMode.get() == 0 && shortMenu) {
    screen = 6;
  }
  out[0] = screen;
  out[1] = flag;
  out[2] = type == 1 || type == 4 ? 8 : type == 3 ? 4 : 1;
}
