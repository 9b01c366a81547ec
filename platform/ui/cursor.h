#pragma once
// The mouse cursor without a screen: the system's shared cursors are fixed
// handles, and the cursor last set is remembered so tests can see it.

#include "platform/base/types.h"
#include "platform/module/resource.h"

typedef struct HCURSOR__* HCURSOR;

#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_HAND MAKEINTRESOURCEW(32649)

// A system cursor (no module) by its IDC_ id; null for a module's own
// cursor or an id the system has not.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Makes `cursor` the current one; answers the previous.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
