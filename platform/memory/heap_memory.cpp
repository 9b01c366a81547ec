// Private heaps over malloc. Each heap records its live blocks, so a block
// freed twice, freed to the wrong heap or never allocated is refused, and
// destroying a heap releases everything it still holds.
//
// Blocks of 32 MiB and more (the engine's big pool arenas) are mappings of
// their own. A released one is kept for the next block of its size, its
// pages handed to the kernel lazily (MADV_FREE): the page after this one
// reuses them without faulting them in again, unless the system needed the
// memory meanwhile.

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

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

constexpr SIZE_T kMappedBlock = SIZE_T{32} << 20;
constexpr size_t kKeptMappings = 4;

SIZE_T MappedLength(SIZE_T bytes) {
  const SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

// Released big mappings waiting for a block of their length.
struct KeptMappings {
  std::mutex lock;
  std::vector<std::pair<void*, SIZE_T>> kept;  // address, length
};

KeptMappings& Kept() {
  static auto* k = new KeptMappings;  // outlives every static destructor
  return *k;
}

void* MapBlock(SIZE_T bytes, bool zero) {
  const SIZE_T length = MappedLength(bytes);
  {
    KeptMappings& k = Kept();
    std::lock_guard<std::mutex> lock(k.lock);
    for (auto it = k.kept.begin(); it != k.kept.end(); ++it) {
      if (it->second != length) continue;
      void* p = it->first;
      k.kept.erase(it);
      if (zero) std::memset(p, 0, bytes);  // kept pages may hold old data
      return p;
    }
  }
  void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void UnmapBlock(void* p, SIZE_T length) {
  if (madvise(p, length, MADV_FREE) == 0) {
    KeptMappings& k = Kept();
    std::lock_guard<std::mutex> lock(k.lock);
    if (k.kept.size() < kKeptMappings) {
      k.kept.emplace_back(p, length);
      return;
    }
  }
  munmap(p, length);
}

void DropKeptMappings() {
  KeptMappings& k = Kept();
  std::lock_guard<std::mutex> lock(k.lock);
  for (auto& m : k.kept) munmap(m.first, m.second);
  k.kept.clear();
}

struct Block {
  SIZE_T size;
  SIZE_T mapping;  // the length of its own mapping; 0 when from malloc
};

// A new block of the size, with its record.
void* NewBlock(SIZE_T bytes, bool zero, Block* b) {
  const bool mapped = bytes >= kMappedBlock;
  *b = Block{bytes, mapped ? MappedLength(bytes) : 0};
  if (mapped) return MapBlock(bytes, zero);
  return zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
}

void ReleaseBlock(void* p, const Block& b) {
  if (b.mapping) UnmapBlock(p, b.mapping);
  else std::free(p);
}

SIZE_T UsableSize(void* p, const Block& b) { return b.mapping ? b.mapping : malloc_usable_size(p); }

struct Heap {
  SIZE_T max_size = 0;  // 0: growable
  SIZE_T total = 0;
  bool process = false;
  std::mutex lock;
  std::unordered_map<void*, Block> blocks;

  ~Heap() {
    for (auto& b : blocks) ReleaseBlock(b.first, b.second);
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
  Block block;
  void* p = NewBlock(bytes, (flags & HEAP_ZERO_MEMORY) != 0, &block);
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  try {
    h->blocks.emplace(p, block);
  } catch (const std::bad_alloc&) {
    ReleaseBlock(p, block);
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
  const Block old = it->second;
  const SIZE_T old_size = old.size;
  if (bytes > old_size && !FitsLimit(*h, bytes - old_size)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* p = mem;
  if (bytes > UsableSize(mem, old)) {
    if ((flags & HEAP_REALLOC_IN_PLACE_ONLY) || ze::testing::ShouldFailAllocation(ze::testing::kHeapAlloc)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    Block moved{bytes, 0};
    if (!old.mapping && bytes < kMappedBlock) {
      p = std::realloc(mem, bytes);
    } else {
      p = NewBlock(bytes, false, &moved);
      if (p) {
        std::memcpy(p, mem, old_size);
        ReleaseBlock(mem, old);
      }
    }
    if (!p) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    h->blocks.erase(it);
    h->blocks.emplace(p, moved);  // the node just freed makes room: no throw in practice
  } else {
    it->second.size = bytes;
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
  h->total -= it->second.size;
  const Block b = it->second;
  h->blocks.erase(it);
  ReleaseBlock(mem, b);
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
  return it->second.size;
}

BOOL HeapValidate(HANDLE heap, DWORD, LPCVOID mem) {
  auto h = FindHeap(heap);
  if (!h) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!mem) return TRUE;
  std::lock_guard<std::mutex> lock(h->lock);
  return h->blocks.find(const_cast<void*>(mem)) != h->blocks.end();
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
  if (!h->process) DropKeptMappings();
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
