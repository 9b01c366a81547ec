// The setup page and its lists driven as a user drives them, on the colour
// sample's default DEVMODE and the language module's templates.

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "driver/common/dialogs/free_size.h"
#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/duplex_tray.h"
#include "driver/pcl/ui/long_paper_dialog.h"
#include "driver/pcl/ui/long_paper_rules.h"
#include "driver/pcl/ui/paper_lists.h"
#include "driver/pcl/ui/sheet_pages.h"
#include "driver/core/tests/oracle.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "driver/pcl/ui/user_paper_store.h"
#include "platform/system/shell.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursor.h"
#include "platform/ui/help.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/shell_execute.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/property_sheet.h"
#include "platform/memory/test_hooks.h"

namespace {

// Opens the setup page over the fixture's DEVMODE, changes it through lists, buttons and typed
// text, and compares the DEVMODE, the controls, the recorded calls and the machine ini with what
// is expected. Modal dialogs are answered from a queue, so an answer has to be queued before the
// action that opens its dialog; a count of 0 from ClearDialogAnswers afterwards shows that the
// dialog did come up. The list helpers work on page_ and therefore need Open first. They identify
// entries by item data, because positions shift whenever a list is filtered.
class SetupPageTest : public ze::testing::UiPageTest {
 protected:
  void SetUp() override {
    UiPageTest::SetUp();
    ReloadUserPaperList();
  }
  // The page over the state, as the sheet opens it.
  HWND Open() { return OpenPage(100, SetupDlgProc); }
  std::vector<LONG_PTR> Data(int id) {
    std::vector<LONG_PTR> out;
    // The count is read once, before the loop; an empty list gives an empty vector.
    const LRESULT n = SendDlgItemMessageW(page_, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) out.push_back(SendDlgItemMessageW(page_, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    return out;
  }
  // Item data of the source list is not itself a source id, so each value goes through
  // SourceIdOfItem before a test compares it.
  std::vector<WORD> Sources() {
    std::vector<WORD> out;
    for (LONG_PTR d : Data(kSourceList)) out.push_back(SourceIdOfItem(&state_, d));
    return out;
  }
  // Looks the position up at the moment of the choice, since a refill may have moved the entry.
  // False can mean that no entry carries the data, so callers assert the result.
  bool Choose(int id, LONG_PTR data) {
    const std::vector<LONG_PTR> d = Data(id);
    for (size_t i = 0; i < d.size(); ++i)
      if (d[i] == data) return ze::ui::ChooseComboItem(page_, id, static_cast<int>(i));
    return false;
  }
  LONG_PTR Selected(int id) {
    // CB_GETCURSEL gives a negative value when nothing is selected; that becomes -1 here and is
    // not passed on as a position.
    const LRESULT at = SendDlgItemMessageW(page_, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? -1 : SendDlgItemMessageW(page_, id, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
  }
  // A user paper the colour model refuses with its automatic tray: every
  // change offered while it is the paper meets a conflict.
  void StandingConflict() {
    // Writes the id straight into the DEVMODE, past the list, so no check runs at this point and
    // the conflict waits for the next change.
    dm_->pub.dmPaperSize.set(356);
  }
  WORD Word(size_t at) const {
    const BYTE* p = reinterpret_cast<const BYTE*>(dm_.get()) + at;
    return static_cast<WORD>(p[0] | (p[1] << 8));
  }
  // Writes low byte first at a byte offset from the start of the DEVMODE: SetWord(442, 2) stores 2
  // at 442 and 0 at 443. The offset is not checked against the size of the structure.
  void SetWord(size_t at, WORD v) {
    BYTE* p = reinterpret_cast<BYTE*>(dm_.get()) + at;
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
  }
};

void CancelConflict() {
  // One call answers one conflict dialog, so a loop over several changes has to call it again for
  // each.
  ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDCANCEL); });
}

}  // namespace

TEST_F(SetupPageTest, AnUnknownPaperBecomesTheDefaultWithItsSize) {
  dm_->pub.dmPaperSize.set(250);  // no row of the model
  // Both size bits are set beforehand, so that finding them clear after Open proves that the page
  // cleared them.
  dm_->pub.dmFields.set(dm_->pub.dmFields.get() | DM_PAPERLENGTH | DM_PAPERWIDTH);
  ASSERT_NE(Open(), nullptr);
  const WORD def = DefaultPaperId(&state_);
  EXPECT_EQ(dm_->pub.dmPaperSize.get(), def);
  WORD size[2] = {};
  // defaultIndex is a row of the model's paper table, not a paper id, and can go to the lookup
  // without a search. The lookup gives the width first, then the length.
  GetPaperDimensions(&state_.caps, static_cast<LONG>(state_.caps.papers.defaultIndex.get()), size);
  EXPECT_EQ(dm_->pub.dmPaperWidth.get(), size[0]);
  EXPECT_EQ(dm_->pub.dmPaperLength.get(), size[1]);
  EXPECT_EQ(dm_->pub.dmFields.get() & (DM_PAPERLENGTH | DM_PAPERWIDTH), 0u);
  EXPECT_EQ(Selected(kPaperSizeList), def);
  // The user's papers follow the model's, and the output list has none.
  const std::vector<LONG_PTR> papers = Data(kPaperSizeList);
  ASSERT_FALSE(papers.empty());
  EXPECT_GE(papers.back(), 356);
}

TEST_F(SetupPageTest, TheFinisherHidesPapersItCannotTake) {
  ASSERT_NE(Open(), nullptr);
  const std::vector<LONG_PTR> all = Data(kPaperSizeList);
  // The bit is added to the type so that the model's other bits stay. Changing the capabilities
  // does not touch the open page, hence the explicit refill.
  state_.caps.finisherType.set(state_.caps.finisherType.get() | kFinisherInstalled);
  FillPaperSizeCombo(page_, &state_);
  const std::vector<LONG_PTR> finisher = Data(kPaperSizeList);
  for (LONG_PTR id : finisher) {
    const LONG row = FindPaperSizeIndex(&state_.caps, static_cast<WORD>(id));
    // A negative row means the id is not in the model's table, as with the user's own papers;
    // those have no source mask to test.
    if (row >= 0) { EXPECT_NE(GetPaperSourceMask(&state_.caps, row) & 0xE000, 0u) << id; }
  }
  // Counts the model papers with none of the 0xE000 bits. The list must shrink by just that
  // number, which also catches a paper hidden without cause.
  size_t hidden = 0;
  for (LONG_PTR id : all) {
    const LONG row = FindPaperSizeIndex(&state_.caps, static_cast<WORD>(id));
    if (row >= 0 && !(GetPaperSourceMask(&state_.caps, row) & 0xE000)) ++hidden;
  }
  EXPECT_EQ(all.size() - finisher.size(), hidden);
}

TEST_F(SetupPageTest, OptionalTraysFollowTheInstalledCount) {
  // Each case names the trays that must appear and those that must not: option 2 brings 259 and
  // 260 but not 261 and 262, and option 4 brings all four.
  struct Case {
    WORD option;
    std::vector<WORD> present, absent;
  } cases[] = {{0x0, {}, {259, 260, 261, 262}}, {0x2, {259, 260}, {261, 262}}, {0x4, {259, 260, 261, 262}, {}}};
  ASSERT_NE(Open(), nullptr);
  // The model may lack some of these trays, so presence is demanded only for ids it offers, while
  // absence is checked without that condition.
  std::vector<WORD> offered;
  const LONG count = state_.caps.sources.count.get();
  for (LONG i = 0; i < count; ++i) offered.push_back(GetPaperSourceId(&state_.caps, i));
  for (const Case& c : cases) {
    dm_->sourceOption.set(c.option);
    FillPaperSourceCombo(page_, &state_, 0);
    const std::vector<WORD> s = Sources();
    for (WORD id : c.present)
      if (std::find(offered.begin(), offered.end(), id) != offered.end()) {
        EXPECT_NE(std::find(s.begin(), s.end(), id), s.end()) << id << " with " << c.option;
      }
    for (WORD id : c.absent) EXPECT_EQ(std::find(s.begin(), s.end(), id), s.end()) << id << " with " << c.option;
    // Automatic selection leads list 114 and is never a cover tray.
    if (std::find(offered.begin(), offered.end(), 7) != offered.end()) { EXPECT_EQ(s.front(), 7); }
    FillPaperSourceCombo(page_, &state_, 1);
  }
}

TEST_F(SetupPageTest, CustomMediaOnlyWhenTheMachineIniShowsIt) {
  ASSERT_NE(Open(), nullptr);
  // Rebuilds the visible list at each call, so that a change to the ini between two calls is seen.
  auto offersCustom = [&] {
    BuildVisibleMediaList(&state_);
    for (WORD k = 0; k < state_.visibleMediaCount; ++k)
      if (GetMediaTypeId(&state_.caps, state_.visibleMedia[k]) == 18) return true;
    return false;
  };
  // Whether the model has type 18 at all decides the second expectation: the ini switch can show
  // the type but not add it to a model without it.
  bool modelHasCustom = false;
  for (LONG i = 0; i < state_.caps.media.count.get(); ++i) modelHasCustom |= GetMediaTypeId(&state_.caps, i) == 18;
  EXPECT_FALSE(offersCustom());
  // Appending keeps what the ini already holds. The temporary stream is closed at the end of the
  // statement, so the text is written before the list is built again.
  std::ofstream(MachineIni(), std::ios::app) << "\n[MediaTypeCustom]\nShowCustomMediaType=1\n";
  EXPECT_EQ(offersCustom(), modelHasCustom);
  EXPECT_EQ(state_.mediaSwitches & 1, 1);
}

TEST_F(SetupPageTest, NoBookletWithoutADuplexUnitAndTheNupEntriesKeepTheirData) {
  dm_->installedOptions.set(dm_->installedOptions.get() & ~kOptDuplexUnit);
  ASSERT_NE(Open(), nullptr);
  // The value 1 is missing, which is the booklet. From 3 on, the data is nupIndex plus 2: position
  // 2 holds data 3, which gives nupIndex 1 below.
  EXPECT_EQ(Data(121), (std::vector<LONG_PTR>{0, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page_, 131)));
  // Entry 2 of the list is 2 pages per sheet.
  ASSERT_TRUE(ze::ui::ChooseComboItem(page_, 121, 2));
  EXPECT_EQ(dm_->layoutMode.get(), 0);
  EXPECT_EQ(dm_->nupIndex.get(), 1);
  // As the defaults hold two pages: one column of two on the page, which
  // the sheet turned for them shows side by side.
  EXPECT_EQ(dm_->pagesPerSheet.get(), 2);
  EXPECT_EQ(dm_->nupColumns.get(), 1);
  EXPECT_EQ(dm_->nupRows.get(), 2);
}

TEST_F(SetupPageTest, ARefusedChangeLeavesEveryFieldAsItWas) {
  StandingConflict();
  dm_->pub.dmOrientation.set(1);
  SetWord(442, 2);  // the mode that follows the orientation
  // These four fields have to agree with one another: index 2 stands for 4 pages in 2 rows and 2
  // columns, and shows as item data 4.
  dm_->nupIndex.set(2);
  dm_->pagesPerSheet.set(4);
  dm_->nupRows.set(2);
  dm_->nupColumns.set(2);
  ASSERT_NE(Open(), nullptr);
  // Taken after Open, so that whatever opening the page adjusts is not counted as a result of the
  // refused changes.
  const DriverDevmode before = *dm_;
  // The media and source changes take position 1 when position 0 is selected and position 0
  // otherwise, so that the selection really moves and a check has to run.
  struct Change {
    const char* what;
    std::function<bool()> act;
  } changes[] = {
      {"landscape", [&] { return ze::ui::PressButton(page_, 232); }},
      {"2 pages per sheet", [&] { return Choose(121, 3); }},
      {"poster", [&] { return Choose(121, 2); }},
      {"duplex off", [&] { return Choose(131, 1); }},
      {"another media", [&] { return ze::ui::ChooseComboItem(page_, kMediaList, SendDlgItemMessageW(page_, kMediaList, CB_GETCURSEL, 0, 0) == 0 ? 1 : 0); }},
      {"another source", [&] { return ze::ui::ChooseComboItem(page_, kSourceList, SendDlgItemMessageW(page_, kSourceList, CB_GETCURSEL, 0, 0) == 0 ? 1 : 0); }},
  };
  for (const Change& c : changes) {
    CancelConflict();
    ASSERT_TRUE(c.act()) << c.what;
    // Without this, a change that never met a conflict would pass the comparison below for the
    // wrong reason if it altered nothing.
    EXPECT_EQ(ze::ui::ClearDialogAnswers(), 0u) << c.what << ": no conflict was shown";
    std::string differ;
    // Compares byte by byte and collects the offsets, so a failure tells which field of the
    // DEVMODE was left changed.
    for (size_t k = 0; k < sizeof before; ++k)
      if (reinterpret_cast<const BYTE*>(dm_.get())[k] != reinterpret_cast<const BYTE*>(&before)[k])
        differ += " " + std::to_string(k);
    EXPECT_EQ(differ, "") << c.what;
  }
  // The controls have to go back as well as the fields: portrait is checked again although
  // landscape was pressed.
  EXPECT_EQ(IsDlgButtonChecked(page_, 231), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(Selected(121), 4);  // 4 pages per sheet shown again
}

TEST_F(SetupPageTest, TheSameOrientationAgainRunsNoCheck) {
  StandingConflict();
  ASSERT_NE(Open(), nullptr);
  const DWORD before = state_.changedSetting;
  // Presses the button of the orientation already in force: 231 when it is 1, 232 otherwise.
  ASSERT_TRUE(ze::ui::PressButton(page_, dm_->pub.dmOrientation.get() == 1 ? 231 : 232));
  EXPECT_EQ(state_.changedSetting, before);  // no conflict dialog either (strict scripts)
}

TEST_F(SetupPageTest, AUserPaperTakesItsSizeAndEnvelopeFlag) {
  ASSERT_NE(Open(), nullptr);
  WORD count[2] = {};
  // Query 1 returns the first user paper's id and fills the count; an id of 0 would mean there is
  // no paper to test with.
  const WORD first = QueryUserPaperList(&state_.caps, 1, count, 0, state_.strings);
  ASSERT_NE(first, 0);
  WORD size[2] = {}, envelope = 0;
  // Query 5 gives the paper's width and length and query 9 its envelope flag. Both are read
  // straight from the list, to be compared with what the choice puts into the DEVMODE.
  QueryUserPaperList(&state_.caps, 5 | kQueryNoFilter, size, first, state_.strings);
  QueryUserPaperList(&state_.caps, 9 | kQueryNoFilter, &envelope, first, state_.strings);
  // Both checks of the change may meet the model's rules: accept them.
  for (int k = 0; k < 2; ++k)
    ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDOK); });
  ASSERT_TRUE(Choose(kPaperSizeList, first));
  // Drops answers that were not needed. The count is ignored on purpose, because the change may
  // meet fewer than two conflicts.
  ze::ui::ClearDialogAnswers();
  EXPECT_EQ(dm_->pub.dmPaperSize.get(), first);
  EXPECT_EQ(dm_->pub.dmPaperWidth.get(), size[0]);
  EXPECT_EQ(dm_->pub.dmPaperLength.get(), size[1]);
  EXPECT_EQ(dm_->paper264Option.get(), envelope);
  // The size is stored in the DEVMODE, but its two field bits stay off, as the paper id is what
  // names the paper.
  EXPECT_EQ(dm_->pub.dmFields.get() & (DM_PAPERLENGTH | DM_PAPERWIDTH), 0u);
}

// The custom size dialog on its own template, with the model's limits.
class FreeSizeTest : public SetupPageTest {
 protected:
  INT_PTR Run(FreeSizeRequest& r, WORD templ, std::function<void(HWND)> user) {
    const void* t = FindResDialogResource(state_.dialogs, templ, FindResourceSlot(state_.dialogs));
    EXPECT_NE(t, nullptr);
    // Queued before the dialog is started, because DialogBoxIndirectParamW returns only when the
    // dialog has ended. The dialog gets the address of r and writes its result there.
    ze::ui::QueueDialogAnswerFor(templ, [user](const ze::ui::ModalDialog& d) { user(d.window); });
    return DialogBoxIndirectParamW(nullptr, t, nullptr, DialogDm_FreeSize, reinterpret_cast<LPARAM>(&r));
  }
  static void Type(HWND d, int id, const char16_t* text) {
    // Selects the whole text first, so that the typed characters replace the old value instead of
    // being added to it.
    SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
    ze::ui::TypeText(d, id, text);
  }
  // Sizes are in tenths of a millimetre: 2100 by 2970 is 210.0 by 297.0 mm. The request points at
  // the fixture's limits_, so it must not outlive the test.
  FreeSizeRequest Request() {
    FreeSizeRequest r;
    r.width = 2100;
    r.height = 2970;
    r.limits = &limits_;
    r.strings = state_.strings;
    r.defaultWidth = 2159;
    r.defaultHeight = 2794;
    return r;
  }
  // Tenths of a millimetre despite the field names: widths run from 76.2 to 328.0 mm and heights
  // from 127.0 to 1200.0 mm.
  SizeLimits limits_ = [] {
    SizeLimits l{};
    l.minWidthMm.set(762);
    l.maxWidthMm.set(3280);
    l.minHeightMm.set(1270);
    l.maxHeightMm.set(12000);
    return l;
  }();
};

TEST_F(FreeSizeTest, SizesAreTakenInTheShownUnitWithinTheLimits) {
  // The conversions round and are not exact inverses: 2100 is 826.77 hundredths of an inch, taken
  // as 827, and 827 goes back as 2100.58, taken as 2101.
  EXPECT_EQ(TenthMmToHundredthInch(2100), 827);
  EXPECT_EQ(HundredthInchToTenthMm(827), 2101);
  // The limits themselves are accepted, and one tenth beyond them is refused. A refused size gives
  // IDCANCEL and one message box, and leaves the request at 2100 by 2970.
  struct Case {
    const char* what;
    const char16_t *width, *height;
    bool inch;
    INT_PTR result;
    SHORT wantWidth, wantHeight;
    size_t boxes;
  } cases[] = {
      {"7.16 in of height is 182.0 mm", u"5.00", u"7.16", true, IDOK, 1270, 1820, 0},
      {"a square passes the shape rule", u"200.0", u"200.0", false, IDOK, 2000, 2000, 0},
      {"the least width and height", u"76.2", u"127.0", false, IDOK, 762, 1270, 0},
      {"the largest width and height", u"328.0", u"1200.0", false, IDOK, 3280, 12000, 0},
      {"one tenth too narrow (1905)", u"76.1", u"200.0", false, IDCANCEL, 2100, 2970, 1},
      {"one tenth too long (1906)", u"100.0", u"1200.1", false, IDCANCEL, 2100, 2970, 1},
      {"wider than long (1904)", u"250.0", u"200.0", false, IDCANCEL, 2100, 2970, 1},
  };
  for (const Case& c : cases) {
    FreeSizeRequest r = Request();
    const INT_PTR result = Run(r, 1900, [&](HWND d) {
      // The unit is chosen before the typing, because a switch converts the sizes shown at that
      // moment.
      if (c.inch) ze::ui::PressButton(d, 1932);
      Type(d, 1911, c.width);
      Type(d, 1913, c.height);
      ze::ui::PressButton(d, IDOK);
    });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(r.width, c.wantWidth) << c.what;
    EXPECT_EQ(r.height, c.wantHeight) << c.what;
    // Taking the boxes also empties the record, so each case counts only its own.
    EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), c.boxes) << c.what;
  }
}

TEST_F(FreeSizeTest, UnitSwitchesShowTheSameSizeAndTheEnvelopeChoiceComesBack) {
  FreeSizeRequest r = Request();
  // 1016 is exactly 4.00 inches. 1820 is 7.165 inches, which would round to 7.17 but is shown as
  // 7.16; and 7.16 converted plainly gives 181.9 mm, not 182.0. This height therefore shows
  // whether the pair is kept together in both directions.
  r.width = 1016;
  r.height = 1820;
  std::vector<std::u16string> shown;
  auto text = [](HWND d, int id) {
    WCHAR t[16] = {};
    GetDlgItemTextW(d, id, t, 16);
    return std::u16string(t);
  };
  EXPECT_EQ(Run(r, 1901, [&](HWND d) {
              ze::ui::PressButton(d, 1932);
              // Only collected here and compared after the dialog has ended, together with the
              // text in the other unit.
              shown.push_back(text(d, 1911) + u" " + text(d, 1913));
              ze::ui::PressButton(d, 1931);
              shown.push_back(text(d, 1911) + u" " + text(d, 1913));
              ze::ui::PressButton(d, 1942);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"4.00 7.16", u"101.6 182.0"}));
  EXPECT_EQ(r.width, 1016);
  EXPECT_EQ(r.height, 1820);  // two switches change nothing
  EXPECT_EQ(r.envelope, 1);
  // Unit 0 is millimetres, the last one chosen with button 1931.
  EXPECT_EQ(r.unit, 0);
}


// The capability file's link under the page: its name in blue, the hand
// over it and the logo, a click on either opening the address; without
// both keys the text is hidden. The page's help button has its own topic.
TEST_F(SetupPageTest, TheSupportLinkAndThePagesHelp) {
  UseSamplePrinter(u"Link Printer", u"ZEBJ.CHM");
  // While recording is on, the calls are kept for the test to read; it has to be switched off
  // again at the end, as later tests share the setting.
  ze::system::RecordShellExecute(true);
  ze::system::TakeShellCalls();
  // The second round takes the name away and leaves the address, so the text is hidden while the
  // logo still works.
  for (bool named : {true, false}) {
    SCOPED_TRACE(named);
    SetCapability(u"TabLinkName", named ? u"Support pages" : nullptr);
    SetCapability(u"TabURL", u"https://support.coraltype.example/c8850");
    // The page is opened anew in each round, after the capability keys have been set.
    ASSERT_NE(Open(), nullptr);
    HWND link = GetDlgItem(page_, 70);
    EXPECT_EQ(IsWindowVisible(link) != FALSE, named);
    EXPECT_EQ(IsWindowEnabled(link) != FALSE, named);
    if (named) { EXPECT_EQ(ze::ui::ShownText(page_, 70), u"Support pages"); }
    for (int over : {60, 70}) {
      // Puts the arrow back first; otherwise the hand left by the previous control would satisfy
      // the check.
      SetCursor(LoadCursorW(nullptr, IDC_ARROW));
      EXPECT_EQ(SendMessageW(page_, WM_SETCURSOR, reinterpret_cast<WPARAM>(GetDlgItem(page_, over)), 0), TRUE) << over;
      EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND)) << over;
    }
    // A memory DC is enough here: the page sets the text colour on the DC it is handed, and the
    // test reads it back from there.
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SendMessageW(page_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(link)),
              reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
    DeleteDC(dc);
    // The clicks are sent as messages straight to the page, so the hidden text gets one too, and
    // the page itself has to ignore it.
    for (int clicked : {60, 70})
      SendMessageW(page_, WM_COMMAND, MAKEWPARAM(clicked, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page_, clicked)));
    const auto calls = ze::system::TakeShellCalls();
    ASSERT_EQ(calls.size(), named ? 2u : 1u) << "70 opens only while it is shown";
    for (const auto& c : calls) {
      EXPECT_EQ(c.file, u"https://support.coraltype.example/c8850");
      EXPECT_EQ(c.show, SW_SHOWNORMAL);
    }
  }
  ze::system::RecordShellExecute(false);

  // Empties the record of help calls, so that the one counted below comes from this notification.
  ze::ui::TakeHelpCalls();
  NMHDR help{page_, 0, PSN_HELP};
  SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&help));
  const auto calls = ze::ui::TakeHelpCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, std::u16string(GetDriverHelpFile(state_.printer)));
  EXPECT_EQ(calls[0].caller, help.hwndFrom);
  EXPECT_EQ(calls[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(calls[0].data, 5550u);
}

TEST_F(SetupPageTest, TheDuplexNoticeKeepsItsAnswerOnlyWithTheRightToChangeThePrinter) {
  UseSamplePrinter(u"Duplex Printer");
  auto stored = [&] {
    // The value starts at 7, which is neither an expected answer nor the -1 returned when the
    // printer has no such data.
    DWORD type = 0, value = 7, needed = 0;
    return GetPrinterDataW(state_.printer, const_cast<LPWSTR>(u"DuplexTray"), &type, reinterpret_cast<LPBYTE>(&value),
                           sizeof value, &needed) == ERROR_SUCCESS
               ? static_cast<int>(value)
               : -1;
  };
  // Ticks the notice's box before OK; it is the ticked answer that gets stored as 1.
  auto tick = [](const ze::ui::ModalDialog& d) {
    ze::ui::PressButton(d.window, 3911);
    ze::ui::PressButton(d.window, IDOK);
  };
  // Not asked: another tray, or nothing two-sided.
  AskDuplexTrayIfNeeded(nullptr, &state_, 7, 1);
  AskDuplexTrayIfNeeded(nullptr, &state_, 1, 0);
  // Without the right the answer is lost and the notice comes again.
  ze::spooler::RefuseFullAccess(true);
  ze::ui::QueueDialogAnswerFor(3912, tick);
  AskDuplexTrayIfNeeded(nullptr, &state_, 1, 1);
  // The refusal is lifted before the stored value is read, so -1 means that nothing was written,
  // not that reading was refused.
  ze::spooler::RefuseFullAccess(false);
  EXPECT_EQ(stored(), -1);
  ze::ui::QueueDialogAnswerFor(3912, tick);
  AskDuplexTrayIfNeeded(nullptr, &state_, 1, 1);
  EXPECT_EQ(stored(), 1);
  AskDuplexTrayIfNeeded(nullptr, &state_, 1, 1);  // kept: not shown (strict scripts)
  EXPECT_EQ(ze::ui::ClearDialogAnswers(), 0u);
}

TEST_F(SetupPageTest, AStoreThatDeletesTheDocumentPaperGivesTheDefaultBack) {
  ASSERT_NE(Open(), nullptr);
  PaperListResult r;
  // Fills startIds with the papers in the store now; the final, edited and deleted lists are then
  // made by hand, as the dialog would leave them.
  BeginPaperListResult(&state_, false, r);
  ASSERT_FALSE(r.startIds.empty());
  const WORD gone = r.startIds.front();
  for (int k = 0; k < 2; ++k)
    ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, IDOK); });
  ASSERT_TRUE(Choose(kPaperSizeList, gone));
  ze::ui::ClearDialogAnswers();
  // The rest of the test only means something while the document really uses the paper about to be
  // deleted.
  ASSERT_EQ(dm_->pub.dmPaperSize.get(), gone);
  // The dialog deleted it and added one.
  for (WORD id : r.startIds)
    if (id != gone) r.finalIds.push_back(id);
  // The new paper has no id yet: -1 in the final list matches the -1 in its record, and the store
  // gives it a real one.
  r.finalIds.push_back(-1);
  UserPaperRecord added{};
  added.id.set(static_cast<WORD>(-1));
  added.name.set(u"Added", 40);
  added.width.set(1000);
  added.length.set(2000);
  // Edited records travel as raw bytes, so the structure is copied whole into a vector of its
  // size.
  std::vector<BYTE> bytes(sizeof added);
  std::memcpy(bytes.data(), &added, sizeof added);
  r.edited.push_back(bytes);
  r.deleted = {gone};
  ASSERT_EQ(StoreUserPaperList(page_, &state_, r), PaperStoreStatus::kStored);
  EXPECT_EQ(dm_->pub.dmPaperSize.get(), DefaultPaperId(&state_));
  const std::vector<LONG_PTR> listed = Data(kPaperSizeList);
  EXPECT_EQ(std::find(listed.begin(), listed.end(), gone), listed.end());
  // An empty value means that the paper's own key is gone from the ini, not just its entry in the
  // list.
  EXPECT_EQ(ze::testing::ValueOf(ze::testing::ReadIni(MachineIni(), "UserDefPaper"), "UserDefPaper",
                                 "paper" + std::to_string(gone)),
            "");
}

namespace {

// The paper feed dialog opened by the page's button, driven by `act` and
// ended with `end`.
void RunPaperFeed(HWND page, std::function<void(HWND)> act, int end) {
  ze::ui::QueueDialogAnswerFor(600, [act, end](const ze::ui::ModalDialog& d) {
    act(d.window);
    ze::ui::PressButton(d.window, end);
  });
  // A failed assertion here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(ze::ui::PressButton(page, 117));
  EXPECT_EQ(ze::ui::ClearDialogAnswers(), 0u) << "the paper feed dialog did not open";
}

// Returns the offsets of the bytes that differ, each after a blank, or an empty string when the
// two are equal.
std::string DifferingBytes(const DriverDevmode& a, const DriverDevmode& b) {
  std::string differ;
  for (size_t k = 0; k < sizeof a; ++k)
    if (reinterpret_cast<const BYTE*>(&a)[k] != reinterpret_cast<const BYTE*>(&b)[k]) differ += " " + std::to_string(k);
  return differ;
}

bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

}  // namespace

TEST_F(SetupPageTest, PaperFeedCancelPutsBackEveryChangeAndOkKeepsThem) {
  ASSERT_NE(Open(), nullptr);
  const DriverDevmode before = *dm_;
  auto toggleAll = [](HWND d) {
    for (int id : {611, 621, 631, 632, 641, 653}) ze::ui::PressButton(d, id);
  };
  RunPaperFeed(page_, toggleAll, IDCANCEL);
  EXPECT_EQ(DifferingBytes(*dm_, before), "");

  // The cancelled run has put everything back, so the same presses start from the same values and
  // before still serves as the reference.
  RunPaperFeed(page_, toggleAll, IDOK);
  EXPECT_NE(dm_->fitFlags.get() & 1, before.fitFlags.get() & 1);
  EXPECT_NE(dm_->coverPrint.get(), before.coverPrint.get());
  EXPECT_NE(dm_->autoTray.get(), before.autoTray.get());
  // The exclusive or shows that bit 0 changed and that no other bit of the word did.
  EXPECT_EQ(dm_->paperFeed.get() ^ before.paperFeed.get(), 0x1);
  EXPECT_NE(dm_->mpTrayIsManual.get(), before.mpTrayIsManual.get());
  EXPECT_EQ(dm_->mptSizeCheck.get(), 1 - before.mptSizeCheck.get());
  EXPECT_EQ(dm_->driverSettingIndex.get(), 1);
}

// The colour model offers no envelope as output paper: a bit left set by an
// envelope before is cleared.
TEST_F(SetupPageTest, PaperFeedOkTakesTheOutputPaperSizeAndClearsTheEnvelopeBit) {
  ASSERT_NE(Open(), nullptr);
  // Sets the fit bit 0x1 together with the envelope bit 0x10; after OK only 0x1 may be left.
  dm_->fitFlags.set(dm_->fitFlags.get() | 0x11);
  LONG_PTR chosen = -1;
  RunPaperFeed(page_, [&](HWND d) {
    const LRESULT n = SendDlgItemMessageW(d, kFitPaperList, CB_GETCOUNT, 0, 0);
    // Stops at the first entry that is not the current output paper and can be chosen. If none is
    // found, chosen stays -1 and the assertion below ends the test.
    for (LRESULT i = 0; i < n && chosen < 0; ++i) {
      const LONG_PTR id = SendDlgItemMessageW(d, kFitPaperList, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
      if (id != dm_->fitPaperId.get() && ze::ui::ChooseComboItem(d, kFitPaperList, static_cast<int>(i))) chosen = id;
    }
  }, IDOK);
  ASSERT_GE(chosen, 0);
  EXPECT_EQ(dm_->fitPaperId.get(), chosen);
  WORD size[2] = {};
  GetPaperDimensions(&state_.caps, FindPaperSizeIndex(&state_.caps, static_cast<WORD>(chosen)), size);
  EXPECT_EQ(dm_->fitPaperWidth.get(), size[0]);
  EXPECT_EQ(dm_->fitPaperLength.get(), size[1]);
  EXPECT_EQ(dm_->fitFlags.get() & 0x11, 0x1u);
}

TEST_F(SetupPageTest, PaperFeedRefusalsLeaveEveryFieldAndCoverOffRunsNoCheck) {
  ASSERT_NE(Open(), nullptr);
  // Set after Open, so that the page is already up when the conflicting paper arrives.
  StandingConflict();
  // Fit to page switched off tests the document paper, which conflicts.
  dm_->fitFlags.set(dm_->fitFlags.get() | 1);
  DriverDevmode before = *dm_;
  RunPaperFeed(page_, [&](HWND d) {
    // Queued from inside the running dialog: the paper feed dialog's own answer is already in use,
    // so the count two lines on concerns the conflict alone.
    CancelConflict();
    EXPECT_TRUE(ze::ui::PressButton(d, 611));
    EXPECT_EQ(ze::ui::ClearDialogAnswers(), 0u) << "no conflict was shown";
    EXPECT_EQ(DifferingBytes(*dm_, before), "");
    EXPECT_TRUE(Checked(d, 611));
  }, IDCANCEL);

  // On an envelope model a refused cover media keeps the document's media.
  dm_->fitFlags.set(dm_->fitFlags.get() & ~1u);
  state_.caps.flags.set(state_.caps.flags.get() | kCapEnvMode);
  // Takes the second visible media where there is one, else the first, so that the document's
  // media is a real entry of the list.
  dm_->mediaType = static_cast<BYTE>(GetMediaTypeId(&state_.caps, state_.visibleMedia[state_.visibleMediaCount > 1 ? 1 : 0]));
  dm_->coverPrint.set(1);
  before = *dm_;
  RunPaperFeed(page_, [&](HWND d) {
    before = *dm_;  // as the dialog shows it
    // Chooses an entry other than the selected one, so that the change is not dropped as no
    // change.
    auto other = [&](int id) {
      return ze::ui::ChooseComboItem(d, id, SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0) == 0 ? 1 : 0);
    };
    struct Change {
      const char* what;
      std::function<bool()> act;
    } changes[] = {
        {"cover media", [&] { return other(kCoverMediaList); }},
        {"cover tray", [&] { return other(kCoverTrayList); }},
        {"defaults", [&] { return ze::ui::PressButton(d, 20); }},
    };
    for (const Change& c : changes) {
      CancelConflict();
      EXPECT_TRUE(c.act()) << c.what;
      EXPECT_EQ(ze::ui::ClearDialogAnswers(), 0u) << c.what << ": no conflict was shown";
      EXPECT_EQ(DifferingBytes(*dm_, before), "") << c.what;
    }
    // A media of 0 would also pass the byte comparison if it had been 0 from the start; this rules
    // that out.
    EXPECT_NE(dm_->mediaType, 0);
    // Discards boxes shown by the refused changes before the cover switch is tried.
    ze::ui::TakeMessageBoxes();
    // Off needs no check (a conflict dialog would be unscripted); on again
    // meets the conflict and the box is cleared.
    ze::ui::PressButton(d, 621);
    EXPECT_EQ(dm_->coverPrint.get(), 0);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 623)));
    CancelConflict();
    ze::ui::PressButton(d, 621);
    EXPECT_EQ(ze::ui::ClearDialogAnswers(), 0u);
    EXPECT_EQ(dm_->coverPrint.get(), 0);
    EXPECT_FALSE(Checked(d, 621));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 623)));
  }, IDCANCEL);
}

TEST_F(SetupPageTest, PaperFeedShowsLongEdgeFeedOnlyOnLargePrintersWithTheFullMenu) {
  ASSERT_NE(Open(), nullptr);
  // Both flags are cleared from the base, so that each case alone decides them and the model's own
  // setting does not mix in.
  const DWORD base = state_.caps.flags.get() & ~(kCapA3Printer | kCapShortMenu);
  const struct {
    DWORD flags;
    bool shown;
  } cases[] = {{0, false}, {kCapA3Printer, true}, {kCapA3Printer | kCapShortMenu, false}, {kCapShortMenu, false}};
  for (const auto& c : cases) {
    state_.caps.flags.set(base | c.flags);
    RunPaperFeed(page_, [&](HWND d) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(d, 642)) != 0, c.shown) << c.flags;
      EXPECT_EQ(IsWindowEnabled(GetDlgItem(d, 642)) != 0, c.shown) << c.flags;
    }, IDCANCEL);
  }
}

TEST_F(SetupPageTest, PaperFeedOffersNoFitToPageForALongPaper) {
  ASSERT_NE(Open(), nullptr);
  // Written directly: choosing 278 in the list would open the long paper's settings dialog first.
  dm_->pub.dmPaperSize.set(278);
  RunPaperFeed(page_, [&](HWND d) {
    for (int id : {611, 612, 613}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 613)));
  }, IDCANCEL);
}

namespace {

// Empties the field and then types, so that the text goes through the control's key handling and
// is not just set.
void Retype(HWND d, int id, const std::u16string& text) {
  SetDlgItemTextW(d, id, u"");
  ze::ui::TypeText(d, id, text);
}

// The user paper list opened from the paper feed dialog, driven by `act`.
void RunUserPapers(HWND page, std::function<void(HWND)> act, int end) {
  // Queued under its own id before the paper feed dialog opens, since that dialog's button 650 is
  // what brings it up.
  ze::ui::QueueDialogAnswerFor(2000, [act, end](const ze::ui::ModalDialog& d) {
    act(d.window);
    ze::ui::PressButton(d.window, end);
  });
  // The outer dialog is always left with Cancel; end closes only the user paper list. The helper's
  // check for unused answers covers both dialogs.
  RunPaperFeed(page, [](HWND feed) { ze::ui::PressButton(feed, 650); }, IDCANCEL);
}

// The part after the last comma is always added, so "9," gives "9" and an empty string, and an
// empty input gives one empty string.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at; (at = s.find(',', from)) != std::string::npos; from = at + 1) out.push_back(s.substr(from, at - from));
  out.push_back(s.substr(from));
  return out;
}

TEST_F(SetupPageTest, TheLongPaperIsTheDocumentPaperOnlyWhenItsSettingsAreConfirmed) {
  ASSERT_NE(Open(), nullptr);
  const SHORT paper = dm_->pub.dmPaperSize.get();
  ASSERT_NE(paper, 278);
  // The tray in use takes no long paper: the conflict's proposal is taken first.
  auto conflictOk = [] {
    ze::ui::QueueDialogAnswerFor(2200, [](const ze::ui::ModalDialog& m) { ze::ui::PressButton(m.window, IDOK); });
  };
  conflictOk();
  // Remembered before the choice, because accepting the conflict's proposal may move the document
  // to another tray.
  const SHORT source = dm_->pub.dmDefaultSource.get();
  ze::ui::QueueDialogAnswerFor(3000, [](const ze::ui::ModalDialog& m) { ze::ui::PressButton(m.window, IDCANCEL); });
  ASSERT_TRUE(Choose(kPaperSizeList, 278));
  EXPECT_EQ(dm_->pub.dmPaperSize.get(), paper);
  EXPECT_EQ(Selected(kPaperSizeList), paper);
  EXPECT_EQ(dm_->pub.dmDefaultSource.get(), source) << "a cancel undoes the proposal too";
  // The cancel put the old tray back, so the second attempt meets the same conflict and needs its
  // own answer.
  conflictOk();
  // Both fields hold the same length: 10000 tenths of a millimetre are 1000 mm, or 39.370 inches,
  // kept as 39370 thousandths.
  dm_->longPaperLength.set(10000);
  dm_->lpLengthInch.set(39370);
  ze::ui::QueueDialogAnswerFor(3000, [](const ze::ui::ModalDialog& m) { ze::ui::PressButton(m.window, IDOK); });
  ASSERT_TRUE(Choose(kPaperSizeList, 278));
  EXPECT_EQ(dm_->pub.dmPaperSize.get(), 278);
  EXPECT_EQ(dm_->pub.dmPaperLength.get(), 10000);
  EXPECT_EQ(dm_->lpUiLengthInch.get(), 39370);
  EXPECT_EQ(dm_->longPaperFlags.get() & 1, 1);
}

}  // namespace

TEST_F(SetupPageTest, UserPaperListChecksWhatIsTypedAndStoresTheAddedPaperEvenAfterCancel) {
  ASSERT_NE(Open(), nullptr);
  // Reads the file again at each call, so the values before and after the dialog come from the ini
  // as it then stands.
  const auto ini = [this] { return ze::testing::ReadIni(MachineIni(), "UserDefPaper"); };
  const std::string entriesBefore = ze::testing::ValueOf(ini(), "UserDefPaper", "paperentry");
  const std::string updateBefore = ze::testing::ValueOf(ini(), "UserDefPaper", "updateno");
  std::vector<std::u16string> texts;
  ze::ui::TakeMessageBoxes();
  // Wider than long by half a millimetre, both within the limits, on a
  // model that wants the width not above the length.
  state_.caps.flags.set(state_.caps.flags.get() & ~kCapWideUserDefinePaper);
  const SizeLimits* limits = GetCustomSizeLimits(&state_.caps);
  ASSERT_NE(limits, nullptr);
  // One millimetre above the larger minimum, so that the length, half a millimetre less, is still
  // inside the limits and only the shape can be refused. With minima of 762 and 1270 this gives
  // 1280 and 1275, typed as 128.0 and 127.5.
  const LONG wide = std::max(limits->minWidthMm.get(), limits->minHeightMm.get()) + 10;
  ASSERT_LE(wide, std::min(limits->maxWidthMm.get(), limits->maxHeightMm.get()));
  WCHAR wideText[16] = {}, longText[16] = {};
  FormatFixedPoint(wideText, static_cast<DWORD>(wide), 1);
  FormatFixedPoint(longText, static_cast<DWORD>(wide - 5), 1);
  RunUserPapers(page_, [&](HWND d) {
    const struct {
      const char16_t *name, *width, *height;
    } refused[] = {{u"A4", u"100.0", u"200.0"},      // a model paper's name before its blank
                   {u"Mine,2", u"100.0", u"200.0"},  // a comma
                   {u"Mine", wideText, longText},     // wider than long
                   {u"Mine", u"1.0", u"200.0"}};     // below the width limit
    const int before = static_cast<int>(SendDlgItemMessageW(d, 2010, LB_GETCOUNT, 0, 0));
    // The refused sizes are written in millimetres, so that unit is chosen first.
    ze::ui::PressButton(d, 2031);
    ASSERT_EQ(IsDlgButtonChecked(d, 2031), static_cast<UINT>(BST_CHECKED));
    for (const auto& r : refused) {
      Retype(d, 2012, r.name);
      Retype(d, 2014, r.width);
      Retype(d, 2016, r.height);
      ze::ui::PressButton(d, 2050);
    }
    EXPECT_EQ(SendDlgItemMessageW(d, 2010, LB_GETCOUNT, 0, 0), before);
    // Switching to inch checks the shown sizes first; width equal to height
    // passes; 7.16 inch of height is 182.0 mm.
    ze::ui::PressButton(d, 2032);
    EXPECT_EQ(IsDlgButtonChecked(d, 2031), static_cast<UINT>(BST_CHECKED));
    // Five texts in order: one for each refused paper and one for the refused switch.
    for (const auto& box : ze::ui::TakeMessageBoxes()) texts.push_back(box.text);
    Retype(d, 2014, u"100.0");
    Retype(d, 2016, u"200.0");
    ze::ui::PressButton(d, 2032);
    EXPECT_EQ(IsDlgButtonChecked(d, 2032), static_cast<UINT>(BST_CHECKED));
    Retype(d, 2012, u"Mine");
    Retype(d, 2014, u"7.16");
    Retype(d, 2016, u"7.16");
    ze::ui::PressButton(d, 2050);
    EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
    EXPECT_EQ(SendDlgItemMessageW(d, 2010, LB_GETCOUNT, 0, 0), before + 1);
  }, IDOK);
  ASSERT_EQ(texts.size(), 5u);
  WCHAR expected[128] = {};
  // The strings belonging to the five texts. The width below the limit gives 1905 twice, once when
  // adding and once when switching.
  const UINT ids[] = {1908, 1907, 1904, 1905, 1905};
  for (size_t k = 0; k < 5; ++k) {
    LoadResString(state_.strings, ids[k], expected, 128);
    EXPECT_EQ(texts[k], std::u16string(expected)) << ids[k];
  }
  const std::string entries = ze::testing::ValueOf(ini(), "UserDefPaper", "paperentry");
  // The ids already in the list must stay in place at its front; only what follows them is
  // examined.
  ASSERT_EQ(entries.substr(0, entriesBefore.size()), entriesBefore);
  const std::vector<std::string> added = Split(entries.substr(entriesBefore.size()));
  ASSERT_EQ(added.size(), 2u) << entries;  // one id and the final comma
  EXPECT_EQ(added[1], "");
  // The same 7.16 inches gives two values: the width is converted plainly, 1818.64 rounded to
  // 1819, while the height is taken as 182.0 mm and stored as 1820.
  EXPECT_EQ(ze::testing::ValueOf(ini(), "UserDefPaper", "paper" + added[0]), "Mine,1819,1820,0,1");
  // One store raises the number by one, although the paper feed dialog around the list was
  // cancelled.
  EXPECT_EQ(std::stoi(ze::testing::ValueOf(ini(), "UserDefPaper", "updateno")), std::stoi(updateBefore) + 1);
}

TEST_F(SetupPageTest, UserPaperListStaysOpenWhenItsOrderListCannotBeMade) {
  ASSERT_NE(Open(), nullptr);
  const std::string before = ze::testing::ValueOf(ze::testing::ReadIni(MachineIni(), "UserDefPaper"), "UserDefPaper", "updateno");
  ze::ui::TakeMessageBoxes();
  bool open = false;
  RunUserPapers(page_, [&](HWND d) {
    // Armed right before OK and cleared right after, so that the failure hits the work of that one
    // press and not the opening or closing of the dialogs.
    ze::testing::FailAllocations(ze::testing::kGlobalAlloc, 1);
    ze::ui::PressButton(d, IDOK);
    ze::testing::ClearAllocationFailures();
    // Noted while the dialog still exists, because the helper closes it with Cancel before the
    // checks below run.
    open = IsWindow(d) && IsWindowEnabled(GetDlgItem(d, 2010));
  }, IDCANCEL);
  EXPECT_TRUE(open);
  const auto boxes = ze::ui::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  WCHAR expected[128] = {};
  LoadResString(state_.strings, 1917, expected, 128);
  EXPECT_EQ(boxes[0].text, std::u16string(expected));
  // An unchanged number shows that the failed attempt stored nothing.
  EXPECT_EQ(ze::testing::ValueOf(ze::testing::ReadIni(MachineIni(), "UserDefPaper"), "UserDefPaper", "updateno"), before);
}

TEST_F(SetupPageTest, ShortLongPapersKeepOnlyCopiesTheCutterTakes) {
  // The copies allowed depend on the length: at 200.0 mm 2 stay and 3 are reset, at 100.0 mm 5
  // stay and 4 are reset. At 40.0 mm 10 are reset, but at 50.8 mm they stay. A single copy is kept
  // even at 40.0 mm.
  const struct {
    LONG marginDots, length;  // dots, 0.1 mm
    SHORT copies;
    bool reset;
  } cases[] = {{0, 2000, 3, true},   {0, 2000, 2, false}, {0, 400, 20, false}, {0, 400, 10, true},
               {0, 1000, 5, false},  {0, 1000, 4, true},  {0, 2540, 3, false}, {0, 400, 1, false},
               // the margin counts: 240 dots are 10.2 mm, 50.8 mm in all; 236 give 50.6
               {240, 406, 10, false}, {236, 406, 10, true}};
  for (const auto& c : cases) {
    dm_->pub.dmCopies.set(c.copies);
    ze::ui::TakeMessageBoxes();
    EXPECT_EQ(ApplyLongPaperCopiesRule(nullptr, &state_, c.marginDots, c.length), c.reset) << c.length << " " << c.copies;
    EXPECT_EQ(dm_->pub.dmCopies.get(), c.reset ? 1 : c.copies);
    // The user is told just when the copies were put back to 1.
    EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), c.reset ? 1u : 0u);
  }
  // These are the standard DEVMODE qualities high, medium and low. All three end as low, in the
  // printed field and in the page's own.
  for (SHORT q : {-4, -3, -2}) {
    dm_->pub.dmPrintQuality.set(q);
    dm_->uiQuality.set(q);
    ApplyLongPaperQualityRule(nullptr, &state_);
    EXPECT_EQ(dm_->pub.dmPrintQuality.get(), -2);
    EXPECT_EQ(dm_->uiQuality.get(), -2);
  }
}

TEST_F(SetupPageTest, AStoredLongPaperGivesItsValuesToThePrintedFields) {
  PaperListResult r;
  BeginPaperListResult(&state_, true, r);
  // Every existing paper is carried over to the final list, so that the store adds one and deletes
  // none.
  for (WORD id : r.startIds) r.finalIds.push_back(id);
  r.finalIds.push_back(-1);
  LongPaperRecord lp{};
  lp.id.set(static_cast<WORD>(-1));
  lp.name.set(u"Banner", 40);
  const WORD values[7] = {2100, 6000, 0, 1, 1, 2, 1};  // width, length, -, inch, print, adjust, cut
  for (int k = 0; k < 7; ++k) lp.field1to7[k].set(values[k]);
  lp.field8.set(50000);  // the start and cut in user units
  lp.field9.set(50000);
  lp.field10.set(120);
  // Thousandths of an inch, like field12 below: -52625 is -52.625 inches and 1000 is one inch.
  lp.field11.set(-52625);
  lp.field12.set(1000);
  // The same paper in thousandths of an inch: 2100 and 6000 tenths of a millimetre are 8.268 and
  // 23.622 inches, and the margin of 120 dots at 600 dpi is 0.200 inch.
  const WORD inch[5] = {200, 8268, 23622, 1, 2};
  for (int k = 0; k < 5; ++k) lp.field13to17[k].set(inch[k]);
  std::vector<BYTE> bytes(sizeof lp);
  std::memcpy(bytes.data(), &lp, sizeof lp);
  r.edited.push_back(bytes);
  ASSERT_EQ(StoreLongPaperList(nullptr, &state_, r), PaperStoreStatus::kStored);
  WORD count[2] = {};
  QueryLongPaperList(&state_.caps, 1 | kQueryNoFilter, count, 0);
  // One word more than the count, so the buffer is never empty, even for an empty list.
  std::vector<WORD> ids(static_cast<size_t>(count[0]) + 1, 0);
  QueryLongPaperList(&state_.caps, 2 | kQueryNoFilter, ids.data(), 0);
  // The store chose the new paper's id, so it is found by reading each record and comparing the
  // name. It stays 0 if none matches.
  WORD id = 0;
  for (size_t k = 0; k < count[0]; ++k) {
    WORD words[64] = {};
    QueryLongPaperList(&state_.caps, 7 | kQueryNoFilter, words, ids[k]);
    WCHAR name[40] = {};
    reinterpret_cast<const LongPaperRecord*>(words)->name.copy(name, 40);
    if (std::u16string(name) == u"Banner") id = ids[k];
  }
  ASSERT_NE(id, 0);
  dm_->pub.dmCopies.set(3);  // 600 mm: no rule
  // Takes the stored record into the DEVMODE by id alone; the page is not open, and nullptr stands
  // in for its window.
  TakeStoredLongPaper(nullptr, &state_, id);
  EXPECT_EQ(dm_->pub.dmPaperSize.get(), id);
  EXPECT_EQ(dm_->pub.dmPaperWidth.get(), 2100);
  EXPECT_EQ(dm_->pub.dmPaperLength.get(), 6000);
  EXPECT_EQ(dm_->lpUiPrintMode.get(), 1);
  EXPECT_EQ(dm_->lpUiAdjustMode.get(), 2);
  EXPECT_EQ(dm_->lpUiStart.get(), -31575);  // -52.625 in in 600-dpi dots
  // One inch at 600 dots per inch.
  EXPECT_EQ(dm_->lpUiCutAt.get(), 600);
  EXPECT_EQ(dm_->lpUiMargin.get(), 120);
  EXPECT_EQ(dm_->lpUiWidthInch.get(), 8268);
  EXPECT_EQ(dm_->lpUiLengthInch.get(), 23622);
  EXPECT_EQ(dm_->lpUiCutOnFly.get(), 1);
  EXPECT_EQ(dm_->lpUiCutMode.get(), 2);
  EXPECT_EQ(dm_->pub.dmCopies.get(), 3);
  EXPECT_EQ(dm_->longPaperFlags.get() & 1, 1);
  EXPECT_EQ(dm_->paper264Option.get(), 0);
}
