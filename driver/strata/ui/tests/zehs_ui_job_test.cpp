// The job options page and its advanced dialog driven through the document
// sheet as the host opens it, on a copy of the sample printer: the controls
// the page shows and the DEVMODE the sheet hands back.

#include "driver/strata/ui/tests/zehs_ui_sheet_fixture.h"

#include <algorithm>

#include "driver/core/tests/oracle.h"
#include "platform/gdi/gdi.h"

namespace {
class ZehsUiJobTest : public StrataSheetTest {};
}  // namespace

// A model with the two middle qualities shows only the pair; 600 dpi with
// the stored code -2 checks its second button.
TEST_F(ZehsUiJobTest, TwoQualitiesShowOnlyThePair) {
  EditDriverFile("ZEHS7200.DEF", "QualityType=3,2,1,0", "QualityType=-1,2,1,-1");
  Open();
  std::vector<BYTE> in = dm_;
  As(in).pub.dmPrintQuality.set(600);
  As(in).uiQuality.set(-2);
  Run(&in, [](HWND page) {
    EXPECT_TRUE(Shown(page, 236));
    EXPECT_TRUE(Shown(page, 237));
    for (int id : {212, 213, 214, 215, 216, 217, 218}) EXPECT_FALSE(Shown(page, id)) << id;
    EXPECT_TRUE(Checked(page, 237));
    EXPECT_FALSE(Checked(page, 236));
  });
}

// Copies and zoom outside their ranges keep the page with the warning;
// numbers within them are what the sheet hands back.
TEST_F(ZehsUiJobTest, CopiesAndZoomOutOfRangeKeepThePage) {
  Open();
  struct Case {
    const char16_t* copies;
    const char16_t* zoom;
    LONG_PTR kept;
  };
  const Case cases[] = {{u"0", u"100", 1}, {u"1000", u"100", 1}, {u"2", u"24", 1}, {u"2", u"401", 1}, {u"12", u"25", 0}};
  for (const Case& c : cases) {
    std::vector<BYTE> out = Run(&dm_, [&](HWND page) {
      if (!Enabled(page, 252)) {
        ASSERT_TRUE(ze::ui::PressButton(page, 254));  // zoom on
      }
      ASSERT_TRUE(Enabled(page, 252));
      // As pasted: the edits take only three characters typed.
      SetDlgItemTextW(page, 227, c.copies);
      SetDlgItemTextW(page, 252, c.zoom);
      ze::ui::TakeMessageBoxes();
      EXPECT_EQ(Leave(page), c.kept) << GetDlgItemInt(page, 227, nullptr, FALSE) << " " << GetDlgItemInt(page, 252, nullptr, FALSE);
      EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), c.kept ? 1u : 0u);
      if (c.kept) {
        Type(page, 227, u"3");
        Type(page, 252, u"50");
        EXPECT_EQ(Leave(page), 0);
      }
    });
    EXPECT_EQ(As(out).pub.dmCopies.get(), c.kept ? 3 : 12);
    EXPECT_EQ(As(out).scalePercent.get(), c.kept ? 50 : 25);
  }
}

// The up-down steps wrap at the ends of the range.
TEST_F(ZehsUiJobTest, CopiesSpinWrapsAtTheEnds) {
  Open();
  Run(&dm_, [](HWND page) {
    Type(page, 227, u"999");
    ASSERT_TRUE(ze::ui::Scroll(page, 228, SB_LINEUP));
    EXPECT_EQ(GetDlgItemInt(page, 227, nullptr, FALSE), 1u);
    ASSERT_TRUE(ze::ui::Scroll(page, 228, SB_LINEDOWN));
    EXPECT_EQ(GetDlgItemInt(page, 227, nullptr, FALSE), 999u);
  });
}

// The finishing list carries the punch family's codes; a punch code the
// option check refuses (short-edge duplex in force, no conflict prompt
// here) leaves the code, duplex and gutter as they were.
TEST_F(ZehsUiJobTest, RefusedPunchCodeChangesNothing) {
  Open();
  SetPrinterData(u"DeviceOption", 0x9);
  std::vector<BYTE> in = dm_;
  As(in).pub.dmDuplex.set(3);
  As(in).bandArea.set(19);
  As(in).bandAreaNup.set(19);
  int listed = 0;
  std::u16string reason;
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    ASSERT_EQ(Data(page, 245), (std::vector<LONG_PTR>{0, 1, 0x100001, 0x100000, 0x200000}));
    ASSERT_TRUE(Shown(page, 245));
    // The conflict dialog names the finishing change and lists what would
    // have to change; Cancel keeps everything.
    ze::ui::QueueDialogAnswerFor(2200, [&](const ze::ui::ModalDialog& d) {
      listed = static_cast<int>(SendDlgItemMessageW(d.window, 2212, LVM_GETITEMCOUNT, 0, 0));
      WCHAR text[256] = {};
      GetDlgItemTextW(d.window, 2211, text, 256);
      reason = text;
      ze::ui::PressButton(d.window, IDCANCEL);
    });
    ASSERT_TRUE(ze::ui::ChooseComboItem(page, 245, 3));
    EXPECT_EQ(SendDlgItemMessageW(page, 245, CB_GETCURSEL, 0, 0), 0);
  });
  EXPECT_GT(listed, 0);
  EXPECT_EQ(reason, u"The Finishing setting cannot be used with the settings below.");
  EXPECT_EQ(As(out).finishingOption.get(), 0u);
  EXPECT_EQ(As(out).pub.dmDuplex.get(), 3);
  EXPECT_EQ(As(out).bandArea.get(), 19);
  EXPECT_EQ(As(out).bandAreaNup.get(), 19);
}

// Another sheet's conflict dialog, over another refused change, opened over
// the first and closed again leaves the first the actions it worked out:
// the first one's OK makes its DEVMODE what it makes alone, and the other
// sheet gets its own paper only by its own OK.
TEST_F(ZehsUiJobTest, AConflictDialogKeepsItsActionsWhileAnotherSheetsComesAndGoes) {
  Open();
  SetPrinterData(u"DeviceOption", 0x9);
  std::vector<BYTE> in = dm_;
  As(in).pub.dmDuplex.set(3);
  auto punch = [](HWND page) { ASSERT_TRUE(ze::ui::ChooseComboItem(page, 245, 3)); };
  ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDOK); });
  const std::vector<BYTE> alone = Run(&in, punch);
  ASSERT_EQ(As(alone).finishingOption.get(), 0x100000u);
  ASSERT_NE(As(alone).pub.dmDuplex.get(), 3);
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    std::vector<BYTE> second;
    std::vector<BYTE> out = Run(&in, [&](HWND page) {
      ze::ui::QueueDialogAnswerFor(2200, [&](const ze::ui::ModalDialog& d) {
        // The other printer's sheet without the finisher, which would not
        // list the postcard; its setup page as the setup tests open it.
        SetPrinterData(u"DeviceOption", 0x8);
        activate_ = false;
        second = Run(&dm_, [&](HWND other) {
          ze::ui::QueueDialogAnswerFor(2200, [&](const ze::ui::ModalDialog& e) { ze::ui::PressButton(e.window, secondEnd); });
          const std::vector<LONG_PTR> papers = Data(other, 112);
          const auto postcard = std::find(papers.begin(), papers.end(), 69);
          ASSERT_NE(postcard, papers.end());
          ASSERT_TRUE(ze::ui::ChooseComboItem(other, 112, static_cast<int>(postcard - papers.begin())));
        }, true, 112);
        activate_ = true;
        SetPrinterData(u"DeviceOption", 0x9);
        ze::ui::PressButton(d.window, IDOK);
      });
      punch(page);
    });
    EXPECT_TRUE(out == alone);
    EXPECT_EQ(As(second).pub.dmPaperSize.get() == 69, secondEnd == IDOK);
  }
}

// A cancelled job type dialog puts the job type back and the check on
// 221; later clicks open nothing until 221 is clicked again.
TEST_F(ZehsUiJobTest, CancelledJobTypeDialogRestoresNormalPrint) {
  Open();
  SetPrinterData(u"DeviceOption", 0x2);
  std::vector<BYTE> in = dm_;
  As(in).jobType.set(0);
  As(in).jobTypeOption.set(0x2);
  int opened = 0;
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    ze::ui::QueueDialogAnswerFor(1100, [&](const ze::ui::ModalDialog& d) {
      ++opened;
      ze::ui::PressButton(d.window, IDCANCEL);
    });
    ASSERT_TRUE(ze::ui::PressButton(page, 223));
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(Checked(page, 221));
    EXPECT_FALSE(Checked(page, 223));
    for (int id : {222, 223, 224}) ASSERT_TRUE(ze::ui::PressButton(page, id));
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(ze::ui::PressButton(page, 221));
    ze::ui::QueueDialogAnswerFor(1100, [&](const ze::ui::ModalDialog& d) {
      ++opened;
      ze::ui::PressButton(d.window, IDCANCEL);
    });
    ASSERT_TRUE(ze::ui::PressButton(page, 222));
    EXPECT_EQ(opened, 2);
  });
  EXPECT_EQ(As(out).jobType.get(), 0);
}

// A job type dialog cancelled on one sheet's page leaves another sheet's
// page, open at the same time, still asking.
TEST_F(ZehsUiJobTest, ACancelledJobTypeDialogOnOneSheetLeavesTheOtherAsking) {
  Open();
  SetPrinterData(u"DeviceOption", 0x2);
  std::vector<BYTE> in = dm_;
  As(in).jobType.set(0);
  As(in).jobTypeOption.set(0x2);
  int opened = 0;
  auto cancel = [&](const ze::ui::ModalDialog& d) {
    ++opened;
    ze::ui::PressButton(d.window, IDCANCEL);
  };
  Run(&in, [&](HWND page) {
    ze::ui::QueueDialogAnswerFor(1100, cancel);
    ASSERT_TRUE(ze::ui::PressButton(page, 223));
    EXPECT_EQ(opened, 1);
    std::vector<BYTE> second = Run(&in, [&](HWND other) {
      ze::ui::QueueDialogAnswerFor(1100, cancel);
      ASSERT_TRUE(ze::ui::PressButton(other, 222));
      EXPECT_EQ(opened, 2) << "the other sheet's page asks";
      EXPECT_TRUE(Checked(other, 221));
    });
    EXPECT_EQ(As(second).jobType.get(), 0);
  }, false);
}

// A font dialog of another sheet, opened over the first and closed again,
// leaves the first its request: the first one's switch after it and its OK
// reach its own sheet's DEVMODE.
TEST_F(ZehsUiJobTest, AFontDialogKeepsItsRequestWhileAnotherSheetsComesAndGoes) {
  constexpr int kUseTable = 1613;
  EditDriverFile("ZEHS7200.DEF", "ResidentFont=No", "ResidentFont=Yes");
  Open();
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    std::vector<BYTE> in = dm_;
    As(in).fontSubstitution.set(0);
    std::vector<BYTE> second;
    std::vector<BYTE> out = Run(&in, [&](HWND page) {
      ze::ui::QueueDialogAnswerFor(1600, [&](const ze::ui::ModalDialog& d) {
        second = Run(&in, [&](HWND other) {
          ze::ui::QueueDialogAnswerFor(1600, [&](const ze::ui::ModalDialog& e) {
            ze::ui::PressButton(e.window, kUseTable);
            ze::ui::PressButton(e.window, secondEnd);
          });
          ASSERT_TRUE(ze::ui::PressButton(other, 441));
        });
        ze::ui::PressButton(d.window, kUseTable);
        ze::ui::PressButton(d.window, IDOK);
      });
      ASSERT_TRUE(ze::ui::PressButton(page, 441));
    });
    EXPECT_EQ(As(out).fontSubstitution.get(), 1);
    EXPECT_EQ(As(second).fontSubstitution.get(), secondEnd == IDOK ? 1 : 0);
  }
}

// Without the installed job-type option the job type is forced to 0.
TEST_F(ZehsUiJobTest, JobTypeNeedsTheInstalledOption) {
  Open();
  SetPrinterData(u"DeviceOption", 0x0);
  std::vector<BYTE> in = dm_;
  As(in).jobType.set(2);
  std::vector<BYTE> out = Run(&in, [](HWND page) {
    EXPECT_TRUE(Checked(page, 221));
    EXPECT_FALSE(Enabled(page, 223));
  });
  EXPECT_EQ(As(out).jobType.get(), 0);
}

// The advanced dialog: a level of -3 shows the sign unchecked, the bar at
// its third position and the level items disabled; the hidden item shows
// only with Ctrl, Alt and Shift held; OK writes the working copy back.
TEST_F(ZehsUiJobTest, AdvancedDialogLevelAndHiddenItem) {
  Open();
  std::vector<BYTE> in = dm_;
  As(in).prDensity.set(-3);
  for (bool held : {false, true}) {
    std::vector<BYTE> out = Run(&in, [&](HWND page) {
      for (int key : {VK_CONTROL, VK_MENU, VK_SHIFT}) ze::ui::SetKeyDown(key, held);
      ze::ui::QueueDialogAnswerFor(1201, [&](const ze::ui::ModalDialog& d) {
        EXPECT_EQ(Shown(d.window, 2794), held);
        EXPECT_FALSE(Checked(d.window, 1236));
        EXPECT_EQ(ze::ui::SpinPosition(d.window, 1237), 2);
        for (int id : {1237, 1238, 1239}) EXPECT_FALSE(Enabled(d.window, id)) << id;
        if (held) {
          ze::ui::PressButton(d.window, IDCANCEL);
          return;
        }
        ASSERT_TRUE(ze::ui::PressButton(d.window, 1236));
        EXPECT_TRUE(Enabled(d.window, 1237));
        ASSERT_TRUE(ze::ui::PressButton(d.window, 1225));
        ze::ui::PressButton(d.window, IDOK);
      });
      ASSERT_TRUE(ze::ui::PressButton(page, 262));
    });
    EXPECT_EQ(As(out).prDensity.get(), held ? -3 : 3);
    EXPECT_EQ((As(out).detailFlags.get() & 0x8) != 0, held ? (As(in).detailFlags.get() & 0x8) != 0
                                                           : (As(in).detailFlags.get() & 0x8) == 0);
  }
}

// Another sheet's advanced dialog opened over the first and closed again,
// by OK or Cancel, leaves the first its own sheet and working copy: the
// first one's switches and OK reach its own DEVMODE, with its own values.
TEST_F(ZehsUiJobTest, AnAdvancedDialogKeepsItsSheetWhileAnotherComesAndGoes) {
  Open();
  std::vector<BYTE> in = dm_;
  As(in).prDensity.set(-3);
  const WORD detail = As(in).detailFlags.get();
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    std::vector<BYTE> second;
    std::vector<BYTE> out = Run(&in, [&](HWND page) {
      ze::ui::QueueDialogAnswerFor(1201, [&](const ze::ui::ModalDialog& d) {
        ASSERT_TRUE(ze::ui::PressButton(d.window, 1225));
        second = Run(&in, [&](HWND other) {
          ze::ui::QueueDialogAnswerFor(1201, [&](const ze::ui::ModalDialog& e) {
            ze::ui::PressButton(e.window, 1236);
            ze::ui::PressButton(e.window, secondEnd);
          });
          ASSERT_TRUE(ze::ui::PressButton(other, 262));
        });
        ASSERT_TRUE(ze::ui::PressButton(d.window, 1227));
        ze::ui::PressButton(d.window, IDOK);
      });
      ASSERT_TRUE(ze::ui::PressButton(page, 262));
    });
    EXPECT_EQ(As(out).detailFlags.get(), detail ^ 0x18);
    EXPECT_EQ(As(out).prDensity.get(), -3);
    EXPECT_EQ(As(second).detailFlags.get(), detail);
    EXPECT_EQ(As(second).prDensity.get(), secondEnd == IDOK ? 3 : -3);
  }
}

// Another sheet's image page, showing the bar's left end, shown and closed
// while the first is open: the first one's move to that same value still
// stores it, since each page compares with what it shows itself.
TEST_F(ZehsUiJobTest, AnImagePageStoresAMoveToWhatAnotherSheetShows) {
  Open();
  std::vector<BYTE> in = dm_;
  As(in).colorMode.set(0);
  As(in).pub.dmColor.set(DMCOLOR_MONOCHROME);
  As(in).darkness.set(128);
  std::vector<BYTE> otherIn = in;
  As(otherIn).darkness.set(78);
  std::vector<BYTE> second;
  std::vector<BYTE> out = Run(&in, [&](HWND page) {
    second = Run(&otherIn, [](HWND other) { EXPECT_EQ(static_cast<int>(GetDlgItemInt(other, 2609, nullptr, TRUE)), -50); },
                 false, 2610);
    ASSERT_TRUE(ze::ui::Scroll(page, 2610, TB_TOP));
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(page, 2609, nullptr, TRUE)), -50);
  }, true, 2610);
  EXPECT_EQ(As(out).darkness.get(), 78);
}

// The image page: a stored monochrome brightness out of range shows 0 and
// is stored as 128; the bar at its left end stores 78 and shows -50.
TEST_F(ZehsUiJobTest, ImagePageMonochromeBrightness) {
  Open();
  std::vector<BYTE> in = dm_;
  As(in).colorMode.set(0);
  As(in).pub.dmColor.set(DMCOLOR_MONOCHROME);
  As(in).darkness.set(200);
  std::vector<BYTE> out = Run(&in, [](HWND page) {
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(page, 2609, nullptr, TRUE)), 0);
    EXPECT_TRUE(Shown(page, 2610));
    EXPECT_FALSE(Shown(page, 353));
  }, true, 2610);
  EXPECT_EQ(As(out).darkness.get(), 128);
  out = Run(&out, [](HWND page) {
    ASSERT_TRUE(ze::ui::Scroll(page, 2610, TB_TOP));
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(page, 2609, nullptr, TRUE)), -50);
  }, true, 2610);
  EXPECT_EQ(As(out).darkness.get(), 78);
}

// A monochrome model offers only monochrome and the graphics mode.
TEST_F(ZehsUiJobTest, ImagePageMonochromeModel) {
  EditDriverFile("ZEHS7200.DEF", "Monochrome=No", "Monochrome=Yes");
  Open();
  Run(&dm_, [](HWND page) {
    for (int id : {311, 312, 314}) EXPECT_FALSE(Enabled(page, id)) << id;
    for (int id : {313, 315}) EXPECT_TRUE(Enabled(page, id)) << id;
  }, true, 2610);
}

// The automatic image mode shows the high-resolution screen above 300 dpi
// and the fine one at 300; choosing the button shown changes nothing.
TEST_F(ZehsUiJobTest, ImagePageAutomaticImageMode) {
  Open();
  for (SHORT dpi : {600, 300}) {
    std::vector<BYTE> in = dm_;
    As(in).pub.dmPrintQuality.set(dpi);
    As(in).uiQuality.set(0);
    As(in).dizaling.set(0x0001);
    const int shown = dpi == 600 ? 2600 : 2598;
    std::vector<BYTE> out = Run(&in, [&](HWND page) {
      EXPECT_TRUE(Checked(page, shown)) << dpi;
      ASSERT_TRUE(ze::ui::PressButton(page, shown));
    }, true, 2610);
    EXPECT_EQ(As(out).dizaling.get(), 0x0001) << dpi;
  }
}

// Without the swatch program's key the button warns and starts nothing.
TEST_F(ZehsUiJobTest, ImagePageSwatchWithoutKeyWarns) {
  Open();
  std::vector<BYTE> in = dm_;
  As(in).colorMode.set(1);
  As(in).colorProcess.set(0);
  Run(&in, [](HWND page) {
    ze::ui::TakeMessageBoxes();
    ASSERT_TRUE(ze::ui::PressButton(page, 380));
    const auto boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"The colour swatch program is not installed.");
  }, true, 2610);
}

// The font dialog from the job options page of a model with resident
// fonts, over the data module's printer fonts and the system's TrueType
// faces, DejaVu Sans chosen among them, in the section of the model's kind: a stored index 0 is the first
// printer font, -1 the no-substitution row; OK writes the list back with
// the model defaults and the long key cut to 31 characters.
class ZehsUiFontTest : public ZehsUiJobTest {
 protected:
  void TearDown() override {
    if (font_) RemoveFontMemResourceEx(font_);
    ZehsUiJobTest::TearDown();
  }
  void Check(const std::string& section) {
    EditDriverFile("ZEHS7200.DEF", "ResidentFont=No", "ResidentFont=Yes");
    const char* src = std::getenv("ZE_SOURCE_DIR");
    std::ifstream file(std::string(src && *src ? src : ".") + "/testdata/fonts/DejaVuSans.ttf", std::ios::binary);
    face_.assign(std::istreambuf_iterator<char>(file), {});
    ASSERT_FALSE(face_.empty());
    DWORD faces = 0;
    font_ = AddFontMemResourceEx(face_.data(), static_cast<DWORD>(face_.size()), nullptr, &faces);
    ASSERT_NE(font_, nullptr);
    Open();
    std::vector<BYTE> in = dm_;
    As(in).printModeClass.set(0);
    struct Case {
      const char* stored;
      LRESULT row;  // of list 1624 for the first face
    };
    for (const Case& c : {Case{"0", 1}, Case{"-1", 0}}) {
      std::ofstream(ini_, std::ios::trunc) << "[" << section << "]\nDejaVu Sans=" << c.stored << "\n"
                                           << std::string(40, 'K') << "=-1\n";
      Run(&in, [&](HWND page) {
        ASSERT_TRUE(Enabled(page, 441));
        ze::ui::QueueDialogAnswerFor(1600, [&](const ze::ui::ModalDialog& d) {
          // The face among the system's TrueType faces, chosen as a user would.
          const LRESULT face =
              SendDlgItemMessageW(d.window, 1622, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(u"DejaVu Sans"));
          ASSERT_GE(face, 0);
          ASSERT_TRUE(ze::ui::ChooseListItem(d.window, 1622, static_cast<int>(face)));
          WCHAR text[64] = {};
          // No substitution, then the three fonts that may substitute (not
          // Letter Gothic; Mincho only on a Japanese system).
          ASSERT_EQ(SendDlgItemMessageW(d.window, 1624, LB_GETCOUNT, 0, 0), 4);
          SendDlgItemMessageW(d.window, 1624, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
          EXPECT_EQ(std::u16string(text), u"Helvetica");
          EXPECT_EQ(SendDlgItemMessageW(d.window, 1624, LB_GETCURSEL, 0, 0), c.row) << c.stored;
          EXPECT_TRUE(ze::ui::PressButton(d.window, IDOK));
        });
        ASSERT_TRUE(ze::ui::PressButton(page, 441));
      });
      const auto lines = ze::testing::ReadIni(ini_, "'" + section + "'");
      EXPECT_EQ(ze::testing::ValueOf(lines, section, "dejavu sans"), c.stored);
      EXPECT_EQ(ze::testing::ValueOf(lines, section, "arial"), "0");
      EXPECT_EQ(ze::testing::ValueOf(lines, section, "times new roman"), "1");
      EXPECT_EQ(ze::testing::ValueOf(lines, section, "courier new"), "2");
      EXPECT_EQ(ze::testing::ValueOf(lines, section, std::string(31, 'k')), "-1");
      EXPECT_EQ(ze::testing::ValueOf(lines, section, std::string(40, 'k')), "<missing>");
    }
  }
  std::vector<char> face_;
  HANDLE font_ = nullptr;
};

TEST_F(ZehsUiFontTest, AJapaneseModelReadsThePlainSection) { Check("TrueType Substitutions"); }

TEST_F(ZehsUiFontTest, AModelWithoutTheJapanFlagReadsItsOwnSection) {
  EditDriverFile("ZEHS7200.DEF", "[PRINTERINFO]\n", "[PRINTERINFO]\nJapan=No\n");
  Check("TrueType Substitutions ZR");
}

// The job type dialog reads the Strata PIN (944) and flags (1028): a PIN
// still to come (flag 0x2) shows an empty PIN; Cancel writes nothing.
TEST_F(ZehsUiJobTest, JobTypeDialogReadsTheStrataFields) {
  Open();
  SetPrinterData(u"DeviceOption", 0x2);
  std::vector<BYTE> in = dm_;
  As(in).jobType.set(2);
  As(in).jobPin.set(1234);
  for (LONG flags : {0x0, 0x2}) {
    As(in).jobTypeOption.set(flags);
    std::vector<BYTE> out = Run(&in, [&](HWND page) {
      ASSERT_TRUE(Enabled(page, 225));
      ze::ui::QueueDialogAnswerFor(1100, [&](const ze::ui::ModalDialog& d) {
        WCHAR pin[16] = {};
        GetDlgItemTextW(d.window, 1121, pin, 16);
        EXPECT_EQ(std::u16string(pin), flags & 0x2 ? u"" : u"1234") << flags;
        ze::ui::PressButton(d.window, IDCANCEL);
      });
      ASSERT_TRUE(ze::ui::PressButton(page, 225));
    });
    EXPECT_EQ(As(out).jobPin.get(), 1234u);
    EXPECT_EQ(As(out).jobTypeOption.get(), flags);
  }
}
