// The watermark preview: the run rasterisers as tables, the page shapes,
// and whole previews against reviewed PNGs read back by Pillow.

#include "psplugin/ui/ps_watermark_preview.h"

#include <gtest/gtest.h>

#include "platform/ui/palette.h"
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/module/module.h"
#include "platform/tests/raster_oracle.h"

namespace {

HGDIOBJ Obj(const void* h) { return reinterpret_cast<HGDIOBJ>(const_cast<void*>(h)); }
using ze::ui::BitmapPixels;
using ze::ui::WriteBitmapPng;

// Each run is x, y, width and height. Mode 2 falls and mode 1 rises, and t is the thickness of the
// edge.
TEST(PsPreviewRuns, FrameEdgesAsStaircases) {
  struct Case {
    const char* what;
    bool vertical;
    int left, top, right, bottom, mode, t;
    std::vector<PreviewRun> runs;
  };
  // In the first case the band is 3 high and the edge 2 thick, which leaves one step, so the 10
  // columns split into two runs of 5 with tops at 0 and 1. The rising edge has tops at 2 and 1, so
  // it is not a plain mirror image. In the third case the box is 1 wide and t is 2: the band takes
  // the full thickness and reaches past the right side.
  const Case cases[] = {
      {"band 10 x 3, t 2, across, falling", false, 0, 0, 10, 3, 2, 2, {{0, 0, 5, 2}, {5, 1, 5, 2}}},
      {"the same rising", false, 0, 0, 10, 3, 1, 2, {{0, 2, 5, 2}, {5, 1, 5, 2}}},
      {"a band narrower than t: one solid band", true, 5, 2, 6, 20, 1, 2, {{5, 2, 2, 18}}},
      {"a band lower than t: one solid band", false, 3, 4, 40, 5, 2, 2, {{3, 4, 37, 2}}},
      {"4 x 4 rising in columns", true, 0, 0, 4, 4, 1, 1, {{0, 3, 1, 1}, {1, 2, 1, 1}, {2, 1, 1, 1}, {3, 0, 1, 1}}},
      // A falling column run never has length 0: steep runs share rows.
      {"7 x 2 falling in columns", true, 0, 0, 7, 2, 2, 1,
       {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 1, 1, 1}, {3, 1, 1, 1}, {4, 1, 1, 1}, {5, 1, 1, 1}, {6, 2, 1, 1}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreviewFrameEdgeRuns(c.vertical, c.left, c.top, c.right, c.bottom, c.mode, c.t), c.runs) << c.what;
}

// The ring lies between radius 10 and 12 around (50, 40), so its rows run from 28 to 52, which
// makes 25. Rows at least 10 away from the centre miss the inner circle and are one chord. Nearer
// rows are cut in two by it.
TEST(PsPreviewRuns, RingRowsAreChordsOutsideAndTwoSegmentsInside) {
  const int xc = 50, yc = 40;
  std::map<int, std::vector<PreviewRun>> by_row;
  for (const PreviewRun& run : PreviewRingRuns(true, xc, yc, 10, 12)) {
    EXPECT_EQ(run.height, 1);
    by_row[run.y].push_back(run);
  }
  ASSERT_EQ(by_row.begin()->first, yc - 12);
  ASSERT_EQ(by_row.rbegin()->first, yc + 12);
  EXPECT_EQ(by_row.size(), 25u);
  for (int k : {10, 11, 12})
    for (int row : {yc - k, yc + k}) {
      ASSERT_EQ(by_row[row].size(), 1u) << row;
      // The half chord is rounded down: at distance 10 it is 6 (from 6.63), at 11 it is 4 (from
      // 4.79). At 12 it is 0, and the row is still present with an empty run.
      const int h = static_cast<int>(std::sqrt(144.0 - k * k));
      EXPECT_EQ(by_row[row][0], (PreviewRun{xc - h, row, 2 * h, 1}));
    }
  // Row yc - 6: outer chord 10 (sqrt(144 - 36) = 10.39), inner 8.
  EXPECT_EQ(by_row[yc - 6], (std::vector<PreviewRun>{{xc - 10, yc - 6, 2, 1}, {xc + 8, yc - 6, 2, 1}}));
  // The centre row repeats row 1's segments.
  EXPECT_EQ(by_row[yc].size(), 2u);
  EXPECT_EQ(by_row[yc][0].x, by_row[yc - 1][0].x);
  // Columns are the rows turned.
  for (const PreviewRun& run : PreviewRingRuns(false, xc, yc, 10, 12)) EXPECT_EQ(run.width, 1);
  // Radii the wrong way round: no chords, only the inner rows' segments.
  for (const PreviewRun& run : PreviewRingRuns(true, 0, 0, 5, 4)) EXPECT_NE(run.width, 10);
}

TEST(PsPreviewPaper, FormNamesGiveTheirShapes) {
  struct Case {
    const char16_t* form;
    short orientation;
    int w, h;
  };
  // Sizes are in tenths of a millimetre. Legal and Tabloid come out with the size of A4, while
  // Legal13 has its own. A5 Rotated keeps the upright A5 shape, as it is the orientation value 2
  // that swaps width and height.
  const Case cases[] = {
      {u"A4", 1, 2100, 2970},           {u"A5 Rotated", 1, 1480, 2100},   {u"Letter", 1, 2150, 2790},
      {u"Legal13", 1, 2030, 3300},     {u"Legal", 1, 2100, 2970},        {u"Comm10", 1, 1050, 2410},
      {u"\u5C01\u7B52\uFF13", 1, 2349, 1051}, {u"Tabloid", 1, 2100, 2970}, {u"A4", 2, 2970, 2100},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    GetPreviewPaperSize(reinterpret_cast<const WCHAR*>(c.form), c.orientation, w, h);
    EXPECT_EQ(w, c.w) << std::u16string(c.form).size();
    EXPECT_EQ(h, c.h);
  }
}

// Loads the module with the preview's resources and a test font, and starts from a watermark
// reading Sample on an upright A4 page. The tests change wm_ and dm_ and then paint.
class PsPreviewPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryW(u"Zew_r04I.dll");
    ASSERT_TRUE(module_);
    face_ = ze::testing::ReadWhole(ze::testing::TestFontPath());
    DWORD faces = 0;
    font_ = AddFontMemResourceEx(face_.data(), DWORD(face_.size()), nullptr, &faces);
    char tmpl[] = "/tmp/ze_pswmprev_XXXXXX";
    dir_ = mkdtemp(tmpl);
    font_file_ = std::u16string(dir_.begin(), dir_.end()) + u"/wmfont.ini";
    std::ofstream(dir_ + "/wmfont.ini") << "[PrinterFont]\n1=Sans,Sans-Oblique,Sans-Bold,Sans-BoldOblique,DejaVu Sans\n";
    SetDefaultPsWatermark(wm_, 0, u"Sample", u"Sans");
    // A COLORREF, so the low byte makes this a dark red.
    wm_.color = 0x0000C0;
    dm_.dmSize.set(sizeof(DEVMODEW));
    dm_.dmOrientation.set(1);
    dm_.dmFormName.set(u"A4");
  }
  void TearDown() override {
    RemoveFontMemResourceEx(font_);
    FreeLibrary(module_);
    std::filesystem::remove_all(dir_);
  }
  // The preview on a button-face control of 150 x 240 pixels.
  HBITMAP Paint() {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a one-bit bitmap and a bitmap
    // compatible with it would be monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 150, 240);
    HGDIOBJ old = SelectObject(dc, Obj(bitmap));
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    const RECT all{0, 0, 150, 240};
    FillRect(dc, &all, face);
    DeleteObject(Obj(face));
    PaintPsWatermarkPreview(module_, dc, 150, 240, wm_, &dm_, font_file_);
    // The bitmap is taken out of the DC before the DC goes, so that the caller can read it. The
    // caller then owns it and has to delete it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
  }
  // Ours against the reviewed PNG (ZE_UPDATE_GOLDENS=1 writes it), both
  // read by Pillow.
  void ExpectGolden(HBITMAP picture, const std::string& name) {
    const std::string golden = ze::testing::SourcePath("psplugin/ui/tests/goldens/" + name + ".png");
    // In update mode the golden is written first and then compared with the same picture, so such
    // a run says nothing about a change in the drawing.
    if (std::getenv("ZE_UPDATE_GOLDENS")) { ASSERT_TRUE(WriteBitmapPng(picture, golden)); }
    // The process id keeps test processes that run at the same time from overwriting each other's
    // picture.
    const std::string mine = "/tmp/ze-psgolden-" + std::to_string(getpid()) + "-" + name + ".png";
    ASSERT_TRUE(WriteBitmapPng(picture, mine));
    const ze::testing::DecodedPng ours = ze::testing::DecodeWithPillow(mine), want = ze::testing::DecodeWithPillow(golden);
    std::remove(mine.c_str());
    EXPECT_EQ(want.width, 150) << name;
    // Two failed decodes would both be empty and thus equal, so empty bytes count as a failure.
    EXPECT_TRUE(!ours.bytes.empty() && ours.bytes == want.bytes) << name << " differs from its golden";
  }
  std::vector<DWORD> Pixels(HBITMAP picture) {
    int w = 0, h = 0;
    std::vector<DWORD> px;
    EXPECT_TRUE(BitmapPixels(picture, &w, &h, &px));
    return px;
  }
  HMODULE module_ = nullptr;
  std::string face_, dir_;
  HANDLE font_ = nullptr;
  std::u16string font_file_;
  PsWatermarkRecord wm_{};
  DEVMODEW dm_{};
};

// Draws on black with the first case of the staircase table: x 0 to 4 is covered in rows 0 and 1,
// and x 5 to 9 in rows 1 and 2. So (0, 0) and (9, 2) turn white while (0, 2) stays black. Pixel
// (3, 6) lies in the area of the second call, whose strip does not exist.
TEST_F(PsPreviewPictures, AWhiteEdgeErasesWhatItCovers) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 20, 10);
  HGDIOBJ old = SelectObject(dc, Obj(bitmap));
  PatBlt(dc, 0, 0, 20, 10, BLACKNESS);
  DrawPreviewFrameEdge(module_, dc, kStripAcross, 0, 0, 10, 3, 2, 2, -1);
  DrawPreviewFrameEdge(module_, dc, 9999, 0, 5, 10, 8, 2, 2, -1);  // no such strip: nothing
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  const std::vector<DWORD> px = Pixels(bitmap);
  EXPECT_EQ(px[0 * 20 + 0], 0xFFFFFFu);
  EXPECT_EQ(px[2 * 20 + 9], 0xFFFFFFu);
  EXPECT_EQ(px[2 * 20 + 0], 0u);  // below the first run
  EXPECT_EQ(px[6 * 20 + 3], 0u);
  DeleteObject(Obj(bitmap));
}

TEST_F(PsPreviewPictures, PreviewsMatchTheirGoldens) {
  if (!ze::testing::PillowMissing().empty()) GTEST_SKIP() << ze::testing::PillowMissing();
  struct Case {
    const char* name;
    std::function<void(PsWatermarkRecord&, DEVMODEW&)> set;
  };
  // Each case changes a few fields of the starting watermark and page. The one named for 45
  // degrees sets no angle, so its golden depends on the angle that SetDefaultPsWatermark gives.
  const Case cases[] = {
      {"ps_wm_empty_text", [](PsWatermarkRecord& w, DEVMODEW&) { w.text[0] = 0, w.frameStyle = 2; }},
      {"ps_wm_unlisted_form_landscape",
       [](PsWatermarkRecord& w, DEVMODEW& d) { d.dmFormName.set(u"Tabloid"), d.dmOrientation.set(2), w.frameStyle = 1; }},
      {"ps_wm_angle_180_single", [](PsWatermarkRecord& w, DEVMODEW&) { w.angle = 180, w.frameStyle = 2; }},
      {"ps_wm_angle_90_double", [](PsWatermarkRecord& w, DEVMODEW&) { w.angle = 90, w.frameStyle = 3; }},
      {"ps_wm_angle_minus90_single", [](PsWatermarkRecord& w, DEVMODEW&) { w.angle = -90, w.frameStyle = 2; }},
      {"ps_wm_size300_45_single", [](PsWatermarkRecord& w, DEVMODEW&) { w.size = 300, w.frameStyle = 2; }},
      {"ps_wm_size300_30_single", [](PsWatermarkRecord& w, DEVMODEW&) { w.size = 300, w.angle = 30, w.frameStyle = 2; }},
  };
  for (const Case& c : cases) {
    // Puts the form and the orientation back to upright A4 for each case. The landscape case
    // changes both.
    SetUp();
    c.set(wm_, dm_);
    HBITMAP picture = Paint();
    ExpectGolden(picture, c.name);
    DeleteObject(Obj(picture));
    TearDown();
  }
  // gtest calls TearDown once more after the body, and the loop has just torn the last case down,
  // so it needs a live fixture again.
  SetUp();
}

// On a palette device the text comes in its colour exactly: a colour the
// device cannot show gets the middle entry of a palette of the device's
// entries, realized for the text and the copy to the control; a colour the
// device holds needs none. Without the palette the text would take the
// nearest of the device's colours.
TEST_F(PsPreviewPictures, APaletteDeviceShowsTheWatermarkInItsColour) {
  // The destructor turns the palette device off on any way out of the test, so the setting does
  // not carry over into the tests that follow.
  struct PaletteDevice {
    PaletteDevice() { ze::ui::UsePaletteDevice(true); }
    ~PaletteDevice() { ze::ui::UsePaletteDevice(false); }
  } device;
  wm_.angle = 0;
  wm_.size = 200;
  for (const COLORREF colour : {RGB(10, 200, 30), RGB(255, 0, 0)}) {
    wm_.color = colour;
    HBITMAP picture = Paint();
    const std::vector<DWORD> px = Pixels(picture);
    // Turns the COLORREF into a pixel with red in the high byte: RGB(10, 200, 30) becomes
    // 0x0AC81E. The count takes exact matches, so a nearest colour would not pass.
    const DWORD want = DWORD(GetRValue(colour)) << 16 | DWORD(GetGValue(colour)) << 8 | GetBValue(colour);
    EXPECT_GT(std::count(px.begin(), px.end(), want), 50) << std::hex << colour;
    DeleteObject(Obj(picture));
  }
}

TEST_F(PsPreviewPictures, PositionZeroTouchesThePageCornerTwoPixelsIn) {
  wm_.position = 0;
  wm_.angle = 0;
  HBITMAP picture = Paint();
  const std::vector<DWORD> px = Pixels(picture);
  // A4 in 150 x 240: D = 134, s = 2970 x 28 / 134 = 620, page 94 x 134 at (28, 53).
  int first_x = 150, first_y = 240;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 150; ++x)
      if (px[size_t(y) * 150 + x] != 0xFFFFFFu && x > 28 && x < 28 + 93 && y > 53 && y < 53 + 133) {
        first_x = std::min(first_x, x);
        first_y = std::min(first_y, y);
      }
  // The page corner is at (28, 53), and two pixels in is (30, 55).
  EXPECT_GE(first_x, 30);
  EXPECT_LE(first_x, 31);  // the first glyph's side bearing
  EXPECT_GE(first_y, 55);
  EXPECT_LE(first_y, 57);
  EXPECT_EQ(px[size_t(53 + 70) * 150 + 28 + 93], 0xFFFFFFu);  // the rest of the page stays white
  DeleteObject(Obj(picture));
}

}  // namespace
