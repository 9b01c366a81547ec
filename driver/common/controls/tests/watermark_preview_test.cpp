#include "driver/common/controls/watermark_preview.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/ui/palette.h"
#include "platform/tests/raster_oracle.h"

namespace {

WatermarkPreviewData A4(int position, int angle, int frame = 0, int size = 72) {
  WatermarkPreviewData d{};
  d.paperWidth = 595, d.paperHeight = 842;
  d.position = WORD(position), d.angle = WORD(angle), d.frame = WORD(frame), d.size = WORD(size);
  d.marginX = d.marginY = 12;
  d.secondX = d.secondY = 30;
  d.xOffset = 50;
  return d;
}

TEST(WatermarkRuns, SineTableRoundsAndClamps) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 175}, {30, 5000}, {45, 7071}, {60, 8660}, {90, 10000}, {-5, 0}, {120, 10000}};
  for (auto [degrees, sine] : cases) EXPECT_EQ(WatermarkSine(degrees), sine) << degrees;
}

// The drivers' and the PostScript plug-in's strips cut lines and rings
// alike except where a step covers no pixel, in the ring's chord length
// and at its centre line, each as its style says.
TEST(WatermarkRuns, StylesDifferWhereTheySay) {
  constexpr WatermarkStripStyle plugin{253, false, false, true};
  using Runs = std::vector<WatermarkRun>;
  struct Case {
    const char* what;
    bool columns;
    RECT rect;
    int direction, width;
    Runs driver, other;
  };
  const Case lines[] = {
      {"a shallow band: alike", false, {0, 0, 10, 3}, 2, 2, {{0, 0, 5, 2}, {5, 1, 5, 2}}, {{0, 0, 5, 2}, {5, 1, 5, 2}}},
      {"rising column steps of no height", true, {0, 0, 6, 1}, 1, 1,
       {{0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}, {3, 0, 1, 1}, {4, 0, 1, 1}, {5, 0, 1, 1}},
       {{0, 1, 1, 0}, {1, 1, 1, 0}, {2, 1, 1, 0}, {3, 0, 1, 1}, {4, 0, 1, 0}, {5, 0, 1, 0}}},
      {"a bar of no height", true, {0, 5, 1, 5}, 1, 2, {{0, 5, 2, 1}}, {{0, 5, 2, 0}}},
      {"no width: no runs", true, {0, 0, 6, 6}, 1, 0, {}, {}},
  };
  for (const Case& c : lines) {
    EXPECT_EQ(WatermarkLineRuns(c.columns, c.rect, c.direction, c.width, kDriverStripStyle), c.driver) << c.what;
    EXPECT_EQ(WatermarkLineRuns(c.columns, c.rect, c.direction, c.width, plugin), c.other) << c.what;
  }
  auto row = [](const Runs& runs, int y) {
    Runs r;
    for (const WatermarkRun& run : runs)
      if (run.y == y) r.push_back(run);
    return r;
  };
  const Runs driver = WatermarkRingRuns(false, 50, 40, 10, 12, kDriverStripStyle);
  const Runs other = WatermarkRingRuns(false, 50, 40, 10, 12, plugin);
  EXPECT_EQ(row(driver, 28), (Runs{{50, 28, 1, 1}}));  // the outer chords
  EXPECT_EQ(row(other, 28), (Runs{{50, 28, 0, 1}}));
  EXPECT_EQ(row(driver, 30), (Runs{{44, 30, 13, 1}}));
  EXPECT_EQ(row(other, 30), (Runs{{44, 30, 12, 1}}));
  EXPECT_EQ(row(driver, 40), (Runs{{38, 40, 2, 1}, {60, 40, 2, 1}}));  // the centre line
  EXPECT_EQ(row(other, 40), (Runs{{39, 40, 2, 1}, {59, 40, 2, 1}}));
  EXPECT_EQ(row(driver, 46), row(other, 46));  // inside, between the circles
  // An inner radius of 1: only the drivers' ring has a centre line.
  EXPECT_EQ(row(WatermarkRingRuns(false, 5, 5, 1, 3, kDriverStripStyle), 5), (Runs{{2, 5, 2, 1}, {6, 5, 2, 1}}));
  EXPECT_TRUE(row(WatermarkRingRuns(false, 5, 5, 1, 3, plugin), 5).empty());
}

TEST(WatermarkPreview, PlacementFrameThicknessAndStrips) {
  // A4 in 216 x 216: scale 842 x 100 / 200 = 421; the paper 141 x 200.
  WatermarkPreviewGeometry g = ComputeWatermarkPreview(A4(0, 0), 216, 216, 40, 10);
  ASSERT_TRUE(g.drawn);
  EXPECT_EQ(g.paper.right - g.paper.left, 141);
  EXPECT_EQ(g.paper.bottom - g.paper.top, 200);
  EXPECT_EQ(g.fontHeight, (421 + 72 * 200) / 842);
  // Top left: the larger margin plus the offset.
  EXPECT_EQ(g.frameBox.left, g.paper.left + 30 * 100 / 421 + 50 * 100 / 421);
  // Codes above 7 centre like 3.
  const WatermarkPreviewGeometry centre = ComputeWatermarkPreview(A4(3, 0), 216, 216, 40, 10);
  const WatermarkPreviewGeometry nine = ComputeWatermarkPreview(A4(9, 0), 216, 216, 40, 10);
  EXPECT_EQ(nine.frameBox.left, centre.frameBox.left);
  EXPECT_EQ(nine.frameBox.top, centre.frameBox.top);
  // Tiled: from the printable corner, no offsets, no second margins, no frame.
  g = ComputeWatermarkPreview(A4(7, 30, 2), 216, 216, 40, 10);
  EXPECT_EQ(g.frameBox.left, g.paper.left + 12 * 100 / 421);
  EXPECT_EQ(g.frameBox.right, g.frameBox.left);
  // Box lines one pixel thicker at 40-50 degrees (and the same in other
  // quadrants), and above 221 points.
  struct Line {
    int angle, frame, size, thickness;
  } lines[] = {{0, 2, 72, 2}, {45, 2, 72, 3}, {135, 2, 72, 3}, {130, 2, 72, 3}, {120, 2, 72, 2},
               {0, 2, 300, 3}, {45, 2, 300, 4}, {0, 3, 72, 1}, {0, 3, 300, 2}, {45, 3, 300, 3}};
  for (const auto& l : lines)
    EXPECT_EQ(ComputeWatermarkPreview(A4(3, l.angle, l.frame, l.size), 216, 216, 40, 10).lineThickness, l.thickness)
        << l.angle << " " << l.frame << " " << l.size;
  // The circle's strip by the paper's shape.
  EXPECT_EQ(g.circleStrip, 486);
  WatermarkPreviewData wide = A4(3, 0, 1);
  std::swap(wide.paperWidth, wide.paperHeight);
  EXPECT_EQ(ComputeWatermarkPreview(wide, 216, 216, 40, 10).circleStrip, 485);
  // No paper, or a control too small: nothing but the edge.
  WatermarkPreviewData none = A4(3, 0);
  none.paperHeight = 0;
  EXPECT_FALSE(ComputeWatermarkPreview(none, 216, 216, 40, 10).drawn);
  EXPECT_FALSE(ComputeWatermarkPreview(A4(3, 0), 16, 216, 40, 10).drawn);
  // A size of 0 still gives a one-pixel font.
  EXPECT_EQ(ComputeWatermarkPreview(A4(3, 0, 0, 0), 216, 216, 0, 0).fontHeight, 1);
}

class WatermarkControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, nullptr));
    face_ = ze::testing::ReadWhole(ze::testing::TestFontPath());
    DWORD faces = 0;
    resource_ = AddFontMemResourceEx(face_.data(), DWORD(face_.size()), nullptr, &faces);
    w_ = CreateWindowExW(0, ZE_WATERMARK_CLASS, u"", WS_CHILD, 0, 0, 216, 216, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w_, nullptr);
    LOGFONTW f{};
    f.lfWeight = FW_NORMAL;
    std::u16string face = u"DejaVu Sans";
    std::copy(face.begin(), face.end(), f.lfFaceName);
    SendMessageW(w_, 0x1109, 0, reinterpret_cast<LPARAM>(&f));
    SendMessageW(w_, 0x1107, 0, MAKELPARAM(595, 842));
    SendMessageW(w_, 0x110B, 0, 72);
    SendMessageW(w_, 0x110F, 0, reinterpret_cast<LPARAM>(u"DRAFT"));
    SendMessageW(w_, 0x110C, 0, 100);
  }
  void TearDown() override {
    DestroyWindow(w_);
    RemoveFontMemResourceEx(resource_);
  }
  WatermarkPreviewData Block() {
    HGLOBAL h = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w_, 0));
    WatermarkPreviewData d = *static_cast<WatermarkPreviewData*>(GlobalLock(h));
    GlobalUnlock(h);
    return d;
  }
  int Ink() {
    int w = 0, h = 0, n = 0;
    std::vector<DWORD> px;
    ze::ui::BitmapPixels(ze::ui::WindowSurface(w_), &w, &h, &px);
    for (DWORD p : px) n += p == 0;
    return n;
  }
  HWND w_ = nullptr;
  std::string face_;
  HANDLE resource_ = nullptr;
};

TEST_F(WatermarkControlTest, TextShadesAndRepeatsAsTheHostSays) {
  SendMessageW(w_, 0x1131, 0, 0);  // wParam is the module: 0 draws without pictures, and does not repaint
  SendMessageW(w_, 0x1123, 1, 3);
  UpdateWindow(w_);
  const int once = Ink();
  EXPECT_GT(once, 50);
  // Repeated over the page: much more ink.
  SendMessageW(w_, 0x1123, 1, 7);
  UpdateWindow(w_);
  EXPECT_GT(Ink(), 4 * once);
  // Shades: 0 white, 50 grey, others black.
  for (auto [shade, colour] : {std::pair{0, 0xFFFFFFu}, {50, 0x808080u}, {100, 0u}, {7, 0u}}) {
    SendMessageW(w_, 0x110C, 0, shade);
    EXPECT_EQ(SendMessageW(w_, 0x110E, 0, 0), LRESULT(colour)) << shade;
  }
  // "!" in any case clears the text; a long text is cut at 63.
  SendMessageW(w_, 0x110F, 1, reinterpret_cast<LPARAM>(u"!"));
  EXPECT_EQ(Block().text[0], 0);
  UpdateWindow(w_);
  EXPECT_EQ(Ink(), 0);
  std::u16string longer(80, u'x');
  SendMessageW(w_, 0x110F, 0, reinterpret_cast<LPARAM>(longer.c_str()));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Block().text)).size(), 63u);
  // Size 0: no text.
  SendMessageW(w_, 0x110B, 1, 0);
  UpdateWindow(w_);
  EXPECT_EQ(Ink(), 0);
}

TEST_F(WatermarkControlTest, FramesAreDrawnInTheColourWithTheTintedStrips) {
  HMODULE pictures = LoadLibraryW(u"ZeControlPictures.dll");
  ASSERT_NE(pictures, nullptr);
  SendMessageW(w_, 0x110D, 0, RGB(255, 0, 0));
  SendMessageW(w_, 0x1123, 0, 3);
  auto red = [&] {
    int w = 0, h = 0, n = 0;
    std::vector<DWORD> px;
    ze::ui::BitmapPixels(ze::ui::WindowSurface(w_), &w, &h, &px);
    for (DWORD p : px) n += p == 0xFF0000u;
    return n;
  };
  SendMessageW(w_, 0x1131, reinterpret_cast<WPARAM>(pictures), 0);
  UpdateWindow(w_);
  const int text = red();
  for (int frame : {1, 2, 3}) {
    SendMessageW(w_, 0x1127, 0, frame);
    for (int angle : {0, 45}) {
      SendMessageW(w_, 0x110A, 1, angle);
      UpdateWindow(w_);
      EXPECT_GT(red(), text + 40) << frame << " " << angle;  // the frame's lines besides the text
      if (const char* out = std::getenv("ZE_PREVIEW_PNG_DIR"))
        ze::ui::WriteWindowPng(w_, std::string(out) + "/frame" + std::to_string(frame) + "-" + std::to_string(angle) + ".png");
    }
  }
  // Repeated text ignores the frame.
  SendMessageW(w_, 0x1123, 0, 7);
  SendMessageW(w_, 0x110A, 0, 0);
  SendMessageW(w_, 0x1127, 0, 0);
  UpdateWindow(w_);
  SendMessageW(w_, 0x1131, reinterpret_cast<WPARAM>(pictures), 0);
  UpdateWindow(w_);
  const int tiled = red();
  SendMessageW(w_, 0x1127, 0, 2);
  SendMessageW(w_, 0x1131, reinterpret_cast<WPARAM>(pictures), 0);
  UpdateWindow(w_);
  EXPECT_EQ(red(), tiled);
  FreeLibrary(pictures);
}

}  // namespace

namespace {

struct PaletteDevice {
  PaletteDevice() { ze::ui::UsePaletteDevice(true); }
  ~PaletteDevice() { ze::ui::UsePaletteDevice(false); }
};

}  // namespace

// On a palette device a colour the device cannot show gets a palette of the
// device's entries with the colour in the middle: made by the first paint,
// kept while 0x110D brings the same colour, dropped for another; 0x110E
// realizes it. The text is drawn in the colour exactly.
TEST_F(WatermarkControlTest, APaletteDeviceGetsTheColourThroughTheCachedPalette) {
  PaletteDevice device;
  SendMessageW(w_, 0x1131, 0, 0);
  SendMessageW(w_, 0x1123, 0, 3);
  const COLORREF colour = RGB(10, 200, 30);
  SendMessageW(w_, 0x110D, 1, colour);
  EXPECT_EQ(Block().palette, nullptr);
  UpdateWindow(w_);
  const HANDLE made = Block().palette;
  ASSERT_NE(made, nullptr);
  PALETTEENTRY middle{};
  ASSERT_EQ(GetPaletteEntries(static_cast<HPALETTE>(made), 128, 1, &middle), 1u);
  EXPECT_EQ(middle.peGreen, 200);
  EXPECT_EQ(middle.peFlags, PC_RESERVED);
  EXPECT_EQ(GetPaletteEntries(static_cast<HPALETTE>(made), 0, 0, nullptr), 256u);
  int w = 0, h = 0;
  std::vector<DWORD> px;
  ze::ui::BitmapPixels(ze::ui::WindowSurface(w_), &w, &h, &px);
  EXPECT_GT(std::count(px.begin(), px.end(), 0x0AC81Eu), 50);
  EXPECT_EQ(SendMessageW(w_, 0x110E, 0, 0), LRESULT(colour));  // already realized
  SendMessageW(w_, 0x110D, 1, colour);
  UpdateWindow(w_);
  EXPECT_EQ(Block().palette, made);
  SendMessageW(w_, 0x110D, 0, RGB(200, 20, 90));
  EXPECT_EQ(Block().palette, nullptr);
  // A colour the device holds needs none.
  SendMessageW(w_, 0x110D, 1, RGB(255, 0, 0));
  UpdateWindow(w_);
  EXPECT_EQ(Block().palette, nullptr);
}
