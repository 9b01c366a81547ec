/*
 * Gives each test a registered printer with an open handle, and helpers that write and read its
 * DWORD data. The base fixture has to be set up first, because the printer's folder is made under
 * its root and filled from its driver folder.
 */
#pragma once
// A sample printer of the PCL driver, registered from a copy of its folder
// (samples/printer-zebj-c8850 with the driver package) and opened.

#include <filesystem>
#include <string>

#include "driver/core/tests/core_fixture.h"
#include "platform/spooler/spooler.h"

namespace ze::testing {

class PrinterTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    printerFolder_ = root_ + "/printer";
    std::filesystem::create_directories(printerFolder_ + "/driver");
    const std::string sample = SourceDir() + "/samples/printer-zebj-c8850";
    for (const char* f : {"printer.ini", "data.ini"})
      std::filesystem::copy_file(sample + "/" + f, printerFolder_ + "/" + f);
    // Copies the driver files as they are now; a later change in driver_ does not reach the
    // printer's copy.
    for (const auto& e : std::filesystem::directory_iterator(driver_))
      std::filesystem::copy_file(e.path(), printerFolder_ + "/driver/" + e.path().filename().string());
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(kPrinterName, printerFolder_));
    // Opens by name, so the registration has to come first.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &printer_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    CoreTest::TearDown();
  }
  void SetPrinterDword(LPCWSTR name, DWORD v) {
    SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v);
  }
  DWORD PrinterDword(LPCWSTR name) {
    // If the call stores nothing, 0xDEAD comes back, which tells a missing value from a stored 0.
    DWORD v = 0xDEAD, type = 0, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(&v), sizeof v, &needed);
    return v;
  }

  static constexpr char16_t kPrinterName[] = u"Office Colour";
  std::string printerFolder_;
  HANDLE printer_ = nullptr;
};

}  // namespace ze::testing
