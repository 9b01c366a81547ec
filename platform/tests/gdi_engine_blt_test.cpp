// The engine's own drawing into 24-bpp bitmaps against pixels computed here:
// ROP3 truth tables, masks, sources of every depth and orientation, clips,
// patterns, paints and nearest-neighbour stretches.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/engine.h"
#include "platform/tests/gdi_engine_fixture.h"

using ze::testing::TestBitmap;

namespace {

// The ROP3 result bit by bit from its definition: bit (4P + 2S + D) of the code.
ULONG RopByDefinition(ULONG rop, ULONG p, ULONG s, ULONG d) {
  // Starts at 0 and gains bits 0 to 23 only, so the top byte of the result stays 0 and compares
  // equal to a 24-bit pixel.
  ULONG r = 0;
  for (int bit = 0; bit < 24; ++bit) {
    // The three operand bits form an index into the code. For 0x66 with P = 0, S = 1, D = 0 the
    // index is 2, and bit 2 of 0x66 is 1, as S XOR D demands.
    const ULONG i = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
    r |= ((rop >> i) & 1) << bit;
  }
  return r;
}

// One 8 x 4 blit with fresh surfaces. Tests make a new one per operation because drawing changes
// the target, which is itself an operand of the next ROP. The point serves as source point and,
// where a brush is used, as brush origin.
struct Blit {
  TestBitmap target{BMF_24BPP, 8, 4};
  TestBitmap source{BMF_24BPP, 8, 4};
  RECTL dest{0, 0, 8, 4};
  POINTL at{0, 0};
};

TEST(EngineBitBlt, EveryRop3FollowsItsTruthTable) {
  // P = 0xF0, S = 0xCC, D = 0xAA in every byte makes each result byte the
  // code itself; a second triple mixes the bits.
  struct Triple {
    ULONG p, s, d;
  } triples[] = {{0xF0F0F0, 0xCCCCCC, 0xAAAAAA}, {0x12F05A, 0x9C33E1, 0x0FA5C3}};
  for (const Triple& t : triples) {
    BRUSHOBJ* brush = ze::gdi::MakeSolidBrush(t.p);
    for (ULONG rop = 0; rop < 256; ++rop) {
      Blit b;
      b.target.Fill(t.d);
      b.source.Fill(t.s);
      // Multiplying by 0x101 puts the same ROP3 in both bytes of the ROP4, 0x5A becoming 0x5A5A,
      // so foreground and background agree and the absent mask can't matter.
      ASSERT_TRUE(EngBitBlt(b.target.so(), b.source.so(), nullptr, nullptr, nullptr, &b.dest, &b.at, nullptr, brush,
                            &b.at, rop * 0x101));
      const ULONG expected = RopByDefinition(rop, t.p, t.s, t.d);
      // Checks the reference function itself: with the first triple the expected pixel must be the
      // code repeated in all three bytes.
      if (t.p == 0xF0F0F0) {
        ASSERT_EQ(expected, rop * 0x010101u);
      }
      for (LONG y = 0; y < 4; ++y) {
        for (LONG x = 0; x < 8; ++x) ASSERT_EQ(b.target.Get(x, y), expected) << std::hex << "rop " << rop;
      }
    }
    ze::gdi::DeleteBrush(brush);
  }
}

TEST(EngineBitBlt, Rop4ChoosesByTheMask) {
  // Mask 1 takes the low (foreground) ROP3, 0 the high one.
  TestBitmap mask(BMF_1BPP, 8, 4);
  // The step of 3 puts ones and zeros in every row and shifts them from row to row, so a mask read
  // with the wrong row or column shows up.
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 8; ++x) mask.Set(x, y, (x + y) % 3 == 0);
  BRUSHOBJ* brush = ze::gdi::MakeSolidBrush(0xF0F0F0);
  const ULONG pairs[][2] = {{0xCC, 0xAA}, {0xAA, 0xCC}, {0xF0, 0x00}, {0x66, 0x88}, {0x5A, 0xFF}, {0xB8, 0xE2}};
  for (const auto& pair : pairs) {
    Blit b;
    b.target.Fill(0xAAAAAA);
    b.source.Fill(0xCCCCCC);
    POINTL maskAt = {0, 0};
    // The first of the pair goes in the low byte. {0xCC, 0xAA} becomes 0xAACC: mask ones copy the
    // source, mask zeros leave the target as it was.
    ASSERT_TRUE(EngBitBlt(b.target.so(), b.source.so(), mask.so(), nullptr, nullptr, &b.dest, &b.at, &maskAt, brush,
                          &b.at, (pair[1] << 8) | pair[0]));
    for (LONG y = 0; y < 4; ++y)
      for (LONG x = 0; x < 8; ++x)
        ASSERT_EQ(b.target.Get(x, y), (mask.Get(x, y) ? pair[0] : pair[1]) * 0x010101u) << x << "," << y;
  }
  // A mask point shifts the mask; without a mask the foreground rules.
  Blit b;
  b.target.Fill(0xAAAAAA);
  b.source.Fill(0xCCCCCC);
  POINTL maskAt = {1, 0};
  RECTL one = {0, 0, 1, 1};
  // Target (0, 0) must read mask (1, 0), which is 0, and so take the high code 0xAA, which keeps
  // the target. Without the shift it would read mask (0, 0), a 1, and turn into 0xCCCCCC. Neither
  // code uses the pattern, so no brush is needed.
  ASSERT_TRUE(EngBitBlt(b.target.so(), b.source.so(), mask.so(), nullptr, nullptr, &one, &b.at, &maskAt, nullptr,
                        nullptr, 0xAACC));
  EXPECT_EQ(b.target.Get(0, 0), 0xAAAAAAu) << "mask (1, 0) is 0";
  // The codes are swapped here: the low one, 0xAA, keeps the target, while the high one would copy
  // the source. An unchanged pixel therefore proves that the foreground code was used.
  ASSERT_TRUE(EngBitBlt(b.target.so(), b.source.so(), nullptr, nullptr, nullptr, &b.dest, &b.at, nullptr, nullptr,
                        nullptr, 0xCCAA));
  EXPECT_EQ(b.target.Get(3, 2), 0xAAAAAAu);
  ze::gdi::DeleteBrush(brush);
}

// A source of 5 x 3 pixels of distinct colours, each depth with the
// translation a DIB of it has, top-down and bottom-up.
TEST(EngineCopyBits, SourcesOfEveryDepthAndOrientation) {
  const ULONG colours[16] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080,
                             0x123456, 0x654321, 0xABCDEF, 0xFEDCBA, 0x010203, 0x102030, 0x0F0F0F, 0xFFFFFF};
  // Exchanges the red and blue bytes and drops the top byte, so 0x123456 becomes 0x563412.
  auto Swap = [](ULONG c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  const ze::gdi::XlateSource indexed{PAL_INDEXED, colours, 16, {}};
  const ze::gdi::XlateSource rgb555{PAL_BITFIELDS, nullptr, 0, {0x7C00, 0x03E0, 0x001F}};
  const ze::gdi::XlateSource bgr{PAL_BGR, nullptr, 0, {}};
  const struct {
    ULONG format;
    const ze::gdi::XlateSource* xlate;
  } cases[] = {{BMF_1BPP, &indexed}, {BMF_4BPP, &indexed}, {BMF_8BPP, &indexed},
               {BMF_16BPP, &rgb555}, {BMF_24BPP, &bgr},    {BMF_32BPP, &bgr}};
  for (const auto& c : cases) {
    for (bool topDown : {true, false}) {
      TestBitmap source(c.format, 5, 3, topDown);
      std::vector<ULONG> expected;  // device colours (0x00BBGGRR) by logical pixel
      for (LONG y = 0; y < 3; ++y) {
        for (LONG x = 0; x < 5; ++x) {
          // Numbers the pixels 0 to 14, so every index fits the 16 colours and the 4-bpp range,
          // and the 5-bit channels below stay within 0 to 31.
          const ULONG i = static_cast<ULONG>(y * 5 + x);
          ULONG colour;
          if (c.format == BMF_1BPP) {
            source.Set(x, y, i % 2);
            colour = colours[i % 2];
          } else if (c.format == BMF_4BPP || c.format == BMF_8BPP) {
            source.Set(x, y, i);
            colour = colours[i];
          } else if (c.format == BMF_16BPP) {
            const ULONG r = i, g = 31 - i, bl = (i * 7) % 32;
            // Bit 15 lies outside the three channel masks; setting it checks that it doesn't leak
            // into a colour.
            source.Set(x, y, (r << 10) | (g << 5) | bl | 0x8000);
            // Widens 5 bits to 8 with rounding to the nearest: 16 gives (4080 + 15) / 31 = 132,
            // where plain truncation would give 131.
            auto e = [](ULONG v) { return (v * 255 + 15) / 31; };
            colour = (e(r) << 16) | (e(g) << 8) | e(bl);
          } else {
            // The fourth byte of a 32-bpp pixel is filled with 0x7F, which must not reach the
            // 24-bpp result.
            source.Set(x, y, colours[i] | (c.format == BMF_32BPP ? 0x7F000000u : 0));
            colour = colours[i];
          }
          expected.push_back(Swap(colour));
        }
      }
      XLATEOBJ* xlate = ze::gdi::MakeXlate(*c.xlate, PAL_RGB);
      // The target has the opposite row order to the source, so each copy has to cross from one
      // orientation to the other.
      TestBitmap target(BMF_24BPP, 8, 6, !topDown);
      target.Fill(0x777777);
      // Source point (1, 1): the 4 x 2 pixels from there land at (3, 2).
      RECTL dest = {3, 2, 8, 6};
      POINTL from = {1, 1};
      ASSERT_TRUE(EngCopyBits(target.so(), source.so(), nullptr, xlate, &dest, &from));
      for (LONG y = 0; y < 6; ++y) {
        for (LONG x = 0; x < 8; ++x) {
          // Maps a target pixel back to its source pixel: (3, 2) comes from (1, 1). Column 7 would
          // need source column 5 and row 4 would need source row 3; neither exists, so those
          // pixels keep the fill although they lie inside the destination rectangle.
          const LONG sx = x - 3 + 1, sy = y - 2 + 1;
          const bool inside = x >= 3 && y >= 2 && sx < 5 && sy < 3;
          ASSERT_EQ(target.Get(x, y), inside ? expected[sy * 5 + sx] : 0x777777u)
              << "format " << c.format << (topDown ? " top-down" : " bottom-up") << " at " << x << "," << y;
        }
      }
      ze::gdi::DeleteXlate(xlate);
    }
  }
}

TEST(EngineBitBlt, ClipRegionsLimitEveryPath) {
  // The L of two rectangles; the copy path, the fill path and the general
  // path each stay inside it.
  const RECTL parts[] = {{0, 0, 3, 6}, {0, 4, 8, 6}};
  CLIPOBJ* clip = ze::gdi::MakeClipRegion(parts, 2);
  BRUSHOBJ* brush = ze::gdi::MakeSolidBrush(0x0000FF);
  // In turn the source alone, the brush alone, and source XOR target. The two rectangles share
  // columns 0 to 2 of rows 4 and 5, so the XOR would cancel itself there if the overlap were drawn
  // twice.
  for (ULONG rop : {0xCCCCu, 0xF0F0u, 0x6666u}) {
    TestBitmap target(BMF_24BPP, 8, 6);
    TestBitmap source(BMF_24BPP, 8, 6);
    target.Fill(0x111111);
    source.Fill(0x00FF00);
    // Begins at (1, 1), so row 0 and column 0 stay untouched even where the clip covers them:
    // drawing is limited to the intersection of both.
    RECTL dest = {1, 1, 8, 6};
    POINTL at = {0, 0};
    ASSERT_TRUE(EngBitBlt(target.so(), source.so(), nullptr, clip, nullptr, &dest, &at, nullptr, brush, &at, rop));
    const ULONG drawn = RopByDefinition(rop & 0xFF, 0x0000FF, 0x00FF00, 0x111111);
    for (LONG y = 0; y < 6; ++y)
      for (LONG x = 0; x < 8; ++x) {
        const bool in = x >= 1 && y >= 1 && ((x < 3) || (y >= 4));
        ASSERT_EQ(target.Get(x, y), in ? drawn : 0x111111u) << std::hex << rop << " at " << std::dec << x << "," << y;
      }
  }
  // A rectangle clip is its bounds.
  CLIPOBJ* rect = EngCreateClip();
  rect->iDComplexity = DC_RECT;
  rect->rclBounds = {2, 2, 4, 3};
  TestBitmap target(BMF_24BPP, 8, 6);
  // Mix 13 is R2_COPYPEN, the brush colour alone. The bounds exclude their right and bottom edges,
  // so {2, 2, 4, 3} leaves just pixels (2, 2) and (3, 2).
  EXPECT_TRUE(EngPaint(target.so(), rect, brush, nullptr, 13));
  EXPECT_EQ(target.Get(2, 2), 0x0000FFu);
  EXPECT_EQ(target.Get(3, 2), 0x0000FFu);
  EXPECT_EQ(target.Get(4, 2), 0u);
  EXPECT_EQ(target.Get(2, 3), 0u);
  EngDeleteClip(rect);
  EngDeleteClip(clip);
  ze::gdi::DeleteBrush(brush);
}

TEST(EngineBitBlt, PatternsFollowTheBrushOrigin) {
  // A 2 x 2 pattern of four colours, from a bottom-up 8-bpp bitmap.
  TestBitmap pattern(BMF_8BPP, 2, 2, false);
  // Each pixel holds row * 2 + column, so the index read back tells which pattern pixel was used.
  pattern.Set(0, 0, 0), pattern.Set(1, 0, 1), pattern.Set(0, 1, 2), pattern.Set(1, 1, 3);
  const ULONG palette[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
  // The palette entries already have the layout asked for here, so they arrive unswapped and the
  // target can be compared with the table directly.
  XLATEOBJ* xlate = ze::gdi::MakeXlate({PAL_INDEXED, palette, 4, {}}, PAL_BGR);
  BRUSHOBJ* brush = ze::gdi::MakePatternBrush(pattern.so(), nullptr, xlate);
  TestBitmap target(BMF_24BPP, 6, 5);
  RECTL dest = {0, 0, 6, 5};
  POINTL origin = {1, -3};
  ASSERT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, brush, &origin, 0xF0F0));
  for (LONG y = 0; y < 5; ++y)
    for (LONG x = 0; x < 6; ++x) {
      // The remainder of a negative number is negative in C++, hence the second step. At x = 0, -1
      // % 2 is -1 and becomes 1; at y = 0, 3 % 2 is 1. Target (0, 0) so shows pattern pixel (1,
      // 1), white.
      const LONG px = ((x - 1) % 2 + 2) % 2, py = ((y + 3) % 2 + 2) % 2;
      ASSERT_EQ(target.Get(x, y), palette[py * 2 + px]) << x << "," << y;
    }

  // A hatch: 0 bits are lines in the brush colour, 1 bits the background.
  BRUSHOBJ* cross = ze::gdi::MakeHatchBrush(HS_CROSS, 0x000000, 0xFFFFFF);
  TestBitmap hatch(BMF_24BPP, 8, 8);
  RECTL all = {0, 0, 8, 8};
  POINTL zero = {0, 0};
  ASSERT_TRUE(EngBitBlt(hatch.so(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, cross, &zero, 0xF0F0));
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 8; ++x) ASSERT_EQ(hatch.Get(x, y), (x == 3 || y == 3) ? 0u : 0xFFFFFFu) << x << "," << y;

  // A pattern the engine has not got (a module's own BRUSHOBJ) cannot be drawn.
  BRUSHOBJ own{0xFFFFFFFFu, nullptr, 0};
  EXPECT_FALSE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, &own, &origin, 0xF0F0));
  // Once the same object carries a real colour it can be drawn, so it is the missing pattern that
  // caused the refusal, not where the object came from.
  own.iSolidColor = 0x00ABCD;
  EXPECT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, &own, &origin, 0xF0F0));
  EXPECT_EQ(target.Get(5, 4), 0x00ABCDu);
  for (BRUSHOBJ* b : {brush, cross}) ze::gdi::DeleteBrush(b);
  ze::gdi::DeleteXlate(xlate);
}

TEST(EngineBitBlt, RefusalsAndSourcesPartlyOutside) {
  TestBitmap target(BMF_24BPP, 6, 6);
  TestBitmap source(BMF_24BPP, 3, 3);
  TestBitmap mono(BMF_1BPP, 6, 6);
  source.Fill(0x445566);
  RECTL dest = {0, 0, 6, 6};
  // A negative source point moves the source right: target x reads source column x - 1 and target
  // y reads source row y + 1.
  POINTL at = {-1, 1};
  // The source covers target columns 1..3 and rows 0..1 only.
  ASSERT_TRUE(EngBitBlt(target.so(), source.so(), nullptr, nullptr, nullptr, &dest, &at, nullptr, nullptr, nullptr, 0x3333));
  for (LONG y = 0; y < 6; ++y)
    for (LONG x = 0; x < 6; ++x)
      ASSERT_EQ(target.Get(x, y), (x >= 1 && x <= 3 && y <= 1) ? 0xBBAA99u : 0u) << x << "," << y;

  EXPECT_FALSE(EngBitBlt(mono.so(), source.so(), nullptr, nullptr, nullptr, &dest, &at, nullptr, nullptr, nullptr, 0xCCCC))
      << "only 24-bpp targets";
  EXPECT_FALSE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &dest, &at, nullptr, nullptr, nullptr, 0xCCCC))
      << "a source ROP without source";
  EXPECT_FALSE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, nullptr, nullptr, 0xF0F0))
      << "a brush ROP without brush";
  EXPECT_TRUE(EngBitBlt(target.so(), nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, nullptr, nullptr, 0x0000))
      << "BLACKNESS needs neither";
  EXPECT_EQ(target.Get(2, 0), 0u);
  // Copies the header only. The type and the pitch can be altered in the copy while the bitmap's
  // own header stays valid for the calls that follow.
  SURFOBJ device = *target.so();
  device.iType = STYPE_DEVICE;
  EXPECT_FALSE(EngCopyBits(target.so(), &device, nullptr, nullptr, &dest, &at)) << "a device surface has no bits";
  SURFOBJ narrow = *source.so();
  narrow.lDelta = 4;  // less than three 24-bpp pixels a row
  EXPECT_FALSE(EngCopyBits(target.so(), &narrow, nullptr, nullptr, &dest, &at));
  // A destination wholly beyond the target is clipped to nothing, which counts as success.
  RECTL outside = {10, 10, 20, 20};
  EXPECT_TRUE(EngCopyBits(target.so(), source.so(), nullptr, nullptr, &outside, &at));

  // Bitmaps the engine made take its drawing as well.
  std::vector<BYTE> bits(4 * 3 * 2, 0);
  // A stride of 0 leaves the pitch to the engine: four 3-byte pixels make 12, already a multiple
  // of 4. Without BMF_TOPDOWN the rows run bottom-up.
  HSURF made = EngCreateBitmap({4, 2}, 0, BMF_24BPP, 0, bits.data());
  SURFOBJ* so = EngLockSurface(made);
  RECTL both = {0, 0, 4, 2};
  POINTL zero = {0, 0};
  ASSERT_TRUE(EngCopyBits(so, source.so(), nullptr, nullptr, &both, &zero));
  // Bottom-up: the top row is the second in memory.
  EXPECT_EQ(bits[12], 0x66);
  EXPECT_EQ(bits[0], 0x66);
  // Byte 9 begins the fourth pixel of a row. The source is only three wide, so the buffer's
  // initial 0 has to survive.
  EXPECT_EQ(bits[9], 0x00) << "source column 3 does not exist";
  // The lock is given back before the surface it belongs to is deleted.
  EngUnlockSurface(so);
  EngDeleteSurface(made);
}

TEST(EngineBitBlt, CopyWithinOneBitmapOverlapping) {
  TestBitmap b(BMF_24BPP, 4, 6);
  // Marks the rows 1 to 6 in column 0, so each value tells which row it came from.
  for (LONG y = 0; y < 6; ++y) b.Set(0, y, static_cast<ULONG>(y + 1));
  // Moves rows 0 to 3 onto rows 2 to 5, with rows 2 and 3 both read and written. A plain
  // top-to-bottom copy would overwrite row 2 before reading it, and row 4 would end up as 1
  // instead of 3.
  RECTL down = {0, 2, 1, 6};
  POINTL from = {0, 0};
  ASSERT_TRUE(EngCopyBits(b.so(), b.so(), nullptr, nullptr, &down, &from));
  for (LONG y = 2; y < 6; ++y) EXPECT_EQ(b.Get(0, y), static_cast<ULONG>(y - 1)) << y;
}

TEST(EnginePaint, MixesAreRop2sOfBrushAndTarget) {
  BRUSHOBJ* brush = ze::gdi::MakeSolidBrush(0xF0F0F0);
  for (MIX mix = 1; mix <= 16; ++mix) {
    // R2 code m: bit (2P + D) of m - 1 is the result.
    const ULONG rop2 = (mix - 1) & 0xF;
    ULONG rop3 = 0;
    // Widens the two-operand code to a ROP3 by looking up 2P + D for every P, S, D index and
    // ignoring S. Mix 7 has the code 6, set where P and D differ, and becomes 0x5A; mix 13 has 12
    // and becomes 0xF0.
    for (int i = 0; i < 8; ++i) rop3 |= ((rop2 >> (((i >> 2) << 1) | (i & 1))) & 1) << i;
    TestBitmap target(BMF_24BPP, 3, 2);
    target.Fill(0xAAAAAA);
    // No clip means the whole surface, so the bottom right pixel checked below must be painted as
    // well.
    ASSERT_TRUE(EngPaint(target.so(), nullptr, brush, nullptr, mix));
    EXPECT_EQ(target.Get(2, 1), rop3 * 0x010101u) << "mix " << mix;
  }
  ze::gdi::DeleteBrush(brush);
}

// Nearest neighbour: target pixel i of n samples source pixel
// floor((i + 1/2) m / n) of m, counted from the rectangle's start edge.
int64_t NearestSample(int64_t p, int64_t d0, int64_t dn, int64_t s0, int64_t sn) {
  // A negative extent starts at the right or bottom edge, which is itself excluded: with d0 = 11
  // and dn = -11, pixel 10 is step 0 and pixel 0 is step 10.
  const int64_t i = dn > 0 ? p - d0 : d0 - 1 - p;  // steps from the start edge
  // Enlarging 7 pixels to 14, step 3 gives 3.5 * 7 / 14 = 1.75 and samples source pixel 1. The
  // extent dn must not be 0; the caller below turns empty rectangles away first.
  const double at = (i + 0.5) * static_cast<double>(std::llabs(sn)) / static_cast<double>(std::llabs(dn));
  // The position is never negative, so the cast rounds down as the rule asks.
  const int64_t j = static_cast<int64_t>(at);
  // A mirrored source counts down from the pixel before its start edge: from 7 towards 0, the
  // first sample is pixel 6.
  return sn > 0 ? s0 + j : s0 - 1 - j;
}

// The source pixel a stretch from `src` to `dest` samples for target pixel
// (x, y); false where (x, y) lies outside `dest`.
bool StretchedFrom(const RECTL& dest, const RECTL& src, LONG x, LONG y, int64_t& sx, int64_t& sy) {
  // Taking the smaller and larger edge accepts rectangles given backwards. An empty one contains
  // no pixel, so it returns here, with sx and sy left unset; callers must look at the result
  // before using them.
  if (x < std::min(dest.left, dest.right) || x >= std::max(dest.left, dest.right) ||
      y < std::min(dest.top, dest.bottom) || y >= std::max(dest.top, dest.bottom))
    return false;
  // The sampled pixel may lie outside the source bitmap when the source rectangle does; callers
  // whose rectangles reach out test that themselves.
  sx = NearestSample(x, dest.left, dest.right - dest.left, src.left, src.right - src.left);
  sy = NearestSample(y, dest.top, dest.bottom - dest.top, src.top, src.bottom - src.top);
  return true;
}

TEST(EngineStretchBlt, NearestNeighbourUpDownAndMirrored) {
  TestBitmap source(BMF_8BPP, 7, 3, false);
  ULONG palette[21];
  // 21 different greys from 0x010101 to 0x151515, one for each source pixel. None equals the
  // 0x999999 fill, so an undrawn pixel can't pass for a drawn one.
  for (ULONG i = 0; i < 21; ++i) palette[i] = 0x010101 * (i + 1);
  for (LONG y = 0; y < 3; ++y)
    for (LONG x = 0; x < 7; ++x) source.Set(x, y, static_cast<ULONG>(y * 7 + x));
  XLATEOBJ* xlate = ze::gdi::MakeXlate({PAL_INDEXED, palette, 21, {}}, PAL_BGR);
  struct Case {
    const char* name;
    RECTL dest, src;
    ULONG mode;
  } cases[] = {
      {"enlarge", {1, 1, 15, 10}, {0, 0, 7, 3}, COLORONCOLOR},
      {"shrink", {0, 0, 3, 2}, {0, 0, 7, 3}, COLORONCOLOR},
      {"odd ratio", {2, 0, 13, 5}, {1, 1, 6, 3}, HALFTONE},
      {"target mirrored", {11, 0, 0, 3}, {0, 0, 7, 3}, COLORONCOLOR},
      {"source mirrored", {0, 9, 11, 0}, {7, 0, 0, 3}, BLACKONWHITE},
      {"source partly outside", {0, 0, 12, 6}, {4, 1, 10, 4}, COLORONCOLOR},
  };
  for (const Case& c : cases) {
    TestBitmap target(BMF_24BPP, 16, 12);
    target.Fill(0x999999);
    RECTL dest = c.dest, src = c.src;
    ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, xlate, nullptr, nullptr, &dest, &src, nullptr,
                              c.mode))
        << c.name;
    for (LONG y = 0; y < 12; ++y)
      for (LONG x = 0; x < 16; ++x) {
        ULONG expected = 0x999999;
        int64_t sx, sy;
        // In the last case the source columns run from 4 to 9 but only 4 to 6 exist, so target
        // columns 6 to 11 keep the fill. The bounds are tested after the call has set sx and sy.
        if (StretchedFrom(c.dest, c.src, x, y, sx, sy) && sx >= 0 && sx < 7 && sy >= 0 && sy < 3)
          expected = palette[sy * 7 + sx];
        ASSERT_EQ(target.Get(x, y), expected) << c.name << " at " << x << "," << y;
      }
  }
  ze::gdi::DeleteXlate(xlate);
}

// 24-bpp sources stretched as they are, with their bytes swapped, and through
// a table: each target pixel is the colour of the source pixel it samples.
TEST(EngineStretchBlt, TwentyFourBitSourcesUnderEveryTranslation) {
  auto Swap = [](ULONG c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  TestBitmap source(BMF_24BPP, 9, 4);
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 9; ++x) source.Set(x, y, 0x10305 * static_cast<ULONG>(y * 9 + x + 1) & 0xFFFFFF);
  const ze::gdi::XlateSource bgr{PAL_BGR, nullptr, 0, {}}, rgb{PAL_RGB, nullptr, 0, {}};
  const struct {
    const char* name;
    const ze::gdi::XlateSource* from;
    bool swapped;
  } translations[] = {{"none", nullptr, false}, {"same layout", &rgb, false}, {"bytes swapped", &bgr, true}};
  const struct {
    // An enlargement, a reduction of 8 x 4 to 4 x 2, and a target mirrored in both directions.
    RECTL dest, src;
  } shapes[] = {{{0, 0, 20, 9}, {0, 0, 9, 4}}, {{3, 1, 7, 3}, {1, 0, 9, 4}}, {{17, 8, 2, 0}, {0, 0, 9, 4}}};
  for (const auto& t : translations) {
    XLATEOBJ* xlate = t.from ? ze::gdi::MakeXlate(*t.from, PAL_RGB) : nullptr;
    for (const auto& shape : shapes) {
      TestBitmap target(BMF_24BPP, 20, 9);
      target.Fill(0x999999);
      RECTL dest = shape.dest, src = shape.src;
      ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, xlate, nullptr, nullptr, &dest, &src,
                                nullptr, COLORONCOLOR))
          << t.name;
      for (LONG y = 0; y < 9; ++y)
        for (LONG x = 0; x < 20; ++x) {
          ULONG expected = 0x999999;
          int64_t sx, sy;
          // No bounds test is needed on the sample, since each source rectangle lies within the 9
          // x 4 bitmap.
          if (StretchedFrom(dest, src, x, y, sx, sy)) {
            const ULONG v = source.Get(static_cast<LONG>(sx), static_cast<LONG>(sy));
            expected = t.swapped ? Swap(v) : v;
          }
          ASSERT_EQ(target.Get(x, y), expected) << t.name << " at " << x << "," << y;
        }
    }
    if (xlate) ze::gdi::DeleteXlate(xlate);
  }
}

// Plain copies write the samples straight into the target and copy a row
// that samples the same source row as the row above it: rows enlarged,
// mirrored, cut by a clip of two rectangles, partly outside the source and
// into a bottom-up target keep the nearest-neighbour rule.
TEST(EngineStretchBlt, PlainCopiesOfRepeatedRowsUnderClipsAndMirrors) {
  TestBitmap source(BMF_24BPP, 5, 4);
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 5; ++x) source.Set(x, y, 0x0A0B0C * static_cast<ULONG>(y * 5 + x + 1) & 0xFFFFFF);
  // Rows 9 and 10 are in neither rectangle, and the visible columns change from 0..6 to 4..18.
  // Stretching 4 rows to 17, rows 8 and 11 both sample source row 2, so reusing an earlier row
  // must still respect the columns visible in the new one.
  const RECTL parts[] = {{0, 0, 7, 9}, {4, 11, 19, 17}};
  CLIPOBJ* region = ze::gdi::MakeClipRegion(parts, 2);
  const struct {
    const char* name;
    RECTL dest, src;
    CLIPOBJ* clip;
    bool topDown;
  } cases[] = {
      {"enlarged", {1, 0, 18, 17}, {0, 0, 5, 4}, nullptr, true},
      {"enlarged, bottom-up target", {0, 1, 19, 16}, {0, 0, 5, 4}, nullptr, false},
      {"enlarged under two rectangles", {0, 0, 19, 17}, {0, 0, 5, 4}, region, true},
      {"mirrored upside down", {18, 17, 2, 0}, {0, 0, 5, 4}, region, false},
      {"rows above and below the source", {0, 0, 15, 17}, {1, -2, 4, 6}, nullptr, true},
  };
  for (const auto& c : cases) {
    TestBitmap target(BMF_24BPP, 19, 17, c.topDown);
    target.Fill(0x999999);
    RECTL dest = c.dest, src = c.src;
    ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, c.clip, nullptr, nullptr, nullptr, &dest, &src,
                              nullptr, COLORONCOLOR))
        << c.name;
    for (LONG y = 0; y < 17; ++y)
      for (LONG x = 0; x < 19; ++x) {
        bool inClip = !c.clip;
        // A pixel counts as visible if it is in at least one rectangle; with no clip the flag is
        // already true and stays so.
        for (const RECTL& r : parts) inClip |= c.clip && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        ULONG expected = 0x999999;
        int64_t sx, sy;
        if (StretchedFrom(dest, src, x, y, sx, sy) && inClip && sx >= 0 && sx < 5 && sy >= 0 && sy < 4)
          expected = source.Get(static_cast<LONG>(sx), static_cast<LONG>(sy));
        ASSERT_EQ(target.Get(x, y), expected) << c.name << " at " << x << "," << y;
      }
  }
  EngDeleteClip(region);
}

TEST(EngineStretchBlt, MasksLieOverTheSourceAndRopsApply) {
  TestBitmap source(BMF_24BPP, 2, 2);
  source.Fill(0x0000FF);
  TestBitmap mask(BMF_1BPP, 3, 2);
  mask.Set(1, 0, 1);  // with mask point (1, 0): source pixel (0, 0) only
  TestBitmap target(BMF_24BPP, 4, 4);
  target.Fill(0x00FF00);
  RECTL dest = {0, 0, 4, 4}, src = {0, 0, 2, 2};
  POINTL maskAt = {1, 0};
  // The mask is read in source coordinates before stretching: source (0, 0) looks at mask (1, 0),
  // the only 1. That one source pixel covers the 2 x 2 target pixels at the top left.
  ASSERT_TRUE(EngStretchBlt(target.so(), source.so(), mask.so(), nullptr, nullptr, nullptr, nullptr, &dest, &src, &maskAt,
                            COLORONCOLOR));
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 4; ++x) ASSERT_EQ(target.Get(x, y), (x < 2 && y < 2) ? 0x0000FFu : 0x00FF00u) << x << "," << y;

  // XOR of the stretched source; a brush-only ROP fills the rectangle,
  // given backwards.
  ASSERT_TRUE(EngStretchBltROP(target.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src,
                               nullptr, COLORONCOLOR, nullptr, 0x6666));
  EXPECT_EQ(target.Get(0, 0), 0u);
  EXPECT_EQ(target.Get(3, 3), 0x00FFFFu);
  BRUSHOBJ* brush = ze::gdi::MakeSolidBrush(0x123456);
  RECTL backwards = {4, 4, 2, 2};
  // The brush-only code needs neither source nor source rectangle. {4, 4, 2, 2} covers columns and
  // rows 2 and 3, so (1, 1) keeps the 0 left by the XOR.
  ASSERT_TRUE(EngStretchBltROP(target.so(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &backwards, nullptr,
                               nullptr, COLORONCOLOR, brush, 0xF0F0));
  EXPECT_EQ(target.Get(2, 2), 0x123456u);
  EXPECT_EQ(target.Get(1, 1), 0u);
  // Empty rectangles draw nothing and succeed; a missing source fails.
  RECTL flat = {0, 0, 0, 4};
  EXPECT_TRUE(EngStretchBlt(target.so(), source.so(), nullptr, nullptr, nullptr, nullptr, nullptr, &flat, &src, nullptr,
                            COLORONCOLOR));
  EXPECT_FALSE(EngStretchBlt(target.so(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &src, nullptr,
                             COLORONCOLOR));
  ze::gdi::DeleteBrush(brush);
}

}  // namespace
