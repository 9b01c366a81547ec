// Dash division: cutting one straight segment of a stroke into the dashes of
// a pattern, with a cap at every dash end that falls inside the segment, and
// carrying the pattern phase to the next segment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "xpsripfilter/records/vector_types.h"

namespace zepvector {

class Vector_MultiPolygons;

// Even entries are dashes, odd entries gaps, in units of the stroke
// thickness. An empty pattern is not dashed. Every operation expects a
// pattern of positive length without negative entries (the stroke builder
// makes sure of that) and a phase in [0, 2L).
struct DashPattern {
    const double* entries = nullptr;
    uint32_t count = 0;
    // Optional running sums, sums[i] = d[0] + ... + d[i] added in that order,
    // so that long patterns are not summed again on every lookup.
    const double* sums = nullptr;

    bool Empty() const { return count == 0; }
};

enum DashState : int {
    kDashInDash = 0,
    kDashInGap = 1,
    kDashAtBoundary = 2,
};

// More pattern periods than this on one segment are not cut: the segment
// is drawn solid (the dashes would be hundreds of thousands of pieces).
inline constexpr double kMaxDashPeriodsPerSegment = 65536.0;

// An outline that already holds this many pieces gets no more dashes: the
// rest of every segment is drawn solid, which bounds the memory and the time
// a pattern far finer than its path can cost.
inline constexpr size_t kMaxDashedOutlinePieces = size_t{1} << 20;

// d[0] + ... + d[n].
double DashPatternSum(uint32_t n, const DashPattern& pattern);
uint32_t DashEntryAt(const DashPattern& pattern, double phase);
double DashOffsetInEntry(const DashPattern& pattern, uint32_t entry, double phase);
DashState DashStateAt(const DashPattern& pattern, double phase);

// Adds the bodies and dash caps of p0 -> p1 to the outline; the new phase.
double DashStraightSegment(Vector_MultiPolygons* outline, const DashPattern& pattern, const VectorPoint& p0,
                           const VectorPoint& p1, const AffineMatrix& estimate, int32_t dashCap, bool thin,
                           double phase, double thickness);

}  // namespace zepvector
