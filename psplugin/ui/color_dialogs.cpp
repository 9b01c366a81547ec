#include "psplugin/ui/color_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/format.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"
#include "psplugin/ui/color_page.h"
#include "psplugin/ui/color_settings.h"
#include "psplugin/ui/pictures.h"
#include "psplugin/ui/help_topics.h"
#include "psplugin/ui/sheet_dialog.h"
#include "psplugin/ui/sheet_state.h"
#include "psplugin/ui/ui_messages.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

constexpr UINT kWarningCaption = 10041;
constexpr int kOfficePicture = 1214;

bool Present(const PsUiSheetState& s, int entry) {
  return s.itemIndex[entry] != kNoItem && s.param && s.itemIndex[entry] < s.param->cDrvOptItems;
}

bool NoPermission(const PsUiSheetState& s) { return s.init && (s.init->dwFlags & DM_NOPERMISSION); }

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

void Fill(HWND dialog, int id, const PsUiSheetState& s, int entry) {
  if (!Present(s, entry)) return;
  const OPTITEM& item = s.param->pDrvOptItems[s.itemIndex[entry]];
  if (!item.pOptType || !item.pOptType->pOptParam) return;
  for (WORD k = 0; k < item.pOptType->Count; ++k)
    SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.pOptType->pOptParam[k].pData));
}

LONG Chosen(HWND dialog, int id) { return static_cast<LONG>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

void NotifyParent(HWND dialog) {
  HWND parent = GetParent(dialog);
  SendMessageW(GetParent(parent), PSM_CHANGED, reinterpret_cast<WPARAM>(parent), 0);
}

// Working values: the item map entries a dialog shows, copied at opening.
struct Working {
  std::vector<int> entries;
  LONG value[kItemMapEntries] = {};
  void Take(const PsUiSheetState& s) {
    for (int e : entries) value[e] = s.itemSel[e];
  }
  LONG& operator[](int entry) { return value[entry]; }
};

const std::vector<int> kAdvancedEntries{kMapAlwaysPrintHalftone, kMapOverPrint, kMapScreenObo, kMapSeparationOrder,
                                        kMapSpecialColorSpace};
const std::vector<int> kOfficeEntries{kMapBlackSubstitution, kMapColorRenderStyle, kMapTargetColor};
const std::vector<int> kGraphicEntries{kMapColorIcms, 57, 58, 59, 60, 61, 62, 63, 64, 65, kMapColorRenderDict,
                                       kMapBlackSubGray};

// A dialog's working values live on its window (GWLP_USERDATA: the frame
// keeps the sheet state in DWLP_USER), from its set-up to WM_DESTROY, so
// that two sheets' dialogs open at once keep apart.
struct DialogWork {
  Working values;
  DWORD correction = 0;  // Office only
};

DialogWork& WorkOf(HWND dialog) {
  static DialogWork none{};
  auto* work = reinterpret_cast<DialogWork*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  return work ? *work : none;
}

Working& OpenWork(HWND dialog, const std::vector<int>& entries, const PsUiSheetState& s) {
  auto* work = new DialogWork{Working{entries}};
  delete reinterpret_cast<DialogWork*>(SetWindowLongPtrW(dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(work)));
  work->values.Take(s);
  return work->values;
}

// ---- Advanced --------------------------------------------------------------

void ShowAdvanced(HWND dialog, PsUiSheetState& s) {
  Working& advanced = WorkOf(dialog).values;
  for (auto [id, entry] : {std::pair{kOverprint, +kMapOverPrint}, std::pair{kGreyHalftones, +kMapScreenObo},
                           std::pair{kAlwaysHalftone, +kMapAlwaysPrintHalftone},
                           std::pair{kSpecialColorSpace, +kMapSpecialColorSpace}})
    ShowDlgItemRange(dialog, id, id, Present(s, entry));
  if (Present(s, kMapAlwaysPrintHalftone) && s.itemSel[kMapResolution] == 0) Enable(dialog, kAlwaysHalftone, false);
  if (Present(s, kMapSeparationOrder)) {
    SendDlgItemMessageW(dialog, kSeparationList, CB_SETCURSEL, static_cast<WPARAM>(advanced[kMapSeparationOrder]), 0);
  } else {
    ShowDlgItemRange(dialog, kSeparationLabel, kSeparationList, FALSE);
  }
  if (s.itemSel[kMapControl] == 4) EnableDlgItemRange(dialog, kSeparationLabel, kSeparationList, FALSE);
  Check(dialog, kAlwaysHalftone, advanced[kMapAlwaysPrintHalftone] == 0);
  Check(dialog, kOverprint, advanced[kMapOverPrint] == 1);
  Check(dialog, kGreyHalftones, advanced[kMapScreenObo] == 0);
  Check(dialog, kSpecialColorSpace, advanced[kMapSpecialColorSpace] == 0);
}

bool AdvancedCommand(HWND dialog, PsUiSheetState& s, int id, UINT code) {
  Working& advanced = WorkOf(dialog).values;
  switch (id) {
    case kSpecialColorSpace: {
      const LONG previous = advanced[kMapSpecialColorSpace];
      advanced[kMapSpecialColorSpace] = Checked(dialog, id) ? 0 : 1;
      if (advanced[kMapSpecialColorSpace] == 1 && s.itemSel[kMapSpecialColorControl] == 5) {
        if (ShowResourceMessage(dialog, kSpecialColorWarning, kWarningCaption, MB_OKCANCEL | MB_ICONWARNING) == IDOK) {
          s.itemSel[kMapSpecialColorControl] = 0;
        } else {
          advanced[kMapSpecialColorSpace] = previous;
          Check(dialog, id, previous == 0);
        }
      }
      return true;
    }
    case kSeparationList:
      if (code != CBN_SELCHANGE) return false;
      advanced[kMapSeparationOrder] = Chosen(dialog, id);
      return true;
    case kColorDialogDefaults:
      if (Present(s, kMapOverPrint)) Check(dialog, kOverprint, false);
      if (Present(s, kMapScreenObo)) Check(dialog, kGreyHalftones, true);
      if (Present(s, kMapAlwaysPrintHalftone)) Check(dialog, kAlwaysHalftone, true);
      if (Present(s, kMapSpecialColorSpace)) Check(dialog, kSpecialColorSpace, true);
      advanced[kMapSpecialColorSpace] = 0;
      advanced[kMapSeparationOrder] = 0;
      SendDlgItemMessageW(dialog, kSeparationList, CB_SETCURSEL, 0, 0);
      return true;
    case IDOK:
      if (Present(s, kMapAlwaysPrintHalftone)) s.itemSel[kMapAlwaysPrintHalftone] = Checked(dialog, kAlwaysHalftone) ? 0 : 1;
      if (Present(s, kMapOverPrint)) s.itemSel[kMapOverPrint] = Checked(dialog, kOverprint) ? 1 : 0;
      if (Present(s, kMapScreenObo)) s.itemSel[kMapScreenObo] = Checked(dialog, kGreyHalftones) ? 0 : 1;
      if (Present(s, kMapSeparationOrder)) s.itemSel[kMapSeparationOrder] = advanced[kMapSeparationOrder];
      s.itemSel[kMapSpecialColorSpace] = advanced[kMapSpecialColorSpace];
      EndDialog(dialog, 1);
      return true;
    case IDCANCEL: EndDialog(dialog, 0); return true;
    default: return false;
  }
}

// ---- Office Color Details --------------------------------------------------

void InitOffice(HWND dialog, PsUiSheetState& s) {
  DialogWork& work = WorkOf(dialog);
  work.correction = s.correctionWord;
  Fill(dialog, kInkSimulation, s, kMapTargetColor);
  if (!Present(s, kMapColorRenderStyle)) {
    DestroyDlgItemRange(dialog, 1260, 1268);
    return;
  }
  Fill(dialog, kRgbSetting, s, kMapColorRenderStyle);
  const std::u16string ccm = CcmInfoFilePath(s);
  int listed = 0;
  for (const char16_t* section : {u"Color", u"Gamma"}) {
    const UINT count = ccm.empty() ? 0 : GetPrivateProfileIntW(section, u"SettingNum", 0, ccm.c_str());
    for (UINT i = 0; i < std::min<UINT>(count, 256); ++i) {
      const UINT id = GetPrivateProfileIntW(section, ze::FormatW(u"SettingID%u", i).c_str(), 0, ccm.c_str());
      WCHAR name[66] = {};
      GetPrivateProfileStringW(section, ze::FormatW(u"SettingName%u", id).c_str(), u"", name, 66, ccm.c_str());
      if (!name[0]) continue;
      const LRESULT at = SendDlgItemMessageW(dialog, kCorrectionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      const LPARAM data = (id & 0xFF) + (section[0] == u'G' ? 256 : 0);
      SendDlgItemMessageW(dialog, kCorrectionList, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
      ++listed;
    }
  }
  if (listed == 0 && ccm.empty()) DestroyDlgItemRange(dialog, kUseCorrection, kCorrectionList);
}

void RefreshOffice(HWND dialog, PsUiSheetState& s) {
  DialogWork& work = WorkOf(dialog);
  SendDlgItemMessageW(dialog, kInkSimulation, CB_SETCURSEL, static_cast<WPARAM>(work.values[kMapTargetColor]), 0);
  SendDlgItemMessageW(dialog, kRgbSetting, CB_SETCURSEL, static_cast<WPARAM>(work.values[kMapColorRenderStyle]), 0);
  if (Present(s, kMapBlackSubstitution))
    CheckRadioButton(dialog, kBlackFinishFirst, kBlackFinishFirst + 2,
                     kBlackFinishFirst + static_cast<int>(std::clamp<LONG>(work.values[kMapBlackSubstitution], 0, 2)));
  if (Present(s, kMapColorRenderStyle) && GetDlgItem(dialog, kCorrectionList)) {
    const int count = static_cast<int>(SendDlgItemMessageW(dialog, kCorrectionList, CB_GETCOUNT, 0, 0));
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i)
      if (static_cast<DWORD>(SendDlgItemMessageW(dialog, kCorrectionList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) ==
          (work.correction & 0xFFFF))
        chosen = i;
    if (chosen < 0 && count > 0) {
      chosen = 0;
      work.correction = static_cast<DWORD>(SendDlgItemMessageW(dialog, kCorrectionList, CB_GETITEMDATA, 0, 0)) & 0xFFFF;
    }
    SendDlgItemMessageW(dialog, kCorrectionList, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    const bool flag = (work.correction >> 16) != 0;
    Enable(dialog, kRgbSetting, !flag);
    Enable(dialog, kCorrectionList, flag);
    Enable(dialog, kUseCorrection, count > 0);
    Check(dialog, kUseCorrection, flag && count > 0);
  }
  if (NoPermission(s)) Enable(dialog, kColorDialogDefaults, false);
  DrawFramedDib(dialog, UiState().pluginModule, s.itemSel[kMapControl] == 4 ? 6051 : 6050, kOfficePicture);
}

bool OfficeCommand(HWND dialog, PsUiSheetState& s, int id, UINT code) {
  DialogWork& work = WorkOf(dialog);
  if (id >= kBlackFinishFirst && id <= kBlackFinishFirst + 2) {
    work.values[kMapBlackSubstitution] = id - kBlackFinishFirst;
    return true;
  }
  switch (id) {
    case kInkSimulation:
    case kRgbSetting:
      if (code != CBN_SELCHANGE) return false;
      work.values[id == kInkSimulation ? kMapTargetColor : kMapColorRenderStyle] = Chosen(dialog, id);
      if (id == kRgbSetting) RefreshOffice(dialog, s);
      break;
    case kUseCorrection:
      if (Checked(dialog, id))
        work.correction |= kGammaFlag;
      else
        work.correction &= 0xFFFF;
      RefreshOffice(dialog, s);
      break;
    case kCorrectionList: {
      if (code != CBN_SELCHANGE) return false;
      const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
      if (at < 0) return true;
      work.correction = (work.correction & 0xFFFF0000u) |
                     (static_cast<DWORD>(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)) & 0xFFFF);
      break;
    }
    case kColorDialogDefaults:
      work.values[kMapColorRenderStyle] = work.values[kMapTargetColor] = work.values[kMapBlackSubstitution] = 0;
      work.correction = 0;
      RefreshOffice(dialog, s);
      break;
    case IDOK:
      s.itemSel[kMapTargetColor] = work.values[kMapTargetColor];
      if (Present(s, kMapBlackSubstitution)) s.itemSel[kMapBlackSubstitution] = work.values[kMapBlackSubstitution];
      if (Present(s, kMapColorRenderStyle)) s.itemSel[kMapColorRenderStyle] = work.values[kMapColorRenderStyle];
      s.correctionWord = work.correction;
      NotifyParent(dialog);
      EndDialog(dialog, 1);
      return true;
    case IDCANCEL: EndDialog(dialog, 0); return true;
    default: return false;
  }
  NotifyParent(dialog);
  return true;
}

// ---- Graphics Pro Details --------------------------------------------------

constexpr int kGraphicLists[][2] = {{kIntentList, kMapColorRenderDict}, {kGraphicBlackFinish, kMapBlackSubGray},
                                    {kRgbProfile, 58},  {kCmykInputProfile, 59}, {kCmykLinkProfile, 60},
                                    {kOutputProfile, 61}, {kSimulationProfile, 62}};

void RefreshGraphic(HWND dialog, PsUiSheetState& s) {
  Working& graphic = WorkOf(dialog).values;
  const LONG m = graphic[kMapColorIcms], k = graphic[57];
  const bool matching = m == 0 || m == 1;
  ShowDlgItemRange(dialog, 1656, 1677, matching);
  ShowDlgItemRange(dialog, 1680, 1684, m == 0);
  ShowDlgItemRange(dialog, 1690, 1691, m == 1);
  ShowDlgItemRange(dialog, 1698, 1698, m == 0 && k == 1);
  ShowDlgItemRange(dialog, 1696, 1696, m == 1 || (m == 0 && k == 0));
  ShowDlgItemRange(dialog, 1697, 1697, m == 1);
  ShowDlgItemRange(dialog, 1695, 1695, m == 0);
  if (m == 0) CheckRadioButton(dialog, kProfileKindFirst, kProfileKindFirst + 1, kProfileKindFirst + static_cast<int>(std::clamp<LONG>(k, 0, 1)));
  CheckRadioButton(dialog, kMatchingFirst, kMatchingFirst + 4, kMatchingFirst + static_cast<int>(std::clamp<LONG>(m, 0, 4)));
  const bool link = m == 0 && k == 1;
  Enable(dialog, kPreserveBlack, !link && matching);
  Enable(dialog, kCmykInputProfile, !link && m == 0);
  Enable(dialog, kCmykLinkProfile, link);
  Check(dialog, kPreserveBlack, graphic[64] == 0);
  Check(dialog, kPureBlack, graphic[63] == 0);
  SendDlgItemMessageW(dialog, kPrecisionBar, TBM_SETPOS, TRUE, graphic[65]);
  for (const auto& [id, entry] : kGraphicLists)
    SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(graphic[entry]), 0);
  if (graphic[61] == 0) EnableDlgItemRange(dialog, kIntentLabel, kIntentList, FALSE);
  if (NoPermission(s)) Enable(dialog, kColorDialogDefaults, false);
}

bool GraphicCommand(HWND dialog, PsUiSheetState& s, int id, UINT code) {
  Working& graphic = WorkOf(dialog).values;
  if (id >= kMatchingFirst && id <= kMatchingFirst + 4) {
    graphic[kMapColorIcms] = id - kMatchingFirst;
  } else if (id >= kProfileKindFirst && id <= kProfileKindFirst + 1) {
    graphic[57] = id - kProfileKindFirst;
  } else if (id == kPureBlack || id == kPreserveBlack) {
    graphic[id == kPureBlack ? 63 : 64] = Checked(dialog, id) ? 0 : 1;
    return true;
  } else if (id == kColorDialogDefaults) {
    for (int e : graphic.entries) graphic[e] = 0;
    graphic[65] = 2;
  } else if (id == IDOK) {
    for (int e : graphic.entries) s.itemSel[e] = graphic[e];
    NotifyParent(dialog);
    EndDialog(dialog, 1);
    return true;
  } else if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return true;
  } else {
    for (const auto& [list, entry] : kGraphicLists) {
      if (id != list) continue;
      if (code != CBN_SELCHANGE && id != kGraphicBlackFinish) return false;
      graphic[entry] = Chosen(dialog, id);
      if (id != kGraphicBlackFinish) RefreshGraphic(dialog, s);
      return true;
    }
    return false;
  }
  RefreshGraphic(dialog, s);
  return true;
}

template <typename Init, typename Command>
INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, Init init, Command command) {
  if (message == WM_DESTROY) delete reinterpret_cast<DialogWork*>(SetWindowLongPtrW(dialog, GWLP_USERDATA, 0));
  return SheetDialogProc(
      dialog, message, wparam, lparam, [](const PsUiSheetState&) { return true; }, init, command,
      [](HWND d, PsUiSheetState&, UINT m, WPARAM, LPARAM l) -> INT_PTR {
        if (m != WM_HSCROLL || reinterpret_cast<HWND>(l) != GetDlgItem(d, kPrecisionBar)) return FALSE;
        WorkOf(d).values[65] = static_cast<LONG>(SendDlgItemMessageW(d, kPrecisionBar, TBM_GETPOS, 0, 0));
        return TRUE;
      });
}

}  // namespace

INT_PTR CALLBACK AdvancedColorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return DialogProc(
      dialog, message, wparam, lparam,
      [](HWND d, PsUiSheetState& s) {
        OpenWork(d, kAdvancedEntries, s);
        Fill(d, kSeparationList, s, kMapSeparationOrder);
        ShowAdvanced(d, s);
      },
      AdvancedCommand);
}

INT_PTR CALLBACK OfficeColorDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return DialogProc(
      dialog, message, wparam, lparam,
      [](HWND d, PsUiSheetState& s) {
        OpenWork(d, kOfficeEntries, s);
        InitOffice(d, s);
        RefreshOffice(d, s);
        UiState().uiStateFlags |= kUiPageInitialised;
      },
      OfficeCommand);
}

INT_PTR CALLBACK GraphicProDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  return DialogProc(
      dialog, message, wparam, lparam,
      [](HWND d, PsUiSheetState& s) {
        OpenWork(d, kGraphicEntries, s);
        for (const auto& [id, entry] : kGraphicLists) Fill(d, id, s, entry);
        SendDlgItemMessageW(d, kPrecisionBar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 2));
        RefreshGraphic(d, s);
        UiState().uiStateFlags |= kUiPageInitialised;
      },
      GraphicCommand);
}
