#include "xpsripfilter/memory/page_raster_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/memory/memory.h"
#include "xpsripfilter/records/band_workers.h"

namespace {

struct Spare {
    BYTE* data = nullptr;
    size_t capacity = 0;
};

std::mutex g_spareLock;
Spare g_spare;

constexpr size_t kMemoryPage = 4096;

// Whether the n bytes at p are all 0; p is 8-byte aligned.
bool ReadsZero(const BYTE* p, size_t n)
{
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        uint64_t w[8];
        std::memcpy(w, p + i, sizeof w);
        if ((w[0] | w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) != 0) return false;
    }
    for (; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

void FreeBlock(BYTE* data)
{
    if (data != nullptr) VirtualFree(data, 0, MEM_RELEASE);
}

}  // namespace

PageRasterMemory::PageRasterMemory(PageRasterMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)),
      fresh_(std::exchange(other.fresh_, false))
{
}

PageRasterMemory& PageRasterMemory::operator=(PageRasterMemory&& other) noexcept
{
    if (this != &other) {
        Reset();
        data_ = std::exchange(other.data_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
        fresh_ = std::exchange(other.fresh_, false);
    }
    return *this;
}

bool PageRasterMemory::ReserveCleared(size_t bytes)
{
    if (!Reserve(bytes)) return false;
    if (fresh_) return true;
    // A page raster is a hundred megabytes and more: cleared in ranges on
    // the worker threads, one per 16 MiB. Only memory pages that the page
    // before wrote are written: one it left white reads 0 already, and
    // writing it would bring it into memory for nothing.
    constexpr size_t kRange = size_t{1} << 24;
    const int ranges = static_cast<int>((bytes + kRange - 1) / kRange);
    const int workers = std::min(zepxps::PageOutputThreads(), ranges);
    zepxps::RunRowRanges(ranges, workers, [&](int first, int end) {
        const size_t to = std::min(bytes, static_cast<size_t>(end) * kRange);
        for (size_t at = static_cast<size_t>(first) * kRange; at < to; at += kMemoryPage) {
            const size_t n = std::min(kMemoryPage, to - at);
            if (!ReadsZero(data_ + at, n)) std::memset(data_ + at, 0, n);
        }
    });
    return true;
}

bool PageRasterMemory::Reserve(size_t bytes)
{
    if (bytes == 0) bytes = 1;
    if (data_ != nullptr && capacity_ >= bytes) {
        fresh_ = false;  // the holder may have written it since
        return true;
    }
    Reset();
    {
        std::lock_guard<std::mutex> hold(g_spareLock);
        if (g_spare.data != nullptr && g_spare.capacity >= bytes) {
            data_ = std::exchange(g_spare.data, nullptr);
            capacity_ = std::exchange(g_spare.capacity, 0);
            fresh_ = false;
            return true;
        }
    }
    // A spare too small for this page only holds memory: the page's block
    // replaces it when released.
    data_ = static_cast<BYTE*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (data_ == nullptr) {
        ReleaseSparePageRaster();
        data_ = static_cast<BYTE*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    }
    capacity_ = data_ != nullptr ? bytes : 0;
    fresh_ = data_ != nullptr;  // a new mapping reads 0
    return data_ != nullptr;
}

void PageRasterMemory::Reset()
{
    if (data_ == nullptr) return;
    BYTE* drop = nullptr;
    {
        std::lock_guard<std::mutex> hold(g_spareLock);
        if (g_spare.data == nullptr || g_spare.capacity < capacity_) {
            drop = g_spare.data;
            g_spare = {data_, capacity_};
        } else {
            drop = data_;
        }
    }
    FreeBlock(drop);
    data_ = nullptr;
    capacity_ = 0;
    fresh_ = false;
}

void ReleaseSparePageRaster()
{
    Spare spare;
    {
        std::lock_guard<std::mutex> hold(g_spareLock);
        spare = std::exchange(g_spare, Spare{});
    }
    FreeBlock(spare.data);
}
