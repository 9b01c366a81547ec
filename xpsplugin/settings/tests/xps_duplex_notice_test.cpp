/*
 * Exercises ShowManualDuplexNotice against a registered printer, with queued lambdas playing the
 * user in the dialog. The fixture builds a sheet state whose parameter block names the printer,
 * and Value() reads back what the notice stored there. The single test depends on its order:
 * notice not due, cancelled, confirmed with the switch on, then suppressed by the value stored in
 * the step before.
 */
#include <memory>

#include "platform/ui/dialog.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/settings/xps_duplex_notice.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

class XpsDuplexNoticeTest : public ze::testing::XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
    printer_ = Register("xc9600");
    state_ = std::make_unique<XpsSheetState>();
    param_.hPrinter = printer_;
    state_->psParam = &param_;
    state_->stringModule = LoadLibraryW(u"ZEXWS511.DLL");
    state_->dialogModule = LoadLibraryW(u"ZEXWR511.DLL");
  }
  void TearDown() override {
    // A queued answer captures the test's local counter by reference, so one left over must go
    // before a later dialog could run it.
    ze::ui::ClearDialogAnswers();
    FreeLibrary(state_->stringModule);
    FreeLibrary(state_->dialogModule);
    XpsTest::TearDown();
  }
  // Gives -1 when the value can't be read, which keeps a missing value apart from a stored 0.
  LONG Value() {
    DWORD type = 0, v = 0, needed = 0;
    return GetPrinterDataW(printer_, const_cast<LPWSTR>(kManualDuplexNoticeValue), &type, reinterpret_cast<LPBYTE>(&v),
                           sizeof v, &needed) == ERROR_SUCCESS
               ? static_cast<LONG>(v)
               : -1;
  }
  HANDLE printer_ = nullptr;
  OEMUIPSPARAM param_{};
  std::unique_ptr<XpsSheetState> state_;
};

TEST_F(XpsDuplexNoticeTest, ShownForTrayOneUntilTheUserTurnsItOff) {
  int shown = 0;
  // Not for another source, nor without manual duplex.
  EXPECT_EQ(ShowManualDuplexNotice(nullptr, state_.get(), 2, TRUE), 0);
  EXPECT_EQ(ShowManualDuplexNotice(nullptr, state_.get(), 1, FALSE), 0);
  // Cancel: shown, the switch left alone; the test write stays 0.
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
    ++shown;
    WCHAR text[128] = {};
    GetDlgItemTextW(d.window, 2310, text, 128);
    EXPECT_EQ(std::u16string(text).rfind(u"Print the front sides", 0), 0u);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d.window, 2311)));
    ze::ui::PressButton(d.window, IDCANCEL);
  });
  EXPECT_EQ(ShowManualDuplexNotice(nullptr, state_.get(), 1, TRUE), IDCANCEL);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(Value(), 0);
  // OK with the switch on: never again.
  ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& d) {
    ++shown;
    ze::ui::PressButton(d.window, 2311);
    ze::ui::PressButton(d.window, IDOK);
  });
  EXPECT_EQ(ShowManualDuplexNotice(nullptr, state_.get(), 1, TRUE), IDOK);
  EXPECT_EQ(Value(), 1);
  // No answer is queued here: the stored 1 has to stop the call before a dialog opens, so the
  // count stays at 2.
  EXPECT_EQ(ShowManualDuplexNotice(nullptr, state_.get(), 1, TRUE), 0);
  EXPECT_EQ(shown, 2);
}

}  // namespace
