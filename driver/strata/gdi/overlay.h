#pragma once
// The job's overlay bitmap (a form, a letterhead) ORed as ink into every
// page: band by band in the banding model, over the whole planes of an n-up
// sheet or a device-surface page.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"

// Where the converted overlay rows go: the plane line pointers (C, M, Y, K,
// null for a plane left out), the bytes from one pixel row to the next, and
// whether each row is ORed into two lines (the two-bit layout's bit lines).
struct OverlayTarget {
  BYTE* planes[4];
  DWORD rowStride;
  bool bothBitLines;
};

// Whether the job has an overlay: the escape's DIB or the overlay file
// "C:\_OVERLAY.BMP" (which then takes precedence).
bool StrataHasOverlay(const StrataPdev* pdev);
// Page lines [first, end) of the overlay into the lines the target
// addresses (the first of them); FALSE only when the job has no overlay.
BOOL MergeOverlayBand(StrataPdev* pdev, LONG first, LONG end, LONG rightLimit, const OverlayTarget& target);
// The same for lines [top, bottom) of whole-page planes; the target
// addresses line 0.
BOOL MergeOverlayPage(StrataPdev* pdev, const RECTL& rect, const OverlayTarget& target);
