/*
 * Turns line and arc segments into polylines of doubles, two per point. Each Flatten creates a
 * calculator and passes it to RunCalculator, which gives it the end points and scales, asks it for
 * the points, deletes it and leaves the array with the segment. For an arc, EmitPoints must call
 * StepCount first, because that call runs ToCentre and so fills in the centre, start angle, extent
 * and step that the sampling reads. The scales only choose how fine the steps are; the points stay
 * in the segment's own coordinates.
 */
#include "xpsripfilter/pdl/pdl_flatten.h"

#include <algorithm>
#include <cmath>

#include "xpsripfilter/pdl/pdl_objects.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double* AllocPoints(UINT pointCount)
{
    // A point is two doubles, hence 16 bytes each.
    auto* p = static_cast<double*>(PdlAlloc(pointCount * 16, kPdlScratchFlags));
    if (p == nullptr) ReportMemPoolGetError();
    return p;
}

// Angle from u to v: acos of the normalised dot product, negative when the
// cross product is.
double AngleBetween(double ux, double uy, double vx, double vy)
{
    const double n = std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy);
    // A zero-length vector has no direction, so its angle is taken as 0 instead of dividing by
    // zero.
    double c = n > 0 ? (ux * vx + uy * vy) / n : 1.0;
    // Rounding can push the quotient just past 1, where acos would give NaN.
    c = std::clamp(c, -1.0, 1.0);
    const double a = std::acos(c);
    return ux * vy - uy * vx < 0 ? -a : a;
}

bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

}  // namespace

void SegmentCalculator::GetStart(INT* x, INT* y) const
{
    *x = static_cast<INT>(startX);
    *y = static_cast<INT>(startY);
}

void SegmentCalculator::GetEnd(INT* x, INT* y) const
{
    *x = static_cast<INT>(endX);
    *y = static_cast<INT>(endY);
}

// The result counts doubles, not points: a line yields 4.
UINT LineCalculator::EmitPoints(double** out)
{
    double* p = AllocPoints(2);
    *out = p;
    if (p == nullptr) return 0;
    p[0] = startX;
    p[1] = startY;
    p[2] = endX;
    p[3] = endY;
    return 4;
}

// Stores the centre, start angle, signed extent and corrected radii. For example, from (10,0) to
// (0,10) with radii 10, largeArc 0 and sweep 2, k is 1, the centre is (0,0), theta1 is 0 and the
// extent is a quarter turn.
bool ArcCalculator::ToCentre()
{
    if (radiusX == 0 || radiusY == 0) return false;
    // Non-finite input has no centre; the arc degrades to its chord.
    if (!AllFinite({startX, startY, endX, endY, radiusX, radiusY, rotation})) return false;
    const double phi = rotation * kPi / 180.0;
    const double cp = std::cos(phi), sp = std::sin(phi);
    double rx = std::fabs(radiusX), ry = std::fabs(radiusY);
    const double hx = (startX - endX) / 2, hy = (startY - endY) / 2;
    const double x1 = cp * hx + sp * hy;
    const double y1 = cp * hy - sp * hx;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Radii too small to span the chord are grown in proportion until they just reach. A chord of
    // 10 with radii 3 gives lambda 25/9, so both radii become 5 and the centre falls on the
    // chord's midpoint.
    if (lambda > 1) {
        const double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    const int fS = sweep != 1 ? 1 : 0;
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // After the radii have grown, num should be 0 but may round to slightly below, so it is held
    // at 0 before the root.
    double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
    // Two ellipses of these radii pass through both end points; the sign of k picks the centre
    // that suits the two flags.
    if (largeArc == fS) k = -k;
    const double cx1 = k * rx * y1 / ry;
    const double cy1 = -k * ry * x1 / rx;
    centreX = cp * cx1 - sp * cy1 + (startX + endX) / 2;
    centreY = sp * cx1 + cp * cy1 + (startY + endY) / 2;
    const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry;
    const double vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
    theta1 = AngleBetween(1, 0, ux, uy);
    double d = AngleBetween(ux, uy, vx, vy);
    // AngleBetween answers within half a turn either way, so a full turn is added or taken off
    // when the sign disagrees with the sweep. With the quarter-turn example and largeArc 1, d is
    // -90 degrees and becomes 270.
    const long long wholeDegrees = static_cast<long long>(d * 180.0 / kPi) % 360;
    if (fS == 0 && wholeDegrees > 0) d -= 2 * kPi;
    if (fS == 1 && wholeDegrees < 0) d += 2 * kPi;
    if (wholeDegrees == 0) {
        // Below one degree or a whole turn: the flags decide between nothing
        // and nearly a full turn.
        if (largeArc != 0) {
            if (fS == 1 && d <= 0) d += 2 * kPi;
            if (fS == 0 && d >= 0) d -= 2 * kPi;
        } else {
            if (fS == 1 && d < 0) d += 2 * kPi;
            if (fS == 0 && d > 0) d -= 2 * kPi;
        }
    }
    extent = d;
    // The grown, positive radii replace the given ones, since the step choice and the sampling
    // must use the same ellipse as the centre.
    radiusX = rx;
    radiusY = ry;
    return true;
}

// The number of steps the arc is cut into, where 1 means draw the chord. Radii of 100 at scale 1
// give 3-degree steps; an extent of 100 degrees then holds 33 whole steps and a remainder, so the
// result is 34.
INT ArcCalculator::StepCount()
{
    if (!ToCentre()) return 1;
    const double a = radiusX * scaleX, b = radiusY * scaleY;
    const double big = std::max(a, b), small = std::min(a, b);
    double d = a == b ? 300.0 / b : 300.0 / big;
    // A flat ellipse bends sharply at its narrow ends, so it gets half the step.
    if (small / big < 0.4) d /= 2;
    // Written so that NaN (from a zero or broken scale) takes the finest step.
    if (!(d > 1.0)) d = 1.0;
    if (d > 5.0) d = 5.0;
    step = static_cast<INT>(d);
    const double g = std::fabs(extent) * 180.0 / kPi;
    // The negated test also catches a NaN extent before it is cast to an integer.
    if (!(g <= 360.0 + 1e-9)) return 1;
    if (step > g) return 1;
    const INT whole = static_cast<INT>(g);
    const INT n = static_cast<INT>(g / step);
    // Without a remainder the whole steps suffice; otherwise one more covers the rest.
    if (whole % step == 0 && g <= whole) return n;
    return n + 1;
}

void ArcCalculator::EllipsePoint(double theta, double* x, double* y) const
{
    const double phi = rotation * kPi / 180.0;
    const double cp = std::cos(phi), sp = std::sin(phi);
    const double ex = radiusX * std::cos(theta), ey = radiusY * std::sin(theta);
    *x = centreX + cp * ex - sp * ey;
    *y = centreY + sp * ex + cp * ey;
}

// A point on the tangent at theta, moved half way toward the neighbouring
// sample, so that the polyline hugs the ellipse at the arc's two ends.
void ArcCalculator::TangentPoint(double theta, double neighbour, double* x, double* y) const
{
    const double rx = radiusX, ry = radiusY;
    const double X = rx * std::cos(theta), Y = ry * std::sin(theta);
    double px = X, py = Y;
    // Solves the tangent line for the coordinate with the larger magnitude, which keeps the
    // divisor away from zero. On a circle of radius 100 at angle 0 with a neighbour at 3 degrees,
    // the point is (100, 2.62). If both coordinates are tiny, the point stays on the ellipse.
    if (std::fabs(Y) > std::fabs(X) && std::fabs(Y) > 0.1) {
        px = (X + rx * std::cos(neighbour)) / 2;
        const double t = ry * ry * X / (rx * rx * Y);
        py = std::fabs(t) < 1e-4 ? Y : ry * ry / Y - t * px;
    } else if (std::fabs(X) >= std::fabs(Y) && std::fabs(X) > 0.1) {
        py = (Y + ry * std::sin(neighbour)) / 2;
        const double t = rx * rx * Y / (ry * ry * X);
        px = std::fabs(t) < 1e-4 ? X : rx * rx / X - t * py;
    }
    const double phi = rotation * kPi / 180.0;
    const double cp = std::cos(phi), sp = std::sin(phi);
    *x = centreX + cp * px - sp * py;
    *y = centreY + sp * px + cp * py;
}

UINT ArcCalculator::EmitPoints(double** out)
{
    rotation = std::fmod(rotation, 360.0);
    const INT n = StepCount();
    // Room for the start, the end and n points between them; n is at least 1.
    double* p = AllocPoints(static_cast<UINT>(n) + 2);
    *out = p;
    if (p == nullptr) return 0;
    p[0] = startX;
    p[1] = startY;
    if (n == 1) {
        p[2] = endX;
        p[3] = endY;
        return 4;
    }
    const double h = step * kPi / 180.0;
    const double sigma = extent >= 0 ? 1.0 : -1.0;
    TangentPoint(theta1, theta1 + sigma * h, &p[2], &p[3]);
    // The samples stop at n - 2 because the tangent points take the first and last inner places.
    // With 34 steps of 3 degrees they run from 3 to 96 degrees, and the array holds 36 points.
    for (INT k = 1; k <= n - 2; ++k) EllipsePoint(theta1 + sigma * k * h, &p[2 * (k + 1)], &p[2 * (k + 1) + 1]);
    const double last = theta1 + extent;
    TangentPoint(last, last - sigma * h, &p[2 * n], &p[2 * n + 1]);
    // The given end is stored, not a computed one, so that the next segment joins without a
    // rounding gap.
    p[2 * n + 2] = endX;
    p[2 * n + 3] = endY;
    return static_cast<UINT>(2 * n + 4);
}

// ---- the segments' flattening ---------------------------------------------------

namespace {

// Takes ownership of the calculator, and a null one counts as failure. On success the array
// belongs to the segment, whose destructor frees it.
bool RunCalculator(Segment& s, SegmentCalculator* c, double startX, double startY, double scaleX, double scaleY)
{
    if (c == nullptr) return false;
    c->SetStart(startX, startY);
    c->SetEnd(s.endX, s.endY);
    c->scaleX = scaleX;
    c->scaleY = scaleY;
    double* points = nullptr;
    const UINT count = c->EmitPoints(&points);
    PdlDelete(c);
    if (count == 0) {
        if (points != nullptr) PdlFree(points);
        return false;
    }
    s.points = points;
    s.count = count;
    return true;
}

}  // namespace

bool Line::Flatten(double startX, double startY, double* outX, double* outY, double scaleX, double scaleY)
{
    // Existing points are kept, even if the scales differ this time.
    if (points != nullptr) return true;
    *outX = endX;
    *outY = endY;
    return RunCalculator(*this, PdlNew<LineCalculator>(), startX, startY, scaleX, scaleY);
}

bool Arc::Flatten(double startX, double startY, double* outX, double* outY, double scaleX, double scaleY)
{
    if (points != nullptr) return true;
    *outX = endX;
    *outY = endY;
    // With equal end points the arc has no chord to fix its centre, so it becomes a two-point line
    // of no length.
    if (startX == endX && startY == endY) {
        return RunCalculator(*this, PdlNew<LineCalculator>(), startX, startY, scaleX, scaleY);
    }
    ArcCalculator* c = PdlNew<ArcCalculator>();
    if (c != nullptr) {
        c->radiusX = radiusX;
        c->radiusY = radiusY;
        c->rotation = rotation;
        c->largeArc = largeArc;
        c->sweep = sweep;
    }
    return RunCalculator(*this, c, startX, startY, scaleX, scaleY);
}
