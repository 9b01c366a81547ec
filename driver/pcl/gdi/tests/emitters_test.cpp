// The cached state writers: the language switch taken back only while it
// is the buffer's last bytes, values sent once, the dark-colour
// substitution, the clamped cursor, the palettes of a job.

#include <gtest/gtest.h>

#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"

namespace ze::testing {
namespace {

class EmittersTest : public PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    ResetEmitterCaches(pdev_);
    SetDmWord(pdev_, 898, 1);  // colour
  }
};

TEST_F(EmittersTest, LanguageSwitchIsTakenBackOnlyWhileItIsLast) {
  struct Case {
    const char* what;
    std::function<void(PclPdev*)> between;  // after the switch to PCL
    const char* expected;
  };
  const Case cases[] = {
      {"at once", [](PclPdev*) {}, "\x1B%0BIN;PU0,0;"},
      {"after a flush", [](PclPdev* p) { PclFlushSpool(p); }, "\x1B%0BIN;\x1B%0A\x1B%0BPU0,0;"},
      // Raster data that happens to end in the same four bytes stays.
      {"after raster bytes", [](PclPdev* p) {
         DWORD w;
         PclWriteSpool(p, "\x1B%0A", 4, &w);
       }, "\x1B%0BIN;\x1B%0A\x1B%0A\x1B%0BPU0,0;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    WriteHpgl(pdev_, "IN;");
    SwitchPclHpgl(pdev_, 0);
    c.between(pdev_);
    WriteHpgl(pdev_, "PU0,0;");
    EXPECT_EQ(Job(), c.expected);
  }
}

TEST_F(EmittersTest, CachedValuesGoOutOnce) {
  SetRotation(pdev_, 90);
  SetRotation(pdev_, 450);
  SetScale(pdev_, 600, 600);
  SetScale(pdev_, 600, 600);
  SetFillType(pdev_, 1, 0, 0);
  SetFillType(pdev_, 1, 0, 0);
  SetFillType(pdev_, 4, 10, 45);
  SetLineType(pdev_, 2, 3 << 8, 1);
  SetLineType(pdev_, 2, 3 << 8, 1);
  SetScreenedVectors(pdev_, 0, 0);
  // The overlay bracket draws only through: 168, then 160 with the second.
  pdev_->status |= kStatusWatermarkBracket;
  SetMergeControl(pdev_, 0xCC);
  pdev_->status |= kStatusSecondBracket;
  SetMergeControl(pdev_, 0xCC);
  pdev_->status &= ~(kStatusWatermarkBracket | kStatusSecondBracket);
  SetPrintDirection(pdev_, 90);
  SetPrintDirection(pdev_, 450);
  SetCurrentPattern(pdev_, 2);
  SetCurrentPattern(pdev_, 2);
  SetSourceOpaque(pdev_);
  SetSourceOpaque(pdev_);
  EXPECT_TRUE(SetFontId(pdev_, 3));
  EXPECT_FALSE(SetFontId(pdev_, 3));
  // The refresh flag sends a cached value again.
  pdev_->refresh = true;
  SetCurrentPattern(pdev_, 2);
  pdev_->refresh = false;
  EXPECT_EQ(Job(),
            "\x1B%0BRO90SC0,600,0,600;FT1FT4,10,45LT2,3,1;SV;MC1,168MC1,160"
            "\x1B%0A\x1B&a90P\x1B*v2T\x1B*v1N\x1B*c3D\x1B*v2T");
}

TEST_F(EmittersTest, DarkColourSubstitution) {
  // On for colour: limit (30, 30, 30), floor (20, 20, 20), replacement 0.
  SetDmWord(pdev_, 470, 1);
  SetDmWord(pdev_, 4388, 1);
  SetDmDword(pdev_, 4392, 0x1E1E1E);
  SetDmDword(pdev_, 4400, 0x141414);
  SetDmDword(pdev_, 4408, 0);
  struct Case {
    DWORD in, out;
  } cases[] = {
      {0x0A0A0A, 0x000000},  // below the limit, every channel below the floor
      {0x0A0A19, 0x000019},  // red (the low byte) at 25 is above the floor: kept
      {0x0A0A1E, 0x0A0A1E},  // one channel at the limit: unchanged
  };
  for (const Case& c : cases) EXPECT_EQ(SubstituteDarkColour(pdev_, c.in), c.out) << std::hex << c.in;
  SetPenColor(pdev_, 0x0A0A0A, 1);
  SetPenColor(pdev_, 0x0A0A0A, 1);  // cached
  // Grey mode needs its own flag and the second switch.
  SetDmWord(pdev_, 898, 8);
  EXPECT_EQ(SubstituteDarkColour(pdev_, 0x0A0A0A), 0x0A0A0Au);
  SetDmWord(pdev_, 4388, 3);
  SetDmDword(pdev_, 4420, 1);
  SetDmDword(pdev_, 4396, 0x1E1E1E);
  SetDmDword(pdev_, 4404, 0x141414);
  SetDmDword(pdev_, 4412, 0x050505);
  EXPECT_EQ(SubstituteDarkColour(pdev_, 0x0A0A0A), 0x050505u);
  EXPECT_EQ(Job(), "\x1B%0BPC1,0,0,0");
}

TEST_F(EmittersTest, CursorLeftOfTheOriginIsClampedToZero) {
  pdev_->originX = 30;
  pdev_->originY = 40;
  SetCursorPage(pdev_, -100, 10);
  SetCursorPage(pdev_, 5, -100);
  SetCursorCell(pdev_, -7, 3);
  EXPECT_EQ(Job(), "\x1B*p0x50Y\x1B*p35x0Y\x1B*p0x3Y");
}

TEST_F(EmittersTest, PalettesOfAJob) {
  ASSERT_TRUE(InitPalettes(pdev_));
  const ParsedJob job = ReadJob(Job());
  ASSERT_TRUE(job.ok()) << job.error;
  // Seven palettes, each created, configured with six bytes and selected;
  // PW0.05 before the last.
  for (int id = 0; id < 7; ++id) {
    EXPECT_EQ(job.Count("&p" + std::to_string(id) + "I"), 1u) << id;
    EXPECT_EQ(job.Count("&p" + std::to_string(id) + "S"), 1u) << id;
  }
  EXPECT_EQ(job.Count("&p6C"), 7u);
  EXPECT_EQ(job.Count("*v6W"), 7u);
  EXPECT_EQ(job.Count("*v1S"), 1u);  // the foreground stays black
  std::vector<std::string> configs;
  for (const JobItem& item : job.items)
    if (item.text == "*v6W") configs.push_back(item.data);
  ASSERT_EQ(configs.size(), 7u);
  EXPECT_EQ(configs[0], std::string("\x00\x01\x01\x01\x01\x01", 6));  // 0x0201FF: flag 2
  EXPECT_EQ(configs[1], std::string("\x02\x03\x08\x08\x08\x08", 6));
  EXPECT_EQ(configs[3], std::string("\x02\x01\x04\x08\x08\x08", 6));
  bool pw = false;
  for (const JobItem& item : job.items) {
    if (item.kind == JobItem::kHpgl && item.text == "PW0.05") pw = true;
    if (item.text == "&p6I") {
      EXPECT_TRUE(pw);
    }
  }
  EXPECT_EQ(PaletteCid(pdev_, 5), 0x0105u);
  EXPECT_EQ(PaletteCid(pdev_, 4), 0x0806u);
  SetDmWord(pdev_, 936, 1);
  SetDmWord(pdev_, 910, 2);
  EXPECT_EQ(PaletteCid(pdev_, 1), 0x0108FFu);
}

TEST_F(EmittersTest, AlphanumericIdAndDestinationSize) {
  WriteAlphanumericId(pdev_, "PLAIN");
  SetDestinationSize(pdev_, 100, 200);
  SetDestinationSize(pdev_, 100, 300);
  EXPECT_EQ(Job(), "\x1B&n6WdPLAIN\x1B*t10.0v20.0H\x1B*t30.0H");
}

}  // namespace
}  // namespace ze::testing
