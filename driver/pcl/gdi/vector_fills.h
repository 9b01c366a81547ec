#pragma once
// HP-GL/2 area fills of the vector road: a GDI brush becomes the merge
// control, the fill type, the pens and, for pattern brushes and neutral
// greys on the grey road, a PCL user-defined pattern (brushes as id 256,
// greys by their luminance).

#include <functional>

#include "driver/pcl/gdi/brushes.h"

// Largest data of one ESC*c#W block.
constexpr DWORD kPatternBlock = 32755;
constexpr LONG kBrushPatternId = 256;

// The ROP3 codes without source, in the order the fills index them; a code
// not listed is taken as index 13 (0xF0, the pattern itself).
constexpr BYTE kRop3Table[17] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};
LONG Rop3Index(ULONG rop3);

// (151 G + 28 B + 77 R) >> 8 of 0x00BBGGRR.
ULONG Luminance(ULONG colour);
// The grey road: a neutral grey other than black and white, in colour mode
// with neutral greys asked for.
bool GreyRoad(PclPdev* pdev, ULONG colour);
// The realization of a pattern brush (null for a solid brush or none).
PclRealizedBrush* PatternOf(BRUSHOBJ* brush);

BOOL SelectFillColor(PclPdev* pdev, ULONG colour, BOOL selectForeground);
BOOL DownloadBrushPattern(PclPdev* pdev, const PclRealizedBrush* brush, BOOL transparent, BOOL useMask);
// One ESC*c#W block: the 12-byte header and `bytes` of bits (rows packed,
// first pixel in the most significant bit). A hatch on a device other than
// 300 dpi is halved while it is larger than 8. Width and height above
// 0xFFFF are refused.
BOOL WriteUserPattern(PclPdev* pdev, const PclRealizedBrush* brush, const BYTE* bits, LONG width, LONG height,
                      DWORD bytes, BYTE continuation);

// Merge control, pens and fill type for a brush under the ROP3 pair, then
// `fill`; a masked brush under a transparent pair is filled between TR and
// TR0 with its mask's pattern. FALSE for a pair the printer cannot merge.
BOOL FillWithBrush(PclPdev* pdev, BRUSHOBJ* brush, LONG foreground, LONG background,
                   const std::function<BOOL()>& fill);
// The fill type of a brush already set up (pattern, solid or grey).
BOOL SelectBrushFill(PclPdev* pdev, BRUSHOBJ* brush);

BOOL FillRectScaled(SURFOBJ* target, const RECTL* rect, BOOL transparent);
BOOL FillRectSized(SURFOBJ* target, const RECTL* rect, LONG height, LONG width);
BOOL FillRectCorners(SURFOBJ* target, const RECTL* rect);

// The clip region's rectangles as RR fills of the brush (ROP indices into
// the ROP3 table of the blits).
BOOL FillClipRegionRects(SURFOBJ* target, const RECTL* dest, CLIPOBJ* callerClip, BRUSHOBJ* brush,
                         POINTL* brushOrigin, const LONG ropIndex[2]);
