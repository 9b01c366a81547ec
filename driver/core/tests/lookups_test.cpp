#include <cstring>
#include <string>
#include <vector>

#include "driver/core/language.h"
#include "driver/core/lookups.h"
#include "driver/core/model_data.h"
#include "driver/core/tests/core_fixture.h"
#include "driver/core/user_papers.h"
#include "platform/files/profile.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class LookupsTest : public ze::testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    LoadModelData(kColourModel, nullptr, FALSE);
    LoadModelData(kMonoModel, nullptr, FALSE);
    colour_ = *GetModelCaps(kColourModel);
    mono_ = *GetModelCaps(kMonoModel);
  }
  ModelCaps WithQualities(SHORT a, SHORT b, SHORT c, SHORT d) {
    ModelCaps caps = colour_;
    const SHORT q[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) caps.qualityRows[i].set(q[i]);
    return caps;
  }
  ModelCaps colour_, mono_;
};

}  // namespace

TEST_F(LookupsTest, Resolutions) {
  struct Case {
    SHORT rows[4];  // quality rows of -4, -3, -2, -1
    SHORT quality;
    SHORT dpi;
    SHORT quality_after;
  } cases[] = {
      {{3, 2, -1, 0}, -2, 600, -3},  // its row is not offered: the next lower one
      {{3, 2, -1, 0}, -1, 300, -1},
      {{3, 2, -1, 0}, -4, 600, -4},
      {{3, 2, -1, 0}, 300, 600, 300},  // the search from -4 stops at -2
      {{5, 0, 1, 7}, 1200, 1200, 1200},
      {{5, 0, 1, 7}, 300, 300, 300},
      {{-1, -1, -1, -1}, -1, 600, -2},  // one step only, however far it looks
      {{8, 2, 3, 0}, -4, 600, -5},      // row 8 belongs to the provider: not offered
      {{3, 2, 1, 0}, 500, 600, 500},
      {{3, 2, 1, 0}, -5, 600, -5},
  };
  for (const Case& c : cases) {
    ModelCaps caps = WithQualities(c.rows[0], c.rows[1], c.rows[2], c.rows[3]);
    SHORT q = c.quality;
    EXPECT_EQ(ResolveResolution(&caps, &q), c.dpi) << c.quality;
    EXPECT_EQ(q, c.quality_after) << c.quality;
  }
  ModelCaps caps = WithQualities(5, 0, 1, 7);
  EXPECT_EQ(FindQualityForResolution(&caps, 300), -3);
  EXPECT_EQ(FindQualityForResolution(&caps, 1200), -4);
  EXPECT_EQ(FindQualityForResolution(&caps, 1234), -1);
  caps = WithQualities(3, 2, -1, 0);
  EXPECT_FALSE(IsQualityOffered(&caps, -2));
  EXPECT_TRUE(IsQualityOffered(&caps, -1));
  EXPECT_FALSE(IsQualityOffered(&caps, -5));
  EXPECT_TRUE(IsQualityOffered(&caps, 300));
  EXPECT_FALSE(IsQualityOffered(&caps, 1200));
  // The colour model has True1200: quality -3 asked with a flag says 32.
  EXPECT_EQ(GetResolutionFlags(&caps, -3, 1), 32);
  EXPECT_EQ(GetResolutionFlags(&caps, -3, 0), 1);
  EXPECT_EQ(GetResolutionFlags(&caps, -2, 0), -1);
  // The monochrome model: fine and normal at 600 dpi, fast at 300.
  EXPECT_EQ(GetResolutionFlags(&mono_, -4, 0), 1);
  EXPECT_EQ(GetResolutionFlags(&mono_, -2, 0), 16);
  EXPECT_EQ(GetResolutionFlags(&mono_, -1, 0), -1);
  EXPECT_EQ(GetDefaultResolution(&colour_), -3);
  EXPECT_EQ(GetDefaultResolution(&mono_), 600);
}

TEST_F(LookupsTest, PapersSourcesAndMedia) {
  const WORD count = colour_.papers.count.get();
  EXPECT_EQ(GetPaperSizeId(&colour_, count), 0);  // the index of the count is past the list
  EXPECT_EQ(GetPaperSizeId(&colour_, 0), 1);      // Letter heads the inch list
  EXPECT_EQ(GetPaperSizeId(&colour_, -1), 0);
  EXPECT_EQ(FindPaperSizeIndex(&colour_, 278), 11);
  EXPECT_EQ(FindPaperSizeIndex(&colour_, 0), -1);
  EXPECT_EQ(GetPaperSizeFlags(&colour_, 9), 1);  // the custom size
  EXPECT_TRUE(IsLongPaper(&colour_, 278));
  EXPECT_FALSE(IsLongPaper(&colour_, 1));

  WORD size[2] = {};
  EXPECT_TRUE(GetPaperDimensions(&colour_, 5, size));  // A4: its millimetre pair
  EXPECT_EQ(size[0], 2100);
  EXPECT_EQ(size[1], 2970);
  EXPECT_TRUE(GetPaperDimensions(&colour_, 1, size));  // Legal: from 1/300 inch
  EXPECT_EQ(size[0], 2159);
  EXPECT_EQ(size[1], 3556);
  EXPECT_FALSE(GetPaperDimensions(&colour_, -1, size));
  EXPECT_TRUE(GetPrintableArea(&colour_, 99, 2, size));  // the default paper, landscape
  EXPECT_EQ(size[0], 3180);

  // Names come from the language module.
  HMODULE strings = LoadLibraryW(u"ZEBJSENU.DLL");
  ASSERT_NE(strings, nullptr);
  WCHAR name[64];
  EXPECT_EQ(FormatPaperSizeName(&colour_, 9, name, sizeof name, 2100, 2970, 0, strings), 256);
  EXPECT_EQ(std::u16string(name), u"Custom Size 210.0 x 297.0 mm");
  FormatPaperSizeName(&colour_, 9, name, sizeof name, 2100, 1820, 1, strings);
  EXPECT_EQ(std::u16string(name), u"Custom Size 8.27 x 7.16 in");
  FormatPaperSizeName(&colour_, 9, name, 16, 2100, 2970, 0, strings);  // bytes: 7 characters and the end
  EXPECT_EQ(std::u16string(name), u"Custom ");
  EXPECT_EQ(LoadPaperSizeName(strings, &colour_, 5, name, sizeof name), 9);
  EXPECT_EQ(std::u16string(name), u"A4 (210 x 297 mm)");
  LoadPaperSourceNames(strings);
  LoadExtraSourceNames(strings);
  GetPaperSourceName(&colour_, 7, name, sizeof name);
  EXPECT_EQ(std::u16string(name), u"Manual Feed");
  GetPaperSourceName(&colour_, 99, name, sizeof name);  // the default source
  EXPECT_EQ(std::u16string(name), u"Auto Select");
  GetExtraPaperSourceName(&colour_, 0, name, sizeof name);
  EXPECT_EQ(std::u16string(name), u"Envelope Feeder");
  EXPECT_EQ(std::u16string(UnitText()), u"mm");
  FreeLibrary(strings);

  EXPECT_EQ(GetPaperSourceId(&colour_, 0), 7);
  EXPECT_EQ(GetPaperSourceId(&colour_, 6), 258);
  EXPECT_EQ(GetPaperSourceId(&colour_, 257), 513);  // from 256: the extra list
  EXPECT_EQ(GetExtraPaperSourceId(&colour_, 0), 512);
  EXPECT_EQ(FindPaperSourceIndex(&colour_, 4), 7);
  EXPECT_EQ(FindPaperSourceIndex(&colour_, 999), kNone);
  EXPECT_EQ(FindExtraPaperSourceIndex(&colour_, 513), 1);
  EXPECT_EQ(GetPaperSourceId(&mono_, 99), 1);  // its default source index is 1
  // The source mask of a paper: per row of the common table.
  EXPECT_EQ(GetPaperSourceMask(&colour_, 11), 0x180u);  // long paper: A and D

  EXPECT_EQ(FindMediaTypeIndex(&colour_, 3), 3);
  EXPECT_EQ(FindMediaTypeIndex(&colour_, 30), kNone);
  EXPECT_EQ(GetMediaTypeId(&colour_, 99), 1);  // the default: list index 1
  EXPECT_EQ(GetMediaTypeNameId(&colour_, 0), 1314);
  EXPECT_EQ(GetMediaTypeSourceMask(&colour_, 3), 0x8Cu);
}

TEST_F(LookupsTest, DerivedValues) {
  EXPECT_EQ(ComputePrinterMemoryKB(&mono_, 1, 600), 11268u);  // no resident fonts
  EXPECT_EQ(ComputePrinterMemoryKB(&colour_, 0, 300), 3156u);
  EXPECT_EQ(ComputePrinterMemoryKB(&colour_, 9, 1200), 2836u);

  EXPECT_FALSE(IsEnvelopePaper(&colour_, 256, FALSE));
  EXPECT_TRUE(IsEnvelopePaper(&colour_, 256, TRUE));
  EXPECT_TRUE(IsEnvelopePaper(&colour_, 71, FALSE));
  EXPECT_FALSE(IsEnvelopePaper(&colour_, 20, FALSE));

  EXPECT_EQ(ResolveFitPaperId(&colour_, 620), 278);  // in the list, with source bit 0x100
  EXPECT_EQ(ResolveFitPaperId(&colour_, 400), 256);
  EXPECT_EQ(ResolveFitPaperId(&colour_, 8), 1);    // A3 lacks bit 0x100: the default paper
  EXPECT_EQ(ResolveFitPaperId(&mono_, 620), 1);    // no 278 on this model

  // The finisher set counts only on an A3 model whose own copy says a
  // finisher is installed; the shared record is not changed.
  ModelCaps sheet = colour_;
  sheet.finisherType.set(static_cast<WORD>(sheet.finisherType.get() | kFinisherInstalled));
  EXPECT_EQ(GetCustomSizeLimits(&sheet)->maxHeightMm.get(), 4320);
  EXPECT_EQ(GetCustomSizeLimits(&colour_)->maxHeightMm.get(), 12000);
  EXPECT_EQ(GetCustomSizeLimits(GetModelCaps(kColourModel))->maxHeightMm.get(), 12000);
  ModelCaps mono = mono_;
  mono.finisherType.set(kFinisherInstalled);
  EXPECT_EQ(GetCustomSizeLimits(&mono)->maxHeightMm.get(), 12000);

  EXPECT_TRUE(IsLetterCountry());
  EXPECT_FALSE(IsJapanCountry());
  ze::locale::SetUserDefaultLocale(1041);
  EXPECT_TRUE(IsJapanCountry());
  ze::locale::SetUserDefaultLocale(2057);
  EXPECT_FALSE(IsLetterCountry());
}

TEST_F(LookupsTest, DevmodeDerivations) {
  std::vector<BYTE> dm(4424, 0);
  auto put = [&](size_t at, WORD v) {
    dm[at] = static_cast<BYTE>(v);
    dm[at + 1] = static_cast<BYTE>(v >> 8);
  };
  auto get = [&](size_t at) { return static_cast<WORD>(dm[at] | (dm[at + 1] << 8)); };
  for (size_t i = 0; kColourModel[i]; ++i) put(816 + 2 * i, kColourModel[i]);
  // Colour output with colour mode 1: the render options decide.
  put(898, 1);
  put(936, 1);
  put(1062, 0x1001);
  put(908, 1);
  ResolveBlackFinish(dm.data());
  EXPECT_EQ(get(900), 1);
  EXPECT_EQ(get(1030), 1);
  EXPECT_EQ(get(2812), 1);
  // Otherwise the model's UDBlackFinish (0 here) and UDAutoColorBkMode.
  put(936, 0);
  put(1062, 0x0010);
  ResolveBlackFinish(dm.data());
  EXPECT_EQ(get(1030), 1);
  EXPECT_EQ(get(900), 2);  // render bit 0x10 last
  // Collate: the model has a collate style.
  put(1060, 0x10);
  UpdateCollateField(dm.data());
  EXPECT_EQ(dm[73] & 0x80, 0);  // DM_COLLATE cleared
  put(1052, 1);
  UpdateCollateField(dm.data());
  EXPECT_EQ(dm[73] & 0x80, 0x80);
  // Poster without automatic direction: the flags say it.
  dm[300] = 0x2;
  EXPECT_EQ(ChoosePosterOrientation(dm.data(), &colour_), 1);
  dm[300] = 0x0;
  EXPECT_EQ(ChoosePosterOrientation(dm.data(), &colour_), 2);
}
