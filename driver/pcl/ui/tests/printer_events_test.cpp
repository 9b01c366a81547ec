#include "driver/pcl/ui/printer_events.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "driver/core/model_data.h"
#include "driver/core/module_state.h"
#include "driver/core/tests/printer_fixture.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/spooler/print_processors.h"
#include "platform/strings/wide.h"
#include "platform/system/atoms.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::PrinterTest;

class PrinterEventTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    ForgetPrintProcessorPrinterForTests();
    std::filesystem::create_directories(root_ + "/machine/drives/c/Windows");
  }
  // A line of the printer's ZEPOPT.DAT section.
  void Option(const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(kPrinterName, key, value, u"C:\\Windows\\ZEPOPT.DAT");
  }
  BOOL Initialize() { return DrvPrinterEvent(const_cast<LPWSTR>(kPrinterName), PRINTER_EVENT_INITIALIZE, 0, 0); }
  std::u16string Mirror(const char16_t* key) {
    WCHAR v[32] = {};
    GetPrivateProfileStringW(u"Office Colour, Device Option", key, u"-", v, 32, MachineIniPath());
    return v;
  }
  unsigned Mode(const std::string& native) {
    struct stat st {};
    return stat(native.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }
};

TEST_F(PrinterEventTest, InstalledOptionsBecomePrinterData) {
  struct {
    const char16_t* installed;
    DWORD device, source;
  } cases[] = {
      {u"495", 11, 4},  // 0x1EF: four trays, duplex, finisher, hard disk
      {u"487", 11, 3},  // 0x1E7: no fourth tray
      {u"32", 8, 0},    // 0x20: the duplex unit alone
      {u"6", 0, 0},     // the trays count from the first
  };
  for (const auto& c : cases) {
    Option(u"Installed", c.installed);
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(PrinterDword(u"DeviceOption"), c.device) << ze::Utf16ToUtf8(c.installed);
    EXPECT_EQ(PrinterDword(u"SourceOption"), c.source) << ze::Utf16ToUtf8(c.installed);
    EXPECT_EQ(Mirror(u"DeviceOption"), ze::Utf8ToUtf16(std::to_string(c.device)));
    EXPECT_EQ(Mirror(u"SourceOption"), ze::Utf8ToUtf16(std::to_string(c.source)));
  }
}

TEST_F(PrinterEventTest, AModelThatHidesTheDuplexUnitDecidesIt) {
  SetKey("ZEBJC885.DEF", "OPTION", "UDHideDuplex", "1");
  SetKey("ZEBJC885.DEF", "OPTION", "UDDuplex", "0");
  Option(u"Installed", u"495");
  ASSERT_TRUE(Initialize());
  EXPECT_EQ(PrinterDword(u"DeviceOption"), 3u);  // hard disk and finisher, no duplex
}

TEST_F(PrinterEventTest, PunchUnitByLocale) {
  struct {
    LCID locale;
    const char16_t* type;
    DWORD unit;
  } cases[] = {{1033, u"1", 6}, {1033, u"2", 1}, {1033, u"3", 8}, {1033, u"4", 16}, {1033, u"9", 0},
               {1041, u"2", 1}, {1041, u"1", 0}};
  for (const auto& c : cases) {
    ze::locale::SetUserDefaultLocale(c.locale);
    Option(u"PunchType", c.type);
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(PrinterDword(u"PunchUnit"), c.unit) << c.locale << " " << ze::Utf16ToUtf8(c.type);
  }
}

TEST_F(PrinterEventTest, OncePerPrinterValuesAndSafeModes) {
  SetPrinterDword(u"DeviceOption", 1);
  ASSERT_TRUE(Initialize());
  EXPECT_EQ(PrinterDword(u"PrinterData"), 1u);
  EXPECT_EQ(PrinterDword(u"FreeMem"), 0x2000u);
  EXPECT_EQ(PrinterDword(u"DirectRaster"), 0u);
  EXPECT_NE(GlobalFindAtomW(u"ZRLAPP3"), 0);
  // The machine INI is readable by all and writable by its owner alone.
  EXPECT_EQ(Mode(MachineIni()), 0644u);
  // The model's default substitutions are in the machine INI, each face
  // with the index of its printer font in the sheet's font table (Courier
  // 0, Helvetica 8).
  WCHAR keys[256] = {};
  const char16_t* section = u"CORALTYPE C8850 PCL,TrueType Substitutions";
  const DWORD n = GetPrivateProfileStringW(section, nullptr, u"", keys, 256, MachineIniPath());
  EXPECT_EQ(std::u16string(keys, n), std::u16string(u"Courier New\0Arial\0", n));
  WCHAR value[8] = {};
  GetPrivateProfileStringW(section, u"Arial", u"", value, 8, MachineIniPath());
  EXPECT_EQ(std::u16string(value), u"8");
  GetPrivateProfileStringW(section, u"Courier New", u"", value, 8, MachineIniPath());
  EXPECT_EQ(std::u16string(value), u"0");
  // A second event rewrites none of the once-per-printer values.
  SetPrinterDword(u"FreeMem", 77);
  SetPrinterDword(u"DirectRaster", 5);
  chmod(MachineIni().c_str(), 0666);
  ASSERT_TRUE(Initialize());
  EXPECT_EQ(PrinterDword(u"FreeMem"), 77u);
  EXPECT_EQ(PrinterDword(u"DirectRaster"), 5u);
  // ... but a world-writable INI is made safe again.
  EXPECT_EQ(Mode(MachineIni()), 0644u);
  // No section in ZEPOPT.DAT: the installed options stay.
  EXPECT_EQ(PrinterDword(u"DeviceOption"), 1u);
}

TEST_F(PrinterEventTest, PrintProcessorSetWhenInstalled) {
  auto processor = [&] {
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> b(needed);
    GetPrinterW(printer_, 2, b.data(), needed, &needed);
    return std::u16string(reinterpret_cast<PRINTER_INFO_2W*>(b.data())->pPrintProcessor);
  };
  // Not installed: the printer keeps its own.
  ASSERT_TRUE(Initialize());
  EXPECT_EQ(processor(), u"winprint");
  WCHAR dir[MAX_PATH];
  DWORD needed = 0;
  ASSERT_TRUE(GetPrintProcessorDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof dir, &needed));
  std::string native;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(dir), native));
  { std::ofstream(native + "/zrlapp3.dll") << "x"; }
  ASSERT_TRUE(AddPrintProcessorW(nullptr, nullptr, const_cast<LPWSTR>(u"zrlapp3.dll"),
                                 const_cast<LPWSTR>(u"ZRLAPP3")));
  // The document events put a printer that left it back on it.
  DWORD size = 0;
  GetPrinterW(printer_, 2, nullptr, 0, &size);
  std::vector<BYTE> b(size);
  ASSERT_TRUE(GetPrinterW(printer_, 2, b.data(), size, &size));
  RestorePrintProcessor(reinterpret_cast<PRINTER_INFO_2W*>(b.data()));
  EXPECT_EQ(processor(), u"ZRLAPP3");
}

TEST_F(PrinterEventTest, UpgradeDropsTheCachesAndOtherEventsDoNothing) {
  ASSERT_TRUE(Initialize());
  size_t caches = 0;
  for (const auto& e : std::filesystem::directory_iterator(cache_)) caches += e.path().extension() == ".cah";
  ASSERT_GT(caches, 0u);
  DRIVER_UPGRADE_INFO_1 info{const_cast<LPWSTR>(kPrinterName), nullptr};
  EXPECT_FALSE(DrvUpgradePrinter(2, reinterpret_cast<BYTE*>(&info)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(DrvUpgradePrinter(1, reinterpret_cast<BYTE*>(&info)));
  // The model reloads from its data files.
  EXPECT_NE(GetModelCaps(kColourModel), nullptr);
  EXPECT_TRUE(DrvPrinterEvent(const_cast<LPWSTR>(kPrinterName), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
  EXPECT_TRUE(DrvPrinterEvent(const_cast<LPWSTR>(u"No Such Printer"), PRINTER_EVENT_INITIALIZE, 0, 0));
  EXPECT_TRUE(DevQueryPrintEx(nullptr));
}

}  // namespace
