// The image page's sample picture and the setup page's layout preview as
// the pages feed them, drawn by the real picture and preview controls on
// the host's surface and compared with reviewed PNGs (xps_golden.h).

#include "driver/common/controls/control_classes.h"
#include "platform/gdi/gdi.h"
#include "platform/strings/locale.h"
#include "xpsplugin/controls/tests/xps_golden.h"
#include "xpsplugin/controls/xps_control_classes.h"
#include "xpsplugin/pages/tests/xps_pages_fixture.h"

namespace {

using ze::testing::XpsPagesTest;

constexpr int kSample = 320, kPreview = 30, kLayout = 121;

class XpsPageGoldenTest : public XpsPagesTest {
 protected:
  void SetUp() override {
    XpsPagesTest::SetUp();
    if (const std::string why = ze::testing::PillowMissing(); !why.empty()) GTEST_SKIP() << why;
    // The real controls in place of the fixture's listening picture.
    UnregisterClassW(ZE_BITMAP_CLASS, nullptr);
    ASSERT_TRUE(XpsRegisterPreviewControlClasses(nullptr, nullptr));
    registered_ = true;
    face_ = ze::testing::ReadWhole(ze::testing::TestFontPath());
    DWORD faces = 0;
    font_ = AddFontMemResourceEx(face_.data(), DWORD(face_.size()), nullptr, &faces);
    ze::locale::SetUserDefaultLocale(2057);
  }
  void TearDown() override {
    ze::locale::SetUserDefaultLocale(0);
    if (font_) RemoveFontMemResourceEx(font_);
    if (registered_) XpsUnregisterPreviewControlClasses(nullptr, nullptr);
    XpsPagesTest::TearDown();
  }
  static void Expect(HWND page, int control, const std::string& name) {
    HWND w = GetDlgItem(page, control);
    ASSERT_NE(w, nullptr) << name;
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    ze::testing::ExpectWindowGolden(w, "xpsplugin/pages/tests/goldens", name);
  }
  bool registered_ = false;
  std::string face_;
  HANDLE font_ = nullptr;
};

TEST_F(XpsPageGoldenTest, SamplePictureFollowsTheColourModeAndAdjustments) {
  struct Case {
    const char* name;
    int mode;                  // radio of the colour mode
    int edit;                  // adjustment edit typed into, 0 for none
    const char16_t* typed;
  } cases[] = {{"sample-colour", 312, 0, nullptr},
               {"sample-colour-brighter", 312, 352, u"40"},
               {"sample-grey-contrast", 313, 2613, u"-35"},
               {"sample-vivid", 314, 0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open("xc9600");
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      EXPECT_TRUE(ze::ui::ActivatePage(s, 1));
      HWND page = s.PageWith(kSample);
      if (!page) return false;
      EXPECT_TRUE(ze::ui::PressButton(page, c.mode));
      if (c.edit) {
        ze::ui::FocusEdit(page, c.edit);
        SendDlgItemMessageW(page, c.edit, EM_SETSEL, 0, -1);
        ze::ui::TypeText(page, c.edit, c.typed);
        ze::ui::LeaveEdit(page, c.edit);
      }
      Expect(page, kSample, c.name);
      return false;
    });
  }
}

TEST_F(XpsPageGoldenTest, LayoutPreviewFollowsTheSetupPage) {
  struct Case {
    const char* name;
    int layout;  // the setup page's layout entry
    bool landscape;
  } cases[] = {{"setup-1up", 0, false}, {"setup-4up", 4, false}, {"setup-6up-landscape", 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open("xc9600");
    // The core driver's size of the A4 form.
    dm_.pub.dmPaperWidth.set(2100);
    dm_.pub.dmPaperLength.set(2970);
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      HWND page = s.PageWith(kLayout);
      if (!page) return false;
      if (c.layout) { EXPECT_TRUE(Choose(page, kLayout, c.layout)); }
      if (c.landscape) { EXPECT_TRUE(ze::ui::PressButton(page, 232)); }
      Expect(page, kPreview, c.name);
      return false;
    });
  }
}

}  // namespace
