/*
 * Tests the font cache on its own and through the page part manager, with DejaVu Sans served from
 * memory by FakePage. The fixture supplies the font and a scrambled copy; elements and page count
 * how often they are asked, which shows what the cache reuses. The tests go from loading faces,
 * through measuring runs in batches and caching bitmaps, to the manager's whole path from a
 * registered run to masks and outlines.
 */
#include <atomic>
#include <map>

#include <gtest/gtest.h>

#include "xpsripfilter/fonts/font_cache.h"
#include "xpsripfilter/fonts/font_cache_shapes.h"
#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/markup/element_geometry.h"
#include "xpsripfilter/fonts/tests/fake_page_parts.h"
#include "xpsripfilter/fonts/tests/glyph_test_support.h"

using namespace glyphtest;
using ze::testing::kDejaVuSans;
using ze::testing::OracleMissing;
using fakeparts::FakePage;

namespace {

// An element whose key, route and font the test sets directly. The counter tells how often the
// cache asked for the run.
struct FakeElement : GlyphRunElement {
    GlyphRunKey key;
    bool text = false;
    uint32_t font = 0;
    int made = 0;
    uint32_t GlyphFontIndex() const override { return font; }
    bool MakeGlyphRun(GlyphRunKey* k, bool* route) override
    {
        ++made;
        *k = key;
        *route = text;
        return true;
    }
};

const char16_t* kFontUri = u"/Resources/Fonts/dejavu.ttf";

class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why = OracleMissing(kDejaVuSans);
        // Skipping in SetUp also keeps the test body from running, so without the font no test
        // reports a failure.
        if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
        auto bytes = ze::testing::ReadFile(kDejaVuSans);
        page.parts[kFontUri] = std::make_shared<const std::vector<BYTE>>(bytes.begin(), bytes.end());
        std::vector<BYTE> hidden(bytes.begin(), bytes.end());
        // Changes the first 32 bytes, the stretch that XPS font embedding scrambles, but with one
        // constant that has nothing to do with the GUID in the part's name.
        for (int i = 0; i < 32; ++i) hidden[i] ^= 0x5A;
        page.parts[u"/Resources/Fonts/0557AC5E-3AB8-4A7C-9F24-7B0E4EE6C3D2.odttf"] =
            std::make_shared<const std::vector<BYTE>>(hidden);
    }
    // Indices stay empty, so glyphs come from the characters, and the baseline is at 100 for each
    // element.
    static FakeElement Element(std::u16string text, double em, double x, bool route, uint32_t font = 0)
    {
        FakeElement e;
        e.key.unicodeString = std::move(text);
        e.key.emSize = em;
        e.key.originX = x;
        e.key.originY = 100;
        e.text = route;
        e.font = font;
        return e;
    }
    FakePage page;
};

TEST_F(FontCacheTest, FontsLoadOncePerVariant)
{
    FontCache cache(&page);
    EXPECT_EQ(cache.RegisterFont(kFontUri, 0), 0u);
    EXPECT_EQ(cache.RegisterFont(kFontUri, 0), 0u);
    EXPECT_EQ(cache.RegisterFont(kFontUri, 1), 1u);
    EXPECT_EQ(cache.FontCount(), 2u);

    FontFace *plain = nullptr, *again = nullptr, *bold = nullptr, *outlineBold = nullptr;
    // The second argument is the text route and the third the style. Italic (1) shares the plain
    // face; bold (2) needs its own on the text route, while bold italic (3) on the outline route
    // uses the plain one again.
    ASSERT_EQ(cache.GetFace(0, true, 0, &plain).code, 0u);
    ASSERT_EQ(cache.GetFace(0, true, 1, &again).code, 0u);
    ASSERT_EQ(cache.GetFace(0, true, 2, &bold).code, 0u);
    ASSERT_EQ(cache.GetFace(0, false, 3, &outlineBold).code, 0u);
    EXPECT_EQ(plain, again);
    EXPECT_NE(plain, bold);
    EXPECT_EQ(plain, outlineBold);
    // Four requests but two distinct faces, so the part is opened twice.
    EXPECT_EQ(page.opens, 2);
    EXPECT_TRUE(cache.SelectFace(0, *plain, 0, true));
    EXPECT_TRUE(cache.SelectFace(0, *bold, 2, true));
    EXPECT_EQ(FontSimulationCode(1, true), FontSimulationCode(0, true));
    EXPECT_EQ(FontSimulationCode(3, false), 1u);
    EXPECT_EQ(FontSimulationCode(7, true), 4u);

    FontFace* face = nullptr;
    uint32_t hidden = cache.RegisterFont(u"/Resources/Fonts/0557AC5E-3AB8-4A7C-9F24-7B0E4EE6C3D2.odttf", 0);
    EXPECT_TRUE(Failed(cache.GetFace(hidden, false, 0, &face)));  // the key does not undo this scrambling
    EXPECT_EQ(face, nullptr);
    uint32_t missing = cache.RegisterFont(u"/nowhere.ttf", 0);
    // Registering does not report the absent part; the page's own E_FAIL comes back when the face
    // is asked for.
    EXPECT_EQ(cache.GetFace(missing, false, 0, &face).code, uint32_t(E_FAIL));
}

// The three elements share size, style and transform, so they can be measured together. Asking for
// the last one first shows that any member prepares the others.
TEST_F(FontCacheTest, BatchResultsServeUnchangedElementsEveryTime)
{
    FontCache cache(&page);
    cache.RegisterFont(kFontUri, 0);
    FakeElement a = Element(u"Ab", 30, 10, false), b = Element(u"bA", 30, 200, false);
    FakeElement bad = Element(u"", 30, 300, false);
    // With empty text the index is used as it stands, and the font has no glyph 60000. The
    // placement succeeds, so the run fails only later, in measuring.
    bad.key.indices = u"60000";
    uint32_t pa = cache.AddGlyphElement(&a), pbad = cache.AddGlyphElement(&bad), pb = cache.AddGlyphElement(&b);

    std::vector<GlyphMetricsRecord> text, outline;
    ASSERT_EQ(cache.PrepareGlyphOutlines(pb, false, b.key, &text, &outline).code, 0u);
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(b.made, 1);
    EXPECT_EQ(a.made, 1);  // prepared in the same batch

    // The bad run prints nothing, its neighbours print.
    ASSERT_EQ(cache.PrepareGlyphOutlines(pbad, false, bad.key, &text, &outline).code, 0u);
    EXPECT_TRUE(outline.empty());
    ASSERT_EQ(cache.PrepareGlyphOutlines(pa, false, a.key, &text, &outline).code, 0u);
    ASSERT_EQ(outline.size(), 2u);
    // Drawn again (a tile of a visual brush): the same records again.
    std::vector<GlyphMetricsRecord> second;
    // Reading the results must not use them up: the second call has to return equal records.
    ASSERT_EQ(cache.PrepareGlyphOutlines(pa, false, a.key, &text, &second).code, 0u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_TRUE(second[0] == outline[0]);

    // A changed key is measured for itself, with its own placement.
    GlyphRunKey moved = a.key;
    // The key now differs from the one the element gave, so the prepared records do not apply. The
    // origin moves by exactly 7, and the element is not asked again because the key comes with the
    // call.
    moved.originX += 7;
    ASSERT_EQ(cache.PrepareGlyphOutlines(pa, false, moved, &text, &second).code, 0u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_DOUBLE_EQ(second[0].originX, outline[0].originX + 7);
    EXPECT_EQ(a.made, 1);
}

TEST_F(FontCacheTest, TextRouteBitmapsAreCachedByGlyphAndMatrix)
{
    FontCache cache(&page);
    cache.RegisterFont(kFontUri, 0);
    // Two equal letters and a different one: three records, but only two distinct bitmaps.
    FakeElement e = Element(u"AAb", 24, 10.2, true);
    uint32_t p = cache.AddGlyphElement(&e);
    std::vector<GlyphMetricsRecord> text, outline;
    ASSERT_EQ(cache.PrepareGlyphOutlines(p, true, e.key, &text, &outline).code, 0u);
    ASSERT_EQ(text.size(), 3u);
    EXPECT_TRUE(outline.empty());

    std::vector<GlyphRunBitmap> bitmaps;
    ASSERT_EQ(cache.RasterizeGlyphs(0, 0, true, text, &bitmaps).code, 0u);
    ASSERT_EQ(bitmaps.size(), 3u);
    EXPECT_EQ(cache.CachedGlyphBitmaps(), 2u);
    // Both letters A share the same bits, while each keeps its own position; sharing the position
    // as well would draw them on top of each other.
    EXPECT_EQ(bitmaps[0].bits.get(), bitmaps[1].bits.get());
    EXPECT_NE(bitmaps[0].left, bitmaps[1].left);
    // The text route has already rounded origins to whole pixels, so the cast loses nothing.
    EXPECT_EQ(bitmaps[1].left, int32_t(text[1].originX));
    EXPECT_EQ(bitmaps[0].top, bitmaps[1].top);

    // Another embolden width is another bitmap.
    std::vector<GlyphMetricsRecord> larger = {text[0]};
    // All else stays equal, so the third cache entry can come only from the embolden width.
    larger[0].emboldenWidth = 0.25;
    std::vector<GlyphRunBitmap> more;
    ASSERT_EQ(cache.RasterizeGlyphs(0, 0, true, larger, &more).code, 0u);
    EXPECT_EQ(cache.CachedGlyphBitmaps(), 3u);
    EXPECT_NE(more[0].bits.get(), bitmaps[0].bits.get());

    std::vector<GlyphRunBitmap> whole;
    // With false the run is merged into one bitmap, which starts at the leftmost glyph and adds
    // nothing to the glyph cache.
    ASSERT_EQ(cache.RasterizeGlyphs(0, 0, false, text, &whole).code, 0u);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].left, bitmaps[0].left);
    EXPECT_EQ(cache.CachedGlyphBitmaps(), 3u);

    int calls = 0;
    // With true the callback runs once for each glyph, with a single record and the cache's own
    // DC.
    ASSERT_EQ(cache.OutlineGlyphRun(0, 0, true, text,
                                    [&](const std::vector<GlyphMetricsRecord>& r, HDC dc) {
                                        EXPECT_EQ(r.size(), 1u);
                                        EXPECT_EQ(dc, cache.ScreenDC());
                                        ++calls;
                                        return kResultOk;
                                    })
                  .code,
              0u);
    EXPECT_EQ(calls, 3);
}

// The page part manager's own font cache draws its glyph runs from the page's font parts.
TEST_F(FontCacheTest, ManagerDrawsGlyphRunsThroughItsCache)
{
    zepxps::PageColorParams color;
    zepxps::PageRenderParams render;
    wdkw::XPSDrvPPM manager(&page, color, render);
    zepxps::XPS_Glyphs glyphs;
    glyphs.font_uri = kFontUri;
    glyphs.font_rendering_em_size = 20;
    glyphs.origin_x = 10;
    glyphs.origin_y = 40;
    glyphs.unicode_string = u"Hi you";
    // The font comes first because the run carries its index; registering the run then provides
    // the run_index used below.
    glyphs.font_index = manager.RegisterFont(kFontUri, 0);
    zepxps::RegisterGlyphRun(&glyphs, &manager);
    zepxps::GlyphShapeSource* source = manager.FontCache();
    ASSERT_NE(source, nullptr);

    bool text = false;
    auto key = zepxps::CreateGlyphRun(&glyphs, &text);
    ASSERT_TRUE(key);
    ASSERT_TRUE(text);  // 20 pixels per em goes as text
    std::vector<zepxps::GlyphRunPart> images, outlines;
    for (int pass = 0; pass < 2; ++pass) {  // drawn twice: both times
        images.clear();
        ASSERT_TRUE(source->PrepareGlyphOutlines(glyphs.run_index, true, *key, &images, &outlines).ok());
        // Six characters give five records: the space has no ink.
        EXPECT_EQ(images.size(), 5u);
    }
    std::vector<zepxps::GlyphImageRecord> masks;
    ASSERT_TRUE(source->OutlineGlyphsIndividual(glyphs.font_index, 0, false, images, &masks).ok());
    ASSERT_EQ(masks.size(), 1u);  // a transparent run goes as one mask
    size_t ink = 0;
    ASSERT_TRUE(masks[0].bits);
    // Row width is in bits, so rows are width / 8 bytes apart; the popcount adds up the set
    // pixels. The limit of 50 only proves that something was drawn, without fixing an exact shape.
    for (size_t i = 0; i < size_t(masks[0].row_width / 8) * masks[0].height; ++i)
        ink += __builtin_popcount(masks[0].bits.get()[i]);
    EXPECT_GT(ink, 50u);
    // The pen starts at x = 10 with the baseline at y = 40. As y grows downwards, a mask that
    // rises above the baseline has a top below 40.
    EXPECT_GE(masks[0].x, 10);
    EXPECT_LT(masks[0].y, 40);

    outlines.clear();
    ASSERT_TRUE(source->PrepareGlyphOutlines(glyphs.run_index, false, *key, &images, &outlines).ok());
    ASSERT_EQ(outlines.size(), 5u);
    std::vector<zepxps::GlyphOutlineRecord> shapes;
    // The font index is the second argument here, while OutlineGlyphsIndividual above takes it
    // first.
    ASSERT_TRUE(source->OutlineGlyphRun(0, glyphs.font_index, true, outlines, &shapes).ok());
    ASSERT_EQ(shapes.size(), 5u);
    for (const auto& shape : shapes) {
        ASSERT_TRUE(shape.geometry);
        EXPECT_FALSE(shape.geometry->figures.empty());
        EXPECT_EQ(shape.geometry->fill_rule, zepxps::kFillNonZero);
    }

    // A run whose font part is missing fails with the part's code, and the
    // manager names the part: its text would be lost otherwise.
    zepxps::XPS_Glyphs lost;
    lost.font_rendering_em_size = 20;
    lost.unicode_string = u"Hi";
    lost.font_index = manager.RegisterFont(u"/missing.ttf", 0);
    zepxps::RegisterGlyphRun(&lost, &manager);
    auto lostKey = zepxps::CreateGlyphRun(&lost, &text);
    images.clear();
    outlines.clear();
    // The failure must leave both lists empty, and FailedPart then returns the URI as it was
    // registered.
    EXPECT_TRUE(source->PrepareGlyphOutlines(lost.run_index, true, *lostKey, &images, &outlines).failed());
    EXPECT_TRUE(images.empty() && outlines.empty());
    EXPECT_EQ(manager.FailedPart(), u"/missing.ttf");
    // The runs were registered by address, and both are declared after the manager, so they are
    // destroyed before it; clearing the list keeps it from holding dead pointers.
    manager.GlyphRuns().clear();
}

}  // namespace
