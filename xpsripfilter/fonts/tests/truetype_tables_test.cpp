/*
 * Checks the readers of the font directory, the name, cmap, OS/2 and head tables, mostly on small
 * fonts built byte by byte. Open wraps such bytes in a FontStream of known size, and Decode puts a
 * single cmap subtable through ReadCmapSubtable into a CodeMap. Format4 and Groups build
 * subtables, including some whose counts or offsets point beyond their own data. The last test
 * reads a real font instead and compares the results with what a fontTools run reports, and it is
 * skipped where that cannot run.
 */
#include <array>
#include <chrono>

#include <gtest/gtest.h>

#include "platform/tests/gdi_font_oracle.h"
#include "xpsripfilter/fonts/tests/font_test_support.h"
#include "xpsripfilter/fonts/truetype_tables.h"

using namespace fonttest;

namespace {

// FontStream is built on the bare pointer from raw, so both are kept together. Members are
// destroyed in reverse order of declaration, so stream goes before the reference in raw is
// released.
struct Opened {
    ComPtr<IPrintReadStream> raw;
    std::unique_ptr<FontStream> stream;
};

Opened Open(const Bytes& bytes)
{
    Opened o;
    o.raw = StreamOver(bytes);
    o.stream = std::make_unique<FontStream>(o.raw.Get());
    o.stream->SetSize(bytes.size());
    return o;
}

// Decodes one subtable placed at offset 4 of a buffer.
ResultPair Decode(const Bytes& subtable, CodeMap* map)
{
    // The four bytes in front give the subtable a start other than 0. Formats 2 and 4 compute
    // glyph positions from that start, so a reader that left it out would pick up wrong glyphs
    // here.
    Bytes file = {0, 0, 0, 0};
    file.insert(file.end(), subtable.begin(), subtable.end());
    Opened o = Open(file);
    uint16_t format = 0;
    o.stream->Seek(4);
    // ReadCmapSubtable expects the format to be read already and takes the subtable to start two
    // bytes back, here at 4.
    o.stream->ReadU16(&format);
    return ReadCmapSubtable(*o.stream, format, map);
}

// Builds a format 4 subtable from rows of start, end, delta and rangeOffset. Callers add the
// closing 0xFFFF segment themselves.
Bytes Format4(const std::vector<std::array<uint16_t, 4>>& segments, const std::vector<uint16_t>& glyphArray = {})
{
    // segments: start, end, delta, rangeOffset
    Bytes b;
    uint16_t n = uint16_t(segments.size());
    Put16(b, 4);
    // 14 bytes of header, 2 of padding and four arrays of 2 * n bytes make 16 + 8 * n, followed by
    // the glyph array.
    Put16(b, uint16_t(16 + 8 * n + 2 * glyphArray.size()));
    Put16(b, 0);
    Put16(b, uint16_t(2 * n));
    // The three search fields stay 0, since ReadFormat4 reads past them without using them.
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    // The file order differs from the row order: the end codes come first, and the padding word
    // separates them from the start codes.
    for (auto& s : segments) Put16(b, s[1]);
    Put16(b, 0);
    for (auto& s : segments) Put16(b, s[0]);
    for (auto& s : segments) Put16(b, s[2]);
    for (auto& s : segments) Put16(b, s[3]);
    for (uint16_t g : glyphArray) Put16(b, g);
    return b;
}

// Builds formats 12 and 13, which share one layout of first code, last code and glyph. A
// count_override other than 0 is written in place of the true group count, to claim groups that
// are not there.
Bytes Groups(uint16_t format, const std::vector<std::array<uint32_t, 3>>& groups, uint32_t count_override = 0)
{
    Bytes b;
    Put16(b, format);
    Put16(b, 0);
    Put32(b, uint32_t(16 + 12 * groups.size()));
    Put32(b, 0);
    Put32(b, count_override ? count_override : uint32_t(groups.size()));
    for (auto& g : groups) {
        Put32(b, g[0]);
        Put32(b, g[1]);
        Put32(b, g[2]);
    }
    return b;
}

}  // namespace

TEST(TrueTypeTables, SingleFontDirectoryAndTableLookup)
{
    Bytes font = MakeFont({{"cmap", Bytes(10, 1)}, {"head", Bytes(54, 2)}, {"name", Bytes(6, 0)}});
    Opened o = Open(font);
    EXPECT_FALSE(IsCollection(*o.stream));
    uint32_t faces = 0;
    ASSERT_FALSE(Failed(CountFaces(*o.stream, &faces)));
    EXPECT_EQ(faces, 1u);
    FaceDirectory d;
    ASSERT_FALSE(Failed(ReadFaceDirectory(*o.stream, 0, &d)));
    EXPECT_EQ(d.position, 0u);
    EXPECT_EQ(d.sfntVersion, 0x00010000u);
    ASSERT_EQ(d.tables.size(), 3u);
    // The header takes 12 bytes and each entry 16, so the entries stand at 12, 28 and 44.
    EXPECT_EQ(d.tables[0].entryPosition, 12u);
    EXPECT_EQ(d.tables[1].entryPosition, 28u);
    EXPECT_EQ(d.tables[2].entryPosition, 44u);
    // The table data begins at 12 + 3 * 16 = 60. The 10 bytes of cmap are padded to 12, which puts
    // head at 72.
    EXPECT_EQ(d.tables[1].offset, 60u + 12u);
    EXPECT_EQ(d.tables[1].length, 54u);
    TableRecord r = {1, 2, 3, 4, 5};
    ASSERT_FALSE(Failed(FindFontTable(d, kTagName, &r)));
    EXPECT_EQ(r.entryPosition, 44u);
    // Filled with recognisable values to show that a failed lookup leaves the caller's record as
    // it was.
    TableRecord untouched = {1, 2, 3, 4, 5};
    EXPECT_EQ(FindFontTable(d, FontTag('O', 'S', '/', '2'), &untouched).code, kFontTableMissing);
    EXPECT_EQ(untouched.tag, 1u);
    EXPECT_EQ(untouched.entryPosition, 5u);

    // A table count beyond the part is refused before any entry is read.
    Set16(font, 4, 5000);
    Opened big = Open(font);
    EXPECT_EQ(ReadFaceDirectory(*big.stream, 0, &d).code, kFontNotFont);
}

TEST(TrueTypeTables, CollectionHeaderVersions)
{
    for (uint32_t version : {0x00010000u, 0x00020000u}) {
        SCOPED_TRACE(version);
        Bytes b;
        Put32(b, kTagTtcf);
        Put32(b, version);
        Put32(b, 2);
        Put32(b, 100);
        Put32(b, 200);
        // These three fields stand in the bytes for both versions, but they belong to the header
        // only in version 2. For version 1 the reader must leave them alone and report zeros.
        Put32(b, FontTag('D', 'S', 'I', 'G'));
        Put32(b, 8);
        Put32(b, 300);
        b.resize(320, 0);
        Opened o = Open(b);
        EXPECT_TRUE(IsCollection(*o.stream));
        CollectionHeader h;
        ASSERT_FALSE(Failed(ReadCollectionHeader(*o.stream, &h)));
        EXPECT_EQ(o.stream->Tell(), 0u);
        EXPECT_EQ(h.faceCount, 2u);
        EXPECT_EQ(h.FaceOffset(1), 200u);
        EXPECT_EQ(h.dsigTag, version == 0x00020000u ? FontTag('D', 'S', 'I', 'G') : 0u);
        EXPECT_EQ(h.dsigOffset, version == 0x00020000u ? 300u : 0u);
        FaceDirectory d;
        // The two faces have indexes 0 and 1, so 2 is the first one out of range.
        EXPECT_EQ(ReadFaceDirectory(*o.stream, 2, &d).code, kFontBadFaceIndex);
        // A face count that the part cannot hold is no font.
        Set32(b, 8, 0x40000000);
        // 0x40000000 offsets of 4 bytes come to 2^32, which is 0 in 32-bit arithmetic. The count
        // is refused only if the size is worked out without that wrap.
        Opened huge = Open(b);
        EXPECT_EQ(ReadCollectionHeader(*huge.stream, &h).code, kFontNotFont);
    }
}

TEST(TrueTypeTables, NameTableStringsStayInTheirBlocks)
{
    Bytes name = MakeNameTable({{1, 1033, 4, u"Full Name"}, {1, 1033, 1, u"Fam"}});
    Opened o = Open(name);
    NameTable t;
    ASSERT_FALSE(Failed(ReadNameTable(*o.stream, &t)));
    ASSERT_EQ(t.records.size(), 2u);
    EXPECT_EQ(t.records[0].nameId, 4);
    // Nine UTF-16 units make 18 bytes, and the block holds two zero bytes more as a terminator.
    // The bytes stay big-endian, so the letter F is at index 1.
    EXPECT_EQ(t.records[0].length, 18);
    EXPECT_EQ(t.records[0].text.size(), 20u);
    EXPECT_EQ(t.records[0].text.data()[1], 'F');
    EXPECT_EQ(t.records[0].text.data()[18], 0);
    EXPECT_EQ(t.records[0].text.data()[19], 0);
    EXPECT_EQ(t.records[1].text.data()[5], 'm');

    // A string past the end of the part is a failure, not a short read.
    Bytes bad = name;
    // The records start at byte 6, and the string offset is the field at byte 10 of a record.
    Set16(bad, 6 + 10, 60000);
    Opened b = Open(bad);
    EXPECT_EQ(ReadNameTable(*b.stream, &t).code, kFontNotFont);
    // So is a record count the part cannot hold.
    bad = name;
    // Byte 2 is the record count. 40000 records of 12 bytes would need 480000 bytes.
    Set16(bad, 2, 40000);
    Opened c = Open(bad);
    EXPECT_EQ(ReadNameTable(*c.stream, &t).code, kFontNotFont);
}

TEST(TrueTypeTables, CmapFormats)
{
    struct Case {
        const char* name;
        Bytes subtable;
        std::vector<std::pair<uint16_t, uint16_t>> expected;
        size_t count;
    };
    // The header holds the length 0x0106 = 262, which is 6 bytes of header and 256 glyph bytes.
    Bytes f0 = {0, 0, 1, 6, 0, 0};
    for (int i = 0; i < 256; ++i) f0.push_back(uint8_t(255 - i));
    Bytes f6;
    Put16(f6, 6);
    Put16(f6, 16);
    Put16(f6, 0);
    Put16(f6, 0x41);
    Put16(f6, 3);
    Put16(f6, 7);
    Put16(f6, 8);
    Put16(f6, 9);
    // Format 2: high byte 0x81 takes subheader 1 (0x40..0x41), the rest are one-byte codes 0x20..0x21.
    Bytes f2;
    Put16(f2, 2);
    Put16(f2, 0);
    Put16(f2, 0);
    for (int b = 0; b < 256; ++b) Put16(f2, b == 0x81 ? 8 : 0);
    // subheader 0 at 518: first 0x20, count 2, delta 0, rangeOffset -> glyph array at 534
    Put16(f2, 0x20);
    Put16(f2, 2);
    Put16(f2, 0);
    // A range offset counts from its own field. Subheader 0 starts at 518 and has that field at
    // 524, so 10 leads to 534. For subheader 1 the field is at 532, and 6 leads to 538.
    Put16(f2, uint16_t(534 - 524));
    Put16(f2, 0x40);
    Put16(f2, 2);
    Put16(f2, 100);
    Put16(f2, uint16_t(538 - 532));
    Put16(f2, 5);  // 534: one-byte glyphs
    Put16(f2, 0);
    Put16(f2, 1);  // 538: two-byte glyphs before delta
    Put16(f2, 2);
    // In the delta case 0x20 - 29 gives glyph 3. In the range case the offset 4 leads from the
    // first rangeOffset field past the second one to the glyph array, where 7 + 10 gives 17 and
    // the raw 0 stays 0. The counts include codes mapped to glyph 0, but not the closing segment
    // of format 4. In the overlap case 0x41 keeps glyph 5 from the earlier group, and the last
    // case keeps 0xFFFF alone.
    const Case cases[] = {
        {"format 0", f0, {{0, 255}, {65, 190}, {255, 0}}, 256},
        {"format 2", f2, {{0x20, 5}, {0x21, 0}, {0x8140, 101}, {0x8141, 102}}, 4},
        {"format 4 delta", Format4({{0x20, 0x22, uint16_t(-29), 0}, {0xFFFF, 0xFFFF, 1, 0}}), {{0x20, 3}, {0x22, 5}}, 3},
        {"format 4 range", Format4({{0x41, 0x42, 10, 4}, {0xFFFF, 0xFFFF, 1, 0}}, {7, 0}), {{0x41, 17}, {0x42, 0}}, 2},
        {"format 6", f6, {{0x41, 7}, {0x43, 9}}, 3},
        {"format 12", Groups(12, {{0x3000, 0x3002, 100}}), {{0x3000, 100}, {0x3001, 101}, {0x3002, 102}}, 3},
        {"format 13", Groups(13, {{0x3000, 0x3002, 100}}), {{0x3000, 100}, {0x3002, 100}}, 3},
        {"first glyph stays", Groups(12, {{0x41, 0x41, 5}, {0x40, 0x42, 20}}), {{0x40, 20}, {0x41, 5}, {0x42, 22}}, 3},
        {"codes beyond 16 bits", Groups(12, {{0x1F600, 0x1F601, 9}, {0xFFFF, 0x10001, 3}}), {{0xFFFF, 3}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeMap map;
        ASSERT_FALSE(Failed(Decode(c.subtable, &map)));
        EXPECT_EQ(map.size(), c.count);
        for (auto [code, glyph] : c.expected) {
            ASSERT_TRUE(map.count(code)) << code;
            EXPECT_EQ(map.at(code), glyph) << code;
        }
    }
}

// Groups that overlap cost one pass over the codes, however many there are.
TEST(TrueTypeTables, CmapGroupsCannotDriveLongLoops)
{
    // Visiting 65536 codes for each of 200000 groups would take about 13 billion steps. The second
    // group already fills the map, so the later ones must find nothing missing at little cost.
    std::vector<std::array<uint32_t, 3>> groups(200000, {0, 0xFFFFFFFFu, 1});
    groups[0] = {0x10, 0x10, 7};
    Bytes t = Groups(12, groups);
    CodeMap map;
    auto start = std::chrono::steady_clock::now();
    ASSERT_FALSE(Failed(Decode(t, &map)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(map.size(), 0x10000u);
    EXPECT_EQ(map.at(0x10), 7);
    // The second group starts at code 0 with glyph 1, so code 0x11 gets 1 + 0x11 = 0x12.
    EXPECT_EQ(map.at(0x11), 0x12);
    // Once every code is held, further subtables cost nothing.
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20000; ++i) ASSERT_FALSE(Failed(Decode(Groups(12, {{0, 0xFFFF, 1}}), &map)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A group count beyond the part fails before the loop.
    Bytes lying = Groups(12, {{0, 1, 1}}, 0x7FFFFFFF);
    // An empty map is needed here, because a full one makes ReadCmapSubtable return success before
    // it looks at the group count.
    CodeMap fresh;
    EXPECT_EQ(Decode(lying, &fresh).code, kFontNotFont);
    // A glyph position past the part maps to glyph 0.
    CodeMap far;
    ASSERT_FALSE(Failed(Decode(Format4({{0x41, 0x41, 0, 60000}, {0xFFFF, 0xFFFF, 1, 0}}), &far)));
    // The code is still entered in the map, with glyph 0.
    EXPECT_EQ(far.at(0x41), 0);
}

TEST(TrueTypeTables, RealCmapMatchesFontTools)
{
    using namespace ze::testing;
    std::string why = OracleMissing(kDejaVuSans);
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    std::vector<unsigned> codes = {0x20, 0x41, 0x7A, 0xE9, 0x20AC, 0x416, 0x3B1, 0xFB01, 0x4E00, 0xFFFD};
    FontOracle o = RunFontOracle(kDejaVuSans, 0, codes, {});
    Bytes font = ReadFile(kDejaVuSans);
    Opened s = Open(font);
    FaceDirectory d;
    ASSERT_FALSE(Failed(ReadFaceDirectory(*s.stream, 0, &d)));
    TableRecord cmap;
    ASSERT_FALSE(Failed(FindFontTable(d, FontTag('c', 'm', 'a', 'p'), &cmap)));
    s.stream->Seek(cmap.offset);
    CmapIndex index;
    ASSERT_FALSE(Failed(ReadCmapIndex(*s.stream, &index)));
    CodeMap map;
    for (const auto& r : index.records) {
        // Platform 3 with encoding 1 is the Windows Unicode cmap for 16-bit codes.
        if (r.platformId != 3 || r.encodingId != 1) continue;
        uint16_t format = 0;
        // Offsets in the index count from the start of the cmap table, not from the start of the
        // font.
        s.stream->Seek(uint64_t(cmap.offset) + r.offset);
        s.stream->ReadU16(&format);
        EXPECT_EQ(format, 4);
        ASSERT_FALSE(Failed(ReadCmapSubtable(*s.stream, format, &map)));
    }
    for (unsigned c : codes) {
        // The oracle gives a negative value for a code without a glyph, which compares as glyph 0
        // here.
        int expected = o.cmap[c] < 0 ? 0 : o.cmap[c];
        EXPECT_EQ(map.count(uint16_t(c)) ? map.at(uint16_t(c)) : 0, expected) << std::hex << c;
    }

    // OS/2 and head against fontTools.
    TableRecord os2, head;
    ASSERT_FALSE(Failed(FindFontTable(d, FontTag('O', 'S', '/', '2'), &os2)));
    ASSERT_FALSE(Failed(FindFontTable(d, FontTag('h', 'e', 'a', 'd'), &head)));
    Os2Record or_;
    s.stream->Seek(os2.offset);
    ASSERT_FALSE(Failed(ReadOs2(*s.stream, os2.length, &or_)));
    EXPECT_EQ(or_.sTypoAscender, o.typo_ascender);
    EXPECT_EQ(or_.sTypoDescender, o.typo_descender);
    EXPECT_EQ(or_.usWinAscent, o.win_ascent);
    EXPECT_EQ(or_.fsSelection, o.fs_selection);
    EXPECT_EQ(or_.usWeightClass, o.weight);
    HeadRecord hr;
    s.stream->Seek(head.offset);
    ASSERT_FALSE(Failed(ReadHead(*s.stream, &hr)));
    EXPECT_EQ(hr.unitsPerEm, o.upem);
    // This fixed value follows three 32-bit fields, so a match shows that they were read at the
    // right width.
    EXPECT_EQ(hr.magicNumber, 0x5F0F3CF5u);
    // This field lies behind both dates, so it also checks how far ReadDate moves the stream.
    EXPECT_EQ(hr.indexToLocFormat, o.loc_format);
}
