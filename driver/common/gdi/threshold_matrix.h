#pragma once
// Shapes a halftone screen's threshold matrix by a tone curve from two tone
// values (a brightness, b contrast, both 0..255) and a 256-entry tone ramp.

#include "platform/base/types.h"

struct MatrixSize {
  DWORD columns;
  DWORD rows;
};

// Orientation 0 keeps the layout; 1 writes source (column k, row i) to
// destination (R - 1 - i, k), 2 to (R - 1 - i, C - 1 - k). FALSE without
// writing for b >= 256, a null pointer, an empty source, or a destination
// too small for the source in that orientation. The destination is cleared
// (columns x rows bytes) and every cell gets a level 1..255.
BOOL BuildThresholdMatrix(DWORD a, DWORD b, const BYTE* ramp, MatrixSize inSize, const BYTE* in, MatrixSize outSize,
                          BYTE* out, BOOL invert, DWORD orientation);

// The curve value of level k (1..254) through the ramp: the threshold that
// level k stands for.
DWORD ToneLevelValue(DWORD a, DWORD b, const BYTE* ramp, DWORD k, BOOL invert);
