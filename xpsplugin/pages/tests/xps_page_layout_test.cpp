// The page layout and custom poster dialogs opened from the setup page's
// button 122 on the fixture printers: what each action leaves in the
// plug-in's part (read back by the decoder), the edges offered by the
// public DEVMODE's duplex and paper, the range checks at OK, Cancel.

#include <cstring>
#include <vector>

#include "platform/strings/locale.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/message_box.h"
#include "platform/ui/spin.h"
#include "xpsplugin/pages/tests/xps_pages_fixture.h"
#include "xpsplugin/watermark/xps_watermarks.h"

namespace {

using ze::testing::SheetDevmode;
using ze::testing::XpsPagesTest;

constexpr int kLayout = 121, kLayoutButton = 122;

class XpsPageLayoutTest : public XpsPagesTest {
 protected:
  void SetUp() override {
    XpsPagesTest::SetUp();
    ze::locale::SetUserDefaultLocale(2057);  // metric
    ze::ui::TakeMessageBoxes();
  }
  void TearDown() override {
    ze::locale::SetUserDefaultLocale(0);
    XpsPagesTest::TearDown();
  }
  // The setup page's layout entry `entry`, then button 122 with `user`
  // acting on template 700 (which ends it); the sheet is confirmed.
  void RunLayout(int entry, const std::function<void(HWND)>& user, HWND* setupPage = nullptr) {
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      HWND page = PageOf(s, kLayout);
      if (entry >= 0) { EXPECT_TRUE(Choose(page, kLayout, entry)) << entry; }
      ze::ui::QueueDialogAnswerFor(700, [&](const ze::ui::ModalDialog& d) { user(d.window); });
      EXPECT_TRUE(ze::ui::PressButton(page, kLayoutButton));
      if (setupPage) *setupPage = page, observedLayout_ = static_cast<int>(Data(page, kLayout));
      return true;
    });
  }
  static std::vector<LONG_PTR> Items(HWND d, int combo) {
    std::vector<LONG_PTR> out;
    for (int i = 0; i < ze::ui::ComboCount(d, combo); ++i)
      out.push_back(SendDlgItemMessageW(d, combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    return out;
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[64] = {};
    GetDlgItemTextW(d, id, t, 64);
    return t;
  }
  static void Retype(HWND d, int id, const std::u16string& text) {
    ze::ui::FocusEdit(d, id);
    SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
    ze::ui::TypeText(d, id, text);
  }
  // A check box pressed only when it is not checked yet.
  static void SwitchOn(HWND d, int id) {
    if (IsDlgButtonChecked(d, id) != BST_CHECKED) ze::ui::PressButton(d, id);
  }
  int observedLayout_ = -1;
};

TEST_F(XpsPageLayoutTest, TheBindingEdgesOfferedFollowThePublicDuplexAndPaper) {
  // Edge item data of combo 730 (0 none, 1-4 the edges).
  struct Case {
    const char* name;
    SHORT duplex, paper, width, length;
    DWORD finishing;
    std::vector<LONG_PTR> edges;
  } cases[] = {
      {"simplex", 1, 9, 2100, 2970, 0, {0, 1, 2, 3, 4}},
      {"short edge, model paper", 3, 9, 2100, 2970, 0, {0, 2, 4}},
      {"short edge, custom paper wider than long", 3, 256, 2970, 2100, 0, {0, 1, 3}},
      {"long edge, model paper", 2, 9, 2100, 2970, 0, {0, 1, 3}},
      {"long edge, custom paper wider than long", 2, 256, 2970, 2100, 0, {0, 2, 4}},
      {"stapled on the left", 1, 9, 2100, 2970, 0x10000, {0, 1}},
      {"stapled on the right", 1, 9, 2100, 2970, 0x20000, {0, 2}},
  };
  for (const Case& c : cases) {
    Open("xc9600");
    dm_.pub.dmDuplex.set(c.duplex);
    dm_.part.finishingOption.set(c.finishing);
    std::vector<LONG_PTR> offered;
    bool ran = false;
    // The sheet may put a paper of its own in place; the edges follow
    // whatever the dialog opens with.
    RunLayout(4, [&](HWND d) {
      ran = true;
      dm_.pub.dmPaperSize.set(c.paper);
      dm_.pub.dmPaperWidth.set(c.width);
      dm_.pub.dmPaperLength.set(c.length);
      ze::ui::ChooseComboItem(d, 721, 2);  // refills 730
      offered = Items(d, 730);
      ze::ui::PressButton(d, IDCANCEL);
    });
    EXPECT_TRUE(ran) << c.name;
    EXPECT_EQ(offered, c.edges) << c.name;
  }
}

TEST_F(XpsPageLayoutTest, PagesPerSheetOrdersAndTheSetupPageAfterOk) {
  Open("xc9600");
  std::vector<LONG_PTR> first, second;
  bool secondEnabled = true;
  HWND page = nullptr;
  RunLayout(
      4,
      [&](HWND d) {
        ASSERT_TRUE(ze::ui::ChooseComboItem(d, 721, 1));  // two pages per sheet
        first = Items(d, 727);
        second = Items(d, 728);
        secondEnabled = IsWindowEnabled(GetDlgItem(d, 728)) != FALSE;
        ASSERT_TRUE(ze::ui::ChooseComboItem(d, 721, 5));  // nine
        ASSERT_TRUE(ze::ui::ChooseComboItem(d, 727, 2));  // left, then down
        ASSERT_TRUE(ze::ui::ChooseComboItem(d, 723, 2));  // dashed border
        ze::ui::PressButton(d, IDOK);
      },
      &page);
  EXPECT_EQ(first, (std::vector<LONG_PTR>{1, 4}));
  EXPECT_EQ(second, (std::vector<LONG_PTR>{2}));
  EXPECT_FALSE(secondEnabled);
  EXPECT_EQ(observedLayout_, 7);  // the setup page's nine-up entry
  auto v = Decode();
  EXPECT_EQ(v["dwFinishingMode"], 0);
  EXPECT_EQ(v["multipage"], 5);
  EXPECT_EQ(v["pagesPerSheet"], 9);
  EXPECT_EQ(v["nupColumns"], 3);
  EXPECT_EQ(v["nupRows"], 3);
  EXPECT_EQ(v["multiPort"], 4);
  EXPECT_EQ(v["dwPageBorder"], 2);
}

TEST_F(XpsPageLayoutTest, GutterPastItsLimitIsStoredClampedAndRefusedAtOk) {
  Open("xc9600");
  std::vector<ze::ui::MessageBoxShown> boxes;
  SHORT whileTyping = 0, wrapped = -1;
  bool stayedOpen = false;
  RunLayout(4, [&](HWND d) {
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 730, 1));  // the first edge: the width opens
    Retype(d, 750, u"35.0");
    whileTyping = dm_.part.bandWidthNup.get();
    ze::ui::PressButton(d, IDOK);
    boxes = ze::ui::TakeMessageBoxes();
    stayedOpen = true;
    // The up arrow at the largest width goes round to none.
    Retype(d, 750, u"30.0");
    ze::ui::Scroll(d, 751, SB_LINEUP);
    wrapped = dm_.part.bandWidthNup.get();
    Retype(d, 750, u"12.5");
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(whileTyping, 300);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"The gutter must lie between 0.0 and 30.0.");
  EXPECT_EQ(wrapped, 0);
  auto v = Decode();
  EXPECT_EQ(v["bandWidth"], 125);
  EXPECT_EQ(v["bandWidthNup"], 125);
  EXPECT_EQ(v["bandAreaNup"] & 0x10, 0x10);
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
}

TEST_F(XpsPageLayoutTest, InchOverlapAtTheShownMaximumIsAccepted) {
  ze::locale::SetUserDefaultLocale(1033);  // U.S. measures
  Open("xc9600");
  std::u16string unit;
  RunLayout(2, [&](HWND d) {  // poster
    unit = Text(d, 768);
    SwitchOn(d, 765);  // overlap on
    Retype(d, 766, u"0.79");
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_EQ(unit, u"inch");
  EXPECT_TRUE(ze::ui::TakeMessageBoxes().empty());
  auto v = Decode();
  EXPECT_EQ(v["dwFinishingMode"], 2);
  EXPECT_EQ(v["overlapWidth"], 200);
  EXPECT_EQ(v["posterFlags"] & 0x8, 0x8);
}

TEST_F(XpsPageLayoutTest, CancelPutsBackEverythingTheDialogChanged) {
  Open("xc9600");
  dm_.part.bandAreaNup.set(0x11);
  dm_.part.bandWidthNup.set(40);
  RunLayout(4, [&](HWND) {});  // settles the page's own choices first
  const SheetDevmode before = dm_;
  RunLayout(-1, [&](HWND d) {
    ze::ui::ChooseComboItem(d, 721, 6);
    ze::ui::ChooseComboItem(d, 723, 1);
    ze::ui::ChooseComboItem(d, 730, 0);
    Retype(d, 750, u"22.0");
    EXPECT_NE(dm_.part.pagesPerSheet.get(), before.part.pagesPerSheet.get());
    ze::ui::PressButton(d, IDCANCEL);
  });
  EXPECT_EQ(std::memcmp(&before.part.dwFinishingMode, &dm_.part.dwFinishingMode, 200), 0);
  EXPECT_EQ(std::memcmp(&before.part.bandArea, &dm_.part.bandArea, 12), 0);
  EXPECT_EQ(dm_.part.bandWidth.get(), before.part.bandWidth.get());
}

TEST_F(XpsPageLayoutTest, CustomPosterAndCropMarkColour) {
  Open("xc9600");
  bool customEnabledFirst = true, customEnabled = false;
  ze::ui::QueueColorAnswer([](CHOOSECOLORW& c) {
    c.rgbResult = 0x00FF00FF;
    c.lpCustColors[3] = 0x123456;
    return true;
  });
  RunLayout(2, [&](HWND d) {
    customEnabledFirst = IsWindowEnabled(GetDlgItem(d, 762)) != FALSE;
    ASSERT_TRUE(ze::ui::ChooseComboItem(d, 761, 3));  // custom
    customEnabled = IsWindowEnabled(GetDlgItem(d, 762)) != FALSE;
    ze::ui::QueueDialogAnswerFor(800, [](const ze::ui::ModalDialog& p) {
      ze::ui::ChooseComboItem(p.window, 822, 2);
      ze::ui::ChooseComboItem(p.window, 824, 1);
      ze::ui::PressButton(p.window, 812);  // portrait sheets
      ze::ui::PressButton(p.window, IDOK);
    });
    ze::ui::PressButton(d, 762);
    // A second run cancelled keeps the first one's choice.
    ze::ui::QueueDialogAnswerFor(800, [](const ze::ui::ModalDialog& p) {
      ze::ui::ChooseComboItem(p.window, 822, 0);
      ze::ui::PressButton(p.window, IDCANCEL);
    });
    ze::ui::PressButton(d, 762);
    SwitchOn(d, 763);  // crop marks on
    ze::ui::PressButton(d, 764);
    ze::ui::PressButton(d, IDOK);
  });
  EXPECT_FALSE(customEnabledFirst);
  EXPECT_TRUE(customEnabled);
  auto v = Decode();
  EXPECT_EQ(v["enlarge"], 3);
  EXPECT_EQ(v["enlargeFactor"], -1);
  EXPECT_EQ(v["cstmX"], 3);
  EXPECT_EQ(v["cstmY"], 2);
  EXPECT_EQ(v["posterFlags"] & 0x6, 0x6);
  EXPECT_EQ(v["dwRegistColor"], 0x00FF00FF);
  DWORD saved[16] = {};
  XpsLoadCustomColors(saved);
  EXPECT_EQ(saved[3], 0x123456u);
}

}  // namespace
