/*
 * Checks how the plug-in finds things outside itself: its data file, resource modules, capability
 * file, INI and per-user data folders. Tests set up a driver folder, a registry value or a
 * printer, call one lookup and compare the Windows-style path or text it returns. A recurring rule
 * is that a configured file name must be a bare name, and one with a folder part is refused or
 * passed over. File checks and copies use native paths, so tests convert between the two forms.
 */
#include <sys/stat.h>

#include <cstring>

#include "driver/core/language.h"
#include "platform/files/folders.h"
#include "platform/module/resource.h"
#include "platform/registry/registry.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_capability.h"

namespace {

using ze::testing::kA3Model;
using ze::testing::kMonoModel;
using ze::testing::kPclModel;

class XpsPathsTest : public ze::testing::XpsTest {
 protected:
  // The language key is removed first, because a replacement module left in it would change which
  // modules later tests load.
  void TearDown() override {
    ze::registry::DeleteKey(HKEY_LOCAL_MACHINE, kLanguageKey);
    XpsTest::TearDown();
  }
  std::u16string Win(const std::string& native) { return ze::files::ToWindowsPath(native); }
  // Without ZE_BUILD_BIN the path is relative, so the tests then have to be started from the
  // folder that holds build/bin.
  std::string BuildModule(const std::string& name) {
    const char* bin = std::getenv("ZE_BUILD_BIN");
    return std::string(bin ? bin : "build/bin") + "/" + name + ".so";
  }
  std::string SystemFolder() {
    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::string native;
    ze::files::ToNativePath(std::u16string_view(system), native);
    return native;
  }
  // Cuts the folder off the module's path. If there is no backslash, rfind gives npos, npos + 1
  // wraps to 0 and the whole path is returned.
  std::u16string FileOf(HMODULE m) {
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(m, path, MAX_PATH);
    std::u16string p(path);
    return p.substr(p.rfind(u'\\') + 1);
  }
  // The buffer starts zeroed, so a module without the string gives empty text. Tests use that to
  // tell one module from another.
  std::u16string Text(HMODULE m, UINT id) {
    WCHAR text[64] = {};
    LoadStringW(m, id, text, 64);
    return text;
  }
};

TEST_F(XpsPathsTest, DataFileItemsComeFromTheModelSectionThenGeneral) {
  struct Case {
    int item;
    LPCWSTR section;
    const char16_t* value;
  } cases[] = {
      {21, kMonoModel, u"ZRNOSUCH.DLL"},  // the model's own
      {21, kA3Model, u""},                // in neither section
      {51, kA3Model, u"%s.CHM"},          // from [General], after the family's name
      {50, nullptr, u"ZepXps"},           // null: [General]
      {1, kPclModel, u"ZEXW.VER"},
      {3, nullptr, u""},  // no key has number 3
      {999, kA3Model, u""},
  };
  // The case is copied, not referenced, because the expected help file name depends on the family
  // and is filled in here.
  for (Case c : cases) {
    const std::u16string help = std::u16string(XpsFamily().family) + u"%s.CHM";
    if (c.item == 51) c.value = help.c_str();
    WCHAR module[512], out[64];
    const std::u16string self = Win(driver_) + u"\\" + XpsFamily().moduleName + u".DLL";
    std::memcpy(module, self.c_str(), (self.size() + 1) * 2);
    // The module buffer is both input and output: it goes in as the path of the module and comes
    // back as the path of the data file that was read.
    const DWORD n = XpsReadDataFileItem(c.item, c.section, out, 64, module);
    EXPECT_EQ(std::u16string(out), c.value) << c.item;
    EXPECT_EQ(n, std::char_traits<char16_t>::length(c.value)) << c.item;
    // The module's name becomes the data file beside it.
    EXPECT_EQ(std::u16string(module), Win(driver_) + u"\\" + XpsFamily().dataFile) << c.item;
  }
  // Values naming files are bare names.
  SetKey(ze::Utf16ToUtf8(XpsFamily().dataFile), "General", "Help File", "..\\..\\x.chm");
  WCHAR out[64];
  // The value climbs out of the folder, so it counts as no value: length 0 and an empty buffer.
  EXPECT_EQ(XpsReadModuleDataItem(51, kA3Model, out, 64), 0u);
  EXPECT_EQ(out[0], 0);
}

TEST_F(XpsPathsTest, FoldersIniAndHelpFile) {
  WCHAR out[MAX_PATH];
  XpsModuleRelativePath(u"ZEXW.CAP", out, MAX_PATH);
  EXPECT_EQ(std::u16string(out), Win(driver_) + u"\\ZEXW.CAP");
  EXPECT_EQ(XpsGetCommonDataFolder(out, MAX_PATH), 1);
  EXPECT_EQ(std::u16string(out), Win(cache_));
  // One module INI: the one the driver core's watermark and option
  // routines write.
  EXPECT_EQ(std::u16string(XpsIniPath()), Win(cache_) + u"\\" + XpsFamily().iniName);
  EXPECT_EQ(std::u16string(XpsIniPath()), std::u16string(MachineIniPath()));
  XpsGetHelpFilePath(kA3Model, out, MAX_PATH);
  // The "%s" is still in the returned path; this lookup does not put a language in its place.
  EXPECT_EQ(std::u16string(out), Win(driver_) + u"\\" + XpsFamily().family + u"%s.CHM");
}

TEST_F(XpsPathsTest, ResourceModulesByLanguage) {
  // The default name, beside the module (found in the build's folder).
  HMODULE strings = XpsLoadStringLibrary(kA3Model);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(Text(strings, 300), u"A4");
  FreeLibrary(strings);
  // A name with "%s": the candidates' abbreviations, then "LOC", replaced
  // as text.
  std::filesystem::copy_file(BuildModule(ze::Utf16ToUtf8(XpsFamily().stringModule).substr(0, 8)), driver_ + "/ZEXWSLOC.so");
  // This edit has to follow the copy of ZEXWSLOC.so above, as the load tries names built from the
  // pattern and needs one of them to exist.
  SetKey(ze::Utf16ToUtf8(XpsFamily().dataFile), "General", "StringResDLL", "ZEXWS%s.DLL");
  strings = XpsLoadStringLibrary(kA3Model);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(FileOf(strings), u"ZEXWSLOC.so");
  FreeLibrary(strings);
  // Any other '%' is no name.
  EXPECT_EQ(XpsLoadResourceLibrary((Win(driver_) + u"\\ZEXWS%d.DLL").c_str()), nullptr);
  EXPECT_EQ(XpsLoadResourceLibrary((Win(driver_) + u"\\ZEXW%s%s.DLL").c_str()), nullptr);
  EXPECT_EQ(XpsLoadResourceLibrary((Win(driver_) + u"\\NOSUCH.DLL").c_str()), nullptr);
  // The registry replaces a path's module with a bare name in its folder.
  const std::u16string pathKey = Win(driver_) + u"\\" + XpsFamily().stringModule;
  // The name of the registry value is the full module path and its data is the module to load
  // instead. The size is in bytes and includes the ending zero.
  ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, pathKey, REG_SZ, XpsFamily().dialogModule,
                         static_cast<DWORD>(2 * (std::char_traits<char16_t>::length(XpsFamily().dialogModule) + 1)));
  strings = XpsLoadResourceLibrary(pathKey.c_str());
  ASSERT_NE(strings, nullptr);
  // The dialog module has no string 300, so empty text shows that the replacement was loaded.
  EXPECT_EQ(Text(strings, 300), u"");
  FreeLibrary(strings);
  // This value is not a bare name, so it is passed over and the module named by the path itself
  // loads, as the "A4" below shows.
  ze::registry::SetValue(HKEY_LOCAL_MACHINE, kLanguageKey, pathKey, REG_SZ, u"..\\x.dll", sizeof u"..\\x.dll");
  strings = XpsLoadResourceLibrary(pathKey.c_str());
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(Text(strings, 300), u"A4");
  FreeLibrary(strings);
}

TEST_F(XpsPathsTest, LanguageCandidatesEndWithEnglish) {
  ze::locale::SetUserDefaultLocale(1041);
  LONG c[8];
  const int n = XpsGetLanguageCandidates(c);
  // An assertion that stops the test, since c[n - 1] below would lie outside the array if n were
  // 0.
  ASSERT_GE(n, 2);
  EXPECT_EQ(c[0], 1041);
  EXPECT_EQ(c[n - 1], 1033);
  // The count leaves out the -1 that ends the list, so the array needs room for one more element
  // than n.
  EXPECT_EQ(c[n], -1);
}

TEST_F(XpsPathsTest, TheNetworkOptionModuleLoadsFromTheSystemFolder) {
  // With neither the configured module nor ZRNETEXT.DLL present, the result is null. This has to
  // be checked before the copy below.
  EXPECT_EQ(XpsLoadNetOptionModule(kA3Model), nullptr);
  std::filesystem::create_directories(SystemFolder());
  // Any loadable module serves here, so the dialog module is copied under the wanted name. The
  // first 8 characters drop its extension, as BuildModule adds ".so".
  std::filesystem::copy_file(BuildModule(ze::Utf16ToUtf8(XpsFamily().dialogModule).substr(0, 8)),
                             SystemFolder() + "/ZRNETEXT.so");
  // Item 21 names a module that is not there: ZRNETEXT.DLL instead.
  for (LPCWSTR m : {kMonoModel, kA3Model}) {
    // The two models arrive by different ways: the mono model's item 21 names a module that cannot
    // be found, while the A3 model has no item 21 at all.
    HMODULE h = XpsLoadNetOptionModule(m);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(FileOf(h), u"ZRNETEXT.so");
    FreeLibrary(h);
  }
}

TEST_F(XpsPathsTest, CapabilityFileKeys) {
  HANDLE printer = Register("xc9600");
  WCHAR out[MAX_PATH + 1];
  ASSERT_TRUE(XpsFindCapabilityFile(printer, out));
  EXPECT_EQ(std::u16string(out).substr(std::u16string(out).rfind(u'\\') + 1), u"ZEXW.CAP");
  EXPECT_EQ(XpsReadCapabilityInt(printer, kA3Model, u"NewLogo"), 2);
  EXPECT_EQ(XpsReadCapabilityInt(printer, kA3Model, u"Missing"), 0);
  // A buffer of 8 holds 7 characters and the ending zero, and the result counts the characters
  // stored, not the full length of the value.
  EXPECT_EQ(XpsReadCapabilityString(printer, kA3Model, u"TabURL", out, 8), 7u);  // cut to the buffer
  EXPECT_EQ(std::u16string(out), u"http://");
  const std::u16string beside = Win(driver_) + u"\\";
  struct Case {
    const char* what;
    BOOL (*get)(HANDLE, LPCWSTR, LPWSTR);
    LPCWSTR model;
    BOOL result;
    std::u16string value;
  } cases[] = {
      {"url", XpsGetTabUrl, kA3Model, TRUE, u"http://support.example/xc9600"},
      {"support", XpsGetSupportUrl, kA3Model, TRUE, u"http://support.example/ask"},
      {"support module", XpsGetSupportResourcePath, kA3Model, TRUE, beside + u"ZRASKRES.DLL"},
      {"a path is not a name", XpsGetJobInfoModulePath, kA3Model, FALSE, u""},
      {"missing", XpsGetWcsPluginPath, kA3Model, FALSE, u""},
      {"no section", XpsGetTabUrl, u"ZEPHYR NONE", FALSE, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.get(printer, c.model, out), c.result) << c.what;
    // The buffer is shared by the cases and still holds the previous path, so the empty values
    // show that a getter clears it when it fails.
    EXPECT_EQ(std::u16string(out), c.value) << c.what;
  }
  XpsGetIpModulePath(printer, kA3Model, out);
  EXPECT_EQ(std::u16string(out), beside + u"ZRNETEXT.DLL");
  // A model with no section still gets a path, though to a different module than the A3 model's.
  XpsGetIpModulePath(printer, u"ZEPHYR NONE", out);
  EXPECT_EQ(std::u16string(out), beside + u"ZRHCWNXT.DLL");
  XpsGetUsbExtModulePath(printer, kMonoModel, out);
  EXPECT_EQ(std::u16string(out), beside + u"ZRUSBEXT.DLL");
  XpsGetColorInfoFilePath(printer, kA3Model, out);
  EXPECT_EQ(std::u16string(out), beside + u"ZEXWCCM.INI");
  XpsGetColorInfoFilePath(printer, kMonoModel, out);
  // The buffer held the A3 model's path a moment ago, so a model without this file must have it
  // emptied.
  EXPECT_EQ(std::u16string(out), u"");
  EXPECT_EQ(XpsReadCapabilityInt(printer, u"ZEPHYR NONE", u"NewLogo"), 0);
}

TEST_F(XpsPathsTest, DataPathsUnderTheUsersApplicationData) {
  HANDLE printer = Register("xm2400");
  WCHAR appData[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
  const std::string app = ze::Utf16ToUtf8(appData);
  char out[MAX_PATH];
  XpsGetNetExtDataPath(printer, kA3Model, out);
  EXPECT_EQ(std::string(out), app + "\\ZepXps\\ZRNEXC.DAT");
  std::string native;
  ze::files::ToNativePath(std::u16string(appData) + u"\\ZepXps", native);
  EXPECT_TRUE(std::filesystem::is_directory(native));
  // Without item 50 the folder is "ZepData", created when missing.
  SetKey(ze::Utf16ToUtf8(XpsFamily().dataFile), "General", "DataFolder", nullptr);
  XpsGetNetExtDataPath(printer, kMonoModel, out);
  EXPECT_EQ(std::string(out), app + "\\ZepData\\ZRNEDEF.DAT");
  ze::files::ToNativePath(std::u16string(appData) + u"\\ZepData", native);
  EXPECT_TRUE(std::filesystem::is_directory(native));
  // This file lies directly in the application data folder, not in the ZepData or ZepXps folder
  // used for the network file.
  XpsGetUsbExtDataPath(printer, kMonoModel, out);
  EXPECT_EQ(std::string(out), app + "\\ZRUSBEXT.DAT");
}

// The capability file is the first dependent file whose extension is exactly ".cap" in either
// case. "ZEXW.CAPS" is too long and ".CAP" has no name before the dot, so neither counts.
TEST_F(XpsPathsTest, CapabilityFileDetection) {
  struct Case {
    const char* files;
    const char* found;
  } cases[] = {
      {"ZEXW.DAT;x.cap;ZEXW.CAP", "x.cap"},
      {"ZEXW.DAT;ZEXW.CAPS;ZEXW.CAP", "ZEXW.CAP"},
      {"ZEXW.DAT;.CAP", nullptr},
      {"ZEXW.DAT", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The same candidate files exist for each case, so the result depends on the DependentFiles
    // list and not on what is in the folder.
    for (const char* name : {"x.cap", "ZEXW.CAPS", ".CAP"}) std::ofstream(driver_ + "/" + name) << "[Capability]\n";
    // Each case gets a printer name and folder of its own, so no case sees the list registered by
    // an earlier one.
    const std::string id = "cap" + std::to_string(n++);
    const std::string folder = root_ + "/printer-" + id;
    std::filesystem::create_directories(folder + "/driver");
    // The sample printer.ini is copied line by line with just its DependentFiles line replaced,
    // which keeps the rest of the printer's settings.
    std::ifstream in(ze::testing::SourceDir() + "/xpsplugin/testdata/printer-xc9600/printer.ini");
    std::ofstream ini(folder + "/printer.ini");
    for (std::string line; std::getline(in, line);)
      ini << (line.rfind("DependentFiles=", 0) == 0 ? std::string("DependentFiles=") + c.files : line) << "\n";
    // Closing writes out the buffered text, which must happen before the folder is registered and
    // the printer opened.
    ini.close();
    for (const auto& e : std::filesystem::directory_iterator(driver_))
      std::filesystem::copy_file(e.path(), folder + "/driver/" + e.path().filename().string());
    const std::u16string name = ze::Utf8ToUtf16(id);
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(name, folder));
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr));
    opened_.push_back(h);
    WCHAR out[MAX_PATH];
    const BOOL found = XpsFindCapabilityFile(h, out);
    EXPECT_EQ(found != FALSE, c.found != nullptr) << c.files;
    if (c.found) {
      EXPECT_EQ(ze::Utf16ToUtf8(std::u16string(out).substr(std::u16string(out).rfind(u'\\') + 1)), c.found);
    }
  }
}

}  // namespace
