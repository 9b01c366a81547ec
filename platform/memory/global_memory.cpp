// Global and local memory objects. Live objects are kept in one table keyed
// by handle (and by data address for movable ones), so every call can tell a
// live handle from a stale or foreign one without touching its memory.

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/base/last_error.h"
#include "platform/memory/memory.h"
#include "platform/memory/test_hooks.h"

namespace {

struct GlobalObject {
  bool movable;
  SIZE_T size;
  int locks;
  void* data;  // null for a movable object of size 0
};

struct GlobalTable {
  std::mutex lock;
  std::unordered_map<void*, GlobalObject*> by_handle;
  std::unordered_map<void*, void*> movable_by_data;  // data -> handle
  uintptr_t next_movable = 1;
};

GlobalTable& Table() {
  static GlobalTable* table = new GlobalTable;  // outlives every static destructor
  return *table;
}

GlobalObject* Find(GlobalTable& t, HGLOBAL mem) {
  auto it = t.by_handle.find(mem);
  return it == t.by_handle.end() ? nullptr : it->second;
}

// Find for the calls that take a handle: a handle that is not ours sets
// ERROR_INVALID_HANDLE.
GlobalObject* FindHandle(GlobalTable& t, HGLOBAL mem) {
  GlobalObject* obj = Find(t, mem);
  if (!obj) SetLastError(ERROR_INVALID_HANDLE);
  return obj;
}

void* AllocData(SIZE_T bytes, bool zero) {
  if (ze::testing::ShouldFailAllocation(ze::testing::kGlobalAlloc)) return nullptr;
  // Never hand out a null block for a fixed object of size 0.
  void* p = zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  return p;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool movable = flags & GMEM_MOVEABLE;
  void* data = nullptr;
  if (!movable || bytes > 0) {
    data = AllocData(bytes, flags & GMEM_ZEROINIT);
    if (!data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  auto* obj = new (std::nothrow) GlobalObject{movable, bytes, 0, data};
  if (!obj) {
    std::free(data);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  // A movable handle is a number that is never reused and never a block
  // address (those are 16-aligned), so a stale handle cannot name a newer
  // object.
  HGLOBAL handle = movable ? reinterpret_cast<HGLOBAL>((t.next_movable++ << 4) | 8u)
                           : static_cast<HGLOBAL>(data);
  t.by_handle[handle] = obj;
  if (movable && data) t.movable_by_data[data] = handle;
  return handle;
}

LPVOID GlobalLock(HGLOBAL mem) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  GlobalObject* obj = FindHandle(t, mem);
  if (!obj) return nullptr;
  if (!obj->movable) return obj->data;
  if (!obj->data) {
    SetLastError(ERROR_DISCARDED);
    return nullptr;
  }
  ++obj->locks;
  return obj->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  GlobalObject* obj = FindHandle(t, mem);
  if (!obj) return FALSE;
  if (!obj->movable || obj->locks == 0) {
    SetLastError(obj->movable ? ERROR_NOT_LOCKED : NO_ERROR);
    return FALSE;
  }
  if (--obj->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  GlobalObject* obj = FindHandle(t, mem);
  if (!obj) return 0;
  return obj->size;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
  if (flags & GMEM_MODIFY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  GlobalObject* obj = FindHandle(t, mem);
  if (!obj) return nullptr;
  bool may_move = obj->movable ? obj->locks == 0 : (flags & GMEM_MOVEABLE) != 0;
  SIZE_T old_size = obj->size;
  if (bytes > old_size) {
    if (!may_move) {
      // Growing in place is not something malloc promises.
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    void* grown = ze::testing::ShouldFailAllocation(ze::testing::kGlobalAlloc) ? nullptr
                                                                                : std::realloc(obj->data, bytes);
    if (!grown) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (flags & GMEM_ZEROINIT) std::memset(static_cast<BYTE*>(grown) + old_size, 0, bytes - old_size);
    if (obj->movable) {
      if (obj->data) t.movable_by_data.erase(obj->data);
      t.movable_by_data[grown] = mem;
    } else if (grown != obj->data) {
      t.by_handle.erase(mem);
      t.by_handle[grown] = obj;
      mem = grown;
    }
    obj->data = grown;
  }
  // Shrinking keeps the block where it is.
  obj->size = bytes;
  return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!mem) return nullptr;
  GlobalObject* obj;
  {
    GlobalTable& t = Table();
    std::lock_guard<std::mutex> lock(t.lock);
    obj = FindHandle(t, mem);
    if (!obj) return mem;
    t.by_handle.erase(mem);
    if (obj->movable && obj->data) t.movable_by_data.erase(obj->data);
  }
  std::free(obj->data);
  delete obj;
  return nullptr;
}

HGLOBAL GlobalHandle(LPCVOID data) {
  GlobalTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  void* key = const_cast<void*>(data);
  auto m = t.movable_by_data.find(key);
  if (m != t.movable_by_data.end()) return m->second;
  GlobalObject* obj = Find(t, key);
  if (obj && !obj->movable) return key;
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) { return GlobalAlloc(flags, bytes); }
HLOCAL LocalFree(HLOCAL mem) { return GlobalFree(mem); }
LPVOID LocalLock(HLOCAL mem) { return GlobalLock(mem); }
BOOL LocalUnlock(HLOCAL mem) { return GlobalUnlock(mem); }
SIZE_T LocalSize(HLOCAL mem) { return GlobalSize(mem); }
