// The pending store of the user paper list dialog: slot ids, growth and
// reuse.

#include <cstring>

#include <gtest/gtest.h>

#include "driver/common/dialogs/user_paper_dialog.h"
#include "driver/core/user_papers.h"
#include "platform/memory/test_hooks.h"

namespace {

UserPaperRecord Paper(SHORT id, WORD width) {
  UserPaperRecord r{};
  r.id.set(static_cast<WORD>(id));
  r.width.set(width);
  return r;
}

BYTE* Bytes(UserPaperRecord& r) { return reinterpret_cast<BYTE*>(&r); }

TEST(UserPaperStoreTest, ProvisionalIdsGrowthAndFreedSlotsReusedOnlyWhenAllAreHandedOut) {
  UserPaperStore store(sizeof(UserPaperRecord));
  for (int k = 0; k < 32; ++k) {
    UserPaperRecord r = Paper(0, static_cast<WORD>(1000 + k));
    ASSERT_EQ(store.Op(2, Bytes(r)), static_cast<SHORT>(~k));
  }
  EXPECT_EQ(store.capacity(), 32);
  // Slot 3 freed, then the 33rd record: the freed slot is taken first
  // because every slot was handed out.
  UserPaperRecord gone = Paper(~3, 0);
  EXPECT_EQ(store.Op(3, Bytes(gone)), 0);
  EXPECT_EQ(store.held(), 31);
  UserPaperRecord r = Paper(0, 2000);
  EXPECT_EQ(store.Op(2, Bytes(r)), static_cast<SHORT>(~3));
  EXPECT_EQ(store.capacity(), 32);
  // Full: the next grows the block by 16 slots and takes the first new one.
  r = Paper(0, 2001);
  EXPECT_EQ(store.Op(2, Bytes(r)), static_cast<SHORT>(~32));
  EXPECT_EQ(store.capacity(), 48);
  EXPECT_EQ(store.held(), 33);
  // Earlier records survive the move of the block.
  UserPaperRecord out{};
  ASSERT_EQ(store.Find(Bytes(out), ~5), 0);
  EXPECT_EQ(out.width.get(), 1005);
  // A freed slot that is not the last handed out stays free while fresh
  // slots remain.
  gone = Paper(~7, 0);
  store.Op(3, Bytes(gone));
  r = Paper(0, 2002);
  EXPECT_EQ(store.Op(2, Bytes(r)), static_cast<SHORT>(~33));
  EXPECT_EQ(store.Find(Bytes(out), ~7), -1);
}

TEST(UserPaperStoreTest, ReplaceKeepsTheIdAndAStoredPaperIsAddedWithItsOwn) {
  UserPaperStore store(sizeof(UserPaperRecord));
  UserPaperRecord stored = Paper(400, 1500);
  EXPECT_EQ(store.Op(1, Bytes(stored)), 400);  // not held yet: added with its id
  stored.width.set(1600);
  EXPECT_EQ(store.Op(1, Bytes(stored)), 400);
  EXPECT_EQ(store.held(), 1);
  UserPaperRecord out{};
  ASSERT_EQ(store.Find(Bytes(out), 400), 0);
  EXPECT_EQ(out.width.get(), 1600);
  ASSERT_EQ(store.Held().size(), 1u);
  EXPECT_EQ(store.Find(Bytes(out), 401), -1);
}

TEST(UserPaperStoreTest, AStoreThatCannotBeMadeOrGrownHoldsNothing) {
  UserPaperStore store(sizeof(UserPaperRecord));
  UserPaperRecord r = Paper(0, 1000);
  ze::testing::FailAllocations(ze::testing::kGlobalAlloc, 1);
  EXPECT_EQ(store.Op(2, Bytes(r)), 0);
  ze::testing::ClearAllocationFailures();
  for (int k = 0; k < 32; ++k) ASSERT_NE(store.Op(2, Bytes(r)), 0);
  ze::testing::FailAllocations(ze::testing::kGlobalAlloc, 1);
  EXPECT_EQ(store.Op(2, Bytes(r)), 0);
  ze::testing::ClearAllocationFailures();
  EXPECT_EQ(store.capacity(), 32);
  EXPECT_EQ(store.held(), 32);
}

}  // namespace
