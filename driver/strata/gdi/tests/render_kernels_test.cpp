// The device-surface drawing against references computed here: the RopCode
// table against the ROP3 truth table, fills and blits against a per-pixel
// model of the page planes, the turning routines against netpbm's pamflip.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/strata/gdi/blits.h"
#include "driver/strata/gdi/brushes.h"
#include "driver/strata/gdi/escapes.h"
#include "driver/strata/gdi/lines.h"
#include "driver/strata/gdi/modules.h"
#include "driver/strata/gdi/pdev.h"
#include "driver/strata/gdi/render.h"
#include "driver/strata/gdi/screens.h"
#include "driver/strata/gdi/tests/device_page.h"
#include "driver/strata/gdi/turning.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_paths.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"

namespace {

using namespace ze::testing;

// The ROP3 truth table: bit (P << 2 | S << 1 | D) of the index, as GDI
// numbers it (P = 0xF0, S = 0xCC, D = 0xAA).
bool Rop3Bit(BYTE rop3, bool p, bool s, bool d) { return (rop3 >> ((p ? 4 : 0) | (s ? 2 : 0) | (d ? 1 : 0))) & 1; }
// Ink sense: ink = NOT rop3(NOT P, NOT S, NOT D).
bool InkOf(BYTE rop3, bool p, bool s, bool d) { return !Rop3Bit(rop3, !p, !s, !d); }

// A RopCode combines the destination with one other operand, brush or source, so a ROP3 that reads
// both gets code 0. That leaves 16 without P and 16 without S, less the 4 that use neither and
// were counted twice: 28.
TEST(StrataRopCodes, EveryRop3AgainstItsTruthTable) {
  int served = 0;
  for (int rop = 0; rop < 256; ++rop) {
    const BYTE r = static_cast<BYTE>(rop);
    // An operand matters if flipping it changes the table. Flipping P moves the index by 4, so the
    // two nibbles are compared: 0xF0 differs in all four bits and uses P. Flipping S moves it by
    // 2, hence the shift by 2 and the mask 0x33.
    const bool usesP = ((r >> 4) ^ r) & 0x0F, usesS = ((r >> 2) ^ r) & 0x33;
    const BYTE code = Rop3ToRopCode(r);
    EXPECT_EQ(code != 0, !(usesP && usesS)) << std::hex << rop;
    if (!code) continue;
    ++served;
    // The bits in 0x33 are set only for codes that need the old destination, so they tell whether
    // a drawing has to read before it writes.
    EXPECT_EQ((code & 0x33) != 0, (((r >> 1) ^ r) & 0x55) != 0) << "reads D exactly when the ROP does " << std::hex << rop;
    for (int v = 0; v < 8; ++v) {
      const bool p = v & 4, s = v & 2, d = v & 1;
      // Bit 0x80 of the code says that its one operand is the brush; without it the operand is the
      // source.
      const bool x = (code & 0x80) ? p : s;
      const bool got = RopByte(code, x ? 0xFF : 0, d ? 0xFF : 0) & 1;
      EXPECT_EQ(got, InkOf(r, p, s, d)) << std::hex << rop << " P" << p << " S" << s << " D" << d;
    }
  }
  EXPECT_EQ(served, 28);
  // The bytes change places: the ROP4 keeps the foreground 0xF0 low, the pair keeps its code 0x84
  // high, and 0x0A for the background 0xAA goes low.
  EXPECT_EQ(RopPairOf(0xAAF0), 0x840A);
}

// The count is (right >> 3) - (left >> 3) + 1, so a right edge on a byte boundary counts one more
// byte with a last mask of 0: 0..8 gives 2 bytes. That byte holds no pixel of the span. When all
// lies in one byte, the first mask is already cut on both sides: 3..5 gives 0x1F & 0xF8 = 0x18.
TEST(StrataRopCodes, SpanMasksAtByteEdges) {
  struct Case {
    LONG left, right, bytes;
    BYTE first, last;
  } cases[] = {
      {0, 8, 2, 0xFF, 0x00},  {0, 16, 3, 0xFF, 0x00}, {3, 5, 1, 0x18, 0xF8}, {5, 16, 3, 0x07, 0x00},
      {7, 9, 2, 0x01, 0x80},  {8, 9, 1, 0x80, 0x80},  {0, 1, 1, 0x80, 0x80}, {12, 24, 3, 0x0F, 0x00},
  };
  for (const Case& c : cases) {
    const SpanMasks m = SpanMasksOf(c.left, c.right);
    EXPECT_EQ(m.bytes, c.bytes) << c.left << ".." << c.right;
    EXPECT_EQ(m.first, c.first) << c.left << ".." << c.right;
    EXPECT_EQ(m.last, c.last) << c.left << ".." << c.right;
  }
}

// Solid colours are realised without a BRUSHOBJ, with the colour packed into the style argument.
// The test follows one colour through a miss and a hit, then fills the cache past its 128 entries
// to see which one leaves.
TEST(StrataBrushes, SolidColoursThroughTheCacheAndItsOrder) {
  Page page(true);
  // The counter is global, so it is cleared before the first realisation; a later value of 1 then
  // means one conversion in this test.
  g_colourCalls = 0;
  auto* a = static_cast<StrataBrush*>(RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, kDitherColour | 0x0000FF));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->inkFlags, 0x4u | 0x8u) << "red is magenta and yellow";
  EXPECT_EQ(a->inkLevels[1], 255);
  EXPECT_EQ(g_colourCalls, 1);
  // The tile is copied out before the second call, so the comparison does not rest on the first
  // brush keeping its contents.
  const std::vector<BYTE> tile(a->Tile(1), a->Tile(1) + a->tileSizes[1]);
  auto* b = static_cast<StrataBrush*>(RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, kDitherColour | 0x0000FF));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(g_colourCalls, 1) << "the second realisation comes from the cache";
  EXPECT_EQ(std::vector<BYTE>(b->Tile(1), b->Tile(1) + b->tileSizes[1]), tile);
  EXPECT_EQ(page->brushCache->hits, 1);

  // 128 more colours: the 129th distinct one replaces the least recently
  // used (red was used last of the first two, so colour 1 goes first).
  for (ULONG c = 1; c <= 128; ++c)
    ASSERT_NE(RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, kDitherColour | (c << 8)), nullptr);
  EXPECT_EQ(page->brushCache->count, 128);
  BrushCache* cache = page->brushCache;
  // order runs from the most to the least recently used, so the last colour realised stands in
  // front.
  EXPECT_EQ(cache->order[0]->key, 128u << 8);
  bool redKept = false, firstKept = false;
  // Red was last asked for before the 128 greens, so it is the one entry pushed out, and green 1
  // is still there.
  for (LONG i = 0; i < cache->count; ++i) redKept |= cache->order[i]->key == 0x0000FF, firstKept |= cache->order[i]->key == 1u << 8;
  EXPECT_FALSE(redKept) << "red was the least recently used";
  EXPECT_TRUE(firstKept);
  // A hit moves its entry to the front.
  RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, kDitherColour | (5u << 8));
  EXPECT_EQ(cache->order[0]->key, 5u << 8);
  // The hit only moves an entry: the former first one slides to second place and nothing is
  // dropped.
  EXPECT_EQ(cache->order[1]->key, 128u << 8);
}

TEST(StrataBrushes, AllInkMonoLevelsPalettesAndPatterns) {
  {
    Page page(true);
    // 0xC0000000 is the solid-colour bit 0x80000000 plus the request for ink in all planes. The
    // colour bits are 0, yet C, M and Y must be full as well, which ordinary black does not do.
    auto* b = static_cast<StrataBrush*>(RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, 0xC0000000));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->styleWord, 0x80000000u) << "the all-ink request is cleared once served";
    for (int t = 0; t < 4; ++t) {
      EXPECT_EQ(b->inkLevels[t], 255);
      for (DWORD i = 0; i < b->tileSizes[t]; ++i) ASSERT_EQ(b->Tile(t)[i], 0xFF);
    }
  }
  {
    Page page(false);
    // On a mono page a colour becomes a level of plane 3 alone. White is level 0 and leaves
    // inkFlags at 0; black is level 255 and sets 0x10, the bit for plane 3.
    auto* white = static_cast<StrataBrush*>(RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, kDitherColour | 0xFFFFFF));
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->inkLevels[3], 0);
    EXPECT_EQ(white->inkFlags, 0u);
    auto* black = static_cast<StrataBrush*>(RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, kDitherColour));
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->inkLevels[3], 255);
    EXPECT_EQ(black->inkFlags, 0x10u);
  }
  {
    // A 1-bpp pattern with two palette entries is keyed on the first with
    // bit 31; a 16-bpp pattern is kept at 24 bpp.
    Page page(true);
    // Rows are 4 bytes apart, so the 0x55 at index 4 begins the second row.
    BYTE rows[8 * 4] = {0xAA, 0, 0, 0, 0x55};
    SURFOBJ pattern{};
    pattern.sizlBitmap = {8, 8};
    pattern.iBitmapFormat = BMF_1BPP;
    pattern.lDelta = 4;
    pattern.pvBits = pattern.pvScan0 = rows;
    ULONG table[2] = {0x0000FF, 0xFFFFFF};
    XLATEOBJ xlate{7, XO_TABLE, PAL_INDEXED, PAL_RGB, 2, table};
    BRUSHOBJ bo{0xFFFFFFFF, nullptr, 0};
    ze::gdi::SetBrushTarget(&bo, &page.so);
    // GDI's allocation is not at hand here: realise without the BRUSHOBJ.
    auto* b = static_cast<StrataBrush*>(RealizeStrataBrush(nullptr, &page.so, &pattern, nullptr, &xlate, HS_DDI_MAX));
    ASSERT_NE(b, nullptr);
    bool keyed = false;
    // Bit 31 keeps the pattern's key apart from the solid colour with the same RGB value, which
    // would otherwise find the wrong entry.
    for (LONG i = 0; i < page->brushCache->count; ++i) keyed |= page->brushCache->order[i]->key == (0x0000FFu | 0x80000000u);
    EXPECT_TRUE(keyed);
    EXPECT_EQ(b->paletteCount, 2u);
    EXPECT_EQ(b->PatternRows()[0], 0xAA);
    EXPECT_EQ(b->PatternRows()[4], 0x55);

    WORD px16[8 * 8];
    // Each pixel holds its own index, so a pixel that lands in the wrong place shows up by its
    // value.
    for (int i = 0; i < 64; ++i) px16[i] = static_cast<WORD>(i);
    SURFOBJ p16{};
    p16.sizlBitmap = {8, 8};
    p16.iBitmapFormat = BMF_16BPP;
    p16.lDelta = 16;
    p16.pvBits = p16.pvScan0 = px16;
    auto* c = static_cast<StrataBrush*>(RealizeStrataBrush(nullptr, &page.so, &p16, nullptr, nullptr, HS_DDI_MAX));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->patternFormat, static_cast<DWORD>(BMF_24BPP));
    EXPECT_EQ(c->patternRowBytes, 24u);
    // Pixel (1, 1) has index 8 + 1 = 9. At three bytes a pixel, row 1 starts at byte 24 and its
    // second pixel at 24 + 3, low byte first.
    EXPECT_EQ(c->PatternRows()[24 + 3], 9) << "pixel (1, 1) keeps its value in three bytes";
  }
}

TEST(StrataBrushes, DitherColourAndScreensRebuiltEmptyTheCache) {
  Page page(true);
  page->devmode.pub.dmColor.set(2);
  ULONG out[64];
  // A marker value fills the buffer, so any write into it would be seen.
  std::fill(std::begin(out), std::end(out), 0x12345678u);
  EXPECT_EQ(StrataDitherColor(page.p.get(), 2, 0, out), 0u);
  EXPECT_EQ(out[0], 0x12345678u) << "a colour job answers DCR_SOLID without touching the pattern";

  ASSERT_NE(RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, kDitherColour | 0x123456), nullptr);
  // The own-brush colour is set by hand to a real colour, so the reset to 0xFFFFFFFF, which stands
  // for no colour, can be told from a value that was there before.
  page->ownBrushColor = 0x123456;
  EXPECT_EQ(page->brushCache->count, 1);
  // The first page's renewal rebuilds the screens: tiles screened with the
  // old ones must not come back.
  RenewColourTransforms(page.p.get());
  EXPECT_EQ(page->brushCache->count, 0);
  EXPECT_EQ(page->ownBrushColor, 0xFFFFFFFFu);
}

// ---- fills against the plane model ----

// Expected ink of a solid fill under rop3 over a noisy destination.
void ExpectSolidFill(Page& page, const std::vector<std::vector<BYTE>>& before, const RECTL& r, ULONG rgb, BYTE rop3,
                     const char* what) {
  // The model knows nothing of byte masks: it works out the wanted bit for single pixels from the
  // snapshot, the ink level and the screen, and so catches a fill that gets a byte edge wrong.
  BYTE levels[4];
  Levels(rgb, levels);
  const bool mono = DmGet16(page->devmode, dmo::colourMode) != 1;
  // The weights 77, 151 and 28 add up to 256, so the shift by 8 brings grey back to 0..255 and the
  // subtraction turns it into ink: white gives 0, black 255, and 0x808080 gives 127.
  if (mono) levels[3] = static_cast<BYTE>(255 - ((77 * (rgb & 0xFF) + 151 * ((rgb >> 8) & 0xFF) + 28 * ((rgb >> 16) & 0xFF)) >> 8));
  // A mono page is checked on plane 3 only; a colour page on all four.
  for (int i = mono ? 3 : 0; i < 4; ++i)
    for (LONG y = 0; y < page.height; ++y)
      for (LONG x = 0; x < page.width; ++x) {
        // The leftmost pixel is the highest bit of its byte, so x = 0 is read with a shift of 7.
        const bool d = (before[i][y * page->bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1;
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        // The brush operand is true where the level is not 0 and the screen prints it at this page
        // position. Outside the rectangle the old bit must survive, which tests the edge masks.
        const bool want = inside ? InkOf(rop3, levels[i] && page.Screened(i, levels[i], x, y, mono), false, d) : d;
        ASSERT_EQ(page.Bit(i, x, y), want) << what << " plane " << i << " at " << x << "," << y;
      }
}

TEST(StrataFills, SolidFillsAgainstThePlaneModel) {
  struct Case {
    RECTL r;
    ULONG rgb;
    BYTE rop3;
  } cases[] = {
      {{3, 2, 100, 40}, 0x3366CC, 0xF0}, {{8, 0, 16, 10}, 0x0000FF, 0xF0}, {{5, 5, 7, 9}, 0x808080, 0x5A},
      {{0, 0, 64, 8}, 0x00FF00, 0xA0},   {{9, 1, 200, 63}, 0x102030, 0x0F}, {{1, 1, 250, 60}, 0, 0x00},
      {{2, 3, 48, 50}, 0, 0xFF},          {{7, 7, 33, 20}, 0, 0x55},         {{16, 4, 24, 12}, 0xFFFFFF, 0xF0},
      {{4, 4, 130, 30}, 0x4080C0, 0x50}, {{11, 0, 12, 64}, 0x204060, 0xAF},
  };
  for (bool mono : {false, true}) {
    unsigned seed = 1;
    for (const Case& c : cases) {
      Page page(!mono);
      // The noise must go in before the snapshot: over an empty page, a ROP that reads the
      // destination would look like one that ignores it.
      page.Noise(seed++);
      std::vector<std::vector<BYTE>> before;
      for (int i = 0; i < 4; ++i) before.push_back(page.Snapshot(i));
      BRUSHOBJ bo{c.rgb, nullptr, 0};
      RECTL r = c.r;
      // Multiplying by 0x101 repeats the ROP3 in both bytes, 0xF0 to 0xF0F0. Equal foreground and
      // background need no mask.
      const WORD pair = RopPairOf(c.rop3 * 0x101u);
      ASSERT_TRUE(DispatchBrushFill(&page.so, nullptr, nullptr, &r, nullptr, &bo, nullptr, pair));
      ExpectSolidFill(page, before, c.r, c.rgb, c.rop3, mono ? "mono" : "colour");
    }
  }
}

// Refusals come first: different bytes without a mask, a pair that wants a source, and a pair of
// zeros. A null rectangle only asks whether the pair could be served, and nothing is drawn.
TEST(StrataFills, PairsRefusedAndBlackMergedOnce) {
  Page page(true);
  BRUSHOBJ bo{0x0000FF, nullptr, 0};
  RECTL r{0, 0, 8, 8};
  EXPECT_FALSE(DispatchBrushFill(&page.so, nullptr, nullptr, &r, nullptr, &bo, nullptr, 0x840A)) << "bytes differ, no mask";
  EXPECT_FALSE(DispatchBrushFill(&page.so, nullptr, nullptr, &r, nullptr, &bo, nullptr, 0x0404)) << "a source code";
  EXPECT_FALSE(DispatchBrushFill(&page.so, nullptr, nullptr, &r, nullptr, &bo, nullptr, 0x0000));
  EXPECT_TRUE(DispatchBrushFill(&page.so, nullptr, nullptr, nullptr, nullptr, &bo, nullptr, 0x8484)) << "query";

  BRUSHOBJ black{0, nullptr, 0};
  ASSERT_TRUE(DispatchBrushFill(&page.so, nullptr, nullptr, &r, nullptr, &black, nullptr, 0x8484));
  StrataBrush* allInk = page->ownBrush;
  // Black under the plain brush code 0x84 is printed with ink in all planes. Its brush is
  // remembered under 0x8FFFFFFF, not under 0, so that it is not taken for ordinary black.
  EXPECT_EQ(page->ownBrushColor, 0x8FFFFFFFu);
  EXPECT_TRUE(page->blackCleanupPending);
  ASSERT_TRUE(DispatchBrushFill(&page.so, nullptr, nullptr, &r, nullptr, &black, nullptr, 0x8484));
  EXPECT_EQ(page->ownBrush, allInk) << "the all-ink brush is realised once";
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(page.Bit(i, 3, 3)) << "black reaches every plane";
  // 0x96 has bits of 0x33 set, so it reads the destination; such a pair gets ordinary black and
  // replaces the all-ink brush.
  ASSERT_TRUE(DispatchBrushFill(&page.so, nullptr, nullptr, &r, nullptr, &black, nullptr, 0x9696));
  EXPECT_EQ(page->ownBrushColor, 0u) << "another pair realises ordinary black";
}

// A 1-bpp mask of stripes and a diagonal.
struct StripedMask {
  // so points into bits, so a copy of this object would still refer to the rows of the one it was
  // copied from; it is used in place or by reference.
  static constexpr LONG kWidth = 96, kHeight = 40, kPitch = 12;
  std::vector<BYTE> bits = std::vector<BYTE>(static_cast<size_t>(kPitch) * kHeight);
  SURFOBJ so{};
  // Stripes three pixels wide come round every 12 pixels and shift by three on the next row, so
  // they cross bytes differently from row to row. The diagonal makes a mirrored or shifted read
  // stand out. Being static, the function also gives the expected bit without reading the packed
  // rows.
  static bool Bit(LONG x, LONG y) { return ((x / 3 + y) % 4 == 0) || x == y; }
  StripedMask() {
    for (LONG y = 0; y < kHeight; ++y)
      for (LONG x = 0; x < kWidth; ++x)
        if (Bit(x, y)) bits[y * kPitch + (x >> 3)] |= static_cast<BYTE>(0x80 >> (x & 7));
    so.sizlBitmap = {kWidth, kHeight};
    so.iBitmapFormat = BMF_1BPP;
    so.lDelta = kPitch;
    so.pvBits = so.pvScan0 = bits.data();
  }
};

// A masked fill: the foreground code where the mask bit is 1.
TEST(StrataFills, MaskedFillsAndFineModes) {
  // In rop4 the low byte applies where the mask bit is 1 and the high byte where it is 0: 0xAAF0
  // paints under the mask and keeps the page elsewhere, while 0x5AF0 inverts by the brush
  // elsewhere.
  struct Case {
    SHORT resolution;
    WORD flags;
    ULONG rop4;
    RECTL r;
    POINTL origin;
  } cases[] = {
      {600, 0, 0xAAF0, {5, 3, 70, 20}, {2, 1}},    {600, 0, 0x5AF0, {8, 0, 9, 30}, {7, 0}},
      {600, 0x1, 0xAAF0, {3, 2, 40, 12}, {1, 1}},  {300, 0x10, 0xAAF0, {3, 2, 40, 12}, {1, 1}},
      {600, 0, 0xAAA0, {0, 0, 48, 16}, {0, 0}},
  };
  for (const Case& c : cases) {
    Page page(true, 128, 32, c.resolution, c.flags);
    page.Noise(7);
    std::vector<std::vector<BYTE>> before;
    for (int i = 0; i < 4; ++i) before.push_back(page.Snapshot(i));
    StripedMask stripes;
    SURFOBJ& mask = stripes.so;
    auto maskBit = StripedMask::Bit;
    BRUSHOBJ bo{0x0000FF, nullptr, 0};
    // Rectangle and origin are copied, since the call takes them by non-const pointer and the
    // model below must use the case's own numbers.
    RECTL r = c.r;
    POINTL origin = c.origin;
    ASSERT_TRUE(DispatchBrushFill(&page.so, &mask, nullptr, &r, &origin, &bo, nullptr, RopPairOf(c.rop4)));
    BYTE levels[4];
    Levels(0x0000FF, levels);
    const bool f600 = c.flags & 1, f300 = c.flags & 0x10;
    // Flag 0x1 doubles the rows only and 0x10 doubles both directions. The rectangle stays in
    // surface pixels while the planes are compared in their own finer ones.
    const LONG sx = f300 ? 2 : 1, sy = f300 || f600 ? 2 : 1;
    for (int i = 0; i < 4; ++i)
      for (LONG y = 0; y < page.height * sy; ++y)
        for (LONG x = 0; x < page.width * sx; ++x) {
          const bool d = (before[i][y * page->bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1;
          // With 0x10 the rectangle {3, 2, 40, 12} covers plane columns 6..79 and rows 4..23.
          // Plane column 7 falls back to surface column 3 and so to mask column 1 + 3 - 3 = 1.
          const bool inside = x >= c.r.left * sx && x < c.r.right * sx && y >= c.r.top * sy && y < c.r.bottom * sy;
          bool want = d;
          if (inside) {
            // Mask pixel x (surface) serves plane pixels 2x and 2x + 1 at 300
            // fine, each mask row two plane lines in the fine modes.
            const bool m = maskBit(c.origin.x + x / sx - c.r.left, c.origin.y + y / sy - c.r.top);
            const BYTE rop3 = static_cast<BYTE>(m ? c.rop4 & 0xFF : (c.rop4 >> 8) & 0xFF);
            // The screen is looked up at plane coordinates, not surface ones: halftone dots keep
            // the finer grid even though two plane pixels share one mask bit.
            want = InkOf(rop3, levels[i] && page.Screened(i, levels[i], x, y), false, d);
          }
          ASSERT_EQ(page.Bit(i, x, y), want) << std::hex << c.rop4 << std::dec << " res " << c.resolution << " plane " << i
                                             << " at " << x << "," << y;
        }
  }
}

// ---- turning against pamflip ----

struct Image {
  LONG w, h;
  DWORD bits;
  std::vector<ULONG> px;
  // Pixels are held unpacked, one ULONG each, so results can be compared without regard to bit
  // depth, pitch or row order.
  ULONG At(LONG x, LONG y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// The image through pamflip with `op`, as PAM.
Image Pamflip(const Image& in, const char* op) {
  // mkdtemp replaces the X characters in this array, which is why it must be a writable buffer and
  // not a string literal.
  char dir[] = "/tmp/ze_turn_XXXXXX";
  const std::string d = mkdtemp(dir);
  const int depth = in.bits == 24 ? 3 : in.bits == 32 ? 4 : 1;
  // 4-bpp values travel under a maximum of 255. pamflip only moves samples and does not rescale
  // them, so 0..15 come back unchanged.
  const ULONG maxval = in.bits == 1 ? 1 : in.bits <= 8 ? 255 : in.bits == 16 ? 65535 : 255;
  const int bytes = maxval > 255 ? 2 : 1;
  {
    std::ofstream f(d + "/in.pam", std::ios::binary);
    f << "P7\nWIDTH " << in.w << "\nHEIGHT " << in.h << "\nDEPTH " << depth << "\nMAXVAL " << maxval
      << "\nTUPLTYPE X\nENDHDR\n";
    for (ULONG v : in.px)
      for (int k = 0; k < depth; ++k) {
        // Deeper pixels are split into one sample a byte, lowest byte first; reading the result
        // puts them together in the same order, so the meaning of the channels does not matter.
        const ULONG s = depth == 1 ? v : (v >> (8 * k)) & 0xFF;
        // PAM stores samples wider than a byte with the high byte first.
        if (bytes == 2) f.put(static_cast<char>(s >> 8));
        f.put(static_cast<char>(s & 0xFF));
      }
  }
  const std::string cmd = std::string("pamflip ") + op + " " + d + "/in.pam > " + d + "/out.pam";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f(d + "/out.pam", std::ios::binary);
  Image out{0, 0, in.bits, {}};
  // The header is read by keyword up to ENDHDR. Only the size is needed, since depth and maximum
  // are those of the input; after a quarter turn width and height have changed places.
  for (std::string line; std::getline(f, line) && line != "ENDHDR";) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "WIDTH") s >> out.w;
    if (key == "HEIGHT") s >> out.h;
  }
  for (LONG i = 0; i < out.w * out.h; ++i) {
    ULONG v = 0;
    for (int k = 0; k < depth; ++k) {
      ULONG s = static_cast<BYTE>(f.get());
      if (bytes == 2) s = s << 8 | static_cast<BYTE>(f.get());
      v |= depth == 1 ? s : s << (8 * k);
    }
    out.px.push_back(v);
  }
  std::filesystem::remove_all(d);
  return out;
}

Image Pattern(LONG w, LONG h, DWORD bits, unsigned seed) {
  std::mt19937 rng(seed);
  Image im{w, h, bits, {}};
  // Shifting a 32-bit one by 32 is undefined in C++, so the 32-bpp mask is written out.
  const ULONG mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  for (LONG i = 0; i < w * h; ++i) im.px.push_back(rng() & mask);
  return im;
}

// A surface over packed rows of the image (bottom-up when asked).
struct Surface {
  std::vector<BYTE> bytes;
  SURFOBJ so{};
  // A bottom-up surface stores the image's last row first. pvScan0 then points at the start of the
  // highest row in memory and lDelta is negative: with 3 rows of 4 bytes it is byte 8 and -4. Code
  // that steps by lDelta still sees the rows from the top.
  Surface(const Image& im, bool bottomUp = false) {
    const DWORD pitch = PackedPitch(im.w, im.bits);
    // The 8 extra bytes leave room behind the last row for reads wider than a pixel.
    bytes.assign(static_cast<size_t>(pitch) * im.h + 8, 0);
    for (LONG y = 0; y < im.h; ++y) {
      BYTE* row = bytes.data() + static_cast<size_t>(bottomUp ? im.h - 1 - y : y) * pitch;
      for (LONG x = 0; x < im.w; ++x) {
        const ULONG v = im.At(x, y);
        switch (im.bits) {
          case 1: if (v) row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7)); break;
          case 4: row[x >> 1] |= static_cast<BYTE>((x & 1) ? v : v << 4); break;
          case 8: row[x] = static_cast<BYTE>(v); break;
          // The low bytes of the ULONG are copied, which gives the pixel in memory order on a
          // little-endian machine.
          default: std::memcpy(row + x * (im.bits / 8), &v, im.bits / 8); break;
        }
      }
    }
    so.sizlBitmap = {im.w, im.h};
    so.iBitmapFormat = im.bits == 1 ? BMF_1BPP : im.bits == 4 ? BMF_4BPP : im.bits == 8 ? BMF_8BPP : im.bits == 16 ? BMF_16BPP : im.bits == 24 ? BMF_24BPP : BMF_32BPP;
    so.lDelta = bottomUp ? -static_cast<LONG>(pitch) : static_cast<LONG>(pitch);
    so.pvBits = bytes.data();
    so.pvScan0 = bytes.data() + (bottomUp ? static_cast<size_t>(im.h - 1) * pitch : 0);
    so.fjBitmap = bottomUp ? 0 : BMF_TOPDOWN;
  }
};

Image Read(const BYTE* rows, LONG pitch, LONG w, LONG h, DWORD bits) {
  Image im{w, h, bits, {}};
  SURFOBJ s{};
  // Only the first row and the pitch are filled in, as SourcePixel is given the format separately.
  // The cast drops const because pvScan0 has no const form; the rows are only read.
  s.pvScan0 = const_cast<BYTE*>(rows);
  s.lDelta = pitch;
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) im.px.push_back(SourcePixel(&s, x, y, bits));
  return im;
}

void ExpectSame(const Image& a, const Image& b, const std::string& what) {
  // Sizes are compared first and end the function when they differ, so the pixel loop cannot run
  // past the shorter image.
  ASSERT_EQ(a.w, b.w) << what;
  ASSERT_EQ(a.h, b.h) << what;
  for (LONG i = 0; i < a.w * a.h; ++i) ASSERT_EQ(a.px[i], b.px[i]) << what << " pixel " << i % a.w << "," << i / a.w;
}

TEST(StrataTurning, SourceRectanglesOfEveryFormatAgainstPamflip) {
  struct Turn {
    PageTurn turn;
    // pamflip's -r90 turns counterclockwise, so kQuarterA brings the right-hand column to the top
    // row.
    const char* op;
  } turns[] = {{kQuarterA, "-r90"}, {kQuarterB, "-r270"}, {kHalfTurn, "-r180"}};
  struct Src {
    LONG w, h;
    // Most sizes are odd, so rows end inside a byte or short of a DWORD at 1, 4, 8, 16 and 24 bpp,
    // where a turn can slip in padding.
    DWORD bits;
  } sources[] = {{10, 3, 1}, {13, 5, 1}, {7, 4, 4}, {9, 6, 8}, {5, 3, 16}, {5, 4, 24}, {3, 5, 32}};
  Page page(true);
  for (const Src& s : sources)
    for (bool bottomUp : {false, true})
      for (const Turn& t : turns) {
        // The image is larger than the piece by 4 columns and 2 rows, and the piece starts at (2,
        // 1). Random pixels thus surround it, and one taken from outside would show.
        const Image im = Pattern(s.w + 4, s.h + 2, s.bits, s.w * 31 + s.bits);
        Surface surf(im, bottomUp);
        const RECTL rect{2, 1, 2 + s.w, 1 + s.h};
        DWORD pitch = 0;
        BYTE* out = RotateSourceRectAs(page.p.get(), &surf.so, rect, t.turn, &pitch);
        ASSERT_NE(out, nullptr);
        Image sub{s.w, s.h, s.bits, {}};
        for (LONG y = 0; y < s.h; ++y)
          for (LONG x = 0; x < s.w; ++x) sub.px.push_back(im.At(2 + x, 1 + y));
        const Image want = Pamflip(sub, t.op);
        // The pitch belongs to the turned width: after a quarter turn a piece 10 wide and 3 high
        // has rows of 3 pixels.
        EXPECT_EQ(pitch, PackedPitch(want.w, s.bits));
        ExpectSame(Read(out, static_cast<LONG>(pitch), want.w, want.h, s.bits), want,
                   std::to_string(s.bits) + " bpp " + t.op + (bottomUp ? " bottom-up" : ""));
        // The routine returns a new block that the caller has to free.
        KernelFree(out);
      }
  // The two sizes the layout pins: 10 x 3 at 1 bpp a quarter turn, 5 wide at
  // 24 bpp a half turn.
  Surface one(Pattern(10, 3, 1, 1));
  DWORD pitch = 0;
  BYTE* q = RotateSourceRectAs(page.p.get(), &one.so, {0, 0, 10, 3}, kQuarterA, &pitch);
  // Three pixels at 1 bpp need one byte, rounded up to a DWORD.
  EXPECT_EQ(pitch, 4u);
  KernelFree(q);
  Surface wide(Pattern(5, 2, 24, 2));
  q = RotateSourceRectAs(page.p.get(), &wide.so, {0, 0, 5, 2}, kHalfTurn, &pitch);
  // Five pixels of three bytes are 15, rounded up to 16.
  EXPECT_EQ(pitch, 16u);
  KernelFree(q);
  // Asked for no turn, the routine makes no copy and returns null, so a null result does not by
  // itself mean lack of memory.
  EXPECT_EQ(RotateSourceRectAs(page.p.get(), &wide.so, {0, 0, 5, 2}, kNoTurn, &pitch), nullptr);
}

TEST(StrataTurning, PlanesAndMasksAgainstPamflip) {
  struct Turn {
    bool across;
    WORD rotation;
    const char* op;
  } turns[] = {{true, 0, "-r90"}, {true, 3, "-r270"}, {false, 3, "-r180"}};
  // Banding across means a quarter turn and rotation bits 3 a half turn; with both set they add up
  // to the other quarter turn.
  for (const Turn& t : turns) {
    Page page(true);
    page->bandsAcross = t.across;
    DmSet16(page->devmode, dmo::rotationFlags, t.rotation);
    // Planes: 13 x 5 (two planes), the piece as the quarter turn pairs it.
    const LONG w = 13, h = 5;
    const Image a = Pattern(w, h, 1, 3), b = Pattern(w, h, 1, 4);
    // Plane rows are packed to whole bytes, not to DWORDs: 13 pixels take 2 bytes.
    const size_t n = (w + 7) / 8;
    // Two planes follow one another, the second at n * h = 10 bytes. The loops only OR bits in, so
    // they rely on the block being zeroed when it is handed out.
    BYTE* block = static_cast<BYTE*>(KernelAlloc(2 * n * h));
    for (int k = 0; k < 2; ++k)
      for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
          if ((k ? b : a).At(x, y)) block[k * n * h + y * n + (x >> 3)] |= static_cast<BYTE>(0x80 >> (x & 7));
    // The rectangle has the size the piece takes on the surface. For a quarter turn its sides are
    // swapped against the block's 13 x 5.
    const RECTL rect = t.across ? RECTL{20, 30, 20 + h, 30 + w} : RECTL{20, 30, 20 + w, 30 + h};
    LONG ow = 0, oh = 0;
    DWORD op = 0;
    BYTE* turned = TurnPlanes(page.p.get(), block, w, h, rect, 2, &ow, &oh, &op);
    ASSERT_NE(turned, nullptr);
    if (t.across) {
      // A quarter turn works on whole bytes, so 13 columns are padded to 16 rows; the 5 rows
      // become 5 columns and fit in a pitch of one byte.
      EXPECT_EQ(oh, 16) << "13 columns become 16 rows";
      EXPECT_EQ(op, 1u);
    }
    for (int k = 0; k < 2; ++k) {
      const Image want = Pamflip(k ? b : a, t.op);
      // The second plane starts after the padded height, op * oh = 16 bytes, not after 13. Only
      // the rows of the true image are compared.
      ExpectSame(Read(turned + k * op * oh, static_cast<LONG>(op), want.w, want.h, 1), want, std::string("planes ") + t.op);
    }
    if (t.across && !t.rotation) {
      const bool out00 = turned[0] & 0x80;
      EXPECT_EQ(out00, static_cast<bool>(a.At(12, 0))) << "output (0, 0) is input (12, 0)";
    }
    KernelFree(turned);

    // Masks: a mask of the piece's own size, origin (0, 0).
    const Image m = Pattern(11, 6, 1, 9);
    // A bottom-up mask is used, so the turn must also cope with a negative source pitch.
    Surface ms(m, true);
    POINTL origin{0, 0};
    const RECTL mr = t.across ? RECTL{8, 4, 8 + 6, 4 + 11} : RECTL{8, 4, 8 + 11, 4 + 6};
    LONG pitch = 0, rows = 0;
    // Pitch and origin are rewritten to suit the rows returned, so the caller has to go on with
    // the new values.
    BYTE* fetched = FetchMask(page.p.get(), &ms.so, &pitch, &origin, mr, &rows);
    ASSERT_NE(fetched, nullptr);
    const Image want = Pamflip(m, t.op);
    Image got{want.w, want.h, 1, {}};
    for (LONG y = 0; y < want.h; ++y)
      for (LONG x = 0; x < want.w; ++x) {
        // The turned mask may start inside a byte or below the first row; reading from the
        // returned origin takes account of that.
        const LONG bx = origin.x + x, by = origin.y + y;
        got.px.push_back((fetched[by * pitch + (bx >> 3)] >> (7 - (bx & 7))) & 1);
      }
    ExpectSame(got, want, std::string("mask ") + t.op);
    KernelFree(fetched);
  }
  // Without a turn: the mask's own rows, a bottom-up mask's negative pitch.
  Page page(true);
  Surface ms(Pattern(16, 4, 1, 5), true);
  POINTL origin{3, 1};
  LONG pitch = 0, rows = 0;
  // Without a turn the result is the mask's own memory. It must not be freed, unlike the turned
  // copy above; comparing it with pvScan0 tells the two apart.
  EXPECT_EQ(FetchMask(page.p.get(), &ms.so, &pitch, &origin, {0, 0, 8, 2}, &rows), ms.so.pvScan0);
  EXPECT_EQ(pitch, -4);
  EXPECT_EQ(origin.x, 3);
  // Doubled: 0xA5 becomes 0xCC, 0x33.
  BYTE one[4] = {0xA5};
  SURFOBJ m1{};
  m1.sizlBitmap = {8, 1};
  m1.iBitmapFormat = BMF_1BPP;
  m1.lDelta = 4;
  m1.pvBits = m1.pvScan0 = one;
  // Each mask bit is doubled to match a two-bit pixel: 1010 becomes 11001100 and 0101 becomes
  // 00110011. The pitch doubles with it, from 4 to 8.
  BYTE* twice = FetchMaskTwoBit(page.p.get(), &m1, &pitch, &origin, {0, 0, 8, 1}, &rows);
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice[0], 0xCC);
  EXPECT_EQ(twice[1], 0x33);
  EXPECT_EQ(pitch, 8);
  KernelFree(twice);
}

TEST(StrataTurning, TilesPatternsAndTwoBitPlanes) {
  // A 3-pixel 4-bpp row three times: nine nibbles, the last in a high half.
  BYTE row[4] = {0x12, 0x30};
  SURFOBJ s{};
  s.sizlBitmap = {3, 1};
  s.iBitmapFormat = BMF_4BPP;
  s.lDelta = 4;
  s.pvBits = s.pvScan0 = row;
  const SIZEL three{3, 2};
  // An odd width puts every second copy half a byte off. 1 2 3 three times over packs to 12 31 23
  // 12 30, and the last low nibble stays 0.
  SURFOBJ* t = TileSurface(&s, &three);
  ASSERT_NE(t, nullptr);
  const BYTE* px = static_cast<const BYTE*>(t->pvScan0);
  EXPECT_EQ(t->sizlBitmap.cx, 9);
  EXPECT_EQ(px[0], 0x12);
  EXPECT_EQ(px[1], 0x31);
  EXPECT_EQ(px[2], 0x23);
  EXPECT_EQ(px[3], 0x12);
  EXPECT_EQ(px[4], 0x30);
  EXPECT_EQ(std::memcmp(px, px + t->lDelta, 5), 0) << "the row repeated below";
  FreeOwnSurface(t, nullptr);

  // Pattern scale: a hatch is never scaled; a bitmap pattern at 600 dpi with
  // the size word 0 and the option bit clear doubles; origin (0, 0) and no
  // turn keep the pattern where it is.
  Page page(true);
  DmSet16(page->devmode, dmo::optionWord, 0);
  BYTE rows[8 * 4];
  for (int y = 0; y < 8; ++y) rows[4 * y] = static_cast<BYTE>(0x80 >> y);
  SURFOBJ pattern{};
  pattern.sizlBitmap = {8, 8};
  pattern.iBitmapFormat = BMF_1BPP;
  pattern.lDelta = 4;
  pattern.pvBits = pattern.pvScan0 = rows;
  // Both sides of the HS_DDI_MAX limit are tried: a style below it is a hatch, HS_DDI_MAX itself
  // is a bitmap pattern.
  for (DWORD style : {DWORD{HS_FDIAGONAL}, DWORD{HS_DDI_MAX}}) {
    auto* b = static_cast<StrataBrush*>(RealizeStrataBrush(nullptr, &page.so, &pattern, nullptr, nullptr, style));
    ASSERT_NE(b, nullptr);
    const POINTL zero{0, 0};
    SURFOBJ* prepared = PreparePatternSurface(page.p.get(), b, &zero);
    ASSERT_NE(prepared, nullptr);
    const LONG scale = style < HS_DDI_MAX ? 1 : 2;
    EXPECT_EQ(prepared->sizlBitmap.cx, 8 * scale);
    // The pattern is a diagonal, so dividing both coordinates by the scale must give the same
    // number where a bit is set; doubled, each pattern pixel becomes a 2 x 2 block.
    for (LONG y = 0; y < 8 * scale; ++y)
      for (LONG x = 0; x < 8 * scale; ++x)
        ASSERT_EQ(SourcePixel(prepared, x, y, 1), (x / scale == y / scale) ? 1u : 0u) << style << " " << x << "," << y;
    FreeOwnSurface(prepared, b->PatternRows());
    // An origin rolls the pattern so that page pixel (0, 0) shows the
    // brush's pixel at -origin.
    const POINTL at{3, 1};
    prepared = PreparePatternSurface(page.p.get(), b, &at);
    ASSERT_NE(prepared, nullptr);
    for (LONG y = 0; y < 8 * scale; ++y)
      for (LONG x = 0; x < 8 * scale; ++x) {
        // The roll counts in pattern pixels, so at double scale an origin of 3 moves the pattern
        // by 6 columns: x = 6 gives (3 + 8 - 3) % 8 = 0. The 8 keeps the difference from going
        // negative.
        const LONG bx = (x / scale + 8 - 3) % 8, by = (y / scale + 8 - 1) % 8;
        ASSERT_EQ(SourcePixel(prepared, x, y, 1), bx == by ? 1u : 0u) << "rolled " << x << "," << y;
      }
    FreeOwnSurface(prepared, b->PatternRows());
  }

  // Two-bit planes: no turn hands the block back; a failed allocation
  // returns null and keeps the input.
  BYTE* block = static_cast<BYTE*>(KernelAlloc(16));
  // With no turn the same pointer comes back, so a caller must not free input and result
  // separately.
  EXPECT_EQ(RotatePlanes2(page.p.get(), block, 8, 4, {0, 0, 8, 4}, 1), block);
  DmSet16(page->devmode, dmo::rotationFlags, 3);
  // The first allocation is made to fail. The routine must not have released its input by then, as
  // the caller still owns the block when null comes back.
  FailKernelAllocations(0, 1);
  EXPECT_EQ(RotatePlanes2(page.p.get(), block, 8, 4, {0, 0, 8, 4}, 1), nullptr);
  FailKernelAllocations(0, 0);
  block[0] = 0xC0;  // the input is still ours
  BYTE* turned = RotatePlanes2(page.p.get(), block, 8, 4, {0, 0, 8, 4}, 1);
  ASSERT_NE(turned, nullptr);
  // A half turn of 8 x 4 sends (0, 0) to (7, 3). Rows are 2 bytes, so that is byte 3 * 2 + 1,
  // where pixel 7 holds the lowest two bits.
  EXPECT_EQ(turned[3 * 2 + 1], 0x03) << "pixel (0, 0) ends at (7, 3)";
  KernelFree(turned);
}

// ---- blits through the entry points ----

// An 8-bpp source of a few palette colours.
struct IndexedSource {
  // The surface and the translation point at this object's own bits and palette, so a copy would
  // refer back to the original.
  std::vector<BYTE> bits;
  ULONG palette[4] = {0x000000, 0xFFFFFF, 0x0000FF, 0x808080};  // device colours (red low)
  XLATEOBJ xlate{9, XO_TABLE, PAL_INDEXED, PAL_RGB, 4, palette};
  SURFOBJ so{};
  IndexedSource(LONG w, LONG h, bool blackWhite = false) {
    // Rows are padded to a multiple of 4 bytes, as GDI bitmaps need: a width of 10 takes 12.
    const LONG pitch = (w + 3) & ~3;
    bits.assign(static_cast<size_t>(pitch) * h, 0);
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) bits[y * pitch + x] = static_cast<BYTE>(blackWhite ? ((x / 3 + y / 2) & 1) : (x * 7 + y * 3) % 4);
    so.sizlBitmap = {w, h};
    so.iBitmapFormat = BMF_8BPP;
    so.lDelta = pitch;
    so.pvBits = so.pvScan0 = bits.data();
    so.iType = STYPE_BITMAP;
    so.fjBitmap = BMF_TOPDOWN;
  }
  ULONG At(LONG x, LONG y) const { return palette[bits[y * so.lDelta + x]]; }
};

TEST(StrataBlits, SourceCopiesDirectAndTurned) {
  // SRCCOPY of 8 bpp onto an unturned page: converted straight into the
  // planes on the page's halftone grid.
  {
    Page page(true);
    page.Noise(3);
    IndexedSource src(40, 20);
    RECTL dest{5, 3, 45, 23};
    POINTL at{0, 0};
    // Making allocations fail turns a silent detour through temporary planes into a failed copy.
    // It is switched off before the assertion, so a failure does not carry the setting into other
    // tests.
    FailKernelAllocations(0, 1000);  // no temporary planes may be needed
    const BOOL ok = StrataCopyBits(&page.so, &src.so, nullptr, &src.xlate, &dest, &at);
    FailKernelAllocations(0, 0);
    ASSERT_TRUE(ok);
    for (int i = 0; i < 4; ++i)
      for (LONG y = dest.top; y < dest.bottom; ++y)
        for (LONG x = dest.left; x < dest.right; ++x) {
          BYTE levels[4];
          Levels(src.At(x - dest.left, y - dest.top), levels);
          // The screen is taken at the page position, not at the position in the source, so that
          // neighbouring copies join without a seam in the dots.
          ASSERT_EQ(page.Bit(i, x, y), levels[i] && page.Screened(i, levels[i], x, y)) << i << " " << x << "," << y;
        }
  }
  // The same on a page turned by a half turn: temporary planes, turned
  // before the merge (black and white only, so every screen agrees).
  {
    Page page(true);
    DmSet16(page->devmode, dmo::rotationFlags, 3);
    IndexedSource src(40, 20, true);
    RECTL dest{5, 3, 45, 23};
    POINTL at{0, 0};
    ASSERT_TRUE(StrataCopyBits(&page.so, &src.so, nullptr, &src.xlate, &dest, &at));
    for (LONG y = 0; y < page.height; ++y)
      for (LONG x = 0; x < page.width; ++x) {
        // Plane pixel x shows surface pixel width - 1 - x, and rows likewise, so the surface's (5,
        // 3) appears six columns from the right and four rows from the bottom.
        const LONG sx = page.width - 1 - x, sy = page.height - 1 - y;
        const bool inside = sx >= dest.left && sx < dest.right && sy >= dest.top && sy < dest.bottom;
        const bool black = inside && src.At(sx - dest.left, sy - dest.top) == 0;
        ASSERT_EQ(page.Bit(3, x, y), black) << x << "," << y;
      }
    // The temporary planes cannot be had: the copy fails.
    FailKernelAllocations(0, 1000);
    // A turned copy cannot do without the temporary planes, so the caller has to be told that
    // nothing was drawn.
    EXPECT_FALSE(StrataCopyBits(&page.so, &src.so, nullptr, &src.xlate, &dest, &at));
    FailKernelAllocations(0, 0);
  }
  // Inside the application bracket every copy merges (0xA0A0): white keeps
  // the ink under it.
  {
    Page page(true);
    std::memset(page->pagePlanes[3], 0xFF, page->pagePlaneBytes);
    page->pdevFlags |= kPdevAppBracket;
    IndexedSource src(16, 8, true);
    RECTL dest{0, 0, 16, 8};
    POINTL at{0, 0};
    ASSERT_TRUE(StrataCopyBits(&page.so, &src.so, nullptr, &src.xlate, &dest, &at));
    // The first source row begins with three black, three white and two black pixels. Merged onto
    // full ink the byte stays 0xFF; a plain copy would leave 0xE3.
    EXPECT_EQ(page->pagePlanes[3][0], 0xFF);
    page->pdevFlags &= ~kPdevAppBracket;
    ASSERT_TRUE(StrataCopyBits(&page.so, &src.so, nullptr, &src.xlate, &dest, &at));
    EXPECT_NE(page->pagePlanes[3][0], 0xFF) << "a plain copy clears under white";
  }
}

TEST(StrataBlits, BrushesWithoutBrushMasksAndRefusals) {
  Page page(true);
  RECTL dest{8, 2, 24, 6};
  // BLACKNESS reads neither brush nor source, so the call must succeed with both missing. 0xF0F0
  // below does need a brush and cannot.
  ASSERT_TRUE(StrataBitBlt(&page.so, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, nullptr, nullptr, 0x0000));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(page->pagePlanes[i][2 * page->bytesPerLine + 1], 0xFF) << "BLACKNESS inks every plane";
  // The engine's call log is shared, so it is emptied before the call whose hand-over is to be
  // counted.
  ze::gdi::ClearEngineCalls();
  EXPECT_FALSE(StrataBitBlt(&page.so, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, nullptr, nullptr, 0xF0F0));
  const auto calls = ze::gdi::EngineCalls();
  ASSERT_EQ(calls.size(), 1u) << "the refusal reaches the engine";
  EXPECT_EQ(calls[0].rop4, 0xF0F0u);
  // A ROP3 of source and pattern together has no code: the engine's.
  ze::gdi::ClearEngineCalls();
  BRUSHOBJ red{0x0000FF, nullptr, 0};
  IndexedSource src(16, 4);
  POINTL at{0, 0};
  // 0xCA reads pattern, source and destination, and a RopCode has room for only one operand
  // besides the destination, so the driver passes the blit on.
  StrataBitBlt(&page.so, &src.so, nullptr, nullptr, &src.xlate, &dest, &at, nullptr, &red, nullptr, 0xCACA);
  EXPECT_EQ(ze::gdi::EngineCalls().size(), 1u);

  // 0xE2E2 with a (white, black) 1-bpp source: the brush where the source
  // is white, the destination kept where it is black.
  Page p2(true);
  std::memset(p2->pagePlanes[3], 0, p2->pagePlaneBytes);
  BYTE bits[4 * 2] = {0xF0, 0x0F, 0, 0, 0x0F, 0xF0, 0, 0};  // 1: black
  SURFOBJ mono{};
  mono.sizlBitmap = {16, 2};
  mono.iBitmapFormat = BMF_1BPP;
  mono.lDelta = 4;
  mono.pvBits = mono.pvScan0 = bits;
  ULONG table[2] = {0xFFFFFF, 0x000000};
  XLATEOBJ xl{11, XO_TABLE, PAL_INDEXED, PAL_RGB, 2, table};
  BRUSHOBJ black{0, nullptr, 0};
  RECTL d2{0, 0, 16, 2};
  // The source serves as a mask here. Its first byte 0xF0 is black in pixels 0..3, where the empty
  // page is kept, and white in 4..7, where the black brush prints: 0x0F.
  ASSERT_TRUE(StrataBitBlt(&p2.so, &mono, nullptr, nullptr, &xl, &d2, &at, nullptr, &black, nullptr, 0xE2E2));
  EXPECT_EQ(p2->pagePlanes[3][0], 0x0F);
  EXPECT_EQ(p2->pagePlanes[3][1], 0xF0);
  EXPECT_EQ(p2->pagePlanes[3][p2->bytesPerLine], 0xF0);
  // Without memory for the mask the blit fails instead of claiming a
  // drawing.
  FailKernelAllocations(0, 1);
  // 0xB8 is the opposite choice: the brush where the source is black, the destination where it is
  // white.
  EXPECT_FALSE(StrataBitBlt(&p2.so, &mono, nullptr, nullptr, &xl, &d2, &at, nullptr, &black, nullptr, 0xB8B8));
  FailKernelAllocations(0, 0);
}

TEST(StrataBlits, ComplexClipsInBatchesAndColumnStrips) {
  for (bool across : {false, true}) {
    // Planes of 256 x 128; banded across, the surface is 128 wide and 256
    // high.
    Page page(true, 256, 128);
    // Banding across swaps the axes, so surface width and height are exchanged while the planes
    // keep their 256 x 128.
    if (across) {
      page->bandsAcross = 1;
      page->pageWidth = page->surfaceWidth = 128;
      page->pageHeight = page->surfaceHeight = 256;
      page.so.sizlBitmap = {128, 256};
    }
    std::vector<RECTL> rects;
    // Two rectangles stacked without a gap, and 60 small ones: more than a
    // batch of 50.
    rects.push_back({4, 10, 20, 30});
    rects.push_back({4, 30, 20, 50});
    // Ten rows of six 4 x 4 squares with gaps of two pixels, from (24, 60) to (58, 118). With the
    // two above that makes 62 rectangles, so a second batch is needed.
    for (LONG i = 0; i < 60; ++i) rects.push_back({24 + (i % 6) * 6, 60 + (i / 6) * 6, 28 + (i % 6) * 6, 64 + (i / 6) * 6});
    CLIPOBJ* clip = ze::gdi::MakeClipRegion(rects.data(), static_cast<ULONG>(rects.size()));
    ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
    BRUSHOBJ black{0, nullptr, 0};
    // The destination covers all the rectangles, so the clip alone decides what is inked.
    // Unbanded, it also reaches below the 128 rows of the surface.
    RECTL dest{0, 0, 64, 200};
    ASSERT_TRUE(StrataBitBlt(&page.so, nullptr, nullptr, clip, nullptr, &dest, nullptr, nullptr, &black, nullptr, 0xF0F0));
    for (LONG y = 0; y < (across ? 200 : 128); ++y)
      for (LONG x = 0; x < 64; ++x) {
        bool inside = y < 200;
        bool any = false;
        for (const RECTL& r : rects) any |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        inside = inside && any;
        // Across, a surface pixel (x, y) lies at plane column y and row 127 - x: (4, 10) is found
        // at (10, 123).
        const LONG px = across ? y : x, py = across ? 128 - 1 - x : y;
        ASSERT_EQ(page.Bit(3, px, py), inside) << (across ? "across " : "") << x << "," << y;
      }
    EngDeleteClip(clip);
  }
}

// An 8 x 8 black and white pattern brush, realised for the page.
struct PatternBrush {
  BYTE rows[8 * 4] = {};
  ULONG table[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ xlate{13, XO_TABLE, PAL_INDEXED, PAL_RGB, 2, table};
  SURFOBJ pattern{};
  BRUSHOBJ* bo = nullptr;
  explicit PatternBrush(Page& page) {
    // Bits are cleared on the diagonal and in the last column, so row 0 is 0x7E, black at pixels 0
    // and 7. The shape has no left-right or top-bottom symmetry, which makes a wrong start or
    // direction visible.
    for (int y = 0; y < 8; ++y) rows[4 * y] = static_cast<BYTE>(~(0x80 >> y) & ~0x01);  // 0 bits: black
    pattern.sizlBitmap = {8, 8};
    pattern.iBitmapFormat = BMF_1BPP;
    pattern.lDelta = 4;
    pattern.pvBits = pattern.pvScan0 = rows;
    pattern.fjBitmap = BMF_TOPDOWN;
    bo = ze::gdi::MakePatternBrush(&pattern, nullptr, &xlate);
    // A hatch style is passed because hatches are not scaled with the resolution, which lets Black
    // map page pixels to pattern pixels one to one.
    RealizeStrataBrush(bo, &page.so, &pattern, nullptr, &xlate, HS_CROSS);
  }
  ~PatternBrush() { ze::gdi::DeleteBrush(bo); }
  // The low three bits wrap the position into the 8 x 8 pattern, counted from the page's (0, 0),
  // in line with the zero origin the tests pass.
  bool Black(LONG x, LONG y) const { return !((rows[4 * (y & 7)] >> (7 - (x & 7))) & 1); }
};

TEST(StrataBlits, PatternBlitsFromTheirOwnStart) {
  Page page(true);
  page.Noise(5);
  const std::vector<BYTE> before = page.Snapshot(3);
  PatternBrush brush(page);
  ASSERT_NE(brush.bo->pvRbrush, nullptr);
  // The rectangle starts at column 5 and row 1, inside a pattern cell. The pattern must go on from
  // the page origin and not begin anew at the corner.
  RECTL dest{5, 1, 60, 20};
  POINTL origin{0, 0};
  ASSERT_TRUE(StrataBitBlt(&page.so, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, brush.bo, &origin, 0xF0F0));
  for (LONG y = 0; y < 24; ++y)
    for (LONG x = 0; x < 64; ++x) {
      const bool inside = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
      const bool d = (before[y * page->bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1;
      ASSERT_EQ(page.Bit(3, x, y), inside ? brush.Black(x, y) : d) << x << "," << y;
    }
  // Every allocation failing: the blit says it drew nothing.
  FailKernelAllocations(0, 1000);
  // Failure has to be reported to the caller; TRUE would claim a drawing that is not on the page.
  EXPECT_FALSE(DispatchPatternBlt(&page.so, nullptr, &dest, brush.bo, &origin, 0x8484, nullptr));
  FailKernelAllocations(0, 0);
}

TEST(StrataBlits, StretchesInPieces) {
  Page page(true);
  IndexedSource src(16, 16);
  StretchGrid g = StretchGridOf(page.p.get(), &src.so, nullptr, nullptr, {0, 0, 4000, 3000}, {0, 0, 16, 16}, 0xCCCC, false);
  page->pdevFlags |= kPdevAppBracket;  // the engine path
  // Within the application bracket the stretch goes to the engine, and 4000 x 3000 is cut into 6
  // by 4 pieces.
  g = StretchGridOf(page.p.get(), &src.so, nullptr, nullptr, {0, 0, 4000, 3000}, {0, 0, 16, 16}, 0xCCCC, false);
  EXPECT_TRUE(g.engine);
  EXPECT_EQ(g.across, 6);
  EXPECT_EQ(g.down, 4);
  page->pdevFlags &= ~kPdevAppBracket;
  // A right edge of 0 left of a left edge of 100 means mirroring; the flag has to be set here
  // although the bracket is closed again.
  EXPECT_TRUE(StretchGridOf(page.p.get(), &src.so, nullptr, nullptr, {100, 0, 0, 10}, {0, 0, 16, 16}, 0xCCCC, false).engine)
      << "a mirrored destination goes to the engine";
  // Upward destinations give upward pieces within the caller's.
  LONG prev = 100;
  for (LONG i = 1; i <= 4; ++i) {
    LONG s, d;
    // The destination runs from 100 down to 0, where even quarters would end at 75, 50, 25 and 0.
    // The test asks only that the edges keep falling and that the last one reaches 0 exactly, so
    // that no strip is left over.
    PieceEdges(0, 16, 100, 0, 4, i, &s, &d);
    EXPECT_LT(d, prev);
    EXPECT_GE(d, 0);
    prev = d;
  }
  EXPECT_EQ(prev, 0);
  // A piece that fails ends the stretch with FALSE: a half-turned page and a
  // source larger than the scratch buffer may be.
  DmSet16(page->devmode, dmo::rotationFlags, 3);
  // 300 x 300 pixels at one byte are 90,000, more than 0x10000 = 65,536, so the work has to be
  // split.
  page->divisionLimit = 0x10000;
  IndexedSource big(300, 300);
  RECTL dest{0, 0, 200, 60}, from{0, 0, 300, 300};
  g = StretchGridOf(page.p.get(), &big.so, nullptr, nullptr, dest, from, 0xCCCC, false);
  EXPECT_GT(g.across * g.down, 1);
  FailKernelAllocations(0, 1000);
  // The same call is made twice, first without memory and then with it, so the FALSE comes from
  // the failed piece and not from the arguments.
  EXPECT_FALSE(DeviceStretchBlt(&page.so, &big.so, nullptr, nullptr, &big.xlate, nullptr, nullptr, &dest, &from, nullptr,
                                COLORONCOLOR, nullptr, 0xCCCC, false));
  FailKernelAllocations(0, 0);
  EXPECT_TRUE(DeviceStretchBlt(&page.so, &big.so, nullptr, nullptr, &big.xlate, nullptr, nullptr, &dest, &from, nullptr,
                               COLORONCOLOR, nullptr, 0xCCCC, false));
}

TEST(StrataBlits, BlackSourcesUnderPaintAndAnd) {
  // SRCPAINT (pair 0x1616) of a black and white 1-bpp source: under black
  // source pixels every plane keeps what it held; under white it is cleared.
  Page page(true);
  // Noise lets the test tell a kept destination from one that was cleared or inked.
  page.Noise(11);
  std::vector<std::vector<BYTE>> before;
  for (int i = 0; i < 4; ++i) before.push_back(page.Snapshot(i));
  BYTE bits[4 * 4] = {0xF0, 0x0F, 0, 0, 0xAA, 0x55, 0, 0, 0x00, 0xFF, 0, 0, 0x3C, 0xC3, 0, 0};  // 1: white
  SURFOBJ mono{};
  mono.sizlBitmap = {16, 4};
  mono.iBitmapFormat = BMF_1BPP;
  mono.lDelta = 4;
  mono.pvBits = mono.pvScan0 = bits;
  ULONG table[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ xl{17, XO_TABLE, PAL_INDEXED, PAL_RGB, 2, table};
  RECTL dest{8, 2, 24, 6};
  POINTL at{0, 0};
  ASSERT_TRUE(StrataBitBlt(&page.so, &mono, nullptr, nullptr, &xl, &dest, &at, nullptr, nullptr, nullptr, 0xEEEE));
  for (int i = 0; i < 4; ++i)
    for (LONG y = 0; y < 4; ++y)
      for (LONG x = 0; x < 16; ++x) {
        const bool white = (bits[4 * y + (x >> 3)] >> (7 - (x & 7))) & 1;
        const LONG px = 8 + x, py = 2 + y;
        const bool d = (before[i][py * page->bytesPerLine + (px >> 3)] >> (7 - (px & 7))) & 1;
        // 0xEE is source OR destination in light: black is 0 and leaves the page, white is 1 and
        // makes white, which in ink means a cleared bit.
        ASSERT_EQ(page.Bit(i, px, py), white ? false : d) << i << " " << x << "," << y;
      }
  EXPECT_FALSE(page->blackCleanupPending);

  // SRCAND (pair 0x2020) of a 24-bpp black and white source: black lands in
  // all four planes, and the band output is told to take process black out.
  Page p2(true);
  std::vector<BYTE> rgb(16 * 3 * 4, 0xFF);
  // The same picture as above, now as three bytes a pixel: the buffer starts white, and the pixels
  // whose bit is 0 are set to black.
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 16; ++x)
      if (!((bits[4 * y + (x >> 3)] >> (7 - (x & 7))) & 1)) std::memset(rgb.data() + (y * 16 + x) * 3, 0, 3);
  SURFOBJ src{};
  src.sizlBitmap = {16, 4};
  src.iBitmapFormat = BMF_24BPP;
  src.lDelta = 48;
  src.pvBits = src.pvScan0 = rgb.data();
  ASSERT_TRUE(StrataBitBlt(&p2.so, &src, nullptr, nullptr, nullptr, &dest, &at, nullptr, nullptr, nullptr, 0x8888));
  // The flag is for the later band output; the OR above left it unset, since under black it adds
  // no ink of its own.
  EXPECT_TRUE(p2->blackCleanupPending);
  for (int i = 0; i < 4; ++i)
    for (LONG y = 0; y < 4; ++y)
      for (LONG x = 0; x < 16; ++x) {
        const bool white = (bits[4 * y + (x >> 3)] >> (7 - (x & 7))) & 1;
        // The page was empty, so white under AND keeps no ink, and what is found in the planes
        // comes from the black pixels alone.
        ASSERT_EQ(p2.Bit(i, 8 + x, 2 + y), !white) << i << " " << x << "," << y;
      }
}

}  // namespace

namespace {

// ---- two-bit planes: four pixels a byte, both bits of each alike ----

TEST(StrataTwoBit, SpanMasks) {
  struct Case {
    LONG left, right, bytes;
    BYTE first, last;
  } cases[] = {{5, 10, 2, 0x3F, 0xF0}, {1, 3, 1, 0x3C, 0xFC}, {4, 8, 2, 0xFF, 0x00}, {0, 1, 1, 0xC0, 0xC0},
               {3, 13, 4, 0x03, 0xC0}};
  // The same rules as for one-bit spans with four pixels a byte. 5..10 starts at pixel 1 of byte
  // 1, mask 0x3F, and ends after two pixels of byte 2, 0xF0. 1..3 lies in one byte: 0x3F & 0xFC =
  // 0x3C.
  for (const Case& c : cases) {
    const SpanMasks m = SpanMasksOf(c.left, c.right, true);
    EXPECT_EQ(m.bytes, c.bytes) << c.left << ".." << c.right;
    EXPECT_EQ(m.first, c.first) << c.left << ".." << c.right;
    EXPECT_EQ(m.last, c.last) << c.left << ".." << c.right;
  }
}

// Fills with and without a mask on both two-bit families: each pixel of the
// rectangle gets its code on both bits, every other pixel keeps its bits.
TEST(StrataTwoBit, FillsSpansColumnsAndMasks) {
  struct Case {
    RECTL r;
    ULONG rop4;
    bool masked;
  } cases[] = {
      {{5, 2, 10, 9}, 0x0000, false}, {{1, 0, 3, 6}, 0x0000, false},  {{4, 1, 8, 5}, 0xFFFF, false},
      {{3, 2, 70, 20}, 0xAA00, true}, {{5, 0, 7, 12}, 0xAA00, true},  {{9, 3, 41, 17}, 0x00FF, true},
  };
  StripedMask stripes;
  SURFOBJ& mask = stripes.so;
  auto maskBit = StripedMask::Bit;
  const POINTL origin{5, 1};
  for (bool mono : {false, true})
    for (const Case& c : cases) {
      Page page(!mono, 128, 32, 600, 0x2);
      page.Noise(3);
      std::vector<std::vector<BYTE>> before;
      for (int i = 0; i < 4; ++i) before.push_back(page.Snapshot(i));
      BRUSHOBJ bo{0x0000FF, nullptr, 0};
      RECTL r = c.r;
      POINTL o = origin;
      ASSERT_TRUE(DispatchBrushFill(&page.so, c.masked ? &mask : nullptr, nullptr, &r, &o, &bo, nullptr,
                                    RopPairOf(c.rop4)));
      for (int i = mono ? 3 : 0; i < 4; ++i)
        for (LONG y = 0; y < page.height; ++y)
          for (LONG x = 0; x < page.width; ++x) {
            const unsigned d = page.Pixel2(i, x, y, &before[i]);
            unsigned want = d;
            if (x >= c.r.left && x < c.r.right && y >= c.r.top && y < c.r.bottom) {
              const bool m = !c.masked || maskBit(origin.x + x - c.r.left, origin.y + y - c.r.top);
              const BYTE rop3 = static_cast<BYTE>(m ? c.rop4 & 0xFF : c.rop4 >> 8);
              // With only these ROPs the result needs no halftone model: 0x00 must set both bits,
              // giving 3, 0xFF must clear both, and 0xAA keeps the old pair.
              want = rop3 == 0x00 ? 3 : rop3 == 0xFF ? 0 : d;
            }
            ASSERT_EQ(page.Pixel2(i, x, y), want) << std::hex << c.rop4 << std::dec << " plane " << i << " at " << x
                                                  << "," << y << (mono ? " mono" : " colour");
          }
    }
}

// A pattern brush on two-bit planes, the pieces starting inside a byte: ink
// under black pattern pixels only, nothing outside the rectangle.
TEST(StrataTwoBit, PatternBlitsInPieces) {
  // The first rectangle is two pixels wide inside one byte, the second crosses bytes from its
  // middle, and the third is wide enough to hold many whole bytes.
  for (const RECTL dest : {RECTL{5, 1, 7, 9}, RECTL{6, 0, 12, 10}, RECTL{3, 2, 61, 21}})
    for (bool mono : {false, true}) {
      Page page(!mono, 256, 64, 600, 0x2);
      page.Noise(9);
      const std::vector<BYTE> before = page.Snapshot(3);
      PatternBrush brush(page);
      ASSERT_NE(brush.bo->pvRbrush, nullptr);
      RECTL d = dest;
      POINTL origin{0, 0};
      ASSERT_TRUE(StrataBitBlt(&page.so, nullptr, nullptr, nullptr, nullptr, &d, nullptr, nullptr, brush.bo, &origin,
                               0xF0F0));
      for (LONG y = 0; y < 24; ++y)
        for (LONG x = 0; x < 72; ++x) {
          const bool inside = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
          const unsigned got = page.Pixel2(3, x, y);
          if (!inside) ASSERT_EQ(got, page.Pixel2(3, x, y, &before)) << x << "," << y;
          else ASSERT_EQ(got != 0, brush.Black(x, y)) << x << "," << y << (mono ? " mono" : " colour");
        }
    }
}

// SRCPAINT of a black and white source on two-bit planes: black source
// pixels keep both bits of the destination, the fifth of a 5-pixel source
// too, and a source starting at x = 3 gives what the same pixels at 0 give.
TEST(StrataTwoBit, StretchesKeepTheDestinationUnderBlack) {
  // Rows of 16 source pixels, 1 white.
  BYTE bits[4 * 3] = {0x52, 0x00, 0, 0, 0xA5, 0x00, 0, 0, 0x00, 0x00, 0, 0};
  ULONG table[2] = {0x000000, 0xFFFFFF};
  XLATEOBJ xl{17, XO_TABLE, PAL_INDEXED, PAL_RGB, 2, table};
  SURFOBJ src{};
  src.sizlBitmap = {16, 3};
  src.iBitmapFormat = BMF_1BPP;
  src.lDelta = 4;
  src.pvBits = src.pvScan0 = bits;
  for (bool mono : {false, true})
    for (LONG sx : {0, 3}) {
      Page page(!mono, 64, 16, 600, 0x2);
      page.Noise(11);
      std::vector<std::vector<BYTE>> before;
      for (int i = 0; i < 4; ++i) before.push_back(page.Snapshot(i));
      // Five pixels from column 6 take the second half of byte 1 and reach into byte 2, so the
      // destination starts inside a byte and the fifth pixel stands past the first group of four.
      RECTL dest{6, 2, 11, 5};
      POINTL at{sx, 0};
      ASSERT_TRUE(StrataBitBlt(&page.so, &src, nullptr, nullptr, &xl, &dest, &at, nullptr, nullptr, nullptr, 0xEEEE));
      for (int i = mono ? 3 : 0; i < 4; ++i)
        for (LONG y = 0; y < 8; ++y)
          for (LONG x = 0; x < 16; ++x) {
            const unsigned d = page.Pixel2(i, x, y, &before[i]);
            const bool inside = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
            // With a source start of 3, destination column 6 reads source pixel 3, which is white,
            // and is cleared. The source bit is looked at only inside the rectangle, where the
            // index is valid.
            const LONG qx = sx + x - dest.left, qy = y - dest.top;
            const bool white = inside && ((bits[4 * qy + (qx >> 3)] >> (7 - (qx & 7))) & 1);
            ASSERT_EQ(page.Pixel2(i, x, y), inside && white ? 0u : d)
                << "plane " << i << " at " << x << "," << y << " source x " << sx;
          }
    }
}

}  // namespace

namespace {

// ---- cosmetic lines ----

// The pixels of a plane line that hold ink (both bits of a two-bit pixel).
std::vector<LONG> InkAt(const Page& page, int plane, LONG y, bool twoBit = false) {
  std::vector<LONG> xs;
  for (LONG x = 0; x < page.width; ++x)
    if (twoBit ? page.Pixel2(plane, x, y) == 3 : page.Bit(plane, x, y)) xs.push_back(x);
  return xs;
}
// Both ends are included, to match lines that draw their end pixel.
std::vector<LONG> Xs(LONG a, LONG b) {
  std::vector<LONG> v;
  for (LONG x = a; x <= b; ++x) v.push_back(x);
  return v;
}

StrataBrush* AllInk(Page& page) {
  // Forgetting the own brush's colour first forces a new realisation. Without a BRUSHOBJ the brush
  // lands in the record's ownBrush, which is returned and stays the page's.
  page->ownBrushColor = 0xFFFFFFFF;
  EXPECT_NE(RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, kDitherColour | kAllInk), nullptr);
  return page->ownBrush;
}

TEST(StrataLines, KernelPathsAndWriteModes) {
  for (bool two : {false, true}) {
    SCOPED_TRACE(two ? "two-bit" : "one-bit");
    Page page(true, 128, 32, 600, two ? 0x2 : 0);
    StrataBrush* b = AllInk(page);
    ASSERT_NE(b, nullptr);
    // Pixels 3..9 take the last five bits of byte 0, 0x1F, and the first two of byte 1, 0xC0. At
    // two bits a pixel the same run is 0x03, 0xFF, 0xF0.
    ASSERT_TRUE(DispatchLineKernel(page.p.get(), {3, 1}, {9, 1}, b, true, false, true, false, nullptr, nullptr, 0x0D0D));
    EXPECT_EQ(InkAt(page, 0, 1, two), Xs(3, 9)) << "horizontal: both ends drawn";
    if (!two) {
      EXPECT_EQ(page->pagePlanes[0][page->bytesPerLine], 0x1F);
      EXPECT_EQ(page->pagePlanes[0][page->bytesPerLine + 1], 0xC0);
    } else {
      const BYTE* row = page->pagePlanes[0] + page->bytesPerLine;
      EXPECT_EQ(row[0], 0x03);
      EXPECT_EQ(row[1], 0xFF);
      EXPECT_EQ(row[2], 0xF0);
    }
    // Unlike the horizontal kernel, the vertical one leaves out its end: from row 10 to row 20 it
    // inks 10..19.
    ASSERT_TRUE(DispatchLineKernel(page.p.get(), {40, 10}, {40, 20}, b, false, true, false, false, nullptr, nullptr, 0));
    for (LONG y = 0; y < page.height; ++y)
      EXPECT_EQ(two ? page.Pixel2(3, 40, y) == 3 : page.Bit(3, 40, y), y >= 10 && y < 20) << "vertical line " << y;
    ASSERT_TRUE(DispatchLineKernel(page.p.get(), {60, 20}, {70, 24}, b, true, false, false, false, nullptr, nullptr, 0));
    // The row is x * 4 / 10 rounded to the nearest: 0.4 gives 0, 0.8 gives 1, 2.4 gives 2, 3.6
    // gives 4. The end pixel at x = 10 is not drawn.
    const LONG want[10] = {0, 0, 1, 1, 2, 2, 2, 3, 3, 4};
    for (LONG x = 0; x <= 10; ++x)
      for (LONG y = 20; y <= 24; ++y) {
        const bool ink = two ? page.Pixel2(2, 60 + x, y) == 3 : page.Bit(2, 60 + x, y);
        EXPECT_EQ(ink, x < 10 && y == 20 + want[x]) << "x-major " << x << "," << y;
      }
  }
  // Black has no cyan: the OR form keeps the cyan under the line, the
  // replacing form clears it; the black-only kernels leave C, M, Y alone.
  for (MIX mix : {MIX{0x0909}, MIX{0x0D0D}}) {
    Page page(true, 64, 8);
    std::memset(page->pagePlanes[0], 0xFF, page->pagePlaneBytes);
    page->ownBrushColor = 0xFFFFFFFF;
    RealizeStrataBrush(nullptr, &page.so, nullptr, nullptr, nullptr, kDitherColour | 0);
    ASSERT_TRUE(DispatchLineKernel(page.p.get(), {0, 2}, {30, 2}, page->ownBrush, true, false, true, false, nullptr,
                                   nullptr, mix));
    // The line is 31 pixels long, 0..30, so replacing leaves 64 - 31 = 33 cyan pixels in the row,
    // while the OR form leaves all 64.
    EXPECT_EQ(InkAt(page, 0, 2).size(), mix == 0x0909 ? 64u : 33u) << std::hex << mix;
    EXPECT_EQ(InkAt(page, 3, 2), Xs(0, 30));
  }
  Page mono(false, 64, 8);
  ASSERT_TRUE(DispatchLineKernel(mono.p.get(), {0, 2}, {30, 2}, AllInk(mono), true, false, true, false, nullptr, nullptr,
                                 0));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(InkAt(mono, i, 2).empty());
  EXPECT_EQ(InkAt(mono, 3, 2), Xs(0, 30));
}

TEST(StrataLines, ClipSegmentCases) {
  // Right and bottom belong to this rectangle, unlike in a RECTL elsewhere, so a cut end lies
  // exactly on 50 or 40.
  const RECTL r{10, 10, 50, 40};  // inclusive
  struct Case {
    POINTL p, q;
    bool kept;
    POINTL wp, wq;
  } cases[] = {
      {{0, 20}, {60, 20}, true, {10, 20}, {50, 20}},    // across, both ends cut
      {{20, 0}, {20, 60}, true, {20, 10}, {20, 40}},    // vertical
      {{5, 5}, {5, 60}, false, {}, {}},                  // vertical outside
      {{20, 0}, {30, 20}, true, {25, 10}, {30, 20}},    // through the top edge only
      {{0, 60}, {60, 60}, false, {}, {}},                // below
      {{50, 25}, {70, 25}, false, {}, {}},               // one pixel left
      {{-100, 25}, {15, 25}, true, {10, 25}, {15, 25}},
  };
  for (const Case& c : cases) {
    // The ends are moved in place, so copies are passed and the case keeps its original points for
    // the messages. Where the segment is dropped, the points are not looked at.
    POINTL p = c.p, q = c.q;
    EXPECT_EQ(ClipSegment(r, &p, &q) != 0, c.kept) << c.p.x << "," << c.p.y << " " << c.q.x << "," << c.q.y;
    if (!c.kept) continue;
    EXPECT_EQ(p.x, c.wp.x);
    EXPECT_EQ(p.y, c.wp.y);
    EXPECT_EQ(q.x, c.wq.x);
    EXPECT_EQ(q.y, c.wq.y);
  }
}

// A path of 28.4 points as the engine hands it, in batches of `batch`.
struct Path {
  // The object owns its path and deletes it at the end, so it must not be copied: two owners would
  // delete the same path twice.
  PATHOBJ* po = ze::gdi::CreatePath();
  ~Path() { EngDeletePath(po); }
  Path& Move(LONG x, LONG y) {
    // Points are 28.4 fixed, so whole pixels are multiplied by 16. Returning the object lets a
    // figure be written as one chain.
    ze::gdi::MovePath(po, {x * 16, y * 16});
    return *this;
  }
  Path& To(std::initializer_list<POINTL> pts) {
    std::vector<POINTFIX> f;
    for (POINTL p : pts) f.push_back({p.x * 16, p.y * 16});
    ze::gdi::LinePath(po, f.data(), static_cast<ULONG>(f.size()));
    return *this;
  }
};

TEST(StrataLines, StrokesThroughTheEntryPoint) {
  BRUSHOBJ black{0, nullptr, 0};
  // A closed figure of three points: three sides, the closing one too; one
  // figure split over batches of two points draws without a gap.
  for (ULONG batch : {0u, 2u}) {
    Page page(false, 64, 32);
    Path path;
    // A triangle: across the top, down the right side, and back along a diagonal that is drawn
    // only because the figure is closed. At x = 22 the diagonal is at 5 + 17 * 20 / 35 = 14.7, so
    // row 15.
    path.Move(5, 5).To({{40, 5}, {40, 25}});
    ze::gdi::ClosePathFigure(path.po);
    // With batches of two points, a segment begins in one batch and ends in the next, so the
    // stroke has to remember the last point, and for the closing side the first one too.
    ze::gdi::SetPathBatch(path.po, batch);
    ASSERT_TRUE(StrataStrokePath(&page.so, path.po, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
    EXPECT_EQ(InkAt(page, 3, 5), Xs(5, 40)) << batch;
    for (LONG y = 5; y < 25; ++y) EXPECT_TRUE(page.Bit(3, 40, y)) << "right side " << y << " batch " << batch;
    EXPECT_TRUE(page.Bit(3, 22, 15)) << "the closing diagonal " << batch;
  }
  // Mix: R2_NOP draws nothing; R2_WHITE both ways clears.
  Page page(false, 64, 16);
  std::memset(page->pagePlanes[3], 0xFF, page->pagePlaneBytes);
  Path line;
  line.Move(0, 4).To({{30, 4}});
  ASSERT_TRUE(StrataStrokePath(&page.so, line.po, nullptr, nullptr, &black, nullptr, nullptr, 0x0B0B));
  EXPECT_EQ(InkAt(page, 3, 4).size(), 64u);
  ASSERT_TRUE(StrataStrokePath(&page.so, line.po, nullptr, nullptr, &black, nullptr, nullptr, 0x1010));
  // The horizontal line includes its end at 30, so exactly columns 31..63 keep their ink.
  EXPECT_EQ(InkAt(page, 3, 4), Xs(31, 63));
  // The brush belongs to the caller, so the stroke may change its colour for white only while it
  // is drawing.
  EXPECT_EQ(black.iSolidColor, 0u) << "the brush's colour is restored";
  // A line along the right edge of a clip reaching past the planes stays on
  // them (the sanitizer watches the write).
  Page edge(false, 64, 16);
  const RECTL wide{0, 0, 64, 16};
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(&wide, 1);
  Path side;
  side.Move(63, 0).To({{63, 16}, {70, 16}});
  ASSERT_TRUE(StrataStrokePath(&edge.so, side.po, clip, nullptr, &black, nullptr, nullptr, 0x0D0D));
  EXPECT_TRUE(edge.Bit(3, 63, 14));
  EXPECT_FALSE(edge.Bit(3, 63, 15)) << "the end line of a vertical is not drawn";
  EngDeleteClip(clip);
}

// Path points in 28.4 round to the nearest pixel, halves up, negatives
// with them ((v >> 3) + 1) >> 1: a line from a point left of the plane
// enters it where its rounded start puts it.
TEST(StrataLines, PathPointsRoundToPixels) {
  BRUSHOBJ black{0, nullptr, 0};
  struct Case {
    POINTFIX a, b;
    LONG row;            // the row inked
    LONG first, last;    // its inked columns
  } cases[] = {
      {{8, 40}, {87, 40}, 3, 1, 5},      // 0.5 -> 1, 2.5 -> 3, 5.4375 -> 5
      {{7, 39}, {88, 39}, 2, 0, 6},      // 0.4375 -> 0, 2.4375 -> 2, 5.5 -> 6
      {{-8, 24}, {40, 24}, 2, 0, 3},     // -0.5 -> 0, 1.5 -> 2
  };
  for (const Case& c : cases) {
    Page page(false, 64, 16);
    PATHOBJ* po = ze::gdi::CreatePath();
    ze::gdi::MovePath(po, c.a);
    ze::gdi::LinePath(po, &c.b, 1);
    // Traced through the formula: 87 >> 3 is 10, plus 1 is 11, halved is 5; 88 gives 11, 12 and
    // then 6. For -8 the shift gives -1, and the sum 0 stays 0, so rounding goes the same way on
    // both sides of zero.
    ASSERT_TRUE(StrataStrokePath(&page.so, po, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
    EngDeletePath(po);
    EXPECT_EQ(InkAt(page, 3, c.row), Xs(c.first, c.last)) << c.a.x << "," << c.a.y;
  }
  // A diagonal from x = -2.5 (-40: rounds to -2, not -3) reaches x = 0 at
  // row 1: (-2, 0) to (10, 10) crosses x = 0 at y = 20 / 12.
  Page page(false, 64, 16);
  PATHOBJ* po = ze::gdi::CreatePath();
  ze::gdi::MovePath(po, {-40, 0});
  const POINTFIX end{160, 160};
  ze::gdi::LinePath(po, &end, 1);
  ASSERT_TRUE(StrataStrokePath(&page.so, po, nullptr, nullptr, &black, nullptr, nullptr, 0x0D0D));
  EngDeletePath(po);
  EXPECT_TRUE(page.Bit(3, 0, 1));
  // 20 / 12 is 1.67 and is cut down to row 1 at the edge. A start rounded to -3 would enter at 30
  // / 13 = 2.3, in row 2, which is why that pixel must be empty.
  EXPECT_FALSE(page.Bit(3, 0, 2));
}

TEST(StrataLines, StylesCarryAcrossSegmentsAndClipRectangles) {
  FLOAT_LONG style[2];
  // One unit of dash and one of gap; the values are read as whole numbers because the line is
  // cosmetic.
  style[0].l = 1, style[1].l = 1;
  LINEATTRS la{};
  la.fl = LA_STYLED;
  la.cstyle = 2;
  la.pstyle = style;
  BRUSHOBJ black{0, nullptr, 0};
  // 600 dpi: 24 pixels a unit; one line or the same line in two segments.
  auto dashes = [](const Page& page, LONG y) {
    std::vector<LONG> want;
    // Dashes cover 0..23, 48..71 and 96..99. Column 100 is not expected, so a styled line stops
    // before its end pixel, where a solid horizontal one draws it.
    for (LONG x = 0; x < 100; ++x)
      if ((x / 24) % 2 == 0) want.push_back(x);
    return std::make_pair(InkAt(page, 3, y), want);
  };
  Page one(false, 128, 16), two(false, 128, 16);
  Path a, b;
  a.Move(0, 3).To({{100, 3}});
  // The break at 30 lies inside the first gap, 24..47. If the style started anew there, ink would
  // appear at once.
  b.Move(0, 3).To({{30, 3}, {100, 3}});
  ASSERT_TRUE(StrataStrokePath(&one.so, a.po, nullptr, nullptr, &black, nullptr, &la, 0x0D0D));
  ASSERT_TRUE(StrataStrokePath(&two.so, b.po, nullptr, nullptr, &black, nullptr, &la, 0x0D0D));
  auto [got, want] = dashes(one, 3);
  EXPECT_EQ(got, want);
  EXPECT_EQ(InkAt(two, 3, 3), want) << "the phase carries into the next segment";
  // A gap first.
  la.fl |= LA_STARTGAP;
  Page gap(false, 128, 16);
  ASSERT_TRUE(StrataStrokePath(&gap.so, a.po, nullptr, nullptr, &black, nullptr, &la, 0x0D0D));
  // Starting with the gap moves the first dash to column 24, one whole unit on.
  EXPECT_EQ(InkAt(gap, 3, 3).front(), 24);
  la.fl &= ~LA_STARTGAP;
  // Two clip rectangles: the segment drawn against each, its dashes moving
  // on between them.
  Page clipped(false, 128, 16);
  const RECTL rects[2] = {{0, 0, 40, 16}, {60, 0, 128, 16}};
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(rects, 2);
  ASSERT_EQ(clip->iDComplexity, DC_COMPLEX);
  ASSERT_TRUE(StrataStrokePath(&clipped.so, a.po, clip, nullptr, &black, nullptr, &la, 0x0D0D));
  EngDeleteClip(clip);
  const std::vector<LONG> inside = InkAt(clipped, 3, 3);
  // Column 50 would carry ink in the unclipped line, in its second dash of 48..71, so its absence
  // is due to the clip.
  EXPECT_TRUE(std::find(inside.begin(), inside.end(), 50) == inside.end()) << "nothing between the rectangles";
  EXPECT_EQ(inside.front(), 0);
  EXPECT_NE(inside, want) << "the second rectangle continues the style where the first left it";
  // Step pixels: 24 at 600 dpi, 12 at 300, 24 at 300 fine.
  struct Res {
    SHORT dpi;
    WORD flags;
    DWORD step;
  } res[] = {{600, 0, 24}, {300, 0, 12}, {300, 0x10, 24}};
  for (const Res& r : res) {
    Page page(false, 128, 16, r.dpi, r.flags);
    LineStyleState st{0, 1, 0, 0};
    // The style state is passed in and handed back, which is how a caller carries the phase from
    // one segment to the next.
    ASSERT_TRUE(StrokeSegment(page.p.get(), &page.so, &black, {0, 0, 200, 30}, {0, 2}, {50, 2}, &la, &st, 0x0D0D));
    // A unit keeps its length on paper: 24 pixels at 600 dpi match 12 at 300, and the fine mode at
    // 300 doubles the plane pixels back to 24.
    EXPECT_EQ(st.stepPixels, r.step) << r.dpi << " " << r.flags;
  }
}

TEST(StrataLines, FineCompanionsAndThickening) {
  BRUSHOBJ black{0, nullptr, 0};
  // The bounds are inclusive, and the fine page below has 32 * 2 plane rows, so the last one is
  // 63.
  const RECTL all{0, 0, 127, 63};
  // 600 x 1200: a line across gets its companion row below at y = 0, above
  // elsewhere.
  for (LONG y : {0, 10}) {
    Page page(false, 128, 32, 600, 0x1);
    LineStyleState st{};
    ASSERT_TRUE(StrokeSegment(page.p.get(), &page.so, &black, all, {5, y}, {60, y}, nullptr, &st, 0x0D0D));
    // The companion normally goes above; row 0 has nothing above it, so there it goes below.
    const LONG other = y == 0 ? 1 : y - 1;
    EXPECT_EQ(InkAt(page, 3, y), Xs(5, 60));
    EXPECT_EQ(InkAt(page, 3, other), Xs(5, 60)) << "companion of " << y;
  }
  // The thickening bit: one more line a pixel away.
  Page page(false, 128, 32);
  DmSet16(page->devmode, dmo::pageFlags, 0x8);
  LineStyleState st{};
  ASSERT_TRUE(StrokeSegment(page.p.get(), &page.so, &black, all, {5, 0}, {60, 0}, nullptr, &st, 0x0D0D));
  // The vertical line thickens towards smaller x, to column 99, just as horizontal lines thicken
  // upwards where there is room.
  ASSERT_TRUE(StrokeSegment(page.p.get(), &page.so, &black, all, {100, 5}, {100, 20}, nullptr, &st, 0x0D0D));
  EXPECT_EQ(InkAt(page, 3, 1), Xs(5, 60)) << "a line at y = 0 thickens downward";
  EXPECT_TRUE(page.Bit(3, 99, 10)) << "a vertical line thickens to the left";
}

TEST(StrataPaints, MixesAndTheApplicationBracket) {
  // A mix repeats one drawing mode for foreground and background, and the result repeats the
  // matching ROP3: white 0xFF, copy pen 0xF0, no change 0xAA.
  EXPECT_EQ(MixToRop4(0x1010), 0xFFFFu);
  EXPECT_EQ(MixToRop4(0x0D0D), 0xF0F0u);
  EXPECT_EQ(MixToRop4(0x0B0B), 0xAAAAu);
  BRUSHOBJ black{0, nullptr, 0};
  for (bool bracket : {false, true}) {
    Page page(true, 64, 16);
    page.Noise(4);
    if (bracket) page->pdevFlags |= kPdevAppBracket;
    CLIPOBJ clip{};
    clip.rclBounds = {8, 2, 24, 10};
    ASSERT_TRUE(StrataPaint(&page.so, &clip, &black, nullptr, 0x1010));
    for (int i = 0; i < 4; ++i)
      for (LONG y = 2; y < 10; ++y)
        for (LONG x = 8; x < 24; ++x) ASSERT_EQ(page.Bit(i, x, y), bracket) << i << " " << x << "," << y;
  }
  // An empty clip paints the whole surface.
  Page page(false, 64, 16);
  CLIPOBJ empty{};
  // The bottom 5 lies above the top 10, so the bounds are empty; that is taken as no limit, and
  // even row 15 is painted over its full width.
  empty.rclBounds = {10, 10, 20, 5};
  ASSERT_TRUE(StrataPaint(&page.so, &empty, &black, nullptr, 0x0D0D));
  EXPECT_EQ(InkAt(page, 3, 15), Xs(0, 63));
}

}  // namespace
