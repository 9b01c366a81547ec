/*
 * Checks the integer colour conversions against Python's colorsys, and the recolouring of palette
 * entries against worked values. The first test sends its colours to a helper script, then sends
 * the HSV values it got back for the return trip, and reads each reply in the order sent. The
 * second needs no script: it checks the gain and offset for pairs of contrast and brightness, then
 * puts single entries through a built adjustment.
 */
#include "driver/common/controls/colour_adjustment.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/tests/raster_oracle.h"

namespace {

std::string RunColorsys(const std::string& args) {
  return ze::testing::RunCommand("/usr/bin/python3 '" +
                                 ze::testing::SourcePath("driver/common/controls/tests/colour_oracle.py") + "' " + args);
}

bool PythonMissing() { return std::system("/usr/bin/python3 -c 'import colorsys' >/dev/null 2>&1") != 0; }

TEST(ColourAdjustment, HsvAgreesWithColorsysWithinTheIntegerRounding) {
  if (PythonMissing()) GTEST_SKIP() << "python3 is not installed";
  std::vector<std::array<int, 3>> colours;
  for (int r = 0; r < 256; r += 51)
    for (int g = 0; g < 256; g += 85)
      for (int b = 5; b < 256; b += 125) colours.push_back({r, g, b});
  // The grid's blue values are 5, 130 and 255, so these two add a colour with no blue and a middle
  // grey.
  colours.push_back({255, 0, 0});
  colours.push_back({128, 128, 128});
  std::string args = "hsv";
  for (const auto& c : colours) args += " " + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
  std::istringstream hsv(RunColorsys(args));
  std::string back = "rgb";
  for (const auto& c : colours) {
    double h, s, v;
    ASSERT_TRUE(hsv >> h >> s >> v);
    int H, S, V;
    RgbToHsv(c[0], c[1], c[2], &H, &S, &V);
    EXPECT_EQ(V, int(v + 0.5)) << c[0] << "," << c[1] << "," << c[2];
    EXPECT_NEAR(S, s, 1.0) << c[0] << "," << c[1] << "," << c[2];
    // A grey has no hue to compare, so saturation 0 skips this check.
    if (S > 0) { EXPECT_NEAR(H, h, 1.0) << c[0] << "," << c[1] << "," << c[2]; }
    // The integer results go back, not the script's own values, so both sides convert the same
    // rounded numbers.
    back += " " + std::to_string(H) + "," + std::to_string(S) + "," + std::to_string(V);
  }
  // And back: within the steps of integer hue, saturation and truncation
  // (a hue step is a hundredth of a sector, 2.55 at full value, plus the
  // truncations).
  std::istringstream rgb(RunColorsys(back));
  for (const auto& c : colours) {
    double r, g, b;
    ASSERT_TRUE(rgb >> r >> g >> b);
    int H, S, V, R, G, B;
    RgbToHsv(c[0], c[1], c[2], &H, &S, &V);
    HsvToRgb(H, S, V, &R, &G, &B);
    EXPECT_NEAR(R, r, 4.0) << H << " " << S << " " << V;
    EXPECT_NEAR(G, g, 4.0) << H << " " << S << " " << V;
    EXPECT_NEAR(B, b, 4.0) << H << " " << S << " " << V;
  }
  int H, S, V;
  RgbToHsv(0, 0, 255, &H, &S, &V);
  EXPECT_EQ(std::make_tuple(H, S, V), std::make_tuple(240, 100, 255));
}

TEST(ColourAdjustment, GainsOffsetsAndTheTableRecoloured) {
  struct Case {
    int contrast, brightness;
    SHORT gain, offset;
  } cases[] = {{0, 0, 100, 0},        {64, 0, 200, -12800},  {-64, 0, 50, 6400},  {0, 10, 100, 1000},
               {128, 0, 0, 12800},    {92, 0, 355, -32660},  {93, 0, 365, -32768},  // held, not wrapped
               {127, 255, 12800, -32768}, {-128, 255, 0, 32767}, {200, -300, 0, -12700}};
  // Offsets are in hundredths and hold the middle value 128 in place: gain 200 needs 12800 - 128 *
  // 200 = -12800. The last case matches contrast held at 128 and brightness at -255: 12800 - 25500
  // = -12700.
  for (const auto& c : cases) {
    SHORT g, o;
    ContrastBrightnessToGainOffset(c.contrast, c.brightness, &g, &o);
    EXPECT_EQ(g, c.gain) << c.contrast << " " << c.brightness;
    EXPECT_EQ(o, c.offset) << c.contrast << " " << c.brightness;
  }
  auto adjust = [](RGBQUAD in, const ColorAdjustmentSettings& s) {
    ColorAdjustment a{};
    EXPECT_EQ(BuildColorAdjustment(&a, &s), 14);
    RGBQUAD out{1, 2, 3, 77};
    AdjustPaletteColors(&in, &out, 1, a);
    EXPECT_EQ(out.rgbReserved, 77);  // the fourth byte is left
    return std::make_tuple(int(out.rgbRed), int(out.rgbGreen), int(out.rgbBlue));
  };
  const ColorAdjustmentSettings plain{};
  // RGBQUAD stores blue first, so the entry {200, 150, 100} reads back as red 100, green 150, blue
  // 200.
  EXPECT_EQ(adjust({200, 150, 100, 0}, plain), std::make_tuple(100, 150, 200));
  ColorAdjustmentSettings saturate{};
  saturate.saturation = 20;
  // A grey counts as hue 0, red, so added saturation lowers green and blue: 200 * 80 / 100 = 160.
  EXPECT_EQ(adjust({200, 200, 200, 0}, saturate), std::make_tuple(200, 160, 160));
  ColorAdjustmentSettings flat{{0, 0, 0}, {128, 128, 128}, 0};
  // Contrast 128 has gain 0 and offset 12800, so whatever goes in comes out as 128.
  for (BYTE v : {BYTE(0), BYTE(37), BYTE(255)}) EXPECT_EQ(adjust({v, v, v, 0}, flat), std::make_tuple(128, 128, 128));
  // Contrast 93 steepens the curve around the middle instead of turning it over.
  ColorAdjustmentSettings steep{{0, 0, 0}, {93, 93, 93}, 0};
  EXPECT_EQ(adjust({255, 255, 255, 0}, steep), std::make_tuple(255, 255, 255));
  EXPECT_EQ(adjust({20, 20, 20, 0}, steep), std::make_tuple(0, 0, 0));
  ColorAdjustmentSettings desaturate{};
  desaturate.saturation = -200;
  EXPECT_EQ(adjust({0, 0, 255, 0}, desaturate), std::make_tuple(255, 255, 255));
}

}  // namespace
