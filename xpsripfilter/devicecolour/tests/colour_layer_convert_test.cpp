// Classification of source colours, the post-process of CMYK pixels and the
// image conversions of the colour layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "colour/cmm/cms_black_table.h"
#include "colour/cmm/cms_transform_block.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "xpsripfilter/devicecolour/colour_layer.h"
#include "xpsripfilter/devicecolour/image_enhance.h"

namespace {

// ---- classification --------------------------------------------------------

struct ClassifyCase {
  const char* what;
  DWORD signature;
  // Samples per pixel, which may exceed the colour channels: the rgbx case has a fourth byte that
  // takes no part in the result.
  int channels;
  std::vector<uint8_t> samples;
  // One expected tag per pixel: 2 for black, 3 for grey, 0 for other colours.
  std::vector<BYTE> tags;
};

// RGB is black at zero and grey when its channels are equal, white included. CMYK is black with
// full K alone or full CMY without K, and grey with partial K alone or equal CMY without K; 80,
// 80, 80 with K 20 mixes both and is tagged 0.
TEST(ColourLayerClassify, EightBitPixelsAreTaggedBlackGreyOrOther) {
  const ClassifyCase cases[] = {
      {"rgb", kCmsSigRgb, 3, {0, 0, 0, 1, 1, 1, 127, 127, 127, 255, 255, 255, 10, 10, 11, 0, 0, 1},
       {2, 3, 3, 3, 0, 0}},
      {"rgbx", kCmsSigRgb, 4, {0, 0, 0, 9, 200, 200, 200, 0, 200, 201, 200, 0}, {2, 3, 0}},
      {"cmyk",
       kCmsSigCmyk,
       4,
       {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 254, 80, 80, 80, 0, 80, 80, 80, 20, 0, 0, 1, 255},
       {2, 2, 3, 3, 0, 0}},
  };
  for (const ClassifyCase& c : cases) {
    const int n = int(c.samples.size()) / c.channels;
    // Filled with a value that is no tag, so a pixel the call skipped would show.
    std::vector<BYTE> tags(size_t(n), 0xEE);
    ASSERT_EQ(CMS_ConvertColors(c.samples.data(), n, nullptr, kCmsSamples8, c.signature, c.channels, 1, 0, 1, 0,
                                tags.data()),
              1)
        << c.what;
    EXPECT_EQ(tags, c.tags) << c.what;
  }
}

TEST(ColourLayerClassify, WideFloatAndFixedPointSamplesFollowTheSameRules) {
  const uint16_t rgb16[] = {0, 0, 0, 65535, 65535, 65535, 1, 2, 3};
  const float rgbf[] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 0.2f, 0.3f, 0.2f};
  // S2.13: 8192 is 1.0; 0xE000 is -1.0 (at or below the black level 0).
  const uint16_t rgbFixed[] = {0, 0, 0, 0xE000, 0xE000, 0xE000, 4096, 4096, 4096, 1, 2, 2};
  // In S2.13 these pixels are K 1.0 alone, CMY 1.0 without K, K 0.5 alone, and 0.5 in all four
  // channels.
  const uint16_t cmykFixed[] = {0, 0, 0, 8192, 8192, 8192, 8192, 0, 0, 0, 0, 4096, 4096, 4096, 4096, 4096};
  BYTE tags[4];
  ASSERT_EQ(CMS_ConvertColors(rgb16, 3, nullptr, kCmsSamples16, kCmsSigRgb, 3, 1, 0, 1, 0, tags), 1);
  EXPECT_EQ(std::vector<BYTE>(tags, tags + 3), (std::vector<BYTE>{2, 3, 0}));
  ASSERT_EQ(CMS_ConvertColors(rgbf, 3, nullptr, kCmsSamplesFloat, kCmsSigRgb, 3, 1, 0, 1, 0, tags), 1);
  EXPECT_EQ(std::vector<BYTE>(tags, tags + 3), (std::vector<BYTE>{2, 3, 0}));
  ASSERT_EQ(CMS_ConvertColors(rgbFixed, 4, nullptr, kCmsSamplesS2Dot13, kCmsSigRgb, 3, 1, 0, 1, 0, tags), 1);
  EXPECT_EQ(std::vector<BYTE>(tags, tags + 4), (std::vector<BYTE>{2, 2, 3, 0}));
  ASSERT_EQ(CMS_ConvertColors(cmykFixed, 4, nullptr, kCmsSamplesS2Dot13, kCmsSigCmyk, 4, 1, 0, 1, 0, tags), 1);
  EXPECT_EQ(std::vector<BYTE>(tags, tags + 4), (std::vector<BYTE>{2, 2, 3, 0}));
}

TEST(ColourLayerClassify, LevelsSetTheBlackThreshold) {
  // Range 0..1 with a lower level of 0.25: 8-bit black up to trunc(63.75).
  const uint8_t px[] = {63, 63, 63, 64, 64, 64};
  BYTE tags[2];
  ASSERT_EQ(CMS_ConvertColors(px, 2, nullptr, kCmsSamples8, kCmsSigRgb, 3, 1, 0, 1, 0.25f, tags), 1);
  EXPECT_EQ(tags[0], kCmsTagBlack);
  EXPECT_EQ(tags[1], kCmsTagGrey);
}

// The right edge is exclusive, so columns 1 and 2 are tagged. Tags are placed by the pixel's
// position in the row and not packed from the rectangle's corner.
TEST(ColourLayerClassify, ARectangleTagsOnlyItsPixels) {
  const uint8_t px[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  BYTE tags[4] = {9, 9, 9, 9};
  const RECT r{1, 0, 3, 1};
  ASSERT_EQ(CMS_ConvertColors(px, 4, &r, kCmsSamples8, kCmsSigRgb, 3, 1, 0, 1, 0, tags), 1);
  EXPECT_EQ(std::vector<BYTE>(tags, tags + 4), (std::vector<BYTE>{9, 2, 2, 9}));
}

TEST(ColourLayerClassify, BadArgumentsAreRefused) {
  const uint8_t px[12] = {};
  BYTE tags[4];
  // The row has four pixels, so a right edge of 5 lies outside it, and a rectangle may cover a
  // single row only.
  const RECT twoRows{0, 0, 2, 2}, tooWide{0, 0, 5, 1}, inverted{2, 0, 1, 1};
  struct Bad {
    const char* what;
    const void* src;
    int count;
    const RECT* rect;
    int kind;
    DWORD sig;
    // max1 and min1 give the range of the samples; max2 and min2 are the upper and lower levels,
    // which have to lie within it.
    float max1, min1, max2, min2;
    BYTE* dst;
  } bad[] = {
      {"no samples", nullptr, 4, nullptr, 1, kCmsSigRgb, 1, 0, 1, 0, tags},
      {"no pixels", px, 0, nullptr, 1, kCmsSigRgb, 1, 0, 1, 0, tags},
      {"no output", px, 4, nullptr, 1, kCmsSigRgb, 1, 0, 1, 0, nullptr},
      {"upper above max", px, 4, nullptr, 1, kCmsSigRgb, 1, 0, 1.5f, 0, tags},
      {"lower below min", px, 4, nullptr, 1, kCmsSigRgb, 1, 0, 1, -0.5f, tags},
      {"cmyk min below 0", px, 4, nullptr, 1, kCmsSigCmyk, 1, -1, 1, 0, tags},
      {"cmyk upper not max", px, 4, nullptr, 1, kCmsSigCmyk, 1, 0, 0.5f, 0, tags},
      {"CMY signature", px, 4, nullptr, 1, kCmsSigCmy, 1, 0, 1, 0, tags},
      {"kind 5", px, 4, nullptr, 5, kCmsSigRgb, 1, 0, 1, 0, tags},
      {"two rows", px, 4, &twoRows, 1, kCmsSigRgb, 1, 0, 1, 0, tags},
      {"past the row", px, 4, &tooWide, 1, kCmsSigRgb, 1, 0, 1, 0, tags},
      {"inverted rectangle", px, 4, &inverted, 1, kCmsSigRgb, 1, 0, 1, 0, tags},
  };
  for (const Bad& b : bad)
    EXPECT_EQ(CMS_ConvertColors(b.src, b.count, b.rect, b.kind, b.sig, 3, b.max1, b.min1, b.max2, b.min2, b.dst), 0)
        << b.what;
}

// ---- post-process ----------------------------------------------------------

struct Record {
  uint8_t curves[4][256];
  // Pairs indexed by the lowest of C, M and Y: the low byte is the black for a saturated pixel,
  // the high byte the black for a neutral one.
  uint16_t black[256];
  // Indexed by the pixel's K. The entry includes K itself, so the room left for C + M + Y is the
  // entry minus K.
  uint16_t limit[256];
  CMS_PostProcessRecord r{};
  // Starts from identity curves, so that a test sees just the step it sets up. The record keeps
  // pointers into this object's own arrays; a copied Record would still point at the first one.
  explicit Record(uint32_t flags) {
    for (int c = 0; c < 4; ++c) {
      r.curve[c] = curves[c];
      for (int i = 0; i < 256; ++i) curves[c][i] = uint8_t(i);
    }
    for (int i = 0; i < 256; ++i) black[i] = 0, limit[i] = 0xFFFF;  // no black, no limit
    r.blackTable = black;
    r.limitTable = limit;
    // Bit 0 turns on the colour rescale, bit 1 black generation, and bit 2 or 3 the shortcut for
    // pure black.
    r.flags = flags;
  }
  uint32_t Apply(uint32_t px) const {
    CMS_PostProcessPixels(r, &px, 1);
    return px;
  }
};

// Packs C into the lowest byte and K into the highest: Px(1, 2, 3, 200) is 0xC8030201. Nothing is
// masked, so an argument above 255 would spill into the next channel.
constexpr uint32_t Px(uint32_t c, uint32_t m, uint32_t y, uint32_t k) { return c | m << 8 | y << 16 | k << 24; }

// Entry i is 65536 / i rounded to nearest: 65536 / 205 = 319.7 gives 320. Entries 0 and 1 are held
// at 65535, the largest value 16 bits can store.
TEST(ColourLayerPostProcess, TheInverseTableIsTheRoundedReciprocal) {
  const uint16_t* t = CMS_InverseTable();
  EXPECT_EQ(t[0], 65535);
  EXPECT_EQ(t[1], 65535);
  EXPECT_EQ(t[2], 32768);
  EXPECT_EQ(t[3], 21845);
  EXPECT_EQ(t[6], 10923);
  EXPECT_EQ(t[205], 320);
  EXPECT_EQ(t[255], 257);
}

TEST(ColourLayerPostProcess, OnePixelThroughBlackGenerationInkLimitAndCurves) {
  // Black pair at level 50: a = 10 (saturated), b = 60 (neutral).
  Record rec(2);
  rec.black[50] = 10 | 60 << 8;
  // The limit is looked up with the generated K of 23 and not with the K of the input, which is 0.
  rec.limit[23] = 23 + 300;
  // Inverting the curve of C alone shows that curves come last: 200 is first cut to 185 and then
  // mapped to 70, while M and Y pass through unchanged.
  for (int i = 0; i < 256; ++i) rec.curves[0][i] = uint8_t(255 - i);
  // K = 10 + ((50 x (255 - 200)) x round(65536 / 205) >> 16) = 10 + (2750 x 320 >> 16) = 23;
  // C + M + Y = 350 exceeds the limit 300 by 50: each loses 50/16 + 50/4 = 15.
  EXPECT_EQ(rec.Apply(Px(200, 100, 50, 0)), Px(255 - 185, 85, 35, 23));
}

// Level 254 needs a case of its own. The inverse of 1 is held at 65535, so the general formula
// would give 7 + (2 x 65535 >> 16) = 8 where the neutral value 9 is expected.
TEST(ColourLayerPostProcess, BlackGenerationAtTheTopLevels) {
  Record rec(2);
  rec.black[254] = 7 | 9 << 8;
  rec.black[255] = 3 | 240 << 8;
  EXPECT_EQ(rec.Apply(Px(255, 255, 255, 0)) >> 24, 240u);  // lo 255: b of pair 255
  EXPECT_EQ(rec.Apply(Px(254, 254, 254, 0)) >> 24, 9u);    // lo 254, hi < 255: b
  EXPECT_EQ(rec.Apply(Px(254, 255, 254, 0)) >> 24, 7u);    // lo 254, hi 255: a
  // A neutral pixel takes b, a saturated one a.
  rec.black[100] = 20 | 90 << 8;
  // The scale is the inverse of 255 - lo: 70 x 155 x 423 >> 16 = 70, so a neutral pixel reaches 20
  // + 70 = 90, exactly b.
  EXPECT_EQ(rec.Apply(Px(100, 100, 100, 0)) >> 24, 20u + ((70u * 155u * CMS_InverseTable()[155]) >> 16));
  EXPECT_EQ(rec.Apply(Px(100, 255, 100, 0)) >> 24, 20u);
}

TEST(ColourLayerPostProcess, ColourRemovalRescale) {
  Record rec(1);
  // lo 100 (C), mid 150 (M), hi 200 (Y): d = 100,
  // m = 100 + ((50 x 155 x 655 + 32768) >> 16) = 177, e = round(65536 / 155) = 423;
  // hi' = (100 x 255 x 423 + 32768) >> 16 = 165, mid' = (423 x 100 x 177 + 32768) >> 16 = 114,
  // lo' = (423 x 100 x 100 + 32768) >> 16 = 65.
  EXPECT_EQ(rec.Apply(Px(100, 150, 200, 0)), Px(65, 114, 165, 0));
  // The same values with C and Y exchanged: the rescale ranks the channels by size, and each
  // result goes back to the channel it came from.
  EXPECT_EQ(rec.Apply(Px(200, 150, 100, 0)), Px(165, 114, 65, 0));
  EXPECT_EQ(rec.Apply(Px(255, 255, 255, 0)), Px(0, 0, 0, 0));
  EXPECT_EQ(rec.Apply(Px(254, 254, 254, 0)), Px(0, 0, 0, 0));
  // lo 254 with hi 255: hi' 255, mid' m (d = 1, mid = lo: m = lo), lo' 254.
  EXPECT_EQ(rec.Apply(Px(254, 255, 254, 0)), Px(254, 255, 254, 0) & 0xFFFFFFu);
  // Equal channels below 254: each becomes 0 (d = 0).
  EXPECT_EQ(rec.Apply(Px(30, 30, 30, 0)), Px(0, 0, 0, 0));
}

TEST(ColourLayerPostProcess, InkLimitAndItsWrap) {
  Record rec(0);
  rec.limit[0] = 100;
  // 180 over by 80: each channel loses 80/16 + 80/4 = 25, never below 0.
  EXPECT_EQ(rec.Apply(Px(120, 40, 20, 0)), Px(95, 15, 0, 0));
  // An entry below K means no limit.
  rec.limit[40] = 10;
  // 10 - 40 is negative and wraps to a huge limit, so even 750 units of colour stay uncut.
  EXPECT_EQ(rec.Apply(Px(250, 250, 250, 40)), Px(250, 250, 250, 40));
  // Without flags bits 0 and 1 the black byte passes to the limit and curves.
  for (int i = 0; i < 256; ++i) rec.curves[3][i] = uint8_t(i / 2);
  // K 200 meets a limit of 65535 and then its halving curve, which gives 100.
  EXPECT_EQ(rec.Apply(Px(1, 2, 3, 200)) >> 24, 100u);
}

// With bit 2 or 3 set, full CMY becomes K 255 alone. It skips the ink limit but still takes the K
// curve, here 255 - 63 = 192. The second half checks that a repeated colour gives the same result
// inside a run, and again after another colour has come between.
TEST(ColourLayerPostProcess, PureBlackShortcutAndRunCache) {
  for (uint32_t flags : {4u, 8u, 12u | 2u}) {
    Record rec(flags);
    rec.limit[255] = 0;  // would cut every channel if the shortcut did not skip it
    for (int i = 0; i < 256; ++i) rec.curves[3][i] = uint8_t(255 - i / 4);
    EXPECT_EQ(rec.Apply(Px(255, 255, 255, 0)), Px(0, 0, 0, 255 - 255 / 4)) << flags;
  }
  Record rec(3);
  rec.black[10] = 5 | 50 << 8;
  std::vector<uint32_t> row = {Px(10, 20, 30, 0), Px(10, 20, 30, 0), Px(10, 20, 30, 0), Px(0, 0, 0, 0),
                               Px(10, 20, 30, 0)};
  // The expected values are computed one pixel at a time before the row is converted in place, so
  // no earlier neighbour can influence them.
  const uint32_t one = rec.Apply(row[0]), zero = rec.Apply(row[3]);
  CMS_PostProcessPixels(rec.r, row.data(), int(row.size()));
  EXPECT_EQ(row, (std::vector<uint32_t>{one, one, one, zero, one}));
}

// ---- image conversion ------------------------------------------------------

struct Module {
  HMODULE handle;
  explicit Module(const char16_t* name) : handle(LoadLibraryW(name)) {}
  ~Module() {
    // A module that failed to load leaves a null handle, which must not be freed.
    if (handle) FreeLibrary(handle);
  }
};

class ColourLayerImage : public ::testing::Test {
 protected:
  // The lock is taken before the skip because TearDown runs for a skipped test too and releases
  // it.
  void SetUp() override {
    CMS_LockTables();
    if (!tables_.handle) GTEST_SKIP() << "colour data-table stand-in not built";
  }
  void TearDown() override { CMS_ReleaseTables(); }
  // As a member it is loaded before SetUp and freed after TearDown, so the module stays mapped
  // until the tables read from it have been released.
  Module tables_{u"ZEXACMDT.DLL"};
};

// Stores each word low byte first, so C, or red in a source pixel, comes first in memory whatever
// the machine's byte order.
std::vector<BYTE> Pixels(std::initializer_list<uint32_t> words) {
  std::vector<BYTE> b;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) b.push_back(BYTE(w >> (8 * i)));
  return b;
}

TEST_F(ColourLayerImage, OneChannelGreyInk) {
  auto px = Pixels({Px(127, 127, 127, 9), Px(64, 64, 64, 0), Px(200, 200, 200, 0), Px(255, 255, 255, 0),
                    Px(0, 0, 0, 0), Px(255, 0, 0, 0)});
  // One row of six pixels, converted in place. The grey ink goes into the fourth byte and the
  // colour bytes are cleared; the 9 that stood in the first pixel's fourth byte is lost.
  ASSERT_EQ(CMS_ConvertImage(tables_.handle, 0, 1, px.data(), 6, nullptr, kCmsOneChannel, 0, 0, nullptr), 1);
  // (127,127,127): the weighted sum of 127 is just below 127 and truncates.
  // Red: 255 - trunc(0.299 x 255 + 0.587 x 0 + 0.114 x 0) = 255 - 76.
  EXPECT_EQ(px, Pixels({Px(0, 0, 0, 129), Px(0, 0, 0, 192), Px(0, 0, 0, 55), Px(0, 0, 0, 0), Px(0, 0, 0, 255),
                        Px(0, 0, 0, 255 - 76)}));
}

TEST_F(ColourLayerImage, ColourModeInvertsAndPostProcessesTheRectangle) {
  auto px = Pixels({Px(255, 255, 255, 0), Px(10, 200, 30, 0), Px(10, 200, 30, 0), Px(10, 200, 30, 0),
                    Px(1, 2, 3, 0), Px(4, 5, 6, 0)});
  const RECT r{0, 0, 2, 2};  // two of three columns, both rows
  ASSERT_EQ(CMS_ConvertImage(tables_.handle, 0, 2, px.data(), 3, &r, 0, 0, 0, nullptr), 1);
  // Outside the rectangle only the inversion applies.
  EXPECT_EQ(std::memcmp(&px[8], Pixels({Px(245, 55, 225, 0)}).data(), 4), 0);
  // Byte 20 is the last column of the second row, which the rectangle leaves out: 4, 5, 6 becomes
  // 251, 250, 249.
  EXPECT_EQ(std::memcmp(&px[20], Pixels({Px(251, 250, 249, 0)}).data(), 4), 0);
  // Identical inputs give identical outputs (the run cache and the plain path agree).
  EXPECT_EQ(std::memcmp(&px[4], &px[12], 4), 0);
}

TEST_F(ColourLayerImage, TrueBlackTagsSetTheChannels) {
  // Black mode 1 with tag 2 makes the pixel (255, 255, 255) in CMY before
  // the post-process; tag 3 the mean of its channels.
  auto tagged = Pixels({Px(10, 20, 40, 0), Px(10, 20, 40, 0)});
  // The tags alone decide here: both pixels have the same colour, and neither is black or grey by
  // its own channels.
  const BYTE tags[] = {kCmsTagBlack, kCmsTagGrey};
  ASSERT_EQ(CMS_ConvertImage(tables_.handle, 0, 1, tagged.data(), 2, nullptr, 0, 1, 0, tags), 1);
  // The reference: the same pixels set by hand and converted without tags;
  // the inverted grey pixel (245, 235, 215) has the mean 231.
  auto hand = Pixels({Px(0, 0, 0, 0), Px(255 - 231, 255 - 231, 255 - 231, 0)});
  // The call inverts first, so the wanted CMY values are entered as their complements: 0 for 255
  // and 24 for 231.
  ASSERT_EQ(CMS_ConvertImage(tables_.handle, 0, 1, hand.data(), 2, nullptr, 0, 1, 0, nullptr), 1);
  EXPECT_EQ(tagged, hand);
}

TEST_F(ColourLayerImage, TheBlackTablesComeFromTheFilterDirectory) {
  // Black mode 0, option 0: MKK table 2 (MKK1_OUT4) and limit column 3.
  auto px = Pixels({Px(0, 0, 0, 0)});
  ASSERT_EQ(CMS_ConvertImage(tables_.handle, 0, 1, px.data(), 1, nullptr, 0, 0, 0, nullptr), 1);
  // Read after the conversion, because that call is what loads the tables; the lock held by the
  // fixture keeps them in place.
  const CMS_TableManager* m = CMS_TableManager::Instance();
  ASSERT_NE(m, nullptr);
  const BYTE* mkk = m->MkkCurve(2);
  // The flags follow 256 black pairs and 256 limit entries of two bytes each, hence offset 1024.
  const uint32_t flags = CMS_LoadLE32(mkk + 1024);
  ASSERT_EQ(flags & 0xF, 0u) << "the stand-in's tables generate no black";
  // The settings form rows of four words, and row 2, column 3 is word 11 of the block that begins
  // at word 14505.
  const int32_t setting = int32_t(CMS_LoadLE32(m->OtherTable() + 14505 * 4 + 4 * (4 * 2 + 3)));
  // Bytes 512 and 513 hold the first limit entry, the right one because no black is generated and
  // K stays 0.
  const int limit = CMS_BlackLimit(setting, uint16_t(mkk[512] | mkk[513] << 8));
  // Inverted black is 3 x 255 = 765 units of ink. A limit of 600, for example, would be exceeded
  // by 165 and cost each channel 10 + 41 = 51.
  const int over = 765 - limit, cut = over > 0 ? over / 16 + over / 4 : 0;
  const BYTE c = BYTE(std::max(0, 255 - cut));
  EXPECT_EQ(px, Pixels({Px(c, c, c, 0)}));
}

TEST_F(ColourLayerImage, EnhancementOfTheRectangleComesFirst) {
  const int w = 12, h = 9;
  std::vector<BYTE> px(size_t(w) * h * 4);
  // The i / 48 term shifts the pattern from row to row (12 pixels of 4 bytes), and each fourth
  // byte stays 0.
  for (size_t i = 0; i < px.size(); ++i) px[i] = BYTE(i % 4 == 3 ? 0 : (i * 29 + i / 48 * 13) % 256);
  const RECT r{2, 1, 10, 8};
  // The reference: the rectangle enhanced as the layer describes the buffer,
  // copied back, then the one-channel conversion alone.
  EnhanceDibHeader dib{};
  dib.biWidth = w;
  // A negative height marks the rows as stored from top to bottom, matching the order in which the
  // layer addresses them.
  dib.biHeight = -h;
  dib.biBitCount = 32;
  dib.biCompression = kDibBitFields;
  dib.masks[0] = 0xff, dib.masks[1] = 0xff00, dib.masks[2] = 0xff0000;
  std::vector<BYTE> cut(size_t(8) * 7 * 4), want = px;
  EnhanceDibHeader out;
  ASSERT_EQ(CMS_EnhanceImageRect(&dib, px.data(), &r, &out, cut.data()), 1);
  // Puts the 8 x 7 result back at column 2, row 1. A row of the cut is 32 bytes, while the image
  // advances by 48.
  for (int k = 0; k < 7; ++k) std::memcpy(&want[(size_t(1 + k) * w + 2) * 4], &cut[size_t(k) * 32], 32);
  // Guards the comparison: if the enhancement changed nothing, the final check would pass even
  // with the flag ignored.
  ASSERT_NE(want, px);
  ASSERT_EQ(CMS_ConvertImage(tables_.handle, 0, h, want.data(), w, &r, kCmsOneChannel, 0, 0, nullptr), 1);
  ASSERT_EQ(CMS_ConvertImage(tables_.handle, 0, h, px.data(), w, &r, kCmsOneChannel | kCmsEnhanceImage, 0, 0,
                             nullptr),
            1);
  EXPECT_EQ(px, want);
}

TEST_F(ColourLayerImage, RefusalsLeaveThePixelsAlone) {
  auto px = Pixels({Px(1, 2, 3, 4), Px(5, 6, 7, 8)});
  const auto before = px;
  // With one row of two columns, these go past the right edge, end left of their start, and start
  // at column -1.
  const RECT outside{0, 0, 3, 1}, inverted{1, 0, 0, 1}, negative{-1, 0, 1, 1};
  EXPECT_EQ(CMS_ConvertImage(tables_.handle, 0, 1, nullptr, 2, nullptr, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(CMS_ConvertImage(nullptr, 0, 1, px.data(), 2, nullptr, 0, 0, 0, nullptr), 0);
  for (const RECT* r : {&outside, &inverted, &negative})
    EXPECT_EQ(CMS_ConvertImage(tables_.handle, 0, 1, px.data(), 2, r, 0, 0, 0, nullptr), 0);
  // The conversion works in place, so the arguments have to be checked before the first pixel is
  // inverted.
  EXPECT_EQ(px, before);
}

// The source is inverted in place over the whole image, even outside the rectangle, while grey ink
// is written for the rectangle alone and at the pixel's own position: 64 gives 192 in out[1] and 0
// gives 255 in out[3].
TEST(ColourLayerGrey, ConvertImageToGrayInvertsAndWritesTheRectangle) {
  BYTE px[] = {127, 127, 127, 64, 64, 64, 255, 255, 255, 0, 0, 0};
  BYTE out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  const RECT r{1, 0, 2, 2};
  ASSERT_EQ(CMS_ConvertImageToGray(2, px, 2, out, &r), 1);
  EXPECT_EQ(px[0], 128);  // every pixel inverted
  EXPECT_EQ(px[9], 255);
  EXPECT_EQ(std::vector<BYTE>(out, out + 4), (std::vector<BYTE>{0xEE, 192, 0xEE, 255}));
  // A null rectangle means the whole image. This second call also inverts the source back to its
  // first values.
  ASSERT_EQ(CMS_ConvertImageToGray(2, px, 2, out, nullptr), 1);
  EXPECT_EQ(CMS_ConvertImageToGray(2, nullptr, 2, out, nullptr), 0);
  EXPECT_EQ(CMS_ConvertImageToGray(2, px, 2, nullptr, nullptr), 0);
  const RECT outside{0, 0, 2, 3};
  EXPECT_EQ(CMS_ConvertImageToGray(2, px, 2, out, &outside), 0);
}

TEST(ColourLayerGrey, GreyInkOfInvertedBytes) {
  // The argument is an inverted byte: 128 stands for a source of 127, whose weighted sum truncates
  // to 126, and 255 - 126 = 129.
  EXPECT_EQ(CMS_GreyInk(128, 128, 128), 129);
  EXPECT_EQ(CMS_GreyInk(0, 0, 0), 0);
  EXPECT_EQ(CMS_GreyInk(255, 255, 255), 255);
}

TEST(ColourLayerRectBuffer, SizedByTheRectangleInsideTheGrid) {
  const RECT inside{1, 1, 4, 3}, outside{0, 0, 11, 1};
  BYTE* whole = AllocRectBuffer(nullptr, 10, 5);
  BYTE* part = AllocRectBuffer(&inside, 10, 5);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(part, nullptr);
  EXPECT_GE(HeapSize(GetProcessHeap(), 0, whole), SIZE_T(50));
  // The rectangle spans 3 x 2 = 6 bytes. The heap may report more than was requested, so only a
  // lower bound is tested.
  EXPECT_GE(HeapSize(GetProcessHeap(), 0, part), SIZE_T(6));
  EXPECT_EQ(AllocRectBuffer(&outside, 10, 5), nullptr);
  // The buffers come from the process heap and belong to the caller, who has to free them there.
  HeapFree(GetProcessHeap(), 0, whole);
  HeapFree(GetProcessHeap(), 0, part);
}

}  // namespace
