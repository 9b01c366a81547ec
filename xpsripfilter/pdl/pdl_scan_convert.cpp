/*
 * Turns closed outlines in 1/9600-inch units into commands that paint device rows on a page
 * editor. PDLFigurePaint reads an integer stream, snaps the edges to row tops and sweeps them
 * downward into bands between two edges. Each band goes to PDLEditCoreIF::EmitTrapezoid, which
 * cuts it to the clip rectangle and sends rectangles or sloped trapezoids in 1/32768-pixel fixed
 * point. The clip starts out empty, so ResetClip or SetClip has to come first. Painter and core
 * each keep a row shift, and both need the same y resolution for bands to fall on whole rows.
 */
#include "xpsripfilter/pdl/pdl_scan_convert.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Finds the smallest s for which resolution << s reaches 9600, in 64 bits so that the shift cannot
// wrap. 1200 gives 3, 720 gives 4 because 720 * 8 is only 5760, and 9600 or more gives 0. Zero
// counts as 9600.
INT ResolutionShift(UINT resolution)
{
    if (resolution == 0) resolution = kEngineUnits;
    INT s = 0;
    while ((static_cast<unsigned long long>(resolution) << s) < static_cast<unsigned long long>(kEngineUnits)) ++s;
    return s;
}

namespace {

// Rounds down to a multiple of 1 << s, toward minus infinity: with s = 4, 31 gives 16 and -1 gives
// -16.
long long SnapDown(long long y, INT s) { return (y >> s) << s; }

// Rounds up to the same grid and leaves a value already on it alone: with s = 4, 16 stays 16 and
// 17 gives 32.
long long SnapUp(long long y, INT s) { return ((y + (1LL << s) - 1) >> s) << s; }

INT Saturate(long long v)
{
    return static_cast<INT>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

INT SaturateDouble(double v)
{
    // Converting a double outside the INT range is undefined, so both ends are tested first. The
    // negated tests also catch NaN, which comes out as INT_MIN.
    if (!(v > INT_MIN)) return INT_MIN;
    if (!(v < INT_MAX)) return INT_MAX;
    return static_cast<INT>(v);
}

// x of an edge's line at y (doubles; exact at the end points).
double EdgeX(const TrapezoidEdge& e, double y)
{
    if (e.y0 == e.y1 || e.x0 == e.x1) return e.x0;
    // Edges sharing a vertex must get the same x there, or rounding could make them look crossed
    // in Sweep. A y outside the edge is not refused; the line is simply carried on.
    if (y == e.y0) return e.x0;
    if (y == e.y1) return e.x1;
    return e.x0 + (static_cast<double>(e.x1) - e.x0) * (y - e.y0) / (static_cast<double>(e.y1) - e.y0);
}

// The y where a non-vertical edge's line reaches x.
double EdgeYAt(const TrapezoidEdge& e, double x)
{
    return e.y0 + (x - e.x0) * (static_cast<double>(e.y1) - e.y0) / (static_cast<double>(e.x1) - e.x0);
}

// Crossing row of an edge with the vertical x, rounded up to the row grid,
// when it falls strictly inside (top, bottom).
void AddBreak(const TrapezoidEdge& e, double x, long long top, long long bottom, INT s, long long* breaks, int* n)
{
    // A vertical edge would divide by zero in EdgeYAt, and a horizontal one has no row at which to
    // split.
    if (e.x0 == e.x1 || e.y0 == e.y1) return;
    const double y = EdgeYAt(e, x);
    if (!(y > top && y < bottom)) return;
    // The break goes to the first row top at or past the crossing: with s = 4 a crossing at 20.3
    // breaks at 32. If that reaches bottom, no row is left to split off.
    const long long g = SnapUp(static_cast<long long>(std::ceil(y)), s);
    if (g > top && g < bottom) breaks[(*n)++] = g;
}

}  // namespace

// ---- PDLEditCoreIF ----------------------------------------------------------------

PDLEditCoreIF::PDLEditCoreIF(UINT xResolution, UINT yResolution, PetitPageEditor* editor) : editor_(editor)
{
    xResolution_ = yResolution_ = UINT_MAX;  // forces the first computation
    SetResolutions(xResolution, yResolution);
}

// Recomputes an axis only when its resolution changes; zero stands for 9600. The clip rectangle
// stays as it was until ResetClip or SetClip replaces it.
void PDLEditCoreIF::SetResolutions(UINT xResolution, UINT yResolution)
{
    if (xResolution == 0) xResolution = kEngineUnits;
    if (yResolution == 0) yResolution = kEngineUnits;
    if (xResolution != xResolution_) {
        xResolution_ = xResolution;
        xShift_ = ResolutionShift(xResolution);
    }
    if (yResolution != yResolution_) {
        yResolution_ = yResolution;
        yShift_ = ResolutionShift(yResolution);
        // Whole units per row: 16 at 600 dpi. Above 9600 the quotient is 0, so 1 is the floor.
        yUnit_ = std::max<INT>(1, static_cast<INT>(kEngineUnits / yResolution));
    }
}

bool PDLEditCoreIF::ResetClip()
{
    // SetClip ignores calls in any other mode, so the mode has to go back to 0 before the clip can
    // be set. It stays 0 even when the editor is not recording.
    mode_ = 0;
    if (editor_ == nullptr || editor_->State() != kStateRecording) return false;
    pageWidth_ = editor_->PageWidth();
    pageHeight_ = editor_->PageHeight();
    // Page sizes are in pixels and the clip is in engine units: 4960 pixels at 600 dpi become 4960
    // * 16 = 79360. The products are 64-bit and saturate to INT.
    const long long ux = kEngineUnits / xResolution_, uy = kEngineUnits / yResolution_;
    SetClip(0, 0, Saturate(pageWidth_ * std::max(1LL, ux)), Saturate(pageHeight_ * std::max(1LL, uy)));
    return true;
}

// Takes a size but stores exclusive right and bottom bounds, added in 64 bits and capped at
// INT_MAX. Once SetMode has left a nonzero mode, the clip is frozen until the mode is 0 again.
void PDLEditCoreIF::SetClip(INT left, INT top, INT width, INT height)
{
    if (mode_ != 0) return;
    clipLeft_ = left;
    clipTop_ = top;
    clipRight_ = Saturate(std::min<long long>(static_cast<long long>(left) + width, INT_MAX));
    clipBottom_ = Saturate(std::min<long long>(static_cast<long long>(top) + height, INT_MAX));
}

bool PDLEditCoreIF::Command(INT kind, std::initializer_list<INT> args)
{
    if (editor_ == nullptr) return false;
    // Arguments that a kind does not pass stay zero. The longest list passed in this class has six
    // values, for kind 7.
    PdlCommand c{kind, {}, nullptr};
    INT i = 0;
    for (INT a : args) c.args[i++] = a;
    return editor_->Execute(c);
}

bool PDLEditCoreIF::SetMode(INT m)
{
    static const BYTE kBytes[5][3] = {{255, 0, 0}, {0, 0, 1}, {2, 0, 0}, {0, 1, 1}, {2, 0, 2}};
    // The mode kept afterwards is not m itself: request 2 leads to mode 3, request 3 to mode 2 and
    // request 4 to mode 3.
    static const INT kModeAfter[5] = {0, 1, 3, 2, 3};
    if (m < 0 || m > 4) return false;
    if (!Command(10, {kBytes[m][0], kBytes[m][1], kBytes[m][2]})) return false;
    // Changed only after the editor has accepted the command, so a refusal leaves mode and clip
    // handling as they were.
    mode_ = kModeAfter[m];
    return true;
}

bool PDLEditCoreIF::EndSource(BYTE slot) { return Command(11, {slot}); }

// Cuts t at the rows where either edge crosses a side of the clip, then settles each slice as a
// whole: dropped, kept, or given a vertical edge at the clip side. The result runs from top to
// bottom.
INT PDLEditCoreIF::ClipTrapezoid(const Trapezoid& t, Trapezoid out[kMaxClipPieces]) const
{
    const INT s = yShift_;
    const long long y0 = SnapDown(clipTop_, s), y1 = SnapDown(clipBottom_, s);
    long long top = t.top, bottom = t.bottom;
    if (top == bottom) {
        // A one-row piece of a stroke outline.
        if (top < y0 || top >= y1) return 0;
    } else {
        // Both ranges are half-open, so a band that merely touches the clip's top or bottom has
        // nothing inside.
        if (y1 <= top || bottom <= y0) return 0;
        top = std::max(top, y0);
        bottom = std::min(bottom, y1);
    }
    // The left edge is held against the exclusive bound and the right edge against the last unit
    // inside, because EmitTrapezoid paints the pixel under the right edge too.
    const double x0 = clipLeft_, x1 = clipRight_, x1r = static_cast<double>(clipRight_) - 1;

    // Top, bottom and at most four crossings. Six values bound at most five slices, which is what
    // kMaxClipPieces allows for.
    long long breaks[6];
    int n = 0;
    breaks[n++] = top;
    if (top < bottom) {
        AddBreak(t.left, x1, top, bottom, s, breaks, &n);
        AddBreak(t.left, x0, top, bottom, s, breaks, &n);
        AddBreak(t.right, x1r, top, bottom, s, breaks, &n);
        AddBreak(t.right, x0, top, bottom, s, breaks, &n);
    }
    breaks[n++] = bottom;
    // At most six values: insertion sort, dropping repeats.
    int unique = 0;
    for (int k = 0; k < n; ++k) {
        const long long v = breaks[k];
        int j = unique;
        while (j > 0 && breaks[j - 1] > v) --j;
        // For a one-row piece top and bottom are the same value, so a single break remains.
        if (j > 0 && breaks[j - 1] == v) continue;
        for (int m = unique; m > j; --m) breaks[m] = breaks[m - 1];
        breaks[j] = v;
        ++unique;
    }
    n = unique;

    INT count = 0;
    const long long row = 1LL << s;
    // The second condition gives that single break one pass, with p == q; otherwise a one-row
    // piece would have no slice at all.
    for (int k = 0; k + 1 < n || (k == 0 && n == 1); ++k) {
        const long long p = breaks[k], q = n == 1 ? breaks[0] : breaks[k + 1];
        // Every row top of [p, q) lies on the same side of each bound; the
        // piece's first row top decides, ties by the bound's own rule.
        const double ys = q - p > row ? static_cast<double>(p) + row / 2.0 : static_cast<double>(p);
        // In a slice taller than one row the sample lies half a row below p, at 40 for p = 32 and
        // s = 4. At p itself an edge may sit exactly on the bound, which would not tell its side.
        const double lx = EdgeX(t.left, ys), rx = EdgeX(t.right, ys);
        if (lx >= x1 || rx < x0) continue;
        // The slice keeps the full original edges and changes only top and bottom, so that
        // EmitTrapezoid computes x from the same line in each slice and no step shows at a break.
        Trapezoid piece = t;
        piece.top = static_cast<INT>(p);
        piece.bottom = static_cast<INT>(q);
        if (lx < x0) piece.left = {clipLeft_, static_cast<INT>(p), clipLeft_, static_cast<INT>(q)};
        if (rx > x1r) piece.right = {clipRight_ - 1, static_cast<INT>(p), clipRight_ - 1, static_cast<INT>(q)};
        // Neighbours that kept the same edges are joined again, so a break that changed nothing
        // costs no extra command. Two slices with clip-side edges differ in y0 and stay apart.
        if (count > 0 && out[count - 1].bottom == piece.top && out[count - 1].left.x0 == piece.left.x0 &&
            out[count - 1].left.y0 == piece.left.y0 && out[count - 1].right.x0 == piece.right.x0 &&
            out[count - 1].right.y0 == piece.right.y0 && out[count - 1].left.x1 == piece.left.x1 &&
            out[count - 1].right.x1 == piece.right.x1) {
            out[count - 1].bottom = piece.bottom;
            if (out[count - 1].left.x0 == out[count - 1].left.x1) out[count - 1].left.y1 = piece.bottom;
            if (out[count - 1].right.x0 == out[count - 1].right.x1) out[count - 1].right.y1 = piece.bottom;
        } else if (count < kMaxClipPieces) {
            out[count++] = piece;
        }
    }
    return count;
}

// Sends the visible part of a band to the editor. With inclusive false the band is half-open to
// the right and below, so bands that abut do not paint the same pixels; with inclusive true the
// boundary pixels are painted as well.
bool PDLEditCoreIF::EmitTrapezoid(const Trapezoid& source, bool inclusive)
{
    Trapezoid t = source;
    const INT xs = xShift_, ys = yShift_;
    if (!inclusive) {
        // The width computed below counts both end pixels, so a half-open right edge moves one
        // pixel left. At 600 dpi, left 0 and right 160 become 0 and 144, pixels 0 to 9, width 10.
        // A move that would underflow INT is not made.
        const long long px = 1LL << xs;
        if (t.right.x0 - px >= INT_MIN && t.right.x1 - px >= INT_MIN) {
            t.right.x0 -= static_cast<INT>(px);
            t.right.x1 -= static_cast<INT>(px);
        }
    }
    Trapezoid pieces[kMaxClipPieces];
    const INT n = ClipTrapezoid(t, pieces);
    // Turns a slope in units per unit into 1/32768 pixels per row: 2^ys units make a row and 2^xs
    // units make a pixel.
    const double k = 32768.0 * std::ldexp(1.0, ys - xs);
    const long long unitFixed = 32768 >> xs;
    const long long lastClipRow = (SnapDown(clipBottom_, ys) >> ys) - 1;
    for (INT p = 0; p < n; ++p) {
        const Trapezoid& q = pieces[p];
        const long long o = static_cast<long long>(q.top) >> ys;
        long long i = static_cast<long long>(q.bottom) >> ys;
        long long lx, rx, ls = 0, rs = 0;
        // Top and bottom share a row, so the piece spans the whole x extent of its edges. It gets
        // past the row test below only when inclusive.
        if (o == i) {
            lx = std::min(q.left.x0, q.left.x1) * unitFixed;
            rx = std::max(q.right.x0, q.right.x1) * unitFixed;
        } else {
            // Gives an edge's x on row o, counted from the edge's own first row rather than from
            // the slice. An edge from (0, 0) to (160, 160) at shift 4 has slope 32768, so on row 3
            // it is at 98304, pixel 3. The b term corrects for a y0 that is not on a row top, and
            // the clamps keep the 64-bit conversions in range.
            const auto atTop = [&](const TrapezoidEdge& e, long long* slope) {
                double m = 0;
                if (e.y1 != e.y0) m = (static_cast<double>(e.x1) - e.x0) * k / (static_cast<double>(e.y1) - e.y0);
                const long long row0 = static_cast<long long>(e.y0) >> ys;
                const double a = m * static_cast<double>(o - row0);
                const double b = m * static_cast<double>(e.y0 - (row0 << ys)) / std::ldexp(1.0, ys);
                *slope = SaturateDouble(m);
                return e.x0 * unitFixed + static_cast<long long>(std::clamp(a, -4e18, 4e18)) -
                       static_cast<long long>(std::clamp(b, -4e18, 4e18));
            };
            lx = atTop(q.left, &ls);
            rx = atTop(q.right, &rs);
        }
        // The row holding the band bottom belongs to the band below, and no
        // row past the clip's last row is painted.
        if (!inclusive) --i;
        i = std::min(i, lastClipRow);
        if (i < o) continue;
        // When the right edge starts a full pixel or more left of the left one, the band is kept
        // only if the slopes differ, since the edges may still meet further down.
        if (!(lx < rx + 32768 || (ls != rs && i >= o))) continue;
        // Rows where the right boundary lies left of the left one paint
        // nothing; the right edge is not moved, so the rows below keep it.
        if ((ls == 0 && rs == 0) || o == i) {
            const long long x = lx / 32768;
            const long long width = rx / 32768 - x + 1;
            if (width < 1) continue;
            if (!Command(2, {Saturate(x), Saturate(o), Saturate(width), Saturate(i - o + 1)})) return false;
        } else {
            // Carries first and last row, both x values on the first row, and the change of each
            // per row.
            if (!Command(7, {Saturate(o), Saturate(i), Saturate(lx), Saturate(rx), Saturate(ls), Saturate(rs)})) {
                return false;
            }
        }
        // Counts accepted pieces, so a clipped band may add several or none.
        ++emitted;
    }
    return true;
}

// ---- PDLFigurePaint -----------------------------------------------------------------

struct PDLFigurePaint::Edge {
    TrapezoidEdge line;  // top point first
    // 1 for an edge that ran upward in the outline, -1 for downward. Under even-odd it is 0, so
    // that each pair of edges closes by itself in Sweep.
    INT direction;
    double xTop, xBottom;  // at the current band's top and bottom
};

PDLFigurePaint::PDLFigurePaint(UINT yResolution, PDLEditCoreIF* core) : core_(core) { SetResolution(yResolution); }

PDLFigurePaint::~PDLFigurePaint()
{
    if (edges_ != nullptr) PdlFree(edges_);
    if (active_ != nullptr) PdlFree(active_);
    if (ys_ != nullptr) PdlFree(ys_);
}

// Edges are snapped with this shift, while EmitTrapezoid divides by the core's. Given different
// resolutions, the bands would end between rows.
void PDLFigurePaint::SetResolution(UINT yResolution)
{
    yResolution_ = yResolution;
    yShift_ = ResolutionShift(yResolution);
}

// Makes room for the given number of edges, with two y values for each. Contents are not carried
// over, so it has to run before edges are built.
bool PDLFigurePaint::Reserve(UINT edges)
{
    if (edges <= capacity_) return true;
    // Sizes beyond the 32-bit allocator are refused, not wrapped.
    if (edges > 0x7FFFFF00u / sizeof(Edge)) return false;
    if (edges_ != nullptr) PdlFree(edges_);
    if (active_ != nullptr) PdlFree(active_);
    if (ys_ != nullptr) PdlFree(ys_);
    edges_ = static_cast<Edge*>(PdlAlloc(edges * sizeof(Edge), kPdlScratchFlags));
    active_ = static_cast<Edge**>(PdlAlloc(edges * sizeof(Edge*), kPdlScratchFlags));
    ys_ = static_cast<INT*>(PdlAlloc(edges * 2 * sizeof(INT), kPdlScratchFlags));
    if (edges_ == nullptr || active_ == nullptr || ys_ == nullptr) {
        ReportMemPoolGetError();
        if (edges_ != nullptr) PdlFree(edges_);
        if (active_ != nullptr) PdlFree(active_);
        if (ys_ != nullptr) PdlFree(ys_);
        // Null pointers and zero capacity let the destructor and a later Reserve start from a
        // clean state after a failure.
        edges_ = nullptr;
        active_ = nullptr;
        ys_ = nullptr;
        capacity_ = 0;
        return false;
    }
    capacity_ = edges;
    return true;
}

namespace {

// A checked walk over the integer figure stream.
struct StreamReader {
    const INT* v;
    UINT count;
    UINT pos = 0;
    bool ok = true;
    INT Next()
    {
        // Past the end it returns 0 and clears ok for good, so callers can read several values and
        // test once.
        if (pos >= count) {
            ok = false;
            return 0;
        }
        return v[pos++];
    }
};

// One figure of the stream: where its runs start and how many points it has.
struct FigureSpan {
    UINT runsAt;
    INT runCount;
    INT filled;
    UINT points;
    INT firstRunPoints;
};

// Reads a figure header and skips its runs; false on a malformed stream.
bool ReadFigure(StreamReader& r, FigureSpan* f)
{
    f->runCount = r.Next();
    f->filled = r.Next();
    r.Next();  // closed
    f->runsAt = r.pos;
    f->points = 0;
    f->firstRunPoints = 0;
    if (!r.ok || f->runCount < 0) return false;
    for (INT k = 0; k < f->runCount; ++k) {
        const INT n = r.Next();
        r.Next();  // stroked
        // The remaining length is halved instead of doubling n, which could overflow for a large
        // count.
        if (!r.ok || n < 0 || static_cast<UINT>(n) > (r.count - r.pos) / 2) return false;
        if (k == 0) f->firstRunPoints = n;
        r.pos += static_cast<UINT>(n) * 2;
        f->points += static_cast<UINT>(n);
    }
    r.Next();  // the figure's 0
    return r.ok;
}

// Does no bounds checks, so the span must come from a ReadFigure that returned true. After a run's
// points, pos is at the next run's header.
template <class F>
void ForEachPoint(const INT* v, const FigureSpan& f, F&& visit)
{
    UINT pos = f.runsAt;
    for (INT k = 0; k < f.runCount; ++k) {
        const INT n = v[pos];
        pos += 2;
        for (INT j = 0; j < n; ++j, pos += 2) visit(v[pos], v[pos + 1]);
    }
}

}  // namespace

// Joins the runs of a figure into one closed outline and sweeps all filled figures together, so
// that holes and overlaps follow the fill rule. The first pass checks the whole stream and counts;
// nothing is painted if it is malformed.
bool PDLFigurePaint::FillStream(const INT* stream, UINT count)
{
    StreamReader r{stream, count};
    const INT figures = r.Next();
    const INT evenOdd = r.Next();
    if (!r.ok || figures < 0) return false;
    // Pass 1: the edges to reserve.
    const UINT start = r.pos;
    unsigned long long total = 0;
    for (INT f = 0; f < figures; ++f) {
        FigureSpan span{};
        if (!ReadFigure(r, &span)) return false;
        if (span.filled == 0 || (span.runCount == 1 && span.points == 1)) continue;
        total += span.points;  // one more than the chain's edges: the closing edge
    }
    if (total == 0) return true;
    if (total > 0xFFFFFFF0ull || !Reserve(static_cast<UINT>(total))) {
        if (total > 0xFFFFFFF0ull) ReportMemPoolGetError();
        return false;
    }
    // Pass 2: edges of every filled figure.
    r.pos = start;
    const INT s = yShift_;
    UINT n = 0;
    for (INT f = 0; f < figures; ++f) {
        FigureSpan span{};
        ReadFigure(r, &span);
        // Has to skip the same figures as the first pass, or more edges could be written than were
        // reserved.
        if (span.filled == 0 || (span.runCount == 1 && span.points == 1) || span.points == 0) continue;
        bool first = true;
        INT fx = 0, fy = 0, px = 0, py = 0;
        const auto edgeTo = [&](INT x, INT y) {
            // Both ends move to their row top, and an edge that ends up flat is dropped. With s =
            // 4, a step from y 40 to y 10 becomes an edge from 32 to 0, stored with 0 on top and
            // marked as upward.
            const long long sy0 = SnapDown(py, s), sy1 = SnapDown(y, s);
            if (sy0 != sy1) {
                Edge& e = edges_[n++];
                const bool up = sy1 < sy0;
                e.line = up ? TrapezoidEdge{x, static_cast<INT>(sy1), px, static_cast<INT>(sy0)}
                            : TrapezoidEdge{px, static_cast<INT>(sy0), x, static_cast<INT>(sy1)};
                e.direction = evenOdd == 1 ? 0 : (up ? 1 : -1);
            }
            px = x;
            py = y;
        };
        ForEachPoint(stream, span, [&](INT x, INT y) {
            if (first) {
                fx = px = x;
                fy = py = y;
                first = false;
                return;
            }
            edgeTo(x, y);
        });
        // The outline is closed whether or not its last point repeats the first.
        edgeTo(fx, fy);
    }
    return Sweep(edges_, n, false);
}

// Paints the figures one after another, each with its own sweep, and reads past the fill rule and
// filled flag. A failure returns at once, with earlier figures already painted.
bool PDLFigurePaint::FillFigures(const INT* stream, UINT count)
{
    StreamReader r{stream, count};
    const INT figures = r.Next();
    r.Next();
    if (!r.ok || figures < 0) return false;
    const INT s = yShift_;
    for (INT f = 0; f < figures; ++f) {
        FigureSpan span{};
        if (!ReadFigure(r, &span)) return false;
        if (span.runCount < 1 || span.firstRunPoints < 2) continue;
        if (!Reserve(span.points)) return false;
        UINT n = 0;
        bool first = true;
        bool ok = true;
        INT fx = 0, fy = 0, px = 0, py = 0;
        const auto edgeTo = [&](INT x, INT y) {
            const long long sy0 = SnapDown(py, s), sy1 = SnapDown(y, s);
            if (sy0 != sy1) {
                Edge& e = edges_[n++];
                const bool up = sy1 < sy0;
                e.line = up ? TrapezoidEdge{x, static_cast<INT>(sy1), px, static_cast<INT>(sy0)}
                            : TrapezoidEdge{px, static_cast<INT>(sy0), x, static_cast<INT>(sy1)};
                e.direction = up ? 1 : -1;
            } else if (ok && !(x == px && y == py)) {
                // A piece along one row is painted at once, end to end.
                const INT row = static_cast<INT>(sy0);
                const INT lo = std::min(x, px), hi = std::max(x, px);
                const Trapezoid t{{lo, row, lo, row}, {hi, row, hi, row}, row, row};
                ok = core_->EmitTrapezoid(t, true);
            }
            px = x;
            py = y;
        };
        ForEachPoint(stream, span, [&](INT x, INT y) {
            if (first) {
                fx = px = x;
                fy = py = y;
                first = false;
                return;
            }
            edgeTo(x, y);
        });
        edgeTo(fx, fy);
        if (!ok || !Sweep(edges_, n, true)) return false;
    }
    return true;
}

// Walks down band by band, from a to c, where no edge starts, ends or changes order on a row top
// inside. Edges must have y0 < y1 on the row grid, and Reserve must have made room for n of them.
bool PDLFigurePaint::Sweep(Edge* edges, UINT n, bool inclusive)
{
    if (n == 0) return true;
    const INT s = yShift_;
    const long long row = 1LL << s;
    std::sort(edges, edges + n, [](const Edge& a, const Edge& b) { return a.line.y0 < b.line.y0; });
    // The band boundaries that the end points give.
    UINT ny = 0;
    for (UINT k = 0; k < n; ++k) {
        ys_[ny++] = edges[k].line.y0;
        ys_[ny++] = edges[k].line.y1;
    }
    std::sort(ys_, ys_ + ny);
    ny = static_cast<UINT>(std::unique(ys_, ys_ + ny) - ys_);

    UINT next = 0;     // first edge not yet active
    UINT yi = 0;       // position in the y list
    UINT active = 0;
    long long a = ys_[0];
    // Edges that leave the same vertex tie at the top, so their x at the band's bottom decides.
    const auto byTop = [](const Edge* p, const Edge* q) {
        return p->xTop < q->xTop || (p->xTop == q->xTop && p->xBottom < q->xBottom);
    };
    while (true) {
        UINT kept = 0;
        for (UINT k = 0; k < active; ++k) {
            // An edge covers [y0, y1), so one ending at a is out before the edges starting there
            // come in.
            if (active_[k]->line.y1 > a) active_[kept++] = active_[k];
        }
        active = kept;
        while (next < n && edges[next].line.y0 <= a) {
            if (edges[next].line.y1 > a) active_[active++] = &edges[next];
            ++next;
        }
        while (yi < ny && ys_[yi] <= a) ++yi;
        if (active == 0) {
            if (next >= n) return true;
            // Nothing is open at this height: jump over the gap to the next edge's top.
            a = edges[next].line.y0;
            continue;
        }
        long long c = yi < ny ? ys_[yi] : a + row;
        for (UINT k = 0; k < active; ++k) {
            Edge* e = active_[k];
            e->xTop = EdgeX(e->line, static_cast<double>(a));
            e->xBottom = EdgeX(e->line, static_cast<double>(c));
        }
        // The order is carried over from the band above, so a short list is usually nearly sorted
        // and insertion is cheap.
        if (active <= 32) {
            for (UINT k = 1; k < active; ++k) {
                Edge* e = active_[k];
                UINT j = k;
                while (j > 0 && byTop(e, active_[j - 1])) {
                    active_[j] = active_[j - 1];
                    --j;
                }
                active_[j] = e;
            }
        } else {
            std::sort(active_, active_ + active, byTop);
        }
        // Edges that swap places before c cross: the band ends at the first
        // crossing, raised to the row grid, so that no row top of the band
        // sees two edges out of order.
        const long long bandBottom = c;
        for (UINT k = 0; k + 1 < active; ++k) {
            const Edge* p = active_[k];
            const Edge* q = active_[k + 1];
            const double dt = q->xTop - p->xTop, db = q->xBottom - p->xBottom;
            if (!(db < 0)) continue;
            // dt is the gap at the top and db the negative gap at the bottom. In a band from 0 to
            // 64 with dt = 10 and db = -30 the edges meet at 64 * 10 / 40 = 16.
            const double y = static_cast<double>(a) + static_cast<double>(bandBottom - a) * dt / (dt - db);
            long long g = SnapUp(static_cast<long long>(std::ceil(y)), s);
            // At least one row has to be used up, or the loop would stay at the same a.
            if (g <= a) g = a + row;
            if (g < c) c = g;
        }
        // Pairs of edges bound the filled area; with non-zero, the pairs
        // between an opening and a closing one are enclosed.
        INT sum = 0;
        const Edge* open = nullptr;
        for (UINT k = 0; k + 1 < active; k += 2) {
            if (sum == 0) open = active_[k];
            // Directions 1, 1, -1, -1 sum to 2 and then 0, giving one trapezoid from the first
            // edge to the fourth. Directions 1, -1, 1, -1 close at each pair and give two.
            sum += active_[k]->direction + active_[k + 1]->direction;
            if (sum == 0) {
                const Trapezoid t{open->line, active_[k + 1]->line, static_cast<INT>(a), static_cast<INT>(c)};
                if (!core_->EmitTrapezoid(t, inclusive)) return false;
            }
        }
        a = c;
    }
}
