// Combo box 141 of the setup page: the saved driver settings as the user
// sees them, choosing, saving and deleting one.

#include <string>
#include <vector>

#include "driver/core/language.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/page_defaults.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"

namespace {

constexpr int kSettingCombo = 141;
constexpr int kFontList = 1622;
constexpr WORD kNameDialog = 2100;
constexpr UINT kModelDefaultsText = 9604, kCurrentSettingsText = 9606;
constexpr UINT kListFull = 10301, kSettingNotSaved = 10305, kDeleteQuestion = 4119, kDeleteCaption = 3801;
constexpr SHORT kMaxEntries = 16;  // the two fixed entries included

// The buffer starts zeroed, so a load that writes nothing gives an empty string.
// DeleteDriverSetting relies on that to tell whether there is a question to ask.
std::u16string Text(const UiState* state, UINT id) {
  WCHAR text[129] = {};
  LoadResString(state->strings, id, text, 129);
  return text;
}

// CB_GETLBTEXTLEN counts without the terminating NUL but CB_GETLBTEXT writes it, so the buffer is
// one character longer and is trimmed afterwards. An index with no entry gives a negative length
// and so an empty name.
std::u16string ComboEntry(HWND dialog, int index) {
  const LRESULT n = SendDlgItemMessageW(dialog, kSettingCombo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0) return {};
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendDlgItemMessageW(dialog, kSettingCombo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

// Index and name have to change together: the combo works by index, while the INI entry and the
// file of a setting are found by the stored name.
void StoreSelection(HWND dialog, UiState* state, int index) {
  state->working->driverSettingIndex.set(static_cast<SHORT>(index));
  state->working->driverSettingName.set(ComboEntry(dialog, index).c_str());
}

}  // namespace

void FillDriverSettingCombo(HWND dialog, UiState* state) {
  const std::vector<std::u16string> names =
      FillDriverSettingList(state, Text(state, kModelDefaultsText).c_str(), Text(state, kCurrentSettingsText).c_str());
  SendDlgItemMessageW(dialog, kSettingCombo, CB_RESETCONTENT, 0, 0);
  for (const std::u16string& n : names)
    SendDlgItemMessageW(dialog, kSettingCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
  // The index is read only now because FillDriverSettingList may have put it back to 0.
  SendDlgItemMessageW(dialog, kSettingCombo, CB_SETCURSEL, static_cast<WPARAM>(state->working->driverSettingIndex.get()),
                      0);
}

BOOL OnDriverSettingSelected(HWND dialog, UiState* state) {
  const LRESULT chosen = SendDlgItemMessageW(dialog, kSettingCombo, CB_GETCURSEL, 0, 0);
  if (chosen < 0) return FALSE;
  const int index = static_cast<int>(chosen);
  // Compared before StoreSelection overwrites the old index. Picking the same entry again still
  // reloads it, but does not mark the page as changed.
  const bool changed = index != state->working->driverSettingIndex.get();
  // Stored before any loading, since LoadDriverSettingFile finds its file through the stored name.
  StoreSelection(dialog, state, index);
  BOOL result = FALSE;
  if (index == 0) {
    ResetAllPagesToDefaults(state);
    SendDlgItemMessageW(dialog, kFontList, LB_SETCURSEL, 0, 0);
    ResetFontDefaults(state, kModelDefaultsSource);
    InitFontDlgControls(dialog, state, 0);
    result = TRUE;
  } else if (index >= 2) {
    // The pages are filled even when the load fails, because the setting copies then hold the
    // model's own blocks. Index 1 takes neither branch, so the settings stay and the result is
    // FALSE.
    result = LoadDriverSettingFile(state);
    ApplyDriverSettingToPages(state);
  }
  // The pages' loaders rewrite the whole working copy but the choice.
  StoreSelection(dialog, state, index);
  if (changed) NotifyPageChanged(dialog);
  return result;
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so this does not run OnDriverSettingSelected. The stored
// name becomes the text of entry 1, and the name selected before is lost to later lookups.
void MarkDriverSettingModified(HWND dialog, UiState* state) {
  SendDlgItemMessageW(dialog, kSettingCombo, CB_SETCURSEL, 1, 0);
  StoreSelection(dialog, state, 1);
}

BOOL SaveDriverSettingAs(HWND dialog, UiState* state) {
  DriverDevmode& dm = *state->working;
  // The count includes the two fixed entries, so at most 14 saved settings fit: with 16 counted
  // the name dialog is not even opened.
  if (dm.driverSettingCount.get() >= kMaxEntries) {
    MessageBoxW(dialog, Text(state, kListFull).c_str(), nullptr, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  if (ResDialogBox(state->dialogs, kNameDialog, dialog, DriverSettingNameDlgProc, reinterpret_cast<LPARAM>(state)) != 1)
    return FALSE;
  WCHAR name[33];
  dm.driverSettingName.copy(name, 33);
  const LRESULT at = SendDlgItemMessageW(dialog, kSettingCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  SendDlgItemMessageW(dialog, kSettingCombo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  dm.driverSettingIndex.set(static_cast<SHORT>(at));
  dm.driverSettingCount.set(static_cast<SHORT>(dm.driverSettingCount.get() + 1));
  BOOL written = FALSE;
  // The order matters. The entry must be listed first because the file's path comes from its
  // number, and the snapshot must fill the setting copies before they are written out.
  if (AddDriverSettingEntry(state)) {
    SnapshotSettingsToModelEntry(state);
    written = WriteDriverSettingFile(state);
  } else {
    // Not listed: the entry goes again and the choice falls back to the
    // current settings.
    SendDlgItemMessageW(dialog, kSettingCombo, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
    dm.driverSettingCount.set(static_cast<SHORT>(dm.driverSettingCount.get() - 1));
    // This replaces the index and name stored for the entry that was just taken out.
    MarkDriverSettingModified(dialog, state);
  }
  // The user hears that the setting will not be there next time (the
  // machine's data folder cannot be written).
  if (!written) MessageBoxW(dialog, Text(state, kSettingNotSaved).c_str(), nullptr, MB_OK | MB_ICONWARNING);
  SetFocus(GetDlgItem(dialog, kSettingCombo));
  NotifyPageChanged(dialog);
  return written;
}

BOOL DeleteDriverSetting(HWND dialog, UiState* state) {
  DriverDevmode& dm = *state->working;
  const SHORT index = dm.driverSettingIndex.get();
  // Indexes 0 and 1 are the fixed entries and cannot be deleted.
  if (index < 2) return FALSE;
  const std::u16string question = Text(state, kDeleteQuestion);
  if (!question.empty() &&
      MessageBoxW(dialog, question.c_str(), Text(state, kDeleteCaption).c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
    return FALSE;
  // Must come before MarkDriverSettingModified, which overwrites the name this lookup uses. The
  // combo string goes by the index saved above for the same reason.
  if (!RemoveDriverSettingEntry(state)) return FALSE;
  SendDlgItemMessageW(dialog, kSettingCombo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  MarkDriverSettingModified(dialog, state);
  dm.driverSettingCount.set(static_cast<SHORT>(dm.driverSettingCount.get() - 1));
  NotifyPageChanged(dialog);
  return TRUE;
}
