#pragma once
// The binding edge and margin of the current page, the page offsets the
// page set-up writes, the page side code, the rotation of points on a
// rotated page and the page shift of the vector road.
//
// Manual duplex (DEVMODE bytes 412-413 nonzero, bytes 408-411 = c above 1):
// pages 1..c/2 form the front half and print on the sheets' first sides;
// then the stack is fed again and the rest print on their backs. Placement:
// a front page is placed as a simplex page with the binding state; a back
// page as a simplex page with the state mirrored across the turn of the
// sheet, left and right exchanged (1 and 3) for duplex kind 2 (long edge),
// top and bottom (2 and 4) for kind 3 (short edge). Page side: with source
// 1 or 259 and kind 3, or source 4 and kind 2, the stack comes back turned
// end over end, so back pages take the flipped code of a normal page (0 and
// 2, 1 and 3 exchanged) and front pages the normal code; the other
// combinations give every page the normal code. Within a half the parity of
// the page does not change its side: each half fills one side of the sheets.

#include "driver/pcl/gdi/pdev.h"

// The margin in pixels (DEVMODE bytes 892-893, 0.1 mm, doubled in booklet;
// 0 with bit 4 of the binding word clear); sets the binding state.
LONG ComputeBindingState(PclPdev* pdev);
BOOL ComputeRasterPageOffsets(PclPdev* pdev, DWORD page);
BOOL ComputeVectorPageOffsets(PclPdev* pdev, DWORD page);
// 0..3 in the low byte.
DWORD DuplexPageSide(PclPdev* pdev, DWORD page);
BOOL RotatePoint(PclPdev* pdev, LONG* x, LONG* y);
void ComputePageShift(PclPdev* pdev, BOOL ignoreRotation);
// The page count of a manual-duplex job (on, with more than one page), else 0.
DWORD ManualDuplexPages(const PclPdev* pdev);
