#pragma once
// Raster n-up: the whole sheet is one 24-bit buffer (3 bytes a pixel, white
// is no ink). The engine draws every page into the drawing area, which is
// the last cell of the sheet's order; at the end of each page but the
// sheet's last the drawn area is moved into the page's cell and the drawing
// area turned white again, and the last page stays where it was drawn. So
// page k of a sheet (from 0) lands in cell k of the order, and a sheet left
// partly filled at the end of the document holds exactly its pages.
// Borders are drawn into each output row's three 1-bit planes (a black
// line is ink in every plane), 8 pixels a byte.

#include "driver/pcl/gdi/pdev.h"

struct NupGrid {
  DWORD columns, rows;          // across and down on the sheet
  DWORD cellWidth, cellHeight;  // pixels
};
NupGrid PclNupGrid(const PclPdev* pdev);

// The cell's top-left pixel for the order code and the mirror bits.
void PclNupCellPosition(const PclPdev* pdev, DWORD cell, LONG* x, LONG* y);
// Where the page drawn as the sheet's `cell` lies: its cell's corner, or a
// booklet page centred in its half (right to left, the halves the other
// way round).
POINTL PclNupPagePosition(const PclPdev* pdev, DWORD cell);
// The size of the drawing area: a cell, or a booklet's page.
SIZEL PclNupDrawingSize(const PclPdev* pdev);
// Copies the drawing area's size from `from` to `to` (top-left pixels) and
// turns the source white; an area that would reach past the sheet's width
// is left.
void PclNupMoveCell(PclPdev* pdev, POINTL to, POINTL from);
// Turns the rectangle's pixels white (clipped to the sheet).
void PclNupClearRect(PclPdev* pdev, const RECTL& rect);
// The borders' bits of sheet row `sheetRow` into one plane row of
// `rowBytes` bytes.
void PclDrawNupBorders(PclPdev* pdev, BYTE* planeRow, DWORD rowBytes, DWORD sheetRow);
// Where the engine draws: the page position of the last cell.
POINTL PclNupDrawingArea(const PclPdev* pdev);
// A poster tile's cut marks, when the settings ask for them, into the
// three plane rows of sheet row `sheetRow`, whose first pixel is sheet
// column `sheetX`.
void PclDrawPosterMarks(PclPdev* pdev, BYTE* const planes[3], DWORD rowBytes, LONG sheetX, LONG sheetRow);
