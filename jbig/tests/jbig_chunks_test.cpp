// The chunk list of one stripe: 2047 bytes a chunk, and the trailing-zero rule.

#include "jbig/jbig_chunks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Follows pNext from the first chunk and takes cbData bytes of each, not the whole 2048-byte
// array. The sizes are appended to the caller's vector, so a vector used twice has to be cleared
// in between.
Bytes Collect(const jbig::ChunkList& list, std::vector<DWORD>* sizes = nullptr) {
  Bytes all;
  for (const JBIGlibChunk* c = list.first(); c; c = c->pNext) {
    all.insert(all.end(), c->abData, c->abData + c->cbData);
    if (sizes) sizes->push_back(c->cbData);
  }
  return all;
}

TEST(JbigChunks, FiveThousandBytesComeAs2047And2047And906) {
  jbig::ChunkList list;
  // The values run from 1 to 251, so neither 0x00 nor 0xFF occurs, and since 251 does not divide
  // 2047 each chunk starts at a different point of the pattern.
  for (int i = 0; i < 5000; ++i) list.put(static_cast<BYTE>(i % 251 + 1));
  std::vector<DWORD> sizes;
  const Bytes all = Collect(list, &sizes);
  EXPECT_EQ(sizes, (std::vector<DWORD>{2047, 2047, 906}));
  EXPECT_EQ(list.total(), 5000u);
  EXPECT_EQ(all.size(), 5000u);
  EXPECT_EQ(all[4999], 4999 % 251 + 1);
  EXPECT_EQ(list.first()->pLast->cbData, 906u);
}

struct TrimCase {
  const char* name;
  Bytes in;
  Bytes out;
};

TEST(JbigChunks, TrailingZeroRule) {
  // A run of trailing zeros shrinks to one, but a 0x00 right after 0xFF is a stuffing byte and
  // stays besides: 0xFF and three zeros keep two of them.
  const TrimCase cases[] = {
      {"NoZeros", {0x12, 0x34}, {0x12, 0x34}},
      {"OneZero", {0x12, 0x00}, {0x12, 0x00}},
      {"SeveralZeros", {0x12, 0x00, 0x00, 0x00}, {0x12, 0x00}},
      {"StuffedFFAlone", {0x12, 0xFF, 0x00}, {0x12, 0xFF, 0x00}},
      {"ZerosAfterStuffedFF", {0x12, 0xFF, 0x00, 0x00, 0x00}, {0x12, 0xFF, 0x00, 0x00}},
      {"OnlyZeros", {0x00, 0x00, 0x00}, {0x00}},
      {"Empty", {}, {}},
      {"InnerZerosStay", {0x00, 0x05, 0x00, 0x07}, {0x00, 0x05, 0x00, 0x07}},
  };
  for (const TrimCase& c : cases) {
    jbig::ChunkList list;
    for (uint8_t b : c.in) list.put(b);
    list.trimTrailingZeros();
    EXPECT_EQ(Collect(list), c.out) << c.name;
    EXPECT_EQ(list.total(), c.out.size()) << c.name;
  }
}

// Zeros that fill whole chunks go with their chunks.
TEST(JbigChunks, TrimUnlinksChunksThatBecomeEmpty) {
  jbig::ChunkList list;
  for (DWORD i = 0; i < kJBIGlibChunkCapacity; ++i) list.put(0x5A);
  list.put(0xFF);
  // The 0xFF opens the second chunk, 2046 zeros fill it and the other 3954 take two more chunks;
  // trimming leaves 2047 + 3 = 2050 bytes in two.
  for (int i = 0; i < 6000; ++i) list.put(0x00);
  list.trimTrailingZeros();
  std::vector<DWORD> sizes;
  const Bytes all = Collect(list, &sizes);
  EXPECT_EQ(sizes, (std::vector<DWORD>{2047, 3}));
  EXPECT_EQ(list.total(), 2050u);
  EXPECT_EQ(Bytes(all.end() - 3, all.end()), (Bytes{0xFF, 0x00, 0x00}));
  EXPECT_EQ(list.first()->pLast, list.first()->pNext);
  EXPECT_EQ(list.first()->pNext->pNext, nullptr);

  jbig::ChunkList zeros;
  for (int i = 0; i < 5000; ++i) zeros.put(0x00);
  zeros.trimTrailingZeros();
  sizes.clear();
  EXPECT_EQ(Collect(zeros, &sizes), Bytes{0x00});
  EXPECT_EQ(sizes, std::vector<DWORD>{1});
  EXPECT_EQ(zeros.first()->pLast, zeros.first());
}

}  // namespace
