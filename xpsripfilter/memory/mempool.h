// Engine memory pools of the render filter: per-kind pools that hand out
// memory by bumping a pointer through large private heap blocks, count live
// blocks instead of tracking them, and are torn down as a whole after every
// page. Pool 11, the shared image memory, is the only one with a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>

#include "platform/base/types.h"
#include "platform/sync/sync.h"

// Pool ids of the renderer's users.
enum MemPoolId : int {
    kPoolPolygonPoints = 0,
    kPoolMultiPolygons = 1,
    kPoolSegments = 2,
    kPoolPolygons = 3,
    kPoolFigurePolygons = 4,
    kPoolPolygonParts = 5,
    kPoolRectPolygons = 6,
    kPoolStrokes = 7,
    kPoolPdl = 8,
    kPoolImagePlanes = 9,
    kPoolImageHeaders = 10,
    kPoolImageMemory = 11,
    kPoolLargeImagePlanes = 12,
    kPoolFonts = 13,
    kPoolMarkup = 14,
    kPoolPointerArrays = 15,
    kMemPoolCount = 16,
};

// An arena or an extra block. A null base is an empty entry.
struct MemPoolBlock {
    BYTE* base = nullptr;
    BYTE* start = nullptr;
    BYTE* end = nullptr;  // start + size
    LONG liveCount = 0;   // blocks handed out and not yet freed
    SIZE_T size = 0;
    SIZE_T used = 0;      // bytes bumped so far
    HANDLE heap = nullptr;
};

struct MemPool {
    // Extra blocks: a growable array owned by the pool.
    MemPoolBlock* extraBlocks = nullptr;
    size_t extraCount = 0;
    size_t extraCapacity = 0;
    MemPoolBlock arenas[4];
    // Only pool 11. Recursive, as the deep compaction of a failing pool-11
    // allocation runs under the caller's hold of it.
    CRITICAL_SECTION* lock = nullptr;
    int id = 0;
    // The thread that created an unlocked pool; only that thread may compact it.
    std::thread::id owner;
    // MemPoolArenaSize's answer for each arena, fixed at creation.
    SIZE_T arenaSizes[4] = {};

    void* AllocExtraBlock(SIZE_T size);
    void FreeExtraBlock(void* pointer);
    // keep: the markup pool's released blocks go to the kept arenas (within
    // their budget) for the next block of their size instead of back to
    // their heaps.
    void ReleaseIdle(bool keep = false);
    void ReleaseAll(bool keep = false);
};

// Arena sizes by pool id; 0 for an unknown id.
SIZE_T MemPoolArenaSize(int id);

MemPool* CreateMemPool(int id);
MemPool* CreateLockedMemPool();
void DestroyMemPool(MemPool* pool);

// The caller of the locked pool holds its lock around these two.
void* MemPoolAlloc(MemPool* pool, SIZE_T size);
void MemPoolFree(void* pointer, MemPool* pool);

// Releases the idle arenas of every pool (the markup pool's kept for the
// next block of their size, within a budget); the deep form gives them and
// every kept block back, compacts every heap of the process and then waits
// 5 s. Answers true.
bool CompactMemPools(bool deep);

// After every page: frees every pool's memory and the pools themselves.
// The markup pool's arena and extra blocks stay allocated for the next
// page's blocks of their size (within a budget), and freed blocks above the
// arenas' reach that recent requests suggest will be asked for again stay
// kept too (within theirs), until a request fits none of them, a deep
// compaction or this release (which also forgets the recent requests): the
// end of a job.
void DestroyAllMemPools();
void ReleaseKeptMemPoolBlocks();

void ReportMemPoolGetError();

namespace mempool_detail {
// The sixteen process-wide pool slots. Atomic because an image thread may
// compact while the pipeline thread fills a slot.
extern std::atomic<MemPool*> g_slots[kMemPoolCount];
MemPool* CreatePoolInSlot(int id);
}  // namespace mempool_detail

// The process-wide pool of an id, created on first use (pool 11 with its
// lock); null when the id is out of range or memory is short.
inline MemPool* GetMemPool(int id)
{
    if (id < 0 || id >= kMemPoolCount) return nullptr;
    MemPool* pool = mempool_detail::g_slots[id].load(std::memory_order_acquire);
    return pool != nullptr ? pool : mempool_detail::CreatePoolInSlot(id);
}

// MemPoolAlloc and MemPoolFree for the many small blocks of the markup and
// vector objects: the arenas that exist are tried in line, everything else
// (an arena to create, extra and large blocks) takes the full path, which
// answers the same.
inline void* MemPoolAllocInline(MemPool* pool, SIZE_T size)
{
    for (MemPoolBlock& arena : pool->arenas) {
        if (arena.base == nullptr) break;
        if (size <= arena.size - arena.used) {
            void* p = arena.start + arena.used;
            arena.used += size;
            ++arena.liveCount;
            return p;
        }
    }
    return MemPoolAlloc(pool, size);
}

inline void MemPoolFreeInline(void* pointer, MemPool* pool)
{
    const auto* p = static_cast<const BYTE*>(pointer);
    for (MemPoolBlock& arena : pool->arenas) {
        if (arena.base != nullptr && p >= arena.start && p < arena.end) {
            if (arena.liveCount > 0 && --arena.liveCount == 0) arena.used = 0;
            return;
        }
    }
    MemPoolFree(pointer, pool);
}

// Whether the pool has a block above its arenas' reach (mapped on its own)
// live: such a block goes back only when freed.
bool MemPoolHoldsLargeBlocks(const MemPool* pool);

// The pool currently in the slot, without creating it.
MemPool* PeekMemPool(int id);

// Class-wide allocation of small objects from an unlocked pool (used on the
// pipeline thread only): the nothrow form gives null when the pool has no
// room (after its message), the plain form throws bad_alloc. Such objects
// must not outlive the page, whose end releases the pools.
inline void* MemPoolObjectAlloc(int id, SIZE_T size) noexcept
{
    MemPool* pool = GetMemPool(id);
    if (pool == nullptr) return nullptr;
    void* p = MemPoolAllocInline(pool, size);
    if (p == nullptr) ReportMemPoolGetError();
    return p;
}

inline void MemPoolObjectFree(int id, void* pointer) noexcept
{
    if (pointer == nullptr) return;
    if (MemPool* pool = GetMemPool(id)) MemPoolFreeInline(pointer, pool);
}

#define ZE_MEMPOOL_OBJECT(poolId)                                                                            \
    static void* operator new(size_t size, const std::nothrow_t&) noexcept                                   \
    {                                                                                                        \
        return ::MemPoolObjectAlloc(poolId, size);                                                           \
    }                                                                                                        \
    static void* operator new(size_t size)                                                                   \
    {                                                                                                        \
        void* p = ::MemPoolObjectAlloc(poolId, size);                                                        \
        if (p == nullptr) throw std::bad_alloc();                                                            \
        return p;                                                                                            \
    }                                                                                                        \
    static void operator delete(void* p) noexcept { ::MemPoolObjectFree(poolId, p); }

// Holds a pool's lock for a scope; does nothing for an unlocked pool.
class MemPoolLockGuard {
public:
    explicit MemPoolLockGuard(MemPool* pool) : lock_(pool != nullptr ? pool->lock : nullptr)
    {
        if (lock_ != nullptr) EnterCriticalSection(lock_);
    }
    ~MemPoolLockGuard()
    {
        if (lock_ != nullptr) LeaveCriticalSection(lock_);
    }
    MemPoolLockGuard(const MemPoolLockGuard&) = delete;
    MemPoolLockGuard& operator=(const MemPoolLockGuard&) = delete;

private:
    CRITICAL_SECTION* lock_;
};

// Inside the engine a failed allocation travels as this marker.
inline void* const kMemPoolFailureMarker = reinterpret_cast<void*>(~static_cast<uintptr_t>(0));

inline bool IsMemPoolFailure(const void* p) { return p == nullptr || p == kMemPoolFailureMarker; }

// MemPoolAlloc that reports a failure on the debug console and answers the
// failure marker instead of null.
void* MemPoolAllocOrMarker(MemPool* pool, SIZE_T size);

// MemPoolFree that refuses null and the failure marker with a message.
void MemPoolFreeChecked(void* pointer, MemPool* pool);

// The two engine messages, written to the debug console.
void ReportMemPoolGetError();
void ReportNullPointerFree();

// A plain buffer of width x height bytes, or of the rectangle's size when one
// is given and lies inside (0, 0, width, height). Not from a pool; free().
struct MemRect {
    LONG left, top, right, bottom;
};
void* AllocRectBuffer(const MemRect* rect, LONG width, LONG height);

// The system services the pools run on. Tests replace them to make heaps
// fail and to skip the deep compaction's wait.
struct MemPoolSystem {
    HANDLE (*heapCreate)(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
    LPVOID (*heapAlloc)(HANDLE heap, DWORD flags, SIZE_T bytes);
    BOOL (*heapFree)(HANDLE heap, DWORD flags, LPVOID memory);
    BOOL (*heapDestroy)(HANDLE heap);
    SIZE_T (*heapCompact)(HANDLE heap, DWORD flags);
    DWORD (*getProcessHeaps)(DWORD count, PHANDLE heaps);
    HANDLE (*getProcessHeap)();
    LPVOID (*virtualAlloc)(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect);
    BOOL (*virtualFree)(LPVOID address, SIZE_T size, DWORD freeType);
    void (*sleep)(DWORD milliseconds);
};

const MemPoolSystem& MemPoolDefaultSystem();
// Null restores the default.
void SetMemPoolSystem(const MemPoolSystem* system);
