/*
 * Exercises the memory pools against a substitute table of system calls that counts, fails on
 * request and otherwise forwards to the default system. The fixture installs the table before each
 * pool test and takes it away after the pools are destroyed, so the counters show when a pool
 * creates, keeps or gives back memory. Most cases steer a request to a chosen arena by its size,
 * then check the offset, the live count and the counters. Two groups work without the fixture: a
 * death test with its own failing table, and the checks of a rectangle against its buffer.
 */
#include "xpsripfilter/memory/mempool.h"

#include "platform/memory/test_hooks.h"

#include <gtest/gtest.h>

#include "platform/trace/trace.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Sizes below are also written in hex: 0x3700000 is 55 of these, 0x1400000 is 20 and 0x1000000 is
// 16.
constexpr SIZE_T kMiB = 0x100000;

// A system whose heaps can be told to fail, that counts what the pools call
// and never sleeps.
struct FakeSystem {
    // The failure fields count down, one per refused call, so a test that sets 2 gets two refusals
    // and then working calls again. A pool tries twice before it gives up: 1 tests the retry, 2
    // the final failure.
    static inline int heapCreateFailures = 0;  // next n creations fail
    static inline int heapAllocFailures = 0;   // next n block allocations fail
    static inline int virtualFailures = 0;
    // All state is static because the table holds plain functions, which have no object to keep it
    // in.
    static inline int heapCreates = 0, heapDestroys = 0, heapCompacts = 0, sleeps = 0;
    static inline int virtualAllocs = 0, virtualFrees = 0;
    static inline DWORD lastSleep = 0;

    // Also called in the middle of a test to count a second scenario from zero; it leaves the
    // installed table and existing pools as they are.
    static void Reset()
    {
        heapCreateFailures = heapAllocFailures = virtualFailures = 0;
        heapCreates = heapDestroys = heapCompacts = sleeps = virtualAllocs = virtualFrees = 0;
        lastSleep = 0;
    }

    // Counted before the failure check, so a refused attempt followed by a good one reads as 2
    // creations.
    static HANDLE HeapCreate(DWORD o, SIZE_T i, SIZE_T m)
    {
        ++heapCreates;
        if (heapCreateFailures > 0) {
            --heapCreateFailures;
            return nullptr;
        }
        return MemPoolDefaultSystem().heapCreate(o, i, m);
    }
    // Refusing here, after the heap itself was really created, leaves the pool with an empty heap
    // that it has to destroy.
    static LPVOID HeapAlloc(HANDLE h, DWORD f, SIZE_T n)
    {
        if (heapAllocFailures > 0) {
            --heapAllocFailures;
            return nullptr;
        }
        return MemPoolDefaultSystem().heapAlloc(h, f, n);
    }
    static BOOL HeapDestroy(HANDLE h)
    {
        ++heapDestroys;
        return MemPoolDefaultSystem().heapDestroy(h);
    }
    // Counts the call and leaves the heap untouched; 0 is the answer whatever the heap holds.
    static SIZE_T HeapCompact(HANDLE h, DWORD f)
    {
        ++heapCompacts;
        return 0;
    }
    static LPVOID VirtualAlloc(LPVOID a, SIZE_T s, DWORD t, DWORD p)
    {
        ++virtualAllocs;
        if (virtualFailures > 0) {
            --virtualFailures;
            return nullptr;
        }
        return MemPoolDefaultSystem().virtualAlloc(a, s, t, p);
    }
    static BOOL VirtualFree(LPVOID a, SIZE_T s, DWORD t)
    {
        ++virtualFrees;
        return MemPoolDefaultSystem().virtualFree(a, s, t);
    }
    // Returns at once and records the time asked for. A deep compaction asks for 5000 ms, which
    // would otherwise be spent in each test that causes one.
    static void Sleep(DWORD ms)
    {
        ++sleeps;
        lastSleep = ms;
    }

    static const MemPoolSystem& Table()
    {
        // Filled by position, so the entries must stay in the member order of MemPoolSystem. Being
        // static, the table keeps its address valid for as long as it is installed. Heap frees and
        // process heap queries go straight to the default system and are not counted.
        static const MemPoolSystem table = {
            HeapCreate,   HeapAlloc,   MemPoolDefaultSystem().heapFree, HeapDestroy,
            HeapCompact,  MemPoolDefaultSystem().getProcessHeaps, MemPoolDefaultSystem().getProcessHeap,
            VirtualAlloc, VirtualFree, Sleep,
        };
        return table;
    }
};

class MemPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counters and pending failures are static and would carry over from the test before.
        FakeSystem::Reset();
        SetMemPoolSystem(&FakeSystem::Table());
    }
    void TearDown() override
    {
        // The pools go while the table they allocated through is still installed; restoring the
        // default first would take their releases past the counters.
        DestroyAllMemPools();
        SetMemPoolSystem(nullptr);
    }
};

TEST_F(MemPoolTest, ArenaSizesByPoolId)
{
    // The last two ids lie just outside the valid range of 0 to 15 and answer 0.
    const struct {
        int id;
        SIZE_T size;
    } cases[] = {{0, 20 * kMiB}, {7, 30 * kMiB}, {11, 15 * kMiB}, {12, 50 * kMiB},
                 {13, 2 * kMiB}, {15, 20 * kMiB}, {16, 0},          {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(MemPoolArenaSize(c.id), c.size) << "pool " << c.id;
}

// Odd sizes make any padding visible: 3, 5 and 1 bytes land at offsets 0, 3 and 8, and exactly 9
// bytes are used. A caller that needs aligned memory can't count on getting it from here.
TEST_F(MemPoolTest, AllocationBumpsWithoutAlignmentOrHeader)
{
    MemPool* pool = GetMemPool(kPoolMarkup);
    ASSERT_NE(pool, nullptr);
    auto* a = static_cast<BYTE*>(MemPoolAlloc(pool, 3));
    auto* b = static_cast<BYTE*>(MemPoolAlloc(pool, 5));
    auto* c = static_cast<BYTE*>(MemPoolAlloc(pool, 1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, pool->arenas[0].start);
    EXPECT_EQ(b, a + 3);
    EXPECT_EQ(c, b + 5);
    EXPECT_EQ(pool->arenas[0].liveCount, 3);
    EXPECT_EQ(pool->arenas[0].used, 9u);
    EXPECT_EQ(pool->arenas[0].size, 5 * kMiB);
}

// The pool's size is 20 MiB. Its first arena stops at 8 MiB, and one request of exactly that size
// fits and fills it, so the next single byte has to open the second arena.
TEST_F(MemPoolTest, ArenaOneIsCappedAtEightMiBAndArenaTwoTakesTheFullSize)
{
    MemPool* pool = GetMemPool(kPoolPolygonPoints);
    ASSERT_NE(MemPoolAlloc(pool, 8 * kMiB), nullptr);
    EXPECT_EQ(pool->arenas[0].size, 8 * kMiB);
    void* next = MemPoolAlloc(pool, 1);
    EXPECT_EQ(next, pool->arenas[1].start);
    EXPECT_EQ(pool->arenas[1].size, 20 * kMiB);
}

// 3 MiB is more than the 2 MiB of the first two arenas. Their null bases show that arenas are
// created on demand, and that one too small for the request is passed over without being created.
TEST_F(MemPoolTest, RequestLargerThanSmallArenasComesFromTheThirdArena)
{
    MemPool* pool = GetMemPool(kPoolFonts);
    void* p = MemPoolAlloc(pool, 3 * kMiB);
    EXPECT_EQ(pool->arenas[0].base, nullptr);
    EXPECT_EQ(pool->arenas[1].base, nullptr);
    EXPECT_EQ(p, pool->arenas[2].start);
    EXPECT_EQ(pool->arenas[2].size, 0x3700000u);
}

// Space comes back per arena, not per block: the offset drops to 0 when the live count does.
// Freeing the first block while the second lives reuses nothing, so the next byte goes to offset
// 300.
TEST_F(MemPoolTest, FreeingEveryBlockRestartsTheArenaAtItsStart)
{
    MemPool* pool = GetMemPool(kPoolSegments);
    void* a = MemPoolAlloc(pool, 100);
    void* b = MemPoolAlloc(pool, 200);
    MemPoolFree(a, pool);
    EXPECT_EQ(MemPoolAlloc(pool, 1), static_cast<BYTE*>(b) + 200);  // one still live
    MemPoolFree(b, pool);
    // This is the address of the one-byte block, worked out instead of stored; it takes the live
    // count from 1 to 0.
    MemPoolFree(static_cast<BYTE*>(b) + 200, pool);
    EXPECT_EQ(pool->arenas[0].used, 0u);
    EXPECT_EQ(MemPoolAlloc(pool, 7), a);
    MemPoolFree(nullptr, pool);  // ignored
}

// The in-line forms answer as the full path at every step: the same arena
// and offset, an emptied arena reused from its start, a released arena made
// again before a later one is bumped, extra blocks beyond the arenas.
TEST_F(MemPoolTest, InlineFormsAnswerAsTheFullPath)
{
    MemPool* full = CreateMemPool(kPoolFonts);  // arenas of 2, 2, 55 and 20 MiB
    MemPool* fast = CreateMemPool(kPoolFonts);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(fast, nullptr);
    // Where a block lies: its arena (4 for an extra block) and offset.
    auto where = [](const MemPool* pool, const void* p) {
        const auto* b = static_cast<const BYTE*>(p);
        for (int n = 0; n < 4; ++n)
            if (pool->arenas[n].base != nullptr && b >= pool->arenas[n].start && b < pool->arenas[n].end)
                return std::pair<int, SIZE_T>(n, static_cast<SIZE_T>(b - pool->arenas[n].start));
        for (size_t i = 0; i < pool->extraCount; ++i)
            if (b >= pool->extraBlocks[i].start && b < pool->extraBlocks[i].end)
                return std::pair<int, SIZE_T>(4 + static_cast<int>(i), static_cast<SIZE_T>(b - pool->extraBlocks[i].start));
        return std::pair<int, SIZE_T>(-1, 0);
    };
    // size > 0: allocate; size 0: free the block allocated at step `index`;
    // release: the idle arenas go.
    const struct {
        SIZE_T size;
        int index;
        bool release;
    } steps[] = {
        {16, 0, false},          {2 * kMiB - 16, 0, false}, {100, 0, false},        {0, 0, false},
        {0, 1, false},           {50, 0, false},            {3 * kMiB, 0, false},   {0, 5, false},
        {0, 0, true},            {10, 0, false},            {2 * kMiB, 0, false},   {2 * kMiB, 0, false},
        {48 * kMiB, 0, false},   {20 * kMiB, 0, false},     {kMiB, 0, false},       {2 * kMiB, 0, false},
        {24, 0, false},          {30 * kMiB, 0, false},
    };
    // Both lists grow by one entry at every step, null for a free or a release, so that a step's
    // index is also the index of its block.
    std::vector<void*> a, b;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        if (step.release) {
            full->ReleaseIdle();
            fast->ReleaseIdle();
        } else if (step.size == 0) {
            MemPoolFree(a[static_cast<size_t>(step.index)], full);
            MemPoolFreeInline(b[static_cast<size_t>(step.index)], fast);
        }
        a.push_back(step.size != 0 ? MemPoolAlloc(full, step.size) : nullptr);
        b.push_back(step.size != 0 ? MemPoolAllocInline(fast, step.size) : nullptr);
        // A free or release is not compared by itself; its effect shows in the used and live
        // counts checked after the next allocation.
        if (step.size == 0) continue;
        ASSERT_NE(a.back(), nullptr) << "step " << i;
        ASSERT_NE(b.back(), nullptr) << "step " << i;
        EXPECT_EQ(where(full, a.back()), where(fast, b.back())) << "step " << i;
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(full->arenas[n].used, fast->arenas[n].used) << "step " << i << " arena " << n;
            EXPECT_EQ(full->arenas[n].liveCount, fast->arenas[n].liveCount) << "step " << i << " arena " << n;
        }
    }
    // Steps 0 and 1 filled arena 1 to its last byte, 16 + (2 MiB - 16). Both blocks were freed,
    // the 50 bytes that followed too, and step 8 released the arena while the 100 bytes in arena 2
    // kept that one.
    EXPECT_EQ(where(fast, b[9]), (std::pair<int, SIZE_T>(0, 0)));  // arena 1 made again
    // Steps 6, 10 and 11 put 3 + 2 + 2 MiB into the third arena, as neither small arena had a full
    // 2 MiB left. These 48 MiB then fill it to 55.
    EXPECT_EQ(where(fast, b[12]), (std::pair<int, SIZE_T>(2, 7 * kMiB)));
    // By now arenas 3 and 4 are full and the first two each have less than 2 MiB free, so the
    // request leaves the arenas.
    EXPECT_EQ(where(fast, b[15]), (std::pair<int, SIZE_T>(4, 0)));  // an extra block
    // 30 MiB is over the 20 MiB limit for extra blocks. The block gets its own mapping, which the
    // pool does not record, so the lookup finds nothing and the extra count stays at 1.
    EXPECT_EQ(where(fast, b[17]), (std::pair<int, SIZE_T>(-1, 0)));  // a large block
    EXPECT_EQ(fast->extraCount, 1u);
    // The large blocks appear in neither the arenas nor the extra blocks, so they are freed by
    // hand before the pools are.
    MemPoolFree(a[17], full);
    MemPoolFreeInline(b[17], fast);
    for (MemPool* pool : {full, fast}) {
        pool->ReleaseAll();
        DestroyMemPool(pool);
    }
}

TEST_F(MemPoolTest, FullArenasSpillIntoRecordedExtraBlocks)
{
    MemPool* pool = GetMemPool(kPoolFonts);
    // Four requests of exactly the arena sizes, 2, 2, 55 and 20 MiB, leave no byte free, so even a
    // tiny request must go to an extra block.
    ASSERT_NE(MemPoolAlloc(pool, 2 * kMiB), nullptr);
    ASSERT_NE(MemPoolAlloc(pool, 2 * kMiB), nullptr);
    ASSERT_NE(MemPoolAlloc(pool, 0x3700000), nullptr);
    ASSERT_NE(MemPoolAlloc(pool, 0x1400000), nullptr);
    auto* e1 = static_cast<BYTE*>(MemPoolAlloc(pool, kMiB));
    auto* e2 = static_cast<BYTE*>(MemPoolAlloc(pool, 10));
    ASSERT_EQ(pool->extraCount, 1u);
    EXPECT_EQ(pool->extraBlocks[0].size, 0x1000000u);  // at least 16 MiB
    EXPECT_EQ(e1, pool->extraBlocks[0].start);
    // The second request shares the 16 MiB block instead of opening another; extra blocks are
    // bumped like arenas and restart at 0 when their last block is freed.
    EXPECT_EQ(e2, e1 + kMiB);
    MemPoolFree(e1, pool);
    MemPoolFree(e2, pool);
    EXPECT_EQ(pool->extraBlocks[0].used, 0u);
    EXPECT_EQ(FakeSystem::virtualFrees, 0);

    // An idle extra block is released but keeps its (now empty) entry.
    CompactMemPools(false);
    EXPECT_EQ(pool->extraCount, 1u);
    EXPECT_EQ(pool->extraBlocks[0].base, nullptr);
    EXPECT_NE(pool->arenas[2].base, nullptr);  // still live
}

TEST_F(MemPoolTest, RequestsAboveTwentyMiBAreVirtualBlocksOutsideThePool)
{
    MemPool* pool = GetMemPool(kPoolFonts);
    void* p = MemPoolAlloc(pool, 21 * kMiB);
    // Arena 3 (55 MiB) takes it first; fill it so the request bypasses the arenas.
    ASSERT_EQ(p, pool->arenas[2].start);
    // 21 + 34 MiB fill the 55 MiB arena. The 34 MiB are above the 20 MiB limit as well, yet the
    // arena takes them: arenas are tried before size decides on a mapping. The last arena, with 20
    // MiB, can't hold the next 21.
    ASSERT_NE(MemPoolAlloc(pool, 0x3700000 - 21 * kMiB), nullptr);
    void* v = MemPoolAlloc(pool, 21 * kMiB);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(FakeSystem::virtualAllocs, 1);
    EXPECT_EQ(pool->extraCount, 0u);
    MemPoolFree(v, pool);
    EXPECT_EQ(FakeSystem::virtualFrees, 1);  // asked for once: not kept
}

// Freed large blocks that later requests are likely to fit (one among the
// latest requests besides their own would have) are kept; they serve
// requests of up to their size and down to half of it, on this page and the
// next. A request that fits none releases them before it maps its own, as
// does a deep compaction.
TEST_F(MemPoolTest, FreedLargeBlocksAreReusedByRequestsTheyFit)
{
    // Above 55 MiB no arena takes a request.
    MemPool* pool = GetMemPool(kPoolLargeImagePlanes);
    MemPoolFree(MemPoolAlloc(pool, 200 * kMiB), pool);
    EXPECT_EQ(FakeSystem::virtualFrees, 1) << "a one-off goes at once";

    auto* big = static_cast<BYTE*>(MemPoolAlloc(pool, 200 * kMiB));
    auto* small = static_cast<BYTE*>(MemPoolAlloc(pool, 70 * kMiB));
    auto* other = static_cast<BYTE*>(MemPoolAlloc(pool, 65 * kMiB));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(other, nullptr);
    // The one-off and the three blocks just requested; the later checks count on from these 4.
    EXPECT_EQ(FakeSystem::virtualAllocs, 4);
    // A 65 MiB block serves requests from 32.5 to 65 MiB. The others so far were 200, 200 and 70,
    // so nothing suggests a second use and the block is unmapped.
    MemPoolFree(other + 5, pool);  // by any address inside it; fits only its own request
    EXPECT_EQ(FakeSystem::virtualFrees, 2);
    // Marks the last byte, to show later that a reused block comes back whole and with its old
    // contents.
    big[200 * kMiB - 1] = 7;
    MemPoolFree(big, pool);
    MemPoolFree(small, pool);  // would have fitted the 65 MiB request
    EXPECT_EQ(FakeSystem::virtualFrees, 2);

    // The 70 MiB block serves 35 to 70 MiB and the 200 MiB block 100 to 200, so 60 and 150 each
    // have one possible taker and nothing new is mapped.
    EXPECT_EQ(MemPoolAlloc(pool, 60 * kMiB), small);
    EXPECT_EQ(MemPoolAlloc(pool, 150 * kMiB), big);
    EXPECT_EQ(big[200 * kMiB - 1], 7);  // uncleared
    EXPECT_EQ(FakeSystem::virtualAllocs, 4);
    MemPoolFree(big, pool);
    MemPoolFree(small, pool);

    DestroyAllMemPools();  // the next page finds them kept
    pool = GetMemPool(kPoolLargeImagePlanes);
    void* again = MemPoolAlloc(pool, 200 * kMiB);
    EXPECT_EQ(again, big);
    MemPoolFree(again, pool);

    // Neither kept block fits 90 MiB (70 is short, 200 over twice it): both
    // go before a fresh one is mapped.
    void* fresh = MemPoolAlloc(pool, 90 * kMiB);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(FakeSystem::virtualAllocs, 5);
    EXPECT_EQ(FakeSystem::virtualFrees, 4);
    MemPoolFree(fresh, pool);  // would have fitted the 60 MiB request: kept
    EXPECT_EQ(FakeSystem::virtualFrees, 4);
    CompactMemPools(true);
    EXPECT_EQ(FakeSystem::virtualFrees, 5);
}

TEST_F(MemPoolTest, HeapFailureRunsDeepCompactionAndRetriesOnce)
{
    MemPool* pool = GetMemPool(kPoolStrokes);
    // One refusal: the first creation fails, a deep compaction with its 5 second wait runs, and
    // the second creation succeeds.
    FakeSystem::heapCreateFailures = 1;
    void* p = MemPoolAlloc(pool, 64);
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(FakeSystem::heapCreates, 2);
    EXPECT_EQ(FakeSystem::sleeps, 1);
    EXPECT_EQ(FakeSystem::lastSleep, 5000u);
    EXPECT_GE(FakeSystem::heapCompacts, 1);
}

TEST_F(MemPoolTest, ExhaustedHeapAnswersNullWithoutTryingLaterArenas)
{
    MemPool* pool = GetMemPool(kPoolStrokes);
    // Both attempts get a heap but no block in it. Two creations in all show that the pool gives
    // up at the first arena that could hold the request instead of going on to the others.
    FakeSystem::heapAllocFailures = 2;
    EXPECT_EQ(MemPoolAlloc(pool, 64), nullptr);
    EXPECT_EQ(FakeSystem::heapCreates, 2);
    EXPECT_EQ(FakeSystem::heapDestroys, 2);  // each failed heap destroyed
    EXPECT_EQ(pool->arenas[0].base, nullptr);
    EXPECT_EQ(pool->arenas[1].base, nullptr);

    // 60 MiB is more than the largest arena, so the retry is now tested on the mapping path. The
    // second sleep belongs to this request, the first to the one above.
    FakeSystem::virtualFailures = 2;
    EXPECT_EQ(MemPoolAlloc(pool, 60 * kMiB), nullptr);
    EXPECT_EQ(FakeSystem::virtualAllocs, 2);
    EXPECT_EQ(FakeSystem::sleeps, 2);
}

TEST_F(MemPoolTest, PlatformHeapExhaustionGivesNullAndLeavesThePoolUsable)
{
    MemPool* pool = GetMemPool(kPoolRectPolygons);
    // These failures are set in the platform layer, below the substitute table, which just
    // forwards here. None pending afterwards means that both attempts reached the platform.
    ze::testing::FailAllocations(ze::testing::kHeapAlloc, 2);
    EXPECT_EQ(MemPoolAlloc(pool, 100), nullptr);
    EXPECT_EQ(ze::testing::PendingAllocationFailures(), 0);
    ze::testing::ClearAllocationFailures();
    EXPECT_NE(MemPoolAlloc(pool, 100), nullptr);
    // One sleep for both requests: the second succeeded on its first attempt.
    EXPECT_EQ(FakeSystem::sleeps, 1);
}

TEST_F(MemPoolTest, ExtraBlockFailureDestroysItsHeapAndAnswersNull)
{
    MemPool* pool = GetMemPool(kPoolFonts);
    ASSERT_NE(MemPoolAlloc(pool, 2 * kMiB), nullptr);
    ASSERT_NE(MemPoolAlloc(pool, 2 * kMiB), nullptr);
    ASSERT_NE(MemPoolAlloc(pool, 0x3700000), nullptr);
    ASSERT_NE(MemPoolAlloc(pool, 0x1400000), nullptr);
    // Only the difference matters, so heaps destroyed while the arenas were being filled would not
    // disturb the check.
    const int destroysBefore = FakeSystem::heapDestroys;
    FakeSystem::heapAllocFailures = 2;
    EXPECT_EQ(MemPoolAlloc(pool, 100), nullptr);
    // A block is not recorded until its memory is there, so a failure leaves no empty entry
    // behind.
    EXPECT_EQ(pool->extraCount, 0u);
    EXPECT_EQ(FakeSystem::heapDestroys - destroysBefore, 2);
}

TEST_F(MemPoolTest, CompactionReleasesOnlyIdleArenas)
{
    MemPool* pool = GetMemPool(kPoolFonts);
    // 16 bytes and 3 MiB land in different arenas, so one can become idle while the other stays in
    // use.
    void* small = MemPoolAlloc(pool, 16);
    void* big = MemPoolAlloc(pool, 3 * kMiB);
    MemPoolFree(small, pool);
    CompactMemPools(false);
    EXPECT_EQ(pool->arenas[0].base, nullptr);
    EXPECT_NE(pool->arenas[2].base, nullptr);
    // A plain compaction doesn't wait; the deep one below sleeps once.
    EXPECT_EQ(FakeSystem::sleeps, 0);
    MemPoolFree(big, pool);
    CompactMemPools(true);
    EXPECT_EQ(pool->arenas[2].base, nullptr);
    EXPECT_EQ(FakeSystem::sleeps, 1);
}

TEST_F(MemPoolTest, CompactionOnAnotherThreadLeavesThePipelinePoolsAlone)
{
    MemPool* pool = GetMemPool(kPoolPdl);
    // Allocating and freeing leaves an arena that exists but is idle, just what a compaction on
    // this thread releases. That it survives the first call is thus due to the calling thread
    // alone.
    MemPoolFree(MemPoolAlloc(pool, 8), pool);
    std::thread([] { CompactMemPools(false); }).join();
    EXPECT_NE(pool->arenas[0].base, nullptr);
    CompactMemPools(false);
    EXPECT_EQ(pool->arenas[0].base, nullptr);
}

TEST_F(MemPoolTest, TeardownAfterThePageLeavesNoPools)
{
    MemPool* first = GetMemPool(kPoolFigurePolygons);
    // Not freed on purpose: teardown does not wait for live blocks, so pointers into a pool must
    // not be used after it.
    ASSERT_NE(MemPoolAlloc(first, 10), nullptr);
    GetMemPool(kPoolImageMemory);
    DestroyAllMemPools();
    // Looks without creating; GetMemPool would make each missing pool and the check could not
    // pass.
    for (int id = 0; id < kMemPoolCount; ++id) EXPECT_EQ(PeekMemPool(id), nullptr);
    MemPool* fresh = GetMemPool(kPoolFigurePolygons);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->arenas[0].base, nullptr);
    EXPECT_EQ(fresh->id, kPoolFigurePolygons);
}

// The markup pool's blocks of a finished page (also those a live object
// still held, and those the page's compaction emptied) stay allocated for
// the next page's blocks of their size, whatever pool asks; the end of the
// job, a deep compaction or a budget of 128 MiB gives them back to their
// heaps. Other pools' blocks go back at once.
TEST_F(MemPoolTest, MarkupArenasOfAFinishedPageServeTheNextPage)
{
    MemPool* markup = GetMemPool(kPoolMarkup);
    auto* live = static_cast<BYTE*>(MemPoolAlloc(markup, 100));
    ASSERT_NE(live, nullptr);
    // This byte is looked for again after the page has ended, to show that the block is the same
    // one and was not cleared.
    live[99] = 7;
    MemPoolFree(MemPoolAlloc(markup, 6 * kMiB), markup);  // the 55 MiB arena 3
    CompactMemPools(false);
    EXPECT_EQ(markup->arenas[2].base, nullptr);
    MemPool* fonts = GetMemPool(kPoolFonts);
    ASSERT_NE(MemPoolAlloc(fonts, 10), nullptr);
    DestroyAllMemPools();
    EXPECT_EQ(FakeSystem::heapCreates, 3);
    EXPECT_EQ(FakeSystem::heapDestroys, 1);  // the fonts arena

    // Pool 9's 5 MiB arena takes the markup pool's block, pool 7's arena 3
    // the 55 MiB one. They start empty.
    MemPool* planes = GetMemPool(kPoolImagePlanes);
    auto* again = static_cast<BYTE*>(MemPoolAlloc(planes, 100));
    EXPECT_EQ(again, live);
    EXPECT_EQ(again[99], 7);  // not cleared
    EXPECT_EQ(planes->arenas[0].liveCount, 1);
    EXPECT_EQ(planes->arenas[0].used, 100u);
    MemPool* strokes = GetMemPool(kPoolStrokes);
    // Pool 7's arena size is 30 MiB, so 31 is the smallest whole number of MiB that gets past it
    // to the 55 MiB arena.
    ASSERT_NE(MemPoolAlloc(strokes, 31 * kMiB), nullptr);
    EXPECT_EQ(strokes->arenas[2].size, 0x3700000u);
    EXPECT_EQ(FakeSystem::heapCreates, 3);
    DestroyAllMemPools();  // not the markup pool's now: they go
    // A block belongs to the pool that last took it. The 5 and 55 MiB blocks now count as blocks
    // of pools 9 and 7 and are destroyed with them: 1 + 2 = 3.
    EXPECT_EQ(FakeSystem::heapDestroys, 3);

    MemPoolFree(MemPoolAlloc(GetMemPool(kPoolMarkup), 10), GetMemPool(kPoolMarkup));
    DestroyAllMemPools();
    ReleaseKeptMemPoolBlocks();  // the end of the job
    EXPECT_EQ(FakeSystem::heapDestroys, 4);
    MemPoolFree(MemPoolAlloc(GetMemPool(kPoolMarkup), 10), GetMemPool(kPoolMarkup));
    DestroyAllMemPools();
    CompactMemPools(true);
    EXPECT_EQ(FakeSystem::heapDestroys, 5);

    // Every markup arena (85 MiB) and three 16 MiB extra blocks, released in
    // order: the third extra block exceeds the budget.
    FakeSystem::Reset();
    markup = GetMemPool(kPoolMarkup);
    // Each request equals one arena's size and fills it, so none of the 16 MiB requests below
    // finds room in an arena; each opens an extra block and fills that too.
    for (int n = 0; n < 4; ++n) ASSERT_NE(MemPoolAlloc(markup, markup->arenaSizes[n]), nullptr);
    for (int n = 0; n < 3; ++n) ASSERT_NE(MemPoolAlloc(markup, 16 * kMiB), nullptr);
    EXPECT_EQ(markup->extraCount, 3u);
    EXPECT_EQ(FakeSystem::heapCreates, 7);
    DestroyAllMemPools();
    // 85 + 16 + 16 = 117 MiB stay within the budget of 128. The third extra block would make 133,
    // so its heap is the one destroyed; the other six go at the end of the job.
    EXPECT_EQ(FakeSystem::heapDestroys, 1);
    ReleaseKeptMemPoolBlocks();
    EXPECT_EQ(FakeSystem::heapDestroys, 7);
}

TEST_F(MemPoolTest, OnlyTheSharedImageMemoryHasALock)
{
    for (int id = 0; id < kMemPoolCount; ++id) {
        MemPool* pool = GetMemPool(id);
        ASSERT_NE(pool, nullptr);
        // The other pools have a null lock, so nothing in the pool itself guards them against use
        // from several threads.
        EXPECT_EQ(pool->lock != nullptr, id == kPoolImageMemory) << "pool " << id;
    }
    EXPECT_EQ(GetMemPool(16), nullptr);
}

TEST_F(MemPoolTest, SharedImageMemoryUnderItsLockFromManyThreads)
{
    MemPool* pool = GetMemPool(kPoolImageMemory);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                void* p;
                {
                    // Callers take the lock themselves around both allocation and free. The inner
                    // scope drops it before the block is written and before the compaction, which
                    // is called without it.
                    MemPoolLockGuard hold(pool);
                    p = MemPoolAlloc(pool, 16 + t);
                }
                if (p == nullptr) ++failures;
                static_cast<BYTE*>(p)[0] = static_cast<BYTE>(i);
                // Runs while other threads hold live blocks, so an arena may be given back only
                // when its live count is 0.
                if (i % 7 == 0) CompactMemPools(false);
                MemPoolLockGuard hold(pool);
                MemPoolFree(p, pool);
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    // 8000 allocations were matched by 8000 frees; an update lost between threads would leave a
    // count other than 0.
    for (const MemPoolBlock& arena : pool->arenas) EXPECT_EQ(arena.liveCount, 0);
}

TEST_F(MemPoolTest, FailureMarkerAndItsMessages)
{
    MemPool* pool = GetMemPool(kPoolPdl);
    // Two refusals use up the first attempt and the retry, so the failure reaches the caller.
    FakeSystem::heapCreateFailures = 2;
    // Empties the captured output, so that the comparison sees just the message of the next call.
    ze::debug::TakeOutput();
    void* p = MemPoolAllocOrMarker(pool, 32);
    EXPECT_EQ(ze::debug::TakeOutput(), "ERROR : memory pool get error\n");
    EXPECT_EQ(p, kMemPoolFailureMarker);
    // The marker has every bit set and is not null, so a caller of this form must compare with the
    // marker; a null check would let it through.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p), ~static_cast<uintptr_t>(0));

    ze::debug::TakeOutput();
    // The checked free turns away the marker and null alike, with one message each, and does not
    // touch the live count.
    MemPoolFreeChecked(p, pool);
    MemPoolFreeChecked(nullptr, pool);
    EXPECT_EQ(ze::debug::TakeOutput(), "Error : Pointer is NULL\nError : Pointer is NULL\n");

    ze::debug::TakeOutput();
    void* q = MemPoolAllocOrMarker(pool, 32);
    MemPoolFreeChecked(q, pool);
    EXPECT_EQ(ze::debug::TakeOutput(), "");
    EXPECT_EQ(pool->arenas[0].liveCount, 0);
}

// Stands in for the heap destruction in the death test below and reports failure for whatever heap
// it is given.
BOOL RefuseDestroy(HANDLE) { return FALSE; }

TEST(MemPoolDeathTest, AHeapThatCannotBeDestroyedEndsTheProcess)
{
    // This style runs the child as a fresh start of the test program, which matters since earlier
    // tests have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The small allocation makes sure there is a heap to destroy. The exit with 0 at the end is
    // reached only if the refused destruction was ignored, and then fails the expected code of
    // 255.
    EXPECT_EXIT(
        {
            MemPoolSystem failing = MemPoolDefaultSystem();
            failing.heapDestroy = RefuseDestroy;
            SetMemPoolSystem(&failing);
            MemPool* pool = GetMemPool(kPoolSegments);
            MemPoolAlloc(pool, 10);
            DestroyAllMemPools();
            ReleaseKeptMemPoolBlocks();
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "");
}

TEST(AllocRectBufferTest, RectangleMustLieInsideTheBuffer)
{
    // Members run left, top, right, bottom, for a buffer 10 wide and 8 high. Right and bottom may
    // equal the width and height, and an empty rectangle is accepted; each failing case breaks a
    // single condition.
    const struct {
        const char* name;
        bool hasRect;
        MemRect rect;
        bool ok;
    } cases[] = {
        {"no rectangle", false, {}, true},
        {"inside", true, {1, 2, 9, 7}, true},
        {"whole", true, {0, 0, 10, 8}, true},
        {"empty", true, {3, 3, 3, 3}, true},
        {"negative left", true, {-1, 0, 5, 5}, false},
        {"right past width", true, {0, 0, 11, 5}, false},
        {"bottom past height", true, {0, 0, 5, 9}, false},
        {"right before left", true, {5, 0, 4, 5}, false},
        {"bottom above top", true, {0, 5, 5, 4}, false},
    };
    for (const auto& c : cases) {
        void* p = AllocRectBuffer(c.hasRect ? &c.rect : nullptr, 10, 8);
        EXPECT_EQ(p != nullptr, c.ok) << c.name;
        // The buffer belongs to the caller and is released with free, which ignores the null of
        // the refused cases.
        std::free(p);
    }
}

}  // namespace
