/*
 * Exercises the global, heap and virtual memory calls, the hooks that inject allocation failures,
 * and streams over global objects. Besides the normal paths, the tests pass stale, foreign and
 * interior pointers on purpose and expect a refusal with a last-error code, not a crash. Many
 * checks therefore depend on order: an error is seeded before a call to show that the call sets
 * it, and a block is used again after a refused operation to show that it survived. Failures armed
 * through the hooks are consumed or cleared within their test.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/com/stream.h"
#include "platform/memory/memory.h"
#include "platform/memory/test_hooks.h"

TEST(GlobalMemory, MovableLockCountsNest) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h);  // movable: the handle is not the address
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(GlobalHandle(p), h);
  // The second lock raises the count to 2 and returns the same address.
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  // FALSE from GlobalUnlock is ambiguous: it means either that the count reached zero or that the
  // call failed. The last error decides, so it is seeded with another value to prove that NO_ERROR
  // is written.
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  // Locked: it may not move, so growing fails; unlocked it grows with zeros.
  GlobalLock(h);
  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE), nullptr);
  GlobalUnlock(h);
  // The fill marks the old 16 bytes, so that index 15 and index 16 show where the kept contents
  // end and the zeroed growth begins.
  std::memset(GlobalLock(h), 0xAB, 16);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalSize(h), 4096u);
  // The handle stays the same across the resize but the data may have moved, so the address is
  // fetched again.
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(p[15], 0xAB);
  EXPECT_EQ(p[16], 0);
  EXPECT_EQ(p[4095], 0);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, FixedHandleIsTheAddress) {
  HGLOBAL h = GlobalAlloc(GPTR, 8);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalHandle(h), h);
  EXPECT_EQ(static_cast<BYTE*>(h)[7], 0);
  // Without GMEM_MOVEABLE a fixed block cannot move to grow.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);
  // Here the flag permits the block to move, not a change of contents. After success the old
  // handle must not be used, so just the new one is freed.
  HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), 1u << 20);
  EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemory, BadAndDoubleFreesAreRefused) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  // GlobalFree returns null on success and the handle itself on failure. h keeps its stale value
  // on purpose, for the double-free case.
  ASSERT_EQ(GlobalFree(h), nullptr);
  struct Case {
    const char* name;
    HGLOBAL handle;
  };
  int on_stack = 0;
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 32);
  const Case cases[] = {
      {"double free", h},
      {"stack address", &on_stack},
      {"inside a block", static_cast<BYTE*>(fixed) + 4},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(GlobalFree(c.handle), c.handle) << c.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << c.name;
    EXPECT_EQ(GlobalSize(c.handle), 0u) << c.name;
    EXPECT_EQ(GlobalLock(c.handle), nullptr) << c.name;
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  // The block is still whole after the refused free of an address inside it.
  EXPECT_EQ(GlobalFree(fixed), nullptr);
}

TEST(GlobalMemory, ZeroSizedMovableHasNoData) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(h, nullptr);
  // A null lock is no allocation failure here: the handle is valid but has no memory until the
  // resize below gives it some under the same handle.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_NE(GlobalLock(h), nullptr);
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(Heap, BlocksBelongToTheirHeap) {
  HANDLE a = HeapCreate(0, 0, 0);
  HANDLE b = HeapCreate(0, 0, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  auto* p = static_cast<BYTE*>(HeapAlloc(a, HEAP_ZERO_MEMORY, 100));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[99], 0);
  EXPECT_EQ(HeapSize(a, 0, p), 100u);
  // HeapSize signals failure with the largest SIZE_T, since 0 is a valid block size.
  EXPECT_EQ(HeapSize(b, 0, p), static_cast<SIZE_T>(-1));
  EXPECT_FALSE(HeapFree(b, 0, p));  // wrong heap
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // An address inside the block is refused even by the right heap, and p stays usable for the
  // resize below.
  EXPECT_FALSE(HeapFree(a, 0, p + 1));
  EXPECT_TRUE(HeapFree(a, 0, nullptr));

  std::memset(p, 7, 100);
  // The flag zeroes just the growth: index 99 keeps its 7 and index 100 starts the zeros.
  p = static_cast<BYTE*>(HeapReAlloc(a, HEAP_ZERO_MEMORY, p, 100000));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[99], 7);
  EXPECT_EQ(p[100], 0);
  EXPECT_EQ(p[99999], 0);
  EXPECT_EQ(HeapSize(a, 0, p), 100000u);
  // The block cannot reach 100 MiB where it stands, so the call fails and leaves p valid for the
  // free that follows.
  EXPECT_EQ(HeapReAlloc(a, HEAP_REALLOC_IN_PLACE_ONLY, p, 100u << 20), nullptr);
  EXPECT_TRUE(HeapFree(a, 0, p));
  EXPECT_FALSE(HeapFree(a, 0, p));  // double free

  // Destroying a heap releases what it still holds (LeakSanitizer checks).
  ASSERT_NE(HeapAlloc(b, 0, 1 << 20), nullptr);
  EXPECT_TRUE(HeapDestroy(b));
  EXPECT_FALSE(HeapDestroy(b));
  EXPECT_EQ(HeapAlloc(b, 0, 1), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // The process heap cannot be destroyed by a caller.
  EXPECT_FALSE(HeapDestroy(GetProcessHeap()));
  EXPECT_TRUE(HeapDestroy(a));
}

TEST(Heap, ProcessHeapsListAndCompact) {
  HANDLE mine = HeapCreate(0, 0, 0);
  // A count of 0 with no array asks how many heaps there are. At least two exist: the process
  // heap, which is listed first, and the one just created.
  DWORD n = GetProcessHeaps(0, nullptr);
  ASSERT_GE(n, 2u);
  std::vector<HANDLE> heaps(n);
  EXPECT_EQ(GetProcessHeaps(n, heaps.data()), n);
  EXPECT_EQ(heaps[0], GetProcessHeap());
  EXPECT_NE(std::find(heaps.begin(), heaps.end(), mine), heaps.end());
  for (HANDLE h : heaps) {
    // HeapCompact returning 0 could also mean failure, so the seeded error has to be replaced by
    // NO_ERROR.
    SetLastError(ERROR_INVALID_DATA);
    EXPECT_EQ(HeapCompact(h, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  }
  HeapDestroy(mine);
  EXPECT_EQ(GetProcessHeaps(0, nullptr), n - 1);
}

// Big blocks are mappings of their own, kept for reuse once released: a
// reused one must come back zeroed when asked, and resizing must keep the
// contents across the boundary between the two kinds of block.
TEST(Heap, BigBlocksAreReusedAndResizedWhole) {
  constexpr SIZE_T kBig = SIZE_T{32} << 20;
  HANDLE h = HeapCreate(0, 0, 0);
  ASSERT_NE(h, nullptr);
  auto* a = static_cast<BYTE*>(HeapAlloc(h, 0, kBig));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(HeapSize(h, 0, a), kBig);
  // Dirties the whole block, so that a reused mapping handed out without clearing would show 0xA5
  // in the checks below.
  std::memset(a, 0xA5, kBig);
  EXPECT_TRUE(HeapFree(h, 0, a));
  // Keeping the mapping for reuse must not make the old address count as allocated.
  EXPECT_FALSE(HeapFree(h, 0, a));
  auto* z = static_cast<BYTE*>(HeapAlloc(h, HEAP_ZERO_MEMORY, kBig));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z[0], 0);
  EXPECT_EQ(z[kBig / 2], 0);
  EXPECT_EQ(z[kBig - 1], 0);

  // Small to big, big to bigger, big back down in place: the bytes stay.
  auto* s = static_cast<BYTE*>(HeapAlloc(h, 0, 1000));
  ASSERT_NE(s, nullptr);
  // The pattern wraps at a byte: i = 37 gives 259, stored as 3. A shifted or partial copy would
  // therefore show.
  for (int i = 0; i < 1000; ++i) s[i] = static_cast<BYTE>(i * 7);
  // Index kBig is the last byte of the new size and lies far beyond the 1000 copied ones, so it
  // has to be zero.
  auto* g = static_cast<BYTE*>(HeapReAlloc(h, HEAP_ZERO_MEMORY, s, kBig + 1));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(HeapSize(h, 0, g), kBig + 1);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(g[i], static_cast<BYTE>(i * 7)) << i;
  EXPECT_EQ(g[kBig], 0);
  g = static_cast<BYTE*>(HeapReAlloc(h, 0, g, 2 * kBig));
  ASSERT_NE(g, nullptr);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(g[i], static_cast<BYTE>(i * 7)) << i;
  // Writing the last byte proves that the doubled size is really backed by memory.
  g[2 * kBig - 1] = 1;
  // Shrinking to 10 bytes keeps the address even though the new size alone would suit a small
  // block.
  BYTE* shrunk = static_cast<BYTE*>(HeapReAlloc(h, 0, g, 10));
  EXPECT_EQ(shrunk, g);
  EXPECT_EQ(HeapSize(h, 0, g), 10u);
  EXPECT_EQ(g[9], static_cast<BYTE>(9 * 7));
  EXPECT_TRUE(HeapFree(h, 0, g));

  EXPECT_TRUE(HeapDestroy(h));  // releases z with the heap
  EXPECT_EQ(HeapCompact(GetProcessHeap(), 0), 0u);
}

TEST(Heap, FixedMaximumIsKept) {
  HANDLE h = HeapCreate(0, 0, 1000);
  void* a = HeapAlloc(h, 0, 600);
  ASSERT_NE(a, nullptr);
  // 600 + 600 = 1200 exceeds the maximum of 1000. Freeing the first block gives its share back, so
  // the same request then succeeds.
  EXPECT_EQ(HeapAlloc(h, 0, 600), nullptr);
  HeapFree(h, 0, a);
  EXPECT_NE(HeapAlloc(h, 0, 600), nullptr);
  HeapDestroy(h);
}

TEST(AllocationFailures, InjectedAtTheNamedSitesOnly) {
  using namespace ze::testing;
  HANDLE h = HeapCreate(0, 0, 0);
  // One failure after one skipped call: the first heap allocation succeeds, the second fails and
  // the third succeeds again.
  FailAllocations(kHeapAlloc, 1, /*skip=*/1);
  void* first = HeapAlloc(h, 0, 10);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(GlobalFree(GlobalAlloc(GPTR, 4)), reinterpret_cast<HGLOBAL>(1));  // other site unaffected
  EXPECT_EQ(HeapAlloc(h, 0, 10), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(PendingAllocationFailures(), 0);
  void* again = HeapAlloc(h, 0, 10);
  EXPECT_NE(again, nullptr);

  // The sites are combined as a mask and share the count of 2: HeapCreate uses up one failure and
  // VirtualAlloc the other, so the next HeapCreate works.
  FailAllocations(kHeapCreate | kVirtualAlloc, 2);
  EXPECT_EQ(HeapCreate(0, 0, 0), nullptr);
  EXPECT_EQ(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
  HANDLE h2 = HeapCreate(0, 0, 0);
  EXPECT_NE(h2, nullptr);
  HeapDestroy(h2);

  FailAllocations(kGlobalAlloc, 5);
  // Discards the five armed failures before one is used, so the allocation below succeeds.
  ClearAllocationFailures();
  HGLOBAL g = GlobalAlloc(GHND, 4);
  EXPECT_NE(g, nullptr);
  GlobalFree(g);
  HeapDestroy(h);
}

TEST(VirtualMemory, ReserveCommitRelease) {
  const SIZE_T size = 21u << 20;  // above the size where pools go to VirtualAlloc
  auto* p = static_cast<BYTE*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  p[size - 1] = 1;
  // MEM_RELEASE takes back a whole reservation: it wants the base address and a size of 0.
  EXPECT_FALSE(VirtualFree(p + 4096, 0, MEM_RELEASE));  // not the base
  EXPECT_FALSE(VirtualFree(p, size, MEM_RELEASE));      // size must be 0
  EXPECT_TRUE(VirtualFree(p, 0, MEM_RELEASE));
  EXPECT_FALSE(VirtualFree(p, 0, MEM_RELEASE));

  // Reserve first, commit a part later.
  auto* r = static_cast<BYTE*>(VirtualAlloc(nullptr, 1 << 20, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(r, nullptr);
  // The 100 bytes are rounded up to whole pages, which is why decommitting 4096 bytes below covers
  // them.
  ASSERT_EQ(VirtualAlloc(r + 8192, 100, MEM_COMMIT, PAGE_READWRITE), r + 8192);
  r[8192 + 99] = 5;
  // The reservation is 1 MiB, so an offset of 2 MiB lies beyond its end.
  EXPECT_EQ(VirtualAlloc(r + (2 << 20), 100, MEM_COMMIT, PAGE_READWRITE), nullptr);  // outside
  EXPECT_TRUE(VirtualFree(r + 8192, 4096, MEM_DECOMMIT));
  ASSERT_EQ(VirtualAlloc(r + 8192, 100, MEM_COMMIT, PAGE_READWRITE), r + 8192);
  EXPECT_EQ(r[8192 + 99], 0);  // decommitted pages come back zeroed
  EXPECT_TRUE(VirtualFree(r, 0, MEM_RELEASE));

  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE), nullptr);
}

TEST(HGlobalStream, BytesLandInTheGlobalObject) {
  IStream* s = nullptr;
  // With no handle given the stream allocates its own object, and TRUE makes the last Release free
  // it. The handle fetched below is borrowed and must not be freed here.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  ULONG n;
  ASSERT_EQ(s->Write("<ticket/>", 9, &n), S_OK);
  HGLOBAL g = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(s, &g), S_OK);
  // The object may be larger than what was written, so its size is just a lower bound.
  ASSERT_GE(GlobalSize(g), 9u);
  EXPECT_EQ(std::memcmp(GlobalLock(g), "<ticket/>", 9), 0);
  GlobalUnlock(g);
  LARGE_INTEGER zero{};
  // Writing left the position at 9, so it is moved back to read the data. Asking for 16 bytes then
  // yields 9 and still S_OK.
  ASSERT_EQ(s->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
  char buf[16] = {};
  ASSERT_EQ(s->Read(buf, sizeof buf, &n), S_OK);
  EXPECT_EQ(n, 9u);
  s->Release();
  EXPECT_EQ(GlobalSize(g), 0u);  // freed with the stream

  // Over an existing object that the caller keeps.
  HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE, 3);
  std::memcpy(GlobalLock(mine), "abc", 3);
  GlobalUnlock(mine);
  // FALSE leaves ownership with the caller, so the object outlives the stream. The new stream
  // starts at position 0 and takes its length of 3 from the object.
  ASSERT_EQ(CreateStreamOnHGlobal(mine, FALSE, &s), S_OK);
  ASSERT_EQ(s->Read(buf, 8, &n), S_OK);
  EXPECT_EQ(n, 3u);
  s->Release();
  EXPECT_EQ(GlobalSize(mine), 3u);
  GlobalFree(mine);
}

// One owner frees the object once; a move hands it on.
TEST(GlobalMemory, GlobalBlockFreesOnce) {
  HGLOBAL raw = GlobalAlloc(GPTR, 16);
  ASSERT_NE(raw, nullptr);
  {
    ze::GlobalBlock a(raw);
    // The move empties a, so when the scope ends b frees the block and a has nothing to free.
    ze::GlobalBlock b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
  }
  SetLastError(0);
  EXPECT_EQ(GlobalFree(raw), raw);  // already freed by its owner
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ze::GlobalBlock c(GlobalAlloc(GPTR, 8));
  // release gives the handle up without freeing it, so the caller has to free it.
  HGLOBAL kept = c.release();
  EXPECT_FALSE(c);
  EXPECT_EQ(GlobalFree(kept), nullptr);
}
