// Virtual memory over mmap. Regions are recorded by base so that a release
// of anything but a region's base is refused.

#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/memory/memory.h"
#include "platform/memory/test_hooks.h"

namespace {

// The lock guards the map. Each size is a whole number of pages, and an entry stands for one mmap
// call, so releasing it unmaps exactly that length.
struct Regions {
  std::mutex lock;
  std::map<uintptr_t, SIZE_T> by_base;  // base -> reserved size
};

Regions& Table() {
  // Never deleted, so the table stays usable while static destructors run.
  static Regions* r = new Regions;
  return *r;
}

SIZE_T PageSize() {
  static const SIZE_T page = static_cast<SIZE_T>(sysconf(_SC_PAGESIZE));
  return page;
}

int Protection(DWORD protect) {
  switch (protect) {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE: return PROT_READ | PROT_WRITE;
    // PROT_NONE is 0, so an unknown value needs a negative result to be told apart from it.
    default: return -1;
  }
}

// The region that holds [p, p + size), or end().
std::map<uintptr_t, SIZE_T>::iterator Holder(Regions& r, uintptr_t p, SIZE_T size) {
  // upper_bound finds the first base above p, so the entry before it has the highest base not
  // above p, the sole candidate. With a region at 0x10000 of size 0x3000, p 0x12000 with size
  // 0x1000 fits and with 0x2000 does not.
  auto it = r.by_base.upper_bound(p);
  if (it == r.by_base.begin()) return r.by_base.end();
  --it;
  // The first test catches a sum that wraps past the top of the address space, which would
  // otherwise look small enough to fit.
  if (p + size < p || p + size > it->first + it->second) return r.by_base.end();
  return it;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  int prot = Protection(protect);
  if (size == 0 || prot < 0 || !(type & (MEM_COMMIT | MEM_RESERVE)) || (type & ~(MEM_COMMIT | MEM_RESERVE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SIZE_T page = PageSize();
  // Keeps the rounding up to whole pages below from wrapping to a tiny length.
  if (size > SIZE_MAX - page) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Regions& r = Table();
  if (!(type & MEM_RESERVE)) {
    // Commit inside a region reserved earlier.
    uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    // Every page the range touches is committed: with 4 KiB pages, 2 bytes at 0x10FFF give 0x10000
    // to 0x12000, two pages.
    uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + page - 1) & ~(page - 1);
    std::lock_guard<std::mutex> lock(r.lock);
    if (!address || Holder(r, start, end - start) == r.by_base.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return nullptr;
    }
    if (ze::testing::ShouldFailAllocation(ze::testing::kVirtualAlloc) ||
        mprotect(reinterpret_cast<void*>(start), end - start, prot) != 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    return address;
  }
  if (address) {
    // Placing a region at a chosen address is not offered.
    SetLastError(ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  if (ze::testing::ShouldFailAllocation(ze::testing::kVirtualAlloc)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  SIZE_T rounded = (size + page - 1) & ~(page - 1);
  // Pages only reserved stay inaccessible until a later commit changes their protection with
  // mprotect.
  int map_prot = (type & MEM_COMMIT) ? prot : PROT_NONE;
  void* p = mmap(nullptr, rounded, map_prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(r.lock);
  r.by_base[reinterpret_cast<uintptr_t>(p)] = rounded;
  return p;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
  Regions& r = Table();
  std::lock_guard<std::mutex> lock(r.lock);
  uintptr_t p = reinterpret_cast<uintptr_t>(address);
  if (type == MEM_RELEASE) {
    auto it = r.by_base.find(p);
    if (size != 0 || it == r.by_base.end()) {
      SetLastError(it == r.by_base.end() ? ERROR_INVALID_ADDRESS : ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The lock stays held until the entry is erased: the kernel may give this address to a
    // concurrent VirtualAlloc at once, and its new entry must not be the one erased.
    munmap(address, it->second);
    r.by_base.erase(it);
    return TRUE;
  }
  if (type == MEM_DECOMMIT) {
    SIZE_T page = PageSize();
    auto it = Holder(r, p, size);
    if (it == r.by_base.end() || (p & (page - 1))) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    // Size 0 means everything from p to the region's end: p 0x11000 in a region of 0x4000 at
    // 0x10000 gives 0x3000.
    SIZE_T len = size == 0 ? it->first + it->second - p : ((size + page - 1) & ~(page - 1));
    if (p + len > it->first + it->second) len = it->first + it->second - p;
    // Fresh zero pages replace the decommitted ones.
    void* q = mmap(address, len, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
    return q == MAP_FAILED ? FALSE : TRUE;
  }
  // The type must be exactly one of the two; both combined also end here.
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}
