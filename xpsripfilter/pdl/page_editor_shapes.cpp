// How drawing commands become records: clipping to the layers and splitting
// at band boundaries.
#include <algorithm>
#include <climits>

#include "xpsripfilter/pdl/page_editor.h"

namespace {

// X coordinates of the slanted shapes carry 15 fraction bits, so x >> 15 is the pixel column and
// 3.5 pixels is 0x1C000. Rows are plain integers.
constexpr long long kOnePixel = 0x8000;

// C++ division cuts toward zero, which would shift results on the negative side by one. Here -7 /
// 2 gives q = -3 with a remainder and unlike signs, so the result is -4. The divisor must not be
// zero.
long long FloorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Negating twice turns rounding down into rounding up: 7 / 2 becomes -FloorDiv(-7, 2) = 4.
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// Values beyond 32 bits stick at the nearest limit instead of wrapping round to the other side of
// the page.
int32_t Fix32(long long v) { return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

bool FitsI16(long long v) { return v >= INT16_MIN && v <= INT16_MAX; }

// A seam's two x differ by at most one pixel after this.
void MendSeam(long long& last, long long& next)
{
    // Two pieces meet on neighbouring rows, and a shallow edge can jump many pixels between them.
    // A larger jump is pulled in around its midpoint, leaving exactly one pixel. With last = 0 and
    // next = 0x20000 the midpoint is 0x10000, so the ends become 0xC000 and 0x14000.
    const long long d = next - last;
    if (d <= kOnePixel && d >= -kOnePixel) return;
    const long long mid = FloorDiv(last + next, 2);
    if (last <= next) {
        last = mid - 0x4000;
        next = mid + 0x4000;
    } else {
        last = mid + 0x4000;
        next = mid - 0x4000;
    }
}

}  // namespace

// Gives the x of the edge on a row by straight interpolation, rounded down on both sides of zero.
// An edge from x 0 to x -10 over 4 rows is at -3 on its second row.
long long PageEditor::Edge::At(long long row) const
{
    // A one-row edge has no slope to divide by: its own row answers with x0, any later row with
    // x1.
    if (y1 == y0) return row <= y0 ? x0 : x1;
    return x0 + FloorDiv((x1 - x0) * (row - y0), y1 - y0);
}

// ---- rectangles ------------------------------------------------------------

INT PageEditor::FillRectangle(INT x, INT y, INT width, INT height)
{
    if (!Recording()) return -1;
    if (width <= 0 || height <= 0) return 0;
    long long l = static_cast<long long>(x) - deviceOriginX_;
    long long t = static_cast<long long>(y) - deviceOriginY_;
    long long r = l + width;
    long long b = t + height;
    if (r <= clipLeft_) return 0;
    l = std::max<long long>({l, clipLeft_, layers_->leftX});
    r = std::min<long long>({r, clipRight_, static_cast<long long>(layers_->leftX) + layers_->width});
    if (r <= l) return 0;
    t = std::max(t, LayerTop());
    b = std::min(b, LayerBottom());
    if (b <= t) return 0;
    // The bottom is exclusive, so the last touched band is that of row b - 1. Using b would add an
    // empty record whenever a rectangle ends exactly on a band boundary.
    const INT b0 = std::max(BandOf(t), firstBand_);
    const INT b1 = std::min(BandOf(b - 1), lastBand_);
    for (INT band = b0; band <= b1; ++band) {
        const long long bandTop = BandFirstRow(band);
        // Rows are stored relative to their band. With bands of 64 rows starting at row 0, rows 60
        // to 69 become firstRow 60, rowCount 4 in band 0 and firstRow 0, rowCount 6 in band 1.
        const long long rowTop = std::max(t, bandTop);
        const long long rowBottom = std::min(b, bandTop + layers_->rowsPerBand);
        BYTE* p = EmitRecord(band, 16);
        // Records already written to earlier bands are not taken back here when a later band
        // fails.
        if (p == nullptr) return -1;
        dl::RectRecord rec{};
        rec.firstRow = static_cast<uint32_t>(rowTop - bandTop);
        rec.rowCount = static_cast<uint32_t>(rowBottom - rowTop);
        // Clipping has put l at or right of the layer's left side and r within its width, so
        // neither value is negative. The cast relies on a layer width that fits 16 bits.
        rec.left = static_cast<uint16_t>(l - layers_->leftX);
        rec.width = static_cast<uint16_t>(r - l);
        dl::Write(p, rec, dl::kRect, 0);
    }
    return 0;
}

// ---- trapezoids, parallelograms, strips, triangles ---------------------------

bool PageEditor::FitsOneBand(long long yTop, long long yBottom, std::initializer_list<long long> xs) const
{
    if (yTop < LayerTop() || yBottom >= LayerBottom()) return false;
    const INT band = BandOf(yTop);
    if (BandOf(yBottom) != band || band < firstBand_ || band > lastBand_) return false;
    const long long left = static_cast<long long>(layers_->leftX) * kOnePixel;
    const long long right = left + static_cast<long long>(layers_->width) * kOnePixel;
    for (long long x : xs) {
        // The right limit is exclusive: an x exactly on it sends the shape to SplitShape.
        if (x < left || x >= right) return false;
    }
    return true;
}

// Writes one piece that lies wholly in the given band, both rows inclusive, using the smallest
// record that can describe it. The order of the tests matters, since each later case assumes that
// the earlier ones did not match.
INT PageEditor::WritePiece(INT band, long long top, long long bottom, long long lt, long long rt, long long lb,
                           long long rb)
{
    const long long bandTop = BandFirstRow(band);
    const long long shift = static_cast<long long>(layers_->leftX) * kOnePixel;
    // Records hold x relative to the layer's left side. The subtraction is the same for all four,
    // so the comparisons below are unaffected.
    lt -= shift;
    rt -= shift;
    lb -= shift;
    rb -= shift;
    const auto rowOf = [&](long long r) { return static_cast<uint32_t>(r - bandTop); };
    const auto line = [&](long long xTop, long long xBottom) -> INT {
        BYTE* p = EmitRecord(band, 20);
        if (p == nullptr) return -1;
        dl::Write(p, dl::LineRecord{{}, rowOf(top), rowOf(bottom), Fix32(xTop), Fix32(xBottom)}, dl::kLine, 0);
        return 0;
    };
    // On a single row there is no slope left, so the piece becomes a line whose two x are the ends
    // of everything covered. Top x of 2 and 4 pixels with bottom x of 3 and 6 give a line from 2
    // to 6; a span of no width is stretched to one pixel.
    if (top == bottom) {
        const long long left = std::min(lt, lb);
        const long long right = std::max(rt, rb);
        return left == right ? line(left, left + kOnePixel) : line(left, right);
    }
    // Both ends without width make a line. This must be tested before the triangle case, whose
    // condition would match it too.
    if (lt == rt && lb == rb) return line(lt, lb);
    if (lt == rt || lb == rb) {
        // One horizontal edge has shrunk to a point: a triangle with its apex there.
        const bool apexTop = lt == rt;
        BYTE* p = EmitRecord(band, 24);
        if (p == nullptr) return -1;
        dl::TriangleRecord rec{};
        // The triangle record names its apex and base rows separately, so an apex at the bottom is
        // stored with apexRow greater than baseRow.
        rec.apexRow = rowOf(apexTop ? top : bottom);
        rec.baseRow = rowOf(apexTop ? bottom : top);
        rec.apexX = Fix32(apexTop ? lt : lb);
        rec.baseX1 = Fix32(apexTop ? lb : lt);
        rec.baseX2 = Fix32(apexTop ? rb : rt);
        dl::Write(p, rec, dl::kTriangle, 0);
        return 0;
    }
    // Equal widths at top and bottom mean parallel sides. The bottom right x is left out, as it
    // follows from lb + (rt - lt), which saves 4 bytes against the trapezoid.
    if (rt - lt == rb - lb) {
        BYTE* p = EmitRecord(band, 24);
        if (p == nullptr) return -1;
        dl::Write(p, dl::ParallelogramRecord{{}, rowOf(top), rowOf(bottom), Fix32(lt), Fix32(rt), Fix32(lb)},
                  dl::kParallelogram, 0);
        return 0;
    }
    BYTE* p = EmitRecord(band, 28);
    if (p == nullptr) return -1;
    dl::Write(p, dl::TrapezoidRecord{{}, rowOf(top), rowOf(bottom), Fix32(lt), Fix32(rt), Fix32(lb), Fix32(rb)},
              dl::kTrapezoid, 0);
    return 0;
}

// Cuts a shape at band boundaries and hands each slice to WritePiece. Rows are inclusive and yTop
// must not be below yBottom. Only rows are clipped here; x values leave as computed, even outside
// the layer.
INT PageEditor::SplitShape(long long yTop, long long yBottom, const Edge& left, const Edge& right)
{
    long long top = std::max(yTop, LayerTop());
    long long bottom = std::min(yBottom, LayerBottom() - 1);
    if (bottom < top) return 0;
    const INT b0 = std::max(BandOf(top), firstBand_);
    const INT b1 = std::min(BandOf(bottom), lastBand_);
    // The shape has rows inside the layers, but none in the bands being recorded.
    if (b1 < b0) return 0;
    // After the bands are limited, the rows must follow, or the first and last slices would reach
    // into bands that are not recorded.
    top = std::max(top, BandFirstRow(b0));
    bottom = std::min(bottom, BandFirstRow(b1) + layers_->rowsPerBand - 1);
    struct Part {
        long long top, bottom, lt, rt, lb, rb;
    };
    // The x values come from the whole edges, not from the clipped rows, so a slice keeps the
    // slope the full shape has.
    const auto partOf = [&](INT band) {
        Part p;
        p.top = std::max(top, BandFirstRow(band));
        p.bottom = std::min(bottom, BandFirstRow(band) + layers_->rowsPerBand - 1);
        p.lt = left.At(p.top);
        p.rt = right.At(p.top);
        p.lb = left.At(p.bottom);
        p.rb = right.At(p.bottom);
        // On a one-row edge At returns x0 for the row, which would make the bottom pair a copy of
        // the top one and lose x1. The test looks at the whole shape: a one-row slice of a taller
        // shape takes its interpolated x instead.
        if (p.top == p.bottom && yTop == yBottom) {
            // A one-row shape keeps both of its x pairs.
            p.lb = left.x1;
            p.rb = right.x1;
        }
        return p;
    };
    Part current = partOf(b0);
    for (INT band = b0; band <= b1; ++band) {
        Part next{};
        if (band < b1) {
            // The next slice has to be computed before the current one is written, because mending
            // moves x values on both sides of the seam. The moved top of next is then carried into
            // the following round.
            next = partOf(band + 1);
            MendSeam(current.lb, next.lt);
            MendSeam(current.rb, next.rt);
        }
        if (WritePiece(band, current.top, current.bottom, current.lt, current.rt, current.lb, current.rb) < 0) {
            return -1;
        }
        current = next;
    }
    return 0;
}

// Rows are inclusive and may come in either order. A shape inside one band is written directly
// with its given corners; all others are split, and their slices may turn into simpler records.
INT PageEditor::FillTrapezoid(INT yTop, INT yBottom, INT xTopLeft, INT xTopRight, INT xBottomLeft, INT xBottomRight)
{
    if (!Recording()) return -1;
    const long long ox = static_cast<long long>(deviceOriginX_) * kOnePixel;
    long long t = static_cast<long long>(yTop) - deviceOriginY_, b = static_cast<long long>(yBottom) - deviceOriginY_;
    long long tl = xTopLeft - ox, tr = xTopRight - ox, bl = xBottomLeft - ox, br = xBottomRight - ox;
    // Each row keeps its own x pair, so swapping the rows alone would mirror the slant.
    if (t > b) {
        std::swap(t, b);
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    // This path writes a full trapezoid record even for degenerate corners; only WritePiece looks
    // for smaller forms.
    if (FitsOneBand(t, b, {tl, tr, bl, br})) {
        const INT band = BandOf(t);
        const long long bandTop = BandFirstRow(band);
        const long long shift = static_cast<long long>(layers_->leftX) * kOnePixel;
        BYTE* p = EmitRecord(band, 28);
        if (p == nullptr) return -1;
        dl::Write(p,
                  dl::TrapezoidRecord{{}, static_cast<uint32_t>(t - bandTop), static_cast<uint32_t>(b - bandTop),
                                      Fix32(tl - shift), Fix32(tr - shift), Fix32(bl - shift), Fix32(br - shift)},
                  dl::kTrapezoid, 0);
        return 0;
    }
    return SplitShape(t, b, Edge{t, b, tl, bl}, Edge{t, b, tr, br});
}

INT PageEditor::FillParallelogram(INT yTop, INT yBottom, INT xTopLeft, INT xTopRight, INT xBottomLeft)
{
    if (!Recording()) return -1;
    const long long ox = static_cast<long long>(deviceOriginX_) * kOnePixel;
    long long t = static_cast<long long>(yTop) - deviceOriginY_, b = static_cast<long long>(yBottom) - deviceOriginY_;
    long long tl = xTopLeft - ox, tr = xTopRight - ox, bl = xBottomLeft - ox;
    // The fourth corner follows from the top width: corners 1, 5 and 3 give 7. It has to be known
    // before the swap, because an upside-down shape needs it as its new top right.
    long long br = bl + (tr - tl);
    if (t > b) {
        std::swap(t, b);
        std::swap(tl, bl);
        std::swap(tr, br);
    }
    // The derived corner is tested as well, since it can lie outside the layer when the three
    // given ones do not.
    if (FitsOneBand(t, b, {tl, tr, bl, br})) {
        const INT band = BandOf(t);
        const long long bandTop = BandFirstRow(band);
        const long long shift = static_cast<long long>(layers_->leftX) * kOnePixel;
        BYTE* p = EmitRecord(band, 24);
        if (p == nullptr) return -1;
        dl::Write(p,
                  dl::ParallelogramRecord{{}, static_cast<uint32_t>(t - bandTop), static_cast<uint32_t>(b - bandTop),
                                          Fix32(tl - shift), Fix32(tr - shift), Fix32(bl - shift)},
                  dl::kParallelogram, 0);
        return 0;
    }
    return SplitShape(t, b, Edge{t, b, tl, bl}, Edge{t, b, tr, br});
}

// Records a shape without width of its own: one x for the top row and one for the bottom.
INT PageEditor::FillStrip(INT yTop, INT yBottom, INT xTop, INT xBottom)
{
    if (!Recording()) return -1;
    const long long ox = static_cast<long long>(deviceOriginX_) * kOnePixel;
    long long t = static_cast<long long>(yTop) - deviceOriginY_, b = static_cast<long long>(yBottom) - deviceOriginY_;
    long long xt = xTop - ox, xb = xBottom - ox;
    if (t > b) {
        std::swap(t, b);
        std::swap(xt, xb);
    }
    if (FitsOneBand(t, b, {xt, xb})) {
        const INT band = BandOf(t);
        const long long bandTop = BandFirstRow(band);
        const long long shift = static_cast<long long>(layers_->leftX) * kOnePixel;
        BYTE* p = EmitRecord(band, 20);
        if (p == nullptr) return -1;
        dl::Write(p,
                  dl::LineRecord{{}, static_cast<uint32_t>(t - bandTop), static_cast<uint32_t>(b - bandTop),
                                 Fix32(xt - shift), Fix32(xb - shift)},
                  dl::kLine, 0);
        return 0;
    }
    // The same edge serves as left and right, and seams are mended alike on both. The two
    // therefore stay equal, and WritePiece turns every slice into a line.
    const Edge edge{t, b, xt, xb};
    return SplitShape(t, b, edge, edge);
}

// The apex may lie above or below the base. The direct record stores both rows by role and needs
// no swapping; only the band test needs them sorted as t and b.
INT PageEditor::FillTriangle(INT yApex, INT yBase, INT xApex, INT xBase1, INT xBase2)
{
    if (!Recording()) return -1;
    const long long ox = static_cast<long long>(deviceOriginX_) * kOnePixel;
    const long long ya = static_cast<long long>(yApex) - deviceOriginY_;
    const long long yb = static_cast<long long>(yBase) - deviceOriginY_;
    const long long xa = xApex - ox;
    long long x1 = xBase1 - ox, x2 = xBase2 - ox;
    const long long t = std::min(ya, yb), b = std::max(ya, yb);
    if (FitsOneBand(t, b, {xa, x1, x2})) {
        const INT band = BandOf(t);
        const long long bandTop = BandFirstRow(band);
        const long long shift = static_cast<long long>(layers_->leftX) * kOnePixel;
        BYTE* p = EmitRecord(band, 24);
        if (p == nullptr) return -1;
        dl::Write(p,
                  dl::TriangleRecord{{}, static_cast<uint32_t>(ya - bandTop), static_cast<uint32_t>(yb - bandTop),
                                     Fix32(xa - shift), Fix32(x1 - shift), Fix32(x2 - shift)},
                  dl::kTriangle, 0);
        return 0;
    }
    // SplitShape expects its first edge to be the left one, so the base ends are sorted before the
    // two edges are built.
    if (x1 > x2) std::swap(x1, x2);
    // Both edges meet at the apex. The slice holding it comes out as a triangle, and slices away
    // from it as trapezoids, unless they shrink to a simpler form.
    if (ya <= yb) return SplitShape(ya, yb, Edge{ya, yb, xa, x1}, Edge{ya, yb, xa, x2});
    return SplitShape(yb, ya, Edge{yb, ya, x1, xa}, Edge{yb, ya, x2, xa});
}

// ---- edge pairs --------------------------------------------------------------

INT PageEditor::FillEdgePair(INT yTop, INT yBottom, INT xLeft, INT xRight, INT dxLeft, INT dxRight)
{
    if (!Recording()) return -1;
    long long top = static_cast<long long>(yTop) - deviceOriginY_;
    long long bottom = static_cast<long long>(yBottom) - deviceOriginY_;
    if (bottom < top) return 0;
    // Device origin and layer offset are removed together, so from here on x runs from 0 to the
    // layer width.
    const long long shift = (static_cast<long long>(deviceOriginX_) + layers_->leftX) * kOnePixel;
    long long xl = xLeft - shift, xr = xRight - shift;
    const long long dl_ = dxLeft, dr = dxRight;
    long long first = LayerTop(), last = LayerBottom() - 1;
    if (firstBand_ > 0) first = std::max(first, BandFirstRow(firstBand_));
    last = std::min(last, BandFirstRow(lastBand_) + layers_->rowsPerBand - 1);
    // Skipped rows still move the edges. With top = -3, first = 0 and a step of 0x4000, the edge
    // advances by 0xC000, one and a half pixels.
    if (top < first) {
        xl += dl_ * (first - top);
        xr += dr * (first - top);
        top = first;
    }
    bottom = std::min(bottom, last);
    if (bottom < top) return 0;
    const long long limit = layers_->width;
    // The shift rounds down, so a left edge just below 0 counts as column -1 and not as column 0.
    const auto partial = [&](long long l, long long r) { return (l >> 15) < 0 || (r >> 15) >= limit; };
    // Writes one row as a rectangle clamped to the layer. Both columns are inclusive, hence the +
    // 1: columns -2 to 4 become left 0, width 5. Edges that have crossed draw nothing.
    const auto singleRow = [&](long long row, long long l, long long r) -> INT {
        const long long cl = std::clamp<long long>(l >> 15, 0, limit - 1);
        const long long cr = std::clamp<long long>(r >> 15, 0, limit - 1);
        if (cr < cl) return 0;
        const INT band = BandOf(row);
        const long long bandTop = BandFirstRow(band);
        BYTE* p = EmitRecord(band, 16);
        if (p == nullptr) return -1;
        dl::Write(p,
                  dl::RectRecord{{}, static_cast<uint32_t>(row - bandTop), 1, static_cast<uint16_t>(cl),
                                 static_cast<uint16_t>(cr - cl + 1)},
                  dl::kRect, 0);
        return 0;
    };

    // The rows that touch the page form one run: where the right edge is at
    // or right of 0 and the left edge left of the limit. Found by division,
    // so that a long pair off the page costs nothing.
    long long kFirst = 0, kLast = bottom - top;
    const auto atLeast = [&](long long x0, long long slope, long long bound) {
        // rows k with x0 + slope k >= bound
        if (slope == 0) {
            // A vertical edge satisfies the bound on all rows or on none. As kFirst is never
            // negative, kLast = -1 empties the run.
            if (x0 < bound) kLast = -1;
        } else if (slope > 0) {
            // A rising edge cuts rows off the start. From x0 = -10 with slope 4 and bound 0,
            // ceil(10 / 4) = 3: row 2 is still at -2, row 3 at 2.
            kFirst = std::max(kFirst, CeilDiv(bound - x0, slope));
        } else {
            // A falling edge cuts rows off the end. From x0 = 10 with slope -4 and bound 0,
            // floor(10 / 4) = 2: row 2 is at 2, row 3 already at -2.
            kLast = std::min(kLast, FloorDiv(x0 - bound, -slope));
        }
    };
    const auto below = [&](long long x0, long long slope, long long bound) {
        // rows k with x0 + slope k < bound, that is <= bound - 1
        atLeast(-x0, -slope, 1 - bound);
    };
    atLeast(xr, dr, 0);
    below(xl, dl_, limit * kOnePixel);
    if (kFirst > kLast) return 0;
    xl += dl_ * kFirst;
    xr += dr * kFirst;
    // kLast counts from the old top, so bottom must be set before top moves.
    bottom = top + kLast;
    top += kFirst;
    const long long xlb = xl + dl_ * (bottom - top), xrb = xr + dr * (bottom - top);
    // A first row that sticks out of the layer goes out as a clamped rectangle, and the edges then
    // step one row down to stay matched with top.
    if (partial(xl, xr)) {
        if (singleRow(top, xl, xr) < 0) return -1;
        xl += dl_;
        xr += dr;
        ++top;
        if (top > bottom) return 0;
    }
    // If only one row is left, the loop below sends it through singleRow, which clamps it anyway,
    // so it must not be split off here as well.
    const bool lastPartial = top < bottom && partial(xlb, xrb);
    const long long middleBottom = lastPartial ? bottom - 1 : bottom;

    for (long long row = top; row <= middleBottom;) {
        const INT band = BandOf(row);
        const long long bandTop = BandFirstRow(band);
        const long long sliceBottom = std::min(middleBottom, bandTop + layers_->rowsPerBand - 1);
        const long long steps = row - top;
        // Each slice computes its start from the top row by multiplication, so slices in different
        // bands continue the same edge without gathering error.
        const long long l = xl + dl_ * steps, r = xr + dr * steps;
        const uint32_t firstRow = static_cast<uint32_t>(row - bandTop);
        const uint32_t lastRow = static_cast<uint32_t>(sliceBottom - bandTop);
        if (sliceBottom == row) {
            if (singleRow(row, l, r) < 0) return -1;
        } else {
            // An edge is whole when its step has no fraction bits and both numbers fit 16 bits.
            // The start's own fraction can be dropped, because whole steps never change it: from
            // 0x1C000 in steps of 0x10000 the columns are 3, 5, 7 either way.
            const bool leftWhole = (dl_ & 0x7FFF) == 0 && FitsI16(l >> 15) && FitsI16(dl_ >> 15);
            const bool rightWhole = (dr & 0x7FFF) == 0 && FitsI16(r >> 15) && FitsI16(dr >> 15);
            // Each whole edge takes 4 bytes instead of 8, giving records of 20, 24 or 28 bytes.
            if (leftWhole && rightWhole) {
                BYTE* p = EmitRecord(band, 20);
                if (p == nullptr) return -1;
                dl::Write(p,
                          dl::EdgeWholeRecord{{}, firstRow, lastRow, static_cast<int16_t>(l >> 15),
                                              static_cast<int16_t>(dl_ >> 15), static_cast<int16_t>(r >> 15),
                                              static_cast<int16_t>(dr >> 15)},
                          dl::kEdgeWhole, 0);
            } else if (rightWhole) {
                BYTE* p = EmitRecord(band, 24);
                if (p == nullptr) return -1;
                dl::Write(p,
                          dl::EdgeRightWholeRecord{{}, firstRow, lastRow, Fix32(l), Fix32(dl_),
                                                   static_cast<int16_t>(r >> 15), static_cast<int16_t>(dr >> 15)},
                          dl::kEdgeRightWhole, 0);
            } else if (leftWhole) {
                BYTE* p = EmitRecord(band, 24);
                if (p == nullptr) return -1;
                dl::Write(p,
                          dl::EdgeLeftWholeRecord{{}, firstRow, lastRow, static_cast<int16_t>(l >> 15),
                                                  static_cast<int16_t>(dl_ >> 15), Fix32(r), Fix32(dr)},
                          dl::kEdgeLeftWhole, 0);
            } else {
                BYTE* p = EmitRecord(band, 28);
                if (p == nullptr) return -1;
                dl::Write(p, dl::EdgeFixedRecord{{}, firstRow, lastRow, Fix32(l), Fix32(dl_), Fix32(r), Fix32(dr)},
                          dl::kEdgeFixed, 0);
            }
        }
        row = sliceBottom + 1;
    }
    // The last row is written after the middle ones, so records follow the rows from top to
    // bottom.
    if (lastPartial && singleRow(bottom, xlb, xrb) < 0) return -1;
    return 0;
}

// ---- run lists ---------------------------------------------------------------

namespace {

// Rows per run-list record: keeps every encoding's length inside 16 bits.
constexpr INT kRunListChunkRows = 8192;

}  // namespace

// Writes rows that lie in one band, each a left and right x, as differences from the row before.
// Encoding 0 uses words, 1 bytes and 2 half bytes. At least one row is required, as row 0 is read
// without a test.
INT PageEditor::RunListSlice(INT encoding, INT band, long long firstRow, INT rows, const USHORT* pairs)
{
    const long long bandTop = BandFirstRow(band);
    const auto left = [&](INT i) { return static_cast<INT>(pairs[2 * i]) - layers_->leftX; };
    const auto right = [&](INT i) { return static_cast<INT>(pairs[2 * i + 1]) - layers_->leftX; };
    // A delta that the compact encodings cannot hold sends the slice as words.
    if (encoding != 0) {
        // One step out of range sends the whole slice as words, not as the next wider form. With
        // encoding 2, left values 100, 105, 120 have steps 5 and 15, and 15 is over 7.
        const INT lo = encoding == 1 ? -128 : -8, hi = encoding == 1 ? 127 : 7;
        for (INT i = 1; i < rows; ++i) {
            const INT dL = left(i) - left(i - 1), dR = right(i) - right(i - 1);
            if (dL < lo || dL > hi || dR < lo || dR > hi) {
                encoding = 0;
                break;
            }
        }
    }
    const uint32_t first = static_cast<uint32_t>(firstRow - bandTop);
    const dl::RunListRecord head{{}, first, first + static_cast<uint32_t>(rows - 1)};
    if (encoding == 0) {
        const UINT length = 12 + 4 * static_cast<UINT>(rows);
        BYTE* p = EmitRecord(band, length);
        if (p == nullptr) return -1;
        dl::Write(p, head, dl::kRunWords, 0, static_cast<uint16_t>(length));
        // Starting from 0 makes the first pair the position itself. Differences are cut to 16
        // bits, and adding them up in 16 bits gives the same positions back.
        INT prevL = 0, prevR = 0;
        for (INT i = 0; i < rows; ++i) {
            dl::Put(p + 12 + 4 * i, static_cast<uint16_t>(left(i) - prevL));
            dl::Put(p + 14 + 4 * i, static_cast<uint16_t>(right(i) - prevR));
            prevL = left(i);
            prevR = right(i);
        }
        return 0;
    }
    // The header and first pair take 16 bytes, the other rows 2 bytes or 1 byte each, and the sum
    // is rounded up to a multiple of 4. Four rows need 22 bytes as bytes, so 24, and 19 as half
    // bytes, so 20.
    const UINT length = encoding == 1 ? ((2 * static_cast<UINT>(rows) + 17) & ~3u) : ((static_cast<UINT>(rows) + 18) & ~3u);
    BYTE* p = EmitRecord(band, length);
    if (p == nullptr) return -1;
    // The rounding can leave up to 3 bytes at the end that no row writes, so the record is cleared
    // first.
    std::fill(p, p + length, BYTE{0});
    dl::Write(p, head, encoding == 1 ? dl::kRunBytes : dl::kRunNibbles, 0, static_cast<uint16_t>(length));
    dl::Put(p + 12, static_cast<uint16_t>(left(0)));
    dl::Put(p + 14, static_cast<uint16_t>(right(0)));
    for (INT i = 1; i < rows; ++i) {
        const INT dL = left(i) - left(i - 1), dR = right(i) - right(i - 1);
        if (encoding == 1) {
            p[16 + 2 * (i - 1)] = static_cast<BYTE>(dL);
            p[17 + 2 * (i - 1)] = static_cast<BYTE>(dR);
        } else {
            // The left step sits in the low half and the right step in the high half: -1 and 3
            // give 0x3F.
            p[16 + (i - 1)] = static_cast<BYTE>((dL & 0xF) | (dR & 0xF) << 4);
        }
    }
    return 0;
}

// Clips a run list to the recorded rows and writes it in slices. The x values are not clipped to
// the sides.
INT PageEditor::FillRunList(INT encoding, INT yTop, INT yBottom, const USHORT* runs)
{
    if (!Recording()) return -1;
    if (encoding < 0 || encoding > 2 || runs == nullptr) {
        status_ |= kStatusInconsistent;
        return -1;
    }
    const long long t0 = static_cast<long long>(yTop) - deviceOriginY_;
    const long long b0 = static_cast<long long>(yBottom) - deviceOriginY_;
    if (b0 < t0) return 0;
    const USHORT* pairs = runs + 2;  // the leading pair is not a row
    long long top = std::max(t0, LayerTop());
    long long bottom = std::min(b0, LayerBottom() - 1);
    if (firstBand_ > 0) top = std::max(top, BandFirstRow(firstBand_));
    bottom = std::min(bottom, BandFirstRow(lastBand_) + layers_->rowsPerBand - 1);
    for (long long row = top; row <= bottom;) {
        const INT band = BandOf(row);
        const long long sliceBottom = std::min(bottom, BandFirstRow(band) + layers_->rowsPerBand - 1);
        // A slice ends at the band boundary or at the row limit, whichever comes first. In a
        // taller band the next round carries on in the same band.
        const INT rows = static_cast<INT>(std::min<long long>(sliceBottom - row + 1, kRunListChunkRows));
        // The pairs are indexed from the unclipped top, so clipped rows are passed over: with t0 =
        // -5, row 0 reads from pairs + 10.
        if (RunListSlice(encoding, band, row, rows, pairs + 2 * (row - t0)) < 0) return -1;
        row += rows;
    }
    return 0;
}

// ---- bitmaps and images ----------------------------------------------------

namespace {

// Clip bits of bitmap records.
constexpr BYTE kClipToRectangle = 1;
constexpr BYTE kClipToBand = 2;

}  // namespace

template <class F>
INT PageEditor::RecordBitmapPieces(long long l, long long t, long long r, long long b, F&& write)
{
    long long cl, ct, cr, cb;
    if (clipMode_ == 2) {
        cl = clipLeft_;
        cr = clipRight_;
        ct = LayerTop();
        cb = LayerBottom();
    } else {
        cl = rectLeft_;
        cr = rectRight_;
        ct = rectTop_;
        cb = rectBottom_;
    }
    // A box that only touches the clip area at an edge shares no pixel with it and is dropped.
    if (r <= cl || l >= cr || b <= ct || t >= cb) return 0;
    const long long top = std::max(t, LayerTop()), bottom = std::min(b, LayerBottom());
    if (bottom <= top) return 0;
    const INT b0 = std::max(BandOf(top), firstBand_);
    const INT b1 = std::min(BandOf(bottom - 1), lastBand_);
    const BYTE crossingBit = clipMode_ == 1 ? kClipToRectangle : kClipToBand;
    const bool crossesSides = l < cl || r > cr;
    for (INT band = b0; band <= b1; ++band) {
        const long long bandTop = BandFirstRow(band);
        BYTE flags = 0;
        // The bitmap sticks out of this band. With bands of 64 rows, rows 100 to 139 touch bands 1
        // and 2, and both get the bit.
        if (t < bandTop || b > bandTop + layers_->rowsPerBand) flags |= kClipToBand;
        // The sides concern every band, but the clip's top is tested only in the first band and
        // its bottom only in the last.
        if (crossesSides || (band == b0 && t < ct)) flags |= crossingBit;
        if (band == b1 && b > cb) flags |= crossingBit;
        if (write(band, bandTop, flags) < 0) return -1;
    }
    return 0;
}

// Records a bitmap that each band refers to by handle. Scale factors are limited to 1 to 255
// because the record keeps each in one byte.
INT PageEditor::DrawBitmap(INT x, INT y, PdlBitmap* bitmap, INT scaleX, INT scaleY)
{
    if (!Recording()) return -1;
    if (bitmap == nullptr || scaleX < 1 || scaleX > 255 || scaleY < 1 || scaleY > 255) {
        status_ |= kStatusInconsistent;
        return -1;
    }
    if (bitmap->width == 0) return 0;
    const long long l = static_cast<long long>(x) - deviceOriginX_, t = static_cast<long long>(y) - deviceOriginY_;
    const long long r = l + static_cast<long long>(bitmap->width) * scaleX;
    const long long b = t + static_cast<long long>(bitmap->height) * scaleY;
    const bool scaled = scaleX != 1 || scaleY != 1;
    // One registration serves all bands; a handle of 0 means failure.
    const UINT handle = page_->objects.Register(bitmap);
    if (handle == 0) {
        status_ |= kStatusFailed;
        return -1;
    }
    return RecordBitmapPieces(l, t, r, b, [&](INT band, long long bandTop, BYTE flags) -> INT {
        // The position is that of the whole bitmap seen from this band, so it is negative in each
        // band below the one where the bitmap starts.
        const int32_t row = static_cast<int32_t>(t - bandTop);
        const int32_t rx = static_cast<int32_t>(l - layers_->leftX);
        if (!scaled) {
            BYTE* p = EmitRecord(band, 16);
            if (p == nullptr) return -1;
            dl::Write(p, dl::BitmapRecord{{}, row, rx, handle}, dl::kBitmap, flags);
        } else {
            BYTE* p = EmitRecord(band, 20);
            if (p == nullptr) return -1;
            dl::Write(p,
                      dl::BitmapScaledRecord{{}, static_cast<uint8_t>(scaleX), static_cast<uint8_t>(scaleY), 0, row,
                                             rx, handle},
                      dl::kBitmapScaled, flags);
        }
        return 0;
    });
}

// Records a bitmap stored as a list of strips, placing each directly below the one before. Each
// record carries both the strip's handle and that of the whole bitmap.
INT PageEditor::DrawStripBitmap(INT x, INT y, PdlStripBitmap* strip)
{
    if (!Recording()) return -1;
    if (strip == nullptr) {
        status_ |= kStatusInconsistent;
        return -1;
    }
    if (strip->width == 0) return 0;
    const UINT handle = page_->objects.Register(strip);
    if (handle == 0) {
        status_ |= kStatusFailed;
        return -1;
    }
    const long long l = static_cast<long long>(x) - deviceOriginX_;
    long long t = static_cast<long long>(y) - deviceOriginY_;
    long long carry = 0;
    for (PdlStripBitmap::Strip* s = strip->first; s != nullptr; s = s->next) {
        // Each strip's rows are the bitmap's height scaled by its share of the
        // divisor, remainders carried to the next strip.
        long long rows = s->rows;
        if (strip->divisor > 0) {
            // With height 100, divisor 3 and three strips of one row, the results are 33, 33 and
            // 34, which add up to 100. Without the carry one row would be lost.
            const long long scaled = static_cast<long long>(strip->height) * s->rows + carry;
            rows = scaled / strip->divisor;
            carry = scaled % strip->divisor;
        }
        // A strip too thin for a row is skipped, but its remainder is already in carry and counts
        // for the next strip.
        if (rows <= 0) continue;
        const UINT dataHandle = page_->objects.RegisterRaw(s);
        if (dataHandle == 0) {
            status_ |= kStatusFailed;
            return -1;
        }
        const long long top = t;
        const INT result = RecordBitmapPieces(l, top, l + strip->width, top + rows,
                                              [&](INT band, long long bandTop, BYTE flags) -> INT {
                                                  BYTE* p = EmitRecord(band, 20);
                                                  if (p == nullptr) return -1;
                                                  dl::Write(p,
                                                            dl::StripRecord{{},
                                                                            static_cast<int32_t>(l - layers_->leftX),
                                                                            static_cast<int32_t>(top - bandTop),
                                                                            dataHandle, handle},
                                                            dl::kStrip, flags);
                                                  return 0;
                                              });
        if (result < 0) return -1;
        // The position moves on even if the strip was clipped away, since the later strips depend
        // on it.
        t += rows;
    }
    return 0;
}

// Records an image through a reference node linked to the page, which all its band records name by
// handle.
INT PageEditor::PlaceImage(INT x, INT y, INT width, INT height, INT mode, PdlRefObject* image)
{
    if (!Recording()) return -1;
    if (width <= 0 || height <= 0) return 0;
    auto* node = static_cast<PdlImageRefNode*>(PdlAlloc(sizeof(PdlImageRefNode), kPdlObjectFlags));
    if (node == nullptr) {
        ReportMemPoolGetError();
        status_ |= kStatusFailed;
        return -1;
    }
    node->image = image;
    if (image != nullptr) image->AddUse();
    node->handle = page_->objects.RegisterRaw(node);
    const auto release = [&] {
        // This also runs when registration failed, before the node was linked, so UnlinkImageRef
        // has to accept a node that is not in the list.
        page_->UnlinkImageRef(node);
        PdlFree(node);
    };
    if (node->handle == 0) {
        release();
        status_ |= kStatusFailed;
        return -1;
    }
    page_->LinkImageRef(node);
    const long long l = static_cast<long long>(x) - deviceOriginX_;
    const long long t = static_cast<long long>(y) - deviceOriginY_;
    const long long top = std::max(t, LayerTop());
    const long long bottom = std::min(t + height, LayerBottom());
    const INT b0 = std::max(BandOf(top), firstBand_);
    // If no row is left, -1 as the last band makes the test below treat the image as clipped away.
    const INT b1 = std::min(bottom > top ? BandOf(bottom - 1) : -1, lastBand_);
    if (b1 < b0) {
        release();
        return 0;
    }
    for (INT band = b0; band <= b1; ++band) {
        BYTE* p = EmitRecord(band, 28);
        if (p == nullptr) {
            // Only a failure in the first band may free the node. Later on, a record in an earlier
            // band already holds its handle.
            if (band == b0) release();
            return -1;
        }
        // The mode is split: its low byte travels as the record's flags and the rest in the record
        // itself, so 0x0305 is stored as 3 with flags 5.
        dl::Write(p,
                  dl::ImageRecord{{}, mode >> 8, static_cast<int32_t>(t - BandFirstRow(band)),
                                  static_cast<int32_t>(l - layers_->leftX), height, width, node->handle},
                  dl::kImage, static_cast<BYTE>(mode & 0xFF));
    }
    return 0;
}
