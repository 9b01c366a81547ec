/*
 * Builds the default record of a printer model from two sources, the model's capabilities and its
 * default settings. The record is cleared, filled group by group, and then checked and clamped;
 * the order matters because later steps read back what earlier ones stored, such as the duplex
 * unit, the scaling switch, the paper id and the quality. The printer variant only finds the
 * driver's model name and passes it on. The colour class, paper size and unit conversions are
 * separate functions that the builder calls.
 */
#include "driver/core/devmode_builder.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/core/cap_ini.h"
#include "driver/core/devmode_secrets.h"
#include "driver/core/devmode_valid.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/model_defaults.h"
#include "driver/core/user_papers.h"
#include "platform/memory/memory.h"
#include "platform/protect/protect.h"
#include "platform/spooler/spooler.h"

namespace {

// Narrows to 16 bits without a range check, so the caller must know the value fits.
SHORT S(LONG v) { return static_cast<SHORT>(v); }
WORD Bit(bool on, WORD bit) { return on ? bit : 0; }

// N-up order: one bit of four for a choice 0..3.
DWORD OrderBit(LONG choice, int shift) { return choice >= 0 && choice <= 3 ? (1u << choice) << shift : 0; }

}  // namespace

// Turns the stored tab position into a colour class and a tab number. The short menu has one entry
// less, which shifts the positions: the pair {2, 0} is position 3 there and position 4 otherwise.
// Without capabilities the long table applies, and a position outside the table gives {0, 0}.
ColourClass ColourClassOf(const ModelCaps* caps, const ModelDefaults& defaults) {
  const int t = defaults.UDColorTabPosition.get();
  const bool shortMenu = caps && (caps->flags.get() & kCapShortMenu);
  if (shortMenu) {
    switch (t) {
      case 1: return {1, 1};
      case 2: return {1, 0};
      case 3: return {2, 0};
      default: return {0, 0};
    }
  }
  switch (t) {
    case 1: return {1, 1};
    case 2: return {1, 2};
    case 3: return {1, 0};
    case 4: return {2, 0};
    default: return {0, 0};
  }
}

// Looks in three places according to the index: -2 the user's papers, -3 the long papers, 0 and
// above the model's table. On false, width and length are left as they were.
bool PaperSizeOf(const ModelCaps* caps, const DriverDevmode& dm, WORD paper, SHORT& width, SHORT& length) {
  // These ids carry no size of their own, so the record's custom size answers, and it must be
  // filled before this is called.
  if (paper == 256 || paper == 263 || paper == 264) {
    width = dm.customWidth.get();
    length = dm.customLength.get();
    return true;
  }
  const LONG index = FindPaperSizeIndex(caps, paper);
  WORD size[2] = {};
  // The empty branches are intended: the query in the condition has already filled size. If it
  // finds nothing, the chain goes on to the last test, where the negative index leads to false.
  if (index == -2 && QueryUserPaperList(caps, 5 | kQueryNoFilter, size, paper, nullptr) != kNone) {
  } else if (index == -3 && QueryLongPaperList(caps, 5 | kQueryNoFilter, size, paper) != kNone) {
  } else if (index < 0 || !GetPaperDimensions(caps, index, size)) {
    return false;
  }
  width = static_cast<SHORT>(size[0]);
  length = static_cast<SHORT>(size[1]);
  return true;
}

// Scales by 6000 / 10000 for millimetres or 6000 / 25400 for inches, adding half the divisor to
// round. 1000 gives 600 in millimetres, and 25400 gives 6000 in inches. The product has to fit in
// a LONG, which for 32 bits means magnitudes up to about 357,000.
LONG LongPaperToUiUnits(LONG value, bool millimetre) {
  // Rounding is done on the magnitude so that both signs behave alike: 9 and -9 give 5 and -5 in
  // millimetres, whereas adding 5000 to the negative product would give -4.
  const LONG magnitude = std::labs(value);
  const LONG converted = millimetre ? (magnitude * 6000 + 5000) / 10000 : (magnitude * 6000 + 12700) / 25400;
  return value < 0 ? -converted : converted;
}

// Fails only on a null record. Missing capabilities count as a model without any features, and
// missing model defaults are replaced by the built-in ones.
BOOL BuildDefaultDevmode(DriverDevmode* out, const ModelCaps* caps, LPCWSTR deviceName, LPCWSTR modelName) {
  if (!out) return FALSE;
  DriverDevmode& d = *out;
  // Everything not assigned below relies on this zero, including the custom size tested in step 13
  // and the pads.
  std::memset(&d, 0, sizeof d);
  // Kept as a pointer as well as through D, because step 4 writes the colour class back and must
  // not do so for the built-in defaults.
  ModelDefaults* shared = GetModelDefaults(modelName);
  const ModelDefaults& D = shared ? *shared : BuiltInModelDefaults();
  const DWORD flags = caps ? caps->flags.get() : 0;
  auto has = [&](DWORD f) { return (flags & f) != 0; };
  DEVMODEW& p = d.pub;

  // 1. Names and header.
  d.modelName.set(modelName, 31);
  // The limit of 31 keeps the last of the 32 characters for the terminator.
  p.dmDeviceName.set(deviceName, 31);
  p.dmSpecVersion.set(DM_SPECVERSION);
  p.dmDriverVersion.set(kDriverDevmodeVersion);
  p.dmSize.set(sizeof(DEVMODEW));
  // dmSize and dmDriverExtra together tell the spooler the length of the record, 220 + 4204 =
  // 4424.
  p.dmDriverExtra.set(kDriverExtra);

  // 2. Quality and paper.
  p.dmPrintQuality.set(GetDefaultResolution(caps));
  // Kept for later steps: it is also the fit-to-page output paper and the fallback when the paper
  // id is not found in step 13.
  const WORD defaultPaper = caps ? GetPaperSizeId(caps, static_cast<LONG>(caps->papers.defaultIndex.get())) : 0;
  p.dmPaperSize.set(static_cast<SHORT>(defaultPaper));

  // 3. The plain defaults.
  p.dmOrientation.set(D.UDOrientation.get());
  p.dmCopies.set(D.UDCopies.get());
  p.dmDefaultSource.set(static_cast<SHORT>(GetPaperSourceId(caps, -1)));
  p.dmBitsPerPel.set(static_cast<DWORD>(D.UDDepth.get()));
  d.darkness.set(D.UDDarkness.get());
  d.contrast.set(D.UDContrast.get());
  d.defaultCopies.set(D.UDCopies.get());
  d.imageMode.set(1);
  d.selector426.set(1);
  d.selector434.set(2);
  d.scalePreset.set(-1);
  d.patternScale.set(1);
  d.one448.set(1);
  d.selector454.set(1);
  d.densitySelector.set(2);
  d.mediaType = static_cast<BYTE>(caps ? GetMediaTypeId(caps, caps->media.defaultIndex.get()) : 0);
  d.selector462.set(1);
  d.basePatternScale.set(1);
  d.tonerSave.set(D.UDTonerSave.get());
  d.watermarkFlags.set(static_cast<WORD>(D.passCopy450.get()));
  {
    WCHAR name[20];
    D.passCopyText452.copy(name, 20);
    d.watermarkName.set(name);
  }
  d.printOffsetX.set(D.UDOffsetX.get());
  d.printOffsetY.set(D.UDOffsetY.get());
  d.autoTray.set(D.UDautotray.get() ? 1 : 0);
  // The sense is reversed here, unlike that of portraitDirection in step 8.
  d.landscapeDirection.set(D.UDLandDirect.get() == 0 ? 1 : 0);
  d.one806.set(1);
  // Needs both the capability and the model default, so a default alone cannot switch printer
  // fonts on.
  d.usePrinterFonts.set(has(kCapFontSubstitution) && D.UDUsePrinterFont.get() ? 1 : 0);
  d.blackFinishFlag.set(D.UDBlackFinish.get() == 2 ? 0 : 1);
  d.colorImageSmooth.set(D.UDColorImageSmooth.get());
  d.flag904.set(1);
  d.halftone.set(D.UDhalftone.get());
  d.colorAdjust.set(D.UDcoloradjust.get());
  d.colorAdjustOption.set(D.UDcoloradjustOpt.get());
  d.colorDarkness.set(D.UDColorDarkness.get());
  d.colorContrast.set(D.UDColorContrast.get());
  d.sourceOption.set(static_cast<WORD>(D.UDSouceOption.get()));
  d.coverPrint.set(D.UDCoverPrint.get());
  d.coverSource.set(D.coverSourceId.get());
  d.coverThickness.set(D.UDCoverPrintThick.get());
  d.defaultsCopy310.set(D.passCopy310.get());
  d.defaultsCopy312.set(D.passCopy312.get());
  d.mpTrayIsManual.set(D.UDMPFisManual.get());
  // The order is that of the envCheck slots in the record.
  const SHORT env[7] = {D.UDEnvWarningDlg.get(), D.UDFreeHdd_General32.get(), D.UDFreeMem_General32.get(),
                        D.UDFreeGdi_General32.get(), D.UDFreeHdd_DTP32.get(), D.UDFreeMem_DTP32.get(),
                        D.UDFreeGdi_DTP32.get()};
  for (int i = 0; i < 7; ++i) d.envCheck[i].set(env[i]);
  d.settingHasPaper.set(D.UDDriverSetting_Pinfof.get());
  d.envCheckOn.set(D.UDEnableEnv.get());
  d.paperFeed.set(static_cast<WORD>(Bit(D.UDsizechk.get() != 0, 0x1) |
                                    Bit(has(kCapA3Printer) && D.UDLongEdge.get() != 0, 0x2)));
  const SHORT cmy = D.UDCMYDensity.get();
  // Only these four values are kept; 5, for example, becomes 0.
  d.cmyDensity.set(cmy == 0 || cmy == 16 || cmy == 17 || cmy == 18 ? cmy : 0);
  const int8_t gpro[7] = {D.UDGProColorMode.get(),  D.UDGProInRGBProf.get(),  D.UDGProInCMYKProf.get(),
                          D.UDGProOutProfile.get(), D.UDGProRndrIntent.get(), D.UDGProPrecision.get(),
                          D.UDGProBlackMode.get()};
  // Passing through BYTE keeps the bit pattern of negative defaults.
  for (int i = 0; i < 7; ++i) d.gproColor[i] = static_cast<BYTE>(gpro[i]);
  d.textGraphicsBlack = static_cast<BYTE>(D.UDGProTxeGraBlack.get());
  d.punchUnit = static_cast<BYTE>(D.UDfPunchUnit.get());
  d.finishPosition = static_cast<BYTE>(D.UDfPosition.get());
  d.staplePosition = static_cast<BYTE>(D.UDfStaplePos.get());
  d.punchHoles = static_cast<BYTE>(D.UDfPunchHole.get());
  d.tonerSave100.set(D.UDbTonerSave_100.get());
  d.tonerSaveItem.set(D.UDsTonerSaveItem.get());
  d.mptSizeCheck.set(D.UDsizechk_MPT.get());
  d.icPrintName.set(D.UDICPrint_Name.get());
  d.redOnBlackDialog.set(D.UDRedOnBlackStupDlg.get());
  d.trueBlackSave.set(static_cast<WORD>(D.UDTrue_K_Save.get()));
  const LONG rgb[6] = {D.UDK_RGB_LimitColor.get(),     D.UDK_RGB_LimitMono.get(),   D.UDK_RGB_ThresholdColor.get(),
                       D.UDK_RGB_ThresholdMono.get(), D.UDK_RGB_DensityColor.get(), D.UDK_RGB_DensityMono.get()};
  for (int i = 0; i < 6; ++i) d.blackRgb[i].set(static_cast<DWORD>(rgb[i]));
  d.tonerSaveColor.set(D.UDTonerSaveValueColor.get());
  d.tonerSaveMono.set(D.UDTonerSaveValueMono.get());
  d.monoTonerSave.set(D.UDbMonoTonerSave.get());

  // 4. The colour class.
  ColourClass k = ColourClassOf(caps, D);
  d.colorTab.set(k.colorTab);
  // Stores the class in the shared defaults of the model, so building a record has an effect
  // beyond the record itself.
  if (shared) shared->colourClass.set(k.k);
  d.colorMode.set(k.k != 0 ? 1 : 0);
  // With colour on, class 2 still prints monochrome but keeps colorFlag at 1. With colour off,
  // colorFlag stays 0.
  if (D.UDfColor.get() == 1) {
    d.colorFlag.set(1);
    p.dmColor.set(k.k == 2 ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
  } else {
    p.dmColor.set(DMCOLOR_MONOCHROME);
  }

  // 5. Layout.
  LONG layout = D.UDdwFinishingMode.get();
  // A booklet needs a model that can duplex and an installed duplex unit; if either is missing the
  // layout falls back to N-up. This must come before the band sizes, which depend on it.
  if (layout == 1 && (!has(kCapDuplex) || D.UDDuplex.get() == 0)) layout = 0;
  d.layoutMode.set(layout);
  if (has(kCapDuplex)) {
    p.dmDuplex.set(D.UDdmDuplex.get());
    d.bandAreaBooklet.set(D.UDBandArea_BookLet.get());
  }
  d.bandAreaNup.set(D.UDBandArea_Nup.get());
  d.bandWidthNup.set(D.UDBandWidth_Nup.get());
  d.bandWidthBooklet.set(D.UDBandWidth_BookLet.get());
  const bool booklet = layout == 1;
  // Takes the values from the defaults, not from the fields above, because bandAreaBooklet may
  // have been left at 0.
  d.bandArea.set(booklet ? D.UDBandArea_BookLet.get() : D.UDBandArea_Nup.get());
  d.bandWidth.set(booklet ? D.UDBandWidth_BookLet.get() : D.UDBandWidth_Nup.get());
  d.pagesPerSheet.set(1);
  d.nupColumns.set(1);
  d.nupRows.set(1);
  // The landscape bit moves up 16 places, so choice 2 gives 0x4 << 16 = 0x40000.
  d.nupOrder.set(OrderBit(D.UDmultiPort.get(), 0) | OrderBit(D.UDmultiLand.get(), 16));
  d.pageBorder.set(D.UDdwPageBorder.get());
  d.nupIndex.set(D.UDmultipage.get());
  d.bookletSignature.set(D.UDdwSignature.get());
  d.bookletFlags.set(Bit(D.UDRightToLeft.get() != 0, 0x2) | Bit(D.UD2UP.get() != 0, 0x20) |
                     Bit(D.UDSyncOrderBooklet.get() != 0, 0x40) | Bit(D.UDReverseBooklet.get() != 0, 0x80));
  const LONG enlarge = D.UDEnlarge.get();
  // Any index other than 1 and 2 gives two sheets; the index itself is stored unchanged below.
  d.posterSheets.set(enlarge == 1 ? 4 : enlarge == 2 ? 9 : 2);
  d.posterColumns.set(D.UDCstmX.get());
  d.posterRows.set(D.UDCstmY.get());
  d.posterFlags.set(Bit(D.UDDirectionAuto.get() != 0, 0x1) | Bit(D.UDDirectionPort.get() != 0, 0x2) |
                    Bit(D.UDRegistMarks.get() != 0, 0x4) | Bit(D.UDOverlap.get() != 0, 0x8));
  d.registrationColor.set(static_cast<DWORD>(D.UDdwRegistColor.get()));
  d.overlapWidth.set(D.UDOverlapWidth.get());
  d.posterSizeIndex.set(enlarge);

  // 6. Fit to page.
  d.fitPaperId.set(defaultPaper);
  d.fitFlags.set(D.UDfitpage.get() ? 1 : 0);

  // 7. Fonts and rendering.
  if (has(kCapResidentFont)) {
    d.renderMode.set(0);
    d.fontMode.set(2);
    // Changes the local copy only. The class in the shared defaults, colorMode and dmColor are
    // already written and stay as they are; only colorOutput on the next line sees it.
    if (has(kCapMonochrome)) k.k = 2;
    d.colorOutput.set(k.k == 2 ? 0 : 1);
  } else {
    d.renderMode.set(1);
    d.fontMode.set(1);
  }
  p.dmTTOption.set(D.UDOUTorBIT.get() ? DMTT_DOWNLOAD : DMTT_DOWNLOAD_OUTLINE);

  // 8. Job and detail words, scaling.
  d.jobType.set(D.UDwJobType.get());
  d.outputBin.set(D.UDOutputBin.get());
  d.outputBinCopy.set(D.UDOutputBin.get());
  const SHORT cript = D.UDCriptJobOnly.get();
  d.installedOptions.set(static_cast<WORD>(
      Bit(D.UDFinisher.get() != 0, kOptFinisher) | Bit(D.UDHdd.get() != 0, kOptHardDisk) |
      Bit(cript == 1 || cript == 2, kOptEncryptedOnly) | Bit(D.UDDuplex.get() != 0, kOptDuplexUnit) |
      Bit(D.UDCardAuth.get() != 0, kOptCardAuth)));
  // The bits 0x1A are set for every model, so the result is 0x1A or 0x1B.
  d.jobOptions.set(0x1A | (D.UDdwJobTypeOption.get() ? 0x1u : 0u));
  const SHORT blackFinish = D.UDBlackFinish.get();
  // Value 2 gives mode 3 here and render bit 0x4, value 1 gives 0 and 0x2, any other gives 1 and
  // 0x1.
  d.blackFinishMode.set(blackFinish == 2 ? 3 : blackFinish == 1 ? 0 : 1);
  d.sendColorFiles.set(1);
  d.driverCollate.set(D.UDfCollate.get());
  d.colorProcessMode.set(D.UDColorProcessMode.get());
  d.imageThinning.set(D.UDImageThinOut.get());
  d.portraitDirection.set(D.UDPortDirect.get() ? 1 : 0);
  d.detailBits.set(static_cast<WORD>(
      Bit(D.UDfDriverExpand.get() != 0, kDetailDriverScaling) | Bit(D.UDAdjLine.get() != 0, 0x8) |
      Bit(D.UDAP_Collate.get() != 0, kDetailAppCollate) | Bit(D.UDMaintenanceCycle.get() != 0, 0x20) |
      Bit(D.UDJobSpool.get() != 0, 0x40) | Bit(D.UDTIFF.get() != 0, 0x80) | Bit(D.UDBlackLetter.get() != 0, 0x1000) |
      Bit(D.UDSpoolEMF.get() != 0, 0x8000)));
  WORD render = Bit(D.UDRop_MultiColor.get() != 0, 0x100);
  if (has(kCapMKK)) {
    render |= blackFinish == 2 ? 0x4 : blackFinish == 1 ? 0x2 : 0x1;
    render |= Bit(D.UDAlMatte.get() != 0, 0x20) | Bit(D.UDPopBlkGen.get() != 0, 0x1000);
  }
  d.renderOptions.set(render);
  d.count1064.set(2);
  d.overprint.set(static_cast<WORD>(D.UDfOverPrint.get()));
  d.finishing.set(D.UDfStaplePos.get() ? 1 : 0);
  // Read back from detailBits, so that word must be complete by now. Step 11 uses the result
  // again.
  const bool driverScaling = d.detailBits.get() & kDetailDriverScaling;
  if (driverScaling) {
    p.dmScale.set(100);
    d.driverScale.set(D.UDdmScale.get());
  } else {
    d.driverScale.set(100);
    p.dmScale.set(D.UDdmScale.get());
  }

  // 9. Long paper and code print.
  d.longPaperCut.set(D.UDPaperCut.get());
  d.longPaperWidth.set(D.longPaperWidth.get());
  d.longPaperLength.set(D.longPaperHeight.get());
  d.longPaperPrintMode.set(D.UDSLP_PrtMode.get());
  d.longPaperAdjustMode.set(D.UDSLP_AdjMode.get());
  d.longPaperStart.set(D.UDSLP_Start.get());
  d.longPaperCutAt.set(D.UDSLP_Cut.get());
  d.longPaperMargin.set(static_cast<WORD>(D.UDSLP_Margin.get()));
  d.lpUiCut.set(D.UDPaperCut.get());
  d.lpUiPrintMode.set(D.UDSLP_PrtMode.get());
  d.lpUiAdjustMode.set(D.UDSLP_AdjMode.get());
  d.lpUiMargin.set(static_cast<WORD>(D.UDSLP_Margin.get()));
  d.lpCustomStart.set(D.UDSLP_Start_UI.get());
  d.lpCustomCut.set(D.UDSLP_Cut_UI.get());
  d.lpCutOnFly.set(D.UDSLP_CutFly.get());
  d.lpUiCutOnFly.set(D.UDSLP_CutFly.get());
  d.lpPrintRegionOff.set(D.UDSLP_PrtRgnOFF.get());
  d.lpDisplayUnit.set(D.UDDispTypeSLP.get());
  d.lpCutMode.set(D.UDSLP_CutMode.get());
  d.lpUiCutMode.set(D.UDSLP_CutMode.get());
  d.lpDisabled.set(D.UDSLP_Disable.get());
  // 254 units of 0.1 mm make 1000 thousandths of an inch, and 127 rounds to the nearest.
  d.lpWidthInch.set(S((d.longPaperWidth.get() * 1000 + 127) / 254));
  // Goes to WORD and not through S, since long papers pass 32767.
  d.lpLengthInch.set(static_cast<WORD>((d.longPaperLength.get() * 1000 + 127) / 254));
  d.lpUiWidthInch.set(d.lpWidthInch.get());
  d.lpUiLengthInch.set(d.lpLengthInch.get());
  d.lpMarginConverted.set(S((static_cast<LONG>(d.longPaperMargin.get()) * 10000 + 3000) / 6000));
  const bool mm = d.lpDisplayUnit.get() != 0;
  // Uses lpCustomStart, stored above, and the unit just read from lpDisplayUnit.
  d.lpUiStart.set(LongPaperToUiUnits(d.lpCustomStart.get(), mm));
  const LONG cut = d.lpCustomCut.get();
  d.lpUiCutAt.set(mm ? (cut * 6000 + 5000) / 10000 : (cut * 6000 + 12700) / 25400);
  d.codePrint.set(D.UDValCode.get());
  d.codePrintPassword.set(D.UDValCode_del.get());
  d.codePrintCustom[0].set(D.UDValCode_custom1.get());
  d.codePrintCustom[1].set(D.UDValCode_custom2.get());
  d.codePrintCustom[2].set(D.UDValCode_custom3.get());
  d.codePrintDensity.set(D.UDValCode_density.get());
  d.codePrintRegions.set(D.UDValCode_regions.get());
  d.codePrintMode.set(D.UDValCode_off_lev.get());
  d.codePrintLite.set(D.UDValCode_Lite.get());
  d.codePrintAccess.set(D.UDValCode_Access.get());
  d.codePrintType.set(D.UDValCode_Type.get());

  // 10. Fields and collate.
  DWORD fields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR |
                 DM_BITSPERPEL;
  // Offers duplex only when the unit is installed, whatever dmDuplex holds.
  if (d.installedOptions.get() & kOptDuplexUnit) fields |= DM_DUPLEX;
  p.dmFields.set(fields);
  p.dmCollate.set(D.UDdmCollate.get());
  // Runs once dmFields and dmCollate are in the record. Step 11 then reads dmFields again instead
  // of reusing the local value, so that a change made here is not overwritten.
  UpdateCollateField(d.bytes());

  // 11. The scale field.
  fields = p.dmFields.get();
  // DM_SCALE is offered only when dmScale carries the real scale. With driver scaling dmScale is a
  // fixed 100 and the bit is cleared; with the model's scale field off it is cleared in both
  // cases.
  if (D.UDScaleField.get() != 0) {
    if (driverScaling)
      fields &= ~DM_SCALE;
    else
      fields |= DM_SCALE;
  } else {
    if (driverScaling) d.scalingOff.set(1);
    fields &= ~DM_SCALE;
  }
  p.dmFields.set(fields);

  // 12. Orientation and resolution.
  if (p.dmOrientation.get() != DMORIENT_PORTRAIT && p.dmOrientation.get() != DMORIENT_LANDSCAPE)
    p.dmOrientation.set(DMORIENT_PORTRAIT);
  const SHORT q = p.dmPrintQuality.get();
  // Accepts the levels -4 to -1 and resolutions from 300 to 1200. 0 and 200 are replaced by the
  // model's default resolution, 600 is kept.
  if ((q < 0 && q < -4) || (q >= 0 && (q < 300 || q > 1200))) p.dmPrintQuality.set(GetDefaultResolution(caps));
  const SHORT ui = D.UDUiQuality.get();
  d.uiQuality.set(ui >= -4 && ui <= -1 ? ui : -3);
  // Has to follow the check above, so that a negative quality copied from here is a valid level.
  if (p.dmPrintQuality.get() < 0 && p.dmPrintQuality.get() != d.uiQuality.get())
    d.uiQuality.set(p.dmPrintQuality.get());
  {
    // A local copy, because ResolveResolution takes a pointer and the stored uiQuality is not to
    // change with it.
    SHORT level = d.uiQuality.get();
    const SHORT dpi = ResolveResolution(caps, &level);
    d.pageMemoryKB.set(static_cast<LONG>(ComputePrinterMemoryKB(caps, 0, dpi)));
  }

  // 13. Paper.
  if (FindPaperSizeIndex(caps, static_cast<WORD>(p.dmPaperSize.get())) == -1)
    p.dmPaperSize.set(static_cast<SHORT>(defaultPaper));
  // The custom size is still 0 here, so any positive minimum brings in the model's default size.
  // It must be settled before PaperSizeOf below, which reads it for the custom papers.
  if (const SizeLimits* l = GetCustomSizeLimits(caps)) {
    const SHORT w = d.customWidth.get(), h = d.customLength.get();
    if (w > l->maxWidthMm.get() || w < l->minWidthMm.get() || h > l->maxHeightMm.get() || h < l->minHeightMm.get()) {
      d.customWidth.set(D.defaultPaperWidth.get());
      d.customLength.set(D.defaultPaperHeight.get());
      d.fitPaperWidth.set(D.defaultPaperWidth.get());
      d.fitPaperLength.set(D.defaultPaperHeight.get());
    }
  }
  {
    const WORD paper = static_cast<WORD>(p.dmPaperSize.get());
    const LONG index = FindPaperSizeIndex(caps, paper);
    SHORT w = 0, h = 0;
    // If no size is found, dmPaperWidth and dmPaperLength keep their 0.
    if (PaperSizeOf(caps, d, paper, w, h)) {
      p.dmPaperWidth.set(w);
      p.dmPaperLength.set(h);
    }
    // For custom, user-defined and long papers the id does not tell the size, so the record also
    // declares its width and length as valid.
    if (paper == 256 || paper == 263 || paper == 264 || index == -2 || index == -3)
      p.dmFields.set(p.dmFields.get() | DM_PAPERLENGTH | DM_PAPERWIDTH);
    d.longPaperFlags.set(IsLongPaperId(paper) ? 1 : 0);
  }

  // 14. Source and copies.
  const WORD source = static_cast<WORD>(p.dmDefaultSource.get());
  // The source is replaced only when neither list knows it.
  if (FindPaperSourceIndex(caps, source) == kNone && FindExtraPaperSourceIndex(caps, source) == kNone)
    p.dmDefaultSource.set(static_cast<SHORT>(GetPaperSourceId(caps, -1)));
  if (p.dmCopies.get() < 1 || p.dmCopies.get() > 999) p.dmCopies.set(1);

  // 15. The closing clamps. A scale of 0 from the data files would reach
  // the graphics module's divisions: it is 100, as a scale the merge takes.
  ClampImageMode(d);
  // Each call names a field, its range and a replacement value.
  ClampRange(d.darkness, -50, 50, 0);
  ClampRange(d.contrast, -50, 50, 0);
  ClampRange(d.scalePreset, -1, 6, -1);
  ClampRange(d.patternScale, 0, 4, 0);
  ClampRange(d.densitySelector, 0, 4, 2);
  ClampRange(d.flag460, 0, 1, 0);
  ClampRange(d.selector794, 0, 3, 0);
  ClampRange(d.tonerSave, 0, 2, 0);
  ClampTrueBlackSave(d);
  ClampBlackRgb(d);
  ClampRange(d.selector434, 0, 2, 2);
  ClampSelector462(d);
  ClampRange(d.manualDuplex, 0, 1, 0);
  ClampRange(d.tonerSaveColor, -100, 100, 30);
  ClampRange(d.tonerSaveMono, -100, 100, 30);
  // Both scales are covered, since step 8 may have put the model's value in either of them.
  ClampScale(p.dmScale);
  ClampScale(d.driverScale);

  // 16. Compression, country and the code-print password, kept protected.
  d.flateCompression.set(D.compressionSupported.get());
  d.flateLevel.set(D.compressionLevel.get());
  d.letterCountry.set(D.letterCountry.get());
  d.appQuality.set(D.UDAPQuality.get());
  d.superColor.set(D.UDSuperColor.get());
  d.flag2790.set(1);
  d.colorDensity.set(D.UDColorDensity.get());
  d.fontAliasOff.set(D.UDbDisableFontAlias.get());
  const SHORT autoBlack = D.UDAutoColorBkMode.get();
  d.autoColorBlackMode.set(autoBlack == 0 || autoBlack == 2 || autoBlack == 3 ? autoBlack : 1);
  d.patternSize.set(D.UDPatternSize.get());
  d.monoSetupDialog.set(D.UDMonoStupDlg.get());
  d.customSizeMax.set(D.UDCustomSizeMaxNum.get());
  d.uaUseLogin.set(D.UDUA_UseWinLogin.get());
  d.uaGuest.set(D.UDUA_Guest.get());
  d.uaSaveUserInfo.set(D.UDUA_SaveUserInfo.get());
  d.trapping.set(D.UDNTrapp.get());
  d.fixedWatermark.set(D.UDFixWMK.get());
  d.preview.set(D.UDPreview.get());
  {
    WCHAR password[17];
    // Room for 16 characters and a terminator. The readable text lives only in this buffer,
    // between this call and the wipe.
    D.UDValCode_Pass.copy(password, 17);
    StoreCodePrintPassword(d, password);
    // A plain memset of a buffer that is about to go out of scope may be optimised away;
    // SecureZeroMemory is not.
    SecureZeroMemory(password, sizeof password);
  }

  // Fields whose model defaults may lie outside the sets the merge keeps:
  // a default is a record the merge leaves as it is. The bits per pel
  // follow the quality, as the merge and the quality buttons set them.
  ClampImageThinning(d);
  ClampLongPaperCutAt(d);
  ClampCodePrintType(d);
  // Replaces the depth stored in step 3 and must come after step 12, where uiQuality gets its
  // final value.
  p.dmBitsPerPel.set(BitsPerPelOfQuality(flags, d.uiQuality.get()));
  return TRUE;
}

// The record is left untouched when the driver information cannot be obtained.
BOOL BuildDefaultDevmodeForPrinter(DriverDevmode* out, LPCWSTR deviceName, HANDLE printer) {
  if (!out) return FALSE;
  // Level 2 makes the block a DRIVER_INFO_2W, whose strings lie in the same allocation; info must
  // therefore outlive the reading of pName.
  const ze::GlobalBlock info(GetPrinterDriverAlloc(printer, 2));
  if (!info) return FALSE;
  const auto* driver = static_cast<const DRIVER_INFO_2W*>(info.get());
  // A null name becomes an empty text, so both calls below get a valid pointer.
  const std::u16string model = driver->pName ? driver->pName : u"";
  return BuildDefaultDevmode(out, GetModelCaps(model.c_str()), deviceName, model.c_str());
}
