#pragma once
// Cosmetic lines of the device-surface model: the line kernels that set one
// clipped segment's pixels with the brush's halftone tiles, the style walk
// carried from segment to segment, the segment clip and stroke, the path
// walk, and the path and paint entry points.

#include "driver/strata/gdi/brushes.h"
#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

// The dash state of one stroked path, carried across its segments.
struct LineStyleState {
  DWORD styleIndex;     // even entries dashes (odd with LA_STARTGAP)
  LONG styleRemaining;  // units left in the entry
  DWORD stepPixels;     // pixels a unit along the major axis; 0 solid
  LONG phasePercent;    // into the current unit where the last segment ended
};

// R2 mix code (mod 16) to ROP3.
extern const BYTE kMixToRop3[16];
ULONG MixToRop4(MIX mix);

// The line kernels; start has the smaller major coordinate, both ends on
// the planes. Or: ink added to what lies there; else the pixel takes the
// tile's bits. TRUE.
BOOL DispatchLineKernel(StrataPdev* pdev, POINTL start, POINTL end, StrataBrush* brush, bool xMajor, bool vertical,
                        bool horizontal, bool reversed, const LINEATTRS* line, LineStyleState* style, MIX mix);
#define ZE_LINE_KERNEL(name)                                                                                   \
  BOOL name(StrataPdev* pdev, POINTL start, POINTL end, StrataBrush* brush, bool xMajor, bool vertical,        \
            bool horizontal, bool reversed, const LINEATTRS* line, LineStyleState* style)
ZE_LINE_KERNEL(LineCmyk1);
ZE_LINE_KERNEL(LineMono1);
ZE_LINE_KERNEL(LineOrCmyk1);
ZE_LINE_KERNEL(LineOrMono1);
ZE_LINE_KERNEL(LineCmyk2);
ZE_LINE_KERNEL(LineMono2);
ZE_LINE_KERNEL(LineOrCmyk2);
ZE_LINE_KERNEL(LineOrMono2);
#undef ZE_LINE_KERNEL

// A segment cut to the inclusive rectangle r; FALSE when no more than one
// pixel is left.
BOOL ClipSegment(const RECTL& r, POINTL* p, POINTL* q);
// A surface point in plane coordinates.
void MapPointToPlane(StrataPdev* pdev, POINTL* point);
BOOL StrokeSegment(StrataPdev* pdev, SURFOBJ* surface, BRUSHOBJ* brush, const RECTL& clip, POINTL a, POINTL b,
                   const LINEATTRS* line, LineStyleState* style, MIX mix);
BOOL StrokeSegmentComplexClip(StrataPdev* pdev, SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL a, POINTL b,
                              const LINEATTRS* line, LineStyleState* style, MIX mix);
BOOL DeviceStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                      POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL DevicePaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);

BOOL StrataStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                      POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL StrataFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                    FLONG options);
BOOL StrataStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                             LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mixFill, FLONG options);
BOOL StrataPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
