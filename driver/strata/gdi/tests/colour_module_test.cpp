// The colour module stand-in's band conversion, screened into planes,
// against its rule worked one pixel at a time: RGB to CMYK with the colour
// under black, gray for the black-only call, a dot where the cell is below
// the level (two bits: the level table's value), the cell at (phaseX + x -
// left, phaseY + y - top) of the screen, source pixels taken by the stretch
// rule, and everything ORed into what the planes already hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/screens.h"
#include "platform/module/module.h"

namespace {

int UnderBlack(int c, int k) { return k == 255 ? 0 : ((c - k) * 255 + (255 - k) / 2) / (255 - k); }

struct Case {
  const char* name;
  LONG srcW, srcH;   // source bitmap
  RECTL src, dst, clip;
  DWORD planeW, planeH;
  DWORD screenW, screenH, phaseX, phaseY;
  bool twoBit, gray, bottomUp;
  unsigned change = 5;  // one pixel in this many starts a new colour
};

// A source of flat runs of random lengths, with white and black in it.
std::vector<BYTE> Source(const Case& c, size_t stride, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<BYTE> bits(stride * static_cast<size_t>(c.srcH), 0xFF);
  for (LONG y = 0; y < c.srcH; ++y) {
    BYTE px[3] = {0xFF, 0xFF, 0xFF};
    for (LONG x = 0; x < c.srcW; ++x) {
      if (rng() % c.change == 0) {
        switch (rng() % 4) {
          case 0: px[0] = px[1] = px[2] = 0xFF; break;
          case 1: px[0] = px[1] = px[2] = 0; break;
          case 2: px[0] = px[1] = px[2] = static_cast<BYTE>(rng()); break;
          default: for (BYTE& v : px) v = static_cast<BYTE>(rng());
        }
      }
      std::memcpy(bits.data() + static_cast<size_t>(y) * stride + 3 * x, px, 3);
    }
  }
  return bits;
}

struct Screens {
  ScreenSet set{};
  std::vector<std::vector<BYTE>> cells, tables;
};

Screens MakeScreens(const Case& c, unsigned seed) {
  std::mt19937 rng(seed);
  Screens s;
  s.set.sense = 1;
  for (int i = 0; i < 4; ++i) {
    ScreenPlane& sp = s.set.planes[i];
    sp.width = c.screenW + i;  // the planes' screens of different sizes
    sp.height = c.screenH + 2 * i;
    sp.rowBytes = sp.width + 3;
    sp.phaseX = (c.phaseX + i) % sp.width;
    sp.phaseY = (c.phaseY + 3 * i) % sp.height;
    s.cells.emplace_back(static_cast<size_t>(sp.rowBytes) * sp.height);
    for (BYTE& v : s.cells.back()) v = static_cast<BYTE>(c.twoBit ? rng() % 7 : rng());
    sp.cells = s.cells.back().data();
    if (c.twoBit) {
      sp.classCount = 7;
      sp.levelBits = 2;
      s.tables.emplace_back(256 * 7);
      for (BYTE& v : s.tables.back()) v = static_cast<BYTE>(rng());  // the module keeps the low two bits
      sp.levelTable = s.tables.back().data();
    }
  }
  return s;
}

// The rule one pixel at a time.
DWORD Reference(const Case& c, const std::vector<BYTE>& bits, size_t stride, const ScreenSet& screens,
                std::vector<std::vector<BYTE>>& planes, DWORD rowBytes) {
  const LONG dw = c.dst.right - c.dst.left, dh = c.dst.bottom - c.dst.top;
  const LONG sw = c.src.right - c.src.left, sh = c.src.bottom - c.src.top;
  const LONG x0 = std::max({c.dst.left, c.clip.left, LONG{0}});
  const LONG x1 = std::min({c.dst.right, c.clip.right, static_cast<LONG>(c.planeW)});
  const LONG y0 = std::max({c.dst.top, c.clip.top, LONG{0}});
  const LONG y1 = std::min({c.dst.bottom, c.clip.bottom, static_cast<LONG>(c.planeH)});
  DWORD mask = 0;
  for (LONG y = y0; y < y1; ++y) {
    const LONG sy = std::clamp<LONG>(c.src.top + static_cast<LONG>(int64_t{y - c.dst.top} * sh / dh), 0, c.srcH - 1);
    const BYTE* row = bits.data() + static_cast<size_t>(c.bottomUp ? c.srcH - 1 - sy : sy) * stride;
    for (LONG x = x0; x < x1; ++x) {
      const LONG sx = std::clamp<LONG>(c.src.left + static_cast<LONG>(int64_t{x - c.dst.left} * sw / dw), 0, c.srcW - 1);
      const BYTE* px = row + 3 * sx;
      int ink[4];
      if (c.gray) {
        ink[0] = ink[1] = ink[2] = 0;
        ink[3] = 255 - ((77 * px[2] + 151 * px[1] + 28 * px[0]) >> 8);
      } else {
        const int cc = 255 - px[2], m = 255 - px[1], yy = 255 - px[0];
        const int k = std::min({cc, m, yy});
        ink[0] = UnderBlack(cc, k), ink[1] = UnderBlack(m, k), ink[2] = UnderBlack(yy, k), ink[3] = k;
      }
      for (int i = c.gray ? 3 : 0; i < 4; ++i) {
        const ScreenPlane& sp = screens.planes[i];
        const BYTE cell = sp.cells[((sp.phaseY + (y - c.dst.top)) % sp.height) * sp.rowBytes +
                                   (sp.phaseX + (x - c.dst.left)) % sp.width];
        BYTE* line = planes[i].data() + static_cast<size_t>(y) * rowBytes;
        if (c.twoBit) {
          const int v = ink[i] ? sp.levelTable[ink[i] * sp.classCount + cell] & 3 : 0;
          if (v) line[x >> 2] |= static_cast<BYTE>(v << (6 - 2 * (x & 3))), mask |= 0x2u << i;
        } else if (cell < ink[i]) {
          line[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
          mask |= 0x2u << i;
        }
      }
    }
  }
  return mask;
}

// Byte edges on both sides, clips inside and outside the plane, stretches
// up and down, screens narrower and wider than a byte's pixels, phases.
const Case kCases[] = {
    {"one to one, whole bytes", 64, 8, {0, 0, 64, 8}, {0, 0, 64, 8}, {0, 0, 64, 8}, 64, 8, 16, 16, 0, 0, false, false, false},
    {"odd start and end", 70, 5, {0, 0, 70, 5}, {3, 1, 73, 6}, {0, 0, 100, 10}, 100, 10, 16, 16, 5, 7, false, false, false},
    {"within one byte", 4, 3, {0, 0, 4, 3}, {2, 0, 6, 3}, {0, 0, 8, 3}, 8, 3, 3, 5, 1, 2, false, false, false},
    {"clipped on every side", 90, 12, {0, 0, 90, 12}, {0, 0, 90, 12}, {9, 2, 77, 9}, 90, 12, 7, 9, 4, 1, false, false, false},
    {"clipped by the plane", 90, 12, {0, 0, 90, 12}, {-5, -2, 85, 10}, {-20, -20, 200, 200}, 61, 7, 32, 32, 31, 30, false, false, false},
    {"stretched up", 13, 4, {0, 0, 13, 4}, {1, 0, 120, 17}, {0, 0, 128, 17}, 128, 17, 16, 16, 0, 3, false, false, false},
    {"shrunk, part of the source", 200, 30, {20, 5, 180, 25}, {7, 0, 47, 9}, {0, 0, 64, 9}, 64, 9, 11, 6, 2, 0, false, false, true},
    {"screen one pixel wide", 40, 6, {0, 0, 40, 6}, {0, 0, 40, 6}, {0, 0, 40, 6}, 40, 6, 1, 1, 0, 0, false, false, false},
    {"gray", 77, 9, {0, 0, 77, 9}, {5, 0, 82, 9}, {0, 0, 90, 9}, 90, 9, 16, 16, 3, 3, false, true, false},
    {"two bits", 70, 6, {0, 0, 70, 6}, {1, 0, 71, 6}, {0, 0, 80, 6}, 80, 6, 6, 4, 2, 1, true, false, false},
    {"long runs", 300, 6, {0, 0, 300, 6}, {5, 0, 305, 6}, {0, 0, 320, 6}, 320, 6, 16, 16, 1, 1, false, false, false, 60},
    {"long runs, gray", 300, 6, {0, 0, 300, 6}, {0, 0, 300, 6}, {0, 0, 300, 6}, 300, 6, 8, 8, 0, 0, false, true, true, 40},
    {"two bits, gray, stretched", 20, 3, {0, 0, 20, 3}, {3, 0, 63, 8}, {0, 0, 64, 8}, 64, 8, 5, 3, 0, 0, true, true, true},
    // Clamped at the source's left edge and shrunk: as many columns as the
    // span they cover, yet not one after another.
    {"shrunk over the source's left edge", 10, 3, {-3, 0, 5, 3}, {0, 0, 4, 3}, {0, 0, 8, 3}, 8, 3, 16, 16, 0, 0, false, false, false},
    // Bands tall enough to be converted in pieces of rows on several threads.
    {"tall, in pieces", 701, 90, {0, 0, 701, 90}, {3, 0, 704, 90}, {0, 0, 720, 90}, 720, 90, 16, 16, 5, 2, false, false, false, 9},
    {"tall, stretched, clipped, in pieces", 350, 45, {0, 0, 350, 45}, {-1, -3, 699, 87}, {2, 1, 690, 80}, 700, 85, 13, 11, 3, 4, false, false, true, 3},
    {"narrow and tall, in pieces", 50, 1000, {0, 0, 50, 1000}, {3, 0, 53, 1000}, {0, 0, 56, 1000}, 56, 1000, 16, 16, 0, 7, false, false, false},
    {"two bits, tall, stretched, in pieces", 150, 60, {0, 0, 150, 60}, {1, 0, 451, 120}, {0, 0, 460, 120}, 460, 120, 6, 4, 2, 1, true, false, false},
    {"gray, tall, in pieces", 500, 70, {0, 0, 500, 70}, {0, 0, 500, 70}, {0, 0, 500, 70}, 500, 70, 8, 8, 1, 1, false, true, false, 4},
};

TEST(StrataColourModule, BandConversionFollowsThePixelRule) {
  HMODULE module = LoadStrataModule(u"ZEHSCMSU.DLL");
  ASSERT_NE(module, nullptr);
  auto colour = ze::ProcAddress<PFN_TranslateStretchToBinary>(module, "TranslateStretchRGBBitmapToBinary");
  auto gray = ze::ProcAddress<PFN_TranslateStretchToBinary>(module, "TranslateStretchRGBBitmapToGrayBinary");
  ASSERT_TRUE(colour && gray);
  unsigned seed = 1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const size_t stride = (static_cast<size_t>(c.srcW) * 3 + 3) / 4 * 4;
    const std::vector<BYTE> bits = Source(c, stride, seed++);
    const Screens screens = MakeScreens(c, seed++);
    const DWORD rowBytes = (c.twoBit ? (c.planeW + 3) / 4 : (c.planeW + 7) / 8) + 1;
    // Planes already holding dots (the module ORs), and the same for the rule.
    std::mt19937 rng(seed++);
    std::vector<std::vector<BYTE>> got(4, std::vector<BYTE>(static_cast<size_t>(rowBytes) * c.planeH));
    for (auto& plane : got)
      for (BYTE& v : plane) v = rng() % 4 == 0 ? static_cast<BYTE>(rng()) : 0;
    std::vector<std::vector<BYTE>> want = got;
    StrataPlaneSet set{c.planeW, c.planeH, rowBytes, 4, c.twoBit ? 2u : 1u, 0, {}};
    for (int i = 0; i < 4; ++i) set.planes[i] = got[i].data();
    StrataBitmapHeader h{};
    h.size = 40;
    h.width = c.srcW;
    h.height = c.bottomUp ? c.srcH : -c.srcH;
    h.planes = 1;
    h.bitCount = 24;
    const DWORD mask = (c.gray ? gray : colour)(nullptr, bits.data(), &h, &c.src, &c.dst, &set, &c.clip,
                                                &screens.set, 0);
    EXPECT_EQ(mask, Reference(c, bits, stride, screens.set, want, rowBytes));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], want[i]) << "plane " << i;
  }
  FreeLibrary(module);
}

}  // namespace
