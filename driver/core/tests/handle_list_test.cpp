#include <vector>

#include <gtest/gtest.h>

#include "driver/core/handle_list.h"
#include "platform/memory/memory.h"

namespace {

struct Item {
  HandleListLinks links;
  int value;
};

HandleList MakeList(std::vector<int> values) {
  HandleList list;
  HandleListInit(&list, sizeof(Item));
  for (int v : values) {
    HGLOBAL h = HandleListAddItem(&list);
    static_cast<Item*>(GlobalLock(h))->value = v;
    GlobalUnlock(h);
  }
  return list;
}

// One loop as the Part writes it: First, Next until null, End.
std::vector<int> Walk(HandleList& list) {
  std::vector<int> seen;
  if (!HandleListBeginIteration(&list)) return seen;
  void* p = HandleListFirst(&list);
  if (!p) return seen;  // an empty list ended the iteration itself
  for (; p; p = HandleListNext(&list)) seen.push_back(static_cast<Item*>(p)->value);
  HandleListEndIteration(&list);
  return seen;
}

HGLOBAL Nth(HandleList& list, int n) {
  HGLOBAL h = list.first;
  for (int i = 0; i < n && h; ++i) {
    HGLOBAL next = static_cast<Item*>(GlobalLock(h))->links.next;
    GlobalUnlock(h);
    h = next;
  }
  return h;
}

}  // namespace

TEST(HandleList, LoopsInBothCallerStylesAndNested) {
  HandleList empty = MakeList({});
  ASSERT_TRUE(HandleListBeginIteration(&empty));
  EXPECT_EQ(HandleListFirst(&empty), nullptr);
  EXPECT_EQ(empty.iterators, nullptr);  // no iterator left on the stack

  HandleList list = MakeList({1, 2, 3});
  // Nested loops over one list each see every item once, in order.
  std::vector<int> outer, inner;
  ASSERT_TRUE(HandleListBeginIteration(&list));
  for (void* p = HandleListFirst(&list); p; p = HandleListNext(&list)) {
    outer.push_back(static_cast<Item*>(p)->value);
    std::vector<int> again = Walk(list);
    inner.insert(inner.end(), again.begin(), again.end());
  }
  HandleListEndIteration(&list);
  EXPECT_EQ(outer, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(inner, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(list.iterators, nullptr);

  // Callers that repeat HandleListFirst: it steps on and ends the iteration
  // itself after the last item.
  std::vector<int> repeated;
  ASSERT_TRUE(HandleListBeginIteration(&list));
  while (void* p = HandleListFirst(&list)) repeated.push_back(static_cast<Item*>(p)->value);
  EXPECT_EQ(repeated, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(list.iterators, nullptr);
  // A next step after the end finds nothing rather than starting over.
  ASSERT_TRUE(HandleListBeginIteration(&list));
  HandleListFirst(&list);
  for (int i = 0; i < 3; ++i) HandleListNext(&list);
  EXPECT_EQ(HandleListNext(&list), nullptr);
  EXPECT_TRUE(HandleListEndIteration(&list));
  EXPECT_FALSE(HandleListEndIteration(&list));
  EXPECT_TRUE(HandleListClear(&list));
}

TEST(HandleList, DeleteMoveAndClear) {
  HandleList list = MakeList({1, 2, 3});
  HGLOBAL last = list.current;  // the item last added
  HGLOBAL second = Nth(list, 1);
  EXPECT_TRUE(HandleListDeleteItem(&list, second));
  EXPECT_EQ(list.current, last);  // another item's deletion leaves it
  EXPECT_FALSE(HandleListDeleteItem(&list, second));  // no longer in the list
  EXPECT_TRUE(HandleListDeleteItem(&list, last));
  EXPECT_EQ(list.current, nullptr);
  EXPECT_EQ(Walk(list), std::vector<int>{1});

  // Moving the only item to the front changes nothing.
  HGLOBAL only = list.first;
  EXPECT_TRUE(HandleListMoveToFront(&list, only));
  EXPECT_EQ(list.first, only);
  EXPECT_EQ(list.last, only);
  EXPECT_EQ(list.count, 1);
  HGLOBAL stranger = GlobalAlloc(GHND, sizeof(Item));
  EXPECT_FALSE(HandleListMoveToFront(&list, stranger));
  GlobalFree(stranger);

  // Clear keeps the item size.
  EXPECT_TRUE(HandleListClear(&list));
  EXPECT_EQ(list.count, 0);
  HGLOBAL h = HandleListAddItem(&list);
  EXPECT_EQ(GlobalSize(h), sizeof(Item));
  EXPECT_TRUE(HandleListClear(&list));
  EXPECT_EQ(HandleListInit(nullptr, 8), nullptr);
  EXPECT_EQ(HandleListAddItem(nullptr), nullptr);
}

TEST(HandleList, AClearThatStopsLeavesOnlyLiveItems) {
  HandleList list = MakeList({1, 2, 3});
  HGLOBAL first = list.first, second = Nth(list, 1), third = list.last;
  // The second item cannot be locked any more (freed behind the list's back).
  HGLOBAL next_of_second = third;
  GlobalFree(second);
  EXPECT_FALSE(HandleListClear(&list));
  // The first item was freed and is no longer named by the head.
  EXPECT_EQ(GlobalSize(first), 0u);
  EXPECT_EQ(list.first, second);
  EXPECT_EQ(list.count, 2);
  EXPECT_NE(GlobalSize(next_of_second), 0u);
  GlobalFree(third);
}
