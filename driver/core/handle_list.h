#pragma once
// HandleList: a doubly linked list of individually allocated, zero-filled
// items of one size (movable global memory, reached only by locking their
// handle), with a stack of iterators so that a loop over a list may run
// inside another loop over the same list. Every user-interface module keeps
// its watermark, overlay, font-substitution and paper tables in such lists.

#include <vector>

#include "platform/base/types.h"

struct HandleListIterator;

// The list head, embedded in its owner; a zeroed head with an item size is
// an empty list.
struct HandleList {
  DWORD itemSize;  // of every item, its two links included
  LONG count;
  HGLOBAL first;
  HGLOBAL last;
  HandleListIterator* iterators;  // top of the stack
  HGLOBAL current;                // last added or moved to the front
  void* reserved;
};
static_assert(sizeof(HandleList) == 48);

// Every item begins with its links; the owner's record follows.
struct HandleListLinks {
  HGLOBAL next;
  HGLOBAL prev;
};

// The iterator flags.
constexpr WORD kHandleListRepeat = 0x1;   // the next step returns the current item again
constexpr WORD kHandleListForward = 0x2;  // first to last; otherwise last to first

struct HandleListIterator {
  HandleListIterator* below;
  HGLOBAL item;
  void* data;  // the current item's locked contents
  WORD flags;
};

HandleList* HandleListInit(HandleList* list, DWORD itemSize);
// A new zeroed item appended at the end; null for a null head or when
// memory runs out.
HGLOBAL HandleListAddItem(HandleList* list);
void HandleListAppendItem(HandleList* list, HGLOBAL item);
void HandleListInsertAtHead(HandleList* list, HGLOBAL item);
// Joins the item's neighbours; its own links stay as they were.
void HandleListUnlink(HandleList* list, HGLOBAL item);
int HandleListContains(HandleList* list, HGLOBAL item);
int HandleListDeleteItem(HandleList* list, HGLOBAL item);
int HandleListMoveToFront(HandleList* list, HGLOBAL item);
// The items' handles in list order (an item that cannot be locked ends
// the walk), for loops that change the list while they walk it.
std::vector<HGLOBAL> HandleListItems(const HandleList* list);
// Frees every item and keeps the item size. 0 when an item cannot be
// locked: the items not yet freed stay in the list, which stays whole.
int HandleListClear(HandleList* list);

// Loops: HandleListBeginIteration, HandleListFirst, HandleListNext until
// null, HandleListEndIteration. HandleListFirst sets forward order and takes
// one step; when that step finds nothing it ends the iteration itself, so
// callers may also repeat HandleListFirst until it answers null and never
// call HandleListEndIteration. HandleListNext never ends an iteration.
int HandleListBeginIteration(HandleList* list);
void* HandleListFirst(HandleList* list);
void* HandleListNext(HandleList* list);
int HandleListEndIteration(HandleList* list);
