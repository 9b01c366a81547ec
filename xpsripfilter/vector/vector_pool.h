// The engine pools the vector renderer allocates from, one per kind of
// object, and the pool-backed pointer array that every list here uses.
#pragma once

#include <cstddef>
#include <cstring>

#include "xpsripfilter/memory/mempool.h"

namespace zepvector {

enum VectorPool : int {
    kVectorPoolPoints = 0,
    kVectorPoolEdges = 1,
    kVectorPoolRuns = 2,
    kVectorPoolStrokeBodies = 3,
    kVectorPoolFigurePolygons = 4,
    kVectorPoolJoins = 5,
    kVectorPoolCapsAndRectangles = 6,
    kVectorPoolComponents = 7,
    kVectorPoolPointerArrays = 15,
};

// Null when the pool cannot serve the request (it has already compacted and
// retried once).
inline void* VectorPoolAlloc(int id, size_t size)
{
    MemPool* pool = GetMemPool(id);
    return pool != nullptr ? MemPoolAlloc(pool, size) : nullptr;
}

inline void VectorPoolFree(int id, void* pointer)
{
    if (pointer != nullptr) MemPoolFree(pointer, PeekMemPool(id));
}

// Class-wide allocation from one pool; a failed allocation makes `new` give
// null without running the constructor.
#define ZE_VECTOR_POOL_OBJECT(poolId)                                                                    \
    static void* operator new(size_t size) noexcept { return ::zepvector::VectorPoolAlloc(poolId, size); } \
    static void operator delete(void* p) noexcept { ::zepvector::VectorPoolFree(poolId, p); }

// A growable array of pointers in pool 15. It never owns what it points to;
// its owner calls Free.
template <class T>
struct PoolPtrVector {
    T** first = nullptr;
    T** last = nullptr;
    T** capacityEnd = nullptr;

    size_t Size() const { return first != nullptr ? static_cast<size_t>(last - first) : 0; }
    bool Empty() const { return Size() == 0; }
    T* operator[](size_t i) const { return first[i]; }
    T* Back() const { return last[-1]; }
    T** begin() const { return first; }
    T** end() const { return last; }

    // Grows to 1, then 2, then twice the count. False, with the vector
    // unchanged, when pool 15 has no room.
    bool Insert(size_t position, T* pointer)
    {
        const size_t count = Size();
        if (position > count) position = count;
        if (first != nullptr && last < capacityEnd) {
            std::memmove(first + position + 1, first + position, (count - position) * sizeof(T*));
            first[position] = pointer;
            ++last;
            return true;
        }
        const size_t grown = count == 0 ? 1 : (count == 1 ? 2 : count * 2);
        T** storage = Allocate(grown);
        if (storage == nullptr) return false;
        if (position > 0) std::memcpy(storage, first, position * sizeof(T*));
        storage[position] = pointer;
        if (count > position) std::memcpy(storage + position + 1, first + position, (count - position) * sizeof(T*));
        Replace(storage, count + 1, grown);
        return true;
    }

    bool PushBack(T* pointer) { return Insert(Size(), pointer); }
    void PopBack() { --last; }

    bool Reserve(size_t n)
    {
        if (static_cast<size_t>(capacityEnd - first) >= n) return true;
        T** storage = Allocate(n);
        if (storage == nullptr) return false;
        const size_t count = Size();
        if (count > 0) std::memcpy(storage, first, count * sizeof(T*));
        Replace(storage, count, n);
        return true;
    }

    void Free()
    {
        VectorPoolFree(kVectorPoolPointerArrays, first);
        first = last = capacityEnd = nullptr;
    }

private:
    static T** Allocate(size_t n)
    {
        if (n > (SIZE_MAX / sizeof(T*))) return nullptr;
        return static_cast<T**>(VectorPoolAlloc(kVectorPoolPointerArrays, n * sizeof(T*)));
    }
    void Replace(T** storage, size_t count, size_t capacity)
    {
        VectorPoolFree(kVectorPoolPointerArrays, first);
        first = storage;
        last = storage + count;
        capacityEnd = storage + capacity;
    }
};

}  // namespace zepvector
