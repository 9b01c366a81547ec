/*
 * Builds a stroke outline as many overlapping pieces in one NonZero set instead of tracing a
 * single contour. CreateStroke passes the Vector_PolygonInternal figures of the fill to
 * StrokeFigure, which normalises the dash pattern and offset, decides the caps at the figure's
 * start and hands the runs that have edges to StrokeRun one at a time. StrokeRun adds bodies and
 * joins edge by edge and returns the dash phase it reached; the phase after the last run then
 * decides the end caps or the closing join.
 */
#include "xpsripfilter/vector/vector_stroke_builder.h"

#include <cmath>
#include <vector>

#include "xpsripfilter/vector/vector_stroke_shapes.h"

namespace zepvector {
namespace {

// Reflects p through a: a = (10, 0) and p = (13, 0) give (7, 0). A cap given the mirrored point
// instead of the real neighbour bulges the opposite way.
VectorPoint Mirror(const VectorPoint& a, const VectorPoint& p) { return {2.0 * a.x - p.x, 2.0 * a.y - p.y}; }

bool ZeroLength(const VectorEdge* edge) { return PointsEqual(*edge->from, *edge->to); }

// Compares the pointers, not the positions: an edge between two separate points at the same place
// is ZeroLength but not OnePoint.
bool OnePoint(const VectorEdge* edge) { return edge->from == edge->to; }

// Holds references to the matrix and the style, so it must not outlive the arguments of the call
// that made it.
class FigureStroker {
public:
    FigureStroker(Vector_MultiPolygons* stroke, const AffineMatrix& matrix, const StrokeStyle& style)
        : stroke_(stroke), matrix_(matrix), style_(style)
    {
    }

    // Caps of the line ends are made only when their kind draws something;
    // dash caps always, a flat one being a piece without points.
    void LineCap(int32_t kind, const VectorPoint& a, const VectorPoint& b)
    {
        if (kind != kCapFlat) Cap(kind, a, b);
    }
    void DashCap(const VectorPoint& a, const VectorPoint& b) { Cap(style_.dashCap, a, b); }
    // The cap sits at a and bulges away from b by half the thickness. Only the direction to b
    // counts, not its distance, so callers may pass a point one unit away.
    void Cap(int32_t kind, const VectorPoint& a, const VectorPoint& b)
    {
        Vector_MultiPolygons::AddPolygon(CreateCapAt(kind, matrix_, a, b, style_.thickness), stroke_);
    }
    void Join(const VectorPoint& a, const VectorPoint& b, const VectorPoint& c, int32_t kind, double miterLimit)
    {
        Vector_MultiPolygons::AddPolygon(
            Vector_PolygonJoin::Create(a, b, c, matrix_, kind, style_.thickness, miterLimit), stroke_);
    }

    Vector_MultiPolygons* stroke_;
    const AffineMatrix& matrix_;
    const StrokeStyle& style_;
};

// Odd entries are gaps: with {4, 1, 2, 3}, Sum(d, 0, 1) is the pattern length 10 and Sum(d, 1, 2)
// the gap total 4.
double Sum(const std::vector<double>& d, size_t from, size_t step)
{
    double sum = 0.0;
    for (size_t i = from; i < d.size(); i += step) sum += d[i];
    return sum;
}

// A pattern the dash division cannot walk (a negative or non-finite entry,
// or a non-finite length) strokes solid.
bool UsablePattern(const std::vector<double>& d)
{
    // The negated comparison also rejects NaN, for which entry >= 0.0 is false.
    for (double entry : d)
        if (!(entry >= 0.0) || !std::isfinite(entry)) return false;
    // Finite entries can still add up to infinity, for example two of 1e308.
    return std::isfinite(Sum(d, 0, 1));
}

}  // namespace

double StrokeRun(Vector_MultiPolygons* stroke, const Vector_Segment* run, const AffineMatrix& matrix,
                 const DashPattern& pattern, const StrokeStyle& style, double phase)
{
    const PoolPtrVector<VectorEdge>& edges = run->Edges();
    const size_t n = edges.Size();
    // Room for a body and a join per edge plus one, 7 for 3 edges. This is an estimate: dashes can
    // need more, and the result is not checked.
    stroke->polygons.Reserve(stroke->polygons.Size() + 2 * n + 1);
    FigureStroker pieces(stroke, matrix, style);
    for (size_t i = 0; i < n; ++i) {
        const VectorPoint& p = *edges[i]->from;
        const VectorPoint& q = *edges[i]->to;
        // A dash boundary exactly on the corner gets a dash cap facing along the new edge. The
        // join below then stays out, since it asks for a phase inside a dash.
        if (i > 0 && !pattern.Empty() && DashStateAt(pattern, phase) == kDashAtBoundary) pieces.DashCap(p, q);
        // Kept apart from phase because the join test below still needs the phase at p, not the
        // one at q.
        const double next = DashStraightSegment(stroke, pattern, p, q, matrix, style.dashCap, style.thin, phase,
                                                style.thickness);
        if (i > 0 && (pattern.Empty() || DashStateAt(pattern, phase) == kDashInDash) && !OnePoint(edges[i - 1])) {
            // Inside a flattened curve the chords meet with a round join.
            const int32_t kind = edges[i - 1]->corner != 0 ? style.lineJoin : kJoinRound;
            const VectorPoint& a = *edges[i - 1]->from;
            // An edge on one shared point has no direction, so the join looks ahead to the end of
            // the following edge. That edge then skips its own join, because its predecessor is
            // OnePoint, and the corner is joined once.
            if (OnePoint(edges[i])) {
                if (i + 1 < n) pieces.Join(a, p, *edges[i + 1]->to, kind, 1.0);
            } else {
                pieces.Join(a, p, q, kind, style.miterLimit);
            }
        }
        phase = next;
    }
    return phase;
}

bool StrokeFigure(const Vector_PolygonInternal* polygon, const AffineMatrix& matrix, const double* dashes,
                  uint32_t dashCount, const StrokeStyle& style, double dashOffset, Vector_MultiPolygons* stroke)
{
    // Runs without an edge (a lone start point) have nothing to stroke.
    std::vector<const Vector_Segment*> runs;
    for (const Vector_Segment* run : polygon->StrokedRuns())
        if (!run->Edges().Empty()) runs.push_back(run);
    if (runs.empty()) return true;

    FigureStroker pieces(stroke, matrix, style);
    const bool closed = polygon->IsClosed();
    const VectorEdge* first = runs.front()->Edges()[0];
    const VectorEdge* last = runs.back()->Edges().Back();

    // Step 1: the private copy of the pattern, emptied for a solid stroke.
    std::vector<double> d(dashes, dashes + (dashes != nullptr ? dashCount : 0));
    if (!d.empty() && !UsablePattern(d)) d.clear();
    // An all-zero pattern has no length to walk. With flat dash caps only the line caps of an open
    // figure remain; with another kind both ends get a dash cap and the figure goes on as a solid
    // stroke.
    if (!d.empty() && Sum(d, 0, 1) == 0.0) {
        d.clear();
        if (style.dashCap == kCapFlat) {
            if (!closed) {
                if (!ZeroLength(first)) pieces.LineCap(style.startCap, *first->from, *first->to);
                if (!ZeroLength(last)) pieces.LineCap(style.endCap, *last->to, *last->from);
            }
            return true;
        }
        if (!ZeroLength(first)) pieces.DashCap(*first->from, *first->to);
        if (!ZeroLength(last)) pieces.DashCap(*last->to, *last->from);
    } else if (d.empty() || Sum(d, 1, 2) == 0.0) {
        // Without gaps, as in {3, 0} or the single entry {4}, the stroke is solid.
        d.clear();
    }
    std::vector<double> sums(d.size());
    for (size_t i = 0; i < d.size(); ++i) sums[i] = (i > 0 ? sums[i - 1] : 0.0) + d[i];
    // Points into d and sums, so neither may be resized from here on. For {3, 1, 2} sums holds {3,
    // 4, 6}.
    const DashPattern pattern{d.data(), static_cast<uint32_t>(d.size()), sums.data()};

    // The offset in [0, L): the dash division handles phases below 2L only,
    // and a negative offset is the same phase one pattern later.
    double offset = 0.0;
    if (!pattern.Empty()) {
        const double length = Sum(d, 0, 1);
        // With a length of 6, an offset of 14 becomes 2 and one of -1 becomes 5.
        offset = std::isfinite(dashOffset) ? std::fmod(dashOffset, length) : 0.0;
        if (offset < 0.0) offset += length;
        // A tiny negative offset plus the length can round to the length itself, which is the
        // start of the pattern again.
        if (!(offset < length)) offset = 0.0;
    }

    // Step 2: a first run that is a single point.
    const Vector_Segment* firstRun = runs.front();
    if (firstRun->Edges().Size() == 1 && ZeroLength(first)) {
        const VectorPoint p = *first->from;
        // The whole figure is one point without a direction, so its caps are laid along the x
        // axis. Closed, two opposite round caps form a dot whatever the cap style; open, the start
        // cap bulges to smaller x and the end cap to larger x.
        if (runs.size() == 1 && polygon->AllRuns().Size() == 1) {
            if (closed) {
                pieces.Cap(kCapRound, p, {p.x + 1.0, p.y});
                pieces.Cap(kCapRound, p, {p.x - 1.0, p.y});
            } else {
                pieces.LineCap(style.startCap, p, {p.x + 1.0, p.y});
                pieces.LineCap(style.endCap, p, {p.x - 1.0, p.y});
            }
            return true;
        }
        if (style.dashCap != kCapFlat) pieces.DashCap(p, {p.x - 1.0, p.y});
    }

    // Step 3: the start of the figure.
    const DashState startState = DashStateAt(pattern, offset);
    // Step 6 needs this too. A solid stroke gets its start cap and closing join only if
    // DashStateAt does not answer kDashInGap for an empty pattern.
    const bool startedOutsideGap = startState != kDashInGap;
    if (!closed && startedOutsideGap && style.startCap != kCapFlat) {
        if (!ZeroLength(first))
            pieces.LineCap(style.startCap, *first->from, *first->to);
        else if (firstRun->Edges().Size() > 1)
            pieces.LineCap(style.startCap, *first->from, *firstRun->Edges()[1]->to);
    }
    // The start lies on a boundary and the entry there is a gap, so a dash ends exactly at this
    // point. The mirrored point makes its cap bulge forward along the line.
    if (!pattern.Empty() && startState == kDashAtBoundary && DashEntryAt(pattern, offset) % 2 == 1 &&
        !ZeroLength(first)) {
        pieces.DashCap(*first->from, Mirror(*first->from, *first->to));
    }

    // Step 4: every stroked run starts its dashing at the dash offset, and
    // the cap decisions at its start use that same phase.
    double phase = offset;
    for (size_t k = 0; k < runs.size(); ++k) {
        const Vector_Segment* run = runs[k];
        const VectorEdge* runFirst = run->Edges()[0];
        const VectorEdge* runLast = run->Edges().Back();
        phase = offset;
        // Dash caps are made here only where one run gives way to another; the figure's own start
        // and end are left to the other steps.
        if (k > 0 && DashStateAt(pattern, phase) != kDashInGap) pieces.DashCap(*runFirst->from, *runFirst->to);
        phase = StrokeRun(stroke, run, matrix, pattern, style, phase);
        if (k + 1 < runs.size() && DashStateAt(pattern, phase) != kDashInGap) {
            if (!ZeroLength(runLast))
                pieces.DashCap(*runLast->to, *runLast->from);
            else if (run->Edges().Size() == 1)
                pieces.DashCap(*runLast->to, {runLast->to->x - 1.0, runLast->to->y});
        }
    }
    const DashState endState = DashStateAt(pattern, phase);

    // Step 5: the end of an open figure.
    if (!closed && endState != kDashInGap) {
        const Vector_Segment* lastRun = runs.back();
        const VectorPoint& l0 = *last->from;
        const VectorPoint& l1 = *last->to;
        const size_t lastEdges = lastRun->Edges().Size();
        if (!ZeroLength(last)) {
            pieces.LineCap(style.endCap, l1, l0);
            // A dash that would begin exactly at the end point has its cap bulge back over the
            // line, hence the mirrored point.
            if (style.dashCap != kCapFlat && endState == kDashAtBoundary) pieces.DashCap(l1, Mirror(l1, l0));
        } else if (lastEdges == 1 && runs.size() >= 2) {
            if (style.dashCap != kCapFlat) pieces.DashCap(l1, {l0.x + 1.0, l0.y});
            pieces.LineCap(style.endCap, l1, {l0.x - 1.0, l0.y});
        } else if (lastEdges >= 2) {
            // A repeated last point: the end cap follows the edge before it.
            const VectorEdge* before = lastRun->Edges()[lastEdges - 2];
            if (!ZeroLength(before)) pieces.LineCap(style.endCap, l1, *before->from);
        }
    }

    // Step 6: the end of a closed figure that started outside a gap.
    if (closed && startedOutsideGap) {
        if (pattern.Empty() || endState == kDashInDash) {
            const Vector_Segment* lastRun = runs.back();
            const size_t lastEdges = lastRun->Edges().Size();
            if (OnePoint(last)) {
                // The incoming direction comes from the edge before the single point. In a figure
                // of one run with two edges, that would be the first edge itself.
                if (lastEdges > 2) {
                    const VectorEdge* before = lastRun->Edges()[lastEdges - 2];
                    pieces.Join(*before->from, *last->to, *first->to, style.lineJoin, 1.0);
                }
            } else if (PointsEqual(*last->to, *first->to)) {
                // The first edge ends at the closing point and gives no outgoing direction, so the
                // second edge's end is used.
                if (firstRun->Edges().Size() > 1)
                    pieces.Join(*last->from, *last->to, *firstRun->Edges()[1]->to, style.lineJoin, 1.0);
            } else {
                pieces.Join(*last->from, *last->to, *first->to, style.lineJoin, style.miterLimit);
            }
        } else {
            // No dash runs through the closing corner, so the dash at the start gets a cap instead
            // of a join.
            pieces.DashCap(*first->from, *first->to);
        }
    }
    return true;
}

Vector_MultiPolygons* Vector_MultiPolygons::CreateStroke(const Vector_MultiPolygons* fill, const AffineMatrix& matrix,
                                                         const double* dashes, uint32_t dashCount, int32_t dashCap,
                                                         int32_t startCap, int32_t endCap, int32_t lineJoin, bool thin,
                                                         double dashOffset, double miterLimit, double thickness)
{
    // NonZero lets overlapping pieces add up as long as they are wound the same way. The caller
    // gets null when this fails and an empty stroke when there is no fill.
    Vector_MultiPolygons* stroke = Create(kFillRuleNonZero);
    if (stroke == nullptr || fill == nullptr) return stroke;
    // A stroke without width draws nothing; a negative one would turn every
    // piece inside out.
    if (!(thickness > 0.0) || !std::isfinite(thickness)) return stroke;
    // Miter limits below 1 are not valid markup; 1 is the shortest miter.
    const StrokeStyle style{startCap, endCap, dashCap, lineJoin, thin, miterLimit >= 1.0 ? miterLimit : 1.0,
                            thickness};
    for (Vector_Polygon* polygon : fill->polygons) {
        // Polygons of another class contribute nothing to the stroke.
        auto* figure = dynamic_cast<Vector_PolygonInternal*>(polygon);
        if (figure != nullptr) StrokeFigure(figure, matrix, dashes, dashCount, style, dashOffset, stroke);
    }
    return stroke;
}

}  // namespace zepvector
