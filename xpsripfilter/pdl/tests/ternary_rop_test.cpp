// Ternary raster operations: every code against its boolean definition, the
// transparency fold, and span fills at word boundaries.
#include <gtest/gtest.h>

#include <vector>

#include "xpsripfilter/pdl/band_painter.h"
#include "xpsripfilter/pdl/ternary_rop.h"

namespace {

// Bit 4P + 2S + D of the code, for operands in their complemented polarity.
int Expected(unsigned code, int p, int s, int d) { return code >> (4 * (1 - p) + 2 * (1 - s) + (1 - d)) & 1; }

// The eight operand combinations are packed into the bits of one word, so a single call per table
// entry checks them all. Table B also takes a mask and must leave the destination bit wherever the
// mask is 0.
TEST(TernaryRopTest, EveryCodeMatchesItsDefinitionOnEveryOperandCombination)
{
    // Word bit i carries operand combination i mod 8 of the stored words.
    UINT s = 0, p = 0, d = 0;
    for (int i = 0; i < 32; ++i) {
        const int c = i % 8;
        p |= UINT(c >> 2 & 1) << i;
        s |= UINT(c >> 1 & 1) << i;
        d |= UINT(c & 1) << i;
    }
    // Byte 0xCC covers combinations 2, 3, 6 and 7 and the next byte, 0x33, covers 0, 1, 4 and 5,
    // so each combination is met both inside and outside the mask.
    const UINT m = 0x0F0F33CCu;
    for (unsigned code = 0; code < 256; ++code) {
        const UINT a = RopTableA[code](s, p, d);
        const UINT b = RopTableB[code](m, s, p, d);
        for (int i = 0; i < 32; ++i) {
            const int c = i % 8;
            const int want = Expected(code, c >> 2 & 1, c >> 1 & 1, c & 1);
            ASSERT_EQ(static_cast<int>(a >> i & 1), want) << "code " << code << " bit " << i;
            const int keep = static_cast<int>(d >> i & 1);
            ASSERT_EQ(static_cast<int>(b >> i & 1), (m >> i & 1) ? want : keep) << "code " << code << " bit " << i;
        }
    }
}

TEST(TernaryRopTest, FoldTableMakesTransparentOperandsKeepTheDestination)
{
    for (unsigned code = 0; code < 256; ++code) {
        EXPECT_EQ(FoldRop(static_cast<BYTE>(code), 3), code);
        // With both flags clear, only bits 0 and 1 (P and S both 0) still come from the code. The
        // other six are 1 where D is 0, which sets bits 2, 4 and 6: 0x54.
        EXPECT_EQ(FoldRop(static_cast<BYTE>(code), 0), 0x54 + (code & 3));
        for (unsigned flags = 0; flags < 4; ++flags) {
            const unsigned folded = FoldRop(static_cast<BYTE>(code), static_cast<BYTE>(flags));
            for (unsigned i = 0; i < 8; ++i) {
                const unsigned P = i >> 2 & 1, S = i >> 1 & 1, D = i & 1;
                // A kept destination reads D ^ 1 because i counts complemented operands while the
                // result is in stored polarity. Code 0xF0 with flags 1 loses bit 5 and becomes
                // 0xD0.
                const bool keep = ((flags & 1) == 0 && S == 1) || ((flags & 2) == 0 && P == 1 && S == 0);
                ASSERT_EQ(folded >> i & 1, keep ? (D ^ 1) : (code >> i & 1)) << code << " " << flags << " " << i;
            }
        }
    }
}

TEST(TernaryRopTest, WorkedValuesWithFullCoverage)
{
    // s = coverage 1 (all ones), opaque rule.
    const UINT p = 0x12345678u, d = 0xCAFEF00Du;
    struct Case {
        BYTE code;
        UINT want;
    };
    // With s all ones, only code bits 0, 1, 4 and 5 matter, so 0xAA and 0x66 agree. Of these, 0x5A
    // sets 1 and 4, the cases where p and d differ, hence p ^ d.
    const Case cases[] = {{0xF0, ~p}, {0xCC, 0}, {0x55, d}, {0xAA, ~d}, {0x5A, p ^ d},
                          {0x66, ~d}, {0x00, 0}, {0xFF, 0xFFFFFFFFu}};
    for (const Case& c : cases) EXPECT_EQ(RopTableA[FoldRop(c.code, 3)](0xFFFFFFFFu, p, d), c.want) << int(c.code);
}

struct Plane {
    std::vector<BYTE> bytes;
    RopPlane plane;
    explicit Plane(INT words, INT rows = 1) : bytes(static_cast<size_t>(words) * 4 * rows)
    {
        plane = RopPlane{bytes.data(), words * 4, rows};
    }
};

RopState SetCode(BYTE code)
{
    RopState state;
    SelectRop(state, 3, code);
    return state;
}

TEST(TernaryRopTest, SpansTouchOnlyTheirBitsAtWordBoundaries)
{
    const BYTE ones[2] = {0xFF, 0xFF};
    const RopPattern pattern{ones, 2, 1};
    // Only bits 3 and 7 of 0x77 are clear, both for s and d stored as 0, so the pattern has no
    // effect.
    const RopState orRule = SetCode(0x77);  // coverage OR destination
    {
        Plane p(2);
        // Column 0 is the top bit of byte 0, so column 13 is 0x80 >> 5 = 0x04 in byte 1.
        FillRowSpanRop(orRule, p.plane, pattern, 0, 13, 13);
        EXPECT_EQ(p.bytes, (std::vector<BYTE>{0, 0x04, 0, 0, 0, 0, 0, 0}));
    }
    {
        Plane p(2);
        FillRowSpanRop(orRule, p.plane, pattern, 0, 24, 31);
        EXPECT_EQ(p.bytes, (std::vector<BYTE>{0, 0, 0, 0xFF, 0, 0, 0, 0}));
        FillRowSpanRop(orRule, p.plane, pattern, 0, 32, 33);
        EXPECT_EQ(p.bytes, (std::vector<BYTE>{0, 0, 0, 0xFF, 0xC0, 0, 0, 0}));
    }
    {
        Plane p(3);
        FillRowSpanRop(orRule, p.plane, pattern, 0, 30, 65);
        EXPECT_EQ(p.bytes, (std::vector<BYTE>{0, 0, 0, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0, 0, 0, 0}));
    }
    {
        // Columns beyond the plane are cut off.
        Plane p(1);
        FillRowSpanRop(orRule, p.plane, pattern, 0, -5, 40);
        EXPECT_EQ(p.bytes, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFF}));
        FillRowSpanRop(orRule, p.plane, pattern, 1, 0, 3);  // row beyond the plane
    }
}

TEST(TernaryRopTest, PatternWordsRepeatAlongTheRow)
{
    // Pattern 0xF0 0x0F stored polarity; code 0xF0 stores NOT p where covered.
    const BYTE bytes[2] = {0xF0, 0x0F};
    const RopPattern pattern{bytes, 2, 1};
    Plane p(2);
    FillRowSpanRop(SetCode(0xF0), p.plane, pattern, 0, 0, 63);
    EXPECT_EQ(p.bytes, (std::vector<BYTE>{0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0}));
}

TEST(TernaryRopTest, EdgeFillersWriteRowsWithBothBoundsIncluded)
{
    const BYTE ones[2] = {0xFF, 0xFF};
    const RopPattern pattern{ones, 2, 1};
    Plane p(1, 3);
    // A line from 10.0 to 12.0 over rows 0 to 2: one bit per row.
    EdgeWalker walker;
    // Positions count 32768 to a pixel. Both edges run from 10 to 12, so the rows get columns 10,
    // 11 and 12: 0x20, 0x10 and 0x08 in their second byte.
    walker.Start(10 * 32768LL, 10 * 32768LL, 12 * 32768LL, 12 * 32768LL, 2);
    FillEdgeSpansRop(SetCode(0x77), p.plane, pattern, walker, 0);
    EXPECT_EQ(p.bytes, (std::vector<BYTE>{0, 0x20, 0, 0, 0, 0x10, 0, 0, 0, 0x08, 0, 0}));
    Plane q(1, 2);
    // The edges start at 0 and 3 and move one pixel a row: columns 0 to 3 give 0xF0, then 1 to 4
    // give 0x78.
    FillFixedSpansRop(SetCode(0x77), q.plane, pattern, 0, 1, 0, 32768, 3 * 32768LL, 32768);
    EXPECT_EQ(q.bytes, (std::vector<BYTE>{0xF0, 0, 0, 0, 0x78, 0, 0, 0}));
}

}  // namespace
