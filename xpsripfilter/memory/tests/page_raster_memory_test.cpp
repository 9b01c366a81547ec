#include "xpsripfilter/memory/page_raster_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/memory/test_hooks.h"

namespace {

bool AllZero(const BYTE* p, size_t n) { return std::all_of(p, p + n, [](BYTE b) { return b == 0; }); }

// Pages of [p, p + n) the process holds in memory.
size_t ResidentPages(const BYTE* p, size_t n)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> held((n + page - 1) / page);
    if (mincore(const_cast<BYTE*>(p), n, held.data()) != 0) return SIZE_MAX;
    return static_cast<size_t>(std::count_if(held.begin(), held.end(), [](unsigned char c) { return c & 1; }));
}

class PageRasterMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ReleaseSparePageRaster(); }
    void TearDown() override { ReleaseSparePageRaster(); }
};

// Whether a cleared reservation reads 0 on every road to its block: a new
// mapping, the block held again, the spare of the page before, a smaller
// page on a larger spare.
TEST_F(PageRasterMemoryTest, ClearedReservationsReadZeroAfterThePageBeforeWroteThem)
{
    constexpr size_t kBytes = 3 << 20;
    PageRasterMemory page;
    ASSERT_TRUE(page.ReserveCleared(kBytes));
    EXPECT_TRUE(AllZero(page.Data(), kBytes));
    std::memset(page.Data(), 0x5A, kBytes);

    ASSERT_TRUE(page.ReserveCleared(kBytes));  // held again
    EXPECT_EQ(page.Capacity(), kBytes);
    EXPECT_TRUE(AllZero(page.Data(), kBytes));
    std::memset(page.Data(), 0xA5, kBytes);

    page.Reset();  // the spare now
    PageRasterMemory next;
    ASSERT_TRUE(next.ReserveCleared(kBytes / 2));
    EXPECT_EQ(next.Capacity(), kBytes) << "the spare serves a smaller page";
    EXPECT_TRUE(AllZero(next.Data(), kBytes / 2));

    // A block moved to its next holder keeps nothing of being new.
    std::memset(next.Data(), 0x11, kBytes);
    PageRasterMemory moved(std::move(next));
    ASSERT_TRUE(moved.ReserveCleared(kBytes));
    EXPECT_TRUE(AllZero(moved.Data(), kBytes));

    // Uncleared reservations leave what the page wrote.
    std::memset(moved.Data(), 0x22, kBytes);
    ASSERT_TRUE(moved.Reserve(kBytes));
    EXPECT_EQ(moved.Data()[kBytes - 1], 0x22);
}

// A used block cleared for the next page holds none of its pages until that
// page paints: a mostly white page after a full one keeps the process small.
TEST_F(PageRasterMemoryTest, ClearingAUsedBlockGivesItsPagesBack)
{
    constexpr size_t kBytes = 8 << 20;
    const size_t page_bytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    struct Case {
        const char* road;
        bool through_spare;
        size_t cleared;  // bytes asked for the next page
    };
    const Case cases[] = {
        {"held again", false, kBytes},
        {"the spare of the page before", true, kBytes},
        {"a smaller page on the spare", true, kBytes / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        ReleaseSparePageRaster();
        PageRasterMemory first;
        ASSERT_TRUE(first.ReserveCleared(kBytes));
        std::memset(first.Data(), 0x77, kBytes);
        ASSERT_EQ(ResidentPages(first.Data(), kBytes), kBytes / page_bytes);
        PageRasterMemory second;
        PageRasterMemory& next = c.through_spare ? second : first;
        if (c.through_spare) first.Reset();
        ASSERT_TRUE(next.ReserveCleared(c.cleared));
        EXPECT_EQ(ResidentPages(next.Data(), c.cleared), 0u);
        // The page paints a strip: only its pages come back, reading 0 beside it.
        std::memset(next.Data() + c.cleared / 2, 0x33, page_bytes);
        EXPECT_EQ(ResidentPages(next.Data(), c.cleared), 1u);
        EXPECT_TRUE(AllZero(next.Data(), c.cleared / 2));
        EXPECT_TRUE(AllZero(next.Data() + c.cleared / 2 + page_bytes, c.cleared / 2 - page_bytes));
        // What lies past the cleared bytes is the holder's still.
        if (c.cleared < kBytes) {
            EXPECT_EQ(next.Data()[kBytes - 1], 0x77);
        }
    }
}

// When memory cannot be had again for a used block, the reservation fails
// and holds nothing: never a block that cannot be written.
TEST_F(PageRasterMemoryTest, AClearedReservationWithoutMemoryHoldsNothing)
{
    constexpr size_t kBytes = 2 << 20;
    PageRasterMemory page;
    ASSERT_TRUE(page.ReserveCleared(kBytes));
    std::memset(page.Data(), 0x44, kBytes);
    ze::testing::FailAllocations(ze::testing::kVirtualAlloc, 100);
    EXPECT_FALSE(page.ReserveCleared(kBytes));
    ze::testing::ClearAllocationFailures();
    EXPECT_EQ(page.Data(), nullptr);
    EXPECT_EQ(page.Capacity(), 0u);
    // The next page is served by a new block.
    ASSERT_TRUE(page.ReserveCleared(kBytes));
    EXPECT_TRUE(AllZero(page.Data(), kBytes));
}

}  // namespace
