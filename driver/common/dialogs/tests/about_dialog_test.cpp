// The about box: its items from the files handed to it, the logo rule and
// the internal version drawn only for a Ctrl+Shift double click on the
// version.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/dialogs/about_dialog.h"
#include "driver/common/dialogs/tests/dialog_fixture.h"
#include "driver/core/tests/core_fixture.h"
#include "platform/gdi/gdi.h"
#include "platform/strings/wide.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/paint.h"

namespace {

// An about box built in memory with the item ids the tests read or click. The rows do not overlap,
// so each item has a place of its own.
std::vector<BYTE> Template() {
  ze::ui::DialogTemplate t;
  t.cx = 200;
  t.cy = 120;
  auto item = [](DWORD id, WORD atom, SHORT y) {
    ze::ui::DialogItem i = ze::testing::TestItem(id, atom);
    i.x = 10, i.y = y, i.cx = 180, i.cy = 10;
    return i;
  };
  t.items = {item(1810, ZE_CLASS_STATIC, 0), item(1811, ZE_CLASS_STATIC, 12), item(1812, ZE_CLASS_STATIC, 24),
             item(1813, ZE_CLASS_STATIC, 36), item(1814, ZE_CLASS_STATIC, 70), item(IDOK, ZE_CLASS_BUTTON, 90)};
  return ze::ui::BuildDialogTemplate(t);
}

// Runs DriverAboutDlgProc in a modal dialog with a scripted user. The font is registered once for
// the whole suite; a failure leaves s_font null, which the test that needs glyphs checks itself.
class AboutTest : public ze::testing::CoreTest {
 protected:
  static void SetUpTestSuite() { s_font = ze::testing::RegisterDejaVuSans(); }
  static void TearDownTestSuite() {
    if (s_font) RemoveFontMemResourceEx(s_font);
  }
  std::u16string File(const std::string& name, const std::string& text) {
    const std::string path = root_ + "/" + name;
    // Truncating lets a second call with the same name replace the file, as the first test does
    // with model.ini. The temporary stream closes at the end of this statement, so the text is on
    // disk before the path is returned.
    std::ofstream(path, std::ios::trunc) << text;
    return ze::Utf8ToUtf16(path);
  }
  INT_PTR Run(const AboutRequest& r, std::function<void(HWND)> user) {
    static const std::vector<BYTE> t = Template();
    // Queued before the dialog opens, because DialogBoxIndirectParamW returns only once the dialog
    // has ended; `user` therefore has to press a button that ends it.
    ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) { user(d.window); });
    return DialogBoxIndirectParamW(nullptr, t.data(), nullptr, DriverAboutDlgProc, reinterpret_cast<LPARAM>(&r));
  }
  static std::u16string Text(HWND d, int id) {
    WCHAR t[256] = {};
    GetDlgItemTextW(d, id, t, 256);
    return t;
  }
  // Pixels of the dialog's surface that differ from its first pixel.
  static int Drawn(HWND d) {
    std::vector<DWORD> px;
    int w = 0, h = 0;
    ze::ui::BitmapPixels(ze::ui::WindowSurface(d), &w, &h, &px);
    int n = 0;
    // Each differing pixel adds 1. An empty surface gives 0, since px[0] is read only inside the
    // loop.
    for (DWORD p : px) n += p != px[0];
    return n;
  }
  static HANDLE s_font;
};
HANDLE AboutTest::s_font = nullptr;

}  // namespace

TEST_F(AboutTest, ItemsLogoAndMissingVersions) {
  AboutRequest r;
  r.model = u"CORALTYPE C8850 PCL";
  r.notice = u"Notice";
  r.defaultFile = File("model.ini", "[VERSION]\nVer=2.10\n");
  r.commonFile = File("common.ini", "[VERSION]\nVer=1.04\n");
  Run(r, [](HWND d) {
    EXPECT_EQ(Text(d, 1811), u"CORALTYPE C8850 PCL");
    // The version from defaultFile comes first, the one from commonFile second.
    EXPECT_EQ(Text(d, 1814), u"2.10 - 1.04");
    EXPECT_EQ(Text(d, 1813), u"Notice");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 1810)));
    ze::ui::PressButton(d, IDOK);
  });
  // Files without "Ver" keys, and a model whose logo id is -1.
  r.defaultFile = File("model.ini", "[VERSION]\n");
  r.commonFile.clear();
  r.logo = false;
  EXPECT_EQ(Run(r,
                [](HWND d) {
                  // One file lacks the key and the other has no path; both halves come out empty
                  // and just the separator is left.
                  EXPECT_EQ(Text(d, 1814), u" - ");
                  EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 1810)));
                  ze::ui::PressButton(d, IDOK);
                }),
            IDOK);
}

TEST_F(AboutTest, TheInternalVersionNeedsCtrlShiftAndTheVersionItem) {
  // Without the registered font the drawing case could fail for want of glyphs and not because of
  // the key rule, so the test stops here.
  ASSERT_NE(s_font, nullptr);
  HFONT font = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
  AboutRequest r;
  r.font = reinterpret_cast<WPARAM>(font);
  r.versionFile = File("driver.ver", "[Version]\nInternalVer=\"3.8.9-build-0421\"\n");
  Run(r, [](HWND d) {
    MoveWindow(d, 0, 0, 300, 200, FALSE);
    // A size set in pixels gives the version item a midpoint well inside it and a corner to try as
    // the edge case.
    MoveWindow(GetDlgItem(d, 1812), 10, 30, 280, 16, FALSE);
    MoveWindow(GetDlgItem(d, 1813), 10, 50, 280, 16, FALSE);
    RECT v{};
    GetWindowRect(GetDlgItem(d, 1812), &v);
    const LPARAM inside = MAKELPARAM((v.left + v.right) / 2, (v.top + v.bottom) / 2);
    // A white surface, so that black text shows.
    RECT all{};
    GetClientRect(d, &all);
    HDC dc = GetWindowDC(d);
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(d, dc);
    // Counted after the white fill, so that later counts show only what a double click added.
    const int before = Drawn(d);
    ASSERT_GT(all.right, 20);
    // The order matters: `before` is taken once and drawn text stays on the surface, so the case
    // that draws has to be last. Placed earlier, it would make the following false cases fail.
    struct {
      WPARAM keys;
      LPARAM at;
      bool draws;
    } cases[] = {{MK_CONTROL, inside, false},
                 {MK_SHIFT, inside, false},
                 {MK_CONTROL | MK_SHIFT, MAKELPARAM(v.left, v.top), false},  // on the edge, not inside
                 {MK_CONTROL | MK_SHIFT, inside, true}};
    for (const auto& c : cases) {
      SendMessageW(d, 0x0203 /* WM_LBUTTONDBLCLK */, c.keys, c.at);
      EXPECT_EQ(Drawn(d) > before, c.draws) << c.keys;
    }
    ze::ui::PressButton(d, IDOK);
  });
  // Deleted only after Run has returned, since the dialog is given this font for as long as it is
  // open.
  DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

// The logo's answer to WM_QUERYNEWPALETTE (how many palette entries it
// realized) is the dialog's answer: a dialog procedure's own return only
// says that it handled the message.
LRESULT CALLBACK LogoProbe(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // 7 is neither FALSE nor TRUE, so the test can tell the logo's own answer from a plain
  // "handled".
  return message == WM_QUERYNEWPALETTE ? 7 : DefWindowProcW(w, message, wparam, lparam);
}

TEST_F(AboutTest, ThePaletteAnswerIsTheLogos) {
  WNDCLASSW c{};
  c.lpfnWndProc = LogoProbe;
  c.lpszClassName = u"ZeAboutLogoProbe";
  // Registered before the dialog is created, because the template names this class for item 1810
  // and a dialog with an unknown class is not created.
  RegisterClassW(&c);
  ze::ui::DialogTemplate t;
  t.cx = 200;
  t.cy = 120;
  t.items = {ze::testing::TestItem(1810, u"ZeAboutLogoProbe"), ze::testing::TestItem(IDOK, ZE_CLASS_BUTTON)};
  const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
  AboutRequest r;
  r.model = u"CORALTYPE C8850 PCL";
  ze::ui::QueueDialogAnswer([](const ze::ui::ModalDialog& d) {
    // SendMessageW returns the result of the dialog's window procedure, so 7 arrives only if the
    // dialog procedure hands the logo's result on.
    EXPECT_EQ(SendMessageW(d.window, WM_QUERYNEWPALETTE, 0, 0), 7);
    ze::ui::PressButton(d.window, IDOK);
  });
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, bytes.data(), nullptr, DriverAboutDlgProc, reinterpret_cast<LPARAM>(&r)),
            IDOK);
}
