#pragma once
// The pictures of the plug-in's pages: bitmap resources of a module drawn
// onto a page at the place of one of its controls.

#include "platform/base/types.h"
#include "platform/ui/window.h"

// The bitmap at the control's top-left corner, magenta (255, 0, 255)
// keeping what the page shows; FALSE when the control or the bitmap is
// missing or damaged.
BOOL DrawTransparentBitmap(HWND window, HMODULE module, int control_id, int bitmap_id);

// The bitmap 2 pixels in from the control's top-left corner, in a sunken
// frame of the button shadow and black above and left and the button
// highlight below and right; FALSE as above.
BOOL DrawFramedDib(HWND window, HMODULE module, int bitmap_id, int control_id);
