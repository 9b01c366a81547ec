// The support page of the fixture's support module: added when the model
// names both its address and its module, its pictures, the button and the
// sheet's confirmation.

#include <string>

#include "driver/common/dialogs/support_page.h"
#include "platform/ui/shell_execute.h"
#include "xpsplugin/pages/tests/xps_pages_fixture.h"
#include "xpsplugin/pages/xps_job_pages.h"

namespace {

using ze::testing::XpsPagesTest;

class XpsSupportPageTest : public XpsPagesTest {
 protected:
  static HWND SupportPage(ze::ui::OpenSheet& s) {
    for (size_t i = 0; i < s.pages.size(); ++i)
      if (GetDlgItem(s.pages[i].window, kSupportButton)) {
        ze::ui::ActivatePage(s, i);
        return s.pages[i].window;
      }
    return nullptr;
  }
};

// Without permission the picture is disabled and the button still opens the
// address. The module's 16-bit background (5-5-5 words, no colour table)
// and the 24-bit logo are drawn.
TEST_F(XpsSupportPageTest, ReadOnlySheetKeepsTheButton) {
  Open("xc9600");
  param_.dwFlags = DM_NOPERMISSION;
  ze::system::RecordShellExecute(true);
  ze::system::TakeShellCalls();
  int bits = 0;
  bool logo = false;
  Play([&](ze::ui::OpenSheet& s, XpsSheetState* state) {
    HWND page = SupportPage(s);
    EXPECT_NE(page, nullptr);
    if (!page) return false;
    EXPECT_FALSE(Enabled(page, kSupportBackground));
    EXPECT_TRUE(Enabled(page, kSupportButton));
    bits = PaintSupportPageBackground(page, state->supportModule, kSupportBackgroundBitmap, kSupportBackground);
    logo = DrawSupportPageLogo(page, state->supportModule, kSupportLogo, kSupportLogoBitmap);
    ze::ui::PressButton(page, kSupportButton);
    return false;
  });
  const auto calls = ze::system::TakeShellCalls();
  ze::system::RecordShellExecute(false);
  EXPECT_EQ(bits, 16);
  EXPECT_TRUE(logo);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, u"http://support.example/ask");
}

TEST_F(XpsSupportPageTest, ALongAddressIsCutAt260) {
  const std::string longUrl = "http://support.example/" + std::string(300, 'a');
  SetKey("ZEXW.CAP", "XC9600", "AskZepURL", longUrl.c_str());
  Open("xc9600");
  ze::system::RecordShellExecute(true);
  ze::system::TakeShellCalls();
  Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
    if (HWND page = SupportPage(s)) ze::ui::PressButton(page, kSupportButton);
    return true;
  });
  const auto calls = ze::system::TakeShellCalls();
  ze::system::RecordShellExecute(false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, ze::Utf8ToUtf16(longUrl.substr(0, 260)));
}

// A model without a support module gets no support page.
TEST_F(XpsSupportPageTest, OnlyModelsNamingBothGetThePage) {
  for (const char* id : {"xm2400", "xv5500"}) {
    SCOPED_TRACE(id);
    Open(id);
    bool found = true;
    Play([&](ze::ui::OpenSheet& s, XpsSheetState*) {
      found = s.PageWith(kSupportButton) != nullptr;
      return false;
    });
    EXPECT_FALSE(found);
  }
}

}  // namespace
