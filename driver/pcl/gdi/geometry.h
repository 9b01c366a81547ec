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
// ulHTPatternSize for a threshold matrix width.
ULONG HalftonePatternSize(DWORD matrixWidth);
