// The coder's shortcuts (white runs found by words and coded between
// renormalisations, renormalisation by shift counts) against the plain
// pixel-by-pixel coder and jbigkit, byte for byte, on planes made to put the
// edges of runs where the shortcuts end: at line ends, at word and byte
// edges, under a black pixel of the line above, at a black AT pixel.

extern "C" {
#include <jbig.h>  // jbigkit, the oracle; its header has no C++ guard
}

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "jbig/tests/jbig_oracle.h"
#include "jbig/tests/jbig_reference.h"

namespace jbigtest {
namespace {

// White lines with a few black pixels put where a run stops: the first and
// last pixel, the pixel before and after each 64-pixel word edge, with the
// line above holding them a few pixels off; lines repeat now and then so that
// typical prediction meets them too.
Plane RunEdgesPlane(uint32_t w, uint32_t h, uint32_t seed) {
  Plane p(w, h);
  std::mt19937 rng(seed);
  for (uint32_t y = 0; y < h; ++y) {
    if (y > 0 && rng() % 5 == 0) {
      std::copy(p.line(y - 1), p.line(y - 1) + p.bpl, p.line(y));
      continue;
    }
    const uint32_t kind = rng() % 6;
    if (kind == 0) continue;  // all white
    if (kind == 1) p.set(w - 1, y);
    if (kind == 2) p.set(0, y);
    for (uint32_t edge = 64; kind >= 3 && edge < w + 64; edge += 64 * (1 + rng() % 3)) {
      const int64_t x = int64_t{edge} + static_cast<int64_t>(rng() % 7) - 3;
      if (x >= 0) p.set(static_cast<uint32_t>(x), y);
    }
    if (kind == 5) p.set(static_cast<uint32_t>(rng() % w), y);
  }
  return p;
}

// Random runs: white stretches of every length from a pixel to a line, short
// black ones, sparse dots; a light-grey dither's kind of plane.
Plane RandomRunsPlane(uint32_t w, uint32_t h, uint32_t seed) {
  Plane p(w, h);
  std::mt19937 rng(seed);
  for (uint32_t y = 0; y < h; ++y) {
    uint32_t x = rng() % 40;
    while (x < w) {
      const uint32_t black = 1 + rng() % (rng() % 4 == 0 ? 12 : 2);
      for (uint32_t i = 0; i < black && x < w; ++i) p.set(x++, y);
      const uint32_t scale = rng() % 3 == 0 ? 300 : 24;
      x += 1 + rng() % scale;
    }
  }
  return p;
}

// Black dots first, so that context 0 starts with MPS 1 before white takes it over.
Plane DotsFirstPlane(uint32_t w, uint32_t h, uint32_t seed) {
  Plane p = NoisePlane(w, h, seed, 1);
  for (uint32_t x = 0; x < w; x += 6) p.set(x, 0);
  return p;
}

// A gradient through Floyd-Steinberg error diffusion: the busy texture of
// photographs and tinted fills, where nearly every pixel is coded on its own
// and MPS, LPS and renormalisation follow no pattern. Every `repeat`th line
// (0: none) copies the one above, so that typical prediction cuts in between
// busy lines.
Plane DiffusedPlane(uint32_t w, uint32_t h, uint32_t seed, uint32_t repeat = 0) {
  Plane p(w, h);
  std::mt19937 rng(seed);
  std::vector<float> err(w + 2, 0.f), next(w + 2, 0.f);
  for (uint32_t y = 0; y < h; ++y) {
    if (repeat && y > 0 && y % repeat == 0) {
      std::copy(p.line(y - 1), p.line(y - 1) + p.bpl, p.line(y));
      continue;
    }
    std::fill(next.begin(), next.end(), 0.f);
    for (uint32_t x = 0; x < w; ++x) {
      const float v = 0.05f + 0.9f * static_cast<float>(x) / static_cast<float>(w) + err[x + 1] +
                      static_cast<float>(rng() % 64) / 1024.f;
      const float o = v > 0.5f ? 1.f : 0.f;
      if (o > 0) p.set(x, y);
      const float e = v - o;
      err[x + 2] += e * 7 / 16;
      next[x] += e * 3 / 16;
      next[x + 1] += e * 5 / 16;
      next[x + 2] += e / 16;
    }
    std::swap(err, next);
  }
  return p;
}

// White lines crossed by stretches of dense noise that start and end where
// the coder's steps meet: at the line's ends, at byte edges and a pixel
// either side of them, at 64-pixel word edges and a pixel either side.
Plane BusyStretchesPlane(uint32_t w, uint32_t h, uint32_t seed) {
  Plane p(w, h);
  std::mt19937 rng(seed);
  const auto edge = [&] {
    const uint32_t unit = rng() % 2 ? 8 : 64;
    const int64_t x = int64_t{unit} * (rng() % (w / unit + 2)) + static_cast<int64_t>(rng() % 3) - 1;
    return static_cast<uint32_t>(std::clamp<int64_t>(x, 0, w));
  };
  for (uint32_t y = 0; y < h; ++y) {
    for (int stretch = 0; stretch < 3; ++stretch) {
      uint32_t from = rng() % 4 == 0 ? 0 : edge();
      uint32_t to = rng() % 4 == 0 ? w : edge();
      if (from > to) std::swap(from, to);
      for (uint32_t x = from; x < to; ++x)
        if (rng() % 2) p.set(x, y);
    }
  }
  return p;
}

struct FastPathCase {
  const char* name;
  std::function<Plane()> make;
  uint32_t l0;
};

std::vector<FastPathCase> FastPathCases() {
  return {
      {"EdgesWidth4960", [] { return RunEdgesPlane(4960, 70, 1); }, 32},
      {"EdgesWidth4967", [] { return RunEdgesPlane(4967, 70, 2); }, 32},
      {"EdgesWidth129", [] { return RunEdgesPlane(129, 200, 3); }, 64},
      {"EdgesWidth72", [] { return RunEdgesPlane(72, 200, 4); }, 256},
      {"EdgesWidth77", [] { return RunEdgesPlane(77, 120, 5); }, 7},
      {"EdgesWidth23", [] { return RunEdgesPlane(23, 90, 6); }, 1},
      {"RunsWidth2000", [] { return RandomRunsPlane(2000, 300, 7); }, 128},
      {"RunsWidth1001", [] { return RandomRunsPlane(1001, 300, 8); }, 100},
      {"RunsWidth33", [] { return RandomRunsPlane(33, 300, 9); }, 256},
      {"DotsFirst", [] { return DotsFirstPlane(800, 60, 10); }, 16},
      {"Noise1", [] { return NoisePlane(3001, 64, 11, 1); }, 32},
      {"Noise20", [] { return NoisePlane(515, 64, 12, 20); }, 32},
      {"Text", [] { return TextPlane(2400, 400, 13); }, 256},
      {"Dithered", [] { return DitheredPlane(1203, 300, 14); }, 128},
      {"Mixed", [] { return MixedPlane(1700, 600, 15); }, 256},
      {"AllWhiteWide", [] { return WhitePlane(4961, 20); }, 8},
      {"AllBlack", [] { return BlackPlane(700, 40); }, 16},
      {"OneRow", [] { return RunEdgesPlane(4095, 1, 16); }, 256},
      {"OnePixelWhite", [] { return WhitePlane(1, 1); }, 1},
      {"OnePixelBlack", [] { return BlackPlane(1, 1); }, 1},
      {"OneColumn", [] { return NoisePlane(1, 300, 17, 10); }, 64},
      {"TwoBytesWide", [] { return RandomRunsPlane(16, 200, 18); }, 64},
      {"ThreeBytesWide", [] { return RandomRunsPlane(17, 200, 19); }, 64},
      {"DiffusedWidth4967", [] { return DiffusedPlane(4967, 40, 20); }, 16},
      {"DiffusedWidth1024", [] { return DiffusedPlane(1024, 120, 21); }, 256},
      {"DiffusedWidth65", [] { return DiffusedPlane(65, 300, 22); }, 64},
      {"DiffusedWidth63", [] { return DiffusedPlane(63, 300, 23); }, 5},
      {"DiffusedWidth7", [] { return DiffusedPlane(7, 400, 24); }, 128},
      {"DiffusedOneRow", [] { return DiffusedPlane(3333, 1, 25); }, 256},
      {"DiffusedOnePixel", [] { return DiffusedPlane(1, 1, 26); }, 1},
      {"DiffusedTypicalLines", [] { return DiffusedPlane(777, 200, 27, 3); }, 64},
      {"BusyStretches", [] { return BusyStretchesPlane(1031, 200, 28); }, 32},
      {"BusyStretchesWordWide", [] { return BusyStretchesPlane(128, 300, 29); }, 100},
      {"Noise50", [] { return NoisePlane(1999, 80, 30, 50); }, 32},
      {"Noise80", [] { return NoisePlane(1001, 80, 31, 80); }, 40},
      {"Noise97", [] { return NoisePlane(641, 120, 32, 97); }, 256},
  };
}

void PrintTo(const FastPathCase& c, std::ostream* os) { *os << c.name; }

class FastPathTest : public ::testing::TestWithParam<FastPathCase> {};

// Every AT offset the callers use (their planes take 12 to 20), the default
// template, the offsets 1 to 4 that read 0, and offsets past a whole word.
TEST_P(FastPathTest, SameBytesAsThePlainCoderForEveryAtOffset) {
  const FastPathCase& c = GetParam();
  const Plane p = c.make();
  for (const uint8_t tx : {0, 1, 3, 4, 5, 7, 8, 12, 13, 16, 20, 31, 64, 65, 127, 255}) {
    SCOPED_TRACE("tx " + std::to_string(tx));
    Capture cap;
    EncodeRun run;
    run.l0 = c.l0;
    run.tx = tx;
    ASSERT_TRUE(EncodeWithModule(p, run, cap)) << Module::get().error;
    const std::vector<Bytes> plain = EncodeWithReference(p, c.l0, tx);
    ASSERT_EQ(cap.stripes.size(), plain.size());
    bool same = true;
    for (size_t s = 0; s < plain.size(); ++s) {
      EXPECT_TRUE(cap.stripes[s] == plain[s]) << "stripe " << s;
      same = same && cap.stripes[s] == plain[s];
    }
    // jbigkit is not given a stream already known wrong: on one it can run without end.
    if (!same || tx > 16) continue;  // nor one past the MX its header declares
    Bytes image;
    ASSERT_EQ(DecodeWithJbigkit(p.width, p.height, c.l0, tx, cap.stripes, image), JBG_EOK);
    EXPECT_TRUE(image == p.bits) << "decoded pixels differ";
  }
}

// The plain coder itself is held to jbigkit's encoder where that can be told
// the same options: the bytes agree but for the one trailing 0x00 a final
// carry leaves (see FinalCarryLeavesOneZeroWhereJbigkitLeavesNone).
TEST_P(FastPathTest, PlainCoderDecodesThroughJbigkit) {
  const FastPathCase& c = GetParam();
  const Plane p = c.make();
  const std::vector<Bytes> plain = EncodeWithReference(p, c.l0, 0);
  Bytes image;
  ASSERT_EQ(DecodeWithJbigkit(p.width, p.height, c.l0, 0, plain, image), JBG_EOK);
  EXPECT_TRUE(image == p.bits);
  const std::vector<Bytes> theirs = EncodeWithJbigkit(p, c.l0);
  ASSERT_EQ(theirs.size(), plain.size());
  size_t same = 0;
  for (size_t s = 0; s < plain.size(); ++s) same += plain[s] == ApplyTrailingZeroRule(theirs[s]);
  EXPECT_GE(same + 1, plain.size()) << "more than a stripe differs from jbigkit's";
}

INSTANTIATE_TEST_SUITE_P(Planes, FastPathTest, ::testing::ValuesIn(FastPathCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The busy planes above drive the coder through carries that roll held 0xFF
// bytes over to 0x00 and through held 0xFF bytes let out unchanged, so the
// byte-for-byte checks meet both.
TEST(JbigFastPaths, BusyPlanesMeetCarriesThroughHeldFFBytes) {
  ReferenceEvents events;
  for (const FastPathCase& c : FastPathCases())
    if (std::string(c.name).rfind("Diffused", 0) == 0 || std::string(c.name).rfind("Noise", 0) == 0)
      for (const uint8_t tx : {0, 12}) EncodeWithReference(c.make(), c.l0, tx, &events);
  EXPECT_GT(events.carriesThroughHeldFF, 0u);
  EXPECT_GT(events.heldFFWithoutCarry, 0u);
}

// Random planes of random sizes, densities and stripe heights: whatever the
// shortcuts meet, the bytes are the plain coder's.
TEST(JbigFastPaths, RandomPlanesGiveThePlainCodersBytes) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 60; ++round) {
    const uint32_t w = 1 + rng() % 700, h = 1 + rng() % 60, l0 = 1 + rng() % 64;
    const uint8_t tx = static_cast<uint8_t>(round % 3 == 0 ? 0 : rng() % 40);
    const Plane p = round % 2 ? RandomRunsPlane(w, h, rng()) : NoisePlane(w, h, rng(), static_cast<int>(rng() % 60));
    SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(w) + "x" + std::to_string(h) + " l0 " +
                 std::to_string(l0) + " tx " + std::to_string(tx));
    Capture cap;
    EncodeRun run;
    run.l0 = l0;
    run.tx = tx;
    ASSERT_TRUE(EncodeWithModule(p, run, cap));
    EXPECT_TRUE(cap.stripes == EncodeWithReference(p, l0, tx));
  }
}

}  // namespace
}  // namespace jbigtest
