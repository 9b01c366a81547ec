// Combo box 141 of the setup page: the saved driver settings as the user
// sees them, and the name dialog of a new one (template 2100).

#include <string>
#include <vector>

#include "driver/core/language.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "driver/strata/ui/driver_settings.h"
#include "driver/strata/ui/page_controls.h"
#include "driver/strata/ui/setup_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"

namespace {

constexpr int kSettingList = 141;
constexpr int kNameEdit = 2111, kKeepPaper = 2112;
constexpr int kNameChars = 31;

std::u16string Entry(HWND page, int index) {
  const LRESULT n = SendDlgItemMessageW(page, kSettingList, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0) return {};
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendDlgItemMessageW(page, kSettingList, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

void SetIndexAndName(StrataUiState* s, int index, const std::u16string& name) {
  BYTE* dm = reinterpret_cast<BYTE*>(s->working);
  dm[kSettingIndexOffset] = static_cast<BYTE>(index);
  dm[kSettingIndexOffset + 1] = static_cast<BYTE>(index >> 8);
  for (size_t i = 0; i < 32; ++i) {
    const char16_t c = i < name.size() && i < 31 ? name[i] : u'\0';
    dm[kSettingNameOffset + 2 * i] = static_cast<BYTE>(c);
    dm[kSettingNameOffset + 2 * i + 1] = static_cast<BYTE>(c >> 8);
  }
}

std::u16string NameOf(const StrataUiState* s) {
  const BYTE* dm = reinterpret_cast<const BYTE*>(s->working);
  std::u16string name;
  for (size_t i = 0; i < 32; ++i) {
    const char16_t c = static_cast<char16_t>(dm[kSettingNameOffset + 2 * i] | (dm[kSettingNameOffset + 2 * i + 1] << 8));
    if (!c) break;
    name += c;
  }
  return name;
}

// What the name dialog keeps while it is open.
struct NameDialog {
  StrataUiState* state;
  std::u16string name;
  bool keepPaper;
};

constexpr UINT kSettingNotSaved = 10305;

void Warn(HWND dialog, const StrataUiState* s, UINT id) {
  MessageBoxW(dialog, StrataString(s, id, 256).c_str(), nullptr, MB_OK | MB_ICONWARNING);
}

}  // namespace

void StrataFillDriverSettingCombo(HWND page, StrataUiState* s) {
  const std::vector<std::u16string> names = StrataDriverSettingList(s);
  SendDlgItemMessageW(page, kSettingList, CB_RESETCONTENT, 0, 0);
  for (const std::u16string& n : names)
    SendDlgItemMessageW(page, kSettingList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  const int index = s->working->field1116.get();
  if (index > 1) StrataLoadDriverSettingFile(s);
  SendDlgItemMessageW(page, kSettingList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SetIndexAndName(s, index, Entry(page, index));
}

bool StrataOnDriverSettingSelected(HWND page, StrataUiState* s) {
  const LRESULT chosen = SendDlgItemMessageW(page, kSettingList, CB_GETCURSEL, 0, 0);
  if (chosen < 0) return false;
  const int index = static_cast<int>(chosen);
  const bool changed = index != s->working->field1116.get();
  const std::u16string name = Entry(page, index);
  StrataChooseDriverSetting(s, index, name.c_str());
  // The resets rewrite the whole working copy but the choice.
  SetIndexAndName(s, index, name);
  if (changed) StrataNotifyPageChanged(page);
  return index != 1;
}

void StrataMarkDriverSettingModified(HWND page, StrataUiState* s) {
  SendDlgItemMessageW(page, kSettingList, CB_SETCURSEL, 1, 0);
  SetIndexAndName(s, 1, Entry(page, 1));
}

BOOL StrataSaveDriverSettingAs(HWND page, StrataUiState* s) {
  const BYTE* dm = reinterpret_cast<const BYTE*>(s->working);
  if ((dm[kSettingCountOffset] | (dm[kSettingCountOffset + 1] << 8)) >= kMaxStrataSettings) {
    Warn(page, s, 10301);
    return FALSE;
  }
  if (ResDialogBox(s->modules.dialogs, 2100, page, StrataDriverSettingNameDlgProc, reinterpret_cast<LPARAM>(s)) != IDOK)
    return FALSE;
  const std::u16string name = NameOf(s);
  const BOOL written = StrataSaveDriverSettingNamed(s, name.c_str(), s->working->driverSettingInfo.get());
  // The user hears that the setting will not be there next time (the
  // machine's data folder cannot be written).
  if (!written) Warn(page, s, kSettingNotSaved);
  // The entry as typed: a refill from the list would read it back trimmed.
  const LRESULT at = SendDlgItemMessageW(page, kSettingList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  if (at >= 0) {
    SendDlgItemMessageW(page, kSettingList, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SetIndexAndName(s, static_cast<int>(at), name);
  }
  StrataNotifyPageChanged(page);
  return written;
}

BOOL StrataDeleteDriverSetting(HWND page, StrataUiState* s) {
  if (s->working->field1116.get() < 2) return FALSE;
  const std::u16string question = StrataString(s, 4119, 256);
  if (!question.empty() &&
      MessageBoxW(page, question.c_str(), StrataString(s, 3801).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
    return FALSE;
  if (!StrataDeleteChosenDriverSetting(s)) return FALSE;
  StrataFillDriverSettingCombo(page, s);
  StrataMarkDriverSettingModified(page, s);
  StrataNotifyPageChanged(page);
  return TRUE;
}

INT_PTR CALLBACK StrataDriverSettingNameDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* d = reinterpret_cast<NameDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      auto* s = reinterpret_cast<StrataUiState*>(lparam);
      if (!s || !s->working) return TRUE;
      d = new NameDialog{s, {}, s->working->driverSettingInfo.get() != 0};
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
      static const StrataItemText kTexts[] = {{2110, 9605}, {kKeepPaper, 9600}, {IDOK, 2210}, {IDCANCEL, 2211}, {-1, 0}};
      StrataSetItemTexts(dialog, kTexts, s->modules.strings);
      const std::u16string title = StrataString(s, 10304);
      if (!title.empty()) SetWindowTextW(dialog, title.c_str());
      SendDlgItemMessageW(dialog, kNameEdit, EM_LIMITTEXT, kNameChars, 0);
      StrataCheckItem(dialog, kKeepPaper, d->keepPaper);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!d) return FALSE;
      const int id = LOWORD(wparam);
      if (id == kNameEdit && HIWORD(wparam) == EN_CHANGE) {
        WCHAR text[96] = {};
        GetDlgItemTextW(dialog, kNameEdit, text, 96);
        d->name = text;
        return TRUE;
      }
      if (id == kKeepPaper) {
        d->keepPaper = !d->keepPaper;
        StrataCheckItem(dialog, kKeepPaper, d->keepPaper);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (id != IDOK) return FALSE;
      // The name is stored as typed: blanks are part of it.
      if (StrataDriverSettingNameExists(d->state, d->name.c_str())) Warn(dialog, d->state, 10302);
      else if (d->name.size() > static_cast<size_t>(kNameChars)) Warn(dialog, d->state, 10300);
      else if (d->name.empty()) Warn(dialog, d->state, 10303);
      else {
        SetIndexAndName(d->state, d->state->working->field1116.get(), d->name);
        d->state->working->driverSettingInfo.set(d->keepPaper ? 1 : 0);
        EndDialog(dialog, IDOK);
      }
      return TRUE;
    }
    case WM_DESTROY:
      delete d;
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default: return FALSE;
  }
}
