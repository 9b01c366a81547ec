#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/pages/xps_pages.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

// The stored-job dialog from the plug-in's own template and strings, on the
// plug-in's DEVMODE part: the shared dialog must land in jobPin, jobName and
// jobTypeOption and nowhere else.
class XpsJobTypeTest : public ze::testing::XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
    state_ = std::make_unique<XpsSheetState>();
    param_.pOEMDM = &part_;
    state_->psParam = &param_;
    state_->stringModule = LoadLibraryW(u"ZEXWS511.DLL");
    state_->dialogModule = LoadLibraryW(u"ZEXWR511.DLL");
    ze::ui::TakeMessageBoxes();
    ze::ui::TakeBeeps();
  }
  void TearDown() override {
    ze::ui::ClearDialogAnswers();
    FreeLibrary(state_->stringModule);
    FreeLibrary(state_->dialogModule);
    XpsTest::TearDown();
  }
  bool Run(std::function<void(HWND)> user) {
    ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) { user(d.window); });
    return XpsRunJobTypeDialog(nullptr, state_.get());
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[64] = {};
    GetDlgItemTextW(d, id, t, 64);
    return t;
  }
  static void Retype(HWND d, int id, const std::u16string& text) {
    SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
    ze::ui::TypeText(d, id, text.empty() ? u"\b" : text);
  }
  std::u16string Name() const {
    std::u16string s;
    for (size_t i = 0; i < 20 && part_.jobName.at(i); ++i) s += part_.jobName.at(i);
    return s;
  }
  OemDevmodePart part_{};
  OEMUIPSPARAM param_{};
  std::unique_ptr<XpsSheetState> state_;
};

TEST_F(XpsJobTypeTest, LeadingZerosShowAndTheNumberIsStored) {
  part_.jobPin.set(42);
  std::u16string title, pin;
  ASSERT_TRUE(Run([&](HWND d) {
    WCHAR t[64] = {};
    GetWindowTextW(d, t, 64);
    title = t;
    pin = Text(d, 1121);
    Retype(d, 1112, u"Quarterly");
    Retype(d, 1121, u"0007");
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(title, u"Stored Job");
  EXPECT_EQ(pin, u"0042");
  EXPECT_EQ(part_.jobPin.get(), 7u);
  EXPECT_EQ(Name(), u"Quarterly");
}

TEST_F(XpsJobTypeTest, RefusalsAndCancelLeaveThePartAsItWas) {
  part_.jobPin.set(1234);
  part_.jobTypeOption.set(0x2);  // the PIN is asked for at print time
  const OemDevmodePart before = part_;
  // A three-digit PIN is refused (7601) and the dialog stays open.
  EXPECT_FALSE(Run([](HWND d) {
    EXPECT_EQ(Text(d, 1121), u"");  // a pending PIN is not shown
    Retype(d, 1112, u"Plan");
    Retype(d, 1121, u"123");
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);
  // An empty name without box 1113 is refused (7600).
  EXPECT_FALSE(Run([](HWND d) {
    Retype(d, 1121, u"5555");
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);
  EXPECT_FALSE(Run([](HWND d) {
    Retype(d, 1112, u"Plan");
    Retype(d, 1121, u"5555");
    ze::ui::PressButton(d, IDCANCEL);
  }));
  EXPECT_EQ(std::memcmp(&before, &part_, sizeof part_), 0);
}

TEST_F(XpsJobTypeTest, TheNameKeepsItsRulesAndItsField) {
  // Box 1113 accepts an empty name and sets bit 0; the PIN is then known.
  part_.jobTypeOption.set(0x2 | 0x100);
  ASSERT_TRUE(Run([](HWND d) {
    ze::ui::PressButton(d, 1113);
    Retype(d, 1121, u"0001");
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_EQ(part_.jobTypeOption.get(), 0x101u);
  EXPECT_EQ(Name(), u"");
  // Characters outside 32..126 are refused; at most 16 are taken into the
  // 20-character field, and the field behind it is untouched.
  part_.jobTypeOption.set(0);
  const auto after = part_.jobTypeOption;
  ASSERT_TRUE(Run([](HWND d) {
    Retype(d, 1112, u"ab\u00e9");
    EXPECT_EQ(Text(d, 1112), u"ab");
    Retype(d, 1112, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    ze::ui::PressButton(d, IDOK);
  }));
  EXPECT_GT(ze::ui::TakeBeeps(), 0);
  EXPECT_EQ(Name().size(), 16u);
  EXPECT_EQ(Name(), u"ABCDEFGHIJKLMNOP");
  EXPECT_EQ(part_.jobTypeOption.get(), after.get());
}

}  // namespace
