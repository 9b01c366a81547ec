// The CCM exports as the Strata driver's user interface calls them: the
// colour management module through the platform loader, the colour table
// module beside it, a transform and a cache file for every print condition
// that selects a table set of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "colour/cmm/ccm_transform.h"
#include "colour/cmm/cms_transform_block.h"
#include "colour/cmm/cms_transform_cache.h"
#include "colour/cmm/cms_transform_engine.h"
#include "colour/tables/cmdt_exports.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"

namespace {

using BuildFn = HGLOBAL (*)(const CMS_CCMParams*, const CMS_CCMAdjust*, DWORD);
using CacheFn = HGLOBAL (*)(const CMS_CCMParams*, const CMS_CCMAdjust*, DWORD, int32_t, const char*);
using CopyFn = BOOL (*)(HGLOBAL, void*, DWORD*);
using DeleteFn = BOOL (*)(HGLOBAL);

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const std::string& path) {
  Bytes b;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
    std::fclose(f);
  }
  return b;
}

// The adjustment record of the parameter block: the caller's words travel
// big-endian; an unmarked record leaves the parameter table's in force.
CMS_CCMParams Params(int xres, int yres, int kind, int depth, int flag, int black, int mode) {
  CMS_CCMParams p;
  std::memset(&p, 0, sizeof p);
  p.useColourModel = 1;
  p.xResolution = xres;
  p.yResolution = yres;
  p.tableKind = kind;
  p.matchingMode = mode;
  p.blackMode = black;
  p.blackFlag = flag;
  p.depthClass = depth;
  p.keepFourthChannel = 1;
  return p;
}

struct Condition {
  std::string name;
  CMS_CCMParams params;
};

// Every table set of the colour table module: the three conditions with
// tables of their own and the common one, each with both members of its
// pair (black flag) and for both output kinds (black mode 3: three colours);
// colour-matching mode 1 selects the second parameter table.
std::vector<Condition> Conditions() {
  std::vector<Condition> c;
  struct Base {
    const char* name;
    int x, y, kind, depth, mode;
  } bases[] = {{"1200x1200 depth 0", 1200, 1200, 1, 0, 0},
               {"600x600 depth 0 matching 1", 600, 600, 1, 0, 1},
               {"600x600 depth 2", 600, 600, 1, 2, 0},
               {"300x300 kind 0 matching 1", 300, 300, 0, 0, 1}};
  for (const Base& b : bases)
    for (int black : {3, 2})
      for (int flag : {0, 1})
        c.push_back({std::string(b.name) + (black == 3 ? " CMY" : " CMYK") + (flag ? " flag 1" : " flag 0"),
                     Params(b.x, b.y, b.kind, b.depth, flag, black, b.mode)});
  return c;
}

class CCMExports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryW(u"ZEHSCMSC.DLL");
    ASSERT_NE(module_, nullptr) << "ZEHSCMSC.so not found (ZE_BUILD_BIN)";
    build_ = ze::ProcAddress<BuildFn>(module_, "CreateColorTransformCCM");
    cache_ = ze::ProcAddress<CacheFn>(module_, "CreateColorTransformCCMCache");
    copy_ = ze::ProcAddress<CopyFn>(module_, "CopyColorTransformHToM");
    delete_ = ze::ProcAddress<DeleteFn>(module_, "DeleteColorTransform");
    ASSERT_TRUE(build_ && cache_ && copy_ && delete_);
  }
  static void TearDownTestSuite() {
    if (module_) FreeLibrary(module_);
  }
  void SetUp() override { path_ = "/tmp/ccm_exports_test." + std::to_string(getpid()) + ".cache"; }
  void TearDown() override { unlink(path_.c_str()); }

  // The caller's copy of a block, as the driver puts it into its escape.
  Bytes Copy(HGLOBAL h) {
    DWORD size = 0;
    EXPECT_TRUE(copy_(h, nullptr, &size));
    Bytes b(size);
    EXPECT_TRUE(copy_(h, b.data(), &size));
    return b;
  }

  static inline HMODULE module_ = nullptr;
  static inline BuildFn build_ = nullptr;
  static inline CacheFn cache_ = nullptr;
  static inline CopyFn copy_ = nullptr;
  static inline DeleteFn delete_ = nullptr;
  std::string path_;
};

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

TEST_F(CCMExports, EveryPrintConditionBuildsAndCaches) {
  for (const Condition& c : Conditions()) {
    SCOPED_TRACE(c.name);
    for (int level : {0, 35}) {
      // The finer table once per table pair: its build is the slow one.
      if (level && c.params.blackFlag) continue;
      SCOPED_TRACE(level);
      unlink(path_.c_str());
      const CMS_CCMAdjust adjust = {0, 0, level, 0};
      const CMS_CCMParams before = c.params;
      HGLOBAL h = cache_(&c.params, &adjust, 0, 1, path_.c_str());
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(std::memcmp(&before, &c.params, sizeof before), 0);
      const Bytes copy = Copy(h);
      const auto* b = reinterpret_cast<const CMS_TransformBlock*>(copy.data());
      const CMS_StageRecord* st = CMS_StageRecords(b);
      const int G = level ? 33 : 17, channels = c.params.blackMode == 3 ? 3 : 4;
      ASSERT_EQ(b->stageCount, 2u);
      EXPECT_EQ(b->stagesValid, 1u);
      EXPECT_EQ(b->primePresent, 1u);
      EXPECT_EQ(st[0].gridPoints, 17u);
      EXPECT_EQ(st[0].bytesPerValue, 2u);
      EXPECT_EQ(st[1].gridPoints, uint32_t(G));
      EXPECT_EQ(st[1].bytesPerValue, 1u);
      EXPECT_EQ(st[1].outputChannels, uint32_t(channels));
      EXPECT_EQ(b->size, cms_block::kFixedBytes + 2 * 128 + st[0].dataSize + st[1].dataSize + 60 + 60);
      EXPECT_EQ(st[1].dataSize, uint32_t(G * G * G * 4));

      // Paper white takes no ink; full black takes ink in every colour
      // channel; the grey ramp never takes less ink towards black.
      uint32_t px[3] = {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(255, 0, 0)}, out[3];
      ASSERT_EQ(CMS_ApplyTransformBlock(b, px, out, 3), 3);
      EXPECT_EQ(out[0], 0u);
      for (int k = 0; k < 3; ++k) EXPECT_GT((out[1] >> (8 * k)) & 255, 128u) << k;
      int last = -1;
      for (int v = 255; v >= 0; v -= 5) {
        uint32_t grey = Rgb(v, v, v), ink;
        CMS_ApplyTransformBlock(b, &grey, &ink, 1);
        const int sum = int(ink & 255) + int(ink >> 8 & 255) + int(ink >> 16 & 255) + int(ink >> 24 & 255);
        EXPECT_GE(sum, last - 2) << "grey " << v;
        last = std::max(last, sum);
      }
      // Red prints with magenta and yellow.
      EXPECT_GT(int(out[2] >> 8 & 255), int(out[2] & 255) + 100);
      EXPECT_GT(int(out[2] >> 16 & 255), int(out[2] & 255) + 100);

      // The cache file: the caller's key, then the block image.
      const Bytes file = ReadFile(path_);
      ASSERT_EQ(file.size(), size_t(b->size) + sizeof(CMS_CacheFileHead));
      EXPECT_EQ(std::memcmp(file.data(), &c.params, sizeof c.params), 0);
      EXPECT_EQ(std::memcmp(file.data() + 272, &adjust, sizeof adjust), 0);
      EXPECT_EQ(std::memcmp(file.data() + 312 + 4848 + 256, copy.data() + 4848 + 256, st[0].dataSize + st[1].dataSize),
                0);
      ASSERT_TRUE(delete_(h));

      // A second request reads the file and leaves it as it was.
      HGLOBAL again = cache_(&c.params, &adjust, 0, 1, path_.c_str());
      ASSERT_NE(again, nullptr);
      const Bytes reread = Copy(again);
      ASSERT_EQ(reread.size(), copy.size());
      EXPECT_EQ(std::memcmp(reread.data() + 4848 + 256, copy.data() + 4848 + 256, st[0].dataSize + st[1].dataSize), 0);
      EXPECT_EQ(ReadFile(path_), file);
      delete_(again);
    }
  }
}

TEST_F(CCMExports, UncachedBuildMatchesTheCachedOneWithoutPrimeData) {
  const CMS_CCMParams p = Params(600, 600, 1, 0, 0, 3, 0);
  HGLOBAL plain = build_(&p, nullptr, 0);
  HGLOBAL cached = cache_(&p, nullptr, 0, 0, path_.c_str());
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(cached, nullptr);
  const Bytes a = Copy(plain), b = Copy(cached);
  ASSERT_EQ(a.size(), b.size());
  const auto* block = reinterpret_cast<const CMS_TransformBlock*>(a.data());
  EXPECT_EQ(block->primePresent, 0u);
  const size_t data = CMS_StageRecords(block)[0].dataSize + CMS_StageRecords(block)[1].dataSize;
  EXPECT_EQ(std::memcmp(a.data() + 4848 + 256, b.data() + 4848 + 256, data), 0);
  delete_(plain);
  delete_(cached);
}

// The finer table goes colorimetrically through the D50 profiles and the
// 32-point resident profile, the plain one straight through the model: both
// describe the same printer, so they agree closely.
TEST_F(CCMExports, FineAndPlainTablesAgree) {
  for (int black : {3, 2}) {
    SCOPED_TRACE(black);
    const CMS_CCMParams p = Params(600, 600, 1, 0, 0, black, 0);
    const CMS_CCMAdjust fine = {0, 0, 15, 0};
    HGLOBAL a = build_(&p, nullptr, 0), b = build_(&p, &fine, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const Bytes plain = Copy(a), finer = Copy(b);
    std::vector<uint32_t> px;
    for (int r = 0; r < 256; r += 32)
      for (int g = 0; g < 256; g += 32)
        for (int bl = 0; bl < 256; bl += 32) px.push_back(Rgb(r, g, bl));
    px.push_back(Rgb(255, 255, 255));
    std::vector<uint32_t> x(px.size()), y(px.size());
    const int n = int(px.size());
    ASSERT_EQ(
        CMS_ApplyTransformBlock(reinterpret_cast<const CMS_TransformBlock*>(plain.data()), px.data(), x.data(), n), n);
    ASSERT_EQ(
        CMS_ApplyTransformBlock(reinterpret_cast<const CMS_TransformBlock*>(finer.data()), px.data(), y.data(), n), n);
    double sum = 0;
    for (size_t i = 0; i < px.size(); ++i)
      for (int c = 0; c < 4; ++c) sum += std::abs(int(x[i] >> (8 * c) & 255) - int(y[i] >> (8 * c) & 255));
    EXPECT_LT(sum / (4.0 * n), 4.0);
    EXPECT_EQ(x[0], y[0]);          // black
    EXPECT_EQ(x.back(), y.back());  // white
    delete_(a);
    delete_(b);
  }
}

TEST_F(CCMExports, IdentityAndRefusals) {
  CMS_CCMParams p = Params(600, 600, 1, 0, 0, 3, 0);
  p.useColourModel = 0;
  HGLOBAL h = cache_(&p, nullptr, 0, 1, path_.c_str());
  ASSERT_NE(h, nullptr);
  const Bytes copy = Copy(h);
  const auto* b = reinterpret_cast<const CMS_TransformBlock*>(copy.data());
  EXPECT_EQ(b->stageCount, 1u);
  EXPECT_EQ(b->stagesValid, 0u);
  EXPECT_EQ(ReadFile(path_).size(), size_t(b->size) + 312);
  delete_(h);
  EXPECT_EQ(build_(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(cache_(nullptr, nullptr, 0, 0, path_.c_str()), nullptr);
}

}  // namespace
