/*
 * Cuts a straight stroke segment into dash bodies and caps and adds them to the caller's outline.
 * The phase is what links one segment to the next: DashStraightSegment takes it, finds the pattern
 * entry and the offset in it, walks the entries to the end of the segment and returns the phase
 * for the following one, so the segments of a path have to be passed in drawing order. Pattern
 * entries and phase count in stroke thicknesses while points do not, so lengths are divided or
 * multiplied by the thickness on the way.
 */
#include "xpsripfilter/vector/vector_dash.h"

#include <algorithm>
#include <cmath>

#include "xpsripfilter/vector/vector_stroke_shapes.h"

namespace zepvector {
namespace {

double PatternLength(const DashPattern& pattern) { return DashPatternSum(pattern.count - 1, pattern); }

// Subtracting the length while the phase is above it, with a remainder for a
// phase so far out that the steps would never end.
double ReducePhase(double phase, double length, bool atLength)
{
    if (phase / length > kMaxDashPeriodsPerSegment + 2.0) phase = std::fmod(phase, length);
    // For a length of 3, a phase of exactly 3 becomes 0 with atLength and stays 3 without it. Both
    // lead to the same entry, but DashStraightSegment adds no starting cap at phase 0.
    if (atLength) {
        while (phase >= length) phase -= length;
    } else {
        while (phase > length) phase -= length;
    }
    return phase;
}

void AddBody(Vector_MultiPolygons* outline, const VectorPoint& p, const VectorPoint& q, bool thin, double thickness)
{
    Vector_MultiPolygons::AddPolygon(Vector_PolygonStrokeBody::Create(p, q, thin, thickness), outline);
}

void AddCap(Vector_MultiPolygons* outline, const VectorPoint& a, const VectorPoint& b, const AffineMatrix& estimate,
            int32_t kind, double thickness)
{
    // Callers pass the dash end to be capped first and a point further along the dash second, so
    // swapping the two means the opposite end.
    Vector_MultiPolygons::AddPolygon(Vector_PolygonCap::Create(a, b, estimate, kind, thickness), outline);
}

bool Full(const Vector_MultiPolygons* outline) { return outline->polygons.Size() >= kMaxDashedOutlinePieces; }

VectorPoint Along(const VectorPoint& s, const VectorPoint& u, double distance)
{
    return {s.x + u.x * distance, s.y + u.y * distance};
}

}  // namespace

double DashPatternSum(uint32_t n, const DashPattern& pattern)
{
    if (pattern.count == 0) return 0.0;
    if (pattern.sums != nullptr) return pattern.sums[n < pattern.count ? n : pattern.count - 1];
    double sum = 0.0;
    for (uint32_t i = 0; i <= n && i < pattern.count; ++i) sum += pattern.entries[i];
    return sum;
}

uint32_t DashEntryAt(const DashPattern& pattern, double phase)
{
    const double length = PatternLength(pattern);
    // One subtraction is enough because the phase is below 2L. A phase on a border belongs to the
    // entry that starts there: in {2, 1} phase 2 gives entry 1, and an entry of length zero is
    // passed over.
    if (phase >= length) phase -= length;
    if (pattern.sums != nullptr) {
        // The sums never decrease: the first one above the phase by bisection.
        const double* found = std::upper_bound(pattern.sums, pattern.sums + pattern.count, phase);
        const auto i = static_cast<uint32_t>(found - pattern.sums);
        return i < pattern.count ? i : pattern.count - 1;
    }
    double sum = 0.0;
    for (uint32_t i = 0; i < pattern.count; ++i) {
        sum += pattern.entries[i];
        if (sum > phase) return i;
    }
    // Rounding (or a phase outside the range) can leave the phase at or past
    // the end of the pattern: it belongs to the last entry.
    return pattern.count - 1;
}

double DashOffsetInEntry(const DashPattern& pattern, uint32_t entry, double phase)
{
    const double length = PatternLength(pattern);
    if (phase >= length) phase -= length;
    if (entry > 0) phase -= DashPatternSum(entry - 1, pattern);
    return phase;
}

DashState DashStateAt(const DashPattern& pattern, double phase)
{
    if (pattern.Empty()) return kDashInDash;
    const uint32_t i = DashEntryAt(pattern, phase);
    const double r = DashOffsetInEntry(pattern, i, phase);
    // The offset counts from the start of the entry, so a phase just short of the entry's end is
    // still inside it.
    if (std::fabs(r) <= kEqualityTolerance) return kDashAtBoundary;
    return i % 2 == 0 ? kDashInDash : kDashInGap;
}

// Example with thickness 2, pattern {2, 1}, phase 0 and a segment 9 long: the span is 4.5, the
// first dash covers 0 to 4 and is capped at 4, the gap runs to 6, and the open dash from 6 to 9 is
// capped at 6. The phase returned is 4.5 - 3 = 1.5, so the next segment continues that dash.
double DashStraightSegment(Vector_MultiPolygons* outline, const DashPattern& pattern, const VectorPoint& p0,
                           const VectorPoint& p1, const AffineMatrix& estimate, int32_t dashCap, bool thin,
                           double phase, double thickness)
{
    if (pattern.Empty()) {
        AddBody(outline, p0, p1, thin, thickness);
        return phase;
    }
    const double* d = pattern.entries;
    const uint32_t count = pattern.count;
    const double length = PatternLength(pattern);
    const double w = thickness;
    const double len = std::hypot(p1.x - p0.x, p1.y - p0.y);
    const VectorPoint u = len == 0.0 ? VectorPoint{0.0, 0.0} : VectorPoint{(p1.x - p0.x) / len, (p1.y - p0.y) / len};
    const double span = len / w;

    // Written as a negated test so that a NaN ratio is also drawn solid. The phase still advances
    // as if the dashes had been cut, unless the span is not finite.
    if (!(span / length <= kMaxDashPeriodsPerSegment) || Full(outline)) {
        AddBody(outline, p0, p1, thin, thickness);
        return std::isfinite(span) ? ReducePhase(phase + span, length, true) : phase;
    }

    const uint32_t i = DashEntryAt(pattern, phase);
    const double r = DashOffsetInEntry(pattern, i, phase);
    const double rest = d[i] - r;

    // Strictly greater: a dash that ends exactly at p1 goes on to the code below, which gives it
    // its end cap.
    if (rest > span) {
        if (i % 2 == 0) AddBody(outline, p0, p1, thin, thickness);
        return ReducePhase(phase + span, length, false);
    }

    const VectorPoint leave = Along(p0, u, rest * w);
    if (i % 2 == 0) {
        if (phase != 0.0 && r == 0.0) AddCap(outline, p0, leave, estimate, dashCap, thickness);
        AddBody(outline, p0, leave, thin, thickness);
        AddCap(outline, leave, p0, estimate, dashCap, thickness);
    }

    VectorPoint s = leave;
    double remaining = len - rest * w;
    uint32_t j = (i + 1) % count;
    // An entry of length zero passes this test without using up any length, so the loop relies on
    // the pattern having a positive length to come to an end.
    while (remaining / w >= d[j]) {
        if (Full(outline)) {
            if (std::hypot(p1.x - s.x, p1.y - s.y) != 0.0) AddBody(outline, s, p1, thin, thickness);
            return ReducePhase(phase + span, length, true);
        }
        if (j % 2 == 0) {
            if (d[j] != 0.0) {
                const VectorPoint e = Along(s, u, d[j] * w);
                AddCap(outline, s, e, estimate, dashCap, thickness);
                AddBody(outline, s, e, thin, thickness);
                AddCap(outline, e, s, estimate, dashCap, thickness);
            } else {
                // A dot: two caps a hair apart leave the cap's own shape.
                const VectorPoint z = Along(s, u, w * 1e-5);
                AddCap(outline, s, z, estimate, dashCap, thickness);
                AddCap(outline, z, s, estimate, dashCap, thickness);
            }
        }
        s = Along(s, u, d[j] * w);
        remaining -= d[j] * w;
        j = (j + 1) % count;
    }

    if (j % 2 == 0 && !PointsEqual(s, p1)) {
        // The second point can lie beyond p1, as the dash is longer than what remains. There is no
        // cap at p1 because the dash runs on into the next segment. A zero entry gets here if
        // rounding has made the remainder negative.
        const VectorPoint z = d[j] != 0.0 ? Along(s, u, d[j] * w) : Along(s, u, w * 1e-4);
        AddCap(outline, s, z, estimate, dashCap, thickness);
        if (std::hypot(p1.x - s.x, p1.y - s.y) != 0.0) AddBody(outline, s, p1, thin, thickness);
    }
    // Computed from the whole span and not from the remainder, so rounding in the steps above is
    // not carried into the next segment.
    return ReducePhase(phase + span, length, true);
}

}  // namespace zepvector
