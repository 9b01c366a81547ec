/*
 * Drives the Strata driver's settings module and its resource loading as a host process would. One
 * test goes through the spooler to the driver's configuration module, loads it by name, builds a
 * default DEVMODE, and hands that and the cache folder to a Python script that reads them
 * independently; it then unloads the module and repeats the build from the caches. The other calls
 * the resource functions directly, with registry values steering the language and the module name.
 * Both run under a fixture that gives them a fresh machine root in /tmp and a fixed locale.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/modeldata/strata_layout.h"
#include "driver/strata/modeldata/strata_resources.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/tests/test_files.h"

namespace {

using ze::testing::SourceDir;

// Two listings compare equal when no entry was added, removed, resized or touched. The size alone
// would miss a rewrite of the same length, so the modification time is part of the line; folders
// count as size 0.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    auto t = std::filesystem::last_write_time(e.path()).time_since_epoch().count();
    out.push_back(e.path().string() + " " + std::to_string(e.is_regular_file() ? e.file_size() : 0) + " " +
                  std::to_string(t));
  }
  // Directory iteration has no specified order, so unsorted listings of the same tree could
  // differ.
  std::sort(out.begin(), out.end());
  return out;
}

class ZehsUiTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place, hence the writable array. The machine root is set before a
  // test loads the module, so the module's files land below root_.
  void SetUp() override {
    char tmpl[] = "/tmp/ze_zehs_ui_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    cache_ = root_ + "/drives/c/ProgramData/Zepdata/Drv/ZEHS";
    std::filesystem::create_directories(cache_);  // as installed
    ze::locale::SetUserDefaultLocale(1033);
  }
  // The locale and machine root are set through free functions and outlive the fixture, so they
  // are reset before the folder they point to is deleted.
  void TearDown() override {
    ze::locale::SetUserDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // Returns the status of std::system, which is 0 when the script exits with success. The
  // arguments pass through a shell unquoted, so a caller quotes any that holds a space.
  int Oracle(const std::string& args) {
    const std::string command = "python3 " + SourceDir() + "/driver/strata/ui/tests/strata_oracle.py " + args;
    return std::system(command.c_str());
  }
  std::string root_, cache_;
};

// Loaded by name from the sample printer's driver folder, the module finds
// its data files beside itself; what it writes (the caches, its default
// DEVMODE) reads back by the layouts in a reader of its own; nothing is
// written into the sample.
TEST_F(ZehsUiTest, LoadsFromTheSamplePrinterAndItsCachesAndDefaultReadBack) {
  const std::string folder = SourceDir() + "/samples/printer-strata-gdi";
  const std::vector<std::string> before = Listing(folder + "/");
  ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(u"printer-strata-gdi", folder));
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"printer-strata-gdi"), &printer, nullptr));
  std::vector<BYTE> info(8192);
  DWORD needed = 0;
  // The structure at the start of the buffer points to strings stored further on in it, so info
  // has to outlive the last use of driver.
  ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, 2, info.data(), 8192, &needed));
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  const std::string driverFolder = ze::spooler::DriverFolder(printer);

  HMODULE ui = LoadLibraryW(driver->pConfigFile);
  ASSERT_NE(ui, nullptr);
  using Build = int(WINAPI*)(LPCWSTR, LPCWSTR, BYTE*, DataStamp*);
  auto build = ze::ProcAddress<Build>(ui, "StrataBuildModelDefault");
  ASSERT_NE(build, nullptr);
  // The function takes no length, so the buffer must already have the full 1868 bytes of a Strata
  // DEVMODE.
  std::vector<BYTE> dm(1868);
  DataStamp stamp{};
  ASSERT_EQ(build(driver->pName, u"printer-strata-gdi", dm.data(), &stamp), 1);
  EXPECT_EQ(stamp.words[2].get(), 12);
  const std::string out = root_ + "/default.dm";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // script opens the file.
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(dm.data()), 1868);
  // The inner quotes are for the shell, which would otherwise split the model name into three
  // arguments.
  const std::string model = "\"CORALTYPE S7200 STRATA\"";
  EXPECT_EQ(Oracle("devmode " + driverFolder + " " + out + " " + model + " ZEHS7200.DEF ZEHS7200.CUS"), 0);
  EXPECT_EQ(Oracle("caches " + driverFolder + " " + cache_ + " " + model + " ZEHS7200.DEF ZEHS7200.CUS"), 0);
  EXPECT_TRUE(std::filesystem::exists(cache_ + "/ZEHS.INI"));  // the driver's user paper went in
  EXPECT_TRUE(FreeLibrary(ui));
  // A null handle shows that the last reference is gone. Were the module still loaded, the second
  // build could answer from memory instead of from the caches. The old function pointer is dead
  // from here and is fetched again.
  EXPECT_EQ(GetModuleHandleW(u"ZEHS_UI.DLL"), nullptr);

  // A fresh process reads the caches and builds the same default.
  ui = LoadLibraryW(driver->pConfigFile);
  build = ze::ProcAddress<Build>(ui, "StrataBuildModelDefault");
  std::vector<BYTE> again(1868);
  ASSERT_EQ(build(driver->pName, u"printer-strata-gdi", again.data(), nullptr), 1);
  EXPECT_EQ(again, dm);
  FreeLibrary(ui);
  ClosePrinter(printer);
  // Taken after the unload and the close, so a write made by either would show as well.
  EXPECT_EQ(Listing(folder + "/"), before);
}

// Resource modules by full path: slots, offsets, the "%s" name and the
// registry's replacement names.
TEST_F(ZehsUiTest, ResourceModules) {
  const std::u16string bin = ze::files::ToWindowsPath(std::filesystem::path(std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : ".").string());
  auto path = [&](const char16_t* name) { return bin + u"\\" + name; };
  const DWORD japanese = 1041;
  ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, u"LanguageID", REG_DWORD, &japanese, sizeof japanese);

  // One language: candidates 1041 then 1033 are offsets 1000 then 0.
  HMODULE one = StrataLoadResourceLibrary(path(u"ZEHSSONE.DLL").c_str());
  ASSERT_NE(one, nullptr);
  EXPECT_GE(FindResourceSlot(one), 0);
  WCHAR text[64];
  EXPECT_GT(StrataLoadResString(one, 100, text, 64), 0);
  EXPECT_EQ(std::u16string(text), u"one hundred");  // 1100 missing, then 100
  EXPECT_GT(StrataLoadResString(one, 200, text, 64), 0);
  EXPECT_EQ(std::u16string(text), u"two hundred, shifted");  // as 1200
  // Neither 1300 nor 300 exists. The buffer still holds the text of the previous call, so the next
  // check proves that a miss empties it.
  EXPECT_EQ(StrataLoadResString(one, 300, text, 64), 0);
  EXPECT_EQ(text[0], 0);
  FreeResourceLibrary(one);

  // "%s" with LOC, literally, and without a slot; no other '%' is a name.
  HMODULE loc = StrataLoadResourceLibrary(path(u"ZEHSS%s.DLL").c_str());
  ASSERT_NE(loc, nullptr);
  EXPECT_EQ(FindResourceSlot(loc), -1);
  EXPECT_GT(StrataLoadResString(loc, 11703, text, 64), 0);
  EXPECT_EQ(std::u16string(text), u"\"Arial\"");
  FreeResourceLibrary(loc);
  EXPECT_EQ(StrataLoadResourceLibrary(path(u"ZEHSS%d%s.DLL").c_str()), nullptr);
  EXPECT_EQ(StrataLoadResourceLibrary(path(u"ZEHSS%s%s.DLL").c_str()), nullptr);
  EXPECT_EQ(StrataLoadResourceLibrary((bin + u"\\..\\ZEHSSLOC.DLL").c_str()), nullptr);

  // Eight slots; a ninth plain module is not loaded until one is freed.
  std::vector<HMODULE> held;
  // The same file loaded eight times fills the eight slots: a slot belongs to a load, not to a
  // path.
  for (int i = 0; i < 8; ++i) held.push_back(StrataLoadResourceLibrary(path(u"ZEHSSLOC.DLL").c_str()));
  for (HMODULE m : held) EXPECT_NE(m, nullptr);
  EXPECT_EQ(StrataLoadResourceLibrary(path(u"ZEHSRLOC.DLL").c_str()), nullptr);
  FreeResourceLibrary(held.back());
  // Dropped from the list because it is already freed; the loop below would free it a second time.
  held.pop_back();
  HMODULE dialogs = StrataLoadResourceLibrary(path(u"ZEHSRLOC.DLL").c_str());
  ASSERT_NE(dialogs, nullptr);
  const void* locked = nullptr;
  EXPECT_NE(StrataFindResDialogResource(dialogs, 1101, FindResourceSlot(dialogs), &locked), nullptr);
  EXPECT_NE(locked, nullptr);
  FreeResourceLibrary(dialogs);
  for (HMODULE m : held) FreeResourceLibrary(m);

  // A replacement name of one byte is ignored; a real one is used.
  const std::u16string plain = path(u"ZEHSSONE.DLL");
  const BYTE oneByte = 'Z';
  // The value's name is the module's full path and its data the replacement name. One byte is half
  // a UTF-16 unit, too short even for a terminator.
  ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, plain, REG_SZ, &oneByte, 1);
  HMODULE m = StrataLoadResourceLibrary(plain.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_GT(StrataLoadResString(m, 100, text, 64), 0);
  FreeResourceLibrary(m);
  const char16_t replacement[] = u"ZEHSSLOC.DLL";
  // The size counts the terminator: 13 units, 26 bytes. String 11703, read from ZEHSSLOC.DLL
  // above, then tells that the replacement was loaded, as string 100 tells it for ZEHSSONE.DLL.
  ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, plain, REG_SZ, replacement, sizeof replacement);
  m = StrataLoadResourceLibrary(plain.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_GT(StrataLoadResString(m, 11703, text, 64), 0);
  FreeResourceLibrary(m);
  const char16_t escape[] = u"..\\ZEHSSLOC.DLL";
  ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, plain, REG_SZ, escape, sizeof escape);
  m = StrataLoadResourceLibrary(plain.c_str());  // not a bare name: the path as given
  ASSERT_NE(m, nullptr);
  EXPECT_GT(StrataLoadResString(m, 100, text, 64), 0);
  FreeResourceLibrary(m);
}

}  // namespace
