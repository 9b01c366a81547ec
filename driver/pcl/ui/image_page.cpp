// The image page of the PCL document sheet.

#include "driver/pcl/ui/image_page.h"

#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/swatch_program.h"
#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/pcl/ui/colour_dialogs.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/option_constraints.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/page_helpers.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "driver/pcl/ui/tab_link.h"
#include "platform/registry/registry.h"
#include "platform/system/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace {

constexpr int kOfficeButton = 391, kMatchingButton = 392, kGreyButton = 394, kToner100 = 398, kDefaults = 20,
              kAllDefaults = 21, kHelpButton = 50;
constexpr UINT kSetBitmap = 1025, kSetOption = 1027;
// Low words of changedSetting: they tell the conflict checks which option the user is changing,
// and the high word carries the new value.
constexpr WORD kChangeDensity = 15, kChangeTonerSave = 20;

const ContextHelpId kHelp[] = {{310, 6070}, {381, 5250}, {382, 5260}, {383, 5270}, {384, 5280}, {385, 5290},
                               {386, 5250}, {387, 5260}, {388, 5270}, {389, 5280}, {390, 5290}, {391, 5300},
                               {392, 5300}, {394, 5300}, {317, 6070}, {395, 5310}, {396, 5310}, {397, 5310},
                               {398, 5311}, {380, 5320}, {70, 5075},  {20, 5020},  {0, 0}};
// On short-menu models radios 388 and 389 stand for other modes, so they lead to topics 5280 and
// 5290 here instead of 5270 and 5280 as above. Both tables end with the {0, 0} row.
const ContextHelpId kShortHelp[] = {{310, 6070}, {381, 5250}, {382, 5260}, {383, 5280}, {384, 5290}, {386, 5250},
                                    {387, 5260}, {388, 5280}, {389, 5290}, {391, 5300}, {317, 6070}, {395, 5310},
                                    {396, 5310}, {397, 5310}, {398, 5311}, {380, 5320}, {70, 5075},  {20, 5020},
                                    {0, 0}};

bool ShortMenu(const UiState* s) { return s->caps.flags.get() & kCapShortMenu; }
// A control absent from the template is passed over, so the same lists of ids serve long and short
// menus.
void Show(HWND page, int id, bool shown) {
  if (HWND w = GetDlgItem(page, id)) ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
}
void Enable(HWND page, int id, bool on) {
  if (HWND w = GetDlgItem(page, id)) EnableWindow(w, on ? TRUE : FALSE);
}
std::u16string Text(UiState* s, UINT id) {
  WCHAR t[256] = {};
  LoadResString(s->strings, id, t, 256);
  return t;
}

// The swatch button needs both a registry path in the capability file and the right to change
// settings.
void EnableSwatch(HWND page, UiState* s) { Enable(page, kImageSwatch, !CapabilityText(s, u"ZuvuvaRegPath").empty() && s->mayChange); }

// The density box exists only where the capability OfficeMode has a value other than "0". `enable`
// is the wish of the colour mode; it counts only when the box is shown and settings may change.
void ShowDensityCheck(HWND page, UiState* s, bool enable) {
  const std::u16string office = CapabilityText(s, u"OfficeMode");
  const bool shown = !office.empty() && office != u"0";
  Show(page, kImageDensity, shown);
  Enable(page, kImageDensity, shown && enable && s->mayChange);
}

// Takes the radio's id, not the mode: on short-menu models the two differ, and RadioOf and ModeOf
// translate. Everything that belongs to one mode is first switched off, then the parts of the
// chosen radio are switched on, so nothing of the former mode stays enabled.
void EnableColorModeControls(HWND page, UiState* s, int radio) {
  const bool may = s->mayChange != 0;
  if (ShortMenu(s)) {
    Enable(page, kOfficeButton, false);
    Enable(page, kImageSwatch, false);
    ShowDensityCheck(page, s, false);
    for (int id : {kImageTonerSave, kMatchingButton, kGreyButton, kImageMono}) Show(page, id, false);
    if (radio == kImageOffice) {
      Enable(page, kOfficeButton, may);
      EnableSwatch(page, s);
    } else if (radio != kImageNoAdjust) {
      // Reached with 386 or 388. Radio 389 is left out because it means monochrome on these
      // models, and there the swatch and the density box stay disabled.
      EnableSwatch(page, s);
      ShowDensityCheck(page, s, radio == kImageColour);
    }
  } else {
    for (int id : {kOfficeButton, kMatchingButton, kGreyButton, kImageTonerSave}) Enable(page, id, false);
    switch (radio) {
      case kImageOffice: Enable(page, kOfficeButton, may); break;
      case kImageMatching: Enable(page, kMatchingButton, may); break;
      case kImageMono: Enable(page, kGreyButton, may); break;
      default: break;
    }
    if (radio == kImageMono) {
      Enable(page, kImageSwatch, false);
      // In monochrome, toner save is offered only when the DEVMODE's monoTonerSave is nonzero; the
      // colour modes offer it without that condition.
      Enable(page, kImageTonerSave, may && s->working->monoTonerSave.get() != 0);
    } else {
      Enable(page, kImageTonerSave, may);
      EnableSwatch(page, s);
    }
    ShowDensityCheck(page, s, radio == kImageColour);
  }
  // Relies on the five radio ids being consecutive, 386 to 390. One pass checks the wanted radio
  // and clears the others, so a click on a picture updates the radios as well.
  for (int id = kImageColour; id <= kImageMono; ++id) CheckDlgButton(page, id, id == radio ? BST_CHECKED : BST_UNCHECKED);
}

// The radio that shows `mode`: short-menu models have no radio 390.
int RadioOf(const UiState* s, int mode) {
  if (!ShortMenu(s)) return mode;
  // Monochrome 390 shows at radio 389 and no adjustment 389 at radio 388. Matching shares 388, and
  // ModeOf reads that radio back as no adjustment.
  return mode == kImageMono ? kImageNoAdjust : mode == kImageNoAdjust ? kImageMatching : mode;
}
// From the clicked radio to the mode for ApplyColorMode: on a short menu 388 gives 389 and 389
// gives 390; 386 and 387 stay as they are.
int ModeOf(const UiState* s, int radio) {
  if (!ShortMenu(s)) return radio;
  return radio == kImageMatching ? kImageNoAdjust : radio == kImageNoAdjust ? kImageMono : radio;
}

// Fills the page from the working DEVMODE. It runs again on each activation and after resets, so
// it has to be repeatable. The restrictions by capability and by permission come after the mode's
// own enabling, because they must override it.
void InitImagePage(HWND page, UiState* s) {
  DriverDevmode& dm = *s->working;
  // The short list leaves out bitmap 401 and moves the later ones up by one. Its closing 0 makes
  // the loop skip picture 385, which is hidden below.
  static constexpr WORD kPictures[] = {400, 401, 402, 403, 404}, kShortPictures[] = {400, 402, 403, 404, 0};
  for (int k = 0; k < 5; ++k) {
    const WORD bitmap = ShortMenu(s) ? kShortPictures[k] : kPictures[k];
    HWND picture = GetDlgItem(page, 381 + k);
    if (!picture || !bitmap) continue;
    SendMessageW(picture, kSetOption, 1, 0);
    SendMessageW(picture, kSetBitmap, reinterpret_cast<WPARAM>(s->dialogs), bitmap);
  }
  if (ShortMenu(s)) Show(page, 385, false), Show(page, kImageMono, false);
  const int mode = CurrentColorMode(dm);
  // Writing the mode back brings the dependent fields into agreement. With colorMode 1 and a
  // colorTab of 7, the mode reads as 386, and this call then sets colorMode, colorTab and
  // colorAdjust to 0.
  ApplyColorMode(dm, mode);
  EnableColorModeControls(page, s, RadioOf(s, mode));
  CheckDlgButton(page, kImageDensity, dm.colorDensity.get() == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(page, kImageTonerSave, dm.tonerSave.get() ? BST_CHECKED : BST_UNCHECKED);
  const DWORD caps = s->caps.flags.get();
  if (caps & kCapMonochrome) {
    const bool shortMenu = ShortMenu(s);
    // A monochrome model keeps only its monochrome choice. On a short menu that is picture 384
    // with radio 389, so these two are disabled only on the long menu.
    for (int id : {381, 382, 383, 386, 387, 388, kOfficeButton}) Enable(page, id, false);
    if (!shortMenu)
      for (int id : {384, 389, kMatchingButton}) Enable(page, id, false);
  }
  if (caps & kCapColorOnly) {
    // The monochrome choice goes instead: 384 and 389 on a short menu, 385, 390 and the grey
    // button on a long one.
    if (ShortMenu(s)) Enable(page, 384, false), Enable(page, 389, false);
    else
      for (int id : {385, kImageMono, kGreyButton}) Enable(page, id, false);
  }
  ShowTabLink(page, s);
  Show(page, kImageSwatch, !CapabilityText(s, u"ZuvuvaRegPath").empty());
  // Strings 11315 to 11319 give five entries, which is why the command handler accepts indices 0
  // to 4.
  FillComboWithStringIds(page, kImageTonerLevel, 11315, 11319, nullptr, dm.tonerSaveItem.get(), s->strings);
  CheckDlgButton(page, kToner100, dm.tonerSave100.get() == 1 ? BST_CHECKED : BST_UNCHECKED);
  // Must stay the last step: the calls above enable controls by mode, and a read-only page has to
  // end with them disabled.
  if (!s->mayChange)
    for (int id : {386, 387, 388, 389, 390, 317, 395, 380, 391, 392, 394, 20, 381, 382, 383, 384, 385, 397, 398})
      Enable(page, id, false);
}

// The swatch program: the folder the registry key's "Install" names, the
// program in it started by its full path.
void StartSwatchProgram(HWND page, UiState* s) {
  const std::u16string folder = ReadSwatchFolder(CapabilityText(s, u"ZuvuvaRegPath"));
  // The test for an empty folder comes first because back() needs a character. "C:\X" gets a
  // backslash before the program name, "C:\X\" does not get a second one.
  const bool started =
      !folder.empty() &&
      StartProgramByPath(folder + (folder.back() == u'\\' ? u"" : u"\\") + u"vidive.vid", folder.c_str());
  if (!started) MessageBoxW(page, Text(s, 8910).c_str(), nullptr, MB_OK | MB_ICONWARNING);
}

void Changed(HWND page, UiState* s) { PageChanged(page, s); }

// Setting index 0 is not marked as modified; the sheet is told of the change in both cases.
void MarkIfIndexed(HWND page, UiState* s) {
  if (s->working->driverSettingIndex.get() != 0) MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

// May return null when the model has no defaults, so callers test the result.
const ModelDefaults* Defaults(UiState* s) {
  WCHAR model[32] = {};
  ModelNameOf(*s->working, model);
  return GetModelDefaults(model);
}

// The detail dialog works on the same UiState as the page. Any answer but OK ends here, so a
// cancelled dialog neither marks the driver setting nor reports a change.
void RunDetail(HWND page, UiState* s, WORD templateId, DLGPROC procedure) {
  if (ResDialogBox(s->dialogs, templateId, page, procedure, reinterpret_cast<LPARAM>(s)) != IDOK) return;
  if (DriverSettingHasPaperInfo(s)) MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

INT_PTR Command(HWND page, UiState* s, int id, int code) {
  if (!s->mayChange) return FALSE;
  DriverDevmode& dm = *s->working;
  // Picture 383 becomes radio 388, for example. The shift happens before the switch, so both
  // clicks run through the same case.
  if (id >= 381 && id <= 385 && code == BN_CLICKED) id += 5;  // a picture stands for its radio
  switch (id) {
    case kImageColour: case kImageOffice: case kImageMatching: case kImageNoAdjust: case kImageMono:
      if (code != BN_CLICKED) return TRUE;
      // The DEVMODE takes the translated mode, while the controls below need the radio that was
      // clicked.
      ApplyColorMode(dm, ModeOf(s, id));
      EnableColorModeControls(page, s, id);
      Changed(page, s);
      return TRUE;
    case kOfficeButton:
      if (code == BN_CLICKED)
        RunDetail(page, s, ShortMenu(s) ? 305 : 303, ShortMenu(s) ? OfficeDlgProcAlt : OfficeDlgProc);
      return TRUE;
    case kMatchingButton: if (code == BN_CLICKED) RunDetail(page, s, 304, ColorSettingsDlgProc); return TRUE;
    case kGreyButton: if (code == BN_CLICKED) RunDetail(page, s, 303, GrayScaleDlgProc); return TRUE;
    case kImageDensity: {
      if (code != BN_CLICKED) return TRUE;
      const SHORT toggled = dm.colorDensity.get() == 1 ? 0 : 1;
      // Set before the check, with the value being tried in the high word. The DEVMODE itself
      // changes only when the check answers 1.
      s->changedSetting = MAKELONG(kChangeDensity, static_cast<WORD>(toggled));
      if (CheckDensitySuperColorConflict(page, s, toggled, dm.superColor.get()) == 1) {
        dm.colorDensity.set(toggled);
        Changed(page, s);
      }
      // The mark is taken from the DEVMODE again, so a refused click shows the old state.
      CheckDlgButton(page, kImageDensity, dm.colorDensity.get() == 1 ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case kImageTonerSave:
      if (code != BN_CLICKED) return TRUE;
      dm.tonerSave.set(dm.tonerSave.get() ? 0 : 1);
      CheckDlgButton(page, kImageTonerSave, dm.tonerSave.get() ? BST_CHECKED : BST_UNCHECKED);
      Changed(page, s);
      return TRUE;
    case kToner100:
      if (code != BN_CLICKED) return TRUE;
      dm.tonerSave100.set(dm.tonerSave100.get() == 1 ? 0 : 1);
      CheckDlgButton(page, kToner100, dm.tonerSave100.get() == 1 ? BST_CHECKED : BST_UNCHECKED);
      Changed(page, s);
      return TRUE;
    case kImageTonerLevel: {
      if (code != CBN_SELCHANGE) return TRUE;
      const LRESULT at = SendDlgItemMessageW(page, kImageTonerLevel, CB_GETCURSEL, 0, 0);
      // CB_GETCURSEL gives -1 when nothing is selected; such an index must not reach the DEVMODE.
      if (at < 0 || at > 4) return TRUE;
      const SHORT was = dm.tonerSaveItem.get();
      dm.tonerSaveItem.set(static_cast<SHORT>(at));
      s->changedSetting = MAKELONG(kChangeTonerSave, static_cast<WORD>(at));
      // The new level is already stored while the check runs, and answer 2 puts the old one back.
      // The page is then refilled either way, so the combo shows the level that was kept.
      if (CheckResolutionConflict(page, s, dm.pub.dmPrintQuality.get(), dm.tonerSaveItem.get()) == 2)
        dm.tonerSaveItem.set(was);
      else
        Changed(page, s);
      InitImagePage(page, s);
      return TRUE;
    }
    case kImageSwatch: if (code == BN_CLICKED) StartSwatchProgram(page, s); return TRUE;
    case kDefaults: {
      if (code != BN_CLICKED) return TRUE;
      s->changedSetting = kChangeDensity;
      const ModelDefaults* D = Defaults(s);
      const LONG density = D ? D->UDColorDensity.get() : 0;
      // The model's default density is tested against the present superColor before anything is
      // reset; a refusal therefore leaves the page as it was.
      if (CheckDensitySuperColorConflict(page, s, density, dm.superColor.get()) != 1) return TRUE;
      ResetImagePageDefaults(s, kModelDefaultsSource);
      InitImagePage(page, s);
      SetFocus(GetDlgItem(page, kDefaults));
      MarkIfIndexed(page, s);
      return TRUE;
    }
    case kAllDefaults:
      if (code != BN_CLICKED) return TRUE;
      ResetAllPagesToDefaults(s);
      InitImagePage(page, s);
      MarkIfIndexed(page, s);
      return TRUE;
    case kHelpButton: HtmlHelpW(page, GetDriverHelpFile(s->printer), HH_HELP_CONTEXT, 5480); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Besides the main fields it sets two kept copies, colorModeKept and colorTabKept, which
// monochrome does not touch. After matching (colorTab 2) a switch to monochrome gives colorOutput
// 0 and colorTab 0, but colorTabKept remains 2.
void ApplyColorMode(DriverDevmode& dm, int mode) {
  const bool mono = mode == kImageMono;
  dm.pub.dmColor.set(mono ? 1 : 2);
  dm.colorOutput.set(mono ? 0 : 1);
  dm.colorMode.set(mode == kImageColour ? 0 : 1);
  if (!mono) dm.colorModeKept.set(mode == kImageColour ? 0 : 1);
  dm.flag904.set(mode == kImageColour || mode == kImageOffice || mode == kImageMatching ? 1 : 0);
  const SHORT a = mode == kImageOffice ? 1 : mode == kImageMatching ? 2 : 0;
  dm.colorTab.set(a);
  if (!mono) dm.colorTabKept.set(a);
  // 2 stands for no adjustment and for monochrome. Office keeps a colorAdjust of 1 or 3 and turns
  // any other value into 1, so applying the same mode twice does not lose a 3. Matching derives 1
  // or 2 from gproColor[0].
  SHORT state = 2;
  if (mode == kImageColour) state = 0;
  else if (mode == kImageOffice) state = dm.colorAdjust.get() == 1 || dm.colorAdjust.get() == 3 ? dm.colorAdjust.get() : 1;
  else if (mode == kImageMatching) state = dm.gproColor[0] <= 1 ? 1 : 2;
  dm.colorAdjust.set(state);
}

int CurrentColorMode(const DriverDevmode& dm) {
  // Monochrome must be tested first: ApplyColorMode also stores colorMode 1 and colorTab 0 for it,
  // which further down would read as no adjustment.
  if (dm.colorOutput.get() == 0) return kImageMono;
  if (dm.colorMode.get() != 1) return kImageColour;
  switch (dm.colorTab.get()) {
    case 0: return kImageNoAdjust;
    case 1: return kImageOffice;
    case 2: return kImageMatching;
    default: return kImageColour;
  }
}

INT_PTR CALLBACK ImageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  UiState* s = PageState(page);
  INT_PTR linkResult = 0;
  // The tab link sees each message first, once a state is attached; what it answers does not reach
  // the page.
  if (s && AnswerTabLink(page, s, message, wparam, lparam, &linkResult)) return linkResult;
  switch (message) {
    case WM_INITDIALOG:
      if ((s = AttachPageState(page, lparam))) {
        static const ItemText kTexts[] = {{310, 5800}, {386, 11300}, {387, 11301}, {388, 11302}, {389, 11303},
                                          {390, 11304}, {391, 11305}, {392, 11305}, {394, 11305}, {317, 7002},
                                          {395, 11306}, {396, 11314}, {398, 11306}, {380, 7001}, {21, 2208},
                                          {20, 2207},   {50, 2209},   {0xFFFFFFFFu, 0}};
        static const ItemText kShortTexts[] = {{387, 11567}, {388, 11303}, {389, 11304}, {390, 11301}, {0xFFFFFFFFu, 0}};
        SetDlgItemTextsFromTable(page, kTexts, s->strings);
        // The short-menu labels overwrite some of those just set, so this table has to come
        // second.
        if (ShortMenu(s)) SetDlgItemTextsFromTable(page, kShortTexts, s->strings);
        InitImagePage(page, s);
      }
      return FALSE;
    case WM_COMMAND: return s ? Command(page, s, LOWORD(wparam), HIWORD(wparam)) : FALSE;
    case WM_NCPAINT:
    case WM_QUERYNEWPALETTE: return ForwardPaletteMessage(page, message, 381);
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (s) AnswerContextHelp(message, wparam, lparam, ShortMenu(s) ? kShortHelp : kHelp, GetDriverHelpFile(s->printer));
      return TRUE;
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      if (!s || !n) return FALSE;
      // Another page may have changed the working DEVMODE in the meantime, so the page is filled
      // anew each time it is shown.
      if (n->code == PSN_SETACTIVE) InitImagePage(page, s);
      if (n->code == PSN_KILLACTIVE || n->code == PSN_APPLY || n->code == PSN_RESET) DeleteTabLinkFont();
      if (n->code == PSN_HELP) {
        HtmlHelpW(page, GetDriverHelpFile(s->printer), HH_HELP_CONTEXT, 5480);
        return TRUE;
      }
      return AnswerPageNotify(page, s, lparam, false);
    }
    default: return FALSE;
  }
}
