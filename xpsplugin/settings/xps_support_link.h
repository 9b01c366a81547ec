#pragma once
// The support link of the plug-in's pages (control 70): its text and address
// from the capability file's TabLinkName and TabURL, hidden without both;
// painted blue and underlined, with the hand cursor over it, opened in the
// user's browser. The popup help of a control is ShowContextHelpPopup of
// driver/common/dialogs with the sheet's help file.

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/window.h"

inline constexpr int kSupportLinkItem = 70;

// Loads the hand cursor, makes the link font once (kept for the process:
// an underlined Verdana of normal weight at the dialog font's size), and shows and enables control 70 with the link name when the
// model has both keys, else hides and disables it. Whether it is enabled.
BOOL SetUpSupportLink(HWND dialog, HANDLE printer, LPCWSTR model);
// WM_CTLCOLORSTATIC of the link: its font, blue text on a transparent
// background; the null brush.
HBRUSH PaintSupportLink(HDC dc);
// WM_SETCURSOR over the link: the hand cursor and a TRUE message result
// when the sheet's model has a TabURL (1), else 0.
INT_PTR SetSupportLinkCursor(HWND dialog);
// ShellExecuteW's answer for the model's TabURL, passed as the file and
// never through a shell; 0 without an address.
INT_PTR OpenSupportLink(HWND window, HANDLE printer, LPCWSTR model);
