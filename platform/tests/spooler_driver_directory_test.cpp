// The local printer-driver directory and the driver's name at level 1.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/profile.h"
#include "platform/files/paths.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace {

// Gives each test an opened printer P1 that exists only as a folder below a fresh machine root:
// printer.ini names the driver and its dependent file, and the driver folder holds that file.
class DriverDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_driver_dir_XXXXXX";
    root_ = mkdtemp(tmpl);
    // Comes before OpenPrinterW, which finds the printer through this root.
    ze::files::SetMachineRoot(root_.c_str());
    const std::string folder = root_ + "/printers/P1";
    ASSERT_TRUE(ze::files::MakeFolders(folder + "/driver"));
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // the printer is opened.
    std::ofstream(folder + "/printer.ini") << "[Driver]\nName=ZE Colour PS\nDependentFiles=ZEPS.INI\n";
    std::ofstream(folder + "/driver/ZEPS.INI") << "[DependentFiles]\nHALFTONE=zehalf.ini\n";
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"P1"), &printer_, nullptr));
  }
  void TearDown() override {
    // The handle is closed while the root still names the printer's folder; the folder is removed
    // last.
    ClosePrinter(printer_);
    ze::files::SetMachineRoot(nullptr);
    ASSERT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
  }
  std::string root_;
  HANDLE printer_ = nullptr;
};

TEST_F(DriverDirectory, LevelOneByEnvironmentAndTheBufferSize) {
  struct Row {
    const char16_t* server;
    const char16_t* environment;
    DWORD level;
    const char16_t* path;  // null: fails with `error`
    DWORD error;
  };
  // The rows show that a null and an empty server both mean this machine, that a null environment
  // means x64, that the environment's case is ignored, and that each wrong argument has its own
  // error.
  const Row rows[] = {
      {nullptr, nullptr, 1, u"C:\\Windows\\System32\\spool\\drivers\\x64", 0},
      {u"", u"windows x64", 1, u"C:\\Windows\\System32\\spool\\drivers\\x64", 0},
      {nullptr, u"Windows NT x86", 1, u"C:\\Windows\\System32\\spool\\drivers\\W32X86", 0},
      {nullptr, u"Windows 4.0", 1, nullptr, ERROR_INVALID_ENVIRONMENT},
      {u"\\\\elsewhere", nullptr, 1, nullptr, ERROR_INVALID_NAME},
      {nullptr, nullptr, 2, nullptr, ERROR_INVALID_LEVEL},
  };
  for (const Row& row : rows) {
    WCHAR out[300] = {};
    DWORD needed = 0;
    const BOOL ok = GetPrinterDriverDirectoryW(const_cast<LPWSTR>(row.server), const_cast<LPWSTR>(row.environment),
                                               row.level, reinterpret_cast<LPBYTE>(out), sizeof out, &needed);
    // A null path selects the failure branch, where only the result and the last error are
    // compared.
    if (row.path) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(std::u16string(out), row.path);
      // The size is in bytes and counts the NUL: the x64 path has 37 characters, so (37 + 1) * 2 =
      // 76.
      EXPECT_EQ(needed, (std::u16string(row.path).size() + 1) * 2);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(GetLastError(), row.error);
    }
  }
  // Ten units are 20 bytes, well short of the 76 needed; the refused call must still report that
  // number.
  WCHAR small[10];
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(small), sizeof small, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 76u);
}

TEST_F(DriverDirectory, AnOpenedPrintersFilesAreInTheVersionFolder) {
  // This test never writes to this path. SetUp put the file in the printer's own driver folder and
  // opened the printer, and that must be enough for the file to be found here.
  const std::u16string installed = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEPS.INI";
  WCHAR value[64] = {};
  GetPrivateProfileStringW(u"DependentFiles", u"HALFTONE", u"", value, 64, installed.c_str());
  EXPECT_EQ(std::u16string(value), u"zehalf.ini");
  // A later copy of the driver replaces the link's target, not the file.
  std::ofstream(root_ + "/printers/P1/driver/ZEPS.INI") << "[DependentFiles]\nHALFTONE=other.ini\n";
  // The same path must now give the new text, so neither a copy made at opening nor remembered
  // contents will do.
  GetPrivateProfileStringW(u"DependentFiles", u"HALFTONE", u"", value, 64, installed.c_str());
  EXPECT_EQ(std::u16string(value), u"other.ini");
}

TEST_F(DriverDirectory, DriverLevelOneIsTheName) {
  BYTE buffer[256];
  DWORD needed = 0;
  // Four bytes cannot hold the record and its name; the call is made for the size it leaves in
  // needed.
  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 1, buffer, 4, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Passing exactly the reported size checks that it is sufficient, not just an estimate.
  ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 1, buffer, needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<DRIVER_INFO_1W*>(buffer)->pName), u"ZE Colour PS");
  // The buffer is large enough here, so the refusal comes from the level alone.
  EXPECT_FALSE(GetPrinterDriverW(printer_, nullptr, 4, buffer, sizeof buffer, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

}  // namespace
