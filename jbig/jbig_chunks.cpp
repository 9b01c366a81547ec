/*
 * Holds a stripe's coded bytes in a doubly linked chain that grows and shrinks at its tail; the
 * head chunk stays until destruction, and its pLast is kept equal to tail_.
 */
#include "jbig/jbig_chunks.h"

#include <new>

#include "platform/memory/memory.h"

namespace jbig {
namespace {

// GPTR zeroes the block, so a new chunk starts with cbData 0 and null links.
JBIGlibChunk* NewChunk() {
  void* p = GlobalAlloc(GPTR, sizeof(JBIGlibChunk));
  if (!p) throw std::bad_alloc();
  return static_cast<JBIGlibChunk*>(p);
}

}  // namespace

ChunkList::ChunkList() : first_(NewChunk()), tail_(first_) { first_->pLast = first_; }

ChunkList::~ChunkList() {
  for (JBIGlibChunk* c = first_; c;) {
    JBIGlibChunk* next = c->pNext;
    GlobalFree(c);
    c = next;
  }
}

void ChunkList::grow() {
  // The callback's count is 32-bit; a stripe that would pass it fails like an
  // allocation rather than wrapping.
  if (total_ >= 0xFFFFFFF0u) throw std::bad_alloc();
  JBIGlibChunk* c = NewChunk();
  c->pPrev = tail_;
  tail_->pNext = c;
  tail_ = c;
  first_->pLast = c;
}

void ChunkList::trimTrailingZeros() {
  DWORD removed = 0;
  for (;;) {
    while (tail_->cbData != 0 && tail_->abData[tail_->cbData - 1] == 0x00) {
      --tail_->cbData;
      --total_;
      ++removed;
    }
    // An emptied head stays, since put() needs a tail.
    if (tail_->cbData != 0 || tail_ == first_) break;
    JBIGlibChunk* empty = tail_;
    tail_ = empty->pPrev;
    tail_->pNext = nullptr;
    first_->pLast = tail_;
    GlobalFree(empty);
  }
  if (removed == 0) return;
  // FF 00 00 00 drops three zeros and ends as FF 00 00; 12 00 00 ends as 12 00.
  if (tail_->cbData != 0 && tail_->abData[tail_->cbData - 1] == 0xFF) {
    put(0x00);
    --removed;
  }
  if (removed != 0) put(0x00);
}

}  // namespace jbig
