/*
 * Puts default values back into the working DEVMODE, one function for each group of settings. Each
 * function opens a Source, which is either the model's default record or the sheet's saved
 * setting, and reads its values by byte offset. StrataResetAllPagesToDefaults runs them in a fixed
 * order that matters: later resets read fields written by earlier ones, such as the print quality,
 * the print mode and the low bits of colorFlags. The sheet's own capability flags decide some
 * values whatever the source is.
 */
#include "driver/strata/ui/page_defaults.h"

#include <cstring>
#include <memory>

#include "driver/core/lookups.h"
#include "driver/core/user_papers.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"

namespace {

constexpr DWORD kResidentFont = 0x2;
constexpr DWORD kA3Printer = 0x8;
constexpr DWORD kOrientationLinked = 0x20;
constexpr DWORD kSubstitutionDefault = 0x800;
constexpr DWORD kMonochrome = 0x8000;
constexpr DWORD kMkk = 0x20000;
constexpr DWORD kSheetOwnFlags = kResidentFont | kOrientationLinked | kMkk;
constexpr WORD kDuplexUnit = 0x8;
constexpr DWORD kPaperFields = DM_PAPERLENGTH | DM_PAPERWIDTH;

// The records of one source; null defaults when the model is not loaded.
struct Source {
  const StrataModelDefaults* d = nullptr;
  const StrataModelCaps* caps = nullptr;
  DWORD flags = 0;        // the source's, with the sheet's own bits
  bool paperRule = true;  // the paper fields follow the source
  // `width` is the size of the value in bytes. Without a default record everything reads as 0, so
  // a reset then writes zeros, or what its mapping makes of 0, instead of stopping.
  LONG S(WORD offset, int width = 2) const { return d ? StrataDefault(*d, offset, width) : 0; }
};

Source Open(const StrataUiState* s, WORD source) {
  Source r;
  const StrataDevmode& dm = *s->working;
  WCHAR model[33] = {};
  dm.modelName.copy(model, 33);
  // Asking for the saved source when the sheet holds no saved setting falls back to the model's
  // record and the sheet's capabilities.
  if (source == kStrataSavedSource && s->hasSavedSetting) {
    r.d = &s->savedDefaults;
    r.caps = &s->savedCaps;
  } else {
    r.d = StrataFindModelDefaults(model);
    r.caps = &s->caps;
  }
  const DWORD sheet = s->caps.flags.get();
  // Resident font, orientation link and MKK always come from the sheet, the other bits from the
  // source. Source flags 0x8008 with sheet flags 0x22 give 0x802A.
  r.flags = (r.caps->flags.get() & ~kSheetOwnFlags) | (sheet & kSheetOwnFlags);
  // The model source always resets the paper fields; the saved source does so when its Pinfof
  // value is nonzero.
  r.paperRule = source != kStrataSavedSource || r.S(sdef::UDDriverSetting_Pinfof) != 0;
  return r;
}

bool DuplexInstalled(const StrataDevmode& dm) { return (dm.installedOptions.get() & kDuplexUnit) != 0; }

// In a DEVMODE the length and width fields override the paper size, so their bits are set for
// DMPAPER_USER and cleared for any other paper, where stale bits would win over the chosen size.
void SetPaperFields(StrataDevmode& dm) {
  DWORD f = dm.pub.dmFields.get();
  dm.pub.dmFields.set(dm.pub.dmPaperSize.get() == DMPAPER_USER ? f | kPaperFields : f & ~kPaperFields);
}

void ResetPaper(StrataUiState* s, const Source& src) {
  StrataDevmode& dm = *s->working;
  const StrataModelCaps& caps = *src.caps;
  const LONG def = static_cast<LONG>(caps.papers.defaultIndex.get());
  // A default index up to 284 is a row of the paper table and is turned into its paper id; a
  // higher one, such as 290, is already the id.
  const SHORT paper = def <= 284 ? static_cast<SHORT>(StrataGetPaperSizeId(&caps, def)) : static_cast<SHORT>(def);
  dm.pub.dmPaperSize.set(paper);
  const LONG savedWidth = src.S(sdef::defaultPaperWidth), savedLength = src.S(sdef::defaultPaperLength);
  // These three ids have no fixed size in the table; their size is the source's stored width and
  // length, which also become the custom size.
  if (paper == 256 || paper == 263 || paper == 264) {
    dm.customWidth.set(static_cast<SHORT>(savedWidth));
    dm.customLength.set(static_cast<SHORT>(savedLength));
    dm.pub.dmPaperWidth.set(dm.customWidth.get());
    dm.pub.dmPaperLength.set(dm.customLength.get());
  } else if (paper <= 284) {
    const LONG row = StrataFindPaperSizeIndex(&caps, paper);
    if (row >= 0 && row <= caps.papers.count.get()) {
      WORD size[2] = {};
      StrataGetPaperDimensions(&caps, row, size);
      dm.pub.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      dm.pub.dmPaperLength.set(static_cast<SHORT>(size[1]));
      // With the sheet's own capabilities the custom size starts out equal to the chosen paper. A
      // saved setting brings its own custom size, which is kept apart from the paper's.
      const bool own = src.caps == &s->caps;
      dm.customWidth.set(own ? static_cast<SHORT>(size[0]) : static_cast<SHORT>(savedWidth));
      dm.customLength.set(own ? static_cast<SHORT>(size[1]) : static_cast<SHORT>(savedLength));
    }
  } else {
    UserPaperRecord record{};
    // Paper ids above 284 are user papers, looked up by id. If the query fails, the earlier width
    // and length stay.
    if (StrataQueryUserPaperList(&s->caps, 7, &record, static_cast<WORD>(paper), nullptr)) {
      dm.pub.dmPaperWidth.set(static_cast<SHORT>(record.width.get()));
      dm.pub.dmPaperLength.set(static_cast<SHORT>(record.length.get()));
    }
    dm.customWidth.set(static_cast<SHORT>(savedWidth));
    dm.customLength.set(static_cast<SHORT>(savedLength));
  }
  dm.dispType.set(static_cast<SHORT>(src.S(sdef::UDIntraySize + 12)));  // S+2394
  // -1 means the default is an extra source: with an extra default index of 2, row 258 is looked
  // up.
  const LONG sourceIndex = caps.sources.defaultIndex.get();
  // Rows from 256 address the extra-source list.
  const SHORT bin = StrataGetPaperSourceId(
      &caps, sourceIndex == -1 ? 256 + static_cast<LONG>(caps.extraSources.defaultIndex.get()) : sourceIndex);
  dm.pub.dmDefaultSource.set(bin);
  dm.mediaType.set(static_cast<SHORT>(StrataGetMediaTypeId(&caps, caps.media.defaultIndex.get())));
}

// Run this after ResetPaper: the swap of columns and rows depends on the paper id and the custom
// size it sets.
void ResetLayout(StrataDevmode& dm, const Source& src) {
  LONG layout = src.S(sdef::UDdwFinishingMode, 4);
  // Layout 1 is the booklet, which needs the duplex unit; without the unit it falls back to 0.
  if (layout == 1 && !DuplexInstalled(dm)) layout = 0;
  dm.dwFinishingMode.set(layout);
  // Pages, columns and rows, chosen by the multipage index. Index 3 gives 6 pages in 2 columns and
  // 3 rows; an index outside 0 to 6 gives one page.
  static const LONG kNup[][3] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4}};
  const LONG index = src.S(sdef::UDmultipage, 4);
  const LONG* n = kNup[index >= 1 && index <= 6 ? index : 0];
  LONG columns = n[1], rows = n[2];
  const SHORT paper = dm.pub.dmPaperSize.get();
  // For these papers the grid is turned: 6 pages become 3 columns by 2 rows. Square layouts are
  // unaffected.
  if (paper > 283 || paper == 69 || (paper == 256 && dm.customLength.get() < dm.customWidth.get())) {
    std::swap(columns, rows);
  }
  dm.pagesPerSheet.set(n[0]);
  dm.nupColumns.set(columns);
  dm.nupRows.set(rows);
  // The order word: the portrait order in the low word, the landscape bit above.
  LONG order = static_cast<LONG>(dm.multiPort.get()) | (static_cast<LONG>(dm.multiLand.get()) << 16);
  const LONG portrait = src.S(sdef::UDmultiPort, 4);
  // A valid portrait value replaces the whole word, old landscape bits included; an invalid one
  // keeps both old halves. Portrait 2 and landscape 1 give 0x4 and then 0x20004, stored as
  // multiPort 4 and multiLand 2.
  if (portrait >= 0 && portrait <= 3) order = 1 << portrait;
  const LONG landscape = src.S(sdef::UDmultiLand, 4);
  if (landscape >= 0 && landscape <= 3) order |= 0x10000 << landscape;
  dm.multiPort.set(static_cast<WORD>(order & 0xFFFF));
  dm.multiLand.set(static_cast<WORD>(order >> 16));
  dm.dwPageBorder.set(src.S(sdef::UDdwPageBorder, 4));
  dm.multipage.set(index);
  dm.field248.set(0);
  dm.field260.set(0);
  dm.field264.set(0);
  dm.field316.set(0);
  dm.bookletSignature.set(src.S(sdef::UDdwSignature, 4));
  dm.bookletFlags.set((src.S(sdef::UDRightToLeft, 4) ? 0x2u : 0u) | (src.S(sdef::UD2UP, 4) ? 0x20u : 0u));
  const LONG enlarge = src.S(sdef::UDEnlarge, 4);
  // Choices 1, 2 and 3 become 4, 9 and -1, and all others 2. The unmapped choice is kept as well,
  // in `enlarge`.
  dm.enlargeFactor.set(enlarge == 1 ? 4 : enlarge == 2 ? 9 : enlarge == 3 ? -1 : 2);
  dm.cstmX.set(src.S(sdef::UDCstmX, 4));
  dm.cstmY.set(src.S(sdef::UDCstmY, 4));
  dm.posterFlags.set((src.S(sdef::UDRegistMarks, 4) ? 0x4u : 0u) | (src.S(sdef::UDOverlap, 4) ? 0x8u : 0u) |
                     (src.S(sdef::UDDirectionPort, 4) ? 0x2u : 0u) | (src.S(sdef::UDDirectionAuto, 4) ? 0x1u : 0u));
  dm.dwRegistColor.set(static_cast<DWORD>(src.S(sdef::UDdwRegistColor, 4)));
  dm.overlapWidth.set(src.S(sdef::UDOverlapWidth, 4));
  dm.enlarge.set(enlarge);
}

}  // namespace

// The limits are inclusive: 4096 is class 0, 4097 and 12288 are class 1. Above 36864 the result is
// 0 again.
int StrataMemoryClassOf(LONG kb) {
  if (kb <= 4096) return 0;
  if (kb <= 12288) return 1;
  if (kb <= 20480) return 2;
  if (kb <= 36864) return 3;
  return 0;
}

extern "C" void StrataResetSetupPageDefaults(StrataUiState* s, WORD source) {
  if (!s || !s->working) return;
  // Comes before ResetPaper, which may look up a user paper.
  StrataReloadUserPaperListForReset();
  const Source src = Open(s, source);
  StrataDevmode& dm = *s->working;
  // When the source leaves the paper alone, this and the later block that sets orientation,
  // finisher and output bin are skipped; layout, duplex and the rest are still reset.
  if (src.paperRule) ResetPaper(s, src);
  dm.userDefPaper.set(static_cast<SHORT>(src.S(sdef::UDfUserDefPaper)));
  dm.paperKind.set(static_cast<SHORT>(src.S(sdef::UDfPaperKind)));
  dm.driverSettingInfo.set(static_cast<SHORT>(src.S(sdef::UDDriverSetting_Pinfof)));
  dm.field460.set(0);
  dm.field928.set(0);
  // Works from dmPaperSize, so it must follow ResetPaper. It also runs when the paper was kept, to
  // bring the field bits into line with it.
  SetPaperFields(dm);
  ResetLayout(dm, src);
  if (src.paperRule) {
    dm.pub.dmOrientation.set(static_cast<SHORT>(src.S(sdef::UDOrientation)));
    // The stored value is inverted here, 0 becoming 1, while portDirect below keeps its sense.
    dm.landDirect.set(src.S(sdef::UDLandDirect) == 0 ? 1 : 0);
    dm.portDirect.set(src.S(sdef::UDPortDirect) != 0 ? 1 : 0);
    dm.finishingOption.set(static_cast<DWORD>(src.S(sdef::UDFinisher + 88, 4)));  // S+396
    dm.outputBin.set(static_cast<SHORT>(src.S(sdef::UDOutputBin)));
  }
  dm.field810.set(1);
  if (s->caps.flags.get() & kOrientationLinked) {
    dm.nupOrder.set(0);
    dm.pageBorderCopy.set(1);
  }
  // 1 is DMDUP_SIMPLEX, forced when no duplex unit is installed.
  dm.pub.dmDuplex.set(DuplexInstalled(dm) ? static_cast<SHORT>(src.S(sdef::UDdmDuplex)) : 1);
  dm.field888.set(0);
  dm.bandAreaNup.set(static_cast<SHORT>(src.S(sdef::UDBandArea_Nup)));
  dm.bandAreaBooklet.set(static_cast<SHORT>(src.S(sdef::UDBandArea_BookLet)));
  dm.bandWidthNup.set(static_cast<SHORT>(src.S(sdef::UDBandWidth_Nup)));
  dm.bandWidthBooklet.set(static_cast<SHORT>(src.S(sdef::UDBandWidth_BookLet)));
  // Reads the layout ResetLayout has just settled, so a booklet refused for want of a duplex unit
  // takes the n-up band values. Both pairs stay stored; the active one is copied.
  const bool booklet = dm.dwFinishingMode.get() == 1;
  dm.bandArea.set(booklet ? dm.bandAreaBooklet.get() : dm.bandAreaNup.get());
  dm.bandWidth.set(booklet ? dm.bandWidthBooklet.get() : dm.bandWidthNup.get());
  if (dm.monoSetupDialog.get() != 0) {
    const LONG mode = src.S(sdef::UDcolormode);
    if (mode == 2 || (src.flags & kMonochrome)) {
      dm.colorMode.set(0);
      dm.pub.dmColor.set(DMCOLOR_MONOCHROME);
      dm.colorProcess.set(0);
    } else if (dm.colorMode.get() == 0) {
      // Reached for a colour default when the DEVMODE is now monochrome. One already in colour
      // keeps its present colour settings.
      dm.colorMode.set(1);
      dm.pub.dmColor.set(DMCOLOR_COLOR);
      dm.colorProcess.set(mode == 1 ? 0 : 3);
    }
  }
  dm.preview.set(src.S(2412, 4));
}

extern "C" void StrataResetPaperFeedDefaults(StrataUiState* s, WORD source) {
  if (!s || !s->working) return;
  const Source src = Open(s, source);
  // A saved setting that leaves the paper alone changes nothing on this page.
  if (!src.paperRule) return;
  StrataDevmode& dm = *s->working;
  dm.fitPaperSize.set(src.S(sdef::defaultPaperId, 4));
  dm.fitPageFlags.set(src.S(sdef::UDfitpage, 4) ? 1 : 0);
  dm.coverPrint.set(static_cast<SHORT>(src.S(sdef::UDCoverPrint)));
  dm.coverSource.set(static_cast<SHORT>(src.S(sdef::coverSourceId)));
  dm.coverPrintThick.set(static_cast<SHORT>(src.S(sdef::UDCoverPrintThick)));
  const LONG row = StrataFindPaperSizeIndex(src.caps, dm.fitPaperSize.get());
  if (row >= 0 && row <= src.caps->papers.count.get()) {
    WORD size[2] = {};
    StrataGetPaperDimensions(src.caps, row, size);
    dm.defaultPaperWidth.set(static_cast<SHORT>(size[0]));
    dm.defaultPaperLength.set(static_cast<SHORT>(size[1]));
  }
  // The low four bits are rebuilt from the source and the higher ones kept. On an A3 printer with
  // the long edge and size check set, the result is 0x3 plus those higher bits.
  WORD flags = dm.paperCheckFlags.get() & ~0xFu;
  if ((src.flags & kA3Printer) && src.S(sdef::UDLongEdge)) flags |= 0x2;
  if (src.S(sdef::UDsizechk)) flags |= 0x1;
  if (src.S(2420)) flags |= 0x8;
  if (src.S(sdef::UDIntraySize)) flags |= 0x4;
  dm.paperCheckFlags.set(flags);
  SetPaperFields(dm);
  dm.autoTray.set(src.S(sdef::UDautotray) ? 1 : 0);
  dm.mpfIsManual.set(static_cast<SHORT>(src.S(sdef::UDMPFisManual)));
  dm.field1094.set(static_cast<SHORT>(src.S(310)));
  dm.field1096.set(static_cast<SHORT>(src.S(312)));
}

extern "C" void StrataResetJobOptionDefaults(StrataUiState* s, WORD source) {
  if (!s || !s->working) return;
  const Source src = Open(s, source);
  StrataDevmode& dm = *s->working;
  dm.pub.dmPrintQuality.set(static_cast<SHORT>(src.S(sdef::UDPrintQuality)));
  dm.uiQuality.set(static_cast<SHORT>(src.S(2400)));
  dm.field434.set(2);
  dm.tonerSave.set(static_cast<SHORT>(src.S(sdef::UDTonerSave)));
  dm.superColor.set(static_cast<SHORT>(src.S(2388)));
  dm.trueBlackTonerSave.set(src.S(2416, 4));
  dm.jobType.set(static_cast<SHORT>(src.S(sdef::UDwJobType)));
  dm.pub.dmCopies.set(static_cast<SHORT>(src.S(sdef::UDCopies)));
  const LONG collate = src.S(sdef::UDfCollate);
  ApplyCollateDefault(&dm, &collate);
  dm.expand.set(static_cast<SHORT>(src.S(sdef::UDExpand)));
  dm.scaleCenter.set(static_cast<SHORT>(src.S(2422)));
  dm.scalePercent.set(src.S(sdef::UDdmScale));
  dm.ignoreApScale.set(static_cast<SHORT>(src.S(2410)));
  const bool zoom = src.S(sdef::UDScaleField) != 0;
  // DM_SCALE tells whether the scale in the DEVMODE counts. The lock below gets the opposite
  // value, and is written only while ignoreApScale, set just above, is nonzero.
  const DWORD f = dm.pub.dmFields.get();
  dm.pub.dmFields.set(zoom ? f | DM_SCALE : f & ~DWORD{DM_SCALE});
  if (dm.ignoreApScale.get() != 0) dm.scaleFieldLock.set(zoom ? 0 : 1);
  dm.blankPaperSkip.set(static_cast<SHORT>(src.S(2390)));
  // Without resident fonts the mode is fixed at 1. Otherwise the class follows the mode: 1 for
  // mode 1, and 0 for the rest.
  if (!(s->caps.flags.get() & kResidentFont)) {
    dm.printMode.set(1);
    dm.printModeClass.set(1);
  } else {
    dm.printMode.set(static_cast<SHORT>(src.S(sdef::UDPrintMode)));
    dm.printModeClass.set(dm.printMode.get() == 1 ? 1 : 0);
  }
  // Depends on the print quality already written above.
  const SHORT dpi = StrataResolveResolution(&s->caps, dm.pub.dmPrintQuality.get());
  // The memory formula reads only the resident-font flag of a record.
  auto flagsOnly = std::make_unique<ModelCaps>();
  flagsOnly->flags.set(s->caps.flags.get());
  // The old memory figure gives the class, and the class with the new resolution gives the new
  // figure: 16384 is class 2. Read and write must stay in this order.
  dm.availableMemory.set(static_cast<LONG>(
      ComputePrinterMemoryKB(flagsOnly.get(), StrataMemoryClassOf(dm.availableMemory.get()), dpi)));
  dm.field454.set(0);
  // Takes the default already in the DEVMODE. In a full reset StrataResetAdvancedDefaults later
  // loads a new default and sets hbrMode again.
  dm.hbrMode.set(dm.hbrModeDefault.get());
}

extern "C" void StrataResetImagePageDefaults(StrataUiState* s, WORD source) {
  if (!s || !s->working) return;
  const Source src = Open(s, source);
  StrataDevmode& dm = *s->working;
  dm.dizaling.set(static_cast<WORD>(src.S(sdef::UDDizaling)));
  dm.darkness.set(static_cast<SHORT>(src.S(sdef::UDDarkness)));
  dm.contrast.set(static_cast<SHORT>(src.S(sdef::UDContrast)));
  dm.colorDarkness.set(static_cast<SHORT>(src.S(sdef::UDColorDarkness)));
  dm.colorContrast.set(static_cast<SHORT>(src.S(sdef::UDColorContrast)));
  dm.field424.set(0);
  // Relies on the class left by StrataResetJobOptionDefaults: a mode 2 loaded there has class 0
  // and ends here as mode 0.
  if (dm.printModeClass.get() == 0) dm.printMode.set(0);
  // Bit 0x2 of apColor is reset here and bit 0x1 in StrataResetAdvancedDefaults; each leaves the
  // other's bit alone.
  dm.apColor.set(static_cast<SHORT>((dm.apColor.get() & ~0x2) | (src.S(sdef::UDfColor) & 0x2)));
  dm.halftone.set(static_cast<SHORT>(src.S(sdef::UDhalftone)));
  const LONG black = src.S(sdef::UDBlackFinish);
  // Source values 2 and 1 become 3 and 0, and anything else 1.
  dm.blackFinishMode.set(black == 2 ? 3 : black == 1 ? 0 : 1);
  const LONG mode = src.S(sdef::UDcolormode);
  dm.field908.set(mode == 1 ? 0 : 1);
  dm.userColorSwitch.set(mode == 1 ? 1 : 0);
  dm.colorAdjust.set(static_cast<SHORT>(src.S(sdef::UDcoloradjust)));
  dm.colorAdjustOpt.set(static_cast<SHORT>(src.S(sdef::UDcoloradjustOpt)));
  dm.field918.set(0);
  dm.field920.set(0);
  // Monochrome if the source's colour mode is 2 or its flags say so, even when the colour mode
  // asks for something else.
  const bool mono = mode == 2 || (src.flags & kMonochrome);
  dm.colorProcess.set(mode == 1 || mono ? 0 : 3);
  dm.field1054.set(1);
  dm.overPrint.set(static_cast<SHORT>(src.S(sdef::UDfOverPrint)));
  dm.colorDensity.set(static_cast<SHORT>(src.S(2386)));
  // With the MKK flag exactly one of bits 0x1, 0x2 and 0x4 is set; without it the low four bits
  // stay clear and blackGeneration carries the choice. Higher bits belong to
  // StrataResetAdvancedDefaults and are kept.
  WORD b = dm.colorFlags.get() & ~0xFu;
  if (s->caps.flags.get() & kMkk) b |= black == 2 ? 0x4 : black == 1 ? 0x2 : 0x1;
  else dm.blackGeneration.set(black == 2 ? 0 : 1);
  dm.colorFlags.set(b);
  dm.colorMode.set(mono ? 0 : 1);
  dm.pub.dmColor.set(mono ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
  // Gets nothing but the DEVMODE, so the black and colour fields above have to be in place first.
  StrataResolveBlackFinish(&dm);
  dm.field462.set(1);
  dm.field906.set(0);
  dm.colorProcessMode.set(static_cast<SHORT>(src.S(sdef::UDColorProcessMode)));
}

extern "C" void StrataResetAdvancedDefaults(StrataUiState* s, WORD source) {
  if (!s || !s->working) return;
  const Source src = Open(s, source);
  StrataDevmode& dm = *s->working;
  dm.imageThinOut.set(static_cast<SHORT>(src.S(sdef::UDImageThinOut)));
  // Built from 0, so a detail bit not listed here is dropped by the reset.
  WORD a = 0;
  if (src.S(sdef::UDfDriverExpand)) a |= 0x1;
  if (src.S(sdef::UDAdjLine)) a |= 0x8;
  if (src.S(sdef::UDSpoolEMF)) a |= 0x8000;
  if (src.S(sdef::UDAP_Collate)) a |= 0x10;
  if (src.S(sdef::UDMaintenanceCycle)) a |= 0x20;
  if (src.S(sdef::UDTIFF)) a |= 0x80;
  dm.detailFlags.set(a);
  // The reverse of the image reset: the low four bits are kept and the higher ones rebuilt.
  WORD b = dm.colorFlags.get() & 0xF;
  if (src.S(sdef::UDRop_MultiColor)) b |= 0x100;
  if (src.S(sdef::UDAlMatte) && (s->caps.flags.get() & kMkk)) b |= 0x20;
  if (src.S(sdef::UDGraphicsBlackCMYK)) b |= 0x200;
  dm.colorFlags.set(b);
  // Reduces the value to 0 or 1, replacing the unreduced one that the image reset stores from the
  // same default.
  dm.overPrint.set(src.S(sdef::UDfOverPrint) ? 1 : 0);
  dm.hbrModeDefault.set(static_cast<SHORT>(src.S(sdef::UDfHbrMode)));
  // In print mode 1 at 1200 dpi the value is doubled, so a default of 3 is stored as 6. Mode and
  // quality must be reset before this.
  const bool twice =
      dm.printMode.get() == 1 && StrataResolveResolution(&s->caps, dm.pub.dmPrintQuality.get()) == 1200;
  dm.hbrMode.set(static_cast<SHORT>(twice ? 2 * dm.hbrModeDefault.get() : dm.hbrModeDefault.get()));
  dm.apColor.set(static_cast<SHORT>((dm.apColor.get() & ~0x1) | (src.S(sdef::UDfColor) & 0x1)));
  dm.prDensity.set(static_cast<SHORT>(src.S(sdef::UDPrDensity)));
  StrataResolveBlackFinish(&dm);
}

extern "C" void StrataResetWatermarkDefaults(StrataUiState* s, WORD source) {
  if (!s || !s->working) return;
  const Source src = Open(s, source);
  StrataDevmode& dm = *s->working;
  // The data file's watermark import and the list walk come with the
  // watermark dialogs; the bits and the key are the source's.
  dm.watermarkFlags.set(static_cast<WORD>(src.S(440)));
  WCHAR key[20] = {};
  if (src.d) {
    // Reads 19 little-endian 16-bit characters from byte 442 of the record; the twentieth stays 0
    // as terminator. Without a record the name is emptied.
    const BYTE* p = reinterpret_cast<const BYTE*>(src.d) + 442;
    for (int i = 0; i < 19; ++i) key[i] = static_cast<WCHAR>(ze::LoadLe<uint16_t>(p + 2 * i));
  }
  dm.watermarkName.set(key);
}

extern "C" void StrataResetFontDefaults(StrataUiState* s, WORD source) {
  if (!s || !s->working) return;
  const Source src = Open(s, source);
  StrataDevmode& dm = *s->working;
  // Nonzero downloads TrueType fonts; 0 substitutes device fonts for them.
  dm.pub.dmTTOption.set(src.S(sdef::UDOUTorBIT) ? DMTT_DOWNLOAD : DMTT_SUBDEV);
  dm.fontSubstitution.set((src.flags & kSubstitutionDefault) ? 1 : 0);
}

// Always uses the model's record, never a saved setting. Keep the order: the image and advanced
// resets use the print mode, class and quality set by the job options.
extern "C" void StrataResetAllPagesToDefaults(StrataUiState* s) {
  if (!s || !s->working) return;
  StrataResetSetupPageDefaults(s, kStrataModelSource);
  StrataResetPaperFeedDefaults(s, kStrataModelSource);
  StrataResetJobOptionDefaults(s, kStrataModelSource);
  StrataResetImagePageDefaults(s, kStrataModelSource);
  StrataResetAdvancedDefaults(s, kStrataModelSource);
  StrataResetWatermarkDefaults(s, kStrataModelSource);
  // The font defaults matter only to a printer with resident fonts; for others the font fields
  // stay as they are.
  if (s->caps.flags.get() & kResidentFont) StrataResetFontDefaults(s, kStrataModelSource);
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  // None of the resets above sets the overlay mode, so it is done here. Unlike them, it keeps its
  // old value when the model has no record.
  if (const StrataModelDefaults* d = StrataFindModelDefaults(model)) {
    s->working->overlayMode.set(static_cast<SHORT>(StrataDefault(*d, 604, 4)));
  }
}
