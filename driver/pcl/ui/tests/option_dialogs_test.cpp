// The PCL overlay chooser, PC environment check and font dialog over a
// sheet's state:
// what each is given at opening stays its own while it is open.

#include <memory>

#include <gtest/gtest.h>

#include "driver/common/dialogs/overlay_dialog.h"
#include "driver/common/dialogs/pc_environment.h"
#include "driver/core/handle_list.h"
#include "driver/core/language.h"
#include "driver/pcl/ui/overlay_dialogs.h"
#include "driver/pcl/ui/pc_environment.h"
#include "driver/pcl/ui/font_substitutions.h"
#include "driver/pcl/ui/tests/ui_state_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"

namespace {

class PclOptionDialogTest : public ze::testing::UiDialogTest {
 protected:
  void SetUp() override {
    UiDialogTest::SetUp();
    HandleListInit(&list_, sizeof(OverlayDefinition));
    state_.overlays = &list_;
  }
  void TearDown() override {
    HandleListClear(&list_);
    UiDialogTest::TearDown();
  }
  HandleList list_{};
};

// A second chooser, over another sheet's DEVMODE, opened over the first and
// closed again leaves the first its request: the first one's Cancel puts
// back its own printing switch and never touches the other sheet's.
TEST_F(PclOptionDialogTest, AChooserKeepsItsRequestWhileAnotherComesAndGoes) {
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    auto otherDm = std::make_unique<DriverDevmode>(*dm_);
    UiState other = state_;
    other.working = otherDm.get();
    dm_->overlayPrinting.set(0);
    otherDm->overlayPrinting.set(0);
    ze::ui::QueueDialogAnswerFor(1300, [&](const ze::ui::ModalDialog& d) {
      ze::ui::PressButton(d.window, kOverlayPrinting);  // 0 -> 1
      ze::ui::QueueDialogAnswerFor(1300, [&](const ze::ui::ModalDialog& e) {
        ze::ui::PressButton(e.window, kOverlayPrinting);
        ze::ui::PressButton(e.window, secondEnd);
      });
      EXPECT_EQ(ResDialogBox(state_.dialogs, 1300, d.window, OverlayDlgProc, reinterpret_cast<LPARAM>(&other)), secondEnd);
      ze::ui::PressButton(d.window, IDCANCEL);
    });
    EXPECT_EQ(ResDialogBox(state_.dialogs, 1300, nullptr, OverlayDlgProc, reinterpret_cast<LPARAM>(&state_)), IDCANCEL);
    EXPECT_EQ(dm_->overlayPrinting.get(), 0) << secondEnd;
    EXPECT_EQ(otherDm->overlayPrinting.get(), secondEnd == IDOK ? 1 : 0) << secondEnd;
  }
}

// The same for the PC environment check: the first one's Cancel puts back
// its own document kind, and the other sheet keeps what its dialog did.
TEST_F(PclOptionDialogTest, AnEnvironmentCheckKeepsItsRequestWhileAnotherComesAndGoes) {
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    auto otherDm = std::make_unique<DriverDevmode>(*dm_);
    UiState other = state_;
    other.working = otherDm.get();
    dm_->documentCheck.set(0);
    otherDm->documentCheck.set(0);
    ze::ui::QueueDialogAnswerFor(1700, [&](const ze::ui::ModalDialog& d) {
      ze::ui::PressButton(d.window, kEnvironmentDtp);
      ze::ui::QueueDialogAnswerFor(1700, [&](const ze::ui::ModalDialog& e) {
        ze::ui::PressButton(e.window, kEnvironmentDtp);
        ze::ui::PressButton(e.window, secondEnd);
      });
      EXPECT_EQ(ResDialogBox(state_.dialogs, 1700, d.window, PcEnvironmentDlgProc, reinterpret_cast<LPARAM>(&other)),
                secondEnd);
      ze::ui::PressButton(d.window, IDCANCEL);
    });
    EXPECT_EQ(ResDialogBox(state_.dialogs, 1700, nullptr, PcEnvironmentDlgProc, reinterpret_cast<LPARAM>(&state_)),
              IDCANCEL);
    EXPECT_EQ(dm_->documentCheck.get(), 0) << secondEnd;
    EXPECT_EQ(otherDm->documentCheck.get(), secondEnd == IDOK ? 1 : 0) << secondEnd;
  }
}

// A second font dialog over another sheet, opened over the first and closed
// again, leaves the first its request: the first one's switch after it and
// its OK reach its own DEVMODE, never the other's.
TEST_F(PclOptionDialogTest, AFontDialogKeepsItsRequestWhileAnotherComesAndGoes) {
  constexpr int kUseTable = 1613;
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    auto otherDm = std::make_unique<DriverDevmode>(*dm_);
    UiState other = state_;
    other.working = otherDm.get();
    dm_->usePrinterFonts.set(0);
    otherDm->usePrinterFonts.set(0);
    ze::ui::QueueDialogAnswerFor(1600, [&](const ze::ui::ModalDialog& d) {
      ze::ui::QueueDialogAnswerFor(1600, [&](const ze::ui::ModalDialog& e) {
        ze::ui::PressButton(e.window, kUseTable);
        ze::ui::PressButton(e.window, secondEnd);
      });
      EXPECT_EQ(ResDialogBox(state_.dialogs, 1600, d.window, FontDlgProc, reinterpret_cast<LPARAM>(&other)), secondEnd);
      ze::ui::PressButton(d.window, kUseTable);
      ze::ui::PressButton(d.window, IDOK);
    });
    EXPECT_EQ(ResDialogBox(state_.dialogs, 1600, nullptr, FontDlgProc, reinterpret_cast<LPARAM>(&state_)), IDOK);
    EXPECT_EQ(dm_->usePrinterFonts.get(), 1) << secondEnd;
    EXPECT_EQ(otherDm->usePrinterFonts.get(), secondEnd == IDOK ? 1 : 0) << secondEnd;
  }
}

}  // namespace
