// The watermarks a page's end draws, replayed onto the rasterising DC at
// the device's 600 dpi: each mark's ink lies where Pillow draws the same
// TrueType text at the same size and angle from the recorded points.

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "driver/core/tests/printer_fixture.h"
#include "platform/spooler/printer_dc.h"
#include "platform/tests/raster_oracle.h"
#include "platform/ui/replay.h"

namespace {

using ze::testing::PrinterTest;
using ze::testing::Slurp;

class WatermarkInkTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    const std::string ini = printerFolder_ + "/printer.ini";
    std::string text = Slurp(ini);
    text.replace(text.find("DriverPath=ZEBJ_UM.DLL"), 22, "DriverPath=ZeUiDevice.DLL");
    std::ofstream(ini, std::ios::trunc) << text;
  }
  void TearDown() override {
    for (const char* v : {"ZE_FIXTURE_WATERMARK", "ZE_FIXTURE_WATERMARK_ANGLE", "ZE_FIXTURE_WATERMARK_POSITION"})
      unsetenv(v);
    PrinterTest::TearDown();
  }
};

// The box of the black pixels of a monochrome page.
RECT InkOf(HBITMAP page) {
  int w = 0, h = 0;
  std::vector<DWORD> px;
  ze::ui::BitmapPixels(page, &w, &h, &px);
  RECT r{w, h, 0, 0};
  for (int y = 0; y < h; ++y) {
    const DWORD* row = px.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x)
      if (row[x] == 0)
        r = {std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
             std::max<LONG>(r.bottom, y + 1)};
  }
  return r;
}

TEST_F(WatermarkInkTest, ReplayedWatermarksInkWherePillowDrawsTheirText) {
  if (auto why = ze::testing::PillowMissing(); !why.empty()) GTEST_SKIP() << why;
  const std::string face = Slurp(ze::testing::TestFontPath());
  ASSERT_FALSE(face.empty());
  DWORD faces = 0;
  HANDLE font = AddFontMemResourceEx(const_cast<char*>(face.data()), DWORD(face.size()), nullptr, &faces);
  ASSERT_NE(font, nullptr);
  setenv("ZE_FIXTURE_WATERMARK", "1", 1);
  HDC printer = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  DOCINFOW doc{sizeof doc, u"doc", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(printer, &doc), 0);
  const int pw = GetDeviceCaps(printer, PHYSICALWIDTH), ph = GetDeviceCaps(printer, PHYSICALHEIGHT);
  ASSERT_EQ(pw, 4960);
  HDC page = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(pw, ph, 1, 1, nullptr);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(page, reinterpret_cast<HGDIOBJ>(bitmap));
  struct Drawn {
    int position, angle;
    RECT ours;
  };
  std::vector<Drawn> drawn;
  std::vector<ze::testing::InkBoxJob> jobs;
  for (int position = 0; position <= 7; ++position) {
    for (int angle : {0, 45, -90, 180}) {
      SCOPED_TRACE("position " + std::to_string(position) + " angle " + std::to_string(angle));
      setenv("ZE_FIXTURE_WATERMARK_POSITION", std::to_string(position).c_str(), 1);
      setenv("ZE_FIXTURE_WATERMARK_ANGLE", std::to_string(angle).c_str(), 1);
      ASSERT_EQ(StartPage(printer), 1);
      ASSERT_EQ(EndPage(printer), 1);
      const auto marks = ze::gdi::TakePrinterDcDrawing(printer);
      ASSERT_FALSE(marks.empty());
      EXPECT_EQ(marks.size() > 1, position == 7);  // the tiled form repeats the text
      PatBlt(page, 0, 0, pw, ph, WHITENESS);
      ASSERT_TRUE(ze::ui::ReplayDrawing(page, marks));
      std::vector<POINT> origins;
      for (const auto& m : marks) origins.push_back(m.points[0]);
      // The font's own escapement: multiples of 90 degrees are a tenth off.
      jobs.push_back({-marks[0].font.lfHeight, marks[0].font.lfEscapement / 10.0, "DRAFT", origins, true, pw, ph});
      drawn.push_back({position, angle, InkOf(bitmap)});
    }
  }
  const std::vector<RECT> pillow = ze::testing::PillowInkBoxes(jobs);
  ASSERT_EQ(pillow.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE("position " + std::to_string(drawn[i].position) + " angle " + std::to_string(drawn[i].angle));
    const RECT& ours = drawn[i].ours;
    EXPECT_NEAR(ours.left, pillow[i].left, 2);
    EXPECT_NEAR(ours.top, pillow[i].top, 2);
    EXPECT_NEAR(ours.right, pillow[i].right, 2);
    EXPECT_NEAR(ours.bottom, pillow[i].bottom, 2);
    // The tiled form covers the page; every other lies on it whole.
    if (drawn[i].position == 7) {
      EXPECT_LT(ours.left, pw / 8);
      EXPECT_GT(ours.right, pw - pw / 8);
    } else {
      EXPECT_GT(ours.left, 0);
      EXPECT_LT(ours.right, pw);
    }
  }
  // Position 3 is centred on the page.
  setenv("ZE_FIXTURE_WATERMARK_POSITION", "3", 1);
  setenv("ZE_FIXTURE_WATERMARK_ANGLE", "0", 1);
  StartPage(printer);
  EndPage(printer);
  PatBlt(page, 0, 0, pw, ph, WHITENESS);
  ze::ui::ReplayDrawing(page, ze::gdi::TakePrinterDcDrawing(printer));
  const RECT centred = InkOf(bitmap);
  EXPECT_NEAR((centred.left + centred.right) / 2, pw / 2, 40);
  EXPECT_NEAR((centred.top + centred.bottom) / 2, ph / 2, 100);
  SelectObject(page, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  DeleteDC(page);
  EndDoc(printer);
  DeleteDC(printer);
  RemoveFontMemResourceEx(font);
}

}  // namespace
