/*
 * Creates the support page from the module's own template and examines the pixels that its drawing
 * functions leave on the window's surface. The fixture owns the module and the page, and hands the
 * page a request whose callback supplies the address to open. Drawing is tested both by direct
 * calls and by the messages that activate the page, and the button by reading back the recorded
 * shell calls.
 */
#include <string>

#include "driver/common/dialogs/support_page.h"
#include "driver/core/tests/core_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/shell_execute.h"

namespace {

// GDI calls take an HGDIOBJ, while the surface comes as another handle type, possibly const.
HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }

// The support module's own page template with the shared procedure.
class SupportPageTest : public ze::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    module_ = LoadLibraryW(u"ZEBJASK.DLL");
    ASSERT_NE(module_, nullptr);
    r_.support = module_;
    r_.context = this;
    // Reads address_ when the page asks for it, not when the page is made, so a test can change
    // the address between clicks.
    r_.address = [](void* c) { return static_cast<SupportPageTest*>(c)->address_; };
    // The page is modeless and gets a pointer to r_, which must therefore outlive it. TearDown
    // destroys the page before the module that supplied its template is freed.
    page_ = CreateDialogParamW(module_, MAKEINTRESOURCEW(800), nullptr, SupportPictureDlgProc, reinterpret_cast<LPARAM>(&r_));
    ASSERT_NE(page_, nullptr);
    // Without a screen the windows get their places here.
    MoveWindow(page_, 0, 0, 400, 300, FALSE);
    MoveWindow(GetDlgItem(page_, kSupportBackground), 20, 60, 60, 30, FALSE);
    MoveWindow(GetDlgItem(page_, kSupportLogo), 20, 120, 60, 30, FALSE);
  }
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    FreeLibrary(module_);
    CoreTest::TearDown();
  }
  // A pixel of the page as drawn, at (dx, dy) from item `id`'s corner.
  COLORREF Pixel(int id, int dx, int dy) {
    // Both rectangles are in screen coordinates; their difference is the item's corner on the
    // page's surface.
    RECT p{}, i{};
    GetWindowRect(page_, &p);
    GetWindowRect(GetDlgItem(page_, id), &i);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Obj(ze::ui::WindowSurface(page_)));
    const COLORREF c = GetPixel(dc, i.left - p.left + dx, i.top - p.top + dy);
    // The surface belongs to the page, so it is taken out of the temporary DC before that DC is
    // deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
  }
  HMODULE module_ = nullptr;
  HWND page_ = nullptr;
  SupportPageRequest r_;
  std::u16string address_;
};

TEST_F(SupportPageTest, TheBackgroundIsDrawnTwoPixelsInWithItsFrame) {
  // The result is the picture's colour depth, here 8 bits, or -1 when the bitmap is not found.
  EXPECT_EQ(PaintSupportPageBackground(page_, module_, kSupportBackgroundBitmap, kSupportBackground), 8);
  EXPECT_EQ(Pixel(kSupportBackground, 2, 2), RGB(255, 0, 0));   // the top rows: colour 0
  EXPECT_EQ(Pixel(kSupportBackground, 2, 9), RGB(128, 128, 128));  // the bottom rows: colour 3
  EXPECT_EQ(Pixel(kSupportBackground, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(kSupportBackground, 0, 0), GetSysColor(COLOR_BTNSHADOW));
  // The 16 by 8 picture starts at (2, 2) and so ends at (17, 9). The frame's outer line on the far
  // side then lies at (19, 11), in the highlight colour where the near side has the shadow colour.
  EXPECT_EQ(Pixel(kSupportBackground, 16 + 3, 8 + 3), GetSysColor(COLOR_BTNHIGHLIGHT));
  // A 24-bit picture brings no palette; a missing one draws nothing.
  EXPECT_EQ(PaintSupportPageBackground(page_, module_, kSupportLogoBitmap, kSupportBackground), 24);
  EXPECT_EQ(PaintSupportPageBackground(page_, module_, 4242, kSupportBackground), -1);
}

TEST_F(SupportPageTest, ActivatingThePageRepaintsTheBackground) {
  for (UINT how : {0u, 1u}) {
    HDC dc = GetWindowDC(page_);
    // Wipes the earlier drawing, so that the red found afterwards can come only from the message
    // under test. The assertion below proves that the wipe reached the surface Pixel reads.
    PatBlt(dc, 0, 0, 400, 300, WHITENESS);
    ReleaseDC(page_, dc);
    ASSERT_EQ(Pixel(kSupportBackground, 2, 2), RGB(255, 255, 255));
    if (how == 0) {
      NMHDR n{page_, 0, PSN_SETACTIVE};
      SendMessageW(page_, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
    } else {
      SendMessageW(page_, 0x0006u /* WM_ACTIVATE */, 1, 0);
    }
    EXPECT_EQ(Pixel(kSupportBackground, 2, 2), RGB(255, 0, 0)) << how;
  }
}

TEST_F(SupportPageTest, MagentaPixelsOfTheLogoLeaveThePageAsItWas) {
  const COLORREF before = Pixel(kSupportLogo, 0, 0);
  // If the page were magenta here already, an unchanged pixel would not show that the logo's
  // magenta was left out.
  ASSERT_NE(before, RGB(255, 0, 255));
  ASSERT_TRUE(DrawSupportPageLogo(page_, module_, kSupportLogo, kSupportLogoBitmap));
  EXPECT_EQ(Pixel(kSupportLogo, 0, 0), before);
  EXPECT_EQ(Pixel(kSupportLogo, 2, 1), RGB(0, 0, 255));
  EXPECT_EQ(Pixel(kSupportLogo, 7, 3), RGB(255, 0, 254));  // next to magenta is drawn
}

TEST_F(SupportPageTest, TheButtonOpensOnlyAWebAddress) {
  ze::system::RecordShellExecute(true);
  for (const char16_t* a : {u"https://support.example/c8850", u"cmd.exe", u"", u"HTTP://x"}) {
    address_ = a;
    // A high word of 0 in wParam is BN_CLICKED, so this arrives as a click on the button.
    SendMessageW(page_, WM_COMMAND, kSupportButton, 0);
  }
  const auto opened = ze::system::TakeShellCalls();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].file, u"https://support.example/c8850");
  EXPECT_EQ(opened[1].file, u"HTTP://x");
  // Recording is switched on outside the fixture's own state, so it is switched off again for the
  // tests that follow.
  ze::system::RecordShellExecute(false);
}

}  // namespace
