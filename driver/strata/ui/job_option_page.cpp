/*
 * Runs the job option page of the driver's property sheet: it shows the working devmode in the
 * controls and writes the user's choices back. JobOptionDlgProc finds the sheet state and passes
 * clicks to Command, whose handlers change `s->working`, mark the driver setting as modified and
 * notify the sheet. RefreshStrataJobOptionPage goes the other way and redraws the controls from
 * the devmode whenever the page is activated. Copies and zoom are the exception: typing only marks
 * the page, and LeavePage stores the numbers when the page is left. Output, finishing and defaults
 * pass the constraint check before they are stored, and a punch code also decides which duplex
 * values are offered.
 */
#include "driver/strata/ui/job_option_page.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/job_type.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/model_layout.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/common/dialogs/job_info_setting.h"
#include "driver/strata/ui/font_dialog.h"
#include "driver/strata/ui/option_constraints.h"
#include "driver/strata/ui/option_dialogs.h"
#include "driver/strata/ui/page_controls.h"
#include "driver/strata/ui/page_defaults.h"
#include "driver/strata/ui/page_notify.h"
#include "driver/strata/ui/setup_page.h"
#include "driver/strata/ui/summaries.h"
#include "driver/strata/ui/support_link.h"
#include "driver/strata/ui/watermark_dialogs.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/strings/format.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/input_method.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"

namespace {

// The ids from kJobNormal to kJobStored must stay consecutive: ShowJobType loops from one to the
// other, and CheckRadioButton clears the whole range between them.
constexpr int kQualityPicture = 211, kSuperColour = 382, kJobNormal = 221, kJobStored = 224, kJobDetails = 225,
              kCopies = 227, kCopiesSpin = 228, kCollate = 229, kOutputList = 242, kFinishingList = 245,
              kDuplexList = 131, kDuplexPicture = 132, kLayoutList = 121, kZoom = 252, kZoomSpin = 253,
              kZoomOff = 254, kPageOption = 255, kSubstitute = 2689, kGraphics = 2690, kWatermarks = 260,
              kOverlays = 261, kAdvanced = 262, kFonts = 441, kJobInfoWmk = 264, kBlankPage = 265,
              kDeviceDrawing = 266, kProcessing = 268, kDefaults = 20, kLogo = 60;
// The low word of `changeCode`, naming the setting being changed. For the first three the high
// word carries the new choice: the output value, the resolution flags or the finishing list
// position.
constexpr WORD kChangeOutput = 5, kChangeQuality = 7, kChangeFinishing = 10, kChangeSuperColour = 13;
// Messages to the picture controls. kBmpPicture takes the module in wparam and the bitmap's number
// in lparam.
constexpr UINT kBmpPicture = 1025, kBmpDown = 1027, kBmpAdjust = 1032;

// Pairs of control id and string id, applied once by OnSetup. The entry with id -1 ends the table.
const StrataItemText kTexts[] = {
    {210, 2400},   {236, 10801},  {237, 10802}, {212, 10800}, {213, 10801}, {214, 10802}, {215, 10800},
    {216, 10801},  {217, 10802},  {218, 10803}, {382, 6550},  {219, 2409},  {2570, 2409}, {2571, 2410},
    {2572, 2411},  {2573, 2412},  {220, 7500},  {221, 7501},  {222, 7503},  {223, 7504},  {224, 7505},
    {225, 7703},   {226, 2316},   {229, 7704},  {230, 2302},  {231, 2303},  {232, 2304},  {233, 7707},
    {234, 2305},   {240, 5310},   {241, 5312},  {243, 5311},  {250, 2515},  {251, 2515},  {254, 2518},
    {255, 2519},   {2688, 4200},  {2689, 4201}, {2690, 4202}, {260, 11000}, {261, 11001}, {262, 11002},
    {441, 11004},  {264, 11006},  {265, 11007}, {266, 2427},  {267, 2425},  {268, 2426},  {20, 2207},
    {-1, 0}};

// Pairs of control id and help topic for ShowContextHelpPopup, ended by the zero pair. Controls of
// one group share a topic.
const ContextHelpId kHelp[] = {
    {210, 5160}, {211, 5160}, {212, 5160}, {213, 5160}, {214, 5160}, {215, 5160}, {216, 5160}, {217, 5160},
    {218, 5160}, {236, 5160}, {237, 5160}, {382, 5178}, {219, 5161}, {2570, 5161}, {2571, 5161}, {2572, 5161},
    {2573, 5161}, {267, 5161}, {268, 5161}, {266, 5179}, {220, 5165}, {226, 5165}, {227, 5165}, {228, 5165},
    {221, 5163}, {222, 5163}, {223, 5163}, {224, 5163}, {225, 5164}, {229, 5166}, {240, 5167}, {241, 5167},
    {242, 5167}, {243, 5168}, {245, 5168}, {250, 5169}, {251, 5169}, {252, 5169}, {253, 5169}, {254, 5169},
    {255, 5169}, {2688, 5128}, {2689, 5128}, {2690, 5128}, {260, 5174}, {261, 5175}, {262, 5176}, {441, 5314},
    {265, 5177}, {70, 5075},   {60, 5010},   {20, 5027},   {0, 0}};

// Controls disabled when the state's `mayChange` is false. The list is applied after each refresh
// on activation, because the refresh enables some of them again, such as the job type buttons.
const int kLockedWithoutPermission[] = {211, 236, 237, 212, 213, 214, 215, 216, 217, 218, 382, 219, 2571, 2572,
                                        2573, 221, 222, 223, 224, 225, 226, 227, 228, 229, 241, 242, 243, 245,
                                        251, 252, 253, 254, 255, 2689, 2690, 70,  260, 261, 262, 441, 265, 20,
                                        21,  60,  266, 268};

// The page's own flags, on its window (GWLP_USERDATA: DWLP_USER holds the
// sheet state) from WM_INITDIALOG to WM_DESTROY, so that two sheets' pages
// live at once apart: a job type dialog cancelled on one page does not stop
// the other page asking.
struct PageFlags {
  // True while the modal job type dialog runs. The dialog pumps messages, so a second click
  // notification could otherwise open another one on top.
  bool jobTypeOpen = false;
  // Set when the job type dialog is not confirmed, and cleared by a click on button 221. While
  // set, the other job type buttons do not open the dialog.
  bool jobTypeCancelled = false;
  // Tells the user's typing from numbers the page writes itself: Command heeds the zoom edit's
  // EN_UPDATE only while the edit has the focus.
  bool zoomFocus = false;
};
// Before WM_INITDIALOG and after WM_DESTROY the window holds no flags. The shared `none` then
// stands in, so callers always get a valid reference, though what they write there belongs to no
// particular page.
PageFlags& FlagsOf(HWND page) {
  static PageFlags none;
  auto* flags = reinterpret_cast<PageFlags*>(GetWindowLongPtrW(page, GWLP_USERDATA));
  return flags ? *flags : none;
}

// Attaches the data at the index CB_ADDSTRING returns, since a sorted list may not put the item
// last. A negative index is an error, and the data is then skipped. Later reads go by this data,
// so list positions may vary with the installed options.
void AddItem(HWND page, int id, const std::u16string& text, LRESULT data) {
  const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (at >= 0) SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

// An item the template lacks is skipped, so callers need not test for it.
void Enable(HWND page, int id, bool on) {
  if (HWND item = GetDlgItem(page, id)) EnableWindow(item, on ? TRUE : FALSE);
}

// Counts the quality slots in use, -1 marking an empty one. The result picks the button group: 2
// and 3 have their own, and any other count uses the group of four.
int QualityCount(const StrataUiState* s) {
  int n = 0;
  for (int i = 0; i < 4; ++i)
    if (s->caps.qualityTypes[i].get() != -1) ++n;
  return n;
}

// Turns the stored print quality into the quality code the buttons use. Values below 300, negative
// codes among them, pass unchanged. For a resolution, the code OnQuality left in `uiQuality` comes
// first. With three qualities, 300 and no negative `uiQuality`, the answer is -2; otherwise the
// capability table is searched.
SHORT CurrentQuality(const StrataUiState* s, int qualities) {
  const StrataDevmode& dm = *s->working;
  const SHORT q = dm.pub.dmPrintQuality.get();
  if (q < 300) return q;
  if (dm.uiQuality.get() < 0) return dm.uiQuality.get();
  if (qualities == 3 && q == 300) return -2;
  return FindQualityCodeForResolution(&s->caps, q);
}

// Reverses the switch in OnQuality: -4 gives 212 or 215, depending on the group. An unknown code
// still selects a button: 237, 213 or 216 for two, three or four qualities.
int QualityButton(int qualities, SHORT q) {
  if (qualities == 2) return q == -3 ? 236 : 237;
  if (qualities == 3) return q == -4 ? 212 : q == -2 ? 214 : 213;
  return q == -4 ? 215 : q == -2 ? 217 : q == -1 ? 218 : 216;
}

// Resets the picture's adjustment with eight zeros before loading the new bitmap. The array lives
// on the stack, which suffices because SendDlgItemMessageW returns only after the control has
// handled the message. A code other than -4, -3 or -2 shows bitmap 20.
void ShowQualityPicture(HWND page, const StrataUiState* s, SHORT q) {
  const LPARAM zero[8] = {};
  SendDlgItemMessageW(page, kQualityPicture, kBmpAdjust, 0, reinterpret_cast<LPARAM>(zero));
  const LPARAM bitmap = q == -4 ? 23 : q == -3 ? 22 : q == -2 ? 21 : 20;
  SendDlgItemMessageW(page, kQualityPicture, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), bitmap);
}

// Visits all three groups, so the buttons of the other two are hidden too. The zeros only pad the
// shorter rows.
void ShowQualityButtons(HWND page, int qualities) {
  const int groups[3][4] = {{236, 237, 0, 0}, {212, 213, 214, 0}, {215, 216, 217, 218}};
  const int shown = qualities == 2 ? 0 : qualities == 3 ? 1 : 2;
  for (int g = 0; g < 3; ++g)
    for (int id : groups[g])
      if (id) StrataShowItem(page, id, g == shown);
}

// A number of the model's capability section (the section [Capability]
// names for the model); 0 when missing.
UINT CapabilityNumber(HANDLE printer, LPCWSTR model, LPCWSTR key) {
  WCHAR cap[MAX_PATH] = {}, section[256] = {};
  if (!FindDriverCapFile(printer, cap, MAX_PATH)) return 0;
  GetPrivateProfileStringW(u"Capability", model, u"", section, 256, cap);
  // The model's entry in [Capability] is itself a section name, so the key is looked up in that
  // second section. An empty name ends the search with 0.
  return section[0] ? GetPrivateProfileIntW(section, key, 0, cap) : 0;
}

bool HasCapability(const StrataUiState* s, DWORD flag) { return (s->caps.flags.get() & flag) != 0; }

// The installed option bit 0x1 decides between three outputs with data 0, 17, 18 and two with data
// 0, 1. With bit 0x10 removed each value equals its list position, which OnOutput relies on when
// it restores a refused choice.
void FillOutputChoiceCombo(HWND page, StrataUiState* s) {
  if (!GetDlgItem(page, kOutputList)) return;
  SendDlgItemMessageW(page, kOutputList, CB_RESETCONTENT, 0, 0);
  if (s->working->installedOptions.get() & 0x1) {
    AddItem(page, kOutputList, StrataString(s, 4500), 0);
    AddItem(page, kOutputList, StrataString(s, 4502), 17);
    AddItem(page, kOutputList, StrataString(s, 4503), 18);
  } else {
    AddItem(page, kOutputList, StrataString(s, 4500), 0);
    AddItem(page, kOutputList, StrataString(s, 4501), 1);
  }
  // A stored bin the list no longer offers, such as 17 without option 0x1, shows the first item.
  // The devmode keeps its value.
  if (StrataSelectData(page, kOutputList, s->working->outputBin.get()) < 0)
    SendDlgItemMessageW(page, kOutputList, CB_SETCURSEL, 0, 0);
}

// Shows the first item when the stored code is not in the list, for instance a punch code of
// another finisher type. The devmode is left as it is.
void SelectFinishingComboItem(HWND page, StrataUiState* s) {
  if (StrataSelectData(page, kFinishingList, static_cast<LRESULT>(s->working->finishingOption.get())) < 0)
    SendDlgItemMessageW(page, kFinishingList, CB_SETCURSEL, 0, 0);
}

void FillFinishingCombo(HWND page, StrataUiState* s) {
  if (!GetDlgItem(page, kFinishingList)) return;
  DWORD p1 = 0, p2 = 0;
  StrataPunchCodes(s, &p1, &p2);
  // The order must match texts 5400 to 5404. Bit 0 is independent of the punch codes and can be
  // joined to one: with p1 = 0x10000 and p2 = 0x20000 the items hold 0, 1, 0x10001, 0x10000 and
  // 0x20000.
  const DWORD data[5] = {0, 1, p1 | 1, p1, p2};
  SendDlgItemMessageW(page, kFinishingList, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < 5; ++i)
    AddItem(page, kFinishingList, StrataString(s, static_cast<UINT>(5400 + i)), static_cast<LRESULT>(data[i]));
  SelectFinishingComboItem(page, s);
}

void FillLayoutTypeCombo(HWND page, StrataUiState* s) {
  if (!GetDlgItem(page, kLayoutList)) return;
  SendDlgItemMessageW(page, kLayoutList, CB_RESETCONTENT, 0, 0);
  // Item 1 needs installed option 0x8. The data stays the layout number, so without that option
  // layout 2 sits at position 1 and is still found by its data.
  for (int i = 0; i <= 2; ++i)
    if (i != 1 || (s->working->installedOptions.get() & 0x8)) AddItem(page, kLayoutList, StrataString(s, 4600 + i), i);
  StrataSelectData(page, kLayoutList, s->working->dwFinishingMode.get());
}

// Rebuilds the duplex list and its picture from the working devmode. The finishing option must be
// stored first, as it decides which entries are left out.
void FillStrataDuplexCombo(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  DWORD p1 = 0, p2 = 0;
  StrataPunchCodes(s, &p1, &p2);
  // Bit 0 is dropped so that a combined code such as 0x10001 still compares equal to the punch
  // code 0x10000.
  const DWORD code = dm.finishingOption.get() & ~DWORD{1};
  if (GetDlgItem(page, kDuplexList)) {
    SendDlgItemMessageW(page, kDuplexList, CB_RESETCONTENT, 0, 0);
    for (int d = 1; d <= 3; ++d) {
      // The first punch code rules out duplex 3 and the second rules out duplex 2. OnFinishing
      // moves a conflicting `dmDuplex` to the other value before it calls this, so the selection
      // below finds its item.
      if ((d == 3 && code == p1) || (d == 2 && code == p2)) continue;
      AddItem(page, kDuplexList, StrataString(s, static_cast<UINT>(4700 + d - 1)), d);
    }
    StrataSelectData(page, kDuplexList, dm.pub.dmDuplex.get());
  }
  // Duplex 0 and 1 share picture 120; 2 gives 121 and 3 gives 122.
  const SHORT duplex = dm.pub.dmDuplex.get();
  SendDlgItemMessageW(page, kDuplexPicture, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs),
                      duplex == 0 ? 120 : 120 + duplex - 1);
}

void ShowCollateCheckbox(HWND page, bool shown) { StrataShowItem(page, kCollate, shown); }

// Besides updating the controls this can change the devmode: without installed option 0x2 the job
// type is set back to 0. The reset comes before the type is read, so the buttons, the details
// button and the collate box agree with it.
void ShowJobType(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const bool allowed = (dm.installedOptions.get() & 0x2) != 0;
  for (int id = kJobNormal; id <= kJobStored; ++id) Enable(page, id, allowed);
  if (!allowed) dm.jobType.set(0);
  const SHORT type = dm.jobType.get();
  // Type 2 has two buttons, told apart by bit 0x4 of `jobTypeOption`: set means 224, clear means
  // 223.
  const int button = type == 1 ? 222 : type == 2 ? ((dm.jobTypeOption.get() & 0x4) ? 224 : 223) : 221;
  CheckRadioButton(page, kJobNormal, kJobStored, button);
  Enable(page, kJobDetails, dm.jobType.get() != 0);
  ShowCollateCheckbox(page, dm.jobType.get() != 1);
}

// Zoom is kept in one of two ways. With `ignoreApScale` set, `scaleFieldLock` decides and 0 means
// on; otherwise the DM_SCALE bit of the devmode's fields decides. OnZoomOff must switch the same
// one that is read here.
bool ZoomOn(const StrataDevmode& dm) {
  if (dm.ignoreApScale.get() != 0) return dm.scaleFieldLock.get() == 0;
  return (dm.pub.dmFields.get() & DM_SCALE) != 0;
}

void ShowZoom(HWND page, const StrataDevmode& dm) {
  const bool on = ZoomOn(dm);
  // The check box means zoom off, so it is checked when the edit and the spin are disabled.
  StrataCheckItem(page, kZoomOff, !on);
  Enable(page, kZoom, on);
  Enable(page, kZoomSpin, on);
}

// The usual end of a handler. Those that mark only under a condition, or redraw between the two
// steps, make the calls separately.
void MarkAndNotify(HWND page, StrataUiState* s) {
  StrataMarkDriverSettingModified(page, s);
  StrataNotifyPageChanged(page);
}

// Doubles the default scale when `printMode` is 1 and the quality resolves to 1200, so 100 becomes
// 200. `printMode` must already hold its new value when this is called.
SHORT EffectivePatternScale(const StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  const bool twice =
      dm.printMode.get() == 1 && StrataResolveResolution(&s->caps, dm.pub.dmPrintQuality.get()) == 1200;
  return static_cast<SHORT>(twice ? 2 * dm.hbrModeDefault.get() : dm.hbrModeDefault.get());
}

// The sheet state travels as the dialog's parameter and reaches the procedure as the lparam of
// WM_INITDIALOG.
INT_PTR RunDialog(HWND page, StrataUiState* s, WORD templateId, DLGPROC procedure) {
  return ResDialogBox(s->modules.dialogs, templateId, page, procedure, reinterpret_cast<LPARAM>(s));
}

// Only the answer 1 counts as a change. A cancelled dialog, or one that could not be created,
// leaves the page unmarked.
void SubDialog(HWND page, StrataUiState* s, WORD templateId, DLGPROC procedure) {
  if (RunDialog(page, s, templateId, procedure) == 1) MarkAndNotify(page, s);
}

void OnQuality(HWND page, StrataUiState* s, int id) {
  StrataDevmode& dm = *s->working;
  SHORT q;
  switch (id) {
    case 212: case 215: q = -4; break;
    case 213: case 216: case 236: q = -3; break;
    case 218: q = -1; break;
    default: q = -2; break;
  }
  // The flags are taken before `uiQuality` is overwritten below, since the lookup is given the
  // previous code along with the new one.
  const WORD flags = StrataGetResolutionFlags(&s->caps, q, dm.blackFinishBit.get(), dm.uiQuality.get());
  s->changeCode = (static_cast<DWORD>(flags) << 16) | kChangeQuality;
  // A negative default resolution means the model is driven by quality codes, so the code itself
  // is stored. Otherwise the resolved resolution is stored, and `uiQuality` keeps the code from
  // which CurrentQuality finds the button again.
  dm.pub.dmPrintQuality.set(StrataGetDefaultResolution(&s->caps) < 0 ? q : StrataResolveResolution(&s->caps, q));
  dm.uiQuality.set(q);
  ShowQualityPicture(page, s, q);
  MarkAndNotify(page, s);
}

// Stores the new type first, so that the dialog opens on it, and keeps the old type and flags in
// case the dialog is not confirmed.
void OnJobType(HWND page, StrataUiState* s, int id) {
  StrataDevmode& dm = *s->working;
  PageFlags& flags = FlagsOf(page);
  const SHORT oldType = dm.jobType.get();
  const LONG oldFlags = dm.jobTypeOption.get();
  // Bit 0x4 belongs to button 224 alone; the other three buttons clear it and keep the remaining
  // option bits.
  const LONG without4 = oldFlags & ~LONG{0x4};
  switch (id) {
    case 221: dm.jobType.set(0); dm.jobTypeOption.set(without4); flags.jobTypeCancelled = false; break;
    case 222: dm.jobType.set(1); dm.jobTypeOption.set(without4); break;
    case 223: dm.jobType.set(2); dm.jobTypeOption.set(without4); break;
    default: dm.jobType.set(2); dm.jobTypeOption.set(oldFlags | 0x4); break;
  }
  if (dm.jobType.get() == 0) {
    Enable(page, kJobDetails, false);
    ShowCollateCheckbox(page, true);
    StrataMarkDriverSettingModified(page, s);
  } else {
    // Starts as accepted, so a choice that needs no dialog is treated like one confirmed with OK.
    INT_PTR result = 1;
    // The dialog opens on selection only when bit 0x2 of the job type options asks for it. The
    // details button opens the same dialog without that condition.
    if (!flags.jobTypeOpen && !flags.jobTypeCancelled && (dm.jobTypeOption.get() & 0x2)) {
      flags.jobTypeOpen = true;
      result = RunDialog(page, s, 1100, StrataJobTypeDlgProc);
      flags.jobTypeOpen = false;
    }
    if (result != 1) {
      // Type and flags go back together, because bit 0x4 only has a meaning along with the type it
      // was set for.
      dm.jobType.set(oldType);
      dm.jobTypeOption.set(oldFlags);
      flags.jobTypeCancelled = true;
    } else {
      Enable(page, kJobDetails, true);
      ShowCollateCheckbox(page, dm.jobType.get() != 1);
      StrataMarkDriverSettingModified(page, s);
    }
  }
  StrataNotifyPageChanged(page);
  if (flags.jobTypeCancelled) {
    SetFocus(GetDlgItem(page, kJobNormal));
    CheckRadioButton(page, kJobNormal, kJobStored, kJobNormal);
  }
}

// Offers the chosen output to the constraint check together with the current finishing, and stores
// it only on the answer 1. The preview and the summary are redrawn either way.
void OnOutput(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const LRESULT value = StrataSelectedData(page, kOutputList);
  if (value < 0) return;
  s->changeCode = (static_cast<DWORD>(value) << 16) | kChangeOutput;
  if (CheckStrataJobConstraints(page, s, static_cast<SHORT>(value), dm.finishingOption.get()) == 1) {
    dm.outputBin.set(static_cast<SHORT>(value));
    StrataMarkDriverSettingModified(page, s);
    SelectFinishingComboItem(page, s);
  } else {
    // Puts the list back on the stored bin by position: removing 0x10 turns 17 into 1 and 18 into
    // 2, while 0 and 1 stay.
    SendDlgItemMessageW(page, kOutputList, CB_SETCURSEL, static_cast<WPARAM>(dm.outputBin.get() & ~0x10), 0);
  }
  StrataUpdateLayoutPreview(page, s);
  StrataShowSettingsSummary(page, s, 7);
  StrataNotifyPageChanged(page);
}

// Checks the new finishing code against the other current settings, stores it, then brings the
// settings that depend on the punch position into line. The lists are refilled after the values
// they show have changed.
void OnFinishing(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const LRESULT at = SendDlgItemMessageW(page, kFinishingList, CB_GETCURSEL, 0, 0);
  const LRESULT value = StrataSelectedData(page, kFinishingList);
  if (at < 0 || value < 0) return;
  const DWORD code = static_cast<DWORD>(value);
  // The list position is recorded here and not the code, whose punch bits lie at 0x10000 and above
  // and would be lost when shifted into the high word.
  s->changeCode = (static_cast<DWORD>(at) << 16) | kChangeFinishing;
  const StrataProposal p = StrataCurrentProposal(s);
  const LONG row = StrataGetOutputPaperRow(s, p.paper, p.output);
  if (StrataEvaluateOptionConstraints(page, s, row, p.source, p.media, p.duplex, dm.outputBin.get(), p.layout,
                                      p.installed, p.feed, code) != 1) {
    // The devmode still holds the old code, so selecting from it undoes the user's choice in the
    // list.
    SelectFinishingComboItem(page, s);
    return;
  }
  dm.finishingOption.set(code);
  StrataMarkDriverSettingModified(page, s);
  FillOutputChoiceCombo(page, s);
  FillLayoutTypeCombo(page, s);
  DWORD p1 = 0, p2 = 0;
  StrataPunchCodes(s, &p1, &p2);
  const DWORD punch = code & ~DWORD{1};
  // Moves a gutter value that does not go with the punch position: the first code turns 18, 19 and
  // 20 into 17, the second turns 17, 19 and 20 into 18. With the second code, 19 becomes 18 and 0
  // stays 0.
  auto gutter = [&](SHORT g) -> SHORT {
    if (punch == p1 && (g == 18 || g == 19 || g == 20)) return 17;
    if (punch == p2 && (g == 17 || g == 19 || g == 20)) return 18;
    return g;
  };
  if (punch == p1 || punch == p2) {
    dm.bandArea.set(gutter(dm.bandArea.get()));
    dm.bandAreaNup.set(gutter(dm.bandAreaNup.get()));
    // FillStrataDuplexCombo leaves out duplex 3 for the first code and 2 for the second, so the
    // stored value is swapped here, before that list is rebuilt.
    if (punch == p1 && dm.pub.dmDuplex.get() == 3) dm.pub.dmDuplex.set(2);
    if (punch == p2 && dm.pub.dmDuplex.get() == 2) dm.pub.dmDuplex.set(3);
  }
  FillStrataDuplexCombo(page, s);
  StrataUpdateLayoutPreview(page, s);
  StrataShowSettingsSummary(page, s, 7);
  StrataNotifyPageChanged(page);
}

// Switches zoom on or off in whichever of the two places ZoomOn reads. Switching off also returns
// the scale to 100; switching on keeps the percentage there is.
void OnZoomOff(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const DWORD fields = dm.pub.dmFields.get();
  auto zoomTo100 = [&] {
    dm.pub.dmScale.set(100);
    // Stored before the edit is written: the edit's EN_UPDATE then finds the same number, and
    // Command does not take it for a change by the user.
    dm.scalePercent.set(100);
    SetDlgItemInt(page, kZoom, 100, FALSE);
  };
  if (dm.ignoreApScale.get() != 0) {
    const bool off = dm.scaleFieldLock.get() == 0;
    dm.scaleFieldLock.set(off ? 1 : 0);
    if (off) {
      dm.pub.dmFields.set(fields & ~DWORD{DM_SCALE});
      zoomTo100();
    } else {
      dm.pub.dmFields.set(fields | DM_SCALE);
    }
  } else {
    // The XOR flips DM_SCALE, while `fields` still holds the old state: if the bit was set there,
    // zoom has just been switched off and the scale goes to 100.
    dm.pub.dmFields.set(fields ^ DM_SCALE);
    if (fields & DM_SCALE) zoomTo100();
  }
  ShowZoom(page, dm);
  // Scaling counts as a change to the driver setting only when that setting carries paper
  // information. The sheet is notified regardless.
  if (StrataDriverSettingHasPaperInfo(s)) StrataMarkDriverSettingModified(page, s);
  StrataNotifyPageChanged(page);
}

void OnTrueType(HWND page, StrataUiState* s, SHORT mode) {
  StrataDevmode& dm = *s->working;
  dm.printModeClass.set(mode);
  // Mode 1 fixes `printMode` at 1; in mode 0 it follows `field424`. This has to precede the next
  // line, because EffectivePatternScale reads `printMode`.
  dm.printMode.set(mode == 1 ? 1 : dm.field424.get() != 0 ? 1 : 0);
  dm.hbrMode.set(EffectivePatternScale(s));
  Enable(page, kFonts, mode != 1);
  MarkAndNotify(page, s);
}

void OnSuperColour(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  s->changeCode = kChangeSuperColour;
  const SHORT toggled = dm.superColor.get() ? 0 : 1;
  // The new value is stored only if the density check answers 1. The box is then drawn from the
  // devmode, so a refused toggle leaves it as it was.
  if (StrataCheckDensitySuperColorConflict(page, s, dm.colorDensity.get(), toggled) == 1) dm.superColor.set(toggled);
  StrataCheckItem(page, kSuperColour, dm.superColor.get() != 0);
  MarkAndNotify(page, s);
}

// Tries the defaults before applying them: first output 0 with finishing 0, then the model's own
// super colour value against the current density. If either is refused, the function returns
// before the reset. A model without a defaults entry counts as super colour 0.
void OnDefaults(HWND page, StrataUiState* s) {
  if (CheckStrataJobConstraints(page, s, 0, 0) != 1) return;
  s->changeCode = kChangeSuperColour;
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  const StrataModelDefaults* d = StrataFindModelDefaults(model);
  const SHORT superColour = d ? static_cast<SHORT>(StrataDefault(*d, 2388)) : 0;
  if (StrataCheckDensitySuperColorConflict(page, s, s->working->colorDensity.get(), superColour) != 1) return;
  if (s->working->field1116.get() != 0) StrataMarkDriverSettingModified(page, s);
  StrataResetJobOptionDefaults(s, 0);
  RefreshStrataJobOptionPage(page, s);
  StrataNotifyPageChanged(page);
}

// An edit's number; false when it holds none.
bool EditNumber(HWND page, int id, UINT* value) {
  // GetDlgItemInt fails for an empty edit, for text that is no unsigned number and for one too
  // large, and then gives 0. OnSpin goes on from that 0, while LeavePage refuses it.
  BOOL ok = FALSE;
  *value = GetDlgItemInt(page, id, &ok, FALSE);
  return ok != FALSE;
}

// Steps the number in the edit beside the spin and wraps at the limits. Scroll codes that give no
// direction leave the edit alone.
void OnSpin(HWND page, int spin, int code, int position) {
  const int edit = spin == kCopiesSpin ? kCopies : kZoom;
  // These limits must agree with the ones LeavePage enforces.
  const LONG low = spin == kCopiesSpin ? 1 : 25, high = spin == kCopiesSpin ? 999 : 400;
  UINT raw = 0;
  EditNumber(page, edit, &raw);
  // Capped so that a very large number stays positive as a LONG and the step below cannot
  // overflow.
  LONG value = static_cast<LONG>(std::min<UINT>(raw, 100000));
  // A thumb position carries the direction in its value: 0 steps up, anything else steps down.
  const bool up = code == SB_LINEUP || code == SB_PAGEUP || (code == SB_THUMBPOSITION && position == 0);
  const bool down = code == SB_LINEDOWN || code == SB_PAGEDOWN || (code == SB_THUMBPOSITION && position != 0);
  // Copies go from 999 up to 1 and from 1 down to 999; zoom goes from 400 up to 25.
  if (up) value = value + 1 > high ? low : value + 1;
  else if (down) value = value - 1 < low ? high : value - 1;
  else return;
  SetDlgItemInt(page, edit, static_cast<UINT>(value), FALSE);
}

void ShowJobOptionRangeError(StrataUiState* s, HWND owner, UINT field, LONG minimum, LONG maximum) {
  std::u16string format = StrataString(s, 3804, 256), name = StrataString(s, field);
  // Without text 3804 a built-in format is used and the field's name is dropped, which gives "1 --
  // 999" on the second line for copies.
  if (format.empty()) {
    format = u"Number Error\n %s%s -- %s";
    name.clear();
  }
  // The format takes three strings, so the limits are turned into text first.
  const std::u16string text = ze::FormatW(format.c_str(), name.c_str(), ze::FormatW(u"%ld", minimum).c_str(),
                                          ze::FormatW(u"%ld", maximum).c_str());
  MessageBoxW(owner, text.c_str(), StrataString(s, 3801).c_str(), MB_OK | MB_ICONWARNING);
}

// PSN_KILLACTIVE: copies and zoom read back; false keeps the page.
bool LeavePage(HWND page, StrataUiState* s) {
  // Both edits are checked before either is stored, so a bad zoom also leaves the old number of
  // copies in place. An edit the template lacks is neither checked nor stored. The faulty edit
  // gets the focus after the message.
  StrataDevmode& dm = *s->working;
  UINT copies = 0, zoom = 0;
  if (GetDlgItem(page, kCopies) && (!EditNumber(page, kCopies, &copies) || copies < 1 || copies > 999)) {
    ShowJobOptionRangeError(s, page, 4120, 1, 999);
    SetFocus(GetDlgItem(page, kCopies));
    return false;
  }
  if (GetDlgItem(page, kZoom) && (!EditNumber(page, kZoom, &zoom) || zoom < 25 || zoom > 400)) {
    ShowJobOptionRangeError(s, page, 3904, 25, 400);
    SetFocus(GetDlgItem(page, kZoom));
    return false;
  }
  if (GetDlgItem(page, kCopies)) dm.pub.dmCopies.set(static_cast<SHORT>(copies));
  if (GetDlgItem(page, kZoom)) dm.scalePercent.set(static_cast<LONG>(zoom));
  return true;
}

// Answers TRUE for each id it knows, even when the notification is not one it acts on, and FALSE
// for the rest. Notifications also come from the page's own writes to its edits, so those cases
// compare with the devmode before they mark anything.
INT_PTR Command(HWND page, StrataUiState* s, int id, int code) {
  StrataDevmode& dm = *s->working;
  switch (id) {
    case 212: case 213: case 214: case 215: case 216: case 217: case 218: case 236: case 237:
      if (code == BN_CLICKED) OnQuality(page, s, id);
      return TRUE;
    case 221: case 222: case 223: case 224:
      if (code == BN_CLICKED) OnJobType(page, s, id);
      return TRUE;
    case kJobDetails: if (code == BN_CLICKED) SubDialog(page, s, 1100, StrataJobTypeDlgProc); return TRUE;
    case kAdvanced: if (code == BN_CLICKED) SubDialog(page, s, 1201, AdvancedDlgProc); return TRUE;
    case kFonts: if (code == BN_CLICKED) SubDialog(page, s, 1600, FontDlgProc); return TRUE;
    case kOverlays: if (code == BN_CLICKED) SubDialog(page, s, 1300, OverlayDlgProc); return TRUE;
    case kWatermarks:
      if (code == BN_CLICKED && StrataRunWatermarkDialog(page, s, StrataWatermarkTable(s))) MarkAndNotify(page, s);
      return TRUE;
    case kJobInfoWmk: {
      if (code != BN_CLICKED) return TRUE;
      WCHAR model[33] = {};
      dm.modelName.copy(model, 33);
      CallJobInfoWmkSetting(page, s->printer, model);
      return TRUE;
    }
    case kLogo:
    case kStrataLinkItem:
      if (code == BN_CLICKED || code == STN_CLICKED) StrataOpenSupportLink(page, s, id);
      return TRUE;
    case kCopies: {
      // An edit sends EN_UPDATE and then EN_CHANGE for one keystroke. Both mark the setting, but
      // only the first notifies the sheet.
      if (code != EN_CHANGE && code != EN_UPDATE) return TRUE;
      UINT copies = 0;
      // The number is compared and not stored; LeavePage does that. Text that is no number is
      // ignored here and refused when the page is left.
      if (EditNumber(page, kCopies, &copies) && static_cast<LONG>(copies) != dm.pub.dmCopies.get()) {
        if (code == EN_UPDATE) StrataNotifyPageChanged(page);
        StrataMarkDriverSettingModified(page, s);
      }
      return TRUE;
    }
    case kZoom: {
      bool& focus = FlagsOf(page).zoomFocus;
      if (code == EN_SETFOCUS) focus = true;
      else if (code == EN_KILLFOCUS) focus = false;
      UINT zoom = 0;
      // The focus test keeps numbers written by a refresh from counting as changes; the comparison
      // does the same for retyping the stored value.
      if (code == EN_UPDATE && focus && EditNumber(page, kZoom, &zoom) &&
          static_cast<LONG>(zoom) != dm.scalePercent.get())
        MarkAndNotify(page, s);
      return TRUE;
    }
    case kCollate:
      if (code != BN_CLICKED) return TRUE;
      dm.collate.set(dm.collate.get() ? 0 : 1);
      // The driver's own `collate` is mirrored into the public devmode. DM_COLLATE must be set
      // with it, as it tells readers of a DEVMODE that `dmCollate` is valid.
      dm.pub.dmFields.set(dm.pub.dmFields.get() | DM_COLLATE);
      dm.pub.dmCollate.set(dm.collate.get());
      StrataCheckItem(page, kCollate, dm.collate.get() != 0);
      MarkAndNotify(page, s);
      return TRUE;
    case kOutputList: if (code == CBN_SELCHANGE) OnOutput(page, s); return TRUE;
    case kFinishingList: if (code == CBN_SELCHANGE) OnFinishing(page, s); return TRUE;
    case kZoomOff: if (code == BN_CLICKED) OnZoomOff(page, s); return TRUE;
    case kPageOption:
      if (code != BN_CLICKED) return TRUE;
      dm.scaleCenter.set(dm.scaleCenter.get() == 0 ? 1 : 0);
      StrataCheckItem(page, kPageOption, dm.scaleCenter.get() != 0);
      if (StrataDriverSettingHasPaperInfo(s)) StrataMarkDriverSettingModified(page, s);
      StrataNotifyPageChanged(page);
      return TRUE;
    case kBlankPage:
      if (code != BN_CLICKED) return TRUE;
      // Only bit 0 is flipped, so other bits of the value survive. The check box likewise looks at
      // bit 0 alone.
      dm.blankPaperSkip.set(static_cast<SHORT>(dm.blankPaperSkip.get() ^ 1));
      StrataCheckItem(page, kBlankPage, (dm.blankPaperSkip.get() & 1) != 0);
      MarkAndNotify(page, s);
      return TRUE;
    case kDeviceDrawing:
      if (code != BN_CLICKED) return TRUE;
      dm.trueBlackTonerSave.set(dm.trueBlackTonerSave.get() ^ 1);
      StrataCheckItem(page, kDeviceDrawing, (dm.trueBlackTonerSave.get() & 1) != 0);
      MarkAndNotify(page, s);
      return TRUE;
    case kProcessing: {
      if (code != CBN_SELCHANGE) return TRUE;
      const LRESULT item = StrataSelectedData(page, kProcessing);
      if (item < 0) return TRUE;
      // The stored values skip 1: items 0, 1, 2 and 3 become 0, 2, 3 and 4.
      // RefreshStrataJobOptionPage maps them back with `mode - 1`.
      dm.tonerSave.set(static_cast<SHORT>(item == 0 ? 0 : item + 1));
      StrataMarkDriverSettingModified(page, s);
      RefreshStrataJobOptionPage(page, s);
      StrataNotifyPageChanged(page);
      return TRUE;
    }
    case kSuperColour: if (code == BN_CLICKED) OnSuperColour(page, s); return TRUE;
    case kSubstitute: if (code == BN_CLICKED) OnTrueType(page, s, 0); return TRUE;
    case kGraphics: if (code == BN_CLICKED) OnTrueType(page, s, 1); return TRUE;
    case kDefaults: if (code == BN_CLICKED) OnDefaults(page, s); return TRUE;
    default: return FALSE;
  }
}

// Runs once, from WM_INITDIALOG. The page takes over the font of the sheet around it, or 0 when
// there is none.
void OnSetup(HWND page, StrataUiState* s) {
  HWND sheet = GetParent(page);
  const WPARAM font = sheet ? static_cast<WPARAM>(SendMessageW(sheet, WM_GETFONT, 0, 0)) : 0;
  SetFontOnDialog(page, font);
  StrataSetItemTexts(page, kTexts, s->modules.strings);
}

}  // namespace

// Gives the two punch codes of the installed finisher. Bit 0x4 of the type wins over bit 0x2, so
// type 6 gives 0x1000000 and 0x2000000; with neither bit the codes are 0x10000 and 0x20000. Bit 0
// is clear in all of them, which lets the finishing list use it separately.
void StrataPunchCodes(const StrataUiState* s, DWORD* p1, DWORD* p2) {
  const WORD type = s->caps.finisherType.get();
  *p1 = 0x10000;
  *p2 = 0x20000;
  if (type & 0x4) *p1 = 0x1000000, *p2 = 0x2000000;
  else if (type & 0x2) *p1 = 0x100000, *p2 = 0x200000;
}

// Tests a proposed output and finishing with everything else as currently set. Nothing is stored
// here; the callers take 1 as permission to do so.
int CheckStrataJobConstraints(HWND page, StrataUiState* s, SHORT output, DWORD finishing) {
  const StrataProposal p = StrataCurrentProposal(s);
  const LONG row = StrataGetOutputPaperRow(s, p.paper, p.output);
  return StrataEvaluateOptionConstraints(page, s, row, p.source, p.media, p.duplex, output, p.layout, p.installed,
                                         p.feed, finishing);
}

// Redraws the page from the working devmode and can be repeated at will. Conditions that depend on
// several settings are worked out again each time, so it also serves after a change that affects
// more than one control.
void RefreshStrataJobOptionPage(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const int qualities = QualityCount(s);
  ShowQualityButtons(page, qualities);
  const SHORT q = CurrentQuality(s, qualities);
  // The first and last button must enclose the same group ShowQualityButtons has just shown, or
  // CheckRadioButton would leave an old mark standing.
  const int first = qualities == 2 ? 236 : qualities == 3 ? 212 : 215;
  const int last = qualities == 2 ? 237 : qualities == 3 ? 214 : 218;
  CheckRadioButton(page, first, last, QualityButton(qualities, q));
  SendDlgItemMessageW(page, kQualityPicture, kBmpDown, 1, 0);
  ShowQualityPicture(page, s, q);

  WCHAR model[33] = {};
  dm.modelName.copy(model, 33);
  // Super colour needs both the model's SuperColor number and a colour mode other than 0.
  StrataShowItem(page, kSuperColour, CapabilityNumber(s->printer, model, u"SuperColor") != 0 && dm.colorMode.get() != 0);
  StrataCheckItem(page, kSuperColour, dm.superColor.get() != 0);

  StrataCheckItem(page, kDeviceDrawing, (dm.trueBlackTonerSave.get() & 1) != 0);
  if (GetDlgItem(page, kProcessing)) {
    SendDlgItemMessageW(page, kProcessing, CB_RESETCONTENT, 0, 0);
    const UINT texts[4] = {2410, 2422, 2423, 2424};
    for (int i = 0; i < 4; ++i) AddItem(page, kProcessing, StrataString(s, texts[i]), i);
    const SHORT mode = dm.tonerSave.get();
    // Stored 2, 3 and 4 select items 1, 2 and 3. Any other value, 1 included, shows item 0.
    SendDlgItemMessageW(page, kProcessing, CB_SETCURSEL, mode >= 2 && mode <= 4 ? mode - 1 : 0, 0);
  }

  const bool graphics = (dm.printModeClass.get() & 1) != 0;
  CheckRadioButton(page, kSubstitute, kGraphics, graphics ? kGraphics : kSubstitute);
  Enable(page, kFonts, dm.printModeClass.get() != 1);

  ShowJobType(page, s);

  SetDlgItemInt(page, kCopies, static_cast<UINT>(dm.pub.dmCopies.get()), FALSE);
  // Three digits are enough for both limits, 999 copies and 400 percent.
  SendDlgItemMessageW(page, kCopies, EM_LIMITTEXT, 3, 0);
  SetDlgItemInt(page, kZoom, static_cast<UINT>(dm.scalePercent.get()), FALSE);
  SendDlgItemMessageW(page, kZoom, EM_LIMITTEXT, 3, 0);
  SetDirectionOnly(page, kCopiesSpin);
  SetDirectionOnly(page, kZoomSpin);

  StrataCheckItem(page, kCollate, dm.collate.get() != 0);
  FillOutputChoiceCombo(page, s);
  const bool a3 = HasCapability(s, kCapA3Printer);
  for (int id : {240, 241, 242, 243, 245}) StrataShowItem(page, id, a3);
  FillFinishingCombo(page, s);
  const bool finishing = a3 && (dm.installedOptions.get() & 0x1);
  // Comes after the loop above, which shows or hides the whole output and finishing group by the
  // A3 capability. These two controls also need installed option 0x1 and would reappear without it
  // if the order were reversed.
  StrataShowItem(page, 243, finishing);
  StrataShowItem(page, kFinishingList, finishing);

  StrataCheckItem(page, kPageOption, dm.scaleCenter.get() != 0);
  ShowZoom(page, dm);

  StrataCheckItem(page, kBlankPage, (dm.blankPaperSkip.get() & 1) != 0);
  WCHAR wmk[MAX_PATH] = {};
  GetJobInfoWmkPath(s->printer, model, wmk, MAX_PATH);
  // The button appears only when a path was found and the file is there.
  StrataShowItem(page, kJobInfoWmk, wmk[0] && FileExists(wmk));

  StrataShowSupportLink(page, s);
  StrataShowItem(page, kLogo, true);
  SendDlgItemMessageW(page, kLogo, kBmpDown, 1, 0);
  SendDlgItemMessageW(page, kLogo, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs),
                      ReadNewLogoCapability(s->printer, model) == 1 ? 331 : 330);
  StrataUpdateLayoutPreview(page, s);
}

// The state is null until WM_INITDIALOG has attached it, so activation and commands test it, and
// its working devmode, before use.
INT_PTR CALLBACK JobOptionDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  StrataUiState* s = StrataPageState(page);
  switch (message) {
    case WM_INITDIALOG: {
      // SetWindowLongPtrW returns the previous pointer, so an earlier set of flags is freed here;
      // deleting null does nothing.
      delete reinterpret_cast<PageFlags*>(SetWindowLongPtrW(page, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new PageFlags)));
      if ((s = StrataAttachPageState(page, lparam))) OnSetup(page, s);
      // The input method is detached from both edits, which take digits only.
      if (HWND copies = GetDlgItem(page, kCopies)) ImmAssociateContext(copies, nullptr);
      if (HWND zoom = GetDlgItem(page, kZoom)) ImmAssociateContext(zoom, nullptr);
      return FALSE;
    }
    case WM_CHILDACTIVATE:
      if (!s || !s->working) return FALSE;
      RefreshStrataJobOptionPage(page, s);
      // Must follow the refresh, which would otherwise enable some of the locked controls again.
      if (!s->mayChange)
        for (int id : kLockedWithoutPermission) Enable(page, id, false);
      return FALSE;
    case WM_NOTIFY:
    case WM_SETCURSOR:
    case WM_CTLCOLORSTATIC: return StrataAnswerLinkedPage(page, s, message, wparam, lparam, 5173, LeavePage);
    case WM_HELP:
    case WM_CONTEXTMENU: {
      HWND control = HelpTarget(message, wparam, lparam);
      // A right click on the logo is answered without opening any help.
      if (message == WM_CONTEXTMENU && control == GetDlgItem(page, kLogo)) return TRUE;
      if (message == WM_CONTEXTMENU && control == GetDlgItem(page, kJobInfoWmk)) {
        // The job information module's own help, beside this module.
        WinHelpW(page, (std::u16string(DriverModuleFolder()) + u"ZRJOBWMK.HLP").c_str(), HELP_CONTENTS, 0);
        return TRUE;
      }
      ShowContextHelpPopup(control, kHelp, StrataHelpFilePath());
      return TRUE;
    }
    case WM_VSCROLL: {
      HWND from = reinterpret_cast<HWND>(lparam);
      if (from == GetDlgItem(page, kCopiesSpin)) OnSpin(page, kCopiesSpin, LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      else if (from == GetDlgItem(page, kZoomSpin)) OnSpin(page, kZoomSpin, LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      return TRUE;
    }
    case WM_COMMAND:
      if (!s || !s->working) return FALSE;
      return Command(page, s, LOWORD(wparam), HIWORD(wparam));
    // The pointer is cleared in the same call that hands it over for deletion, so a later message
    // gets the fallback from FlagsOf and not freed memory.
    case WM_DESTROY: delete reinterpret_cast<PageFlags*>(SetWindowLongPtrW(page, GWLP_USERDATA, 0)); return FALSE;
    default: return FALSE;
  }
}

// Adapts the sheet state to the shared job type dialog: at WM_INITDIALOG it builds a request with
// the devmode, its field offsets, the strings and a font, and passes that on in place of the
// state. Other messages go through unchanged.
INT_PTR CALLBACK StrataJobTypeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The shared dialog keeps the request it is given for its whole life, on
  // its window (GWLP_USERDATA), so that a second one has its own.
  if (message == WM_INITDIALOG) {
    auto* s = reinterpret_cast<StrataUiState*>(lparam);
    if (!s || !s->working) return FALSE;
    HWND sheet = GetParent(GetParent(dialog));
    // The state's own dialog font comes first, then the font of the window found above, then 0.
    const WPARAM font = s->dialogFont                  ? s->dialogFont
                        : sheet                        ? static_cast<WPARAM>(SendMessageW(sheet, WM_GETFONT, 0, 0))
                                                       : 0;
    auto* request = new JobTypeRequest{reinterpret_cast<BYTE*>(s->working), &kStrataJobTypeOffsets, s->modules.strings, font};
    delete reinterpret_cast<JobTypeRequest*>(SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(request)));
    return JobTypeDlgProc(dialog, message, wparam, reinterpret_cast<LPARAM>(request));
  }
  const INT_PTR answer = JobTypeDlgProc(dialog, message, wparam, lparam);
  // The request is freed only after the shared procedure has handled WM_DESTROY, since it may use
  // the request up to then.
  if (message == WM_DESTROY) delete reinterpret_cast<JobTypeRequest*>(SetWindowLongPtrW(dialog, GWLP_USERDATA, 0));
  return answer;
}
