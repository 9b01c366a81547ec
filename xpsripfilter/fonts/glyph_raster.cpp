/*
 * Draws measured glyph records with GetGlyphOutlineW, either as 1-bit bitmaps or as calls on an
 * outline sink. On the bitmap side, RasterizeGlyphRun fetches one bitmap per record through
 * FetchGlyphBitmap and ORs them into the rectangle that encloses them. On the outline side,
 * EmitGlyphOutline fetches a Bezier buffer, splits it into figures and lets EmitContours send
 * transformed points to the sink. Both sides size their buffers from the record's dataSize, so the
 * DC must have the font selected that the records were measured with.
 */
#include "xpsripfilter/fonts/glyph_raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/base/last_error.h"
#include "xpsripfilter/fonts/font_pool_block.h"

namespace {

// A run bitmap larger than this is refused rather than allocated: glyphs
// spread that far apart come from a broken transform, not from text.
constexpr uint64_t kMaxRunBitmapBytes = 64ull << 20;

// Rows end on a 32-bit boundary, as GDI's GGO_BITMAP rows do: a width of 33 needs 5 bytes and
// takes 8, a width of 0 takes none.
uint32_t PaddedRowBytes(uint32_t width) { return ((width + 7) / 8 + 3) & ~3u; }

// Casting a double outside the int32 range is undefined, so such values are clamped; -3.7 becomes
// -3.
int32_t TruncateToInt(double v)
{
    // The negated comparison also catches NaN, which becomes 0.
    if (!(v > -2147483648.0)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    return int32_t(v);
}

double Fixed(const BYTE* p)
{
    FIXED f;
    // Copied rather than cast, because a position inside a byte buffer promises no alignment.
    std::memcpy(&f, p, sizeof f);
    return FixedToDouble(f);
}

}  // namespace

std::shared_ptr<BYTE> AllocGlyphBits(size_t size)
{
    // The block owns the memory until Release passes it to the shared pointer, whose deleter
    // returns it to the fonts pool.
    FontPoolBlock block;
    if (!block.Allocate(size)) return nullptr;
    std::memset(block.data(), 0, size);
    return std::shared_ptr<BYTE>(block.Release(), [](BYTE* p) { MemPoolFree(p, GetMemPool(kPoolFonts)); });
}

ResultPair FetchGlyphBitmap(HDC hdc, const GlyphMetricsRecord& record, GlyphRunBitmap* bitmap)
{
    *bitmap = GlyphRunBitmap{};
    // The position is set before anything can return, so a glyph without ink still tells its
    // caller where it stands.
    bitmap->left = TruncateToInt(record.originX);
    bitmap->top = TruncateToInt(record.originY);
    const double s = record.scale;
    // The scale goes into the matrix, so GDI rasterizes at the final size; EmitGlyphOutline
    // instead leaves it out and scales the points.
    const MAT2 mat2 = MakeMat2(record.glyphMatrix[0] * s, record.glyphMatrix[1] * s, record.glyphMatrix[2] * s,
                               record.glyphMatrix[3] * s);
    GLYPHMETRICS gm = record.metrics;
    if (record.dataSize != 0) {
        std::shared_ptr<BYTE> bits = AllocGlyphBits(record.dataSize);
        if (!bits) return {kFontNoMemory, 0};
        GLYPHMETRICS got{};
        DWORD n = GetGlyphOutlineW(hdc, record.glyph, GGO_BITMAP | GGO_GLYPH_INDEX, &got, record.dataSize,
                                   bits.get(), &mat2);
        if (n == GDI_ERROR) {
            // Read before the bits are freed and set again afterwards, so that the free cannot
            // replace GDI's error.
            DWORD error = GetLastError();
            bits.reset();
            SetLastError(error);
            return {kFontGdiFailed, error};
        }
        // For a CFF face the box of this very call counts; other faces keep the measured one.
        if (record.faceKind == kFontKindCff) gm = got;
        // The rows must lie inside what GDI filled, whatever the metrics say.
        if (uint64_t(PaddedRowBytes(gm.gmBlackBoxX)) * gm.gmBlackBoxY > record.dataSize) {
            SetLastError(0);
            return {kFontGdiFailed, 0};
        }
        bitmap->bits = std::move(bits);
    } else {
        // No data means no ink, as for a space: a zero box makes row width and height zero below.
        gm.gmBlackBoxX = gm.gmBlackBoxY = 0;
    }
    bitmap->rowWidth = PaddedRowBytes(gm.gmBlackBoxX) * 8;
    bitmap->height = gm.gmBlackBoxY;
    bitmap->blackBoxWidth = gm.gmBlackBoxX;
    return kResultOk;
}

// A single record hands over its own bitmap without a merge. The result is reset first, so a
// failure on any glyph leaves it empty.
ResultPair RasterizeGlyphRun(HDC hdc, const std::vector<GlyphMetricsRecord>& records, GlyphRunBitmap* result)
{
    *result = GlyphRunBitmap{};
    if (records.empty()) return kResultOk;

    // A run without ink still gets real bits: one blank 32-bit row with a black box width of 0.
    auto emptyAt = [&](int32_t left, int32_t top) -> ResultPair {
        std::shared_ptr<BYTE> bits = AllocGlyphBits(4);
        if (!bits) return {kFontNoMemory, 0};
        *result = GlyphRunBitmap{std::move(bits), 32, 1, 0, left, top};
        return kResultOk;
    };

    std::vector<GlyphRunBitmap> glyphs(records.size());
    for (size_t i = 0; i < records.size(); ++i) FONT_RETURN_IF_FAILED(FetchGlyphBitmap(hdc, records[i], &glyphs[i]));
    if (records.size() == 1) {
        if (!glyphs[0].bits) return emptyAt(glyphs[0].left, glyphs[0].top);
        *result = std::move(glyphs[0]);
        return kResultOk;
    }

    // Held in 64 bits because a left edge clamped to INT32_MAX plus a width would overflow 32. A
    // glyph at 10 that is 5 wide gives right 42, from its padded row, but inkRight 15.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN, inkRight = INT64_MIN;
    for (const GlyphRunBitmap& g : glyphs) {
        if (!g.bits || g.height == 0) continue;
        left = std::min<int64_t>(left, g.left);
        top = std::min<int64_t>(top, g.top);
        bottom = std::max<int64_t>(bottom, int64_t(g.top) + g.height);
        right = std::max<int64_t>(right, int64_t(g.left) + g.rowWidth);
        inkRight = std::max<int64_t>(inkRight, int64_t(g.left) + g.blackBoxWidth);
    }
    if (left == INT64_MAX) return emptyAt(glyphs[0].left, glyphs[0].top);

    const uint64_t rowBytes = ((uint64_t(right - left) + 7) / 8 + 3) & ~uint64_t(3);
    const uint64_t height = uint64_t(bottom - top);
    // Dividing the limit by the height keeps the size test itself from overflowing.
    if (rowBytes == 0 || height == 0 || rowBytes > kMaxRunBitmapBytes / height) return {kFontNoMemory, 0};
    std::shared_ptr<BYTE> bits = AllocGlyphBits(size_t(rowBytes * height));
    if (!bits) return {kFontNoMemory, 0};

    BYTE* run = bits.get();
    for (const GlyphRunBitmap& g : glyphs) {
        if (!g.bits || g.height == 0) continue;
        const uint64_t dx = uint64_t(int64_t(g.left) - left);
        // A glyph 13 pixels right of the run's edge starts in byte 1 with shift 5: each source
        // byte puts its upper 3 bits there and carries its lower 5 into the next byte.
        const unsigned shift = unsigned(dx % 8);
        const uint64_t firstByte = dx / 8;
        const uint32_t glyphRowBytes = g.rowWidth / 8;
        const BYTE* src = g.bits.get();
        BYTE* dst = run + uint64_t(int64_t(g.top) - top) * rowBytes;
        for (uint32_t y = 0; y < g.height; ++y, src += glyphRowBytes, dst += rowBytes) {
            BYTE carry = 0;
            for (uint32_t x = 0; x < glyphRowBytes; ++x) {
                // ORed, so that overlapping glyphs, or the blank padding of a neighbour, do not
                // erase ink.
                dst[firstByte + x] |= BYTE((src[x] >> shift) | carry);
                carry = shift != 0 ? BYTE(src[x] << (8 - shift)) : 0;
            }
            // The last carry needs one byte more than the glyph's row; the test keeps it from
            // spilling into the next row.
            if (carry != 0 && firstByte + glyphRowBytes < rowBytes) dst[firstByte + glyphRowBytes] |= carry;
        }
    }
    *result = GlyphRunBitmap{std::move(bits), uint32_t(rowBytes * 8), uint32_t(height), uint32_t(inkRight - left),
                             int32_t(left), int32_t(top)};
    return kResultOk;
}

bool EmitContours(const BYTE* figure, size_t size, double s, double ox, double oy, const double t[6],
                  GlyphOutlineSink* sink)
{
    // These offsets and the figure origin below carry the translation so that it counts once. With
    // an identity matrix, t[4] = 5, s = 2, ox = 10 and x = 3, a is 16 and cx is 5; the sum 21
    // equals 10 + 2 * 3 + 5.
    auto a = [&](double x, double y) { return (t[0] * x - t[2] * y + t[4]) * s; };
    auto b = [&](double x, double y) { return (t[3] * y - t[1] * x + t[5]) * s; };
    const double cx = t[0] * ox + t[2] * oy + t[4] - s * t[4];
    const double cy = t[1] * ox + t[3] * oy + t[5] + s * t[5];

    // The start point follows the header's two 4-byte fields, cb and dwType.
    const double sx = Fixed(figure + 8), sy = Fixed(figure + 12);
    sink->BeginFigure(a(sx, sy), b(sx, sy), cx, cy);
    size_t at = sizeof(TTPOLYGONHEADER);
    bool fits = true;
    while (at + 4 <= size) {
        WORD type = 0, count = 0;
        std::memcpy(&type, figure + at, 2);
        std::memcpy(&count, figure + at + 2, 2);
        at += 4;
        // Checked before any point is read; the loop condition keeps size - at from wrapping. The
        // figure is still ended, so the sink's calls stay paired.
        if (uint64_t(count) * sizeof(POINTFX) > size - at) {
            fits = false;
            break;
        }
        if (type == TT_PRIM_LINE)
            sink->BeginLineSegment();
        else if (type == TT_PRIM_CSPLINE)
            sink->BeginBezierSegment();
        for (WORD i = 0; i < count; ++i, at += sizeof(POINTFX)) {
            double x = Fixed(figure + at), y = Fixed(figure + at + 4);
            sink->AddPoint(a(x, y), b(x, y));
        }
    }
    sink->EndFigure();
    return fits && at == size;
}

ResultPair EmitGlyphOutline(HDC hdc, const GlyphMetricsRecord& record, GlyphOutlineSink* sink)
{
    if (record.dataSize == 0) return kResultOk;
    const double* g = record.glyphMatrix;
    const MAT2 mat2 = MakeMat2(g[0], g[1], g[2], g[3]);
    FontPoolBlock buffer;
    if (!buffer.Allocate(record.dataSize)) return {kFontNoMemory, 0};
    GLYPHMETRICS gm{};
    DWORD n = GetGlyphOutlineW(hdc, record.glyph, GGO_BEZIER | GGO_GLYPH_INDEX, &gm, record.dataSize, buffer.data(),
                               &mat2);
    if (n == GDI_ERROR) {
        DWORD error = GetLastError();
        return {kFontGdiFailed, error};
    }
    // Begun only once GDI has delivered, so a failure leaves the sink untouched.
    sink->BeginGlyph();
    if (record.emboldenWidth != 0.0) sink->SetEmboldenWidth(record.emboldenWidth);
    ForEachOutlineFigure(buffer.data(), std::min<size_t>(n, record.dataSize), [&](const BYTE* figure, size_t size) {
        EmitContours(figure, size, record.scale, record.originX, record.originY, record.runTransform, sink);
    });
    sink->EndGlyph();
    return kResultOk;
}
