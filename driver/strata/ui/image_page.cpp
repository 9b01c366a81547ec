// The image page of the Strata document sheet (template 301): monochrome or
// one of four colour modes with a sample picture that follows the
// brightness and contrast, the colour matching choices, the image mode
// word, the black-generation choice and the colour swatch program.

#include "driver/strata/ui/image_page.h"

#include <algorithm>
#include <string>
#include <vector>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/swatch_program.h"
#include "driver/common/dialogs/window_request.h"
#include "driver/core/cap_ini.h"
#include "driver/core/model_layout.h"
#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_items.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/strata/ui/option_constraints.h"
#include "driver/strata/ui/page_controls.h"
#include "driver/strata/ui/page_defaults.h"
#include "driver/strata/ui/page_notify.h"
#include "driver/strata/ui/setup_page.h"
#include "driver/strata/ui/summaries.h"
#include "driver/strata/ui/support_link.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/registry/registry.h"
#include "platform/system/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"

namespace {

constexpr int kPreview = 320, kDensity = 327, kMatchingData = 316, kOverprint = 1224, kBalance = 346,
              kSettingList = 141, kSaveButton = 142, kDeleteButton = 143, kSwatch = 380, kDefaults = 20,
              kAllDefaults = 21, kHelpButton = 50, kLogo = 60, kImageOption = 2629, kSettingChoice = 345,
              kColorSettingList = 347;
// Upper limit for each of the two kinds, so the combo holds at most 200 items.
constexpr int kMaxListedSettings = 100;
constexpr UINT kBmpPicture = 1025, kBmpDown = 1027, kBmpAdjust = 1032;
constexpr DWORD kCapOfficeDocument = 0x20000000;
// Stored in `changeCode` before the conflict check or page update that follows, to say which
// choice the user has just changed.
constexpr WORD kChangeMonochrome = 8, kChangeDensity = 12;

// Pairs of item id and string id. This table ends with item -1, unlike the help table below, which
// ends with 0.
const StrataItemText kTexts[] = {
    {310, 5800},  {311, 5904},  {312, 5900},  {313, 5901},  {314, 5902},  {315, 5903},  {327, 7002},
    {316, 7000},  {1224, 7300}, {330, 6000},  {331, 6101},  {332, 6102},  {333, 6100},  {340, 6300},
    {341, 6400},  {342, 6401},  {343, 6402},  {344, 6403},  {345, 6404},  {350, 6200},  {351, 6600},
    {356, 6601},  {2606, 7200}, {2607, 7201}, {2611, 7202}, {370, 8003},  {371, 8007},  {372, 8004},
    {373, 8005},  {2593, 2500}, {2594, 2501}, {2595, 2502}, {2597, 2503}, {2598, 2504}, {2599, 2505},
    {2600, 2506}, {2624, 2501}, {2625, 2502}, {2626, 2504}, {2627, 2505}, {2628, 2506}, {2629, 2510}, {380, 7001},  {20, 2207},   {21, 2208},   {50, 2209},   {-1, 0}};

const ContextHelpId kHelp[] = {
    {310, 5280},  {311, 5280},  {312, 5280},  {313, 5280},  {314, 5280},  {315, 5280},  {327, 5280},
    {1224, 5264}, {320, 5281},  {340, 5284},  {341, 5284},  {342, 5284},  {344, 5284},  {345, 5284},
    {346, 5284},  {347, 5284},  {350, 5286},  {352, 5286},  {353, 5286},  {351, 5287},  {356, 5287},
    {357, 5287},  {358, 5287},  {361, 5287},  {362, 5287},  {2606, 5286}, {2607, 5286}, {2609, 5286},
    {2610, 5286}, {354, 5286},  {355, 5286},  {2611, 5288}, {2613, 5288}, {2614, 5288}, {359, 5288},
    {360, 5288},  {370, 5285},  {371, 5285},  {372, 5285},  {373, 5285},  {2698, 5285}, {2699, 5285},
    {2593, 5121}, {2594, 5121}, {2595, 5121}, {2597, 5122}, {2598, 5122}, {2599, 5122}, {2600, 5122},
    {2629, 5125}, {380, 5282},  {20, 5027},   {60, 5010},   {70, 5075},   {0, 0}};

// Disabled after a refresh when the user may not change settings. A control added to the page that
// edits the DEVMODE belongs here too.
const int kLockedWithoutPermission[] = {311,  312,  313,  314,  315,  316,  320,  327,  331,  332,  333,  341,
                                        342,  343,  344,  345,  346,  347,  351,  352,  353,  354,  355,  356,
                                        357,  358,  359,  360,  361,  362,  371,  372,  373,  374,  380,  60,
                                        70,   20,   21,   2594, 2595, 2598, 2599, 2600, 2629, 2607, 2609, 2610,
                                        2611, 2613, 2614};

// The four adjustments: trackbar, edit, whether monochrome (stored + 128).
struct Adjustment {
  int bar, edit;
  bool mono;
};
// The row number is the `which` argument used throughout the page and must agree with the cases in
// Stored: 0 and 1 are the monochrome pair, 2 and 3 the colour pair.
const Adjustment kAdjustments[] = {{2610, 2609, true}, {2614, 2613, true}, {353, 352, false}, {358, 357, false}};

// The colour and gamma settings of the colour matching information file, as
// combo 347 lists them: colour settings first (item data i), then gamma
// settings (item data colour count + j). Rebuilt each time the page is
// shown.
struct ColorSettingLists {
  std::vector<LONG> colour, gamma;
  // True when at least one setting of either kind was found; ShowGroups and
  // UpdateColorSettingCombo rely on it after the combo has been filled.
  bool offered = false;
};

// What one page keeps on its window (GWLP_USERDATA: DWLP_USER holds the
// sheet) from WM_INITDIALOG to WM_DESTROY: the adjustment values it shows
// and the settings its combo lists. Another sheet's image page leaves it
// its own, so that a move to what the other shows still stores, and a
// combo choice names its own printer's setting.
struct ImagePageShown {
  int adjustment[4] = {};
  ColorSettingLists settings;
};
// There is no null check: calls are valid only after WM_INITDIALOG has attached the record and
// before WM_DESTROY gives it up.
ImagePageShown& ShownOn(HWND page) { return *reinterpret_cast<ImagePageShown*>(GetWindowLongPtrW(page, GWLP_USERDATA)); }

// An item that the template lacks is skipped.
void Enable(HWND page, int id, bool on) {
  if (HWND item = GetDlgItem(page, id)) EnableWindow(item, on ? TRUE : FALSE);
}

bool Has(const StrataUiState* s, DWORD flag) { return (s->caps.flags.get() & flag) != 0; }

// Gives a reference into the DEVMODE, so a set() on the result changes the working settings
// directly.
ze::LeI16& Stored(StrataDevmode& dm, int which) {
  switch (which) {
    case 0: return dm.darkness;
    case 1: return dm.contrast;
    case 2: return dm.colorDarkness;
    default: return dm.colorContrast;
  }
}

// The stored value as shown, out-of-range values brought to the middle.
int ShownValue(StrataDevmode& dm, int which) {
  const int v = Stored(dm, which).get();
  // Monochrome values lie in 78..178 with 128 as the middle: 150 is shown as 22, while 0 or 200 is
  // out of range and shown as 0.
  if (kAdjustments[which].mono) return v >= 78 && v <= 178 ? v - 128 : 0;
  return v >= -50 && v <= 50 ? v : 0;
}

// The message takes seven numbers: the first adjustment three times, the second three times, then
// 0. The array may live on the stack because SendDlgItemMessageW returns after the control has
// handled the message.
void SetPreviewColorAdjustment(HWND page, const StrataUiState* s, int first, int second) {
  const StrataDevmode& dm = *s->working;
  // Under adjustment choice 2 in colour process 0 the sample is drawn 5 lower, so a brightness of
  // 10 is previewed as 5. The stored value and the edit keep 10.
  if (dm.colorMode.get() == 1 && dm.colorProcess.get() == 0 && dm.colorAdjust.get() == 2) first -= 5;
  const SHORT adjust[7] = {static_cast<SHORT>(first), static_cast<SHORT>(first), static_cast<SHORT>(first),
                           static_cast<SHORT>(second), static_cast<SHORT>(second), static_cast<SHORT>(second), 0};
  SendDlgItemMessageW(page, kPreview, kBmpAdjust, 0, reinterpret_cast<LPARAM>(adjust));
}

void PreviewPicture(HWND page, const StrataUiState* s, LPARAM bitmap) {
  SendDlgItemMessageW(page, kPreview, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), bitmap);
}

// The sample picture for the current colour mode.
void ShowPreview(HWND page, StrataUiState* s) {
  // Every branch sends an adjustment along with its picture, zeros included, so that values sent
  // for the previous mode do not linger in the control.
  StrataDevmode& dm = *s->working;
  if (dm.colorMode.get() == 0) {
    SetPreviewColorAdjustment(page, s, ShownValue(dm, 0), ShownValue(dm, 1));
    PreviewPicture(page, s, 210);
    return;
  }
  const SHORT mode = dm.colorProcess.get();
  // Process 0 follows the two colour trackbars. Process 3 has no trackbars on the page and instead
  // takes a fixed 20 while the density option is on and the model has the capability.
  if (mode == 0) SetPreviewColorAdjustment(page, s, ShownValue(dm, 2), ShownValue(dm, 3));
  else if (mode == 3) SetPreviewColorAdjustment(page, s, Has(s, kCapOfficeDocument) && dm.colorDensity.get() ? 20 : 0, 0);
  else SetPreviewColorAdjustment(page, s, 0, 0);
  PreviewPicture(page, s, mode == 1 ? 221 : 200);
}

// Combo 347 follows the adjustment choice: only "Setting" uses it.
void UpdateColorSettingCombo(HWND page, const StrataUiState* s) {
  Enable(page, kColorSettingList, ShownOn(page).settings.offered && s->working->colorAdjust.get() == 3);
}

// Rebuilds the combo and its id lists from the information file, then brings the DEVMODE into line
// with them: a setting that the file no longer holds is replaced, and choice 3 is dropped when
// nothing is listed. Run it before RefreshStrataImagePage, which reads both the lists and the
// corrected choice.
void FillColorSettingCombo(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  WCHAR model[33] = {}, info[MAX_PATH] = {};
  dm.modelName.copy(model, 33);
  GetColorInfoFilePath(s->printer, model, info, MAX_PATH);
  // Without the capability the path is the module's folder: no file.
  const std::u16string path = info;
  const bool file = !path.empty() && path.back() != u'\\' && FileExists(info);
  const int colours = file ? static_cast<int>(GetPrivateProfileIntW(u"Color", u"SettingNum", 0, info)) : 0;
  const int gammas = file ? static_cast<int>(GetPrivateProfileIntW(u"Gamma", u"SettingNum", 0, info)) : 0;
  ColorSettingLists& settings = ShownOn(page).settings;
  // Old ids go together with the old combo items, since the item data index into these vectors.
  settings = ColorSettingLists{};
  SendDlgItemMessageW(page, kColorSettingList, CB_RESETCONTENT, 0, 0);
  auto add = [&](const WCHAR* name, LRESULT data) {
    const LRESULT at = SendDlgItemMessageW(page, kColorSettingList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // The data goes to the position that the combo reports; a failed add has a negative result and
    // gets none.
    if (at >= 0) SendDlgItemMessageW(page, kColorSettingList, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
  };
  WCHAR name[128];
  LONG id = 0;
  // A missing "SettingID<n>" ends its list.
  for (int i = 0; i < std::min(colours, kMaxListedSettings) && ReadColorSetting(s->printer, model, i, &id, name, 128); ++i) {
    add(name, i);
    settings.colour.push_back(id);
  }
  // Taken after the colour loop has ended, as it is the base of the gamma items' data: with 3
  // colour settings the gamma settings get 3, 4 and so on.
  const LRESULT colourCount = static_cast<LRESULT>(settings.colour.size());
  for (int j = 0; j < std::min(gammas, kMaxListedSettings) && ReadGammaSetting(s->printer, model, j, &id, name, 128); ++j) {
    add(name, colourCount + j);
    settings.gamma.push_back(id);
  }
  settings.offered = !settings.colour.empty() || !settings.gamma.empty();
  StrataShowItem(page, kSettingChoice, settings.offered);
  StrataShowItem(page, kColorSettingList, settings.offered);
  if (!settings.offered) {
    // Choice 3 means a listed setting. With none to use, the choice falls back to 0 and the
    // buttons are changed to match.
    if (dm.colorAdjust.get() == 3) {
      dm.colorAdjust.set(0);
      StrataCheckItem(page, kSettingChoice, false);
      StrataCheckItem(page, 341, true);
    }
  } else {
    // `field918` tells the kind (1 gamma, otherwise colour) and `field920` holds the id, so the
    // search covers the list of that kind alone.
    const bool gamma = dm.field918.get() == 1;
    const std::vector<LONG>& ids = gamma ? settings.gamma : settings.colour;
    const auto found = std::find(ids.begin(), ids.end(), static_cast<LONG>(dm.field920.get()));
    if (found != ids.end()) {
      // With 3 colour settings, the second gamma setting is selected at 3 + 1 = 4. This is a list
      // position, not item data, so it holds only while the combo keeps the items in the order
      // they were added.
      const LRESULT index = (gamma ? colourCount : 0) + (found - ids.begin());
      SendDlgItemMessageW(page, kColorSettingList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    } else {
      // The stored id is not in its list: take the first colour setting, or the first gamma
      // setting when there are no colours. Either one is item 0. The adjustment choice also
      // returns to 0, so that the substitute does not take effect by itself.
      const bool firstColour = !settings.colour.empty();
      dm.field918.set(firstColour ? 0 : 1);
      dm.field920.set(static_cast<SHORT>(firstColour ? settings.colour[0] : settings.gamma[0]));
      SendDlgItemMessageW(page, kColorSettingList, CB_SETCURSEL, 0, 0);
      for (int b : {341, 342, 344, 345}) StrataCheckItem(page, b, b == 341);
      dm.colorAdjust.set(0);
    }
  }
  UpdateColorSettingCombo(page, s);
  // Written after the settings have been read, and only when the file exists, because
  // WritePrivateProfileStringW would otherwise create it.
  if (file) WritePrivateProfileStringW(u"Config", u"Update", u"0", info);
}

void OnColorSetting(HWND page, StrataUiState* s) {
  StrataDevmode& dm = *s->working;
  const ColorSettingLists& settings = ShownOn(page).settings;
  // The item data run through both kinds: with 3 colour settings, 2 is the last colour and 4 is
  // the second gamma setting. The range check below also covers a combo without a selection.
  const LRESULT k = StrataSelectedData(page, kColorSettingList);
  const LRESULT colours = static_cast<LRESULT>(settings.colour.size());
  if (k < 0 || k >= colours + static_cast<LRESULT>(settings.gamma.size())) return;
  const SHORT kind = k < colours ? 0 : 1;
  const SHORT id = static_cast<SHORT>(k < colours ? settings.colour[static_cast<size_t>(k)]
                                                  : settings.gamma[static_cast<size_t>(k - colours)]);
  // Choosing the current setting again leaves the sheet's state unchanged.
  if (kind == dm.field918.get() && id == dm.field920.get()) return;
  dm.field918.set(kind);
  dm.field920.set(id);
  StrataNotifyPageChanged(page);
}

void ShowGroup(HWND page, std::initializer_list<int> ids, bool shown) {
  for (int id : ids) StrataShowItem(page, id, shown);
}

// Derives visibility from the DEVMODE alone, so it can run after any mode change. The monochrome
// controls and those of colour process 0 exclude each other; the other colour processes hide both
// groups.
void ShowGroups(HWND page, StrataUiState* s) {
  const StrataDevmode& dm = *s->working;
  const bool mono = dm.colorMode.get() == 0;
  const bool auto0 = !mono && dm.colorProcess.get() == 0;
  ShowGroup(page, {2606, 2607, 2609, 2610, 2611, 2613, 2614, 359, 360, 2624, 2625, 2626, 2627, 2628}, mono);
  ShowGroup(page, {350, 351, 352, 353, 356, 357, 358, 361, 362, 2616, 2617, 340, 341, 342, 343, 344, 345, 346, 347,
                   330, 331, 332, 333},
            auto0);
  // Must follow the group call above, which shows 345 and 347 along with the rest even when there
  // is no setting to list.
  if (!ShownOn(page).settings.offered) ShowGroup(page, {kSettingChoice, kColorSettingList}, false);
  // These two pictures serve both the monochrome and the colour trackbars, so they are shown for
  // either.
  ShowGroup(page, {354, 355}, mono || auto0);
  StrataShowItem(page, kSwatch, !mono);
  StrataShowItem(page, kDensity, Has(s, kCapOfficeDocument));
  // The capability decides whether the density box is seen at all; it can be clicked only in
  // colour process 3.
  Enable(page, kDensity, Has(s, kCapOfficeDocument) && !mono && dm.colorProcess.get() == 3);
  StrataCheckItem(page, kDensity, dm.colorDensity.get() != 0);
}

// The reverse of the mapping in OnColourMode; the two must change together. The button ids do not
// follow the process numbers: process 3 is button 311, and an unknown process shows as 312.
int ModeButton(const StrataDevmode& dm) {
  if (dm.colorMode.get() == 0) return 313;
  switch (dm.colorProcess.get()) {
    case 1: return 314;
    case 2: return 315;
    case 3: return 311;
    default: return 312;
  }
}

// The high byte that applies when the DEVMODE names none: a resolution of 600 gives 0xFD, while
// 300 and below give 0xFE.
BYTE AutomaticHigh(const StrataUiState* s) {
  return StrataResolveResolution(&s->caps, s->working->pub.dmPrintQuality.get()) > 300 ? 0xFD : 0xFE;
}

// The low byte selects the first pair of buttons and the high byte the group of three: 0xFF03
// checks 2595 and 2599. Buttons 2624 to 2628 are a second set of controls showing the same word.
void ShowImageMode(HWND page, StrataUiState* s) {
  const WORD word = s->working->dizaling.get();
  const bool three = (word & 0xFF) == 3;
  CheckRadioButton(page, 2594, 2595, three ? 2595 : 2594);
  CheckRadioButton(page, 2624, 2625, three ? 2625 : 2624);
  BYTE high = static_cast<BYTE>(word >> 8);
  // Resolved for display only. The word in the DEVMODE keeps its open high byte, so the shown
  // button can still follow the resolution.
  if (high != 0xFD && high != 0xFE && high != 0xFF) high = AutomaticHigh(s);
  const int offset = high == 0xFE ? 0 : high == 0xFF ? 1 : 2;
  CheckRadioButton(page, 2598, 2600, 2598 + offset);
  CheckRadioButton(page, 2626, 2628, 2626 + offset);
  StrataCheckItem(page, kImageOption, (s->working->apColor.get() & 0x2) != 0);
}

// Also repairs the DEVMODE: a value out of range is written back as the middle one, so a
// monochrome 0 becomes 128.
void ShowAdjustment(HWND page, StrataUiState* s, int which) {
  StrataDevmode& dm = *s->working;
  const Adjustment& a = kAdjustments[which];
  const int v = ShownValue(dm, which);
  Stored(dm, which).set(static_cast<SHORT>(a.mono ? v + 128 : v));
  // Recorded before the edit's text is set below. Setting the text raises EN_CHANGE, which ends in
  // ApplyColorAdjustValue; with the shown value already equal, that call does not mark the
  // settings as changed.
  ShownOn(page).adjustment[which] = v;
  if (HWND bar = GetDlgItem(page, a.bar)) {
    if (StrataIsScrollBar(bar)) {
      SetScrollRange(bar, SB_CTL, 0, 100, TRUE);
      // Bars run from 0 to 100 and values from -50 to 50, hence the shift by 50 here and its
      // reverse in Scrolled.
      SetScrollPos(bar, SB_CTL, v + 50, TRUE);
    } else {
      SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
      SendMessageW(bar, TBM_SETPAGESIZE, 0, 10);
      SendMessageW(bar, TBM_SETPOS, TRUE, v + 50);
    }
  }
  SendDlgItemMessageW(page, a.edit, EM_LIMITTEXT, 4, 0);
  SetDlgItemInt(page, a.edit, static_cast<UINT>(v), TRUE);
}

// Both files must exist in the system directory; one alone does not bring up the matching data
// box.
bool MatchingFilesPresent() {
  WCHAR folder[MAX_PATH] = {};
  if (!GetSystemDirectoryW(folder, MAX_PATH)) return false;
  for (const char16_t* name : {u"\\CAUCPNT.DAT", u"\\CAUCPNV.DAT"}) {
    std::u16string path = std::u16string(folder) + name;
    if (!FileExists(path.c_str())) return false;
  }
  return true;
}

void MarkAndNotify(HWND page, StrataUiState* s) {
  StrataMarkDriverSettingModified(page, s);
  StrataNotifyPageChanged(page);
}

// The common end of typing and scrolling. It limits the value, stores it when it differs from the
// shown one, and then brings the controls and the sample into step.
void ApplyColorAdjustValue(HWND page, StrataUiState* s, int which, int value, bool setEdit) {
  StrataDevmode& dm = *s->working;
  const Adjustment& a = kAdjustments[which];
  value = std::clamp(value, -50, 50);
  int& shown = ShownOn(page).adjustment[which];
  if (value != shown) {
    // Updated before the edit is written, so that the EN_CHANGE raised by that write finds nothing
    // to store and the two handlers do not keep calling each other.
    shown = value;
    // A value of 20 is stored as 148 in the monochrome fields and as 20 in the colour fields.
    Stored(dm, which).set(static_cast<SHORT>(a.mono ? value + 128 : value));
    MarkAndNotify(page, s);
  }
  // Left out while the user types: replacing the text would disturb the caret and the unfinished
  // number.
  if (setEdit) SetDlgItemInt(page, a.edit, static_cast<UINT>(value), TRUE);
  if (HWND bar = GetDlgItem(page, a.bar)) {
    if (StrataIsScrollBar(bar)) SetScrollPos(bar, SB_CTL, value + 50, TRUE);
    else SendMessageW(bar, TBM_SETPOS, FALSE, value + 50);
  }
  ShowPreview(page, s);
}

// Writes the private colour fields and the public dmColor together, so that both parts of the
// DEVMODE name the same mode, and then redraws what depends on it.
void OnColourMode(HWND page, StrataUiState* s, int id) {
  StrataDevmode& dm = *s->working;
  if (id == 313) {
    dm.colorMode.set(0);
    dm.colorProcess.set(0);
    dm.pub.dmColor.set(DMCOLOR_MONOCHROME);
    s->changeCode = kChangeMonochrome;
    // The remembered conflicts are cleared on the change to monochrome only.
    s->conflictA = s->conflictB = 0;
  } else {
    const SHORT mode = id == 312 ? 0 : id == 314 ? 1 : id == 315 ? 2 : 3;
    dm.colorMode.set(1);
    dm.colorProcess.set(mode);
    dm.pub.dmColor.set(DMCOLOR_COLOR);
    dm.field908.set(mode == 3 ? 1 : 0);
    // Processes 0 and 3 set the switch to 1 and 0; processes 1 and 2 leave it as the user last had
    // it.
    if (mode == 0) dm.userColorSwitch.set(1);
    if (mode == 3) dm.userColorSwitch.set(0);
    dm.effectiveColorProcess.set(mode);
  }
  ShowGroups(page, s);
  ShowPreview(page, s);
  // Called after the colour fields are written, because it works on the DEVMODE as it stands.
  StrataResolveBlackFinish(&dm);
  MarkAndNotify(page, s);
}

// The swatch program's key: the capability section's value, the data
// file's, else the utility's own.
std::u16string SwatchKey(StrataUiState* s) {
  WCHAR model[33] = {}, cap[MAX_PATH] = {}, section[256] = {}, value[512] = {};
  s->working->modelName.copy(model, 33);
  if (FindDriverCapFile(s->printer, cap, MAX_PATH)) {
    // A lookup in two steps: the model's entry under "Capability" names a section, and that
    // section holds the key. If either is missing, `value` stays empty and the data item is tried
    // next.
    GetPrivateProfileStringW(u"Capability", model, u"", section, 256, cap);
    if (section[0]) GetPrivateProfileStringW(section, u"ZuvuvaRegPath", u"", value, 512, cap);
    if (value[0]) return value;
  }
  if (StrataReadDataItem(130, DriverModule(), model, value, 512) && value[0]) return value;
  return u"Software\\Zepdata\\Zuvuva";
}

void OnSwatch(HWND page, StrataUiState* s) {
  const std::u16string folder = ReadSwatchFolder(SwatchKey(s));
  // No folder under the key means there is no program to start, so the user gets a warning
  // instead.
  if (folder.empty()) {
    MessageBoxW(page, StrataString(s, 4317, 256).c_str(), nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  WCHAR model[33] = {}, file[MAX_PATH] = {};
  s->working->modelName.copy(model, 33);
  // The item's text is appended to the folder as it is, so the fallback begins with a backslash.
  // Its 12 characters include the closing NUL.
  if (!StrataReadDataItem(131, DriverModule(), model, file, MAX_PATH) || !file[0])
    std::char_traits<char16_t>::copy(file, u"\\vidive.vid", 12);
  StartProgramByPath(folder + file, nullptr);
}

// With `all` false this resets the image page alone, and only after the conflict check on the
// default density; with `all` true every page is reset without that check here.
void OnDefaults(HWND page, StrataUiState* s, bool all) {
  StrataDevmode& dm = *s->working;
  if (!all) {
    s->changeCode = kChangeDensity;
    WCHAR model[33] = {};
    dm.modelName.copy(model, 33);
    const StrataModelDefaults* d = StrataFindModelDefaults(model);
    // The density that the reset would bring, looked up beforehand so that a conflict can be
    // settled before anything is changed. A model without a default record counts as 0.
    const SHORT density = d ? static_cast<SHORT>(StrataDefault(*d, 2386)) : 0;
    // Any answer but 1 leaves the page's settings as they were.
    if (StrataCheckDensitySuperColorConflict(page, s, density, dm.superColor.get()) != 1) return;
    StrataResetImagePageDefaults(s, kStrataModelSource);
    ShownOn(page).adjustment[0] = ShownOn(page).adjustment[1] = 0;
  } else {
    StrataResetAllPagesToDefaults(s);
  }
  // A reset may concern any control on the page, so all of them are filled again, the saved
  // setting combo included.
  RefreshStrataImagePage(page, s, false);
  if (dm.field1116.get() != 0) StrataMarkDriverSettingModified(page, s);
  StrataNotifyPageChanged(page);
}

// Ids handled here return TRUE even for notification codes that are of no interest; an unknown id
// returns FALSE.
INT_PTR Command(HWND page, StrataUiState* s, int id, int code) {
  StrataDevmode& dm = *s->working;
  switch (id) {
    case 311: case 312: case 313: case 314: case 315:
      if (code == BN_CLICKED) OnColourMode(page, s, id);
      return TRUE;
    case kMatchingData:
      if (code != BN_CLICKED) return TRUE;
      // Flips bit 0 and keeps the others. The check mark is then set from the stored bit, so the
      // box cannot drift from the DEVMODE.
      dm.field1054.set(static_cast<SHORT>(dm.field1054.get() ^ 1));
      StrataCheckItem(page, kMatchingData, (dm.field1054.get() & 1) != 0);
      MarkAndNotify(page, s);
      return TRUE;
    case kDensity: {
      if (code != BN_CLICKED) return TRUE;
      s->changeCode = kChangeDensity;
      const SHORT toggled = dm.colorDensity.get() ? 0 : 1;
      // The new density is stored only when the check answers 1. The box is then set from the
      // stored value, which takes back the user's check mark after a refusal.
      if (StrataCheckDensitySuperColorConflict(page, s, toggled, dm.superColor.get()) == 1) dm.colorDensity.set(toggled);
      StrataCheckItem(page, kDensity, dm.colorDensity.get() != 0);
      SetPreviewColorAdjustment(page, s, dm.colorDensity.get() ? 20 : 0, 0);
      PreviewPicture(page, s, 200);
      MarkAndNotify(page, s);
      return TRUE;
    }
    case 331: case 332: case 333: {
      if (code != BN_CLICKED) return TRUE;
      const SHORT choice = static_cast<SHORT>(id - 331);
      const bool changed = dm.halftone.get() != choice;
      dm.halftone.set(choice);
      // Put back to 0 before the resolve step, which thus starts from the new matching choice
      // rather than an earlier finish. This happens on a repeated click too, but only a real
      // change is reported.
      dm.blackFinishMode.set(0);
      StrataResolveBlackFinish(&dm);
      if (changed) MarkAndNotify(page, s);
      return TRUE;
    }
    case 341: case 342: case 344: case 345: {
      if (code != BN_CLICKED) return TRUE;
      // Button 343 is not among the choices, so the numbers are mapped one by one: 344 is choice 2
      // and 345 is choice 3.
      const SHORT choice = static_cast<SHORT>(id == 341 ? 0 : id == 342 ? 1 : id == 344 ? 2 : 3);
      if (dm.colorAdjust.get() == choice) return TRUE;
      dm.colorAdjust.set(choice);
      // The balance combo has a use under choice 1 and the setting combo under choice 3, so both
      // follow each new choice.
      Enable(page, kBalance, choice == 1);
      UpdateColorSettingCombo(page, s);
      // Sent again although the trackbars have not moved, because choice 2 lowers the sample's
      // brightness by 5.
      SetPreviewColorAdjustment(page, s, ShownValue(dm, 2), ShownValue(dm, 3));
      PreviewPicture(page, s, 200);
      MarkAndNotify(page, s);
      return TRUE;
    }
    case kBalance: {
      if (code != CBN_SELCHANGE) return TRUE;
      const LRESULT data = StrataSelectedData(page, kBalance);
      if (data >= 0 && data != dm.colorAdjustOpt.get()) {
        dm.colorAdjustOpt.set(static_cast<SHORT>(data));
        StrataNotifyPageChanged(page);
      }
      return TRUE;
    }
    case 352: case 357: case 2609: case 2613: {
      if (code != EN_CHANGE) return TRUE;
      WCHAR text[8] = {};
      // EN_CHANGE comes with every keystroke. An empty edit or a lone minus is a number still
      // being typed: on the way to "-20" the "-" is passed over, then -2 and -20 are applied.
      if (!GetDlgItemTextW(page, id, text, 8) || !text[0] || (text[0] == u'-' && !text[1])) return TRUE;
      const int which = id == 2609 ? 0 : id == 2613 ? 1 : id == 352 ? 2 : 3;
      ApplyColorAdjustValue(page, s, which, static_cast<int>(ParseIntW(text)), false);
      return TRUE;
    }
    case 371: case 372: case 373: {
      if (code != BN_CLICKED) return TRUE;
      const WORD bits = id == 371 ? 1 : id == 372 ? 2 : 4;
      // The low four bits hold one choice, so they are cleared before the new bit goes in: 0x32
      // with button 373 becomes 0x34.
      dm.colorFlags.set(static_cast<WORD>((dm.colorFlags.get() & ~0xFu) | bits));
      StrataResolveBlackFinish(&dm);
      SendDlgItemMessageW(page, 374, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), id == 373 ? 293 : 292);
      MarkAndNotify(page, s);
      return TRUE;
    }
    case 2698: case 2699:
      if (code != BN_CLICKED) return TRUE;
      dm.blackGeneration.set(id == 2698 ? 1 : 0);
      StrataResolveBlackFinish(&dm);
      MarkAndNotify(page, s);
      return TRUE;
    case kOverprint:
      if (code != BN_CLICKED) return TRUE;
      dm.overPrint.set(static_cast<SHORT>(dm.overPrint.get() ^ 1));
      StrataCheckItem(page, kOverprint, (dm.overPrint.get() & 0x3) != 0);
      MarkAndNotify(page, s);
      return TRUE;
    // Each click replaces one byte of the word and keeps the other: 0xFE01 with button 2595
    // becomes 0xFE03.
    case 2594: case 2595: case 2598: case 2599: case 2600: {
      if (code != BN_CLICKED) return TRUE;
      const WORD before = dm.dizaling.get();
      BYTE low = static_cast<BYTE>(before & 0xFF), high = static_cast<BYTE>(before >> 8);
      if (id == 2594 || id == 2595) {
        low = id == 2594 ? 1 : 3;
      } else {
        const BYTE chosen = id == 2598 ? 0xFE : id == 2599 ? 0xFF : 0xFD;
        // An open high byte counts as the automatic choice. At 600 dpi that is 0xFD, so clicking
        // 2600 leaves the byte open and still following the resolution, while 2598 fixes it at
        // 0xFE.
        const BYTE effective = high == 0xFD || high == 0xFE || high == 0xFF ? high : AutomaticHigh(s);
        if (chosen != effective) high = chosen;
      }
      const WORD after = static_cast<WORD>((high << 8) | low);
      if (after != before) {
        dm.dizaling.set(after);
        MarkAndNotify(page, s);
      }
      return TRUE;
    }
    case kImageOption:
      if (code != BN_CLICKED) return TRUE;
      dm.apColor.set(static_cast<SHORT>(dm.apColor.get() ^ 0x2));
      StrataCheckItem(page, kImageOption, (dm.apColor.get() & 0x2) != 0);
      MarkAndNotify(page, s);
      return TRUE;
    case kColorSettingList: if (code == CBN_SELCHANGE) OnColorSetting(page, s); return TRUE;
    case kLogo:
    case kStrataLinkItem:
      if (code == BN_CLICKED || code == STN_CLICKED) StrataOpenSupportLink(page, s, id);
      return TRUE;
    case kDefaults: if (code == BN_CLICKED) OnDefaults(page, s, false); return TRUE;
    case kAllDefaults: if (code == BN_CLICKED) OnDefaults(page, s, true); return TRUE;
    case kSettingList:
      // A nonzero result means that the settings have to be shown anew. The combo is kept as it
      // is, since refilling it here would disturb the selection just made.
      if (code == CBN_SELCHANGE && StrataOnDriverSettingSelected(page, s)) RefreshStrataImagePage(page, s, true);
      return TRUE;
    case kSaveButton: if (code == BN_CLICKED) StrataSaveDriverSettingAs(page, s); return TRUE;
    case kDeleteButton: if (code == BN_CLICKED) StrataDeleteDriverSetting(page, s); return TRUE;
    case kHelpButton: HtmlHelpW(page, StrataHelpFilePath(), HH_HELP_CONTEXT, 5283); return TRUE;
    case kSwatch: if (code == BN_CLICKED) OnSwatch(page, s); return TRUE;
    default: return FALSE;
  }
}

// Turns a scroll message from one of the four bars into a value; messages from other bars are
// ignored.
void Scrolled(HWND page, StrataUiState* s, HWND bar, int code, int thumb) {
  const int id = GetDlgCtrlID(bar);
  int which = -1;
  for (int i = 0; i < 4; ++i)
    if (kAdjustments[i].bar == id) which = i;
  if (which < 0) return;
  const bool scrollBar = StrataIsScrollBar(bar);
  // A drag carries its position in the message. Otherwise the control is asked: a trackbar has
  // already moved by then, while a scroll bar still reports its old position and needs the step
  // added below.
  int position = code == SB_THUMBTRACK ? thumb
                 : scrollBar          ? GetScrollPos(bar, SB_CTL)
                                      : static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
  if (scrollBar) {
    if (code == SB_LINEUP) position -= 1;
    else if (code == SB_LINEDOWN) position += 1;
    else if (code == SB_PAGEUP) position -= 5;
    else if (code == SB_PAGEDOWN) position += 5;
  }
  // The position may have left 0..100: 98 and a page down give 103, hence 53, which
  // ApplyColorAdjustValue limits to 50. The edit is rewritten to follow the bar.
  ApplyColorAdjustValue(page, s, which, position - 50, true);
}

}  // namespace

// Fills the whole page from the working DEVMODE. The page must already hold its ImagePageShown and
// `s->working` must be set. Pass `keepDriverSetting` when the call comes from the saved setting
// combo itself.
void RefreshStrataImagePage(HWND page, StrataUiState* s, bool keepDriverSetting) {
  StrataDevmode& dm = *s->working;
  if (!keepDriverSetting) StrataFillDriverSettingCombo(page, s);
  ShowImageMode(page, s);
  // All four are prepared, hidden ones included, so that a later mode change needs to show the
  // controls but not fill them.
  for (int i = 0; i < 4; ++i) ShowAdjustment(page, s, i);
  SendDlgItemMessageW(page, 2616, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), 15);
  SendDlgItemMessageW(page, 2617, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), 16);
  SendDlgItemMessageW(page, 354, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), 15);
  SendDlgItemMessageW(page, 355, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), 16);
  SendDlgItemMessageW(page, 359, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), 17);
  SendDlgItemMessageW(page, 360, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), 18);
  SendDlgItemMessageW(page, 361, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), 24);
  SendDlgItemMessageW(page, 362, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs), 25);

  StrataShowItem(page, kMatchingData, MatchingFilesPresent());
  StrataCheckItem(page, kMatchingData, (dm.field1054.get() & 1) != 0);

  if (GetDlgItem(page, kBalance)) {
    SendDlgItemMessageW(page, kBalance, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < 5; ++i) {
      const std::u16string text = StrataString(s, static_cast<UINT>(6500 + i));
      const LRESULT at = SendDlgItemMessageW(page, kBalance, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      // The item data are the values 0 to 4 that `colorAdjustOpt` stores, so selection and reading
      // do not depend on the item's position.
      if (at >= 0) SendDlgItemMessageW(page, kBalance, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
    StrataSelectData(page, kBalance, dm.colorAdjustOpt.get());
  }
  const SHORT matching = dm.halftone.get();
  // A stored value outside 0..2 checks the first button without being changed in the DEVMODE.
  CheckRadioButton(page, 331, 333, matching >= 0 && matching <= 2 ? 331 + matching : 331);
  const SHORT adjust = dm.colorAdjust.get();
  const int adjustButton = adjust == 1 ? 342 : adjust == 2 ? 344 : adjust == 3 ? 345 : 341;
  // Set one by one because 343 lies within the id range but is not one of the four choices, which
  // rules out a single CheckRadioButton.
  for (int id : {341, 342, 344, 345}) StrataCheckItem(page, id, id == adjustButton);
  Enable(page, kBalance, adjust == 1);
  UpdateColorSettingCombo(page, s);

  const bool mkk = Has(s, kCapMKK);
  // The model has either the three colour flag buttons or the black generation pair, so one set is
  // hidden and only the other is filled.
  ShowGroup(page, {371, 372, 373}, mkk);
  ShowGroup(page, {2698, 2699}, !mkk);
  if (mkk) {
    const WORD low = dm.colorFlags.get() & 0xF;
    // Exactly 2 or 4 in the low four bits checks 372 or 373; any other value shows as 371.
    CheckRadioButton(page, 371, 373, low == 2 ? 372 : low == 4 ? 373 : 371);
  } else {
    CheckRadioButton(page, 2698, 2699, dm.blackGeneration.get() != 0 ? 2698 : 2699);
  }

  SendDlgItemMessageW(page, kPreview, kBmpDown, 1, 0);
  // Visibility comes before the sample picture, and both read the colour mode that the buttons are
  // then set from.
  ShowGroups(page, s);
  ShowPreview(page, s);
  CheckRadioButton(page, 311, 315, ModeButton(dm));
  if (Has(s, kCapMonochrome))
    for (int id : {311, 312, 314}) Enable(page, id, false);

  WCHAR model[33] = {};
  dm.modelName.copy(model, 33);
  StrataShowSupportLink(page, s);
  StrataShowItem(page, kLogo, true);
  SendDlgItemMessageW(page, kLogo, kBmpDown, 1, 0);
  SendDlgItemMessageW(page, kLogo, kBmpPicture, reinterpret_cast<WPARAM>(s->modules.dialogs),
                      ReadNewLogoCapability(s->printer, model) == 1 ? 331 : 330);
  StrataCheckItem(page, kOverprint, (dm.overPrint.get() & 0x3) != 0);
  // The preview and summaries come last, after ShowAdjustment may have brought stored values back
  // into range.
  StrataUpdateLayoutPreview(page, s);
  StrataShowPaperSizeSummary(page, s);
  StrataShowSettingsSummary(page, s, 3);
}

// `s` can be null for messages that arrive before WM_INITDIALOG has attached the state, so the
// cases that use the settings test it first.
INT_PTR CALLBACK ImageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  StrataUiState* s = StrataPageState(page);
  switch (message) {
    case WM_INITDIALOG: {
      if (!(s = StrataAttachPageState(page, lparam))) return FALSE;
      // Must come before any call that reaches ShownOn, such as filling the combo or showing an
      // adjustment.
      HoldWindowRequest(page, new ImagePageShown);
      HWND frame = GetParent(page);
      SetFontOnDialog(page, frame ? static_cast<WPARAM>(SendMessageW(frame, WM_GETFONT, 0, 0)) : 0);
      StrataSetItemTexts(page, kTexts, s->modules.strings);
      const bool mkk = Has(s, kCapMKK);
      ShowGroup(page, {371, 372, 373}, mkk);
      ShowGroup(page, {2698, 2699}, !mkk);
      // The adjustment edits take digits and a minus sign, so the input method is detached from
      // them and keystrokes arrive as plain characters.
      for (const Adjustment& a : kAdjustments)
        if (HWND edit = GetDlgItem(page, a.edit)) ImmAssociateContext(edit, nullptr);
      return FALSE;
    }
    case WM_CHILDACTIVATE:
      if (!s || !s->working) return FALSE;
      // The page is filled each time it is activated, as other pages work on the same settings.
      // The combo goes first, because the refresh relies on its lists and on the adjustment choice
      // it may have corrected.
      FillColorSettingCombo(page, s);
      RefreshStrataImagePage(page, s, false);
      // Locking comes after the refresh, which enables some of these controls according to the
      // settings and would undo it.
      if (!s->mayChange)
        for (int id : kLockedWithoutPermission) Enable(page, id, false);
      return FALSE;
    case WM_NOTIFY:
    case WM_SETCURSOR:
    case WM_CTLCOLORSTATIC: return StrataAnswerLinkedPage(page, s, message, wparam, lparam, 5283, nullptr);
    case WM_HELP:
    case WM_CONTEXTMENU: {
      HWND control = HelpTarget(message, wparam, lparam);
      // A right click on the logo brings up no help; TRUE ends the message here.
      if (message == WM_CONTEXTMENU && control == GetDlgItem(page, kLogo)) return TRUE;
      ShowContextHelpPopup(control, kHelp, StrataHelpFilePath());
      return TRUE;
    }
    case WM_HSCROLL:
      // `lparam` is the bar's window and is null when the message comes from a window's own scroll
      // bar, which has no adjustment behind it.
      if (s && s->working && lparam)
        Scrolled(page, s, reinterpret_cast<HWND>(lparam), LOWORD(wparam), static_cast<SHORT>(HIWORD(wparam)));
      return TRUE;
    case WM_COMMAND:
      if (!s || !s->working) return FALSE;
      return Command(page, s, LOWORD(wparam), HIWORD(wparam));
    // Gives up the page's ImagePageShown; nothing may call ShownOn for this page afterwards.
    case WM_DESTROY: HoldWindowRequest<ImagePageShown>(page, nullptr); return FALSE;
    default: return FALSE;
  }
}
