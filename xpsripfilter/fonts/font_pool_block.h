#pragma once
// A block of engine pool 13 (glyph bitmaps and font data) with one owner.

#include <cstddef>
#include <utility>

#include "xpsripfilter/memory/mempool.h"

class FontPoolBlock {
public:
    FontPoolBlock() = default;
    ~FontPoolBlock() { Reset(); }
    FontPoolBlock(FontPoolBlock&& other) noexcept : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    FontPoolBlock& operator=(FontPoolBlock&& other) noexcept
    {
        if (this != &other) {
            Reset();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    FontPoolBlock(const FontPoolBlock&) = delete;
    FontPoolBlock& operator=(const FontPoolBlock&) = delete;

    // False when the pool has no memory; the block is then empty.
    bool Allocate(size_t size)
    {
        Reset();
        MemPool* pool = GetMemPool(kPoolFonts);
        void* p = pool != nullptr && size > 0 ? MemPoolAlloc(pool, size) : nullptr;
        if (p == nullptr) return false;
        data_ = static_cast<BYTE*>(p);
        size_ = size;
        return true;
    }
    void Reset()
    {
        if (data_ != nullptr) MemPoolFree(data_, GetMemPool(kPoolFonts));
        data_ = nullptr;
        size_ = 0;
    }
    // Gives up ownership: the caller frees the block to pool 13.
    BYTE* Release()
    {
        size_ = 0;
        return std::exchange(data_, nullptr);
    }
    BYTE* data() const { return data_; }
    size_t size() const { return size_; }

private:
    BYTE* data_ = nullptr;
    size_t size_ = 0;
};
