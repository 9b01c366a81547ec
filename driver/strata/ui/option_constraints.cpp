/*
 * Decides whether a proposed mix of paper, source, media, duplex, layout, output choice and
 * finishing can print, and derives the changes that would settle a refusal.
 * StrataEvaluateOptionConstraints fills a StrataConstraintInput for the sheet, and a second one
 * when coverPrint is set; StrataConstraintPass turns these into conflict masks, which are merged
 * into conflictA and conflictB before the prompt runs. StrataConflictActionsOf reads those masks
 * back, StrataConflictRows turns its result into dialog rows, and StrataApplyConflictActions
 * writes it to the working DEVMODE. The state's changeCode must be set beforehand: its low word is
 * the kind of change, its high word a detail of it.
 */
#include "driver/strata/ui/option_constraints.h"

#include "driver/core/user_papers.h"
#include "driver/strata/modeldata/strata_lookups.h"

namespace {

constexpr DWORD kCapFlagReverseFeed = 0x1000000;  // sources 4/257 take duplex and booklet
constexpr DWORD kCapFlagA3 = 0x8;

// Shared by the whole module, so a prompt set here answers for every open sheet; null means the
// conflict dialog.
StrataConflictPrompt g_prompt = nullptr;

bool IsCustomId(WORD id) { return id == 256 || id == 263 || id == 264; }
bool IsReverseFeedSource(SHORT s) { return s == 4 || s == 257; }

// The attribute bit a finishing code needs; 0 for a code outside the list.
DWORD FinishingBit(DWORD code, SHORT output, DWORD paperBits) {
  switch (code) {
    case 1: case 0x10001: case 0x100001: case 0x1000001: return 0x40000000;
    // With output 18 this code needs 0x10000000, except on paper that has 0x40000 without 0x80000.
    // Paper bits 0xC0000 give 0x10000000, while 0x40000 alone gives 0x2000000.
    case 0x10000:
      if (output == 18 && !(!(paperBits & 0x80000) && (paperBits & 0x40000))) return 0x10000000;
      return 0x2000000;
    case 0x20000: return 0x1000000;
    case 0x100000: case 0x1000000: return output == 18 ? 0x10000000 : 0x8000000;
    case 0x200000: case 0x2000000: return 0x4000000;
    default: return 0;
  }
}

// The attribute bit tested in both the paper and the media word. 0 means the source has no bit of
// its own: 512 to 525 then follow separate rules, and other sources are refused.
DWORD SourceBit(SHORT s) {
  switch (s) {
    case 1: return 0x1;
    case 258: return 0x8;
    case 259: return 0x2;
    case 260: return 0x10;
    case 261: return 0x20;
    case 262: return 0x40;
    case 7: return 0x80;
    case 4: case 257: return 0x4;
    default: return 0;
  }
}

// Four of the extra sources accept a fixed set of media numbers; the rest go by bit 0x80 of the
// media word.
bool ExtraSourceAllows(SHORT s, SHORT t, DWORD mediaBits) {
  switch (s) {
    case 512: return t >= 0 && t <= 6;
    case 515: return t == 0 || t == 10 || t == 11;
    case 514: return t == 0 || t == 7;
    case 520: return t == 0 || t == 12;
    default: return (mediaBits & 0x80) != 0;
  }
}

// Papers refused from sources 512 to 525. The list is not limited to envelopes: 43 is the Windows
// Japanese postcard.
bool EnvelopeLike(WORD id) {
  switch (id) {
    case 19: case 20: case 27: case 28: case 30: case 37: case 43: case 73: case 74: case 82: case 91: case 259:
      return true;
    default: return id >= 271 && id <= 274;
  }
}

// The conflict masks must be in the state before this call, as the prompt receives nothing else
// about the conflict.
int Prompt(HWND page, StrataUiState* s) { return g_prompt ? g_prompt(page, s) : StrataRunConflictDialog(page, s); }

// False for the custom ids 256, 263 and 264 and for user papers from 284 up, which get a different
// source change from standard sizes.
bool PlainPaperId(DWORD id) { return id <= 255 || (id >= 257 && id <= 262) || (id >= 265 && id <= 283); }

}  // namespace

void StrataSetConflictPrompt(StrataConflictPrompt prompt) { g_prompt = prompt; }

// Works from its input alone and leaves the sheet state untouched. Each bit of A marks a pair of
// settings that don't go together, and several may be set at once; `bOut` may be null.
DWORD StrataConstraintPass(const StrataConstraintInput& in, DWORD* bOut) {
  const DWORD P = in.paperBits, T = in.mediaBits;
  const bool custom = IsCustomId(in.paperId) || in.userPaper;
  DWORD A = 0, B = 0;
  // Layout and duplex.
  if (in.layout == 2) {
    // Layouts 1 and 2 take the place of the duplex test, so `in.duplex` is not checked in this
    // step for them. Layout 2 refuses custom paper and any finishing; layout 1 also needs bit
    // 0x100 in both the paper and the media word.
    if (custom) A |= 0x800000;
    if (in.finishing) A |= 0x2000000;
  } else if (in.layout == 1) {
    if (!(P & 0x100) || custom) A |= 0x10;
    if (!(T & 0x100)) A |= 0x800;
    if (in.finishing) A |= 0x200000;
  } else if (in.duplex != 1) {
    if (!(P & 0x100)) A |= 0x4;
    if (!(T & 0x100)) A |= 0x200;
  }
  // Output choice and finishing.
  DWORD K = 0, L = 0;
  // Called with a nonzero finishing code. A code FinishingBit doesn't know passes the paper and
  // media tests, but still counts against output 18.
  auto finishingChecks = [&](bool groupSets) {
    DWORD bit = FinishingBit(in.finishing, in.output, P);
    bool fP, fT;
    if (!bit) {
      fP = fT = true;
      if (in.output == 18) A |= 0x40000;
    } else {
      fP = (P & bit) != 0;
      fT = (T & bit) != 0;
    }
    if (groupSets && bit == 0x40000000) A |= 0x40000;
    // Codes 0x200000 and 0x2000000 report a paper failure under a bit of their own, because it is
    // settled by switching to paper 8 instead of the default paper.
    if (!fP) A |= (in.finishing == 0x200000 || in.finishing == 0x2000000) ? 0x100000 : 0x8000;
    if (!fT) A |= 0x10000;
    return fP && fT;
  };
  // K and L say whether the paper and the media accept the output choice; a zero becomes 0x8 or
  // 0x400 after the switch. An output value not listed leaves both at zero and so fails on both
  // counts.
  switch (in.output) {
    case 0:
      K = P & 0x20000;
      L = T & 0x20000;
      if (in.finishing) {
        const DWORD bit = FinishingBit(in.finishing, 0, P);
        const bool fP = bit ? (P & bit) != 0 : true, fT = bit ? (T & bit) != 0 : true;
        if (fP && fT) {
          // Paper and media can both take the finishing, so the clash is with output 0 itself.
          // Forcing K and L keeps 0x8 and 0x400 clear and leaves 0x40000 to report it.
          K = L = 0x20000;
          A |= 0x40000;
        }
        if (!fP) A |= (in.finishing == 0x200000 || in.finishing == 0x2000000) ? 0x100000 : 0x8000;
        if (!fT) A |= 0x10000;
        if (in.kind == 10) A |= 0x40000;
      }
      break;
    case 1:
      K = P & 0x10000;
      L = T & 0x10000;
      break;
    case 17:
      if (in.finishing) finishingChecks(true);
      L = T & 0x40000;
      // Output 17 never raises 0x8. Paper without 0x40000 is reported as 0x400000 instead, and
      // 0x400 joins it when the media also lacks 0x20000, the bit output 0 asks for. K and L are
      // filled so that the tests after the switch add nothing more.
      K = 1;
      if (!(P & 0x40000)) {
        K = 0x80000;
        L |= 0x80000;
        A |= (T & 0x20000) ? 0x400000 : 0x400400;
      }
      break;
    case 18:
      K = P & 0x80000;
      L = T & 0x80000;
      if (in.finishing) {
        if (in.finishing == 0x20000 || in.finishing == 0x200000 || in.finishing == 0x2000000) A |= 0x40000;
        finishingChecks(false);
      }
      // Paper with neither bit gets 0x400000. Paper with 0x40000 alone matches no branch here, so
      // K stays zero and 0x8 follows below. Where L is set by hand, the media failure is already
      // recorded and must not be judged again as a long paper case.
      if (!(P & 0x80000) && !(P & 0x40000)) {
        K = L = 0x80000;
        A |= (T & 0x20000) ? 0x400000 : 0x400400;
      } else if ((P & 0x80000) && !(T & 0x80000)) {
        L = 0x80000;
        A |= 0x400;
      } else if ((P & 0x80000) && (T & 0x80000)) {
        if (IsReverseFeedSource(in.source) && !(in.feedFlags & 0x2)) A |= 0x80000;
      }
      break;
    default: break;
  }
  if (!K) A |= 0x8;
  if (!L) {
    // For these three papers, with installed option 0x1, a media failure also raises 0x400000,
    // which can reset the paper. It is held back for kind 1, where the paper is what the user just
    // chose.
    const bool longPaper = in.paperId == 266 || in.paperId == 267 || in.paperId == 269;
    A |= ((in.installed & 0x1) && in.kind != 1 && longPaper) ? 0x400400 : 0x400;
  }
  // Source.
  const SHORT s = in.source;
  // Starts from the general bit 0x80; a source with its own bit replaces it. A zero left at the
  // end means the paper (PS) or the media (TS) can't come from this source.
  DWORD PS = P & 0x80, TS = T & 0x80;
  const DWORD bit = SourceBit(s);
  if (bit) {
    PS = P & bit;
    TS = T & bit;
  }
  if (IsReverseFeedSource(s)) {
    if (!(in.capsFlags & kCapFlagReverseFeed)) {
      if (in.layout == 1) A |= 0x100;
      else if (in.duplex != 1) A |= 0x40;
    }
    // Papers 1, 9 and 13 are Letter, A4 and B5. Other papers are tested only if an earlier step
    // already found a conflict that is settled by resetting the paper, so this must stay after the
    // layout and output steps.
    if (in.paperId == 1 || in.paperId == 9 || in.paperId == 13 || (in.kind != 1 && (A & 0x40801F))) {
      const bool reverse = (in.feedFlags & 0x2) != 0;
      // The two groups of finishing codes need opposite states of feed flag 0x2: 0x10000 conflicts
      // while the flag is set off, 0x20000 while it is on. That is why the change for 0x20000
      // toggles the flag.
      if (((in.finishing & 0x1110001) && !reverse) || ((in.finishing & 0x2220000) && reverse)) A |= 0x20000;
    }
  } else if (s >= 512 && s <= 525) {
    if ((s == 514 || s == 515) && (in.capsFlags & kCapFlagA3) && (in.output == 0 || in.output == 18)) A |= 0x80;
    if ((s == 514 || s == 515 || s == 520) && in.duplex != 1) A |= 0x40;
    PS = P & 0x80;
    TS = ExtraSourceAllows(s, in.media, T) ? 1 : 0;
    if (EnvelopeLike(in.paperId)) A |= 0x1;
  } else if (!bit) {
    PS = TS = 0;
  }
  // The size result counts for these sources alone; for others `sizeInRange` is ignored.
  if ((s == 1 || (s >= 259 && s <= 262)) && !in.sizeInRange) A |= 0x1;
  if (!PS) {
    A |= 0x1;
    // Records that the paper lacks the general bit 0x80 too. StrataConflictActionsOf then proposes
    // source 4 and not the 0x8 change, which may choose source 7, whose bit is that same 0x80.
    if (!(P & 0x80)) B = 0x200;
  }
  if (!TS) A |= 0x20;
  if (bOut) *bOut = B;
  return A;
}

// Moves a cover pass's source and media conflicts into mask B, so that the cover's own settings
// get changed and not the main sheet's. Other bits stay in A: a = 0x208 adds 0x20 to `accB` and
// leaves 0x8 for `accA`. Both results are ORed in, so the caller must start them at zero.
extern "C" void SplitConflictMasks(DWORD a, DWORD b, DWORD* accA, DWORD* accB) {
  static const DWORD kCover[][2] = {{0x1, 0x1},   {0x2, 0x2},   {0x20, 0x4},  {0x40, 0x8},
                                    {0x100, 0x10}, {0x200, 0x20}, {0x800, 0x40}, {0x1000000, 0x80}};
  DWORD restA = a, toB = b;
  for (const auto& m : kCover) {
    if (a & m[0]) {
      toB |= m[1];
      restA &= ~m[0];
    }
  }
  *accA |= restA;
  *accB |= toB;
}

// With fit to page on, the output paper decides. User papers have no row here and share that of
// 256, so id 300 is looked up as 256; an id that isn't found falls back to the default row.
LONG StrataGetOutputPaperRow(const StrataUiState* s, LONG paperId, LONG outputPaperId) {
  LONG id = (s->working->fitPageFlags.get() & 0x1) ? outputPaperId : paperId;
  if (id >= 284) id = 256;
  const LONG row = StrataFindPaperSizeIndex(&s->caps, id);
  return row < 0 ? static_cast<LONG>(s->caps.papers.defaultIndex.get()) : row;
}

// Limits are inclusive and depend on the model family and the source; 2159 by 3556 is Legal in
// tenths of a millimetre. A source or family without limits here accepts any size. For example,
// 2970 by 4318 from source 1 passes for family 24 but not for 21, which stops at 4200.
extern "C" BOOL StrataCheckCustomSizeRange(const StrataUiState* s, LONG W, LONG L, LONG source, LONG unit) {
  // Lets sizes one unit short of a common minimum through: without these two lines a length of
  // 1479 would fail a minimum of 1480, and a width of 1049 one of 1050.
  if ((s->working->fitPageFlags.get() & 0x1) && L == 1479) L = 1480;
  if (unit && W == 1049) W = 1050;
  const int family = s->caps.modelId.get();
  auto in = [&](LONG w0, LONG w1, LONG l0, LONG l1) { return W >= w0 && W <= w1 && L >= l0 && L <= l1; };
  if (family == 0 || family == 2) return in(1000, 2160, 1480, 3560);
  if (family == 1) return in(1000, 3280, 1480, 4570);
  if ((family >= 16 && family <= 20) || family == 26 || family == 28) {
    if (source == 1) return in(1050, 2159, 1480, 3556);
    if (source == 259) return in(1480, 2159, 2100, 3556);
    return TRUE;
  }
  if (family == 27 || (family >= 29 && family <= 32)) {
    if (source == 1) return in(1000, 2159, 1480, 3556);
    if (source == 259) return in(1480, 2159, 2100, 3556);
    return TRUE;
  }
  if (family >= 21 && family <= 23) {
    if (source == 1) return in(1050, 2970, 1480, family == 23 ? 4310 : 4200);
    if (source == 258) return in(640, 2970, 1050, 4200);
    if (source == 259) return in(1485, 2970, 1820, 4200);
    if (source == 260) return in(1480, 2970, 1820, 4318);
    return TRUE;
  }
  if (family == 24 || family == 25) {
    if (source == 1) return in(1050, 2970, 1480, 4318);
    if (source == 259 || source == 260) return in(1480, 2970, 1820, 4318);
    return TRUE;
  }
  return TRUE;
}

// Measures custom and user papers only; a standard id passes at once, and so does a user paper
// whose record can't be read.
extern "C" BOOL StrataCheckPaperSizeRange(const StrataUiState* s, LONG paperId, LONG source) {
  const StrataDevmode& dm = *s->working;
  const bool fit = (dm.fitPageFlags.get() & 0x1) != 0;
  LONG w = 0, l = 0, unit = dm.dispType.get();
  if (IsCustomId(static_cast<WORD>(paperId))) {
    // With fit to page on, the sheet in the printer is the output paper, so its size is checked
    // and not that of the document.
    w = fit ? dm.defaultPaperWidth.get() : dm.customWidth.get();
    l = fit ? dm.defaultPaperLength.get() : dm.customLength.get();
  } else if (paperId < 284) {
    return TRUE;
  } else {
    UserPaperRecord r{};
    if (!StrataQueryUserPaperList(&s->caps, 7, &r, static_cast<WORD>(paperId), nullptr)) return TRUE;
    w = fit ? dm.defaultPaperWidth.get() : r.width.get();
    l = fit ? dm.defaultPaperLength.get() : r.length.get();
    unit = r.inch.get();
  }
  return StrataCheckCustomSizeRange(s, w, l, source, unit);
}

// A result of 1 can mean that nothing conflicts or that the prompt was answered with IDOK.
int StrataEvaluateOptionConstraints(HWND page, StrataUiState* s, LONG row, SHORT source, SHORT media, SHORT duplex,
                                    SHORT output, LONG layout, WORD installed, WORD feedFlags, DWORD finishing) {
  StrataDevmode& dm = *s->working;
  const SHORT cover = dm.coverPrint.get();
  if (cover < 0) return 1;
  // A word from outside can hold any count; only the main sheet and its
  // cover are defined.
  const int passes = 1 + (cover != 0);
  const WORD kind = static_cast<WORD>(s->changeCode & 0xFFFF);
  const DWORD detail = s->changeCode >> 16;
  // Kinds 14 to 16 are changes to the cover, so the `source` and `media` passed in are the
  // cover's. Pass 0 then judges the cover and pass 1 the main sheet from the DEVMODE; for other
  // kinds it is the reverse.
  const bool coverFirst = kind >= 14 && kind <= 16;
  DWORD accA = 0, accB = 0;
  const WORD paperId = StrataGetPaperSizeId(&s->caps, row);
  for (int pass = 0; pass < passes; ++pass) {
    s->conflictA = s->conflictB = 0;
    StrataConstraintInput in;
    in.paperId = paperId;
    in.userPaper = StrataFindPaperSizeIndex(&s->caps, dm.pub.dmPaperSize.get()) == -2;
    in.paperBits = StrataGetPaperSourceMask(&s->caps, row);
    const bool isCover = (pass == 0) == coverFirst;
    in.source = pass == 0 ? source : coverFirst ? dm.pub.dmDefaultSource.get() : dm.coverSource.get();
    in.media = pass == 0 ? media : coverFirst ? dm.mediaType.get() : dm.coverPrintThick.get();
    // Sources from 512 up take the media word of type 0, while `in.media` keeps the real type for
    // ExtraSourceAllows.
    in.mediaBits = StrataGetMediaTypeValue(&s->caps, StrataFindMediaTypeIndex(&s->caps, in.source >= 512 ? 0 : in.media));
    in.duplex = duplex;
    in.output = output;
    in.layout = layout;
    in.installed = installed;
    in.feedFlags = feedFlags;
    in.finishing = finishing;
    in.kind = kind;
    in.capsFlags = s->caps.flags.get();
    // After a source change the paper is the one in the DEVMODE; for other kinds the detail word
    // is used as the paper id.
    const LONG rangeId = (kind == 2 || kind == 14) ? dm.pub.dmPaperSize.get() : static_cast<LONG>(detail);
    in.sizeInRange = StrataCheckPaperSizeRange(s, rangeId, in.source);
    DWORD B = 0;
    const DWORD A = StrataConstraintPass(in, &B);
    if (pass == 0 && s->caps.modelId.get() == 24 && cover != 0 && (paperId == 1 || paperId == 13)) {
      // For kind 9 the new flags are in the detail word, so they are read there and not from the
      // DEVMODE.
      const WORD flags = (!coverFirst && kind == 9) ? static_cast<WORD>(detail) : dm.paperCheckFlags.get();
      if (!(flags & 0x2)) {
        const SHORT other = coverFirst ? dm.pub.dmDefaultSource.get() : dm.coverSource.get();
        // Without flag 0x2, the main sheet and the cover can't mix source 4 with another one: 4
        // for the sheet and 259 for the cover raises 0x100.
        if ((in.source == 4 && other != 4) || (in.source != 4 && other == 4)) accB |= 0x100;
        // Settling a media conflict may move this sheet to source 4. If the other sheet isn't on
        // 4, that would create the mix just described, so it is reported in advance.
        if ((A & 0x20) && kind != (coverFirst ? 14 : 2) && other != 4) accB |= 0x100;
      }
    }
    if (isCover) {
      SplitConflictMasks(A, B, &accA, &accB);
    } else {
      accA |= A;
      accB |= B;
    }
  }
  if (!accA && !accB) return 1;
  s->conflictA = accA;
  s->conflictB = accB;
  return Prompt(page, s);
}

int StrataCheckDensitySuperColorConflict(HWND page, StrataUiState* s, SHORT density, SHORT superColor) {
  s->conflictA = s->conflictB = 0;
  if (density != 1 || superColor != 1) return 1;
  s->conflictA = 0x8000000;
  return Prompt(page, s);
}

// Outside families 24 and 25, cover printing needs the feed flag. Either side can give way: cover
// printing goes off or flag 0x2 goes on.
int StrataCheckCoverPrintConflict(HWND page, StrataUiState* s, SHORT coverPrint, SHORT feedFlag) {
  const int family = s->caps.modelId.get();
  if (family == 24 || family == 25) return 1;
  s->conflictA = s->conflictB = 0;
  if (coverPrint != 1 || feedFlag != 0) return 1;
  s->conflictB = 0x100;
  return Prompt(page, s);
}

// X holds mostly changes to the main sheet, Y those to the cover, the density pair and flag 0x2.
// The kinds tested tell what was just changed: 1 paper, 2 source, 3 media, 4 duplex, 5 output, 10
// finishing, 14 cover source, 15 cover media. With A = 0x8, kind 1 yields X = 0x40 (change the
// output) and kind 5 yields 0x1 (change the paper).
StrataConflictActions StrataConflictActionsOf(const StrataUiState* s) {
  const DWORD A = s->conflictA, B = s->conflictB;
  const WORD k = static_cast<WORD>(s->changeCode & 0xFFFF);
  const DWORD detail = s->changeCode >> 16;
  const StrataDevmode& dm = *s->working;
  DWORD X = 0, Y = 0;
  auto x = [&](DWORD bit, bool unless) {
    if (!unless) X |= bit;
  };
  if (A & 0x1) {
    x(0x1, k == 1);
    if (k != 2 && k != 14) X |= (PlainPaperId(detail) && !(B & 0x200)) ? 0x8 : 0x4;
  }
  if (A & 0x4) { x(0x1, k == 1); x(0x20, k == 4); }
  if (A & 0x8) { x(0x1, k == 1); x(0x40, k == 5); }
  if (A & 0x10) { x(0x1, k == 1); x(0x80, k == 6); }
  if (A & 0x20) { x(0x4, k == 2); x(0x10, k == 3); }
  if (A & 0x40) { x(0x8, k == 2 || k == 14); x(0x20, k == 4); }
  if (A & 0x80) { x(0x8, k == 2 || k == 14); x(0x40, k == 5); }
  if (A & 0x100) { x(0x8, k == 2 || k == 14); x(0x80, k == 6); }
  if (A & 0x200) { x(0x10, k == 3 || k == 15); x(0x20, k == 4); }
  if (A & 0x400) { x(0x10, k == 3 || k == 15); x(0x40, k == 5); }
  if (A & 0x800) { x(0x10, k == 3 || k == 15); x(0x80, k == 6); }
  if (A & 0x8000) { x(0x1, k == 1); x(0x1000, k == 10); }
  if (A & 0x100000) { x(0x4000, k == 1); x(0x1000, k == 10); }
  if (A & 0x10000) { x(0x10, k == 3 || k == 15); x(0x1000, k == 10); }
  if (A & 0x20000) { x(0x800, k == 9); x(0x1000, k == 2 || k == 10 || k == 14); }
  if (A & 0x80000) { x(0x800, k == 9); x(0x40, k == 5); }
  if (A & 0x40000) {
    if (k != 5) X |= (detail == 1 || detail == 2) ? 0x2000 : 0x40;
    x(0x1000, k == 10);
  }
  if (A & 0x200000) { x(0x80, k == 6); x(0x1000, k == 10); }
  if (A & 0x400000) { x(0x1, k == 1); x(0x400, k == 5); }
  if (A & 0x800000) { x(0x1, k == 1); x(0x80, k == 11); }
  if (A & 0x2000000) { x(0x80, k == 11); x(0x1000, k == 10); }
  // Kind 12 keeps the density and turns `superColor` off, kind 13 does the opposite, and any other
  // kind resets both.
  if (A & 0x8000000) Y = k == 12 ? 0x8 : k == 13 ? 0x4 : 0xC;
  auto y = [&](DWORD bit, bool unless) {
    if (!unless) Y |= bit;
  };
  if (B & 0x1) {
    x(0x1, k == 1);
    if (k != 14 && k != 16) Y |= PlainPaperId(detail) ? 0x80 : 0x40;
  }
  if (B & 0x4) { y(0x40, k == 14 || k == 16); y(0x100, k == 15 || k == 16); }
  if (B & 0x8) { y(0x80, k == 14 || k == 16); x(0x20, k == 4); }
  if (B & 0x10) { y(0x80, k == 14 || k == 16); x(0x80, k == 6); }
  if (B & 0x20) { y(0x100, k == 15 || k == 16); x(0x20, k == 4); }
  if (B & 0x40) { y(0x100, k == 15 || k == 16); x(0x80, k == 6); }
  if (B & 0x100) {
    const int family = s->caps.modelId.get();
    if (family == 24 || family == 25) {
      if ((k >= 1 && k <= 3) || (k >= 14 && k <= 16)) {
        Y |= 0x20;
      } else {
        const SHORT bin = dm.pub.dmDefaultSource.get(), cover = dm.coverSource.get();
        // Brings both sheets to source 4: if the main sheet is on 4 and the cover on 259, the
        // cover moves, and the other way round.
        if (bin == 4 && cover != 4) Y |= 0x40;
        if (bin != 4 && cover == 4) X |= 0x4;
        y(0x20, k == 9);
      }
    } else {
      y(0x10, k == 16);
      y(0x20, k == 17);
    }
  }
  return {X, Y};
}

// The order of the tests is the order of the rows in the dialog, and several action bits share a
// text. A new action bit needs a row here as well as a step in StrataApplyConflictActions.
std::vector<UINT> StrataConflictRows(const StrataUiState* s, const StrataConflictActions& a) {
  std::vector<UINT> rows;
  const DWORD X = a.x, Y = a.y;
  if (X & 0x1) rows.push_back(9204);
  if (X & 0x4) rows.push_back(9205);
  if (X & 0x8) rows.push_back(9205);
  if (X & 0x10) rows.push_back(9206);
  if (Y & 0x40) rows.push_back(9222);
  if (Y & 0x80) {
    rows.push_back(9222);
    // Its cover media change is listed too, so nothing applies unlisted.
    if (s->caps.media.defaultIndex.get() == 0 && !(Y & 0x100)) rows.push_back(9223);
  }
  if (Y & 0x100) rows.push_back(9223);
  if (X & 0x20) rows.push_back(9207);
  if (X & 0x40) rows.push_back(9208);
  if (X & 0x2000) rows.push_back(9208);
  if (X & 0x80) rows.push_back(9209);
  if (X & 0x400) rows.push_back(9208);
  if (X & 0x800) rows.push_back(9212);
  if (X & 0x1000) rows.push_back(9213);
  if (X & 0x4000) rows.push_back(9204);
  if (Y & 0x4) rows.push_back(9214);
  if (Y & 0x8) rows.push_back(9215);
  if (Y & 0x10) rows.push_back(9221);
  if (Y & 0x20) rows.push_back(9212);
  return rows;
}

// The order of the steps matters where two actions write the same field, as the later one wins: X
// = 0x440 ends with output 0. Nothing is checked again afterwards.
void StrataApplyConflictActions(StrataUiState* s, const StrataConflictActions& a) {
  StrataDevmode& dm = *s->working;
  const DWORD X = a.x, Y = a.y;
  const bool fit = (dm.fitPageFlags.get() & 0x1) != 0;
  if (X & (0x1 | 0x4000)) {
    // The default paper wins if both paper actions are set; 0x4000 alone selects paper 8, which is
    // A3 in Windows.
    const WORD paper = (X & 0x1) ? StrataGetPaperSizeId(&s->caps, static_cast<LONG>(s->caps.papers.defaultIndex.get())) : 8;
    WORD size[2] = {};
    StrataGetPaperDimensions(&s->caps, StrataFindPaperSizeIndex(&s->caps, paper), size);
    if (fit) {
      // With fit to page on, the output paper changes and the document's own paper size stays.
      dm.fitPaperSize.set(paper);
      dm.defaultPaperWidth.set(static_cast<SHORT>(size[0]));
      dm.defaultPaperLength.set(static_cast<SHORT>(size[1]));
    } else {
      dm.pub.dmPaperSize.set(static_cast<SHORT>(paper));
      dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
    }
  }
  // True when the default media is not at index 0. The media type is then kept and source 4 used;
  // otherwise action 0x8 chooses source 7 and media 0 together.
  const bool defaultMedia = s->caps.media.defaultIndex.get() != 0;
  if (X & 0x4) dm.pub.dmDefaultSource.set(4);
  if (X & 0x8) {
    if (defaultMedia) {
      dm.pub.dmDefaultSource.set(4);
    } else {
      dm.pub.dmDefaultSource.set(7);
      dm.mediaType.set(0);
    }
  }
  if (X & 0x10) dm.mediaType.set(0);
  if (X & 0x20) dm.pub.dmDuplex.set(1);
  // With installed option 0x1, output 17 becomes 0 and anything else becomes 17; without it the
  // result is 1.
  if (X & 0x40) dm.outputBin.set((dm.installedOptions.get() & 0x1) ? (dm.outputBin.get() == 17 ? 0 : 17) : 1);
  if (X & 0x2000) dm.outputBin.set(18);
  if (X & 0x400) dm.outputBin.set(0);
  if (X & 0x80) {
    // These fields describe the layout together, so they are reset as a group, with duplex back to
    // 1 (one-sided).
    dm.dwFinishingMode.set(0);
    dm.pagesPerSheet.set(1);
    dm.nupColumns.set(1);
    dm.nupRows.set(1);
    dm.multipage.set(0);
    dm.pub.dmDuplex.set(1);
  }
  if (X & 0x800) dm.paperCheckFlags.set(dm.paperCheckFlags.get() ^ 0x2);
  if (X & 0x1000) dm.finishingOption.set(0);
  if (Y & 0x4) dm.colorDensity.set(0);
  if (Y & 0x8) dm.superColor.set(0);
  if (Y & 0x40) dm.coverSource.set(4);
  if (Y & 0x80) {
    dm.coverSource.set(4);
    if (!defaultMedia) dm.coverPrintThick.set(0);
  }
  if (Y & 0x100) dm.coverPrintThick.set(0);
  if (Y & 0x10) dm.coverPrint.set(0);
  // Sets the flag, where action 0x800 toggles it. Because this runs later, the flag ends up on if
  // both are requested.
  if (Y & 0x20) dm.paperCheckFlags.set(dm.paperCheckFlags.get() | 0x2);
}
