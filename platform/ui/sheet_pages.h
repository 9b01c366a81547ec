#pragma once
// Messages a page sends its property sheet to learn and change the page
// shown. The sheet of platform/ui/property_sheet.h shows only its first
// page and leaves them unanswered (0).

#include "platform/ui/window.h"

// wParam the page handle or 0, lParam the index.
#define PSM_SETCURSEL (WM_USER + 101u)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118u)
// wParam the page window; the index, or -1.
#define PSM_HWNDTOINDEX (WM_USER + 129u)
