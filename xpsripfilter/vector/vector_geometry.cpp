/*
 * Does the arithmetic for arcs, bounds, intersections and polynomial roots. An arc given by its
 * end points is brought into centre form by ArcEndpointToCenter, which settles radii, start angle
 * and sweep; it then becomes chords in a Vector_Segment through EmitArc, or a point array through
 * ArcPointArray. Angles are passed in degrees, and sweep direction 0 means a growing angle, other
 * values a falling one. Degenerate arcs can give angles that are not finite, which FlattenArc and
 * ArcPointArray test for before they make points. The intersection functions and solvers keep no
 * state and answer with codes or counts.
 */
#include "xpsripfilter/vector/vector_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/trace/trace.h"
#include "xpsripfilter/vector/vector_polygon.h"

namespace zepvector {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// Brings an angle into (0, 360] the way repeated steps of 360 do; a huge or
// infinite angle is first reduced so that the steps stay few.
double NormalizeDegrees(double a)
{
    // The negated test sends NaN and infinity to fmod as well; the NaN that comes out ends both
    // loops at once. -90 becomes 270, while 0 and 360 both stay as they are, which lets a turn
    // from 0 to 360 keep its full sweep.
    if (!(std::fabs(a) < 3600.0)) a = std::fmod(a, 360.0);
    while (a > 360.0) a -= 360.0;
    while (a < 0.0) a += 360.0;
    return a;
}

// Chords for a swept length of the mean-radius circle: the square root of it
// in device units, at least 1 and never more than the cap.
uint32_t ChordCount(double tx, double ty, double sweepDegrees)
{
    // For tx = ty = 100 and a sweep of 90 degrees the length is 200 * 6.28 * 0.5 * 90 / 360 = 157,
    // whose root 12.5 gives 12 chords.
    const double length = (std::fabs(tx) + std::fabs(ty)) * 6.28 * 0.5 * std::fabs(sweepDegrees) / 360.0;
    const double root = std::sqrt(length);
    // Catches what cannot be cast to an integer: NaN gives one chord, infinity and large roots
    // give the cap.
    if (!(root < static_cast<double>(kMaxArcChords))) return std::isnan(root) ? 1 : kMaxArcChords;
    const auto n = static_cast<uint32_t>(root);
    return n == 0 ? 1 : n;
}

// An ellipse in two steps: Local finds a point relative to the centre along the ellipse's own
// axes, Place turns it by the rotation and moves it to the centre. Offsets along a tangent are
// added between the two, while the axes are still unrotated.
struct ArcFrame {
    VectorPoint center;
    double rx, ry;
    double cosPhi, sinPhi;

    VectorPoint Place(double lx, double ly) const
    {
        return {center.x + lx * cosPhi - ly * sinPhi, center.y + lx * sinPhi + ly * cosPhi};
    }
    VectorPoint Local(double degrees) const
    {
        const double t = Radians(degrees);
        return {rx * std::cos(t), ry * std::sin(t)};
    }
};

void EmitArc(Vector_Segment* run, const VectorPoint& center, int32_t sweepDirection, double startAngle,
             double endAngle, double rotation, const AffineMatrix* estimate, uint32_t chords, double rx, double ry,
             const AffineMatrix& pointMatrix)
{
    const double a = NormalizeDegrees(startAngle);
    const double b = NormalizeDegrees(endAngle);
    double s;
    // The sweep takes its sign from the direction. From 350 to 10 it is -340 for a nonzero
    // direction and 20 for direction 0. Equal angles give a full turn of -360 or 360, so a caller
    // with an empty arc must not get here.
    if (sweepDirection != 0)
        s = a > b ? b - a : b - a - 360.0;
    else
        s = b > a ? b - a : b - a + 360.0;

    uint32_t n;
    uint8_t interiorCorner;
    // With an estimate matrix the chord count follows the device size, and interior points are
    // flagged as lying inside a curve. Without it the caller's count is used and the interior
    // points are real corners.
    if (estimate != nullptr) {
        // The radii are mapped as a vector, without translation, since the position of the arc has
        // no influence on its size.
        const double ex = estimate->m11 * rx + estimate->m21 * ry;
        const double ey = estimate->m12 * rx + estimate->m22 * ry;
        const double tx = pointMatrix.m11 * ex + pointMatrix.m21 * ey;
        const double ty = pointMatrix.m12 * ex + pointMatrix.m22 * ey;
        n = ChordCount(tx, ty, s);
        interiorCorner = 0;
    } else {
        n = std::clamp<uint32_t>(chords, 1, kMaxArcChords);
        interiorCorner = 1;
    }

    const double delta = s / n;
    // The derivative of the ellipse points towards growing angles; sigma turns it round for a
    // negative sweep, so the tangent follows the direction of travel.
    const double sigma = delta > 0 ? 1.0 : -1.0;
    const double phi = Radians(rotation);
    const ArcFrame frame{center, rx, ry, std::cos(phi), std::sin(phi)};

    // The end points move along their tangents by half a chord, so that the
    // polyline leaves and enters the arc along the true tangents.
    auto tangentShifted = [&](double at, double towards, double sign) {
        // Shifts the point by half the length of its chord, forwards for sign 1 and backwards for
        // -1. On a circle of radius 10 with a first chord from 0 to 90 degrees, the chord is 14.14
        // long and the point (10, 0) moves to (10, 7.07). A zero tangent leaves the point in
        // place.
        const VectorPoint e = frame.Local(at);
        const VectorPoint f = frame.Local(towards);
        const double t = Radians(at);
        const VectorPoint tangent{sigma * -rx * std::sin(t), sigma * ry * std::cos(t)};
        const double tangentLength = std::hypot(tangent.x, tangent.y);
        const double k = tangentLength > 0 ? std::hypot(f.x - e.x, f.y - e.y) / (2.0 * tangentLength) : 0.0;
        return frame.Place(e.x + sign * k * tangent.x, e.y + sign * k * tangent.y);
    };

    Vector_Segment::AddTransformedPoint(pointMatrix, tangentShifted(a, a + delta, 1.0), run, 1);
    // Together with the two shifted ends this makes n + 1 points; for n = 1 the loop adds nothing.
    // The interior points lie on the ellipse itself.
    for (uint32_t i = 1; i < n; ++i) {
        const VectorPoint local = frame.Local(a + i * delta);
        Vector_Segment::AddTransformedPoint(pointMatrix, frame.Place(local.x, local.y), run, interiorCorner);
    }
    Vector_Segment::AddTransformedPoint(pointMatrix, tangentShifted(b, b - delta, -1.0), run, 1);
}

void FlattenArc(const VectorPoint& start, const VectorPoint& end, bool isLargeArc, int32_t sweepDirection,
                const AffineMatrix* estimate, uint32_t chords, const AffineMatrix& pointMatrix, Vector_Segment* run,
                double rotation, double rx, double ry)
{
    // Coincident end points do not define a centre, and ArcEndpointToCenter would divide by zero
    // for them. Both points are added so that the run still gets an edge's worth of points.
    if (PointsEqual(start, end)) {
        Vector_Segment::AddTransformedPoint(pointMatrix, start, run, 1);
        Vector_Segment::AddTransformedPoint(pointMatrix, end, run, 1);
        return;
    }
    // A radius of zero turns the arc into a straight line to its end.
    if (rx == 0.0 || ry == 0.0) {
        Vector_Segment::AddTransformedPoint(pointMatrix, end, run, 1);
        return;
    }
    const ArcEndpointParams endpoints{start.x, start.y, end.x, end.y, rx, ry, static_cast<uint8_t>(isLargeArc ? 1 : 0),
                                      sweepDirection, rotation};
    const ArcCenterParams c = ArcEndpointToCenter(endpoints);
    const double endAngle = c.startAngle + c.sweepAngle;
    // An empty sweep would be read as a full turn by EmitArc, and a NaN angle would spoil its
    // points. In both cases the arc shrinks to the line to its end.
    if (c.startAngle != endAngle && std::isfinite(endAngle)) {
        // Uses the radii from the centre form, since they may have been enlarged to reach both end
        // points.
        EmitArc(run, {c.centerX, c.centerY}, sweepDirection, c.startAngle, endAngle, rotation, estimate, chords,
                c.radiusX, c.radiusY, pointMatrix);
    }
    // EmitArc stops at a shifted point short of the end, so the exact end point is added here for
    // the next segment to start from.
    Vector_Segment::AddTransformedPoint(pointMatrix, end, run, 1);
}

}  // namespace

// Rounding can push a cosine slightly past 1 or -1, where acos gives NaN; within the tolerance it
// is pulled back. Anything further out is traced and still returns NaN, so callers have to check
// the result. A NaN argument passes through without a trace.
double ClampedAcos(double x)
{
    if (x > 1.0 && x - 1.0 <= kEqualityTolerance)
        x = 1.0;
    else if (x < -1.0 && std::fabs(x + 1.0) <= kEqualityTolerance)
        x = -1.0;
    if (std::fabs(x) > 1.0) {
        // A diagnostic line, kept off standard output (which may carry the job).
        char line[160];
        std::snprintf(line, sizeof line, "%4.32f\n %4.32f\n %4.32f", x, kEqualityTolerance, std::fabs(x + 1.0));
        ze::trace::Line(line);
    }
    return std::acos(x);
}

// The angle from v to u, positive towards growing angles: u = (0, 1) and v = (1, 0) give 90,
// swapped they give -90. Opposite vectors give 180. A vector whose squared length is under the
// tolerance counts as zero, and the division then ends in NaN.
double SignedAngleDegrees(const VectorPoint& u, const VectorPoint& v)
{
    const double uu = u.x * u.x + u.y * u.y;
    const double vv = v.x * v.x + v.y * v.y;
    const double lu = std::fabs(uu) < kEqualityTolerance ? 0.0 : std::sqrt(uu);
    const double lv = std::fabs(vv) < kEqualityTolerance ? 0.0 : std::sqrt(vv);
    const double angle = ClampedAcos((u.x * v.x + u.y * v.y) / (lu * lv)) * 180.0 / kPi;
    return u.y * v.x - u.x * v.y >= 0 ? angle : -angle;
}

bool TransformBounds(const AffineMatrix& m, BoundsRect* b)
{
    // Under a rotation or skew any corner can become the outermost one, so all four are mapped.
    // The corners are copied first, which allows the result to be written back into the same
    // rectangle.
    const VectorPoint corners[4] = {{b->maxX, b->maxY}, {b->minX, b->maxY}, {b->maxX, b->minY}, {b->minX, b->minY}};
    BoundsRect out = BoundsRect::Empty();
    for (const VectorPoint& corner : corners) {
        const VectorPoint p = m.Map(corner);
        out.Include(p.x, p.y);
    }
    *b = out;
    return true;
}

BoundsRect TransformedPointsBounds(const AffineMatrix& m, const VectorPoint& start, const VectorPoint* points,
                                   size_t count)
{
    const VectorPoint s = m.Map(start);
    // Seeded with the mapped start point, so with a count of 0 the box is that single point and
    // the array is not read.
    BoundsRect box{s.x, s.y, s.x, s.y};
    for (size_t i = 0; i < count; ++i) {
        const VectorPoint p = m.Map(points[i]);
        box.Include(p.x, p.y);
    }
    return box;
}

// Returns 1 for equal boxes, 0 for boxes apart, 2 when a lies within b, 3 when b lies within a,
// and 4 for a partial overlap. Equality has to be tested first because equal boxes also meet the
// conditions for 2 and 3. Boxes that merely share an edge, such as 0 to 10 and 10 to 20, count as
// apart.
int CompareBounds(const BoundsRect& a, const BoundsRect& b)
{
    if (a.maxX == b.maxX && a.maxY == b.maxY && a.minX == b.minX && a.minY == b.minY) return 1;
    if (a.minX >= b.maxX || b.minX >= a.maxX || a.minY >= b.maxY || b.minY >= a.maxY) return 0;
    if (a.minX >= b.minX && b.maxX >= a.maxX && a.minY >= b.minY && b.maxY >= a.maxY) return 2;
    if (b.minX >= a.minX && a.maxX >= b.maxX && b.minY >= a.minY && a.maxY >= b.maxY) return 3;
    return 4;
}

// Half the chord is turned into the ellipse's axes, the centre is found there and then turned back
// and moved to the chord's midpoint. Start (10, 0), end (0, 10), radii 10, small arc and direction
// 0 give centre (0, 0), start angle 0 and sweep 90; direction 1 gives centre (10, 10), start angle
// -90 and sweep -90. The end points must differ. A zero radius returns a result of zeros.
ArcCenterParams ArcEndpointToCenter(const ArcEndpointParams& arc)
{
    ArcCenterParams out{};
    const double phi = Radians(arc.rotation);
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double hx = (arc.startX - arc.endX) / 2.0, hy = (arc.startY - arc.endY) / 2.0;
    const double x1 = cosPhi * hx + sinPhi * hy;
    const double y1 = cosPhi * hy - sinPhi * hx;
    double rx = arc.radiusX, ry = arc.radiusY;
    if (rx == 0.0 || ry == 0.0) return out;

    // Above 1 the ellipse is too small to reach both points, and both radii grow by the root of
    // lambda. For points 20 apart and radii of 5, lambda is 4 and the radii become 10, with the
    // centre midway between the points.
    const double lambda = (y1 * y1) / (ry * ry) + (x1 * x1) / (rx * rx);
    if (lambda <= 1.0) {
        rx = std::fabs(rx);
        ry = std::fabs(ry);
    } else {
        const double scale = std::sqrt(lambda);
        rx = std::fabs(rx) * scale;
        ry = std::fabs(ry) * scale;
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    double f = (rx2 * ry2 - rx2 * y1 * y1 - ry2 * x1 * x1) / (ry2 * x1 * x1 + rx2 * y1 * y1);
    // After the radii have been enlarged, f should be zero, but rounding can leave it slightly
    // off; a negative value would make the root NaN.
    if (std::fabs(f) < kEqualityTolerance) f = 0.0;
    double g = f < 0.0 ? 0.0 : std::sqrt(f);
    // Two ellipses pass through both points, with centres on opposite sides of the chord. The sign
    // picks the one that fits the large-arc flag and the direction.
    if ((arc.isLargeArc == 0 && arc.sweepDirection == 1) || (arc.isLargeArc != 0 && arc.sweepDirection == 0)) g = -g;

    const double cx1 = g * rx * y1 / ry;
    const double cy1 = -g * ry * x1 / rx;
    out.centerX = cosPhi * cx1 - sinPhi * cy1 + (arc.startX + arc.endX) / 2.0;
    out.centerY = sinPhi * cx1 + cosPhi * cy1 + (arc.startY + arc.endY) / 2.0;
    out.radiusX = rx;
    out.radiusY = ry;

    // Directions from the centre to the start and to the end, divided by the radii so that they
    // lie on the unit circle. Their angles are therefore the parameter angles that ArcFrame::Local
    // expects.
    const VectorPoint u{(x1 - cx1) / rx, (y1 - cy1) / ry};
    const VectorPoint w{(-x1 - cx1) / rx, (-y1 - cy1) / ry};
    out.startAngle = SignedAngleDegrees(u, {1.0, 0.0});
    double sweep = SignedAngleDegrees(w, u);
    // A non-finite sweep never reaches the bounds below and would not leave the loops.
    if (std::isfinite(sweep)) {
        // The signed angle takes the shorter way round. A step of 360 moves it to the side the
        // direction asks for: -90 with direction 0 becomes 270.
        if (arc.sweepDirection == 0) {
            while (sweep < 0) sweep += 360.0;
        } else {
            while (sweep > 0) sweep -= 360.0;
        }
    }
    out.sweepAngle = sweep;
    out.rotation = arc.rotation;
    return out;
}

// The inverse of ArcEndpointToCenter, with the same meaning of the direction. A sweep of exactly
// 180 counts as a small arc. A full turn puts start and end in the same place up to rounding, so
// the arc cannot be recovered from the result.
ArcEndpointParams ArcCenterToEndpoints(const ArcCenterParams& arc)
{
    const double phi = Radians(arc.rotation);
    const ArcFrame frame{{arc.centerX, arc.centerY}, arc.radiusX, arc.radiusY, std::cos(phi), std::sin(phi)};
    const VectorPoint s = frame.Local(arc.startAngle);
    const VectorPoint e = frame.Local(arc.startAngle + arc.sweepAngle);
    const VectorPoint start = frame.Place(s.x, s.y);
    const VectorPoint end = frame.Place(e.x, e.y);
    ArcEndpointParams out{};
    out.startX = start.x;
    out.startY = start.y;
    out.endX = end.x;
    out.endY = end.y;
    out.radiusX = arc.radiusX;
    out.radiusY = arc.radiusY;
    out.isLargeArc = std::fabs(arc.sweepAngle) > 180.0 ? 1 : 0;
    out.sweepDirection = arc.sweepAngle <= 0 ? 1 : 0;
    out.rotation = arc.rotation;
    return out;
}

BoundsRect ArcBounds(const ArcEndpointParams& arc)
{
    if (arc.startX == arc.endX && arc.startY == arc.endY) return {arc.startX, arc.startY, arc.startX, arc.startY};
    const ArcCenterParams c = ArcEndpointToCenter(arc);
    // Encloses the whole ellipse and not just the swept part, with half a unit added on each side,
    // and then the box is rotated. The result can be much larger than the arc: radius 10 about the
    // origin gives 10.5 each way, and 14.85 at a rotation of 45 degrees.
    BoundsRect box{c.centerX + c.radiusX + 0.5, c.centerY + c.radiusY + 0.5, c.centerX - c.radiusX - 0.5,
                   c.centerY - c.radiusY - 0.5};
    const double phi = Radians(arc.rotation);
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    // A rotation that leaves the centre where it is: the offset is the centre minus its rotated
    // position.
    const AffineMatrix aboutCenter{cosPhi,
                                   sinPhi,
                                   -sinPhi,
                                   cosPhi,
                                   c.centerX - (cosPhi * c.centerX - sinPhi * c.centerY),
                                   c.centerY - (sinPhi * c.centerX + cosPhi * c.centerY)};
    TransformBounds(aboutCenter, &box);
    return box;
}

void FlattenArcToSegment(const VectorPoint& start, const VectorPoint& end, bool isLargeArc, int32_t sweepDirection,
                         const AffineMatrix& estimate, const AffineMatrix& pointMatrix, Vector_Segment* run,
                         double rotation, double radiusX, double radiusY)
{
    // The chord count of 0 is ignored, since a matrix is given and the count comes from it.
    FlattenArc(start, end, isLargeArc, sweepDirection, &estimate, 0, pointMatrix, run, rotation, radiusX, radiusY);
}

void FlattenArcToSegmentN(const VectorPoint& start, const VectorPoint& end, bool isLargeArc, int32_t sweepDirection,
                          uint32_t chords, const AffineMatrix& pointMatrix, Vector_Segment* run, double rotation,
                          double radiusX, double radiusY)
{
    FlattenArc(start, end, isLargeArc, sweepDirection, nullptr, chords, pointMatrix, run, rotation, radiusX, radiusY);
}

// Unlike FlattenArcToSegment this adds no exact end point: the last point is the one shifted back
// along the tangent. Equal angles give a full turn.
void EmitArcPoints(Vector_Segment* run, const VectorPoint& center, int32_t sweepDirection, double startAngle,
                   double endAngle, double rotation, const AffineMatrix& estimate, double radiusX, double radiusY,
                   const AffineMatrix& pointMatrix)
{
    EmitArc(run, center, sweepDirection, startAngle, endAngle, rotation, &estimate, 0, radiusX, radiusY, pointMatrix);
}

void EmitArcPointsN(Vector_Segment* run, const VectorPoint& center, int32_t sweepDirection, double startAngle,
                    double endAngle, double rotation, uint32_t chords, double radiusX, double radiusY,
                    const AffineMatrix& pointMatrix)
{
    EmitArc(run, center, sweepDirection, startAngle, endAngle, rotation, nullptr, chords, radiusX, radiusY,
            pointMatrix);
}

double ArcSegmentLength(bool isStroked, const VectorPoint& start, const VectorPoint& end, bool isLargeArc,
                        int32_t sweepDirection, const AffineMatrix& pointMatrix, double rotation, double radiusX,
                        double radiusY)
{
    Vector_Segment* run = Vector_Segment::Create(isStroked);
    if (run == nullptr) return 0.0;
    // The length is that of a polyline of five chords with shifted ends plus the exact end point,
    // so it is an approximation, measured after pointMatrix is applied. The temporary segment is
    // deleted before returning.
    FlattenArcToSegmentN(start, end, isLargeArc, sweepDirection, 5, pointMatrix, run, rotation, radiusX, radiusY);
    double length = 0.0;
    for (VectorEdge* edge : run->Edges()) length += std::hypot(edge->to->x - edge->from->x, edge->to->y - edge->from->y);
    delete run;
    return length;
}

VectorPoint* RoundArcPoints(const VectorPoint& a, const VectorPoint& b, const AffineMatrix& estimate, double radiusX,
                            double radiusY, uint32_t* count, BoundsRect* bounds)
{
    if (PointsEqual(a, b) || radiusX == 0.0 || radiusY == 0.0) return nullptr;
    // Runs from b to a as a small arc with growing angle. When nullptr is returned, count and
    // bounds have not been touched.
    const ArcEndpointParams arc{b.x, b.y, a.x, a.y, radiusX, radiusY, 0, 0, 0.0};
    const ArcCenterParams c = ArcEndpointToCenter(arc);
    return ArcPointArray(c.radiusX, c.radiusY, estimate, {c.centerX, c.centerY}, c.startAngle,
                         c.startAngle + c.sweepAngle, count, bounds);
}

VectorPoint* ArcPointArray(double radiusX, double radiusY, const AffineMatrix& estimate, const VectorPoint& center,
                           double startAngle, double endAngle, uint32_t* count, BoundsRect* bounds)
{
    if (startAngle == endAngle || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return nullptr;
    const double a = NormalizeDegrees(startAngle);
    const double b = NormalizeDegrees(endAngle);
    // Equal angles after normalizing mean a full turn, as for -90 and 270, while equal angles as
    // passed in were turned away above. From 350 to 10 the sweep is 20.
    const double sweep = b <= a ? b + 360.0 - a : b - a;
    const double tx = estimate.m11 * radiusX + estimate.m21 * radiusY;
    const double ty = estimate.m12 * radiusX + estimate.m22 * radiusY;
    const uint32_t n = ChordCount(tx, ty, sweep);
    // The loop fills n + 1 points on the arc; the three slots after them are not set here although
    // count includes them. The array passes to the caller.
    VectorPoint* points = AllocPointArray(static_cast<uint64_t>(n) + 4);
    if (points == nullptr) return nullptr;
    *count = n + 4;
    for (uint32_t i = 0; i <= n; ++i) {
        // Each angle is computed from the index instead of by adding steps, so rounding does not
        // build up. The bounds are only widened, so the caller has to pass in a valid box.
        const double angle = Radians(a + i * sweep / n);
        points[i] = {center.x + radiusX * std::cos(angle), center.y + radiusY * std::sin(angle)};
        bounds->Include(points[i].x, points[i].y);
    }
    return points;
}

// Returns 0 or 1 for the two sides of the line, 2 behind p0, 3 beyond p1, 4 at p0, 5 at p1 and 6
// between them. For a segment from (0, 0) to (10, 0), (5, 1) gives 0, (-1, 0) gives 2, (12, 0)
// gives 3 and (5, 0) gives 6. The on-line test is exact, without a tolerance.
int PointSideOfSegment(const VectorPoint& p, const VectorPoint& p0, const VectorPoint& p1)
{
    const double dx = p.x - p0.x, dy = p.y - p0.y;
    const double ex = p1.x - p0.x, ey = p1.y - p0.y;
    const double c = dy * ex - ey * dx;
    if (c > 0) return 0;
    if (c < 0) return 1;
    if (dx * ex < 0 || dy * ey < 0) return 2;
    if (dx * dx + dy * dy > ex * ex + ey * ey) return 3;
    if (PointsEqual(p, p0)) return 4;
    if (PointsEqual(p, p1)) return 5;
    return 6;
}

// Returns 0 for parallel lines, 1 when they coincide and 2 when they cross; t is written just in
// the last case. It is the position along a and may lie outside 0 to 1. For a from (0, 0) to (10,
// 0) and b from (5, -5) to (5, 5), den is 100 and t is 0.5.
int IntersectSegmentLines(const SegmentRef& a, const SegmentRef& b, double* t)
{
    const double ax = a.p1->x - a.p0->x, ay = a.p1->y - a.p0->y;
    const double bx = b.p1->x - b.p0->x, by = b.p1->y - b.p0->y;
    const double den = ax * by - ay * bx;
    if (std::fabs(den) < 1e-10 || den == 0.0) {
        const int side = PointSideOfSegment(*a.p0, *b.p0, *b.p1);
        return side == 0 || side == 1 ? 0 : 1;
    }
    *t = -((a.p0->x - b.p0->x) * by - (a.p0->y - b.p0->y) * bx) / den;
    return 2;
}

// Passes on 0 and 1 from IntersectSegmentLines with the point set to the origin. Otherwise it
// returns 3 when the segments themselves meet, end points included, and 4 when the lines cross
// outside at least one of them; the point is the crossing in both cases.
int SegmentIntersectionPoint(const SegmentRef& a, const SegmentRef& b, VectorPoint* point)
{
    double t = 0.0;
    const int kind = IntersectSegmentLines(a, b, &t);
    if (kind != 2) {
        *point = {0.0, 0.0};
        return kind;
    }
    if (t < 0.0 || t > 1.0) {
        *point = {a.p0->x + t * (a.p1->x - a.p0->x), a.p0->y + t * (a.p1->y - a.p0->y)};
        return 4;
    }
    double s = 0.0;
    // Swapping the arguments gives the position along b. The determinant merely changes sign, so
    // this call also finds a crossing and writes s.
    IntersectSegmentLines(b, a, &s);
    *point = {b.p0->x + s * (b.p1->x - b.p0->x), b.p0->y + s * (b.p1->y - b.p0->y)};
    return s >= 0.0 && s <= 1.0 ? 3 : 4;
}

int SolveQuadraticInUnitInterval(double a, double b, double c, double roots[2])
{
    const double d = b * b - 4.0 * a * c;
    // A double root counts as no root, and so does a vanishing quadratic with b = 0.
    if (d <= 0.0) return 0;
    if (a == 0.0) {
        if (b == 0.0) return 0;
        roots[0] = -c / b;
        return roots[0] > 0.0 && roots[0] < 1.0 ? 1 : 0;
    }
    // Adds two values of the same sign, which avoids cancellation and keeps q away from zero for
    // the division below. For 8x^2 - 6x + 1, d is 4, q is 4 and the roots are 4/8 = 0.5 and 1/4 =
    // 0.25, swapped into rising order.
    const double q = b >= 0 ? -0.5 * (b + std::sqrt(d)) : -0.5 * (b - std::sqrt(d));
    roots[0] = q / a;
    roots[1] = c / q;
    const bool in0 = roots[0] > 0.0 && roots[0] < 1.0;
    const bool in1 = roots[1] > 0.0 && roots[1] < 1.0;
    if (in0 && in1) {
        if (roots[0] > roots[1]) std::swap(roots[0], roots[1]);
        return 2;
    }
    // Moves a lone second root to the front, so the returned count alone tells which entries are
    // valid.
    if (in1) roots[0] = roots[1];
    return in0 || in1 ? 1 : 0;
}

int SolveCubicInUnitInterval(double a, double b, double c, double d, double roots[3])
{
    // Gives unused slots a value outside the interval, so that the filter at the end drops them.
    roots[0] = roots[1] = roots[2] = -1.0;
    if (a == 0.0) return SolveQuadraticInUnitInterval(b, c, d, roots);
    const double bn = b / a, cn = c / a, dn = d / a;
    const double q = (bn * bn - 3.0 * cn) / 9.0;
    const double r = (2.0 * bn * bn * bn - 9.0 * bn * cn + 27.0 * dn) / 54.0;
    const double q3 = q * q * q;
    // Here the cubic has three different real roots and q is positive, so both square roots are
    // defined. Otherwise one root is computed; at exact equality that is the single root, and the
    // double one is left out.
    if (r * r < q3) {
        const double theta = ClampedAcos(r / std::sqrt(q3));
        const double k = -2.0 * std::sqrt(q);
        roots[0] = k * std::cos(theta / 3.0) - bn / 3.0;
        roots[1] = k * std::cos((theta + kTwoPi) / 3.0) - bn / 3.0;
        roots[2] = k * std::cos((theta - kTwoPi) / 3.0) - bn / 3.0;
    } else {
        const double s = std::sqrt(r * r - q3);
        // The sign is taken out of the base because pow gives NaN for a negative base with a
        // fractional exponent. The base is zero only if r and q are both zero, the triple root
        // that the next line handles without dividing by m.
        const double m = r >= 0 ? -std::pow(s + r, 0.3333333333333333) : std::pow(s - r, 0.3333333333333333);
        roots[0] = m == 0.0 ? -bn / 3.0 : q / m + m - bn / 3.0;
    }
    double inside[3];
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (roots[i] > 0.0 && roots[i] < 1.0) inside[count++] = roots[i];
    // Sorts the kept roots into rising order before they are copied back. Entries of roots beyond
    // the returned count can still hold unfiltered values.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && inside[j - 1] > inside[j]; --j) std::swap(inside[j - 1], inside[j]);
    for (int i = 0; i < count; ++i) roots[i] = inside[i];
    return count;
}

}  // namespace zepvector
