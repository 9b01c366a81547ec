/*
 * Turns a wireframe of polylines into a geometry made of many small filled figures: a
 * quadrilateral per piece of line, plus caps and joins. StrokePath builds the helpers, checks the
 * whole stream, then strokes figure by figure. DashDivider hands out the pieces, ThicknessAttacher
 * finds their corners, and the cap and join attachers write figures through one shared
 * GeometryCreator. Status codes pass straight up: 1 means go on, and other values stop the figure.
 */
#include "xpsripfilter/pdl/pdl_stroke.h"

#include <cmath>
#include <cstring>

#include "xpsripfilter/pdl/pdl_scan_convert.h"

namespace {

template <class T>
void DeleteOwned(T*& object)
{
    // Clearing the pointer lets TearDown run again on members that are already gone.
    if (object != nullptr) PdlDelete(object);
    object = nullptr;
}

// Dash steps one path may take; a finer pattern is drawn as the solid stroke
// rather than as millions of pieces.
constexpr double kMaxDashSteps = 1 << 18;

// Stream counts are doubles: a value that is no whole count below `limit`
// is refused before it is converted.
bool ReadCount(double v, UINT limit, UINT* out)
{
    // The range test is negated so that NaN fails it; limit itself is accepted.
    if (!(v >= 0 && v <= limit) || v != std::floor(v)) return false;
    *out = static_cast<UINT>(v);
    return true;
}

// Bevel and miter joins use this to treat anything smaller than 1 as zero: 0.9 and -0.9 both
// compare equal to 0, so a nearly straight line gets no sliver.
double Truncated(double v) { return std::trunc(v); }

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

// ---- stroke -------------------------------------------------------------------------

Stroke::~Stroke()
{
    if (brush != nullptr) PdlDelete(brush);
    if (dashes != nullptr) PdlFree(dashes);
}

// Makes a deep copy with its own brush and dash array. If any part fails, the half-built copy is
// deleted and null is returned. A dash array with count 0 is copied as no dashes.
Stroke* Stroke::Clone() const
{
    Stroke* copy = PdlNew<Stroke>();
    if (copy == nullptr) return nullptr;
    copy->dashCap = dashCap;
    copy->dashOffset = dashOffset;
    copy->endCap = endCap;
    copy->startCap = startCap;
    copy->join = join;
    copy->miterLimit = miterLimit;
    copy->thickness = thickness;
    if (brush != nullptr) {
        copy->brush = brush->Clone();
        if (copy->brush == nullptr) {
            PdlDelete(copy);
            return nullptr;
        }
    }
    if (dashes != nullptr && dashCount > 0) {
        // A count whose byte size does not fit the allocator's 32 bits is refused.
        if (dashCount > 0x7FFFFFF0u / 8) {
            PdlDelete(copy);
            return nullptr;
        }
        copy->dashes = static_cast<double*>(PdlAlloc(dashCount * 8, kPdlScratchFlags));
        if (copy->dashes == nullptr) {
            ReportMemPoolGetError();
            PdlDelete(copy);
            return nullptr;
        }
        std::memcpy(copy->dashes, dashes, static_cast<size_t>(dashCount) * 8);
        // Set only once the array exists and is filled, so the count does not promise dashes that
        // are not there.
        copy->dashCount = dashCount;
    }
    return copy;
}

// ---- geometry creator ----------------------------------------------------------------

INT GeometryCreator::Begin(UINT deviceResX, UINT deviceResY)
{
    // State 1 is idle, 2 has a geometry open and 3 has a figure open. Methods called in the wrong
    // state change nothing and return 0; a failed allocation returns -1.
    if (state != 1) return 0;
    geometry = PdlNew<Geometry>();
    if (geometry == nullptr) return -1;
    geometry->fillRule = Geometry::kNonZero;
    // Coordinates are in engine units, while the device resolution is only recorded beside them.
    geometry->coordResX = geometry->coordResY = kEngineUnits;
    geometry->deviceResX = deviceResX;
    geometry->deviceResY = deviceResY;
    state = 2;
    return 1;
}

INT GeometryCreator::StartFigure(double x, double y)
{
    if (state != 2) return 0;
    figure = PdlNew<Figure>();
    if (figure == nullptr) return -1;
    figure->startX = x;
    figure->startY = y;
    figure->filled = 1;
    figure->closed = 0;
    state = 3;
    return 1;
}

INT GeometryCreator::LineTo(double x, double y)
{
    if (state != 3) return 0;
    Line* line = PdlNew<Line>();
    if (line == nullptr) return -1;
    line->endX = x;
    line->endY = y;
    line->stroked = 0;
    line->absolute = 1;
    if (figure->AddSegment(line) < 0) {
        // The figure did not take the segment, so it is still owned here.
        PdlDelete(line);
        return -1;
    }
    return 1;
}

INT GeometryCreator::ArcTo(BYTE largeArc, double x, double y, double radiusX, double radiusY, double rotation)
{
    if (state != 3) return 0;
    Arc* arc = PdlNew<Arc>();
    if (arc == nullptr) return -1;
    arc->endX = x;
    arc->endY = y;
    arc->stroked = 0;
    arc->absolute = 1;
    arc->radiusX = radiusX;
    arc->radiusY = radiusY;
    arc->rotation = rotation;
    arc->largeArc = largeArc;
    arc->sweep = 1;
    if (figure->AddSegment(arc) < 0) {
        PdlDelete(arc);
        return -1;
    }
    return 1;
}

INT GeometryCreator::EndFigure()
{
    if (state != 3) return 0;
    // The state goes back before the figure is added, so that a failure still leaves the creator
    // ready for another figure.
    state = 2;
    if (geometry->AddFigure(figure) < 0) {
        DeleteOwned(figure);
        return -1;
    }
    figure = nullptr;
    return 1;
}

INT GeometryCreator::AbortFigure()
{
    if (state != 3) return 0;
    DeleteOwned(figure);
    state = 2;
    return 1;
}

// Hands the geometry to the caller and returns to idle, so Begin may follow. A figure still open
// is thrown away first; the result is null if no geometry was begun.
Geometry* GeometryCreator::TakeGeometry()
{
    if (state == 3) AbortFigure();
    Geometry* g = geometry;
    geometry = nullptr;
    state = 1;
    return g;
}

INT GeometryCreator::WritePolygon(const double* xy, INT points)
{
    INT r = StartFigure(xy[0], xy[1]);
    for (INT k = 1; r == 1 && k < points; ++k) r = LineTo(xy[2 * k], xy[2 * k + 1]);
    if (r == 1) return EndFigure();
    // Also reached when StartFigure itself failed; AbortFigure then finds no open figure and does
    // nothing.
    AbortFigure();
    return r;
}

// ---- caps ----------------------------------------------------------------------------

INT RoundCapAttacher::AttachArc(const double* xy, INT points)
{
    // Draws an arc of half-width radius from the first point to the second, then straight lines
    // through the others and back to the start. An error in any step skips the rest and drops the
    // figure.
    INT r = creator->StartFigure(xy[0], xy[1]);
    // Two points are the opposite corners of an end, half a circle apart. With three, the third is
    // the centre of a join, and the arc is the short one between the outer corners.
    if (r == 1) r = creator->ArcTo(points == 2 ? 1 : 0, xy[2], xy[3], halfWidth, halfWidth, 0);
    for (INT k = 2; r == 1 && k < points; ++k) r = creator->LineTo(xy[2 * k], xy[2 * k + 1]);
    if (r == 1) r = creator->LineTo(xy[0], xy[1]);
    if (r == 1) return creator->EndFigure();
    creator->AbortFigure();
    return r;
}

INT RoundCapAttacher::Attach(const PieceEnd& e)
{
    const double xy[4] = {e.lx, e.ly, e.rx, e.ry};
    return AttachArc(xy, 2);
}

// The vector d points into the piece and is half a width long, so subtracting it goes outward. A
// line starting at (0, 0) toward +x with half width 5 has l = (0, -5), r = (0, 5) and d = (5, 0),
// and the cap's outer corners are (-5, -5) and (-5, 5).
INT SquareCapAttacher::Attach(const PieceEnd& e)
{
    const double xy[8] = {e.lx, e.ly, e.lx - e.dx, e.ly - e.dy, e.rx - e.dx, e.ry - e.dy, e.rx, e.ry};
    return creator->WritePolygon(xy, 4);
}

INT TriangleCapAttacher::Attach(const PieceEnd& e)
{
    // The tip lies half a width beyond the middle of the end, at (-5, 0) for that same line.
    const double mx = (e.lx + e.rx) / 2, my = (e.ly + e.ry) / 2;
    const double xy[6] = {e.lx, e.ly, mx - e.dx, my - e.dy, e.rx, e.ry};
    return creator->WritePolygon(xy, 3);
}

// ---- joins ---------------------------------------------------------------------------
// Both records point into their pieces: the incoming piece's direction is
// -in.d, and a turn back onto itself makes the two directions equal.

namespace {

bool TurnsBack(const PieceEnd& in, const PieceEnd& out) { return in.dx * out.dx + in.dy * out.dy > 0; }

// Which side the outgoing piece turns away from: > 0 the side of in.r and
// out.l is outside.
double Side(const PieceEnd& in, const PieceEnd& out)
{
    // For a turn at (0, 0) from +x to +y with half width 5, in.l is (0, 5), out.r is (-5, 0) and
    // out.d is (0, 5). The result is 25, so the outer corners are in.r = (0, -5) and out.l = (5,
    // 0). Going straight on gives 0.
    return (in.lx - out.rx) * out.dx + (in.ly - out.ry) * out.dy;
}

}  // namespace

INT BevelJoinAttacher::Attach(const PieceEnd& in, const PieceEnd& out)
{
    // Covers going straight on and turning right back; neither leaves a wedge to fill.
    if (Truncated(Cross(in.dx, in.dy, out.dx, out.dy)) == 0) return 1;
    const double s = Truncated(Side(in, out));
    if (s > 0) {
        // Only the wedge between the two outer corners and the centre is written, as the bodies
        // already overlap on the inner side.
        const double xy[6] = {out.lx, out.ly, in.rx, in.ry, in.cx, in.cy};
        return creator->WritePolygon(xy, 3);
    }
    if (s < 0) {
        const double xy[6] = {in.lx, in.ly, out.rx, out.ry, in.cx, in.cy};
        return creator->WritePolygon(xy, 3);
    }
    return 1;
}

INT RoundJoinAttacher::Attach(const PieceEnd& in, const PieceEnd& out)
{
    // The inner arc writer is given its width and creator on each call, since the organizer sets
    // them only on the join itself.
    arc.halfWidth = halfWidth;
    arc.creator = creator;
    // Compared without truncation, unlike the other joins, so even a very slight turn gets its
    // arc.
    if (Cross(in.dx, in.dy, out.dx, out.dy) == 0) {
        if (!TurnsBack(in, out)) return 1;
        // A line that turns back onto itself is finished like a round cap over the full width.
        const double xy[4] = {in.lx, in.ly, in.rx, in.ry};
        return arc.AttachArc(xy, 2);
    }
    const double s = Side(in, out);
    if (s > 0) {
        const double xy[6] = {out.lx, out.ly, in.rx, in.ry, in.cx, in.cy};
        return arc.AttachArc(xy, 3);
    }
    if (s < 0) {
        const double xy[6] = {in.lx, in.ly, out.rx, out.ry, in.cx, in.cy};
        return arc.AttachArc(xy, 3);
    }
    return 1;
}

namespace {

// The point where the line through a along da meets the line through b
// along db; axis-parallel lines are met exactly.
void Intersect(double ax, double ay, double dax, double day, double bx, double by, double dbx, double dby, double* x,
               double* y)
{
    // Taking x straight from the vertical line also keeps dax out of a division.
    if (dax == 0) {
        *x = ax;
        *y = dby == 0 ? by : by + (ax - bx) * dby / dbx;
    } else if (day == 0) {
        *y = ay;
        *x = dbx == 0 ? bx : bx + (ay - by) * dbx / dby;
    } else if (dbx == 0) {
        *x = bx;
        *y = ay + (bx - ax) * day / dax;
    } else if (dby == 0) {
        *y = by;
        *x = ax + (by - ay) * dax / day;
    } else {
        // Solves for the t at which a + t * da falls on the other line. The divisor is not zero
        // here, because MiterJoinAttacher has already dealt with turns whose cross product
        // truncates to 0.
        const double t = Cross(bx - ax, by - ay, dbx, dby) / Cross(dax, day, dbx, dby);
        *x = ax + t * dax;
        *y = ay + t * day;
    }
}

}  // namespace

INT MiterJoinAttacher::Attach(const PieceEnd& in, const PieceEnd& out)
{
    // The farthest a tip may lie from the centre of the join. StrokePath passes a limit of at
    // least 1, so this is not less than half the width.
    const double reach = miterLimit * halfWidth;
    if (Truncated(Cross(in.dx, in.dy, out.dx, out.dy)) == 0) {
        // Parallel edges have no meeting point to use as a tip, so a turn back gets a rectangle as
        // long as the reach instead.
        if (!TurnsBack(in, out)) return 1;
        // The turn's tip: the incoming end carried on by the limit.
        const double ux = -in.dx / halfWidth * reach, uy = -in.dy / halfWidth * reach;
        const double xy[8] = {in.lx, in.ly, in.lx + ux, in.ly + uy, in.rx + ux, in.ry + uy, in.rx, in.ry};
        return creator->WritePolygon(xy, 4);
    }
    const double s = Truncated(Side(in, out));
    if (s == 0) return 1;
    // A on the outgoing piece's outer edge, B on the incoming one's.
    const double ax = s > 0 ? out.lx : out.rx, ay = s > 0 ? out.ly : out.ry;
    const double bx = s > 0 ? in.rx : in.lx, by = s > 0 ? in.ry : in.ly;
    double ix, iy;
    // For the turn from +x to +y with half width 5, the outer edges x = 5 and y = -5 meet at (5,
    // -5).
    Intersect(ax, ay, out.dx, out.dy, bx, by, in.dx, in.dy, &ix, &iy);
    if (!std::isfinite(ix) || !std::isfinite(iy)) return 1;
    const double cx = (in.lx + in.rx) / 2, cy = (in.ly + in.ry) / 2;
    // Distance from centre to tip, 7.07 in that example; a limit of 1.5 gives a reach of 7.5 and
    // keeps the full tip.
    const double u = std::hypot(ix - cx, iy - cy);
    // The figure runs A, tip, B, centre: from the outgoing side around.
    if (u <= reach) {
        const double xy[8] = {ax, ay, ix, iy, bx, by, cx, cy};
        return creator->WritePolygon(xy, 4);
    }
    const double ia = std::hypot(ax - ix, ay - iy), ib = std::hypot(bx - ix, by - iy);
    if (!(ia > 0) || !(ib > 0)) return 1;
    // How far to go back from the tip along each outer edge, so that the cut stands square to the
    // tip's axis at distance reach. With half width 5 and limit 1, t = 2.07 * 7.07 / 5 = 2.93, and
    // the cut runs from (5, -2.07) to (2.07, -5).
    const double t = (u - reach) * u / ia;
    const double xy[10] = {ax, ay, ix + (ax - ix) * t / ia, iy + (ay - iy) * t / ia,
                           ix + (bx - ix) * t / ib, iy + (by - iy) * t / ib, bx, by, cx, cy};
    return creator->WritePolygon(xy, 5);
}

// ---- bodies --------------------------------------------------------------------------

void ThicknessAttacher::SetCorners(const StrokePiece& p, PieceEnd* start, PieceEnd* end) const
{
    // The direction comes from the whole segment and not from the piece, so a dash of length zero
    // still has a direction for its caps.
    const double h = fullWidth / 2;
    const double sx = p.segmentX1 - p.segmentX0, sy = p.segmentY1 - p.segmentY0;
    double dx, dy;
    // A lone point has no direction and is given +x.
    if (sx == 0 && sy == 0) {
        dx = h;
        dy = 0;
    } else if (sy == 0) {
        // Axis-parallel segments take h directly, without a square root, so that their corners
        // carry no rounding.
        dx = sx > 0 ? h : -h;
        dy = 0;
    } else if (sx == 0) {
        dx = 0;
        dy = sy > 0 ? h : -h;
    } else {
        const double len = std::hypot(sx, sy);
        dx = sx / len * h;
        dy = sy / len * h;
    }
    // Seen along d, l = centre + (d.y, -d.x).
    *start = {p.x0 + dy, p.y0 - dx, p.x0 - dy, p.y0 + dx, dx, dy, p.x0, p.y0};
    *end = {p.x1 - dy, p.y1 + dx, p.x1 + dy, p.y1 - dx, -dx, -dy, p.x1, p.y1};
}

INT ThicknessAttacher::Attach(const PieceEnd& start, const PieceEnd& end)
{
    // A piece of no length has no body, but 1 is returned so that its caps are still drawn.
    if (start.cx == end.cx && start.cy == end.cy) return 1;
    // The end record looks back along the line, so end.l lies on the side of start.r. In this
    // order the outline goes round the piece without crossing itself.
    const double xy[8] = {start.lx, start.ly, start.rx, start.ry, end.lx, end.ly, end.rx, end.ry};
    return creator->WritePolygon(xy, 4);
}

// ---- dash divider --------------------------------------------------------------------

DashDivider::~DashDivider()
{
    if (allocated_ != nullptr) PdlFree(allocated_);
}

// Scales the pattern to engine units and works out where in it a figure begins. Returns 1 when the
// divider is ready, also without a pattern, and -1 when the array cannot be had. A count_ of 0
// stands for the solid stroke.
INT DashDivider::Setup(const Stroke& stroke, double fullWidth)
{
    count_ = 0;
    sum_ = 0;
    initialIndex_ = 0;
    initialLeft_ = 0;
    initialOn_ = true;
    if (stroke.dashes == nullptr || stroke.dashCount == 0) {
        Restart();
        return 1;
    }
    const UINT n = stroke.dashCount;
    // Longer patterns get their own block, which the destructor frees. StrokePath makes a new
    // divider for each call.
    if (n > kInline) {
        if (n > 0x7FFFFFF0u / 8) return -1;
        allocated_ = static_cast<double*>(PdlAlloc(n * 8, kPdlScratchFlags));
        if (allocated_ == nullptr) {
            ReportMemPoolGetError();
            return -1;
        }
        dashes_ = allocated_;
    }
    double sum = 0;
    for (UINT i = 0; i < n; ++i) {
        // Dash lengths are multiples of the stroke's width: 2 at a width of 10 is 20 units.
        // Negative lengths lose their sign.
        dashes_[i] = std::fabs(stroke.dashes[i]) * fullWidth;
        sum += dashes_[i];
    }
    count_ = n;
    // A pattern that is not a number lays no dashes: the solid stroke.
    if (!std::isfinite(sum)) {
        DropPattern();
        return 1;
    }
    // When all lengths are zero, one zero entry and a zero sum_ remain, and the search below,
    // which divides by the sum, is skipped.
    if (!(sum > 0)) {
        count_ = 1;
        dashes_[0] = 0;
        Restart();
        return 1;
    }
    sum_ = sum;
    const double offset = std::isfinite(stroke.dashOffset) ? stroke.dashOffset * fullWidth : 0;
    offset_ = offset;
    // Rounding down handles negative offsets as well. With dashes 20 and 10, offset 35 gives k = 1
    // and rem = 5, a dash with 15 left; offset -5 gives k = -1 and rem = 25, a gap with 5 left.
    double k = std::floor(offset / sum);
    double rem = offset - k * sum;
    if (!(rem >= 0 && rem < sum)) rem = 0;  // an offset beyond the precision of the pattern
    double c = 0;
    UINT i = 0;
    for (; i < n; ++i) {
        c += dashes_[i];
        // An offset exactly at the end of an entry stops on it with nothing left. NextDashPiece
        // then steps on without drawing a piece for it.
        if (c >= rem) break;
    }
    // Rounding can leave the running total just short of rem, so the last entry is taken.
    if (i == n) i = n - 1;
    initialIndex_ = i;
    initialLeft_ = std::max(0.0, c - rem);
    initialOn_ = i % 2 == 0;
    // With an odd number of entries dashes and gaps trade places on each repeat: with three
    // entries and k = 1, entry 0 is a gap.
    if (n % 2 == 1 && std::fmod(std::fabs(k), 2) == 1) initialOn_ = !initialOn_;
    Restart();
    return 1;
}

void DashDivider::DropPattern()
{
    count_ = 0;
    sum_ = 0;
    initialOn_ = true;
    Restart();
}

// Puts the pattern back to the phase found by Setup. fresh_ tells an entry that has not been
// started from one that is used up, as both can have left_ == 0. The count is tested first, so
// without a pattern no entry is looked up.
void DashDivider::Restart()
{
    index_ = initialIndex_;
    left_ = initialLeft_;
    on_ = initialOn_;
    fresh_ = count_ == 0 || left_ == dashes_[index_];
}

void DashDivider::BeginFigure(const double* stream, UINT at, UINT runs)
{
    // The stream is not copied and has to outlive the walk.
    stream_ = stream;
    pos_ = at;
    runsLeft_ = runs;
    run_ = 0;
    points_ = nullptr;
    pointCount_ = 0;
    k_ = 0;
    along_ = 0;
    walked = 0;
    steps_ = 0;
    // The pattern begins anew for each figure rather than running on from the one before.
    Restart();
}

bool DashDivider::NextRun()
{
    while (runsLeft_ > 0) {
        --runsLeft_;
        // Converted without a check, because StrokePath has already checked the counts of the
        // whole stream.
        const UINT n = static_cast<UINT>(stream_[pos_]);
        const bool stroked = stream_[pos_ + 1] != 0;
        curve_ = stream_[pos_ + 2] != 0;
        points_ = stream_ + pos_ + 3;
        pos_ += 3 + 2 * n;
        // Runs that are skipped count too, so pieces with equal run numbers come from the same
        // run.
        ++run_;
        if (!stroked) {
            // A part that is not stroked interrupts the line, so the dashes start over behind it.
            if (Dashed()) Restart();
            continue;
        }
        if (n < 2) continue;
        pointCount_ = n;
        k_ = 0;
        along_ = 0;
        return true;
    }
    points_ = nullptr;
    return false;
}

bool DashDivider::Next(StrokePiece* piece)
{
    if (Empty()) return false;
    return Dashed() ? NextDashPiece(piece) : NextSolidPiece(piece);
}

bool DashDivider::NextSolidPiece(StrokePiece* p)
{
    while (true) {
        if (points_ == nullptr || k_ + 1 >= pointCount_) {
            if (!NextRun()) return false;
        }
        const double* a = points_ + 2 * k_;
        ++k_;
        // A segment without length gives no piece: its neighbours meet.
        if (a[0] == a[2] && a[1] == a[3]) continue;
        walked += std::hypot(a[2] - a[0], a[3] - a[1]);
        *p = {a[0], a[1], a[2], a[3], a[0], a[1], a[2], a[3], run_, curve_, true, true};
        return true;
    }
}

void DashDivider::NextDash()
{
    // Wraps at the end of the list, while on_ simply flips. That is what makes an odd pattern swap
    // dashes and gaps on the next round.
    index_ = index_ + 1 < count_ ? index_ + 1 : 0;
    left_ = dashes_[index_];
    on_ = !on_;
    fresh_ = true;
}

// Uses up the pattern and the segments side by side and returns one dash at a time. A dash that
// goes over a corner comes out as one piece per segment. With dashes 20 and 10 on a segment of
// length 25, the piece is 0 to 20, and the remaining 5 of the gap goes over into the next segment.
bool DashDivider::NextDashPiece(StrokePiece* p)
{
    while (true) {
        if (points_ == nullptr || k_ + 1 >= pointCount_) {
            if (!NextRun()) return false;
        }
        const double* a = points_ + 2 * k_;
        const double len = std::hypot(a[2] - a[0], a[3] - a[1]);
        if (!(len > 0)) {
            ++k_;
            continue;
        }
        // The segment's end points are returned unchanged, because StrokeFigure compares piece
        // ends for exact equality.
        const auto at = [&](double t, double* x, double* y) {
            if (t <= 0) {
                *x = a[0];
                *y = a[1];
            } else if (t >= len) {
                *x = a[2];
                *y = a[3];
            } else {
                *x = a[0] + (a[2] - a[0]) * (t / len);
                *y = a[1] + (a[3] - a[1]) * (t / len);
            }
        };
        const double remaining = len - along_;
        if (!(remaining > 0) || ++steps_ > kMaxSteps) {
            // Rounding left nothing of the segment, or the walk is past
            // any pattern that was let through: on to the next segment.
            ++k_;
            along_ = 0;
            continue;
        }
        // An entry that ends exactly at the corner is taken here, with left_ then 0 and fresh_
        // false.
        if (left_ >= remaining) {
            // The dash runs to the segment's end (or over it).
            const bool on = on_;
            const double from = along_;
            left_ -= remaining;
            fresh_ = false;
            ++k_;
            along_ = 0;
            walked += remaining;
            if (!on) continue;
            *p = {0, 0, a[2], a[3], a[0], a[1], a[2], a[3], run_, curve_, true, remaining > 0};
            at(from, &p->x0, &p->y0);
            return true;
        }
        // This entry was used up at the end of the previous segment, and a piece for it would be
        // an empty one with caps of its own. A fresh entry of length zero does go on, and becomes
        // a dot made of caps.
        if (left_ == 0 && !fresh_) {
            NextDash();
            continue;
        }
        const bool on = on_;
        const double from = along_, to = along_ + left_;
        along_ = to;
        walked += left_;
        // Noted before NextDash overwrites left_ with the length of the next entry.
        const bool nonEmpty = left_ > 0;
        NextDash();
        if (!on) continue;
        *p = {0, 0, 0, 0, a[0], a[1], a[2], a[3], run_, curve_, false, nonEmpty};
        at(from, &p->x0, &p->y0);
        at(to, &p->x1, &p->y1);
        return true;
    }
}

// ---- organizer -----------------------------------------------------------------------

namespace {

template <class T>
T* MakeAttacher(GeometryCreator* creator)
{
    T* a = PdlNew<T>();
    if (a != nullptr) a->creator = creator;
    return a;
}

CapAttacher* MakeCap(INT code, GeometryCreator* creator)
{
    switch (code) {
    case Stroke::kFlat: return MakeAttacher<FlatCapAttacher>(creator);
    case Stroke::kRound: return MakeAttacher<RoundCapAttacher>(creator);
    case Stroke::kSquare: return MakeAttacher<SquareCapAttacher>(creator);
    case Stroke::kTriangle: return MakeAttacher<TriangleCapAttacher>(creator);
    default: return nullptr;
    }
}

JoinAttacher* MakeJoin(INT code, GeometryCreator* creator)
{
    switch (code) {
    case Stroke::kMiter: return MakeAttacher<MiterJoinAttacher>(creator);
    case Stroke::kBevel: return MakeAttacher<BevelJoinAttacher>(creator);
    case Stroke::kRoundJoin: return MakeAttacher<RoundJoinAttacher>(creator);
    default: return nullptr;
    }
}

}  // namespace

// May stop halfway with some helpers made; StrokePath calls TearDown to clear those up.
bool PDLStrokeOrganizer::SetUp(const Stroke& stroke)
{
    creator_ = PdlNew<GeometryCreator>();
    divider_ = PdlNew<DashDivider>();
    thickness_ = PdlNew<ThicknessAttacher>();
    if (creator_ == nullptr || divider_ == nullptr || thickness_ == nullptr) return false;
    thickness_->creator = creator_;
    // A cap or join code outside its range leaves the attacher missing.
    dashCap_ = MakeCap(stroke.dashCap, creator_);
    startCap_ = MakeCap(stroke.startCap, creator_);
    endCap_ = MakeCap(stroke.endCap, creator_);
    roundCap_ = MakeAttacher<RoundCapAttacher>(creator_);
    join_ = MakeJoin(stroke.join, creator_);
    bevel_ = MakeAttacher<BevelJoinAttacher>(creator_);
    return dashCap_ != nullptr && startCap_ != nullptr && endCap_ != nullptr && roundCap_ != nullptr &&
           join_ != nullptr && bevel_ != nullptr;
}

void PDLStrokeOrganizer::TearDown()
{
    DeleteOwned(divider_);
    DeleteOwned(thickness_);
    DeleteOwned(dashCap_);
    DeleteOwned(startCap_);
    DeleteOwned(endCap_);
    DeleteOwned(roundCap_);
    DeleteOwned(join_);
    DeleteOwned(bevel_);
    // Goes last, as the attachers hold pointers to it.
    DeleteOwned(creator_);
}

// A figure of one point has no direction, so its caps face left and right. On a closed figure, two
// round caps make a disc whatever caps the stroke asks for.
INT PDLStrokeOrganizer::Dot(double x, double y, bool closed)
{
    PieceEnd start, end;
    const StrokePiece p{x, y, x, y, x, y, x, y, 0, false, false, false};
    thickness_->SetCorners(p, &start, &end);
    if (closed) {
        INT r = roundCap_->Attach(start);
        return r == 1 ? roundCap_->Attach(end) : r;
    }
    INT r = startCap_->Attach(start);
    return r == 1 ? endCap_->Attach(end) : r;
}

// Writes the body of each piece and then what lies between it and the one before, a join or two
// caps. The first start and last end wait until the loop is over, since only then is it known
// whether they meet.
INT PDLStrokeOrganizer::StrokeFigure(const double* stream, UINT at, UINT runs, bool closed)
{
    if (runs == 1 && stream[at + 1] != 0 && stream[at] == 1) return Dot(stream[at + 3], stream[at + 4], closed);
    divider_->BeginFigure(stream, at, runs);
    StrokePiece piece{}, previous{}, first{};
    PieceEnd start, end, previousEnd{}, firstStart{};
    bool any = false;
    INT r = 1;
    // With fewer than two entries there are no gaps, so touching pieces are joined wherever they
    // meet.
    const bool fewDashes = divider_->Count() < 2;
    while (r == 1 && divider_->Next(&piece)) {
        thickness_->SetCorners(piece, &start, &end);
        r = thickness_->Attach(start, end);
        if (r != 1) break;
        if (!any) {
            first = piece;
            firstStart = start;
            any = true;
        } else {
            // In a dashed line touching is not enough: the earlier dash must have run up to the
            // corner and have some length. Otherwise the two are separate dashes, and each gets
            // its cap.
            const bool meet = previous.x1 == piece.x0 && previous.y1 == piece.y0 &&
                              (fewDashes || (previous.endsAtSegmentEnd && previous.nonEmpty));
            if (meet) {
                // Inside a curved run the corners come from splitting the curve, so they get a
                // plain bevel; the stroke's own join is for real corners.
                JoinAttacher* j = previous.run == piece.run && piece.curve ? bevel_ : join_;
                r = j->Attach(previousEnd, start);
            } else {
                r = dashCap_->Attach(previousEnd);
                if (r == 1) r = dashCap_->Attach(start);
            }
        }
        previous = piece;
        previousEnd = end;
    }
    // With no pieces there is nothing to cap, and r is still 1.
    if (r != 1 || !any) return r;
    if (closed) {
        const bool meet = previous.x1 == first.x0 && previous.y1 == first.y0 &&
                          (fewDashes || previous.nonEmpty);
        if (meet) return join_->Attach(previousEnd, firstStart);
        r = dashCap_->Attach(previousEnd);
        return r == 1 ? dashCap_->Attach(firstStart) : r;
    }
    // The start cap belongs to the line's true beginning. If the pattern opens with a gap, the
    // first piece is an ordinary dash and gets the dash cap; the end is treated in the same way.
    r = (divider_->InitiallyOn() ? startCap_ : dashCap_)->Attach(firstStart);
    if (r != 1) return r;
    return (divider_->EndsInDash() ? endCap_ : dashCap_)->Attach(previousEnd);
}

// Returns 1 with the geometry in result, 2 when the width leaves nothing to draw, -1 for a
// malformed stream or a failed allocation, and -2 when the helpers cannot be made. In all cases
// but 1, result stays null. The helpers are torn down on each way out.
INT PDLStrokeOrganizer::StrokePath(Geometry** result, const Stroke& stroke, const double* wireframe, UINT count)
{
    *result = nullptr;
    TearDown();
    if (!SetUp(stroke)) {
        TearDown();
        return -2;
    }
    const auto finish = [&](INT code) {
        TearDown();
        return code;
    };
    // Converts the width from 1/resolution inch to engine units: 3 at 600 becomes 3 * 9600 / 600 =
    // 48.
    double full = resolution != 0 ? stroke.thickness * kEngineUnits / resolution : 0;
    // A width that is not a positive number draws nothing, like zero.
    if (!(full > 0) || !std::isfinite(full)) full = 0;
    thickness_->fullWidth = full;
    halfWidth = full / 2;
    if (halfWidth == 0) return finish(2);
    if (divider_->Setup(stroke, full) != 1) return finish(-1);
    divider_->halfWidth = halfWidth;
    for (CapAttacher* c : {dashCap_, startCap_, endCap_, static_cast<CapAttacher*>(roundCap_)}) c->halfWidth = halfWidth;
    // Written so that NaN also falls back to 1.
    const double limit = stroke.miterLimit > 1.0 ? stroke.miterLimit : 1.0;
    for (JoinAttacher* j : {join_, static_cast<JoinAttacher*>(bevel_)}) {
        j->halfWidth = halfWidth;
        j->miterLimit = limit;
    }

    // Check the stream's structure once, and measure what a dash pattern
    // would have to walk.
    UINT figures = 0;
    if (wireframe == nullptr || count < 2 || !ReadCount(wireframe[0], count, &figures)) return finish(-1);
    double stroked = 0;
    UINT pos = 2;
    for (UINT f = 0; f < figures; ++f) {
        UINT runs = 0;
        if (pos + 3 > count || !ReadCount(wireframe[pos], count, &runs)) return finish(-1);
        pos += 3;
        for (UINT r = 0; r < runs; ++r) {
            UINT n = 0;
            // The product is taken in 64 bits, so a large point count cannot wrap round and pass
            // the test.
            if (pos + 3 > count || !ReadCount(wireframe[pos], count / 2, &n) || pos + 3 + 2ull * n > count) {
                return finish(-1);
            }
            // Runs that are not stroked lay no dashes and do not count toward the length.
            if (wireframe[pos + 1] != 0) {
                const double* p = wireframe + pos + 3;
                for (UINT k = 1; k < n; ++k) stroked += std::hypot(p[2 * k] - p[2 * k - 2], p[2 * k + 1] - p[2 * k - 1]);
            }
            pos += 3 + 2 * n;
        }
        if (pos >= count) return finish(-1);
        ++pos;  // the figure's closing 0
    }
    if (divider_->Dashed() && !divider_->Empty()) {
        // Estimates entries walked: 96000 units with dashes 20 and 10 in one figure give (3200 + 1
        // + 1) * 2 = 6404, far below 262144. The test is negated so that NaN also drops the
        // pattern.
        const double steps = (stroked / divider_->PatternLength() + 1 + figures) * divider_->Count();
        if (!(steps <= kMaxDashSteps)) divider_->DropPattern();
    }

    INT r = creator_->Begin(deviceX, deviceY);
    if (r != 1) return finish(r);
    // The second walk reads the counts without tests, relying on the first having gone over the
    // same values.
    pos = 2;
    for (UINT f = 0; f < figures; ++f) {
        const UINT runs = static_cast<UINT>(wireframe[pos]);
        const bool closed = wireframe[pos + 2] != 0;
        const UINT at = pos + 3;
        pos = at;
        // Finds the next figure before this one is stroked, so pos does not depend on how far the
        // divider gets.
        for (UINT k = 0; k < runs; ++k) pos += 3 + 2 * static_cast<UINT>(wireframe[pos]);
        ++pos;
        r = StrokeFigure(wireframe, at, runs, closed);
        if (r != 1 && r != 2) {
            // Figures already written are discarded with the geometry, so the caller does not get
            // half a stroke.
            Geometry* partial = creator_->TakeGeometry();
            if (partial != nullptr) PdlDelete(partial);
            return finish(r);
        }
    }
    *result = creator_->TakeGeometry();
    // The geometry has left the creator by now, so tearing the creator down does not affect it.
    return finish(1);
}
