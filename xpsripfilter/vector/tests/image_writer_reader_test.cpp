// The brushes' writer and reader over image buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/image/image_scaling.h"

namespace {

// Fixture for the writer, reader and document image tests. Its static helpers turn byte lists into
// buffers and planes back into byte lists, so expectations can be written as plain values.
class ImageWriterReaderTest : public ::testing::Test {
protected:
    // Runs after the test body has returned, so the writers, readers and buffers local to the body
    // are gone before the pools are destroyed.
    void TearDown() override { DestroyAllMemPools(); }

    // The lists are copied into new[] arrays that are handed to CreateGray and not freed here. The
    // caller must pass the buffer on to a reader, a writer or a manager, or delete it.
    static ImageBuffer* Grey(INT w, INT h, std::vector<BYTE> v, std::vector<BYTE> a = {})
    {
        BYTE* value = new BYTE[v.size()];
        std::memcpy(value, v.data(), v.size());
        BYTE* alpha = nullptr;
        // An empty list means no alpha plane at all, not a plane of zeros.
        // ReaderReadsWithinTheImage relies on this when it expects 255 for each alpha it reads.
        if (!a.empty()) {
            alpha = new BYTE[a.size()];
            std::memcpy(alpha, a.data(), a.size());
        }
        return ImageBuffer::CreateGray(value, alpha, w, h);
    }
    // Copies the plane as tightly packed rows: 3 x 2 pixels of 4 bytes give 24 bytes. The cast
    // comes first so that the product is formed in size_t rather than INT.
    static std::vector<BYTE> Bytes(const ImagePlane* p)
    {
        return std::vector<BYTE>(p->data, p->data + static_cast<size_t>(p->width) * p->height * p->bytesPerPixel);
    }
};

TEST_F(ImageWriterReaderTest, WriterKindsPlanesAndPools)
{
    {
        // This size and the next sit on either side of a limit: 1024 x 1024 sets planesInPool9,
        // and one more column sets planesInPool12. Each writer has its own block, so the first is
        // gone before the second is made.
        XPS_OutputWriterInDrv w(1024, 1024, 1);
        ASSERT_NE(w.Image(), nullptr);
        EXPECT_EQ(w.Image()->planesInPool9, 1);
        EXPECT_EQ(w.Image()->colorPlane->bytesPerPixel, 4);
        ASSERT_NE(w.Image()->alphaPlane, nullptr);
    }
    {
        XPS_OutputWriterInDrv w(1025, 1024, 1);
        ASSERT_NE(w.Image(), nullptr);
        EXPECT_EQ(w.Image()->planesInPool12, 1);
    }
    // The third argument picks the planes: 1 gave four-byte colour with alpha, 2 gives one byte
    // per pixel without alpha, and 4 below gives alpha without colour.
    XPS_OutputWriterInDrv grey(2, 1, 2);
    ASSERT_NE(grey.Image(), nullptr);
    EXPECT_EQ(grey.Image()->alphaPlane, nullptr);
    EXPECT_TRUE(grey.AppendMonoPixel(7, 3));  // the alpha has nowhere to go
    // A refused pixel must not move the position. The 8 appended next still lands in the second
    // place, which gives {7, 8}.
    EXPECT_FALSE(grey.AppendColorPixel(1, 1));
    EXPECT_TRUE(grey.AppendMonoPixel(8, 3));
    EXPECT_FALSE(grey.AppendMonoPixel(9, 3));  // full
    EXPECT_EQ(Bytes(grey.Image()->colorPlane), (std::vector<BYTE>{7, 8}));

    XPS_OutputWriterInDrv alpha(3, 1, 4);
    ASSERT_NE(alpha.Image(), nullptr);
    EXPECT_EQ(alpha.Image()->colorPlane, nullptr);
    for (BYTE a : {1, 2, 3}) EXPECT_TRUE(alpha.AppendAlpha(a));
    EXPECT_FALSE(alpha.AppendAlpha(4));
    EXPECT_EQ(Bytes(alpha.Image()->alphaPlane), (std::vector<BYTE>{1, 2, 3}));

    XPS_OutputWriterInDrv colour(2, 1, 1);
    EXPECT_TRUE(colour.AppendColorPixel(0x11223344u, 9));
    // The replacement has the same 2 x 1 size but is grey with alpha, and starts as zeros so that
    // later writes show.
    ImageBuffer* other = Grey(2, 1, {0, 0}, {0, 0});
    // The writer takes over the new buffer and clears the caller's pointer. The old buffer now
    // belongs to the test, which deletes it below.
    ImageBuffer* previous = colour.SwapImage(&other);
    EXPECT_EQ(other, nullptr);
    ASSERT_NE(previous, nullptr);
    // One pixel was appended before the swap, so its alpha 9 is there and the second, never
    // written, reads 0.
    EXPECT_EQ(Bytes(previous->alphaPlane), (std::vector<BYTE>{9, 0}));
    EXPECT_TRUE(colour.AppendMonoPixel(5, 6));  // the position stays: the second pixel
    EXPECT_FALSE(colour.AppendMonoPixel(5, 6));
    // Only the second byte changed, because the one pixel appended before the swap had already
    // moved the position to 1.
    EXPECT_EQ(Bytes(colour.Image()->colorPlane), (std::vector<BYTE>{0, 5}));
    ImageBuffer::Delete(&previous);

    // A zero width gives a writer without a buffer. Appending to it must return false instead of
    // writing.
    XPS_OutputWriterInDrv bad(0, 5, 1);
    EXPECT_EQ(bad.Image(), nullptr);
    EXPECT_FALSE(bad.AppendColorPixel(0, 0));
}

// Writers are not cleared when made: over pool memory that an earlier
// writer filled, what was not appended still reads 0 wherever the buffer is
// looked at or leaves the writer, and a fill that took the buffer to write it
// whole leaves its bytes.
TEST_F(ImageWriterReaderTest, PixelsNotWrittenReadZeroOverReusedMemory)
{
    constexpr INT kW = 3, kH = 2;
    // Fills both planes of a writer of the tested size, which is destroyed when the lambda
    // returns. A following writer that gets the same memory would show 0xAB or 0xCD wherever
    // unwritten bytes were not cleared.
    const auto dirty = [] {
        XPS_OutputWriterInDrv used(kW, kH, 1);
        const ImageBuffer* b = used.Image();
        std::memset(b->colorPlane->data, 0xAB, kW * kH * 4);
        std::memset(b->alphaPlane->data, 0xCD, kW * kH);
    };
    const std::vector<BYTE> zeros(kW * kH * 4, 0);
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to this pointer type. They can still use kW
        // and kH because these are constexpr.
        void (*play)(XPS_OutputWriterInDrv&);
        std::vector<BYTE> colour, alpha;
    };
    const Case cases[] = {
        {"nothing appended", [](XPS_OutputWriterInDrv&) {}, zeros, std::vector<BYTE>(kW * kH, 0)},
        {"two pixels",
         [](XPS_OutputWriterInDrv& w) {
             // The lowest byte is stored first, so 0x04030201 appears in the plane as 1, 2, 3, 4.
             w.AppendColorPixel(0x04030201u, 7);
             w.AppendColorPixel(0x08070605u, 8);
         },
         {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {7, 8, 0, 0, 0, 0}},
        {"alpha only on a colour writer",
         [](XPS_OutputWriterInDrv& w) {
             w.AppendAlpha(9);
             w.AppendAlpha(10);
         },
         zeros,
         {9, 10, 0, 0, 0, 0}},
        {"a fill gave the buffer back unfilled",
         [](XPS_OutputWriterInDrv& w) {
             ImageBuffer* b = w.TakeImageToFill();
             b->alphaPlane->data[5] = 0xEE;  // a fill that stopped half way
             // With false, nothing in the buffer counts as written: the 0xEE must read 0 again,
             // and the next pixel goes to the first position.
             w.ReturnImage(b, false);
             w.AppendColorPixel(0x01010101u, 1);
         },
         {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {1, 0, 0, 0, 0, 0}},
        {"a whole fill of the alpha plane",
         [](XPS_OutputWriterInDrv& w) {
             // Declares only the alpha plane as about to be written whole. Its 0x55 bytes must
             // therefore stay, while the colour plane still has to read as zeros.
             w.DefineForWholeFill(false, true);
             std::memset(w.Planes()->alphaPlane->data, 0x55, kW * kH);
         },
         zeros,
         std::vector<BYTE>(kW * kH, 0x55)},
        {"a fill wrote the buffer whole",
         [](XPS_OutputWriterInDrv& w) {
             ImageBuffer* b = w.TakeImageToFill();
             std::memset(b->colorPlane->data, 0x33, kW * kH * 4);
             std::memset(b->alphaPlane->data, 0x44, kW * kH);
             // With true, all bytes count as written although no pixel was appended, so neither
             // plane may be cleared afterwards.
             w.ReturnImage(b, true);
         },
         std::vector<BYTE>(kW * kH * 4, 0x33),
         std::vector<BYTE>(kW * kH, 0x44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is played twice, because the buffer can be seen in two ways: through Image()
        // while the writer keeps it, and through SwapImage when it leaves.
        for (const bool swap : {false, true}) {
            // Repeated in each round, since the writer of the round before may have left zeros in
            // the memory.
            dirty();
            XPS_OutputWriterInDrv w(kW, kH, 1);
            // Checked through Planes(), so that the first call of Image() comes only after the
            // case has been played.
            ASSERT_NE(w.Planes(), nullptr);
            c.play(w);
            // Swapping in null takes the buffer out without a replacement, and the test then owns
            // it.
            ImageBuffer* none = nullptr;
            ImageBuffer* out = swap ? w.SwapImage(&none) : nullptr;
            const ImageBuffer* b = swap ? out : w.Image();
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(Bytes(b->colorPlane), c.colour) << (swap ? "swapped out" : "looked at");
            EXPECT_EQ(Bytes(b->alphaPlane), c.alpha) << (swap ? "swapped out" : "looked at");
            // In the round without a swap, out is null here and the buffer stays with the writer.
            ImageBuffer::Delete(&out);
        }
    }
}

TEST_F(ImageWriterReaderTest, ReaderReadsWithinTheImage)
{
    XPS_ImageReaderInDrv r(Grey(2, 2, {0x80, 1, 2, 3}));
    UINT v;
    BYTE a, g;
    ASSERT_TRUE(r.ReadColorPixel(&v, &a, 0));
    // A grey value read as colour comes back in the top byte with the other three at 0: 0x80
    // becomes 0x80000000.
    EXPECT_EQ(v, 0x80000000u);
    EXPECT_EQ(a, 255);
    ASSERT_TRUE(r.ReadAlpha(&a, 3));
    EXPECT_EQ(a, 255);
    ASSERT_TRUE(r.ReadMonoPixel(&g, &a, 3));
    EXPECT_EQ(g, 3);
    // Positions count through the whole image row by row, so a 2 x 2 image ends at 3 and 4 is the
    // first one refused.
    EXPECT_FALSE(r.ReadMonoPixel(&g, &a, 4));
    EXPECT_FALSE(r.HasAlpha());
    EXPECT_EQ(r.GetWidth(), 2);

    // A reader without a buffer reports -1 for its size and resolution and refuses reads.
    XPS_ImageReaderInDrv none(nullptr);
    EXPECT_EQ(none.GetWidth(), -1);
    EXPECT_EQ(none.GetDpiX(), -1.0);
    EXPECT_FALSE(none.ReadAlpha(&a, 0));
}

TEST_F(ImageWriterReaderTest, OrientationCodes)
{
    // 3 wide, 2 high: rows {0 1 2} {3 4 5}.
    XPS_ImageReaderInDrv r(Grey(3, 2, {0, 1, 2, 3, 4, 5}, {10, 11, 12, 13, 14, 15}));
    // The left column read from the bottom up becomes the first row: {3 0} {4 1} {5 2}. Width and
    // height change places, and alpha must turn along with colour.
    ASSERT_TRUE(r.ApplyOrientation(5));  // clockwise
    EXPECT_EQ(r.GetWidth(), 2);
    EXPECT_EQ(r.GetHeight(), 3);
    EXPECT_EQ(Bytes(r.Image()->colorPlane), (std::vector<BYTE>{3, 0, 4, 1, 5, 2}));
    EXPECT_EQ(Bytes(r.Image()->alphaPlane), (std::vector<BYTE>{13, 10, 14, 11, 15, 12}));
    struct Case {
        INT code;
        std::vector<BYTE> want;
    };
    // Code 1 mirrors each row, 2 reverses the order of the rows, 3 is a half turn and 8 changes
    // nothing. Codes 4, 6 and 7 give rows of two: 4 swaps rows and columns, 6 turns
    // counterclockwise, and 7 swaps along the other diagonal.
    const Case cases[] = {{1, {2, 1, 0, 5, 4, 3}}, {2, {3, 4, 5, 0, 1, 2}}, {3, {5, 4, 3, 2, 1, 0}},
                          {4, {0, 3, 1, 4, 2, 5}}, {6, {2, 5, 1, 4, 0, 3}}, {7, {5, 2, 4, 1, 3, 0}},
                          {8, {0, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        // A new reader for each code, because ApplyOrientation replaces the image the reader holds
        // and the codes would otherwise add up.
        XPS_ImageReaderInDrv s(Grey(3, 2, {0, 1, 2, 3, 4, 5}));
        ASSERT_TRUE(s.ApplyOrientation(c.code));
        EXPECT_EQ(Bytes(s.Image()->colorPlane), c.want) << c.code;
    }
}

TEST_F(ImageWriterReaderTest, ClonesShareTheBufferAndResizeApart)
{
    auto r = std::make_unique<XPS_ImageReaderInDrv>(Grey(1, 5, {10, 20, 30, 40, 50}));
    std::unique_ptr<XPS_ImageReaderInDrv> resized(r->CloneResized(4, 10, 1));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->GetWidth(), 4);
    EXPECT_EQ(resized->GetHeight(), 10);
    // Only equality within a row is checked. The source is one pixel wide, so all four columns
    // must match, whatever values the scaling gives down the rows.
    const std::vector<BYTE> px = Bytes(resized->Image()->colorPlane);
    for (INT row = 0; row < 10; ++row) {
        for (INT c = 1; c < 4; ++c) EXPECT_EQ(px[row * 4 + c], px[row * 4]);  // repeated across
    }
    {
        // A colour column with alpha, stretched across to an odd width.
        BYTE* value = new BYTE[12]{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        BYTE* alpha = new BYTE[3]{100, 150, 200};
        // The loop below still reads value and alpha as the expected pixels, so column has to live
        // until the end of this block.
        XPS_ImageReaderInDrv column(ImageBuffer::CreateColor(value, alpha, 1, 3));
        std::unique_ptr<XPS_ImageReaderInDrv> wide(column.CloneResized(7, 3, 0));
        ASSERT_NE(wide, nullptr);
        const std::vector<BYTE> v = Bytes(wide->Image()->colorPlane), a = Bytes(wide->Image()->alphaPlane);
        ASSERT_EQ(v.size(), 7u * 3 * 4);
        for (size_t i = 0; i < 21; ++i) {
            // There are seven output pixels per source row: i = 8 is in row 1, so it must show the
            // bytes 5, 6, 7, 8 and alpha 150.
            const size_t row = i / 7;
            EXPECT_EQ(std::vector<BYTE>(v.begin() + i * 4, v.begin() + i * 4 + 4),
                      std::vector<BYTE>(value + row * 4, value + row * 4 + 4)) << i;
            EXPECT_EQ(a[i], alpha[row]) << i;
        }
    }
    EXPECT_EQ(r->GetHeight(), 5);  // the original keeps its buffer
    std::unique_ptr<XPS_ImageReader> clone(r->Clone());
    r.reset();  // the clone still reads the shared buffer
    BYTE g, a;
    ASSERT_TRUE(clone->ReadMonoPixel(&g, &a, 4));
    EXPECT_EQ(g, 50);
}

}  // namespace

namespace {

// A page part manager whose image cache is one buffer of its own, counting
// registrations, reads and releases.
class OneImageManager : public wdkw::XPSDrvPPM {
public:
    OneImageManager() : XPSDrvPPM(nullptr, zepxps::PageColorParams{}, zepxps::PageRenderParams{}) {}
    // The manager owns the one buffer that GetImage lends out, so a reader using it must be
    // destroyed before the manager.
    ~OneImageManager() override { ImageBuffer::Delete(&image); }
    // The known name gets index 4 and any other name -1. Both kinds of call are counted.
    int RegisterImage(std::u16string_view uri, std::u16string_view) override
    {
        ++registered;
        return uri == u"/img.png" ? 4 : -1;
    }
    // Hands out the manager's own buffer, not a copy. Failed calls count too, which lets a test
    // see whether a reader tries again.
    HRESULT GetImage(int index, ImageBuffer** out) override
    {
        ++gets;
        *out = fail || index != 4 ? nullptr : image;
        return *out != nullptr ? S_OK : E_FAIL;
    }
    void ReleaseImage(std::u16string_view, std::u16string_view, int index) override
    {
        // Releases of another index, such as the -1 of an unknown name, are not counted.
        if (index == 4) ++released;
    }
    ImageBuffer* image = nullptr;
    bool fail = false;
    int registered = 0, gets = 0, released = 0;
};

TEST_F(ImageWriterReaderTest, DocumentImagesAreReadFromTheCacheOnFirstUse)
{
    // Declared before the readers in this test, and therefore destroyed after them, so their
    // releases still reach it.
    OneImageManager m;
    m.image = Grey(2, 1, {7, 9});
    {
        XPS_ImageReaderInDrv r(u"/img.png", u"", &m);
        EXPECT_EQ(m.registered, 1);
        EXPECT_EQ(m.gets, 0);
        EXPECT_FALSE(r.OwnsImage());
        // This is the first use that fetches the buffer. The pixel read after it uses the same
        // one, which is why gets is still 1 below.
        EXPECT_EQ(r.GetWidth(), 2);
        BYTE v = 0, a = 0;
        EXPECT_TRUE(r.ReadMonoPixel(&v, &a, 1));
        EXPECT_EQ(v, 9);
        EXPECT_EQ(a, 255);
        EXPECT_EQ(m.gets, 1);
        // A clone takes its own registration and reference.
        std::unique_ptr<XPS_ImageReader> c(r.Clone());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(m.registered, 2);
        EXPECT_EQ(m.gets, 2);
        c.reset();
        EXPECT_EQ(m.released, 1);
    }
    // The original reader has now given back its reference as well, so two fetches are matched by
    // two releases.
    EXPECT_EQ(m.released, 2);
    EXPECT_EQ(m.image->colorPlane->data[1], 9);  // the cache's buffer untouched
}

TEST_F(ImageWriterReaderTest, ReplacedDocumentImagesGoBackToTheCache)
{
    OneImageManager m;
    m.image = Grey(2, 1, {7, 9});
    XPS_ImageReaderInDrv r(u"/img.png", u"", &m);
    ASSERT_TRUE(r.ApplyOrientation(1));  // mirrored: a buffer of the reader's own
    // The cached buffer goes back as soon as the mirrored one replaces it, not when the reader is
    // destroyed.
    EXPECT_EQ(m.released, 1);
    EXPECT_TRUE(r.OwnsImage());
    BYTE v = 0, a = 0;
    EXPECT_TRUE(r.ReadMonoPixel(&v, &a, 0));
    EXPECT_EQ(v, 9);
    // The reader shows 9 at the first position while the cache still has 7 there, so the mirroring
    // was not done in place.
    EXPECT_EQ(m.image->colorPlane->data[0], 7);
}

TEST_F(ImageWriterReaderTest, MissingDocumentImagesReadNothing)
{
    OneImageManager m;
    // Registration still succeeds with index 4. Only fetching the buffer fails.
    m.fail = true;
    XPS_ImageReaderInDrv r(u"/img.png", u"", &m);
    EXPECT_EQ(r.GetWidth(), -1);
    EXPECT_EQ(r.GetDpiX(), -1.0);
    UINT w;
    BYTE a;
    EXPECT_FALSE(r.ReadColorPixel(&w, &a, 0));
    EXPECT_EQ(m.gets, 1);  // tried once
    // Here the name itself is unknown and registration returns -1. The reader below has no manager
    // to ask at all.
    XPS_ImageReaderInDrv unknown(u"/nothing.png", u"", &m);
    EXPECT_FALSE(unknown.LoadImage());
    XPS_ImageReaderInDrv none(u"/img.png", u"", nullptr);
    EXPECT_EQ(none.GetHeight(), -1);
}

class ImageTransformTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyAllMemPools(); }
};

// Gives grey pixels without alpha. As in Grey, the array is handed over and the caller has to
// place the buffer.
ImageBuffer* GreyImage(INT w, INT h, std::vector<BYTE> v)
{
    BYTE* value = new BYTE[v.size()];
    std::memcpy(value, v.data(), v.size());
    return ImageBuffer::CreateGray(value, nullptr, w, h);
}

TEST_F(ImageTransformTest, IdentityPlacementTilesAndFlips)
{
    // 2 x 1 image {10, 200} placed at 1:1 onto 6 x 1 device pixels.
    ImageTransformRecord t{1, 0, 0, 1, 0, 0, 0, 0, 2, 1, 2, 1, 0, 0, 0, 6, 1};
    {
        XPS_ImageReaderInDrv r(GreyImage(2, 1, {10, 200}));
        ASSERT_TRUE(r.TransformImage(t));
        const ImagePlane* p = r.Image()->colorPlane;
        ASSERT_EQ(p->width, 6);
        // Mode 0 does not tile, so the four device pixels beyond the viewbox stay 0.
        EXPECT_EQ(std::vector<BYTE>(p->data, p->data + 6), (std::vector<BYTE>{10, 200, 0, 0, 0, 0}));
    }
    {
        // The record is shared by the blocks, so this change lasts until the next one sets another
        // mode.
        t.tileMode = 1;
        XPS_ImageReaderInDrv r(GreyImage(2, 1, {10, 200}));
        ASSERT_TRUE(r.TransformImage(t));
        const ImagePlane* p = r.Image()->colorPlane;
        EXPECT_EQ(std::vector<BYTE>(p->data, p->data + 6), (std::vector<BYTE>{10, 200, 10, 200, 10, 200}));
    }
    {
        t.tileMode = 2;  // mirrored on odd tiles
        XPS_ImageReaderInDrv r(GreyImage(2, 1, {10, 200}));
        ASSERT_TRUE(r.TransformImage(t));
        const ImagePlane* p = r.Image()->colorPlane;
        // Tiles 0 and 2 read 10, 200 and tile 1 between them reads 200, 10.
        EXPECT_EQ(std::vector<BYTE>(p->data, p->data + 6), (std::vector<BYTE>{10, 200, 200, 10, 10, 200}));
    }
    {
        // A singular mapping is refused and the image kept.
        ImageTransformRecord bad = t;
        // The other two matrix terms are already 0, so the determinant becomes 0 and no inverse
        // exists.
        bad.m11 = bad.m22 = 0;
        XPS_ImageReaderInDrv r(GreyImage(2, 1, {10, 200}));
        EXPECT_FALSE(r.TransformImage(bad));
        EXPECT_EQ(r.GetWidth(), 2);
    }
}

// The resampler's result pixel by pixel, as the plain inverse mapping gives it:
// the pixel centre through the inverse matrix, folded into the viewbox on a
// tiled plane, and a bilinear fetch of the four neighbours.
std::vector<BYTE> ReferenceTransform(const ImageBuffer& image, const ImageTransformRecord& t, bool alphaPlane)
{
    const ImagePlane* plane = alphaPlane ? image.alphaPlane : image.colorPlane;
    const INT n = plane->bytesPerPixel, iw = plane->width, ih = plane->height;
    const INT w = t.right - t.left, h = t.bottom - t.top;
    // Divided by further down without a check, so this function may only be given mappings that
    // can be inverted.
    const double det = static_cast<double>(t.m11) * t.m22 - static_cast<double>(t.m12) * t.m21;
    // The viewbox is in units of 1/96 inch. At 192 dpi sx is 2, and a viewbox at 2 with width 10
    // covers image pixels 4 to 24. A resolution of 0 or less counts as 96.
    const double sx = image.resolutionX > 0 ? image.resolutionX / 96.0 : 1.0;
    const double sy = image.resolutionY > 0 ? image.resolutionY / 96.0 : 1.0;
    const INT mode = t.tileMode;
    // Mode 2 mirrors across, 3 down, 4 both ways, and 1 only repeats. Neighbours wrap round only
    // on an axis that repeats without mirroring; elsewhere the edge pixel is used again.
    const bool flipX = mode == 2 || mode == 4, flipY = mode == 3 || mode == 4;
    const bool wrapX = mode == 1 || mode == 3, wrapY = mode == 1 || mode == 2;
    const double vx = t.viewboxX * sx, vy = t.viewboxY * sy, vw = t.viewboxWidth * sx, vh = t.viewboxHeight * sy;
    // Brings a coordinate back into the first tile. With size 2 and flip, 2.5 lies in tile 1 at
    // 0.5 and becomes 1.5, so the third device pixel reads the second image pixel.
    const auto fold = [](double v, double size, bool flip) {
        const double k = std::floor(v / size);
        double r = v - k * size;
        // The absolute value is needed for tiles to the left or above: fmod of -1 is -1, and tile
        // -1 would not count as odd.
        if (flip && std::fmod(std::fabs(k), 2.0) == 1.0) r = size - r;
        // Mirroring 0 gives size itself, which is already outside the tile, so the result is held
        // just below it.
        return std::min(std::max(r, 0.0), std::nextafter(size, 0.0));
    };
    // For 37 columns, index -1 becomes 36 when wrapping and 0 when not. Size is added before the
    // second remainder because % keeps the sign of a negative index.
    const auto edge = [](INT i, INT size, bool wrap) {
        if (i >= 0 && i < size) return i;
        if (wrap) return ((i % size) + size) % size;
        return i < 0 ? 0 : size - 1;
    };
    // Loads one or four bytes into a zeroed DWORD, so colour and alpha planes go through the same
    // mixing.
    const auto at = [&](INT x, INT y) -> DWORD {
        const BYTE* q = plane->data + (static_cast<size_t>(y) * iw + x) * n;
        DWORD d = 0;
        std::memcpy(&d, q, static_cast<size_t>(n));
        return d;
    };
    // Starts as zeros, which is what pixels skipped in mode 0 must show.
    std::vector<BYTE> out(static_cast<size_t>(w) * h * n);
    for (INT y = 0; y < h; ++y) {
        for (INT x = 0; x < w; ++x) {
            const double px = t.left + x + 0.5 - t.dx, py = t.top + y + 0.5 - t.dy;
            // Inverse of the 2 x 2 matrix, then scaled to image pixels. In the 90 degree case det
            // is 9; device pixel (0, 0) has px -69.5 and py 0.5, so u is about 0.17 and v about
            // 23.17, just past the 23 rows.
            double u = (t.m22 * px - t.m21 * py) / det * sx;
            double v = (-t.m12 * px + t.m11 * py) / det * sy;
            // The right and bottom edges are excluded and so belong to the next tile. Points
            // inside are not folded, which spares them the extra rounding.
            if (!(u >= vx && u < vx + vw && v >= vy && v < vy + vh)) {
                if (mode == 0) continue;
                u = vx + fold(u - vx, vw, flipX);
                v = vy + fold(v - vy, vh, flipY);
            }
            // Pixel centres lie at halves: u = 2.5 gives fu = 2, so pixel 2 is taken with no share
            // of pixel 3.
            const double fu = u - 0.5, fv = v - 0.5;
            const INT x0 = static_cast<INT>(std::floor(fu)), y0 = static_cast<INT>(std::floor(fv));
            const float fx = static_cast<float>(fu - x0), fy = static_cast<float>(fv - y0);
            // The limits are those of the image, not the viewbox, so at the border of a smaller
            // viewbox a neighbour may come from outside it.
            const INT xa = edge(x0, iw, wrapX), xb = edge(x0 + 1, iw, wrapX);
            const INT ya = edge(y0, ih, wrapY), yb = edge(y0 + 1, ih, wrapY);
            const DWORD mixed = BilinearArgb(at(xa, ya), at(xb, ya), at(xa, yb), at(xb, yb), fx, fy);
            std::memcpy(&out[(static_cast<size_t>(y) * w + x) * n], &mixed, static_cast<size_t>(n));
        }
    }
    return out;
}

// A colour image with graded alpha whose every pixel differs from its neighbours.
ImageBuffer* NoisyImage(INT w, INT h, double dpi)
{
    const size_t count = static_cast<size_t>(w) * h;
    BYTE* value = new BYTE[count * 4];
    BYTE* alpha = new BYTE[count];
    // The fixed start makes equal arguments give equal images. The mapping test needs this, as it
    // builds the same image twice.
    unsigned state = 12345;
    for (size_t i = 0; i < count; ++i) {
        // Unsigned arithmetic wraps without harm here. Bits 16 to 23 are used because the lowest
        // bits of such a generator repeat after very few steps.
        for (int c = 0; c < 4; ++c) value[i * 4 + c] = static_cast<BYTE>((state = state * 1103515245u + 12345u) >> 16);
        alpha[i] = static_cast<BYTE>((state = state * 1103515245u + 12345u) >> 16);
    }
    ImageBuffer* b = ImageBuffer::CreateColor(value, alpha, w, h);
    b->alphaKind = AlphaGraded;
    b->resolutionX = b->resolutionY = dpi;
    return b;
}

TEST_F(ImageTransformTest, MappingsMatchThePlainInverseMapping)
{
    constexpr double kPi = 3.14159265358979323846;
    // Rounded to float before they enter the record, so the reader and the reference work from the
    // same matrix.
    const float c30 = static_cast<float>(std::cos(kPi / 6)), s30 = static_cast<float>(std::sin(kPi / 6));
    // The device rectangles of the large cases run on several threads.
    const struct {
        const char* name;
        ImageTransformRecord t;
        double dpi;
    } cases[] = {
        {"enlarged 7x", {7, 0, 0, 7, 3.25f, -2.5f, 0, 0, 37, 23, 37, 23, 0, 0, 0, 300, 180}, 96},
        {"reduced to 0.4", {0.4f, 0, 0, 0.4f, 1, 1, 0, 0, 37, 23, 37, 23, 0, 0, 0, 16, 11}, 96},
        {"rotated 30 degrees and tiled",
         {5 * c30, 5 * s30, -5 * s30, 5 * c30, 120, 10, 0, 0, 37, 23, 37, 23, 1, 0, 0, 320, 260},
         96},
        {"rotated 90 degrees", {0, 3, -3, 0, 70, 0, 0, 0, 37, 23, 37, 23, 0, 0, 0, 72, 112}, 96},
        {"skewed, flipped on x tiles", {4, 0, 1.5f, 4, -7, 3, 0, 0, 37, 23, 37, 23, 2, 0, 0, 290, 240}, 96},
        {"flipped on y tiles", {2.5f, 0, 0, 2.5f, 0, 0, 0, 0, 37, 23, 37, 23, 3, -40, -30, 250, 200}, 96},
        {"mirrored both ways", {-3, 0, 0, 3, 111, 0, 0, 0, 37, 23, 37, 23, 4, -50, -50, 260, 260}, 96},
        {"viewbox part at 192 dpi, tiled", {6, 0.5f, -0.5f, 6, 9, 4, 2, 3, 10, 6.5f, 10, 6.5f, 1, 5, 7, 305, 237}, 192},
        {"mirror of a strip", {600, 0, 0, 1.5f, 0, 0, 0, 0, 37, 1, 37, 1, 4, 0, 0, 410, 30}, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const INT iw = 37, ih = c.t.viewboxHeight == 1 ? 1 : 23;  // the strip is one row
        // The reader replaces its image with the result, so the reference needs a copy of its own.
        // Delete takes the address of a pointer, hence the small deleter.
        std::unique_ptr<ImageBuffer, void (*)(ImageBuffer*)> source(NoisyImage(iw, ih, c.dpi),
                                                                    [](ImageBuffer* b) { ImageBuffer::Delete(&b); });
        XPS_ImageReaderInDrv r(NoisyImage(iw, ih, c.dpi));
        ASSERT_TRUE(r.TransformImage(c.t));
        const ImageBuffer* out = r.Image();
        // A size mismatch must stop the test here, because the copies below take their length from
        // the output plane.
        ASSERT_EQ(out->colorPlane->width, c.t.right - c.t.left);
        ASSERT_EQ(out->colorPlane->height, c.t.bottom - c.t.top);
        const size_t count = static_cast<size_t>(out->colorPlane->width) * out->colorPlane->height;
        // Compared byte for byte without tolerance, so a different order of rounding in the
        // resampler would already fail.
        EXPECT_EQ(std::vector<BYTE>(out->colorPlane->data, out->colorPlane->data + count * 4),
                  ReferenceTransform(*source, c.t, false));
        EXPECT_EQ(std::vector<BYTE>(out->alphaPlane->data, out->alphaPlane->data + count),
                  ReferenceTransform(*source, c.t, true));
    }
}

}  // namespace
