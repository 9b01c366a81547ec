#include <mutex>

#include "platform/memory/test_hooks.h"

namespace ze::testing {
namespace {
std::mutex g_lock;
unsigned g_sites = 0;
int g_skip = 0;
int g_count = 0;
// Read without the lock on the fast path: tests arm the hook before the code
// under test runs.
bool g_armed = false;
}  // namespace

void FailAllocations(unsigned sites, int count, int skip) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_sites = sites;
  g_count = count > 0 ? count : 0;
  g_skip = skip > 0 ? skip : 0;
  __atomic_store_n(&g_armed, g_count > 0, __ATOMIC_SEQ_CST);
}

void ClearAllocationFailures() { FailAllocations(0, 0, 0); }

int PendingAllocationFailures() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_count;
}

bool ShouldFailAllocation(AllocSite site) {
  if (!__atomic_load_n(&g_armed, __ATOMIC_SEQ_CST)) return false;
  std::lock_guard<std::mutex> lock(g_lock);
  if (!(g_sites & site) || g_count == 0) return false;
  if (g_skip > 0) {
    --g_skip;
    return false;
  }
  if (--g_count == 0) __atomic_store_n(&g_armed, false, __ATOMIC_SEQ_CST);
  return true;
}

}  // namespace ze::testing
