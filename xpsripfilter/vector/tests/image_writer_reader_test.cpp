// The brushes' writer and reader over image buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "xpsripfilter/vector/image_writer_reader.h"
#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/memory/mempool.h"

namespace {

class ImageWriterReaderTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyAllMemPools(); }

    static ImageBuffer* Grey(INT w, INT h, std::vector<BYTE> v, std::vector<BYTE> a = {})
    {
        BYTE* value = new BYTE[v.size()];
        std::memcpy(value, v.data(), v.size());
        BYTE* alpha = nullptr;
        if (!a.empty()) {
            alpha = new BYTE[a.size()];
            std::memcpy(alpha, a.data(), a.size());
        }
        return ImageBuffer::CreateGray(value, alpha, w, h);
    }
    static std::vector<BYTE> Bytes(const ImagePlane* p)
    {
        return std::vector<BYTE>(p->data, p->data + static_cast<size_t>(p->width) * p->height * p->bytesPerPixel);
    }
};

TEST_F(ImageWriterReaderTest, WriterKindsPlanesAndPools)
{
    {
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
    XPS_OutputWriterInDrv grey(2, 1, 2);
    ASSERT_NE(grey.Image(), nullptr);
    EXPECT_EQ(grey.Image()->alphaPlane, nullptr);
    EXPECT_TRUE(grey.AppendMonoPixel(7, 3));  // the alpha has nowhere to go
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
    ImageBuffer* other = Grey(2, 1, {0, 0}, {0, 0});
    ImageBuffer* previous = colour.SwapImage(&other);
    EXPECT_EQ(other, nullptr);
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(Bytes(previous->alphaPlane), (std::vector<BYTE>{9, 0}));
    EXPECT_TRUE(colour.AppendMonoPixel(5, 6));  // the position stays: the second pixel
    EXPECT_FALSE(colour.AppendMonoPixel(5, 6));
    EXPECT_EQ(Bytes(colour.Image()->colorPlane), (std::vector<BYTE>{0, 5}));
    ImageBuffer::Delete(&previous);

    XPS_OutputWriterInDrv bad(0, 5, 1);
    EXPECT_EQ(bad.Image(), nullptr);
    EXPECT_FALSE(bad.AppendColorPixel(0, 0));
}

TEST_F(ImageWriterReaderTest, ReaderReadsWithinTheImage)
{
    XPS_ImageReaderInDrv r(Grey(2, 2, {0x80, 1, 2, 3}));
    UINT v;
    BYTE a, g;
    ASSERT_TRUE(r.ReadColorPixel(&v, &a, 0));
    EXPECT_EQ(v, 0x80000000u);
    EXPECT_EQ(a, 255);
    ASSERT_TRUE(r.ReadAlpha(&a, 3));
    EXPECT_EQ(a, 255);
    ASSERT_TRUE(r.ReadMonoPixel(&g, &a, 3));
    EXPECT_EQ(g, 3);
    EXPECT_FALSE(r.ReadMonoPixel(&g, &a, 4));
    EXPECT_FALSE(r.HasAlpha());
    EXPECT_EQ(r.GetWidth(), 2);

    XPS_ImageReaderInDrv none(nullptr);
    EXPECT_EQ(none.GetWidth(), -1);
    EXPECT_EQ(none.GetDpiX(), -1.0);
    EXPECT_FALSE(none.ReadAlpha(&a, 0));
}

TEST_F(ImageWriterReaderTest, OrientationCodes)
{
    // 3 wide, 2 high: rows {0 1 2} {3 4 5}.
    XPS_ImageReaderInDrv r(Grey(3, 2, {0, 1, 2, 3, 4, 5}, {10, 11, 12, 13, 14, 15}));
    ASSERT_TRUE(r.ApplyOrientation(5));  // clockwise
    EXPECT_EQ(r.GetWidth(), 2);
    EXPECT_EQ(r.GetHeight(), 3);
    EXPECT_EQ(Bytes(r.Image()->colorPlane), (std::vector<BYTE>{3, 0, 4, 1, 5, 2}));
    EXPECT_EQ(Bytes(r.Image()->alphaPlane), (std::vector<BYTE>{13, 10, 14, 11, 15, 12}));
    struct Case {
        INT code;
        std::vector<BYTE> want;
    };
    const Case cases[] = {{1, {2, 1, 0, 5, 4, 3}}, {2, {3, 4, 5, 0, 1, 2}}, {3, {5, 4, 3, 2, 1, 0}},
                          {4, {0, 3, 1, 4, 2, 5}}, {6, {2, 5, 1, 4, 0, 3}}, {7, {5, 2, 4, 1, 3, 0}},
                          {8, {0, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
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
    const std::vector<BYTE> px = Bytes(resized->Image()->colorPlane);
    for (INT row = 0; row < 10; ++row) {
        for (INT c = 1; c < 4; ++c) EXPECT_EQ(px[row * 4 + c], px[row * 4]);  // repeated across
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
    ~OneImageManager() override { ImageBuffer::Delete(&image); }
    int RegisterImage(std::u16string_view uri, std::u16string_view) override
    {
        ++registered;
        return uri == u"/img.png" ? 4 : -1;
    }
    HRESULT GetImage(int index, ImageBuffer** out) override
    {
        ++gets;
        *out = fail || index != 4 ? nullptr : image;
        return *out != nullptr ? S_OK : E_FAIL;
    }
    void ReleaseImage(std::u16string_view, std::u16string_view, int index) override
    {
        if (index == 4) ++released;
    }
    ImageBuffer* image = nullptr;
    bool fail = false;
    int registered = 0, gets = 0, released = 0;
};

TEST_F(ImageWriterReaderTest, DocumentImagesAreReadFromTheCacheOnFirstUse)
{
    OneImageManager m;
    m.image = Grey(2, 1, {7, 9});
    {
        XPS_ImageReaderInDrv r(u"/img.png", u"", &m);
        EXPECT_EQ(m.registered, 1);
        EXPECT_EQ(m.gets, 0);
        EXPECT_FALSE(r.OwnsImage());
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
    EXPECT_EQ(m.released, 2);
    EXPECT_EQ(m.image->colorPlane->data[1], 9);  // the cache's buffer untouched
}

TEST_F(ImageWriterReaderTest, ReplacedDocumentImagesGoBackToTheCache)
{
    OneImageManager m;
    m.image = Grey(2, 1, {7, 9});
    XPS_ImageReaderInDrv r(u"/img.png", u"", &m);
    ASSERT_TRUE(r.ApplyOrientation(1));  // mirrored: a buffer of the reader's own
    EXPECT_EQ(m.released, 1);
    EXPECT_TRUE(r.OwnsImage());
    BYTE v = 0, a = 0;
    EXPECT_TRUE(r.ReadMonoPixel(&v, &a, 0));
    EXPECT_EQ(v, 9);
    EXPECT_EQ(m.image->colorPlane->data[0], 7);
}

TEST_F(ImageWriterReaderTest, MissingDocumentImagesReadNothing)
{
    OneImageManager m;
    m.fail = true;
    XPS_ImageReaderInDrv r(u"/img.png", u"", &m);
    EXPECT_EQ(r.GetWidth(), -1);
    EXPECT_EQ(r.GetDpiX(), -1.0);
    UINT w;
    BYTE a;
    EXPECT_FALSE(r.ReadColorPixel(&w, &a, 0));
    EXPECT_EQ(m.gets, 1);  // tried once
    XPS_ImageReaderInDrv unknown(u"/nothing.png", u"", &m);
    EXPECT_FALSE(unknown.LoadImage());
    XPS_ImageReaderInDrv none(u"/img.png", u"", nullptr);
    EXPECT_EQ(none.GetHeight(), -1);
}

class ImageTransformTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyAllMemPools(); }
};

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
        EXPECT_EQ(std::vector<BYTE>(p->data, p->data + 6), (std::vector<BYTE>{10, 200, 0, 0, 0, 0}));
    }
    {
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
        EXPECT_EQ(std::vector<BYTE>(p->data, p->data + 6), (std::vector<BYTE>{10, 200, 200, 10, 10, 200}));
    }
    {
        // A singular mapping is refused and the image kept.
        ImageTransformRecord bad = t;
        bad.m11 = bad.m22 = 0;
        XPS_ImageReaderInDrv r(GreyImage(2, 1, {10, 200}));
        EXPECT_FALSE(r.TransformImage(bad));
        EXPECT_EQ(r.GetWidth(), 2);
    }
}

}  // namespace
