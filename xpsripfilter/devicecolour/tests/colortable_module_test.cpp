// The table manager and halftoning over real modules loaded by name: the
// colour data-table stand-in and a module that is not one.
#include <gtest/gtest.h>

#include <vector>

#include "platform/module/module.h"
#include "xpsripfilter/devicecolour/colortable.h"
#include "xpsripfilter/devicecolour/halftone.h"

namespace {

struct Module {
  HMODULE handle;
  explicit Module(const char16_t* name) : handle(LoadLibraryW(name)) {}
  ~Module()
  {
    if (handle != nullptr) FreeLibrary(handle);
  }
};

class ColorTableModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { CMS_LockTables(); }
  void TearDown() override { CMS_ReleaseTables(); }
};

TEST_F(ColorTableModuleTest, AModuleWithoutTheTablesIsRefused)
{
  // The platform's loader fixture: version string "1.0.3.X" and one table.
  Module other(u"ZePfTest.dll");
  if (other.handle == nullptr) GTEST_SKIP() << "loader fixture module not built";
  EXPECT_FALSE(CMS_LoadTableModule(other.handle));
  EXPECT_EQ(CMS_TableManager::Instance(), nullptr);
  EXPECT_EQ(HT_CreateHalftone(kHalftoneMono, 1, 600, 600, nullptr, other.handle), nullptr);
  BYTE info[5];
  EXPECT_EQ(HT_GetDitherInfo(600, 600, 1, info, other.handle), 0);
  EXPECT_FALSE(CMS_LoadTableModule(nullptr));
}

TEST_F(ColorTableModuleTest, TheStandInLoadsAndFeedsHalftoning)
{
  Module tables(u"ZEXACMDT.DLL");
  if (tables.handle == nullptr) GTEST_SKIP() << "colour data-table stand-in not built";
  ASSERT_TRUE(CMS_LoadTableModule(tables.handle));
  const CMS_TableManager* t = CMS_TableManager::Instance();
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_NE(t->MkkCurve(i), nullptr);
  EXPECT_NE(t->OtherTable(), nullptr);
  EXPECT_NE(t->CcmAdjustNT(), nullptr);
  EXPECT_NE(t->PcaSrLinear(), nullptr);
  for (int q = 0; q < 4; ++q)
    for (int b : {0, 2}) {
      EXPECT_NE(t->ColorDither(b, q), nullptr);
      EXPECT_NE(t->MonoDither(b, q), nullptr);
      EXPECT_NE(t->DitherInfo(b, q), nullptr);
      EXPECT_NE(t->PcaCu(b, 0, q, 1), nullptr);
      EXPECT_NE(t->ColorModelTable(b, 0, q, 1, 1, 4), nullptr);
    }

  // A second load with another handle keeps the first module's tables.
  Module other(u"ZePfTest.dll");
  EXPECT_TRUE(CMS_LoadTableModule(other.handle != nullptr ? other.handle : tables.handle));
  EXPECT_EQ(CMS_TableManager::Instance(), t);

  BYTE curves[1024];
  for (int i = 0; i < 1024; ++i) curves[i] = static_cast<BYTE>(i);
  for (int bits : {1, 2})
    for (LONG y : {600, 1200}) {
      HalftoneSet* color = HT_CreateHalftone(kHalftoneColor, bits, 600, y, curves, tables.handle);
      HalftoneSet* mono = HT_CreateHalftone(kHalftoneMono, bits, 600, y, nullptr, tables.handle);
      EXPECT_NE(color, nullptr) << bits << " bits at 600x" << y;
      EXPECT_NE(mono, nullptr) << bits << " bits at 600x" << y;
      BYTE info[5];
      EXPECT_EQ(HT_GetDitherInfo(600, y, bits, info, tables.handle), 1);

      // At 1 bit every threshold is at least 1: white never prints, full ink always does.
      if (bits == 1 && mono != nullptr) {
        BYTE white[16] = {}, black[16];
        for (BYTE& b : black) b = 255;
        BYTE out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        HalftoneLine line{16 * bits, 1, 4, 1, bits, {nullptr, nullptr, nullptr, out}};
        ASSERT_EQ(HT_DitherMonoLine(white, 16, 1, &line, 0, 0, mono), 1);
        EXPECT_EQ(out[0], 0);
        ASSERT_EQ(HT_DitherMonoLine(black, 16, 1, &line, 0, 0, mono), 1);
        EXPECT_EQ(out[0], 0xFF);
      }
      HT_FreeHalftone(color);
      HT_FreeHalftone(mono);
    }
  EXPECT_EQ(HT_CreateHalftone(kHalftoneColor, 3, 600, 600, curves, tables.handle), nullptr);
}

// The sample printers' screens give every input level its own tone: over a
// 16 x 16 supercell each step of the input inks more (a 4 x 4 cell would
// print a gradient in 17 flat bands), about v / 255 of the cell at level v.
TEST_F(ColorTableModuleTest, TheSampleScreensGiveEveryLevelItsOwnTone)
{
  Module tables(u"ZEXACMDT.DLL");
  if (tables.handle == nullptr) GTEST_SKIP() << "colour data-table stand-in not built";
  BYTE curves[1024];
  for (int i = 0; i < 1024; ++i) curves[i] = static_cast<BYTE>(i);
  constexpr int kSide = 16;
  for (int bits : {1, 2}) {
    HalftoneSet* set = HT_CreateHalftone(kHalftoneColor, bits, 600, 600, curves, tables.handle);
    ASSERT_NE(set, nullptr);
    const int rowBytes = kSide * bits / 8;
    double previous[4] = {-1, -1, -1, -1};
    for (int v = 0; v < 256; ++v) {
      std::vector<BYTE> pixels(kSide * kSide * 4, static_cast<BYTE>(v));
      std::vector<BYTE> planes(4 * kSide * rowBytes);
      HalftoneLine line{kSide * bits, kSide, rowBytes, 4, bits, {}};
      for (int k = 0; k < 4; ++k) line.rows[k] = planes.data() + k * kSide * rowBytes;
      ASSERT_EQ(HT_DitherColorLine(pixels.data(), kSide, kSide, &line, 0, 0, set), 1);
      for (int k = 0; k < 4; ++k) {
        double ink = 0;  // in full dots
        const int full = (1 << bits) - 1;
        for (int i = 0; i < kSide * rowBytes; ++i)
          for (int f = 0; f < 8 / bits; ++f) ink += (planes[k * kSide * rowBytes + i] >> (f * bits) & full) / double(full);
        EXPECT_GT(ink, previous[k]) << bits << " bits, plane " << k << ", level " << v;
        EXPECT_NEAR(ink, v * 256.0 / 255, 1.0) << bits << " bits, plane " << k << ", level " << v;
        previous[k] = ink;
      }
    }
    HT_FreeHalftone(set);
  }
}

}  // namespace
