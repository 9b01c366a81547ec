/*
 * Turns the sheet's public DEVMODE and private part into messages for the preview control and into
 * the texts beside it. XpsRefreshLayoutPreview reads both, lets the binding and finishing helpers
 * turn their edges through XpsTurnEdge, and sends the results one by one. It also writes the
 * poster orientation bit back, which makes it the one function here that changes the sheet. The
 * text builders only read, and the settings summary reuses the paper summary without its scale. A
 * sheet without its parameter block gives edges of 0, empty texts or no refresh.
 */
#include "xpsplugin/controls/xps_layout_refresh.h"

#include <algorithm>

#include "driver/core/language.h"
#include "platform/strings/format.h"
#include "platform/ui/controls.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"

namespace {

constexpr int kPreview = 30, kPaperSummary = 31, kSettingsSummary = 32, kCoverSummary = 33;

// Null for a missing sheet, parameter block or private part; a non-null result also proves that s
// can be read, which callers rely on when they go on to s->modelCaps.
const OemDevmodePart* PartOf(const XpsSheetState* s) {
  return s && s->psParam ? static_cast<const OemDevmodePart*>(s->psParam->pOEMDM) : nullptr;
}
OemDevmodePart* PartOf(XpsSheetState* s) {
  return s && s->psParam ? static_cast<OemDevmodePart*>(s->psParam->pOEMDM) : nullptr;
}
const DEVMODEW* PublicOf(const XpsSheetState* s) { return s && s->psParam ? s->psParam->pPublicDM : nullptr; }

// Each half keeps its low 16 bits only. The way through DWORD stops a high half of 0x8000 or more
// from being sign-extended on 64 bits; Pack(2, 3) is 0x00030002.
LPARAM Pack(LONG lo, LONG hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16));
}

// A single set bit becomes its number from 1 to 4; no bit, or several at once such as 3, gives 0.
int OrderOf(WORD multi) {
  switch (multi) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return 0;
  }
}

std::u16string String(const XpsSheetState* s, UINT id) {
  WCHAR text[256] = {};
  LoadResString(s ? s->stringModule : nullptr, id, text, 256);
  return text;
}

std::u16string Cut(std::u16string t, size_t n) {
  if (t.size() > n) t.resize(n);
  return t;
}

// Needs a position in the paper table, so callers first replace -2, a user paper, by the position
// of paper 256. A paper whose mask has 0x200 is fitted even when bit 0 of fitPageFlags is clear.
bool Fitting(const XpsSheetState* s, const OemDevmodePart& p, LONG position) {
  return (p.fitPageFlags.get() & 1) || (XpsGetPaperSourceMask(&s->modelCaps, position) & 0x200);
}

// The name of the paper at a position, or of a user paper by its id.
std::u16string PaperName(const XpsSheetState* s, LONG position, LONG paperId) {
  if (position == -2) {
    WCHAR name[64] = {};
    XpsQueryUserPaperList(&s->modelCaps, 14, name, paperId);
    return name;
  }
  WCHAR name[128] = {};
  XpsLoadPaperSizeName(s->stringModule, &s->modelCaps, position, name, sizeof name);
  return name;
}

}  // namespace

BOOL XpsIsNupCellUnrotated(const XpsSheetState* s) {
  const OemDevmodePart* p = PartOf(s);
  const DEVMODEW* d = PublicOf(s);
  if (!p || !d) return 1;
  const bool same = p->nupColumns.get() == p->nupRows.get();
  // Portrait with an even grid, or landscape with an uneven one: portrait 2 x 2 gives 1, portrait
  // 2 x 1 gives 0, landscape 2 x 1 gives 1.
  return (d->dmOrientation.get() == 1) == same ? 1 : 0;
}

int XpsTurnEdge(const XpsSheetState* s, int edge) {
  const OemDevmodePart* p = PartOf(s);
  if (edge < 1 || edge > 4 || !p) return edge;
  int by = 0;
  if (XpsIsNupCellUnrotated(s)) by = p->portDirect.get() ? 2 : 0;
  else by = p->landscapeNormal.get() == 1 ? 1 : 3;
  // Counting from 0 lets the remainder wrap: edge 4 turned by 1 is (4 - 1 + 1) % 4 + 1 = 1, and
  // edge 1 turned by 2 is 3.
  return (edge - 1 + by) % 4 + 1;
}

void XpsBindingForPreview(const XpsSheetState* s, int* edge, int* gutter) {
  *edge = *gutter = 0;
  const OemDevmodePart* p = PartOf(s);
  if (!p) return;
  // Mode 1 has a gutter and a binding bit of its own; the edge is 0 or 1 and is not turned with
  // the cells.
  if (p->dwFinishingMode.get() == 1) {
    *edge = (p->bandAreaBooklet.get() >> 4) & 1;
    *gutter = p->bandWidthBooklet.get();
    return;
  }
  // Only 0x11 to 0x14 name an edge, so 0x12 is edge 2 before turning. Anything else becomes 0,
  // which XpsTurnEdge hands back as it is, while the gutter is still reported.
  const int area = p->bandAreaNup.get() & 0x1F;
  *edge = XpsTurnEdge(s, area >= 0x11 && area <= 0x14 ? area - 0x10 : 0);
  *gutter = p->bandWidthNup.get();
}

void XpsFinishingForPreview(const XpsSheetState* s, int* punch, int* staple) {
  *punch = *staple = 0;
  const OemDevmodePart* p = PartOf(s);
  if (!p) return;
  const DWORD f = p->finishingOption.get();
  if (!f) return;
  *staple = (f & 1) ? XpsTurnEdge(s, 1) : 0;
  if (f < 0x10000) return;
  // Bits 16 to 27 are three groups of four, worth 1, 16 and 256; the lowest group in use wins. In
  // a group the first bit means edge 1 and the second edge 2: 0x00200000 is factor 16 at edge 2,
  // so 32, or 48 once turned to edge 3. Other bits leave the edge, and so the code, at 0.
  const int factor = (f & 0x000F0000) ? 1 : (f & 0x00F00000) ? 16 : (f & 0x0F000000) ? 256 : 1;
  const int edge = (f & 0x01110000) ? 1 : (f & 0x02220000) ? 2 : 0;
  *punch = factor * XpsTurnEdge(s, edge);
}

int XpsFitScale(LONG W, LONG L, LONG w, LONG l) {
  if (W <= 0 || L <= 0 || w <= 0 || l <= 0) return -1;
  const DWORD d = static_cast<DWORD>(W) * 100 / static_cast<DWORD>(L), g = static_cast<DWORD>(w) * 100 / static_cast<DWORD>(l);
  const auto pct = [](LONG a, LONG b) { return static_cast<DWORD>(a) * 100 / static_cast<DWORD>(b); };
  // Both upright or both wide: the smaller ratio wins, so that nothing is cut off. 2970 x 4200 on
  // 2100 x 2970 gives min(70, 70) = 70. A ratio of exactly 100 goes with either kind.
  if ((d <= 100 && g <= 100) || (d >= 100 && g >= 100)) return static_cast<int>(std::min(pct(l, L), pct(w, W)));
  // One upright and one wide: the paper counts as turned, so 4200 x 2970 on 2100 x 2970 gives 70
  // and not 50.
  return static_cast<int>(std::min(pct(w, L), pct(l, W)));
}

void XpsRefreshLayoutPreview(HWND dialog, XpsSheetState* s) {
  OemDevmodePart* p = PartOf(s);
  const DEVMODEW* d = PublicOf(s);
  HWND preview = GetDlgItem(dialog, kPreview);
  if (!p || !d || !preview) return;
  const XpsModelCaps* caps = &s->modelCaps;
  const bool landscape = d->dmOrientation.get() == 2;
  const auto send = [&](UINT m, WPARAM wp, LPARAM lp) { SendMessageW(preview, m, wp, lp); };
  send(0x1121, static_cast<WPARAM>(p->dwFinishingMode.get()), 0);
  LONG maxW = 0, maxH = 0;
  if (const SizeLimits* lim = XpsGetCustomSizeLimits(caps)) {
    maxW = lim->maxWidthMm.get();
    maxH = lim->maxHeightMm.get();
  }
  send(0x111A, 0, landscape ? Pack(maxH, maxW) : Pack(maxW, maxH));
  send(0x1118, 0, d->dmOrientation.get());
  const LONG paper = d->dmPaperSize.get();
  const LONG at = XpsFindPaperSizeIndex(caps, paper);
  LONG docW = d->dmPaperWidth.get(), docL = d->dmPaperLength.get();
  // These papers and the user papers take their size from the DEVMODE. Others are looked up in
  // 1/300 inch and turned into tenths of a millimetre: 2550 x 3300 becomes 2159 x 2794.
  if (paper != 256 && paper != 263 && paper != 264 && at != -2) {
    WORD pair[2] = {};
    XpsGetPaperSheetSize(caps, at, pair);
    docW = pair[0] * 254 / 300;
    docL = pair[1] * 254 / 300;
  }
  const LONG lo = landscape ? docL : docW, hi = landscape ? docW : docL;
  send(0x1117, 0, Pack(lo, hi));
  send(0x1119, 0, 1);
  // Judged by the sheet as shown, not by dmOrientation: a custom 8000 x 2000 in landscape is
  // swapped to 2000 x 8000 and counts as upright.
  const bool wide = lo > hi;
  const int cols = p->nupColumns.get() & 0xFF, rows = p->nupRows.get() & 0xFF;
  // The count along the longer side goes into the high byte: 2 columns by 1 row is 0x0201 on a
  // wide sheet and 0x0102 on an upright one.
  const int code = wide ? (cols << 8) | rows : (rows << 8) | cols;
  int order = OrderOf(wide ? p->multiLand.get() : p->multiPort.get());
  if (wide && p->pagesPerSheet.get() == 2) order = 2;
  send(0x111B, 0, Pack(code, order));
  LONG u = at >= 0 ? at : XpsFindPaperSizeIndex(caps, 256);
  // Without fitting the sheet is the document paper as the table has it:
  // the core driver's DEVMODE need not carry a listed paper's size.
  LONG sheetA = docW, sheetB = docL, sheetId = paper;
  if (Fitting(s, *p, u)) {
    // The fit paper is laid the way the document lies: a 4200 x 2970 document with a 2100 x 2970
    // fit paper gives a sheet of 2970 x 2100.
    const bool docWide = d->dmPaperWidth.get() > d->dmPaperLength.get();
    const bool fitWide = p->fitPaperWidth.get() > p->fitPaperLength.get();
    sheetA = docWide == fitWide ? p->fitPaperWidth.get() : p->fitPaperLength.get();
    sheetB = docWide == fitWide ? p->fitPaperLength.get() : p->fitPaperWidth.get();
    sheetId = p->fitPaperSize.get();
  }
  send(0x1120, 0, landscape ? Pack(sheetB, sheetA) : Pack(sheetA, sheetB));
  int kind = 0;
  switch (sheetId) {
    case 20: case 27: case 28: case 37: kind = 1; break;
    case 43: kind = 2; break;
    case 82: kind = 3; break;
    case 73: case 74: case 91: case 259: case 264: case 271: case 272: case 273: case 274: kind = 4; break;
    default: kind = XpsIsEnvelopePaper(caps, sheetId, p->paperKind.get()) ? 4 : 0;
  }
  send(0x111D, static_cast<WPARAM>(kind), 0);
  const SHORT duplex = d->dmDuplex.get();
  send(0x111E, duplex == 3 ? 2 : duplex == 2 ? 1 : 0, 0);
  int edge = 0, gutter = 0;
  XpsBindingForPreview(s, &edge, &gutter);
  send(0x111F, static_cast<WPARAM>(edge), gutter);
  int punch = 0, staple = 0;
  XpsFinishingForPreview(s, &punch, &staple);
  send(0x1122, static_cast<WPARAM>(punch), staple);
  send(0x112C, (p->bookletFlags.get() >> 1) & 1, 0);
  send(0x112D, (p->bookletFlags.get() >> 5) & 1, 0);
  const LONG factor = p->enlargeFactor.get();
  // Any factor but -1, 4 and 9 is shown as two sheets, side by side in landscape and one above the
  // other in portrait.
  LONG pc = landscape ? 2 : 1, pr = landscape ? 1 : 2;
  if (factor == -1) pc = p->cstmX.get(), pr = p->cstmY.get();
  else if (factor == 4) pc = pr = 2;
  else if (factor == 9) pc = pr = 3;
  send(0x1126, static_cast<WPARAM>(factor), Pack(pc, pr));
  send(0x1128, (p->posterFlags.get() >> 2) & 1, 0);
  send(0x1129, (p->posterFlags.get() >> 3) & 1, 0);
  send(0x112A, static_cast<WPARAM>(p->overlapWidth.get()), 0);
  // The computed orientation has the last word: when bit 1 disagrees, the radio buttons and the
  // bit are changed together, so that the dialog and the private part keep saying the same.
  const SHORT o = XpsGetPosterSheetOrientation(d, p, caps);
  const DWORD flags = p->posterFlags.get();
  if ((flags & 2) && o != 1) {
    CheckRadioButton(dialog, 812, 813, 813);
    p->posterFlags.set(flags & ~2u);
  } else if (!(flags & 2) && o == 1) {
    CheckRadioButton(dialog, 812, 813, 812);
    p->posterFlags.set(flags | 2u);
  }
  send(0x112B, static_cast<WPARAM>(o), 0);
  send(0x112E, reinterpret_cast<WPARAM>(s->dialogModule), 0);
  send(0x112F, static_cast<WPARAM>(p->colorMode.get()), 0);
  send(0x1130, 0, p->bookletSignature.get());
  send(0x1131, 1, 0);
  send(0x111C, 1, 0);
}

std::u16string XpsPaperSizeSummaryText(const XpsSheetState* s, bool withScale) {
  const OemDevmodePart* p = PartOf(s);
  const DEVMODEW* d = PublicOf(s);
  if (!p || !d) return u"";
  const XpsModelCaps* caps = &s->modelCaps;
  const LONG paperId = d->dmPaperSize.get();
  LONG r = XpsFindPaperSizeIndex(caps, paperId);
  // For a paper the model does not list, item 31 falls back to the first table entry and the
  // settings summary to the model's default paper.
  if (r == -1) r = withScale ? 0 : static_cast<LONG>(caps->papers.defaultIndex.get());
  const LONG u = r == -2 ? XpsFindPaperSizeIndex(caps, 256) : r;
  if (Fitting(s, *p, u)) {
    LONG f = p->fitPaperSize.get();
    LONG fp = f == -1 ? static_cast<LONG>(caps->papers.defaultIndex.get()) : XpsFindPaperSizeIndex(caps, f);
    std::u16string text = PaperName(s, r, paperId) + u" -> " + PaperName(s, fp, f);
    if (withScale) {
      const int scale = XpsFitScale(d->dmPaperWidth.get(), d->dmPaperLength.get(), p->fitPaperWidth.get(),
                                    p->fitPaperLength.get());
      // A document of no size has no scale to show.
      if (scale >= 0) text += u" ( " + ze::FormatW(u"%d%%", scale) + u" ) ";
    }
    return Cut(text, 63);
  }
  if (r == -2) {
    WCHAR name[128] = {};
    if (XpsQueryUserPaperList(caps, 3, name, paperId) == -1) return u"";
    return name;
  }
  WCHAR name[128] = {};
  XpsFormatPaperSizeName(caps, r, name, nullptr, static_cast<WORD>(p->customWidth.get()),
                         static_cast<WORD>(p->customLength.get()), p->dispType.get());
  return name;
}

void XpsShowPaperSizeSummary(HWND dialog, const XpsSheetState* s) {
  SetDlgItemTextW(dialog, kPaperSummary, XpsPaperSizeSummaryText(s, true).c_str());
}

void XpsShowCoverPrintSummary(HWND dialog, const XpsSheetState* s) {
  const OemDevmodePart* p = PartOf(s);
  std::u16string text;
  if (p && p->coverPrint.get()) {
    const int source = p->coverSource.get();
    // 2112 stays for a source not named below. Sources 512 to 519 map onto consecutive strings:
    // 514 gives 9802.
    UINT id = 2112;
    if (source == 1) id = 206;
    else if (source == 4 || source == 257 || source == 258) id = 2108;
    else if (source == 259) id = 2104;
    else if (source == 260) id = 2107;
    else if (source == 261) id = 2110;
    else if (source == 262) id = 2111;
    else if (source >= 512 && source <= 519) id = static_cast<UINT>(9800 + source - 512);
    text = Cut(String(s, 4400) + u" : " + String(s, id), 63);
  }
  SetDlgItemTextW(dialog, kCoverSummary, text.c_str());
}

// The blocks come in the fixed order paper, colour, quality, whatever the bits; the quality line
// gets no CR LF.
std::u16string XpsSettingsSummaryText(const XpsSheetState* s, DWORD parts) {
  const OemDevmodePart* p = PartOf(s);
  const DEVMODEW* d = PublicOf(s);
  if (!p || !d) return u"";
  const XpsModelCaps* caps = &s->modelCaps;
  std::u16string text;
  // Caps the whole text at 767 characters: after 760, a piece of 10 loses its last 3. The min
  // keeps the unsigned difference from wrapping below 0.
  const auto add = [&](const std::u16string& piece) { text += Cut(piece, 767 - std::min<size_t>(text.size(), 767)); };
  if (parts & 0x1) {
    add(String(s, 9100));
    add(Cut(XpsPaperSizeSummaryText(s, false), 383));
    add(u"\r\n");
    add(String(s, 9101));
    const int source = d->dmDefaultSource.get();
    // Not the chain of the cover summary: 4 and 258 give other strings here, and 521 to 525 have a
    // range of their own, so 523 gives 9811.
    UINT id = 2103;
    if (source == 1) id = 206;
    else if (source == 4 || source == 258) id = 2105;
    else if (source == 7) id = 2112;
    else if (source == 257) id = 2108;
    else if (source == 259) id = 2104;
    else if (source == 260) id = 2107;
    else if (source == 261) id = 2110;
    else if (source == 262) id = 2111;
    else if (source >= 512 && source <= 519) id = static_cast<UINT>(9800 + source - 512);
    else if (source >= 521 && source <= 525) id = static_cast<UINT>(9809 + source - 521);
    // Another extra source has no text of its own: the generic tray.
    add(String(s, id));
    add(u"\r\n");
    add(String(s, 9102));
    if (const MediaRow* m = XpsGetMediaRow(caps, XpsFindMediaTypeIndex(caps, p->mediaType.get())))
      add(String(s, m->nameId.get()));
    add(u"\r\n");
  }
  if (parts & 0x4) {
    add(String(s, 9103));
    const int process = p->colorProcess.get();
    add(String(s, p->colorMode.get() == 0 ? 5901 : process == 0 ? 5900 : process == 1 ? 5902 : process == 2 ? 5903 : 5904));
    add(u"\r\n");
  }
  if (parts & 0x2) {
    add(String(s, 9104));
    const DWORD resolution = XpsResolveResolution(caps, p->uiQuality.get());
    const int dpi = static_cast<int>(resolution & 0xFFFF);
    const WORD flags = XpsGetResolutionFlags(caps, static_cast<LONG>(resolution >> 16), p->uiQuality.get());
    UINT id = 2404;
    // The first flag that matches wins, so the order counts: 0x22 at 600 dpi gives 8001, not 8302.
    if (dpi == 300) id = ((caps->flags.get() & 0x2000) && (flags & 0x20)) ? 8006 : 2402;
    else if (dpi == 600 || dpi == 1200)
      id = (flags & 0x40) ? 8300 : (flags & 0x20) ? 8001 : (flags & 0x2) ? 8302 : (flags & 0x1) ? 8002 : 2404;
    add(String(s, id));
  }
  return text;
}

void XpsUpdateSettingsSummary(HWND dialog, const XpsSheetState* s, DWORD parts) {
  SetDlgItemTextW(dialog, kSettingsSummary, XpsSettingsSummaryText(s, parts).c_str());
}
