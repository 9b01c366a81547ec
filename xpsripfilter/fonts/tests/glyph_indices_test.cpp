/*
 * Pins how glyph index items and lists parse, how font files are told apart by their leading
 * bytes, and how the full name is read. The parser tests feed literal strings. The name tests
 * build small fonts in memory, damage them and expect an empty name. The last test compares
 * installed fonts with values from an outside oracle.
 */
#include <gtest/gtest.h>

#include "platform/tests/gdi_font_oracle.h"
#include "xpsripfilter/fonts/font_names.h"
#include "xpsripfilter/fonts/glyph_indices.h"
#include "xpsripfilter/fonts/tests/font_test_support.h"

using namespace fonttest;

TEST(GlyphIndices, ItemsParseIntoSpecs)
{
    struct Case {
        const char16_t* item;
        uint16_t units, glyphs, index;
        uint8_t given;
        double advance, u, v;
    };
    // An item is an optional (units:glyphs) prefix, then index, advance, u and v. An absent index
    // reads 0xFFFF with indexGiven 0, and an absent advance reads -1. Unreadable text is not
    // always an error: "3,x" keeps advance -1, and "+" gives index 0 as if it were written.
    const Case cases[] = {
        {u"(2:1)45,60", 2, 1, 45, 1, 60.0, 0.0, 0.0},
        {u",,10,-5", 1, 1, 0xFFFF, 0, -1.0, 10.0, -5.0},
        {u"(2)5", 2, 1, 5, 1, -1.0, 0.0, 0.0},
        {u"", 1, 1, 0xFFFF, 0, -1.0, 0.0, 0.0},
        {u"17", 1, 1, 17, 1, -1.0, 0.0, 0.0},
        {u"(1:3)", 1, 3, 0xFFFF, 0, -1.0, 0.0, 0.0},
        {u"3,0", 1, 1, 3, 1, 0.0, 0.0, 0.0},
        {u"3,.5e1,1.25E-1,+2", 1, 1, 3, 1, 5.0, 0.125, 2.0},
        {u"3,x", 1, 1, 3, 1, -1.0, 0.0, 0.0},
        {u"+", 1, 1, 0, 1, -1.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item, c.item + std::char_traits<char16_t>::length(c.item)));
        GlyphSpec spec;
        ASSERT_FALSE(Failed(ParseGlyphSpec(c.item, &spec)));
        EXPECT_EQ(spec.clusterCodeUnits, c.units);
        EXPECT_EQ(spec.clusterGlyphs, c.glyphs);
        EXPECT_EQ(spec.glyphIndex, c.index);
        EXPECT_EQ(spec.indexGiven, c.given);
        EXPECT_EQ(spec.advance, c.advance);
        EXPECT_EQ(spec.uOffset, c.u);
        EXPECT_EQ(spec.vOffset, c.v);
    }
}

TEST(GlyphIndices, MalformedItemsFail)
{
    // A negative advance fails although a negative offset such as -5 parses. Zero cluster counts,
    // an unclosed prefix, a fifth field and numbers above 65535 fail too.
    for (const char16_t* item : {u"12,-3", u"(0:1)5", u"(2:0)5", u"(2:1", u"(2)1:3)", u"1,2,3,4,5", u"(a)5",
                                 u"70000", u"(70000)1"}) {
        GlyphSpec spec;
        EXPECT_EQ(ParseGlyphSpec(item, &spec).code, kGlyphIndicesMalformed)
            << std::string(item, item + std::char_traits<char16_t>::length(item));
    }
}

TEST(GlyphIndices, ListsSplitAtSemicolons)
{
    // One stale element goes in, so an empty result shows that the parser clears its output.
    std::vector<GlyphSpec> specs = {GlyphSpec()};
    ASSERT_FALSE(Failed(ParseGlyphIndices(u"", &specs)));
    EXPECT_TRUE(specs.empty());
    // An empty item between semicolons counts as a default spec, but nothing is added after a
    // trailing semicolon, hence three specs.
    ASSERT_FALSE(Failed(ParseGlyphIndices(u"1;;(2:1)3,50;", &specs)));
    ASSERT_EQ(specs.size(), 3u);
    EXPECT_EQ(specs[0].glyphIndex, 1);
    EXPECT_EQ(specs[1].indexGiven, 0);
    EXPECT_EQ(specs[2].clusterCodeUnits, 2);
    EXPECT_EQ(specs[2].advance, 50.0);
    EXPECT_EQ(ParseGlyphIndices(u"1;2,-1;3", &specs).code, kGlyphIndicesMalformed);
}

TEST(FontNames, FileKindsAndSyntheticNames)
{
    EXPECT_EQ(FontFileKind(reinterpret_cast<const BYTE*>("\0\1\0\0"), 4), 1u);
    EXPECT_EQ(FontFileKind(reinterpret_cast<const BYTE*>("OTTO"), 4), 2u);
    EXPECT_EQ(FontFileKind(reinterpret_cast<const BYTE*>("ttcf"), 4), 3u);
    EXPECT_EQ(FontFileKind(reinterpret_cast<const BYTE*>("true"), 4), 0u);
    EXPECT_EQ(FontFileKind(reinterpret_cast<const BYTE*>("OT"), 2), 0u);

    // The German record comes first, so taking the first full name would fail here.
    Bytes font = MakeFont({{"name", MakeNameTable({{1, 1031, 4, u"Deutsch"}, {1, 1033, 4, u"English Name"}})}});
    EXPECT_EQ(ReadFullFontName(font.data(), font.size(), 0), u"English Name");
    // No US English full name: empty.
    Bytes other = MakeFont({{"name", MakeNameTable({{1, 1031, 4, u"Deutsch"}})}});
    EXPECT_EQ(ReadFullFontName(other.data(), other.size(), 0), u"");
    // No name table, a string past the end, a truncated directory: empty, no read outside.
    Bytes none = MakeFont({{"head", Bytes(54, 0)}});
    EXPECT_EQ(ReadFullFontName(none.data(), none.size(), 0), u"");
    Bytes past = font;
    Entry name = FindEntry(past, "name");
    // Skips the 6-byte table header and the first 12-byte record to reach byte 10 of the second,
    // its string offset.
    Set16(past, name.offset + 6 + 12 + 10, 0xFFF0);
    EXPECT_EQ(ReadFullFontName(past.data(), past.size(), 0), u"");
    // Whatever the cut, the answer is the whole name or nothing, not a fragment.
    for (size_t n = 0; n < font.size(); ++n) {
        Bytes cut(font.begin(), font.begin() + n);
        std::u16string s = ReadFullFontName(cut.data(), cut.size(), 0);
        EXPECT_TRUE(s.empty() || s == u"English Name");
    }
}

TEST(FontNames, RealFontsMatchFontTools)
{
    using namespace ze::testing;
    struct Case {
        const char* path;
        int face;
    };
    for (Case c : {Case{kDejaVuSans, 0}, Case{kLiberationSerif, 0}, Case{kWqyZenHei, 0}, Case{kWqyZenHei, 1}}) {
        std::string why = OracleMissing(c.path);
        if (!why.empty()) {
            // A missing font skips its own cases only, so the loop goes on.
            std::printf("skipped %s: %s\n", c.path, why.c_str());
            continue;
        }
        FontOracle o = RunFontOracle(c.path, c.face, {}, {});
        ASSERT_TRUE(o.ok);
        Bytes font = ReadFile(c.path);
        EXPECT_EQ(FontFileKind(font.data(), font.size()), o.faces > 1 ? 3u : 1u);
        EXPECT_EQ(ReadFullFontName(font.data(), font.size(), uint32_t(c.face)), o.Name(4)) << c.path << " " << c.face;
        // Without this, two empty names would pass as a match.
        EXPECT_FALSE(o.Name(4).empty());
    }
}
