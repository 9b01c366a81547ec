#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "xpsripfilter/page/page_part_manager.h"
#include "xpsripfilter/page/gradient_stop_table.h"
#include "xpsripfilter/vector/tests/gradient_test_support.h"

namespace {

using namespace gradienttest;
using zeprip::GradientSpreadOffset;
using zeprip::GradientStopTable;
using zeprip::RIP_GradientColorHandler;

constexpr uint32_t kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255);
constexpr uint32_t kBlack = Rgb(0, 0, 0), kWhite = Rgb(255, 255, 255);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(GradientSpread, OffsetsStayInTheTableForAnyParameter) {
  struct Case {
    int spread;
    double t, offset;
  } cases[] = {
      {0, 0.5, 0.5},   {0, 1.0, 1.0},   {0, 1.0000001, 2.0}, {0, -1e-9, -1.0},  {0, 0.0, 0.0},
      {1, 0.25, 0.25}, {1, 1.0, 1.0},   {1, 1.25, 0.75},     {1, 2.0, 0.0},     {1, -0.25, 0.25},
      {1, -1.25, 0.75}, {1, 3.5, 0.5},  {2, 0.25, 0.25},     {2, 1.0, 0.0},     {2, 1.25, 0.25},
      {2, -0.25, 0.75}, {2, -3.75, 0.25},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(GradientSpreadOffset(c.spread, c.t), c.offset) << "spread " << c.spread << " t " << c.t;
  // Far out, at infinity and for NaN the offset still reads the table: no
  // integer conversion overflows, infinities and NaN take a clamp.
  for (int spread : {0, 1, 2}) {
    for (double t : {1e300, -1e300, 4.5e15 + 0.5, -7e18}) {
      const double x = GradientSpreadOffset(spread, t);
      EXPECT_TRUE((x >= 0 && x <= 1) || x == zeprip::kGradientLowClamp || x == zeprip::kGradientHighClamp)
          << spread << " " << t << " -> " << x;
    }
    EXPECT_EQ(GradientSpreadOffset(spread, kNaN), zeprip::kGradientHighClamp);
    EXPECT_EQ(GradientSpreadOffset(spread, kInf), zeprip::kGradientHighClamp);
    EXPECT_EQ(GradientSpreadOffset(spread, -kInf), zeprip::kGradientLowClamp);
  }
  EXPECT_EQ(zeprip::GradientEntryIndex(1.0), 256);
  EXPECT_EQ(zeprip::GradientEntryIndex(0.99), 253);
  EXPECT_EQ(zeprip::GradientEntryIndex(1.0000001), zeprip::kGradientEntries);
  EXPECT_EQ(zeprip::GradientEntryIndex(kNaN), zeprip::kGradientEntries);
  EXPECT_EQ(zeprip::GradientEntryIndex(-0.0001), -1);
}

TEST(GradientColorHandler, BaseConversions) {
  RIP_GradientColorHandler h;
  // Device words: cyan bits 0-7, magenta 8-15, yellow 16-23, black 24-31.
  EXPECT_EQ(h.SrgbToDevice(kRed), 0x00FFFF00u);
  EXPECT_EQ(h.SrgbToDevice(kWhite), 0u);
  EXPECT_EQ(h.SrgbToDevice(kBlack), 0xFFFFFFFFu);
  EXPECT_EQ(h.SrgbToDevice(Rgb(128, 128, 128)), 0x7F000000u);
  EXPECT_EQ(h.DeviceToSrgb(0x00FFFF00u), kRed);
  EXPECT_EQ(h.DeviceToSrgb(0xFF000000u), kBlack);
  // Linear light: 128 is 0.2158 of full, 1 to 9 take the straight segment.
  EXPECT_EQ(h.SrgbToScRgb(Rgb(128, 255, 0)), Rgb(55, 255, 0));
  EXPECT_EQ(Red(h.SrgbToScRgb(Rgb(9, 0, 0))), 9 * 24865 / 10000 * 255 / 8192);
  EXPECT_EQ(Red(h.ScRgbToSrgb(Rgb(55, 0, 0))), 127);
  EXPECT_EQ(h.SrgbToGray(kWhite), 0u);
  EXPECT_EQ(h.SrgbToGray(kBlack), 255u);
  EXPECT_EQ(h.ScRgbToDevice(kRed), h.SrgbToDevice(kRed));

  // The page's handler registers device colours and answers their indexes.
  IdentityColours m;
  zeprip::RIP_GradientColorHandler* page = m.GetGradientColorHandler();
  ASSERT_TRUE(page);
  EXPECT_EQ(page, m.GetGradientColorHandler());
  const UINT index = page->SrgbToDevice(kGreen);
  EXPECT_EQ(m.GetColor(static_cast<int>(index)), kGreen);
  EXPECT_EQ(page->DeviceToSrgb(0x00FFFF00u), 0u);
  EXPECT_EQ(page->SrgbToScRgb(Rgb(128, 0, 0)), h.SrgbToScRgb(Rgb(128, 0, 0)));
}

// The entries and clamps of tables of stops, looked up through a manager
// whose device words are the sRGB words.
TEST(GradientStopTable, EntriesAndClampsOfStopLayouts) {
  IdentityColours m;
  auto mid = [](uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) out |= static_cast<uint32_t>(((a >> s & 0xFF) + (b >> s & 0xFF) + 1) / 2) << s;
    return out;
  };
  struct Case {
    const char* name;
    std::vector<StopSpec> stops;
    int spread;
    std::vector<std::pair<int, uint32_t>> entries;
    uint32_t low, high;
  } cases[] = {
      {"ends", {{0, kRed}, {1, kBlue}}, 0, {{0, kRed}, {128, mid(kRed, kBlue)}, {256, kBlue}}, kRed, kBlue},
      {"inner stops: flat outside them",
       {{0.25, kRed}, {0.75, kBlue}},
       0,
       {{0, kRed}, {64, kRed}, {128, mid(kRed, kBlue)}, {192, kBlue}, {256, kBlue}},
       kRed,
       kBlue},
      {"two stops at one half",
       {{0.5, kRed}, {0.5, kBlue}},
       0,
       {{0, kRed}, {127, kRed}, {128, mid(kRed, kBlue)}, {129, kBlue}, {256, kBlue}},
       kRed,
       kBlue},
      {"unsorted input", {{1, kBlue}, {0, kRed}}, 0, {{0, kRed}, {256, kBlue}}, kRed, kBlue},
      {"hard steps at both ends, pad",
       {{0, kRed}, {0, kGreen}, {1, kBlue}, {1, kWhite}},
       0,
       {{0, kGreen}, {256, kBlue}},
       kRed,
       kWhite},
      {"hard steps at both ends, reflect",
       {{0, kRed}, {0, kGreen}, {1, kBlue}, {1, kWhite}},
       1,
       {{0, kGreen}, {256, kBlue}},
       kGreen,
       kBlue},
      {"stops beyond both ends",
       {{-1, kBlack}, {2, kWhite}},
       0,
       {{0, Rgb(85, 85, 85)}, {128, Rgb(128, 128, 128)}, {256, Rgb(170, 170, 170)}},
       Rgb(85, 85, 85),
       Rgb(170, 170, 170)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto t = MakeTable(&m, c.stops, 0, c.spread);
    for (auto [i, colour] : c.entries) EXPECT_EQ(EntryColor(t.get(), i), colour) << "entry " << i;
    uint8_t a = 0;
    EXPECT_EQ(t->LookupColor(-0.5, &a), c.low);
    EXPECT_EQ(t->LookupColor(1.0000001, &a), c.high);
    EXPECT_EQ(t->LookupColor(kNaN, &a), c.high);
    EXPECT_EQ(a, 255);
  }
}

TEST(GradientStopTable, AlphaOfStops) {
  IdentityColours m;
  auto t = MakeTable(&m, {{0, kRed, 255}, {1, kBlue, 0}});
  EXPECT_TRUE(t->HasAlpha());
  uint8_t a = 0;
  t->LookupColor(0.5, &a);
  EXPECT_EQ(a, 128);  // colour builds round
  EXPECT_EQ(t->LookupAlpha(0.5), 127);  // alpha-only builds truncate
  EXPECT_EQ(t->LookupAlpha(-1), 255);
  EXPECT_EQ(t->LookupAlpha(2), 0);
  auto opaque = MakeTable(&m, {{0, kRed}, {1, kBlue}});
  EXPECT_FALSE(opaque->HasAlpha());
  auto almost = MakeTable(&m, {{0, kRed}, {1, kBlue, 254}});
  EXPECT_TRUE(almost->HasAlpha());
}

// scRGB interpolation mixes linear light: half-way between black and white
// is far lighter than the sRGB mean.
TEST(GradientStopTable, ScRgbInterpolationMixesLinearLight) {
  IdentityColours m;
  auto srgb = MakeTable(&m, {{0, kBlack}, {1, kWhite}}, 0);
  auto linear = MakeTable(&m, {{0, kBlack}, {1, kWhite}}, 1);
  EXPECT_EQ(Red(EntryColor(srgb.get(), 128)), 128);
  const int r = Red(EntryColor(linear.get(), 128));
  EXPECT_GE(r, 185);
  EXPECT_LE(r, 189);
  EXPECT_EQ(EntryColor(linear.get(), 0), kBlack);
  EXPECT_EQ(EntryColor(linear.get(), 256), kWhite);
}

// Lookups build in the form they need; a changed spread or interpolation
// rebuilds before the next lookup.
TEST(GradientStopTable, BuildsInTheFormOfTheLookup) {
  IdentityColours m;
  auto t = MakeTable(&m, {{0, kRed}, {0, kGreen}, {1, kBlue}});
  EXPECT_FALSE(t->Built());
  EXPECT_EQ(t->Mode(), zeprip::kTableNeverBuilt);
  uint8_t a = 0;
  t->LookupColor(0.5, &a);
  EXPECT_EQ(t->Mode(), zeprip::kTableColor);
  const size_t registered = m.words.size();
  t->LookupColor(0.25, &a);
  EXPECT_EQ(m.words.size(), registered);  // built once
  EXPECT_EQ(t->LookupMono(1.0, &a), 255);  // the mono value is the top byte (blue here)
  EXPECT_EQ(t->Mode(), zeprip::kTableMono);
  EXPECT_GT(m.words.size(), registered);
  EXPECT_EQ(t->LookupColor(-1, &a), kRed);
  EXPECT_EQ(t->Mode(), zeprip::kTableColor);
  t->Sync(1, 0);  // reflect: the low clamp is the inner stop at 0
  EXPECT_FALSE(t->Built());
  EXPECT_EQ(t->LookupColor(-1, &a), kGreen);
  t->Sync(1, 0);
  EXPECT_TRUE(t->Built());
}

TEST(GradientStopTable, FewerThanTwoStopsPaintNothing) {
  IdentityColours m;
  auto t = MakeTable(&m, {{0.5, kRed}});
  uint8_t a = 1;
  t->LookupColor(0.5, &a);
  EXPECT_FALSE(t->Built());
  EXPECT_EQ(a, 0);
  EXPECT_EQ(t->LookupAlpha(0.5), 0);
  // A NaN offset has no place and is left out.
  EXPECT_TRUE(t->AddStop({255, m.RegisterColor(kBlue, 1), 1, kNaN}));
  EXPECT_EQ(t->Stops().size(), 1u);
}

// Tables register with the page; copies take the source's place; the page's
// gradient mode builds every registered table.
TEST(GradientStopTable, PageRegistrationCopiesAndGradientMode) {
  IdentityColours m;
  auto t = MakeTable(&m, {{0, kRed}, {1, kBlue}});
  ASSERT_EQ(m.Objects(), std::vector<void*>{t.get()});
  EXPECT_EQ(t->Handler(), m.GetGradientColorHandler());
  std::unique_ptr<GradientStopTable> copy(t->Copy());
  ASSERT_TRUE(copy);
  EXPECT_EQ(m.Objects(), std::vector<void*>{copy.get()});
  EXPECT_EQ(copy->Stops().size(), 2u);
  EXPECT_EQ(copy->Manager(), &m);
  m.SetGradientMode(1);
  EXPECT_TRUE(copy->Built());
  EXPECT_EQ(copy->Mode(), zeprip::kTableMono);
  EXPECT_FALSE(t->Built());  // no longer the page's
  copy.reset();
  EXPECT_EQ(m.Objects(), std::vector<void*>{nullptr});
}

// Through the page's real colour table: the entries convert in a later batch
// with the page's other colours, exactly as a colour registered directly, on
// a colour page (colour lookups) and on a grey page (mono lookups of the
// grey build).
TEST(GradientStopTable, EntriesConvertInThePageBatch) {
  for (int colour : {1, 0}) {
    SCOPED_TRACE(colour ? "colour page" : "grey page");
    zepxps::PageColorParams params{};
    params.color = colour;
    wdkw::XPSDrvPPM m(nullptr, params, zepxps::PageRenderParams{});
    auto t = MakeTable(&m, {{0, kRed}, {1, kBlue}});
    m.GetColor(0);  // the first batch: the stops alone
    EXPECT_EQ(m.IsPageMonochrome(), colour == 0);
    m.SetGradientMode(colour ? 0 : 1);
    ASSERT_TRUE(t->Built());
    EXPECT_EQ(t->Mode(), colour ? zeprip::kTableColor : zeprip::kTableMono);
    const int direct[3] = {m.RegisterColor(kRed, 0), m.RegisterColor(Rgb(128, 0, 128), 0),
                           m.RegisterColor(kBlue, 0)};
    const double at[3] = {0, 0.5, 1};
    uint8_t a = 0;
    for (int i = 0; i < 3; ++i) {
      if (colour)
        EXPECT_EQ(t->LookupColor(at[i], &a), m.GetColor(direct[i])) << i;
      else
        EXPECT_EQ(t->LookupMono(at[i], &a), m.GetColor(direct[i]) >> 24) << i;
    }
    EXPECT_EQ(t->Mode(), colour ? zeprip::kTableColor : zeprip::kTableMono);  // no rebuild
    EXPECT_NE(m.GetColor(direct[0]), m.GetColor(direct[2]));
    if (!colour) { EXPECT_EQ(m.GetColor(direct[0]) % 0x01010101u, 0u); }  // one grey byte four times
  }
}

}  // namespace
