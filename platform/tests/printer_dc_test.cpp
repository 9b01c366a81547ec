#include <cstdlib>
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
// no user-interface module: the DC raises its events all the same.
class PrinterDcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_printer_dc_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    const std::string folder = root_ + "/printers/Fixture Device";
    ASSERT_TRUE(ze::files::MakeFolders(folder + "/driver"));
    std::ofstream(folder + "/printer.ini")
        << "[Printer]\nPortName=FILE:\n[Driver]\nName=Fixture Driver\nDriverPath=ZePfDevice.DLL\n";
    ze::gdi::RecordDeviceEscapes(true);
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

}  // namespace
