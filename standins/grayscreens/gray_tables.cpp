// Stand-in gray-table module of the PCL driver: three halftone screen
// records (resource type 263, ids 1 to 3) that the model data copies into
// its common tables. Each record is {u16 width, u16 height in cells, a
// 256-byte tone ramp, a width x height threshold matrix}; the values are
// ours, made by the documented formulas below:
//   1: 16 x 16 dispersed-dot (recursive Bayer) screen, linear ramp;
//   2: 8 x 8 clustered-dot screen, cells ranked by their distance from the
//      centre (ties by angle order of the row-major index), ramp 255 *
//      (v / 255)^1.1 rounded down (a little lighter in the midtones);
//   3: 8 x 8 line screen, rows ranked 0 4 2 6 1 5 3 7 and cells within a
//      row left to right, linear ramp.
// A threshold t of rank r among n cells is (255 * r) / (n - 1).

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/base/types.h"
#include "platform/gdi/ordered_dither.h"
#include "platform/module/resource.h"

namespace {

constexpr UINT kGrayTableType = 263;
using Record = std::array<BYTE, 516>;

void Header(Record& r, int width, int height) {
  r[0] = static_cast<BYTE>(width);
  r[1] = 0;
  r[2] = static_cast<BYTE>(height);
  r[3] = 0;
}

BYTE Threshold(int rank, int cells) { return ze::RankThreshold(rank, cells); }

Record Bayer16() {
  Record r{};
  Header(r, 16, 16);
  for (int v = 0; v < 256; ++v) r[4 + v] = static_cast<BYTE>(v);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) r[260 + y * 16 + x] = Threshold(ze::BayerRank(x, y, 4), 256);
  return r;
}

Record Clustered8() {
  Record r{};
  Header(r, 8, 8);
  for (int v = 0; v < 256; ++v) r[4 + v] = static_cast<BYTE>(255.0 * std::pow(v / 255.0, 1.1));
  std::array<int, 64> order;
  for (int i = 0; i < 64; ++i) order[i] = i;
  auto distance = [](int i) {
    double dx = i % 8 - 3.5, dy = i / 8 - 3.5;
    return dx * dx + dy * dy;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
  for (int rank = 0; rank < 64; ++rank) r[260 + order[rank]] = Threshold(rank, 64);
  return r;
}

Record Lines8() {
  Record r{};
  Header(r, 8, 8);
  for (int v = 0; v < 256; ++v) r[4 + v] = static_cast<BYTE>(v);
  const int rowRank[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) r[260 + y * 8 + x] = Threshold(rowRank[y] * 8 + x, 64);
  return r;
}

const Record g_tables[3] = {Bayer16(), Clustered8(), Lines8()};

const ZeStringResource kStrings[] = {{1, u"Gray tables 1.0"}};
const ZeDataResource kData[] = {
    {kGrayTableType, nullptr, 1, g_tables[0].data(), 516},
    {kGrayTableType, nullptr, 2, g_tables[1].data(), 516},
    {kGrayTableType, nullptr, 3, g_tables[2].data(), 516},
};

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);
