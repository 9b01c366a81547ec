// The setup page, its paper feed dialog and the paper size dialogs driven
// through the document sheet as the host opens it, on a copy of the sample
// printer: the DEVMODE the sheet hands back and the machine INI that
// configparser reads.

#include <algorithm>
#include <cctype>

#include "driver/strata/ui/tests/zehs_ui_sheet_fixture.h"

#include "driver/core/tests/oracle.h"
#include "platform/tests/raster_oracle.h"
#include "platform/ui/help.h"

namespace {

using MergeFn = int(WINAPI*)(BYTE*, const BYTE*, DWORD);

// The sheet as the host opens it, the script on the setup page (item 112)
// without a second activation.
class ZehsUiSetupTest : public StrataSheetTest {
 protected:
  ZehsUiSetupTest() {
    pageControl_ = 112;
    activate_ = false;
  }
  static WORD Word(const std::vector<BYTE>& b, size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); }
  static bool Choose(HWND page, int id, LONG_PTR data) {
    const std::vector<LONG_PTR> d = Data(page, id);
    for (size_t i = 0; i < d.size(); ++i)
      if (d[i] == data) return ze::ui::ChooseComboItem(page, id, static_cast<int>(i));
    return false;
  }
  static std::u16string Text(HWND dialog, int id) {
    WCHAR t[256] = {};
    GetDlgItemTextW(dialog, id, t, 256);
    return t;
  }
  // Both sides of one DEVMODE agree: the merge of the graphics side takes
  // what the sheet handed back unchanged.
  void ExpectMergesUnchanged(const std::vector<BYTE>& dm) {
    auto merge = ze::ProcAddress<MergeFn>(ui_, "StrataMergeDevmode");
    ASSERT_NE(merge, nullptr);
    std::vector<BYTE> into = dm;
    merge(into.data(), dm.data(), static_cast<DWORD>(dm.size()));
    // The N-up order code (442) is the graphics side's own, derived from
    // the grid and its page order whenever it merges.
    for (size_t i = 0; i < dm.size(); ++i) {
      if (i == 442 || i == 443) continue;
      EXPECT_EQ(into[i], dm[i]) << "byte " << i;
    }
  }
  std::vector<ze::testing::IniLine> Ini() { return ze::testing::ReadIni(ini_, "UserDefPaper"); }
  // configparser folds the keys to lower case.
  static std::string Lower(std::string k) {
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
  }
  static std::string ValueOf(const std::vector<ze::testing::IniLine>& lines, const std::string& key) {
    return ze::testing::ValueOf(lines, "UserDefPaper", Lower(key));
  }
  std::string Value(const std::string& key) { return ValueOf(Ini(), key); }
  // The user papers of the machine INI, before the module loads them.
  void WriteUserPapers(const std::string& body) {
    std::ofstream(ini_, std::ios::app) << "\n[UserDefPaper]\n" << body;
  }
};

}  // namespace

// The pages-per-sheet grid turns with the paper's shape: a custom size
// wider than long lays 8 pages 4 x 2, A4 afterwards 2 x 4; the double
// postcard takes 2 pages side by side.
TEST_F(ZehsUiSetupTest, TheGridFollowsThePaperShape) {
  // A custom size wider than long is one this model keeps.
  EditDriverFile("ZEHS7200.DEF", "[PRINTERINFO]\n", "[PRINTERINFO]\nWideUserDefinePaper=Yes\n");
  Open();
  std::vector<BYTE> in = dm_;
  As(in).pub.dmPaperSize.set(256);
  As(in).customWidth.set(2970);
  As(in).customLength.set(2100);
  As(in).pub.dmPaperWidth.set(2970);
  As(in).pub.dmPaperLength.set(2100);
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    ASSERT_TRUE(Choose(page, 121, 6));  // 8 pages per sheet
    EXPECT_EQ(As(in).pub.dmPaperSize.get(), 256);
  });
  EXPECT_EQ(As(out).pagesPerSheet.get(), 8);
  EXPECT_EQ(As(out).multipage.get(), 4);
  EXPECT_EQ(As(out).nupColumns.get(), 4);
  EXPECT_EQ(As(out).nupRows.get(), 2);
  ExpectMergesUnchanged(out);

  out = Run(&out, [&](HWND page) { ASSERT_TRUE(Choose(page, 112, 9)); });
  EXPECT_EQ(As(out).pub.dmPaperSize.get(), 9);
  EXPECT_EQ(As(out).pub.dmPaperWidth.get(), 2100);
  EXPECT_EQ(As(out).pub.dmPaperLength.get(), 2970);
  EXPECT_EQ(As(out).nupColumns.get(), 2);
  EXPECT_EQ(As(out).nupRows.get(), 4);
  EXPECT_EQ(As(out).pub.dmFields.get() & (DM_PAPERLENGTH | DM_PAPERWIDTH), 0u);

  // Without the finisher, which cannot take it, from the manual feed (row
  // 4) to the face-up tray.
  SetPrinterData(u"DeviceOption", 0x8);
  As(out).outputBin.set(1);
  out = Run(&out, [&](HWND page) {
    ASSERT_TRUE(Choose(page, 114, 4));
    ASSERT_TRUE(Choose(page, 112, 69));
    ASSERT_TRUE(Choose(page, 121, 3));  // 2 pages per sheet
  });
  EXPECT_EQ(As(out).pub.dmPaperSize.get(), 69);
  EXPECT_EQ(As(out).pagesPerSheet.get(), 2);
  EXPECT_EQ(As(out).nupColumns.get(), 2);
  EXPECT_EQ(As(out).nupRows.get(), 1);
  ExpectMergesUnchanged(out);
}

// What the lists offer: booklet only with the duplex unit; a finishing code
// of the first group hides short-edge duplex; the optional trays follow
// the installed count.
TEST_F(ZehsUiSetupTest, ListsFollowTheInstalledOptionsAndFinishing) {
  Open();
  std::vector<BYTE> in = dm_;
  SetPrinterData(u"DeviceOption", 0x1);
  Run(&in, [&](HWND page) {
    EXPECT_EQ(Data(page, 121), (std::vector<LONG_PTR>{0, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 131)));
  });
  SetPrinterData(u"DeviceOption", 0x9);
  in = dm_;
  As(in).finishingOption.set(0x10000);
  As(in).outputBin.set(17);
  Run(&in, [&](HWND page) {
    EXPECT_EQ(Data(page, 121), (std::vector<LONG_PTR>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Data(page, 131), (std::vector<LONG_PTR>{1, 2}));
  });
  As(in).finishingOption.set(0x20000);
  As(in).outputBin.set(17);
  Run(&in, [&](HWND page) { EXPECT_EQ(Data(page, 131), (std::vector<LONG_PTR>{1, 3})); });

  struct Case {
    WORD trays;
    bool tray2, tray3;
  } cases[] = {{0x000, false, false}, {0x001, true, false}, {0x002, true, true}};
  for (const Case& c : cases) {
    in = dm_;
    SetPrinterData(u"SourceOption", c.trays);
    Run(&in, [&](HWND page) {
      std::vector<LONG_PTR> rows = Data(page, 114);
      ASSERT_FALSE(rows.empty());
      // The model's source rows: 0 automatic (7), 1 tray 1, 2 tray 2
      // (259), 3 tray 3 (260), 4 manual feed.
      bool has259 = false, has260 = false;
      for (LONG_PTR r : rows) {
        has259 |= r == 2;
        has260 |= r == 3;
      }
      EXPECT_EQ(has259, c.tray2) << c.trays;
      EXPECT_EQ(has260, c.tray3) << c.trays;
      EXPECT_EQ(rows.front(), 0) << "automatic selection leads";
    });
  }
}

// Black and white clears the colour mode word; colour again copies it from
// the word at 1728. The cover print line names the cover tray.
TEST_F(ZehsUiSetupTest, ColourSwitchAndCoverLine) {
  Open();
  std::vector<BYTE> in = dm_;
  As(in).monoSetupDialog.set(1);
  As(in).coverPrint.set(1);
  As(in).coverSource.set(515);
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, 160)));
    EXPECT_EQ(Text(page, 33), u"Cover Print : Tray 8");
    EXPECT_EQ(IsDlgButtonChecked(page, 160), As(in).colorMode.get() == 0 ? BST_CHECKED : BST_UNCHECKED);
  });
  ASSERT_EQ(As(out).colorMode.get(), 1);
  const SHORT colourDefault = As(out).effectiveColorProcess.get();
  out = Run(&out, [&](HWND page) { ASSERT_TRUE(ze::ui::PressButton(page, 160)); });
  EXPECT_EQ(As(out).pub.dmColor.get(), 1);
  EXPECT_EQ(As(out).colorMode.get(), 0);
  EXPECT_EQ(As(out).colorProcess.get(), 0);
  // A black-and-white DEVMODE carries 3 at 1728 once merged (as the sheet
  // merges its input); colour copies that word.
  out = Run(&out, [&](HWND page) { ASSERT_TRUE(ze::ui::PressButton(page, 160)); });
  EXPECT_EQ(As(out).pub.dmColor.get(), 2);
  EXPECT_EQ(As(out).colorMode.get(), 1);
  EXPECT_EQ(As(out).colorProcess.get(), 3);
  EXPECT_EQ(As(out).effectiveColorProcess.get(), 3);
  (void)colourDefault;

  // Without the colour switch the box is hidden.
  As(out).monoSetupDialog.set(0);
  Run(&out, [&](HWND page) { EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, 160))); });
}

// A tray clicked in the printer picture chooses its source (the picture
// names it by its position in the source list).
TEST_F(ZehsUiSetupTest, TrayClickChoosesTheSource) {
  Open();
  std::vector<BYTE> out = Run(&dm_, [&](HWND page) {
    SendMessageW(page, WM_COMMAND, 150, 4);  // the manual feed
    EXPECT_EQ(SendDlgItemMessageW(page, 114, CB_GETCURSEL, 0, 0), 4);
  });
  EXPECT_EQ(As(out).pub.dmDefaultSource.get(), 4);
}

// A sheet opened without permission shows the settings with every control
// of the page disabled.
TEST_F(ZehsUiSetupTest, WithoutPermissionTheControlsAreDisabled) {
  Open();
  Run(&dm_, [&](HWND page) {
    EXPECT_GT(SendDlgItemMessageW(page, 112, CB_GETCOUNT, 0, 0), 0);
    for (int id : {112, 114, 116, 117, 121, 131, 141, 142, 143, 231, 232, 20})
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
  }, false, 0, DM_NOPERMISSION);
}

// A printer that prints directly takes no poster or booklet: message 4117
// and the layout stays.
TEST_F(ZehsUiSetupTest, PosterRefusedOnADirectPrinter) {
  std::ofstream(folder_ + "/printer.ini", std::ios::app) << "\n[Printer]\nAttributes=2\n";
  Open();
  const std::vector<BYTE> untouched = Run(&dm_, [](HWND) {});
  ze::ui::TakeMessageBoxes();
  std::vector<BYTE> out = Run(&dm_, [&](HWND page) {
    ASSERT_TRUE(Choose(page, 121, 2));
    EXPECT_EQ(SendDlgItemMessageW(page, 121, CB_GETITEMDATA, SendDlgItemMessageW(page, 121, CB_GETCURSEL, 0, 0), 0), 0);
  });
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Booklet and poster printing need the spooler.");
  EXPECT_EQ(As(out).dwFinishingMode.get(), 0);
  EXPECT_EQ(out, untouched);
}

// A change the option check refuses leaves every byte as it was and the
// list shows the old choice: the double postcard cannot leave the default
// output tray.
TEST_F(ZehsUiSetupTest, ARefusedChangeLeavesEveryField) {
  Open();
  // The conflict dialog answered Cancel each time it comes up.
  for (int i = 0; i < 4; ++i)
    ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDCANCEL); });
  SetPrinterData(u"DeviceOption", 0x8);
  const std::vector<BYTE> untouched = Run(&dm_, [](HWND) {});
  std::vector<BYTE> out = Run(&dm_, [&](HWND page) {
    const LONG_PTR before = SendDlgItemMessageW(page, 112, CB_GETCURSEL, 0, 0);
    ASSERT_TRUE(Choose(page, 112, 69));
    EXPECT_EQ(SendDlgItemMessageW(page, 112, CB_GETCURSEL, 0, 0), before);
  });
  EXPECT_EQ(out, untouched);
}

// The custom size: template 1900 on a model without the custom envelope;
// the width edit takes five characters, 7.16 inch of length is 181.9 mm.
TEST_F(ZehsUiSetupTest, CustomSizeDialog) {
  Open();
  std::vector<BYTE> in = dm_;
  As(in).dispType.set(1);  // inches
  UINT opened = 0;
  std::u16string width;
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
    opened = d.template_id;
    Type(d.window, 1911, u"8.2677");
    width = Text(d.window, 1911);
    Type(d.window, 1911, u"7.00");
    Type(d.window, 1913, u"7.16");
    ze::ui::PressButton(d.window, IDOK);
  });
  // Narrower than long: this model keeps width at most the length.
  std::vector<BYTE> out = Run(&in, [&](HWND page) { ASSERT_TRUE(Choose(page, 112, 256)); });
  EXPECT_EQ(opened, 1900u);
  EXPECT_EQ(width, u"8.267");
  EXPECT_EQ(As(out).pub.dmPaperSize.get(), 256);
  EXPECT_EQ(As(out).customLength.get(), 1819);
  EXPECT_EQ(As(out).pub.dmPaperLength.get(), 1819);
  EXPECT_EQ(As(out).customWidth.get(), 1778);
  EXPECT_EQ(As(out).pub.dmFields.get() & (DM_PAPERLENGTH | DM_PAPERWIDTH), static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH));
}

namespace {

// The paper feed dialog of the setup page, played by `steps`.
void OpenPaperFeed(HWND page, const std::function<void(HWND)>& steps) {
  ze::ui::QueueDialogAnswerFor(600, [steps](const ze::ui::ModalDialog& d) { steps(d.window); });
  ASSERT_TRUE(ze::ui::PressButton(page, 117));
}

std::vector<LONG_PTR> ListData(HWND dialog, int id) {
  std::vector<LONG_PTR> out;
  const LRESULT n = SendDlgItemMessageW(dialog, id, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) out.push_back(SendDlgItemMessageW(dialog, id, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  return out;
}

// Adds a paper in the user paper dialog.
void AddPaper(HWND dialog, const std::u16string& name, const std::u16string& width, const std::u16string& height) {
  Type(dialog, 2012, name);
  Type(dialog, 2014, width);
  Type(dialog, 2016, height);
  ze::ui::PressButton(dialog, 2050);
}

}  // namespace

// Cancel puts back everything the dialog changed: cover print and its tray,
// long-edge feed, the output paper. OK stores the output paper's size.
TEST_F(ZehsUiSetupTest, PaperFeedCancelRestoresAndOkStoresTheOutputSize) {
  Open();
  // The conflict dialog answered Cancel each time it comes up.
  for (int i = 0; i < 4; ++i)
    ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDCANCEL); });
  const std::vector<BYTE> untouched = Run(&dm_, [](HWND) {});
  std::vector<BYTE> out = Run(&dm_, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 642)));  // an A3 model
      ze::ui::PressButton(d, 621);
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 623)));
      ASSERT_GE(SendDlgItemMessageW(d, 623, CB_GETCOUNT, 0, 0), 2);
      ze::ui::ChooseComboItem(d, 623, 1);
      ze::ui::PressButton(d, 642);
      ASSERT_TRUE(Choose(d, 613, 8));
      ze::ui::PressButton(d, IDCANCEL);
    });
  });
  EXPECT_EQ(out, untouched);

  out = Run(&dm_, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      ze::ui::PressButton(d, 611);
      ASSERT_TRUE(Choose(d, 613, 8));  // A3
      ze::ui::PressButton(d, 631);
      ze::ui::PressButton(d, 643);
      ze::ui::PressButton(d, IDOK);
    });
  });
  EXPECT_EQ(As(out).fitPageFlags.get() & 0x11, 0x1u);
  EXPECT_EQ(As(out).fitPaperSize.get(), 8);
  EXPECT_EQ(As(out).defaultPaperWidth.get(), 2970);
  EXPECT_EQ(As(out).defaultPaperLength.get(), 4200);
  EXPECT_EQ(As(out).autoTray.get(), As(untouched).autoTray.get() ? 0 : 1);
  EXPECT_EQ(As(out).paperCheckFlags.get() ^ As(untouched).paperCheckFlags.get(), 0x4);
  ExpectMergesUnchanged(out);
}

// Refused changes: fit to page onto a paper the output tray cannot take
// stays off; a cover tray that cannot feed the paper turns cover print off
// and hides its controls. Without the A3 flag there is no long-edge box.
TEST_F(ZehsUiSetupTest, PaperFeedRefusals) {
  EditDriverFile("ZEHS7200.DEF", "A3Printer=Yes", "A3Printer=No");
  Open();
  // The conflict dialog answered Cancel each time it comes up.
  for (int i = 0; i < 4; ++i)
    ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDCANCEL); });
  SetPrinterData(u"DeviceOption", 0x8);
  std::vector<BYTE> in = dm_;
  As(in).fitPaperSize.set(69);
  const std::vector<BYTE> untouched = Run(&in, [](HWND) {});
  ASSERT_EQ(As(untouched).fitPaperSize.get(), 69);
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 642)));
      ze::ui::PressButton(d, 611);
      EXPECT_EQ(IsDlgButtonChecked(d, 611), BST_UNCHECKED);
      ze::ui::PressButton(d, IDOK);
    });
  });
  EXPECT_EQ(As(out).fitPageFlags.get() & 1, 0u);

  // The postcard from the manual feed to the face-up tray; tray 1 cannot
  // feed it as a cover.
  As(in).pub.dmPaperSize.set(69);
  As(in).pub.dmDefaultSource.set(4);
  As(in).outputBin.set(1);
  As(in).coverSource.set(1);
  out = Run(&in, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      ze::ui::PressButton(d, 621);
      EXPECT_EQ(IsDlgButtonChecked(d, 621), BST_UNCHECKED);
      for (int id = 622; id <= 625; ++id) EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, id))) << id;
      ze::ui::PressButton(d, IDOK);
    });
  });
  EXPECT_EQ(As(out).pub.dmPaperSize.get(), 69);
  EXPECT_EQ(As(out).coverPrint.get(), 0);
}

// New papers count on from the highest id to 540, then take the lowest
// free id from 285; the INI reads back whole. A paper the user deletes
// while it is the document's gives way to the default.
TEST_F(ZehsUiSetupTest, UserPaperIdsAndTheCurrentPaperDeleted) {
  WriteUserPapers("numDefine=1\nPaperEntry=539,\nPaper539=Mine,2000,2800,0,0\nUpdateNo=4\n");
  Open();
  ASSERT_EQ(Value("PaperEntry"), "285,539,");  // the driver's own paper joins
  std::vector<BYTE> in = dm_;
  As(in).pub.dmPaperSize.set(539);
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      ze::ui::QueueDialogAnswerFor(2000, [](const ze::ui::ModalDialog& u) {
        ASSERT_EQ(ListData(u.window, 2010), (std::vector<LONG_PTR>{285, 539}));
        AddPaper(u.window, u"First", u"210.0", u"297.0");
        AddPaper(u.window, u"Second", u"100.0", u"200.0");
        SendDlgItemMessageW(u.window, 2010, LB_SETCURSEL, 1, 0);
        SendMessageW(u.window, WM_COMMAND, MAKELONG(2010, LBN_SELCHANGE), 0);
        ze::ui::QueueMessageBoxAnswer(IDYES);
        ze::ui::PressButton(u.window, 2052);
        ze::ui::PressButton(u.window, IDOK);
      });
      ze::ui::PressButton(d, 650);
      ze::ui::PressButton(d, IDOK);
    });
  });
  const auto lines = Ini();
  EXPECT_EQ(ValueOf(lines, "PaperEntry"), "285,540,286,");
  EXPECT_EQ(ValueOf(lines, "numDefine"), "3");
  EXPECT_EQ(ValueOf(lines, "Paper540"), "First,2100,2970,0,0");
  EXPECT_EQ(ValueOf(lines, "Paper286"), "Second,1000,2000,0,0");
  EXPECT_EQ(ValueOf(lines, "Paper539"), "");
  EXPECT_EQ(ValueOf(lines, "UpdateNo"), "6");
  EXPECT_NE(As(out).pub.dmPaperSize.get(), 539);
  EXPECT_EQ(As(out).pub.dmPaperSize.get(), As(dm_).pub.dmPaperSize.get());
  ExpectMergesUnchanged(out);
}

// Cancel puts back what the paper feed dialog changed, but a user paper
// list it stored stays stored: the document paper keeps the size and the
// envelope flag its stored record now gives it.
TEST_F(ZehsUiSetupTest, CancelAfterStoringUserPapersKeepsTheirPaper) {
  WriteUserPapers("numDefine=1\nPaperEntry=539,\nPaper539=Mine,2000,2800,0,0\nUpdateNo=4\n");
  Open();
  std::vector<BYTE> in = dm_;
  As(in).pub.dmPaperSize.set(539);
  As(in).pub.dmOrientation.set(1);
  As(in).pub.dmPaperWidth.set(2000);
  As(in).pub.dmPaperLength.set(2800);
  As(in).userDefPaper.set(0);
  const SHORT switchA = As(in).autoTray.get();
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      ze::ui::PressButton(d, 631);
      ze::ui::QueueDialogAnswerFor(2000, [](const ze::ui::ModalDialog& u) {
        ASSERT_EQ(ListData(u.window, 2010), (std::vector<LONG_PTR>{285, 539}));
        ASSERT_TRUE(ze::ui::ChooseListItem(u.window, 2010, 1));
        Type(u.window, 2014, u"220.0");
        Type(u.window, 2016, u"300.0");
        ze::ui::PressButton(u.window, 2042);  // an envelope
        ze::ui::PressButton(u.window, 2051);
        ze::ui::PressButton(u.window, IDOK);
      });
      ze::ui::PressButton(d, 650);
      ze::ui::PressButton(d, IDCANCEL);
    });
  });
  EXPECT_EQ(ValueOf(Ini(), "Paper539"), "Mine,2200,3000,1,0");
  EXPECT_EQ(As(out).autoTray.get(), switchA) << "the dialog's own change undone";
  EXPECT_EQ(As(out).pub.dmPaperSize.get(), 539);
  EXPECT_EQ(As(out).pub.dmPaperWidth.get(), 2200);
  EXPECT_EQ(As(out).pub.dmPaperLength.get(), 3000);
  EXPECT_EQ(As(out).userDefPaper.get(), 1);
}

// Without memory for the new list nothing is written and the user is told.
TEST_F(ZehsUiSetupTest, UserPapersNotStoredWithoutMemory) {
  Open();
  const std::string before = Value("PaperEntry");
  Run(&dm_, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      ze::ui::QueueDialogAnswerFor(2000, [](const ze::ui::ModalDialog& u) {
        AddPaper(u.window, u"First", u"210.0", u"297.0");
        // The dialog's order list first, then the store's new list.
        ze::testing::FailAllocations(ze::testing::kGlobalAlloc, 1, 1);
        ze::ui::PressButton(u.window, IDOK);
      });
      ze::ui::TakeMessageBoxes();
      ze::ui::PressButton(d, 650);
      const auto boxes = ze::ui::TakeMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, u"Not enough memory: the user papers were not stored.");
      ze::ui::PressButton(d, IDOK);
    });
  });
  EXPECT_EQ(ze::testing::PendingAllocationFailures(), 0);
  EXPECT_EQ(Value("PaperEntry"), before);
  EXPECT_EQ(Value("Paper286"), "<missing>");
}

// The Strata form of the user paper dialog: two empty size fields switch
// units without a word; the first paper the module stores is 285.
TEST_F(ZehsUiSetupTest, FirstUserPaperAndTheEmptyUnitSwitch) {
  // Without the driver's own predefined paper.
  EditDriverFile("ZEHSCOMN.DAT", "Paper285=Banner,2100,9000,0,0", "");
  EditDriverFile("ZEHSCOMN.DAT", "numDefine=1\nPaperEntry=285,", "numDefine=0\nPaperEntry=");
  Open();
  ze::ui::TakeMessageBoxes();
  Run(&dm_, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      ze::ui::QueueDialogAnswerFor(2000, [](const ze::ui::ModalDialog& u) {
        EXPECT_TRUE(ListData(u.window, 2010).empty());
        EXPECT_EQ(Text(u.window, 2014), u"");
        EXPECT_EQ(IsDlgButtonChecked(u.window, 2031), BST_CHECKED);
        ze::ui::PressButton(u.window, 2032);
        EXPECT_EQ(IsDlgButtonChecked(u.window, 2032), BST_CHECKED);
        EXPECT_EQ(Text(u.window, 2014), u"");
        AddPaper(u.window, u"Inch", u"8.00", u"10.00");
        ze::ui::PressButton(u.window, IDOK);
      });
      ze::ui::PressButton(d, 650);
      ze::ui::PressButton(d, IDOK);
    });
  });
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  EXPECT_EQ(Value("PaperEntry"), "285,");
  EXPECT_EQ(Value("Paper285"), "Inch,2032,2540,0,1");
}

// The name of a saved setting is kept as typed, a trailing blank too.
TEST_F(ZehsUiSetupTest, SettingNameKeepsATrailingBlank) {
  Open();
  std::vector<BYTE> out = Run(&dm_, [&](HWND page) {
    ze::ui::QueueDialogAnswerFor(2100, [](const ze::ui::ModalDialog& d) {
      Type(d.window, 2111, u"Mine ");
      ze::ui::PressButton(d.window, IDOK);
    });
    ASSERT_TRUE(ze::ui::PressButton(page, 142));
    EXPECT_EQ(Text(page, 141), u"Mine ");
  });
  std::u16string name;
  for (size_t i = 0; i < 32; ++i) {
    const char16_t c = static_cast<char16_t>(Word(out, 1118 + 2 * i));
    if (!c) break;
    name += c;
  }
  EXPECT_EQ(name, u"Mine ");
  EXPECT_GE(Word(out, 1116), 2);
}

// A scripted sheet through drvui: the setup page, its paper feed dialog and
// the user paper list, the DEVMODE written and the INI stored.
TEST_F(ZehsUiSetupTest, ScriptedSheetThroughDrvui) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_TRUE(bin && *bin);
  const std::string script = root_ + "/sheet.txt", out = root_ + "/out.dm";
  std::ofstream(script) << "paper 8\n"
                           "select 121 4\n"
                           "dialog 2000 type 2012 Card; type 2014 100.0; type 2016 148.0; press 2050; press 1\n"
                           "dialog 600 press 611; press 643; press 650; press 1\n"
                           "press 117\n"
                           "accept\n";
  const std::string command = "ZE_MACHINE_ROOT='" + root_ + "/machine' '" + bin + "/drvui' sheet '" + folder_ +
                              "' --script '" + script + "' -o '" + out + "' > '" + root_ + "/drvui.txt' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream f(out, std::ios::binary);
  std::vector<BYTE> dm((std::istreambuf_iterator<char>(f)), {});
  ASSERT_EQ(dm.size(), 1868u);
  EXPECT_EQ(As(dm).pub.dmPaperSize.get(), 8);
  EXPECT_EQ(As(dm).pagesPerSheet.get(), 4);
  EXPECT_EQ(As(dm).nupColumns.get(), 2);
  EXPECT_EQ(As(dm).fitPageFlags.get() & 1, 1u);
  EXPECT_EQ(As(dm).paperCheckFlags.get() & 0x4, 0x4);
  EXPECT_EQ(Value("Paper286"), "Card,1000,1480,0,0");
  EXPECT_EQ(Value("PaperEntry"), "285,286,");
}

// drvui's pictures of the pages: the setup page with its layout preview
// and printer picture as they are drawn, which Pillow reads.
TEST_F(ZehsUiSetupTest, DrvuiWritesThePagesPictures) {
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_TRUE(bin && *bin);
  const std::string script = root_ + "/sheet.txt", dir = root_ + "/png";
  std::ofstream(script) << "select 121 4\naccept\n";
  const std::string command = "ZE_MACHINE_ROOT='" + root_ + "/machine' '" + bin + "/drvui' sheet '" + folder_ +
                              "' --script '" + script + "' --png '" + dir + "' > '" + root_ + "/drvui.txt' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* name : {"page0.png"}) {
    const ze::testing::DecodedPng png = ze::testing::DecodeWithPillow(dir + "/" + name);
    ASSERT_GT(png.width, 0) << name;
    ASSERT_GT(png.height, 0) << name;
    // More than a blank face: something is drawn.
    std::vector<unsigned char> first(png.bytes.begin(), png.bytes.begin() + 3);
    bool drawn = false;
    for (size_t i = 0; i + 3 <= png.bytes.size() && !drawn; i += 3)
      drawn = !std::equal(first.begin(), first.end(), png.bytes.begin() + static_cast<long>(i));
    EXPECT_TRUE(drawn) << name;
  }
}

// A model with the custom envelope opens 1901 for the custom size; its
// envelope choice goes into 464 and 450.
TEST_F(ZehsUiSetupTest, CustomEnvelopeDialog) {
  EditDriverFile("ZEHS7200.DEF", "PaperSize_inch=3,4,5,0,6,7,8,10,12", "PaperSize_inch=3,4,5,0,6,7,8,10,12,14");
  Open();
  UINT opened = 0;
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
    opened = d.template_id;
    ze::ui::PressButton(d.window, 1942);
    ze::ui::PressButton(d.window, IDOK);
  });
  std::vector<BYTE> out = Run(&dm_, [&](HWND page) {
    const std::vector<LONG_PTR> papers = Data(page, 112);
    EXPECT_EQ(std::find(papers.begin(), papers.end(), 264), papers.end()) << "the custom envelope is not listed";
    ASSERT_TRUE(Choose(page, 112, 256));
  });
  EXPECT_EQ(opened, 1901u);
  EXPECT_EQ(As(out).pub.dmPaperSize.get(), 256);
  EXPECT_EQ(As(out).paperKind.get(), 1);
  EXPECT_EQ(As(out).userDefPaper.get(), 1);
}

// Every id from 285 to 540 in use: a new paper is refused with 1916 and
// nothing is written; the papers the dialog could not list stay stored.
TEST_F(ZehsUiSetupTest, AFullIdRangeRefusesANewPaper) {
  std::string body = "numDefine=256\nPaperEntry=";
  for (int id = 285; id <= 540; ++id) body += std::to_string(id) + ",";
  body += "\n";
  for (int id = 285; id <= 540; ++id) body += "Paper" + std::to_string(id) + "=P" + std::to_string(id) + ",2000,2800,0,0\n";
  WriteUserPapers(body + "UpdateNo=1\n");
  // The driver's predefined paper would be merged in first.
  EditDriverFile("ZEHSCOMN.DAT", "Paper285=Banner,2100,9000,0,0", "");
  EditDriverFile("ZEHSCOMN.DAT", "numDefine=1\nPaperEntry=285,", "numDefine=0\nPaperEntry=");
  Open();
  ASSERT_EQ(Value("PaperEntry").size(), 256u * 4);
  const auto before = Ini();
  ze::ui::TakeMessageBoxes();
  Run(&dm_, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      ze::ui::QueueDialogAnswerFor(2000, [](const ze::ui::ModalDialog& u) {
        EXPECT_EQ(ListData(u.window, 2010).size(), 32u);
        ze::ui::PressButton(u.window, 2052);  // room in the list, none among the ids
        AddPaper(u.window, u"New", u"210.0", u"297.0");
        ze::ui::PressButton(u.window, IDOK);
      });
      ze::ui::QueueMessageBoxAnswer(IDYES);
      ze::ui::PressButton(d, 650);
      ze::ui::PressButton(d, IDOK);
    });
  });
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);  // the delete question, then the refusal
  EXPECT_EQ(boxes[1].text, u"No more papers can be added.");
  const auto after = Ini();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].value, before[i].value) << after[i].key;
}

// More stored papers than the dialog lists: the ones beyond the first 32
// stay stored when the list is committed.
TEST_F(ZehsUiSetupTest, PapersBeyondTheListedOnesStay) {
  std::string body = "numDefine=40\nPaperEntry=";
  for (int id = 300; id < 340; ++id) body += std::to_string(id) + ",";
  body += "\n";
  for (int id = 300; id < 340; ++id) body += "Paper" + std::to_string(id) + "=P" + std::to_string(id) + ",2000,2800,0,0\n";
  WriteUserPapers(body + "UpdateNo=1\n");
  EditDriverFile("ZEHSCOMN.DAT", "Paper285=Banner,2100,9000,0,0", "");
  EditDriverFile("ZEHSCOMN.DAT", "numDefine=1\nPaperEntry=285,", "numDefine=0\nPaperEntry=");
  Open();
  Run(&dm_, [&](HWND page) {
    OpenPaperFeed(page, [&](HWND d) {
      ze::ui::QueueDialogAnswerFor(2000, [](const ze::ui::ModalDialog& u) {
        ASSERT_EQ(ListData(u.window, 2010).size(), 32u);
        ze::ui::QueueMessageBoxAnswer(IDYES);
        ze::ui::PressButton(u.window, 2052);
        AddPaper(u.window, u"New", u"210.0", u"297.0");
        ze::ui::PressButton(u.window, IDOK);
      });
      ze::ui::PressButton(d, 650);
      ze::ui::PressButton(d, IDOK);
    });
  });
  std::string want;
  for (int id = 301; id < 340; ++id) want += std::to_string(id) + ",";
  // The new paper counts on from the highest id; the deleted 300 is gone.
  EXPECT_EQ(Value("PaperEntry"), want.substr(0, 31 * 4) + "340," + want.substr(31 * 4));
  EXPECT_EQ(Value("numDefine"), "40");
  EXPECT_EQ(Value("Paper340"), "New,2100,2970,0,0");
}

// The rules behind the lists, on the page's own functions: the long-edge
// feed box and the gutter edges.
TEST_F(ZehsUiSetupTest, LongEdgeBoxAndGutterItems) {
  Open();
  using StepFn = int(WINAPI*)(const BYTE*, int, DWORD, LONG*, int);
  auto step = ze::ProcAddress<StepFn>(ui_, "StrataSetupStep");
  ASSERT_NE(step, nullptr);
  struct LongEdge {
    SHORT paper, source;
    bool fit, a3;
    int offered;
  } longEdge[] = {{9, 4, false, true, 1},   {1, 257, false, true, 1}, {13, 4, false, true, 1},
                  {8, 4, false, true, 0},   {9, 1, false, true, 0},   {9, 4, false, false, 0},
                  {8, 4, true, true, 1}};  // the output paper (A4) counts under fit to page
  for (const LongEdge& c : longEdge) {
    std::vector<BYTE> dm = dm_;
    As(dm).pub.dmPaperSize.set(c.paper);
    As(dm).pub.dmDefaultSource.set(c.source);
    As(dm).fitPageFlags.set(c.fit ? 1 : 0);
    As(dm).fitPaperSize.set(9);
    EXPECT_EQ(step(dm.data(), 0, c.a3 ? ~0u : 0u, nullptr, 0), c.offered) << c.paper << " from " << c.source;
  }
  struct Gutter {
    const char* name;
    SHORT duplex;
    LONG layout;
    DWORD finishing;
    std::vector<LONG> items;
  } gutters[] = {{"one-sided", 1, 0, 0, {0, 1, 2, 3, 4}},   {"long edge", 2, 0, 0, {0, 1, 3}},
                 {"short edge", 3, 0, 0, {0, 2, 4}},       {"booklet", 1, 1, 0, {0, 5}},
                 {"first finishing group", 1, 0, 0x10000, {0, 1}},
                 {"second finishing group", 1, 0, 0x20000, {0, 2}}};
  for (const Gutter& g : gutters) {
    std::vector<BYTE> dm = dm_;
    As(dm).pub.dmDuplex.set(g.duplex);
    As(dm).dwFinishingMode.set(g.layout);
    As(dm).finishingOption.set(g.finishing);
    LONG items[8] = {};
    const int n = step(dm.data(), 2, ~0u, items, 8);
    EXPECT_EQ(std::vector<LONG>(items, items + std::max(n, 0)), g.items) << g.name;
  }
}

namespace {

// The page layout dialog of the setup page's button 122, played by `steps`.
void OpenPageLayout(HWND page, const std::function<void(HWND)>& steps) {
  ze::ui::QueueDialogAnswerFor(700, [steps](const ze::ui::ModalDialog& d) { steps(d.window); });
  ASSERT_TRUE(ze::ui::PressButton(page, 122));
}

std::vector<LONG_PTR> ComboData(HWND dialog, int id) {
  std::vector<LONG_PTR> out;
  const LRESULT n = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) out.push_back(SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  return out;
}

}  // namespace

// Two pages per sheet lie side by side on a custom paper wider than long
// (the custom size, not the paper fields, decides) and one above the
// other on A4; the gutter edges of short-edge duplex change places on the
// wide paper.
TEST_F(ZehsUiSetupTest, PageLayoutGridAndGutterEdgesFollowThePaper) {
  EditDriverFile("ZEHS7200.DEF", "[PRINTERINFO]\n", "[PRINTERINFO]\nWideUserDefinePaper=Yes\n");
  Open();
  SetPrinterData(u"DeviceOption", 0x8);
  struct Case {
    const char* name;
    SHORT paper, width, length;
    LONG columns, rows;
    std::vector<LONG_PTR> shortEdgeGutters;
  } cases[] = {{"wide custom", 256, 2100, 1480, 2, 1, {0, 1, 3}}, {"A4", 9, 2100, 2970, 1, 2, {0, 2, 4}}};
  for (const Case& c : cases) {
    std::vector<BYTE> in = dm_;
    As(in).pub.dmPaperSize.set(c.paper);
    As(in).customWidth.set(c.width);
    As(in).customLength.set(c.length);
    As(in).pub.dmPaperWidth.set(c.width);
    As(in).pub.dmPaperLength.set(c.length);
    As(in).pub.dmDuplex.set(3);
    As(in).finishingOption.set(0);
    std::vector<LONG_PTR> gutters;
    std::vector<BYTE> out = Run(&in, [&](HWND page) {
      OpenPageLayout(page, [&](HWND d) {
        ASSERT_TRUE(ze::ui::ChooseComboItem(d, 721, 1));  // 2 pages per sheet
        gutters = ComboData(d, 730);
        ze::ui::PressButton(d, IDOK);
      });
    });
    EXPECT_EQ(As(out).pagesPerSheet.get(), 2) << c.name;
    EXPECT_EQ(As(out).nupColumns.get(), c.columns) << c.name;
    EXPECT_EQ(As(out).nupRows.get(), c.rows) << c.name;
    EXPECT_EQ(gutters, c.shortEdgeGutters) << c.name;
    ExpectMergesUnchanged(out);
  }
}

// Cancel puts back the layout block and the six gutter words at 890-901;
// OK keeps them and the setup page shows the new layout (4 pages per
// sheet at position 3 without the duplex unit's booklet entry).
TEST_F(ZehsUiSetupTest, PageLayoutCancelRestoresAndOkShowsTheLayout) {
  Open();
  SetPrinterData(u"DeviceOption", 0x0);
  std::vector<BYTE> in = dm_;
  As(in).pub.dmDuplex.set(1);
  As(in).finishingOption.set(0);
  const std::vector<BYTE> untouched = Run(&in, [](HWND) {});
  auto change = [](HWND d) {
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 721, 2));  // 4 pages per sheet
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 730, 1));  // a gutter on the first edge offered
    // The sheet shows inches in this locale: 0.50 in stores 127.
    EXPECT_EQ(Text(d, 752), u"inch");
    Type(d, 750, u"0.50");
  };
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    OpenPageLayout(page, [&](HWND d) {
      change(d);
      ze::ui::PressButton(d, IDCANCEL);
    });
  });
  for (size_t i = 220; i < 420; ++i) EXPECT_EQ(out[i], untouched[i]) << "byte " << i;
  for (size_t i = 890; i < 902; ++i) EXPECT_EQ(out[i], untouched[i]) << "byte " << i;

  LRESULT shown = -1;
  out = Run(&in, [&](HWND page) {
    OpenPageLayout(page, [&](HWND d) {
      change(d);
      ze::ui::PressButton(d, IDOK);
    });
    shown = SendDlgItemMessageW(page, 121, CB_GETCURSEL, 0, 0);
  });
  EXPECT_EQ(As(out).pagesPerSheet.get(), 4);
  EXPECT_EQ(As(out).bandArea.get() & 0x10, 0x10);
  EXPECT_EQ(As(out).bandWidth.get(), 127);
  EXPECT_EQ(As(out).bandWidthNup.get(), 127);
  EXPECT_EQ(shown, 3);
  ExpectMergesUnchanged(out);
}

// A second sheet's page layout dialog opened over the first one's and
// closed again leaves the first dialog its own request: the first one's
// choice after it reaches its own sheet, and the other sheet keeps what
// its dialog did.
TEST_F(ZehsUiSetupTest, APageLayoutDialogKeepsItsRequestWhileAnotherSheetsComesAndGoes) {
  Open();
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    std::vector<BYTE> other;
    const std::vector<BYTE> out = Run(&dm_, [&](HWND page) {
      OpenPageLayout(page, [&](HWND d) {
        other = Run(&dm_, [&](HWND otherPage) {
          OpenPageLayout(otherPage, [&](HWND e) {
            ASSERT_TRUE(ze::ui::ChooseComboItem(e, 721, 1));  // 2 pages per sheet
            ze::ui::PressButton(e, secondEnd);
          });
        });
        ASSERT_TRUE(ze::ui::ChooseComboItem(d, 721, 2));  // 4 pages per sheet
        ze::ui::PressButton(d, IDOK);
      });
    });
    EXPECT_EQ(As(out).pagesPerSheet.get(), 4);
    EXPECT_EQ(As(other).pagesPerSheet.get(), secondEnd == IDOK ? 2 : 1);
  }
}

// A right-click opens the control's popup, F1 none; the help button and
// the custom poster dialog's help take the module's topics; the custom
// poster's grid is stored on OK of both dialogs.
TEST_F(ZehsUiSetupTest, PageLayoutHelpAndCustomPoster) {
  EditDriverFile("../printer.ini", "DataFile=ZEHSDATA.DLL\n", "DataFile=ZEHSDATA.DLL\nHelpFile=ZEHS.CHM\n");
  std::ofstream(folder_ + "/driver/ZEHS.CHM") << "help";
  Open();
  std::vector<BYTE> in = dm_;
  As(in).dwFinishingMode.set(2);  // poster
  As(in).enlarge.set(3);  // the custom poster
  std::vector<ze::ui::HelpCall> help;
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    OpenPageLayout(page, [&](HWND d) {
      ze::ui::TakeHelpCalls();
      SendMessageW(d, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(d, 721)), 0);
      HELPINFO info{sizeof info, HELPINFO_WINDOW, 721, GetDlgItem(d, 721), 0, {0, 0}};
      SendMessageW(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      ze::ui::PressButton(d, 50);
      ze::ui::QueueDialogAnswerFor(800, [&](const ze::ui::ModalDialog& p) {
        ASSERT_TRUE(ze::ui::ChooseComboItem(p.window, 822, 2));
        ASSERT_TRUE(ze::ui::ChooseComboItem(p.window, 824, 1));
        ze::ui::PressButton(p.window, 50);
        HELPINFO poster{sizeof poster, HELPINFO_WINDOW, 822, GetDlgItem(p.window, 822), 0, {0, 0}};
        SendMessageW(p.window, WM_HELP, 0, reinterpret_cast<LPARAM>(&poster));
        ze::ui::PressButton(p.window, IDOK);
      });
      ze::ui::PressButton(d, 762);
      help = ze::ui::TakeHelpCalls();
      ze::ui::PressButton(d, IDOK);
    });
  });
  std::vector<ULONG_PTR> topics;
  for (const auto& h : help) topics.push_back(h.data);
  EXPECT_EQ(topics, (std::vector<ULONG_PTR>{5080, 5120, 5340, 5342}));
  EXPECT_EQ(As(out).cstmX.get(), 3);
  EXPECT_EQ(As(out).cstmY.get(), 2);
}
