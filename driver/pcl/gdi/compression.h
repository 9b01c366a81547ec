#pragma once
// PCL raster compression method 5 (adaptive): each row of each plane becomes
// a 3-byte row command (command, big-endian count) and the shortest of its
// PackBits (2) and delta-row (3) forms, or the row unencoded (0); rows equal
// to their seed are counted and sent as one duplicate-rows command (5). The
// rows collect in the instance's adaptive block, sent as ESC*b#W.

#include "driver/pcl/gdi/pdev.h"

constexpr DWORD kBlockFlushAt = 15360;  // a block holding more is sent before the next row
constexpr DWORD kBlockLimit = 0x7FFF;   // no transfer grows past this
constexpr BYTE kRowUnencoded = 0, kRowPackBits = 2, kRowDelta = 3, kRowDuplicates = 5;

// The adaptive block and the scratch buffer for rows up to `longestRow`
// bytes (the block: 0x4000 bytes, or more for long rows). FALSE when
// memory is short.
BOOL PclAllocAdaptiveBlock(PclPdev* pdev, DWORD longestRow);
void PclFreeAdaptiveBlock(PclPdev* pdev);

// One row against its seed (the same plane of the previous row; cleared to
// zeros when the block is sent first). FALSE for a row longer than the
// block was made for, or a failed send.
BOOL EncodeColorRow(const BYTE* row, DWORD length, BYTE* seed, PclPdev* pdev, DWORD bitsPerPixel);
BOOL FlushPendingRowHeader(PclPdev* pdev);
BOOL FlushRasterBlock(PclPdev* pdev);

// Output lengths, or -1 when the form would not be shorter than the row
// (PackBits) or than length - 1 (delta). out holds length bytes.
int PackBitsRow(DWORD length, const BYTE* row, BYTE* out);
int PackBitsTripleRow(DWORD length, const BYTE* row, BYTE* out);
int DeltaRow(DWORD length, const BYTE* row, const BYTE* seed, BYTE* out);

// Halves 1-bit rows (pairs of rows, 2 x 2 pixel blocks) in place; answers
// the output row count and sets outRowBytes to (input bytes + 1) / 2.
DWORD DownsampleRow2x2(DWORD widthPixels, BYTE* rows, DWORD unused, DWORD rowCount, DWORD* outRowBytes);
