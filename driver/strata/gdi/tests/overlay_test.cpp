// The overlay DIB: its check against its size, its half turn against
// netpbm's pamflip on fixtures netpbm's ppmtobmp writes, and where its ink
// lands on the planes (bands, 300-dpi halving, the long-edge back side, the
// right limit, columns and rows off the plane).

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/gdi/overlay.h"
#include "driver/strata/gdi/tests/device_page.h"
#include "platform/base/little_endian.h"

namespace {

using namespace ze::testing;
using Bytes = std::vector<BYTE>;

// Pixels are packed three bytes each with no row padding, so px holds 3 * w * h bytes and two
// pictures compare with a plain vector comparison.
struct Rgb {
  LONG w = 0, h = 0;
  Bytes px;  // RGB, top row first
};

// mkdtemp replaces the X's in tmpl in place, hence the writable array. The destructor removes the
// whole tree, so the fixtures also go when an ASSERT leaves the test early.
struct Dir {
  std::string path;
  Dir() {
    char tmpl[] = "/tmp/ze_strata_overlay_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~Dir() { std::filesystem::remove_all(path); }
};

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WritePpm(const std::string& path, const Rgb& im) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << im.w << " " << im.h << "\n255\n";
  out.write(reinterpret_cast<const char*>(im.px.data()), static_cast<std::streamsize>(im.px.size()));
}

// The %n conversion is not counted by sscanf, so a full header yields 3. The pixels start one byte
// past it, after the single whitespace that ends a P6 header. A bad header gives an empty picture,
// which then fails the comparison.
Rgb ReadPpm(const Bytes& b) {
  Rgb im;
  int max = 0, consumed = 0;
  if (std::sscanf(reinterpret_cast<const char*>(b.data()), "P6 %d %d %d%n", &im.w, &im.h, &max, &consumed) != 3)
    return {};
  im.px.assign(b.begin() + consumed + 1, b.end());
  return im;
}

// A tool that is not installed makes the shell exit non-zero, so it counts as a failure here too.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// The DIB's pixels as RGB, top row first.
Rgb Pixels(const OverlayDib& d, const BYTE* bits) {
  Rgb im{d.width, d.height, {}};
  for (LONG y = 0; y < d.height; ++y) {
    // Rows stored bottom-up are fetched from the end: with height 5, y = 0 reads stored row 4.
    const BYTE* row = bits + static_cast<size_t>(d.topDown ? y : d.height - 1 - y) * d.rowBytes;
    for (LONG x = 0; x < d.width; ++x) {
      const BYTE* bgr;
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5. At four
      // bits the even x takes the high nibble. Palette entries are four bytes, blue first.
      if (d.bitsPerPixel == 1) bgr = d.palette + 4 * ((row[x >> 3] >> (7 - (x & 7))) & 1);
      else if (d.bitsPerPixel == 4) bgr = d.palette + 4 * ((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
      else if (d.bitsPerPixel == 8) bgr = d.palette + 4 * row[x];
      else bgr = row + static_cast<size_t>(x) * (d.bitsPerPixel / 8);
      im.px.insert(im.px.end(), {bgr[2], bgr[1], bgr[0]});
    }
  }
  return im;
}

// A picture of `colours` colours (2 for one bit a pixel, 16 for four...).
Rgb Picture(LONG w, LONG h, int colours, unsigned seed) {
  // The fixed seed repeats the same picture on each run, so a failing case can be reproduced.
  std::mt19937 rng(seed);
  std::vector<std::array<BYTE, 3>> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back({static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), static_cast<BYTE>(rng())});
  Rgb im{w, h, {}};
  for (LONG i = 0; i < w * h; ++i) {
    // Colours are drawn at random, so a small picture need not use the whole palette.
    const auto& c = palette[rng() % palette.size()];
    im.px.insert(im.px.end(), c.begin(), c.end());
  }
  return im;
}

// A 32-bit DIB of the picture, bottom-up (netpbm writes none).
Bytes Dib32(const Rgb& im) {
  // No row padding is needed, as four-byte pixels always end on a four-byte boundary. Header
  // fields not stored below stay zero, which includes the compression field: uncompressed.
  Bytes d(40 + static_cast<size_t>(im.w) * 4 * im.h, 0);
  ze::StoreLe<uint32_t>(d.data(), 40);
  ze::StoreLe<int32_t>(d.data() + 4, im.w);
  ze::StoreLe<int32_t>(d.data() + 8, im.h);
  ze::StoreLe<uint16_t>(d.data() + 12, 1);
  ze::StoreLe<uint16_t>(d.data() + 14, 32);
  for (LONG y = 0; y < im.h; ++y)
    for (LONG x = 0; x < im.w; ++x) {
      // The positive height means bottom-up, so picture row 0 goes into the last stored row. The
      // fourth byte of each pixel stays 0.
      BYTE* px = d.data() + 40 + (static_cast<size_t>(im.h - 1 - y) * im.w + x) * 4;
      const BYTE* rgb = im.px.data() + (static_cast<size_t>(y) * im.w + x) * 3;
      px[0] = rgb[2], px[1] = rgb[1], px[2] = rgb[0];
    }
  return d;
}

// The fixture is first read back through Pixels, so a fault in the fixture or the reader shows up
// apart from one in the turn. The widths cover rows that end inside a byte (13 at one bit, 7 at
// four) and one that fills its words exactly (32).
TEST(StrataOverlay, TurnedHalfAgainstPamflip) {
  Dir dir;
  struct Case {
    int bpp, colours;
    LONG w, h;
  } cases[] = {{1, 2, 13, 5}, {1, 2, 32, 3}, {4, 16, 7, 4}, {4, 12, 10, 3}, {8, 200, 9, 6}, {24, 0, 5, 4}, {32, 0, 3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpp) + " bpp " + std::to_string(c.w) + "x" + std::to_string(c.h));
    // Cases with 0 colours have no colour table and draw from about a million random ones instead.
    const Rgb im = Picture(c.w, c.h, c.colours ? c.colours : 1 << 20, static_cast<unsigned>(c.w * 7 + c.bpp));
    const std::string ppm = dir.path + "/in.ppm", bmp = dir.path + "/in.bmp", turned = dir.path + "/turned.ppm";
    WritePpm(ppm, im);
    Bytes dib;
    if (c.bpp == 32) {
      dib = Dib32(im);
    } else {
      ASSERT_TRUE(Shell("ppmtobmp -windows -bpp=" + std::to_string(c.bpp) + " " + ppm + " > " + bmp + " 2>/dev/null"));
      const Bytes file = ReadAll(bmp);
      // 54 is the 14-byte file header plus the 40-byte info header. The depth read next sits at
      // offset 14 within the latter, so at 28 in the file.
      ASSERT_GT(file.size(), 54u);
      ASSERT_EQ(ze::LoadLe<uint16_t>(file.data() + 28), c.bpp) << "netpbm chose another depth";
      // The DIB the escape delivers: the file without its 14-byte header,
      // the colour table padded to the full table of its depth.
      const uint32_t bitsAt = ze::LoadLe<uint32_t>(file.data() + 10);
      dib.assign(file.begin() + 14, file.begin() + bitsAt);
      // This must come before the rows are appended, because they have to follow the full table:
      // at four bits they start at 40 + 64 = 104, even for the 12-colour picture.
      if (c.bpp <= 8) dib.resize(40 + 4 * (size_t{1} << c.bpp), 0);
      dib.insert(dib.end(), file.begin() + bitsAt, file.end());
    }
    ASSERT_TRUE(Shell("pamflip -r180 " + ppm + " > " + turned + " 2>/dev/null"));
    OverlayDib d;
    ASSERT_TRUE(CheckOverlayDib(dib.data(), dib.size(), &d));
    EXPECT_EQ(Pixels(d, d.bits).px, im.px) << "the fixture reads back";
    const Bytes out = TurnDib180(d);
    ASSERT_EQ(out.size(), d.rowBytes * static_cast<size_t>(d.height));
    // The turned rows are read with the descriptor of the source, so TurnDib180 has to keep its
    // row order, stride, depth and palette indices.
    EXPECT_EQ(Pixels(d, out.data()).px, ReadPpm(ReadAll(turned)).px);
  }
}

// A one-bit DIB of black pixels where `ink` says, white elsewhere; top-down.
Bytes InkDib(LONG w, LONG h, const std::function<bool(LONG, LONG)>& ink) {
  // Rows are rounded up to four bytes: a width of 40 gives 71 / 32 = 2 words, 8 bytes. The 48
  // bytes ahead of them are the header and two palette entries.
  const size_t row = (static_cast<size_t>(w) + 31) / 32 * 4;
  Bytes d(48 + row * h, 0);
  ze::StoreLe<uint32_t>(d.data(), 40);
  ze::StoreLe<int32_t>(d.data() + 4, w);
  ze::StoreLe<int32_t>(d.data() + 8, -h);
  ze::StoreLe<uint16_t>(d.data() + 12, 1);
  ze::StoreLe<uint16_t>(d.data() + 14, 1);
  d[44] = d[45] = d[46] = 0xFF;  // entry 1 white: zero bits are ink
  // Only pixels without ink get their bit set. Padding bits past the width stay zero, the ink
  // value, so only the width tells where a row's picture ends.
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x)
      if (!ink(x, y)) d[48 + row * y + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
  return d;
}

// The good DIB is 48 + 8 rows of 4 = 80 bytes, and each case breaks one thing. A height of 9
// either way would need 84 bytes, adding 31 to the huge width overflows 32 bits, and INT32_MIN has
// no positive counterpart.
TEST(StrataOverlay, DamagedDibsAreNoOverlay) {
  const Bytes good = InkDib(16, 8, [](LONG, LONG) { return true; });
  auto edit = [&](size_t at, int32_t v, size_t keep = 0) {
    Bytes b = good;
    ze::StoreLe<int32_t>(b.data() + at, v);
    if (keep) b.resize(keep);
    return b;
  };
  const struct {
    const char* what;
    Bytes dib;
  } cases[] = {
      {"short header", Bytes(good.begin(), good.begin() + 39)},
      {"short colour table", Bytes(good.begin(), good.begin() + 44)},
      {"header of another size", edit(0, 108)},
      {"height past the data", edit(8, -9)},
      {"bottom-up height past the data", edit(8, 9)},
      {"huge width", edit(4, 0x7FFFFFFF)},
      {"negative width", edit(4, -16)},
      {"huge height", edit(8, INT32_MIN)},
      {"no rows", edit(8, 0)},
      {"16 bits a pixel", edit(14, 16)},
      {"compressed", edit(16, 1)},
      {"rows cut short", Bytes(good.begin(), good.end() - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OverlayDib d;
    EXPECT_FALSE(CheckOverlayDib(c.dib.data(), c.dib.size(), &d));
    // Through the merge: no overlay, planes untouched.
    Page page(false, 64, 16);
    // The page borrows the vector's bytes. The field is cleared at the end of the pass so that the
    // page is not torn down still pointing at them.
    page->overlayDib = StoredBlock{const_cast<BYTE*>(c.dib.data()), static_cast<DWORD>(c.dib.size())};
    OverlayTarget t{{page->pagePlanes[0], page->pagePlanes[1], page->pagePlanes[2], page->pagePlanes[3]},
                    page->bytesPerLine, false};
    EXPECT_FALSE(MergeOverlayPage(page.p.get(), {0, 0, 64, 16}, t));
    EXPECT_EQ(page.Snapshot(3), Bytes(page->pagePlaneBytes, 0));
    page->overlayDib = {};
  }
  OverlayDib d;
  // The unedited DIB passes, which ties each refusal above to its edit.
  EXPECT_TRUE(CheckOverlayDib(good.data(), good.size(), &d));
}

using Points = std::set<std::pair<LONG, LONG>>;

// Comparing sets of positions catches stray pixels as well as missing ones.
Points KInk(const Page& page) {
  Points out;
  for (LONG y = 0; y < page.height; ++y)
    for (LONG x = 0; x < page.width; ++x)
      if (page.Bit(3, x, y)) out.insert({x, y});
  return out;
}

// The L also carries its top right pixel, so the far column of the first row is checked too. Each
// expected set is worked out from the geometry alone, on a 128 x 32 page.
TEST(StrataOverlay, WhereTheInkLands) {
  // An L: the left column and the bottom row of a w x h overlay.
  auto l = [](LONG w, LONG h) { return [w, h](LONG x, LONG y) { return x == 0 || y == h - 1 || (x == w - 1 && y == 0); }; };
  struct Case {
    const char* what;
    LONG w, h, x, y;
    bool halved, backSide;
    LONG rightLimit;
    bool solid;  // every pixel ink, else the L
    std::function<Points(LONG, LONG)> want;  // from the page's size
  } cases[] = {
      {"at its offsets", 16, 8, 20, 3, false, false, 128, false,
       [&](LONG, LONG) {
         Points p;
         for (LONG y = 0; y < 8; ++y)
           for (LONG x = 0; x < 16; ++x)
             if (l(16, 8)(x, y)) p.insert({20 + x, 3 + y});
         return p;
       }},
      {"x = -5: the columns left of the plane cut off", 16, 8, -5, 2, false, false, 128, false,
       [&](LONG, LONG) {
         // Overlay column 5 lands on plane column 0. The L's left column is lost, while its bottom
         // row and the top right pixel, now at x = 10, remain.
         Points p;
         for (LONG y = 0; y < 8; ++y)
           for (LONG x = 5; x < 16; ++x)
             if (l(16, 8)(x, y)) p.insert({x - 5, 2 + y});
         return p;
       }},
      {"the right limit cuts at its byte", 40, 4, 10, 1, false, false, 20, false,
       [&](LONG, LONG) {
         // The limit 20 falls inside the byte of columns 16 to 23, and that byte is still written
         // whole. From x = 10 this keeps 14 overlay columns, the last at 23.
         Points p;
         for (LONG y = 0; y < 4; ++y)
           for (LONG x = 0; x < 14; ++x)
             if (l(40, 4)(x, y)) p.insert({10 + x, 1 + y});
         return p;
       }},
      {"300 dpi: half size at half the offsets", 32, 16, 40, 20, true, false, 128, true,
       [&](LONG, LONG) {
         // The overlay is solid, so the result does not depend on which source pixels the halving
         // picks.
         Points p;
         for (LONG y = 0; y < 8; ++y)
           for (LONG x = 0; x < 16; ++x) p.insert({20 + x, 10 + y});
         return p;
       }},
      {"the long-edge back side: turned into the opposite corner", 16, 8, 0, 0, false, true, 128, false,
       [&](LONG W, LONG H) {
         // The half turn sends (0, 7), the corner of the L, to (127, 24).
         Points p;
         for (LONG y = 0; y < 8; ++y)
           for (LONG x = 0; x < 16; ++x)
             if (l(16, 8)(x, y)) p.insert({W - 1 - x, H - 1 - y});
         return p;
       }},
      {"a back side overlay taller than the page keeps its rows on it", 16, 40, 0, 0, false, true, 128, false,
       [&](LONG W, LONG H) {
         // Overlay row 31 lands on page row 0 and rows 32 to 39 fall off the top, the L's bottom
         // row among them.
         Points p;
         for (LONG y = 0; y < 40; ++y)
           for (LONG x = 0; x < 16; ++x)
             if (l(16, 40)(x, y) && H - 1 - y >= 0) p.insert({W - 1 - x, H - 1 - y});
         return p;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(false, 128, 32);
    const Bytes dib = c.solid ? InkDib(c.w, c.h, [](LONG, LONG) { return true; }) : InkDib(c.w, c.h, l(c.w, c.h));
    page->overlayDib = StoredBlock{const_cast<BYTE*>(dib.data()), static_cast<DWORD>(dib.size())};
    page->overlayX = c.x, page->overlayY = c.y;
    page->printableWidth = 128, page->printableLength = 32;
    if (c.halved) page->devmode.pub.dmYResolution.set(300);
    // The back side cases set both fields; a dmDuplex of 2 is DMDUP_VERTICAL, binding on the long
    // edge.
    if (c.backSide) page->duplexSide = 0x20000, page->devmode.pub.dmDuplex.set(2);
    OverlayTarget t{{page->pagePlanes[0], page->pagePlanes[1], page->pagePlanes[2], page->pagePlanes[3]},
                    page->bytesPerLine, false};
    ASSERT_TRUE(MergeOverlayPage(page.p.get(), {0, 0, c.rightLimit, 32}, t));
    EXPECT_EQ(KInk(page), c.want(128, 32));
    page->overlayDib = {};
  }
  // 100 lines at y = 250 over the bands [0, 256) and [256, 512): rows 0 to 5
  // end the first band, rows 6 to 99 start the second.
  Page page(false, 64, 256);
  // One pixel a row, at column row % 8, so a band that starts from the wrong overlay row shows a
  // shifted diagonal.
  const Bytes dib = InkDib(8, 100, [](LONG x, LONG y) { return x == y % 8; });
  page->overlayDib = StoredBlock{const_cast<BYTE*>(dib.data()), static_cast<DWORD>(dib.size())};
  page->overlayX = 16, page->overlayY = 250;
  OverlayTarget t{{page->pagePlanes[0], page->pagePlanes[1], page->pagePlanes[2], page->pagePlanes[3]},
                  page->bytesPerLine, false};
  for (LONG band : {0, 256}) {
    // Both bands use the same plane memory, so the first band's ink must be cleared before the
    // second is compared.
    std::memset(page->pagePlanes[3], 0, page->pagePlaneBytes);
    ASSERT_TRUE(MergeOverlayBand(page.p.get(), band, band + 256, 64, t));
    Points want;
    // Plane rows count from the top of the band: overlay row 6 is page row 256, so in the second
    // band it lands at (22, 0).
    for (LONG row = 0; row < 100; ++row)
      if (250 + row >= band && 250 + row < band + 256) want.insert({16 + row % 8, 250 + row - band});
    EXPECT_EQ(KInk(page), want) << "band " << band;
  }
  page->overlayDib = {};
}

}  // namespace
