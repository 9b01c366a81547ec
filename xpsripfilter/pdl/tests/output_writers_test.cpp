// Output writers over petit-page planes and image readers over banded images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/pdl/output_writers.h"

namespace {

class OutputWritersTest : public ::testing::Test {
protected:
    // Empties the memory pools after each test, so that nothing allocated in one is carried into
    // the next.
    void TearDown() override { DestroyAllMemPools(); }
};

struct Planes {
    INT width, height;
    // A clip row has one bit per pixel, padded to whole 32-bit words: 40 pixels need two words,
    // thus 8 bytes. The colour plane has 1 byte per pixel for grey and 4 otherwise.
    std::vector<BYTE> colour, alpha, clip;
    // Declared after the planes it points into, so it is destroyed before them.
    XPS_OutputWriterMaker maker;
    Planes(INT w, INT h, bool grey = true, bool petit = false)
        : width(w), height(h), colour(static_cast<size_t>(w) * h * (grey ? 1 : 4)), alpha(static_cast<size_t>(w) * h),
          clip(static_cast<size_t>((w + 31) >> 5) * 4 * h)
    {
        // The cast gives both sides of the conditional a common type, which two unrelated derived
        // pointers do not have.
        BufferWrite* normal = grey ? (petit ? static_cast<BufferWrite*>(new PetitPageMonoBufferWrite)
                                            : new MonoBufferWrite)
                                   : (petit ? static_cast<BufferWrite*>(new PetitPageColorBufferWrite)
                                            : new ColorBufferWrite);
        BufferWrite* orWriter = grey ? static_cast<BufferWrite*>(new ORMonoBufferWrite) : new ORColorBufferWrite;
        EXPECT_EQ(maker.Setup(w, h, normal, orWriter, grey), 1);
        // Only the petit-page writers are given an alpha plane; for the others it stays null.
        maker.SetPlanes(colour.data(), petit ? alpha.data() : nullptr, clip.data(), w);
    }
};

TEST_F(OutputWritersTest, WriterChoiceByClipMaskAndKind)
{
    Planes p(8, 2);
    XPS_OutputWriterEmb* w = nullptr;
    XPS_OutputWriterEmb* again = nullptr;
    p.maker.SetRectangle(0, 0, 2, 1);
    EXPECT_EQ(p.maker.GetWriter(false, true, 0, &w), 1);
    EXPECT_NE(dynamic_cast<RectangleWriter*>(w), nullptr);
    EXPECT_EQ(p.maker.GetWriter(false, true, 0, &again), 1);
    // The first pointer is therefore not independent of the second: asking for the same kind again
    // restarts the writer that is already in use.
    EXPECT_EQ(w, again);  // cached and begun again
    EXPECT_EQ(p.maker.GetWriter(true, true, 0, &w), 1);
    EXPECT_NE(dynamic_cast<RectangleDirectWriter*>(w), nullptr);
    EXPECT_EQ(p.maker.GetWriter(false, true, 2, &w), 1);
    EXPECT_NE(dynamic_cast<OpacityMaskWriter*>(w), nullptr);
    // Third argument 2 asks for the writer that fills the opacity mask, and that one cannot itself
    // be painted through a mask.
    EXPECT_EQ(p.maker.GetWriter(false, false, 2, &w), -1);  // key 201
    p.maker.SetNoClip(false);
    EXPECT_EQ(p.maker.GetWriter(false, false, 2, &w), -1);  // key 200
    EXPECT_EQ(p.maker.GetWriter(false, false, 0, &w), 1);
    EXPECT_NE(dynamic_cast<RectangleWriterClipAndMaskMode*>(w), nullptr);
    // A direct writer is asked for, but with clipping on the request falls back to the clipping
    // writer instead of failing.
    EXPECT_EQ(p.maker.GetWriter(true, true, 0, &w), 1);  // direct only without clip
    EXPECT_NE(dynamic_cast<RectangleWriterClipMode*>(w), nullptr);
    EXPECT_EQ(p.maker.GetWriter(false, true, 1, &w), -1);

    XPS_OutputWriterMaker fresh;
    EXPECT_EQ(fresh.GetWriter(false, true, 0, &w), -1);  // not set up
    EXPECT_EQ(fresh.Setup(4, 4, nullptr, nullptr, true), -1);
}

TEST_F(OutputWritersTest, MaskedPixelsOfAlphaZeroAreSkippedButAdvance)
{
    Planes p(4, 2);
    p.maker.SetRectangle(1, 0, 3, 2);
    XPS_OutputWriterEmb* mask = nullptr;
    ASSERT_EQ(p.maker.GetWriter(false, true, 2, &mask), 1);
    // The rectangle covers columns 1 and 2 of rows 0 and 1. In writing order the mask is open at
    // (1, 0) and (2, 1) and closed at the two pixels between.
    for (BYTE a : {255, 0, 0, 255}) EXPECT_TRUE(mask->AppendAlpha(a));
    EXPECT_FALSE(mask->AppendAlpha(1));  // the rectangle is full
    XPS_OutputWriterEmb* paint = nullptr;
    ASSERT_EQ(p.maker.GetWriter(false, false, 0, &paint), 1);
    // Appending to a masked pixel still returns true and moves on; false is kept for a rectangle
    // that is full.
    for (BYTE v : {10, 20, 30, 40}) EXPECT_TRUE(paint->AppendMonoPixel(v, 255));
    EXPECT_FALSE(paint->AppendMonoPixel(50, 255));
    // 10 lands at index 1 and 40 at 4 + 2 = 6; the skipped 20 and 30 leave zeros and do not shift
    // the 40.
    EXPECT_EQ(p.colour, (std::vector<BYTE>{0, 10, 0, 0, 0, 0, 40, 0}));
}

TEST_F(OutputWritersTest, ClipModeReadsTheClipMaskFromTheRectanglesColumn)
{
    Planes p(40, 2);
    // Row 1, column 13: byte 1 of the row, bit 13 & 7 = 5 from the top.
    const size_t row = 8;
    p.clip[row + 1] = 0x80 >> 5;
    p.clip[row + 1] |= 0x80 >> 7;  // column 15
    p.maker.SetNoClip(false);
    p.maker.SetRectangle(13, 1, 17, 2);
    XPS_OutputWriterEmb* w = nullptr;
    ASSERT_EQ(p.maker.GetWriter(false, true, 0, &w), 1);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(w->AppendMonoPixel(9, 255));
    std::vector<BYTE> want(80, 0);
    // Row 1 starts at 40. Columns 13 and 15 are open in the clip mask, while 14 and 16 are passed
    // over.
    want[40 + 13] = 9;
    want[40 + 15] = 9;
    EXPECT_EQ(p.colour, want);
}

TEST_F(OutputWritersTest, DirectWriterAndRectangleFillStoreValuesAsTheyAre)
{
    Planes p(3, 2, false, true);
    p.maker.SetRectangle(1, 0, 3, 2);
    XPS_OutputWriterEmb* w = nullptr;
    ASSERT_EQ(p.maker.GetWriter(true, true, 0, &w), 1);
    // Appended with alpha 0, which another writer would treat as nothing to paint; the direct one
    // stores the word and leaves the alpha plane alone.
    for (UINT v : {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u}) EXPECT_TRUE(w->AppendColorPixel(v, 0));
    UINT got[6];
    std::memcpy(got, p.colour.data(), sizeof got);
    EXPECT_EQ(got[1], 0x11111111u);
    EXPECT_EQ(got[2], 0x22222222u);
    EXPECT_EQ(got[4], 0x33333333u);
    EXPECT_EQ(got[5], 0x44444444u);
    EXPECT_EQ(p.alpha, std::vector<BYTE>(6, 0));  // no alpha

    p.maker.SetRectangle(0, 1, 2, 2);
    p.maker.FillRectangle(0xABCDEF01u);
    std::memcpy(got, p.colour.data(), sizeof got);
    EXPECT_EQ(got[3], 0xABCDEF01u);
    EXPECT_EQ(got[4], 0xABCDEF01u);
    // Unlike the direct writer, FillRectangle also sets the alpha to 255, here for the first two
    // pixels of row 1.
    EXPECT_EQ(p.alpha, (std::vector<BYTE>{0, 0, 0, 255, 255, 0}));
    // A rectangle beyond the page is cut to it.
    p.maker.SetRectangle(-5, -5, 50, 50);
    p.maker.FillRectangle(0);
    EXPECT_EQ(p.alpha, std::vector<BYTE>(6, 255));
}

TEST_F(OutputWritersTest, ReadersWalkBandsAndReportMissingPixels)
{
    // 2 x 3 grey image in bands of 2 rows; the second band has no data.
    const BYTE band0[4] = {0x80, 1, 2, 3};
    const BYTE alpha0[4] = {10, 11, 12, 13};
    // The bands form a linked list, so the last one is built first for the one before it to point
    // to.
    PdlImageBand colour1{nullptr, 1, nullptr};
    PdlImageBand colour0{&colour1, 2, band0};
    PdlImageBand alpha1{nullptr, 1, nullptr};
    PdlImageBand alphaBand0{&alpha1, 2, alpha0};
    PdlBandedImage image{2, 3, 1, &colour0, &alphaBand0};

    XPS_ImageReaderMaker maker;
    XPS_ImageReaderEmb* r = nullptr;
    ASSERT_EQ(maker.GetReader(XPS_ImageReaderMaker::PaintKind(image), &r), 1);
    ASSERT_NE(dynamic_cast<XPS_MonoImageReaderWithAlpha*>(r), nullptr);
    r->Attach(&image);
    EXPECT_TRUE(r->HasAlpha());
    EXPECT_EQ(r->GetDpiX(), 96.0);
    EXPECT_EQ(r->Clone(), nullptr);
    UINT v;
    BYTE a;
    ASSERT_TRUE(r->ReadColorPixel(&v, &a, 0));
    // A grey value is handed out as a colour word with the grey in its top byte: 0x80 becomes
    // 0x80000000.
    EXPECT_EQ(v, 0x80000000u);
    EXPECT_EQ(a, 10);
    // Pixel 4 is the first of row 2, thus in the second band. Missing data there is not an error:
    // the read succeeds and gives a transparent zero.
    ASSERT_TRUE(r->ReadColorPixel(&v, &a, 4));  // band without data
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(a, 0);
    // Three rows of two pixels end at index 5. A failed read still sets its outputs, to value 0
    // and alpha 255, so the result has to be checked before they are used.
    EXPECT_FALSE(r->ReadColorPixel(&v, &a, 6));  // beyond the last band's rows
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(a, 255);
    EXPECT_FALSE(r->ReadColorPixel(&v, &a, 100));  // no such band
    BYTE g;
    // Reads have gone forward up to here; this one shows that the reader can step back to an
    // earlier band.
    ASSERT_TRUE(r->ReadMonoPixel(&g, &a, 3));  // back to the first band
    EXPECT_EQ(g, 3);
    EXPECT_EQ(a, 13);

    XPS_ImageReaderEmb* alpha = nullptr;
    ASSERT_EQ(maker.GetReader(XPS_ImageReaderMaker::kAlpha, &alpha), 1);
    alpha->Attach(&image);
    EXPECT_TRUE(alpha->ReadAlpha(&a, 1));
    EXPECT_EQ(a, 11);
    EXPECT_TRUE(alpha->ReadAlpha(&a, 5));
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(alpha->ReadColorPixel(&v, &a, 0));  // not a colour reader
    EXPECT_EQ(maker.GetReader(5, &r), -1);

    const BYTE words[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    PdlImageBand cband{nullptr, 1, words};
    PdlBandedImage colourImage{2, 1, 0, &cband, nullptr};
    ASSERT_EQ(maker.GetReader(XPS_ImageReaderMaker::PaintKind(colourImage), &r), 1);
    r->Attach(&colourImage);
    ASSERT_TRUE(r->ReadColorPixel(&v, &a, 1));
    // Pixel 1 is the bytes 5, 6, 7, 8 with the lowest first. The image has no alpha bands, so its
    // alpha reads as 255.
    EXPECT_EQ(v, 0x08070605u);
    EXPECT_EQ(a, 255);
    EXPECT_FALSE(r->ReadMonoPixel(&g, &a, 0));
}

}  // namespace
