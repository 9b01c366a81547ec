#pragma once
// The predefined controls drawn as Windows draws them in its classic style,
// from their class, style and state: static texts, frames, icons and
// pictures; push, check, radio, group and owner-drawn buttons; edits; combo
// boxes (closed with their selection, or dropped); list boxes; report-view
// list views; trackbars; up-down controls; scroll bars; tab controls.
// Disabled controls are greyed, and the focus shows as the dotted rectangle.
// The control's own font is used (WM_GETFONT), its parent asked for colours
// (WM_CTLCOLORSTATIC) and owner-drawn pieces drawn by the parent
// (WM_DRAWITEM).

#include "platform/ui/raster_dc.h"
#include "platform/ui/window.h"

#define WM_CTLCOLORBTN 0x0135u
#define WM_CTLCOLOREDIT 0x0133u
#define WM_CTLCOLORLISTBOX 0x0134u
#define WM_CTLCOLORDLG 0x0136u

#define SS_LEFT 0x0000u
#define SS_CENTER 0x0001u
#define SS_RIGHT 0x0002u
#define SS_ICON 0x0003u
#define SS_BLACKRECT 0x0004u
#define SS_GRAYRECT 0x0005u
#define SS_WHITERECT 0x0006u
#define SS_BLACKFRAME 0x0007u
#define SS_GRAYFRAME 0x0008u
#define SS_WHITEFRAME 0x0009u
#define SS_SIMPLE 0x000Bu
#define SS_LEFTNOWORDWRAP 0x000Cu
#define SS_OWNERDRAW 0x000Du
#define SS_BITMAP 0x000Eu
#define SS_ETCHEDHORZ 0x0010u
#define SS_ETCHEDVERT 0x0011u
#define SS_ETCHEDFRAME 0x0012u
#define SS_TYPEMASK 0x001Fu
#define SS_NOPREFIX 0x0080u
#define SS_NOTIFY 0x0100u
#define SS_CENTERIMAGE 0x0200u
#define SS_SUNKEN 0x1000u
#define STM_SETICON 0x0170u
#define STM_GETICON 0x0171u
#define STM_SETIMAGE 0x0172u
#define STM_GETIMAGE 0x0173u
#define IMAGE_BITMAP 0u
#define IMAGE_ICON 1u

#define BS_3STATE 0x5u
#define BS_AUTO3STATE 0x6u
#define BS_GROUPBOX 0x7u
#define BS_OWNERDRAW 0xBu
#define BS_TYPEMASK 0xFu
#define BS_LEFTTEXT 0x20u
#define BS_LEFT 0x100u
#define BS_RIGHT 0x200u
#define BS_CENTER 0x300u
#define BS_MULTILINE 0x2000u
#define BST_INDETERMINATE 2

#define ES_CENTER 0x0001u
#define ES_RIGHT 0x0002u
#define ES_MULTILINE 0x0004u

#define CBS_SIMPLE 0x1u
#define CBS_DROPDOWNLIST 0x3u
#define CB_SHOWDROPDOWN 0x014Fu
#define CB_GETDROPPEDSTATE 0x0157u

#define LBS_NOTIFY 0x1u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_BORDER 0x00800000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_POPUP 0x80000000u
#define DS_MODALFRAME 0x80u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_STATICEDGE 0x00020000u

#define TBS_AUTOTICKS 0x1u
#define TBS_TOP 0x4u
#define TBS_BOTH 0x8u
#define TBS_NOTICKS 0x10u

#define ODT_BUTTON 4u
#define ODT_STATIC 5u

namespace ze::ui {

// Draws the control into `dc` with its client area's top-left at the DC's
// origin; false for a class that is not predefined (a registered class
// paints itself on WM_PAINT).
bool PaintPredefinedControl(HWND control, HDC dc);
// The dropped list of a combo box, below its field (the DC's origin at the
// combo's top-left); nothing when it is not dropped.
void PaintDroppedList(HWND combo, HDC dc);
// Where a dropped combo list lies, in the combo's client coordinates (it
// hangs below the field), and the height of its rows; false when the list
// is not dropped.
bool DroppedListRect(HWND combo, RECT* list, int* row);
// The height of a drop-down combo box's selection field in that font.
int ComboFieldHeight(HFONT font);
// The height of a list's row (list boxes, combo lists, list views).
int ListRowHeight(HFONT font);
// The tab control's tabs: where tab `index` lies in its client area, for
// drawing and for the mouse; false past the last one.
bool TabRect(HWND tabs, int index, RECT* out);

}  // namespace ze::ui
