#pragma once
// A page's support link: a static text drawn blue and underlined, the hand
// cursor over it and a web address opened in the user's browser. The
// module reads the texts from its capability file; the font and the cursor
// are made once and shared by the pages of the process.

#include <string>

#include "platform/base/types.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/window.h"

// Shows item `linkId` with `name` when both texts are there, else hides and
// disables it; makes the link font and loads the hand cursor.
void ShowLinkText(HWND page, int linkId, const std::u16string& name, const std::u16string& address);
// WM_CTLCOLORSTATIC of the link: the brush to answer.
HBRUSH PaintLinkText(HDC dc);
// WM_SETCURSOR over the link or logo with an address: the hand cursor and
// the message result set; false when the page should answer itself.
bool SetLinkCursor(HWND page, const std::u16string& address);
// Only web addresses are handed to the shell; false for anything else.
bool OpenLinkAddress(HWND page, const std::u16string& address);
// The link font is made again on the next ShowLinkText.
void DeleteLinkFont();
