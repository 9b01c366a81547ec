// The vector forms of the inverse DCT and the sample kernels against their
// general forms, sample for sample: blocks whose dequantised coefficients or
// workspace sit just inside and just beyond 16 bits (where the vector
// transform changes its arithmetic), wrapping products, sparse blocks, and
// every row length's tail.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "xpsripfilter/image/jpeg_idct.h"

namespace {

struct Lcg {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  int32_t In(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
};

struct BlockCase {
  const char* name;
  int32_t coefficientLimit;  // coefficients in -limit..limit
  int32_t quantLimit;        // quantisation values in 1..limit
  int nonZero;               // coefficients set per block (the rest zero)
  bool lowOnly;              // only rows 0..3 and columns 0..3
};

const BlockCase kBlocks[] = {
    {"photo", 60, 40, 10, false},
    {"photo_low", 200, 16, 6, true},
    {"dense", 1023, 255, 64, false},
    {"word_edge", 4, 32767, 5, false},          // products around +-32768
    {"workspace_edge", 2048, 8, 3, true},        // inputs fit, workspace near 16 bits
    {"wrapping", 32767, 65535, 64, false},        // products beyond 32 bits
    {"dc_heavy", 32767, 4, 1, true},
};

void ExpectSameBlock(const int32_t* coefficients, const int32_t* quant, uint32_t shift) {
  int32_t general[8 * 10], vector[8 * 10];
  const bool narrowGeneral = JpegIdctBlockGeneral(coefficients, quant, shift, general, 10);
  const bool narrowVector = JpegIdctBlockAvx2(coefficients, quant, shift, vector, 10);
  EXPECT_EQ(narrowGeneral, narrowVector);
  for (int r = 0; r < 8; ++r)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(general[r * 10 + x], vector[r * 10 + x]) << "row " << r << " column " << x;
}

TEST(JpegIdctForms, VectorTransformGivesTheGeneralSamples) {
  if (!JpegVectorUnitAvailable()) GTEST_SKIP() << "no vector unit on this processor";
  for (const BlockCase& k : kBlocks) {
    SCOPED_TRACE(k.name);
    Lcg rng{7};
    for (int n = 0; n < 3000; ++n) {
      int32_t coefficients[64] = {}, quant[64];
      for (int i = 0; i < 64; ++i) quant[i] = rng.In(1, k.quantLimit);
      for (int i = 0; i < k.nonZero; ++i) {
        const int index = k.lowOnly ? 8 * rng.In(0, 3) + rng.In(0, 3) : rng.In(0, 63);
        coefficients[index] = rng.In(-k.coefficientLimit, k.coefficientLimit);
      }
      ExpectSameBlock(coefficients, quant, 128);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(JpegIdctForms, SixteenBitEdgesOfBothPasses) {
  if (!JpegVectorUnitAvailable()) GTEST_SKIP() << "no vector unit on this processor";
  int32_t ones[64];
  for (int32_t& q : ones) q = 1;
  // One term at each place whose row or column the multiply-adds pair up:
  // 32767 and 32768 sit on either side of the column pass's 16-bit limit;
  // a term in row 0 reaches the row pass doubled, so 16383 and 16384 sit on
  // either side of its limit.
  for (const int32_t value : {16383, 16384, -16384, -16385, 32767, 32768, -32768, -32769})
    for (const int at : {0, 8, 16, 24, 32, 40, 1, 2, 3, 4, 5}) {
      SCOPED_TRACE(::testing::Message() << value << " at " << at);
      int32_t block[64] = {};
      block[at] = value;
      ExpectSameBlock(block, ones, 128);
      block[at == 9 ? 10 : 9] = 1;  // a second term: no shortcut in either pass
      ExpectSameBlock(block, ones, 0);
    }
}

// Narrow samples, mostly in a picture's range, some at the narrow limits.
std::vector<int32_t> NarrowSamples(Lcg& rng, int n) {
  std::vector<int32_t> v(static_cast<size_t>(n));
  for (int32_t& s : v) s = rng.Next() % 16 == 0 ? rng.In(kJpegNarrowMin, kJpegNarrowMax) : rng.In(-40, 300);
  return v;
}

TEST(JpegIdctForms, RowKernelsGiveTheGeneralSamplesForEveryLength) {
  if (!JpegVectorUnitAvailable()) GTEST_SKIP() << "no vector unit on this processor";
  Lcg rng{11};
  for (int n = 1; n <= 70; ++n) {
    SCOPED_TRACE(n);
    const auto y = NarrowSamples(rng, n), cb = NarrowSamples(rng, n), cr = NarrowSamples(rng, n);
    std::vector<uint8_t> general(3 * n), vector(3 * n);
    JpegYCbCrRowNarrowGeneral(y.data(), cb.data(), cr.data(), n, general.data());
    JpegYCbCrRowNarrowAvx2(y.data(), cb.data(), cr.data(), n, vector.data());
    EXPECT_EQ(general, vector);
    // Clamping takes any sample, 32-bit extremes included.
    std::vector<int32_t> any = NarrowSamples(rng, n);
    for (int32_t& v : any)
      if (rng.Next() % 8 == 0) v = static_cast<int32_t>(rng.Next());
    std::vector<uint8_t> clamped(n), clampedVector(n);
    JpegClampRowGeneral(any.data(), n, clamped.data());
    JpegClampRowAvx2(any.data(), n, clampedVector.data());
    EXPECT_EQ(clamped, clampedVector);
    const auto k = NarrowSamples(rng, n);
    const int32_t* narrow4[4] = {y.data(), cb.data(), cr.data(), k.data()};
    const int32_t* any4[4] = {any.data(), y.data(), cr.data(), k.data()};
    std::vector<uint8_t> pixels(4 * n), pixelsVector(4 * n);
    for (const bool invert : {false, true}) {
      JpegPixels4RowGeneral(any4, n, invert, pixels.data());
      JpegPixels4RowAvx2(any4, n, invert, pixelsVector.data());
      EXPECT_EQ(pixels, pixelsVector) << "invert " << invert;
    }
    JpegYcckRowNarrowGeneral(narrow4, n, pixels.data());
    JpegYcckRowNarrowAvx2(narrow4, n, pixelsVector.data());
    EXPECT_EQ(pixels, pixelsVector);
    if (n >= 3) {
      const auto s = NarrowSamples(rng, n), nb = NarrowSamples(rng, n);
      std::vector<int32_t> up(2 * n), upVector(2 * n);
      JpegUpsampleH2V2NarrowGeneral(s.data(), nb.data(), n, up.data());
      JpegUpsampleH2V2NarrowAvx2(s.data(), nb.data(), n, upVector.data());
      EXPECT_EQ(up, upVector);
      JpegUpsampleH2V1NarrowGeneral(s.data(), n, up.data());
      JpegUpsampleH2V1NarrowAvx2(s.data(), n, upVector.data());
      EXPECT_EQ(up, upVector);
    }
  }
}

TEST(JpegIdctForms, ClearedBlockIsZero) {
  alignas(32) int32_t block[64];
  for (int32_t& v : block) v = -1;
  JpegClearBlock(block);
  for (int32_t v : block) ASSERT_EQ(v, 0);
}

}  // namespace
