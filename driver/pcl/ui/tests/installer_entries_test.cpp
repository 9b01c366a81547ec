// The installer's entries of the PCL module on the colour sample printer.
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/lookups.h"
#include "driver/core/tests/printer_fixture.h"
#include "driver/pcl/ui/device_page.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace {

constexpr char16_t kModel[] = u"CORALTYPE C8850 PCL";

class InstallerEntriesTest : public ze::testing::PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    // A global and a per-user default DEVMODE, simplex.
    std::vector<BYTE> dm(4424, 0);
    // dmSize is 220 and dmDriverExtra 4204, stored low byte first as 0x6C 0x10; together they make
    // the 4424 bytes of the buffer. Offset 94 is dmDuplex.
    dm[68] = 220;
    dm[70] = 4204 & 0xFF;
    dm[71] = 4204 >> 8;
    dm[94] = 1;
    // Levels 8 and 9 both take a structure with a single DEVMODE pointer, so one variable serves
    // both calls.
    PRINTER_INFO_8W eight{reinterpret_cast<DEVMODEW*>(dm.data())};
    ASSERT_TRUE(SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&eight), 0));
    ASSERT_TRUE(SetPrinterW(printer_, 9, reinterpret_cast<LPBYTE>(&eight), 0));
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    windows_ = windows;
  }
  // Returns 0 when there is no printer info or no DEVMODE. That is no valid dmDuplex value, so a
  // failed lookup cannot pass for simplex. The byte is read before the block that holds it is
  // freed.
  BYTE StoredDuplex(DWORD level) {
    HGLOBAL info = AllocPrinterInfo(printer_, level);
    if (!info) return 0;
    const BYTE* dm = reinterpret_cast<const BYTE*>(static_cast<PRINTER_INFO_8W*>(info)->pDevMode);
    const BYTE v = dm ? dm[94] : 0;
    GlobalFree(info);
    return v;
  }
  std::u16string windows_;
};

TEST_F(InstallerEntriesTest, ConfigRewritesTheStoredOptionsAndAppliesTheInstallDuplex) {
  SetPrinterDword(u"DeviceOption", 0xFF);
  EXPECT_EQ(ConfigDeviceOptionExp(printer_, kModel), 0);
  EXPECT_EQ(PrinterDword(u"DeviceOption"), 0x2Fu);  // masked, written back
  EXPECT_EQ(StoredDuplex(8), 1);
  WritePrivateProfileStringW(kPrinterName, u"DrvInst_DuplexPrinting", u"2", (windows_ + u"\\zepopt.dat").c_str());
  // The same call as above, now with the INI value in place: 2 is two-sided along the long edge,
  // and it must reach the global and the per-user default alike.
  EXPECT_EQ(ConfigDeviceOptionExp(printer_, kModel), 0);
  EXPECT_EQ(StoredDuplex(8), 2);
  EXPECT_EQ(StoredDuplex(9), 2);
}

TEST_F(InstallerEntriesTest, NotifyTakesTheChoiceOfTheUsbDataFile) {
  EXPECT_EQ(NotifyDrvInstToPrinter(printer_, kModel), 0);
  EXPECT_EQ(StoredDuplex(8), 1);
  WCHAR appData[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
  WritePrivateProfileStringW(kPrinterName, u"DrvInst_DuplexPrinting", u"2",
                             (std::u16string(appData) + u"\\ZRUSBEXT.DAT").c_str());
  EXPECT_EQ(NotifyDrvInstToPrinter(printer_, kModel), 0);
  EXPECT_EQ(StoredDuplex(8), 2);
  // A null printer handle also returns 0, so the return value does not tell whether anything was
  // applied.
  EXPECT_EQ(NotifyDrvInstToPrinter(nullptr, kModel), 0);
}

}  // namespace
