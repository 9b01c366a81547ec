/*
 * Checks two ways of drawing measured glyphs: walking GDI outline buffers into contours, and
 * merging glyph bitmaps into one run bitmap. Figure builds outline buffers by hand, so the walk
 * can be tested without a font, even on damaged data. The fixture's Measure turns a run into
 * records through PrepareGlyphRuns. The tests pass those records to the drawing calls with the
 * same device context, in which the font is still selected.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "xpsripfilter/fonts/glyph_raster.h"
#include "xpsripfilter/fonts/glyph_run.h"
#include "xpsripfilter/fonts/tests/glyph_test_support.h"

using namespace glyphtest;
using ze::testing::kDejaVuSans;
using ze::testing::OracleMissing;
using ze::testing::RunFontOracle;

namespace {

// Reads one pixel, with the leftmost in a byte's top bit: x = 10 is byte 1, shift 5. Positions
// outside the bitmap read as clear, so callers may probe with shifted coordinates.
bool Bit(const GlyphRunBitmap& b, int x, int y)
{
    if (x < 0 || y < 0 || x >= int(b.rowWidth) || y >= int(b.height)) return false;
    const BYTE* row = b.bits.get() + size_t(y) * (b.rowWidth / 8);
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

// Builds one figure as GDI lays it out, a header followed by curve records. Room for the header is
// reserved first and filled last, because its byte count covers the finished curves.
std::vector<BYTE> Figure(std::vector<std::pair<WORD, std::vector<std::pair<double, double>>>> curves, double sx,
                         double sy)
{
    auto fixed = [](double v) {
        FIXED f;
        // Flooring keeps the fraction positive, as FIXED needs: -1.5 becomes value -2 with
        // fraction 0x8000.
        f.value = SHORT(std::floor(v));
        f.fract = WORD((v - std::floor(v)) * 65536);
        return f;
    };
    std::vector<BYTE> out(sizeof(TTPOLYGONHEADER));
    for (auto& [type, points] : curves) {
        // The type and count are written as 4 bytes, because TTPOLYCURVE already contains one
        // point and its sizeof would be too large.
        WORD head[2] = {type, WORD(points.size())};
        out.insert(out.end(), reinterpret_cast<BYTE*>(head), reinterpret_cast<BYTE*>(head) + 4);
        for (auto [x, y] : points) {
            POINTFX p{fixed(x), fixed(y)};
            out.insert(out.end(), reinterpret_cast<BYTE*>(&p), reinterpret_cast<BYTE*>(&p) + sizeof p);
        }
    }
    TTPOLYGONHEADER h{DWORD(out.size()), TT_POLYGON_TYPE, {fixed(sx), fixed(sy)}};
    std::memcpy(out.data(), &h, sizeof h);
    return out;
}

TEST(GlyphContours, PointsLandInTheRunSpace)
{
    std::vector<BYTE> fig = Figure({{TT_PRIM_LINE, {{768, 0}}}, {TT_PRIM_CSPLINE, {{1, 2}, {3, 4}, {0, 0}}}}, 0, 0);
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    RecordingSink sink;
    EXPECT_TRUE(EmitContours(fig.data(), fig.size(), 0.5, 100, 200, identity, &sink));
    // The start point, one line point and three spline points. With scale 0.5 and origin (100,
    // 200), the line's x of 768 lands at 100 + 384 = 484.
    ASSERT_EQ(sink.points.size(), 5u);
    EXPECT_DOUBLE_EQ(sink.points[0].x, 100);
    EXPECT_DOUBLE_EQ(sink.points[1].x, 484);
    EXPECT_DOUBLE_EQ(sink.points[1].y, 200);
    EXPECT_DOUBLE_EQ(sink.points[3].y, 198);  // y up in the outline, down on the page
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"figure", "line", "bezier", "end figure"}));

    // A transform applies to the placed point: T(ox + s x, oy - s y).
    const double t[6] = {0, 2, -1, 0, 10, 20};
    RecordingSink turned;
    EmitContours(fig.data(), fig.size(), 0.5, 100, 200, t, &turned);
    // The placed point (484, 200) goes to x = -200 + 10 = -190 and y = 968 + 20 = 988.
    EXPECT_NEAR(turned.points[1].x, 0 * 484 - 1 * 200 + 10, 1e-9);
    EXPECT_NEAR(turned.points[1].y, 2 * 484 + 0 * 200 + 20, 1e-9);

    // Curve records that claim more points than the figure holds stop the walk.
    std::vector<BYTE> cut = fig;
    // Eight bytes are one POINTFX, so the spline still claims three points but holds two.
    cut.resize(cut.size() - 8);
    TTPOLYGONHEADER h;
    std::memcpy(&h, cut.data(), sizeof h);
    // The header's count is lowered to match, so it is the curve record that fails and not the
    // figure's own length.
    h.cb = DWORD(cut.size());
    std::memcpy(cut.data(), &h, sizeof h);
    RecordingSink partial;
    EXPECT_FALSE(EmitContours(cut.data(), cut.size(), 1, 0, 0, identity, &partial));
    // A figure that was begun is ended even when the walk fails.
    EXPECT_EQ(partial.calls.back(), "end figure");
    size_t figures = 0;
    // Three bytes are too few for another header: the whole figure is still reported, then the
    // walk returns false.
    EXPECT_FALSE(ForEachOutlineFigure(cut.data(), cut.size() + 3, [&](const BYTE*, size_t) { ++figures; }));
    EXPECT_EQ(figures, 1u);
}

class DejaVuRaster : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why = OracleMissing(kDejaVuSans);
        if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    }
    // The text flag must match the route the face was selected for. EXPECT is used because ASSERT
    // cannot return from a function that yields a value.
    std::vector<GlyphMetricsRecord> Measure(SelectedFace& f, bool text, GlyphRunKey run)
    {
        GlyphRecordLists out;
        GlyphRunFailures failures;
        EXPECT_EQ(PrepareGlyphRuns(f.dc, text, f.face, {run}, &out, &failures).code, 0u);
        return out[0];
    }
};

TEST_F(DejaVuRaster, RunBitmapIsTheOrOfItsGlyphs)
{
    SelectedFace f(kDejaVuSans, true);
    ASSERT_TRUE(f.ok);
    GlyphRunKey run;
    run.unicodeString = u"AVAW";
    // The first A keeps its defaults, the V advances by 20, the second A shifts by -1.5, and the W
    // has no item.
    run.indices = u";,20;,,-1.5";  // tight advances make the bitmaps overlap
    run.emSize = 40;
    run.originX = 3;
    run.originY = 50;
    std::vector<GlyphMetricsRecord> records = Measure(f, true, run);
    ASSERT_EQ(records.size(), 4u);
    GlyphRunBitmap whole;
    ASSERT_EQ(RasterizeGlyphRun(f.dc, records, &whole).code, 0u);
    ASSERT_TRUE(whole.bits);
    EXPECT_EQ(whole.rowWidth % 32, 0u);

    std::vector<GlyphRunBitmap> glyphs(records.size());
    // At least one glyph must start off a byte boundary, or merging by whole bytes would pass as
    // well.
    bool unaligned = false;
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(FetchGlyphBitmap(f.dc, records[i], &glyphs[i]).code, 0u);
        EXPECT_EQ(glyphs[i].blackBoxWidth, uint32_t(records[i].imageWidth));
        unaligned |= (glyphs[i].left - whole.left) % 8 != 0;
        EXPECT_GE(glyphs[i].left, whole.left);
        EXPECT_GE(glyphs[i].top, whole.top);
    }
    EXPECT_TRUE(unaligned);
    size_t set = 0;
    // Each run pixel is mapped into each glyph's bitmap. With whole.left 3 and g.left 10, run
    // column 9 is glyph column 2.
    for (int y = 0; y < int(whole.height); ++y) {
        for (int x = 0; x < int(whole.rowWidth); ++x) {
            bool expected = false;
            for (const GlyphRunBitmap& g : glyphs)
                expected |= Bit(g, x + whole.left - g.left, y + whole.top - g.top);
            ASSERT_EQ(Bit(whole, x, y), expected) << x << "," << y;
            set += expected;
        }
    }
    // Rules out two blank results that agree.
    EXPECT_GT(set, 100u);

    // Spaces only: the empty 32 x 1 bitmap at the first glyph.
    GlyphMetricsRecord space = records[0];
    // The copy keeps the A's image width, so a dataSize of 0 alone has to make it blank.
    space.dataSize = 0;
    space.originX = 12;
    space.originY = 34;
    GlyphRunBitmap empty;
    ASSERT_EQ(RasterizeGlyphRun(f.dc, {space, space}, &empty).code, 0u);
    EXPECT_EQ(empty.rowWidth, 32u);
    EXPECT_EQ(empty.height, 1u);
    EXPECT_EQ(empty.blackBoxWidth, 0u);
    EXPECT_EQ(empty.left, 12);
    EXPECT_EQ(empty.top, 34);
}

TEST_F(DejaVuRaster, OutlinePointsAreTheFontsPoints)
{
    auto oracle = RunFontOracle(kDejaVuSans, 0, {'g'}, {});
    // Saved before the next oracle run replaces the character map.
    int g = oracle.cmap['g'];
    oracle = RunFontOracle(kDejaVuSans, 0, {}, {g});
    ASSERT_TRUE(oracle.ok);
    SelectedFace f(kDejaVuSans, false);
    ASSERT_TRUE(f.ok);
    GlyphRunKey run;
    run.unicodeString = u"g";
    run.emSize = 96;
    run.originX = 100;
    run.originY = 200;
    std::vector<GlyphMetricsRecord> records = Measure(f, false, run);
    ASSERT_EQ(records.size(), 1u);
    // Set by hand to see it reach the sink unchanged. The points are still compared with the plain
    // outline, so emitting must not move them.
    records[0].emboldenWidth = -1;
    RecordingSink sink;
    ASSERT_EQ(EmitGlyphOutline(f.dc, records[0], &sink).code, 0u);
    // Guards the indexing below.
    ASSERT_GE(sink.calls.size(), 4u);
    EXPECT_EQ(sink.calls[0], "glyph");
    EXPECT_EQ(sink.calls[1], "embolden");
    EXPECT_EQ(sink.embolden, -1);
    EXPECT_EQ(sink.calls.back(), "end glyph");

    const double k = 96.0 / oracle.upem;
    int contours = oracle.bbox.at(g)[4];
    EXPECT_EQ(sink.figures, contours);
    for (const auto& p : oracle.points.at(g)) {
        if (!p.on) continue;
        double x = 100 + p.x * k, y = 200 - p.y * k;
        bool found = false;
        // Only segment ends count, so a control point that happens to lie nearby cannot satisfy
        // the match.
        for (const auto& q : sink.points) found |= q.endpoint && std::abs(q.x - x) < 0.01 && std::abs(q.y - y) < 0.01;
        EXPECT_TRUE(found) << p.x << "," << p.y;
    }
}

}  // namespace
