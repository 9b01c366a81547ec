#pragma once
// Where a vector page's cell lies on its sheet and how a sheet ends: n-up
// cells in their reading order, the two-up booklet halves centred, long
// paper's slices one after another, and at a sheet's end the cells'
// borders or a poster tile's cut marks in HP-GL/2, then the form feed.

#include "driver/pcl/gdi/pdev.h"

// TRUE when a cell origin was computed (n-up or long paper), FALSE when the
// page uses the plain margins. With noOutput clear the printer is set up
// for the cell.
BOOL PlaceVectorCell(PclPdev* pdev, BOOL noOutput);
// Ends the sheet (in PCL, with a form feed).
BOOL DrawCellBorders(PclPdev* pdev);
