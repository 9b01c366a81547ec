#pragma once
// A machine root of its own with the sample driver package installed in a
// driver folder, the common application-data folder of the driver made as
// the installer makes it, and the driver core attached as the user
// interface (or the graphics module) would attach it.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/tests/test_files.h"

namespace ze::testing {

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_driver_core_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    driver_ = root_ + "/driver";
    std::filesystem::create_directories(driver_);
    for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/samples/zebj-driver"))
      std::filesystem::copy_file(e.path(), driver_ + "/" + e.path().filename().string());
    cache_ = root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ";
    std::filesystem::create_directories(cache_);
    ze::locale::SetUserDefaultLocale(1033);
    ze::locale::SetSystemDefaultLocale(1033);
    // The user's own data folder (the key of protected fields) is the test's.
    const char* data = std::getenv("XDG_DATA_HOME");
    savedDataHome_ = data ? data : "";
    hadDataHome_ = data != nullptr;
    setenv("XDG_DATA_HOME", (root_ + "/home").c_str(), 1);
    Attach(ModelDataReader::kUserInterface);
  }
  void TearDown() override {
    DriverModuleDetach();
    ze::locale::SetUserDefaultLocale(0);
    ze::locale::SetSystemDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    if (hadDataHome_)
      setenv("XDG_DATA_HOME", savedDataHome_.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(root_);
  }

  // Attaches the core (detached first) as a module does; a module that
  // holds the user-interface module's own string table stands for it.
  void Attach(ModelDataReader reader) {
    static const HMODULE strings = LoadLibraryW(u"ZeDrvStrings.dll");
    DriverModuleDetach();
    folder_ = ze::files::ToWindowsPath(driver_);
    DriverModuleConfig config{u"ZEBJ", u"ZEBJ_UI", u"ZEBJ.DAT", reader, folder_.c_str()};
    DriverModuleAttach(strings, config);
  }

  // Replaces (or adds) a line "key=value" in [section] of a driver file.
  void SetKey(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
    std::u16string path = ze::files::ToWindowsPath(driver_ + "/" + file);
    WritePrivateProfileStringW(ze::Utf8ToUtf16(section).c_str(), ze::Utf8ToUtf16(key).c_str(),
                               ze::Utf8ToUtf16(value).c_str(), path.c_str());
  }

  std::string MachineIni() const { return cache_ + "/ZEBJ.INI"; }

  std::string root_, driver_, cache_;
  std::u16string folder_;
  std::string savedDataHome_;
  bool hadDataHome_ = false;
};

constexpr char16_t kColourModel[] = u"CORALTYPE C8850 PCL";
constexpr char16_t kMonoModel[] = u"CORALTYPE M3100 PCL";

}  // namespace ze::testing
