#pragma once
// Where a logical page lies on the sheet's ink planes: the binding edge and
// gutter, front and back sides, page turns, the order in which pages fill
// n-up and booklet cells, shrink offsets, and the mapping of drawing
// rectangles into page-plane rectangles that all drawing code uses.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "platform/gdi/engine.h"

// Column and row of logical page g (0-based) in an nx x ny grid by order
// code; codes from 0x10000 alias the low ones, any other code is order 1.
void PlacementCell(DWORD code, LONG g, LONG nx, LONG ny, LONG* column, LONG* row);

// The gutter width in pixels; sets bindingEdge.
LONG ComputeBindingEdge(StrataPdev* pdev);
// gutterOffsetX and gutterOffsetY of sheet `sheet` (1-based). TRUE.
BOOL ComputeGutterOffsets(StrataPdev* pdev, LONG sheet);
void AdvanceDuplexSide(StrataPdev* pdev);
void StartSheetLayout(StrataPdev* pdev);
DWORD NupPlacementCode(StrataPdev* pdev);
void SetCellRotation(StrataPdev* pdev);
void PlaceLogicalPage(StrataPdev* pdev);
void ShiftRotatedPage(StrataPdev* pdev);
void LogicalPageCellOrigin(StrataPdev* pdev, LONG index, POINTL* origin);

// The extents (across the plane lines, along them) that a logical page's
// rectangles are turned within.
void PagePlaneExtent(const StrataPdev* pdev, LONG* ex, LONG* ey);
// A surface rectangle into the page planes (in place).
void PageRectToPlaneRect(StrataPdev* pdev, RECTL* rect);
void PageRectToPlaneRectShifted(StrataPdev* pdev, RECTL* rect);
// Clip bounds limited to the usable surface (without a device: to it).
void ClampClipToSurface(const StrataPdev* pdev, SIZEL size, RECTL* bounds);
// The destination limited to the usable surface, the source by the same
// fractions; FALSE when nothing of the destination lies on it.
BOOL ClipStretchRects(const StrataPdev* pdev, SIZEL size, RECTL* dst, RECTL* src);
