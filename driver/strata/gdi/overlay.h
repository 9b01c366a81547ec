#pragma once
// The job's overlay bitmap (a form, a letterhead) ORed as ink into every
// page: band by band in the banding model, over the whole planes of an n-up
// sheet or a device-surface page.

#include <cstddef>
#include <vector>

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"

// An overlay DIB as delivered (40-byte header, colour table, rows), checked
// against its size: 1, 4, 8, 24 or 32 bits a pixel, uncompressed, a colour
// table and rows that fit the bytes, at most 32768 pixels each way.
struct OverlayDib {
  LONG width = 0, height = 0;  // height positive; topDown tells the row order
  bool topDown = false;
  WORD bitsPerPixel = 0;
  size_t rowBytes = 0;
  const BYTE* palette = nullptr;  // BGRX entries; null above 8 bits a pixel
  const BYTE* bits = nullptr;     // height rows of rowBytes
};
bool CheckOverlayDib(const BYTE* dib, size_t size, OverlayDib* out);
// The DIB's rows turned by 180 degrees into a new buffer of the same
// layout: rows last first, pixels right to left (bit by bit at one bit a
// pixel, nibble by nibble at four, whole pixels above).
std::vector<BYTE> TurnDib180(const OverlayDib& dib);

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
// The overlay's 24-bit top-down pixels (turned when asked) ORed as ink into
// its rows [firstRow, endRow) at plane column x, from target line toLine;
// columns left of the plane and from byte (rightLimit + 7) / 8 are cut off.
void MergeOverlayRows(StrataPdev* pdev, const BYTE* bgr, LONG stridePixels, LONG width, LONG height, LONG x,
                      LONG firstRow, LONG endRow, LONG toLine, LONG rightLimit, const OverlayTarget& target);
