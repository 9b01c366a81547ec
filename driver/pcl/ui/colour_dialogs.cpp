// The colour detail dialogs of the image page. Their sliders and edit
// boxes share one handling; the sample picture (item 320) shows the
// working brightness and contrast.

#include "driver/pcl/ui/colour_dialogs.h"

#include <algorithm>
#include <string>

#include "driver/common/controls/bitmap_control.h"
#include "driver/common/controls/colour_adjustment.h"
#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/page_helpers.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/input_method.h"
#include "platform/ui/spin.h"

namespace {

constexpr int kSample = 320, kSettingCombo = 141, kDefaults = 20, kAllDefaults = 21, kHelpButton = 50;
constexpr UINT kSetPicture = 1025, kSetOption = 1027, kSetAdjustment = 1032;

// The values index kTitles and kTopics in Procedure, so a new or moved entry must be matched in
// both arrays.
enum Kind { kGrey, kOffice, kOfficeShort, kMatching };

// Pairs a bar with the edit box that shows the same number. In both tables entry 0 is brightness
// and entry 1 contrast, the order of Work::value, so one index k serves bar, edit, value and saved
// text.
struct Slider {
  int bar, edit;
};
constexpr Slider kGreySliders[2] = {{2610, 2609}, {2614, 2613}};
constexpr Slider kOfficeSliders[2] = {{353, 352}, {358, 357}};

// The working copies of one open dialog.
struct Work {
  UiState* s = nullptr;
  Kind kind = kGrey;
  SHORT value[2] = {};  // brightness, contrast
  // colourFlag and word936 are read for the sample alone and are not written back. mode 3 means
  // that a stored setting from combo 2304 is used. option counts from 0 in the full office dialog
  // but from 1 in the short one.
  SHORT colourFlag = 0, word936 = 0, mode = 0, option = 0, kind914 = 0, id916 = 0, smoothing = 0, blackChoice = 0;
  WORD blackFlags = 0;
  // Entry 0 is the mode button, 1 to 4 are combo selections and 5 is the slider position; the
  // controls for 6 and 7 show bit 0. The first seven mirror gproColor, the eighth is
  // textGraphicsBlack.
  BYTE matching[8] = {};  // 1742-1749
  WCHAR saved[2][kSavedEditChars] = {};
  // True while the code itself writes the edits. SetDlgItemInt sends EN_CHANGE before it returns,
  // and Edited must swallow that notification or filling the dialog would count as typing.
  bool filling = false;
  // Splits the item data of combo 2304: a number below this is a [Color] index, any other is a
  // [Gamma] index with this added.
  LONG colourSettings = 0;  // entries of [Color] in the combo
};

// The current values, remembered per module while it is loaded.
SHORT g_greyShown[2] = {}, g_officeShown[2] = {};

// Null until WM_INITDIALOG has attached the state, because a dialog gets messages such as
// WM_SETFONT before it. The handlers in Procedure that use the state test for this.
Work* Of(HWND d) { return reinterpret_cast<Work*>(GetWindowLongPtrW(d, DWLP_USER)); }
const Slider* SlidersOf(const Work& w) { return w.kind == kGrey ? kGreySliders : kOfficeSliders; }
// These arrays outlive a dialog, so SetUpSliders must overwrite them before SetValue compares
// against them.
SHORT* ShownOf(const Work& w) { return w.kind == kGrey ? g_greyShown : g_officeShown; }

// A missing control is skipped, here and in Enable, so an id list may name controls that a
// template lacks.
void Show(HWND d, int id, bool shown) {
  if (HWND c = GetDlgItem(d, id)) ShowWindow(c, shown ? SW_SHOW : SW_HIDE);
}
void Enable(HWND d, int id, bool on) {
  if (HWND c = GetDlgItem(d, id)) EnableWindow(c, on ? TRUE : FALSE);
}
void ShowEnable(HWND d, int id, bool on) { Show(d, id, on), Enable(d, id, on); }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Shares its name with the button handler further down; the argument types pick the overload. The
// handler takes null to mean no defaults and leaves the dialog as it is.
const ModelDefaults* Defaults(UiState* s) {
  WCHAR model[32] = {};
  ModelNameOf(*s->working, model);
  return GetModelDefaults(model);
}
bool Mkk(const UiState* s) { return s->caps.flags.get() & kCapMKK; }

void Mark(HWND d, UiState* s) {
  MarkDriverSettingModified(GetParent(d), s);
  NotifyPageChanged(GetParent(d));
}
// With driver setting index 0 nothing is marked as modified, but the page hears of the change
// either way.
void MarkIfIndexed(HWND d, UiState* s) {
  if (s->working->driverSettingIndex.get() != 0) MarkDriverSettingModified(GetParent(d), s);
  NotifyPageChanged(GetParent(d));
}

// A bar may be a trackbar or a plain scroll bar, and the two need different messages and scroll
// arithmetic. The comparison is exact and case-sensitive; if the class name can't be read, the
// empty buffer counts as a scroll bar.
bool IsTrackbar(HWND c) {
  WCHAR name[32] = {};
  GetClassNameW(c, name, 32);
  const std::u16string n = name;
  return n == u"msctls_trackbar" || n == u"msctls_trackbar32";
}

void Picture(HWND d, UiState* s, int id, WORD bitmap, bool option) {
  HWND c = GetDlgItem(d, id);
  if (!c) return;
  if (option) SendMessageW(c, kSetOption, 1, 0);
  SendMessageW(c, kSetPicture, reinterpret_cast<WPARAM>(s->dialogs), bitmap);
}

// Sends the working values to the sample picture. SampleBrightness may lower the figure shown
// there without touching value[0], which is what OK stores.
void SendSample(HWND d, Work& w) {
  const int brightness = SampleBrightness(w.value[0], w.colourFlag, w.word936, w.mode);
  ColorAdjustmentSettings a{};
  for (int i = 0; i < 3; ++i) {
    a.brightness[i] = static_cast<SHORT>(brightness);
    a.contrast[i] = w.value[1];
  }
  SendDlgItemMessageW(d, kSample, kSetAdjustment, 0, reinterpret_cast<LPARAM>(&a));
  Picture(d, w.s, kSample, w.kind == kGrey ? 210 : 200, false);
}

// Bars run from 0 to 100 while values run from -50 to 50, so 50 is added: -50 sits at 0, 0 at 50
// and 50 at 100. Scrolled subtracts it again.
void PlaceSlider(HWND d, int id, int value) {
  HWND bar = GetDlgItem(d, id);
  if (!bar) return;
  if (IsTrackbar(bar)) SendMessageW(bar, TBM_SETPOS, FALSE, value + 50);
  else SetScrollPos(bar, SB_CTL, value + 50, TRUE);
}

// Takes a new value from a bar or an edit. The edit box isn't rewritten here, as that would
// disturb someone typing in it; Scrolled does so itself after a bar has moved.
void SetValue(HWND d, Work& w, int k, int value) {
  value = std::clamp(value, -50, 50);
  // SetUpSliders made the shown and the working value equal and they are set together here, so
  // testing one covers both. An unchanged value doesn't mark the setting as modified.
  if (value != ShownOf(w)[k]) {
    ShownOf(w)[k] = static_cast<SHORT>(value);
    w.value[k] = static_cast<SHORT>(value);
    Mark(d, w.s);
  }
  PlaceSlider(d, SlidersOf(w)[k].bar, value);
}

// Brings bars, edits, shown values and saved texts into line with w.value, at opening and again
// after a reset to defaults.
void SetUpSliders(HWND d, Work& w) {
  // The old flag is put back, not cleared: WM_INITDIALOG enters with it already true and still has
  // controls to fill, while the defaults buttons enter with it false.
  const bool was = w.filling;
  w.filling = true;
  for (int k = 0; k < 2; ++k) {
    // A stored value out of range becomes 0, not the nearest limit: 60 gives 0 here, while
    // SetValue would make it 50. OK then stores the 0.
    if (w.value[k] < -50 || w.value[k] > 50) w.value[k] = 0;
    ShownOf(w)[k] = w.value[k];
    const Slider& sl = SlidersOf(w)[k];
    if (HWND bar = GetDlgItem(d, sl.bar)) {
      if (IsTrackbar(bar)) {
        SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        SendMessageW(bar, TBM_SETPAGESIZE, 0, 10);
        SendMessageW(bar, TBM_SETPOS, TRUE, w.value[k] + 50);
      } else {
        SetScrollRange(bar, SB_CTL, 0, 100, TRUE);
        SetScrollPos(bar, SB_CTL, w.value[k] + 50, TRUE);
      }
    }
    SendDlgItemMessageW(d, sl.edit, EM_LIMITTEXT, 4, 0);
    // The cast through LONG keeps the sign and TRUE makes the text signed, so -5 appears as -5 and
    // not as a huge positive number.
    SetDlgItemInt(d, sl.edit, static_cast<UINT>(static_cast<LONG>(w.value[k])), TRUE);
    GetDlgItemTextW(d, sl.edit, w.saved[k], kSavedEditChars);
  }
  Picture(d, w.s, 354, 15, false);
  Picture(d, w.s, 355, 16, false);
  Picture(d, w.s, w.kind == kGrey ? 359 : 361, w.kind == kGrey ? 17 : 24, false);
  Picture(d, w.s, w.kind == kGrey ? 360 : 362, w.kind == kGrey ? 18 : 25, false);
  w.filling = was;
}

// Turns a bar's notification into a value. A trackbar has already moved when it notifies, so its
// position is taken as it stands; a plain scroll bar hasn't, so the step is added here. From
// position 50 a click on the right arrow gives 0 + 1 = 1, and SetValue puts the thumb at 51.
void Scrolled(HWND d, Work& w, HWND bar, int code, int thumb) {
  const int id = GetDlgCtrlID(bar);
  const Slider* sl = SlidersOf(w);
  const int k = id == sl[0].bar ? 0 : id == sl[1].bar ? 1 : -1;
  // SB_ENDSCROLL reports only that the mouse or key was released; the move itself came in an
  // earlier message.
  if (k < 0 || code == SB_ENDSCROLL) return;
  const bool track = IsTrackbar(bar);
  // The message carries a usable position during a drag; for the other codes the control is asked.
  const int position = code == SB_THUMBTRACK ? thumb : track ? static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0))
                                                             : GetScrollPos(bar, SB_CTL);
  int value = position - 50;
  // A trackbar's codes have the same numbers as these, so without this test its steps would be
  // counted twice.
  if (!track) {
    if (code == SB_LINELEFT) value -= 1;
    if (code == SB_LINERIGHT) value += 1;
    if (code == SB_PAGELEFT) value -= 5;
    if (code == SB_PAGERIGHT) value += 5;
  }
  SetValue(d, w, k, value);
  w.filling = true;
  // Uses w.value and not the local value, which may lie past a limit: a page step from 48 gives 53
  // locally but 50 in w.value.
  SetDlgItemInt(d, sl[k].edit, static_cast<UINT>(static_cast<LONG>(w.value[k])), TRUE);
  GetDlgItemTextW(d, sl[k].edit, w.saved[k], kSavedEditChars);
  w.filling = false;
  SendSample(d, w);
}

// Handles the notifications of the two slider edits. True tells Procedure that the command is
// spent, even if it was ignored; other ids answer false and go on to the dialog's own commands.
bool Edited(HWND d, Work& w, int id, int code) {
  const Slider* sl = SlidersOf(w);
  const int k = id == sl[0].edit ? 0 : id == sl[1].edit ? 1 : -1;
  if (k < 0) return false;
  if (w.filling) return true;
  // Detaches the input method from the edit, so that digits and the minus sign arrive as plain
  // characters.
  ImmAssociateContext(GetDlgItem(d, id), nullptr);
  // Runs before the number is read, so the code below sees the text as this call leaves it.
  HandleNumericEditNotify(d, code, id, 0, -50, 50, w.saved[k], TRUE);
  if (code == EN_CHANGE) {
    BOOL ok = FALSE;
    const int v = static_cast<int>(GetDlgItemInt(d, id, &ok, TRUE));
    // An empty box holds no number: ok stays false, and the last value and the sample are kept.
    if (ok) {
      SetValue(d, w, k, v);
      SendSample(d, w);
    }
  }
  return true;
}

// ---- grey scale

void RefreshGrey(HWND d, Work& w) {
  if (GetDlgItem(d, kSettingCombo)) FillDriverSettingCombo(d, w.s);
  SetUpSliders(d, w);
  Picture(d, w.s, kSample, 210, true);
  // Grey scale and office share a template, so the office ids are hidden here as the grey ones are
  // shown; RefreshOffice hides the grey ones in turn.
  for (int id : {2606, 2607, 2608, 2609, 2610, 2611, 2612, 2613, 2614, 359, 360}) ShowEnable(d, id, true);
  for (int id : {350, 351, 352, 353, 356, 357, 358, 361, 362, 2615, 2618, 370, 371, 372, 373, 374}) ShowEnable(d, id, false);
  for (int id = 2300; id <= 2308; ++id) ShowEnable(d, id, false);
}

// ---- office

void FillColourSettings(HWND d, Work& w) {
  // Fills combo 2304 from the model's colour file and selects the setting that the job names.
  // Without a file name both counts are 0, the check box and the combo are hidden, and the stored
  // setting is left as it was.
  UiState* s = w.s;
  WCHAR model[32] = {}, file[MAX_PATH] = {};
  ModelNameOf(*s->working, model);
  GetColorInfoFilePath(s->printer, model, file, MAX_PATH);
  LONG colours = file[0] ? static_cast<LONG>(GetPrivateProfileIntW(u"Color", u"SettingNum", 0, file)) : 0;
  LONG gammas = file[0] ? static_cast<LONG>(GetPrivateProfileIntW(u"Gamma", u"SettingNum", 0, file)) : 0;
  SendDlgItemMessageW(d, 2304, CB_RESETCONTENT, 0, 0);
  if (colours <= 0 && gammas <= 0) {
    ShowEnable(d, 2303, false);
    ShowEnable(d, 2304, false);
    return;
  }
  // The item data keeps the entry's number, because OfficeCommand must work out both the kind and
  // the index from the selection alone.
  auto add = [&](LONG data, LPCWSTR name) {
    const LRESULT at = SendDlgItemMessageW(d, 2304, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendDlgItemMessageW(d, 2304, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
  };
  // Room for 100 entries of each kind; std::min below holds the count to that, whatever the file
  // claims.
  LONG ids[2][100] = {};
  LONG read[2] = {};
  // [Color] must be read first, since read[0] has to be final before it is added to the [Gamma]
  // numbers. With 3 colours and 2 gammas the item data run 0, 1, 2 and then 3, 4.
  for (int kind = 0; kind < 2; ++kind) {
    const LONG n = std::min<LONG>(kind == 0 ? colours : gammas, 100);
    for (LONG i = 0; i < n; ++i) {
      LONG id = 0;
      WCHAR name[128] = {};
      const BOOL ok = kind == 0 ? ReadColorSetting(s->printer, model, static_cast<int>(i), &id, name, 128)
                                : ReadGammaSetting(s->printer, model, static_cast<int>(i), &id, name, 128);
      // Reading stops at the first entry that fails, so i and the number of entries read stay
      // equal and the numbering has no gaps.
      if (!ok) break;
      ids[kind][read[kind]++] = id;
      add(kind == 0 ? i : read[0] + i, name);
    }
  }
  w.colourSettings = read[0];
  int at = -1;
  // Any kind other than 1 is looked up among the [Color] entries.
  const int kind = w.kind914 == 1 ? 1 : 0;
  for (LONG i = 0; i < read[kind]; ++i)
    if (ids[kind][i] == w.id916) at = static_cast<int>(kind == 0 ? i : read[0] + i);
  // The job's setting isn't in the list. The first entry takes its place, [Color] before [Gamma],
  // and goes into the DEVMODE if the user presses OK.
  if (at < 0) {
    w.kind914 = read[0] ? 0 : 1;
    w.id916 = static_cast<SHORT>(read[0] ? ids[0][0] : ids[1][0]);
    SendDlgItemMessageW(d, 2304, CB_SETCURSEL, 0, 0);
    Enable(d, 2304, false);
  } else {
    SendDlgItemMessageW(d, 2304, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  // file can't be empty here: an empty name gives two zero counts and the early return above.
  WritePrivateProfileStringW(u"Config", u"Update", u"0", file);
}

void ShowBlackFinish(HWND d, Work& w) {
  if (Mkk(w.s)) {
    for (int id : {2698, 2699}) ShowEnable(d, id, false);
    for (int id : {371, 372, 373}) ShowEnable(d, id, true);
    // The low four bits hold the choice: 2 selects button 372, 4 selects 373, and everything else,
    // 0 included, falls to 371.
    const WORD low = w.blackFlags & 0xF;
    Check(d, 371, low != 2 && low != 4);
    Check(d, 372, low == 2);
    Check(d, 373, low == 4);
    Picture(d, w.s, 374, low == 4 ? 293 : 292, false);
  } else {
    // MKK switches between the two sets: the other models' choice is shown only.
    for (int id : {371, 372, 373, 374}) ShowEnable(d, id, false);
    for (int id : {2698, 2699}) ShowEnable(d, id, true);
    Check(d, 2698, w.blackChoice != 0);
    Check(d, 2699, w.blackChoice == 0);
  }
}

void RefreshOffice(HWND d, Work& w) {
  for (int id : {2606, 2607, 2609, 2610, 2611, 2613, 2614, 359, 360}) ShowEnable(d, id, false);
  SetUpSliders(d, w);
  FillColourSettings(d, w);
  FillComboWithStringIds(d, 2302, 6500, 6505, nullptr, w.option, w.s->strings);
  // Mode 3 takes the stored setting, so the adjustment choice in 2302 is closed while it is on.
  const bool setting = w.mode == 3;
  Check(d, 2303, setting);
  if (GetDlgItem(d, 2303) && IsWindowVisible(GetDlgItem(d, 2303))) Enable(d, 2304, setting);
  Enable(d, 2302, !setting);
  for (int id : {2305, 2306, 2307, 2308}) ShowEnable(d, id, false);
  ShowBlackFinish(d, w);
  Picture(d, w.s, kSample, 200, true);
}

// Mode, setting and sliders are reset for kOffice alone, because the short dialog doesn't write
// them at OK.
void OfficeDefaults(Work& w, const ModelDefaults& D) {
  w.option = D.UDcoloradjustOpt.get();
  w.smoothing = w.kind == kOfficeShort ? D.UDColorImageSmooth.get() : 0;
  const SHORT f = D.UDBlackFinish.get();
  w.blackChoice = f == 2 ? 0 : 1;
  // Replaces the low four bits and keeps the rest: default 2 turns 0x0123 into 0x0124, default 1
  // into 0x0122 and any other into 0x0121.
  w.blackFlags = static_cast<WORD>((w.blackFlags & ~0xFu) | (f == 2 ? 4 : f == 1 ? 2 : 1));
  if (w.kind == kOffice) {
    w.mode = 1;
    w.kind914 = w.id916 = 0;
    w.value[0] = D.UDColorDarkness.get();
    w.value[1] = D.UDColorContrast.get();
  }
}

// ---- short office

void RefreshShortOffice(HWND d, Work& w) {
  Check(d, 2305, w.smoothing != 0);
  // The combo's four entries stand for options 1 to 4, hence the minus one below. Anything else
  // becomes 1, even the 0 that the full dialog can store, and OK then writes that 1.
  if (w.option < 1 || w.option > 4) w.option = 1;
  FillComboWithStringIds(d, 2307, 11561, 11564, nullptr, w.option - 1, w.s->strings);
  Enable(d, 2307, w.smoothing != 0);
  Check(d, 2308, Mkk(w.s) ? (w.blackFlags & 0xF) == 4 : w.blackChoice == 0);
}

// ---- colour matching settings

void ShowMatching(HWND d, Work& w) {
  // Decides from the mode and the selection in 2362 which controls are seen and usable. The broad
  // pass over 2355 to 2372 comes first and the lines after it narrow the result, so they must stay
  // below it.
  const int mode = w.matching[0];
  Picture(d, w.s, 2376, 405, true);
  Picture(d, w.s, 2377, 405, true);
  Picture(d, w.s, 2375, 406, true);
  for (int id = 2350; id <= 2352; ++id) Check(d, id, id == 2350 + mode);
  const bool shown = mode <= 1;
  for (int id = 2355; id <= 2372; ++id) Show(d, id, shown), Enable(d, id, shown && id != 2358);
  ShowEnable(d, 2378, shown);
  if (!Mkk(w.s)) ShowEnable(d, 2371, false), ShowEnable(d, 2372, false);
  if (shown) {
    Show(d, 2363, true), Show(d, 2364, true);
    // 2363 and 2364 are open only while 2362 has a selection other than its first.
    Enable(d, 2363, w.matching[3] != 0);
    Enable(d, 2364, w.matching[3] != 0);
  }
  Show(d, 2376, mode == 0);
  Show(d, 2375, mode == 1);
  Show(d, 2377, mode == 1);
  // Hides 2358 and 2359, which the broad pass has just shown; mode 1 keeps them.
  if (mode == 0) Show(d, 2358, false), ShowEnable(d, 2359, false);
}

void RefreshMatching(HWND d, Work& w) {
  FillComboWithStringIds(d, 2357, 11519, 11531, nullptr, w.matching[1], w.s->strings);
  FillComboWithStringIds(d, 2359, 11532, 11547, nullptr, w.matching[2], w.s->strings);
  FillComboWithStringIds(d, 2362, 11548, 11560, nullptr, w.matching[3], w.s->strings);
  FillComboWithStringIds(d, 2364, 11561, 11564, nullptr, w.matching[4], w.s->strings);
  FillComboWithStringIds(d, 2372, 8005, 8006, nullptr, w.matching[6] & 1, w.s->strings);
  Check(d, 2378, w.matching[7] & 1);
  if (HWND bar = GetDlgItem(d, 2366)) {
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 2));
    SendMessageW(bar, TBM_SETPOS, TRUE, w.matching[5]);
  }
  ShowMatching(d, w);
}

// Copies the fields of all the dialogs whatever the kind; Accept picks those to write back. Only
// value depends on the kind, coming from the grey or the colour pair of fields, so w.kind must be
// set first.
void TakeFields(Work& w) {
  const DriverDevmode& dm = *w.s->working;
  w.colourFlag = dm.colorOutput.get();
  w.word936 = dm.colorMode.get();
  w.mode = dm.colorAdjust.get();
  if (w.kind == kGrey) {
    w.value[0] = dm.darkness.get();
    w.value[1] = dm.contrast.get();
  } else {
    w.value[0] = dm.colorDarkness.get();
    w.value[1] = dm.colorContrast.get();
  }
  w.option = dm.colorAdjustOption.get();
  w.kind914 = dm.cmSettingsKind.get();
  w.id916 = dm.cmSettingsNumber.get();
  w.blackFlags = dm.renderOptions.get();
  w.blackChoice = dm.blackFinishFlag.get();
  w.smoothing = dm.colorImageSmooth.get();
  std::copy(dm.gproColor, dm.gproColor + 7, w.matching);
  w.matching[7] = dm.textGraphicsBlack;
}

void Refresh(HWND d, Work& w) {
  switch (w.kind) {
    case kGrey: RefreshGrey(d, w); break;
    case kOffice: RefreshOffice(d, w); break;
    case kOfficeShort: RefreshShortOffice(d, w); break;
    case kMatching: RefreshMatching(d, w); break;
  }
}

// The one place where the copies reach the DEVMODE. OK alone calls it; Cancel just drops them.
void Accept(Work& w) {
  DriverDevmode& dm = *w.s->working;
  switch (w.kind) {
    case kGrey:
      dm.darkness.set(w.value[0]);
      dm.contrast.set(w.value[1]);
      return;
    case kOffice:
      dm.colorAdjust.set(w.mode);
      dm.colorDarkness.set(w.value[0]);
      dm.colorContrast.set(w.value[1]);
      dm.cmSettingsKind.set(w.kind914);
      dm.cmSettingsNumber.set(w.id916);
      // The full dialog also writes everything that the short one does.
      [[fallthrough]];
    case kOfficeShort:
      dm.colorAdjustOption.set(w.option);
      dm.renderOptions.set(w.blackFlags);
      dm.blackFinishFlag.set(w.blackChoice);
      dm.colorImageSmooth.set(w.smoothing);
      // Gets the whole DEVMODE, so it has to come after the fields set above.
      ResolveBlackFinish(dm.bytes());
      return;
    case kMatching:
      dm.colorAdjust.set(w.mode);
      std::copy(w.matching, w.matching + 7, dm.gproColor);
      dm.textGraphicsBlack = w.matching[7];
      return;
  }
}

// Loads the model's defaults into the copies and redraws; the DEVMODE's colour fields stay as they
// are until OK.
void Defaults(HWND d, Work& w) {
  const ModelDefaults* D = Defaults(w.s);
  if (!D) return;
  switch (w.kind) {
    case kGrey:
      w.value[0] = D->UDDarkness.get();
      w.value[1] = D->UDContrast.get();
      break;
    case kOffice: case kOfficeShort: OfficeDefaults(w, *D); break;
    case kMatching: {
      // Brings back the DEVMODE's own mode, undoing what a click on a mode button made of the
      // copy.
      w.mode = w.s->working->colorAdjust.get();
      const int8_t v[8] = {D->UDGProColorMode.get(),  D->UDGProInRGBProf.get(),  D->UDGProInCMYKProf.get(),
                           D->UDGProOutProfile.get(), D->UDGProRndrIntent.get(), D->UDGProPrecision.get(),
                           D->UDGProBlackMode.get(),  D->UDGProTxeGraBlack.get()};
      for (int i = 0; i < 8; ++i) w.matching[i] = static_cast<BYTE>(v[i]);
      break;
    }
  }
  Refresh(d, w);
  MarkIfIndexed(d, w.s);
}

// A negative answer (no selection) or the entry already held is no change, so picking the same
// entry again doesn't mark the setting.
void SelectionInto(HWND d, Work& w, int combo, BYTE* field) {
  const LRESULT at = SendDlgItemMessageW(d, combo, CB_GETCURSEL, 0, 0);
  if (at < 0 || at == *field) return;
  *field = static_cast<BYTE>(at);
  Mark(d, w.s);
}

bool MatchingCommand(HWND d, Work& w, int id, int code) {
  switch (id) {
    case 2350: case 2351: case 2352: case 2353: case 2354:
      // The button's distance from 2350 is the matching mode: 2351 gives 1 with adjustment mode 1,
      // 2352 gives 2 with adjustment mode 2, the value that SampleBrightness looks for.
      w.matching[0] = static_cast<BYTE>(id - 2350);
      w.mode = id <= 2351 ? 1 : 2;
      ShowMatching(d, w);
      return true;
    case 2357: if (code == CBN_SELCHANGE) SelectionInto(d, w, id, &w.matching[1]); return true;
    case 2359: if (code == CBN_SELCHANGE) SelectionInto(d, w, id, &w.matching[2]); return true;
    case 2362:
      // ShowMatching must follow, as it opens or closes 2364 by the byte just stored.
      if (code == CBN_SELCHANGE) SelectionInto(d, w, id, &w.matching[3]), ShowMatching(d, w);
      return true;
    case 2364: if (code == CBN_SELCHANGE) SelectionInto(d, w, id, &w.matching[4]); return true;
    case 2372: {
      if (code != CBN_SELCHANGE) return true;
      const LRESULT at = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
      if (at < 0 || at == (w.matching[6] & 0xF)) return true;
      // Adding or taking one moves the low bit and keeps the high ones: 0x10 becomes 0x11 for
      // entry 1, and 0x10 again for entry 0.
      w.matching[6] = static_cast<BYTE>(at == 1 ? w.matching[6] + 1 : w.matching[6] - 1);
      Mark(d, w.s);
      return true;
    }
    case 2378:
      w.matching[7] ^= 1;
      Check(d, 2378, w.matching[7] & 1);
      Mark(d, w.s);
      return true;
    default: return false;
  }
}

bool OfficeCommand(HWND d, Work& w, int id, int code) {
  switch (id) {
    case 2302: {
      if (code != CBN_SELCHANGE) return true;
      const LRESULT at = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
      if (at >= 0) w.option = static_cast<SHORT>(at), Mark(d, w.s);
      return true;
    }
    case 2303: {
      // The code turns the box itself, which suits a box without automatic checking; an automatic
      // one would have flipped already and be turned back here. 2305 and 2308 work the same way.
      const bool on = IsDlgButtonChecked(d, 2303) != BST_CHECKED;
      Check(d, 2303, on);
      w.mode = on ? 3 : 1;
      Enable(d, 2302, !on);
      Enable(d, 2304, on);
      Mark(d, w.s);
      return true;
    }
    case 2304: {
      if (code != CBN_SELCHANGE) return true;
      const LRESULT at = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
      if (at < 0) return true;
      const LONG data = static_cast<LONG>(SendDlgItemMessageW(d, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
      // Undoes the numbering of FillColourSettings: with 3 colour entries, item data 4 is [Gamma]
      // index 1.
      const SHORT kind = data < w.colourSettings ? 0 : 1;
      const LONG setting = kind == 0 ? ColorSettingId(data) : GammaSettingId(data - w.colourSettings);
      if (kind != w.kind914 || setting != w.id916) {
        w.kind914 = kind;
        w.id916 = static_cast<SHORT>(setting);
        SendDlgItemMessageW(d, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        NotifyPageChanged(GetParent(d));
      }
      return true;
    }
    case 371: case 372: case 373:
      w.blackFlags = static_cast<WORD>((w.blackFlags & ~0xFu) | (id == 371 ? 1 : id == 372 ? 2 : 4));
      ShowBlackFinish(d, w);
      Mark(d, w.s);
      return true;
    case 2698: case 2699: return true;  // they show the choice; a click changes nothing
    default: return false;
  }
}

bool ShortOfficeCommand(HWND d, Work& w, int id, int code) {
  switch (id) {
    case 2305:
      w.smoothing = IsDlgButtonChecked(d, 2305) == BST_CHECKED ? 0 : 1;
      Check(d, 2305, w.smoothing != 0);
      Enable(d, 2307, w.smoothing != 0);
      return true;
    case 2307: {
      if (code != CBN_SELCHANGE) return true;
      const LRESULT at = SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0);
      if (at >= 0) w.option = static_cast<SHORT>(at + 1), NotifyPageChanged(GetParent(d));
      return true;
    }
    case 2308: {
      const bool on = IsDlgButtonChecked(d, 2308) != BST_CHECKED;
      Check(d, 2308, on);
      w.blackFlags = static_cast<WORD>((w.blackFlags & ~0xFu) | (on ? 4 : 2));
      Mark(d, w.s);
      return true;
    }
    default: return false;
  }
}

const ContextHelpId kHelp[] = {{320, 5300}, {2606, 5510}, {2607, 5510}, {2609, 5510}, {2610, 5510}, {2611, 5510},
                               {2613, 5510}, {2614, 5510}, {352, 5490}, {353, 5490}, {357, 5490}, {358, 5490},
                               {2302, 5490}, {2303, 5490}, {2304, 5490}, {2305, 5490}, {2307, 5490}, {2308, 5490},
                               {2350, 5500}, {2351, 5500}, {2352, 5500}, {2357, 5500}, {2359, 5500}, {2362, 5500},
                               {2364, 5500}, {2366, 5500}, {2372, 5500}, {2378, 5500}, {20, 5020}, {0, 0}};

// Runs all four dialogs; kind says which. A command goes first to the slider edits, then to the
// dialog's own handler, and what neither takes reaches the common buttons at the end.
INT_PTR Procedure(HWND d, UINT message, WPARAM wparam, LPARAM lparam, Kind kind) {
  Work* w = Of(d);
  switch (message) {
    case WM_INITDIALOG: {
      if (!(w = AttachDialogState<Work>(d, lparam))) return FALSE;
      UiState* s = w->s;
      // Needed before TakeFields and Refresh, which both choose by it.
      w->kind = kind;
      static constexpr UINT kTitles[] = {11405, 11400, 11313, 11500};
      SetDialogTitle(d, kTitles[kind], s->strings);
      SetDialogTexts(d,
                     {{1, 2210},      {2, 2211},      {50, 2209},     {20, 2207},     {2350, 11501}, {2351, 11502},
                      {2352, 11503},  {2353, 11504},  {2354, 11505},  {2355, 11506},  {2356, 11507}, {2358, 11508},
                      {2360, 11509},  {2361, 11510},  {2363, 11511},  {2365, 11512},  {2367, 11513}, {2368, 11514},
                      {2371, 11517},  {2378, 11568},  {2606, 7200},   {2607, 7201},   {2611, 7202},  {2300, 11401},
                      {2301, 11402},  {2303, 11403},  {370, 8003},    {371, 8004},    {372, 8005},   {373, 8006},
                      {350, 6200},    {351, 6600},    {356, 6601},    {2309, 11307},  {2305, 11308}, {2306, 11309},
                      {2308, 11310}},
                     s->strings);
      TakeFields(*w);
      if (kind == kMatching) {
        for (int id : {2353, 2354}) ShowEnable(d, id, false);
      }
      // Held over the whole first fill, so that no edit notification marks the setting before the
      // user has done anything.
      w->filling = true;
      Refresh(d, *w);
      w->filling = false;
      return TRUE;
    }
    case WM_COMMAND: {
      if (!w) return FALSE;
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      if ((w->kind == kGrey || w->kind == kOffice) && Edited(d, *w, id, code)) return TRUE;
      if (w->kind == kOffice && OfficeCommand(d, *w, id, code)) return TRUE;
      if (w->kind == kOfficeShort && ShortOfficeCommand(d, *w, id, code)) return TRUE;
      if (w->kind == kMatching && MatchingCommand(d, *w, id, code)) return TRUE;
      switch (id) {
        case IDOK: Accept(*w); EndDialog(d, IDOK); return TRUE;
        case IDCANCEL: EndDialog(d, IDCANCEL); return TRUE;
        case kDefaults: if (code == BN_CLICKED) Defaults(d, *w); return TRUE;
        case kAllDefaults:
          if (code != BN_CLICKED || w->kind == kGrey) return TRUE;
          // Resets the sheet's state and not the copies, so these are read again before the
          // controls are redrawn.
          ResetAllPagesToDefaults(w->s);
          TakeFields(*w);
          Refresh(d, *w);
          MarkIfIndexed(d, w->s);
          return TRUE;
        case kHelpButton: {
          static constexpr DWORD kTopics[] = {5510, 5490, 5490, 5500};
          HtmlHelpW(d, GetDriverHelpFile(w->s->printer), HH_HELP_CONTEXT, kTopics[w->kind]);
          return TRUE;
        }
        default: return FALSE;
      }
    }
    case WM_HSCROLL: {
      // lparam is null when a window's own scroll bar sends the message; there is no control to
      // act on then.
      if (!w || !lparam) return TRUE;
      HWND bar = reinterpret_cast<HWND>(lparam);
      if (w->kind == kMatching) {
        if (GetDlgCtrlID(bar) != 2366 || LOWORD(wparam) == SB_ENDSCROLL) return TRUE;
        const int position = LOWORD(wparam) == SB_THUMBTRACK ? static_cast<SHORT>(HIWORD(wparam))
                                                               : static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
        // Keeps the byte to the three positions, 0 to 2, that RefreshMatching gives the slider.
        const BYTE p = static_cast<BYTE>(std::clamp(position, 0, 2));
        if (p != w->matching[5]) w->matching[5] = p, Mark(d, w->s);
      } else if (w->kind != kOfficeShort) {
        Scrolled(d, *w, bar, LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      }
      return TRUE;
    }
    case WM_NCPAINT:
    case WM_QUERYNEWPALETTE: return ForwardPaletteMessage(d, message, kSample);
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (w) AnswerContextHelp(message, wparam, lparam, kHelp, GetDriverHelpFile(w->s->printer), 60);
      return TRUE;
    case WM_DESTROY:
      DetachDialogState<Work>(d);
      return FALSE;
    default: return FALSE;
  }
}

}  // namespace

// With all three conditions met, 10 becomes 5. The result isn't clamped, so -50 gives -55.
int SampleBrightness(int brightness, SHORT colourFlag, SHORT word936, SHORT adjustMode) {
  return colourFlag == 1 && word936 == 1 && adjustMode == 2 ? brightness - 5 : brightness;
}

// A dialog procedure's signature is fixed and has no room for the kind, so each entry point binds
// its own.
INT_PTR CALLBACK OfficeDlgProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return Procedure(d, m, wp, lp, kOffice); }
INT_PTR CALLBACK OfficeDlgProcAlt(HWND d, UINT m, WPARAM wp, LPARAM lp) { return Procedure(d, m, wp, lp, kOfficeShort); }
INT_PTR CALLBACK ColorSettingsDlgProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return Procedure(d, m, wp, lp, kMatching); }
INT_PTR CALLBACK GrayScaleDlgProc(HWND d, UINT m, WPARAM wp, LPARAM lp) { return Procedure(d, m, wp, lp, kGrey); }
