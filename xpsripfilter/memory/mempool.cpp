#include "xpsripfilter/memory/mempool.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/memory/memory.h"
#include "platform/sync/sync.h"
#include "platform/trace/trace.h"

std::atomic<MemPool*> mempool_detail::g_slots[kMemPoolCount];

namespace {

constexpr SIZE_T kMiB = 0x100000;
constexpr SIZE_T kArena1Limit = 0x800000;   // 8 MiB
constexpr SIZE_T kArena3Size = 0x3700000;   // 55 MiB
constexpr SIZE_T kArena4Size = 0x1400000;   // 20 MiB
constexpr SIZE_T kVirtualThreshold = 0x1400000;
constexpr SIZE_T kExtraBlockMinimum = 0x1000000;
constexpr DWORD kDeepCompactionWaitMs = 5000;
constexpr SIZE_T kKeptLargeBudget = 0x20000000;  // 512 MiB
constexpr size_t kKeptLargeBlocks = 8;
// Markup pool blocks kept for the next page: its four arenas (85 MiB) and
// a few extra blocks.
constexpr SIZE_T kKeptArenaBudget = 0x8000000;  // 128 MiB

const MemPoolSystem kDefaultSystem = {
    HeapCreate,      HeapAlloc,    HeapFree,    HeapDestroy, HeapCompact,
    GetProcessHeaps, GetProcessHeap, VirtualAlloc, VirtualFree, Sleep,
};

std::atomic<const MemPoolSystem*> g_system{&kDefaultSystem};
const MemPoolSystem& Sys() { return *g_system.load(std::memory_order_acquire); }

std::mutex g_lockedPoolCreation;

[[noreturn]] void FailRelease() { std::exit(-1); }

// Blocks above the arenas' reach. A freed one is kept, its pages still
// mapped, for the next request it fits: the brushes and images of a page ask
// for the same few large sizes again and again, and fresh pages cost a fault
// and a clear each. A request that fits no kept block releases them all
// before it maps a new one, so kept and fresh large blocks are never held at
// once.
struct LargeBlock {
    BYTE* base;
    SIZE_T size;
    const MemPool* pool;  // the pool it serves while live
};

struct LargeBlocks {
    std::mutex lock;
    std::vector<LargeBlock> live, kept;
    SIZE_T keptBytes = 0;
    // The sizes of the latest requests, oldest first: a block is kept only
    // when some other of them would have fitted it, so that a one-off block
    // does not stay mapped beside the memory that the page asks for later.
    SIZE_T recent[16] = {};
    size_t recentNext = 0;
};

// The kept block of this size serves the request.
bool Fits(SIZE_T block, SIZE_T request) { return block >= request && block / 2 <= request; }

LargeBlocks& Large()
{
    static LargeBlocks* blocks = new LargeBlocks;  // outlives every static pool user
    return *blocks;
}

void ReleaseLargeBlocks(std::vector<LargeBlock>& blocks)
{
    for (const LargeBlock& b : blocks) Sys().virtualFree(b.base, 0, MEM_RELEASE);
    blocks.clear();
}

// Takes the kept list out under the lock; the caller releases it.
std::vector<LargeBlock> TakeKeptLargeBlocks()
{
    LargeBlocks& large = Large();
    std::lock_guard<std::mutex> hold(large.lock);
    large.keptBytes = 0;
    return std::exchange(large.kept, {});
}

// The smallest kept block of at least size bytes and at most twice it (a
// larger one would hold memory that a later request needs fresh).
void* ReuseLargeBlock(SIZE_T size, const MemPool* pool)
{
    LargeBlocks& large = Large();
    std::lock_guard<std::mutex> hold(large.lock);
    large.recent[large.recentNext++ % std::size(large.recent)] = size;
    size_t best = large.kept.size();
    for (size_t i = 0; i < large.kept.size(); ++i) {
        const SIZE_T s = large.kept[i].size;
        if (Fits(s, size) && (best == large.kept.size() || s < large.kept[best].size)) best = i;
    }
    if (best == large.kept.size()) return nullptr;
    LargeBlock b = large.kept[best];
    large.kept.erase(large.kept.begin() + static_cast<std::ptrdiff_t>(best));
    large.keptBytes -= b.size;
    b.pool = pool;
    large.live.push_back(b);
    return b.base;
}

void* AllocLargeBlock(SIZE_T size, const MemPool* pool)
{
    if (void* p = ReuseLargeBlock(size, pool)) return p;
    std::vector<LargeBlock> unfit = TakeKeptLargeBlocks();
    ReleaseLargeBlocks(unfit);
    void* p = Sys().virtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (p == nullptr) {
        CompactMemPools(true);
        p = Sys().virtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    }
    if (p == nullptr) return nullptr;
    LargeBlocks& large = Large();
    try {
        std::lock_guard<std::mutex> hold(large.lock);
        large.live.push_back({static_cast<BYTE*>(p), size, pool});
    } catch (const std::bad_alloc&) {
        Sys().virtualFree(p, 0, MEM_RELEASE);
        return nullptr;
    }
    return p;
}

// False when the pointer lies in no large block.
bool FreeLargeBlock(void* pointer)
{
    const auto* p = static_cast<const BYTE*>(pointer);
    LargeBlocks& large = Large();
    std::vector<LargeBlock> over;
    {
        std::lock_guard<std::mutex> hold(large.lock);
        auto it = std::find_if(large.live.begin(), large.live.end(),
                               [&](const LargeBlock& b) { return p >= b.base && p < b.base + b.size; });
        if (it == large.live.end()) return false;
        const LargeBlock b = *it;
        large.live.erase(it);
        const auto asked = std::count_if(std::begin(large.recent), std::end(large.recent),
                                         [&](SIZE_T r) { return r != 0 && Fits(b.size, r); });
        bool keep = asked >= 2 && large.keptBytes + b.size <= kKeptLargeBudget && large.kept.size() < kKeptLargeBlocks;
        if (keep) {
            try {
                large.kept.push_back(b);
                large.keptBytes += b.size;
            } catch (const std::bad_alloc&) {
                keep = false;
            }
        }
        if (!keep) over.push_back(b);
    }
    ReleaseLargeBlocks(over);
    return true;
}

}  // namespace

bool MemPoolHoldsLargeBlocks(const MemPool* pool)
{
    LargeBlocks& large = Large();
    std::lock_guard<std::mutex> hold(large.lock);
    return std::any_of(large.live.begin(), large.live.end(), [&](const LargeBlock& b) { return b.pool == pool; });
}

namespace {

// The markup pool's arena and extra blocks of finished pages, still allocated
// from their private heaps: the next page that creates a block of the same
// size takes one instead of a fresh heap block, whose pages would fault in
// and (for the C heap's smaller blocks) consolidate and trim again. Each page
// creates the same few sizes, so the exact size is the key.
struct KeptArenas {
    std::mutex lock;
    std::vector<MemPoolBlock> blocks;
    SIZE_T bytes = 0;
};

KeptArenas& Arenas()
{
    static KeptArenas* kept = new KeptArenas;  // outlives every static pool user
    return *kept;
}

// Gives a block's memory back to its heap and destroys the heap.
void ReleaseBlock(MemPoolBlock& block)
{
    if (block.base == nullptr) return;
    if (!Sys().heapFree(block.heap, 0, block.base)) FailRelease();
    if (!Sys().heapDestroy(block.heap)) FailRelease();
    block = MemPoolBlock{};
}

// The block goes to the kept arenas when the budget allows, else back to
// its heap; the entry is emptied either way.
void KeepOrReleaseBlock(MemPoolBlock& block)
{
    if (block.base == nullptr) return;
    KeptArenas& kept = Arenas();
    {
        std::lock_guard<std::mutex> hold(kept.lock);
        if (kept.bytes + block.size <= kKeptArenaBudget) {
            try {
                kept.blocks.push_back(block);
                kept.bytes += block.size;
                block = MemPoolBlock{};
                return;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    ReleaseBlock(block);
}

// A kept block of exactly this size, made empty; false when none is kept.
bool TakeKeptBlock(MemPoolBlock& block, SIZE_T size)
{
    KeptArenas& kept = Arenas();
    std::lock_guard<std::mutex> hold(kept.lock);
    for (size_t i = kept.blocks.size(); i-- > 0;) {
        if (kept.blocks[i].size != size) continue;
        block = kept.blocks[i];
        block.start = block.base;
        block.end = block.base + size;
        block.liveCount = 0;
        block.used = 0;
        kept.blocks.erase(kept.blocks.begin() + static_cast<std::ptrdiff_t>(i));
        kept.bytes -= size;
        return true;
    }
    return false;
}

void ReleaseKeptArenas()
{
    std::vector<MemPoolBlock> blocks;
    {
        KeptArenas& kept = Arenas();
        std::lock_guard<std::mutex> hold(kept.lock);
        blocks = std::exchange(kept.blocks, {});
        kept.bytes = 0;
    }
    for (MemPoolBlock& b : blocks) ReleaseBlock(b);
}

void* Bump(MemPoolBlock& block, SIZE_T size)
{
    void* p = block.start + block.used;
    block.used += size;
    ++block.liveCount;
    return p;
}

// A new private heap holding one block of the given size; false when the
// heap or the block cannot be had.
bool TryCreateBlock(MemPoolBlock& block, SIZE_T size)
{
    HANDLE heap = Sys().heapCreate(0, 0, 0);
    if (heap == nullptr) return false;
    auto* base = static_cast<BYTE*>(Sys().heapAlloc(heap, 0, size));
    if (base == nullptr) {
        if (!Sys().heapDestroy(heap)) FailRelease();
        return false;
    }
    block = MemPoolBlock{base, base, base + size, 0, size, 0, heap};
    return true;
}

bool CreateBlockWithRetry(MemPoolBlock& block, SIZE_T size)
{
    if (TakeKeptBlock(block, size) || TryCreateBlock(block, size)) return true;
    CompactMemPools(true);
    return TryCreateBlock(block, size);
}

SIZE_T ArenaSize(int id, int arena)
{
    switch (arena) {
    case 0: {
        const SIZE_T s = MemPoolArenaSize(id);
        return s < kArena1Limit ? s : kArena1Limit;
    }
    case 1: return MemPoolArenaSize(id);
    case 2: return kArena3Size;
    default: return kArena4Size;
    }
}

bool Holds(const MemPoolBlock& block, const void* p)
{
    const auto* b = static_cast<const BYTE*>(p);
    return block.base != nullptr && b >= block.start && b < block.end;
}

void DropLive(MemPoolBlock& block)
{
    if (block.liveCount > 0 && --block.liveCount == 0) block.used = 0;
}

void WriteDebugConsole(const char* text) { OutputDebugStringA(text); }

}  // namespace

SIZE_T MemPoolArenaSize(int id)
{
    static constexpr SIZE_T kSizes[kMemPoolCount] = {
        20 * kMiB, 3 * kMiB, 3 * kMiB, 8 * kMiB, 3 * kMiB, 5 * kMiB, 3 * kMiB, 30 * kMiB,
        30 * kMiB, 5 * kMiB, 15 * kMiB, 15 * kMiB, 50 * kMiB, 2 * kMiB, 5 * kMiB, 20 * kMiB,
    };
    return id >= 0 && id < kMemPoolCount ? kSizes[id] : 0;
}

MemPool* CreateMemPool(int id)
{
    auto* pool = new (std::nothrow) MemPool;
    if (pool == nullptr) return nullptr;
    pool->id = id;
    pool->owner = std::this_thread::get_id();
    for (int n = 0; n < 4; ++n) pool->arenaSizes[n] = ArenaSize(id, n);
    return pool;
}

MemPool* CreateLockedMemPool()
{
    MemPool* pool = CreateMemPool(kPoolImageMemory);
    if (pool == nullptr) return nullptr;
    pool->lock = new (std::nothrow) CRITICAL_SECTION;
    if (pool->lock == nullptr) {
        delete pool;
        return nullptr;
    }
    InitializeCriticalSection(pool->lock);
    return pool;
}

void DestroyMemPool(MemPool* pool)
{
    if (pool == nullptr) return;
    if (pool->lock != nullptr) {
        DeleteCriticalSection(pool->lock);
        delete pool->lock;
    }
    std::free(pool->extraBlocks);
    delete pool;
}

void* MemPoolAlloc(MemPool* pool, SIZE_T size)
{
    if (pool == nullptr) return nullptr;
    for (int n = 0; n < 4; ++n) {
        MemPoolBlock& arena = pool->arenas[n];
        if (arena.base == nullptr) {
            const SIZE_T arenaSize = pool->arenaSizes[n];
            if (arenaSize < size || arenaSize == 0) continue;
            if (!CreateBlockWithRetry(arena, arenaSize)) return nullptr;
        }
        if (size <= arena.size - arena.used) return Bump(arena, size);
    }
    return pool->AllocExtraBlock(size);
}

void* MemPool::AllocExtraBlock(SIZE_T size)
{
    if (size > kVirtualThreshold) return AllocLargeBlock(size, this);
    for (size_t i = 0; i < extraCount; ++i) {
        MemPoolBlock& block = extraBlocks[i];
        if (block.base != nullptr && block.size - block.used >= size) return Bump(block, size);
    }
    if (extraCount == extraCapacity) {
        const size_t capacity = extraCapacity == 0 ? 4 : extraCapacity * 2;
        auto* grown = static_cast<MemPoolBlock*>(std::realloc(extraBlocks, capacity * sizeof(MemPoolBlock)));
        if (grown == nullptr) return nullptr;
        extraBlocks = grown;
        extraCapacity = capacity;
    }
    MemPoolBlock block;
    if (!CreateBlockWithRetry(block, size > kExtraBlockMinimum ? size : kExtraBlockMinimum)) return nullptr;
    extraBlocks[extraCount++] = block;
    return Bump(extraBlocks[extraCount - 1], size);
}

void MemPoolFree(void* pointer, MemPool* pool)
{
    if (pointer == nullptr || pool == nullptr) return;
    for (MemPoolBlock& arena : pool->arenas) {
        if (Holds(arena, pointer)) {
            DropLive(arena);
            return;
        }
    }
    pool->FreeExtraBlock(pointer);
}

void MemPool::FreeExtraBlock(void* pointer)
{
    for (size_t i = 0; i < extraCount; ++i) {
        if (Holds(extraBlocks[i], pointer)) {
            DropLive(extraBlocks[i]);
            return;
        }
    }
    if (!FreeLargeBlock(pointer)) Sys().virtualFree(pointer, 0, MEM_RELEASE);
}

// Only the markup pool's blocks are kept: every page builds its element
// tree there, block after block of small objects, while what the other
// pools ask for varies from page to page, and their blocks held unused would
// only raise the next page's peak.
namespace {
bool KeepsBlocks(const MemPool& pool) { return pool.id == kPoolMarkup; }
}  // namespace

void MemPool::ReleaseIdle(bool keep)
{
    keep = keep && KeepsBlocks(*this);
    // A live zero-byte block leaves used at 0; its arena must stay.
    auto idle = [](const MemPoolBlock& b) { return b.base != nullptr && b.used == 0 && b.liveCount == 0; };
    for (MemPoolBlock& arena : arenas)
        if (idle(arena)) keep ? KeepOrReleaseBlock(arena) : ReleaseBlock(arena);
    for (size_t i = 0; i < extraCount; ++i) {
        MemPoolBlock& block = extraBlocks[i];
        if (idle(block)) keep ? KeepOrReleaseBlock(block) : ReleaseBlock(block);
    }
}

void MemPool::ReleaseAll(bool keep)
{
    keep = keep && KeepsBlocks(*this);
    for (MemPoolBlock& arena : arenas) keep ? KeepOrReleaseBlock(arena) : ReleaseBlock(arena);
    for (size_t i = 0; i < extraCount; ++i) keep ? KeepOrReleaseBlock(extraBlocks[i]) : ReleaseBlock(extraBlocks[i]);
    extraCount = 0;
}

bool CompactMemPools(bool deep)
{
    // Each pool is compacted only where nobody else can be using it: the locked
    // pool under its lock, the others on the thread that owns them.
    const std::thread::id self = std::this_thread::get_id();
    for (auto& slot : mempool_detail::g_slots) {
        MemPool* pool = slot.load(std::memory_order_acquire);
        if (pool == nullptr) continue;
        if (pool->lock != nullptr) {
            MemPoolLockGuard hold(pool);
            pool->ReleaseIdle(!deep);
        } else if (pool->owner == self) {
            pool->ReleaseIdle(!deep);
        }
    }
    if (deep) {
        ReleaseKeptMemPoolBlocks();
        HANDLE heaps[64];
        DWORD n = Sys().getProcessHeaps(64, heaps);
        if (n > 64) n = 64;
        for (DWORD i = 0; i < n; ++i) Sys().heapCompact(heaps[i], 0);
        Sys().sleep(kDeepCompactionWaitMs);
    }
    return true;
}

void DestroyAllMemPools()
{
    for (auto& slot : mempool_detail::g_slots) {
        MemPool* pool = slot.exchange(nullptr, std::memory_order_acq_rel);
        if (pool == nullptr) continue;
        pool->ReleaseAll(true);
        DestroyMemPool(pool);
    }
    Sys().heapCompact(Sys().getProcessHeap(), 0);
}

MemPool* PeekMemPool(int id)
{
    if (id < 0 || id >= kMemPoolCount) return nullptr;
    return mempool_detail::g_slots[id].load(std::memory_order_acquire);
}

MemPool* mempool_detail::CreatePoolInSlot(int id)
{
    MemPool* pool = nullptr;
    if (id == kPoolImageMemory) {
        // Image threads may ask for the shared image memory at the same time.
        std::lock_guard<std::mutex> hold(g_lockedPoolCreation);
        pool = mempool_detail::g_slots[id].load(std::memory_order_acquire);
        if (pool == nullptr) {
            pool = CreateLockedMemPool();
            mempool_detail::g_slots[id].store(pool, std::memory_order_release);
        }
        return pool;
    }
    pool = CreateMemPool(id);
    mempool_detail::g_slots[id].store(pool, std::memory_order_release);
    return pool;
}

void ReportMemPoolGetError() { WriteDebugConsole("ERROR : memory pool get error\n"); }
void ReportNullPointerFree() { WriteDebugConsole("Error : Pointer is NULL\n"); }

void* MemPoolAllocOrMarker(MemPool* pool, SIZE_T size)
{
    void* p = MemPoolAlloc(pool, size);
    if (p != nullptr) return p;
    ReportMemPoolGetError();
    return kMemPoolFailureMarker;
}

void MemPoolFreeChecked(void* pointer, MemPool* pool)
{
    if (IsMemPoolFailure(pointer)) {
        ReportNullPointerFree();
        return;
    }
    MemPoolFree(pointer, pool);
}

void* AllocRectBuffer(const MemRect* rect, LONG width, LONG height)
{
    LONGLONG w = width, h = height;
    if (rect != nullptr) {
        if (rect->left < 0 || rect->right > width || rect->top < 0 || rect->bottom > height ||
            rect->right < rect->left || rect->bottom < rect->top)
            return nullptr;
        w = static_cast<LONGLONG>(rect->right) - rect->left;
        h = static_cast<LONGLONG>(rect->bottom) - rect->top;
    }
    if (w < 0 || h < 0) return nullptr;
    const LONGLONG bytes = w * h;
    return std::malloc(bytes == 0 ? 1 : static_cast<size_t>(bytes));
}

void ReleaseKeptMemPoolBlocks()
{
    {
        LargeBlocks& large = Large();
        std::lock_guard<std::mutex> hold(large.lock);
        std::fill(std::begin(large.recent), std::end(large.recent), 0);
    }
    std::vector<LargeBlock> kept = TakeKeptLargeBlocks();
    ReleaseLargeBlocks(kept);
    ReleaseKeptArenas();
}

const MemPoolSystem& MemPoolDefaultSystem() { return kDefaultSystem; }

void SetMemPoolSystem(const MemPoolSystem* system)
{
    // Kept blocks go back through the system that made them.
    ReleaseKeptMemPoolBlocks();
    g_system.store(system != nullptr ? system : &kDefaultSystem, std::memory_order_release);
}
