// The Strata printer sheet's device page and the installer entries on a
// copy of the sample printer, with the option modules' scripted answers in
// the Windows folder: printer data, the machine INI's mirror (read by
// configparser) and the printer's default DEVMODE.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/ui/tests/zehs_ui_sheet_fixture.h"

#include "driver/core/tests/oracle.h"
#include "driver/strata/modeldata/strata_defaults.h"
#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_layout.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_view.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"

namespace {

using ConfigFn = int(WINAPI*)(HANDLE, LPCWSTR, LPVOID);
using NotifyFn = int(WINAPI*)(HANDLE, LPCWSTR);
// The printer's name is not its model's: the installer's duplex default
// must not depend on it.
constexpr char16_t kPrinter[] = u"Strata in room 2";
constexpr char16_t kModel[] = u"CORALTYPE S7200 STRATA";

class ZehsUiDeviceTest : public StrataSheetTest {
 protected:
  ZehsUiDeviceTest() { name_ = kPrinter; }
  void SetUp() override {
    StrataSheetTest::SetUp();
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    windows_ = windows;
  }
  // The printer on `port` with `attributes` (after edits of its files).
  void Open(const std::string& port = "FILE:", const std::string& attributes = "") {
    EditFile(folder_ + "/printer.ini", "PortName=FILE:",
             "PortName=" + port + (attributes.empty() ? "" : "\nAttributes=" + attributes));
    OpenModule();
  }
  // What the printer reports to the option modules.
  void Report(const char16_t* key, const char16_t* value, const char16_t* printer = kPrinter) {
    WritePrivateProfileStringW(printer, key, value, (windows_ + u"\\ZRNETOPT.INI").c_str());
  }
  // The options as stored: printer data and the machine INI's mirror.
  void SetStored(const char16_t* name, DWORD value) {
    SetPrinterData(name, value);
    const std::u16string text = ze::Utf8ToUtf16(std::to_string(value));
    WritePrivateProfileStringW(u"Strata in room 2, Device Option", name, text.c_str(),
                               u"C:\\ProgramData\\Zepdata\\Drv\\ZEHS\\ZEHS.INI");
  }
  DWORD Data(const char16_t* name) {
    DWORD type = 0, v = 0xDEADBEEF, needed = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&v), sizeof v, &needed);
    return v;
  }
  std::string Mirror(const char* key) {
    const char* section = "Strata in room 2, Device Option";
    return ze::testing::ValueOf(ze::testing::ReadIni(ini_, std::string("\"") + section + "\""), section, key);
  }
  // The duplex default of the model's cache file (-1 without one).
  int CachedDuplex() {
    for (const auto& f : std::filesystem::recursive_directory_iterator(root_ + "/machine")) {
      if (f.path().extension() != ".cah" || f.path().filename().string().find("7200") == std::string::npos) continue;
      std::ifstream in(f.path(), std::ios::binary);
      std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
      const size_t at = 4 + offsetof(StrataModelRecord, defaults) + sdef::UDdmDuplex;
      if (bytes.size() < at + 2) return -1;
      return static_cast<BYTE>(bytes[at]) | static_cast<BYTE>(bytes[at + 1]) << 8;
    }
    return -1;
  }
  SHORT StoredDuplex() {
    DWORD needed = 0;
    GetPrinterW(printer_, 8, nullptr, 0, &needed);
    if (!needed) return 0;
    std::vector<BYTE> info(needed, 0);
    if (!GetPrinterW(printer_, 8, info.data(), needed, &needed)) return 0;
    const auto* dm = reinterpret_cast<const PRINTER_INFO_8W*>(info.data())->pDevMode;
    return dm ? dm->dmDuplex.get() : 0;
  }
  // The printer sheet; the script acts on the device page; OK.
  void Sheet(const std::function<void(HWND)>& script, bool accept = true) { SheetOf(printer_, name(), script, accept); }
  void SheetOf(HANDLE printer, LPWSTR name, const std::function<void(HWND)>& script, bool accept) {
    DEVICEPROPERTYHEADER h{sizeof h, 0, printer, name};
    ze::ui::RunPropertySheetUI(reinterpret_cast<PFNPROPSHEETUI>(Export<SheetFn>("DrvDevicePropertySheets")),
                               reinterpret_cast<LPARAM>(&h), [&](ze::ui::OpenSheet& s) {
                                 HWND page = s.PageWith(412);
                                 EXPECT_NE(page, nullptr);
                                 if (page) script(page);
                                 return accept;
                               });
  }
  static std::u16string Text(HWND page, int id) {
    WCHAR t[64] = {};
    GetDlgItemTextW(page, id, t, 64);
    return t;
  }

  std::u16string windows_;
};

// The document sheet asks the printer for its options before it starts
// from them: an option module's answer reaches the sheet's DEVMODE and the
// printer data.
TEST_F(ZehsUiDeviceTest, TheDocumentSheetStartsFromThePrintersOwnOptions) {
  Open("USB001");
  Report(u"Usb", u"1");
  Report(u"UsbDataFile", u"ZRUSBEXT.DAT");
  Report(u"Installed", u"224");  // storage, finisher and duplex
  SetPrinterData(u"DeviceOption", 0x0);
  const std::vector<BYTE> out = Run(nullptr, [](HWND) {});
  EXPECT_EQ(Data(u"DeviceOption"), 0xBu);
  EXPECT_EQ(As(out).installedOptions.get() & 0xB, 0xB);
}

// A USB port of a connection to another machine's printer is asked through
// the USB module. Its answer: storage only by 0x80 (0x100 alone sets
// nothing), the duplex unit always, the tray count; printer data and the
// mirror written.
TEST_F(ZehsUiDeviceTest, TheInstallerAsksARemoteUsbPrinterThroughTheUsbModule) {
  Open("USB002", "16");
  Report(u"Usb", u"1");
  Report(u"UsbDataFile", u"ZRUSBEXT.DAT");
  Report(u"Installed", u"259");  // trays 1 and 2, 0x100
  SetPrinterData(u"DeviceOption", 0x3);
  EXPECT_EQ(Export<ConfigFn>("ConfigDeviceOptionExp")(printer_, kModel, nullptr), 0);
  EXPECT_EQ(Data(u"DeviceOption"), 0x8u);
  EXPECT_EQ(Data(u"SourceOption"), 2u);
  EXPECT_EQ(Mirror("deviceoption"), "8");
  EXPECT_EQ(Mirror("sourceoption"), "2");

  Report(u"Installed", u"224");  // storage, finisher and duplex
  EXPECT_EQ(Export<ConfigFn>("ConfigDeviceOptionExp")(printer_, kModel, nullptr), 0);
  EXPECT_EQ(Data(u"DeviceOption"), 0xBu);
  EXPECT_EQ(Data(u"SourceOption"), 0u);
}

// The printer's answer is outside input: a model with two trays at most
// stores two however many the report names.
TEST_F(ZehsUiDeviceTest, TheReportedTrayCountStaysInTheModelsRange) {
  EditFile(folder_ + "/driver/ZEHS7200.DEF", "wModelID=7", "wModelID=20");
  Open("USB001");
  Report(u"Usb", u"1");
  Report(u"UsbDataFile", u"ZRUSBEXT.DAT");
  Report(u"Installed", u"15");  // four optional trays
  EXPECT_EQ(Export<ConfigFn>("ConfigDeviceOptionExp")(printer_, kModel, nullptr), 0);
  EXPECT_EQ(Data(u"SourceOption"), 1u);
}

// A printer that does not answer keeps what was stored: nothing is
// written, not even the mirror. The install file's duplex choice still
// reaches the printer's default DEVMODE, whatever the printer is called.
TEST_F(ZehsUiDeviceTest, NoAnswerWritesNothingAndTheInstallDuplexStillApplies) {
  Open();
  SetPrinterData(u"DeviceOption", 0x3);
  SetPrinterData(u"SourceOption", 0x101);
  EXPECT_EQ(Export<ConfigFn>("ConfigDeviceOptionExp")(printer_, kModel, nullptr), 0);
  EXPECT_EQ(Data(u"DeviceOption"), 0x3u);
  EXPECT_EQ(Data(u"SourceOption"), 0x101u);
  EXPECT_EQ(Mirror("deviceoption"), "<missing>");
  EXPECT_NE(StoredDuplex(), 2);
  WritePrivateProfileStringW(kPrinter, u"DrvInst_DuplexPrinting", u"2", (windows_ + u"\\zepopt.dat").c_str());
  EXPECT_NE(CachedDuplex(), 2);
  EXPECT_EQ(Export<ConfigFn>("ConfigDeviceOptionExp")(printer_, kModel, nullptr), 0);
  EXPECT_EQ(StoredDuplex(), 2);
  EXPECT_EQ(CachedDuplex(), 2);  // the model's cached defaults, named by the model
  EXPECT_EQ(Data(u"DeviceOption"), 0x3u);
}

// The USB notice: without the USB module nothing is applied; with it the
// data file's choice.
TEST_F(ZehsUiDeviceTest, TheUsbNoticeTakesTheDataFilesChoice) {
  Open("usb001");
  WCHAR appData[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
  WritePrivateProfileStringW(kPrinter, u"DrvInst_DuplexPrinting", u"2", (std::u16string(appData) + u"\\ZRUSBEXT.DAT").c_str());
  auto notify = Export<NotifyFn>("NotifyDrvInstToPrinter");
  EXPECT_EQ(notify(printer_, kModel), 0);
  EXPECT_EQ(StoredDuplex(), 2);
  EXPECT_EQ(notify(nullptr, kModel), 0);
}

// The source-option word on the page: the count in bits 0-2 beside the
// feeder bit 8, each switch changing its own part.
TEST_F(ZehsUiDeviceTest, TheTrayEditAndBothSwitchesShareTheSourceWord) {
  EditFile(folder_ + "/driver/ZEHS7200.DEF", "[PRINTERINFO]\n", "[PRINTERINFO]\nOptionTray=Yes\n");
  Open();
  SetPrinterData(u"SourceOption", 0x100);
  SetPrinterData(u"DeviceOption", 0x8);
  Sheet([&](HWND page) {
    EXPECT_EQ(Text(page, 412), u"1");
    EXPECT_EQ(IsDlgButtonChecked(page, 2750), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(page, 2749), static_cast<UINT>(BST_UNCHECKED));
    SendDlgItemMessageW(page, 412, EM_SETSEL, 0, -1);
    ASSERT_TRUE(ze::ui::TypeText(page, 412, u"3"));
    EXPECT_EQ(IsDlgButtonChecked(page, 2749), static_cast<UINT>(BST_CHECKED));
  });
  EXPECT_EQ(Data(u"SourceOption"), 0x102u);
  Sheet([&](HWND page) { ASSERT_TRUE(ze::ui::PressButton(page, 2750)); });
  EXPECT_EQ(Data(u"SourceOption"), 0x002u);
  EXPECT_EQ(Mirror("sourceoption"), "2");
  SetStored(u"SourceOption", 0x100);
  Sheet([&](HWND page) {
    ASSERT_TRUE(ze::ui::PressButton(page, 2749));
    EXPECT_EQ(Text(page, 412), u"2");
  });
  EXPECT_EQ(Data(u"SourceOption"), 0x101u);
  Sheet([&](HWND page) { ASSERT_TRUE(ze::ui::PressButton(page, 2749)); });
  EXPECT_EQ(Data(u"SourceOption"), 0x100u);
  // Cancel stores nothing.
  Sheet([&](HWND page) { ASSERT_TRUE(ze::ui::PressButton(page, 2750)); }, false);
  EXPECT_EQ(Data(u"SourceOption"), 0x100u);
}

// A second printer sheet opened over the first and closed again leaves the
// first page its request: the first page's switch still reaches its own
// sheet, and its OK stores it.
TEST_F(ZehsUiDeviceTest, APageKeepsItsRequestWhileAnotherSheetComesAndGoes) {
  EditFile(folder_ + "/driver/ZEHS7200.DEF", "[PRINTERINFO]\n", "[PRINTERINFO]\nOptionTray=Yes\n");
  Open();
  for (const bool secondAccepts : {false, true}) {
    SCOPED_TRACE(secondAccepts);
    SetStored(u"SourceOption", 0x100);
    Sheet([&](HWND page) {
      Sheet([&](HWND other) { EXPECT_EQ(Text(other, 412), u"1"); }, secondAccepts);
      ASSERT_TRUE(ze::ui::PressButton(page, 2749));
      EXPECT_EQ(Text(page, 412), u"2");
    });
    EXPECT_EQ(Data(u"SourceOption"), 0x101u);
  }
}

// Two printer sheets of different models at once: after the other's page
// came and went, the first page's read asks its own printer and counts the
// trays by its own model, whose trays are set on the page (the other's are
// not).
TEST_F(ZehsUiDeviceTest, ANetworkReadKeepsToItsOwnPageWhileAnotherComesAndGoes) {
  EditFile(folder_ + "/driver/ZEHS7200.DEF", "[PRINTERINFO]\n", "[PRINTERINFO]\nOptionTray=Yes\n");
  Open();
  const std::string otherFolder = root_ + "/printer-1500";
  std::filesystem::copy(folder_, otherFolder, std::filesystem::copy_options::recursive);
  EditFile(otherFolder + "/printer.ini", "DriverName=CORALTYPE S7200 STRATA", "DriverName=CORALTYPE S1500M STRATA");
  EditFile(otherFolder + "/printer.ini", "\nName=CORALTYPE S7200 STRATA", "\nName=CORALTYPE S1500M STRATA");
  std::u16string otherName = u"Strata in room 3";
  ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(otherName.data(), otherFolder));
  HANDLE other = nullptr;
  ASSERT_TRUE(OpenPrinterW(otherName.data(), &other, nullptr));
  SetStored(u"SourceOption", 0);
  SetStored(u"DeviceOption", 0);
  for (const char16_t* printer : {kPrinter, otherName.c_str()}) {
    Report(u"Port", u"1", printer);
    Report(u"Capable", u"1", printer);
  }
  Report(u"Installed", u"211");  // trays 1 and 2, 0x10, 0x40, 0x80
  Report(u"Installed", u"0", otherName.c_str());
  Sheet([&](HWND page) {
    SheetOf(other, otherName.data(), [](HWND otherPage) { EXPECT_TRUE(IsWindowVisible(GetDlgItem(otherPage, 432))); }, false);
    ASSERT_TRUE(ze::ui::PressButton(page, 432));
    EXPECT_EQ(Text(page, 412), u"3");
    EXPECT_EQ(IsDlgButtonChecked(page, 2750), static_cast<UINT>(BST_CHECKED));
  });
  ClosePrinter(other);
  EXPECT_EQ(Data(u"SourceOption"), 0x102u);
  EXPECT_EQ(Data(u"DeviceOption"), 0xBu);
}

// The page's own read through the network module: the feeder bit from
// Installed 0x10, storage from 0x80, the finisher with the duplex unit; the
// count only on a model whose trays are set on the page. The about box
// from button 442: the model, the data files' versions, the notice.
TEST_F(ZehsUiDeviceTest, TheNetworkReadAndTheAboutBox) {
  EditFile(folder_ + "/driver/ZEHS7200.DEF", "[PRINTERINFO]\n", "[PRINTERINFO]\nOptionTray=Yes\n");
  Open();
  SetStored(u"SourceOption", 0);
  SetStored(u"DeviceOption", 0);
  Report(u"Port", u"1");
  Report(u"Capable", u"1");
  Report(u"Installed", u"211");  // trays 1 and 2, 0x10, 0x40, 0x80
  Report(u"Colour", u"Yes");
  std::u16string model, notice, versions;
  Sheet([&](HWND page) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 432)));
    ASSERT_TRUE(ze::ui::PressButton(page, 432));
    EXPECT_EQ(Text(page, 412), u"3");
    EXPECT_EQ(IsDlgButtonChecked(page, 2750), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessageW(page, 431, LVM_GETITEMCOUNT, 0, 0), 1);
    ze::ui::QueueDialogAnswerFor(1800, [&](const ze::ui::ModalDialog& d) {
      model = Text(d.window, 1811);
      notice = Text(d.window, 1813);
      versions = Text(d.window, 1814);
      ze::ui::PressButton(d.window, IDOK);
    });
    ASSERT_TRUE(ze::ui::PressButton(page, 442));
  });
  EXPECT_EQ(Data(u"SourceOption"), 0x102u);
  EXPECT_EQ(Data(u"DeviceOption"), 0xBu);
  EXPECT_EQ(model, kModel);
  EXPECT_FALSE(notice.empty());
  EXPECT_NE(versions.find(u" - "), std::u16string::npos);
}

// Button 440, shown while the PC environment check is on, opens the check
// (1700) on the sheet's DEVMODE.
TEST_F(ZehsUiDeviceTest, TheEnvironmentButtonOpensTheCheck) {
  EditFile(folder_ + "/driver/ZEHS7200.DEF", "[PRINTERINFO]\n", "[PCENV]\nUDEnableEnv=1\n[PRINTERINFO]\n");
  Open();
  bool opened = false;
  Sheet([&](HWND page) {
    if (!IsWindowVisible(GetDlgItem(page, 440))) {
      ADD_FAILURE() << "the PC environment button is hidden";
      return;
    }
    ze::ui::QueueDialogAnswerFor(1700, [&](const ze::ui::ModalDialog& d) {
      opened = true;
      ze::ui::PressButton(d.window, IDCANCEL);
    });
    ASSERT_TRUE(ze::ui::PressButton(page, 440));
  });
  EXPECT_TRUE(opened);
}

// Without permission every control that changes an option is disabled.
TEST_F(ZehsUiDeviceTest, WithoutPermissionTheOptionsAreDisabled) {
  Open();
  DEVICEPROPERTYHEADER h{sizeof h, DPS_NOPERMISSION, printer_, const_cast<LPWSTR>(kName)};
  ze::ui::RunPropertySheetUI(reinterpret_cast<PFNPROPSHEETUI>(Export<SheetFn>("DrvDevicePropertySheets")),
                             reinterpret_cast<LPARAM>(&h), [&](ze::ui::OpenSheet& s) {
                               HWND page = s.PageWith(412);
                               EXPECT_NE(page, nullptr);
                               for (int id : {412, 414, 415, 417, 2749, 2750, 441})
                                 EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
                               return true;
                             });
}

}  // namespace
