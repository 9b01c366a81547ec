// Stroke outlines against an independent stroker: our convex pieces, filled
// with the non-zero rule, and cairo's stroke of the same path, both
// rasterised without antialiasing at 4 device pixels per unit; the XOR of
// the two coverages is compared to the stroke's area.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "xpsripfilter/vector/tests/vector_test_support.h"
#include "xpsripfilter/vector/vector_geometry.h"

using namespace zepvector;
using namespace vectortest;

namespace {

constexpr double kScale = 4.0;
constexpr int kSize = 640;
const AffineMatrix kDevice{kScale, 0, 0, kScale, 0, 0};

struct Figure {
    std::vector<FigurePoint> points;
    bool closed;
};

// Appends an arc flattened the way the path geometry flattens it (interior
// chord vertices carry corner flag 0) to a figure's points.
void AppendArc(std::vector<FigurePoint>& points, VectorPoint end, double radius, bool large, int sweep)
{
    struct RunDeleter {
        void operator()(Vector_Segment* s) const { delete s; }
    };
    const VectorPoint start{points.back().x, points.back().y};
    std::unique_ptr<Vector_Segment, RunDeleter> run(Vector_Segment::CreateAt(true, start));
    FlattenArcToSegment(start, end, large, sweep, kDevice, AffineMatrix::Identity(), run.get(), 0, radius, radius);
    for (VectorEdge* edge : run->Edges()) points.push_back({edge->to->x, edge->to->y, true, edge->corner});
}

Figure Arcs(VectorPoint start, std::initializer_list<std::tuple<VectorPoint, double, bool, int>> arcs, bool closed)
{
    Figure f{{{start.x, start.y}}, closed};
    for (const auto& [end, radius, large, sweep] : arcs) AppendArc(f.points, end, radius, large, sweep);
    return f;
}

struct OracleCase {
    const char* name;
    std::vector<Figure> figures;
    double thickness;
    int32_t cap;  // start, end and dash cap alike: cairo has one cap style
    int32_t join;
    double miterLimit;
    std::vector<double> dashes;
    double offset;
    double tolerance;  // XOR area / stroke area
    // Line caps of open figures when they differ from the dash cap (cairo
    // then gets them as shapes beside its stroke), and whether the figure
    // ends inside a gap, where it gets no end cap.
    int32_t startCap = -1;
    int32_t endCap = -1;
    bool endsInGap = false;

    int32_t StartCap() const { return startCap < 0 ? cap : startCap; }
    int32_t EndCap() const { return endCap < 0 ? cap : endCap; }
};

class Raster {
public:
    Raster() : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, kSize, kSize)), cr_(cairo_create(surface_))
    {
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_tolerance(cr_, 0.01);
    }
    ~Raster()
    {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    cairo_t* Context() { return cr_; }
    const unsigned char* Row(int y)
    {
        cairo_surface_flush(surface_);
        return cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    }

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Our outline in device space, every piece one closed sub-path of one
// non-zero fill.
void PaintOurs(const OracleCase& c, Raster& raster)
{
    ComponentPtr fill(Vector_MultiPolygons::Create(kFillRuleEvenOdd));
    for (const Figure& f : c.figures) Vector_MultiPolygons::AddPolygon(BuildFigure(f.points, f.closed), fill.get());
    ComponentPtr stroke(Vector_MultiPolygons::CreateStroke(fill.get(), kDevice, c.dashes.data(),
                                                           static_cast<uint32_t>(c.dashes.size()), c.cap,
                                                           c.StartCap(), c.EndCap(), c.join, false, c.offset,
                                                           c.miterLimit,
                                                           c.thickness));
    stroke->TransformAndBounds(kDevice);
    cairo_t* cr = raster.Context();
    for (Vector_Polygon* polygon : stroke->polygons) {
        auto* piece = dynamic_cast<Vector_PolygonStroke*>(polygon);
        if (piece->pointCount == 0) continue;
        cairo_move_to(cr, piece->points[0].x, piece->points[0].y);
        for (uint32_t i = 1; i < piece->pointCount; ++i) cairo_line_to(cr, piece->points[i].x, piece->points[i].y);
        cairo_close_path(cr);
    }
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
}

// Line caps cairo cannot draw (triangles, or caps other than the dash cap)
// are filled as shapes at the open ends, beside its flat-capped stroke: a
// full circle, the square or the triangle beyond the end point.
void PaintLineEnds(const OracleCase& c, cairo_t* cr)
{
    const double w = c.thickness / 2;
    auto shape = [&](int32_t kind, const FigurePoint& a, const FigurePoint& b) {
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        const double dx = (b.x - a.x) / len * w, dy = (b.y - a.y) / len * w;
        switch (kind) {
        case kCapRound:
            cairo_new_sub_path(cr);
            cairo_arc(cr, a.x, a.y, w, 0, 2 * M_PI);
            break;
        case kCapSquare:
            cairo_move_to(cr, a.x - dy, a.y + dx);
            cairo_line_to(cr, a.x - dy - dx, a.y + dx - dy);
            cairo_line_to(cr, a.x + dy - dx, a.y - dx - dy);
            cairo_line_to(cr, a.x + dy, a.y - dx);
            break;
        case kCapTriangle:
            cairo_move_to(cr, a.x - dy, a.y + dx);
            cairo_line_to(cr, a.x - dx, a.y - dy);
            cairo_line_to(cr, a.x + dy, a.y - dx);
            break;
        default:
            return;
        }
        cairo_close_path(cr);
    };
    for (const Figure& f : c.figures) {
        if (f.closed) continue;
        shape(c.StartCap(), f.points[0], f.points[1]);
        if (!c.endsInGap) shape(c.EndCap(), f.points.back(), f.points[f.points.size() - 2]);
    }
    cairo_fill(cr);
}

void PaintCairo(const OracleCase& c, Raster& raster)
{
    cairo_t* cr = raster.Context();
    cairo_scale(cr, kScale, kScale);
    for (const Figure& f : c.figures) {
        cairo_move_to(cr, f.points[0].x, f.points[0].y);
        for (size_t i = 1; i < f.points.size(); ++i) cairo_line_to(cr, f.points[i].x, f.points[i].y);
        if (f.closed) cairo_close_path(cr);
    }
    static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE,
                                            CAIRO_LINE_CAP_BUTT};
    static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND};
    cairo_set_line_cap(cr, caps[c.cap]);
    cairo_set_line_join(cr, joins[c.join]);
    // Both limits bound the tip's distance from the vertex over the half width.
    cairo_set_miter_limit(cr, c.miterLimit);
    cairo_set_line_width(cr, c.thickness);
    std::vector<double> dashes;
    for (double d : c.dashes) dashes.push_back(d * c.thickness);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), c.offset * c.thickness);
    const bool capsApart = c.StartCap() != c.cap || c.EndCap() != c.cap;
    if (capsApart) cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    if (c.cap == kCapTriangle || capsApart) PaintLineEnds(c, cr);
}

class StrokeOracle : public testing::TestWithParam<OracleCase> {};

TEST_P(StrokeOracle, MatchesCairoWithinTolerance)
{
    const OracleCase& c = GetParam();
    Raster ours, theirs;
    PaintOurs(c, ours);
    PaintCairo(c, theirs);
    long area = 0, ourArea = 0, difference = 0;
    for (int y = 0; y < kSize; ++y) {
        const unsigned char* a = ours.Row(y);
        const unsigned char* b = theirs.Row(y);
        for (int x = 0; x < kSize; ++x) {
            const bool inOurs = a[x] != 0, inTheirs = b[x] != 0;
            area += inTheirs;
            ourArea += inOurs;
            difference += inOurs != inTheirs;
        }
    }
    ASSERT_GT(area, 1000) << "the reference stroke draws almost nothing";
    const double ratio = static_cast<double>(difference) / static_cast<double>(area);
    std::printf("  %-34s area %7ld ours %7ld xor %6ld  ratio %.5f (tolerance %.4f)\n", c.name, area, ourArea,
                difference, ratio, c.tolerance);
    EXPECT_LE(ratio, c.tolerance);
}

const Figure kZigzag{{{10, 20}, {50, 90}, {90, 20}, {130, 90}}, false};
const Figure kSharp{{{10, 100}, {140, 80}, {10, 60}}, false};  // about 17 degrees between the edges
const Figure kTriangle{{{20, 20}, {140, 30}, {60, 130}}, true};
const Figure kRectangle{{{20, 20}, {130, 20}, {130, 110}, {20, 110}}, true};
const Figure kStraight{{{10, 70}, {150, 70}}, false};
const Figure kReversal{{{20, 60}, {130, 60}, {40, 60}}, false};
const Figure kDot{{{80, 80}, {80, 80}}, false};
const Figure kWave = Arcs({10, 80}, {{{60, 80}, 25, false, 0}, {{110, 80}, 25, false, 1}, {{150, 80}, 20, false, 0}},
                          false);
const Figure kCircle = Arcs({40, 80}, {{{120, 80}, 40, false, 0}, {{40, 80}, 40, false, 0}}, true);
const Figure kRounded = Arcs({30, 20}, {{{130, 20}, 0, false, 0}, {{150, 40}, 20, false, 0}, {{150, 120}, 0, false, 0}},
                             false);

// Tolerances: 0.004 where both strokers build the same shape (the XOR is
// then only pixel centres on the shared edges, rounded differently); larger
// ones where the shapes differ by design, each explained.
INSTANTIATE_TEST_SUITE_P(
    Paths, StrokeOracle,
    testing::Values(
        OracleCase{"OpenZigzagMiterFlat", {kZigzag}, 8, kCapFlat, kJoinMiter, 10, {}, 0, 0.004},
        OracleCase{"OpenZigzagBevelSquare", {kZigzag}, 8, kCapSquare, kJoinBevel, 10, {}, 0, 0.004},
        // Round joins and caps are flattened into chords whose count grows
        // with the square root of the arc length; cairo flattens to 0.01.
        OracleCase{"OpenZigzagRoundRound", {kZigzag}, 8, kCapRound, kJoinRound, 10, {}, 0, 0.01},
        OracleCase{"SharpTurnMiterWithinLimit", {kSharp}, 6, kCapFlat, kJoinMiter, 10, {}, 0, 0.004},
        // Beyond the limit the miter is cut at the limit distance here and
        // replaced by a bevel in cairo: the trapezoid between the bevel and
        // the cut (about 4.4 w^2 for this 17.5 degree turn at limit 3, 2.6%
        // of this stroke) is the expected difference.
        OracleCase{"SharpTurnMiterBeyondLimit", {kSharp}, 6, kCapFlat, kJoinMiter, 3, {}, 0, 0.03},
        OracleCase{"SharpTurnBevel", {kSharp}, 6, kCapSquare, kJoinBevel, 10, {}, 0, 0.004},
        OracleCase{"ReversalRoundJoin", {kReversal}, 10, kCapRound, kJoinRound, 10, {}, 0, 0.01},
        OracleCase{"ClosedTriangleMiter", {kTriangle}, 8, kCapFlat, kJoinMiter, 10, {}, 0, 0.004},
        OracleCase{"ClosedRectangleRound", {kRectangle}, 8, kCapFlat, kJoinRound, 10, {}, 0, 0.01},
        // A curve: chords of the flattened arc meet with round joins here
        // and with the path's join in cairo, which differ by a sliver.
        OracleCase{"WaveMiterFlat", {kWave}, 6, kCapFlat, kJoinMiter, 10, {}, 0, 0.01},
        OracleCase{"WaveRoundRound", {kWave}, 6, kCapRound, kJoinRound, 10, {}, 0, 0.01},
        OracleCase{"ClosedCircleBevel", {kCircle}, 6, kCapFlat, kJoinBevel, 10, {}, 0, 0.01},
        OracleCase{"RoundedCornerSquare", {kRounded}, 8, kCapSquare, kJoinMiter, 10, {}, 0, 0.01},
        // A dot is two round caps only: 8 chords per half circle at this
        // radius (24 pixels) leave 1 - 8 sin(pi/8) / pi = 2.6% of its area.
        OracleCase{"DotRoundCaps", {kDot}, 12, kCapRound, kJoinMiter, 10, {}, 0, 0.03},
        OracleCase{"TwoFigures", {kTriangle, kStraight}, 4, kCapSquare, kJoinMiter, 10, {}, 0, 0.004},
        // Triangle caps: cairo's flat stroke plus the two triangles.
        OracleCase{"ZigzagTriangleCaps", {kZigzag}, 8, kCapTriangle, kJoinMiter, 10, {}, 0, 0.004},
        OracleCase{"DashedStraightFlat", {kStraight}, 4, kCapFlat, kJoinMiter, 10, {3, 2}, 0, 0.004},
        OracleCase{"DashedStraightSquareOffset", {kStraight}, 4, kCapSquare, kJoinMiter, 10, {3, 2}, 1.5, 0.004},
        OracleCase{"DashedZigzagRound", {kZigzag}, 6, kCapRound, kJoinRound, 10, {4, 3}, 0.5, 0.01},
        OracleCase{"DashedZigzagMiter", {kZigzag}, 6, kCapFlat, kJoinMiter, 10, {5, 2, 1, 2}, 0, 0.004},
        // Short dashes of radius-8-pixel round caps: 5 chords per half
        // circle miss 6.5% of each cap, and caps are a third of this stroke.
        OracleCase{"DashedWaveRound", {kWave}, 4, kCapRound, kJoinRound, 10, {2, 1.5}, 0, 0.025},
        OracleCase{"DashedClosedRectangle", {kRectangle}, 6, kCapSquare, kJoinMiter, 10, {5, 3}, 0, 0.004},
        OracleCase{"DashedClosedCircle", {kCircle}, 4, kCapFlat, kJoinRound, 10, {3, 2}, 0.7, 0.01},
        // Dots of the same caps: the full 1 - 5 sin(pi/5) / pi = 6.5%.
        OracleCase{"RoundDots", {kZigzag}, 4, kCapRound, kJoinRound, 10, {0, 3}, 1, 0.075},
        OracleCase{"SquareDots", {kStraight}, 4, kCapSquare, kJoinMiter, 10, {0, 3}, 1, 0.01},
        // Line caps apart from the dash cap: 35 units of (5, 3) end inside a
        // dash, of (3, 1.5) inside a gap (no end cap). The round start cap
        // is the chord-flattened half circle again.
        OracleCase{"DashedRoundStartSquareEnd", {kStraight}, 4, kCapFlat, kJoinMiter, 10, {5, 3}, 0, 0.01,
                   kCapRound, kCapSquare},
        OracleCase{"DashedEndingInAGapHasNoEndCap", {kStraight}, 4, kCapFlat, kJoinMiter, 10, {3, 1.5}, 0, 0.01,
                   kCapRound, kCapSquare, true},
        OracleCase{"SolidTriangleStartRoundEnd", {kZigzag}, 6, kCapFlat, kJoinBevel, 10, {}, 0, 0.01,
                   kCapTriangle, kCapRound}),
    [](const testing::TestParamInfo<OracleCase>& i) { return i.param.name; });

}  // namespace
