#pragma once
// Lets a test make allocations fail where the code under test allocates.

namespace ze::testing {

enum AllocSite : unsigned {
  kHeapCreate = 1u << 0,
  kHeapAlloc = 1u << 1,  // HeapAlloc and growing HeapReAlloc
  kVirtualAlloc = 1u << 2,
  kGlobalAlloc = 1u << 3,  // GlobalAlloc, LocalAlloc, growing GlobalReAlloc
  kAnySite = 0xFu,
};

// After `skip` more allocations at one of `sites` succeed, the next `count`
// there fail (as memory being short). Process-wide.
void FailAllocations(unsigned sites, int count, int skip = 0);
void ClearAllocationFailures();
// How many injected failures are still to come.
int PendingAllocationFailures();

// The platform's side: true when this allocation is to fail.
bool ShouldFailAllocation(AllocSite site);

}  // namespace ze::testing
