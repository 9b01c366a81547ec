/*
 * Turns the working DEVMODE into what a page shows beside its controls: messages for the preview
 * control, a paper line and a settings text. The builders return plain values, and the window
 * functions pass them on to items 30, 31 and 32. Both steps go through s->working, so it must be
 * set before any call. Building the preview messages is not read-only: it can also change the
 * poster direction flag in the working DEVMODE. The preview and both texts use the same fit test,
 * so they agree on when a document is fitted to another paper.
 */
#include "driver/strata/ui/summaries.h"

#include <algorithm>
#include <string>

#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "platform/ui/window.h"

namespace {

// Each half is masked to 16 bits and joined as a DWORD, so a negative low half cannot spill into
// the high one: Pair(-1, 2) gives 0x2FFFF.
LPARAM Pair(LONG low, LONG high) {
  return static_cast<LPARAM>((static_cast<DWORD>(high & 0xFFFF) << 16) | static_cast<DWORD>(low & 0xFFFF));
}
// Portrait (a, b), landscape (b, a).
LPARAM Oriented(const StrataDevmode& dm, LONG a, LONG b) {
  return dm.pub.dmOrientation.get() == DMORIENT_LANDSCAPE ? Pair(b, a) : Pair(a, b);
}

// The 1-based position of a single set bit: 1, 2, 4 and 8 give 1 to 4. Zero, a higher bit or
// several bits together give 0.
LONG OrderIndex(LONG part) {
  for (LONG i = 0; i < 4; ++i) {
    if (part == (1 << i)) return i + 1;
  }
  return 0;
}

// These papers keep the size held in the DEVMODE even when the model has a row for them.
bool IsCustom(SHORT paper) { return paper == 256 || paper == 263 || paper == 264; }

// The row whose source mask decides the fit form: a user paper uses 256's.
LONG MaskRow(const StrataModelCaps* caps, SHORT paper) {
  // -2 marks a user paper. Any other negative result, or a model without row 256, ends at row 0,
  // so the caller gets an index that is never negative.
  LONG row = StrataFindPaperSizeIndex(caps, paper);
  if (row == -2) row = StrataFindPaperSizeIndex(caps, 256);
  return row < 0 ? 0 : row;
}

bool FitForm(const StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  return dm.fitPageFlags.get() != 0 || (StrataGetPaperSourceMask(&s->caps, MaskRow(&s->caps, dm.pub.dmPaperSize.get())) & 0x200);
}

std::u16string RowName(const StrataUiState* s, LONG paper, bool withSize) { return StrataPaperName(s, paper, withSize); }

std::u16string String(const StrataUiState* s, UINT id) {
  WCHAR text[256] = {};
  StrataLoadResString(s->modules.strings, id, text, 256);
  return text;
}

}  // namespace

// Portrait 2 x 2 gives true and 2 x 1 false; in landscape both answers are reversed. Any
// orientation value other than portrait takes the landscape branch.
bool StrataIsNupCellUnrotated(const StrataDevmode& dm) {
  const bool square = dm.nupColumns.get() == dm.nupRows.get();
  return dm.pub.dmOrientation.get() == DMORIENT_PORTRAIT ? square : !square;
}

std::vector<StrataPreviewMessage> StrataLayoutPreviewMessages(StrataUiState* s, int* radio) {
  std::vector<StrataPreviewMessage> m;
  StrataDevmode& dm = *s->working;
  const StrataModelCaps* caps = &s->caps;
  auto add = [&](UINT msg, WPARAM w, LPARAM l) { m.push_back({msg, w, l}); };
  add(0x1121, static_cast<WPARAM>(dm.dwFinishingMode.get()), 0);
  const SizeLimits* limits = StrataGetCustomSizeLimits(caps);
  add(0x111A, 0, limits ? Oriented(dm, limits->maxWidthMm.get(), limits->maxHeightMm.get()) : 0);
  add(0x1118, 0, dm.pub.dmOrientation.get());
  const SHORT paper = dm.pub.dmPaperSize.get();
  LONG width = dm.pub.dmPaperWidth.get(), length = dm.pub.dmPaperLength.get();
  const LONG row = StrataFindPaperSizeIndex(caps, paper);
  if (!IsCustom(paper) && row >= 0) {
    WORD size[2] = {};
    GetPaperOrientedSize(caps, row, DMORIENT_PORTRAIT, size);
    // Converts 300ths of an inch to the tenths of a millimetre that DEVMODE sizes use, rounding
    // down: 2480 becomes 2099. A custom paper, or one without a row, keeps the DEVMODE's own size.
    width = size[0] * 254 / 300;
    length = size[1] * 254 / 300;
  }
  add(0x1117, 0, Oriented(dm, width, length));
  add(0x1119, 0, 1);
  const LONG columns = dm.nupColumns.get(), rows = dm.nupRows.get();
  // The grid is packed for the sheet as it is turned: 2 columns by 1 row give 0x0102 in portrait
  // and 0x0201 in landscape.
  const LONG code = dm.pub.dmOrientation.get() == DMORIENT_LANDSCAPE ? (columns << 8 | rows) : (rows << 8 | columns);
  LONG order = dm.pub.dmOrientation.get() == DMORIENT_LANDSCAPE ? OrderIndex(dm.multiLand.get())
                                                                 : OrderIndex(dm.multiPort.get());
  // Two pages on a sheet send order 2 whatever the stored order bits say.
  if (dm.pagesPerSheet.get() == 2) order = 2;
  add(0x111B, 0, Pair(code, order));
  // The output sheet: the document paper unless it is fitted to another.
  LONG shapeId = paper;
  LONG outWidth = dm.pub.dmPaperWidth.get(), outLength = dm.pub.dmPaperLength.get();
  if (FitForm(s)) {
    shapeId = dm.fitPaperSize.get();
    const LONG a = dm.defaultPaperWidth.get(), b = dm.defaultPaperLength.get();
    // The target sheet is stood the same way as the document paper, whichever way its sides were
    // stored: 2970 x 2100 under a tall document becomes 2100 x 2970. Oriented then turns it for
    // landscape.
    const bool tall = dm.pub.dmPaperLength.get() >= dm.pub.dmPaperWidth.get();
    outWidth = tall ? std::min(a, b) : std::max(a, b);
    outLength = tall ? std::max(a, b) : std::min(a, b);
  }
  add(0x1120, 0, Oriented(dm, outWidth, outLength));
  WPARAM shape = 0;
  // The shape follows the output paper, which is the fit target when fitting. The listed papers
  // are decided first; the envelope test is only asked about the others.
  switch (shapeId) {
    case 20: case 27: case 28: case 37: shape = 1; break;
    case 43: shape = 2; break;
    case 82: shape = 3; break;
    case 73: case 74: case 91: case 259: case 264: case 271: case 272: case 273: case 274: shape = 4; break;
    default: shape = StrataIsEnvelopePaper(caps, shapeId, dm.paperKind.get()) ? 4 : 0; break;
  }
  add(0x111D, shape, 0);
  const SHORT duplex = dm.pub.dmDuplex.get();
  add(0x111E, duplex == 3 ? 2 : duplex == 2 ? 1 : 0, 0);
  const bool unrotated = StrataIsNupCellUnrotated(dm);
  const bool portraitDir = dm.portDirect.get() != 0, landDir = dm.landDirect.get() == 1;
  WPARAM edge = 0;
  LPARAM margin = 0;
  if (dm.dwFinishingMode.get() == 1) {
    edge = (dm.bandAreaBooklet.get() & 0x10) ? 1 : 0;
    margin = dm.bandWidthBooklet.get();
  } else {
    margin = dm.bandWidthNup.get();
    // One row for each setting from 0x11 to 0x14. The columns are unrotated with portDirect set,
    // unrotated without it, rotated with landDirect 1, and rotated otherwise. Setting 0x12 on
    // rotated cells with landDirect 1 gives edge 3. Other settings leave the edge at 0, but the
    // margin is still sent.
    static const int kEdges[4][4] = {{3, 1, 2, 4}, {4, 2, 3, 1}, {1, 3, 4, 2}, {2, 4, 1, 3}};
    const int setting = dm.bandAreaNup.get() & 0x1F;
    if (setting >= 0x11 && setting <= 0x14) {
      const int* e = kEdges[setting - 0x11];
      edge = unrotated ? (portraitDir ? e[0] : e[1]) : (landDir ? e[2] : e[3]);
    }
  }
  add(0x111F, edge, margin);
  const DWORD f = dm.finishingOption.get();
  WPARAM position = 0;
  LPARAM corner = 0;
  if (f) {
    if (f & 0x1) corner = unrotated ? (portraitDir ? 3 : 1) : (landDir ? 2 : 4);
    if (f >> 16) {
      // The group of four bits picks the hex digit of the result, and the bit inside the group
      // gives the base. The cell rotation is then added and wrapped past 4: 0x200000 on rotated
      // cells with landDirect not 1 gives 2 + 3 = 5, wrapped to 1, so the position is 0x10.
      const DWORD multiplier = (f & 0xF0000) ? 1 : (f & 0xF00000) ? 0x10 : (f & 0xF000000) ? 0x100 : 1;
      DWORD base = (f & 0x1110000) ? 1 : (f & 0x2220000) ? 2 : 0;
      base += !unrotated ? (landDir ? 1 : 3) : (portraitDir ? 2 : 0);
      if (base > 4) base -= 4;
      position = base * multiplier;
    }
  }
  add(0x1122, position, corner);
  add(0x112C, (dm.bookletFlags.get() & 0x2) ? 1 : 0, 0);
  add(0x112D, (dm.bookletFlags.get() & 0x20) ? 1 : 0, 0);
  const LONG count = dm.enlargeFactor.get();
  // -1 takes the custom grid from the DEVMODE. Counts other than 4 and 9 are drawn as a 1 x 2
  // grid, turned with the page.
  LPARAM grid = count == -1  ? Pair(dm.cstmX.get(), dm.cstmY.get())
                : count == 4 ? Pair(2, 2)
                : count == 9 ? Pair(3, 3)
                             : Oriented(dm, 1, 2);
  add(0x1126, static_cast<WPARAM>(count), grid);
  add(0x1128, (dm.posterFlags.get() & 0x4) ? 1 : 0, 0);
  add(0x1129, (dm.posterFlags.get() & 0x8) ? 1 : 0, 0);
  add(0x112A, static_cast<WPARAM>(dm.overlapWidth.get()), 0);
  const int t = ChoosePosterDirection(&dm, caps);
  if (radio) *radio = 0;
  const DWORD poster = dm.posterFlags.get();
  // Bit 0x2 must be set exactly when the direction is 1. A mismatch is corrected in the working
  // DEVMODE and reported through `radio`; when they already agree, `radio` stays 0 and the buttons
  // are left alone.
  if ((poster & 0x2) && t != 1) {
    if (radio) *radio = 813;
    dm.posterFlags.set(poster & ~0x2u);
  } else if (!(poster & 0x2) && t == 1) {
    if (radio) *radio = 812;
    dm.posterFlags.set(poster | 0x2u);
  }
  add(0x112B, static_cast<WPARAM>(t), 0);
  add(0x112E, reinterpret_cast<WPARAM>(s->modules.dialogs), 0);
  add(0x112F, static_cast<WPARAM>(dm.colorMode.get()), 0);
  add(0x1130, 0, dm.bookletSignature.get());
  add(0x1131, 1, 0);
  add(0x111C, 1, 0);
  return m;
}

std::u16string StrataPaperSizeSummaryText(const StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  const SHORT paper = dm.pub.dmPaperSize.get();
  if (!FitForm(s)) return RowName(s, paper, true);
  DWORD outWidth = static_cast<WORD>(dm.defaultPaperWidth.get()), outLength = static_cast<WORD>(dm.defaultPaperLength.get());
  if (dm.fitPaperSize.get() == 69) std::swap(outWidth, outLength);
  const DWORD width = static_cast<WORD>(dm.pub.dmPaperWidth.get()), length = static_cast<WORD>(dm.pub.dmPaperLength.get());
  std::u16string text = RowName(s, paper, false) + u" -> " + RowName(s, dm.fitPaperSize.get(), false);
  // A paper of no size has no scale.
  if (!width || !length) return text;
  // The smaller ratio is used so that both sides fit, and fractions are dropped: 2100 x 2970 onto
  // 1480 x 2100 gives 70 for each side, shown as 70%.
  const DWORD scale = std::min(outLength * 100 / length, outWidth * 100 / width);
  const std::string digits = std::to_string(scale);
  return text + u" ( " + std::u16string(digits.begin(), digits.end()) + u"% ) ";
}

std::u16string StrataSettingsSummaryText(const StrataUiState* s, int parts) {
  const StrataDevmode& dm = *s->working;
  std::vector<std::u16string> lines;
  if (parts & 0x1) {
    const SHORT paper = dm.pub.dmPaperSize.get();
    lines.push_back(String(s, 9100) + (FitForm(s) ? RowName(s, paper, false) + u" -> " + RowName(s, dm.fitPaperSize.get(), false)
                                                  : RowName(s, paper, true)));
    const SHORT bin = dm.pub.dmDefaultSource.get();
    UINT id = 2103;
    // Sources 512 to 525 map straight onto consecutive strings, so 515 gives 9803. 520 is left out
    // because its line shows the label alone, and a source matched by no branch keeps 2103.
    if (bin >= 512 && bin <= 525 && bin != 520) id = 9800 + (bin - 512);
    else if (bin == 1) id = (s->caps.flags.get() & 0x20) ? 206 : 2103;
    else if (bin == 4 || bin == 258) id = 2105;
    else if (bin == 7) id = 2112;
    else if (bin == 257) id = 2108;
    else if (bin == 259) id = 2104;
    else if (bin == 260) id = 2107;
    else if (bin == 261) id = 2110;
    else if (bin == 262) id = 2111;
    lines.push_back(String(s, 9101) + (bin == 520 ? u"" : String(s, id)));
    lines.push_back(String(s, 9102) +
                    String(s, StrataGetMediaTypeNameId(&s->caps, StrataFindMediaTypeIndex(&s->caps, dm.mediaType.get()))));
  }
  if (parts & 0x4) {
    static const UINT kModes[] = {5900, 5902, 5903, 5904};
    const int mode = dm.colorProcess.get();
    // Colour mode 0 wins over the colour process. The process is range-checked before it indexes
    // the table, and a value outside 0 to 3 falls back to 5900.
    lines.push_back(String(s, 9103) + String(s, dm.colorMode.get() == 0 ? 5901 : mode >= 0 && mode < 4 ? kModes[mode] : 5900));
  }
  if (parts & 0x2) {
    const SHORT q = dm.pub.dmPrintQuality.get();
    const SHORT r = StrataResolveResolution(&s->caps, q);
    const WORD f = StrataGetResolutionFlags(&s->caps, q, dm.blackFinishBit.get(), dm.uiQuality.get());
    UINT id = 2404;
    if (r == 300) id = ((s->caps.flags.get() & 0x2000) && (f & 0x20)) ? 8006 : 2402;
    else if (r == 600 || r == 1200) id = (f & 0x40) ? 8300 : (f & 0x20) ? 8001 : (f & 0x2) ? 8302 : (f & 0x1) ? 8002 : 2404;
    lines.push_back(String(s, 9104) + String(s, id));
  }
  std::u16string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? u"\r\n" : u"") + lines[i];
  // The cap applies to the joined text, so it is the last lines that get cut.
  if (text.size() > 767) text.resize(767);
  return text;
}

void StrataUpdateLayoutPreview(HWND dialog, StrataUiState* s) {
  int radio = 0;
  for (const StrataPreviewMessage& m : StrataLayoutPreviewMessages(s, &radio)) {
    // The whole list is built before the loop starts, so `radio` is already final here. Both
    // buttons are set because BM_SETCHECK does not clear the other one of a pair.
    if (m.message == 0x112B && radio) {
      SendDlgItemMessageW(dialog, 812, BM_SETCHECK, radio == 812 ? BST_CHECKED : 0, 0);
      SendDlgItemMessageW(dialog, 813, BM_SETCHECK, radio == 813 ? BST_CHECKED : 0, 0);
    }
    SendDlgItemMessageW(dialog, 30, m.message, m.wparam, m.lparam);
  }
}

void StrataShowPaperSizeSummary(HWND dialog, const StrataUiState* s) {
  SetDlgItemTextW(dialog, 31, StrataPaperSizeSummaryText(s).c_str());
}

void StrataShowSettingsSummary(HWND dialog, const StrataUiState* s, int parts) {
  SetDlgItemTextW(dialog, 32, StrataSettingsSummaryText(s, parts).c_str());
}

std::u16string StrataPaperName(const StrataUiState* s, LONG paper, bool withSize) {
  const StrataDevmode& dm = *s->working;
  LONG row = StrataFindPaperSizeIndex(&s->caps, paper);
  if (row == -2) {
    WCHAR text[128] = {};
    StrataQueryUserPaperList(&s->caps, withSize ? 3 : 14, text, static_cast<WORD>(paper), s->modules.strings);
    return text;
  }
  // A paper the model lacks is shown under the name of the default row, so the text can name a
  // different paper from the one in the DEVMODE.
  if (row < 0) row = static_cast<LONG>(s->caps.papers.defaultIndex.get());
  WCHAR text[128] = {};
  StrataFormatPaperSizeName(&s->caps, row, text, sizeof text, dm.customWidth.get(), dm.customLength.get(),
                            dm.dispType.get() != 0, s->modules.strings);
  return text;
}
