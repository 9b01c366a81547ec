/*
 * Runs the image page: colour mode, brightness, contrast and saturation, colour matching, halftone
 * and dithering. Activation first reads the user colour settings into a combo and then draws the
 * controls from the stored settings; commands and slider moves write to those settings and update
 * the affected controls. The four adjustments are kept twice, in the device settings and in the
 * sheet's image values, and the second copy feeds the sample and shows whether a value has really
 * changed. The combo must be read before the page is refreshed, because the refresh relies on the
 * counts it leaves behind.
 */
#include <algorithm>
#include <iterator>
#include <string>

#include "driver/common/controls/colour_adjustment.h"
#include "driver/core/cap_ini.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/input_method.h"
#include "platform/ui/spin.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/controls/xps_dialog_functions.h"
#include "xpsplugin/controls/xps_layout_refresh.h"
#include "xpsplugin/pages/xps_page_common.h"
#include "xpsplugin/settings/xps_support_link.h"
#include "xpsplugin/pages/xps_pages.h"
#include "xpsplugin/settings/xps_conflicts.h"
#include "xpsplugin/settings/xps_driver_settings.h"
#include "xpsplugin/settings/xps_page_defaults.h"

namespace {

enum : int {
  kSample = 320,
  kDensityBox = 327,
  kImageOption = 316,
  kOverPrint = 1224,
  kPresetCombo = 346,
  kUserCombo = 347,
  kAutoMatching = 341,
  kUserMatching = 345,
  kBlackPicture = 374,
  kApColor = 2629,
  kDetailButton = 380,
  kDefaults = 20,
  kResetAll = 21,
  kLogo = 60,
  kLink = 70,
};
// Private messages of the picture controls: the first takes a module and a bitmap number, the
// second a mode, the third a pointer to an adjustment block.
constexpr UINT kSetPicture = 1025, kPictureMode = 1027, kSetAdjustment = 1032;
// Adjustments run from -50 to 50 while the sliders run from 0 to 100, so this number is also the
// offset between the two.
constexpr SHORT kAdjustLimit = 50;
constexpr LONG kMaxUserSettings = 100;
constexpr WORD kColourBitmap = 200, kGreyBitmap = 210, kVividBitmap = 221;
constexpr WORD kUDColorDensity = 2386;

// The four adjustments: edit, slider, its two pictures and their bitmaps.
struct Adjustment {
  int edit, slider, lowPicture, highPicture;
  WORD lowBitmap, highBitmap;
  // Pointers to members let one loop serve all four rows: `field` is the value in the device
  // settings, `copy` the page's working value that the sample is drawn from.
  ze::LeI16 OemDevmodePart::*field;
  SHORT XpsImagePageValues::*copy;
};
// The first two rows belong to the grey mode and the last two to the detailed colour mode, where
// saturation takes the place of contrast.
const Adjustment kAdjustments[] = {
    {2609, 2610, 2616, 2617, 15, 16, &OemDevmodePart::grayBrightness, &XpsImagePageValues::grayBrightness},
    {2613, 2614, 359, 360, 17, 18, &OemDevmodePart::grayContrast, &XpsImagePageValues::grayContrast},
    {352, 353, 354, 355, 15, 16, &OemDevmodePart::colorBrightness, &XpsImagePageValues::colorBrightness},
    {357, 358, 361, 362, 24, 25, &OemDevmodePart::colorSaturation, &XpsImagePageValues::colorSaturation},
};

// The colour mode radios and what each stands for.
struct ColourMode {
  int radio;
  SHORT colorMode, colorProcess, modeFlag, manual;  // -1: unchanged
  WORD bitmap;
};
// The order matters: RefreshImagePage takes entry 2, the grey mode, as its fallback by index. A
// new row belongs at the end, or that index has to move with it.
const ColourMode kModes[] = {{311, 1, 3, 1, 0, kColourBitmap},
                             {312, 1, 0, 0, 1, kColourBitmap},
                             {313, 0, 0, -1, -1, kGreyBitmap},
                             {314, 1, 1, 0, -1, kVividBitmap},
                             {315, 1, 2, 0, -1, kColourBitmap}};

const XpsItemText kLabels[] = {{310, 5800},  {311, 5904},  {312, 5900},  {313, 5901},  {314, 5902},  {315, 5903},
                               {327, 7002},  {316, 7000},  {1224, 7300}, {330, 6000},  {331, 6101},  {332, 6102},
                               {333, 6100},  {340, 6300},  {341, 6400},  {342, 6401},  {344, 6402},  {345, 6403},
                               {343, 6404},  {350, 6200},  {351, 6600},  {356, 6601},  {370, 8003},  {371, 8007},
                               {372, 8004},  {373, 8005},  {2606, 7200}, {2607, 7201}, {2611, 7202}, {2593, 2500},
                               {2594, 2501}, {2595, 2502}, {2597, 2503}, {2598, 2504}, {2599, 2505}, {2600, 2506},
                               {2621, 2500}, {2624, 2501}, {2625, 2502}, {2626, 2506}, {2627, 2504}, {2628, 2505},
                               {2629, 2510}, {380, 7001},  {20, 2207},   {21, 2208},   {50, 2209},   {-1, 0}};
const ContextHelpId kHelp[] = {
    {310, 5280},  {311, 5280},  {312, 5280},  {313, 5280},  {314, 5280},  {320, 5281},  {327, 5280},  {1224, 5264},
    {340, 5284},  {341, 5284},  {342, 5284},  {344, 5284},  {345, 5284},  {346, 5284},  {347, 5284},  {350, 5286},
    {352, 5286},  {353, 5286},  {356, 5287},  {357, 5287},  {358, 5287},  {370, 5285},  {371, 5285},  {372, 5285},
    {373, 5285},  {2606, 5286}, {2609, 5286}, {2610, 5286}, {2611, 5288}, {2613, 5288}, {2614, 5288}, {2593, 5121},
    {2594, 5121}, {2595, 5121}, {2597, 5122}, {2598, 5122}, {2599, 5122}, {2600, 5122}, {2629, 5125}, {380, 5282},
    {60, 5010},   {70, 5075},   {20, 5027},   {0, 0}};
const int kEditControls[] = {311,  312,  313,  314,  315,  316,  320,  327,  331,  332, 333, 341,  342,
                             343,  344,  345,  346,  347,  351,  352,  353,  354,  355, 356, 357,  358,
                             359,  360,  361,  362,  371,  372,  373,  374,  380,  20,  21,  2594, 2595,
                             2598, 2599, 2600, 2607, 2609, 2610, 2611, 2613, 2614, 2629};

bool HasFlag(const XpsSheetState* s, DWORD flag) { return (s->modelCaps.flags.get() & flag) != 0; }

// The limit is applied before narrowing, so 70000 becomes 50; cast first, it would wrap to 4464.
SHORT Clamp(LONG v) { return static_cast<SHORT>(std::clamp<LONG>(v, -kAdjustLimit, kAdjustLimit)); }

// The slider may be a trackbar or a plain scroll bar, depending on the dialog. The window class
// decides which messages are used, and whether the program has to move the thumb itself.
bool IsTrackbar(HWND page, int id) {
  const std::u16string cls = ze::ui::ClassOf(GetDlgItem(page, id));
  return ze::EqualsNoCase(cls, u"msctls_trackbar") || ze::EqualsNoCase(cls, u"msctls_trackbar32");
}

// The stored value is shifted by 50 for display: -50 sits at position 0, 0 at 50 and 50 at 100.
void InitImageSlider(HWND page, int id, SHORT value) {
  if (IsTrackbar(page, id)) {
    SendDlgItemMessageW(page, id, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    SendDlgItemMessageW(page, id, TBM_SETPAGESIZE, 0, 10);
    SendDlgItemMessageW(page, id, TBM_SETPOS, TRUE, value + kAdjustLimit);
  } else {
    SetScrollRange(GetDlgItem(page, id), SB_CTL, 0, 100, FALSE);
    SetScrollPos(GetDlgItem(page, id), SB_CTL, value + kAdjustLimit, TRUE);
  }
}

// The brightness the sample shows in the simple colour modes.
SHORT OfficeBrightness(const XpsSheetState* s) {
  // The conditional applies to the whole && expression: 20 needs both the capability flag and a
  // density other than 0.
  return HasFlag(s, kXpsCapOfficeDocument) && XpsPart(s)->colorDensity.get() != 0 ? 20 : 0;
}

void SendImageSampleAdjustment(HWND page, XpsSheetState* s, SHORT a, SHORT b) {
  const OemDevmodePart* p = XpsPart(s);
  // With colour matching 2 in the detailed colour mode the sample gets 5 less, so a brightness of
  // 10 is sent as 5. The stored value and the edit field keep 10.
  if (p->colorMode.get() == 1 && p->colorProcess.get() == 0 && p->colorAdjust.get() == 2) a = static_cast<SHORT>(a - 5);
  // The block lives on the stack, which works because SendDlgItemMessageW returns only after the
  // control has handled the message.
  ColorAdjustmentSettings settings{{a, a, a}, {b, b, b}, 0};
  SendDlgItemMessageW(page, kSample, kSetAdjustment, 0, reinterpret_cast<LPARAM>(&settings));
}

void SetPicture(HWND page, int id, const XpsSheetState* s, WORD bitmap) {
  SendDlgItemMessageW(page, id, kSetPicture, reinterpret_cast<WPARAM>(s->dialogModule), bitmap);
}

// The sample for the colour mode in force.
void ShowSample(HWND page, XpsSheetState* s) {
  // Grey takes its own pair of values and the detailed mode (process 0) the colour pair. The other
  // modes ignore both pairs and use the fixed brightness from OfficeBrightness.
  const OemDevmodePart* p = XpsPart(s);
  if (p->colorMode.get() == 0)
    SendImageSampleAdjustment(page, s, s->image.grayBrightness, s->image.grayContrast);
  else if (p->colorProcess.get() == 0)
    SendImageSampleAdjustment(page, s, s->image.colorBrightness, s->image.colorSaturation);
  else
    SendImageSampleAdjustment(page, s, OfficeBrightness(s), 0);
}

void ShowGrayAdjustControls(HWND page, bool show) {
  // The brightness slider's end pictures (2616, 2617) go with their slider.
  for (int id : {2624, 2625, 2606, 2607, 2608, 2609, 2610, 2611, 2612, 2613, 2614, 2616, 2617, 359, 360, 2621, 2626,
                 2627, 2628})
    XpsShowItem(page, id, show);
  // This button is hidden whatever `show` says.
  XpsShowItem(page, kDetailButton, false);
}
void ShowHalftoneControls(HWND page, bool show) {
  for (int id = 330; id <= 333; ++id) XpsShowItem(page, id, show);
}
void ShowColorMatchingControls(HWND page, bool show) {
  for (int id = 340; id <= 347; ++id) XpsShowItem(page, id, show);
  for (int id : {350, 351, 352, 353, 356, 357, 358, 361, 362, 2615, 2618, 370, 371, 372, 373, 374})
    XpsShowItem(page, id, show);
  XpsShowItem(page, 354, show);
  XpsShowItem(page, 355, show);
}

void UpdateColorMatchingListCombo(HWND page, XpsSheetState* s) {
  // The preset list counts only under matching choice 1, and a sheet that may not be edited keeps
  // it disabled even then.
  XpsEnableItem(page, kPresetCombo, XpsPart(s)->colorAdjust.get() == 1 && s->canEdit);
}

void UpdateColorProfileCombo(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  XpsEnableItem(page, kUserCombo, p->colorAdjust.get() == 3 && s->canEdit);
  // This relies on FillColorProfileCombo having set the flag. With no user setting to offer,
  // choice 3 cannot stand, so the controls disappear and the stored choice falls back to 0,
  // automatic matching.
  if (!s->image.anyUserSetting) {
    XpsShowItem(page, kUserMatching, false);
    XpsShowItem(page, kUserCombo, false);
    if (XpsChecked(page, kUserMatching) || p->colorAdjust.get() == 3) {
      CheckRadioButton(page, 341, 345, kAutoMatching);
      p->colorAdjust.set(0);
    }
  }
}

// The user colour settings of the colour information file, which other
// programs may change at any time: only what can be read is listed.
void FillColorProfileCombo(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  XpsImagePageValues& v = s->image;
  HANDLE printer = s->psParam->hPrinter;
  const LONG colours = XpsGetColorSettingCount(printer, s->modelName);
  const LONG gammas = XpsGetGammaSettingCount(printer, s->modelName);
  // The counts are cleared before anything is read, so on the early return below the combo handler
  // rejects any selection instead of using old ids.
  v.colorCount = v.gammaCount = 0;
  v.anyUserSetting = 0;
  if (colours <= 0 && gammas <= 0) {
    XpsShowItem(page, kUserMatching, false);
    XpsShowItem(page, kUserCombo, false);
    if (p->colorAdjust.get() == 3) {
      CheckRadioButton(page, 341, 345, kAutoMatching);
      p->colorAdjust.set(0);
    }
    return;
  }
  XpsResetCombo(page, kUserCombo);
  // Reading stops at the first entry that fails or at 100, and the number returned is that of the
  // entries really listed. The item data runs on across both lists: with 3 colour and 2 gamma
  // settings, the gammas get 3 and 4.
  auto readList = [&](LONG count, LONG* ids, BOOL (*read)(HANDLE, LPCWSTR, int, LPWSTR, LPVOID, LONG*), LONG base) {
    LONG k = 0;
    for (; k < count && k < kMaxUserSettings; ++k) {
      WCHAR name[65] = {};
      if (!read(printer, s->modelName, static_cast<int>(k), name, nullptr, ids)) break;
      // Ends the name inside the buffer even if the reader filled all 65 places.
      name[64] = 0;
      XpsAddComboItem(page, kUserCombo, name, base + k);
    }
    return k;
  };
  v.colorCount = readList(colours, v.colorIds, XpsReadColorSetting, 0);
  // This has to follow the colour list, whose final count is the base for the gamma entries.
  v.gammaCount = readList(gammas, v.gammaIds, XpsReadGammaSetting, v.colorCount);
  v.anyUserSetting = v.colorCount + v.gammaCount > 0;
  // The stored choice is a table (0 for colour, otherwise gamma) and an id in it; the search turns
  // both into one position in the combined list, or leaves -1.
  LONG entry = -1;
  const LONG number = p->userColorNumber.get();
  if (p->userColorTable.get() == 0) {
    for (LONG k = 0; k < v.colorCount && entry < 0; ++k)
      if (v.colorIds[k] == number) entry = k;
  } else {
    for (LONG k = 0; k < v.gammaCount && entry < 0; ++k)
      if (v.gammaIds[k] == number) entry = v.colorCount + k;
  }
  if (entry < 0) {
    // A stored setting that is gone: the first one, and automatic matching.
    if (v.colorCount > 0) {
      p->userColorTable.set(0);
      p->userColorNumber.set(static_cast<SHORT>(v.colorIds[0]));
    } else if (v.gammaCount > 0) {
      p->userColorTable.set(1);
      p->userColorNumber.set(static_cast<SHORT>(v.gammaIds[0]));
    }
    entry = 0;
    CheckRadioButton(page, 341, 345, kAutoMatching);
    p->colorAdjust.set(0);
    XpsEnableItem(page, kUserCombo, false);
  }
  SendDlgItemMessageW(page, kUserCombo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  XpsClearColorInfoUpdateFlag(printer, s->modelName);
}

BYTE AutomaticDither(const XpsSheetState* s) {
  const DWORD r = XpsResolveResolution(&s->modelCaps, XpsPart(s)->qualityIndex.get());
  // The low word of the resolved resolution decides: 600 gives 0xFD, 300 or less gives 0xFE.
  return (r & 0xFFFF) > 300 ? 0xFD : 0xFE;
}

// Redraws the page from the stored settings, and corrects some of them on the way: adjustments out
// of range become 0, and a user matching choice without entries becomes automatic.
void RefreshImagePage(HWND page, XpsSheetState* s) {
  OemDevmodePart* p = XpsPart(s);
  if (GetDlgItem(page, 141)) {
    XpsFillDriverSettingCombo(page, s);
    SendDlgItemMessageW(page, 141, CB_SETCURSEL, static_cast<WPARAM>(p->settingIndex.get()), 0);
  }
  const WORD dither = p->dizaling.get();
  // The dither word holds two choices, one in each byte. A high byte of 0 means that nothing was
  // chosen, so 0x0003 shows the second low-byte radio together with the automatic high-byte one.
  const BYTE high = (dither >> 8) ? static_cast<BYTE>(dither >> 8) : AutomaticDither(s);
  const bool second = (dither & 0xFF) == 3;
  CheckRadioButton(page, 2594, 2595, second ? 2595 : 2594);
  CheckRadioButton(page, 2624, 2625, second ? 2625 : 2624);
  CheckRadioButton(page, 2598, 2600, high == 0xFE ? 2598 : high == 0xFF ? 2599 : 2600);
  // The grey radios show the same byte in another order: 2598 to 2600 stand for 0xFE, 0xFF, 0xFD,
  // but 2626 to 2628 for 0xFD, 0xFE, 0xFF.
  CheckRadioButton(page, 2626, 2628, high == 0xFD ? 2626 : high == 0xFE ? 2627 : 2628);
  XpsCheck(page, kApColor, p->apColor.get() & 0x2);
  XpsCheck(page, kImageOption, p->imageOption.get() != 0);
  for (const Adjustment& a : kAdjustments) {
    // A stored value out of range is dropped to 0, not moved to the nearest limit: 70 becomes 0
    // here, while a typed 70 becomes 50.
    if ((p->*a.field).get() < -kAdjustLimit || (p->*a.field).get() > kAdjustLimit) (p->*a.field).set(0);
    const SHORT value = (p->*a.field).get();
    // The copy must be set before the edit is filled below. Filling it sends EN_CHANGE, and OnEdit
    // then finds an unchanged value and does not mark the page as changed.
    s->image.*a.copy = value;
    InitImageSlider(page, a.slider, value);
    SetPicture(page, a.lowPicture, s, a.lowBitmap);
    SetPicture(page, a.highPicture, s, a.highBitmap);
    SendDlgItemMessageW(page, a.edit, EM_LIMITTEXT, 4, 0);
    SetDlgItemInt(page, a.edit, static_cast<UINT>(static_cast<LONG>(value)), TRUE);
  }
  const int preset = XpsFillComboFromStringRange(page, s, kPresetCombo, 5, 6500, p->colorAdjustOpt.get());
  SendDlgItemMessageW(page, kPresetCombo, CB_SETCURSEL, static_cast<WPARAM>(preset), 0);
  const SHORT halftone = p->halftone.get();
  CheckRadioButton(page, 331, 333, halftone == 1 ? 332 : halftone == 2 ? 333 : 331);
  const SHORT adjust = p->colorAdjust.get();
  CheckRadioButton(page, 341, 345, adjust == 1 ? 342 : adjust == 2 ? 344 : adjust == 3 ? 345 : 341);
  const WORD finish = p->colorFlags.get() & 0xF;
  CheckRadioButton(page, 371, 373, finish == 2 ? 372 : finish == 4 ? 373 : 371);
  SetPicture(page, kBlackPicture, s, finish == 4 ? 293 : 292);
  SendDlgItemMessageW(page, kSample, kPictureMode, 1, 0);
  XpsCheck(page, kDensityBox, p->colorDensity.get() == 1);
  ShowWindow(GetDlgItem(page, kDensityBox), SW_HIDE);

  // Grey is the fallback, also for a colour process that no row has.
  const ColourMode* mode = &kModes[2];
  if (p->colorMode.get() != 0)
    for (const ColourMode& m : kModes)
      if (m.colorMode == 1 && m.colorProcess == p->colorProcess.get()) mode = &m;
  const bool detailed = mode->radio == 312, grey = mode->radio == 313;
  ShowColorMatchingControls(page, detailed);
  ShowHalftoneControls(page, detailed);
  ShowGrayAdjustControls(page, grey);
  // These calls come after the controls are shown, because the second one hides the user matching
  // radio and combo again when there is nothing to list.
  if (detailed) {
    UpdateColorMatchingListCombo(page, s);
    UpdateColorProfileCombo(page, s);
  }
  ShowSample(page, s);
  SetPicture(page, kSample, s, mode->bitmap);
  CheckRadioButton(page, 311, 315, mode->radio);
  if (HasFlag(s, kCapMonochrome))
    for (int id : {311, 312, 314}) XpsEnableItem(page, id, false);
  XpsCheck(page, kOverPrint, p->overPrint.get() & 0x3);
  SendDlgItemMessageW(page, kLogo, kPictureMode, 1, 0);
  SetPicture(page, kLogo, s, XpsReadCapabilityInt(s->psParam->hPrinter, s->modelName, u"NewLogo") == 1 ? 331 : 330);
  XpsRefreshLayoutPreview(page, s);
  XpsShowPaperSizeSummary(page, s);
  XpsUpdateSettingsSummary(page, s, 3);
}

void SettingsChanged(HWND page, XpsSheetState* s) {
  XpsSelectCurrentSettingEntry(page, s);
  XpsMarkPageChanged(page);
}

// Slider and edit field meet here. With `writeEdit` the text is rewritten, which calls back
// through OnEdit; by then the copy already equals the value, so the second pass changes no
// setting. Typing passes false, so that the text under the caret is left alone.
void OnImageSliderChanged(HWND page, XpsSheetState* s, int slider, LONG value, bool scrollBar, bool writeEdit) {
  OemDevmodePart* p = XpsPart(s);
  const Adjustment* a = nullptr;
  for (const Adjustment& k : kAdjustments)
    if (k.slider == slider) a = &k;
  if (!a) return;
  const SHORT v = Clamp(value);
  if (v != s->image.*a->copy) {
    s->image.*a->copy = v;
    (p->*a->field).set(v);
    SettingsChanged(page, s);
  }
  if (writeEdit) SetDlgItemInt(page, a->edit, static_cast<UINT>(static_cast<LONG>(v)), TRUE);
  if (scrollBar)
    SetScrollPos(GetDlgItem(page, slider), SB_CTL, v + kAdjustLimit, TRUE);
  else
    SendDlgItemMessageW(page, slider, TBM_SETPOS, TRUE, v + kAdjustLimit);
  // The picture control applies an adjustment from the next picture on.
  ShowSample(page, s);
  SetPicture(page, kSample, s, p->colorMode.get() == 0 ? kGreyBitmap : kColourBitmap);
}

void OnSlider(HWND page, XpsSheetState* s, HWND control, int request, int thumb) {
  const int id = GetDlgCtrlID(control);
  const bool track = IsTrackbar(page, id);
  // While the thumb is dragged, the position comes with the message, since a scroll bar control
  // does not move its own position until the program sets it.
  const int position = request == SB_THUMBTRACK ? thumb
                       : track                  ? static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0))
                                                : GetScrollPos(control, SB_CTL);
  LONG value = position - kAdjustLimit;
  // A trackbar has already moved when it reports, but a scroll bar leaves the step to the program.
  // The constants join the offset of 50 with a step of 1 or 5: from position 60, a page left gives
  // 60 - 55 = 5, down from 10. A step past the end is cut by Clamp.
  if (!track) {
    switch (request) {
      case SB_LINELEFT:
        value = position - 51;
        break;
      case SB_LINERIGHT:
        value = position - 49;
        break;
      case SB_PAGELEFT:
        value = position - 55;
        break;
      case SB_PAGERIGHT:
        value = position - 45;
        break;
      default:
        break;
    }
  }
  OnImageSliderChanged(page, s, id, value, !track, true);
}

void OnEdit(HWND page, XpsSheetState* s, const Adjustment& a, int code) {
  // Detaching the input context keeps an input method from composing text in this number field.
  if (code == EN_SETFOCUS) ImmAssociateContext(GetDlgItem(page, a.edit), nullptr);
  if (XpsHandleNumericEditNotify(page, code, a.edit, 0, -kAdjustLimit, kAdjustLimit, s->image.keptText, TRUE) !=
      EN_CHANGE)
    return;
  WCHAR text[16] = {};
  GetDlgItemTextW(page, a.edit, text, 16);
  // An empty field or a lone sign is an entry still being typed, so the stored value waits for a
  // digit.
  if (!text[0] || (text[1] == 0 && (text[0] == u'-' || text[0] == u'+'))) return;
  OnImageSliderChanged(page, s, a.slider, ParseIntW(text), !IsTrackbar(page, a.slider), false);
}

void OnColourMode(HWND page, XpsSheetState* s, const ColourMode& m) {
  OemDevmodePart* p = XpsPart(s);
  p->colorMode.set(m.colorMode);
  p->colorProcess.set(m.colorProcess);
  // The effective process is left alone when grey is chosen, so it still holds the last colour
  // process.
  if (m.colorMode == 1) p->effectiveColorProcess.set(m.colorProcess);
  if (m.modeFlag >= 0) p->colorModeFlag.set(m.modeFlag);
  if (m.manual >= 0) p->manualColor.set(m.manual);
  // In the public settings 2 means colour and 1 monochrome.
  XpsPublic(s)->dmColor.set(m.colorMode == 1 ? 2 : 1);
  // The refresh derives everything from the stored settings, so it has to follow the writes above.
  RefreshImagePage(page, s);
  XpsResolveBlackFinish(p);
  SettingsChanged(page, s);
}

void OnCommand(HWND page, XpsSheetState* s, int id, int code) {
  OemDevmodePart* p = XpsPart(s);
  // The radios and edits listed in the tables are found first; the switch handles the remaining
  // controls.
  for (const ColourMode& m : kModes)
    if (m.radio == id) return OnColourMode(page, s, m);
  for (const Adjustment& a : kAdjustments)
    if (a.edit == id) return OnEdit(page, s, a, code);
  switch (id) {
    case 331:
    case 332:
    case 333: {
      const SHORT value = static_cast<SHORT>(id - 331);
      // The comparison must come before the store, otherwise a real change would go unnoticed.
      const bool changed = p->halftone.get() != value;
      p->blackFinishMode.set(0);
      p->halftone.set(value);
      XpsResolveBlackFinish(p);
      CheckRadioButton(page, 331, 333, id);
      if (changed) SettingsChanged(page, s);
      return;
    }
    case 341:
    case 342:
    case 344:
    case 345: {
      const SHORT value = id == 341 ? 0 : id == 342 ? 1 : id == 344 ? 2 : 3;
      const bool changed = p->colorAdjust.get() != value;
      p->colorAdjust.set(value);
      CheckRadioButton(page, 341, 345, id);
      // Both calls read the choice just stored. The second may set it back to 0 when no user
      // setting exists.
      UpdateColorMatchingListCombo(page, s);
      UpdateColorProfileCombo(page, s);
      if (changed) {
        SendImageSampleAdjustment(page, s, s->image.colorBrightness, s->image.colorSaturation);
        SetPicture(page, kSample, s, kColourBitmap);
        SettingsChanged(page, s);
      }
      return;
    }
    case kPresetCombo: {
      if (code != CBN_SELCHANGE) return;
      const LONG_PTR value = XpsSelectedData(page, kPresetCombo);
      // Selecting the same entry again does not mark the page as changed.
      if (value < 0 || value > 4 || value == p->colorAdjustOpt.get()) return;
      p->colorAdjustOpt.set(static_cast<SHORT>(value));
      XpsMarkPageChanged(page);
      return;
    }
    case kUserCombo: {
      if (code != CBN_SELCHANGE) return;
      const LONG_PTR k = XpsSelectedData(page, kUserCombo);
      const XpsImagePageValues& v = s->image;
      if (k < 0 || k >= v.colorCount + v.gammaCount) return;
      // Undoes the numbering of FillColorProfileCombo: with 3 colour settings, item data 4 is
      // table 1 and gammaIds[1].
      const SHORT table = k < v.colorCount ? 0 : 1;
      const auto number = static_cast<SHORT>(table == 0 ? v.colorIds[k] : v.gammaIds[k - v.colorCount]);
      if (table == p->userColorTable.get() && number == p->userColorNumber.get()) return;
      p->userColorTable.set(table);
      p->userColorNumber.set(number);
      XpsMarkPageChanged(page);
      return;
    }
    case 371:
    case 372:
    case 373: {
      const WORD nibble = id == 371 ? 1 : id == 372 ? 2 : 4;
      const bool changed = (p->colorFlags.get() & 0xF) != nibble;
      // Only the low four bits are replaced: 0x0031 becomes 0x0034 for radio 373.
      p->colorFlags.set(static_cast<WORD>((p->colorFlags.get() & ~0xF) | nibble));
      XpsResolveBlackFinish(p);
      CheckRadioButton(page, 371, 373, id);
      SetPicture(page, kBlackPicture, s, id == 373 ? 293 : 292);
      if (changed) SettingsChanged(page, s);
      return;
    }
    case 2594:
    case 2595: {
      const WORD low = id == 2594 ? 1 : 3;
      const WORD d = p->dizaling.get();
      CheckRadioButton(page, 2594, 2595, id);
      if ((d & 0xFF) == low) return;
      // The high byte is carried over as stored, so an automatic choice (0) there stays automatic.
      p->dizaling.set(static_cast<WORD>((d & 0xFF00) | low));
      SettingsChanged(page, s);
      return;
    }
    case 2598:
    case 2599:
    case 2600: {
      const BYTE high = id == 2598 ? 0xFE : id == 2599 ? 0xFF : 0xFD;
      const WORD d = p->dizaling.get();
      // The click is compared with the value in effect. At a resolution of 600 the automatic value
      // is 0xFD, so clicking 2600 returns early and the stored byte stays 0, still following the
      // resolution.
      const BYTE current = (d >> 8) ? static_cast<BYTE>(d >> 8) : AutomaticDither(s);
      CheckRadioButton(page, 2598, 2600, id);
      if (high == current) return;
      p->dizaling.set(static_cast<WORD>((d & 0xFF) | (high << 8)));
      SettingsChanged(page, s);
      return;
    }
    case kImageOption:
      p->imageOption.set(p->imageOption.get() ? 0 : 1);
      XpsCheck(page, kImageOption, p->imageOption.get() != 0);
      SettingsChanged(page, s);
      return;
    case kApColor:
      // Flips one bit and leaves the others in the word as they were.
      p->apColor.set(static_cast<WORD>(p->apColor.get() ^ 0x2));
      XpsCheck(page, kApColor, p->apColor.get() & 0x2);
      SettingsChanged(page, s);
      return;
    case kDefaults: {
      s->lastChange = 12;
      const XpsModelDefaults* d = XpsGetModelDefaults(s->modelName);
      const LONG density = d ? XpsDefault(*d, kUDColorDensity) : 0;
      // The check is made with the model's default density before anything is reset, so a refusal
      // leaves the settings untouched.
      if (CheckOfficeModeWithSuperColour(page, s, density, p->superColor.get()) != 1) return;
      XpsResetImagePageDefaults(s, 0);
      RefreshImagePage(page, s);
      if (p->settingIndex.get() != 0) XpsSelectCurrentSettingEntry(page, s);
      XpsMarkPageChanged(page);
      return;
    }
    case kResetAll:
      XpsResetAllPagesToDefaults(s);
      RefreshImagePage(page, s);
      if (p->settingIndex.get() != 0) XpsSelectCurrentSettingEntry(page, s);
      XpsMarkPageChanged(page);
      return;
    case kLogo:
    case kLink:
      if (id == kLogo || IsWindowEnabled(GetDlgItem(page, kLink)))
        OpenSupportLink(page, s->psParam->hPrinter, s->modelName);
      return;
    default:
      return;
  }
}

}  // namespace

INT_PTR CALLBACK XpsImagePageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  // This message is handled before the sheet is looked up, because the sheet arrives with it in
  // lParam.
  if (message == WM_INITDIALOG) {
    XpsInitPage(page, lParam, kLabels);
    return FALSE;
  }
  XpsSheetState* s = XpsSheetOf(page);
  // The handlers below use these pointers without further tests, so messages that come before the
  // page is set up must stop here.
  if (!s || !s->psParam || !s->psParam->pOEMDM || !s->psParam->pPublicDM) return FALSE;
  if (INT_PTR linked = 0; XpsPageLinkMessage(page, message, wParam, lParam, &linked)) return linked;
  switch (message) {
    case WM_CHILDACTIVATE:
      // The list is read again at each activation, and before the refresh that uses its counts.
      // XpsFinishActivation comes last because the refresh enables controls by its own rules.
      FillColorProfileCombo(page, s);
      RefreshImagePage(page, s);
      XpsFinishActivation(page, s, kEditControls, std::size(kEditControls));
      return TRUE;
    case WM_NOTIFY:
      return XpsPageNotify(page, s, reinterpret_cast<const NMHDR*>(lParam), 5283);
    case WM_HSCROLL:
      OnSlider(page, s, reinterpret_cast<HWND>(lParam), LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      return XpsPageHelp(s, message, wParam, lParam, kHelp) ? TRUE : FALSE;
    case WM_COMMAND:
      OnCommand(page, s, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}
