// The colour management module as its callers see it: ZEHSCMSC.so loaded
// through the platform loader, every call through its exports, blocks read
// back from copies the module made.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "colour/cmm/cms_dcs_calibration.h"
#include "colour/cmm/cms_profile_handles.h"
#include "colour/cmm/cms_profile_transform.h"
#include "colour/cmm/cms_transform_block.h"
#include "colour/cmm/cms_transform_engine.h"
#include "colour/cmm/tests/cmm_test_profiles.h"
#include "colour/tables/cmdt_exports.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"

namespace {

using namespace cmm_test;

using OpenFn = HGLOBAL (*)(const CMS_ProfileDescriptor*);
using CloseFn = BOOL (*)(HGLOBAL);
using CreateFn = HGLOBAL (*)(const CMS_LogColorSpace*, HGLOBAL, HGLOBAL, DWORD);
using Create2Fn = HGLOBAL (*)(const CMS_LogColorSpace*, HGLOBAL, HGLOBAL, const int32_t*, DWORD);
using CopyFn = BOOL (*)(HGLOBAL, void*, DWORD*);
using DeleteFn = BOOL (*)(HGLOBAL);
using GammaFn = int32_t (*)(const DCS_GammaRequest*, const char*, uint8_t*);

// Stands for a csType that create must refuse even when the destination profile is good.
constexpr uint32_t kLink = 0x4C494E4B;  // 'LINK'

// FXPT2DOT30 of the sRGB colorants adapted to D50.
int32_t Fx(double v) { return int32_t(std::lround(v * (1 << 30))); }

// Builds the source space for create. The colorants, gamma and intent are the same for all types,
// so when two transforms into one destination differ, csType is the cause.
CMS_LogColorSpace Space(uint32_t type) {
  CMS_LogColorSpace s{};
  s.signature = 0x50534F43;  // 'PSOC'
  s.version = 0x400;
  s.size = sizeof s;
  s.csType = type;
  s.intent = 4;
  // Stored as X, Y, Z of red, then green, then blue. The three X values add up to 0.9643, the Y
  // values to 1.0000 and the Z values to 0.8251, which is the D50 white.
  const double colorants[9] = {0.4361, 0.2225, 0.0139, 0.3851, 0.7169, 0.0971, 0.1431, 0.0606, 0.7141};
  for (int i = 0; i < 9; ++i) s.endpoints[i] = Fx(colorants[i]);
  s.gamma[0] = s.gamma[1] = s.gamma[2] = 144179;  // 2.2 in 16.16
  return s;
}

// Holds one loaded module for the whole suite and looks its exports up again for each test.
// Handles from open go back through close and those from create or create2 through del. Copy turns
// a transform handle into plain bytes, which Block overlays with the block type and Apply runs
// pixels through.
class ColourModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryW(u"ZEHSCMSC.DLL");
    ASSERT_NE(module_, nullptr) << "ZEHSCMSC.so not found (ZE_BUILD_BIN)";
  }
  static void TearDownTestSuite() {
    // A failed load leaves module_ null, because the assertion returns from the set-up early, and
    // then there is nothing to free.
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
  }
  // Uses the non-fatal EXPECT because a fatal assertion cannot return from a function with a
  // result. A missing export therefore comes back as null, and callers assert on the pointer
  // before calling it.
  template <typename Fn>
  Fn Get(const char* name) {
    auto fn = ze::ProcAddress<Fn>(module_, name);
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
  void SetUp() override {
    open = Get<OpenFn>("OpenColorProfile");
    close = Get<CloseFn>("CloseColorProfile");
    create = Get<CreateFn>("CreateColorTransform");
    create2 = Get<Create2Fn>("CreateColorTransform2");
    copy = Get<CopyFn>("CopyColorTransformHToM");
    del = Get<DeleteFn>("DeleteColorTransform");
    // A fatal failure in SetUp keeps the test body from running, so the tests can call these six
    // pointers without checking them again.
    ASSERT_TRUE(open && close && create && create2 && copy && del);
  }
  // The descriptor lives just for the call and points at the caller's bytes. The tests keep those
  // bytes in a named variable until the handle is closed.
  HGLOBAL OpenMemory(const Bytes& b) {
    const CMS_ProfileDescriptor d{cms_profile::kMemory, 0, b.data(), uint32_t(b.size()), 0};
    return open(&d);
  }
  // The module's copy of a transform, in memory of ours.
  std::vector<uint8_t> Copy(HGLOBAL t) {
    // A size of 0 makes the first call a query that fills in the size. The second call passes that
    // size back as the buffer's capacity and gets the data.
    DWORD size = 0;
    EXPECT_TRUE(copy(t, nullptr, &size));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(copy(t, out.data(), &size));
    return out;
  }
  // Gives a view into the vector, not a copy, so the vector must outlive the pointer.
  static const CMS_TransformBlock* Block(const std::vector<uint8_t>& b) {
    return reinterpret_cast<const CMS_TransformBlock*>(b.data());
  }
  // Takes one packed pixel per 32-bit element and expects the engine to report as many pixels as
  // it was given. The engine is called directly here, not through an export, so it has to work
  // from the copied bytes.
  static std::vector<uint32_t> Apply(const std::vector<uint8_t>& b, const std::vector<uint32_t>& in) {
    std::vector<uint32_t> out(in.size());
    EXPECT_EQ(CMS_ApplyTransformBlock(Block(b), in.data(), out.data(), int(in.size())), int(in.size()));
    return out;
  }

  // Static because gtest makes a new fixture object for each test while the module stays loaded
  // across them.
  static HMODULE module_;
  OpenFn open = nullptr;
  // Hides the POSIX close inside the fixture, so a file descriptor has to be closed with ::close.
  CloseFn close = nullptr;
  CreateFn create = nullptr;
  Create2Fn create2 = nullptr;
  CopyFn copy = nullptr;
  DeleteFn del = nullptr;
};
HMODULE ColourModule::module_ = nullptr;

TEST_F(ColourModule, OpenColorProfileRefusals) {
  const Bytes srgb = SRGB();
  // A writable array, since mkstemp replaces the X characters in place and the descriptors below
  // use the resulting name.
  char path[] = "/tmp/cmm_profile_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, srgb.data(), srgb.size()), ssize_t(srgb.size()));
  ::close(fd);
  const char empty[] = "";
  const char missing[] = "/tmp/cmm_no_such_profile.icc";
  // The file has to exist before these cases run, so that the one with size 0 is refused for its
  // size and not for a missing file.
  struct Case {
    const char* name;
    CMS_ProfileDescriptor d;
  } refused[] = {
      {"memory, size 0", {cms_profile::kMemory, 0, srgb.data(), 0, 0}},
      {"memory, no data", {cms_profile::kMemory, 0, nullptr, 100, 0}},
      {"file, size 0 although it exists", {cms_profile::kFileName, 0, path, 0, 0}},
      {"file, empty name", {cms_profile::kFileName, 0, empty, 1, 0}},
      {"file, missing", {cms_profile::kFileName, 0, missing, 1, 0}},
      {"type 3", {3, 0, srgb.data(), uint32_t(srgb.size()), 0}},
  };
  EXPECT_EQ(open(nullptr), nullptr);
  for (const Case& c : refused) EXPECT_EQ(open(&c.d), nullptr) << c.name;

  // Differs from the refused case just in size 1 instead of 0. The path is longer than one byte,
  // so for a file name the size must be non-zero but is not the length of the name.
  const CMS_ProfileDescriptor byFile{cms_profile::kFileName, 0, path, 1, 0};
  HGLOBAL fromFile = open(&byFile);
  HGLOBAL fromMemory = OpenMemory(srgb);
  ASSERT_NE(fromFile, nullptr);
  ASSERT_NE(fromMemory, nullptr);
  // The handle is a global memory block of exactly the profile's length, whichever way the profile
  // was opened; the bytes are compared under a lock that is released before close.
  EXPECT_EQ(GlobalSize(fromFile), srgb.size());
  EXPECT_EQ(std::memcmp(GlobalLock(fromFile), srgb.data(), srgb.size()), 0);
  GlobalUnlock(fromFile);
  EXPECT_TRUE(close(fromFile));
  EXPECT_TRUE(close(fromMemory));
  std::remove(path);
}

TEST_F(ColourModule, StandardSpacesAgreeAndOthersFail) {
  const Bytes cmyk = Cmyk();
  HGLOBAL dest = OpenMemory(cmyk);
  ASSERT_NE(dest, nullptr);
  const CMS_LogColorSpace srgb = Space(cms_cs::kSRGB), win = Space(cms_cs::kWindows), link = Space(kLink);
  HGLOBAL a = create(&srgb, dest, nullptr, 0);
  HGLOBAL b = create(&win, dest, nullptr, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The destination just worked for two other types, so this refusal comes from the source type;
  // the next call keeps a good type and drops the destination.
  EXPECT_EQ(create(&link, dest, nullptr, 0), nullptr);
  EXPECT_EQ(create(&srgb, nullptr, nullptr, 0), nullptr);

  const std::vector<uint8_t> ba = Copy(a), bb = Copy(b);
  // Equal sizes are asserted first because the memcmp below takes its length from the first copy
  // and would otherwise read past a shorter second one.
  ASSERT_EQ(ba.size(), bb.size());
  // Everything past the block's own pointers is the same: stage sizes,
  // tables and curves.
  const size_t stagesEnd = cms_block::kStageRecordsAt + sizeof(CMS_StageRecord) * Block(ba)->stageCount;
  EXPECT_EQ(std::memcmp(ba.data() + stagesEnd, bb.data() + stagesEnd, ba.size() - stagesEnd), 0);
  // Running pixels through both copies also covers the head and stage records, which the byte
  // comparison leaves out.
  const std::vector<uint32_t> grid = RgbGrid9();
  EXPECT_EQ(Apply(ba, grid), Apply(bb, grid));

  // A CMYK destination gets no post-process: channel count 0, flags 0.
  EXPECT_EQ(Block(ba)->outputChannels, 0u);
  EXPECT_EQ(Block(ba)->post.flags, 0u);
  const std::vector<uint32_t> wk = {0x00FFFFFF, 0x00000000};
  const std::vector<uint32_t> ink = Apply(ba, wk);
  // Adds the four ink bytes of a pixel, giving 0 to 1020. White must stay under 20, about 2
  // percent of the full range, and black must exceed 500, about half.
  const auto sum = [](uint32_t p) { return (p & 255) + ((p >> 8) & 255) + ((p >> 16) & 255) + (p >> 24); };
  EXPECT_LT(sum(ink[0]), 20u);
  EXPECT_GT(sum(ink[1]), 500u);

  // A size query answers the size with a destination given and copies nothing;
  // a short buffer is refused and the size kept; a copy clears 592..2751.
  std::vector<uint8_t> buffer(ba.size() + 16, 0xAB);
  // The size is what selects the query: with 0 in it the buffer is ignored, and the 0xAB fill
  // shows that nothing was written.
  DWORD size = 0;
  EXPECT_TRUE(copy(a, buffer.data(), &size));
  EXPECT_EQ(size, ba.size());
  EXPECT_EQ(buffer[0], 0xAB);
  size = DWORD(ba.size() - 1);
  EXPECT_FALSE(copy(a, buffer.data(), &size));
  EXPECT_EQ(size, ba.size() - 1);
  // A capacity 16 bytes above the need is accepted; it does not have to match exactly.
  size = DWORD(buffer.size());
  EXPECT_TRUE(copy(a, buffer.data(), &size));
  // The buffer began as 0xAB, so zeros in this range must have been written by the copy.
  for (uint32_t i = cms_block::kClearedFrom; i < cms_block::kClearedTo; ++i) ASSERT_EQ(buffer[i], 0) << i;
  const auto* copied = reinterpret_cast<const CMS_TransformBlock*>(buffer.data());
  // The pointers are compared with what the copy itself yields, so that it does not depend on the
  // memory behind the transform handle.
  EXPECT_EQ(copied->post.curve[0], copied->outputCurve[0]);
  EXPECT_EQ(copied->stages, CMS_StageRecords(copied));
  EXPECT_EQ(copy(a, buffer.data(), nullptr), FALSE);

  EXPECT_TRUE(del(a));
  EXPECT_TRUE(del(b));
  EXPECT_TRUE(close(dest));
}

TEST_F(ColourModule, RgbOutputCarriesThePostProcessFromTheTableModule) {
  const Bytes srgbBytes = SRGB();
  HGLOBAL dest = OpenMemory(srgbBytes);
  const CMS_LogColorSpace srgb = Space(cms_cs::kSRGB);
  HGLOBAL t = create(&srgb, dest, nullptr, 0);
  ASSERT_NE(t, nullptr);
  const std::vector<uint8_t> b = Copy(t);
  // Black mode 3, flag 0: the table module's black table 0, which generates
  // black from three channels (without the pure-black shortcut).
  HMODULE tables = LoadLibraryA("ZEHSCMDT.DLL");
  ASSERT_NE(tables, nullptr);
  auto getinst = ze::ProcAddress<CMDT_GetInstFn>(tables, "getinst");
  auto delinst = ze::ProcAddress<CMDT_DelInstFn>(tables, "delinst");
  auto bktbl = ze::ProcAddress<CMDT_GetTable1Fn>(tables, "stGetBKTBL");
  CMS_TableManager* inst = getinst();
  const auto* bk = static_cast<const uint8_t*>(bktbl(inst, 0));
  // The table pointer is still read after the instance is gone. It stays valid while the library
  // is loaded, which is why FreeLibrary comes after the last comparison.
  delinst(inst);
  EXPECT_EQ(Block(b)->outputChannels, 3u);
  // The flags follow two tables of 256 16-bit entries, 512 + 512 = 1024 bytes in. Bit 2 is dropped
  // for this set-up, so a stored 6 would arrive as 2.
  EXPECT_EQ(Block(b)->post.flags, CMS_LoadLE32(bk + 1024) & ~4u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Block(b)->blackTable[i], bk[2 * i] | (bk[2 * i + 1] << 8)) << i;
  FreeLibrary(tables);

  // CreateColorTransform2: no settings is CreateColorTransform; settings go
  // to both tone curves.
  HGLOBAL same = create2(&srgb, dest, nullptr, nullptr, 0);
  const std::vector<uint8_t> bs = Copy(same);
  ASSERT_EQ(bs.size(), b.size());
  const size_t stagesEnd = cms_block::kStageRecordsAt + sizeof(CMS_StageRecord) * Block(b)->stageCount;
  EXPECT_EQ(std::memcmp(bs.data() + stagesEnd, b.data() + stagesEnd, b.size() - stagesEnd), 0);
  // Two curves of 256 bytes and two 4-byte settings make up the 520 bytes.
  EXPECT_EQ(std::memcmp(bs.data() + 16, b.data() + 16, 520), 0);  // tone curves and settings
  EXPECT_EQ(Block(bs)->brightness, 0);
  // Brightness comes first, contrast second. Brightness 50 lifts level 0 to 127.5, rounded to 128;
  // contrast 100 is a hard step between levels 126 and 127.
  const int32_t settings[2] = {50, 100};
  HGLOBAL adjusted = create2(&srgb, dest, nullptr, settings, 0);
  const std::vector<uint8_t> ba = Copy(adjusted);
  EXPECT_EQ(Block(ba)->brightness, 50);
  EXPECT_EQ(Block(ba)->brightnessCurve[0], 128);
  EXPECT_EQ(Block(ba)->contrast, 100);
  EXPECT_EQ(Block(ba)->contrastCurve[126], 0);
  EXPECT_EQ(Block(ba)->contrastCurve[127], 255);
  for (HGLOBAL h : {t, same, adjusted}) EXPECT_TRUE(del(h));
  EXPECT_TRUE(close(dest));
}

TEST_F(ColourModule, MonitorProfileFollowsItsGamma) {
  const Bytes srgbBytes = SRGB();
  HGLOBAL dest = OpenMemory(srgbBytes);
  const CMS_LogColorSpace monitor = Space(cms_cs::kCalibratedRgb), srgb = Space(cms_cs::kSRGB);
  HGLOBAL m = create(&monitor, dest, nullptr, 0);
  HGLOBAL s = create(&srgb, dest, nullptr, 0);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(s, nullptr);
  std::vector<uint32_t> greys;
  // Multiplying by 0x010101 puts the level in all three channels, so 20 becomes 0x141414; steps of
  // 5 give 52 greys from 0 to 255.
  for (uint32_t v = 0; v < 256; v += 5) greys.push_back(v * 0x010101u);
  const std::vector<uint32_t> viaMonitor = Apply(Copy(m), greys), viaSrgb = Apply(Copy(s), greys);
  for (size_t i = 0; i < greys.size(); ++i) {
    const double v = double(greys[i] & 255) / 255.0;
    // A pure 2.2 power into the sRGB curve.
    const double linear = std::pow(v, 2.2);
    // For grey 20, v is 0.078 and the 2.2 power gives about 0.0037, just above the linear part; it
    // encodes to about 12. Through the sRGB source the same grey stays near 20, a gap wider than
    // the 5 levels demanded below.
    const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(double((viaMonitor[i] >> (8 * c)) & 255), encoded * 255.0, 3.0) << v << " channel " << c;
      EXPECT_NEAR(double((viaSrgb[i] >> (8 * c)) & 255), v * 255.0, 3.0) << v << " channel " << c;
    }
  }
  // Dark greys show the difference: the sRGB curve's linear toe is lighter.
  EXPECT_LT(viaMonitor[4] & 255, (viaSrgb[4] & 255) - 5);
  EXPECT_TRUE(del(m));
  EXPECT_TRUE(del(s));
  EXPECT_TRUE(close(dest));
}

TEST_F(ColourModule, DensityCalibrationExports) {
  auto gamma = Get<GammaFn>("DCS_GetGammaResource2");
  auto gammaEx = Get<GammaFn>("DCS_GetGammaResource2Ex");
  // This export is checked for presence and not called.
  ASSERT_TRUE(gamma && gammaEx && GetProcAddress(module_, "DCS_GetGammaResource2ExMono"));
  std::string text;
  // Seven densities for each of four channels, with a trailing comma so that the four closing
  // integers continue the same list.
  for (int c = 0; c < 4; ++c) text += "0.08,0.32,0.58,0.9,1.12,1.26,1.38,";
  text += "3,3,3,3";
  DCS_GammaRequest r{};
  r.xResolution = r.yResolution = 600;
  r.tableKind = 1;
  r.curveSource = 1;
  // Four curves of 256 bytes, one after another.
  std::vector<uint8_t> out(1024);
  // The module found its table module in its own folder.
  ASSERT_EQ(gamma(&r, text.c_str(), out.data()), 0);
  EXPECT_LT(out[128], 128);
  EXPECT_EQ(gamma(&r, text.c_str(), nullptr), 3);
  // Both scale fields are set just before the Ex call, so the plain call above ran with them at
  // zero.
  r.scaleIndex = 100;
  r.scaleSolid = 1;
  ASSERT_EQ(gammaEx(&r, text.c_str(), out.data()), 0);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(out[i], 0) << i;  // every level maps to curve(0)
}

}  // namespace
