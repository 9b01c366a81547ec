/*
 * Checks how the printer's installed options are turned into stored words and how the settings
 * page edits them. The plain functions are run over tables of cases. The printer tests write the
 * answers of the option modules into ini files, run the update, and then compare the printer's
 * data with its mirror in the machine ini. The page tests run the dialog procedure over a DEVMODE
 * held as bytes and read the same bytes afterwards.
 */
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/common/dialogs/device_settings.h"
#include "driver/core/device_options.h"
#include "driver/core/tests/oracle.h"
#include "driver/core/tests/printer_fixture.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/list_view.h"
#include "platform/ui/spin.h"

namespace {

using ze::testing::ReadIni;
using ze::testing::ValueOf;

// Bits 0x01 to 0x08 are the trays, and the source is the unbroken count from tray 1: 0x0B has
// trays 1, 2 and 4, which gives 2. The option bits of the start word are replaced by what is
// installed, so a start of 0x0B with nothing installed ends as 0.
TEST(DeviceOptions, InstalledMasksGiveTraysAndOptions) {
  struct Case {
    const char* what;
    UINT installed;
    WORD start;
    bool hideStorage;
    WORD word, source;
  } cases[] = {
      {"nothing", 0, 0x0B, false, 0x00, 0},
      {"trays 1, 2 and 4: the count stops at the first missing", 0x0B, 0, false, 0, 2},
      {"all four trays", 0x0F, 0, false, 0, 4},
      {"tray 4 missing", 0x07, 0, false, 0, 3},
      {"0x100 alone is storage like 0x80", 0x100, 0, false, kDeviceStorage, 0},
      {"0x80", 0x80, 0, false, kDeviceStorage, 0},
      {"duplex and finisher", 0x60, 0x04, false, kDeviceDuplex | kDeviceFinisher | kDeviceEncryptedOnly, 0},
      {"a hidden storage control keeps the start's bit", 0x00, kDeviceStorage, true, kDeviceStorage, 0},
  };
  for (const Case& c : cases) {
    DeviceOptionDefaults d;
    d.hideStorage = c.hideStorage;
    // No case expects 99, so a source left unwritten fails even where 0 is right.
    WORD source = 99;
    EXPECT_EQ(DeviceOptionsFromInstalled(c.installed, c.start, d, &source), c.word) << c.what;
    EXPECT_EQ(source, c.source) << c.what;
  }
  const int types[] = {0, 1, 2, 3, 4, 5};
  // Both tables are indexed by the punch type: type 3 gives 8 elsewhere and 0 in Japan.
  const BYTE elsewhere[] = {0, 6, 1, 8, 16, 0}, japan[] = {0, 0, 1, 0, 0, 0};
  for (int t : types) {
    EXPECT_EQ(PunchUnitFromType(t, false), elsewhere[t]) << t;
    EXPECT_EQ(PunchUnitFromType(t, true), japan[t]) << t;
  }
}

// Bit 7 + n of the finisher word allows n trays, and a word without such bits allows any count.
// For a refused count the direction of the change decides: from 2 to 3 with {1, 2} allowed gives
// 1, from 4 to 3 gives 2.
TEST(DeviceOptions, TrayCountsTheFinisherAllows) {
  struct Case {
    const char* what;
    int n, previous, family;
    WORD finisher;
    int result;
  } cases[] = {
      // Allowed {1, 2} (bits 8 and 9), family 2, 1-5.
      {"2 up to 3 gives the smallest allowed", 3, 2, 2, 0x0300, 1},
      {"4 down to 3 gives the largest allowed", 3, 4, 2, 0x0300, 2},
      {"a step away from the maximum counts as upward", 4, 5, 2, 0x0300, 1},
      {"an allowed count stays", 2, 1, 2, 0x0300, 2},
      {"no counts named: every count stays", 4, 1, 2, 0x0000, 4},
      // Family 5 steps on past the refused count, unchecked.
      {"family 5: 1 up to 2 gives 3", 2, 1, 5, 0x0100, 3},
      {"family 5: 1 to 5 counts as down", 5, 1, 5, 0x0100, 4},
      {"family 5: 5 to 1 counts as up", 1, 5, 5, 0x0200, 2},
      {"0 counts as 1", 0, 1, 2, 0x0100, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdjustTrayCountForFinisher(c.n, c.previous, c.family, TrayRowMaximum(c.family), c.finisher), c.result)
        << c.what;
  // The order of these four lines matters, because the function remembers the row it used last:
  // the unknown family 42 gives 2 after family 3, but 5 after family 1.
  EXPECT_EQ(TrayRowMaximum(3), 2);
  EXPECT_EQ(TrayRowMaximum(42), 2);  // another family keeps the last row
  EXPECT_EQ(TrayRowMaximum(1), 5);
  EXPECT_EQ(TrayRowMaximum(42), 5);
  // Counts wrap at both ends: up from 5 of 5 gives 1, down from 1 gives 5. A thumb position of 0
  // steps up and 1 steps down. A code that is no step gives -1, which is no valid count.
  EXPECT_EQ(StepTrayCount(5, SB_LINEUP, 0, 5), 1);
  EXPECT_EQ(StepTrayCount(1, SB_PAGEDOWN, 0, 5), 5);
  EXPECT_EQ(StepTrayCount(3, SB_THUMBPOSITION, 0, 5), 4);
  EXPECT_EQ(StepTrayCount(3, SB_THUMBPOSITION, 1, 5), 2);
  EXPECT_EQ(StepTrayCount(3, SB_ENDSCROLL, 0, 5), -1);
}

// The colour sample printer with the option modules' scripted answers in
// the Windows folder.
class DeviceOptionsTest : public ze::testing::PrinterTest {
 protected:
  // The defaults differ from the values in the sample printer's data, so a test can tell which of
  // the two was stored.
  void SetUp() override {
    PrinterTest::SetUp();
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    windows_ = windows;
    defaults_.deviceOption = kDeviceFinisher | kDeviceStorage | kDeviceDuplex;
    defaults_.sourceOption = 1;
    defaults_.punchUnit = 6;
    // The list is static and would otherwise carry the calls of the test before.
    calls_.clear();
  }
  // Swaps the 14 characters of "PortName=FILE:" for the new port, with an Attributes line behind
  // it if one is given. It works once per test: when the text is no longer there, find gives npos
  // and replace throws.
  void SetPort(const std::string& port, const std::string& attributes = "") {
    const std::string ini = printerFolder_ + "/printer.ini";
    std::string text = ze::testing::Slurp(ini);
    text.replace(text.find("PortName=FILE:"), 14, "PortName=" + port + (attributes.empty() ? "" : "\nAttributes=" + attributes));
    std::ofstream(ini, std::ios::trunc) << text;
  }
  // The answers stand under the printer's name, so they must be written before Update runs.
  void Report(const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(kPrinterName, key, value, (windows_ + u"\\ZRNETOPT.INI").c_str());
  }
  // Reads a call counter from the same file the answers are in. A missing key reads as 0, which is
  // the same as never called.
  int Calls(const char16_t* key) {
    return static_cast<int>(GetPrivateProfileIntW(kPrinterName, key, 0, (windows_ + u"\\ZRNETOPT.INI").c_str()));
  }
  // Runs the update with the fixture's printer and defaults. The two flags choose whether the
  // printer may be asked at all and whether a USB port counts. The callback captures nothing and
  // records the name and mode in the static list.
  void Update(bool readNetwork, bool allowUsb) {
    DeviceOptionUpdate u;
    u.printer = printer_;
    u.model = u"CORALTYPE C8850 PCL";
    u.defaults = defaults_;
    u.readNetwork = readNetwork;
    u.allowUsb = allowUsb;
    u.installDuplex = [](HANDLE, LPCWSTR name, int mode) {
      calls_.push_back(ze::Utf16ToUtf8(name) + " " + std::to_string(mode));
      return 0;
    };
    UpdateDeviceOptionsFromPrinter(u);
  }
  // The section name holds a comma and a space, so it is passed in quotes for reading, but plain
  // for picking out the value.
  std::string Mirror(const char* key) {
    return ValueOf(ReadIni(MachineIni(), "\"Office Colour, Device Option\""), "Office Colour, Device Option", key);
  }
  // Puts known values into the printer's data, so that a later Update shows whether it kept them
  // or replaced them.
  void Store(DWORD device, DWORD source, DWORD punch) {
    SetPrinterDword(u"DeviceOption", device);
    SetPrinterDword(u"SourceOption", source);
    SetPrinterDword(u"PunchUnit", punch);
  }

  std::u16string windows_;
  DeviceOptionDefaults defaults_;
  // Static because the recording callbacks capture nothing and have no fixture to reach.
  static inline std::vector<std::string> calls_;
};

TEST_F(DeviceOptionsTest, TheNetworkModuleReadsAndTheValuesAreStoredAndMirrored) {
  Report(u"Port", u"1");
  Report(u"Capable", u"1");
  // 267 is 0x10B, that is 0x100 + 0x08 + 0x02 + 0x01. Tray 3 is missing, so the source is 2.
  Report(u"Installed", u"267");  // trays 1, 2 and 4, storage by 0x100
  Report(u"PunchType", u"3");
  Update(true, true);
  EXPECT_EQ(Calls(u"FlagCalls"), 1);
  EXPECT_EQ(PrinterDword(u"DeviceOption"), kDeviceStorage);
  EXPECT_EQ(PrinterDword(u"SourceOption"), 2u);
  // Punch type 3 becomes unit 8, the value used outside Japan.
  EXPECT_EQ(PrinterDword(u"PunchUnit"), 8u);
  EXPECT_EQ(Mirror("deviceoption"), "2");
  EXPECT_EQ(Mirror("sourceoption"), "2");
  EXPECT_EQ(Mirror("punchunit"), "8");
}

TEST_F(DeviceOptionsTest, TheInstallerEntryNeverReadsOverTheNetworkAndRewritesTheStoredValues) {
  Report(u"Port", u"1");
  Report(u"Capable", u"1");
  Report(u"Installed", u"267");
  Store(0xFF, 3, 1);  // masked with 0x2F
  Update(false, true);
  // The port and the capability are both reported, so only the readNetwork flag can have kept the
  // module from being called.
  EXPECT_EQ(Calls(u"FlagCalls"), 0);
  EXPECT_EQ(PrinterDword(u"DeviceOption"), 0x2Fu);
  EXPECT_EQ(PrinterDword(u"SourceOption"), 3u);
  // The mirror is decimal: 0xFF & 0x2F = 0x2F = 47.
  EXPECT_EQ(Mirror("deviceoption"), "47");
}

TEST_F(DeviceOptionsTest, NothingStoredGivesTheModelDefaults) {
  // A printer whose data holds no options (the sample's holds them).
  ClosePrinter(printer_);
  const std::string data = printerFolder_ + "/data.ini";
  std::string text = ze::testing::Slurp(data);
  // The three lines must stand in the sample's data exactly like this, since erase throws when
  // find gives npos.
  for (const char* key : {"DeviceOption=DWORD:11\n", "SourceOption=DWORD:2\n", "PunchUnit=DWORD:1\n"})
    text.erase(text.find(key), std::strlen(key));
  std::ofstream(data, std::ios::trunc) << text;
  // Opened again after the file was rewritten, and into the fixture's own handle, which Update and
  // the value checks use.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &printer_, nullptr));
  Update(false, false);
  // These are the defaults set in SetUp. The sample's own data would have given 11, 2 and 1.
  EXPECT_EQ(PrinterDword(u"DeviceOption"), static_cast<DWORD>(kDeviceFinisher | kDeviceStorage | kDeviceDuplex));
  EXPECT_EQ(PrinterDword(u"SourceOption"), 1u);
  EXPECT_EQ(PrinterDword(u"PunchUnit"), 6u);
}

TEST_F(DeviceOptionsTest, LowerCaseUsbPortsAreAskedUnlessTheyAreARemotePrintersConnection) {
  Report(u"Usb", u"1");
  Report(u"UsbDataFile", u"ZRUSBEXT.DAT");
  // 97 is 0x61: 0x40 + 0x20 for finisher and duplex, and 0x01 for tray 1.
  Report(u"Installed", u"97");  // tray 1, duplex, finisher
  // The network port is reported as well, so the count of 0 below shows that the USB port was not
  // taken to the network module.
  Report(u"Port", u"1");
  SetPort("usb001");
  Update(true, true);
  EXPECT_EQ(Calls(u"FlagCalls"), 0);  // not the network module
  EXPECT_EQ(PrinterDword(u"DeviceOption"), static_cast<DWORD>(kDeviceDuplex | kDeviceFinisher));
  EXPECT_EQ(PrinterDword(u"SourceOption"), 1u);
  // Not allowed: the stored values stay.
  Store(kDeviceStorage, 0, 0);
  Update(true, false);
  EXPECT_EQ(PrinterDword(u"DeviceOption"), kDeviceStorage);
}

TEST_F(DeviceOptionsTest, AUsbPortOfARemotePrinterIsNeverQueried) {
  Report(u"Usb", u"1");
  Report(u"UsbDataFile", u"ZRUSBEXT.DAT");
  Report(u"Installed", u"97");
  // Attribute 16 is PRINTER_ATTRIBUTES_NETWORK, which makes this USB port that of another machine.
  // The module would answer, but the stored value must stay.
  SetPort("USB002", "16");
  Store(kDeviceStorage, 0, 0);
  Update(true, true);
  EXPECT_EQ(PrinterDword(u"DeviceOption"), kDeviceStorage);
}

TEST_F(DeviceOptionsTest, TheInstallFileAsksForDuplexByDefault) {
  // Value 2 calls the callback with mode 2. Value 1 further down calls nothing, so the count stays
  // at 1.
  WritePrivateProfileStringW(kPrinterName, u"DrvInst_DuplexPrinting", u"2", (windows_ + u"\\zepopt.dat").c_str());
  Update(false, false);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0], "Office Colour 2");
  WritePrivateProfileStringW(kPrinterName, u"DrvInst_DuplexPrinting", u"1", (windows_ + u"\\zepopt.dat").c_str());
  Update(false, false);
  EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(DeviceOptionsTest, TheInstallerNoticeTakesTheUsbDataFilesDuplexChoice) {
  auto record = [](HANDLE, LPCWSTR name, int mode) {
    calls_.push_back(ze::Utf16ToUtf8(name) + " " + std::to_string(mode));
    // An answer other than 0, so that a result handed on from the callback can be told from one
    // where it was not called.
    return 2;
  };
  // No data file: mode 0 is handed on, its answer returned.
  EXPECT_EQ(NotifyInstallDuplexDefault(printer_, u"CORALTYPE C8850 PCL", record), 2);
  WCHAR appData[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
  // The same key as in the install file, but in the user's application data folder, where the
  // notice looks for the USB module's data file.
  WritePrivateProfileStringW(kPrinterName, u"DrvInst_DuplexPrinting", u"2",
                             (std::u16string(appData) + u"\\ZRUSBEXT.DAT").c_str());
  NotifyInstallDuplexDefault(printer_, u"CORALTYPE C8850 PCL", record);
  // Mode 0 comes from the call before the data file was written, mode 2 from the one after it.
  EXPECT_EQ(calls_, (std::vector<std::string>{"Office Colour 0", "Office Colour 2"}));
  EXPECT_EQ(NotifyInstallDuplexDefault(nullptr, u"CORALTYPE C8850 PCL", record), 0);
}

// Through the USB option module: only a USB port asks for the files and
// reads the data file, with the module loaded; a module that does not load
// applies nothing. The printer's name comes from either information.
TEST_F(DeviceOptionsTest, TheInstallerNoticeReadsThroughTheUsbModuleOnUsbPortsOnly) {
  // These are static because the callback below captures nothing, yet has to count its calls and
  // return the module of the current case.
  static int asked;
  static std::u16string module;
  auto record = [](HANDLE, LPCWSTR name, int mode) {
    calls_.push_back(ze::Utf16ToUtf8(name) + " " + std::to_string(mode));
    return 2;
  };
  auto files = [](HANDLE, LPCWSTR) {
    ++asked;
    return InstallDuplexFiles{module, AppDataFile(u"ZRUSBEXT.DAT")};
  };
  // The data file says 2 for the whole test, so a mode of 0 can only come from a port that did not
  // ask for it.
  WritePrivateProfileStringW(kPrinterName, u"DrvInst_DuplexPrinting", u"2", AppDataFile(u"ZRUSBEXT.DAT").c_str());
  struct Case {
    const char* what;
    const char* port;
    bool wide;
    const char16_t* module;
    int result, asked;
    std::vector<std::string> calls;
  };
  // The prefix is compared without regard to case, and "US" is too short to match, so it is
  // treated like a file port. A module that does not load gives 0 without a call, although the
  // files were asked for.
  const Case cases[] = {
      {"a file port applies 0, never asking", "FILE:", false, u"ZRUSBEXT.DLL", 2, 0, {"Office Colour 0"}},
      {"a USB port reads the data file", "USB001", false, u"ZRUSBEXT.DLL", 2, 1, {"Office Colour 2"}},
      {"in any case, from the wide information", "usb003", true, u"ZRUSBEXT.DLL", 2, 1, {"Office Colour 2"}},
      {"a module that does not load: nothing applied", "USB001", true, u"NOSUCH.DLL", 0, 1, {}},
      {"a name shorter than the prefix", "US", true, u"ZRUSBEXT.DLL", 2, 0, {"Office Colour 0"}},
  };
  const std::string ini = printerFolder_ + "/printer.ini";
  // Kept so that each case starts from the untouched text. After the first replacement
  // "PortName=FILE:" would no longer be found.
  const std::string original = ze::testing::Slurp(ini);
  for (const Case& c : cases) {
    std::string text = original;
    text.replace(text.find("PortName=FILE:"), 14, std::string("PortName=") + c.port);
    std::ofstream(ini, std::ios::trunc) << text;
    calls_.clear(), asked = 0, module = DriverModuleFile(c.module);
    EXPECT_EQ(NotifyInstallDuplex(printer_, u"CORALTYPE C8850 PCL", {true, c.wide, files}, record), c.result) << c.what;
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(calls_, c.calls) << c.what;
  }
  // The printer's information cannot be had: nothing asked, nothing applied.
  calls_.clear(), asked = 0;
  // Both kinds of printer information fail on a null handle, and a result of 0 shows that the
  // callback's 2 was not returned.
  for (bool wide : {false, true})
    EXPECT_EQ(NotifyInstallDuplex(nullptr, u"CORALTYPE C8850 PCL", {true, wide, files}, record), 0);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(calls_.empty());
}

// The page on a template of its controls.
std::vector<BYTE> PageTemplate() {
  ze::ui::DialogTemplate t;
  auto item = [](DWORD id, WORD atom, DWORD style = 0) {
    ze::ui::DialogItem i;
    i.id = id;
    i.window_class.ordinal = atom;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.cx = 100;
    i.cy = 40;
    return i;
  };
  // The list view has no predefined class number, so the class is given by name and the number
  // stays 0. Report style gives it the two columns that are read back.
  ze::ui::DialogItem list = item(kDeviceOptionList, 0, LVS_REPORT);
  list.window_class = {WC_LISTVIEWW, 0};
  t.items = {item(kDeviceTrayEdit, ZE_CLASS_EDIT),      item(kDeviceDuplexBox, ZE_CLASS_BUTTON, BS_CHECKBOX),
             item(kDeviceStorageBox, ZE_CLASS_BUTTON, BS_CHECKBOX), item(kDeviceFinisherBox, ZE_CLASS_BUTTON, BS_CHECKBOX),
             item(kDevicePunchCombo, ZE_CLASS_COMBOBOX), item(kDeviceCardAuthBox, ZE_CLASS_BUTTON, BS_CHECKBOX),
             list,                                       item(kDeviceEnvironment, ZE_CLASS_BUTTON)};
  return ze::ui::BuildDialogTemplate(t);
}

// Holds the DEVMODE as plain bytes and reaches its fields by offset, so the checks do not depend
// on the driver's own structure.
class DevicePageTest : public ze::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    dm_.assign(4424, 0);
    // The request keeps a raw pointer into dm_, so the vector must not be resized after this.
    r_.devmode = dm_.data();
    r_.family = 1;
    r_.finisherWord = &finisher_;
  }
  void TearDown() override {
    // An answer left over from a test that opened no dialog would otherwise be given to the next
    // one.
    ze::ui::ClearDialogAnswers();
    CoreTest::TearDown();
  }
  WORD Word(size_t at) const { return static_cast<WORD>(dm_[at] | (dm_[at + 1] << 8)); }
  DWORD Dword(size_t at) const {
    // Copied rather than read through a cast pointer, which could be misaligned and would break
    // the aliasing rules.
    DWORD v;
    std::memcpy(&v, dm_.data() + at, 4);
    return v;
  }
  void SetWord(size_t at, WORD v) { std::memcpy(dm_.data() + at, &v, 2); }
  void SetDword(size_t at, DWORD v) { std::memcpy(dm_.data() + at, &v, 4); }
  // Shows the page as a modal box, lets `user` act on it and ends it. Changes are read from dm_
  // and finisher_ afterwards, and a second Run continues from what the first one left.
  void Run(std::function<void(HWND)> user) {
    static const std::vector<BYTE> t = PageTemplate();
    ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) {
      // Windows sends this message to child windows, which a modal box is not, so it is sent by
      // hand before the user's steps.
      SendMessageW(d.window, 0x0022u /* WM_CHILDACTIVATE */, 0, 0);
      user(d.window);
      EndDialog(d.window, IDOK);
    });
    DialogBoxIndirectParamW(nullptr, t.data(), nullptr, DeviceSettingsDlgProc, reinterpret_cast<LPARAM>(&r_));
  }
  std::vector<BYTE> dm_;
  DeviceSettingsRequest r_;
  ze::Le16 finisher_{};
};

TEST_F(DevicePageTest, TheDuplexUnitOffEndsABookletAndTheFinisherMovesTheBin) {
  SetWord(930, kDeviceDuplex | kDeviceFinisher);
  // 0x1000 is DM_DUPLEX in dmFields at offset 72, and offset 94 is dmDuplex, where 2 is long-edge
  // duplex and 1 is simplex.
  SetDword(72, 0x1000);
  SetWord(94, 2);
  SetDword(220, 1);  // booklet
  SetWord(928, 17);
  SetDword(1068, 0x00010001);
  dm_[1751] = dm_[1752] = dm_[1753] = 3;
  Run([&](HWND p) {
    ze::ui::PressButton(p, kDeviceDuplexBox);
    ze::ui::PressButton(p, kDeviceFinisherBox);
  });
  // Pressing a box that is on turns it off, so both option bits are gone and the settings that
  // needed them are back at their plain values.
  EXPECT_EQ(Word(930), 0);
  EXPECT_EQ(Dword(220), 0u);
  EXPECT_EQ(Word(94), 1);
  EXPECT_EQ(Dword(72) & 0x1000, 0u);
  EXPECT_EQ(Word(928), 1);
  EXPECT_EQ(Dword(1068), 0u);
  // The OR is 0 only when the three bytes are 0.
  EXPECT_EQ(dm_[1751] | dm_[1752] | dm_[1753], 0);
  // And back on: bin 1 becomes the finisher's, the marker is set.
  SetWord(928, 1);
  // The finisher bit was cleared by the first run, so the same button now turns it on.
  Run([&](HWND p) { ze::ui::PressButton(p, kDeviceFinisherBox); });
  EXPECT_EQ(Word(928), 17);
  EXPECT_EQ(finisher_.get() & 0x8000, 0x8000);
}

TEST_F(DevicePageTest, TheTrayEditFollowsTheFinisherRule) {
  SetWord(930, kDeviceFinisher);
  // The word holds the number of trays less one, so the 0 expected at the end means 1 tray.
  SetWord(934, 1);  // 2 trays
  finisher_.set(0x0300);
  std::u16string shown;
  Run([&](HWND p) {
    // Selects the whole text so that the typed 3 replaces the 2 and does not make it 23.
    SendDlgItemMessageW(p, kDeviceTrayEdit, EM_SETSEL, 0, -1);
    ze::ui::TypeText(p, kDeviceTrayEdit, u"3");
    WCHAR t[8] = {};
    GetDlgItemTextW(p, kDeviceTrayEdit, t, 8);
    shown = t;
  });
  // 3 is refused with {1, 2} allowed. Coming up from 2, the smallest allowed count is taken, and
  // the edit shows it at once.
  EXPECT_EQ(shown, u"1");
  EXPECT_EQ(Word(934), 0);
}

TEST_F(DevicePageTest, TheOptionListStopsAtTheFirstEmptyOptionAndSplitsValues) {
  const std::string file = root_ + "/options.ini";
  // Installed, PunchType and ZEPUser have values but get no row. Color Kit is empty and ends the
  // list, so Later is not reached.
  std::ofstream(file) << "[P]\nInstalled=3\nMemory=512MB,Extended\nPunchType=1\nZEPUser=x\nColor Kit=\nLater=1\n";
  std::vector<std::u16string> rows;
  Run([&](HWND p) {
    FillInstalledOptionList(p, r_, u"P", ze::files::ToWindowsPath(file).c_str());
    HWND list = GetDlgItem(p, kDeviceOptionList);
    for (int row = 0; row < static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); ++row)
      for (int col = 0; col < 2; ++col) {
        WCHAR t[64] = {};
        LVITEMW item{};
        item.iSubItem = col;
        item.pszText = t;
        item.cchTextMax = 64;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        rows.push_back(t);
      }
  });
  // The value is split at the comma, and the second part gets a row of its own with a blank in
  // place of the name.
  EXPECT_EQ(rows, (std::vector<std::u16string>{u"Memory", u"512MB", u" ", u"Extended"}));
}

}  // namespace
