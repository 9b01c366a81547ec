#include "xpsripfilter/memory/page_raster_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

bool AllZero(const BYTE* p, size_t n) { return std::all_of(p, p + n, [](BYTE b) { return b == 0; }); }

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

}  // namespace
