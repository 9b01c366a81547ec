// The colour module stand-in's plane conversion against its rule worked one
// pixel at a time: a cyan, magenta or yellow bit where the ink 255 - (red,
// green, blue) exceeds the ordered-dither threshold of (x mod 8, row mod 8),
// the row counted from InitDitherMode, pixels past width / 8 x 8 untouched.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/module/module.h"

namespace {

using InitFn = BOOL(WINAPI*)(void*, const WORD*, DWORD*);
using RowFn = BOOL(WINAPI*)(void*, const BYTE*, DWORD, BYTE* [3]);

int Threshold(DWORD row, DWORD x) {
  static const BYTE kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                    {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                    {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  return 4 * kBayer[row % 8][x % 8] + 2;
}

// Flat runs of random lengths with white, black, grey and colours: pages are
// mostly such runs, and a run may start anywhere in a group of eight.
std::vector<BYTE> Row(DWORD width, unsigned change, std::mt19937& rng) {
  std::vector<BYTE> row(3 * static_cast<size_t>(width), 0xFF);
  BYTE px[3] = {0xFF, 0xFF, 0xFF};
  for (DWORD x = 0; x < width; ++x) {
    if (rng() % change == 0) {
      switch (rng() % 4) {
        case 0: px[0] = px[1] = px[2] = 0xFF; break;
        case 1: px[0] = px[1] = px[2] = 0; break;
        case 2: px[0] = px[1] = px[2] = static_cast<BYTE>(rng()); break;
        default: for (BYTE& v : px) v = static_cast<BYTE>(rng());
      }
    }
    for (int c = 0; c < 3; ++c) row[3 * x + c] = px[c];
  }
  return row;
}

TEST(PclColourModule, PlanesFollowThePixelRule) {
  HMODULE module = LoadLibraryA("ZEPCOLOR.DLL");
  ASSERT_NE(module, nullptr);
  auto init = ze::ProcAddress<InitFn>(module, "InitDitherMode");
  auto make = ze::ProcAddress<RowFn>(module, "MakeDDBitmap");
  ASSERT_TRUE(init && make);
  struct Case {
    DWORD width;
    unsigned change;  // one pixel in this many starts a new colour
  } cases[] = {{8, 1}, {13, 2}, {64, 3}, {203, 5}, {640, 40}, {1000, 300}, {7, 1}};
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    DWORD size = 0;
    ASSERT_TRUE(init(nullptr, nullptr, &size));
    std::vector<BYTE> work(size, 0);
    ASSERT_TRUE(init(work.data(), nullptr, nullptr));
    const DWORD bytes = c.width / 8;
    for (DWORD y = 0; y < 11; ++y) {
      const std::vector<BYTE> row = Row(c.width, c.change, rng);
      // One guard byte a plane: nothing is written past width / 8.
      std::vector<BYTE> plane[3];
      for (auto& p : plane) p.assign(bytes + 1, 0xA5);
      BYTE* planes[3] = {plane[0].data(), plane[1].data(), plane[2].data()};
      ASSERT_TRUE(make(work.data(), row.data(), c.width, planes));
      for (int k = 0; k < 3; ++k) {
        std::vector<BYTE> want(bytes + 1, 0);
        want[bytes] = 0xA5;
        for (DWORD x = 0; x < bytes * 8; ++x)
          if (255 - row[3 * x + 2 - k] > Threshold(y, x)) want[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
        ASSERT_EQ(plane[k], want) << "width " << c.width << " row " << y << " plane " << k;
      }
    }
  }
  FreeLibrary(module);
}

}  // namespace
