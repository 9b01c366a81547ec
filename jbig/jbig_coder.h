#pragma once
// T.82 (JBIG1) coding of the stripes of one bi-level plane at the lowest
// resolution: two-line template, typical prediction (TPBON), the arithmetic
// coder of the standard, stripes closed with SDNORM.

#include <cstddef>
#include <cstdint>

#include "jbig/jbig_chunks.h"

namespace jbig {

// The lines of one stripe. Lines above the image are zero lines; a stripe
// never holds lines past the image's last line.
struct StripeLines {
  const BYTE* above2;  // line y0 - 2
  const BYTE* above1;  // line y0 - 1
  const BYTE* first;   // line y0
  size_t stride;       // bytes from one line to the next
  uint32_t count;
};

// A context's probability state as one word of the coder's state table.
using ContextState = uint64_t;

struct CoderRegisters;
struct CodeStream;

class StripeCoder {
 public:
  // width in pixels (>= 1); tx = 0 keeps the template's default AT pixel,
  // tx >= 5 moves it tx pixels to the left on the current line; tx 1..4 would
  // put it on a pixel the template holds, and it then reads 0.
  StripeCoder(uint32_t width, BYTE tx);

  // Codes one stripe into out: the coded data, trailing zeros trimmed, then
  // ESC SDNORM. The context states carry over from stripe to stripe, as they
  // do in a decoder after SDNORM. firstStripe says the stripe starts the image.
  void codeStripe(const StripeLines& lines, bool firstStripe, ChunkList& out);

 private:
  template <bool kMovedAT>
  CoderRegisters codeLine(CoderRegisters r, const BYTE* line, const BYTE* above, CodeStream& out);
  template <bool kMovedAT>
  size_t whiteRunEnd(const BYTE* line, const BYTE* above, size_t k) const;
  bool linesEqual(const BYTE* a, const BYTE* b) const;
  // The first black pixel at or after x, or kNoPixel; pixels past the width are white.
  size_t nextBlack(const BYTE* line, size_t x) const;
  static constexpr size_t kNoPixel = SIZE_MAX;

  uint32_t width_;
  size_t bytesPerLine_;
  BYTE lastByteMask_;  // the pixels of the last byte that lie inside the image
  BYTE tx_;
  ContextState ST_[1024];  // context states, all starting at state 0 with MPS 0
};

}  // namespace jbig
