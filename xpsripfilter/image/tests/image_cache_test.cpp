// The image cache: registration, prefetch on its own thread, one decode per
// image and profile, release and decode again, failures of parts.
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "platform/com/bstr.h"
#include "xpsripfilter/image/image_cache.h"
#include "xpsripfilter/image/tests/image_test_support.h"

using namespace imgtest;

namespace {

// A reference-counted part that deletes itself on its last Release. The private destructor keeps
// it off the stack, and the count starts at 1 for whoever receives it from GetPagePart.
class FakeImagePart final : public IPartImage {
public:
    FakeImagePart(Bytes data, std::u16string contentType) : data_(std::move(data)), type_(std::move(contentType)) {}
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IUnknown::iid) || IsEqualIID(riid, IPartBase::iid) || IsEqualIID(riid, IPartImage::iid)) {
            *ppv = static_cast<IPartImage*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The new count is kept in a local because the member is gone after delete this, and
        // another thread may change it meanwhile.
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT GetUri(BSTR* uri) override { *uri = nullptr; return E_NOTIMPL; }
    HRESULT GetStream(IPrintReadStream** stream) override
    {
        *stream = new MemoryReadStream(data_, 1 << 20);
        return S_OK;
    }
    HRESULT GetPartCompression(EXpsCompression*) override { return E_NOTIMPL; }
    HRESULT SetPartCompression(EXpsCompression) override { return E_NOTIMPL; }
    // The string is allocated anew for each call and belongs to the caller, who frees it as a
    // BSTR.
    HRESULT GetImageProperties(BSTR* contentType) override
    {
        *contentType = SysAllocString(type_.c_str());
        return S_OK;
    }
    HRESULT SetImageContent(BSTR) override { return E_NOTIMPL; }

private:
    ~FakeImagePart() = default;
    Bytes data_;
    std::u16string type_;
    std::atomic<ULONG> refs_{1};
};

// Lives on the test's stack, so AddRef and Release return fixed numbers and delete nothing. It has
// to outlive the cache that points to it, which is why the tests declare the page before the
// cache.
class FakePage final : public IFixedPage {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override { *ppv = nullptr; return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetUri(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetStream(IPrintReadStream**) override { return E_NOTIMPL; }
    HRESULT GetPartCompression(EXpsCompression*) override { return E_NOTIMPL; }
    HRESULT SetPartCompression(EXpsCompression) override { return E_NOTIMPL; }
    HRESULT GetPrintTicket(IPartPrintTicket**) override { return E_NOTIMPL; }
    HRESULT GetPagePart(const WCHAR* uri, IUnknown** part) override
    {
        // Counted before the lookup, so a request for a part that does not exist counts as an open
        // too.
        ++opens;
        *part = nullptr;
        const auto it = parts.find(uri);
        if (it == parts.end()) return E_FAIL;
        *part = new FakeImagePart(it->second.first, it->second.second);
        return S_OK;
    }
    HRESULT GetWriteStream(IPrintWriteStream**) override { return E_NOTIMPL; }
    HRESULT SetPrintTicket(IPartPrintTicket*) override { return E_NOTIMPL; }
    HRESULT SetPagePart(IUnknown*) override { return E_NOTIMPL; }
    HRESULT DeleteResource(const WCHAR*) override { return E_NOTIMPL; }
    HRESULT GetXpsPartIterator(IXpsPartIterator**) override { return E_NOTIMPL; }

    // Fill this before the cache is built: the cache's own thread may read the map through
    // GetPagePart, and no lock guards it.
    std::map<std::u16string, std::pair<Bytes, std::u16string>> parts;
    std::atomic<int> opens{0};
};

// Ties together what GetImage needs for a page. The constructor stores pointers to the object's
// own members, so a copy would still point into the original; use it where it was made.
struct CachePage {
    ComplementInkConversion complement;
    LayoutOnlyProfileServices profiles;
    ImageConversionContext conversion;
    ImageCachePage page;
    CachePage()
    {
        conversion.create = MakeComplement;
        conversion.factoryData = &complement;
        page.profiles = &profiles;
        page.conversion = &conversion;
    }
};

TEST(ImageCache, OneEntryPerImageAndProfileDecodedOnce)
{
    FakePage page;
    page.parts[u"/a.png"] = {WritePng({}), u"image/png"};
    CachePage c;
    ImageCache cache(&page);
    INT a = -1, a2 = -1, b = -1;
    ASSERT_EQ(cache.RegisterImage(u"/a.png", u"", &a), S_OK);
    ASSERT_EQ(cache.RegisterImage(u"/a.png", u"", &a2), S_OK);
    // The page has no part /p.icc, yet the decode for this entry succeeds further down. What the
    // test needs is only that another profile name makes another entry.
    ASSERT_EQ(cache.RegisterImage(u"/a.png", u"/p.icc", &b), S_OK);
    EXPECT_EQ(a, a2);
    EXPECT_NE(a, b);
    ImageBuffer* first = nullptr;
    ImageBuffer* again = nullptr;
    ASSERT_EQ(cache.GetImage(a, c.page, &first), S_OK);
    ASSERT_EQ(cache.GetImage(a2, c.page, &again), S_OK);
    EXPECT_EQ(first, again);
    EXPECT_EQ(cache.decodes, 1);
    ImageBuffer* other = nullptr;
    ASSERT_EQ(cache.GetImage(b, c.page, &other), S_OK);
    EXPECT_NE(other, first);
    EXPECT_EQ(cache.decodes, 2);
    // Released to 0, then asked again: decoded again from the kept stream.
    cache.ReleaseImage(a);
    // Two releases balance the two GetImage calls, since a and a2 are the same index. After only
    // one, the image would still be held and the next GetImage would not decode.
    cache.ReleaseImage(a);
    ImageBuffer* third = nullptr;
    ASSERT_EQ(cache.GetImage(a, c.page, &third), S_OK);
    // One decode for a, one for b, and one for a after its release.
    EXPECT_EQ(cache.decodes, 3);
    cache.ReleaseImage(99);  // beyond the entries: nothing happens
    EXPECT_EQ(cache.Count(), 2);
}

TEST(ImageCache, MonochromePagesDecodeGray)
{
    FakePage page;
    page.parts[u"/a.png"] = {WritePng({}), u"image/png"};
    CachePage c;
    // Has to be set before GetImage, because the decode takes its ink layout from the page passed
    // there.
    c.page.monochrome = true;
    ImageCache cache(&page);
    INT a = -1;
    ASSERT_EQ(cache.RegisterImage(u"/a.png", u"", &a), S_OK);
    ImageBuffer* image = nullptr;
    ASSERT_EQ(cache.GetImage(a, c.page, &image), S_OK);
    EXPECT_EQ(image->colorPlane->bytesPerPixel, 1);
}

TEST(ImageCache, PartsThatFailGiveTheirFailure)
{
    FakePage page;
    // PNG bytes under a JPEG content type: the part opens, but GetImage still fails because type
    // and data disagree.
    page.parts[u"/wrong.png"] = {WritePng({}), u"image/jpeg"};
    CachePage c;
    ImageCache cache(&page);
    INT missing = -1, wrong = -1;
    // Registering does not report a missing part. The failure comes out of GetImage, so callers
    // have to check there.
    ASSERT_EQ(cache.RegisterImage(u"/missing.png", u"", &missing), S_OK);
    ASSERT_EQ(cache.RegisterImage(u"/wrong.png", u"", &wrong), S_OK);
    ImageBuffer* image = nullptr;
    EXPECT_EQ(cache.GetImage(missing, c.page, &image), E_FAIL);
    EXPECT_EQ(cache.GetImage(wrong, c.page, &image), E_FAIL);
    EXPECT_EQ(image, nullptr);
    // Only two images are registered, so 7 is an index without an entry; it gives a failure, not a
    // read past the end.
    EXPECT_EQ(cache.GetImage(7, c.page, &image), E_FAIL);
}

TEST(ImageCache, RegisteredButNeverDrawnIsOpenedNotDecoded)
{
    FakePage page;
    page.parts[u"/a.png"] = {WritePng({}), u"image/png"};
    {
        ImageCache cache(&page);
        INT a = -1;
        ASSERT_EQ(cache.RegisterImage(u"/a.png", u"", &a), S_OK);
        // Waits for the cache's thread by polling, at most 200 x 5 ms = 1 second, and goes on as
        // soon as the first open is seen.
        for (int i = 0; i < 200 && page.opens.load() == 0; ++i) Sleep(5);
        EXPECT_EQ(page.opens.load(), 1);
        // Nobody called GetImage, so the thread may open the part ahead of time but must leave the
        // decoding undone.
        EXPECT_EQ(cache.decodes, 0);
    }
    // A cache destroyed while its thread waits ends at once, many times.
    for (int i = 0; i < 50; ++i) ImageCache idle(&page);
}

}  // namespace
