/*
 * Checks how the options a printer reports become the stored SourceOption and DeviceOption values
 * and their copies in the XPS INI. The first test feeds bit patterns straight to
 * XpsOptionsFromInstalled; the others run XpsUpdateDeviceOptionsFromPrinter on registered
 * printers. Answers are planted in INI files before the call, and the results are then read back
 * from the printer data and the mirror. The last test follows the installer's duplex choice into
 * the printer's DEVMODE and the model's cached defaults.
 */
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/files/folders.h"
#include "platform/spooler/devmode.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_model_keys.h"
#include "xpsplugin/settings/xps_installed_options.h"

namespace {

using ze::testing::kA3Model;
using ze::testing::kMonoModel;
using ze::testing::kPclModel;

// Trays are the low four bits, counted up to the first clear one: 0x0B has bits 0 and 1 set and a
// gap at bit 2, so bit 3 is not reached and the result is 2. Bit 4 of 0x1F adds nothing, so that
// row stays at 4.
TEST(XpsInstalledBits, TraysCountUntilTheFirstGapAndUnitsFollowTheirBits) {
  struct Row {
    UINT installed;
    WORD start;
    // With TRUE the installed bits settle 0x08: 0x60 sets it, and 0x00 clears it from a start
    // value of 0x08. With FALSE the 0x08 of the start value passes through untouched, as the rows
    // starting with 0x0B and 0x08 show.
    BOOL duplexDecides;
    WORD source, device;
  } rows[] = {
      {0x07, 0, FALSE, 3, 0},     {0x0B, 0, FALSE, 2, 0},      {0x0F, 0, FALSE, 4, 0},
      {0x1F, 0, FALSE, 4, 0},     {0x00, 0x0B, FALSE, 0, 0x08},  // the units' bits clear the start flags
      {0x60, 0, TRUE, 0, 0x09},   {0x60, 0, FALSE, 0, 0x01},   {0x60, 0x08, FALSE, 0, 0x09},
      {0x80, 0, FALSE, 0, 0x02},  {0x00, 0x08, TRUE, 0, 0x00},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.installed);
    const XpsReportedOptions o = XpsOptionsFromInstalled(r.installed, r.start, r.duplexDecides);
    EXPECT_EQ(o.sourceOption, r.source);
    EXPECT_EQ(o.deviceOption, r.device);
  }
}

class XpsInstalledOptionsTest : public ze::testing::XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
    WCHAR windows[260] = {};
    GetWindowsDirectoryW(windows, 260);
    windows_ = windows;
    std::string native;
    ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(windows_), native));
    // The option INI is written into the Windows folder, so the native directory behind it has to
    // exist first.
    std::filesystem::create_directories(native);
    for (LPCWSTR m : {kA3Model, kMonoModel, kPclModel}) XpsLoadModelData(m, nullptr, FALSE);
  }
  // What the printer reports through the option modules.
  void Reports(LPCWSTR printer, LPCWSTR key, LPCWSTR value) {
    WritePrivateProfileStringW(printer, key, value, (windows_ + u"\\ZRNETOPT.INI").c_str());
  }
  // The count sits in the same section as the planted answers, so a test can tell whether the
  // printer was asked at all. A missing key reads as 0.
  int Calls(LPCWSTR printer) {
    return static_cast<int>(GetPrivateProfileIntW(printer, u"DirectCalls", 0, (windows_ + u"\\ZRNETOPT.INI").c_str()));
  }
  void Store(HANDLE p, LPCWSTR name, DWORD v) {
    SetPrinterDataW(p, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&v), sizeof v);
  }
  LONG Stored(HANDLE p, LPCWSTR name) {
    DWORD type = 0, v = 0, needed = 0;
    return GetPrinterDataW(p, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&v), sizeof v, &needed) ==
                   ERROR_SUCCESS
               ? static_cast<LONG>(v)
               : -1;
  }
  // Reads the copy kept in the section named after the printer plus ", Device Option". A lone "-"
  // means the key is absent, which no stored number can look like.
  std::u16string Mirror(LPCWSTR printer, LPCWSTR key) {
    WCHAR out[32] = {};
    GetPrivateProfileStringW((std::u16string(printer) + u", Device Option").c_str(), key, u"-", out, 32, XpsIniPath());
    return out;
  }
  std::u16string windows_;
};

TEST_F(XpsInstalledOptionsTest, ANetworkPrinterReportsItsOptions) {
  HANDLE p = Register("xc9600");
  LPCWSTR name = u"Fixture xc9600";
  Reports(name, u"Port", u"1");
  Reports(name, u"Capable", u"1");
  Reports(name, u"Installed", u"71");  // 0x47: three trays and the finisher
  Store(p, u"DeviceOption", 0xFF);
  XpsUpdateDeviceOptionsFromPrinter(p, kA3Model, TRUE, FALSE);
  EXPECT_EQ(Calls(name), 1);
  EXPECT_EQ(Stored(p, u"SourceOption"), 3);
  EXPECT_EQ(Stored(p, u"DeviceOption") & 0x01, 0x01);
  EXPECT_EQ(Mirror(name, u"SourceOption"), u"3");
  EXPECT_EQ(Mirror(name, u"DeviceOption"), ze::Utf8ToUtf16(std::to_string(Stored(p, u"DeviceOption"))));
  // The installer's export never asks the network: the stored values stay, masked.
  Reports(name, u"Installed", u"1");
  XpsUpdateDeviceOptionsFromPrinter(p, kA3Model, FALSE, TRUE);
  EXPECT_EQ(Calls(name), 1);
  // Installed now stands for a single tray, so a 3 here shows that the stored value was kept.
  EXPECT_EQ(Stored(p, u"SourceOption"), 3);
}

TEST_F(XpsInstalledOptionsTest, WithoutAnAnswerTheStoredValuesStayAndAreMirrored) {
  // The mono model's option module has no IsValidPort.
  HANDLE p = Register("xm2400");
  LPCWSTR name = u"Fixture xm2400";
  Reports(name, u"Port", u"1");
  Reports(name, u"Capable", u"1");
  Reports(name, u"Installed", u"15");
  Store(p, u"DeviceOption", 0xFF);
  Store(p, u"SourceOption", 2);
  XpsUpdateDeviceOptionsFromPrinter(p, kMonoModel, TRUE, TRUE);
  EXPECT_EQ(Calls(name), 0);
  // The stored 0xFF is cut down to 0x2B, which the mirror holds in decimal as 43. The planted 15
  // would have given four trays, so the 2 below also shows that it was not used.
  EXPECT_EQ(Stored(p, u"DeviceOption"), 0x2B);
  EXPECT_EQ(Stored(p, u"SourceOption"), 2);
  EXPECT_EQ(Mirror(name, u"DeviceOption"), u"43");
  // Nothing stored at all: zeros.
  HANDLE q = Register("xc9600");
  XpsUpdateDeviceOptionsFromPrinter(q, kA3Model, TRUE, TRUE);
  EXPECT_EQ(Stored(q, u"DeviceOption"), 0);
  EXPECT_EQ(Stored(q, u"SourceOption"), 0);
}

TEST_F(XpsInstalledOptionsTest, AUsbPrinterAnswersThroughTheUsbModuleAndItsFile) {
  HANDLE p = Register("xv5500");
  LPCWSTR name = u"Fixture xv5500";
  const std::string ini = root_ + "/printer-xv5500/printer.ini";
  std::ifstream in(ini);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  text = std::regex_replace(text, std::regex("PortName=[^\n]*"), "PortName=USB001");
  // The port is changed in the printer's own file. The pattern stops at the newline, so the other
  // lines survive the rewrite.
  std::ofstream(ini, std::ios::trunc) << text;
  char data[MAX_PATH] = {};
  XpsGetUsbExtDataPath(p, kPclModel, data);
  ASSERT_TRUE(data[0]);
  const std::u16string usbFile = ze::Utf8ToUtf16(data);
  std::string native;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(usbFile), native));
  std::filesystem::create_directories(std::filesystem::path(native).parent_path());
  WritePrivateProfileStringW(name, u"Installed", u"11", usbFile.c_str());  // 0x0B: two trays
  XpsUpdateDeviceOptionsFromPrinter(p, kPclModel, TRUE, FALSE);            // USB not allowed
  EXPECT_EQ(Stored(p, u"SourceOption"), 0);
  // The USB file already holds 11 from before the first call; only this answer and the last
  // argument differ now, and bits 0 and 1 count as two trays.
  Reports(name, u"Usb", u"1");
  XpsUpdateDeviceOptionsFromPrinter(p, kPclModel, TRUE, TRUE);
  EXPECT_EQ(Stored(p, u"SourceOption"), 2);
}

TEST_F(XpsInstalledOptionsTest, TheInstallersDuplexChoiceBecomesTheDefault) {
  HANDLE p = Register("xc9600");
  LPCWSTR name = u"Fixture xc9600";
  EXPECT_EQ(ApplyDrvInstDuplex(p, name, 2), 0);  // no DEVMODE to be had: nothing done
  DEVMODEW dm{};
  dm.dmSize.set(sizeof dm);
  dm.dmDuplex.set(1);
  // Level 8 gives the printer a DEVMODE to edit, which the first call above did not find.
  PRINTER_INFO_8W eight{&dm};
  ASSERT_TRUE(SetPrinterW(p, 8, reinterpret_cast<LPBYTE>(&eight), 0));
  auto duplex = [&] {
    DWORD needed = 0;
    // The first call has no buffer and only learns the size. pDevMode is reached through the
    // buffer, so the duplex value is taken out before the buffer goes.
    GetPrinterW(p, 8, nullptr, 0, &needed);
    std::vector<BYTE> b(needed);
    GetPrinterW(p, 8, b.data(), needed, &needed);
    return reinterpret_cast<PRINTER_INFO_8W*>(b.data())->pDevMode->dmDuplex.get();
  };
  EXPECT_EQ(ApplyDrvInstDuplex(p, name, 1), 0);
  EXPECT_EQ(duplex(), 1);
  WritePrivateProfileStringW(name, u"DrvInst_DuplexPrinting", u"2", (windows_ + u"\\zepopt.dat").c_str());
  // The choice is picked up from zepopt.dat even with both flags FALSE.
  XpsUpdateDeviceOptionsFromPrinter(p, kA3Model, FALSE, FALSE);
  EXPECT_EQ(duplex(), 2);
  // The model's default goes into its cache, never its INI files; a fresh
  // process takes it from there.
  const std::vector<BYTE> before = ReadBytes(driver_ + "/ZEXW9600.DEF");
  Attach();
  XpsLoadModelData(kA3Model, nullptr, FALSE);
  const XpsModelDefaults* d = XpsGetModelDefaults(kA3Model);
  ASSERT_TRUE(d);
  EXPECT_EQ(XpsDefault(*d, 402), 2);
  EXPECT_EQ(ReadBytes(driver_ + "/ZEXW9600.DEF"), before);
}

}  // namespace
