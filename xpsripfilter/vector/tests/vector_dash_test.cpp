#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xpsripfilter/vector/tests/vector_test_support.h"
#include "xpsripfilter/vector/vector_dash.h"

using namespace zepvector;
using namespace vectortest;

namespace {

constexpr AffineMatrix kIdentity = AffineMatrix::Identity();

// One piece as the test reads it: a body from x0 to x1 on the x axis, or a
// cap at x facing forward (covering what lies after it) or backward.
struct PieceOnAxis {
    char kind;  // 'B' body, 'F' cap facing forward, 'R' cap facing backward
    double a, b;
};

std::vector<PieceOnAxis> Describe(const Vector_MultiPolygons& c)
{
    std::vector<PieceOnAxis> out;
    for (Vector_Polygon* p : c.polygons) {
        auto* piece = dynamic_cast<Vector_PolygonStroke*>(p);
        if (piece->pointCount == 0) {
            out.push_back({'Z', 0, 0});
        } else if (dynamic_cast<Vector_PolygonStrokeBody*>(p) != nullptr) {
            out.push_back({'B', piece->points[5].x, piece->points[2].x});
        } else {
            // Square caps: point 0 is A + N and point 1 is A + N - D.
            const double at = piece->points[4].x;
            out.push_back({piece->points[1].x > at ? 'F' : 'R', at, 0});
        }
    }
    return out;
}

std::string Text(const std::vector<PieceOnAxis>& pieces)
{
    std::string s;
    char buffer[64];
    for (const PieceOnAxis& p : pieces) {
        if (p.kind == 'B')
            std::snprintf(buffer, sizeof buffer, "B%g-%g ", p.a, p.b);
        else if (p.kind == 'Z')
            std::snprintf(buffer, sizeof buffer, "Z ");
        else
            std::snprintf(buffer, sizeof buffer, "%c%g ", p.kind, p.a);
        s += buffer;
    }
    return s;
}

struct DashCase {
    const char* name;
    std::vector<double> pattern;
    double phase;
    double x1;
    const char* pieces;
    double newPhase;
};

class DashSegment : public testing::TestWithParam<DashCase> {};

TEST_P(DashSegment, PiecesInOrderAndNewPhase)
{
    const DashCase& c = GetParam();
    ComponentPtr outline(Vector_MultiPolygons::Create(kFillRuleNonZero));
    const DashPattern pattern{c.pattern.data(), static_cast<uint32_t>(c.pattern.size())};
    const double phase =
        DashStraightSegment(outline.get(), pattern, {0, 0}, {c.x1, 0}, kIdentity, kCapSquare, false, c.phase, 1);
    EXPECT_EQ(Text(Describe(*outline)), c.pieces);
    EXPECT_NEAR(phase, c.newPhase, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DashSegment,
    testing::Values(
        // A cap facing forward closes a dash; one facing backward opens one.
        DashCase{"TwoOneFromZero", {2, 1}, 0, 5, "B0-2 F2 R3 B3-5 F5 ", 2},
        DashCase{"TwoOneFromOne", {2, 1}, 1, 5, "B0-1 F1 R2 B2-4 F4 ", 0},
        DashCase{"WhollyInsideAGap", {1, 10}, 2, 5, "", 7},
        DashCase{"WhollyInsideADash", {10, 1}, 2, 5, "B0-5 ", 7},
        DashCase{"EndsExactlyAtTheEndOfADash", {5, 2}, 0, 5, "B0-5 F5 ", 5},
        DashCase{"DashStartsExactlyAtP0", {2, 1}, 3, 4, "R0 B0-2 F2 R3 B3-4 ", 1},
        DashCase{"ZeroLengthSegmentInDash", {2, 1}, 1, 0, "Z ", 1},
        DashCase{"PhaseInSecondPeriod", {2, 1}, 4, 2, "B0-1 F1 ", 0}),
    [](const testing::TestParamInfo<DashCase>& i) { return i.param.name; });

TEST(DashSegmentDots, ZeroLengthDashesAreCapPairs)
{
    ComponentPtr outline(Vector_MultiPolygons::Create(kFillRuleNonZero));
    const std::vector<double> d{0, 2};
    const DashPattern pattern{d.data(), 2};
    DashStraightSegment(outline.get(), pattern, {0, 0}, {5, 0}, kIdentity, kCapRound, false, 0, 1);
    // Dots at 2 and 4; the one at the start point is not drawn here.
    ASSERT_EQ(outline->polygons.Size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_GT(Piece(*outline, i)->pointCount, 0u);
    EXPECT_EQ(CountOf<Vector_PolygonStrokeBody>(*outline), 0u);
    const auto* first = Piece(*outline, 0);
    EXPECT_NEAR(first->points[first->pointCount - 2].x, 2, 1e-12);
    const auto* second = Piece(*outline, 1);
    EXPECT_NEAR(second->points[second->pointCount - 2].x, 2 + 1e-5, 1e-12);
}

TEST(DashState, EntryOffsetAndState)
{
    const std::vector<double> d{2, 1, 0, 3};
    const DashPattern p{d.data(), 4};
    EXPECT_EQ(DashPatternSum(3, p), 6);
    EXPECT_EQ(DashPatternSum(1, p), 3);
    EXPECT_EQ(DashEntryAt(p, 0), 0u);
    EXPECT_EQ(DashEntryAt(p, 2.5), 1u);
    EXPECT_EQ(DashEntryAt(p, 3), 3u);  // the empty entry 2 holds no phase
    EXPECT_EQ(DashEntryAt(p, 8), 1u);  // phases in [L, 2L) wrap once
    EXPECT_DOUBLE_EQ(DashOffsetInEntry(p, 3, 4.5), 1.5);
    EXPECT_EQ(DashStateAt(p, 1), kDashInDash);
    EXPECT_EQ(DashStateAt(p, 2.5), kDashInGap);
    EXPECT_EQ(DashStateAt(p, 2), kDashAtBoundary);
    EXPECT_EQ(DashStateAt(DashPattern{}, 7), kDashInDash);
    // A phase at or past the pattern's end through rounding stays in the array.
    EXPECT_EQ(DashEntryAt(p, 12), 3u);
    EXPECT_EQ(DashEntryAt(p, NAN), 3u);
}

// A long segment under a fine pattern neither hangs nor makes a piece per dash.
TEST(DashSegmentGuards, TooManyPeriodsDrawSolid)
{
    ComponentPtr outline(Vector_MultiPolygons::Create(kFillRuleNonZero));
    const std::vector<double> d{1e-3, 1e-3};
    const DashPattern pattern{d.data(), 2};
    const double phase =
        DashStraightSegment(outline.get(), pattern, {0, 0}, {1e9, 0}, kIdentity, kCapFlat, false, 0, 1);
    EXPECT_EQ(outline->polygons.Size(), 1u);
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 2e-3);
    ComponentPtr huge(Vector_MultiPolygons::Create(kFillRuleNonZero));
    DashStraightSegment(huge.get(), pattern, {0, 0}, {INFINITY, 0}, kIdentity, kCapFlat, false, 0, 1);
    EXPECT_EQ(huge->polygons.Size(), 1u);
}

}  // namespace

namespace {

// Running sums give the same lookups as summing from the start each time.
TEST(DashState, RunningSumsAgreeWithSumming)
{
    std::vector<double> d;
    uint32_t seed = 7;
    for (int i = 0; i < 101; ++i) {
        seed = seed * 1664525u + 1013904223u;
        d.push_back((seed >> 20) % 5 == 0 ? 0.0 : (seed >> 16) / 65536.0 * 3);
    }
    std::vector<double> sums(d.size());
    for (size_t i = 0; i < d.size(); ++i) sums[i] = (i ? sums[i - 1] : 0) + d[i];
    const DashPattern plain{d.data(), static_cast<uint32_t>(d.size())};
    const DashPattern summed{d.data(), static_cast<uint32_t>(d.size()), sums.data()};
    const double length = sums.back();
    for (double phase = 0; phase < 2 * length; phase += length / 977) {
        ASSERT_EQ(DashEntryAt(plain, phase), DashEntryAt(summed, phase)) << phase;
        ASSERT_EQ(DashStateAt(plain, phase), DashStateAt(summed, phase)) << phase;
        ASSERT_EQ(DashOffsetInEntry(plain, 17, phase), DashOffsetInEntry(summed, 17, phase));
    }
    for (double phase : {0.0, sums[10], sums[50], length}) EXPECT_EQ(DashEntryAt(plain, phase), DashEntryAt(summed, phase));
}

}  // namespace
