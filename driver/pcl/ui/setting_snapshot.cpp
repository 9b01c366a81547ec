// The snapshot that writes the current settings into a saved setting's
// copies as their defaults, and the change test built on it: the current
// settings differ from a setting when their snapshot differs from its
// copies.
#include <cstring>

#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_defaults.h"
#include "driver/pcl/ui/driver_settings.h"

namespace {

// The returned string is built from the local buffer, so nothing refers to the stack after the
// return. The array size and the bound given to copy are the same 33 and must change together.
std::u16string ModelOf(const UiState* state) {
  WCHAR model[33];
  state->working->modelName.copy(model, 33);
  return model;
}

// The position 0..3 of the lowest set bit of four; 0 when none.
LONG Position(DWORD bits) {
  // The scan starts at bit 0, so with several bits set the lowest one wins: 0xC gives 2.
  for (LONG i = 0; i < 4; ++i)
    if (bits & (1u << i)) return i;
  // An empty set gives the same result as bit 0, so a caller cannot tell the two apart.
  return 0;
}

// The colour tab class of the colour words: 386 plain colour, 387 and 388
// and 389 the colour-tab selections, 390 monochrome output.
int8_t ColourTabPosition(const ModelCaps& caps, const DriverDevmode& dm, int8_t kept) {
  // Without colour output the class stays 390, whatever the mode and tab words still hold.
  int cls = 390;
  if (dm.colorOutput.get()) {
    cls = 386;
    if (dm.colorMode.get() == 1) {
      // The tab word counts only while the colour mode is 1; a tab other than 0, 1 or 2 falls back
      // to plain colour.
      const SHORT tab = dm.colorTab.get();
      cls = tab == 1 ? 387 : tab == 0 ? 389 : tab == 2 ? 388 : 386;
    }
  }
  (void)kept;
  // The short menu has no place for 388, which becomes 0 like plain colour, and the later classes
  // move up by one. Colour mode 1 with tab 0 is class 389, which is position 2 here and position 3
  // in the full menu below.
  if (caps.flags.get() & kCapShortMenu) return static_cast<int8_t>(cls == 387 ? 1 : cls == 389 ? 2 : cls == 390 ? 3 : 0);
  return static_cast<int8_t>(cls == 387 ? 1 : cls == 388 ? 2 : cls == 389 ? 3 : cls == 390 ? 4 : 0);
}

// Writes the DEVMODE's settings into `out`, starting from `base`.
void Snapshot(const UiState* state, const DriverDevmode& dm, const DriverSettingCopies& base, DriverSettingCopies& out) {
  // Fields that nothing below writes keep the value of `base`. IsDriverSettingChanged depends on
  // this: it passes its reference as the base, so a field without a counterpart in the DEVMODE can
  // never look changed.
  out = base;
  ModelCaps& c = out.caps;
  ModelDefaults& D = out.defaults;
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  const LONG row = FindPaperSizeIndex(&state->caps, paper);
  // The index field holds two kinds of value. A paper id of 356 or more is stored as the id
  // itself, a smaller one as its row, and an id without a row leaves the base's index. Paper 9
  // found in row 2 stores 2, while paper 400 stores 400.
  c.papers.defaultIndex.set(paper >= 356 ? paper : row >= 0 ? static_cast<DWORD>(row) : c.papers.defaultIndex.get());
  const WORD source = static_cast<WORD>(dm.pub.dmDefaultSource.get());
  // Ids from 512 up belong to the extra source list. The -1 in the ordinary list says that the
  // extra index applies, and OnDefault of the setup page tests for the same -1. In the other
  // branch the extra index keeps the base's value.
  if (source >= 512) {
    c.sources.defaultIndex.set(-1);
    c.extraSources.defaultIndex.set(FindExtraPaperSourceIndex(&state->caps, source));
  } else {
    c.sources.defaultIndex.set(FindPaperSourceIndex(&state->caps, source));
  }
  c.media.defaultIndex.set(FindMediaTypeIndex(&state->caps, dm.mediaType));
  c.flags.set(dm.usePrinterFonts.get() ? c.flags.get() | kCapFontSubstitution : c.flags.get() & ~kCapFontSubstitution);

  // For other papers the base's size stays, so a custom width left over in the DEVMODE does not
  // count as a change.
  if (paper == 256 || paper == 263 || paper == 264) {
    D.defaultPaperWidth.set(dm.customWidth.get());
    D.defaultPaperHeight.set(dm.customLength.get());
  }
  D.UDfitpage.set(dm.fitFlags.get() & 0x1);
  D.UDCoverPrint.set(dm.coverPrint.get());
  D.coverSourceId.set(dm.coverSource.get());
  D.UDCoverPrintThick.set(dm.coverThickness.get());
  D.UDOrientation.set(dm.pub.dmOrientation.get());
  D.UDPortDirect.set(dm.portraitDirection.get());
  // The default has the opposite sense of the DEVMODE word: direction 0 is stored as 1, and a
  // nonzero direction as 0.
  D.UDLandDirect.set(dm.landscapeDirection.get() ? 0 : 1);
  // The paper feed word is split here: bit 1 becomes the long edge default and bit 0, on the next
  // line, the size check.
  D.UDLongEdge.set((dm.paperFeed.get() & 0x2) ? 1 : 0);
  D.UDsizechk.set(dm.paperFeed.get() & 0x1);
  D.UDCopies.set(dm.pub.dmCopies.get());
  D.UDwJobType.set(dm.jobType.get());
  D.UDfCollate.set(dm.driverCollate.get());
  D.UDdmCollate.set(dm.pub.dmCollate.get());
  D.UDdwJobTypeOption.set(dm.jobOptions.get() & 0x1);
  D.UDautotray.set(dm.autoTray.get());
  D.UDdwFinishingMode.set(dm.layoutMode.get());
  D.UDmultipage.set(dm.nupIndex.get());
  D.UDdwPageBorder.set(dm.pageBorder.get());
  // The page order is one set bit in the low four bits of each half, the low half for this field
  // and the high half for the next. An order of 0x00040002 stores 1 here and 2 for UDmultiLand.
  D.UDmultiPort.set(Position(dm.nupOrder.get() & 0xF));
  D.UDmultiLand.set(Position((dm.nupOrder.get() >> 16) & 0xF));
  D.UDdwSignature.set(dm.bookletSignature.get());
  const DWORD booklet = dm.bookletFlags.get();
  // Single flag bits are reduced to 0 or 1, so the comparison does not depend on where the bit
  // stood in its word.
  D.UDRightToLeft.set((booklet & 0x2) ? 1 : 0);
  D.UD2UP.set((booklet & 0x20) ? 1 : 0);
  D.UDSyncOrderBooklet.set((booklet & 0x40) ? 1 : 0);
  D.UDReverseBooklet.set((booklet & 0x80) ? 1 : 0);
  D.UDEnlarge.set(dm.posterSizeIndex.get());
  D.UDCstmX.set(dm.posterColumns.get());
  D.UDCstmY.set(dm.posterRows.get());
  const DWORD poster = dm.posterFlags.get();
  D.UDDirectionAuto.set(poster & 0x1);
  D.UDDirectionPort.set((poster & 0x2) ? 1 : 0);
  D.UDRegistMarks.set((poster & 0x4) ? 1 : 0);
  D.UDOverlap.set((poster & 0x8) ? 1 : 0);
  D.UDdwRegistColor.set(static_cast<LONG>(dm.registrationColor.get()));
  D.UDOverlapWidth.set(dm.overlapWidth.get());
  const WORD detail = dm.detailBits.get();
  const bool driverScaling = detail & kDetailDriverScaling;
  // The scale and its on/off state must come from the same side. With driver scaling both are the
  // driver's own fields, where scalingOff has the inverted sense; otherwise both are public ones,
  // where DM_SCALE in dmFields tells whether the scale counts.
  D.UDdmScale.set(static_cast<SHORT>(driverScaling ? dm.driverScale.get() : dm.pub.dmScale.get()));
  D.UDScaleField.set(driverScaling ? (dm.scalingOff.get() ? 0 : 1) : ((dm.pub.dmFields.get() & DM_SCALE) ? 1 : 0));
  D.UDdmDuplex.set(dm.pub.dmDuplex.get());
  D.UDhalftone.set(dm.halftone.get());
  D.UDcoloradjust.set(dm.colorAdjust.get());
  D.UDcoloradjustOpt.set(dm.colorAdjustOption.get());
  D.UDfOverPrint.set(dm.overprint.get() ? 1 : 0);
  D.UDPrintQuality.set(dm.pub.dmPrintQuality.get());
  D.UDUiQuality.set(dm.uiQuality.get());
  D.UDDepth.set(static_cast<LONG>(dm.pub.dmBitsPerPel.get()));
  D.UDImageThinOut.set(dm.imageThinning.get());
  D.UDfDriverExpand.set(driverScaling ? 1 : 0);
  D.UDAdjLine.set((detail & 0x8) ? 1 : 0);
  D.UDSpoolEMF.set((detail & 0x8000) ? 1 : 0);
  D.UDAP_Collate.set((detail & kDetailAppCollate) ? 1 : 0);
  D.UDMaintenanceCycle.set((detail & 0x20) ? 1 : 0);
  D.UDTIFF.set((detail & 0x80) ? 1 : 0);
  D.UDJobSpool.set((detail & 0x40) ? 1 : 0);
  D.UDBlackLetter.set((detail & 0x1000) ? 1 : 0);
  const WORD render = dm.renderOptions.get();
  D.UDRop_MultiColor.set((render & 0x100) ? 1 : 0);
  D.UDAlMatte.set((render & 0x20) ? 1 : 0);
  D.UDPopBlkGen.set((render & 0x1000) ? 1 : 0);
  // Of the TrueType options DMTT_DOWNLOAD alone gives 1; the others all give 0.
  D.UDOUTorBIT.set(dm.pub.dmTTOption.get() == DMTT_DOWNLOAD ? 1 : 0);
  D.passCopy450.set(static_cast<SHORT>(dm.watermarkFlags.get()));
  WCHAR name[20];
  dm.watermarkName.copy(name, 20);
  D.passCopyText452.set(name);
  // The low word alone is replaced, and the high word stays the base's. A base of 0x00050001 with
  // an overlay value of 3 becomes 0x00050003.
  D.passCopy612.set((D.passCopy612.get() & ~0xFFFF) | static_cast<WORD>(dm.overlayPrinting.get()));
  D.UDTonerSave.set(dm.tonerSave.get());
  D.UDColorDarkness.set(dm.colorDarkness.get());
  D.UDColorContrast.set(dm.colorContrast.get());
  D.UDDarkness.set(dm.darkness.get());
  D.UDContrast.set(dm.contrast.get());
  D.UDMPFisManual.set(dm.mpTrayIsManual.get());
  D.passCopy310.set(dm.defaultsCopy310.get());
  D.passCopy312.set(dm.defaultsCopy312.get());
  D.UDUsePrinterFont.set(dm.usePrinterFonts.get());
  D.UDCMYDensity.set(dm.cmyDensity.get());
  D.UDPaperCut.set(dm.longPaperCut.get());
  D.longPaperWidth.set(dm.longPaperWidth.get());
  D.longPaperHeight.set(static_cast<SHORT>(dm.longPaperLength.get()));
  D.UDSLP_PrtMode.set(dm.longPaperPrintMode.get());
  D.UDSLP_AdjMode.set(dm.longPaperAdjustMode.get());
  D.UDSLP_Start.set(dm.longPaperStart.get());
  D.UDSLP_Cut.set(dm.longPaperCutAt.get());
  D.UDSLP_Margin.set(static_cast<SHORT>(dm.longPaperMargin.get()));
  D.UDSLP_CutFly.set(dm.lpCutOnFly.get());
  D.UDSLP_CutMode.set(dm.lpCutMode.get());
  D.UDSLP_Start_UI.set(dm.lpCustomStart.get());
  D.UDSLP_Cut_UI.set(dm.lpCustomCut.get());
  D.UDDispTypeSLP.set(dm.lpDisplayUnit.get());
  // The order of these pointers is the index order of gproColor, so a new or moved entry here must
  // match that array.
  ze::Le<int8_t>* gpro[7] = {&D.UDGProColorMode,  &D.UDGProInRGBProf,  &D.UDGProInCMYKProf, &D.UDGProOutProfile,
                             &D.UDGProRndrIntent, &D.UDGProPrecision, &D.UDGProBlackMode};
  for (int i = 0; i < 7; ++i) gpro[i]->set(static_cast<int8_t>(dm.gproColor[i]));
  D.UDGProTxeGraBlack.set(static_cast<int8_t>(dm.textGraphicsBlack));
  D.UDfPosition.set(static_cast<int8_t>(dm.finishPosition));
  D.UDfStaplePos.set(static_cast<int8_t>(dm.staplePosition));
  D.UDfPunchHole.set(static_cast<int8_t>(dm.punchHoles));
  D.UDColorImageSmooth.set(dm.colorImageSmooth.get());
  D.UDOffsetX.set(dm.printOffsetX.get());
  D.UDOffsetY.set(dm.printOffsetY.get());
  D.UDAPQuality.set(dm.appQuality.get());
  D.UDValCode.set(dm.codePrint.get());
  D.UDValCode_del.set(dm.codePrintPassword.get());
  D.UDValCode_custom1.set(dm.codePrintCustom[0].get());
  D.UDValCode_custom2.set(dm.codePrintCustom[1].get());
  D.UDValCode_custom3.set(dm.codePrintCustom[2].get());
  D.UDValCode_density.set(dm.codePrintDensity.get());
  D.UDValCode_regions.set(dm.codePrintRegions.get());
  D.UDValCode_off_lev.set(dm.codePrintMode.get());
  D.UDValCode_Lite.set(dm.codePrintLite.get());
  D.UDSuperColor.set(dm.superColor.get());
  D.UDColorDensity.set(dm.colorDensity.get());
  D.UDUA_UseWinLogin.set(dm.uaUseLogin.get());
  D.UDUA_Guest.set(dm.uaGuest.get());
  D.UDUA_SaveUserInfo.set(dm.uaSaveUserInfo.get());
  D.UDNTrapp.set(dm.trapping.get());
  D.UDPreview.set(dm.preview.get());
  D.UDsizechk_MPT.set(dm.mptSizeCheck.get());
  D.UDbTonerSave_100.set(dm.tonerSave100.get());
  D.UDsTonerSaveItem.set(dm.tonerSaveItem.get());
  D.UDICPrint_Name.set(dm.icPrintName.get());
  D.UDRedOnBlackStupDlg.set(dm.redOnBlackDialog.get());
  D.UDOutputBin.set(dm.outputBin.get());
  D.UDColorProcessMode.set(dm.colorProcessMode.get());
  D.letterCountry.set(dm.letterCountry.get());
  D.UDColorTabPosition.set(ColourTabPosition(state->caps, dm, D.UDColorTabPosition.get()));
  const SHORT flag900 = dm.blackFinishFlag.get(), mode = dm.blackFinishMode.get();
  // Three pairs of flag and mode have a stored value: 0 with 3 gives 2, 1 with 0 gives 1, and 1
  // with 1 gives 0. Other pairs leave the base's value and therefore cannot show up as a change.
  if (flag900 == 0 && mode == 3) D.UDBlackFinish.set(2);
  else if (flag900 == 1 && mode == 0) D.UDBlackFinish.set(1);
  else if (flag900 == 1 && mode == 1) D.UDBlackFinish.set(0);
}

// The model's own record and block.
DriverSettingCopies ModelCopies(const UiState* state) {
  DriverSettingCopies copies{};
  const ModelEntry* entry = FindModelEntry(ModelOf(state).c_str());
  // A model name without an entry falls back to the caps in the state, while the defaults stay as
  // initialised above.
  copies.caps = entry ? entry->caps : state->caps;
  if (entry) copies.defaults = entry->defaults;
  return copies;
}

}  // namespace

// The model's entry is read as the starting point and is not written; the result goes to
// state->setting. Fields that Snapshot does not cover thus come from the model, not from what
// state->setting held before.
void SnapshotSettingsToModelEntry(UiState* state) {
  const DriverSettingCopies model = ModelCopies(state);
  Snapshot(state, *state->working, model, state->setting);
}

// Builds a snapshot on top of the reference, then levels the fields that may differ without
// counting as a change, and compares the rest. The DEVMODE and the saved copies are only read.
BOOL IsDriverSettingChanged(UiState* state) {
  const DriverDevmode& dm = *state->working;
  const SHORT index = dm.driverSettingIndex.get();
  // Setting 1 counts as changed without a comparison.
  if (index == 1) return TRUE;
  // Index 0 is measured against the model's own data. For other indexes state->setting must
  // already hold the copies of the selected setting.
  const DriverSettingCopies ref = index == 0 ? ModelCopies(state) : state->setting;
  DriverSettingCopies now;
  Snapshot(state, dm, ref, now);
  ModelDefaults& N = now.defaults;
  const ModelDefaults& R = ref.defaults;
  // The rules under which a current value matches the reference.
  const bool unit = dm.installedOptions.get() & kOptDuplexUnit;
  // Without a duplex unit the setup page does not offer the booklet, so a setting that asks for
  // one is matched by the plain layout.
  if (R.UDdwFinishingMode.get() == 1 && !unit && dm.layoutMode.get() == 0) N.UDdwFinishingMode.set(1);
  // This is the duplex value a machine with these options is expected to show. If the current
  // value equals it, the reference's value is copied in. For example, a reference of 2 without a
  // duplex unit expects 1, so a current 1 is stored as 2 and compares equal.
  const SHORT duplex = !unit ? 1 : dm.installDuplex.get() == 1 ? 2 : R.UDdmDuplex.get();
  if (dm.pub.dmDuplex.get() == duplex) N.UDdmDuplex.set(R.UDdmDuplex.get());
  // On a monochrome model with colour off the tab position says nothing about the user's choice,
  // so it is taken from the reference.
  if ((state->caps.flags.get() & kCapMonochrome) && !dm.colorOutput.get())
    N.UDColorTabPosition.set(R.UDColorTabPosition.get());
  // For the other settings the stored flag tells whether paper fields belong to them. The model's
  // own setting has them regardless of the flag.
  const bool paper = index == 0 || R.UDDriverSetting_Pinfof.get() != 0;
  if (!paper) {
    // The paper fields are not the setting's: take the reference's.
    now.caps.papers.defaultIndex = ref.caps.papers.defaultIndex;
    now.caps.sources.defaultIndex = ref.caps.sources.defaultIndex;
    now.caps.extraSources.defaultIndex = ref.caps.extraSources.defaultIndex;
    now.caps.media.defaultIndex = ref.caps.media.defaultIndex;
    N.defaultPaperWidth = R.defaultPaperWidth;
    N.defaultPaperHeight = R.defaultPaperHeight;
    N.UDOrientation = R.UDOrientation;
    N.UDCoverPrint = R.UDCoverPrint;
    N.coverSourceId = R.coverSourceId;
    N.UDCoverPrintThick = R.UDCoverPrintThick;
    N.UDfitpage = R.UDfitpage;
    N.UDautotray = R.UDautotray;
    N.UDsizechk = R.UDsizechk;
    N.UDLongEdge = R.UDLongEdge;
    N.UDOutputBin = R.UDOutputBin;
    N.UDfStaplePos = R.UDfStaplePos;
  } else if (!(state->caps.flags.get() & kCapA3Printer)) {
    // Without the A3 capability a difference in the long edge default is ignored, even when the
    // setting includes paper.
    N.UDLongEdge = R.UDLongEdge;
  }
  // The whole structure is compared, so a field newly written by Snapshot takes part in the test
  // at once. If it may differ legitimately, it needs a rule above.
  return std::memcmp(&now, &ref, sizeof now) != 0;
}
