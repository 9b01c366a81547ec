/*
 * Gives each test a driver installation in a temporary tree that it may change freely. SetUp picks
 * the family, copies the driver files, fixes the locale and attaches the core; TearDown undoes
 * this and deletes the tree. A test can edit driver files with SetKey or WriteText and call Attach
 * again to start from an empty model table. Register copies the driver folder as it is at that
 * moment, so later edits do not reach that printer's copy.
 */
#pragma once
// A machine root of its own with the fixture driver folder and the driver
// core attached as the XPS plug-in (either build), and the fixture
// printers registered on demand.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/core/module_state.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/tests/test_files.h"
#include "xpsplugin/modeldata/xps_family.h"
#include "xpsplugin/modeldata/xps_model_data.h"
#include "xpsplugin/modeldata/xps_paths.h"

namespace ze::testing {

constexpr char16_t kA3Model[] = u"ZEPHYR XC9600 XPS";
constexpr char16_t kMonoModel[] = u"ZEPHYR XM2400 XPS";
constexpr char16_t kPclModel[] = u"ZEPHYR XV5500 PCL";

// The family a test program runs as: the PCL-family module when
// ZE_XPS_TEST_FAMILY is ZEXV (CTest runs the programs once for each).
inline const XpsFamilyRecord& TestFamily() {
  // An unset variable or any value other than ZEXV runs the wide family.
  const char* f = std::getenv("ZE_XPS_TEST_FAMILY");
  return f && std::string(f) == "ZEXV" ? kXpsPclFamily : kXpsWideFamily;
}

class XpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The family comes first because the cache folder below is named after it.
    XpsSelectFamily(TestFamily());
    char tmpl[] = "/tmp/ze_xps_model_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    driver_ = root_ + "/driver";
    std::filesystem::create_directories(driver_);
    // copy_file throws on a subfolder or an existing target, so the test data folder must stay
    // flat.
    for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/xpsplugin/testdata/driver"))
      std::filesystem::copy_file(e.path(), driver_ + "/" + e.path().filename().string());
    cache_ = root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/" + ze::Utf16ToUtf8(XpsFamily().family);
    std::filesystem::create_directories(cache_);
    // 1033 is US English. Fixing both locales keeps language-dependent results the same on every
    // host.
    ze::locale::SetUserDefaultLocale(1033);
    ze::locale::SetSystemDefaultLocale(1033);
    Attach();
  }
  // The tree goes last, once the printer handles are closed and the core no longer works from it.
  void TearDown() override {
    for (HANDLE h : opened_) ClosePrinter(h);
    Detach();
    ze::locale::SetUserDefaultLocale(0);
    ze::locale::SetSystemDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // As a fresh process would: an empty table.
  void Attach() {
    XpsSelectFamily(TestFamily());
    // Loaded once per program and kept for later calls. That fits because the family comes from
    // the environment, which stays the same during a run.
    static const HMODULE strings = LoadLibraryW(XpsNarrowFamily() ? u"ZeXpsVStrings.dll" : u"ZeXpsStrings.dll");
    Detach();
    // A member and not a local, because the config carries a pointer to its characters; the text
    // lives on until the next Attach.
    folder_ = ze::files::ToWindowsPath(driver_);
    DriverModuleConfig config{XpsFamily().family, XpsFamily().moduleName, XpsFamily().dataFile, ModelDataReader::kUserInterface,
                              folder_.c_str()};
    DriverModuleAttach(strings, config);
    XpsInitIniPath();
  }
  // Runs at the start of each Attach as well as in TearDown, so it must also work with nothing
  // attached.
  void Detach() {
    XpsFreeModelTable();
    DriverModuleDetach();
  }
  // Replaces, adds or (null value) removes a key of a driver file.
  void SetKey(const std::string& file, const std::string& section, const char* key, const char* value) {
    // The converted strings are locals so that their pointers outlive the call. A null key is
    // passed on as null, which removes the whole section.
    const std::u16string path = ze::files::ToWindowsPath(driver_ + "/" + file);
    const std::u16string v = value ? ze::Utf8ToUtf16(value) : std::u16string();
    const std::u16string k = key ? ze::Utf8ToUtf16(key) : std::u16string();
    WritePrivateProfileStringW(ze::Utf8ToUtf16(section).c_str(), key ? k.c_str() : nullptr, value ? v.c_str() : nullptr,
                               path.c_str());
  }
  void WriteText(const std::string& file, const std::string& text) {
    std::ofstream(driver_ + "/" + file, std::ios::trunc) << text;
  }
  // A file that cannot be opened gives an empty vector, not a failure.
  static std::vector<BYTE> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
  }
  static void WriteBytes(const std::string& path, const std::vector<BYTE>& b) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  // Returns a copy, so the bytes taken before an Attach can be compared with those after it, when
  // the first entry has been freed. A model that is not loaded gives an empty vector.
  std::vector<BYTE> EntryBytes(LPCWSTR model) {
    const XpsModelEntry* e = XpsFindModelEntry(model);
    if (!e) return {};
    const BYTE* b = reinterpret_cast<const BYTE*>(e);
    return std::vector<BYTE>(b, b + sizeof *e);
  }
  // A fixture printer ("xc9600", "xm2400", "xv5500") with the driver folder.
  HANDLE Register(const std::string& id) {
    // Register an id once per test: a second call would throw on copying printer.ini over itself.
    const std::string folder = root_ + "/printer-" + id;
    std::filesystem::create_directories(folder + "/driver");
    std::filesystem::copy_file(SourceDir() + "/xpsplugin/testdata/printer-" + id + "/printer.ini",
                               folder + "/printer.ini");
    for (const auto& e : std::filesystem::directory_iterator(driver_))
      std::filesystem::copy_file(e.path(), folder + "/driver/" + e.path().filename().string());
    const std::u16string name = u"Fixture " + ze::Utf8ToUtf16(id);
    // EXPECT and not ASSERT, since ASSERT needs a function returning void.
    EXPECT_TRUE(ze::spooler::RegisterPrinterFolder(name, folder));
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr));
    opened_.push_back(h);
    return h;
  }
  // The forms of a registered fixture printer, in the spooler's order:
  // {name, width, length} in 0.001 mm.
  struct Form {
    const char* name;
    long width, length;
  };
  // Replaces the whole list. For example {"A4", 210000, 297000} becomes the line A4=210000,297000,
  // and the order given is the order written.
  void SetForms(const std::string& id, std::initializer_list<Form> forms) {
    const std::string folder = root_ + "/printer-" + id + "/forms";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder + "/forms.ini", std::ios::trunc);
    out << "[Forms]\n";
    for (const Form& f : forms) out << f.name << "=" << f.width << "," << f.length << "\n";
  }
  std::string root_, driver_, cache_;
  std::u16string folder_;
  std::vector<HANDLE> opened_;
};

}  // namespace ze::testing
