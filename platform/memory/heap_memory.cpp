// Private heaps over malloc. Each heap records its live blocks, so a block
// freed twice, freed to the wrong heap or never allocated is refused, and
// destroying a heap releases everything it still holds.

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/memory/memory.h"
#include "platform/memory/test_hooks.h"

namespace {

struct Heap {
  SIZE_T max_size = 0;  // 0: growable
  SIZE_T total = 0;
  bool process = false;
  std::mutex lock;
  std::unordered_map<void*, SIZE_T> blocks;

  ~Heap() {
    for (auto& b : blocks) std::free(b.first);
  }
};

struct HeapTable {
  std::mutex lock;
  std::vector<std::pair<HANDLE, std::shared_ptr<Heap>>> heaps;  // creation order
  HANDLE process_heap = nullptr;
};

HeapTable& Table() {
  static HeapTable* table = [] {
    auto* t = new HeapTable;  // outlives every static destructor
    auto h = std::make_shared<Heap>();
    h->process = true;
    t->process_heap = h.get();
    t->heaps.emplace_back(h.get(), h);
    return t;
  }();
  return *table;
}

std::shared_ptr<Heap> FindHeap(HANDLE handle) {
  HeapTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  for (auto& h : t.heaps)
    if (h.first == handle) return h.second;
  return nullptr;
}

// Free C-heap memory that compacting the process heap leaves in place: about
// what a dense page uses, so page after page reuses it.
constexpr size_t kProcessHeapReserve = size_t{256} << 20;

bool FitsLimit(const Heap& h, SIZE_T more) {
  return h.max_size == 0 || (more <= h.max_size && h.total <= h.max_size - more);
}

}  // namespace

HANDLE HeapCreate(DWORD options, SIZE_T initial_size, SIZE_T max_size) {
  if (ze::testing::ShouldFailAllocation(ze::testing::kHeapCreate)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::shared_ptr<Heap> h(new (std::nothrow) Heap);
  if (!h) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  h->max_size = max_size;
  HeapTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  t.heaps.emplace_back(h.get(), h);
  return h.get();
}

BOOL HeapDestroy(HANDLE heap) {
  std::shared_ptr<Heap> h;
  {
    HeapTable& t = Table();
    std::lock_guard<std::mutex> lock(t.lock);
    for (auto it = t.heaps.begin(); it != t.heaps.end(); ++it) {
      if (it->first == heap) {
        if (it->second->process) break;
        h = std::move(it->second);
        t.heaps.erase(it);
        break;
      }
    }
  }
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;  // the blocks go with the last reference
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  auto h = FindHeap(heap);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (ze::testing::ShouldFailAllocation(ze::testing::kHeapAlloc)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(h->lock);
  if (!FitsLimit(*h, bytes)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = (flags & HEAP_ZERO_MEMORY) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    h->blocks.emplace(p, bytes);
  } catch (const std::bad_alloc&) {
    std::free(p);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  h->total += bytes;
  return p;
}

LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID mem, SIZE_T bytes) {
  auto h = FindHeap(heap);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(h->lock);
  auto it = h->blocks.find(mem);
  if (it == h->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SIZE_T old_size = it->second;
  if (bytes > old_size && !FitsLimit(*h, bytes - old_size)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = mem;
  if (bytes > malloc_usable_size(mem)) {
    if ((flags & HEAP_REALLOC_IN_PLACE_ONLY) || ze::testing::ShouldFailAllocation(ze::testing::kHeapAlloc)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    p = std::realloc(mem, bytes);
    if (!p) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    h->blocks.erase(it);
    h->blocks.emplace(p, bytes);  // the node just freed makes room: no throw in practice
  } else {
    it->second = bytes;
  }
  if (bytes > old_size && (flags & HEAP_ZERO_MEMORY))
    std::memset(static_cast<BYTE*>(p) + old_size, 0, bytes - old_size);
  h->total = h->total - old_size + bytes;
  return p;
}

BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID mem) {
  auto h = FindHeap(heap);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mem) return TRUE;
  std::lock_guard<std::mutex> lock(h->lock);
  auto it = h->blocks.find(mem);
  if (it == h->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  h->total -= it->second;
  h->blocks.erase(it);
  std::free(mem);
  return TRUE;
}

SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID mem) {
  auto h = FindHeap(heap);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<SIZE_T>(-1);
  }
  std::lock_guard<std::mutex> lock(h->lock);
  auto it = h->blocks.find(const_cast<void*>(mem));
  if (it == h->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<SIZE_T>(-1);
  }
  return it->second;
}

SIZE_T HeapCompact(HANDLE heap, DWORD flags) {
  auto h = FindHeap(heap);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Every heap lives in the C heap. The process heap is compacted after
  // every page: giving all free pages back each time would make the next
  // page fault the same memory in again, so up to a working reserve stays.
  // Compacting a private heap is the deep compaction under memory
  // pressure, and gives everything back.
  if (h->process ? mallinfo2().fordblks > kProcessHeapReserve : true) malloc_trim(0);
  SetLastError(NO_ERROR);
  return 0;
}

HANDLE GetProcessHeap() { return Table().process_heap; }

DWORD GetProcessHeaps(DWORD count, PHANDLE heaps) {
  HeapTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  DWORD n = static_cast<DWORD>(t.heaps.size());
  if (n <= count && heaps)
    for (DWORD i = 0; i < n; ++i) heaps[i] = t.heaps[i].first;
  return n;
}
