// Recorded pages played back: replay into a target editor, and painting of
// the rendered bands into grey and colour band rasters.
#include <cstring>

#include "pdl_test_util.h"

namespace {

using namespace pdltest;

using PlaybackTest = PdlTest;

// Renders the recorder's page and paints every band into one page raster.
bool PaintPage(Recorder& rec, Raster& raster)
{
    if (!rec.editor.RenderPage()) return false;
    Layers& layers = rec.Rendered();
    for (INT b = 0; b < layers.BandCount(); ++b) {
        LayerRecord& band = *layers.Band(b);
        // The view copies the raster's description but shares its pixels. Only its start and
        // height change, so the band paints straight into the page raster.
        BandRaster view = raster.band;
        // The offset uses rowsPerBand, not band.rows, because the last band may be shorter. With 7
        // rows per band, band 4 starts at row 28 even if it holds only 2 rows.
        view.data = raster.band.data + static_cast<size_t>(b) * layers.rowsPerBand * raster.band.stride;
        view.height = band.rows;
        band.cursorState = 0;
        if (!PaintBand(band, view)) return false;
    }
    return true;
}

// Ends each row with a newline, so that the result compares directly with the pictures built from
// a raster.
std::string Lines(std::initializer_list<const char*> rows)
{
    std::string s;
    for (const char* r : rows) s += std::string(r) + "\n";
    return s;
}

// One drawing command and the pixels it must set. The draw member is a plain function pointer, so
// the lambdas in the table can't capture anything.
struct ShapeCase {
    const char* name;
    void (*draw)(PetitPageEditor& e);
    std::string picture;  // 8 x 4
};

// Except for the rectangle, which gives left, top, width and height, the first two values are
// rows, both painted. Trapezoids and triangles leave out the right column: edges at 1 and 5 paint
// columns 1 to 4. Edge pairs include it: 1 and 3 paint columns 1 to 3, and the last two values are
// added to the edges after each row. Fractions are cut off: a right edge starting at 2 with step
// 1.5 reaches 2, 3.5 and 5, which paints up to columns 2, 3 and 5.
const ShapeCase kShapes[] = {
    {"rectangle", [](PetitPageEditor& e) { e.Execute({2, {2, 1, 3, 2, 0, 0}, nullptr}); },
     Lines({"........", "..###...", "..###...", "........"})},
    {"trapezoid with vertical edges",
     [](PetitPageEditor& e) { e.Execute({3, {0, 3, 1 * kPx, 5 * kPx, 1 * kPx, 5 * kPx}, nullptr}); },
     Lines({".####...", ".####...", ".####...", ".####..."})},
    {"triangle apex on top", [](PetitPageEditor& e) { e.Execute({6, {0, 3, 4 * kPx, 1 * kPx, 7 * kPx, 0}, nullptr}); },
     Lines({"....#...", "...##...", "..####..", ".######."})},
    {"triangle apex below", [](PetitPageEditor& e) { e.Execute({6, {3, 0, 4 * kPx, 1 * kPx, 7 * kPx, 0}, nullptr}); },
     Lines({".######.", "..####..", "...##...", "....#..."})},
    {"parallelogram", [](PetitPageEditor& e) { e.Execute({4, {0, 1, 1 * kPx, 3 * kPx, 2 * kPx, 0}, nullptr}); },
     Lines({".##.....", "..##....", "........", "........"})},
    {"vertical strip", [](PetitPageEditor& e) { e.Execute({5, {0, 3, 2 * kPx, 2 * kPx, 0, 0}, nullptr}); },
     Lines({"..#.....", "..#.....", "..#.....", "..#....."})},
    {"edge pair in whole pixels",
     [](PetitPageEditor& e) { e.Execute({7, {1, 3, 1 * kPx, 3 * kPx, kPx, kPx}, nullptr}); },
     Lines({"........", ".###....", "..###...", "...###.."})},
    {"edge pair in fixed point",
     [](PetitPageEditor& e) { e.Execute({7, {0, 3, 1 * kPx + 100, 3 * kPx, kPx / 2, kPx / 3}, nullptr}); },
     Lines({".###....", ".###....", "..##....", "..##...."})},
    {"edge pair, left whole, right fractional",
     [](PetitPageEditor& e) { e.Execute({7, {0, 2, 0, 2 * kPx, 0, kPx + kPx / 2}, nullptr}); },
     Lines({"###.....", "####....", "######..", "........"})},
    {"edge pair, left fractional, right whole",
     [](PetitPageEditor& e) { e.Execute({7, {0, 2, 0, 6 * kPx, kPx + kPx / 2, 0}, nullptr}); },
     Lines({"#######.", ".######.", "...####.", "........"})},
};

TEST_F(PlaybackTest, EveryShapePaintsItsPixelsIntoGreyAndColourBands)
{
    for (const ShapeCase& c : kShapes) {
        // The recorder is built anew for each pixel size, so both painters start from a freshly
        // recorded page.
        for (INT bpp : {1, 4}) {
            Recorder rec(8, 4);
            c.draw(rec.editor);
            ASSERT_EQ(rec.editor.Status(), 0u) << c.name;
            Raster raster(8, 4, bpp);
            ASSERT_TRUE(PaintPage(rec, raster)) << c.name;
            std::string picture;
            for (INT y = 0; y < 4; ++y) {
                for (INT x = 0; x < 8; ++x) {
                    BYTE* p = raster.At(x, y);
                    if (bpp == 1) {
                        // A pixel that is neither blank nor exactly the expected value becomes
                        // '?', so a wrong shade or a half-written colour can't pass as painted.
                        picture += *p == 0x80 ? '#' : *p == 0 ? '.' : '?';
                    } else {
                        const BYTE want[4] = {0x11, 0x22, 0x33, 0x80};
                        picture += std::memcmp(p, want, 4) == 0 ? '#' : (p[0] | p[1] | p[2] | p[3]) == 0 ? '.' : '?';
                    }
                }
                picture += '\n';
            }
            EXPECT_EQ(picture, c.picture) << c.name << " at " << bpp << " bytes per pixel";
        }
    }
}

TEST_F(PlaybackTest, BandedPagesPaintTheSamePixelsAsOneBand)
{
    // The pieces cross the band boundaries at rows 7, 14, 21 and 28. The edge pair runs from row 4
    // to row 28 and so touches all five bands; its slanted edges must continue in each band from
    // the exact position reached in the one above, or the pictures differ.
    const auto draw = [](PetitPageEditor& e) {
        e.FillRectangle(3, 2, 30, 20);
        e.FillTrapezoid(1, 25, 10 * kPx, 12 * kPx, 22 * kPx, 36 * kPx);
        e.FillEdgePair(4, 28, 0, 6 * kPx, kPx, kPx);
        e.FillTriangle(27, 5, 20 * kPx, 30 * kPx, 38 * kPx);
        e.FillStrip(0, 29, 39 * kPx, 39 * kPx);
    };
    Recorder whole(40, 30, 0, Solid(0, 0, 0, 200));
    Recorder banded(40, 30, 7, Solid(0, 0, 0, 200));
    draw(whole.editor);
    draw(banded.editor);
    Raster a(40, 30, 1), b(40, 30, 1);
    ASSERT_TRUE(PaintPage(whole, a));
    ASSERT_TRUE(PaintPage(banded, b));
    // 30 rows in bands of 7 make four full bands and a last one of 2 rows.
    ASSERT_EQ(banded.Rendered().BandCount(), 5);
    EXPECT_EQ(banded.Rendered().Band(4)->rows, 2);
    EXPECT_EQ(a.Picture(), b.Picture());
}

TEST_F(PlaybackTest, TheOrRuleCombinesAndTheNormalRuleReplaces)
{
    for (const bool useOr : {false, true}) {
        Recorder rec(4, 1, 0, Solid(0, 0, 0, 0x80));
        if (useOr) rec.editor.SetRule(0x57, 1, 1);
        rec.editor.FillRectangle(0, 0, 2, 1);
        Raster raster(4, 1, 1, 0x0F);
        ASSERT_TRUE(PaintPage(rec, raster));
        // The raster starts filled with 0x0F. Under the OR rule 0x80 | 0x0F gives 0x8F, while the
        // normal rule leaves only 0x80. Column 2 lies outside the rectangle and must keep the
        // background either way.
        EXPECT_EQ(*raster.At(0, 0), useOr ? 0x8F : 0x80);
        EXPECT_EQ(*raster.At(2, 0), 0x0F);
    }
}

TEST_F(PlaybackTest, TheClipRectangleLimitsThePaintedPixels)
{
    Recorder rec(8, 4);
    // The clip keeps columns 2 to 4 and rows 1 to 2 of the full-page rectangle. The single pixel
    // at (7, 3) lies outside it, so it appears only if the second call really lifts the clip.
    rec.editor.SetClip(0, 2, 1, 3, 2);
    rec.editor.FillRectangle(0, 0, 8, 4);
    rec.editor.SetClip(1, 0, 0, 0, 0);  // back to the whole page
    rec.editor.FillRectangle(7, 3, 1, 1);
    Raster raster(8, 4, 1);
    ASSERT_TRUE(PaintPage(rec, raster));
    EXPECT_EQ(raster.Picture(), Lines({"........", "..###...", "..###...", ".......#"}));
}

TEST_F(PlaybackTest, APieceAboveThePageTopIsCutAtRowZero)
{
    Recorder rec(8, 4);
    // Rows -3 to 1 are asked for, so two rows remain. The cut has to shorten the height along with
    // moving the top; moving the top alone would fill the page down to its last row.
    rec.editor.FillRectangle(1, -3, 2, 5);
    Raster raster(8, 4, 1);
    ASSERT_TRUE(PaintPage(rec, raster));
    EXPECT_EQ(raster.Picture(), Lines({".##.....", ".##.....", "........", "........"}));
}

TEST_F(PlaybackTest, ImageRecordsAndUnbuiltSourcesStopPainting)
{
    {
        Recorder rec(8, 4);
        auto* bitmap = PdlNew<PdlBitmap>();
        bitmap->width = 2;
        bitmap->height = 2;
        rec.editor.DrawBitmap(0, 0, bitmap, 1, 1);
        Raster raster(8, 4, 1);
        // PaintPage also returns false when rendering fails, so this check doesn't tell which of
        // the two stages refused the page.
        EXPECT_FALSE(PaintPage(rec, raster));
        bitmap->DropUse();
    }
    {
        auto* gradient = PdlNew<PdlImageObject>();
        Recorder rec(8, 4);
        rec.editor.EndSources(1);
        PdlSource linear;
        linear.kind = PdlSource::kLinear;
        linear.object = gradient;
        // The source names a gradient object that nothing has prepared for painting, and the
        // rectangle after it depends on that source.
        rec.editor.SetPaintSource(0, linear);
        rec.editor.FillRectangle(0, 0, 2, 2);
        Raster raster(8, 4, 1);
        EXPECT_FALSE(PaintPage(rec, raster));
        gradient->DropUse();
    }
}

// A layer list written by hand, for records that the editor never writes.
struct HandList {
    // The page must be declared before the layers, because members are initialised in this order
    // and the layers are created with the page.
    ZepPage* page = PdlNew<ZepPage>(nullptr);
    Layers* layers = PdlNew<Layers>(page, nullptr);
    HandList()
    {
        page->AdoptLayers(layers);
        // Band 0 must exist before Add or band() is called, since both dereference it without a
        // check.
        layers->EnsureBand(0);
    }
    // Deletes the page alone: it adopted the layers, so deleting them here too would free them
    // twice.
    ~HandList() { PdlDelete(page); }
    template <class R>
    void Add(R r, BYTE opcode, BYTE flags)
    {
        // Nothing checks that the opcode fits the type R, so the caller must pair them correctly.
        // Records go in call order, and the tests call CloseLayers after the last one, before
        // painting or replaying.
        dl::Write(AllocateRecord(*layers->Band(0), sizeof(R)), r, opcode, flags);
    }
    LayerRecord& band() { return *layers->Band(0); }
};

TEST_F(PlaybackTest, PaintersRefuseInconsistentSourceRecords)
{
    {
        HandList list;
        list.Add(dl::SolidSourceRecord{{}, 0, 0, 0, 1}, dl::kPaintSolid, 0);
        // A second source record follows the first with no end record between them.
        list.Add(dl::SolidSourceRecord{{}, 0, 0, 0, 1}, dl::kPaintSolid, 0);
        CloseLayers(*list.layers);
        Raster raster(4, 4, 1);
        EXPECT_FALSE(PaintBand(list.band(), raster.band));
    }
    {
        HandList list;
        // The end record carries 4 in its flags although no source record comes before it.
        list.Add(dl::ShortRecord{}, dl::kEndSources, 4);
        CloseLayers(*list.layers);
        Raster raster(4, 4, 1);
        EXPECT_FALSE(PaintBand(list.band(), raster.band));
    }
    {
        // Unknown opcodes and run lists are passed over.
        HandList list;
        list.Add(dl::SolidSourceRecord{{}, 0, 0, 9, 1}, dl::kPaintSolid, 0);
        list.Add(dl::RunListRecord{{}, 0, 0}, 0x3B, 0);
        list.Add(dl::ShortRecord{}, 0xC7, 0);
        list.Add(dl::RectRecord{{}, 1, 2, 1, 2}, dl::kRect, 0);
        // The values are first row, row count, left and width. Row 3 is inside the band, but 3 + 2
        // = 5 exceeds its 4 rows, so even row 3 stays blank.
        list.Add(dl::RectRecord{{}, 3, 2, 0, 4}, dl::kRect, 0);  // ends below the band: dropped whole
        CloseLayers(*list.layers);
        Raster raster(4, 4, 1);
        EXPECT_TRUE(PaintBand(list.band(), raster.band));
        EXPECT_EQ(raster.Picture(), Lines({"....", ".##.", ".##.", "...."}));
    }
}

TEST_F(PlaybackTest, ReplayOfAnEmptyListAndOfAZeroWidthRectangleRecordsNothing)
{
    // Both lists replay into this one editor, so the checks at the end cover them together.
    Recorder target(16, 16);
    {
        HandList list;
        CloseLayers(*list.layers);
        EXPECT_TRUE(PlayLayers(*list.layers, target.editor));
    }
    {
        HandList list;
        list.Add(dl::RectRecord{{}, 0, 3, 2, 0}, dl::kRect, 0);
        list.Add(dl::LegacyPatternRecord{}, dl::kLegacyPattern, 0);  // no replay entry: skipped
        CloseLayers(*list.layers);
        EXPECT_TRUE(PlayLayers(*list.layers, target.editor));
    }
    // No block was ever allocated, which is stricter than finding no shapes: even a stray state
    // record would show here.
    EXPECT_EQ(target.editor.CurrentLayers()->Band(0)->firstBlock, nullptr);
    EXPECT_EQ(target.editor.Status(), 0u);
}

TEST_F(PlaybackTest, ReplayFollowsTheListAcrossBlocks)
{
    Recorder rec(200, 200);
    // The two remainders drift apart after row 198, so all 500 positions differ and a lost,
    // repeated or swapped record is noticed. For example, i = 250 gives column 50 and row 51.
    for (INT i = 0; i < 500; ++i) rec.editor.FillRectangle(i % 200, i % 199, 1, 1);
    ASSERT_TRUE(rec.editor.RenderPage());
    const auto shapes = Shapes(*rec.Rendered().Band(0));
    ASSERT_EQ(shapes.size(), 500u);
    for (INT i = 0; i < 500; ++i) {
        const auto r = As<dl::RectRecord>(shapes[static_cast<size_t>(i)]);
        EXPECT_EQ(r.left, i % 200);
        EXPECT_EQ(r.firstRow, static_cast<uint32_t>(i % 199));
    }
}

TEST(EdgeWalkerTest, BoundsOfTheWorkedWalks)
{
    // A walk of n steps yields n + 1 rows, and both bounds are inclusive. The steep line moves
    // half a pixel per row: 10, 10.5, 11, 11.5, 12, cut to whole columns. The shallow one moves 10
    // per row, so each row spans half a step to either side: the middle one, at 10, covers 5 to
    // 14, and the end rows stop at 0 and 20. Zero steps must still give one row.
    const struct {
        const char* name;
        long long lt, rt, lb, rb;
        INT steps;
        std::vector<std::pair<INT, INT>> rows;
    } cases[] = {
        {"vertical edges", 10LL * kPx, 20LL * kPx, 10LL * kPx, 20LL * kPx, 3, {{10, 20}, {10, 20}, {10, 20}, {10, 20}}},
        {"steep line", 10LL * kPx, 10LL * kPx, 12LL * kPx, 12LL * kPx, 4, {{10, 10}, {10, 10}, {11, 11}, {11, 11}, {12, 12}}},
        {"one row", 10LL * kPx, 11LL * kPx, 10LL * kPx, 11LL * kPx, 0, {{10, 11}}},
        {"shallow edges", 0, 0, 20LL * kPx, 20LL * kPx, 2, {{0, 4}, {5, 14}, {15, 20}}},
    };
    for (const auto& c : cases) {
        EdgeWalker w;
        w.Start(c.lt, c.rt, c.lb, c.rb, c.steps);
        std::vector<std::pair<INT, INT>> got;
        INT l, r;
        while (w.NextRow(&l, &r)) got.push_back({l, r});
        EXPECT_EQ(got, c.rows) << c.name;
    }
}

TEST(BufferWriteTest, BlendsOfTheWorkedValues)
{
    MonoBufferWrite mono;
    BYTE d = 255;
    // The values fit a source weight of (alpha + 1) / 256, with the rest for the old pixel. White
    // over white stays 255, and alpha 1 gives 200 * 254 / 256 = 198, rounded down.
    mono.WritePixel(255, &d, 254, nullptr);
    EXPECT_EQ(d, 255);
    d = 200;
    mono.WritePixel(0, &d, 1, nullptr);
    EXPECT_EQ(d, 198);
    ColorBufferWrite colour;
    BYTE px[4] = {255, 255, 255, 255};
    colour.WritePixel(0, px, 1, nullptr);
    EXPECT_EQ(px[0], 253);
    // Alpha 255 replaces the pixel completely. The source's top byte lands in px[3], and the OR
    // check below builds on the 4 left there.
    colour.WritePixel(0x04030201, px, 255, nullptr);
    EXPECT_EQ(px[3], 4);
    ORColorBufferWrite orColour;
    // The OR writer combines even at alpha 0, where a blend would leave the pixel nearly
    // unchanged: 0x04 | 0xF0 = 0xF4.
    orColour.WritePixel(0xF0000000, px, 0, nullptr);
    EXPECT_EQ(px[3], 0xF4);
}

}  // namespace
