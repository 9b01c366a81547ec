/*
 * Merges an incoming DEVMODE into one this driver already holds, taking what the model can do and
 * replacing the rest. MergeDevmodeBuffer checks the record against its real byte count and passes
 * it to MergeDevmode, which works on a padded copy in this driver's layout. The order of the steps
 * matters: private fields come in first, then options, quality, paper, source, scale and colour
 * are negotiated against the model's capabilities, and ClampPrivateFields then works on the
 * settled values. The destination is changed in place throughout, so later steps read what earlier
 * ones wrote.
 */
#include "driver/core/devmode_merge.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "driver/core/colour_matching.h"
#include "driver/core/devmode_valid.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/user_papers.h"
#include "platform/base/last_error.h"

namespace {

// The least a record must have before its two size fields can be read.
constexpr size_t kHeaderBytes = offsetof(DEVMODEW, dmFields);  // through dmDriverExtra
// The position in this list is the value kept in scalePreset: 141 percent is 1 and 70 percent is
// 5. MergeDevmode stores 6 for a scale that is not listed.
constexpr SHORT kScalePresets[6] = {100, 141, 115, 86, 81, 70};

// The incoming record in this driver's shape: public part at 0, private
// part at 220, each cut to this driver's size, zeros where it is shorter.
std::unique_ptr<DriverDevmode> PaddedCopy(const DEVMODEW* src) {
  // Nothing is copied before the two sizes have passed the check. The null result makes
  // MergeDevmode return FALSE with the destination untouched.
  if (!CheckedDevmodeSize(src)) return nullptr;
  const WORD size = src->dmSize.get(), extra = src->dmDriverExtra.get();
  auto copy = std::make_unique<DriverDevmode>();
  std::memset(copy.get(), 0, sizeof *copy);
  const BYTE* from = reinterpret_cast<const BYTE*>(src);
  std::memcpy(copy->bytes(), from, std::min<size_t>(size, sizeof(DEVMODEW)));
  // The private part starts where the record's own dmSize ends, not at this driver's offset. With
  // a dmSize of 156 it is read from byte 156 and still lands at 220.
  std::memcpy(copy->privatePart(), from + size, std::min<size_t>(extra, kDriverExtra));
  return copy;
}

// Decides whether the private part may be believed: the layout, both versions and the model must
// match. The first four tests read the raw record, because the padded copy hides that a private
// part was too short.
bool OwnRecord(const DEVMODEW* src, const DriverDevmode& padded, const DriverDevmode& dst) {
  return src->dmSize.get() == sizeof(DEVMODEW) && src->dmDriverExtra.get() >= kMinOwnDriverExtra &&
         src->dmSpecVersion.get() == DM_SPECVERSION && src->dmDriverVersion.get() == kDriverDevmodeVersion &&
         SameModel(padded, dst);
}

// The model's default quality level for the user interface. Anything outside -4 to -1, and a model
// without defaults, gives -3.
SHORT UiQualityDefault(const ModelDefaults* defaults) {
  const SHORT u = defaults ? defaults->UDUiQuality.get() : -3;
  return u >= -4 && u <= -1 ? u : -3;
}

// Resolution in dpi of a quality level. The level is a by-value copy, so a change made through the
// pointer does not reach the caller.
SHORT DpiOf(const ModelCaps* caps, SHORT level) { return ResolveResolution(caps, &level); }

// The first offered level from `q` down, stopping at -4.
SHORT StepDown(const ModelCaps* caps, SHORT q) {
  // Going down in number means going to finer quality: from -2 it tries -2, -3 and -4. The closing
  // -4 is also the answer when none was offered, so a caller that cares must test it again.
  for (SHORT s = q; s >= -4; --s)
    if (IsQualityOffered(caps, s)) return s;
  return -4;
}

void DefaultPaper(DriverDevmode& d, const ModelCaps* caps) {
  const LONG index = static_cast<LONG>(caps->papers.defaultIndex.get());
  WORD size[2] = {};
  d.pub.dmPaperSize.set(static_cast<SHORT>(GetPaperSizeId(caps, index)));
  // If the dimensions cannot be had, the new paper id stands and the old width and length stay.
  if (GetPaperDimensions(caps, index, size)) {
    d.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
    d.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
  }
}

void LongPaperQuality(DriverDevmode& d) {
  const SHORT q = d.pub.dmPrintQuality.get();
  // The two finest levels, -4 and -3, become -2 for long paper. Other levels and values in dpi
  // pass unchanged.
  if (q == -4 || q == -3) d.pub.dmPrintQuality.set(-2);
  const SHORT ui = d.uiQuality.get();
  if (ui == -4 || ui == -3) d.uiQuality.set(-2);
}

// Paper negotiation: the incoming paper, its size and the fit-to-page and
// duplex consequences.
void NegotiatePaper(DriverDevmode& d, const DriverDevmode& s, const ModelCaps* caps) {
  // The unsigned view keeps paper ids above 32767 comparable with kFirstUserPaperId; as SHORT they
  // would be negative.
  const WORD id = static_cast<WORD>(s.pub.dmPaperSize.get());
  const LONG r = FindPaperSizeIndex(caps, id);
  WORD size[2] = {};
  // An id without a row falls back to the model's default paper, except that -2 with an id from
  // kFirstUserPaperId up, and -3, still get a look in the user and long-paper lists below.
  if (r == -1 || (r == -2 && id < kFirstUserPaperId)) {
    DefaultPaper(d, caps);
  } else if (r == -2 || r == -3) {
    d.pub.dmPaperSize.set(static_cast<SHORT>(id));
    if (QueryUserPaperList(caps, 5, size, id, nullptr) != kNone) {
      d.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      d.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
    } else if (QueryLongPaperList(caps, 5, size, id) != kNone) {
      d.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      d.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
      LongPaperQuality(d);
    } else {
      DefaultPaper(d, caps);
    }
  } else {
    d.pub.dmPaperSize.set(static_cast<SHORT>(id));
    // These ids have no fixed size, so the record's own width and length are taken. All but 278
    // also keep them as the custom size; 278 gets the long-paper quality instead.
    if (id == 256 || id == 263 || id == 264 || id == 278) {
      d.pub.dmPaperWidth.set(s.pub.dmPaperWidth.get());
      d.pub.dmPaperLength.set(s.pub.dmPaperLength.get());
      if (id == 278) {
        LongPaperQuality(d);
      } else {
        d.customWidth.set(s.pub.dmPaperWidth.get());
        d.customLength.set(s.pub.dmPaperLength.get());
      }
    } else if (GetPaperDimensions(caps, r, size)) {
      d.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      d.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
    }
  }

  // Read again from the destination, since the steps above may have put the default paper in place
  // of the requested one.
  const WORD paper = static_cast<WORD>(d.pub.dmPaperSize.get());
  DWORD fit = d.fitFlags.get();
  if (d.layoutMode.get() == 1) {
    const WORD resolved = ResolveFitPaperId(caps, paper);
    // Bit 0 of the fit flags turns fitting on when the paper resolves to another one. Ids above
    // 256 that resolve to 256 are left out, so they do not switch it on by themselves.
    if (!(fit & 1) && resolved != paper && !(paper > 256 && resolved == 256)) fit |= 1;
    if (fit & 1) {
      const WORD out = static_cast<WORD>(d.fitPaperId.get());
      const WORD fitted = ResolveFitPaperId(caps, out);
      if (fitted != out) {
        d.fitPaperId.set(fitted);
        // Bit 4 is dropped whenever the output paper had to be replaced.
        fit &= ~0x10u;
      }
    }
    d.fitFlags.set(fit);
  } else if (d.pub.dmDuplex.get() != DMDUP_SIMPLEX) {
    WORD inUse = (fit & 1) ? static_cast<WORD>(d.fitPaperId.get()) : paper;
    // Ids above 356 are tested as paper 256. Duplex then survives only if the paper in use
    // resolves to itself.
    if (inUse > 356) inUse = 256;
    if (ResolveFitPaperId(caps, inUse) != inUse) d.pub.dmDuplex.set(DMDUP_SIMPLEX);
  }
}

void RecomputeNup(DriverDevmode& d) {
  static const LONG kPages[7] = {1, 2, 4, 6, 8, 9, 16}, kColumns[7] = {1, 1, 2, 2, 2, 3, 4},
                    kRows[7] = {1, 2, 2, 3, 4, 3, 4};
  // The index must lie in 0 to 6 before the three lookups below. Pages, columns and rows are
  // derived from it and whatever the record said about them is overwritten: index 3 gives 6 pages
  // in 2 columns and 3 rows.
  ClampRange(d.nupIndex, 0, 6, 0);
  const LONG i = d.nupIndex.get();
  d.pagesPerSheet.set(kPages[i]);
  d.nupColumns.set(kColumns[i]);
  d.nupRows.set(kRows[i]);
}

// Step 14: every private field of the tables into its valid set, in table
// order, with the couplings between them. The fields of the validation
// pass are left to it.
void ClampPrivateFields(DriverDevmode& d, const ModelCaps* caps, const ModelDefaults* defaults) {
  const DWORD flags = caps->flags.get();
  RecomputeNup(d);
  // One bit outside the low four of either half replaces the whole word; the remaining bits are
  // not rescued.
  if (d.nupOrder.get() & ~0x000F000Fu) d.nupOrder.set(0x20001);
  ClampRange(d.pageBorder, 0, 5, 1);
  // Derived from the negotiated paper, so this must run after step 10; the value from the record
  // is discarded.
  d.longPaperFlags.set(IsLongPaperId(static_cast<WORD>(d.pub.dmPaperSize.get())) ? 1 : 0);
  {
    const LONG sig = d.bookletSignature.get();
    if (sig != -1 && (sig < 1 || sig > 4)) d.bookletSignature.set(-1);
  }
  if (d.bookletFlags.get() & 0x3FFFFF08u) d.bookletFlags.set(0);
  ClampScale(d.driverScale);
  ClampRange(d.posterSizeIndex, 0, 3, 0);
  static const LONG kSheets[4] = {2, 4, 9, -1};
  // The sheet count follows the size index, which has to be in range first: index 2 gives 9
  // sheets, and index 3 gives -1.
  d.posterSheets.set(kSheets[d.posterSizeIndex.get()]);
  ClampRange(d.posterColumns, 0, 4, 2);
  ClampRange(d.posterRows, 0, 4, 2);
  if (d.posterFlags.get() > 0xF) d.posterFlags.set(0xF);
  // With bit 0 set, bit 1 is not taken from the record but worked out again from the orientation
  // chosen for the poster.
  if (d.posterFlags.get() & 0x1) {
    const DWORD f = d.posterFlags.get() & ~0x2u;
    d.posterFlags.set(ChoosePosterOrientation(d.bytes(), caps) == 1 ? f | 0x2 : f);
  }
  // Keeps the low 24 bits: 0xFF123456 becomes 0x123456.
  if (d.registrationColor.get() > 0xFFFFFF) d.registrationColor.set(d.registrationColor.get() & 0xFFFFFF);
  ClampRange(d.overlapWidth, 0, 200, 0);
  ClampRange(d.flag400, 0, 1, 0);

  ClampImageMode(d);
  ClampRange(d.darkness, -50, 50, 0);
  d.optionBits424.set(d.optionBits424.get() & 0x7);
  ClampRange(d.selector426, 0, 4, 1);
  d.zero428.set(0);
  d.colorFlag.set(d.colorFlag.get() & 0x3);
  ClampRange(d.contrast, -50, 50, 0);
  ClampRange(d.selector434, 0, 2, 2);
  // Step 10 of MergeDevmode sets both bits for the custom paper and clears them for others, so
  // other papers keep their size. Width and length are pulled to the nearest limit here, and the
  // custom size is copied afterwards to agree with them.
  if ((d.pub.dmFields.get() & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == (DM_PAPERLENGTH | DM_PAPERWIDTH)) {
    if (const SizeLimits* l = GetCustomSizeLimits(caps)) {
      d.pub.dmPaperWidth.set(std::clamp(d.pub.dmPaperWidth.get(), l->minWidthMm.get(), l->maxWidthMm.get()));
      d.pub.dmPaperLength.set(std::clamp(d.pub.dmPaperLength.get(), l->minHeightMm.get(), l->maxHeightMm.get()));
    }
    d.customWidth.set(d.pub.dmPaperWidth.get());
    d.customLength.set(d.pub.dmPaperLength.get());
  }
  ClampRange(d.patternScale, 0, 4, 0);
  d.one448.set(1);
  if (FindPaperSizeIndex(caps, 264) < 0) d.paper264Option.set(0);
  ClampRange(d.lowResolutionOption, 0, 1, 0);
  // Needs the final interface quality: a level that resolves to 600 dpi or more switches the
  // option off.
  if (DpiOf(caps, d.uiQuality.get()) > 599) d.lowResolutionOption.set(0);
  ClampRange(d.selector454, 0, 2, 1);
  ClampRange(d.densitySelector, 0, 4, 2);
  d.zero459 = 0;
  ClampRange(d.flag460, 0, 1, 0);
  ClampSelector462(d);
  d.zero468.set(0);
  ClampRange(d.tonerSave, 0, 2, 0);
  {
    const WORD w = d.watermarkFlags.get();
    // Accepted are 0, 1, 0x8000 and any value with bit 1 set, so 6 stays while 4 clears both the
    // flags and the watermark name.
    if (!(w == 0 || w == 1 || (w & 0x2) || w == 0x8000)) {
      d.watermarkFlags.set(0);
      std::memset(d.watermarkName.b, 0, sizeof d.watermarkName.b);
    }
  }
  ClampRange(d.selector794, 0, 3, 0);
  ClampRange(d.printOffsetX, 0, 300, 0);
  ClampRange(d.printOffsetY, 0, 300, 0);
  ClampRange(d.landscapeDirection, 0, 1, 1);
  d.renderMode.set(0);
  ClampRange(d.usePrinterFonts, 0, 1, (flags & kCapFontSubstitution) ? 1 : 0);
  ClampRange(d.bandWidth, 0, 300, 0);
  ClampRange(d.bandWidthNup, 0, 300, 0);
  ClampRange(d.bandWidthBooklet, 0, 300, 0);
  ClampRange(d.colorOutput, 0, 1, 1);
  ClampRange(d.blackFinishFlag, 0, 1, 1);
  ClampRange(d.colorImageSmooth, 0, 1, 0);
  ClampRange(d.flag904, 0, 1, 1);
  ClampRange(d.halftone, 0, 2, 0);
  ClampRange(d.colorTab, 0, 2, 0);
  ClampRange(d.colorAdjust, 0, 3, 0);
  ClampRange(d.colorAdjustOption, 0, 5, 0);
  ClampRange(d.cmSettingsKind, 0, 1, 0);
  ClampRange(d.cmSettingsNumber, 0, 100, 0);
  ClampRange(d.colorDarkness, -100, 100, 0);
  ClampRange(d.colorContrast, -100, 100, 0);
  ClampRange(d.reductionByGraphics, 0, 1, 0);
  ClampRange(d.printToFile, 0, 1, 0);
  ClampRange(d.jobType, 0, 2, 0);
  if (d.jobType.get() == 2 && !(d.installedOptions.get() & kOptHardDisk)) d.jobType.set(0);
  {
    const SHORT bin = d.outputBin.get();
    if (bin != 0 && bin != 1 && bin != 17 && bin != 18) d.outputBin.set(0);
  }
  d.installedOptions.set(d.installedOptions.get() & kOptMask);
  d.sourceOption.set(d.sourceOption.get() & 0x107);
  ClampRange(d.colorMode, 0, 4, 0);
  // While colour output is on, the kept pair follows the current mode and tab, which were put in
  // range above. With it off the pair is left alone apart from its range, so the last colour
  // choice survives monochrome output.
  if (d.colorOutput.get() == 1) {
    d.colorModeKept.set(d.colorMode.get());
    d.colorTabKept.set(d.colorTab.get());
  } else {
    ClampRange(d.colorModeKept, 0, 4, 0);
    ClampRange(d.colorTabKept, 0, 2, 0);
  }

  d.jobOptions.set(d.jobOptions.get() & 0x1F);
  if (d.jobType.get() == 2 && !(d.installedOptions.get() & kOptHardDisk))
    d.jobOptions.set(d.jobOptions.get() & ~kJobKeepOnDisk);
  ClampRange(d.overlayPrinting, 0, 2, 0);
  ClampRange(d.sendColorFiles, 0, 1, 1);
  ClampRange(d.driverCollate, 0, 1, 0);
  ClampRange(d.colorProcessMode, 0, 3, 0);
  ClampImageThinning(d);
  ClampRange(d.portraitDirection, 0, 1, (flags & kCapReversePortrait) ? 1 : 0);
  // A single bit of the mask replaces the whole word by 0x9018; bit 1 is then cleared in either
  // case.
  if (d.detailBits.get() & 0x6704) d.detailBits.set(0x9018);
  d.detailBits.set(d.detailBits.get() & ~0x2);
  UpdateCollateField(d.bytes());
  if (d.renderOptions.get() & 0xEEC8) d.renderOptions.set((flags & kCapMKK) ? 1 : 0);
  ResolveBlackFinish(d.bytes());
  ClampRange(d.count1064, 0, 999, 2);
  if (d.overprint.get() > 3) d.overprint.set(0);
  if (d.finishing.get() & 0xFF88E80Eu) d.finishing.set(0);
  if (d.punchUnit == 0) ClearPunchingWord(d);

  // The colour-matching blocks follow the colour settings.
  if (d.colorOutput.get() == 1 && d.colorMode.get() == 1 && d.colorAdjust.get() == 1) {
    LoadColorMatchingFiles(d);
  } else if (d.colorOutput.get() == 1 && d.colorMode.get() == 1 && d.colorAdjust.get() == 3) {
    LoadColorMatchingSettings(d);
  } else {
    // Just the lengths are zeroed; the bytes of both blocks stay, so a reader has to go by the
    // lengths.
    d.cmLengthT.set(0);
    d.cmLengthV.set(0);
  }
  if (d.noticeBits.get() > 3) d.noticeBits.set(0);
  // Comes from the model, not from the record, whenever defaults exist.
  if (defaults) d.flateCompression.set(defaults->compressionSupported.get());
  ClampRange(d.flateLevel, 0, 9, 6);
  ClampRange(d.appQuality, 0, 1, 0);
  ClampRange(d.redOnBlackDialog, 0, 1, 0);
  ClampTrueBlackSave(d);
  ClampBlackRgb(d);
  ClampRange(d.tonerSaveColor, -100, 100, 30);
  ClampRange(d.tonerSaveMono, -100, 100, 30);
}

}  // namespace

// Returns the bytes the record claims, public and private part together, or 0 with the last error
// set. The sum is formed in 32 bits, as two WORDs can reach 131070. The public size must cover the
// header and be even, and the claim must fit the buffer.
DWORD CheckedDevmodeSize(const DEVMODEW* dm, size_t bufferBytes) {
  if (!dm || bufferBytes < kHeaderBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const WORD size = dm->dmSize.get(), extra = dm->dmDriverExtra.get();
  const DWORD claim = DWORD{size} + extra;
  if (size < kHeaderBytes || (size & 1) || claim > bufferBytes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return claim;
}

// For callers without a byte count. The record's own claim stands in for the buffer size, so the
// limit test always passes and just the header and evenness tests count. The caller must guarantee
// that the claimed bytes are readable.
DWORD CheckedDevmodeSize(const DEVMODEW* dm) {
  if (!dm) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CheckedDevmodeSize(dm, DWORD{dm->dmSize.get()} + dm->dmDriverExtra.get());
}

BOOL MergeDevmodeBuffer(DriverDevmode* dst, const DEVMODEW* src, size_t srcBytes, ModelCaps* callerCaps) {
  // Uses the real byte count, which MergeDevmode does not get; the destination is untouched on
  // failure.
  if (!dst || !CheckedDevmodeSize(src, srcBytes)) return FALSE;
  return MergeDevmode(dst, src, callerCaps);
}

// Settles print quality and interface quality together. Here q is the requested quality, a level
// from -4 to -1 or a resolution in dpi, and v the interface level the destination had before. The
// sign of the model's default d picks the style: a negative d gives a level in both results,
// otherwise the print quality is in dpi.
QualityResult NegotiateQuality(const ModelCaps* caps, SHORT q, SHORT v, SHORT sourceUi) {
  WCHAR model[65] = {};
  if (caps) caps->modelName.copy(model, 65);
  const SHORT d = GetDefaultResolution(caps);
  const SHORT u = UiQualityDefault(GetModelDefaults(model));
  auto offered = [&](SHORT x) { return IsQualityOffered(caps, x) != FALSE; };
  auto levelOf = [&](SHORT dpi) { return FindQualityForResolution(caps, dpi); };
  auto dpiOf = [&](SHORT level) { return DpiOf(caps, level); };
  const bool level = q >= -4 && q <= -1;
  // Level requested, model works in levels. If -3 and -4 are offered, -2 steps to -3 and both
  // results are -3. A value below -4 is no level and takes the default.
  if (d < 0 && q < 0) {
    SHORT r = d;
    if (level) {
      r = StepDown(caps, q);
      if (r == -4 && !offered(-4)) r = -3;
    }
    // Some models accept -4 only when the interface quality itself asked for it; otherwise it
    // becomes -3.
    if (r == -4 && caps && caps->uiResHighOnly.get() == 1 && sourceUi != -4) r = -3;
    return {r, r};
  }
  if (d < 0) {
    const bool o = offered(q);
    const SHORT a = o ? levelOf(q) : d;
    SHORT b = o ? v : d;
    if (!offered(b)) b = u;
    // A resolution requested from a model that works in levels. The previous interface level wins
    // if it has the same resolution as the level found for q: with -2 and -3 both at 600 dpi, a
    // request for 600 keeps an earlier -2.
    const SHORT r = dpiOf(a) == dpiOf(b) ? b : q == dpiOf(d) ? d : a;
    return {r, r};
  }
  // Level requested, model works in dpi: the print quality is the resolution of the nearest
  // offered level. Values below -4 take the defaults.
  if (q < 0) {
    if (level) {
      const SHORT l = StepDown(caps, q);
      return {dpiOf(l), l};
    }
    return {dpiOf(levelOf(d)), u};
  }
  const bool o = offered(q);
  const SHORT p = o ? q : d;
  SHORT t = o ? v : u;
  if (!offered(t)) t = u;
  // Keeps the interface level while its resolution equals the one chosen. With a default of 600
  // and an offered request for 1200, a level standing for 600 no longer fits and the level for
  // 1200 replaces it.
  return {p, p == dpiOf(t) ? t : p != d ? levelOf(p) : u};
}

BOOL MergeDevmode(DriverDevmode* dstp, const DEVMODEW* srcp, ModelCaps* callerCaps) {
  if (!dstp || !srcp) return FALSE;
  DriverDevmode& d = *dstp;
  DEVMODEW& p = d.pub;
  std::unique_ptr<DriverDevmode> padded = PaddedCopy(srcp);
  if (!padded) return FALSE;
  const DriverDevmode& s = *padded;
  const DWORD S = s.pub.dmFields.get();
  // Must be read before step 2, which can overwrite uiQuality with the record's value; the
  // negotiation in step 9 needs the earlier one.
  const SHORT v = d.uiQuality.get();

  // 2. The private part of a record of this driver and model.
  const bool own = OwnRecord(srcp, s, d);
  // Copies no more than the record really brought, so a shorter private part leaves the
  // destination's tail as it was instead of filling it with the padding zeros.
  if (own) std::memcpy(d.privatePart(), s.privatePart(), std::min<size_t>(srcp->dmDriverExtra.get(), kDriverExtra));

  // 3. The fields every record's public part gives.
  std::memcpy(p.dmFormName.b, s.pub.dmFormName.b, sizeof p.dmFormName.b);
  // Zeroes the last character, as an incoming form name may fill its field without a terminator.
  p.dmFormName.b[sizeof p.dmFormName.b - 2] = p.dmFormName.b[sizeof p.dmFormName.b - 1] = 0;
  p.dmLogPixels.set(s.pub.dmLogPixels.get());
  p.dmBitsPerPel.set(s.pub.dmBitsPerPel.get());
  p.dmPelsWidth.set(s.pub.dmPelsWidth.get());
  p.dmPelsHeight.set(s.pub.dmPelsHeight.get());
  p.dmDisplayFlags.set(s.pub.dmDisplayFlags.get());
  p.dmDisplayFrequency.set(s.pub.dmDisplayFrequency.get());

  // 4. The rest needs the model's data.
  WCHAR model[32];
  ModelNameOf(d, model);
  const ModelCaps* shared = GetModelCaps(model);
  // Without model data the merge ends here and still counts as done: steps 2 and 3 have been
  // applied, but nothing was checked against the model.
  if (!shared) return TRUE;
  // Worked on as a copy, because the finisher bit set below belongs to this DEVMODE and must not
  // reach the shared record.
  ModelCaps caps = *shared;
  const ModelCaps* C = &caps;
  const ModelDefaults* defaults = GetModelDefaults(model);
  const DWORD flags = caps.flags.get();

  // 5. Layout, fit flags, installed options and the job type.
  ClampRange(d.layoutMode, 0, 2, 0);
  if (d.fitFlags.get() & ~0x13u) d.fitFlags.set(0);
  d.installedOptions.set(d.installedOptions.get() & kOptMask);
  const WORD options = d.installedOptions.get();
  auto mirror = [&](ModelCaps& c) {
    const WORD w = c.finisherType.get();
    c.finisherType.set(static_cast<WORD>((options & kOptFinisher) ? w | kFinisherInstalled : w & ~kFinisherInstalled));
  };
  mirror(caps);
  if (callerCaps) mirror(*callerCaps);
  if (!(options & kOptHardDisk) && d.jobType.get() == 2) {
    d.jobOptions.set(d.jobOptions.get() & ~kJobKeepOnDisk);
    d.jobType.set(0);
  }

  // 6. Duplex follows the duplex unit; manual duplex keeps what it was given.
  const SHORT sd = s.pub.dmDuplex.get();
  if (!(options & kOptDuplexUnit)) {
    p.dmFields.set(p.dmFields.get() & ~DM_DUPLEX);
    p.dmDuplex.set(d.manualDuplex.get() ? sd : DMDUP_SIMPLEX);
  } else {
    p.dmFields.set(p.dmFields.get() | DM_DUPLEX);
    // A value outside 1 to 3 gives simplex even if the record did not mark duplex as set; a valid
    // one counts only when marked.
    if (sd < 1 || sd > 3)
      p.dmDuplex.set(DMDUP_SIMPLEX);
    else if (S & DM_DUPLEX)
      p.dmDuplex.set(sd);
  }

  // 7, 8. Orientation, copies, the application's quality.
  if (S & DM_ORIENTATION) {
    const SHORT o = s.pub.dmOrientation.get();
    p.dmOrientation.set(o == DMORIENT_PORTRAIT || o == DMORIENT_LANDSCAPE ? o : DMORIENT_PORTRAIT);
  }
  if (S & DM_COPIES) p.dmCopies.set(std::clamp<SHORT>(s.pub.dmCopies.get(), 1, 999));
  ClampRange(d.appQuality, 0, 1, 0);
  p.dmFields.set(d.appQuality.get() == 0 ? p.dmFields.get() | DM_PRINTQUALITY : p.dmFields.get() & ~DM_PRINTQUALITY);

  // 9. Print quality, and the bits per pel that go with it.
  const QualityResult q = NegotiateQuality(C, s.pub.dmPrintQuality.get(), v, own ? s.uiQuality.get() : v);
  // Set whether or not the record marks its quality as given. This has to come before the paper
  // step, where long paper may still lower both values.
  p.dmPrintQuality.set(q.printQuality);
  d.uiQuality.set(q.uiQuality);
  if (S & DM_BITSPERPEL) p.dmBitsPerPel.set(BitsPerPelOfQuality(flags, d.uiQuality.get()));

  // 10. Paper.
  if (S & DM_PAPERSIZE) NegotiatePaper(d, s, C);
  const bool custom = p.dmPaperSize.get() == DMPAPER_USER;
  p.dmFields.set(custom ? p.dmFields.get() | DM_PAPERLENGTH | DM_PAPERWIDTH
                        : p.dmFields.get() & ~(DM_PAPERLENGTH | DM_PAPERWIDTH));
  if ((S & (DM_PAPERLENGTH | DM_PAPERWIDTH)) && custom) {
    if (const SizeLimits* l = GetCustomSizeLimits(C)) {
      // The pair is taken whole or not at all here; step 14 clamps whatever size stands
      // afterwards.
      const SHORT w = s.pub.dmPaperWidth.get(), h = s.pub.dmPaperLength.get();
      if (w >= l->minWidthMm.get() && w <= l->maxWidthMm.get() && h >= l->minHeightMm.get() &&
          h <= l->maxHeightMm.get()) {
        p.dmPaperWidth.set(w);
        p.dmPaperLength.set(h);
      }
    }
  }

  // 11. Source.
  if (S & DM_DEFAULTSOURCE) {
    const WORD source = static_cast<WORD>(s.pub.dmDefaultSource.get());
    // The model's own sources are searched first, then the extra ones. A manual-feed request the
    // model lacks turns into source 257 if there is one, and anything else unknown into the source
    // for index -1.
    if (FindPaperSourceIndex(C, source) != kNone || FindExtraPaperSourceIndex(C, source) != kNone)
      p.dmDefaultSource.set(static_cast<SHORT>(source));
    else if (source == DMBIN_MANUAL && FindPaperSourceIndex(C, 257) != kNone)
      p.dmDefaultSource.set(257);
    else
      p.dmDefaultSource.set(static_cast<SHORT>(GetPaperSourceId(C, -1)));
  }

  // 12. Scale: an incoming scale of 0 is not taken (the graphics module
  // divides by it).
  const bool driverScaling = d.detailBits.get() & kDetailDriverScaling;
  if (driverScaling) ClampScale(d.driverScale);
  if ((S & DM_SCALE) && s.pub.dmScale.get() != 0) p.dmScale.set(std::clamp<SHORT>(s.pub.dmScale.get(), 1, 400));
  {
    // "None" (-1) stays while nothing is scaled: the user interface keeps
    // it for 100 percent, and a default merged into itself keeps it too.
    const LONG inUse = driverScaling ? d.driverScale.get() : p.dmScale.get();
    // The value 6 stands unless a listed percentage matches exactly: 115 gives 2, while 90 stays
    // 6.
    SHORT preset = 6;
    for (SHORT i = 0; i < 6; ++i)
      if (kScalePresets[i] == inUse) {
        preset = i;
        break;
      }
    if (!(inUse == 100 && d.scalePreset.get() == -1)) d.scalePreset.set(preset);
  }
  p.dmFields.set((S & DM_SCALE) ? p.dmFields.get() | DM_SCALE : p.dmFields.get() & ~DM_SCALE);

  // 13. TrueType, colour, collate, y resolution.
  const SHORT tt = s.pub.dmTTOption.get();
  p.dmTTOption.set(tt >= 1 && tt <= 4 ? tt : DMTT_DOWNLOAD);
  const SHORT color = s.pub.dmColor.get();
  if ((S & DM_COLOR) && (color == DMCOLOR_MONOCHROME || color == DMCOLOR_COLOR)) {
    p.dmColor.set(color);
    // Carries the public colour choice into the private fields, and only when the two disagree, so
    // an agreeing record keeps its colour mode. A monochrome model is not switched to colour, nor
    // a colour-only model to monochrome.
    if (d.colorOutput.get() == 0 && color == DMCOLOR_COLOR && !(flags & kCapMonochrome)) {
      d.colorOutput.set(1);
      d.colorMode.set(0);
    } else if (d.colorOutput.get() == 1 && color == DMCOLOR_MONOCHROME && !(flags & kCapColorOnly)) {
      d.colorOutput.set(0);
      d.colorMode.set(1);
    }
  }
  const SHORT collate = s.pub.dmCollate.get();
  p.dmCollate.set(collate == 0 || collate == 1 ? collate : 0);
  if (S & DM_YRESOLUTION) p.dmYResolution.set(s.pub.dmYResolution.get());

  // 14, 15. Valid sets, the validation pass and the ICM fields.
  ClampPrivateFields(d, C, defaults);
  // Runs after the clamping, which leaves some fields to this pass, and sees the values as settled
  // so far.
  ValidateDevmodeFields(&d, C);
  ApplyIcmDefaults(&d, own ? &s : nullptr, C);
  return TRUE;
}
