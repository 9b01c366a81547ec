#include "xpsripfilter/memory/page_raster_memory.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

bool AllZero(const BYTE* p, size_t n) { return std::all_of(p, p + n, [](BYTE b) { return b == 0; }); }

// The process's resident memory in bytes.
size_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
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

// A used block cleared for the next page brings into memory none of what
// the page before left white: a mostly white page keeps the process small.
TEST_F(PageRasterMemoryTest, ClearingAUsedBlockLeavesWhatStayedWhiteOutOfMemory)
{
    constexpr size_t kBytes = 64 << 20, kStrip = 1 << 20;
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
        // The page before painted a strip, at an edge of a memory page.
        std::memset(first.Data() + kBytes / 4 + 1, 0x77, kStrip);
        first.Data()[kBytes - 1] = 0x77;
        PageRasterMemory second;
        PageRasterMemory& next = c.through_spare ? second : first;
        if (c.through_spare) first.Reset();
        const size_t before = ResidentBytes();
        ASSERT_TRUE(next.ReserveCleared(c.cleared));
        EXPECT_LT(ResidentBytes(), before + kBytes / 4);
        EXPECT_TRUE(AllZero(next.Data(), c.cleared));
        // What lies past the cleared bytes is the holder's still.
        if (c.cleared < kBytes) {
            EXPECT_EQ(next.Data()[kBytes - 1], 0x77);
        }
    }
}

}  // namespace
