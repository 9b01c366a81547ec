// Display-list records. Each record is a struct whose offsets are pinned to
// the list's byte format; records are written into and read out of the block
// bytes field by field through little-endian helpers (DlWrite, DlRead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/base/types.h"

namespace dl {

enum Opcode : BYTE {
    kBitmap = 0x10,
    kBitmapScaled = 0x11,
    kImage = 0x12,
    kStrip = 0x20,
    kRect = 0x30,
    kTrapezoid = 0x31,
    kTriangle = 0x32,
    kParallelogram = 0x33,
    kLine = 0x34,
    kEdgeFixed = 0x35,
    kEdgeRightWhole = 0x36,
    kEdgeLeftWhole = 0x37,
    kEdgeWhole = 0x38,
    kRunWords = 0x39,
    kRunBytes = 0x3A,
    kRunNibbles = 0x3B,
    kLegacyPattern = 0x40,
    kLegacySolid1 = 0x41,
    kLegacyPatternSolid = 0x42,
    kLegacySolid2 = 0x43,
    kLegacyPatternColour = 0x44,
    kSourcePattern = 0x50,
    kRule = 0x60,
    kClip = 0x70,
    kGroup = 0x80,
    kPaintLinear = 0x90,
    kPaintRadial = 0x91,
    kPaintImage = 0x92,
    kPaintSolid = 0x93,
    kMaskLinear = 0x94,
    kMaskRadial = 0x95,
    kMaskImage = 0x96,
    kMaskSolid = 0x97,
    kEndSources = 0x98,
    kNextBlock = 0xF0,
    kEnd = 0xFF,
};

// Little-endian field access.
inline void Put(BYTE* p, uint8_t v) { p[0] = v; }
inline void Put(BYTE* p, uint16_t v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
inline void Put(BYTE* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
inline void Put(BYTE* p, int16_t v) { Put(p, static_cast<uint16_t>(v)); }
inline void Put(BYTE* p, int32_t v) { Put(p, static_cast<uint32_t>(v)); }
inline void Put(BYTE* p, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<BYTE>(bits >> (8 * i));
}
inline void Get(const BYTE* p, uint8_t& v) { v = p[0]; }
inline void Get(const BYTE* p, uint16_t& v) { v = static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void Get(const BYTE* p, uint32_t& v)
{
    v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
        static_cast<uint32_t>(p[3]) << 24;
}
inline void Get(const BYTE* p, int16_t& v)
{
    uint16_t u;
    Get(p, u);
    v = static_cast<int16_t>(u);
}
inline void Get(const BYTE* p, int32_t& v)
{
    uint32_t u;
    Get(p, u);
    v = static_cast<int32_t>(u);
}
inline void Get(const BYTE* p, double& v)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
    std::memcpy(&v, &bits, 8);
}
inline uint16_t RecordLength(const BYTE* r) { return static_cast<uint16_t>(r[0] | r[1] << 8); }
inline BYTE RecordOpcode(const BYTE* r) { return r[2]; }
inline BYTE RecordFlags(const BYTE* r) { return r[3]; }

// The four bytes every record starts with.
struct Header {
    uint16_t length;
    uint8_t opcode;
    uint8_t flags;
};
static_assert(sizeof(Header) == 4 && offsetof(Header, opcode) == 2 && offsetof(Header, flags) == 3);

// 0x10: bitmap at scale 1.
struct BitmapRecord {
    Header h;
    int32_t row;
    int32_t x;
    uint32_t bitmap;
    template <class V>
    void Visit(V&& v)
    {
        v(4, row), v(8, x), v(12, bitmap);
    }
};
// 0x11: scaled bitmap.
struct BitmapScaledRecord {
    Header h;
    uint8_t scaleX;
    uint8_t scaleY;
    uint16_t reserved;
    int32_t row;
    int32_t x;
    uint32_t bitmap;
    template <class V>
    void Visit(V&& v)
    {
        v(4, scaleX), v(5, scaleY), v(8, row), v(12, x), v(16, bitmap);
    }
};
// 0x12: image placement; the mode's low byte is the header's flags byte.
struct ImageRecord {
    Header h;
    int32_t modeHigh;
    int32_t row;
    int32_t x;
    int32_t height;
    int32_t width;
    uint32_t node;
    template <class V>
    void Visit(V&& v)
    {
        v(4, modeHigh), v(8, row), v(12, x), v(16, height), v(20, width), v(24, node);
    }
};
// 0x20: one strip of a strip bitmap in one band.
struct StripRecord {
    Header h;
    int32_t x;
    int32_t row;
    uint32_t data;
    uint32_t strip;
    template <class V>
    void Visit(V&& v)
    {
        v(4, x), v(8, row), v(12, data), v(16, strip);
    }
};
// 0x30: rectangle in whole pixels.
struct RectRecord {
    Header h;
    uint32_t firstRow;
    uint32_t rowCount;
    uint16_t left;
    uint16_t width;
    template <class V>
    void Visit(V&& v)
    {
        v(4, firstRow), v(8, rowCount), v(12, left), v(14, width);
    }
};
// 0x31: trapezoid by its four corners (17.15).
struct TrapezoidRecord {
    Header h;
    uint32_t topRow;
    uint32_t bottomRow;
    int32_t topLeft;
    int32_t topRight;
    int32_t bottomLeft;
    int32_t bottomRight;
    template <class V>
    void Visit(V&& v)
    {
        v(4, topRow), v(8, bottomRow), v(12, topLeft), v(16, topRight), v(20, bottomLeft), v(24, bottomRight);
    }
};
// 0x32: triangle; the apex row may lie below the base row.
struct TriangleRecord {
    Header h;
    uint32_t apexRow;
    uint32_t baseRow;
    int32_t apexX;
    int32_t baseX1;
    int32_t baseX2;
    template <class V>
    void Visit(V&& v)
    {
        v(4, apexRow), v(8, baseRow), v(12, apexX), v(16, baseX1), v(20, baseX2);
    }
};
// 0x33: parallelogram; the bottom edge has the top edge's width.
struct ParallelogramRecord {
    Header h;
    uint32_t topRow;
    uint32_t bottomRow;
    int32_t topLeft;
    int32_t topRight;
    int32_t bottomLeft;
    template <class V>
    void Visit(V&& v)
    {
        v(4, topRow), v(8, bottomRow), v(12, topLeft), v(16, topRight), v(20, bottomLeft);
    }
};
// 0x34: line piece (strip, point or run of the band splitter).
struct LineRecord {
    Header h;
    uint32_t topRow;
    uint32_t bottomRow;
    int32_t xTop;
    int32_t xBottom;
    template <class V>
    void Visit(V&& v)
    {
        v(4, topRow), v(8, bottomRow), v(12, xTop), v(16, xBottom);
    }
};
// 0x35: edge pair, all 17.15.
struct EdgeFixedRecord {
    Header h;
    uint32_t firstRow;
    uint32_t lastRow;
    int32_t left;
    int32_t leftSlope;
    int32_t right;
    int32_t rightSlope;
    template <class V>
    void Visit(V&& v)
    {
        v(4, firstRow), v(8, lastRow), v(12, left), v(16, leftSlope), v(20, right), v(24, rightSlope);
    }
};
// 0x36: edge pair, right edge in whole pixels.
struct EdgeRightWholeRecord {
    Header h;
    uint32_t firstRow;
    uint32_t lastRow;
    int32_t left;
    int32_t leftSlope;
    int16_t right;
    int16_t rightSlope;
    template <class V>
    void Visit(V&& v)
    {
        v(4, firstRow), v(8, lastRow), v(12, left), v(16, leftSlope), v(20, right), v(22, rightSlope);
    }
};
// 0x37: edge pair, left edge in whole pixels.
struct EdgeLeftWholeRecord {
    Header h;
    uint32_t firstRow;
    uint32_t lastRow;
    int16_t left;
    int16_t leftSlope;
    int32_t right;
    int32_t rightSlope;
    template <class V>
    void Visit(V&& v)
    {
        v(4, firstRow), v(8, lastRow), v(12, left), v(14, leftSlope), v(16, right), v(20, rightSlope);
    }
};
// 0x38: edge pair in whole pixels.
struct EdgeWholeRecord {
    Header h;
    uint32_t firstRow;
    uint32_t lastRow;
    int16_t left;
    int16_t leftSlope;
    int16_t right;
    int16_t rightSlope;
    template <class V>
    void Visit(V&& v)
    {
        v(4, firstRow), v(8, lastRow), v(12, left), v(14, leftSlope), v(16, right), v(18, rightSlope);
    }
};
// 0x39-0x3B: the fixed part of a run list; the row data follows.
struct RunListRecord {
    Header h;
    uint32_t firstRow;
    uint32_t lastRow;
    template <class V>
    void Visit(V&& v)
    {
        v(4, firstRow), v(8, lastRow);
    }
};
// 0x40, 0x42, 0x44: legacy pattern.
struct LegacyPatternRecord {
    Header h;
    uint32_t colour[3];
    int32_t phaseX;
    int32_t phaseY;
    int32_t width;
    int32_t height;
    uint32_t pattern;
    template <class V>
    void Visit(V&& v)
    {
        v(4, colour[0]), v(8, colour[1]), v(12, colour[2]), v(16, phaseX), v(20, phaseY), v(24, width),
            v(28, height), v(32, pattern);
    }
};
// 0x41, 0x43: legacy solid colour.
struct LegacySolidRecord {
    Header h;
    uint32_t colour[3];
    template <class V>
    void Visit(V&& v)
    {
        v(4, colour[0]), v(8, colour[1]), v(12, colour[2]);
    }
};
// 0x50: source pattern; the pattern's flag byte is the header's flags byte.
struct SourcePatternRecord {
    Header h;
    int32_t originX;
    int32_t originY;
    uint32_t pattern;
    template <class V>
    void Visit(V&& v)
    {
        v(4, originX), v(8, originY), v(12, pattern);
    }
};
// 0x60: rule; flags bit 0 SourceOpaque, bit 1 PatternOpaque.
struct RuleRecord {
    Header h;
    uint16_t code;
    uint16_t reserved;
    template <class V>
    void Visit(V&& v)
    {
        v(4, code);
    }
};
// 0x70: clip rectangle of one band.
struct ClipRecord {
    Header h;
    int32_t firstRow;
    int32_t rows;
    uint16_t left;
    uint16_t width;
    template <class V>
    void Visit(V&& v)
    {
        v(4, firstRow), v(8, rows), v(12, left), v(14, width);
    }
};
// 0x80: source group control; the action is the header's flags byte.
struct GroupRecord {
    Header h;
    uint8_t slot;
    uint8_t mode;
    uint16_t reserved;
    template <class V>
    void Visit(V&& v)
    {
        v(4, slot), v(5, mode);
    }
};
// 0x90, 0x94: linear gradient source.
struct LinearSourceRecord {
    Header h;
    int32_t words[2];
    uint32_t reserved0;
    double matrix[4];
    double tx;
    double ty;
    double startX, startY, endX, endY;
    uint32_t object;
    uint32_t reserved1;
    template <class V>
    void Visit(V&& v)
    {
        v(4, words[0]), v(8, words[1]);
        for (int i = 0; i < 4; ++i) v(16 + 8 * i, matrix[i]);
        v(48, tx), v(56, ty), v(64, startX), v(72, startY), v(80, endX), v(88, endY), v(96, object);
    }
};
// 0x91, 0x95: radial gradient source.
struct RadialSourceRecord {
    Header h;
    int32_t words[2];
    uint32_t reserved0;
    double matrix[4];
    double tx;
    double ty;
    double centreX, centreY, originX, originY, radiusX, radiusY;
    uint32_t object;
    uint32_t reserved1;
    template <class V>
    void Visit(V&& v)
    {
        v(4, words[0]), v(8, words[1]);
        for (int i = 0; i < 4; ++i) v(16 + 8 * i, matrix[i]);
        v(48, tx), v(56, ty), v(64, centreX), v(72, centreY), v(80, originX), v(88, originY), v(96, radiusX),
            v(104, radiusY), v(112, object);
    }
};
// 0x92, 0x96: image source.
struct ImageSourceRecord {
    Header h;
    uint32_t reserved0;
    double values[4];
    int32_t word0;
    uint32_t reserved1;
    double positionX;
    double positionY;
    double values2[2];
    int32_t word1;
    uint32_t reserved2;
    double matrix[4];
    double tx;
    double ty;
    int32_t word2;
    uint32_t object;
    template <class V>
    void Visit(V&& v)
    {
        for (int i = 0; i < 4; ++i) v(8 + 8 * i, values[i]);
        v(40, word0), v(48, positionX), v(56, positionY), v(64, values2[0]), v(72, values2[1]), v(80, word1);
        for (int i = 0; i < 4; ++i) v(88 + 8 * i, matrix[i]);
        v(120, tx), v(128, ty), v(136, word2), v(140, object);
    }
};
// 0x93, 0x97: solid colour source; colour byte 0 is the header's flags byte.
struct SolidSourceRecord {
    Header h;
    uint8_t colour1;
    uint8_t colour2;
    uint8_t colour3;
    uint8_t alphaFlag;
    template <class V>
    void Visit(V&& v)
    {
        v(4, colour1), v(5, colour2), v(6, colour3), v(7, alphaFlag);
    }
};
// 0x93, 0x97 of a translucent colour: the solid record and the colour's
// alpha; the alpha flag is then 0.
struct SolidAlphaSourceRecord {
    Header h;
    uint8_t colour1;
    uint8_t colour2;
    uint8_t colour3;
    uint8_t alphaFlag;
    uint8_t alpha;
    uint8_t reserved[3];
    template <class V>
    void Visit(V&& v)
    {
        v(4, colour1), v(5, colour2), v(6, colour3), v(7, alphaFlag), v(8, alpha);
    }
};
// 0x98: end of sources; the slots are the header's flags byte. Also 0xF0 and 0xFF.
struct ShortRecord {
    Header h;
    template <class V>
    void Visit(V&&)
    {
    }
};

#define DL_AT(T, f, o) static_assert(offsetof(T, f) == (o), #T "." #f)
static_assert(sizeof(BitmapRecord) == 16);
DL_AT(BitmapRecord, row, 4);
DL_AT(BitmapRecord, bitmap, 12);
static_assert(sizeof(BitmapScaledRecord) == 20);
DL_AT(BitmapScaledRecord, scaleY, 5);
DL_AT(BitmapScaledRecord, row, 8);
DL_AT(BitmapScaledRecord, bitmap, 16);
static_assert(sizeof(ImageRecord) == 28);
DL_AT(ImageRecord, modeHigh, 4);
DL_AT(ImageRecord, height, 16);
DL_AT(ImageRecord, width, 20);
DL_AT(ImageRecord, node, 24);
static_assert(sizeof(StripRecord) == 20);
DL_AT(StripRecord, data, 12);
DL_AT(StripRecord, strip, 16);
static_assert(sizeof(RectRecord) == 16);
DL_AT(RectRecord, rowCount, 8);
DL_AT(RectRecord, left, 12);
DL_AT(RectRecord, width, 14);
static_assert(sizeof(TrapezoidRecord) == 28);
DL_AT(TrapezoidRecord, topLeft, 12);
DL_AT(TrapezoidRecord, bottomRight, 24);
static_assert(sizeof(TriangleRecord) == 24);
DL_AT(TriangleRecord, baseX2, 20);
static_assert(sizeof(ParallelogramRecord) == 24);
DL_AT(ParallelogramRecord, bottomLeft, 20);
static_assert(sizeof(LineRecord) == 20);
DL_AT(LineRecord, xBottom, 16);
static_assert(sizeof(EdgeFixedRecord) == 28);
DL_AT(EdgeFixedRecord, rightSlope, 24);
static_assert(sizeof(EdgeRightWholeRecord) == 24);
DL_AT(EdgeRightWholeRecord, right, 20);
DL_AT(EdgeRightWholeRecord, rightSlope, 22);
static_assert(sizeof(EdgeLeftWholeRecord) == 24);
DL_AT(EdgeLeftWholeRecord, leftSlope, 14);
DL_AT(EdgeLeftWholeRecord, right, 16);
static_assert(sizeof(EdgeWholeRecord) == 20);
DL_AT(EdgeWholeRecord, rightSlope, 18);
static_assert(sizeof(RunListRecord) == 12);
static_assert(sizeof(LegacyPatternRecord) == 36);
DL_AT(LegacyPatternRecord, phaseX, 16);
DL_AT(LegacyPatternRecord, pattern, 32);
static_assert(sizeof(LegacySolidRecord) == 16);
static_assert(sizeof(SourcePatternRecord) == 16);
DL_AT(SourcePatternRecord, pattern, 12);
static_assert(sizeof(RuleRecord) == 8);
DL_AT(RuleRecord, code, 4);
static_assert(sizeof(ClipRecord) == 16);
DL_AT(ClipRecord, width, 14);
static_assert(sizeof(GroupRecord) == 8);
DL_AT(GroupRecord, mode, 5);
static_assert(sizeof(LinearSourceRecord) == 104);
DL_AT(LinearSourceRecord, matrix, 16);
DL_AT(LinearSourceRecord, tx, 48);
DL_AT(LinearSourceRecord, startX, 64);
DL_AT(LinearSourceRecord, endY, 88);
DL_AT(LinearSourceRecord, object, 96);
static_assert(sizeof(RadialSourceRecord) == 120);
DL_AT(RadialSourceRecord, centreX, 64);
DL_AT(RadialSourceRecord, radiusX, 96);
DL_AT(RadialSourceRecord, object, 112);
static_assert(sizeof(ImageSourceRecord) == 144);
DL_AT(ImageSourceRecord, values, 8);
DL_AT(ImageSourceRecord, word0, 40);
DL_AT(ImageSourceRecord, positionX, 48);
DL_AT(ImageSourceRecord, values2, 64);
DL_AT(ImageSourceRecord, word1, 80);
DL_AT(ImageSourceRecord, matrix, 88);
DL_AT(ImageSourceRecord, tx, 120);
DL_AT(ImageSourceRecord, word2, 136);
DL_AT(ImageSourceRecord, object, 140);
static_assert(sizeof(SolidSourceRecord) == 8);
DL_AT(SolidSourceRecord, alphaFlag, 7);
static_assert(sizeof(SolidAlphaSourceRecord) == 12);
DL_AT(SolidAlphaSourceRecord, alpha, 8);
static_assert(sizeof(ShortRecord) == 4);
#undef DL_AT

// Checks that the field offsets a record's Visit names are its struct's, so
// the layout written is the layout pinned above.
template <class R>
struct VisitCheck {
    const R* base;
    bool ok = true;
    template <class T>
    void operator()(size_t offset, const T& field)
    {
        ok = ok && reinterpret_cast<const BYTE*>(&field) - reinterpret_cast<const BYTE*>(base) ==
                       static_cast<ptrdiff_t>(offset);
    }
};

// Writes the header (length = sizeof R unless given) and every field.
template <class R>
void Write(BYTE* dst, R r, BYTE opcode, BYTE flags, uint16_t length = sizeof(R))
{
    Put(dst, length);
    dst[2] = opcode;
    dst[3] = flags;
    r.Visit([dst](size_t offset, const auto& field) { Put(dst + offset, field); });
}

template <class R>
R Read(const BYTE* src)
{
    R r{};
    Get(src, r.h.length);
    r.h.opcode = src[2];
    r.h.flags = src[3];
    r.Visit([src](size_t offset, auto& field) { Get(src + offset, field); });
    return r;
}

}  // namespace dl
