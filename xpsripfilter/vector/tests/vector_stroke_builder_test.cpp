/*
 * Builds small figures, strokes them and checks the outline that comes back as a list of body, cap
 * and join pieces. A figure goes through BuildFigure and FillOf, then Stroke passes it with a
 * Style to CreateStroke. The table-driven cases compare how many pieces of each kind have points,
 * while the shape tests look at coordinates near chosen vertices. The guard tests feed in
 * degenerate widths, patterns, offsets and figures, and compare flattened points or bound the
 * piece count. Tests share constants but no mutable state, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xpsripfilter/vector/tests/vector_test_support.h"
#include "xpsripfilter/vector/vector_dash.h"

using namespace zepvector;
using namespace vectortest;

namespace {

// With an identity transform the expected coordinates stay in the figure's own units.
constexpr AffineMatrix kIdentity = AffineMatrix::Identity();

// Defaults give a solid, flat-capped, mitered line reaching 1 unit to each side. Dash lengths and
// the offset are in multiples of thickness, so under the default 2 a dash of 3 covers 6 coordinate
// units.
struct Style {
    int32_t startCap = kCapFlat, endCap = kCapFlat, dashCap = kCapFlat, join = kJoinMiter;
    std::vector<double> dashes;
    double offset = 0, miterLimit = 10, thickness = 2;
};

// CreateStroke takes the dash cap before the start and end caps, unlike Style's field order. All
// are plain int32_t, so the compiler wouldn't notice a swap. An empty dash vector passes a count
// of 0, which gives a solid line.
ComponentPtr Stroke(const Vector_MultiPolygons& fill, const Style& s)
{
    return ComponentPtr(Vector_MultiPolygons::CreateStroke(&fill, kIdentity, s.dashes.data(),
                                                           static_cast<uint32_t>(s.dashes.size()), s.dashCap,
                                                           s.startCap, s.endCap, s.join, false, s.offset,
                                                           s.miterLimit, s.thickness));
}

// Drawing pieces (those with points) by kind.
struct Counts {
    size_t bodies, caps, joins;
    bool operator==(const Counts& o) const { return bodies == o.bodies && caps == o.caps && joins == o.joins; }
};
// Lets gtest print the three numbers when an EXPECT_EQ on Counts fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << "{bodies " << c.bodies << ", caps " << c.caps << ", joins " << c.joins << "}";
}

Counts CountsOf(const Vector_MultiPolygons& c)
{
    // The true argument restricts the count to pieces with points. A piece without points is
    // ignored here but would still add to polygons.Size(), which makes the size checks further
    // down the stricter ones.
    return {CountOf<Vector_PolygonStrokeBody>(c, true), CountOf<Vector_PolygonCap>(c, true),
            CountOf<Vector_PolygonJoin>(c, true)};
}

// Every point of every piece, in order: two outlines built the same way
// compare equal.
std::vector<double> Flatten(const Vector_MultiPolygons& c)
{
    std::vector<double> out;
    for (Vector_Polygon* p : c.polygons) {
        // The cast result is used unchecked, so the component must be a stroke outline and not a
        // fill.
        auto* piece = dynamic_cast<Vector_PolygonStroke*>(p);
        for (uint32_t i = 0; i < piece->pointCount; ++i) {
            out.push_back(piece->points[i].x);
            out.push_back(piece->points[i].y);
        }
    }
    return out;
}

// The name becomes the suffix of the gtest test name, so it must be unique within the suite and
// use only letters and digits.
struct BuilderCase {
    const char* name;
    std::vector<FigurePoint> points;
    bool closed;
    Style style;
    Counts expected;
};

class StrokeBuilder : public testing::TestWithParam<BuilderCase> {};

TEST_P(StrokeBuilder, PiecesByKind)
{
    const BuilderCase& c = GetParam();
    ComponentPtr fill = FillOf({BuildFigure(c.points, c.closed)});
    ComponentPtr stroke = Stroke(*fill, c.style);
    // The lines below dereference the result, so a null has to end the test here.
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->fillRule, kFillRuleNonZero);
    EXPECT_EQ(CountsOf(*stroke), c.expected);
}

// Caps are read in the order start, end, dash through an unchecked iterator, so the list must hold
// at least three values. Miter limit and thickness keep their Style defaults; tests that need
// others set them afterwards.
Style With(std::initializer_list<int32_t> caps, int32_t join, std::vector<double> dashes = {}, double offset = 0)
{
    Style s;
    auto it = caps.begin();
    s.startCap = *it++;
    s.endCap = *it++;
    s.dashCap = *it;
    s.join = join;
    s.dashes = std::move(dashes);
    s.offset = offset;
    return s;
}

const std::vector<FigurePoint> kPolyline = {{0, 0}, {20, 0}, {20, 20}};
// Same points as kPolyline; the closed flag in the case makes the difference, adding a third edge
// back to (0, 0).
const std::vector<FigurePoint> kTriangle = {{0, 0}, {20, 0}, {20, 20}};
// Two equal points still form an edge, one of zero length, so caps can draw a dot. A figure of a
// single point has no edge at all.
const std::vector<FigurePoint> kDot = {{5, 5}, {5, 5}};
// A curve's chords meet at corner-0 vertices.
const std::vector<FigurePoint> kChords = {{0, 0}, {10, 0, true, 0}, {18, 4, true, 0}, {24, 10}};
// The false flag belongs to the edge arriving at its point, so the stretch from x = 20 to 30 is
// not stroked. That leaves two runs, 0 to 20 and 30 to 50, with four ends to cap.
const std::vector<FigurePoint> kTwoRuns = {{0, 0}, {20, 0}, {30, 0, false}, {50, 0}};

// Expected values read {bodies, caps, joins}. An open line of three points has two edges and one
// inner vertex, hence {2, 0, 1} with flat caps, which add no drawing piece; closing it gives three
// edges and three corners, hence {3, 0, 3}.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrokeBuilder,
    testing::Values(
        BuilderCase{"OpenPolylineRoundJoinFlatCaps", kPolyline, false, With({0, 0, 0}, kJoinRound), {2, 0, 1}},
        BuilderCase{"ClosedTriangleMiter", kTriangle, true, With({2, 2, 2}, kJoinMiter), {3, 0, 3}},
        BuilderCase{"OpenSquareCaps", kPolyline, false, With({2, 3, 0}, kJoinBevel), {2, 2, 1}},
        BuilderCase{"OpenDotRoundCaps", kDot, false, With({1, 1, 0}, kJoinMiter), {0, 2, 0}},
        BuilderCase{"OpenDotFlatCaps", kDot, false, With({0, 0, 1}, kJoinMiter), {0, 0, 0}},
        BuilderCase{"ClosedDotIsRoundWhateverTheCaps", kDot, true, With({0, 0, 0}, kJoinMiter), {0, 2, 0}},
        BuilderCase{"AllZeroDashesFlatDashCapOpen", kPolyline, false, With({2, 2, 0}, kJoinMiter, {0, 0}),
                    {0, 2, 0}},
        BuilderCase{"AllZeroDashesFlatDashCapClosed", kTriangle, true, With({2, 2, 0}, kJoinMiter, {0, 0}),
                    {0, 0, 0}},
        BuilderCase{"AllZeroDashesRoundDashCapIsSolid", kPolyline, false, With({0, 0, 1}, kJoinMiter, {0, 0}),
                    {2, 2, 1}},
        BuilderCase{"ZeroGapsAreSolid", kPolyline, false, With({0, 0, 0}, kJoinMiter, {3, 0}), {2, 0, 1}},
        BuilderCase{"CurveChordsGetRoundJoins", kChords, false, With({0, 0, 0}, kJoinMiter), {3, 0, 2}},
        BuilderCase{"TwoRunsDashCapsInsideLineCapsOutside", kTwoRuns, false, With({3, 3, 1}, kJoinMiter),
                    {2, 4, 0}},
        // A repeated last point keeps the end cap, along the edge before it.
        BuilderCase{"RepeatedLastPointKeepsEndCap", {{0, 0}, {20, 0}, {20, 0}}, false, With({0, 2, 0}, kJoinMiter),
                    {1, 1, 0}},
        BuilderCase{"RepeatedFirstPointKeepsStartCap", {{0, 0}, {0, 0}, {20, 0}}, false,
                    With({2, 0, 0}, kJoinMiter), {1, 1, 0}}),
    [](const testing::TestParamInfo<BuilderCase>& i) { return i.param.name; });

TEST(StrokeBuilderShapes, DotHasTheStrokeDiameter)
{
    ComponentPtr fill = FillOf({BuildFigure(kDot, false)});
    Style s = With({1, 1, 0}, kJoinMiter);
    s.thickness = 6;
    ComponentPtr stroke = Stroke(*fill, s);
    // The bounds start inverted, so an outline without points yields a hugely negative extent and
    // fails the height check instead of passing by accident.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (Vector_Polygon* p : stroke->polygons) {
        auto* piece = dynamic_cast<Vector_PolygonStroke*>(p);
        for (uint32_t i = 0; i < piece->pointCount; ++i) {
            minX = std::min(minX, piece->points[i].x);
            maxX = std::max(maxX, piece->points[i].x);
            minY = std::min(minY, piece->points[i].y);
            maxY = std::max(maxY, piece->points[i].y);
        }
    }
    EXPECT_NEAR(maxY - minY, 6, 1e-9);
    // Chords of the half circles (three at this size) lie inside the circle.
    EXPECT_LE(maxX - minX, 6);
    // Three chords split a half circle into 60 degree steps, with the outermost chord upright at 3
    // * cos(30 degrees) = 2.598 from the centre. Both sides together give about 5.196, the least
    // width accepted.
    EXPECT_GE(maxX - minX, 6 * std::cos(M_PI / 6) - 1e-9);
}

// Relies on a join's outline containing the vertex itself as one of its points. A join without
// points never matches.
bool HasJoinAt(const Vector_MultiPolygons& c, const VectorPoint& vertex)
{
    for (Vector_Polygon* p : c.polygons) {
        auto* join = dynamic_cast<Vector_PolygonJoin*>(p);
        if (join == nullptr) continue;
        for (uint32_t i = 0; i < join->pointCount; ++i)
            if (PointsEqual(join->points[i], vertex)) return true;
    }
    return false;
}

// Square caps at the vertex: +1 when one covers what lies before it along
// the first edge (x < 0), -1 when it covers what lies after it.
int CapSideAt(const Vector_MultiPolygons& c, const VectorPoint& vertex)
{
    int side = 0;
    for (Vector_Polygon* p : c.polygons) {
        auto* cap = dynamic_cast<Vector_PolygonCap*>(p);
        // A square cap is recognised by its six points, with index 4 on the line's end; index 1
        // then tells which way it extends. Changing the point order of caps in the builder breaks
        // this helper.
        if (cap == nullptr || cap->pointCount != 6 || !PointsEqual(cap->points[4], vertex)) continue;
        side = cap->points[1].x < vertex.x - 1e-9 ? 1 : -1;
    }
    return side;
}

// A closed square of perimeter 40 under thickness 2 ends 20 pattern units
// after its start: (2, 1.5) ends inside a gap, (3, 1.5) inside a dash.
TEST(StrokeBuilderShapes, ClosedDashedFigureJoinsOnlyWhenItEndsInADash)
{
    const std::vector<FigurePoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ComponentPtr fill = FillOf({BuildFigure(square, true)});
    // The pattern repeats every 3.5 units, and 20 - 5 * 3.5 = 2.5 lies past the dash of 2. The
    // first dash therefore starts on its own at (0, 0), with a cap reaching back to x < 0 and no
    // join.
    ComponentPtr gap = Stroke(*fill, With({0, 0, 2}, kJoinBevel, {2, 1.5}));
    EXPECT_FALSE(HasJoinAt(*gap, {0, 0}));
    EXPECT_EQ(CapSideAt(*gap, {0, 0}), 1);
    // Here the period is 4.5, and 20 - 4 * 4.5 = 2 is still within the dash of 3. The last dash
    // runs on into the first, so the corner gets a join and no cap.
    ComponentPtr dash = Stroke(*fill, With({0, 0, 2}, kJoinBevel, {3, 1.5}));
    EXPECT_TRUE(HasJoinAt(*dash, {0, 0}));
    EXPECT_EQ(CapSideAt(*dash, {0, 0}), 0);
    // Joins inside dashes only: under (2, 1.5) the vertex (10, 0) lies 5 units
    // on (1.5 into a dash), (10, 10) 10 units on (1 into a gap).
    EXPECT_TRUE(HasJoinAt(*gap, {10, 0}));
    EXPECT_FALSE(HasJoinAt(*gap, {10, 10}));
}

// The final edge has zero length and so no direction of its own; the cap must take it from the
// edge before, which points up the y axis.
TEST(StrokeBuilderShapes, RepeatedLastPointCapFacesAlongTheLine)
{
    ComponentPtr fill = FillOf({BuildFigure({{0, 0}, {0, 20}, {0, 20}}, false)});
    ComponentPtr stroke = Stroke(*fill, With({0, 2, 0}, kJoinMiter));
    const Vector_PolygonCap* cap = nullptr;
    for (Vector_Polygon* p : stroke->polygons)
        if (auto* c = dynamic_cast<Vector_PolygonCap*>(p); c != nullptr && c->pointCount != 0) cap = c;
    ASSERT_NE(cap, nullptr);
    for (uint32_t i = 0; i < cap->pointCount; ++i) EXPECT_GE(cap->points[i].y, 20 - 1e-12);
    double maxY = 0;
    for (uint32_t i = 0; i < cap->pointCount; ++i) maxY = std::max(maxY, cap->points[i].y);
    // A square cap extends by half the thickness: 20 + 2 / 2 = 21.
    EXPECT_NEAR(maxY, 21, 1e-12);
}

// Bad stroke input draws what a user expects and never hangs.
TEST(StrokeBuilderGuards, NoWidthDrawsNothing)
{
    ComponentPtr fill = FillOf({BuildFigure(kPolyline, false)});
    for (double thickness : {0.0, -2.0, double(NAN), double(INFINITY)}) {
        // Round caps and joins are requested so that any drawing at all would leave pieces behind.
        Style s = With({1, 1, 1}, kJoinRound);
        s.thickness = thickness;
        ComponentPtr stroke = Stroke(*fill, s);
        // A useless width still yields a component, an empty one, and not null.
        ASSERT_NE(stroke, nullptr);
        EXPECT_EQ(stroke->polygons.Size(), 0u) << thickness;
    }
}

TEST(StrokeBuilderGuards, UnusablePatternsStrokeSolid)
{
    ComponentPtr fill = FillOf({BuildFigure(kPolyline, false)});
    const std::vector<double> solid = Flatten(*Stroke(*fill, With({1, 1, 1}, kJoinRound)));
    // Without this, two empty outlines would compare equal and the loop would prove nothing.
    ASSERT_FALSE(solid.empty());
    // The first two patterns have a positive sum, so testing the total alone would let them
    // through. In the last one each entry is finite but the sum overflows to infinity.
    for (std::vector<double> bad : std::vector<std::vector<double>>{
             {2, -1}, {-3, 1, 2, 1}, {NAN, 1}, {1, INFINITY}, {1e308, 1e308, 1e308}}) {
        EXPECT_EQ(Flatten(*Stroke(*fill, With({1, 1, 1}, kJoinRound, bad))), solid) << bad[0] << " " << bad[1];
    }
}

// With L = 5, offsets 11 and -4 both reduce to 1, and NaN counts as 0. The comparison is exact, so
// the reduction may not add rounding error; 5e15 + 1 is still exactly representable in a double.
TEST(StrokeBuilderGuards, DashOffsetsAreReducedIntoThePattern)
{
    ComponentPtr fill = FillOf({BuildFigure({{0, 0}, {40, 0}, {40, 30}}, false)});
    const std::vector<double> d{3, 2};  // L = 5
    const std::vector<double> at1 = Flatten(*Stroke(*fill, With({0, 0, 2}, kJoinMiter, d, 1)));
    EXPECT_EQ(Flatten(*Stroke(*fill, With({0, 0, 2}, kJoinMiter, d, 11))), at1);   // beyond 2L
    EXPECT_EQ(Flatten(*Stroke(*fill, With({0, 0, 2}, kJoinMiter, d, -4))), at1);   // negative
    EXPECT_EQ(Flatten(*Stroke(*fill, With({0, 0, 2}, kJoinMiter, d, 5e15 + 1))), // far beyond
              Flatten(*Stroke(*fill, With({0, 0, 2}, kJoinMiter, d, std::fmod(5e15 + 1, 5.0)))));
    EXPECT_EQ(Flatten(*Stroke(*fill, With({0, 0, 2}, kJoinMiter, d, NAN))),
              Flatten(*Stroke(*fill, With({0, 0, 2}, kJoinMiter, d, 0))));
}

TEST(StrokeBuilderGuards, FiguresWithoutStrokedEdges)
{
    // All segments unstroked, open: the closing edge is unstroked too.
    ComponentPtr unstroked = FillOf({BuildFigure({{0, 0}, {10, 0, false}, {10, 10, false}}, false)});
    EXPECT_EQ(Stroke(*unstroked, With({1, 1, 1}, kJoinRound))->polygons.Size(), 0u);
    // A figure of one point without any edge.
    Vector_PolygonInternal* lone = Vector_PolygonInternal::Create(false, true);
    Vector_PolygonInternal::AddSegment(Vector_Segment::CreateAt(true, {3, 3}), lone);
    ComponentPtr one = FillOf({lone});
    EXPECT_EQ(Stroke(*one, With({1, 1, 1}, kJoinRound))->polygons.Size(), 0u);
    // A figure with no run at all.
    ComponentPtr empty = FillOf({Vector_PolygonInternal::Create(true, true)});
    EXPECT_EQ(Stroke(*empty, With({1, 1, 1}, kJoinRound))->polygons.Size(), 0u);
}

// The polyline's right angle has a miter ratio of about 1.41, above a limit of 1 but below the
// default 10, so the limit really shapes this corner. NaN fails every ordered comparison, so a
// plain "less than 1" test would miss it.
TEST(StrokeBuilderGuards, MiterLimitBelowOneIsOne)
{
    ComponentPtr fill = FillOf({BuildFigure(kPolyline, false)});
    Style one = With({0, 0, 0}, kJoinMiter);
    one.miterLimit = 1;
    const std::vector<double> atOne = Flatten(*Stroke(*fill, one));
    for (double limit : {0.5, -3.0, double(NAN)}) {
        Style s = one;
        s.miterLimit = limit;
        EXPECT_EQ(Flatten(*Stroke(*fill, s)), atOne) << limit;
    }
}

TEST(StrokeBuilderGuards, FinePatternOnAHugeFigureIsBounded)
{
    ComponentPtr fill = FillOf({BuildFigure({{0, 0}, {1e12, 0}, {1e12, 1e12}}, true)});
    ComponentPtr stroke = Stroke(*fill, With({1, 1, 1}, kJoinRound, {1e-6, 1e-6}));
    EXPECT_LT(stroke->polygons.Size(), 100u);
}

}  // namespace

namespace {

// A pattern of a million entries costs a lookup, not a pass, per segment,
// and dashes far finer than the path stop at the outline's piece budget.
TEST(StrokeBuilderGuards, HugeDashArrayOnManySegments)
{
    std::vector<FigurePoint> zigzag;
    for (int i = 0; i < 2000; ++i) zigzag.push_back({i * 3.0, (i % 2) * 3.0});
    ComponentPtr fill = FillOf({BuildFigure(zigzag, false)});
    std::vector<double> d(1000000, 1e-4);
    // The long first dash spans 100 coordinate units, more than twenty zigzag edges of about 4.24
    // each. The tiny entries after it then produce dashes by the hundred thousand.
    d[0] = 50;
    ComponentPtr stroke = Stroke(*fill, With({0, 0, 0}, kJoinBevel, d));
    // The lower bound shows that the budget was really reached; the upper one leaves room for
    // fewer than three further pieces per point, at most 6000 here.
    EXPECT_GT(stroke->polygons.Size(), kMaxDashedOutlinePieces);
    EXPECT_LT(stroke->polygons.Size(), kMaxDashedOutlinePieces + 3 * zigzag.size());
}

}  // namespace
