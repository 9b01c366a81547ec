#pragma once
// A machine root of its own with the Strata sample package in a driver
// folder and the driver core attached as the Strata user interface.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/module_state.h"
#include "driver/strata/modeldata/strata_model_data.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace ze::testing {

constexpr char16_t kColourModel[] = u"CORALTYPE S7200 STRATA";
constexpr char16_t kMonoModel[] = u"CORALTYPE S1500M STRATA";

class StrataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_strata_model_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    driver_ = root_ + "/driver";
    std::filesystem::create_directories(driver_);
    const char* s = std::getenv("ZE_SOURCE_DIR");
    const std::string source = s && *s ? s : ".";
    for (const auto& e : std::filesystem::directory_iterator(source + "/samples/printer-strata-gdi/driver"))
      std::filesystem::copy_file(e.path(), driver_ + "/" + e.path().filename().string());
    cache_ = root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEHS";
    std::filesystem::create_directories(cache_);
    ze::locale::SetUserDefaultLocale(1033);
    ze::locale::SetSystemDefaultLocale(1033);
    Attach();
  }
  void TearDown() override {
    Detach();
    ze::locale::SetUserDefaultLocale(0);
    ze::locale::SetSystemDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // As a fresh process would: an empty table, the user papers read again.
  void Attach() {
    static const HMODULE strings = LoadLibraryW(u"ZeDrvStrings.dll");
    Detach();
    folder_ = ze::files::ToWindowsPath(driver_);
    DriverModuleConfig config{u"ZEHS", u"ZEHS_UI", u"ZEHS.DAT", ModelDataReader::kUserInterface, folder_.c_str()};
    DriverModuleAttach(strings, config);
    StrataLoadUserPaperList();
  }
  void Detach() {
    FreeStrataModelTable();
    StrataFreeUserPaperList();
    DriverModuleDetach();
  }
  // Replaces, adds or (null value) removes a key of a driver file.
  void SetKey(const std::string& file, const std::string& section, const std::string& key, const char* value) {
    std::u16string path = ze::files::ToWindowsPath(driver_ + "/" + file);
    const std::u16string v = value ? ze::Utf8ToUtf16(value) : std::u16string();
    WritePrivateProfileStringW(ze::Utf8ToUtf16(section).c_str(), ze::Utf8ToUtf16(key).c_str(),
                               value ? v.c_str() : nullptr, path.c_str());
  }
  std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
  }
  void WriteBytes(const std::string& path, const std::vector<BYTE>& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  std::vector<BYTE> RecordBytes(LPCWSTR model) {
    const StrataModelRecord* r = StrataFindModelCaps(model);
    if (!r) return {};
    const BYTE* b = reinterpret_cast<const BYTE*>(r);
    return std::vector<BYTE>(b, b + sizeof *r);
  }
  std::string root_, driver_, cache_;
  std::u16string folder_;
};

}  // namespace ze::testing
