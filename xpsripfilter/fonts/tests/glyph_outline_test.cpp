/*
 * Checks the outlines a whole run sends to a sink, and the font binding and data size they rest
 * on. GlyphSink notes where each drawn glyph starts, while its base class records points and
 * calls. The fixture loads the font bytes and the oracle's metrics in SetUp, which Build and Adv
 * need. Build then draws a run from the fixed origin (50, 80), and the tests compare the recorded
 * positions with ones computed from the metrics.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/trace/trace.h"
#include "xpsripfilter/fonts/glyph_outline.h"
#include "xpsripfilter/fonts/tests/glyph_test_support.h"

using namespace glyphtest;
using ze::testing::FontOracle;
using ze::testing::kDejaVuSans;
using ze::testing::OracleMissing;
using ze::testing::RunFontOracle;

namespace {

// BeginGlyph arms the started flag and the first figure clears it, so a glyph with several
// contours adds one origin and a glyph without figures adds none.
struct GlyphSink : RecordingSink {
    std::vector<double> glyphOrigins;  // x of each glyph's first figure
    std::vector<double> glyphOriginsY;
    int contours = 0;
    bool started = false;
    void BeginGlyph() override { RecordingSink::BeginGlyph(), started = true; }
    void BeginFigure(double a, double b, double ox, double oy) override
    {
        if (started) glyphOrigins.push_back(ox), glyphOriginsY.push_back(oy);
        started = false;
        RecordingSink::BeginFigure(a, b, ox, oy);
    }
    bool EndContour() override { return ++contours, true; }
};

TEST(GlyphOutlineData, SizeHandedToGdi)
{
    fonttest::Bytes font = fonttest::MakeFont({{"head", fonttest::Bytes(54, 0)}, {"abcd", fonttest::Bytes(5, 1)}});
    uint32_t end = uint32_t(font.size());  // the last table padded to 4
    fonttest::Bytes withTail = font;
    withTail.resize(font.size() + 100, 0);
    // The 100 extra zero bytes must not count: the size comes from the table directory, not from
    // the length passed in.
    EXPECT_EQ(FontDataSize(uint32_t(withTail.size()), withTail.data()), end);
    // A directory claiming more than the caller holds stays inside the buffer.
    fonttest::Set32(font, 12 + 16 + 12, 1u << 30);
    EXPECT_EQ(FontDataSize(uint32_t(font.size()), font.data()), uint32_t(font.size()));
    // A directory that claims more entries than fit.
    fonttest::Set16(font, 4, 0xFFFF);
    EXPECT_EQ(FontDataSize(uint32_t(font.size()), font.data()), uint32_t(font.size()));
    fonttest::Bytes collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16, 0, 0};
    // For a collection the caller's size comes back unchanged, as it does for 5 bytes, too few for
    // a font header.
    EXPECT_EQ(FontDataSize(uint32_t(collection.size()), collection.data()), collection.size());
    EXPECT_EQ(FontDataSize(5, collection.data()), 5u);

    // Data that is no font binds nothing and draws nothing, quietly.
    fonttest::Bytes junk(4000, 0x41);
    GlyphSink sink;
    // The index string comes before the font data and the text after it. Both are UTF-16 strings,
    // so swapping them would still compile.
    EXPECT_TRUE(BuildIndividualGlyphOutlines(u"", junk.data(), u"abc", 0, 0, 0, uint32_t(junk.size()), 0, &sink,
                                             20, 0, 0));
    EXPECT_TRUE(sink.calls.empty());
}

class DejaVuOutlines : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why = OracleMissing(kDejaVuSans);
        if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
        bytes = ze::testing::ReadFile(kDejaVuSans);
        // Two oracle runs are needed, because advances are asked for by glyph index and only the
        // first run's character map gives those.
        oracle = RunFontOracle(kDejaVuSans, 0, {'a', 'b', ' '}, {});
        FontOracle adv = RunFontOracle(kDejaVuSans, 0, {}, {oracle.cmap['a'], oracle.cmap['b'], oracle.cmap[' ']});
        advance = adv.advance;
        a = oracle.cmap['a'];
        b = oracle.cmap['b'];
    }
    // The advance at the 768 em, in whole pixels as GDI gives it, times E/768.
    double Adv(int glyph, double em) const { return std::round(advance.at(glyph) * 768.0 / oracle.upem) * em / 768; }
    // Callers name only what differs from a plain left-to-right run. The result is dropped, so a
    // failed build shows up as missing glyphs in the sink.
    void Build(GlyphSink* sink, std::u16string text, std::u16string indices, double em, uint8_t sideways = 0,
               uint32_t simulations = 0, uint16_t bidi = 0)
    {
        BuildIndividualGlyphOutlines(indices, bytes.data(), text, bidi, sideways, simulations, uint32_t(bytes.size()), 0,
                                     sink, em, 50, 80);
    }
    std::vector<unsigned char> bytes;
    FontOracle oracle;
    std::map<int, int> advance;
    int a = 0, b = 0;
};

TEST_F(DejaVuOutlines, SpacesAdvanceByTheSpaceWidth)
{
    GlyphSink sink;
    Build(&sink, u"a b", u"", 96);
    // Three characters give two glyphs: the space moves the pen but is not sent to the sink.
    ASSERT_EQ(sink.glyphs, 2);
    ASSERT_EQ(sink.glyphOrigins.size(), 2u);
    EXPECT_DOUBLE_EQ(sink.glyphOrigins[0], 50);
    EXPECT_DOUBLE_EQ(sink.glyphOriginsY[0], 80);
    EXPECT_NEAR(sink.glyphOrigins[1], 50 + Adv(a, 96) + Adv(oracle.cmap[' '], 96), 1e-9);
    EXPECT_EQ(sink.contours, sink.figures);
    EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), "embolden"), 0);

    // Glyph 1 advances by nothing, glyphs 2 and 3 by the space.
    GlyphSink one, two;
    // The index goes into the item as decimal digits, which are ASCII and so widen to UTF-16 one
    // by one.
    std::string na = std::to_string(a);
    std::u16string ia(na.begin(), na.end());
    Build(&one, u"", u"1;" + ia, 96);
    Build(&two, u"", u"2;" + ia, 96);
    ASSERT_EQ(one.glyphOrigins.size(), 1u);
    ASSERT_EQ(two.glyphOrigins.size(), 1u);
    EXPECT_DOUBLE_EQ(one.glyphOrigins[0], 50);
    EXPECT_NEAR(two.glyphOrigins[0], 50 + Adv(oracle.cmap[' '], 96), 1e-9);
}

TEST_F(DejaVuOutlines, OutlinePointsAreTheFontsPoints)
{
    FontOracle pts = RunFontOracle(kDejaVuSans, 0, {}, {b});
    GlyphSink sink;
    Build(&sink, u"b", u"", 96);
    // Element 4 of the oracle's box is the glyph's contour count.
    ASSERT_EQ(sink.figures, pts.bbox.at(b)[4]);
    const double k = 96.0 / oracle.upem;
    for (const auto& p : pts.points.at(b)) {
        // Off-curve points are only control points, so no drawn segment need end on them.
        if (!p.on) continue;
        bool found = false;
        // Font y points up and page y down, so y is subtracted from the origin's 80.
        for (const auto& q : sink.points)
            found |= q.endpoint && std::abs(q.x - (50 + p.x * k)) < 0.01 && std::abs(q.y - (80 - p.y * k)) < 0.01;
        EXPECT_TRUE(found) << p.x << "," << p.y;
    }
}

TEST_F(DejaVuOutlines, SidewaysBoldAndRightToLeft)
{
    GlyphSink side;
    Build(&side, u"ab", u"", 96, 1);
    ASSERT_EQ(side.glyphOrigins.size(), 2u);
    // Ascent as x offset, half the advance as y offset; the pen moves by the line height.
    EXPECT_GT(side.glyphOrigins[0], 50 + 0.7 * 96);
    // The ascent is bracketed, not computed: at em 96 the first x must lie between 117.2 and 146.
    EXPECT_LT(side.glyphOrigins[0], 50 + 1.0 * 96);
    EXPECT_NEAR(side.glyphOriginsY[0], 80 - Adv(a, 96) / 2, 0.2);
    EXPECT_GT(side.glyphOrigins[1] - side.glyphOrigins[0], 96);

    GlyphSink bold;
    // Simulation 2 is bold. At em 100 the width is 1, which moves the first origin from (50, 80)
    // to (51, 79) and adds 2 to each advance.
    Build(&bold, u"ab", u"", 100, 0, 2);
    ASSERT_EQ(bold.glyphOrigins.size(), 2u);
    // The sign depends on the font's outline orientation, so only the size is checked here.
    EXPECT_EQ(std::abs(bold.embolden), 1.0);
    EXPECT_NEAR(bold.glyphOrigins[0], 51, 1e-9);
    EXPECT_NEAR(bold.glyphOriginsY[0], 79, 1e-9);
    EXPECT_NEAR(bold.glyphOrigins[1] - bold.glyphOrigins[0], Adv(a, 100) + 2, 1e-9);

    GlyphSink rtl;
    Build(&rtl, u"ab", u"", 96, 0, 0, 1);
    ASSERT_EQ(rtl.glyphOrigins.size(), 2u);
    // Right to left, the pen steps back by the glyph's advance before drawing, so even the first
    // glyph starts left of 50.
    EXPECT_NEAR(rtl.glyphOrigins[0], 50 - Adv(a, 96), 1e-9);
    EXPECT_NEAR(rtl.glyphOrigins[1], 50 - Adv(a, 96) - Adv(b, 96), 1e-9);
}

TEST_F(DejaVuOutlines, OrientationDecidesTheEmboldenSign)
{
    RunFontBinding binding;
    ASSERT_TRUE(BindRunFont(0, uint32_t(bytes.size()), bytes.data(), &binding));
    EXPECT_EQ(binding.dataSize, FontDataSize(uint32_t(bytes.size()), bytes.data()));
    EXPECT_EQ(std::u16string(binding.faceName), oracle.Name(4));
    // Read while the font is still bound; the value is kept for the sign check after the release.
    uint32_t orientation = OutlineOrientation(binding);
    EXPECT_NE(orientation, 0u);
    EXPECT_TRUE(UnbindRunFont(&binding));
    EXPECT_TRUE(UnbindRunFont(&binding));  // nothing left to release

    GlyphSink bold;
    // Simulation 3 is bold with italic, and the slant must not change the sign: orientation 2
    // gives -1, other values +1.
    Build(&bold, u"a", u"", 100, 0, 3);
    EXPECT_EQ(bold.embolden, orientation == 2 ? -1.0 : 1.0);
}

}  // namespace
