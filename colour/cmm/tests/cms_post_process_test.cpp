// The output post-process: the black-table maker over the real colour table
// module, the post-process profile and its curve selectors, the block set-up,
// and the tone curves against their formulas.

#include "colour/cmm/cms_post_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "colour/cmm/cms_black_table.h"
#include "colour/cmm/cms_dcs_calibration.h"
#include "colour/cmm/cms_module_state.h"
#include "colour/cmm/cms_tables_module.h"

namespace {

// Reads the low byte first, so the bytes 0x34, 0x12 give 0x1234 on a host of either byte order.
uint16_t LE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Gives each test a zeroed, initialised block to fill and raw pointers into the table module to
// compare it with. Expected values are read straight from the tables through Bk and Setting, while
// the code under test finds the module by itself through CMS_TablesDllPath.
class PostProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be set before the tables are fetched below, and it also serves the makers created
    // later in the tests. TearDown empties it, so the path does not carry over into another test.
    std::strcpy(CMS_TablesDllPath, "ZEHSCMDT.DLL");
    storage_.assign(cms_block::kFixedBytes + 8, 0);
    block_ = reinterpret_cast<CMS_TransformBlock*>(storage_.data());
    CMS_InitTransformBlock(block_, 0, cms_block::kFixedBytes, nullptr, nullptr);
    // Every user's delinst destroys the instance for all holders: fetch the
    // table pointers in one bracket (they stay valid while the module is
    // loaded, which tables_ keeps it).
    tables_ = std::make_unique<CMS_TablesModule>();
    CMS_TableManager* inst = tables_->GetInstance();
    ASSERT_NE(inst, nullptr);
    for (int t = 0; t < 4; ++t) black_[t] = tables_->BlackTable(inst, t);
    other_ = tables_->OtherTable(inst);
    tables_->DeleteInstance(inst);
  }
  void TearDown() override { CMS_TablesDllPath[0] = 0; }
  // A black table holds 256 16-bit black values at byte 0, 256 16-bit limits at byte 512 and a
  // 32-bit flags word at byte 1024.
  const uint8_t* Bk(int t) { return black_[t]; }
  // The settings are 32-bit integers, four columns for each black table. Table 3, column 1 is
  // integer 14505 + 12 + 1 = 14518, at byte 58072.
  int32_t Setting(int t, int column) { return int32_t(CMS_LoadLE32(other_ + 4 * (14505 + 4 * t + column))); }

  std::vector<uint8_t> storage_;
  // Points into storage_, which must not be resized while the block is in use.
  CMS_TransformBlock* block_ = nullptr;
  std::unique_ptr<CMS_TablesModule> tables_;
  const uint8_t* black_[4] = {};
  const uint8_t* other_ = nullptr;
};

// A positive setting replaces the table's limit, a negative one is added to it and zero keeps it.
// The result is then held within 510 to 1020: 560 - 100 = 460 becomes 510, and 5000 becomes 1020.
TEST(BlackLimit, SettingsAgainstTableLimits) {
  EXPECT_EQ(CMS_BlackLimit(900, 700), 900);
  EXPECT_EQ(CMS_BlackLimit(-100, 700), 600);
  EXPECT_EQ(CMS_BlackLimit(-100, 560), 510);
  EXPECT_EQ(CMS_BlackLimit(0, 700), 700);
  EXPECT_EQ(CMS_BlackLimit(0, 1500), 1020);
  EXPECT_EQ(CMS_BlackLimit(0, 0), 510);
  EXPECT_EQ(CMS_BlackLimit(5000, 0), 1020);
}

// Mode 3 takes tables 0 and 1, the other modes used here take 2 and 3, and the flag picks the
// second of the pair. The value picks the settings column, with 7 falling back to 0. Mode 3, flag
// 1, value 2 thus reads table 1, column 2.
TEST_F(PostProcess, MakerReadsTheTablesOfItsSelection) {
  struct Case {
    const char* name;
    int mode, flag, value, table, column;
  } cases[] = {
      {"mode 3 flag 0", 3, 0, 0, 0, 0}, {"mode 3 flag 1", 3, 1, 2, 1, 2}, {"mode 4 flag 1", 4, 1, 1, 3, 1},
      {"mode 0 flag 0", 0, 0, 3, 2, 3}, {"value 7 is column 0", 4, 1, 7, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Instance hands out one shared maker until it is deleted. The delete further down makes the
    // next round start from the defaults 4, 1, 0, which are checked before they are overwritten.
    CMS_MakeBlackTable* maker = CMS_MakeBlackTable::Instance();
    ASSERT_NE(maker, nullptr);
    EXPECT_EQ(CMS_MakeBlackTable::Instance(), maker);
    EXPECT_EQ(maker->mode, 4);
    EXPECT_EQ(maker->flag, 1);
    EXPECT_EQ(maker->value, 0);
    maker->mode = c.mode, maker->flag = c.flag, maker->value = c.value;
    ASSERT_EQ(maker->MakeTable(&block_->post), 0);
    delete maker;
    const uint8_t* b = Bk(c.table);
    const int32_t L = Setting(c.table, c.column);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(block_->post.blackTable[i], LE16(b + 2 * i)) << i;
      ASSERT_EQ(block_->post.limitTable[i], CMS_BlackLimit(L, LE16(b + 512 + 2 * i))) << i;
    }
    // The maker passes the flags on unchanged; clearing bit 2 belongs to the block set-up.
    EXPECT_EQ(block_->post.flags, CMS_LoadLE32(b + 1024));
  }
}

TEST_F(PostProcess, MakerWithoutTheModuleLeavesTheRecord) {
  // The fixture still holds the module loaded, but the maker goes by this path and must fail
  // without it.
  CMS_TablesDllPath[0] = 0;
  CMS_MakeBlackTable* maker = CMS_MakeBlackTable::Instance();
  // Marker values: a failed MakeTable has to leave the record as it found it.
  block_->post.flags = 0x55;
  block_->post.blackTable[7] = 1234;
  EXPECT_NE(maker->MakeTable(&block_->post), 0);
  delete maker;
  EXPECT_EQ(block_->post.flags, 0x55u);
  EXPECT_EQ(block_->post.blackTable[7], 1234);

  // With no tables to read, the set-up still leaves a usable block: four channels, no flags,
  // built-in limit and black tables and identity curves.
  CMS_SetupMkkPostProcess(block_, 4, 1, 0, 0);
  EXPECT_EQ(block_->outputChannels, 4u);
  EXPECT_EQ(block_->post.flags, 0u);
  EXPECT_EQ(block_->post.limitTable[0], 638);
  EXPECT_EQ(block_->post.blackTable[89], 0);
  EXPECT_EQ(block_->post.blackTable[90], 257);
  // Multiplying by 257 repeats a byte in both halves of the 16-bit entry, so 170 (0xAA) becomes
  // 0xAAAA.
  EXPECT_EQ(block_->post.blackTable[255], 257 * 170);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(block_->post.curve[2][i], i);
}

TEST_F(PostProcess, BlockSetupFromTheTables) {
  // Black mode 3: grids without black; black table 0 generates it from
  // three channels.
  CMS_SetupMkkPostProcess(block_, 3, 0, 0, 0);
  EXPECT_EQ(block_->outputChannels, 3u);
  EXPECT_EQ(block_->post.flags, CMS_LoadLE32(Bk(0) + 1024) & ~4u);
  // Byte 510 is entry 255, the last black value before the limits start.
  EXPECT_EQ(block_->post.blackTable[255], LE16(Bk(0) + 510));
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(block_->post.curve[c][i], i);
  EXPECT_EQ(CMS_MakeBlackTable::Instance()->mode, 4);  // the maker was deleted
  // The check above created a new maker by asking for one, so it has to be deleted here.
  delete CMS_MakeBlackTable::Instance();

  // A three-channel table: offset 8 holds 3 and, without keep fourth
  // channel, the flags lose bit 2.
  const uint32_t flags3 = CMS_LoadLE32(Bk(3) + 1024);
  // Bit 2 must be set in the table itself, or the next two set-ups could not be told apart.
  ASSERT_EQ(flags3 & 6u, 6u);
  CMS_SetupMkkPostProcess(block_, 4, 1, 0, 0);
  EXPECT_EQ(block_->outputChannels, 3u);
  EXPECT_EQ(block_->post.flags, flags3 & ~4u);
  // The last argument is the keep-fourth-channel switch; with 1 the flags come through with bit 2
  // intact.
  CMS_SetupMkkPostProcess(block_, 4, 1, 0, 1);
  EXPECT_EQ(block_->post.flags, flags3);
}

TEST_F(PostProcess, ProfileCurvesSelectorsAndCopies) {
  CMS_MkkProf profile;
  EXPECT_EQ(profile.Reserved1(), 2);
  EXPECT_EQ(profile.Reserved2(), 2);
  // Selector A replaces channel 1's source curve; B indexes channel 2's.
  struct Selector {
    // A selector points at this word and the curve follows it directly in memory. Word 1 makes the
    // curve count, word 0 makes the selector behave as if it were absent.
    uint32_t word;
    uint8_t curve[256];
  } invert{}, half{}, empty{};
  invert.word = 1, half.word = 1;
  for (int i = 0; i < 256; ++i) invert.curve[i] = uint8_t(255 - i), half.curve[i] = uint8_t(i / 2);
  // Channel 3 gets the selector with word 0. Its curve is all zeros, so the identity expected
  // there shows that the curve was skipped.
  const CMS_CurveSelector a[4] = {nullptr, &invert.word, &invert.word, &empty.word};
  const CMS_CurveSelector b[4] = {nullptr, nullptr, &half.word, nullptr};
  CMS_MakeBlackTable* maker = CMS_MakeBlackTable::Instance();
  ASSERT_EQ(CMS_BuildMkkCurves(&profile, maker, nullptr, a, b), 0);
  EXPECT_NE(profile.serial, 0u);
  EXPECT_EQ(profile.Reserved3(), int(profile.serial));
  for (int k = 0; k < 256; ++k) {
    ASSERT_EQ(profile.record.curve[0][k], k);
    ASSERT_EQ(profile.record.curve[1][k], 255 - k);
    // B is applied first and its result looked up in A: level 100 is halved to 50 and inverted to
    // 205. The opposite order would give 77.
    ASSERT_EQ(profile.record.curve[2][k], 255 - k / 2);
    ASSERT_EQ(profile.record.curve[3][k], k);
  }
  // With a calibration object its curves come first.
  CMS_DCSCU* dcs = CMS_DCSCU::Instance();
  ASSERT_NE(dcs, nullptr);
  std::string text;
  for (int c = 0; c < 4; ++c) text += "0.08,0.3,0.55,0.85,1.1,1.25,1.4,";
  text += "3,3,3,3";
  double d[4][7];
  int32_t s[4];
  ASSERT_TRUE(DCS_ParseDensityText(text.c_str(), d, s));
  // Measurements have to be set before the density tables are loaded, and the curves are written
  // from the result of both steps.
  dcs->Model().SetMeasurements(d, s);
  ASSERT_EQ(dcs->LoadDensityTables(0, 1, 1, 1, 0, 0), 0);
  uint8_t expected[1024];
  dcs->WriteCurves(expected);
  // With no selectors the calibration curves must reach the profile unchanged.
  const CMS_CurveSelector none[4] = {};
  ASSERT_EQ(CMS_BuildMkkCurves(&profile, maker, dcs, none, none), 0);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(std::memcmp(profile.record.curve[c], expected + 256 * c, 256), 0) << c;
  EXPECT_EQ(dcs->WriteCurves(expected, nullptr, expected, expected), 1);
  delete dcs;

  EXPECT_EQ(profile.CopyToBlock(&block_->post), 0);
  EXPECT_EQ(std::memcmp(block_->post.curve[3], expected + 768, 256), 0);
  // A copy of the record, so that clearing a pointer here leaves the block's own record whole for
  // the last check.
  CMS_PostProcessRecord broken = block_->post;
  broken.limitTable = nullptr;
  EXPECT_EQ(profile.CopyToBlock(&broken), -1);

  // A failed build clears the profile; its copy writes the defaults.
  CMS_TablesDllPath[0] = 0;
  delete maker;
  maker = CMS_MakeBlackTable::Instance();
  EXPECT_EQ(CMS_BuildMkkCurves(&profile, maker, nullptr, none, none), 1);
  delete maker;
  EXPECT_EQ(profile.serial, 0u);
  EXPECT_EQ(profile.buffer, nullptr);
  // The result tells three outcomes apart: 0 for a copied profile, 1 for defaults written from an
  // empty one and -1 for a record with a missing pointer.
  EXPECT_EQ(profile.CopyToBlock(&block_->post), 1);
  EXPECT_EQ(block_->post.limitTable[100], 638);
}

// --- tone curves -----------------------------------------------------------------

TEST(ToneCurves, Brightness) {
  uint8_t c[256];
  CMS_MakeBrightnessCurve(0, c);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], i);
  CMS_MakeBrightnessCurve(-100, c);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], 0);
  CMS_MakeBrightnessCurve(100, c);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], 255);
  CMS_MakeBrightnessCurve(250, c);  // clamped to 100
  EXPECT_EQ(c[0], 255);
  CMS_MakeBrightnessCurve(50, c);
  EXPECT_EQ(c[0], 128);
  EXPECT_EQ(c[255], 255);
  // Positive brightness blends towards 255 and truncates after adding a half: level 100 at 50
  // gives 50 + 127.5 + 0.5 = 178. Negative brightness just scales, so level 100 at -30 gives 70.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], int(float(i) * 0.5f + 0.5f * 255.0f + 0.5f)) << i;
  CMS_MakeBrightnessCurve(-30, c);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], int(float(i) * (-0.3f + 1.0f) + 0.5f)) << i;
}

TEST(ToneCurves, ContrastAndPivot) {
  uint8_t c[256];
  CMS_MakeContrastCurve(0, c);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], i) << i;
  CMS_MakeContrastCurve(100, c);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], i < 127 ? 0 : 255) << i;
  CMS_MakeContrastCurve(-100, c);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(c[i], 127);
  // Contrast 40: pivots (89.25, 38.25) and (165.75, 216.75).
  CMS_MakeContrastCurve(40, c);
  // The pivots mirror each other about 127.5, as 89.25 + 165.75 and 38.25 + 216.75 both make 255.
  // The outer segments have slope 0.43 and the middle one 2.33, so level 120 gives -17.5 + 128 =
  // 110.5, cut to 110.
  const double x1 = 89.25, y1 = 38.25, x2 = 165.75, y2 = 216.75;
  // The samples sit on both sides of the joins at 89, 127 and 165, where a wrong segment choice
  // would show.
  for (int i : {0, 10, 88, 89, 90, 120, 127, 130, 165, 166, 200, 254, 255}) {
    double v;
    // The ends and the middle are fixed points. Level 127 needs its own case, since the middle
    // segment would give 126.8 and truncate to 126.
    if (i == 0 || i == 255)
      v = i;
    else if (i == 127)
      v = 127;
    else if (i <= 89)
      v = i * (y1 / x1) + 0.5;
    else if (i < 127)
      v = (i - 127.5) * ((y1 - 127.5) / (x1 - 127.5)) + 0.5 + 127.5;
    else if (i <= 165)
      v = (i - 127.5) * ((y2 - 127.5) / (x2 - 127.5)) + 0.5 + 127.5;
    else
      v = (i - 255.0) * ((y2 - 255.0) / (x2 - 255.0)) + 0.5 + 255.0;
    EXPECT_EQ(c[i], int(v)) << i;
  }
  for (int i = 1; i < 256; ++i) ASSERT_LE(c[i - 1], c[i]) << i;
}

TEST(ToneCurves, TransformAdjustStoresBoth) {
  std::vector<uint8_t> storage(cms_block::kFixedBytes);
  auto* b = reinterpret_cast<CMS_TransformBlock*>(storage.data());
  CMS_InitTransformBlock(b, 0, cms_block::kFixedBytes, nullptr, nullptr);
  // Brightness goes in before contrast. The two curves are built separately: brightness 50 lifts
  // level 0 to 128, and contrast -100 flattens level 200 to 127.
  CMS_SetTransformAdjust(b, 50, -100);
  EXPECT_EQ(b->brightness, 50);
  EXPECT_EQ(b->contrast, -100);
  EXPECT_EQ(b->brightnessCurve[0], 128);
  EXPECT_EQ(b->contrastCurve[200], 127);
}

}  // namespace
