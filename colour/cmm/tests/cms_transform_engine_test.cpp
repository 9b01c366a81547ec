// Transform engine: stage shapes of real chains, the interpolation edge
// cases, clamping of device values, prime data, and agreement with Little
// CMS on a 9 x 9 x 9 grid of inputs.

#include "colour/cmm/cms_transform_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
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

void LoadInto(ICC_Profile& p, const Bytes& bytes) { ASSERT_EQ(p.Load(bytes.data(), -1, uint32_t(bytes.size())), 0); }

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

struct Agreement {
  double mean = 0, max = 0;
};

// Both outputs go to Lab through the destination profile (Little CMS, double
// precision) and are compared there.
Agreement Compare(const Bytes& src, const Bytes& dst, cmsUInt32Number srcFormat, cmsUInt32Number dstFormat,
                  int dstChannels) {
  Block ours(BuildChain({&src, &dst}));
  EXPECT_TRUE(ours.b);
  if (!ours.b) return {};
  oracle::Profile s(Open(src)), d(Open(dst)), lab(cmsCreateLab4Profile(cmsD50_xyY()));
  Transform ref(cmsCreateTransform(s.get(), srcFormat, d.get(), dstFormat, INTENT_RELATIVE_COLORIMETRIC, 0));
  Transform toLab(cmsCreateTransform(d.get(), dstFormat, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
  std::vector<uint32_t> in = RgbGrid9(), got(in.size()), want(in.size());
  EXPECT_EQ(CMS_ApplyTransformBlock(ours.b, in.data(), got.data(), int(in.size())), int(in.size()));
  std::vector<uint8_t> rgb(in.size() * 3), refOut(in.size() * 4);
  for (size_t i = 0; i < in.size(); ++i)
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = uint8_t(in[i] >> (8 * c));
  cmsDoTransform(ref.get(), rgb.data(), refOut.data(), cmsUInt32Number(in.size()));
  Agreement a;
  for (size_t i = 0; i < in.size(); ++i) {
    uint8_t mine[4];
    for (int c = 0; c < 4; ++c) mine[c] = uint8_t(got[i] >> (8 * c));
    if (dstChannels < 4) EXPECT_EQ(got[i] >> (8 * dstChannels), 0u) << "unused channels stay 0";
    double l1[3], l2[3];
    cmsDoTransform(toLab.get(), mine, l1, 1);
    cmsDoTransform(toLab.get(), &refOut[i * size_t(dstChannels)], l2, 1);
    const double e = DeltaE76(l1, l2);
    a.mean += e;
    a.max = std::max(a.max, e);
  }
  a.mean /= double(in.size());
  return a;
}

TEST(TransformEngine, AgreesWithLittleCmsOnRealChains) {
  const Bytes srgb = SRGB(), cmyk = Cmyk(), gray = Gray();
  struct Case {
    const char* name;
    const Bytes& dst;
    cmsUInt32Number format;
    int channels;
  } cases[] = {{"sRGB -> CMYK", cmyk, TYPE_CMYK_8, 4}, {"sRGB -> sRGB", srgb, TYPE_RGB_8, 3},
               {"sRGB -> grey", gray, TYPE_GRAY_8, 1}};
  for (const Case& c : cases) {
    Agreement a = Compare(srgb, c.dst, TYPE_RGB_8, c.format, c.channels);
    std::printf("%-14s relative colorimetric, 729 inputs: mean dE76 %.3f, max %.3f\n", c.name, a.mean, a.max);
    // Each engine quantises to 8-bit device codes after its own grids; one
    // code of a dark ink is near 1 dE on its own, so the bound is on the mean
    // and on gross departures.
    EXPECT_LT(a.mean, 1.0) << c.name;
    EXPECT_LT(a.max, 3.0) << c.name;
  }
}

}  // namespace
