/*
 * Checks the separate pieces that make up a stroke outline (segment bodies, caps, joins,
 * rectangles) by their points, point counts and bounds. The fixed cases build a piece through its
 * Create function, mostly with thickness 2, so the half width is 1 and the expected numbers can be
 * worked out by hand. A piece with nothing to draw is expected as an object without points, not as
 * a null pointer. The last test feeds seeded random input to the same functions and looks at the
 * sign of the area, since pieces filled together under the non-zero rule would cancel where
 * opposite windings overlap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "xpsripfilter/vector/tests/vector_test_support.h"

using namespace zepvector;
using namespace vectortest;

namespace {

constexpr AffineMatrix kIdentity = AffineMatrix::Identity();

std::vector<VectorPoint> PointsOf(const Vector_PolygonStroke& piece)
{
    return std::vector<VectorPoint>(piece.points, piece.points + piece.pointCount);
}

void ExpectPoints(const Vector_PolygonStroke& piece, const std::vector<VectorPoint>& expected)
{
    // ASSERT leaves this helper only, before the loop can index past the shorter list; the calling
    // test carries on.
    ASSERT_EQ(piece.pointCount, expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(piece.points[i].x, expected[i].x, 1e-12) << "point " << i;
        EXPECT_NEAR(piece.points[i].y, expected[i].y, 1e-12) << "point " << i;
    }
}

double MaxDistance(const Vector_PolygonStroke& piece, const VectorPoint& from)
{
    double best = 0;
    for (const VectorPoint& p : PointsOf(piece)) best = std::max(best, std::hypot(p.x - from.x, p.y - from.y));
    return best;
}

TEST(StrokeBody, PointsAndBounds)
{
    std::unique_ptr<Vector_PolygonStrokeBody> body(Vector_PolygonStrokeBody::Create({0, 0}, {10, 0}, false, 2));
    // The ring passes through both end points, (10, 0) and (0, 0), and repeats its first point,
    // hence seven points for a four-cornered body.
    ExpectPoints(*body, {{0, -1}, {10, -1}, {10, 0}, {10, 1}, {0, 1}, {0, 0}, {0, -1}});
    // Bounds lie 1 outside the points on each side: x from 0..10 to -1..11, y from -1..1 to -2..2.
    EXPECT_EQ(body->bounds.maxX, 11);
    EXPECT_EQ(body->bounds.maxY, 2);
    EXPECT_EQ(body->bounds.minX, -1);
    EXPECT_EQ(body->bounds.minY, -2);
    EXPECT_TRUE(body->HasGeometry());
    EXPECT_EQ(body->filled, 1);

    // A segment this short counts as having no direction, so there is no normal to offset along.
    std::unique_ptr<Vector_PolygonStrokeBody> tiny(Vector_PolygonStrokeBody::Create({0, 0}, {1e-9, 0}, false, 2));
    EXPECT_FALSE(tiny->HasGeometry());
    EXPECT_EQ(tiny->pointCount, 0u);
}

TEST(StrokeCap, SquareTriangleFlatAndRound)
{
    // The cap sits at the first point and faces away from the second, so it reaches x = -1, half
    // the thickness beyond the end.
    std::unique_ptr<Vector_PolygonCap> square(Vector_PolygonCap::Create({0, 0}, {10, 0}, kIdentity, kCapSquare, 2));
    ExpectPoints(*square, {{0, 1}, {-1, 1}, {-1, -1}, {0, -1}, {0, 0}, {0, 1}});
    std::unique_ptr<Vector_PolygonCap> triangle(
        Vector_PolygonCap::Create({0, 0}, {10, 0}, kIdentity, kCapTriangle, 2));
    ExpectPoints(*triangle, {{0, 1}, {-1, 0}, {0, -1}, {0, 0}, {0, 1}});
    std::unique_ptr<Vector_PolygonCap> flat(Vector_PolygonCap::Create({0, 0}, {10, 0}, kIdentity, kCapFlat, 2));
    EXPECT_FALSE(flat->HasGeometry());
    std::unique_ptr<Vector_PolygonCap> other(Vector_PolygonCap::Create({0, 0}, {10, 0}, kIdentity, 7, 2));
    EXPECT_FALSE(other->HasGeometry());

    std::unique_ptr<Vector_PolygonCap> round(Vector_PolygonCap::Create({0, 0}, {10, 0}, {20, 0, 0, 20, 0, 0},
                                                                        kCapRound, 2));
    // Also keeps the unsigned n - 3 below from wrapping.
    ASSERT_GT(round->pointCount, 5u);
    const uint32_t n = round->pointCount;
    // Half circle on the far side, then A - N, A, A + N.
    for (uint32_t i = 0; i + 3 < n; ++i) {
        EXPECT_NEAR(std::hypot(round->points[i].x, round->points[i].y), 1, 1e-9);
        EXPECT_LE(round->points[i].x, 1e-9);
    }
    EXPECT_NEAR(round->points[n - 3].y, -1, 1e-12);
    EXPECT_EQ(round->points[n - 2].x, 0);
    EXPECT_NEAR(round->points[n - 1].y, 1, 1e-12);
    // The box the arc reports, without the margin of placed points.
    double minX = 0;
    for (uint32_t i = 0; i + 3 < n; ++i) minX = std::min(minX, round->points[i].x);
    EXPECT_EQ(round->bounds.minX, minX);
    std::unique_ptr<Vector_PolygonCap> noDirection(
        Vector_PolygonCap::Create({0, 0}, {0, 0}, kIdentity, kCapRound, 2));
    EXPECT_FALSE(noDirection->HasGeometry());
}

TEST(StrokeJoin, RightAngleMiterWithinAndBeyondTheLimit)
{
    // The miter tip of a right angle is sqrt(2) half widths from the vertex, about 1.41 here, well
    // inside the limit of 10.
    std::unique_ptr<Vector_PolygonJoin> within(
        Vector_PolygonJoin::Create({0, 0}, {10, 0}, {10, 10}, kIdentity, kJoinMiter, 2, 10));
    ASSERT_EQ(within->pointCount, 5u);
    EXPECT_NEAR(MaxDistance(*within, {10, 0}), std::sqrt(2.0), 1e-12);
    std::unique_ptr<Vector_PolygonJoin> cut(
        Vector_PolygonJoin::Create({0, 0}, {10, 0}, {10, 10}, kIdentity, kJoinMiter, 2, 1));
    // With limit 1 the tip at 1.41 is cut off at distance 1, and two cut points replace the one
    // tip point: six points instead of five.
    ASSERT_EQ(cut->pointCount, 6u);
    // The cut points are at distance 1 along the bisector from the vertex.
    const VectorPoint t{(cut->points[1].x + cut->points[2].x) / 2, (cut->points[1].y + cut->points[2].y) / 2};
    EXPECT_NEAR(std::hypot(t.x - 10, t.y), 1, 1e-12);
}

TEST(StrokeJoin, ReversalExtendsPastTheVertex)
{
    // The path turns straight back, so the miter has no finite tip; the limit decides the reach:
    // 10 + 4 * half width 1 = 14.
    std::unique_ptr<Vector_PolygonJoin> join(
        Vector_PolygonJoin::Create({0, 0}, {10, 0}, {0, 0}, kIdentity, kJoinMiter, 2, 4));
    ASSERT_EQ(join->pointCount, 8u);
    double maxX = -1e9;
    for (const VectorPoint& p : PointsOf(*join)) maxX = std::max(maxX, p.x);
    EXPECT_NEAR(maxX, 14, 1e-12);
}

TEST(StrokeJoin, DegenerateJoinsHaveNoPoints)
{
    // Collinear edges in the same direction leave no wedge for a bevel to fill.
    std::unique_ptr<Vector_PolygonJoin> bevel(
        Vector_PolygonJoin::Create({0, 0}, {5, 0}, {10, 0}, kIdentity, kJoinBevel, 2, 4));
    EXPECT_FALSE(bevel->HasGeometry());
    std::unique_ptr<Vector_PolygonJoin> unknown(
        Vector_PolygonJoin::Create({0, 0}, {5, 0}, {5, 5}, kIdentity, 9, 2, 4));
    EXPECT_FALSE(unknown->HasGeometry());
    std::unique_ptr<Vector_PolygonJoin> bevelTurn(
        Vector_PolygonJoin::Create({0, 0}, {5, 0}, {5, 5}, kIdentity, kJoinBevel, 2, 4));
    EXPECT_EQ(bevelTurn->pointCount, 4u);
}

TEST(StrokeRectangle, FourCornersAndAxisFlag)
{
    std::unique_ptr<Vector_PolygonRectangle> r(Vector_PolygonRectangle::Create({1, 2}, 3, 4));
    ExpectPoints(*r, {{1, 2}, {4, 2}, {4, 6}, {1, 6}});
    EXPECT_TRUE(r->IsAxisRectangle());
    EXPECT_EQ(r->bounds.minX, 0);
    EXPECT_EQ(r->bounds.maxY, 7);
    BoundsRect out;
    // The reported box is that of the scaled corners without the margin of 1: 1 * 2 = 2 and 6 * 2
    // = 12.
    r->TransformAndBounds(&out, {2, 0, 0, 2, 0, 0});
    EXPECT_EQ(out.minX, 2);
    EXPECT_EQ(out.maxY, 12);
}

// Every piece that spans an area winds the same way, for any direction,
// either turn, any thickness and any estimate scale.
TEST(StrokePieces, PositiveSignedAreaForRandomDirectionsAndTurns)
{
    // The fixed seed repeats the same sequence, so the trial number in a failure message
    // identifies its input.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> coordinate(-50, 50);
    std::uniform_real_distribution<double> unit(0, 1);
    int checked = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const VectorPoint a{coordinate(random), coordinate(random)};
        const VectorPoint b{coordinate(random), coordinate(random)};
        VectorPoint c{coordinate(random), coordinate(random)};
        // 2b - a carries the edge on by its own length: a = (0, 0), b = (10, 5) gives c near (20,
        // 10).
        if (trial % 10 == 0) c = {2 * b.x - a.x + unit(random) * 1e-3, 2 * b.y - a.y};  // nearly straight
        if (trial % 10 == 1) c = {a.x + unit(random) * 1e-3, a.y};                        // nearly reversed
        const double thickness = 0.05 + unit(random) * 20;
        const double scale = 0.1 + unit(random) * 30;
        const AffineMatrix estimate{scale, 0, 0, scale, 0, 0};
        const double limit = 1 + unit(random) * 10;

        std::vector<std::unique_ptr<Vector_PolygonStroke>> pieces;
        pieces.emplace_back(Vector_PolygonStrokeBody::Create(a, b, false, thickness));
        // Flat caps are left out because they have no points.
        for (int kind : {kCapRound, kCapSquare, kCapTriangle}) {
            pieces.emplace_back(Vector_PolygonCap::Create(a, b, estimate, kind, thickness));
            pieces.emplace_back(Vector_PolygonCap::Create(b, a, estimate, kind, thickness));
        }
        for (int kind : {kJoinMiter, kJoinBevel, kJoinRound}) {
            pieces.emplace_back(Vector_PolygonJoin::Create(a, b, c, estimate, kind, thickness, limit));
            // Walking the path backwards swaps a left turn for a right turn at the same vertex.
            pieces.emplace_back(Vector_PolygonJoin::Create(c, b, a, estimate, kind, thickness, limit));
        }
        for (const auto& piece : pieces) {
            ASSERT_NE(piece, nullptr);
            if (piece->pointCount == 0) continue;
            const double area = SignedArea2(piece->points, piece->pointCount);
            // Rounding error in an area grows with the square of the size, so the allowance does
            // too: 4e-7 at thickness 20, 2.5e-12 at 0.05.
            const double scaleOfPiece = thickness * thickness;
            ASSERT_GE(area, -1e-9 * scaleOfPiece) << "trial " << trial << " piece " << typeid(*piece).name();
            ++checked;
        }
    }
    // Each trial builds 1 + 6 + 6 = 13 pieces; more than 12 per trial on average must have points,
    // or the skip above could hide a test that checks little.
    EXPECT_GT(checked, 4000 * 12);
}

}  // namespace
