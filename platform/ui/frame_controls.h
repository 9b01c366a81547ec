#pragma once
// The classic three-dimensional edges and frame controls (DrawEdge,
// DrawFrameControl) in the fixed system colours, drawn on the rasterising
// DC; the standard controls are drawn with them (platform/ui/control_paint.h).

#include "platform/ui/raster_dc.h"

#define BDR_RAISEDOUTER 0x0001u
#define BDR_SUNKENOUTER 0x0002u
#define BDR_RAISEDINNER 0x0004u
#define BDR_SUNKENINNER 0x0008u
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001u
#define BF_TOP 0x0002u
#define BF_RIGHT 0x0004u
#define BF_BOTTOM 0x0008u
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800u
#define BF_SOFT 0x1000u
#define BF_ADJUST 0x2000u
#define BF_FLAT 0x4000u
#define BF_MONO 0x8000u

#define DFC_CAPTION 1u
#define DFC_SCROLL 3u
#define DFC_BUTTON 4u
#define DFCS_CAPTIONCLOSE 0x0000u
#define DFCS_CAPTIONHELP 0x0004u
#define DFCS_SCROLLUP 0x0000u
#define DFCS_SCROLLDOWN 0x0001u
#define DFCS_SCROLLLEFT 0x0002u
#define DFCS_SCROLLRIGHT 0x0003u
#define DFCS_BUTTONCHECK 0x0000u
#define DFCS_BUTTONRADIO 0x0004u
#define DFCS_BUTTON3STATE 0x0008u
#define DFCS_BUTTONPUSH 0x0010u
#define DFCS_INACTIVE 0x0100u
#define DFCS_PUSHED 0x0200u
#define DFCS_CHECKED 0x0400u
#define DFCS_FLAT 0x4000u

// Rectangles: right and bottom edges lie outside.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
// FALSE, with `out` emptied, when they do not meet.
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IsRectEmpty(const RECT* rect);

// Each border of `edge` (outer, then inner) along the sides of `flags`;
// BF_MIDDLE fills the inside with the button face, BF_ADJUST leaves the
// inside in `rect`.
BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);
// A caption button, scroll arrow, check box, radio button or push button
// filling `rect` (a check box or radio button is 13 pixels, centred).
BOOL DrawFrameControl(HDC dc, RECT* rect, UINT type, UINT state);
