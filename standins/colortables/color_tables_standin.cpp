// Stand-in colour data-table module: the version string and every table a
// filter's table manager requires, at their exact sizes, with small valid
// dithers. Optional tables exist only as their "LINEAR" entries, which the
// manager uses in place of every missing composed name.
//
// Dither layouts (little-endian 32-bit words):
//   colour 1 bit: header; 4 x {W, H, W*H thresholds}
//   colour 2 bit: header; 4 x {entry code 4, A, B, packed A x B level table
//                 of 2-bit entries, W, H, spare, W*H cells}
//   mono: header and one plane of the same layouts.
// The other tables are zero but for the few constants a colour model reads
// (printer white and the cone matrices in OTHERTBL).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/module/resource.h"

namespace {

constexpr DWORD kOtherTableSize = 392252;
constexpr DWORD kMkkCurveSize = 1028;
constexpr DWORD kDcsFilterSize = 796;
constexpr DWORD kPcaSize = 77888;
constexpr DWORD kDcsConvertSize = 14512;
constexpr DWORD kDcsGradationSize = 64;
constexpr DWORD kDcsTargetSize = 80;
constexpr DWORD kDitherInfoSize = 5;
constexpr DWORD kCcmAdjustSize = 228;
constexpr DWORD kCcmLutSize = 57724;

// The screens of a 600-dpi colour laser printer: clustered round dots in a
// 16 x 16 supercell, so that each plane has 256 levels (a 4 x 4 cell would
// print gradients in 17 flat bands). K and C at 45 degrees (106 lines per
// inch), C's dots between K's; M and Y at 0 degrees (150 lines per inch), Y's
// dots between M's. The cells of a supercell take their turns one threshold
// step at a time, so all dots of a tint grow together.
constexpr DWORD kCell = 16;                   // W = H
constexpr DWORD kLevels = 256;                // B: one row per input level
constexpr DWORD kCellValues = kCell * kCell;  // A: a pixel's rank in its supercell
constexpr DWORD kLevelTableBytes = kCellValues * kLevels * 2 / 8;
constexpr DWORD kPlane1Bit = 8 + kCell * kCell;
constexpr DWORD kPlane2Bit = 12 + kLevelTableBytes + 12 + kCell * kCell;

struct Screen {
  int a, b;        // the dot lattice: (a, b) and (-b, a)
  double dx, dy;   // where the lattice's first dot lies
};
// C, M, Y, K.
constexpr Screen kScreens[4] = {{4, 4, 4, 0}, {4, 0, 0, 0}, {4, 0, 2, 2}, {4, 4, 0, 0}};

// The order in which the pixels of a supercell turn on: ranks 0 to 255.
void ScreenRanks(const Screen& s, BYTE rank[kCellValues]) {
  const double pi = 3.14159265358979323846, det = s.a * s.a + s.b * s.b;
  struct Pixel {
    int cell;
    double spot;
    int index;
  };
  std::vector<Pixel> pixels;
  std::vector<std::pair<int, int>> cells;  // each cell's dot centre, within the supercell
  for (DWORD y = 0; y < kCell; ++y)
    for (DWORD x = 0; x < kCell; ++x) {
      const double px = x + 0.5 - s.dx, py = y + 0.5 - s.dy;
      const double u = (px * s.a + py * s.b) / det, v = (-px * s.b + py * s.a) / det;
      const double cu = std::floor(u), cv = std::floor(v);
      // A round dot: highest at the cell's centre, lowest at its corners.
      const double spot = std::cos(2 * pi * (u - cu - 0.5)) + std::cos(2 * pi * (v - cv - 0.5));
      // The dot's centre within the supercell, in half pixels.
      const double cx = (cu + 0.5) * s.a - (cv + 0.5) * s.b + s.dx, cy = (cu + 0.5) * s.b + (cv + 0.5) * s.a + s.dy;
      const int twice = int(2 * kCell);
      const std::pair<int, int> centre{int(((std::lround(2 * cx) % twice) + twice) % twice),
                                       int(((std::lround(2 * cy) % twice) + twice) % twice)};
      auto found = std::find(cells.begin(), cells.end(), centre);
      if (found == cells.end()) found = cells.insert(cells.end(), centre);
      pixels.push_back({int(found - cells.begin()), spot, int(y * kCell + x)});
    }
  // Cells take their turns in a dispersed order (the Bayer order of their centres).
  auto bayer = [](int x, int y) {
    int v = 0;
    for (int bit = 4; bit >= 0; --bit) v = v << 2 | (((x >> bit) & 1) ^ ((y >> bit) & 1)) << 1 | ((y >> bit) & 1);
    return v;
  };
  std::vector<int> turn(cells.size());
  for (size_t c = 0; c < cells.size(); ++c) {
    int before = 0;
    for (size_t d = 0; d < cells.size(); ++d)
      before += bayer(cells[d].first, cells[d].second) < bayer(cells[c].first, cells[c].second);
    turn[c] = before;
  }
  std::vector<int> within(pixels.size());
  for (size_t p = 0; p < pixels.size(); ++p) {
    int before = 0;
    const Pixel& me = pixels[p];
    for (const Pixel& q : pixels)
      if (q.cell == me.cell && (q.spot > me.spot || (q.spot == me.spot && q.index < me.index))) ++before;
    within[p] = before;
  }
  std::vector<size_t> order(pixels.size());
  for (size_t p = 0; p < order.size(); ++p) order[p] = p;
  std::sort(order.begin(), order.end(), [&](size_t l, size_t r) {
    const int kl = within[l] * int(cells.size()) + turn[size_t(pixels[l].cell)];
    const int kr = within[r] * int(cells.size()) + turn[size_t(pixels[r].cell)];
    return kl != kr ? kl < kr : l < r;
  });
  for (size_t g = 0; g < order.size(); ++g) rank[pixels[order[g]].index] = static_cast<BYTE>(g);
}

// Zero-filled, large enough for every table that has no content of its own.
BYTE g_zeros[kOtherTableSize];
BYTE g_other[kOtherTableSize];
BYTE g_color1[4 + 4 * kPlane1Bit];
BYTE g_color2[4 + 4 * kPlane2Bit];
BYTE g_mono1[4 + kPlane1Bit];
BYTE g_mono2[4 + kPlane2Bit];
BYTE g_mkk[kMkkCurveSize];
// Plane flag bytes: the low byte is the JBIG adaptive-template offset of the
// plane. Offsets 1 to 4 would put the AT pixel on a pixel the two-line
// template already holds; plane 0 uses a moved AT pixel clear of them.
const BYTE kDitherInfo[kDitherInfoSize] = {8, 0, 0, 0, 0};

BYTE* Put32(BYTE* at, DWORD v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(v >> (8 * i));
  return at + 4;
}

void PutFloat(BYTE* at, float f) {
  DWORD v;
  std::memcpy(&v, &f, 4);
  Put32(at, v);
}

// Thresholds 1 to 255: input v prints about v / 255 of the supercell.
BYTE* Plane1Bit(BYTE* at, const Screen& screen) {
  BYTE rank[kCellValues];
  ScreenRanks(screen, rank);
  at = Put32(Put32(at, kCell), kCell);
  for (DWORD i = 0; i < kCellValues; ++i) *at++ = static_cast<BYTE>((rank[i] + 0.5) * 255 / kCellValues + 1);
  return at;
}

// Each cell value is a pixel's rank; as the input grows past a pixel's turn
// its level climbs from 0 to 3, so a dot grows by one partial pixel at a time.
BYTE* Plane2Bit(BYTE* at, const Screen& screen) {
  BYTE rank[kCellValues];
  ScreenRanks(screen, rank);
  at = Put32(Put32(Put32(at, 4), kCellValues), kLevels);
  for (DWORD v = 0; v < kLevels; ++v) {
    const double amount = v * double(kCellValues) / (kLevels - 1);
    for (DWORD c = 0; c < kCellValues; c += 4) {
      BYTE packed = 0;
      for (DWORD j = 0; j < 4; ++j) {
        const long level = std::clamp(std::lround(3 * (amount - double(c + j)) - 0.5), 0L, 3L);
        packed = static_cast<BYTE>(packed << 2 | level);
      }
      *at++ = packed;
    }
  }
  at = Put32(Put32(Put32(at, kCell), kCell), 0);
  for (DWORD i = 0; i < kCellValues; ++i) *at++ = rank[i];
  return at;
}

struct Builder {
  Builder() {
    BYTE* at = Put32(g_color1, 1);
    for (const Screen& screen : kScreens) at = Plane1Bit(at, screen);
    at = Put32(g_color2, 1);
    for (const Screen& screen : kScreens) at = Plane2Bit(at, screen);
    Plane1Bit(Put32(g_mono1, 1), kScreens[3]);
    Plane2Bit(Put32(g_mono2, 1), kScreens[3]);
    // An identity output curve: 257 little-endian words 0..65535 in steps.
    for (DWORD i = 0; i < kMkkCurveSize / 4; ++i) Put32(g_mkk + 4 * i, i * 256);
    // D50 white and identity cone matrices.
    PutFloat(g_other + 256, 0.9642f), PutFloat(g_other + 260, 1.0f), PutFloat(g_other + 264, 0.8249f);
    for (int m = 0; m < 2; ++m)
      for (int i = 0; i < 3; ++i) PutFloat(g_other + 55664 + 36 * m + 16 * i, 1.0f);
  }
};
const Builder g_builder;

#define TABLE(name, data, size) {RT_RCDATA_ID, u##name, 0, data, size}

const ZeStringResource kStrings[] = {{1, u"1.0.3.X"}};

const ZeDataResource kData[] = {
    TABLE("MKK1_OUT3", g_mkk, kMkkCurveSize),
    TABLE("MKK2_OUT3", g_mkk, kMkkCurveSize),
    TABLE("MKK1_OUT4", g_mkk, kMkkCurveSize),
    TABLE("MKK2_OUT4", g_mkk, kMkkCurveSize),
    TABLE("OTHERTBL", g_other, kOtherTableSize),
    TABLE("DCSFILTER_LINEAR", g_zeros, kDcsFilterSize),
    TABLE("PCASR_LINEAR", g_zeros, kPcaSize),
    TABLE("PCACU_LINEAR", g_zeros, kPcaSize),
    TABLE("DCSCONVERT_LINEAR", g_zeros, kDcsConvertSize),
    TABLE("DCSGRD_LINEAR", g_zeros, kDcsGradationSize),
    TABLE("DCSTRG_LINEAR", g_zeros, kDcsTargetSize),
    TABLE("DITHER_PAP_HIGH_1BIT_BST", g_color1, sizeof g_color1),
    TABLE("DITHER_PAP_NORM_1BIT_BST", g_color1, sizeof g_color1),
    TABLE("DITHER_PAP_NORM_2BIT_BST", g_color2, sizeof g_color2),
    TABLE("DITHERMONO_PAP_HIGH_1BIT_BST", g_mono1, sizeof g_mono1),
    TABLE("DITHERMONO_PAP_NORM_1BIT_BST", g_mono1, sizeof g_mono1),
    TABLE("DITHERMONO_PAP_NORM_2BIT_BST", g_mono2, sizeof g_mono2),
    TABLE("TAUX_LINEAR", kDitherInfo, kDitherInfoSize),
    TABLE("CCMNT", g_zeros, kCcmAdjustSize),
    TABLE("CCMNV", g_zeros, kCcmAdjustSize),
    TABLE("CCMLUT3_PAP_HIGH_1BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_HIGH_1BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_NORM_1BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_NORM_1BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_NORM_2BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT3_PAP_NORM_2BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_HIGH_1BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_HIGH_1BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_NORM_1BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_NORM_1BIT_BST_MKK2", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_NORM_2BIT_BST_MKK1", g_zeros, kCcmLutSize),
    TABLE("CCMLUT4_PAP_NORM_2BIT_BST_MKK2", g_zeros, kCcmLutSize),
};

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);
