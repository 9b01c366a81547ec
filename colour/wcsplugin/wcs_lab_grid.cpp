/*
 * Checks a binary table and answers colour lookups from it. Attach decodes the three breakpoint
 * axes into floats and keeps a pointer to the node bytes, which are not copied, so the table must
 * outlive the view. Lookup needs an Attach that returned true: it finds a cell and a fraction per
 * axis, then blends the eight corner nodes of that cell.
 */
#include "colour/wcsplugin/wcs_lab_grid.h"

#include <bit>

namespace zewcs {
namespace {

float LoadF32LE(const BYTE* p) {
  DWORD bits = static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
               static_cast<DWORD>(p[3]) << 24;
  return std::bit_cast<float>(bits);
}

DWORD LoadU32LE(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
         static_cast<DWORD>(p[3]) << 24;
}

// Corner offsets from the cell's first node, in the order of the weights.
constexpr size_t kCorner[8] = {0, 4, 96, 100, 2304, 2308, 2400, 2404};

// The cell of one axis: at or below the first breakpoint cell 0 and
// fraction 0 (NaN included), at or above the last cell 22 and fraction 1.
void Locate(const float* p, float v, int* cell, float* fraction) {
  if (!(v > p[0])) {
    *cell = 0, *fraction = 0;
    return;
  }
  if (v >= p[kLabGridPoints - 1]) {
    *cell = kLabGridPoints - 2, *fraction = 1;
    return;
  }
  // The end checks above bound this search: v lies below the last breakpoint, so i stops at 22 at
  // most.
  int i = 0;
  while (!(v < p[i + 1])) ++i;
  *cell = i;
  *fraction = (v - p[i]) / (p[i + 1] - p[i]);
}

}  // namespace

bool LabGridView::Attach(const BYTE* lut) {
  // Cleared first, so that a failed check below leaves attached() false.
  nodes_ = nullptr;
  if (!lut || LoadU32LE(lut + kLabGridMarkOffset) != kLabGridMark) return false;
  for (int axis = 0; axis < 3; ++axis) {
    for (int i = 0; i < kLabGridPoints; ++i) {
      breakpoints_[axis][i] = LoadF32LE(lut + kLabGridBreakpointOffset[axis] + 4 * i);
      // Negated so that NaN fails too; the strict rise also keeps Locate from dividing by zero.
      if (i > 0 && !(breakpoints_[axis][i] > breakpoints_[axis][i - 1])) return false;
    }
  }
  nodes_ = lut + kLabGridNodeOffset;
  return true;
}

void LabGridView::Lookup(const float lab[3], float sums[3]) const {
  int cell[3];
  float f[3];
  for (int axis = 0; axis < 3; ++axis) Locate(breakpoints_[axis], lab[axis], &cell[axis], &f[axis]);
  const float fl = f[0], fa = f[1], fb = f[2];
  // The weights add up to 1; with all three fractions at 0.5 each is 0.125.
  const float weight[8] = {
      (1 - fl) * (1 - fa) * (1 - fb), (1 - fl) * (1 - fa) * fb, (1 - fl) * fa * (1 - fb), (1 - fl) * fa * fb,
      fl * (1 - fa) * (1 - fb),       fl * (1 - fa) * fb,       fl * fa * (1 - fb),       fl * fa * fb,
  };
  const BYTE* base =
      nodes_ + kLabGridPlaneStride * cell[0] + kLabGridRowStride * cell[1] + kLabGridNodeStride * cell[2];
  for (int c = 0; c < 3; ++c) {
    float s = 0;
    for (int k = 0; k < 8; ++k) s += weight[k] * static_cast<float>(base[kCorner[k] + c]);
    sums[c] = s;
  }
}

}  // namespace zewcs
