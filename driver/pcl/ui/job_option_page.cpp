/*
 * Runs the page for quality, job type, copies, scale, output bin and finishing. JobOptionDlgProc
 * attaches the UiState and has InitJobOptionPage fill the controls from the working DEVMODE, again
 * at each activation. Command passes clicks to handlers that write that DEVMODE and, where options
 * can clash, ask a conflict check and put the old values back when it refuses. Typed copies and
 * scale reach the DEVMODE only when LeavePage accepts them. Four process-wide flags keep dialogs
 * from nesting and absorb the notices that putting a radio back causes.
 */
#include "driver/common/dialogs/job_info_setting.h"
#include "driver/pcl/ui/job_option_page.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/cap_ini.h"
#include "driver/core/module_state.h"
#include "driver/pcl/ui/advanced_dialog.h"
#include "driver/pcl/ui/job_info_watermark.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/tab_link.h"
#include "platform/files/paths.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/help.h"
#include "platform/ui/spin.h"

#include "driver/common/dialogs/job_type.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/finisher.h"
#include "driver/pcl/ui/job_text_dialog.h"
#include "driver/pcl/ui/user_auth_dialog.h"
#include "driver/pcl/ui/code_print_dialogs.h"
#include "driver/pcl/ui/option_constraints.h"
#include "driver/pcl/ui/page_helpers.h"
#include "driver/pcl/ui/property_sheets.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "driver/pcl/ui/summaries.h"
#include "driver/pcl/ui/watermark_dialog.h"
#include "platform/strings/format.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace {

constexpr int kPicture = 210, kCopiesGroup[] = {226, 227, 228, 229};
// The ids in each set must stay consecutive and ordered from best to lowest quality:
// ShowQualityPicture computes the bitmap from the distance to the first one.
constexpr int kThreeSet[] = {211, 212, 213}, kFourSet[] = {215, 216, 217, 218};
constexpr int kScaleControls[] = {251, 252, 253, 254};
constexpr int kFinisherControls[] = {243, 245, 246, 247, 248, 249};
constexpr int kDefaultButton = 20;
// Tags that tell the conflict checks which option the user is changing, so that they can tell the
// changed side from the other.
constexpr WORD kChangeBin = 5, kChangeQuality = 7, kChangeStapleMode = 10, kChangeStaple = 11;
constexpr DWORD kJobOpenDetails = 0x2;
constexpr UINT kSetBitmap = 1025;

// Process-wide, as the page is: a second job type or resolution dialog never
// opens while one is shown, and the radio notice a put-back causes is
// absorbed by the one-shot flag.
bool g_jobTypeOpen = false, g_oneShot = false, g_copiesWarned = false, g_resolutionOpen = false;

DriverDevmode& Dm(UiState* s) { return *s->working; }
// Null when the model has no defaults; callers test for that.
const ModelDefaults* Defaults(UiState* s) {
  WCHAR model[32] = {};
  ModelNameOf(*s->working, model);
  return GetModelDefaults(model);
}
bool Caps(const UiState* s, DWORD bit) { return (s->caps.flags.get() & bit) != 0; }
bool LongPaper(UiState* s) { return IsLongPaper(&s->caps, static_cast<WORD>(Dm(s).pub.dmPaperSize.get())); }
// The lowest quality, -1, is offered when it resolves to a real resolution and comes back
// unaltered. If the lookup moves it to another quality, the page shows the three-radio set.
bool FourRadios(const UiState* s) {
  SHORT q = -1;
  return ResolveResolution(&s->caps, &q) > 0 && q == -1;
}

void Show(HWND page, int id, bool shown) { ShowWindow(GetDlgItem(page, id), shown ? SW_SHOW : SW_HIDE); }
void Enable(HWND page, int id, bool on) { EnableWindow(GetDlgItem(page, id), on ? TRUE : FALSE); }

// Looks up the row of the paper that comes out, taking fitPaperId into account, since finishing
// depends on that sheet and not just on the document's size.
LONG OutputRow(UiState* s) {
  const DriverDevmode& dm = Dm(s);
  return GetOutputPaperRow(s, static_cast<WORD>(dm.pub.dmPaperSize.get()), static_cast<WORD>(dm.fitPaperId.get()));
}

// A snapshot of what the finisher lists depend on, taken from the DEVMODE. It does not follow
// later changes, so it has to be built again after paper, orientation, layout, duplex or punching
// changes.
FinisherContext ContextOf(UiState* s) {
  const DriverDevmode& dm = Dm(s);
  FinisherContext c;
  const LONG row = OutputRow(s);
  c.mask = GetPaperSourceMask(&s->caps, row);
  c.paperId = GetPaperSizeId(&s->caps, row);
  // Orientation and pages per sheet are judged together, because the layout can turn the sheet
  // against the document's own orientation.
  c.portrait = EffectivelyPortrait(dm.pub.dmOrientation.get(), dm.pagesPerSheet.get());
  c.booklet = dm.layoutMode.get() == 1;
  c.shortMenuModel1 = Caps(s, kCapShortMenu) && s->caps.modelId.get() == 1;
  c.duplex = dm.pub.dmDuplex.get();
  c.bookletSignature = dm.bookletSignature.get();
  c.punchUnit = dm.punchUnit;
  return c;
}

std::u16string Text(UiState* s, UINT id) {
  WCHAR t[256] = {};
  LoadResString(s->strings, id, t, 256);
  return t;
}

void AddEntry(HWND page, int id, const std::u16string& text, LONG_PTR data) {
  const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  // The value goes to the index the combo reported, so text and value stay together wherever the
  // entry was inserted.
  SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

// Selects the entry whose data is `data`; its index, or -1.
int SelectData(HWND page, int id, LONG_PTR data) {
  // When no entry matches, the selection stays as it is and the caller decides what to show; most
  // fill functions then fall back to entry 0.
  const LRESULT n = SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) {
      SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return static_cast<int>(i);
    }
  return -1;
}

// The list depends on whether the finisher is installed. A stored bin that is not offered leaves
// the combo without a selection, and the DEVMODE keeps its value.
void FillOutputBinCombo(HWND page, UiState* s) {
  SendDlgItemMessageW(page, kJobBinCombo, CB_RESETCONTENT, 0, 0);
  for (SHORT bin : OfferedOutputBins(Dm(s).installedOptions.get() & kOptFinisher))
    AddEntry(page, kJobBinCombo, Text(s, bin == 0 ? 4500 : bin == 1 ? 4501 : bin == 17 ? 4502 : 4503), bin);
  SelectData(page, kJobBinCombo, Dm(s).outputBin.get());
}

int CurrentPosition(UiState* s) { return Dm(s).finishPosition; }

// Fills the position combo and makes the DEVMODE agree with what it shows. It has to run before
// the staple mode combo is filled, because the modes offered depend on finishPosition, which can
// change here.
void FillStapleCombo(HWND page, UiState* s, const FinisherContext& c) {
  DriverDevmode& dm = Dm(s);
  SendDlgItemMessageW(page, kJobPositionCombo, CB_RESETCONTENT, 0, 0);
  std::vector<int> positions = OfferedStaplePositions(c);
  // A disabled combo lists just the stored position, so that the page shows the value without
  // replacing it by the first offered one.
  if (!IsWindowEnabled(GetDlgItem(page, kJobPositionCombo))) positions = {CurrentPosition(s)};
  // The label's string id is 5051 plus the position: position 3 shows string 5054.
  for (int p : positions) AddEntry(page, kJobPositionCombo, Text(s, static_cast<UINT>(5051 + p)), p);
  int at = SelectData(page, kJobPositionCombo, CurrentPosition(s));
  if (at < 0) {
    at = 0;
    SendDlgItemMessageW(page, kJobPositionCombo, CB_SETCURSEL, 0, 0);
  }
  // The combo index is used to index `positions`, which holds as long as the combo keeps the order
  // of insertion. With an empty list the position becomes 0.
  dm.finishPosition = static_cast<BYTE>(positions.empty() ? 0 : positions[static_cast<size_t>(at)]);
}

void FillStapleModeCombo(HWND page, UiState* s, const FinisherContext& c) {
  SendDlgItemMessageW(page, kJobStapleModeCombo, CB_RESETCONTENT, 0, 0);
  for (int m : OfferedStapleModes(c, CurrentPosition(s)))
    AddEntry(page, kJobStapleModeCombo, Text(s, static_cast<UINT>(5000 + m)), m);
  // An entry no longer offered shows as off; the next change stores it.
  if (SelectData(page, kJobStapleModeCombo, Dm(s).staplePosition) < 0)
    SendDlgItemMessageW(page, kJobStapleModeCombo, CB_SETCURSEL, 0, 0);
}

// The punch choice is kept twice: bits 0x70000 of the finishing word hold the value, punchHoles
// holds the combo index.
void FillPunchCombo(HWND page, UiState* s, const FinisherContext& c) {
  DriverDevmode& dm = Dm(s);
  SendDlgItemMessageW(page, kJobPunchCombo, CB_RESETCONTENT, 0, 0);
  const std::vector<PunchEntry> punches = OfferedPunches(c);
  for (const PunchEntry& p : punches) AddEntry(page, kJobPunchCombo, Text(s, p.text), static_cast<LONG_PTR>(p.value));
  int at = SelectData(page, kJobPunchCombo, static_cast<LONG_PTR>(dm.finishing.get() & 0x70000));
  // A stored punch that the paper or layout no longer allows falls back to entry 0, and entry 0
  // also clears the punching bits, so the two forms cannot disagree.
  if (at < 0) {
    at = 0;
    SendDlgItemMessageW(page, kJobPunchCombo, CB_SETCURSEL, 0, 0);
  }
  dm.punchHoles = static_cast<BYTE>(at);
  if (at == 0) ClearPunchingWord(dm);
}

void RefreshStapleAndPunchCombos(HWND page, UiState* s) {
  // One context serves both combos, since finishPosition, which the first call may change, is not
  // part of it.
  const FinisherContext c = ContextOf(s);
  FillStapleCombo(page, s, c);
  FillPunchCombo(page, s, c);
}

void RefillFinisher(HWND page, UiState* s) {
  RefreshStapleAndPunchCombos(page, s);
  // Comes last and with a new context: the calls above may have changed the position and cleared
  // the punching bits.
  FillStapleModeCombo(page, s, ContextOf(s));
}

// The three indices from the combos' selections, and the value they compose.
DWORD ComposeFinishingFlags(HWND page, UiState* s) {
  // Writes the three indices into the DEVMODE at once, before any check has agreed. Handlers
  // therefore call Remember first, and Restore when the change is refused. The composed word is
  // only returned; storing it is up to the caller.
  DriverDevmode& dm = Dm(s);
  const LRESULT position = SelectedItemData(page, kJobPositionCombo);
  const LRESULT mode = SelectedItemData(page, kJobStapleModeCombo);
  const LRESULT punch = SelectedItemData(page, kJobPunchCombo);
  // SelectedItemData gives a negative value when nothing is selected, which counts as 0 here and
  // below.
  dm.finishPosition = static_cast<BYTE>(position < 0 ? 0 : position);
  dm.staplePosition = static_cast<BYTE>(mode < 0 ? 0 : mode);
  // punchHoles needs the index of the entry, while ComposeFinishing needs its value, so the combo
  // is asked for both.
  const LRESULT punchAt = SendDlgItemMessageW(page, kJobPunchCombo, CB_GETCURSEL, 0, 0);
  dm.punchHoles = static_cast<BYTE>(punchAt < 0 ? 0 : punchAt);
  return ComposeFinishing(dm.staplePosition, dm.finishPosition, punch < 0 ? 0 : static_cast<DWORD>(punch));
}

bool FinisherHidden(UiState* s) {
  const ModelDefaults* d = Defaults(s);
  // The model's defaults hide the finisher only when UDHideFinisher is set and UDFinisher is 0; a
  // model without a defaults record is not hidden by this test.
  const bool hide = d && d->UDHideFinisher.get() && !d->UDFinisher.get();
  const WORD model = s->caps.modelId.get();
  return !Caps(s, kCapA3Printer) || model == 3 || model == 8 || hide;
}

// Showing and enabling follow different rules: the group is visible on models that can have a
// finisher, but usable only when one is installed, the output paper's mask allows stapling or
// finishing, and settings may change.
void ShowFinishingGroup(HWND page, UiState* s) {
  const bool hidden = FinisherHidden(s);
  const DWORD mask = ContextOf(s).mask;
  const bool on = Caps(s, kCapA3Printer) && (Dm(s).installedOptions.get() & kOptFinisher) &&
                  (mask & (kMaskStaple | kMaskFinisher)) && s->mayChange;
  for (int id : kFinisherControls) {
    Show(page, id, !hidden);
    Enable(page, id, on && !hidden);
  }
}

// The template holds both radio sets; one is shown and the other is hidden and disabled.
void ShowRadioSet(HWND page, UiState* s) {
  const bool four = FourRadios(s);
  for (int id : kThreeSet) Show(page, id, !four), Enable(page, id, !four && s->mayChange);
  for (int id : kFourSet) Show(page, id, four), Enable(page, id, four && s->mayChange);
  if (LongPaper(s)) {
    // Long paper cannot use the best quality, and on four-radio models not the second best either.
    // InitJobOptionPage lowers dmPrintQuality by the same rule.
    Enable(page, four ? 215 : 211, false);
    if (four) Enable(page, 216, false);
  }
}

// Qualities that are not listed fall on 217 or 213, so that there is a radio for any value.
int RadioOf(UiState* s, SHORT q) {
  if (FourRadios(s)) return q == -4 ? 215 : q == -3 ? 216 : q == -1 ? 218 : 217;
  return q == -4 ? 211 : q == -3 ? 212 : 213;
}

void CheckOnly(HWND page, const int* ids, size_t n, int wanted) {
  for (size_t i = 0; i < n; ++i) CheckDlgButton(page, ids[i], ids[i] == wanted ? BST_CHECKED : BST_UNCHECKED);
}

// The quality picture shows the dialog module's bitmap of a radio: 23 for
// the best quality (211, 215) down to 20 (218).
void ShowQualityPicture(HWND page, UiState* s, int radio) {
  // Radio 212 gives 23 - 1 = 22, radio 217 gives 23 - 2 = 21.
  const int bitmap = 23 - (radio >= kFourSet[0] ? radio - kFourSet[0] : radio - kThreeSet[0]);
  SendDlgItemMessageW(page, kPicture, kSetBitmap, reinterpret_cast<WPARAM>(s->dialogs), bitmap);
}

void CheckQualityRadio(HWND page, UiState* s, int radio) {
  if (FourRadios(s)) CheckOnly(page, kFourSet, 4, radio);
  else CheckOnly(page, kThreeSet, 3, radio);
  ShowQualityPicture(page, s, radio);
}

void SelectQualityRadio(HWND page, UiState* s, SHORT quality) { CheckQualityRadio(page, s, RadioOf(s, quality)); }

void EnableCopies(HWND page, UiState* s, bool on) {
  for (int id : kCopiesGroup) Enable(page, id, on && s->mayChange);
  // Collating also needs a normal job, type 0, even when the copies controls are enabled.
  Enable(page, kJobCollate, on && Dm(s).jobType.get() == 0 && s->mayChange);
}

// Repairs the stored job type before showing it, so that an impossible choice does not stay behind
// hidden controls. It writes the DEVMODE but reports no change to the sheet.
void ShowJobType(HWND page, UiState* s) {
  DriverDevmode& dm = Dm(s);
  const bool disk = dm.installedOptions.get() & kOptHardDisk;
  // A stored job needs the printer's hard disk; without one it becomes a normal job and loses its
  // keep bit.
  if (!disk && dm.jobType.get() == 2) {
    dm.jobType.set(0);
    dm.jobOptions.set(dm.jobOptions.get() & ~kJobKeepOnDisk);
  }
  // Short-menu models do not show the radio for a kept job, so a DEVMODE that asks for one falls
  // back to a normal job.
  if (Caps(s, kCapShortMenu) && dm.jobType.get() == 2 && (dm.jobOptions.get() & kJobKeepOnDisk)) {
    dm.jobType.set(0);
    dm.jobOptions.set(dm.jobOptions.get() & ~kJobKeepOnDisk);
  }
  const SHORT type = dm.jobType.get();
  // A type other than 0 or 2 gives 0, which matches no radio, so all three end up unchecked.
  const int radio = type == 0 ? kJobNormal : type == 2 ? ((dm.jobOptions.get() & kJobKeepOnDisk) ? kJobStoredKept : kJobStored) : 0;
  static constexpr int kRadios[] = {kJobNormal, kJobStored, kJobStoredKept};
  CheckOnly(page, kRadios, 3, radio);
  for (int id : kRadios) Enable(page, id, disk && s->mayChange);
  if (Caps(s, kCapShortMenu)) Show(page, kJobStoredKept, false), Enable(page, kJobStoredKept, false);
  for (int id : {225, 237}) Show(page, id, false), Enable(page, id, false);
  Enable(page, kJobDetails, type != 0 && s->mayChange);
  Show(page, kJobCollate, type != 1);
  EnableCopies(page, s, radio == kJobNormal);
  // Overlays live on the printer's disk on these models.
  if (Caps(s, kCapShortMenu)) Enable(page, kJobOverlayButton, disk && s->mayChange);
}

void MoveItem(HWND page, int id, const RECT& r) {
  if (HWND item = GetDlgItem(page, id)) MoveWindow(item, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// The controls of a group moved together, rows kept, so that they stand
// centred between the top and the bottom of `box`.
void CentreInBox(HWND page, const RECT& box, std::initializer_list<int> ids) {
  // The group is measured as one block and then shifted as a whole. In a box from 100 to 200,
  // controls standing from 110 to 150 move down by 150 - 130 = 20. Controls the template lacks are
  // ignored, and if none is there nothing moves.
  LONG top = 0, bottom = 0;
  bool any = false;
  for (int id : ids) {
    if (!GetDlgItem(page, id)) continue;
    const RECT r = DialogItemRect(page, id);
    top = any ? std::min(top, r.top) : r.top;
    bottom = any ? std::max(bottom, r.bottom) : r.bottom;
    any = true;
  }
  if (!any) return;
  const LONG shift = (box.top + box.bottom) / 2 - (top + bottom) / 2;
  for (int id : ids) {
    if (!GetDlgItem(page, id)) continue;
    RECT r = DialogItemRect(page, id);
    r.top += shift;
    r.bottom += shift;
    MoveItem(page, id, r);
  }
}

// Models that never print a stored job again have no job type: the job-type
// group gives its room to copies and scale. Moving to the same places again
// changes nothing, so each activation may run it.
void RemoveJobTypeGroup(HWND page, UiState* s) {
  const ModelDefaults* d = Defaults(s);
  if (!d || !d->UDNoRePrint.get()) return;
  constexpr int kJobGroup = 220, kScaleGroup = 250;
  if (GetDlgItem(page, kJobGroup) && GetDlgItem(page, kScaleGroup)) {
    RECT job = DialogItemRect(page, kJobGroup), scale = DialogItemRect(page, kScaleGroup);
    // The border between the groups moves to the middle of the whole area, keeping the gap. With
    // the job group at 100 to 160 and the scale group at 170 to 230, the shift is 165 - 160 = 5,
    // giving 100 to 165 and 175 to 230. A second run computes 165 - 165 = 0.
    const LONG shift = (job.top + scale.bottom) / 2 - job.bottom;
    job.bottom += shift;
    scale.top += shift;
    MoveItem(page, kJobGroup, job);
    MoveItem(page, kScaleGroup, scale);
    CentreInBox(page, job, {227, 226, 228, 229});
    // The scale label goes with its edit.
    CentreInBox(page, scale, {251, 252, 253, 254});
  }
  // Has to follow ShowJobType, which enables several of these controls again at each refill.
  for (int id : {221, 222, 223, 224, 225, 237, kJobDetails}) Show(page, id, false), Enable(page, id, false);
}

// The scale lives in one of two places. With kDetailDriverScaling set, driverScale holds it and
// scalingOff switches it off; otherwise it is dmScale, and a cleared DM_SCALE bit means off.
void ShowScale(HWND page, UiState* s) {
  const DriverDevmode& dm = Dm(s);
  const bool driver = dm.detailBits.get() & kDetailDriverScaling;
  SetDlgItemInt(page, kJobScale, static_cast<UINT>(driver ? dm.driverScale.get() : dm.pub.dmScale.get()), FALSE);
  const bool off = driver ? dm.scalingOff.get() != 0 : !(dm.pub.dmFields.get() & DM_SCALE);
  CheckDlgButton(page, kJobNoScaling, off ? BST_CHECKED : BST_UNCHECKED);
  for (int id : kScaleControls) Enable(page, id, !LongPaper(s) && s->mayChange);
  // The edit is narrower than its group: "no scaling" disables it, while the check box that brings
  // it back stays usable.
  Enable(page, kJobScale, !off && !LongPaper(s) && s->mayChange);
}

constexpr int kSuperColor = 270, kHighQuality = 271, kHighQualityLabel = 272, kCopiesSpin = 228, kScaleSpin = 253,
              kJobInfoButton = 266, kUaButton = 268, kAdvancedButton = 262;
constexpr WORD kChangeDefaults = 16;

// Offered when the capability SuperColor has a value other than "0" and the job prints in colour.
// A change of colour mode on another page therefore shows or hides it at the next refill.
void ShowSuperColor(HWND page, UiState* s) {
  const std::u16string offered = CapabilityText(s, u"SuperColor");
  const bool shown = !offered.empty() && offered != u"0" && Dm(s).colorOutput.get() != 0;
  CheckDlgButton(page, kSuperColor, Dm(s).superColor.get() == 1 ? BST_CHECKED : BST_UNCHECKED);
  Show(page, kSuperColor, shown);
  Enable(page, kSuperColor, shown && s->mayChange);
}

void ShowHighQuality(HWND page, UiState* s) {
  // -1 means that the option does not exist here, so the combo and its label are hidden and
  // nothing is filled.
  const SHORT option = Dm(s).trapping.get();
  const bool shown = option != -1;
  Show(page, kHighQuality, shown);
  Show(page, kHighQualityLabel, shown);
  if (!shown) return;
  static constexpr LONG kData[3] = {0, 1, 2};
  FillComboWithStringIds(page, kHighQuality, 6553, 6555, kData, option, s->strings);
  // The choice applies to the best quality, -4, and is greyed for the others without losing its
  // value.
  const bool best = Dm(s).pub.dmPrintQuality.get() == -4 && s->mayChange;
  Enable(page, kHighQuality, best);
  Enable(page, kHighQualityLabel, best);
}

// The buffers start out empty, so a lookup that writes nothing gives an empty string, which
// callers take as "no module".
std::u16string ModulePathOf(UiState* s, void (*path)(HANDLE, LPCWSTR, LPWSTR, DWORD)) {
  WCHAR model[32] = {}, out[MAX_PATH] = {};
  ModelNameOf(Dm(s), model);
  path(s->printer, model, out, MAX_PATH);
  return out;
}

// The buttons appear only when the module's file is really there, since a configured path alone
// does not mean that the module is installed.
void ShowOutsideModuleButtons(HWND page, UiState* s) {
  const std::u16string wmk = ModulePathOf(s, GetJobInfoWmkPath), ua = ModulePathOf(s, GetUserAuthDllPath);
  const bool wmkThere = !wmk.empty() && ModuleFileExists(wmk.c_str());
  const bool uaThere = !ua.empty() && ModuleFileExists(ua.c_str());
  Show(page, kJobInfoButton, wmkThere), Enable(page, kJobInfoButton, wmkThere);
  Show(page, kJobUserAuthButton, uaThere), Enable(page, kJobUserAuthButton, uaThere && s->mayChange);
}

// The printer's name as the spooler holds it (level 2), or empty.
std::u16string SpoolerPrinterName(HANDLE printer) {
  const ze::GlobalBlock info(AllocPrinterInfo(printer, 2));
  if (!info) return {};
  const auto* p = static_cast<const PRINTER_INFO_2W*>(info.get());
  // The name is copied out, because it points into the block that is freed on return.
  return p->pPrinterName ? std::u16string(p->pPrinterName) : std::u16string();
}

// Finds out by trying: opening the printer with PRINTER_ALL_ACCESS fails for a user who lacks the
// right. The handle serves no other purpose and is closed at once.
bool MayAdministerPrinter(UiState* s) {
  std::u16string name = SpoolerPrinterName(s->printer);
  PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (name.empty() || !OpenPrinterW(name.data(), &printer, &access)) return false;
  ClosePrinter(printer);
  return true;
}

// Code print is a service of the Japanese market; a printer that keeps it
// for its administrators offers it only to a user who may administer it.
void ShowCodePrintButton(HWND page, UiState* s) {
  const bool offered = Caps(s, kCapValCode) && IsJapanCountry();
  Show(page, kJobCodePrintButton, offered);
  // The order saves work: the printer is opened for the rights test only when code print is
  // offered and codePrintAccess restricts it.
  const bool allowed = offered && (Dm(s).codePrintAccess.get() == 0 || MayAdministerPrinter(s));
  Enable(page, kJobCodePrintButton, allowed && s->mayChange);
}


// Button 268: the user-authentication module's dialog on the DEVMODE's
// block, with its defaults first when the block is empty.
void CallUserAuthModule(HWND page, UiState* s) {
  WCHAR cap[MAX_PATH] = {};
  FindDriverCapFile(s->printer, cap, MAX_PATH);
  const std::u16string name = SpoolerPrinterName(s->printer), path = ModulePathOf(s, GetUaDllPath);
  if (path.empty()) return;
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return;
  char capA[261] = {}, nameA[261] = {};
  // The conversion may fill 260 of the 261 bytes, so the zero set beforehand remains at the end
  // even when a name is too long.
  WideCharToMultiByte(CP_ACP, 0, cap, -1, capA, 260, nullptr, nullptr);
  WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, nameA, 260, nullptr, nullptr);
  using Defaults = int (*)(const char*, const char*, void*);
  using Dialog = int (*)(HWND, const char*, const char*, void*);
  // Either export may be absent; each one is tested before it is called.
  auto defaults = ze::ProcAddress<Defaults>(module, "ZEUA_GetDefaultSetting");
  auto dialog = ze::ProcAddress<Dialog>(module, "ZEUA_DispUserAuthUI");
  DriverDevmode& dm = Dm(s);
  // The block lies inside the working DEVMODE, so the module edits the settings in place and
  // nothing is copied back afterwards.
  void* block = &dm.bytes()[4024];
  // Defaults are written only when both texts are empty, so existing entries of the user are not
  // overwritten.
  if (dm.uaText1[0] == 0 && dm.uaText2[0] == 0 && defaults) defaults(capA, nameA, block);
  if (dialog && dialog(page, capA, nameA, block)) {
    MarkDriverSettingModified(page, s);
    NotifyPageChanged(page);
  }
  FreeLibrary(module);
}

void InitJobOptionPage(HWND page, UiState* s);
bool CheckJobOptionConstraints(HWND page, UiState* s, SHORT bin, DWORD finishing);

void DefaultsPressed(HWND page, UiState* s) {
  // Both checks come before the first write, so a refusal by either leaves the DEVMODE as it was.
  // This one tries bin 0 with no finishing.
  if (!CheckJobOptionConstraints(page, s, 0, 0)) return;
  s->changedSetting = kChangeDefaults;
  const ModelDefaults* d = Defaults(s);
  if (CheckDensitySuperColorConflict(page, s, Dm(s).colorDensity.get(), d ? d->UDSuperColor.get() : 0) != 1) return;
  if (Dm(s).driverSettingIndex.get() != 0) MarkDriverSettingModified(page, s);
  ResetJobOptionDefaults(s, kModelDefaultsSource);
  InitJobOptionPage(page, s);
  // Bits 0 and 1 of noticeBits are cleared after the reset; the other bits stay.
  Dm(s).noticeBits.set(Dm(s).noticeBits.get() & ~0x3u);
  NotifyPageChanged(page);
}

void SuperColorToggled(HWND page, UiState* s) {
  DriverDevmode& dm = Dm(s);
  const SHORT toggled = dm.superColor.get() == 1 ? 0 : 1;
  s->changedSetting = kChangeDefaults;
  // Stored only when the check answers 1. The check box is then set from the DEVMODE, so a refused
  // click goes back to its old state.
  if (CheckDensitySuperColorConflict(page, s, dm.colorDensity.get(), toggled) == 1) dm.superColor.set(toggled);
  CheckDlgButton(page, kSuperColor, dm.superColor.get() == 1 ? BST_CHECKED : BST_UNCHECKED);
  MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

// The arrows beside copies and scale: one step, wrapping at the ends.
void Spun(HWND page, HWND spin, int code, int position) {
  const int id = GetDlgCtrlID(spin);
  // Scroll messages of other controls are ignored.
  if (id != kCopiesSpin && id != kScaleSpin) return;
  const int step = SpinStep(code, position);
  if (!step) return;
  const int edit = id == kCopiesSpin ? kJobCopies : kJobScale;
  const LONG maximum = id == kCopiesSpin ? 999 : 400;
  BOOL ok = FALSE;
  LONG v = static_cast<LONG>(GetDlgItemInt(page, edit, &ok, FALSE));
  // A field without a readable number counts as 1 before the step. At 999 copies a step up gives
  // 1000 and wraps to 1; at 1 a step down gives 0 and wraps to 999. Only the text changes here;
  // LeavePage stores it.
  if (!ok) v = 1;
  v += step;
  if (v > maximum) v = 1;
  if (v < 1) v = maximum;
  SetDlgItemInt(page, edit, static_cast<UINT>(v), FALSE);
}

const ContextHelpId kHelp[] = {
    {209, 5120}, {210, 5120}, {211, 5120}, {212, 5120}, {213, 5120}, {215, 5120}, {216, 5120}, {217, 5120},
    {218, 5120}, {270, 7250}, {271, 7251}, {272, 7251}, {220, 5130}, {221, 5130}, {223, 5130}, {224, 5130},
    {225, 5131}, {237, 5130}, {236, 5560}, {226, 5140}, {227, 5140}, {228, 5140}, {229, 5150}, {250, 5160},
    {251, 5160}, {252, 5160}, {253, 5160}, {254, 5160}, {240, 5180}, {241, 5180}, {242, 5180}, {243, 5190},
    {245, 5190}, {246, 5200}, {247, 5200}, {248, 5210}, {249, 5210}, {260, 5220}, {261, 5230}, {441, 5240},
    {262, 5520}, {263, 6460}, {265, 7100}, {267, 7310}, {268, 7310}, {60, 5010},  {70, 5075},  {20, 5020},
    {30, 5110},  {0, 0}};

// F1 and the context menu: the job-information button has a help file of
// its own beside the module; the others the popup of their topic.
void AnswerHelp(HWND page, UiState* s, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND target = HelpTarget(message, wparam, lparam);
  // Tested before the shared help, which would otherwise look up a topic for this button.
  if (target && GetDlgCtrlID(target) == kJobInfoButton) {
    const std::u16string file = std::u16string(DriverModuleFolder()) + u"ZRJOBWMK.HLP";
    WinHelpW(page, file.c_str(), 0x0003 /* HELP_CONTENTS */, 0);
    return;
  }
  AnswerContextHelp(message, wparam, lparam, kHelp, GetDriverHelpFile(s->printer), 60);
}

// The page's labels, from the string module.
const ItemText kLabels[] = {{209, 2400},  {211, 10800}, {212, 10801}, {213, 10802}, {215, 10800}, {216, 10801},
                            {217, 10802}, {218, 10803}, {270, 6550},  {272, 6552},  {220, 7500},  {221, 7501},
                            {223, 7504},  {224, 7505},  {236, 7703},  {226, 2316},  {229, 7704},  {250, 5308},
                            {251, 2515},  {254, 2518},  {240, 5310},  {241, 5312},  {243, 5311},  {246, 5317},
                            {248, 5318},  {260, 11000}, {261, 11001}, {441, 11004}, {262, 11002}, {263, 11700},
                            {265, 11005}, {266, 11006}, {267, 11009}, {268, 11009}, {20, 2207},   {0xFFFFFFFFu, 0}};

void InitJobOptionPage(HWND page, UiState* s) {
  DriverDevmode& dm = Dm(s);
  ShowRadioSet(page, s);
  if (LongPaper(s)) {
    const SHORT q = dm.pub.dmPrintQuality.get();
    // Long paper lowers the quality to one it allows. On three-radio models -4 becomes -3; on
    // four-radio models the next line takes that -3 on to -2. This matches the radios ShowRadioSet
    // disables.
    if (q == -4) dm.pub.dmPrintQuality.set(-3);
    if (FourRadios(s) && dm.pub.dmPrintQuality.get() == -3) dm.pub.dmPrintQuality.set(-2);
  }
  const SHORT index = dm.uiQuality.get();
  // The radio follows uiQuality and not dmPrintQuality, because the latter can hold a resolution
  // instead of a quality code. Values not listed select the second best radio.
  const int radio = FourRadios(s) ? (index == -4 ? 215 : index == -2 ? 217 : index == -1 ? 218 : 216)
                                  : (index == -4 ? 211 : index == -2 ? 213 : 212);
  CheckQualityRadio(page, s, radio);
  ShowJobType(page, s);
  // Runs after ShowJobType, which would show the removed controls again, and does so at each
  // refill.
  RemoveJobTypeGroup(page, s);
  SendDlgItemMessageW(page, kJobCopies, EM_LIMITTEXT, 4, 0);
  SetDlgItemInt(page, kJobCopies, static_cast<UINT>(dm.pub.dmCopies.get()), FALSE);
  CheckDlgButton(page, kJobCollate, dm.driverCollate.get() ? BST_CHECKED : BST_UNCHECKED);
  FillOutputBinCombo(page, s);
  if (FinisherHidden(s))
    for (int id : {240, 241, 242, 243, 245}) Show(page, id, false), Enable(page, id, false);
  RefillFinisher(page, s);
  ShowFinishingGroup(page, s);
  SendDlgItemMessageW(page, kJobScale, EM_LIMITTEXT, 3, 0);
  ShowScale(page, s);
  Show(page, kJobTextsButton, Caps(s, kCapShortMenu));
  ShowOutsideModuleButtons(page, s);
  ShowCodePrintButton(page, s);
  // A fixed watermark takes the choice away from the user, so the button is hidden and not merely
  // greyed.
  const bool locked = dm.fixedWatermark.get() != 0;
  Show(page, kJobWatermarks, !locked);
  Enable(page, kJobWatermarks, !locked && s->mayChange);
  ShowSuperColor(page, s);
  ShowHighQuality(page, s);
  SetDirectionOnly(page, kCopiesSpin);
  SetDirectionOnly(page, kScaleSpin);
  ShowTabLink(page, s);
  // Must come after all the Show calls, since each of them enables controls by its own rules; a
  // read-only page has to end with these disabled.
  if (!s->mayChange)
    for (int id : {210, 211, 212, 213, 214, 215, 216, 217, 218, 270, 221, 223, 224, 236, 226, 227, 228, 229, 241, 242,
                   243, 245, 246, 247, 248, 249, 251, 252, 253, 254, 260, 261, 441, 262, 265, 263, 267, 268, 20, 21, 272, 271})
      Enable(page, id, false);
  UpdateLayoutPreview(page, s);
}

bool CheckJobOptionConstraints(HWND page, UiState* s, SHORT bin, DWORD finishing) {
  // The bin and finishing being tried go into a copy of the current choice, so the caller can ask
  // before it stores either of them.
  OptionChoice c = CurrentOptionChoice(s);
  c.outputBin = bin;
  c.finishing = finishing;
  return OfferChange(page, s, kChangeBin, static_cast<WORD>(bin), c);
}

// The fields a finisher handler may overwrite before the conflict check has answered. The bin is
// among them because choosing saddle stitch moves it.
struct FinisherSnapshot {
  DWORD finishing;
  BYTE position, mode, punch;
  SHORT bin;
};
FinisherSnapshot Remember(UiState* s) {
  const DriverDevmode& dm = Dm(s);
  return {dm.finishing.get(), dm.finishPosition, dm.staplePosition, dm.punchHoles, dm.outputBin.get()};
}
void Restore(UiState* s, const FinisherSnapshot& f) {
  DriverDevmode& dm = Dm(s);
  dm.finishing.set(f.finishing);
  dm.finishPosition = f.position;
  dm.staplePosition = f.mode;
  dm.punchHoles = f.punch;
  dm.outputBin.set(f.bin);
}

// The duplex edge and binding edge brought into line with the staple side.
void ApplySideRules(UiState* s) {
  DriverDevmode& dm = Dm(s);
  const DWORD f = dm.finishing.get();
  // Moves the binding edge to `to` when it is one of the other three, and turns one duplex value
  // into the other. A bandArea outside 17 to 20 and one-sided printing are left alone.
  auto edge = [&](SHORT to, std::initializer_list<SHORT> from, SHORT duplexFrom, SHORT duplexTo) {
    for (SHORT v : from)
      if (dm.bandArea.get() == v) {
        dm.bandArea.set(to);
        dm.bandAreaNup.set(to);
      }
    if (dm.pub.dmDuplex.get() == duplexFrom) dm.pub.dmDuplex.set(duplexTo);
  };
  if (f & 0x200000) edge(17, {18, 19, 20}, 3, 2);
  if (f & 0x100000) edge(18, {17, 19, 20}, 2, 3);
  const bool portrait = EffectivelyPortrait(dm.pub.dmOrientation.get(), dm.pagesPerSheet.get());
  // The second rule also looks at the orientation and can undo the first. With bit 0x200000,
  // landscape and duplex 3, the first gives 2; leftOut is then 2, and the duplex goes back to 3.
  SHORT leftOut = 0;
  if (f & 0x600600) leftOut = portrait ? 3 : 2;
  else if (f & 0x100100) leftOut = portrait ? 2 : 3;
  if (leftOut && dm.pub.dmDuplex.get() == leftOut) dm.pub.dmDuplex.set(leftOut == 2 ? 3 : 2);
}

void AfterFinisherChange(HWND page, UiState* s) {
  UpdateLayoutPreview(page, s);
  ShowSettingsSummary(page, s, 7);
  NotifyPageChanged(page);
}

void BinChanged(HWND page, UiState* s) {
  const LRESULT bin = SelectedItemData(page, kJobBinCombo);
  // Nothing is selected, so there is no bin to try.
  if (bin < 0) return;
  const FinisherSnapshot was = Remember(s);
  // The composed word is used for the check only. The call has already written the three finisher
  // indices, which is why the snapshot is taken before it.
  const DWORD f = ComposeFinishingFlags(page, s);
  if (CheckJobOptionConstraints(page, s, static_cast<SHORT>(bin), f)) {
    Dm(s).outputBin.set(static_cast<SHORT>(bin));
    // The lists are filled again because the options offered may differ once the change has been
    // accepted.
    RefillFinisher(page, s);
    ShowFinishingGroup(page, s);
    MarkDriverSettingModified(page, s);
  } else {
    Restore(s, was);
    SelectData(page, kJobBinCombo, Dm(s).outputBin.get() & ~0x10);
  }
  AfterFinisherChange(page, s);
}

void StapleModeChanged(HWND page, UiState* s) {
  DriverDevmode& dm = Dm(s);
  const FinisherSnapshot was = Remember(s);
  // The new finishing goes into the DEVMODE before the choice is built from the current state; a
  // refusal takes it back through Restore.
  dm.finishing.set(ComposeFinishingFlags(page, s));
  // A new staple mode keeps only the two lowest notice bits.
  dm.noticeBits.set(dm.noticeBits.get() & 0x3);
  OptionChoice c = CurrentOptionChoice(s);
  if (!OfferChange(page, s, kChangeStapleMode, dm.staplePosition, c)) {
    Restore(s, was);
    // Refilled after Restore, so that the combos show the old selection again and not the refused
    // one.
    RefillFinisher(page, s);
  } else {
    RefillFinisher(page, s);
    MarkDriverSettingModified(page, s);
    // The bin may have changed along with the staple mode, so its combo is filled and selected
    // anew.
    FillOutputBinCombo(page, s);
    ApplySideRules(s);
  }
  AfterFinisherChange(page, s);
}

void PositionChanged(HWND page, UiState* s) {
  DriverDevmode& dm = Dm(s);
  const FinisherSnapshot was = Remember(s);
  // Choosing saddle stitch also resets the N-up fields and the layout. The finisher snapshot does
  // not cover these, so they are kept here and put back on refusal.
  const LONG pages = dm.pagesPerSheet.get(), rows = dm.nupRows.get(), columns = dm.nupColumns.get();
  const LONG nup = dm.nupIndex.get(), layout = dm.layoutMode.get();
  dm.finishing.set(ComposeFinishingFlags(page, s));
  // Applied before the check, so that the choice offered already contains the layout and bin that
  // saddle stitch brings with it.
  if (dm.finishPosition == kSaddlePosition) ApplySaddleStitchChoice(dm);
  OptionChoice c = CurrentOptionChoice(s);
  if (OfferChange(page, s, kChangeStaple, dm.finishPosition, c)) {
    RefillFinisher(page, s);
    FillOutputBinCombo(page, s);
    MarkDriverSettingModified(page, s);
    ApplySideRules(s);
  } else {
    Restore(s, was);
    dm.pagesPerSheet.set(pages);
    dm.nupRows.set(rows);
    dm.nupColumns.set(columns);
    dm.nupIndex.set(nup);
    dm.layoutMode.set(layout);
    RefillFinisher(page, s);
  }
  SetFocus(GetDlgItem(page, kJobPositionCombo));
  AfterFinisherChange(page, s);
}

void PunchChanged(HWND page, UiState* s) {
  DriverDevmode& dm = Dm(s);
  const FinisherSnapshot was = Remember(s);
  dm.finishing.set(ComposeFinishingFlags(page, s));
  // Punching and saddle stitch do not go together. The punch just chosen wins: SaddlePunchEdge
  // names an edge that replaces the saddle position, and the old staple bits under 0x17F0 make way
  // for that edge's bit.
  if (dm.finishPosition == kSaddlePosition && (dm.finishing.get() & 0x70000)) {
    DWORD edgeBit = 0;
    int position = 0;
    SaddlePunchEdge(ContextOf(s), &edgeBit, &position);
    dm.finishing.set((dm.finishing.get() & ~0x17F0u) | edgeBit);
    dm.finishPosition = static_cast<BYTE>(position);
    // Kept aside because refilling the combos can clear the punching bits; the entry is then
    // selected again by this value.
    const DWORD punch = dm.finishing.get() & 0x70000;
    RefreshStapleAndPunchCombos(page, s);
    SelectData(page, kJobPunchCombo, static_cast<LONG_PTR>(punch));
    // Composed a second time, since the combos now show the new position.
    dm.finishing.set(ComposeFinishingFlags(page, s));
  }
  OptionChoice c = CurrentOptionChoice(s);
  if (OfferChange(page, s, kChangeStaple, dm.punchHoles, c)) {
    MarkDriverSettingModified(page, s);
  } else {
    Restore(s, was);
    RefillFinisher(page, s);
  }
  SetFocus(GetDlgItem(page, kJobPunchCombo));
  AfterFinisherChange(page, s);
}

void QualityChosen(HWND page, UiState* s, int id) {
  DriverDevmode& dm = Dm(s);
  // The three values that go back together if the resolution conflict is answered with a refusal.
  const SHORT oldQuality = dm.pub.dmPrintQuality.get(), oldIndex = dm.uiQuality.get();
  const DWORD oldBits = dm.pub.dmBitsPerPel.get();
  const SHORT quality = (id == 211 || id == 215) ? -4 : (id == 212 || id == 216) ? -3 : (id == 213 || id == 217) ? -2 : -1;
  DWORD bits = 1;
  // The best quality uses 5 bits per pixel, or 4 on short-menu models with the true 1200
  // capability; the others use 1.
  if (quality == -4) bits = Caps(s, kCapShortMenu) && Caps(s, kCapTrue1200) ? 4 : 5;
  dm.pub.dmBitsPerPel.set(bits);
  s->changedSetting = MAKELONG(kChangeQuality, static_cast<WORD>(GetResolutionFlags(&s->caps, quality, 0)));
  SHORT moved = quality;
  // Where the model has no default resolution in dots, dmPrintQuality takes the quality code
  // itself. Otherwise it takes the resolved resolution, and `moved` receives the quality that was
  // really found, which then goes into uiQuality.
  if (GetDefaultResolution(&s->caps) < 0) dm.pub.dmPrintQuality.set(quality);
  else dm.pub.dmPrintQuality.set(ResolveResolution(&s->caps, &moved));
  dm.uiQuality.set(moved);
  ShowQualityPicture(page, s, id);
  // A negative toner save level means there is nothing to conflict with, so the check is skipped.
  if (dm.tonerSaveItem.get() >= 0) {
    bool putBack = false, kept = false;
    // This notice comes from the radio that was re-checked after a refusal. It is answered by
    // putting the values back again, without asking a second time.
    if (g_oneShot) {
      g_oneShot = false;
      putBack = true;
    } else if (!g_resolutionOpen) {
      // The message box runs its own message loop, in which another radio notice can arrive; the
      // flag keeps that one from opening a second box.
      g_resolutionOpen = true;
      const INT_PTR r = CheckResolutionConflict(page, s, dm.pub.dmPrintQuality.get(), dm.tonerSaveItem.get());
      g_resolutionOpen = false;
      if (r == 2) {
        putBack = true;
        // Set before the radio is selected again below, because the notice this causes has to find
        // it.
        g_oneShot = true;
      } else if (r == 1) {
        kept = true;
      }
    }
    if (putBack) {
      dm.pub.dmPrintQuality.set(oldQuality);
      dm.pub.dmBitsPerPel.set(oldBits);
      dm.uiQuality.set(oldIndex);
    }
    if (putBack || kept) {
      SelectQualityRadio(page, s, dm.pub.dmPrintQuality.get());
      SetFocus(GetDlgItem(page, RadioOf(s, dm.pub.dmPrintQuality.get())));
    }
  }
  MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

UINT CopiesTyped(HWND page, BOOL* ok) { return GetDlgItemInt(page, kJobCopies, ok, FALSE); }

// The stored job's name and PIN; true when accepted.
bool RunJobTypeDialog(HWND page, UiState* s) {
  // The shared dialog gets the working DEVMODE as raw bytes with a table of offsets, so what the
  // user accepts is stored in place. The flag stays set while the dialog is open, so that a radio
  // notice cannot open another.
  JobTypeRequest r{reinterpret_cast<BYTE*>(s->working), &kPclJobTypeOffsets, s->strings, s->dialogFont};
  g_jobTypeOpen = true;
  const INT_PTR answer = ResDialogBox(s->dialogs, 1100, page, JobTypeDlgProc, reinterpret_cast<LPARAM>(&r));
  g_jobTypeOpen = false;
  return answer == IDOK;
}

void CheckJobTypeRadio(HWND page, UiState* s) {
  static constexpr int kRadios[] = {kJobNormal, kJobStored, kJobStoredKept};
  const DriverDevmode& dm = Dm(s);
  const int r = dm.jobType.get() == 0 ? kJobNormal : (dm.jobOptions.get() & kJobKeepOnDisk) ? kJobStoredKept : kJobStored;
  CheckOnly(page, kRadios, 3, r);
  // Moving the focus to a radio can itself send a click notice; callers that put a choice back set
  // g_oneShot beforehand.
  SetFocus(GetDlgItem(page, r));
}

void JobTypeChosen(HWND page, UiState* s, int id) {
  DriverDevmode& dm = Dm(s);
  const SHORT type = dm.jobType.get();
  const DWORD flags = dm.jobOptions.get();
  if (id == kJobNormal) {
    dm.jobType.set(0);
    dm.jobOptions.set(flags & ~kJobKeepOnDisk);
    // Returning to a normal job clears both flags, so the warning about copies can appear again
    // for the next stored job.
    g_oneShot = g_copiesWarned = false;
    Enable(page, kJobDetails, false);
    EnableCopies(page, s, true);
    Show(page, kJobCollate, true);
    MarkDriverSettingModified(page, s);
    NotifyPageChanged(page);
    return;
  }
  if (g_oneShot) {
    // The notice of the radio re-checked after a cancelled dialog: it
    // changes nothing and asks nothing.
    g_oneShot = false;
    CheckJobTypeRadio(page, s);
    return;
  }
  // Type and keep bit are stored before the dialog opens, because the dialog works on the DEVMODE.
  // `type` and `flags` hold the old values for a cancel.
  dm.jobType.set(2);
  dm.jobOptions.set(id == kJobStoredKept ? (flags | kJobKeepOnDisk) : (flags & ~kJobKeepOnDisk));
  BOOL ok = FALSE;
  // A stored job is made with one copy. A typed count of 5 brings the warning, once until Normal
  // is chosen again, and the field then shows 1.
  if (CopiesTyped(page, &ok) > 1 && ok) {
    if (!g_copiesWarned) {
      g_copiesWarned = true;
      const std::u16string text = Text(s, 8911), caption = Text(s, 4120);
      MessageBoxW(page, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    }
    SetDlgItemTextW(page, kJobCopies, u"1");
  }
  for (int c : kCopiesGroup) Enable(page, c, false);
  // The details open by themselves only when the job options ask for it; otherwise the user opens
  // them with the button. Cancelling undoes the whole choice of radio.
  if ((flags & kJobOpenDetails) && !g_jobTypeOpen && !RunJobTypeDialog(page, s)) {
    dm.jobType.set(type);
    dm.jobOptions.set(flags);
    g_oneShot = true;
    CheckJobTypeRadio(page, s);
    EnableCopies(page, s, type == 0);
    return;
  }
  Enable(page, kJobDetails, s->mayChange);
  MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

void CollateToggled(HWND page, UiState* s) {
  DriverDevmode& dm = Dm(s);
  dm.driverCollate.set(dm.driverCollate.get() ? 0 : 1);
  // The public field follows the driver's own, so applications that read dmCollate see the same
  // choice.
  dm.pub.dmCollate.set(dm.driverCollate.get());
  const ModelDefaults* d = Defaults(s);
  const bool appCollate = dm.detailBits.get() & kDetailAppCollate;
  const bool on = appCollate ? dm.pub.dmCollate.get() != 0 : dm.driverCollate.get() != 0;
  // On long paper, models whose cut option is marked disabled get lpUiCut 1 as soon as collating
  // is switched off.
  if (LongPaper(s) && d && d->UDSLP_Cut_Disabled.get() == 1 && !on) dm.lpUiCut.set(1);
  CheckDlgButton(page, kJobCollate, dm.driverCollate.get() ? BST_CHECKED : BST_UNCHECKED);
  MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

void NoScalingToggled(HWND page, UiState* s) {
  DriverDevmode& dm = Dm(s);
  const bool checked = IsDlgButtonChecked(page, kJobNoScaling) != BST_CHECKED;  // the click toggles it
  CheckDlgButton(page, kJobNoScaling, checked ? BST_CHECKED : BST_UNCHECKED);
  // Where the driver scales, checking the box sets driverScale to 100 and scalingOff to 1.
  // Otherwise dmScale becomes 100 and the DM_SCALE bit carries the on or off state, just as
  // ShowScale reads it.
  if (dm.detailBits.get() & kDetailDriverScaling) {
    if (checked) {
      dm.driverScale.set(100);
      dm.pub.dmFields.set(dm.pub.dmFields.get() & ~DM_SCALE);
    }
    dm.scalingOff.set(checked ? 1 : 0);
  } else if (checked) {
    dm.pub.dmFields.set(dm.pub.dmFields.get() & ~DM_SCALE);
    dm.pub.dmScale.set(100);
  } else {
    dm.pub.dmFields.set(dm.pub.dmFields.get() | DM_SCALE);
  }
  // The edit shows the 100 just stored. Unchecking leaves that 100 as the starting point and only
  // makes the field editable.
  if (checked) SetDlgItemInt(page, kJobScale, 100, FALSE);
  Enable(page, kJobScale, !checked);
  if (DriverSettingHasPaperInfo(s)) MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

void ShowCountRangeError(HWND page, UiState* s, UINT field, LONG maximum) {
  std::u16string format = Text(s, 3804), name = Text(s, field);
  // Without the string resources a built-in text is used: the empty name and a maximum of 999 give
  // "1 -- 999" on its second line.
  if (format.empty()) {
    format = u"Number Error\n %s%s -- %s";
    name.clear();
  }
  const std::u16string text = ze::FormatW(format.c_str(), name.c_str(), u"1", ze::FormatW(u"%ld", maximum).c_str());
  const std::u16string caption = Text(s, 3801);
  MessageBoxW(page, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

// PSN_KILLACTIVE: copies and scale read back; 1 keeps the page.
bool LeavePage(HWND page, UiState* s) {
  // The fields are read in turn, and the first bad one gets a message and the focus. False is then
  // turned into the result that keeps the page open.
  DriverDevmode& dm = Dm(s);
  BOOL ok = FALSE;
  const UINT copies = CopiesTyped(page, &ok);
  if (!ok || copies < 1 || copies > 999) {
    ShowCountRangeError(page, s, 4120, 999);
    SetFocus(GetDlgItem(page, kJobCopies));
    return false;
  }
  if (LongPaper(s) && copies != 1 && !LongPaperCopiesAllowed(dm.pub.dmPaperLength.get(), dm.lpUiMargin.get(), copies)) {
    const std::u16string text = Text(s, 11956) + Text(s, 11958), caption = Text(s, 3801);
    MessageBoxW(page, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
    SetFocus(GetDlgItem(page, kJobCopies));
    return false;
  }
  // Stored before the scale is tested, so a bad scale keeps the page open with the new copies
  // already in the DEVMODE.
  dm.pub.dmCopies.set(static_cast<SHORT>(copies));
  const UINT scale = GetDlgItemInt(page, kJobScale, &ok, FALSE);
  if (!ok || scale < 1 || scale > 400) {
    ShowCountRangeError(page, s, 3904, 400);
    SetFocus(GetDlgItem(page, kJobScale));
    return false;
  }
  // Goes to the same field ShowScale reads, so the page shows the typed value again when it comes
  // back.
  if (dm.detailBits.get() & kDetailDriverScaling) dm.driverScale.set(static_cast<LONG>(scale));
  else dm.pub.dmScale.set(static_cast<SHORT>(scale));
  // At a dmScale of 100 the preset becomes -1, at any other value 0.
  dm.scalePreset.set(dm.pub.dmScale.get() == 100 ? -1 : 0);
  return true;
}

// The page's sub-dialogs take the UiState; an accepted one marks the
// setting modified.
constexpr int kJobFontButton = 441;
bool RunSubDialog(HWND page, UiState* s, WORD templateId, DLGPROC procedure) {
  return ResDialogBox(s->dialogs, templateId, page, procedure, reinterpret_cast<LPARAM>(s)) == IDOK;
}
// Shared end of the page's sub-dialogs: a cancelled one neither marks the driver setting nor
// enables Apply.
void SubDialogDone(HWND page, UiState* s, bool accepted) {
  if (!accepted) return;
  MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

INT_PTR Command(HWND page, UiState* s, int id, int code) {
  // A read-only page ignores commands altogether, which also covers notices sent while its
  // controls are being filled.
  if (!s->mayChange) return FALSE;
  switch (id) {
    case 211: case 212: case 213: case 215: case 216: case 217: case 218:
      if (code == BN_CLICKED) QualityChosen(page, s, id);
      return TRUE;
    case kJobNormal: case kJobStored: case kJobStoredKept:
      if (code == BN_CLICKED) JobTypeChosen(page, s, id);
      return TRUE;
    case kJobDetails:
      if (code == BN_CLICKED) SubDialogDone(page, s, RunJobTypeDialog(page, s));
      return TRUE;
    case kJobCollate:
      if (code == BN_CLICKED) CollateToggled(page, s);
      return TRUE;
    case kJobNoScaling:
      if (code == BN_CLICKED) NoScalingToggled(page, s);
      return TRUE;
    case kJobWatermarks:
      if (code == BN_CLICKED) SubDialogDone(page, s, RunWatermarkListDialog(page, s));
      return TRUE;
    case kJobTextsButton:
      if (code == BN_CLICKED) SubDialogDone(page, s, RunSubDialog(page, s, 2420, JobTextFieldsDlgProc));
      return TRUE;
    case kJobFontButton:
      if (code == BN_CLICKED) SubDialogDone(page, s, RunSubDialog(page, s, 1600, FontDlgProc));
      return TRUE;
    case kJobUserAuthButton:
      if (code == BN_CLICKED) SubDialogDone(page, s, RunSubDialog(page, s, 3800, UserAuthDlgProc));
      return TRUE;
    case kJobOverlayButton:
      if (code == BN_CLICKED) SubDialogDone(page, s, RunSubDialog(page, s, 1300, OverlayDlgProc));
      return TRUE;
    case kJobCodePrintButton:
      if (code == BN_CLICKED) SubDialogDone(page, s, RunCodePrintDialog(page, s));
      return TRUE;
    case kAdvancedButton:
      if (code == BN_CLICKED) SubDialogDone(page, s, RunAdvancedDialog(page, s));
      return TRUE;
    case kDefaultButton: if (code == BN_CLICKED) DefaultsPressed(page, s); return TRUE;
    case kSuperColor: if (code == BN_CLICKED) SuperColorToggled(page, s); return TRUE;
    case kHighQuality: {
      if (code != CBN_SELCHANGE) return TRUE;
      const LRESULT at = SendDlgItemMessageW(page, kHighQuality, CB_GETCURSEL, 0, 0);
      Dm(s).trapping.set(static_cast<SHORT>(at));
      if (at >= 0 && at <= 2) MarkDriverSettingModified(page, s), NotifyPageChanged(page);
      return TRUE;
    }
    case kJobInfoButton:
      // The job-information module's own settings dialog.
      if (code == BN_CLICKED) CallJobInfoWmkSettingAt(page, s->printer, ModulePathOf(s, GetJobInfoWmkPath).c_str());
      return TRUE;
    case kUaButton: if (code == BN_CLICKED) CallUserAuthModule(page, s); return TRUE;
    case kJobBinCombo: if (code == CBN_SELCHANGE) BinChanged(page, s); return TRUE;
    case kJobStapleModeCombo: if (code == CBN_SELCHANGE) StapleModeChanged(page, s); return TRUE;
    case kJobPositionCombo: if (code == CBN_SELCHANGE) PositionChanged(page, s); return TRUE;
    case kJobPunchCombo: if (code == CBN_SELCHANGE) PunchChanged(page, s); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void ApplySaddleStitchChoice(DriverDevmode& dm) {
  const LONG layout = dm.layoutMode.get();
  // Stitch mode 2 and bin 18 are set unless saddle stitching is already on or the layout is a
  // booklet; those keep their finishing word and bin.
  if (dm.staplePosition != 2 && layout != 1) {
    dm.finishing.set(0x1001);
    dm.staplePosition = 2;
    dm.outputBin.set(18);
  }
  // Done after the finishing word is set, so that no punching bits remain beside the saddle
  // stitch, whichever way the branch above went.
  ClearPunchingWord(dm);
  dm.punchHoles = 0;
  dm.pagesPerSheet.set(1);
  dm.nupRows.set(1);
  dm.nupColumns.set(1);
  dm.nupIndex.set(0);
  if (layout != 1) dm.layoutMode.set(0);  // N-up and poster end; a booklet stays
}

// Puts the process-wide flags back to their starting state, so that one set in an earlier sheet
// does not swallow a click in the next.
void ResetJobOptionPageState() { g_jobTypeOpen = g_oneShot = g_copiesWarned = g_resolutionOpen = false; }

bool LongPaperCopiesAllowed(LONG length, WORD margin600, UINT copies) {
  // The margin is turned from 1/600 inch into tenths of a millimetre, the unit of dmPaperLength:
  // 300 gives (762000 + 3000) / 6000 = 127.
  const LONG l = length + (static_cast<LONG>(margin600) * 2540 + 3000) / 6000;
  if (l < 508) return copies % 20 == 0;
  // A length of 1200 without margin falls here, so 10 copies pass and 12 do not. With a margin of
  // 300 it becomes 1327, and any even number passes.
  if (l < 1270) return copies % 5 == 0;
  if (l < 2540) return copies % 2 == 0;
  return true;
}

INT_PTR CALLBACK JobOptionDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  UiState* s = PageState(page);
  INT_PTR linkResult = 0;
  if (s && AnswerTabLink(page, s, message, wparam, lparam, &linkResult)) return linkResult;
  switch (message) {
    case WM_VSCROLL:
      // A zero lparam means the window's own scroll bar and not one of the arrow controls, so
      // there is nothing to step.
      if (s && lparam && s->mayChange) Spun(page, reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (s) AnswerHelp(page, s, message, wparam, lparam);
      return TRUE;
    case WM_INITDIALOG:
      if ((s = AttachPageState(page, lparam))) {
        // The labels are set once; the values are filled again each time the page is activated.
        SetDlgItemTextsFromTable(page, kLabels, s->strings);
        InitJobOptionPage(page, s);
      }
      return FALSE;
    case WM_COMMAND: return s ? Command(page, s, LOWORD(wparam), HIWORD(wparam)) : FALSE;
    case WM_NCPAINT:
    case WM_QUERYNEWPALETTE: return ForwardPaletteMessage(page, message, 210);
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      // Shown again: another page may have changed what this one offers.
      if (s && n && n->code == PSN_SETACTIVE) InitJobOptionPage(page, s);
      if (s && n && n->code == PSN_KILLACTIVE) {
        const bool leaves = LeavePage(page, s);
        // The link's font is needed as long as the page stays, so it is deleted only when leaving
        // was accepted.
        if (leaves) DeleteTabLinkFont();
        // The sheet reads its answer from DWLP_MSGRESULT, where TRUE keeps the page; the
        // procedure's own TRUE only says that the message was handled.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, leaves ? FALSE : TRUE);
        return TRUE;
      }
      if (s && n && n->code == PSN_HELP) {
        HtmlHelpW(page, GetDriverHelpFile(s->printer), HH_HELP_CONTEXT, 5470);
        return TRUE;
      }
      if (s && n && (n->code == PSN_APPLY || n->code == PSN_RESET)) DeleteTabLinkFont();
      return AnswerPageNotify(page, s, lparam, true);
    }
    default: return FALSE;
  }
}
