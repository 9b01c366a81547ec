// A page of gradient fills (linear pad, linear reflect under a rotation,
// radial with an off-centre focus) printed by xpsrip to PCL and held against
// mutool's drawing of the same page: the halftoned dot density of each ink
// level follows the ink the reference gradient asks for there. The job asks
// for colour matching; the reference inks are mutool's RGB converted by the
// printer's colour transform the page used (read back from the filter's
// cache file).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tools/xpsrip/tests/xpsrip_print_support.h"

namespace {

using namespace xpsrip_print;

// 1/96 inch; the black square registers the two pictures.
constexpr const char* kGradientPage =
    "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"793.76\" Height=\"1122.56\" "
    "xml:lang=\"en-US\">"
    "<Path Data=\"M 48,48 L 96,48 L 96,96 L 48,96 Z\" Fill=\"#FF000000\"/>"
    "<Path Data=\"M 150,150 L 650,150 L 650,350 L 150,350 Z\"><Path.Fill>"
    "<LinearGradientBrush MappingMode=\"Absolute\" StartPoint=\"150,0\" EndPoint=\"650,0\">"
    "<LinearGradientBrush.GradientStops><GradientStop Color=\"#FF0000\" Offset=\"0\"/>"
    "<GradientStop Color=\"#0000FF\" Offset=\"1\"/></LinearGradientBrush.GradientStops>"
    "</LinearGradientBrush></Path.Fill></Path>"
    "<Path Data=\"M 150,420 L 650,420 L 650,660 L 150,660 Z\"><Path.Fill>"
    "<LinearGradientBrush MappingMode=\"Absolute\" StartPoint=\"0,0\" EndPoint=\"180,0\" SpreadMethod=\"Reflect\" "
    "Transform=\"0.8,0.6,-0.6,0.8,150,420\"><LinearGradientBrush.GradientStops>"
    "<GradientStop Color=\"#00FFFF\" Offset=\"0\"/><GradientStop Color=\"#FFFF00\" Offset=\"0.6\"/>"
    "<GradientStop Color=\"#FF00FF\" Offset=\"1\"/></LinearGradientBrush.GradientStops>"
    "</LinearGradientBrush></Path.Fill></Path>"
    "<Path Data=\"M 150,730 L 650,730 L 650,1050 L 150,1050 Z\"><Path.Fill>"
    "<RadialGradientBrush MappingMode=\"Absolute\" Center=\"400,890\" GradientOrigin=\"330,850\" RadiusX=\"260\" "
    "RadiusY=\"170\"><RadialGradientBrush.GradientStops><GradientStop Color=\"#FFFF00\" Offset=\"0\"/>"
    "<GradientStop Color=\"#0000FF\" Offset=\"1\"/></RadialGradientBrush.GradientStops>"
    "</RadialGradientBrush></Path.Fill></Path>"
    "</FixedPage>";

class XpsripGradientPrint : public XpsripPrintFixture {};

TEST_F(XpsripGradientPrint, GradientFillsFollowMutool) {
  if (std::system("command -v mutool > /dev/null 2>&1") != 0) GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
  const std::string xps = Package(kGradientPage, "xpsrip_gradient_page.xps", ColourMatchingTicket());
  InkPlanes ink;
  Rgb ref;
  long dx = 0, dy = 0;
  ASSERT_NO_FATAL_FAILURE(PrintAndDraw(xps, &ink, &ref, &dx, &dy));
  const long w = std::min(ink.width, ref.width - dx) - 4, h = std::min(ink.height, ref.height - dy) - 4;
  ASSERT_GT(w, 4000);
  PrinterColours printer;
  std::string error;
  ASSERT_TRUE(printer.Load(dir_ + "/root", &error)) << error;
  ASSERT_GT(h, 6000);

  // A gradient changes a little from pixel to pixel; the edges of the
  // shapes jump. Pixels with a jump to the pixel three away along the row
  // or the column are left out (the shapes here are axis-aligned).
  auto jump = [&](long x, long y) {
    const unsigned char* c = ref.At(x + dx, y + dy);
    for (long d : {-3, 3})
      for (const unsigned char* n : {ref.At(x + dx + d, y + dy), ref.At(x + dx, y + dy + d)})
        for (int k = 0; k < 3; ++k)
          if (std::abs(int(n[k]) - int(c[k])) > 16) return true;
    return false;
  };
  // (plane, ink level / 8) -> (pixels, dots, sum of levels) over the
  // gradient areas.
  std::map<std::pair<int, int>, std::tuple<long long, long long, long long>> bins;
  long long gradientPixels = 0;
  // Every pixel: the halftone's cells need all their dots counted.
  for (long y = 4; y < h; ++y) {
    for (long x = 4; x < w; ++x) {
      const unsigned char* c = ref.At(x + dx, y + dy);
      const bool white = c[0] == 255 && c[1] == 255 && c[2] == 255;
      if (white || jump(x, y)) continue;
      ++gradientPixels;
      const std::array<int, 4>& want = printer.Ink(c);
      for (int p = 0; p < 4; ++p) {
        const int e = want[size_t(p)];
        auto& [pixels, dots, levels] = bins[{p, e / 8}];
        ++pixels;
        dots += ink.Dot(p, x, y);
        levels += e;
      }
    }
  }
  EXPECT_GT(gradientPixels, 10000000);
  // Each band of eight ink levels that covers a real area prints the dot
  // density of its mean level.
  int bands = 0;
  double worst = 0;
  for (const auto& [key, v] : bins) {
    const auto& [pixels, dots, levels] = v;
    if (pixels < 20000) continue;
    ++bands;
    const double density = double(dots) / double(pixels), want = double(levels) / double(pixels) / 255.0;
    worst = std::max(worst, std::fabs(density - want));
    EXPECT_NEAR(density, want, 0.05) << "plane " << key.first << " ink about " << key.second * 8;
  }
  EXPECT_GE(bands, 60) << "the gradients spread over the ink levels of the planes";
  std::printf("gradient pixels %lld, %d ink bands, worst density error %.4f\n",
              gradientPixels, bands, worst);
}

}  // namespace
