// Gradient fills against cairo's. Both paint the same gradient in sRGB (the
// manager's device words are the sRGB words here, so the brush's pixels are
// compared before any device conversion); cairo samples at pixel centres,
// so its pattern matrix starts with a half-pixel shift to our integer
// sample points. A pixel passes when cairo's colour lies within one table
// entry of ours: between the colours of entries i - 1 .. i + 2 for an entry i
// that our pixel shows (cyclic for repeat).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/vector/gradient_brushes.h"
#include "xpsripfilter/vector/gradient_fill_support.h"
#include "xpsripfilter/vector/tests/gradient_test_support.h"

namespace {

using namespace gradienttest;

constexpr int kSize = 64;

struct OracleCase {
  const char* name;
  bool radial;
  int spread;
  AffineMatrix transform, device;
  // Linear: start, end. Radial: centre, origin, then radii in c.
  double a[4];
  double rx, ry;
};

AffineMatrix Rotation(double degrees, double sx, double sy, double dx, double dy) {
  const double r = degrees * M_PI / 180;
  return {sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r), dx, dy};
}

const StopSpec kStops[] = {
    {0, Rgb(255, 0, 0)}, {0.35, Rgb(0, 200, 40)}, {0.7, Rgb(30, 60, 255)}, {1, Rgb(250, 250, 0)}};

std::string Fmt(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}

// Cairo's pixels (R, G, B, A) or empty when the script failed.
std::vector<uint8_t> CairoPixels(const std::vector<std::string>& args) {
  const char* source = std::getenv("ZE_SOURCE_DIR");
  std::string command = "/usr/bin/python3 " + std::string(source ? source : ".") +
                        "/xpsripfilter/vector/tests/gradient_cairo_oracle.py";
  for (const std::string& a : args) command += " " + a;  // numbers and fixed words only
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::vector<uint8_t> out(static_cast<size_t>(kSize) * kSize * 4);
  const size_t got = std::fread(out.data(), 1, out.size(), pipe);
  const int status = pclose(pipe);
  if (got != out.size() || status != 0) return {};
  return out;
}

TEST(GradientCairoOracle, FillsMatchCairoWithinOneEntry) {
  const OracleCase cases[] = {
      {"linear pad, rotated", false, 0, Rotation(30, 1, 1, 10, 4), {1.5, 0, 0, 1.5, 0, 0}, {2, 3, 30, 12}, 0, 0},
      {"linear reflect, anisotropic and skewed", false, 1, {2, 0.3, 0.4, 0.5, 3, 7}, {1, 0, 0, 1.25, -2, 0},
       {0, 0, 9, 4}, 0, 0},
      {"linear repeat, rotated", false, 2, Rotation(-60, 1, 1, 20, 40), {1, 0, 0, 1, 2, -3}, {0, 0, 6, 11}, 0, 0},
      {"radial pad, focal, rotated ellipse", true, 0, Rotation(25, 1, 1, 30, 30), AffineMatrix::Identity(),
       {0, 0, 6, -4}, 26, 14},
      {"radial reflect, focal, anisotropic device", true, 1, Rotation(-40, 1, 1, 24, 20), {1.3, 0, 0, 0.8, 0, 0},
       {0, 0, -3, 2}, 11, 7},
      {"radial repeat, focal, skewed", true, 2, {1, 0.2, -0.5, 1, 30, 32}, AffineMatrix::Identity(), {2, 1, 5, 4}, 9,
       12},
      {"radial pad, centred, scaled device", true, 0, AffineMatrix::Identity(), {2, 0, 0, 2, 0, 0},
       {16, 16, 16, 16}, 12, 12},
  };
  for (const OracleCase& c : cases) {
    SCOPED_TRACE(c.name);
    IdentityColours m;
    std::unique_ptr<zeprip::RIP_GradientBrush> brush;
    if (c.radial) {
      auto r = std::make_unique<zeprip::RIP_RadialGradientBrush>();
      r->center = {c.a[0], c.a[1]};
      r->gradient_origin = {c.a[2], c.a[3]};
      r->radius_x = c.rx;
      r->radius_y = c.ry;
      brush = std::move(r);
    } else {
      auto l = std::make_unique<zeprip::RIP_LinearGradientBrush>();
      l->start_point = {c.a[0], c.a[1]};
      l->end_point = {c.a[2], c.a[3]};
      brush = std::move(l);
    }
    brush->spread_method = c.spread;
    brush->brush_transform = c.transform;
    brush->deviceMatrix = c.device;
    brush->stops = MakeTable(&m, {std::begin(kStops), std::end(kStops)}, 0, c.spread);
    ASSERT_TRUE(brush->Prepare(&brush->deviceMatrix));
    Image ours(brush->RenderColorImage(0, 0, kSize, kSize));
    ASSERT_TRUE(ours);

    // User space (pixel centres) -> our sample points -> gradient space
    // (-> the unit-circle space of the ellipse for radial).
    AffineMatrix toPattern = zeprip::ThenMatrix({1, 0, 0, 1, -0.5, -0.5}, brush->deviceToGradient);
    std::vector<std::string> args = {c.radial ? "radial" : "linear",
                                     c.spread == 0 ? "pad" : c.spread == 1 ? "reflect" : "repeat",
                                     std::to_string(kSize), std::to_string(kSize)};
    if (c.radial) toPattern = zeprip::ThenMatrix(toPattern, {1 / c.rx, 0, 0, 1 / c.ry, 0, 0});
    for (double v : {toPattern.m11, toPattern.m12, toPattern.m21, toPattern.m22, toPattern.dx, toPattern.dy})
      args.push_back(Fmt(v));
    if (c.radial) {
      for (double v : {c.a[2] / c.rx, c.a[3] / c.ry, c.a[0] / c.rx, c.a[1] / c.ry, 1.0}) args.push_back(Fmt(v));
    } else {
      for (double v : c.a) args.push_back(Fmt(v));
    }
    for (const StopSpec& s : kStops)
      for (double v : {s.offset, double(Red(s.color)), double(Green(s.color)), double(Blue(s.color))})
        args.push_back(Fmt(v));
    const std::vector<uint8_t> cairo = CairoPixels(args);
    ASSERT_FALSE(cairo.empty()) << "the cairo oracle (python3-cairo, python3-numpy) did not run";

    uint32_t entries[zeprip::kGradientEntries];
    for (int i = 0; i < zeprip::kGradientEntries; ++i) entries[i] = EntryColor(brush->stops.get(), i);
    auto channel = [](uint32_t w, int k) { return k == 0 ? Red(w) : k == 1 ? Green(w) : Blue(w); };
    // Cairo's colour lies between entries j and j + 1 (one rounding step of
    // slack).
    auto between = [&](const uint8_t* px, int j) {
      if (c.spread == 2) j = (j % 256 + 256) % 256;
      if (j < 0 || j > 256) return false;
      const uint32_t lo = entries[j], hi = entries[j < 256 ? j + 1 : j];
      for (int k = 0; k < 3; ++k) {
        const int a = channel(lo, k), b = channel(hi, k);
        if (px[k] + 1 < std::min(a, b) || px[k] > std::max(a, b) + 1) return false;
      }
      return true;
    };
    int bad = 0, exact = 0, distinct = 0, maxDiff = 0;
    double sumDiff = 0;
    uint32_t previous = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const uint32_t mine = ColorPixel(ours.get(), x, y);
        const uint8_t* px = &cairo[4 * (static_cast<size_t>(y) * kSize + x)];
        ASSERT_EQ(px[3], 255) << "cairo left " << x << "," << y << " unpainted";
        ASSERT_EQ(AlphaPixel(ours.get(), x, y), 255);
        if (mine != previous) ++distinct;
        previous = mine;
        int diff = 0;
        for (int k = 0; k < 3; ++k) diff = std::max(diff, std::abs(channel(mine, k) - px[k]));
        maxDiff = std::max(maxDiff, diff);
        sumDiff += diff;
        if (diff == 0) ++exact;
        bool near = false;
        for (int i = 0; i < zeprip::kGradientEntries && !near; ++i)
          if (entries[i] == mine)
            for (int j = i - 2; j <= i + 1 && !near; ++j) near = between(px, j);
        if (!near && ++bad <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": ours " << Red(mine) << " " << Green(mine) << " "
                        << Blue(mine) << ", cairo " << int(px[0]) << " " << int(px[1]) << " " << int(px[2]);
      }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(distinct, 200);  // the case really spreads over the table
    std::cout << "[ figures  ] " << c.name << ": max channel difference " << maxDiff << ", mean "
              << sumDiff / (kSize * kSize) << ", exact " << 100.0 * exact / (kSize * kSize) << "%\n";
  }
}

}  // namespace
