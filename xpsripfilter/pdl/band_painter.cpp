/*
 * Paints the display-list records of one band. PaintBand reads records in order, maps each opcode
 * through BandPaintTable to a handler, and stops at the first handler that returns false. State
 * records change the rule, the clip or the paint source held in PaintContext, and later shape
 * records use it, so record order matters. Sloped shapes go through EdgeWalker or through fixed
 * slopes per row, and the resulting spans reach the PatternCreator or, while a clip mask is being
 * written, the mask buffer. Positions on edges carry 15 fraction bits, so 32768 is one pixel.
 */
#include "xpsripfilter/pdl/band_painter.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "xpsripfilter/pdl/pdl_alloc.h"
#include "xpsripfilter/pdl/pdl_source_objects.h"

namespace {

// Rounds toward minus infinity, which keeps pixel columns even across zero: -1 gives -1, where a
// division would give 0. This relies on an arithmetic shift of negative values.
long long FloorShift(long long x) { return x >> 15; }

}  // namespace

// ---- edge walker ---------------------------------------------------------------

void EdgeWalker::Start(long long lt, long long rt, long long lb, long long rb, INT steps)
{
    rows = steps;
    step = 0;
    left = Edge{};
    right = Edge{};
    // A single row has no slope to follow, so it covers the full extent of both edges. F stays
    // unset, which is harmless because NextRow does not advance the edges on row 0.
    if (steps == 0) {
        left.bound = FloorShift(std::min(lt, lb));
        right.bound = FloorShift(std::max(rt, rb));
        return;
    }
    const long long n = steps;
    F = n * 65536;
    const long long half = n * 32768;
    const auto setup = [&](Edge& e, long long x0, long long x1, bool isLeft) {
        e.x1 = x1;
        const long long d = x1 >= x0 ? x1 - x0 : x0 - x1;
        const long long t = FloorShift(x0), u = x0 & 0x7FFF;
        const bool toRight = x1 >= x0;
        // At most one pixel of travel per row. Such an edge takes the column it has reached in
        // each row. With 4 steps from 0 to 2 pixels, the columns are 0, 0, 1, 1, 2.
        e.steep = d <= half;
        e.outer = false;
        if (e.steep) {
            e.bound = t;
            e.next = t;
            e.increment = 2 * d;
            e.small = 0;
            e.large = toRight ? 1 : -1;
            // The distance to the next pixel border, negated. Going left, the extra -1 means that
            // landing exactly on a border does not count as crossing it.
            e.err = toRight ? -2 * n * (32768 - u) : -2 * n * u - 1;
        } else {
            // A flat edge covers several pixels in one row, so its columns are taken where it
            // crosses between rows. q and rm describe half a row of travel, the way to the first
            // crossing; doubled, they give the whole step s with remainder a.
            const long long q = d / F, rm = d - q * F;
            long long a = 2 * rm, s = 2 * q;
            if (a >= F) {
                a -= F;
                s += 1;
            }
            e.increment = a;
            e.small = toRight ? s : -s;
            e.large = toRight ? s + 1 : -s - 1;
            if (toRight) {
                // Finds the first pixel whose centre lies beyond the crossing half a row down. A
                // left edge starts its next row there, while a right edge ends its current row one
                // pixel earlier. Both edges on one line from 0 to 4 pixels in 1 step give 0 to 1,
                // then 2 to 4.
                long long i = t + q, err = rm + 2 * n * u - half;
                while (err >= 0) {
                    ++i;
                    err -= F;
                }
                if (isLeft) {
                    e.bound = t;
                    // One step is taken back here because the advance at the end of Start adds it
                    // again for row 1.
                    e.next = i - s;
                    err -= a;
                } else {
                    --i;
                    e.bound = i > t ? i : t;
                    e.next = i;
                    // This edge looks ahead to the crossing below its row. The last row has none,
                    // so NextRow ends it at the true end point instead.
                    e.outer = true;
                }
                e.err = err;
            } else {
                // The mirror image for an edge running left, where the left side is the one that
                // looks ahead.
                long long i = t - q, err = rm - (half + 2 * n * u);
                while (err > 0) {
                    --i;
                    err -= F;
                }
                if (!isLeft) {
                    i += s;
                    err -= a;
                    e.bound = t;
                    e.next = i;
                } else {
                    ++i;
                    e.bound = i < t ? i : t;
                    e.next = i;
                    e.outer = true;
                }
                // The loop above leaves err at 0 or less. Subtracting 1 makes it strictly
                // negative, so NextRow can use the same sign test for both directions.
                e.err = err - 1;
            }
        }
    };
    setup(left, lt, lb, true);
    setup(right, rt, rb, false);
    // Edges that meet or cross in the first row collapse onto the left column.
    if (left.bound >= right.bound) right.bound = left.bound;
    // Row 0 is taken from bound, so next has to hold row 1 before the first NextRow call.
    for (Edge* e : {&left, &right}) {
        e->err += e->increment;
        if (e->err < 0) {
            e->next += e->small;
        } else {
            e->err -= F;
            e->next += e->large;
        }
    }
}

// Returns steps + 1 rows, then false. The values are plain columns, and the caller decides whether
// the right one is included. Each call moves the edges one row on, so a walker serves one pass and
// needs Start before another.
bool EdgeWalker::NextRow(INT* l, INT* r)
{
    if (step > rows) return false;
    long long L, R;
    if (step == 0) {
        L = left.bound;
        R = right.bound;
    } else {
        L = left.next;
        R = right.next;
        if (step == rows) {
            if (left.outer) L = FloorShift(left.x1);
            if (right.outer) R = FloorShift(right.x1);
        }
        // Crossed edges shrink to one column: the left one if the left edge is steep, otherwise
        // the right one.
        if (L > R) {
            if (left.steep) {
                R = L;
            } else {
                L = R;
            }
        }
        for (Edge* e : {&left, &right}) {
            e->err += e->increment;
            if (e->err < 0) {
                e->next += e->small;
            } else {
                e->err -= F;
                e->next += e->large;
            }
        }
    }
    ++step;
    *l = static_cast<INT>(L);
    *r = static_cast<INT>(R);
    return true;
}

// ---- handlers ------------------------------------------------------------------

namespace {

// Rows are checked unsigned, so a negative row counts as beyond the band.
bool RowInside(const PaintContext& c, uint32_t row) { return row < static_cast<uint32_t>(c.raster.height); }

// The all-ones pattern of period 1 that shapes written into the clip mask use.
const BYTE kAllOnesPattern[2] = {0xFF, 0xFF};
const RopPattern kMaskPattern{kAllOnesPattern, 2, 1};

// Clip state 1: spans pass the clip mask; without a clip rectangle of its own
// the creator clips to the whole page meanwhile. A failing span leaves the
// bracketing as it was changed.
template <class Spans>
bool Bracketed(PaintContext& c, Spans&& spans)
{
    if (c.clipState != 1) return spans();
    PatternCreator& pc = c.creator;
    // Saved before a page-wide rectangle may replace it, so the caller's clip returns after the
    // spans.
    const PatternCreator::ClipRect saved = pc.SaveClipRectangle();
    if (!pc.HasClipRectangle()) pc.SetClipRectangle(0, 0, c.raster.width, c.raster.height, 0);
    // Painting looks at buffer 0 alone. What was drawn into buffer 1 takes effect once
    // AndClipMasks has merged it into buffer 0.
    pc.SetClipMask(c.clipMasks[0], c.maskRowBytes);
    pc.SetClipping(true);
    if (!spans()) return false;
    pc.SetClipping(false);
    pc.RestoreClipRectangle(saved);
    return true;
}

// A walked row paints [L, R); bounds that meet paint their one column, so
// lines and points of the band splitter stay visible. Written into the clip
// mask a row covers L to R, both included.
bool WalkTrapezoid(PaintContext& c, uint32_t top, uint32_t bottom, long long lt, long long rt, long long lb,
                   long long rb)
{
    // A shape with either end row outside the band, or with its rows reversed, is skipped as a
    // whole and not cut to fit. Returning true lets the band go on.
    if (!RowInside(c, top) || !RowInside(c, bottom) || bottom < top) return true;
    EdgeWalker walker;
    walker.Start(lt, rt, lb, rb, static_cast<INT>(bottom - top));
    if (c.clipState == 2) {
        FillEdgeSpansRop(c.rop, c.maskTarget, kMaskPattern, walker, static_cast<INT>(top));
        return true;
    }
    return Bracketed(c, [&] {
        INT l, r;
        for (INT row = static_cast<INT>(top); walker.NextRow(&l, &r); ++row) {
            // With l = r = 5 this paints [5, 6).
            if (c.creator.FillSpan(l, row, std::max(r, l + 1), row + 1) != 1) return false;
        }
        return true;
    });
}

// Paints rows top to bottom inclusive between two edges that move by a constant amount per row.
// Unlike the walker, both border columns belong to the span: l = 1.5 and r = 3 pixels paint
// columns 1, 2 and 3.
bool EdgePairSpans(PaintContext& c, uint32_t top, uint32_t bottom, long long l, long long dl, long long r,
                   long long dr)
{
    if (!RowInside(c, top) || !RowInside(c, bottom) || bottom < top) return true;
    if (c.clipState == 2) {
        FillFixedSpansRop(c.rop, c.maskTarget, kMaskPattern, static_cast<INT>(top), static_cast<INT>(bottom), l, dl,
                          r, dr);
        return true;
    }
    return Bracketed(c, [&] {
        for (uint32_t row = top; row <= bottom; ++row) {
            const long long L = l >> 15, R = r >> 15;
            if (L <= R) {
                // Clamping before the cast keeps far-off 64-bit positions within INT. A span
                // wholly left of the band ends up as -1 to -1, which is empty.
                const INT left = static_cast<INT>(std::clamp<long long>(L, -1, c.raster.width));
                const INT right = static_cast<INT>(std::clamp<long long>(R + 1, -1, c.raster.width));
                if (c.creator.FillSpan(left, static_cast<INT>(row), right, static_cast<INT>(row) + 1) != 1) {
                    return false;
                }
            }
            // Both edges move on even when the row was skipped because they crossed, as they may
            // open again further down.
            l += dl;
            r += dr;
        }
        return true;
    });
}

// Serves opcodes without an entry of their own, as well as 0x50 to 0x5F; the band continues past
// them.
bool Nothing(PaintContext&) { return true; }

// Re-selects the raster operations for the clip state: writing the clip mask
// uses the clip-mask rule.
void RefreshState(PaintContext& c)
{
    if (c.clipState == 2) {
        SelectRop(c.rop, 3, c.clipRuleIndex);
    } else {
        SelectRop(c.rop, c.ruleFlags, c.ruleIndex);
    }
}
// False makes PaintBand give up on the rest of the band.
bool Refuse(PaintContext&) { return false; }

bool PaintRect(PaintContext& c)
{
    const auto rec = dl::Read<dl::RectRecord>(c.record);
    if (rec.width == 0 || rec.rowCount == 0) return true;
    // The sum is taken in 64 bits so that a large row count cannot wrap round and pass the test.
    if (static_cast<unsigned long long>(rec.firstRow) + rec.rowCount > static_cast<uint32_t>(c.raster.height)) {
        return true;
    }
    if (c.clipState == 2) {
        // Mask rows include their right column, so it is moved back by one pixel: left 10 and
        // width 5 give columns 10 to 14.
        const long long lx = rec.left * 32768LL, rx = (rec.left + rec.width) * 32768LL - 32768;
        return WalkTrapezoid(c, rec.firstRow, rec.firstRow + rec.rowCount - 1, lx, rx, lx, rx);
    }
    const INT left = rec.left;
    // The last column is cut to 16 bits. A sum past the range, such as 32999, turns into -32537
    // and the rectangle is skipped by the next test.
    const INT right = static_cast<int16_t>(rec.left + rec.width - 1);
    if (left > right) return true;
    return Bracketed(c, [&] {
        return c.creator.FillSpan(left, static_cast<INT>(rec.firstRow), right + 1,
                                  static_cast<INT>(rec.firstRow + rec.rowCount)) == 1;
    });
}

bool PaintTrapezoid(PaintContext& c)
{
    const auto t = dl::Read<dl::TrapezoidRecord>(c.record);
    return WalkTrapezoid(c, t.topRow, t.bottomRow, t.topLeft, t.topRight, t.bottomLeft, t.bottomRight);
}

// The apex serves as both edges of its row, above or below the base. With apex and base on the
// same row, the walk is a single row covering all three points.
bool PaintTriangle(PaintContext& c)
{
    const auto t = dl::Read<dl::TriangleRecord>(c.record);
    if (t.baseRow < t.apexRow) return WalkTrapezoid(c, t.baseRow, t.apexRow, t.baseX1, t.baseX2, t.apexX, t.apexX);
    return WalkTrapezoid(c, t.apexRow, t.baseRow, t.apexX, t.apexX, t.baseX1, t.baseX2);
}

bool PaintParallelogram(PaintContext& c)
{
    const auto p = dl::Read<dl::ParallelogramRecord>(c.record);
    // The record leaves out the fourth corner. It is the top right moved by the same amount as the
    // left side, computed in 64 bits: with left 0 to 4 and top right 10, it is 14.
    const long long br = static_cast<long long>(p.topRight) + (static_cast<long long>(p.bottomLeft) - p.topLeft);
    return WalkTrapezoid(c, p.topRow, p.bottomRow, p.topLeft, p.topRight, p.bottomLeft, br);
}

// Both edges are the same line. Its thickness comes from the minimum of one column in
// WalkTrapezoid and, on flat lines, from the run of columns the walker finds in each row.
bool PaintLine(PaintContext& c)
{
    const auto l = dl::Read<dl::LineRecord>(c.record);
    return WalkTrapezoid(c, l.topRow, l.bottomRow, l.xTop, l.xTop, l.xBottom, l.xBottom);
}

bool PaintEdgeFixed(PaintContext& c)
{
    const auto e = dl::Read<dl::EdgeFixedRecord>(c.record);
    return EdgePairSpans(c, e.firstRow, e.lastRow, e.left, e.leftSlope, e.right, e.rightSlope);
}

// Here the right edge is stored in whole pixels and scaled to 15 fraction bits. The two handlers
// below do the same for the left edge and for both.
bool PaintEdgeRightWhole(PaintContext& c)
{
    const auto e = dl::Read<dl::EdgeRightWholeRecord>(c.record);
    return EdgePairSpans(c, e.firstRow, e.lastRow, e.left, e.leftSlope, e.right * 32768LL, e.rightSlope * 32768LL);
}

bool PaintEdgeLeftWhole(PaintContext& c)
{
    const auto e = dl::Read<dl::EdgeLeftWholeRecord>(c.record);
    return EdgePairSpans(c, e.firstRow, e.lastRow, e.left * 32768LL, e.leftSlope * 32768LL, e.right, e.rightSlope);
}

bool PaintEdgeWhole(PaintContext& c)
{
    const auto e = dl::Read<dl::EdgeWholeRecord>(c.record);
    return EdgePairSpans(c, e.firstRow, e.lastRow, e.left * 32768LL, e.leftSlope * 32768LL, e.right * 32768LL,
                         e.rightSlope * 32768LL);
}

bool PaintRule(PaintContext& c)
{
    const auto r = dl::Read<dl::RuleRecord>(c.record);
    c.combiner = dl::RecordFlags(c.record);
    // Stored before RefreshState, which reads it. While a clip mask is being written the mask rule
    // stays selected, and this one takes over when the clip state changes.
    c.ruleIndex = r.code;
    RefreshState(c);
    c.creator.SelectRule(static_cast<BYTE>(r.code & 0xFF));
    return true;
}

// Returns buffer 1 for the value 1 and buffer 0 for any other, allocating it on first use. The
// reference stores the result in the context, which keeps it for later records until the
// destructor frees it.
BYTE* ClipMaskBuffer(PaintContext& c, BYTE which)
{
    BYTE*& buffer = c.clipMasks[which == 1 ? 1 : 0];
    if (buffer == nullptr) {
        const size_t size = static_cast<size_t>(c.maskRowBytes) * static_cast<size_t>(c.raster.height);
        // The allocator takes a 32-bit size, so a larger one is refused instead of being cut
        // short.
        if (size > 0xFFFFFFFFu) {
            ReportMemPoolGetError();
            return nullptr;
        }
        buffer = static_cast<BYTE*>(PdlAlloc(static_cast<UINT>(size), kPdlZero));
        if (buffer == nullptr) ReportMemPoolGetError();
    }
    return buffer;
}

// Leaves the intersection in buffer 0 and buffer 1 as it was. If either has not been allocated,
// nothing changes.
void AndClipMasks(PaintContext& c)
{
    if (c.clipMasks[0] == nullptr || c.clipMasks[1] == nullptr) return;
    const size_t size = static_cast<size_t>(c.maskRowBytes) * static_cast<size_t>(c.raster.height);
    for (size_t i = 0; i < size; ++i) c.clipMasks[0][i] &= c.clipMasks[1][i];
}

// 0x80: byte 3 operation (0 begin, 1 continue, 2 end, else off), byte 4 the
// buffer, byte 5 flags (bit 0 clear on begin, bit 1 intersect the two
// buffers, bit 2 clear to ones).
bool PaintClipMask(PaintContext& c)
{
    const BYTE operation = c.record[3], which = c.record[4], flags = c.record[5];
    if (operation <= 1) {
        BYTE* buffer = ClipMaskBuffer(c, which);
        if (buffer == nullptr) return false;
        c.maskTarget = RopPlane{buffer, c.maskRowBytes, c.raster.height};
        // Only begin switches to mask writing. Continue keeps the current state and changes the
        // target, merging the buffers first if asked.
        if (operation == 0) {
            c.clipState = 2;
            if ((flags & 1) != 0) {
                std::memset(buffer, (flags & 4) != 0 ? 0xFF : 0,
                            static_cast<size_t>(c.maskRowBytes) * static_cast<size_t>(c.raster.height));
            }
        } else if ((flags & 2) != 0) {
            AndClipMasks(c);
        }
        c.clipRuleIndex = 119;
    } else if (operation == 2) {
        // From here shapes paint through the mask instead of into it.
        c.clipState = 1;
        if ((flags & 2) != 0) AndClipMasks(c);
    } else {
        c.clipState = 0;
    }
    // Has to come last, as it selects the raster operation from the state and rule set above.
    RefreshState(c);
    return true;
}

bool PaintClip(PaintContext& c)
{
    const auto r = dl::Read<dl::ClipRecord>(c.record);
    c.creator.SetClipRectangle(r.left, r.firstRow, r.width, r.rows, dl::RecordFlags(c.record));
    return true;
}

// The colour bytes are the flags byte and the next three; a translucent
// colour carries its alpha after them, an opaque one only its flag.
BYTE SolidAlpha(const BYTE* record, bool* known)
{
    const auto r = dl::Read<dl::SolidSourceRecord>(record);
    *known = true;
    // The length decides which layout the record has, and it is checked before the longer one is
    // read. A short record counts as opaque if the low byte of its flag is 1; otherwise the alpha
    // is reported as unknown.
    if (dl::RecordLength(record) >= sizeof(dl::SolidAlphaSourceRecord)) {
        return dl::Read<dl::SolidAlphaSourceRecord>(record).alpha;
    }
    if ((r.alphaFlag & 0xFF) == 1) return 255;
    *known = false;
    return 0;
}

bool PaintSolidSource(PaintContext& c)
{
    const auto r = dl::Read<dl::SolidSourceRecord>(c.record);
    const BYTE colour[4] = {dl::RecordFlags(c.record), r.colour1, r.colour2, r.colour3};
    bool known;
    const BYTE alpha = SolidAlpha(c.record, &known);
    // With an unknown alpha the creator is not called, and the false result stops the band.
    return known && c.creator.SetPaintSolid(colour, alpha);
}

// A translucent mask whose alpha the record does not carry is refused
// rather than painted opaque.
bool PaintSolidMask(PaintContext& c)
{
    bool known;
    const BYTE alpha = SolidAlpha(c.record, &known);
    return known && c.creator.SetSolidMask(alpha);
}

// Gives null if there is no object table or if the handle names an object of another type, so a
// record cannot make one kind of source pass for another.
template <class T>
const T* SourceObject(const PaintContext& c, uint32_t handle)
{
    return c.objects != nullptr ? dynamic_cast<const T*>(c.objects->LookupObject(handle)) : nullptr;
}

bool PaintLinearSource(PaintContext& c)
{
    const auto r = dl::Read<dl::LinearSourceRecord>(c.record);
    // The same handler sits in the table for the paint and the mask opcode, so the record itself
    // tells which slot to fill. The radial and image handlers work alike.
    const bool mask = dl::RecordOpcode(c.record) == dl::kMaskLinear;
    return c.creator.SetLinear(mask, r, SourceObject<PdlGradientObject>(c, r.object));
}

bool PaintRadialSource(PaintContext& c)
{
    const auto r = dl::Read<dl::RadialSourceRecord>(c.record);
    const bool mask = dl::RecordOpcode(c.record) == dl::kMaskRadial;
    return c.creator.SetRadial(mask, r, SourceObject<PdlGradientObject>(c, r.object));
}

bool PaintImageSource(PaintContext& c)
{
    const auto r = dl::Read<dl::ImageSourceRecord>(c.record);
    const bool mask = dl::RecordOpcode(c.record) == dl::kMaskImage;
    return c.creator.SetImage(mask, r, SourceObject<PdlImageSource>(c, r.object));
}

bool PaintEndSources(PaintContext& c)
{
    const BYTE slots = dl::RecordFlags(c.record);
    // Bit 0 ends the paint and bit 1 the mask, so 3 ends both. Zero or a higher value stops the
    // band.
    if (slots < 1 || slots > 3) return false;
    if ((slots & 1) != 0) c.creator.EndPaint();
    if ((slots & 2) != 0) c.creator.EndMask();
    return true;
}

// Builds the two-level table: opcode to index, then index to handler. Opcodes not listed keep
// index 0. For example, 0x34 gets index 3 + 4 = 7, which is PaintLine.
constexpr BandPaintTableType MakeTable()
{
    BandPaintTableType t{};
    t.index[0x10] = 1;
    t.index[0x11] = 2;
    t.index[0x12] = 25;
    for (int op = 0x30; op <= 0x38; ++op) t.index[op] = static_cast<BYTE>(3 + op - 0x30);
    for (int op = 0x50; op <= 0x5F; ++op) t.index[op] = 12;
    for (int op = 0x60; op <= 0x6F; ++op) t.index[op] = 13;
    for (int op = 0x70; op <= 0x7F; ++op) t.index[op] = 14;
    for (int op = 0x80; op <= 0x8F; ++op) t.index[op] = 15;
    for (int op = 0x90; op <= 0x98; ++op) t.index[op] = static_cast<BYTE>(16 + op - 0x90);
    // Filled first so that each slot can be called; the assignments below then replace the ones in
    // use.
    for (auto& h : t.handlers) h = Nothing;
    t.handlers[1] = t.handlers[2] = t.handlers[25] = Refuse;
    t.handlers[3] = PaintRect;
    t.handlers[4] = PaintTrapezoid;
    t.handlers[5] = PaintTriangle;
    t.handlers[6] = PaintParallelogram;
    t.handlers[7] = PaintLine;
    t.handlers[8] = PaintEdgeFixed;
    t.handlers[9] = PaintEdgeRightWhole;
    t.handlers[10] = PaintEdgeLeftWhole;
    t.handlers[11] = PaintEdgeWhole;
    t.handlers[13] = PaintRule;
    t.handlers[14] = PaintClip;
    t.handlers[15] = PaintClipMask;
    t.handlers[16] = t.handlers[20] = PaintLinearSource;
    t.handlers[17] = t.handlers[21] = PaintRadialSource;
    t.handlers[18] = t.handlers[22] = PaintImageSource;
    t.handlers[19] = PaintSolidSource;
    t.handlers[23] = PaintSolidMask;
    t.handlers[24] = PaintEndSources;
    return t;
}

}  // namespace

const BandPaintTableType BandPaintTable = MakeTable();

PaintContext::PaintContext(BandRaster& raster, const PdlObjectTable* objects)
    : raster(raster), objects(objects), creator(raster)
{
    // Mask rows are padded to whole 32-bit words: a width of 33 gives 2 words, or 8 bytes.
    maskRowBytes = ((raster.width + 31) >> 5) * 4;
}

PaintContext::~PaintContext()
{
    for (BYTE* mask : clipMasks) {
        if (mask != nullptr) PdlFree(mask);
    }
}

// The context lives for one call, so clip state, rule and masks do not carry over to the next
// band. On failure, what the earlier records painted stays in the raster.
bool PaintBand(LayerRecord& layer, BandRaster& raster, const PdlObjectTable* objects)
{
    PaintContext context(raster, objects);
    for (BYTE* record = NextRecord(layer); record != nullptr; record = NextRecord(layer)) {
        context.record = record;
        if (!BandPaintTable.handlers[BandPaintTable.index[dl::RecordOpcode(record)]](context)) return false;
    }
    return true;
}
