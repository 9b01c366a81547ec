#pragma once
// The chunk list that carries one stripe's coded bytes to the callback.

#include "jbig/jbiglib.h"

namespace jbig {

// Owns the chunks of one stripe. Throws std::bad_alloc when a chunk cannot be
// had; the encoder turns that into its failure report.
class ChunkList {
 public:
  ChunkList();
  ~ChunkList();
  ChunkList(const ChunkList&) = delete;
  ChunkList& operator=(const ChunkList&) = delete;

  void put(BYTE b) {
    if (tail_->cbData == kJBIGlibChunkCapacity) grow();
    tail_->abData[tail_->cbData++] = b;
    ++total_;
  }

  // Drops the trailing 0x00 bytes (a decoder reads zeros past the end anyway),
  // then puts back what keeps the data decodable: the stuffing byte of a final
  // 0xFF, and one 0x00 when anything else was dropped.
  void trimTrailingZeros();

  const JBIGlibChunk* first() const { return first_; }
  DWORD total() const { return total_; }

 private:
  void grow();

  JBIGlibChunk* first_;
  JBIGlibChunk* tail_;
  DWORD total_ = 0;
};

}  // namespace jbig
