// The watermarks a page's end draws, replayed onto the rasterising DC at
// the device's 600 dpi: each mark's ink lies where Pillow draws the same
// TrueType text at the same size and angle from the recorded points. The
// same marks reach the printer's device as its drawing calls: the engine's
// drawing into the bands inks where the rasterising DC does.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "driver/core/tests/printer_fixture.h"
#include "platform/spooler/printer_dc.h"
#include "platform/tests/raster_oracle.h"
#include "platform/ui/replay.h"

namespace {

using ze::testing::PrinterTest;
using ze::testing::Slurp;

// Compares the ink of a page's watermark as seen by independent renderers, working with bounding
// boxes rather than single pixels. A test chooses the mark through environment variables, which
// the fixture device reads while the page is processed, then runs StartPage and EndPage and takes
// the recorded marks from the printer DC. Replaying those marks onto a white monochrome bitmap of
// the page's size gives one box. The other comes from the file the device writes when the page is
// sent, or from Pillow. SetUp must point the printer at the fixture module before a DC is created.
class WatermarkInkTest : public PrinterTest {
 protected:
  void SetUp() override {
    PrinterTest::SetUp();
    const std::string ini = printerFolder_ + "/printer.ini";
    std::string text = Slurp(ini);
    // The 22 is the length of the old entry, 11 characters for the key with its equals sign and 11
    // for the module name. If the entry is absent, find gives npos and replace throws, so the test
    // stops here and does not run against another driver.
    text.replace(text.find("DriverPath=ZEBJ_UM.DLL"), 22, "DriverPath=ZeUiDevice.DLL");
    // The temporary stream closes at the end of this statement, so the new ini is on disk before a
    // test opens the printer.
    std::ofstream(ini, std::ios::trunc) << text;
  }
  void TearDown() override {
    // The environment belongs to the whole process. A band height left behind would give the next
    // test a bitmap surface, on which the device's text and stroke entries are not hooked and
    // count nothing.
    for (const char* v : {"ZE_FIXTURE_WATERMARK", "ZE_FIXTURE_WATERMARK_ANGLE", "ZE_FIXTURE_WATERMARK_POSITION",
                          "ZE_FIXTURE_WATERMARK_FRAME", "ZE_FIXTURE_BANDS", "ZE_FIXTURE_INK_FILE"})
      unsetenv(v);
    PrinterTest::TearDown();
  }
};

// The box of the black pixels of a monochrome page.
RECT InkOf(HBITMAP page) {
  int w = 0, h = 0;
  std::vector<DWORD> px;
  ze::ui::BitmapPixels(page, &w, &h, &px);
  // The box starts inside out, so the first black pixel sets all four sides: one pixel at (10, 20)
  // gives {10, 20, 11, 21}, right and bottom being exclusive. A page without ink keeps left at w
  // and right at 0, which callers use to tell that it is blank.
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

// What the fixture device saw of the last page sent.
struct DevicePage {
  RECT ink{};
  // Reading an empty text leaves these at -1, a value no real count can equal.
  int texts = -1, strokes = -1;
};
DevicePage ReadDevicePage(const std::string& file) {
  DevicePage p;
  // The order of the fields must match the line the fixture's SendPage prints.
  std::istringstream in(Slurp(file));
  in >> p.ink.left >> p.ink.top >> p.ink.right >> p.ink.bottom >> p.texts >> p.strokes;
  return p;
}

HANDLE LoadTestFont() {
  const std::string face = Slurp(ze::testing::TestFontPath());
  DWORD faces = 0;
  // An unreadable font file gives null here, which the callers assert on before they create the
  // printer DC.
  return face.empty() ? nullptr : AddFontMemResourceEx(const_cast<char*>(face.data()), DWORD(face.size()), nullptr, &faces);
}

TEST_F(WatermarkInkTest, WatermarksPrintIntoTheBandsWhereTheRasterisingDcDrawsThem) {
  HANDLE font = LoadTestFont();
  ASSERT_NE(font, nullptr);
  const std::string inkFile = printerFolder_ + "/ink.txt";
  setenv("ZE_FIXTURE_WATERMARK", "1", 1);
  // The device reads the band height once, when it is enabled, so this must come before CreateDCW.
  // With 7016 rows, 1000 makes eight bands, the last holding only 16 rows of the page.
  setenv("ZE_FIXTURE_BANDS", "1000", 1);  // text at the page's centre crosses a band's edge
  setenv("ZE_FIXTURE_INK_FILE", inkFile.c_str(), 1);
  HDC printer = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  DOCINFOW doc{sizeof doc, u"doc", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(printer, &doc), 0);
  const int pw = GetDeviceCaps(printer, PHYSICALWIDTH), ph = GetDeviceCaps(printer, PHYSICALHEIGHT);
  HDC page = CreateCompatibleDC(nullptr);
  // The bitmap has the device's full pixel size, so replayed coordinates compare one to one with
  // those in the ink file.
  HBITMAP bitmap = CreateBitmap(pw, ph, 1, 1, nullptr);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(page, reinterpret_cast<HGDIOBJ>(bitmap));
  struct Case {
    int position, angle, frame;
  } cases[] = {{3, 0, 0}, {3, 45, 1}, {0, -90, 2}, {5, 180, 3}, {6, 30, 2}, {3, 0, 3}, {7, 0, 0}, {7, 45, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position) + " angle " + std::to_string(c.angle) + " frame " +
                 std::to_string(c.frame));
    // The fixture looks these up again each time it answers the watermark escape, so one open
    // document can carry a different mark on each page.
    setenv("ZE_FIXTURE_WATERMARK_POSITION", std::to_string(c.position).c_str(), 1);
    setenv("ZE_FIXTURE_WATERMARK_ANGLE", std::to_string(c.angle).c_str(), 1);
    setenv("ZE_FIXTURE_WATERMARK_FRAME", std::to_string(c.frame).c_str(), 1);
    // Without this, a page that wrote no box would be judged by the one of the page before.
    std::remove(inkFile.c_str());
    ASSERT_EQ(StartPage(printer), 1);
    ASSERT_EQ(EndPage(printer), 1);
    const DevicePage printed = ReadDevicePage(inkFile);
    const auto marks = ze::gdi::TakePrinterDcDrawing(printer);
    ASSERT_FALSE(marks.empty());
    // Replay adds to what the bitmap already holds, so ink from the previous case would widen this
    // box.
    PatBlt(page, 0, 0, pw, ph, WHITENESS);
    ASSERT_TRUE(ze::ui::ReplayDrawing(page, marks));
    const RECT shown = InkOf(bitmap);
    // Two blank pages would agree, as both sides start from the same inside-out box {4960, 7016,
    // 0, 0}. This makes sure there is ink to compare.
    ASSERT_LT(shown.left, shown.right);
    EXPECT_NEAR(printed.ink.left, shown.left, 2);
    EXPECT_NEAR(printed.ink.top, shown.top, 2);
    EXPECT_NEAR(printed.ink.right, shown.right, 2);
    EXPECT_NEAR(printed.ink.bottom, shown.bottom, 2);
  }
  // A page without a watermark prints nothing.
  setenv("ZE_FIXTURE_WATERMARK", "0", 1);
  ASSERT_EQ(StartPage(printer), 1);
  ASSERT_EQ(EndPage(printer), 1);
  // The marks of the earlier pages were taken inside the loop, so anything found here counts
  // against this page.
  EXPECT_TRUE(ze::gdi::TakePrinterDcDrawing(printer).empty());
  const DevicePage blank = ReadDevicePage(inkFile);
  // The file still holds the last tiled page's box unless this page overwrites it. A sent page
  // with only white pixels reports left 4960 and right 0.
  EXPECT_GE(blank.ink.left, blank.ink.right);
  // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(page, old);
  DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  DeleteDC(page);
  EndDoc(printer);
  DeleteDC(printer);
  RemoveFontMemResourceEx(font);
}

// On a device surface the module's own entries get each mark: a text call
// per string, a stroke per frame figure, also after ResetDC has handed the
// document to a new instance.
TEST_F(WatermarkInkTest, WatermarksReachTheDevicesDrawingEntries) {
  HANDLE font = LoadTestFont();
  ASSERT_NE(font, nullptr);
  const std::string inkFile = printerFolder_ + "/ink.txt";
  // ZE_FIXTURE_BANDS stays unset here, which gives the device surface whose hooked text and stroke
  // entries do the counting.
  setenv("ZE_FIXTURE_WATERMARK", "1", 1);
  setenv("ZE_FIXTURE_INK_FILE", inkFile.c_str(), 1);
  HDC printer = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  DOCINFOW doc{sizeof doc, u"doc", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(printer, &doc), 0);
  // A texts value of -1 means that the count is taken from the recorded marks. Frame 3 expects two
  // strokes, frames 1 and 2 one each.
  struct Case {
    int position, frame, texts, strokes;
    bool reset;
  } cases[] = {{3, 0, 1, 0, false}, {3, 1, 1, 1, false}, {3, 2, 1, 1, false}, {3, 3, 1, 2, true}, {7, 0, -1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position) + " frame " + std::to_string(c.frame));
    setenv("ZE_FIXTURE_WATERMARK_POSITION", std::to_string(c.position).c_str(), 1);
    setenv("ZE_FIXTURE_WATERMARK_FRAME", std::to_string(c.frame).c_str(), 1);
    // The reset falls between two pages, with the DC's own DEVMODE, and must return the same
    // handle because the loop goes on using it.
    if (c.reset) { ASSERT_EQ(ResetDCW(printer, ze::gdi::PrinterDcDevmode(printer)), printer); }
    ASSERT_EQ(StartPage(printer), 1);
    ASSERT_EQ(EndPage(printer), 1);
    const auto marks = ze::gdi::TakePrinterDcDrawing(printer);
    const DevicePage p = ReadDevicePage(inkFile);
    // The tiled form: one call per repetition on the page.
    const int texts = c.texts >= 0 ? c.texts : static_cast<int>(marks.size());
    // SendPage sets both counters back to zero after writing them, so the numbers are those of
    // this page alone.
    EXPECT_EQ(p.texts, texts);
    EXPECT_EQ(p.strokes, c.strokes);
  }
  EndDoc(printer);
  DeleteDC(printer);
  RemoveFontMemResourceEx(font);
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
  // 210 mm at 600 dpi is 4960 whole pixels.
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
  // Jobs and drawn grow in step, so index i names the same page in both. The 32 combinations are
  // handed to Pillow together after the loop.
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
      // The frame variable is unset, so the marks are text only and the first point of each is
      // where its string starts. In the job, a negative lfHeight is an em height and is negated
      // into a pixel size, while lfEscapement counts tenths of a degree: 450 becomes 45.0.
      std::vector<POINT> origins;
      for (const auto& m : marks) origins.push_back(m.points[0]);
      // The font's own escapement: multiples of 90 degrees are a tenth off.
      jobs.push_back({-marks[0].font.lfHeight, marks[0].font.lfEscapement / 10.0, "DRAFT", origins, true, pw, ph});
      // The box has to be measured now, since the next round clears the bitmap.
      drawn.push_back({position, angle, InkOf(bitmap)});
    }
  }
  const std::vector<RECT> pillow = ze::testing::PillowInkBoxes(jobs);
  // The loop below indexes both lists with i, so a short answer must stop the test here.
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
      // An eighth of the width is 620, so the tiled ink must start left of 620 and end right of
      // 4340.
      EXPECT_LT(ours.left, pw / 8);
      EXPECT_GT(ours.right, pw - pw / 8);
    } else {
      // The bitmap clips what is drawn, so a mark cut off at a side would have ink in the edge
      // column, giving left 0 or right 4960.
      EXPECT_GT(ours.left, 0);
      EXPECT_LT(ours.right, pw);
    }
  }
  // Position 3 is centred on the page.
  setenv("ZE_FIXTURE_WATERMARK_POSITION", "3", 1);
  // The loop ended with position 7 and angle 180, so both variables have to be set again.
  setenv("ZE_FIXTURE_WATERMARK_ANGLE", "0", 1);
  StartPage(printer);
  EndPage(printer);
  PatBlt(page, 0, 0, pw, ph, WHITENESS);
  ze::ui::ReplayDrawing(page, ze::gdi::TakePrinterDcDrawing(printer));
  const RECT centred = InkOf(bitmap);
  // On the 4960 by 7016 page the middle of the ink must lie between 2440 and 2520 across, and
  // between 3408 and 3608 down.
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
