/*
 * Keeps a doubly linked list whose items are movable global memory blocks, so links hold handles
 * and are read or written only while the item is locked. The add, insert and unlink routines
 * relink neighbours through short locks; delete and move first walk the list to prove that the
 * item belongs to it. Iterators form a stack on the list head, and steps act on the top one, which
 * keeps its current item locked until the next step or the end of the iteration.
 */
#include "driver/core/handle_list.h"

#include <cstring>

#include "platform/memory/memory.h"

namespace {

// Set once a step found no successor: later steps find none either, instead
// of starting over.
constexpr WORD kIterationDone = 0x8000;

// A non-null result leaves the item locked, so the caller owes one GlobalUnlock.
HandleListLinks* Links(HGLOBAL item) { return static_cast<HandleListLinks*>(GlobalLock(item)); }

// Sets one link of an item through a short lock.
void SetNext(HGLOBAL item, HGLOBAL next) {
  if (HandleListLinks* l = Links(item)) {
    l->next = next;
    GlobalUnlock(item);
  }
}

void SetPrev(HGLOBAL item, HGLOBAL prev) {
  if (HandleListLinks* l = Links(item)) {
    l->prev = prev;
    GlobalUnlock(item);
  }
}

// Copies the links out so that no lock on the item is held while its neighbours are changed.
bool ReadLinks(HGLOBAL item, HandleListLinks& out) {
  HandleListLinks* l = Links(item);
  if (!l) return false;
  out = *l;
  GlobalUnlock(item);
  return true;
}

}  // namespace

// Forgets, without freeing, whatever items and iterators the head held, so it suits a new head or
// one already emptied.
HandleList* HandleListInit(HandleList* list, DWORD itemSize) {
  if (!list) return nullptr;
  std::memset(list, 0, sizeof *list);
  list->itemSize = itemSize;
  return list;
}

HGLOBAL HandleListAddItem(HandleList* list) {
  if (!list) return nullptr;
  // The block must at least hold the two links: an item size of 4 still allocates 16 bytes with
  // 8-byte handles.
  SIZE_T size = list->itemSize < sizeof(HandleListLinks) ? sizeof(HandleListLinks) : list->itemSize;
  HGLOBAL item = GlobalAlloc(GHND, size);
  if (!item) return nullptr;
  // Counting happens here because append, insert and unlink leave the count alone, which lets an
  // item be moved without changing it.
  ++list->count;
  HandleListAppendItem(list, item);
  return item;
}

void HandleListAppendItem(HandleList* list, HGLOBAL item) {
  if (!list || !item) return;
  if (HandleListLinks* l = Links(item)) {
    l->next = nullptr;
    l->prev = list->last;
    GlobalUnlock(item);
  }
  if (list->last)
    SetNext(list->last, item);
  else
    list->first = item;
  // Runs after the branch above, which still needs the old last item to attach the new one behind
  // it.
  list->last = item;
  list->current = item;
}

void HandleListInsertAtHead(HandleList* list, HGLOBAL item) {
  if (!list || !item) return;
  if (HandleListLinks* l = Links(item)) {
    l->next = list->first;
    l->prev = nullptr;
    GlobalUnlock(item);
  }
  if (list->first)
    SetPrev(list->first, item);
  else
    list->last = item;
  list->first = item;
  list->current = item;
}

// With A, B, C, unlinking B gives A.next = C and C.prev = A; unlinking a sole item empties both
// ends of the head. The count and the current item are left to the caller.
void HandleListUnlink(HandleList* list, HGLOBAL item) {
  HandleListLinks links;
  if (!list || !item || !ReadLinks(item, links)) return;
  if (links.prev)
    SetNext(links.prev, links.next);
  else
    list->first = links.next;
  if (links.next)
    SetPrev(links.next, links.prev);
  else
    list->last = links.prev;
}

// Compares handles before locking, so a handle foreign to the list is never locked itself. The
// cost grows with the list's length.
int HandleListContains(HandleList* list, HGLOBAL item) {
  if (!list || !item) return 0;
  for (HGLOBAL at = list->first; at;) {
    if (at == item) return 1;
    HandleListLinks links;
    if (!ReadLinks(at, links)) return 0;
    at = links.next;
  }
  return 0;
}

// The membership test keeps the count right for a foreign or already removed handle. Iterators are
// not adjusted, so an open iteration must not stand on the item.
int HandleListDeleteItem(HandleList* list, HGLOBAL item) {
  if (!HandleListContains(list, item)) return 0;
  HandleListUnlink(list, item);
  --list->count;
  if (list->current == item) list->current = nullptr;
  GlobalFree(item);
  return 1;
}

int HandleListMoveToFront(HandleList* list, HGLOBAL item) {
  if (!HandleListContains(list, item)) return 0;
  HandleListUnlink(list, item);
  HandleListInsertAtHead(list, item);
  return 1;
}

int HandleListClear(HandleList* list) {
  if (!list) return 0;
  while (HGLOBAL item = list->first) {
    HandleListLinks links;
    if (!ReadLinks(item, links)) return 0;
    // Each item leaves the list before it is freed, so a stop here leaves
    // a head that names live items only.
    list->first = links.next;
    if (links.next)
      SetPrev(links.next, nullptr);
    else
      list->last = nullptr;
    if (list->current == item) list->current = nullptr;
    --list->count;
    GlobalFree(item);
  }
  // Resets the iterator stack too, so iterations over the list have to be ended before it is
  // cleared.
  HandleListInit(list, list->itemSize);
  return 1;
}

// The zeroed iterator stands on no item and runs backwards until HandleListFirst sets the forward
// flag. An inner loop must end before the outer one takes its next step.
int HandleListBeginIteration(HandleList* list) {
  if (!list) return 0;
  auto* it = static_cast<HandleListIterator*>(GlobalAlloc(GPTR, sizeof(HandleListIterator)));
  if (!it) return 0;
  it->below = list->iterators;
  list->iterators = it;
  return 1;
}

// The returned pointer stays valid until the next step or the end of the iteration, because the
// item remains locked that long.
void* HandleListNext(HandleList* list) {
  if (!list || !list->iterators) return nullptr;
  HandleListIterator* it = list->iterators;
  if (it->flags & kIterationDone) return nullptr;
  if (it->flags & kHandleListRepeat) {
    it->flags &= static_cast<WORD>(~kHandleListRepeat);
    return it->data;
  }
  const bool forward = it->flags & kHandleListForward;
  HGLOBAL successor;
  if (it->item) {
    auto* links = static_cast<HandleListLinks*>(it->data);
    // The successor is read before the unlock below, since the block may move once it is unlocked.
    successor = links ? (forward ? links->next : links->prev) : nullptr;
    GlobalUnlock(it->item);
  } else {
    successor = forward ? list->first : list->last;
  }
  it->item = successor;
  it->data = successor ? GlobalLock(successor) : nullptr;
  if (!it->data) {
    // Reached at the end of the list or when a lock fails. Without an item, HandleListEndIteration
    // has nothing to unlock.
    it->item = nullptr;
    it->flags |= kIterationDone;
  }
  return it->data;
}

// Continues from the iterator's position rather than restarting: with three items, calls one to
// three return them and the fourth returns null and pops the iterator. After a null, calling
// HandleListEndIteration would pop the enclosing loop's iterator instead.
void* HandleListFirst(HandleList* list) {
  if (!list || !list->iterators) return nullptr;
  list->iterators->flags |= kHandleListForward;
  void* data = HandleListNext(list);
  if (!data) HandleListEndIteration(list);
  return data;
}

int HandleListEndIteration(HandleList* list) {
  if (!list || !list->iterators) return 0;
  HandleListIterator* it = list->iterators;
  // A loop left early still holds its item's lock, which is released here.
  if (it->item) GlobalUnlock(it->item);
  list->iterators = it->below;
  GlobalFree(it);
  return 1;
}

std::vector<HGLOBAL> HandleListItems(const HandleList* list) {
  std::vector<HGLOBAL> items;
  for (HGLOBAL h = list ? list->first : nullptr; h;) {
    // The handle is stored before the lock is tried, so an item that cannot be locked is still the
    // last one returned.
    items.push_back(h);
    HandleListLinks links{};
    if (void* p = GlobalLock(h)) {
      std::memcpy(&links, p, sizeof links);
      GlobalUnlock(h);
    }
    h = links.next;
  }
  return items;
}
