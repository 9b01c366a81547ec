#pragma once
// GDI paths on vector pages as HP-GL/2: pen-up moves, encoded polylines
// (PE), Bezier lists (BZ), polygons (PM) edged (EP) or filled (FP), an
// ellipse as a circle in a scaled user square, and GDI's line attributes as
// LA, PW, UL and LT. Path points are 28.4 fixed point: line points round up
// to pixels, Bezier points and the ellipse's bounds are truncated.

#include "driver/pcl/gdi/pdev.h"

// The path writer's state bits.
constexpr DWORD kPathPolygonOpen = 0x01;       // PM0 written, PM2 not yet
constexpr DWORD kPathPolygonRequested = 0x02;  // the first pen-up move opens polygon mode
constexpr DWORD kPathBezierFirst = 0x04;       // the next triple needs no leading comma
constexpr DWORD kPathBezierOpen = 0x08;        // a BZ list is open
constexpr DWORD kPathEncodedOpen = 0x10;       // a PE list is open

BOOL PclStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL PclFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options);
BOOL PclStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                          LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mix, FLONG options);

// The path as PU/PE/BZ; `written` tells whether a segment went out. A
// stroke of a thin axis-parallel rectangle outline becomes four RR fills.
// FALSE (polygon mode closed first) for a curve record that is not whole
// curves.
BOOL WritePathHpgl(PclPdev* pdev, PATHOBJ* path, BOOL* written, XFORMOBJ* xform, CLIPOBJ* clip, BOOL stroke);
// Every figure forward and back again, a polygon of no area for edging
// under a complex clip; FALSE for curves.
BOOL WritePathOutAndBack(PclPdev* pdev, PATHOBJ* path, BOOL* written);
// The path's bounds as the scaling points of a user square 0..2 holding
// the unit circle CI1.
BOOL WriteEllipse(PclPdev* pdev, PATHOBJ* path);
// Null attributes: the printer's defaults. FALSE for a geometric line with
// a style state.
BOOL SetLineAttributes(PclPdev* pdev, LINEATTRS* line, XFORMOBJ* xform);
// One PE pair relative to the pen position (base 64, 8-bit data).
BOOL WriteEncodedPoint(PclPdev* pdev, POINTL point);
BOOL WriteBezierPoints(PclPdev* pdev, const POINTL points[3]);
// `pixels` wide in millimetres as 24.8 fixed point (scaled with the page).
LONG PenWidthToMm(const PclPdev* pdev, double pixels, LONG resolution);
// The base-64 characters of one PE value (at most 6).
int EncodePeValue(LONG value, BYTE out[8]);

// The clip region's path as an HP-GL/2 polygon (left open), trimmed to
// `rect`: vertices whose segments stay outside it are dropped.
BOOL WriteClipPathPolygon(PclPdev* pdev, SURFOBJ* surface, PATHOBJ* path, BOOL* written, const RECTL* rect);
// A complex clip region filled with the brush as its path's polygon.
BOOL FillClipRegionPath(SURFOBJ* target, const RECTL* dest, PATHOBJ* clipPath, CLIPOBJ* rectClip, BRUSHOBJ* brush,
                        POINTL* brushOrigin, const LONG ropIndex[2]);
