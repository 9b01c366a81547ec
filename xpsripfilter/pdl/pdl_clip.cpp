/*
 * Turns the wireframe, a stream of doubles, into the integer figure stream that the painter reads,
 * clamping coordinates to 32 bits. A reader walks the input and turns bad at a missing or
 * non-finite value, and Convert looks at its flag before it stores what was read. Output goes
 * value by value through Put into a chunked buffer whose `used` counter is the write position.
 * PutPoint remembers the last two points of the run so that it can drop or replace points. A run's
 * point count is therefore known only at its end and is filled in afterwards.
 */
#include "xpsripfilter/pdl/pdl_clip.h"

#include <algorithm>
#include <cmath>

// ---- DynamicLongBuffer --------------------------------------------------------------

DynamicLongBuffer::DynamicLongBuffer(UINT chunkSize, UINT capacity)
    : chunkSize_(chunkSize == 0 ? 1 : chunkSize), capacity_(capacity)
{
}

INT DynamicLongBuffer::Set(INT index, INT value)
{
    // The extra entry covers a last, partly used chunk: capacity 250 with chunks of 100 gives 3
    // entries. Destroy has to compute the same size.
    const UINT tableSize = capacity_ / chunkSize_ + 1;
    if (chunks_ == nullptr) {
        // The null test on a chunk below relies on the new table holding null pointers.
        chunks_ = static_cast<INT**>(PdlAlloc(tableSize * sizeof(INT*), kPdlObjectFlags));
        if (chunks_ == nullptr) {
            ReportMemPoolGetError();
            return 1;
        }
    }
    if (index < 0 || static_cast<UINT>(index) >= capacity_) return 2;
    INT*& chunk = chunks_[static_cast<UINT>(index) / chunkSize_];
    if (chunk == nullptr) {
        chunk = static_cast<INT*>(PdlAlloc(chunkSize_ * 4, kPdlObjectFlags));
        if (chunk == nullptr) {
            ReportMemPoolGetError();
            return 1;
        }
    }
    chunk[static_cast<UINT>(index) % chunkSize_] = value;
    return 0;
}

INT DynamicLongBuffer::Get(INT index, INT* value) const
{
    if (chunks_ == nullptr || index < 0 || static_cast<UINT>(index) >= capacity_) return 2;
    const INT* chunk = chunks_[static_cast<UINT>(index) / chunkSize_];
    // Success means that the chunk exists, not that this very index was ever set.
    if (chunk == nullptr) return 2;
    *value = chunk[static_cast<UINT>(index) % chunkSize_];
    return 0;
}

INT DynamicLongBuffer::CopyOut(INT* destination, UINT capacity) const
{
    if (destination == nullptr || capacity < used) return 2;
    // With 250 used entries and chunks of 100, the pieces are 100, 100 and 50 long.
    for (UINT at = 0; at < used; at += chunkSize_) {
        const UINT n = std::min(chunkSize_, used - at);
        const INT* chunk = chunks_ != nullptr ? chunks_[at / chunkSize_] : nullptr;
        if (chunk == nullptr) return 2;
        std::copy(chunk, chunk + n, destination + at);
    }
    return 0;
}

void DynamicLongBuffer::Destroy()
{
    if (chunks_ != nullptr) {
        const UINT tableSize = capacity_ / chunkSize_ + 1;
        for (UINT k = 0; k < tableSize; ++k) {
            if (chunks_[k] != nullptr) PdlFree(chunks_[k]);
        }
        PdlFree(chunks_);
        chunks_ = nullptr;
    }
    used = 0;
}

// ---- SegmentClipper -----------------------------------------------------------------

namespace {

constexpr double kLimit = 2147483647.0;

// The clamp comes before the cast because casting an out-of-range double to INT is undefined. NaN
// passes through a clamp, so callers must have ruled it out.
INT ToInt(double v) { return static_cast<INT>(std::clamp(v, -kLimit, kLimit)); }

// A checked walk over the wireframe stream.
struct WireReader {
    const double* v;
    UINT count;
    UINT pos = 0;
    bool ok = true;
    double Next()
    {
        // The position stays on the bad value, so later reads fail too and one look at `ok` covers
        // several reads.
        if (pos >= count || !std::isfinite(v[pos])) {
            ok = false;
            return 0;
        }
        return v[pos++];
    }
};

// A count read from the stream: whole, non-negative and small enough.
bool AsCount(double v, UINT limit, UINT* out)
{
    // Written as a negated range test so that NaN is refused as well.
    if (!(v >= 0 && v <= limit)) return false;
    *out = static_cast<UINT>(v);
    return true;
}

}  // namespace

SegmentClipper::SegmentClipper(UINT wireframeValues)
{
    // Splitting at the range's bounds adds at most four points per segment.
    const unsigned long long capacity = 6ull * wireframeValues + 16;
    // The capacity sizes only the chunk table, while chunks come with the values written: 1000
    // wireframe values give 6016 places and 61 table entries.
    buffer_ = PdlNew<DynamicLongBuffer>(100u, static_cast<UINT>(std::min<unsigned long long>(capacity, 0x3FFFFFFF)));
}

SegmentClipper::~SegmentClipper()
{
    if (buffer_ != nullptr) PdlDelete(buffer_);
}

bool SegmentClipper::Put(INT value)
{
    const INT r = buffer_->Set(static_cast<INT>(buffer_->used), value);
    if (r != 0) {
        // Only a failed allocation sets the flag. It lets Convert tell -1 from the 0 it returns
        // for a full buffer.
        failed_ = failed_ || r == 1;
        return false;
    }
    ++buffer_->used;
    return true;
}

// Duplicates are skipped and a point in line with the two before it
// replaces the one before it.
bool SegmentClipper::PutPoint(double fx, double fy)
{
    const INT x = ToInt(fx), y = ToInt(fy);
    if (runPoints_ >= 1 && x == lastX_[1] && y == lastY_[1]) return true;
    if (runPoints_ >= 2) {
        const INT ax = lastX_[0], ay = lastY_[0], bx = lastX_[1], by = lastY_[1];
        const bool sameX = ax == bx && bx == x;
        const double s1 = (static_cast<double>(by) - ay) / (static_cast<double>(bx) - ax);
        const double s2 = (static_cast<double>(y) - by) / (static_cast<double>(x) - bx);
        // The slopes may come from a division by zero, so they count only when neither step is
        // vertical; vertical lines are caught by sameX.
        if (sameX || (ax != bx && bx != x && s1 == s2)) {
            // Steps back over the previous x and y. After (0,0) and (5,5), the point (9,9) leaves
            // (0,0), (9,9) and the point count stays 2.
            buffer_->used -= 2;
            lastX_[1] = x;
            lastY_[1] = y;
            return Put(x) && Put(y);
        }
    }
    lastX_[0] = lastX_[1];
    lastY_[0] = lastY_[1];
    lastX_[1] = x;
    lastY_[1] = y;
    ++runPoints_;
    return Put(x) && Put(y);
}

INT SegmentClipper::Convert(const double* wire, UINT count)
{
    if (buffer_ == nullptr) return -1;
    buffer_->Destroy();
    failed_ = false;
    WireReader r{wire, count};
    UINT figures = 0;
    if (!AsCount(r.Next(), count, &figures)) return 0;
    const double evenOdd = r.Next();
    if (!r.ok || !Put(static_cast<INT>(figures)) || !Put(static_cast<INT>(evenOdd))) return failed_ ? -1 : 0;
    for (UINT f = 0; f < figures; ++f) {
        UINT runs = 0;
        if (!AsCount(r.Next(), count, &runs)) return 0;
        const double filled = r.Next(), closed = r.Next();
        if (!r.ok || !Put(static_cast<INT>(runs)) || !Put(static_cast<INT>(filled)) || !Put(static_cast<INT>(closed))) {
            return failed_ ? -1 : 0;
        }
        for (UINT k = 0; k < runs; ++k) {
            UINT n = 0;
            if (!AsCount(r.Next(), (count - r.pos) / 2, &n)) return 0;
            const double stroked = r.Next();
            r.Next();  // curve flag
            // The place of the point count, written as 0 now and set after the run.
            const UINT header = buffer_->used;
            if (!r.ok || !Put(0) || !Put(static_cast<INT>(stroked))) return failed_ ? -1 : 0;
            runPoints_ = 0;
            const double* pts = wire + r.pos;
            for (UINT j = 0; j < 2 * n; ++j) {
                if (!std::isfinite(pts[j])) return 0;
            }
            r.pos += 2 * n;
            // Each turn writes the start of a segment; the run's last point follows after the
            // loop.
            for (UINT j = 0; j + 1 < n; ++j) {
                const double x0 = pts[2 * j], y0 = pts[2 * j + 1], x1 = pts[2 * j + 2], y1 = pts[2 * j + 3];
                if (!PutPoint(x0, y0)) return failed_ ? -1 : 0;
                if (std::fabs(x0) <= kLimit && std::fabs(y0) <= kLimit && std::fabs(x1) <= kLimit &&
                    std::fabs(y1) <= kLimit) {
                    continue;
                }
                // Split where the segment crosses the range's bound lines, so
                // that clamping each piece keeps the winding inside the range.
                double ts[4];
                int nt = 0;
                const auto cross = [&](double a0, double a1, double bound) {
                    // Only a true change of side gives a cut, so the divisor is never 0 and an end
                    // lying on the bound adds no point.
                    if ((a0 - bound) * (a1 - bound) < 0) ts[nt++] = (bound - a0) / (a1 - a0);
                };
                cross(y0, y1, -kLimit);
                cross(x0, x1, kLimit);
                cross(y0, y1, kLimit);
                cross(x0, x1, -kLimit);
                // Sorted by parameter, so that the cuts are written in the segment's direction.
                for (int i = 1; i < nt; ++i) {
                    for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
                }
                for (int t = 0; t < nt; ++t) {
                    if (!PutPoint(x0 + (x1 - x0) * ts[t], y0 + (y1 - y0) * ts[t])) return failed_ ? -1 : 0;
                }
            }
            if (n > 0 && !PutPoint(pts[2 * n - 2], pts[2 * n - 1])) return failed_ ? -1 : 0;
            if (buffer_->Set(static_cast<INT>(header), static_cast<INT>(runPoints_)) != 0) return failed_ ? -1 : 0;
        }
        r.Next();
        if (!r.ok || !Put(0)) return failed_ ? -1 : 0;
    }
    if (!Put(0)) return failed_ ? -1 : 0;
    return 1;
}
