// Lookup tables: the CLUT interpolation against a double-precision reference,
// the one-dimensional tables, and lut8/lut16/lutAtoB/lutBtoA tags against
// Little CMS, in both directions.

#include <gtest/gtest.h>
#include <lcms2.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "colour/cmm/cms_colour_maths.h"
#include "colour/cmm/icc_clut.h"
#include "colour/cmm/icc_lut_tags.h"
#include "colour/cmm/icc_onedim_table.h"
#include "colour/cmm/tests/cmm_test_profiles.h"
#include "colour/cmm/tests/lcms_oracle.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- CLUT against a reference ---------------------------------------------

struct Grid {
  // precision is the number of bytes per node, 1 or 2. It also sets the range of inputs and nodes:
  // 0..255 or 0..65535.
  int inputs, outputs, precision;
  std::vector<int> points;
  std::vector<int> nodes;  // ICC order, last input fastest
};

// Draws 2 to 5 points per input and fills the grid with random nodes. The total is the number of
// outputs times the product of the grid points, at most 4 * 5^4 = 2500.
Grid RandomGrid(std::mt19937& rng, int inputs, int outputs, int precision, bool uniform) {
  Grid g{inputs, outputs, precision, {}, {}};
  int total = outputs;
  // Drawn whether or not the grid is uniform, so both kinds use up the generator alike at this
  // point.
  const int first = int(rng() % 4) + 2;
  for (int k = 0; k < inputs; ++k) {
    g.points.push_back(uniform ? first : int(rng() % 4) + 2);
    total *= g.points.back();
  }
  const int max = precision == 1 ? 255 : 65535;
  for (int i = 0; i < total; ++i) g.nodes.push_back(int(rng() % uint32_t(max + 1)));
  return g;
}

// The CLUT element of a lutAtoB tag: grid points, precision, 3 reserved, nodes.
Bytes ClutElement(const Grid& g) {
  // The grid bytes occupy 16 places whatever the number of inputs; the unused ones stay zero.
  // Precision follows at byte 16, and the nodes start at 20.
  Bytes b(20, 0);
  for (int k = 0; k < g.inputs; ++k) b[size_t(k)] = uint8_t(g.points[size_t(k)]);
  b[16] = uint8_t(g.precision);
  for (int v : g.nodes) {
    if (g.precision == 1) {
      b.push_back(uint8_t(v));
    } else {
      // Two-byte nodes are stored high byte first.
      b.push_back(uint8_t(v >> 8));
      b.push_back(uint8_t(v));
    }
  }
  return b;
}

// Turns one index per input into a flat position, with the first input the most significant. On a
// 6 by 6 by 6 grid with two outputs, {2, 3, 1} gives (2 * 6 + 3) * 6 + 1 = 91, so its outputs are
// at 182 and 183.
double Node(const Grid& g, const std::vector<int>& idx, int c) {
  int p = 0;
  for (int k = 0; k < g.inputs; ++k) p = p * g.points[size_t(k)] + idx[size_t(k)];
  return g.nodes[size_t(p * g.outputs + c)];
}

// Reference interpolation in double precision, with the same cell rule (an
// input at the top lands on the far face of the last cell).
std::vector<double> Reference(const Grid& g, const float* in, bool simplex) {
  const double max = g.precision == 1 ? 255.0 : 65535.0;
  std::vector<int> base(size_t(g.inputs));
  std::vector<double> f(size_t(g.inputs));
  for (int k = 0; k < g.inputs; ++k) {
    double x = in[k] * (g.points[size_t(k)] - 1) / max;
    // Capping at points - 2 keeps an upper neighbour available. With 5 points and the top input, x
    // is 4, the cell is 3 and the fraction is 1, which selects the last node without reading
    // beyond it.
    int i = std::min(int(x), g.points[size_t(k)] - 2);
    base[size_t(k)] = i;
    f[size_t(k)] = x - i;
  }
  std::vector<double> out(size_t(g.outputs));
  const int n = g.inputs;
  for (int c = 0; c < g.outputs; ++c) {
    if (simplex) {
      std::vector<int> order(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) order[size_t(k)] = k;
      // The simplex walk goes from the lowest corner of the cell to the highest, raising one input
      // at a time, largest fraction first. The sort must be stable so that equal fractions keep
      // the lower input first.
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return f[size_t(a)] > f[size_t(b)]; });
      std::vector<int> idx = base;
      double prev = Node(g, idx, c), s = prev;
      for (int k = 0; k < n; ++k) {
        idx[size_t(order[size_t(k)])]++;
        double v = Node(g, idx, c);
        // Each step adds the change between two successive corners, weighted by the fraction of
        // the input just raised. n inputs therefore touch n + 1 corners, not the 2^n of the
        // multilinear form.
        s += (v - prev) * f[size_t(order[size_t(k)])];
        prev = v;
      }
      out[size_t(c)] = s;
    } else {
      double s = 0;
      // Multilinear form: bit k of j chooses the upper or lower corner along input k, and the
      // weight is the product of f or 1 - f over the inputs.
      for (int j = 0; j < (1 << n); ++j) {
        std::vector<int> idx = base;
        double w = 1;
        for (int k = 0; k < n; ++k) {
          bool bit = (j >> k) & 1;
          idx[size_t(k)] += bit;
          w *= bit ? f[size_t(k)] : 1 - f[size_t(k)];
        }
        s += w * Node(g, idx, c);
      }
      out[size_t(c)] = s;
    }
  }
  return out;
}

TEST(LookupTable, EveryShapeAndWidthMatchesTheReference) {
  // A fixed seed makes a failure repeatable.
  std::mt19937 rng(7);
  for (int precision : {1, 2}) {
    for (int inputs = 1; inputs <= 4; ++inputs) {
      for (int outputs = 1; outputs <= 4; ++outputs) {
        Grid g = RandomGrid(rng, inputs, outputs, precision, false);
        Bytes el = ClutElement(g);
        ICC_subLookupTable t;
        ICC_Source src = ICC_Source::Memory(el.data(), uint32_t(el.size()));
        ASSERT_EQ(t.LoadCLUT(src, inputs, outputs), el.size());
        const float max = precision == 1 ? 255.0f : 65535.0f;
        // Tolerances are in table units, so they grow with the range: 2e-3 of 255 and 0.05 of
        // 65535 leave room for float arithmetic but not for a wrong node.
        const double tol = precision == 1 ? 2e-3 : 0.05;
        for (int trial = 0; trial < 200; ++trial) {
          float in[4];
          for (int k = 0; k < 4; ++k) {
            // One input in ten is put at the top and one in ten at zero, because purely random
            // values would rarely reach the edges of the grid.
            uint32_t r = rng() % 10;
            in[k] = r == 0 ? max : r == 1 ? 0.0f : float(rng() % 100000) / 100000.0f * max;
          }
          // The colour space selects the kernel: Lab and Luv are interpolated multilinearly, RGB
          // and XYZ by simplex.
          for (uint32_t space : {icc_sig::kRgb, icc_sig::kLab, icc_sig::kLuv, icc_sig::kXyz}) {
            // Evaluate overwrites its pixels, so each space starts from a fresh copy of the
            // inputs.
            float px[4] = {in[0], in[1], in[2], in[3]};
            t.Evaluate(space, px, 1);
            const bool multilinear = space == icc_sig::kLab || space == icc_sig::kLuv;
            std::vector<double> want = Reference(g, in, !multilinear);
            for (int c = 0; c < outputs; ++c)
              ASSERT_NEAR(px[c], want[size_t(c)], tol) << "in " << inputs << " out " << outputs << " p " << precision;
            // Channels beyond the table's outputs must come back as zero and not as leftover
            // inputs.
            for (int c = outputs; c < 4; ++c) ASSERT_EQ(px[c], 0.0f);
          }
        }
      }
    }
  }
}

TEST(LookupTable, GridPointsAreExactAndTopInputsGiveTheLastNode) {
  std::mt19937 rng(3);
  for (int precision : {1, 2}) {
    for (int points : {2, 3, 17, 33, 200}) {
      Grid g{1, 1, precision, {points}, {}};
      const int max = precision == 1 ? 255 : 65535;
      for (int i = 0; i < points; ++i) g.nodes.push_back(int(rng() % uint32_t(max + 1)));
      Bytes el = ClutElement(g);
      ICC_subLookupTable t;
      ICC_Source src = ICC_Source::Memory(el.data(), uint32_t(el.size()));
      ASSERT_GT(t.LoadCLUT(src, 1, 1), 0u);
      // The top input must hit the last node exactly for every grid size here. A position rounded
      // slightly below the end would mix in the node before it, which the exact comparison would
      // show.
      float px[4] = {float(max), 0, 0, 0};
      t.Evaluate(icc_sig::kRgb, px, 1);
      EXPECT_EQ(px[0], float(g.nodes.back())) << points;
    }
  }
  // Interior grid points in a 3-input table (5 points on a 0..4 index range
  // of 65535 / 4 is not exact, so use 256 units per step with 8-bit nodes).
  Grid g{3, 2, 1, {6, 6, 6}, {}};
  for (int i = 0; i < 6 * 6 * 6 * 2; ++i) g.nodes.push_back(int(rng() % 256));
  Bytes el = ClutElement(g);
  ICC_subLookupTable t;
  ICC_Source src = ICC_Source::Memory(el.data(), uint32_t(el.size()));
  ASSERT_GT(t.LoadCLUT(src, 3, 2), 0u);
  // Six points over 0..255 are 255 / 5 = 51 units apart, so these inputs land exactly on indices
  // 2, 3 and 1. The 99 belongs to no input of this table and must be cleared.
  float px[4] = {51.0f * 2, 51.0f * 3, 51.0f * 1, 99.0f};
  t.Evaluate(icc_sig::kCmyk, px, 1);
  EXPECT_EQ(px[0], Node(g, {2, 3, 1}, 0));
  EXPECT_EQ(px[1], Node(g, {2, 3, 1}, 1));
  EXPECT_EQ(px[2], 0.0f);
  EXPECT_EQ(px[3], 0.0f);
}

TEST(LookupTable, LoadFromFileAndNonUniformAddressing) {
  Grid g{3, 3, 2, {17, 17, 17}, std::vector<int>(17 * 17 * 17 * 3, 0)};
  // A fixed pattern in which neighbouring nodes differ, so a shifted read cannot pass. Output 1 of
  // the first grid point is node 1, value 37.
  for (size_t i = 0; i < g.nodes.size(); ++i) g.nodes[i] = int(i * 37 % 65536);
  Bytes el = ClutElement(g);
  ASSERT_EQ(el.size(), 20u + 17 * 17 * 17 * 3 * 2);
  char path[] = "/tmp/icc_clut_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "pad!", 4), 4);
  ASSERT_EQ(write(fd, el.data(), el.size()), ssize_t(el.size()));
  // The element starts after four bytes of padding, so loading has to continue from the
  // descriptor's current position and not from the start of the file.
  lseek(fd, 4, SEEK_SET);
  ICC_subLookupTable fromFile, fromMemory;
  ICC_Source fsrc(nullptr, fd, uint32_t(el.size()));
  ICC_Source msrc = ICC_Source::Memory(el.data(), uint32_t(el.size()));
  EXPECT_EQ(fromFile.LoadCLUT(fsrc, 3, 3), el.size());
  EXPECT_EQ(fromMemory.LoadCLUT(msrc, 3, 3), el.size());
  // The file is closed and removed before the table is looked at, so the nodes must already be in
  // memory.
  close(fd);
  unlink(path);
  const int first[3] = {0, 0, 0};
  int v[3] = {};
  ASSERT_EQ(fromFile.GetNode(first, v), 0);
  EXPECT_EQ(v[1], 37);
  // NodeCount includes the outputs, 17^3 * 3 here, and each node takes two bytes.
  Bytes a(size_t(fromFile.NodeCount()) * 2), b(a.size());
  fromFile.WriteNodes(a.data());
  fromMemory.WriteNodes(b.data());
  EXPECT_EQ(a, b);

  ICC_subLookupTable odd;
  // Different sizes per axis expose a mixed-up stride. The strides are 17 * 33 = 561, 33 and 1, so
  // {2, 5, 7} is node 1122 + 165 + 7 = 1294.
  Grid og{3, 1, 2, {9, 17, 33}, std::vector<int>(9 * 17 * 33, 0)};
  Bytes oel = ClutElement(og);
  ICC_Source osrc = ICC_Source::Memory(oel.data(), uint32_t(oel.size()));
  ASSERT_GT(odd.LoadCLUT(osrc, 3, 1), 0u);
  const int at[3] = {2, 5, 7}, val[1] = {4242};
  ASSERT_EQ(odd.SetNode(at, val), 0);
  Bytes nodes(size_t(odd.NodeCount()) * 2);
  odd.WriteNodes(nodes.data());
  EXPECT_EQ(ICC_LoadBE16(&nodes[2 * (2 * 561 + 5 * 33 + 7)]), 4242);
  // An index past its axis is an error, whereas a value outside the range is accepted and clamped:
  // 70000 is stored as 65535 and -4 as 0.
  const int beyond[3] = {9, 0, 0}, huge[1] = {70000}, neg[1] = {-4};
  EXPECT_EQ(odd.SetNode(beyond, val), 1);
  ASSERT_EQ(odd.SetNode(at, huge), 0);
  int got[1];
  odd.GetNode(at, got);
  EXPECT_EQ(got[0], 65535);
  odd.SetNode(at, neg);
  odd.GetNode(at, got);
  EXPECT_EQ(got[0], 0);
}

TEST(LookupTable, RefusalsInitAndCopy) {
  // The base element is a 2 by 2 by 2 grid with one output, 8 one-byte nodes. The precision byte
  // is filled in per case.
  Bytes el(20 + 8, 0);
  el[0] = el[1] = el[2] = 2;
  struct {
    const char* name;
    // gridByte and gridValue overwrite one grid size. A pair of 0 and 2 writes the value already
    // there, so the case fails for its other reason alone.
    int gridByte, gridValue, precision, inputs, outputs;
    size_t cut;
  } cases[] = {
      {"precision 3", 0, 2, 3, 3, 1, 0},
      {"grid 0", 1, 0, 1, 3, 1, 0},
      {"grid 201", 2, 201, 1, 3, 1, 0},
      {"5 outputs", 0, 2, 1, 3, 5, 0},
      {"short nodes", 0, 2, 1, 3, 1, 1},
  };
  for (auto& c : cases) {
    Bytes b = el;
    b[size_t(c.gridByte)] = uint8_t(c.gridValue);
    b[16] = uint8_t(c.precision);
    b.resize(b.size() - c.cut);
    ICC_subLookupTable t;
    ICC_Source s = ICC_Source::Memory(b.data(), uint32_t(b.size()));
    EXPECT_EQ(t.LoadCLUT(s, c.inputs, c.outputs), 0u) << c.name;
  }
  // A header asking for 200^4 nodes is refused before anything is allocated.
  Bytes huge(20, 0);
  // That is 200^4 * 4 = 6.4e9 nodes, more than 32 bits can count, while the source holds nothing
  // beyond the 20 header bytes.
  huge[0] = huge[1] = huge[2] = huge[3] = 200;
  huge[16] = 2;
  ICC_subLookupTable t;
  ICC_Source hs = ICC_Source::Memory(huge.data(), 20);
  EXPECT_EQ(t.LoadCLUT(hs, 4, 4), 0u);

  ICC_subLookupTable init;
  // The arguments are bytes per node, inputs, outputs and grid points. Five inputs are refused
  // further down, four being the most.
  ASSERT_EQ(init.InitGrid(1, 3, 3, 17), 0);
  EXPECT_EQ(init.NodeCount(), 17 * 17 * 17 * 3);
  EXPECT_EQ(init.MaxValue(), 255u);
  EXPECT_EQ(init.InitGrid(1, 5, 3, 17), 1);
  ICC_subLookupTable copy, empty;
  // Copying an empty table reports 1, and the table can still be set up and copied afterwards.
  EXPECT_EQ(empty.CopyTo(copy), 1);
  ASSERT_EQ(init.InitGrid(2, 3, 1, 2), 0);
  // The highest corner of a two-point grid is also its last node, so full inputs must return its
  // value untouched by the others.
  const int corner[3] = {1, 1, 1}, v[1] = {65535};
  init.SetNode(corner, v);
  ASSERT_EQ(init.CopyTo(copy), 0);
  float px[4] = {65535, 65535, 65535, 0};
  copy.Evaluate(icc_sig::kRgb, px, 1);
  EXPECT_EQ(px[0], 65535.0f);
}

TEST(LookupTable, EqualFractionsOrderLowerInputFirst) {
  // Node 4 (400) has input 0 raised, node 6 (60000) inputs 0 and 1, and node 7 (65535) all three.
  // The walk 0, 4, 6, 7 gives 60000 * 0.45777 + 5535 * 0.15259, about 28310.8.
  Grid g{3, 1, 2, {2, 2, 2}, {0, 100, 2000, 30000, 400, 5000, 60000, 65535}};
  Bytes el = ClutElement(g);
  ICC_subLookupTable t;
  ICC_Source s = ICC_Source::Memory(el.data(), uint32_t(el.size()));
  ASSERT_GT(t.LoadCLUT(s, 3, 1), 0u);
  // Inputs 0 and 1 tie: input 0 steps first (corner 1, then corner 3).
  const float in[3] = {30000, 30000, 10000};
  float px[4] = {in[0], in[1], in[2], 0};
  t.Evaluate(icc_sig::kRgb, px, 1);
  const double f = 30000.0 / 65535.0, f2 = 10000.0 / 65535.0;
  // Node index bits: input 0 is the most significant (ICC order).
  const double c0 = 0, cIn0 = 400, cIn01 = 60000, cAll = 65535;
  EXPECT_NEAR(px[0], c0 + (cIn0 - c0) * f + (cIn01 - cIn0) * f + (cAll - cIn01) * f2, 0.01);
  EXPECT_NEAR(px[0], Reference(g, in, true)[0], 0.01);
}

// While a record is set, each evaluation marks the nodes of its pixels'
// cells (all corners, whichever kernel), also for inputs held inside the
// grid; the interpolated values are the same as without it.
TEST(LookupTable, RecordedReadsAreTheCornersOfEachCell) {
  Grid g{3, 2, 1, {6, 6, 6}, {}};
  std::mt19937 rng(5);
  for (int i = 0; i < 6 * 6 * 6 * 2; ++i) g.nodes.push_back(int(rng() % 256));
  Bytes el = ClutElement(g);
  ICC_subLookupTable t;
  ICC_Source src = ICC_Source::Memory(el.data(), uint32_t(el.size()));
  ASSERT_GT(t.LoadCLUT(src, 3, 2), 0u);
  // Marks are kept per grid point, without a factor for the outputs, so the record has 6^3 = 216
  // entries although the table has 432 nodes.
  auto node = [](int i, int j, int k) { return (i * 6 + j) * 6 + k; };
  struct Case {
    const char* name;
    uint32_t space;
    float in[3];
    int base[3];  // the cell's lowest corner
  } cases[] = {
      {"inside, multilinear", icc_sig::kLab, {51.0f * 2.5f, 51.0f * 0.25f, 51.0f * 4.5f}, {2, 0, 4}},
      {"inside, simplex", icc_sig::kRgb, {51.0f * 1.5f, 51.0f * 3.75f, 51.0f * 0.5f}, {1, 3, 0}},
      {"on grid points", icc_sig::kLab, {51.0f * 2, 51.0f * 3, 51.0f * 1}, {2, 3, 1}},
      {"top edge: the last cell", icc_sig::kRgb, {255.0f, 255.0f, 255.0f}, {4, 4, 4}},
      {"below and NaN: the first cell", icc_sig::kLab, {-40.0f, std::nanf(""), 0.0f}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two copies of the same inputs, one evaluated without a record and one with it, so that the
    // values can be compared afterwards.
    float plain[4] = {c.in[0], c.in[1], c.in[2], 0}, marked[4] = {c.in[0], c.in[1], c.in[2], 0};
    t.Evaluate(c.space, plain, 1);
    std::vector<uint8_t> marks;
    t.RecordReads(&marks);
    t.Evaluate(c.space, marked, 1);
    // The table keeps the pointer it was given, and marks ends with this pass of the loop, so the
    // record must be unset before then.
    t.RecordReads(nullptr);
    ASSERT_EQ(marks.size(), size_t(6 * 6 * 6));
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        for (int k = 0; k < 6; ++k) {
          // A node belongs to the cell when its index is the base or one above it on all three
          // axes. That covers eight nodes per case, including corners with zero weight when the
          // input sits on a grid point.
          const bool corner = i - c.base[0] >= 0 && i - c.base[0] <= 1 && j - c.base[1] >= 0 &&
                              j - c.base[1] <= 1 && k - c.base[2] >= 0 && k - c.base[2] <= 1;
          EXPECT_EQ(marks[size_t(node(i, j, k))], corner ? 1 : 0) << i << " " << j << " " << k;
        }
    // Comparing bits shows that recording changes nothing in the result, not even the last digit.
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(std::memcmp(&plain[ch], &marked[ch], 4), 0) << ch;
  }
  // Unset, nothing is marked.
  std::vector<uint8_t> marks;
  // Setting a record and taking it away again leaves the vector empty; it is an evaluation with
  // the record in place that fills it.
  t.RecordReads(&marks);
  t.RecordReads(nullptr);
  float px[4] = {10, 20, 30, 0};
  t.Evaluate(icc_sig::kLab, px, 1);
  EXPECT_TRUE(marks.empty());
}

// ---- one-dimensional tables ------------------------------------------------

TEST(OneDimTable, EightAndSixteenBitEvaluation) {
  Bytes e8(256);
  // A falling ramp tells clamping at the two ends apart: inputs above 255 give the last entry, 0,
  // and inputs below 0 give the first, 255. At 254.5 the result is halfway between 1 and 0.
  for (int i = 0; i < 256; ++i) e8[size_t(i)] = uint8_t(255 - i);
  ICC_subOneDimTable t8;
  ICC_Source s8 = ICC_Source::Memory(e8.data(), 256);
  // The arguments after the source are entries per channel, bytes per entry and channels; the
  // result is the number of bytes taken.
  ASSERT_EQ(t8.Load(s8, 256, 1, 1), 256u);
  struct {
    float x, y;
  } cases8[] = {{255.0f, 0.0f}, {300.0f, 0.0f}, {0.0f, 255.0f}, {-3.0f, 255.0f}, {254.5f, 0.5f}};
  for (auto& c : cases8) {
    float px[4] = {c.x, 0, 0, 0};
    t8.Evaluate(px, 1);
    EXPECT_EQ(px[0], c.y) << c.x;
  }

  Bytes e16(4096 * 2);
  // With 4096 entries the input 65535 must map to index 4095, value 4095 * 16 + 5 = 65525. The
  // offset of 5 shows that an input of 0 reads entry 0 and does not simply return 0.
  for (int i = 0; i < 4096; ++i) ICC_StoreBE16(&e16[size_t(2 * i)], uint16_t(i * 16 + 5));
  ICC_subOneDimTable t16;
  ICC_Source s16 = ICC_Source::Memory(e16.data(), uint32_t(e16.size()));
  ASSERT_EQ(t16.Load(s16, 4096, 2, 1), 8192u);
  float top[4] = {65535.0f, 0, 0, 0}, bottom[4] = {0, 0, 0, 0};
  t16.Evaluate(top, 1);
  t16.Evaluate(bottom, 1);
  EXPECT_EQ(top[0], 4095.0f * 16 + 5);
  EXPECT_EQ(bottom[0], 5.0f);

  ICC_subOneDimTable id;
  // Two entries, 0 and 65535, are enough for an identity, since values in between are
  // interpolated.
  ASSERT_EQ(id.InitIdentity(2, 1, 2), 0);
  struct {
    float in, out;
  } idc[] = {{1, 1}, {32768, 32768}, {65535, 65535}, {257, 256.99997f}};
  for (auto& c : idc) {
    float px[4] = {c.in, 0, 0, 0};
    id.Evaluate(px, 1);
    EXPECT_FLOAT_EQ(px[0], c.out) << c.in;
  }
  for (int v = 0; v <= 65535; v += 97) {
    float px[4] = {float(v), 0, 0, 0};
    id.Evaluate(px, 1);
    // The tolerance is about one float step near 65535, which is 1/256.
    ASSERT_NEAR(px[0], v, 0.004);
  }
  ICC_subOneDimTable three;
  // Two channels of three entries, stored one channel after the other. The middle entry is 65535 /
  // 2 cut down to 32767, and byte 10 holds the last entry of the second channel.
  ASSERT_EQ(three.InitIdentity(2, 2, 3), 0);
  Bytes w(12);
  three.WriteEntries(w.data());
  EXPECT_EQ(ICC_LoadBE16(&w[2]), 32767);
  EXPECT_EQ(ICC_LoadBE16(&w[10]), 65535);

  Bytes big(1024 * 3 * 2, 0);
  ICC_subOneDimTable t3;
  ICC_Source sb = ICC_Source::Memory(big.data(), uint32_t(big.size()));
  EXPECT_EQ(t3.Load(sb, 1024, 2, 3), 6144u);
  EXPECT_EQ(t3.MaxIndex(), 1023u);
  ICC_subOneDimTable copy;
  ASSERT_EQ(t3.CopyTo(copy), 0);
  EXPECT_EQ(copy.EntriesPerChannel(), 1024u);
  // 100 bytes where 6144 are needed: the load is refused and not partly done.
  ICC_Source shortSrc = ICC_Source::Memory(big.data(), 100);
  EXPECT_EQ(t3.Load(shortSrc, 1024, 2, 3), 0u);
}

// ---- lut tags against Little CMS -------------------------------------------

struct LutCase {
  const char* name;
  // Below version 4 Little CMS writes the table as lut8 or lut16, from 4 on as lutAtoB.
  double version;
  bool eightBit;
  bool curves;
  int inputs, outputs, grid;
  uint32_t inSpace, outSpace;
};

// A device link whose A2B0 is [gamma curves] + CLUT of random nodes.
Bytes MakeLinkProfile(const LutCase& c, std::mt19937& rng) {
  // Builds the pipeline, writes it as A2B0 and returns the whole profile. In a device link the PCS
  // field carries the output space, so it may be a device space such as CMYK.
  oracle::Profile p(cmsCreateProfilePlaceholder(nullptr));
  cmsSetProfileVersion(p.get(), c.version);
  cmsSetDeviceClass(p.get(), cmsSigLinkClass);
  cmsSetColorSpace(p.get(), cmsColorSpaceSignature(c.inSpace));
  cmsSetPCS(p.get(), cmsColorSpaceSignature(c.outSpace));
  oracle::Pipeline lut(cmsPipelineAlloc(nullptr, cmsUInt32Number(c.inputs), cmsUInt32Number(c.outputs)));
  if (c.curves) {
    // lut8 holds only 256-entry tables, so the 8-bit case uses one.
    std::vector<cmsUInt16Number> tab(256);
    // Rounding to a byte and multiplying by 257 spreads 0..255 over 0..65535 without a remainder,
    // so storing the table in 8 bits loses nothing.
    for (int i = 0; i < 256; ++i) tab[size_t(i)] = cmsUInt16Number(std::lround(std::pow(i / 255.0, 1.8) * 255) * 257);
    oracle::Curve g(c.eightBit ? cmsBuildTabulatedToneCurve16(nullptr, 256, tab.data()) : cmsBuildGamma(nullptr, 1.8));
    // The same curve serves every channel. The stage makes its own duplicates, so g can be
    // released at the end of this block.
    std::vector<cmsToneCurve*> cs(size_t(c.inputs), g.get());
    cmsPipelineInsertStage(lut.get(), cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(c.inputs), cs.data()));
  }
  size_t n = size_t(c.outputs);
  // Outputs times grid points to the power of the inputs: 4 * 9^3 = 2916 for the RGB to CMYK case
  // on nine points.
  for (int k = 0; k < c.inputs; ++k) n *= size_t(c.grid);
  std::vector<cmsUInt16Number> table(n);
  // For lut8 the nodes too are multiples of 257, so the profile and the pipeline hold the same
  // numbers.
  for (auto& v : table) v = cmsUInt16Number(c.eightBit ? (rng() % 256) * 257 : rng() % 65536);
  cmsPipelineInsertStage(lut.get(), cmsAT_END,
                         cmsStageAllocCLut16bit(nullptr, cmsUInt32Number(c.grid), cmsUInt32Number(c.inputs),
                                                cmsUInt32Number(c.outputs), table.data()));
  if (c.curves) {
    // Little CMS writes the tables of a lut8 only for curve stages it has, and
    // an A-CLUT lutAtoB only with B curves after the table.
    std::vector<cmsUInt16Number> id(256);
    for (int i = 0; i < 256; ++i) id[size_t(i)] = cmsUInt16Number(i * 257);
    oracle::Curve identity(cmsBuildTabulatedToneCurve16(nullptr, 256, id.data()));
    std::vector<cmsToneCurve*> cs(size_t(c.outputs), identity.get());
    cmsPipelineInsertStage(lut.get(), cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(c.outputs), cs.data()));
  }
  // This flag makes Little CMS choose lut8 over lut16 when it writes the tag.
  if (c.eightBit) cmsPipelineSetSaveAs8bitsFlag(lut.get(), TRUE);
  cmsWriteTag(p.get(), cmsSigAToB0Tag, lut.get());
  return oracle::Save(p.get());
}

void CompareWithLittleCms(const ICC_supLut& ours, const Bytes& profile, const LutCase& c, std::mt19937& rng,
                          double tol) {
  oracle::Profile p(cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size())));
  ASSERT_TRUE(p);
  // The pipeline belongs to the profile p, which therefore has to stay open for the whole loop.
  auto* ref = static_cast<cmsPipeline*>(cmsReadTag(p.get(), cmsSigAToB0Tag));
  ASSERT_TRUE(ref);
  for (int trial = 0; trial < 300; ++trial) {
    float in[4] = {0, 0, 0, 0}, out[4] = {0, 0, 0, 0};
    // The first trial is all ones and the second all zeros, the two ends of the table. The others
    // are multiples of 1/65535, so taking them to 16 bits as Little CMS does costs next to
    // nothing.
    for (int k = 0; k < c.inputs; ++k) in[k] = trial == 0 ? 1.0f : trial == 1 ? 0.0f : float(rng() % 65536) / 65535.0f;
    cmsPipelineEvalFloat(in, out, ref);
    float px[4] = {in[0], in[1], in[2], in[3]};
    // Device values go in and come out in 0..1. Apply does the scaling to table units, and it
    // overwrites px.
    ASSERT_EQ(ours.Apply(c.inSpace, px, 1, c.outSpace), 0);
    for (int k = 0; k < c.outputs; ++k) ASSERT_NEAR(px[k], out[k], tol) << c.name << " trial " << trial;
  }
}

TEST(LutTags, TablesWrittenByLittleCmsEvaluateAlike) {
  // Little CMS interpolates 3-input tables tetrahedrally like our simplex
  // kernel (and 1-input ones linearly); those are the shapes compared here.
  const LutCase cases[] = {
      {"mft2 RGB->CMYK", 2.1, false, false, 3, 4, 9, icc_sig::kRgb, icc_sig::kCmyk},
      {"mft2 RGB->RGB with curves", 2.1, false, true, 3, 3, 17, icc_sig::kRgb, icc_sig::kRgb},
      {"mft2 GRAY->GRAY", 2.1, false, false, 1, 1, 33, icc_sig::kGray, icc_sig::kGray},
      {"mft1 RGB->CMY with curves", 2.1, true, true, 3, 3, 9, icc_sig::kRgb, icc_sig::kCmy},
      {"mAB RGB->CMYK with curves", 4.3, false, true, 3, 4, 9, icc_sig::kRgb, icc_sig::kCmyk},
      {"mAB RGB->RGB with curves", 4.3, false, true, 3, 3, 5, icc_sig::kRgb, icc_sig::kRgb},
  };
  std::mt19937 rng(11);
  for (const LutCase& c : cases) {
    Bytes prof = MakeLinkProfile(c, rng);
    Bytes tag = oracle::TagBytes(prof, cmsSigAToB0Tag);
    ASSERT_FALSE(tag.empty()) << c.name;
    ICC_supLut ours;
    ASSERT_GT(ours.Read(tag.data(), -1, uint32_t(tag.size())), 0u) << c.name;
    EXPECT_EQ(ours.GetInputChannels(), c.inputs) << c.name;
    EXPECT_EQ(ours.GetOutputChannels(), c.outputs) << c.name;
    EXPECT_EQ(ours.GetGridPoints(), c.grid) << c.name;
    // Little CMS takes its float inputs to 16 bits before interpolating.
    CompareWithLittleCms(ours, prof, c, rng, c.eightBit ? 2e-3 : 3e-4);
    if (ICC_LoadBE32(tag.data()) != ICC_Sig("mAB ")) {
      // lut8/lut16 serialise back to the bytes they came from.
      uint32_t n = 0;
      std::unique_ptr<uint8_t[]> out(ours.Serialize(&n));
      ASSERT_TRUE(out) << c.name;
      Bytes again(out.get(), out.get() + n);
      // Byte 11 is padding in lut8 and lut16. Serialize writes it as zero, so it is cleared in the
      // source before the two are compared.
      tag[11] = 0;
      EXPECT_EQ(again, Bytes(tag.begin(), tag.begin() + n)) << c.name;
    }
  }
}

// The CMYK-to-PCS tags of the CMYK output profiles Debian ships, through our
// lut holder and four-input CLUT to Lab D50, against Little CMS's relative
// colorimetric CMYK -> Lab on an 11^4 grid (steps of 0.1).
//
// The two CMMs cut a four-input cell differently: ours into the 4-D simplexes
// ordered by fraction, Little CMS linearly along the first input between two
// tetrahedral interpolations of the other three. They coincide wherever at
// most one input lies between grid points (every input curve maps 0 and 1 to
// the grid's ends), so there they agree to rounding; elsewhere they differ by
// the table's curvature inside a cell. On ps_cmyk's 5-point grid over the
// kinks of min(1, CMY + K) that reaches 19 dE at single points and 1.06 dE on
// average (each scheme is 8 to 9 dE from that function itself); on
// default_cmyk's smooth 9-point grid it stays below 0.4 dE.
TEST(LutTags, FourInputTagsOfDebianCmykProfilesAgainstLittleCms) {
  struct Case {
    const char* name;
    const char* path;
    double meanBound, maxBound;  // over the whole grid
  } cases[] = {
      {"ps_cmyk (v4, XYZ, 5 points)", cmm_test::kDebianPsCmyk, 1.15, 21.0},
      {"default_cmyk (v2, Lab, 9 points)", cmm_test::kDebianCmyk, 0.1, 0.5},
  };
  const float d50[3] = {0.9642f, 1.0f, 0.8249f};
  for (const Case& c : cases) {
    const Bytes bytes = cmm_test::ReadProfileFile(c.path);
    ASSERT_FALSE(bytes.empty()) << c.path << ": scripts/deps.sh --tests installs libgs-common";
    // Bytes 20 to 23 of a profile header hold the PCS signature, which decides whether our result
    // is XYZ or already Lab.
    const uint32_t pcs = ICC_LoadBE32(&bytes[20]);
    const Bytes tag = oracle::TagBytes(bytes, cmsSigAToB0Tag);
    ICC_supLut ours;
    ASSERT_GT(ours.Read(tag.data(), -1, uint32_t(tag.size())), 0u) << c.name;
    ASSERT_EQ(ours.GetInputChannels(), 4) << c.name;
    ASSERT_EQ(ours.GetOutputChannels(), 3) << c.name;

    oracle::Profile cmyk(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    oracle::Profile lab(cmsCreateLab4Profile(cmsD50_xyY()));
    // Without optimisation Little CMS evaluates the profile's own stages and not a resampled
    // table, whose error would blur the comparison. The pixel cache is turned off as well.
    cmm_test::Transform peer(cmsCreateTransform(cmyk.get(), TYPE_CMYK_FLT, lab.get(), TYPE_Lab_DBL,
                                                INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    ASSERT_TRUE(peer) << c.name;

    struct {
      double sum = 0, max = 0;
      int count = 0;
      void Add(double e) {
        sum += e;
        max = std::max(max, e);
        ++count;
      }
      double Mean() const { return count ? sum / count : 0; }
    } grid, edges;
    constexpr int kSteps = 10;
    // The loop counts through 11^4 = 14641 points by reading i as four digits in base 11. For i =
    // 27 the digits are 5, 2, 0, 0, so the first two inputs are 0.5 and 0.2.
    for (int i = 0; i < (kSteps + 1) * (kSteps + 1) * (kSteps + 1) * (kSteps + 1); ++i) {
      float px[4];
      int between = 0;  // inputs strictly inside (0, 1)
      for (int k = 0, rest = i; k < 4; ++k, rest /= kSteps + 1) {
        const int step = rest % (kSteps + 1);
        px[k] = float(step) / kSteps;
        // Steps 0 and 10 are the inputs 0 and 1, which are grid points whatever the table's size;
        // any other step is counted as lying between.
        between += step != 0 && step != kSteps;
      }
      // Little CMS takes float CMYK as ink percentages. The copy has to be made here, because
      // Apply overwrites px below.
      const float percent[4] = {px[0] * 100, px[1] * 100, px[2] * 100, px[3] * 100};
      double theirs[3];
      cmsDoTransform(peer.get(), percent, theirs, 1);
      ASSERT_EQ(ours.Apply(icc_sig::kCmyk, px, 1, pcs), 0);
      // An XYZ result is turned into Lab against the same D50 white, so both sides are in Lab
      // before the difference is taken.
      if (pcs == icc_sig::kXyz) CMS_XYZToLabArray(px, 1, d50);
      const double mine[3] = {px[0], px[1], px[2]};
      const double e = cmm_test::DeltaE76(mine, theirs);
      grid.Add(e);
      // 2^4 corners plus 4 * 9 * 2^3 points on the edges make 304 samples on which both
      // interpolation schemes must agree.
      if (between <= 1) edges.Add(e);
    }
    std::printf("%-34s dE76 ours/lcms2 over 11^4: mean %.3f max %.2f; with at most one input between grid "
                "points (%d): max %.3f\n",
                c.name, grid.Mean(), grid.max, edges.count, edges.max);
    EXPECT_LT(edges.max, 0.1) << c.name;
    EXPECT_LT(grid.Mean(), c.meanBound) << c.name;
    EXPECT_LT(grid.max, c.maxBound) << c.name;
  }
}

TEST(LutTags, Lut16WeBuildIsReadBackByLittleCms) {
  ICC_supLut lut;
  ASSERT_EQ(lut.InitLut8_16(2, 3, 4, 17), 0);
  // A 52-byte header, then two bytes per number: two-entry tables for 3 inputs and 4 outputs, and
  // 17^3 * 4 = 19652 nodes, 39384 bytes in total.
  EXPECT_EQ(lut.Current()->GetSize(), 2u * (3 * 2 + 4 * 2 + 17 * 17 * 17 * 4) + 52);
  std::mt19937 rng(5);
  for (int r = 0; r < 17; ++r)
    for (int g = 0; g < 17; ++g)
      for (int b = 0; b < 17; ++b) {
        const int at[3] = {r, g, b};
        // Channel 0 is random and the others follow one input each, so swapped axes would show. At
        // index 16 the ramps reach 65536 and -1, one step outside the 16-bit range, and the call
        // must still succeed.
        const int v[4] = {int(rng() % 65536), r * 4096, g * 4096, 65535 - b * 4096};
        ASSERT_EQ(lut.SetClutNode(at, v), 0);
      }
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> out(lut.Serialize(&n));
  ASSERT_TRUE(out);
  Bytes tag(out.get(), out.get() + n);
  // The finished tag is placed in a device link, the same arrangement as MakeLinkProfile, so
  // CompareWithLittleCms can read it as A2B0.
  Bytes prof = oracle::Assemble(ICC_Sig("link"), icc_sig::kRgb, icc_sig::kCmyk, {{ICC_Sig("A2B0"), tag}});
  LutCase c{"built lut16", 2.1, false, false, 3, 4, 17, icc_sig::kRgb, icc_sig::kCmyk};
  CompareWithLittleCms(lut, prof, c, rng, 3e-4);

  ICC_supLut copy;
  ASSERT_EQ(lut.CopyTo(copy), 0);
  // Equal bytes from the copy show that tables, grid and header came across together.
  std::unique_ptr<uint8_t[]> out2(copy.Serialize(&n));
  ASSERT_TRUE(out2);
  EXPECT_EQ(0, std::memcmp(out.get(), out2.get(), n));
}

// Assembles a lut8 tag: 48 bytes of header, i input tables of 256 bytes, the nodes, then o output
// tables. The three words set to 0x10000 are the diagonal of an identity matrix.
Bytes Mft1(int i, int o, int g) {
  Bytes t(48, 0);
  ICC_StoreBE32(&t[0], ICC_Sig("mft1"));
  t[8] = uint8_t(i);
  t[9] = uint8_t(o);
  t[10] = uint8_t(g);
  // A nonzero padding byte, to show that reading accepts it and serialising clears it.
  t[11] = 0x77;
  ICC_StoreBE32(&t[12], 0x10000);
  ICC_StoreBE32(&t[28], 0x10000);
  ICC_StoreBE32(&t[44], 0x10000);
  size_t nodes = size_t(o);
  for (int k = 0; k < i; ++k) nodes *= size_t(g);
  // The cast wraps k at 256, so each table runs 0..255 and is an identity. The nodes below wrap as
  // well, in steps of 7.
  for (int k = 0; k < i * 256; ++k) t.push_back(uint8_t(k));
  for (size_t k = 0; k < nodes; ++k) t.push_back(uint8_t(k * 7));
  for (int k = 0; k < o * 256; ++k) t.push_back(uint8_t(k));
  return t;
}

TEST(LutTags, Lut8And16EdgeCases) {
  Bytes t = Mft1(3, 4, 17);
  ASSERT_EQ(t.size(), 48u + 3 * 256 + 17 * 17 * 17 * 4 + 4 * 256);
  ICC_supLut lut;
  ASSERT_EQ(lut.Read(t.data(), -1, uint32_t(t.size())), t.size());
  uint32_t n = 0;
  std::unique_ptr<uint8_t[]> out(lut.Serialize(&n));
  ASSERT_EQ(n, t.size());
  t[11] = 0;
  EXPECT_EQ(0, std::memcmp(out.get(), t.data(), n));

  // Two Lab pixels, white at L = 100 and a mid gray. With CMYK output the white-checked path must
  // give white no ink, while the gray takes the ordinary path and equals Apply exactly.
  float px[8] = {100, 0, 0, 0, 50, 0, 0, 0};
  lut.ApplyWhiteChecked(icc_sig::kLab, px, 2, icc_sig::kCmyk);
  EXPECT_EQ(px[0], 0.0f);
  EXPECT_EQ(px[3], 0.0f);
  float evaluated[4] = {50, 0, 0, 0};
  lut.Apply(icc_sig::kLab, evaluated, 1, icc_sig::kCmyk);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(px[4 + c], evaluated[c]);
  // With identity tables the CLUT alone gives the same values.
  float clutOnly[4] = {50, 0, 0, 0};
  lut.Current()->ApplyClutOnly(icc_sig::kLab, clutOnly, 1, icc_sig::kCmyk);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(clutOnly[c], evaluated[c], 1e-6);
  // With gray output white gets no special treatment, so both calls must return the same value.
  float gray[4] = {100, 0, 0, 0}, grayRef[4] = {100, 0, 0, 0};
  lut.ApplyWhiteChecked(icc_sig::kLab, gray, 1, icc_sig::kGray);
  lut.Apply(icc_sig::kLab, grayRef, 1, icc_sig::kGray);
  EXPECT_EQ(gray[0], grayRef[0]);

  struct {
    const char* name;
    Bytes bytes;
  } refused[] = {
      {"5 inputs", Mft1(5, 1, 2)},
      {"no inputs", Mft1(0, 1, 2)},
      {"grid 201", Mft1(1, 1, 201)},
      {"truncated", Bytes(t.begin(), t.end() - 1)},
  };
  for (auto& r : refused) {
    ICC_supLut l;
    EXPECT_EQ(l.Read(r.bytes.data(), -1, uint32_t(r.bytes.size())), 0u) << r.name;
    // A refused tag leaves no half-built table behind: the holder reports zero channels.
    EXPECT_EQ(l.GetInputChannels(), 0) << r.name;
  }
  Bytes mft2(52 + 64, 0);
  ICC_StoreBE32(&mft2[0], ICC_Sig("mft2"));
  mft2[8] = mft2[9] = 1;
  mft2[10] = 2;
  ICC_StoreBE16(&mft2[50], 2);  // n = 0 input entries
  ICC_supLut l2;
  EXPECT_EQ(l2.Read(mft2.data(), -1, uint32_t(mft2.size())), 0u);
  // A header asking for 200^4 x 4 nodes needs the data first.
  Bytes huge = Mft1(1, 1, 2);
  huge[8] = 4;
  huge[9] = 4;
  huge[10] = 200;
  ICC_supLut l3;
  EXPECT_EQ(l3.Read(huge.data(), -1, uint32_t(huge.size())), 0u);
}

TEST(LutTags, TableUnitEncodings) {
  // The two Lab encodings differ in scale. The legacy one puts L = 100 at 65280 and a = 0 at
  // 32768; the version 4 one puts them at 65535 and 128 * 257 = 32896. Mixing them up shifts both
  // lightness and neutrals.
  float legacy[4] = {100, 0, 0, 9}, v4[4] = {100, 0, 0, 9};
  ICC_EncodeLabLegacy(legacy, 1, 2);
  ICC_EncodeLabV4(v4, 1, 2);
  EXPECT_EQ(legacy[0], 65280.0f);
  EXPECT_EQ(legacy[1], 32768.0f);
  EXPECT_EQ(v4[0], 65535.0f);
  EXPECT_EQ(v4[1], 32896.0f);
  ICC_DecodeLabV4(v4, 1, 2);
  EXPECT_NEAR(v4[0], 100.0f, 1e-4);
  EXPECT_EQ(v4[1], 0.0f);
  ICC_DecodeLabLegacy(legacy, 1, 2);
  EXPECT_NEAR(legacy[0], 100.0f, 1e-3);
  // Device values are clamped to 0..1 and scaled by 255 for one-byte tables, without rounding: 0.5
  // becomes 127.5.
  float dev[4] = {1.5f, -1, 0.5f, 1};
  ICC_EncodeDevice(dev, 1, 1);
  EXPECT_EQ(dev[0], 255.0f);
  EXPECT_EQ(dev[1], 0.0f);
  EXPECT_EQ(dev[2], 127.5f);
  // In table units 1.0 is 32768, so 0.5 becomes 16384. 2 would be 65536 and is held at 65535,
  // which decodes to 65535 / 32768 = 1.999969, not 2.
  float xyz[4] = {2, 0.5f, -1, 0};
  ICC_EncodeXYZ(xyz, 1, 2);
  EXPECT_EQ(xyz[0], 65535.0f);
  EXPECT_EQ(xyz[1], 16384.0f);
  EXPECT_EQ(xyz[2], 0.0f);
  ICC_DecodeXYZ(xyz, 1, 2);
  EXPECT_EQ(xyz[0], 1.999969f);
  float gray[4] = {65535, 5, 5, 5};
  // Gray uses one channel, and decoding clears the other three.
  ICC_DecodeFromTable(icc_sig::kGray, gray, 1, 2, false);
  EXPECT_EQ(gray[0], 1.0f);
  EXPECT_EQ(gray[1], 0.0f);
  // Nine matrix entries row by row, then three offsets. The first result is 0.2 + 0.1, and the
  // fourth float stays as it was.
  const float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1f, 0, 0};
  float p[4] = {0.2f, 0.3f, 0.4f, 7};
  ICC_ApplyLutMatrix(m, p, 1);
  EXPECT_FLOAT_EQ(p[0], 0.3f);
  EXPECT_EQ(p[1], 0.3f);
  EXPECT_EQ(p[2], 0.4f);
  EXPECT_EQ(p[3], 7.0f);
}

// Writes a 'curv' element at a given offset, growing the tag only if it is too short, so bytes
// already placed before it are kept.
void PutCurv(Bytes& t, size_t at, std::vector<uint16_t> entries) {
  if (t.size() < at + 12 + 2 * entries.size()) t.resize(at + 12 + 2 * entries.size(), 0);
  ICC_StoreBE32(&t[at], ICC_Sig("curv"));
  ICC_StoreBE32(&t[at + 8], uint32_t(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) ICC_StoreBE16(&t[at + 12 + 2 * i], entries[i]);
}

TEST(LutTags, LutAtoBCurveAlignmentMatrixAndPartialSets) {
  // 'mAB ' with 2 inputs: A curves at 32 (a 3-entry curv of 18 bytes, the
  // next at 52), no CLUT, and a matrix with an X offset.
  Bytes t(32, 0);
  ICC_StoreBE32(&t[0], ICC_Sig("mAB "));
  t[8] = 2;
  t[9] = 3;
  PutCurv(t, 32, {0, 0, 65535});     // x < 0.5 -> 0
  // The first curve ends at 32 + 18 = 50, and the next starts at the following multiple of four. A
  // reader that went on at 50 would not find a signature.
  PutCurv(t, 52, {65535, 0});        // inverted
  ICC_StoreBE32(&t[28], 32);         // A curves
  // The second curve takes 12 + 4 = 16 bytes, so the matrix starts at 52 + 16 = 68.
  const size_t mat = 68;
  t.resize(mat + 48, 0);
  for (int k : {0, 4, 8}) ICC_StoreBE32(&t[mat + 4 * size_t(k)], 0x10000);
  ICC_StoreBE32(&t[mat + 36], 6554);  // o0 = 0.1
  ICC_StoreBE32(&t[16], uint32_t(mat));
  ICC_supLut lut;
  ASSERT_GT(lut.Read(t.data(), -1, uint32_t(t.size())), 0u);
  // Curves come first, then the matrix: 0.25 becomes 0 and then 0.1 through the offset, and the
  // second 0.25 becomes 0.75. The third value has no A curve and passes unchanged.
  float px[4] = {0.25f, 0.25f, 0.5f, 0};
  lut.Apply(icc_sig::kRgb, px, 1, icc_sig::kXyz);
  EXPECT_NEAR(px[0], 0.1f, 1e-4);   // curve A0 gave 0, then the offset
  EXPECT_NEAR(px[1], 0.75f, 1e-5);  // curve A1 read at the aligned offset
  EXPECT_NEAR(px[2], 0.5f, 1e-6);

  // 'mBA ' with only B curves.
  Bytes b(32, 0);
  ICC_StoreBE32(&b[0], ICC_Sig("mBA "));
  b[8] = 1;
  b[9] = 1;
  // 0x0200 is 512 / 256 = 2, so 0.5 gives 0.25.
  PutCurv(b, 32, {0x0200});  // gamma 2
  ICC_StoreBE32(&b[12], 32);
  ICC_supLut only;
  ASSERT_GT(only.Read(b.data(), -1, uint32_t(b.size())), 0u);
  float g[4] = {0.5f, 0, 0, 0};
  only.Apply(icc_sig::kGray, g, 1, icc_sig::kGray);
  EXPECT_FLOAT_EQ(g[0], 0.25f);
  ICC_supLut copy;
  ASSERT_EQ(only.CopyTo(copy), 0);
  float g2[4] = {0.5f, 0, 0, 0};
  copy.Apply(icc_sig::kGray, g2, 1, icc_sig::kGray);
  EXPECT_EQ(g2[0], g[0]);

  // A CLUT offset past the tag refuses it; a bad curve offset only drops it.
  Bytes bad = b;
  // The word at 24 is the CLUT offset and the one at 12 the B curve offset, which is overwritten
  // further down. Without its curve the tag still reads, and 0.5 passes through unchanged.
  ICC_StoreBE32(&bad[24], 0x7FFFFFF0);
  ICC_supLut refused;
  EXPECT_EQ(refused.Read(bad.data(), -1, uint32_t(bad.size())), 0u);
  Bytes badCurve = b;
  ICC_StoreBE32(&badCurve[12], 0x7FFFFFF0);
  ICC_supLut tolerated;
  EXPECT_GT(tolerated.Read(badCurve.data(), -1, uint32_t(badCurve.size())), 0u);
  float same[4] = {0.5f, 0, 0, 0};
  tolerated.Apply(icc_sig::kGray, same, 1, icc_sig::kGray);
  EXPECT_EQ(same[0], 0.5f);
}

}  // namespace
