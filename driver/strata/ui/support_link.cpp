/*
 * Runs the support link of a page, from its text and cursor to opening the address. The link name
 * and address are read again through the printer and the working DEVMODE's model name each time
 * they are needed, so nothing is kept here. Pages send their messages through
 * StrataAnswerLinkedPage, which also decides when the link font is released.
 */
#include "driver/strata/ui/support_link.h"

#include <string>

#include "driver/common/dialogs/device_settings.h"
#include "driver/common/dialogs/link_text.h"
#include "driver/strata/ui/page_notify.h"
#include "platform/ui/property_sheet.h"

namespace {

std::u16string Value(const StrataUiState* s, LPCWSTR key) {
  WCHAR model[33] = {};
  s->working->modelName.copy(model, 33);
  return ReadCapabilityValue(s->printer, model, key);
}

// Must run after the page has answered the notification, because it reads that answer from
// DWLP_MSGRESULT. FALSE to PSN_KILLACTIVE lets the page go; any other value keeps it open, and its
// font with it.
void ReleaseAfter(HWND page, LPARAM notify) {
  const auto* n = reinterpret_cast<const NMHDR*>(notify);
  if (!n) return;
  const bool left = n->code == static_cast<UINT>(PSN_KILLACTIVE) && GetWindowLongPtrW(page, DWLP_MSGRESULT) == FALSE;
  if (left || n->code == static_cast<UINT>(PSN_APPLY) || n->code == static_cast<UINT>(PSN_RESET)) DeleteLinkFont();
}

}  // namespace

void StrataShowSupportLink(HWND page, const StrataUiState* s) {
  ShowLinkText(page, kStrataLinkItem, Value(s, u"TabLinkName"), Value(s, u"TabURL"));
}

bool StrataAnswerSupportLink(HWND page, const StrataUiState* s, UINT message, WPARAM wparam, LPARAM lparam,
                             INT_PTR* answer) {
  if (!s || !s->working) return false;
  if (message == WM_SETCURSOR) {
    const auto over = reinterpret_cast<HWND>(wparam);
    if (over != GetDlgItem(page, kStrataLinkItem) && over != GetDlgItem(page, kStrataLogoItem)) return false;
    if (!SetLinkCursor(page, Value(s, u"TabURL"))) return false;
    *answer = TRUE;
    return true;
  }
  // The brush goes back as the procedure's own result, as dialogs require for this message.
  if (message == WM_CTLCOLORSTATIC && reinterpret_cast<HWND>(lparam) == GetDlgItem(page, kStrataLinkItem)) {
    *answer = reinterpret_cast<INT_PTR>(PaintLinkText(reinterpret_cast<HDC>(wparam)));
    return true;
  }
  return false;
}

void StrataOpenSupportLink(HWND page, const StrataUiState* s, int id) {
  // Only the link is tested for being enabled; a click on the logo goes straight on.
  if (id == kStrataLinkItem && !IsWindowEnabled(GetDlgItem(page, kStrataLinkItem))) return;
  OpenLinkAddress(page, Value(s, u"TabURL"));
}


INT_PTR StrataAnswerLinkedPage(HWND page, StrataUiState* s, UINT message, WPARAM wparam, LPARAM lparam,
                               DWORD helpContext, bool (*leave)(HWND, StrataUiState*)) {
  if (message == WM_NOTIFY) {
    const INT_PTR answer = StrataAnswerPageNotify(page, s, lparam, helpContext, leave);
    ReleaseAfter(page, lparam);
    return answer;
  }
  INT_PTR answer = FALSE;
  StrataAnswerSupportLink(page, s, message, wparam, lparam, &answer);
  return answer;
}
