// The job option page on the fixture printers: each user action on the open
// sheet, then the DEVMODE as the decoder reads it.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "platform/files/folders.h"
#include "platform/files/profile.h"
#include "platform/strings/wide.h"
#include "platform/ui/message_box.h"
#include "platform/ui/spin.h"
#include "xpsplugin/pages/tests/xps_pages_fixture.h"
#include "xpsplugin/pages/xps_job_pages.h"

namespace {

using ze::testing::XpsPagesTest;

constexpr int kJobNormal = 221, kJobSecure = 223, kCopies = 227, kCopiesSpin = 228, kCollate = 229;
constexpr int kFinishing = 245, kZoom = 252, kZoomSpin = 253;

// Tests set dm_ after Open, act on the page inside Play and then compare dm_ or Decode. Some
// changes reach dm_ while the sheet is still open, so a script that returns false can still leave
// new values there to check.
class XpsJobOptionTest : public XpsPagesTest {
 protected:
  // The job page brought to the front, as a user does.
  static HWND JobPage(ze::ui::OpenSheet& s) {
    // The page is recognised by a control that it holds, not by its position in the sheet; null
    // when no page has it.
    for (size_t i = 0; i < s.pages.size(); ++i)
      if (GetDlgItem(s.pages[i].window, kJobNormal)) {
        ze::ui::ActivatePage(s, i);
        return s.pages[i].window;
      }
    return nullptr;
  }
  // What the page answers when it is asked to lose the focus: true when it refuses.
  static bool RefusesToLeave(HWND page) {
    NMHDR n{GetParent(page), 0, PSN_KILLACTIVE};
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    // A page's window procedure gives its answer to a notification through DWLP_MSGRESULT; the
    // return value of SendMessageW is not the answer itself.
    return GetWindowLongPtrW(page, DWLP_MSGRESULT) != 0;
  }
};

TEST_F(XpsJobOptionTest, QualityRadiosFollowTheModelsSlots) {
  for (const char* id : {"xc9600", "xm2400", "xv5500"}) {
    SCOPED_TRACE(id);
    Open(id);
    dm_.part.qualityIndex.set(300);
    dm_.part.uiQuality.set(0);
    bool three = false;
    Play([&](ze::ui::OpenSheet& s, XpsSheetState* state) {
      HWND page = JobPage(s);
      // A -1 in the fourth slot means that the model offers three qualities. It then shows the
      // group with 212 and hides the one with 218; otherwise the reverse.
      three = state->modelCaps.qualityTypes[3].get() == -1;
      EXPECT_EQ(Visible(page, 212), three);
      EXPECT_EQ(Visible(page, 218), !three);
      if (three) { EXPECT_TRUE(IsDlgButtonChecked(page, 214)); }
      return false;
    });
  }
}

TEST_F(XpsJobOptionTest, ChoosingAQualityStoresItAndItsPicture) {
  Open("xc9600");
  Play([&](ze::ui::OpenSheet& s, XpsSheetState* state) {
    HWND page = JobPage(s);
    const bool four = state->modelCaps.qualityTypes[3].get() != -1;
    // The first radio has another id in each layout, 215 with four qualities and 212 with three,
    // yet both must store -4 and show picture 23.
    ze::ui::PressButton(page, four ? 215 : 212);
    EXPECT_EQ(dm_.part.uiQuality.get(), -4);
    EXPECT_EQ(ze::testing::Shown(page, 211).pictureId, 23);
    EXPECT_EQ(state->lastChange & 0xFFFF, 7u);
    return true;
  });
}

TEST_F(XpsJobOptionTest, WithoutAHardDiskTheJobIsNormal) {
  Open("xc9600");
  // Bit 0x2 stands for the hard disk. It is cleared while a job type of 2 is stored, a type that
  // the page then has to give up.
  dm_.part.installedOptions.set(dm_.part.installedOptions.get() & ~0x2);
  dm_.part.jobType.set(2);
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    HWND page = JobPage(s);
    for (int id : {221, 222, 223, 224}) EXPECT_FALSE(Enabled(page, id));
    EXPECT_TRUE(IsDlgButtonChecked(page, kJobNormal));
    EXPECT_FALSE(Enabled(page, 225));
    return true;
  });
  // The type is reset in the stored part without a click; disabling the radios alone would leave
  // the 2 there.
  EXPECT_EQ(Decode()["jobType"], 0);
}

// Two things force a single copy here: long-edge duplex (2) with finishing mode 0, and finishing
// mode 1 even on one side. Duplex 3 with mode 2 keeps its copies although manual duplex is on.
TEST_F(XpsJobOptionTest, ManualDuplexPrintsOneCopyAtATime) {
  struct Case {
    SHORT duplex;
    LONG mode;
    bool forced;
  } cases[] = {{2, 0, true}, {1, 0, false}, {1, 1, true}, {3, 2, false}};
  for (const Case& c : cases) {
    // Packs both inputs into one number for the failure text: duplex 3 with mode 2 reads as 32.
    SCOPED_TRACE(c.duplex * 10 + c.mode);
    Open("xc9600");
    dm_.part.manualDuplex.set(1);
    dm_.part.dwFinishingMode.set(c.mode);
    dm_.pub.dmDuplex.set(c.duplex);
    dm_.pub.dmCopies.set(5);
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      HWND page = JobPage(s);
      EXPECT_EQ(Enabled(page, kCopies), !c.forced);
      EXPECT_EQ(Enabled(page, kCollate), !c.forced);
      return true;
    });
    // A forced case also rewrites the stored count from 5 to 1; greying the field is not enough.
    EXPECT_EQ(dm_.pub.dmCopies.get(), c.forced ? 1 : 5);
  }
}

// Holes on the left bind on the left: a top binding moves there and
// short-edge duplex becomes long-edge; holes on top do the reverse.
TEST_F(XpsJobOptionTest, PunchingMovesTheBindingToItsEdge) {
  // Band 17 is the left edge and 18 the top. The second case already fits and must stay untouched;
  // in the last one a band of 19 moves to 18, but one-sided printing stays one-sided.
  struct Case {
    bool left;
    SHORT bandBefore, duplexBefore, bandAfter, duplexAfter;
  } cases[] = {{true, 18, 3, 17, 2}, {true, 17, 2, 17, 2}, {false, 17, 2, 18, 3}, {false, 19, 1, 18, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bandBefore * 10 + c.left);
    Open("xc9600");
    // The finishing list is expected to be visible below, which is why these option bits and the
    // output bin are set before the sheet opens.
    dm_.part.installedOptions.set(dm_.part.installedOptions.get() | 0x1 | 0x8);
    dm_.part.outputBin.set(17);
    dm_.part.bandArea.set(c.bandBefore);
    dm_.part.bandAreaNup.set(c.bandBefore);
    dm_.pub.dmDuplex.set(c.duplexBefore);
    DWORD wanted = 0;
    Play([&](ze::ui::OpenSheet& s, XpsSheetState* state) {
      HWND page = JobPage(s);
      const WORD type = state->modelCaps.finisherType.get();
      // The list's item values depend on the finisher type, and 0x4 is tested before 0x2. Holes on
      // top are the next higher bit: 0x1000000 on the left gives 0x2000000 on top.
      const DWORD left = (type & 0x4) ? 0x1000000 : (type & 0x2) ? 0x100000 : 0x10000;
      wanted = c.left ? left : left << 1;
      EXPECT_TRUE(Visible(page, kFinishing));
      EXPECT_TRUE(Choose(page, kFinishing, static_cast<LONG_PTR>(wanted)));
      return true;
    });
    EXPECT_EQ(dm_.part.finishingOption.get(), wanted);
    EXPECT_EQ(dm_.part.bandArea.get(), c.bandAfter);
    EXPECT_EQ(dm_.part.bandAreaNup.get(), c.bandAfter);
    EXPECT_EQ(dm_.pub.dmDuplex.get(), c.duplexAfter);
  }
}

TEST_F(XpsJobOptionTest, LeavingThePageRefusesNumbersOutOfRange) {
  // Copies may run from 1 to 999 and zoom from 25 to 400; the cases sit on the limits and one step
  // outside. With bad copies both old values stay (3 and 90), while with a bad zoom the good
  // copies, 7, are stored already.
  struct Case {
    const char16_t* copies;
    const char16_t* zoom;
    bool refused;
    int focus;
    long storedCopies, storedZoom;
  } cases[] = {
      {u"0", u"100", true, kCopies, 3, 90},    {u"1000", u"100", true, kCopies, 3, 90},
      {u"7", u"24", true, kZoom, 7, 90},       {u"7", u"401", true, kZoom, 7, 90},
      {u"999", u"400", false, 0, 999, 400},    {u"1", u"25", false, 0, 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ze::Utf16ToUtf8(std::u16string(c.copies) + u"/" + c.zoom));
    Open("xc9600");
    dm_.pub.dmCopies.set(3);
    dm_.part.scalePercent.set(90);
    dm_.part.manualDuplex.set(0);
    // Empties the list of message boxes, so that the count below belongs to this case alone.
    ze::ui::TakeMessageBoxes();
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      HWND page = JobPage(s);
      SetDlgItemTextW(page, kCopies, c.copies);
      SetDlgItemTextW(page, kZoom, c.zoom);
      EXPECT_EQ(RefusesToLeave(page), c.refused);
      // A refusal also has to put the focus in the field that caused it.
      if (c.focus) { EXPECT_EQ(GetFocus(), GetDlgItem(page, c.focus)); }
      return false;
    });
    const auto boxes = ze::ui::TakeMessageBoxes();
    // ASSERT, because boxes[0] is read next and must exist.
    ASSERT_EQ(boxes.size(), c.refused ? 1u : 0u);
    if (c.refused) { EXPECT_NE(boxes[0].text.find(c.focus == kCopies ? u"Copies" : u"Zoom"), std::u16string::npos); }
    EXPECT_EQ(dm_.pub.dmCopies.get(), c.storedCopies);
    EXPECT_EQ(dm_.part.scalePercent.get(), c.storedZoom);
  }
}

TEST_F(XpsJobOptionTest, SpinsWrapAtTheirEnds) {
  Open("xc9600");
  dm_.part.manualDuplex.set(0);
  // Both numbers start at an end of their range, so the first step already has to wrap: copies
  // from 999 up to 1, zoom from 25 down to 400.
  dm_.pub.dmCopies.set(999);
  dm_.part.scalePercent.set(25);
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    HWND page = JobPage(s);
    EXPECT_TRUE(ze::ui::Scroll(page, kCopiesSpin, SB_LINEUP));
    EXPECT_EQ(ze::ui::ShownText(page, kCopies), u"1");
    EXPECT_TRUE(ze::ui::Scroll(page, kCopiesSpin, SB_LINEDOWN));
    EXPECT_EQ(ze::ui::ShownText(page, kCopies), u"999");
    EXPECT_TRUE(ze::ui::Scroll(page, kZoomSpin, SB_LINEDOWN));
    EXPECT_EQ(ze::ui::ShownText(page, kZoom), u"400");
    EXPECT_TRUE(ze::ui::Scroll(page, kZoomSpin, SB_LINEUP));
    EXPECT_EQ(ze::ui::ShownText(page, kZoom), u"25");
    EXPECT_TRUE(ze::ui::Scroll(page, kZoomSpin, SB_LINEUP));
    EXPECT_EQ(ze::ui::ShownText(page, kZoom), u"26");
    EXPECT_FALSE(RefusesToLeave(page));
    return true;
  });
  // The last step, from 25 to 26, is what gets stored.
  EXPECT_EQ(dm_.part.scalePercent.get(), 26);
}

// A job type that asks for the PIN opens the stored-job dialog; Cancel
// there puts the job type and its option bits back.
TEST_F(XpsJobOptionTest, ACancelledJobTypeDialogKeepsTheJobType) {
  for (int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button);
    Open("xc9600");
    // Without the hard disk bit the job type radios are disabled and the press could not open the
    // dialog.
    dm_.part.installedOptions.set(dm_.part.installedOptions.get() | 0x2);
    dm_.part.jobType.set(0);
    // Starts with a bit set, so that the two ends differ: Cancel must bring 0x2 back, OK must
    // leave 0.
    dm_.part.jobTypeOption.set(0x2);
    bool asked = false;
    Answer(
        1100,
        [&](HWND d) {
          asked = true;
          ze::ui::TypeText(d, 1112, u"Report");
          ze::ui::TypeText(d, 1121, u"0042");
        },
        button);
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      HWND page = JobPage(s);
      ze::ui::PressButton(page, kJobSecure);
      // Compares two conditions: the normal radio is checked again after Cancel and must not be
      // after OK.
      EXPECT_EQ(IsDlgButtonChecked(page, kJobNormal) == BST_CHECKED, button == IDCANCEL);
      return true;
    });
    EXPECT_TRUE(asked);
    const auto v = Decode();
    if (button == IDCANCEL) {
      EXPECT_EQ(v.at("jobType"), 0);
      EXPECT_EQ(dm_.part.jobTypeOption.get(), 0x2u);
    } else {
      EXPECT_EQ(v.at("jobType"), 2);
      EXPECT_EQ(dm_.part.jobTypeOption.get(), 0u);
      // The PIN is kept as a number, so the leading zeros of "0042" are not part of it.
      EXPECT_EQ(dm_.part.jobPin.get(), 42u);
    }
  }
}

// A job type dialog cancelled on one sheet's page is not asked for there
// again when another sheet opens and closes meanwhile.
TEST_F(XpsJobOptionTest, AnotherSheetLeavesThePagesCancelledJobTypeDialog) {
  Open("xc9600");
  dm_.part.installedOptions.set(dm_.part.installedOptions.get() | 0x2);
  dm_.part.jobType.set(0);
  dm_.part.jobTypeOption.set(0x2);
  int asked = 0;
  Answer(1100, [&](HWND) { ++asked; }, IDCANCEL);
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    HWND page = JobPage(s);
    ze::ui::PressButton(page, kJobSecure);
    EXPECT_EQ(asked, 1);
    // The second sheet runs inside the first one's script, so the first page is still open and has
    // to keep its own memory of the cancel.
    Play([&](ze::ui::OpenSheet& other, XpsSheetState*) {
      EXPECT_NE(JobPage(other), nullptr);
      return false;
    });
    // If the page did ask again, this answer would close the dialog and raise the count to 2, so
    // the test would fail at the check and not wait for input.
    Answer(1100, [&](HWND) { ++asked; }, IDCANCEL);  // should the page ask again
    ze::ui::PressButton(page, kJobSecure);
    EXPECT_EQ(asked, 1) << "the page remembers its own cancel";
    return false;
  });
  // The second answer is expected to remain unused; it is dropped here so that it cannot answer a
  // dialog of a later test.
  ze::ui::ClearDialogAnswers();
}

}  // namespace

namespace {

// Button 264 is there only when the model's job-information watermark
// module is beside the plug-in; it hands the module the printer's name.
TEST_F(XpsJobOptionTest, TheJobInformationWatermarkModuleGetsThePrinter) {
  // The process id in the name keeps test processes running side by side out of each other's log.
  const std::string log = std::filesystem::temp_directory_path().string() + "/xps-wmk-setting-" +
                          std::to_string(getpid()) + ".txt";
  std::remove(log.c_str());
  setenv("ZE_STANDIN_WMK_SETTING", log.c_str(), 1);
  // The round without the module has to come first, because the file written in the second round
  // is not removed between rounds.
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    if (present) WriteText("ZRJOBWMK.DLL", "");
    Open("xc9600");
    bool shown = false;
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      HWND page = JobPage(s);
      shown = Visible(page, 264);
      if (shown) ze::ui::PressButton(page, 264);
      return false;
    });
    EXPECT_EQ(shown, present);
  }
  unsetenv("ZE_STANDIN_WMK_SETTING");
  std::ifstream settings(log);
  // Read after both rounds, so a line logged in the round without the module would show up here
  // too.
  const std::string opened((std::istreambuf_iterator<char>(settings)), {});
  std::remove(log.c_str());
  EXPECT_EQ(opened, "Fixture xc9600\n");  // one call, for this printer
}

}  // namespace
