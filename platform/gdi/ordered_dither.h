#pragma once
// The recursive (Bayer) ordered-dither matrix of 2^bits x 2^bits cells: each
// level interleaves four copies of the last, so the dots of a tint stay as far
// apart as the cell allows. The gray and Strata dither tables and the job
// information watermark's pattern are all made from it.

namespace ze {

// The turn of cell (x, y) among the 4^bits cells of the matrix, 0 first.
constexpr int BayerRank(int x, int y, int bits) {
  int rank = 0;
  for (int bit = 0; bit < bits; ++bit) {
    const int xb = ((x ^ y) >> bit) & 1, yb = (y >> bit) & 1;
    const int shift = 2 * (bits - 1 - bit);
    rank |= (yb << shift) | (xb << (shift + 1));
  }
  return rank;
}

// The 8-bit threshold of a cell of `rank` among `cells` ranks, 0 to 255.
constexpr unsigned char RankThreshold(int rank, int cells) {
  return static_cast<unsigned char>(255 * rank / (cells - 1));
}

static_assert(BayerRank(0, 0, 1) == 0 && BayerRank(1, 1, 1) == 1 && BayerRank(1, 0, 1) == 2 && BayerRank(0, 1, 1) == 3);

}  // namespace ze
