/*
 * Maps handle values to shared objects in one process-wide table under one mutex. Lookups hand out
 * a shared reference, so an object in use outlives the closing of its handle by another thread.
 */
#include "platform/base/handles.h"

#include <mutex>
#include <unordered_map>

#include "platform/base/last_error.h"

namespace ze {
namespace {

struct HandleTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  // Handles are small multiples of 4, as on Windows, and never reused.
  uintptr_t next = 0x100;
};

HandleTable& Table() {
  // Never deleted, so static destructors can still close handles at exit.
  static HandleTable* t = new HandleTable;
  return *t;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  uintptr_t h = t.next;
  t.next += 4;
  t.objects.emplace(h, std::move(object));
  return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  // Declared before the guard, hence destroyed after it: a destructor that closes another handle
  // would otherwise lock the same non-recursive mutex again and hang.
  std::shared_ptr<KernelObject> dropped;  // destroyed outside the lock
  HandleTable& t = Table();
  std::lock_guard<std::mutex> lock(t.lock);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) return false;
  dropped = std::move(it->second);
  t.objects.erase(it);
  return true;
}

}  // namespace ze

BOOL CloseHandle(HANDLE handle) {
  if (!ze::RemoveHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
