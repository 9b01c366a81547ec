#pragma once
// Drawing measured glyph records: the text route ORs GDI's glyph bitmaps
// into one monochrome run bitmap; the outline route feeds each glyph's cubic
// outline, scaled, placed and transformed, to an outline sink.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "xpsripfilter/fonts/glyph_measure.h"

// Rows top-down, 1 bit per pixel, most significant bit first, each row a
// multiple of 32 bits. The bits are an engine pool 13 block, shared between
// the glyph bitmap cache and the bitmaps it hands out.
struct GlyphRunBitmap {
    std::shared_ptr<BYTE> bits;
    uint32_t rowWidth = 0;  // bits
    uint32_t height = 0;
    uint32_t blackBoxWidth = 0;
    int32_t left = 0;
    int32_t top = 0;
};

// Where glyph outlines go. A point given as (a, b) lies at
// (figure origin x + a, figure origin y - b).
class GlyphOutlineSink {
public:
    virtual ~GlyphOutlineSink() = default;
    virtual void BeginGlyph() = 0;
    virtual void SetEmboldenWidth(double width) = 0;
    virtual void BeginFigure(double a, double b, double originX, double originY) = 0;
    virtual void BeginLineSegment() = 0;
    virtual void BeginBezierSegment() = 0;
    virtual void AddPoint(double a, double b) = 0;
    virtual void EndFigure() = 0;
    virtual bool EndContour() { return true; }
    virtual void EndGlyph() = 0;
};

// Zeroed bits from pool 13; null when the pool has no memory.
std::shared_ptr<BYTE> AllocGlyphBits(size_t size);

ResultPair RasterizeGlyphRun(HDC hdc, const std::vector<GlyphMetricsRecord>& records, GlyphRunBitmap* result);
ResultPair FetchGlyphBitmap(HDC hdc, const GlyphMetricsRecord& record, GlyphRunBitmap* bitmap);
ResultPair EmitGlyphOutline(HDC hdc, const GlyphMetricsRecord& record, GlyphOutlineSink* sink);
// One figure of a GGO_BEZIER outline: the header and its curve records, size
// bytes in all. False when the records do not fit the figure.
bool EmitContours(const BYTE* figure, size_t size, double scale, double originX, double originY,
                  const double transform[6], GlyphOutlineSink* sink);
// Calls fn(header, size) for every figure of an outline buffer that fits it.
template <typename Fn>
bool ForEachOutlineFigure(const BYTE* buffer, size_t size, Fn fn)
{
    size_t at = 0;
    while (at + sizeof(TTPOLYGONHEADER) <= size) {
        TTPOLYGONHEADER header;
        std::memcpy(&header, buffer + at, sizeof header);
        if (header.cb < sizeof header || header.cb > size - at) return false;
        fn(buffer + at, size_t(header.cb));
        at += header.cb;
    }
    return at == size;
}
