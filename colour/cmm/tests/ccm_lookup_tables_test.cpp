// The printer colour model's lookup tables: cell search over non-uniform
// breakpoints, trilinear and tetrahedral weights, the three evaluations.

#include "colour/cmm/ccm_lookup_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>


namespace {

constexpr float kAxis[7] = {0, 1, 3, 6, 10, 15, 21};

// A 7 x 7 x 7 table of one-byte nodes linear in the node indices (2i + 3j +
// 5k) plus a second channel (255 - the first); both interpolations reproduce
// a function linear in the cell fractions exactly.
struct LinearTable {
  LinearTable() : nodes(7 * 7 * 7 * 2) {
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j)
        for (int k = 0; k < 7; ++k) {
          uint8_t* n = &nodes[((i * 7 + j) * 7 + k) * 2];
          n[0] = uint8_t(2 * i + 3 * j + 5 * k);
          n[1] = uint8_t(255 - n[0]);
        }
  }
  template <typename Table>
  void Bind(Table& t) const {
    const uint32_t max[3] = {8, 8, 8}, dims[3] = {7, 7, 7};
    ASSERT_FALSE(t.Init(3, 2, max));
    ASSERT_FALSE(t.Bind(nodes.data(), 3, 2, dims));
    for (uint32_t a = 0; a < 3; ++a) ASSERT_FALSE(t.SetBreakpoints(kAxis, a));
  }
  // Index position of x along the axis (cell + fraction), held at the ends.
  static double Position(float x) {
    for (int c = 0; c < 6; ++c)
      if (x <= kAxis[c + 1]) return c + (double(x) - kAxis[c]) / (double(kAxis[c + 1]) - kAxis[c]);
    return 6.0;
  }
  std::vector<uint8_t> nodes;
};

TEST(CcmLookupTable, LocateOnAndBetweenBreakpoints) {
  CMS_CCM_LUT_3D_OPT_Cube t;
  LinearTable lin;
  lin.Bind(t);
  struct Row {
    const char* name;
    float x;
    uint32_t cell;
    double fraction;
  } rows[] = {
      {"interior breakpoint p[3] ends cell 2", 6.0f, 2, 1.0},
      {"interior breakpoint p[2] ends cell 1", 3.0f, 1, 1.0},
      {"p[1] starts cell 1", 1.0f, 1, 0.0},
      {"p[n-2] starts the last cell", 15.0f, 5, 0.0},
      {"between breakpoints", 8.0f, 3, 0.5},
      {"the last breakpoint", 21.0f, 5, 1.0},
      {"above the last is held", 40.0f, 5, 1.0},
      {"the first breakpoint", 0.0f, 0, 0.0},
      {"below the first extrapolates", -0.25f, 0, -0.25},
      // The snap to 1 compares magnitudes only, so an input more than one
      // cell below the first breakpoint lands on the far end of cell 0.
      {"far below the first", -3.0f, 0, 1.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const float x[3] = {r.x, r.x, r.x};
    uint32_t cell[3];
    double f[3];
    t.Locate(x, cell, f);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(cell[a], r.cell);
      EXPECT_DOUBLE_EQ(f[a], r.fraction);
    }
  }
}

template <typename Table>
void ExpectLinearReproduced() {
  Table t;
  LinearTable lin;
  lin.Bind(t);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.0f, 21.0f);
  for (int n = 0; n < 500; ++n) {
    const float x[3] = {u(rng), u(rng), u(rng)};
    const double expect = 2 * LinearTable::Position(x[0]) + 3 * LinearTable::Position(x[1]) +
                          5 * LinearTable::Position(x[2]);
    double d[2];
    float f[2];
    uint8_t b[2];
    t.EvaluateDouble(x, d);
    t.EvaluateClamped(x, f);
    t.EvaluateBytes(x, b);
    EXPECT_NEAR(d[0], expect, 1e-9);
    EXPECT_NEAR(d[1], 255.0 - expect, 1e-9);
    EXPECT_EQ(f[0], float(d[0]));
    EXPECT_EQ(b[0], uint8_t(d[0] + 0.5));
    double sum = 0;
    for (int j = 0; j < t.cornerCount; ++j) {
      EXPECT_GE(t.weights[j], -1e-12);
      sum += t.weights[j];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}

TEST(CcmLookupTable, BothInterpolationsReproduceLinearNodes) {
  ExpectLinearReproduced<CMS_CCM_LUT_3D_OPT_Cube>();
  ExpectLinearReproduced<CMS_CCM_LUT_3D_OPT_Tetra>();
}

TEST(CcmLookupTable, TetraOrderOnEqualFractions) {
  CMS_CCM_LUT_3D_OPT_Tetra t;
  LinearTable lin;
  lin.Bind(t);
  const uint32_t cell[3] = {1, 2, 3};
  const double f[3] = {0.4, 0.4, 0.4};
  double w[4];
  const uint8_t* c[4];
  t.CornerWeights(cell, f, w, c);
  // Axis 2 first, then 1, then 0: strides 2, 14, 98.
  const uint8_t* base = t.NodeAt(cell);
  EXPECT_EQ(c[0], base);
  EXPECT_EQ(c[1], base + 2);
  EXPECT_EQ(c[2], base + 2 + 14);
  EXPECT_EQ(c[3], base + 2 + 14 + 98);
  EXPECT_DOUBLE_EQ(w[0], 0.6);
  EXPECT_DOUBLE_EQ(w[1], 0.0);
  EXPECT_DOUBLE_EQ(w[2], 0.0);
  EXPECT_DOUBLE_EQ(w[3], 0.4);
}

TEST(CcmLookupTable, RoundingAndClampingOfTheSums) {
  // Two nodes 254 and 255 along axis 0, fraction 0.6: a sum of 254.6.
  std::vector<uint8_t> nodes(8);
  for (int i = 0; i < 8; ++i) nodes[i] = i < 4 ? 254 : 255;
  const float axis[2] = {0.0f, 1.0f};
  CMS_CCM_LUT_3D_OPT_Cube t;
  const uint32_t dims[3] = {2, 2, 2};
  ASSERT_FALSE(t.Init(3, 1, dims));
  ASSERT_FALSE(t.Bind(nodes.data(), 3, 1, dims));
  for (uint32_t a = 0; a < 3; ++a) ASSERT_FALSE(t.SetBreakpoints(axis, a));
  const float x[3] = {0.6f, 0.3f, 0.8f};
  uint8_t b;
  float f;
  t.EvaluateBytes(x, &b);
  t.EvaluateClamped(x, &f);
  EXPECT_EQ(b, 255);
  EXPECT_NEAR(f, 254.6f, 1e-5);
  // Extrapolation beyond the nodes is clamped to 0..255.
  const float below[3] = {-0.9f, 0.0f, 0.0f};
  double d;
  t.EvaluateDouble(below, &d);
  EXPECT_NEAR(d, 254 - 0.9, 1e-5);
  std::fill(nodes.begin(), nodes.end(), 0);
  nodes[4] = nodes[5] = nodes[6] = nodes[7] = 10;
  t.EvaluateClamped(below, &f);
  t.EvaluateBytes(below, &b);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(b, 0);
  // A NaN input ends as 0, never as a NaN handed on to a byte conversion.
  const float nan[3] = {std::nanf(""), 0.5f, 0.5f};
  t.EvaluateClamped(nan, &f);
  t.EvaluateBytes(nan, &b);
  EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(b, 0);
}

TEST(CcmLookupTable, BindAndBreakpointRefusals) {
  std::vector<uint8_t> nodes(24 * 24 * 24 * 4);
  const uint32_t max[3] = {24, 24, 24};
  CMS_CCM_LUT_3D_OPT_Cube t;
  const uint32_t dims[3] = {24, 24, 24}, big[3] = {24, 25, 24}, thin[3] = {24, 1, 24};
  float axis[24] = {};
  EXPECT_TRUE(t.Bind(nodes.data(), 3, 4, dims)) << "not initialised";
  EXPECT_TRUE(t.SetBreakpoints(axis, 0)) << "no breakpoint arrays";
  ASSERT_FALSE(t.Init(3, 4, max));
  EXPECT_EQ(t.capacity, 24 * 24 * 24 * 4);
  EXPECT_TRUE(t.Bind(nodes.data(), 3, 4, big)) << "a dimension beyond the capacity";
  EXPECT_TRUE(t.Bind(nodes.data(), 4, 4, dims)) << "more inputs";
  EXPECT_TRUE(t.Bind(nodes.data(), 3, 5, dims)) << "more outputs";
  EXPECT_TRUE(t.Bind(nodes.data(), 3, 4, thin)) << "an axis without a cell";
  EXPECT_FALSE(t.Bound());
  ASSERT_FALSE(t.Bind(nodes.data(), 3, 4, dims));
  EXPECT_EQ(t.size, 24 * 24 * 24 * 4);
  EXPECT_EQ(t.strides[0], 2304u);
  EXPECT_EQ(t.strides[1], 96u);
  EXPECT_EQ(t.strides[2], 4u);
  EXPECT_TRUE(t.SetBreakpoints(axis, 4));
  const uint32_t huge[3] = {100000, 100000, 100000};
  EXPECT_TRUE(t.Init(3, 4, huge)) << "a capacity beyond 32 bits";
  t.Release();
  EXPECT_EQ(t.capacity, -1);
  EXPECT_EQ(t.size, -1);
}

}  // namespace
