#pragma once
// A printer folder made by code under a fresh machine root: printer.ini with
// the driver and its dependent files, data.ini with printer data values, and
// a capability file naming the stand-in modules of the build.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/paths.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

namespace zepxps::testing {

constexpr char kDriverName[] = "ZE Test Colour Driver";

inline std::string CapabilityFile(const std::string& model_keys) {
  return std::string("[Capability]\n") + kDriverName + "=MODEL_TEST\n[MODEL_TEST]\n" + model_keys;
}

constexpr char kStandInKeys[] =
    "JobInfoDll=ZEXAJOBI.DLL\nCMSDataTableDll=ZEXACMDT.DLL\nDefaultWcsProfile=test.cdmp\n"
    "ProfileNameFormat=T_%s_%d\n";

// One 72-byte feed record as the user-interface plug-in writes it, in hex.
inline std::string FeedRecordHex(DWORD value, DWORD paper_code) {
  std::string hex(128, '0');  // the form name, not read
  auto le32 = [&](DWORD v) {
    char b[9];
    std::snprintf(b, sizeof b, "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
    hex += b;
  };
  le32(value);
  le32(paper_code);
  return hex;
}

class PrinterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_frame_printer_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr) << "tests run with ZE_BUILD_BIN";
    module_folder_ = ze::files::ToWindowsPath(bin) + u"\\";
  }
  void TearDown() override {
    Close();
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }

  // A printer of the given files (empty: left out); opens it.
  void MakePrinter(const std::string& name, const std::string& data_ini, const std::string& capability,
                   const std::string& dependent_files = "ZEXVTEST.CAP", const std::string& printer_section = "") {
    Close();
    folder_ = root_ + "/printers/" + name;
    std::filesystem::create_directories(folder_ + "/driver");
    std::ofstream(folder_ + "/printer.ini") << "[Printer]\nDriverName=" << kDriverName << "\n"
                                            << printer_section << "[Driver]\nName=" << kDriverName
                                            << "\nDependentFiles=ZEXVFILTER.DLL;" << dependent_files << "\n";
    if (!data_ini.empty()) std::ofstream(folder_ + "/data.ini") << "[PrinterDriverData]\n" << data_ini;
    if (!capability.empty()) {
      const std::string cap = dependent_files.substr(dependent_files.rfind(';') + 1);
      std::ofstream(folder_ + "/driver/" + cap) << capability;
    }
    name_ = ze::Utf8ToUtf16(name);
    ASSERT_TRUE(OpenPrinterW(name_.data(), &printer_, nullptr));
  }
  void Close() {
    if (printer_) ClosePrinter(printer_);
    printer_ = nullptr;
  }

  std::string root_, folder_;
  std::u16string name_;
  std::u16string module_folder_;
  HANDLE printer_ = nullptr;
};

}  // namespace zepxps::testing
