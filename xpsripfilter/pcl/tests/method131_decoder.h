#pragma once
// A method-131 decoder written from the format description alone, for tests.

#include <cstddef>
#include <vector>

#include "platform/base/types.h"

namespace zepxps::testing_decoder {

using Bytes = std::vector<BYTE>;

// An independent decoder of the coded format. `phased` selects the band
// coder's cache (indexed by the column's phase in its row, modulo 15) over
// the row coder's nibble-only cache. State carries over from row to row.
class Method131Decoder {
 public:
  Method131Decoder(size_t rowBytes, bool phased) : prev_(rowBytes, 0), phased_(phased) {}

  BYTE Predict(size_t column, BYTE u) const { return mode_ ? u : Cache(column, u); }

  void Learn(size_t column, BYTE c, BYTE u)
  {
    const BYTE before = Cache(column, u);
    low_[Index(column, u & 0x0F)] = c & 0x0F;
    high_[Index(column, u >> 4)] = c >> 4;
    if (c == before)
      mode_ = 0;
    else if (c == u)
      mode_ = 1;
  }

  // Decodes one row from *pos; false on malformed code.
  bool DecodeRow(const Bytes& code, size_t* pos, Bytes* row)
  {
    const size_t n = prev_.size();
    row->assign(n, 0);
    size_t k = 0, p = *pos;
    while (k < n) {
      if (p >= code.size()) return false;
      const BYTE control = code[p++];
      const size_t literals = (control >> 5) + 1;
      size_t run = control & 31;
      if (run == 31) {
        BYTE b;
        do {
          if (p >= code.size()) return false;
          b = code[p++];
          run += b;
        } while (b == 255);
      }
      if (k + run + literals > n || p + literals > code.size()) return false;
      for (size_t i = 0; i < run; ++i, ++k) {
        const BYTE c = Predict(k, prev_[k]);
        (*row)[k] = prev_[k] = c;
      }
      for (size_t i = 0; i < literals; ++i, ++k) {
        const BYTE c = code[p++];
        Learn(k, c, prev_[k]);
        (*row)[k] = prev_[k] = c;
      }
    }
    *pos = p;
    return true;
  }

  const Bytes& Previous() const { return prev_; }

 private:
  size_t Index(size_t column, unsigned nibble) const { return phased_ ? ((column % 15) << 4 | nibble) : nibble; }
  BYTE Cache(size_t column, BYTE u) const
  {
    return static_cast<BYTE>(high_[Index(column, u >> 4)] << 4 | low_[Index(column, u & 0x0F)]);
  }

  BYTE low_[256] = {};
  BYTE high_[256] = {};
  BYTE mode_ = 0;
  Bytes prev_;
  bool phased_;
};

}  // namespace zepxps::testing_decoder
