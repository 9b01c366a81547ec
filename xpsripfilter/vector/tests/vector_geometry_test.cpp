/*
 * Checks the geometry helpers against values worked out by hand: bounding boxes, matrices, angles,
 * elliptical arcs, segment intersections and polynomial roots. The arc tests form the largest
 * group. They convert between the end point and centre forms, then flatten arcs into runs of
 * points and edges, and check counts, corner flags and end points. Degenerate, huge and non-finite
 * input gets its own cases, since the helpers must answer it with a bounded or empty result. The
 * tests are independent of each other; the trace sink is the one piece of shared state, and the
 * test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/trace/trace.h"
#include "xpsripfilter/vector/tests/vector_test_support.h"
#include "xpsripfilter/vector/vector_geometry.h"

using namespace zepvector;

namespace {

constexpr AffineMatrix kIdentity = AffineMatrix::Identity();

// Runs made by CreateAt belong to the test; this frees them at the end of the scope, also when an
// ASSERT leaves the test early.
struct SegmentDeleter {
    void operator()(Vector_Segment* s) const { delete s; }
};
using RunPtr = std::unique_ptr<Vector_Segment, SegmentDeleter>;

// Fields run maxX, maxY, minX, minY. The result is 0 for no common area, 1 for equal boxes, 2 when
// the first lies inside the second, 3 when the second lies inside the first and 4 for a partial
// overlap.
TEST(Bounds, CompareBoundsCases)
{
    const BoundsRect a{10, 10, 0, 0};
    EXPECT_EQ(CompareBounds(a, a), 1);
    EXPECT_EQ(CompareBounds(a, {20, 10, 10, 0}), 0);  // shares an edge only
    EXPECT_EQ(CompareBounds(a, {9, 9, 1, 1}), 3);
    EXPECT_EQ(CompareBounds({9, 9, 1, 1}, a), 2);
    EXPECT_EQ(CompareBounds(a, {15, 5, 5, -5}), 4);
}

// A square of half width 1 turned by 45 degrees reaches the square root of 2 along each axis, and
// the shift of 5 moves x only. In the second part (3, -1) and (-2, 4) shift by one to (4, 0) and
// (-1, 5), which give the four limits.
TEST(Bounds, TransformBoundsOfARotation)
{
    BoundsRect b{1, 1, -1, -1};
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    EXPECT_TRUE(TransformBounds({c, s, -s, c, 5, 0}, &b));
    EXPECT_NEAR(b.maxX, 5 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(b.minY, -std::sqrt(2.0), 1e-12);
    const VectorPoint pts[2] = {{3, -1}, {-2, 4}};
    const BoundsRect p = TransformedPointsBounds({1, 0, 0, 1, 1, 1}, {0, 0}, pts, 2);
    EXPECT_EQ(p.maxX, 4);
    EXPECT_EQ(p.minX, -1);
    EXPECT_EQ(p.maxY, 5);
    EXPECT_EQ(p.minY, 0);
}

TEST(Matrix, InvertRoundTripsAndSingularGivesZeros)
{
    const AffineMatrix m{2, 1, -1, 3, 7, -4};
    const AffineMatrix inv = InvertMatrix(m);
    const VectorPoint p{1.5, -2.25};
    const VectorPoint back = inv.Map(m.Map(p));
    EXPECT_NEAR(back.x, p.x, 1e-12);
    EXPECT_NEAR(back.y, p.y, 1e-12);
    // The determinant is 1 x 4 - 2 x 2 = 0. The result is zero in all six fields, the offsets
    // included, so a caller can recognise it.
    const AffineMatrix z = InvertMatrix({1, 2, 2, 4, 5, 6});
    EXPECT_TRUE(z.m11 == 0 && z.m12 == 0 && z.m21 == 0 && z.m22 == 0 && z.dx == 0 && z.dy == 0);
}

// Rounding can push a cosine slightly past 1 or -1, and such values count as exactly 1 or -1. A
// value as far out as 1.001 is an error: it gives NaN and one trace line.
TEST(Angles, ClampedAcosSnapsNearOne)
{
    EXPECT_EQ(ClampedAcos(1 + 1e-8), 0.0);
    EXPECT_NEAR(ClampedAcos(-1 - 1e-8), M_PI, 1e-15);
    // The diagnostic line reaches the trace sink, not standard output.
    std::vector<std::string> lines;
    ze::trace::SetSink([&](const std::string& l) { lines.push_back(l); });
    testing::internal::CaptureStdout();
    EXPECT_TRUE(std::isnan(ClampedAcos(1.001)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The sink holds a reference to the local vector, so it has to be removed before the test
    // returns.
    ze::trace::SetSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    // Finding the text at position 0 makes this a prefix test; 1.001 has no exact double and
    // prints as 1.00099999 and more digits.
    EXPECT_EQ(lines[0].rfind("1.00099999", 0), 0u) << lines[0];
    // The angle runs from the second vector to the first, so its sign follows the side on which
    // the first one lies.
    EXPECT_NEAR(SignedAngleDegrees({0, 1}, {1, 0}), 90, 1e-12);
    EXPECT_NEAR(SignedAngleDegrees({0, -1}, {1, 0}), -90, 1e-12);
}

// The four arcs through two points: centres mirror about the chord midpoint.
TEST(Arcs, FourFlagCombinations)
{
    // With radius 8 and a chord of 10 the centres lie sqrt(64 - 25), about 6.24, on either side of
    // the chord. The small arc sweeps about 77 degrees and the large one about 283. Direction 0
    // gives a positive sweep and direction 1 a negative one.
    for (uint8_t large : {0, 1}) {
        const ArcCenterParams cw = ArcEndpointToCenter({0, 0, 10, 0, 8, 8, large, 0, 0});
        const ArcCenterParams ccw = ArcEndpointToCenter({0, 0, 10, 0, 8, 8, large, 1, 0});
        EXPECT_NEAR(cw.centerX + ccw.centerX, 10, 1e-9);
        EXPECT_NEAR(cw.centerY + ccw.centerY, 0, 1e-9);
        EXPECT_NE(cw.centerY, ccw.centerY);
        EXPECT_GE(cw.sweepAngle, 0);
        EXPECT_LE(ccw.sweepAngle, 0);
        EXPECT_EQ(std::fabs(cw.sweepAngle) > 180, large != 0);
        // Back to end points through the centre form.
        const ArcEndpointParams e = ArcCenterToEndpoints(cw);
        EXPECT_NEAR(e.startX, 0, 1e-9);
        EXPECT_NEAR(e.endX, 10, 1e-9);
        EXPECT_NEAR(e.endY, 0, 1e-9);
        EXPECT_EQ(e.isLargeArc, large);
        EXPECT_EQ(e.sweepDirection, 0);
    }
}

// A half chord of 5 needs an x radius of at least 5, so radii 1 and 2 both grow fivefold to 5 and
// 10, keeping their ratio. A radius of 0 cannot be scaled this way and gives a sweep of 0.
TEST(Arcs, RadiiTooSmallAreScaledTogether)
{
    const ArcCenterParams c = ArcEndpointToCenter({0, 0, 10, 0, 1, 2, 0, 0, 0});
    EXPECT_NEAR(c.radiusY / c.radiusX, 2.0, 1e-12);
    const ArcEndpointParams e = ArcCenterToEndpoints(c);
    EXPECT_NEAR(e.startX, 0, 1e-9);
    EXPECT_NEAR(e.startY, 0, 1e-9);
    EXPECT_NEAR(e.endX, 10, 1e-9);
    EXPECT_NEAR(e.endY, 0, 1e-9);
    const ArcCenterParams zero = ArcEndpointToCenter({0, 0, 10, 0, 0, 5, 0, 0, 30});
    EXPECT_EQ(zero.radiusX, 0);
    EXPECT_EQ(zero.sweepAngle, 0);
}

TEST(Arcs, QuarterCircleOfRadius100HasTwelveChords)
{
    RunPtr run(Vector_Segment::CreateAt(true, {100, 0}));
    FlattenArcToSegment({100, 0}, {0, 100}, false, 0, kIdentity, kIdentity, run.get(), 0, 100, 100);
    // The start point, the tangent point, 11 interior points, the tangent point, the end point.
    ASSERT_EQ(run->Points().Size(), 15u);
    // Corner flags separate real joins from the chords of the curve: the edges at the two ends are
    // marked, the eleven between them are not.
    const auto& e = run->Edges();
    EXPECT_EQ(e[0]->corner, 1);
    for (size_t i = 1; i < 12; ++i) EXPECT_EQ(e[i]->corner, 0) << i;
    EXPECT_EQ(e[12]->corner, 1);
    EXPECT_EQ(e.Back()->corner, 1);
    for (size_t i = 2; i < 13; ++i) EXPECT_NEAR(std::hypot(run->Points()[i]->x, run->Points()[i]->y), 100, 1e-9);
    // Leaves the start along the tangent (straight down the y axis here).
    EXPECT_NEAR(run->Points()[1]->x, 100, 1e-9);
    EXPECT_GT(run->Points()[1]->y, 0);
    // Compared exactly: the last point must be the given end point itself, since a computed 100 x
    // cos(90 degrees) would leave a tiny non-zero x.
    EXPECT_EQ(run->Points().Back()->x, 0);
    EXPECT_EQ(run->Points().Back()->y, 100);
}

TEST(Arcs, TinyArcStillAddsThreePoints)
{
    RunPtr run(Vector_Segment::CreateAt(true, {0, 0}));
    FlattenArcToSegment({0, 0}, {0.1, 0}, false, 0, kIdentity, kIdentity, run.get(), 0, 0.1, 0.1);
    EXPECT_EQ(run->Points().Size(), 4u);
}

// Equal end points add an edge but no point, so the run still records that something was drawn. A
// zero radius gives a straight line to the end point.
TEST(Arcs, DegenerateArcsAreLines)
{
    RunPtr same(Vector_Segment::CreateAt(true, {3, 3}));
    FlattenArcToSegment({3, 3}, {3, 3}, false, 0, kIdentity, kIdentity, same.get(), 0, 5, 5);
    EXPECT_EQ(same->Points().Size(), 1u);
    EXPECT_EQ(same->Edges().Size(), 1u);  // the zero-length piece
    RunPtr flat(Vector_Segment::CreateAt(true, {0, 0}));
    FlattenArcToSegment({0, 0}, {9, 0}, false, 0, kIdentity, kIdentity, flat.get(), 0, 0, 5);
    EXPECT_EQ(flat->Points().Size(), 2u);
}

// Absurd radii or angles must neither hang nor allocate without bound.
TEST(Arcs, HugeRadiiAndAnglesAreBounded)
{
    RunPtr run(Vector_Segment::CreateAt(true, {0, 0}));
    // Squaring 1e300 overflows to infinity, so the limit must hold even when the chord count can't
    // be computed sensibly.
    FlattenArcToSegment({0, 0}, {1, 0}, true, 0, kIdentity, kIdentity, run.get(), 0, 1e300, 1e300);
    EXPECT_LE(run->Points().Size(), kMaxArcChords + 3);
    RunPtr angles(Vector_Segment::CreateAt(true, {0, 0}));
    EmitArcPoints(angles.get(), {0, 0}, 0, 1e300, -1e308, 0, kIdentity, 10, 10, kIdentity);
    EmitArcPoints(angles.get(), {0, 0}, 0, INFINITY, NAN, 0, kIdentity, 10, 10, kIdentity);
    EmitArcPointsN(angles.get(), {0, 0}, 1, 0, 90, 0, 0xFFFFFFFFu, 10, 10, kIdentity);
    // All three calls add to the same run, hence three times the limit for one call.
    EXPECT_LE(angles->Points().Size(), 3 * (kMaxArcChords + 2));
    uint32_t count = 0;
    BoundsRect b = BoundsRect::Empty();
    VectorPoint* p = ArcPointArray(1e200, 1e200, kIdentity, {0, 0}, 0, 180, &count, &b);
    ASSERT_NE(p, nullptr);
    // The array holds the chords' end points, one more than there are chords, and three further
    // entries; PointArrayWrapsThroughZero takes off the same 4 to find the last arc point.
    EXPECT_EQ(count, kMaxArcChords + 4);
    FreePointArray(p);
    EXPECT_EQ(ArcPointArray(10, 10, kIdentity, {0, 0}, INFINITY, 180, &count, &b), nullptr);
}

// Here the caller gives the count: 7 yields 8 points between the start and the end. Unlike in
// FlattenArcToSegment, the interior edges are marked as corners too.
TEST(Arcs, InteriorFlagsOfTheCountedFlattener)
{
    RunPtr run(Vector_Segment::CreateAt(true, {100, 0}));
    FlattenArcToSegmentN({100, 0}, {-100, 0}, false, 0, 7, kIdentity, run.get(), 0, 100, 100);
    for (VectorEdge* e : run->Edges()) EXPECT_EQ(e->corner, 1);
    EXPECT_EQ(run->Points().Size(), 1u + 8u + 1u);
}

TEST(Arcs, BoundsOfARotatedArcAreTheRotatedPaddedBox)
{
    const ArcEndpointParams arc{0, 0, 20, 0, 10, 5, 0, 0, 45};
    const ArcCenterParams c = ArcEndpointToCenter(arc);
    BoundsRect expected{c.centerX + c.radiusX + 0.5, c.centerY + c.radiusY + 0.5, c.centerX - c.radiusX - 0.5,
                        c.centerY - c.radiusY - 0.5};
    // The radii are taken from c because the given 10 and 5 are too small for this chord and get
    // enlarged. The box is padded by 0.5 on each side, and at 45 degrees its half extent is the
    // sum of both padded half sides divided by the square root of 2.
    const double h = (c.radiusX + c.radiusY + 1.0) / std::sqrt(2.0);
    const BoundsRect b = ArcBounds(arc);
    EXPECT_NEAR(b.maxX - c.centerX, h, 1e-9);
    EXPECT_NEAR(c.centerY - b.minY, h, 1e-9);
    (void)expected;
    // An arc without length gives the bare point, without the padding.
    const BoundsRect point = ArcBounds({3, 4, 3, 4, 10, 10, 0, 0, 0});
    EXPECT_TRUE(point.maxX == 3 && point.minX == 3 && point.maxY == 4 && point.minY == 4);
}

TEST(Arcs, LengthWithFiveChords)
{
    // A half circle of radius 10: five chords of 36 degrees, minus the half
    // chord before the first emitted point.
    const double length = ArcSegmentLength(true, {10, 0}, {-10, 0}, false, 0, kIdentity, 0, 10, 10);
    // Each chord spans 36 degrees and measures about 6.18, so the length must lie between 24.7 and
    // the true half circle of 31.4.
    const double chord = 2 * 10 * std::sin(M_PI / 10);
    EXPECT_GT(length, 4 * chord);
    EXPECT_LT(length, M_PI * 10);
}

// Going from 300 to 60 degrees passes through 0 and does not run backwards through 180. The end
// points alone reach only x = 5, so a maxX of 10 shows that the bounds include the extreme between
// them.
TEST(Arcs, PointArrayWrapsThroughZero)
{
    uint32_t count = 0;
    BoundsRect b = BoundsRect::Empty();
    VectorPoint* p = ArcPointArray(10, 10, kIdentity, {0, 0}, 300, 60, &count, &b);
    ASSERT_NE(p, nullptr);
    ASSERT_GE(count, 5u);
    const uint32_t n = count - 4;
    EXPECT_NEAR(std::atan2(p[0].y, p[0].x) * 180 / M_PI, -60, 1e-9);
    EXPECT_NEAR(std::atan2(p[n].y, p[n].x) * 180 / M_PI, 60, 1e-9);
    EXPECT_NEAR(b.maxX, 10, 1e-9);  // passes through 0 degrees
    FreePointArray(p);
    EXPECT_EQ(ArcPointArray(10, 10, kIdentity, {0, 0}, 45, 45, &count, &b), nullptr);
    EXPECT_EQ(RoundArcPoints({1, 1}, {1, 1}, kIdentity, 5, 5, &count, &b), nullptr);
    EXPECT_EQ(RoundArcPoints({1, 1}, {3, 1}, kIdentity, 0, 5, &count, &b), nullptr);
}

// For a segment along the x axis, 0 and 1 are the sides of positive and negative y, 2 and 3 lie on
// the line before and after it, 4 and 5 are its end points and 6 is its interior.
TEST(Segments, SidesAndIntersections)
{
    const VectorPoint a{0, 0}, b{10, 0};
    EXPECT_EQ(PointSideOfSegment({5, 1}, a, b), 0);
    EXPECT_EQ(PointSideOfSegment({5, -1}, a, b), 1);
    EXPECT_EQ(PointSideOfSegment({-1, 0}, a, b), 2);
    EXPECT_EQ(PointSideOfSegment({11, 0}, a, b), 3);
    EXPECT_EQ(PointSideOfSegment({0, 0}, a, b), 4);
    EXPECT_EQ(PointSideOfSegment({10, 0}, a, b), 5);
    EXPECT_EQ(PointSideOfSegment({4, 0}, a, b), 6);

    const VectorPoint c{5, -5}, d{5, 5}, e{20, -5}, f{20, 5}, g{0, 3}, h{10, 3}, i{12, 0}, j{15, 0};
    VectorPoint m;
    // The result is 3 when the crossing lies on both segments and 4 when only the extended lines
    // meet, with the point set in both cases. Parallel lines give 0 and segments on one line give
    // 1.
    EXPECT_EQ(SegmentIntersectionPoint({&a, &b}, {&c, &d}, &m), 3);
    EXPECT_NEAR(m.x, 5, 1e-12);
    EXPECT_EQ(SegmentIntersectionPoint({&a, &b}, {&e, &f}, &m), 4);
    EXPECT_NEAR(m.x, 20, 1e-12);
    EXPECT_EQ(SegmentIntersectionPoint({&a, &b}, {&g, &h}, &m), 0);
    EXPECT_EQ(SegmentIntersectionPoint({&a, &b}, {&i, &j}, &m), 1);
    EXPECT_EQ(m.x, 0);
}

// The interval is open and the roots come back in ascending order. A zero leading coefficient
// falls through to the next lower degree.
TEST(Roots, CubicAndQuadraticInTheUnitInterval)
{
    double r[3];
    // (t - 0.25)(t - 0.5)(t - 0.75)
    ASSERT_EQ(SolveCubicInUnitInterval(1, -1.5, 0.6875, -0.09375, r), 3);
    EXPECT_NEAR(r[0], 0.25, 1e-12);
    EXPECT_NEAR(r[1], 0.5, 1e-12);
    EXPECT_NEAR(r[2], 0.75, 1e-12);
    // t (t - 1)(t - 0.5): roots at exactly 0 and 1 do not count.
    ASSERT_EQ(SolveCubicInUnitInterval(1, -1.5, 0.5, 0, r), 1);
    EXPECT_NEAR(r[0], 0.5, 1e-12);
    // a = 0: the quadratic (t - 0.2)(t - 0.9).
    ASSERT_EQ(SolveCubicInUnitInterval(0, 1, -1.1, 0.18, r), 2);
    EXPECT_NEAR(r[0], 0.2, 1e-12);
    EXPECT_NEAR(r[1], 0.9, 1e-12);
    // One real root: t^3 - 0.125.
    ASSERT_EQ(SolveCubicInUnitInterval(1, 0, 0, -0.125, r), 1);
    EXPECT_NEAR(r[0], 0.5, 1e-12);
    double q[2];
    // The discriminant is 1 - 4 x 0.25 = 0: the curve touches zero at 0.5 without crossing it, and
    // such a root is not reported.
    EXPECT_EQ(SolveQuadraticInUnitInterval(1, -1, 0.25, q), 0);  // double root
    ASSERT_EQ(SolveQuadraticInUnitInterval(0, 2, -1, q), 1);
    EXPECT_EQ(q[0], 0.5);
    ASSERT_EQ(SolveQuadraticInUnitInterval(1, -3.5, 1.5, q), 1);  // roots 0.5 and 3
    EXPECT_NEAR(q[0], 0.5, 1e-12);
}

}  // namespace
