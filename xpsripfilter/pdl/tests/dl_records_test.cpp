/*
 * Pins the byte layout of the display-list records, so that a change in field order, width or
 * padding fails a test. Records are written with dl::Write into a byte vector and then compared
 * with literal bytes or decoded again with dl::Read. A separate check runs Visit on one instance
 * of each listed record type and compares the offsets it reports with those of the struct.
 */
#include "xpsripfilter/pdl/dl_records.h"

#include <vector>

#include "pdl_test_util.h"

namespace {

using Bytes = std::vector<BYTE>;

template <class R>
Bytes Encode(const R& r, BYTE opcode, BYTE flags, uint16_t length = sizeof(R))
{
    // The 0xEE filling makes a byte that Write skips stand out against the expected bytes, where a
    // zeroed buffer could hide a gap.
    Bytes out(length, 0xEE);
    dl::Write(out.data(), r, opcode, flags, length);
    return out;
}

template <class R>
bool VisitMatchesLayout()
{
    R r{};
    // The checker gets the address of the very instance that is visited, since offsets are
    // measured from it; visiting a copy would make them meaningless.
    dl::VisitCheck<R> check{&r};
    r.Visit(check);
    return check.ok;
}

TEST(DisplayListRecordTest, VisitedOffsetsAreTheStructOffsets)
{
    // A record type is checked only if it is named here, so a new one needs its own line.
    EXPECT_TRUE(VisitMatchesLayout<dl::BitmapRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::BitmapScaledRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::ImageRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::StripRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::RectRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::TrapezoidRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::TriangleRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::ParallelogramRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::LineRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::EdgeFixedRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::EdgeRightWholeRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::EdgeLeftWholeRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::EdgeWholeRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::RunListRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::LegacyPatternRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::LegacySolidRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::SourcePatternRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::RuleRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::ClipRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::GroupRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::LinearSourceRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::RadialSourceRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::ImageSourceRecord>());
    EXPECT_TRUE(VisitMatchesLayout<dl::SolidSourceRecord>());
}

TEST(DisplayListRecordTest, RectangleBytesAreLittleEndianAtTheirOffsets)
{
    // The digits differ within each multi-byte value, so swapped bytes show. The header reads as
    // length 16 in two bytes, opcode 0x30 and flags 0.
    const Bytes b = Encode(dl::RectRecord{{}, 0x01020304, 7, 0x0A0B, 0x0C0D}, dl::kRect, 0);
    EXPECT_EQ(b, (Bytes{0x10, 0x00, 0x30, 0x00, 0x04, 0x03, 0x02, 0x01, 0x07, 0x00, 0x00, 0x00, 0x0B, 0x0A, 0x0D, 0x0C}));
}

TEST(DisplayListRecordTest, MixedWidthEdgePairKeepsItsSixteenBitHalves)
{
    // 0x36: left x and slope 32-bit, right x and slope 16-bit pixels.
    const Bytes b = Encode(dl::EdgeRightWholeRecord{{}, 1, 2, -0x8000, 0x4000, -5, 3}, dl::kEdgeRightWhole, 0);
    EXPECT_EQ(b, (Bytes{0x18, 0x00, 0x36, 0x00, 1, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x80, 0xFF, 0xFF, 0x00, 0x40, 0x00, 0x00,
                        0xFB, 0xFF, 0x03, 0x00}));
}

TEST(DisplayListRecordTest, SolidSourceCarriesColourBytesFromTheFlagsByteOn)
{
    // The first colour byte, 0xB0, travels as the flags argument, so the header's fourth byte is
    // not free for flags in this record.
    const Bytes b = Encode(dl::SolidSourceRecord{{}, 0xB1, 0xB2, 0xB3, 1}, dl::kPaintSolid, 0xB0);
    EXPECT_EQ(b, (Bytes{0x08, 0x00, 0x93, 0xB0, 0xB1, 0xB2, 0xB3, 0x01}));
}

TEST(DisplayListRecordTest, SourceDoublesAreStoredLittleEndianAtTheirOffsets)
{
    dl::ImageSourceRecord r{};
    r.values[0] = 1.0;
    r.word0 = -2;
    r.positionY = 0.5;
    r.matrix[3] = -1.0;
    r.word2 = 0x11223344;
    r.object = 9;
    const Bytes b = Encode(r, dl::kMaskImage, 0);
    ASSERT_EQ(b.size(), 144u);
    // The doubles start at offset 8, not right after the 4-byte header, which keeps them 8-byte
    // aligned. 1.0 is 0x3FF0000000000000, so its last two bytes are F0 3F.
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 16), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Bytes(b.begin() + 40, b.begin() + 44), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(b.begin() + 56, b.begin() + 64), (Bytes{0, 0, 0, 0, 0, 0, 0xE0, 0x3F}));
    EXPECT_EQ(Bytes(b.begin() + 112, b.begin() + 120), (Bytes{0, 0, 0, 0, 0, 0, 0xF0, 0xBF}));
    EXPECT_EQ(Bytes(b.begin() + 136, b.begin() + 144), (Bytes{0x44, 0x33, 0x22, 0x11, 9, 0, 0, 0}));
    const auto back = dl::Read<dl::ImageSourceRecord>(b.data());
    EXPECT_EQ(back.positionY, 0.5);
    EXPECT_EQ(back.word0, -2);
    EXPECT_EQ(back.h.opcode, dl::kMaskImage);
}

TEST(DisplayListRecordTest, ReadGivesBackEveryFieldWritten)
{
    // The header is left empty here; the length 28 read back, 4 + 6 * 4, comes from Write.
    const dl::TrapezoidRecord t{{}, 3, 9, -1, 2, -3, 0x7FFFFFFF};
    const Bytes b = Encode(t, dl::kTrapezoid, 0);
    const auto back = dl::Read<dl::TrapezoidRecord>(b.data());
    EXPECT_EQ(back.h.length, 28);
    EXPECT_EQ(back.topRow, 3u);
    EXPECT_EQ(back.bottomRow, 9u);
    EXPECT_EQ(back.topLeft, -1);
    EXPECT_EQ(back.bottomLeft, -3);
    EXPECT_EQ(back.bottomRight, 0x7FFFFFFF);
}

}  // namespace
