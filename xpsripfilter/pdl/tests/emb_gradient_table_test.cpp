// The pattern gradients' stop table and colour handler.
#include <gtest/gtest.h>

#include <cmath>

#include "xpsripfilter/pdl/emb_gradient_table.h"

namespace {

using namespace zeprip_emb;

// The offset comes first here but last in EmbGradientStop, so the constructor below reorders the
// fields. Stops are opaque unless a test says otherwise.
struct StopSpec {
  double offset;
  UINT word;
  BYTE alpha = 0xFF;
};

// A table over device-colour stops, interpolating device colours as the
// pattern creator sets it up.
struct Table {
  EmbGradientStopTable t;
  Table(std::initializer_list<StopSpec> specs, UINT spread = kEmbPad)
  {
    auto* stops = new EmbGradientStop[specs.size()]();
    size_t i = 0;
    for (const StopSpec& s : specs) stops[i++] = {s.alpha, s.word, kEmbDevice, s.offset};
    // On success the table takes over the array, which is why it is not deleted here; a refused
    // array stays with the caller.
    EXPECT_TRUE(t.SetStops(specs.size(), stops));
    t.Sync(spread, 2);
  }
  // Valid indices run from 0 to 256, both ends included, so offset 0.5 is entry 128. The lookup
  // also switches the table back to its colour form if another form was built last.
  UINT Word(int i)
  {
    UINT w;
    BYTE a;
    t.LookupIndex(i, &w, &a);
    return w;
  }
};

UINT MeanWord(UINT a, UINT b)
{
  UINT out = 0;
  // Working byte by byte keeps a carry from spilling into the next channel. 0x10203040 and
  // 0x30405060 give 0x20304050.
  for (int s = 0; s < 32; s += 8) out |= ((((a >> s) & 255) + ((b >> s) & 255)) / 2) << s;
  return out;
}

TEST(EmbGradientTable, TwoStopsInterpolateTruncatingEachByte)
{
  Table tab({{0.0, 0xFF000010u}, {1.0, 0x00FF0021u}});
  EXPECT_EQ(tab.Word(0), 0xFF000010u);
  EXPECT_EQ(tab.Word(256), 0x00FF0021u);
  EXPECT_EQ(tab.Word(128), 0x7F7F0018u);  // 255 / 2 and 0x31 / 2 truncated
  // Quarter way: 255 * 0.75 = 191.25.
  EXPECT_EQ(tab.Word(64) >> 24, 191u);
  UINT w;
  BYTE a;
  tab.t.LookupColor(-0.5, &w, &a);
  EXPECT_EQ(w, 0xFF000010u);
  tab.t.LookupColor(1.5, &w, &a);
  EXPECT_EQ(w, 0x00FF0021u);
  // NaN compares false with every number, so it needs a defined result instead of turning into a
  // table index; it takes the colour past the end, like 1.5.
  tab.t.LookupColor(std::nan(""), &w, &a);
  EXPECT_EQ(w, 0x00FF0021u);
  EXPECT_EQ(tab.t.hasAlpha, 0);
}

TEST(EmbGradientTable, InnerStopsExtendToTheEnds)
{
  Table tab({{0.25, 0x10000000u}, {0.75, 0x30000000u}});
  // Offset 0.25 is entry 64 and 0.75 is entry 192. Outside them the nearest stop's colour is held
  // flat.
  for (int i = 0; i <= 64; ++i) EXPECT_EQ(tab.Word(i), 0x10000000u) << i;
  for (int i = 192; i <= 256; ++i) EXPECT_EQ(tab.Word(i), 0x30000000u) << i;
  EXPECT_EQ(tab.Word(128), 0x20000000u);
  EXPECT_EQ(tab.t.before.word, 0x10000000u);
  EXPECT_EQ(tab.t.after.word, 0x30000000u);
}

TEST(EmbGradientTable, SeveralStopsAtOneOffsetMixTheFirstAndTheLast)
{
  // The stop in the middle, 0x99999999, must leave no trace at entry 128.
  Table tab({{0.0, 0x00000000u}, {0.5, 0x10203040u}, {0.5, 0x99999999u}, {0.5, 0x30405060u}, {1.0, 0xFFFFFFFFu}});
  EXPECT_EQ(tab.Word(128), MeanWord(0x10203040u, 0x30405060u));
}

TEST(EmbGradientTable, HardTransitionsAtTheEnds)
{
  const UINT A = 0x11111111, B = 0x22222222, C = 0x33333333, D = 0x44444444;
  struct Case {
    const char* name;
    UINT spread;
    UINT before, after;
  } cases[] = {{"pad", kEmbPad, A, D}, {"reflect", kEmbReflect, B, C}, {"repeat", kEmbRepeat, B, C}};
  // The entries at 0 and 256 take the inner colours B and C under all three spreads. The outer A
  // and D appear only beyond the range, and only with pad.
  for (const Case& c : cases) {
    Table tab({{0.0, A}, {0.0, B}, {1.0, C}, {1.0, D}}, c.spread);
    EXPECT_EQ(tab.Word(0), B) << c.name;
    EXPECT_EQ(tab.Word(256), C) << c.name;
    EXPECT_EQ(tab.t.before.word, c.before) << c.name;
    EXPECT_EQ(tab.t.after.word, c.after) << c.name;
  }
}

TEST(EmbGradientTable, UnsortedStopsAreOrderedStably)
{
  Table tab({{1.0, 0x20000000u}, {0.0, 0x00000000u}, {0.5, 0x10000000u}, {0.5, 0x30000000u}});
  // Entries 64 and 192 prove the order of the two stops at 0.5. Swapped, both would read 0x18 in
  // the top byte, while the mean at entry 128 would not change.
  EXPECT_EQ(tab.Word(64), 0x08000000u);
  EXPECT_EQ(tab.Word(128), 0x20000000u);  // mean of the two stops at 0.5, in their order
  EXPECT_EQ(tab.Word(192), 0x28000000u);
}

TEST(EmbGradientTable, FormsAlphaAndRebuilds)
{
  Table tab({{0.0, 0x000000F0u, 0xFE}, {1.0, 0x00000010u, 0x00}});
  EXPECT_EQ(tab.t.hasAlpha, 1);
  BYTE ink, alpha;
  // The table holds one form at a time, and a lookup of another kind rebuilds it. The halves are
  // (0xF0 + 0x10) / 2 = 0x80 and 0xFE / 2 = 127.
  tab.t.LookupMono(0.5, &ink, &alpha);
  EXPECT_EQ(tab.t.builtForm, kEmbFormMono);
  EXPECT_EQ(ink, 0x80);  // the K bytes mixed
  EXPECT_EQ(alpha, 127);
  EXPECT_EQ(tab.t.LookupAlpha(0.0), 0xFE);
  EXPECT_EQ(tab.t.builtForm, kEmbFormAlpha);
  // The first stop's word is 0xF0, so a zero shows that the alpha form does not keep colours in
  // the entries.
  EXPECT_EQ(tab.t.entries[0], 0u);
  EXPECT_EQ(tab.Word(0), 0x000000F0u);
  EXPECT_EQ(tab.t.builtForm, kEmbFormColor);

  Table opaque({{0.0, 1}, {1.0, 2}});
  EXPECT_EQ(opaque.t.hasAlpha, 0);
}

TEST(EmbGradientTable, RefusedAndUnbuiltTables)
{
  EmbGradientStopTable t;
  EXPECT_FALSE(t.SetStops(2, nullptr));
  auto* one = new EmbGradientStop[1]();
  EXPECT_FALSE(t.SetStops(1, one));
  delete[] one;
  // Both start at 1 so that the zeros below prove the lookup wrote them, even with no stops set.
  UINT w = 1;
  BYTE a = 1;
  t.LookupColor(0.5, &w, &a);
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(a, 0);
  auto* two = new EmbGradientStop[2]();
  EXPECT_TRUE(t.SetStops(2, two));
  auto* again = new EmbGradientStop[2]();
  // Stops can be set once. The second array is refused and stays the caller's to delete, while the
  // first now belongs to the table.
  EXPECT_FALSE(t.SetStops(2, again));
  delete[] again;
}

TEST(EmbGradientHandler, Conversions)
{
  const RIP_GradientColorHandler h;
  // Pure red: no cyan, full magenta and yellow.
  EXPECT_EQ(h.SrgbToDevice(0xFFFF0000u), 0x00FFFF00u);
  EXPECT_EQ(h.SrgbToDevice(0xFF000000u), 0xFFFFFFFFu);  // black: K = 1, inks 1
  EXPECT_EQ(h.SrgbToDevice(0xFFFFFFFFu), 0u);
  EXPECT_EQ(h.DeviceToSrgb(0x00FFFF00u), 0xFFFF0000u);
  // Black has two device words: K alone, as here, and all four inks at full, as SrgbToDevice
  // writes it. Converting back and forth therefore need not return the same word.
  EXPECT_EQ(h.DeviceToSrgb(0x000000FFu), 0xFF000000u);
  EXPECT_EQ(h.SrgbToGray(0xFFFFFFFFu), 0);
  EXPECT_EQ(h.SrgbToGray(0xFF000000u), 255);
  // Grey counts as ink, so white is 0. Red gives 255 - 76.2 = 178.8, truncated to 178.
  EXPECT_EQ(h.SrgbToGray(0xFFFF0000u), static_cast<BYTE>(255.0 - 0.298912 * 255));
  // Linear light: 5 takes the linear segment, 128 the power law.
  const UINT lin = h.SrgbToScRgb(0xFF058000u);
  // Values are truncated twice, first on a scale of 8192 and then to a byte: 5 becomes 12 and then
  // 0, while 128 becomes 1768 and then 55.
  EXPECT_EQ((lin >> 16) & 255, static_cast<UINT>(static_cast<int>(5 * 2.4865) * 255 / 8192));
  EXPECT_EQ((lin >> 8) & 255,
            static_cast<UINT>(static_cast<int>(std::pow((128 + 14.025) / 269.025, 2.4) * 8192) * 255 / 8192));
  EXPECT_EQ(lin >> 24, 0xFFu);
  // The round trip of a mid grey stays within a level.
  const UINT back = h.ScRgbToSrgb(h.SrgbToScRgb(0xFF808080u));
  EXPECT_NEAR(static_cast<int>(back & 255), 128, 2);
  EXPECT_EQ(back >> 24, 0xFFu);

  // Kind 3 converts every colour to the word 0.
  EXPECT_EQ(ToKind({255, 0x12345678u, kEmbDevice}, kEmbNoKind, h).word, 0u);
  EXPECT_EQ(GradientStopMonoValue({255, 0x123456AAu, kEmbDevice}, h), 0xAA);
  EXPECT_EQ(GradientStopColorWord({255, 0xFFFF0000u, kEmbSrgb}, h), 0x00FFFF00u);
}

TEST(EmbGradientTable, SrgbInterpolationConvertsTheEntries)
{
  EmbGradientStopTable t;
  auto* stops = new EmbGradientStop[2]{{255, 0xFFFF0000u, kEmbSrgb, 0.0}, {255, 0xFF0000FFu, kEmbSrgb, 1.0}};
  ASSERT_TRUE(t.SetStops(2, stops));
  // With mode 0 the stops are mixed as sRGB and the result is converted afterwards, so the
  // expected value converts the mixed 0xFF7F007F once.
  t.Sync(kEmbPad, 0);
  UINT w;
  BYTE a;
  t.LookupIndex(128, &w, &a);
  const RIP_GradientColorHandler h;
  EXPECT_EQ(w, h.SrgbToDevice(0xFF7F007Fu));
  t.LookupIndex(0, &w, &a);
  EXPECT_EQ(w, 0x00FFFF00u);
}

}  // namespace
