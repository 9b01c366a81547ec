// The job option page driven as a user drives it, on the colour sample's
// default DEVMODE and the language module's templates, and the finisher
// rules it composes its value by.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "driver/common/controls/bitmap_control.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/common/dialogs/watermark_dialog.h"
#include "driver/common/dialogs/watermark_edit.h"
#include "platform/ui/spin.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/help.h"
#include "driver/pcl/ui/dialog_routines.h"
#include "driver/pcl/ui/document_events.h"
#include "driver/pcl/ui/finisher.h"
#include "driver/pcl/ui/job_option_page.h"
#include "driver/pcl/ui/job_text_dialog.h"
#include "driver/pcl/ui/user_auth_dialog.h"
#include "driver/core/devmode_secrets.h"
#include "platform/system/shell.h"
#include "platform/system/user.h"
#include <cstring>
#include "driver/pcl/ui/sheet_pages.h"
#include "driver/pcl/ui/watermark_list.h"
#include "platform/files/profile.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/paint.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace {

// The wanted values are sums of bits. 0x1 stands for stapling, 0x10 for the left corner, 0x400 for
// the left edge and 0x1000 for the saddle; a punch on the left adds its own value and 0x200000.
// Two staples with a punch thus give 0x1 + 0x400 + 0x10000 + 0x200000 = 0x210401. With no staple
// and no punch the result is 0, although a position is set.
TEST(Finisher, ComposesStaplePositionAndPunch) {
  struct Case {
    int mode, position;
    DWORD punch, want;
  } cases[] = {
      {1, 3, 0, 0x11},            // one staple, left: the corner bit
      {2, 3, 0, 0x401},           // two staples, left: the edge bit
      {2, 3, 0x10000, 0x210401},  // with a punch: its value and the side bits
      {0, 3, 0x10000, 0x210000},  // a punch alone still names its side
      {1, 0, 0, 0x1},             // top has no corner staple
      {2, 5, 0, 0x1001},          // saddle stitch
      {0, 4, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeFinishing(c.mode, c.position, c.punch), c.want) << c.mode << "," << c.position;
}

TEST(Finisher, OffersBinsPositionsModesAndPunchesByContext) {
  // With a finisher bin 1 drops out and bins 17 and 18 take its place; bin 0 is offered either
  // way.
  EXPECT_EQ(OfferedOutputBins(false), (std::vector<SHORT>{0, 1}));
  EXPECT_EQ(OfferedOutputBins(true), (std::vector<SHORT>{0, 17, 18}));

  FinisherContext a4;
  a4.paperId = 9;
  a4.mask = kMaskStaple | kMaskSaddle;
  a4.duplex = 2;
  EXPECT_EQ(OfferedStaplePositions(a4), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  a4.duplex = 1;  // saddle stitching needs two-sided printing
  EXPECT_EQ(OfferedStaplePositions(a4), (std::vector<int>{0, 1, 2, 3, 4}));
  FinisherContext letterSmall = a4;
  // Paper 11 is A5 in the Windows numbering. Its staple positions depend on the orientation, 0 to
  // 2 in portrait and 3 and 4 in landscape. The copied context still has duplex 1, which rules out
  // position 5 by itself.
  letterSmall.paperId = 11;
  EXPECT_EQ(OfferedStaplePositions(letterSmall), (std::vector<int>{0, 1, 2}));
  letterSmall.portrait = false;
  EXPECT_EQ(OfferedStaplePositions(letterSmall), (std::vector<int>{3, 4}));
  FinisherContext shortMenu = a4;
  shortMenu.shortMenuModel1 = true;
  EXPECT_EQ(OfferedStaplePositions(shortMenu), (std::vector<int>{3, 4}));

  // A booklet takes only the saddle stitch and, unless its signature is
  // open (-1), no stapling at all.
  FinisherContext booklet = a4;
  // The copy still has duplex 1, which kept position 5 away from plain A4 above. For a booklet the
  // saddle position is offered all the same.
  booklet.booklet = true;
  EXPECT_EQ(OfferedStaplePositions(booklet), (std::vector<int>{5}));
  EXPECT_EQ(OfferedStapleModes(booklet, 5), (std::vector<int>{0}));
  booklet.bookletSignature = -1;
  EXPECT_EQ(OfferedStapleModes(booklet, 5), (std::vector<int>{0, 2}));
  EXPECT_EQ(OfferedStapleModes(a4, 3), (std::vector<int>{0, 1, 2}));
  FinisherContext noStaple = a4;
  // Without the staple bit in the mask, mode 0 is the one choice left, even at a position that
  // offered all three modes above.
  noStaple.mask = 0;
  EXPECT_EQ(OfferedStapleModes(noStaple, 3), (std::vector<int>{0}));

  // Reduces the entries to their values, so the comparisons do not depend on what else an entry
  // holds.
  auto values = [](const std::vector<PunchEntry>& p) {
    std::vector<DWORD> out;
    for (const PunchEntry& e : p) out.push_back(e.value);
    return out;
  };
  FinisherContext punch = a4;
  EXPECT_EQ(values(OfferedPunches(punch)), (std::vector<DWORD>{0}));  // no punch unit
  // The unit's bits decide the values offered: 0x1 gives 0x10000, 0x8 gives 0x40000, and 0x2
  // together with mask bit 0x4 gives 0x10000 and 0x20000. The value 0 for no punch is in each
  // list.
  punch.punchUnit = 0x1;
  EXPECT_EQ(values(OfferedPunches(punch)), (std::vector<DWORD>{0, 0x10000}));
  punch.punchUnit = 0x8;
  EXPECT_EQ(values(OfferedPunches(punch)), (std::vector<DWORD>{0, 0x40000}));
  punch.punchUnit = 0x2;
  punch.mask |= 0x4;
  EXPECT_EQ(values(OfferedPunches(punch)), (std::vector<DWORD>{0, 0x10000, 0x20000}));
  // Unit and mask stay as they were, so the booklet setting alone takes the punches away.
  punch.booklet = true;
  EXPECT_EQ(values(OfferedPunches(punch)), (std::vector<DWORD>{0}));
}

// The two outputs belong together: edge 0x400 comes with position 3 and edge 0x100 with position
// 0. A4 (paper 9) keeps the left edge in both orientations unless the short-menu flag is set, B5
// (13) changes to the top in landscape, and A5 (11) is the reverse of B5.
TEST(Finisher, APunchReplacesSaddleStitchingByPaperAndOrientation) {
  struct Case {
    WORD paper;
    bool portrait, shortMenu1;
    DWORD edge;
    int position;
  } cases[] = {
      {9, true, false, 0x400, 3},  {9, false, false, 0x400, 3}, {13, true, false, 0x400, 3},
      {13, false, false, 0x100, 0}, {9, false, true, 0x100, 0}, {11, true, false, 0x100, 0},
      {11, false, false, 0x400, 3},
  };
  for (const Case& c : cases) {
    FinisherContext f;
    f.paperId = c.paper;
    f.portrait = c.portrait;
    f.shortMenuModel1 = c.shortMenu1;
    // Start values that no case expects, so an output the function failed to write would show up.
    DWORD edge = 0;
    int position = -1;
    SaddlePunchEdge(f, &edge, &position);
    EXPECT_EQ(edge, c.edge) << c.paper << c.portrait;
    EXPECT_EQ(position, c.position) << c.paper << c.portrait;
  }
  // With the Windows orientation values, 1 for portrait and 2 for landscape, a second argument of
  // 1 leaves portrait as it is, while 2 and 6 turn the sheet in these cases.
  EXPECT_TRUE(EffectivelyPortrait(1, 1));
  EXPECT_FALSE(EffectivelyPortrait(1, 2));
  EXPECT_TRUE(EffectivelyPortrait(2, 6));
}

// The margin is converted by 254 / 600 before it is added: 1200 becomes 508, so a length of 1000
// counts as 1508. There six copies pass and five do not, while a bare 1000 refuses six and takes
// ten. Three copies are refused at 2539 and allowed at 2540. In the last case a margin of 1 adds
// about 0.42, which rounding drops, so five copies are judged by 1269.
TEST(JobOptionRules, LongPaperCopiesFollowTheLengthWithItsMargin) {
  struct Case {
    LONG length;
    WORD margin;
    UINT copies;
    bool allowed;
  } cases[] = {
      {1000, 0, 6, false},     {1000, 0, 10, true},     {1000, 1200, 6, true},  // 1508: even
      {1000, 1200, 5, false},  {400, 0, 10, false},     {400, 0, 40, true},
      {2539, 0, 3, false},     {2540, 0, 3, true},      {1269, 1, 5, true},     // 1269 + 0.4 rounds to 1269
  };
  for (const Case& c : cases)
    EXPECT_EQ(LongPaperCopiesAllowed(c.length, c.margin, c.copies), c.allowed) << c.length << "+" << c.margin << " x" << c.copies;
}

// Base of the page tests. The page takes its settings from dm_ and state_ when it is created, so a
// test sets these first and calls Open() afterwards; to see an installed option change it has to
// open the page again.
class JobOptionPageTest : public ze::testing::UiPageTest {
 protected:
  void SetUp() override {
    UiPageTest::SetUp();
    // Run before each test, so that nothing the page module remembers from an earlier one, such as
    // a warning already shown, changes the outcome.
    ResetJobOptionPageState();
    // A disk without the finisher; the stored-job details not asked for.
    dm_->installedOptions.set(static_cast<WORD>((dm_->installedOptions.get() | kOptHardDisk) & ~kOptFinisher));
    // With bit 0x2 clear, choosing a stored job does not open the details dialog; a test that
    // wants the dialog sets the bit itself.
    dm_->jobOptions.set(0);
  }
  HWND Open() { return OpenPage(200, JobOptionDlgProc); }
  // PSN_KILLACTIVE: true when the page lets the user leave.
  bool Leave() {
    NMHDR n{page_, 0, PSN_KILLACTIVE};
    SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    // A dialog procedure gives its answer to a notification in DWLP_MSGRESULT, so that slot is
    // read and not the result of SendMessageW. FALSE lets the sheet leave the page, TRUE keeps it
    // there.
    return GetWindowLongPtrW(page_, DWLP_MSGRESULT) == FALSE;
  }
  bool Checked(int id) { return IsDlgButtonChecked(page_, id) == BST_CHECKED; }
};

TEST_F(JobOptionPageTest, WithoutPermissionNothingCanBeChanged) {
  state_.mayChange = 0;
  ASSERT_NE(Open(), nullptr);
  // Not every template has all of these controls, so an id without a window is passed over and
  // does not fail the test.
  for (int id : {211, 221, 224, 236, 241, 260, 262, 263, 441, 20, 271})
    if (GetDlgItem(page_, id)) {
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, id))) << id;
    }
  // Activation is a second moment at which the page sets the state of its controls, so the missing
  // permission has to hold there too.
  NMHDR n{page_, 0, PSN_SETACTIVE};  // shown again: still disabled
  SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, kJobCopies)));
}

// The quality picture shows the dialog module's bitmap of the checked
// radio, from the opening on and after each click: 23 for the best quality
// down to 20.
TEST_F(JobOptionPageTest, TheQualityPictureFollowsTheCheckedRadio) {
  // The classes must be registered before Open(), because a dialog cannot be created from a
  // template that names an unknown window class.
  ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, state_.dialogs));
  dm_->tonerSaveItem.set(-1);  // no resolution conflict to ask about
  auto shown = [&] {
    BitmapCtlContent c{};
    EXPECT_TRUE(ReadBitmapCtl(GetDlgItem(page_, 210), &c));
    EXPECT_EQ(c.module, state_.dialogs);
    return c.pictureId;
  };
  // The stored index maps to the picture as 19 - index: -4 gives 23, -3 gives 22 and -2 gives 21.
  for (SHORT index : {-4, -3, -2}) {
    dm_->uiQuality.set(index);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(shown(), 19 - index) << index;
  }
  // The page shows one of two radio groups, four buttons from 215 or three from 211. Visibility
  // decides which one the clicks below have to use.
  const std::vector<int> radios = IsWindowVisible(GetDlgItem(page_, 215)) ? std::vector<int>{215, 216, 217, 218}
                                                                            : std::vector<int>{211, 212, 213};
  // Runs from the last radio to the first, so four radios give the pictures 20, 21, 22, 23 and
  // three give 21, 22, 23.
  for (size_t k = radios.size(); k-- > 0;) {
    ze::ui::PressButton(page_, radios[k]);
    EXPECT_EQ(shown(), 23 - static_cast<int>(k)) << radios[k];
  }
}

TEST_F(JobOptionPageTest, CopiesOutsideTheRangeKeepThePageAndNameTheLimits) {
  dm_->pub.dmCopies.set(2);
  ASSERT_NE(Open(), nullptr);
  // Below the range, above it, and no number at all: each has to keep the page open with the same
  // message.
  for (const char16_t* typed : {u"0", u"1000", u""}) {
    SetDlgItemTextW(page_, kJobCopies, typed);
    EXPECT_FALSE(Leave()) << std::string(typed, typed + std::char_traits<char16_t>::length(typed));
    // Taking the boxes also empties the record, so each round counts its own message alone.
    const auto boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"1 -- 999"), std::u16string::npos);
  }
  EXPECT_EQ(dm_->pub.dmCopies.get(), 2);  // nothing stored from a refused page
  SetDlgItemTextW(page_, kJobCopies, u"12");
  // The copies are valid now and the scale is one above its limit, so the refusal must come from
  // the scale and name the scale's range.
  SetDlgItemTextW(page_, kJobScale, u"401");
  EXPECT_FALSE(Leave());
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"1 -- 400"), std::u16string::npos);
  SetDlgItemTextW(page_, kJobScale, u"100");
  EXPECT_TRUE(Leave());
  EXPECT_EQ(dm_->pub.dmCopies.get(), 12);
  // Leaving with a typed scale stores -1 as the preset, although 100 is an ordinary value.
  EXPECT_EQ(dm_->scalePreset.get(), -1);
}

TEST_F(JobOptionPageTest, AStoredJobWarnsOnceAndPrintsOneCopy) {
  ASSERT_NE(Open(), nullptr);
  SetDlgItemTextW(page_, kJobCopies, u"3");
  // Three copies do not go with a stored job: the page warns, sets the field to 1 and disables it.
  // The job type is written to the DEVMODE at the click, without waiting for the page to be left.
  ASSERT_TRUE(ze::ui::PressButton(page_, kJobStoredKept));
  auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(GetDlgItemInt(page_, kJobCopies, nullptr, FALSE), 1u);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, kJobCopies)));
  // Both stored choices use job type 2. The keep bit tells them apart: kJobStoredKept sets it and
  // kJobStored clears it again below.
  EXPECT_EQ(dm_->jobType.get(), 2);
  EXPECT_TRUE(dm_->jobOptions.get() & kJobKeepOnDisk);
  // A second stored choice with copies again above 1: no second warning.
  SetDlgItemTextW(page_, kJobCopies, u"3");
  ASSERT_TRUE(ze::ui::PressButton(page_, kJobStored));
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  EXPECT_EQ(GetDlgItemInt(page_, kJobCopies, nullptr, FALSE), 1u);
  EXPECT_FALSE(dm_->jobOptions.get() & kJobKeepOnDisk);
}

TEST_F(JobOptionPageTest, ACancelledJobTypeDialogPutsTheJobTypeBack) {
  dm_->jobOptions.set(0x2);  // the details are asked for on a stored choice
  // The whole word is remembered, so the comparison after the cancel also catches a keep bit left
  // behind.
  const DWORD flags = dm_->jobOptions.get();
  ASSERT_NE(Open(), nullptr);
  int opened = 0;
  // The answer has to be queued before the click, because PressButton returns once the modal
  // dialog has closed.
  ze::ui::QueueDialogAnswerFor(1100, [&](const ze::ui::ModalDialog& d) {
    ++opened;
    ze::ui::PressButton(d.window, IDCANCEL);
  });
  ASSERT_TRUE(ze::ui::PressButton(page_, kJobStored));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(dm_->jobType.get(), 0);
  EXPECT_EQ(dm_->jobOptions.get(), flags);
  EXPECT_TRUE(Checked(kJobNormal));
  EXPECT_FALSE(Checked(kJobStored));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, kJobCopies)));
  // The notice the put-back causes neither asks again nor changes the type.
  ASSERT_TRUE(ze::ui::PressButton(page_, kJobStoredKept));
  // No answer is queued for this click. The count staying at 1 shows that the dialog did not run,
  // so this one click is used up by the put-back.
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(dm_->jobType.get(), 0);
  EXPECT_EQ(dm_->jobOptions.get(), flags);
  EXPECT_TRUE(Checked(kJobNormal));

  // Accepted: the PIN typed there is stored.
  ze::ui::QueueDialogAnswerFor(1100, [&](const ze::ui::ModalDialog& d) {
    ++opened;
    ze::ui::TypeText(d.window, 1112, u"Report");
    ze::ui::TypeText(d.window, 1121, u"0042");
    ze::ui::PressButton(d.window, IDOK);
  });
  // The put-back has been spent on the click before, so this one counts as a choice again and
  // opens the dialog.
  ASSERT_TRUE(ze::ui::PressButton(page_, kJobStored));
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(dm_->jobType.get(), 2);
  // The PIN is kept as a number, so the typed 0042 becomes 42 and its leading zeros are not part
  // of the stored value.
  EXPECT_EQ(dm_->pin.get(), 42);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, kJobDetails)));
}

TEST_F(JobOptionPageTest, WithoutADiskNoStoredJobIsOffered) {
  dm_->installedOptions.set(static_cast<WORD>(dm_->installedOptions.get() & ~kOptHardDisk));
  dm_->jobType.set(2);
  dm_->jobOptions.set(kJobKeepOnDisk);
  ASSERT_NE(Open(), nullptr);
  // Opening the page corrects the DEVMODE itself and not just the controls, so a stored job
  // carried over from a printer with a disk cannot survive here.
  EXPECT_EQ(dm_->jobType.get(), 0);
  EXPECT_EQ(dm_->jobOptions.get() & kJobKeepOnDisk, 0u);
  EXPECT_TRUE(Checked(kJobNormal));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, kJobStored)));
}

TEST_F(JobOptionPageTest, OutputBinsFollowTheFinisher) {
  // Collects the item data, which holds the bin numbers, in place of the texts, so the check does
  // not depend on the language of the strings.
  auto bins = [&] {
    std::vector<LONG_PTR> out;
    const LRESULT n = SendDlgItemMessageW(page_, kJobBinCombo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) out.push_back(SendDlgItemMessageW(page_, kJobBinCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    return out;
  };
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(bins(), (std::vector<LONG_PTR>{0, 1}));
  // The bin list is filled when the page is created, so the finisher added next shows in a new
  // page.
  DestroyWindow(page_);
  dm_->installedOptions.set(static_cast<WORD>(dm_->installedOptions.get() | kOptFinisher));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(bins(), (std::vector<LONG_PTR>{0, 17, 18}));
}

TEST_F(JobOptionPageTest, NoScalingShowsAndStoresOneHundred) {
  dm_->pub.dmScale.set(150);
  dm_->pub.dmFields.set(dm_->pub.dmFields.get() | DM_SCALE);
  dm_->detailBits.set(0);  // the application scales
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(GetDlgItemInt(page_, kJobScale, nullptr, FALSE), 150u);
  // This control is a toggle. Switched on, it stores 100, clears DM_SCALE and disables the edit
  // field; the second press sets DM_SCALE again and enables the field.
  ASSERT_TRUE(ze::ui::PressButton(page_, kJobNoScaling));
  EXPECT_EQ(dm_->pub.dmScale.get(), 100);
  EXPECT_EQ(dm_->pub.dmFields.get() & DM_SCALE, 0u);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, kJobScale)));
  ASSERT_TRUE(ze::ui::PressButton(page_, kJobNoScaling));
  EXPECT_NE(dm_->pub.dmFields.get() & DM_SCALE, 0u);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page_, kJobScale)));
  // With the driver's scaling the choice is its own field and the scale 100.
  DestroyWindow(page_);
  dm_->detailBits.set(kDetailDriverScaling);
  dm_->driverScale.set(80);
  dm_->scalingOff.set(0);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(GetDlgItemInt(page_, kJobScale, nullptr, FALSE), 80u);
  // In this mode the switch is stored in scalingOff and the scale in driverScale. dmScale still
  // holds the 100 written by the first half of the test.
  ASSERT_TRUE(ze::ui::PressButton(page_, kJobNoScaling));
  EXPECT_EQ(dm_->scalingOff.get(), 1);
  EXPECT_EQ(dm_->driverScale.get(), 100);
  EXPECT_EQ(dm_->pub.dmScale.get(), 100);  // the application's field as it was
}

// The finisher on the page: each choice offered to the option check, the
// composed value stored, a refused one leaving every finisher field.
TEST_F(JobOptionPageTest, FinisherChoicesComposeTheFinishingBits) {
  dm_->installedOptions.set(static_cast<WORD>(dm_->installedOptions.get() | kOptFinisher));
  dm_->pub.dmPaperSize.set(9);  // A4
  dm_->pub.dmOrientation.set(1);
  dm_->pub.dmDuplex.set(1);
  dm_->layoutMode.set(0);
  dm_->pagesPerSheet.set(1);
  dm_->finishing.set(0);
  // Position 3 is the left side. With it one staple composes to 0x11 and two staples to 0x401, the
  // same sums the finisher tests check directly.
  dm_->finishPosition = 3;
  dm_->staplePosition = 0;
  ASSERT_NE(Open(), nullptr);
  if (!IsWindowEnabled(GetDlgItem(page_, kJobStapleModeCombo))) GTEST_SKIP() << "the sample's A4 row has no finisher";
  // Finds the item by its data, since its index depends on which choices the current settings
  // offer; returns false when the value is not offered at all.
  auto choose = [&](int id, LONG_PTR data) {
    const LRESULT n = SendDlgItemMessageW(page_, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
      if (SendDlgItemMessageW(page_, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data)
        return ze::ui::ChooseComboItem(page_, id, static_cast<int>(i));
    return false;
  };
  ASSERT_TRUE(choose(kJobStapleModeCombo, 1));
  EXPECT_EQ(dm_->finishing.get(), 0x11u);
  ASSERT_TRUE(choose(kJobStapleModeCombo, 2));
  EXPECT_EQ(dm_->finishing.get(), 0x401u);
  EXPECT_EQ(dm_->staplePosition, 2);
  // Refused by the check: the dialog cancelled, every field as before.
  const DWORD before = dm_->finishing.get();
  // Written straight into the DEVMODE while the page is open, so the next choice runs into a
  // conflict that the page did not have when it was filled.
  dm_->pub.dmPaperSize.set(356);  // a user paper the automatic tray refuses
  ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDCANCEL); });
  // The helper reports that the item was chosen in the combo box, not that the page accepted it.
  // The refusal shows in the unchanged fields below.
  ASSERT_TRUE(choose(kJobStapleModeCombo, 0));
  EXPECT_EQ(dm_->finishing.get(), before);
  EXPECT_EQ(dm_->staplePosition, 2);
}

// Calls the rule directly, without a page. Layout 0 is N-up, 1 a booklet and 2 a poster. Bin 18
// and the 0x1 bit come with the change to two staples, so they are missing where that change does
// not take place: in the booklet and where mode 2 was already set.
TEST_F(JobOptionPageTest, SaddleStitchingTakesBinEighteenAndEndsNup) {
  struct Case {
    LONG layout;
    BYTE mode;
    DWORD finishing;
    SHORT bin;
    LONG layoutAfter;
  } cases[] = {
      {0, 1, 0x1001, 18, 0},  // N-up: two staples into bin 18
      {2, 0, 0x1001, 18, 0},  // a poster ends too
      {1, 0, 0x1000, 0, 1},   // a booklet keeps its staple mode and bin
      {0, 2, 0x1000, 0, 0},   // already two staples: the bin stays
  };
  for (const Case& c : cases) {
    dm_->layoutMode.set(c.layout);
    dm_->staplePosition = c.mode;
    // The saddle bit 0x1000 together with a left punch of 0x210000. In each case the punch part
    // must go, along with punchHoles.
    dm_->finishing.set(0x211000);
    dm_->punchHoles = 1;
    dm_->outputBin.set(0);
    dm_->pagesPerSheet.set(4);
    dm_->nupRows.set(2);
    dm_->nupColumns.set(2);
    dm_->nupIndex.set(2);
    ApplySaddleStitchChoice(*dm_);
    EXPECT_EQ(dm_->finishing.get(), c.finishing) << c.layout << "," << int(c.mode);
    EXPECT_EQ(dm_->outputBin.get(), c.bin);
    EXPECT_EQ(dm_->layoutMode.get(), c.layoutAfter);
    EXPECT_EQ(dm_->punchHoles, 0);
    // The page count, the grid and the index are reset in all four cases, also for the booklet
    // whose layout mode stays.
    EXPECT_EQ(dm_->pagesPerSheet.get(), 1);
    EXPECT_EQ(dm_->nupRows.get() * dm_->nupColumns.get(), 1);
    EXPECT_EQ(dm_->nupIndex.get(), 0);
  }
}

// The watermark list dialog opened from the page: the choice written into
// the DEVMODE, Cancel putting the list and the choice back.
class WatermarkListTest : public JobOptionPageTest {
 protected:
  // The base SetUp has to run first, because the watermark table is derived from the state it
  // prepares.
  void SetUp() override {
    JobOptionPageTest::SetUp();
    dm_->watermarkFlags.set(0);
    dm_->fixedWatermark.set(0);
    const WatermarkStoreTable t = PclWatermarkTable(&state_);
    // A null key with a null value deletes the whole INI section.
    WritePrivateProfileStringW(t.section.c_str(), nullptr, nullptr, t.iniFile.c_str());  // no definitions left over
  }
  // `n` user definitions "Mark 1".. stored in the machine INI.
  void Store(int n) {
    // Goes once through the INI file: load, add the definitions, save, clear the list and load
    // again. A test thus starts from entries as they come back from the file, not as they were
    // built in memory.
    ASSERT_TRUE(LoadWatermarkList(&state_));
    const WatermarkStoreTable t = PclWatermarkTable(&state_);
    for (int i = 1; i <= n; ++i) {
      WatermarkListEntry e{};
      DefaultWatermarkDefinition(t, &e);
      // Adding i to '@' yields letters, so the first entry is "Mark A", the second "Mark B" and
      // the sixteenth "Mark P".
      const std::u16string text = u"Mark " + std::u16string(1, static_cast<char16_t>(u'@' + i));
      std::copy(text.begin(), text.end() + 1, e.text);
      ASSERT_EQ(StoreWatermarkDefinition(state_.watermarks, &e), 1);
    }
    ASSERT_TRUE(SavePclWatermarkList(&state_));
    HandleListClear(state_.watermarks);
    ASSERT_TRUE(LoadWatermarkList(&state_));
  }
  // Button 260 with the dialog answered by `answer`.
  void Run(std::function<void(HWND)> answer) {
    // The answer runs while the dialog is still open, inside the PressButton call below. A test
    // can therefore look at dm_ and the list both during the dialog and after it.
    ze::ui::QueueDialogAnswerFor(901, [answer](const ze::ui::ModalDialog& d) { answer(d.window); });
    ASSERT_TRUE(ze::ui::PressButton(page_, kJobWatermarks));
  }
  std::u16string Named() {
    WCHAR n[21] = {};
    dm_->watermarkName.copy(n, 21);
    return n;
  }
  std::u16string Text() {
    WCHAR n[64] = {};
    dm_->watermarkText.copy(n, 64);
    return n;
  }
};

TEST_F(WatermarkListTest, TheChosenDefinitionBecomesTheJobsWatermark) {
  Store(2);
  ASSERT_NE(Open(), nullptr);
  // The list has entries besides those from Store(): index 0 stands for no watermark. The
  // definition stored last, "Mark B", is therefore at count - 1.
  const LONG count = state_.watermarks->count;
  Run([&](HWND d) {
    EXPECT_EQ(SendDlgItemMessageW(d, kWatermarkList, LB_GETCOUNT, 0, 0), count);
    EXPECT_EQ(SendDlgItemMessageW(d, kWatermarkList, LB_GETCURSEL, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kWatermarkEdit)));  // no watermark: nothing to edit
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kWatermarkDelete)));
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, static_cast<int>(count - 1)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kWatermarkEdit)));
    ze::ui::PressButton(d, kWatermarkFirstPage);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(Text(), u"Mark B");
  EXPECT_EQ(Named().size(), 8u);  // "W" and seven digits
  // Bit 0 switches the watermark on and bit 1 limits it to the first page; the dialog was left
  // with both set.
  EXPECT_EQ(dm_->watermarkFlags.get() & 0x3, 0x3);
  // Opened again, the dialog shows the chosen one; choosing none clears bit 0.
  Run([&](HWND d) {
    EXPECT_EQ(SendDlgItemMessageW(d, kWatermarkList, LB_GETCURSEL, 0, 0), count - 1);
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, 0));
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(dm_->watermarkFlags.get() & 0x1, 0);
}

TEST_F(WatermarkListTest, CancelPutsTheChoiceTheFirstPageBitAndTheListBack) {
  Store(2);
  ASSERT_NE(Open(), nullptr);
  Run([&](HWND d) {
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, static_cast<int>(state_.watermarks->count - 1)));
    ze::ui::PressButton(d, IDOK);
  });
  const std::u16string chosen = Named();
  const LONG count = state_.watermarks->count;
  Run([&](HWND d) {
    // The first-page press and the deletion take effect while the dialog is open, as the checks
    // inside it show. Cancel therefore has to undo changes already made and cannot just drop
    // pending ones.
    ze::ui::PressButton(d, kWatermarkFirstPage);
    // Delete asks for confirmation in a message box, so the answer is queued before the button is
    // pressed.
    ze::ui::QueueMessageBoxAnswer(IDYES);
    ze::ui::PressButton(d, kWatermarkDelete);  // the chosen one
    EXPECT_EQ(state_.watermarks->count, count - 1);
    EXPECT_EQ(dm_->watermarkFlags.get() & 0x1, 0);
    ze::ui::PressButton(d, IDCANCEL);
  });
  ze::ui::TakeMessageBoxes();
  EXPECT_EQ(state_.watermarks->count, count);  // read again from the INI
  EXPECT_EQ(Named(), chosen);
  EXPECT_EQ(Text(), u"Mark B");
  // Bit 0, which the deletion had cleared, is back, and bit 1, set by the first-page press, is
  // gone again.
  EXPECT_EQ(dm_->watermarkFlags.get() & 0x3, 0x1);
}

// Button 20 puts the watermark back to the model's, 21 every page; 50 and
// F1 open the help of the driver's file.
TEST_F(WatermarkListTest, DefaultsAndHelpAnswer) {
  UseSamplePrinter(u"Watermark Printer", u"ZEBJ.CHM");
  Store(2);
  ASSERT_NE(Open(), nullptr);
  const SHORT copies = dm_->pub.dmCopies.get();
  Run([&](HWND d) {
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, static_cast<int>(state_.watermarks->count - 1)));
    ze::ui::PressButton(d, IDOK);
  });
  ASSERT_EQ(dm_->watermarkFlags.get() & 0x1, 0x1);
  // Drops the help calls made so far, so the count below covers this one dialog run.
  ze::ui::TakeHelpCalls();
  Run([&](HWND d) {
    ASSERT_TRUE(ze::ui::PressButton(d, 20));
    EXPECT_EQ(dm_->watermarkFlags.get() & 0x1, 0) << "the model's default: no watermark";
    EXPECT_EQ(SendDlgItemMessageW(d, kWatermarkList, LB_GETCURSEL, 0, 0), 0);
    // A field that has nothing to do with the watermark: the change shows that button 21 reaches
    // beyond this dialog.
    dm_->pub.dmCopies.set(static_cast<SHORT>(copies + 3));
    ASSERT_TRUE(ze::ui::PressButton(d, 21));
    EXPECT_EQ(dm_->pub.dmCopies.get(), copies) << "every page back";
    ASSERT_TRUE(ze::ui::PressButton(d, 50));
    // Builds the message that F1 sends for the New button. The context menu message below takes
    // the same route for the list, but carries the window in wparam.
    HELPINFO f1{sizeof(HELPINFO), HELPINFO_WINDOW, kWatermarkNew, GetDlgItem(d, kWatermarkNew), 0, {}};
    SendMessageW(d, WM_HELP, 0, reinterpret_cast<LPARAM>(&f1));
    SendMessageW(d, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(d, kWatermarkList)), 0);
    ze::ui::PressButton(d, IDOK);
  });
  const auto help = ze::ui::TakeHelpCalls();
  // The calls are recorded in the order they were made: button 50, F1, context menu. A popup is
  // told from a full topic by the suffix on the file name.
  ASSERT_EQ(help.size(), 3u);
  const std::u16string file = GetDriverHelpFile(state_.printer);
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(help[0].file, file);
  EXPECT_EQ(help[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(help[0].data, 5440u);
  EXPECT_EQ(help[1].file, file + u">popup");
  EXPECT_EQ(help[1].data, 5720u);
  EXPECT_EQ(help[2].data, 5700u);
}

TEST_F(WatermarkListTest, NewIsRefusedAtSeventeenEntries) {
  // Sixteen definitions and the entry for no watermark make the seventeen at which New is refused.
  Store(16);
  ASSERT_NE(Open(), nullptr);
  ASSERT_GE(state_.watermarks->count, kWatermarkListLimit);
  Run([&](HWND d) {
    // No answer is queued for the edit dialog, because the refusal has to come before it opens;
    // the one sign of it is the message box.
    ze::ui::PressButton(d, kWatermarkNew);
    ze::ui::PressButton(d, IDOK);
  });
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  WCHAR want[128] = {};
  LoadResString(state_.strings, 3905, want, 128);
  EXPECT_EQ(boxes[0].text, want);
  // Every definition survives the save and the next load.
  HandleListClear(state_.watermarks);
  ASSERT_TRUE(LoadWatermarkList(&state_));
  EXPECT_GE(state_.watermarks->count, 17);
}

// The edit dialog on a new definition and on a stored one.
TEST_F(WatermarkListTest, NewDefinitionsAreEditedFieldByField) {
  Store(1);
  ASSERT_NE(Open(), nullptr);
  const LONG count = state_.watermarks->count;
  Run([&](HWND d) {
    // Queued from inside the list dialog's answer, as New opens the edit dialog on top of the
    // list.
    ze::ui::QueueDialogAnswerFor(1000, [&](const ze::ui::ModalDialog& m) {
      HWND e = m.window;
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(e, IDOK)));  // the default definition has no text
      ze::ui::TakeBeeps();
      ze::ui::TypeText(e, 1011, u"Draft,");
      EXPECT_EQ(ze::ui::TakeBeeps(), 1);  // a comma would split the stored record
      EXPECT_EQ(ze::ui::ShownText(e, 1011), u"Draft");
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(e, IDOK)));
      // Emptied first, because typed characters are added to what the field holds.
      SetDlgItemTextW(e, 1013, u"");
      ze::ui::FocusEdit(e, 1013);
      ze::ui::TypeText(e, 1013, u"700");
      // Too large a size is cut to 600 while it is typed, and the spin position follows the
      // corrected number.
      EXPECT_EQ(ze::ui::ShownText(e, 1013), u"600");
      EXPECT_EQ(ze::ui::SpinPosition(e, 1014), 600);
      SetDlgItemTextW(e, 1013, u"");
      ze::ui::TypeText(e, 1013, u"0");
      // The zero is followed by a loss of focus, after which the field shows 72.
      ze::ui::LeaveEdit(e, 1013);
      EXPECT_EQ(ze::ui::ShownText(e, 1013), u"72");
      SetDlgItemTextW(e, 1016, u"-90");
      EXPECT_EQ(ze::ui::SpinPosition(e, 1017), -90);
      // Typing an offset by hand also moves the radio selection to 2720.
      SetDlgItemTextW(e, 1034, u"250");
      EXPECT_EQ(IsDlgButtonChecked(e, 2720), BST_CHECKED);
      ze::ui::PressButton(e, 1023);  // box
      ze::ui::ChooseComboItem(e, 1031, 7);  // the whole page: no offsets, no trim
      EXPECT_EQ(ze::ui::ShownText(e, 1034), u"0");
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(e, 1034)));
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(e, 1022)));
      // Going back to an ordinary position enables the offset fields again but does not bring the
      // 250 back, which is why the stored watermarkX is 0 at the end.
      ze::ui::ChooseComboItem(e, 1031, 2);
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(e, 1034)));
      ze::ui::PressButton(e, 1024);  // double box
      // The size spin wraps past either end.
      SetDlgItemTextW(e, 1013, u"600");
      // Line up from 600 leads to 1 and line down from 1 back to 600. A thumb position is taken as
      // the value itself.
      ze::ui::Scroll(e, 2717, SB_LINEUP);
      EXPECT_EQ(ze::ui::ShownText(e, 1013), u"1");
      ze::ui::Scroll(e, 2717, SB_LINEDOWN);
      EXPECT_EQ(ze::ui::ShownText(e, 1013), u"600");
      ze::ui::Scroll(e, 1014, SB_THUMBPOSITION, 36);
      EXPECT_EQ(ze::ui::ShownText(e, 1013), u"36");
      ze::ui::PressButton(e, IDOK);
    });
    ze::ui::PressButton(d, kWatermarkNew);
    EXPECT_EQ(state_.watermarks->count, count + 1);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(Text(), u"Draft");
  EXPECT_EQ(dm_->watermarkSize.get(), 36);
  EXPECT_EQ(dm_->watermarkAngle.get(), -90);
  EXPECT_EQ(dm_->watermarkPosition.get(), 2);
  // Box and double box are separate bits, 1 and 2, and both were pressed, hence 3.
  EXPECT_EQ(dm_->watermarkFrame.get(), 3);
  EXPECT_EQ(dm_->watermarkX.get(), 0);
  // Stored in the machine INI with the list.
  HandleListClear(state_.watermarks);
  ASSERT_TRUE(LoadWatermarkList(&state_));
  EXPECT_EQ(state_.watermarks->count, count + 1);
}

TEST_F(WatermarkListTest, EditingKeepsTheLastItemAndStoresACaseOnlyChange) {
  Store(1);
  ASSERT_NE(Open(), nullptr);
  const LONG last = state_.watermarks->count - 1;
  Run([&](HWND d) {
    ASSERT_TRUE(ze::ui::ChooseListItem(d, kWatermarkList, static_cast<int>(last)));
    // Cancel: the definition stays as stored.
    ze::ui::QueueDialogAnswerFor(1000, [](const ze::ui::ModalDialog& m) {
      SetDlgItemTextW(m.window, 1011, u"Changed");
      ze::ui::PressButton(m.window, IDCANCEL);
    });
    ze::ui::PressButton(d, kWatermarkEdit);
    ze::ui::QueueDialogAnswerFor(1000, [](const ze::ui::ModalDialog& m) {
      // Also shows that the cancelled first round left nothing behind, since its text "Changed"
      // does not appear.
      EXPECT_EQ(ze::ui::ShownText(m.window, 1011), u"Mark A");
      // Differs from the stored text in case alone, so a comparison that ignores case would take
      // it for no change and lose the edit.
      SetDlgItemTextW(m.window, 1011, u"MARK A");
      ze::ui::PressButton(m.window, IDOK);
    });
    ze::ui::PressButton(d, kWatermarkEdit);
    // Nothing was selected again after the edits. The new text reaches the DEVMODE because the
    // list kept its selection on the last item.
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(Text(), u"MARK A");

  // An entry printing information items: the last marked one stays marked.
  WatermarkListEntry e{};
  DefaultWatermarkDefinition(PclWatermarkTable(&state_), &e);
  std::copy_n(u"Info", 5, e.text);
  // Bits 0 and 1 belong to the check boxes 1041 and 1042. Clearing the first leaves 0x2, and
  // clearing the second as well is refused, because an entry of this kind must print at least one
  // item.
  e.infoItems = 0x3;
  // Trimming does not apply to information items: the control is disabled and the value comes back
  // as 0.
  e.trim = 2;
  WatermarkEditRequest r;
  r.entry = &e;
  r.strings = state_.strings;
  ze::ui::QueueDialogAnswerFor(1000, [](const ze::ui::ModalDialog& m) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m.window, 1011)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(m.window, 1022)));
    ze::ui::PressButton(m.window, 1041);
    EXPECT_EQ(IsDlgButtonChecked(m.window, 1041), BST_UNCHECKED);
    ze::ui::PressButton(m.window, 1042);  // the last one: refused
    EXPECT_EQ(IsDlgButtonChecked(m.window, 1042), BST_CHECKED);
    ze::ui::PressButton(m.window, IDOK);
  });
  EXPECT_EQ(ResDialogBox(state_.dialogs, 1000, nullptr, WatermarkEditDlgProc, reinterpret_cast<LPARAM>(&r)), IDOK);
  EXPECT_EQ(e.infoItems, 0x2);
  EXPECT_EQ(e.trim, 0);
  EXPECT_EQ(std::u16string(e.text), u"Info");
}

// Each edit dialog works on its own request: a second one opened and
// closed over the first leaves the first editing its own entry.
TEST_F(WatermarkListTest, AnEditDialogKeepsItsEntryWhileAnotherComesAndGoes) {
  WatermarkListEntry outer{}, inner{};
  DefaultWatermarkDefinition(PclWatermarkTable(&state_), &outer);
  inner = outer;
  std::copy_n(u"Outer", 6, outer.text);
  std::copy_n(u"Inner", 6, inner.text);
  WatermarkEditRequest first, second;
  first.entry = &outer;
  second.entry = &inner;
  first.strings = second.strings = state_.strings;
  ze::ui::QueueDialogAnswerFor(1000, [&](const ze::ui::ModalDialog& m) {
    // Both dialogs use template 1000. This answer is queued while the outer one is already
    // running, so the nested ResDialogBox call below picks it up.
    ze::ui::QueueDialogAnswerFor(1000, [](const ze::ui::ModalDialog& n) {
      // The size goes into the entry as it is typed and Cancel does not take it back. A caller
      // that needs the old values after a cancel has to keep its own copy.
      SetDlgItemTextW(n.window, 1013, u"20");
      ze::ui::PressButton(n.window, IDCANCEL);
    });
    EXPECT_EQ(ResDialogBox(state_.dialogs, 1000, m.window, WatermarkEditDlgProc, reinterpret_cast<LPARAM>(&second)),
              IDCANCEL);
    // Written after the inner dialog has closed: the edits must still land in the outer entry.
    SetDlgItemTextW(m.window, 1011, u"Kept");
    SetDlgItemTextW(m.window, 1013, u"99");
    ze::ui::PressButton(m.window, IDOK);
  });
  EXPECT_EQ(ResDialogBox(state_.dialogs, 1000, nullptr, WatermarkEditDlgProc, reinterpret_cast<LPARAM>(&first)), IDOK);
  EXPECT_EQ(std::u16string(outer.text), u"Kept");
  EXPECT_EQ(outer.size, 99);
  EXPECT_EQ(std::u16string(inner.text), u"Inner");
  EXPECT_EQ(inner.size, 20);  // its own entry, edited in place
}

// What the edit dialog sends its preview, read by a recording preview class.
struct PreviewCall {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  // A copy of the text, because the pointer in lparam need not stay valid after the message has
  // been handled.
  std::u16string text;
};
// Global because a window procedure has no parameter for a test's own data. It lives on between
// tests, so whoever fills it clears it as well.
std::vector<PreviewCall> g_preview;
LRESULT CALLBACK RecordPreview(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // The preview messages form one range of numbers, from kPreviewOffsets to kPreviewTrim. Other
  // messages pass through unrecorded.
  if (message >= kPreviewOffsets && message <= kPreviewTrim)
    g_preview.push_back({message, wparam, lparam,
                         message == kPreviewText ? std::u16string(reinterpret_cast<LPCWSTR>(lparam)) : u""});
  return DefWindowProcW(w, message, wparam, lparam);
}

TEST_F(WatermarkListTest, ThePreviewFollowsEveryChange) {
  WNDCLASSW wc{};
  // The recorder is registered under the class name of the real preview control, so the edit
  // dialog creates it without knowing the difference.
  wc.lpfnWndProc = RecordPreview;
  wc.lpszClassName = u"ZEPPAGE_WATERMARK_CTL";
  UnregisterClassW(wc.lpszClassName, nullptr);  // a sheet of another test may have registered the real one
  ASSERT_NE(RegisterClassW(&wc), 0);
  WatermarkListEntry e{};
  DefaultWatermarkDefinition(PclWatermarkTable(&state_), &e);
  std::copy_n(u"Draft", 6, e.text);
  e.angle = 500;  // out of range: shown as 45
  WatermarkEditRequest r;
  r.entry = &e;
  r.strings = state_.strings;
  r.iniFile = PclWatermarkTable(&state_).iniFile;
  r.colorSection = u"Custom Colors";
  r.numericEdit = HandleNumericEditNotify;
  r.textEdit = HandleTextEditNotify;
  // Deletes colours left by another test, so the single key written next is all the section holds.
  WritePrivateProfileStringW(u"Custom Colors", nullptr, nullptr, r.iniFile.c_str());
  WritePrivateProfileStringW(u"Custom Colors", u"Color7", u"300,20,10", r.iniFile.c_str());
  // Returns the newest call with this message, so older values do not matter. If there was none,
  // the record is all zero and a comparison with a real value fails.
  auto last = [](UINT message) {
    for (auto i = g_preview.rbegin(); i != g_preview.rend(); ++i)
      if (i->message == message) return *i;
    return PreviewCall{0, 0, 0, u""};
  };
  DWORD firstCustom = 0;
  ze::ui::QueueDialogAnswerFor(1000, [&](const ze::ui::ModalDialog& m) {
    HWND d = m.window;
    EXPECT_EQ(last(kPreviewAngle).lparam, 45);
    SetDlgItemTextW(d, 1016, u"-90");
    // The preview receives the angle as a value from 0 upwards: -90 + 360 = 270. The entry itself
    // keeps -90, as checked at the end.
    EXPECT_EQ(last(kPreviewAngle).lparam, 270);
    SetDlgItemTextW(d, 1034, u"-5");
    SetDlgItemTextW(d, 1037, u"7");
    // Both offsets share one lparam, x in the low word and y in the high word: -5 becomes 0xFFFB
    // and the whole 0x0007FFFB. The cast keeps the sign of x from spilling into y.
    EXPECT_EQ(last(kPreviewOffsets).lparam, MAKELONG(static_cast<WORD>(-5), 7));
    // Puts the caret behind the five letters of "Draft", so the typed character is appended.
    SendDlgItemMessageW(d, 1011, EM_SETSEL, 5, 5);
    ze::ui::TypeText(d, 1011, u"!");
    EXPECT_EQ(last(kPreviewText).text, u"Draft!");
    ze::ui::QueueFontAnswer([](CHOOSEFONTW& c) {
      EXPECT_EQ(c.Flags, 0x40043u);
      std::copy_n(u"Serif", 6, c.lpLogFont->lfFaceName);
      c.lpLogFont->lfCharSet = 128;
      c.lpLogFont->lfWeight = 700;
      // The font dialog gives its size in tenths of a point, so 2405 is 240.5 points, and the
      // dialog shows and stores 240.
      c.iPointSize = 2405;
      return true;
    });
    ze::ui::PressButton(d, 1018);
    EXPECT_EQ(ze::ui::ShownText(d, 1013), u"240");
    EXPECT_EQ(last(kPreviewFont).wparam, 1u);
    ze::ui::QueueColorAnswer([&](CHOOSECOLORW& c) {
      // Copied inside the callback, where the custom colours read from the INI file are in the
      // dialog's structure.
      firstCustom = c.lpCustColors[0];
      c.rgbResult = 0x123456;
      return true;
    });
    ze::ui::PressButton(d, 1019);
    EXPECT_EQ(last(kPreviewColor).lparam, 0x123456);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(ResDialogBox(state_.dialogs, 1000, nullptr, WatermarkEditDlgProc, reinterpret_cast<LPARAM>(&r)), IDOK);
  // A COLORREF holds blue, green and red from the high byte to the low one. 300 modulo 256 is 44,
  // or 0x2C, so 44, 20, 10 becomes 0x0A142C.
  EXPECT_EQ(firstCustom, 0x0A142Cu);  // 300 taken modulo 256
  EXPECT_EQ(std::u16string(e.faceName), u"Serif");
  EXPECT_EQ(e.size, 240);
  EXPECT_EQ(e.weight, 700);
  EXPECT_EQ(e.angle, -90);
  EXPECT_EQ(e.offsetX, -5);
  EXPECT_EQ(e.offsetY, 7);
  EXPECT_EQ(e.color, 0x123456u);
  EXPECT_EQ(std::u16string(e.text), u"Draft!");

  // Information items take the sample texts of the font's character set.
  e.infoItems = 0x5;
  // Without this the search below could find a text sent during the first dialog.
  g_preview.clear();
  r.helpFile = u"C:\\help\\zebj.chm";
  ze::ui::TakeHelpCalls();
  ze::ui::QueueDialogAnswerFor(1000, [](const ze::ui::ModalDialog& m) {
    ze::ui::PressButton(m.window, 50);
    SendMessageW(m.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(m.window, 1037)), 0);
    ze::ui::PressButton(m.window, IDCANCEL);
  });
  EXPECT_EQ(ResDialogBox(state_.dialogs, 1000, nullptr, WatermarkEditDlgProc, reinterpret_cast<LPARAM>(&r)), IDCANCEL);
  const auto help = ze::ui::TakeHelpCalls();
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0].data, 5760u);  // the dialog's topic
  EXPECT_EQ(help[1].data, 5830u);  // the offsets' popup
  WCHAR a[65] = {}, b[65] = {};
  LoadResString(state_.strings, 1707, a, 65);
  LoadResString(state_.strings, 1709, b, 65);
  // Item bits 0 and 2 are set, so the preview shows the samples 1707 and 1709, joined by one
  // blank.
  EXPECT_EQ(last(kPreviewText).text, std::u16string(a) + u" " + b);
  // Frees the class name again, so that a later test can register the real control under it.
  UnregisterClassW(u"ZEPPAGE_WATERMARK_CTL", nullptr);
  g_preview.clear();
}

// The free job texts: every text tested before any is written.
TEST_F(JobOptionPageTest, JobTextsAreStoredTogetherOrNotAtAll) {
  // Old values unlike any that are typed, so a single field written too early is noticed.
  dm_->jobText1.set(u"old one");
  dm_->jobText2.set(u"old two");
  dm_->jobText3.set(u"Old3");
  dm_->jobText4.set(u"old four");
  auto text = [&](const auto& field) {
    WCHAR t[128] = {};
    field.copy(t, 128);
    return std::u16string(t);
  };
  // A double quote is refused in the first and fourth text, and a hyphen or a blank in the
  // password. An accented letter in the first text is accepted. Each refusal has its own message
  // and puts the focus on the field at fault.
  struct Case {
    const char16_t *first, *second, *password, *fourth;
    UINT warning;  // 0: accepted
    int focus;
  } cases[] = {
      {u"Report \"Q3\"", u"b", u"Dept42", u"d", 11706, kJobText1},
      {u"a", u"b", u"Dept-42", u"d", 11708, kJobTextPassword},  // the first two passed: still nothing stored
      {u"a", u"b", u"Dept 42", u"d", 11708, kJobTextPassword},
      {u"a", u"b", u"Dept42", u"say \"hi\"", 11709, kJobText4},
      {u"a \u00e9", u"b", u"Dept42", u"d", 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<ze::ui::MessageBoxShown> boxes;
    int focus = 0;
    ze::ui::QueueDialogAnswerFor(2420, [&](const ze::ui::ModalDialog& d) {
      SetDlgItemTextW(d.window, kJobText1, c.first);
      SetDlgItemTextW(d.window, kJobText2, c.second);
      SetDlgItemTextW(d.window, kJobTextPassword, c.password);
      SetDlgItemTextW(d.window, kJobText4, c.fourth);
      ze::ui::PressButton(d.window, IDOK);
      // Boxes and focus are read while the dialog is still open; after the cancel below the focus
      // would no longer tell which field was at fault.
      boxes = ze::ui::TakeMessageBoxes();
      focus = GetDlgCtrlID(GetFocus());
      if (!boxes.empty()) ze::ui::PressButton(d.window, IDCANCEL);  // refused: still open
    });
    const INT_PTR r = ResDialogBox(state_.dialogs, 2420, nullptr, JobTextFieldsDlgProc, reinterpret_cast<LPARAM>(&state_));
    for (const auto& b : boxes) EXPECT_EQ(b.text.find(u"Dept"), std::u16string::npos);  // no password in a message
    if (c.warning) {
      EXPECT_EQ(r, IDCANCEL);
      ASSERT_EQ(boxes.size(), 1u);
      WCHAR want[256] = {};
      LoadResString(state_.strings, c.warning, want, 256);
      EXPECT_EQ(boxes[0].text, want);
      EXPECT_EQ(focus, c.focus);
      EXPECT_EQ(text(dm_->jobText1), u"old one");
      EXPECT_EQ(text(dm_->jobText2), u"old two");
      EXPECT_EQ(text(dm_->jobText3), u"Old3");
      EXPECT_EQ(text(dm_->jobText4), u"old four");
    } else {
      EXPECT_EQ(r, IDOK);
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(text(dm_->jobText1), c.first);
      EXPECT_EQ(text(dm_->jobText3), c.password);  // as typed: the printer compares it
      EXPECT_EQ(text(dm_->jobText4), c.fourth);
    }
  }
}

class UserAuthTest : public JobOptionPageTest {
 protected:
  void SetUp() override {
    JobOptionPageTest::SetUp();
    dm_->uaUseLogin.set(0);
    dm_->uaGuest.set(0);
    dm_->uaSaveUserInfo.set(0);
  }
  // The domain and the display name are set for the whole process, not for the fixture, so they
  // are put back before the next test.
  void TearDown() override {
    ze::system::SetDnsDomain(std::nullopt);
    ze::system::ResetDisplayName();
    JobOptionPageTest::TearDown();
  }
  // Runs the authentication dialog by itself, without the page around it, and returns the button
  // it closed with.
  INT_PTR Run(std::function<void(HWND)> answer) {
    ze::ui::QueueDialogAnswerFor(3800, [answer](const ze::ui::ModalDialog& d) { answer(d.window); });
    return ResDialogBox(state_.dialogs, 3800, nullptr, UserAuthDlgProc, reinterpret_cast<LPARAM>(&state_));
  }
  std::u16string Edit(HWND d, int id) {
    WCHAR t[256] = {};
    GetDlgItemTextW(d, id, t, 256);
    return t;
  }
  std::u16string Password() {
    WCHAR t[256] = {};
    // Reads through the module's own function, because the password in the DEVMODE is protected
    // and cannot be compared directly.
    EXPECT_TRUE(ReadUserAuthPassword(*dm_, t, 256));
    return t;
  }
  // Whether the typed text appears in the DEVMODE bytes, as UTF-16 or bytes.
  bool HoldsPlain(const std::u16string& text) {
    const BYTE* b = reinterpret_cast<const BYTE*>(dm_.get());
    const size_t n = sizeof(DriverDevmode), w = text.size() * 2;
    // Compares the UTF-16 bytes at each byte offset, odd ones included, so the position of a field
    // does not matter. An empty text would match at once, so callers pass a real one.
    for (size_t i = 0; i + w <= n; ++i)
      if (std::memcmp(b + i, text.data(), w) == 0) return true;
    return false;
  }
};

TEST_F(UserAuthTest, TheTypedPasswordIsStoredProtectedAndOpensAgain) {
  const INT_PTR r = Run([&](HWND d) {
    ze::ui::TypeText(d, kAuthUserName, u"alice");
    ze::ui::TypeText(d, kAuthPassword, u"Sesame-9");
    ze::ui::PressButton(d, kAuthSave);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(r, IDOK);
  EXPECT_FALSE(HoldsPlain(u"Sesame-9"));
  EXPECT_EQ(Password(), u"Sesame-9");
  EXPECT_EQ(dm_->uaSaveUserInfo.get(), 1);
  // Opened again with the save box: the name and (masked) password are shown.
  Run([&](HWND d) {
    // The saved password is opened again for the edit field, so the dialog works from the stored
    // value and not from something remembered in memory.
    EXPECT_EQ(Edit(d, kAuthPassword), u"Sesame-9");
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
}

TEST_F(UserAuthTest, GuestAndLogonNameModesStoreNoPassword) {
  Run([&](HWND d) {
    // Typed before the guest box is pressed, so that there is a password for the guest mode to
    // clear.
    ze::ui::TypeText(d, kAuthPassword, u"Sesame9");
    ze::ui::PressButton(d, kAuthGuest);
    WCHAR guest[64] = {};
    LoadResString(state_.strings, 12908, guest, 64);
    EXPECT_EQ(Edit(d, kAuthUserName), guest);
    EXPECT_EQ(Edit(d, kAuthPassword), u"");
    for (int id = 3831; id <= 3834; ++id) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(dm_->uaGuest.get(), 1);
  EXPECT_EQ(Password(), u"");

  // The logon name choice is available in a domain; without one its control is hidden, as a later
  // test checks. The domain is therefore set before the dialog opens.
  ze::system::SetDnsDomain(u"corp.example");
  // The first run stored guest mode, which would otherwise still be on when the dialog opens
  // again.
  dm_->uaGuest.set(0);
  Run([&](HWND d) {
    ze::ui::TypeText(d, kAuthPassword, u"Sesame9");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kAuthLogonName)));
    EXPECT_TRUE(ze::ui::PressButton(d, kAuthLogonName));
    // The field shows a fixed placeholder, which must not be taken for a typed password on OK; the
    // last check of this test covers that.
    EXPECT_EQ(Edit(d, kAuthPassword), kAuthPasswordPlaceholder);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kAuthPassword)));
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(dm_->uaUseLogin.get(), 1);
  EXPECT_EQ(dm_->uaNotInDomain.get(), 0);
  EXPECT_EQ(Password(), u"");  // neither the typed text nor the placeholder
}

TEST_F(UserAuthTest, CancelLeavesEveryField) {
  ASSERT_TRUE(StoreUserAuthPassword(*dm_, u"Before1"));
  dm_->uaUserName.set(u"bob");
  dm_->uaSaveUserInfo.set(1);
  dm_->uaNotInDomain.set(0);  // no domain now: the dialog would say 1
  // Takes the raw bytes from uaUseLogin up to applicationName, so every field declared between the
  // two is compared without being named. This depends on the order of the fields in the structure.
  std::vector<BYTE> before(reinterpret_cast<BYTE*>(&dm_->uaUseLogin), reinterpret_cast<BYTE*>(&dm_->applicationName));
  const INT_PTR r = Run([&](HWND d) {
    // Pressed twice, so guest mode goes on and off again and the password can be typed afterwards.
    // Either press could have changed fields that Cancel must leave alone.
    ze::ui::PressButton(d, kAuthGuest);
    ze::ui::PressButton(d, kAuthGuest);
    ze::ui::TypeText(d, kAuthPassword, u"x");
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_EQ(r, IDCANCEL);
  std::vector<BYTE> after(reinterpret_cast<BYTE*>(&dm_->uaUseLogin), reinterpret_cast<BYTE*>(&dm_->applicationName));
  EXPECT_TRUE(before == after);
  EXPECT_EQ(Password(), u"Before1");
}

// Without a domain the name offered is the account's display name, and the
// login name only when the account has none.
TEST_F(UserAuthTest, WithoutADomainTheDisplayNameIsOffered) {
  // An empty optional stands for an account without a display name; in that case the login name is
  // expected.
  struct Case {
    std::optional<std::u16string> display;
    bool login;
  } cases[] = {{u"Erika Muster", false}, {std::nullopt, true}};
  WCHAR login[256] = {};
  DWORD n = 256;
  ASSERT_TRUE(GetUserNameW(login, &n));
  for (const Case& c : cases) {
    ze::system::SetDisplayName(c.display);
    Run([&](HWND d) {
      EXPECT_EQ(Edit(d, kAuthUserName), c.login ? std::u16string(login) : *c.display);
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kAuthLogonName)));
      ze::ui::PressButton(d, IDCANCEL);
    });
  }
}

// Button 50 opens each dialog's topic of the driver's help file; F1 and
// the context menu the popup of the control's topic.
TEST_F(JobOptionPageTest, TheJobTextAndAuthenticationDialogsHaveHelp) {
  UseSamplePrinter(u"Help Printer", u"ZEBJ.CHM");
  const std::u16string file = GetDriverHelpFile(state_.printer);
  ASSERT_FALSE(file.empty());
  struct Case {
    WORD templateId;
    DLGPROC procedure;
    DWORD topic;
    // Pairs of control id and popup topic, in the order in which the help is asked for; the
    // recorded calls are compared by the same index.
    std::vector<std::pair<int, DWORD>> popups;
  } cases[] = {
      {2420, JobTextFieldsDlgProc, 6460, {{2421, 6460}, {2426, 6460}, {2428, 6460}, {50, 5640}}},
      {3800, UserAuthDlgProc, 7300, {{3810, 7320}, {3830, 7330}, {3832, 7340}, {3834, 7350}, {3840, 7360}, {3841, 7370}}},
  };
  for (const Case& c : cases) {
    ze::ui::TakeHelpCalls();
    ze::ui::QueueDialogAnswerFor(c.templateId, [&](const ze::ui::ModalDialog& m) {
      ASSERT_TRUE(ze::ui::PressButton(m.window, 50));
      // Alternates between F1 and the context menu from one control to the next, so both routes
      // are tried in each dialog without doubling the table.
      bool f1 = true;
      for (const auto& [control, topic] : c.popups) {
        HWND item = GetDlgItem(m.window, control);
        ASSERT_NE(item, nullptr) << control;
        if (f1) {
          HELPINFO h{sizeof(HELPINFO), HELPINFO_WINDOW, control, item, 0, {}};
          SendMessageW(m.window, WM_HELP, 0, reinterpret_cast<LPARAM>(&h));
        } else {
          SendMessageW(m.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(item), 0);
        }
        f1 = !f1;
      }
      ze::ui::PressButton(m.window, IDCANCEL);
    });
    ResDialogBox(state_.dialogs, c.templateId, nullptr, c.procedure, reinterpret_cast<LPARAM>(&state_));
    const auto calls = ze::ui::TakeHelpCalls();
    // One call for button 50 and one for each listed control. A control without a topic would make
    // no call, so the count is checked before the calls are indexed.
    ASSERT_EQ(calls.size(), c.popups.size() + 1) << c.templateId;
    EXPECT_EQ(calls[0].file, file);
    EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(calls[0].data, c.topic);
    for (size_t i = 0; i < c.popups.size(); ++i) {
      EXPECT_EQ(calls[i + 1].file, file + u">popup") << c.popups[i].first;
      EXPECT_EQ(calls[i + 1].data, c.popups[i].second) << c.popups[i].first;
    }
  }
}

// Copies run from 1 to 999 and the scale from 1 to 400, the limits that the range messages name.
// One step up from 999 gives 1 and one down from 1 gives 999, while 5 goes to 6 as usual.
TEST_F(JobOptionPageTest, TheArrowsWrapCopiesAndScaleAtTheirEnds) {
  ASSERT_NE(Open(), nullptr);
  struct Case {
    int edit, spin, code;
    const char16_t* from;
    UINT want;
  } cases[] = {{kJobCopies, 228, SB_LINEUP, u"999", 1},  {kJobCopies, 228, SB_LINEDOWN, u"1", 999},
               {kJobCopies, 228, SB_LINEUP, u"5", 6},    {kJobScale, 253, SB_LINEUP, u"400", 1},
               {kJobScale, 253, SB_LINEDOWN, u"1", 400}};
  for (const Case& c : cases) {
    SetDlgItemTextW(page_, c.edit, c.from);
    ASSERT_TRUE(ze::ui::Scroll(page_, c.spin, c.code));
    EXPECT_EQ(GetDlgItemInt(page_, c.edit, nullptr, FALSE), c.want) << c.spin;
  }
}

// SuperColor with the density option on asks through the conflict dialog:
// cancelled, the switch stays off.
TEST_F(JobOptionPageTest, SuperColorAgainstTheDensityOptionIsAskedFirst) {
  dm_->superColor.set(0);
  dm_->colorDensity.set(0);
  ASSERT_NE(Open(), nullptr);
  // The command is sent to the page without clicking the control, so the control does not change
  // its own check mark. What it shows at the end is what the page has set.
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(270, BN_CLICKED), 0);
  EXPECT_EQ(dm_->superColor.get(), 1);
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(270, BN_CLICKED), 0);
  EXPECT_EQ(dm_->superColor.get(), 0);
  dm_->colorDensity.set(1);
  ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDCANCEL); });
  SendMessageW(page_, WM_COMMAND, MAKEWPARAM(270, BN_CLICKED), 0);
  EXPECT_EQ(dm_->superColor.get(), 0);
  EXPECT_EQ(IsDlgButtonChecked(page_, 270), static_cast<UINT>(BST_UNCHECKED));
}

TEST_F(JobOptionPageTest, DefaultPutsThePageBackAndClearsTheNotices) {
  ASSERT_NE(Open(), nullptr);
  const SHORT copies = dm_->pub.dmCopies.get();
  dm_->pub.dmCopies.set(static_cast<SHORT>(copies + 5));
  dm_->noticeBits.set(dm_->noticeBits.get() | 0x3);
  ASSERT_TRUE(ze::ui::PressButton(page_, 20));
  EXPECT_EQ(dm_->noticeBits.get() & 0x3, 0u);
  // Compared with the DEVMODE as it stands after the reset, so the check is that the field was
  // filled again from it, whatever the model's default is.
  EXPECT_EQ(GetDlgItemInt(page_, kJobCopies, nullptr, FALSE), static_cast<UINT>(dm_->pub.dmCopies.get()));
}

TEST_F(JobOptionPageTest, AdvancedOpensTheTwinTheCompressionSwitchNames) {
  ASSERT_NE(Open(), nullptr);
  for (SHORT compression : {0, 1}) {
    dm_->flateCompression.set(compression);
    UINT opened = 0;
    // Answers whichever dialog opens next and notes its template, because which one comes is the
    // very thing under test.
    ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
      opened = d.template_id;
      ze::ui::PressButton(d.window, IDCANCEL);
    });
    ASSERT_TRUE(ze::ui::PressButton(page_, 262));
    EXPECT_EQ(opened, compression ? 1202u : 1201u);
  }
}

// The job-information button's help is the module's own help file.
TEST_F(JobOptionPageTest, TheJobInformationButtonHasItsOwnHelpFile) {
  ASSERT_NE(Open(), nullptr);
  ze::ui::TakeHelpCalls();
  SendMessageW(page_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(page_, 266)), 0);
  const auto calls = ze::ui::TakeHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].html);
  EXPECT_NE(calls[0].file.find(u"ZRJOBWMK.HLP"), std::u16string::npos);
  // Control 60 has no help topic: the message must pass without any call, not open a general page.
  SendMessageW(page_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(GetDlgItem(page_, 60)), 0);
  EXPECT_TRUE(ze::ui::TakeHelpCalls().empty());
}

// At print time the dialog runs on a copy of the job's DEVMODE: the name is
// the dialog's however it closed, a PIN typed there the job's once accepted.
// Code print belongs to the Japanese market's models; where the printer
// keeps it for its administrators, a user who may not administer the
// printer sees it greyed.
TEST_F(JobOptionPageTest, TheCodePrintButtonFollowsTheModelTheCountryAndTheRight) {
  UseSamplePrinter(u"Code Print Printer");
  struct Case {
    const char* what;
    bool valCode;
    LCID locale;
    SHORT adminOnly;
    bool refused;
    bool shown, enabled;
  } cases[] = {
      {"Japan", true, 1041, 0, false, true, true},
      {"another country", true, 1033, 0, false, false, false},
      {"a model without code print", false, 1041, 0, false, false, false},
      {"administrators only, an administrator", true, 1041, 1, false, true, true},
      {"administrators only, another user", true, 1041, 1, true, true, false},
  };
  // The flags are kept so that each case changes the code print bit alone and starts from the same
  // value.
  const DWORD flags = state_.caps.flags.get();
  for (const Case& c : cases) {
    state_.caps.flags.set(c.valCode ? flags | kCapValCode : flags & ~kCapValCode);
    // Locale 1041 is Japanese and 1033 US English.
    ze::locale::SetUserDefaultLocale(c.locale);
    dm_->codePrintAccess.set(c.adminOnly);
    // The right is asked for while the page opens, so the refusal is set just around Open() and
    // lifted before the checks.
    ze::spooler::RefuseFullAccess(c.refused);
    ASSERT_NE(Open(), nullptr);
    ze::spooler::RefuseFullAccess(false);
    EXPECT_EQ(IsWindowVisible(GetDlgItem(page_, kJobCodePrintButton)) != FALSE, c.shown) << c.what;
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page_, kJobCodePrintButton)) != FALSE, c.enabled) << c.what;
    if (!c.enabled) { EXPECT_FALSE(ze::ui::PressButton(page_, kJobCodePrintButton)) << c.what << ": no dialog opens"; }
  }
}

// On the short-menu models overlays are kept on the printer's disk.
TEST_F(JobOptionPageTest, ShortMenuOverlaysNeedTheHardDisk) {
  const DWORD flags = state_.caps.flags.get();
  const WORD options = dm_->installedOptions.get();
  struct Case {
    // Of the three combinations one is disabled, short menu without a disk. The other models do
    // not need the disk for this button.
    bool shortMenu, disk, enabled;
  } cases[] = {{true, true, true}, {true, false, false}, {false, false, true}};
  for (const Case& c : cases) {
    state_.caps.flags.set(c.shortMenu ? flags | kCapShortMenu : flags & ~kCapShortMenu);
    dm_->installedOptions.set(static_cast<WORD>(c.disk ? options | kOptHardDisk : options & ~kOptHardDisk));
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(page_, kJobOverlayButton)) != FALSE, c.enabled) << c.shortMenu << c.disk;
  }
}

// A model that never prints a stored job again has no job type: its group
// gives half the room to copies and half to scale, each set of controls
// centred in its box, and opening the page again moves nothing further.
TEST_F(JobOptionPageTest, WithoutReprintTheJobTypeGroupMakesRoomForCopiesAndScale) {
  // Built by hand with just the controls the rearrangement touches, so the expected places can be
  // worked out from a known layout.
  ze::ui::DialogTemplate t;
  auto item = [](DWORD id, WORD atom, SHORT y, SHORT cy) {
    ze::ui::DialogItem i;
    i.id = id;
    i.window_class.ordinal = atom;
    i.style = WS_CHILD | WS_VISIBLE;
    i.x = 10, i.y = y, i.cx = 80, i.cy = cy;
    return i;
  };
  t.cx = 200, t.cy = 200;
  t.items = {item(220, ZE_CLASS_STATIC, 10, 100),  item(221, ZE_CLASS_BUTTON, 20, 10), item(223, ZE_CLASS_BUTTON, 30, 10),
             item(224, ZE_CLASS_BUTTON, 40, 10),   item(236, ZE_CLASS_BUTTON, 50, 14), item(226, ZE_CLASS_STATIC, 70, 8),
             item(227, ZE_CLASS_EDIT, 68, 12),     item(229, ZE_CLASS_BUTTON, 84, 10), item(250, ZE_CLASS_STATIC, 120, 40),
             item(251, ZE_CLASS_STATIC, 132, 8),   item(252, ZE_CLASS_EDIT, 130, 12),  item(254, ZE_CLASS_BUTTON, 144, 10)};
  const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
  // The page finds its state through the lParam of the property sheet page, so this has to be
  // filled before the dialog is created.
  info_ = {};
  info_.dwSize = sizeof info_;
  info_.lParam = reinterpret_cast<LPARAM>(&state_);
  auto open = [&](DLGPROC procedure) {
    return CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr, procedure, reinterpret_cast<LPARAM>(&info_));
  };
  auto rects = [](HWND d) {
    std::map<int, RECT> out;
    for (int id : {220, 226, 227, 229, 250, 251, 252, 254}) GetWindowRect(GetDlgItem(d, id), &out[id]);
    return out;
  };
  // The same template with a procedure that does nothing gives the untouched pixel positions.
  // Dialog units are converted when the window is created, so the expected values start from
  // measured rectangles.
  HWND plain = open([](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; });
  std::map<int, RECT> want = rects(plain);
  DestroyWindow(plain);
  // In template units, box 220 runs from 10 to 110 and box 250 from 120 to 160. The middle is (10
  // + 160) / 2 = 85 and the shift 85 - 110 = -25, so the boxes become 10 to 85 and 95 to 160 and
  // the gap of 10 between them stays.
  const LONG middle = (want[220].top + want[250].bottom) / 2, shift = middle - want[220].bottom;
  want[220].bottom = middle;
  want[250].top += shift;
  // Moves a set of controls as one block, so the distances inside it stay. In template units, the
  // copies controls span 68 to 94 with their centre at 81, and the box centre is 47, so each moves
  // by -34. The boxes must have their new size before this is called.
  auto centre = [&](int box, std::initializer_list<int> ids) {
    LONG top = want[*ids.begin()].top, bottom = want[*ids.begin()].bottom;
    for (int id : ids) top = std::min(top, want[id].top), bottom = std::max(bottom, want[id].bottom);
    const LONG by = (want[box].top + want[box].bottom) / 2 - (top + bottom) / 2;
    for (int id : ids) want[id].top += by, want[id].bottom += by;
  };
  centre(220, {226, 227, 229});
  centre(250, {251, 252, 254});

  auto* defaults = const_cast<ModelDefaults*>(GetModelDefaults(ze::testing::kColourModel));
  const SHORT was = defaults->UDNoRePrint.get();
  // Changes the model's own defaults and not a copy, so the old value is kept and put back as soon
  // as the page has been opened and activated.
  defaults->UDNoRePrint.set(1);
  page_ = open(JobOptionDlgProc);
  ASSERT_NE(page_, nullptr);
  NMHDR n{page_, 0, PSN_SETACTIVE};  // shown again: the same places
  SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  defaults->UDNoRePrint.set(was);
  const std::map<int, RECT> got = rects(page_);
  for (const auto& [id, r] : want) {
    EXPECT_EQ(got.at(id).top, r.top) << id;
    EXPECT_EQ(got.at(id).bottom, r.bottom) << id;
    EXPECT_EQ(got.at(id).left, r.left) << id;
  }
  // The job type controls are disabled as well as hidden, so no keyboard shortcut can reach them.
  for (int id : {221, 223, 224, 236}) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page_, id))) << id;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, id))) << id;
  }
}

TEST_F(JobOptionPageTest, ThePrintTimeJobTypeDialogGivesTheJobItsNameAndPin) {
  // A separate copy, as at print time, so what the dialog writes goes to the job and leaves dm_
  // alone.
  auto job = std::make_unique<DriverDevmode>(*dm_);
  job->jobType.set(2);
  // Both bits are set beforehand because the accepted dialog has to clear them; otherwise the
  // check below would prove nothing.
  job->jobOptions.set(0x1 | 0x2);
  job->jobName.set(u"Report");
  job->pin.set(0);
  std::u16string shown;
  ze::ui::QueueDialogAnswerFor(1101, [&](const ze::ui::ModalDialog& d) {
    WCHAR t[32] = {};
    GetDlgItemTextW(d.window, 1112, t, 32);
    shown = t;
    ze::ui::TypeText(d.window, 1121, u"0042");
    ze::ui::PressButton(d.window, IDOK);
  });
  EXPECT_EQ(PrintTimeJobTypeDialog(nullptr, job.get(), FALSE), IDOK);
  EXPECT_EQ(shown, u"Report");
  EXPECT_EQ(job->pin.get(), 42);
  EXPECT_EQ(job->jobOptions.get() & 0x3, 0u);
  WCHAR kept[21] = {};
  // The accepted name is also stored in jobNameKept, which is where the second run starts from.
  job->jobNameKept.copy(kept, 21);
  EXPECT_EQ(std::u16string(kept), u"Report");

  // Shown before: it starts from the kept name; cancelled, that name stays
  // and the PIN is untouched.
  job->jobName.set(u"Other");
  ze::ui::QueueDialogAnswerFor(1101, [&](const ze::ui::ModalDialog& d) {
    WCHAR t[32] = {};
    GetDlgItemTextW(d.window, 1112, t, 32);
    shown = t;
    ze::ui::TypeText(d.window, 1121, u"7777");
    ze::ui::PressButton(d.window, IDCANCEL);
  });
  EXPECT_EQ(PrintTimeJobTypeDialog(nullptr, job.get(), TRUE), IDCANCEL);
  EXPECT_EQ(shown, u"Report");
  WCHAR name[21] = {};
  job->jobName.copy(name, 21);
  // Even the cancelled dialog writes its name back: "Other" has been replaced by the kept
  // "Report", whereas the typed 7777 has not reached the PIN.
  EXPECT_EQ(std::u16string(name), u"Report");
  EXPECT_EQ(job->pin.get(), 42);
}

}  // namespace
