/*
 * Allocates and frees blocks of the shared image memory, holding the pool's lock around each call;
 * freeing only peeks, so it never creates the pool.
 */
#include "xpsripfilter/image/image_buffer_memory.h"

#include "xpsripfilter/memory/mempool.h"

void* AllocImageMemoryBlock(SIZE_T size)
{
    MemPool* pool = GetMemPool(kPoolImageMemory);
    if (pool == nullptr) return nullptr;
    MemPoolLockGuard hold(pool);
    return MemPoolAlloc(pool, size);
}

void FreeImageMemoryBlock(void* block)
{
    MemPool* pool = PeekMemPool(kPoolImageMemory);
    if (pool == nullptr || block == nullptr) return;
    MemPoolLockGuard hold(pool);
    MemPoolFree(block, pool);
}
