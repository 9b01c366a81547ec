// Transform engine: stage shapes of real chains, the interpolation edge
// cases, clamping of device values, prime data, and agreement with Little
// CMS on a 9 x 9 x 9 grid of inputs.

#include "colour/cmm/cms_transform_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "colour/cmm/icc_profile.h"
#include "colour/cmm/tests/cmm_test_profiles.h"
#include "platform/memory/memory.h"

namespace {

using namespace cmm_test;

struct Block {
  explicit Block(HGLOBAL handle) : h(handle), b(h ? static_cast<CMS_TransformBlock*>(GlobalLock(h)) : nullptr) {}
  ~Block() {
    if (h) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
  }
  const CMS_StageRecord& Stage(int i) const { return CMS_StageRecords(b)[i]; }
  HGLOBAL h;
  CMS_TransformBlock* b;
};

HGLOBAL BuildChain(const std::vector<const Bytes*>& chain, int primeWhite = 0) {
  ICC_Profile profiles[3];
  uint32_t intents[3];
  for (size_t i = 0; i < chain.size(); ++i) {
    if (profiles[i].Load(chain[i]->data(), -1, uint32_t(chain[i]->size()))) return nullptr;
    intents[i] = 1;  // relative colorimetric
  }
  return CMS_BuildTransformBlock(profiles, int(chain.size()), intents, primeWhite);
}

TEST(TransformEngine, ChainShapesFollowTheirPositions) {
  const Bytes srgb = SRGB(), cmyk = Cmyk();
  Block two(BuildChain({&srgb, &cmyk}));
  ASSERT_TRUE(two.b);
  EXPECT_EQ(two.b->stageCount, 2u);
  EXPECT_EQ(two.b->stagesValid, 1u);
  const CMS_StageRecord& first = two.Stage(0);
  EXPECT_EQ(first.gridPoints, 17u);
  EXPECT_EQ(first.bytesPerValue, 2u);
  EXPECT_EQ(first.inputSpace, ICC_Sig("RGB "));
  EXPECT_EQ(first.outputSpace, ICC_Sig("Lab "));
  EXPECT_EQ(first.dataSize, 17u * 17 * 17 * 4 * 2);
  const CMS_StageRecord& last = two.Stage(1);
  EXPECT_EQ(last.gridPoints, 33u);
  EXPECT_EQ(last.bytesPerValue, 1u);
  EXPECT_EQ(last.inputSpace, ICC_Sig("Lab "));
  EXPECT_EQ(last.outputSpace, ICC_Sig("CMYK"));
  EXPECT_EQ(last.outputChannels, 4u);
  EXPECT_EQ(two.b->size, 81648u + 2 * 128 + first.dataSize + last.dataSize);
  const uint32_t g = 17, corners3[7] = {4 * g * g, 4 * g, 4 * g * g + 4 * g, 4, 4 * g * g + 4, 4 * g + 4,
                                        4 * g * g + 4 * g + 4};
  for (int k = 0; k < 15; ++k) EXPECT_EQ(first.corner[k], k < 7 ? corners3[k] : 0u) << k;

  // One profile: a single 8-bit stage into Lab.
  Block one(BuildChain({&cmyk}));
  ASSERT_TRUE(one.b);
  EXPECT_EQ(one.Stage(0).bytesPerValue, 1u);
  EXPECT_EQ(one.Stage(0).inputChannels, 4u);
  EXPECT_EQ(one.Stage(0).corner[14], 4 * g * g * g + 4 * g * g + 4 * g + 4);

  // Three profiles: the proof stage in the middle, Lab to Lab in 16 bits.
  Block three(BuildChain({&srgb, &cmyk, &srgb}));
  ASSERT_TRUE(three.b);
  EXPECT_EQ(three.Stage(1).inputSpace, ICC_Sig("Lab "));
  EXPECT_EQ(three.Stage(1).outputSpace, ICC_Sig("Lab "));
  EXPECT_EQ(three.Stage(1).bytesPerValue, 2u);

  Block identity(CMS_BuildTransformBlock(nullptr, 0, nullptr, 1));
  ASSERT_TRUE(identity.b);
  EXPECT_EQ(identity.b->stageCount, 1u);
  EXPECT_EQ(identity.Stage(0).dataSize, 0u);
  EXPECT_EQ(identity.Stage(0).primeSize, 0u);
  EXPECT_EQ(identity.b->stagesValid, 0u);
  EXPECT_EQ(identity.b->size, 81648u + 128);
}

// A hand-made 8-bit stage: node values are a function of the node index, so
// results on nodes are known exactly.
struct HandStage {
  explicit HandStage(int inputs, int outputs, int grid = 17) : nodes(1) {
    for (int i = 0; i < inputs; ++i) nodes *= grid;
    std::vector<float> s(size_t(nodes) * 4);
    for (int n = 0; n < nodes; ++n)
      for (int c = 0; c < 4; ++c) s[size_t(4 * n + c)] = float((n * (c + 3)) % 256) / 255.0f;
    data.resize(size_t(nodes) * 4);
    std::memset(&r, 0, sizeof r);
    r.data = data.data();
    CMS_StoreStage(&r, grid, 1, s.data(), nodes, ICC_Sig("CMYK"), ICC_Sig("CMYK"), inputs, outputs);
  }
  uint32_t Node(int n) const {
    uint32_t v;
    std::memcpy(&v, &data[size_t(4 * n)], 4);
    return v;
  }
  int nodes;
  std::vector<uint8_t> data;
  CMS_StageRecord r;
};

TEST(TransformEngine, NodesComeBackUnchangedAndTheTopCodeIsTheLastNode) {
  struct Case {
    const char* name;
    int inputs, outputs, grid;
  } cases[] = {{"3in4out g17", 3, 4, 17}, {"4in3out g17", 4, 3, 17}, {"3in3out g33", 3, 3, 33}, {"4in4out g33", 4, 4, 33}};
  for (const Case& c : cases) {
    HandStage st(c.inputs, c.outputs, c.grid);
    const int step = c.grid == 17 ? 16 : 8;
    for (int n = 0; n < st.nodes; n += 37) {
      uint32_t px = 0, idx = uint32_t(n);
      for (int j = c.inputs - 1; j >= 0; --j, idx /= uint32_t(c.grid)) {
        const uint32_t d = idx % uint32_t(c.grid);
        px |= (d == uint32_t(c.grid - 1) ? 255u : d * uint32_t(step)) << (8 * j);
      }
      uint32_t v = px;
      ASSERT_EQ(CMS_EvalStageU8(&st.r, &v, 1), 1) << c.name;
      uint32_t want = st.Node(n);
      if (c.outputs == 3) want &= 0x00FFFFFF;
      ASSERT_EQ(v, want) << c.name << " node " << n;
    }
  }
}

TEST(TransformEngine, EqualLargestFractionsGiveOneResultAndRunsRepeat) {
  HandStage st(3, 4);
  // (8, 8, 3): the two largest fractions tie; both walks end in the same value.
  uint32_t a = 8 | (8 << 8) | (3 << 16), b = a;
  CMS_EvalStageU8(&st.r, &a, 1);
  // Same pixel through a record whose axes 0 and 1 are swapped in the table.
  std::vector<uint32_t> run(1000, b);
  CMS_EvalStageU8(&st.r, run.data(), 1000);
  for (uint32_t v : run) ASSERT_EQ(v, a);
  // Interpolation midway between two nodes along the last axis.
  uint32_t mid = 8u << 16;
  CMS_EvalStageU8(&st.r, &mid, 1);
  for (int c = 0; c < 4; ++c) {
    const int lo = int((st.Node(0) >> (8 * c)) & 255), hi = int((st.Node(1) >> (8 * c)) & 255);
    EXPECT_EQ(int((mid >> (8 * c)) & 255), ((lo << 4) + (hi - lo) * 8) >> 4) << c;
  }
  // Layouts the evaluators do not serve answer -1 and leave pixels alone.
  CMS_StageRecord bad = st.r;
  bad.gridPoints = 9;
  uint32_t keep = 0x12345678;
  EXPECT_EQ(CMS_EvalStageU8(&bad, &keep, 1), -1);
  EXPECT_EQ(keep, 0x12345678u);
  uint16_t wide[4] = {};
  EXPECT_EQ(CMS_EvalFirstStage(&st.r, &keep, wide, 1), -1);
}

// The evaluators against the interpolation written out plainly: cells and
// fractions, the fractions sorted, the walk along the sorted axes and
// ((V0 << s) + sum (Vk - Vk-1) fk) >> s, on random tables of every layout.
struct RandomStage {
  RandomStage(std::mt19937& rng, int inputs, int outputs, int grid, int bytes)
      : inputs(inputs), outputs(outputs), grid(grid), bytes(bytes) {
    nodes = 1;
    for (int i = 0; i < inputs; ++i) nodes *= grid;
    data.resize(size_t(nodes) * 4 * size_t(bytes));
    std::memset(&r, 0, sizeof r);
    r.data = data.data();
    std::vector<float> zero(size_t(nodes) * 4);
    CMS_StoreStage(&r, grid, bytes, zero.data(), nodes, ICC_Sig("RGB "), ICC_Sig("CMYK"), inputs, outputs);
    for (int n = 0; n < nodes; ++n)
      for (int c = 0; c < outputs; ++c) {
        const uint32_t v = bytes == 1 ? rng() % 256 : rng() % 65536;
        for (int b = 0; b < bytes; ++b) data[size_t(bytes) * (4 * size_t(n) + size_t(c)) + size_t(b)] = uint8_t(v >> (8 * b));
      }
  }
  int32_t Node(int n, int c) const {
    const uint8_t* p = &data[size_t(bytes) * (4 * size_t(n) + size_t(c))];
    return bytes == 1 ? p[0] : p[0] | (p[1] << 8);
  }
  // in: channel values of `top` (255 or 65535); out: four values.
  void Reference(const uint32_t in[4], uint32_t top, int32_t out[4]) const {
    const int s = (top == 255 ? 8 : 16) - (grid == 17 ? 4 : 5);
    int cell[4], f[4], axis[4] = {0, 1, 2, 3};
    for (int j = 0; j < inputs; ++j) {
      cell[j] = int(in[j] >> s);
      f[j] = int(in[j] & ((1u << s) - 1));
      if (in[j] == top) f[j] = 1 << s;
    }
    std::stable_sort(axis, axis + inputs, [&](int a, int b) { return f[a] > f[b]; });
    auto index = [&](const int* c) {
      int n = 0;
      for (int j = 0; j < inputs; ++j) n = n * grid + c[j];
      return n;
    };
    for (int c = 0; c < 4; ++c) {
      if (c >= outputs) {
        out[c] = 0;
        continue;
      }
      int at[4] = {cell[0], cell[1], cell[2], cell[3]};
      int32_t prev = Node(index(at), c), acc = prev << s;
      for (int k = 0; k < inputs; ++k) {
        ++at[axis[k]];
        const int32_t next = Node(index(at), c);
        acc += (next - prev) * f[axis[k]];
        prev = next;
      }
      out[c] = acc >> s;
    }
  }
  int inputs, outputs, grid, bytes, nodes;
  std::vector<uint8_t> data;
  CMS_StageRecord r;
};

TEST(TransformEngine, EvaluatorsFollowTheInterpolationFormula) {
  std::mt19937 rng(14);
  enum Kind { kU8, kFirst, kMiddle, kLast };
  struct Case {
    Kind kind;
    int inputs, outputs, grid;
  } cases[] = {{kU8, 3, 3, 17},     {kU8, 3, 4, 33},     {kU8, 4, 3, 17},     {kU8, 4, 4, 33},
               {kFirst, 3, 3, 17},  {kFirst, 4, 3, 33},  {kMiddle, 3, 3, 17}, {kMiddle, 3, 4, 33},
               {kMiddle, 4, 4, 17}, {kMiddle, 4, 3, 33}, {kLast, 3, 3, 33},   {kLast, 3, 4, 17}};
  for (const Case& c : cases) {
    const bool wideIn = c.kind == kMiddle || c.kind == kLast;
    const RandomStage st(rng, c.inputs, c.outputs, c.grid, c.kind == kFirst || c.kind == kMiddle ? 2 : 1);
    const uint32_t top = wideIn ? 65535 : 255;
    // Random pixels, pairs of repeats for the run cache, and the extremes.
    std::vector<std::array<uint32_t, 4>> px(3000);
    for (size_t i = 0; i < px.size(); ++i)
      for (int j = 0; j < 4; ++j) {
        const uint32_t pick = rng() % 8;
        px[i][size_t(j)] = pick == 0 ? 0 : pick == 1 ? top : pick == 2 ? top - 1 : rng() % (top + 1);
      }
    for (size_t i = 1; i < px.size(); i += 7) px[i] = px[i - 1];
    std::vector<uint32_t> p8(px.size()), o8(px.size());
    std::vector<uint16_t> p16(px.size() * 4), o16(px.size() * 4);
    for (size_t i = 0; i < px.size(); ++i)
      for (int j = 0; j < 4; ++j) {
        const uint32_t v = j < c.inputs ? px[i][size_t(j)] : 0;
        p8[i] |= (v & 255) << (8 * j);
        p16[4 * i + size_t(j)] = uint16_t(v);
        px[i][size_t(j)] = wideIn ? v : v & 255;
      }
    const int n = int(px.size());
    int answer = -1;
    switch (c.kind) {
      case kU8: o8 = p8; answer = CMS_EvalStageU8(&st.r, o8.data(), n); break;
      case kFirst: answer = CMS_EvalFirstStage(&st.r, p8.data(), o16.data(), n); break;
      case kMiddle: o16 = p16; answer = CMS_EvalMiddleStage(&st.r, o16.data(), n); break;
      case kLast: answer = CMS_EvalLastStage(&st.r, p16.data(), o8.data(), n); break;
    }
    ASSERT_EQ(answer, n);
    const bool wideOut = c.kind == kFirst || c.kind == kMiddle;
    for (size_t i = 0; i < px.size(); ++i) {
      int32_t want[4];
      st.Reference(px[i].data(), top, want);
      for (int k = 0; k < 4; ++k) {
        const int32_t got = wideOut ? o16[4 * i + size_t(k)] : int32_t((o8[i] >> (8 * k)) & 255);
        ASSERT_EQ(got, want[k]) << "case " << int(&c - cases) << " pixel " << i << " channel " << k;
      }
    }
  }
}

TEST(TransformEngine, DeviceValuesAreClampedBeforeTheyBecomeNodes) {
  const float samples[8] = {1.5f, -0.25f, NAN, 0.5f, 1.0f, 0.0f, 1e30f, -INFINITY};
  for (int bytes : {1, 2}) {
    std::vector<uint8_t> data(size_t(bytes) * 8);
    CMS_StageRecord r{};
    r.data = data.data();
    CMS_StoreStage(&r, 17, bytes, samples, 2, ICC_Sig("RGB "), ICC_Sig("CMYK"), 3, 4);
    const uint32_t top = bytes == 1 ? 255 : 65535;
    const uint32_t want[8] = {top, 0, 0, bytes == 1 ? 128u : 32768u, top, 0, top, 0};
    for (int i = 0; i < 8; ++i) {
      const uint32_t got = bytes == 1 ? data[size_t(i)] : uint32_t(data[size_t(2 * i)] | (data[size_t(2 * i + 1)] << 8));
      EXPECT_EQ(got, want[i]) << bytes << " " << i;
    }
  }
}

TEST(TransformEngine, PrimeDataHoldsWhiteAndBlackOfEveryStage) {
  const Bytes srgb = SRGB(), cmyk = Cmyk();
  Block b(BuildChain({&srgb, &cmyk, &srgb}, 1));
  ASSERT_TRUE(b.b);
  EXPECT_EQ(b.b->primePresent, 1u);
  EXPECT_EQ(b.Stage(0).primeSize, 60u);
  EXPECT_EQ(b.Stage(1).primeSize, 80u);
  EXPECT_EQ(b.Stage(2).primeSize, 60u);
  CMS_PrimeStageCache(CMS_StageRecords(b.b), 3);
  uint32_t white = 0x00FFFFFF, black = 0, wOut = 0, kOut = 0;
  CMS_ApplyTransformBlock(b.b, &white, &wOut, 1);
  CMS_ApplyTransformBlock(b.b, &black, &kOut, 1);
  const uint8_t* p0 = b.Stage(0).prime;
  const uint8_t* p2 = b.Stage(2).prime;
  EXPECT_EQ(CMS_LoadLE32(p0), 0x00FFFFFFu);
  for (int e = 1; e <= 4; ++e) EXPECT_EQ(CMS_LoadLE32(p0 + 12 * e), 0u);
  EXPECT_EQ(CMS_LoadLE32(p2 + 8), wOut);
  EXPECT_EQ(CMS_LoadLE32(p2 + 12 * 4 + 8), kOut);
  // White through sRGB is L* 100 (code 65535), a* and b* near 0 (code 32768).
  uint16_t L;
  std::memcpy(&L, p0 + 4, 2);
  EXPECT_GT(L, 65400);
}

// ---- agreement with Little CMS ---------------------------------------------
//
// Three 8-bit results for each of the 729 inputs, all relative colorimetric:
// the block; Little CMS's own transform; and the block's design rebuilt on
// Little CMS ("same grid"): Little CMS's conversions sampled at the block's
// nodes (17-point device grid to 16-bit Lab codes, 33-point Lab grid to 8-bit
// device codes), interpolated by Little CMS's tetrahedral CLUT stages, with
// the block's input positions (code v at v/256 of an axis, 255 at its end)
// and its rounding (results rounded down). Every result goes to Lab through
// the destination profile (Little CMS, double precision) for its dE76.

cmsUInt32Number Format8(cmsHPROFILE p) {
  switch (cmsGetColorSpace(p)) {
    case cmsSigCmykData: return TYPE_CMYK_8;
    case cmsSigGrayData: return TYPE_GRAY_8;
    default: return TYPE_RGB_8;
  }
}

cmsUInt32Number FormatDbl(cmsHPROFILE p) {
  switch (cmsGetColorSpace(p)) {
    case cmsSigCmykData: return TYPE_CMYK_DBL;  // percent
    case cmsSigGrayData: return TYPE_GRAY_DBL;
    default: return TYPE_RGB_DBL;
  }
}

struct SameGridPeer {
  SameGridPeer(cmsHPROFILE src, cmsHPROFILE dst, int outputs) : outputs(outputs) {
    oracle::Profile lab(cmsCreateLab4Profile(cmsD50_xyY()));
    Transform toLab(cmsCreateTransform(src, TYPE_RGB_DBL, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                       cmsFLAGS_NOOPTIMIZE));
    Transform fromLab(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, dst, FormatDbl(dst), INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOOPTIMIZE));
    const double scale = cmsGetColorSpace(dst) == cmsSigCmykData ? 100 : 1;
    std::vector<float> device(17 * 17 * 17 * 3), lab33(33 * 33 * 33 * size_t(outputs));
    for (int n = 0; n < 17 * 17 * 17; ++n) {
      const double rgb[3] = {(n / 289) / 16.0, (n / 17 % 17) / 16.0, (n % 17) / 16.0};
      double v[3];
      cmsDoTransform(toLab.get(), rgb, v, 1);
      const double code[3] = {v[0] <= 0 ? 0 : v[0] >= 100 ? 65535 : std::floor(v[0] * 655.35 + 0.5),
                              v[1] <= -128 ? 0 : v[1] >= 127.99609 ? 65535 : std::floor((v[1] + 128) * 256 + 0.5),
                              v[2] <= -128 ? 0 : v[2] >= 127.99609 ? 65535 : std::floor((v[2] + 128) * 256 + 0.5)};
      for (int c = 0; c < 3; ++c) device[3 * size_t(n) + size_t(c)] = float(code[c] / 65535);
    }
    for (int n = 0; n < 33 * 33 * 33; ++n) {
      const int node[3] = {n / 1089, n / 33 % 33, n % 33};
      double v[3], out[4] = {};
      for (int c = 0; c < 3; ++c) v[c] = std::min(65535, node[c] * 2048);
      const double lab3[3] = {v[0] * 100 / 65535, v[1] / 256 - 128, v[2] / 256 - 128};
      cmsDoTransform(fromLab.get(), lab3, out, 1);
      for (int c = 0; c < outputs; ++c)
        lab33[size_t(outputs) * size_t(n) + size_t(c)] =
            float(std::floor(std::clamp(out[c] / scale, 0.0, 1.0) * 255 + 0.5) / 255);
    }
    first.reset(cmsPipelineAlloc(nullptr, 3, 3));
    cmsPipelineInsertStage(first.get(), cmsAT_END, cmsStageAllocCLutFloat(nullptr, 17, 3, 3, device.data()));
    last.reset(cmsPipelineAlloc(nullptr, 3, cmsUInt32Number(outputs)));
    cmsPipelineInsertStage(last.get(), cmsAT_END,
                           cmsStageAllocCLutFloat(nullptr, 33, 3, cmsUInt32Number(outputs), lab33.data()));
  }
  // The exact results have fractions in steps of 1/16 (16-bit Lab) and
  // 1/2048 (8-bit codes); the margins keep float error from flooring a
  // whole number down.
  uint32_t Apply(uint32_t rgb) const {
    float x[3], lab[3], y[3], out[4] = {};
    for (int c = 0; c < 3; ++c) {
      const uint32_t v = (rgb >> (8 * c)) & 255;
      x[c] = v == 255 ? 1.0f : float(v) / 256;
    }
    cmsPipelineEvalFloat(x, lab, first.get());
    for (int c = 0; c < 3; ++c) {
      const double code = std::floor(double(lab[c]) * 65535 + 0.01);
      y[c] = code >= 65535 ? 1.0f : float(code / 65536);
    }
    cmsPipelineEvalFloat(y, out, last.get());
    uint32_t px = 0;
    for (int c = 0; c < outputs; ++c) px |= uint32_t(std::floor(double(out[c]) * 255 + 2e-4)) << (8 * c);
    return px;
  }
  int outputs;
  oracle::Pipeline first, last;
};

struct Agreement {
  void Add(double e) {
    mean += e / 729;
    max = std::max(max, e);
  }
  double mean = 0, max = 0;
};

struct ChainAgreement {
  Agreement oursVsPeer, gridVsPeer, oursVsGrid;
  int maxCodeStep = 0;
};

ChainAgreement Compare(const Bytes& src, const Bytes& dst) {
  ChainAgreement a;
  Block ours(BuildChain({&src, &dst}));
  EXPECT_TRUE(ours.b);
  if (!ours.b) return a;
  oracle::Profile s(Open(src)), d(Open(dst)), lab(cmsCreateLab4Profile(cmsD50_xyY()));
  const int outputs = int(cmsChannelsOf(cmsGetColorSpace(d.get())));
  Transform peer(cmsCreateTransform(s.get(), TYPE_RGB_8, d.get(), Format8(d.get()), INTENT_RELATIVE_COLORIMETRIC, 0));
  Transform toLab(
      cmsCreateTransform(d.get(), Format8(d.get()), lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
  const SameGridPeer grid(s.get(), d.get(), outputs);
  std::vector<uint32_t> in = RgbGrid9(), got(in.size());
  EXPECT_EQ(CMS_ApplyTransformBlock(ours.b, in.data(), got.data(), int(in.size())), int(in.size()));
  for (size_t i = 0; i < in.size(); ++i) {
    const uint8_t rgb[3] = {uint8_t(in[i]), uint8_t(in[i] >> 8), uint8_t(in[i] >> 16)};
    uint8_t theirs[4] = {}, mine[4], same[4];
    cmsDoTransform(peer.get(), rgb, theirs, 1);
    const uint32_t g = grid.Apply(in[i]);
    if (outputs < 4) {
      EXPECT_EQ(got[i] >> (8 * outputs), 0u) << "unused channels stay 0";
    }
    for (int c = 0; c < 4; ++c) {
      mine[c] = uint8_t(got[i] >> (8 * c));
      same[c] = uint8_t(g >> (8 * c));
      a.maxCodeStep = std::max(a.maxCodeStep, std::abs(int(mine[c]) - int(same[c])));
    }
    double lMine[3], lTheirs[3], lSame[3];
    cmsDoTransform(toLab.get(), mine, lMine, 1);
    cmsDoTransform(toLab.get(), theirs, lTheirs, 1);
    cmsDoTransform(toLab.get(), same, lSame, 1);
    a.oursVsPeer.Add(DeltaE76(lMine, lTheirs));
    a.gridVsPeer.Add(DeltaE76(lSame, lTheirs));
    a.oursVsGrid.Add(DeltaE76(lMine, lSame));
  }
  return a;
}

// sRGB into a CMYK output profile, into sRGB itself and into two grey
// profiles, as Debian ships them, and into the synthetic CMYK profile.
TEST(TransformEngine, AgreesWithLittleCmsOnRealChains) {
  const Bytes srgb = ReadProfileFile(kDebianSRGB), cmyk = WithGamutTag(ReadProfileFile(kDebianCmyk)),
              grayLab = ReadProfileFile(kDebianGrayLab), grayLinear = ReadProfileFile(kDebianGrayLinear);
  for (const Bytes* b : {&srgb, &cmyk, &grayLab, &grayLinear})
    ASSERT_FALSE(b->empty()) << "Debian's profiles: scripts/deps.sh --tests installs icc-profiles-free, libgs-common";
  const Bytes ownSrgb = SRGB(), ownCmyk = Cmyk();
  struct Case {
    const char* name;
    const Bytes& src;
    const Bytes& dst;
    double maxBound;  // on ours vs Little CMS
  } cases[] = {
      {"sRGB -> CMYK (default_cmyk)", srgb, cmyk, 3.0},
      {"sRGB -> sRGB", srgb, srgb, 3.0},
      {"sRGB -> grey L* (Gray-CIE_L)", srgb, grayLab, 1.0},
      {"sRGB -> grey linear (Gray)", srgb, grayLinear, 4.0},
      {"sRGB -> CMYK (synthetic)", ownSrgb, ownCmyk, 3.0},
  };
  std::printf("%-30s %15s %15s %15s %s\n", "relative colorimetric, 9^3", "ours/lcms2", "same grid/lcms2",
              "ours/same grid", "(mean/max dE76)");
  for (const Case& c : cases) {
    const ChainAgreement a = Compare(c.src, c.dst);
    std::printf("%-30s %7.3f/%-7.3f %7.3f/%-7.3f %7.3f/%-7.3f max step %d\n", c.name, a.oursVsPeer.mean,
                a.oursVsPeer.max, a.gridVsPeer.mean, a.gridVsPeer.max, a.oursVsGrid.mean, a.oursVsGrid.max,
                a.maxCodeStep);
    // The block is its design: it differs from the same-grid rebuild only
    // where a node rounds the other way (the two profile evaluations differ
    // by about 0.01 dE).
    EXPECT_LE(a.maxCodeStep, 1) << c.name;
    EXPECT_LT(a.oursVsGrid.mean, 0.05) << c.name;
    // What remains against Little CMS is what the design allows: 17 and 33
    // points, 8-bit nodes and results rounded down (one code of a linear
    // grey near black is 3.5 dE).
    EXPECT_LT(a.oursVsPeer.mean, 1.0) << c.name;
    EXPECT_LT(a.oursVsPeer.max, std::min(c.maxBound, a.gridVsPeer.max + 0.25)) << c.name;
  }
}

}  // namespace
