// The long paper list dialog driven as a user drives it, on the colour
// sample (custom widths 90.0-304.8 mm, lengths up to 1200.0 mm), and what
// it leaves stored in the machine INI, read back by configparser.

#include <cstring>
#include <functional>
#include <string>

#include "driver/common/dialogs/long_paper_list.h"
#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/core/tests/oracle.h"
#include "driver/core/user_papers.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "driver/pcl/ui/user_paper_store.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace {

// Drives the list dialog through its whole path: a result is started from the sheet's state, the
// dialog edits it, StoreLongPaperList writes it, and Ini reads the file back. Nothing reaches the
// INI unless the dialog ends with OK.
class LongPaperListTest : public ze::testing::UiDialogTest {
 protected:
  void SetUp() override {
    UiDialogTest::SetUp();
    ReloadLongPaperList();  // the sample's one stored long paper, 616
  }
  // The dialog over the sheet's state; what it left, stored as the paper feed stores it.
  INT_PTR Run(std::function<void(HWND)> answer, bool store = true) {
    // Starts empty for each dialog, so that nothing from an earlier Run in the same test is
    // carried over.
    result_ = PaperListResult{};
    BeginPaperListResult(&state_, true, result_);
    // The request may live on the stack, since ResDialogBox returns only after the dialog has
    // closed.
    LongPaperRequest q;
    q.caps = &state_.caps;
    q.defaults = GetModelDefaults(ze::testing::kColourModel);
    q.strings = state_.strings;
    q.result = &result_;
    q.documentWidth = dm_->longPaperWidth.get();
    ze::ui::QueueDialogAnswerFor(3100, [answer](const ze::ui::ModalDialog& d) { answer(d.window); });
    const INT_PTR r = ResDialogBox(state_.dialogs, 3100, nullptr, LongPaperListDlgProc, reinterpret_cast<LPARAM>(&q));
    // With `store` false the result stays in result_ even after OK, and the INI is left alone.
    if (r == IDOK && store) { EXPECT_EQ(StoreLongPaperList(nullptr, &state_, result_), PaperStoreStatus::kStored); }
    return r;
  }
  // The old text is selected first, so the new text replaces it.
  static void Type(HWND d, int id, const std::u16string& text) {
    SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
    ze::ui::TypeText(d, id, text);
  }
  static std::u16string Shown(HWND d, int id) {
    WCHAR t[40] = {};
    GetDlgItemTextW(d, id, t, 40);
    return t;
  }
  // Reads the file anew at each call, so a test can compare a value before and after a second Run.
  std::string Ini(const std::string& key) {
    return ze::testing::ValueOf(ze::testing::ReadIni(MachineIni(), "UserDefLong"), "UserDefLong", key);
  }
  // Adds a paper of `name`, `length` mm (one decimal) and the model's other defaults.
  static void Add(HWND d, const std::u16string& name, const std::u16string& length = u"1000.0") {
    // Only the name and length are typed; the other fields go in as the dialog shows them. The
    // default length is in millimetres, so the dialog must not be switched to inches. Messages are
    // left for the caller to take.
    Type(d, kLplName, name);
    Type(d, kLplLength, length);
    ze::ui::PressButton(d, kLplAdd);
  }
  PaperListResult result_;
};

TEST_F(LongPaperListTest, AnAddedPaperIsStoredWithItsPositionsInUserUnits) {
  ASSERT_EQ(Run([&](HWND d) {
              EXPECT_EQ(SendDlgItemMessageW(d, kLplList, LB_GETCOUNT, 0, 0), 1);
              EXPECT_EQ(Shown(d, kLplName), u"Banner 1200");
              // -10 dots at 600 per inch are -42.3 hundredths of a millimetre, shown as -0.42.
              EXPECT_EQ(Shown(d, kLplStart), u"-0.42") << "a start stored in dots: -10 of them";
              Add(d, u"Banner");
              Type(d, kLplStart, u"25.40");  // not added: the paper was stored before
              EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  // The sample's own paper 616 and the new one, which gets the next id, 617.
  EXPECT_EQ(Ini("numdefine"), "2");
  EXPECT_EQ(Ini("paperentry"), "616,617,");
  const std::string value = Ini("paper617");
  ASSERT_EQ(value.rfind("Banner,", 0), 0u) << value;
  // width, length, reserved, unit, print, adjust, cut, start dots, cut dots, ...
  std::vector<std::string> fields;
  // Starts at 7 to skip "Banner,", so fields[0] is the width. The last field has no comma after
  // it: `next` is set to the end of the text, and the step past it ends the loop.
  for (size_t at = 7, next; at <= value.size(); at = next + 1) {
    next = value.find(',', at);
    if (next == std::string::npos) next = value.size();
    fields.push_back(value.substr(at, next - at));
  }
  ASSERT_EQ(fields.size(), 17u) << value;
  EXPECT_EQ(fields[1], "10000");
  // The 25.40 mm typed after Add have not reached the stored paper.
  EXPECT_EQ(fields[7], "50000");
  EXPECT_EQ(fields[8], "50000");
  EXPECT_EQ(fields[14], "39370") << "the length in 0.001 in";
}

// Every row tries to add a paper with one field changed and expects the message that belongs to
// that field. 99.999 in are 99999 thousandths, more than the 65535 that 16 bits hold, and must be
// refused rather than wrapped to a smaller width.
TEST_F(LongPaperListTest, EachFieldIsRefusedOutsideItsRange) {
  struct Case {
    const char* what;
    bool inch;
    int edit;
    const char16_t* text;
    const char16_t* message;  // empty: accepted
  } cases[] = {
      {"12.6 mm", false, kLplLength, u"12.6", u"The length lies outside the limits."},
      {"12.7 mm", false, kLplLength, u"12.7", u""},
      {"0.499 in", true, kLplLength, u"0.499", u"The length lies outside the limits."},
      {"0.500 in", true, kLplLength, u"0.500", u""},
      {"99.999 in does not fit 16 bits", true, kLplWidth, u"99.999", u"The width lies outside the limits."},
      {"-52.625 in", true, kLplStart, u"-52.625", u""},
      {"-52.626 in", true, kLplStart, u"-52.626", u"The start position lies outside its range."},
      {"cut -0.001 in", true, kLplCutAt, u"-0.001", u"The cut position lies outside its range."},
      {"length and margin 52 in", true, kLplMargin, u"5.000", u""},
      {"0.001 in more", true, kLplMargin, u"5.001", u"The margin and the length exceed 52 inches."},
  };
  for (const Case& c : cases) {
    // Stays in place if the callback never runs, so a dialog that failed to open is not taken for
    // an accepted value.
    std::u16string shown = u"<none>";
    Run([&](HWND d) {
      // The unit comes first, because a switch converts the texts already in the fields.
      if (c.inch) ze::ui::PressButton(d, kLplInch);
      Type(d, kLplName, u"Trial");
      // 47.000 in leaves room for exactly 5.000 in of margin below the 52 in limit. The rows that
      // test the length overwrite it.
      Type(d, kLplLength, c.inch ? u"47.000" : u"1000.0");
      Type(d, c.edit, c.text);
      ze::ui::PressButton(d, kLplAdd);
      auto boxes = ze::ui::TakeMessageBoxes();
      shown = boxes.empty() ? u"" : boxes[0].text;
      if (!boxes.empty()) { EXPECT_EQ(boxes[0].caption, u"") << c.what; }
      // The list starts with the one stored paper, so 2 means added and 1 means refused.
      EXPECT_EQ(SendDlgItemMessageW(d, kLplList, LB_GETCOUNT, 0, 0), shown.empty() ? 2 : 1) << c.what;
      ze::ui::PressButton(d, IDCANCEL);
    });
    EXPECT_EQ(shown, c.message) << c.what;
  }
}

TEST_F(LongPaperListTest, TheInchMinimumStartShowsAsTheMillimetreMinimum) {
  Run([&](HWND d) {
    ze::ui::PressButton(d, kLplInch);
    EXPECT_EQ(IsDlgButtonChecked(d, kLplInch), BST_CHECKED);
    Type(d, kLplStart, u"-52.625");
    ze::ui::PressButton(d, kLplMm);
    // -52.625 in are exactly -1336.675 mm; the text must be the minimum -1336.67, not a value
    // rounded past it.
    EXPECT_EQ(Shown(d, kLplStart), u"-1336.67");
    // Twice more without editing: the texts come back unchanged.
    const std::u16string width = Shown(d, kLplWidth), length = Shown(d, kLplLength);
    ze::ui::PressButton(d, kLplInch);
    ze::ui::PressButton(d, kLplMm);
    EXPECT_EQ(Shown(d, kLplWidth), width);
    EXPECT_EQ(Shown(d, kLplLength), length);
    EXPECT_EQ(Shown(d, kLplStart), u"-1336.67");
    ze::ui::PressButton(d, IDCANCEL);
  });
}

TEST_F(LongPaperListTest, ReplaceReadsOnlyTheFieldsTheUserChanged) {
  Run([&](HWND d) {
    Add(d, u"Roll");
    ze::ui::PressButton(d, IDOK);
  });
  // A new print mode alone: every other field keeps its stored value.
  std::string before = Ini("paper617");
  ASSERT_NE(before, "<missing>");
  Run([&](HWND d) {
    ASSERT_EQ(SendDlgItemMessageW(d, kLplList, LB_GETCOUNT, 0, 0), 2);
    ASSERT_EQ(SendDlgItemMessageW(d, kLplList, LB_GETITEMDATA, 1, 0), 617);
    ze::ui::ChooseListItem(d, kLplList, 1);
    EXPECT_EQ(Shown(d, kLplName), u"Roll");
    // Replace is enabled only after something has changed; merely choosing a paper and filling the
    // fields does not count.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kLplReplace)));
    ze::ui::PressButton(d, kLplPrint1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kLplReplace)));
    ze::ui::PressButton(d, kLplReplace);
    EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
    ze::ui::PressButton(d, IDOK);
  });
  const std::string after = Ini("paper617");
  std::string expected = before;
  size_t at = 0;
  // Skips five commas, those after the name, width, length, reserved field and unit, so `at` lands
  // on the print mode. Comparing the whole line then shows any other field that was read back from
  // its rounded text.
  for (int k = 0; k < 5; ++k) at = expected.find(',', at) + 1;
  expected.replace(at, expected.find(',', at) - at, "1");
  EXPECT_EQ(after, expected);
}

TEST_F(LongPaperListTest, ThirtyTwoPapersAreTheMost) {
  Run([&](HWND d) {
    // The stored paper and kMaxLongPapers - 1 added ones fill the list. Two letters keep the names
    // distinct: k = 1 gives "PBa", k = 26 "PAb", k = 27 "PBb".
    for (int k = 1; k < kMaxLongPapers; ++k) Add(d, u"P" + std::u16string(1, static_cast<char16_t>(u'A' + k % 26)) +
                                                     std::u16string(1, static_cast<char16_t>(u'a' + k / 26)));
    EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
    EXPECT_EQ(SendDlgItemMessageW(d, kLplList, LB_GETCOUNT, 0, 0), kMaxLongPapers);
    Add(d, u"Extra");
    auto boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"No more papers can be added.");
    // A name already listed is refused too (the deletion asked and agreed to).
    ze::ui::QueueMessageBoxAnswer(IDYES);
    ze::ui::PressButton(d, kLplDelete);
    // The question is a message box too, so it is taken here and does not mix with the next check.
    boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Delete the selected paper?");
    Add(d, u"PBa");
    boxes = ze::ui::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"That name is already used.");
    ze::ui::PressButton(d, IDCANCEL);
  }, false);
}

}  // namespace
