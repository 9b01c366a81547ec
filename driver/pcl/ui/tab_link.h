#pragma once
// What the job option and image pages share: the model section's values of
// the capability file, and the web link (picture 60 and text 70) with its
// hand cursor and blue underlined text, opened in the browser.

#include <string>

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

// The model section's value of `key`; empty when the printer has no
// capability file or the section no such key.
std::u16string CapabilityText(UiState* state, LPCWSTR key);

// Picture 60 with bitmap 330, text 70 with the link name when the section
// names both the name and the address, else hidden; the link font made once.
void ShowTabLink(HWND page, UiState* state);
// Clicks on 60 and 70 (70 only while enabled), WM_SETCURSOR over them and
// WM_CTLCOLORSTATIC of 70; true when the message was the link's, with the
// dialog result in *result.
bool AnswerTabLink(HWND page, UiState* state, UINT message, WPARAM wparam, LPARAM lparam, INT_PTR* result);
// The link font, at the page's PSN_KILLACTIVE, PSN_APPLY and PSN_RESET.
void DeleteTabLinkFont();
