#include "xpsripfilter/memory/page_raster_memory.h"

#include <algorithm>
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
    // Decommitted and committed again, the pages read 0 and come back only
    // where this page paints: clearing them by hand would fault in the whole
    // raster, also what the page leaves white.
    if (VirtualFree(data_, bytes, MEM_DECOMMIT)) {
        if (VirtualAlloc(data_, bytes, MEM_COMMIT, PAGE_READWRITE) == data_) return true;
        // Its pages are gone: the block serves no page, a new one is mapped.
        FreeBlock(std::exchange(data_, nullptr));
        capacity_ = 0;
        fresh_ = false;
        return Reserve(bytes);
    }
    // A page raster is a hundred megabytes and more: cleared in ranges on
    // the worker threads, one per 16 MiB.
    constexpr size_t kRange = size_t{1} << 24;
    const int ranges = static_cast<int>((bytes + kRange - 1) / kRange);
    const int workers = std::min(zepxps::PageOutputThreads(), ranges);
    zepxps::RunRowRanges(ranges, workers, [&](int first, int end) {
        const size_t from = static_cast<size_t>(first) * kRange;
        std::memset(data_ + from, 0, std::min(bytes, static_cast<size_t>(end) * kRange) - from);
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
