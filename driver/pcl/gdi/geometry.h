#pragma once
// What the instance tells the engine about the device (GDIINFO, DEVINFO)
// and the page geometry every later step uses: paper and printable sizes at
// the device resolution, n-up cells, rotation and the scale factor. Sizes in
// 1/300 inch unless named; every product that can pass 2^31 (long paper at
// 1200 dpi) is taken in 64 bits.

#include "driver/pcl/gdi/pdev.h"

struct XFORMOBJ;

// The paper record the GDIINFO is filled from: sizes in 1/300 inch.
struct PaperRecord {
  LONG width, length;                  // physical
  LONG printableWidth, printableLength;
  LONG offsetX, offsetY;
};

void PclFillGdiInfo(PclPdev* pdev, GDIINFO* info, const PaperRecord& paper, BOOL scaled);
BOOL PclFillRasterGdiInfo(PclPdev* pdev, ULONG size, GDIINFO* out);
BOOL PclFillVectorGdiInfo(PclPdev* pdev, ULONG size, GDIINFO* out);
BOOL PclFillRasterDevInfo(PclPdev* pdev, ULONG size, DEVINFO* out);
BOOL PclFillDevInfo(PclPdev* pdev, ULONG size, DEVINFO* out);
BOOL PclComputePaperGeometry(PclPdev* pdev);
void PclSetNupOrder(PclPdev* pdev);
BOOL IsIdentityScaleXform(PclPdev* pdev, const FLOAT* matrix);
DWORD LeastCommonMultiple(DWORD a, DWORD b);
// The paper row for `paperId` (263 and 264 as 256) from the model's list;
// the row's id, printable width and height in 0.01 mm into `size`. 1
// always; nothing is copied when the model lists no such paper.
int CopyPaperRowForPdev(LPCWSTR model, const ModelCaps* caps, WORD paperId, PaperRow* row, WORD size[3]);
// The logical page's shift for a paper in an orientation (1 portrait).
POINT GetLogicalPageShift(const ModelCaps* caps, SHORT orientation, WORD paperId);
// A booklet page's top-left in the sheet's printable area: centred in cell
// (column, row) of the sheet's halves (quarters for the two-up booklet),
// the halves along the sheet's length, the page the size the engine draws.
POINTL PclBookletPageOrigin(const PclPdev* pdev, LONG across, LONG down, LONG column, LONG row);
// A poster's tile `tile` (from 0, across first): where it starts on the
// poster page, each tile after the first overlapping the one before.
POINTL PclPosterTileOrigin(const PclPdev* pdev, DWORD tile);
// A poster tile's cut marks: at each corner it shares with a neighbour
// tile, a 3 mm line along each of its edges inwards from the corner (`inset`
// and a pixel or two in from it, inside the tile), in the tile's pixels.
// The number of lines (up to 8).
struct PosterMark {
  POINTL from, to;
};
int PclPosterCutMarks(const PclPdev* pdev, DWORD tile, POINTL inset, PosterMark marks[8]);
// ulHTPatternSize for a threshold matrix width.
ULONG HalftonePatternSize(DWORD matrixWidth);
