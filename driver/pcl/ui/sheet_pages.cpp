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
constexpr int kNameLabel = 2110, kNameEdit = 2111, kKeepPaper = 2112;

}  // namespace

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

