/*
 * Draws a bitmap resource onto a dialog page and reads single pixels back from the page's surface.
 * The fixture builds a page with one static control, places both in pixels and paints the page in
 * a known colour, so any pixel still in that colour was left alone. DrawTransparentBitmap must let
 * the page show through magenta, while DrawFramedDib must draw magenta like any other colour and
 * put a frame around the picture. The failing calls must leave the page as it was.
 */
#include "psplugin/ui/pictures.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/module/module.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/paint.h"
#include "platform/ui/raster_dc.h"

namespace {

// ZeControlPictures' bitmap 500: 100 x 50, its left 10 columns magenta, the
// rest grey (200, 200, 200); 501 is its header with the bits cut short.
constexpr int kPicture = 500, kDamaged = 501;
// These are pixel values with red in the high byte, the reverse of a COLORREF. kPage has to match
// the brush that SetUp fills the page with.
constexpr DWORD kGrey = 0xC8C8C8, kMagenta = 0xFF00FF, kPage = 0x3060A0;

// Swaps red and blue: RGB(0x30, 0x60, 0xA0) is 0xA06030 as a COLORREF and 0x3060A0 as a pixel.
DWORD AsPixel(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

class PicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(u"ZeControlPictures.dll");
    ASSERT_NE(module_, nullptr);
    ze::ui::DialogTemplate t;
    t.cx = 200;
    t.cy = 100;
    ze::ui::DialogItem item;
    item.id = 1001;
    item.window_class.ordinal = ZE_CLASS_STATIC;
    item.style = WS_CHILD | WS_VISIBLE;
    t.items = {item};
    const std::vector<BYTE> bytes = ze::ui::BuildDialogTemplate(t);
    page_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                                       [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(page_, nullptr);
    MoveWindow(page_, 0, 0, 200, 100, FALSE);
    // The control is 10 pixels larger each way than the picture, so the checks can tell the
    // picture's size from the control's. A picture drawn at its corner covers x 20 to 119 and y 30
    // to 79.
    MoveWindow(GetDlgItem(page_, 1001), 20, 30, 110, 60, FALSE);
    HDC dc = GetWindowDC(page_);
    const RECT all{0, 0, 200, 100};
    HBRUSH b = CreateSolidBrush(RGB(0x30, 0x60, 0xA0));
    FillRect(dc, &all, b);
    DeleteObject(reinterpret_cast<HGDIOBJ>(b));
    ReleaseDC(page_, dc);
  }
  void TearDown() override {
    DestroyWindow(page_);
    FreeLibrary(module_);
  }
  DWORD Pixel(int x, int y) const {
    int w = 0, h = 0;
    std::vector<DWORD> px;
    ze::ui::BitmapPixels(ze::ui::WindowSurface(page_), &w, &h, &px);
    return px[size_t(y * w + x)];
  }
  HMODULE module_ = nullptr;
  HWND page_ = nullptr;
};

}  // namespace

TEST_F(PicturesTest, TransparentBitmapKeepsThePageUnderMagenta) {
  ASSERT_TRUE(DrawTransparentBitmap(page_, module_, 1001, kPicture));
  EXPECT_EQ(Pixel(19, 30), kPage);       // left of the control
  EXPECT_EQ(Pixel(25, 40), kPage);       // magenta column
  EXPECT_EQ(Pixel(30, 30), kGrey);       // the control's corner row
  EXPECT_EQ(Pixel(119, 79), kGrey);      // the picture's last pixel
  EXPECT_EQ(Pixel(120, 80), kPage);      // beyond it
}

TEST_F(PicturesTest, FramedDibIsOpaqueInsideASunkenFrame) {
  // The frame is two pixels wide and follows the picture, not the control: the picture covers 22
  // to 121 by 32 to 81, so the outer edges lie at x 123 and y 83.
  ASSERT_TRUE(DrawFramedDib(page_, module_, kPicture, 1001));
  const DWORD shadow = AsPixel(GetSysColor(COLOR_BTNSHADOW)), light = AsPixel(GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Pixel(22, 32), kMagenta);  // the picture 2 pixels in, magenta drawn
  EXPECT_EQ(Pixel(32, 32), kGrey);
  EXPECT_EQ(Pixel(121, 81), kGrey);
  EXPECT_EQ(Pixel(20, 30), shadow);
  EXPECT_EQ(Pixel(60, 30), shadow);
  EXPECT_EQ(Pixel(20, 60), shadow);
  EXPECT_EQ(Pixel(21, 31), 0u);
  EXPECT_EQ(Pixel(60, 31), 0u);
  EXPECT_EQ(Pixel(123, 60), light);
  EXPECT_EQ(Pixel(60, 83), light);
  EXPECT_EQ(Pixel(124, 84), kPage);
}

TEST_F(PicturesTest, MissingControlOrBitmapDrawsNothing) {
  EXPECT_FALSE(DrawTransparentBitmap(page_, module_, 1002, kPicture));
  EXPECT_FALSE(DrawTransparentBitmap(page_, module_, 1001, 9999));
  EXPECT_FALSE(DrawFramedDib(page_, module_, kDamaged, 1001));
  EXPECT_FALSE(DrawFramedDib(page_, nullptr, kPicture, 1001));
  EXPECT_EQ(Pixel(20, 30), kPage);
  EXPECT_EQ(Pixel(50, 50), kPage);
}
