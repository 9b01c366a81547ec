// The previews as the plug-in's dialogs load them, drawn on the rasterising
// DC with the fixed test font and compared pixel for pixel with reviewed
// pictures (xps_golden.h).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/common/controls/control_classes.h"
#include "platform/gdi/engine.h"
#include "platform/module/module.h"
#include "platform/strings/wide.h"
#include "platform/tests/raster_oracle.h"
#include "platform/ui/paint.h"
#include "platform/ui/png_writer.h"
#include "platform/ui/raster_dc.h"
#include "xpsplugin/controls/tests/xps_golden.h"
#include "xpsplugin/controls/xps_control_classes.h"

namespace {

// The casts to WORD keep a negative low part from spilling into the high word.
LPARAM Pack(int lo, int hi) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi))); }

// A fatal assertion in the helper leaves only the helper, so the calling loop still destroys its
// window and goes on to the next case.
void ExpectGolden(HWND window, const std::string& name) {
  ze::testing::ExpectWindowGolden(window, "xpsplugin/controls/tests/goldens", name);
}

class XpsPreviewGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The comparison decodes both pictures with Pillow, so without it there is nothing to test and
    // the case is skipped, not failed.
    if (const std::string why = ze::testing::PillowMissing(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(XpsRegisterPreviewControlClasses(nullptr, nullptr));
    // The face has to be added before a font is created by the name DejaVu Sans, so that the name
    // can resolve to it.
    face_ = ze::testing::ReadWhole(ze::testing::TestFontPath());
    DWORD faces = 0;
    font_ = AddFontMemResourceEx(face_.data(), DWORD(face_.size()), nullptr, &faces);
    pictures_ = LoadLibraryW(u"ZEXWR511.DLL");  // the dialog module: the pictures the pages draw with
    ASSERT_NE(pictures_, nullptr);
  }
  // googletest runs this even after a skipped or failed SetUp, hence the null tests; the
  // unregister call returns at once while its count is 0. The page goes first: it takes any
  // remaining control with it, and a class cannot be removed while a window of it exists. It was
  // also handed the font that is deleted next.
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    if (pageFont_) DeleteObject(reinterpret_cast<HGDIOBJ>(pageFont_));
    if (pictures_) FreeLibrary(pictures_);
    if (font_) RemoveFontMemResourceEx(font_);
    XpsUnregisterPreviewControlClasses(nullptr, nullptr);
  }
  // The control in a page whose font (the test font) writes the numbers.
  HWND Make(LPCWSTR cls, int w, int h) {
    // The page and its font are made on the first call and serve all later controls of the same
    // test.
    if (!page_) {
      WNDCLASSW c{};
      c.lpfnWndProc = DefWindowProcW;
      c.lpszClassName = u"ZeXpsGoldenPage";
      RegisterClassW(&c);
      page_ = CreateWindowExW(0, u"ZeXpsGoldenPage", u"", 0, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
      // A negative height asks for a character height of 9 pixels, without the internal leading.
      pageFont_ = CreateFontW(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
      SendMessageW(page_, WM_SETFONT, reinterpret_cast<WPARAM>(pageFont_), 0);
    }
    // The caller destroys the control when its picture has been compared; the page stays for the
    // next one.
    window_ = CreateWindowExW(0, cls, u"", WS_CHILD, 0, 0, w, h, page_, nullptr, nullptr, nullptr);
    return window_;
  }
  HWND page_ = nullptr;
  HFONT pageFont_ = nullptr;
  std::string face_;
  HANDLE font_ = nullptr;
  HMODULE pictures_ = nullptr;
  HWND window_ = nullptr;
};

TEST_F(XpsPreviewGoldenTest, WatermarkAtItsAnglesSizesFramesAndRepeated) {
  struct Case {
    // Also the file name of the golden picture, so a renamed case needs its picture renamed too.
    const char* name;
    // Going by the rows below, frame 1 is a circle, 2 a box and 3 a double frame, and placement 7
    // repeats the text.
    int size, angle, frame, placement;
    const char16_t* text;
  };
  const Case cases[] = {
      {"watermark-upright-box", 60, 0, 2, 3, u"DRAFT"},    {"watermark-45-circle", 40, 45, 1, 3, u"Copy"},
      {"watermark-300-double", 30, 300, 3, 0, u"Secret"}, {"watermark-repeated", 24, 30, 2, 7, u"ZE"},
      {"watermark-size4-frame", 4, 0, 2, 3, u"tiny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = Make(ZE_WATERMARK_CLASS, 160, 160);
    ASSERT_NE(w, nullptr);
    // lfHeight stays 0, since the size travels on its own in 0x110B. The structure is sent by
    // address and lives until the control has been drawn.
    LOGFONTW f{};
    f.lfWeight = FW_NORMAL;
    lstrcpynW(f.lfFaceName, u"DejaVu Sans", 32);
    // The order the watermark dialogs send in.
    SendMessageW(w, 0x1108, 0, Pack(0, 0));
    SendMessageW(w, 0x110B, 0, c.size);
    SendMessageW(w, 0x110F, 0, reinterpret_cast<LPARAM>(c.text));
    SendMessageW(w, 0x110D, 0, RGB(0, 0, 160));
    SendMessageW(w, 0x1123, 0, c.placement);
    SendMessageW(w, 0x1127, 0, c.frame);
    SendMessageW(w, 0x110A, 0, c.angle);
    SendMessageW(w, 0x1109, 0, reinterpret_cast<LPARAM>(&f));
    SendMessageW(w, 0x1107, 1, Pack(595, 842));
    SendMessageW(w, 0x1124, 1, Pack(12, 12));
    SendMessageW(w, 0x1125, 1, Pack(28, 28));
    SendMessageW(w, 0x1132, reinterpret_cast<WPARAM>(pictures_), 0);
    // Paints now, inside the call. The surface is read right afterwards, and no message loop runs
    // here that would deliver a pending WM_PAINT.
    UpdateWindow(w);
    ExpectGolden(w, c.name);
    DestroyWindow(w);
  }
}

// Each case in the order the pages' refresh sends: kind, the model's
// largest sheet, orientation, document paper, border, grid and order, the
// output sheet, duplex, binding, then the booklet and poster fields, the
// module, the sample set, the signature and the fixed scale.
TEST_F(XpsPreviewGoldenTest, LayoutPreviewSheetsBookletsAndPosters) {
  struct Case {
    const char* name;
    // code is a plain page count such as 4 or 2, or a grid with one byte for each direction, as
    // 0x505 for 5 x 5.
    int kind, code, order, orientation;
    int bookletReverse, bookletTwoUp;
    // posterCode is the number of sheets, columns times rows: 3 * 3 = 9 and 2 * 1 = 2. Rows that
    // are not posters leave all four at 0.
    int posterCode, columns, rows, overlap;
  };
  const Case cases[] = {
      {"layout-4up", 0, 4, 1, 1, 0, 0, 0, 0, 0, 0},
      {"layout-5x5", 0, 0x505, 0, 1, 0, 0, 0, 0, 0, 0},
      {"layout-2up-landscape", 0, 2, 2, 2, 0, 0, 0, 0, 0, 0},
      {"layout-booklet", 1, 1, 0, 1, 0, 0, 0, 0, 0, 0},
      {"layout-booklet-reversed-two-up", 1, 1, 0, 1, 1, 1, 0, 0, 0, 0},
      {"layout-poster-3x3-overlap", 2, 1, 0, 1, 0, 0, 9, 3, 3, 1},
      {"layout-poster-2x1-landscape", 2, 1, 0, 2, 0, 0, 2, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = Make(ZE_LAYOUT_CLASS, 124, 124);
    ASSERT_NE(w, nullptr);
    // Landscape swaps width and length in all three paper messages, so that the sheet sizes agree
    // with the orientation sent between them.
    const bool land = c.orientation == 2;
    SendMessageW(w, 0x1121, c.kind, 0);
    SendMessageW(w, 0x111A, 0, land ? Pack(4200, 2970) : Pack(2970, 4200));
    SendMessageW(w, 0x1118, 0, c.orientation);
    SendMessageW(w, 0x1117, 0, land ? Pack(2970, 2100) : Pack(2100, 2970));
    SendMessageW(w, 0x1119, 0, 1);
    // For the 5 x 5 case the low word is 0x0505 and the high word, the order, is 0.
    SendMessageW(w, 0x111B, 0, Pack(c.code, c.order));
    SendMessageW(w, 0x1120, 0, land ? Pack(2970, 2100) : Pack(2100, 2970));
    // A booklet sends 0 here, while the plain layouts and posters send 1.
    SendMessageW(w, 0x111E, c.kind == 1 ? 0 : 1, 0);
    SendMessageW(w, 0x111F, 1, 50);
    SendMessageW(w, 0x112C, c.bookletReverse, 0);
    SendMessageW(w, 0x112D, c.bookletTwoUp, 0);
    SendMessageW(w, 0x1126, c.posterCode, Pack(c.columns, c.rows));
    // One flag drives both overlap messages and the amount in 0x112A, so a case without overlap
    // sends 0 in all three.
    SendMessageW(w, 0x1128, c.overlap, 0);
    SendMessageW(w, 0x1129, c.overlap, 0);
    SendMessageW(w, 0x112A, c.overlap ? 100 : 0, 0);
    SendMessageW(w, 0x112B, c.orientation, 0);
    SendMessageW(w, 0x112E, reinterpret_cast<WPARAM>(pictures_), 0);
    SendMessageW(w, 0x112F, 1, 0);
    SendMessageW(w, 0x1130, 0, -1);
    SendMessageW(w, 0x1131, 1, 0);
    // Comes after all the settings, as in the pages' refresh, so that the drawing uses the
    // complete set.
    SendMessageW(w, 0x111C, 1, 0);
    UpdateWindow(w);
    ExpectGolden(w, c.name);
    DestroyWindow(w);
  }
}

}  // namespace
