// Stand-in data module of the Strata driver (the data file's InitDataFile1):
// 18 ordered-dither tables (resource type 263, ids 1 to 18, 1284 bytes
// each) and a device-font directory (type 272, id 1). The values are ours,
// made by the documented formulas below. A table is {u16 cell size n
// (here 32), u16 its level count (n * n), n * n thresholds row-major, a
// 256-byte tone ramp}:
//   1..9 (mesh): the 32 x 32 recursive Bayer matrix; the ramp of table k
//        is 255 * (v / 255)^g with g = 0.8 + 0.05 * (k - 1), rounded down;
//   10..18 (line): rows ranked by the bit-reversed row number (a line
//        screen), cells within a row left to right; the ramp of table
//        9 + k is that of mesh table k.
// A threshold of rank r among N cells is (255 * r) / (N - 1).
// Built with ZE_BAD_DITHER (a test module), table 5 is one byte short and the
// font directory holds 79 bytes, one short of its one row.
// The font directory: u32 row count, u32 byte count of rows and names, then
// 72-byte rows {+0 u32 offset of the name from the rows' start, +14 i16
// code page, +20 u32 attributes (0x800 may stand in for TrueType faces,
// 0x80 proportional), the rest zero} followed by the NUL-terminated UTF-16
// names. Helvetica, Times and Courier are the fonts the models' default
// substitutions name; Letter Gothic prints only as itself; Mincho is the
// Japanese-system font (code page 932).

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/ordered_dither.h"
#include "platform/module/resource.h"

namespace {

constexpr UINT kDitherType = 263;
constexpr UINT kFontDirectoryType = 272;
constexpr int kCell = 32;
using Table = std::array<BYTE, 1284>;

BYTE Threshold(int rank) { return ze::RankThreshold(rank, kCell * kCell); }

int BitReverse5(int v) {
  int r = 0;
  for (int i = 0; i < 5; ++i) r |= ((v >> i) & 1) << (4 - i);
  return r;
}

Table Make(int number) {
  Table t{};
  t[0] = kCell;
  t[2] = static_cast<BYTE>((kCell * kCell) & 0xFF);
  t[3] = static_cast<BYTE>((kCell * kCell) >> 8);
  const bool line = number >= 10;
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x)
      t[4 + y * kCell + x] = Threshold(line ? BitReverse5(y) * kCell + x : ze::BayerRank(x, y, 5));
  const double g = 0.8 + 0.05 * ((line ? number - 9 : number) - 1);
  for (int v = 0; v < 256; ++v) t[4 + kCell * kCell + v] = static_cast<BYTE>(255.0 * std::pow(v / 255.0, g));
  return t;
}

const std::array<Table, 18> g_tables = [] {
  std::array<Table, 18> all{};
  for (int i = 0; i < 18; ++i) all[i] = Make(i + 1);
  return all;
}();

[[maybe_unused]] std::vector<BYTE> FontDirectory() {
  struct Font {
    const char16_t* name;
    WORD codePage;
    DWORD attributes;
  };
  const Font fonts[] = {{u"Helvetica", 1252, 0x880}, {u"Times", 1252, 0x880}, {u"Courier", 1252, 0x800},
                        {u"Letter Gothic", 1252, 0}, {u"Mincho", 932, 0x800}};
  const DWORD rows = sizeof fonts / sizeof fonts[0];
  std::vector<BYTE> body(rows * 72);
  for (DWORD i = 0; i < rows; ++i) {
    const DWORD offset = static_cast<DWORD>(body.size());
    std::memcpy(&body[i * 72], &offset, 4);
    std::memcpy(&body[i * 72 + 14], &fonts[i].codePage, 2);
    std::memcpy(&body[i * 72 + 20], &fonts[i].attributes, 4);
    for (const char16_t* p = fonts[i].name;; ++p) {
      body.push_back(static_cast<BYTE>(*p));
      body.push_back(static_cast<BYTE>(*p >> 8));
      if (!*p) break;
    }
  }
  const DWORD bytes = static_cast<DWORD>(body.size());
  std::vector<BYTE> out(8 + body.size());
  std::memcpy(out.data(), &rows, 4);
  std::memcpy(out.data() + 4, &bytes, 4);
  std::memcpy(out.data() + 8, body.data(), body.size());
  return out;
}
#ifdef ZE_BAD_DITHER
// A directory one byte short of its one row.
const std::vector<BYTE> g_fonts = [] {
  std::vector<BYTE> out(8 + 71, 0);
  out[0] = 1;
  out[4] = 71;
  return out;
}();
#else
const std::vector<BYTE> g_fonts = FontDirectory();
#endif

#ifdef ZE_BAD_DITHER
constexpr DWORD kTable5Size = 1283;
#else
constexpr DWORD kTable5Size = 1284;
#endif

#define T(n) {kDitherType, nullptr, n, g_tables[n - 1].data(), n == 5 ? kTable5Size : 1284}
const ZeStringResource kStrings[] = {{1, u"Strata data module 1.0"}};
const ZeDataResource kData[] = {
    T(1), T(2), T(3), T(4), T(5), T(6), T(7), T(8), T(9), T(10), T(11), T(12), T(13), T(14), T(15), T(16), T(17), T(18),
    {kFontDirectoryType, nullptr, 1, g_fonts.data(), static_cast<DWORD>(g_fonts.size())},
};
#undef T

}  // namespace

ZE_DEFINE_RESOURCES(kStrings, kData);
