/*
 * Loads default settings into the public DEVMODE and the driver's private part, one function for
 * each group of settings. Each starts with Records, which turns `source` into the defaults and
 * capabilities to read and the two records to write; if one of these is missing, the function
 * changes nothing. Several functions share the colour flags, black finish and overprint fields, so
 * the order in XpsResetAllPagesToDefaults affects the result.
 */
#include "xpsplugin/settings/xps_page_defaults.h"

#include <algorithm>
#include <string_view>

#include "driver/common/dialogs/watermark_store.h"
#include "driver/core/lookups.h"
#include "platform/base/little_endian.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "xpsplugin/devmode/xps_devmode_model.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

// The records a loader reads, and the DEVMODE it writes.
struct Load {
  // These pointers own nothing. They lead into the sheet state, the property sheet's parameters
  // and the model tables, so a write through `m` or `d` takes effect there at once.
  OemDevmodePart* m = nullptr;
  DEVMODEW* d = nullptr;
  const XpsModelCaps* caps = nullptr;      // source 0: the sheet's copy; 1: the saved one
  const XpsModelDefaults* u = nullptr;
  const XpsModelCaps* sheetCaps = nullptr;  // the sheet's copy whatever the source
  bool ok() const { return m && d && caps && u; }
  // `key` finds a default by its name, `at` by its byte offset in the block.
  LONG key(std::u16string_view k) const { return xpsdm::Ud(*u, k); }
  LONG at(WORD offset, int width = 2) const { return XpsDefault(*u, offset, width); }
  bool paperInfo() const { return key(u"UDDriverSetting_Pinfof") != 0; }
};

// For source 0 the defaults are looked up by the model name held in the private DEVMODE part, and
// an unknown model leaves `u` null. Other sources use the defaults and capabilities saved in the
// sheet state. The result must pass ok() before use, because a missing part returns early with
// fields still null.
Load Records(XpsSheetState* s, WORD source) {
  Load l;
  if (!s || !s->psParam) return l;
  l.m = static_cast<OemDevmodePart*>(s->psParam->pOEMDM);
  l.d = s->psParam->pPublicDM;
  l.sheetCaps = &s->modelCaps;
  if (!l.m) return l;
  if (source == 0) {
    WCHAR model[32] = {};
    l.m->modelName.copy(model, 32);
    l.u = XpsGetModelDefaults(model);
    l.caps = &s->modelCaps;
  } else {
    l.u = &s->savedDefaults;
    l.caps = &s->savedCaps;
  }
  return l;
}

bool CustomPaper(LONG id) { return id == 256 || id == 263 || id == 264; }

// Width and length are marked as valid in dmFields for paper 256 alone; for any other id both bits
// are cleared. Call it after dmPaperSize has its final value.
void PaperFields(const Load& l) {
  const DWORD bits = DM_PAPERWIDTH | DM_PAPERLENGTH;
  l.d->dmFields.set(l.d->dmPaperSize.get() == 256 ? (l.d->dmFields.get() | bits) : (l.d->dmFields.get() & ~bits));
}

// Turns an index from 0 to 3 into a single bit, so 2 gives 4. Any other value gives 0, which the
// callers take as "leave the field alone".
LONG PortCode(LONG v) { return v == 0 ? 1 : v == 1 ? 2 : v == 2 ? 4 : v == 3 ? 8 : 0; }

// Derives three fields from the colour flags, colour process and halftone. It has to run after the
// last change to any of these, and it replaces what the three fields held.
void NormaliseBlackFinish(OemDevmodePart& m) {
  XpsBlackFinish b{};
  XpsResolveBlackFinish(m.colorFlags.get(), m.colorProcess.get(), m.halftone.get(), &b);
  m.blackFinishBit.set(static_cast<SHORT>(b.bit));
  m.blackGeneration.set(b.generation);
  m.blackFinishMode.set(b.mode);
}

bool Monochrome(const XpsModelCaps* caps) { return caps->flags.get() & kCapMonochrome; }

}  // namespace

void XpsResetSetupPageDefaults(XpsSheetState* s, WORD source) {
  const Load l = Records(s, source);
  if (!l.ok()) return;
  OemDevmodePart& m = *l.m;
  DEVMODEW& d = *l.d;
  // Saved settings restore paper, tray, orientation and media only if they were stored with the
  // paper information; otherwise the current choices stay.
  if (source == 0 || l.paperInfo()) {
    // The selected paper: a user paper id, or a row of the model's list.
    const LONG selected = l.caps->papers.defaultIndex.get();
    const LONG paper = selected >= 356 ? selected : XpsGetPaperSizeId(l.caps, selected);
    d.dmPaperSize.set(static_cast<SHORT>(paper));
    const SHORT width = static_cast<SHORT>(l.at(264)), length = static_cast<SHORT>(l.at(266));
    // The public size comes from the defaults for a custom paper, from the user table for an id
    // from 356, and from the model's list for the rest. The private custom size follows a listed
    // paper only for source 0; in the other cases it is the size in the defaults.
    if (CustomPaper(paper)) {
      m.customWidth.set(width);
      m.customLength.set(length);
      d.dmPaperWidth.set(width);
      d.dmPaperLength.set(length);
    } else if (paper >= 356) {
      XpsUserPaperRow row{};
      if (XpsQueryUserPaperList(l.caps, 7, &row, paper) >= 0) {
        d.dmPaperWidth.set(row.width.get());
        d.dmPaperLength.set(row.height.get());
      }
      m.customWidth.set(width);
      m.customLength.set(length);
    } else if (const LONG at = XpsFindPaperSizeIndex(l.caps, paper); at >= 0) {
      WORD size[2] = {};
      XpsGetPaperDimensions(l.caps, at, size);
      d.dmPaperWidth.set(static_cast<SHORT>(size[0]));
      d.dmPaperLength.set(static_cast<SHORT>(size[1]));
      m.customWidth.set(source == 0 ? static_cast<SHORT>(size[0]) : width);
      m.customLength.set(source == 0 ? static_cast<SHORT>(size[1]) : length);
    }
    m.dispType.set(static_cast<SHORT>(l.key(u"UDDispType")));
    const LONG tray = l.caps->sources.defaultIndex.get();
    // A default index of -1 means that the tray is in the list of extra sources, which has a
    // default index of its own.
    d.dmDefaultSource.set(tray == -1 ? XpsGetExtraPaperSourceId(l.caps, l.caps->extraSources.defaultIndex.get())
                                     : XpsGetPaperSourceId(l.caps, tray));
    d.dmOrientation.set(static_cast<SHORT>(l.key(u"UDOrientation")));
    // The sense is reversed here: a stored 0 becomes 1, and anything else becomes 0.
    m.landscapeNormal.set(l.key(u"UDLandDirect") == 0 ? 1 : 0);
    m.portDirect.set(l.key(u"UDPortDirect") ? 1 : 0);
    m.finishingOption.set(static_cast<DWORD>(l.at(396, 4)));
    m.outputBin.set(static_cast<SHORT>(l.key(u"UDOutputBin")));
    m.landscapeNormalByPaper.set(1);
    const MediaRow* media = XpsGetMediaRow(l.caps, l.caps->media.defaultIndex.get());
    if (media) m.mediaType.set(media->mediaId.get());
  }
  m.userDefPaper.set(static_cast<SHORT>(l.key(u"UDfUserDefPaper")));
  m.paperKind.set(static_cast<SHORT>(l.key(u"UDfPaperKind")));
  m.reserved628.set(0);
  m.driverSettingInfo.set(static_cast<SHORT>(l.key(u"UDDriverSetting_Pinfof")));
  PaperFields(l);

  const bool duplexUnit = m.installedOptions.get() & 0x8;
  LONG layout = l.key(u"UDdwFinishingMode");
  // A booklet needs the duplex unit.
  if (layout == 1 && !duplexUnit) layout = 0;
  m.dwFinishingMode.set(layout);
  static constexpr LONG kGrid[][3] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {6, 2, 3}, {8, 2, 4}, {9, 3, 3}, {16, 4, 4}};
  const LONG multipage = l.key(u"UDmultipage");
  // The stored value is a row number, not a page count: 3 selects {6, 2, 3}, six pages in 2
  // columns and 3 rows. Values outside 1 to 6 fall back to row 0, one page per sheet.
  const LONG* grid = kGrid[(multipage >= 1 && multipage <= 6) ? multipage : 0];
  m.pagesPerSheet.set(grid[0]);
  m.nupColumns.set(grid[1]);
  m.nupRows.set(grid[2]);
  // A valid portrait value clears the landscape bits before the landscape value is or'ed in. With
  // UDmultiPort 2 and UDmultiLand 1, multiPort becomes 4 and multiLand 2. With an invalid portrait
  // value the earlier landscape bits remain and are added to.
  if (const LONG port = PortCode(l.key(u"UDmultiPort"))) {
    m.multiPort.set(static_cast<WORD>(port));
    m.multiLand.set(0);
  }
  if (const LONG land = PortCode(l.key(u"UDmultiLand"))) m.multiLand.set(static_cast<WORD>(m.multiLand.get() | land));
  m.dwPageBorder.set(l.key(u"UDdwPageBorder"));
  m.multipage.set(multipage);
  std::fill(std::begin(m.pad48), std::end(m.pad48), 0);
  m.bookletSignature.set(l.key(u"UDdwSignature"));
  m.bookletFlags.set((l.key(u"UDRightToLeft") ? 0x2u : 0u) | (l.key(u"UD2UP") ? 0x20u : 0u));
  std::fill(std::begin(m.pad60), std::end(m.pad60), 0);
  const LONG enlarge = l.key(u"UDEnlarge");
  m.enlargeFactor.set(enlarge == 1 ? 4 : enlarge == 2 ? 9 : enlarge == 3 ? -1 : 2);
  m.cstmX.set(l.key(u"UDCstmX"));
  m.cstmY.set(l.key(u"UDCstmY"));
  m.posterFlags.set((l.key(u"UDRegistMarks") ? 0x4u : 0u) | (l.key(u"UDOverlap") ? 0x8u : 0u) |
                    (l.key(u"UDDirectionPort") ? 0x2u : 0u) | (l.key(u"UDDirectionAuto") ? 0x1u : 0u));
  m.dwRegistColor.set(static_cast<DWORD>(l.key(u"UDdwRegistColor")));
  m.overlapWidth.set(l.key(u"UDOverlapWidth"));
  m.enlarge.set(enlarge);
  std::fill(m.pad116, m.pad116 + 4, 0);
  // Without the duplex unit the value is forced to 1, DMDUP_SIMPLEX, whatever the defaults say.
  d.dmDuplex.set(duplexUnit ? static_cast<SHORT>(l.key(u"UDdmDuplex")) : 1);
  m.pad582[6] = m.pad582[7] = 0;
  m.bandAreaNup.set(static_cast<SHORT>(l.key(u"UDBandArea_Nup")));
  m.bandAreaBooklet.set(static_cast<SHORT>(l.key(u"UDBandArea_BookLet")));
  m.bandWidthNup.set(static_cast<SHORT>(l.key(u"UDBandWidth_Nup")));
  m.bandWidthBooklet.set(static_cast<SHORT>(l.key(u"UDBandWidth_BookLet")));
  // Uses the corrected layout, so a booklet turned down for lack of a duplex unit gets the N-up
  // band values.
  const bool booklet = layout == 1;
  m.bandArea.set(booklet ? m.bandAreaBooklet.get() : m.bandAreaNup.get());
  m.bandWidth.set(booklet ? m.bandWidthBooklet.get() : m.bandWidthNup.get());
  // A default of 2 or a monochrome model forces monochrome. Otherwise only a DEVMODE now in
  // monochrome is switched to colour; a colour mode already chosen is kept.
  if (m.monoSetupDialog.get()) {
    const LONG colourMode = l.key(u"UDcolormode");
    if (colourMode == 2 || Monochrome(l.caps)) {
      m.colorMode.set(0);
      d.dmColor.set(1);
      m.colorProcess.set(0);
    } else if (m.colorMode.get() == 0) {
      m.colorMode.set(1);
      d.dmColor.set(2);
      m.colorProcess.set(colourMode == 1 ? 0 : 3);
    }
  }
}

void XpsResetPaperFeedDefaults(XpsSheetState* s, WORD source) {
  const Load l = Records(s, source);
  // Unlike the setup page, which skips only part of its work, this one does nothing for saved
  // settings without paper information.
  if (!l.ok() || (source == 1 && !l.paperInfo())) return;
  OemDevmodePart& m = *l.m;
  m.fitPaperSize.set(l.at(260, 4));
  m.fitPageFlags.set(l.key(u"UDfitpage") ? 1 : 0);
  m.coverPrint.set(static_cast<SHORT>(l.at(268)));
  m.coverSource.set(static_cast<SHORT>(l.at(272)));
  m.coverPrintThick.set(static_cast<SHORT>(l.at(274)));
  // A paper that is not in the model's list leaves the earlier fit width and length in place.
  if (const LONG at = XpsFindPaperSizeIndex(l.caps, m.fitPaperSize.get()); at >= 0) {
    WORD size[2] = {};
    XpsGetPaperDimensions(l.caps, at, size);
    m.fitPaperWidth.set(static_cast<SHORT>(size[0]));
    m.fitPaperLength.set(static_cast<SHORT>(size[1]));
  }
  // The low four bits are rebuilt and the rest kept. UDsizechk and UDIntraySize alone give 0x5;
  // 0x2 also needs a model with the A3 flag.
  WORD checks = m.paperCheckFlags.get() & ~0xFu;
  if ((l.caps->flags.get() & kCapA3Printer) && l.key(u"UDLongEdge")) checks |= 0x2;
  if (l.key(u"UDsizechk")) checks |= 0x1;
  if (l.key(u"UDMPTsizechk")) checks |= 0x8;
  if (l.key(u"UDIntraySize")) checks |= 0x4;
  m.paperCheckFlags.set(checks);
  PaperFields(l);
  m.autoTray.set(l.key(u"UDautotray") ? 1 : 0);
  m.mpfIsManual.set(static_cast<SHORT>(l.key(u"UDMPFisManual")));
  m.reserved794.set(static_cast<SHORT>(l.at(312)));
  m.altSource.set(static_cast<SHORT>(l.at(314)));
}

void XpsResetJobOptionDefaults(XpsSheetState* s, WORD source) {
  const Load l = Records(s, source);
  if (!l.ok()) return;
  OemDevmodePart& m = *l.m;
  DEVMODEW& d = *l.d;
  const LONG quality = l.key(u"UDPrintQuality");
  m.qualityIndex.set(static_cast<SHORT>(quality));
  m.uiQuality.set(static_cast<SHORT>(l.key(u"UDUiQuality")));
  // The quality index is resolved against the sheet's own capabilities even when saved defaults
  // are loaded. The low 16 bits of the answer go into both resolution fields, so these agree.
  const SHORT dpi = static_cast<SHORT>(XpsResolveResolution(l.sheetCaps, quality) & 0xFFFF);
  d.dmYResolution.set(dpi);
  d.dmPrintQuality.set(dpi);
  m.tonerSave.set(static_cast<SHORT>(l.key(u"UDTonerSave")));
  m.superColor.set(static_cast<SHORT>(l.key(u"UDSuperColor")));
  m.jobType.set(static_cast<SHORT>(l.key(u"UDwJobType")));
  d.dmCopies.set(static_cast<SHORT>(l.key(u"UDCopies")));
  const LONG collate = l.key(u"UDfCollate");
  XpsUpdateCollateField(&d, &m, &collate);
  d.dmScale.set(static_cast<SHORT>(l.key(u"UDdmScale")));
  m.scalePercent.set(static_cast<SHORT>(l.key(u"UDdmScale")));
  m.blankPaperSkip.set(static_cast<SHORT>(l.key(u"UDBlankPaper_Skip")));
  // Without the resident font capability the stored print mode is ignored and both fields become
  // 1.
  if (l.sheetCaps->flags.get() & kCapResidentFont) {
    const LONG mode = l.key(u"UDPrintMode");
    m.printMode.set(static_cast<SHORT>(mode));
    m.printModeClass.set(mode == 1 ? 1 : 2);  // the DEVMODE's rule: 1 for mode 1, else 2
  } else {
    m.printMode.set(1);
    m.printModeClass.set(1);
  }
}

void XpsResetImagePageDefaults(XpsSheetState* s, WORD source) {
  const Load l = Records(s, source);
  if (!l.ok()) return;
  OemDevmodePart& m = *l.m;
  DEVMODEW& d = *l.d;
  m.dizaling.set(static_cast<WORD>(l.key(u"UDDizaling")));
  m.grayBrightness.set(static_cast<SHORT>(l.at(614)));
  m.grayContrast.set(static_cast<SHORT>(l.at(616)));
  m.colorBrightness.set(static_cast<SHORT>(l.at(610)));
  m.colorSaturation.set(static_cast<SHORT>(l.at(612)));
  if (m.printModeClass.get() == 0) m.printMode.set(0);
  // Only bit 0x2 of UDfColor is taken here. XpsResetAdvancedDefaults takes bit 0x1, and each keeps
  // the other's bit.
  m.apColor.set(static_cast<WORD>((m.apColor.get() & ~0x2u) | (l.key(u"UDfColor") & 0x2)));
  m.halftone.set(static_cast<SHORT>(l.key(u"UDhalftone")));
  const LONG black = l.key(u"UDBlackFinish");
  m.blackFinishMode.set(black == 2 ? 3 : black == 1 ? 0 : 1);
  m.manualColor.set(0);
  m.colorModeFlag.set(1);
  m.colorAdjust.set(static_cast<SHORT>(l.key(u"UDcoloradjust")));
  m.userColorTable.set(0);
  m.userColorNumber.set(0);
  m.colorAdjustOpt.set(static_cast<SHORT>(l.key(u"UDcoloradjustOpt")));
  const LONG colourMode = l.key(u"UDcolormode");
  const bool mono = colourMode == 2 || Monochrome(l.caps);
  // Mode 1 on a colour model gives process 0 but is still colour: colorMode 1 and dmColor 2. Mode
  // 2 or a monochrome model gives process 0, colorMode 0 and dmColor 1.
  m.colorProcess.set((colourMode == 1 || colourMode == 2 || Monochrome(l.caps)) ? 0 : 3);
  m.imageOption.set(1);
  m.overPrint.set(static_cast<WORD>(l.key(u"UDfOverPrint")));
  m.colorDensity.set(static_cast<SHORT>(l.key(u"UDColorDensity")));
  // The low four bits carry at most one black finish choice. With kCapMKK, UDBlackFinish 2 gives
  // 4, 1 gives 2 and anything else 1; without it they stay clear.
  WORD flags = m.colorFlags.get() & ~0xFu;
  if (l.sheetCaps->flags.get() & kCapMKK)
    flags |= black == 2 ? 4 : black == 1 ? 2 : 1;
  else
    m.blackGeneration.set(black == 2 ? 0 : 1);
  m.colorFlags.set(flags);
  m.colorMode.set(mono ? 0 : 1);
  d.dmColor.set(mono ? 1 : 2);
  NormaliseBlackFinish(m);
  m.reserved606.set(0);
  m.colorProcessMode.set(static_cast<WORD>(l.key(u"UDColorProcessMode")));
}

void XpsResetAdvancedDefaults(XpsSheetState* s, WORD source) {
  const Load l = Records(s, source);
  if (!l.ok()) return;
  OemDevmodePart& m = *l.m;
  // Keeps only the finish bits that XpsResetImagePageDefaults chose and rebuilds everything above
  // them. A finish of 2 with UDRop_MultiColor set ends as 0x102.
  WORD black = m.colorFlags.get() & 0xF;
  m.imageThinOut.set(static_cast<SHORT>(l.key(u"UDImageThinOut")));
  m.hbrMode.set(static_cast<SHORT>(l.key(u"UDfHbrMode")));
  // Starts from zero, so earlier detail bits are dropped. UDfDriverExpand and UDAdjLine together
  // give 0x9.
  WORD image = 0;
  if (l.key(u"UDfDriverExpand")) image |= 0x1;
  if (l.key(u"UDAdjLine")) image |= 0x8;
  if (l.key(u"UDSpoolEMF")) image |= 0x8000;
  if (l.key(u"UDAP_Collate")) image |= 0x10;
  if (l.key(u"UDMaintenanceCycle")) image |= 0x20;
  if (l.key(u"UDTIFF")) image |= 0x80;
  m.detailFlags.set(image);
  if (l.key(u"UDRop_MultiColor")) black |= 0x100;
  if (l.key(u"UDAlMatte") && (l.sheetCaps->flags.get() & kCapMKK)) black |= 0x20;
  if (l.key(u"UDGraphicsBlackCMYK")) black |= 0x200;
  m.colorFlags.set(black);
  // The image page stores this default as it is; here it is reduced to 0 or 1, and in a full reset
  // this later value stands.
  m.overPrint.set(l.key(u"UDfOverPrint") ? 1 : 0);
  m.apColor.set(static_cast<WORD>((m.apColor.get() & ~0x1u) | (l.key(u"UDfColor") & 0x1)));
  m.prDensity.set(static_cast<SHORT>(l.key(u"UDPrDensity")));
  // The colour flags have just changed, so the black finish fields are derived again.
  NormaliseBlackFinish(m);
}

void XpsResetWatermarkDefaults(XpsSheetState* s, WORD source) {
  const Load l = Records(s, source);
  if (!l.ok()) return;
  OemDevmodePart& m = *l.m;
  // The data file's watermarks join the machine INI's list first.
  WCHAR file[MAX_PATH] = {};
  if (XpsReadDriverDataString(u"Common", u"InitDataFile3", file, MAX_PATH, TRUE)) {
    const int count = static_cast<int>(GetPrivateProfileIntW(u"WatermarkList", u"numDefine", 0, file));
    if (count) XpsImportDataFileWatermarks(file, count);
  }
  // Only the low two flag bits come from the defaults; the others are kept.
  m.watermarkFlags.set(static_cast<WORD>((m.watermarkFlags.get() & ~0x3u) | (l.at(440) & 0x3)));
  WCHAR name[20] = {};
  const BYTE* saved = reinterpret_cast<const BYTE*>(l.u) + 442;
  // Copies 19 sixteen-bit units and leaves the twentieth at zero, so the name is terminated even
  // when it fills its field.
  for (size_t i = 0; i < 19; ++i) name[i] = ze::LoadLe<uint16_t>(saved + 2 * i);
  m.watermarkName.set(name, 19);
  // With bit 0x1 clear, or no list to be had, the drawing fields keep their current values.
  if (!(m.watermarkFlags.get() & 0x1) || !s->loadWatermarkList || s->loadWatermarkList(s) != 0) return;
  // The named definition, matched case-sensitively, gives the drawing fields;
  // without one the flags and name stay as loaded.
  WCHAR wanted[20] = {};
  m.watermarkName.copy(wanted, 20);
  HandleListBeginIteration(&s->watermarkList);
  while (const auto* e = static_cast<const WatermarkListEntry*>(HandleListFirst(&s->watermarkList))) {
    // An id may fill all 64 characters without a terminator. `wanted` holds at most 19, so a
    // longer id never matches.
    const size_t idChars = static_cast<size_t>(std::find(e->id, e->id + 64, 0) - e->id);
    if (std::u16string_view(e->id, idChars) != std::u16string_view(wanted)) continue;
    XpsCopyWatermarkToPart(m, *e);
    HandleListEndIteration(&s->watermarkList);
    break;
  }
}

// Name, text and face are limited to 19, 63 and 31 characters, and the offsets are narrowed to 16
// bits. The watermark flags are not touched, so the caller decides whether the watermark is on.
void XpsCopyWatermarkToPart(OemDevmodePart& m, const WatermarkListEntry& e) {
  m.watermarkName.set(e.id, 19);
  m.watermarkText.set(e.text, 63);
  m.watermarkFace.set(e.faceName, 31);
  m.watermarkSize.set(e.size);
  m.watermarkAngle.set(e.angle);
  m.watermarkColor.set(e.color);
  m.watermarkOffsetX.set(static_cast<SHORT>(e.offsetX));
  m.watermarkOffsetY.set(static_cast<SHORT>(e.offsetY));
  m.watermarkWeight.set(e.weight);
  m.watermarkItalic = e.italic;
  m.watermarkCharSet = e.charSet;
  m.watermarkPosition.set(e.basePosition);
  m.watermarkTrim.set(e.trim);
  m.watermarkOptions.set(e.infoItems);
}

// The image page must come before the advanced one, which reads the finish bits it leaves and
// replaces its overprint value. The overlay mode belongs to none of the page functions and is
// loaded here at the end.
void XpsResetAllPagesToDefaults(XpsSheetState* s) {
  XpsResetSetupPageDefaults(s, 0);
  XpsResetPaperFeedDefaults(s, 0);
  XpsResetJobOptionDefaults(s, 0);
  XpsResetImagePageDefaults(s, 0);
  XpsResetAdvancedDefaults(s, 0);
  XpsResetWatermarkDefaults(s, 0);
  const Load l = Records(s, 0);
  if (l.ok()) l.m->overlayMode.set(static_cast<SHORT>(l.at(604)));
}
