/*
 * Keeps a UiState pointer in each page's DWLP_USER and builds the shared steps of a page on it.
 * AttachPageState stores the pointer first, and PageState reads it back for later messages. A
 * change is described by CurrentOptionChoice, judged through OfferChange and, once it stands,
 * reported by PageChanged. AnswerPageNotify ends the round by raising or clearing
 * kUiSettingsChanged.
 */
#include "driver/pcl/ui/page_helpers.h"

#include "driver/common/dialogs/warning.h"
#include "driver/core/language.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/driver_settings.h"
#include "driver/pcl/ui/property_sheets.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"

UiState* PageState(HWND page) { return reinterpret_cast<UiState*>(GetWindowLongPtrW(page, DWLP_USER)); }

UiState* AttachPageState(HWND page, LPARAM lparam) {
  const auto* d = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
  auto* state = d ? reinterpret_cast<UiState*>(d->lParam) : nullptr;
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  // A null parameter or a null lParam leaves DWLP_USER at zero and returns null. The font comes
  // from the parent sheet and stays in the state, where dialogs opened later, such as paper feed,
  // pick it up.
  if (state) {
    state->dialogFont = static_cast<WPARAM>(SendMessageW(GetParent(page), WM_GETFONT, 0, 0));
    SetDialogFont(page, state->dialogFont);
  }
  return state;
}

OptionChoice CurrentOptionChoice(UiState* s) {
  const DriverDevmode& dm = *s->working;
  const WORD paper = static_cast<WORD>(dm.pub.dmPaperSize.get());
  return {GetOutputPaperRow(s, paper, static_cast<WORD>(dm.fitPaperId.get())),
          static_cast<WORD>(dm.pub.dmDefaultSource.get()),
          dm.mediaType,
          dm.pub.dmDuplex.get(),
          dm.outputBin.get(),
          dm.layoutMode.get(),
          dm.installedOptions.get(),
          dm.paperFeed.get(),
          dm.finishing.get()};
}

bool OfferChange(HWND page, UiState* s, WORD code, WORD value, const OptionChoice& choice) {
  s->changedSetting = MAKELONG(code, value);
  return EvaluateOptionConstraints(page, s, choice) == IDOK;
}

void PageChanged(HWND page, UiState* s) {
  if (s->working->driverSettingIndex.get() != 1) MarkDriverSettingModified(page, s);
  NotifyPageChanged(page);
}

LRESULT SelectedItemData(HWND page, int id) {
  const LRESULT at = SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; that value must not go on as an entry
  // index.
  return at < 0 ? -1 : SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

INT_PTR AnswerPageNotify(HWND page, UiState* s, LPARAM lparam, bool saves) {
  const auto* n = reinterpret_cast<const NMHDR*>(lparam);
  if (!s || !n) return FALSE;
  if (n->code == PSN_APPLY) {
    s->flags |= kUiSettingsChanged;
    if (saves) ApplyUiStateToDevmode(s, TRUE);
  } else if (n->code == PSN_RESET) {
    s->flags &= static_cast<WORD>(~kUiSettingsChanged);
  }
  // Notifications other than apply and reset get this answer too, so PSN_KILLACTIVE, for one, lets
  // the user leave the page.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
  return TRUE;
}

int ShowPageWarning(HWND owner, UiState* s, UINT textId) { return ShowDialogWarning(owner, s->strings, textId); }

INT_PTR ForwardPaletteMessage(HWND page, UINT message, int picture) {
  if (message == WM_NCPAINT) UpdateWindow(page);
  SetWindowLongPtrW(page, DWLP_MSGRESULT, SendDlgItemMessageW(page, picture, WM_QUERYNEWPALETTE, 0, 0));
  return TRUE;
}
