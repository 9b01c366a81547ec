// The advanced dialog opened from the job option page: what it shows of
// the DEVMODE part and what OK, Cancel and Defaults leave there.

#include "platform/ui/spin.h"
#include "xpsplugin/pages/tests/xps_pages_fixture.h"
#include "xpsplugin/pages/xps_job_pages.h"

namespace {

using ze::testing::XpsPagesTest;

constexpr int kAdvancedButton = 262, kThinning = 1211, kThinningValue = 2703, kDensityOn = 1236, kDensity = 1237;

class XpsAdvancedTest : public XpsPagesTest {
 protected:
  // The advanced dialog from the job page, running `steps`, then `button`.
  void RunAdvanced(std::function<void(HWND)> steps, int button) {
    Answer(1201, std::move(steps), button);
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) { return PressAdvanced(s); });
  }
  static bool PressAdvanced(ze::ui::OpenSheet& s) {
    for (size_t i = 0; i < s.pages.size(); ++i)
      if (GetDlgItem(s.pages[i].window, kAdvancedButton)) {
        ze::ui::ActivatePage(s, i);
        ze::ui::PressButton(s.pages[i].window, kAdvancedButton);
      }
    return true;
  }
};

TEST_F(XpsAdvancedTest, ANegativeDensityIsOffAtItsLevel) {
  Open("xc9600");
  dm_.part.prDensity.set(-3);
  bool on = true, enabled = true;
  LONG position = -1;
  RunAdvanced([&](HWND d) {
    on = IsDlgButtonChecked(d, kDensityOn) == BST_CHECKED;
    enabled = Enabled(d, kDensity);
    position = ze::ui::SpinPosition(d, kDensity);
    ze::ui::PressButton(d, kDensityOn);
  }, IDOK);
  EXPECT_FALSE(on);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(Decode().at("prDensity"), 3);
}

// A stored thinning that is no trackbar value shows the middle position and
// stays until the trackbar is moved.
TEST_F(XpsAdvancedTest, AnUnlistedThinningStaysUntilMoved) {
  Open("xc9600");
  dm_.part.imageThinOut.set(75);
  LONG position = -1;
  std::u16string shown;
  RunAdvanced([&](HWND d) {
    position = ze::ui::SpinPosition(d, kThinning);
    shown = ze::ui::ShownText(d, kThinningValue);
  }, IDOK);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(shown, u"75");
  EXPECT_EQ(Decode().at("imageThinOut"), 75);
  RunAdvanced([&](HWND d) { ze::ui::Scroll(d, kThinning, TB_LINEDOWN); }, IDCANCEL);
  EXPECT_EQ(Decode().at("imageThinOut"), 100);
}

// OK without a change keeps the halftone mode, however often; Defaults
// makes it 1.
TEST_F(XpsAdvancedTest, ConfirmingTwiceKeepsTheHalftoneMode) {
  Open("xc9600");
  dm_.part.hbrMode.set(2);
  RunAdvanced(nullptr, IDOK);
  RunAdvanced(nullptr, IDOK);
  EXPECT_EQ(Decode().at("hbrMode"), 2);
  RunAdvanced([](HWND d) { ze::ui::PressButton(d, 20); }, IDCANCEL);
  EXPECT_EQ(Decode().at("hbrMode"), 2);
  RunAdvanced([](HWND d) { ze::ui::PressButton(d, 20); }, IDOK);
  EXPECT_EQ(Decode().at("hbrMode"), 1);
}

// Matte black (1223) belongs to models with the MKK flag only, and so does
// its default.
TEST_F(XpsAdvancedTest, MatteBlackOnlyForMkkModels) {
  for (const char* id : {"xc9600", "xm2400"}) {
    SCOPED_TRACE(id);
    Open(id);
    dm_.part.colorFlags.set(0);
    bool mkk = false, shown = false;
    Play([&](ze::ui::OpenSheet&, XpsSheetState* state) {
      mkk = (state->modelCaps.flags.get() & 0x20000) != 0;
      return false;
    });
    RunAdvanced([&](HWND d) {
      shown = Visible(d, 1223);
      ze::ui::PressButton(d, 20);
    }, IDOK);
    EXPECT_EQ(shown, mkk);
    if (!mkk) { EXPECT_EQ(Decode().at("colorFlags") & 0x20, 0); }
  }
}

TEST_F(XpsAdvancedTest, CancelWritesNothing) {
  Open("xc9600");
  dm_.part.detailFlags.set(0);
  dm_.part.overPrint.set(0);
  dm_.part.prDensity.set(2);
  RunAdvanced([](HWND d) {
    ze::ui::PressButton(d, 1224);
    ze::ui::PressButton(d, 1225);
    ze::ui::PressButton(d, kDensityOn);
  }, IDCANCEL);
  auto v = Decode();
  EXPECT_EQ(v.at("detailFlags"), 0);
  EXPECT_EQ(v.at("prDensity"), 2);
  RunAdvanced([](HWND d) {
    ze::ui::PressButton(d, 1225);
    ze::ui::PressButton(d, kDensityOn);
  }, IDOK);
  v = Decode();
  EXPECT_EQ(v.at("detailFlags"), 0x8);
  EXPECT_EQ(v.at("prDensity"), -2);
}

// Another sheet's dialog opened over the first and closed again, by OK or
// Cancel, leaves the first its own working copy: the first one's OK writes
// its own density and switches, never the other sheet's.
TEST_F(XpsAdvancedTest, ADialogKeepsItsValuesWhileAnotherSheetsComesAndGoes) {
  for (const int secondEnd : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(secondEnd);
    Open("xc9600");
    dm_.part.detailFlags.set(0);
    dm_.part.prDensity.set(-3);
    ze::testing::SheetDevmode other = dm_;
    other.part.prDensity.set(2);
    OEMUIPSPARAM otherParam = param_;
    otherParam.pPublicDM = &other.pub;
    otherParam.pOEMDM = &other.part;
    RunAdvanced([&](HWND d) {
      ze::ui::PressButton(d, 1225);
      Answer(1201, [](HWND e) { ze::ui::PressButton(e, kDensityOn); }, secondEnd);
      ze::ui::RunPropertySheetUI(ze::testing::DocumentSheetEntry, reinterpret_cast<LPARAM>(&otherParam), PressAdvanced);
      ze::ui::PressButton(d, kDensityOn);
    }, IDOK);
    const auto v = Decode();
    EXPECT_EQ(v.at("prDensity"), 3);
    EXPECT_EQ(v.at("detailFlags"), 0x8);
    EXPECT_EQ(other.part.prDensity.get(), secondEnd == IDOK ? -2 : 2);
    EXPECT_EQ(other.part.detailFlags.get(), 0);
  }
}

}  // namespace
