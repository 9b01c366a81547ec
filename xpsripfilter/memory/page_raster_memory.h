// The memory of a page raster: one block per rendered page, handed from the
// renderer through the page builder to the page output without a copy. A
// released block is kept as the spare for the next page, so that pages of
// one size map their raster once per process.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

class PageRasterMemory {
public:
    PageRasterMemory() = default;
    ~PageRasterMemory() { Reset(); }
    PageRasterMemory(PageRasterMemory&& other) noexcept;
    PageRasterMemory& operator=(PageRasterMemory&& other) noexcept;
    PageRasterMemory(const PageRasterMemory&) = delete;
    PageRasterMemory& operator=(const PageRasterMemory&) = delete;

    // At least `bytes` of uncleared memory: the block held when it is large
    // enough, else the spare when it is, else a new block. False (and
    // nothing held) when no memory can be had.
    bool Reserve(size_t bytes);
    // As Reserve, the first `bytes` reading 0: a block just mapped is so
    // already (its pages are faulted in only where the page paints); a block
    // used before is cleared where the page before wrote it, so that what
    // both pages leave white stays out of memory.
    bool ReserveCleared(size_t bytes);
    // Gives the block back: it becomes the spare (the larger of it and the
    // spare is kept).
    void Reset();

    BYTE* Data() const { return data_; }
    size_t Capacity() const { return capacity_; }

private:
    BYTE* data_ = nullptr;
    size_t capacity_ = 0;
    bool fresh_ = false;  // just mapped: nothing written to it yet
};

// Frees the spare block (tests; a host that wants the memory back).
void ReleaseSparePageRaster();
