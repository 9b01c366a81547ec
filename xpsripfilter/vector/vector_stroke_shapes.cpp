/*
 * Makes the single pieces of a stroke: bodies along edges, caps, joins and plain rectangles, each
 * a list of points with its bounds. The Create methods place the points around the centre line at
 * half the thickness, TransformAndBounds maps them in place, and AddToSurface emits them as one
 * figure. Stroke outlines are listed the same way round so that overlaps add up under a NonZero
 * fill. A degenerate piece, or one whose points could not be allocated, is still returned but
 * stays empty and draws nothing; null means the object itself could not be had.
 */
#include "xpsripfilter/vector/vector_stroke_shapes.h"

#include <cmath>

#include "xpsripfilter/vector/vector_geometry.h"
#include "xpsripfilter/vector/vector_surface.h"

namespace zepvector {
namespace {

VectorPoint operator+(const VectorPoint& a, const VectorPoint& b) { return {a.x + b.x, a.y + b.y}; }
VectorPoint operator-(const VectorPoint& a, const VectorPoint& b) { return {a.x - b.x, a.y - b.y}; }
VectorPoint operator*(double k, const VectorPoint& a) { return {k * a.x, k * a.y}; }
double Length(const VectorPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Unit left normal of u -> v, (0, 0) for a zero-length segment.
VectorPoint LeftNormal(const VectorPoint& u, const VectorPoint& v)
{
    const VectorPoint d = v - u;
    const double length = Length(d);
    // Avoids the division and lets offsets built from the normal collapse onto the centre line.
    // From (0, 0) to (10, 0) the normal is (0, 1).
    if (length == 0.0) return {0.0, 0.0};
    return {-d.y / length, d.x / length};
}

// Rounding to device pixels: truncation plus one from a fraction of 0.5 up.
double RoundHalfUp(double v)
{
    // 2.5 becomes 3 and 2.4 becomes 2; negative values are only truncated, so -1.7 becomes -1.
    const double whole = std::trunc(v);
    return v - whole >= 0.5 ? whole + 1.0 : whole;
}

}  // namespace

// ---- base ------------------------------------------------------------------

Vector_PolygonStroke::~Vector_PolygonStroke() { FreePointArray(points); }

// Does not free an earlier array, so call it at most once per piece. On failure the count is 0,
// which keeps the mapping and drawing loops from touching the null array.
bool Vector_PolygonStroke::AllocatePoints(uint32_t n)
{
    points = AllocPointArray(n);
    pointCount = points != nullptr ? n : 0;
    return points != nullptr;
}

void Vector_PolygonStroke::SetStrokePoint(uint32_t index, double x, double y)
{
    points[index] = {x, y};
    // The bounds move only when a point lies outside them, and then one unit past it. With minX at
    // 4, x = 4.5 changes nothing and x = 3 moves minX to 2.
    if (x < bounds.minX) bounds.minX = x - 1.0;
    if (y < bounds.minY) bounds.minY = y - 1.0;
    if (x > bounds.maxX) bounds.maxX = x + 1.0;
    if (y > bounds.maxY) bounds.maxY = y + 1.0;
}

// Takes over the arc array, which the destructor frees. The last three slots are overwritten with
// p, q and r, which lead the outline through the centre back to the other side, so count must be
// at least 3.
void Vector_PolygonStroke::AdoptArc(VectorPoint* arc, uint32_t count, const BoundsRect& arcBounds,
                                    const VectorPoint& p, const VectorPoint& q, const VectorPoint& r)
{
    points = arc;
    pointCount = count;
    bounds = arcBounds;
    SetStrokePoint(count - 3, p);
    SetStrokePoint(count - 2, q);
    SetStrokePoint(count - 1, r);
}

bool Vector_PolygonStroke::AddToSurface(PdlSurface* surface, bool ownGeometry)
{
    // An empty piece counts as success, so a flat cap does not stop the drawing.
    if (points == nullptr || pointCount == 0) return true;
    const PdlSurfaceDrawCalls& calls = SurfaceDrawCalls();
    // Without its own geometry the figure goes into the one the caller has already begun.
    if (ownGeometry) calls.beginGeometry(surface, true);
    calls.beginFigure(surface, points[0].x, points[0].y);
    for (uint32_t i = 1; i < pointCount; ++i) calls.lineTo(surface, points[i].x, points[i].y);
    return true;
}

// Overwrites the points, so a second call maps them twice. The box is tight and replaces the
// padded bounds that SetStrokePoint kept.
void Vector_PolygonStroke::TransformAndBounds(BoundsRect* out, const AffineMatrix& matrix)
{
    BoundsRect box = BoundsRect::Empty();
    for (uint32_t i = 0; i < pointCount; ++i) {
        points[i] = matrix.Map(points[i]);
        box.Include(points[i].x, points[i].y);
    }
    *out = box;
    bounds = box;
}

// ---- body ------------------------------------------------------------------

Vector_PolygonStrokeBody* Vector_PolygonStrokeBody::Create(const VectorPoint& p, const VectorPoint& q, bool thin,
                                                           double thickness)
{
    auto* body = new Vector_PolygonStrokeBody();
    if (body == nullptr) return nullptr;
    body->thin = thin ? 1 : 0;
    // The length is compared in single precision; anything from 1 up is long
    // enough and would not always fit a float.
    const double length = Length(q - p);
    // Both tests are negated so that a NaN length also ends in an empty body.
    if (!(length >= 1.0) && !(static_cast<float>(length) >= 1e-8f)) return body;
    if (!body->AllocatePoints(7)) return body;
    const VectorPoint wn = (thickness * 0.5) * LeftNormal(p, q);
    // From (0, 0) to (10, 0) with thickness 4, wn is (0, 2) and the outline runs (0, -2), (10,
    // -2), (10, 0), (10, 2), (0, 2), (0, 0), (0, -2). Slots 2 and 5 must stay the centre line's
    // ends, because AddToSurface reads them back for a hairline.
    body->SetStrokePoint(0, p - wn);
    body->SetStrokePoint(1, q - wn);
    body->SetStrokePoint(2, q);
    body->SetStrokePoint(3, q + wn);
    body->SetStrokePoint(4, p + wn);
    body->SetStrokePoint(5, p);
    body->SetStrokePoint(6, p - wn);
    return body;
}

bool Vector_PolygonStrokeBody::AddToSurface(PdlSurface* surface, bool ownGeometry)
{
    // The distance from slot 0 to slot 5 is half the stroke's width as stored, so a matrix already
    // applied counts. From 1 up, even a thin body keeps its true outline.
    if (thin == 0 || points == nullptr || pointCount < 7 || Length(points[0] - points[5]) >= 1.0)
        return Vector_PolygonStroke::AddToSurface(surface, ownGeometry);
    // A hairline: a quad of half width 1 about the centre line, listed the
    // same way round as every other piece so that it adds to its neighbours.
    const VectorPoint p = points[5];
    const VectorPoint q = points[2];
    const VectorPoint m = LeftNormal(p, q);
    const VectorPoint corners[4] = {p - m, q - m, q + m, p + m};
    const PdlSurfaceDrawCalls& calls = SurfaceDrawCalls();
    if (ownGeometry) calls.beginGeometry(surface, true);
    calls.beginFigure(surface, RoundHalfUp(corners[0].x), RoundHalfUp(corners[0].y));
    for (int i = 1; i < 4; ++i) calls.lineTo(surface, RoundHalfUp(corners[i].x), RoundHalfUp(corners[i].y));
    return true;
}

// ---- cap -------------------------------------------------------------------

Vector_PolygonCap* Vector_PolygonCap::Create(const VectorPoint& a, const VectorPoint& b, const AffineMatrix& estimate,
                                             int32_t kind, double thickness)
{
    auto* cap = new Vector_PolygonCap();
    if (cap == nullptr) return nullptr;
    const double w = thickness * 0.5;
    const VectorPoint toB = b - a;
    const double length = Length(toB);
    // d points from a into the line and n across it, both half the thickness long. For a = (0, 0),
    // b = (10, 0) and thickness 4, d is (2, 0) and n is (0, 2). If a equals b, both are zero and
    // the cap shrinks to a.
    const VectorPoint d = length == 0.0 ? VectorPoint{0.0, 0.0} : (w / length) * toB;
    const VectorPoint n{-d.y, d.x};
    switch (kind) {
    case kCapRound: {
        uint32_t count = 0;
        BoundsRect arcBounds = BoundsRect::Empty();
        VectorPoint* arc = RoundArcPoints(a - n, a + n, estimate, w, w, &count, &arcBounds);
        if (arc != nullptr) cap->AdoptArc(arc, count, arcBounds, a - n, a, a + n);
        break;
    }
    case kCapSquare:
        if (!cap->AllocatePoints(6)) break;
        // With those numbers the square runs (0, 2), (-2, 2), (-2, -2), (0, -2), then through a
        // back to (0, 2): it sticks out by half the thickness.
        cap->SetStrokePoint(0, a + n);
        cap->SetStrokePoint(1, a + n - d);
        cap->SetStrokePoint(2, a - n - d);
        cap->SetStrokePoint(3, a - n);
        cap->SetStrokePoint(4, a);
        cap->SetStrokePoint(5, a + n);
        break;
    case kCapTriangle:
        if (!cap->AllocatePoints(5)) break;
        cap->SetStrokePoint(0, a + n);
        // The tip, (-2, 0) in the same example.
        cap->SetStrokePoint(1, a - d);
        cap->SetStrokePoint(2, a - n);
        cap->SetStrokePoint(3, a);
        cap->SetStrokePoint(4, a + n);
        break;
    // A flat cap stays a piece without points.
    default:
        break;
    }
    return cap;
}

// ---- join ------------------------------------------------------------------

Vector_PolygonJoin* Vector_PolygonJoin::Create(const VectorPoint& a, const VectorPoint& b, const VectorPoint& c,
                                               const AffineMatrix& estimate, int32_t kind, double thickness,
                                               double miterLimit)
{
    auto* join = new Vector_PolygonJoin();
    if (join == nullptr) return nullptr;
    const double w = thickness * 0.5;
    // For a = (0, 0), b = (10, 0), c = (10, 10) and thickness 4, n1 is (0, 2), n2 is (-2, 0) and
    // cross is 100.
    const VectorPoint n1 = w * LeftNormal(a, b);
    const VectorPoint n2 = w * LeftNormal(b, c);
    const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (kind != kJoinMiter && kind != kJoinBevel && kind != kJoinRound) return join;
    // With the three points in line, the bevel's triangle has no area. Round joins go on, since a
    // reversal still needs its half circle.
    if (cross == 0.0 && kind == kJoinBevel) return join;

    VectorPoint e, f, g, i;
    // Picks the outer side of the turn, where the bodies leave a wedge open. In the example f is
    // (10, -2) and i is (12, 0). The other branch swaps the roles of the two edges as well as the
    // side, so the winding stays the same.
    if (cross >= 0.0) {
        e = a - n1;
        f = b - n1;
        g = c - n2;
        i = b - n2;
    } else {
        e = c + n2;
        f = b + n2;
        g = a + n1;
        i = b + n1;
    }

    switch (kind) {
    case kJoinBevel:
        if (!join->AllocatePoints(4)) break;
        join->SetStrokePoint(0, b);
        join->SetStrokePoint(1, f);
        join->SetStrokePoint(2, i);
        join->SetStrokePoint(3, b);
        break;
    case kJoinRound: {
        uint32_t count = 0;
        BoundsRect arcBounds = BoundsRect::Empty();
        VectorPoint* arc = RoundArcPoints(i, f, estimate, w, w, &count, &arcBounds);
        if (arc != nullptr) join->AdoptArc(arc, count, arcBounds, i, b, f);
        break;
    }
    default: {
        VectorPoint m{0.0, 0.0};
        // Extends both outer borders to their crossing, the miter tip: y = -2 and x = 12 meet at
        // (12, -2).
        const int meet = SegmentIntersectionPoint({&e, &f}, {&i, &g}, &m);
        if (meet == 1) {
            // The offset lines coincide: a straight continuation, no area.
            if (!join->AllocatePoints(6)) break;
            join->SetStrokePoint(0, f);
            join->SetStrokePoint(1, f + miterLimit * n1);
            join->SetStrokePoint(2, i + miterLimit * n1);
            join->SetStrokePoint(3, i);
            join->SetStrokePoint(4, b);
            join->SetStrokePoint(5, f);
            break;
        }
        // Borders that never meet mean the line turns back on itself; a tip at b tells SetMiter to
        // build the box.
        if (meet == 0) m = b;
        join->SetMiter(f, m, i, b, thickness, miterLimit);
        break;
    }
    }
    return join;
}

void Vector_PolygonJoin::SetMiter(const VectorPoint& f, const VectorPoint& m, const VectorPoint& i,
                                  const VectorPoint& b, double thickness, double miterLimit)
{
    // The farthest the tip may lie from b: half the thickness times the limit.
    const double e = thickness * miterLimit * 0.5;
    const double tipDistance = Length(m - b);
    const double o = Length(f - i);
    const VectorPoint mid = 0.5 * (f + i);
    const double h = Length(b - mid);
    const VectorPoint u = tipDistance == 0.0 ? VectorPoint{0.0, 0.0} : (1.0 / tipDistance) * (m - b);
    const VectorPoint t = b + e * u;

    // The whole miter fits. In the example the tip is 2.83 from b, so a limit of 10, giving e =
    // 20, keeps it, while a limit of 1, giving e = 2, cuts it.
    if (o == 0.0 || (tipDistance != 0.0 && e > tipDistance)) {
        if (!AllocatePoints(5)) return;
        SetStrokePoint(0, f);
        SetStrokePoint(1, m);
        SetStrokePoint(2, i);
        SetStrokePoint(3, b);
        SetStrokePoint(4, f);
        return;
    }
    const VectorPoint k = (1.0 / o) * (f - i);
    if (tipDistance != 0.0) {
        // The tip is cut perpendicular to the bisector at distance e from b.
        const double v = (o / 2.0) * (tipDistance - e) / (tipDistance - h);
        if (!AllocatePoints(6)) return;
        SetStrokePoint(0, f);
        SetStrokePoint(1, t + v * k);
        SetStrokePoint(2, t - v * k);
        SetStrokePoint(3, i);
        SetStrokePoint(4, b);
        SetStrokePoint(5, f);
        return;
    }
    // A reversal: a box that carries the stroke past the turning point by e.
    const VectorPoint p{-k.y, k.x};
    if (!AllocatePoints(8)) return;
    SetStrokePoint(0, f);
    SetStrokePoint(1, f + e * p);
    SetStrokePoint(2, m + e * p);
    SetStrokePoint(3, i + e * p);
    SetStrokePoint(4, i);
    SetStrokePoint(5, m);
    SetStrokePoint(6, b);
    SetStrokePoint(7, f);
}

// ---- rectangle -------------------------------------------------------------

Vector_PolygonRectangle* Vector_PolygonRectangle::Create(const VectorPoint& corner, double width, double height)
{
    auto* rect = new Vector_PolygonRectangle();
    if (rect == nullptr) return nullptr;
    rect->width = width;
    rect->height = height;
    rect->cornerX = corner.x;
    rect->cornerY = corner.y;
    if (!rect->AllocatePoints(4)) return rect;
    // Four corners without repeating the first. With positive width and height they go the same
    // way round as the stroke pieces.
    rect->SetStrokePoint(0, corner.x, corner.y);
    rect->SetStrokePoint(1, corner.x + width, corner.y);
    rect->SetStrokePoint(2, corner.x + width, corner.y + height);
    rect->SetStrokePoint(3, corner.x, corner.y + height);
    return rect;
}

}  // namespace zepvector
