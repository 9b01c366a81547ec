// The colour module's band conversion cut into runs of rows on the worker
// pool: tall bands converted by several callers at once, each into planes of
// its own, against the same bands converted on one thread (ZE_THREADS=1).
// The callers' offers share the pool's threads, and what no thread takes its
// caller converts itself, so the planes must match whoever ran the rows;
// under ThreadSanitizer (scripts/test.sh) a race in the pool fails the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/screens.h"
#include "platform/module/module.h"

namespace {

constexpr LONG kWidth = 1203, kRows = 96;  // pieces of a few rows each

struct Band {
  std::vector<BYTE> bits;
  std::vector<std::vector<BYTE>> cells;
  ScreenSet screens{};
};

// A band of short runs of random colours, and screens of odd sizes.
Band MakeBand(unsigned seed) {
  std::mt19937 rng(seed);
  Band b;
  const size_t stride = (static_cast<size_t>(kWidth) * 3 + 3) / 4 * 4;
  b.bits.assign(stride * kRows, 0xFF);
  for (size_t at = 0; at + 3 <= b.bits.size(); at += 3 * (1 + rng() % 7)) {
    const BYTE px[3] = {static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), static_cast<BYTE>(rng())};
    for (int k = 0; k < 3; ++k) b.bits[at + k] = px[k];
  }
  b.screens.sense = 1;
  for (int i = 0; i < 4; ++i) {
    ScreenPlane& sp = b.screens.planes[i];
    sp.width = 13 + i, sp.height = 9 + 2 * i, sp.rowBytes = sp.width;
    sp.phaseX = static_cast<DWORD>(i), sp.phaseY = static_cast<DWORD>(2 * i);
    b.cells.emplace_back(static_cast<size_t>(sp.rowBytes) * sp.height);
    for (BYTE& v : b.cells.back()) v = static_cast<BYTE>(rng());
    sp.cells = b.cells.back().data();
  }
  return b;
}

struct Planes {
  std::vector<std::vector<BYTE>> bytes;
  DWORD mask = 0;
};

// The band stretched across twice its width and height, clipped on the left.
Planes Convert(PFN_TranslateStretchToBinary convert, const Band& b) {
  const DWORD rowBytes = (2 * kWidth + 7) / 8;
  Planes out;
  out.bytes.assign(4, std::vector<BYTE>(static_cast<size_t>(rowBytes) * 2 * kRows, 0));
  StrataPlaneSet set{2 * kWidth, 2 * kRows, rowBytes, 4, 1, 0, {}};
  for (int i = 0; i < 4; ++i) set.planes[i] = out.bytes[i].data();
  StrataBitmapHeader h{};
  h.size = 40, h.width = kWidth, h.height = -kRows, h.planes = 1, h.bitCount = 24;
  const RECTL src{0, 0, kWidth, kRows}, dst{0, 0, 2 * kWidth, 2 * kRows}, clip{5, 0, 2 * kWidth, 2 * kRows};
  out.mask = convert(nullptr, b.bits.data(), &h, &src, &dst, &set, &clip, &b.screens, 0);
  return out;
}

TEST(StrataColourPieces, CallersAtOnceConvertAsOneThreadDoes) {
  HMODULE module = LoadStrataModule(u"ZEHSCMSU.DLL");
  ASSERT_NE(module, nullptr);
  const auto convert =
      reinterpret_cast<PFN_TranslateStretchToBinary>(GetProcAddress(module, "TranslateStretchRGBBitmapToBinary"));
  ASSERT_NE(convert, nullptr);
  constexpr int kCallers = 3, kCalls = 4;
  std::vector<Band> bands;
  for (int c = 0; c < kCallers; ++c) bands.push_back(MakeBand(7u + c));
  // The environment is set while no other thread runs.
  setenv("ZE_THREADS", "1", 1);
  std::vector<Planes> alone;
  for (const Band& b : bands) alone.push_back(Convert(convert, b));
  setenv("ZE_THREADS", "8", 1);
  std::vector<std::vector<Planes>> got(kCallers);
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c)
    callers.emplace_back([&, c] {
      for (int k = 0; k < kCalls; ++k) got[c].push_back(Convert(convert, bands[c]));
    });
  for (std::thread& t : callers) t.join();
  unsetenv("ZE_THREADS");
  for (int c = 0; c < kCallers; ++c) {
    ASSERT_NE(alone[c].mask, 0u);
    for (int k = 0; k < kCalls; ++k) {
      SCOPED_TRACE(testing::Message() << "caller " << c << ", call " << k);
      EXPECT_EQ(got[c][k].mask, alone[c].mask);
      for (int i = 0; i < 4; ++i) EXPECT_TRUE(got[c][k].bytes[i] == alone[c].bytes[i]) << "plane " << i;
    }
  }
  FreeLibrary(module);
}

}  // namespace
