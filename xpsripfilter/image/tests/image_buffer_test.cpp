/*
 * Builds image buffers over planes from several sources (new[], pools 9 and 12, the shared image
 * memory, the C heap, static storage) and checks how they are described, given an opacity plane
 * and released. Most of it rests on the ownership flags: a test sets the flag that matches the
 * plane's source right after creation, because SetConstantOpacity and Delete choose the allocator
 * by it. The pools' live counts, read through PeekMemPool, then show whether each block went back
 * where it came from. The fixture tears the pools down after each test, so counts do not carry
 * over.
 */
#include "xpsripfilter/image/image_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/trace/trace.h"

#include <cstring>

#include "xpsripfilter/memory/mempool.h"
#include "xpsripfilter/image/image_buffer_memory.h"

namespace {

class ImageBufferTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyAllMemPools(); }

    // Reads the first arena only, so the count is complete just while a test's headers fit into
    // that arena.
    static LONG HeaderLiveCount() { return PeekMemPool(kPoolImageHeaders)->arenas[0].liveCount; }
};

TEST_F(ImageBufferTest, ConstructionValues)
{
    // 2 x 3 pixels make 24 colour bytes and 6 alpha bytes. The buffer takes both arrays over, so
    // the test must not delete them itself.
    BYTE* color = new BYTE[2 * 3 * 4]();
    BYTE* alpha = new BYTE[2 * 3]();
    ImageBuffer* b = ImageBuffer::CreateColor(color, alpha, 2, 3);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->orComposite, 0);
    EXPECT_EQ(b->originX, 0.0);
    EXPECT_EQ(b->originY, 0.0);
    EXPECT_EQ(b->sourceRaster, nullptr);
    EXPECT_EQ(b->resolutionX, 96.0);
    EXPECT_EQ(b->resolutionY, 96.0);
    EXPECT_EQ(b->alphaKind, AlphaUnclassified);
    EXPECT_EQ(b->constantAlpha, 0);
    EXPECT_EQ(b->opacity, 1.0);
    EXPECT_TRUE(b->sideList.empty());
    // With all ownership flags clear the planes count as new[] arrays, which is what was handed in
    // above.
    EXPECT_EQ(b->planesInPool12 | b->planesInPool9 | b->planesInImageMemory | b->planesNotOwned | b->uniform, 0);
    ASSERT_NE(b->colorPlane, nullptr);
    EXPECT_EQ(b->colorPlane->data, color);  // adopted, not copied
    EXPECT_EQ(b->colorPlane->bytesPerPixel, 4);
    EXPECT_EQ(b->alphaPlane->data, alpha);
    EXPECT_EQ(b->alphaPlane->bytesPerPixel, 1);
    EXPECT_EQ(HeaderLiveCount(), 1);  // the header lives in pool 10
    EXPECT_TRUE(ImageBuffer::Delete(&b));
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(HeaderLiveCount(), 0);
    // The first Delete nulled the pointer, so a repeated call finds nothing to free and says so
    // with false.
    EXPECT_FALSE(ImageBuffer::Delete(&b));
}

TEST_F(ImageBufferTest, SizeQueriesPreferTheColourPlane)
{
    // Without a colour plane the size queries fall back to the alpha plane, so the pixel size
    // reported is 1 byte.
    BYTE* alpha = new BYTE[5 * 4]();
    ImageBuffer* alphaOnly = ImageBuffer::CreateColor(nullptr, alpha, 5, 4);
    EXPECT_EQ(alphaOnly->colorPlane, nullptr);
    EXPECT_EQ(ImageBuffer::Width(alphaOnly), 5);
    EXPECT_EQ(ImageBuffer::Height(alphaOnly), 4);
    EXPECT_EQ(ImageBuffer::BytesPerPixel(alphaOnly), 1);
    EXPECT_EQ(alphaOnly->alphaKind, AlphaUnclassified);

    ImageBuffer* gray = ImageBuffer::CreateGray(new BYTE[6](), nullptr, 3, 2);
    EXPECT_EQ(gray->alphaPlane, nullptr);
    EXPECT_EQ(gray->alphaKind, AlphaOpaque);
    EXPECT_EQ(ImageBuffer::BytesPerPixel(gray), 1);
    EXPECT_EQ(ImageBuffer::Width(gray), 3);

    ImageBuffer* empty = ImageBuffer::CreateSinglePixel(nullptr);
    EXPECT_EQ(ImageBuffer::Width(empty), 0);
    EXPECT_EQ(ImageBuffer::Height(empty), 0);
    EXPECT_EQ(ImageBuffer::BytesPerPixel(empty), 0);
    EXPECT_EQ(empty->alphaKind, AlphaOpaque);

    BYTE one = 200;
    ImageBuffer* pixel = ImageBuffer::CreateSinglePixel(&one);
    // Must be set before Delete, which would otherwise try to free the address of a local
    // variable.
    pixel->planesNotOwned = 1;  // the byte is on the stack
    EXPECT_EQ(ImageBuffer::Width(pixel), 1);
    EXPECT_EQ(pixel->alphaPlane->data, &one);
    EXPECT_EQ(pixel->alphaKind, AlphaUnclassified);

    for (ImageBuffer** slot : {&alphaOnly, &gray, &empty, &pixel}) EXPECT_TRUE(ImageBuffer::Delete(slot));
}

TEST_F(ImageBufferTest, BorrowedRasterIsFreedThroughItsHolderOnly)
{
    auto* holder = new PdlRasterHolder;
    // 4 x 4 pixels of 4 bytes are 64 bytes. Holder, plane and data all pass to the buffer; the
    // test deletes none of them.
    holder->colorPlane = new ImagePlane{4, 4, 4, new BYTE[64]()};
    ImageBuffer* b = ImageBuffer::CreateFromPlanes(holder);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->sourceRaster, holder);
    EXPECT_EQ(b->colorPlane, holder->colorPlane);
    EXPECT_EQ(b->alphaPlane, nullptr);
    EXPECT_EQ(b->alphaKind, AlphaUnclassified);  // even without alpha
    // Ownership flags must not matter: a double free or a leak shows under the
    // sanitizers.
    b->planesInPool9 = 1;
    EXPECT_TRUE(ImageBuffer::Delete(&b));
}

TEST_F(ImageBufferTest, NotOwnedPlanesSurviveTheBuffer)
{
    static BYTE pageRaster[8 * 2 * 4];
    std::memset(pageRaster, 0x5A, sizeof pageRaster);
    ImageBuffer* b = ImageBuffer::CreateColor(pageRaster, nullptr, 8, 2);
    b->planesNotOwned = 1;
    // Planes that are not owned get no alpha plane added: the call answers false and alphaPlane
    // stays null, even for full opacity.
    EXPECT_FALSE(ImageBuffer::SetConstantOpacity(b, 1.0));
    EXPECT_EQ(b->alphaPlane, nullptr);
    EXPECT_TRUE(ImageBuffer::Delete(&b));
    for (BYTE v : pageRaster) ASSERT_EQ(v, 0x5A);
}

TEST_F(ImageBufferTest, ConstantOpacityValues)
{
    // The byte is opacity times 255 with the fraction cut off, then reduced to its low 8 bits.
    // 0.999 gives 254.7 and so 254, 0.5 gives 127.5 and so 127, while 1.5 gives 382, which wraps
    // to 382 - 256 = 126 instead of being clamped.
    const struct {
        double opacity;
        BYTE expected;
    } cases[] = {{1.0, 255}, {0.999, 254}, {0.5, 127}, {0.0, 0}, {1.5, 126}};
    for (const auto& c : cases) {
        ImageBuffer* b = ImageBuffer::CreateGray(new BYTE[3 * 2](), nullptr, 3, 2);
        ASSERT_TRUE(ImageBuffer::SetConstantOpacity(b, c.opacity));
        ASSERT_NE(b->alphaPlane, nullptr);
        EXPECT_EQ(b->alphaPlane->width, 3);
        EXPECT_EQ(b->alphaPlane->height, 2);
        EXPECT_EQ(b->alphaPlane->bytesPerPixel, 1);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(b->alphaPlane->data[i], c.expected) << c.opacity;
        EXPECT_EQ(b->constantAlpha, 1);
        // The kind is graded for all cases, including opacity 1.0: a constant plane of 255 is not
        // reclassified as opaque.
        EXPECT_EQ(b->alphaKind, AlphaGraded);
        ImageBuffer::Delete(&b);
    }
}

TEST_F(ImageBufferTest, PlaneMemoryFollowsTheOwnershipFlags)
{
    // Pool 9.
    auto* data9 = static_cast<BYTE*>(AllocPool9(16 * 4));
    ImageBuffer* b9 = ImageBuffer::CreateColor(data9, nullptr, 4, 4);
    b9->planesInPool9 = 1;
    ASSERT_TRUE(ImageBuffer::SetConstantOpacity(b9, 1.0));
    MemPool* pool9 = PeekMemPool(kPoolImagePlanes);
    EXPECT_EQ(b9->alphaPlane->data, data9 + 64);  // bumped right after the colour data
    EXPECT_EQ(pool9->arenas[0].liveCount, 2);
    ImageBuffer::Delete(&b9);
    EXPECT_EQ(pool9->arenas[0].liveCount, 0);

    // Pool 12.
    ImageBuffer* b12 = ImageBuffer::CreateGray(static_cast<BYTE*>(AllocPool12(10)), nullptr, 10, 1);
    b12->planesInPool12 = 1;
    b12->planesInPool9 = 1;  // the first set flag decides
    ASSERT_TRUE(ImageBuffer::SetConstantOpacity(b12, 0.5));
    // The gray data and the new alpha plane are both in pool 12. Had the pool 9 flag decided, this
    // count would be 1.
    EXPECT_EQ(PeekMemPool(kPoolLargeImagePlanes)->arenas[0].liveCount, 2);
    ImageBuffer::Delete(&b12);
    EXPECT_EQ(PeekMemPool(kPoolLargeImagePlanes)->arenas[0].liveCount, 0);

    // The shared image memory.
    ImageBuffer* shared = ImageBuffer::CreateGray(static_cast<BYTE*>(AllocImageMemoryBlock(9)),
                                                  static_cast<BYTE*>(AllocImageMemoryBlock(9)), 3, 3);
    shared->planesInImageMemory = 1;
    MemPool* pool11 = PeekMemPool(kPoolImageMemory);
    ASSERT_NE(pool11->lock, nullptr);
    EXPECT_EQ(pool11->arenas[0].liveCount, 2);
    ImageBuffer::Delete(&shared);
    EXPECT_EQ(pool11->arenas[0].liveCount, 0);

    // Cleared planes of the C heap, and a plane added to them (the sanitiser
    // tree checks that each goes back the way it came).
    for (const INT bytes : {4, 1, 0}) {
        // The rounds are 4 bytes with alpha, 1 byte without alpha, and 0 bytes, which is alpha
        // only. So only the gray round takes the SetConstantOpacity branch below, where the added
        // plane has to suit planesCalloced.
        ImageBuffer* cleared = ImageBuffer::CreateCleared(5, 3, bytes, bytes != 1);
        ASSERT_NE(cleared, nullptr);
        EXPECT_EQ(cleared->planesCalloced, 1);
        if (bytes > 0) {
            const ImagePlane* v = cleared->colorPlane;
            EXPECT_EQ(v->bytesPerPixel, bytes);
            EXPECT_TRUE(std::all_of(v->data, v->data + 15 * bytes, [](BYTE b) { return b == 0; }));
        }
        if (cleared->alphaPlane != nullptr) {
            EXPECT_TRUE(std::all_of(cleared->alphaPlane->data, cleared->alphaPlane->data + 15, [](BYTE b) { return b == 0; }));
        } else {
            ASSERT_TRUE(ImageBuffer::SetConstantOpacity(cleared, 0.5));
        }
        ImageBuffer::Delete(&cleared);
    }
}

TEST_F(ImageBufferTest, DestroyPlanesKeepsTheHeader)
{
    ImageBuffer* b = ImageBuffer::CreateColor(new BYTE[4](), new BYTE[1](), 1, 1);
    // A null entry gives the list some storage and checks that DestroyPlanes copes with null
    // entries.
    b->sideList.push_back(nullptr);
    ImageBuffer::DestroyPlanes(b);
    EXPECT_EQ(b->colorPlane, nullptr);
    EXPECT_EQ(b->alphaPlane, nullptr);
    EXPECT_TRUE(b->sideList.empty());
    // An emptied vector normally keeps its storage, so the capacity is checked besides the size.
    EXPECT_EQ(b->sideList.capacity(), 0u);
    EXPECT_EQ(HeaderLiveCount(), 1);
    ImageBuffer::Delete(&b);
}

TEST_F(ImageBufferTest, FailureMarkerPlaneOfARasterIsReportedNotFreed)
{
    PdlRasterHolder holder;
    // The marker is not the address of a plane, so FreePdlRaster has to recognise it before it
    // reads or frees through it.
    holder.alphaPlane = static_cast<ImagePlane*>(kMemPoolFailureMarker);
    // Discards trace text collected earlier, so that the comparison below sees only what
    // FreePdlRaster writes.
    ze::debug::TakeOutput();
    FreePdlRaster(&holder);
    EXPECT_EQ(ze::debug::TakeOutput(), "Error : Pointer is NULL\n");
    EXPECT_EQ(holder.alphaPlane, nullptr);
}

}  // namespace
