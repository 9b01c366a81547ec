// The least forms of the property pages, dialogs and lists the sheets
// open: enough for a sheet to open, take the user's choices through the
// option check and the saved-setting routines, and end. The full pages
// replace these in place.

#include "driver/pcl/ui/sheet_pages.h"

#include <algorithm>
#include <string>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/model_lists.h"
#include "driver/pcl/ui/option_constraints.h"
#include "driver/pcl/ui/page_helpers.h"
#include "driver/pcl/ui/property_sheets.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace {

// Controls of the pages.
constexpr int kCopies = 227, kBinCombo = 242, kStapleCombo = 245;
constexpr int kColour = 321, kMono = 322;
constexpr int kDuplexUnit = 414, kStorage = 415, kFinisher = 417;
constexpr int kNameLabel = 2110, kNameEdit = 2111, kKeepPaper = 2112;
constexpr DWORD kStapling = 0x10;

void AddEntry(HWND page, int id, LPCWSTR text, LONG_PTR data, LONG_PTR current) {
  const LRESULT at = SendDlgItemMessageW(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  SendDlgItemMessageW(page, id, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
  if (data == current) SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// Output bins with the finisher installed only where it adds them.
void FillJobOptionPage(HWND page, UiState* s) {
  const DriverDevmode& dm = *s->working;
  SendDlgItemMessageW(page, kBinCombo, CB_RESETCONTENT, 0, 0);
  AddEntry(page, kBinCombo, u"Face Down", 0, dm.outputBin.get());
  AddEntry(page, kBinCombo, u"Face Up", 1, dm.outputBin.get());
  if (dm.installedOptions.get() & kOptFinisher) {
    AddEntry(page, kBinCombo, u"Finisher 1", 17, dm.outputBin.get());
    AddEntry(page, kBinCombo, u"Finisher 2", 18, dm.outputBin.get());
  }
  SendDlgItemMessageW(page, kStapleCombo, CB_RESETCONTENT, 0, 0);
  const LONG_PTR staple = (dm.finishing.get() & kStapling) ? 1 : 0;
  AddEntry(page, kStapleCombo, u"Off", 0, staple);
  if (dm.installedOptions.get() & kOptFinisher) AddEntry(page, kStapleCombo, u"Staple", 1, staple);
  SetDlgItemInt(page, kCopies, static_cast<UINT>(dm.pub.dmCopies.get()), FALSE);
}

INT_PTR JobOptionCommand(HWND page, UiState* s, int id, int code) {
  DriverDevmode& dm = *s->working;
  if (code != CBN_SELCHANGE || (id != kBinCombo && id != kStapleCombo)) return FALSE;
  const LRESULT value = SelectedItemData(page, id);
  if (value < 0) return TRUE;
  OptionChoice c = CurrentOptionChoice(s);
  if (id == kBinCombo) c.outputBin = static_cast<SHORT>(value);
  else c.finishing = value ? (c.finishing | kStapling) : (c.finishing & ~kStapling);
  // The check may correct the bin or drop the finishing in the working
  // copy: the choice is stored first, so that its corrections win.
  const SHORT bin = dm.outputBin.get();
  const DWORD finishing = dm.finishing.get();
  dm.outputBin.set(c.outputBin);
  dm.finishing.set(c.finishing);
  if (OfferChange(page, s, 0, static_cast<WORD>(value), c)) {
    PageChanged(page, s);
  } else {
    dm.outputBin.set(bin);
    dm.finishing.set(finishing);
  }
  FillJobOptionPage(page, s);
  return TRUE;
}

}  // namespace

INT_PTR CALLBACK JobOptionDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  UiState* s = PageState(page);
  switch (message) {
    case WM_INITDIALOG:
      if ((s = AttachPageState(page, lparam))) FillJobOptionPage(page, s);
      return FALSE;
    case WM_COMMAND: return s ? JobOptionCommand(page, s, LOWORD(wparam), HIWORD(wparam)) : FALSE;
    case WM_NOTIFY: return AnswerPageNotify(page, s, lparam, false);
    default: return FALSE;
  }
}

INT_PTR CALLBACK ImageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  UiState* s = PageState(page);
  switch (message) {
    case WM_INITDIALOG:
      if ((s = AttachPageState(page, lparam))) {
        const bool colour = s->working->colorOutput.get() != 0;
        CheckDlgButton(page, kColour, colour ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(page, kMono, colour ? BST_UNCHECKED : BST_CHECKED);
      }
      return FALSE;
    case WM_COMMAND:
      if (s && HIWORD(wparam) == BN_CLICKED && (LOWORD(wparam) == kColour || LOWORD(wparam) == kMono)) {
        // A monochrome model prints no colour.
        const bool colour = LOWORD(wparam) == kColour && !(s->caps.flags.get() & kCapMonochrome);
        s->working->colorOutput.set(colour ? 1 : 0);
        PageChanged(page, s);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY: return AnswerPageNotify(page, s, lparam, false);
    default: return FALSE;
  }
}

INT_PTR CALLBACK DeviceSettingsPageDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  UiState* s = PageState(page);
  struct Box {
    int id;
    WORD bit;
  };
  static constexpr Box kBoxes[] = {{kDuplexUnit, kOptDuplexUnit}, {kStorage, kOptHardDisk}, {kFinisher, kOptFinisher}};
  switch (message) {
    case WM_INITDIALOG:
      if ((s = AttachPageState(page, lparam)))
        for (const Box& b : kBoxes)
          CheckDlgButton(page, b.id, (s->working->installedOptions.get() & b.bit) ? BST_CHECKED : BST_UNCHECKED);
      return FALSE;
    case WM_COMMAND: {
      if (!s || HIWORD(wparam) != BN_CLICKED || !s->mayChange) return FALSE;
      for (const Box& b : kBoxes) {
        if (LOWORD(wparam) != b.id) continue;
        DriverDevmode& dm = *s->working;
        const WORD options = static_cast<WORD>(dm.installedOptions.get() ^ b.bit);
        dm.installedOptions.set(options);
        CheckDlgButton(page, b.id, (options & b.bit) ? BST_CHECKED : BST_UNCHECKED);
        if (b.bit == kOptDuplexUnit && !(options & kOptDuplexUnit)) {
          dm.pub.dmDuplex.set(1);
          if (dm.layoutMode.get() == 1) dm.layoutMode.set(0);
        }
        if (b.bit == kOptFinisher && !(options & kOptFinisher)) {
          if (dm.outputBin.get() == 17 || dm.outputBin.get() == 18) dm.outputBin.set(1);
          dm.finishing.set(0);
        }
        // Changed while the options differ from those the sheet opened with.
        if (options != s->startDm.installedOptions.get()) s->flags |= kUiSettingsChanged;
        else s->flags &= static_cast<WORD>(~kUiSettingsChanged);
        NotifyPageChanged(page);
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      const auto* n = reinterpret_cast<const NMHDR*>(lparam);
      if (s && n && n->code == PSN_RESET) s->flags &= static_cast<WORD>(~kUiSettingsChanged);
      return TRUE;
    }
    default: return FALSE;
  }
}

INT_PTR CALLBACK SupportPageDlgProc(HWND page, UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_INITDIALOG) AttachPageState(page, lparam);
  return message == WM_NOTIFY ? TRUE : FALSE;
}

INT_PTR CALLBACK DriverSettingNameDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* s = reinterpret_cast<UiState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  auto warn = [&](UINT id) {
    WCHAR text[256] = {};
    LoadResString(s->strings, id, text, 256);
    MessageBoxW(dialog, text, nullptr, MB_OK | MB_ICONWARNING);
  };
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<UiState*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      if (!s) return TRUE;
      static const ItemText kTexts[] = {{kNameLabel, 9605}, {kKeepPaper, 9600}, {0xFFFFFFFFu, 0}};
      SetDlgItemTextsFromTable(dialog, kTexts, s->strings);
      WCHAR title[128] = {};
      if (LoadResString(s->strings, 10304, title, 128) > 0) SetWindowTextW(dialog, title);
      SetDialogFont(dialog, s->dialogFont);
      CheckDlgButton(dialog, kKeepPaper, s->working->settingHasPaper.get() ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kKeepPaper && s) {
        CheckDlgButton(dialog, kKeepPaper, IsDlgButtonChecked(dialog, kKeepPaper) ? BST_UNCHECKED : BST_CHECKED);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (id != IDOK || !s) return FALSE;
      HWND edit = GetDlgItem(dialog, kNameEdit);
      std::u16string name(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, u'\0');
      name.resize(static_cast<size_t>(std::max(0, GetWindowTextW(edit, name.data(), static_cast<int>(name.size())))));
      const size_t first = name.find_first_not_of(u" \t");
      name = first == std::u16string::npos ? std::u16string() : name.substr(first, name.find_last_not_of(u" \t") - first + 1);
      if (DriverSettingNameExists(s, name.c_str())) warn(10302);
      else if (name.size() > kSettingNameChars) warn(10300);
      else if (name.empty()) warn(10303);
      else {
        s->working->driverSettingName.set(name.c_str());
        s->working->settingHasPaper.set(IsDlgButtonChecked(dialog, kKeepPaper) ? 1 : 0);
        EndDialog(dialog, IDOK);
      }
      return TRUE;
    }
    default: return FALSE;
  }
}

// The lists start empty; their loaders fill them from the printer data.
BOOL LoadOverlayDefinitions(UiState*) { return TRUE; }
void InitFontDlgControls(HWND, UiState*, int) {}

BOOL UpdateDeviceOptionsFromPrinter(HANDLE, LPCWSTR, LPVOID, LPVOID) { return FALSE; }
