/*
 * Exercises the routes by which colour-matching data reaches a devmode: files named for an
 * adjustment mode, hexadecimal text in a settings INI, and the devmode merge. The data goes into
 * two blocks, T and V, each with its own length, and a check byte follows the data where there is
 * room. Tests write the driver's files first, then load and compare. A block that cannot be loaded
 * gets length 0, while the other may still be filled.
 */
#include <fstream>
#include <string>
#include <vector>

#include "driver/core/colour_matching.h"
#include "driver/core/devmode_merge.h"
#include "driver/core/devmode_builder.h"
#include "driver/core/tests/printer_fixture.h"

namespace {

using ze::testing::kColourModel;

// A printer is installed: the capability file that names the settings
// file is found through the driver's registration.
class ColourMatchingTest : public ze::testing::PrinterTest {
 protected:
  // The model data is loaded first so that GetModelCaps has something to return. A failed build is
  // recorded with EXPECT because the ASSERT macros cannot be used in a function that returns a
  // value.
  std::unique_ptr<DriverDevmode> Default(LPCWSTR model) {
    LoadModelData(model, nullptr, FALSE);
    auto d = std::make_unique<DriverDevmode>();
    EXPECT_TRUE(BuildDefaultDevmode(d.get(), GetModelCaps(model), u"Office Colour", model));
    return d;
  }
  void WriteFile(const std::string& name, const std::vector<BYTE>& bytes) {
    std::ofstream(driver_ + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Copies as many bytes as the stored length says, which leaves out the check byte behind them.
  // The length must lie between 0 and the size of the block.
  static std::vector<BYTE> Block(const BYTE* block, const ze::LeI16& length) {
    return std::vector<BYTE>(block, block + length.get());
  }
};

TEST_F(ColourMatchingTest, BlocksFromTheModesFilesWithTheirCheckBytes) {
  // Mode 0 (Auto) names Natural and vivid, the files ZEBJNAT.ICM and ZEBJVIV.ICM.
  std::vector<BYTE> ten;
  for (BYTE b = 1; b <= 10; ++b) ten.push_back(b);
  // At 300 bytes the file is longer than a block, and the step of 7 makes neighbouring bytes
  // differ, so a shifted or wrongly cut copy shows.
  std::vector<BYTE> large(300);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 7);
  WriteFile("ZEBJNAT.ICM", ten);
  WriteFile("ZEBJVIV.ICM", large);
  auto d = Default(kColourModel);
  d->colorAdjustOption.set(0);
  EXPECT_TRUE(LoadColorMatchingFiles(*d));
  EXPECT_EQ(Block(d->cmBlockT, d->cmLengthT), ten);
  // The check byte stands right behind the data: 1 to 10 add up to 55, which is 0x37, and 0x55
  // less 0x37 is 0x1E.
  EXPECT_EQ(d->cmBlockT[10], 0x1E) << "0x55 - 55";
  // At most 256 bytes, with no room for the check byte.
  EXPECT_EQ(d->cmLengthV.get(), 256);
  EXPECT_EQ(Block(d->cmBlockV, d->cmLengthV), std::vector<BYTE>(large.begin(), large.begin() + 256));
  EXPECT_EQ(d->cmLengthT.get(), 10) << "the length at 1440 untouched by block V";

  // A mode without files, a missing file: empty blocks.
  d->colorAdjustOption.set(3);
  // The devmode still holds the blocks of the load before, with lengths 10 and 256, so the failed
  // load has to reset both.
  EXPECT_FALSE(LoadColorMatchingFiles(*d));
  EXPECT_EQ(d->cmLengthT.get(), 0);
  EXPECT_EQ(d->cmLengthV.get(), 0);
  std::filesystem::remove(driver_ + "/ZEBJVIV.ICM");
  d->colorAdjustOption.set(0);
  // FALSE does not mean that nothing was loaded: T has its 10 bytes again and V alone is empty.
  EXPECT_FALSE(LoadColorMatchingFiles(*d));
  EXPECT_EQ(d->cmLengthT.get(), 10);
  EXPECT_EQ(d->cmLengthV.get(), 0);
  // A file name that leaves the module's folder is not opened.
  SetKey("ZEBJC885.DEF", "COLORMATCHING_FILE", "Natural", "..\\machine\\ZEBJNAT.ICM");
  std::filesystem::create_directories(root_ + "/machine");
  // The file exists where the name leads, one level above the driver folder, so a length of 0
  // shows a refusal and not a missing file.
  std::ofstream(root_ + "/machine/ZEBJNAT.ICM") << "outside";
  auto e = Default(kColourModel);
  e->colorAdjustOption.set(0);
  LoadColorMatchingFiles(*e);
  EXPECT_EQ(e->cmLengthT.get(), 0);
}

TEST_F(ColourMatchingTest, BlocksFromHexadecimalSettings) {
  // Two digits make one byte, so with the limit of 255 the first text has 510 digits and the
  // second 512, one byte too many.
  const std::string longest(2 * kMaxColourSettingBytes, 'a'), tooLong(2 * kMaxColourSettingBytes + 2, 'b');
  struct Case {
    const char* name;
    const char* t;  // null: no key
    const char* v;
    BOOL result;
    std::vector<BYTE> blockT, blockV;
  } cases[] = {
      {"mixed case digits", "0aFF", "10", TRUE, {0x0A, 0xFF}, {0x10}},
      {"a character that is no digit", "0G", "10", FALSE, {}, {}},
      {"an odd number of digits", "0aF", "10", FALSE, {}, {}},
      {"T without V", "0102", nullptr, FALSE, {0x01, 0x02}, {}},
      {"no T", nullptr, "10", FALSE, {}, {}},
      {"255 bytes, the longest taken", longest.c_str(), "10", TRUE, std::vector<BYTE>(255, 0xAA), {0x10}},
      {"256 bytes and more are refused", "10", tooLong.c_str(), FALSE, {0x10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // [Color] holds the same keys with EE, so that a read from the wrong section shows in the
    // blocks.
    std::ofstream(driver_ + "/ZEBJCCM.INI", std::ios::trunc)
        << "[Gamma]\n"
        << (c.t ? std::string("CCMNT3=") + c.t + "\n" : "") << (c.v ? std::string("CCMNV3=") + c.v + "\n" : "")
        << "[Color]\nCCMNT3=EE\nCCMNV3=EE\n";
    auto d = Default(kColourModel);
    // Kind 1 selects [Gamma] and kind 0, used in the merge test, [Color]. The number 3 completes
    // the key names CCMNT3 and CCMNV3.
    d->cmSettingsKind.set(1);
    d->cmSettingsNumber.set(3);
    // Stale lengths, which must be gone afterwards even when the text is refused.
    d->cmLengthT.set(77);
    d->cmLengthV.set(77);
    // T is decided first: if it is missing or malformed, V stays empty too, although its "10" is
    // good. A bad V leaves T filled but still makes the result FALSE.
    EXPECT_EQ(LoadColorMatchingSettings(*d), c.result);
    EXPECT_EQ(Block(d->cmBlockT, d->cmLengthT), c.blockT);
    EXPECT_EQ(Block(d->cmBlockV, d->cmLengthV), c.blockV);
    // A block of 255 bytes has its check byte in the 256th and last place.
    if (!c.blockT.empty() && c.blockT.size() < 256) {
      EXPECT_EQ(d->cmBlockT[c.blockT.size()], ColourCheckByte(c.blockT.data(), c.blockT.size()));
    }
  }
}

TEST_F(ColourMatchingTest, TheMergeFillsTheBlocksOnlyForColourWithColourMatching) {
  std::ofstream(driver_ + "/ZEBJCCM.INI", std::ios::trunc) << "[Color]\nCCMNT2=0102\nCCMNV2=03\n";
  struct Case {
    const char* name;
    SHORT output, mode, adjust;
    SHORT lengthT;
  } cases[] = {
      {"colour, settings text", 1, 1, 3, 2},
      {"monochrome", 0, 1, 3, 0},
      {"colour mode selection off", 1, 0, 3, 0},
      {"another adjustment", 1, 1, 2, 0},
  };
  // The first row meets the three conditions, output 1, mode 1 and adjustment 3. The other rows
  // break one of them each and expect empty blocks.
  for (const Case& c : cases) {
    auto src = Default(kColourModel);
    src->colorOutput.set(c.output);
    src->colorMode.set(c.mode);
    src->colorAdjust.set(c.adjust);
    src->cmSettingsKind.set(0);
    src->cmSettingsNumber.set(2);
    src->cmLengthT.set(200);  // whatever came in is not trusted
    src->cmLengthV.set(200);
    auto d = Default(kColourModel);
    ASSERT_TRUE(MergeDevmode(d.get(), &src->pub));
    EXPECT_EQ(d->cmLengthT.get(), c.lengthT) << c.name;
    // CCMNV2=03 is one byte and CCMNT2=0102 two, so the lengths show that both were taken from the
    // INI and not from the source's 200.
    EXPECT_EQ(d->cmLengthV.get(), c.lengthT ? 1 : 0) << c.name;
  }
}

}  // namespace
