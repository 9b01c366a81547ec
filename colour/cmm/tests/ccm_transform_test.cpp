// Printer transforms from the colour model: the profile rules that carry RGB
// through the engine's Lab stages, the skin-tone adjustment, the grey-axis
// smoothing, the colorimetric resident profiles and the identity build.

#include "colour/cmm/ccm_transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "colour/cmm/ccm_model.h"
#include "colour/cmm/ccm_resident_profiles.h"
#include "colour/cmm/cms_transform_block.h"
#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_transform_engine.h"
#include "platform/memory/memory.h"

namespace {

// sRGB primaries, white D65 (XYZ = M x RGB).
constexpr float kSRGB[9] = {0.4124f, 0.3576f, 0.1805f, 0.2126f, 0.7152f, 0.0722f, 0.0193f, 0.1192f, 0.9505f};
constexpr float kGamma22[3] = {2.2f, 2.2f, 2.2f};
constexpr float kGain1[3] = {1.0f, 1.0f, 1.0f};

// A device response of the synthetic printer: smooth, different per channel.
void SyntheticDevice(const uint8_t rgb[3], uint8_t dev[4]) {
  dev[0] = uint8_t(255 - rgb[0]);
  dev[1] = uint8_t(255 - rgb[1]);
  dev[2] = uint8_t(255 - rgb[2]);
  dev[3] = uint8_t((255 - std::max({rgb[0], rgb[1], rgb[2]})) / 2);
}

int NodeByte(int i, int G) { return std::min(i * (256 / (G - 1)), 255); }

bool InSkinBox(int r, int g, int b) {
  const double v[3] = {r / 255.0, g / 255.0, b / 255.0};
  return CMS_InSkinBox(v);
}

struct Block {
  HGLOBAL h = nullptr;
  CMS_TransformBlock* b = nullptr;
  explicit Block(HGLOBAL handle) : h(handle), b(h ? static_cast<CMS_TransformBlock*>(GlobalLock(h)) : nullptr) {}
  ~Block() {
    if (h) {
      GlobalUnlock(h);
      GlobalFree(h);
    }
  }
};

TEST(CCMResolution, ClassOfEachPair) {
  const int cases[][3] = {{300, 300, 2},   {600, 600, 1},   {600, 1200, 0}, {600, 2400, 2}, {1200, 600, 3},
                          {1200, 1200, 0}, {1200, 2400, 2}, {360, 360, 1},  {2400, 600, 1}, {0, 0, 1}};
  for (const auto& c : cases) EXPECT_EQ(CMS_CCMResolutionClass(c[0], c[1]), c[2]) << c[0] << "x" << c[1];
}

TEST(CCMSkinTone, BoxAndWeight) {
  EXPECT_TRUE(InSkinBox(200, 150, 130));
  EXPECT_FALSE(InSkinBox(255, 150, 130));
  EXPECT_FALSE(InSkinBox(200, 100, 130));
  EXPECT_TRUE(InSkinBox(171, 122, 99));  // the faces belong to the box
  EXPECT_TRUE(InSkinBox(251, 192, 169));

  const double centre[3] = {0.5, 0.5, 0.5}, face[3] = {0.0, 0.5, 0.5};
  EXPECT_DOUBLE_EQ(CMS_SkinBoxWeight(centre), 1.0);
  EXPECT_DOUBLE_EQ(CMS_SkinBoxWeight(face), 0.0);

  // Only the first channel changes, by up to 6.04/255 of its value.
  const float centreCodes[3] = {211.0f / 255 * 65535, 157.0f / 255 * 65535, 134.0f / 255 * 65535};
  float px[8] = {centreCodes[0], centreCodes[1], centreCodes[2], 0, 255.0f * 257, 150.0f * 257, 130.0f * 257, 0};
  CMS_ApplySkinAdjust(px, 2);
  EXPECT_NEAR(px[0], centreCodes[0] * (1 + 6.04 / 255), 0.05);
  EXPECT_FLOAT_EQ(px[1], centreCodes[1]);
  EXPECT_FLOAT_EQ(px[2], centreCodes[2]);
  EXPECT_FLOAT_EQ(px[4], 255.0f * 257);  // outside: unchanged
}

TEST(CCMGreyAxis, ShiftAndSpread) {
  struct Case {
    const char* name;
    int in[6];
    int offset;
    int want[6];
  } shifts[] = {
      {"even", {10, 10, 10, 10, 10, 10}, 12, {8, 8, 8, 8, 8, 8}},
      {"rest first", {10, 10, 10, 10, 10, 10}, 8, {8, 8, 9, 9, 9, 9}},
      {"negative", {10, 10, 10, 10, 10, 10}, -7, {12, 11, 11, 11, 11, 11}},
      {"zero", {1, 2, 3, 4, 5, 6}, 0, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : shifts) {
    int v[6];
    std::copy(c.in, c.in + 6, v);
    CMS_ShiftSix(v, c.offset);
    EXPECT_TRUE(std::equal(v, v + 6, c.want)) << c.name;
  }

  int over[6] = {260, 250, 100, 100, 100, 100};  // 5 over: to the five after it
  CMS_SpreadOverflow(over);
  const int overWant[6] = {255, 251, 101, 101, 101, 101};
  EXPECT_TRUE(std::equal(over, over + 6, overWant));
  int chain[6] = {100, 300, 254, 0, 0, 0};  // the first cut pushes the next one over
  CMS_SpreadOverflow(chain);
  EXPECT_EQ(chain[1], 255);
  EXPECT_EQ(chain[2], 255);
  EXPECT_EQ(chain[0] + chain[1] + chain[2] + chain[3] + chain[4] + chain[5], 654);
  int under[6] = {5, -7, 20, 30, 40, 50};
  CMS_SpreadUnderflow(under);
  const int underWant[6] = {3, 0, 18, 29, 39, 49};
  EXPECT_TRUE(std::equal(under, under + 6, underWant));
}

// The grey-axis smoothing of a three-colour table: per cell and channel the
// six neighbours sum to exactly the diagonal's 3T, or 3T - 1 when they summed
// to less before; the push of the first cell keeps the sums.
TEST(CCMGreyAxis, SmoothingBalancesEveryDiagonalCell) {
  for (int G : {17, 33}) {
    SCOPED_TRACE(G);
    ICC_supLut lut;
    ASSERT_EQ(lut.InitLut8_16(1, 3, 3, uint8_t(G)), 0);
    std::mt19937 rng{uint32_t(G)};
    for (int i = 0; i < G; ++i)
      for (int j = 0; j < G; ++j)
        for (int k = 0; k < G; ++k) {
          const int at[3] = {i, j, k};
          const int v[3] = {40 + int(rng() % 170), 40 + int(rng() % 170), 40 + int(rng() % 170)};
          ASSERT_EQ(lut.SetClutNode(at, v), 0);
        }
    auto node = [&](int a, int b, int c, int ch) {
      const int at[3] = {a, b, c};
      int v[4] = {};
      lut.GetClutNode(at, v);
      return v[ch];
    };
    auto sixSum = [&](int i, int ch) {
      const int n = i + 1;
      return node(n, i, i, ch) + node(n, n, i, ch) + node(i, n, i, ch) + node(i, n, n, ch) + node(i, i, n, ch) +
             node(n, i, n, ch);
    };
    std::vector<int> before;
    for (int i = 0; i + 1 < G; ++i)
      for (int ch = 0; ch < 3; ++ch) before.push_back(sixSum(i, ch));
    ASSERT_EQ(CMS_SmoothGreyAxis(lut, G), 0);
    size_t at = 0;
    for (int i = 0; i + 1 < G; ++i)
      for (int ch = 0; ch < 3; ++ch, ++at) {
        const int T3 = 3 * (node(i, i, i, ch) + node(i + 1, i + 1, i + 1, ch));
        EXPECT_EQ(sixSum(i, ch), before[at] >= T3 ? T3 : T3 - 1) << "cell " << i << " channel " << ch;
      }
  }
  ICC_supLut four;
  ASSERT_EQ(four.InitLut8_16(1, 3, 4, 17), 0);
  EXPECT_EQ(CMS_SmoothGreyAxis(four, 17), 1);  // three outputs only
}

// Two profiles from the model's rules: stage 0 carries RGB as 16-bit codes
// and stage 1 reproduces the resident table's nodes exactly (outside the
// skin box, whose colours are moved on purpose).
TEST(CCMProfiles, BlockStagesReproduceTheResidentTable) {
  for (uint32_t space : {icc_sig::kCmy, icc_sig::kCmyk})
    for (int G : {17, 33}) {
      SCOPED_TRACE(testing::Message() << (space == icc_sig::kCmy ? "CMY " : "CMYK ") << G);
      ICC_ccmProfile profiles[2];
      ASSERT_EQ(ccm_profile::BuildSourceProfile(profiles[0], kSRGB, kGamma22, kGain1, 1024), 0);
      ASSERT_EQ(ccm_profile::BuildResidentGrid(profiles[1], space, G, 1, false,
                                               [](const uint8_t rgb[3], uint8_t dev[4]) {
                                                 SyntheticDevice(rgb, dev);
                                                 return true;
                                               }),
                0);
      const int channels = space == icc_sig::kCmy ? 3 : 4;
      uint32_t sizes[2];
      ASSERT_GT(CMS_ComputeStageSizes(profiles, 2, sizes), 0);
      EXPECT_EQ(sizes[1], uint32_t(G * G * G * 4));

      const uint32_t intents[2] = {0, 0};
      Block block(CMS_BuildTransformBlock(profiles, 2, intents, 1));
      ASSERT_NE(block.b, nullptr);
      const CMS_StageRecord* st = CMS_StageRecords(block.b);
      ASSERT_EQ(block.b->stageCount, 2u);
      EXPECT_EQ(st[0].gridPoints, 17u);
      EXPECT_EQ(st[0].bytesPerValue, 2u);
      EXPECT_EQ(st[1].gridPoints, uint32_t(G));
      EXPECT_EQ(st[1].outputChannels, uint32_t(channels));

      // Stage 0 nodes: the unit grid's RGB as 16-bit codes (node i: i/16).
      for (int n = 0; n < 17 * 17 * 17; ++n) {
        const int idx[3] = {n / 289, n / 17 % 17, n % 17};
        for (int c = 0; c < 3; ++c) {
          const int code = st[0].data[8 * n + 2 * c] | st[0].data[8 * n + 2 * c + 1] << 8;
          ASSERT_NEAR(code, std::min(idx[c] * 4096, 65535), 3) << "node " << n << " channel " << c;
        }
      }
      // Stage 1 nodes equal the resident table's.
      const ICC_supLut* lut = profiles[1].ActiveClass()->LutTag(ICC_prfBase::kB2A0);
      int exact = 0;
      for (int i = 0; i < G; ++i)
        for (int j = 0; j < G; ++j)
          for (int k = 0; k < G; ++k) {
            const int at[3] = {i, j, k};
            int want[4] = {};
            lut->GetClutNode(at, want);
            const uint8_t* got = st[1].data + 4 * ((i * G + j) * G + k);
            if (InSkinBox(NodeByte(i, G), NodeByte(j, G), NodeByte(k, G))) continue;
            for (int c = 0; c < channels; ++c) ASSERT_EQ(got[c], want[c]) << i << " " << j << " " << k << " c" << c;
            ++exact;
          }
      EXPECT_GT(exact, G * G * G * 9 / 10);

      // The whole block against the synthetic printer.
      std::vector<uint32_t> px, out;
      for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
          for (int b = 0; b < 256; b += 5) px.push_back(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16);
      out.resize(px.size());
      ASSERT_EQ(CMS_ApplyTransformBlock(block.b, px.data(), out.data(), int(px.size())), int(px.size()));
      int worst = 0;
      for (size_t n = 0; n < px.size(); ++n) {
        const uint8_t rgb[3] = {uint8_t(px[n]), uint8_t(px[n] >> 8), uint8_t(px[n] >> 16)};
        if (InSkinBox(rgb[0], rgb[1], rgb[2])) continue;
        uint8_t dev[4];
        SyntheticDevice(rgb, dev);
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int((out[n] >> (8 * c)) & 255) - dev[c]));
      }
      EXPECT_LE(worst, 2);
    }
}

TEST(CCMProfiles, ResidentGridRefusesBadShapesAndFailedNodes) {
  ICC_ccmProfile p;
  auto fill = [](const uint8_t rgb[3], uint8_t dev[4]) {
    SyntheticDevice(rgb, dev);
    return true;
  };
  EXPECT_EQ(ccm_profile::BuildResidentGrid(p, icc_sig::kCmy, 17, 3, false, fill), 1);
  EXPECT_EQ(ccm_profile::BuildResidentGrid(p, icc_sig::kRgb, 17, 1, false, fill), 1);
  EXPECT_EQ(ccm_profile::BuildResidentGrid(p, icc_sig::kCmy, 1, 1, false, fill), 1);
  int calls = 0;
  EXPECT_EQ(ccm_profile::BuildResidentGrid(p, icc_sig::kCmyk, 17, 1, false,
                                           [&](const uint8_t rgb[3], uint8_t dev[4]) {
                                             SyntheticDevice(rgb, dev);
                                             return ++calls != 100;
                                           }),
            1);
  EXPECT_EQ(p.ClassCode(), 0);
  EXPECT_EQ(ccm_profile::BuildSourceProfile(p, kSRGB, kGamma22, kGain1, 0), 1);
}

// ---- colorimetric resident profiles ----------------------------------------

TEST(CCMResident, SnapNeutral) {
  struct Case {
    const char* name;
    float in[3];
    bool grey;
    float want[3];
  } cases[] = {
      {"near white", {99.5f, 5.0f, -5.0f}, true, {100, 0, 0}},
      {"near black", {0.5f, -6.0f, 6.0f}, false, {0, 0, 0}},
      {"grey", {50.0f, 5.9f, -5.9f}, true, {50, 0, 0}},
      {"grey without the flag", {50.0f, 5.9f, -5.9f}, false, {50, 5.9f, -5.9f}},
      {"chromatic", {50.0f, 6.5f, 0.0f}, true, {50, 6.5f, 0}},
      {"light but coloured", {99.5f, 7.0f, 0.0f}, true, {99.5f, 7.0f, 0}},
  };
  for (const Case& c : cases) {
    float lab[3] = {c.in[0], c.in[1], c.in[2]};
    CMS_SnapNeutral(lab, 6, 6, c.grey);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(lab[k], c.want[k]) << c.name << " " << k;
  }
}

// The curve of gamma g has the sRGB shape (offset, power, linear toe) and
// meets the plain power curve t^g at t = 0.4; at 2.2 it is the sRGB curve
// with its exponent derived (2.397) instead of rounded to 2.4.
TEST(CCMResident, SRGBShapeCurve) {
  for (int j = 0; j < 1024; ++j) {
    const double t = j / 1023.0;
    const double srgb = t <= 0.04045 ? t / 12.92 : std::pow((t + 0.055) / 1.055, 2.4);
    ASSERT_NEAR(CMS_SRGBShapeCode(2.2, t), srgb * 65535, 1.0 + 0.01 * srgb * 65535) << j;
  }
  for (double g : {1.0, 1.8, 2.2, 2.6}) {
    EXPECT_EQ(CMS_SRGBShapeCode(g, 0.0), 0) << g;
    EXPECT_EQ(CMS_SRGBShapeCode(g, 1.0), 65535) << g;
    EXPECT_NEAR(CMS_SRGBShapeCode(g, 0.4), std::pow(0.4, g) * 65535, 1.0) << g;
    // No step where the toe meets the power segment.
    EXPECT_NEAR(CMS_SRGBShapeCode(g, 0.04045), CMS_SRGBShapeCode(g, 0.0404501), 1.0) << g;
    int last = -1;
    for (int j = 0; j <= 1000; ++j) {
      const int v = CMS_SRGBShapeCode(g, j / 1000.0);
      ASSERT_GE(v, last) << g << " " << j;
      last = v;
    }
  }
  EXPECT_EQ(CMS_SRGBShapeCode(std::nan(""), 0.5), 0);
}

TEST(CCMResident, LabNodesReachTheModelAdaptedAndSnapped) {
  constexpr int G = 32;
  std::map<int, std::array<float, 3>> seen;
  int calls = 0;
  ICC_ccmProfile p;
  ASSERT_EQ(ccm_profile::BuildResidentLab(p, icc_sig::kCmyk, G, 1,
                                          [&](const float lab[3], uint8_t dev[4]) {
                                            seen[calls++] = {lab[0], lab[1], lab[2]};
                                            dev[0] = dev[1] = dev[2] = uint8_t(255 - lab[0] * 2.55f);
                                            dev[3] = 0;
                                            return true;
                                          }),
            0);
  EXPECT_EQ(calls, G * G * G);
  // Node codes for 8-bit Lab: floor(i x 255 / 31 + 0.5); 128 is not a node
  // code of a 32-point grid, so the neutral nodes are the ones nearest it.
  auto index = [](int i, int j, int k) { return (i * G + j) * G + k; };
  const std::array<float, 3> white = seen[index(G - 1, 16, 16)];
  EXPECT_EQ(white[0], 100.0f);
  EXPECT_EQ(white[1], 0.0f);
  EXPECT_EQ(white[2], 0.0f);
  const std::array<float, 3> black = seen[index(0, 16, 16)];
  EXPECT_EQ(black[0], 0.0f);
  const std::array<float, 3> grey = seen[index(16, 16, 16)];
  EXPECT_NEAR(grey[0], 16 * 255.0 / 31 * 0.39215687, 0.5);
  EXPECT_EQ(grey[1], 0.0f);
  EXPECT_EQ(grey[2], 0.0f);
  const std::array<float, 3> red = seen[index(16, 31, 16)];
  EXPECT_GT(red[1], 100.0f);
  EXPECT_EQ(p.ClassCode(), 8);
  EXPECT_EQ(p.GetB2AGridPoints(), G);
  EXPECT_NE(p.ActiveClass()->Chad(), nullptr);
}

// With a mask, the fill is asked for the marked nodes alone, in node order,
// with the Lab values the full build gives them; every other node is 0.
TEST(CCMResident, OnlyTheMarkedNodesAreAskedFor) {
  constexpr int G = 32;
  std::vector<std::array<float, 3>> all;
  ICC_ccmProfile full;
  ASSERT_EQ(ccm_profile::BuildResidentLab(full, icc_sig::kCmy, G, 1,
                                          [&](const float lab[3], uint8_t dev[4]) {
                                            all.push_back({lab[0], lab[1], lab[2]});
                                            return true;
                                          }),
            0);
  ASSERT_EQ(all.size(), size_t(G * G * G));
  std::vector<uint8_t> only(size_t(G * G * G), 0);
  for (size_t n = 0; n < only.size(); n += 37) only[n] = 1;
  only.back() = 1;
  std::vector<std::array<float, 3>> asked;
  ICC_ccmProfile part;
  ASSERT_EQ(ccm_profile::BuildResidentLab(part, icc_sig::kCmy, G, 1,
                                          [&](const float lab[3], uint8_t dev[4]) {
                                            dev[0] = uint8_t(1 + asked.size() % 200), dev[1] = 2, dev[2] = 3;
                                            asked.push_back({lab[0], lab[1], lab[2]});
                                            return true;
                                          },
                                          &only),
            0);
  std::vector<int> want;
  for (size_t n = 0; n < only.size(); ++n)
    if (only[n]) want.push_back(int(n));
  ASSERT_EQ(asked.size(), want.size());
  for (size_t m = 0; m < want.size(); ++m)
    EXPECT_EQ(std::memcmp(asked[m].data(), all[size_t(want[m])].data(), sizeof asked[m]), 0) << want[m];
  const ICC_supLut* lut = part.ActiveClass()->LutTag(ICC_prfBase::kB2A0);
  for (int n = 0, m = 0; n < G * G * G; ++n) {
    const int at[3] = {n / (G * G), n / G % G, n % G};
    int v[4] = {};
    ASSERT_EQ(lut->GetClutNode(at, v), 0);
    if (only[size_t(n)]) {
      EXPECT_EQ(v[0], 1 + m++ % 200) << n;
      EXPECT_EQ(v[1], 2) << n;
    } else {
      EXPECT_EQ(v[0] | v[1] | v[2], 0) << n;
    }
  }
  // An empty mask asks for nothing; a failing batch fails the build.
  const std::vector<uint8_t> none;
  int calls = 0;
  ICC_ccmProfile empty;
  EXPECT_EQ(ccm_profile::BuildResidentLabBatch(
                empty, icc_sig::kCmy, G, 1, [&](const float*, int, uint8_t*) { return ++calls, true; }, &none),
            0);
  EXPECT_EQ(calls, 0);
  ICC_ccmProfile refused;
  EXPECT_EQ(ccm_profile::BuildResidentLabBatch(
                refused, icc_sig::kCmy, G, 1, [&](const float*, int, uint8_t*) { return false; }, &only),
            1);
  EXPECT_EQ(refused.ClassCode(), 0);
}

// ---- the transform ---------------------------------------------------------

CMS_CCMParams IdentityParams() {
  CMS_CCMParams p;
  std::memset(&p, 0, sizeof p);
  p.useColourModel = 0;
  p.xResolution = p.yResolution = 600;
  p.blackMode = 3;
  return p;
}

TEST(CCMTransform, ColourModelZeroGivesTheIdentityBlock) {
  const CMS_CCMParams p = IdentityParams();
  const CMS_CCMParams copy = p;
  const CMS_CCMAdjust adjust = {20, -10, 0, 0};
  for (int prime : {0, 1}) {
    Block block(CMS_BuildCCMTransform(&p, &adjust, 0, prime));
    ASSERT_NE(block.b, nullptr);
    EXPECT_EQ(block.b->stageCount, 1u);
    EXPECT_EQ(block.b->stagesValid, 0u);
    EXPECT_EQ(CMS_StageRecords(block.b)[0].dataSize, 0u);
    EXPECT_EQ(CMS_StageRecords(block.b)[0].prime, nullptr);
    EXPECT_EQ(block.b->brightness, 20);
    EXPECT_EQ(block.b->contrast, -10);
    EXPECT_EQ(block.b->size, cms_block::kFixedBytes + 128);
  }
  EXPECT_EQ(std::memcmp(&p, &copy, sizeof p), 0);
  EXPECT_EQ(CMS_BuildCCMTransform(nullptr, nullptr, 0, 0), nullptr);
}

TEST(CCMTransform, WithoutTheTableModuleNothingIsBuilt) {
  CMS_CCMParams p = IdentityParams();
  p.useColourModel = 1;
  CMS_TablesDllPath[0] = 0;
  EXPECT_EQ(CMS_BuildCCMTransform(&p, nullptr, 0, 1), nullptr);
  std::strcpy(CMS_TablesDllPath, "NOSUCHMODULE.DLL");
  EXPECT_EQ(CMS_BuildCCMTransform(&p, nullptr, 0, 0), nullptr);
  CMS_TablesDllPath[0] = 0;
}

}  // namespace

namespace {

// Parameter blocks are the caller's bytes: whatever their record holds (any
// float bits, any selector) and whatever table selectors they name, a build
// answers a block or NULL.
TEST(CCMTransform, ArbitraryParameterBlocksBuildOrFailCleanly) {
  std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
  std::mt19937 rng{77};
  int built = 0;
  for (int round = 0; round < 12; ++round) {
    CMS_CCMParams p;
    auto* raw = reinterpret_cast<uint8_t*>(&p);
    for (size_t i = 0; i < sizeof p; ++i) raw[i] = uint8_t(rng());
    p.useColourModel = 1;
    p.tableMode = int(rng() % 6) - 1;
    p.tableKind = int(rng() % 5) - 1;
    p.matchingMode = int(rng() % 4);
    p.depthClass = int(rng() % 5) - 1;
    p.blackMode = rng() % 2 ? 3 : int(rng() % 8);
    p.blackFlag = int(rng() % 3);
    const int pairs[][2] = {{600, 600}, {1200, 1200}, {300, 300}, {1200, 600}, {360, 360}};
    p.xResolution = pairs[rng() % 5][0];
    p.yResolution = pairs[rng() % 5][1];
    // The caller's record: marked (big-endian, as it travels) half the time.
    if (round % 2) {
      const uint8_t mark[4] = {0x11, 0xDE, 0x78, 0x4A};
      std::memcpy(p.adjustRecord + 64, mark, 4);
    }
    const CMS_CCMAdjust adjust = {int32_t(rng() % 201) - 100, int32_t(rng() % 201) - 100, round % 3 ? 0 : 15, 0};
    Block block(CMS_BuildCCMTransform(&p, &adjust, 0, int32_t(round & 1)));
    if (!block.b) continue;
    ++built;
    uint32_t px[4] = {0x00FFFFFF, 0, 0x000000FF, 0x00808080}, out[4];
    EXPECT_EQ(CMS_ApplyTransformBlock(block.b, px, out, 4), 4);
  }
  EXPECT_GT(built, 0);
  CMS_TablesDllPath[0] = 0;
}

}  // namespace

namespace {

struct ModelDeleter {
  void operator()(CMS_CCM* m) const { delete m; }
};

// The finer table from the marked nodes of the intermediate Lab table is
// the table of the full intermediate table, node for node, built as the
// colorimetric path is defined: every RGB node through the source profile and
// the 32-point resident profile of every Lab node.
TEST(CCMTransform, FinerTableEqualsTheOneFromTheFullIntermediateTable) {
  std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
  struct Case {
    const char* name;
    int resolutionClass, tableKind, blackFlag, blackMode;
  } cases[] = {{"CMY", 1, 1, 0, 3}, {"CMYK flag 1", 0, 1, 1, 2}, {"kind 0", 2, 0, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CMS_CCM, ModelDeleter> model(CMS_GetCCMInstance());
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(model->Configure(nullptr, 0, 0, c.resolutionClass, c.tableKind, c.blackFlag, c.blackMode, 0));
    constexpr int G = 33;
    ICC_ccmProfile finer, A, B;
    ASSERT_EQ(CMS_BuildResidentProfileGrid(finer, *model, G, 1, true), 0);
    ASSERT_EQ(CMS_BuildCCMSourceProfileD50(A, *model, 1024), 0);
    ASSERT_EQ(CMS_BuildResidentProfile(B, *model, 32, 1), 0);
    const ICC_supLut* lut = finer.ActiveClass()->LutTag(ICC_prfBase::kB2A0);
    const int channels = c.blackMode == 3 ? 3 : 4;
    int inked = 0;
    for (int n = 0; n < G * G * G; ++n) {
      const int at[3] = {n / (G * G), n / G % G, n % G};
      float px[4] = {NodeByte(at[0], G) / 255.0f, NodeByte(at[1], G) / 255.0f, NodeByte(at[2], G) / 255.0f, 0.0f};
      ASSERT_EQ(A.ICC_Profile::DeviceToPCS(icc_sig::kRgb, px, 1, A.GetPCS()), 0);
      ASSERT_EQ(B.ICC_Profile::PCSToDevice(A.GetPCS(), px, 1, B.GetDeviceSpace()), 0);
      int got[4] = {};
      ASSERT_EQ(lut->GetClutNode(at, got), 0);
      for (int k = 0; k < channels; ++k) {
        const float v = px[k];
        const int want = !(v >= 0.0f) ? 0 : v > 1.0f ? 255 : int(std::floor(v * 255.0f + 0.5f));
        ASSERT_EQ(got[k], want) << "node " << n << " channel " << k;
        inked += want > 0;
      }
    }
    EXPECT_GT(inked, G * G * G);
  }
  CMS_TablesDllPath[0] = 0;
}

// The address-free image of a block.
std::vector<uint8_t> Image(const CMS_TransformBlock* b) {
  std::vector<uint8_t> image(reinterpret_cast<const uint8_t*>(b), reinterpret_cast<const uint8_t*>(b) + b->size);
  CMS_ClearTransformAddresses(reinterpret_cast<CMS_TransformBlock*>(image.data()));
  return image;
}

// The model's conversions run on the machine's cores (ZE_THREADS caps them):
// one thread, several, and builds called from several threads at once all
// give the same block.
TEST(CCMTransform, AnyThreadCountAndConcurrentCallersBuildTheSameBlock) {
  std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
  std::string old;
  const bool had = std::getenv("ZE_THREADS") != nullptr;
  if (had) old = std::getenv("ZE_THREADS");
  CMS_CCMParams p;  // four inks at 1200 dpi, the second table of the pair
  std::memset(&p, 0, sizeof p);
  p.useColourModel = p.tableKind = p.blackFlag = 1;
  p.xResolution = p.yResolution = 1200;
  p.blackMode = 2;
  for (int level : {0, 15}) {  // the RGB nodes of 17 points, the Lab nodes of the finer table
    SCOPED_TRACE(level);
    const CMS_CCMAdjust adjust = {0, 0, level, 0};
    auto build = [&] {
      Block block(CMS_BuildCCMTransform(&p, &adjust, 0, 1));
      return block.b ? Image(block.b) : std::vector<uint8_t>();
    };
    setenv("ZE_THREADS", "1", 1);
    const std::vector<uint8_t> one = build();
    ASSERT_FALSE(one.empty());
    for (const char* cap : {"2", "5", "not a number"}) {
      setenv("ZE_THREADS", cap, 1);
      EXPECT_EQ(build(), one) << cap;
    }
    unsetenv("ZE_THREADS");
    EXPECT_EQ(build(), one);
    std::vector<std::vector<uint8_t>> images(4);
    std::vector<std::thread> callers;
    for (auto& image : images) callers.emplace_back([&] { image = build(); });
    for (std::thread& t : callers) t.join();
    for (const auto& image : images) EXPECT_EQ(image, one);
  }
  if (had) setenv("ZE_THREADS", old.c_str(), 1);
  CMS_TablesDllPath[0] = 0;
}

}  // namespace
