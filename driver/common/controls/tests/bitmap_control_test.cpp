#include "driver/common/controls/bitmap_control.h"

#include <gtest/gtest.h>

#include "platform/module/module.h"
#include "platform/ui/palette.h"

namespace {

std::vector<LPARAM> g_clicks;

LRESULT CALLBACK Parent(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_clicks.push_back(lp);
  return DefWindowProcW(w, m, wp, lp);
}

class BitmapControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
    WNDCLASSW c{};
    c.lpfnWndProc = Parent;
    c.lpszClassName = u"ZeBitmapTestPage";
    RegisterClassW(&c);
    page_ = CreateWindowExW(0, u"ZeBitmapTestPage", u"", 0, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    pictures_ = LoadLibraryW(u"ZeControlPictures.dll");  // found beside the program
    ASSERT_NE(pictures_, nullptr);
    g_clicks.clear();
  }
  void TearDown() override {
    SetFocus(nullptr);
    DestroyWindow(page_);
    FreeLibrary(pictures_);
  }
  HWND Control(DWORD style, int w, int h, const char16_t* text = u"") {
    return CreateWindowExW(0, ZE_BITMAP_CLASS, text, WS_CHILD | style, 0, 0, w, h, page_,
                           reinterpret_cast<HANDLE>(1810), nullptr, nullptr);
  }
  static DWORD Pixel(HWND w, int x, int y) {
    int width = 0, height = 0;
    std::vector<DWORD> px;
    ze::ui::BitmapPixels(ze::ui::WindowSurface(w), &width, &height, &px);
    return px[size_t(y * width + x)];
  }
  HWND page_ = nullptr;
  HMODULE pictures_ = nullptr;
};

TEST(BitmapLayout, PlacementCaptionsAndTheCut) {
  // A 100 x 50 picture centred in 60 x 60: cut to the client, the source 20 in.
  BitmapCtlLayout l = LayoutBitmapCtl(0x2 | 0x8, 100, 50, 0, 0, 60, 60);
  EXPECT_EQ(l.picture.left, 0);
  EXPECT_EQ(l.source.x, 20);
  EXPECT_EQ(l.picture.right, 60);
  EXPECT_EQ(l.picture.top, 5);
  // A caption below a top-placed picture; below a bottom-placed one it takes
  // the bottom and lifts the picture.
  l = LayoutBitmapCtl(0x1 | 0x4 | 0x30, 20, 20, 30, 10, 60, 60);
  EXPECT_EQ(l.captionAt.y, 21);
  l = LayoutBitmapCtl(0x3 | 0x4 | 0x30, 20, 20, 30, 10, 60, 60);
  EXPECT_EQ(l.caption.top, 50);
  EXPECT_EQ(l.picture.bottom, 49);
  // The button face and thin border add 3 to the margin; fill placement.
  l = LayoutBitmapCtl(0x200 | 0x400, 2, 2, 0, 0, 40, 30);
  EXPECT_EQ(l.picture.left, 3);
  EXPECT_EQ(l.picture.bottom, 27);
  EXPECT_EQ(l.frame.left, 0);
  EXPECT_EQ(l.focus.left, 4);
}

TEST_F(BitmapControlTest, ResourcePictureTransparentRecolouredOnlyFromTheNextPicture) {
  HWND w = Control(0x4000 | 0x1 | 0x4, 120, 60);
  ASSERT_NE(w, nullptr);
  SendMessageW(w, BMP_SET_PICTURE, reinterpret_cast<WPARAM>(pictures_), 500);
  UpdateWindow(w);
  EXPECT_EQ(Pixel(w, 50, 20), 0xC8C8C8u);  // grey (200, 200, 200)
  EXPECT_NE(Pixel(w, 5, 20), 0xFF00FFu);   // magenta is not drawn
  // 1032 alone changes nothing shown; with the next 1025 the grey gets its
  // saturation: (200, 200, 200) with 20 more becomes (200, 160, 160).
  ColorAdjustmentSettings s{};
  s.saturation = 20;
  SendMessageW(w, BMP_SET_ADJUSTMENT, 0, reinterpret_cast<LPARAM>(&s));
  UpdateWindow(w);
  EXPECT_EQ(Pixel(w, 50, 20), 0xC8C8C8u);
  SendMessageW(w, BMP_SET_PICTURE, reinterpret_cast<WPARAM>(pictures_), 500);
  UpdateWindow(w);
  EXPECT_EQ(Pixel(w, 50, 20), 0xC8A0A0u);
  // A picture whose bits do not fit its resource is not drawn.
  HWND cut = Control(0x1 | 0x4, 120, 60);
  SendMessageW(cut, BMP_SET_PICTURE, reinterpret_cast<WPARAM>(pictures_), 501);
  UpdateWindow(cut);
  EXPECT_NE(Pixel(cut, 50, 20), 0xC8C8C8u);
  EXPECT_NE(SendMessageW(cut, BMP_GET_PICTURE, 0, 0), 0);  // held, though never drawn
}

TEST_F(BitmapControlTest, AButtonClicksOnReleaseInsideAndOnSpaceButNotWhenDisabled) {
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(screen, 20, 20);
  ReleaseDC(nullptr, screen);
  HWND w = Control(0x100 | 0x2 | 0x8, 40, 40);
  SendMessageW(w, BMP_SET_PICTURE, 0, reinterpret_cast<LPARAM>(b));
  // Press, leave, release outside: nothing.
  ze::ui::MouseDown(w, 20, 20);
  EXPECT_EQ(GetFocus(), w);
  ze::ui::MouseMove(w, 1, 1);
  ze::ui::MouseUp(w, 1, 1);
  EXPECT_TRUE(g_clicks.empty());
  ze::ui::MouseDown(w, 20, 20);
  ze::ui::MouseUp(w, 21, 21);
  EXPECT_EQ(g_clicks, std::vector<LPARAM>{2});
  ze::ui::KeyPress(w, VK_SPACE);
  EXPECT_EQ(g_clicks.size(), 2u);
  SendMessageW(w, BMP_SET_DISABLED, 1, 1);
  ze::ui::MouseDown(w, 20, 20);
  ze::ui::MouseUp(w, 20, 20);
  SendMessageW(w, WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(g_clicks.size(), 2u);
  // Disabled, the black picture shows embossed in the grey-text colour.
  UpdateWindow(w);
  EXPECT_EQ(Pixel(w, 15, 15), 0x808080u);
  SendMessageW(w, BMP_SET_DOWN, 1, 0);
  EXPECT_EQ(SendMessageW(w, BMP_GET_DOWN, 0, 0), 1);
  EXPECT_EQ(SendMessageW(w, BMP_PING, 0, 0), 1);
}

TEST_F(BitmapControlTest, WithoutAPictureTheControlLaysOutATwoByTwoPlaceholder) {
  HWND w = Control(0x2 | 0x8 | 0x30, 40, 40, u"Caption");
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);  // paints without a picture and without a font
  EXPECT_EQ(SendMessageW(w, BMP_GET_PICTURE, 0, 0), 0);
  const BitmapCtlLayout l = LayoutBitmapCtl(0x2 | 0x8, 2, 2, 0, 0, 40, 40);
  EXPECT_EQ(l.picture.right - l.picture.left, 2);
  EXPECT_EQ(l.picture.left, 19);
}

}  // namespace

// On a palette device the picture's own palette brings its colours: the
// first WM_QUERYNEWPALETTE claims the device entries (the page repaints),
// the next changes nothing; a bitmap handle has no palette and shows in the
// device's fixed colours.
TEST_F(BitmapControlTest, APaletteDeviceShowsThePictureThroughItsPalette) {
  struct Device {
    Device() { ze::ui::UsePaletteDevice(true); }
    ~Device() { ze::ui::UsePaletteDevice(false); }
  } device;
  HWND w = Control(0x1 | 0x4, 120, 60);
  SendMessageW(w, BMP_SET_PICTURE, reinterpret_cast<WPARAM>(pictures_), 500);
  EXPECT_EQ(SendMessageW(w, WM_QUERYNEWPALETTE, 0, 0), 1);  // the grey; magenta and black are fixed
  EXPECT_EQ(SendMessageW(w, WM_QUERYNEWPALETTE, 0, 0), 0);
  UpdateWindow(w);
  EXPECT_EQ(Pixel(w, 50, 20), 0xC8C8C8u);
  // The recoloured table is the palette of the next picture.
  HWND adjusted = Control(0x4000 | 0x1 | 0x4, 120, 60);
  ColorAdjustmentSettings s{};
  s.saturation = 20;
  SendMessageW(adjusted, BMP_SET_ADJUSTMENT, 0, reinterpret_cast<LPARAM>(&s));
  SendMessageW(adjusted, BMP_SET_PICTURE, reinterpret_cast<WPARAM>(pictures_), 500);
  UpdateWindow(adjusted);
  EXPECT_EQ(Pixel(adjusted, 50, 20), 0xC8A0A0u);
  // A bitmap handle: no palette, the nearest fixed grey.
  HDC screen = GetDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(screen, 20, 20);
  ReleaseDC(nullptr, screen);
  HDC m = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(m, reinterpret_cast<HGDIOBJ>(b));
  ze::ui::UsePaletteDevice(false);
  PatBlt(m, 0, 0, 20, 20, WHITENESS);
  HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
  RECT r{0, 0, 20, 20};
  FillRect(m, &r, grey);
  DeleteObject(reinterpret_cast<HGDIOBJ>(grey));
  SelectObject(m, old);
  DeleteDC(m);
  ze::ui::UsePaletteDevice(true);
  HWND plain = Control(0x1 | 0x4, 40, 40);
  SendMessageW(plain, BMP_SET_PICTURE, 0, reinterpret_cast<LPARAM>(b));
  EXPECT_EQ(SendMessageW(plain, WM_QUERYNEWPALETTE, 0, 0), 0);
  UpdateWindow(plain);
  EXPECT_EQ(Pixel(plain, 15, 15), 0xC0C0C0u);
}
