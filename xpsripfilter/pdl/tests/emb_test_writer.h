// A pixel writer that keeps what the pattern-tile brushes write.
#pragma once

#include <vector>

#include "xpsripfilter/pdl/output_writers.h"

namespace embtest {

struct Pixel {
  UINT value;  // colour word or ink
  BYTE alpha;
};

class CollectingWriter : public XPS_OutputWriter {
 public:
  // Refuses pixels beyond `limit` (all when negative).
  explicit CollectingWriter(long long limit = -1) : limit_(limit) {}
  bool AppendColorPixel(UINT value, BYTE alpha) override { return Take(value, alpha); }
  bool AppendMonoPixel(BYTE value, BYTE alpha) override { return Take(value, alpha); }
  bool AppendAlpha(BYTE alpha) override { return Take(0, alpha); }
  std::vector<Pixel> pixels;
  long long calls = 0;

 private:
  bool Take(UINT value, BYTE alpha)
  {
    ++calls;
    if (limit_ >= 0 && static_cast<long long>(pixels.size()) >= limit_) return false;
    pixels.push_back({value, alpha});
    return true;
  }
  long long limit_;
};

}  // namespace embtest
