#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "driver/core/language.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/pages/xps_pages.h"
#include "xpsplugin/settings/xps_sheet_state.h"

namespace {

// The PC environment check from the plug-in's template on the sheet's device
// options: the thresholds it compares are the general or DTP pair of that
// record, and only the two switches ever change.
class XpsPcEnvironmentTest : public ze::testing::XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
    state_ = std::make_unique<XpsSheetState>();
    state_->stringModule = LoadLibraryW(u"ZEXWS511.DLL");
    state_->dialogModule = LoadLibraryW(u"ZEXWR511.DLL");
    state_->canEdit = 1;
    XpsDeviceOptions& o = state_->deviceOptions;
    o.thresholds[0] = 1000;  // general: disk, memory, GDI
    o.thresholds[1] = 256;
    o.thresholds[2] = 7;
    o.thresholds[3] = 4000;  // DTP
    o.thresholds[4] = 2048;
    o.thresholds[5] = 9;
    setenv("ZE_SCRIPTED_DISK_FREE_MB", "2000", 1);
    setenv("ZE_SCRIPTED_MEMORY_FREE_MB", "512,1024", 1);
  }
  void TearDown() override {
    unsetenv("ZE_SCRIPTED_DISK_FREE_MB");
    unsetenv("ZE_SCRIPTED_MEMORY_FREE_MB");
    ze::ui::ClearDialogAnswers();
    FreeLibrary(state_->stringModule);
    FreeLibrary(state_->dialogModule);
    XpsTest::TearDown();
  }
  INT_PTR Run(std::function<void(HWND)> user) {
    ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) { user(d.window); });
    return ResDialogBox(state_->dialogModule, 1700, nullptr, XpsPcEnvironmentDlgProc,
                        reinterpret_cast<LPARAM>(state_.get()));
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[256] = {};
    GetDlgItemTextW(d, id, t, 256);
    return t;
  }
  std::unique_ptr<XpsSheetState> state_;
};

TEST_F(XpsPcEnvironmentTest, DtpComparesTheDtpPairAndOkKeepsTheChoice) {
  std::u16string general, dtp;
  EXPECT_EQ(Run([&](HWND d) {
              general = Text(d, 1731);
              ze::ui::PressButton(d, 1722);
              dtp = Text(d, 1731);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  // 2000 MB free meets 1000 but not 4000; 1536 MB of memory meets 256 but not 2048.
  EXPECT_EQ(general, u"This computer meets the printing requirements.");
  EXPECT_NE(dtp.find(u"too little free space"), std::u16string::npos);
  EXPECT_NE(dtp.find(u"too little free memory"), std::u16string::npos);
  EXPECT_EQ(state_->deviceOptions.envDocContents, 1);
  const WORD kept[6] = {1000, 256, 7, 4000, 2048, 9};
  EXPECT_EQ(std::memcmp(state_->deviceOptions.thresholds, kept, sizeof kept), 0);
}

TEST_F(XpsPcEnvironmentTest, CancelAfterDtpPutsBothSwitchesBack) {
  state_->deviceOptions.envWarningDisplay = 1;
  EXPECT_EQ(Run([](HWND d) {
              ze::ui::PressButton(d, 1722);
              ze::ui::PressButton(d, 1723);
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(state_->deviceOptions.envDocContents, 0);
  EXPECT_EQ(state_->deviceOptions.envWarningDisplay, 1);
}

// A second sheet's check, opened over the first and closed again, leaves
// the first its request: the first one's Cancel puts back its own switch, and
// the other sheet keeps what its check did.
TEST_F(XpsPcEnvironmentTest, ACheckKeepsItsRequestWhileAnotherSheetsComesAndGoes) {
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    state_->deviceOptions.envDocContents = 0;
    auto other = std::make_unique<XpsSheetState>();
    other->stringModule = state_->stringModule;
    other->dialogModule = state_->dialogModule;
    other->canEdit = 1;
    other->deviceOptions = state_->deviceOptions;
    EXPECT_EQ(Run([&](HWND d) {
                ze::ui::PressButton(d, 1722);
                ze::ui::QueueDialogAnswer([&](const ze::ui::ModalDialog& e) {
                  ze::ui::PressButton(e.window, 1722);
                  ze::ui::PressButton(e.window, secondEnd);
                });
                EXPECT_EQ(ResDialogBox(other->dialogModule, 1700, d, XpsPcEnvironmentDlgProc,
                                       reinterpret_cast<LPARAM>(other.get())),
                          secondEnd);
                ze::ui::PressButton(d, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(state_->deviceOptions.envDocContents, 0);
    EXPECT_EQ(other->deviceOptions.envDocContents, secondEnd == IDOK ? 1 : 0);
  }
}

}  // namespace
