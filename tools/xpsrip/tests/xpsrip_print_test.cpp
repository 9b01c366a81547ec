// A page of filled and stroked paths in solid and translucent colours printed
// by xpsrip to PCL, decoded back into its four halftoned ink planes and held
// against mutool's drawing of the same page at the same resolution without
// antialiasing.
//
// The job asks for colour matching, so the page converts its colours through
// the printer's colour model; the reference inks are mutool's RGB converted
// by the same transform (read back from the filter's cache file). The page
// blends translucent paint in ink space, so a translucent area's reference
// is the blend of the converted inks of its paint and backdrop, not the
// conversion of mutool's blended RGB. The halftone turns ink 0 into no dot
// and ink 255 into a dot everywhere, so solid areas must match dot for dot;
// graded areas are held by their dot density.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/xpsrip/tests/xpsrip_print_support.h"

namespace {

using namespace xpsrip_print;

// The test page (1/96 inch): a registration square in opaque black, an
// opaque red rectangle under a half-transparent green one, a stroked blue
// triangle with round joins, a stroke of opacity 0.5, an even-odd star, and
// a canvas of opacity 0.5 clipped to a circle. (mutool applies a path's or
// canvas's opacity to each fill and stroke on its own, where the printer
// applies it once to the group; the page keeps such parts apart.)
constexpr const char* kPage =
    "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" Width=\"793.76\" Height=\"1122.56\" "
    "xml:lang=\"en-US\">"
    "<Path Data=\"M 48,48 L 96,48 L 96,96 L 48,96 Z\" Fill=\"#FF000000\"/>"
    "<Path Data=\"M 150,150 L 400,150 L 400,300 L 150,300 Z\" Fill=\"#FFFF0000\"/>"
    "<Path Data=\"M 300,250 L 500,250 L 500,400 L 300,400 Z\" Fill=\"#8000FF00\"/>"
    "<Path Data=\"M 200,450 L 600,450 L 450,700 Z\" Stroke=\"#FF0000FF\" StrokeThickness=\"12\" "
    "StrokeLineJoin=\"Round\"/>"
    "<Path Data=\"M 150,750 L 450,750 L 450,950 L 150,950 Z\" Stroke=\"#FFFF00FF\" StrokeThickness=\"24\" "
    "Opacity=\"0.5\"/>"
    "<Path Data=\"F 0 M 600,150 L 660,330 L 500,220 L 700,220 L 540,330 Z\" Fill=\"#FF202020\"/>"
    "<Canvas Opacity=\"0.5\" Clip=\"M 520,800 A 100,100 0 1 1 720,800 A 100,100 0 1 1 520,800 Z\">"
    "<Path Data=\"M 500,680 L 740,680 L 740,800 L 500,800 Z\" Fill=\"#FFFFFF00\"/>"
    "<Path Data=\"M 500,800 L 740,800 L 740,920 L 500,920 Z\" Fill=\"#FF00FFFF\"/>"
    "</Canvas>"
    "</FixedPage>";

class XpsripPrint : public XpsripPrintFixture {
 protected:
  std::string Package() const {
    return XpsripPrintFixture::Package(kPage, "xpsrip_print_page.xps", ColourMatchingTicket());
  }
};

TEST_F(XpsripPrint, PageOfPathsMatchesMutool) {
  if (std::system("command -v mutool > /dev/null 2>&1") != 0) GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
  const std::string xps = Package();
  // The printable area starts at the paper's margins: the registration
  // square places one picture on the other.
  InkPlanes ink;
  Rgb ref;
  long dx = 0, dy = 0;
  ASSERT_NO_FATAL_FAILURE(PrintAndDraw(xps, &ink, &ref, &dx, &dy));
  EXPECT_GT(dx, 0);
  EXPECT_GT(dy, 0);

  PrinterColours printer;
  std::string error;
  ASSERT_TRUE(printer.Load(dir_ + "/root", &error)) << error;
  // The page's translucent paints: colour, opacity, backdrop.
  const std::vector<Translucent> translucent = {
      {{0, 255, 0}, 128 / 255.0, {255, 255, 255}}, {{0, 255, 0}, 128 / 255.0, {255, 0, 0}},
      {{255, 0, 255}, 0.5, {255, 255, 255}},       {{255, 255, 0}, 0.5, {255, 255, 255}},
      {{0, 255, 255}, 0.5, {255, 255, 255}},
  };
  auto expected = [&](int plane, long x, long y) {
    return ReferenceInk(printer, ref.At(x + dx, y + dy), translucent, plane);
  };
  // Pixels within two of a colour change are edges, where the two
  // rasterisers may round a boundary pixel differently.
  auto edge = [&](long x, long y) {
    const unsigned char* c = ref.At(x + dx, y + dy);
    for (long b = -2; b <= 2; ++b)
      for (long a = -2; a <= 2; ++a)
        if (std::memcmp(ref.At(x + dx + a, y + dy + b), c, 3) != 0) return true;
    return false;
  };
  const long w = std::min(ink.width, ref.width - dx) - 2, h = std::min(ink.height, ref.height - dy) - 2;
  ASSERT_GT(w, 4000);
  ASSERT_GT(h, 6000);

  // Solid pixels dot for dot; graded pixels summed per plane and level.
  long long solid = 0, solidWrong = 0, edges = 0, inked = 0;
  std::map<std::pair<int, int>, std::pair<long long, long long>> graded;  // (plane, level) -> (pixels, dots)
  for (long y = 2; y < h; ++y) {
    for (long x = 2; x < w; ++x) {
      if (edge(x, y)) {
        ++edges;
        continue;
      }
      for (int p = 0; p < 4; ++p) {
        const int e = expected(p, x, y);
        const bool dot = ink.Dot(p, x, y);
        inked += dot;
        if (e == 0 || e == 255) {
          ++solid;
          solidWrong += dot != (e == 255);
        } else {
          auto& g = graded[{p, e}];
          ++g.first;
          g.second += dot;
        }
      }
    }
  }
  EXPECT_GT(inked, 1000000) << "the page printed ink";
  EXPECT_GT(solid, 100000000);
  // Tolerance: at most 0.1% of solid plane pixels away from edges differ.
  EXPECT_LE(solidWrong * 1000, solid) << solidWrong << " of " << solid << " solid plane pixels differ";
  std::printf("solid plane pixels %lld, differing %lld; edge pixels %lld\n", solid, solidWrong, edges);
  // Each graded level covering a real area prints a dot density within 0.05
  // of its ink amount.
  int levels = 0;
  for (const auto& [key, count] : graded) {
    if (count.first < 20000) continue;
    ++levels;
    const double density = double(count.second) / double(count.first);
    std::printf("plane %d ink %3d: %lld pixels, density %.4f (ink %.4f)\n", key.first, key.second, count.first,
                density, key.second / 255.0);
    EXPECT_NEAR(density, key.second / 255.0, 0.05) << "plane " << key.first << " ink " << key.second;
  }
  EXPECT_GE(levels, 3) << "translucent areas of several ink levels";
}

}  // namespace
