/*
 * Loads the driver's configuration module for two sample printers and checks that using it leaves
 * their folders untouched. Each pass lists the folder, registers and opens it as a printer, loads
 * the module path given in the driver info, then unloads it, closes the printer and lists the
 * folder again. The listings are compared as sorted text, so an added, removed, resized or
 * rewritten file fails the pass. The machine root points at a temporary folder while the passes
 * run.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/tests/test_files.h"

namespace {

using ze::testing::SourceDir;

// Every file under a folder with its size and time, to show it unchanged.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    auto t = std::filesystem::last_write_time(e.path()).time_since_epoch().count();
    // Subfolders are listed too, with size 0, because a file size is only well defined for a
    // regular file.
    out.push_back(e.path().string() + " " + std::to_string(e.is_regular_file() ? e.file_size() : 0) + " " +
                  std::to_string(t));
  }
  // Directory iteration has no fixed order, so two listings of the same folder compare equal only
  // once sorted.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(ZebjUiModule, LoadsFromASamplePrintersDriverFolderAndUnloadsCleanly) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a literal
  // pointer.
  char tmpl[] = "/tmp/ze_zebj_ui_XXXXXX";
  const std::string root = mkdtemp(tmpl);
  ze::files::SetMachineRoot(root.c_str());
  std::filesystem::create_directories(root + "/drives/c/ProgramData/Zepdata/Drv/ZEBJ");  // as installed
  for (const char* sample : {"printer-zebj-c8850", "printer-zebj-m3100"}) {
    const std::string folder = SourceDir() + "/samples/" + sample;
    const std::vector<std::string> before = Listing(folder + "/");
    const std::u16string name = ze::Utf8ToUtf16(sample);
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(name, folder));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr));
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, info.data(), 8192, &needed));
    const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());

    // By name from the driver folder, whose data files it finds beside itself.
    HMODULE ui = LoadLibraryW(driver->pConfigFile);
    ASSERT_NE(ui, nullptr) << sample;
    WCHAR path[1024];
    ASSERT_GT(GetModuleFileNameW(ui, path, 1024), 0u);
    std::u16string own(path);
    EXPECT_EQ(own.substr(0, own.rfind(u'\\')), ze::files::ToWindowsPath(ze::spooler::DriverFolder(printer)));
    EXPECT_TRUE(std::filesystem::exists(ze::spooler::DriverFolder(printer) + "/ZEBJ.DAT"));
    EXPECT_NE(GetProcAddress(ui, "DllMain"), nullptr);
    // DocumentPropertiesW reaches the no-sheet path: the size it needs.
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(name.c_str()), nullptr, nullptr, 0), 4424);
    EXPECT_TRUE(FreeLibrary(ui));
    // A null handle means the last reference went, so the second sample loads the module anew.
    EXPECT_EQ(GetModuleHandleW(u"ZEBJ_UI.DLL"), nullptr);  // detached and gone
    ClosePrinter(printer);
    EXPECT_EQ(Listing(folder + "/"), before) << "nothing written into " << sample;
  }
  ze::files::SetMachineRoot(nullptr);
  std::filesystem::remove_all(root);
}
