/*
 * Builds and repairs the driver's DEVMODE, a public Windows part followed by a private extra.
 * BuildStrataDefaultDevmode fills a block from the model's default keys and capability record;
 * MergeStrataDevmode then lays a caller's DEVMODE over such a block. The merge settles fields in
 * dependency order: installed options, duplex and paper first, then range rules, and last the
 * values derived from them, such as the page grid, poster direction and finishing. Both share the
 * range helpers and the black finish resolver, so a change to those affects defaults and merges
 * alike. StrataConvertDevmodeStep is separate and handles the size and version side of DEVMODE
 * conversion.
 */
#include "driver/strata/modeldata/strata_devmode.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/core/devmode_merge.h"
#include "driver/core/field_clamp.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/base/last_error.h"
#include "platform/base/types.h"
#include "platform/spooler/printer_interface.h"
#include "platform/strings/wide.h"

namespace {

bool Has(const StrataModelCaps& caps, DWORD flag) { return (caps.flags.get() & flag) != 0; }
bool Bool(LONG v) { return v == 0 || v == 1; }

// Turns an order key into a one-bit code: 0 to 3 give 1, 2, 4 and 8, so key 2 becomes 4. Other
// keys give 0, since a shift by a negative or large count must not happen. The merge tests these
// same four bits.
WORD OrderCode(LONG key) { return key >= 0 && key <= 3 ? static_cast<WORD>(1u << key) : 0; }
// The result depends on the caller for key 3: the merge gets -1, while the default build gets 2
// like the remaining keys. Keys 1 and 2 give 4 and 9 for both.
LONG EnlargeFactor(LONG enlarge, bool merge) {
  if (enlarge == 1) return 4;
  if (enlarge == 2) return 9;
  if (enlarge == 3 && merge) return -1;
  return 2;
}
bool IsCustomId(LONG id) { return id == 256 || id == 263 || id == 264; }

// Slack loosens the two minimums only; the maximums stay strict. With a minimum of 2100 and slack
// 1, 2099 passes and 2098 does not. Null limits count as a miss, so callers take their fallback
// size.
bool WithinLimits(const SizeLimits* l, LONG w, LONG h, LONG slack) {
  return l && w >= l->minWidthMm.get() - slack && w <= l->maxWidthMm.get() && h >= l->minHeightMm.get() - slack &&
         h <= l->maxHeightMm.get();
}

SHORT DefaultPaperId(const StrataModelCaps* caps) {
  return static_cast<SHORT>(StrataGetPaperSizeId(caps, static_cast<LONG>(caps->papers.defaultIndex.get())));
}

// Both searches answer 0xFFFF for "not found", so a source is accepted when either list knows it.
bool InSourceLists(const StrataModelCaps* caps, LONG source) {
  return StrataFindPaperSourceIndex(caps, source) != 0xFFFF || StrataFindExtraPaperSourceIndex(caps, source) != 0xFFFF;
}

// Maps a paper source id to its bit in the masks that the merge fetches for the paper and the
// media type. Ids 4 and 257 share bit 0x4, and an id without a case of its own falls to 0x80.
DWORD SourceBit(LONG source) {
  switch (source) {
    case 1: return 0x1;
    case 4: case 257: return 0x4;
    case 258: return 0x8;
    case 259: return 0x2;
    case 260: return 0x10;
    case 261: return 0x20;
    case 262: return 0x40;
    default: return 0x80;
  }
}

void FixDizaling(StrataDevmode& dm) {
  WORD v = dm.dizaling.get();
  // A bad low byte replaces the whole word, so the high byte is lost too: 0x0705 becomes 1 and
  // skips the next rule.
  if ((v & 0xFF) > 3) v = 1;
  const WORD high = v >> 8;
  // Above 1535 (0x5FF) only the high bytes 0xFD to 0xFF are kept. 0x0702 becomes 0xFD02, while
  // 0x0502 stays as it is.
  if (v > 1535 && high != 0xFD && high != 0xFE && high != 0xFF) v = static_cast<WORD>((v & 0xFF) | 0xFD00);
  dm.dizaling.set(v);
}

void FixField462(StrataDevmode& dm) {
  // Read as an unsigned word so that a negative stored value does not extend its sign into the
  // comparisons below.
  LONG v = static_cast<WORD>(dm.field462.get());
  // Unlike the dizaling rule this keeps the high byte for the next line to judge. 0x0105 becomes
  // 0x0101 and stays, because it lies in 256 to 511; 0x0205 becomes 0x0201 and is then cut to 1.
  if ((v & 0xFF) > 3) v = (v & 0xFF01) | 1;
  if (v < 256 || v > 511) v &= 0xFF;
  dm.field462.set(static_cast<int16_t>(v));
}

// Changes only the DM_SCALE bit in dmFields; the scale values themselves are set by the callers.
void SetScale(StrataDevmode& dm, bool on) {
  const DWORD f = dm.pub.dmFields.get();
  dm.pub.dmFields.set(on ? f | DM_SCALE : f & ~DM_SCALE);
}

// The range rules the default build and the merge share.
void FixCommonRanges(StrataDevmode& dm) {
  FixDizaling(dm);
  ClampRange(dm.darkness, 0, 255, 128);
  ClampRange(dm.contrast, 0, 255, 128);
  dm.mediaType.set(static_cast<int16_t>(dm.mediaType.get() & 0xFF));
  ClampRange(dm.field460, 0, 1, 0);
  ClampRange(dm.field798, 0, 3, 0);
  ClampRange(dm.field800, 0, 17, 0);
  ClampRange(dm.field802, 0, 17, 0);
  ClampRange(dm.tonerSave, 0, 4, 0);
  ClampRange(dm.trueBlackTonerSave, 0, 1, 0);
  ClampRange(dm.field434, 0, 2, 2);
  dm.apColor.set(static_cast<int16_t>(dm.apColor.get() & 3));
  // This field, field448 and field468 are forced to constants, so whatever a merge copied in from
  // a private part is overwritten here.
  dm.field428.set(0);
  dm.field448.set(1);
  FixField462(dm);
  dm.field468.set(0);
}

void SetFieldBit(StrataDevmode& dm, DWORD bit, bool on) {
  const DWORD f = dm.pub.dmFields.get();
  dm.pub.dmFields.set(on ? f | bit : f & ~bit);
}

}  // namespace

// Derives blackFinishBit, blackFinishMode and blackGeneration from colorFlags, and returns the
// finish bit. It works on a local copy of the flags and never writes colorFlags back.
// colorProcess, halftone and colorFlags must be settled before the call.
int StrataResolveBlackFinish(StrataDevmode* dm) {
  WORD f = dm->colorFlags.get();
  if (dm->colorProcess.get() == 0 && dm->halftone.get() == 2) f |= 0x100;
  // Flag 0x100 does not go together with a low nibble of exactly 1, so that nibble is turned into
  // 2: 0x101 is handled as 0x102, which ends in mode 0 and generation 1 instead of mode 1.
  if ((f & 0x100) && (f & 0xF) == 1) f = static_cast<WORD>((f & 0xFFF2) | 2);
  dm->blackFinishBit.set((f & 0x100) ? 1 : 0);
  if (f & 0x1) {
    dm->blackGeneration.set(1);
    dm->blackFinishMode.set(1);
  } else if (f & 0x4) {
    dm->blackGeneration.set(0);
    dm->blackFinishMode.set(3);
  } else {
    dm->blackFinishMode.set(0);
    // Without flag 0x2 blackGeneration keeps the value it had on entry, so the caller must have
    // stored a valid one beforehand.
    if (f & 0x2) dm->blackGeneration.set(1);
  }
  // These two flags come last because they override the generation chosen above; 0x10 wins if both
  // are set.
  if (f & 0x10) dm->blackGeneration.set(2);
  else if (f & 0x20) dm->blackGeneration.set(0);
  return (f & 0x100) ? 1 : 0;
}

// Marks collate as present and mirrors the private value into the public field. With a null key
// the private value stays as it is and is only mirrored.
void ApplyCollateDefault(StrataDevmode* dm, const LONG* collateKey) {
  SetFieldBit(*dm, DM_COLLATE, true);
  if (collateKey) dm->collate.set(*collateKey == 1 ? 1 : 0);
  dm->pub.dmCollate.set(dm->collate.get());
}

// Returns 1 when the block is built and 0 when out, the capabilities or the model's defaults are
// missing.
int BuildStrataDefaultDevmode(StrataDevmode* out, const StrataModelCaps* caps, LPCWSTR deviceName, LPCWSTR model) {
  if (!out) return 0;
  // Clearing comes before the lookups, so a failed call leaves a zeroed block, and fields not set
  // below stay zero after a successful one.
  std::memset(out, 0, sizeof *out);
  const StrataModelDefaults* defaults = StrataFindModelDefaults(model);
  if (!caps || !defaults) return 0;
  const StrataModelDefaults& d = *defaults;
  // Reads one default key by its offset. Keys are two bytes wide unless the call passes 4, so the
  // width belongs to the key and must be kept when a line is copied.
  auto D = [&](WORD offset, int width = 2) { return StrataDefault(d, offset, width); };
  const SizeLimits* limits = StrataGetCustomSizeLimits(caps);
  StrataDevmode& dm = *out;
  DEVMODEW& p = dm.pub;
  // This name ties the block to its model: the merge looks up capabilities and defaults by it, and
  // compares it before accepting a private part.
  dm.modelName.set(model, 31);
  p.dmDeviceName.set(deviceName, 31);
  // The merge takes a caller's private part only if these version numbers and sizes match, so a
  // change to the private layout has to show up in them.
  p.dmSpecVersion.set(kStrataSpecVersion);
  p.dmDriverVersion.set(kStrataDriverVersion);
  p.dmSize.set(sizeof(DEVMODEW));
  p.dmDriverExtra.set(kStrataDriverExtra);

  // Public fields.
  const bool duplexModel = Has(*caps, kCapDuplex);
  const bool mono = Has(*caps, kCapMonochrome);
  const LONG orientation = D(sdef::UDOrientation);
  p.dmOrientation.set(orientation == 1 || orientation == 2 ? static_cast<int16_t>(orientation) : 1);
  const SHORT paperId = DefaultPaperId(caps);
  p.dmPaperSize.set(paperId);
  WORD size[2] = {};
  StrataGetPaperDimensions(caps, -1, size);
  p.dmPaperWidth.set(static_cast<int16_t>(size[0]));
  p.dmPaperLength.set(static_cast<int16_t>(size[1]));
  p.dmScale.set(100);
  const LONG copies = D(sdef::UDCopies);
  p.dmCopies.set(copies >= 1 && copies <= 999 ? static_cast<int16_t>(copies) : 1);
  p.dmDefaultSource.set(StrataGetDefaultSourceId(caps));
  const SHORT quality = StrataGetDefaultResolution(caps);
  p.dmPrintQuality.set(quality);
  // A monochrome model prints as if its colour mode key said mono; the
  // shared default block itself is never written.
  const LONG colorModeKey = D(sdef::UDcolormode);
  const LONG colorMode = mono ? 2 : colorModeKey;
  // The value 2 (colour) needs both bit 0 of UDfColor and a colour mode key other than 2; in the
  // other cases the public field says 1 (monochrome).
  p.dmColor.set((D(sdef::UDfColor) & 1) ? (colorModeKey == 2 ? 1 : 2) : 1);
  p.dmDuplex.set(duplexModel ? static_cast<int16_t>(D(sdef::UDdmDuplex)) : 0);
  p.dmTTOption.set(D(sdef::UDOUTorBIT) ? 2 : 4);

  // Private fields.
  LONG finishing = D(sdef::UDdwFinishingMode, 4);
  // Finishing mode 1 is the booklet mode and needs a duplex model with its duplex key on. The
  // corrected local value is used again below to choose between the booklet and N-up band
  // settings.
  if (finishing == 1 && (!duplexModel || D(sdef::UDDuplex) == 0)) finishing = 0;
  dm.dwFinishingMode.set(finishing);
  dm.pagesPerSheet.set(1);
  dm.nupColumns.set(1);
  dm.nupRows.set(1);
  dm.multiPort.set(OrderCode(D(sdef::UDmultiPort, 4)));
  dm.multiLand.set(OrderCode(D(sdef::UDmultiLand, 4)));
  dm.dwPageBorder.set(D(sdef::UDdwPageBorder, 4));
  dm.multipage.set(D(sdef::UDmultipage, 4));
  dm.bookletSignature.set(D(sdef::UDdwSignature, 4));
  dm.bookletFlags.set((D(sdef::UDRightToLeft, 4) ? 0x2u : 0u) | (D(sdef::UD2UP, 4) ? 0x20u : 0u));
  dm.fitPaperSize.set(paperId);
  dm.fitPageFlags.set(D(sdef::UDfitpage, 4) ? 1 : 0);
  dm.scalePercent.set(D(sdef::UDdmScale));
  dm.preview.set(D(sdef::UDPreview, 4));
  // Passing false keeps enlarge key 3 at factor 2 here; the merge recomputes the factor from the
  // enlarge field and then stores -1 for it.
  dm.enlargeFactor.set(EnlargeFactor(D(sdef::UDEnlarge, 4), false));
  dm.cstmX.set(D(sdef::UDCstmX, 4));
  dm.cstmY.set(D(sdef::UDCstmY, 4));
  dm.posterFlags.set((D(sdef::UDDirectionAuto, 4) ? 1u : 0u) | (D(sdef::UDDirectionPort, 4) ? 2u : 0u) |
                     (D(sdef::UDRegistMarks, 4) ? 4u : 0u) | (D(sdef::UDOverlap, 4) ? 8u : 0u));
  dm.dwRegistColor.set(static_cast<DWORD>(D(sdef::UDdwRegistColor, 4)));
  dm.overlapWidth.set(D(sdef::UDOverlapWidth, 4));
  dm.enlarge.set(D(sdef::UDEnlarge, 4));
  dm.dizaling.set(static_cast<WORD>(D(sdef::UDDizaling)));
  dm.darkness.set(static_cast<int16_t>(D(sdef::UDDarkness)));
  dm.field426.set(1);
  dm.apColor.set(static_cast<int16_t>(D(sdef::UDfColor)));
  dm.contrast.set(static_cast<int16_t>(D(sdef::UDContrast)));
  dm.field434.set(2);
  dm.expand.set(static_cast<int16_t>(D(sdef::UDExpand)));
  dm.pageBorderCopy.set(static_cast<int16_t>(dm.dwPageBorder.get()));
  dm.hbrMode.set(static_cast<int16_t>(D(sdef::UDfHbrMode)));
  dm.field448.set(1);
  // The key counts only if the model's paper list has id 264; the search gives a negative number
  // when it has no table row. The merge clears the field under the same test.
  dm.userDefPaper.set(StrataFindPaperSizeIndex(caps, 264) >= 0 ? static_cast<int16_t>(D(sdef::UDfUserDefPaper)) : 0);
  dm.field454.set(1);
  dm.prDensity.set(static_cast<int16_t>(D(sdef::UDPrDensity)));
  dm.mediaType.set(static_cast<int16_t>(StrataGetMediaTypeId(caps, -1)));
  dm.field462.set(1);
  dm.paperKind.set(static_cast<int16_t>(D(sdef::UDfPaperKind)));
  dm.hbrModeDefault.set(static_cast<int16_t>(D(sdef::UDfHbrMode)));
  dm.tonerSave.set(static_cast<int16_t>(D(sdef::UDTonerSave)));
  dm.autoTray.set(D(sdef::UDautotray) ? 1 : 0);
  dm.anoto.set(static_cast<int16_t>(D(sdef::UDbAnoto)));
  // Stored inverted: key 0 gives 1 and other values give 0.
  dm.landDirect.set(D(sdef::UDLandDirect) == 0 ? 1 : 0);
  dm.field810.set(1);
  const bool resident = Has(*caps, kCapResidentFont);
  dm.printMode.set(resident ? static_cast<int16_t>(D(sdef::UDPrintMode)) : 1);
  dm.fontSubstitution.set(Has(*caps, kCapFontSubstitution) ? 1 : 0);
  dm.printModeClass.set(dm.printMode.get() == 1 ? 1 : 2);
  const SHORT dpi = StrataResolveResolution(caps, quality);
  // The base depends on the resident font flag and the deduction on the resolved resolution: 160
  // at 300, 320 at 600, 480 otherwise. A resident font model at 600 gets 3316 - 320 = 2996.
  dm.availableMemory.set((resident ? 3316 : 3496) - (dpi == 300 ? 160 : dpi == 600 ? 320 : 480));
  dm.bandAreaNup.set(static_cast<int16_t>(D(sdef::UDBandArea_Nup)));
  dm.bandAreaBooklet.set(duplexModel ? static_cast<int16_t>(D(sdef::UDBandArea_BookLet)) : 0);
  dm.bandArea.set(finishing == 1 ? dm.bandAreaBooklet.get() : dm.bandAreaNup.get());
  dm.bandWidthNup.set(static_cast<int16_t>(D(sdef::UDBandWidth_Nup)));
  dm.bandWidthBooklet.set(static_cast<int16_t>(D(sdef::UDBandWidth_BookLet)));
  dm.bandWidth.set(finishing == 1 ? dm.bandWidthBooklet.get() : dm.bandWidthNup.get());
  dm.colorMode.set(colorMode != 2 ? 1 : 0);
  const LONG blackFinish = D(sdef::UDBlackFinish);
  dm.blackGeneration.set(blackFinish != 2 ? 1 : 0);
  dm.field908.set(1);
  dm.halftone.set(static_cast<int16_t>(D(sdef::UDhalftone)));
  dm.colorAdjust.set(static_cast<int16_t>(D(sdef::UDcoloradjust)));
  dm.colorAdjustOpt.set(static_cast<int16_t>(D(sdef::UDcoloradjustOpt)));
  dm.colorDarkness.set(static_cast<int16_t>(D(sdef::UDColorDarkness)));
  dm.colorContrast.set(static_cast<int16_t>(D(sdef::UDColorContrast)));
  dm.ignoreApScale.set(static_cast<int16_t>(D(sdef::UDbIgnoreAPScale)));
  dm.jobType.set(static_cast<int16_t>(D(sdef::UDwJobType)));
  dm.outputBin.set(static_cast<int16_t>(D(sdef::UDOutputBin)));
  dm.sourceOption.set(static_cast<WORD>(D(sdef::UDSouceOption)));
  // Colour process 3 is used for mode key 0 only. Key 1 also sets colorMode to 1 but leaves the
  // process at 0, so the two fields can't be derived from each other.
  dm.colorProcess.set(colorMode == 0 ? 3 : 0);
  // For models with kCapMKK the resolver below works out the mode again from colorFlags. Without
  // that capability the flags are 0 at that point, so it resets the mode to 0.
  dm.blackFinishMode.set(blackFinish == 2 ? 3 : blackFinish != 1 ? 1 : 0);
  dm.field1054.set(1);
  dm.colorProcessMode.set(static_cast<int16_t>(D(sdef::UDColorProcessMode)));
  dm.imageThinOut.set(static_cast<int16_t>(D(sdef::UDImageThinOut)));
  dm.portDirect.set(D(sdef::UDPortDirect) ? 1 : 0);
  dm.field1068.set(2);
  dm.overPrint.set(static_cast<int16_t>(D(sdef::UDfOverPrint)));
  if (const StrataModelRecord* r = StrataRecordOf(caps)) {
    const WORD stamp[4] = {r->verPaperFile.get(), r->verCommonFile.get(), r->verDefaultFile.get(),
                           r->verCustomFile.get()};
    for (int i = 0; i < 4; ++i) dm.dataStamp[i].set(static_cast<int16_t>(stamp[i]));
  }
  dm.coverPrint.set(static_cast<int16_t>(D(sdef::UDCoverPrint)));
  dm.coverSource.set(static_cast<int16_t>(D(sdef::coverSourceId)));
  dm.coverPrintThick.set(static_cast<int16_t>(D(sdef::UDCoverPrintThick)));
  dm.mpfIsManual.set(static_cast<int16_t>(D(sdef::UDMPFisManual)));
  // The seven check keys lie next to each other, two bytes apart, so each is reached by its offset
  // from the first one.
  for (int i = 0; i < 7; ++i) dm.envChecks[i].set(static_cast<int16_t>(D(static_cast<WORD>(sdef::UDEnvWarningDlg + 2 * i))));
  dm.driverSettingInfo.set(static_cast<int16_t>(D(sdef::UDDriverSetting_Pinfof)));
  dm.enableEnv.set(static_cast<int16_t>(D(sdef::UDEnableEnv)));
  // Bit 2 also needs an A3 model. It is the bit that the merge later sets or clears according to
  // the output bin and the finishing option.
  dm.paperCheckFlags.set(static_cast<WORD>((D(sdef::UDsizechk) ? 1 : 0) |
                                           (Has(*caps, kCapA3Printer) && D(sdef::UDLongEdge) ? 2 : 0) |
                                           (D(sdef::UDIntraySize) ? 4 : 0) | (D(sdef::UDMPTsizechk) ? 8 : 0)));
  dm.colorDensity.set(static_cast<int16_t>(D(sdef::UDColorDensity)));
  dm.superColor.set(static_cast<int16_t>(D(sdef::UDSuperColor)));
  dm.blankPaperSkip.set(static_cast<int16_t>(D(sdef::UDBlankPaper_Skip)));
  dm.ignoreDcs.set(static_cast<int16_t>(D(sdef::UDIgnoreDCS)));
  dm.monoSetupDialog.set(static_cast<int16_t>(D(sdef::UDMonoStupDlg)));
  // Depends on dmColor and colorProcess, so it has to follow both. A monochrome job gets 3
  // whatever the colour process says.
  dm.effectiveColorProcess.set(p.dmColor.get() == 1 ? 3 : dm.colorProcess.get());
  dm.trueBlackTonerSave.set(D(sdef::UDTrueBk_TonerSave, 4));
  dm.scaleCenter.set(static_cast<int16_t>(D(sdef::UDbScaleCenter)));
  // Black finish from its bits 0-2 alone, then the other option bits.
  const bool mkk = Has(*caps, kCapMKK);
  // Key 2 gives flag 4, key 1 gives flag 2 and other keys give flag 1, the three cases the
  // resolver tells apart.
  dm.colorFlags.set(mkk ? (blackFinish == 2 ? 4 : blackFinish == 1 ? 2 : 1) : 0);
  StrataResolveBlackFinish(&dm);
  dm.installedOptions.set(static_cast<WORD>((D(sdef::UDFinisher) ? 1 : 0) | (D(sdef::UDHdd) ? 2 : 0) |
                                            (D(sdef::UDDuplex) ? 8 : 0) | (D(sdef::UDJobSpool) ? 0x20 : 0)));
  dm.jobTypeOption.set(D(sdef::UDdwJobTypeOption, 4) ? 3 : 2);
  dm.detailFlags.set(static_cast<WORD>((D(sdef::UDfDriverExpand) ? 1 : 0) | (D(sdef::UDAdjLine) ? 8 : 0) |
                                       (D(sdef::UDAP_Collate) ? 0x10 : 0) | (D(sdef::UDMaintenanceCycle) ? 0x20 : 0) |
                                       (D(sdef::UDTIFF) ? 0x80 : 0) | (D(sdef::UDSpoolEMF) ? 0x8000 : 0)));
  // Added after the resolver has run, so 0x20 and 0x100 don't steer the derived black fields in a
  // default block. In a merge the resolver sees the complete flags.
  dm.colorFlags.set(static_cast<WORD>(dm.colorFlags.get() | (mkk && D(sdef::UDAlMatte) ? 0x20 : 0) |
                                      (D(sdef::UDRop_MultiColor) ? 0x100 : 0) |
                                      (D(sdef::UDGraphicsBlackCMYK) ? 0x200 : 0)));
  // The mask 0xF03 stands for orientation, paper size, copies, source, print quality and colour.
  // It replaces the whole field, so it must come before the calls that add collate, duplex, size
  // and scale bits.
  p.dmFields.set(0xF03);
  const LONG collateKey = D(sdef::UDfCollate);
  ApplyCollateDefault(&dm, &collateKey);
  if (dm.installedOptions.get() & 8) SetFieldBit(dm, DM_DUPLEX, true);

  // Orientation, quality.
  const LONG q = p.dmPrintQuality.get();
  if (!(q >= -4 && q <= -1) && !(q >= 300 && q <= 1200)) p.dmPrintQuality.set(quality);
  dm.uiQuality.set(static_cast<int16_t>(D(sdef::UDUiQuality)));

  // Paper.
  LONG row = StrataFindPaperSizeIndex(caps, p.dmPaperSize.get());
  // The search gives a table row, -1 for an unknown id, or -2 for an id handled by the user paper
  // list. An unknown id goes on with row 0, so the dimensions below come from that row.
  if (row == -1) {
    p.dmPaperSize.set(paperId);
    row = 0;
  }
  // Both custom sizes are still zero from the memset, so they normally fail the limits and take
  // the default paper's size. Models without limits come this way too.
  if (!WithinLimits(limits, dm.customWidth.get(), dm.customLength.get(), 0)) {
    WORD own[2] = {};
    StrataGetPaperDimensions(caps, -1, own);
    dm.customWidth.set(static_cast<int16_t>(own[0]));
    dm.customLength.set(static_cast<int16_t>(own[1]));
    dm.defaultPaperWidth.set(static_cast<int16_t>(own[0]));
    dm.defaultPaperLength.set(static_cast<int16_t>(own[1]));
  }
  const LONG id = p.dmPaperSize.get();
  // A custom id takes its public size from the private custom fields, which is why these had to be
  // filled just above.
  if (IsCustomId(id)) {
    p.dmPaperWidth.set(dm.customWidth.get());
    p.dmPaperLength.set(dm.customLength.get());
    SetFieldBit(dm, DM_PAPERWIDTH | DM_PAPERLENGTH, true);
  } else if (row == -2) {
    WORD user[2] = {};
    StrataQueryUserPaperList(caps, 5 | kStrataQueryNoFilter, user, static_cast<WORD>(id), nullptr);
    p.dmPaperWidth.set(static_cast<int16_t>(user[0]));
    p.dmPaperLength.set(static_cast<int16_t>(user[1]));
    SetFieldBit(dm, DM_PAPERWIDTH | DM_PAPERLENGTH, true);
  } else {
    WORD rowSize[2] = {};
    StrataGetPaperDimensions(caps, row, rowSize);
    p.dmPaperWidth.set(static_cast<int16_t>(rowSize[0]));
    p.dmPaperLength.set(static_cast<int16_t>(rowSize[1]));
  }
  if (!InSourceLists(caps, p.dmDefaultSource.get())) p.dmDefaultSource.set(StrataGetDefaultSourceId(caps));

  // Range fixes and the scale.
  ClampRange(p.dmCopies, 1, 999, 1);
  ClampRange(dm.field426, 0, 5, 1);
  ClampRange(dm.expand, -1, 6, -1);
  const LONG scaleKey = D(sdef::UDdmScale);
  // Expand -1 takes the percentage straight from the key, 0 to 5 take a zoom preset, and 6 keeps
  // the percentage stored earlier. A percentage outside 25 to 400 resets expand to 0 and returns
  // to the key.
  if (dm.expand.get() == -1) {
    dm.scalePercent.set(scaleKey);
  } else {
    if (dm.expand.get() < 6) dm.scalePercent.set(StrataZoomPreset(dm.expand.get()));
    if (dm.scalePercent.get() < 25 || dm.scalePercent.get() > 400) {
      dm.expand.set(0);
      dm.scalePercent.set(scaleKey);
    }
    SetScale(dm, true);
  }
  const bool scaleField = D(sdef::UDScaleField) != 0;
  if (dm.ignoreApScale.get()) {
    // The lock holds the opposite of the scale key. When ignoreApScale is on, the merge restores
    // the DM_SCALE bit from this lock and not from the caller's dmFields.
    dm.scaleFieldLock.set(scaleField ? 0 : 1);
    SetScale(dm, scaleField);
  } else {
    SetScale(dm, scaleField);
  }
  if (dm.hbrMode.get() < 0 || dm.hbrMode.get() > 4) {
    dm.hbrMode.set(1);
    dm.hbrModeDefault.set(1);
  }
  const SHORT density = dm.prDensity.get();
  if (density == 0 || density < -5 || density > 5) dm.prDensity.set(static_cast<int16_t>(D(sdef::UDPrDensity)));
  // Runs near the end because it corrects fields that were filled straight from the default keys
  // above.
  FixCommonRanges(dm);
  dm.dispType.set(static_cast<int16_t>(D(sdef::UDDispType)));
  return 1;
}

// Returns 1 or 2 for the poster direction; the merge turns 1 into poster flag 2. If flag 1
// (automatic) is off, the stored flag 2 is simply read back. Otherwise both grid directions are
// compared and the one with the larger fitting scale wins.
int ChoosePosterDirection(const StrataDevmode* dm, const StrataModelCaps* caps) {
  const DWORD flags = dm->posterFlags.get();
  if (!(flags & 1)) return (flags & 2) ? 1 : 2;
  // Converts tenths of a millimetre to dots at 300 per inch, rounding to the nearest: 254 gives
  // 300 and 2100 gives 2480.
  auto dots = [](LONG mm) { return (mm * 3000 + 1270) / 2540; };
  const bool portrait = dm->pub.dmOrientation.get() == 1;
  auto paperOf = [&](LONG id, LONG& w, LONG& h) {
    // Custom and user papers take their size from the public width and length, which must
    // therefore be settled before this is called. Other ids are looked up by row and orientation.
    if (IsCustomId(id) || id >= 284) {
      w = dots(dm->pub.dmPaperWidth.get());
      h = dots(dm->pub.dmPaperLength.get());
      return;
    }
    WORD s[2] = {};
    GetPaperOrientedSize(caps, StrataFindPaperSizeIndex(caps, id), dm->pub.dmOrientation.get(), s);
    w = s[0];
    h = s[1];
  };
  LONG w = 0, h = 0;
  paperOf(dm->pub.dmPaperSize.get(), w, h);
  // The sheet is taken back to its upright sides here, before a fit paper replaces w and h. From
  // then on pw and ph describe the original page and w and h the paper it is spread over.
  const LONG pw = portrait ? w : h, ph = portrait ? h : w;
  if (dm->fitPageFlags.get() & 1) paperOf(dm->fitPaperSize.get(), w, h);
  // Guards the divisions below; a paper without a usable size counts as direction 1.
  if (pw <= 0 || ph <= 0) return 1;
  const LONG X = dm->cstmX.get(), Y = dm->cstmY.get(), v = dots(dm->overlapWidth.get());
  // Each value is a percentage: the length of a row of sheets less the overlaps, divided by a page
  // side. For 2480 x 3508 dots with X = 1, Y = 2 and no overlap, a and b are 100 and 200, while c
  // and d, with the grid turned, are both 141.
  const int64_t a = (int64_t{X} * w - (X - 1) * v) * 100 / pw, b = (int64_t{Y} * h - (Y - 1) * v) * 100 / ph;
  const int64_t c = (int64_t{Y} * w - (Y - 1) * v) * 100 / ph, d = (int64_t{X} * h - (X - 1) * v) * 100 / pw;
  // The smaller percentage limits each direction. In the example 100 is less than 141, so the
  // result is 2; a tie gives 1.
  return std::min(a, b) < std::min(c, d) ? 2 : 1;
}

// Switches the public ICM fields and their dmFields bits on or off together, so a stale method or
// intent can't remain once a condition fails. A model without a record leaves them untouched.
void ApplyStrataIcmSettings(StrataDevmode* dm, const StrataModelCaps* caps) {
  const StrataModelRecord* record = StrataRecordOf(caps);
  if (!dm || !record) return;
  const LONG method = StrataDefault(record->defaults, sdef::UDICMMethod);
  // All four conditions are needed: a method key that isn't 0, colour mode 1, the user colour
  // switch on, and colour adjust 2.
  const bool on = method && dm->colorMode.get() == 1 && dm->userColorSwitch.get() == 1 && dm->colorAdjust.get() == 2;
  SetFieldBit(*dm, DM_ICMMETHOD | DM_ICMINTENT, on);
  dm->pub.dmICMMethod.set(on ? static_cast<DWORD>(method) : 0);
  dm->pub.dmICMIntent.set(on ? static_cast<DWORD>(StrataDefault(record->defaults, sdef::UDICMIntent)) : 0);
}

// dmOut must already hold a block with its model name, normally the defaults, because fields the
// caller doesn't supply keep their values from there. Each exit returns 1, so the result doesn't
// tell whether the merge was complete.
int MergeStrataDevmode(StrataDevmode* dmOut, const void* incoming, size_t inSize) {
  if (!dmOut) return 1;
  // The incoming bytes, truncated or zero-padded to a whole Strata DEVMODE
  // and never read past what the caller gave; it is never written.
  StrataDevmode in{};
  if (incoming && inSize) {
    size_t declared = inSize;
    // dmSize and dmDriverExtra lie just before dmFields, so they can be read only if the input
    // reaches that far. Shorter input is bounded by its own length.
    if (inSize >= offsetof(DEVMODEW, dmFields)) {
      const BYTE* b = static_cast<const BYTE*>(incoming);
      declared = ze::LoadLe<uint16_t>(b + offsetof(DEVMODEW, dmSize)) +
                 ze::LoadLe<uint16_t>(b + offsetof(DEVMODEW, dmDriverExtra));
    }
    // The smallest of declared size, given size and own size wins: 2000 bytes that declare 220 +
    // 100 give 320. Whatever isn't copied stays zero, and a zero dmFields means that the caller
    // overrides no flagged field.
    std::memcpy(&in, incoming, std::min({declared, inSize, sizeof in}));
  }
  StrataDevmode& dm = *dmOut;
  DEVMODEW& p = dm.pub;
  const DEVMODEW& ip = in.pub;
  const DWORD inFields = ip.dmFields.get();

  // 2. The private part only from a DEVMODE of this driver, version and model.
  if (ip.dmSize.get() == sizeof(DEVMODEW) && ip.dmDriverExtra.get() >= 664 &&
      ip.dmSpecVersion.get() == kStrataSpecVersion && ip.dmDriverVersion.get() == kStrataDriverVersion &&
      ze::EqualsNoCase(in.modelName.str(), dm.modelName.str())) {
    // Copies no more than the caller declares or this driver owns, so private fields beyond a
    // shorter extra keep their values in dmOut.
    const size_t n = std::min<size_t>(ip.dmDriverExtra.get(), kStrataDriverExtra);
    std::memcpy(reinterpret_cast<BYTE*>(&dm) + sizeof(DEVMODEW), reinterpret_cast<const BYTE*>(&in) + sizeof(DEVMODEW),
                n);
  }
  // The form name as a text of this DEVMODE: cut to end within its field.
  {
    WCHAR form[32];
    ip.dmFormName.copy(form, 32);
    p.dmFormName.set(form, 31);
  }
  // These display fields are taken over without a look at dmFields, and also when the private part
  // was refused.
  p.dmLogPixels = ip.dmLogPixels;
  p.dmBitsPerPel = ip.dmBitsPerPel;
  p.dmPelsWidth = ip.dmPelsWidth;
  p.dmPelsHeight = ip.dmPelsHeight;
  p.dmDisplayFlags = ip.dmDisplayFlags;
  p.dmDisplayFrequency = ip.dmDisplayFrequency;

  // 3. Every merge works on its own copy of the capability record.
  const std::u16string model = dm.modelName.str();
  const StrataModelCaps* shared = StrataGetModelCaps(model.c_str());
  const StrataModelDefaults* defaults = StrataFindModelDefaults(model.c_str());
  // Without model data none of the rules below can be applied, so the merge ends with only the
  // copies made so far.
  if (!shared || !defaults) return 1;
  StrataModelCaps caps = *shared;
  auto D = [&](WORD offset, int width = 2) { return StrataDefault(*defaults, offset, width); };
  // Resolved from the caller's quality, before the quality rules below change anything. It is used
  // near the end to decide about field452.
  const SHORT dpi = StrataResolveResolution(&caps, ip.dmPrintQuality.get());

  // 4. Layout, fit flags, installed options, the limits they select.
  ClampRange(dm.dwFinishingMode, 0, 2, 0);
  // One unknown bit discards all fit flags, whereas the installed options on the next line keep
  // their known bits and lose just the others.
  if (dm.fitPageFlags.get() & ~0x13u) dm.fitPageFlags.set(0);
  if (dm.installedOptions.get() & 0xFFD4) dm.installedOptions.set(dm.installedOptions.get() & 0x2B);
  const bool finisher = dm.installedOptions.get() & 1;
  // The finisher bit goes into the local capability copy before the limits are fetched. The later
  // lookups get the same copy and so see the installed finisher as well.
  caps.finisherType.set(finisher ? caps.finisherType.get() | kFinisherInstalled
                                 : caps.finisherType.get() & static_cast<WORD>(~kFinisherInstalled));
  const SizeLimits* limits = StrataGetCustomSizeLimits(&caps);

  // 5. Duplex. 6. Orientation, copies.
  if (dm.installedOptions.get() & 8) {
    SetFieldBit(dm, DM_DUPLEX, true);
    const LONG d = ip.dmDuplex.get();
    // An impossible value, including the 0 of a padded input, forces one-sided printing even
    // without DM_DUPLEX. A valid value without that flag leaves the setting of dmOut in place.
    if (d < 1 || d > 3) p.dmDuplex.set(1);
    else if (inFields & DM_DUPLEX) p.dmDuplex.set(static_cast<int16_t>(d));
  } else {
    SetFieldBit(dm, DM_DUPLEX, false);
    p.dmDuplex.set(1);
  }
  if (inFields & DM_ORIENTATION) {
    const LONG o = ip.dmOrientation.get();
    p.dmOrientation.set(o == 1 || o == 2 ? static_cast<int16_t>(o) : 1);
  }
  if (inFields & DM_COPIES) p.dmCopies.set(static_cast<int16_t>(std::clamp<LONG>(ip.dmCopies.get(), 1, 999)));
  ClampRange(dm.blankPaperSkip, 0, 1, 0);

  // 7. Print quality.
  const SHORT modelDefault = StrataGetDefaultResolution(&caps);
  const LONG q = ip.dmPrintQuality.get();
  const LONG ui = dm.uiQuality.get();
  const bool highOnly = caps.uiResHighOnly.get() == 1;
  // A negative model default means that this model works with the quality ids -4 to -1; the
  // branches after it work with resolutions and keep the chosen id in uiQuality.
  if (modelDefault < 0) {
    // The range test must come first, because q + 4 is the table index: -4 reads entry 0 and -1
    // reads entry 3. An entry of -1 rejects that quality.
    if (q < -4 || q > -1 || caps.qualityTypes[q + 4].get() == -1) p.dmPrintQuality.set(modelDefault);
    else if (highOnly && q == -4 && q != ui) p.dmPrintQuality.set(-3);
    else p.dmPrintQuality.set(static_cast<int16_t>(q));
  } else if (q == 150 || q == 300) {
    p.dmPrintQuality.set(static_cast<int16_t>(q));
    dm.uiQuality.set(-1);
  } else if (q == 600 || q == 1200) {
    // 600 is kept, while 1200 becomes the model's default resolution. The stored uiQuality
    // survives if it is -4 to -2, the ids that can go with these resolutions.
    p.dmPrintQuality.set(q == 600 ? 600 : modelDefault);
    if (ui < -4 || ui > -2) dm.uiQuality.set(-2);
  } else if (q == -4) {
    p.dmPrintQuality.set(600);
    // On a model with uiResHighOnly a caller's -4 is lowered to -3, unless the private part
    // already held -4.
    dm.uiQuality.set(highOnly && ui != -4 ? -3 : -4);
  } else if (q == -3 || q == -2 || q == -1) {
    p.dmPrintQuality.set(q == -1 ? 300 : 600);
    dm.uiQuality.set(static_cast<int16_t>(q));
  } else {
    p.dmPrintQuality.set(modelDefault);
  }

  // 8-10. Paper.
  const SHORT defaultId = DefaultPaperId(&caps);
  auto takeDefaultPaper = [&] {
    WORD s[2] = {};
    StrataGetPaperDimensions(&caps, -1, s);
    p.dmPaperSize.set(defaultId);
    p.dmPaperWidth.set(static_cast<int16_t>(s[0]));
    p.dmPaperLength.set(static_cast<int16_t>(s[1]));
  };
  // Stores the shorter side as width unless the model accepts wide papers: 2970 x 2100 is kept as
  // 2100 x 2970. The page grid below compares these two fields to detect a wide sheet.
  auto storeCustom = [&](LONG w, LONG h) {
    const bool keepOrder = Has(caps, kCapWideUserDefinePaper);
    dm.customWidth.set(static_cast<int16_t>(keepOrder ? w : std::min(w, h)));
    dm.customLength.set(static_cast<int16_t>(keepOrder ? h : std::max(w, h)));
  };
  if (inFields & DM_PAPERSIZE) {
    const LONG id = ip.dmPaperSize.get();
    const LONG row = StrataFindPaperSizeIndex(&caps, id);
    WORD s[2] = {};
    // User papers start at id 284, so a -2 for a lower id is treated as unknown. Both cases fall
    // back to the model's default paper.
    if (row == -1 || (row == -2 && id <= 283)) {
      takeDefaultPaper();
    } else if (row == -2) {
      if (StrataQueryUserPaperList(&caps, 5 | kStrataQueryNoFilter, s, static_cast<WORD>(id), nullptr) != -1) {
        p.dmPaperSize.set(static_cast<int16_t>(id));
        p.dmPaperWidth.set(static_cast<int16_t>(s[0]));
        p.dmPaperLength.set(static_cast<int16_t>(s[1]));
        storeCustom(s[0], s[1]);
      } else {
        takeDefaultPaper();
      }
    } else if (IsCustomId(id)) {
      LONG w = ip.dmPaperWidth.get(), h = ip.dmPaperLength.get();
      // One tenth of a millimetre below the minimum is tolerated, and the rounding below lifts it
      // again: with a minimum of 2100 a width of 2099 is accepted and stored as 2100.
      if (WithinLimits(limits, w, h, 1)) {
        if (w % 10 == 9) ++w;
        if (h % 10 == 9) ++h;
        p.dmPaperSize.set(static_cast<int16_t>(id));
        p.dmPaperWidth.set(static_cast<int16_t>(w));
        p.dmPaperLength.set(static_cast<int16_t>(h));
        storeCustom(w, h);
      } else {
        // Public fields fall back to the default paper, the private ones
        // to A4.
        takeDefaultPaper();
        dm.customWidth.set(2100);
        dm.customLength.set(2970);
      }
    } else {
      StrataGetPaperDimensions(&caps, row, s);
      p.dmPaperSize.set(static_cast<int16_t>(id));
      p.dmPaperWidth.set(static_cast<int16_t>(s[0]));
      p.dmPaperLength.set(static_cast<int16_t>(s[1]));
    }
    // 9. Booklet papers go through the duplex path.
    if (dm.dwFinishingMode.get() == 1) {
      // If the booklet needs another paper than the one chosen, fitting is switched on here, and
      // the test below then sees the new flag.
      if (!(dm.fitPageFlags.get() & 1) &&
          StrataResolveFitPaperId(&caps, p.dmPaperSize.get()) != static_cast<WORD>(p.dmPaperSize.get()))
        dm.fitPageFlags.set(dm.fitPageFlags.get() | 1);
      if (dm.fitPageFlags.get() & 1) {
        const WORD fit = StrataResolveFitPaperId(&caps, dm.fitPaperSize.get());
        // When the resolved fit paper differs from the stored one, flag 0x10 is dropped along with
        // the old id.
        if (fit != dm.fitPaperSize.get()) {
          dm.fitPaperSize.set(fit);
          dm.fitPageFlags.set(dm.fitPageFlags.get() & ~0x10u);
        }
      }
    } else if (p.dmDuplex.get() != 1) {
      // Duplex is checked against the paper that is really printed, which is the fit paper when
      // fitting is on. Without mask bit 0x100 the job goes back to one-sided, so the duplex field
      // has to be settled before the paper.
      LONG printed = (dm.fitPageFlags.get() & 1) ? dm.fitPaperSize.get() : p.dmPaperSize.get();
      if (printed > 284) printed = 256;
      if (!(StrataGetPaperSourceMask(&caps, StrataFindPaperSizeIndex(&caps, printed)) & 0x100)) p.dmDuplex.set(1);
    }
  }
  const bool custom = p.dmPaperSize.get() == 256;
  SetFieldBit(dm, DM_PAPERLENGTH | DM_PAPERWIDTH, custom);
  // Works without DM_PAPERSIZE too, as long as the paper in force is 256. The limits have no slack
  // here, so a side just under the minimum fails and the rounded size from above stays.
  if (custom && (inFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) &&
      WithinLimits(limits, ip.dmPaperWidth.get(), ip.dmPaperLength.get(), 0)) {
    p.dmPaperWidth = ip.dmPaperWidth;
    p.dmPaperLength = ip.dmPaperLength;
  }

  // 11. Source.
  if (inFields & DM_DEFAULTSOURCE) {
    const LONG source = ip.dmDefaultSource.get();
    if (InSourceLists(&caps, source)) p.dmDefaultSource.set(static_cast<int16_t>(source));
    else if (source == 4 && StrataFindPaperSourceIndex(&caps, 257) != 0xFFFF) p.dmDefaultSource.set(257);
    else p.dmDefaultSource.set(StrataGetDefaultSourceId(&caps));
  }

  // 12. Scale.
  ClampRange(dm.scaleFieldLock, 0, 1, 0);
  // Viewed as unsigned, a negative percentage becomes very large and ends at 400, while 0 becomes
  // 100 and 1 to 24 become 25.
  const DWORD percent = static_cast<DWORD>(dm.scalePercent.get());
  if (percent == 0) dm.scalePercent.set(100);
  else if (percent < 25) dm.scalePercent.set(25);
  else if (percent > 400) dm.scalePercent.set(400);
  if (inFields & DM_SCALE) {
    p.dmScale = ip.dmScale;
    // A locked scale ignores the application's wish and stays at 100. The expand index is computed
    // afterwards so that it matches the final percentage.
    if (dm.ignoreApScale.get() && dm.scaleFieldLock.get()) dm.scalePercent.set(100);
    dm.expand.set(static_cast<int16_t>(StrataZoomIndex(dm.scalePercent.get())));
  }
  SetScale(dm, (inFields & DM_SCALE) != 0);
  // With ignoreApScale on, the lock has the last word: lock 0 sets DM_SCALE even if the caller
  // left it out, and lock 1 clears it.
  if (dm.ignoreApScale.get()) SetScale(dm, dm.scaleFieldLock.get() == 0);

  // 13. TrueType. 14. Colour. 15. Collate.
  if (inFields & DM_TTOPTION) {
    const LONG t = ip.dmTTOption.get();
    p.dmTTOption.set(t >= 1 && t <= 4 ? static_cast<int16_t>(t) : 2);
  }
  // The model key lets dmColor count even if the caller didn't flag it.
  if ((inFields & DM_COLOR) || D(sdef::UDIgnoreDmColorFlg)) {
    if (Has(caps, kCapMonochrome)) {
      p.dmColor.set(1);
      dm.colorMode.set(0);
      dm.colorProcess.set(0);
    } else if (ip.dmColor.get() == 1 || ip.dmColor.get() == 2) {
      const SHORT colour = ip.dmColor.get();
      // The colour process changes only when the job switches between colour and mono. A caller
      // that repeats the current mode keeps the process stored in the private part.
      if (dm.colorMode.get() == 0 && colour == 2) {
        dm.colorMode.set(1);
        dm.colorProcess.set(3);
      } else if (dm.colorMode.get() == 1 && colour == 1) {
        dm.colorMode.set(0);
        dm.colorProcess.set(0);
      }
      p.dmColor.set(colour);
    }
  }
  if ((inFields & DM_COLLATE) && Bool(ip.dmCollate.get())) {
    // With detail flag 0x10 the application's value is taken as it is. Otherwise either side can
    // switch collate on: application 0 and driver 1 give 1.
    const SHORT c = (dm.detailFlags.get() & 0x10) ? ip.dmCollate.get()
                                                   : (ip.dmCollate.get() == 1 || dm.collate.get() == 1 ? 1 : 0);
    p.dmCollate.set(c);
    dm.collate.set(c);
  }
  if (inFields & DM_YRESOLUTION) p.dmYResolution = ip.dmYResolution;

  // 16. The remaining range rules.
  FixCommonRanges(dm);
  ClampRange(dm.field424, -32768, 32767, 0);
  dm.field424.set(static_cast<int16_t>(dm.field424.get() & 7));
  ClampRange(dm.field426, 0, 4, 1);
  if (!WithinLimits(limits, dm.customWidth.get(), dm.customLength.get(), 0)) {
    dm.customWidth.set(2100);
    dm.customLength.set(2970);
  }
  ClampRange(dm.hbrMode, 0, 4, 0);
  if (StrataFindPaperSizeIndex(&caps, 264) < 0) dm.userDefPaper.set(0);
  ClampRange(dm.field452, 0, 1, 0);
  ClampRange(dm.field454, 0, 2, 1);
  const SHORT density = dm.prDensity.get();
  if (density == 0 || density < -5 || density > 5) dm.prDensity.set(-3);
  // Only bits 0x0103 are known. A stray bit clears the flags and the name together, so no name is
  // left behind without valid flags.
  if (dm.watermarkFlags.get() & 0xFEFC) {
    dm.watermarkFlags.set(0);
    dm.watermarkName.set(u"");
  }
  // Both order codes are tested as one double word. A bit above the low four in either resets the
  // pair to 1 and 2, even if the other was fine; 0 passes.
  if ((static_cast<DWORD>(dm.multiPort.get()) | (static_cast<DWORD>(dm.multiLand.get()) << 16)) & ~0x000F000Fu) {
    dm.multiPort.set(1);
    dm.multiLand.set(2);
  }
  if (dm.dwPageBorder.get() < 0 || dm.pageBorderCopy.get() > 5) dm.dwPageBorder.set(1);
  // The range 0 to 6 must hold before step 17, because this value indexes the seven rows of kGrid.
  ClampRange(dm.multipage, 0, 6, 0);
  if (!((dm.bookletSignature.get() >= 1 && dm.bookletSignature.get() <= 4) || dm.bookletSignature.get() == -1))
    dm.bookletSignature.set(-1);
  if (dm.bookletFlags.get() & 0x7FFFFFC8) dm.bookletFlags.set(0);
  ClampRange(dm.enlarge, 0, 3, 0);
  // Recomputed from the checked enlarge value, so a factor copied in with the private part doesn't
  // count.
  dm.enlargeFactor.set(EnlargeFactor(dm.enlarge.get(), true));
  ClampRange(dm.cstmX, 0, 4, 2);
  ClampRange(dm.cstmY, 0, 4, 2);
  // Bits 4 to 30 must be clear. The reset value has flag 1 set, so step 18 then chooses the
  // direction itself.
  if (dm.posterFlags.get() & 0x7FFFFFF0) dm.posterFlags.set(0x8000000F);
  if (dm.dwRegistColor.get() > 0xFFFFFF) dm.dwRegistColor.set(dm.dwRegistColor.get() & 0xFFFFFF);
  ClampRange(dm.overlapWidth, 0, 200, 0);
  ClampRange(dm.field400, 0, 1, 0);
  ClampRange(dm.landDirect, 0, 1, 1);
  ClampRange(dm.printMode, 0, 1, 1);
  ClampRange(dm.fontSubstitution, 0, 1, Has(caps, kCapFontSubstitution) ? 1 : 0);
  ClampRange(dm.bandWidth, 0, 300, 0);
  ClampRange(dm.bandWidthNup, 0, 300, 0);
  ClampRange(dm.bandWidthBooklet, 0, 300, 0);
  ClampRange(dm.colorMode, 0, 1, 1);
  // The resolver can store 2 here through flag 0x10. A block merged earlier may carry that 2; it
  // is brought back into range first and set again by the resolver if the flag is still on.
  ClampRange(dm.blackGeneration, 0, 1, 1);
  ClampRange(dm.field906, 0, 1, 0);
  ClampRange(dm.field908, 0, 1, 1);
  ClampRange(dm.halftone, 0, 2, 0);
  ClampRange(dm.userColorSwitch, 0, 1, 0);
  ClampRange(dm.colorAdjust, 0, 3, 0);
  ClampRange(dm.colorAdjustOpt, 0, 4, 0);
  ClampRange(dm.field918, 0, 1, 0);
  ClampRange(dm.field920, 0, 100, 0);
  ClampRange(dm.colorDarkness, -100, 100, 0);
  ClampRange(dm.colorContrast, -100, 100, 0);
  ClampRange(dm.ignoreApScale, 0, 1, 0);
  ClampRange(dm.field928, 0, 1, 0);
  ClampRange(dm.jobType, 0, 2, 0);
  const LONG bin = dm.outputBin.get();
  // Step 20 relies on just these four bins: it tests for 0, 1 and 17 and treats the remaining case
  // as 18.
  if (bin != 0 && bin != 1 && bin != 17 && bin != 18) dm.outputBin.set(0);
  dm.sourceOption.set(dm.sourceOption.get() & 0x107);
  ClampRange(dm.colorProcess, 0, 3, 3);
  if (dm.jobTypeOption.get() > 7 || dm.jobTypeOption.get() < 0) dm.jobTypeOption.set(dm.jobTypeOption.get() & 7);
  ClampRange(dm.overlayMode, 0, 2, 0);
  ClampRange(dm.field1054, 0, 1, 1);
  ClampRange(dm.colorProcessMode, 0, 3, 0);
  ClampRange(dm.imageThinOut, 33, 100, 100);
  ClampRange(dm.portDirect, 0, 1, Has(caps, kCapReversePortrait) ? 1 : 0);
  if (dm.detailFlags.get() & 0x7704) dm.detailFlags.set(0x8018);
  // Allowed bits are 0x0337. Any other bit resets the word to the plain flag 1, or to 0 on models
  // without kCapMKK.
  if (dm.colorFlags.get() & 0xFCC8) dm.colorFlags.set(Has(caps, kCapMKK) ? 1 : 0);
  // Must come after the rules for halftone, colorProcess, blackGeneration and colorFlags, since it
  // reads or overwrites each of them.
  StrataResolveBlackFinish(&dm);
  ClampRange(dm.field1068, 0, 999, 2);
  if (static_cast<WORD>(dm.overPrint.get()) > 3) dm.overPrint.set(0);
  if (dm.finishingOption.get() & 0xFCCCFFFE) dm.finishingOption.set(0);
  ClampRange(dm.colorDensity, 0, 1, 0);
  ClampRange(dm.superColor, 0, 1, 0);
  ClampRange(dm.monoSetupDialog, 0, 1, 0);
  ClampRange(dm.trueBlackTonerSave, 0, 1, 0);
  dm.effectiveColorProcess.set(p.dmColor.get() == 1 ? 3 : dm.colorProcess.get());

  // 17. N-up grid.
  static const LONG kGrid[7][3] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4}};
  // Each row holds pages per sheet, columns and rows: multipage 3 gives 6 pages in 2 columns and 3
  // rows.
  const LONG* g = kGrid[dm.multipage.get()];
  const LONG paper = p.dmPaperSize.get();
  // On a wide sheet columns and rows change places, so 6 pages become 3 columns and 2 rows. Paper
  // 69 is always treated so; custom and user papers only if their stored length is below their
  // width.
  const bool swap = paper == 69 || ((paper == 256 || paper > 283) && dm.customLength.get() < dm.customWidth.get());
  dm.pagesPerSheet.set(g[0]);
  dm.nupColumns.set(swap ? g[2] : g[1]);
  dm.nupRows.set(swap ? g[1] : g[2]);

  // 18. Poster direction. 19. Field 452 by the resolution.
  if (dm.posterFlags.get() & 1) {
    // Flag 2 is cleared first and then set from the result, so the caller's own direction doesn't
    // survive in automatic mode. Paper, overlap and grid counts are settled by now, as the
    // calculation needs.
    const DWORD f = dm.posterFlags.get() & ~2u;
    dm.posterFlags.set(ChoosePosterDirection(&dm, &caps) == 1 ? f | 2 : f);
  }
  if (dpi >= 600) dm.field452.set(0);

  // 20-24. The paper used, its sources and outputs, finishing.
  LONG used = (dm.fitPageFlags.get() & 1) ? dm.fitPaperSize.get() : p.dmPaperSize.get();
  // User papers have no row of their own for the masks, so they are looked up as 264 if their list
  // entry is marked and as 256 otherwise; userDefPaper records which one was taken.
  if (used > 283) {
    WORD mark = 0;
    // The fit paper id can be wider than a word, so the range is tested before the cast; otherwise
    // a large id could be cut down to that of another paper.
    const bool known = used <= 0xFFFF && StrataQueryUserPaperList(&caps, 9 | kStrataQueryNoFilter, &mark,
                                                                    static_cast<WORD>(used), nullptr) != -1;
    used = known && mark ? 264 : 256;
    dm.userDefPaper.set(used == 264 ? 1 : 0);
  }
  // From here on N says what the paper allows and O what the media type allows, with sources and
  // output bins as bits in both.
  const DWORD N = StrataGetPaperSourceMask(&caps, StrataFindPaperSizeIndex(&caps, used));
  DWORD O = StrataGetMediaTypeValue(&caps, StrataFindMediaTypeIndex(&caps, dm.mediaType.get()));
  DWORD bit = SourceBit(p.dmDefaultSource.get());
  // The source is fitted to the paper first and the media type to the source after that, so a
  // conflict costs the media type and not the source.
  if (!(N & bit)) {
    p.dmDefaultSource.set(257);
    bit = 0x4;
  }
  if (!(O & bit)) {
    dm.mediaType.set(0);
    O = StrataGetMediaTypeValue(&caps, StrataFindMediaTypeIndex(&caps, 0));
  }
  auto both = [&](DWORD b) { return (N & b) && (O & b); };
  const LONG outBin = dm.outputBin.get();
  const DWORD needBin = outBin == 0 ? 0x20000 : outBin == 1 ? 0x10000 : outBin == 17 ? 0x40000 : 0x80000;
  // A refused bin becomes 17 with a finisher, or 0 if 17 itself was refused; without a finisher it
  // becomes 1. The replacement isn't tested again.
  if (!both(needBin)) dm.outputBin.set(finisher ? (outBin == 17 ? 0 : 17) : 1);
  const DWORD option = dm.finishingOption.get();
  if (option) {
    DWORD need = 0;
    // Uses the bin as corrected above, so losing a bin also loses its finishing. Only listed
    // values get a need bit: 0x30000 on bin 17 matches none, need stays 0 and the option is
    // cleared.
    switch (dm.outputBin.get()) {
      case 17:
        if (option == 0x10000) need = 0x2000000;
        else if (option == 0x20000) need = 0x1000000;
        else if (option == 0x100000 || option == 0x1000000) need = 0x8000000;
        else if (option == 0x200000 || option == 0x2000000) need = 0x4000000;
        break;
      case 18:
        if (option == 1 || option == 0x10000 || option == 0x10001 || option == 0x100000 || option == 0x100001 ||
            option == 0x1000000 || option == 0x1000001)
          need = 0x10000000;
        break;
      default: break;
    }
    if (!need || !both(need)) dm.finishingOption.set(0);
  }
  const LONG source = p.dmDefaultSource.get();
  const LONG size = p.dmPaperSize.get();
  if ((source == 4 || source == 257) && (size == 9 || size == 1 || size == 13)) {
    WORD flags = dm.paperCheckFlags.get();
    // Applies to sources 4 and 257 with paper 9, 1 or 13. On bin 17, option 0x10000 sets flag 2
    // and 0x20000 clears it; with neither group set, the caller's flag stays.
    if (dm.outputBin.get() == 18 || (dm.finishingOption.get() & 0x1110000)) flags |= 2;
    if (dm.finishingOption.get() & 0x2220000) flags &= static_cast<WORD>(~2);
    dm.paperCheckFlags.set(flags);
  }

  // 25. N-up order for the graphics module.
  const LONG m = dm.multipage.get();
  const bool portrait = p.dmOrientation.get() == 1;
  // Portrait and landscape have separate order codes, so only the one for the current orientation
  // counts.
  const WORD c = portrait ? dm.multiPort.get() : dm.multiLand.get();
  LONG order = 0;
  // With 2 pages codes 4 and 8 matter in portrait only. From 4 pages up the codes 1, 2, 4 and 8
  // give 2, 3, 5 and 6; multipage 0 leaves the order at 0.
  if (m == 1) order = portrait && (c == 4 || c == 8) ? 4 : 1;
  else if (m >= 2 && m <= 6) order = c == 2 ? 3 : c == 4 ? 5 : c == 8 ? 6 : 2;
  dm.nupOrder.set(static_cast<int16_t>(order));
  dm.pageBorderCopy.set(static_cast<int16_t>(dm.dwPageBorder.get()));

  // Kept last because it reads colorMode, userColorSwitch and colorAdjust, which are valid only
  // after the range rules.
  ApplyStrataIcmSettings(&dm, &caps);
  return 1;
}

// Returns 1 when the conversion is done, 0 with the last error set, and 2 when nothing was written
// to out and the caller has to go on, as for driver defaults and unknown modes.
int StrataConvertDevmodeStep(const DEVMODEW* in, DEVMODEW* out, DWORD* size, DWORD mode) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  switch (mode) {
    case CDM_CONVERT: {
      // The target size comes from the header of out, so the caller must fill in dmSize and
      // dmDriverExtra before the call.
      const DWORD need = out ? DWORD{out->dmSize.get()} + out->dmDriverExtra.get() : 0;
      if (out && *size >= need && ConvertDevmodeCopy(in, out) >= 0) {
        *size = need;
        return 1;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    case CDM_CONVERT351: {
      // 188 bytes is the public part up to dmDisplayFrequency, before the ICM fields begin.
      constexpr DWORD kNeed = 188 + kStrataDriverExtra;
      // A missing or short buffer reports the size needed, so a caller can ask with a null out
      // first and then allocate.
      if (!out || *size < kNeed) {
        *size = kNeed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      // The header describes the wanted layout and is therefore written before the copy, just as
      // the caller supplies it in the CDM_CONVERT case.
      out->dmSpecVersion.set(0x320);
      out->dmSize.set(188);
      out->dmDriverVersion.set(0x350);
      out->dmDriverExtra.set(kStrataDriverExtra);
      if (ConvertDevmodeCopy(in, out) < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      *size = kNeed;
      return 1;
    }
    case CDM_DRIVER_DEFAULT:
      // Only the size is checked and reported here; out itself stays untouched and 2 tells the
      // caller to fill it.
      if (!out || *size < kStrataDevmodeSize) {
        *size = kStrataDevmodeSize;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
      }
      *size = kStrataDevmodeSize;
      return 2;
    default: return 2;
  }
}
