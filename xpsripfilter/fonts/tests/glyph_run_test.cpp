/*
 * Checks the path from a run's text, index string and style to measured glyph records. The first
 * tests cover the steps that need no font: placements, matrices and fixed-point values. The
 * fixture's Prepare then selects a face for the outline or text route and measures a batch, whose
 * records and failures are indexed by run. Expected positions are computed from the oracle's
 * metrics. The last tests look up codes in a hand-filled map and measure against 16 bytes of
 * made-up font data.
 */
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "xpsripfilter/fonts/glyph_measure.h"
#include "xpsripfilter/fonts/font_pool_block.h"
#include "xpsripfilter/fonts/glyph_run.h"
#include "xpsripfilter/fonts/tests/glyph_test_support.h"

using namespace glyphtest;
using ze::testing::FontOracle;
using ze::testing::kDejaVuSans;
using ze::testing::OracleMissing;
using ze::testing::RunFontOracle;

namespace {

// The shear of the simulated italic, a slant of 20 degrees.
const double kTan20 = std::tan(20.0 * M_PI / 180.0);

TEST(GlyphPlacements, ClustersIndicesAndTrailingCodeUnits)
{
    struct Case {
        const char16_t* text;
        const char16_t* indices;
        uint32_t code;
        std::vector<GlyphPlacement> expected;  // advance, u, v, code, isIndex
    };
    // Items use up text cluster by cluster, and characters left over stay character codes: "3;4"
    // on "abc" leaves 'c' with isIndex 0. In "(1:2)5;6" the second item supplies the cluster's
    // second glyph and takes no text. Asking for more characters than remain is an overrun. With
    // empty text the items stand alone, so each must name its glyph: "7,50" works, ",50" does not.
    const Case cases[] = {
        {u"abc", u"3;4", 0, {{-1, 0, 0, 3, 1}, {-1, 0, 0, 4, 1}, {-1, 0, 0, u'c', 0}}},
        {u"a", u"(1:2)5;6", 0, {{-1, 0, 0, 5, 1}, {-1, 0, 0, 6, 1}}},
        {u"ab", u",50,1,2", 0, {{50, 1, 2, u'a', 0}, {-1, 0, 0, u'b', 0}}},
        {u"ab", u"(2:1)9", 0, {{-1, 0, 0, 9, 1}}},
        {u"a", u"(2:1)9", kGlyphClustersOverrun, {}},
        {u"ab", u"1;2;3", kGlyphClustersOverrun, {}},
        {u"", u"7,50", 0, {{50, 0, 0, 7, 1}}},
        {u"", u",50", kGlyphRunUnsupported, {}},
        {u"", u"", kGlyphRunUnsupported, {}},
        {u"ab", u"", 0, {{-1, 0, 0, u'a', 0}, {-1, 0, 0, u'b', 0}}},
    };
    for (const Case& c : cases) {
        std::vector<GlyphPlacement> got;
        ResultPair r = BuildGlyphPlacements(c.text, c.indices, &got);
        SCOPED_TRACE(std::string(c.indices, c.indices + std::char_traits<char16_t>::length(c.indices)).c_str());
        EXPECT_EQ(r.code, c.code);
        // The failing cases expect no placements, so an error must not leave a partial list.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].advance, c.expected[i].advance);
            EXPECT_EQ(got[i].uOffset, c.expected[i].uOffset);
            EXPECT_EQ(got[i].vOffset, c.expected[i].vOffset);
            EXPECT_EQ(got[i].code, c.expected[i].code);
            EXPECT_EQ(got[i].isIndex, c.expected[i].isIndex);
        }
    }
}

TEST(GlyphMatrices, BaseMatrixAndFixedPoint)
{
    GlyphRunKey run;
    double m[4];
    // Bit 1 of the simulations is italic, and bit 2, bold, leaves the matrix alone. Sideways is a
    // quarter turn. With both, the turn is multiplied by the shear in that order, which puts the
    // tangent in the first element; the other order would put it in the last.
    const struct {
        uint32_t simulations;
        uint8_t sideways;
        double expected[4];
    } cases[] = {{1, 0, {1, 0, kTan20, 1}}, {3, 1, {kTan20, 1, -1, 0}}, {2, 0, {1, 0, 0, 1}}, {0, 1, {0, 1, -1, 0}}};
    for (const auto& c : cases) {
        run.styleSimulations = c.simulations;
        run.sideways = c.sideways;
        ASSERT_EQ(GlyphBaseMatrix(run, m).code, 0u);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i], c.expected[i], 1e-15);
    }
    // The highest valid value is 3, italic and bold together.
    run.styleSimulations = 4;
    EXPECT_EQ(GlyphBaseMatrix(run, m).code, kFontBadSimulation);

    // The whole part is floored and the fraction counts up from it: -1.25 is -2 + 0.75, and 0.75 *
    // 65536 is 0xC000. NaN turns into 0.
    MAT2 mat = MakeMat2(-1.25, 0.5, 1e9, NAN);
    EXPECT_EQ(mat.eM11.value, -2);
    EXPECT_EQ(mat.eM11.fract, 0xC000);
    EXPECT_EQ(mat.eM12.value, 0);
    EXPECT_EQ(mat.eM12.fract, 0x8000);
    EXPECT_EQ(mat.eM21.value, 32767);  // saturated, not undefined
    EXPECT_EQ(mat.eM22.value, 0);
    EXPECT_EQ(mat.eM22.fract, 0);
}

// Supplies oracle metrics for a few glyphs and skips its tests when the font or the oracle is
// missing. Prepare must run before a test reads the selected member, which is null until then.
class DejaVuRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why = OracleMissing(kDejaVuSans);
        if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
        oracle = RunFontOracle(kDejaVuSans, 0, {'A', 'b', ' ', 'V'}, {});
        ASSERT_TRUE(oracle.ok);
        A = oracle.cmap['A'];
        b = oracle.cmap['b'];
        space = oracle.cmap[' '];
        FontOracle adv = RunFontOracle(kDejaVuSans, 0, {}, {A, b, space});
        advance = adv.advance;
        bbox = adv.bbox;
    }
    // The design advance scaled without rounding to pixels, so tests can compare to 1e-9: 1000
    // units of a 2048 em are 46.875 at em 96.
    double Adv(int glyph, double em) const { return advance.at(glyph) * em / oracle.upem; }

    // Prepares runs through a face selected for the route.
    ResultPair Prepare(bool textRoute, const std::vector<GlyphRunKey>& runs, GlyphRecordLists* out,
                       GlyphRunFailures* failures, uint32_t simulations = 0)
    {
        // Held in a member so that the face outlives this call and tests can still read its
        // metrics. Each call replaces the one before.
        selected = std::make_unique<SelectedFace>(kDejaVuSans, textRoute, simulations);
        EXPECT_TRUE(selected->ok);
        return PrepareGlyphRuns(selected->dc, textRoute, selected->face, runs, out, failures);
    }

    // Style, bidi level, sideways flag, transform and indices keep their defaults; tests set what
    // they need on the returned key.
    static GlyphRunKey Run(std::u16string text, double em, double x = 0, double y = 0)
    {
        GlyphRunKey k;
        k.unicodeString = std::move(text);
        k.emSize = em;
        k.originX = x;
        k.originY = y;
        return k;
    }

    FontOracle oracle;
    std::map<int, int> advance;
    std::map<int, std::vector<int>> bbox;
    int A = 0, b = 0, space = 0;
    std::unique_ptr<SelectedFace> selected;
};

TEST_F(DejaVuRuns, OutlineRouteAdvancesAndBoxesFollowTheFont)
{
    GlyphRecordLists out;
    GlyphRunFailures failures;
    const double em = 96;
    ASSERT_EQ(Prepare(false, {Run(u"Ab A", em, 10, 20)}, &out, &failures).code, 0u);
    ASSERT_EQ(out.size(), 1u);
    const auto& r = out[0];
    ASSERT_EQ(r.size(), 3u);  // the space has no image
    EXPECT_EQ(r[0].glyph, A);
    EXPECT_EQ(r[1].glyph, b);
    EXPECT_EQ(r[2].glyph, A);
    EXPECT_DOUBLE_EQ(r[0].originX, 10);
    EXPECT_DOUBLE_EQ(r[0].originY, 20);
    EXPECT_NEAR(r[1].originX, 10 + Adv(A, em), 1e-9);
    // The space adds no record, but its advance still moves the second A.
    EXPECT_NEAR(r[2].originX, 10 + Adv(A, em) + Adv(b, em) + Adv(space, em), 1e-9);
    // The outline route measures at an em of 768 and scales down, here by 96 / 768 = 0.125.
    EXPECT_DOUBLE_EQ(r[0].scale, em / 768);
    // The second A copies the first measurement.
    EXPECT_EQ(r[2].dataSize, r[0].dataSize);
    EXPECT_EQ(0, std::memcmp(&r[2].metrics, &r[0].metrics, sizeof r[0].metrics));
    for (const GlyphMetricsRecord& g : r) {
        const std::vector<int>& box = bbox.at(g.glyph);
        double w = (box[2] - box[0]) * em / oracle.upem, h = (box[3] - box[1]) * em / oracle.upem;
        // The pixel box may straddle the grid: a width of exactly 2 that starts at half a pixel
        // touches 3 columns, hence the allowance of one beyond the ceiling.
        EXPECT_GE(g.imageWidth, std::floor(w));
        EXPECT_LE(g.imageWidth, std::ceil(w) + 1);
        EXPECT_GE(g.imageHeight, std::floor(h));
        EXPECT_LE(g.imageHeight, std::ceil(h) + 1);
        EXPECT_EQ(g.emboldenWidth, 0.0);
    }
}

TEST_F(DejaVuRuns, RunsOfOneKeyShareMeasurementsAndOthersDoNot)
{
    GlyphRecordLists out;
    GlyphRunFailures failures;
    // The first two runs differ only in origin and may share measurements. The third differs by a
    // millionth of an em and must get its own.
    ASSERT_EQ(Prepare(false, {Run(u"A", 50, 0, 0), Run(u"A", 50, 30, 40), Run(u"A", 50.000001)}, &out, &failures)
                  .code,
              0u);
    ASSERT_EQ(out[0].size(), 1u);
    ASSERT_EQ(out[1].size(), 1u);
    ASSERT_EQ(out[2].size(), 1u);
    // Taking the second run's origin away must leave a record equal to the first in every compared
    // field.
    GlyphMetricsRecord moved = out[1][0];
    moved.originX -= 30;
    moved.originY -= 40;
    EXPECT_TRUE(moved == out[0][0]);
    EXPECT_NE(out[2][0].scale, out[0][0].scale);
}

TEST_F(DejaVuRuns, BoldItalicRightToLeft)
{
    GlyphRecordLists out;
    GlyphRunFailures failures;
    GlyphRunKey bold = Run(u"AA", 100, 500, 0);
    bold.styleSimulations = 2;
    GlyphRunKey rtl = Run(u"AA", 100, 500, 0);
    rtl.bidiLevel = 1;
    GlyphRunKey italic = Run(u"A", 100);
    italic.styleSimulations = 1;
    // Bold works by itself on this route, so the transform is what makes this run fail.
    GlyphRunKey boldTransformed = bold;
    boldTransformed.transform[0] = 2;
    // One failed run sets the code for the whole batch, although the other three are still
    // measured.
    ASSERT_EQ(Prepare(false, {bold, rtl, italic, boldTransformed}, &out, &failures).code, kGlyphRunsFailed);

    ASSERT_EQ(out[0].size(), 2u);
    // The embolden width is a hundredth of the em. It moves the origin right and up by 1, from
    // (500, 0) to (501, -1), and widens each advance by 2.
    EXPECT_DOUBLE_EQ(out[0][0].emboldenWidth, 1.0);
    EXPECT_NEAR(out[0][0].originX, 501, 1e-9);
    EXPECT_NEAR(out[0][0].originY, -1, 1e-9);
    EXPECT_NEAR(out[0][1].originX - out[0][0].originX, Adv(A, 100) + 2, 1e-9);

    ASSERT_EQ(out[1].size(), 2u);
    // At an odd bidi level the pen moves left before each glyph, so the first origin is already
    // one advance short of 500.
    EXPECT_NEAR(out[1][0].originX, 500 - Adv(A, 100), 1e-9);
    EXPECT_NEAR(out[1][1].originX, 500 - 2 * Adv(A, 100), 1e-9);

    ASSERT_EQ(out[2].size(), 1u);
    EXPECT_NEAR(out[2][0].glyphMatrix[2], kTan20, 1e-15);

    EXPECT_TRUE(out[3].empty());
    // A failure sits at the index of its run, and the slots of good runs stay empty.
    ASSERT_TRUE(failures[3]);
    EXPECT_EQ(failures[3]->result.code, kGlyphRunUnsupported);
    EXPECT_FALSE(failures[0] || failures[1] || failures[2]);
}

TEST_F(DejaVuRuns, OneBadRunLeavesItsBatchPrinting)
{
    GlyphRecordLists out;
    GlyphRunFailures failures;
    GlyphRunKey beyond = Run(u"", 40);
    // Parses, since it fits 16 bits, but lies past the font's last glyph, so the failure comes
    // after parsing.
    beyond.indices = u"60000";
    GlyphRunKey overrun = Run(u"A", 40);
    // Claims three characters where the text has one.
    overrun.indices = u"(3:1)";
    ASSERT_EQ(Prepare(false, {beyond, Run(u"Ab", 40), overrun}, &out, &failures).code, kGlyphRunsFailed);
    ASSERT_TRUE(failures[0]);
    EXPECT_EQ(failures[0]->result.code, kGlyphIndexBeyondFont);
    // The failure keeps the run's index string, so a report can quote it.
    EXPECT_EQ(failures[0]->indices, u"60000");
    EXPECT_FALSE(failures[1]);
    EXPECT_EQ(out[1].size(), 2u);
    ASSERT_TRUE(failures[2]);
    EXPECT_EQ(failures[2]->result.code, kGlyphClustersOverrun);
    EXPECT_TRUE(out[0].empty());
    EXPECT_TRUE(out[2].empty());
}

TEST_F(DejaVuRuns, SidewaysRunsStandOnTheAscender)
{
    GlyphRecordLists out;
    GlyphRunFailures failures;
    GlyphRunKey run = Run(u"A", 100, 10, 20);
    run.sideways = 1;
    GlyphRunKey rtl = run;
    // Sideways works left to right, so the bidi level alone makes this run fail.
    rtl.bidiLevel = 1;
    ASSERT_EQ(Prepare(false, {run, rtl}, &out, &failures).code, kGlyphRunsFailed);
    ASSERT_EQ(out[0].size(), 1u);
    EXPECT_EQ(out[0][0].glyphMatrix[1], 1.0);
    EXPECT_EQ(out[0][0].glyphMatrix[2], -1.0);
    // The typographic ascender stands in only for fonts without vertical metrics; with them the x
    // offset would come from elsewhere.
    if (!selected->face.metrics.hasVerticalMetrics) {
        EXPECT_NEAR(out[0][0].originX, 10 + oracle.typo_ascender * 100.0 / oracle.upem, 1e-9);
    }
    // The glyph is centred on its advance: an advance of 60 would put the origin at 20 + 30 = 50.
    EXPECT_NEAR(out[0][0].originY, 20 + Adv(A, 100) / 2, 1e-9);
    ASSERT_TRUE(failures[1]);
    EXPECT_EQ(failures[1]->result.code, kGlyphRunUnsupported);
}

TEST_F(DejaVuRuns, TextRouteOriginsAreDevicePixels)
{
    GlyphRecordLists out;
    GlyphRunFailures failures;
    GlyphRunKey run = Run(u"Ab", 20, 3.3, 40.6);
    const double t[6] = {2, 0, 0, 2, 5.25, 7};
    std::copy(t, t + 6, run.transform);
    ASSERT_EQ(Prepare(true, {run}, &out, &failures).code, 0u);
    ASSERT_EQ(out[0].size(), 2u);
    double pen = 3.3;
    for (const GlyphMetricsRecord& r : out[0]) {
        EXPECT_EQ(r.glyphMatrix[0], 2.0);
        EXPECT_EQ(r.glyphMatrix[3], 2.0);
        // The pen is transformed, moved by the bitmap's own offset and rounded half up. The first
        // pen of 3.3 gives 6.6 + 5.25 = 11.85, so with an offset of 0 the origin is 12.
        EXPECT_EQ(r.originX, std::floor(2 * pen + 5.25 + r.metrics.gmptGlyphOrigin.x + 0.5));
        EXPECT_EQ(r.originY, std::floor(2 * 40.6 + 7 - r.metrics.gmptGlyphOrigin.y + 0.5));
        EXPECT_GT(r.imageWidth, 0);
        // The pen stays in run units, before scaling and rounding, so rounding errors do not add
        // up along the run.
        pen += Adv(r.glyph, 20);
    }
}

}  // namespace

namespace {

// The lookup takes two steps, from Unicode to the face's code page and from there to the code map.
// A miss in either gives glyph 0.
TEST(GlyphCodes, CjkCodesMapThroughTheFacesCodeMap)
{
    CodeMap map;
    map.Add(0x82A0, 55);  // U+3042 in code page 932
    map.Add(0x41, 7);
    EXPECT_EQ(MapCodeToGlyphCjk(0x3042, 3, map), 55);
    EXPECT_EQ(MapCodeToGlyphCjk(u'A', 3, map), 7);
    EXPECT_EQ(MapCodeToGlyphCjk(u'B', 3, map), 0);      // not in the code map
    EXPECT_EQ(MapCodeToGlyphCjk(0x00E9, 3, map), 0);    // not in the code page
    EXPECT_EQ(MapCodeToGlyphCjk(0x3042, 2, map), 0);    // no CJK code page
}

// Metric positions come from the font: each read is held to the data.
TEST(GlyphCodes, MetricReadsStayInsideTheFontData)
{
    REQUIRE_FONT_FILE(kDejaVuSans);
    // Only the device context of this face is used; the face being measured is built in the loop.
    SelectedFace selected(kDejaVuSans);
    ASSERT_TRUE(selected.ok);
    const uint8_t data[16] = {0x04, 0x00, 0x00, 0x10,   // advance 1024, bearing 16
                              0x00, 0x00, 0x00, 0x08,   // loca: glyph 0 from 0 to 16
                              0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        uint32_t hmtx, vmtx, loca, glyf;
        uint8_t vertical;
        uint32_t code;
    };
    // An hmtx entry takes 4 bytes, so one at offset 14 would end at 18, past the 16 bytes. The
    // loca and vmtx offsets are put out of range only in vertical cases.
    const Case cases[] = {
        {0, 0, 4, 0, 0, 0},
        {14, 0, 4, 0, 0, kFontNotFont},        // hmtx past the end
        {0xFFFFFFF0u, 0, 4, 0, 0, kFontNotFont},  // no wrap-around
        {0, 0, 4, 0, 1, 0},                    // yMax read from glyf
        {0, 0, 40, 0, 1, kFontNotFont},        // loca past the end
        {0, 14, 4, 0, 1, kFontNotFont},        // vmtx past the end
    };
    for (const Case& c : cases) {
        FontFace face;
        FontPoolBlock block;
        ASSERT_TRUE(block.Allocate(sizeof data));
        // The bytes go in before Release, which hands the buffer over to the face.
        std::memcpy(block.data(), data, sizeof data);
        face.dataSize = sizeof data;
        face.fontData = block.Release();
        face.kind = kFontKindTrueType;
        face.metrics.unitsPerEm = 2048;
        face.metrics.horizontalMetricCount = 1;
        face.metrics.verticalMetricCount = 1;
        face.metrics.glyphCount = 2;
        face.metrics.hmtxOffset = c.hmtx;
        face.metrics.vmtxOffset = c.vmtx;
        face.metrics.locaOffset = c.loca;
        face.metrics.glyfOffset = c.glyf;
        face.metrics.hasVerticalMetrics = c.vertical;
        GlyphRunKey run;
        run.emSize = 20;
        // A vertical case also runs sideways, which is what leads to the vmtx, loca and glyf
        // reads.
        run.sideways = c.vertical;
        GlyphMetricsRecord record;
        record.glyph = 0;
        GlyphLayout layout;
        double advance = 0;
        MAT2 mat2 = MakeMat2(0, 1, -1, 0);
        ResultPair r = MeasureGlyph(run, selected.dc, false, face, mat2, &record, &layout, 0, 0, GlyphPlacement{},
                                    &advance);
        EXPECT_EQ(r.code, c.code) << c.hmtx << " " << c.vmtx << " " << c.loca;
        // The advance of 1024 units in a 2048 em is 10 at em 20. Vertical cases check only the
        // result code.
        if (c.code == 0 && !c.vertical) { EXPECT_DOUBLE_EQ(advance, 10.0); }
    }
}

}  // namespace
