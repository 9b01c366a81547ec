/*
 * Checks the device options, version text, colour matching choices and colour and gamma settings
 * that the plug-in reads for a printer. SetUp loads three models and registers one printer. An
 * option can come from the plug-in's INI, from the printer data or from the model's defaults;
 * SetMirror and SetData fill the first two, and a read then shows which one won. Most expected
 * values come from the fixture's driver files, so a change there can fail a test here.
 */
#include "xpsplugin/modeldata/xps_device_options.h"

#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_capability.h"

namespace {

using ze::testing::kA3Model;
using ze::testing::kMonoModel;
using ze::testing::kPclModel;

class XpsDeviceOptionsTest : public ze::testing::XpsTest {
 protected:
  // The base SetUp goes first, as it makes the folders and attaches the driver core that loading
  // and registering need.
  void SetUp() override {
    XpsTest::SetUp();
    for (LPCWSTR m : {kA3Model, kMonoModel, kPclModel}) XpsLoadModelData(m, nullptr, FALSE);
    printer_ = Register("xc9600");
  }
  void SetData(LPCWSTR name, DWORD value) {
    SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&value), sizeof value);
  }
  // The start value 0xDEAD makes a read that stores nothing differ from a stored 0.
  DWORD Data(LPCWSTR name) {
    DWORD v = 0xDEAD, type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(&v), sizeof v, &needed);
    return v;
  }
  // The section begins with the name Register gives the printer for "xc9600", so these entries
  // count for that printer alone.
  void SetMirror(LPCWSTR key, LPCWSTR value) {
    WritePrivateProfileStringW(u"Fixture xc9600, Device Option", key, value, XpsIniPath());
  }
  HANDLE printer_ = nullptr;
};

TEST_F(XpsDeviceOptionsTest, StoredOptionsComeFirstTheModelsDefaultsFillTheRest) {
  XpsDeviceOptions o{};
  // Nothing stored: the defaults (UDHdd 1, UDFinisher 1, UDDuplex 1).
  EXPECT_EQ(XpsReadDeviceOptions(printer_, &o, kA3Model), 60);  // the last threshold, UDFreeGdi_DTP32
  // The three defaults add up to 0xB; bit 0x20 stays clear.
  EXPECT_EQ(o.deviceOption, 0x2 | 0x1 | 0x8);
  EXPECT_EQ(o.envWarningDisplay, 1);
  EXPECT_EQ(o.thresholds[0], 100);
  // The INI's 10 is taken without the printer data.
  SetData(u"DeviceOption", 0x20);
  SetMirror(u"DeviceOption", u"10");
  XpsReadDeviceOptions(printer_, &o, kA3Model);
  // Decimal 10 is 0x2 | 0x8. Had the stored 0x20 been merged in, this would be 0x2A.
  EXPECT_EQ(o.deviceOption, 0x2 | 0x8);
  // -1 there falls through to the printer data; 0xFF keeps only the four bits.
  SetMirror(u"DeviceOption", u"-1");
  SetData(u"DeviceOption", 0xFF);
  XpsReadDeviceOptions(printer_, &o, kA3Model);
  // 0x2B is 0x20 | 0x8 | 0x2 | 0x1; the bits 0x4, 0x10, 0x40 and 0x80 of 0xFF are dropped.
  EXPECT_EQ(o.deviceOption, 0x2B);
  SetData(u"EnvWarningDisplay", 0);
  SetData(u"SourceOption", 0x105);
  XpsReadDeviceOptions(printer_, &o, kA3Model);
  EXPECT_EQ(o.envWarningDisplay, 0);
  // 0x105 does not fit in a byte and comes back whole, so this option is not masked as
  // DeviceOption is.
  EXPECT_EQ(o.sourceOption, 0x105);
  // A model that is not loaded: 0, only what was found.
  XpsDeviceOptions none{};
  // A value no default would be mistaken for: it must still be there afterwards, as an unknown
  // model has no defaults to fill in.
  none.envButtonEnable = 7;
  EXPECT_EQ(XpsReadDeviceOptions(printer_, &none, u"ZEPHYR NONE"), 0);
  EXPECT_EQ(none.deviceOption, 0x2B);
  EXPECT_EQ(none.envButtonEnable, 7);
}

TEST_F(XpsDeviceOptionsTest, WritingStoresBothPlaces) {
  XpsDeviceOptions o{};
  o.deviceOption = 0x21;
  o.sourceOption = 3;
  o.envDocContents = 2;
  o.envWarningDisplay = 1;
  o.envButtonEnable = 1;
  XpsWriteDeviceOptions(printer_, &o);
  EXPECT_EQ(Data(u"DeviceOption"), 0x21u);
  EXPECT_EQ(Data(u"EnvDocContents"), 2u);
  // The INI holds decimal text, so 0x21 reads as 33. A missing key would give the default -1,
  // which is a huge unsigned number and fails the comparison.
  EXPECT_EQ(GetPrivateProfileIntW(u"Fixture xc9600, Device Option", u"DeviceOption", -1, XpsIniPath()), 33u);
  EXPECT_EQ(GetPrivateProfileIntW(u"Fixture xc9600, Device Option", u"SourceOption", -1, XpsIniPath()), 3u);
  XpsDeviceOptions back{};
  // Another model than the printer's own: the stored values must win whichever model's defaults
  // stand behind them.
  XpsReadDeviceOptions(printer_, &back, kMonoModel);
  EXPECT_EQ(back.deviceOption, 0x21);
  EXPECT_EQ(back.envDocContents, 2);
}

TEST_F(XpsDeviceOptionsTest, VersionText) {
  WCHAR file[MAX_PATH], out[256];
  ASSERT_TRUE(XpsFindVersionFile(printer_, file, MAX_PATH));
  EXPECT_EQ(XpsReadDriverVersionText(file, out), 0);
  EXPECT_EQ(std::u16string(out), u"2.1.8C12");
  std::string native;
  ze::files::ToNativePath(std::u16string_view(file), native);
  // The line lands in whichever section ends the file. Once OptionVer is there, its text is
  // returned in place of the version read before.
  std::ofstream(native, std::ios::app) << "OptionVer=Option 4.2\n";
  XpsReadDriverVersionText(file, out);
  EXPECT_EQ(std::u16string(out), u"Option 4.2");
  // out still holds "Option 4.2" here, so the empty result shows that a missing file clears the
  // buffer.
  XpsReadDriverVersionText(u"C:\\nowhere\\ZEXW.VER", out);
  EXPECT_EQ(std::u16string(out), u"");
}

TEST_F(XpsDeviceOptionsTest, ColourMatchingChoices) {
  struct Case {
    LPCWSTR model;
    int choice;
    LONG nt, nv;
  } cases[] = {
      {kA3Model, 1, 1, -7},   // Vivid; "Vivdi" changes nothing
      {kA3Model, 4, 14, -7},  // [COLORMATCHING_FILE] sRGB=14
      {kA3Model, 0, -7, -7},  // no keys
      {kA3Model, 6, -7, -7},  // no such choice
  };
  for (const Case& c : cases) {
    // -7 marks an output the call left alone, as for a choice without keys.
    LONG nt = -7, nv = -7;
    XpsReadColorMatchingChoice(c.model, c.choice, &nt, &nv);
    EXPECT_EQ(nt, c.nt) << c.choice;
    EXPECT_EQ(nv, c.nv) << c.choice;
  }
}

TEST_F(XpsDeviceOptionsTest, ColourAndGammaSettings) {
  EXPECT_EQ(XpsGetColorSettingCount(printer_, kA3Model), 2);
  EXPECT_EQ(XpsGetGammaSettingCount(printer_, kA3Model), 1);
  EXPECT_EQ(XpsGetColorSettingCount(printer_, kMonoModel), 0);  // no colour information file
  // Indexes count from 0: with two colour settings, 1 is the last that reads and 2 is refused.
  LONG ids[4] = {-1, -1, -1, -1};
  WCHAR name[64], nt[512], nv[512];
  EXPECT_TRUE(XpsReadColorSetting(printer_, kA3Model, 1, name, nullptr, ids));
  EXPECT_EQ(ids[1], 15);
  EXPECT_EQ(std::u16string(name), u"Presentation");
  EXPECT_FALSE(XpsReadColorSetting(printer_, kA3Model, 2, name, nullptr, ids));
  EXPECT_TRUE(XpsReadGammaSetting(printer_, kA3Model, 0, name, nullptr, ids));
  EXPECT_EQ(std::u16string(name), u"Gamma 1.8");
  EXPECT_TRUE(XpsReadColorSettingData(printer_, kA3Model, 0, nt, nullptr, nv));
  EXPECT_EQ(std::u16string(nt), u"PHOTO.ICM");
  EXPECT_EQ(std::u16string(nv), u"PHOTO.BIN");
  EXPECT_FALSE(XpsReadGammaSettingData(printer_, kA3Model, 5, nt, nullptr, nv));
  // The PCL-family image page clears the update mark.
  XpsClearColorInfoUpdateFlag(printer_, kPclModel);
  WCHAR file[MAX_PATH];
  XpsGetColorInfoFilePath(printer_, kPclModel, file);
  // The default 7 tells a missing key from the 0 that clearing must have written.
  EXPECT_EQ(GetPrivateProfileIntW(u"Config", u"Update", 7, file), 0u);
}

}  // namespace
