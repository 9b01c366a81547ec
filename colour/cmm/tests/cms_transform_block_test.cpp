// Transform block bytes, copies and cache files: the layout read back byte by
// byte, relocation inside copies, and cache files that round-trip or are
// refused and rebuilt when they are short, long, of another version or key,
// or claim stage sizes that do not fit.

#include "colour/cmm/cms_transform_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colour/cmm/cms_transform_cache.h"
#include "colour/cmm/cms_transform_engine.h"
#include "colour/cmm/icc_profile.h"
#include "colour/cmm/tests/cmm_test_profiles.h"
#include "platform/memory/memory.h"

namespace {

using namespace cmm_test;

// Builds real transform blocks and checks them as raw bytes, as copies and as cache files.
// CMS_CreateCachedTransform gets BuildForCache as a callback, and this counter records its calls,
// so a test can tell a block read from the file from one built anew. The fixture gives each test
// its own folder and key and sets the counter back to 0. The cache test keeps one good file in
// memory, damages copies of it and expects each to cost exactly one more build.
int g_builds = 0;

// The builder behind the cache: an sRGB -> CMYK chain with the prime flag.
HGLOBAL BuildForCache(const void*, const void*, uint32_t, int32_t primeWhite) {
  ++g_builds;
  static const Bytes srgb = SRGB(), cmyk = Cmyk();
  ICC_Profile chain[2];
  chain[0].Load(srgb.data(), -1, uint32_t(srgb.size()));
  chain[1].Load(cmyk.data(), -1, uint32_t(cmyk.size()));
  const uint32_t intents[2] = {1, 1};
  HGLOBAL h = CMS_BuildTransformBlock(chain, 2, intents, primeWhite);
  // The prime entries are computed in place from the finished stages, so the block must be locked
  // and complete first.
  if (h && primeWhite) {
    auto* b = static_cast<CMS_TransformBlock*>(GlobalLock(h));
    CMS_PrimeStageCache(CMS_StageRecords(b), int(b->stageCount));
    GlobalUnlock(h);
  }
  return h;
}

// A missing file and an empty one both give an empty vector; the tests use that to show that no
// file was written.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
  }
  return out;
}

// Mode wb cuts the old file off, so a truncated case leaves no tail behind. A failed ASSERT
// returns from this helper only, not from the calling test.
void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Copies the bytes because an offset in a vector need not be aligned for a 64-bit read.
uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

class BlockFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it must be a writable array.
    char tmpl[] = "/tmp/cmm_cache_XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    path_ = dir_ + "/ccm.cache";
    std::memset(params_, 0x5A, sizeof params_);
    g_builds = 0;
  }
  void TearDown() override {
    std::remove(path_.c_str());
    // rmdir removes only an empty folder, so the cache file has to go first.
    rmdir(dir_.c_str());
  }
  HGLOBAL Create(const void* adjust, int prime) {
    return CMS_CreateCachedTransform(params_, adjust, 0, prime, path_.c_str(), BuildForCache);
  }
  std::string dir_, path_;
  uint8_t params_[272];
};

TEST_F(BlockFiles, LayoutCopiesAndRelocation) {
  HGLOBAL h = BuildForCache(nullptr, nullptr, 0, 1);
  ASSERT_TRUE(h);
  const auto* raw = static_cast<const uint8_t*>(GlobalLock(h));
  const uint32_t size = CMS_LoadLE32(raw);
  EXPECT_EQ(CMS_LoadLE32(raw + 4), 1u);
  EXPECT_EQ(CMS_LoadLE32(raw + 2752), 2u);
  EXPECT_EQ(CMS_LoadLE32(raw + 2768), 1u);
  EXPECT_EQ(Load64(raw + 2760), uint64_t(reinterpret_cast<uintptr_t>(raw + 4848)));
  EXPECT_EQ(Load64(raw + 536), uint64_t(reinterpret_cast<uintptr_t>(raw + 2800)));
  EXPECT_EQ(Load64(raw + 576), uint64_t(reinterpret_cast<uintptr_t>(raw + 4336)));
  // The first word of a 128-byte stage record is its data size. Two records after the 4848-byte
  // header put the first table at 4848 + 256 = 5104, and the second follows it directly.
  const uint32_t d0 = CMS_LoadLE32(raw + 4848), d1 = CMS_LoadLE32(raw + 4848 + 128);
  EXPECT_EQ(Load64(raw + 4848 + 8), uint64_t(reinterpret_cast<uintptr_t>(raw + 4848 + 256)));
  EXPECT_EQ(Load64(raw + 4848 + 128 + 8), uint64_t(reinterpret_cast<uintptr_t>(raw + 4848 + 256 + d0)));
  EXPECT_EQ(CMS_LoadLE32(raw + 4848 + 32), 0x52474220u);  // 'RGB ' as a little-endian number
  // 81648 is the 4848-byte header plus a 76800-byte tail. Between them lie the records, both
  // tables and 60 bytes of prime data per stage; the pointer at 2784 marks where the tail starts.
  EXPECT_EQ(size, 81648u + 256 + d0 + d1 + 60 + 60);
  EXPECT_EQ(Load64(raw + 2784), uint64_t(reinterpret_cast<uintptr_t>(raw + 4848 + 256 + d0 + d1 + 120)));
  GlobalUnlock(h);

  uint32_t asked = 0;
  // The 0xEE fill makes any write by the size query or the refused copies visible.
  std::vector<uint8_t> dst(size + 64, 0xEE);
  EXPECT_TRUE(CMS_CopyTransformBlock(h, dst.data(), &asked));
  EXPECT_EQ(asked, size);
  EXPECT_EQ(dst[0], 0xEE) << "a size query copies nothing";
  // One byte too few must be refused, with the caller's count left as it was.
  uint32_t small = size - 1;
  EXPECT_FALSE(CMS_CopyTransformBlock(h, dst.data(), &small));
  EXPECT_EQ(small, size - 1);
  EXPECT_FALSE(CMS_CopyTransformBlock(h, dst.data(), nullptr));
  uint32_t room = uint32_t(dst.size());
  ASSERT_TRUE(CMS_CopyTransformBlock(h, dst.data(), &room));
  for (uint32_t i = 592; i < 2752; ++i) ASSERT_EQ(dst[i], 0) << i;
  // Pointers in the copy must lead into dst; if they still led into h, the copy would dangle once
  // h is deleted.
  EXPECT_EQ(Load64(&dst[2760]), uint64_t(reinterpret_cast<uintptr_t>(&dst[4848])));
  EXPECT_EQ(Load64(&dst[4848 + 8]), uint64_t(reinterpret_cast<uintptr_t>(&dst[4848 + 256])));
  // The copy converts like the original.
  uint32_t px = 0x00336699, a = 0, b = 0;
  auto* orig = static_cast<CMS_TransformBlock*>(GlobalLock(h));
  CMS_ApplyTransformBlock(orig, &px, &a, 1);
  CMS_ApplyTransformBlock(reinterpret_cast<CMS_TransformBlock*>(dst.data()), &px, &b, 1);
  EXPECT_EQ(a, b);
  GlobalUnlock(h);
  EXPECT_TRUE(CMS_DeleteTransformBlock(h));
  EXPECT_FALSE(CMS_DeleteTransformBlock(nullptr));
}

TEST_F(BlockFiles, CacheRoundTripsAndRefusesWhatDoesNotFit) {
  HGLOBAL first = Create(nullptr, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(g_builds, 1);
  const std::vector<uint8_t> file = ReadAll(path_);
  ASSERT_GT(file.size(), 312u);
  EXPECT_EQ(std::memcmp(file.data(), params_, 272), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(&file[288]), "2.0.7.X_2(x64)");
  EXPECT_EQ(CMS_LoadLE32(&file[308]), 1u);
  // The file is a 312-byte header followed by the block, whose first word is its own size.
  EXPECT_EQ(file.size(), CMS_LoadLE32(&file[312]) + 312u);
  // No address of this process goes into the file, so a rebuild while the
  // first block still lives elsewhere in memory writes the same bytes.
  for (uint32_t at : {536u, 544u, 552u, 560u, 568u, 576u, 2720u, 2728u, 2760u, 2776u, 2784u, 2792u})
    EXPECT_EQ(Load64(&file[312 + at]), 0u) << at;
  for (uint32_t s = 0; s < 2; ++s)
    for (uint32_t at : {8u, 104u, 120u}) EXPECT_EQ(Load64(&file[312 + 4848 + 128 * s + at]), 0u) << s << ":" << at;
  std::remove(path_.c_str());
  HGLOBAL rebuilt = Create(nullptr, 1);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(ReadAll(path_), file);
  CMS_DeleteTransformBlock(rebuilt);
  // The rebuild above raised the counter to 2; back at 1, the next check shows whether the file
  // was read.
  g_builds = 1;

  // An all-zero adjustment is the same key as none: read, not rebuilt.
  const uint8_t zeros[16] = {};
  HGLOBAL again = Create(zeros, 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(g_builds, 1);
  auto* a = static_cast<const uint8_t*>(GlobalLock(first));
  auto* b = static_cast<const uint8_t*>(GlobalLock(again));
  const uint32_t size = CMS_LoadLE32(a);
  // Skips the header and records, which hold addresses, and the 76800-byte tail, leaving the two
  // tables and 120 bytes of prime data.
  EXPECT_EQ(std::memcmp(a + 4848 + 256, b + 4848 + 256, size - 4848 - 256 - 76800), 0) << "tables and prime data";
  EXPECT_EQ(Load64(b + 2760), uint64_t(reinterpret_cast<uintptr_t>(b + 4848))) << "relocated";
  GlobalUnlock(first);
  GlobalUnlock(again);
  CMS_DeleteTransformBlock(again);

  struct Case {
    const char* name;
    void (*mutate)(std::vector<uint8_t>&);
  } cases[] = {
      {"one byte longer", [](std::vector<uint8_t>& f) { f.push_back(0); }},
      {"truncated", [](std::vector<uint8_t>& f) { f.resize(f.size() - 100); }},
      {"older version", [](std::vector<uint8_t>& f) { std::memcpy(&f[288], "2.0.5.X_0\0\0\0\0\0", 15); }},
      {"other prime flag", [](std::vector<uint8_t>& f) { CMS_StoreLE32(&f[308], 0); }},
      {"other parameters", [](std::vector<uint8_t>& f) { f[100] ^= 1; }},
      {"stage size off by 4", [](std::vector<uint8_t>& f) {
         // Moves 4 bytes from one stage to the other, so the sum still matches the file length and
         // only a check of each stage can notice.
         CMS_StoreLE32(&f[312 + 4848], CMS_LoadLE32(&f[312 + 4848]) + 4);
         CMS_StoreLE32(&f[312 + 4848 + 128], CMS_LoadLE32(&f[312 + 4848 + 128]) - 4);
       }},
      {"corner beyond the table", [](std::vector<uint8_t>& f) { CMS_StoreLE32(&f[312 + 4848 + 40 + 4 * 6], 1u << 30); }},
      {"stage count huge", [](std::vector<uint8_t>& f) { CMS_StoreLE32(&f[312 + 2752], 0x10000000); }},
      {"stage count 0", [](std::vector<uint8_t>& f) { CMS_StoreLE32(&f[312 + 2752], 0); }},
      {"prime size not a stage's", [](std::vector<uint8_t>& f) {
         // 56 + 64 equals the proper 60 + 60, so the total again gives nothing away.
         CMS_StoreLE32(&f[312 + 4848 + 112], 56);
         CMS_StoreLE32(&f[312 + 4848 + 128 + 112], 64);
       }},
  };
  for (const Case& c : cases) {
    // Starts from the good bytes each time, so that one case's damage never carries into the next.
    std::vector<uint8_t> bad = file;
    c.mutate(bad);
    WriteAll(path_, bad);
    const int before = g_builds;
    HGLOBAL h = Create(nullptr, 1);
    ASSERT_TRUE(h) << c.name;
    EXPECT_EQ(g_builds, before + 1) << c.name << ": rebuilt";
    EXPECT_EQ(ReadAll(path_).size(), file.size()) << c.name << ": rewritten";
    CMS_DeleteTransformBlock(h);
  }

  // Reserved handles stored in a file are not ours: cleared on load.
  std::vector<uint8_t> handles = file;
  // Covers two 8-byte fields, at 2720 and 2728 of the block, which is 3032 and 3040 in the file.
  std::memset(&handles[312 + 2720], 0x77, 16);
  WriteAll(path_, handles);
  HGLOBAL loaded = Create(nullptr, 1);
  ASSERT_TRUE(loaded);
  auto* l = static_cast<CMS_TransformBlock*>(GlobalLock(loaded));
  EXPECT_EQ(l->reservedHandle1, nullptr);
  EXPECT_EQ(l->reservedHandle2, nullptr);
  GlobalUnlock(loaded);
  EXPECT_TRUE(CMS_DeleteTransformBlock(loaded));
  CMS_DeleteTransformBlock(first);

  // No path: no file; an unwritable path still gives the transform.
  std::remove(path_.c_str());
  // Called directly because Create passes path_ each time.
  HGLOBAL none = CMS_CreateCachedTransform(params_, nullptr, 0, 0, nullptr, BuildForCache);
  ASSERT_TRUE(none);
  EXPECT_TRUE(ReadAll(path_).empty());
  CMS_DeleteTransformBlock(none);
  // The parent folders do not exist, so the file cannot be created and TearDown has nothing extra
  // to remove.
  const std::string unwritable = dir_ + "/missing/folder/ccm.cache";
  HGLOBAL still = CMS_CreateCachedTransform(params_, nullptr, 0, 0, unwritable.c_str(), BuildForCache);
  EXPECT_TRUE(still);
  CMS_DeleteTransformBlock(still);
  // Without parameters there is no key, so the answer is null even with a usable path and builder.
  EXPECT_EQ(CMS_CreateCachedTransform(nullptr, nullptr, 0, 0, path_.c_str(), BuildForCache), nullptr);
}

}  // namespace
