// Stroke outlines: the figures of caps, joins and dashes built exactly, bad
// stroke attributes, and stroked paths drawn through the figure division
// compared with an independent description of the stroked area.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include "scan_oracle.h"
#include "xpsripfilter/pdl/pdl_figure_division.h"
#include "xpsripfilter/pdl/pdl_stroke.h"

namespace {

using namespace pdltest;

using StrokeTest = PdlTest;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// ---- wireframe streams and outlines ------------------------------------------------

struct WireRun {
    std::vector<Pt> points;
    bool stroked = true;
    bool curve = false;
};
struct WireFigure {
    std::vector<WireRun> runs;
    bool closed = false;
};

std::vector<double> Wireframe(const std::vector<WireFigure>& figures)
{
    std::vector<double> v{static_cast<double>(figures.size()), 0};
    for (const WireFigure& f : figures) {
        v.insert(v.end(), {static_cast<double>(f.runs.size()), 1, f.closed ? 1.0 : 0.0});
        for (const WireRun& r : f.runs) {
            v.insert(v.end(), {static_cast<double>(r.points.size()), r.stroked ? 1.0 : 0.0, r.curve ? 1.0 : 0.0});
            for (const Pt& p : r.points) v.insert(v.end(), {p.x, p.y});
        }
        v.push_back(0);
    }
    v.push_back(0);
    return v;
}

// One outline figure: its start and the end of each segment; arcs marked.
struct OutFigure {
    std::vector<Pt> points;
    std::vector<bool> arc;  // per segment
};

std::vector<OutFigure> Figures(const Geometry& g)
{
    std::vector<OutFigure> out;
    if (g.figures == nullptr) return out;
    for (PdlList::Node* n = g.figures->First(); n != nullptr; n = n->next) {
        const Figure* f = static_cast<FigureObject*>(n->element)->object;
        OutFigure o;
        o.points.push_back({f->startX, f->startY});
        for (PdlList::Node* s = f->segments.First(); s != nullptr; s = s->next) {
            const Segment* seg = static_cast<SegmentObject*>(s->element)->object;
            o.points.push_back({seg->endX, seg->endY});
            o.arc.push_back(seg->kind == Segment::kArc);
        }
        out.push_back(o);
    }
    return out;
}

Stroke MakeStroke(double thickness, INT cap = Stroke::kFlat, INT join = Stroke::kMiter, double limit = 10)
{
    Stroke s;
    s.thickness = thickness;
    s.startCap = s.endCap = s.dashCap = cap;
    s.join = join;
    s.miterLimit = limit;
    return s;
}

void SetDashes(Stroke& s, std::initializer_list<double> d, double offset = 0)
{
    if (s.dashes != nullptr) PdlFree(s.dashes);
    s.dashes = static_cast<double*>(PdlAlloc(static_cast<UINT>(d.size() * 8), kPdlScratchFlags));
    std::copy(d.begin(), d.end(), s.dashes);
    s.dashCount = static_cast<UINT>(d.size());
    s.dashOffset = offset;
}

// Strokes at 9600 units per inch, so that the thickness is in units.
struct Outline {
    INT result = 0;
    Geometry* geometry = nullptr;
    std::vector<OutFigure> figures;
    Outline(const Stroke& s, const std::vector<WireFigure>& wire)
    {
        PDLStrokeOrganizer organizer(9600, 600, 600);
        const std::vector<double> v = Wireframe(wire);
        result = organizer.StrokePath(&geometry, s, v.data(), static_cast<UINT>(v.size()));
        if (geometry != nullptr) figures = Figures(*geometry);
    }
    ~Outline()
    {
        if (geometry != nullptr) PdlDelete(geometry);
    }
    size_t Count() const { return figures.size(); }
};

bool Same(const std::vector<Pt>& a, const std::vector<Pt>& b, double eps = 1e-9)
{
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (std::fabs(a[k].x - b[k].x) > eps || std::fabs(a[k].y - b[k].y) > eps) return false;
    }
    return true;
}

std::string Describe(const std::vector<OutFigure>& figures)
{
    std::string s;
    for (const OutFigure& f : figures) {
        s += "[";
        for (const Pt& p : f.points) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        s += "] ";
    }
    return s;
}

const WireFigure kLine{{{{{0, 0}, {100, 0}}}}};

TEST_F(StrokeTest, CapsOfAStraightLine)
{
    // Width 20 along +x: the body, then the start cap (left) and the end cap.
    struct Case {
        const char* name;
        INT cap;
        std::vector<std::vector<Pt>> figures;
    } cases[] = {
        {"flat", Stroke::kFlat, {{{0, -10}, {0, 10}, {100, 10}, {100, -10}, {0, -10}}}},
        {"square",
         Stroke::kSquare,
         {{{0, -10}, {0, 10}, {100, 10}, {100, -10}, {0, -10}},
          {{0, -10}, {-10, -10}, {-10, 10}, {0, 10}, {0, -10}},
          {{100, 10}, {110, 10}, {110, -10}, {100, -10}, {100, 10}}}},
        {"triangle",
         Stroke::kTriangle,
         {{{0, -10}, {0, 10}, {100, 10}, {100, -10}, {0, -10}},
          {{0, -10}, {-10, 0}, {0, 10}, {0, -10}},
          {{100, 10}, {110, 0}, {100, -10}, {100, 10}}}},
        {"round",
         Stroke::kRound,
         {{{0, -10}, {0, 10}, {100, 10}, {100, -10}, {0, -10}},
          {{0, -10}, {0, 10}, {0, -10}},
          {{100, 10}, {100, -10}, {100, 10}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outline o(MakeStroke(20, c.cap), {kLine});
        ASSERT_EQ(o.result, 1);
        ASSERT_EQ(o.Count(), c.figures.size()) << Describe(o.figures);
        for (size_t k = 0; k < c.figures.size(); ++k) {
            // The polygon writer closes with its first point; the body and
            // polygon caps by the fill's implicit edge.
            std::vector<Pt> expect = c.figures[k];
            if (c.cap != Stroke::kRound || k == 0) expect.pop_back();
            EXPECT_TRUE(Same(o.figures[k].points, expect)) << k << ": " << Describe(o.figures);
        }
        if (c.cap == Stroke::kRound) {
            EXPECT_EQ(o.figures[1].arc, (std::vector<bool>{true, false}));
            // Both half circles bulge away from the line.
            ASSERT_TRUE(o.geometry->Flatten(1, 1));
            for (PdlList::Node* n = o.geometry->figures->First()->next; n != nullptr; n = n->next) {
                const Figure* f = static_cast<FigureObject*>(n->element)->object;
                const Segment* arc = static_cast<SegmentObject*>(f->segments.First()->element)->object;
                const bool startCap = f->startX == 0;
                ASSERT_GT(arc->count, 4u);
                for (UINT k = 0; k + 1 < arc->count; k += 2) {
                    const double x = arc->points[k], y = arc->points[k + 1];
                    EXPECT_LE(std::fabs(std::hypot(x - (startCap ? 0 : 100), y) - 10), 0.05);
                    EXPECT_TRUE(startCap ? x <= 1e-9 : x >= 100 - 1e-9) << x;
                }
            }
        }
    }
}

TEST_F(StrokeTest, MiterIsCutBeyondTheLimit)
{
    // A right-angle corner (right, then down): the tip lies at (100, -10).
    const WireFigure corner{{{{{0, 0}, {100, 0}, {100, 100}}}}};
    Outline full(MakeStroke(20, Stroke::kFlat, Stroke::kMiter, 10), {corner});
    ASSERT_EQ(full.result, 1);
    // Figures: the two bodies, then the join.
    ASSERT_EQ(full.Count(), 3u) << Describe(full.figures);
    EXPECT_TRUE(Same(full.figures[2].points, {{110, 0}, {110, -10}, {100, -10}, {100, 0}}))
        << Describe(full.figures);
    // Limit 1: the tip (at distance 10 sqrt 2 from the corner) is cut at 10.
    Outline cut(MakeStroke(20, Stroke::kFlat, Stroke::kMiter, 1.0), {corner});
    ASSERT_EQ(cut.Count(), 3u);
    const std::vector<Pt>& p = cut.figures[2].points;
    ASSERT_EQ(p.size(), 5u) << Describe(cut.figures);
    const double q = 10 * (2 - std::sqrt(2.0));  // the cut's distance from the outer corners
    EXPECT_TRUE(Same(p, {{110, 0}, {110, -10 + q}, {110 - q, -10}, {100, -10}, {100, 0}}, 1e-9))
        << Describe(cut.figures);
    // Both cut points at distance 10 from the corner along the bisector.
    for (int k : {1, 2}) EXPECT_NEAR((p[k].x - 100) - (p[k].y - 0), 10 * std::sqrt(2.0), 1e-9);
    // A limit of 0.5 is taken as 1.0.
    Outline half(MakeStroke(20, Stroke::kFlat, Stroke::kMiter, 0.5), {corner});
    ASSERT_EQ(half.Count(), 3u);
    EXPECT_TRUE(Same(half.figures[2].points, p));
    // NaN is taken as 1.0 too.
    Outline nan(MakeStroke(20, Stroke::kFlat, Stroke::kMiter, kNan), {corner});
    ASSERT_EQ(nan.Count(), 3u);
    EXPECT_TRUE(Same(nan.figures[2].points, p));
}

TEST_F(StrokeTest, JoinsOfAFullTurnAndOfAStraightRun)
{
    const WireFigure back{{{{{0, 0}, {100, 0}, {0, 0}}}}};
    Outline miter(MakeStroke(20, Stroke::kFlat, Stroke::kMiter, 3), {back});
    ASSERT_EQ(miter.Count(), 3u) << Describe(miter.figures);
    // The end carried on by limit * half width = 30.
    EXPECT_TRUE(Same(miter.figures[2].points, {{100, 10}, {130, 10}, {130, -10}, {100, -10}}))
        << Describe(miter.figures);
    Outline round(MakeStroke(20, Stroke::kFlat, Stroke::kRoundJoin), {back});
    ASSERT_EQ(round.Count(), 3u);
    EXPECT_TRUE(Same(round.figures[2].points, {{100, 10}, {100, -10}, {100, 10}}));
    EXPECT_EQ(round.figures[2].arc, (std::vector<bool>{true, false}));
    Outline bevel(MakeStroke(20, Stroke::kFlat, Stroke::kBevel), {back});
    EXPECT_EQ(bevel.Count(), 2u);
    // Collinear segments: no join figure of any kind.
    const WireFigure straight{{{{{0, 0}, {50, 0}, {100, 0}}}}};
    for (INT join : {Stroke::kMiter, Stroke::kBevel, Stroke::kRoundJoin}) {
        Outline o(MakeStroke(20, Stroke::kFlat, join), {straight});
        EXPECT_EQ(o.Count(), 2u) << join;
    }
    // A right-angle turn: the bevel triangle and the round wedge on the outside.
    const WireFigure corner{{{{{0, 0}, {100, 0}, {100, 100}}}}};
    Outline b(MakeStroke(20, Stroke::kFlat, Stroke::kBevel), {corner});
    ASSERT_EQ(b.Count(), 3u);
    EXPECT_TRUE(Same(b.figures[2].points, {{110, 0}, {100, -10}, {100, 0}})) << Describe(b.figures);
    Outline r(MakeStroke(20, Stroke::kFlat, Stroke::kRoundJoin), {corner});
    ASSERT_EQ(r.Count(), 3u);
    EXPECT_TRUE(Same(r.figures[2].points, {{110, 0}, {100, -10}, {100, 0}, {110, 0}})) << Describe(r.figures);
    // Pieces of one flattened curve are bevelled whatever the join.
    WireFigure curve{{{{{0, 0}, {100, 0}, {100, 100}}, true, true}}};
    Outline c(MakeStroke(20, Stroke::kFlat, Stroke::kRoundJoin), {curve});
    ASSERT_EQ(c.Count(), 3u);
    EXPECT_TRUE(Same(c.figures[2].points, {{110, 0}, {100, -10}, {100, 0}}));
}

TEST_F(StrokeTest, ClosedFiguresJoinTheirEndsOpenOnesCapThem)
{
    const WireFigure square{{{{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}}, true};
    Outline closed(MakeStroke(20, Stroke::kRound, Stroke::kMiter), {square});
    // Four bodies, three joins between them and the closing join: no caps.
    ASSERT_EQ(closed.Count(), 8u) << Describe(closed.figures);
    for (const OutFigure& f : closed.figures) EXPECT_EQ(std::count(f.arc.begin(), f.arc.end(), true), 0);
    WireFigure open = square;
    open.closed = false;
    Outline o(MakeStroke(20, Stroke::kRound, Stroke::kMiter), {open});
    ASSERT_EQ(o.Count(), 9u);  // four bodies, three joins, two caps
}

TEST_F(StrokeTest, DashesSplitSegmentsAndCarryOverCorners)
{
    // Width 10, dashes 2 and 1 (20 on, 10 off) over 0..45 and a turn at 45.
    const WireFigure corner{{{{{0, 0}, {45, 0}, {45, 45}}}}};
    Stroke s = MakeStroke(10, Stroke::kFlat, Stroke::kBevel);
    SetDashes(s, {2, 1});
    Outline o(s, {corner});
    ASSERT_EQ(o.result, 1);
    // Along the walk: on 0..20, off 20..30, on 30..50 over the corner at 45,
    // off 50..60, on 60..80, off 80..90.
    std::vector<std::vector<Pt>> bodies;
    for (const OutFigure& f : o.figures) {
        if (f.points.size() == 4) bodies.push_back(f.points);
    }
    ASSERT_EQ(bodies.size(), 4u) << Describe(o.figures);
    EXPECT_TRUE(Same(bodies[0], {{0, -5}, {0, 5}, {20, 5}, {20, -5}}));
    EXPECT_TRUE(Same(bodies[1], {{30, -5}, {30, 5}, {45, 5}, {45, -5}}));
    EXPECT_TRUE(Same(bodies[2], {{50, 0}, {40, 0}, {40, 5}, {50, 5}}));
    EXPECT_TRUE(Same(bodies[3], {{50, 15}, {40, 15}, {40, 35}, {50, 35}}));
    // The corner inside a dash is joined (bevel triangle), nowhere else.
    EXPECT_EQ(o.Count(), 5u);

    // An offset of one thickness starts 10 into the first dash.
    SetDashes(s, {2, 1}, 1);
    Outline shifted(s, {kLine});
    ASSERT_GE(shifted.Count(), 1u);
    EXPECT_TRUE(Same(shifted.figures[0].points, {{0, -5}, {0, 5}, {10, 5}, {10, -5}}));
    // A negative offset of one thickness: 10 of the gap before the first dash.
    SetDashes(s, {2, 1}, -1);
    Outline back(s, {kLine});
    ASSERT_GE(back.Count(), 1u);
    EXPECT_TRUE(Same(back.figures[0].points, {{10, -5}, {10, 5}, {30, 5}, {30, -5}})) << Describe(back.figures);
    PdlFree(s.dashes);
    s.dashes = nullptr;
}

TEST_F(StrokeTest, ClosedDashedFigureJoinsItsLastDashToItsFirst)
{
    // A closed square of side 100, width 10, dashes 5 and 5 (50 on, 50 off)
    // offset by 25: on 0..25, 75..125, 175..225, 275..325, 375..400. The
    // dashes over the corners are joined, and the last one runs into the
    // first at the start corner.
    const WireFigure square{{{{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}}}, true};
    Stroke s = MakeStroke(10, Stroke::kSquare, Stroke::kMiter);
    SetDashes(s, {5, 5}, 2.5);
    Outline o(s, {square});
    ASSERT_EQ(o.result, 1);
    // 8 bodies, 4 joins, square caps at the 8 free dash ends.
    EXPECT_EQ(o.Count(), 20u) << Describe(o.figures);
    // The closing join, last: its tip at (-5, -5).
    EXPECT_TRUE(Same(o.figures.back().points, {{0, -5}, {-5, -5}, {-5, 0}, {0, 0}})) << Describe(o.figures);
    // Offset 0: the walk ends in a gap; the first dash gets the dash cap
    // (square) at the start corner instead of a join.
    SetDashes(s, {5, 5}, 0);
    Outline open(s, {square});
    EXPECT_EQ(open.Count(), 4u + 4u * 2);  // four dashes, each with two caps, no join
    PdlFree(s.dashes);
    s.dashes = nullptr;
}

TEST_F(StrokeTest, UnstrokedRunsLeaveGapsAndRestartThePattern)
{
    // Stroked 0..50 along y = 0, an unstroked edge down, stroked 50..100 along y = 50.
    const WireFigure gap{{WireRun{{{0, 0}, {50, 0}}}, WireRun{{{50, 0}, {50, 50}}, false}, WireRun{{{50, 50}, {100, 50}}}}};
    Stroke solid = MakeStroke(10, Stroke::kTriangle, Stroke::kMiter);
    solid.dashCap = Stroke::kSquare;
    Outline o(solid, {gap});
    // Two bodies; square dash caps on both sides of the gap, triangles at the ends.
    ASSERT_EQ(o.Count(), 6u) << Describe(o.figures);
    EXPECT_TRUE(Same(o.figures[2].points, {{50, 5}, {55, 5}, {55, -5}, {50, -5}}));
    EXPECT_TRUE(Same(o.figures[3].points, {{50, 45}, {45, 45}, {45, 55}, {50, 55}}));
    // Dashes 3 and 3 (30 on, 30 off): after the gap the pattern starts over,
    // so the second run begins with a dash at 50 again.
    SetDashes(solid, {3, 3});
    Outline d(solid, {gap});
    std::vector<std::vector<Pt>> bodies;
    for (const OutFigure& f : d.figures) {
        if (f.points.size() == 4 && (f.points[0].x == f.points[1].x)) bodies.push_back(f.points);
    }
    ASSERT_EQ(bodies.size(), 2u) << Describe(d.figures);  // 0..30 and 50..80
    EXPECT_TRUE(Same(bodies[1], {{50, 45}, {50, 55}, {80, 55}, {80, 45}})) << Describe(d.figures);
    PdlFree(solid.dashes);
    solid.dashes = nullptr;
}

TEST_F(StrokeTest, DashSetUp)
{
    struct Case {
        const char* name;
        std::vector<double> dashes;
        double offset;
        bool on;
    } cases[] = {
        {"even at zero", {1, 2}, 0, true},
        {"even in the gap", {1, 2}, 1.5, false},
        {"odd, one repetition on", {1, 2, 3}, 6, false},
        {"odd, two repetitions", {1, 2, 3}, 12, true},
        {"odd, into the third dash", {1, 2, 3}, 3.5, true},
        {"negative offset", {1, 2}, -0.5, false},
        {"negative values", {-1, -2}, 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stroke s = MakeStroke(4);
        s.dashes = static_cast<double*>(PdlAlloc(static_cast<UINT>(c.dashes.size() * 8), kPdlScratchFlags));
        std::copy(c.dashes.begin(), c.dashes.end(), s.dashes);
        s.dashCount = static_cast<UINT>(c.dashes.size());
        s.dashOffset = c.offset;
        DashDivider d;
        ASSERT_EQ(d.Setup(s, 4), 1);
        EXPECT_EQ(d.InitiallyOn(), c.on);
        EXPECT_TRUE(d.Dashed());
    }
}

TEST_F(StrokeTest, ZeroLengthDashesAreDotsInTheCapsShape)
{
    // Dashes 0, 2 at width 10: a dot every 20 along a line of 100.
    for (const auto& [cap, perDot] : {std::pair{Stroke::kFlat, 0}, std::pair{Stroke::kRound, 2},
                                      std::pair{Stroke::kSquare, 2}, std::pair{Stroke::kTriangle, 2}}) {
        Stroke s = MakeStroke(10, cap);
        SetDashes(s, {0, 2});
        Outline o(s, {kLine});
        ASSERT_EQ(o.result, 1);
        // Dots at 0, 20, ..., 80; the gap ends with the line, which has no
        // room left for a dash at 100.
        EXPECT_EQ(o.Count(), static_cast<size_t>(5 * perDot)) << cap;
        if (cap == Stroke::kSquare) {
            // Two halves of a 10 by 10 square aligned with the line, round 20.
            EXPECT_TRUE(Same(o.figures[1].points, {{20, -5}, {15, -5}, {15, 5}, {20, 5}})) << Describe(o.figures);
            EXPECT_TRUE(Same(o.figures[2].points, {{20, 5}, {25, 5}, {25, -5}, {20, -5}})) << Describe(o.figures);
        }
        if (cap == Stroke::kTriangle) {
            EXPECT_TRUE(Same(o.figures[1].points, {{20, -5}, {15, 0}, {20, 5}})) << Describe(o.figures);
        }
    }
}

TEST_F(StrokeTest, BadAttributesAreGuarded)
{
    // Widths that are not positive numbers draw nothing.
    for (double t : {0.0, -4.0, kNan, std::numeric_limits<double>::infinity()}) {
        Outline o(MakeStroke(t), {kLine});
        EXPECT_EQ(o.result, 2) << t;
        EXPECT_EQ(o.geometry, nullptr);
    }
    // Dashes of zero only: an outline without figures.
    Stroke zeros = MakeStroke(10);
    SetDashes(zeros, {0, 0, 0});
    Outline z(zeros, {kLine});
    EXPECT_EQ(z.result, 1);
    ASSERT_NE(z.geometry, nullptr);
    EXPECT_EQ(z.Count(), 0u);
    // Dashes that are not numbers, or a pattern too fine to walk: the solid stroke.
    Stroke nan = MakeStroke(10);
    SetDashes(nan, {1, kNan});
    Outline n(nan, {kLine});
    EXPECT_EQ(n.result, 1);
    EXPECT_EQ(n.Count(), 1u);
    Stroke fine = MakeStroke(10);
    SetDashes(fine, {1e-9, 1e-9}, kNan);
    const WireFigure longLine{{{{{0, 0}, {1e7, 0}}}}};
    Outline f(fine, {longLine});
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(f.Count(), 1u);
    // Cap and join codes outside their ranges.
    Stroke badCap = MakeStroke(10);
    badCap.endCap = 5;
    EXPECT_EQ(Outline(badCap, {kLine}).result, -2);
    Stroke badJoin = MakeStroke(10);
    badJoin.join = 0;
    EXPECT_EQ(Outline(badJoin, {kLine}).result, -2);
    // A stream whose counts run past its end is refused.
    PDLStrokeOrganizer organizer(9600, 600, 600);
    std::vector<double> v = Wireframe({kLine});
    v[5] = 1e6;
    Geometry* g = nullptr;
    EXPECT_EQ(organizer.StrokePath(&g, MakeStroke(10), v.data(), static_cast<UINT>(v.size())), -1);
    v[5] = kNan;
    EXPECT_EQ(organizer.StrokePath(&g, MakeStroke(10), v.data(), static_cast<UINT>(v.size())), -1);
    EXPECT_EQ(g, nullptr);
    // Degenerate segments give no piece: the neighbours are joined.
    const WireFigure repeated{{{{{0, 0}, {50, 0}, {50, 0}, {50, 50}}}}};
    Outline r(MakeStroke(10, Stroke::kFlat, Stroke::kBevel), {repeated});
    EXPECT_EQ(r.Count(), 3u);
    PdlFree(zeros.dashes);
    PdlFree(nan.dashes);
    PdlFree(fine.dashes);
    zeros.dashes = nan.dashes = fine.dashes = nullptr;
}

TEST_F(StrokeTest, DotsAndManyDashes)
{
    // A figure of one stroked point: caps on both sides of it.
    const WireFigure dot{{{{{50, 50}}}}};
    Outline open(MakeStroke(10, Stroke::kSquare), {dot});
    ASSERT_EQ(open.Count(), 2u);
    EXPECT_TRUE(Same(open.figures[0].points, {{50, 45}, {45, 45}, {45, 55}, {50, 55}}));
    WireFigure closedDot = dot;
    closedDot.closed = true;
    Outline closed(MakeStroke(10, Stroke::kFlat), {closedDot});
    EXPECT_EQ(closed.Count(), 2u);  // round on both sides, whatever the caps
    // More than 20 dashes: an allocation of their own, which can fail.
    Stroke many = MakeStroke(10);
    SetDashes(many, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    Outline ok(many, {kLine});
    EXPECT_EQ(ok.result, 1);
    EXPECT_EQ(ok.Count(), 5u);  // on at 0, 20, 40, 60, 80
    // Every allocation failing in turn: the set-up fails with -2, the dash
    // store or the outline with -1, and nothing is left behind.
    std::set<INT> seen;
    for (int skip = 0; seen.count(1) == 0 && skip < 1000; ++skip) {
        SetPdlAllocFailure(skip, 1);
        Outline o(many, {kLine});
        SetPdlAllocFailure(0, 0);
        seen.insert(o.result);
        if (o.result != 1) {
            EXPECT_EQ(o.geometry, nullptr) << skip;
        }
    }
    EXPECT_EQ(seen, (std::set<INT>{-2, -1, 1}));
    PdlFree(many.dashes);
    many.dashes = nullptr;
}

// ---- drawn through the figure division -----------------------------------------------

struct Page {
    PetitPageEditor editor;
    Page(INT w, INT h, INT bandRows = 0)
    {
        EXPECT_TRUE(editor.StartPage());
        EXPECT_TRUE(editor.SetPageSize(w, h));
        editor.SetBandRows(bandRows);
        EXPECT_TRUE(editor.BeginRecording(600, 600));
        EXPECT_TRUE(editor.ResetSourcePattern());
    }
    std::vector<char> Pixels()
    {
        std::vector<char> on;
        EXPECT_TRUE(editor.RenderPage());
        Layers& layers = *editor.Page()->layers;
        const INT w = editor.PageWidth(), h = editor.PageHeight();
        Raster raster(w, h, 1);
        for (INT b = 0; b < layers.BandCount(); ++b) {
            LayerRecord& band = *layers.Band(b);
            BandRaster view = raster.band;
            view.data = raster.band.data + static_cast<size_t>(b) * layers.rowsPerBand * raster.band.stride;
            view.height = band.rows;
            band.cursorState = 0;
            EXPECT_TRUE(PaintBand(band, view));
        }
        for (INT y = 0; y < h; ++y) {
            for (INT x = 0; x < w; ++x) on.push_back(*raster.At(x, y) != 0);
        }
        return on;
    }
};

Brush* SolidBrush()
{
    auto* b = PdlNew<SolidColorBrush>();
    b->color = PdlNew<ColorInfo>();
    const BYTE bytes[5] = {255, 0x11, 0x22, 0x33, 0x44};
    b->color->Set(5, bytes, nullptr, 5, 0);
    return b;
}

// A path of pixel coordinates (600 per inch) carrying only a stroke.
Path* StrokedPath(Figure* figure, const Stroke& s)
{
    Path* p = PdlNew<Path>();
    p->geometry = PdlNew<Geometry>();
    p->geometry->fillRule = Geometry::kNonZero;
    p->geometry->AddFigure(figure);
    Stroke* copy = s.Clone();
    copy->brush = SolidBrush();
    p->stroke = copy;
    p->rule = PdlNew<RenderingRule>(0x57, 1, 1);
    return p;
}

Figure* Polyline(const std::vector<Pt>& pts, bool closed = false)
{
    Figure* f = PdlNew<Figure>();
    f->startX = pts[0].x;
    f->startY = pts[0].y;
    f->closed = closed ? 1 : 0;
    for (size_t k = 1; k < pts.size(); ++k) {
        Line* l = PdlNew<Line>();
        l->endX = pts[k].x;
        l->endY = pts[k].y;
        f->AddSegment(l);
    }
    return f;
}

// The stroked area, described independently in engine units (16 a pixel)
// as a union of shapes, each a signed distance (negative inside).
using Shape = std::function<double(double, double)>;

Shape Disc(Pt c, double r)
{
    return [=](double x, double y) { return std::hypot(x - c.x * 16, y - c.y * 16) - r * 16; };
}

Shape Ring(Pt c, double r, double h)
{
    return [=](double x, double y) { return std::fabs(std::hypot(x - c.x * 16, y - c.y * 16) - r * 16) - h * 16; };
}

// A convex polygon (pixel coordinates, either orientation).
Shape Convex(std::vector<Pt> p)
{
    double area = 0;
    for (size_t i = 0; i < p.size(); ++i) area += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    if (area < 0) std::reverse(p.begin(), p.end());
    return [=](double x, double y) {
        double d = -1e300;
        for (size_t i = 0; i < p.size(); ++i) {
            const Pt a{p[i].x * 16, p[i].y * 16}, b{p[(i + 1) % p.size()].x * 16, p[(i + 1) % p.size()].y * 16};
            const double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
            d = std::max(d, ((x - a.x) * ey - (y - a.y) * ex) / len);
        }
        return d;
    };
}

// The body of a segment: its rectangle of half width h.
Shape Body(Pt a, Pt b, double h)
{
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double nx = -(b.y - a.y) / len * h, ny = (b.x - a.x) / len * h;
    return Convex({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
}

// Compares the painted pixels with the shapes under the inclusive rule of
// stroke outlines: a pixel is painted when the outline holds a point of its
// top edge. Row tops are where the scan converter snaps to, so a boundary may
// move by up to a row: pixels deeper than a row (plus rounding) must be
// painted, pixels whose whole cell lies outside must not; the rest is doubt.
void ExpectCoverage(const std::vector<char>& on, const std::vector<Shape>& shapes, int w, int h, const char* name,
                    bool checkOutside = true)
{
    const auto sdf = [&](double x, double y) {
        double d = 1e300;
        for (const Shape& s : shapes) d = std::min(d, s(x, y));
        return d;
    };
    int bad = 0, doubt = 0, inside = 0;
    std::string where;
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            double top = 1e300;
            for (int k = 0; k <= 4; ++k) top = std::min(top, sdf(c * 16.0 + k * 4.0, r * 16.0));
            const double cell = sdf(c * 16.0 + 8, r * 16.0 + 8) - 8 * std::sqrt(2.0);
            const bool mustOn = top < -18, mustOff = checkOutside && cell > 2;
            const bool painted = on[static_cast<size_t>(r) * w + c] != 0;
            inside += mustOn;
            doubt += !mustOn && cell <= 2;
            if ((mustOn && !painted) || (mustOff && painted)) {
                if (++bad <= 5) where += " (" + std::to_string(c) + "," + std::to_string(r) + (painted ? " on)" : " off)");
            }
        }
    }
    EXPECT_EQ(bad, 0) << name << where;
    EXPECT_GT(inside, 0) << name;
    EXPECT_LT(doubt, w * h / 3) << name;
}

std::vector<char> Draw(Path* p, int w, int h, INT bandRows = 0)
{
    Page page(w, h, bandRows);
    PDLFigureDivision division;
    EXPECT_EQ(division.Draw(p, &page.editor), 1);
    return page.Pixels();
}

TEST_F(StrokeTest, StraightStrokesWithEachCap)
{
    // Width 6 from (10, 12) to (50, 30).
    const Pt a{10, 12}, b{50, 30};
    const double h = 3;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const Pt d{(b.x - a.x) / len * h, (b.y - a.y) / len * h};  // along, scaled to h
    const Pt n{-d.y, d.x};
    const Pt a0{a.x - d.x, a.y - d.y}, b1{b.x + d.x, b.y + d.y};
    struct Case {
        const char* name;
        INT cap;
        std::vector<Shape> shapes;
    } cases[] = {
        {"flat", Stroke::kFlat, {Body(a, b, h)}},
        {"square", Stroke::kSquare, {Body(a0, b1, h)}},
        {"round", Stroke::kRound, {Body(a, b, h), Disc(a, h), Disc(b, h)}},
        {"triangle",
         Stroke::kTriangle,
         {Body(a, b, h), Convex({{a.x + n.x, a.y + n.y}, a0, {a.x - n.x, a.y - n.y}}),
          Convex({{b.x + n.x, b.y + n.y}, b1, {b.x - n.x, b.y - n.y}})}},
    };
    for (const Case& c : cases) {
        const std::vector<char> on = Draw(StrokedPath(Polyline({a, b}), MakeStroke(6, c.cap)), 60, 44, 7);
        ExpectCoverage(on, c.shapes, 60, 44, c.name);
    }
}

TEST_F(StrokeTest, SharpTurnsWithEachJoin)
{
    // A zigzag with a 90-degree and a sharp (about 28-degree) turn, width 8.
    const Pt p0{8, 40}, p1{30, 10}, p2{52, 40}, p3{60, 8};
    const std::vector<Pt> pts{p0, p1, p2, p3};
    const double h = 4;
    std::vector<Shape> bodies;
    for (size_t k = 0; k + 1 < pts.size(); ++k) bodies.push_back(Body(pts[k], pts[k + 1], h));
    // Round: discs at the joints.
    std::vector<Shape> round = bodies;
    round.push_back(Disc(p1, h));
    round.push_back(Disc(p2, h));
    ExpectCoverage(Draw(StrokedPath(Polyline(pts), MakeStroke(8, Stroke::kFlat, Stroke::kRoundJoin)), 70, 50),
                   round, 70, 50, "round");
    // Bevel: the triangle of the two outer corners and the joint.
    const auto outer = [&](Pt a, Pt b, Pt c) {
        // Corners on the outside of the turn at b.
        const double l1 = std::hypot(b.x - a.x, b.y - a.y), l2 = std::hypot(c.x - b.x, c.y - b.y);
        Pt n1{-(b.y - a.y) / l1 * h, (b.x - a.x) / l1 * h}, n2{-(c.y - b.y) / l2 * h, (c.x - b.x) / l2 * h};
        const double turn = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (turn > 0) {
            n1 = {-n1.x, -n1.y};
            n2 = {-n2.x, -n2.y};
        }
        return std::pair{Pt{b.x + n1.x, b.y + n1.y}, Pt{b.x + n2.x, b.y + n2.y}};
    };
    std::vector<Shape> bevel = bodies;
    for (size_t k = 1; k + 1 < pts.size(); ++k) {
        const auto [u, v] = outer(pts[k - 1], pts[k], pts[k + 1]);
        bevel.push_back(Convex({u, v, pts[k]}));
    }
    ExpectCoverage(Draw(StrokedPath(Polyline(pts), MakeStroke(8, Stroke::kFlat, Stroke::kBevel)), 70, 50), bevel,
                   70, 50, "bevel");
    // Miter with limit 10: the full tip at both turns (ratios 1.41 and 4.1).
    std::vector<Shape> miter = bodies;
    for (size_t k = 1; k + 1 < pts.size(); ++k) {
        const Pt a = pts[k - 1], b = pts[k], c = pts[k + 1];
        const auto [u, v] = outer(a, b, c);
        // The tip: the outer edge lines met.
        const double ex = b.x - a.x, ey = b.y - a.y, fx = c.x - b.x, fy = c.y - b.y;
        const double t = ((v.x - u.x) * fy - (v.y - u.y) * fx) / (ex * fy - ey * fx);
        miter.push_back(Convex({u, {u.x + t * ex, u.y + t * ey}, v, b}));
    }
    ExpectCoverage(Draw(StrokedPath(Polyline(pts), MakeStroke(8, Stroke::kFlat, Stroke::kMiter, 10)), 70, 50), miter,
                   70, 50, "miter");
    // Limit 1.5: the sharp turn's tip is cut, the right angle's is kept.
    const std::vector<char> cut =
        Draw(StrokedPath(Polyline(pts), MakeStroke(8, Stroke::kFlat, Stroke::kMiter, 1.5)), 70, 50);
    std::vector<Shape> cutShapes = bodies;
    cutShapes.push_back(miter[3]);                     // the right angle at p1
    cutShapes.push_back(Convex({outer(p1, p2, p3).first, outer(p1, p2, p3).second, p2}));  // at least the bevel
    ExpectCoverage(cut, cutShapes, 70, 50, "cut miter (inside)", false);
    // Nothing painted beyond 1.5 half widths from the sharp joint along its
    // bisector, where the full tip would reach 4.1.
    const double l1 = std::hypot(p2.x - p1.x, p2.y - p1.y), l2 = std::hypot(p3.x - p2.x, p3.y - p2.y);
    double bx = (p2.x - p1.x) / l1 - (p3.x - p2.x) / l2, by = (p2.y - p1.y) / l1 - (p3.y - p2.y) / l2;
    const double bl = std::hypot(bx, by);
    bx /= bl;
    by /= bl;
    int far = 0, beyondBevel = 0;
    for (int r = 0; r < 50; ++r) {
        for (int c = 0; c < 70; ++c) {
            const double along = (c + 0.5 - p2.x) * bx + (r + 0.5 - p2.y) * by;
            if (!cut[static_cast<size_t>(r) * 70 + c]) continue;
            far += along > 1.5 * h + 1.5;
            beyondBevel += along > 1.5 * h - 1;
        }
    }
    EXPECT_EQ(far, 0);
    EXPECT_GT(beyondBevel, 0);  // the cut miter reaches past the bevel
}

TEST_F(StrokeTest, ClosedSquareWithMiterJoinsIsARing)
{
    // A closed square of side 30 at (10, 10), width 6: the ring between the
    // squares of side 36 and 24.
    Figure* f = Polyline({{10, 10}, {40, 10}, {40, 40}, {10, 40}}, true);
    const std::vector<char> on = Draw(StrokedPath(f, MakeStroke(6, Stroke::kFlat, Stroke::kMiter)), 52, 52, 5);
    const std::vector<Shape> ring{Convex({{7, 7}, {43, 7}, {43, 13}, {7, 13}}), Convex({{7, 37}, {43, 37}, {43, 43}, {7, 43}}),
                                  Convex({{7, 7}, {13, 7}, {13, 43}, {7, 43}}), Convex({{37, 7}, {43, 7}, {43, 43}, {37, 43}})};
    ExpectCoverage(on, ring, 52, 52, "ring");
    // Inside the inner square nothing is painted.
    for (int r = 15; r < 35; ++r) {
        for (int c = 15; c < 35; ++c) ASSERT_FALSE(on[static_cast<size_t>(r) * 52 + c]) << c << "," << r;
    }
}

TEST_F(StrokeTest, CircleOfArcsStrokedIsAnAnnulus)
{
    // Two half arcs of radius 20 around (32, 32), width 6.
    Figure* f = PdlNew<Figure>();
    f->startX = 52;
    f->startY = 32;
    f->closed = 1;
    for (double x : {12.0, 52.0}) {
        Arc* a = PdlNew<Arc>();
        a->endX = x;
        a->endY = 32;
        a->radiusX = a->radiusY = 20;
        a->sweep = 1;
        f->AddSegment(a);
    }
    for (INT join : {Stroke::kMiter, Stroke::kBevel, Stroke::kRoundJoin}) {
        const std::vector<char> on = Draw(StrokedPath(f->Clone(), MakeStroke(6, Stroke::kFlat, join)), 64, 64, 9);
        ExpectCoverage(on, {Ring({32, 32}, 20, 3)}, 64, 64, "annulus");
    }
    PdlDelete(f);
}

TEST_F(StrokeTest, DashedLinesDrawTheirDashes)
{
    // A horizontal line from (5, 20) to (77, 20), width 4, dashes 2 and 1:
    // on 8, off 4.
    const double h = 2;
    struct Case {
        const char* name;
        std::vector<double> dashes;
        double offset;
        INT cap;
        std::vector<Shape> shapes;
    };
    std::vector<Case> cases;
    {
        Case c{"flat", {2, 1}, 0, Stroke::kFlat, {}};
        for (double x = 5; x < 77; x += 12) c.shapes.push_back(Body({x, 20}, {std::min(x + 8, 77.0), 20}, h));
        cases.push_back(c);
    }
    {
        Case c{"offset by one thickness", {2, 1}, 1, Stroke::kFlat, {Body({5, 20}, {9, 20}, h)}};
        for (double x = 13; x < 77; x += 12) c.shapes.push_back(Body({x, 20}, {std::min(x + 8, 77.0), 20}, h));
        cases.push_back(c);
    }
    {
        Case c{"round", {2, 1}, 0, Stroke::kRound, {}};
        for (double x = 5; x < 77; x += 12) {
            const double e = std::min(x + 8, 77.0);
            c.shapes.push_back(Body({x, 20}, {e, 20}, h));
            c.shapes.push_back(Disc({x, 20}, h));
            c.shapes.push_back(Disc({e, 20}, h));
        }
        cases.push_back(c);
    }
    {
        Case c{"dots", {0, 2}, 0, Stroke::kRound, {}};
        for (double x = 5; x < 77; x += 8) c.shapes.push_back(Disc({x, 20}, h));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        Stroke s = MakeStroke(4, c.cap);
        s.dashes = static_cast<double*>(PdlAlloc(static_cast<UINT>(c.dashes.size() * 8), kPdlScratchFlags));
        std::copy(c.dashes.begin(), c.dashes.end(), s.dashes);
        s.dashCount = static_cast<UINT>(c.dashes.size());
        s.dashOffset = c.offset;
        const std::vector<char> on = Draw(StrokedPath(Polyline({{5, 20}, {77, 20}}), s), 84, 30, 8);
        ExpectCoverage(on, c.shapes, 84, 30, c.name);
        PdlFree(s.dashes);
        s.dashes = nullptr;
    }
}

TEST_F(StrokeTest, StrokeAndFillTogetherAndATransformedStroke)
{
    // A filled triangle with a stroke: both drawn; the fill's inside stays.
    Path* p = StrokedPath(Polyline({{10, 10}, {50, 10}, {30, 40}}, true), MakeStroke(4, Stroke::kFlat, Stroke::kRoundJoin));
    p->fill = SolidBrush();
    const std::vector<char> on = Draw(p, 60, 50);
    EXPECT_TRUE(on[20 * 60 + 30]);
    EXPECT_TRUE(on[8 * 60 + 30]);  // the stroke above the top edge
    // A path transform moves and scales the outline with the path: a line of
    // width 2 scaled by 2 and moved by (4, 4) becomes a width of 4.
    Path* t = StrokedPath(Polyline({{2, 6}, {22, 6}}), MakeStroke(2));
    t->transform = PdlNew<Transform>();
    t->transform->SetAffine(2, 0, 0, 2, 4, 4);
    ExpectCoverage(Draw(t, 60, 30), {Body({8, 16}, {48, 16}, 2)}, 60, 30, "transformed");
    // A stroke whose width is not a number draws nothing and is no failure.
    const std::vector<char> none = Draw(StrokedPath(Polyline({{2, 6}, {22, 6}}), MakeStroke(kNan)), 30, 12);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0);
}

}  // namespace
