// The private DEVMODE part: defaults from the model's data, the take-over of
// a part from elsewhere and the merge that brings every field into range.
// Parts come from any application: nothing is read past the caller's
// buffer and the incoming DEVMODE is never written.

#include "xpsplugin/devmode/xps_devmode.h"

#include "xpsplugin/devmode/xps_devmode_model.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "driver/core/lookups.h"
#include "platform/memory/memory.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/spooler.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"

using xpsdm::DriverName;
using xpsdm::PaperSize;
using xpsdm::Ud;

namespace {

// Turns 0 to 3 into the one-bit codes 1, 2, 4 and 8, so 2 gives 4. Anything else, negatives
// included, yields the caller's fallback.
SHORT Code4(LONG v, SHORT other) {
  switch (v) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    default: return other;
  }
}

WORD DefaultPaper(const XpsModelCaps* caps) { return XpsDefaultPaperId(caps); }

// An answer of -1 from the main source list means it holds no such source, so the extra list is
// asked with the same index.
SHORT DefaultSource(const XpsModelCaps* caps) {
  const SHORT s = XpsGetPaperSourceId(caps, -1);
  return s == -1 ? XpsGetExtraPaperSourceId(caps, -1) : s;
}

// The part behind the public DEVMODE of a parameter block (the output one).
OemDevmodePart* OutPart(const OEMDMPARAM* p) { return static_cast<OemDevmodePart*>(p->pOEMDMOut); }

}  // namespace

namespace xpsdm {

// Looks a default up by its key name: the key table gives the offset and width, and the value is
// read from the model's defaults there. The match is exact and an unknown key reads as 0, so a
// misspelt key looks just like a stored zero.
LONG Ud(const XpsModelDefaults& d, std::u16string_view key) {
  size_t n = 0;
  const XpsDefaultKey* keys = XpsDefaultKeys(&n);
  for (size_t i = 0; i < n; ++i)
    if (key == keys[i].key) return XpsDefault(d, keys[i].offset, keys[i].width);
  return 0;
}

// The result is a copy, because the printer info block is released on return. A failed query and a
// missing name both give an empty string, which BuildDefaultOemDevmode treats as failure.
std::u16string DriverName(HANDLE printer) {
  const ze::GlobalBlock info(AllocPrinterInfo(printer, 2));
  if (!info) return {};
  const auto* p = static_cast<const PRINTER_INFO_2W*>(info.get());
  return p->pDriverName ? p->pDriverName : u"";
}

// Goes from paper id to table row to source mask. A paper the model does not list gives 0, that
// is, no source bit set.
DWORD PaperMask(const XpsModelCaps* caps, LONG paperId) {
  const LONG at = XpsFindPaperSizeIndex(caps, paperId);
  return at < 0 ? 0 : XpsGetPaperSourceMask(caps, at);
}

// The media counterpart of PaperMask: 0 stands for an unknown medium as well as for a row that
// cannot be had.
DWORD MediaMask(const XpsModelCaps* caps, LONG mediaId) {
  const LONG at = XpsFindMediaTypeIndex(caps, mediaId);
  if (at < 0) return 0;
  const MediaRow* r = XpsGetMediaRow(caps, at);
  return r ? r->sourceMask.get() : 0;
}

// An unknown paper is looked up with index -1. The pair starts at zero, so a lookup that writes
// nothing yields 0 by 0 rather than stray values.
void PaperSize(const XpsModelCaps* caps, LONG paperId, SHORT* width, SHORT* length) {
  WORD pair[2] = {};
  const LONG at = XpsFindPaperSizeIndex(caps, paperId);
  XpsGetPaperDimensions(caps, at < 0 ? -1 : at, pair);
  *width = static_cast<SHORT>(pair[0]);
  *length = static_cast<SHORT>(pair[1]);
}

// The flag selects the list and its matching getter together. The count comes from model data, so
// it is capped at the table's row limit before the walk.
bool InSourceList(const XpsModelCaps* caps, bool extra, SHORT id) {
  const IndexList& l = extra ? caps->extraSources : caps->sources;
  const LONG n = std::min<LONG>(l.count.get(), extra ? kXpsExtraSourceRows : kMaxListEntries);
  for (LONG i = 0; i < n; ++i)
    if ((extra ? XpsGetExtraPaperSourceId(caps, i) : XpsGetPaperSourceId(caps, i)) == id) return true;
  return false;
}

}  // namespace xpsdm

WORD XpsDefaultPaperId(const XpsModelCaps* caps) {
  if (!caps) return 0;
  // The index is compared unsigned, so a stored negative value counts as too large. With 5 papers,
  // a default index of 7 falls back to row 0.
  const DWORD at = caps->papers.defaultIndex.get();
  return XpsGetPaperSizeId(caps, at < caps->papers.count.get() ? static_cast<LONG>(at) : 0);
}

// Fills at most capacity entries but returns the spooler's full count, so a caller must take the
// smaller of the two before indexing. 0xFFFFFFFF means the forms could not be listed, as distinct
// from a count of 0.
DWORD XpsGetPrinterForms(HANDLE printer, XpsPrinterForm* out, DWORD capacity) {
  DWORD count = 0;
  const ze::GlobalBlock block(XpsEnumForms(printer, 0, &count));
  if (!block) return 0xFFFFFFFF;
  const auto* forms = static_cast<const FORM_INFO_1W*>(block.get());
  for (DWORD i = 0; i < count && i < capacity; ++i) {
    out[i] = {};
    const std::u16string_view name = forms[i].pName ? forms[i].pName : u"";
    // copy_n adds no terminator; the entry cleared above supplies the zero after the 63 characters
    // at most that are copied.
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 63), out[i].name);
    // Form sizes stay in the spooler's thousandths of a millimetre, the unit MapFormToModelPaper
    // compares in.
    out[i].width = forms[i].Size.cx;
    out[i].length = forms[i].Size.cy;
  }
  return count;
}

// Tries the number first as a paper id of the model, then as a 1-based position in the printer's
// form list, matched by size. Returns 256 when no paper fits and 0xFFFF when there are no
// capabilities or the forms cannot be listed.
WORD MapFormToModelPaper(HANDLE printer, const XpsModelCaps* caps, LONG number) {
  if (!caps) return 0xFFFF;
  if (number < 118 && XpsFindPaperSizeIndex(caps, number) >= 0) return static_cast<WORD>(number);
  std::vector<XpsPrinterForm> forms(512);
  const DWORD count = XpsGetPrinterForms(printer, forms.data(), static_cast<DWORD>(forms.size()));
  if (count == 0xFFFFFFFF) return 0xFFFF;
  // The count can exceed the 512 entries fetched, so both limits apply. Testing for less than 1
  // first keeps a negative number from turning into a huge unsigned one, and keeps number - 1 a
  // valid index.
  if (number < 1 || static_cast<DWORD>(number) > std::min<DWORD>(count, forms.size())) return 256;
  const XpsPrinterForm& f = forms[number - 1];
  const LONG papers = std::min<LONG>(caps->papers.count.get(), kMaxPapers);
  for (LONG i = 0; i < papers; ++i) {
    const WORD id = XpsGetPaperSizeId(caps, i);
    // Skipping ids up to 256 means a size match returns a larger id, so the result 256 stays free
    // to say that nothing matched.
    if (id <= 256) continue;
    WORD pair[2] = {};
    if (!XpsGetPaperSheetSize(caps, i, pair)) continue;
    // The form is in micrometres, the paper in 1/300 inch.
    const LONG w = pair[0] * 254 / 3, h = pair[1] * 254 / 3;
    // A sheet of 2550 by 3300 units becomes 215900 by 279400 micrometres. A form 215905 wide still
    // matches and one 215910 wide does not. One unit is about 85 micrometres, so the tolerance
    // covers rounding without reaching the next size. The first match in table order wins.
    if (std::abs(f.width - w) <= 9 && std::abs(f.length - h) <= 9) return id;
  }
  return 256;
}

// A null value leaves the part's setting alone and just copies it to the public field; otherwise 1
// turns collation on and any other number turns it off. DM_COLLATE is set either way, so the two
// structures agree.
void XpsUpdateCollateField(DEVMODEW* devmode, OemDevmodePart* part, const LONG* value) {
  if (!devmode || !part) return;
  devmode->dmFields.set(devmode->dmFields.get() | DM_COLLATE);
  if (value) part->collate.set(*value == 1 ? 1 : 0);
  devmode->dmCollate.set(part->collate.get());
}

// Resolves the black settings in place: generation and mode go in from the part, and the overload
// may change them before they are written back with the bit. The call therefore modifies the part
// as well as returning a value.
WORD XpsResolveBlackFinish(OemDevmodePart* part) {
  if (!part) return 0;
  XpsBlackFinish black{0, part->blackGeneration.get(), part->blackFinishMode.get()};
  const WORD bit = XpsResolveBlackFinish(part->colorFlags.get(), part->colorProcess.get(), part->halftone.get(), &black);
  part->blackFinishBit.set(static_cast<SHORT>(black.bit));
  part->blackGeneration.set(black.generation);
  part->blackFinishMode.set(black.mode);
  return bit;
}

// Collects the public paper fields and the private poster fields into one input for the overload
// that computes the answer. Without either structure the result is 1, portrait.
SHORT XpsGetPosterSheetOrientation(const DEVMODEW* devmode, const OemDevmodePart* part, const XpsModelCaps* caps) {
  if (!devmode || !part) return 1;
  XpsPosterInput in{};
  in.posterFlags = static_cast<WORD>(part->posterFlags.get());
  in.paperSize = devmode->dmPaperSize.get();
  in.paperWidth = devmode->dmPaperWidth.get();
  in.paperLength = devmode->dmPaperLength.get();
  in.orientation = devmode->dmOrientation.get();
  in.fitPageFlags = static_cast<WORD>(part->fitPageFlags.get());
  in.fitPaperSize = static_cast<SHORT>(part->fitPaperSize.get());
  in.columns = part->cstmX.get();
  in.rows = part->cstmY.get();
  in.overlapWidth = part->overlapWidth.get();
  return XpsGetPosterSheetOrientation(in, caps);
}

// The part's current values are loaded into the option block before the read, so whatever the read
// leaves untouched returns to the part unchanged. Set the defaults before calling this, not after.
void XpsApplyDeviceOptionsToDevmode(HANDLE printer, OemDevmodePart* part) {
  if (!part) return;
  WCHAR model[32];
  part->modelName.copy(model, 32);
  XpsDeviceOptions o{};
  o.deviceOption = part->installedOptions.get();
  o.sourceOption = part->sourceOption.get();
  o.envButtonEnable = part->envButtonEnable.get();
  o.envDocContents = part->envDocContents.get();
  o.envWarningDisplay = part->envWarningDisplay.get();
  for (int i = 0; i < 6; ++i) o.thresholds[i] = part->envThresholds[i].get();
  XpsReadDeviceOptions(printer, &o, model);
  part->installedOptions.set(o.deviceOption);
  part->sourceOption.set(o.sourceOption);
  part->envDocContents.set(o.envDocContents);
  part->envButtonEnable.set(o.envButtonEnable);
  part->envWarningDisplay.set(o.envWarningDisplay);
  for (int i = 0; i < 6; ++i) part->envThresholds[i].set(o.thresholds[i]);
}

// Fills the private part from the model's defaults, lets the printer's device options override
// some of them, then sets the public fields if a public DEVMODE is given. Every failure return
// comes before the first write, so a FALSE leaves the output as it was.
BOOL BuildDefaultOemDevmode(const OEMDMPARAM* param) {
  if (!param || !param->pOEMDMOut) return FALSE;
  OemDevmodePart* part = OutPart(param);
  const std::u16string driver = DriverName(param->hPrinter);
  if (driver.empty()) return FALSE;
  // The load has to come before the capability lookup. Its own result is not examined; the test on
  // caps and entry decides.
  XpsLoadModelData(driver.c_str(), nullptr, FALSE);
  const XpsModelCaps* caps = XpsGetModelCaps(driver.c_str());
  const XpsModelEntry* entry = caps ? XpsEntryOf(caps) : nullptr;
  if (!caps || !entry) return FALSE;
  const XpsModelDefaults& d = entry->defaults;
  const DWORD flags = caps->flags.get();

  OemDevmodePart& m = *part;
  // Fields not assigned below stay zero, among them the thresholds handed to the device option
  // read and the saved field bits.
  std::memset(&m, 0, sizeof m);
  m.dwSize.set(kOemDevmodeSize);
  m.dwSignature.set(kOemDevmodeSignature);
  m.dwVersion.set(kOemDevmodeVersion);
  // A name over 31 characters is cut here, while the lookups above used the full one.
  m.modelName.set(driver.c_str(), 31);

  LONG finishing = Ud(d, u"UDdwFinishingMode");
  // Finishing mode 1 needs both the duplex capability and a default duplex unit. It also selects
  // the booklet band values further down, so it must be settled before them.
  if (finishing == 1 && (!(flags & kCapDuplex) || Ud(d, u"UDDuplex") == 0)) finishing = 0;
  m.dwFinishingMode.set(finishing);
  m.pagesPerSheet.set(1);
  m.nupColumns.set(1);
  m.nupRows.set(1);
  // The fallbacks differ: a value outside 0 to 3 gives 1 for portrait and 2 for landscape.
  m.multiPort.set(Code4(Ud(d, u"UDmultiPort"), 1));
  m.multiLand.set(Code4(Ud(d, u"UDmultiLand"), 2));
  m.dwPageBorder.set(Ud(d, u"UDdwPageBorder"));
  m.multipage.set(Ud(d, u"UDmultipage"));
  m.bookletSignature.set(Ud(d, u"UDdwSignature"));
  m.bookletFlags.set((Ud(d, u"UDRightToLeft") ? 0x2u : 0u) | (Ud(d, u"UD2UP") ? 0x20u : 0u));
  const WORD paper = DefaultPaper(caps);
  SHORT pw = 0, pl = 0;
  PaperSize(caps, paper, &pw, &pl);
  // The fit target starts as the default paper itself, with the same dimensions.
  m.fitPaperSize.set(paper);
  m.fitPageFlags.set(Ud(d, u"UDfitpage") ? 1 : 0);
  m.fitPaperWidth.set(pw);
  m.fitPaperLength.set(pl);
  const LONG enlarge = Ud(d, u"UDEnlarge");
  // Setting 1 gives 4, setting 2 gives 9 and anything else gives 2. The raw setting is kept
  // separately in enlarge.
  m.enlargeFactor.set(enlarge == 1 ? 4 : enlarge == 2 ? 9 : 2);
  m.cstmX.set(Ud(d, u"UDCstmX"));
  m.cstmY.set(Ud(d, u"UDCstmY"));
  m.posterFlags.set((Ud(d, u"UDDirectionAuto") ? 1u : 0u) | (Ud(d, u"UDDirectionPort") ? 2u : 0u) |
                    (Ud(d, u"UDRegistMarks") ? 4u : 0u) | (Ud(d, u"UDOverlap") ? 8u : 0u));
  m.dwRegistColor.set(static_cast<DWORD>(Ud(d, u"UDdwRegistColor")));
  m.overlapWidth.set(Ud(d, u"UDOverlapWidth"));
  m.enlarge.set(enlarge);
  m.dizaling.set(static_cast<WORD>(Ud(d, u"UDDizaling")));
  m.hbrMode.set(static_cast<SHORT>(Ud(d, u"UDfHbrMode")));
  m.grayBrightness.set(static_cast<SHORT>(XpsDefault(d, 614)));
  m.grayContrast.set(static_cast<SHORT>(XpsDefault(d, 616)));
  const LONG fColor = Ud(d, u"UDfColor");
  m.apColor.set(static_cast<WORD>(fColor));
  m.customWidth.set(pw);
  m.customLength.set(pl);
  m.userDefPaper.set(static_cast<SHORT>(Ud(d, u"UDfUserDefPaper")));
  m.paperKind.set(static_cast<SHORT>(Ud(d, u"UDfPaperKind")));
  const MediaRow* medium = XpsGetMediaRow(caps, -1);
  m.mediaType.set(medium ? medium->mediaId.get() : 0);
  m.prDensity.set(static_cast<SHORT>(Ud(d, u"UDPrDensity")));
  m.tonerSave.set(static_cast<SHORT>(Ud(d, u"UDTonerSave")));
  m.autoTray.set(static_cast<SHORT>(Ud(d, u"UDautotray")));
  m.watermarkFlags.set(static_cast<WORD>(XpsDefault(d, 440)));
  // The sense is inverted: a stored 0 becomes 1 and any other value becomes 0.
  m.landscapeNormal.set(Ud(d, u"UDLandDirect") == 0 ? 1 : 0);
  m.landscapeNormalByPaper.set(1);
  m.portDirect.set(Ud(d, u"UDPortDirect") ? 1 : 0);
  // Without resident fonts the print mode is fixed at 1 whatever the defaults say, which also puts
  // the class at 1.
  const SHORT printMode = (flags & kCapResidentFont) ? static_cast<SHORT>(Ud(d, u"UDPrintMode")) : 1;
  m.printMode.set(printMode);
  m.printModeClass.set(printMode == 1 ? 1 : 2);
  m.fontSubstitution.set((flags & kCapFontSubstitution) ? 1 : 0);
  const SHORT bandNup = static_cast<SHORT>(Ud(d, u"UDBandArea_Nup"));
  const SHORT bandBooklet = (flags & kCapDuplex) ? static_cast<SHORT>(Ud(d, u"UDBandArea_BookLet")) : 0;
  const SHORT widthNup = static_cast<SHORT>(Ud(d, u"UDBandWidth_Nup"));
  const SHORT widthBooklet = static_cast<SHORT>(Ud(d, u"UDBandWidth_BookLet"));
  m.bandAreaNup.set(bandNup);
  m.bandAreaBooklet.set(bandBooklet);
  // The active band area and width copy the booklet or the n-up pair according to the finishing
  // mode. Changing that mode later means choosing them again.
  m.bandArea.set(finishing == 1 ? bandBooklet : bandNup);
  m.bandWidthNup.set(widthNup);
  m.bandWidthBooklet.set(widthBooklet);
  m.bandWidth.set(finishing == 1 ? widthBooklet : widthNup);
  LONG colorMode = Ud(d, u"UDcolormode");
  // The capability overrides the default. With a stored 0, a monochrome model gets colorMode 0 and
  // colorProcess 0, where a colour model gets 1 and 3.
  if (flags & kCapMonochrome) colorMode = 2;
  m.colorMode.set(colorMode == 2 ? 0 : 1);
  // One setting drives several fields. A 2 gives generation 0 and mode 3, a 1 gives generation 1
  // and mode 0, and anything else gives 1 and 1. The low colour flag bits follow the same three
  // cases, so keep them in step.
  const LONG blackFinish = Ud(d, u"UDBlackFinish");
  m.blackGeneration.set(blackFinish == 2 ? 0 : 1);
  m.colorModeFlag.set(1);
  m.halftone.set(static_cast<SHORT>(Ud(d, u"UDhalftone")));
  m.colorAdjust.set(static_cast<SHORT>(Ud(d, u"UDcoloradjust")));
  m.colorAdjustOpt.set(static_cast<SHORT>(Ud(d, u"UDcoloradjustOpt")));
  m.jobType.set(static_cast<SHORT>(Ud(d, u"UDwJobType")));
  m.outputBin.set(static_cast<SHORT>(Ud(d, u"UDOutputBin")));
  m.installedOptions.set(static_cast<WORD>((Ud(d, u"UDFinisher") ? 0x1 : 0) | (Ud(d, u"UDHdd") ? 0x2 : 0) |
                                           (Ud(d, u"UDDuplex") ? 0x8 : 0) | (Ud(d, u"UDJobSpool") ? 0x20 : 0)));
  m.uiQuality.set(static_cast<SHORT>(Ud(d, u"UDUiQuality")));
  m.sourceOption.set(static_cast<WORD>(Ud(d, u"UDSouceOption")));
  m.colorProcess.set(colorMode == 0 ? 3 : 0);
  m.jobTypeOption.set(Ud(d, u"UDdwJobTypeOption") ? 3 : 2);
  m.blackFinishMode.set(blackFinish == 2 ? 3 : blackFinish == 1 ? 0 : 1);
  m.imageOption.set(1);
  m.collate.set(Ud(d, u"UDfCollate") == 1 ? 1 : 0);
  m.colorProcessMode.set(static_cast<WORD>(Ud(d, u"UDColorProcessMode")));
  m.imageThinOut.set(static_cast<SHORT>(Ud(d, u"UDImageThinOut")));
  m.detailFlags.set(static_cast<WORD>((Ud(d, u"UDfDriverExpand") ? 0x1 : 0) | (Ud(d, u"UDAdjLine") ? 0x8 : 0) |
                                      (Ud(d, u"UDAP_Collate") ? 0x10 : 0) | (Ud(d, u"UDMaintenanceCycle") ? 0x20 : 0) |
                                      (Ud(d, u"UDTIFF") ? 0x80 : 0) | (Ud(d, u"UDSpoolEMF") ? 0x8000 : 0)));
  WORD colorFlags = 0;
  if (flags & kCapMKK) {
    // Exactly one of the bits 4, 2 and 1 is set here, and only on models with this capability; the
    // flags after this block apply to all models.
    colorFlags = blackFinish == 2 ? 4 : blackFinish == 1 ? 2 : 1;
    if (Ud(d, u"UDAlMatte")) colorFlags |= 0x20;
  }
  if (Ud(d, u"UDRop_MultiColor")) colorFlags |= 0x100;
  if (Ud(d, u"UDGraphicsBlackCMYK")) colorFlags |= 0x200;
  m.colorFlags.set(colorFlags);
  m.reserved766.set(2);
  m.overPrint.set(static_cast<WORD>(Ud(d, u"UDfOverPrint")));
  m.coverPrint.set(static_cast<SHORT>(Ud(d, u"UDCoverPrint")));
  m.coverSource.set(static_cast<SHORT>(XpsDefault(d, xdef::coverSourceId)));
  m.coverPrintThick.set(static_cast<SHORT>(Ud(d, u"UDCoverPrintThick")));
  m.reserved794.set(static_cast<SHORT>(XpsDefault(d, 312)));
  m.altSource.set(static_cast<SHORT>(XpsDefault(d, 314)));
  m.mpfIsManual.set(static_cast<SHORT>(Ud(d, u"UDMPFisManual")));
  m.envButtonEnable.set(static_cast<SHORT>(Ud(d, u"UDEnableEnv")));
  m.envWarningDisplay.set(static_cast<SHORT>(Ud(d, u"UDEnvWarningDlg")));
  m.driverSettingInfo.set(static_cast<SHORT>(Ud(d, u"UDDriverSetting_Pinfof")));
  m.paperCheckFlags.set(static_cast<WORD>((Ud(d, u"UDsizechk") ? 1 : 0) |
                                          ((flags & kCapA3Printer) && Ud(d, u"UDLongEdge") ? 2 : 0) |
                                          (Ud(d, u"UDIntraySize") ? 4 : 0) | (Ud(d, u"UDMPTsizechk") ? 8 : 0)));
  m.colorDensity.set(static_cast<SHORT>(Ud(d, u"UDColorDensity")));
  m.superColor.set(static_cast<SHORT>(Ud(d, u"UDSuperColor")));
  m.blankPaperSkip.set(static_cast<SHORT>(Ud(d, u"UDBlankPaper_Skip")));
  m.dispType.set(static_cast<SHORT>(Ud(d, u"UDDispType")));
  m.ignoreDcs.set(static_cast<SHORT>(Ud(d, u"UDIgnoreDCS")));
  m.monoSetupDialog.set(static_cast<SHORT>(Ud(d, u"UDMonoStupDlg")));
  // Copies the value stored above, so it must stay after the colorProcess assignment.
  m.effectiveColorProcess.set(m.colorProcess.get());
  m.manualDuplex.set(static_cast<SHORT>(Ud(d, u"UDManualDuplex")));
  m.scalePercent.set(static_cast<SHORT>(Ud(d, u"UDdmScale")));

  // Runs once the option fields hold their defaults and before the duplex bit is tested, so the
  // duplex decision reflects the printer's options rather than the model's default alone.
  XpsApplyDeviceOptionsToDevmode(param->hPrinter, &m);
  const bool duplexUnit = m.installedOptions.get() & 0x8;
  // 0xF03 combines the orientation, paper size, copies, source, print quality and colour bits of
  // dmFields. With a duplex unit the result is 0x1F03.
  DWORD saved = m.savedFields.get() | 0xF03;
  saved = duplexUnit ? (saved | DM_DUPLEX) : (saved & ~DM_DUPLEX);
  m.savedFields.set(saved);

  // The public DEVMODE is optional. Without it the part is still filled, but qualityIndex stays 0
  // and savedFields keeps the value computed just above.
  if (DEVMODEW* pub = param->pPublicDMOut) {
    pub->dmPaperSize.set(static_cast<SHORT>(paper));
    const SHORT quality = XpsGetDefaultPrintQuality(caps);
    // The low word of the resolution serves both axes, while the quality index it was derived from
    // is kept in the private part.
    const SHORT dpi = static_cast<SHORT>(XpsResolveResolution(caps, quality) & 0xFFFF);
    pub->dmPrintQuality.set(dpi);
    pub->dmYResolution.set(dpi);
    m.qualityIndex.set(quality);
    pub->dmOrientation.set(static_cast<SHORT>(Ud(d, u"UDOrientation")));
    pub->dmDefaultSource.set(DefaultSource(caps));
    pub->dmCopies.set(static_cast<SHORT>(Ud(d, u"UDCopies")));
    pub->dmScale.set(static_cast<SHORT>(Ud(d, u"UDdmScale")));
    // 2 is colour and 1 monochrome. Colour needs bit 0 of UDfColor and a colour mode other than 2.
    pub->dmColor.set((fColor & 1) && Ud(d, u"UDcolormode") != 2 ? 2 : 1);
    pub->dmDuplex.set((flags & kCapDuplex) ? static_cast<SHORT>(Ud(d, u"UDdmDuplex")) : 0);
    pub->dmCollate.set(Ud(d, u"UDfCollate") == 1 ? 1 : 0);
    pub->dmTTOption.set(Ud(d, u"UDOUTorBIT") ? 2 : 4);
    // Bits the caller had already set survive, except DM_DUPLEX, which follows the duplex unit.
    // The same value replaces savedFields below, so the private copy matches the public one.
    DWORD fields = pub->dmFields.get() | 0xF03;
    fields = duplexUnit ? (fields | DM_DUPLEX) : (fields & ~DM_DUPLEX);
    pub->dmFields.set(fields);
    m.savedFields.set(fields);
  }
  return TRUE;
}

// Takes over an incoming part when its signature equals the one already in the output part, and
// builds defaults otherwise. The caller must therefore have stamped the output's size and
// signature beforehand.
BOOL ConvertOemDevmode(const OEMDMPARAM* param) {
  if (!param || !param->pOEMDMOut) return FALSE;
  OemDevmodePart* out = OutPart(param);
  const auto* in = static_cast<const OemDevmodePart*>(param->pOEMDMIn);
  if (!in || in->dwSignature.get() != out->dwSignature.get()) return BuildDefaultOemDevmode(param);
  // The smallest of the three sizes limits the copy. If the incoming part states 600 bytes and the
  // others are larger, 600 are copied and the rest of the output keeps its earlier contents.
  const DWORD bytes = std::min({out->dwSize.get(), in->dwSize.get(), kOemDevmodeSize});
  out->reserved12.set(0);
  out->reserved16.set(0);
  // Input and output may overlap, which memmove allows; when they are the same part there is
  // nothing to copy.
  if (in != out) std::memmove(out, in, bytes);
  // The copy brought in the sender's size and version. They are stamped again because
  // FindOemDevmodePart accepts a part only with exactly these values.
  out->dwSize.set(kOemDevmodeSize);
  out->dwVersion.set(kOemDevmodeVersion);
  // A foreign record length must never lead a reader past its record.
  if (out->ccmRecord1Length.get() > kCcmRecordBytes - 1) out->ccmRecord1Length.set(kCcmRecordBytes - 1);
  // The limit is one below the record size because StoreColorMatchingRecord puts a checksum byte
  // after the data.
  if (out->ccmRecord2Length.get() > kCcmRecordBytes - 1) out->ccmRecord2Length.set(kCcmRecordBytes - 1);
  return TRUE;
}

// Searches the driver's private area for this part, since its position there is not assumed. The
// result points into the caller's buffer, so it lasts no longer than that buffer; null means no
// complete part was found.
const OemDevmodePart* FindOemDevmodePart(const DEVMODEW* dm, size_t bufferSize) {
  // dmSize and dmDriverExtra lie before dmFields, so a buffer reaching that far is enough to read
  // both.
  if (!dm || bufferSize < offsetof(DEVMODEW, dmFields)) return nullptr;
  const size_t start = dm->dmSize.get();
  // The sizes are the sender's claim and the buffer size caps them. With dmSize 220, 2000 extra
  // bytes and a buffer of 1000, the search ends at 1000.
  const size_t end = std::min<size_t>(start + dm->dmDriverExtra.get(), bufferSize);
  // Testing end against start first keeps the unsigned subtraction from wrapping when dmSize lies
  // beyond the buffer.
  if (end <= start || end - start <= sizeof(OEM_DMEXTRAHEADER)) return nullptr;
  const BYTE* base = reinterpret_cast<const BYTE*>(dm);
  // Steps byte by byte, as no alignment is assumed. The bound requires room for a whole part, so a
  // match never runs past the end.
  for (size_t at = start; at + kOemDevmodeSize <= end; ++at) {
    const BYTE* p = base + at;
    if (ze::LoadLe<uint32_t>(p) == kOemDevmodeSize && ze::LoadLe<uint32_t>(p + 4) == kOemDevmodeSignature &&
        ze::LoadLe<uint32_t>(p + 8) == kOemDevmodeVersion)
      return reinterpret_cast<const OemDevmodePart*>(p);
  }
  return nullptr;
}
