#pragma once
// The constant tables behind the RGB printer model. Each build of the
// plug-in carries six pairs of tables of its printer family, generated at
// build time from the family's characterisation (tablegen/).

#include <cstddef>

#include "platform/base/types.h"

namespace zewcs {

// Lab-grid lookup table: 24 breakpoints per axis, 24 x 24 x 24 nodes of
// three device bytes and a zero byte, little-endian throughout.
constexpr size_t kLabGridLutSize = 57728;
constexpr size_t kLabGridMarkOffset = 64;
constexpr DWORD kLabGridMark = 299792458u;
constexpr size_t kLabGridBreakpointOffset[3] = {232, 328, 424};  // L*, a*, b*
constexpr size_t kLabGridNodeOffset = 520;
constexpr size_t kLabGridFirstTripleOffset = 55817;
constexpr size_t kLabGridSecondTripleOffset = 55821;
constexpr size_t kLabGridRangeOffset = 55828;  // 3 maxima, then 3 minima
constexpr size_t kLabGridMeasurementOffset = 55852;
constexpr int kLabGridPoints = 24;
constexpr size_t kLabGridPlaneStride = 2304;
constexpr size_t kLabGridRowStride = 96;
constexpr size_t kLabGridNodeStride = 4;
static_assert(kLabGridNodeOffset + 24 * kLabGridPlaneStride == 55816);
static_assert(kLabGridMeasurementOffset + 469 * 4 == kLabGridLutSize);

// Forward table: 11 x 11 x 11 nodes of XYZ (red slowest, blue fastest);
// node (r, g, b) is the colour of device value (r/10, g/10, b/10).
constexpr int kForwardPoints = 11;
constexpr size_t kForwardNodes = 11 * 11 * 11;
constexpr size_t kForwardFloats = kForwardNodes * 3;
static_assert(kForwardFloats * 4 == 15972);

constexpr int kTablePairCount = 6;

struct WcsTablePair {
  const BYTE* inverse;   // kLabGridLutSize bytes
  const float* forward;  // kForwardFloats values
};

// One build's tables and its tolerance for snapping to white.
struct WcsTableSet {
  const WcsTablePair* pairs;  // kTablePairCount pairs
  float white_tolerance;
};

}  // namespace zewcs
