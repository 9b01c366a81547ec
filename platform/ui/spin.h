#pragma once
// Up-down controls ("msctls_updown32"), scroll-bar controls ("ScrollBar")
// and trackbars ("msctls_trackbar32") without a screen: each keeps a range,
// a position and a page. The ze::ui::Scroll function acts as a user does on
// them and sends what the real control sends to its dialog.

#include "platform/ui/window.h"

#define WM_HSCROLL 0x0114u
#define WM_VSCROLL 0x0115u

#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SBS_HORZ 0x0u
#define SBS_VERT 0x1u

#define UPDOWN_CLASSW u"msctls_updown32"
#define TRACKBAR_CLASSW u"msctls_trackbar32"
#define UDS_WRAP 0x1u
#define UDS_SETBUDDYINT 0x2u
#define UDS_AUTOBUDDY 0x10u  // the control before it in the template is its buddy
#define UDS_HORZ 0x40u
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

#define TBS_VERT 0x2u
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)

// Scroll-bar controls (SB_CTL) only: a window has no scroll bars of its own
// here. The position is kept within the range; SetScrollPos answers the old
// one.
BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, int* min, int* max);
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int GetScrollPos(HWND window, int bar);

namespace ze::ui {

// What a user does with the control `id` of `dialog`; false for a missing
// or disabled control or a code it cannot take.
// - An up-down control takes SB_LINEUP (its up arrow) and SB_LINEDOWN: the
//   position moves one step toward the upper or the lower bound (wrapping
//   with UDS_WRAP, else staying at the bound), then the dialog gets
//   WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION and the
//   position in the high word, then SB_ENDSCROLL.
// - A scroll bar takes any SB_ code: the dialog gets WM_HSCROLL
//   (WM_VSCROLL with SBS_VERT) with it (`thumb` in the high word for
//   SB_THUMBTRACK and SB_THUMBPOSITION), then SB_ENDSCROLL; the bar itself
//   moves only when its dialog sets the position.
// - A trackbar moves first (line 1, page as set, TB_TOP, TB_BOTTOM, the
//   thumb to `thumb`), then the dialog gets WM_HSCROLL (WM_VSCROLL with
//   TBS_VERT) with the code, then TB_ENDTRACK.
bool Scroll(HWND dialog, int id, int code, int thumb = 0);
// The control's position (up-down, scroll bar or trackbar).
LONG SpinPosition(HWND dialog, int id);

}  // namespace ze::ui
