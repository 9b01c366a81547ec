#pragma once
// Where a vector page's cell lies on its sheet and how a sheet ends. These
// stand for the full n-up placement and borders of the vector road, which
// the drawing of borders and marks needs; for now every page uses the plain
// margins and a sheet ends with its form feed.

#include "driver/pcl/gdi/pdev.h"

// TRUE when a cell origin was computed (n-up or long paper), FALSE when the
// page uses the plain margins. With noOutput clear the printer is set up
// for the cell.
BOOL PlaceVectorCell(PclPdev* pdev, BOOL noOutput);
// Ends the sheet (in PCL, with a form feed).
BOOL DrawCellBorders(PclPdev* pdev);
