// Span writing through clip masks and into petit-page planes with alpha.
#include <cstring>

#include "pdl_test_util.h"

namespace {

using namespace pdltest;

using BandPainterTest = PdlTest;

using List = BandList;

std::string Lines(std::initializer_list<const char*> rows)
{
    std::string s;
    for (const char* r : rows) s += std::string(r) + "\n";
    return s;
}

TEST_F(BandPainterTest, ShapesWrittenIntoTheClipMaskClipLaterSpans)
{
    List list;
    list.ClipMask(0, 0, 1);  // begin, cleared
    list.Rect(0, 4, 2, 3);
    list.Add(dl::TrapezoidRecord{{}, 1, 2, 6 * kPx, 6 * kPx, 6 * kPx, 6 * kPx}, dl::kTrapezoid);
    list.ClipMask(2, 0, 0);  // end: clipped
    list.Add(dl::SolidSourceRecord{{}, 0, 0, 0x77, 1}, dl::kPaintSolid);
    list.Rect(0, 4, 0, 8);
    list.ClipMask(3, 0, 0);  // off
    list.Rect(3, 1, 7, 1);
    Raster raster(8, 4, 1);
    ASSERT_TRUE(PaintBand(list.band(), raster.band));
    EXPECT_EQ(raster.Picture(), Lines({"..###...", "..###.#.", "..###.#.", "..###..#"}));
}

TEST_F(BandPainterTest, TwoClipMasksIntersect)
{
    List list;
    list.ClipMask(0, 0, 1 | 4);  // first buffer all ones
    list.Rect(0, 1, 0, 1);
    list.ClipMask(1, 1, 0);  // second buffer
    list.Rect(0, 2, 1, 2);
    list.ClipMask(2, 0, 2);  // end and intersect
    list.Add(dl::SolidSourceRecord{{}, 0, 0, 0x77, 1}, dl::kPaintSolid);
    list.Rect(0, 2, 0, 4);
    Raster raster(4, 2, 1);
    ASSERT_TRUE(PaintBand(list.band(), raster.band));
    EXPECT_EQ(raster.Picture(), Lines({".##.", ".##."}));
}

TEST_F(BandPainterTest, PetitPagePlanesGetAlphaWithTheirValues)
{
    List list;
    list.Add(dl::SolidSourceRecord{{}, 0x22, 0x33, 0x44, 1}, dl::kPaintSolid, 0x11);
    list.Rect(1, 1, 1, 2);
    list.Add(dl::RuleRecord{{}, 0x57, 0}, dl::kRule);
    list.Rect(0, 1, 0, 1);
    Raster raster(4, 2, 4);
    std::vector<BYTE> alpha(8, 0);
    raster.band.alpha = alpha.data();
    ASSERT_TRUE(PaintBand(list.band(), raster.band));
    EXPECT_EQ(alpha, (std::vector<BYTE>{255, 0, 0, 0, 0, 255, 255, 0}));
    UINT w;
    std::memcpy(&w, raster.At(2, 1), 4);
    EXPECT_EQ(w, 0x44332211u);
    std::memcpy(&w, raster.At(0, 0), 4);
    EXPECT_EQ(w, 0x44332211u);
}

TEST_F(BandPainterTest, OpaqueSolidMasksAreTakenAndTranslucentOnesRefused)
{
    {
        List list;
        list.Add(dl::SolidSourceRecord{{}, 0, 0, 0x20, 1}, dl::kPaintSolid);
        list.Add(dl::SolidSourceRecord{{}, 0, 0, 0, 1}, dl::kMaskSolid);
        list.Rect(0, 1, 0, 1);
        list.Add(dl::ShortRecord{}, dl::kEndSources, 3);
        list.Add(dl::SolidSourceRecord{{}, 0, 0, 0, 1}, dl::kMaskSolid);
        Raster raster(2, 1, 1);
        ASSERT_TRUE(PaintBand(list.band(), raster.band));
        EXPECT_EQ(raster.Picture(), "#.\n");
    }
    {
        List list;
        list.Add(dl::SolidSourceRecord{{}, 0, 0, 0, 0}, dl::kMaskSolid);
        Raster raster(2, 1, 1);
        EXPECT_FALSE(PaintBand(list.band(), raster.band));
    }
    {
        List list;
        list.Add(dl::SolidSourceRecord{{}, 0, 0, 0, 1}, dl::kMaskSolid);
        list.Add(dl::SolidSourceRecord{{}, 0, 0, 0, 1}, dl::kMaskSolid);
        Raster raster(2, 1, 1);
        EXPECT_FALSE(PaintBand(list.band(), raster.band));
    }
}

TEST_F(BandPainterTest, ClipMaskControlFailsWhenItsBufferCannotBeAllocated)
{
    List list;
    list.ClipMask(0, 0, 1);
    Raster raster(8, 4, 1);
    LayerRecord& band = list.band();
    SetPdlAllocFailure(0, 1);
    const std::string console = ConsoleOf([&] { EXPECT_FALSE(PaintBand(band, raster.band)); });
    SetPdlAllocFailure(0, 0);
    EXPECT_NE(console.find("ERROR : memory pool get error\n"), std::string::npos);
}

}  // namespace

namespace {

using namespace pdltest;

TEST_F(BandPainterTest, TranslucentSolidsArePremultipliedOrLaidOverWithAlpha)
{
    const BYTE grey200[4] = {0, 0, 0, 200};
    {
        // No alpha plane: a first span is stored premultiplied and opaque.
        Raster raster(4, 1, 1);
        PatternCreator pc(raster.band);
        ASSERT_TRUE(pc.SetPaintSolid(grey200, 255));
        ASSERT_TRUE(pc.SetSolidMask(128));
        EXPECT_FALSE(pc.SetSolidMask(128));
        EXPECT_EQ(pc.FillSpan(0, 0, 2, 1), 1);
        EXPECT_EQ(*raster.At(0, 0), (200 * 129) >> 8);
        EXPECT_EQ(*raster.At(2, 0), 0);
        pc.EndMask();
        EXPECT_EQ(pc.FillSpan(3, 0, 4, 1), 1);
        EXPECT_EQ(*raster.At(3, 0), 200);
    }
    {
        // With an alpha plane the pixel writer keeps the alpha.
        Raster raster(2, 1, 1);
        std::vector<BYTE> alpha(2, 0);
        raster.band.alpha = alpha.data();
        PatternCreator pc(raster.band);
        ASSERT_TRUE(pc.SetPaintSolid(grey200, 255));
        ASSERT_TRUE(pc.SetSolidMask(128));
        EXPECT_EQ(pc.FillSpan(0, 0, 1, 1), 1);
        EXPECT_EQ(*raster.At(0, 0), 200);
        EXPECT_EQ(alpha[0], 128);
        EXPECT_EQ(alpha[1], 0);
    }
    {
        // A span wholly outside the clip rectangle paints nothing.
        Raster raster(4, 1, 1);
        PatternCreator pc(raster.band);
        ASSERT_TRUE(pc.SetPaintSolid(grey200, 255));
        pc.SetClipRectangle(0, 0, 1, 1, 1);
        EXPECT_EQ(pc.FillSpan(2, 0, 4, 1), 1);
        EXPECT_EQ(raster.Picture(), "....\n");
    }
}

}  // namespace
