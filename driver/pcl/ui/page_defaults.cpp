#include "driver/pcl/ui/page_defaults.h"

#include "driver/core/devmode_builder.h"
#include "driver/core/device_options.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_defaults.h"
#include "driver/core/module_state.h"
#include "driver/core/user_papers.h"
#include "platform/files/profile.h"

namespace {

struct Source {
  const ModelCaps* caps;
  const ModelDefaults& D;
  bool paper;  // the paper fields are this source's to write
};

Source SourceOf(UiState* state, int source) {
  if (source == kDriverSettingSource)
    return {&state->setting.caps, state->setting.defaults, state->setting.defaults.UDDriverSetting_Pinfof.get() != 0};
  WCHAR model[33];
  state->working->modelName.copy(model, 33);
  const ModelDefaults* d = GetModelDefaults(model);
  return {&state->caps, d ? *d : BuiltInModelDefaults(), true};
}

bool Has(const UiState* state, DWORD flag) { return (state->caps.flags.get() & flag) != 0; }
WORD Bit(bool on, WORD bit) { return on ? bit : 0; }
DWORD OrderBit(LONG choice, int shift) { return choice >= 0 && choice <= 3 ? (1u << choice) << shift : 0; }

// DM_PAPERLENGTH and DM_PAPERWIDTH say a custom size exactly for paper 256.
void MarkCustomSizeFields(DriverDevmode& dm) {
  DWORD fields = dm.pub.dmFields.get() & ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
  if (dm.pub.dmPaperSize.get() == 256) fields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  dm.pub.dmFields.set(fields);
}

// Driver-side scaling (detail bit 0x1) keeps the scale at 280.
void ApplyScaling(DriverDevmode& dm, const ModelDefaults& D) {
  const bool driverScaling = dm.detailBits.get() & kDetailDriverScaling;
  if (driverScaling) {
    dm.driverScale.set(D.UDdmScale.get());
    dm.pub.dmScale.set(100);
  } else {
    dm.pub.dmScale.set(D.UDdmScale.get());
    dm.driverScale.set(100);
  }
  DWORD fields = dm.pub.dmFields.get();
  if (D.UDScaleField.get() == 0) {
    fields &= ~DM_SCALE;
    if (driverScaling) dm.scalingOff.set(1);
  } else if (driverScaling) {
    dm.scalingOff.set(0);
    fields &= ~DM_SCALE;
  } else {
    fields |= DM_SCALE;
  }
  dm.pub.dmFields.set(fields);
}

// The default tray: the standard list's entry, or the extra list's when
// the standard index is -1.
SHORT DefaultTray(const ModelCaps* caps) {
  const LONG standard = caps->sources.defaultIndex.get();
  if (standard != -1) return static_cast<SHORT>(GetPaperSourceId(caps, standard));
  return static_cast<SHORT>(GetExtraPaperSourceId(caps, caps->extraSources.defaultIndex.get()));
}

}  // namespace

void ResetSetupPageDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const Source s = SourceOf(state, source);
  const ModelDefaults& D = s.D;
  ReloadUserPaperList();
  ReloadLongPaperList();
  if (s.paper) {
    const DWORD index = s.caps->papers.defaultIndex.get();
    const WORD paper = index >= 357 ? static_cast<WORD>(index) : GetPaperSizeId(s.caps, static_cast<LONG>(index));
    dm.pub.dmPaperSize.set(static_cast<SHORT>(paper));
    SHORT width = 0, length = 0;
    if (paper == 256 || paper == 263 || paper == 264) {
      dm.customWidth.set(D.defaultPaperWidth.get());
      dm.customLength.set(D.defaultPaperHeight.get());
      width = D.defaultPaperWidth.get();
      length = D.defaultPaperHeight.get();
    } else if (paper == 278) {
      dm.longPaperWidth.set(D.longPaperWidth.get());
      dm.longPaperLength.set(D.longPaperHeight.get());
      width = D.longPaperWidth.get();
      length = D.longPaperHeight.get();
    } else if (PaperSizeOf(s.caps, dm, paper, width, length)) {
      if (paper >= 356) {
        dm.customWidth.set(D.defaultPaperWidth.get());
        dm.customLength.set(D.defaultPaperHeight.get());
      } else if (source == kModelDefaultsSource) {
        dm.customWidth.set(width);
        dm.customLength.set(length);
      }
    }
    dm.pub.dmPaperWidth.set(width);
    dm.pub.dmPaperLength.set(length);
    dm.letterCountry.set(D.letterCountry.get());
    dm.pub.dmDefaultSource.set(DefaultTray(s.caps));
    dm.mediaType = static_cast<BYTE>(GetMediaTypeId(s.caps, s.caps->media.defaultIndex.get()));
  }
  dm.paper264Option.set(0);
  dm.zero464.set(0);
  dm.flag460.set(0);
  dm.printToFile.set(0);
  dm.settingHasPaper.set(D.UDDriverSetting_Pinfof.get());
  MarkCustomSizeFields(dm);

  const bool duplexUnit = dm.installedOptions.get() & kOptDuplexUnit;
  LONG layout = D.UDdwFinishingMode.get();
  if (layout == 1 && !duplexUnit) layout = 0;
  dm.layoutMode.set(layout);
  static const LONG kNup[][3] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4}};
  const LONG multipage = D.UDmultipage.get();
  const LONG* nup = kNup[multipage >= 1 && multipage <= 6 ? multipage : 0];
  dm.pagesPerSheet.set(nup[0]);
  dm.nupColumns.set(nup[1]);
  dm.nupRows.set(nup[2]);
  dm.nupOrder.set(OrderBit(D.UDmultiPort.get(), 0) | OrderBit(D.UDmultiLand.get(), 16));
  dm.pageBorder.set(D.UDdwPageBorder.get());
  dm.nupIndex.set(multipage);
  const WORD paperNow = static_cast<WORD>(dm.pub.dmPaperSize.get());
  dm.longPaperFlags.set((paperNow == 278 || (paperNow >= 616 && paperNow <= 656)) ? 1 : 0);
  dm.bookletSignature.set(D.UDdwSignature.get());
  dm.bookletFlags.set(Bit(D.UDRightToLeft.get() != 0, 0x2) | Bit(D.UD2UP.get() != 0, 0x20) |
                      Bit(D.UDSyncOrderBooklet.get() != 0, 0x40) | Bit(D.UDReverseBooklet.get() != 0, 0x80));
  dm.zero260.set(0);
  dm.zero264.set(0);
  const LONG enlarge = D.UDEnlarge.get();
  dm.posterSizeIndex.set(enlarge);
  dm.posterSheets.set(enlarge == 1 ? 4 : enlarge == 2 ? 9 : enlarge == 3 ? -1 : 2);
  dm.posterColumns.set(D.UDCstmX.get());
  dm.posterRows.set(D.UDCstmY.get());
  dm.posterFlags.set(Bit(D.UDDirectionAuto.get() != 0, 0x1) | Bit(D.UDDirectionPort.get() != 0, 0x2) |
                     Bit(D.UDRegistMarks.get() != 0, 0x4) | Bit(D.UDOverlap.get() != 0, 0x8));
  dm.registrationColor.set(static_cast<DWORD>(D.UDdwRegistColor.get()));
  dm.overlapWidth.set(D.UDOverlapWidth.get());
  dm.zero316.set(0);

  if (s.paper) {
    dm.pub.dmOrientation.set(D.UDOrientation.get());
    dm.landscapeDirection.set(D.UDLandDirect.get() == 0 ? 1 : 0);
    dm.portraitDirection.set(D.UDPortDirect.get() ? 1 : 0);
  }
  if (Has(state, kCapDuplex)) {
    dm.pad442[0] = dm.pad442[1] = 0;  // 442 = 0
    dm.pad442[2] = 1;                 // 444 = 1
    dm.pad442[3] = 0;
  }
  dm.pub.dmDuplex.set(!duplexUnit ? 1 : dm.installDuplex.get() == 1 ? 2 : D.UDdmDuplex.get());

  dm.firstPageBack.set(0);
  dm.bandAreaNup.set(D.UDBandArea_Nup.get());
  dm.bandAreaBooklet.set(D.UDBandArea_BookLet.get());
  dm.bandWidthNup.set(D.UDBandWidth_Nup.get());
  dm.bandWidthBooklet.set(D.UDBandWidth_BookLet.get());
  const bool booklet = layout == 1;
  dm.bandArea.set(booklet ? D.UDBandArea_BookLet.get() : D.UDBandArea_Nup.get());
  dm.bandWidth.set(booklet ? D.UDBandWidth_BookLet.get() : D.UDBandWidth_Nup.get());

  if (dm.monoSetupDialog.get()) {
    const ColourClass k = ColourClassOf(s.caps, D);
    if (k.k == 2 || Has(state, kCapMonochrome)) {
      dm.colorOutput.set(0);
      dm.pub.dmColor.set(DMCOLOR_MONOCHROME);
      dm.colorMode.set(1);
      dm.colorTab.set(0);
    } else {
      dm.colorOutput.set(1);
      dm.pub.dmColor.set(DMCOLOR_COLOR);
      dm.colorMode.set(dm.colorModeKept.get());
      dm.colorTab.set(dm.colorTabKept.get());
    }
  }
  dm.redOnBlackDialog.set(D.UDRedOnBlackStupDlg.get());
  dm.preview.set(D.UDPreview.get());
  ResetLongPaperDefaults(state, source);
}

void ResetLongPaperDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const ModelDefaults& D = SourceOf(state, source).D;
  dm.longPaperCut.set(D.UDPaperCut.get());
  dm.longPaperWidth.set(D.longPaperWidth.get());
  dm.longPaperLength.set(D.longPaperHeight.get());
  dm.lpWidthInch.set(static_cast<SHORT>((D.longPaperWidth.get() * 10000 + 1270) / 2540));
  dm.lpLengthInch.set(static_cast<WORD>((D.longPaperHeight.get() * 10000 + 1270) / 2540));
  dm.longPaperPrintMode.set(D.UDSLP_PrtMode.get());
  dm.longPaperAdjustMode.set(D.UDSLP_AdjMode.get());
  dm.longPaperStart.set(D.UDSLP_Start.get());
  dm.longPaperCutAt.set(D.UDSLP_Cut.get());
  dm.longPaperMargin.set(static_cast<WORD>(D.UDSLP_Margin.get()));
  dm.lpMarginConverted.set(static_cast<decltype(dm.lpMarginConverted.get())>((D.UDSLP_Margin.get() * 10000 + 3000) / 6000));
  dm.lpCutMode.set(D.UDSLP_CutMode.get());
  dm.lpCutOnFly.set(D.UDSLP_CutFly.get());
  dm.lpCustomStart.set(D.UDSLP_Start_UI.get());
  dm.lpCustomCut.set(D.UDSLP_Cut_UI.get());
  dm.lpDisplayUnit.set(D.UDDispTypeSLP.get());
}

void ResetPaperFeedDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const Source s = SourceOf(state, source);
  const ModelDefaults& D = s.D;
  if (s.paper) {
    const WORD fitPaper = GetPaperSizeId(s.caps, static_cast<LONG>(s.caps->papers.defaultIndex.get()));
    dm.fitPaperId.set(fitPaper);
    SHORT width = 0, length = 0;
    if (PaperSizeOf(s.caps, dm, fitPaper, width, length)) {
      dm.fitPaperWidth.set(width);
      dm.fitPaperLength.set(length);
    }
    dm.fitFlags.set(D.UDfitpage.get() ? 1 : 0);
    dm.coverPrint.set(D.UDCoverPrint.get());
    dm.coverSource.set(D.coverSourceId.get());
    dm.coverThickness.set(D.UDCoverPrintThick.get());
    WORD feed = dm.paperFeed.get() & ~0x3;
    feed |= Bit(Has(state, kCapA3Printer) && D.UDLongEdge.get() != 0, 0x2) | Bit(D.UDsizechk.get() != 0, 0x1);
    dm.paperFeed.set(feed);
    dm.mptSizeCheck.set(D.UDsizechk_MPT.get());
    dm.icPrintName.set(D.UDICPrint_Name.get());
    dm.autoTray.set(D.UDautotray.get() ? 1 : 0);
    dm.mpTrayIsManual.set(D.UDMPFisManual.get());
    dm.defaultsCopy310.set(D.passCopy310.get());
    dm.defaultsCopy312.set(D.passCopy312.get());
  }
  MarkCustomSizeFields(dm);
}

namespace {

// The page memory of the memory class the current value belongs to, at
// the resolution of a quality.
DWORD PageMemoryForQuality(const UiState* state, LONG currentKB, SHORT quality) {
  const int memoryClass = currentKB <= 4096    ? 0
                          : currentKB <= 12288 ? 1
                          : currentKB <= 20480 ? 2
                          : currentKB > 36864  ? 0
                                               : 3;
  SHORT level = quality;
  const SHORT dpi = ResolveResolution(&state->caps, &level);
  return ComputePrinterMemoryKB(&state->caps, memoryClass, dpi);
}

}  // namespace

void ResetJobOptionDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const Source s = SourceOf(state, source);
  const ModelDefaults& D = s.D;
  dm.pub.dmPrintQuality.set(D.UDPrintQuality.get());
  dm.uiQuality.set(D.UDUiQuality.get());
  dm.pub.dmBitsPerPel.set(static_cast<DWORD>(D.UDDepth.get()));
  dm.selector434.set(2);
  dm.superColor.set(D.UDSuperColor.get());
  dm.jobType.set(D.UDwJobType.get());
  dm.pub.dmCopies.set(D.UDCopies.get());
  dm.pub.dmCollate.set(D.UDdmCollate.get());
  dm.driverCollate.set(D.UDfCollate.get());
  UpdateCollateField(reinterpret_cast<BYTE*>(&dm));
  if (s.paper) {
    dm.finishing.set(D.UDfStaplePos.get() ? 1 : 0);
    dm.noticeBits.set(0);  // the notices come back
    dm.outputBin.set(D.UDOutputBin.get());
  }
  dm.one806.set(1);
  dm.scalePreset.set(-1);
  ApplyScaling(dm, D);
  if (IsLongPaper(&state->caps, static_cast<WORD>(dm.pub.dmPaperSize.get()))) {
    dm.pub.dmFields.set(dm.pub.dmFields.get() & ~DM_SCALE);
    if (dm.pub.dmPrintQuality.get() == -3 || dm.pub.dmPrintQuality.get() == -4) dm.pub.dmPrintQuality.set(-2);
    if (dm.uiQuality.get() == -3 || dm.uiQuality.get() == -4) dm.uiQuality.set(-2);
  }
  const SHORT fonts = Has(state, kCapResidentFont) ? 0 : 1;
  dm.renderMode.set(fonts);
  dm.fontMode.set(fonts);
  dm.selector454.set(0);
  dm.pageMemoryKB.set(static_cast<LONG>(PageMemoryForQuality(state, dm.pageMemoryKB.get(), dm.uiQuality.get())));
  dm.patternScale.set(dm.basePatternScale.get());
  dm.finishPosition = static_cast<BYTE>(D.UDfPosition.get());
  dm.staplePosition = static_cast<BYTE>(D.UDfStaplePos.get());
  dm.punchHoles = static_cast<BYTE>(D.UDfPunchHole.get());
  dm.trapping.set(D.UDNTrapp.get());
}

void ResetImagePageDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const Source s = SourceOf(state, source);
  const ModelDefaults& D = s.D;
  dm.imageMode.set(1);
  dm.optionBits424.set(0);
  if (dm.fontMode.get() == 0) dm.renderMode.set(0);
  SHORT pattern = dm.basePatternScale.get();
  if (dm.renderMode.get() == 1 && dm.uiQuality.get() == 1200) pattern = static_cast<SHORT>(pattern * 2);
  dm.patternScale.set(pattern);
  dm.colorFlag.set(dm.colorFlag.get() & ~0x2);
  dm.halftone.set(D.UDhalftone.get());
  const SHORT blackFinish = D.UDBlackFinish.get();
  dm.blackFinishMode.set(blackFinish == 2 ? 3 : blackFinish == 1 ? 0 : 1);
  dm.flag904.set(1);
  ColourClass k = ColourClassOf(s.caps, D);
  if (k.k == 0) k.colorTab = 1;
  dm.colorTab.set(k.colorTab);
  dm.colorMode.set(k.k == 1 ? 1 : k.k == 2 ? 1 : 0);
  dm.sendColorFiles.set(1);
  dm.colorDensity.set(D.UDColorDensity.get());
  const bool mono = k.k == 2 || Has(state, kCapMonochrome);
  dm.pub.dmColor.set(mono ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
  dm.colorOutput.set(mono ? 0 : 1);
  dm.tonerSave.set(D.UDTonerSave.get());
  ResolveBlackFinish(reinterpret_cast<BYTE*>(&dm));
  dm.densitySelector.set(2);
  dm.selector462.set(1);
  dm.colorProcessMode.set(D.UDColorProcessMode.get());
  if (source == kModelDefaultsSource) {
    dm.colorModeKept.set(k.k);
    dm.colorTabKept.set(dm.colorTab.get());
  }
  dm.tonerSave100.set(D.UDbTonerSave_100.get());
  dm.tonerSaveItem.set(D.UDsTonerSaveItem.get());
  dm.icPrintName.set(D.UDICPrint_Name.get());
}

void ResetColorAdjustDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const ModelDefaults& D = SourceOf(state, source).D;
  dm.colorAdjust.set(D.UDcoloradjust.get());
  dm.colorAdjustOption.set(D.UDcoloradjustOpt.get());
  dm.colorImageSmooth.set(D.UDColorImageSmooth.get());
  dm.colorDarkness.set(D.UDColorDarkness.get());
  dm.colorContrast.set(D.UDColorContrast.get());
  dm.cmSettingsKind.set(0);
  dm.cmSettingsNumber.set(0);
  WORD render = dm.renderOptions.get() & ~0xF;
  const SHORT blackFinish = D.UDBlackFinish.get();
  if (Has(state, kCapMKK)) render |= blackFinish == 2 ? 0x4 : blackFinish == 1 ? 0x2 : 0x1;
  else dm.blackFinishFlag.set(blackFinish == 2 ? 0 : 1);
  dm.renderOptions.set(render);
}

void ResetColorMatchingDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const ModelDefaults& D = SourceOf(state, source).D;
  const int8_t gpro[7] = {D.UDGProColorMode.get(),  D.UDGProInRGBProf.get(),  D.UDGProInCMYKProf.get(),
                          D.UDGProOutProfile.get(), D.UDGProRndrIntent.get(), D.UDGProPrecision.get(),
                          D.UDGProBlackMode.get()};
  for (int i = 0; i < 7; ++i) dm.gproColor[i] = static_cast<BYTE>(gpro[i]);
  dm.textGraphicsBlack = static_cast<BYTE>(D.UDGProTxeGraBlack.get());
}

void ResetDetailDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const ModelDefaults& D = SourceOf(state, source).D;
  dm.imageThinning.set(D.UDImageThinOut.get());
  dm.overprint.set(0);
  dm.detailBits.set(static_cast<WORD>(
      Bit(D.UDfDriverExpand.get() != 0, kDetailDriverScaling) | Bit(D.UDAdjLine.get() != 0, 0x8) |
      Bit(D.UDSpoolEMF.get() != 0, 0x8000) | Bit(D.UDAP_Collate.get() != 0, kDetailAppCollate) |
      Bit(D.UDMaintenanceCycle.get() != 0, 0x20) | Bit(D.UDTIFF.get() != 0, 0x80) |
      Bit(D.UDJobSpool.get() != 0, 0x40) | Bit(D.UDBlackLetter.get() != 0, 0x1000)));
  ApplyScaling(dm, D);
  WORD render = dm.renderOptions.get() & 0xF;
  render |= Bit(D.UDRop_MultiColor.get() != 0, 0x100);
  if (Has(state, kCapMKK)) render |= Bit(D.UDAlMatte.get() != 0, 0x20) | Bit(D.UDPopBlkGen.get() != 0, 0x1000);
  dm.renderOptions.set(render);
  if (D.UDfOverPrint.get()) dm.overprint.set(1);
  UpdateCollateField(reinterpret_cast<BYTE*>(&dm));
  const SHORT cmy = D.UDCMYDensity.get();
  dm.cmyDensity.set(cmy);
  dm.appQuality.set(D.UDAPQuality.get());
  dm.flateLevel.set(D.compressionLevel.get());
  dm.printOffsetX.set(D.UDOffsetX.get());
  dm.printOffsetY.set(D.UDOffsetY.get());
  ResolveBlackFinish(reinterpret_cast<BYTE*>(&dm));
}

void ResetWatermarkDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const ModelDefaults& D = SourceOf(state, source).D;
  dm.watermarkName.set(u"");
  dm.watermarkFlags.set(dm.watermarkFlags.get() & ~0x3);
  const std::u16string shared = CommonDataFilePath(u"InitDataFile3");
  if (!shared.empty()) {
    const int count = static_cast<int>(GetPrivateProfileIntW(u"WatermarkList", u"numDefine", 0, shared.c_str()));
    if (count > 0) ImportDataFileWatermarks(shared.c_str(), count);
  }
  dm.watermarkFlags.set(static_cast<WORD>(D.passCopy450.get()));
  WCHAR name[20];
  D.passCopyText452.copy(name, 20);
  dm.watermarkName.set(name);
}

void ResetFontDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const ModelDefaults& D = SourceOf(state, source).D;
  dm.pub.dmTTOption.set(D.UDOUTorBIT.get() ? DMTT_DOWNLOAD : DMTT_DOWNLOAD_OUTLINE);
  dm.usePrinterFonts.set(Has(state, kCapFontSubstitution) && D.UDUsePrinterFont.get() ? 1 : 0);
}

void ResetCodePrintDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const ModelDefaults& D = SourceOf(state, source).D;
  dm.codePrint.set(D.UDValCode.get());
  dm.codePrintPassword.set(D.UDValCode_del.get());
  dm.codePrintRegions.set(D.UDValCode_regions.get());
  dm.codePrintCustom[0].set(D.UDValCode_custom1.get());
  dm.codePrintCustom[1].set(D.UDValCode_custom2.get());
  dm.codePrintCustom[2].set(D.UDValCode_custom3.get());
  dm.codePrintDensity.set(D.UDValCode_density.get());
}

void ResetCodePrintPasswordDefaults(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const ModelDefaults& D = SourceOf(state, source).D;
  dm.codePrintPassword.set(D.UDValCode_del.get());
  dm.codePrintMode.set(D.UDValCode_off_lev.get());
}

namespace {

// Every page's loader in the order the pages depend on each other; the
// words no page owns come straight from the source's default block.
void LoadEveryPage(UiState* state, int source) {
  DriverDevmode& dm = *state->working;
  const ModelDefaults& D = SourceOf(state, source).D;
  ResetSetupPageDefaults(state, source);  // the long paper with it
  ResetPaperFeedDefaults(state, source);
  ResetJobOptionDefaults(state, source);
  ResetImagePageDefaults(state, source);
  ResetColorAdjustDefaults(state, source);
  ResetColorMatchingDefaults(state, source);
  dm.darkness.set(D.UDDarkness.get());
  dm.contrast.set(D.UDContrast.get());
  ResetDetailDefaults(state, source);
  ResetWatermarkDefaults(state, source);
  ResetFontDefaults(state, source);
  dm.overlayPrinting.set(static_cast<SHORT>(D.passCopy612.get() & 0xFFFF));
  ResetCodePrintDefaults(state, source);
  dm.codePrintLite.set(D.UDValCode_Lite.get());
  ResetCodePrintPasswordDefaults(state, source);
  MarkCustomSizeFields(dm);
}

}  // namespace

void ResetAllPagesToDefaults(UiState* state) { LoadEveryPage(state, kModelDefaultsSource); }

void ApplyDriverSettingToPages(UiState* state) { LoadEveryPage(state, kDriverSettingSource); }
