/*
 * Checks a combination of print options against the model's paper and media masks and collects the
 * clashes as bits in two words, q and b. ComputeOptionConflicts makes one Pass over the choice
 * and, when a cover is printed, further ones, moving the cover's bits to places of their own so
 * that they stay apart from the document's. EvaluateOptionConstraints stores the result in the
 * state for the conflict dialog and returns what that dialog returns. The checks also write: they
 * can change the output bin, finishing and paper feed of the working DEVMODE.
 */
#include "driver/pcl/ui/option_constraints.h"

#include <initializer_list>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/user_papers.h"

namespace {

// Paper and media source-mask bits.
constexpr DWORD kDuplexBit = 0x100;
constexpr DWORD kFaceUpBin = 0x1000, kFaceDownBin = 0x2000, kFinisherBin1 = 0x4000, kFinisherBin2 = 0x8000;
// Covers the single paper bits that Punching tests, so zero under this mask means no punching at
// all.
constexpr DWORD kPunchPositions = 0xF5F0000;
constexpr DWORD kStapleBit = 0x20000000;

bool In(LONG v, std::initializer_list<LONG> set) {
  for (LONG s : set)
    if (s == v) return true;
  return false;
}

bool IsCustomPaper(LONG pid) { return pid == 256 || pid == 263 || pid == 264; }
// The long paper ids 616 to 656 fall in this range too.
bool IsUserPaper(LONG pid) { return pid >= 356; }

// 0 when both masks allow the bit, else the paper's bit, the media's, or both.
DWORD PairBits(DWORD pm, DWORD mm, DWORD bit, DWORD paperBit, DWORD mediaBit) {
  DWORD q = 0;
  if (!(pm & bit)) q |= paperBit;
  if (!(mm & bit)) q |= mediaBit;
  return q;
}

// One run of the checks for one tray and media. Run fills the masks pm (paper) and mm (media) and
// the flags below before the first check; the checks then only add bits to q and b. The choice is
// held by reference and must outlive the pass, while dm is the live working DEVMODE, not a copy.
struct Pass {
  UiState* state;
  const OptionChoice& c;
  DriverDevmode& dm;
  const ModelCaps* caps;
  WORD changed;
  DWORD pm = 0, mm = 0, q = 0, b = 0;
  LONG pid = 0;
  bool small = false, portrait = false, simplex = false, modelRule = false;

  Pass(UiState* s, const OptionChoice& choice)
      : state(s), c(choice), dm(*s->working), caps(&s->caps), changed(LOWORD(s->changedSetting)) {}

  bool Has(DWORD flag) const { return (caps->flags.get() & flag) != 0; }
  void P() { q |= 0x10000000; }

  void Run() {
    // A row or media the model does not know allows nothing.
    if (c.paperRow >= 0 && c.paperRow < caps->papers.count.get()) {
      pm = GetPaperSourceMask(caps, c.paperRow);
      pid = GetPaperSizeId(caps, c.paperRow);
    }
    // Trays from 512 up are judged with media 0, whatever media was chosen.
    const WORD mediaIndex = FindMediaTypeIndex(caps, c.tray >= 512 ? 0 : c.media);
    if (mediaIndex != kNone) mm = GetMediaTypeSourceMask(caps, mediaIndex);
    small = In(pid, {1, 9, 13});
    const LONG nup = dm.pagesPerSheet.get();
    const SHORT orientation = dm.pub.dmOrientation.get();
    // With 2, 6 or 8 pages on a sheet the sheet lies the other way round from its pages, so
    // orientation 1 with 2 pages gives portrait false.
    const bool twoSix = In(nup, {2, 6, 8});
    portrait = (orientation == 1 && !twoSix) || (orientation == 2 && twoSix);
    simplex = c.duplex == 1;
    modelRule = Has(kCapShortMenu) && caps->modelId.get() == 1;

    // The order matters: Tray looks at bits of q that Layout, the finishing checks and OutputBin
    // have raised before it.
    Layout();
    if (c.finishing) {
      Stapling();
      Punching();
      StaplePosition();
      OrientationAgainstFinishing();
    }
    bool mediaInBin = OutputBin();
    if (!mediaInBin) q |= (c.installedOptions & 0x1) && changed != 1 && In(pid, {266, 267, 269}) ? 0x400400 : 0x400;
    bool paperOk = false, mediaOk = false;
    Tray(&paperOk, &mediaOk);
    MediaAgainstPaper();
    if (!paperOk) {
      q |= 0x1;
      // Bit 0x80 is the one tray 7 uses, so b records that the paper cannot be fed through that
      // source either.
      if (!(pm & 0x80)) b |= 0x80;
    }
    if (!mediaOk) q |= 0x20;
  }

  // Finishing 0x1000 needs two-sided output: layout 1 lets it through while refusing the other
  // staple bits, and simplex raises a conflict for it. Layout 2 refuses it with the rest.
  void Layout() {
    const DWORD f = c.finishing;
    if (c.layout == 2) {
      if (IsCustomPaper(pid) || IsUserPaper(pid)) q |= 0x800000;
      if (f & 0x717F1) q |= 0x2000000;
    } else if (c.layout == 1) {
      q |= PairBits(pm, mm, kDuplexBit, 0x10, 0x800);
      if ((f & 0x17F1) && !(f & 0x1000)) q |= 0x200000;
    } else if (simplex) {
      if (f & 0x1000) q |= 0x80000000;
    } else {
      q |= PairBits(pm, mm, kDuplexBit, 0x4, 0x200);
    }
  }

  void Stapling() {
    const DWORD f = c.finishing;
    if (!(f & 0x17F0)) return;
    // The paper is asked before the media, and the first refusal ends the check, so at most one of
    // these two bits comes from here.
    if (!(pm & kStapleBit)) {
      q |= 0x8000;
      return;
    }
    if (!(mm & kStapleBit)) {
      q |= 0x10000;
      return;
    }
    // ruleB speaks against small papers and ruleD against all others. The groups 0x650 and 0x1A0
    // use them in opposite sheet directions. For example, 0x40 on a landscape sheet reaches ruleB:
    // paper 13 gives 0x8000000, paper 9 gives 0x4000000 and only under the model rule.
    auto ruleB = [&] {
      if (pid == 13) q |= 0x8000000;
      else if (small && modelRule) q |= 0x4000000;
    };
    auto ruleD = [&] {
      if (!small) q |= 0x4000000;
    };
    if (f & 0x650) {
      if (!portrait) ruleB();
      else if (modelRule || pid == 13) ruleD();
    } else if (f & 0x1A0) {
      if (portrait) ruleB();
      else if (modelRule) ruleD();
    } else if (f & 0x1000) {
      // Finishing 0x1000 needs a paper bit of its own besides the staple bit.
      if (!(pm & 0x80000000)) q |= 0x4000000;
      else if (small && modelRule) q |= c.layout == 1 ? 0x8000 : 0x80000000;
    }
  }

  void Punching() {
    const DWORD f = c.finishing;
    if (!(f & 0x70000)) return;
    if (!(pm & kPunchPositions)) {
      P();
    } else if (!(mm & kPunchPositions)) {
      b |= 0x8;
      return;  // no orientation step
    } else {
      const DWORD v = pm & 0x80000, w = pm & 0x400000, x = pm & 0x20000;
      DWORD y = pm & 0x100000;
      bool stepF = false;
      // Each punch pattern asks for its own paper bit, and small papers use a different one from
      // the rest. When the wanted bit is missing but the paper has another position, a second bit
      // joins the plain punch conflict, as in 0x50000000 or 0x30000000.
      if ((f & 0x20000) && !(f & 0x10000)) {
        if (!small) {
          if (!y) {
            if (x) q |= 0x50000000;
            else P();
          }
        } else if (w) {
          stepF = true;
        } else if (v) {
          q |= 0x50000000;
        } else {
          P();
        }
      } else if ((f & 0x40000) && !(f & 0x10000)) {
        const bool unit8 = (dm.punchUnit & 0x8) != 0;
        // From here y stands for this pattern's bit, chosen by the punch unit, and the orientation
        // step below reads it in that meaning.
        y = pm & (unit8 ? 0x1000000 : 0x2000000);
        if (small) {
          if (pm & (unit8 ? 0x4000000 : 0x8000000)) stepF = true;
          else P();
        } else if (!y) {
          P();
        }
      } else if ((f & 0x10000) && (dm.punchUnit & 0x2)) {
        y = w;
        if (small ? !v : !x) {
          if (w) q |= 0x30000000;
          else P();
        }
      }
      // A small paper that has only its own position bit, without y, can be punched in one
      // direction only: 0x100000 is refused in portrait and 0x600000 in landscape. With y present
      // both directions work.
      if (stepF && !y) {
        if (portrait && (f & 0x100000)) P();
        if (!portrait && (f & 0x600000)) P();
      }
    }
    // The model rule ties the punched edge to the sheet direction, and small papers reverse it.
    // With 0x100000, paper 9 is refused in portrait and a larger paper in landscape.
    if (!modelRule) return;
    if (f & 0x600000) {
      if ((portrait && !small) || (!portrait && small)) P();
    } else if (f & 0x100000) {
      if ((!portrait && !small) || (portrait && small)) P();
    }
  }

  // Reads the staple position from the DEVMODE rather than from the choice, so it can raise the
  // stapling bits when the choice holds punching alone.
  void StaplePosition() {
    const BYTE sp = dm.staplePosition, fp = dm.finishPosition;
    if (!sp) return;
    if (!(pm & kStapleBit)) q |= 0x8000;
    if (!(mm & kStapleBit)) q |= 0x10000;
    if ((sp == 1 && fp == 0) || (sp == 2 && (fp == 1 || fp == 2))) q |= 0x80000000;
  }

  void OrientationAgainstFinishing() {
    if (small) return;
    const DWORD f = c.finishing;
    if (changed != 10) {
      // The whole finishing value is compared, so 16 matches by itself but not together with a
      // punch bit. The check is left out when setting 10 is the one just changed, and the punch
      // check likewise for setting 11.
      if (portrait && In(static_cast<LONG>(f), {16, 64, 512, 1024})) q |= 0x8000000;
      if (!portrait && In(static_cast<LONG>(f), {32, 128, 256})) q |= 0x8000000;
    }
    if (changed != 11) {
      const LONG p = static_cast<LONG>(f & 0x770000);
      if (!portrait && In(p, {0x110000, 0x120000, 0x140000})) q |= 0x8000000;
      if (portrait && In(p, {0x210000, 0x220000, 0x240000, 0x410000, 0x420000, 0x440000})) q |= 0x8000000;
    }
  }

  // Whether the media may go to the bin (step 7 reads it).
  bool OutputBin() {
    const SHORT bin = c.outputBin;
    DWORD bit = 0;
    switch (bin) {
      case 0: bit = kFaceDownBin; break;
      case 1: bit = kFaceUpBin; break;
      case 17: bit = kFinisherBin1; break;
      case 18: bit = kFinisherBin2; break;
      default: q |= 0x8; return false;
    }
    bool u = (pm & bit) != 0, t = (mm & bit) != 0;
    const DWORD f = c.finishing;
    // Bin 0 cannot take stapling or punching, and bins 1 and 17 take no finishing. No conflict is
    // raised for this: after a change of setting 5 the finishing is dropped, otherwise the output
    // moves to bin 18. Only the DEVMODE changes; the rest of the pass goes on with the values in
    // c.
    const bool finishingHere = u && ((bin == 0 && (f & 0x717F0)) || ((bin == 1 || bin == 17) && f));
    if (finishingHere) {
      if (changed == 5) {
        dm.finishing.set(dm.finishing.get() & ~0x717F0u);
        dm.staplePosition = 0;
        dm.punchHoles = 0;
      } else {
        dm.outputBin.set(18);
      }
    } else if (u) {
      dm.outputBin.set(bin);
    }
    if (bin == 18) {
      // Setting t here keeps Run from raising its own media bits for a clash already recorded.
      if (u && !t) {
        q |= 0x400;
        t = true;
      }
      // A paper that neither finisher bin takes gets 0x400000 in place of the general bin bit 0x8,
      // which is why u and t are set to true.
      if (!(pm & (kFinisherBin1 | kFinisherBin2))) {
        q |= 0x400000;
        if (!(mm & kFaceDownBin)) q |= 0x400;
        u = t = true;
      }
    }
    if ((bin == 17 || bin == 18) && (IsCustomPaper(pid) || IsUserPaper(pid))) {
      WCHAR model[33];
      dm.modelName.copy(model, 33);
      // Custom and user papers have no fixed size, so their current width and length are held
      // against the model's finisher limits. A model without defaults sets no limit.
      if (const ModelDefaults* d = GetModelDefaults(model)) {
        const SHORT w = dm.pub.dmPaperWidth.get(), l = dm.pub.dmPaperLength.get();
        if (w < d->UDFinisherMinSizeX.get() || w > d->UDFinisherMaxSizeX.get() || l < d->UDFinisherMinSizeY.get() ||
            l > d->UDFinisherMaxSizeY.get())
          q |= 0x400000;
      }
    }
    if (!u) q |= 0x8;
    return t;
  }

  void Tray(bool* paperOk, bool* mediaOk) {
    const WORD tray = c.tray;
    const DWORD f = c.finishing;
    // A tray that matches no case leaves this at 0. Both results are then false, and Run reports
    // the paper and the media as refused.
    DWORD bit = 0;
    auto optionTrayRule = [&] {
      bit = 0x80;
      if (In(pid, {19, 20, 27, 28, 30, 37, 43, 71, 72, 73, 74, 82, 91, 259, 270, 271, 274})) q |= 0x1;
    };
    switch (tray) {
      case 1: bit = 0x1; break;
      case 259: bit = 0x2; break;
      case 260: bit = 0x10; break;
      case 261: bit = 0x20; break;
      case 262: bit = 0x40; break;
      case 7: bit = 0x80; break;
      case 4:
      case 257:
        bit = 0x4;
        if (!Has(kCapMPTDuplex)) {
          if (c.layout == 1) q |= 0x100;
          else if (!simplex) q |= 0x40;
        }
        // For papers that are not small, the punched edge is held against the feed direction only
        // if an earlier check already found one of these conflicts and setting 1 was not the one
        // changed.
        if (small || (changed != 1 && (q & 0x40801F))) {
          if (((f & 0x200001) && !(c.feedBits & 0x2)) || ((c.feedBits & 0x2) && (f & 0x100000))) q |= 0x20000;
        }
        break;
      case 514:
      case 515:
      case 520:
        if (Has(kCapA3Printer) && (c.outputBin == 0 || c.outputBin == 18)) q |= 0x80;
        if (f & 0xFFFF) b |= 0x2;
        if (!simplex) q |= 0x40;
        if (f & 0x70000) b |= 0x4;
        optionTrayRule();
        break;
      case 528:
        bit = 0x4;
        // This tray takes only paper 256 and the user papers from 356 up.
        if (pid < 356 && pid != 256) {
          q |= 0x1;
          b |= 0x1;
        }
        if (!simplex) q |= 0x40;
        if (c.layout == 1) q |= 0x100;
        if (!In(c.media, {0, 1, 2, 3, 4, 5, 7, 12, 13})) q |= 0x20;
        if (Has(kCapA3Printer) && c.outputBin == 18) q |= 0x80;
        break;
      default:
        if (In(tray, {512, 513, 516, 517, 518, 519, 521, 522, 523, 524, 525, 526, 527})) optionTrayRule();
        break;
    }
    *paperOk = bit && (pm & bit);
    *mediaOk = bit && (mm & bit);
    if (In(tray, {1, 259, 260, 261, 262})) {
      // A row found through GetOutputPaperRow has id 256 for a user paper such as 400, and its
      // limits would then be tested with the custom size. After a change of setting 2 or 18 the
      // DEVMODE's own id is used.
      const WORD paper = changed == 2 || changed == 18 ? static_cast<WORD>(dm.pub.dmPaperSize.get()) : static_cast<WORD>(pid);
      if (!CheckPaperTrayLimits(state, paper, tray)) q |= 0x1;
    }
  }

  // Papers 43, 82 and 271 refuse every media of the first group, while the longer list refuses
  // only 6, 9, 10 and 11 of it.
  void MediaAgainstPaper() {
    const LONG m = c.media;
    if ((m >= 1 && m <= 7) || (m >= 9 && m <= 13)) {
      if (In(pid, {43, 82, 271})) q |= 0x2;
      else if (In(pid, {19, 20, 27, 28, 30, 37, 71, 72, 73, 74, 91, 259, 274}) && !In(m, {1, 2, 3, 4, 5, 7, 12, 13}))
        q |= 0x2;
    }
    if ((m >= 19 && m <= 23) || m == 25) {
      if (In(pid, {20, 27, 28, 30, 43, 71, 72, 73, 74, 82, 91, 259, 286})) q |= 0x2;
    }
  }
};

// The dialog procedure receives the state as its LPARAM, so the conflict words must be stored
// before this call.
INT_PTR RunConflictDialog(HWND dialog, UiState* state, DLGPROC procedure) {
  return ResDialogBox(state->dialogs, kConflictDialog, dialog, procedure, reinterpret_cast<LPARAM>(state));
}

}  // namespace

// A cover conflict leaves its usual place: q 0x1 becomes b 0x100, and b 0x2 becomes b 0x80000.
// Bits in neither table, such as q 0x8, stay where they are and are shared with the document. The
// tests read the incoming q and b, not the results, so a moved bit is never moved again.
void ShiftCoverConflictBits(DWORD q, DWORD b, DWORD* coverQ, DWORD* coverB) {
  static const DWORD fromQ[][2] = {{0x1, 0x100},     {0x2, 0x200},     {0x20, 0x400},     {0x40, 0x800},
                                   {0x80, 0x1000},   {0x100, 0x2000},  {0x200, 0x4000},   {0x400, 0x8000},
                                   {0x800, 0x10000}, {0x10000, 0x20000}, {0x1000000, 0x40000}};
  static const DWORD fromB[][2] = {{0x2, 0x80000}, {0x4, 0x100000}, {0x8, 0x200000}, {0x80, 0x400000}};
  DWORD outQ = q, outB = b;
  for (const auto& m : fromB)
    if (b & m[0]) outB &= ~m[0];
  for (const auto& m : fromB)
    if (b & m[0]) outB |= m[1];
  for (const auto& m : fromQ)
    if (q & m[0]) {
      outQ &= ~m[0];
      outB |= m[1];
    }
  *coverQ = outQ;
  *coverB = outB;
}

void ComputeOptionConflicts(UiState* state, const OptionChoice& choice, DWORD* q, DWORD* b) {
  *q = *b = 0;
  state->conflictQ = state->conflictB = 0;
  DriverDevmode& dm = *state->working;
  const SHORT cover = dm.coverPrint.get();
  // A negative cover setting skips all checks and reports no conflict.
  if (cover < 0) return;
  const int passes = 1 + (cover == 1 ? 1 : cover == 2 ? 2 : 0);
  const WORD changed = LOWORD(state->changedSetting);
  // After a change of settings 17 to 19 the choice already describes the cover, so the first pass
  // is the cover's and later ones take the document's source and media. Otherwise the first pass
  // is the document's and the cover's values come from the DEVMODE.
  const bool coverChange = changed >= 17 && changed <= 19;
  for (int i = 0; i < passes; ++i) {
    OptionChoice c = choice;
    bool toCover = coverChange;
    if (i > 0) {
      if (coverChange) {
        c.tray = static_cast<WORD>(dm.pub.dmDefaultSource.get());
        c.media = dm.mediaType;
        toCover = false;
      } else {
        c.tray = static_cast<WORD>(dm.coverSource.get());
        c.media = static_cast<WORD>(dm.coverThickness.get());
        toCover = true;
      }
    }
    Pass pass(state, c);
    pass.Run();
    DWORD pq = pass.q, pb = pass.b;
    if (toCover) ShiftCoverConflictBits(pass.q, pass.b, &pq, &pb);
    *q |= pq;
    *b |= pb;
  }
  const DWORD flags = state->caps.flags.get();
  // With both flags set, the clash between feed direction and punched edge that Tray found is
  // settled by flipping the feed bit. It is then removed from q, so no dialog asks about it.
  if ((*q & 0xA0000) && (flags & kCapA3Printer) && (flags & kCapShortMenu)) {
    dm.paperFeed.set(static_cast<WORD>(dm.paperFeed.get() ^ 0x2));
    *q &= ~0xA0000u;
  }
}

INT_PTR EvaluateOptionConstraints(HWND dialog, UiState* state, const OptionChoice& choice) {
  DWORD q = 0, b = 0;
  ComputeOptionConflicts(state, choice, &q, &b);
  // The result is 1 without a dialog when nothing clashes; the state's conflict words were already
  // cleared and stay zero.
  if (!q && !b) return 1;
  state->conflictQ = q;
  state->conflictB = b;
  return RunConflictDialog(dialog, state, SettingConflictDlgProc);
}

// A long paper id becomes 278 before the fit setting is looked at, so fitting never replaces it.
// Afterwards ids from 356 up become 256: 620 looks for 278, and 400 without fitting looks for 256.
// A paper the model does not list falls back to its default row.
LONG GetOutputPaperRow(UiState* state, WORD paperId, WORD fitPaperId) {
  const DriverDevmode& dm = *state->working;
  WORD pid = paperId;
  if (pid >= 616 && pid <= 656) pid = 278;
  else if (dm.fitFlags.get() & 0x1) pid = fitPaperId;
  if (pid >= 356) pid = 256;
  const LONG row = FindPaperSizeIndex(&state->caps, pid);
  return row >= 0 ? row : static_cast<LONG>(state->caps.papers.defaultIndex.get());
}

// Only custom and user papers have a size to test; other ids, long papers included, pass. With
// fitting on, the size of the fit paper is tested instead.
BOOL CheckPaperTrayLimits(UiState* state, WORD paperId, WORD tray) {
  const DriverDevmode& dm = *state->working;
  const bool fit = (dm.fitFlags.get() & 0x1) != 0;
  LONG width = 0, length = 0;
  BOOL flag = FALSE;
  if (IsCustomPaper(paperId)) {
    width = fit ? dm.fitPaperWidth.get() : dm.customWidth.get();
    length = fit ? dm.fitPaperLength.get() : dm.customLength.get();
    flag = dm.letterCountry.get() != 0;
  } else if (paperId >= 356 && (paperId < 616 || paperId > 656)) {
    UserPaperRecord record{};
    QueryUserPaperList(&state->caps, 7, reinterpret_cast<WORD*>(&record), paperId, nullptr);
    if (record.width.get() == 0 && record.length.get() == 0) return TRUE;  // not a listed paper
    width = fit ? dm.fitPaperWidth.get() : record.width.get();
    length = fit ? dm.fitPaperLength.get() : record.length.get();
    flag = record.inch.get() != 0;
  } else {
    return TRUE;
  }
  return CheckPaperSizeForTray(state, width, length, tray, flag);
}

BOOL CheckPaperSizeForTray(UiState* state, LONG width, LONG length, WORD tray, BOOL flag) {
  if (flag && width == 1049) width = 1050;
  // With fitting on, 1479 counts as 1480, the least length tray 1 accepts, so a size one tenth of
  // a millimetre short still passes.
  if ((state->working->fitFlags.get() & 0x1) && length == 1479) length = 1480;
  if (state->caps.flags.get() & kCapA3Printer) return width >= 1000 && width <= 3280 && length >= 1480 && length <= 4572;
  // The upper width is exclusive, so 2159 fits and 2160 does not. Tray 1 takes smaller sheets than
  // the other trays: 1050 by 1480 passes here and fails the test below.
  if (tray == 1) return width >= 1000 && width < 2160 && length >= 1480 && length <= 3556;
  return width >= 1480 && width < 2160 && length >= 2100 && length <= 3556;
}

INT_PTR CheckDensitySuperColorConflict(HWND dialog, UiState* state, LONG density, LONG superColor) {
  state->conflictQ = state->conflictB = 0;
  // Only the value 1 for both settings clashes; every other pair returns 1 without a dialog.
  if (density != 1 || superColor != 1) return 1;
  state->conflictB = 16;
  return RunConflictDialog(dialog, state, SettingConflictDlgProc);
}

INT_PTR CheckResolutionConflict(HWND dialog, UiState* state, LONG quality, LONG tonerSaveItem) {
  state->conflictB = 0;
  // Qualities -3 and -4, the two that long paper also refuses, clash with toner saving unless the
  // item is -1 or 1.
  if (tonerSaveItem == -1 || tonerSaveItem == 1 || (quality != -3 && quality != -4)) return 1;
  state->conflictB = 0x800000;
  return RunConflictDialog(dialog, state, ResolutionConflictDlgProc);
}
