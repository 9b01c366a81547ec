#pragma once
// Paths, line attributes and transforms as a graphics module sees them
// (PATHOBJ, LINEATTRS, XFORMOBJ), the ways hosts build them, and the
// engine's own stroking and filling of paths into 24-bpp bitmaps. Points
// are 28.4 fixed point (FIX: 16 units a pixel). Included by
// engine_objects.h; structures keep the engine's 64-bit layouts.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/gdi/engine.h"

typedef LONG FIX;
typedef FLOAT FLOATL;

struct POINTFIX {
  FIX x;
  FIX y;
};
struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};
static_assert(sizeof(POINTFIX) == 8 && sizeof(RECTFX) == 16);

// A path; the engine keeps its figures behind it.
struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;  // lines and curves, closing lines included
};
static_assert(sizeof(PATHOBJ) == 8);

#define PO_BEZIERS 0x00000001u
#define PO_ELLIPSE 0x00000002u
#define PO_ALL_INTEGERS 0x00000004u
#define PO_ENUM_AS_INTEGERS 0x00000008u

// One record of a path's enumeration: points of one kind in one figure.
struct PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
};
static_assert(offsetof(PATHDATA, pptfx) == 8 && sizeof(PATHDATA) == 16);

#define PD_BEGINSUBPATH 0x00000001u
#define PD_ENDSUBPATH 0x00000002u
#define PD_RESETSTYLE 0x00000004u
#define PD_CLOSEFIGURE 0x00000008u
#define PD_BEZIERS 0x00000010u

union FLOAT_LONG {
  FLOATL e;
  LONG l;
};
static_assert(sizeof(FLOAT_LONG) == 4);

struct LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;  // cosmetic: l, pixels; geometric: e, world units
  FLOATL eMiterLimit;
  ULONG cstyle;
  FLOAT_LONG* pstyle;  // cosmetic: l, style steps; geometric: e, world units
  FLOAT_LONG elStyleState;
};
static_assert(offsetof(LINEATTRS, elWidth) == 12 && offsetof(LINEATTRS, cstyle) == 20);
static_assert(offsetof(LINEATTRS, pstyle) == 24 && offsetof(LINEATTRS, elStyleState) == 32);
static_assert(sizeof(LINEATTRS) == 40);

#define LA_GEOMETRIC 0x00000001u
#define LA_ALTERNATE 0x00000002u
#define LA_STARTGAP 0x00000004u
#define LA_STYLED 0x00000008u
#define JOIN_ROUND 0u
#define JOIN_BEVEL 1u
#define JOIN_MITER 2u
#define ENDCAP_ROUND 0u
#define ENDCAP_SQUARE 1u
#define ENDCAP_BUTT 2u

#define FP_ALTERNATEMODE 1u
#define FP_WINDINGMODE 2u

// A world-to-device transform: device = (x, y) x [M11 M12; M21 M22] + (Dx, Dy).
struct XFORMOBJ {
  ULONG ulReserved;
};
struct XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
};
static_assert(sizeof(XFORMOBJ) == 4 && sizeof(XFORML) == 24);

#define GX_IDENTITY 0u
#define GX_OFFSET 1u
#define GX_SCALE 2u
#define GX_GENERAL 3u
#define DDI_ERROR 0xFFFFFFFFu

// Restarts the enumeration at the first figure.
VOID PATHOBJ_vEnumStart(PATHOBJ* path);
// The next record; TRUE while more follow. A figure that opens with a curve
// gives its start point as a record of its own, so every PD_BEZIERS record
// holds whole curves, three points each, after the record before it.
BOOL PATHOBJ_bEnum(PATHOBJ* path, PATHDATA* out);
// The path's bounds, right and bottom inclusive.
VOID PATHOBJ_vGetBounds(PATHOBJ* path, RECTFX* out);
VOID EngDeletePath(PATHOBJ* path);
// The clip region as a path: one closed figure per rectangle (none for a
// trivial clip, which has no region). Freed with
// EngDeletePath; null for a null clip.
PATHOBJ* CLIPOBJ_ppoGetPath(CLIPOBJ* clip);

// The kind of transform (GX_*), its matrix written when `out` is given;
// DDI_ERROR for an object the engine did not make. Null is the identity.
ULONG XFORMOBJ_iGetXform(XFORMOBJ* xform, XFORML* out);

BOOL EngStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL EngFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options);
BOOL EngStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                          LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mixFill, FLONG options);

typedef BOOL(WINAPI* PFN_DrvStrokePath)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX);
typedef BOOL(WINAPI* PFN_DrvFillPath)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG);
typedef BOOL(WINAPI* PFN_DrvStrokeAndFillPath)(SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*,
                                               BRUSHOBJ*, POINTL*, MIX, FLONG);

namespace ze::gdi {

// Paths built by hosts, figure by figure, in 28.4 points. A line or curve
// without a current point starts a figure at (0, 0); MovePath starts a new
// figure; ClosePathFigure closes the current one.
PATHOBJ* CreatePath();
BOOL MovePath(PATHOBJ* path, POINTFIX to);
BOOL LinePath(PATHOBJ* path, const POINTFIX* points, ULONG count);
// Curves of three points each (two controls and the end); FALSE otherwise.
BOOL BezierPath(PATHOBJ* path, const POINTFIX* points, ULONG count);
BOOL ClosePathFigure(PATHOBJ* path);
// A closed figure of four curves inside `box`; a path of only ellipses says
// PO_ELLIPSE.
BOOL EllipsePath(PATHOBJ* path, const RECTFX& box);
// Records of at most `points` points each (0: whole runs), so tests can
// split figures across enumeration calls. Curves stay whole.
void SetPathBatch(PATHOBJ* path, ULONG points);

// A transform the engine answers XFORMOBJ_iGetXform for; freed with
// DeleteXform.
XFORMOBJ* MakeXform(const XFORML& matrix);
void DeleteXform(XFORMOBJ* xform);

// Drawing of paths as GDI issues it: the module's entry when its device
// hooked the call (always for a device surface); the engine's otherwise.
// A device surface's refused fill (and stroke) is broken down into the
// pixels it covers and reaches the module as a blit of the brush clipped to
// them, so the path still prints.
BOOL DrawStrokePath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                    POINTL* brushOrigin, LINEATTRS* line, MIX mix);
BOOL DrawFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                  FLONG options);
BOOL DrawStrokeAndFillPath(SURFOBJ* target, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                           LINEATTRS* line, BRUSHOBJ* fill, POINTL* brushOrigin, MIX mixFill, FLONG options);

// The largest distance, in 28.4 units, between a curve and the lines the
// engine draws it with.
constexpr LONG kFlatnessFix = 4;

// Live paths and transforms (part of LiveEngineObjects).
ULONG LivePathObjects();

}  // namespace ze::gdi
