// The device sheet's page on the fixture printers: the tray rows by model,
// the finisher's tray rule, the printer's own report through the network
// option stand-in, and what reaches the printer data.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/list_view.h"
#include "platform/ui/spin.h"
#include "xpsplugin/pages/tests/xps_pages_fixture.h"
#include "xpsplugin/pages/xps_job_pages.h"

namespace {

using ze::testing::XpsPagesTest;

constexpr int kTrayEdit = 412, kTraySpin = 413, kFinisherBox = 417, kPicture = 420, kOptionList = 431,
              kNetworkRead = 432;

LONG CALLBACK DeviceSheetEntry(PROPSHEETUI_INFO* info, LPARAM lparam) {
  if (FAILED(OemDevicePropertySheets(info, lparam, nullptr))) return -1;
  return info->Reason == PROPSHEETUI_REASON_INIT ? 1 : static_cast<LONG>(info->Result);
}

class XpsDevicePageTest : public XpsPagesTest {
 protected:
  // The fixture model's id and flags as its data file gives them.
  void Model(const char* id, const char* flags = nullptr, const char* finisher = nullptr) {
    SetKey("ZEXW9600.DEF", "PRINTERINFO", "wModelID", id);
    if (flags) SetKey("ZEXW9600.DEF", "PRINTERINFO", flags, "Yes");
    if (finisher) SetKey("ZEXW9600.DEF", "PRINTERINFO", "wFinisherType", finisher);
  }
  // What the network option stand-in reports for the fixture printer.
  static void Report(LPCWSTR key, LPCWSTR value) {
    WCHAR windows[260] = {};
    GetWindowsDirectoryW(windows, 260);
    std::string native;
    if (ze::files::ToNativePath(std::u16string_view(windows), native)) std::filesystem::create_directories(native);
    WritePrivateProfileStringW(u"Fixture xc9600", key, value, (std::u16string(windows) + u"\\ZRNETOPT.INI").c_str());
  }
  // The device sheet of the printer with its one page in front.
  ze::ui::SheetOutcome PlayDevice(const std::function<bool(HWND, XpsSheetState*)>& script, DWORD flags = 0) {
    param_.dwFlags = flags;
    return ze::ui::RunPropertySheetUI(DeviceSheetEntry, reinterpret_cast<LPARAM>(&param_), [&](ze::ui::OpenSheet& s) {
      HWND page = s.PageWith(kTrayEdit);
      return page && script(page, XpsSheetOf(page));
    });
  }
  DWORD PrinterData(LPCWSTR name) {
    DWORD type = 0, value = 0xFFFF, size = 0;
    GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &size);
    return value;
  }
  static int Rows(HWND page) { return static_cast<int>(SendDlgItemMessageW(page, kOptionList, LVM_GETITEMCOUNT, 0, 0)); }
  static std::u16string Cell(HWND page, int row, int column) {
    WCHAR text[128] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 128;
    SendDlgItemMessageW(page, kOptionList, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
  }
};

// Model 1 allows one to five trays and keeps the finisher box; model 63
// one tray, with the tray group hidden; model 7 one to three.
struct TrayCase {
  const char* model;
  int most;
  bool finisherBox, trayGroup;
};
class XpsTrayRowTest : public XpsDevicePageTest, public ::testing::WithParamInterface<TrayCase> {};

TEST_P(XpsTrayRowTest, TrayRowsFollowTheModel) {
  const TrayCase& c = GetParam();
  Model(c.model, "OptionTray");
  Open("xc9600");
  PlayDevice([&](HWND page, XpsSheetState*) {
    EXPECT_EQ(Visible(page, kFinisherBox), c.finisherBox);
    EXPECT_EQ(Visible(page, 410), c.trayGroup);
    EXPECT_EQ(Visible(page, kTrayEdit), c.trayGroup);
    ze::ui::TypeText(page, kTrayEdit, u"\b1");
    for (int i = 1; i < c.most; ++i) ze::ui::Scroll(page, kTraySpin, SB_LINEUP);
    EXPECT_EQ(ze::ui::ShownText(page, kTrayEdit), ze::Utf8ToUtf16(std::to_string(c.most)));
    ze::ui::Scroll(page, kTraySpin, SB_LINEUP);
    EXPECT_EQ(ze::ui::ShownText(page, kTrayEdit), u"1");
    ze::ui::TypeText(page, kTrayEdit, u"\b0");
    EXPECT_EQ(ze::ui::ShownText(page, kTrayEdit), u"1");
    return true;
  });
  EXPECT_EQ(PrinterData(u"SourceOption"), 0u);
}
INSTANTIATE_TEST_SUITE_P(Models, XpsTrayRowTest,
                         ::testing::Values(TrayCase{"1", 5, true, true}, TrayCase{"63", 1, false, false},
                                           TrayCase{"7", 3, false, true}));

// With the finisher fitted for two or four trays only, a step lands on the
// next count it allows; when it allows none of the row the count typed stays.
TEST_F(XpsDevicePageTest, TheFinisherMovesTheTrayCountToOneItTakes) {
  Model("1", "OptionTray", "TRAY.24");
  Open("xc9600");
  std::vector<std::u16string> shown;
  PlayDevice([&](HWND page, XpsSheetState* s) {
    s->deviceOptions.deviceOption |= 0x1;
    s->deviceOptions.sourceOption = 1;  // two trays
    XpsRefreshDeviceSettingsPage(page, s);
    ze::ui::Scroll(page, kTraySpin, SB_LINEUP);  // 3 is not allowed: on to 4
    shown.push_back(ze::ui::ShownText(page, kTrayEdit));
    ze::ui::Scroll(page, kTraySpin, SB_LINEDOWN);  // 3 again: back to 2
    shown.push_back(ze::ui::ShownText(page, kTrayEdit));
    s->modelCaps.finisherType.set(0x4000 | 0x8000);  // no count of the row
    ze::ui::Scroll(page, kTraySpin, SB_LINEUP);
    shown.push_back(ze::ui::ShownText(page, kTrayEdit));
    return true;
  });
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"4", u"2", u"3"}));
  EXPECT_EQ(PrinterData(u"SourceOption"), 2u);
}

// "Installed" 0x0B has trays 1 and 2 but not 3: three trays; the printer's
// three comma-separated values make three rows.
TEST_F(XpsDevicePageTest, ThePrintersReportSetsTheOptionsAndFillsTheList) {
  Model("1", "OptionTray");
  SetKey("ZEXW9600.DEF", "PRINTERINFO", "Duplex", "Yes");
  Report(u"Port", u"1");
  Report(u"Capable", u"1");
  Report(u"Installed", u"235");  // 0xEB: trays 1, 2, 4, duplex, finisher, disk
  Report(u"Memory", u"512MB");
  Report(u"Fonts", u"Roman,Gothic,Mincho");
  Open("xc9600");
  int rows = 0;
  std::u16string cells[4];
  PlayDevice([&](HWND page, XpsSheetState* s) {
    // The stand-in module by its own name (the sheet frees it).
    if (!s->netOptionModule) s->netOptionModule = LoadLibraryW(u"ZRNETEXT.DLL");
    SendMessageW(page, 0x0022 /* WM_CHILDACTIVATE */, 0, 0);
    EXPECT_TRUE(Visible(page, kNetworkRead));
    EXPECT_TRUE(Enabled(page, kNetworkRead));
    ze::ui::PressButton(page, kNetworkRead);
    rows = Rows(page);
    if (rows == 4) cells[0] = Cell(page, 1, 0), cells[1] = Cell(page, 1, 1), cells[2] = Cell(page, 3, 0), cells[3] = Cell(page, 3, 1);
    EXPECT_EQ(ze::ui::ShownText(page, kTrayEdit), u"3");
    return true;
  });
  ASSERT_EQ(rows, 4);
  EXPECT_EQ(cells[0], u"Fonts");
  EXPECT_EQ(cells[1], u"Roman");
  EXPECT_EQ(cells[3], u"Mincho");
  EXPECT_EQ(PrinterData(u"SourceOption"), 2u);
  EXPECT_EQ(PrinterData(u"DeviceOption") & 0x2B, 0x0Bu);
}

// Another sheet's device page typing its own tray count meanwhile leaves
// this page's last good text to it: a refused key puts back this page's.
TEST_F(XpsDevicePageTest, ARefusedTrayKeyPutsBackThisPagesTextNotAnotherSheets) {
  Model("1", "OptionTray");
  Open("xc9600");
  auto retype = [](HWND page, const char16_t* text) {
    SendDlgItemMessageW(page, kTrayEdit, EM_SETSEL, 0, -1);
    ze::ui::TypeText(page, kTrayEdit, text);
  };
  std::u16string after_refusal;
  PlayDevice([&](HWND page, XpsSheetState*) {
    retype(page, u"2");
    PlayDevice([&](HWND other, XpsSheetState*) {
      retype(other, u"4");
      EXPECT_EQ(ze::ui::ShownText(other, kTrayEdit), u"4");
      return false;
    });
    retype(page, u"a");
    after_refusal = ze::ui::ShownText(page, kTrayEdit);
    return false;
  });
  EXPECT_EQ(after_refusal, u"2");
}

// Without permission every option control is disabled, the network group
// too, and confirming writes nothing to the printer.
TEST_F(XpsDevicePageTest, WithoutPermissionNothingChanges) {
  Model("1", "OptionTray");
  Report(u"Port", u"1");
  Report(u"Capable", u"1");
  Open("xc9600");
  DWORD before = 0;
  PlayDevice([&](HWND page, XpsSheetState* s) {
    if (!s->netOptionModule) s->netOptionModule = LoadLibraryW(u"ZRNETEXT.DLL");
    SendMessageW(page, 0x0022 /* WM_CHILDACTIVATE */, 0, 0);
    for (int id : {411, 412, 413, 414, 415, 416, 417, 420, 430, 431, 432, 440, 2749, 2750}) EXPECT_FALSE(Enabled(page, id)) << id;
    before = PrinterData(u"SourceOption");
    ze::ui::Scroll(page, kTraySpin, SB_LINEUP);
    s->deviceOptions.sourceOption = static_cast<WORD>(before + 1);  // as if a control had changed it
    return true;
  }, DPS_NOPERMISSION);
  EXPECT_EQ(PrinterData(u"SourceOption"), before);
}

}  // namespace
