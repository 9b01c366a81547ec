// Stroke outlines: a page of 10 000 dashed, curved strokes turned into
// convex pieces, against cairo stroking the same flattened paths (same
// width, caps, joins and dashes, antialiasing off) into a 256 x 256 A8
// surface. Cairo's figure includes filling the pixels, which ours does not:
// the outline is all this stage makes.

#include <cairo/cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "xpsripfilter/vector/vector_geometry.h"
#include "xpsripfilter/vector/vector_polygon.h"
#include "xpsripfilter/vector/vector_stroke_shapes.h"

using namespace zepvector;

namespace {

// One stroke in the form both sides take: Cairo draws points, Ours outlines fill, which holds the
// same vertices. Dashes and offset are in multiples of thickness. Copies share the fill pointer,
// and main deletes it once at the end.
struct Stroke {
    std::vector<VectorPoint> points;
    double thickness;
    int32_t cap, join;
    std::vector<double> dashes;
    double offset;
    Vector_MultiPolygons* fill;
};

struct RunDeleter {
    void operator()(Vector_Segment* s) const { delete s; }
};

// A stroke of three lines and two arcs inside a 200 x 200 box at its origin.
Stroke MakeStroke(uint32_t& seed)
{
    // A linear congruential generator that wraps at 32 bits. Its weak low 8 bits are dropped, and
    // 24 bits over 2^24 give a value in [0, 1), so next() * 3 cut to an integer is a valid index
    // from 0 to 2.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    Stroke s;
    s.thickness = 1.5 + 3 * next();
    s.cap = static_cast<int32_t>(next() * 3);
    s.join = static_cast<int32_t>(next() * 3);
    static const std::vector<double> patterns[3] = {{4, 2}, {3, 1, 1, 1}, {1, 2}};
    s.dashes = patterns[static_cast<int>(next() * 3)];
    s.offset = next() * 3;

    std::unique_ptr<Vector_Segment, RunDeleter> run(Vector_Segment::CreateAt(true, {20 + 40 * next(), 20 + 40 * next()}));
    const AffineMatrix identity = AffineMatrix::Identity();
    for (int k = 0; k < 5; ++k) {
        // Copied by value, so it does not depend on the run's storage while points are added.
        const VectorPoint from = *run->Points().Back();
        // Each step moves between -30 and +50 on an axis, and the clamp keeps end points in
        // 10..190: from 180, a step of +40 stops at 190.
        const VectorPoint to{std::clamp(from.x + 80 * next() - 30, 10.0, 190.0),
                             std::clamp(from.y + 80 * next() - 30, 10.0, 190.0)};
        // Pieces 1 and 3 are arcs, with 0 and 1 as the argument after false; pieces 0, 2 and 4 are
        // lines.
        if (k % 2 == 1)
            FlattenArcToSegment(from, to, false, k % 4 == 1 ? 0 : 1, identity, identity, run.get(), 0,
                                25 + 30 * next(), 25 + 30 * next());
        else
            Vector_Segment::AddPoint(to, run.get(), 1);
    }
    // The run and its points go away on return, so the values are copied out.
    for (VectorPoint* p : run->Points()) s.points.push_back(*p);

    Vector_PolygonInternal* figure = Vector_PolygonInternal::Create(false, false);
    Vector_Segment* stroked = Vector_Segment::CreateAt(true, s.points[0]);
    // Edge i - 1 leads to point i. Its corner value is carried over, so the rebuilt segment keeps
    // what the flattening recorded about each vertex.
    for (size_t i = 1; i < s.points.size(); ++i) Vector_Segment::AddPoint(s.points[i], stroked, run->Edges()[i - 1]->corner);
    Vector_PolygonInternal::AddSegment(stroked, figure);
    // The open figure's fill is closed by an unstroked edge.
    Vector_Segment* closing = Vector_Segment::CreateAt(false, s.points.back());
    Vector_Segment::AddPoint(s.points[0], closing, 1);
    Vector_PolygonInternal::AddSegment(closing, figure);
    s.fill = Vector_MultiPolygons::Create(kFillRuleNonZero);
    Vector_MultiPolygons::AddPolygon(figure, s.fill);
    return s;
}

double Ours(const std::vector<Stroke>& page, size_t* pieces)
{
    const AffineMatrix identity = AffineMatrix::Identity();
    const auto t0 = std::chrono::steady_clock::now();
    size_t count = 0;
    for (const Stroke& s : page) {
        // The one cap value serves all three cap arguments, and the limit 10.0 equals the miter
        // limit set in Cairo; change both together.
        Vector_MultiPolygons* outline = Vector_MultiPolygons::CreateStroke(
            s.fill, identity, s.dashes.data(), static_cast<uint32_t>(s.dashes.size()), s.cap, s.cap, s.cap, s.join,
            false, s.offset, 10.0, s.thickness);
        outline->TransformAndBounds(identity);
        count += outline->polygons.Size();
        // Freeing the outline is inside the clock, so its cost counts in our time.
        delete outline;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    *pieces = count;
    return seconds;
}

double Cairo(const std::vector<Stroke>& page)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 256, 256);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_miter_limit(cr, 10.0);
    static const cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    // Indexed by the stroke's join number. Cairo's own enum has round before bevel, so a plain
    // cast would swap 1 and 2.
    static const cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND};
    const auto t0 = std::chrono::steady_clock::now();
    // Room for the longest pattern, {3, 1, 1, 1}; a longer one in MakeStroke needs a larger array
    // here.
    double dashes[4];
    for (const Stroke& s : page) {
        cairo_new_path(cr);
        cairo_move_to(cr, s.points[0].x, s.points[0].y);
        for (size_t i = 1; i < s.points.size(); ++i) cairo_line_to(cr, s.points[i].x, s.points[i].y);
        cairo_set_line_width(cr, s.thickness);
        cairo_set_line_cap(cr, caps[s.cap]);
        cairo_set_line_join(cr, joins[s.join]);
        // Cairo wants dash lengths in user units: at thickness 2 the pattern {4, 2} becomes 8 and
        // 4, and an offset of 1.5 becomes 3.
        for (size_t i = 0; i < s.dashes.size(); ++i) dashes[i] = s.dashes[i] * s.thickness;
        cairo_set_dash(cr, dashes, static_cast<int>(s.dashes.size()), s.offset * s.thickness);
        cairo_stroke(cr);
    }
    // Flushed before the clock is read, so any drawing still pending is counted.
    cairo_surface_flush(surface);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    // "ours" skips the peer, for profiling.
    const bool oursOnly = argc > 1 && std::string(argv[1]) == "ours";
    constexpr int kStrokes = 10000;
    uint32_t seed = 2024;
    std::vector<Stroke> page;
    page.reserve(kStrokes);
    size_t points = 0;
    for (int i = 0; i < kStrokes; ++i) {
        page.push_back(MakeStroke(seed));
        points += page.back().points.size();
    }
    // With "ours" the peer time stays at 1e9 seconds, so the cairo line and the ratio, printed as
    // 0.00, mean nothing.
    double ours = 1e9, peer = 1e9;
    size_t pieces = 0;
    // The two sides take turns within each round, so a slow spell of the machine tends to hit
    // both, and each keeps its best of five.
    for (int i = 0; i < 5; ++i) {
        ours = std::min(ours, Ours(page, &pieces));
        if (!oursOnly) peer = std::min(peer, Cairo(page));
    }
    std::printf("stroke_outline: %d dashed curved strokes, %zu points, %zu pieces per page\n", kStrokes, points,
                pieces);
    std::printf("  ours (outline pieces)        %8.2f ms  %9.0f outlines/s  %6.1f Mpieces/s\n", ours * 1e3,
                kStrokes / ours, pieces / ours / 1e6);
    std::printf("  cairo (stroke into A8 256^2) %8.2f ms  %9.0f outlines/s\n", peer * 1e3, kStrokes / peer);
    std::printf("  ratio ours/peer time: %.2f\n", ours / peer);
    for (Stroke& s : page) delete s.fill;
    return 0;
}
