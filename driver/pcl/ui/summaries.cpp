/*
 * Turns the working DEVMODE into what a dialog shows: the layout preview picture and three text
 * items for the paper, the cover and the chosen settings. UpdateLayoutPreview sends the layout,
 * paper, binding, finishing and poster values to the preview control as separate messages, then
 * asks it to redraw. The text functions build strings from the language module in s->strings and
 * cut them to kSummaryChars before setting the item. Both sides share the paper lookups, where
 * FindPaperSizeIndex gives -2 for a user paper and -3 for a long one. Apart from the preview
 * update, which writes to the DEVMODE, the functions here only read it.
 */
#include "driver/pcl/ui/summaries.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "platform/ui/controls.h"

namespace {

constexpr int kPreview = 30, kPaperLine = 31, kSummary = 32, kCoverLine = 33;
constexpr int kPosterPortrait = 812, kPosterLandscape = 813;

bool In(WORD v, std::initializer_list<WORD> set) { return std::find(set.begin(), set.end(), v) != set.end(); }
// These ids take their size from the caller's values, so PaperSize must test for them before it
// looks in the paper table.
bool IsCustomId(WORD id) { return id == 256 || id == 263 || id == 264; }
bool Has(const UiState* s, DWORD flag) { return (s->caps.flags.get() & flag) != 0; }

// The buffer starts zeroed, so a load that writes nothing gives an empty string; PaperName relies
// on that to try its fallback name.
std::u16string Text(const UiState* s, UINT id) {
  WCHAR text[257] = {};
  LoadResString(s->strings, id, text, 257);
  return text;
}

// The paper table's row of a listed paper, or null.
const PaperRow* RowOf(const UiState* s, WORD id) {
  const LONG index = FindPaperSizeIndex(&s->caps, id);
  // User and long papers (-2, -3) end here too, so a null row does not mean the paper is unknown.
  if (index < 0) return nullptr;
  const DWORD row = s->caps.papers.rows[index].get();
  return row < kMaxPapers ? &CommonPaperRows()[row] : nullptr;
}

// A paper's size in 0.1 mm: the DEVMODE's own for custom, user and long
// user papers, else the table's from 1/300 inch.
void PaperSize(const UiState* s, WORD id, LONG customW, LONG customL, LONG* w, LONG* l) {
  if (IsCustomId(id)) {
    *w = customW;
    *l = customL;
    return;
  }
  // Table sizes are in 1/300 inch: a width of 2550 gives 2550 * 254 / 300 = 2159, with fractions
  // dropped. Without a row the working DEVMODE's paper size is used, whichever id was asked for.
  const PaperRow* row = RowOf(s, id);
  if (!row) {
    *w = s->working->pub.dmPaperWidth.get();
    *l = s->working->pub.dmPaperLength.get();
    return;
  }
  *w = row->width.get() * 254 / 300;
  *l = row->height.get() * 254 / 300;
}

bool FitToPage(const DriverDevmode& dm) { return (dm.fitFlags.get() & 0x1) != 0; }

// The source mask of a paper's row (user papers row 256, long papers 278).
DWORD RowSourceMask(const UiState* s, WORD id) {
  LONG index = FindPaperSizeIndex(&s->caps, id);
  if (index == -2) index = FindPaperSizeIndex(&s->caps, 256);
  else if (index == -3) index = FindPaperSizeIndex(&s->caps, 278);
  // An unlisted paper, or a list without row 256 or 278, falls back to the mask of the first
  // listed paper, so the index passed on is never negative.
  if (index < 0) index = 0;
  return GetPaperSourceMask(&s->caps, index);
}

// The paper that is finally printed on. In layout mode 1 only the fit flag selects the fit paper;
// in the other modes bit 0x200 of the paper's source mask selects it as well.
WORD OutputPaperId(const UiState* s) {
  const DriverDevmode& dm = *s->working;
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  if (dm.layoutMode.get() == 1) return FitToPage(dm) ? static_cast<WORD>(dm.fitPaperId.get()) : paper;
  return FitToPage(dm) || (RowSourceMask(s, paper) & 0x200) ? static_cast<WORD>(dm.fitPaperId.get()) : paper;
}

// Packs the width into the low word and the height into the high word, swapped for landscape:
// Size(2, 2100, 2970) has 2970 low and 2100 high. Each value is cut to 16 bits.
LPARAM Size(SHORT orientation, LONG w, LONG h) {
  if (orientation == 2) std::swap(w, h);
  return static_cast<LPARAM>((static_cast<DWORD>(h & 0xFFFF) << 16) | static_cast<DWORD>(w & 0xFFFF));
}

// Gives the 1-based place of the lowest set bit among the four starting at `first`, or 0 when none
// is set. The portrait bits start at 0x1 and the landscape bits at 0x10000, so order 0x40000 with
// first 0x10000 gives 3.
int OrderIndex(DWORD order, DWORD first) {
  for (int i = 0; i < 4; ++i)
    if (order & (first << i)) return i + 1;
  return 0;
}

// Binding value of an N-up sheet for edge codes 17..20.
WPARAM NupBinding(const UiState* s) {
  const DriverDevmode& dm = *s->working;
  const int b = dm.bandAreaNup.get() & 0x1F;
  if (b < 17 || b > 20) return 0;
  // Rows are edge codes 17 to 20; columns are the unrotated cell with portrait direction nonzero
  // or zero, then the rotated cell with landscape direction 1 or other. Code 18, unrotated,
  // direction 0 reads kTable[1][1], which is 2.
  static constexpr int kTable[4][4] = {{3, 1, 2, 4}, {4, 2, 3, 1}, {1, 3, 4, 2}, {2, 4, 1, 3}};
  int column;
  if (IsNupCellUnrotated(s)) column = dm.portraitDirection.get() != 0 ? 0 : 1;
  else column = dm.landscapeDirection.get() == 1 ? 2 : 3;
  return static_cast<WPARAM>(kTable[b - 17][column]);
}

// The fixed ids are tested first, so IsEnvelopePaper can add kind 4 only for ids that kinds 1 to 3
// have not claimed.
WPARAM PaperKind(const UiState* s, WORD id) {
  if (In(id, {20, 27, 28, 37})) return 1;
  if (id == 43) return 2;
  if (id == 82) return 3;
  if (In(id, {71, 72, 73, 74, 91, 259, 264, 271, 274}) ||
      IsEnvelopePaper(&s->caps, id, s->working->zero464.get() != 0))
    return 4;
  return 0;
}

// Names with the EnvMode and ShortMenu replacements, by string id.
UINT ReplacedNameId(const UiState* s, UINT id) {
  // The two arrays pair up by position, so entries must be added to both. With the flag set, 9012
  // becomes 9037.
  if (Has(s, kCapEnvMode)) {
    static constexpr UINT kFrom[] = {9011, 9012, 9013, 9032}, kTo[] = {9036, 9037, 9038, 9039};
    for (int i = 0; i < 4; ++i)
      if (id == kFrom[i]) return kTo[i];
  }
  if (Has(s, kCapShortMenu) && s->caps.modelId.get() == 1) {
    static constexpr UINT kFrom[] = {9000, 9003, 9005}, kTo[] = {9046, 9048, 9047};
    for (int i = 0; i < 3; ++i)
      if (id == kFrom[i]) return kTo[i];
  }
  return id;
}

// The name of a paper id: a listed paper its (replaced) table string,
// user and long papers their list names, with their sizes when asked.
std::u16string PaperName(const UiState* s, WORD id, bool withSize) {
  const DriverDevmode& dm = *s->working;
  const LONG index = FindPaperSizeIndex(&s->caps, id);
  WCHAR text[128] = {};
  if (index == -2 || index == -3) {
    const WORD op = withSize ? 3 : 14;
    if (index == -2) QueryUserPaperList(&s->caps, op, reinterpret_cast<WORD*>(text), id, s->strings);
    else QueryLongPaperList(&s->caps, op, reinterpret_cast<WORD*>(text), id);
    // Ends the text within the buffer whatever the list query wrote, since it is next read up to
    // its terminator.
    text[127] = 0;
    return text;
  }
  if (index < 0) return {};
  if (withSize) {
    FormatPaperSizeName(&s->caps, index, text, sizeof text, static_cast<WORD>(dm.customWidth.get()),
                        static_cast<WORD>(dm.customLength.get()), dm.letterCountry.get(), s->strings);
    return text;
  }
  // The row's own string comes first; LoadPaperSizeName supplies the name when the row has no
  // string id or the string loads empty.
  const PaperRow* row = RowOf(s, id);
  if (row && row->nameId.get()) {
    const std::u16string named = Text(s, ReplacedNameId(s, row->nameId.get()));
    if (!named.empty()) return named;
  }
  LoadPaperSizeName(s->strings, &s->caps, index, text, sizeof text);
  return text;
}

std::u16string Percent(unsigned value) {
  const std::string digits = std::to_string(value) + "%";
  return std::u16string(digits.begin(), digits.end());
}

// The paper line; with `percentage` the fit-to-page ratio too.
std::u16string PaperText(const UiState* s, bool percentage) {
  const DriverDevmode& dm = *s->working;
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  // The same test decides the output paper in OutputPaperId and UpdateLayoutPreview for layouts
  // other than 1; change them together or the text and the picture will disagree.
  if (FitToPage(dm) || (RowSourceMask(s, paper) & 0x200)) {
    std::u16string t = PaperName(s, paper, false) + u" -> " + PaperName(s, static_cast<WORD>(dm.fitPaperId.get()), false);
    if (!percentage) return t;
    // An incoming DEVMODE may carry no paper size: no ratio from it.
    const unsigned length = static_cast<WORD>(dm.pub.dmPaperLength.get());
    const unsigned width = static_cast<WORD>(dm.pub.dmPaperWidth.get());
    const unsigned fitW = static_cast<WORD>(dm.fitPaperWidth.get()), fitL = static_cast<WORD>(dm.fitPaperLength.get());
    unsigned ratio = 0;
    // The smaller ratio is the one at which both sides fit. Paper 2159 x 2794 onto 2100 x 2970
    // gives 106 for the length and 97 for the width, so 97% is shown.
    if (length && width) ratio = std::min(fitL * 100 / length, fitW * 100 / width);
    else if (length) ratio = fitL * 100 / length;
    else if (width) ratio = fitW * 100 / width;
    return t + u" ( " + Percent(ratio) + u" ) ";
  }
  return PaperName(s, paper, true);
}

UINT TrayNameId(const UiState* s, SHORT source) {
  // Two runs of sources map to two runs of string ids, so 523 gives 9811. Source 520 is in neither
  // run and takes the default name.
  if (source >= 512 && source <= 519) return static_cast<UINT>(9800 + source - 512);
  if (source >= 521 && source <= 525) return static_cast<UINT>(9809 + source - 521);
  switch (source) {
    case 528: return 9814;
    case 1: return Has(s, kCapDuplex) ? 206 : 2103;
    case 4:
    case 258: return 2105;
    case 7: return 2112;
    case 257: return 2108;
    case 259: return 2104;
    case 260: return 2107;
    case 261: return 2110;
    case 262: return 2111;
    default: return 2103;
  }
}

UINT QualityNameId(const UiState* s) {
  const DriverDevmode& dm = *s->working;
  // ResolveResolution gets the address of this copy, so the stored uiQuality stays as it is and
  // can be passed unchanged to GetResolutionFlags.
  SHORT quality = dm.uiQuality.get();
  const SHORT r = ResolveResolution(&s->caps, &quality);
  const LONG f = GetResolutionFlags(&s->caps, dm.uiQuality.get(), dm.blackFinishDerived.get());
  if (r == 300) return Has(s, kCapFast600) && (f & 0x20) ? 8007 : 2402;
  // The first matching flag wins, so the order of the tests is the priority: at 600, flags 0x21
  // give 8001 and not 8002.
  if (r == 600) return (f & 0x40) ? 8300 : (f & 0x20) ? 8001 : (f & 0x2) ? 8302 : (f & 0x1) ? 8002 : 2404;
  if (r == 1200) return (f & 0x2) ? 8301 : (f & 0x1) ? 8002 : 8000;
  return 2404;
}

}  // namespace

LRESULT UpdateLayoutPreview(HWND dialog, UiState* s) {
  DriverDevmode& dm = *s->working;
  HWND preview = GetDlgItem(dialog, kPreview);
  auto send = [&](UINT m, WPARAM w, LPARAM l) { return SendMessageW(preview, m, w, l); };
  const SHORT orientation = dm.pub.dmOrientation.get();
  const bool paper82 = dm.pub.dmPaperSize.get() == 82;
  // Paper 82 is previewed with its orientation flipped. The flip is made in the DEVMODE itself so
  // that helpers given the state or the DEVMODE work from it as well. It is undone near the end,
  // so an early return in between would leave the user's orientation changed.
  if (paper82) dm.pub.dmOrientation.set(orientation == 1 ? 2 : 1);
  const SHORT o = dm.pub.dmOrientation.get();
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  const LONG layout = dm.layoutMode.get();
  const DWORD finishing = dm.finishing.get();

  // A single page with this finishing is drawn as layout 1, with the second message value set to 1
  // to tell it from a real booklet.
  const bool singleCellFinish = dm.finishPosition == 5 && layout == 0 && (finishing & 0x1000) && dm.pagesPerSheet.get() == 1;
  send(kPreviewSetLayout, singleCellFinish ? 1 : static_cast<WPARAM>(layout), singleCellFinish ? 1 : 0);
  const SizeLimits* limits = GetCustomSizeLimits(&s->caps);
  send(kPreviewSetLimits, 0, limits ? Size(o, limits->maxWidthMm.get(), limits->maxHeightMm.get()) : 0);
  send(kPreviewSetOrientation, 0, o);
  LONG w, l;
  PaperSize(s, paper, dm.pub.dmPaperWidth.get(), dm.pub.dmPaperLength.get(), &w, &l);
  if (FindPaperSizeIndex(&s->caps, paper) < -1) {  // user and long user papers
    w = dm.pub.dmPaperWidth.get();
    l = dm.pub.dmPaperLength.get();
  }
  send(kPreviewSetPaper, 0, Size(o, w, l));
  send(kPreviewSetScale, 0, 1);
  const DWORD order = dm.nupOrder.get();
  const DWORD rows = static_cast<DWORD>(dm.nupRows.get()) & 0xFF, cols = static_cast<DWORD>(dm.nupColumns.get()) & 0xFF;
  // Landscape swaps rows and columns: 2 rows by 3 columns is sent as 0x0203 in portrait and 0x0302
  // in landscape, below the order index. Two pages per sheet in landscape use index 2 whatever the
  // order bits say.
  if (o == 2) {
    const DWORD index = dm.pagesPerSheet.get() == 2 ? 2 : static_cast<DWORD>(OrderIndex(order, 0x10000));
    send(kPreviewSetNup, 0, static_cast<LPARAM>(index << 16 | cols << 8 | rows));
  } else {
    send(kPreviewSetNup, 0, static_cast<LPARAM>(static_cast<DWORD>(OrderIndex(order, 0x1)) << 16 | rows << 8 | cols));
  }
  const WORD output = OutputPaperId(s);
  LONG ow, ol;
  if (layout == 1 || !(FitToPage(dm) || (RowSourceMask(s, paper) & 0x200))) {
    PaperSize(s, output, dm.customWidth.get(), dm.customLength.get(), &ow, &ol);
    // When the output paper is the page's own paper, the size found above is reused, which keeps
    // the DEVMODE size for user papers. Custom ids keep customWidth and customLength instead.
    if (output == paper && !IsCustomId(paper)) {
      ow = w;
      ol = l;
    }
  } else {
    ow = dm.fitPaperWidth.get();
    ol = dm.fitPaperLength.get();
  }
  send(kPreviewSetOutputPaper, 0, Size(o, ow, ol));
  send(kPreviewSetPaperKind, PaperKind(s, output), 0);
  const SHORT duplex = dm.pub.dmDuplex.get();
  // DEVMODE duplex 2 (long edge) becomes 1 and 3 (short edge) becomes 2; other values mean
  // one-sided.
  send(kPreviewSetDuplex, duplex == 3 ? 2 : duplex == 2 ? 1 : 0, 0);
  const bool booklet = layout == 1;
  send(kPreviewSetBinding, booklet ? ((dm.bandAreaBooklet.get() & 0x10) ? 1 : 0) : NupBinding(s),
       booklet || dm.finishPosition == 5 ? dm.bandWidthBooklet.get() : dm.bandWidthNup.get());
  // The high word is sent masked with 0x77. The low word counts only when bit 0 is set, and is
  // sent without that bit: 0x1001 sends 0 and 0x1000.
  send(kPreviewSetFinishing, finishing >= 0x10000 ? (finishing >> 16) & 0x77 : 0,
       (finishing & 0x1) ? static_cast<LPARAM>(finishing & 0xFFFE) : 0);
  const DWORD bookletFlags = dm.bookletFlags.get();
  send(kPreviewSetBookletFlag2, (bookletFlags & 0x2) ? 1 : 0, 0);
  send(kPreviewSetBookletFlag20, (bookletFlags & 0x20) ? 1 : 0, 0);
  const LONG sheets = dm.posterSheets.get();
  DWORD high, low;
  // -1 takes the stored rows and columns, 4 means 2 x 2 and 9 means 3 x 3. Other counts are sent
  // as two sheets, stacked in portrait and side by side in landscape.
  if (sheets == -1) {
    high = static_cast<DWORD>(dm.posterRows.get());
    low = static_cast<DWORD>(dm.posterColumns.get());
  } else if (sheets == 4 || sheets == 9) {
    high = low = sheets == 4 ? 2 : 3;
  } else {
    high = o == 2 ? 1 : 2;
    low = o == 2 ? 2 : 1;
  }
  send(kPreviewSetPoster, static_cast<WPARAM>(sheets), static_cast<LPARAM>((high & 0xFFFF) << 16 | (low & 0xFFFF)));
  send(kPreviewSetPosterMarks, dm.posterFlags.get() & 0x4, 0);
  send(kPreviewSetPosterOverlap, dm.posterFlags.get() & 0x8, 0);
  send(kPreviewSetOverlapWidth, static_cast<WPARAM>(dm.overlapWidth.get()), 0);
  const int posterOrientation = ChoosePosterOrientation(dm.bytes(), &s->caps);
  CheckDlgButton(dialog, kPosterPortrait, posterOrientation == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kPosterLandscape, posterOrientation == 1 ? BST_UNCHECKED : BST_CHECKED);
  // Writes the chosen orientation back as bit 0x2 of the poster flags, so refreshing the preview
  // also changes the working settings.
  dm.posterFlags.set(posterOrientation == 1 ? dm.posterFlags.get() | 0x2 : dm.posterFlags.get() & ~0x2u);
  send(kPreviewSetPosterOrientation, static_cast<WPARAM>(posterOrientation), 0);
  send(kPreviewSetModule, reinterpret_cast<WPARAM>(s->dialogs), 0);
  send(kPreviewSetColour, static_cast<WPARAM>(dm.colorOutput.get()), 0);
  send(kPreviewSetSignature, 0, dm.bookletSignature.get());
  // The redraw comes after all the settings, so the picture is drawn from the full set; its answer
  // becomes the return value.
  LRESULT answer = send(kPreviewRedraw, 1, 0);
  if (paper82) {
    dm.pub.dmOrientation.set(orientation);
    // Puts the restored orientation in the low word of the answer in place of the control's, and
    // keeps the higher bits.
    answer = static_cast<LRESULT>((static_cast<ULONG_PTR>(answer) & ~static_cast<ULONG_PTR>(0xFFFF)) |
                                  static_cast<WORD>(orientation));
  }
  return answer;
}

void ShowPaperSizeSummary(HWND dialog, UiState* s) {
  std::u16string text = PaperText(s, true);
  if (text.size() > kSummaryChars) text.resize(kSummaryChars);
  SetDlgItemTextW(dialog, kPaperLine, text.c_str());
}

void ShowCoverPrintSummary(HWND dialog, UiState* s) {
  const DriverDevmode& dm = *s->working;
  if (dm.coverPrint.get() != 1) {
    // Clears the line so that text from an earlier cover choice does not stay on screen.
    SetDlgItemTextW(dialog, kCoverLine, u"");
    return;
  }
  const SHORT tray = dm.coverSource.get();
  UINT id;
  // This mapping is separate from TrayNameId: sources 4 and 258 give 2108 here but 2105 there, and
  // the default is 2112 instead of 2103.
  if (tray >= 512 && tray <= 519) id = static_cast<UINT>(9800 + tray - 512);
  else switch (tray) {
      case 1: id = Has(s, kCapDuplex) ? 206 : 2103; break;
      case 4:
      case 257:
      case 258: id = 2108; break;
      case 259: id = 2104; break;
      case 260: id = 2107; break;
      case 261: id = 2110; break;
      case 262: id = 2111; break;
      case 528: id = 9814; break;
      default: id = 2112;
    }
  std::u16string text = Text(s, 4400) + u" : " + Text(s, id);
  if (text.size() > kSummaryChars) text.resize(kSummaryChars);
  SetDlgItemTextW(dialog, kCoverLine, text.c_str());
}

// Bit 0x1 adds paper, tray and media, 0x4 colour and 0x2 quality, in that order on screen. The
// item is set even when no bit is given, which empties it.
void ShowSettingsSummary(HWND dialog, UiState* s, DWORD sections) {
  const DriverDevmode& dm = *s->working;
  std::u16string text;
  // Heading and value are joined directly, so any separator between them must be part of the
  // heading string.
  auto line = [&](UINT heading, const std::u16string& value) { text += Text(s, heading) + value + u"\r\n"; };
  if (sections & 0x1) {
    line(9100, PaperText(s, false));
    line(9101, Text(s, TrayNameId(s, dm.pub.dmDefaultSource.get())));
    line(9102, Text(s, GetMediaTypeNameId(&s->caps, FindMediaTypeIndex(&s->caps, dm.mediaType))));
  }
  if (sections & 0x4) {
    UINT id = 5901;
    // With colour output off the name stays 5901, whatever colorMode still holds.
    if (dm.colorOutput.get()) {
      const SHORT mode = dm.colorMode.get();
      id = mode == 1 ? 5900 : mode == 98 ? 5902 : mode == 99 ? 5903 : 5904;
    }
    line(9103, Text(s, id));
  }
  if (sections & 0x2) line(9104, Text(s, QualityNameId(s)));
  // Whatever the language module's texts, the item gets at most this many.
  if (text.size() > kSummaryChars) text.resize(kSummaryChars);
  SetDlgItemTextW(dialog, kSummary, text.c_str());
}
