// The Colour page's gamma list and the colour-appearance blocks it puts in
// the DEVMODE part.

#include "psplugin/ui/color_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"

namespace {

TEST(DecodeHexBytes, PairsUntilTheEndOrANonDigit) {
  struct Case {
    std::u16string text;
    std::vector<BYTE> bytes;
  };
  // Digits are taken in pairs. A blank after a first digit counts as zero, so "1 23" gives 0x10
  // and then 0x23. A pair that starts with a non-digit ends the decoding, as in "0A 1" and "12G4",
  // and a single last digit is dropped.
  const Case cases[] = {
      {u"0A1", {0x0A}}, {u"", {}}, {u"ffA0", {0xFF, 0xA0}}, {u"12G4", {0x12}}, {u"1 23", {0x10, 0x23}}, {u"0A 1", {0x0A}},
  };
  for (const Case& c : cases) {
    BYTE out[8] = {};
    // A count no case expects, so an empty text must really set it to 0.
    size_t count = 99;
    ASSERT_TRUE(DecodeHexBytes(c.text, out, sizeof out, count));
    EXPECT_EQ(std::vector<BYTE>(out, out + count), c.bytes);
  }
  BYTE small[2] = {7, 7};
  size_t count = 99;
  EXPECT_FALSE(DecodeHexBytes(u"010203", small, 2, count));  // refused, not cut
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(DecodeHexBytes(u"0102", small, 2, count));
  EXPECT_EQ(count, 2u);
}

// Maps the Windows paths below to a temporary folder through the machine root. The root is
// process-wide, so TearDown resets it before the folder is removed.
class ColorFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_pscolor_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
  }
  void TearDown() override {
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  void Put(const std::u16string& file, const std::string& text) {
    std::string native;
    ASSERT_TRUE(ze::files::ToNativePath(file, native));
    std::filesystem::create_directories(std::filesystem::path(native).parent_path());
    std::ofstream(native, std::ios::binary) << text;
  }
  std::string root_;
  const std::u16string halftone_ = u"C:\\drivers\\3\\ZEHT.INI";
  const std::u16string ccm_ = u"C:\\drivers\\3\\ZECCM.INI";
};

TEST_F(ColorFiles, GammaListByIdAndTheWordItSelects) {
  Put(halftone_,
      "[PSGamma]\r\nSettingNum=3\r\nSettingID0=3\r\nSettingID1=7\r\nSettingID2=9\r\n"
      "SettingName3=Soft\r\nSettingName7=Vivid\r\n");
  const std::vector<PsGammaSetting> list = ReadPsGammaSettings(halftone_);
  ASSERT_EQ(list.size(), 2u);  // id 9 has no name
  EXPECT_EQ(list[0].id, 3);
  EXPECT_EQ(list[1].id, 7);
  EXPECT_EQ(list[1].name, u"Vivid");
  DWORD word = 0x00010007;
  EXPECT_EQ(SelectPsGamma(list, word), 1);
  EXPECT_EQ(word, 0x00010007u);
  word = 0x00010005;
  EXPECT_EQ(SelectPsGamma(list, word), 0);
  EXPECT_EQ(word, 3u);  // flag cleared
  EXPECT_TRUE(ReadPsGammaSettings(u"C:\\none.ini").empty());
  word = 5;
  EXPECT_EQ(SelectPsGamma({}, word), -1);
}

TEST_F(ColorFiles, AppearanceBlocksFitTheirFieldsOrAreRefused) {
  // CCMNT2 decodes to 228 bytes and fits. CCMNT3 has 508 digits, or 254 bytes, one more than its
  // block holds.
  std::string nt(456, 'A');
  Put(ccm_, "[Color]\r\nCCMNT2=" + nt + "\r\nCCMNV2=0A1\r\nCCMNT3=" + std::string(508, '1') +
                "\r\n[Gamma]\r\nCCMNT2=FF\r\nCCMNV2=" + std::string(512, '2') + "\r\n");
  // One part serves all four calls, so each check also shows what happens to the lengths left by
  // the call before.
  PsOemDevmode dm{};
  dm.colorPageWord.set(9);
  WritePsColorSettings(dm, 0x00010007, 0x00010002, ccm_);  // the gamma's flag does not choose blocks
  EXPECT_EQ(dm.colorPageWord.get(), 0);
  EXPECT_EQ(dm.appearanceSelect.get(), 0x00010002u);
  EXPECT_EQ(dm.toneCurve.get(), 0x00010007u);
  EXPECT_EQ(dm.appearanceNtLength.get(), 228);
  EXPECT_EQ(dm.appearanceNtData[227], 0xAA);
  EXPECT_EQ(dm.appearanceNvLength.get(), 1);
  EXPECT_EQ(dm.appearanceNvData[0], 0x0A);

  WritePsColorSettings(dm, 5, 0x00010003, ccm_);  // 254 bytes for a 253-byte block; no NV value
  // The lengths were 228 and 1. A value that is too long and one that is absent both set the
  // length to 0, so no old block remains in use.
  EXPECT_EQ(dm.appearanceNtLength.get(), 0);
  EXPECT_EQ(dm.appearanceNvLength.get(), 0);

  // In 0x00010102 the bit 0x100 picks the [Gamma] section and the low byte is id 2, the same id as
  // in the first call but with other values.
  WritePsColorSettings(dm, 5, 0x00010102, ccm_);  // the Gamma section: NV decodes to 256 bytes
  EXPECT_EQ(dm.appearanceNtLength.get(), 1);
  EXPECT_EQ(dm.appearanceNtData[0], 0xFF);
  EXPECT_EQ(dm.appearanceNvLength.get(), 0);

  // Flag clear: the blocks keep what they hold.
  WritePsColorSettings(dm, 0x00010002, 0x00000002, ccm_);
  // Still 1 from the call before, although the two words themselves are written.
  EXPECT_EQ(dm.appearanceNtLength.get(), 1);
  EXPECT_EQ(dm.toneCurve.get(), 0x00010002u);
  EXPECT_EQ(dm.appearanceSelect.get(), 2u);
}

}  // namespace
