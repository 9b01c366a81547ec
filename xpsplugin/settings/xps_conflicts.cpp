#include "xpsplugin/settings/xps_conflicts.h"

#include <algorithm>
#include <initializer_list>

#include "driver/core/language.h"
#include "platform/memory/memory.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/settings/xps_conflict_dialog.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

const OemDevmodePart* Part(const XpsSheetState* s) {
  return s && s->psParam ? static_cast<const OemDevmodePart*>(s->psParam->pOEMDM) : nullptr;
}
const DEVMODEW* Public(const XpsSheetState* s) { return s && s->psParam ? s->psParam->pPublicDM : nullptr; }

bool In(LONG v, std::initializer_list<LONG> list) { return std::find(list.begin(), list.end(), v) != list.end(); }
bool CustomPaper(LONG id) { return id == 256 || id == 263 || id == 264; }
bool Staple(DWORD f) { return In(static_cast<LONG>(f), {1, 0x10001, 0x100001, 0x1000001}); }
bool SecondPunch(DWORD f) { return f == 0x200000 || f == 0x2000000; }
bool FirstPunchUnit23(DWORD f) { return f == 0x100000 || f == 0x1000000 || f == 0x100001 || f == 0x1000001; }

// The row bit a finishing code needs in the paper and media flags, 0 for a
// code outside the table.
DWORD FinishingBit(DWORD f, SHORT bin, DWORD paper) {
  if (Staple(f)) return 0x40000000;
  if (f == 0x20000) return 0x1000000;
  if (f == 0x10000) return (bin == 18 && ((paper & 0x80000) || !(paper & 0x40000))) ? 0x10000000 : 0x2000000;
  if (SecondPunch(f)) return 0x4000000;
  if (FirstPunchUnit23(f)) return bin == 18 ? 0x10000000 : 0x8000000;
  return 0;
}

// The paper and media rows' bit of a source; 0 for the extra sources that
// take media by id, and for sources no row names.
DWORD SourceBit(SHORT s) {
  switch (s) {
    case 1: return 0x1;
    case 259: return 0x2;
    case 4: case 257: return 0x4;
    case 258: return 0x8;
    case 260: return 0x10;
    case 261: return 0x20;
    case 262: return 0x40;
    case 7: case 513: case 516: case 517: case 518: case 519: case 521: case 522: case 523: case 524: case 525:
      return 0x80;
    default: return 0;
  }
}

struct Limits {
  LONG minW, maxW, minL, maxL;
};

// The custom-size limits of a model class and source; false when none apply.
bool LimitsFor(int cls, SHORT source, Limits* out) {
  auto any = [&](std::initializer_list<LONG> classes) { return In(cls, classes); };
  const bool tray1 = source == 1, tray2 = source == 259, tray3 = source == 260, mpf = source == 258;
  if (any({0, 2})) *out = {1000, 2160, 1480, 3556};
  else if (cls == 1) *out = {1000, 3280, 1480, 4570};
  else if (cls == 3 && (tray1 || tray2 || tray3)) *out = {1480, 2159, 2100, 3556};
  else if (any({5, 6, 25}) && tray1) *out = {1050, 2970, 1480, 4318};
  else if (any({5, 6, 25}) && (tray2 || tray3)) *out = {1480, 2970, 1820, 4318};
  else if (any({16, 17, 18, 19, 20, 26, 28, 33, 34}) && tray1) *out = {1050, 2159, 1480, 3556};
  else if (any({16, 17, 18, 19, 20, 26, 28, 33, 34}) && tray2) *out = {1480, 2159, 2100, 3556};
  else if (any({21, 22}) && tray1) *out = {1000, 2970, 1480, 4200};
  else if (any({21, 22}) && mpf) *out = {640, 2970, 1050, 4200};
  else if (any({21, 22}) && tray2) *out = {1485, 2970, 1820, 4200};
  else if ((any({23, 24, 27, 29}) || (cls >= 35 && cls <= 40) || (cls >= 51 && cls <= 65)) && tray1)
    *out = {1000, 2159, 1480, 3556};
  else if ((any({27, 29}) || (cls >= 35 && cls <= 40) || (cls >= 51 && cls <= 65)) && tray2)
    *out = {1480, 2159, 2100, 3556};
  else if (cls == 32 && mpf) *out = {900, 2159, 1480, 2970};
  else if (cls == 32 && tray2) *out = {1480, 2159, 2100, 3556};
  else return false;
  return true;
}

DWORD MediaFlags(const XpsModelCaps* caps, SHORT media) {
  const LONG at = XpsFindMediaTypeIndex(caps, media);
  const MediaRow* r = at < 0 ? nullptr : XpsGetMediaRow(caps, at);
  return r ? r->sourceMask.get() : 0;
}

INT_PTR RunConflictDialog(HWND page, XpsSheetState* s, ULONGLONG mask) {
  s->conflictMask = mask;
  return ResDialogBox(s->dialogModule, 2200, page, XpsSettingConflictDlgProc, reinterpret_cast<LPARAM>(s));
}

}  // namespace

int CheckPaperSizeForSource(const XpsSheetState* s, LONG width, LONG length, SHORT source, BOOL inch) {
  if (!s) return 1;
  const int cls = s->modelCaps.modelId.get();
  const OemDevmodePart* part = Part(s);
  // Sizes shown in inches round to the tenth of a millimetre below the limit.
  if (inch && width == 1049) width = 1050;
  if (inch && width == 999 && (cls == 23 || cls == 24)) width = 1000;
  if (part && (part->fitPageFlags.get() & 1) && length == 1479) length = 1480;
  Limits l{};
  if (!LimitsFor(cls, source, &l)) return 1;
  return (width >= l.minW && width <= l.maxW && length >= l.minL && length <= l.maxL) ? 1 : 0;
}

int CheckSelectedPaperForSource(const XpsSheetState* s, LONG paperId, SHORT source) {
  const OemDevmodePart* part = Part(s);
  if (!part) return 1;
  const bool fit = part->fitPageFlags.get() & 1;
  const BOOL inch = part->dispType.get() != 0;
  if (CustomPaper(paperId)) {
    if (fit) return CheckPaperSizeForSource(s, part->fitPaperWidth.get(), part->fitPaperLength.get(), source, inch);
    return CheckPaperSizeForSource(s, part->customWidth.get(), part->customLength.get(), source, inch);
  }
  if (paperId >= kFirstUserPaperId) {
    if (fit) return CheckPaperSizeForSource(s, part->fitPaperWidth.get(), part->fitPaperLength.get(), source, inch);
    XpsUserPaperRow row{};
    if (XpsQueryUserPaperList(&s->modelCaps, 7, &row, paperId) < 0) return 1;
    return CheckPaperSizeForSource(s, row.width.get(), row.height.get(), source, row.unit.get() == 1);
  }
  return 1;
}

LONG GetCheckedPaperRow(const XpsSheetState* s, LONG paperId, LONG fitPaperId) {
  const OemDevmodePart* part = Part(s);
  LONG id = part && (part->fitPageFlags.get() & 1) ? fitPaperId : paperId;
  if (id >= kFirstUserPaperId) id = 256;
  const LONG at = XpsFindPaperSizeIndex(&s->modelCaps, id);
  return at < 0 ? static_cast<LONG>(s->modelCaps.papers.defaultIndex.get()) : at;
}

ULONGLONG ComputeConflictMask(const XpsSheetState* s, const XpsConflictCase& c) {
  const XpsModelCaps* caps = &s->modelCaps;
  const LONG paperId = XpsGetPaperSizeId(caps, c.paperRow);
  const DWORD P = XpsGetPaperSourceMask(caps, c.paperRow);
  const DWORD M = MediaFlags(caps, c.source >= 512 ? 0 : c.media);
  const DWORD f = c.finishing;
  const bool twoSided = c.duplex != 1;
  const bool custom = CustomPaper(paperId) || paperId == 0;
  const WORD changed = static_cast<WORD>(s->lastChange & 0xFFFF);
  const bool longEdge = c.feedBits & 0x2;
  ULONGLONG h = 0;

  // Layout.
  if (c.layout == kLayoutPoster) {
    if (custom) h |= 0x800000;
    if (f) h |= 0x2000000;
  } else if (c.layout == kLayoutBooklet) {
    if (!(P & 0x100) || custom) h |= 0x10;
    if (!(M & 0x100)) h |= 0x800;
    if (f) h |= 0x200000;
  } else if (twoSided) {
    if (!(P & 0x100)) h |= 0x4;
    if (!(M & 0x100)) h |= 0x200;
  }

  // Output bin.
  bool paperOk = false, mediaOk = false;
  auto finishing = [&](bool allowedAddsBin) {
    const DWORD bit = FinishingBit(f, c.bin, P);
    if (!bit) {  // a code outside the table
      if (c.bin == 18) {
        h |= 0x40000;
        paperOk = mediaOk = true;
      }
      return;
    }
    if ((P & bit) && (M & bit)) {
      if (allowedAddsBin) h |= 0x40000;
      paperOk = mediaOk = true;
      return;
    }
    if (!(P & bit)) h |= SecondPunch(f) ? 0x100000 : 0x8000;
    if (!(M & bit)) h |= 0x10000;
  };
  switch (c.bin) {
    case 0:
      paperOk = P & 0x20000;
      mediaOk = M & 0x20000;
      if (f) finishing(true);
      if (changed == kChangeFinishing && f) h |= 0x40000;
      break;
    case 1:
      paperOk = P & 0x10000;
      mediaOk = M & 0x10000;
      break;
    case 17:
      paperOk = P & 0x40000;
      mediaOk = M & 0x40000;
      if (f) finishing(Staple(f));
      if (!(P & 0x40000)) {
        paperOk = mediaOk = true;
        h |= 0x400000;
        if (!(M & 0x20000)) h |= 0x400;
      }
      break;
    case 18:
      paperOk = P & 0x80000;
      mediaOk = M & 0x80000;
      if (f) finishing(SecondPunch(f) || f == 0x20000);
      if ((P & 0x80000) && !(M & 0x80000)) {
        h |= 0x400;
        mediaOk = true;
      }
      if ((P & 0x80000) && (M & 0x80000) && (c.source == 4 || c.source == 257) && !longEdge) h |= 0x80000;
      if (!(P & 0x80000) && !(P & 0x40000)) {
        h |= 0x400000;
        if (!(M & 0x20000)) h |= 0x400;
        paperOk = mediaOk = true;
      }
      break;
    default: break;
  }
  if (!paperOk) h |= 0x8;
  if (!mediaOk) {
    h |= 0x400;
    if ((c.installed & 0x1) && changed != kChangePaper && In(paperId, {266, 267, 269})) h |= 0x400000;
  }

  // Source.
  const DWORD bit = SourceBit(c.source);
  paperOk = bit && (P & bit);
  mediaOk = bit && (M & bit);
  if (c.source == 4 || c.source == 257) {
    if (!(caps->flags.get() & kCapMPTDuplex)) {
      if (c.layout == kLayoutBooklet)
        h |= 0x100;
      else if (twoSided)
        h |= 0x40;
    }
    const bool feedPaper = In(paperId, {1, 9, 13}) || ((h & 0x40801F) && changed != kChangePaper);
    if (feedPaper && f && (((f & 0x1110001) && !longEdge) || ((f & 0x2220000) && longEdge))) h |= 0x20000;
  }
  if (c.source >= 512 && c.source <= 525) {
    if ((c.source == 514 || c.source == 515) && (caps->flags.get() & kCapA3Printer) && (c.bin == 0 || c.bin == 18))
      h |= 0x80;
    if ((c.source == 514 || c.source == 515 || c.source == 520) && twoSided) h |= 0x40;
    switch (c.source) {
      case 512: mediaOk = In(c.media, {0, 1, 2, 3, 4, 5, 12}); break;
      case 514: mediaOk = In(c.media, {0, 6}); break;
      case 515: mediaOk = In(c.media, {0, 9, 10}); break;
      case 520: mediaOk = In(c.media, {0, 11}); break;
      default: break;
    }
    if (!bit) paperOk = true;  // the sources that take media by id take any paper but those below
    if (In(paperId, {19, 20, 27, 28, 30, 37, 43, 73, 74, 82, 91, 259, 271, 272, 273, 274})) paperOk = false;
  }
  if (In(c.source, {1, 259, 260, 261, 262})) {
    const DEVMODEW* pub = Public(s);
    const LONG being = changed == kChangeSource ? (pub ? pub->dmPaperSize.get() : 0)
                                                : static_cast<LONG>((s->lastChange >> 16) & 0xFFFF);
    if (!CheckSelectedPaperForSource(s, being, c.source)) h |= 0x1;
  }
  if (!paperOk) {
    h |= 0x1;
    if (!(P & 0x80)) h |= kConflictAutoFallback;
  }
  if (!mediaOk) h |= 0x20;
  return h;
}

void MoveCoverPageConflictBits(ULONGLONG mask, ULONGLONG* accumulated) {
  static constexpr ULONGLONG kMoved[] = {0x1, 0x2, 0x20, 0x40, 0x100, 0x200, 0x800, 0x1000000};
  for (size_t i = 0; i < 8; ++i)
    if (mask & kMoved[i]) mask = (mask & ~kMoved[i]) | (1ull << (32 + i));
  if (accumulated) *accumulated |= mask;
}

INT_PTR CheckOptionConflicts(HWND page, XpsSheetState* s, LONG paperRow, SHORT source, SHORT media, SHORT duplex,
                             SHORT bin, int layout, WORD installed, WORD feedBits, DWORD finishing) {
  const OemDevmodePart* part = Part(s);
  if (!s || !part) return 1;
  const SHORT cover = part->coverPrint.get();
  if (cover < 0) return 1;
  const WORD changed = static_cast<WORD>(s->lastChange & 0xFFFF);
  const bool coverItem = changed >= kChangeCoverFirst && changed <= kChangeCoverLast;
  XpsConflictCase c{paperRow, source, media, duplex, bin, layout, installed, feedBits, finishing};
  s->conflictMask = 0;
  ULONGLONG mask = 0;
  const ULONGLONG first = ComputeConflictMask(s, c);
  if (coverItem)
    MoveCoverPageConflictBits(first, &mask);
  else
    mask |= first;
  if (cover == 1) {
    XpsConflictCase second = c;
    if (coverItem) {
      const DEVMODEW* pub = Public(s);
      second.source = pub ? pub->dmDefaultSource.get() : source;
      second.media = part->mediaType.get();
      mask |= ComputeConflictMask(s, second);
    } else {
      second.source = part->coverSource.get();
      second.media = part->coverPrintThick.get();
      MoveCoverPageConflictBits(ComputeConflictMask(s, second), &mask);
    }
  }
  if (!mask) return 1;
  return RunConflictDialog(page, s, mask);
}

INT_PTR CheckOutputBinConflicts(HWND page, XpsSheetState* s, SHORT bin, DWORD finishing) {
  const OemDevmodePart* part = Part(s);
  const DEVMODEW* pub = Public(s);
  if (!s || !part || !pub) return 1;
  s->lastChange = (static_cast<ULONGLONG>(static_cast<WORD>(bin)) << 16) | kChangeBin;
  const LONG row = GetCheckedPaperRow(s, pub->dmPaperSize.get(), part->fitPaperSize.get());
  const int layout = part->dwFinishingMode.get() == 1 ? kLayoutBooklet : part->dwFinishingMode.get() == 2 ? kLayoutPoster : kLayoutPages;
  return CheckOptionConflicts(page, s, row, pub->dmDefaultSource.get(), part->mediaType.get(), pub->dmDuplex.get(), bin,
                              layout, part->installedOptions.get(), part->paperCheckFlags.get(), finishing);
}

INT_PTR CheckOfficeModeWithSuperColour(HWND page, XpsSheetState* s, LONG officeMode, LONG superColour) {
  if (!s) return 1;
  s->conflictMask = 0;
  if (officeMode == 1 && superColour == 1) return RunConflictDialog(page, s, 0x8000000);
  return 1;
}
