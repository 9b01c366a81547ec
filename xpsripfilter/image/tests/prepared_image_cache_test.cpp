// The job's prepared images: what a hit hands out, which key fields tell
// entries apart, admission from the second offer, eviction under the budget.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xpsripfilter/image/prepared_image_cache.h"

namespace {

using Bytes = std::vector<BYTE>;

struct Deleter {
    // Delete takes the address of a pointer. Here that is the address of the parameter, so a
    // change to it does not reach the unique_ptr.
    void operator()(ImageBuffer* b) const { ImageBuffer::Delete(&b); }
};
using Image = std::unique_ptr<ImageBuffer, Deleter>;

// w x h with n value bytes a pixel (0: alpha only) and an alpha plane when
// asked; every byte from the seed.
Image MakeImage(INT w, INT h, INT n, bool alpha, int seed = 1)
{
    // The width is widened before the multiplication, so the product is formed in size_t and not
    // in INT.
    const size_t count = static_cast<size_t>(w) * h;
    BYTE* value = n > 0 ? new BYTE[count * n] : nullptr;
    BYTE* a = alpha ? new BYTE[count] : nullptr;
    // A missing plane ends its loop at the first test. The factors 37 and 11 are odd, so a plane
    // runs through 256 different bytes before it repeats; with seed 1 the values start 1, 38, 75.
    for (size_t i = 0; value && i < count * n; ++i) value[i] = static_cast<BYTE>(i * 37 + seed);
    for (size_t i = 0; a && i < count; ++i) a[i] = static_cast<BYTE>(i * 11 + 3 * seed);
    // CreateColor is not told n; the colour images in these tests all use 4. For n = 0 the gray
    // road gets a null value plane and the alpha plane alone.
    ImageBuffer* b = n == 1 || n == 0 ? ImageBuffer::CreateGray(value, a, w, h) : ImageBuffer::CreateColor(value, a, w, h);
    // The kind is set by hand and not worked out from the alpha bytes.
    b->alphaKind = alpha ? AlphaGraded : AlphaOpaque;
    b->resolutionX = 96, b->resolutionY = 72;
    return Image(b);
}

Bytes PlaneBytes(const ImagePlane* p)
{
    // A missing plane reads as empty, so two images that both lack it compare equal. The
    // alpha-only case depends on that.
    if (p == nullptr || p->data == nullptr) return {};
    // The size assumes rows that follow each other without padding.
    return Bytes(p->data, p->data + static_cast<size_t>(p->width) * p->height * p->bytesPerPixel);
}

PreparedImageKey KeyOf(const ImageBuffer& source)
{
    // The window fields keep their defaults, so a test that sets them later gets a different key.
    // Only the digest depends on the argument.
    PreparedImageKey k;
    k.imageUri = u"/Resources/photo.jpg";
    k.profileUri = u"/Resources/sRGB.icc";
    k.source = DigestImage(source);
    k.width = 40, k.height = 30, k.edgeMode = 1, k.orientation = 0, k.road = 1;
    return k;
}

// Offered twice: kept.
bool Keep(PreparedImageCache* cache, const PreparedImageKey& key, const ImageBuffer& image)
{
    // The first offer is refused and its result dropped; the second decides. False therefore means
    // that the cache would not take the image even when asked again.
    cache->Insert(key, image);
    return cache->Insert(key, image);
}

TEST(PreparedImageCache, HitHandsOutThePixelsOfTheFreshPreparation)
{
    // Colour with alpha, gray with alpha, and alpha only. Each round has its own cache, so its
    // first offer really is the first.
    for (const INT n : {4, 1, 0}) {
        SCOPED_TRACE("value bytes " + std::to_string(n));
        PreparedImageCache cache(1 << 20);
        Image source = MakeImage(8, 6, 4, false);
        Image prepared = MakeImage(40, 30, n, true, 5);
        prepared->uniform = 0;
        const PreparedImageKey key = KeyOf(*source);
        EXPECT_FALSE(cache.Insert(key, *prepared)) << "kept at the first offer";
        EXPECT_EQ(cache.Find(key), nullptr);
        EXPECT_TRUE(cache.Insert(key, *prepared));
        std::shared_ptr<ImageBuffer> hit = cache.Find(key);
        ASSERT_TRUE(hit);
        EXPECT_EQ(PlaneBytes(hit->colorPlane), PlaneBytes(prepared->colorPlane));
        EXPECT_EQ(PlaneBytes(hit->alphaPlane), PlaneBytes(prepared->alphaPlane));
        EXPECT_EQ(ImageBuffer::BytesPerPixel(hit.get()), ImageBuffer::BytesPerPixel(prepared.get()));
        EXPECT_EQ(hit->alphaKind, AlphaGraded);
        EXPECT_EQ(hit->resolutionY, 72);
        EXPECT_TRUE(hit->planesNotOwned);
        // A copy: the preparation's own planes may go.
        EXPECT_NE(hit->alphaPlane->data, prepared->alphaPlane->data);
        // Freed before the planes are read again, so the bytes compared below cannot come from the
        // preparation's memory.
        prepared.reset();
        // The planes outlive the entry while the buffer lives.
        const Bytes alpha = PlaneBytes(hit->alphaPlane);
        // The entry goes while hit still holds the buffer. The lookup must then miss, yet the
        // planes must keep their bytes.
        cache.Clear();
        EXPECT_EQ(cache.Find(key), nullptr);
        EXPECT_EQ(PlaneBytes(hit->alphaPlane), alpha);
        // Three lookups were made, but one came before the image was kept and one after Clear, so
        // a single hit is counted.
        EXPECT_EQ(cache.hits, 1);
    }
}

TEST(PreparedImageCache, EveryKeyFieldTellsEntriesApart)
{
    Image source = MakeImage(8, 6, 4, true);
    Image prepared = MakeImage(40, 30, 4, true);
    // A source whose pixels differ by one byte: another image, or the same
    // part converted with another profile, colour set-up or intent.
    Image converted = MakeImage(8, 6, 4, true);
    // Byte 17 is the second byte of pixel 4. It changes from 118 to 119, the smallest difference a
    // digest has to notice.
    converted->colorPlane->data[17] ^= 1;
    Image described = MakeImage(8, 6, 4, true);
    // The pixels equal those of source; only the description differs, so the digest has to cover
    // alphaKind as well.
    described->alphaKind = AlphaBinary;
    // Each case changes one aspect of a copied key. The two digest cases capture by reference,
    // which is fine because they run while converted and described are alive.
    struct Case {
        const char* field;
        std::function<void(PreparedImageKey*)> change;
    } cases[] = {
        {"image part", [](PreparedImageKey* k) { k->imageUri = u"/Resources/other.jpg"; }},
        {"profile part", [](PreparedImageKey* k) { k->profileUri.clear(); }},
        {"converted pixels", [&](PreparedImageKey* k) { k->source = DigestImage(*converted); }},
        {"alpha kind of the source", [&](PreparedImageKey* k) { k->source = DigestImage(*described); }},
        {"width", [](PreparedImageKey* k) { ++k->width; }},
        {"height", [](PreparedImageKey* k) { --k->height; }},
        {"edge mode", [](PreparedImageKey* k) { k->edgeMode = 2; }},
        {"orientation", [](PreparedImageKey* k) { k->orientation = 4; }},
        {"preparation", [](PreparedImageKey* k) { k->road = 2; }},
        {"window rows", [](PreparedImageKey* k) { k->firstRow = 3, k->rowCount = 10; }},
        {"window columns", [](PreparedImageKey* k) { k->firstColumn = 1, k->columnCount = 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        PreparedImageCache cache(1 << 20);
        const PreparedImageKey key = KeyOf(*source);
        ASSERT_TRUE(Keep(&cache, key, *prepared));
        PreparedImageKey changed = key;
        c.change(&changed);
        // The serialized keys must differ as well as the lookup miss. Finding the unchanged key
        // afterwards shows that the miss was due to the key and not to an empty cache.
        EXPECT_NE(changed.Bytes(), key.Bytes());
        EXPECT_EQ(cache.Find(changed), nullptr);
        EXPECT_TRUE(cache.Find(key));
    }
    // The two images are separate allocations, so an address must not enter the digest. Turned to
    // 6 x 8, the planes hold the same bytes, and only the dimensions can tell them apart.
    EXPECT_EQ(DigestImage(*MakeImage(8, 6, 4, true)), DigestImage(*source)) << "equal images, equal digests";
    EXPECT_FALSE(DigestImage(*MakeImage(8, 6, 4, false)) == DigestImage(*source)) << "without the alpha plane";
    EXPECT_FALSE(DigestImage(*MakeImage(6, 8, 4, true)) == DigestImage(*source)) << "the same bytes, turned";
}

TEST(PreparedImageCache, LeastRecentlyUsedGoFirstUnderTheBudget)
{
    Image source = MakeImage(8, 6, 4, false);
    Image prepared = MakeImage(64, 64, 4, false);  // 16 KiB and a little
    const size_t each = 64 * 64 * 4;
    // This is 77824 bytes. Four images take 65536 of them and leave 12288 for what an entry needs
    // besides pixels, which is too little for a fifth image of 16384.
    PreparedImageCache cache(each * 4 + each / 2 + 4096);  // room for four
    std::vector<PreparedImageKey> keys;
    for (INT i = 0; i < 5; ++i) {
        PreparedImageKey k = KeyOf(*source);
        // The same image is stored under keys that differ in width alone, so all entries have
        // about the same size and eviction depends on use.
        k.width = 100 + i;
        keys.push_back(k);
    }
    for (INT i = 0; i < 4; ++i) ASSERT_TRUE(Keep(&cache, keys[i], *prepared)) << i;
    EXPECT_EQ(cache.Count(), 4u);
    EXPECT_LE(cache.Bytes(), cache.Budget());
    EXPECT_TRUE(cache.Find(keys[0]));  // now the most recent
    // After the lookup above, the order from oldest use is 1, 2, 3, 0, so the fifth entry must
    // push out 1 and not 0.
    ASSERT_TRUE(Keep(&cache, keys[4], *prepared));
    EXPECT_EQ(cache.Count(), 4u);
    EXPECT_EQ(cache.Find(keys[1]), nullptr) << "the least recently used went";
    for (INT i : {0, 2, 3, 4}) EXPECT_TRUE(cache.Find(keys[i])) << i;
    EXPECT_LE(cache.Bytes(), cache.Budget());

    // Larger than a quarter of the budget: never kept.
    Image large = MakeImage(128, 128, 4, false);
    // 128 x 128 x 4 is 65536 bytes against a quarter of 19456. The images kept before are 16384
    // bytes and pass the same limit.
    PreparedImageKey big = KeyOf(*source);
    big.width = 1;
    EXPECT_FALSE(Keep(&cache, big, *large));
    EXPECT_EQ(cache.Find(big), nullptr);
    // A smaller budget evicts at once; none keeps nothing.
    cache.SetBudget(each * 2 + each / 2 + 4096);
    // The new budget is 45056 bytes: two images need 32768 and fit, three would need 49152.
    EXPECT_EQ(cache.Count(), 2u);
    cache.SetBudget(0);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Bytes(), 0u);
    EXPECT_FALSE(Keep(&cache, keys[0], *prepared));
}

TEST(PreparedImageCache, NothingToKeepIsRefused)
{
    PreparedImageCache cache(1 << 20);
    Image source = MakeImage(8, 6, 4, false);
    // A buffer exists, but it has neither planes nor pixels. It is held by a plain pointer, so the
    // test deletes it itself.
    ImageBuffer* empty = ImageBuffer::CreateColor(nullptr, nullptr, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(Keep(&cache, KeyOf(*source), *empty));
    EXPECT_EQ(cache.Count(), 0u);
    ImageBuffer::Delete(&empty);
}

}  // namespace
