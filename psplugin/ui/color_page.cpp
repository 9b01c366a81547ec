#include "psplugin/ui/color_page.h"

#include <string>

#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/resource.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/shell_execute.h"
#include "driver/common/dialogs/link_text.h"
#include "psplugin/common/driver_files.h"
#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/common/resources_by_language.h"
#include "psplugin/ui/color_dialogs.h"
#include "psplugin/ui/color_settings.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/ui/pictures.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_messages.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

PsUiSheetState* StateOf(HWND page) { return reinterpret_cast<PsUiSheetState*>(GetWindowLongPtrW(page, DWLP_USER)); }

bool Present(const PsUiSheetState& s, int entry) {
  return s.itemIndex[entry] != kNoItem && s.param && s.itemIndex[entry] < s.param->cDrvOptItems;
}

PsOemDevmode* PartOf(const PsUiSheetState& s) {
  return s.init ? static_cast<PsOemDevmode*>(s.init->pOEMDM) : nullptr;
}

bool NoPermission(const PsUiSheetState& s) { return s.init && (s.init->dwFlags & DM_NOPERMISSION); }

HANDLE PrinterOf(const PsUiSheetState& s) { return s.init ? s.init->hPrinter : nullptr; }

std::u16string Capability(const PsUiSheetState& s, LPCWSTR key) {
  return ReadCapabilityString(PrinterOf(s), UiState().capabilityFilePath, key);
}

void Changed(HWND page) { SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0); }

void FillFromItem(HWND page, int id, const PsUiSheetState& s, int entry) {
  const OPTITEM& item = s.param->pDrvOptItems[s.itemIndex[entry]];
  if (!item.pOptType || !item.pOptType->pOptParam) return;
  for (WORD k = 0; k < item.pOptType->Count; ++k)
    SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.pOptType->pOptParam[k].pData));
}

std::u16string DriverFile(const std::u16string& name) {
  WCHAR path[MAX_PATH + 1] = {};
  DWORD capacity = sizeof path;
  if (name.empty() || !ze::files::IsSafeFileName(name) || !BuildDriverFilePath(path, &capacity, name.c_str())) return {};
  return path;
}

void InitColorPage(HWND page, PsUiSheetState& s) {
  if (Capability(s, u"ZuvuvaRegPath").empty()) DestroyDlgItemRange(page, kSwatchButton, kSwatchButton);
  if (Present(s, kMapOutputMode))
    FillFromItem(page, kTonerList, s, kMapOutputMode);
  else
    DestroyDlgItemRange(page, kTonerLabel, kTonerList);
  if (!Present(s, kMapOutputModeBlack)) DestroyDlgItemRange(page, kBlackToner, kBlackToner);
  const PsOemDevmode* part = PartOf(s);
  if (Present(s, kMapTone)) {
    FillFromItem(page, kGammaList, s, kMapTone);
    s.gammaWord = static_cast<DWORD>(s.itemSel[kMapTone]);
  } else {
    s.gammaWord = part ? part->toneCurve.get() : 0;
    std::vector<PsGammaSetting> settings;
    if (s.pluginIniPath) {
      WCHAR name[MAX_PATH + 1] = {};
      GetPrivateProfileStringW(u"DependentFiles", u"HALFTONE", u"", name, MAX_PATH + 1, s.pluginIniPath);
      const std::u16string halftone = DriverFile(name);
      if (!halftone.empty()) settings = ReadPsGammaSettings(halftone);
    }
    for (const PsGammaSetting& g : settings) {
      const LRESULT at = SendDlgItemMessageW(page, kGammaList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g.name.c_str()));
      SendDlgItemMessageW(page, kGammaList, CB_SETITEMDATA, static_cast<WPARAM>(at), g.id);
    }
    if (settings.empty()) {
      DestroyDlgItemRange(page, kCustomGamma, kCustomGamma);
      DestroyDlgItemRange(page, kGammaList, kGammaList);
    }
  }
  s.correctionWord = part ? part->appearanceSelect.get() : 0;
}

// The pictures of the five modes, in the order of their buttons.
constexpr int kModePictures[5] = {6100, 6104, 6103, 6102, 6101};
constexpr int kLinkPicture = 6052;

void ShowColorModeControls(HWND page, const PsUiSheetState& s) {
  for (int k = 0; k < 5; ++k)
    DrawTransparentBitmap(page, UiState().pluginModule, kColorPictureFirst + k, kModePictures[k]);
  const LONG mode = s.itemSel[kMapControl];
  CheckRadioButton(page, kColorModeFirst, kColorModeFirst + 4, kColorModeFirst + static_cast<int>(mode));
  EnableWindow(GetDlgItem(page, kOfficeButton), mode == 1);
  EnableWindow(GetDlgItem(page, kGraphicProButton), mode == 2);
  if (NoPermission(s)) {
    RestrictDlgItemRange(page, kColorPictureFirst, kColorGroup, FALSE);
    RestrictDlgItemRange(page, kColorAdvancedButton, kColorAdvancedButton, FALSE);
    RestrictDlgItemRange(page, kColorDefaults, kColorDefaults, FALSE);
  }
}

void RefreshColorPage(HWND page, PsUiSheetState& s) {
  ShowColorModeControls(page, s);
  if (GetDlgItem(page, kTonerList)) {
    SendDlgItemMessageW(page, kTonerList, CB_SETCURSEL, static_cast<WPARAM>(s.itemSel[kMapOutputMode]), 0);
    EnableDlgItemRange(page, kTonerLabel, kTonerList, TRUE);
  }
  if (GetDlgItem(page, kBlackToner))
    CheckDlgButton(page, kBlackToner, s.itemSel[kMapOutputModeBlack] == 1 ? BST_CHECKED : BST_UNCHECKED);
  if (Present(s, kMapTone)) {
    SendDlgItemMessageW(page, kGammaList, CB_SETCURSEL, s.gammaWord, 0);
  } else if (GetDlgItem(page, kGammaList)) {
    const int count = static_cast<int>(SendDlgItemMessageW(page, kGammaList, CB_GETCOUNT, 0, 0));
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i)
      if (static_cast<DWORD>(SendDlgItemMessageW(page, kGammaList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
          (s.gammaWord & 0xFFFF))
        chosen = i;
    if (chosen < 0 && count > 0) {
      chosen = 0;
      s.gammaWord = static_cast<DWORD>(SendDlgItemMessageW(page, kGammaList, CB_GETITEMDATA, 0, 0)) & 0xFFFF;
    }
    SendDlgItemMessageW(page, kGammaList, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    const bool flag = (s.gammaWord >> 16) != 0;
    EnableWindow(GetDlgItem(page, kGammaList), flag);
    EnableWindow(GetDlgItem(page, kCustomGamma), count > 0);
    CheckDlgButton(page, kCustomGamma, flag && count > 0 ? BST_CHECKED : BST_UNCHECKED);
  }
  // The link's text is its address; the font and the hand cursor are made
  // here when missing.
  const std::u16string link = Capability(s, u"TabLinkName");
  ShowLinkText(page, kColorLink, link, link);
  ShowDlgItemRange(page, kColorLinkPicture, kColorLinkPicture, TRUE);
  if (NoPermission(s)) {
    RestrictDlgItemRange(page, kColorPictureFirst, kColorGroup, FALSE);
    RestrictDlgItemRange(page, kColorAdvancedButton, kColorAdvancedButton, FALSE);
    RestrictDlgItemRange(page, kColorDefaults, kColorDefaults, FALSE);
    RestrictDlgItemRange(page, kTonerLabel, kBlackToner, FALSE);
  }
}

// The swatch program: the folder of the registry key the capability file
// names, one path handed to the shell.
void StartSwatchProgram(HWND page, const PsUiSheetState& s) {
  const std::u16string key = Capability(s, u"ZuvuvaRegPath");
  HKEY opened = nullptr;
  WCHAR folder[1025] = {};
  DWORD size = 2048, type = 0;
  const bool found = !key.empty() && RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) == 0 &&
                     RegQueryValueExW(opened, u"install", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size) == 0 &&
                     type == REG_SZ && folder[0];
  if (opened) RegCloseKey(opened);
  if (!found) {
    ShowResourceMessage(page, kSwatchMissing, kSwatchCaption, MB_ICONWARNING);
    return;
  }
  const std::u16string program = std::u16string(folder) + u"\\vidive.vid";
  ShellExecuteW(page, nullptr, program.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void OpenLink(HWND page, const PsUiSheetState& s) { OpenLinkAddress(page, Capability(s, u"TabLinkName")); }

bool Command(HWND page, PsUiSheetState& s, int id, UINT code) {
  if (id >= kColorPictureFirst && id <= kColorModeFirst + 4) {
    s.itemSel[kMapControl] = (id - kColorPictureFirst) % 5;
    if (id >= kColorModeFirst) RefreshColorPage(page, s);
    else ShowColorModeControls(page, s);
  } else if (id == kOfficeButton || id == kGraphicProButton || id == kColorAdvancedButton) {
    const UINT dialog = id == kOfficeButton ? kOfficeColorDialog : id == kGraphicProButton ? kGraphicProDialog : kAdvancedColorDialog;
    const DLGPROC procedure = id == kOfficeButton ? OfficeColorDlgProc : id == kGraphicProButton ? GraphicProDlgProc : AdvancedColorDlgProc;
    if (DialogBoxByLanguage(dialog, page, procedure, reinterpret_cast<LPARAM>(&s)) <= 0) return true;
  } else if (id == kTonerList) {
    if (code != CBN_SELCHANGE) return false;
    s.itemSel[kMapOutputMode] = static_cast<LONG>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0));
    RefreshColorPage(page, s);
  } else if (id == kBlackToner) {
    s.itemSel[kMapOutputModeBlack] = IsDlgButtonChecked(page, id) == BST_CHECKED ? 1 : 0;
  } else if (id == kGammaList) {
    if (code != CBN_SELCHANGE) return false;
    const LRESULT at = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
    if (at < 0) return true;
    if (Present(s, kMapTone))
      s.gammaWord = static_cast<DWORD>(at);
    else
      s.gammaWord = (s.gammaWord & 0xFFFF0000u) |
                    (static_cast<DWORD>(SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)) & 0xFFFF);
  } else if (id == kCustomGamma) {
    if (IsDlgButtonChecked(page, id) == BST_CHECKED)
      s.gammaWord |= kGammaFlag;
    else
      s.gammaWord &= 0xFFFF;
    RefreshColorPage(page, s);
  } else if (id == kSwatchButton) {
    StartSwatchProgram(page, s);
    return true;
  } else if (id == kColorLink || id == kColorLinkPicture) {
    OpenLink(page, s);
    return true;
  } else if (id == kColorDefaults) {
    s.itemSel[kMapControl] = 0;
    s.gammaWord = 0;
    s.itemSel[kMapOutputMode] = 1;
    s.itemSel[kMapOutputModeBlack] = 0;
    s.itemSel[kMapBlackSubGray] = 0;
    RefreshColorPage(page, s);
  } else {
    return false;
  }
  Changed(page);
  return true;
}

void WriteColorSettings(const PsUiSheetState& s) {
  PsOemDevmode* part = PartOf(s);
  if (!part) return;
  if (Present(s, kMapTone)) const_cast<PsUiSheetState&>(s).itemSel[kMapTone] = static_cast<LONG>(s.gammaWord);
  WritePsColorSettings(*part, s.gammaWord, s.correctionWord, CcmInfoFilePath(s));
}

}  // namespace

std::u16string CcmInfoFilePath(const PsUiSheetState& s) { return DriverFile(Capability(s, u"CCMInfoFile")); }

HPROPSHEETPAGE AddColorPage(PsUiSheetState& s) {
  if (!s.sheetFunction || !Present(s, kMapColor)) return nullptr;
  return AddPageByLanguage(s.sheet, s.sheetFunction, kColorPage, ColorPageProc, reinterpret_cast<LPARAM>(&s));
}

INT_PTR CALLBACK ColorPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  PsUiSheetState* s = StateOf(page);
  switch (message) {
    case WM_INITDIALOG: {
      const auto* description = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
      s = description ? reinterpret_cast<PsUiSheetState*>(description->lParam) : nullptr;
      SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
      if (!s) return TRUE;
      InitColorPage(page, *s);
      RefreshColorPage(page, *s);
      UiState().uiStateFlags |= kUiPageInitialised;
      return TRUE;
    }
    case WM_COMMAND: return s && Command(page, *s, LOWORD(wparam), HIWORD(wparam));
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (!s || !header) return FALSE;
      switch (header->code) {
        case PSN_SETACTIVE: RefreshColorPage(page, *s); return TRUE;
        case PSN_KILLACTIVE:
          WriteColorSettings(*s);
          ApplyFeatureSelections(*s);
          RefreshPageOnce(page);
          DeleteLinkFont();
          SetWindowLongPtrW(page, DWLP_MSGRESULT, FALSE);
          return TRUE;
        case PSN_APPLY:
          if (s->sheetFunction)
            s->sheetFunction(s->sheet, CPSFUNC_SET_RESULT, reinterpret_cast<LPARAM>(s->colorPage), CPSUI_OK);
          DeleteLinkFont();
          SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
          return TRUE;
        case PSN_RESET: DeleteLinkFont(); return FALSE;
        default: return FALSE;
      }
    }
    case WM_ACTIVATE:
      if (s) ShowColorModeControls(page, *s);
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!s || !item) return FALSE;
      if (item->CtlID >= kColorPictureFirst && item->CtlID < kColorPictureFirst + 5) {
        ShowColorModeControls(page, *s);
        return TRUE;
      }
      if (item->CtlID != kColorLinkPicture) return FALSE;
      DrawTransparentBitmap(page, UiState().pluginModule, kColorLinkPicture, kLinkPicture);
      return TRUE;
    }
    case WM_SETCURSOR: {
      const int over = GetDlgCtrlID(reinterpret_cast<HWND>(wparam));
      return s && (over == kColorLink || over == kColorLinkPicture) && SetLinkCursor(page, Capability(*s, u"TabLinkName"));
    }
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) != kColorLink) return FALSE;
      return reinterpret_cast<INT_PTR>(PaintLinkText(reinterpret_cast<HDC>(wparam)));
    case WM_HELP:
    case WM_CONTEXTMENU: return AnswerPsContextHelp(message, wparam, lparam);
    default: return FALSE;
  }
}
