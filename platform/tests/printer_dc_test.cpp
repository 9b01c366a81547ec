#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/spooler/printer_dc.h"
#include "platform/trace/trace.h"

namespace {

// A printer whose graphics module is the device fixture (ZePfDevice), with
// no user-interface module: the DC raises its events all the same. The
// printer "Fixture Events" has the fixture for its user-interface module too.
class PrinterDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_printer_dc_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    AddPrinter("Fixture Device", "");
    AddPrinter("Fixture Events", "ConfigFile=ZePfDevice.DLL\n");
    ze::gdi::RecordDeviceEscapes(true);
  }
  void AddPrinter(const std::string& name, const std::string& driverKeys) {
    const std::string folder = root_ + "/printers/" + name;
    ASSERT_TRUE(ze::files::MakeFolders(folder + "/driver"));
    std::ofstream(folder + "/printer.ini")
        << "[Printer]\nPortName=FILE:\n[Driver]\nName=Fixture Driver\nDriverPath=ZePfDevice.DLL\n" << driverKeys;
  }
  void TearDown() override {
    unsetenv("ZE_PF_DEVICE_REFUSES");
    ze::gdi::RecordDeviceEscapes(false);
    ze::files::SetMachineRoot(nullptr);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_;
};

// A graphics module that refuses its driver, PDEV or surface makes no DC:
// the application gets null and the module's error (or a generic one),
// the user-interface side sees the creation end without a DC, and what the
// module enabled is disabled before it is unloaded. A device that enables
// takes a document.
TEST_F(PrinterDcTest, AGraphicsModuleThatRefusesItsDeviceMakesNoDc) {
  struct Case {
    const char* refuses;
    DWORD error;  // 0: the DC is made
    const char* log;
  } cases[] = {
      {"", 0, "device attach\ndevice enable driver\ndevice enable pdev\ndevice enable surface\n"},
      {"driver", ERROR_INVALID_PARAMETER, "device attach\ndevice enable driver\ndevice detach\n"},
      {"pdev", ERROR_NOT_ENOUGH_MEMORY,
       "device attach\ndevice enable driver\ndevice enable pdev\ndevice disable driver\ndevice detach\n"},
      {"surface", ERROR_INVALID_PARAMETER,
       "device attach\ndevice enable driver\ndevice enable pdev\ndevice enable surface\ndevice disable pdev\n"
       "device disable driver\ndevice detach\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refuses);
    setenv("ZE_PF_DEVICE_REFUSES", c.refuses, 1);
    ze::debug::TakeOutput();
    ze::gdi::TakeDocumentEvents();
    SetLastError(0);
    HDC dc = CreateDCW(nullptr, u"Fixture Device", nullptr, nullptr);
    const DWORD error = GetLastError();
    EXPECT_EQ(ze::debug::TakeOutput(), c.log);
    EXPECT_EQ(ze::gdi::TakeDocumentEvents(), (std::vector<int>{DOCUMENTEVENT_CREATEDCPRE, DOCUMENTEVENT_CREATEDCPOST}));
    if (c.error) {
      EXPECT_EQ(dc, nullptr);
      EXPECT_EQ(error, c.error);
      continue;
    }
    ASSERT_NE(dc, nullptr);
    EXPECT_NE(ze::gdi::PrinterDcDevice(dc), nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 64);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"fixture";
    EXPECT_GT(StartDocW(dc, &doc), 0);
    EXPECT_EQ(EndDoc(dc), 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(ze::debug::TakeOutput(), "device disable surface\ndevice disable pdev\ndevice disable driver\ndevice detach\n");
  }
}

// A reset whose new PDEV, surface or state hand-over the graphics module
// refuses fails with null and the module's error (or a generic one) and
// leaves the DC as it was: its DEVMODE, and its device, which the page drawn
// afterwards reaches; the user-interface module's RESETDCPOST names that
// kept DEVMODE, and its record takes it back. What the refused reset enabled is disabled, the old
// device only when the DC goes.
TEST_F(PrinterDcTest, AResetTheDeviceRefusesLeavesTheDcAsItWas) {
  struct Case {
    const char* refuses;
    DWORD error;  // 0: the reset succeeds
    const char* log;
    short orientation;  // of the DEVMODE the DC goes on with
  } cases[] = {
      {"", 0,
       "device reset pre\ndevice enable pdev\ndevice enable surface\ndevice reset pdev\ndevice disable surface\n"
       "device disable pdev\ndevice reset post, the record's orientation 2\n",
       DMORIENT_LANDSCAPE},
      {"pdev", ERROR_NOT_ENOUGH_MEMORY,
       "device reset pre\ndevice enable pdev\ndevice reset post, the record's orientation 1\n", DMORIENT_PORTRAIT},
      {"surface", ERROR_INVALID_PARAMETER,
       "device reset pre\ndevice enable pdev\ndevice enable surface\ndevice disable pdev\n"
       "device reset post, the record's orientation 1\n",
       DMORIENT_PORTRAIT},
      {"reset", ERROR_INVALID_DATA,
       "device reset pre\ndevice enable pdev\ndevice enable surface\ndevice reset pdev\ndevice disable surface\n"
       "device disable pdev\ndevice reset post, the record's orientation 1\n",
       DMORIENT_PORTRAIT},
  };
  DEVMODEW portrait{};
  portrait.dmSize.set(sizeof portrait);
  portrait.dmFields.set(DM_ORIENTATION | DM_COPIES);
  portrait.dmOrientation.set(DMORIENT_PORTRAIT);
  portrait.dmCopies.set(3);
  DEVMODEW landscape = portrait;
  landscape.dmOrientation.set(DMORIENT_LANDSCAPE);
  landscape.dmCopies.set(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refuses);
    HDC dc = CreateDCW(nullptr, u"Fixture Events", nullptr, &portrait);
    ASSERT_NE(dc, nullptr);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"reset";
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ze::debug::TakeOutput();
    ze::gdi::TakeDocumentEvents();
    setenv("ZE_PF_DEVICE_REFUSES", c.refuses, 1);
    SetLastError(0);
    HDC reset = ResetDCW(dc, &landscape);
    const DWORD error = GetLastError();
    unsetenv("ZE_PF_DEVICE_REFUSES");
    EXPECT_EQ(reset, c.error ? nullptr : dc);
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(ze::debug::TakeOutput(), c.log);
    EXPECT_EQ(ze::gdi::TakeDocumentEvents(), (std::vector<int>{DOCUMENTEVENT_RESETDCPRE, DOCUMENTEVENT_RESETDCPOST}));
    const DEVMODEW& kept = c.orientation == DMORIENT_PORTRAIT ? portrait : landscape;
    const DEVMODEW* now = ze::gdi::PrinterDcDevmode(dc);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(std::memcmp(now, &kept, sizeof kept), 0);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 64);
    // The next page reaches the device the DC went on with.
    ASSERT_EQ(StartPage(dc), 1);
    ze::gdi::DrawnMark fill{};
    fill.kind = ze::gdi::DrawnMark::kFill;
    fill.points = {{0, 0}, {8, 8}};
    ze::gdi::DrawOnPrinterDc(dc, fill);
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(ze::debug::TakeOutput(),
              "device bit blt on the pdev of orientation " + std::to_string(c.orientation) + "\n");
    EXPECT_EQ(EndDoc(dc), 1);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(ze::debug::TakeOutput(),
              "device disable surface\ndevice disable pdev\ndevice disable driver\ndevice detach\n");
  }
}

}  // namespace
