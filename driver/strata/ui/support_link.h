#pragma once
// The support link (item 70) and the maker's logo (item 60) of the Strata
// job options and image pages: the link text and address from the model's
// capability section ("TabLinkName", "TabURL").

#include "driver/strata/ui/strata_ui.h"
#include "platform/ui/window.h"

constexpr int kStrataLogoItem = 60, kStrataLinkItem = 70;

// Item 70 shown with the link name when both values are there, else hidden
// and disabled.
void StrataShowSupportLink(HWND page, const StrataUiState* s);
// WM_SETCURSOR over 60 or 70 and WM_CTLCOLORSTATIC of 70: true when the
// message was answered (`answer` is the dialog procedure's result).
bool StrataAnswerSupportLink(HWND page, const StrataUiState* s, UINT message, WPARAM wparam, LPARAM lparam,
                             INT_PTR* answer);
// WM_NOTIFY (the page's notifications, then the link font released after
// PSN_APPLY, PSN_RESET and a page left), WM_SETCURSOR and WM_CTLCOLORSTATIC
// of a page with the link: the dialog procedure's answer.
INT_PTR StrataAnswerLinkedPage(HWND page, StrataUiState* s, UINT message, WPARAM wparam, LPARAM lparam,
                               DWORD helpContext, bool (*leave)(HWND, StrataUiState*));
// A click on 60, or on 70 while it is enabled: the address opened.
void StrataOpenSupportLink(HWND page, const StrataUiState* s, int id);
