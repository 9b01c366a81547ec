// The job option page (template 200): quality, toner saving and super
// colour, the job type with its stored-job dialog, copies and collation,
// page turning, output bin and finishing, zoom, print mode, and the buttons
// to the watermark, overlay and advanced dialogs.

#include <algorithm>
#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/job_info_setting.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/spin.h"
#include "platform/ui/window.h"
#include "xpsplugin/controls/xps_dialog_functions.h"
#include "xpsplugin/controls/xps_layout_refresh.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/pages/xps_job_pages.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/pages/xps_pages.h"
#include "xpsplugin/settings/xps_conflicts.h"
#include "xpsplugin/settings/xps_driver_settings.h"
#include "xpsplugin/settings/xps_page_defaults.h"
#include "xpsplugin/settings/xps_support_link.h"
#include "xpsplugin/watermark/xps_watermark_dialog.h"

#ifndef WM_CHILDACTIVATE
#define WM_CHILDACTIVATE 0x0022u
#endif

namespace {

constexpr int kQualityPicture = 211, kSuperColour = 382, kTonerBox = 219, kTonerFirst = 2571;
constexpr int kJobNormal = 221, kJobProof = 222, kJobSecure = 223, kJobStored = 224, kJobSettings = 225;
constexpr int kCopies = 227, kCopiesSpin = 228, kCollate = 229, kBinCombo = 242, kFinishingCombo = 245;
constexpr int kZoom = 252, kZoomSpin = 253, kPrintModeFirst = 2689, kPrintModeNote = 441;
constexpr int kWatermarkButton = 260, kOverlayButton = 261, kAdvancedButton = 262, kJobInfoButton = 264;
constexpr int kLogo = 60, kLink = 70;
constexpr WORD kChangeQuality = 7, kChangeColourDensity = 13;
constexpr DWORD kHelpJobPage = 5173;
// Three digits cover both ranges, which matches the limit of 3 characters set on the two edit
// fields.
constexpr int kCopiesMax = 999, kZoomMin = 25, kZoomMax = 400;

constexpr WORD kJobOptionNamedWait = 0x4;  // jobTypeOption: the job stays stored
constexpr WORD kJobOptionAskPin = 0x2;     // the PIN still to be typed

// Whether the stored-job dialog is open, whether the last one was
// cancelled, whether the zoom field has the focus: the page's own, on its
// window (GWLP_USERDATA: DWLP_USER holds the sheet state) from WM_INITDIALOG
// to WM_DESTROY, so that another sheet's page does not share them.
struct PageFlags {
  bool jobDialogOpen = false;
  // Once set, the stored-job dialog no longer opens by itself when a job type is chosen; choosing
  // the normal job type clears it.
  bool jobDialogCancelled = false;
  // Lets the zoom handler tell typing from text set while the focus is elsewhere.
  bool zoomFocused = false;
  bool filling = false;  // the page writes its edits itself
};
PageFlags& FlagsOf(HWND page) {
  // Callers get a reference without testing for null: before WM_INITDIALOG and after WM_DESTROY it
  // refers to this one static object.
  static PageFlags none;
  auto* flags = reinterpret_cast<PageFlags*>(GetWindowLongPtrW(page, GWLP_USERDATA));
  return flags ? *flags : none;
}

const XpsItemText kTexts[] = {
    {210, 2400},   {212, 10800}, {213, 10801}, {214, 10802}, {215, 10800}, {216, 10801}, {217, 10802},
    {218, 10803},  {382, 6550},  {219, 2409},  {2570, 2409}, {2571, 2410}, {2572, 2411}, {2573, 2412},
    {220, 7500},   {221, 7501},  {222, 7503},  {223, 7504},  {224, 7505},  {225, 7703},  {226, 2316},
    {229, 7704},   {240, 5310},  {241, 5312},  {243, 5311},  {250, 2515},  {2688, 4200}, {2689, 4201},
    {2690, 4202},  {441, 11004}, {260, 11000}, {261, 11001}, {262, 11002}, {264, 11006}, {254, 2518},
    {265, 11007},  {20, 2207},   {-1, 0}};

const ContextHelpId kHelp[] = {
    {210, 5160}, {211, 5160}, {212, 5160}, {213, 5160}, {214, 5160}, {215, 5160}, {216, 5160}, {217, 5160},
    {218, 5160}, {382, 5178}, {219, 5161}, {2570, 5161}, {2571, 5161}, {2572, 5161}, {2573, 5161}, {220, 5165},
    {221, 5163}, {222, 5163}, {223, 5163}, {224, 5163}, {225, 5164}, {226, 5165}, {227, 5165}, {228, 5165},
    {229, 5166}, {230, 5162}, {231, 5162}, {232, 5162}, {233, 5162}, {234, 5162}, {235, 5162}, {240, 5167},
    {241, 5167}, {242, 5167}, {243, 5168}, {245, 5168}, {250, 5169}, {251, 5169}, {252, 5169}, {253, 5169},
    {2688, 5128}, {2689, 5128}, {2690, 5128}, {441, 5314}, {260, 5174}, {261, 5175}, {262, 5176}, {254, 5169},
    {265, 5177}, {60, 5010}, {70, 5075}, {20, 5027}, {0, 0}};

// What a read-only sheet may not touch.
const int kEditControls[] = {211, 212, 213, 214, 215, 216, 217, 218, 382, 219, 2571, 2572, 2573, 221, 222,
                             223, 224, 225, 226, 227, 228, 229, 231, 232, 233, 234, 235, 241, 242, 243,
                             245, 251, 252, 253, 254, 2689, 2690, 260, 261, 262, 441, 265, 20, 21};

struct QualityButton {
  int three, four;  // the radio of three- and four-quality models (0: none)
  SHORT quality;
  LPARAM bitmap;
};
// ShowQuality picks entries of this table by index, so the order is fixed. The codes run from -4
// to -1, and the last has no radio on models with three qualities.
constexpr QualityButton kQualities[] = {{212, 215, -4, 23}, {213, 216, -3, 22}, {214, 217, -2, 21}, {0, 218, -1, 20}};

const XpsModelCaps* Caps(const XpsSheetState* s) { return &s->modelCaps; }
// The fourth slot of the quality table holds -1 on models with only three qualities.
bool FourQualities(const XpsSheetState* s) { return Caps(s)->qualityTypes[3].get() != -1; }
bool A3Model(const XpsSheetState* s) { return (Caps(s)->flags.get() & kCapA3Printer) != 0; }
bool FinisherFitted(const XpsSheetState* s) { return (XpsPart(s)->installedOptions.get() & 0x1) != 0; }

void Mark(HWND page, XpsSheetState* s) { XpsSelectCurrentSettingEntry(page, s); }

void ShowQualityPicture(HWND page, LPARAM bitmap, const XpsSheetState* s) {
  SendDlgItemMessageW(page, kQualityPicture, 1027, 0, 1);
  BYTE zeroed[14] = {};
  // An all-zero adjustment block goes out before the picture, in the same order as on the image
  // page, so the picture appears unadjusted.
  SendDlgItemMessageW(page, kQualityPicture, 1032, 0, reinterpret_cast<LPARAM>(zeroed));
  SendDlgItemMessageW(page, kQualityPicture, 1025, reinterpret_cast<WPARAM>(s->dialogModule), bitmap);
}

// The special quality code of a resolution, -1 when no quality has it.
SHORT QualityCodeForResolution(const XpsSheetState* s, LONG dpi) {
  // Code -4 belongs to slot 0 and -1 to slot 3. Empty slots are skipped, and if several codes
  // share a resolution the first one from -4 upwards is returned.
  for (SHORT q = -4; q <= -1; ++q)
    if (Caps(s)->qualityTypes[q + 4].get() >= 0 && static_cast<LONG>(XpsResolveResolution(Caps(s), q) & 0xFFFF) == dpi)
      return q;
  return -1;
}

void ShowQuality(HWND page, XpsSheetState* s) {
  const OemDevmodePart* p = XpsPart(s);
  const bool four = FourQualities(s);
  ShowXpsQualityRadios(page, four);
  SHORT q = p->qualityIndex.get();
  // The stored quality may be a plain resolution instead of a negative code. On a three-quality
  // model 300 means -2; otherwise a negative uiQuality wins, and the search by resolution is the
  // last resort. So 600 with uiQuality -3 shows -3.
  if (q >= 300) {
    const SHORT c = QualityCodeForResolution(s, q);
    if (!four && q == 300) q = -2;
    else q = p->uiQuality.get() < 0 ? p->uiQuality.get() : c;
  }
  // The second button is the fallback for a value that matches none of the tests, including -1 on
  // a model with three qualities.
  const QualityButton* chosen = &kQualities[1];
  if (q == -4) chosen = &kQualities[0];
  if (q == -2) chosen = &kQualities[2];
  if (q == -1 && four) chosen = &kQualities[3];
  for (const QualityButton& b : kQualities) {
    // Both radio sets are updated, whichever is visible; a `three` of 0 means that there is no
    // such control.
    if (b.three) XpsCheck(page, b.three, &b == chosen);
    XpsCheck(page, b.four, &b == chosen);
  }
  ShowQualityPicture(page, chosen->bitmap, s);
}

void SetNumber(HWND page, int id, LONG value) {
  PageFlags& flags = FlagsOf(page);
  // The edit sends its notifications from within SetDlgItemInt, so the flag must surround the
  // call. Command then ignores them, and filling the page does not mark it as changed.
  flags.filling = true;
  SetDlgItemInt(page, id, static_cast<UINT>(value), TRUE);
  flags.filling = false;
}

// Shows the stored job type, and also corrects it: without the disk option a stored type is reset
// to 0, and the four radios are disabled.
void ShowJobType(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  const bool disk = (p->installedOptions.get() & 0x2) != 0;
  if (!disk) p->jobType.set(0);
  const SHORT type = p->jobType.get();
  int radio = kJobNormal;
  if (type == 1) radio = kJobProof;
  // Secure and stored jobs share type 2 and differ only in one option bit.
  if (type == 2) radio = (p->jobTypeOption.get() & kJobOptionNamedWait) ? kJobStored : kJobSecure;
  for (int id : {kJobNormal, kJobProof, kJobSecure, kJobStored}) {
    XpsCheck(page, id, id == radio);
    XpsEnableItem(page, id, disk);
  }
  XpsEnableItem(page, kJobSettings, type != 0);
  // Collation is not offered for a proof job, type 1.
  ShowXpsCollateCheckBox(page, type != 1);
}

// Manual duplex printing of two sides prints one copy at a time.
bool CopiesForcedToOne(const XpsSheetState* s) {
  const OemDevmodePart* p = XpsPart(s);
  const LONG mode = p->dwFinishingMode.get();
  // Finishing mode 1 counts as two-sided by itself, while mode 0 counts only if duplex is not 1,
  // the value for one-sided printing.
  return p->manualDuplex.get() && (mode == 1 || (mode == 0 && XpsPublic(s)->dmDuplex.get() != 1));
}

void ShowCopies(HWND page, XpsSheetState* s) {
  DEVMODEW* pub = XpsPublic(s);
  SendDlgItemMessageW(page, kCopies, EM_LIMITTEXT, 3, 0);
  SetNumber(page, kCopies, pub->dmCopies.get());
  SetDirectionOnly(page, kCopiesSpin);
  XpsCheck(page, kCollate, XpsPart(s)->collate.get() != 0);
  const bool forced = CopiesForcedToOne(s);
  if (forced) {
    // The forced value is stored too, not just shown: a setting of 5 copies becomes 1 and does not
    // return when manual duplex is switched off.
    pub->dmCopies.set(1);
    SetNumber(page, kCopies, 1);
  }
  // These calls may enable the fields again, so the activation has to run XpsFinishActivation
  // after them.
  XpsEnableItem(page, kCopies, !forced);
  XpsEnableItem(page, kCollate, !forced);
}

struct FinishingValues {
  DWORD left, top;
};
// Left and top hole values depend on the kind of finisher. Bit 0x4 is tested first, so a type of
// 0x6 gets the first pair.
FinishingValues HoleValues(const XpsSheetState* s) {
  const WORD type = Caps(s)->finisherType.get();
  if (type & 0x4) return {0x1000000, 0x2000000};
  if (type & 0x2) return {0x100000, 0x200000};
  return {0x10000, 0x20000};
}

void FillFinishingCombo(HWND page, XpsSheetState* s) {
  XpsResetCombo(page, kFinishingCombo);
  const FinishingValues h = HoleValues(s);
  // The order follows strings 5400 to 5404. The fourth entry joins the first option with left
  // holes, for instance 1 | 0x10000 = 0x10001.
  const DWORD values[] = {0, 1, h.left, 1 | h.left, h.top};
  for (UINT i = 0; i < 5; ++i) XpsAddComboItem(page, kFinishingCombo, XpsString(s, 5400 + i), static_cast<LONG_PTR>(values[i]));
  SelectXpsFinishingItem(page, static_cast<LONG_PTR>(XpsPart(s)->finishingOption.get()));
  // A stored value that is not listed leaves the combo without a selection; the first entry is
  // then shown, but the setting itself is not changed.
  if (SendDlgItemMessageW(page, kFinishingCombo, CB_GETCURSEL, 0, 0) < 0)
    SendDlgItemMessageW(page, kFinishingCombo, CB_SETCURSEL, 0, 0);
  const bool shown = A3Model(s) && FinisherFitted(s);
  XpsShowItem(page, 243, shown);
  XpsShowItem(page, kFinishingCombo, shown);
}

bool JobInfoModuleExists(const XpsSheetState* s) {
  WCHAR path[260] = {};
  XpsGetJobInfoWmkPath(s->psParam->hPrinter, s->modelName, path);
  return path[0] && FileExists(path);
}

void RefreshQualityPart(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  ShowQuality(page, s);
  XpsCheck(page, kSuperColour, p->superColor.get() != 0);
  // Needs both the model's capability entry and a colour mode other than grey, which is set on the
  // image page.
  XpsShowItem(page, kSuperColour,
              XpsReadCapabilityInt(s->psParam->hPrinter, s->modelName, u"SuperColor") != 0 && p->colorMode.get() != 0);
  XpsCheck(page, kTonerBox, p->tonerSave.get() != 0);
  // One value feeds both forms of the control: the box is checked for anything but 0, the radios
  // tell 0, 1 and 2 apart.
  for (int i = 0; i < 3; ++i) XpsCheck(page, kTonerFirst + i, p->tonerSave.get() == i);
  XpsCheck(page, kPrintModeFirst, !(p->printModeClass.get() & 1));
  XpsCheck(page, kPrintModeFirst + 1, (p->printModeClass.get() & 1) != 0);
  XpsEnableItem(page, kPrintModeNote, p->printModeClass.get() != 1);
}

void StepSpin(HWND page, int spin, int code, int position) {
  const bool copies = spin == kCopiesSpin;
  const int edit = copies ? kCopies : kZoom;
  const LONG lo = copies ? 1 : kZoomMin, hi = copies ? kCopiesMax : kZoomMax;
  const int step = SpinStep(code, position);
  if (!step) return;
  const bool up = step > 0;
  BOOL ok = FALSE;
  LONG v = static_cast<LONG>(GetDlgItemInt(page, edit, &ok, TRUE));
  // The value wraps at both ends: copies go from 999 up to 1 and from 1 down to 999, zoom from 400
  // up to 25. An unreadable field counts as 0, so for copies a step up gives 1 and a step down
  // 999.
  if (up) v = v >= hi ? lo : v + 1;
  else v = v <= lo ? hi : v - 1;
  // Written without the filling flag, so that the edit's notifications reach Command as if the
  // number had been typed.
  SetDlgItemInt(page, edit, static_cast<UINT>(v), TRUE);
}

// Leaving the page: copies and zoom within range, each stored once it is.
bool TakeNumberFields(HWND page, XpsSheetState* s) {
  BOOL ok = FALSE;
  const LONG copies = static_cast<LONG>(GetDlgItemInt(page, kCopies, &ok, TRUE));
  // `ok` is false for an empty field or text that is no number. The focus goes to the field at
  // fault, and the false result keeps the page active.
  if (!ok || copies < 1 || copies > kCopiesMax) {
    XpsShowRangeMessage(s, page, 4120, 1, kCopiesMax);
    SetFocus(GetDlgItem(page, kCopies));
    return false;
  }
  // Copies are stored before the zoom is looked at, so a wrong zoom holds the page but leaves the
  // new number of copies in place.
  XpsPublic(s)->dmCopies.set(static_cast<SHORT>(copies));
  const LONG zoom = static_cast<LONG>(GetDlgItemInt(page, kZoom, &ok, TRUE));
  if (!ok || zoom < kZoomMin || zoom > kZoomMax) {
    XpsShowRangeMessage(s, page, 3904, kZoomMin, kZoomMax);
    SetFocus(GetDlgItem(page, kZoom));
    return false;
  }
  XpsPart(s)->scalePercent.set(static_cast<SHORT>(zoom));
  return true;
}

void ChooseQuality(HWND page, XpsSheetState* s, const QualityButton& b) {
  OemDevmodePart* p = XpsPart(s);
  // The low word names the kind of change and the resolution flags sit above it; widening before
  // the shift keeps their upper bits. The flags depend on the former uiQuality, so this line must
  // come before that field is overwritten.
  s->lastChange = (static_cast<ULONGLONG>(XpsGetResolutionFlags(Caps(s), b.quality, p->uiQuality.get())) << 16) | kChangeQuality;
  // A model whose default quality has the top bit set works with negative codes and stores the
  // code itself. On other models the resolution is stored, for example 600 instead of -3.
  const bool codes = (static_cast<WORD>(XpsGetDefaultPrintQuality(Caps(s))) & 0x8000) != 0;
  p->qualityIndex.set(codes ? b.quality : static_cast<SHORT>(XpsResolveResolution(Caps(s), b.quality) & 0xFFFF));
  // The code is kept in either case, so that ShowQuality can find the right button again when only
  // a resolution is stored.
  p->uiQuality.set(b.quality);
  for (const QualityButton& other : kQualities) {
    if (other.three) XpsCheck(page, other.three, &other == &b);
    XpsCheck(page, other.four, &other == &b);
  }
  ShowQualityPicture(page, b.bitmap, s);
  Mark(page, s);
  XpsMarkPageChanged(page);
}

void ChooseJobType(HWND page, XpsSheetState* s, int id) {
  OemDevmodePart* p = XpsPart(s);
  PageFlags& flags = FlagsOf(page);
  // The old pair is saved because the new choice is stored before the dialog runs; a cancel puts
  // both values back.
  const SHORT oldType = p->jobType.get();
  const DWORD oldOption = p->jobTypeOption.get();
  p->jobType.set(id == kJobProof ? 1 : 2);
  // Only the bit that separates stored from secure jobs is touched; the other option bits stay.
  p->jobTypeOption.set(id == kJobStored ? oldOption | kJobOptionNamedWait : oldOption & ~kJobOptionNamedWait);
  bool accepted = true;
  // The dialog is run only while a PIN is still to be typed, and not after an earlier cancel; in
  // that case the choice is accepted without asking.
  if ((p->jobTypeOption.get() & kJobOptionAskPin) && !flags.jobDialogOpen && !flags.jobDialogCancelled) {
    flags.jobDialogOpen = true;
    accepted = XpsRunJobTypeDialog(page, s);
    flags.jobDialogOpen = false;
  }
  if (accepted) {
    ShowJobType(page, s);
    Mark(page, s);
  } else {
    p->jobTypeOption.set(oldOption);
    p->jobType.set(oldType);
    flags.jobDialogCancelled = true;
  }
  XpsMarkPageChanged(page);
  if (flags.jobDialogCancelled) {
    ShowJobType(page, s);
    SetFocus(GetDlgItem(page, kJobNormal));
  }
}

void ChooseOrientation(HWND page, XpsSheetState* s, SHORT orientation) {
  DEVMODEW* pub = XpsPublic(s);
  // TurnLandscape and the handler of box 234 pass the current orientation. For them this block is
  // skipped, and the call just marks the change.
  if (pub->dmOrientation.get() != orientation) {
    XpsCheck(page, 231, orientation == 1);
    XpsCheck(page, 232, orientation == 2);
    pub->dmOrientation.set(orientation);
    UpdateXpsOrientationPicture(page, s);
  }
  // Orientation affects the choice of driver setting only if the setting includes paper data.
  if (XpsDriverSettingHasPaperInfo(s)) Mark(page, s);
  XpsMarkPageChanged(page);
}

void TurnLandscape(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  const DEVMODEW* pub = XpsPublic(s);
  const SHORT old = p->landscapeNormal.get();
  const SHORT now = old ? 0 : 1;
  p->landscapeNormal.set(now);
  // The box shows the opposite of the stored value: it is checked when landscapeNormal has just
  // become 0.
  XpsCheck(page, 233, old != 0);
  // When fit to page is on, the paper and its user-size flag come from the fit settings; otherwise
  // they come from the document's paper.
  const bool fit = (p->fitPageFlags.get() & 0x1) != 0;
  const LONG paper = fit ? p->fitPaperSize.get() : pub->dmPaperSize.get();
  const bool flag = fit ? (p->fitPageFlags.get() & 0x10) != 0 : p->userDefPaper.get() != 0;
  const LONG row = XpsFindPaperSizeIndex(Caps(s), paper);
  // A user-defined size has no table row to take flags from, so it gets 7 or 1 depending on
  // `flag`. Below, only bit 0x2 of the result matters.
  const SHORT kind = (row == -2 || paper == 256 || paper == 263 || paper == 264) ? (flag ? 7 : 1) : XpsGetPaperFlags(Caps(s), row);
  WORD byPaper = p->landscapeNormalByPaper.get();
  // The word remembers the direction separately for two kinds of paper, one in each half of the
  // low byte. Starting from 0 with `now` at 1, kind 7 gives 0x10 and kind 1 gives 0x01.
  if (kind & 0x2) byPaper = static_cast<WORD>((byPaper & ~0xF0) | ((now & 0xF) << 4));
  else byPaper = static_cast<WORD>((byPaper & ~0x0F) | (now & 0xF));
  p->landscapeNormalByPaper.set(byPaper);
  UpdateXpsOrientationPicture(page, s);
  ChooseOrientation(page, s, pub->dmOrientation.get());
}

void AfterBinOrFinishing(HWND page, XpsSheetState* s) {
  XpsRefreshLayoutPreview(page, s);
  XpsUpdateSettingsSummary(page, s, 7);
  XpsMarkPageChanged(page);
}

void ChooseBin(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  const LONG_PTR v = XpsSelectedData(page, kBinCombo);
  // The bin is tested together with the finishing in force before it is stored. After a refusal,
  // or with nothing selected, the combo returns to the stored bin.
  if (v >= 0 && CheckOutputBinConflicts(page, s, static_cast<SHORT>(v), p->finishingOption.get()) == 1) {
    p->outputBin.set(static_cast<SHORT>(v));
    Mark(page, s);
    SelectXpsFinishingItem(page, static_cast<LONG_PTR>(p->finishingOption.get()));
  } else if (XpsSelectComboData(page, kBinCombo, p->outputBin.get()) < 0) {
    SendDlgItemMessageW(page, kBinCombo, CB_SETCURSEL, 0, 0);
  }
  AfterBinOrFinishing(page, s);
}

void ChooseFinishing(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  DEVMODEW* pub = XpsPublic(s);
  const LRESULT at = SendDlgItemMessageW(page, kFinishingCombo, CB_GETCURSEL, 0, 0);
  const LONG_PTR data = XpsSelectedData(page, kFinishingCombo);
  if (at < 0 || data < 0) return;
  const DWORD f = static_cast<DWORD>(data);
  XpsCombination c = XpsCurrentCombination(s);
  // The new finishing is tried on a copy of the current combination, so a refusal leaves no trace
  // in the settings and only the combo has to be set back.
  c.finishing = f;
  if (XpsCheckChange(page, s, kChangeFinishing, static_cast<LONG>(at), c) != 1) {
    SelectXpsFinishingItem(page, static_cast<LONG_PTR>(p->finishingOption.get()));
    AfterBinOrFinishing(page, s);
    return;
  }
  p->finishingOption.set(f);
  Mark(page, s);
  FillXpsOutputBinCombo(page, s);
  // Holes on an edge bind there: a left edge binds long, a top edge short.
  const SHORT band = p->bandArea.get();
  // The mask joins the three left-edge values that HoleValues can give, and the one below joins
  // the three top-edge values. Entries 0 and 1 have no holes and match neither, so binding and
  // duplex stay as they are.
  if (f & 0x1110000) {
    // The comma keeps both stores under the condition; written as two statements, the second would
    // run for any band.
    if (band == 18 || band == 19 || band == 20) p->bandArea.set(17), p->bandAreaNup.set(17);
    // Duplex 2 turns on the long edge and 3 on the short edge. One-sided printing, 1, is not
    // affected.
    if (pub->dmDuplex.get() == 3) pub->dmDuplex.set(2);
  } else if (f & 0x2220000) {
    if (band == 17 || band == 19 || band == 20) p->bandArea.set(18), p->bandAreaNup.set(18);
    if (pub->dmDuplex.get() == 2) pub->dmDuplex.set(3);
  }
  AfterBinOrFinishing(page, s);
}

void ResetJobOptions(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  // Both questions are asked before the reset: first whether bin 0 with no finishing is
  // acceptable, then whether the default super colour fits the current density. A refusal of
  // either leaves the options as they were.
  if (CheckOutputBinConflicts(page, s, 0, 0) != 1) return;
  s->lastChange = kChangeColourDensity;
  const XpsModelDefaults* d = XpsGetModelDefaults(s->modelName);
  const LONG superDefault = d ? XpsDefault(*d, 2388) : 0;
  if (CheckOfficeModeWithSuperColour(page, s, p->colorDensity.get(), superDefault) != 1) return;
  if (p->settingIndex.get() != 0) Mark(page, s);
  XpsResetJobOptionDefaults(s, 0);
  // The page is filled again, since the reset changed the settings but not the controls.
  InitXpsJobOptionPage(page, s);
  XpsMarkPageChanged(page);
}

void ToggleSuperColour(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  s->lastChange = kChangeColourDensity;
  const SHORT toggled = p->superColor.get() ? 0 : 1;
  if (CheckOfficeModeWithSuperColour(page, s, p->colorDensity.get(), toggled) == 1) {
    p->superColor.set(toggled);
    Mark(page, s);
    XpsMarkPageChanged(page);
  }
  // Runs in both cases, so after a refused change the box goes back to the stored state.
  XpsCheck(page, kSuperColour, p->superColor.get() != 0);
}

void OpenSubDialog(HWND page, XpsSheetState* s, WORD templateId, DLGPROC procedure) {
  // The dialog receives the sheet itself as its parameter; the page is marked as changed only if
  // it closes with IDOK.
  if (ResDialogBox(s->dialogModule, templateId, page, procedure, reinterpret_cast<LPARAM>(s)) == IDOK) {
    Mark(page, s);
    XpsMarkPageChanged(page);
  }
}

void Command(HWND page, XpsSheetState* s, int id, int code) {
  OemDevmodePart* p = XpsPart(s);
  DEVMODEW* pub = XpsPublic(s);
  // The quality buttons are looked up in their table first, which serves the radios of three- and
  // four-quality models alike.
  for (const QualityButton& b : kQualities)
    if (id == b.three || id == b.four) return ChooseQuality(page, s, b);
  switch (id) {
    case 20: return ResetJobOptions(page, s);
    case kLogo:
    case kLink:
      if (id == kLogo || IsWindowEnabled(GetDlgItem(page, kLink))) OpenSupportLink(page, s->psParam->hPrinter, s->modelName);
      return;
    case kTonerBox:
      // The box knows just on and off: a stored 2 becomes 0 with one click, and the next click
      // gives 1.
      p->tonerSave.set(p->tonerSave.get() ? 0 : 1);
      XpsCheck(page, kTonerBox, p->tonerSave.get() != 0);
      Mark(page, s);
      XpsMarkPageChanged(page);
      return;
    case kTonerFirst:
    case kTonerFirst + 1:
    case kTonerFirst + 2:
      for (int i = 0; i < 3; ++i) XpsCheck(page, kTonerFirst + i, kTonerFirst + i == id);
      if (p->tonerSave.get() != id - kTonerFirst) {
        p->tonerSave.set(static_cast<SHORT>(id - kTonerFirst));
        Mark(page, s);
        XpsMarkPageChanged(page);
      }
      return;
    case kJobNormal:
      p->jobType.set(0);
      p->jobTypeOption.set(p->jobTypeOption.get() & ~kJobOptionNamedWait);
      // Forgets an earlier cancel, so the next choice of another job type may open the dialog
      // again.
      FlagsOf(page).jobDialogCancelled = false;
      ShowJobType(page, s);
      Mark(page, s);
      return;
    case kJobProof:
    case kJobSecure:
    case kJobStored: return ChooseJobType(page, s, id);
    case kJobSettings:
      if (XpsRunJobTypeDialog(page, s)) {
        Mark(page, s);
        XpsMarkPageChanged(page);
      }
      return;
    case kCopies:
      // Numbers written by SetNumber are ignored here. Typed ones mark the page, but the value is
      // stored only when TakeNumberFields runs on leaving.
      if (FlagsOf(page).filling || (code != EN_CHANGE && code != EN_UPDATE)) return;
      if (code == EN_UPDATE) XpsMarkPageChanged(page);
      {
        BOOL ok = FALSE;
        const UINT v = GetDlgItemInt(page, kCopies, &ok, TRUE);
        if (ok && static_cast<LONG>(v) != pub->dmCopies.get()) Mark(page, s);
      }
      return;
    case kCollate: {
      const LONG v = p->collate.get() ? 0 : 1;
      XpsUpdateCollateField(pub, p, &v);
      XpsCheck(page, kCollate, p->collate.get() != 0);
      Mark(page, s);
      XpsMarkPageChanged(page);
      return;
    }
    case 231:
    // The control number gives the public value directly: 231 becomes 1 for portrait, 232 becomes
    // 2 for landscape.
    case 232: return ChooseOrientation(page, s, static_cast<SHORT>(id - 230));
    case 233: return TurnLandscape(page, s);
    case 234:
      p->portDirect.set(p->portDirect.get() ? 0 : 1);
      XpsCheck(page, 234, p->portDirect.get() != 0);
      UpdateXpsOrientationPicture(page, s);
      return ChooseOrientation(page, s, pub->dmOrientation.get());
    case kBinCombo:
      if (code == CBN_SELCHANGE) ChooseBin(page, s);
      return;
    case kFinishingCombo:
      if (code == CBN_SELCHANGE) ChooseFinishing(page, s);
      return;
    case kZoom: {
      PageFlags& flags = FlagsOf(page);
      if (code == EN_SETFOCUS) flags.zoomFocused = true;
      if (code == EN_KILLFOCUS) flags.zoomFocused = false;
      // Only changes made while the field has the focus count as typing. As with copies, the zoom
      // itself is stored on leaving the page.
      if (code == EN_UPDATE && flags.zoomFocused && !flags.filling) {
        BOOL ok = FALSE;
        const UINT v = GetDlgItemInt(page, kZoom, &ok, TRUE);
        if (ok && static_cast<LONG>(v) != p->scalePercent.get()) {
          Mark(page, s);
          XpsMarkPageChanged(page);
        }
      }
      return;
    }
    case kWatermarkButton: return OpenSubDialog(page, s, 901, XpsWatermarkDlgProc);
    case kOverlayButton: return OpenSubDialog(page, s, 1300, XpsOverlayDlgProc);
    case kAdvancedButton: return OpenSubDialog(page, s, 1201, XpsAdvancedDlgProc);
    case kJobInfoButton: OpenXpsJobInfoWatermarkSettings(page, s->psParam->hPrinter, s->modelName); return;
    case kSuperColour: return ToggleSuperColour(page, s);
    case kPrintModeFirst:
    case kPrintModeFirst + 1:
      // Both fields receive the same 0 or 1; the display is later rebuilt from printModeClass
      // alone.
      p->printMode.set(static_cast<SHORT>(id - kPrintModeFirst));
      p->printModeClass.set(static_cast<SHORT>(id - kPrintModeFirst));
      XpsCheck(page, kPrintModeFirst, id == kPrintModeFirst);
      XpsCheck(page, kPrintModeFirst + 1, id != kPrintModeFirst);
      XpsEnableItem(page, kPrintModeNote, p->printModeClass.get() != 1);
      Mark(page, s);
      XpsMarkPageChanged(page);
      return;
    default: return;
  }
}

}  // namespace

// The two radio sets exclude each other: showing one hides the other.
void ShowXpsQualityRadios(HWND page, bool four) {
  for (int id : {215, 216, 217, 218}) XpsShowItem(page, id, four);
  for (int id : {212, 213, 214}) XpsShowItem(page, id, !four);
}

void ShowXpsCollateCheckBox(HWND page, bool show) { XpsShowItem(page, kCollate, show); }

void SelectXpsFinishingItem(HWND page, LONG_PTR value) {
  const LRESULT n = SendDlgItemMessageW(page, kFinishingCombo, CB_GETCOUNT, 0, 0);
  // Entries are matched by item data, not by position. With no match the selection stays as it
  // was, which FillFinishingCombo checks for afterwards.
  for (LRESULT i = n - 1; i >= 0; --i)
    if (SendDlgItemMessageW(page, kFinishingCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value) {
      SendDlgItemMessageW(page, kFinishingCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
}

int FillXpsOutputBinCombo(HWND page, XpsSheetState* s) {
  XpsResetCombo(page, kBinCombo);
  struct Bin {
    UINT text;
    SHORT data;
  };
  static constexpr Bin kWithFinisher[] = {{4500, 0}, {4502, 17}, {4503, 18}};
  static constexpr Bin kWithout[] = {{4500, 0}, {4501, 1}};
  const bool finisher = FinisherFitted(s);
  // The choice of bins depends on the finisher. A stored bin of 17 is not listed without one, so
  // the first entry is shown while the setting keeps its 17.
  const Bin* bins = finisher ? kWithFinisher : kWithout;
  const int count = finisher ? 3 : 2;
  for (int i = 0; i < count; ++i) XpsAddComboItem(page, kBinCombo, XpsString(s, bins[i].text), bins[i].data);
  const int at = XpsSelectComboData(page, kBinCombo, XpsPart(s)->outputBin.get());
  if (at < 0) SendDlgItemMessageW(page, kBinCombo, CB_SETCURSEL, 0, 0);
  // Models without A3 have neither output bin nor finishing controls on the page.
  if (!A3Model(s))
    for (int id : {240, 241, 242, 243, 245}) XpsShowItem(page, id, false);
  return at < 0 ? 0 : at;
}

// Fills the whole page from the stored settings, on activation and again after a reset.
// ShowJobType and ShowCopies may correct what is stored, so calling this can change the job type
// and the number of copies.
void InitXpsJobOptionPage(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  RefreshQualityPart(page, s);
  ShowJobType(page, s);
  ShowCopies(page, s);
  FillXpsOutputBinCombo(page, s);
  FillFinishingCombo(page, s);
  SendDlgItemMessageW(page, kZoom, EM_LIMITTEXT, 3, 0);
  SetNumber(page, kZoom, p->scalePercent.get());
  SetDirectionOnly(page, kZoomSpin);
  XpsCheck(page, 254, !(XpsPublic(s)->dmFields.get() & DM_SCALE));
  XpsCheck(page, 265, p->blankPaperSkip.get() != 0);
  // Both boxes get their state from the settings but are then hidden.
  XpsShowItem(page, 254, false);
  XpsShowItem(page, 265, false);
  if (!JobInfoModuleExists(s)) XpsShowItem(page, kJobInfoButton, false);
  SendDlgItemMessageW(page, kLogo, 1027, 0, 1);
  const LPARAM logo = XpsReadCapabilityInt(s->psParam->hPrinter, s->modelName, u"NewLogo") == 1 ? 331 : 330;
  SendDlgItemMessageW(page, kLogo, 1025, reinterpret_cast<WPARAM>(s->dialogModule), logo);
}

int OpenXpsJobInfoWatermarkSettings(HWND page, HANDLE printer, LPCWSTR model) {
  WCHAR path[260] = {};
  XpsGetJobInfoWmkPath(printer, model, path);
  return CallJobInfoWmkSettingAt(page, printer, path);
}

INT_PTR CALLBACK XpsJobOptionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // During WM_INITDIALOG the window does not carry its sheet yet, so the lookup is left out and
  // the code below must allow for null.
  XpsSheetState* s = message == WM_INITDIALOG ? nullptr : XpsSheetOf(page);
  if (INT_PTR linked = 0; s && XpsPageLinkMessage(page, message, wParam, lParam, &linked)) return linked;
  switch (message) {
    // The swap returns the value held before, which is null on a new window, and deleting null
    // does nothing. WM_DESTROY deletes the object created here.
    case WM_INITDIALOG:
      // A new page asks again.
      delete reinterpret_cast<PageFlags*>(SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PageFlags)));
      XpsInitPage(page, lParam, kTexts);
      return FALSE;
    case WM_CHILDACTIVATE:
      if (!s) return FALSE;
      InitXpsJobOptionPage(page, s);
      // Comes last, because filling the page enables controls that a read-only sheet has to keep
      // disabled.
      XpsFinishActivation(page, s, kEditControls, std::size(kEditControls));
      return FALSE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lParam);
      if (!s || !n) return FALSE;
      if (n->code == PSN_KILLACTIVE) {
        // The answer to PSN_KILLACTIVE is read from DWLP_MSGRESULT and not from the return value;
        // TRUE there keeps the user on this page until both numbers are in range.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, TakeNumberFields(page, s) ? FALSE : TRUE);
        return TRUE;
      }
      return XpsPageNotify(page, s, n, kHelpJobPage);
    }
    case WM_VSCROLL: {
      const int from = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      // Scroll messages from other controls are swallowed without effect. The cast keeps the
      // position signed.
      if (s && (from == kCopiesSpin || from == kZoomSpin)) StepSpin(page, from, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
      return TRUE;
    }
    case WM_COMMAND:
      if (s) Command(page, s, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      return XpsPageHelp(s, message, wParam, lParam, kHelp) ? TRUE : FALSE;
    // The pointer is taken off the window before the object is deleted, so a later message finds
    // null and FlagsOf falls back to its static object.
    case WM_DESTROY: delete reinterpret_cast<PageFlags*>(SetWindowLongPtrW(page, GWLP_USERDATA, 0)); return FALSE;
    default: return FALSE;
  }
}
