#pragma once
// The sample picture control ("ZEPBITMAP_CTL"): a bitmap of a module (or a
// bitmap handle) placed by the window style with magenta transparent, an
// optional caption from the window text, and for picture buttons a face,
// frame, focus rectangle and click notifications (WM_COMMAND, lParam 2).
//
// Messages: 1025 picture (wParam a module and lParam a bitmap id, or
// wParam 0 and a bitmap handle taken over), 1026 the picture handle's low
// word, 1027 down state (lParam nonzero repaints), 1028 get it, 1029 answers
// 1, 1031 disabled state, 1032 colour adjustment (shown from the next 1025).

#include "driver/common/controls/colour_adjustment.h"
#include "driver/common/controls/control_classes.h"

#define BMP_SET_PICTURE (WM_USER + 1)
#define BMP_GET_PICTURE (WM_USER + 2)
#define BMP_SET_DOWN (WM_USER + 3)
#define BMP_GET_DOWN (WM_USER + 4)
#define BMP_PING (WM_USER + 5)
#define BMP_SET_DISABLED (WM_USER + 7)
#define BMP_SET_ADJUSTMENT (WM_USER + 8)

// Where the control places its picture and caption (client pixels).
struct BitmapCtlLayout {
  RECT picture;  // left, top, right, bottom
  POINT source;  // where the visible part starts in the picture
  RECT caption;  // its clip; position = its left, top
  POINT captionAt;
  RECT face, frame, focus;
};
// `style` the window style, (w, h) the picture's size (2 x 2 without one),
// (cx, cy) the caption's extent, `client` the client size. A themed face
// (`themed`) stands 5 pixels outside the picture, a classic one 2; the
// border (0x400) adds one more.
BitmapCtlLayout LayoutBitmapCtl(DWORD style, int w, int h, int cx, int cy, int clientWidth, int clientHeight,
                                bool themed = false, const BitmapCtlRules& rules = {});

// What a bitmap control holds: the picture's module and resource id (0 for
// a bitmap handle, or when the resource was not found) and the adjustment
// of the last 1032. False for a window without the control's block.
struct BitmapCtlContent {
  HMODULE module;
  int pictureId;
  ColorAdjustmentSettings adjustment;
};
bool ReadBitmapCtl(HWND window, BitmapCtlContent* out);
