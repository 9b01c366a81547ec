/*
 * Runs the conflict dialog for any family through its table of functions, so nothing here depends
 * on how a family's state is laid out. WM_INITDIALOG stores the state pointer, sets the texts and
 * picture, and lets `fill` add the rows; OK later calls `apply` on the same state, which must
 * therefore outlive the dialog.
 */
#include "driver/common/dialogs/conflict_dialog.h"

#include "driver/common/dialogs/change_list.h"
#include "driver/common/dialogs/dialog_basics.h"
#include "platform/strings/format.h"

namespace {

constexpr int kPicture = 2210, kReason = 2211;
constexpr UINT kSetPicture = 1025;

}  // namespace

INT_PTR ConflictDialogProc(const ConflictDialogFamily& family, HWND dialog, UINT message, WPARAM wparam,
                           LPARAM lparam) {
  auto* state = reinterpret_cast<void*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<void*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      if (!state || !family.ready(state)) return TRUE;
      HMODULE strings = family.strings(state);
      SetDialogTitle(dialog, 3801, strings);
      SetFontOnDialog(dialog, family.font(dialog, state));
      // Here 2210 and 2211 are string ids; kPicture and kReason use the same numbers for controls.
      SetDialogTexts(dialog, {{IDOK, 2210}, {IDCANCEL, 2211}}, strings);
      const std::u16string reason = ze::FormatW(family.text(state, family.reasonFormat(state)).c_str(),
                                                family.text(state, family.changeText(state)).c_str());
      SetDlgItemTextW(dialog, kReason, reason.c_str());
      SendDlgItemMessageW(dialog, kPicture, kSetPicture, reinterpret_cast<WPARAM>(family.pictures(state)), 294);
      // The columns must exist before `fill` adds rows to them.
      InitChangeListColumns(dialog, strings);
      family.fill(dialog, state);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id != IDOK && id != IDCANCEL) return FALSE;
      if (id == IDOK && state && family.ready(state)) family.apply(state);
      EndDialog(dialog, id);
      return TRUE;
    }
    default: return FALSE;
  }
}
