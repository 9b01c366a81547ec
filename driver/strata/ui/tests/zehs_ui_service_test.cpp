// The density-calibration loader service through ZEHS_UI's printer and
// driver events, on a copy of the sample printer: registered for a shared
// printer's driver, its program's path quoted, removed with the last driver;
// a driver counts as in use while a shared printer runs on it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/strata/ui/tests/zehs_ui_print_fixture.h"
#include "platform/registry/registry.h"
#include "platform/system/services.h"

namespace {

class ZehsUiServiceTest : public StrataPrintTest {
 protected:
  void Share() { EditDriverFile("../printer.ini", "Datatype=RAW", "Datatype=RAW\nAttributes=8"); }
  BOOL PrinterEvent(int event) {
    using Fn = BOOL(WINAPI*)(LPWSTR, INT, DWORD, LONG_PTR);
    return Entry<Fn>("DrvPrinterEvent")(const_cast<LPWSTR>(kName), event, 0, 0);
  }
  BOOL DriverDeleted(LPCWSTR driver) {
    using Fn = BOOL(WINAPI*)(DWORD, DWORD, LPBYTE, LONG_PTR);
    DRIVER_INFO_2W info{3, const_cast<LPWSTR>(driver), nullptr, nullptr, nullptr, nullptr};
    return Entry<Fn>("DrvDriverEvent")(2, 2, reinterpret_cast<LPBYTE>(&info), 0);
  }
  static LONG DriverValue(LPCWSTR driver, DWORD* value) {
    HKEY key = nullptr;
    LONG e = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Zepdata\\DCSLoader", 0, KEY_READ, &key);
    if (e != ERROR_SUCCESS) return e;
    DWORD type = 0, size = sizeof *value;
    e = RegQueryValueExW(key, driver, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    return e;
  }
};

}  // namespace

// A shared printer's attribute change registers the service once, started,
// with the driver's value; a printer that is not shared registers nothing.
TEST_F(ZehsUiServiceTest, SharedPrinterRegistersTheService) {
  EXPECT_TRUE(PrinterEvent(PRINTER_EVENT_ATTRIBUTES_CHANGED));
  EXPECT_FALSE(ze::system::RecordedService(u"DCSLoader").exists);
  Share();
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(PrinterEvent(PRINTER_EVENT_ATTRIBUTES_CHANGED));
  const ze::system::ServiceRecord r = ze::system::RecordedService(u"DCSLoader");
  ASSERT_TRUE(r.exists);
  EXPECT_EQ(r.displayName, u"DCS Loader");
  ASSERT_GE(r.binaryPath.size(), 2u);
  EXPECT_EQ(r.binaryPath.front(), u'"');
  EXPECT_EQ(r.binaryPath.back(), u'"');
  EXPECT_NE(r.binaryPath.find(u"\\ZEHSLDCS.EXE\""), std::u16string::npos);
  EXPECT_EQ(r.serviceType, SERVICE_WIN32_OWN_PROCESS);
  EXPECT_EQ(r.startType, SERVICE_AUTO_START);
  EXPECT_EQ(r.starts, 1u) << "a running service is not started again";
  DWORD value = 0;
  ASSERT_EQ(DriverValue(kModel, &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
}

// Deleting a driver takes its value away; the service and its key go with
// the last driver that used them.
TEST_F(ZehsUiServiceTest, LastDeletedDriverRemovesTheService) {
  Share();
  ASSERT_TRUE(PrinterEvent(PRINTER_EVENT_INITIALIZE));
  ASSERT_TRUE(ze::system::RecordedService(u"DCSLoader").exists);
  const DWORD one = 1;
  ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, u"Software\\Zepdata\\DCSLoader", u"Other Driver", REG_DWORD,
                                   &one, sizeof one),
            ERROR_SUCCESS);
  EXPECT_TRUE(DriverDeleted(kModel));
  DWORD value = 0;
  EXPECT_EQ(DriverValue(kModel, &value), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(ze::system::RecordedService(u"DCSLoader").exists);
  EXPECT_TRUE(DriverDeleted(u"Other Driver"));
  EXPECT_FALSE(ze::system::RecordedService(u"DCSLoader").exists);
  EXPECT_NE(DriverValue(u"Other Driver", &value), ERROR_SUCCESS);
  // Nothing left to delete: still TRUE.
  EXPECT_TRUE(DriverDeleted(kModel));
}

// Two printers on two drivers of the family: the key's driver names count
// as in use only for a printer that is shared, matched ignoring case.
TEST_F(ZehsUiServiceTest, DriverInUseOnlyForASharedPrinter) {
  const std::string second = root_ + "/machine/printers/strata-second";
  std::filesystem::create_directories(second);
  auto printSecond = [&](DWORD attributes) {
    std::ofstream(second + "/printer.ini", std::ios::trunc)
        << "[Printer]\nDriverName=Coraltype S7300 Strata\nAttributes=" << attributes << "\n";
  };
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Zepdata\\DCSLoader", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  using InUse = BOOL(WINAPI*)(HKEY);
  const InUse inUse = Entry<InUse>("IsDcsDriverInUse");
  struct Case {
    bool firstShared;
    DWORD secondAttributes;
    std::vector<const char16_t*> values;
    BOOL expected;
  } cases[] = {
      {false, 0, {}, FALSE},
      {false, 0, {kModel, u"CORALTYPE S7300 STRATA"}, FALSE},
      {false, PRINTER_ATTRIBUTE_SHARED, {u"coraltype s7300 strata"}, TRUE},
      {false, PRINTER_ATTRIBUTE_SHARED, {kModel}, FALSE},
      {true, 0, {u"CORALTYPE S7300 STRATA", kModel}, TRUE},
      {true, PRINTER_ATTRIBUTE_NETWORK, {u"Unrelated Driver"}, FALSE},
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    if (c.firstShared && n && !cases[n - 1].firstShared) Share();
    printSecond(c.secondAttributes);
    for (const char16_t* name : {kModel, u"CORALTYPE S7300 STRATA", u"coraltype s7300 strata", u"Unrelated Driver"})
      RegDeleteValueW(key, name);
    for (const char16_t* name : c.values)
      ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
                ERROR_SUCCESS);
    EXPECT_EQ(inUse(key), c.expected) << "case " << n;
  }
  EXPECT_FALSE(inUse(nullptr));
  RegCloseKey(key);
}
