#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/ui/dialog.h"
#include "psplugin/ui/number_text.h"
#include "psplugin/ui/ui_driver_files.h"
#include "psplugin/ui/ui_resources.h"
#include "psplugin/ui/ui_state.h"

namespace {

class UiResources : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(u"ZePsUiFixture.dll");
    ASSERT_TRUE(module_);
    UiState().pluginModule = module_;
  }
  void TearDown() override {
    ze::locale::SetUserDefaultLocale(0);
    UiState().pluginModule = nullptr;
    FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(UiResources, StringsByTheUsersLanguage) {
  struct Row {
    LCID locale;
    int length;
    std::u16string text;
  };
  const Row rows[] = {
      {2057, 14, u"Input Job Name"},
      {1041, 4, u"\u30b8\u30e7\u30d6\u540d"},
      // The block exists in German, the entry does not: nothing, buffer as it was.
      {1031, 0, u"untouched"},
      // No block in French: the system's loading.
      {1036, 7, u"Neutral"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(ze::locale::SetUserDefaultLocale(row.locale));
    WCHAR out[32] = u"untouched";
    const int n = LoadStringByLanguage(module_, 8001, out, 32);
    EXPECT_EQ(n, row.length) << row.locale;
    EXPECT_EQ(std::u16string(out), row.text) << row.locale;
  }
  ASSERT_TRUE(ze::locale::SetUserDefaultLocale(2057));
  WCHAR small[5];
  EXPECT_EQ(LoadStringByLanguage(module_, 8001, small, 5), 4);
  EXPECT_EQ(std::u16string(small), u"Inpu");
}

TEST_F(UiResources, DialogLanguageAndTheDialogShown) {
  EXPECT_EQ(PickDialogLanguage(module_, 301, 2057), 2057);
  EXPECT_EQ(PickDialogLanguage(module_, 301, 1041), 1041);
  // Another English: one of the same primary language (the last enumerated).
  EXPECT_EQ(PRIMARYLANGID(PickDialogLanguage(module_, 301, 3081)), 9);
  EXPECT_EQ(PickDialogLanguage(module_, 301, 1031), 0);
  EXPECT_EQ(PickDialogLanguage(module_, 302, 2057), 0);

  std::u16string shown;
  auto proc = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  ASSERT_TRUE(ze::locale::SetUserDefaultLocale(1041));
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
    shown = d.title;
    EndDialog(d.window, 5);
  });
  EXPECT_EQ(DialogBoxByLanguage(301, nullptr, proc, 0), 5);
  EXPECT_EQ(shown, u"japanese");
}

TEST(UiNumbers, FixedPointBothWays) {
  struct Parse {
    const char16_t* text;
    int result;
    DWORD value;
  };
  const Parse parses[] = {{u"1.5", 0, 150}, {u"12", 0, 1200}, {u"1.234", 0, 123}, {u"1a", 1, 0},
                          {u"0.05", 0, 5}, {u"1.2x", 1, 0}};
  for (const Parse& p : parses) {
    DWORD value = 0;
    EXPECT_EQ(ParseFixedPoint2(p.text, nullptr, &value), p.result) << ze::Utf16ToUtf8(p.text);
    if (p.result == 0) {
      EXPECT_EQ(value, p.value) << ze::Utf16ToUtf8(p.text);
    }
  }
  struct Format {
    LONG value;
    int decimals;
    const char16_t* text;
  };
  const Format formats[] = {{10000, 2, u"100.00"}, {123, 1, u"12.3"}, {-5, 2, u"-0.05"}, {0, 2, u"0.00"},
                            {99999, 3, u"99.999"}};
  for (const Format& f : formats) EXPECT_EQ(FormatFixedPoint(f.value, f.decimals), f.text) << f.value;
  EXPECT_EQ(ParseDecimalA("  -42x"), -42);
  EXPECT_EQ(ParseDecimalA("+7"), 7);
  EXPECT_EQ(ParseDecimalA("x1"), 0);
}

class UiDriverFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_psui_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void MakePrinter(const std::string& cap, const std::string& attributes = "0") {
    const std::string dir = root_ + "/printers/P1";
    Put(dir + "/printer.ini", "[Printer]\nAttributes=" + attributes +
                                  "\n[Driver]\nName=ZE Colour PS\nDependentFiles=ZEPS.INI;ZEPS.CAP;ZEPS.VER;zeps2.Ver\n");
    Put(dir + "/driver/ZEPS.INI", "[OEMFiles]\nOEMConfigFile1=Zew_r04I.dll\n");
    Put(dir + "/driver/ZEPS.CAP", cap);
    std::u16string name = u"P1";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
  }
  std::string root_;
  HANDLE printer_ = nullptr;
};

TEST_F(UiDriverFiles, DefaultsFromTheDriverAndTheCryptoModule) {
  // The crypto module is a driver file like any other: linked into the driver folder.
  const std::string crypto = ze::module::FindModuleFile(u"ZECRYPT.DLL");
  ASSERT_FALSE(crypto.empty());
  MakePrinter("[Capability]\nZE Colour PS=C750\n[C750]\nCompression=1280\nCryptoDll=ZECRYPT.DLL\n");
  std::filesystem::create_symlink(crypto, root_ + "/drives/c/Windows/System32/spool/drivers/x64/3/ZECRYPT.so");
  PsUiDefaultSource source = PsUiDefaultsOf(printer_);
  ASSERT_TRUE(source.pluginIniPath.has_value());
  EXPECT_EQ(source.pluginIniPath->substr(source.pluginIniPath->size() - 8), u"ZEPS.INI");
  EXPECT_EQ(source.driverDirectory, u"C:\\Windows\\System32\\spool\\drivers\\x64");
  EXPECT_EQ(source.compressionCapability, 0x500u);
  ASSERT_TRUE(source.crypto.has_value());
  EXPECT_EQ(source.crypto->mode.get(), 1u);
  EXPECT_EQ(source.crypto->time.get(), 0x20000u);

  PsOemDevmode dm{};
  WritePsUiDefaults(dm, source);
  EXPECT_EQ(dm.compression.get(), 2);
  EXPECT_EQ(dm.cryptoLevel.get(), 2u);
}

TEST_F(UiDriverFiles, NoCryptoDefaultsWithoutAModuleOrWithAPathForAName) {
  for (const char* dll : {"", "MISSING.DLL", "..\\..\\ZECRYPT.DLL"}) {
    MakePrinter(std::string("[Capability]\nZE Colour PS=C750\n[C750]\nCryptoDll=") + dll + "\n");
    EXPECT_FALSE(ReadCryptoDefaults(printer_, UiState().capabilityFilePath.empty()
                                                  ? ze::files::ToWindowsPath(root_ + "/printers/P1/driver/ZEPS.CAP")
                                                  : UiState().capabilityFilePath)
                     .has_value())
        << dll;
    ClosePrinter(printer_);
    printer_ = nullptr;
  }
}

TEST_F(UiDriverFiles, DriverFilePathVersionFileAndSharing) {
  MakePrinter("[Capability]\n", "8");
  WCHAR out[128] = {};
  DWORD capacity = sizeof out;
  ASSERT_TRUE(BuildDriverFilePath(out, &capacity, u"ZECRYPT.DLL"));
  EXPECT_EQ(std::u16string(out), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZECRYPT.DLL");
  EXPECT_EQ(capacity, (std::u16string(out).size() + 1) * 2);
  // Room for the folder but not the name: the folder only, and a failure.
  WCHAR small[46] = {};
  capacity = sizeof small;
  EXPECT_FALSE(BuildDriverFilePath(small, &capacity, u"ZECRYPT.DLL"));
  EXPECT_EQ(std::u16string(small), u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");

  std::u16string ver;
  ASSERT_TRUE(FindDriverVerFile(printer_, ver));
  EXPECT_EQ(ver.substr(ver.size() - 9), u"zeps2.Ver");
  EXPECT_TRUE(IsSharedOrNetworkPrinter(printer_));

  EXPECT_TRUE(OpenFileAccess(u"C:\\x\\ZEPS.INI", nullptr));
  EXPECT_EQ(ze::psui::TakeFileAccessCalls(), std::vector<std::u16string>{u"C:\\x\\ZEPS.INI"});
}

TEST_F(UiDriverFiles, UpperCaseIniIsThePluginIni) {
  MakePrinter("[Capability]\n");
  std::u16string ini;
  EXPECT_TRUE(FindDriverIniFiles(printer_, ini));
  EXPECT_EQ(ini.substr(ini.size() - 8), u"ZEPS.INI");
  EXPECT_EQ(UiState().capabilityFilePath.substr(UiState().capabilityFilePath.size() - 8), u"ZEPS.CAP");
}

}  // namespace

#include "platform/files/folders.h"
#include "platform/module/version.h"

namespace {

TEST(UiHelp, TheVersionSixWinHelpStubIsNotUsable) {
  WCHAR windows[MAX_PATH + 1] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::u16string program = std::u16string(windows) + u"\\WINHLP32.EXE";
  VS_FIXEDFILEINFO fixed{};
  fixed.dwSignature = 0xFEEF04BD;
  fixed.dwProductVersionMS = 0x00060001;
  ze::module::SetFileVersionInfoForTests(program, ze::module::BuildVersionResource(fixed, {}, {}));
  ASSERT_TRUE(UiState().winHelpUsable);
  CheckWinHelpOnce();
  EXPECT_TRUE(UiState().isWindows6OrLater);
  EXPECT_FALSE(UiState().winHelpUsable);
  ze::module::SetFileVersionInfoForTests(program, {});
}

}  // namespace
