/*
 * Gives each test a throwaway printer: SetUp builds a temporary tree, registers the copied printer
 * folder, opens it and loads the configuration DLL its driver record names. The helpers then
 * rewrite files in that copy, set printer data or look up DLL exports through the handles SetUp
 * left in the members. TearDown undoes the settings that live outside the object, namely the
 * machine root, locale and escape recording, before it deletes the tree.
 */
#pragma once
// A copy of the sample Strata printer in a machine root of its own,
// registered and opened with ZEHS_UI loaded, for printing through an
// application DC while the escapes that reach the graphics module are
// recorded.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_dc.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"

namespace {

class StrataPrintTest : public ::testing::Test {
 protected:
  static constexpr char16_t kName[] = u"strata-print";
  static constexpr char16_t kModel[] = u"CORALTYPE S7200 STRATA";

  void SetUp() override {
    char tmpl[] = "/tmp/ze_zehs_print_XXXXXX";
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array.
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    // The graphics module keeps its model cache here.
    std::filesystem::create_directories(root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS");
    ze::locale::SetUserDefaultLocale(1033);
    // An unset or empty variable falls back to the current directory.
    const char* src = std::getenv("ZE_SOURCE_DIR");
    folder_ = root_ + "/printer";
    std::filesystem::copy(std::string(src && *src ? src : ".") + "/samples/printer-strata-gdi", folder_,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(kName, folder_));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kName), &printer_, nullptr));
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(printer_, nullptr, 2, info.data(), 8192, &needed));
    // pConfigFile is a pointer held in the returned record, so the buffer must outlive this call.
    ui_ = LoadLibraryW(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
    ASSERT_NE(ui_, nullptr);
    ze::gdi::RecordDeviceEscapes(true);
    ze::gdi::TakeDeviceEscapes();
  }
  void TearDown() override {
    // Environment variables belong to the process, so a value set by one test would otherwise
    // reach the next.
    for (const char* v : {"ZE_STANDIN_WMK", "ZE_STANDIN_JOBINFO", "ZE_STANDIN_APPLICATION"}) unsetenv(v);
    ze::gdi::RecordDeviceEscapes(false);
    // TearDown also runs after a failed ASSERT in SetUp, when either handle may still be null.
    if (printer_) ClosePrinter(printer_);
    if (ui_) FreeLibrary(ui_);
    ze::locale::SetUserDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // A capability file naming `jobInfo` as the job-information module, and
  // the further model keys in `extra` ("Key=Value\n" lines).
  void AddCapabilityFile(const char* jobInfo, const char* extra = "") {
    const std::string ini = folder_ + "/printer.ini";
    std::ifstream in(ini);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.find("DependentFiles=");
    ASSERT_NE(at, std::string::npos);
    // 15 is the length of "DependentFiles=", so the new name goes ahead of the existing list:
    // "DependentFiles=A" becomes "DependentFiles=ZEHS.CAP;A".
    text.insert(at + 15, "ZEHS.CAP;");
    std::ofstream(ini, std::ios::trunc) << text;
    std::ofstream(folder_ + "/driver/ZEHS.CAP")
        << "[Capability]\nCORALTYPE S7200 STRATA=S7200\n\n[S7200]\nJobInfoDll=" << jobInfo << "\n" << extra;
  }
  // Replaces just the first match, and a missing one fails the test. The name is relative to the
  // driver folder, so "../printer.ini" reaches the printer's own file.
  void EditDriverFile(const std::string& name, const std::string& from, const std::string& to) {
    const std::string path = folder_ + "/driver/" + name;
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::trunc) << text;
  }
  void SetDword(const char16_t* name, DWORD value) {
    // SetPrinterDataW returns an error code, not a BOOL, so success is zero.
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(name), REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                              sizeof value),
              static_cast<DWORD>(ERROR_SUCCESS));
  }
  template <typename Fn>
  Fn Entry(const char* name) {
    auto fn = ze::ProcAddress<Fn>(ui_, name);
    // A missing export is recorded as a failure but null is still returned, since ASSERT cannot be
    // used in a function that returns a value.
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }

  std::string root_, folder_;
  HANDLE printer_ = nullptr;
  HMODULE ui_ = nullptr;
};

}  // namespace
